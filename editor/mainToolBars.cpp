// The buttons of the Edit toolbar beyond undo, clipboard and indentation,
// the user-range buttons and the Search toolbar: each is an editor action
// on the active editor.
#include "dialogs/znActions.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "platform/gui/znActionList.h"
#include "znToolBar.h"
#include <QPainter>
#include <QToolBar>

namespace zn {

namespace {

struct TBarCommand
{
  const char* Caption;
  int Command; // 0: a separator; -1: Sync Edit
  const char* Picture;
};

const TBarCommand kEditCommands[] = {
  {nullptr, 0, nullptr},
  {"Word wrap", smToggleWordWrap, "\u21b5"},
  {"Show non printed", smToggleNonPrinted, "\u00b7\u00b6"},
  {"Toggle Folding", smToggleFolding, "\u229f"},
  {nullptr, 0, nullptr},
  {"Comment Lines", smCommentLines, "//"},
  {"Uncomment Lines", smUncommentLines, "/\u00d7"},
  {nullptr, 0, nullptr},
  {"&Ascending", smSortAscending, "A\u2193"},
  {"&Descending", smSortDescending, "Z\u2193"},
  {nullptr, 0, nullptr},
  {"Moves lines up", smMoveLinesUp, "\u21e1"},
  {"Moves lines down", smMoveLinesDown, "\u21e3"},
};

const TBarCommand kSearchCommands[] = {
  {"&Find...", smSearchDialog, "F"},
  {"&Replace ...", smReplaceDialog, "R"},
  {"Incremental Search", smIncSearch, "I"},
  {nullptr, 0, nullptr},
  {"Find Current Word Next", smFindCurWordNext, "W\u2192"},
  {"Find Current Word Prior", smFindCurWordPrior, "\u2190W"},
  {nullptr, 0, nullptr},
  {"Sync Edit", -1, "\u21c4"},
};

// The user-range buttons: the editor actions of the Edit menu's User
// Range entries, by name; a null name is a separator.
const char* const kRangeActions[][2] = {
  {"actUserRangeCollapsable", "\u229f"},
  {"actUserRangeTopLine", "\u203e"},
  {"actUserRangeBottomLine", "_"},
  {"actUserRangeLineHighlight", "\u2261"},
  {nullptr, nullptr},
  {"actUserRangeDelete", "\u2715"},
};

// A small picture of a few characters, so the buttons stay narrow.
QIcon TextIcon(const char* picture)
{
  QPixmap pixmap(24, 20);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(QColor(40, 40, 40));
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromUtf8(picture));
  return QIcon(pixmap);
}

} // namespace

QAction* TSyntEditMain::CommandAction(int command)
{
  for (TznCustomAction* action : EditorActions()->Actions())
    if (action->data().isValid() && action->data().toInt() == command)
      return action;
  return NewEditorAction(command);
}

// The buttons are the editor actions the menus show (or new ones for
// commands no menu has), so a button enables and checks itself with its
// menu entry when the interface is idle.
void TSyntEditMain::CreateToolBarCommands()
{
  const auto button = [](QToolBar* bar, QAction* action, const char* caption, const char* picture) {
    if (action->text().isEmpty())
      action->setText(QString::fromLatin1(caption));
    if (action->icon().isNull())
      action->setIcon(TextIcon(picture));
    bar->addAction(action);
  };
  const auto fill = [&](QToolBar* bar, const auto& commands) {
    for (const TBarCommand& c : commands) {
      if (!c.Caption)
        bar->addSeparator();
      else if (c.Command < 0)
        button(bar, findChild<QAction*>(QStringLiteral("actSyncEditMode")), c.Caption, c.Picture);
      else
        button(bar, CommandAction(c.Command), c.Caption, c.Picture);
    }
  };
  if (auto* edit = findChild<TznToolBar*>(QStringLiteral("ToolBar1")))
    fill(edit, kEditCommands);
  if (auto* ranges = findChild<TznToolBar*>(QStringLiteral("ToolBar3"))) {
    QAction* combo = ranges->actions().value(0);
    for (const auto& [name, picture] : kRangeActions) {
      if (!name) {
        ranges->insertSeparator(combo);
        continue;
      }
      QAction* action = findChild<QAction*>(QLatin1String(name));
      Q_ASSERT(action);
      action->setIcon(TextIcon(picture));
      ranges->insertAction(combo, action);
    }
    ranges->insertSeparator(combo);
  }
  auto* search = new TznToolBar(QStringLiteral("Search"), this);
  search->setObjectName(QStringLiteral("ToolBar4"));
  addToolBar(search);
  fill(search, kSearchCommands);
  EditorActions()->UpdateActions();
}

} // namespace zn
