/*
 * Picks single lexers out of a lexer library's text by its line layout, so that a job can load one
 * lexer and those it refers to without parsing the rest. Read cuts the text into lines, finds the
 * lexer objects by exact indentation and hands their inner lines to ReadLexer; FindForFile or
 * FindByLexerName then chooses an entry, and Subset builds a smaller library text around it.
 * Entries hold byte offsets and views into FText, so they must be dropped whenever that array is
 * replaced. Where the layout or a value is not understood the index empties itself, and
 * LoadLexerForJob loads the whole file instead.
 */
#include "syntax/znSyntLibIndex.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include "syntax/znSyntManager.h"
#include <QByteArrayView>
#include <QFileInfo>
#include <cassert>
#include <cstring>

namespace zn {

namespace {

// One line of the text: [From, End) without its line break, the next one
// starting at Next.
struct TLine
{
  qsizetype From = 0;
  qsizetype End = 0;
  qsizetype Next = 0;
};

// Offsets are bytes into text. For "ab\r\ncd" the lines are {0, 2, 4} and {4, 6, 6}: a last line
// without a break ends at the text's size.
std::vector<TLine> SplitLines(const QByteArray& text)
{
  std::vector<TLine> lines;
  for (qsizetype from = 0; from < text.size();) {
    qsizetype next = text.indexOf('\n', from);
    next = next < 0 ? text.size() : next + 1;
    qsizetype end = next;
    while (end > from && (text[end - 1] == '\n' || text[end - 1] == '\r'))
      --end;
    lines.push_back({from, end, next});
    from = next;
  }
  return lines;
}

int Indent(QByteArrayView line)
{
  int n = 0;
  while (n < line.size() && line[n] == ' ')
    ++n;
  return n;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool IsIdent(QByteArrayView word)
{
  // An empty word is refused, so a property whose value starts on the next line adds nothing to
  // Values.
  if (word.isEmpty() || !IsIdentStart(word[0]))
    return false;
  for (const char c : word)
    if (!IsIdentChar(c))
      return false;
  return true;
}

// A string value as the writer writes it: quoted runs ('' for a quote)
// and "#" codes, joined by "+" across lines. Only ASCII is taken; anything
// else answers false.
bool DecodeString(QByteArrayView value, QString& out)
{
  out.clear();
  qsizetype i = 0;
  bool any = false;
  // "+" is skipped like a blank, so joined runs simply follow each other; where the "+" stands is
  // not checked.
  auto skipBlanks = [&] {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\r' || value[i] == '\n' || value[i] == '+'))
      ++i;
  };
  for (skipBlanks(); i < value.size(); skipBlanks()) {
    const char c = value[i];
    if (c == '\'') {
      for (++i;; ++i) {
        if (i >= value.size())
          return false;
        // Inside a quoted run two quotes give one and a single quote ends the run: 'It''s'#33
        // decodes to It's!.
        if (value[i] == '\'') {
          if (i + 1 < value.size() && value[i + 1] == '\'') {
            out += QLatin1Char('\'');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        if (uchar(value[i]) >= 128)
          return false;
        out += QLatin1Char(value[i]);
      }
    } else if (c == '#') {
      int code = 0;
      qsizetype digits = 0;
      // The digits stop as soon as code reaches 128, so a long number cannot overflow; such a code
      // is then refused.
      for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9' && code < 128; ++i, ++digits)
        code = code * 10 + (value[i] - '0');
      if (digits == 0 || code >= 128)
        return false;
      out += QLatin1Char(char(code));
    } else {
      return false;
    }
    any = true;
  }
  // A value of blanks alone answers false, whereas '' is a valid empty string and answers true.
  return any;
}

// Identifiers are the same in any case.
bool SameIdent(QByteArrayView a, QByteArrayView b)
{
  // The sizes are compared first because the views are not null-terminated and qstrnicmp must stay
  // within them.
  return a.size() == b.size() && qstrnicmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// "Key = value" of a line, the value without blanks around it (empty when
// it goes on in the lines below).
bool SplitProperty(QByteArrayView line, QByteArrayView& key, QByteArrayView& value)
{
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  // An "=" counts as the separator when a blank stands before it and a blank or the line's end
  // after it; others are passed over. The first that counts decides the answer.
  for (const char* eq = begin; (eq = static_cast<const char*>(std::memchr(eq, '=', size_t(end - eq)))); ++eq) {
    if (eq == begin || eq[-1] != ' ' || (eq + 1 < end && eq[1] != ' '))
      continue;
    key = QByteArrayView(begin, eq - 1).trimmed();
    value = QByteArrayView(eq + 1, end).trimmed();
    // For a dotted key just the last part is tested: "Font.Name" is judged by "Name". Without a
    // dot lastIndexOf gives -1 and the whole key is tested.
    return IsIdent(key.sliced(key.lastIndexOf('.') + 1));
  }
  return false;
}

} // namespace

bool TLexerLibraryIndex::Forget()
{
  FText.clear();
  FEntries.clear();
  return false;
}

bool TLexerLibraryIndex::Read(const QByteArray& bytes)
{
  FEntries.clear();
  // The entries' views point into this copy.
  FText = bytes;
  const QByteArray& text = FText;
  const std::vector<TLine> lines = SplitLines(text);
  auto view = [&](size_t i) { return QByteArrayView(text.constData() + lines[i].From, lines[i].End - lines[i].From); };
  // Blank lines at the end are left out, so that the line at last - 1 has to be the outer object's
  // "end".
  size_t last = lines.size();
  while (last > 0 && view(last - 1).trimmed().isEmpty())
    --last;
  if (last < 2 || !view(0).startsWith("object ") || view(last - 1) != "end")
    return Forget();
  static constexpr QByteArrayView kLexerObject = "  object ";
  static constexpr QByteArrayView kLexerClass = ": TLibSyntAnalyzer";
  for (size_t i = 1; i + 1 < last; ++i) {
    const QByteArrayView line = view(i);
    if (!line.startsWith(kLexerObject) || !line.endsWith(kLexerClass)) {
      // Any other object (another class, another layout) could be a lexer
      // the index does not see.
      const QByteArrayView trimmed = line.trimmed();
      if (trimmed.startsWith("object ") || trimmed.startsWith("inherited ") || trimmed.startsWith("inline "))
        return Forget();
      continue;
    }
    size_t end = i + 1;
    // The indentation is part of the comparison, so the deeper "end" of a nested object does not
    // stop the search. The bound keeps end on a valid line when nothing matches.
    while (end + 1 < last && view(end) != "  end")
      ++end;
    if (view(end) != "  end")
      return Forget();
    TEntry entry;
    // The prefix ends in a blank and the class text begins with a colon, so the two cannot overlap
    // and the length is never negative; an empty name fails IsIdent.
    const QByteArrayView name = line.sliced(kLexerObject.size(), line.size() - kLexerObject.size() - kLexerClass.size());
    if (!IsIdent(name))
      return Forget();
    entry.Name = QString::fromLatin1(name);
    entry.From = lines[i].From;
    // Next lies past the line break of the "end" line, so Subset can leave the lexer out without
    // leaving an empty line behind.
    entry.To = lines[end].Next;
    std::vector<QByteArrayView> body;
    for (size_t k = i + 1; k < end; ++k)
      body.push_back(view(k));
    if (!ReadLexer(body, entry))
      return Forget();
    FEntries.push_back(std::move(entry));
    // Goes on after the lexer's "end"; objects nested in the lexer are thus not held against the
    // layout test above.
    i = end;
  }
  return true;
}

// The lexer's own properties stand four spaces in; a long value goes on in
// the lines below, deeper in.
bool TLexerLibraryIndex::ReadLexer(const std::vector<QByteArrayView>& lines, TEntry& entry)
{
  const size_t last = lines.size();
  for (size_t i = 0; i < last; ++i) {
    QByteArrayView key, value;
    if (!SplitProperty(lines[i], key, value))
      continue;
    // Taken at any depth, since a reference to another lexer may sit in a nested item. Words such
    // as True are collected too and matter only if a lexer bears that name.
    if (IsIdent(value))
      entry.Values.push_back(value);
    const bool kept = key == "LexerName" || key == "Extentions" || key == "Internal";
    if (!kept || Indent(lines[i]) != 4)
      continue;
    QByteArray whole = value.toByteArray();
    // The deeper lines are appended with their indentation, which DecodeString skips between the
    // quoted runs.
    for (size_t k = i + 1; k < last && Indent(lines[k]) > 4; ++k)
      whole += ' ' + lines[k].toByteArray();
    if (key == "LexerName") {
      if (!DecodeString(whole, entry.LexerName))
        return false;
    } else if (key == "Extentions") {
      if (!DecodeString(whole, entry.Extentions))
        return false;
    } else if (key == "Internal") {
      if (value != "True" && value != "False")
        return false;
      entry.Internal = value == "True";
    }
  }
  return true;
}

int TLexerLibraryIndex::FindForFile(const QString& fileName) const
{
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  // The dot must belong to the last path part: in "src.d/makefile" the dot is at 3 and the slash
  // at 5, so there is no extension. With neither present both are -1 and the answer is the same.
  if (dot <= slash)
    return -1;
  const QString ext = fileName.mid(dot + 1);
  if (ext.isEmpty())
    return -1;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& e = FEntries[i];
    if (e.Internal || e.Extentions.isEmpty())
      continue;
    for (const QString& listed : SplitExtentions(e.Extentions))
      if (listed.compare(ext, Qt::CaseInsensitive) == 0)
        return int(i);
  }
  return -1;
}

int TLexerLibraryIndex::FindByLexerName(const QString& name) const
{
  // Internal lexers are not passed over here, unlike in FindForFile: a lexer asked for by name may
  // be internal.
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].LexerName.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

QByteArray TLexerLibraryIndex::Subset(int index) const
{
  assert(index >= 0 && size_t(index) < FEntries.size());
  // Names are identifiers, ASCII: compared as bytes.
  std::vector<QByteArray> names;
  for (const TEntry& entry : FEntries)
    names.push_back(entry.Name.toLatin1());
  // Collects what can be reached from index through Values. A lexer is marked when it is put on
  // the list, so it is handled once and lexers that refer to each other do not loop.
  std::vector<bool> wanted(FEntries.size(), false);
  std::vector<int> todo{index};
  wanted[size_t(index)] = true;
  while (!todo.empty()) {
    const TEntry& entry = FEntries[size_t(todo.back())];
    todo.pop_back();
    for (const QByteArrayView value : entry.Values)
      for (size_t i = 0; i < FEntries.size(); ++i)
        if (!wanted[i] && SameIdent(names[i], value)) {
          wanted[i] = true;
          todo.push_back(int(i));
        }
  }
  QByteArray out;
  qsizetype pos = 0;
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& entry = FEntries[i];
    // Copies the text between the previous lexer and this one, then the lexer itself if it is
    // wanted. This relies on the entries being in text order without overlap, as Read adds them.
    out += QByteArrayView(FText.constData() + pos, entry.From - pos);
    if (wanted[i])
      out += QByteArrayView(FText.constData() + entry.From, entry.To - entry.From);
    pos = entry.To;
  }
  out += QByteArrayView(FText.constData() + pos, FText.size() - pos);
  return out;
}

void LoadLexerForJob(TSyntaxManager& library, const QString& libraryFile, const QString& fileName,
                     const QString& lexerName)
{
  if (!QFileInfo::exists(libraryFile))
    return;
  TLexerLibraryIndex index;
  if (!index.Read(ReadFileBytes(libraryFile))) {
    library.LoadFromFile(libraryFile);
    return;
  }
  const int chosen = lexerName.isEmpty() ? index.FindForFile(fileName) : index.FindByLexerName(lexerName);
  // Here the index was read but holds no match, so the library is left as it was instead of being
  // loaded whole.
  if (chosen < 0)
    return;
  TMemoryStream stream(index.Subset(chosen));
  library.LoadFromStream(stream);
  library.Changed();
  // Cleared last, so that nothing done during the load or by an OnChange handler leaves the
  // library marked as modified.
  library.SetModified(false);
}

} // namespace zn
