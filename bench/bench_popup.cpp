// The completion list with 100,000 items: opening it on the word before
// the caret, re-filtering after one typed character (and its deletion),
// and the editor's keystroke with the list open and closed. The peer is
// Qt's own completer over a string-list model, given the same items and
// prefixes.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "output/znComplRend.h"
#include "services/znPopupCtrl.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>
#include <benchmark/benchmark.h>

namespace {

using namespace zn;

constexpr int kItems = 100000;

const QStringList& Words()
{
  static const QStringList words = [] {
    QStringList w;
    for (int i = 0; i < kItems; ++i)
      w << QStringLiteral("word%1").arg(i, 6, 10, QLatin1Char('0'));
    return w;
  }();
  return words;
}

struct Fixture
{
  Fixture()
  {
    memo.resize(800, 600);
    memo.show();
    popup.SetSyntMemo(&memo);
    popup.SetAutoSize(true);
    popup.Items() = Words();
  }
  void Start(const QString& word)
  {
    memo.SetText(word);
    memo.SetCaretPos(TPoint{int(word.size()), 0});
  }
  TSyntaxMemo memo;
  TAutoCompletePopup popup;
};

// Qt's completer on a line edit, over the same words.
struct PeerFixture
{
  PeerFixture()
  {
    edit.show();
    completer.setWidget(&edit);
  }
  QLineEdit edit;
  QStringListModel model{Words()};
  QCompleter completer{&model};
};

// Opening with every item passing the filter "w".
void BM_CompletionOpen(benchmark::State& state)
{
  Fixture f;
  f.Start(QStringLiteral("w"));
  for (auto _ : state) {
    f.memo.ExecCommand(smAutoComplete);
    state.PauseTiming();
    if (!f.popup.IsShown())
      state.SkipWithError("the list did not open");
    f.popup.CloseUp(false);
    state.ResumeTiming();
  }
  state.counters["items"] = kItems;
}
BENCHMARK(BM_CompletionOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same with items the list has not seen before (the program hands a
// fresh word list to every opening), so every row is measured again.
void BM_CompletionOpenNewItems(benchmark::State& state)
{
  Fixture f;
  f.Start(QStringLiteral("w"));
  for (auto _ : state) {
    state.PauseTiming();
    f.popup.Items() = Words();
    f.popup.Items().detach();
    state.ResumeTiming();
    f.memo.ExecCommand(smAutoComplete);
    state.PauseTiming();
    if (!f.popup.IsShown())
      state.SkipWithError("the list did not open");
    f.popup.CloseUp(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CompletionOpenNewItems)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeerCompleterOpen(benchmark::State& state)
{
  PeerFixture peer;
  QCompleter& completer = peer.completer;
  for (auto _ : state) {
    completer.setCompletionPrefix(QStringLiteral("w"));
    completer.complete();
    state.PauseTiming();
    completer.popup()->hide();
    completer.setCompletionPrefix(QString());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PeerCompleterOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// One character typed and deleted while the list is open: two
// re-filterings per iteration. Arg: the typed word before, "word0" (10,000
// items in view) or "w" (all of them).
void BM_CompletionRefilter(benchmark::State& state)
{
  Fixture f;
  f.Start(state.range(0) ? QStringLiteral("word0") : QStringLiteral("w"));
  f.memo.ExecCommand(smAutoComplete);
  if (!f.popup.IsShown())
    state.SkipWithError("the list did not open");
  char16_t ch = u'1';
  for (auto _ : state) {
    f.memo.ExecCommand(smChar, &ch);
    f.memo.ExecCommand(smDeleteLastChar);
  }
  if (!f.popup.IsShown())
    state.SkipWithError("the list closed");
}
BENCHMARK(BM_CompletionRefilter)->ArgName("word0")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PeerCompleterRefilter(benchmark::State& state)
{
  PeerFixture peer;
  QCompleter& completer = peer.completer;
  const QString word = state.range(0) ? QStringLiteral("word0") : QStringLiteral("w");
  completer.setCompletionPrefix(word);
  completer.complete();
  for (auto _ : state) {
    completer.setCompletionPrefix(word + QLatin1Char('1'));
    completer.complete();
    completer.setCompletionPrefix(word);
    completer.complete();
  }
}
BENCHMARK(BM_PeerCompleterRefilter)->ArgName("word0")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// A separator typed and deleted after a word with the list closed (0) and
// open (1); typing the separator accepts and closes, so the open rows
// re-open the list outside the timing.
void BM_KeystrokeWithList(benchmark::State& state)
{
  Fixture f;
  f.Start(QStringLiteral("word09999"));
  char16_t ch = u'x';
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      f.memo.ExecCommand(smAutoComplete);
      state.ResumeTiming();
    }
    f.memo.ExecCommand(smChar, &ch);
    f.memo.repaint();
    f.memo.ExecCommand(smDeleteLastChar);
    f.memo.repaint();
  }
}
BENCHMARK(BM_KeystrokeWithList)->ArgName("open")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Opening with formatted display items of two columns drawn by the
// formatted text renderer: a fresh list every time (every item's columns
// are measured to line the columns up), and the same list again (only the
// column widths over the visible items are folded anew).
void BM_CompletionOpenColumns(benchmark::State& state)
{
  InstallFormattedHints();
  Fixture f;
  QStringList display;
  display.reserve(kItems);
  for (const QString& w : Words())
    display << w + QStringLiteral("\\T\\item");
  f.popup.DisplayItems() = display;
  f.Start(QStringLiteral("w"));
  // The list as it was measured by an earlier opening.
  f.memo.ExecCommand(smAutoComplete);
  f.popup.CloseUp(false);
  for (auto _ : state) {
    if (state.range(0)) {
      state.PauseTiming();
      f.popup.DisplayItems() = display;
      f.popup.DisplayItems().detach();
      state.ResumeTiming();
    }
    f.memo.ExecCommand(smAutoComplete);
    state.PauseTiming();
    if (!f.popup.IsShown() || f.popup.ColumnWidths().size() != 2)
      state.SkipWithError("the list did not open in two columns");
    f.popup.CloseUp(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CompletionOpenColumns)->ArgName("newitems")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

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
