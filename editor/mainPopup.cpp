// What the program adds to the context menu of every editor: the
// bookmark submenus and the multi-replace groups. (Spelling suggestions
// come from mainSpell.cpp.)
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "main.h"
#include "znProgramImages.h"
#include <QAction>
#include <QMenu>
#include <QPixmap>

namespace zn {

void TSyntEditMain::AddEditorPopupItems(TCustomSyntaxMemo* editor, QMenu* menu)
{
  menu->addSeparator();
  QMenu* toggle = menu->addMenu(QStringLiteral("Toggle bookmarks"));
  toggle->setObjectName(QStringLiteral("ToggleBookmarksMenu"));
  QMenu* go = menu->addMenu(QStringLiteral("Goto bookmarks"));
  go->setObjectName(QStringLiteral("GotoBookmarksMenu"));
  const std::vector<QImage>& images = ProgramImages();
  for (int n = 0; n < 10; ++n) {
    const QString caption = QStringLiteral("Bookmark %1").arg(n);
    const QIcon icon(QPixmap::fromImage(images[size_t(imgBookmark0 + n)]));
    const bool set = editor->Bookmarks().GetBookmark(n) >= 0;
    QAction* t = toggle->addAction(icon, caption);
    t->setCheckable(true);
    t->setChecked(set);
    connect(t, &QAction::triggered, editor, [editor, n] { editor->ExecCommand(smToggleBookmark0 + n); });
    QAction* g = go->addAction(icon, caption);
    g->setCheckable(true);
    g->setChecked(set);
    g->setEnabled(set);
    connect(g, &QAction::triggered, editor, [editor, n] { editor->ExecCommand(smGotoBookmark0 + n); });
  }
  // The multi-replace groups, enabled where they can run on this editor.
  if (FMultiReplaceMenu && FMultiReplaceMenu->menuAction()->isVisible()) {
    UpdateMultiReplaceMenu();
    menu->addMenu(FMultiReplaceMenu);
  }
}

} // namespace zn
