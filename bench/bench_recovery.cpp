// What crash recovery costs the editor on a 100 MB document:
// - a keystroke with the document followed by the recovery manager, side
//   by side with the same keystroke in a document nobody follows (the
//   typing path only restarts a timer);
// - the part of a copy that runs on the user-interface thread (the text
//   snapshot handed to the writer) and the whole copy written to disk;
// - the rest timer firing on a document that did not change (writes
//   nothing: the bytes written are reported).
//
// Run: taskset -c 3 build-bench/bench/bench_recovery
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "syntax/znSyntTextSource.h"
#include "znBenchText.h"
#include "znRecovery.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QDirIterator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zn;

namespace {

constexpr qsizetype kSize = 100 * 1000 * 1000;

struct TDocument
{
  TDocument(bool followed) : Folder(), Recovery(Folder.path())
  {
    Frame.EditorMaster()->InsertText(Text());
    Frame.EditorMaster()->SetCaretPos({0, 1000});
    if (followed) {
      Recovery.Start();
      Recovery.Watch(&Frame);
    }
  }
  static const QString& Text()
  {
    static const QString text = bench::CppText(kSize / 2);
    return text;
  }
  QTemporaryDir Folder;
  TRecoveryManager Recovery;
  TEditorFrame Frame;
};

// Files of the folder written after since.
int FilesWrittenAfter(const QString& folder, const QDateTime& since)
{
  int count = 0;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    count += QFileInfo(it.next()).lastModified() > since;
  return count;
}

void Keystroke(benchmark::State& state, bool followed)
{
  TDocument doc(followed);
  TSyntaxMemo* editor = doc.Frame.EditorMaster();
  for (auto _ : state) {
    editor->InsertText(QStringLiteral("x"));
    editor->ExecCommand(smDeleteLastChar);
  }
  state.SetLabel(followed ? "followed by recovery" : "not followed");
}
BENCHMARK_CAPTURE(Keystroke, Followed, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keystroke, NotFollowed, false)->Unit(benchmark::kMicrosecond);

void CopyOnTheInterfaceThread(benchmark::State& state)
{
  const QString& text = TDocument::Text();
  for (auto _ : state) {
    auto snapshot = std::make_shared<const QString>(QString(text.constData(), text.size()));
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(CopyOnTheInterfaceThread)->Unit(benchmark::kMillisecond);

void WholeCopyWritten(benchmark::State& state)
{
  TDocument doc(true);
  doc.Frame.EditorMaster()->InsertText(QStringLiteral("x"));
  for (auto _ : state)
    doc.Recovery.Flush();
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(WholeCopyWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

void RestTimerOnAnUnchangedDocument(benchmark::State& state)
{
  TDocument doc(true);
  doc.Recovery.RestMs = 1;
  doc.Recovery.Flush();
  const QDateTime since = QDateTime::currentDateTime();
  for (auto _ : state) {
    // 50 ms of idle event loop: a rest timer of 1 ms would fire many times.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  }
  state.counters["files_written"] = FilesWrittenAfter(doc.Recovery.SessionFolder(), since);
}
BENCHMARK(RestTimerOnAnUnchangedDocument)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
