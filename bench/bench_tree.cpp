// The syntax tree of a large C++ text (the system's C++ headers repeated
// to 100 MB by default, ZN_TREE_MB to change it) with the shipped C++
// lexer: the first build into our model, the same build through
// QTreeWidget items as the peer, a rebuild after a one-character edit with
// the expanded nodes kept, and the editor's keystroke with and without the
// tree attached.
#include "znBenchText.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include <QApplication>
#include <QHash>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace zn;

TSyntAnalyzer* CppLexer()
{
  static TSyntaxManager* library = [] {
    auto* l = new TSyntaxManager;
    l->LoadFromFile(QStringLiteral(ZN_LEXLIB));
    return l;
  }();
  return library->FindAnalyzer(QStringLiteral("x.cpp"));
}

qsizetype TextSize()
{
  const int mb = qEnvironmentVariableIntValue("ZN_TREE_MB");
  return qsizetype(mb > 0 ? mb : 100) << 20;
}

void Settle(TCustomSyntaxMemo& memo)
{
  memo.Source().SyntClient()->CompleteAnalysis();
  memo.Source().SyntClient()->WaitForFinish();
}

// One analysed editor shared by all rows: the analysis of 100 MB takes
// longer than every row together.
TSyntaxMemo& Editor()
{
  static TSyntaxMemo* memo = [] {
    auto* m = new TSyntaxMemo;
    m->resize(800, 600);
    m->SetSyntaxAnalyzer(CppLexer());
    m->SetText(bench::CppText(TextSize()));
    Settle(*m);
    return m;
  }();
  return *memo;
}

int CountNodes(const TSyntTreeModel& model, const QModelIndex& parent = QModelIndex())
{
  int n = 0;
  for (int row = 0; row < model.rowCount(parent); ++row)
    n += 1 + CountNodes(model, model.index(row, 0, parent));
  return n;
}

void BM_TreeFirstBuild(benchmark::State& state)
{
  TSyntaxMemo& memo = Editor();
  TSyntaxTreeView view;
  view.resize(250, 600);
  view.show();
  TClientSyntAnalyzer* results = memo.Source().SyntClient();
  view.SetSyntaxMemo(&memo);
  const bool yield = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    view.ClearTree();
    state.ResumeTiming();
    view.FillTree(results, yield);
  }
  state.counters["nodes"] = view.Model()->NodeCount();
  state.counters["ranges"] = results->RangeCount();
}
BENCHMARK(BM_TreeFirstBuild)->ArgName("yield")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same walk over the ranges, the same names and groups, each
// node a QTreeWidgetItem.
int PeerBuild(QTreeWidget& tree, const TClientSyntAnalyzer& r)
{
  tree.clear();
  const int count = r.RangeCount();
  std::vector<QTreeWidgetItem*> itemOf(size_t(count), nullptr);
  QHash<QTreeWidgetItem*, QHash<QString, QTreeWidgetItem*>> names;
  QList<QTreeWidgetItem*> top;
  QTreeWidgetItem root;
  int nodes = 0;
  for (int i = 0; i < count; ++i) {
    const TTextRange* range = r.Ranges(i);
    if (!range->Rule || !range->Rule->DisplayInTree())
      continue;
    QTreeWidgetItem* parent = &root;
    for (const TTextRange* p = range->Parent; p; p = p->Parent)
      if (p->IsClosed() && itemOf[size_t(p->Index)]) {
        parent = itemOf[size_t(p->Index)];
        break;
      }
    const QString group = r.GetRangeGroup(range);
    if (!group.isEmpty())
      for (const QString& segment : group.split(u'\\', Qt::SkipEmptyParts)) {
        QHash<QString, QTreeWidgetItem*>& children = names[parent];
        const QString key = segment.toCaseFolded();
        QTreeWidgetItem*& found = children[key];
        if (!found) {
          found = new QTreeWidgetItem(parent, QStringList{segment});
          ++nodes;
        }
        parent = found;
      }
    auto* item = new QTreeWidgetItem(parent, QStringList{r.GetRangeName(range)});
    names[parent].insert(r.GetRangeName(range).toCaseFolded(), item);
    itemOf[size_t(i)] = item;
    ++nodes;
  }
  tree.addTopLevelItems(root.takeChildren());
  return nodes;
}

void BM_TreeFirstBuildQTreeWidget(benchmark::State& state)
{
  TSyntaxMemo& memo = Editor();
  QTreeWidget tree;
  tree.setHeaderHidden(true);
  tree.setUniformRowHeights(true);
  tree.resize(250, 600);
  tree.show();
  int nodes = 0;
  for (auto _ : state)
    nodes = PeerBuild(tree, *memo.Source().SyntClient());
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_TreeFirstBuildQTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);

// One character typed in the middle and taken back in turns; the analysis
// is not timed, the rebuild is, with every node that has children kept
// expanded.
void BM_TreeRebuildAfterEdit(benchmark::State& state)
{
  TSyntaxMemo& memo = Editor();
  TSyntaxTreeView view;
  view.resize(250, 600);
  view.show();
  view.SetSyntaxMemo(&memo);
  view.expandAll();
  auto expanded = [&view] {
    int n = 0;
    const TSyntTreeModel& m = *view.Model();
    for (int node = 0; node < m.NodeCount(); ++node)
      if (!m.Data().Nodes[size_t(node)].Children.empty() && view.isExpanded(m.IndexOf(node)))
        ++n;
    return n;
  };
  const int before = expanded();
  const int pos = memo.TextLength() / 2;
  bool insert = true;
  for (auto _ : state) {
    state.PauseTiming();
    memo.SetCaretStrPos(pos);
    if (insert)
      memo.InsertText(QStringLiteral(" "));
    else
      memo.ReplaceText(pos, 1, QString());
    insert = !insert;
    Settle(memo);
    state.ResumeTiming();
    view.UpdateTree();
  }
  state.counters["expanded_before"] = before;
  state.counters["expanded_after"] = expanded();
  state.counters["nodes"] = view.Model()->NodeCount();
}
BENCHMARK(BM_TreeRebuildAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(4);

// A character typed and deleted again, with the tree attached (1) or not
// (0); the tree only records the change, so the two should not differ.
void BM_Keystroke(benchmark::State& state)
{
  TSyntaxMemo& memo = Editor();
  TSyntaxTreeView view;
  view.resize(250, 600);
  memo.show();
  if (state.range(0)) {
    view.show();
    view.SetSyntaxMemo(&memo);
  }
  memo.SetCaretStrPos(memo.TextLength() / 3);
  // Every row starts from a settled analysis and an empty undo store, so
  // no row pays for the edits of the rows before it.
  Settle(memo);
  memo.Lines().ClearUndo();
  char16_t ch = u'x';
  for (auto _ : state) {
    memo.ExecCommand(smChar, &ch);
    memo.ExecCommand(smDeleteLastChar);
  }
  view.SetSyntaxMemo(nullptr);
  memo.hide();
}
BENCHMARK(BM_Keystroke)
  ->ArgName("tree")
  ->Arg(0)
  ->Arg(1)
  ->Arg(0)
  ->Arg(1)
  ->Unit(benchmark::kMicrosecond)
  ->Iterations(500);

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
