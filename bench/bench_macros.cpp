// Macros, auto-replace and multi-replace on large texts, offscreen:
// - playing a recorded macro of 10,000 commands (moves, typing, a string)
//   on a 10 MB C++ text in a shown editor, one repaint at the end;
// - one keystroke that finishes a word, with auto-replace holding 10,000
//   pairs and without it (the difference is what auto-replace adds);
// - a group of three items (trailing blanks, tabs to spaces, a whole word)
//   over a 10 MB text: the scan alone on a string, the group run on an
//   editor's selection, and sed with the same three expressions on the same
//   bytes in a file, as the peer.
//
// Run: taskset -c 3 build-bench/bench/bench_macros
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "input/znMacroRec.h"
#include "search/znAutoReplace.h"
#include "search/znMultRepl.h"
#include "text/znMemoStrings.h"
#include "znBenchText.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zn;

namespace {

constexpr qsizetype kTenMB = 10 * 1000 * 1000;

const QString& TenMegabytes()
{
  static const QString text = bench::CppText(kTenMB);
  return text;
}

std::unique_ptr<TSyntaxMemo> ShownEditor(const QString& text)
{
  auto memo = std::make_unique<TSyntaxMemo>();
  memo->resize(1000, 800);
  memo->show();
  memo->SetText(text);
  memo->SetUndoLimit(0);
  QApplication::processEvents();
  return memo;
}

// 10,000 events: per round a line down, a word right, two characters, a
// move two characters left and a string, then the line's end.
TMacroRecord TenThousandCommands()
{
  TMacroRecord macro{QStringLiteral("bench"), {}};
  while (macro.Events.size() < 10000) {
    macro.Events.push_back({smDown, {}});
    macro.Events.push_back({smWordRight, {}});
    macro.Events.push_back({smChar, QStringLiteral("x")});
    macro.Events.push_back({smChar, QStringLiteral("y")});
    macro.Events.push_back({smGotoXY, RelativePosText(-2, 0)});
    macro.Events.push_back({smString, QStringLiteral("/*m*/")});
    macro.Events.push_back({smLineEnd, {}});
    macro.Events.push_back({smWordLeft, {}});
  }
  macro.Events.resize(10000);
  return macro;
}

void BM_PlayMacro(benchmark::State& state)
{
  auto memo = ShownEditor(TenMegabytes());
  TznMacroRecorder recorder;
  recorder.SetSyntMemo(memo.get());
  recorder.AddMacro(TenThousandCommands());
  for (auto _ : state) {
    memo->SetCaretPos({0, 0});
    recorder.Play(0);
    QApplication::processEvents(); // the one repaint
  }
  state.counters["commands"] = 10000;
}

QStringList PairTable(int count)
{
  QStringList items;
  items.reserve(count);
  for (int i = 0; i < count; ++i)
    items << QStringLiteral("wrng%1\tright%1").arg(i);
  return items;
}

// A word typed at the end of a line and the space that finishes it; the
// word is in the table when Corrected, else it is looked up in vain.
void Keystroke(benchmark::State& state, bool withAutoReplace, bool corrected)
{
  auto memo = ShownEditor(TenMegabytes().left(1000 * 1000));
  TSyntAutoReplace replace;
  replace.SetSeparator(u'\t');
  replace.SetItems(PairTable(10000));
  if (withAutoReplace)
    replace.SetSyntMemo(memo.get());
  const QString word = corrected ? QStringLiteral("wrng5000") : QStringLiteral("plain");
  char16_t space = u' ';
  const int before = memo->LineLength(100);
  for (auto _ : state) {
    memo->SetCaretPos({before, 100});
    const QString s = word;
    memo->ExecCommand(smString, const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
    QElapsedTimer timer;
    timer.start();
    memo->ExecCommand(smChar, &space);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    // The line goes back to what it was, so every round types the same.
    const int lineStart = memo->CaretPosToStrPos({0, 100});
    memo->ReplaceText(lineStart + before, memo->LineLength(100) - before, QString());
  }
}

void BM_KeystrokeWithAutoReplace(benchmark::State& state) { Keystroke(state, true, state.range(0) != 0); }
void BM_KeystrokeWithoutAutoReplace(benchmark::State& state) { Keystroke(state, false, false); }

// Trailing blanks, tabs to spaces, and the word int as long.
void ThreeItems(TznReplaceItems& items)
{
  const struct
  {
    const char* Find;
    const char* Replace;
  } defs[] = {{"[\\x20\\t]+$", ""}, {"\\t", "    "}, {"\\bint\\b", "long"}};
  for (const auto& s : defs) {
    TznReplaceItem* item = items.Add();
    item->SetFindText(QLatin1String(s.Find));
    item->SetReplaceText(QLatin1String(s.Replace));
    item->SetFlags(TznReplaceFlags(rfRegularExpr | rfReplaceTemplate | rfCaseSensitive));
  }
}

// The bench text with tabs and trailing blanks on some lines.
const QString& TenMegabytesWithBlanks()
{
  static const QString text = [] {
    QString t = TenMegabytes();
    int line = 0;
    for (qsizetype i = 0; i < t.size(); ++i)
      if (t[i] == u'\n' && ++line % 3 == 0 && i > 2)
        t[i - 1] = u' ';
      else if (t[i] == u'\n' && line % 5 == 0 && i + 1 < t.size())
        t[i + 1] = u'\t';
    return t;
  }();
  return text;
}

void BM_MultiReplaceScan(benchmark::State& state)
{
  TznReplaceItems items;
  ThreeItems(items);
  for (auto _ : state) {
    QString text = TenMegabytesWithBlanks();
    items.Apply(text);
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTenMB);
}

void BM_MultiReplaceEditorSelection(benchmark::State& state)
{
  auto memo = ShownEditor(TenMegabytesWithBlanks());
  TznReplaceGroups groups;
  TznReplaceGroup* group = groups.Add();
  group->SetTarget(mrtOnlySel);
  ThreeItems(*group->Items());
  for (auto _ : state) {
    state.PauseTiming();
    memo->SetText(TenMegabytesWithBlanks());
    memo->SelectAll();
    state.ResumeTiming();
    group->Execute(memo.get());
    QApplication::processEvents();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTenMB);
}

void BM_SedThreeExpressions(benchmark::State& state)
{
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.txt"));
  {
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
      state.SkipWithError("cannot write the input");
    f.write(TenMegabytesWithBlanks().toUtf8());
  }
  for (auto _ : state) {
    QProcess sed;
    sed.setStandardOutputFile(dir.filePath(QStringLiteral("out.txt")));
    sed.start(QStringLiteral("sed"), {QStringLiteral("-e"), QStringLiteral("s/[ \\t]*$//"), QStringLiteral("-e"),
                                      QStringLiteral("s/\\t/    /g"), QStringLiteral("-e"),
                                      QStringLiteral("s/\\bint\\b/long/g"), in});
    if (!sed.waitForFinished(60000) || sed.exitCode() != 0)
      state.SkipWithError("sed failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kTenMB);
  // Both sides must do the same work: the scan's result is sed's.
  TznReplaceItems items;
  ThreeItems(items);
  QString ours = TenMegabytesWithBlanks();
  items.Apply(ours);
  QFile out(dir.filePath(QStringLiteral("out.txt")));
  if (!out.open(QIODevice::ReadOnly) || QString::fromUtf8(out.readAll()) != ours)
    state.SkipWithError("sed and the scan disagree");
}

} // namespace

BENCHMARK(BM_PlayMacro)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeystrokeWithoutAutoReplace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_KeystrokeWithAutoReplace)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_MultiReplaceScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MultiReplaceEditorSelection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SedThreeExpressions)->Unit(benchmark::kMillisecond)->Iterations(3);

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
