// The style and editor option dialogs offscreen: they edit a copy, OK
// assigns it back (a lexer keeps its style items, the user styles take
// the new list), Cancel leaves the target alone.
#include "dialogs/znDlgParts.h"
#include "dialogs/znEditorOptionsDlg.h"
#include "dialogs/znStylesDlg.h"
#include "edits/znEdits.h"
#include "editor/znSyntMemo.h"
#include "editor/znTabList.h"
#include "platform/znErrors.h"
#include "syntax/znSyntAnalCollections.h"
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// Two styles: "Comment" italic green, "Keyword" plain in a font that is
// not installed.
struct TStylesFixture : ::testing::Test
{
  // Runs anew for each TEST_F, so a test can edit or delete styles without any effect on the next
  // one.
  TStylesFixture()
  {
    TSyntaxFormat* comment = Styles.Add();
    comment->SetDisplayName(QStringLiteral("Comment"));
    TFont font = comment->Font();
    font.SetStyle(fsItalic);
    font.SetColor(0x008000);
    comment->SetFont(font);
    TSyntaxFormat* keyword = Styles.Add();
    keyword->SetDisplayName(QStringLiteral("Keyword"));
    // The variable is filled again from the second style, so the italic and the green set above do
    // not carry over.
    font = keyword->Font();
    // A family list cannot offer this name, which lets a test check that the stored name survives
    // when other font settings are edited.
    font.SetName(QStringLiteral("No Such Family"));
    keyword->SetFont(font);
  }
  TStylesCollection Styles;
};

TEST_F(TStylesFixture, LexerStylesAreEditedOnACopyAndAssignedToTheSameItems)
{
  // Kept from before the dialog, so that the test can tell the same item from an equal new one
  // after OK.
  TSyntaxFormat* keyword = Styles.Items(1);
  TStylesDlg dialog(Styles, false, QStringLiteral("Syntax Highlighting"));
  EXPECT_EQ(dialog.StyleName(), nullptr) << "a lexer's styles cannot be renamed";
  ASSERT_EQ(dialog.List()->count(), 2);
  EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("Comment"));
  // Nothing has been selected yet: the dialog opens with the first style in its controls.
  EXPECT_TRUE(dialog.StyleBox(QStringLiteral("&Italic"))->isChecked());
  EXPECT_EQ(dialog.TextColor()->Color(), TColor(0x008000));

  dialog.Select(1);
  dialog.StyleBox(QStringLiteral("&Bold"))->setChecked(true);
  dialog.StyleBox(QStringLiteral("S&trike-out"))->setChecked(true);
  dialog.FontSize()->SetValue(14);
  // Moves the control values into the dialog's copy and updates the preview, while the item in
  // Styles keeps its plain font.
  dialog.StoreStyle();
  EXPECT_TRUE(dialog.Preview()->font().bold());
  EXPECT_TRUE(dialog.Preview()->font().strikeOut());
  EXPECT_FALSE(keyword->Font().Style().testFlag(fsBold)) << "the target waits for OK";

  dialog.accept();
  ASSERT_EQ(Styles.Count(), 2);
  EXPECT_EQ(Styles.Items(1), keyword) << "rules refer to this item";
  // An exact comparison: the italic shown for the first style must not slip into the second when
  // the selection changes.
  EXPECT_EQ(keyword->Font().Style(), TFontStyles(fsBold | fsStrikeOut));
  EXPECT_EQ(keyword->Font().Size(), 14);
  EXPECT_EQ(keyword->Font().Name(), QStringLiteral("No Such Family")) << "the family list was not touched";
  EXPECT_EQ(Styles.Items(0)->Font().Style(), TFontStyles(fsItalic)) << "the other style kept its look";
}

TEST_F(TStylesFixture, CancelLeavesTheStylesAlone)
{
  {
    TStylesDlg dialog(Styles, true, QStringLiteral("User Styles"));
    dialog.StyleBox(QStringLiteral("&Italic"))->setChecked(false);
    // One style deleted and one added leave the count at 2, so the count alone would not reveal a
    // change. The name and style of item 0 do that below.
    dialog.DeleteStyle();
    dialog.AddStyle();
    dialog.reject();
  }
  ASSERT_EQ(Styles.Count(), 2);
  EXPECT_EQ(Styles.Items(0)->DisplayName(), QStringLiteral("Comment"));
  EXPECT_EQ(Styles.Items(0)->Font().Style(), TFontStyles(fsItalic));
}

TEST_F(TStylesFixture, UserStylesAddRenameAndDelete)
{
  TStylesDlg dialog(Styles, true, QStringLiteral("User Styles"));
  ASSERT_NE(dialog.StyleName(), nullptr);
  // A new style copies the chosen one's look.
  dialog.Select(0);
  dialog.AddStyle();
  ASSERT_EQ(dialog.List()->count(), 3);
  // The new style goes to the end and becomes the current one, so the name typed next belongs to
  // it.
  EXPECT_EQ(dialog.List()->currentRow(), 2);
  EXPECT_TRUE(dialog.StyleBox(QStringLiteral("&Italic"))->isChecked());
  EXPECT_NE(dialog.Current()->DisplayName(), QStringLiteral("Comment"));
  dialog.StyleName()->setText(QStringLiteral("Note"));
  // QLineEdit sends textEdited for typing but not for setText, so the signal the dialog waits for
  // is sent by hand.
  emit dialog.StyleName()->textEdited(QStringLiteral("Note"));
  EXPECT_EQ(dialog.List()->item(2)->text(), QStringLiteral("Note"));
  // The list is now Comment, Keyword, Note; removing row 1 leaves Comment and Note.
  dialog.Select(1);
  dialog.DeleteStyle();
  EXPECT_EQ(dialog.List()->count(), 2);
  EXPECT_EQ(Styles.Count(), 2) << "the target waits for OK";
  dialog.accept();
  ASSERT_EQ(Styles.Count(), 2);
  // Styles had two entries before OK as well, so the names and not the count show that the new
  // list was taken over.
  EXPECT_EQ(Styles.Items(0)->DisplayName(), QStringLiteral("Comment"));
  EXPECT_EQ(Styles.Items(1)->DisplayName(), QStringLiteral("Note"));
  EXPECT_EQ(Styles.Items(1)->Font().Style(), TFontStyles(fsItalic));
}

TEST(EditorOptionsDialog, ReadsTheEditorAndWritesOnlyThroughApplyTo)
{
  TSyntaxMemo source;
  source.SetRightMargin(72);
  // The flag is added to the options already set, so the other defaults of the editor stay.
  source.SetOptions(source.Options() | soAutoIndentMode);
  source.TabList()->SetAsString(QStringLiteral("4 8"));
  TEditorOptionsDlg dialog(source);
  EXPECT_EQ(NumberOf(*dialog.Number(QStringLiteral("Right margin"))), 72);
  EXPECT_TRUE(dialog.Box(QStringLiteral("Auto indent"))->isChecked());
  EXPECT_EQ(dialog.TabStops()->text(), QStringLiteral("4 8"));

  dialog.Number(QStringLiteral("Right margin"))->SetValue(100);
  dialog.Number(QStringLiteral("Block indent"))->SetValue(3);
  dialog.Box(QStringLiteral("Auto indent"))->setChecked(false);
  dialog.Box(QStringLiteral("Show gutter"))->setChecked(false);
  dialog.TabStops()->setText(QStringLiteral("3 6"));
  dialog.FontSize()->SetValue(13);
  EXPECT_EQ(source.RightMargin(), 72) << "the controls are the copy";

  // A fresh editor that the dialog has never read, so the values checked below can come only from
  // the controls.
  TSyntaxMemo target;
  dialog.ApplyTo(target);
  EXPECT_EQ(target.RightMargin(), 100);
  EXPECT_EQ(target.BlockIndent(), 3);
  EXPECT_FALSE(target.Options().testFlag(soAutoIndentMode));
  EXPECT_FALSE(target.Gutter().Visible());
  EXPECT_EQ(target.TabList()->AsString(), QStringLiteral("3 6"));
  EXPECT_EQ(target.GetFont().Size(), 13);
  // ApplyTo writes to the editor it is given; the one the dialog was built from keeps its margin
  // of 72.
  EXPECT_EQ(source.RightMargin(), 72);
}

TEST(EditorOptionsDialog, DuplicateTabStopKeepsTheDialogOpen)
{
  QStringList errors;
  const TErrorProvider old = SetErrorProvider([&](const QString& m) { errors.append(m); });
  TSyntaxMemo source;
  TEditorOptionsDlg dialog(source);
  dialog.TabStops()->setText(QStringLiteral("4 4"));
  dialog.accept();
  // Rejected is also what a new dialog reports, so this tells that accept() stopped at the tab
  // list, where position 4 appears twice.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(errors, QStringList{QStringLiteral("Duplicate tab position")});
  dialog.TabStops()->setText(QStringLiteral("4 9"));
  // The same dialog is accepted once the positions differ, so the failed attempt leaves nothing
  // behind that blocks it.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The provider writes to a list local to this test and must not stay installed after it.
  SetErrorProvider(old);
}

} // namespace
} // namespace zn::test
