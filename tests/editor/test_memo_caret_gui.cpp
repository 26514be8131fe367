// The caret rules, the selection modes and scrolling the caret into view.
#include "znMemoFixture.h"
#include <QApplication>
#include <QScrollBar>
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntClient.h"
#include "editor/znCmdConst.h"

using namespace zn;
using namespace zn::test;

using MemoCaret = MemoTest;

// Runs one table of caret requests against the text "ab", "cdef", "gh". The row is limited first
// and the column then follows the row that was reached: with the caret kept in text, {9, 5}
// becomes row 2 and then column 2, the length of "gh".
TEST_F(MemoCaret, CaretIsCorrectedByTheOptions)
{
  struct Case {
    const char* Name;
    TSyntaxMemoOptions Opt;
    TSyntaxMemoOptionsEx OptEx;
    bool MultiLine;
    TPoint Set;
    TPoint Expected;
  };
  // Without options a column past the line end is accepted, while a row past the last line is not:
  // {9, 1} stays, {1, 7} becomes {1, 2}. In single-line mode the row falls to 0 and the column is
  // kept.
  const Case cases[] = {
    {"negative", {}, {}, true, {-3, -1}, {0, 0}},
    {"virtual space", {}, {}, true, {9, 1}, {9, 1}},
    {"beyond the last line", {}, {}, true, {1, 7}, {1, 2}},
    {"kept in text", soKeepCaretInText, {}, true, {9, 1}, {4, 1}},
    {"kept in text, below", soKeepCaretInText, {}, true, {9, 5}, {2, 2}},
    {"virtual line", {}, soVirtualCaretPos, true, {3, 6}, {3, 6}},
    {"single line", {}, {}, false, {2, 2}, {2, 0}},
  };
  for (const Case& c : cases) {
    // A new editor for each case keeps the options of one case from leaking into the next, since
    // they are added to those already set.
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->SetText(QStringLiteral("ab\ncdef\ngh"));
    Memo->SetOptions(Memo->Options() | c.Opt);
    Memo->SetOptionsEx(Memo->OptionsEx() | c.OptEx);
    Memo->SetMultiLine(c.MultiLine);
    Memo->SetCaretPos(c.Set);
    EXPECT_EQ(Memo->CaretPos(), c.Expected) << c.Name;
  }
}

TEST_F(MemoCaret, EmptyTextKeepsTheCaretAtTheOrigin)
{
  SetText({});
  // With no text the column is not kept either, unlike the virtual space behind a line of a
  // non-empty text.
  Memo->SetCaretPos({5, 3});
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0}));
  for (int command : {1, 2, 331, 332}) {
    Memo->ExecCommand(command);
    EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0})) << command;
    EXPECT_EQ(Text(), QString()) << command;
  }
}

TEST_F(MemoCaret, KeepCaretInTextWrapsLeftAndRightAtLineEnds)
{
  AddOptions(soKeepCaretInText);
  SetText(QStringLiteral("ab\ncd"));
  Memo->SetCaretPos({0, 1});
  Memo->ExecCommand(smLeft);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 0}));
  Memo->ExecCommand(smRight);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 1}));
  Memo->SetCaretPos({2, 1});
  Memo->ExecCommand(smRight); // end of the last line: nothing
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 1}));
  Memo->SetCaretPos({0, 0});
  Memo->ExecCommand(smLeft);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0}));
}

TEST_F(MemoCaret, VerticalMovesKeepThePreferredColumnInText)
{
  AddOptions(soKeepCaretInText);
  SetText(QStringLiteral("abcdef\nx\nabcdef"));
  Memo->SetCaretPos({5, 0});
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 1}));
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{5, 2}));
}

TEST_F(MemoCaret, StreamSelectionRunsFromTheAnchor)
{
  SetText(QStringLiteral("hello world\nsecond"));
  // The anchor stays at 6 throughout. Three steps right select 6 to 9, "wor"; four steps left
  // bring the caret to 5, on the other side of the anchor, so the selection becomes 5 to 6.
  Memo->SetCaretPos({6, 0});
  for (int i = 0; i < 3; ++i)
    Memo->ExecCommand(smSelRight);
  EXPECT_EQ(Memo->SelText(), QStringLiteral("wor"));
  Memo->ExecCommand(smSelLeft);
  Memo->ExecCommand(smSelLeft);
  Memo->ExecCommand(smSelLeft);
  Memo->ExecCommand(smSelLeft);
  EXPECT_EQ(Memo->SelStart(), 5);
  EXPECT_EQ(Memo->SelLength(), 1);
  // A plain move drops the selection.
  Memo->ExecCommand(smRight);
  EXPECT_FALSE(Memo->HaveSelection());
  EXPECT_EQ(Memo->SelStart(), Memo->CaretStrPos());
}

TEST_F(MemoCaret, PersistentBlocksSurviveCaretMoves)
{
  AddOptions(soPersistentBlocks);
  SetText(QStringLiteral("hello world"));
  Memo->SetSelection(0, 5);
  Memo->ExecCommand(smRight);
  EXPECT_EQ(Memo->SelText(), QStringLiteral("hello"));
}

TEST_F(MemoCaret, DisabledSelectionMovesWithoutSelecting)
{
  AddOptions(soDisableSelection);
  SetText(QStringLiteral("hello"));
  // The selecting commands still move the caret, here from 0 to 2, and just leave no selection
  // behind.
  Memo->ExecCommand(smSelRight);
  Memo->ExecCommand(smSelRight);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 0}));
  EXPECT_FALSE(Memo->HaveSelection());
  Memo->SelectAll();
  EXPECT_EQ(Memo->SelLength(), 0);
}

TEST_F(MemoCaret, LineSelectionCoversWholeLines)
{
  SetText(QStringLiteral("l0\nl1\nl2\nl3\nl4\nl5"));
  auto selectLines = [&](bool greedy) {
    greedy ? AddOptions(soGreedySelect) : RemoveOptions(soGreedySelect);
    Memo->SetSelectMode(msNone);
    Memo->ResetSelection();
    Memo->SetCaretPos({1, 2});
    Memo->SetSelectMode(msLine);
    Memo->ExecCommand(smSelDown);
    Memo->ExecCommand(smSelDown);
    return Memo->SelText();
  };
  EXPECT_EQ(selectLines(false), QStringLiteral("l2\nl3\n"));
  EXPECT_EQ(selectLines(true), QStringLiteral("l2\nl3\nl4\n"));
}

TEST_F(MemoCaret, ColumnBlockTextGivesEveryRowWithItsBreak)
{
  SetText(QStringLiteral("abcdef\nab\nabcdef"));
  // The rectangle covers columns 3 and 4 of rows 0 to 2: its right edge is exclusive, its bottom
  // row is included. Row 1 is too short and gives an empty piece, yet its break is kept, so the
  // text has three rows. Breaks come out as CR LF although the text itself uses LF.
  Memo->SetSelRect({3, 0, 5, 2});
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  // SelLength is 0 for a column block, so HaveSelection is the call that tells whether something
  // is selected.
  EXPECT_EQ(Memo->SelLength(), 0);
  EXPECT_TRUE(Memo->HaveSelection());
  EXPECT_EQ(Memo->SelText(), QStringLiteral("de\r\n\r\nde\r\n"));
  EXPECT_TRUE(Memo->IsInSelection(TPoint{3, 2}));
  EXPECT_FALSE(Memo->IsInSelection(TPoint{5, 2}));
  // A column block is refused without soEnableBlockSel, and leaving it ends the mode.
  RemoveOptions(soEnableBlockSel);
  EXPECT_EQ(Memo->SelectMode(), msNone);
  Memo->SetSelectMode(msColumn);
  EXPECT_EQ(Memo->SelectMode(), msNone);
}

TEST_F(MemoCaret, ColumnNavigationSpansABlock)
{
  SetText(QStringLiteral("abcdef\nabcdef\nabcdef"));
  // The block grows from the caret's place at the first command: two steps right and one down from
  // {1, 0} give columns 1 to 3 and rows 0 to 1.
  Memo->SetCaretPos({1, 0});
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smColSelDown);
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  EXPECT_EQ(Memo->SelRect(), (TRect{1, 0, 3, 1}));
  EXPECT_EQ(Memo->GetSelectedLines(), (TPoint{0, 1}));
}

TEST_F(MemoCaret, SelectedLinesEndBeforeAColumnZeroEnd)
{
  SetText(QStringLiteral("a\nb\nc\nd"));
  Memo->SetSelection(2, 4); // "b\nc\n" ends at column 0 of line 3
  EXPECT_EQ(Memo->GetSelectedLines(), (TPoint{1, 2}));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 3}));
  // The rule above applies to real selections. A bare caret at column 0 still counts its own line,
  // otherwise the range for {0, 2} would end before it starts.
  Memo->SetSelection(0, 0);
  Memo->SetCaretPos({0, 2});
  EXPECT_EQ(Memo->GetSelectedLines(), (TPoint{2, 2}));
}

TEST_F(MemoCaret, SelectWordUsesTheWordCharacters)
{
  SetText(QStringLiteral("foo bar-baz qux"));
  // Column 6 is the "r" of "bar". The hyphen ends the word until the handler declares it a word
  // character.
  Memo->SetCaretPos({6, 0});
  Memo->SelectWord();
  EXPECT_EQ(Memo->SelText(), QStringLiteral("bar"));
  // The handler gets the editor's own verdict in isWord and changes it for the hyphen alone, so
  // blanks still end the word.
  Memo->OnCheckChar = [](TCustomSyntaxMemo*, QChar c, bool& isWord) {
    if (c == u'-')
      isWord = true;
  };
  Memo->SetCaretPos({6, 0});
  Memo->SelectWord();
  EXPECT_EQ(Memo->SelText(), QStringLiteral("bar-baz"));
  // Between two blanks there is no word: the caret steps right.
  SetText(QStringLiteral("a  b"));
  Memo->SetCaretPos({2, 0});
  Memo->SelectWord();
  EXPECT_FALSE(Memo->HaveSelection());
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
}

TEST_F(MemoCaret, SelectionEventsAndCaretEventsFire)
{
  SetText(QStringLiteral("abc\ndef"));
  int caret = 0, selection = 0;
  Memo->OnCaretPosChanged = [&](TCustomSyntaxMemo*) { ++caret; };
  Memo->OnSelectionChanged = [&](TCustomSyntaxMemo*) { ++selection; };
  Memo->SetCaretPos({1, 1});
  EXPECT_EQ(caret, 1);
  // Setting the position the caret already has fires no event, so handlers can rely on a real
  // move.
  Memo->SetCaretPos({1, 1});
  EXPECT_EQ(caret, 1);
  Memo->SelectAll();
  EXPECT_GE(selection, 1);
  // Selecting everything may fire more than once, so the count is taken afresh before checking
  // that a reset fires exactly once.
  const int before = selection;
  Memo->ResetSelection();
  EXPECT_EQ(selection, before + 1);
}

TEST_F(MemoCaret, MakeVisibleScrollsByMode)
{
  QString text;
  // The lines are over 150 characters long and there are 200 of them, enough to force scrolling
  // both ways.
  for (int i = 0; i < 200; ++i)
    text += QStringLiteral("line %1 %2\n").arg(i).arg(QString(150, u'x'));
  SetText(text);
  const int visible = Memo->VisibleLines();
  ASSERT_GT(visible, 3);
  Memo->SetCaretPos({0, 100});
  // Needed: the caret line becomes the bottom row.
  EXPECT_GT(Memo->TopLine(), 100 - visible);
  EXPECT_LE(Memo->TopLine(), 100);
  Memo->MakeVisible({0, 150}, 2, 0);
  EXPECT_EQ(Memo->TopLine(), 150);
  Memo->MakeVisible({0, 150}, 3, 0);
  EXPECT_NEAR(Memo->TopLine(), 150 - visible / 2, 1);
  Memo->SetCaretPos({140, 150});
  EXPECT_GT(Memo->ScrollPosX(), 0);
  const QPoint pt = Memo->CaretToClient(Memo->CaretPos());
  EXPECT_TRUE(Memo->TextArea().contains(pt));
  // Going back to column 0 must also undo the horizontal scroll, or the line starts would stay out
  // of view.
  Memo->SetCaretPos({0, 150});
  EXPECT_EQ(Memo->ScrollPosX(), 0);
}

TEST_F(MemoCaret, TopLineIsLimitedWithoutScrollLastLine)
{
  // A hundred breaks make 101 lines, the last of them empty, so 100 is the highest top line while
  // the last line may scroll to the top.
  SetText(QString(QStringLiteral("x\n")).repeated(100));
  Memo->SetTopLine(500);
  EXPECT_EQ(Memo->TopLine(), 100);
  RemoveOptions(soScrollLastLine);
  Memo->SetTopLine(99);
  // Without the option the text's end stays at the bottom of the view. The extra 1 allows for a
  // row that is only partly visible.
  EXPECT_LE(Memo->TopLine(), 101 - Memo->VisibleLines() + 1);
  Memo->SetScrollPosY(-4);
  EXPECT_EQ(Memo->ScrollPosY(), 0);
}

TEST_F(MemoCaret, VirtualCaretStaysWhereItCanBeShown)
{
  AddOptionsEx(soVirtualCaretPos);
  SetText(QStringLiteral("a\nb\nc"));
  const int visible = Memo->VisibleLines();
  Memo->SetCaretPos({0, 1000});
  // The last line at the top leaves visible - 1 rows below it.
  EXPECT_EQ(Memo->CaretPos().Y, 2 + visible - 1);
  // The unlimited option lifts the limit derived from the view, so row 1000 is taken as given.
  AddOptionsEx(soUnlimitedCaretPos);
  Memo->SetCaretPos({0, 1000});
  EXPECT_EQ(Memo->CaretPos().Y, 1000);
}

TEST_F(MemoCaret, VerticalBarAppearsWhenTheTextOutgrowsTheView)
{
  QApplication::processEvents();
  SetText(QString(QStringLiteral("x\n")).repeated(500));
  // Pending events are handled before the bar is queried, so that a delayed layout change has
  // taken effect.
  QApplication::processEvents();
  EXPECT_TRUE(Memo->verticalScrollBar()->isVisible());
  // Moving the bar scrolls the text.
  Memo->verticalScrollBar()->setValue(120);
  EXPECT_EQ(Memo->TopLine(), 120);
  SetText(QStringLiteral("short"));
  QApplication::processEvents();
  EXPECT_FALSE(Memo->verticalScrollBar()->isVisible());
}

TEST_F(MemoCaret, CaretMovesTellTheAnalysisWhichBlocksAreActive)
{
  zn::test::TTestLexer lexer;
  TTagBlockCondition* braces = lexer.Pair("{", "}", "Braces");
  // Shown while the caret stands on one of the braces.
  braces->SetDynHighlight(dhBound);
  braces->SetHighlightPos(cpBoundTag);
  braces->SetStyleName(lexer.style->DisplayName());
  // Declared after the lexer it refers to, the source is destroyed before it.
  TSyntTextSource source;
  source.Lines().SetTextStr(QStringLiteral("a { b } c"));
  source.SetSyntaxAnalyzer(&lexer.lexer);
  Memo->SetTextSource(&source);
  TClientSyntAnalyzer* client = source.SyntClient();
  // The ranges are read only after the analysis has been completed and waited for; the one range
  // is the pair of braces.
  client->CompleteAnalysis();
  client->WaitForFinish();
  ASSERT_EQ(client->RangeCount(), 1);
  // Column 2 is the opening brace, column 9 the end of the text, away from both braces.
  Memo->SetCaretPos({2, 0});
  EXPECT_TRUE(client->IsRangeActive(client->Ranges(0)));
  Memo->SetCaretPos({9, 0});
  EXPECT_FALSE(client->IsRangeActive(client->Ranges(0)));
  // The source is a local object and the fixture's editor outlives it, so the link is cut here.
  Memo->SetTextSource(nullptr);
}

TEST_F(MemoCaret, MakeVisibleCountsSubLinesOfWrappedLines)
{
  Memo->SetWordWrap(true);
  QString text;
  for (int i = 0; i < 60; ++i)
    text += QString(300, QChar(u'a' + i % 26)) + QStringLiteral("\n");
  SetText(text);
  const int visible = Memo->VisibleLines();
  ASSERT_GT(Memo->Layout().SubLineCount(30), 1);
  // The end of a wrapped line lies on its last sub-line; scrolled into
  // view from above, that sub-line becomes the bottom row.
  Memo->SetCaretPos({300, 30});
  const int sub = Memo->Layout().SubLineOf(30, 300);
  EXPECT_EQ(sub, Memo->Layout().SubLineCount(30) - 1);
  // The caret's row is the lowest row that shows whole.
  const QRect area = Memo->TextArea();
  const int h = Memo->Layout().SubLineHeight(30, sub);
  const int y = Memo->CaretToClient(Memo->CaretPos()).y() - area.top();
  // Together the two checks say that the row fits completely and that no second row of the same
  // height would fit below it.
  EXPECT_LE(y + h, area.height());
  EXPECT_GT(y + 2 * h, area.height());
  EXPECT_EQ(Memo->ScrollPosX(), 0); // no horizontal scrolling under word wrap
  // Centred: the caret row sits in the middle of the view.
  Memo->MakeVisible({0, 50}, 3, 0);
  // The vertical scroll position counts screen rows, including the extra rows of wrapped lines
  // above, so it is compared with ScreenLineOf and not with line number 50.
  EXPECT_NEAR(Memo->ScrollPosY(), Memo->Layout().ScreenLineOf(50, 0) - visible / 2, 1);
}
