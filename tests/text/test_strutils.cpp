/*
 * Checks free text functions that handle blanks, searching, literal and settings escapes, and code
 * page conversion, mostly by running tables of inputs and expected results. Character positions
 * count from 1, and the searches return 0 when nothing is found. The blank skippers move the
 * position passed to them, so both the result and the new position are checked. Escaping functions
 * are tested together with their inverses, on chosen cases and then over the full range of bytes
 * or code units.
 */
#include "platform/znException.h"
#include "text/znStrUtils.h"
#include <gtest/gtest.h>

using namespace zn;

namespace {

QString W(const char16_t* s) { return QString::fromUtf16(s); }

TEST(StrUtilsBlanks, IsBlankAndCompact)
{
  struct Case { QString Text; bool Blank; QString Compact; };
  // Leading blanks vanish, while a run inside or at the end shrinks to one space: "  a\t\tb "
  // becomes "a b ". The no-break space, the ideographic space and the line separator count as
  // blanks too.
  const Case cases[] = {
    {W(u""), true, W(u"")},
    {W(u" \t\r\n\u2028"), true, W(u"")},
    {W(u"  a\t\tb "), false, W(u"a b ")},
    {W(u"a\u00A0\u3000b"), false, W(u"a b")},
    {W(u"ab"), false, W(u"ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(IsBlankText(c.Text), c.Blank);
    EXPECT_EQ(CompactBlanks(c.Text), c.Compact);
  }
}

TEST(StrUtilsBlanks, SkipBlanksStopsOrCountsLines)
{
  // SkipEnd is the result of SkipBlanks, true only when it reached the end of the text; stopping
  // at a line break gives false.
  struct Case { QString Text; int Start; int SkipPos; bool SkipEnd; int CountPos; int Lines; };
  const Case cases[] = {
    {W(u"  x"), 1, 3, false, 3, 0},
    {W(u" \r\n \n x"), 1, 2, false, 7, 2},   // SkipBlanks halts at the CR
    {W(u"a \n"), 2, 3, false, 4, -1},        // running past the end gives -1
    {W(u"ab  "), 3, 5, true, 5, -1},
    {W(u"x"), 1, 1, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    int pos = c.Start;
    EXPECT_EQ(SkipBlanks(c.Text, pos), c.SkipEnd);
    EXPECT_EQ(pos, c.SkipPos);
    // The position is set back because the first call has already moved it.
    pos = c.Start;
    EXPECT_EQ(SkipBlanksCountLines(c.Text, pos), c.Lines);
    EXPECT_EQ(pos, c.CountPos);
  }
}

TEST(StrUtilsSearch, PosFrom)
{
  // The start is the first position at which a match may begin. From 2 the match at 1 is passed
  // over and 4 is found; from 5 only "b" is left. An empty pattern gives 0.
  EXPECT_EQ(PosFrom(u"ab", u"abxab", 1), 1);
  EXPECT_EQ(PosFrom(u"ab", u"abxab", 2), 4);
  EXPECT_EQ(PosFrom(u"ab", u"abxab", 5), 0);
  EXPECT_EQ(PosFrom(u"AB", u"abxab", 1), 0);
  EXPECT_EQ(PosFrom(u"", u"abxab", 1), 0);
}

TEST(StrUtilsSearch, SearchTextBoundaries)
{
  struct Case { const char16_t* Text; const char16_t* Pattern; int Start; bool IgnoreCase; bool Backward; int Found; };
  // Out-of-range starts depend on the direction: forward from -5 searches from the first
  // character, while backward from 0 has nothing to look at.
  const Case cases[] = {
    {u"abcd", u"cd", 1, false, false, 3},   // last two characters, forward from 1
    {u"abcd", u"ab", 4, false, true, 1},    // first two characters, backward from 4
    {u"abcd", u"cd", 4, false, false, 0},   // forward from the last index: no room
    {u"abcd", u"cd", 3, false, false, 3},
    {u"abcd", u"cd", 2, false, true, 0},    // backward finds only matches starting at or before start
    {u"abcd", u"cd", 3, false, true, 3},
    {u"abcd", u"d", 4, false, true, 4},     // the last character from the end, backward
    {u"abcd", u"d", 99, false, true, 4},    // start past the end counts from the end
    {u"abcd", u"a", -5, false, false, 1},
    {u"abcd", u"a", 0, false, true, 0},
    {u"abCD", u"cd", 1, true, false, 3},
    {u"abCD", u"cd", 1, false, false, 0},
    {u"", u"a", 1, false, false, 0},
    {u"ab", u"abc", 1, false, false, 0},
    {u"ab", u"abc", 2, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString() + " / " + QString::fromUtf16(c.Pattern).toStdString()
                 + " from " + std::to_string(c.Start) + (c.Backward ? " back" : ""));
    EXPECT_EQ(SearchText(c.Text, c.Pattern, c.Start, c.IgnoreCase, c.Backward), c.Found);
  }
}

TEST(StrUtilsSearch, SameTextAtUsesCollation)
{
  // The last two arguments are the number of characters compared and the position in the first
  // text, so this compares positions 3 to 7.
  EXPECT_TRUE(SameTextAt(u"xxHello", u"Hello", false, 5, 3));
  EXPECT_FALSE(SameTextAt(u"xxhello", u"Hello", false, 5, 3));
  EXPECT_TRUE(SameTextAt(u"xxhello", u"HELLO", true, 5, 3));
  EXPECT_TRUE(SameTextAt(u"xx\u00E9t\u00E9", u"\u00C9T\u00C9", true, 3, 3));
  EXPECT_FALSE(SameTextAt(u"xxhell", u"Hello", true, 5, 3));   // text too short
  EXPECT_FALSE(SameTextAt(u"hello", u"hello", false, 5, 0));
  // Only four characters are compared, "help" with "hell", so the mismatch lies in the last one.
  EXPECT_FALSE(SameTextAt(u"xxhelp", u"hello", true, 4, 3));
}

TEST(StrUtilsEscape, LiteralTable)
{
  struct Case { QByteArray Text; QByteArray Literal; };
  // Control characters and the apostrophe leave the quotes and are written as decimal codes.
  // Neighbouring codes follow each other with no empty quotes between them, and high bytes stay
  // quoted as they are.
  const Case cases[] = {
    {"", ""},
    {"\t", "#9"},
    {"a'b", "'a'#39'b'"},
    {QByteArray("x\0\r\ny", 5), "'x'#0#13#10'y'"},
    {"\xE9t\xE9", "'\xE9t\xE9'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Literal.toStdString());
    EXPECT_EQ(EscapeText(c.Text), c.Literal);
    EXPECT_EQ(UnescapeText(c.Literal), c.Text);
  }
}

TEST(StrUtilsEscape, UnescapeReadsCodesAndStops)
{
  // A code above 255 keeps its low byte: 300 becomes 44.
  EXPECT_EQ(UnescapeText("#300"), QByteArray(1, char(300 & 0xFF)));
  EXPECT_EQ(UnescapeText("'a'#65'b'"), "aAb");
  EXPECT_EQ(UnescapeText("'a' + 'b'"), "a");             // anything else ends the literal
  EXPECT_EQ(UnescapeText("'unterminated"), "unterminated");
  EXPECT_EQ(UnescapeText("'a''b'"), "ab");               // no doubled-apostrophe escape
  // The errors are a code of four digits and a # with no digit after it, including one at the very
  // end.
  for (const char* bad : {"'ab'#1234", "#", "#x", "'a'#"}) {
    SCOPED_TRACE(bad);
    try {
      UnescapeText(bad);
      // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining strings are still
      // tried.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid character code"));
    }
  }
}

TEST(StrUtilsEscape, EveryByteRoundTrips)
{
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all += char(b);
  // The extra characters put two apostrophes side by side and end with a #, the characters that
  // have a meaning in the literal form.
  all += "''#";
  EXPECT_EQ(UnescapeText(EscapeText(all)), all);
}

TEST(StrUtilsSettings, EncodeAndDecodeTable)
{
  // A character that fits in one byte is escaped as # with two hex digits, a wider one as $ with
  // four. Both signs must be escaped themselves, or decoding would mistake them for escapes.
  EXPECT_EQ(EncodeSetting(u"a#b\n\u20AC"), QByteArray("a#23b#0A$20AC"));
  EXPECT_EQ(EncodeSetting(u"$\t x"), QByteArray("#24#09 x"));
  EXPECT_EQ(DecodeSetting("x#0Dy"), W(u"x\ry"));
  // Hex digits are accepted in lower case as well.
  EXPECT_EQ(DecodeSetting("$20ac#41"), W(u"\u20ACA"));
  // Escapes without their hex digits are kept as they are.
  EXPECT_EQ(DecodeSetting("#zz$12 #4"), W(u"#zz$12 #4"));
}

TEST(StrUtilsSettings, EveryCodeUnitRoundTrips)
{
  // The range takes in zero and lone surrogates, which are not valid text alone, so the encoding
  // has to work unit by unit.
  QString all;
  for (int c = 0; c < 0x10000; ++c)
    all += QChar(char16_t(c));
  const QByteArray encoded = EncodeSetting(all);
  EXPECT_EQ(DecodeSetting(encoded), all);
  // The value must survive the system code page: every byte written as
  // itself must read back as the character it stands for.
  for (char b : encoded) {
    // Bytes below 0x80 are skipped because just the upper half varies between the code pages in
    // question.
    if (static_cast<unsigned char>(b) >= 0x80) {
      EXPECT_EQ(NarrowToWide(QByteArray(1, b), CP_ACP), QString(QChar(char16_t(static_cast<unsigned char>(b)))));
    }
  }
}

TEST(StrUtilsCodePages, CharsetVariantsAndUtf8)
{
  // Charset 204 is Cyrillic (1251); a non-zero code page wins over it.
  EXPECT_EQ(NarrowToWide("\xC0", 204, 0), W(u"\u0410"));
  // Byte C0 is a different letter in 1251 and 1252, so the result shows which of the two arguments
  // was used.
  EXPECT_EQ(NarrowToWide("\xC0", 204, 1252), W(u"\u00C0"));
  EXPECT_EQ(WideToNarrow(u"\u0410", 204, 0), QByteArray("\xC0"));
  EXPECT_EQ(Utf8Decode("\xE2\x82\xAC"), W(u"\u20AC"));
  EXPECT_EQ(Utf8Encode(u"\u20AC"), QByteArray("\xE2\x82\xAC"));
  // The charset is 0 here and the code page alone selects Cyrillic; the next line goes back
  // through charset 204 without a code page.
  EXPECT_EQ(CharsetToUtf8("\xC0\xE9", 0, 1251), QByteArray("\xD0\x90\xD0\xB9"));
  EXPECT_EQ(Utf8ToCharset("\xD0\x90\xD0\xB9", 204), QByteArray("\xC0\xE9"));
}

TEST(StrUtilsCodePages, LeadByteKindTable)
{
  // A kind is 0 for a single byte, 1 for a lead byte and 2 for a trail byte.
  struct Case { QByteArray Bytes; int CodePage; std::vector<int> Kinds; };
  // In code page 932 the byte 82 can be a lead or a trail, so its kind depends on the bytes before
  // it. At the end of the text it still counts as a lead with no partner. Code page 1252 has no
  // pairs, so everything is 0.
  const Case cases[] = {
    {"\x82\xA0" "a", 932, {1, 2, 0}},
    {"\x82\x82\x82\x41", 932, {1, 2, 1, 2}},   // pairs from the left: the last A is a trail byte
    {"a\x82\x41\x82", 932, {0, 1, 2, 1}},
    {"\x82\xA0" "a", 1252, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes.toHex().toStdString() + " cp " + std::to_string(c.CodePage));
    for (int pos = 1; pos <= c.Bytes.size(); ++pos)
      EXPECT_EQ(LeadByteKind(c.Bytes, pos, c.CodePage), c.Kinds[pos - 1]) << "pos " << pos;
    // Positions just outside the text, before the first byte or after the last, answer 0.
    EXPECT_EQ(LeadByteKind(c.Bytes, 0, c.CodePage), 0);
    EXPECT_EQ(LeadByteKind(c.Bytes, int(c.Bytes.size()) + 1, c.CodePage), 0);
  }
}

TEST(StrUtilsCodePages, KeyboardCharToWide)
{
  EXPECT_EQ(KeyboardCharToWide('a'), u'a');
  // Control codes become the symbols the IBM PC character set shows for them: 1 is the smiling
  // face and 1F the down-pointing triangle.
  EXPECT_EQ(KeyboardCharToWide('\x01'), u'\u263A');
  EXPECT_EQ(KeyboardCharToWide('\x1F'), u'\u25BC');
}

} // namespace
