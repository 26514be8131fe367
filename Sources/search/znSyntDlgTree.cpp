/*
 * Walks the nodes of a tree view in display order, parents before their children, and selects the
 * next one whose text matches the search. Execute shows the dialog and calls Search, which picks a
 * start node, steps with NextTreeNode or PrevTreeNode and tests each node through MatchNode.
 * FLastNode remembers the last match between calls.
 */
#include "search/znSyntDlg.h"
#include "search/znSyntDlgForm.h"
#include "platform/znErrors.h"
#include <QAbstractItemView>

namespace zn {

QModelIndex NextTreeNode(const QAbstractItemModel& Model, const QModelIndex& Node)
{
  if (!Node.isValid())
    return Model.index(0, 0);
  if (Model.rowCount(Node) > 0)
    return Model.index(0, 0, Node);
  // Without children, climbs until some ancestor has a following sibling; past the last node the
  // result is invalid, which ends the walk.
  for (QModelIndex n = Node; n.isValid(); n = n.parent()) {
    const QModelIndex parent = n.parent();
    if (n.row() + 1 < Model.rowCount(parent))
      return Model.index(n.row() + 1, 0, parent);
  }
  return {};
}

QModelIndex PrevTreeNode(const QAbstractItemModel& Model, const QModelIndex& Node)
{
  if (!Node.isValid())
    return {};
  if (Node.row() == 0)
    return Node.parent();
  // The deepest last descendant of the previous sibling.
  QModelIndex n = Model.index(Node.row() - 1, 0, Node.parent());
  while (Model.rowCount(n) > 0)
    n = Model.index(Model.rowCount(n) - 1, 0, n);
  return n;
}

// Counts the nodes before Node by walking back to the first, so the third node visited gives 2;
// the cost grows with the position.
int AbsoluteTreeIndex(const QAbstractItemModel& Model, const QModelIndex& Node)
{
  int index = 0;
  for (QModelIndex n = PrevTreeNode(Model, Node); n.isValid(); n = PrevTreeNode(Model, n))
    ++index;
  return index;
}

TznFindInTreeDialog::TznFindInTreeDialog(TComponent* owner) : TBaseFindDialog(owner) {}

QWidget* TznFindInTreeDialog::TargetControl() const { return FControl; }

TSyntFindForm* TznFindInTreeDialog::CreateDialog()
{
  return new TSyntFindForm(TSyntFindForm::fkTree, FControl ? FControl->window() : nullptr);
}

bool TznFindInTreeDialog::MatchNode(const QModelIndex& Node)
{
  const QString text = Node.data(Qt::DisplayRole).toString();
  int start = 1, end = int(text.size());
  if (!FindInString(text, start, end, 0, false))
    return false;
  return DoFind(AbsoluteTreeIndex(*Node.model(), Node), start);
}

bool TznFindInTreeDialog::Search(bool, bool Backward, bool FromCaret)
{
  if (!FControl || !FControl->model())
    return false;
  const QAbstractItemModel& model = *FControl->model();
  QModelIndex node = FromCaret ? FControl->currentIndex() : model.index(0, 0);
  // The walk and FLastNode use column 0 only, while the current index may be in another column.
  if (node.isValid() && node.column() != 0)
    node = node.siblingAtColumn(0);
  if (!node.isValid())
    node = model.index(0, 0);
  // Steps off the previous match, which would otherwise be found again at once.
  if (node.isValid() && node == FLastNode)
    node = Backward ? PrevTreeNode(model, node) : NextTreeNode(model, node);
  for (; node.isValid(); node = Backward ? PrevTreeNode(model, node) : NextTreeNode(model, node)) {
    if (!MatchNode(node))
      continue;
    FLastNode = node;
    FControl->setCurrentIndex(node);
    FControl->scrollTo(node);
    return true;
  }
  DoNotFound();
  return false;
}

void TznFindInTreeDialog::Execute()
{
  if (!FControl)
    return;
  if (ShowDialog() == mrCancel)
    return;
  Search(false, Flags().testFlag(ftBackward), !Flags().testFlag(ftEntireScope));
}

} // namespace zn
