// The view's state across rebuilds, caret following, double-click jumps and
// moving blocks by dropping their nodes.
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "syntax/znSyntClient.h"
#include "platform/znUpdateScope.h"
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <unordered_set>

namespace zn {

// -- state kept across rebuilds

// Item nodes are known by where their block starts in the current text,
// group nodes by their serial.
int TCustomSyntaxTreeView::Identity(int node) const
{
  if (node < 0)
    return 0;
  const TSyntTreeNode& n = FModel->Data().Nodes[size_t(node)];
  if (!n.Range)
    return -node;
  return n.Range->StartPos < 0 ? n.Range->StartPos : FChangeFixer.OldToCur(n.Range->StartPos);
}

void TCustomSyntaxTreeView::SaveState()
{
  // An aborted build left its save unrestored: the next completed build
  // restores that older state.
  if (FSaveCount > 0)
    return;
  FSaved = {};
  const TSyntTreeData& data = FModel->Data();
  for (int node = 0; node < int(data.Nodes.size()); ++node)
    if (!data.Nodes[size_t(node)].Children.empty() && data.Nodes[size_t(node)].Range
        && isExpanded(FModel->IndexOf(node)))
      FSaved.Expanded.push_back(Identity(node));
  FSaved.Selected = Identity(FModel->NodeOf(currentIndex()));
  FSaved.Top = Identity(FModel->NodeOf(indexAt(QPoint(0, 0))));
  ++FSaveCount;
}

void TCustomSyntaxTreeView::RestoreState()
{
  const TSyntTreeData& data = FModel->Data();
  const std::unordered_set<int> expanded(FSaved.Expanded.begin(), FSaved.Expanded.end());
  std::vector<int> toExpand;
  int select = -1;
  int top = -1;
  int i = 0;
  // Depth first, in the order the nodes show.
  std::vector<int> pending(data.Top.rbegin(), data.Top.rend());
  while (!pending.empty()) {
    const int node = pending.back();
    pending.pop_back();
    const TSyntTreeNode& n = data.Nodes[size_t(node)];
    if (n.Range) {
      const int s = n.Range->StartPos;
      if (!n.Children.empty() && expanded.count(s))
        toExpand.push_back(node);
      if (s == FSaved.Selected || (FSaved.Selected <= 0 && i == -FSaved.Selected))
        select = node;
      if (s == FSaved.Top || (FSaved.Top < 0 && i == -FSaved.Top))
        top = node;
    }
    pending.insert(pending.end(), n.Children.rbegin(), n.Children.rend());
    ++i;
  }
  // Deepest first: a node expanded under a collapsed parent costs no
  // layout, so each subtree is laid out once, when its root opens.
  for (auto it = toExpand.rbegin(); it != toExpand.rend(); ++it)
    setExpanded(FModel->IndexOf(*it), true);
  if (select >= 0)
    setCurrentIndex(FModel->IndexOf(select));
  if (top >= 0) {
    scrollTo(FModel->IndexOf(top), QAbstractItemView::PositionAtTop);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  }
  FSaveCount = std::max(0, FSaveCount - 1);
}

// -- whole-tree helpers

void TCustomSyntaxTreeView::FullExpand() { expandAll(); }

void TCustomSyntaxTreeView::FullCollapse() { collapseAll(); }

QString TCustomSyntaxTreeView::NodePath(const QModelIndex& index) const
{
  QStringList parts;
  const TSyntTreeData& data = FModel->Data();
  for (int node = FModel->NodeOf(index); node >= 0; node = data.Nodes[size_t(node)].Parent)
    parts.prepend(data.Nodes[size_t(node)].Text);
  return parts.join(u'/');
}

const TSyntNodeRange* TCustomSyntaxTreeView::NodeRange(const QModelIndex& index) const
{
  const TSyntTreeNode* node = FModel->Node(index);
  return node ? node->Range : nullptr;
}

// -- following the caret

void TCustomSyntaxTreeView::SyncWithCaret()
{
  if (!FSyntaxMemo || !FAutoSynchronize || !isVisible())
    return;
  if (width() == 0 || height() == 0) {
    FSyncSkipped = true;
    return;
  }
  FSyncSkipped = false;
  const int pos = FChangeFixer.CurToOld(FSyntaxMemo->CaretStrPos());
  std::vector<TRange*> found;
  FModel->Data().Closed.RangesAt(found, pos);
  // The innermost block: the one starting last, the shorter one on a tie.
  const TSyntNodeRange* inner = nullptr;
  for (TRange* r : found) {
    auto* range = static_cast<const TSyntNodeRange*>(r);
    if (!inner || range->StartPos > inner->StartPos
        || (range->StartPos == inner->StartPos && range->EndPos < inner->EndPos))
      inner = range;
  }
  if (!inner || inner->Node < 0)
    return;
  const QModelIndex index = FModel->IndexOf(inner->Node);
  setCurrentIndex(index);
  scrollTo(index);
  if (FAutoCollapse)
    CollapseOffPath(index);
}

void TCustomSyntaxTreeView::CollapseOffPath(const QModelIndex& selected)
{
  const TSyntTreeData& data = FModel->Data();
  std::unordered_set<int> path;
  for (int node = FModel->NodeOf(selected); node >= 0; node = data.Nodes[size_t(node)].Parent)
    path.insert(node);
  for (int node = 0; node < int(data.Nodes.size()); ++node)
    if (!data.Nodes[size_t(node)].Children.empty() && !path.count(node)) {
      const QModelIndex index = FModel->IndexOf(node);
      if (isExpanded(index))
        collapse(index);
    }
}

void TCustomSyntaxTreeView::showEvent(QShowEvent* event)
{
  QTreeView::showEvent(event);
  if (FAutoSynchronize)
    SyncWithCaret();
}

void TCustomSyntaxTreeView::hideEvent(QHideEvent* event)
{
  QTreeView::hideEvent(event);
  if (FAutoSynchronize)
    SyncWithCaret();
}

void TCustomSyntaxTreeView::resizeEvent(QResizeEvent* event)
{
  QTreeView::resizeEvent(event);
  if (FAutoSynchronize && FSyncSkipped)
    SyncWithCaret();
}

// -- double-click

void TCustomSyntaxTreeView::JumpToNode(const QModelIndex& index)
{
  const TSyntNodeRange* range = NodeRange(index);
  TCustomSyntaxMemo* memo = FSyntaxMemo;
  if (!memo || !range || range->StartPos < 0)
    return;
  if (FClickAction != staMoveCaret && FClickAction != staSelect && FClickAction != staSelectEnd)
    return;
  const int length = memo->TextLength();
  const int s = std::clamp(FChangeFixer.OldToCur(range->StartPos), 0, length);
  const int e = range->EndPos < 0 ? s : std::clamp(FChangeFixer.OldToCur(range->EndPos), s, length);
  memo->ResetSelection();
  if (FClickAction == staSelectEnd) {
    memo->SetCaretStrPos(e);
    memo->SetTopLine(memo->StrPosToCaretPos(s).Y);
  } else {
    memo->SetCaretStrPos(s);
    memo->SetTopLine(memo->CaretPos().Y);
  }
  // The caret is where it should stay: at the start, or at the end.
  if (range->EndPos >= 0 && FClickAction != staMoveCaret)
    memo->SetSelection(s, e - s, true);
  memo->setFocus();
}

void TCustomSyntaxTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
  const QModelIndex index = indexAt(event->position().toPoint());
  const TSyntNodeRange* range = NodeRange(index);
  if (range && range->StartPos >= 0 && FClickAction != staDefault) {
    // An item node jumps to its block and does not open or close.
    setCurrentIndex(index);
    if (OnDblClick)
      OnDblClick(this, index);
    JumpToNode(index);
    event->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
  JumpToNode(currentIndex());
}

// -- moving blocks

const TTextRange* TCustomSyntaxTreeView::TextRangeOf(const QModelIndex& index) const
{
  const TSyntNodeRange* node = NodeRange(index);
  const TClientSyntAnalyzer* results = Results();
  // Only a tree built from the text as it is now knows its blocks.
  if (!node || node->EndPos <= 0 || !results || !results->IsFinished() || !FChangeFixer.Empty() || FBusy)
    return nullptr;
  const int count = results->RangeCount();
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (results->Tags(results->Ranges(mid)->StartIdx).StartPos < node->StartPos)
      lo = mid + 1;
    else
      hi = mid;
  }
  const TTextRange* first = nullptr;
  for (int i = lo; i < count; ++i) {
    const TTextRange* r = results->Ranges(i);
    if (results->Tags(r->StartIdx).StartPos != node->StartPos)
      break;
    const int end = r->IsClosed() && r->EndIdx < results->TokenCount() ? results->Tags(r->EndIdx).EndPos : -1;
    if (end == node->EndPos)
      return r;
    if (!first)
      first = r;
  }
  return first;
}

bool TCustomSyntaxTreeView::CanDropOn(const QModelIndex& target) const
{
  if (!FSyntaxMemo || FSyntaxMemo->ReadOnly())
    return false;
  const TTextRange* source = TextRangeOf(currentIndex());
  const TTextRange* dest = TextRangeOf(target);
  return source && dest && source != dest && source->IsClosed() && source->Parent == dest->Parent;
}

bool TCustomSyntaxTreeView::DropOnNode(const QModelIndex& target)
{
  if (!CanDropOn(target))
    return false;
  TCustomSyntaxMemo* memo = FSyntaxMemo;
  const TClientSyntAnalyzer& results = *Results();
  const TTextRange* source = TextRangeOf(currentIndex());
  const TTextRange* dest = TextRangeOf(target);
  // The block takes the white space up to the next token with it; the
  // last block of the text has none after it and takes the white space in
  // front of it instead, so that it is not glued onto the target's first
  // token.
  int s = results.Tags(source->StartIdx).StartPos;
  int e = results.Tags(source->EndIdx).EndPos;
  int tail = s;
  if (source->EndIdx + 1 < results.TokenCount())
    e = results.Tags(source->EndIdx + 1).StartPos;
  else if (source->StartIdx > 0)
    tail = results.Tags(source->StartIdx - 1).EndPos;
  const int d = results.Tags(dest->StartIdx).StartPos;
  Q_ASSERT(tail <= s && s < e && (d < tail || d >= e));
  const QString original = memo->Lines().SubText(tail + 1, e - tail);
  const QString block = original.mid(s - tail) + original.left(s - tail);
  const int removed = e - tail;
  const int at = d > tail ? d - removed : d;
  TUpdateScope update(*memo);
  memo->SetSelection(s, e - s, false);
  bool moved = false;
  if (memo->ReplaceText(tail, removed, QString())) {
    moved = memo->ReplaceText(at, 0, block);
    // The text must not get lost when the insertion was refused.
    if (!moved)
      memo->ReplaceText(tail, 0, original);
  }
  memo->ResetSelection();
  memo->SetCaretStrPos(moved ? at : s);
  return moved;
}

bool TCustomSyntaxTreeView::DragFromHere(const QDropEvent* event) const { return event->source() == this; }

void TCustomSyntaxTreeView::dragEnterEvent(QDragEnterEvent* event)
{
  if (DragFromHere(event))
    QTreeView::dragEnterEvent(event);
  else
    event->ignore();
}

void TCustomSyntaxTreeView::dragMoveEvent(QDragMoveEvent* event)
{
  QTreeView::dragMoveEvent(event);
  if (DragFromHere(event) && CanDropOn(indexAt(event->position().toPoint()))) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TCustomSyntaxTreeView::dropEvent(QDropEvent* event)
{
  const QModelIndex target = indexAt(event->position().toPoint());
  // A refused drop changes nothing: neither the text nor the nodes.
  if (!DragFromHere(event) || !DropOnNode(target)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
}

} // namespace zn
