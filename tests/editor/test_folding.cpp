/*
 * Drives TCollapsedRanges against a small host, without an editor widget, and reads most results
 * as a string of hidden and shown lines. FoldHost owns the text, the lexer and the switches that
 * the folds ask for through IFoldingHost. Nothing here passes edits on, so a test that changes the
 * text does it by hand: edit the source, call TextChanged, run Settle, then call AnalysisFinished.
 * One folds object carries its state through a test, so a step starts from what earlier steps left
 * collapsed.
 */
#include "editor/znSyntMemoFolding.h"
#include "../syntax/znTestLexer.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

using namespace test;

struct FoldHost : IFoldingHost
{
  // Declared before source, so it is destroyed after it; source is given a pointer to this lexer
  // in Load.
  TTestLexer t;
  TSyntTextSource source;
  bool emptyLines = false;
  // Counts the notifications; one toggle must give exactly one, and queries none.
  int announced = 0;
  std::vector<TFoldableUserRange> users;

  FoldHost() { t.Pair("{", "}", "br"); }
  const TSyntMemoStrings& FoldText() override { return source.Lines(); }
  TClientSyntAnalyzer* FoldAnalysis() override { return source.SyntClient(); }
  // Returns a copy of the current list, so a range added to users counts from the next query on.
  std::vector<TFoldableUserRange> FoldUserRanges() override { return users; }
  bool FoldUserRangesActive() override { return true; }
  bool FoldEmptyLines() override { return emptyLines; }
  void FoldLineChanged(int) override {}
  void FoldAnnounce() override { ++announced; }

  void Load(const char* text)
  {
    source.SetSyntaxAnalyzer(&t.lexer);
    source.Lines().SetTextStr(QString::fromUtf8(text));
    Settle(source);
  }
};

// Lines: 0 a / 1 b / 2 c / 3 f { / 4 x / 5 { / 6 y / 7 } / 8 } / 9 z
const char* const kNested = "a\nb\nc\nf {\nx\n{\ny\n}\n}\nz";

// One character per line, 'h' for hidden, so a failed comparison shows the whole picture at once.
std::string Hidden(const TCollapsedRanges& f, int lines)
{
  std::string out;
  for (int i = 0; i < lines; ++i)
    out += f.IsHidden(i) ? 'h' : '.';
  return out;
}

struct Folding : ::testing::Test
{
  FoldHost host;
  // Built from host, so host has to stay the earlier member.
  TCollapsedRanges folds{host};
};

TEST_F(Folding, CollapsingHidesTheBodyAndKeepsTheHeader)
{
  host.Load(kNested);
  ASSERT_TRUE(folds.ToggleCollapse(3));
  EXPECT_EQ(Hidden(folds, 10), "....hhhhh.");
  EXPECT_EQ(folds.GetFoldingState(3), fsCollapsed);
  EXPECT_EQ(folds.NextVisible(5), 9);
  EXPECT_EQ(folds.PrevVisible(5), 3);
  EXPECT_EQ(folds.HiddenBefore(9), 5);
  EXPECT_EQ(folds.HiddenCount(), 5);
  std::vector<int> visible;
  folds.ForEachVisible(0, true, [&](int line) { visible.push_back(line); return true; });
  EXPECT_EQ(visible, (std::vector<int>{0, 1, 2, 3, 9}));
  EXPECT_EQ(host.announced, 1);
  ASSERT_TRUE(folds.ToggleCollapse(3));
  EXPECT_EQ(Hidden(folds, 10), "..........");
  EXPECT_FALSE(folds.ToggleCollapse(0)) << "no block starts there";
}

// The span walk, the shown-line lookup and the per-line queries agree,
// forwards and backwards from every line, with nested and neighbouring
// folds and with none.
TEST_F(Folding, WalksAndLookupsAgreeWithTheHiddenLines)
{
  host.Load("{\n{\nx\n}\ny\n}\n{\nz\n}\n{\nw\n}\nend");
  const int lines = 13;
  for (int round = 0; round < 3; ++round) {
    if (round == 1) {
      ASSERT_TRUE(folds.ToggleCollapse(1));
      ASSERT_TRUE(folds.ToggleCollapse(0));
      ASSERT_TRUE(folds.ToggleCollapse(6));
      ASSERT_TRUE(folds.ToggleCollapse(9));
    }
    if (round == 2) {
      ASSERT_TRUE(folds.ToggleCollapse(0));
    }
    SCOPED_TRACE(Hidden(folds, lines));
    std::vector<int> shown;
    for (int l = 0; l < lines; ++l)
      if (!folds.IsHidden(l))
        shown.push_back(l);
    for (size_t n = 0; n < shown.size(); ++n)
      EXPECT_EQ(folds.VisibleToLine(int(n)), shown[n]);
    // One past the last shown line must map to the line count. The sum gives 13 only if
    // HiddenCount counts a line under two folds once: in round 1 it is 13 + 9 - (13 - 4) = 13.
    EXPECT_EQ(folds.VisibleToLine(int(shown.size())), lines + folds.HiddenCount() - (lines - int(shown.size())));
    for (int start = 0; start < lines; ++start) {
      std::vector<int> forward, backward, expectF, expectB;
      EXPECT_EQ(folds.ForEachVisible(start, true, [&](int l) { forward.push_back(l); return true; }), lines);
      folds.ForEachVisible(start, false, [&](int l) { backward.push_back(l); return true; });
      // The expected walks come from IsHidden, and NextVisible and PrevVisible only set where they
      // begin, so a hidden start line is covered too.
      for (int l : shown)
        if (l >= folds.NextVisible(start))
          expectF.push_back(l);
      for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (*it <= folds.PrevVisible(start))
          expectB.push_back(*it);
      EXPECT_EQ(forward, expectF) << start;
      EXPECT_EQ(backward, expectB) << start;
      int seen = 0;
      EXPECT_EQ(folds.ForEachVisible(start, true, [&](int) { return ++seen < 2; }),
                expectF.size() >= 2 ? expectF[1] : lines) << "stops where the visitor says";
    }
  }
}

TEST_F(Folding, SelectionsEmptyLinesAndEndsAtColumnZero)
{
  host.Load("{\nx\n}\n\n\ny");
  ASSERT_TRUE(folds.ToggleCollapse(0));
  EXPECT_EQ(Hidden(folds, 6), ".hh...");
  // A toggle on a collapsed block would open it, so the fold is cleared before the same block is
  // folded under the new setting.
  folds.ExpandAll();
  host.emptyLines = true;
  ASSERT_TRUE(folds.ToggleCollapse(0));
  EXPECT_EQ(Hidden(folds, 6), ".hhhh.") << "the two empty lines go with it, the last line never";
  folds.ExpandAll();
  // A selection from line 0 to the start of line 3 folds lines 1 to 3 and
  // is never re-confirmed by analysis.
  ASSERT_TRUE(folds.CollapseSelection(0, 6));
  EXPECT_TRUE(folds.Items(0).FromSelection);
  EXPECT_EQ(Hidden(folds, 6), ".hhh..");
  folds.AnalysisFinished();
  EXPECT_EQ(folds.Count(), 1);

  // An analyzer block that ends with a line break hides nothing of the
  // line after it.
  FoldHost other;
  other.t.Token(R"(\]\n)", tSymbol);
  // Moves the new rule from the end of the list to the front, ahead of the rules already there, so
  // that "]" and its line break are taken as one token.
  other.t.lexer.TokenRules()->Move(other.t.lexer.TokenRules()->Count() - 1, 0);
  other.t.Pair("[", "]\n", "sq");
  other.Load("[\nx\n]\ny\nz");
  TCollapsedRanges f(other);
  ASSERT_TRUE(f.ToggleCollapse(0));
  EXPECT_EQ(Hidden(f, 5), ".hh..");
}

TEST_F(Folding, FoldsFollowEditsAndReanalysis)
{
  host.Load(kNested);
  ASSERT_TRUE(folds.ToggleCollapse(5));
  // Two lines inserted above: the block moves down and stays folded.
  host.source.Lines().InsertText(QStringLiteral("n\nn\n"), 0);
  // The arguments are the position, the characters added and the lines added: 4 characters and 2
  // lines move the header from 5 to 7.
  folds.TextChanged(0, 4, 2);
  EXPECT_EQ(folds.IndexOfHeader(7), 0);
  EXPECT_FALSE(folds.Items(0).Valid);
  Settle(host.source);
  folds.AnalysisFinished();
  ASSERT_EQ(folds.Count(), 1);
  EXPECT_TRUE(folds.Items(0).Valid);
  EXPECT_EQ(Hidden(folds, 12), "........hh..");
  // Typing on the header after the block's start opens it.
  const int pos = folds.Items(0).StartPos + 1;
  host.source.Lines().InsertText(QStringLiteral("q"), pos);
  folds.TextChanged(pos, 1, 0);
  EXPECT_EQ(folds.Count(), 0);
}

TEST_F(Folding, CollapseAllByLevelNestedToggleAndDisable)
{
  host.Load(kNested);
  // The outer block has level 0 and is passed over; -1 below lifts the restriction.
  folds.SetCollapseLevel(1);
  folds.CollapseAll();
  ASSERT_EQ(folds.Count(), 1);
  EXPECT_EQ(folds.Items(0).Line, 5) << "only the inner block has level 1";
  folds.SetCollapseLevel(-1);
  folds.CollapseAll();
  EXPECT_EQ(folds.Count(), 2);
  // Ctrl+click on a collapsed block opens it and everything inside.
  EXPECT_TRUE(folds.ToggleNested(3));
  EXPECT_EQ(folds.Count(), 0);
  // On an open block it folds the inner blocks only.
  EXPECT_TRUE(folds.ToggleNested(3));
  ASSERT_EQ(folds.Count(), 1);
  EXPECT_EQ(folds.Items(0).Line, 5);

  // Disabling hides the effect and keeps the list, so the inner fold is back once folding is
  // enabled again.
  folds.SetDisableFolding(true);
  EXPECT_EQ(Hidden(folds, 10), "..........");
  EXPECT_EQ(folds.GetFoldingState(5), fsNone);
  EXPECT_FALSE(folds.ToggleCollapse(3));
  folds.SetDisableFolding(false);
  EXPECT_EQ(Hidden(folds, 10), "......hh..");
}

TEST_F(Folding, StatesOfLinesAndUserRanges)
{
  host.Load(kNested);
  std::vector<int> states;
  for (int line = 0; line < 10; ++line)
    states.push_back(folds.GetFoldingState(line));
  EXPECT_EQ(states, (std::vector<int>{-3, -3, -3, 0, -2, 0, -2, -1, -1, -3}));
  host.users.push_back({0, 3, 0, 1, true, QStringLiteral("...")});
  EXPECT_EQ(folds.GetFoldingState(0), fsStarts);
  EXPECT_TRUE(folds.ToggleCollapse(0));
  EXPECT_EQ(folds.Items(0).Caption, QStringLiteral("..."));
  EXPECT_TRUE(folds.IsHidden(1));
}

} // namespace
} // namespace zn
