// The six toolbars of the main window and the editor commands on the Edit
// and Search toolbars.
#include "EditFrm.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znUserRanges.h"
#include "main.h"
#include "znProgramTestKit.h"
#include "znToolBar.h"
#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TMainWindowFixture;

// A button by the command its action runs, or by the action's name.
QAction* Button(TznToolBar* bar, int command)
{
  for (QAction* action : bar->actions())
    if (action->data().isValid() && action->data().toInt() == command)
      return action;
  ADD_FAILURE() << "no button of command " << command;
  return nullptr;
}

QAction* Button(TznToolBar* bar, const char* name)
{
  for (QAction* action : bar->actions())
    if (action->objectName() == QLatin1String(name))
      return action;
  ADD_FAILURE() << "no button " << name;
  return nullptr;
}

// What opening the Edit menu does.
void Refresh(TMainWindowFixture& f)
{
  emit f.Window->findChild<QMenu*>(QStringLiteral("EditMenu"))->aboutToShow();
}

TEST(ToolBars, SixToolBarsByTheirCaptions)
{
  TMainWindowFixture f;
  const char* captions[] = {"Edit", "Main", "User ranges", "Search", "Macros", "Formatting"};
  for (int i = 0; i < 6; ++i) {
    auto* bar = f.Window->findChild<TznToolBar*>(QStringLiteral("ToolBar%1").arg(i + 1));
    ASSERT_TRUE(bar) << i + 1;
    EXPECT_EQ(bar->windowTitle(), QLatin1String(captions[i]));
  }
  auto* format = f.Window->findChild<TznToolBar*>(QStringLiteral("ToolBar6"));
  QStringList buttons;
  for (QAction* action : format->actions())
    if (!action->isSeparator() && !action->text().isEmpty())
      buttons << action->text();
  EXPECT_EQ(buttons, (QStringList{"Formatting", "Bold", "Italic", "Underline", "Strikeout", "Background Color",
                                  "Font Color", "Clear in selection"}));
}

TEST(ToolBars, EditAndSearchButtonsRunTheActiveEditorsCommands)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("b\r\nc\r\na\r\n"));
  f.Window->ActivateDocument(frame);
  TSyntaxMemo* editor = frame->EditorMaster();
  auto* edit = f.Window->findChild<TznToolBar*>(QStringLiteral("ToolBar1"));
  auto* search = f.Window->findChild<TznToolBar*>(QStringLiteral("ToolBar4"));
  ASSERT_TRUE(edit && search);

  QAction* wrap = Button(edit, smToggleWordWrap);
  ASSERT_TRUE(wrap);
  EXPECT_FALSE(wrap->isChecked());
  wrap->trigger();
  EXPECT_TRUE(editor->WordWrap());
  EXPECT_TRUE(wrap->isChecked());

  editor->SelectAll();
  QAction* ascending = Button(edit, smSortAscending);
  ASSERT_TRUE(ascending);
  ascending->trigger();
  EXPECT_EQ(editor->Text(), QStringLiteral("a\r\nb\r\nc\r\n"));

  for (int command : {smSearchDialog, smReplaceDialog, smIncSearch, smFindCurWordNext, smFindCurWordPrior})
    EXPECT_TRUE(Button(search, command)) << command;
  EXPECT_TRUE(Button(search, "actSyncEditMode"));
  // A button is the very action its menu entry is, so both show one state.
  EXPECT_EQ(wrap, f.Window->findChild<QAction*>(QStringLiteral("actWordWrap")));

  // The user-range buttons make a range over the selection and switch its
  // properties; Delete range takes it away.
  auto* ranges = f.Window->findChild<TznToolBar*>(QStringLiteral("ToolBar3"));
  ASSERT_TRUE(ranges);
  editor->SetSelection(0, 4);
  Refresh(f);
  QAction* collapsible = Button(ranges, "actUserRangeCollapsable");
  ASSERT_TRUE(collapsible && collapsible->isEnabled());
  collapsible->trigger();
  ASSERT_EQ(editor->UserRanges()->Count(), 1);
  EXPECT_TRUE(editor->UserRanges()->Items(0)->Collapsable());
  EXPECT_TRUE(collapsible->isChecked());
  Button(ranges, "actUserRangeTopLine")->trigger();
  EXPECT_TRUE(editor->UserRanges()->Items(0)->LineBreaks().testFlag(lbbTop));
  EXPECT_EQ(editor->UserRanges()->Count(), 1) << "the range at the caret is reused";
  // The states follow at the next idle pass: Delete is enabled only now
  // that there is a range at the caret.
  Refresh(f);
  Button(ranges, "actUserRangeDelete")->trigger();
  EXPECT_EQ(editor->UserRanges()->Count(), 0);
  editor->ResetSelection();
  Refresh(f);
  EXPECT_FALSE(collapsible->isEnabled()) << "no range at the caret and nothing selected";

  // Without an active editor every command button is disabled (the Edit
  // menu refreshes the states when it opens).
  f.Window->SetActiveEditor(nullptr);
  Refresh(f);
  EXPECT_FALSE(Button(edit, smMoveLinesUp)->isEnabled());
  EXPECT_FALSE(Button(search, smSearchDialog)->isEnabled());
}

} // namespace
} // namespace zn
