// Switching the language of the running program: the main window with ten
// documents open and the lexer library dialog shown, switched between the
// shipped German translation and a second translation of the same size
// (the German one under another name). Each switch loads the file, parses
// it and applies it to every open window.
//
// Peer: what a Qt program pays to be told of a new language, a
// LanguageChange event sent to every widget (without any retranslation
// work of its own), on the same windows.
//
// Run: taskset -c 3 build-bench/bench/bench_localizer
#include "EditFrm.h"
#include "dialogs/znLexLibDlg.h"
#include "main.h"
#include "services/znLocalizer.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zn;

namespace {

struct TProgram
{
  TProgram()
  {
    const QString shipped = QStringLiteral(ZN_BUILD_DIR "/editor/Deutsch.lng");
    QFile::copy(shipped, Folder.filePath(QStringLiteral("Deutsch.lng")));
    QFile::copy(shipped, Folder.filePath(QStringLiteral("Zweite.lng")));
    Window = std::make_unique<TSyntEditMain>(TProgramFiles(Folder.filePath(QStringLiteral("zn_edit"))));
    Window->show();
    for (int i = 0; i < 10; ++i)
      Window->NewDocument();
    Dialog = std::make_unique<TLexerLibraryDlg>(Window->SyntaxManager(), Window.get());
    Dialog->show();
    QApplication::processEvents();
  }
  QTemporaryDir Folder;
  std::unique_ptr<TSyntEditMain> Window;
  std::unique_ptr<TLexerLibraryDlg> Dialog;
};

void SwitchLanguage(benchmark::State& state)
{
  TProgram program;
  const QString names[] = {QStringLiteral("Deutsch"), QStringLiteral("Zweite")};
  int next = 0;
  for (auto _ : state) {
    program.Window->SetLanguage(names[next]);
    next ^= 1;
  }
  state.counters["widgets"] = double(program.Window->findChildren<QWidget*>().size() +
                                     program.Dialog->findChildren<QWidget*>().size());
  if (program.Window->Language().isEmpty())
    state.SkipWithError("no translation was applied");
}
BENCHMARK(SwitchLanguage)->Unit(benchmark::kMillisecond);

void PeerLanguageChangeEvents(benchmark::State& state)
{
  TProgram program;
  for (auto _ : state)
    for (QWidget* window : QApplication::topLevelWidgets()) {
      QEvent change(QEvent::LanguageChange);
      QApplication::sendEvent(window, &change);
      for (QWidget* widget : window->findChildren<QWidget*>()) {
        QEvent childChange(QEvent::LanguageChange);
        QApplication::sendEvent(widget, &childChange);
      }
    }
}
BENCHMARK(PeerLanguageChangeEvents)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
