// A random-input run on the editor control: typing, deleting, caret and
// selection moves, clicks, drags, wheel scrolls, undo and the idle update
// of the edit commands, sent at random intervals while a heartbeat timer
// of the event loop records how long the loop went without serving it.
// Prints the longest gaps with the input that ran before them, the 99th
// percentile, and whether any gap passed the limit.
//
// zn_stall_run [--seconds N] [--seed S] [--size BYTES] [--wrap] [--limit MS] [FILE]
// Without FILE the C++ lexer sample repeated to --size bytes (1 MB) is
// used. Exit code 1 when a gap passed the limit (100 ms).
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace zn;

namespace {

// Settings of one run. The defaults hold for options missing from the command line.
struct TOptions
{
  int Seconds = 180;
  // The same seed gives the same sequence of random draws on one build; how many are used depends
  // on the timing.
  uint32_t Seed = 1;
  qsizetype Size = 1000 * 1000;
  bool Wrap = false;
  int LimitMs = 100;
  QString File;
};

// Index 0 is the program name and is skipped. An option with a value steps over it: "--seed 7
// a.cpp" sets Seed to 7 and leaves a.cpp as File. Text that is not a number converts to 0.
TOptions ParseOptions(const QStringList& args)
{
  TOptions o;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--seconds") && hasValue)
      o.Seconds = args[++i].toInt();
    else if (a == QLatin1String("--seed") && hasValue)
      o.Seed = args[++i].toUInt();
    else if (a == QLatin1String("--size") && hasValue)
      o.Size = args[++i].toLongLong();
    else if (a == QLatin1String("--limit") && hasValue)
      o.LimitMs = args[++i].toInt();
    else if (a == QLatin1String("--wrap"))
      o.Wrap = true;
    else
      o.File = a;
  }
  return o;
}

// The C++ sample repeated to size bytes, ending on a whole line.
QString SampleText(qsizetype size)
{
  QFile sample(QStringLiteral(ZN_SOURCE_DIR "/tests/lexers/cpp/sample.cpp"));
  if (!sample.open(QIODevice::ReadOnly))
    qFatal("the C++ sample is missing");
  const QString unit = QString::fromUtf8(sample.readAll());
  QString text;
  while (text.size() < size)
    text += unit;
  // The loop above overshoots, so the text is cut after the last line break at or before index
  // size. With size 100 and that break at index 95, 96 characters remain.
  text.truncate(text.lastIndexOf(QLatin1Char('\n'), size) + 1);
  return text;
}

// What one input step did and how long its handler ran.
struct TStep
{
  // Points to a string literal, so it can be copied into gaps and stays valid. Null until the
  // first step.
  const char* Name;
  // Time on the run's clock when the step began.
  qint64 StartNs;
};

// A gap between two heartbeats and the input step that ran before it.
struct TGap
{
  qint64 Ns;
  const char* Input;
};

// Runs three timers on one event loop: one measures, one sends input and one plays the idling
// program. They share a thread, so a slow handler holds back the next heartbeat, and Beat records
// that delay under the step named in FLast.
class TRun
{
public:
  TRun(const TOptions& options, TSyntaxMemo& memo) : FOptions(options), FMemo(memo), FRng(options.Seed) {}

  int Exec()
  {
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(kBeatMs);
    QObject::connect(&heartbeat, &QTimer::timeout, [this] { Beat(); });
    QTimer input;
    // Rearmed only after Step returns, so a slow step postpones the next one instead of letting
    // inputs pile up. The pause is 5 to 40 ms.
    input.setSingleShot(true);
    QObject::connect(&input, &QTimer::timeout, [this, &input] {
      Step();
      input.start(Pick(5, 40));
    });
    QTimer idle;
    idle.setInterval(100);
    QObject::connect(&idle, &QTimer::timeout, [this] { IdleUpdate(); });
    // The quit arrives through the event loop too, so a step in progress is finished first.
    QTimer::singleShot(FOptions.Seconds * 1000, qApp, &QCoreApplication::quit);
    // The clock must run before FLastBeat is read, and both come before the timers start, so the
    // first gap is measured from here.
    FClock.start();
    FLastBeat = FClock.nsecsElapsed();
    heartbeat.start();
    input.start(10);
    idle.start();
    QCoreApplication::exec();
    return Report();
  }

private:
  static constexpr int kBeatMs = 2;

  // Both ends are included and from must not exceed to: Pick(0, 99) has 100 possible results.
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(FRng); }

  // Stores the whole time since the previous beat, the normal 2 ms included. Beats at 10 ms and
  // 160 ms give a gap of 150 ms. If several steps ran in between, the last one is named.
  void Beat()
  {
    const qint64 now = FClock.nsecsElapsed();
    FGaps.push_back({now - FLastBeat, FLast.Name});
    FLastBeat = now;
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
  {
    // sendEvent calls the handler directly, so its work is finished before the release is sent and
    // before Step returns.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&FMemo, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&FMemo, &release);
  }

  QPointF RandomPoint()
  {
    const QRect r = FMemo.viewport()->rect();
    // The lower bound of 0 keeps the range valid when the viewport has no width or height.
    return QPointF(Pick(0, std::max(0, r.width() - 1)), Pick(0, std::max(0, r.height() - 1)));
  }

  void Mouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
  {
    // The buttons argument is the state after the event, hence left for a press and none for a
    // release.
    QMouseEvent e(type, at, FMemo.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QCoreApplication::sendEvent(FMemo.viewport(), &e);
  }

  void Click(Qt::KeyboardModifiers modifiers)
  {
    const QPointF at = RandomPoint();
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
  }

  void Drag()
  {
    const QPointF from = RandomPoint(), to = RandomPoint();
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A stop halfway makes the selection grow in two moves rather than one jump.
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  }

  void Wheel()
  {
    const QPointF at = RandomPoint();
    const int notches = Pick(-6, 6);
    // Qt counts 120 units for one notch of a common wheel, so the delta lies between -720 and 720.
    QWheelEvent e(at, FMemo.viewport()->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(FMemo.viewport(), &e);
  }

  void TypeChar()
  {
    static const char16_t chars[] = u"abcdefxyz_0123 (){};\"'/*,.=\n\n";
    // The array has 30 elements, the last being the terminating null, so size - 2 = 28 is the
    // index of the last real character. The line break stands there twice to double its chance.
    const QChar c(chars[Pick(0, int(std::size(chars)) - 2)]);
    if (c == u'\n')
      Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    else
      Key(Qt::Key_A, Qt::NoModifier, QString(c));
  }

  // One random input, weighted roughly as a user's. Typing over large
  // selections shrinks the text, so undo brings it back whenever it has
  // lost a tenth.
  void Step()
  {
    // The starting size is taken at the first step; 0 means not recorded yet.
    if (FStartLength == 0) {
      FStartLength = FMemo.TextLength();
      FStartLines = FMemo.LineCount();
    }
    // A text of 1,000,000 characters is refilled once it drops below 900,000. This repeats on
    // later steps until enough is back, and those steps draw no random input.
    if (FMemo.TextLength() < FStartLength * 9 / 10) {
      FLast = {"undo (text shrank)", FClock.nsecsElapsed()};
      FMemo.ExecCommand(smUndo);
      ++FSteps;
      return;
    }
    const int k = Pick(0, 99);
    // One draw in three holds Shift, which makes the moves below extend the selection.
    const Qt::KeyboardModifiers shift = Pick(0, 2) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
    static const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    // Set before the input is sent, so a following beat finds the step that caused the delay. The
    // branches below replace only the name.
    FLast = {"type", FClock.nsecsElapsed()};
    // The share of a branch is its bound minus the one before: typing has 35 percent, backspace 43
    // - 35 = 8.
    if (k < 35) {
      TypeChar();
    } else if (k < 43) {
      FLast.Name = "backspace";
      Key(Qt::Key_Backspace);
    } else if (k < 47) {
      FLast.Name = "delete";
      Key(Qt::Key_Delete);
    } else if (k < 65) {
      FLast.Name = shift ? "shift+arrow" : "arrow";
      Key(arrows[Pick(0, 3)], shift);
    } else if (k < 69) {
      FLast.Name = "ctrl+arrow";
      Key(Pick(0, 1) ? Qt::Key_Left : Qt::Key_Right, Qt::ControlModifier | shift);
    } else if (k < 74) {
      FLast.Name = "page";
      Key(Pick(0, 1) ? Qt::Key_PageUp : Qt::Key_PageDown, shift);
    } else if (k < 77) {
      FLast.Name = "home/end";
      Key(Pick(0, 1) ? Qt::Key_Home : Qt::Key_End, shift);
    } else if (k < 78) {
      FLast.Name = "ctrl+home/end";
      Key(Pick(0, 1) ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier | shift);
    } else if (k < 85) {
      FLast.Name = "click";
      Click(shift);
    } else if (k < 88) {
      FLast.Name = "drag";
      Drag();
    } else if (k < 95) {
      FLast.Name = "wheel";
      Wheel();
    } else if (k < 97) {
      FLast.Name = "undo";
      FMemo.ExecCommand(smUndo);
    } else if (k < 98) {
      FLast.Name = "redo";
      FMemo.ExecCommand(smRedo);
    } else if (k < 99) {
      FLast.Name = "select all";
      // The selection stays, so a character typed next replaces the whole text; the length test
      // above then brings it back.
      Key(Qt::Key_A, Qt::ControlModifier);
    } else {
      // Typing over everything, then taking it back: the text stays large.
      FLast.Name = "select all + type + undo";
      Key(Qt::Key_A, Qt::ControlModifier);
      TypeChar();
      FMemo.ExecCommand(smUndo);
    }
    ++FSteps;
  }

  // What a program's actions ask of the active editor when it idles.
  void IdleUpdate()
  {
    const TStep was = FLast;
    FLast = {"idle update", FClock.nsecsElapsed()};
    int enabled = 0;
    for (int command : {smCut, smCopy, smPaste, smClearSelection, smUndo, smRedo, smSelectAll})
      enabled += FMemo.IsCommandEnabled(command, nullptr);
    FEnabled += enabled;
    FLast = was;
  }

  // Sorts copies, leaving FGaps in order of time. The result is the exit code: 1 when a gap passed
  // the limit or when no beat came at all.
  int Report()
  {
    if (FGaps.empty()) {
      std::printf("no heartbeat recorded\n");
      return 1;
    }
    std::vector<qint64> ns;
    ns.reserve(FGaps.size());
    for (const TGap& g : FGaps)
      ns.push_back(g.Ns);
    std::sort(ns.begin(), ns.end());
    const auto ms = [](qint64 v) { return double(v) / 1e6; };
    // With 1000 gaps these are the sorted entries 500 and 990.
    const qint64 p50 = ns[ns.size() / 2], p99 = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)];
    std::printf("%d s, %lld inputs, %zu heartbeats of %d ms, text %d characters in %d lines at the start, %d in %d at the end\n",
                FOptions.Seconds, FSteps, FGaps.size(), kBeatMs, FStartLength, FStartLines, FMemo.TextLength(), FMemo.LineCount());
    std::printf("gap between heartbeats: median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n", ms(p50), ms(p99),
                ms(ns.back()));
    std::vector<TGap> longest = FGaps;
    std::sort(longest.begin(), longest.end(), [](const TGap& a, const TGap& b) { return a.Ns > b.Ns; });
    // Keeps at most the eight longest, fewer after a very short run.
    longest.resize(std::min<size_t>(longest.size(), 8));
    std::printf("longest gaps:\n");
    for (const TGap& g : longest)
      std::printf("  %8.2f ms after %s\n", ms(g.Ns), g.Input ? g.Input : "(start)");
    const qint64 limit = qint64(FOptions.LimitMs) * 1000000;
    // The comparison is strict, so a gap of exactly the limit passes.
    const auto over = std::count_if(FGaps.begin(), FGaps.end(), [limit](const TGap& g) { return g.Ns > limit; });
    std::printf("%lld gaps above %d ms\n", static_cast<long long>(over), FOptions.LimitMs);
    return over > 0 ? 1 : 0;
  }

  // Both references are to objects in main that are declared before the run and so outlive it.
  const TOptions& FOptions;
  TSyntaxMemo& FMemo;
  std::mt19937 FRng;
  QElapsedTimer FClock;
  qint64 FLastBeat = 0;
  TStep FLast{nullptr, 0};
  std::vector<TGap> FGaps;
  long long FSteps = 0;
  int FStartLength = 0;
  int FStartLines = 0;
  long long FEnabled = 0;
};

} // namespace

int main(int argc, char** argv)
{
  // Qt picks its platform plugin when the application object is created, so this has to come
  // first. A value already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const TOptions options = ParseOptions(app.arguments());

  TSyntaxManager library;
  // Resolved from the program's own folder, so the current directory does not matter.
  library.LoadFromFile(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../editor/LexLib.LXL")));
  // The memo's key handler receives a pointer to this mapping, so it is declared before the memo
  // and outlives it.
  TSyntKeyMapping keys;
  keys.LoadDefaults();
  keys.SetUseFirstControlKeys(true);

  TSyntaxMemo memo;
  memo.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&keys));
  // The name selects the lexer, so the generated text gets one for a .cpp file.
  const QString name = options.File.isEmpty() ? QStringLiteral("sample.cpp") : options.File;
  if (options.File.isEmpty())
    memo.SetText(SampleText(options.Size));
  else
    memo.Lines().LoadFromFile(options.File);
  memo.SetSyntaxAnalyzer(library.FindAnalyzer(name));
  memo.SetWordWrap(options.Wrap);
  memo.resize(1000, 800);
  memo.show();
  memo.setFocus();
  // Handles the events of the first show now, so that they do not count as a stall of the run.
  QCoreApplication::processEvents();

  TRun run(options, memo);
  return run.Exec();
}
