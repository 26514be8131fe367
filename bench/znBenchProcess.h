#pragma once
// Whole-process benchmarks: a command line run to its end with its wall
// time, the project's own C++ sources as a large sample file, and medians.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zn::bench {

// A command line: {OUT} and {IN} stand for the output and input files;
// with StdoutToOut the output is what the program prints.
struct TTool
{
  const char* Name;
  std::vector<std::string> Args;
  bool StdoutToOut = false;
};

inline bool Installed(const TTool& tool)
{
  const QString program = QString::fromStdString(tool.Args.front());
  return program.startsWith(QLatin1Char('/')) ? QFile::exists(program)
                                              : !QStandardPaths::findExecutable(program).isEmpty();
}

// Runs the command to its end; answers the wall time in seconds, or a
// negative value when it failed.
inline double RunOnce(const TTool& tool, const std::string& in, const std::string& out)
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
inline QByteArray SourceText(const QString& sourceDir, qsizetype size)
{
  QByteArray base;
  QDirIterator it(sourceDir + QStringLiteral("/Sources"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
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

// One benchmark row: each iteration runs the command once, its wall time
// recorded (also into times, for the summary).
inline void TimeRuns(benchmark::State& state, const TTool& tool, const std::string& in, const std::string& out,
                     std::vector<double>& times)
{
  for (auto _ : state) {
    const double seconds = RunOnce(tool, in, out);
    if (seconds < 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
}

inline double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace zn::bench
