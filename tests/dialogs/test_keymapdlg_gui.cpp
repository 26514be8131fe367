// The key-mapping dialog driven offscreen through Customize: the tree of
// commands, adding a two-key keystroke, delete and reset, OK assigning the
// copy back, Cancel leaving the mapping alone, and a duplicate keystroke
// keeping the dialog open on the offender.
#include "dialogs/znKeyMapDlg.h"
#include "editor/znCmdConst.h"
#include "input/znHotKeyEdit.h"
#include "input/znKeyMap.h"
#include "platform/znErrors.h"
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

namespace zn::test {
namespace {

constexpr TShortCut kCtrl = 0x4000;

// A mapping with the default list and a dialog installed that runs body
// on the copy instead of waiting for a user.
struct TKeyMapFixture : ::testing::Test
{
  TKeyMapFixture()
  {
    Mapping.LoadDefaults();
    FOldErrors = SetErrorProvider([this](const QString& m) { Errors.push_back(m); });
  }
  ~TKeyMapFixture() override
  {
    SetErrorProvider(FOldErrors);
    SetKeyMappingEditor({});
  }
  void Install(std::function<bool(TKeyMapDlg&)> body)
  {
    SetKeyMappingEditor([body](TSyntKeyMapping& copy, bool designTime) {
      TKeyMapDlg dialog(copy, designTime);
      return body(dialog);
    });
  }
  QStringList KeyTexts(int command) const
  {
    QStringList texts;
    const TKeyStrokes* strokes = Mapping.ItemByCommand(command)->KeyStrokes();
    for (int k = 0; k < strokes->Count(); ++k)
      texts.append(strokes->Items(k)->DisplayName());
    return texts;
  }

  TSyntKeyMapping Mapping;
  QStringList Errors;

private:
  TErrorProvider FOldErrors;
};

TEST_F(TKeyMapFixture, TreeGroupsCustomizableCommandsByCategory)
{
  TKeyMapDlg dialog(Mapping, false);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Customize Key Mapping"));
  int rows = 0;
  bool hidden = false;
  for (int c = 0; c < dialog.Commands()->topLevelItemCount(); ++c) {
    const QTreeWidgetItem* category = dialog.Commands()->topLevelItem(c);
    for (int r = 0; r < category->childCount(); ++r) {
      ++rows;
      const QString name = category->child(r)->text(0);
      const TznCommandItem* item = Mapping.Items()->Items(category->child(r)->data(0, Qt::UserRole).toInt());
      EXPECT_EQ(item->Category(), category->text(0));
      EXPECT_EQ(item->DisplayName(), name);
      hidden |= !item->Customizable();
    }
  }
  EXPECT_FALSE(hidden);
  EXPECT_EQ(rows, Mapping.Items()->Count() - 5) << "commands 17, 117, 217, 341, 342 are not customizable";

  TKeyMapDlg design(Mapping, true);
  int all = 0;
  for (int c = 0; c < design.Commands()->topLevelItemCount(); ++c)
    all += design.Commands()->topLevelItem(c)->childCount();
  EXPECT_EQ(all, Mapping.Items()->Count());
}

TEST_F(TKeyMapFixture, OkAssignsAddedDeletedAndResetKeystrokes)
{
  const QStringList copyKeys = KeyTexts(smCopy);
  SetKeyMappingEditor([&](TSyntKeyMapping& copy, bool designTime) {
    EXPECT_NE(&copy, &Mapping);
    TKeyMapDlg dialog(copy, designTime);
    // A two-key sequence for "Undo".
    dialog.SelectCommand(copy.ItemByCommand(smUndo));
    EXPECT_EQ(dialog.KeyStrokes()->count(), 2);
    dialog.FirstKey()->SetHotKey(kCtrl | 'Q');
    dialog.SecondKey()->SetHotKey('U');
    dialog.AddKeyStroke();
    EXPECT_EQ(dialog.KeyStrokes()->currentItem()->text(), QStringLiteral("Ctrl+Q · U"));
    // "Copy" loses its first keystroke ...
    dialog.SelectCommand(copy.ItemByCommand(smCopy), 0);
    dialog.DeleteKeyStroke();
    EXPECT_EQ(dialog.KeyStrokes()->count(), 1);
    // ... and "Cut" loses both, then gets its defaults back.
    dialog.SelectCommand(copy.ItemByCommand(smCut), 0);
    dialog.DeleteKeyStroke();
    dialog.DeleteKeyStroke();
    EXPECT_EQ(dialog.KeyStrokes()->count(), 0);
    dialog.ResetKeyStrokes();
    EXPECT_EQ(dialog.KeyStrokes()->count(), 2);
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  const QStringList cutKeys = KeyTexts(smCut);
  ASSERT_TRUE(Mapping.Customize());
  EXPECT_EQ(KeyTexts(smUndo), (QStringList{"Ctrl+Z", "Alt+BkSp", "Ctrl+Q · U"}));
  EXPECT_EQ(KeyTexts(smCopy), copyKeys.mid(1));
  EXPECT_EQ(KeyTexts(smCut), cutKeys);
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(TKeyMapFixture, CancelLeavesTheMappingAsItWas)
{
  const QString before = Mapping.AsString();
  Install([](TKeyMapDlg& dialog) {
    dialog.Commands()->setCurrentItem(dialog.Commands()->topLevelItem(0)->child(0));
    dialog.SelectCommand(dialog.SelectedCommand(), 0);
    dialog.DeleteKeyStroke();
    EXPECT_EQ(dialog.KeyStrokes()->count(), 0);
    dialog.FirstKey()->SetHotKey('K' | kCtrl);
    dialog.AddKeyStroke();
    EXPECT_EQ(dialog.KeyStrokes()->count(), 1);
    dialog.reject();
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_FALSE(Mapping.Customize());
  EXPECT_EQ(Mapping.AsString(), before);
}

TEST_F(TKeyMapFixture, DuplicateKeystrokeKeepsTheDialogOpenOnTheOffender)
{
  const QString before = Mapping.AsString();
  int offenderRow = -1;
  // Ctrl+F belongs to "Find" already; give it to "Copy" too.
  SetKeyMappingEditor([&](TSyntKeyMapping& copy, bool designTime) {
    TKeyMapDlg dialog(copy, designTime);
    dialog.SelectCommand(copy.ItemByCommand(smCopy));
    dialog.FirstKey()->SetHotKey(kCtrl | 'F');
    dialog.AddKeyStroke();
    dialog.SelectCommand(copy.ItemByCommand(smUndo));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog must stay open";
    // The later of the two items is reported: "Find" comes after "Copy".
    EXPECT_EQ(dialog.SelectedCommand(), copy.ItemByCommand(smSearchDialog));
    offenderRow = dialog.KeyStrokes()->currentRow();
    return dialog.result() == QDialog::Accepted;
  });
  EXPECT_FALSE(Mapping.Customize());
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0], QStringLiteral("Command \"%1\" has duplicated keystroke \"Ctrl+F\"")
                           .arg(Mapping.ItemByCommand(smSearchDialog)->DisplayName()));
  EXPECT_EQ(offenderRow, 0);
  EXPECT_EQ(Mapping.AsString(), before);
}

} // namespace
} // namespace zn::test
