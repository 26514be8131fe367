// The editor control side by side with a peer editor component on the same
// highlighted C++ text (the lexer test sample repeated to 100 MB), both in
// a view of 60 lines by 150 columns, offscreen:
// - a keystroke to the repainted screen (key event through the key
//   mapping, insert, re-analysis for paint, paint of what changed) at the
//   start, in the middle and at the end of the text;
// - a full repaint of the view;
// - Page Down with a repaint after each page (pages per second);
// - opening the file and showing the first screen;
// - on one line of 10 MB of minified JavaScript, with and without word
//   wrap: opening it to the first screen, and a keystroke in its middle
//   once the analysis has reached it;
// - with the whole 100 MB C++ text selected: Shift+Up followed by the
//   idle update of the edit commands (what the program's actions ask),
//   and Select All + Delete.
//
// - the peak memory of a fresh process that opens the 100 MB file, shows
//   the first screen and lets the analysis finish (the process's high-water
//   mark of resident memory, VmHWM).
//
// Run: taskset -c 3 build-bench/bench/bench_memo [--benchmark_filter=...]
// --shot=DIR instead writes screenshots of the control (100% and 150%
// zoom, selection, wrapped lines, non-printed characters) into DIR.
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoPaint.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "znBenchProcess.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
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

// Minified JavaScript: one line of bytes bytes, in a temporary file.
QString LongLineFile(qsizetype bytes)
{
  const QString name = QDir::tempPath() + QStringLiteral("/zn_bench_memo_line_%1.js").arg(bytes);
  if (QFileInfo(name).size() == bytes)
    return name;
  const QByteArray unit("function f(a,b){var c=a+b*2;if(c>10){return \"x\"+c;}for(var i=0;i<c;i++){b=(b<<1)^i;}"
                        "return [a,b,c].map(function(v){return v*3;}).join(',');}");
  QByteArray text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes)
    text += unit;
  text.truncate(bytes);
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
  void SetWrap(bool wrap)
  {
    Memo->SetWordWrap(wrap);
    Settle();
    Memo->viewport()->repaint();
  }
  void GoToMiddleOfLine()
  {
    Memo->SetCaretPos({Memo->Lines().LineLength(0) / 2, 0});
    Memo->MakeVisible(Memo->CaretPos(), 3, 1);
    Settle();
    Memo->viewport()->repaint();
  }
  void SelectAll()
  {
    Memo->ExecCommand(smSelectAll);
    Settle();
    Memo->viewport()->repaint();
  }
  qsizetype Length() { return Memo->TextLength(); }
  // Lets the analysis reach the end, as it does while the user reads.
  void SettleAnalysis()
  {
    if (TClientSyntAnalyzer* analysis = Memo->Source().SyntClient()) {
      analysis->CompleteAnalysis();
      analysis->WaitForFinish();
    }
    Settle();
  }
  // What the program's actions ask of the active editor when it idles.
  void IdleUpdate()
  {
    for (int command : {smCut, smCopy, smPaste, smClearSelection, smUndo, smRedo, smSelectAll})
      benchmark::DoNotOptimize(Memo->IsCommandEnabled(command, nullptr));
  }
  void Undo() { Memo->Undo(); }
};

void Press(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

// A character and then Backspace, alternately; each keystroke is followed
// by the repaint it asked for.
template <class Editor>
void TypeAndErase(benchmark::State& state, Editor& editor)
{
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
void Keystrokes(benchmark::State& state, Editor& editor)
{
  editor.GoTo(state.range(0) / 100.0);
  TypeAndErase(state, editor);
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
  void SetWrap(bool wrap)
  {
    Editor->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    Settle();
    Editor->viewport()->repaint();
  }
  void GoToMiddleOfLine()
  {
    Editor->setCursorPosition(0, Editor->lineLength(0) / 2);
    Editor->ensureCursorVisible();
    Settle();
    Editor->viewport()->repaint();
  }
  void SelectAll()
  {
    Editor->selectAll();
    Settle();
    Editor->viewport()->repaint();
  }
  qsizetype Length() { return Editor->length(); }
  // The peer's own command state, asked as the actions would ask it.
  void IdleUpdate()
  {
    benchmark::DoNotOptimize(Editor->hasSelectedText());
    benchmark::DoNotOptimize(Editor->isReadOnly());
    benchmark::DoNotOptimize(Editor->isUndoAvailable());
    benchmark::DoNotOptimize(Editor->isRedoAvailable());
  }
  void Undo() { Editor->undo(); }
  // The peer styles what it shows as it paints.
  void SettleAnalysis() { Settle(); }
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

// Arg: word wrap off (0) or on (1).
template <class Editor>
void BM_LongLineOpenFirstScreen(benchmark::State& state)
{
  const QString file = LongLineFile(10 * kMB);
  for (auto _ : state) {
    Editor editor(file);
    editor.SetWrap(state.range(0) != 0);
  }
}

template <class Editor>
void BM_LongLineKeystroke(benchmark::State& state)
{
  Editor editor(LongLineFile(10 * kMB));
  editor.SetWrap(state.range(0) != 0);
  editor.GoToMiddleOfLine();
  editor.SettleAnalysis();
  TypeAndErase(state, editor);
}

// Shift+Up and Shift+Down alternately, so the selection stays 100 MB.
// Arg 1 lets the event loop run after each key, and with it a slice of
// the analysis of the text, which is still going on (at most 4 ms); arg 0
// delivers only the events the key posted.
template <class Editor>
void BM_LargeSelectionShiftUp(benchmark::State& state)
{
  Editor editor(CppFile(100 * kMB));
  editor.SelectAll();
  bool up = true;
  for (auto _ : state) {
    Press(editor.Target(), up ? Qt::Key_Up : Qt::Key_Down, {}, Qt::ShiftModifier);
    up = !up;
    if (state.range(0) != 0)
      Settle();
    else
      QCoreApplication::sendPostedEvents();
    editor.IdleUpdate();
    editor.Viewport()->repaint();
  }
}

template <class Editor>
void BM_LargeSelectionDelete(benchmark::State& state)
{
  Editor editor(CppFile(100 * kMB));
  for (auto _ : state) {
    editor.SelectAll();
    Press(editor.Target(), Qt::Key_Delete);
    Settle();
    editor.IdleUpdate();
    editor.Viewport()->repaint();
    state.PauseTiming();
    if (editor.Length() != 0)
      state.SkipWithError("the text was not deleted");
    editor.Undo();
    Settle();
    state.ResumeTiming();
  }
}

// Start, middle and end of the text, in percent.
void Positions(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(50)->Arg(100); }

#define ZN_MEMO_ROWS(Editor)                                                                                     \
  BENCHMARK_TEMPLATE(BM_Keystroke, Editor)->Apply(Positions)->Unit(benchmark::kMicrosecond)->Iterations(400);   \
  BENCHMARK_TEMPLATE(BM_FullRepaint, Editor)->Unit(benchmark::kMicrosecond)->Iterations(300);                   \
  BENCHMARK_TEMPLATE(BM_PageDown, Editor)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);             \
  BENCHMARK_TEMPLATE(BM_OpenFirstScreen, Editor)->Unit(benchmark::kMillisecond)->Iterations(3);             \
  BENCHMARK_TEMPLATE(BM_LongLineOpenFirstScreen, Editor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2); \
  BENCHMARK_TEMPLATE(BM_LongLineKeystroke, Editor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20); \
  BENCHMARK_TEMPLATE(BM_LargeSelectionShiftUp, Editor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(50); \
  BENCHMARK_TEMPLATE(BM_LargeSelectionDelete, Editor)->Unit(benchmark::kMillisecond)->Iterations(3)

// The resident high-water mark of this process in MB, from /proc.
double PeakResidentMB()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  return -1;
}

// In the child process: opens the file, lets the analysis finish, prints
// the peak and leaves without tearing anything down.
template <class Editor>
[[noreturn]] void PeakChild()
{
  auto* editor = new Editor(CppFile(100 * kMB));
  editor->SettleAnalysis();
  std::printf("%.1f\n", PeakResidentMB());
  std::fflush(stdout);
  std::_Exit(0);
}

template <class Editor>
void BM_PeakMemory(benchmark::State& state)
{
  // Made here, so that the child does not count writing it.
  CppFile(100 * kMB);
  const std::string out = (QDir::tempPath() + QStringLiteral("/zn_bench_memo_peak.txt")).toStdString();
  const bench::TTool child{"peak", {QCoreApplication::applicationFilePath().toStdString(),
                                    std::is_same_v<Editor, Ours> ? "--peak-child=ours" : "--peak-child=peer"}, true};
  double peak = -1;
  for (auto _ : state) {
    if (bench::RunOnce(child, "", out) < 0) {
      state.SkipWithError("the child process failed");
      return;
    }
    QFile f(QString::fromStdString(out));
    f.open(QIODevice::ReadOnly);
    peak = f.readAll().trimmed().toDouble();
  }
  state.counters["peak_MB"] = peak;
}

ZN_MEMO_ROWS(Ours);
BENCHMARK_TEMPLATE(BM_PeakMemory, Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
#ifdef ZN_HAVE_QSCINTILLA
ZN_MEMO_ROWS(Peer);
BENCHMARK_TEMPLATE(BM_PeakMemory, Peer)->Unit(benchmark::kMillisecond)->Iterations(1);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--peak-child=ours") == 0)
      PeakChild<Ours>();
#ifdef ZN_HAVE_QSCINTILLA
    if (std::strcmp(argv[i], "--peak-child=peer") == 0)
      PeakChild<Peer>();
#endif
  }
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
