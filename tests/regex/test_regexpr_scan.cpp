// Expressions that run as one scan loop (leaves, a lazy loop of one unit,
// an end mark) against the general machine and the oracle at every
// position, and the near shapes that must keep to the machine.
#include "znRegExprReference.h"
#include <gtest/gtest.h>
#include <random>

using namespace zn;

namespace {

struct TScanCase
{
  const char16_t* Expression;
  uint16_t Modifiers;
  bool Scans;
};

// Lexer expressions run with i, g, m and x on.
constexpr uint16_t kLexer = 57;

const TScanCase kCases[] = {
  {u"/\\* [\\s\\S]*? (\\*/|\\Z)", kLexer, true},
  {u"/\\*[*!](?!/) [\\s\\S]*? (\\*/|\\Z)", kLexer, false}, // a look-ahead in the prefix
  {u"<!-- [\\s\\S]*? -->", kLexer, true},
  {u"\\{ .*? \\}", kLexer, true},                     // the dot stops at line breaks and code 0
  {u"a .*? $", kLexer, true},                         // end of line: CR, lone LF, code 0, the end
  {u"a .+? (b|\\Z)", kLexer, true},                   // at least one unit before the end
  {u"x [^y]*? (yy|y)", kLexer, true},                 // alternatives in order
  {u"q \\w*? (end|\\Z)", kLexer, true},               // a class loop, a word end that ignores case
  {u"q \\w*? (END|\\Z)", 56, true},                   // the same with case
  {u"\\x{e9} [\\s\\S]*? \\x{e9}", kLexer, true},      // units above 127 in the prefix and the end
  {u"a [\\s\\S]*? (b|)", kLexer, true},               // an empty alternative is dropped when parsed
  {u"a [\\s\\S]*? (b|c*)", kLexer, false},            // an alternative that loops
  {u"a [\\s\\S]*? (b) c", kLexer, false},             // something after the end group
  {u"a [\\s\\S]{0,3}? b", kLexer, false},             // a bounded loop
  {u"a [\\s\\S]*? b*", kLexer, false},                // the end loops
  {u"a [\\s\\S]*", kLexer, false},                    // greedy
  {u"a|b [\\s\\S]*? c", kLexer, false},               // two alternatives at the top
};

QString RandomText(std::mt19937& r, int length)
{
  static const char16_t alphabet[] = u"ab*/-<!>{}xyqQeEnNdD\u00e9\u00c9\u0100 \r\n\t";
  QString t;
  for (int i = 0; i < length; ++i)
    t += QChar(r() % 50 == 0 ? char16_t(0) : alphabet[r() % (std::size(alphabet) - 1)]);
  return t;
}

// Compares re with the machine and the oracle at every position of every
// text (whole and split at a random point); answers how many positions
// matched, or -1 after a failed comparison.
int MatchesAgreeing(TznRegExpr& re, const std::vector<QString>& texts, std::mt19937& r)
{
  int matches = 0;
  for (const QString& text : texts)
    for (int pos = 0; pos <= text.size() + 1; ++pos) {
      const std::string diff = test::CompareWithOracle(re, text, pos, false, int(r() % (text.size() + 1)));
      EXPECT_EQ(diff, "") << "at " << pos << " of \"" << text.toStdString() << '"';
      if (!diff.empty())
        return -1;
      int p = pos;
      matches += re.Match(text, p) ? 1 : 0;
    }
  return matches;
}

TEST(RegExprScan, ShapesMatchLikeTheMachine)
{
  std::mt19937 r(2027);
  std::vector<QString> texts = {QString(), QStringLiteral("/**/"), QStringLiteral("/* a */ b */"),
                                QStringLiteral("/* open"), QStringLiteral("a\r\nb"), QStringLiteral("a\rb\n"),
                                QStringLiteral("<!-- x -- > -->"), QStringLiteral("xyyy"), QStringLiteral("/** doc */ /*! x */"),
                                QStringLiteral("a x bc"), QStringLiteral("qwordEND"),
                                QString::fromUtf16(u"\u00e9ab\u00c9\u00e9")};
  texts.push_back(QStringLiteral("{ab") + QChar(0) + QStringLiteral("}"));
  for (int i = 0; i < 300; ++i)
    texts.push_back(RandomText(r, 1 + int(r() % 24)));
  for (const TScanCase& c : kCases) {
    TznRegExpr re(QString::fromUtf16(c.Expression), c.Modifiers);
    SCOPED_TRACE(re.Expression().toStdString());
    EXPECT_EQ(re.UsesScanLoop(), c.Scans);
    const int matches = MatchesAgreeing(re, texts, r);
    // Every shape finds matches on these texts, so the comparison saw both outcomes.
    EXPECT_GT(matches, 0);
  }
}

// A unit every match consumes behind a prefix of bounded width.
TEST(RegExprScan, WindowChecksMatchLikeTheMachine)
{
  struct TCase
  {
    const char16_t* Expression;
    bool Checks;
  };
  const TCase cases[] = {
    {u"(u8|u|U|L)? \" [^\"]* \"", true}, // the quote at offset 0, 1 or 2
    {u"(?-i)(u8|u|U|L)? R\" \\( .*? \\)\"", true},
    {u"(a|bc) d", true},                  // a fixed offset behind a group
    {u"a? (?=b) b c", true},              // look-arounds take no width
    {u"a? \\z x", true},                  // a line break takes one or two
    {u"(ab){0,2} c", true},
    {u"a* b", false},                     // no bound before the leaf
    {u"(a)\\1 b", false},                // a back reference: width unknown
    {u"ab c", false},                     // plain leaves only: the prefix precheck's
    {u"(abcdefghi)? x", false},           // beyond the window
  };
  std::mt19937 r(7);
  std::vector<QString> texts = {QStringLiteral("u8\"x\" L\"y\" \"z\" uR\"(a)\" R\"(b)\" ux"),
                                QStringLiteral("bcd ad bd abd"), QStringLiteral("abc bc"), QStringLiteral("a\r\nx\nx\rxa\nx"),
                                QStringLiteral("ababc abc c"), QStringLiteral("aab aaab b"), QStringLiteral("aab"),
                                QStringLiteral("abcdefghix x")};
  for (int i = 0; i < 200; ++i)
    texts.push_back(RandomText(r, 1 + int(r() % 16)) + QStringLiteral("\"uUL8R()bcd"));
  for (const TCase& c : cases) {
    TznRegExpr re(QString::fromUtf16(c.Expression), kLexer);
    SCOPED_TRACE(re.Expression().toStdString());
    EXPECT_EQ(re.UsesWindowCheck(), c.Checks);
    EXPECT_FALSE(re.UsesScanLoop() && re.UsesWindowCheck());
    const int matches = MatchesAgreeing(re, texts, r);
    EXPECT_GT(matches, 0);
  }
}

// With the shortcuts off the same object answers through the machine.
TEST(RegExprScan, FollowsTheShortcutSwitch)
{
  TznRegExpr re(QStringLiteral("/\\* [\\s\\S]*? (\\*/|\\Z)"), kLexer);
  ASSERT_TRUE(re.UsesScanLoop());
  re.SetFirstCharFilter(false);
  EXPECT_FALSE(re.UsesScanLoop());
  re.SetFirstCharFilter(true);
  EXPECT_TRUE(re.UsesScanLoop());
  const QString text = QStringLiteral("x /* c */ y");
  EXPECT_EQ(re.MatchLength(text, 3), 7);
  EXPECT_EQ(re.GetSubExprText(text, 1), QStringLiteral("*/"));
  // Unclosed: the end of the text closes it, and group 1 is empty there.
  const QString open = QStringLiteral("/* open");
  EXPECT_EQ(re.MatchLength(open, 1), open.size());
  EXPECT_EQ(re.SubExprStart(1), int(open.size()) + 1);
  EXPECT_EQ(re.SubExprEnd(1), int(open.size()) + 1);
  re.SetExpression(QStringLiteral("a+"));
  EXPECT_FALSE(re.UsesScanLoop());
}

} // namespace
