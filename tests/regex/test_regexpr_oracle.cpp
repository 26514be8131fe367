// The engine against the oracle (znRegExprReference.h, a plain recursive
// matcher over the node tree): random expressions over a small alphabet with
// random modifiers, every position of random texts, both directions, with
// and without the first-character filter, over whole and split text views.
#include "znRegExprReference.h"
#include <QtGlobal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace zn;

namespace {

class TGen
{
public:
  explicit TGen(uint32_t seed) : R(seed) {}

  QString Expr(int depth = 0)
  {
    if (depth == 0) {
      Groups = 0; // references count the groups of this expression only
      if (Pick(8) == 0)
        return SelfReferring();
    }
    QString out;
    const int alts = Pick(4) == 0 ? 2 : 1;
    for (int a = 0; a < alts; ++a) {
      if (a) out += QLatin1Char('|');
      const int n = 1 + Pick(depth ? 3 : 4);
      for (int i = 0; i < n; ++i)
        out += Atom(depth) + Quant();
    }
    return out;
  }

  QString Text()
  {
    static const char16_t alphabet[] = u"aaabbbAB_ 1\u00e9\n\r\t-";
    if (Pick(6) == 0) {
      // A long run of one unit and one more: loops sweep along runs and
      // settle each start from the next one.
      QString t(12 + Pick(20), QChar(alphabet[Pick(int(std::size(alphabet)) - 1)]));
      return t + QChar(alphabet[Pick(int(std::size(alphabet)) - 1)]);
    }
    const int n = Pick(9);
    QString t;
    for (int i = 0; i < n; ++i)
      t += QChar(Pick(40) == 0 ? char16_t(0) : alphabet[Pick(int(std::size(alphabet)) - 1)]);
    return t;
  }

  // Gives 0 to n - 1; n must be above 0, so callers that pass a text length add 1.
  int Pick(int n) { return int(R() % uint32_t(n)); }

private:
  std::mt19937 R;
  // Runs on across expressions, so a reference may name a group the current one lacks; the test
  // skips expressions that don't compile.
  int Groups = 0;

  QString Atom(int depth)
  {
    static const char* leaves[] = {"a", "b", "A", "\\.", ".", "\\d", "\\w", "\\s", "\\W", "\\b", "\\B", "\\z",
                                   "^", "$", "\\A", "\\Z", "[a-c]", "[^ab]", "[\\dA_]", "[]a]", "[a-]", " ",
                                   "\\x41", "\u00e9", "_", "(?i)", "(?-i)", "(?g)", "(?-g)", "(?s)", "(?#c)"};
    const int k = Pick(depth < 3 ? 14 : 10);
    if (k < 9 || depth >= 3)
      return QString::fromUtf8(leaves[Pick(int(std::size(leaves)))]);
    if (k == 9 && Groups > 0)
      return QStringLiteral("\\%1").arg(1 + Pick(Groups));
    static const char* opens[] = {"(", "(", "(", "(?=", "(?!", "(?<=", "(?<!"};
    const QString open = QString::fromLatin1(opens[Pick(int(std::size(opens)))]);
    if (open != QLatin1String("("))
      return open + Expr(depth + 1) + QLatin1Char(')');
    ++Groups;
    return open + Expr(depth + 1) + QLatin1Char(')');
  }

  // A group whose last element refers to the group itself, as the last
  // element of the expression or followed by one more: each repetition of
  // the reference reads the span that the pass before it recorded.
  QString SelfReferring()
  {
    static const char* leaves[] = {"a", "b", "\\w", ".", "[ab]"};
    static const char* repeat[] = {"?", "*", "+", "{0,2}", "*?", "", "{2}"};
    static const char* after[] = {"", "", "", "$", "b", "\\w*"};
    QString out = Pick(3) == 0 ? QString::fromLatin1(leaves[Pick(int(std::size(leaves)))]) : QString();
    out += QLatin1Char('(');
    for (int i = 0, n = 1 + Pick(2); i < n; ++i)
      out += QString::fromLatin1(leaves[Pick(int(std::size(leaves)))]) + (Pick(3) == 0 ? Quant() : QString());
    out += QStringLiteral("\\1") + QLatin1String(repeat[Pick(int(std::size(repeat)))]) + QLatin1Char(')');
    return out + QLatin1String(after[Pick(int(std::size(after)))]);
  }

  QString Quant()
  {
    static const char* q[] = {"", "", "", "", "*", "+", "?", "*?", "+?", "??", "{0,2}", "{1}", "{2,}", "{0}", "{1,3}?"};
    return QString::fromLatin1(q[Pick(int(std::size(q)))]);
  }
};

TEST(RegExprOracle, EngineAgreesWithTheLiteralAlgorithm)
{
  // ZN_REGEX_ORACLE_RUNS=n widens the sweep for a deeper check by hand.
  const int runs = qEnvironmentVariableIsSet("ZN_REGEX_ORACLE_RUNS") ? qEnvironmentVariableIntValue("ZN_REGEX_ORACLE_RUNS") : 4000;
  // Another run count is also the seed, so it tries different expressions and not just more.
  TGen gen(runs == 4000 ? 20240603u : uint32_t(runs));
  int compared = 0, valid = 0, matched = 0;
  for (int i = 0; i < runs; ++i) {
    const QString expr = gen.Expr();
    const uint16_t flags = uint16_t(gen.Pick(64));
    TznRegExpr re(expr, flags);
    if (re.IsInvalid())
      continue;
    ++valid;
    for (int t = 0; t < 4; ++t) {
      const QString text = gen.Text();
      for (int pos = 0; pos <= text.size() + 2; ++pos)
        for (bool back : {false, true}) {
          const std::string diff = test::CompareWithOracle(re, text, pos, back, gen.Pick(int(text.size()) + 1));
          ASSERT_TRUE(diff.empty()) << diff << "\n  expr " << expr.toStdString() << " flags " << flags << "\n  text "
                                    << text.toStdString() << " pos " << pos << " back " << back;
          ++compared;
          int p = pos;
          matched += re.Match(text, p, back);
        }
    }
  }
  // Guards against an empty success: of 4000 expressions more than 3000 must compile, and over a
  // tenth of the comparisons must match.
  EXPECT_GT(valid, runs * 3 / 4);
  EXPECT_GT(matched, compared / 10);
  std::printf("%d valid expressions, %d comparisons, %d matches\n", valid, compared, matched);
}

// The answer of a forward match, group spans included.
std::vector<int> Answer(TznRegExpr& re, const QString& text, int pos)
{
  int p = pos;
  std::vector<int> out{re.Match(text, p) ? p : -1};
  if (out[0] >= 0)
    for (int g = 0; g < re.SubExprCount(); ++g) {
      out.push_back(re.SubExprStart(g));
      out.push_back(re.SubExprEnd(g));
    }
  return out;
}

// Whatever the text holds after the reach of a match, the match answers
// the same: the token pass keeps tokens across edits on this promise.
TEST(RegExprOracle, ReachBoundsWhatAMatchDependsOn)
{
  TGen gen(5150u);
  int changed = 0;
  for (int i = 0; i < 3000; ++i) {
    const QString expr = gen.Expr();
    TznRegExpr re(expr, uint16_t(gen.Pick(64)));
    if (re.IsInvalid())
      continue;
    re.SetFirstCharFilter(gen.Pick(2) == 0);
    for (int t = 0; t < 3; ++t) {
      const QString text = gen.Text() + gen.Text();
      for (int pos = 1; pos <= text.size(); ++pos) {
        const std::vector<int> before = Answer(re, text, pos);
        const int reach = re.Reach();
        ASSERT_GE(reach, pos);
        if (reach > text.size())
          continue;
        // Offsets from reach on (1-based positions after it) change.
        QString other = text.left(reach) + gen.Text();
        ASSERT_EQ(Answer(re, other, pos), before)
          << "expr " << expr.toStdString() << " text " << text.toStdString() << " pos " << pos << " reach " << reach
          << " other " << other.toStdString();
        ++changed;
      }
    }
  }
  EXPECT_GT(changed, 10000);
}

} // namespace
