// Folding a large C++ text: collapse all and expand all over the blocks of
// a fully analysed 100 MB text, and walking the visible lines of a text
// with 10,000 folded blocks beside one without folds.
#include "znBenchText.h"
#include "editor/znSyntMemoFolding.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <benchmark/benchmark.h>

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

// Screen pages of 60 visible lines walked from top to bottom.
void BM_WalkVisibleLines(benchmark::State& state)
{
  THost& host = Big();
  TCollapsedRanges folds(host);
  if (state.range(0)) {
    // 10,000 blocks folded, spread over the text.
    TClientSyntAnalyzer& a = *host.source.SyntClient();
    const int step = std::max(a.RangeCount() / 10000, 1);
    std::vector<const TTextRange*> chosen;
    for (int i = 0; i < a.RangeCount() && int(chosen.size()) < 10000; i += step)
      chosen.push_back(a.Ranges(i));
    // Announcing only the last fold rebuilds the hidden lines once.
    for (size_t i = 0; i < chosen.size(); ++i)
      folds.CollapseRange(chosen[i], i + 1 == chosen.size());
  }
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
