/*
 * Converts word files between bytes and text, reads and writes the ESWL format, extracts words
 * from plain text and measures how far two words differ. Loading goes from DecodeWordText to
 * ParseEswl or, for other text, to ImportWordRuns; saving goes through FormatEswl and
 * EncodeWordText. The functions keep no state between calls apart from a scratch buffer per
 * thread.
 */
#include "services/znSpellFile.h"
#include "platform/znCodePages.h"
#include "text/znUnicode.h"
#include "text/znWideStringList.h"
#include <algorithm>

namespace zn {

namespace {

constexpr char16_t CR = 13, LF = 10;
const QString kSignature = QStringLiteral("ESWL");

// An odd last byte is ignored: 5 bytes give 2 characters.
QString DecodeUtf16(const char* data, qsizetype size, bool swapped)
{
  QString out(size / 2, Qt::Uninitialized);
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  const auto* from = reinterpret_cast<const unsigned char*>(data);
  for (qsizetype i = 0; i + 1 < size; i += 2)
    *to++ = swapped ? char16_t(from[i] << 8 | from[i + 1]) : char16_t(from[i + 1] << 8 | from[i]);
  return out;
}

// The lines of a text split at CR, LF and CR LF; empty lines are dropped.
void AppendLines(QStringView text, std::vector<QString>& lines)
{
  qsizetype start = 0;
  const qsizetype n = text.size();
  // Runs one step past the last character so that a final line without a break is added too.
  for (qsizetype i = 0; i <= n; ++i) {
    if (i < n && text[i] != CR && text[i] != LF)
      continue;
    if (i > start)
      lines.emplace_back(text.mid(start, i - start).toString());
    if (i + 1 < n && text[i] == CR && text[i + 1] == LF)
      ++i;
    start = i + 1;
  }
}

} // namespace

// The byte order mark decides the encoding and is left out of the text; bytes without one are read
// in the ANSI code page.
TDecodedWordText DecodeWordText(const QByteArray& bytes)
{
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    return {tfUnicode, DecodeUtf16(bytes.constData() + 2, n - 2, false)};
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    return {tfSwappedUnicode, DecodeUtf16(bytes.constData() + 2, n - 2, true)};
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return {tfUtf8, QString::fromUtf8(bytes.constData() + 3, n - 3)};
  return {tfAnsi, NarrowToWide(bytes, CP_ACP)};
}

// Writes the mark that DecodeWordText looks for, so a saved list is read back in the same
// encoding. ANSI text gets none.
QByteArray EncodeWordText(QStringView text, TTextFormat encoding)
{
  QByteArray out;
  switch (encoding) {
  case tfUnicode:
  case tfSwappedUnicode: {
    const bool swapped = encoding == tfSwappedUnicode;
    out.reserve(2 + text.size() * 2);
    out.append(swapped ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      const char hi = char(u >> 8), lo = char(u & 0xFF);
      out.append(swapped ? hi : lo);
      out.append(swapped ? lo : hi);
    }
    return out;
  }
  case tfUtf8:
    out = "\xEF\xBB\xBF";
    out.append(text.toUtf8());
    return out;
  case tfAnsi:
    break;
  }
  return WideToNarrow(text, CP_ACP);
}

QStringList SplitDelimited(QStringView text, char delimiter)
{
  // Titles, file names and header texts are narrow strings.
  TzStringList list;
  list.SetDelimiter(delimiter);
  list.SetQuoteChar('"');
  list.SetDelimitedText(WideToNarrow(text, CP_ACP));
  QStringList fields;
  for (const QByteArray& item : list.Items())
    fields.append(NarrowToWide(item, CP_ACP));
  return fields;
}

// Doubling the inner quotes keeps them apart from the closing one: say "hi" becomes "say ""hi""".
QString QuoteField(const QString& field)
{
  QString out = field;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

TEswlText ParseEswl(const QString& text)
{
  TEswlText result;
  if (text.size() <= 4 || !text.startsWith(kSignature))
    return result;
  result.IsEswl = true;
  qsizetype end = 4;
  while (end < text.size() && !IsLineBreakChar(text[end].unicode()))
    ++end;
  // The text after the signature begins with the delimiter, so field 0 is empty, the title is
  // field 1 and the header text field 2.
  const QStringList fields = SplitDelimited(QStringView(text).mid(4, end - 4));
  result.HasTitle = fields.size() > 1;
  result.HasHeaderText = fields.size() > 2;
  if (result.HasTitle)
    result.Title = fields[1];
  if (result.HasHeaderText)
    result.HeaderText = fields[2];
  // The header's line break, and one more break character right after it
  // (the LF of a CR LF).
  qsizetype body = end < text.size() ? end + 1 : end;
  if (body < text.size() && IsLineBreakChar(text[body].unicode()))
    ++body;
  AppendLines(QStringView(text).mid(body), result.Words);
  return result;
}

QString FormatEswl(const QString& title, const QString& headerText, const std::vector<QString>& words)
{
  // Only an estimate for the reservation: signature, separators, quotes and line break take 12
  // characters, which leaves 4 for doubled quotes. Each word needs 2 more for its line break.
  qsizetype size = 16 + title.size() + headerText.size();
  for (const QString& w : words)
    size += w.size() + 2;
  QString out;
  out.reserve(size);
  out += kSignature + u';' + QuoteField(title) + u';' + QuoteField(headerText) + QStringLiteral("\r\n");
  for (const QString& w : words) {
    out += w;
    out += QStringLiteral("\r\n");
  }
  return out;
}

// Apostrophes belong to words here, and a run starting with a digit is dropped whole: "don't 3rd"
// gives only "don't".
std::vector<QString> ImportWordRuns(QStringView text)
{
  std::vector<QString> words;
  const qsizetype n = text.size();
  auto inWord = [](char16_t c) { return c == u'\'' || IsWordChar(c); };
  qsizetype p = 0;
  while (p < n) {
    while (p < n && !inWord(text[p].unicode()))
      ++p;
    const qsizetype start = p;
    while (p < n && inWord(text[p].unicode()))
      ++p;
    if (p > start && !IsDigitChar(text[start].unicode()))
      words.emplace_back(text.mid(start, p - start).toString());
  }
  return words;
}

// Answers the exact distance up to limit and limit + 1 for anything beyond. The longer word
// becomes a, which keeps the rows short, and the difference in length alone is a lower bound that
// can settle the answer. For "cart" and "cat" with limit 1, the rows end in 2, 1, 1, 1, so the
// result is 1.
int BoundedEditDistance(QStringView a, QStringView b, int limit)
{
  if (a.size() < b.size())
    std::swap(a, b);
  const int la = int(a.size()), lb = int(b.size());
  if (la - lb > limit)
    return limit + 1;
  if (lb == 0)
    return la;
  // One row of the distance table at a time; a row whose every cell is
  // over the limit ends the search.
  thread_local std::vector<int> rows;
  // Both rows share one buffer that is reused between calls, as a suggestion search calls this for
  // each word of a list.
  rows.assign(size_t(2 * (lb + 1)), 0);
  int* prev = rows.data();
  int* cur = prev + lb + 1;
  for (int j = 0; j <= lb; ++j)
    prev[j] = j;
  for (int i = 1; i <= la; ++i) {
    cur[0] = i;
    int best = cur[0];
    const char16_t ca = a[i - 1].unicode();
    for (int j = 1; j <= lb; ++j) {
      const int sub = prev[j - 1] + (ca == b[j - 1].unicode() ? 0 : 1);
      cur[j] = std::min({sub, prev[j] + 1, cur[j - 1] + 1});
      best = std::min(best, cur[j]);
    }
    // The smallest value of a row never falls in later rows, so the final distance must exceed the
    // limit too.
    if (best > limit)
      return limit + 1;
    // The finished row becomes prev, which is why the result is read from there after the loop.
    std::swap(prev, cur);
  }
  return std::min(prev[lb], limit + 1);
}

} // namespace zn
