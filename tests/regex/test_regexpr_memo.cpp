// How many steps a match needs as its text grows: with outcomes remembered,
// doubling the text of a shape at most about doubles the steps a failing
// match needs, so no match of these shapes runs out of its budget on a long
// line; the answers stay those of the plain walk.
#include "regex/znZRegExpr.h"
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// The least step budget under which a match of re at pos does not run out
// (a binary search: the steps a match takes do not depend on its budget).
int StepsNeeded(TznRegExpr& re, const QString& text, int pos)
{
  int lo = 1, hi = 1 << 30;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    re.SetMaxSteps(mid);
    int p = pos;
    re.Match(text, p);
    if (re.BudgetExceeded())
      lo = mid + 1;
    else
      hi = mid;
  }
  re.SetMaxSteps(DefaultMaxSteps);
  return lo;
}

struct TShape
{
  const char* Expr;
  const char* Unit; // repeated to make the text
  const char* Tail; // ends the text
};

const TShape kShapes[] = {
  {"\\w*\\w*\\w*\\w*;", "a", ""},
  {"(a*)*b", "a", ""},
  {"(a*)*(a*)*b", "a", ""},
  {"(\\w*\\w*)\\w*;", "a", ""},
  {"((\\w*)\\w*)\\w*;", "a", ""},
  {"\\w*(a)*b", "a", ""},
  {"\\w*(ab|a)*?c", "ab", ""},
  {"(\\w*)*\\w*;", "a", ""},
  {"(a|aa)*b", "a", ""},
  {"\\w*?\\w*?\\w*?;", "a", ""},
  {".*?.*?.*?.*?x", "a", ""},
  {"(a*?)*?b", "a", ""},
  {"(\\w{1,3}){1,200}\\w*;", "a", ""},
  {"\\w{0,50}\\w{0,50}\\w{0,50};", "a", ""},
  {"(a\\w*)\\w*;", "a", ""},
  {"((a*)*)\\w*;", "a", ""},
  {"(ab|a)*\\w*c", "ab", ""},
};

TEST(RegExprMemo, StepsGrowLinearlyWithTheText)
{
  for (const TShape& s : kShapes) {
    TznRegExpr re(QString::fromLatin1(s.Expr));
    const QString unit = QString::fromLatin1(s.Unit);
    const QString small = unit.repeated(400) + QString::fromLatin1(s.Tail);
    const QString large = unit.repeated(800) + QString::fromLatin1(s.Tail);
    const int a = StepsNeeded(re, small, 1), b = StepsNeeded(re, large, 1);
    // Twice the text: about twice the steps (a quadratic walk needs four times).
    EXPECT_LE(b, a * 5 / 2) << s.Expr << ": " << a << " then " << b << " steps";
  }
}

// On texts short enough for the plain walk, with and without the shape's
// last unit after the run, remembering from the first step gives the plain
// walk's answers and spans at every position.
TEST(RegExprMemo, ShapesAnswerAsThePlainWalk)
{
  for (const TShape& s : kShapes) {
    const QString expr = QString::fromLatin1(s.Expr);
    TznRegExpr memo(expr), plain(expr);
    memo.SetMemoThreshold(0);
    plain.SetMemoThreshold(-1);
    const QString run = QString::fromLatin1(s.Unit).repeated(12);
    for (const QString& text : {run, run + expr.right(1), expr.right(1) + run})
      for (int pos = 1; pos <= int(text.size()); ++pos)
        for (bool back : {false, true}) {
          int p = pos, q = pos;
          const bool a = memo.Match(text, p, back), b = plain.Match(text, q, back);
          ASSERT_FALSE(plain.BudgetExceeded()) << s.Expr;
          ASSERT_EQ(a, b) << s.Expr << " on " << text.toStdString() << " at " << pos << " back " << back;
          if (!a)
            continue;
          EXPECT_EQ(p, q) << s.Expr << " at " << pos;
          for (int g = 0; g < memo.SubExprCount(); ++g) {
            EXPECT_EQ(memo.SubExprStart(g), plain.SubExprStart(g)) << s.Expr << " group " << g << " at " << pos;
            EXPECT_EQ(memo.SubExprEnd(g), plain.SubExprEnd(g)) << s.Expr << " group " << g << " at " << pos;
          }
        }
  }
}

} // namespace
