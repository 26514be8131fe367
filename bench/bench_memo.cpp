// The editor control side by side with a peer editor component on the same
// highlighted C++ text (the lexer test sample repeated to 100 MB), both in
// a view of 60 lines by 150 columns, offscreen:
// - a keystroke to the repainted screen (key event through the key
//   mapping, insert, re-analysis for paint, paint of what changed) at the
//   start, in the middle and at the end of the text;
// - a full repaint of the view;
// - Page Down with a repaint after each page (pages per second);
// - opening the file and showing the first screen.
//
// Run: taskset -c 3 build-bench/bench/bench_memo [--benchmark_filter=...]
// --shot=DIR instead writes screenshots of the control (100% and 150%
// zoom, selection, wrapped lines, non-printed characters) into DIR.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoPaint.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#ifdef ZN_HAVE_QSCINTILLA
#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>
#endif

using namespace zn;

namespace {

constexpr qsizetype kMB = 1000 * 1000;
constexpr int kColumns = 150;
constexpr int kRows = 60;

QString SourceDir() { return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../..")); }

// The C++ lexer sample repeated to size bytes, in a temporary file.
QString CppFile(qsizetype bytes)
{
  const QString name = QDir::tempPath() + QStringLiteral("/zn_bench_memo_%1.cpp").arg(bytes);
  if (QFileInfo(name).size() == bytes)
    return name;
  QFile sample(SourceDir() + QStringLiteral("/tests/lexers/cpp/sample.cpp"));
  if (!sample.open(QIODevice::ReadOnly))
    qFatal("the C++ sample is missing");
  const QByteArray unit = sample.readAll();
  QByteArray text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes)
    text += unit;
  text.truncate(bytes);
  // End on a whole line.
  text.truncate(text.lastIndexOf('\n') + 1);
  while (text.size() < bytes)
    text.append(' ');
  QFile file(name);
  file.open(QIODevice::WriteOnly);
  file.write(text);
  return name;
}

TSyntaxManager& Library()
{
  static TSyntaxManager library;
  if (library.Count() == 0) {
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../editor/LexLib.LXL"));
    library.LoadFromFile(path);
  }
  return library;
}

TSyntKeyMapping& KeyMapping()
{
  static TSyntKeyMapping keys;
  static bool loaded = false;
  if (!loaded) {
    keys.LoadDefaults();
    keys.SetUseFirstControlKeys(true);
    loaded = true;
  }
  return keys;
}

void Settle()
{
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Sizes the widget so that its text area holds kRows x kColumns cells.
void FitView(QAbstractScrollArea& w, QSize cell)
{
  const int frame = 2 * w.frameWidth();
  w.resize(cell.width() * kColumns + frame + w.verticalScrollBar()->sizeHint().width() + 4,
           cell.height() * kRows + frame + w.horizontalScrollBar()->sizeHint().height());
}

struct Ours
{
  std::unique_ptr<TSyntaxMemo> Memo = std::make_unique<TSyntaxMemo>();

  explicit Ours(const QString& file)
  {
    Memo->SetKeyMapping(std::make_unique<TSyntMemoKeys>(&KeyMapping()));
    Memo->Lines().LoadFromFile(file);
    Memo->SetSyntaxAnalyzer(Library().FindAnalyzer(file));
    FitView(*Memo, QSize(Memo->DefTextExt().width(), Memo->DefTextExt().height() + 1));
    Memo->show();
    Memo->setFocus();
    Settle();
    Memo->viewport()->repaint();
  }
  QWidget* Target() { return Memo.get(); }
  QWidget* Viewport() { return Memo->viewport(); }
  void GoTo(double fraction)
  {
    const int line = std::clamp(int(Memo->LineCount() * fraction), 0, Memo->LineCount() - 1);
    Memo->SetCaretPos({0, line});
    Memo->MakeVisible(Memo->CaretPos(), 3, 1);
    Settle();
    Memo->viewport()->repaint();
  }
  bool AtEnd() { return Memo->CaretPos().Y >= Memo->LineCount() - 1; }
};

void Press(QWidget* target, int key, const QString& text = {})
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// A character and then Backspace, alternately; each keystroke is followed
// by the repaint it asked for.
template <class Editor>
void Keystrokes(benchmark::State& state, Editor& editor)
{
  editor.GoTo(state.range(0) / 100.0);
  bool typed = false;
  for (auto _ : state) {
    if (typed)
      Press(editor.Target(), Qt::Key_Backspace);
    else
      Press(editor.Target(), Qt::Key_A, QStringLiteral("a"));
    typed = !typed;
    Settle();
  }
}

template <class Editor>
void FullRepaints(benchmark::State& state, Editor& editor)
{
  editor.GoTo(0.5);
  for (auto _ : state)
    editor.Viewport()->repaint();
}

template <class Editor>
void PageDowns(benchmark::State& state, Editor& editor)
{
  int pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor.GoTo(0);
    state.ResumeTiming();
    for (int i = 0; i < state.range(0) && !editor.AtEnd(); ++i, ++pages) {
      Press(editor.Target(), Qt::Key_PageDown);
      Settle();
      editor.Viewport()->repaint();
    }
  }
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

#ifdef ZN_HAVE_QSCINTILLA
struct Peer
{
  std::unique_ptr<QsciScintilla> Editor = std::make_unique<QsciScintilla>();
  std::unique_ptr<QsciLexerCPP> Lexer = std::make_unique<QsciLexerCPP>();

  explicit Peer(const QString& file)
  {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    Editor->setUtf8(true);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    Lexer->setDefaultFont(font);
    Lexer->setFont(font);
    Editor->setLexer(Lexer.get());
    Editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, bytes.constData());
    const QFontMetrics fm(font);
    FitView(*Editor, QSize(fm.horizontalAdvance(QLatin1Char('W')), fm.height() + 1));
    Editor->show();
    Editor->setFocus();
    Settle();
    Editor->viewport()->repaint();
  }
  QWidget* Target() { return Editor.get(); }
  QWidget* Viewport() { return Editor->viewport(); }
  void GoTo(double fraction)
  {
    const int line = std::clamp(int(Editor->lines() * fraction), 0, Editor->lines() - 1);
    Editor->setCursorPosition(line, 0);
    Editor->ensureLineVisible(line);
    Settle();
    Editor->viewport()->repaint();
  }
  bool AtEnd()
  {
    int line, index;
    Editor->getCursorPosition(&line, &index);
    return line >= Editor->lines() - 1;
  }
};

#endif

template <class Editor>
void BM_Keystroke(benchmark::State& state)
{
  Editor editor(CppFile(100 * kMB));
  Keystrokes(state, editor);
}

template <class Editor>
void BM_FullRepaint(benchmark::State& state)
{
  Editor editor(CppFile(100 * kMB));
  FullRepaints(state, editor);
}

template <class Editor>
void BM_PageDown(benchmark::State& state)
{
  Editor editor(CppFile(100 * kMB));
  PageDowns(state, editor);
}

template <class Editor>
void BM_OpenFirstScreen(benchmark::State& state)
{
  const QString file = CppFile(100 * kMB);
  for (auto _ : state)
    Editor editor(file);
}

// Start, middle and end of the text, in percent.
void Positions(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(50)->Arg(100); }

#define ZN_MEMO_ROWS(Editor)                                                                                     \
  BENCHMARK_TEMPLATE(BM_Keystroke, Editor)->Apply(Positions)->Unit(benchmark::kMicrosecond)->Iterations(400);   \
  BENCHMARK_TEMPLATE(BM_FullRepaint, Editor)->Unit(benchmark::kMicrosecond)->Iterations(300);                   \
  BENCHMARK_TEMPLATE(BM_PageDown, Editor)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);             \
  BENCHMARK_TEMPLATE(BM_OpenFirstScreen, Editor)->Unit(benchmark::kMillisecond)->Iterations(3)

ZN_MEMO_ROWS(Ours);
#ifdef ZN_HAVE_QSCINTILLA
ZN_MEMO_ROWS(Peer);
#endif

// Screenshots of the control on the C++ sample: plain at 100% and 150%,
// and with a selection, word wrap and non-printed characters.
void Screenshots(const QString& dir)
{
  QFile sample(SourceDir() + QStringLiteral("/tests/lexers/cpp/sample.cpp"));
  sample.open(QIODevice::ReadOnly);
  const QString text = QString::fromUtf8(sample.readAll());
  const auto shoot = [&](const QString& name, int zoom, bool extras) {
    TSyntaxMemo memo;
    memo.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&KeyMapping()));
    memo.resize(760, 520);
    memo.SetText(text);
    memo.SetSyntaxAnalyzer(Library().FindAnalyzer(QStringLiteral("sample.cpp")));
    memo.SetZoom(zoom);
    memo.show();
    memo.setFocus();
    if (extras) {
      memo.SetWordWrap(true);
      memo.resize(520, 520);
      memo.SetCaretPos({6, 4});
      memo.SetSelection(memo.CaretPosToStrPos({2, 5}), 60);
      SyntMemoPainter(memo)->NonPrinted()->SetVisible(true);
    }
    // Staples and block styles come from the finished analysis.
    if (TClientSyntAnalyzer* analysis = memo.Source().SyntClient()) {
      analysis->CompleteAnalysis();
      analysis->WaitForFinish();
    }
    Settle();
    Settle();
    memo.grab().save(QDir(dir).filePath(name));
  };
  shoot(QStringLiteral("memo_100.png"), 100, false);
  shoot(QStringLiteral("memo_150.png"), 150, false);
  shoot(QStringLiteral("memo_wrap_selection.png"), 100, true);
}

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]).startsWith(QStringLiteral("--shot="))) {
      Screenshots(QString::fromLocal8Bit(argv[i]).mid(7));
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
