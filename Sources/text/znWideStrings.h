#pragma once
// The abstract list of UTF-16 strings. Both the text buffer of a document
// (TSyntMemoStrings) and the general string list (TWideStringList) are
// lists of this kind, so code that reads or fills "some lines" takes a
// TWideStrings and works with either.
#include "platform/znStream.h"
#include <QByteArrayList>
#include <QCollator>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zn {

class TWideStrings
{
public:
  // Asked before a save that would lose characters above 255 in the
  // narrow code page; setting Allow to false writes nothing.
  using TConfirmConversionEvent = std::function<void(TWideStrings* Sender, bool& Allow)>;

  TWideStrings();
  virtual ~TWideStrings();
  TWideStrings(const TWideStrings&) = delete;
  TWideStrings& operator=(const TWideStrings&) = delete;

  // The overridable operations, in the order descendants are expected to
  // provide them.
  virtual void Assign(const TWideStrings& source);
  virtual QString Get(int index) const = 0;
  virtual int GetCapacity() const { return GetCount(); }
  virtual int GetCount() const = 0;
  virtual QObject* GetObject(int index) const;
  virtual QString GetTextStr() const;
  virtual void Put(int index, const QString& s);
  virtual void PutObject(int index, QObject* object);
  virtual void SetCapacity(int) {}
  virtual void SetTextStr(const QString& text);
  virtual void SetUpdateState(bool) {}
  virtual void SetLocale(const QString& localeName);
  virtual int CompareStrings(const QString& a, const QString& b) const;
  virtual int Add(const QString& s);
  virtual int AddObject(const QString& s, QObject* object);
  virtual void AddNarrowStrings(const QByteArrayList& strings);
  virtual void AddStrings(const TWideStrings& strings);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Exchange(int index1, int index2);
  virtual QString GetTextCopy() const { return GetTextStr(); }
  virtual int IndexOf(const QString& s) const;
  virtual void Insert(int index, const QString& s) = 0;
  virtual void LoadFromFile(const QString& fileName);
  virtual void LoadFromStream(TStream& stream);
  virtual void Move(int curIndex, int newIndex);
  virtual void SaveToFile(const QString& fileName);
  virtual void SaveToStream(TStream& stream);
  // Takes the text up to its first zero character.
  virtual void SetTextFrom(const char16_t* text);

  int Count() const { return GetCount(); }
  QString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const QString& s) { Put(index, s); }
  QObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, QObject* object) { PutObject(index, object); }
  QString Text() const { return GetTextStr(); }
  void SetText(const QString& text) { SetTextStr(text); }
  QStringList ToStringList() const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  const QString& Locale() const { return FLocale; }
  bool Unicode() const { return FUnicode; }
  void SetUnicode(bool value) { FUnicode = value; }
  bool Saved() const { return FSaved; }

  // Component streaming of the lines: the base class streams a property
  // "WideStrings" (UTF-16 values) and reads "Strings" (narrow values in the
  // system code page) as well; the text buffer streams "Strings" in UTF-8.
  virtual QString StreamedPropertyName() const { return QStringLiteral("WideStrings"); }
  // Whether the lines differ from an ancestor's (or exist, without one).
  bool ShouldStreamLines(const TWideStrings* ancestor) const;
  // Replace the lines by the values read back from a stream: "WideStrings"
  // carries UTF-16 values; "Strings" narrow ones, which the base widens with
  // the system code page (the text buffer reads them as UTF-8).
  void ReadWideStringsProperty(const QStringList& values);
  virtual void ReadStringsProperty(const QByteArrayList& values);

  TConfirmConversionEvent OnConfirmConversion;

protected:
  // Splits at CR, LF, CR LF, VT, FF, LS and PS (not NEL); a final break
  // gives no empty last line.
  static QStringList SplitLines(QStringView text);
  const QCollator& Collator(bool caseSensitive) const;

  bool FUnicode = false;
  bool FSaved = false;

private:
  // Replaces all lines by the lines of text.
  void SetLines(QStringView text);
  // The bytes the base class saves; false when OnConfirmConversion refused.
  bool EncodedText(QByteArray& bytes);

  int FUpdateCount = 0;
  QString FLocale;
};

} // namespace zn
