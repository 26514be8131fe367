/*
 * Classifies and case-maps single UTF-16 units through ICU, with narrow variants for bytes of the
 * system ANSI code page. Most narrow tests first widen their byte with AnsiByteToWide and then ask
 * the wide test, while those limited to ASCII compare codes directly. ChangeCase applies the
 * one-unit mappings in place, so a text keeps its length.
 */
#include "text/znUnicode.h"
#include "platform/znCodePages.h"
#include <unicode/uchar.h>

namespace zn {

bool IsNonAsciiSpaceChar(char16_t c)
{
  return u_isUWhiteSpace(c);
}

bool IsLineBreakChar(char16_t c)
{
  return (c >= 10 && c <= 13) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Decimal digits of other scripts count too, for instance U+0660; IsAsciiDigit is the narrow test,
// and identifiers use that one.
bool IsDigitChar(char16_t c) { return u_isdigit(c); }
bool IsHexDigitChar(char16_t c) { return u_isxdigit(c); }
bool IsAlphaChar(char16_t c) { return u_isUAlphabetic(c); }
bool IsWordChar(char16_t c) { return c == u'_' || IsAlphaChar(c) || IsDigitChar(c); }
bool IsIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || IsAsciiDigit(c); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

namespace {
// A byte of the ANSI code page as a UTF-16 unit; 0 when the byte is not a
// whole character there (a lead byte, or any byte >= 128 under UTF-8).
char16_t AnsiByteToWide(char c)
{
  // Without the cast a byte above 127 is negative where char is signed, and would pass the ASCII
  // test below.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80)
    return byte;
  if (SystemAnsiCodePage() == CP_UTF8)
    return 0; // no byte above 127 is a whole character in UTF-8
  const QString wide = NarrowToWide(QByteArray(1, c), SystemAnsiCodePage());
  // The 0 for an incomplete character belongs to none of the classes tested on it, so such a byte
  // answers false.
  return wide.size() == 1 ? char16_t(wide.at(0).unicode()) : char16_t(0);
}
} // namespace

bool IsSpaceCharA(char c) { return IsSpaceChar(AnsiByteToWide(c)); }
bool IsLineBreakCharA(char c) { return c == '\n' || c == '\r'; }
bool IsDigitCharA(char c) { return IsDigitChar(AnsiByteToWide(c)); }
bool IsHexDigitCharA(char c) { return IsHexDigitChar(AnsiByteToWide(c)); }
bool IsAlphaCharA(char c) { char16_t w = AnsiByteToWide(c); return w && IsAlphaChar(w); }
bool IsWordCharA(char c) { char16_t w = AnsiByteToWide(c); return w && IsWordChar(w); }
// Bytes above 127 are not identifier characters, so no code page is needed.
bool IsIdentStartA(char c) { return IsIdentStart(static_cast<unsigned char>(c)); }
bool IsIdentCharA(char c) { return IsIdentChar(static_cast<unsigned char>(c)); }
bool IsAsciiDigitA(char c) { return c >= '0' && c <= '9'; }

char16_t WideUpperCase(char16_t c)
{
  const UChar32 u = u_toupper(c);
  // A mapping beyond 0xFFFF would not fit one unit, so the character then stays as it is.
  return u <= 0xFFFF ? char16_t(u) : c;
}

char16_t WideLowerCase(char16_t c)
{
  const UChar32 l = u_tolower(c);
  return l <= 0xFFFF ? char16_t(l) : c;
}

bool IsWordBoundary(int index, const QString& text)
{
  if (index <= 1 || index > text.size())
    return true;
  // In "ab cd", index 3 compares the blank with "b" and is a boundary; index 2 compares "b" with
  // "a" and is not.
  return IsWordChar(text.at(index - 1).unicode()) != IsWordChar(text.at(index - 2).unicode());
}

int CharDirection(char16_t c)
{
  switch (u_charDirection(c)) {
  case U_LEFT_TO_RIGHT:
  case U_EUROPEAN_NUMBER:
  case U_EUROPEAN_NUMBER_SEPARATOR:
  case U_EUROPEAN_NUMBER_TERMINATOR:
    return 0;
  case U_RIGHT_TO_LEFT:
  case U_RIGHT_TO_LEFT_ARABIC:
  case U_ARABIC_NUMBER:
    return 1;
  default:
    return 2;
  }
}

QString ChangeCase(const QString& text, TChangeCase mode)
{
  if (mode == ccNone || text.isEmpty())
    return text;
  QString out = text;
  // The non-const data() detaches out from text, so writing through p leaves the caller's string
  // alone.
  char16_t* p = reinterpret_cast<char16_t*>(out.data());
  const qsizetype n = out.size();
  switch (mode) {
  case ccUpper:
    for (qsizetype i = 0; i < n; ++i) p[i] = WideUpperCase(p[i]);
    break;
  case ccLower:
    for (qsizetype i = 0; i < n; ++i) p[i] = WideLowerCase(p[i]);
    break;
  case ccToggle:
    for (qsizetype i = 0; i < n; ++i)
      p[i] = WideUpperCase(p[i]) == p[i] ? WideLowerCase(p[i]) : WideUpperCase(p[i]);
    break;
  case ccTitle:
    p[0] = WideUpperCase(p[0]);
    break;
  case ccNone:
    break;
  }
  return out;
}

} // namespace zn
