// TznRegExpr against its syntax and matching rules and their edge cases: tables
// of matches, compile errors, modifier strings and templates, plus the
// engine's own guards (step budget, nesting limit, first-character filter).
#include "regex/znZRegExpr.h"
#include "platform/znException.h"
#include <QVariant>
#include <gtest/gtest.h>
#include <string_view>

using namespace zn;
using namespace std::literals;

namespace {

// Each letter sets the bit at its index in "irsgmx": i is 1, r 2, s 4, g 8, m 16 and x 32, so
// "gmx" gives 8 + 16 + 32 = 56. A letter outside those six has no index to shift by, so tables
// must use only these.
uint16_t Mods(std::string_view letters)
{
  uint16_t f = 0;
  for (char c : letters)
    f |= uint16_t(1u << std::string_view("irsgmx").find(c));
  return f;
}

// The length comes from the view and not from a terminator, so a text that holds a zero code unit
// reaches the matcher whole.
QString Q(std::u16string_view s) { return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size())); }

constexpr const char* D = "irgmx"; // the default, 59

// Positions are 1-based and lie between characters: 1 is before the first and length + 1 after the
// last. A forward match that takes three characters from 1 therefore has End 4, and a backward
// match has an End at or below Pos. Check1 is a separate flag because an empty G1 could also be an
// expected group text.
struct TMatchCase
{
  std::u16string_view Expr;
  const char* Mods;
  std::u16string_view Text;
  int Pos;
  bool Back;
  int End;                 // -1: no match
  std::u16string_view G1 = {}; // group 1's text, when Check1
  bool Check1 = false;
};

// Some rows rest on line breaks: CR LF counts as one break, so ^ on "a\r\nb" fails at 3, inside
// the pair, and holds at 4. In the same way \z+ on "\n\r\n\r" takes LF, CR LF and CR, and ends at
// 5. A start at 0 acts like a start at 1, which is why "a" from 0 ends at 2. The row with a zero
// code needs the sv suffix, since a plain literal would convert to a view that stops before the
// zero.
const TMatchCase kMatches[] = {
  // matching edge cases
  {u"a?a", D, u"a", 1, false, 2},
  {u"a{1,2}ab", D, u"aab", 1, false, 4},
  {u"(a*)ab", D, u"aab", 1, false, 4, u"a", true},
  {u"(a|ab)c", D, u"abc", 1, false, 4, u"ab", true},
  {u"(a|ab)*?c", D, u"abc", 1, false, -1},
  {u"(a|ab)*c", D, u"abc", 1, false, 4, u"ab", true},
  {u"(a*)b\\1", D, u"b", 1, false, -1},
  {u"^", D, u"a\nb", 3, false, 3},
  {u"^", D, u"a\nb", 2, false, -1},
  {u"^", D, u"a\rb", 3, false, 3},
  {u"^", D, u"a\r\nb", 3, false, -1},
  {u"^", D, u"a\r\nb", 4, false, 4},
  {u"$", D, u"a\rb", 2, false, 2},
  {u"$", D, u"a\nb", 2, false, 2},
  {u"$", D, u"a\r\nb", 3, false, -1},
  {u"$", D, u"ab", 3, false, 3},
  {u"$", D, u"ab", 2, false, -1},
  {u"\\b", D, u"+a", 1, false, 1},
  {u"\\B", D, u"ab", 1, false, -1},
  {u"\\B", D, u"ab", 3, false, -1},
  {u"a\\Bb", D, u"ab", 1, false, 3},
  {u"\\z", D, u"x\r\n", 2, false, 4},
  {u"\\z", D, u"x\r\n", 4, true, 2},
  {u"\\z+", D, u"\n\r\n\r", 1, false, 5},
  {u"a", D, u"a", 0, false, 2},
  {u"(a|b)+", D, u"ab", 1, false, 3, u"b", true},
  // A last element whose pass is only Partial keeps the pos that what
  // follows left, so a+ repeats from there and never retries "aa".
  {u"((a+)(a|ab))c", D, u"aaac", 1, false, -1},
  {u"((a+)(a|ab))c", D, u"aabc", 1, false, 5},
  // syntax edge cases
  {u"a|", D, u"a", 1, false, 2},
  {u"()", D, u"", 1, false, -1},
  {u"()", D, u"a", 1, false, -1},
  {u"abc)def", D, u"abcdef", 1, false, 4},
  {u"a b", D, u"ab", 1, false, 3},
  {u"a\\ b", D, u"a b", 1, false, 4},
  {u"a\\#", D, u"a#", 1, false, 3},
  {u"[a-]", D, u"-", 1, false, 2},
  {u"[a-]", D, u"a", 1, false, 2},
  {u"[a-]", D, u"b", 1, false, -1},
  {u"[a-\\d]", D, u"5", 1, false, 2},
  {u"[a-\\d]", D, u"-", 1, false, 2},
  {u"[]a]+", D, u"]a]", 1, false, 4},
  {u"[^]", D, u"x", 1, false, 2},
  {u"\\x41", "", u"A", 1, false, 2},
  {u"\\x41", "", u"a", 1, false, -1},
  {u"\\x{41}", "", u"A", 1, false, 2},
  {u"\\x{ 41 }", "", u"A", 1, false, 2},
  {u"(?i-x)a b", "x", u"A b", 1, false, 4},
  {u"\\w", "gmx", u"\u00e9", 1, false, -1},
  {u"\\w", "rgmx", u"\u00e9", 1, false, 2},
  // quantifiers and laziness
  {u"a+", "", u"aaa", 1, false, 2},           // g clear: every quantifier is lazy
  {u"a+?", D, u"aaa", 1, false, 2},
  {u"a{2,}?", D, u"aaaa", 1, false, 3},
  {u"a{2,2}", D, u"aaa", 1, false, 3},
  {u"a{0}", D, u"aaa", 1, false, 4},          // LoopMax 0 sets no bound, so the loop takes every repetition
  {u"a**", D, u"aa*", 1, false, 4},
  {u"*a", D, u"*a", 1, false, 3},
  // backwards: a sequence is still taken in written order, leftwards
  {u"ab", D, u"ba", 3, true, 1},
  {u"ab", D, u"ab", 3, true, -1},
  {u"(ab)", D, u"ba", 3, true, 1, u"ba", true},
  {u"a+", D, u"baa", 4, true, 2},
  {u"^a", D, u"a", 2, true, -1},            // ^ is tested first, at 2
  {u"a^", D, u"a", 2, true, 1},
  {u"^", D, u"a\r", 3, true, 3},            // backwards at L + 1 after CR: no character is not LF
  // look-around
  {u"a(?=b)", D, u"ab", 1, false, 2},
  {u"a(?=b)", D, u"ac", 1, false, -1},
  {u"a(?!b)", D, u"ac", 1, false, 2},
  {u"(?<=a)b", D, u"ab", 2, false, 3},
  {u"(?<=a)b", D, u"cb", 2, false, -1},
  {u"(?<=ab)c", D, u"abc", 3, false, 4},
  {u"(?<!a)b", D, u"cb", 2, false, 3},
  {u"(?!a|b)c", D, u"b", 1, false, 2},        // "|" ends the body; "b" joins the enclosing sequence
  {u"a(?=\\1)b", D, u"ac", 1, false, 2},      // the body's error drops it; ")" then ends the expression
  // back references
  {u"(a+)b\\1", D, u"aabaa", 1, false, 6, u"aa", true},
  {u"(a)\\1", D, u"aA", 1, false, 3},
  {u"(a)\\1", "rgmx", u"aA", 1, false, -1},
  {u"(a\\1)", D, u"aa", 1, false, -1},
  // a reference to its own group as the group's last element reads the span
  // that the pass before it recorded, so each repetition is longer
  {u"(a\\1?)", D, u"aa", 1, false, 3, u"aa", true},
  {u"(a\\1*)", D, u"aaaa", 1, false, 5, u"aaaa", true},
  {u"(a\\1?)$", D, u"aa", 1, false, 3, u"aa", true},
  {u"(a\\1?)", D, u"aa", 3, true, 1, u"aa", true},
  {u"(a\\1*)", D, u"aaaa", 5, true, 1, u"aaaa", true},
  {u"(\u00e9)\\1", D, u"\u00e9\u00c9", 1, false, -1}, // folds ASCII only (UTF-8 system code page)
  // characters, sets and classes
  {u"\u00e9", D, u"\u00c9", 1, false, 2},
  {u"[a-c]+", D, u"abcd", 1, false, 4},
  {u"[^a]", D, u"a", 1, false, -1},
  {u"[a-z]+", D, u"ABC", 1, false, 4},
  {u"[\\x41-\\x43]+", "g", u"ABC", 1, false, 4},
  {u".", D, u"\n", 1, false, -1},
  {u".", "s", u"\n", 1, false, 2},
  {u".", D, u"\0"sv, 1, false, -1},           // a code 0 counts as the end of the text
  {u"a$", "irgx", u"a\n", 1, false, -1},      // without m, $ is \Z
  {u"a$", D, u"a\n", 1, false, 2},
  {u"\\d+", D, u"\u0661\u0662", 1, false, 3},
  {u"\\d+", "igmx", u"\u0661\u0662", 1, false, -1},
  {u"\\s\\S", D, u"\tx", 1, false, 3},
  {u"\\k\\g\\c", "", u"1_a", 1, false, 4},
  // modifier groups and comments
  {u"b(?i)a|a", "", u"A", 1, false, -1},      // every alternative starts from the group's flags
  {u"x|(?i)a", "", u"A", 1, false, 2},
  {u"((?i)a)a", "", u"AA", 1, false, -1},     // a modifier ends with its sequence
  {u"(?i)(a)", "", u"A", 1, false, 2},        // and holds for groups that begin later in it
  {u"a(?#comment)b", D, u"ab", 1, false, 3},
  {u"a#c\nb", D, u"ab", 1, false, 3},
  // positions outside the text
  {u"a*", D, u"aa", 5, false, 5},
  {u"$", D, u"aa", 5, false, -1},
};

// GoogleTest finds this overload through the namespace of TMatchCase and uses it to describe a
// failing row; without it the report would show the raw bytes of the struct. It has to stay in the
// same namespace as the struct.
void PrintTo(const TMatchCase& c, std::ostream* os)
{
  *os << Q(c.Expr).toStdString() << " on " << Q(c.Text).toStdString() << " at " << c.Pos << (c.Back ? " back" : "");
}

class MatchTable : public ::testing::TestWithParam<TMatchCase> {};

// One expression object serves both passes, so the second pass also shows that switching the
// filter on an object that has already matched leaves the answer alone.
TEST_P(MatchTable, EndAndGroupOneWithAndWithoutShortcuts)
{
  const TMatchCase& c = GetParam();
  TznRegExpr re(Q(c.Expr), Mods(c.Mods));
  const QString text = Q(c.Text);
  // A failed ASSERT leaves the test body at once, so a row that fails with the filter on is not
  // tried with it off.
  for (bool filter : {true, false}) {
    re.SetFirstCharFilter(filter);
    int pos = c.Pos;
    const bool ok = re.Match(text, pos, c.Back);
    ASSERT_EQ(ok, c.End >= 0) << "filter " << filter;
    if (!ok) {
      // Match takes pos by reference and moves it only on success; callers can retry from the same
      // place after a failure.
      EXPECT_EQ(pos, c.Pos);
      continue;
    }
    EXPECT_EQ(pos, c.End);
    if (c.Check1) {
      EXPECT_EQ(re.GetSubExprText(text, 1), Q(c.G1));
    }
  }
}

// Rows become separate tests numbered by their index in the table, so a row inserted in the middle
// shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(EdgeCases, MatchTable, ::testing::ValuesIn(kMatches));

// Expr is read up to its terminator, so an expression with a zero code unit inside cannot be
// listed here.
struct TErrorCase
{
  const char16_t* Expr;
  const char* Message;
  int Position; // where the parser stood: the character it read, length + 1 at the end
};

// Positions show how far the parser had read. In "a{3,2}" the bounds are compared only once the
// "}" at 6 is reached, and "\x00" is rejected at 5, after both digits. "[a-Z]" fails although the
// default flags ignore case, because the written codes are compared and 97 is above 90. In "[ ]"
// the x modifier skips the space, so "]" is the first member of the set and nothing closes it. The
// messages are compared literally, wording and spelling included.
const TErrorCase kErrors[] = {
  {u"\\x", "Invalid escape char", 3},
  {u"\\x00", "Invalid HEX char", 5},
  {u"\\x{10000}", "Invalid HEX char", 10},
  {u"[a", "Unexpected end of expression", 3},
  {u"[ ]", "Unexpected end of expression", 4},
  {u"[a\\", "Unexpected end of expression", 4},
  {u"(?", "Unexpected end of expression", 3},
  {u"(?<", "Unexpected end of expression", 4},
  {u"(?=", "Unexpected end of expression", 4},
  {u"(?!", "Unexpected end of expression", 4},
  {u"a{,2}", "Number is expected", 3},
  {u"a{x}", "Number is expected", 3},
  {u"a{2,x}", "Number is expected", 5},
  {u"a{2", "Invalid loop specifier", 4},
  {u"a{2x}", "Invalid loop specifier", 4},
  {u"a{2,3", "There is no closing \"}\"", 6},
  {u"a{3,2}", "Loop minimum must be less then loop maximum", 6},
  {u"[z-a]", "Invalid set range", 4},
  {u"[a-Z]", "Invalid set range", 4},
  {u"\\1", "Invalid reference", 2},
  {u"(a)\\2", "Invalid reference", 5},
  {u"(?<x)", "Invalid zero-width expression", 4},
  {u"(a", "Do not closed sub expression", 3},
  {u"((a)", "Do not closed sub expression", 5},
  {u"(?z)", "Unexpected modifier", 3},
  {u"\\xZZ", "'ZZ' is not a valid integer value", 5},
};

// Compile is the call that reports an error by throwing. The same object then stays usable through
// the calls that do not throw: IsInvalid answers true, Match false and MatchLength 0.
TEST(RegExprCompile, EveryErrorHasItsMessageAndPosition)
{
  for (const TErrorCase& c : kErrors) {
    TznRegExpr re(QString::fromUtf16(c.Expr));
    try {
      re.Compile();
      ADD_FAILURE() << c.Message << ": no error";
    } catch (const ERegExprError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << QString::fromUtf16(c.Expr).toStdString();
      EXPECT_EQ(e.Position(), c.Position) << QString::fromUtf16(c.Expr).toStdString();
      // The message goes in first and the number second, since chained arg calls fill the lowest
      // remaining marker.
      EXPECT_EQ(ErrorTextWithPosition(e), QStringLiteral("%1 (at position %2)").arg(e.Message()).arg(c.Position));
    }
    EXPECT_TRUE(re.IsInvalid());
    int pos = 1;
    EXPECT_FALSE(re.Match(QStringLiteral("aaaa"), pos));
    EXPECT_EQ(re.MatchLength(QStringLiteral("aaaa"), 1), 0);
  }
}

// Forms that look incomplete but must compile: equal loop bounds, a reference to a group that is
// still open, a lone backslash at the end, an empty look-ahead, a modifier group without its ")",
// and a look-ahead whose body holds an unclosed set. Tightening the parser on one of them would
// break expressions that are accepted now.
TEST(RegExprCompile, AcceptedForms)
{
  for (const char16_t* e : {u"a{2,2}", u"(a\\1)", u"a{2,}", u"\\", u"(?=)", u"(?i", u"a(?=[b"})
    EXPECT_NO_THROW(TznRegExpr(QString::fromUtf16(e)).Compile()) << QString::fromUtf16(e).toStdString();
}

// The root's Nodes are the alternatives, and an empty one after "|" is not stored, which leaves a
// single node for "a|". Groups has the whole expression at index 0, so the count is one more than
// the number of numbered groups.
TEST(RegExprCompile, TreeShape)
{
  TznRegExpr re(QStringLiteral("a|"));
  ASSERT_NE(re.Root(), nullptr);
  EXPECT_EQ(re.Root()->Nodes.size(), 1u);

  re.SetExpression(QStringLiteral("(a)(?=(b))(c)"));
  ASSERT_NE(re.Root(), nullptr);
  EXPECT_EQ(re.Root()->Groups.size(), 3u); // the look-ahead's group gets no number
  EXPECT_EQ(re.SubExprCount(), 3);
  re.SetExpression(QStringLiteral("(?=((a)))(b)")); // nor do groups nested in it
  ASSERT_NE(re.Root(), nullptr);
  // Two entries: the whole expression and (b), which gets number 1 although two groups open before
  // it.
  EXPECT_EQ(re.Root()->Groups.size(), 2u);

  re.SetExpression(QStringLiteral("(?<=abc)"));
  // The cast is valid only because the expression is a single look-behind, which makes the first
  // node of the first alternative a TZeroWidth. A change to the expression must keep that.
  const auto* zw = static_cast<const TZeroWidth*>(re.Root()->Branch(0)->Nodes[0].get());
  // The body "abc" is stored as C, B, A, so that walking along Next from the current position
  // leftwards meets the characters in the order they stand in the text. The last node has no
  // successor.
  ASSERT_EQ(zw->Body->Nodes.size(), 3u);
  EXPECT_EQ(static_cast<const TCharSeqNode*>(zw->Body->Nodes[0].get())->Char, u'C'); // reversed, upper-cased
  EXPECT_EQ(zw->Body->Nodes[0]->Next, zw->Body->Nodes[1].get());
  EXPECT_EQ(zw->Body->Nodes[2]->Next, nullptr);

  // An expression with nothing before its first "|" or top-level ")" is invalid. In ")a" the
  // bracket ends the expression at once, so the "a" is not reached.
  for (const char* invalid : {"", "|", ")a"}) {
    TznRegExpr empty(QString::fromLatin1(invalid));
    EXPECT_TRUE(empty.IsInvalid()) << invalid;
  }
}

// The brackets are left open on purpose: the nesting error has to come while the parser is still
// descending, before it could report a missing ")". Look-ahead and look-behind count towards the
// limit like plain groups.
TEST(RegExprCompile, NestingLimitIsAnErrorNotACrash)
{
  for (const char* open : {"(", "(?=", "(?<!"}) {
    QString e;
    for (int i = 0; i < 20000; ++i) e += QLatin1String(open);
    e += QLatin1Char('a');
    TznRegExpr re(e);
    try {
      re.Compile();
      ADD_FAILURE() << open;
    } catch (const Exception& ex) {
      EXPECT_EQ(ex.Message(), QString::fromLatin1(NestingErrorText));
    }
    EXPECT_TRUE(re.IsInvalid());
  }
  // Exactly MaxNesting groups still compile and match, so the limit is inclusive. The match also
  // walks back out through all those levels.
  QString ok;
  for (int i = 0; i < MaxNesting; ++i) ok += QLatin1Char('(');
  ok += QLatin1Char('a');
  for (int i = 0; i < MaxNesting; ++i) ok += QLatin1Char(')');
  TznRegExpr re(ok);
  EXPECT_EQ(re.MatchLength(QStringLiteral("a"), 1), 1);
}

// A parser or matcher that recursed once per character would need 200000 frames here. The second
// expression is one character longer than the text, so the walk has to reach the end before it
// fails.
TEST(RegExprCompile, LongSequenceNeedsNoDeepStack)
{
  const QString text(200000, QLatin1Char('a'));
  TznRegExpr re(text, 0);
  EXPECT_EQ(re.MatchLength(text, 1), 200000);
  re.SetExpression(text + QLatin1Char('b'));
  EXPECT_EQ(re.MatchLength(text, 1), 0);
}

// ModifierStr writes the letters that are on, then "-" and those that are off, both in the order
// irsgmx, and leaves out the dash when nothing is off. The default 59 is 63 without s, which is 4.
TEST(RegExprModifiers, ModifierStr)
{
  TznRegExpr re;
  EXPECT_EQ(re.ModifierFlags(), 59);
  EXPECT_EQ(re.ModifierStr(), QStringLiteral("(?irgmx-s)"));
  re.SetModifierFlags(63);
  EXPECT_EQ(re.ModifierStr(), QStringLiteral("(?irsgmx)"));
  re.SetModifierFlags(0);
  EXPECT_EQ(re.ModifierStr(), QStringLiteral("(?-irsgmx)"));

  // Letters are read in either case, and "-" turns off those that follow it: "(?I-Xs)" on 63 keeps
  // i and clears x and s, 63 - 32 - 4 = 27. A string without the full "(?" and ")" frame changes
  // nothing and raises no error.
  struct { const char* Written; uint16_t Before, After; } cases[] = {
    {"(?s)", 59, 63}, {"(?-i)", 59, 58}, {"(?I-Xs)", 63, 27}, {"(?)", 59, 59},
    {"(?", 59, 59}, {"is", 59, 59}, {"(?-)", 59, 59},
  };
  for (const auto& c : cases) {
    re.SetModifierFlags(c.Before);
    re.SetModifierStr(QString::fromLatin1(c.Written));
    EXPECT_EQ(re.ModifierFlags(), c.After) << c.Written;
  }
  // An unknown letter inside a proper frame does raise an error, and the flags afterwards are
  // still those set here.
  re.SetModifierFlags(59);
  try {
    re.SetModifierStr(QStringLiteral("(?iq)"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unexpected modifier"));
  }
  EXPECT_EQ(re.ModifierFlags(), 59);
}

// A static bit is shielded from modifiers written as text, whether inside the expression or passed
// to SetModifierStr. The "(?-i)" is therefore ignored, and "A" still matches "a".
TEST(RegExprModifiers, StaticBitsResistChange)
{
  TznRegExpr re(QStringLiteral("(?-i)a"), MaskModI);
  re.SetModifiersStatic(MaskModI);
  EXPECT_EQ(re.MatchLength(QStringLiteral("A"), 1), 1);
  re.SetModifierStr(QStringLiteral("(?-i)"));
  EXPECT_TRUE(re.ModifierFlags() & MaskModI);
  // The shield works in both directions: "ix" on flags 0 turns on x only, because i is static and
  // so cannot be set either.
  uint16_t flags = 0;
  re.ParseModifiers(u"ix", flags);
  EXPECT_EQ(flags, MaskModX);
  re.SetModifier(MaskModS, true); // SetModifier is not an inline change
  EXPECT_TRUE(re.ModifierFlags() & MaskModS);
}

// Assign carries over the expression, flags and code page but not the static mask, which stays 0
// in the target. An object of another type is refused with EConvertError.
TEST(RegExprProperties, AssignAndLazyRecompile)
{
  TznRegExpr a(QStringLiteral("b+"), 0);
  a.SetCodePage(1252);
  a.SetModifiersStatic(MaskModI);
  TznRegExpr b;
  b.Assign(a);
  EXPECT_EQ(b.Expression(), QStringLiteral("b+"));
  EXPECT_EQ(b.ModifierFlags(), 0);
  EXPECT_EQ(b.CodePage(), 1252u);
  EXPECT_EQ(b.ModifiersStatic(), 0);
  QObject other;
  EXPECT_THROW(b.Assign(&other), EConvertError);

  const QString text = QStringLiteral("bbb");
  EXPECT_EQ(b.MatchLength(text, 1), 1); // lazy without g
  // A property change after a match takes effect in the next one without an explicit Compile: b+
  // is lazy and takes 1 character without g, then all 3 with it.
  b.SetModifier(MaskModG, true);
  EXPECT_EQ(b.MatchLength(text, 1), 3);
  EXPECT_TRUE(b.MatchedLast());
  // A new expression also discards the result of the last match, so MatchedLast turns false before
  // anything is matched again.
  b.SetExpression(QStringLiteral("x"));
  EXPECT_FALSE(b.MatchedLast());
  EXPECT_EQ(b.MatchLength(text, 1), 0);
  EXPECT_EQ(b.property("ModifierStr").toString(), QStringLiteral("(?g-irsmx)"));
}

// MatchLength gives 0 both for an empty match and for no match; a caller that must tell them apart
// has to use Match, as the first check does.
TEST(RegExprMatch, LengthAndGroupTexts)
{
  TznRegExpr re(QStringLiteral("a*"));
  int pos = 1;
  EXPECT_TRUE(re.Match(QStringLiteral("b"), pos));
  EXPECT_EQ(re.MatchLength(QStringLiteral("b"), 1), 0); // an empty match
  EXPECT_EQ(re.MatchLength(QStringLiteral("aab"), 1), 2);
  EXPECT_EQ(re.MatchLength(QStringLiteral("baa"), 4, true), 2);

  // Group 1 takes no part in matching "y", so its start is -1 and its text empty, while group 2
  // has the text. Number 3 is past the last group and also yields an empty string. QString treats
  // null and empty as equal, so these checks do not tell the two apart.
  re.SetExpression(QStringLiteral("(x)|(y)"));
  const QString text = QStringLiteral("y");
  EXPECT_EQ(re.MatchLength(text, 1), 1);
  EXPECT_EQ(re.GetSubExprText(text, 0), QStringLiteral("y"));
  EXPECT_EQ(re.GetSubExprText(text, 1), QString());
  EXPECT_EQ(re.SubExprStart(1), -1);
  EXPECT_EQ(re.GetSubExprText(text, 2), QStringLiteral("y"));
  EXPECT_EQ(re.GetSubExprText(text, 3), QString());
  EXPECT_EQ(re.MatchLength(QStringLiteral("z"), 1), 0);
  EXPECT_EQ(re.GetSubExprText(text, 0), QString()); // after a failed match
}

// The cut moves through the whole text, so it falls before, inside and after the match, and the
// first or second piece is empty at the two ends. The match runs from the f at 4 to 11, just past
// the r; \w+ first takes that r too and gives it back, which leaves "oo_ba" for group 1.
TEST(RegExprMatch, TextViewInTwoPieces)
{
  const QString whole = QStringLiteral("xx foo_bar yy");
  TznRegExpr re(QStringLiteral("f(\\w+)r"));
  for (int split = 0; split <= whole.size(); ++split) {
    const auto* p = reinterpret_cast<const char16_t*>(whole.utf16());
    const TTextView view(p, split, p + split, int(whole.size()) - split);
    int pos = 4;
    ASSERT_TRUE(re.Match(view, pos)) << split;
    EXPECT_EQ(pos, 11);
    EXPECT_EQ(re.GetSubExprText(view, 1), QStringLiteral("oo_ba"));
    pos = 11;
    // From 11 the first element f is compared with the r at 10, so the match fails at once.
    EXPECT_FALSE(re.Match(view, pos, true)); // backwards the sequence reads right to left
  }
}

struct TSubstCase
{
  const char* Template;
  const char* Expected;
};

// Substitute reads the group spans of the last match, so a match has to come first. Group 2 does
// not exist and yields nothing, an unknown escape such as \q yields its letter, and a backslash at
// the end stays as it is.
TEST(RegExprSubstitute, Templates)
{
  TznRegExpr re(QStringLiteral("(b+)"));
  const QString text = QStringLiteral("bbb");
  ASSERT_EQ(re.MatchLength(text, 1), 3);
  const TSubstCase cases[] = {
    {"[\\1]\\n", "[bbb]\n"}, {"\\0-\\1-\\2", "bbb-bbb-"}, {"a\\", "a\\"}, {"\\q\\\\", "q\\"},
    {"\\x41\\x{42}", "AB"}, {"\\t\\a\\e\\f\\r", "\t\a\x1b\f\r"}, {"plain", "plain"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(re.Substitute(text, QString::fromLatin1(c.Template)), QString::fromLatin1(c.Expected)) << c.Template;
  // Unlike an unknown escape, \x without digits is an error.
  EXPECT_THROW(re.Substitute(text, QStringLiteral("\\x")), Exception);
  // After a failed match the groups are empty, even though the text passed to Substitute still
  // contains the earlier match.
  EXPECT_EQ(re.MatchLength(QStringLiteral("a"), 1), 0);
  EXPECT_EQ(re.Substitute(text, QStringLiteral("<\\1>")), QStringLiteral("<>"));
}

// Running out of steps looks like an ordinary failure, with pos unchanged; only BudgetExceeded
// tells a caller that the answer is not known to be "no match".
TEST(RegExprBudget, CatastrophicMatchEndsAsAFailure)
{
  const QString text = QString(5000, QLatin1Char('a'));
  // A back reference keeps every outcome from being remembered.
  TznRegExpr re(QStringLiteral("(a)a*a*a*a*a*\\1b"));
  int pos = 1;
  EXPECT_FALSE(re.Match(text, pos));
  EXPECT_TRUE(re.BudgetExceeded());
  EXPECT_EQ(pos, 1);
  // Without one, the same chain answers within the budget.
  TznRegExpr chain(QStringLiteral("a*a*a*a*a*a*a*a*b"));
  EXPECT_FALSE(chain.Match(text, pos));
  EXPECT_FALSE(chain.BudgetExceeded());

  // 1000 steps do not suffice for 5000 characters. The later match on the same object clears the
  // flag again, so BudgetExceeded speaks only for the latest match.
  TznRegExpr nested(QStringLiteral("(a*)*b"));
  nested.SetMaxSteps(1000);
  EXPECT_EQ(nested.MatchLength(text, 1), 0);
  EXPECT_TRUE(nested.BudgetExceeded());
  nested.SetMaxSteps(DefaultMaxSteps);
  EXPECT_EQ(nested.MatchLength(text + QLatin1Char('b'), 1), 5001);
  EXPECT_FALSE(nested.BudgetExceeded());
}

// The return value says whether the hook decides for this letter, and member carries the decision.
// For letters other than d and y it returns false without touching member.
bool DigitsAreVowels(char16_t letter, char16_t c, bool& member)
{
  if (letter != u'd' && letter != u'y')
    return false;
  member = QStringLiteral("aeiou").contains(QChar(c));
  return true;
}
// Makes \y a class when an expression is compiled; without it the same escape stands for a literal
// y.
bool LetterY(char16_t letter) { return letter == u'y'; }

// The hooks belong to the process and not to one object, so the old ones are kept and put back at
// the end. The checks in between are EXPECT, because an ASSERT would leave early and the hooks
// would stay set for later tests.
TEST(RegExprHooks, ClassHooksReachCompileAndMatch)
{
  TznRegExpr plain(QStringLiteral("\\d\\y"), MaskModR);
  // Matching here compiles the expression while no test hook is set, which the later check on
  // plain depends on.
  EXPECT_EQ(plain.MatchLength(QStringLiteral("1y"), 1), 2); // \y is a literal y
  const auto oldLetter = SetClassLetterHook(LetterY);
  const auto oldTest = SetClassTestHook(DigitsAreVowels);
  TznRegExpr re(QStringLiteral("[\\d]\\y"), MaskModR);
  EXPECT_EQ(re.MatchLength(QStringLiteral("ae"), 1), 2);
  EXPECT_EQ(re.MatchLength(QStringLiteral("1e"), 1), 0);
  EXPECT_EQ(plain.MatchLength(QStringLiteral("a"), 1), 0); // compiled before: \y stays literal
  TznRegExpr filtered(QStringLiteral("\\d+"), MaskModR | MaskModG); // filter built without the hook must not reject "a"
  EXPECT_EQ(filtered.MatchLength(QStringLiteral("ai"), 1), 2);
  SetClassTestHook(oldTest);
  SetClassLetterHook(oldLetter);
  // The expression was compiled under the hook, yet it matches digits again once the hook is gone,
  // so class membership is asked at match time.
  EXPECT_EQ(filtered.MatchLength(QStringLiteral("12"), 1), 2);
}

// The first-character filter never changes an answer: every position of a
// few texts, both directions, with and without it.
TEST(RegExprFilter, NeverChangesAnAnswer)
{
  // The mix aims at what makes a first character hard to predict: expressions that can match
  // nothing, ones that begin with a look-around or an anchor, negated sets, and letters whose case
  // partners lie outside Latin-1.
  const char16_t* exprs[] = {
    u"foo\\w+bar", u"a|b*", u"(?=a)\\w", u"(?<=a)b", u"\\bx", u"k", u"(?i)s", u"[^a]", u"\\S+",
    u"(a)\\1", u"x?y", u"(x|)y", u"\\z", u".", u"[\\x{100}-\\x{200}]", u"$a", u"(?!a)b", u"()",
    u"\u00ff", u"\u0131",
  };
  // Contains such partners: U+017F folds to s, U+212A to k, and U+0178 is the capital of U+00FF. A
  // filter that looked only at the ASCII pair would reject positions where the matcher succeeds.
  const QString texts[] = {
    QStringLiteral("foo_bar foobar fooxbar"), QStringLiteral("aAbB sS\u017f \u0131I\u0130"),
    QString::fromUtf16(u"\u00ff\u0178\u0150\u0200\r\n\0x"), QStringLiteral("kK\u212a"),
  };
  // Positions run from 0 to size + 2, one beyond the end position size + 1, so starts outside the
  // text on both sides are compared too.
  for (const char16_t* e : exprs)
    for (uint16_t flags : {uint16_t(59), uint16_t(0), uint16_t(MaskModI)}) {
      TznRegExpr on(QString::fromUtf16(e), flags), off(QString::fromUtf16(e), flags);
      off.SetFirstCharFilter(false);
      for (const QString& t : texts)
        for (int pos = 0; pos <= t.size() + 2; ++pos)
          for (bool back : {false, true}) {
            int p1 = pos, p2 = pos;
            const bool a = on.Match(t, p1, back), b = off.Match(t, p2, back);
            ASSERT_EQ(a, b) << QString::fromUtf16(e).toStdString() << " at " << pos << " back " << back;
            EXPECT_EQ(p1, p2);
          }
    }
}

} // namespace

// Chains of greedy loops that the plain walk retries at every repetition
// count: once the matcher remembers outcomes, each position answers within
// the budget, and on a text short enough for the plain walk the answers and
// spans are the same either way.
TEST(RegExprMemo, GreedyChainsAnswerWithinTheBudget)
{
  struct TCase
  {
    const char* Expr;
    QString Text;
    int End; // the end of the match at every position up to the last unit, -1: none
  };
  // Ends follow from the length: 200 letters and ";" are 201 characters, so a match through the
  // ";" ends at 202, while the look-ahead row ends at 201 because \w+ stops before it.
  const QString as = QString(200, QLatin1Char('a'));
  const TCase cases[] = {
    {"\\w*\\w*\\w*\\w*;", as + QLatin1Char(';'), 202},
    {"\\w*\\w*\\w*\\w*;", as, -1},
    {".*.*.*.*.*.*.*.*x", as.left(100) + QLatin1Char('x'), 102},
    {".*.*.*.*.*.*.*.*x", as.left(100), -1},
    {"(?=.*.*.*.*.*;)\\w+", as + QLatin1Char(';'), 201},
    {"(\\w*\\w*\\w*;)", as + QLatin1Char(';'), 202},
    {"\\w*\\w*(\\w*)\\w*;", as + QLatin1Char(';'), 202},
    {"\\w*(\\w*|;)\\w*\\w*;", as, -1},
  };
  for (const TCase& c : cases) {
    TznRegExpr re(QString::fromLatin1(c.Expr));
    // The last unit is left out because End need not hold there: \w+ cannot start on the ";".
    for (int pos = 1; pos < int(c.Text.size()); ++pos) {
      int p = pos;
      const bool ok = re.Match(c.Text, p);
      ASSERT_FALSE(re.BudgetExceeded()) << c.Expr << " at " << pos;
      ASSERT_EQ(ok ? p : -1, c.End) << c.Expr << " at " << pos;
    }
    // Taking the right end keeps the final ";" or "x", so rows that match on the long text still
    // match on the short one.
    const QString shortText = c.Text.right(12);
    TznRegExpr plain(QString::fromLatin1(c.Expr));
    // A threshold of -1 keeps the plain walk throughout, and 0 remembers outcomes from the first
    // step.
    plain.SetMemoThreshold(-1);
    re.SetMemoThreshold(0);
    for (int pos = 1; pos <= int(shortText.size()); ++pos) {
      int p = pos, q = pos;
      const bool ok = re.Match(shortText, p);
      ASSERT_EQ(ok, plain.Match(shortText, q)) << c.Expr << " at " << pos;
      // A plain walk cut off by its budget would report a failure that proves nothing, so the
      // comparison counts only if it finished.
      ASSERT_FALSE(plain.BudgetExceeded());
      EXPECT_EQ(p, q);
      // Spans are compared after failed matches as well, so both ways must leave the groups in the
      // same state then too.
      for (int g = 0; g < re.SubExprCount(); ++g) {
        EXPECT_EQ(re.SubExprStart(g), plain.SubExprStart(g)) << c.Expr << " group " << g;
        EXPECT_EQ(re.SubExprEnd(g), plain.SubExprEnd(g)) << c.Expr << " group " << g;
      }
    }
  }
}
