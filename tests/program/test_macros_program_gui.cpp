// The program's macro recorder, auto-replace and multi-replace: the Macros
// and Tools menus, the status bar while recording, typing corrections, the
// shipped multi-replace groups, and the files and switches beside the
// program across two starts.
#include "editor/znCmdConst.h"
#include "input/znKeyMap.h"
#include "input/znMacroRec.h"
#include "search/znAutoReplace.h"
#include "search/znMultRepl.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace zn;
using namespace zn::testing;

namespace {

// Finds the menu by its objectName and the action by its exact caption among that menu's own
// items; submenus are not searched. A missing menu or caption gives nullptr, so callers assert on
// the result before they trigger it.
QAction* MenuItem(TSyntEditMain& window, const QString& menuName, const QString& caption)
{
  auto* menu = window.findChild<QMenu*>(menuName);
  if (!menu)
    return nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == caption)
      return action;
  return nullptr;
}

TEST(ProgramMacros, RecordedMacroIsSavedAndPlaysAfterTheNextStart)
{
  TMainWindowFixture first;
  first.Window->show();
  TCustomSyntaxMemo* editor = first.Window->ActiveEditor();
  ASSERT_NE(editor, nullptr);
  QAction* record = MenuItem(*first.Window, QStringLiteral("MacrosMenu"), QStringLiteral("Record"));
  QAction* stop = MenuItem(*first.Window, QStringLiteral("MacrosMenu"), QStringLiteral("Stop"));
  ASSERT_TRUE(record && stop);
  EXPECT_FALSE(record->shortcut().isEmpty()) << "the menu shows the command's key";
  EXPECT_NO_THROW(first.Window->KeyMapping()->CheckDuplicates());
  // The key itself, through the editor's key mapping.
  QTest::keyClick(editor, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(first.Window->MacroRecorder()->IsRecording());
  // The key mapping has to end a recording too. Nothing is typed between the two keys, and the
  // count of 1 further down shows that this empty recording adds no macro.
  QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(first.Window->MacroRecorder()->IsRecording());
  record->trigger();
  EXPECT_EQ(first.Window->StatusPanel(3)->text(), QStringLiteral("Recording"));
  const QString typed = QStringLiteral("hi");
  // utf16() gives zero-terminated UTF-16 units, and the casts only fit its const pointer to the
  // command's parameter. The units belong to typed, which has to live through the call.
  editor->ExecCommand(smString, const_cast<char16_t*>(reinterpret_cast<const char16_t*>(typed.utf16())));
  stop->trigger();
  EXPECT_EQ(first.Window->StatusPanel(3)->text(), QString());
  ASSERT_EQ(first.Window->MacroRecorder()->MacroCount(), 1);
  // Both editors' flags are cleared so that unsaved text cannot hold up close().
  first.Window->ActiveFrame()->EditorMaster()->SetModified(false);
  first.Window->ActiveFrame()->EditorSlave()->SetModified(false);
  ASSERT_TRUE(first.Window->close());
  EXPECT_TRUE(first.Folder.Exists(QStringLiteral("zn_edit.mcs")));

  // A second window on the same program folder stands for the next start. The first fixture stays
  // in scope, because its Folder names the place this window reads from.
  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  ASSERT_EQ(second.MacroRecorder()->MacroCount(), 1);
  QAction* play = MenuItem(second, QStringLiteral("MacrosMenu"), QStringLiteral("Play"));
  ASSERT_NE(play, nullptr);
  play->trigger();
  // The new window's editor has had no typing, so "hi" can only come from the replayed smString
  // command.
  EXPECT_EQ(second.ActiveEditor()->Text(), QStringLiteral("hi"));
  second.ActiveFrame()->EditorMaster()->SetModified(false);
  second.ActiveFrame()->EditorSlave()->SetModified(false);
}

TEST(ProgramMacros, AFailedSaveAtShutDownIsReported)
{
  TMainWindowFixture f;
  // A folder where the file should go: the save cannot replace it.
  ASSERT_TRUE(QDir(f.Folder.Path(QString())).mkdir(QStringLiteral("zn_edit.mcs")));
  f.Window->show();
  // Set up after show() and right before close(), so the one message counted belongs to shutting
  // down.
  TCapturedErrors errors;
  // The close itself must still succeed: a macro file that cannot be written costs a message, not
  // the shutdown.
  ASSERT_TRUE(f.Window->close());
  EXPECT_EQ(errors.Messages.size(), 1) << errors.Messages.join(u'\n').toStdString();
  EXPECT_TRUE(QFileInfo(f.Folder.Path(QStringLiteral("zn_edit.mcs"))).isDir());
}

// Sends each UTF-16 unit as a smChar command of its own, so that auto-replace meets the text one
// character at a time, as from the keyboard. SetText, used elsewhere in the test, puts text in
// without any correction.
void Type(TCustomSyntaxMemo& editor, const QString& text)
{
  for (QChar c : text) {
    char16_t u = c.unicode();
    editor.ExecCommand(smChar, &u);
  }
}

TEST(ProgramAutoReplace, CorrectsTypingAndKeepsItemsAndSwitchesAcrossStarts)
{
  TMainWindowFixture first;
  first.Window->show();
  TCustomSyntaxMemo* editor = first.Window->ActiveEditor();
  ASSERT_NE(editor, nullptr);
  // The whole of f(gte) counts as one word, so the gte inside it is not looked up.
  Type(*editor, QStringLiteral("f(gte)"));
  EXPECT_EQ(editor->Text(), QStringLiteral("f(gte)")) << "the brackets are word characters here";
  editor->SetText(QString());
  Type(*editor, QStringLiteral("x=thsi;"));
  EXPECT_EQ(editor->Text(), QStringLiteral("x=thsi;")) << "\"=\" joins the word, so x=thsi is not in the table";
  editor->SetText(QString());
  Type(*editor, QStringLiteral("ad("));
  EXPECT_EQ(editor->Text(), QStringLiteral("ad(")) << "( joins the word, so ad( is not in the table";
  // The word is put in ready-made with the caret behind it at 3, so the typed ";" alone ends the
  // word and turns gte into get. This entry comes from the table in force before SetItems replaces
  // it.
  editor->SetText(QStringLiteral("gte"));
  editor->SetCaretStrPos(3);
  Type(*editor, QStringLiteral(";"));
  EXPECT_EQ(editor->Text(), QStringLiteral("get;"));
  // An item is the wrong and the right spelling with a tab between them. The file written at
  // closing holds one item a line, ended by CR LF.
  first.Window->AutoReplace()->SetItems({QStringLiteral("teh\tthe")});
  first.Window->AutoReplace()->SetMaintainCase(false);
  for (TSyntaxMemo* e : {first.Window->ActiveFrame()->EditorMaster(), first.Window->ActiveFrame()->EditorSlave()})
    e->SetModified(false);
  ASSERT_TRUE(first.Window->close());
  EXPECT_EQ(first.Folder.Read(QStringLiteral("zn_edit.ari")), QByteArray("teh\tthe\r\n"));
  EXPECT_TRUE(first.Folder.Read(QStringLiteral("zn_edit.ini")).contains("MaintainCase=False"));

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  EXPECT_EQ(second.AutoReplace()->Items(), QStringList{QStringLiteral("teh\tthe")});
  EXPECT_FALSE(second.AutoReplace()->MaintainCase());
  // IgnoreCase was not touched before the close, so it must come back on, while MaintainCase comes
  // back off.
  EXPECT_TRUE(second.AutoReplace()->IgnoreCase());
}

// Runs the item of the Tools menu's multi-replace submenu.
void RunGroup(TSyntEditMain& window, const QString& category, const QString& group)
{
  auto* groups = window.findChild<QMenu*>(QStringLiteral("MultiReplaceMenu"));
  ASSERT_NE(groups, nullptr);
  // Emitted by hand because the menu is never opened here; what the window prepares on this signal
  // has to be done before the items are looked at.
  window.findChild<QMenu*>(QStringLiteral("ToolsMenu"))->aboutToShow();
  for (QAction* c : groups->actions())
    if (c->menu() && c->text() == category)
      for (QAction* item : c->menu()->actions())
        if (item->text() == group) {
          // A failed ASSERT leaves only this helper, not the test that called it, which then goes
          // on to compare the text.
          ASSERT_TRUE(item->isEnabled()) << group.toStdString();
          item->trigger();
          return;
        }
  ADD_FAILURE() << "no item " << group.toStdString();
}

TEST(ProgramMultiReplace, ShippedGroupsRunFromTheToolsMenu)
{
  TMainWindowFixture f;
  QFile shipped(QDir::cleanPath(QStringLiteral(ZN_SOURCE_DIR "/editor/zn_edit.mrt")));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray groups = shipped.readAll();
  // The file has to be in the folder before show(), so that its groups are loaded when they are
  // counted.
  f.Folder.Write(QStringLiteral("zn_edit.mrt"), groups);
  f.Window->show();
  ASSERT_EQ(f.Window->MultiReplace()->Items()->Count(), 4);
  TCustomSyntaxMemo* editor = f.Window->ActiveEditor();
  ASSERT_NE(editor, nullptr);

  // Blanks go from the end of both lines, while the tab that starts the second line stays. The
  // next group then turns that tab into four spaces.
  editor->SetText(QStringLiteral("a \t\r\n\tb  "));
  RunGroup(*f.Window, QStringLiteral("Text"), QStringLiteral("Remove trailing blanks"));
  EXPECT_EQ(editor->Text(), QStringLiteral("a\r\n\tb"));
  RunGroup(*f.Window, QStringLiteral("Text"), QStringLiteral("Tabs to spaces"));
  EXPECT_EQ(editor->Text(), QStringLiteral("a\r\n    b"));

  const QString source = QStringLiteral("say \"hi\" \\ bye\r\nnext\r\n");
  editor->SetText(source);
  // Only "say" is selected, yet the whole first line is converted: the group works on full lines.
  // The line break becomes \n inside the quotes, and a real break follows the closing quote.
  editor->SetSelection(0, 3);
  RunGroup(*f.Window, QStringLiteral("C/C++"), QStringLiteral("Selection to C string"));
  EXPECT_EQ(editor->Text(), QStringLiteral("\"say \\\"hi\\\" \\\\ bye\\n\"\r\nnext\r\n"));
  // The selection is dropped and the caret put on the string's line. Converting back must merge
  // the escaped \n and the break after the quote into one, or the text would differ from source.
  editor->SetCaretStrPos(0);
  RunGroup(*f.Window, QStringLiteral("C/C++"), QStringLiteral("C string to text"));
  EXPECT_EQ(editor->Text(), source);
  for (TSyntaxMemo* e : {f.Window->ActiveFrame()->EditorMaster(), f.Window->ActiveFrame()->EditorSlave()})
    e->SetModified(false);
  ASSERT_TRUE(f.Window->close());
  EXPECT_EQ(f.Folder.Read(QStringLiteral("zn_edit.mrt")), groups) << "the groups are written back as they were read";
}

} // namespace
