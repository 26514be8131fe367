// The main window's commands on the active document: encoding, line
// breaks, character set with its reload, Align Lines and Replace TABs.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "editor/znTabList.h"
#include "main.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "znProgramTestKit.h"
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TMainWindowFixture;
using testing::TScriptedAnswers;

TEST(DocumentCommands, EncodingAndLineBreaksMarkModifiedAndReachTheNextSave)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("a.txt"), "one\r\ntwo\r\n");
  f.Window->show();
  TEditorFrame* frame = f.Window->OpenFile(f.Folder.Path(QStringLiteral("a.txt")), 0);
  f.Window->ActivateDocument(frame);
  // The flag must start out clear, or the check after the encoding change would prove nothing.
  ASSERT_FALSE(frame->Modified());
  f.Window->SetActiveTextFormat(tfUtf8);
  EXPECT_TRUE(frame->Modified()) << "a new encoding is a change to save";
  EXPECT_EQ(frame->EditorMaster()->Text(), QStringLiteral("one\r\ntwo\r\n")) << "the text is not touched";
  // Like the encoding, this changes how the file is written: CR LF becomes LF in the saved bytes.
  f.Window->SetActiveLineBreakFormat(lbUnix);
  // The status bar shows both, and offers the choices on a click.
  auto* encoding = f.Window->findChild<QToolButton*>(QStringLiteral("EncodingIndicator"));
  auto* lineBreaks = f.Window->findChild<QToolButton*>(QStringLiteral("LineBreakIndicator"));
  ASSERT_TRUE(encoding && lineBreaks);
  EXPECT_EQ(encoding->text(), QStringLiteral("UTF-8"));
  EXPECT_EQ(lineBreaks->text(), QStringLiteral("Unix (NL)"));
  EXPECT_EQ(encoding->menu()->objectName(), QStringLiteral("FileEncodingMenu"));
  ASSERT_TRUE(f.Window->SaveDocument(frame, false));
  // EF BB BF is the UTF-8 byte order mark, written ahead of the text.
  EXPECT_EQ(f.Folder.Read(QStringLiteral("a.txt")), QByteArray("\xEF\xBB\xBFone\ntwo\n"));
  // The same value again changes nothing.
  f.Window->SetActiveTextFormat(tfUtf8);
  // The save cleared the flag, so it would be set again here if choosing the current encoding
  // counted as a change.
  EXPECT_FALSE(frame->Modified());
}

TEST(DocumentCommands, ACharsetReloadReadsTheFileAgainAndDropsItsUndoRecords)
{
  // Declared before the fixture, so the scripted answer is still in place while the window is
  // destroyed.
  TScriptedAnswers answers({mrYes});
  TMainWindowFixture f;
  // Six bytes, one for each letter in code page 1251, and not valid UTF-8; the format is therefore
  // expected to be tfAnsi.
  f.Folder.Write(QStringLiteral("cyr.txt"), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"));
  f.Window->show();
  TEditorFrame* frame = f.Window->OpenFile(f.Folder.Path(QStringLiteral("cyr.txt")), 0);
  f.Window->ActivateDocument(frame);
  TSyntMemoStrings& lines = frame->TextSource()->Lines();
  ASSERT_EQ(lines.TextFormat(), tfAnsi);
  // Creates an undo record and an unsaved edit. The reload must drop both, so the "x" is missing
  // from the text expected below.
  frame->EditorMaster()->InsertText(QStringLiteral("x"));
  ASSERT_GT(lines.UndoCount(), 0);
  f.Window->SetActiveCharset(204, false); // Cyrillic: code page 1251
  EXPECT_EQ(answers.Left(), 0u) << "the reload was asked for";
  EXPECT_EQ(frame->EditorMaster()->Text(), QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"));
  EXPECT_EQ(lines.UndoCount(), 0) << "records of the old text cannot undo the new one";
  EXPECT_TRUE(f.Window->statusBar()->currentMessage().contains(QLatin1String("undo history")));
}

TEST(DocumentCommands, AlignLinesPutsTheTokenInOneColumnAsOneUndoStep)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("a := 1;\nlonger := 2;\nno token\nxy:=3;"));
  TSyntaxMemo* editor = frame->EditorMaster();
  EXPECT_EQ(f.Window->AlignToken(), QStringLiteral(":="));
  AlignLinesAt(*editor, 0, 3, QStringLiteral(":="));
  EXPECT_EQ(editor->Text(), QStringLiteral("a      := 1;\nlonger := 2;\nno token\nxy     :=3;"));
  editor->ExecCommand(smUndo);
  EXPECT_EQ(editor->Text(), QStringLiteral("a := 1;\nlonger := 2;\nno token\nxy:=3;"));
}

TEST(DocumentCommands, ReplaceTabsInTheSelectionOrTheWholeTextAsOneUndoStep)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("a\tb\n\tc\td"));
  TSyntaxMemo* editor = frame->EditorMaster();
  // Tab stops every 4 columns. In "a\tb" the tab starts at column 1 and becomes three spaces, not
  // four.
  editor->TabList()->SetAsString(QStringLiteral("4"));
  f.Window->SetActiveEditor(editor);
  editor->SetSelection(0, 3); // «a\tb»
  f.Window->ReplaceActiveTabs();
  EXPECT_EQ(editor->Text(), QStringLiteral("a   b\n\tc\td")) << "only the selection";
  editor->ResetSelection();
  ASSERT_FALSE(editor->HaveSelection());
  f.Window->ReplaceActiveTabs();
  // The leading tab fills columns 0 to 3 with four spaces; the one after "c" starts at column 5
  // and needs three to reach column 8.
  EXPECT_EQ(editor->Text(), QStringLiteral("a   b\n    c   d"));
  editor->ExecCommand(smUndo);
  // One undo brings back both tabs of the second line and leaves the earlier replacement in the
  // first line alone.
  EXPECT_EQ(editor->Text(), QStringLiteral("a   b\n\tc\td")) << "one step";
}

} // namespace
} // namespace zn
