// A keystroke in a large highlighted C++ text, side by side with a peer
// editor component: the key event goes through the key mapping, the
// character is inserted, the analysis catches up for painting and the
// changed part of the screen is repainted. Start, middle and end of the
// text; each row types one character and takes it back with Backspace,
// timing the typed key only.
//
// Run: build-bench/bench/bench_memo_keys [--benchmark_filter=...]
// ZN_BENCH_MB sets the text size (default 100); ZN_LEXLIB the lexer
// library (default: the one built beside the program).
#include "editor/znSyntMemo.h"
#include "input/znSyntMemoKeys.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QWindow>
#include <benchmark/benchmark.h>
#ifdef ZN_HAVE_QSCINTILLA
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>
#endif

using namespace zn;

namespace {

qsizetype TextBytes()
{
  const int mb = qEnvironmentVariableIntValue("ZN_BENCH_MB");
  return qsizetype(mb > 0 ? mb : 100) * 1000 * 1000;
}

// The C++ sample of the lexer tests, repeated up to the size.
const QString& CppText()
{
  static const QString text = [] {
    QFile file(QStringLiteral(ZN_SOURCE_DIR "/tests/lexers/cpp/sample.cpp"));
    file.open(QIODevice::ReadOnly);
    const QString sample = QString::fromUtf8(file.readAll());
    QString out;
    out.reserve(TextBytes() + sample.size());
    while (out.size() < TextBytes())
      out += sample;
    return out;
  }();
  return text;
}

QString LibraryPath()
{
  const QString path = qEnvironmentVariable("ZN_LEXLIB");
  return path.isEmpty() ? QStringLiteral(ZN_BUILD_DIR "/editor/LexLib.LXL") : path;
}

// Lets a newly shown window become exposed, so that it paints.
void Expose(QWidget& w)
{
  w.show();
  for (int i = 0; i < 50 && !w.windowHandle()->isExposed(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

// Delivers the pending repaints of every window now.
void FlushPaint()
{
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void SendKey(QWidget* target, int key, const QString& text)
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// Where the caret stands: 0 start, 1 middle, 2 end; a line start inside
// the sample, so each row types into the same kind of code.
double Where(const benchmark::State& state) { return state.range(0) / 2.0; }

// Counts the paint events a widget receives, to prove every timed key
// was repainted.
class TPaintCounter : public QObject
{
public:
  explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Paint)
      ++Count;
    return false;
  }
  int Count = 0;
};

// Types "x" and takes it back, timing the typed key and its repaint.
template <class Editor>
void TypeAndTakeBack(benchmark::State& state, Editor& editor, QWidget* keyTarget)
{
  TPaintCounter paints(editor.viewport());
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    SendKey(keyTarget, Qt::Key_X, QStringLiteral("x"));
    FlushPaint();
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    SendKey(keyTarget, Qt::Key_Backspace, QString());
    FlushPaint();
  }
  state.counters["paints/key"] = double(paints.Count) / (2.0 * double(state.iterations()));
}

void BM_Keystroke_Ours(benchmark::State& state)
{
  static TSyntaxManager library;
  if (library.Count() == 0)
    library.LoadFromFile(LibraryPath());
  TSyntAnalyzer* lexer = library.FindAnalyzer(QStringLiteral("x.cpp"));
  if (!lexer) {
    state.SkipWithError("no C++ lexer in the library");
    return;
  }
  TSyntaxMemo memo;
  memo.SetKeyMapping(std::make_unique<TSyntMemoKeys>());
  memo.resize(1000, 800);
  Expose(memo);
  memo.Lines().SetTextStr(CppText());
  memo.SetSyntaxAnalyzer(lexer);
  const int line = int(Where(state) * (memo.LineCount() - 2));
  memo.SetCaretPos({0, line});
  memo.MakeVisible(memo.CaretPos(), 3, 2);
  memo.setFocus();
  // The first paint of the view analyses up to it; not part of a keystroke.
  memo.viewport()->repaint();
  FlushPaint();
  TypeAndTakeBack(state, memo, &memo);
  state.counters["lines"] = memo.LineCount();
}
BENCHMARK(BM_Keystroke_Ours)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

#ifdef ZN_HAVE_QSCINTILLA
void BM_Keystroke_Peer(benchmark::State& state)
{
  QsciScintilla editor;
  QsciLexerCPP lexer;
  editor.setLexer(&lexer);
  editor.resize(1000, 800);
  Expose(editor);
  editor.setText(CppText());
  const int line = int(Where(state) * (editor.lines() - 2));
  editor.setCursorPosition(line, 0);
  editor.ensureLineVisible(line);
  editor.setFocus();
  editor.viewport()->repaint();
  FlushPaint();
  TypeAndTakeBack(state, editor, &editor);
  state.counters["lines"] = editor.lines();
}
// The peer's keystrokes away from the start take long enough that fewer
// iterations give a stable figure.
BENCHMARK(BM_Keystroke_Peer)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
#endif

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
