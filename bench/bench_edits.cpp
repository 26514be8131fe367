// The single-line syntax edits: creating one (dialogs create several),
// and one typed character in it (a character and its deletion, each
// repainted, then the event loop's turn). The peer is Qt's own line edit doing the same. The syntax
// rows run with the regular-expression lexer on, as in the find form.
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "editor/znCmdConst.h"
#include "syntax/znSyntClient.h"
#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace zn;

// The application the widgets need, made before the first of them. It
// lives until the process ends: destroyed among the statics at exit it
// would outlive parts of Qt it relies on.
void EnsureApplication()
{
  static int argc = 1;
  static char name[] = "bench_edits";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance())
    return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

const QString kExpression = QStringLiteral("(?i)^\\s*(int|char)\\b\\w+{2,3}[a-z_]*?");

// Creating and destroying one control of type T inside a dialog-like parent.
template <class T> void BM_Create(benchmark::State& state)
{
  EnsureApplication();
  QWidget parent;
  for (auto _ : state) {
    auto* edit = new T(&parent);
    benchmark::DoNotOptimize(edit);
    delete edit;
  }
}
BENCHMARK_TEMPLATE(BM_Create, TSyntaxEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Create, TSyntaxComboBox)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Create, TSpinSyntaxEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Create, QLineEdit)->Unit(benchmark::kMicrosecond);
// The editor control the edits are made of, for what the edits add to it.
BENCHMARK_TEMPLATE(BM_Create, TSyntaxMemo)->Unit(benchmark::kMicrosecond);

// A round of the keystroke rows is two keys, a character typed and then
// deleted, each repainted; "key" is the wall time of one of them.
void CountKeys(benchmark::State& state)
{
  state.counters["key"] = benchmark::Counter(double(2 * state.iterations()),
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KeystrokeSyntaxEdit(benchmark::State& state)
{
  EnsureApplication();
  TSyntaxComboBox edit;
  edit.resize(400, edit.height());
  edit.show();
  if (state.range(0))
    edit.SetSyntaxAnalyzer(SyntaxEditsRes().Lex_RegExpressions());
  edit.SetText(kExpression);
  edit.SetCaretStrPos(edit.TextLength());
  QApplication::processEvents();
  char16_t ch = u'x';
  // Between two keys of real typing the analysis of the change runs to
  // its end from the idle timer; each round here finishes it too, inside
  // the timing, so the row is the whole cost of a key.
  auto* analysis = dynamic_cast<TClientSyntAnalyzer*>(edit.SyntClient());
  for (auto _ : state) {
    edit.ExecCommand(smChar, &ch);
    if (analysis)
      analysis->CompleteAnalysis();
    edit.viewport()->repaint();
    edit.ExecCommand(smDeleteLastChar);
    if (analysis)
      analysis->CompleteAnalysis();
    edit.viewport()->repaint();
    QApplication::processEvents();
  }
  CountKeys(state);
}
BENCHMARK(BM_KeystrokeSyntaxEdit)->ArgName("lexer")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_KeystrokeLineEdit(benchmark::State& state)
{
  EnsureApplication();
  QLineEdit edit;
  edit.resize(400, edit.height());
  edit.show();
  edit.setText(kExpression);
  edit.end(false);
  QApplication::processEvents();
  for (auto _ : state) {
    edit.insert(QStringLiteral("x"));
    edit.repaint();
    edit.backspace();
    edit.repaint();
    QApplication::processEvents();
  }
  CountKeys(state);
}
BENCHMARK(BM_KeystrokeLineEdit)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
