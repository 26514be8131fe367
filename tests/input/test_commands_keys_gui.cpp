// The editor's default context menu follows the items of its key mapping.
#include "editor/znCmdConst.h"
#include "input/znSyntMemoKeys.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>

using namespace zn;

TEST(CommandKeys, ContextMenuShowsTheMappingsCaptionsOfItsItems)
{
  TSyntKeyMapping mapping;
  mapping.LoadDefaults();
  mapping.Items()->ItemByCommand(smCopy)->SetCaption(QStringLiteral("Copy it"));
  delete mapping.Items()->ItemByCommand(smRedo);
  TSyntaxMemo memo;
  memo.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&mapping));
  memo.resize(200, 100);
  memo.show();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), memo.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(memo.viewport(), &event);
  QMenu* menu = memo.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator())
      texts << a->text();
  EXPECT_EQ(texts, (QStringList{"&Undo", "Cu&t", "Copy it", "&Paste", "&Delete", "Select &All"}));
  menu->close();
}
