// The text finder on plain strings: the anchored test, finding in a range,
// the fast plain scan against the locale comparison, and the history form.
#include "search/znSyntDlg.h"
#include "regex/znZRegExpr.h"
#include "search/znSyntDlgScan.h"
#include <gtest/gtest.h>
#include <random>

namespace zn::test {
namespace {

struct TFindCase
{
  const char16_t* Text;
  const char16_t* Find;
  TSearchOptions Flags;
  int Start, End;
  bool Backward;
  bool Found;
  int MatchStart, MatchEnd;
};

class FindInStringTable : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindInStringTable, FindsTheMatchThePartDefines)
{
  const TFindCase& c = GetParam();
  TTextFinder finder;
  finder.SetFindText(QString::fromUtf16(c.Find));
  finder.SetFlags(c.Flags);
  int start = c.Start, end = c.End;
  const QString text = QString::fromUtf16(c.Text);
  ASSERT_EQ(finder.FindInString(text, start, end, 0, c.Backward), c.Found);
  if (c.Found) {
    EXPECT_EQ(start, c.MatchStart);
    EXPECT_EQ(end, c.MatchEnd);
  }
}

const TSearchOptions kNone;
const TSearchOptions kWord = ftWholeWordOnly;
const TSearchOptions kCase = ftCaseSensitive;
const TSearchOptions kRe = ftRegularExpr;

INSTANTIATE_TEST_SUITE_P(Cases, FindInStringTable, ::testing::Values(
  // whole words: "a" is inside "ab", alone in "a b"
  TFindCase{u"ab", u"a", kWord, 1, 0, false, false, 0, 0},
  TFindCase{u"a b", u"a", kWord, 1, 0, false, true, 1, 2},
  TFindCase{u"xa a", u"a", kWord, 1, 0, false, true, 4, 5},
  TFindCase{u"a_b a", u"a", kWord, 1, 0, true, true, 5, 6},
  // case: ignored unless asked for
  TFindCase{u"xHELLOx", u"hello", kNone, 1, 0, false, true, 2, 7},
  TFindCase{u"xHELLOx hello", u"hello", kCase, 1, 0, false, true, 9, 14},
  // ranges: clamped, and the end is the last character a match may use
  TFindCase{u"abcabc", u"abc", kNone, 2, 0, false, true, 4, 7},
  TFindCase{u"abcabc", u"abc", kNone, 1, 5, false, true, 1, 4},
  TFindCase{u"abcabc", u"abc", kNone, 2, 5, false, false, 0, 0},
  TFindCase{u"abcabc", u"abc", kNone, -3, 99, true, true, 4, 7},
  TFindCase{u"abcabc", u"abc", kNone, 1, 5, true, true, 1, 4},
  TFindCase{u"ab", u"abc", kNone, 1, 0, false, false, 0, 0},
  TFindCase{u"", u"a", kNone, 1, 0, false, false, 0, 0},
  // regular expressions: ignore case follows the option; lengths vary
  TFindCase{u"foo Bar123", u"b\\w+", kRe, 1, 0, false, true, 5, 11},
  TFindCase{u"foo Bar123", u"b\\w+", kRe | kCase, 1, 0, false, false, 0, 0},
  TFindCase{u"ab ab", u"ab", kRe, 1, 0, true, true, 4, 6},
  TFindCase{u"reading re", u"re\\w*", kRe | kWord, 2, 0, false, true, 9, 11},
  TFindCase{u"abc", u"x*", kRe, 2, 0, false, true, 2, 2},
  // an invalid expression matches nowhere
  TFindCase{u"a(b", u"a(b", kRe, 1, 0, false, false, 0, 0}));

TEST(TextFinder, RepeatedEmptyMatchesAdvance)
{
  TTextFinder finder;
  finder.SetFindText(QStringLiteral("x*"));
  finder.SetFlags(ftRegularExpr);
  const QString text = QStringLiteral("abc");
  std::vector<int> starts;
  int from = 1;
  for (int k = 0; k < 3; ++k) {
    int start = from, end = 0;
    ASSERT_TRUE(finder.FindInString(text, start, end, 0, false));
    ASSERT_EQ(start, end);
    starts.push_back(start);
    // The caller continues at the empty match itself, as a repeated
    // Find Next from the caret does.
    from = start;
  }
  EXPECT_EQ(starts, (std::vector<int>{1, 2, 3}));
}

TEST(TextFinder, MatchAtIsOneAnchoredTest)
{
  TTextFinder finder;
  const QString text = QStringLiteral("one Two");
  finder.SetFindText(QStringLiteral("two"));
  EXPECT_EQ(finder.MatchAt(text, 5), 3);
  EXPECT_EQ(finder.MatchAt(text, 4), -1);
  EXPECT_EQ(finder.MatchAt(text, 9), -1);
  finder.SetFlags(ftCaseSensitive);
  EXPECT_EQ(finder.MatchAt(text, 5), -1);
  finder.SetFlags(ftRegularExpr | ftWholeWordOnly);
  finder.SetFindText(QStringLiteral("o\\w*"));
  EXPECT_EQ(finder.MatchAt(text, 1), 3);
  // "o" at 7 ends Two: it begins inside a word.
  EXPECT_EQ(finder.MatchAt(text, 7), -1);
}

// -- the fast scan against the literal per-position locale comparison

// The premise of the scan: two simple units are equal to the locale exactly
// when they are equal in ASCII (ignoring ASCII case when asked).
TEST(PlainScan, SimpleUnitsCompareAsAscii)
{
  std::vector<char16_t> simple;
  for (char16_t c = 0; c < 0x80; ++c)
    if (TPlainScan::IsSimple(c))
      simple.push_back(c);
  ASSERT_EQ(simple.size(), size_t(95 + 5));
  auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  int mismatches = 0;
  for (bool ignoreCase : {false, true})
    for (char16_t a : simple)
      for (char16_t b : simple) {
        const QString sa(QChar{a}), sb(QChar{b});
        const bool expected = ignoreCase ? fold(a) == fold(b) : a == b;
        if (LocaleSameText(TTextView(sa), 1, sb, ignoreCase) != expected)
          ++mismatches;
      }
  EXPECT_EQ(mismatches, 0);
}

// Text made of a few letters in both cases and of units that are not
// simple: accents, a full-width letter, the Kelvin sign, an ignorable
// control, so that windows go both ways through the scan.
QString RandomText(std::mt19937& rng, int length)
{
  static const char16_t alphabet[] = u"abAB .\t\n_\u00E9\u00C9\uFF21\u212A\u0001k";
  std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 2);
  QString s;
  for (int i = 0; i < length; ++i)
    s += QChar(alphabet[pick(rng)]);
  return s;
}

int NaiveFind(const TTextView& text, const QString& pattern, bool ignoreCase, int from, int to, bool backward)
{
  for (int k = 0; k <= to - from; ++k) {
    const int i = backward ? to - k : from + k;
    if (LocaleSameText(text, i + 1, pattern, ignoreCase))
      return i;
  }
  return -1;
}

TEST(PlainScan, AgreesWithTheLocaleComparisonAtEveryPosition)
{
  std::mt19937 rng(1234);
  int checked = 0, found = 0;
  for (int round = 0; round < 300; ++round) {
    const QString text = RandomText(rng, 1 + int(rng() % 60));
    // Patterns: pieces of the text itself (simple or not) and short
    // random ones.
    const int at = int(rng() % text.size());
    const int m = 1 + int(rng() % 3);
    QString pattern = round % 3 == 0 ? RandomText(rng, m) : text.mid(at, m);
    if (pattern.isEmpty())
      continue;
    // The text sits on both sides of a gap.
    const int split = int(rng() % (text.size() + 1));
    const TTextView view(reinterpret_cast<const char16_t*>(text.utf16()), split,
                         reinterpret_cast<const char16_t*>(text.utf16()) + split, int(text.size()) - split);
    for (bool ignoreCase : {false, true})
      for (bool backward : {false, true}) {
        const int from = int(rng() % text.size());
        const int to = int(text.size()) - 1;
        TPlainScan scan(view, pattern, ignoreCase);
        const int expected = NaiveFind(view, pattern, ignoreCase, from, std::min(to, int(text.size() - pattern.size())), backward);
        ASSERT_EQ(scan.Find(from, to, backward), expected)
          << "text \"" << text.toStdString() << "\" pattern \"" << pattern.toStdString() << "\" from " << from
          << (ignoreCase ? " nocase" : " case") << (backward ? " backward" : " forward");
        ++checked;
        found += expected >= 0;
      }
  }
  // Both outcomes occurred often enough to mean something.
  EXPECT_GT(found, checked / 4);
  EXPECT_LT(found, checked);
}

// Long stretches of simple text with a few other units far apart, so that
// the scan looks ahead in growing stretches on both sides of them.
TEST(PlainScan, AgreesOnLongTextWithRareOtherUnits)
{
  std::mt19937 rng(99);
  static const char16_t simple[] = u"abAB ab\tx";
  static const char16_t other[] = u"\u00E9\uFF41\u0001";
  for (int round = 0; round < 20; ++round) {
    QString text;
    for (int i = 0; i < 1500; ++i)
      text += QChar(rng() % 300 == 0 ? other[rng() % 3] : simple[rng() % 9]);
    const int at = int(rng() % (text.size() - 4));
    const QString pattern = text.mid(at, 1 + int(rng() % 4));
    for (bool ignoreCase : {false, true})
      for (bool backward : {false, true}) {
        const int from = int(rng() % 100), to = int(text.size()) - 1 - int(rng() % 100);
        TPlainScan scan{TTextView(text), pattern, ignoreCase};
        const int expected = NaiveFind(TTextView(text), pattern, ignoreCase, from,
                                       std::min(to, int(text.size() - pattern.size())), backward);
        ASSERT_EQ(scan.Find(from, to, backward), expected) << round;
      }
  }
}

// Expression searches skip positions by the expression's first units; the
// answers are those of trying every position with the shortcuts off.
TEST(RegExprScan, AgreesWithTryingEveryPosition)
{
  std::mt19937 rng(5);
  const char16_t* expressions[] = {u"r\\w+", u"\\bre\\w*", u"[ab]x", u"\u00E9+", u"a|\u4E00", u"(?-i)Ab", u"x*"};
  static const char16_t alphabet[] = u"abxrRe AB\u00E9\u00C9\u4E00_\n";
  for (int round = 0; round < 200; ++round) {
    QString text;
    for (int i = 0, n = 1 + int(rng() % 80); i < n; ++i)
      text += QChar(alphabet[rng() % (std::size(alphabet) - 1)]);
    const QString expression = QString::fromUtf16(expressions[round % std::size(expressions)]);
    for (bool caseSensitive : {false, true})
      for (bool backward : {false, true}) {
        TTextFinder finder;
        finder.SetFindText(expression);
        finder.SetFlags(ftRegularExpr | (caseSensitive ? ftCaseSensitive : TSearchOptions()));
        int start = 1 + int(rng() % text.size()), end = int(text.size());
        const int from = start;
        const bool found = finder.FindInString(text, start, end, 0, backward);
        TznRegExpr plain(expression, caseSensitive ? DefaultModifiers & ~MaskModI : DefaultModifiers);
        plain.SetFirstCharFilter(false);
        int expected = 0, length = 0;
        for (int k = 0; k <= int(text.size()) - from && !expected; ++k) {
          const int pos = backward ? int(text.size()) - k : from + k;
          int p = pos;
          if (plain.Match(text, p)) {
            expected = pos;
            length = p - pos;
          }
        }
        ASSERT_EQ(found, expected != 0) << expression.toStdString() << " in " << text.toStdString();
        if (found) {
          EXPECT_EQ(start, expected);
          EXPECT_EQ(end, expected + length);
        }
      }
  }
}

// -- histories

TEST(FindHistory, EncodesControlsHashDollarAndWideUnits)
{
  struct TCase { QStringList Entries; QString Encoded; };
  const TCase cases[] = {
    {{QStringLiteral("a#b"), QStringLiteral("x")}, QStringLiteral("a#23b\r\nx")},
    {{QString::fromUtf16(u"\u00E9$\u20AC")}, QString::fromUtf16(u"\u00E9#24$20AC")},
    {{QString(), QStringLiteral("tab\there"), QString(), QStringLiteral("x")}, QStringLiteral("\r\ntab#09here\r\n\r\nx")},
    {{QStringLiteral("line\r\nbreak")}, QStringLiteral("line#0D#0Abreak")},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(EncodeHistory(c.Entries), c.Encoded);
    EXPECT_EQ(DecodeHistory(c.Encoded), c.Entries);
  }
}

TEST(FindHistory, RoundTripsEveryUnit)
{
  std::mt19937 rng(7);
  QStringList entries;
  for (int n = 0; n < 50; ++n) {
    QString s;
    for (int i = 0, len = int(rng() % 8); i < len; ++i)
      s += QChar(char16_t(rng() % 0x10000));
    entries += s;
  }
  const QString encoded = EncodeHistory(entries);
  for (QChar c : encoded)
    ASSERT_LT(c.unicode(), 256);
  EXPECT_EQ(DecodeHistory(encoded), entries);
}

TEST(FindHistory, AddMovesAnEqualEntryToTheTop)
{
  QStringList history{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  TBaseFindDialog::AddToHistory(QStringLiteral("c"), history);
  TBaseFindDialog::AddToHistory(QStringLiteral("d"), history);
  EXPECT_EQ(history, (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
} // namespace zn::test
