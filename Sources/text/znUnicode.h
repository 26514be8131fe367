#pragma once
// Character classes and single-character case mapping of UTF-16 code units.
// The classes are those of the system's classic character-type query: the
// wide forms classify the code unit itself, the narrow forms the byte as a
// character of the user's default (ANSI) code page.
#include <QString>
#include <cstdint>

namespace zn {

bool IsNonAsciiSpaceChar(char16_t c);
// ASCII white space answers inline: tokenizers ask this at every position.
inline bool IsSpaceChar(char16_t c) { return c < 128 ? c == 32 || (c >= 9 && c <= 13) : IsNonAsciiSpaceChar(c); }
bool IsLineBreakChar(char16_t c);   // LF VT FF CR NEL LS PS
bool IsDigitChar(char16_t c);
bool IsHexDigitChar(char16_t c);
bool IsAlphaChar(char16_t c);
bool IsWordChar(char16_t c);        // letter, digit or "_"
bool IsIdentStart(char16_t c);      // ASCII letter or "_"
bool IsIdentChar(char16_t c);       // IsIdentStart or ASCII digit
bool IsAsciiDigit(char16_t c);

bool IsSpaceCharA(char c);
bool IsLineBreakCharA(char c);      // LF and CR only
bool IsDigitCharA(char c);
bool IsHexDigitCharA(char c);
bool IsAlphaCharA(char c);
bool IsWordCharA(char c);
bool IsIdentStartA(char c);
bool IsIdentCharA(char c);
bool IsAsciiDigitA(char c);

char16_t WideUpperCase(char16_t c);
char16_t WideLowerCase(char16_t c);

// 1-based index; true at 1, beyond the end, or where IsWordChar changes
// between the characters at index - 1 and index.
bool IsWordBoundary(int index, const QString& text);

// 0 left-to-right (also European numbers and their separators), 1
// right-to-left (also Arabic numbers), 2 neutral.
int CharDirection(char16_t c);

enum TChangeCase : uint8_t { ccNone, ccUpper, ccLower, ccToggle, ccTitle };
QString ChangeCase(const QString& text, TChangeCase mode);

} // namespace zn
