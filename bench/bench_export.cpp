// Whole-process export of a large C++ file to HTML: `zn_edit --export html`
// with the program's lexer library, side by side with other highlighters
// run the same way on the same file. Peers that are not installed are
// skipped; the main one, kate-syntax-highlighter, comes with Debian's
// libkf5syntaxhighlighting-tools (a benchmark peer only, nothing the
// program needs). Each row is one run of the program (wall time, start-up and
// file writing included); the summary after the table gives the median of
// each row and its ratio to ours.
//
// Run pinned to one core, as the children inherit the affinity:
//   taskset -c 3 build-bench/bench/bench_export
#include "znBenchProcess.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

using namespace zn::bench;

std::vector<TTool> Tools()
{
  return {
    {"zn_edit --export html", {ZN_EDIT_PATH, "--export", "html", "{IN}", "-o", "{OUT}"}},
    {"kate-syntax-highlighter -f html", {"kate-syntax-highlighter", "-f", "html", "-o", "{OUT}", "{IN}"}},
    {"highlight -O html", {"highlight", "-O", "html", "-i", "{IN}", "-o", "{OUT}"}},
    {"source-highlight", {"source-highlight", "-s", "cpp", "-f", "html", "-i", "{IN}", "-o", "{OUT}"}},
    {"pygmentize -f html", {"/usr/bin/pygmentize", "-f", "html", "-l", "cpp", "-o", "{OUT}", "{IN}"}},
    {"batcat --color=always", {"batcat", "--color=always", "--paging=never", "-l", "cpp", "{IN}"}, true},
  };
}

QByteArray CppText(qsizetype size) { return SourceText(QStringLiteral(ZN_SOURCE_DIR), size); }

std::map<std::string, std::vector<double>>& Times()
{
  static std::map<std::string, std::vector<double>> times;
  return times;
}

void ExportFile(benchmark::State& state, const TTool& tool, const std::string& in, const std::string& out,
                const std::string& row)
{
  TimeRuns(state, tool, in, out, Times()[row]);
}

void PrintRatios(const std::vector<std::string>& sizes, const std::vector<TTool>& tools)
{
  std::printf("\nMedian wall time per run, and how many times longer than zn_edit:\n");
  for (const std::string& size : sizes) {
    const double ours = Median(Times()[size + " " + tools.front().Name]);
    for (const TTool& tool : tools) {
      const auto found = Times().find(size + " " + tool.Name);
      if (found == Times().end() || found->second.empty()) {
        std::printf("  %-6s %-34s not installed or failed\n", size.c_str(), tool.Name);
        continue;
      }
      const double median = Median(found->second);
      std::printf("  %-6s %-34s %8.3f s  x%.1f\n", size.c_str(), tool.Name, median, ours > 0 ? median / ours : 0);
    }
  }
}

} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const std::vector<TTool> tools = Tools();
  const std::vector<std::pair<std::string, qsizetype>> files = {{"2MB", 2 << 20}, {"10MB", 10 << 20}};
  std::vector<std::string> sizes;
  for (const auto& [label, size] : files) {
    const QString in = dir.filePath(QStringLiteral("sample_%1.cpp").arg(QString::fromStdString(label)));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(CppText(size)) < 0)
      return 1;
    file.close();
    sizes.push_back(label);
    for (const TTool& tool : tools) {
      if (!Installed(tool))
        continue;
      const std::string row = label + " " + tool.Name;
      const std::string out = dir.filePath(QStringLiteral("out")).toStdString();
      benchmark::RegisterBenchmark(row.c_str(), [tool, in = in.toStdString(), out, row](benchmark::State& s) {
        ExportFile(s, tool, in, out, row);
      })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(size > (4 << 20) ? 3 : 5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios(sizes, tools);
  return 0;
}
