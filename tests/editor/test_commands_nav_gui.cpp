// Navigation with and without selecting, the preferred column, the
// selection modes that navigation keeps, and scrolling.
#include "znCommandFixture.h"
#include "text/znMemoStrings.h"

using namespace zn;
using namespace zn::test;

namespace {

using CommandNav = CommandTest;

// Used in the options column of the table below. With it the caret stays within a line's
// characters and wraps at line ends; without it the caret can stand past the end of a line.
constexpr TSyntaxMemoOptions kKeepIn = soKeepCaretInText;

// Builds lines numbered 0 to 99. The scrolling and paging tests rely on 99 being the last line
// index.
QString HundredLines()
{
  QStringList lines;
  for (int i = 0; i < 100; ++i)
    lines << QStringLiteral("line %1").arg(i);
  return lines.join(QStringLiteral("\r\n"));
}

} // namespace

TEST_F(CommandNav, Moves)
{
  // In these strings | is the caret, [ ] the selection, and ~ a column past the end of the line.
  // From "ab|c", smDown keeps column 2, which on the one-character line "x" gives "x~|"; with
  // kKeepIn it is pulled back to "x|". Word moves treat a line's indentation as a step of its own:
  // left from its first word goes to the end of the line above, and right from a line's end skips
  // the next line's blanks. smFirstChar and smLastChar go to the true line edge when the caret is
  // already at the outermost character.
  const TCommandCase cases[] = {
    {"ab\ncd|", smLeft, "ab\nc|d", {}, {}, false},
    {"ab\n|cd", smLeft, "ab|\ncd", kKeepIn, {}, false},
    {"ab\n|cd", smLeftUp, "ab|\ncd", {}, {}, false},
    {"ab|\ncd", smRight, "ab\n|cd", kKeepIn, {}, false},
    {"ab\ncd|", smRight, "ab\ncd|", kKeepIn, {}, false},
    {"ab|", smRight, "ab~|", {}, {}, false},
    {"foo  bar|", smWordLeft, "foo  |bar", {}, {}, false},
    {"foo  |bar", smWordLeft, "|foo  bar", {}, {}, false},
    {"foo\n  |bar", smWordLeft, "foo|\n  bar", {}, {}, false},
    {"|foo bar", smWordRight, "foo |bar", {}, {}, false},
    {"foo |bar", smWordRight, "foo bar|", {}, {}, false},
    {"foo bar|\n  x", smWordRight, "foo bar\n  |x", {}, {}, false},
    {"foo bar|", smWordRight, "foo bar|", {}, {}, false},
    {"ab|c", smLineStart, "|abc", {}, {}, false},
    {"a|bc", smLineEnd, "abc|", {}, {}, false},
    {"   ab|c", smFirstChar, "   |abc", {}, {}, false},
    {"   |abc", smFirstChar, "|   abc", {}, {}, false},
    {"a|bc  ", smLastChar, "abc|  ", {}, {}, false},
    {"abc|  ", smLastChar, "abc  |", {}, {}, false},
    {"ab\nc|d", smEditorTop, "|ab\ncd", {}, {}, false},
    {"a|b\ncd", smEditorBottom, "ab\ncd|", {}, {}, false},
    {"ab|c\nx", smDown, "abc\nx~|", {}, {}, false},
    {"ab|c\nx", smDown, "abc\nx|", kKeepIn, {}, false},
    // Moving drops a selection; selecting moves extend it.
    {"[ab]|c", smRight, "abc|", {}, {}, false},
    {"a|bc", smSelRight, "a[b]|c", {}, {}, false},
    {"ab|c", smSelLeft, "a|[b]c", {}, {}, false},
    {"a|bc\nxyz", smSelDown, "a[bc\nx]|yz", {}, {}, false},
    {"foo |bar", smSelWordRight, "foo [bar]|", {}, {}, false},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

// In column 0 a left move is possible only by wrapping to the line above, so whether smLeft is
// enabled depends on the option as well as on the caret.
TEST_F(CommandNav, LeftIsDisabledWhereItCannotMove)
{
  Load(QStringLiteral("ab\n|cd"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smLeft, nullptr));
  EXPECT_FALSE(Memo->IsCommandEnabled(smSelLeft, nullptr));
  AddOptions(soKeepCaretInText);
  EXPECT_TRUE(Memo->IsCommandEnabled(smLeft, nullptr));
  // At the start of the text there is no line above to wrap to, so even with the option on the
  // command is disabled.
  Load(QStringLiteral("|ab"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smLeft, nullptr));
}

// Fixes the direction of both commands, which is the reverse of their names: smPageLeft raises the
// column and smPageRight lowers it.
TEST_F(CommandNav, PageLeftAndRightGoTheWayTheirDescriptionsSay)
{
  Load(QStringLiteral("|") + QString(300, u'x'));
  const int page = Memo->VisibleColumns();
  // With a page of zero columns the first check would pass without any movement.
  ASSERT_GT(page, 0);
  Memo->ExecCommand(smPageLeft);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{page, 0})) << "11 moves right";
  // One step left puts the caret at page - 1, so going back a full page would reach column -1.
  // That is what exercises the stop at column 0.
  Memo->ExecCommand(smLeft);
  Memo->ExecCommand(smPageRight);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0})) << "12 moves left, never below column 0";
}

TEST_F(CommandNav, KeepCaretInTextRemembersThePreferredColumn)
{
  // The preferred column is 6 at first. The two-character line shows the caret at 2 but does not
  // overwrite the 6, so the next move down returns to it. smLeft then makes it 5, which outlasts
  // the short line in the same way on the way up.
  AddOptions(soKeepCaretInText);
  Load(QStringLiteral("abcdef|\nab\nabcdef"));
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Show(), "abcdef\nab|\nabcdef");
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Show(), "abcdef\nab\nabcdef|");
  Memo->ExecCommand(smLeft);
  Memo->ExecCommand(smUp);
  EXPECT_EQ(Show(), "abcdef\nab|\nabcdef") << "a sideways move sets a new column";
  Memo->ExecCommand(smUp);
  EXPECT_EQ(Show(), "abcde|f\nab\nabcdef");
}

// The target travels through the command's data pointer as column, then line. With a null pointer
// the command has nowhere to go and is disabled.
TEST_F(CommandNav, GotoXYNeedsItsPoint)
{
  Load(QStringLiteral("|ab\ncd"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smGotoXY, nullptr));
  TPoint target{1, 1};
  Memo->ExecCommand(smGotoXY, &target);
  EXPECT_EQ(Show(), "ab\nc|d");
  target = {0, 0};
  Memo->ExecCommand(smSelGotoXY, &target);
  EXPECT_EQ(Show(), "|[ab\nc]d");
}

TEST_F(CommandNav, ColumnSelectingMoves)
{
  Load(QStringLiteral("ab|cd\nabcd\nabcd"));
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smColSelDown);
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  // The rectangle reads left, top, right, bottom. Columns 2 to 3 enclose one character, while rows
  // 0 and 1 are both included, so the right edge is a caret position and the bottom a row index.
  EXPECT_EQ(Memo->SelRect(), (TRect{2, 0, 3, 1}));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 1}));

  // Without this option the command is dropped whole: it does not fall back to a plain move down.
  RemoveOptions(soEnableBlockSel);
  Load(QStringLiteral("ab|cd\nabcd"));
  Memo->ExecCommand(smColSelDown);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 0})) << "refused without block selection";
  EXPECT_FALSE(Memo->HaveSelection());
}

// With soKeepSelMode, smColumnSelect needs to be given just once. Plain moves then stretch the
// block, and a reset clears the block but not the mode.
TEST_F(CommandNav, KeptSelectionModeExtendsWithPlainMovesAndSurvivesEscape)
{
  AddOptions(soKeepSelMode);
  Load(QStringLiteral("ab|cd\nabcd\nabcd"));
  Memo->ExecCommand(smColumnSelect);
  Memo->ExecCommand(smRight);
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Memo->SelRect(), (TRect{2, 0, 3, 1}));
  Memo->ExecCommand(smResetSelection);
  EXPECT_FALSE(Memo->HaveSelection());
  EXPECT_EQ(Memo->SelectMode(), msColumn);

  // Removing the option does not itself end the column mode; the next plain move does.
  RemoveOptions(soKeepSelMode);
  Memo->ExecCommand(smRight);
  EXPECT_EQ(Memo->SelectMode(), msNone) << "without the option a plain move leaves the mode";
}

// A plain selecting move extends whole lines when line mode is on, but turns column mode into an
// ordinary selection.
TEST_F(CommandNav, SelectingMovesKeepALineModeAndLeaveAColumnMode)
{
  Load(QStringLiteral("a|b\ncd\nef"));
  Memo->ExecCommand(smLineSelect);
  Memo->ExecCommand(smSelDown);
  EXPECT_EQ(Memo->SelectMode(), msLine);
  Memo->ExecCommand(smColumnSelect);
  Memo->ExecCommand(smSelDown);
  EXPECT_EQ(Memo->SelectMode(), msNormal);
}

TEST_F(CommandNav, ScrollingLeavesTheCaret)
{
  SetText(HundredLines());
  Memo->SetCaretPos({2, 3});
  EXPECT_FALSE(Memo->IsCommandEnabled(smScrollUp, nullptr));
  EXPECT_FALSE(Memo->IsCommandEnabled(smScrollLeft, nullptr));
  // The expected positions build on each other, so the order of the steps matters. Down one gives
  // 1, a page down gives 1 + VisibleLines, and up one gives VisibleLines. The vertical position
  // must be back at 0 before the horizontal steps begin.
  struct
  {
    int Command;
    int Y, X;
  } steps[] = {
    {smScrollDown, 1, 0},
    {smScrollPageDown, 1 + Memo->VisibleLines(), 0},
    {smScrollUp, Memo->VisibleLines(), 0},
    {smScrollAbsDown, 99, 0},
    {smScrollAbsUp, 0, 0},
    {smScrollRight, 0, 1},
    {smScrollPageRight, 0, 1 + Memo->VisibleColumns()},
    {smScrollLeft, 0, Memo->VisibleColumns()},
    {smScrollAbsRight, 0, 800},
    {smScrollAbsLeft, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Command);
    Memo->ExecCommand(s.Command);
    EXPECT_EQ(Memo->ScrollPosY(), s.Y);
    EXPECT_EQ(Memo->ScrollPosX(), s.X);
    EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 3}));
  }
}

TEST_F(CommandNav, PageDownMovesTheCaretWithTheView)
{
  SetText(HundredLines());
  Memo->SetCaretPos({2, 1});
  const int page = Memo->VisibleLines();
  Memo->ExecCommand(smPageDown);
  EXPECT_EQ(Memo->ScrollPosY(), page);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 1 + page}));
  Memo->ExecCommand(smEditorBottom);
  Memo->ExecCommand(smPageDown);
  EXPECT_EQ(Memo->CaretPos().Y, 99) << "at the end the caret stays on the last line";
  Memo->ExecCommand(smPageTop);
  EXPECT_EQ(Memo->CaretPos().Y, Memo->TopLine());
}

TEST_F(CommandNav, SmartCaretMovesByRowsOfAWrappedLine)
{
  SetText(QStringLiteral("abcd ").repeated(80) + QStringLiteral("\r\nnext"));
  Memo->SetWordWrap(true);
  ISyntMemoLayout& layout = Memo->Layout();
  // The cases need the start of a third row, both to find where the second one ends and to move
  // down into it.
  ASSERT_GE(layout.SubLineCount(0), 3);
  const int row1 = layout.SubLineStart(0, 1), row2 = layout.SubLineStart(0, 2);
  struct
  {
    int Command;
    bool Smart;
    int X, Y;
  } cases[] = {
    {smLineStart, true, row1, 0},
    {smFirstChar, true, row1, 0},
    {smLineEnd, true, row2 - 1, 0},
    {smLastChar, true, row2 - 1, 0},
    {smLineStart, false, 0, 0},
    {smLineEnd, false, Memo->LineLength(0), 0},
    {smDown, false, row1 + 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Command << (c.Smart ? " smart" : ""));
    // The option and the caret are set again for each case because both carry over from the case
    // before.
    Memo->SetOptions(c.Smart ? Memo->Options() | soSmartCaret : Memo->Options() & ~soSmartCaret);
    Memo->SetCaretPos({row1 + 2, 0});
    Memo->ExecCommand(c.Command);
    EXPECT_EQ(Memo->CaretPos().X, c.X);
    EXPECT_EQ(Memo->CaretPos().Y, c.Y);
  }
  AddOptions(soSmartCaret);
  Memo->SetCaretPos({row1 + 2, 0});
  Memo->ExecCommand(smDown);
  EXPECT_EQ(Memo->CaretPos().Y, 0) << "down goes to the next row of the same line";
  EXPECT_EQ(layout.SubLineOf(0, Memo->CaretPos().X), 2);
  Memo->ExecCommand(smUp);
  Memo->ExecCommand(smUp);
  EXPECT_EQ(layout.SubLineOf(0, Memo->CaretPos().X), 0);
}
