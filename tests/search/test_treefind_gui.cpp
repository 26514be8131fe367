// The tree finder on a plain item model: depth-first order over collapsed
// nodes too, repeated searches moving on, backward, and not finding.
#include "platform/znErrors.h"
#include "search/znSyntDlg.h"
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// Builds a fresh model, collapsed view and finder for each test; the handlers log their calls in
// Found and NotFound. Counted depth-first from 0 the nodes are root1, a1, a2 item, deep item,
// root2, b1 item.
class TreeFind : public ::testing::Test
{
protected:
  // root1 (a1, a2 (deep)), root2 (b1)
  void SetUp() override
  {
    auto* root1 = new QStandardItem(QStringLiteral("root1"));
    auto* a2 = new QStandardItem(QStringLiteral("a2 item"));
    a2->appendRow(new QStandardItem(QStringLiteral("deep item")));
    root1->appendRow(new QStandardItem(QStringLiteral("a1")));
    root1->appendRow(a2);
    auto* root2 = new QStandardItem(QStringLiteral("root2"));
    root2->appendRow(new QStandardItem(QStringLiteral("b1 item")));
    Model.appendRow(root1);
    Model.appendRow(root2);
    View.setModel(&Model);
    View.collapseAll();
    Finder.SetControl(&View);
    Finder.OnFind = [this](TBaseFindDialog*, int node, int start, bool) { Found.push_back({node, start}); };
    Finder.OnNotFound = [this](TBaseFindDialog*) { ++NotFound; };
  }
  QString Current() const { return View.currentIndex().data().toString(); }

  QStandardItemModel Model;
  QTreeView View;
  TznFindInTreeDialog Finder;
  std::vector<std::pair<int, int>> Found;
  int NotFound = 0;
};

TEST_F(TreeFind, VisitsEveryNodeInDepthFirstOrder)
{
  QStringList order;
  std::vector<int> indexes;
  // An invalid index asks for the first node, and an invalid result after the last one ends the
  // walk.
  for (QModelIndex n = NextTreeNode(Model, {}); n.isValid(); n = NextTreeNode(Model, n)) {
    order += n.data().toString();
    indexes.push_back(AbsoluteTreeIndex(Model, n));
  }
  EXPECT_EQ(order, (QStringList{"root1", "a1", "a2 item", "deep item", "root2", "b1 item"}));
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  QStringList back;
  // Starts at the last node, b1 item. Stepping back from root2 must go down to the deepest last
  // node of root1, deep item, not to root1 itself.
  for (QModelIndex n = Model.index(0, 0, Model.index(1, 0)); n.isValid(); n = PrevTreeNode(Model, n))
    back += n.data().toString();
  EXPECT_EQ(back, (QStringList{"b1 item", "root2", "deep item", "a2 item", "a1", "root1"}));
}

TEST_F(TreeFind, RepeatedSearchesMoveOnAndReportTheNodeIndex)
{
  Finder.SetFindText(QStringLiteral("item"));
  ASSERT_TRUE(Finder.FindFirst());
  EXPECT_EQ(Current(), QStringLiteral("a2 item"));
  ASSERT_TRUE(Finder.FindAgain());
  EXPECT_EQ(Current(), QStringLiteral("deep item"));
  ASSERT_TRUE(Finder.FindAgain());
  EXPECT_EQ(Current(), QStringLiteral("b1 item"));
  // Pairs of node number and one-based match position: in "a2 item" (node 2) the word starts at
  // character 4, in "deep item" (node 3) at 6.
  EXPECT_EQ(Found, (std::vector<std::pair<int, int>>{{2, 4}, {3, 6}, {5, 4}}));
  EXPECT_FALSE(Finder.FindAgain());
  EXPECT_EQ(NotFound, 1);

  Finder.SetFlags(ftBackward);
  // The failed search left b1 item current, so going backward skips root2, which lacks the word,
  // and lands on deep item.
  ASSERT_TRUE(Finder.FindAgain());
  EXPECT_EQ(Current(), QStringLiteral("deep item"));
}

TEST_F(TreeFind, NotFoundShowsTheMessageWithoutAHandler)
{
  Finder.OnNotFound = nullptr;
  QStringList texts;
  const TMessageProvider previous = SetMessageProvider([&texts](const TMessageRequest& r) {
    texts += r.Text;
    return int(mrOk);
  });
  Finder.SetFindText(QStringLiteral("zzz"));
  EXPECT_FALSE(Finder.FindFirst());
  // The provider holds a reference to the local texts, so it has to be replaced before this test
  // returns.
  SetMessageProvider(previous);
  EXPECT_EQ(texts, QStringList{QStringLiteral("Search string 'zzz' not found.")});
}

} // namespace
} // namespace zn::test
