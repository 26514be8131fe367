// Deleting, inserting, tabs and indents, and the standard actions: the
// clipboard, grouped undo and the enabled states that guard them.
#include "znCommandFixture.h"
#include "../syntax/znTestLexer.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/gui/znClipboard.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znClipboardText.h"
#include "text/znMemoStrings.h"

using namespace zn;
using namespace zn::test;

namespace {

using CommandEdit = CommandTest;

} // namespace

TEST_F(CommandEdit, Deleting)
{
  // The fourth field names options to add and the fifth options to remove. Backspace in leading
  // blanks goes back to the indent of a line above, from column 8 to 4, or to 0 without such a
  // line; without soBackUnindent it removes one blank. Deleting a word forward takes the blanks
  // after it too, and at a line end it takes the break and the next line's indent.
  const TCommandCase cases[] = {
    {"ab|c", smDeleteLastChar, "a|c"},
    {"ab\n|cd", smDeleteLastChar, "ab|cd"},
    {"[ab]|c", smDeleteLastChar, "|c"},
    {"    a\n        |b", smDeleteLastChar, "    a\n    |b"},
    {"        |b", smDeleteLastChar, "|b"},
    {"    a\n        |b", smDeleteLastChar, "    a\n       |b", {}, soBackUnindent},
    {"a|bc", smDeleteChar, "a|c"},
    {"ab|\ncd", smDeleteChar, "ab|cd"},
    {"|foo bar", smDeleteWord, "|bar"},
    {"foo|  bar", smDeleteWord, "foo|bar"},
    {"|(( x", smDeleteWord, "|x"},
    {"ab|\n  cd", smDeleteWord, "ab|cd"},
    {"foo bar|", smDeleteLastWord, "foo |"},
    {"foo  |bar", smDeleteLastWord, "|bar"},
    {"x foo.|", smDeleteLastWord, "x |"},
    {"ab|cd", smDeleteBOL, "|cd"},
    {"ab|cd", smDeleteEOL, "ab|"},
    {"ab\nc|d\nef", smDeleteLine, "ab\n|ef"},
    {"ab\nc|d", smClearAll, "|"},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

TEST_F(CommandEdit, DeletingInVirtualSpace)
{
  Load(QStringLiteral("ab\ncd"));
  // Column 5 lies three columns past the end of "ab", which is why three blanks are filled in
  // before the lines are joined.
  Memo->SetCaretPos({5, 0});
  Memo->ExecCommand(smDeleteChar);
  EXPECT_EQ(Show(), "ab   |cd") << "the line is filled up to the caret, then joined";
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Plain(QString::fromStdString(Show())), QStringLiteral("ab\ncd")) << "one undo for fill and join";

  Load(QStringLiteral("ab\ncd"));
  Memo->SetCaretPos({5, 0});
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{4, 0}));
  EXPECT_FALSE(Memo->CanUndo()) << "backspace in virtual space only moves";
}

TEST_F(CommandEdit, DeletingIsDisabledWhereNothingCanGo)
{
  Load(QStringLiteral("|ab"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smDeleteLastChar, nullptr));
  Load(QString());
  // An empty text leaves nothing to delete and no line to indent.
  for (int command : {smDeleteChar, smDeleteWord, smDeleteLine, smClearAll, smBlockIndent})
    EXPECT_FALSE(Memo->IsCommandEnabled(command, nullptr)) << command;
  Load(QStringLiteral("a|b"));
  Memo->SetReadOnly(true);
  for (int command : {smDeleteLastChar, smDeleteChar, smLineBreak, smTab, smPaste, smToggleMode})
    EXPECT_FALSE(Memo->IsCommandEnabled(command, nullptr)) << command;
  // Running a disabled command has no effect, so callers need not ask for the enabled state first.
  Memo->ExecCommand(smDeleteChar);
  EXPECT_EQ(Text(), QStringLiteral("ab"));
}

TEST_F(CommandEdit, Inserting)
{
  // In the third case the caret is at column 0, and the indent of 2 further up is deeper than
  // that, so the new line gets none. smInsertLine breaks the line but leaves the caret in front of
  // the break and does not indent the rest.
  const TCommandCase cases[] = {
    {"ab|cd", smLineBreak, "ab\n|cd"},
    {"  ab|cd", smLineBreak, "  ab\n  |cd"},
    {"  ab\n\n|", smLineBreak, "  ab\n\n\n|"},
    {"  ab|cd", smLineBreak, "  ab\n|cd", {}, soAutoIndentMode},
    {"  ab|cd", smInsertLine, "  ab|\ncd"},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

TEST_F(CommandEdit, AutoIndentTakesTheNearestLineNotDeeperThanTheCaret)
{
  Load(QStringLiteral("  a\n      b\n"));
  Memo->SetCaretPos({4, 2});
  Memo->ExecCommand(smLineBreak);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 3})) << "line 1 is deeper than the caret's column";
}

TEST_F(CommandEdit, LineBreaksFollowTheText)
{
  // Only smLineBreak follows the format of the text; the soft break is a plain line feed under
  // both Windows and Mac format.
  struct
  {
    TLineBreakFormat Format;
    int Command;
    const char* Expected;
  } cases[] = {
    {lbWindows, smLineBreak, "a\r\nb"},
    {lbWindows, smLineBreakSoft, "a\nb"},
    {lbUnix, smLineBreak, "a\nb"},
    {lbMac, smLineBreak, "a\rb"},
    {lbMac, smLineBreakSoft, "a\nb"},
  };
  for (const auto& c : cases) {
    Load(QStringLiteral("a|b"));
    Memo->Lines().SetLineBreakFormat(c.Format);
    Memo->ExecCommand(c.Command);
    // Compares the raw text, because Show() writes each break as a line feed and would hide the
    // difference.
    EXPECT_EQ(Text().toStdString(), c.Expected) << c.Format << " " << c.Command;
  }
}

TEST_F(CommandEdit, TypingAndStrings)
{
  char16_t x = u'x';
  Load(QStringLiteral("a|bc"));
  // The data argument points to the character to insert. Without it, or with a control character,
  // the command is disabled, as checked below.
  Memo->ExecCommand(smChar, &x);
  EXPECT_EQ(Show(), "ax|bc");
  Memo->SetReplaceMode(true);
  Memo->ExecCommand(smChar, &x);
  EXPECT_EQ(Show(), "axx|c") << "overwrite replaces the character under the caret";
  Memo->ExecCommand(smLineEnd);
  Memo->ExecCommand(smChar, &x);
  EXPECT_EQ(Show(), "axxcx|") << "at the line end overwrite inserts";
  char16_t tab = u'\t';
  EXPECT_FALSE(Memo->IsCommandEnabled(smChar, &tab)) << "control characters are not inserted";
  EXPECT_FALSE(Memo->IsCommandEnabled(smChar, nullptr));
  // smString reads up to the terminating zero. The cast is there because command data is passed as
  // a pointer to non-const.
  const char16_t text[] = u"yz";
  Memo->ExecCommand(smString, const_cast<char16_t*>(text));
  EXPECT_EQ(Show(), "axxcxyz|");
}

TEST_F(CommandEdit, InsertCharReportsWhereTheCharacterWent)
{
  // -1 can't be mistaken for an offset, so a hook that is never called shows up as a failure.
  int reported = -1;
  Memo->OnInsertChar = [&](TCustomSyntaxMemo*, QChar, int pos) { reported = pos; };
  Load(QStringLiteral("ab|"));
  char16_t x = u'x';
  Memo->ExecCommand(smChar, &x);
  // The position is where the character now stands, the old end of "ab", and not the caret after
  // it, which would be 3.
  EXPECT_EQ(reported, 2);
}

TEST_F(CommandEdit, Tabs)
{
  Memo->TabList()->SetAsString(QStringLiteral("4"));
  // A smart tab goes to the next word start in the line above. In "foo bar  baz" these are columns
  // 4 and 9, so from column 5 it adds four blanks. When the line above has no further word start,
  // the ordinary stop at column 4 is used. smTabChar inserts a real tab even in tmSpaces mode.
  struct
  {
    TTabMode Mode;
    const char* Before;
    int Command;
    const char* After;
  } cases[] = {
    {tmSpaces, "ab|", smTab, "ab  |"},
    {tmTabChar, "ab|", smTab, "ab\t|"},
    {tmSpaces, "ab|", smTabChar, "ab\t|"},
    {tmSmartTab, "foo bar  baz\n|", smTab, "foo bar  baz\n    |"},
    {tmSmartTab, "foo bar  baz\nfoo b|", smTab, "foo bar  baz\nfoo b    |"},
    {tmSmartTab, "foo\nab|", smTab, "foo\nab  |"},
  };
  for (const auto& c : cases) {
    Memo->SetTabMode(c.Mode);
    Run({c.Before, c.Command, c.After, {}, {}, c.Mode != tmDialog});
  }
}

TEST_F(CommandEdit, TheTabKeyIsNoCommandInDialogMode)
{
  Memo->SetTabMode(tmDialog);
  EXPECT_FALSE(Memo->IsCommandEnabled(smTab, nullptr));
  EXPECT_TRUE(Memo->IsCommandEnabled(smTabChar, nullptr));
}

TEST_F(CommandEdit, IndentAndUnindentShiftTheSelectedLines)
{
  Memo->TabList()->SetAsString(QStringLiteral("4"));
  // Lines shift by two columns although the tab stops are four apart, so the step does not come
  // from the tab list. A line with less indent than the step loses only what it has. With
  // soUnindentKeepAlign all lines lose the same amount, limited by the shallowest: indents 1 and 3
  // become 0 and 2, and an indent of 0 means nothing moves.
  const TCommandCase cases[] = {
    {"[ab\ncd]|", smBlockIndent, "[  ab\n  cd]|"},
    {"a|b\n\ncd", smBlockIndent, "  a|b\n\ncd"},
    {"[  ab\n    cd]|", smBlockUnindent, "[ab\n  cd]|"},
    {"[ ab\n   cd]|", smBlockUnindent, "[ab\n cd]|"},
    {"[ ab\n   cd]|", smBlockUnindent, "[ab\n  cd]|", soUnindentKeepAlign},
    {"[ab\n  cd]|", smBlockUnindent, "[ab\n  cd]|", soUnindentKeepAlign, {}, false},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

TEST_F(CommandEdit, IndentFillsWithTabsWhenOptimal)
{
  Memo->TabList()->SetAsString(QStringLiteral("4"));
  Memo->SetTabMode(tmTabChar);
  // Two blanks plus an indent of two reach column 4, exactly one tab stop, so a single tab
  // replaces them. In tmSpaces mode the same option still fills with blanks.
  Run({"[  ab]|", smBlockIndent, "[\tab]|", soOptimalFill});
  Memo->SetTabMode(tmSpaces);
  Run({"[  ab]|", smBlockIndent, "[    ab]|", soOptimalFill});
}

TEST_F(CommandEdit, IndentInAColumnBlockStartsAtItsLeftColumn)
{
  Load(QStringLiteral("ab cd\nab cd"));
  // The block covers column 2 on both lines. The two blanks go in at that column and not at the
  // line start, so "ab cd" becomes "ab", three blanks and "cd".
  Memo->SetCaretPos({2, 0});
  Memo->ExecCommand(smColSelDown);
  Memo->ExecCommand(smColSelRight);
  const TRect block = Memo->SelRect();
  Memo->ExecCommand(smBlockIndent);
  EXPECT_EQ(Text(), QStringLiteral("ab   cd\r\nab   cd"));
  EXPECT_EQ(Memo->SelRect(), block) << "the block keeps its rectangle";
}

TEST_F(CommandEdit, CopyCutAndPaste)
{
  Load(QStringLiteral("[ab]|c"));
  Memo->ExecCommand(smCopy);
  EXPECT_EQ(GetClipboardUnicodeText(0), QStringLiteral("ab"));
  // Moves the caret away from the selection, so the paste adds to the text instead of replacing
  // "ab".
  Memo->ExecCommand(smEditorBottom);
  Memo->ExecCommand(smPaste);
  EXPECT_EQ(Show(), "abcab|");
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Show(), "abc|");

  Load(QStringLiteral("x[ab]|c"));
  Memo->ExecCommand(smCut);
  EXPECT_EQ(Show(), "x|c");
  EXPECT_EQ(GetClipboardUnicodeText(0), QStringLiteral("ab"));
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Memo->IsCommandEnabled(smCut, nullptr));
  EXPECT_FALSE(Memo->IsCommandEnabled(smPaste, nullptr));
}

TEST_F(CommandEdit, PasteTurnsTabsIntoSpacesUnlessTabsAreKept)
{
  Memo->TabList()->SetAsString(QStringLiteral("4"));
  SetClipboardText(QStringLiteral("a\tb\r\n\tc"), 0);
  Load(QStringLiteral("x|"));
  Memo->ExecCommand(smPaste);
  // Tabs are expanded by the column where they land, not by their place in the clipboard text.
  // After "xa" the tab stands at column 2 and needs two blanks to reach 4; on the second line it
  // stands at column 0 and needs four.
  EXPECT_EQ(Show(), "xa  b\n    c|");
  Memo->SetTabMode(tmTabChar);
  Load(QStringLiteral("x|"));
  Memo->ExecCommand(smPaste);
  EXPECT_EQ(Show(), "xa\tb\n\tc|");
}

TEST_F(CommandEdit, PasteOfAColumnBlock)
{
  SetClipboardText(QStringLiteral("12\r\n34\r\n"), 0);
  // Tells paste to lay the rows under each other at the caret's column. Without it the same text
  // would be pasted as ordinary lines.
  SetBlockType(2);
  Load(QStringLiteral("ab|cd\nab\nabcd"));
  Memo->ExecCommand(smPaste);
  // The rows "12" and "34" go in at column 2 of two successive lines. The break at the end of the
  // clipboard text counts as no further row, so the third line is untouched.
  EXPECT_EQ(Text(), QStringLiteral("ab12cd\r\nab34\r\nabcd"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{4, 1}));
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Text(), QStringLiteral("abcd\r\nab\r\nabcd")) << "the block is one undo step";
}

TEST_F(CommandEdit, CopyAsRtfNeedsAnExporter)
{
  // The exporter is shared by the whole program, so it is saved here and put back at the end. The
  // checks in between use EXPECT, which goes on after a failure, so the last line is still
  // reached.
  const TSelectionRtfExporter installed = SelectionRtfExporter();
  SetSelectionRtfExporter({});
  Load(QStringLiteral("[ab]|"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smCopyAsRTF, nullptr));
  SetSelectionRtfExporter([](TCustomSyntaxMemo& memo) { return ("{\\rtf1 " + memo.SelText() + "}").toUtf8(); });
  EXPECT_TRUE(Memo->IsCommandEnabled(smCopyAsRTF, nullptr));
  Memo->ExecCommand(smCopyAsRTF);
  EXPECT_EQ(GetClipboardBuffer(RtfClipboardFormat(), -1), QByteArray("{\\rtf1 ab}"));
  EXPECT_EQ(GetClipboardUnicodeText(0), QStringLiteral("ab"));
  // Replaces what smCopyAsRTF put on the clipboard; otherwise the check for missing RTF could find
  // the old data.
  SetClipboardText(QStringLiteral("x"), 0);
  Memo->ExecCommand(smCopy);
  EXPECT_TRUE(GetClipboardBuffer(RtfClipboardFormat(), -1).isEmpty()) << "plain copy without soCopyAsRTF";
  AddOptions(soCopyAsRTF);
  Memo->ExecCommand(smCopy);
  EXPECT_FALSE(GetClipboardBuffer(RtfClipboardFormat(), -1).isEmpty());
  SetSelectionRtfExporter(installed);
}

TEST_F(CommandEdit, UndoGroupsTypingOnlyWithGroupUndo)
{
  for (bool grouped : {true, false}) {
    SCOPED_TRACE(grouped);
    if (grouped)
      AddOptions(soGroupUndo);
    else
      RemoveOptions(soGroupUndo);
    Load(QStringLiteral("x |"));
    // The range over the literal includes its terminating zero, which the test inside the loop
    // skips.
    for (char16_t c : u"word") {
      if (c)
        Memo->ExecCommand(smChar, &c);
    }
    Memo->ExecCommand(smUndo);
    // With grouping one undo takes back all four letters, without it only the "d".
    EXPECT_EQ(Show(), grouped ? "x |" : "x wor|");
    Memo->ExecCommand(smRedo);
    EXPECT_EQ(Show(), grouped ? "x w|" : "x word|") << "redo groups only with soGroupRedo";
  }
  // The word now in the text was typed while soGroupUndo was off, yet one undo takes all of it.
  // Grouping is decided when undoing or redoing, not when typing.
  AddOptions(soGroupUndo | soGroupRedo);
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Show(), "x |");
  Memo->ExecCommand(smRedo);
  EXPECT_EQ(Show(), "x word|");
}

TEST_F(CommandEdit, SelectAllKeepsTheCaret)
{
  Load(QStringLiteral("a|bc"));
  Memo->ExecCommand(smSelectAll);
  EXPECT_EQ(Show(), "[a|bc]");
  // With no text there is nothing to select, so the command is disabled.
  Load(QString());
  EXPECT_FALSE(Memo->IsCommandEnabled(smSelectAll, nullptr));
}

// A lexer whose "begin" opens a block closed by "end", with an auto-close
// text.
class CommandAutoClose : public CommandTest
{
protected:
  void SetUp() override
  {
    CommandTest::SetUp();
    Rule = Lexer.Pair("begin", "end", "block");
    Rule->SetAutoCloseMode(acmCloseOpened);
    Rule->SetAutoCloseText(QStringLiteral("end;"));
    Memo->SetSyntaxAnalyzer(&Lexer.lexer);
    // Sets how far the line after an opener is indented: behind an indent of 2 the caret goes to
    // column 4, while the closing text stays at 2.
    Memo->SetBlockIndent(2);
  }
  TTestLexer Lexer;
  TTagBlockCondition* Rule = nullptr;
};

TEST_F(CommandAutoClose, NewLineAfterAnOpenerClosesIt)
{
  Run({"  x begin|", smLineBreak, "  x begin\n    |\n  end;"});
  // The block is already closed by the "end" after the caret, so no second one is added and the
  // new line gets no extra indent.
  Run({"begin| end", smLineBreak, "begin\n| end"});
}

TEST_F(CommandAutoClose, NothingIsClosedInsideATokenOrWhenDisabled)
{
  // The caret splits the second "begin". The first one is still open, but a break inside a token
  // adds no closing text.
  Run({"begin x\nbeg|in", smLineBreak, "begin x\nbeg\n|in"});
  // The option turns off the indent after the opener as well as the closing text.
  AddOptionsEx(soDisableAutoClose);
  Run({"begin|", smLineBreak, "begin\n|"});
}

TEST_F(CommandAutoClose, SeveralOpenBlocksCloseOnlyWhenAskedFor)
{
  Run({"begin begin|", smLineBreak, "begin begin\n  |\nend;"});
  // Both blocks are closed now, one closing line for each. The option has this effect only with
  // acmCloseOpened; with acmCloseNearest below it is still set, yet one block is closed.
  AddOptionsEx(soMultiAutoClose);
  Run({"begin begin|", smLineBreak, "begin begin\n  |\nend;\nend;"});
  Rule->SetAutoCloseMode(acmCloseNearest);
  Run({"begin begin|", smLineBreak, "begin begin\n  |\nend;"});
}
