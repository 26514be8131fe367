// Whole-process export of a large C++ file to HTML: `zn_edit --export html`
// with the program's lexer library, side by side with other highlighters
// run the same way on the same file. Peers that are not installed are
// skipped. Each row is one run of the program (wall time, start-up and
// file writing included); the summary after the table gives the median of
// each row and its ratio to ours.
//
// Run pinned to one core, as the children inherit the affinity:
//   taskset -c 3 build-bench/bench/bench_export
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A command line: {OUT} and {IN} stand for the output and input files;
// with StdoutToOut the output is what the program prints.
struct TTool
{
  const char* Name;
  std::vector<std::string> Args;
  bool StdoutToOut = false;
};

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

bool Installed(const TTool& tool)
{
  const QString program = QString::fromStdString(tool.Args.front());
  return program.startsWith(QLatin1Char('/')) ? QFile::exists(program)
                                              : !QStandardPaths::findExecutable(program).isEmpty();
}

// Runs the command to its end; answers the wall time in seconds, or a
// negative value when it failed.
double RunOnce(const TTool& tool, const std::string& in, const std::string& out)
{
  std::vector<std::string> args;
  for (const std::string& a : tool.Args)
    args.push_back(a == "{IN}" ? in : a == "{OUT}" ? out : a);
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, tool.StdoutToOut ? out.c_str() : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The project's own C++ sources, repeated up to size bytes and cut at a
// line end: real code, the same on every machine with this checkout.
QByteArray CppText(qsizetype size)
{
  QByteArray base;
  QDirIterator it(QStringLiteral(ZN_SOURCE_DIR "/Sources"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  QStringList files;
  while (it.hasNext())
    files << it.next();
  files.sort();
  for (const QString& name : files) {
    QFile file(name);
    if (file.open(QIODevice::ReadOnly))
      base += file.readAll();
  }
  QByteArray text;
  while (text.size() < size)
    text += base;
  text.truncate(size);
  text.truncate(text.lastIndexOf('\n') + 1);
  return text;
}

std::map<std::string, std::vector<double>>& Times()
{
  static std::map<std::string, std::vector<double>> times;
  return times;
}

void ExportFile(benchmark::State& state, const TTool& tool, const std::string& in, const std::string& out,
                const std::string& row)
{
  for (auto _ : state) {
    const double seconds = RunOnce(tool, in, out);
    if (seconds < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(seconds);
    Times()[row].push_back(seconds);
  }
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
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
