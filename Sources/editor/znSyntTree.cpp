// The view's life, its properties and the build of the node store from the
// analysis results; state, caret following, clicks and drops are in
// znSyntTreeView.cpp.
#include "editor/znSyntTree.h"
#include "editor/znSyntMemo.h"
#include "syntax/znSyntClient.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

namespace zn {

namespace {

constexpr int kRebuildDelay = 500;
// Longer names are cut: a name format over a whole file would otherwise
// put megabytes into one row.
constexpr int kMaxNodeText = 512;
// A yielding build pumps the message loop once this many milliseconds of
// work have gone by, so the interface stays responsive without paying for
// an event pass after every one of a few hundred thousand items.
constexpr int kYieldSliceMs = 4;

enum TYieldResult : uint8_t { yrContinue, yrDestroyed, yrTerminating };

// The views inside a yield; a view destroyed meanwhile has left the list.
std::vector<const TCustomSyntaxTreeView*>& WatchList()
{
  static std::vector<const TCustomSyntaxTreeView*> list;
  return list;
}

bool Watched(const TCustomSyntaxTreeView* view)
{
  const auto& list = WatchList();
  return std::find(list.begin(), list.end(), view) != list.end();
}

void Unwatch(const TCustomSyntaxTreeView* view)
{
  auto& list = WatchList();
  if (auto it = std::find(list.begin(), list.end(), view); it != list.end())
    list.erase(it);
}

TYieldResult GuardedYield(const TCustomSyntaxTreeView* view)
{
  WatchList().push_back(view);
  QCoreApplication::processEvents();
  if (!Watched(view))
    return yrDestroyed;
  Unwatch(view);
  return QCoreApplication::closingDown() ? yrTerminating : yrContinue;
}

// A build stops by throwing this; the build's handler swallows it.
struct TBuildAborted
{
  bool Gone;
};

QString NodeText(const QString& name)
{
  QString text = name.size() > kMaxNodeText ? name.left(kMaxNodeText) + QChar(0x2026) : name;
  text.replace(u'\t', u' ');
  return text;
}

// Names are compared as the nodes show them, without case.
QString NameKey(const QString& text) { return text.toCaseFolded(); }

bool IsAncestor(const TTextRange* ancestor, const TTextRange* range)
{
  for (const TTextRange* p = range->Parent; p; p = p->Parent)
    if (p == ancestor)
      return true;
  return false;
}

} // namespace

// The editor's hooks, passed on to the view.
class TCustomSyntaxTreeView::TTreeLink : public TSyntMemoPlugin,
                                         public IznSyntClient,
                                         public ICaretClient,
                                         public ITextChangeClient
{
public:
  explicit TTreeLink(TCustomSyntaxTreeView& view) : FView(view) {}
  void FormatChanged() override {}
  void Finished() override { FView.Finished(); }
  bool CaretMoved() override
  {
    FView.CaretMoved();
    return false;
  }
  void TextChanged(QObject*, int Pos, int Count, int) override { FView.TextChanged(Pos, Count); }

private:
  TCustomSyntaxTreeView& FView;
};

// One build: walks the ranges of the results in order and files each
// accepted one under its parent's node and its group path.
class TCustomSyntaxTreeView::TBuilder
{
public:
  TBuilder(TCustomSyntaxTreeView& view, const TClientSyntAnalyzer& results, bool yield)
    : FView(view), FResults(results), FYield(yield), FData(std::make_unique<TSyntTreeData>())
  {
    FSlice.start();
  }

  void Run()
  {
    const int count = FResults.RangeCount();
    FData->Nodes.reserve(size_t(count));
    FView.Progress(0, count);
    for (int p = 0; p < count; ++p)
      p = AddRange(p, -1);
  }

  std::unique_ptr<TSyntTreeData> Take() { return std::move(FData); }

private:
  // A range whose item node was made and whose nested ranges are being
  // filed; Last is the index of the last range consumed so far.
  struct TFrame
  {
    const TTextRange* Range;
    int Parent;
    int Item;
    int Last;
  };

  // Files range p and the ranges nested in it; answers the index of the
  // last range consumed. Iterative, so a deeply nested text cannot
  // exhaust the stack.
  int AddRange(int p, int parent)
  {
    std::vector<TFrame> stack;
    int last = Begin(p, parent, stack);
    while (!stack.empty()) {
      const TFrame f = stack.back();
      const int q = f.Last + 1;
      if (q >= FResults.RangeCount() || FResults.Ranges(q)->StartIdx >= f.Range->EndIdx) {
        stack.pop_back();
        ItemDone(f.Last);
        if (stack.empty())
          last = f.Last;
        else
          stack.back().Last = f.Last;
        continue;
      }
      const TTextRange* next = FResults.Ranges(q);
      const size_t depth = stack.size();
      const int consumed = Begin(q, IsAncestor(f.Range, next) ? f.Item : f.Parent, stack);
      if (stack.size() == depth)
        stack.back().Last = consumed;
    }
    return last;
  }

  // Makes the node of range p under parent when it is accepted; a range
  // that can hold others goes onto the stack. Answers the last range
  // consumed when nothing was pushed.
  int Begin(int p, int parent, std::vector<TFrame>& stack)
  {
    const TTextRange* r = FResults.Ranges(p);
    const bool accepted = FView.AcceptRange(r);
    CheckValid();
    if (!accepted)
      return p;
    FView.DoSelectParentNode(r, parent);
    CheckValid();
    const QString group = FResults.GetRangeGroup(r);
    const int place = group.isEmpty() ? parent : GroupPath(group, parent, r);
    if (place >= 0 && FView.FMaxLevels > 0 && FData->Level(place) >= FView.FMaxLevels - 1)
      return SkipNested(p);
    const TTagBlockCondition* rule = r->Rule;
    const int image = rule ? rule->TreeItemImage() : -1;
    const int item = MakeNode(place, FResults.GetRangeName(r), image);
    const int start = FResults.Tags(r->StartIdx).StartPos;
    const int end = r->IsClosed() && r->EndIdx < FResults.TokenCount() ? FResults.Tags(r->EndIdx).EndPos : -1;
    AttachRange(item, start, end, rule ? rule->TreeItemStyleObj() : nullptr);
    FView.DoCreateTreeNode(FData->Nodes[size_t(item)], r);
    CheckValid();
    if (!r->IsClosed()) {
      ItemDone(p);
      return p;
    }
    stack.push_back({r, parent, item, p});
    return p;
  }

  // The ranges inside a range that is too deep are skipped with it.
  int SkipNested(int p)
  {
    const TTextRange* r = FResults.Ranges(p);
    if (!r->IsClosed())
      return p;
    int last = p;
    while (last + 1 < FResults.RangeCount() && FResults.Ranges(last + 1)->StartIdx <= r->EndIdx)
      ++last;
    return last;
  }

  void ItemDone(int p)
  {
    FView.Progress(p, FResults.RangeCount());
    if (FYield && FSlice.elapsed() >= kYieldSliceMs) {
      const TYieldResult result = GuardedYield(&FView);
      if (result != yrContinue)
        throw TBuildAborted{true};
      FSlice.restart();
    }
    CheckValid();
  }

  // A text change drops ranges the build may still hold; whoever made it
  // (the message loop or an event handler), the build ends here.
  void CheckValid() const
  {
    if (FView.FInvalidated)
      throw TBuildAborted{false};
  }

  // Walks the backslash-separated segments of a group name from parent
  // and answers the node the item goes under (-1: the top level).
  int GroupPath(const QString& group, int parent, const TTextRange* r)
  {
    int current = parent;
    int result = parent;
    const qsizetype n = group.size();
    qsizetype i = 0;
    QString segment;
    bool first = true;
    while (i < n) {
      segment.clear();
      while (i < n) {
        if (group[i] == u'\\') {
          if (i + 1 < n && group[i + 1] == u'\\') {
            segment += u'\\';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        segment += group[i++];
      }
      const bool last = i >= n;
      if (segment.isEmpty()) {
        if (first)
          current = -1;
      } else if (segment == QLatin1String("..") && current >= 0) {
        current = FData->Nodes[size_t(current)].Parent;
      } else if (segment == QLatin1String(".")) {
        result = current;
      } else if (last && current >= 0 && segment == FData->Nodes[size_t(current)].Text) {
        result = current;
      } else {
        const TSyntNodeNames& names = IndexedNames(current);
        const auto found = names.Index.constFind(NameKey(NodeText(segment)));
        current = found != names.Index.cend() ? found.value() : MakeGroup(current, segment, r);
        result = current;
      }
      first = false;
    }
    return result;
  }

  TSyntNodeNames& NamesOf(int parent)
  {
    return parent < 0 ? FData->TopNames : FData->Nodes[size_t(parent)].ChildNames;
  }

  // A name already present keeps its first node.
  static void Enter(TSyntNodeNames& names, const QString& text, int node)
  {
    const QString key = NameKey(text);
    if (!names.Index.contains(key))
      names.Index.insert(key, node);
  }

  const TSyntNodeNames& IndexedNames(int parent)
  {
    TSyntNodeNames& names = NamesOf(parent);
    if (!names.Indexed) {
      names.Indexed = true;
      for (int child : FData->ChildrenOf(parent))
        Enter(names, FData->Nodes[size_t(child)].Text, child);
    }
    return names;
  }

  int MakeGroup(int parent, const QString& name, const TTextRange* r)
  {
    const int node = MakeNode(parent, name, -1);
    const TTagBlockCondition* rule = r->Rule;
    AttachRange(node, -(++FSerial), -1, rule ? rule->TreeGroupStyleObj() : nullptr);
    if (rule && rule->TreeGroupImage() != -1) {
      FData->Nodes[size_t(node)].Image = rule->TreeGroupImage();
      FData->Nodes[size_t(node)].SelectedImage = rule->TreeGroupImage();
    }
    FView.DoCreateGroupNode(FData->Nodes[size_t(node)], r);
    CheckValid();
    return node;
  }

  int MakeNode(int parent, const QString& name, int image)
  {
    const int node = int(FData->Nodes.size());
    std::vector<int>& siblings = parent < 0 ? FData->Top : FData->Nodes[size_t(parent)].Children;
    TSyntTreeNode made;
    made.Text = NodeText(name);
    made.Parent = parent;
    made.Row = int(siblings.size());
    made.Image = image;
    made.SelectedImage = image;
    siblings.push_back(node);
    TSyntNodeNames& names = NamesOf(parent);
    if (names.Indexed)
      Enter(names, made.Text, node);
    FData->Nodes.push_back(std::move(made));
    return node;
  }

  void AttachRange(int node, int start, int end, const TSyntaxFormat* style)
  {
    const bool closed = end >= 0 && start >= 0 && FView.FAutoSynchronize;
    std::unique_ptr<TSyntNodeRange> owned;
    TSyntNodeRange* range = nullptr;
    if (closed) {
      owned = std::make_unique<TSyntNodeRange>(start, end);
      range = owned.get();
    } else {
      range = &FData->Others.emplace_back(start, end);
    }
    range->Node = node;
    range->Style = StyleCopy(style);
    FData->Nodes[size_t(node)].Range = range;
    if (closed)
      FData->Closed.Add(std::move(owned));
  }

  // One copy per style of the lexer, shared by the nodes drawn in it.
  int StyleCopy(const TSyntaxFormat* style)
  {
    if (!style)
      return -1;
    const auto [it, added] = FStyleCopies.try_emplace(style, int(FData->Styles.size()));
    if (added) {
      auto copy = std::make_unique<TSyntaxFormat>();
      copy->Assign(*style);
      FData->Styles.push_back(std::move(copy));
    }
    return it->second;
  }

  TCustomSyntaxTreeView& FView;
  const TClientSyntAnalyzer& FResults;
  const bool FYield;
  std::unique_ptr<TSyntTreeData> FData;
  int FSerial = 0;
  QElapsedTimer FSlice;
  std::unordered_map<const TSyntaxFormat*, int> FStyleCopies;
};

TCustomSyntaxTreeView::TCustomSyntaxTreeView(QWidget* parent)
  : QTreeView(parent), FModel(new TSyntTreeModel(this)), FLink(std::make_unique<TTreeLink>(*this)),
    FTimer(new QTimer(this))
{
  setModel(FModel);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setExpandsOnDoubleClick(true);
  FTimer->setSingleShot(true);
  FTimer->setInterval(kRebuildDelay);
  connect(FTimer, &QTimer::timeout, this, [this] {
    FTimer->stop();
    UpdateTree();
  });
}

TCustomSyntaxTreeView::~TCustomSyntaxTreeView()
{
  // A build that is yielding learns from the watch list that we are gone.
  Unwatch(this);
  FDestroying = true;
  disconnect(FMemoGone);
  FLink->SetSyntMemo(nullptr);
}

// -- properties

void TCustomSyntaxTreeView::SetSyntaxMemo(TCustomSyntaxMemo* value)
{
  if (value == FSyntaxMemo)
    return;
  TCustomSyntaxMemo* old = FSyntaxMemo;
  const bool shared = old && value && old->SyntClient() && old->SyntClient() == value->SyntClient();
  disconnect(FMemoGone);
  FLink->SetSyntMemo(value);
  FSyntaxMemo = value;
  if (!shared)
    ClearTree();
  if (!value)
    return;
  FMemoGone = connect(value, &QObject::destroyed, this, [this] { EditorDestroyed(); });
  // Without yielding: this runs inside the host's switch of editors, which
  // must not see the message loop run under it.
  if (!shared)
    if (TClientSyntAnalyzer* results = Results(); results && results->IsFinished())
      FillTree(results, false);
}

void TCustomSyntaxTreeView::EditorDestroyed()
{
  FSyntaxMemo = nullptr;
  FLink->SetSyntMemo(nullptr);
  if (!FDestroying)
    ClearTree();
}

TClientSyntAnalyzer* TCustomSyntaxTreeView::Results() const
{
  return FSyntaxMemo ? FSyntaxMemo->Source().SyntClient() : nullptr;
}

void TCustomSyntaxTreeView::SetAutoSynchronize(bool value)
{
  if (value == FAutoSynchronize)
    return;
  FAutoSynchronize = value;
  if (value)
    UpdateTree();
}

void TCustomSyntaxTreeView::SetGroupIndex(int value)
{
  if (value == FGroupIndex)
    return;
  FGroupIndex = value;
  UpdateTree();
}

void TCustomSyntaxTreeView::SetAutoCollapse(bool value)
{
  FAutoCollapse = value;
  if (FAutoSynchronize)
    SyncWithCaret();
}

void TCustomSyntaxTreeView::SetMaxLevels(int value)
{
  if (value == FMaxLevels)
    return;
  FMaxLevels = value;
  UpdateTree();
}

void TCustomSyntaxTreeView::SetSortType(TSortType value)
{
  if (value == FSortType)
    return;
  FSortType = value;
  if (value == stText || value == stBoth) {
    SaveState();
    FModel->SortByText();
    RestoreState();
  } else {
    UpdateTree();
  }
}

int TCustomSyntaxTreeView::Width() const { return isVisibleTo(window()) ? width() : 0; }

void TCustomSyntaxTreeView::SetWidth(int value)
{
  value = std::max(0, value);
  auto* splitter = qobject_cast<QSplitter*>(parentWidget());
  if (!splitter) {
    resize(value, height());
    return;
  }
  QList<int> sizes = splitter->sizes();
  const int self = splitter->indexOf(this);
  int total = 0;
  for (int s : sizes)
    total += s;
  if (total <= 0)
    total = std::max(splitter->width(), value + 1);
  const int rest = std::max(0, total - value);
  for (int i = 0; i < sizes.size(); ++i)
    sizes[i] = i == self ? value : rest / std::max<qsizetype>(1, sizes.size() - 1);
  splitter->setSizes(sizes);
}

void TCustomSyntaxTreeView::SetImages(const QList<QIcon>& images) { FModel->SetImages(images); }

bool TCustomSyntaxTreeView::TimerActive() const { return FTimer->isActive(); }

// -- what the editor tells

void TCustomSyntaxTreeView::Finished()
{
  if (FSyntaxMemo && !FDestroying)
    FTimer->start();
}

void TCustomSyntaxTreeView::CaretMoved() { SyncWithCaret(); }

void TCustomSyntaxTreeView::TextChanged(int Pos, int Count)
{
  if (Pos < 0) {
    UpdateTree();
    return;
  }
  FChangeFixer.Add(Pos, Count);
  if (FBusy)
    FBuildFixer.Add(Pos, Count);
  FInvalidated = true;
  FRebuildPending = false;
  FTimer->stop();
}

// -- building

void TCustomSyntaxTreeView::UpdateTree()
{
  FInvalidated = true;
  FRebuildPending = false;
  // This is the rebuild a pending timer would bring.
  FTimer->stop();
  TClientSyntAnalyzer* results = Results();
  if (!results || FDestroying) {
    ClearTree();
    return;
  }
  if (results->IsFinished())
    FillTree(results, true);
}

void TCustomSyntaxTreeView::ClearTree()
{
  FInvalidated = true;
  FModel->Install(std::make_unique<TSyntTreeData>());
  FChangeFixer.Clear();
}

void TCustomSyntaxTreeView::Progress(int current, int total)
{
  if (OnLoadProgress)
    OnLoadProgress(this, current, total);
}

void TCustomSyntaxTreeView::FillTree(TClientSyntAnalyzer* results, bool yield)
{
  if (FBusy) {
    FRebuildPending = true;
    return;
  }
  Q_ASSERT(results);
  FRebuildPending = false;
  FBusy = true;
  const int total = results->RangeCount();
  TBuilder builder(*this, *results, yield);
  bool restore = false;
  try {
    SaveState();
    FInvalidated = false;
    FBuildFixer.Clear();
    builder.Run();
    restore = true;
  } catch (const TBuildAborted& aborted) {
    if (aborted.Gone)
      return; // the view is destroyed or the program ends: touch nothing
  } catch (...) {
    // A failing build keeps the nodes made so far.
  }
  std::unique_ptr<TSyntTreeData> data = builder.Take();
  // The editor went away or changed its results meanwhile: the nodes made
  // belong to a text that is no longer shown.
  if (Results() != results)
    data = std::make_unique<TSyntTreeData>();
  if (!FRebuildPending && (FSortType == stText || FSortType == stBoth))
    data->SortByText();
  FModel->Install(std::move(data));
  FChangeFixer = FBuildFixer;
  FBuildFixer.Clear();
  if (restore)
    RestoreState();
  Progress(total, total);
  FBusy = false;
  if (FRebuildPending)
    FTimer->start();
  SyncWithCaret();
  DoTreeUpdated();
}

// -- overridable steps

void TCustomSyntaxTreeView::DoTreeUpdated()
{
  if (OnTreeUpdated)
    OnTreeUpdated(this);
}

void TCustomSyntaxTreeView::DoCreateTreeNode(TSyntTreeNode& Node, const TTextRange* Range)
{
  if (OnCreateTreeNode)
    OnCreateTreeNode(this, Node, Range);
}

void TCustomSyntaxTreeView::DoCreateGroupNode(TSyntTreeNode& Node, const TTextRange* Range)
{
  if (OnCreateGroupNode)
    OnCreateGroupNode(this, Node, Range);
}

void TCustomSyntaxTreeView::DoSelectParentNode(const TTextRange* Range, int& Node)
{
  if (OnSelectParentNode)
    OnSelectParentNode(this, Range, Node);
}

bool TCustomSyntaxTreeView::AcceptRange(const TTextRange* Range)
{
  const TTagBlockCondition* rule = Range->Rule;
  bool accept = rule && rule->DisplayInTree() && (FGroupIndex == 0 || (rule->GroupIndex() & FGroupIndex) != 0);
  if (OnAcceptRange)
    OnAcceptRange(this, Range, accept);
  return accept;
}

} // namespace zn
