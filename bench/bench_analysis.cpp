// Analysis of a large C++ text with the shipped C++ lexer: a full analysis
// (tokens, blocks, display ranges), one keystroke followed by the analysis
// a repaint of 60 lines needs, and the memory the results take per token.
#include "znBenchText.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

using namespace zn;
using bench::CppText;

TSyntaxManager& Library()
{
  static TSyntaxManager* library = [] {
    auto* l = new TSyntaxManager;
    l->LoadFromFile(QStringLiteral(ZN_LEXLIB));
    return l;
  }();
  return *library;
}

TSyntAnalyzer* CppLexer()
{
  return Library().FindAnalyzer(QStringLiteral("x.cpp"));
}

// Heap in use, large blocks (which the allocator maps directly) included.
size_t HeapInUse()
{
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

const QString& Text10MB()
{
  static const QString text = CppText(10 << 20);
  return text;
}

void BM_FullAnalysis(benchmark::State& state)
{
  TSyntAnalyzer* lexer = CppLexer();
  const QString text = state.range(0) == 10 ? Text10MB() : Text10MB().left(qsizetype(state.range(0)) << 20);
  std::unique_ptr<TSyntTextSource> source;
  for (auto _ : state) {
    state.PauseTiming();
    source = std::make_unique<TSyntTextSource>();
    source->Lines().SetTextStr(text);
    state.ResumeTiming();
    source->SetSyntaxAnalyzer(lexer);
    source->SyntClient()->CompleteAnalysis();
    source->SyntClient()->WaitForFinish();
  }
  state.counters["tokens"] = source->SyntClient()->TokenCount();
  state.counters["ranges"] = source->SyntClient()->RangeCount();
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
// Megabytes of text; 1 MB is small enough for an instruction profile.
BENCHMARK(BM_FullAnalysis)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing in the middle of the analysed text, then what painting the 60
// visible lines around the caret asks of the analysis.
void BM_KeystrokeThenPaint(benchmark::State& state)
{
  TSyntTextSource source;
  source.Lines().SetTextStr(Text10MB());
  source.SetSyntaxAnalyzer(CppLexer());
  TClientSyntAnalyzer& c = *source.SyntClient();
  c.CompleteAnalysis();
  c.WaitForFinish();
  TSyntMemoStrings& lines = source.Lines();
  const int line = lines.Count() / 2;
  int pos = lines.LineStart(line) - 1;
  bool insert = true;
  for (auto _ : state) {
    if (insert)
      lines.InsertText(QStringLiteral("x"), pos);
    else
      lines.DeleteText(pos, 1);
    insert = !insert;
    const int last = std::min(line + 60, lines.Count() - 1);
    c.AnalyzeForPaint(lines.LineStart(last) - 1 + lines.LineLength(last));
    std::vector<TSyntStyleSpan> spans;
    c.TokenStyleAt(pos, spans);
    benchmark::DoNotOptimize(spans.data());
  }
}
BENCHMARK(BM_KeystrokeThenPaint)->Unit(benchmark::kMicrosecond);

void BM_BytesPerToken(benchmark::State& state)
{
  for (auto _ : state) {
    const size_t before = HeapInUse();
    TSyntTextSource source;
    source.Lines().SetTextStr(Text10MB());
    const size_t text = HeapInUse();
    source.SetSyntaxAnalyzer(CppLexer());
    source.SyntClient()->CompleteAnalysis();
    source.SyntClient()->WaitForFinish();
    const size_t after = HeapInUse();
    const int tokens = source.SyntClient()->TokenCount();
    state.counters["bytes_per_token"] = double(after - text) / tokens;
    state.counters["text_bytes"] = double(text - before);
    state.counters["tokens"] = tokens;
  }
}
BENCHMARK(BM_BytesPerToken)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
