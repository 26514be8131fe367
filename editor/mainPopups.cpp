// The popups beside the caret in the program: one code-template list and
// one character grid, handed to the active editor, reached from the Tools
// menu and by their editor keys (Ctrl+J and Ctrl+.).
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "services/znPopupCtrl.h"
#include <QMenu>
#include <QMenuBar>

namespace zn {

void TSyntEditMain::CreatePopups()
{
  // No templates of its own: the list shows those of the lexer at the
  // caret, by description, the word before the caret as its filter.
  FTemplatePopup = new TTemplatePopup();
  FTemplatePopup->setParent(this);
  FTemplatePopup->setObjectName(QStringLiteral("TemplatePopup1"));
  FTemplatePopup->SetOptions({ctIncludeOwn, ctIncludeLexer, ctEnableSearch, ctDisplayShortCut, ctDisplayDesc,
                              ctFiltered, ctShowCodeHint});
  FTemplatePopup->SetSortType(ctsDescription);
  FTemplatePopup->SetDropDownCount(15);
  FTemplatePopup->ToolHint()->SetActive(true);
  FCharPopup = new TznSelCharPopup();
  FCharPopup->setParent(this);
  FCharPopup->setObjectName(QStringLiteral("znSelCharPopup1"));

  QMenu* tools = menuBar()->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
  if (!tools)
    tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->addSeparator();
  AddEditorCommand(tools, nullptr, QStringLiteral("Code templates"), smCodeTemplate,
                   QKeySequence(Qt::CTRL | Qt::Key_J));
  AddEditorCommand(tools, nullptr, QStringLiteral("Select character"), smSelCharacter,
                   QKeySequence(Qt::CTRL | Qt::Key_Period));
}

void TSyntEditMain::HandPopupsTo(TCustomSyntaxMemo* editor)
{
  FTemplatePopup->SetSyntMemo(editor);
  FCharPopup->SetSyntMemo(editor);
}

} // namespace zn
