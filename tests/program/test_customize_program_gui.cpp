// The program's customization dialogs: reached from the Options and Lexer
// menus, driven as a user would (the modal dialog answered once it shows),
// and what OK assigned kept across a second start.
#include "dialogs/znEditorOptionsDlg.h"
#include "dialogs/znKeyMapDlg.h"
#include "dialogs/znStylesDlg.h"
#include "edits/znEdits.h"
#include "editor/znCmdConst.h"
#include "input/znHotKeyEdit.h"
#include "input/znKeyMap.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntResults.h"
#include "platform/gui/znActionList.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

using namespace zn;
using namespace zn::testing;

namespace {

// Modifier bits that are combined with a key code: kCtrl | kShift | 'A' is 0x4000 + 0x2000 + 0x41
// = 0x6041, shown as "Shift+Ctrl+A".
constexpr TShortCut kCtrl = 0x4000, kShift = 0x2000;

// The display names of a command's key strokes in their stored order, so comparing two lists also
// compares the order. The command must exist in the mapping, as the item is used without a check.
QStringList KeyTexts(const TSyntKeyMapping& mapping, int command)
{
  QStringList texts;
  const TKeyStrokes* strokes = mapping.ItemByCommand(command)->KeyStrokes();
  for (int k = 0; k < strokes->Count(); ++k)
    texts.append(strokes->Items(k)->DisplayName());
  return texts;
}

TEST(ProgramCustomize, KeyMappingFromTheOptionsMenuIsStoredAndReadBack)
{
  // This fixture owns the folder that the second start reads, so it has to live until the end of
  // the test.
  TMainWindowFixture first;
  first.Window->show();
  first.Window->EditorActions()->UpdateActions();
  QAction* action = first.Window->Action(QStringLiteral("actKeyMapping"));
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(first.Window->findChild<QMenu*>(QStringLiteral("OptionsMenu"))->actions().contains(action));
  ASSERT_TRUE(action->isEnabled());
  TSyntKeyMapping* mapping = first.Window->findChild<TSyntKeyMapping*>(QStringLiteral("SyntKeyMapping1"));
  ASSERT_NE(mapping, nullptr);

  // Cancel first: nothing changes.
  const QString before = mapping->AsString();
  // The lambda plays the user in the open dialog. It deletes the first key stroke of smCopy and
  // then cancels, so the deletion must be lost with the dialog's copy.
  ASSERT_TRUE(RunModal<TKeyMapDlg>(action, [&](TKeyMapDlg& dialog) {
    EXPECT_NE(&dialog.Mapping(), mapping) << "the dialog edits a copy";
    dialog.SelectCommand(dialog.Mapping().ItemByCommand(smCopy), 0);
    dialog.DeleteKeyStroke();
    dialog.reject();
  }));
  EXPECT_EQ(mapping->AsString(), before);

  ASSERT_TRUE(RunModal<TKeyMapDlg>(action, [](TKeyMapDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Customize Key Mapping"));
    dialog.SelectCommand(dialog.Mapping().ItemByCommand(smSelectAll));
    ASSERT_NE(dialog.SelectedCommand(), nullptr);
    dialog.FirstKey()->SetHotKey(kCtrl | kShift | 'A');
    dialog.AddKeyStroke();
    dialog.accept();
  }));
  // The new key stroke is added behind the existing Ctrl+A and does not replace it.
  EXPECT_EQ(KeyTexts(*mapping, smSelectAll), (QStringList{"Ctrl+A", "Shift+Ctrl+A"}));
  // The settings file is read only after the close, which is when the mapping must have reached
  // it; the second window below depends on that.
  ASSERT_TRUE(first.Window->close());
  EXPECT_TRUE(first.Folder.Read(QStringLiteral("zn_edit.ini")).contains("SyntKeyMapping1.AsString="));

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  const auto* read = second.findChild<TSyntKeyMapping*>(QStringLiteral("SyntKeyMapping1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(KeyTexts(*read, smSelectAll), (QStringList{"Ctrl+A", "Shift+Ctrl+A"}));
  // The first window is closed but not destroyed, so mapping can still be compared with what was
  // read back.
  EXPECT_EQ(KeyTexts(*read, smCopy), KeyTexts(*mapping, smCopy));
}

TEST(ProgramCustomize, EditorOptionsReachEveryEditorAndTheNextStart)
{
  TMainWindowFixture first;
  first.Window->show();
  TEditorFrame* one = first.Window->ActiveFrame();
  ASSERT_NE(one, nullptr);
  // With a second document the test can tell options that reach every editor from options that
  // reach only the active one.
  TEditorFrame* two = first.Window->NewDocument();
  first.Window->EditorActions()->UpdateActions();
  QAction* action = first.Window->Action(QStringLiteral("actEditorOptions"));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  const int margin = one->EditorMaster()->RightMargin();
  // If the margin were 97 already, neither the Cancel check nor the OK check would prove anything.
  ASSERT_NE(margin, 97);
  ASSERT_TRUE(RunModal<TEditorOptionsDlg>(action, [](TEditorOptionsDlg& dialog) {
    dialog.Number(QStringLiteral("Right margin"))->SetValue(97);
    dialog.Box(QStringLiteral("Show line numbers"))->setChecked(false);
    dialog.reject();
  }));
  EXPECT_EQ(one->EditorMaster()->RightMargin(), margin) << "Cancel changes nothing";

  ASSERT_TRUE(RunModal<TEditorOptionsDlg>(action, [](TEditorOptionsDlg& dialog) {
    dialog.Number(QStringLiteral("Right margin"))->SetValue(97);
    dialog.Box(QStringLiteral("Auto indent"))->setChecked(false);
    dialog.accept();
  }));
  // Each frame has a master and a slave editor, so four editors are checked.
  for (TEditorFrame* frame : {one, two})
    for (TSyntaxMemo* editor : {frame->EditorMaster(), frame->EditorSlave()}) {
      EXPECT_EQ(editor->RightMargin(), 97);
      EXPECT_FALSE(editor->Options().testFlag(soAutoIndentMode));
    }
  // Clears the modified flags so that closing has no reason to ask about saving; this test has no
  // scripted answers.
  for (TEditorFrame* frame : {one, two})
    for (TSyntaxMemo* editor : {frame->EditorMaster(), frame->EditorSlave()})
      editor->SetModified(false);
  ASSERT_TRUE(first.Window->close());

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  // This editor was created by the second window and never saw the dialog, so its values can only
  // come from what the first one stored.
  TCustomSyntaxMemo* editor = second.ActiveEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->RightMargin(), 97);
  EXPECT_FALSE(editor->Options().testFlag(soAutoIndentMode));
}

TEST(ProgramCustomize, UserStylesAndLexerStylesFromTheMenus)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("LexLib.LXL"), ShippedLibrary());
  f.Folder.Write(QStringLiteral("a.cpp"), "int main() { return 0; }\n");
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("a.cpp"))});
  f.Window->show();
  f.Window->EditorActions()->UpdateActions();
  TSyntStyles* styles = f.Window->findChild<TSyntStyles*>(QStringLiteral("SyntStyles1"));
  ASSERT_NE(styles, nullptr);
  // Taken before the dialog runs: a style appended at the end will have this number as its index.
  const int count = styles->Styles()->Count();
  QAction* user = f.Window->Action(QStringLiteral("actUserStyles"));
  ASSERT_NE(user, nullptr);
  ASSERT_TRUE(user->isEnabled());
  ASSERT_TRUE(RunModal<TStylesDlg>(user, [](TStylesDlg& dialog) {
    dialog.AddStyle();
    dialog.StyleName()->setText(QStringLiteral("Reviewed"));
    // QLineEdit::setText does not emit textEdited, which is meant for typing by the user, so the
    // signal is sent by hand to let the dialog take the name.
    emit dialog.StyleName()->textEdited(dialog.StyleName()->text());
    dialog.accept();
  }));
  ASSERT_EQ(styles->Styles()->Count(), count + 1);
  EXPECT_EQ(styles->Styles()->Items(count)->DisplayName(), QStringLiteral("Reviewed"));

  QAction* lexer = f.Window->Action(QStringLiteral("actSyntaxHighlighting"));
  ASSERT_NE(lexer, nullptr);
  ASSERT_TRUE(lexer->isEnabled()) << "a C++ file has a lexer";
  TSyntAnalyzer* analyzer = f.Window->ActiveEditor()->SyntaxAnalyzer();
  ASSERT_NE(analyzer, nullptr);
  auto* manager = f.Window->findChild<TSyntaxManager*>(QStringLiteral("SyntaxManager1"));
  // Needed as a starting point, or the Modified check after the dialog could pass without any
  // change.
  ASSERT_FALSE(manager->Modified());
  ASSERT_GT(analyzer->Formats()->Count(), 0);
  // The test flips whatever the first format has, so it does not depend on how the shipped library
  // defines that format.
  const bool wasBold = analyzer->Formats()->Items(0)->Font().Style().testFlag(fsBold);
  ASSERT_TRUE(RunModal<TStylesDlg>(lexer, [&](TStylesDlg& dialog) {
    EXPECT_EQ(dialog.List()->count(), analyzer->Formats()->Count());
    dialog.Select(0);
    dialog.StyleBox(QStringLiteral("&Bold"))->setChecked(!wasBold);
    dialog.accept();
  }));
  EXPECT_EQ(analyzer->Formats()->Items(0)->Font().Style().testFlag(fsBold), !wasBold);
  EXPECT_TRUE(manager->Modified()) << "the library is saved at exit";
  // The file's bytes before the close, to be compared with what is there after the answer mrYes.
  const QByteArray library = f.Folder.Read(QStringLiteral("LexLib.LXL"));
  // With both editors unmodified, the library is the only thing left to ask about, and exactly one
  // question is expected below.
  for (TSyntaxMemo* e : {f.Window->ActiveFrame()->EditorMaster(), f.Window->ActiveFrame()->EditorSlave()})
    e->SetModified(false);
  TCapturedErrors errors;
  TScriptedAnswers answers({mrYes});
  ASSERT_TRUE(f.Window->close());
  ASSERT_EQ(answers.Asked.size(), 1u);
  EXPECT_EQ(answers.Asked[0].Text, QStringLiteral("Save changes to LexLib.lxl?"));
  EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'\n').toStdString();
  EXPECT_NE(f.Folder.Read(QStringLiteral("LexLib.LXL")), library);
  // Only the library was asked about, so the user styles are written without a question.
  EXPECT_TRUE(f.Folder.Read(QStringLiteral("zn_edit.zns")).contains("Reviewed")) << "the user styles are saved too";
}

} // namespace
