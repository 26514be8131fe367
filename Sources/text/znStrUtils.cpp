/*
 * Helpers for scanning, searching, comparing, escaping and re-encoding text. Scanning and
 * searching use 1-based positions, and the searches return 0 for no match. EscapeText and
 * UnescapeText turn bytes into quoted literals and back, while EncodeSetting and DecodeSetting do
 * the same for UTF-16 text with hex escapes. The charset conversions first settle on one code page
 * through CharsetCodePage and then pass through UTF-16. State kept between calls is limited to a
 * per-thread cache of collators and a table, built once, of the characters that fit in one byte.
 */
#include "text/znStrUtils.h"
#include "platform/znException.h"
#include "text/znUnicode.h"
#include <QLocale>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zn {

// Empty text counts as blank, since the loop then finds nothing to object to.
bool IsBlankText(QStringView text)
{
  for (QChar c : text)
    if (!IsSpaceChar(c.unicode()))
      return false;
  return true;
}

// Each inner run of blanks becomes one space, and so does a trailing run: "  a   b  " gives "a b
// ". Text made only of blanks gives an empty string.
QString CompactBlanks(QStringView text)
{
  QString out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (QChar c : text) {
    if (IsSpaceChar(c.unicode())) {
      // Blanks before the first word are dropped, not compacted.
      pendingBlank = !out.isEmpty();
      continue;
    }
    if (pendingBlank)
      out += QLatin1Char(' ');
    pendingBlank = false;
    out += c;
  }
  if (pendingBlank)
    out += QLatin1Char(' ');
  return out;
}

// Advances pos over blanks but stops at a line break, so the scan stays on its line. True means
// the end of the text was reached; otherwise pos is at the character that stopped it.
bool SkipBlanks(QStringView text, int& pos)
{
  pos = std::max(pos, 1);
  while (pos <= text.size()) {
    const char16_t c = text[pos - 1].unicode();
    if (!IsSpaceChar(c) || IsLineBreakChar(c))
      break;
    ++pos;
  }
  return pos > text.size();
}

// Unlike SkipBlanks this crosses line breaks. Just '\n' is counted, so a CR LF pair counts once.
// Reaching the end returns -1 whatever was counted, so callers must test for that before using the
// result as a number of lines.
int SkipBlanksCountLines(QStringView text, int& pos)
{
  pos = std::max(pos, 1);
  int lines = 0;
  while (pos <= text.size() && IsSpaceChar(text[pos - 1].unicode())) {
    if (text[pos - 1] == QLatin1Char('\n'))
      ++lines;
    ++pos;
  }
  return pos > text.size() ? -1 : lines;
}

int PosFrom(QStringView pattern, QStringView text, int start)
{
  // indexOf would report an empty pattern as found at the start position; here it counts as not
  // found.
  if (pattern.isEmpty())
    return 0;
  const qsizetype found = text.indexOf(pattern, std::max(start, 1) - 1);
  // indexOf gives -1 for no match, which the shift to 1-based turns into 0.
  return int(found) + 1;
}

namespace {

// Case is folded one UTF-16 unit at a time, so a match always has the length of the pattern. The
// bounds test lets callers probe positions where the pattern would run past the end.
bool MatchesAt(QStringView text, QStringView pattern, int index, bool ignoreCase)
{
  if (index < 1 || index - 1 + pattern.size() > text.size())
    return false;
  const QStringView piece = text.mid(index - 1, pattern.size());
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    char16_t a = piece[i].unicode();
    char16_t b = pattern[i].unicode();
    if (ignoreCase) {
      a = WideUpperCase(a);
      b = WideUpperCase(b);
    }
    if (a != b)
      return false;
  }
  return true;
}

} // namespace

int SearchText(QStringView text, QStringView pattern, int start, bool ignoreCase, bool backward)
{
  const int length = int(text.size());
  if (length == 0)
    return 0;
  // A start past the end means "from the end". Clamping to the last index
  // (not one before it) keeps a match that begins at the last character
  // reachable, which an incremental search from the end of the text needs.
  if (start > length)
    start = length;
  if (start < 0)
    start = 1;
  // Going backward, start limits where a match begins, not where it ends: "abc" in "abcabc" from 5
  // is found at 4 and reaches to 6.
  if (backward) {
    for (int i = start; i >= 1; --i)
      if (MatchesAt(text, pattern, i, ignoreCase))
        return i;
    return 0;
  }
  for (int i = start; i <= length - pattern.size() + 1; ++i)
    if (MatchesAt(text, pattern, i, ignoreCase))
      return i;
  return 0;
}

QCollator MakeCollator(const QString& localeName, bool caseSensitive)
{
  QLocale locale(localeName);
  // QLocale falls back to the C locale for names it does not know; US English stands in for it so
  // that the collation is a language's own.
  if (locale.language() == QLocale::C)
    locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  return collator;
}

const QCollator& SharedCollator(const QString& localeName, bool caseSensitive)
{
  // Collators are not shared between threads; each keeps its own.
  struct TEntry { QString Locale; bool CaseSensitive; QCollator Collator; };
  // Entries are held by pointer so that the references handed out stay valid when the vector
  // grows. They last until the thread ends, so they must not be passed to another thread.
  thread_local std::vector<std::unique_ptr<TEntry>> cache;
  for (const auto& entry : cache)
    if (entry->CaseSensitive == caseSensitive && entry->Locale == localeName)
      return entry->Collator;
  cache.push_back(std::make_unique<TEntry>(TEntry{localeName, caseSensitive, MakeCollator(localeName, caseSensitive)}));
  return cache.back()->Collator;
}

// Compares count characters of text from index with the first count of pattern, by the collation
// rules of the system locale rather than unit by unit as MatchesAt does. A range outside the text
// is a mismatch.
bool SameTextAt(QStringView text, QStringView pattern, bool ignoreCase, int count, int index)
{
  if (index < 1 || count < 0 || index - 1 + count > text.size())
    return false;
  const QCollator& collator = SharedCollator(QLocale::system().name(), !ignoreCase);
  return collator.compare(text.mid(index - 1, count), pattern.left(count)) == 0;
}

QByteArray EscapeText(const QByteArray& text)
{
  QByteArray out;
  bool quoted = false;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    const bool asCode = code < 32 || c == '\'';
    // The two flags are equal exactly when the quote state has to flip: a code inside quotes
    // closes them, a plain character outside opens them. So it's becomes 'it'#39's', and a digit
    // after a code is kept apart from it by the quote.
    if (asCode == quoted) {
      out += '\'';
      quoted = !quoted;
    }
    if (asCode)
      out += '#' + QByteArray::number(code);
    else
      out += c;
  }
  if (quoted)
    out += '\'';
  return out;
}

QByteArray UnescapeText(const QByteArray& literal)
{
  QByteArray out;
  const qsizetype n = literal.size();
  qsizetype i = 0;
  while (i < n) {
    if (literal[i] == '\'') {
      qsizetype close = literal.indexOf('\'', i + 1);
      // An unclosed quote takes the rest of the literal.
      if (close < 0)
        close = n;
      out += literal.mid(i + 1, close - i - 1);
      i = close + 1;
    } else if (literal[i] == '#') {
      qsizetype j = i + 1;
      int code = 0;
      while (j < n && j - i <= 3 && literal[j] >= '0' && literal[j] <= '9')
        code = code * 10 + (literal[j++] - '0');
      const qsizetype digits = j - i - 1;
      // A code has one to three digits; none, or a fourth, raises the error.
      if (digits == 0 || (j < n && literal[j] >= '0' && literal[j] <= '9'))
        throw EConvertError(QStringLiteral("Invalid character code"));
      out += char(code & 0xFF);
      i = j;
    } else {
      // Anything outside quotes that is not a code ends the literal, and what was decoded so far
      // is returned.
      break;
    }
  }
  return out;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(QByteArray& out, unsigned value, int digits)
{
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

int HexValue(char16_t c)
{
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Whether a character from 32 to 255 may be written as the one byte of the
// same code: only when the system code page reads that byte back as the same
// character (under UTF-8 that is ASCII only; under Latin-1 every byte).
bool StaysOneByte(char16_t c)
{
  // Built on first use and indexed directly, so callers must rule out characters above 255 first.
  // Entries below 32 stay false.
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    for (int b = 32; b < 256; ++b)
      t[b] = NarrowToWide(QByteArray(1, char(b)), CP_ACP) == QString(QChar(char16_t(b)));
    return t;
  }();
  return table[c];
}

} // namespace

// Writes # with two hex digits or $ with four, so no terminator is needed: a line feed becomes #0A
// and U+20AC becomes $20AC. The markers themselves are escaped too. Unescaped characters above 127
// depend on the system code page, so decoding needs the same one.
QByteArray EncodeSetting(QStringView text)
{
  QByteArray out;
  out.reserve(text.size());
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c > 255) {
      out += '$';
      AppendHex(out, c, 4);
    } else if (c < 32 || c == u'#' || c == u'$' || !StaysOneByte(c)) {
      out += '#';
      AppendHex(out, c, 2);
    } else {
      out += char(c);
    }
  }
  return out;
}

QString DecodeSetting(const QByteArray& text)
{
  const QString wide = NarrowToWide(text, CP_ACP);
  // Scanning from the end: what follows position i is the already decoded
  // rest, kept reversed so its first characters sit at the back.
  std::u16string rest;
  rest.reserve(wide.size());
  auto hexOfRest = [&rest](int digits) {
    if (int(rest.size()) < digits)
      return -1;
    int value = 0;
    for (int k = 1; k <= digits; ++k) {
      // The back of rest is the character right after position i, so this reads the digits in text
      // order, highest first.
      const int d = HexValue(rest[rest.size() - k]);
      if (d < 0)
        return -1;
      value = value * 16 + d;
    }
    return value;
  };
  for (qsizetype i = wide.size() - 1; i >= 0; --i) {
    const char16_t c = wide[i].unicode();
    const int digits = c == u'#' ? 2 : c == u'$' ? 4 : 0;
    const int value = digits ? hexOfRest(digits) : -1;
    // A marker without enough hex digits behind it is kept as an ordinary character. For "#2341"
    // the marker takes 23 and yields "#41"; the new # is not read as a marker again, because the
    // scan has moved left past it.
    if (value >= 0) {
      rest.resize(rest.size() - digits);
      rest.push_back(char16_t(value));
    } else {
      rest.push_back(c);
    }
  }
  QString out(qsizetype(rest.size()), Qt::Uninitialized);
  std::copy(rest.rbegin(), rest.rend(), reinterpret_cast<char16_t*>(out.data()));
  return out;
}

int CharsetCodePage(int charset, int codePage)
{
  return codePage != 0 ? codePage : CharsetToCodePage(charset);
}

QString NarrowToWide(const QByteArray& text, int charset, int codePage)
{
  return NarrowToWide(text, CharsetCodePage(charset, codePage));
}

QByteArray WideToNarrow(QStringView text, int charset, int codePage)
{
  return WideToNarrow(text, CharsetCodePage(charset, codePage));
}

QString Utf8Decode(const QByteArray& text) { return NarrowToWide(text, CP_UTF8); }
QByteArray Utf8Encode(QStringView text) { return WideToNarrow(text, CP_UTF8); }

QByteArray CharsetToUtf8(const QByteArray& text, int charset, int codePage)
{
  return Utf8Encode(NarrowToWide(text, charset, codePage));
}

QByteArray Utf8ToCharset(const QByteArray& text, int charset, int codePage)
{
  return WideToNarrow(Utf8Decode(text), charset, codePage);
}

// Returns 1 for a lead byte, 2 for a trail byte and 0 for a single byte or a position outside the
// text. The byte alone cannot tell, as a trail byte may have a value that is also a lead byte.
int LeadByteKind(const QByteArray& text, int pos, int codePage)
{
  if (pos < 1 || pos > text.size())
    return 0;
  auto isLead = [&](int p) { return IsLeadByte(static_cast<unsigned char>(text[p - 1]), codePage); };
  if (pos == 1)
    return isLead(1) ? 1 : 0;
  // Lead bytes directly before pos pair up from the left; an odd run of them
  // leaves the last one unpaired, and that one takes pos as its trail.
  int first = pos - 1;
  while (first >= 1 && isLead(first))
    --first;
  // This counts the lead bytes before pos plus one, so an even run means an odd number of them.
  // With leads at 2 and 3 and pos 4, first is 1 and run is 3: 2 and 3 form a pair, and pos is
  // judged by its own value.
  const int run = pos - first;
  if (run % 2 == 0)
    return 2;
  return isLead(pos) ? 1 : 0;
}

// Bytes from 32 up are read in the system code page; one that converts to nothing gives 0.
char16_t KeyboardCharToWide(char c)
{
  // The glyphs that the display code page shows for the control codes.
  static constexpr char16_t kGlyphs[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32)
    return kGlyphs[byte];
  const QString wide = NarrowToWide(QByteArray(1, c), CP_ACP);
  return wide.isEmpty() ? char16_t(0) : char16_t(wide.at(0).unicode());
}

} // namespace zn
