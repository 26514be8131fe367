// The translation editor: the tables show a localizer's translation, and
// what is edited there is applied to open windows and written to the file.
#include "dialogs/znLocalizerDlg.h"
#include "platform/znErrors.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include "edits/znEdits.h"
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// Drives TLocalizerTextEditDlg through its tables and checks what reaches the localizer, the
// language file and open windows. The first test seeds a localizer with the lines below, edits
// cells and calls Save, then loads the file into a second localizer, so the written text is
// checked and not just what is in memory. The second test puts a directory where the file should
// go, so that Apply can succeed while accept fails. The first test finds its assignment rows by
// content through RowOf and so does not depend on their order.
QStringList Translation()
{
  // Three property lines and one dictionary pair, hence 3 rows and 1 row in the tables. The values
  // cover plain text, the keep mark $ and picture bytes in braces.
  return {
    QStringLiteral("TLocDlgWindow.Label1.Caption=Hallo"),
    QStringLiteral("TLocDlgWindow.Label2.Caption=$"),
    QStringLiteral("TLocDlgWindow.Label3.Picture={05544269746D00}"),
    QStringLiteral("#'Open'#'Öffnen'"),
  };
}

int RowOf(const QTableWidget* table, int column, const QString& text)
{
  // A cell that was never filled has no item, so the pointer is tested before its text is read.
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, column) && table->item(row, column)->text() == text)
      return row;
  return -1;
}

TEST(LocalizerEditor, ShowsTheTranslationAndWritesWhatWasEdited)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("Test.lng"));
  TznLocalizer localizer;
  localizer.SetProperties(Translation());
  localizer.SetCharset(238);
  TLocalizerTextEditDlg dialog(localizer, fileName);
  QTableWidget* assignments = dialog.Assignments();
  ASSERT_EQ(assignments->rowCount(), 3);
  EXPECT_EQ(dialog.CharsetEdit()->Value(), 238);
  const int hallo = RowOf(assignments, 2, QStringLiteral("Hallo"));
  // Has to stop the test here: with -1 the item() calls below would return null and be
  // dereferenced.
  ASSERT_GE(hallo, 0);
  EXPECT_EQ(assignments->item(hallo, 0)->text(), QStringLiteral("TLocDlgWindow"));
  EXPECT_EQ(assignments->item(hallo, 1)->text(), QStringLiteral("Label1.Caption"));
  EXPECT_GE(RowOf(assignments, 2, QStringLiteral("$")), 0);
  EXPECT_GE(RowOf(assignments, 2, QStringLiteral("{05544269746D00}")), 0);
  ASSERT_EQ(dialog.Dictionary()->rowCount(), 1);
  EXPECT_EQ(dialog.Dictionary()->item(0, 1)->text(), QStringLiteral("Öffnen"));

  // Edit a value and a translation, add a pair, drop a half-filled row.
  assignments->item(hallo, 2)->setText(QStringLiteral("Grüß dich | 'x'"));
  dialog.Dictionary()->item(0, 1)->setText(QStringLiteral("Auf"));
  dialog.Dictionary()->insertRow(1);
  dialog.Dictionary()->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Close")));
  dialog.Dictionary()->setItem(1, 1, new QTableWidgetItem(QStringLiteral("Schließen")));
  // Only the value column is filled, so no class or property is named. The size of 3 after loading
  // shows that Save left this row out.
  assignments->insertRow(3);
  assignments->setItem(3, 2, new QTableWidgetItem(QStringLiteral("no path")));
  dialog.CharsetEdit()->SetValue(1);
  dialog.Save();

  TznLocalizer read;
  read.LoadLanguage(fileName);
  EXPECT_EQ(read.Charset(), 1);
  const auto& items = read.Parsed().Classes.at(QStringLiteral("TLocDlgWindow"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Value, QStringLiteral("Grüß dich | 'x'"));
  EXPECT_EQ(items[1].Kind, pikKeep);
  EXPECT_EQ(items[2].Kind, pikPicture);
  // The 14 hex digits between the braces come back as seven bytes.
  EXPECT_EQ(items[2].Picture, QByteArray::fromHex("05544269746D00"));
  ASSERT_EQ(read.Parsed().Dictionary.Count(), 2);
  EXPECT_EQ(*read.Parsed().Dictionary.Find(QStringLiteral("Open")), QStringLiteral("Auf"));
  EXPECT_EQ(*read.Parsed().Dictionary.Find(QStringLiteral("Close")), QStringLiteral("Schließen"));
  // The localizer itself holds the edit as well.
  EXPECT_EQ(localizer.Parsed().Classes.at(QStringLiteral("TLocDlgWindow"))[0].Value, QStringLiteral("Grüß dich | 'x'"));
}

TEST(LocalizerEditor, ApplyTranslatesOpenWindowsAndAFailedSaveIsShown)
{
  QTemporaryDir dir;
  TznLocalizer localizer;
  localizer.SetProperties({QStringLiteral("QLabel.Caption=Eins")});
  localizer.SetEnabled(true);
  QLabel label(QStringLiteral("one"));
  label.show();
  TznLocalizer::LocalizeAllForms();
  EXPECT_EQ(label.text(), QStringLiteral("Eins"));

  // A folder where the file should be: the save fails.
  const QString fileName = dir.filePath(QStringLiteral("Kept.lng"));
  // A directory cannot be opened for writing as a file, so the save fails without any change of
  // permissions.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Kept.lng")));
  TLocalizerTextEditDlg dialog(localizer, fileName);
  dialog.Assignments()->item(0, 2)->setText(QStringLiteral("Zwei"));
  dialog.Apply();
  EXPECT_EQ(label.text(), QStringLiteral("Zwei"));
  QStringList errors;
  const TErrorProvider previous = SetErrorProvider([&](const QString& message) { errors << message; });
  dialog.accept();
  // The lambda refers to the local list, so the earlier provider must be back before the test
  // ends.
  SetErrorProvider(previous);
  EXPECT_EQ(errors.size(), 1) << "a folder is never replaced";
  // A new QDialog already has the result Rejected; the check shows that accept() did not go
  // through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
  EXPECT_TRUE(QFileInfo(fileName).isDir());
}

} // namespace
} // namespace zn::test
