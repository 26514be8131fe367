#pragma once
// Settings files in the layout of the operating system's profile functions:
// a line "[Name]" opens a section, a line "key=value" is an entry. Section
// and key names compare case-insensitively; blanks around a key and around a
// value are not part of them; nothing is escaped and quotes stay part of the
// value. When a section or key occurs twice, the first one is the one read
// and written.
//
// Every line the object did not change is written back byte for byte, so
// comments (";" lines), blank lines, lines it does not understand and the
// order survive a rewrite. A change is saved to disk at once, as the profile
// functions do, unless it happens inside BeginUpdate/EndUpdate, where the
// file is saved once at the outermost EndUpdate. Saving goes through
// SaveFileSafely: a failed save leaves the old file intact and raises
// EFileError; the change stays pending and the next save retries it.
//
// Names and values are narrow strings in the system code page (here the
// locale's, UTF-8 in practice) and are handed out decoded as QString.
#include "platform/znException.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace zn {

ZN_DECLARE_EXCEPTION(EIniFileException, Exception) // a name or value the layout cannot hold

class TIniFile
{
public:
  // Reads the file now; a missing file reads as empty. EFOpenError when the
  // file exists but cannot be read, so a later save cannot overwrite it.
  explicit TIniFile(const QString& fileName);

  const QString& FileName() const { return FFileName; }

  QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
  // Decimal, or hexadecimal with "$" or "0x"; defaultValue for anything else.
  int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
  // Any integer other than 0 is true; a value that is no integer gives defaultValue.
  bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
  void WriteString(const QString& section, const QString& ident, const QString& value);
  void WriteInteger(const QString& section, const QString& ident, int value);
  void WriteBool(const QString& section, const QString& ident, bool value);

  QStringList ReadSection(const QString& section) const;       // key names, first occurrences, file order
  QStringList ReadSections() const;                            // section names, first occurrences
  QStringList ReadSectionValues(const QString& section) const; // "key=value" for each key of ReadSection
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& ident) const;
  // Removes every section of that name with all its lines.
  void EraseSection(const QString& section);
  // Removes every entry of that key in the section.
  void DeleteKey(const QString& section, const QString& ident);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // Saves pending changes now.
  void UpdateFile();

private:
  enum TLineKind : uint8_t { lkOther, lkSection, lkEntry };
  struct TLine
  {
    TLineKind Kind = lkOther;
    QString Name;      // section name or key, trimmed
    QString Value;     // entry value, trimmed
    QByteArray Raw;    // the line as stored, without its line break
  };

  void Parse(const QByteArray& bytes);
  static TLine ParseLine(QByteArray raw);
  // Index of the first section line of that name, or -1.
  qsizetype FindSection(const QString& section) const;
  // One past the last line of the section starting at index.
  qsizetype SectionEnd(qsizetype index) const;
  qsizetype FindEntry(qsizetype sectionIndex, const QString& ident) const;
  void Changed();
  QByteArray Serialize() const;

  QString FFileName;
  std::vector<TLine> FLines;
  QByteArray FLineBreak = "\n";
  bool FBom = false;
  bool FModified = false;
  int FUpdateCount = 0;
};

} // namespace zn
