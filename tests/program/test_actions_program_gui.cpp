// The program's editor actions: every one is reached from a menu or a
// toolbar, and they enable and check themselves with an editor and
// without one.
#include "EditFrm.h"
#include "dialogs/znActions.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TMainWindowFixture;

// The menus and toolbars an action is shown in.
bool Reachable(const QAction* action)
{
  // An action may also be associated with other widgets, such as a window that holds it only for
  // its shortcut. Those do not count here: one menu or one toolbar among the hosts is enough.
  for (const QObject* host : action->associatedObjects())
    if (qobject_cast<const QMenu*>(host) || qobject_cast<const QToolBar*>(host))
      return true;
  return false;
}

TEST(ProgramActions, EveryEditorItemOfTheMenusRunsThroughAnAction)
{
  TMainWindowFixture f;
  const auto& actions = f.Window->EditorActions()->Actions();
  // The lower bound keeps the loop below from passing on an empty list.
  EXPECT_GE(actions.size(), 40u);
  for (const TznCustomAction* action : actions)
    EXPECT_TRUE(Reachable(action)) << action->text().toStdString();
  // Each item of the editor's menus that names a command is one of them.
  int commands = 0;
  // Only the direct items of each menu are looked at. An item counts when its data is an int, the
  // command code; entries that open a submenu are skipped.
  for (const char* name : {"EditMenu", "SearchMenu", "ViewMenu", "MacrosMenu", "ToolsMenu"})
    for (QAction* item : f.Window->findChild<QMenu*>(QLatin1String(name))->actions())
      if (item->data().typeId() == QMetaType::Int && !item->menu()) {
        ++commands;
        EXPECT_NE(qobject_cast<TznCustomAction*>(item), nullptr) << item->text().toStdString();
      }
  // Without this bound the check above would also pass if no item carried an int command code.
  EXPECT_GE(commands, 30);
}

// One action and the enabled state expected of it in both situations. The same table is walked
// twice, before and after the documents are closed.
struct TStateCase
{
  const char* Name;
  bool WithEditor;
  bool WithoutEditor;
};

TEST(ProgramActions, MenusEnableWithAnEditorAndNotWithoutOne)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("alpha beta\nalpha"));
  TSyntaxMemo* editor = frame->EditorMaster();
  f.Window->ActivateDocument(frame);
  ASSERT_EQ(f.Window->ActiveEditor(), editor);
  editor->SetSelStart(0);
  editor->SetSelLength(5);
  // Three patterns occur: on only with an editor, on in both cases, and off in both.
  // actLexerProperties is in the last group because this test sets no lexer; the next test sets
  // one and finds it enabled.
  const TStateCase cases[] = {
    {"actCopyAsRTF", true, false},        {"actWordWrap", true, false},
    {"actNonPrinted", true, false},       {"actPrint", true, false},
    {"actPreview", true, false},          {"actPageSetup", true, false},
    {"actExportHTML", true, false},       {"actExportRTF", true, false},
    {"actUserRangeCollapsable", true, false}, {"actUserRangeDelete", false, false},
    {"actSyncEditMode", true, false},     {"actMultiReplaceSelect", true, false},
    {"actLexerLibrary", true, true},      {"actAutoReplaceItems", true, true},
    {"actTreeSync", true, true},          {"actLexerProperties", false, false},
    {"actEditorOptions", true, false},    {"actKeyMapping", true, true},
    {"actUserStyles", true, true},        {"actSyntaxHighlighting", false, false},
  };
  // The states are read after an explicit UpdateActions, here and after each later change, so the
  // test does not depend on when the program would refresh them itself.
  f.Window->EditorActions()->UpdateActions();
  for (const TStateCase& c : cases) {
    QAction* action = f.Window->Action(QLatin1String(c.Name));
    // Stops before a null action is dereferenced; the second walk over the table relies on this
    // check.
    ASSERT_NE(action, nullptr) << c.Name;
    EXPECT_EQ(action->isEnabled(), c.WithEditor) << c.Name << " with an editor";
  }
  // The commands of the Edit menu follow the editor too.
  QMenu* edit = f.Window->findChild<QMenu*>(QStringLiteral("EditMenu"));
  // Finds an item by the command code in its data, so the checks do not depend on captions.
  // Returns null if the menu has no such item.
  auto command = [&](int code) -> QAction* {
    for (QAction* item : edit->actions())
      if (item->data() == code)
        return item;
    return nullptr;
  };
  ASSERT_NE(command(smCopy), nullptr);
  EXPECT_TRUE(command(smCopy)->isEnabled());
  EXPECT_TRUE(command(smUndo)->isEnabled());
  EXPECT_FALSE(command(smRedo)->isEnabled());
  // Undoing the document's change gives redo something to do, so smRedo goes from disabled to
  // enabled.
  command(smUndo)->trigger();
  f.Window->EditorActions()->UpdateActions();
  EXPECT_TRUE(command(smRedo)->isEnabled());
  EXPECT_EQ(command(smCopy)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C)) << "the window's key mapping";

  // Word wrap shows its check mark from the editor.
  QAction* wrap = f.Window->Action(QStringLiteral("actWordWrap"));
  // Set on the editor and not through the action, to show that the check mark follows the editor's
  // state.
  editor->SetWordWrap(true);
  f.Window->EditorActions()->UpdateActions();
  EXPECT_TRUE(wrap->isChecked());

  // No document: MDI view lets the last one close.
  f.Window->SetMDIView(true);
  testing::TScriptedAnswers answers({mrNo});
  // Index 0 is closed each time because the count shrinks; the loop ends only if every close
  // really removes a document.
  while (f.Window->DocumentCount() > 0) {
    f.Window->CloseDocument(f.Window->Documents(0));
    QApplication::processEvents();
  }
  // From here on frame and editor belong to a closed document, so the remaining checks go through
  // the window, the menu and the actions only.
  ASSERT_EQ(f.Window->ActiveEditor(), nullptr);
  f.Window->EditorActions()->UpdateActions();
  for (const TStateCase& c : cases)
    EXPECT_EQ(f.Window->Action(QLatin1String(c.Name))->isEnabled(), c.WithoutEditor) << c.Name << " without an editor";
  EXPECT_FALSE(command(smCopy)->isEnabled());
  EXPECT_FALSE(command(smSelectAll)->isEnabled());
  EXPECT_FALSE(wrap->isChecked());
}

TEST(ProgramActions, LexerPropertiesConfirmedMarkTheLibraryChanged)
{
  TMainWindowFixture f;
  f.Window->show();
  // Declared after the fixture, so it is destroyed before the window. The frame must therefore let
  // go of it at the end of the test.
  TSyntAnalyzer lexer;
  TEditorFrame* frame = f.Window->ActiveFrame();
  ASSERT_NE(frame, nullptr);
  frame->SetLexer(&lexer);
  f.Window->EditorActions()->UpdateActions();
  QAction* properties = f.Window->Action(QStringLiteral("actLexerProperties"));
  ASSERT_TRUE(properties->isEnabled());
  bool confirm = false;
  // The hook answers in place of the properties dialog. It reads confirm by reference, so one hook
  // serves both the cancelled and the confirmed run.
  const auto previous = TSyntAnalyzer::SetCustomizeHook([&](TSyntAnalyzer*) { return confirm; });
  properties->trigger();
  EXPECT_FALSE(f.Window->SyntaxManager()->Modified());
  confirm = true;
  properties->trigger();
  // The hook is static and would outlive this test while still referring to the local confirm, so
  // the previous one is put back.
  TSyntAnalyzer::SetCustomizeHook(previous);
  EXPECT_TRUE(f.Window->SyntaxManager()->Modified());
  frame->SetLexer(nullptr);
}

} // namespace
} // namespace zn
