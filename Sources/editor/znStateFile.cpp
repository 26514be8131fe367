/*
 * Converts an editor's state to and from the sections of an INI file. Reading leaves a setting
 * unset when its key is absent or holds no number, and writing skips unset settings, so they stay
 * absent. The Has flags work alike for markers, bookmarks and user ranges: a section whose flag is
 * false is left untouched on writing. Markers and ranges are stored one per key as fields split by
 * semicolons, with the style of a range in quotes.
 */
#include "editor/znStateFile.h"
#include "platform/znUpdateScope.h"
#include <climits>

namespace zn {

namespace {

const QString kEditor = QStringLiteral("Editor");
const QString kMarkers = QStringLiteral("Markers");
const QString kBookmarks = QStringLiteral("Bookmarks");
const QString kUserRanges = QStringLiteral("USER_RANGES");

// An integer the file holds under the key; unset when the key is missing
// or its value is no number. The reader answers its default for anything
// that is no number, so two different defaults tell the cases apart.
std::optional<int> ReadNumber(const TIniFile& ini, const QString& section, const QString& key)
{
  if (!ini.ValueExists(section, key))
    return std::nullopt;
  // A text such as "abc" reads as INT_MIN and then as INT_MAX, so it is unset; a stored INT_MAX
  // reads the same twice and is kept.
  const int a = ini.ReadInteger(section, key, INT_MIN);
  const int b = ini.ReadInteger(section, key, INT_MAX);
  if (a != b)
    return std::nullopt;
  return a;
}

// Any number but 0 counts as true; text that is no number leaves the flag unset rather than false.
std::optional<bool> ReadFlag(const TIniFile& ini, const QString& section, const QString& key)
{
  const std::optional<int> n = ReadNumber(ini, section, key);
  return n ? std::optional<bool>(*n != 0) : std::nullopt;
}

// Blanks around the number are allowed; an empty field or a number too large for int gives no
// value.
std::optional<int> ParseInt(QStringView field)
{
  bool ok = false;
  const int value = field.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// The fields of a value split at ";"; a field that starts with a quote runs
// to its closing quote (a doubled quote inside stands for one) and may hold
// ";". Quoted fields come back without their quotes; quoted tells which.
std::vector<QString> SplitFields(const QString& value, std::vector<bool>& quoted)
{
  // The text 7;"a;""b"""; gives three fields: 7, then a;"b" and an empty one. Both vectors are
  // appended to in step, so quoted must come in empty for its indexes to match.
  std::vector<QString> fields;
  const qsizetype n = value.size();
  qsizetype i = 0;
  while (true) {
    QString field;
    bool isQuoted = false;
    if (i < n && value[i] == u'"') {
      isQuoted = true;
      ++i;
      // A quote that is never closed takes the rest of the value, semicolons included.
      while (i < n) {
        if (value[i] == u'"') {
          if (i + 1 < n && value[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += value[i++];
      }
      // Anything between the closing quote and the next ";" is dropped.
      while (i < n && value[i] != u';')
        ++i;
    } else {
      const qsizetype end = value.indexOf(u';', i);
      const qsizetype stop = end < 0 ? n : end;
      field = value.mid(i, stop - i);
      i = stop;
    }
    fields.push_back(field);
    quoted.push_back(isQuoted);
    // Tested before the separator is skipped, so a trailing ";" yields a last empty field, and an
    // empty value yields one empty field.
    if (i >= n)
      break;
    ++i; // the ";"
  }
  return fields;
}

} // namespace

QString EncodeUserRange(const TUserRangeRecord& r)
{
  QString style = r.Style;
  // Doubled so that SplitFields does not take a quote within the style for the closing one.
  style.replace(u'"', QStringLiteral("\"\""));
  return QStringLiteral("%1;%2;%3;\"%4\";%5;%6")
    .arg(r.StartPos)
    .arg(r.EndPos)
    .arg(r.Flags)
    .arg(style)
    .arg(r.LineBreakColor)
    .arg(r.Tag);
}

// Decoding stops at the first field that is absent or no number. FieldCount then tells how many
// leading fields were read, and the rest keep the record's defaults: "3;9;x" sets StartPos and
// EndPos and gives 2.
TUserRangeRecord DecodeUserRange(const QString& value)
{
  TUserRangeRecord r;
  r.FieldCount = 0;
  std::vector<bool> quoted;
  const std::vector<QString> fields = SplitFields(value, quoted);
  int* numbers[] = {&r.StartPos, &r.EndPos, &r.Flags};
  size_t f = 0;
  for (; f < 3; ++f) {
    const std::optional<int> n = f < fields.size() ? ParseInt(fields[f]) : std::nullopt;
    if (!n)
      return r;
    *numbers[f] = *n;
    ++r.FieldCount;
  }
  if (f >= fields.size())
    return r;
  // Blanks inside quotes belong to the style; around an unquoted one they are dropped. An empty
  // style still counts as a field.
  r.Style = quoted[f] ? fields[f] : fields[f].trimmed();
  ++r.FieldCount;
  ++f;
  int* tail[] = {&r.LineBreakColor, &r.Tag};
  for (int* target : tail) {
    const std::optional<int> n = f < fields.size() ? ParseInt(fields[f]) : std::nullopt;
    if (!n)
      return r;
    *target = *n;
    ++r.FieldCount;
    ++f;
  }
  return r;
}

TEditorStateRecord ReadEditorState(const TIniFile& ini)
{
  TEditorStateRecord s;
  auto number = [&](const char* key) { return ReadNumber(ini, kEditor, QLatin1String(key)); };
  s.CaretPosX = number("CaretPosX");
  s.CaretPosY = number("CaretPosY");
  s.SelectMode = number("SelectMode");
  s.SelRectLeft = number("SelRect_Left");
  s.SelRectTop = number("SelRect_Top");
  s.SelRectRight = number("SelRect_Right");
  s.SelRectBottom = number("SelRect_Bottom");
  s.SelStart = number("SelStart");
  s.SelLength = number("SelLength");
  s.WordWrap = ReadFlag(ini, kEditor, QStringLiteral("WordWrap"));
  s.NonPrinted = ReadFlag(ini, kEditor, QStringLiteral("NonPrinted"));
  s.TopLine = number("TopLine");
  s.ScrollPosY = number("ScrollPosY");
  s.ScrollPosX = number("ScrollPosX");
  s.DisableFolding = ReadFlag(ini, kEditor, QStringLiteral("DisableFolding"));

  s.HasMarkers = ini.SectionExists(kMarkers);
  // Markers are looked up by number, not by the key names found, so the keys must run from 0
  // without a gap, as WriteEditorState numbers them.
  const qsizetype markerCount = ini.ReadSection(kMarkers).size();
  for (qsizetype i = 0; i < markerCount; ++i) {
    const QStringList parts = ini.ReadString(kMarkers, QString::number(i), QString()).split(u';');
    // An entry without exactly five numbers is skipped, and the markers after it move up in the
    // list.
    if (parts.size() != 5)
      continue;
    int values[5];
    bool ok = true;
    for (int k = 0; k < 5 && ok; ++k) {
      const std::optional<int> n = ParseInt(parts[k]);
      ok = n.has_value();
      // The 0 only avoids reading an empty optional; ok is false then, so it never reaches a
      // marker.
      values[k] = n.value_or(0);
    }
    if (ok)
      s.Markers.push_back({values[0], values[1], values[2], values[3], values[4]});
  }

  s.HasBookmarks = ini.SectionExists(kBookmarks);
  // All ten entries are filled, with -1 for a bookmark that is absent or no number.
  for (int n = 0; n < 10; ++n)
    s.Bookmarks[size_t(n)] = ReadNumber(ini, kBookmarks, QStringLiteral("Bookmark%1").arg(n)).value_or(-1);

  s.HasUserRanges = ini.SectionExists(kUserRanges);
  // Unlike a marker, a damaged range is still added; its FieldCount shows how much of it is
  // usable.
  for (const QString& key : ini.ReadSection(kUserRanges))
    s.UserRanges.push_back(DecodeUserRange(ini.ReadString(kUserRanges, key, QString())));
  return s;
}

void WriteEditorState(TIniFile& ini, const TEditorStateRecord& s)
{
  // The file is written once, when the scope ends.
  TUpdateScope update(ini);
  if (s.HasUserRanges) {
    // With the flag set and an empty list, this removes the stored ranges and writes none.
    ini.EraseSection(kUserRanges);
    for (size_t i = 0; i < s.UserRanges.size(); ++i)
      ini.WriteString(kUserRanges, QString::number(i), EncodeUserRange(s.UserRanges[i]));
  }
  // Erased without a condition, so a value that is now unset does not survive from an earlier
  // save.
  ini.EraseSection(kEditor);
  auto number = [&](const char* key, const std::optional<int>& v) {
    if (v)
      ini.WriteInteger(kEditor, QLatin1String(key), *v);
  };
  auto flag = [&](const char* key, const std::optional<bool>& v) {
    if (v)
      ini.WriteBool(kEditor, QLatin1String(key), *v);
  };
  number("CaretPosX", s.CaretPosX);
  number("CaretPosY", s.CaretPosY);
  number("SelectMode", s.SelectMode);
  number("SelRect_Left", s.SelRectLeft);
  number("SelRect_Top", s.SelRectTop);
  number("SelRect_Right", s.SelRectRight);
  number("SelRect_Bottom", s.SelRectBottom);
  number("SelStart", s.SelStart);
  number("SelLength", s.SelLength);
  flag("WordWrap", s.WordWrap);
  flag("NonPrinted", s.NonPrinted);
  number("TopLine", s.TopLine);
  number("ScrollPosY", s.ScrollPosY);
  number("ScrollPosX", s.ScrollPosX);
  flag("DisableFolding", s.DisableFolding);
  if (s.HasMarkers) {
    // Without this, saving two markers over five would leave keys 2 to 4 behind, to be read back
    // as markers.
    ini.EraseSection(kMarkers);
    for (size_t i = 0; i < s.Markers.size(); ++i) {
      const TMarkerRecord& m = s.Markers[i];
      ini.WriteString(kMarkers, QString::number(i),
                      QStringLiteral("%1;%2;%3;%4;%5").arg(m.Pos).arg(m.CaretX).arg(m.CaretY).arg(m.ScrollPosX).arg(m.TopLine));
    }
  }
  // No erase is needed here, because the same ten keys are overwritten each time.
  if (s.HasBookmarks)
    for (int n = 0; n < 10; ++n)
      ini.WriteInteger(kBookmarks, QStringLiteral("Bookmark%1").arg(n), s.Bookmarks[size_t(n)]);
}

} // namespace zn
