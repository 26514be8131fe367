#pragma once
// The general UTF-16 string list, optionally sorted, with an object
// reference per item, and a narrow string list for delimiter-separated
// settings. Invariant of TWideStringList: while Sorted, every item compares
// (CompareStrings) less than or equal to the next one.
#include "text/znWideStrings.h"
#include <QByteArrayList>
#include <QList>
#include <cstdint>
#include <functional>

namespace zn {

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TWideStringList : public TWideStrings
{
public:
  using TNotifyEvent = std::function<void(TWideStringList* Sender)>;

  TWideStringList() = default;

  QString Get(int index) const override;
  int GetCapacity() const override { return FCapacity; }
  int GetCount() const override { return int(FItems.size()); }
  QObject* GetObject(int index) const override;
  void Put(int index, const QString& s) override;
  void PutObject(int index, QObject* object) override;
  // Raises "List capacity out of bounds (%d)" below the count.
  void SetCapacity(int capacity) override;
  void SetUpdateState(bool updating) override;
  void SetLocale(const QString& localeName) override;
  // The list's comparison: the locale's collation, ignoring case unless
  // CaseSensitive, reversed unless Ascending.
  int CompareStrings(const QString& a, const QString& b) const override;
  int Add(const QString& s) override;
  int AddObject(const QString& s, QObject* object) override;
  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;
  int IndexOf(const QString& s) const override;
  void Insert(int index, const QString& s) override;
  void InsertObject(int index, const QString& s, QObject* object);

  // Binary search by CompareStrings (meaningful on a sorted list): true with
  // the index of an equal item (with dupAccept the first of them), else
  // false with the index where s belongs.
  bool Find(const QString& s, int& index) const;
  // Sorts by CompareStrings, also when the list is not Sorted.
  virtual void Sort();

  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  bool Ascending() const { return FAscending; }
  void SetAscending(bool value);

  // Raised around every change while no update is in progress.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();

private:
  struct TItem
  {
    QString String;
    QObject* Object = nullptr;
  };

  void CheckIndex(int index) const;
  void Grow();
  void InsertItem(int index, const QString& s, QObject* object);
  void QuickSort(int left, int right);
  void ResortIfSorted();

  QList<TItem> FItems;
  int FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FCaseSensitive = false;
  bool FAscending = true;
};

// A narrow string list: lines and delimiter-separated text. With
// StrictDelimiter off, blanks (codes 1 to 32) also separate items and items
// holding them are quoted when joined.
class TzStringList
{
public:
  TzStringList() = default;

  int Count() const { return int(FItems.size()); }
  const QByteArray& Strings(int index) const;
  void SetStrings(int index, const QByteArray& s);
  int Add(const QByteArray& s);
  void Insert(int index, const QByteArray& s);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  // Compares ignoring ASCII case, as the settings' names do.
  int IndexOf(const QByteArray& s) const;
  const QByteArrayList& Items() const { return FItems; }

  // Lines, each followed by CR LF; setting splits at CR, LF and CR LF.
  QByteArray Text() const;
  void SetText(const QByteArray& text);

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char value) { FDelimiter = value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char value) { FQuoteChar = value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }

  QByteArray DelimitedText() const;
  void SetDelimitedText(const QByteArray& text);
  // Delimited text with "," and the double quote, blanks separating.
  QByteArray CommaText() const;
  void SetCommaText(const QByteArray& text);

private:
  static QByteArray Join(const QByteArrayList& items, char delimiter, char quote, bool strict);
  static QByteArrayList Split(const QByteArray& text, char delimiter, char quote, bool strict);
  void CheckIndex(int index, int limit) const;

  QByteArrayList FItems;
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
};

} // namespace zn
