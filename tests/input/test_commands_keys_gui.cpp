// The editor's default context menu follows the items of its key mapping:
// the assigned one, else the process-wide default mapping.
#include "editor/znCmdConst.h"
#include "input/znSyntMemoKeys.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// The captions of the menu a context-menu request on the editor opens.
QStringList ContextMenuCaptions(TSyntaxMemo& memo)
{
  memo.resize(200, 100);
  memo.show();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), memo.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(memo.viewport(), &event);
  QStringList texts;
  QMenu* menu = memo.findChild<QMenu*>();
  if (!menu)
    return texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator())
      texts << a->text();
  menu->close();
  return texts;
}

} // namespace

TEST(CommandKeys, ContextMenuShowsTheMappingsCaptionsOfItsItems)
{
  TSyntKeyMapping mapping;
  mapping.LoadDefaults();
  mapping.Items()->ItemByCommand(smCopy)->SetCaption(QStringLiteral("Copy it"));
  delete mapping.Items()->ItemByCommand(smRedo);
  TSyntaxMemo memo;
  memo.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&mapping));
  EXPECT_EQ(ContextMenuCaptions(memo), (QStringList{"&Undo", "Cu&t", "Copy it", "&Paste", "&Delete", "Select &All"}));
}

TEST(CommandKeys, WithoutAMappingTheContextMenuShowsTheDefaultMappingsCaptions)
{
  TznCommandItem* copy = DefaultKeyMapping()->ItemByCommand(smCopy);
  const QString caption = copy->Caption();
  const auto restore = qScopeGuard([&] { copy->SetCaption(caption); });
  copy->SetCaption(QStringLiteral("Copy that"));
  TSyntaxMemo memo;
  EXPECT_EQ(ContextMenuCaptions(memo),
            (QStringList{"&Undo", "&Redo", "Cu&t", "Copy that", "&Paste", "&Delete", "Select &All"}));
}
