/*
 * Keeps the table of wrong words and answers lookups by binary search. FLookup is derived from
 * FItems, the separator and the case setting, so the setters of these end in Rebuild. Lookup then
 * goes from the entry found back to its line, takes the replacement from there and fits its case
 * to the typed word. The file format is handled by two static functions that touch no table.
 */
#include "search/znAutoReplaceItems.h"
#include "platform/znCodePages.h"
#include <algorithm>

namespace zn {

namespace {

// Only A to Z change; accented and other letters keep their case.
QString AsciiLower(QString s)
{
  for (QChar& c : s)
    if (c >= u'A' && c <= u'Z')
      c = QChar(c.unicode() + 32);
  return s;
}

} // namespace

void TAutoReplaceTable::SetItems(const QStringList& value)
{
  FItems = value;
  Rebuild();
}

void TAutoReplaceTable::SetSeparator(QChar value, bool renameLines)
{
  if (value == FSeparator)
    return;
  // Only the first separator divides a line; later ones belong to the replacement.
  if (renameLines)
    for (QString& line : FItems)
      if (const qsizetype at = line.indexOf(FSeparator); at >= 0)
        line[at] = value;
  FSeparator = value;
  Rebuild();
}

void TAutoReplaceTable::SetIgnoreCase(bool value)
{
  if (value == FIgnoreCase)
    return;
  // The order depends on Compare, so the list must be sorted again before the next binary search.
  FIgnoreCase = value;
  Rebuild();
}

int TAutoReplaceTable::Compare(const QString& a, const QString& b) const
{
  return a.compare(b, FIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void TAutoReplaceTable::Rebuild()
{
  FLookup.clear();
  FLookup.reserve(size_t(FItems.size()));
  for (int i = 0; i < FItems.size(); ++i) {
    const QString& line = FItems[i];
    const qsizetype at = line.indexOf(FSeparator);
    FLookup.push_back({(at < 0 ? line : line.left(at)).trimmed(), i});
  }
  std::stable_sort(FLookup.begin(), FLookup.end(),
                   [this](const TEntry& a, const TEntry& b) { return Compare(a.Word, b.Word) < 0; });
}

bool TAutoReplaceTable::Lookup(const QString& word, QString& replacement) const
{
  // Finds the first of equal words. As the sort is stable, the earliest line of the table wins.
  const auto it = std::lower_bound(FLookup.begin(), FLookup.end(), word,
                                   [this](const TEntry& e, const QString& w) { return Compare(e.Word, w) < 0; });
  if (it == FLookup.end() || Compare(it->Word, word) != 0)
    return false;
  const QString& line = FItems[it->Line];
  const qsizetype at = line.indexOf(FSeparator);
  if (at < 0) {
    // A word alone: its spelling in the table is the right one.
    if (!CaseConsistancy)
      return false;
    replacement = line;
    return true;
  }
  replacement = CaseMaintained(word, line.mid(at + 1).trimmed());
  return true;
}

// The replacement follows the typed word: lower case, with a capital first
// letter when the word starts with one (or with no letter at all).
QString TAutoReplaceTable::CaseMaintained(const QString& word, QString replacement) const
{
  if (!MaintainCase || replacement.isEmpty())
    return replacement;
  replacement = AsciiLower(replacement);
  const QChar first = word.isEmpty() ? QChar() : word[0];
  // With "the" as replacement, "Teh" gives "The" and "teh" gives "the". A digit equals its own
  // upper case, so it also leads to a capital.
  if (first.toUpper() == first)
    replacement[0] = replacement[0].toUpper();
  return replacement;
}

QStringList TAutoReplaceTable::DecodeLines(const QByteArray& bytes)
{
  const QString text = NarrowToWide(bytes, SystemAnsiCodePage());
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(text.mid(start, i - start));
    // Takes CR LF as one line end; otherwise it would add an empty line.
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  // A last line without a line end is kept, and a line end at the very end adds no empty line.
  if (start < text.size())
    lines.append(text.mid(start));
  return lines;
}

QByteArray TAutoReplaceTable::EncodeLines(const QStringList& lines)
{
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += WideToNarrow(line, SystemAnsiCodePage());
    bytes += "\r\n";
  }
  return bytes;
}

} // namespace zn
