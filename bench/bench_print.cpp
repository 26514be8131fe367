// Printing: the whole process of `zn_edit --print-pdf` on C++ files of
// 1 and 10 MB side by side with other programs that print highlighted
// source to PDF (skipped when not installed; they run on the small file
// only), then in-process the page count of a very large file and the
// preview turning a page. The summary after the table gives the medians
// and the ratios of the peers to ours.
//
// Run pinned to one core, as the children inherit the affinity:
//   taskset -c 3 build-bench/bench/bench_print
#include "znBenchProcess.h"
#include "output/znExportsTextSource.h"
#include "output/znPreviewFm.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

using namespace zn;
using namespace zn::bench;

struct TPrintTool
{
  TTool Tool;
  // Programs the command line needs besides its shell.
  std::vector<const char*> Needs;
};

std::vector<TPrintTool> Tools()
{
  return {
    {{"zn_edit --print-pdf", {ZN_EDIT_PATH, "--print-pdf", "{IN}", "-o", "{OUT}"}}, {}},
    {{"enscript --color -Ecpp | ps2pdf",
      {"/bin/sh", "-c", "enscript --color -Ecpp -q -o - \"$0\" | ps2pdf - \"$1\"", "{IN}", "{OUT}"}},
     {"enscript", "ps2pdf"}},
    {{"highlight -O latex + pdflatex",
      {"/bin/sh", "-c",
       "d=$(mktemp -d) && highlight -O latex -i \"$0\" -o \"$d/x.tex\" && (cd \"$d\" && pdflatex -interaction=batchmode "
       "x.tex >/dev/null) && mv \"$d/x.pdf\" \"$1\"; r=$?; rm -rf \"$d\"; exit $r",
       "{IN}", "{OUT}"}},
     {"highlight", "pdflatex"}},
  };
}

bool Available(const TPrintTool& t)
{
  for (const char* program : t.Needs)
    if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
      return false;
  return Installed(t.Tool);
}

std::map<std::string, std::vector<double>>& Times()
{
  static std::map<std::string, std::vector<double>> times;
  return times;
}

void PrintFile(benchmark::State& state, const TTool& tool, const std::string& in, const std::string& out,
               const std::string& row)
{
  TimeRuns(state, tool, in, out, Times()[row]);
}

// A text source of size bytes of C++ with the shipped C++ lexer.
struct TSample
{
  TSyntaxManager Library;
  TSyntTextSource Source;
  explicit TSample(qsizetype size)
  {
    Library.LoadFromFile(QStringLiteral(ZN_LEXLIB));
    Source.Lines().SetTextStr(QString::fromUtf8(SourceText(QStringLiteral(ZN_SOURCE_DIR), size)));
    Source.SetSyntaxAnalyzer(Library.FindAnalyzer(QStringLiteral("sample.cpp")));
  }
  std::unique_ptr<TTextSourceExportSource> Adapter()
  {
    auto adapter = std::make_unique<TTextSourceExportSource>(&Source);
    TFont font;
    font.SetColor(clBlack);
    adapter->SetFont(font);
    adapter->SetColor(clWhite);
    return adapter;
  }
};

void PageCount100MB(benchmark::State& state)
{
  TSample sample(100 << 20);
  TznSyntPrinter printer;
  printer.SetSource(sample.Adapter());
  int pages = 0;
  for (auto _ : state) {
    printer.MarkChanged();
    pages = printer.PageCount();
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["lines"] = sample.Source.Lines().Count();
}

// The preview (whole page, as its window opens) on a 10 MB file analysed
// completely; each iteration turns to a page further on and paints it.
void PreviewPageTurn(benchmark::State& state)
{
  TSample sample(10 << 20);
  sample.Source.SyntClient()->CompleteAnalysis();
  sample.Source.SyntClient()->WaitForFinish();
  TznSyntPrinter printer;
  printer.SetSource(sample.Adapter());
  TznSyntPreview preview;
  preview.resize(900, 1100);
  preview.SetSyntPrinter(&printer);
  preview.SetZoomMode(zmWholePage);
  QImage image(preview.viewport()->size(), QImage::Format_RGB32);
  const int count = preview.PageCount();
  int page = 1;
  for (auto _ : state) {
    page = page % count + 37 > count ? 1 + page % 37 : page + 37;
    preview.SetPage(page);
    QPainter p(&image);
    preview.DrawPages(p);
  }
  state.counters["pages"] = count;
}

void PrintRatios(const std::vector<std::string>& sizes, const std::vector<TPrintTool>& tools)
{
  std::printf("\nMedian wall time per run, and how many times longer than zn_edit:\n");
  for (const std::string& size : sizes) {
    const double ours = Median(Times()[size + " " + tools.front().Tool.Name]);
    for (const TPrintTool& t : tools) {
      const auto found = Times().find(size + " " + t.Tool.Name);
      if (found == Times().end() || found->second.empty()) {
        std::printf("  %-5s %-34s not run (not installed, failed, or too slow for this size)\n", size.c_str(),
                    t.Tool.Name);
        continue;
      }
      const double median = Median(found->second);
      std::printf("  %-5s %-34s %8.3f s  x%.2f\n", size.c_str(), t.Tool.Name, median, ours > 0 ? median / ours : 0);
    }
  }
}

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const std::vector<TPrintTool> tools = Tools();
  // The peers take many minutes on the large file (the PostScript route
  // did not finish 10 MB in 16 minutes): they run on the small one only.
  const std::vector<std::pair<std::string, qsizetype>> files = {{"1MB", 1 << 20}, {"10MB", 10 << 20}};
  std::vector<std::string> sizes;
  for (const auto& [label, size] : files) {
    const QString in = dir.filePath(QStringLiteral("sample_%1.cpp").arg(QString::fromStdString(label)));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(SourceText(QStringLiteral(ZN_SOURCE_DIR), size)) < 0)
      return 1;
    file.close();
    sizes.push_back(label);
    for (const TPrintTool& t : tools) {
      const bool ours = &t == &tools.front();
      if (!Available(t) || (!ours && size > (2 << 20)))
        continue;
      const std::string row = label + " " + t.Tool.Name;
      const std::string out = dir.filePath(QStringLiteral("out.pdf")).toStdString();
      benchmark::RegisterBenchmark(row.c_str(), [tool = t.Tool, in = in.toStdString(), out, row](benchmark::State& s) {
        PrintFile(s, tool, in, out, row);
      })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(ours ? 3 : 1)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("PageCount 100MB", PageCount100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Preview page turn 10MB", PreviewPageTurn)->Unit(benchmark::kMillisecond)->Iterations(30);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios(sizes, tools);
  return 0;
}
