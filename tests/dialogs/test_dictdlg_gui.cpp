// The "Dictionaries" dialog: rows for the word lists, adding a dictionary
// file or a plain word file, saving, deleting and switching lists.
#include "dialogs/znDictDlg.h"
#include "platform/znErrors.h"
#include "services/znSpell.h"
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Gives each test its own dictionary rooted in a temporary folder and a message provider that
// records the question text and answers Yes. Import confirmations are accepted by a separate hook
// and are not recorded in Asked.
class DictionaryDialog : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    Dict.SetBaseFolder(Dir.path());
    Dict.OnConfirmImport = [](const QString&) { return true; };
    // The provider is shared by the whole program, so the previous one is kept and put back in
    // TearDown; the lambda uses this fixture and must not outlive it.
    FOld = SetMessageProvider([this](const TMessageRequest& r) {
      Asked.append(r.Text);
      return int(mrYes);
    });
  }
  void TearDown() override { SetMessageProvider(FOld); }
  // A failed open ends only this helper, not the calling test. The bytes reach the disk when the
  // local QFile closes on return.
  void Write(const char* name, const QByteArray& bytes)
  {
    QFile f(Dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Flattens a row to title, file, word count and switch, so one comparison covers them. Any check
  // state but Checked reads as "off".
  QStringList Row(const TznDictionaryDialog& dialog, int i) const
  {
    const QTreeWidgetItem* row = dialog.List()->topLevelItem(i);
    return {row->text(0), row->text(1), row->text(2), row->checkState(0) == Qt::Checked ? "on" : "off"};
  }
  QPushButton* Button(const TznDictionaryDialog& dialog, const QString& caption) const
  {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->text() == caption)
        return b;
    return nullptr;
  }

  QTemporaryDir Dir;
  TznDictionary Dict;
  QStringList Asked;

private:
  TMessageProvider FOld;
};

TEST_F(DictionaryDialog, AddsSavesSwitchesAndDeletesLists)
{
  Write("en.dic", "ESWL;\"English\";\"\"\r\napple\r\npear\r\n");
  Write("notes.txt", "some words here");
  TznDictionaryDialog dialog(Dict);
  EXPECT_EQ(dialog.windowTitle(), "Dictionaries");
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
  EXPECT_EQ(Row(dialog, 0), QStringList({"Skipped words", "", "0", "on"}));

  // The hook takes these in order: one open for the first add, then an open and a save for the
  // second.
  QStringList answers = {Dir.filePath("en.dic"), Dir.filePath("notes.txt"), Dir.filePath("notes.dic")};
  QList<bool> saves;
  dialog.FileDialogHook = [&](QString& name, bool save) {
    saves.append(save);
    name = answers.takeFirst();
    return true;
  };
  dialog.AddDictionary();
  EXPECT_EQ(Row(dialog, 2), QStringList({"English", "en.dic", "2", "on"}));
  EXPECT_TRUE(Asked.isEmpty()) << "a dictionary file needs no sorting";

  // A plain word file is converted: its three words are sorted to here, some, words and saved
  // under the third answer, so the row names notes.dic and not notes.txt.
  dialog.AddDictionary();
  ASSERT_EQ(Asked.size(), 1);
  EXPECT_EQ(Asked[0], "Save in sorted format to optimize dictionary loading?");
  EXPECT_EQ(saves, QList<bool>({false, false, true}));
  EXPECT_EQ(Row(dialog, 3), QStringList({"New dictionary", "notes.dic", "3", "on"}));
  QFile saved(Dir.filePath("notes.dic"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("ESWL;\"New dictionary\";\"\"\r\nhere\r\nsome\r\nwords\r\n"));

  // Switching a row off and renaming it.
  QTreeWidgetItem* row = dialog.List()->topLevelItem(2);
  row->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(Dict.WordLists(2)->Active());
  EXPECT_EQ(Row(dialog, 2)[2], "0") << "an unmodified list drops its words";
  row->setText(0, QStringLiteral("Renamed"));
  EXPECT_EQ(Dict.WordLists(2)->Title(), "Renamed");

  QPushButton* del = Button(dialog, QStringLiteral("Delete dictionary"));
  ASSERT_NE(del, nullptr);
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(1));
  EXPECT_FALSE(del->isEnabled()) << "built-in lists stay";
  dialog.List()->setCurrentItem(dialog.List()->topLevelItem(2));
  EXPECT_TRUE(del->isEnabled());
  // Removing row 2 moves the list from notes.dic up from index 3 to 2.
  del->click();
  EXPECT_EQ(Dict.WordListCount(), 3);
  EXPECT_EQ(dialog.List()->topLevelItemCount(), 3);
  EXPECT_EQ(Dict.WordLists(2)->Title(), "New dictionary");
}

} // namespace
