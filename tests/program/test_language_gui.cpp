/*
 * Runs the whole main window on a temporary program folder with two translation files and checks
 * what a change of language does to menus, actions, dialogs and the stored settings. The fixture
 * writes the translations first and then builds the window, whose Language menu offers them. Tests
 * choose a language with SetLanguage or through the menu's Default item and then read the captions
 * back from the live widgets. Modal dialogs are examined from code that runs inside their own
 * event loop, which must also close them so that the triggering call returns.
 */
#include "dialogs/znEditorOptionsDlg.h"
#include "dialogs/znKeyMapDlg.h"
#include "dialogs/znLexLibDlg.h"
#include "dialogs/znLocalizerDlg.h"
#include "platform/gui/znActionList.h"
#include "services/znLocalizer.h"
#include "services/znPropManager.h"
#include "syntax/znSyntManager.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

namespace zn {
namespace {

using testing::TMainWindowFixture;
using testing::TScriptedAnswers;

QByteArray ShippedGerman() { return testing::ShippedFile(QStringLiteral("Deutsch.lng")); }

// Captions of the visible menus in bar order, with their ampersands, so expected titles are
// written with the ampersand too.
QStringList MenuTitles(QMenuBar* bar)
{
  QStringList titles;
  for (QAction* action : bar->actions())
    if (action->isVisible())
      titles << action->text();
  return titles;
}

// A program folder with the shipped German translation and a small one.
struct Language : ::testing::Test
{
  // The translation files have to be in the folder before the window is built on it. An empty
  // shipped translation ends the set-up at once, before tests could run against a menu without
  // German.
  void SetUp() override
  {
    const QByteArray german = ShippedGerman();
    ASSERT_FALSE(german.isEmpty());
    Fixture.Folder.Write(QStringLiteral("Deutsch.lng"), german);
    // The menu shows this file as Mini, the part before the first dot. Its last line has neither a
    // dot nor an equals sign, and the caption above it must take effect all the same.
    Fixture.Folder.Write(QStringLiteral("Mini.v2.lng"), "1\r\nTSyntEditMain.File1.Caption=&Fichier\r\nno dot line\r\n");
    Fixture.Window = std::make_unique<TSyntEditMain>(TProgramFiles(Fixture.Folder.Program()));
  }
  TSyntEditMain& Window() { return *Fixture.Window; }
  // Finds an item by its present caption, ampersand included, and returns null when there is none.
  // Captions follow the language, so an item may need another name after a switch.
  QAction* Item(const QString& caption)
  {
    for (QAction* item : Window().LanguageMenu()->actions())
      if (item->text() == caption)
        return item;
    return nullptr;
  }
  // The first item, whatever the translation calls it.
  QAction* DefaultItem() { return Window().LanguageMenu()->actions().value(0); }
  // Separators appear as a dash, so one comparison covers the captions, their order and their
  // grouping.
  QStringList Items()
  {
    QStringList captions;
    for (QAction* item : Window().LanguageMenu()->actions())
      captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
  }
  TMainWindowFixture Fixture;
};

// With no language chosen, the Default item is the checked one and Language() is empty.
TEST_F(Language, MenuListsTheTranslationFiles)
{
  EXPECT_EQ(Items(), (QStringList{"Default", "-", "&Deutsch", "&Mini", "-", "Edit Localization"}));
  EXPECT_TRUE(DefaultItem()->isChecked());
  EXPECT_EQ(Window().Language(), QString());
}

TEST_F(Language, ChoosingGermanTranslatesTheRunningProgram)
{
  Window().show();
  // The name is given in lower case, yet Language() reports it in the spelling of the file name.
  Window().SetLanguage(QStringLiteral("deutsch"));
  EXPECT_EQ(Window().Language(), QStringLiteral("Deutsch"));
  EXPECT_TRUE(Item(QStringLiteral("&Deutsch"))->isChecked());
  EXPECT_FALSE(DefaultItem()->isChecked());
  EXPECT_EQ(DefaultItem()->text(), QStringLiteral("Standard"));
  const QStringList titles = MenuTitles(Window().menuBar());
  EXPECT_TRUE(titles.contains(QStringLiteral("&Datei")));
  EXPECT_TRUE(titles.contains(QStringLiteral("&Bearbeiten")));
  EXPECT_TRUE(titles.contains(QStringLiteral("&Hilfe")));
  EXPECT_EQ(Window().Action(QStringLiteral("actSave"))->text(), QStringLiteral("&Speichern"));
  EXPECT_EQ(Window().findChild<QToolBar*>(QStringLiteral("ToolBar2"))->windowTitle(), QStringLiteral("Haupt"));
  // Through the dictionary: the editor commands and the status bar.
  QStringList editCommands;
  for (QAction* action : Window().findChild<QMenu*>(QStringLiteral("EditMenu"))->actions())
    editCommands << action->text();
  EXPECT_TRUE(editCommands.contains(QStringLiteral("&Rückgängig")));
  // The File menu's encoding submenus and their named items.
  EXPECT_EQ(Window().findChild<QMenu*>(QStringLiteral("CharacterSetMenu"))->title(), QStringLiteral("Zeichensatz"));
  EXPECT_EQ(Window().findChild<QMenu*>(QStringLiteral("CodePageMenu"))->title(), QStringLiteral("Codeseite"));
  QStringList charsets;
  for (QAction* action : Window().findChild<QMenu*>(QStringLiteral("CharacterSetMenu"))->actions())
    charsets << action->text();
  EXPECT_TRUE(charsets.contains(QStringLiteral("Kyrillisch")));
  ASSERT_NE(Window().ActiveEditor(), nullptr);
  // The insertion marks the document modified, which is the state the first panel has to name. The
  // status bar is then updated directly, so the check does not depend on when the window would do
  // it.
  Window().ActiveEditor()->InsertText(QStringLiteral("x"));
  Window().UpdateStatusBar(Window().ActiveEditor());
  EXPECT_EQ(Window().StatusPanel(1)->text(), QStringLiteral("Geändert"));
  EXPECT_EQ(Window().StatusPanel(2)->text(), QStringLiteral("Einfügen"));
  // The library's menu names its plain-text entry anew.
  EXPECT_EQ(Window().SyntaxManager()->MenuPlainText(), QStringLiteral("Reiner Text"));

  // Pictures are taken only when the environment variable names a folder; an ordinary run skips
  // this block.
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty()) {
    Window().ActiveEditor()->InsertText(QStringLiteral("\nHallo Welt"));
    Window().resize(900, 500);
    QTest::qWait(100);
    QPixmap shot = Window().grab();
    // The File menu open under its title, as a user sees it.
    QMenu* file = Window().findChild<QMenu*>(QStringLiteral("File1"));
    // An open menu is a window of its own and is not part of the main window's grab. It is
    // therefore opened below its title in screen coordinates, grabbed separately and painted at
    // the same corner in window coordinates.
    file->popup(Window().menuBar()->mapToGlobal(Window().menuBar()->actionGeometry(file->menuAction()).bottomLeft()));
    QTest::qWait(100);
    QPainter painter(&shot);
    painter.drawPixmap(Window().menuBar()->mapTo(&Window(), Window().menuBar()->actionGeometry(file->menuAction()).bottomLeft()),
                       file->grab());
    painter.end();
    file->hide();
    shot.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("german_main_window.png")));
  }
}

TEST_F(Language, DialogOpenedAfterwardsOpensTranslated)
{
  // The language is set before the dialog exists, and the dialog is told nothing about it, so its
  // captions show that windows created later are translated as well.
  Window().SetLanguage(QStringLiteral("Deutsch"));
  TLexerLibraryDlg dialog(Window().SyntaxManager(), &Window());
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Syntax-Lexer-Bibliothek"));
  EXPECT_EQ(dialog.ColumnCaptions().value(1), QStringLiteral("Erweiterungen"));
  EXPECT_EQ(dialog.Action(QStringLiteral("actNewLexer"))->text(), QStringLiteral("Neuer Lexer"));

  // The About box runs modally: look at it from inside its own loop.
  QString aboutTitle;
  // Queued before the trigger, which does not return until the box is closed. The lexer library
  // dialog is still visible and is a QDialog too; without the exclusion it could be accepted in
  // place of the About box.
  QTimer::singleShot(0, [&aboutTitle] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QDialog*>(widget); box && box->isVisible() && !qobject_cast<TLexerLibraryDlg*>(box)) {
        QApplication::processEvents();
        aboutTitle = box->windowTitle();
        box->accept();
      }
  });
  Window().Action(QStringLiteral("actAbout"))->trigger();
  EXPECT_EQ(aboutTitle, QStringLiteral("Über"));
}

// Alt and a letter opens one menu of the bar: no two visible menus share
// their key, in English or in German.
TEST_F(Language, MenuBarKeysAreUniqueInEveryLanguage)
{
  // Groups the visible menus by the lower-case letter behind their first ampersand, so "&Datei" is
  // filed under d. An ampersand at the very end names no key and is passed over.
  const auto keys = [this] {
    std::map<QChar, QStringList> byKey;
    for (QAction* menu : Window().menuBar()->actions()) {
      const QString text = menu->text();
      const qsizetype amp = text.indexOf(u'&');
      if (menu->isVisible() && amp >= 0 && amp + 1 < text.size())
        byKey[text[amp + 1].toLower()] << text;
    }
    return byKey;
  };
  // The first round checks the window as it started and makes no switch, so English has to come
  // before German: nothing here would bring it back.
  for (const char* language : {"", "deutsch"}) {
    if (*language)
      Window().SetLanguage(QLatin1String(language));
    for (const auto& [key, menus] : keys())
      EXPECT_EQ(menus.size(), 1) << language << ": " << menus.join(QStringLiteral(", ")).toStdString();
  }
}

TEST_F(Language, SwitchingBetweenTranslationsAndAnUnknownName)
{
  Window().SetLanguage(QStringLiteral("Mini"));
  EXPECT_TRUE(MenuTitles(Window().menuBar()).contains(QStringLiteral("&Fichier")));
  EXPECT_EQ(Window().Language(), QStringLiteral("Mini"));
  Window().SetLanguage(QStringLiteral("Deutsch"));
  EXPECT_TRUE(MenuTitles(Window().menuBar()).contains(QStringLiteral("&Datei")));
  // After two switches there is still one localizer in the program-wide list, so a new translation
  // takes the place of the old one and does not add to it.
  EXPECT_EQ(TznLocalizer::Localizers().size(), 1u);

  // A name without a translation file is no error: the program goes back to Default, with an empty
  // Language().
  Window().SetLanguage(QStringLiteral("Klingon"));
  EXPECT_TRUE(DefaultItem()->isChecked());
  EXPECT_EQ(Window().Language(), QString());
}

TEST_F(Language, DefaultDisablesTheTranslationAndAsksForARestart)
{
  // Two answers, because Default shows its message on both triggers, even on the first, when no
  // translation has been loaded.
  TScriptedAnswers answers({mrOk, mrOk});
  DefaultItem()->trigger();
  EXPECT_EQ(Window().Localizer(), nullptr) << "Default before any language loads nothing";
  Window().SetLanguage(QStringLiteral("Deutsch"));
  ASSERT_NE(Window().Localizer(), nullptr);
  DefaultItem()->trigger();
  // The localizer object remains after the switch to Default and is only disabled, which is why
  // this checks Enabled() and not for null.
  EXPECT_FALSE(Window().Localizer()->Enabled());
  EXPECT_TRUE(DefaultItem()->isChecked());
  EXPECT_EQ(Window().Language(), QString());
  ASSERT_EQ(answers.Asked.size(), 2u);
  for (const TMessageRequest& asked : answers.Asked) {
    EXPECT_EQ(asked.Text, QStringLiteral("Restart editor to apply default localization."));
    EXPECT_EQ(asked.Type, mtInformation);
  }
}

TEST_F(Language, TheChoiceIsStoredAndReadBack)
{
  Window().SetLanguage(QStringLiteral("Deutsch"));
  // Saves the settings explicitly, so the file can be searched while the first window still
  // exists.
  Window().PropsManager2()->SaveProps();
  EXPECT_TRUE(Fixture.Folder.Read(QStringLiteral("zn_edit.ini")).contains("Deutsch"));
  // The first window is destroyed before the second is built on the same folder, so the two never
  // exist together and the choice has to be read back from there.
  Fixture.Window.reset();
  TSyntEditMain again{TProgramFiles(Fixture.Folder.Program())};
  again.StartUp();
  EXPECT_EQ(again.Language(), QStringLiteral("Deutsch"));
  EXPECT_TRUE(MenuTitles(again.menuBar()).contains(QStringLiteral("&Datei")));
}

TEST_F(Language, LexerLibraryEntryOpensTheDialog)
{
  QString title;
  // Copied before the trigger, so the last check can tell that a hook was already installed by
  // then.
  const TSyntaxManager::TCustomizeHook previous = TSyntaxManager::CustomizeHook;
  // The hook the program installed opens the dialog modally; answer it by
  // closing it once it is up.
  QTimer::singleShot(0, [&title] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<TLexerLibraryDlg*>(widget)) {
        title = dialog->windowTitle();
        dialog->accept();
      }
  });
  // Returns only after the queued function has accepted the dialog. If no such dialog were open,
  // the title would stay empty and the comparison would fail.
  Window().Action(QStringLiteral("actLexerLibrary"))->trigger();
  EXPECT_EQ(title, QStringLiteral("Syntax Lexer Library"));
  EXPECT_TRUE(bool(previous));
}

// Goes the whole way round: a caption changed in the dialog must show in the running window's menu
// and be written to the translation file.
TEST_F(Language, EditLocalizationEditsTheChosenTranslationFile)
{
  QAction* edit = Window().findChild<QAction*>(QStringLiteral("EditLocalization1"));
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->isEnabled()) << "nothing to edit before a language was chosen";
  Window().SetLanguage(QStringLiteral("Mini"));
  ASSERT_TRUE(edit->isEnabled());
  QString shownFile;
  QTimer::singleShot(0, [&shownFile] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<TLocalizerTextEditDlg*>(widget)) {
        shownFile = dialog->FileName();
        // Row 0 is Mini's one caption, that of the File menu, and column 2 holds its translated
        // text. Accepting the dialog is what applies and stores the change.
        dialog->Assignments()->item(0, 2)->setText(QStringLiteral("&Dossier"));
        dialog->accept();
      }
  });
  edit->trigger();
  // The dialog gets the full file name, although the language is known only as Mini.
  EXPECT_EQ(shownFile, Fixture.Folder.Path(QStringLiteral("Mini.v2.lng")));
  EXPECT_TRUE(MenuTitles(Window().menuBar()).contains(QStringLiteral("&Dossier")));
  EXPECT_TRUE(Fixture.Folder.Read(QStringLiteral("Mini.v2.lng")).contains("Dossier"));
}

TEST_F(Language, CustomizeItemsAndDialogsAreGerman)
{
  Window().show();
  Window().SetLanguage(QStringLiteral("Deutsch"));
  // Action names with the German captions they must carry. The captions are UTF-8 bytes, hence the
  // fromUtf8 in the comparison.
  const struct
  {
    const char* Name;
    const char* Caption;
  } items[] = {
    {"actEditorOptions", "&Editor-Optionen ..."},
    {"actKeyMapping", "&Tastaturbelegung ..."},
    {"actUserStyles", "&Benutzerstile ..."},
    {"actSyntaxHighlighting", "&Syntaxhervorhebung ..."},
  };
  for (const auto& item : items)
    EXPECT_EQ(Window().Action(QLatin1String(item.Name))->text(), QString::fromUtf8(item.Caption)) << item.Name;
  // Brings the enabled state of the actions up to date first, as a disabled action would not open
  // its dialog when triggered.
  Window().EditorActions()->UpdateActions();
  QString title, cancel;
  QAction* keys = Window().Action(QStringLiteral("actKeyMapping"));
  // The function runs while the dialog is open, so the captions are copied out before reject()
  // closes it. Rejecting also leaves the key map as it was.
  ASSERT_TRUE(testing::RunModal<TKeyMapDlg>(keys, [&](TKeyMapDlg& dialog) {
    QApplication::processEvents();
    title = dialog.windowTitle();
    cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->text();
    dialog.reject();
  }));
  EXPECT_EQ(title, QStringLiteral("Tastaturbelegung anpassen"));
  EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));

  // The options dialog's unnamed boxes come from the dictionary.
  QStringList boxes;
  QAction* options = Window().Action(QStringLiteral("actEditorOptions"));
  ASSERT_TRUE(testing::RunModal<TEditorOptionsDlg>(options, [&](TEditorOptionsDlg& dialog) {
    QApplication::processEvents();
    title = dialog.windowTitle();
    // The search goes through the whole widget tree, so boxes nested inside pages or groups are
    // collected as well.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
      boxes << box->text();
    dialog.reject();
  }));
  EXPECT_EQ(title, QStringLiteral("Editor-Optionen"));
  EXPECT_TRUE(boxes.contains(QStringLiteral("Automatisch einrücken"))) << boxes.join(u',').toStdString();
  // The English caption must be gone too; finding only the German one would not show that no box
  // was left untranslated under the old text.
  EXPECT_FALSE(boxes.contains(QStringLiteral("Auto indent")));
}

} // namespace
} // namespace zn
