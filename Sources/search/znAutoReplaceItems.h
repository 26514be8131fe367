#pragma once
// The auto-replace table apart from the editor: its lines ("word", the
// separator, "replacement"; a line without the separator holds a word
// whose spelling corrects the case of that word), the sorted lookup list
// over them, the case rules of a replacement, and the ".ari" file (the
// lines in the system code page, each ended by CR LF). Needs nothing
// above the platform layer.
#include <QString>
#include <QStringList>
#include <vector>

namespace zn {

class TAutoReplaceTable
{
public:
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& value);
  QChar Separator() const { return FSeparator; }
  // Changes the first occurrence of the old separator in every line to the
  // new one when renameLines is set (not while a stream is read).
  void SetSeparator(QChar value, bool renameLines);
  bool IgnoreCase() const { return FIgnoreCase; }
  void SetIgnoreCase(bool value);
  bool MaintainCase = true;
  bool CaseConsistancy = true;

  // The replacement of a typed word; false when the table has none for it.
  bool Lookup(const QString& word, QString& replacement) const;
  int EntryCount() const { return int(FLookup.size()); }

  // The ".ari" file: decoded lines (CR LF, LF or CR end a line), and the
  // bytes of a list of lines.
  static QStringList DecodeLines(const QByteArray& bytes);
  static QByteArray EncodeLines(const QStringList& lines);

private:
  struct TEntry
  {
    QString Word;
    int Line;
  };
  void Rebuild();
  int Compare(const QString& a, const QString& b) const;
  QString CaseMaintained(const QString& word, QString replacement) const;

  QStringList FItems;
  QChar FSeparator = u'=';
  bool FIgnoreCase = true;
  // Invariant: one entry per line of FItems, sorted by Word under Compare
  // (lines in table order among equal words), Line indexing FItems.
  std::vector<TEntry> FLookup;
};

} // namespace zn
