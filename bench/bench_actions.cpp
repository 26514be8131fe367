// One idle pass over the editor actions of the program's main window, with
// ten documents open and the active editor holding a selection: each
// action finds its target and asks the editor for its state, the command
// actions also for their key in the window's key mapping.
//
// Peer: the plain Qt loop a host without target lookup would run, setEnabled
// with the state already known on each of the same actions.
//
// Run: taskset -c 14 build-bench/bench/bench_actions
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "platform/gui/znActionList.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zn;

namespace {

struct TProgram
{
  TProgram()
  {
    Window = std::make_unique<TSyntEditMain>(TProgramFiles(Folder.filePath(QStringLiteral("zn_edit"))));
    Window->show();
    QString text;
    for (int line = 0; line < 200; ++line)
      text += QStringLiteral("line %1 of some text to edit\n").arg(line);
    for (int i = 0; i < 10; ++i) {
      TEditorFrame* frame = Window->NewDocument();
      frame->EditorMaster()->SetText(text);
    }
    TCustomSyntaxMemo* editor = Window->ActiveEditor();
    editor->SetSelStart(10);
    editor->SetSelLength(40);
    QApplication::processEvents();
  }
  QTemporaryDir Folder;
  std::unique_ptr<TSyntEditMain> Window;
};

void IdleUpdateOfAllActions(benchmark::State& state)
{
  TProgram program;
  TznActionList* list = program.Window->EditorActions();
  for (auto _ : state)
    list->UpdateActions();
  state.counters["actions"] = double(list->Actions().size());
  int enabled = 0;
  for (const TznCustomAction* action : list->Actions())
    enabled += action->isEnabled();
  state.counters["enabled"] = enabled;
  if (!program.Window->ActiveEditor() || enabled == 0)
    state.SkipWithError("no editor was the actions' target");
}
BENCHMARK(IdleUpdateOfAllActions)->Unit(benchmark::kMicrosecond);

void PeerPlainSetEnabledLoop(benchmark::State& state)
{
  TProgram program;
  const auto& actions = program.Window->EditorActions()->Actions();
  for (auto _ : state)
    for (QAction* action : actions)
      action->setEnabled(action->isEnabled());
  state.counters["actions"] = double(actions.size());
}
BENCHMARK(PeerPlainSetEnabledLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
