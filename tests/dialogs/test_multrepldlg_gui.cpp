// The multi-replace dialogs driven offscreen: editing groups and items in
// the tree, deleting with the question, the preview, and the selection of
// a runnable group by category.
#include "dialogs/znMultReplDlg.h"
#include "edits/znEdits.h"
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "search/znMultRepl.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Checks that the multi-replace dialog edits the TznMultiReplace it is given in place: after
// typing in a field or moving or deleting a node, the target is compared without an OK step.
// NewGroup and NewItem leave the new node chosen, so the fields looked up next by label belong to
// it. The preview runs one group over sample text, and the select dialog offers the groups that
// can run on a given editor. Dragging is imitated by taking tree items out and adding them
// elsewhere, after which queued events are run before the target is compared.
TEST(MultiReplaceToolDialog, BuildsGroupsAndItemsInTheTree)
{
  TznMultiReplace target;
  TMultiReplaceDlg dialog(target);
  dialog.show();
  dialog.NewGroup();
  ASSERT_EQ(target.Items()->Count(), 1);
  EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), QStringLiteral("New group"));
  // Field looks an editor up by its label, ampersand included. The cast gives null if the editor
  // is of another type.
  auto* name = qobject_cast<QLineEdit*>(dialog.Field(QStringLiteral("&Display name:")));
  ASSERT_NE(name, nullptr);
  // The field already holds "New group"; without clearing it, the typed name would be added to
  // that text.
  name->clear();
  QTest::keyClicks(name, QStringLiteral("Upper"));
  EXPECT_EQ(target.Items()->Items(0)->DisplayName(), QStringLiteral("Upper"));
  qobject_cast<QComboBox*>(dialog.Field(QStringLiteral("Target")))->setCurrentIndex(3);
  EXPECT_EQ(target.Items()->Items(0)->Target(), mrtSelLines);

  dialog.NewItem(false);
  auto* find = qobject_cast<QLineEdit*>(dialog.Field(QStringLiteral("&Find text")));
  auto* replace = qobject_cast<QLineEdit*>(dialog.Field(QStringLiteral("&Replace text")));
  QTest::keyClicks(find, QStringLiteral("a"));
  QTest::keyClicks(replace, QStringLiteral("A"));
  qobject_cast<QCheckBox*>(dialog.Field(QStringLiteral("R&egular expression")))->setChecked(false);
  qobject_cast<QCheckBox*>(dialog.Field(QStringLiteral("Case &sensitive")))->setChecked(true);
  // With true the new node goes under the chosen item instead of beside it, so the group still
  // counts 1 item and that item gets 1 subitem.
  dialog.NewItem(true);
  ASSERT_EQ(target.Items()->Items(0)->Items()->Count(), 1);
  const TznReplaceItem* item = target.Items()->Items(0)->Items()->Items(0);
  EXPECT_EQ(item->SubItems()->Count(), 1);
  // The comparison is exact: the expression flag has to be gone, and rfReplaceTemplate has to be
  // on although no step here sets it.
  EXPECT_EQ(item->Flags(), TznReplaceFlags(rfReplaceTemplate | rfCaseSensitive));
  QString text = QStringLiteral("banana");
  // Each of the three lower-case letters a is replaced. The subitem has no find text and leaves
  // the result as it is.
  target.Items()->Items(0)->Apply(text);
  EXPECT_EQ(text, QStringLiteral("bAnAnA"));

  // The group moves below a second one, then is deleted after the question.
  dialog.NewGroup();
  // NewGroup has moved the choice to the second group, so the first is chosen again; MoveNode(1)
  // then takes it from index 0 to 1.
  dialog.SelectNode(target.Items()->Items(0));
  dialog.MoveNode(1);
  EXPECT_EQ(target.Items()->Items(1)->DisplayName(), QStringLiteral("Upper"));
  QStringList asked;
  // Answers Yes in place of a message box and keeps the wording, which differs between items and
  // groups.
  const TMessageProvider old = SetMessageProvider([&](const TMessageRequest& r) {
    asked << r.Text;
    return int(mrYes);
  });
  // This item still has a subitem, yet just one question is asked for the pair.
  dialog.SelectNode(target.Items()->Items(1)->Items()->Items(0));
  dialog.DeleteNode();
  dialog.SelectNode(target.Items()->Items(1));
  dialog.DeleteNode();
  SetMessageProvider(old);
  EXPECT_EQ(asked, (QStringList{QStringLiteral("Do you want to delete the current item?"),
                                QStringLiteral("Do you want to delete the current group?")}));
  EXPECT_EQ(target.Items()->Count(), 1);
}

TEST(MultiReplaceToolDialog, NumberFieldsAreSpinEditsHeldToTheirLimits)
{
  TznMultiReplace target;
  TMultiReplaceDlg dialog(target);
  dialog.show();
  dialog.NewGroup();
  auto* index = qobject_cast<TSpinSyntaxEdit*>(dialog.Field(QStringLiteral("&Group index:")));
  ASSERT_NE(index, nullptr);
  index->SetText(QStringLiteral("-42"));
  EXPECT_EQ(target.Items()->Items(0)->GroupIndex(), -42);
  dialog.NewItem(false);
  auto* pass = qobject_cast<TSpinSyntaxEdit*>(dialog.Field(QStringLiteral("&Pass Number")));
  ASSERT_NE(pass, nullptr);
  const TznReplaceItem* item = target.Items()->Items(0)->Items()->Items(0);
  // Stored values stay within -1000 and 1000000: 2000000 becomes 1000000 and -5000 becomes -1000.
  // Text that is no number gives 0.
  const struct {
    const char* Typed;
    int Stored;
  } cases[] = {{"7", 7}, {"2000000", 1000000}, {"-5000", -1000}, {"x", 0}};
  for (const auto& c : cases) {
    pass->SetText(QLatin1String(c.Typed));
    EXPECT_EQ(item->PassNumber(), c.Stored) << c.Typed;
  }
  // Choosing the group again shows its stored index.
  dialog.SelectNode(target.Items()->Items(0));
  // The pointer was fetched before the item was added, so the dialog has to keep the group's
  // editor alive while an item's fields are shown.
  EXPECT_EQ(index->Value(), -42);
}

TEST(MultiReplacePreview, TransformShowsTheGroupsResult)
{
  TznReplaceGroups groups;
  TznReplaceGroup* group = groups.Add();
  TznReplaceItem* item = group->Items()->Add();
  // No flags are set, so a new item must treat its find text as a regular expression. The pattern
  // matches 12 and 3, and \1 puts each back between the angle brackets.
  item->SetFindText(QStringLiteral("(\\d+)"));
  item->SetReplaceText(QStringLiteral("<\\1>"));
  TMultiReplacePreview preview(*group);
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("Multi-Replace Preview "));
  preview.Source()->SetText(QStringLiteral("a 12 b 3"));
  preview.Transform();
  EXPECT_EQ(preview.Result()->Text(), QStringLiteral("a <12> b <3>"));
  EXPECT_EQ(preview.Source()->Text(), QStringLiteral("a 12 b 3"));
}

TEST(MultiReplaceSelectDialog, OffersRunnableGroupsByCategory)
{
  TSyntaxMemo memo;
  memo.SetText(QStringLiteral("text"));
  TznMultiReplace source;
  struct TGroupDef { const char* Name; const char* Category; TMultiReplaceTarget Target; };
  // The editor has text but no selection, so the mrtOnlySel group cannot run and its category
  // drops out. The two groups of category A are not neighbours, yet must share one entry.
  for (const TGroupDef& s : {TGroupDef{"one", "A", mrtTextOrSel}, TGroupDef{"needs a selection", "B", mrtOnlySel},
                         TGroupDef{"two", "C", mrtOnlyText}, TGroupDef{"three", "A", mrtTextOrSel}}) {
    TznReplaceGroup* g = source.Items()->Add();
    g->SetDisplayName(QLatin1String(s.Name));
    g->SetCategory(QLatin1String(s.Category));
    g->SetTarget(s.Target);
    g->Notes()->Add(QStringLiteral("about ") + QLatin1String(s.Name));
  }
  TMultiReplaceSelectDlg dialog(source, &memo);
  ASSERT_EQ(dialog.Categories()->count(), 2) << "B has no group that can run";
  EXPECT_EQ(dialog.Categories()->item(0)->text(), QStringLiteral("A"));
  EXPECT_EQ(dialog.Categories()->item(1)->text(), QStringLiteral("C"));
  ASSERT_EQ(dialog.Groups()->count(), 2);
  // Row 1 of category A is "three", which is index 3 in the source: list rows are not source
  // indexes.
  dialog.Groups()->setCurrentRow(1);
  EXPECT_EQ(dialog.Notes()->text(), QStringLiteral("about three"));
  dialog.Categories()->setCurrentRow(1);
  ASSERT_EQ(dialog.Groups()->count(), 1);
  EXPECT_EQ(dialog.Groups()->item(0)->text(), QStringLiteral("two"));
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("&Execute"))
      b->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  // Row 0 of category C has to lead back to the source's own group at index 2, not to a copy.
  EXPECT_EQ(dialog.Chosen(), source.Items()->Items(2));
}

} // namespace

namespace {

TEST(MultiReplaceToolDialog, DraggedNodesMoveTheirItems)
{
  TznMultiReplace target;
  for (const char* name : {"first", "second"}) {
    TznReplaceGroup* g = target.Items()->Add();
    g->SetDisplayName(QLatin1String(name));
    // Each item's find text repeats its group's name, which tells later where the item came from.
    g->Items()->Add()->SetFindText(QLatin1String(name));
  }
  TMultiReplaceDlg dialog(target);
  QTreeWidget* tree = dialog.Tree();
  // The first group's item dropped into the second group, after its item.
  QTreeWidgetItem* item = tree->topLevelItem(0)->takeChild(0);
  tree->topLevelItem(1)->addChild(item);
  // The move consists of two tree changes. Running queued events here means the target has to
  // match the finished tree, not the state in between.
  QCoreApplication::processEvents();
  EXPECT_EQ(target.Items()->Items(0)->Items()->Count(), 0);
  ASSERT_EQ(target.Items()->Items(1)->Items()->Count(), 2);
  EXPECT_EQ(target.Items()->Items(1)->Items()->Items(1)->FindText(), QStringLiteral("first"));
  // A group dropped under an item is put back.
  QTreeWidgetItem* group = tree->takeTopLevelItem(0);
  // With the first group taken out, index 0 is now "second", so the group lands under that group's
  // own first item.
  tree->topLevelItem(0)->child(0)->addChild(group);
  QCoreApplication::processEvents();
  EXPECT_EQ(target.Items()->Count(), 2);
  EXPECT_EQ(tree->topLevelItemCount(), 2);
  // Index 1 is "second" again, so the group went back to its old place, and no subitem was left
  // behind.
  EXPECT_EQ(target.Items()->Items(1)->Items()->Items(0)->SubItems()->Count(), 0);
}

} // namespace
