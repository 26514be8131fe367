/*
 * Keeps an INI file in memory as a list of lines, each holding its raw bytes beside the kind, name
 * and value parsed from them. Lookups first find a section header, then search the entries between
 * it and the next header. Edits change that list and end in Changed, which writes the whole file
 * at once, or leaves the write to EndUpdate while the update count is above zero. Lines that were
 * not edited go back out from their raw bytes, so comments, odd spacing and unparsed text survive
 * a save.
 */
#include "platform/znIniFile.h"
#include "platform/znCodePages.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include <QFileInfo>

namespace zn {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Names and values are narrow text in the system code page. Under UTF-8 a
// byte that is not valid UTF-8 (a file name in another encoding, say) is
// kept as an escape and written back as the same byte.
bool SystemIsUtf8() { return ResolveCodePage(CP_ACP) == CP_UTF8; }
QString Decode(const QByteArray& raw) { return SystemIsUtf8() ? Utf8ToWideLossless(raw) : NarrowToWide(raw, CP_ACP); }
QByteArray Encode(const QString& text) { return SystemIsUtf8() ? WideToUtf8Lossless(text) : WideToNarrow(text, CP_ACP); }

bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool HasLineBreak(const QString& text)
{
  return text.contains(u'\n') || text.contains(u'\r');
}

// A name or value that would read back as something else must not be written.
void CheckWritable(const QString& section, const QString& ident, const QString& value)
{
  if (section.trimmed().isEmpty() || HasLineBreak(section))
    throw EIniFileException(QStringLiteral("Invalid section name \"%1\"").arg(section));
  const QString key = ident.trimmed();
  if (key.isEmpty() || HasLineBreak(key) || key.contains(u'=') || key.startsWith(u'[') || key.startsWith(u';'))
    throw EIniFileException(QStringLiteral("Invalid key name \"%1\"").arg(ident));
  if (HasLineBreak(value))
    throw EIniFileException(QStringLiteral("The value of \"%1\" contains a line break").arg(ident));
}

// Accepts decimal with an optional sign, or hexadecimal after "$" or "0x", so "0x10" and "$10"
// both give 16. On failure value may already be overwritten, so callers must go by the result.
bool ParseInteger(const QString& text, int& value)
{
  bool ok = false;
  QStringView digits = text;
  int base = 10;
  if (digits.startsWith(u'$')) {
    digits = digits.mid(1);
    base = 16;
  } else if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
    digits = digits.mid(2);
    base = 16;
  }
  if (base == 16) {
    // Up to eight digits are a bit pattern, as "$FFFFFFFF" for -1.
    if (digits.isEmpty() || digits.size() > 8 || !digits.front().isLetterOrNumber())
      return false;
    value = int(digits.toUInt(&ok, 16));
  } else {
    value = digits.toInt(&ok, 10);
  }
  return ok;
}

} // namespace

// With a negative file mode nothing is opened and the list starts without lines, so reads return
// their defaults.
TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
  if (FileMode(fileName) < 0)
    return;
  TFileStream stream(fileName, fmOpenRead);
  Parse(stream.ReadRemaining());
}

void TIniFile::Parse(const QByteArray& bytes)
{
  QByteArrayView rest(bytes);
  // The mark is cut off before parsing, or a header on the first line would not start with "[".
  // Serialize puts it back.
  if (rest.startsWith(kUtf8Bom)) {
    FBom = true;
    rest = rest.sliced(kUtf8Bom.size());
  }
  // Rewritten lines use the break the file already uses.
  const qsizetype firstBreak = rest.indexOf('\n');
  // The test for more than 0 also covers text without a break (-1) and a break as the very first
  // byte, where there is no byte before it to look at.
  if (firstBreak > 0 && rest[firstBreak - 1] == '\r')
    FLineBreak = "\r\n";
  // A break ends a line rather than starting another: "a=1\n" gives one line, and a last line
  // without a break is still taken.
  while (!rest.isEmpty()) {
    const qsizetype end = rest.indexOf('\n');
    QByteArrayView line = end >= 0 ? rest.first(end) : rest;
    if (line.endsWith('\r'))
      line.chop(1);
    FLines.push_back(ParseLine(line.toByteArray()));
    rest = end >= 0 ? rest.sliced(end + 1) : QByteArrayView();
  }
}

TIniFile::TLine TIniFile::ParseLine(QByteArray raw)
{
  TLine line;
  const QString text = Decode(raw).trimmed();
  line.Raw = std::move(raw);
  if (text.startsWith(u'[')) {
    // The last bracket counts, so "[a]b]" names the section "a]b", and text after it is ignored.
    // Without a closing bracket the line goes on to be tried as an entry.
    const qsizetype close = text.lastIndexOf(u']');
    if (close > 0) {
      line.Kind = lkSection;
      line.Name = text.mid(1, close - 1).trimmed();
      return line;
    }
  }
  if (text.isEmpty() || text.startsWith(u';'))
    return line;
  const qsizetype equals = text.indexOf(u'=');
  // Only the first "=" separates: "a=b=c" is key "a" with value "b=c". A line starting with "="
  // has no key and stays unparsed, kept only as raw bytes.
  if (equals > 0) {
    line.Name = text.left(equals).trimmed();
    line.Value = text.mid(equals + 1).trimmed();
    line.Kind = line.Name.isEmpty() ? lkOther : lkEntry;
  }
  return line;
}

// The first section of a name wins; entries under a later header of the same name are not seen by
// reads.
qsizetype TIniFile::FindSection(const QString& section) const
{
  const QString name = section.trimmed();
  for (qsizetype i = 0; i < qsizetype(FLines.size()); ++i)
    if (FLines[i].Kind == lkSection && Same(FLines[i].Name, name))
      return i;
  return -1;
}

qsizetype TIniFile::SectionEnd(qsizetype index) const
{
  qsizetype i = index + 1;
  while (i < qsizetype(FLines.size()) && FLines[i].Kind != lkSection)
    ++i;
  return i;
}

qsizetype TIniFile::FindEntry(qsizetype sectionIndex, const QString& ident) const
{
  if (sectionIndex < 0)
    return -1;
  const QString key = ident.trimmed();
  const qsizetype end = SectionEnd(sectionIndex);
  for (qsizetype i = sectionIndex + 1; i < end; ++i)
    if (FLines[i].Kind == lkEntry && Same(FLines[i].Name, key))
      return i;
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
  const qsizetype entry = FindEntry(FindSection(section), ident);
  return entry < 0 ? defaultValue : FLines[entry].Value;
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
  int value = 0;
  // A missing key yields a null string, which fails to parse just as malformed text does, so both
  // give the default.
  return ParseInteger(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
  // Any nonzero number is true; a word such as "True" is no integer and gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
  CheckWritable(section, ident, value);
  const QString key = ident.trimmed();
  // Stored as it will read back.
  const QString text = value.trimmed();
  qsizetype sectionIndex = FindSection(section);
  if (sectionIndex < 0) {
    // A new section goes to the end, set off by a blank line.
    if (!FLines.empty() && !FLines.back().Raw.trimmed().isEmpty())
      FLines.push_back(TLine{});
    TLine header{lkSection, section.trimmed(), {}, "[" + Encode(section.trimmed()) + "]"};
    FLines.push_back(std::move(header));
    sectionIndex = qsizetype(FLines.size()) - 1;
  }
  const qsizetype entry = FindEntry(sectionIndex, key);
  if (entry >= 0) {
    TLine& line = FLines[entry];
    // Writing an equal value leaves the raw line as it is and causes no save.
    if (line.Value == text)
      return;
    line.Value = text;
    // The key keeps the spelling the file gave it.
    line.Raw = Encode(line.Name + u'=' + text);
  } else {
    // After the section's last entry, so trailing blank lines and comments
    // stay between it and the next section.
    qsizetype at = sectionIndex + 1;
    const qsizetype end = SectionEnd(sectionIndex);
    // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, the new entry
    // goes in at 2. A section without entries gets it right below its header.
    for (qsizetype i = at; i < end; ++i)
      if (FLines[i].Kind == lkEntry)
        at = i + 1;
    FLines.insert(FLines.begin() + at, TLine{lkEntry, key, text, Encode(key + u'=' + text)});
  }
  Changed();
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
  WriteString(section, ident, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
  QStringList keys;
  const qsizetype sectionIndex = FindSection(section);
  if (sectionIndex < 0)
    return keys;
  const qsizetype end = SectionEnd(sectionIndex);
  for (qsizetype i = sectionIndex + 1; i < end; ++i)
    if (FLines[i].Kind == lkEntry && !keys.contains(FLines[i].Name, Qt::CaseInsensitive))
      keys.append(FLines[i].Name);
  return keys;
}

QStringList TIniFile::ReadSections() const
{
  QStringList sections;
  for (const TLine& line : FLines)
    if (line.Kind == lkSection && !sections.contains(line.Name, Qt::CaseInsensitive))
      sections.append(line.Name);
  return sections;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
  QStringList values;
  // ReadSection lists a repeated key once, and ReadString returns its first value, so later
  // duplicates do not appear.
  for (const QString& key : ReadSection(section))
    values.append(key + u'=' + ReadString(section, key, QString()));
  return values;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
  return FindEntry(FindSection(section), ident) >= 0;
}

void TIniFile::EraseSection(const QString& section)
{
  bool erased = false;
  // Searches afresh after each erase, because the indexes have shifted and another section of the
  // same name may follow. Comments and blank lines up to the next header go too.
  for (qsizetype i = FindSection(section); i >= 0; i = FindSection(section)) {
    FLines.erase(FLines.begin() + i, FLines.begin() + SectionEnd(i));
    erased = true;
  }
  if (erased)
    Changed();
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
  const qsizetype sectionIndex = FindSection(section);
  bool deleted = false;
  // Duplicates are removed as well; otherwise the next one would take over as the key's value.
  for (qsizetype i = FindEntry(sectionIndex, ident); i >= 0; i = FindEntry(sectionIndex, ident)) {
    FLines.erase(FLines.begin() + i);
    deleted = true;
  }
  if (deleted)
    Changed();
}

void TIniFile::EndUpdate()
{
  // Only the outermost of nested updates writes, and a surplus call cannot take the count below
  // zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    UpdateFile();
}

void TIniFile::Changed()
{
  FModified = true;
  if (FUpdateCount == 0)
    UpdateFile();
}

void TIniFile::UpdateFile()
{
  if (!FModified)
    return;
  const QByteArray bytes = Serialize();
  SaveFileSafely(FFileName, [&](TStream& stream) { stream.WriteBytes(bytes); });
  // Cleared only after the save returned: if it throws, the change stays pending and the next
  // UpdateFile tries again.
  FModified = false;
}

QByteArray TIniFile::Serialize() const
{
  QByteArray bytes = FBom ? kUtf8Bom : QByteArray();
  for (const TLine& line : FLines)
    bytes += line.Raw + FLineBreak;
  return bytes;
}

} // namespace zn
