// Find and replace on a 100 MB C++ text in the editor, side by side with
// QScintilla's search-in-target / replace-target loop on the same text,
// and with grep and sed on the same file as the physical reference.
//
// Rows: Find Next of an absent word, Find All of a common word with search
// marks, Replace All of that word (one undo step) and its undo, and a
// regular-expression Find All ("\bre\w+"); each case-sensitive (/1) and
// not (/0). The common word is the candidate whose count is nearest to
// 300,000 (reported in the counters).
#include "editor/znSyntMemo.h"
#include "search/znSyntDlg.h"
#include "search/znSyntDlgForm.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntResults.h"
#include "text/znMemoStrings.h"
#include "znBenchText.h"
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>
#ifdef ZN_HAVE_QSCINTILLA
#include <Qsci/qsciscintilla.h>
#endif

namespace {

using namespace zn;

// ZN_BENCH_SEARCH_MB sets another size, for seeing how a row scales.
qsizetype TextSize()
{
  // An unset, non-numeric, zero or negative value gives the default of 100. The cast to qsizetype
  // comes before the products, so they aren't computed in int.
  const int mb = qEnvironmentVariableIntValue("ZN_BENCH_SEARCH_MB");
  return qsizetype(mb > 0 ? mb : 100) * 1024 * 1024;
}
const QString kAbsent = QStringLiteral("zqxjvwkpl");
// BM_Grep_CountRegExpr spells this pattern out again in its command line; change both together or
// the rows no longer compare.
const QString kRegExpr = QStringLiteral("\\bre\\w+");

// One text in the forms the engines take: QString for this editor, UTF-8 for QScintilla, a file on
// disk for grep and sed.
struct TCorpus
{
  QString Text;
  QByteArray Utf8;
  QString FileName;
  QString Word;
  int WordCount = 0;
};

// Counts case-sensitive, non-overlapping hits, also inside longer words ("const" in "constexpr").
// The word must not be empty: the step past a hit would be zero and the loop would not end.
int CountPlain(const QString& text, const QString& word)
{
  int n = 0;
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
    ++n;
  return n;
}

TCorpus& Corpus()
{
  // Built once, on the first call. main makes that call before the benchmarks run, so generating
  // the text and writing the file stay out of the timings.
  static TCorpus corpus = [] {
    TCorpus c;
    c.Text = bench::CppText(TextSize());
    c.Utf8 = c.Text.toUtf8();
    c.FileName = QDir::temp().filePath(QStringLiteral("zn_bench_search.cpp"));
    QFile file(c.FileName);
    if (file.open(QIODevice::WriteOnly))
      file.write(c.Utf8);
    int best = -1;
    for (const char* w : {"return", "const", "typename", "template", "size_type", "value", "noexcept", "__x", "first"}) {
      const int n = CountPlain(c.Text, QLatin1String(w));
      // The first candidate is taken whatever its count, and a tie keeps the earlier word. With
      // counts of 250,000 and then 340,000 the distances are 50,000 and 40,000, so the second word
      // wins.
      if (best < 0 || std::abs(n - 300000) < std::abs(best - 300000)) {
        best = n;
        c.Word = QLatin1String(w);
      }
    }
    c.WordCount = best;
    return c;
  }();
  return corpus;
}

// -- this editor

struct TZnEditor
{
  TSyntaxMemo Memo;
  TSyntFindDialog Find;
  TSyntReplaceDialog Replace;
  TZnEditor()
  {
    Memo.resize(800, 600);
    Memo.SetText(Corpus().Text);
    // Starts the undo history empty, so that the Undo in BM_Zn_ReplaceAll has only the replacement
    // to take back.
    Memo.Lines().ClearUndo();
    // The cast gives both list entries one type, which a braced list in a range-for needs.
    for (TSyntFindDialog* f : {&Find, static_cast<TSyntFindDialog*>(&Replace)}) {
      f->SetControl(&Memo);
      f->SetNoSearchMsg(QString());
    }
  }
};

TZnEditor& ZnEditor()
{
  // Made on first use, when the QApplication exists, and never deleted: a static widget would be
  // destroyed after main has already destroyed the application.
  static TZnEditor* editor = new TZnEditor;
  return *editor;
}

// The rows share one editor, so each starts by clearing the marks left by the one before and
// putting the caret back at the start.
void Prepare(TZnEditor& e, TTextFinder& finder, const QString& find, TSearchOptions flags)
{
  e.Memo.ResetSearchMarks();
  e.Memo.SetCaretStrPos(0);
  finder.SetFindText(find);
  finder.SetFlags(flags);
}

TSearchOptions CaseFlags(const benchmark::State& state) { return state.range(0) ? TSearchOptions(ftCaseSensitive) : TSearchOptions(); }

void BM_Zn_FindNextAbsent(benchmark::State& state)
{
  TZnEditor& e = ZnEditor();
  Prepare(e, e.Find, kAbsent, CaseFlags(state));
  for (auto _ : state) {
    // Every pass has to search from the start of the text, wherever the last one left the caret.
    e.Memo.SetCaretStrPos(0);
    benchmark::DoNotOptimize(e.Find.FindNext());
  }
}

// Find All through the find operation of the find component (marks only).
void BM_Zn_FindAll(benchmark::State& state, const QString& find, TSearchOptions extra)
{
  TZnEditor& e = ZnEditor();
  Prepare(e, e.Find, find, CaseFlags(state) | extra);
  int marks = 0;
  for (auto _ : state) {
    // Removing the marks of the previous pass is not timed; the row covers the search and the
    // setting of new marks.
    state.PauseTiming();
    e.Memo.ResetSearchMarks();
    state.ResumeTiming();
    e.Find.FindAll();
    marks = e.Memo.SearchMarks().Count();
  }
  e.Memo.ResetSearchMarks();
  state.counters["matches"] = marks;
}

void BM_Zn_FindAllWord(benchmark::State& state) { BM_Zn_FindAll(state, Corpus().Word, {}); }
void BM_Zn_FindAllRegExpr(benchmark::State& state) { BM_Zn_FindAll(state, kRegExpr, ftRegularExpr); }

// Replace All and its undo; timed: the replace (Undo false) or the undo.
void BM_Zn_ReplaceAll(benchmark::State& state, bool timeUndo)
{
  TZnEditor& e = ZnEditor();
  const QString replacement = Corpus().Word + QStringLiteral("_x");
  for (auto _ : state) {
    // The timer runs when a pass begins. For the undo row it is stopped up to the Undo; for the
    // replace row it is stopped during the Undo and started again after it, so both leave it
    // running for the next pass.
    if (timeUndo)
      state.PauseTiming();
    Prepare(e, e.Replace, Corpus().Word, CaseFlags(state));
    e.Replace.SetReplaceText(replacement);
    e.Replace.FindAll();
    if (timeUndo)
      state.ResumeTiming();
    else
      state.PauseTiming();
    e.Memo.Undo();
    if (!timeUndo)
      state.ResumeTiming();
  }
  // 1 when the last undo restored the original length. Each replacement adds two characters, so
  // 300,000 of them left in place would show as 600,000 too many.
  state.counters["length_ok"] = e.Memo.TextLength() == Corpus().Text.size();
}

void BM_Zn_ReplaceAllWord(benchmark::State& state) { BM_Zn_ReplaceAll(state, false); }
void BM_Zn_UndoReplaceAll(benchmark::State& state) { BM_Zn_ReplaceAll(state, true); }

#ifdef ZN_HAVE_QSCINTILLA
// -- QScintilla

struct TQsci
{
  QsciScintilla Editor;
  TQsci()
  {
    Editor.resize(800, 600);
    // 65001 is the UTF-8 code page; from here on positions and lengths in this widget are bytes,
    // to be compared with Utf8 and not with Text.
    Editor.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, 65001);
    Editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, Corpus().Utf8.constData());
    Editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // BM_Qsci_FindAll selects the same indicator number for its marks.
    Editor.SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, 8, QsciScintillaBase::INDIC_ROUNDBOX);
  }
  long Send(unsigned msg, unsigned long w = 0, long l = 0) { return Editor.SendScintilla(msg, w, l); }
  long Length() { return Send(QsciScintillaBase::SCI_GETLENGTH); }
  // The next match at or after from; -1 when none.
  long Find(const QByteArray& what, int flags, long from)
  {
    // The end is read anew at each call because replacements make the text longer. A hit moves the
    // target onto the match, which is why callers can read SCI_GETTARGETEND or send
    // SCI_REPLACETARGET right after.
    Send(QsciScintillaBase::SCI_SETTARGETRANGE, from, Length());
    Send(QsciScintillaBase::SCI_SETSEARCHFLAGS, flags);
    return Editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, what.size(), what.constData());
  }
};

TQsci& Qsci()
{
  static TQsci* editor = new TQsci;
  return *editor;
}

int QsciFlags(const benchmark::State& state) { return state.range(0) ? QsciScintillaBase::SCFIND_MATCHCASE : 0; }

void BM_Qsci_FindNextAbsent(benchmark::State& state)
{
  TQsci& q = Qsci();
  const QByteArray what = kAbsent.toUtf8();
  for (auto _ : state)
    benchmark::DoNotOptimize(q.Find(what, QsciFlags(state), 0));
}

void BM_Qsci_FindAll(benchmark::State& state, const QByteArray& what, int extra)
{
  TQsci& q = Qsci();
  int count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Both the clearing below and the fills in the loop act on the current indicator.
    q.Send(QsciScintillaBase::SCI_SETINDICATORCURRENT, 8);
    q.Send(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, q.Length());
    state.ResumeTiming();
    count = 0;
    for (long at = q.Find(what, QsciFlags(state) | extra, 0); at >= 0;) {
      // Read before the next Find, which overwrites the target.
      const long end = q.Send(QsciScintillaBase::SCI_GETTARGETEND);
      q.Send(QsciScintillaBase::SCI_INDICATORFILLRANGE, at, end - at);
      ++count;
      // A match at 10 to 16 resumes at 16; an empty one at 10 resumes at 11, as it would otherwise
      // be found again forever.
      at = q.Find(what, QsciFlags(state) | extra, end > at ? end : at + 1);
    }
  }
  state.counters["matches"] = count;
}

void BM_Qsci_FindAllWord(benchmark::State& state) { BM_Qsci_FindAll(state, Corpus().Word.toUtf8(), 0); }
void BM_Qsci_FindAllRegExpr(benchmark::State& state)
{
  BM_Qsci_FindAll(state, kRegExpr.toUtf8(), QsciScintillaBase::SCFIND_REGEXP | QsciScintillaBase::SCFIND_CXX11REGEX);
}

// Replace All timed by hand; its undo goes into the counter undo_ms. The
// widget's handling of modification notifications costs milliseconds per
// change on a large text (minutes here), so the loop runs with them
// masked, as a bulk replace with this widget has to: the row measures the
// search and replace engine. ZN_QSCI_NOTIFY=1 keeps them on.
void BM_Qsci_ReplaceAllWord(benchmark::State& state)
{
  TQsci& q = Qsci();
  const QByteArray what = Corpus().Word.toUtf8(), with = what + "_x";
  double undoMs = 0;
  if (!qEnvironmentVariableIsSet("ZN_QSCI_NOTIFY"))
    q.Send(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    // Groups all replacements, so that the single SCI_UNDO below takes back the whole loop.
    q.Send(QsciScintillaBase::SCI_BEGINUNDOACTION);
    for (long at = q.Find(what, QsciFlags(state), 0); at >= 0;) {
      q.Editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, with.size(), with.constData());
      // After a replace the target spans the inserted text. "return" at 100 becomes "return_x" at
      // 100 to 108 and the search goes on from 108; resuming at 100 would find the word inside its
      // own replacement without end.
      at = q.Find(what, QsciFlags(state), q.Send(QsciScintillaBase::SCI_GETTARGETEND));
    }
    q.Send(QsciScintillaBase::SCI_ENDUNDOACTION);
    // In seconds, and taken before the undo, which the restarted clock measures separately;
    // undo_ms keeps the last pass only.
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    clock.restart();
    q.Send(QsciScintillaBase::SCI_UNDO);
    undoMs = double(clock.nsecsElapsed()) / 1e6;
  }
  // The widget is shared, so the rows that follow get their notifications back.
  q.Send(QsciScintillaBase::SCI_SETMODEVENTMASK, QsciScintillaBase::SC_MODEVENTMASKALL);
  state.counters["undo_ms"] = undoMs;
  state.counters["length_ok"] = q.Length() == Corpus().Utf8.size();
}
#endif

// -- grep and sed on the same file

void RunShell(benchmark::State& state, const QString& command)
{
  // Called for its side effect: the file must be written before the first timed pass.
  Corpus();
  QByteArray out;
  for (auto _ : state) {
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // -1 waits without a limit; the default would give up after 30 seconds.
    shell.waitForFinished(-1);
    out = shell.readAllStandardOutput().trimmed();
  }
  // Output that is not a number counts as 0, as for sed, which prints nothing here.
  state.counters["output"] = out.toDouble();
}

// The trailing space is part of the option: the command becomes "grep -o -i -F" or "grep -o -F".
QString CaseOption(const benchmark::State& state) { return state.range(0) ? QString() : QStringLiteral("-i "); }

void BM_Grep_CountWord(benchmark::State& state)
{
  // With -o each match gets its own line, so wc counts matches rather than matching lines.
  RunShell(state, QStringLiteral("grep -o %1-F '%2' '%3' | wc -l").arg(CaseOption(state), Corpus().Word, Corpus().FileName));
}

void BM_Grep_CountAbsent(benchmark::State& state)
{
  RunShell(state, QStringLiteral("grep -c %1-F '%2' '%3'").arg(CaseOption(state), kAbsent, Corpus().FileName));
}

void BM_Grep_CountRegExpr(benchmark::State& state)
{
  RunShell(state, QStringLiteral("grep -o %1-E '\\bre\\w+' '%2' | wc -l").arg(CaseOption(state), Corpus().FileName));
}

void BM_Sed_ReplaceWord(benchmark::State& state)
{
  RunShell(state, QStringLiteral("sed 's/%1/%1_x/g%2' '%3' > /dev/null")
                    .arg(Corpus().Word, state.range(0) ? QString() : QStringLiteral("I"), Corpus().FileName));
}

#define ZN_SEARCH_ROW(fn, unit) BENCHMARK(fn)->Arg(0)->Arg(1)->Unit(unit)->Iterations(3)
ZN_SEARCH_ROW(BM_Zn_FindNextAbsent, benchmark::kMillisecond);
#ifdef ZN_HAVE_QSCINTILLA
ZN_SEARCH_ROW(BM_Qsci_FindNextAbsent, benchmark::kMillisecond);
#endif
ZN_SEARCH_ROW(BM_Grep_CountAbsent, benchmark::kMillisecond);
ZN_SEARCH_ROW(BM_Zn_FindAllWord, benchmark::kMillisecond);
#ifdef ZN_HAVE_QSCINTILLA
ZN_SEARCH_ROW(BM_Qsci_FindAllWord, benchmark::kMillisecond);
#endif
ZN_SEARCH_ROW(BM_Grep_CountWord, benchmark::kMillisecond);
ZN_SEARCH_ROW(BM_Zn_ReplaceAllWord, benchmark::kMillisecond);
ZN_SEARCH_ROW(BM_Zn_UndoReplaceAll, benchmark::kMillisecond);
#ifdef ZN_HAVE_QSCINTILLA
// Not a ZN_SEARCH_ROW, because the times given to SetIterationTime count only with UseManualTime.
BENCHMARK(BM_Qsci_ReplaceAllWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
#endif
ZN_SEARCH_ROW(BM_Sed_ReplaceWord, benchmark::kMillisecond);
ZN_SEARCH_ROW(BM_Zn_FindAllRegExpr, benchmark::kMillisecond);
#ifdef ZN_HAVE_QSCINTILLA
ZN_SEARCH_ROW(BM_Qsci_FindAllRegExpr, benchmark::kMillisecond);
#endif
ZN_SEARCH_ROW(BM_Grep_CountRegExpr, benchmark::kMillisecond);

// The replace form over the highlighted C++ sample, as one picture.
class TShotReplace : public TSyntReplaceDialog
{
public:
  using TSyntReplaceDialog::CreateDialog;
  using TSyntReplaceDialog::SetupDialog;
};

void Screenshot(const QString& fileName)
{
  // Declared before the memo and so destroyed after it, since the memo uses an analyzer that the
  // library supplies.
  TSyntaxManager library;
#ifdef ZN_LEXLIB
  library.LoadFromFile(QStringLiteral(ZN_LEXLIB));
#endif
  QFile sample(QStringLiteral(ZN_SOURCE_DIR "/tests/lexers/cpp/sample.cpp"));
  sample.open(QIODevice::ReadOnly);
  TSyntaxMemo memo;
  memo.resize(820, 560);
  memo.SetText(QString::fromUtf8(sample.readAll()));
  memo.SetSyntaxAnalyzer(library.FindAnalyzer(QStringLiteral("sample.cpp")));
  memo.show();
  // The picture is taken only once the analysis is complete, so that it shows the finished
  // highlighting.
  if (TClientSyntAnalyzer* analysis = memo.Source().SyntClient()) {
    analysis->CompleteAnalysis();
    analysis->WaitForFinish();
  }
  TShotReplace replace;
  replace.SetControl(&memo);
  replace.SetFindText(QStringLiteral("price"));
  replace.SetFlags(ftWholeWordOnly | ftCaseSensitive);
  memo.SetCaretPos({9, 32});
  replace.SetReplaceText(QStringLiteral("cost"));
  replace.History() = {QStringLiteral("price"), QStringLiteral("size_t")};
  replace.ReplaceHistory() = {QStringLiteral("cost")};
  replace.SetAutoFill(false);
  std::unique_ptr<TSyntFindForm> form(replace.CreateDialog());
  replace.SetupDialog(*form);
  form->show();
  form->adjustSize();
  // Handling an event can post further ones, such as layout and resize, so a few rounds run before
  // anything is drawn.
  for (int k = 0; k < 3; ++k) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  QPixmap canvas = memo.grab();
  QPainter painter(&canvas);
  const QPoint at(canvas.width() - form->width() - 24, 70);
  const int title = 24;
  // Rendering a form leaves out its window frame, so border and title bar are painted by hand. A
  // 300 by 200 form at (496, 70) gets a frame from (495, 45), 302 wide and 226 high: 24 for the
  // title and one pixel on each side.
  const QRect frame(at - QPoint(1, title + 1), form->size() + QSize(2, title + 2));
  painter.fillRect(frame, form->palette().color(QPalette::Dark));
  painter.fillRect(QRect(at - QPoint(0, title), QSize(form->width(), title)), form->palette().color(QPalette::Highlight));
  painter.setPen(form->palette().color(QPalette::HighlightedText));
  painter.drawText(QRect(at - QPoint(-8, title), QSize(form->width() - 8, title)), Qt::AlignVCenter, form->windowTitle());
  form->render(&painter, at);
  painter.end();
  canvas.save(fileName);
}

} // namespace

int main(int argc, char** argv)
{
  // Has to precede the QApplication, which picks its platform plugin on construction; a value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]).startsWith(QStringLiteral("--shot="))) {
      // Drops the seven characters of "--shot=". This path returns before the corpus is built or a
      // benchmark runs.
      Screenshot(QString::fromLocal8Bit(argv[i]).mid(7));
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("word", Corpus().Word.toStdString());
  benchmark::AddCustomContext("word_count", std::to_string(Corpus().WordCount));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only after the last row, as the grep and sed rows read this file.
  QFile::remove(Corpus().FileName);
  return 0;
}
