// The customization dialogs of the program: editor options, key mapping
// and user styles in the Options menu, the lexer's styles in the Lexer
// menu. Each dialog edits a copy; what OK assigns is saved at shut-down
// with the settings (options, keys), the user style file or the lexer
// library.
#include "dialogs/znActions.h"
#include "dialogs/znEditorOptionsDlg.h"
#include "dialogs/znKeyMapDlg.h"
#include "dialogs/znStylesDlg.h"
#include "input/znKeyMap.h"
#include "main.h"
#include "services/znPropManager.h"
#include "syntax/znSyntManager.h"
#include <QMenu>

namespace zn {

void TSyntEditMain::CreateCustomizeActions()
{
  InstallKeyMappingDialog();
  InstallStylesDialogs();
  // The options go to the hidden template editor, which the settings file
  // stores, and from it to every document's editors.
  InstallEditorOptionsDialog([this](const TEditorOptionsDlg& dialog, TCustomSyntaxMemo&) {
    dialog.ApplyTo(*FTemplateEditor);
    FPropsManager1->ApplyTemplate();
  });

  auto* highlighting = new TznCustomizeSyntaxHighlightingAction(this);
  highlighting->setObjectName(QStringLiteral("actSyntaxHighlighting"));
  highlighting->setText(QStringLiteral("&Syntax Highlighting ..."));
  // The library is saved at exit when one of its lexers changed.
  highlighting->OnExecuteOK = [this](QObject*) { FSyntaxManager->SetModified(true); };
  EditorActions()->Add(highlighting);
  FLexerMenu->addAction(highlighting);

  QMenu* options = findChild<QMenu*>(QStringLiteral("OptionsMenu"));
  options->addSeparator();
  options->addAction(AddCompanionAction(new TznCustomizeEditorOptionsAction(this), "actEditorOptions",
                                        QStringLiteral("&Editor Options ..."), nullptr));
  options->addAction(AddCompanionAction(new TznCustomizeKeyMappingAction(this), "actKeyMapping",
                                        QStringLiteral("&Key Mapping ..."), FKeyMapping));
  options->addAction(AddCompanionAction(new TznCustomizeUserStylesAction(this), "actUserStyles",
                                        QStringLiteral("&User Styles ..."), FSyntStyles));
}

} // namespace zn
