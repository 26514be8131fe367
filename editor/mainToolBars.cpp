// The buttons of the Edit toolbar beyond undo, clipboard and indentation,
// the user-range buttons and the Search toolbar: each works on the active
// editor and is enabled by what it can do there.
#include "editor/znCmdConst.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znUserRanges.h"
#include "main.h"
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

constexpr const char* kBarCommandProperty = "znBarCommand";
constexpr const char* kRangeProperty = "znRangeProperty";

// The user-range buttons: a property of the range at the caret (made over
// the selection when there is none), or the range's deletion.
enum TRangeButton : int { rbCollapsable, rbTopLine, rbBottomLine, rbHighlight, rbDelete };
struct TRangeCommand
{
  const char* Caption;
  TRangeButton Button;
  const char* Picture;
};
const TRangeCommand kRangeCommands[] = {
  {"Make collapsible", rbCollapsable, "\u229f"},
  {"Range top line", rbTopLine, "\u203e"},
  {"Range bottom line", rbBottomLine, "_"},
  {"Highlight lines", rbHighlight, "\u2261"},
};

bool HasProperty(const TUserRange& range, TRangeButton button)
{
  switch (button) {
  case rbCollapsable: return range.Collapsable();
  case rbTopLine: return range.LineBreaks().testFlag(lbbTop);
  case rbBottomLine: return range.LineBreaks().testFlag(lbbBottom);
  case rbHighlight: return range.HighlightLines();
  case rbDelete: break;
  }
  return false;
}

void SetProperty(TUserRange& range, TRangeButton button, bool on)
{
  switch (button) {
  case rbCollapsable: range.SetCollapsable(on); break;
  case rbTopLine: range.SetLineBreaks(range.LineBreaks().setFlag(lbbTop, on)); break;
  case rbBottomLine: range.SetLineBreaks(range.LineBreaks().setFlag(lbbBottom, on)); break;
  case rbHighlight: range.SetHighlightLines(on); break;
  case rbDelete: break;
  }
}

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

void TSyntEditMain::CreateToolBarCommands()
{
  const auto fill = [this](QToolBar* bar, const auto& commands) {
    for (const TBarCommand& c : commands) {
      if (!c.Caption) {
        bar->addSeparator();
        continue;
      }
      const int command = c.Command;
      auto* action = new QAction(QString::fromLatin1(c.Caption), bar);
      action->setProperty(kBarCommandProperty, command);
      action->setIcon(TextIcon(c.Picture));
      action->setCheckable(command == smToggleWordWrap || command == smToggleNonPrinted || command == smToggleFolding);
      connect(action, &QAction::triggered, this, [this, command] {
        if (!FActiveEditor)
          return;
        if (command < 0)
          FActiveEditor->SyncEditing()->StartSyncEdit();
        else
          FActiveEditor->ExecCommand(command);
        UpdateToolBarCommands();
      });
      bar->addAction(action);
    }
  };
  if (auto* edit = findChild<TznToolBar*>(QStringLiteral("ToolBar1")))
    fill(edit, kEditCommands);
  if (auto* ranges = findChild<TznToolBar*>(QStringLiteral("ToolBar3"))) {
    QAction* combo = ranges->actions().value(0);
    for (const TRangeCommand& c : kRangeCommands)
      ranges->insertAction(combo, RangeAction(ranges, QString::fromLatin1(c.Caption), c.Button, c.Picture));
    ranges->addSeparator();
    ranges->addAction(RangeAction(ranges, QStringLiteral("Delete range"), rbDelete, "\u2715"));
  }
  auto* search = new TznToolBar(QStringLiteral("Search"), this);
  search->setObjectName(QStringLiteral("ToolBar4"));
  addToolBar(search);
  fill(search, kSearchCommands);
  UpdateToolBarCommands();
}

QAction* TSyntEditMain::RangeAction(QObject* parent, const QString& caption, int button, const char* picture)
{
  auto* action = new QAction(caption, parent);
  action->setProperty(kRangeProperty, button);
  action->setIcon(TextIcon(picture));
  action->setCheckable(button != rbDelete);
  connect(action, &QAction::triggered, this, [this, button] {
    if (!FActiveEditor)
      return;
    TUserRanges& ranges = *FActiveEditor->UserRanges();
    TUserRange* range = ranges.UserRangeAt(FActiveEditor->CaretStrPos());
    if (button == rbDelete) {
      if (range)
        ranges.Delete(range->Index());
    } else {
      if (!range && FActiveEditor->HaveSelection())
        range = FActiveEditor->AddUserRangeFromSelection(false, QString(), {});
      if (range)
        SetProperty(*range, TRangeButton(button), !HasProperty(*range, TRangeButton(button)));
    }
    FActiveEditor->viewport()->update();
    UpdateToolBarCommands();
  });
  return action;
}

void TSyntEditMain::UpdateToolBarCommands()
{
  if (auto* ranges = findChild<TznToolBar*>(QStringLiteral("ToolBar3")))
    for (QAction* action : ranges->actions()) {
      const QVariant button = action->property(kRangeProperty);
      if (!button.isValid())
        continue;
      const TUserRange* range =
        FActiveEditor ? FActiveEditor->UserRanges()->UserRangeAt(FActiveEditor->CaretStrPos()) : nullptr;
      const bool canCreate = FActiveEditor && FActiveEditor->HaveSelection() && button.toInt() != rbDelete;
      action->setEnabled(range || canCreate);
      action->setChecked(range && HasProperty(*range, TRangeButton(button.toInt())));
    }
  for (const char* name : {"ToolBar1", "ToolBar4"}) {
    auto* bar = findChild<TznToolBar*>(QLatin1String(name));
    if (!bar)
      continue;
    for (QAction* action : bar->actions()) {
      const QVariant command = action->property(kBarCommandProperty);
      if (!command.isValid())
        continue;
      const int c = command.toInt();
      action->setEnabled(FActiveEditor
                         && (c < 0 ? FActiveEditor->HaveSelection() : FActiveEditor->IsCommandEnabled(c, nullptr)));
      if (c == smToggleWordWrap)
        action->setChecked(FActiveEditor && FActiveEditor->WordWrap());
      else if (c == smToggleNonPrinted)
        action->setChecked(FActiveEditor && FActiveEditor->NonPrinted()->Visible());
      else if (c == smToggleFolding)
        action->setChecked(FActiveEditor && !FActiveEditor->DisableFolding());
    }
  }
}

} // namespace zn
