// The Language menu: one radio item per translation file beside the
// program, the run-time switch between them, and the menu entry of the
// lexer library dialog.
#include "main.h"
#include "dialogs/znActions.h"
#include "dialogs/znLexLibDlg.h"
#include "dialogs/znLocalizerDlg.h"
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "services/znLocalizer.h"
#include "syntax/znSyntManager.h"
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace zn {

namespace {

const QString kDefaultItem = QStringLiteral("Default");

QString WithoutAmpersands(QString caption) { return caption.remove(u'&'); }

// A translation's name: its file name up to the first ".".
QString LanguageName(const QAction* item) { return QFileInfo(item->data().toString()).fileName().section(u'.', 0, 0); }

// The translation files name the menus of the window; a menu without a
// name is called after its title, as "&File" becomes "File1".
void NameMenus(QMenu* menu)
{
  if (menu->objectName().isEmpty()) {
    QString name = WithoutAmpersands(menu->title()).remove(u' ').remove(u'.');
    if (!name.isEmpty())
      menu->setObjectName(name + u'1');
  }
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu())
      NameMenus(sub);
}

} // namespace

void TSyntEditMain::CreateLanguageMenu()
{
  InstallLexerLibraryDialog();
  QMenu* options = findChild<QMenu*>(QStringLiteral("OptionsMenu"));
  Q_ASSERT(options);
  QAction* library = AddCompanionAction(new TznCustomizeLexerLib(this), "actLexerLibrary",
                                       QStringLiteral("Lexer &Library ..."), FSyntaxManager);
  options->addAction(library);

  FLanguageMenu = options->addMenu(QStringLiteral("&Language"));
  FLanguageMenu->setObjectName(QStringLiteral("Language1"));
  auto* group = new QActionGroup(FLanguageMenu);
  auto addItem = [this, group](const QString& caption, const QString& file) {
    QAction* item = FLanguageMenu->addAction(caption);
    item->setCheckable(true);
    item->setData(file);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] {
      try {
        ChooseLanguage(item);
      } catch (const std::exception& e) {
        ShowException(e);
      }
    });
    return item;
  };
  addItem(kDefaultItem, QString())->setChecked(true);
  // The program folder's translations; an installed program keeps them in
  // its data folder.
  for (const QString& folder : {FFiles.ProgramFolder(), FFiles.DataFolder()}) {
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
    if (folder.isEmpty() || files.isEmpty())
      continue;
    FLanguageMenu->addSeparator();
    for (const QFileInfo& file : files)
      addItem(u'&' + file.fileName().section(u'.', 0, 0), file.absoluteFilePath());
    break;
  }
  FLanguageMenu->addSeparator();
  // The translation editor works on the translation last chosen; it has
  // nothing to edit before the first choice.
  QAction* edit = FLanguageMenu->addAction(QStringLiteral("Edit Localization"));
  edit->setObjectName(QStringLiteral("EditLocalization1"));
  edit->setEnabled(false);
  connect(edit, &QAction::triggered, this, [this] {
    if (FLocalizer && !FLocalizer->FileName().isEmpty())
      EditLocalization(*FLocalizer, FLocalizer->FileName(), this);
  });
}

void TSyntEditMain::ChooseLanguage(QAction* item)
{
  Q_ASSERT(item);
  if (item->data().toString().isEmpty()) {
    if (FLocalizer)
      FLocalizer->SetEnabled(false);
    item->setChecked(true);
    MessageDlg(QStringLiteral("Restart editor to apply default localization."), mtInformation, mbOK);
    return;
  }
  if (!FLocalizer) {
    FLocalizer = new TznLocalizer(this);
    FLocalizer->setObjectName(QStringLiteral("znLocalizer1"));
    // The shipped translations carry the texts the program sets while it
    // runs in their dictionary.
    FLocalizer->SetOptions(loAutoLocalize | loUseDictionary);
  }
  FLocalizer->SetFileName(item->data().toString());
  if (QAction* edit = FLanguageMenu->findChild<QAction*>(QStringLiteral("EditLocalization1")))
    edit->setEnabled(true);
  for (QAction* action : menuBar()->actions())
    if (QMenu* menu = action->menu())
      NameMenus(menu);
  FLocalizer->SetEnabled(false);
  FLocalizer->SetEnabled(true);
  // The lexer menu makes its plain-text entry itself.
  FSyntaxManager->SetMenuPlainText(FLocalizer->Translate(QStringLiteral("Plain Text")));
  item->setChecked(true);
  if (FActiveEditor)
    UpdateStatusBar(FActiveEditor);
}

QString TSyntEditMain::Language() const
{
  if (!FLanguageMenu)
    return {};
  for (QAction* item : FLanguageMenu->actions())
    if (item->isCheckable() && item->isChecked() && !item->data().toString().isEmpty())
      return LanguageName(item);
  return {};
}

void TSyntEditMain::SetLanguage(const QString& value)
{
  if (!FLanguageMenu)
    return;
  const QList<QAction*> items = FLanguageMenu->actions();
  for (QAction* item : items)
    if (item->isCheckable() && !item->data().toString().isEmpty() &&
        LanguageName(item).compare(value, Qt::CaseInsensitive) == 0) {
      ChooseLanguage(item);
      return;
    }
  for (QAction* item : items)
    if (item->isCheckable() && item->data().toString().isEmpty())
      item->setChecked(true);
}

QString TSyntEditMain::Translated(const QString& text) const
{
  return FLocalizer ? FLocalizer->Translate(text) : text;
}

} // namespace zn
