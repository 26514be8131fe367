// Folding a large C++ text: collapse all and expand all over the blocks of
// a fully analysed 100 MB text, walking the visible lines of a text with
// 10,000 folded blocks beside one without folds, and paging down through
// an editor showing such a text, painted page by page.
#include "znBenchText.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace zn;
using bench::CppText;

struct THost : IFoldingHost
{
  TSyntaxManager library;
  TSyntTextSource source;
  explicit THost(qsizetype size)
  {
    library.LoadFromFile(QStringLiteral(ZN_LEXLIB));
    source.Lines().SetTextStr(CppText(size));
    source.SetSyntaxAnalyzer(library.FindAnalyzer(QStringLiteral("x.cpp")));
    source.SyntClient()->CompleteAnalysis();
    source.SyntClient()->WaitForFinish();
  }
  const TSyntMemoStrings& FoldText() override { return source.Lines(); }
  TClientSyntAnalyzer* FoldAnalysis() override { return source.SyntClient(); }
  bool FoldEmptyLines() override { return false; }
  void FoldLineChanged(int) override {}
  void FoldAnnounce() override {}
};

THost& Big()
{
  static THost host(100 << 20);
  return host;
}

void BM_CollapseAll100MB(benchmark::State& state)
{
  THost& host = Big();
  TCollapsedRanges folds(host);
  for (auto _ : state) {
    folds.CollapseAll();
    state.PauseTiming();
    state.counters["blocks"] = folds.Count();
    folds.ExpandAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CollapseAll100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExpandAll100MB(benchmark::State& state)
{
  THost& host = Big();
  TCollapsedRanges folds(host);
  for (auto _ : state) {
    state.PauseTiming();
    folds.CollapseAll();
    state.ResumeTiming();
    folds.ExpandAll();
  }
}
BENCHMARK(BM_ExpandAll100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Folds count analyser blocks spread evenly over the text, none inside
// another (a block inside a folded one adds no hidden line) and none of
// more than 200 lines (a namespace would hide most of the text); the
// hidden lines are rebuilt once, with the last.
template <class Folds>
void FoldSpread(Folds& folds, TClientSyntAnalyzer& a, const TSyntMemoStrings& text, int count)
{
  std::vector<const TTextRange*> fit;
  int lastEnd = -1;
  for (int i = 0; i < a.RangeCount(); ++i) {
    const TTextRange* r = a.Ranges(i);
    if (!r->IsClosed() || r->StartPos < lastEnd)
      continue;
    const int end = a.Tags(r->EndIdx).EndPos;
    const int lines = text.OffsetToCaret(end).Y - text.OffsetToCaret(r->StartPos).Y;
    if (lines < 2 || lines > 200)
      continue;
    fit.push_back(r);
    lastEnd = end;
  }
  const double step = std::max(double(fit.size()) / count, 1.0);
  std::vector<const TTextRange*> chosen;
  for (double i = 0; size_t(i) < fit.size() && int(chosen.size()) < count; i += step)
    chosen.push_back(fit[size_t(i)]);
  for (size_t i = 0; i < chosen.size(); ++i)
    folds.CollapseRange(chosen[i], i + 1 == chosen.size());
}

// Screen pages of 60 visible lines walked from top to bottom.
void BM_WalkVisibleLines(benchmark::State& state)
{
  THost& host = Big();
  TCollapsedRanges folds(host);
  // 10,000 blocks folded, spread over the text.
  if (state.range(0))
    FoldSpread(folds, *host.source.SyntClient(), host.source.Lines(), 10000);
  const int lines = host.source.Lines().Count();
  for (auto _ : state) {
    long long visible = 0;
    for (int top = 0; top < lines; top += 60 * 50) {
      int n = 0;
      folds.ForEachVisible(top, true, [&](int) { return ++n < 60; });
      visible += n;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.counters["folded"] = folds.Count();
  state.counters["hidden_lines"] = folds.HiddenCount();
}
BENCHMARK(BM_WalkVisibleLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An editor on a 20 MB C++ text, analysed to the end.
struct TEditor
{
  TSyntaxManager library;
  TSyntaxMemo memo;
  QImage frame;
  TEditor()
  {
    library.LoadFromFile(QStringLiteral(ZN_LEXLIB));
    memo.resize(900, 700);
    memo.SetText(CppText(20 << 20));
    memo.SetSyntaxAnalyzer(library.FindAnalyzer(QStringLiteral("x.cpp")));
    auto* client = dynamic_cast<TClientSyntAnalyzer*>(memo.SyntClient());
    client->CompleteAnalysis();
    client->WaitForFinish();
    memo.show();
    frame = QImage(memo.viewport()->size(), QImage::Format_RGB32);
  }
};

// Made on first use, gone before the application.
std::unique_ptr<TEditor> gEditor;

TEditor& Editor()
{
  if (!gEditor)
    gEditor = std::make_unique<TEditor>();
  return *gEditor;
}

// One page down and the repaint of the page, from the top to the end of
// the text and round again.
void BM_PageDownRepaint(benchmark::State& state)
{
  TEditor& e = Editor();
  TSyntaxMemo& memo = e.memo;
  memo.Folding().ExpandAll();
  if (state.range(0))
    FoldSpread(memo.Folding(), *dynamic_cast<TClientSyntAnalyzer*>(memo.SyntClient()), memo.Lines(), 10000);
  memo.SetCaretPos({0, 0});
  long long pages = 0;
  for (auto _ : state) {
    const int before = memo.CaretPos().Y;
    memo.ExecCommand(smPageDown);
    memo.viewport()->render(&e.frame);
    ++pages;
    if (memo.CaretPos().Y == before) {
      state.PauseTiming();
      memo.SetCaretPos({0, 0});
      state.ResumeTiming();
    }
  }
  state.counters["folded"] = memo.Folding().Count();
  state.counters["hidden_lines"] = memo.Folding().HiddenCount();
  state.counters["lines"] = memo.LineCount();
  benchmark::DoNotOptimize(pages);
}
BENCHMARK(BM_PageDownRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gEditor.reset();
  return 0;
}
