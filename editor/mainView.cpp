// The View menu (word wrap, non-printed characters, ruler), Copy As RTF in
// the Edit menu and the File menu's export of the active editor to HTML and
// RTF.
#include "EditFrm.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "main.h"
#include "dialogs/znActions.h"
#include "platform/znSafeFile.h"
#include "output/znExports.h"
#include "output/znExportsMemo.h"
#include "platform/znErrors.h"
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace zn {

namespace {

// A checkable entry that runs an editor command and shows its state.
QAction* AddToggle(QMenu* menu, const QString& caption, const char* name)
{
  // Only creates the entry; the caller connects it and keeps its check mark current, as
  // CreateViewMenu does for the ruler.
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  action->setCheckable(true);
  return action;
}

} // namespace

// EditMenu, FFileMenu and the actClose action must exist before this runs, and before must not be
// null unless a View menu is already there.
void TSyntEditMain::CreateViewMenu(QMenu* before)
{
  // One View menu, whoever made it first.
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
  // TMainTree::CreateMenus uses the same object name and also makes the menu bar the parent. Both
  // matter, because this lookup searches only below the menu bar.
  if (!view) {
    view = new QMenu(QStringLiteral("&View"), menuBar());
    view->setObjectName(QStringLiteral("ViewMenu"));
    menuBar()->insertMenu(before->menuAction(), view);
  }
  AddEditorCommand(view, nullptr, QStringLiteral("&Word Wrap"), smToggleWordWrap, {});
  // The name goes to the last action in the menu, so this must directly follow the
  // AddEditorCommand call that appended it.
  view->actions().last()->setObjectName(QStringLiteral("actWordWrap"));
  AddEditorCommand(view, nullptr, QStringLiteral("&Non-Printed Characters"), smToggleNonPrinted, {});
  view->actions().last()->setObjectName(QStringLiteral("actNonPrinted"));
  QAction* ruler = AddToggle(view, QStringLiteral("&Ruler"), "actRuler");
  // Connected to triggered, not toggled: setChecked in the aboutToShow handler below then only
  // updates the mark and does not set the ruler's visibility again.
  connect(ruler, &QAction::triggered, this, [this](bool shown) {
    if (FActiveEditor)
      FActiveEditor->HorzRuler()->SetVisible(shown);
  });
  // The entries show the active editor's state when the menu opens.
  connect(view, &QMenu::aboutToShow, this, [this, ruler] {
    // UpdateActions refreshes the command entries, but the ruler is no editor command and is set
    // by hand. Without an active editor it is disabled and unchecked.
    UpdateActions();
    ruler->setEnabled(FActiveEditor != nullptr);
    ruler->setChecked(FActiveEditor && FActiveEditor->HorzRuler()->Visible());
  });

  QMenu* edit = findChild<QMenu*>(QStringLiteral("EditMenu"));
  AddEditorCommand(edit, nullptr, QStringLiteral("Copy As &RTF"), smCopyAsRTF, {});
  edit->actions().last()->setObjectName(QStringLiteral("actCopyAsRTF"));

  QMenu* exportMenu = new QMenu(QStringLiteral("&Export"), FFileMenu);
  exportMenu->setObjectName(QStringLiteral("ExportMenu"));
  // Both inserts go directly before Close, so the order becomes Export, separator, Close.
  FFileMenu->insertMenu(Action(QStringLiteral("actClose")), exportMenu);
  FFileMenu->insertSeparator(Action(QStringLiteral("actClose")));
  for (const bool html : {true, false}) {
    QAction* action = NewExportAction(html);
    action->setText(html ? QStringLiteral("&HTML ...") : QStringLiteral("&RTF ..."));
    action->setObjectName(html ? QStringLiteral("actExportHTML") : QStringLiteral("actExportRTF"));
    exportMenu->addAction(action);
  }
  connect(exportMenu, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateActions);
}

// Returns true only once the export has finished; no active editor, a cancelled dialog and a
// failed export all give false.
bool TSyntEditMain::ExportActiveEditor(const QString& format)
{
  if (!FActiveEditor)
    return false;
  // Anything other than exactly "html" is exported as RTF.
  const bool html = format == QLatin1String("html");
  const QString filter = html ? QStringLiteral("HTML page|*.html;*.htm") : QStringLiteral("Rich Text Format|*.rtf");
  TEditorFrame* frame = FrameOf(FActiveEditor);
  // The suggestion drops the folder and only the last suffix: "notes.v2.txt" becomes
  // "notes.v2.html". An untitled document, or an editor without a frame, starts with an empty
  // name.
  QString fileName = frame && !frame->IsUntitled()
                       ? QFileInfo(frame->FileName()).completeBaseName() + (html ? QStringLiteral(".html") : QStringLiteral(".rtf"))
                       : QString();
  int filterIndex = 1;
  bool chosen = false;
  // A set hook replaces the file dialog, and its result decides whether to go on. The format stays
  // the one the caller asked for, whatever filter or suffix is picked.
  if (SaveDialogHook) {
    chosen = SaveDialogHook(fileName, filterIndex, filter);
  } else {
    fileName = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), fileName,
                                            html ? QStringLiteral("HTML page (*.html *.htm)") : QStringLiteral("Rich Text Format (*.rtf)"));
    // An empty name means the dialog was cancelled, so this is tested before the name is resolved.
    chosen = !fileName.isEmpty();
    fileName = ResolveDecodedFileName(fileName);
  }
  if (!chosen)
    return false;
  // A failed export is shown to the user here and does not reach the caller as an exception.
  try {
    ExportEditorText(*FActiveEditor, html, fileName);
  } catch (const std::exception& e) {
    ShowException(e);
    return false;
  }
  return true;
}

} // namespace zn
