#pragma once
// The syntax tree: a tree view of the block structure of the text in one
// editor. Every text range whose block rule is shown in the tree becomes an
// item node, named by the rule's name format and filed under the group
// nodes its group format names. The view rebuilds itself half a second
// after each completed analysis, keeps expanded, selected and top nodes
// across rebuilds, jumps to a block on double-click, can follow the caret
// and moves a block of text when its node is dropped onto a sibling.
//
// The nodes live in a model of our own (TSyntTreeModel) over a flat node
// store, so that a few hundred thousand nodes cost one vector and a reset,
// not one object each.
//
// The tree shows analysis results but follows and edits an editor control
// (the caret, block moves), so it sits in the editor layer, the lowest
// one whose units may know the editor; so does the user-styles combo box.
#include "syntax/znSyntBlocks.h"
#include "text/znLists.h"
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QTreeView>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace zn {

class TClientSyntAnalyzer;
class TCustomSyntaxMemo;
class TSyntaxFormat;
struct TTextRange;

namespace SyntTreeTypes {
Q_NAMESPACE
enum TSyntaxTreeAction : uint8_t { staNone, staDefault, staMoveCaret, staSelect, staSelectEnd };
Q_ENUM_NS(TSyntaxTreeAction)
// How the nodes are ordered: as built, or alphabetically by their text.
enum TSortType : uint8_t { stNone, stData, stText, stBoth };
Q_ENUM_NS(TSortType)
} // namespace SyntTreeTypes
using namespace SyntTreeTypes;

// Names of the children of one node, compared without case, each with the
// node that first took it. The index is made when a group path first looks
// a name up under that node and kept up to date from then on, so the many
// nodes nobody looks under never pay for one.
struct TSyntNodeNames
{
  bool Indexed = false;
  QHash<QString, int> Index;
};

// The data of a node. Item nodes: [StartPos, EndPos) from the first token
// of the range to the end of its last one, EndPos -1 while the range is
// open. Group nodes: StartPos is a negative serial (-1 for the first group
// of a build), EndPos -1. Positions are those of the text at build time.
struct TSyntNodeRange : TRange
{
  TSyntNodeRange(int startPos, int endPos) : TRange(startPos, endPos) {}
  bool IsGroup() const { return StartPos < 0; }
  // The node in the store, -1 while none is linked.
  int Node = -1;
  // Index into the style copies of the tree, -1 for none.
  int Style = -1;
};

// One node of the store. Invariant: Nodes[Parent].Children[Row] is this
// node (the top list for Parent -1), and Range->Node is its index.
struct TSyntTreeNode
{
  QString Text;
  int Parent = -1;
  int Row = 0;
  int Image = -1;
  int SelectedImage = -1;
  TSyntNodeRange* Range = nullptr;
  std::vector<int> Children;
  TSyntNodeNames ChildNames;
};

// Everything one build makes: the nodes, their ranges and the copies of
// the styles they are drawn in.
struct TSyntTreeData
{
  std::vector<TSyntTreeNode> Nodes;
  std::vector<int> Top;
  TSyntNodeNames TopNames;
  // Item ranges with an end, for finding the blocks at the caret; filled
  // only when the tree follows the caret.
  TRangeCollection Closed;
  // The other ranges; a deque keeps their addresses while it grows.
  std::deque<TSyntNodeRange> Others;
  std::vector<std::unique_ptr<TSyntaxFormat>> Styles;

  const std::vector<int>& ChildrenOf(int node) const { return node < 0 ? Top : Nodes[size_t(node)].Children; }
  int Level(int node) const;
  // Orders every child list by text, without case; equal texts keep
  // their order.
  void SortByText();
};

// The item model over a node store; the internal id of an index is the
// node's position in the store.
class TSyntTreeModel : public QAbstractItemModel
{
  Q_OBJECT

public:
  explicit TSyntTreeModel(QObject* parent = nullptr);
  ~TSyntTreeModel() override;

  const TSyntTreeData& Data() const { return *FData; }
  // Installs a new store (one model reset) and answers the old one.
  std::unique_ptr<TSyntTreeData> Install(std::unique_ptr<TSyntTreeData> data);
  // Orders every child list by text, without case (one model reset).
  void SortByText();
  void SetImages(const QList<QIcon>& images);
  const QList<QIcon>& Images() const { return FImages; }

  int NodeOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }
  QModelIndex IndexOf(int node) const;
  const TSyntTreeNode* Node(const QModelIndex& index) const;
  int NodeCount() const { return int(FData->Nodes.size()); }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

  // The selected image of a node, shown while it is the current one.
  static constexpr int SelectedImageRole = Qt::UserRole + 1;

private:
  std::unique_ptr<TSyntTreeData> FData;
  QList<QIcon> FImages;
};

class TCustomSyntaxTreeView : public QTreeView
{
  Q_OBJECT
  Q_PROPERTY(zn::SyntTreeTypes::TSyntaxTreeAction ClickAction READ ClickAction WRITE SetClickAction STORED true)
  Q_CLASSINFO("default:ClickAction", "staSelect")
  Q_PROPERTY(bool AutoSynchronize READ AutoSynchronize WRITE SetAutoSynchronize STORED true)
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex STORED true)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(bool AutoCollapse READ AutoCollapse WRITE SetAutoCollapse STORED true)
  Q_CLASSINFO("default:AutoCollapse", "False")
  Q_PROPERTY(int MaxLevels READ MaxLevels WRITE SetMaxLevels STORED true)
  Q_CLASSINFO("default:MaxLevels", "0")
  Q_PROPERTY(zn::SyntTreeTypes::TSortType SortType READ SortType WRITE SetSortType STORED true)
  Q_CLASSINFO("default:SortType", "stNone")
  // The width of the panel the view fills (0 while it is hidden).
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)

public:
  using TNotifyEvent = std::function<void(TCustomSyntaxTreeView* Sender)>;
  using TAcceptRangeEvent = std::function<void(TCustomSyntaxTreeView* Sender, const TTextRange* Range, bool& Accept)>;
  using TTreeLoadProgressEvent = std::function<void(TCustomSyntaxTreeView* Sender, int Current, int Total)>;
  // Node is the new node in the store being built; its text and images may
  // be changed.
  using TCreateTreeNodeEvent =
    std::function<void(TCustomSyntaxTreeView* Sender, TSyntTreeNode& Node, const TTextRange* Range)>;
  // Node: the store index of the parent the range goes under, -1 for the
  // top level.
  using TSelectParentNodeEvent = std::function<void(TCustomSyntaxTreeView* Sender, const TTextRange* Range, int& Node)>;
  using TDblClickEvent = std::function<void(TCustomSyntaxTreeView* Sender, const QModelIndex& Node)>;

  explicit TCustomSyntaxTreeView(QWidget* parent = nullptr);
  ~TCustomSyntaxTreeView() override;

  // -- properties
  TCustomSyntaxMemo* SyntaxMemo() const { return FSyntaxMemo; }
  void SetSyntaxMemo(TCustomSyntaxMemo* value);
  TSyntaxTreeAction ClickAction() const { return FClickAction; }
  void SetClickAction(TSyntaxTreeAction value) { FClickAction = value; }
  bool AutoSynchronize() const { return FAutoSynchronize; }
  void SetAutoSynchronize(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  bool AutoCollapse() const { return FAutoCollapse; }
  void SetAutoCollapse(bool value);
  int MaxLevels() const { return FMaxLevels; }
  void SetMaxLevels(int value);
  TSortType SortType() const { return FSortType; }
  // To stText or stBoth: the tree is sorted now; back to stNone or stData:
  // rebuilt, so the nodes return to the order of the text.
  void SetSortType(TSortType value);
  int Width() const;
  // Inside a splitter the splitter gives the view that width.
  void SetWidth(int value);
  void SetImages(const QList<QIcon>& images);

  // -- the tree
  TSyntTreeModel* Model() const { return FModel; }
  // Rebuilds from the editor's results when they are finished; clears the
  // view without an editor or results.
  void UpdateTree();
  // The build; with yield the message loop runs between items, and a text
  // change or a refresh request meanwhile ends the build early.
  void FillTree(TClientSyntAnalyzer* results, bool yield);
  void ClearTree();
  // Selects the node of the innermost block at the caret.
  void SyncWithCaret();
  void FullExpand();
  void FullCollapse();
  // A node's text with the texts of its ancestors, joined by "/".
  QString NodePath(const QModelIndex& index) const;
  const TSyntNodeRange* NodeRange(const QModelIndex& index) const;
  // Runs the click action for an item node (caret, selection, focus).
  void JumpToNode(const QModelIndex& index);
  // Whether the block of the selected node may be moved in front of the
  // block of target; DropOnNode moves it (one undo step) and answers
  // whether it did.
  bool CanDropOn(const QModelIndex& target) const;
  bool DropOnNode(const QModelIndex& target);
  bool IsBusy() const { return FBusy; }
  bool TimerActive() const;
  const TChangeFixer& ChangeFixer() const { return FChangeFixer; }

  // -- what the editor tells its plug-ins
  void Finished();
  void CaretMoved();
  void TextChanged(int Pos, int Count);

  // -- events
  TNotifyEvent OnTreeUpdated;
  TAcceptRangeEvent OnAcceptRange;
  TTreeLoadProgressEvent OnLoadProgress;
  TCreateTreeNodeEvent OnCreateTreeNode;
  TCreateTreeNodeEvent OnCreateGroupNode;
  TSelectParentNodeEvent OnSelectParentNode;
  TDblClickEvent OnDblClick;

protected:
  virtual void DoTreeUpdated();
  virtual void DoCreateTreeNode(TSyntTreeNode& Node, const TTextRange* Range);
  virtual void DoCreateGroupNode(TSyntTreeNode& Node, const TTextRange* Range);
  virtual void DoSelectParentNode(const TTextRange* Range, int& Node);
  virtual bool AcceptRange(const TTextRange* Range);

  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  class TTreeLink;
  class TBuilder;
  struct TSavedState
  {
    std::vector<int> Expanded;
    int Selected = 0;
    int Top = 0;
  };

  void EditorDestroyed();
  TClientSyntAnalyzer* Results() const;
  int Identity(int node) const;
  void SaveState();
  void RestoreState();
  void Progress(int current, int total);
  // The range of the current results that starts where the node's block
  // does; null when the text changed since the build.
  const TTextRange* TextRangeOf(const QModelIndex& index) const;
  bool DragFromHere(const QDropEvent* event) const;
  void CollapseOffPath(const QModelIndex& selected);

  TSyntTreeModel* FModel;
  TCustomSyntaxMemo* FSyntaxMemo = nullptr;
  QMetaObject::Connection FMemoGone;
  std::unique_ptr<TTreeLink> FLink;
  QTimer* FTimer;
  TChangeFixer FChangeFixer;
  // The changes made while a build runs; the new nodes need only these.
  TChangeFixer FBuildFixer;
  TSyntaxTreeAction FClickAction = staSelect;
  bool FAutoSynchronize = false;
  int FGroupIndex = 0;
  bool FAutoCollapse = false;
  int FMaxLevels = 0;
  TSortType FSortType = stNone;
  // Set when a text change or a refresh request came after the build
  // began; a yielding build stops at its next item.
  bool FInvalidated = false;
  bool FBusy = false;
  bool FRebuildPending = false;
  bool FDestroying = false;
  bool FSyncSkipped = false;
  TSavedState FSaved;
  // Saves not yet restored (an aborted build keeps the older state).
  int FSaveCount = 0;
};

class TSyntaxTreeView : public TCustomSyntaxTreeView
{
  Q_OBJECT

public:
  explicit TSyntaxTreeView(QWidget* parent = nullptr) : TCustomSyntaxTreeView(parent) {}
};

} // namespace zn
