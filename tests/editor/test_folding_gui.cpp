/*
 * Checks folding through a real memo: what a fold does to screen rows, caret, selection, commands
 * and wrapping. Unlike a bare TCollapsedRanges, the memo reports edits and finished analysis to
 * its folds itself, so the tests only edit and call Settle. The fixture loads the nested text for
 * each test, and Screen gives the row count that a fold must lower by the lines it hides. Toggles
 * build on each other within a test, and an inner block is folded before the outer one that would
 * hide its header.
 */
#include "editor/znSyntMemoFolding.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntTextSource.h"

namespace zn {
namespace {

using namespace test;

// Lines: 0 a / 1 b / 2 c / 3 f { / 4 x / 5 { / 6 y / 7 } / 8 } / 9 z
const char* const kNested = "a\nb\nc\nf {\nx\n{\ny\n}\n}\nz";

struct EditorFolding : MemoTest
{
  // The lexers are members of the derived class and would be destroyed before the base's Memo,
  // which is why TearDown drops Memo first.
  TTestLexer t;
  // Left without any pair, so switching to it gives the memo a lexer that knows no blocks.
  TTestLexer other;
  int changed = 0;

  void SetUp() override
  {
    MemoTest::SetUp();
    t.Pair("{", "}", "br");
    Memo->SetSyntaxAnalyzer(&t.lexer);
    // Set before Load, yet the first test expects a count of 1 after its first toggle, so loading
    // must not raise the event.
    Memo->OnCollapsedChanged = [this](TCustomSyntaxMemo*) { ++changed; };
    Load(kNested);
  }
  // The editor goes before the lexers it refers to.
  void TearDown() override { Memo.reset(); }
  void Load(const char* text)
  {
    SetText(QString::fromUtf8(text));
    // The blocks come from analysis of the new text, so it is settled before a test toggles
    // anything.
    Settle(Memo->Source());
  }
  TCollapsedRanges& Folds() { return Memo->Folding(); }
  int Screen() { return Memo->Layout().ScreenLineCount(); }
};

TEST_F(EditorFolding, FoldingHidesScreenLinesAndMovesTheCaretOff)
{
  const int before = Screen();
  Memo->SetCaretPos({0, 6});
  ASSERT_TRUE(Folds().ToggleCollapse(3));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Screen(), before - 5);
  EXPECT_EQ(Memo->CaretPos().Y, 3) << "a caret inside the new fold goes to its header";
  EXPECT_EQ(Memo->Layout().LineOfScreenLine(4).Y, 9) << "the screen line after the header is the line after the block";
  EXPECT_EQ(Memo->Layout().ScreenLineOf(9, 0), 4);

  Memo->SetCaretPos({0, 5});
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 9})) << "forwards past the block";
  Memo->SetCaretPos({0, 9});
  Memo->ExecCommand(smUp);
  EXPECT_EQ(Memo->CaretPos().Y, 3) << "up from below the block lands on the header";
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Memo->CaretPos().Y, 9);
  // Set before the Right and Left steps, which expect the caret to leave the header at its last
  // character instead of moving on along the same line.
  AddOptions(soKeepCaretInText);
  Memo->SetCaretPos({Memo->LineLength(3), 3});
  Memo->ExecCommand(smRight);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 9})) << "right at the header's end skips the hidden lines";
  Memo->ExecCommand(smLeft);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{Memo->LineLength(3), 3}));

  Memo->SetCaretPos({0, 0});
  for (int i = 0; i < 4; ++i)
    Memo->ExecCommand(smSelDown);
  EXPECT_EQ(Memo->CaretPos().Y, 9) << "a selection grows across the folded block";
  EXPECT_EQ(Memo->SelStart(), 0);

  ASSERT_TRUE(Folds().ToggleCollapse(3));
  EXPECT_EQ(Screen(), before);

  // Showing or selecting a hidden line opens the blocks around it.
  Folds().ToggleCollapse(5);
  Folds().ToggleCollapse(3);
  Memo->MakeVisible({0, 6});
  EXPECT_EQ(Folds().Count(), 0);
  EXPECT_EQ(Screen(), before);
  Folds().ToggleCollapse(3);
  Memo->SelectLines(4, 5);
  EXPECT_EQ(Folds().Count(), 0);
  EXPECT_EQ(Memo->SelStart(), Memo->Lines().LineStart(4) - 1);
}

TEST_F(EditorFolding, FoldStatePerLineFollowsEditsAndNesting)
{
  ASSERT_TRUE(Folds().ToggleCollapse(5));
  ASSERT_TRUE(Folds().ToggleCollapse(3));
  EXPECT_EQ(Screen(), 5);
  std::vector<int> states;
  for (int line = 0; line < 10; ++line)
    states.push_back(Folds().GetFoldingState(line));
  EXPECT_EQ(states[3], fsCollapsed);
  EXPECT_EQ(states[0], fsNone);

  // Two lines inserted above move both folds down; they stay collapsed.
  Memo->SetCaretPos({0, 0});
  Memo->InsertText(QStringLiteral("p\nq\n"));
  EXPECT_EQ(Folds().GetFoldingState(5), fsCollapsed);
  EXPECT_TRUE(Folds().IsHidden(6));
  EXPECT_FALSE(Folds().IsHidden(11));
  EXPECT_EQ(Screen(), 7);

  // Typing on the header after the block's start opens that block.
  Memo->SetCaretPos({Memo->LineLength(5), 5});
  Memo->InsertText(QStringLiteral(" "));
  EXPECT_EQ(Folds().IndexOfHeader(5), -1);
  EXPECT_FALSE(Folds().IsHidden(6));
  EXPECT_EQ(Screen(), Memo->LineCount() - 2) << "the inner fold stays";

  Memo->SetDisableFolding(true);
  EXPECT_EQ(Screen(), Memo->LineCount());
  EXPECT_EQ(Folds().GetFoldingState(7), fsNone);
  Memo->SetDisableFolding(false);
  EXPECT_EQ(Screen(), Memo->LineCount() - 2) << "the same block is folded again";

  SetText(QStringLiteral("new\ntext"));
  EXPECT_EQ(Folds().Count(), 0) << "replacing the whole text drops the folds";
}

TEST_F(EditorFolding, ReanalysisAndLexerChange)
{
  ASSERT_TRUE(Folds().ToggleCollapse(3));
  // An edit before the block's start on its header line leaves a fold
  // that the next analysis confirms.
  Memo->SetCaretPos({0, 3});
  // Column 0 is before the brace at column 2, so the fold survives, but it counts as unconfirmed
  // until Settle.
  Memo->InsertText(QStringLiteral("w"));
  ASSERT_EQ(Folds().Count(), 1);
  EXPECT_FALSE(Folds().Items(0).Valid);
  Settle(Memo->Source());
  ASSERT_EQ(Folds().Count(), 1);
  EXPECT_TRUE(Folds().Items(0).Valid);

  // No Settle follows: the folds must be gone as soon as the lexer is replaced.
  Memo->SetSyntaxAnalyzer(&other.lexer);
  EXPECT_EQ(Folds().Count(), 0) << "a new lexer expands every block";
  EXPECT_EQ(Screen(), Memo->LineCount());
}

TEST_F(EditorFolding, FoldingCommandsAndTheirEnabledState)
{
  struct Case
  {
    int line;
    // The nested text is fully open for the whole table, so smExpand and smFullExpand have nothing
    // to open. smToggleCollapse needs a line that starts a block, while smCollapse is content with
    // a line inside one.
    int command;
    bool enabled;
  };
  // State per line: 3 and 5 start blocks, 4 and 6 lie inside, 0 has none.
  for (const Case& c : {Case{3, smToggleCollapse, true}, Case{4, smToggleCollapse, false}, Case{4, smCollapse, true},
                        Case{0, smCollapse, false}, Case{3, smExpand, false}, Case{0, smToggleCollapseNearest, false},
                        Case{0, smFullExpand, false}, Case{0, smFullCollapse, true}, Case{0, smToggleFolding, true}}) {
    Memo->SetCaretPos({0, c.line});
    EXPECT_EQ(Memo->IsCommandEnabled(c.command, nullptr), c.enabled) << c.command << " on line " << c.line;
  }

  Memo->SetCaretPos({0, 6});
  Memo->ExecCommand(smCollapse);
  // IndexOfHeader gives the place in the list of folds, here the first, and -1 when no fold has
  // that header.
  EXPECT_EQ(Folds().IndexOfHeader(5), 0) << "the innermost block around the line folds";
  Memo->SetCaretPos({0, 5});
  EXPECT_TRUE(Memo->IsCommandEnabled(smExpand, nullptr));
  Memo->ExecCommand(smExpand);
  EXPECT_EQ(Folds().Count(), 0);

  Memo->ExecCommand(smFullCollapse);
  EXPECT_EQ(Folds().Count(), 2);
  EXPECT_EQ(Screen(), 5);
  Memo->ExecCommand(smFullExpand);
  EXPECT_EQ(Screen(), 10);

  Memo->SetCaretPos({0, 4});
  Memo->ExecCommand(smToggleCollapseNearest);
  EXPECT_EQ(Folds().IndexOfHeader(3), 0) << "away from a block start the nearest block folds";
  Memo->ExecCommand(smToggleFolding);
  EXPECT_TRUE(Memo->DisableFolding());
  EXPECT_EQ(Screen(), 10);
  // The loop relies on the folding commands having consecutive codes between these two.
  for (int command = smToggleCollapse; command <= smInSelExpand; ++command)
    EXPECT_FALSE(Memo->IsCommandEnabled(command, nullptr)) << command;
  Memo->ExecCommand(smToggleFolding);
  EXPECT_EQ(Screen(), 5);
  Memo->ExecCommand(smFullExpand);

  // Selection folds: lines 0-2 as one block, then the blocks inside 3-8.
  Memo->SetSelection(0, Memo->Lines().LineStart(2) - 1);
  ASSERT_TRUE(Memo->IsCommandEnabled(smCollapseSelection, nullptr));
  Memo->ExecCommand(smCollapseSelection);
  EXPECT_TRUE(Folds().IsHidden(1));
  EXPECT_TRUE(Folds().IsHidden(2));
  Memo->ExecCommand(smFullExpand);
  // Covers offsets 12 to 20. The inner brace at 12 is inside and the outer one at 8 is not. The
  // difference of two LineStart values needs no correction by one.
  Memo->SetSelection(Memo->Lines().LineStart(5) - 1, Memo->Lines().LineStart(9) - Memo->Lines().LineStart(5));
  Memo->ExecCommand(smInSelCollapse);
  EXPECT_EQ(Folds().IndexOfHeader(5), 0);
  EXPECT_EQ(Folds().Count(), 1) << "the enclosing block starts outside the selection";
  Memo->ExecCommand(smInSelExpand);
  EXPECT_EQ(Folds().Count(), 0);
}

// The screen-line mapping with folds, found from the folds alone while no
// line wraps, matches the line-by-line count, wrapped or not.
TEST_F(EditorFolding, ScreenLinesWithFoldsMatchTheLineByLineCount)
{
  Load("{\nlong line long line long line long line\n{\ny\n}\n}\nb\n{\nc\n}\nd");
  ISyntMemoLayout& layout = Memo->Layout();
  for (bool wrap : {false, true}) {
    Memo->SetWordWrap(wrap);
    Memo->resize(wrap ? 150 : 400, 300);
    for (int step = 0; step < 3; ++step) {
      // The steps add up: none, then blocks 2 and 7, then block 0 over block 2. Unwrapped, that
      // gives 11, 7 and 4 rows.
      if (step == 1) {
        ASSERT_TRUE(Folds().ToggleCollapse(2));
        ASSERT_TRUE(Folds().ToggleCollapse(7));
      }
      if (step == 2) {
        ASSERT_TRUE(Folds().ToggleCollapse(0));
      }
      SCOPED_TRACE(testing::Message() << "wrap " << wrap << " step " << step);
      int screen = 0;
      for (int line = 0; line < Memo->LineCount(); ++line) {
        EXPECT_EQ(layout.ScreenLineOf(line, 0), screen) << line;
        const int own = Folds().IsHidden(line) ? 0 : layout.SubLineCount(line);
        for (int sub = 0; sub < own; ++sub)
          EXPECT_EQ(layout.LineOfScreenLine(screen + sub), (TPoint{sub, line})) << line;
        screen += own;
      }
      EXPECT_EQ(layout.ScreenLineCount(), screen);
      EXPECT_EQ(layout.LineOfScreenLine(screen + 2).Y, Memo->LineCount() + 2) << "virtual lines after the text";
    }
    // Clears the folds so that the wrapped pass also begins fully open and its toggles collapse.
    Folds().ExpandAll();
  }
  EXPECT_GT(layout.SubLineCount(1), 1) << "the long line wrapped";
}

} // namespace
} // namespace zn
