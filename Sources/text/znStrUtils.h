#pragma once
// String services shared by every layer: blank handling, plain searching,
// locale comparison, the two escape syntaxes (literals and settings values)
// and the code-page conversions that take a character set. Positions are
// 1-based wherever a function takes or returns one.
#include "platform/znCodePages.h"
#include <QByteArray>
#include <QCollator>
#include <QString>

namespace zn {

// Every character is blank (IsSpaceChar); true for an empty text.
bool IsBlankText(QStringView text);
// Drops leading blanks and turns every other run of blanks into one space.
QString CompactBlanks(QStringView text);
// Advances pos over blanks that are not line breaks; true when pos ran past
// the end of the text.
bool SkipBlanks(QStringView text, int& pos);
// Advances pos over all blanks; the number of LF characters passed, or -1
// when pos ran past the end of the text.
int SkipBlanksCountLines(QStringView text, int& pos);

// First exact occurrence of pattern at or after start; 0 when none.
int PosFrom(QStringView pattern, QStringView text, int start);
// Plain search from start, forwards or backwards (then the match begins at
// or before start); 1-based index of the match or 0.
int SearchText(QStringView text, QStringView pattern, int start, bool ignoreCase, bool backward);
// Whether count characters of text at index equal the first count of
// pattern under the default locale's collation.
bool SameTextAt(QStringView text, QStringView pattern, bool ignoreCase, int count, int index);

// A collator for a locale name as the string lists keep it. The C locale
// would compare code points; the program's comparisons are linguistic, so
// it collates as neutral English does.
QCollator MakeCollator(const QString& localeName, bool caseSensitive);
// The same, made once per thread and kept: setting up a collator costs far
// more than a comparison, and every sorted list compares.
const QCollator& SharedCollator(const QString& localeName, bool caseSensitive);

// Literal syntax: quoted runs and #<decimal> codes, as in 'a'#39'b'.
QByteArray EscapeText(const QByteArray& text);
// Raises EConvertError "Invalid character code" for a "#" without one to
// three digits; reading stops at the first character outside the syntax.
QByteArray UnescapeText(const QByteArray& literal);

// Settings-value syntax: control codes, "#" and "$" as #XX, characters above
// 255 as $XXXX, the rest as single bytes. DecodeSetting(EncodeSetting(s))
// gives s back for every UTF-16 text.
QByteArray EncodeSetting(QStringView text);
QString DecodeSetting(const QByteArray& text);

// Conversions that take a character set: codePage when it is not 0, else
// the code page of charset.
int CharsetCodePage(int charset, int codePage);
QString NarrowToWide(const QByteArray& text, int charset, int codePage);
QByteArray WideToNarrow(QStringView text, int charset, int codePage);
QString Utf8Decode(const QByteArray& text);
QByteArray Utf8Encode(QStringView text);
// Narrow text between a character set's code page and UTF-8.
QByteArray CharsetToUtf8(const QByteArray& text, int charset, int codePage = 0);
QByteArray Utf8ToCharset(const QByteArray& text, int charset, int codePage = 0);

// What the byte at the 1-based pos is in a multi-byte code page: 0 a
// single-byte character, 1 a lead byte, 2 a trail byte.
int LeadByteKind(const QByteArray& text, int pos, int codePage);

// A typed narrow character as UTF-16, in the keyboard's code page (here the
// system ANSI code page); control codes 1 to 31 become their glyphs.
char16_t KeyboardCharToWide(char c);

} // namespace zn
