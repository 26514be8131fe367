// Case changes, block marks, the line tools, block copies through the
// clipboard and the jump between matching brackets.
#include "znCommandFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>

using namespace zn;
using namespace zn::test;

namespace {

using CommandText = CommandTest;

} // namespace

TEST_F(CommandText, CaseChanges)
{
  // Without a selection the Block commands change the single character after the caret, and the
  // others the whole word the caret is in or touches. With a selection both kinds change all of
  // it. In the last two rows there is nothing to change: the word is already in upper case, or no
  // character follows the caret.
  const TCommandCase cases[] = {
    {"[hello] world|", smUpperCaseBlock, "[HELLO] world|"},
    {"|hello", smUpperCaseBlock, "|Hello"},
    {"[aBc]|", smToggleCaseBlock, "[AbC]|"},
    {"[hello WORLD]|", smTitleCaseBlock, "[Hello World]|"},
    {"[ABC]|", smLowerCaseBlock, "[abc]|"},
    {"hel|lo world", smUpperCase, "HEL|LO world"},
    {"hello| world", smUpperCase, "HELLO| world"},
    {"hello |world", smTitleCase, "hello |World"},
    {"x [one two]|", smUpperCase, "x [ONE TWO]|"},
    {"ABC|", smUpperCase, "ABC|", {}, {}, false},
    {"abc|", smUpperCaseBlock, "abc|", {}, {}, false},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

TEST_F(CommandText, WordCaseNeedsAWord)
{
  // The caret has blanks on both sides and touches no word. The Block command still has a
  // character after the caret to work on, so it stays enabled.
  Load(QStringLiteral("ab  |  cd"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smUpperCase, nullptr));
  EXPECT_TRUE(Memo->IsCommandEnabled(smUpperCaseBlock, nullptr));
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Memo->IsCommandEnabled(smUpperCaseBlock, nullptr));
}

TEST_F(CommandText, CaseOfAColumnBlock)
{
  Load(QStringLiteral("abcd\nabcd"));
  // The block starts at column 1 and grows by one line and two columns, so only "bc" changes on
  // each line and the rectangle survives the edit.
  Memo->SetCaretPos({1, 0});
  Memo->ExecCommand(smColSelDown);
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smUpperCaseBlock);
  EXPECT_EQ(Text(), QStringLiteral("aBCd\r\naBCd"));
  EXPECT_EQ(Memo->SelRect(), (TRect{1, 0, 3, 1}));
}

TEST_F(CommandText, BlockMarksSelectWithoutMovingTheCaret)
{
  Load(QStringLiteral("ab|cdef"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smMarkSelEnd, nullptr)) << "no block start yet";
  // Remembers offset 2 as the block start. It selects nothing yet but enables smMarkSelEnd.
  Memo->ExecCommand(smMarkSelStart);
  Memo->ExecCommand(smLineEnd);
  Memo->ExecCommand(smMarkSelEnd);
  EXPECT_EQ(Show(), "ab[cdef]|");
  Memo->ExecCommand(smLineStart);
  // The start is still at 2 after the first selection, so a second end mark at 0 selects "ab". The
  // start need not lie before the end.
  Memo->ExecCommand(smMarkSelEnd);
  EXPECT_EQ(Show(), "|[ab]cdef") << "either order";
  Memo->ExecCommand(smResetSelection);
  EXPECT_FALSE(Memo->HaveSelection());
  EXPECT_FALSE(Memo->IsCommandEnabled(smResetSelection, nullptr));
}

TEST_F(CommandText, ModesAndTheirEnabledStates)
{
  Load(QStringLiteral("a|b"));
  // The editor is already in insert mode; the command for the mode that is active is disabled.
  EXPECT_FALSE(Memo->IsCommandEnabled(smInsertMode, nullptr));
  Memo->ExecCommand(smToggleMode);
  EXPECT_TRUE(Memo->ReplaceMode());
  EXPECT_FALSE(Memo->IsCommandEnabled(smOverwriteMode, nullptr));
  Memo->ExecCommand(smInsertMode);
  EXPECT_FALSE(Memo->ReplaceMode());
  Memo->ExecCommand(smLineSelect);
  EXPECT_EQ(Memo->SelectMode(), msLine);
  // The option governs column selection only as a whole: without it the command to switch to it is
  // disabled.
  RemoveOptions(soEnableBlockSel);
  EXPECT_FALSE(Memo->IsCommandEnabled(smColumnSelect, nullptr));
  Memo->ExecCommand(smToggleWordWrap);
  EXPECT_TRUE(Memo->WordWrap());
  // The non-printed characters are the editor's own view setting.
  EXPECT_TRUE(Memo->IsCommandEnabled(smToggleNonPrinted, nullptr));
  Memo->ExecCommand(smToggleNonPrinted);
  EXPECT_TRUE(Memo->NonPrinted()->Visible());
  Memo->ExecCommand(smToggleNonPrinted);
  EXPECT_FALSE(Memo->NonPrinted()->Visible());
}

class CommandLines : public CommandTest
{
protected:
  void SetUp() override
  {
    CommandTest::SetUp();
    // The comment commands take their mark from the analyzer, so without this text they would be
    // disabled.
    Lexer.lexer.SetLineComment(QStringLiteral("//"));
    Memo->SetSyntaxAnalyzer(&Lexer.lexer);
  }
  TTestLexer Lexer;
};

TEST_F(CommandLines, LineTools)
{
  // The caret keeps its column when marks are added or removed in front of it. In the uncomment
  // case the line shrinks from 9 to 7 characters while the caret stays at column 9, shown as two
  // "~". A sort leaves whole lines selected, including the last break, which is added if the text
  // had none. Moved lines take the caret and the selection along; a duplicate goes below and the
  // caret stays on the upper line.
  const TCommandCase cases[] = {
    {"a\n|b", smCommentLines, "a\n|//b"},
    {"[a\nb]|\nc", smCommentLines, "//a\n/|/b\nc"},
    {"//x|", smCommentLines, "///|/x"},
    {"x // y //|", smUncommentLines, "x  y //~~|"},
    {"[c\nA\nb]|\nz", smSortAscending, "|[A\nb\nc\n]z"},
    {"[c\nA\nb]|", smSortDescending, "|[c\nb\nA\n]"},
    {"a\n[b\nc]|", smMoveLinesUp, "[b\nc]|\na"},
    {"a\nb|\nc", smMoveLinesUp, "b|\na\nc"},
    {"[a\nb]|\nc", smMoveLinesDown, "c\n[a\nb]|"},
    {"a|\nb\nc", smMoveLinesDown, "b\na|\nc"},
    {"ab|", smDuplicateLine, "ab|\nab"},
    {"x\nab|\ny", smDuplicateLine, "x\nab|\nab\ny"},
  };
  for (const TCommandCase& c : cases)
    Run(c);
}

TEST_F(CommandLines, LineToolsThatCannotRun)
{
  Load(QStringLiteral("[b\na]|"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smSortAscending, nullptr)) << "two lines are not sorted";
  Load(QStringLiteral("a|\nb"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smMoveLinesUp, nullptr));
  EXPECT_TRUE(Memo->IsCommandEnabled(smMoveLinesDown, nullptr));
  Load(QStringLiteral("a\nb|"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smMoveLinesDown, nullptr));
  // An analyzer without a line comment mark is no help to the comment commands; having no analyzer
  // at all, tried next, gives the same answer.
  Lexer.lexer.SetLineComment(QString());
  EXPECT_FALSE(Memo->IsCommandEnabled(smCommentLines, nullptr));
  Memo->SetSyntaxAnalyzer(nullptr);
  EXPECT_FALSE(Memo->IsCommandEnabled(smUncommentLines, nullptr));
}

TEST_F(CommandLines, SortByTheColumnBlocksLeftColumn)
{
  Load(QStringLiteral("1 c\n2 a\n3 b"));
  // The block covers column 2 on all three lines. Whole lines move, but they are compared from
  // that column on: "c", "a", "b". Compared from the line start they would already be in order.
  Memo->SetCaretPos({2, 0});
  Memo->ExecCommand(smColSelDown);
  Memo->ExecCommand(smColSelDown);
  Memo->ExecCommand(smColSelRight);
  const TRect block = Memo->SelRect();
  Memo->ExecCommand(smSortAscending);
  EXPECT_EQ(Text(), QStringLiteral("2 a\r\n3 b\r\n1 c\r\n"));
  EXPECT_EQ(Memo->SelRect(), block);
}

TEST_F(CommandLines, AlignTokens)
{
  Load(QStringLiteral("[int a = 1;\n  long  bb=22;]|"));
  Memo->ExecCommand(smAlignLines);
  // Each token is padded to the widest in its column, with one blank between columns: "int" is
  // filled up to the length of "long" and "1" to that of "22". The old indent is dropped and the
  // last line gets a break.
  EXPECT_EQ(Text(), QStringLiteral("int  a  = 1  ;\r\nlong bb = 22 ;\r\n"));
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Text(), QStringLiteral("int a = 1;\r\n  long  bb=22;"));
}

TEST_F(CommandLines, AlignTokensLeavesLinesThatStartInsideAToken)
{
  Load(QStringLiteral("a /* x\n b */ c\nd e"));
  // Selects all three lines. The second one starts inside the comment, where adding blanks would
  // change the token itself, and the expected text shows that the other lines stay as they are
  // too.
  Memo->SetSelection(0, Memo->TextLength(), true);
  Memo->ExecCommand(smAlignLines);
  EXPECT_EQ(Text(), QStringLiteral("a /* x\r\n b */ c\r\nd e"));
}

TEST_F(CommandLines, JumpToMatchingBracket)
{
  // The analyzer needs a block rule for the brackets, as the jump follows its pairs.
  Lexer.Pair("(", ")", "paren");
  Load(QStringLiteral("f|(a (b) c)"));
  Memo->ExecCommand(smJumpToMatchingBracket);
  EXPECT_EQ(Show(), "f(a (b) c|)");
  Memo->ExecCommand(smJumpToMatchingBracket);
  EXPECT_EQ(Show(), "f|(a (b) c)");
  // The caret is now in front of the inner bracket at column 4, and the jump stops at its own
  // partner at column 6, not at the outer one. The caret lands in front of the bracket found, so
  // repeating the command goes back.
  Memo->SetCaretPos({4, 0});
  Memo->ExecCommand(smJumpToMatchingBracket);
  EXPECT_EQ(Show(), "f(a (b|) c)");
}

TEST_F(CommandText, BlockOperations)
{
  // The caret ends behind the inserted copy each time. "Above" inserts at the start of the block
  // and "below" at its end, so the resulting text is the same and only the caret differs. Cutting
  // the whole first line leaves its break behind, hence the empty line.
  const TCommandCase cases[] = {
    {"[ab]|\ncd", smCopyPasteFileEnd, "ab\ncdab|"},
    {"x\n[ab]|", smCopyPasteFileStart, "ab|x\nab"},
    {"[ab]|\ncd", smCutPasteFileEnd, "\ncdab|"},
    {"x[ab]|y", smCopyPasteAbove, "xab|aby"},
    {"x[ab]|y", smCopyPasteBelow, "xabab|y"},
  };
  for (const TCommandCase& c : cases)
    Run(c);
  Load(QStringLiteral("ab"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smCopyPasteFileEnd, nullptr));
}

TEST_F(CommandText, BlockCopyBelowAColumnBlock)
{
  Load(QStringLiteral("abcd\nabcd\nabcd"));
  Memo->SetCaretPos({1, 0});
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smColSelRight);
  Memo->ExecCommand(smCopyPasteBelow);
  EXPECT_EQ(Text(), QStringLiteral("abcd\r\nabcbcd\r\nabcd"));
}

// A lexer whose words carry a style that asks for a case.
class CommandAutoFormat : public CommandTest
{
protected:
  void SetUp() override
  {
    CommandTest::SetUp();
    Style = Lexer.Formats()->Add();
    Style->SetDisplayName(QStringLiteral("Word"));
    TTokenRule* rule = Lexer.TokenRules()->Add();
    rule->SetExpression(QStringLiteral("\\w+"));
    // The rule finds its style by name, so this must match the display name set above.
    rule->SetStyleName(QStringLiteral("Word"));
    // Counts how often the editor reports that analysis is done, so the tests can tell a finished
    // state from endless reformatting.
    Memo->OnFinishAnalysis = [this](TCustomSyntaxMemo*) { ++Finished; };
    Memo->SetSyntaxAnalyzer(&Lexer);
    AddOptionsEx(soAutoFormat);
  }
  // Lets analysis and reformatting run until the text settles.
  void Settle()
  {
    // Changing the case edits the text, which calls for another analysis, so one pass is not
    // enough. The count is fixed so that a text that never settles can't hang the test.
    for (int i = 0; i < 6; ++i) {
      Memo->Source().SyntClient()->CompleteAnalysis();
      Memo->Source().SyntClient()->WaitForFinish();
      QCoreApplication::processEvents();
    }
  }
  TSyntAnalyzer Lexer;
  TSyntaxFormat* Style = nullptr;
  int Finished = 0;
};

TEST_F(CommandAutoFormat, RangesTakeTheirStylesCaseOneByOne)
{
  Style->SetChangeCase(ccUpper);
  Load(QStringLiteral("ab, |cd"));
  // Reset after loading, so only reports that come while the text settles are counted.
  Finished = 0;
  Settle();
  EXPECT_EQ(Show(), "AB, |CD");
  EXPECT_GE(Finished, 1) << "once nothing is left to change the analysis counts as finished";
}

TEST_F(CommandAutoFormat, AToggledCaseIsNeverApplied)
{
  // A toggled text would ask to be toggled again after each analysis, "ab" to "AB" and back,
  // without end. So the text must stay as it is and the analysis must still be reported as
  // finished.
  Style->SetChangeCase(ccToggle);
  Load(QStringLiteral("ab|"));
  Finished = 0;
  Settle();
  EXPECT_EQ(Show(), "ab|");
  EXPECT_GE(Finished, 1);
}
