// Spell checking, side by side with the hunspell command:
// - the whole text checked by a spell checker on an editor, in its idle
//   steps from the event loop (the longest step is reported), for 10 MB of
//   English prose and 10 MB of C++ comments, against the system English
//   dictionary and against a 100,000-word dictionary file; the peer is
//   "hunspell -l" over the same text;
// - lookups of the prose's words in the 100,000-word list (words/s), with
//   the Hunspell library's own lookup as the peer;
// - suggestions for one misspelled word from that list;
// - a keystroke in the middle of the 10 MB prose with checking on and off;
// - the link highlighter's scan of the same texts.
//
// The prose is the license texts of the system (/usr/share/common-licenses)
// repeated; the comments are those of this project's sources repeated.
// Run: taskset -c 3 build-bench/bench/bench_spell [--benchmark_filter=...]
#include "editor/znSyntMemo.h"
#include "services/znSpell.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <hunspell.hxx>

using namespace zn;

namespace {

constexpr qsizetype kSize = 10 * 1000 * 1000;
const QString kSystemDic = QStringLiteral("/usr/share/hunspell/en_US.dic");
const QString kSystemAff = QStringLiteral("/usr/share/hunspell/en_US.aff");

QString Repeated(const QString& unit, qsizetype size)
{
  QString text;
  text.reserve(size + unit.size());
  while (text.size() < size)
    text += unit;
  text.truncate(size);
  return text;
}

QString ReadText(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const QString& Prose()
{
  static const QString text = [] {
    QString unit;
    QDirIterator it(QStringLiteral("/usr/share/common-licenses"), QDir::Files);
    QStringList files;
    while (it.hasNext())
      files.append(it.next());
    files.sort();
    for (const QString& f : files)
      unit += ReadText(f) + u'\n';
    if (unit.isEmpty())
      qFatal("no license texts found");
    return Repeated(unit, kSize);
  }();
  return text;
}

const QString& CppComments()
{
  static const QString text = [] {
    QString unit;
    QDirIterator it(QStringLiteral(ZN_SOURCE_DIR "/Sources"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
      files.append(it.next());
    files.sort();
    for (const QString& f : files)
      for (const QString& line : ReadText(f).split(u'\n')) {
        const qsizetype at = line.indexOf(QStringLiteral("//"));
        if (at >= 0)
          unit += line.mid(at) + u'\n';
      }
    return Repeated(unit, kSize);
  }();
  return text;
}

const QString& Corpus(int which) { return which == 0 ? Prose() : CppComments(); }

// 100,000 words: the system dictionary's stems, then their plurals, as a
// dictionary file.
const QString& Eswl100k()
{
  static const QString path = [] {
    const QString name = QDir::tempPath() + QStringLiteral("/zn_bench_spell_100k.dic");
    if (QFile::exists(name))
      return name;
    std::vector<QString> words;
    const QStringList lines = ReadText(kSystemDic).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QString stem = lines[i].section(u'/', 0, 0).trimmed();
      if (!stem.isEmpty())
        words.push_back(stem);
    }
    for (size_t i = 0; words.size() < 100000; ++i)
      words.push_back(words[i] + u's');
    words.resize(100000);
    TznDictionary dict;
    TznDictionaryWords* list = dict.AddWordList(QStringLiteral("100k"), QString());
    list->SetActive(true);
    for (const QString& w : words)
      list->AddWord(w);
    list->SaveToFile(name);
    return name;
  }();
  return path;
}

// A dictionary with one active list: 0 the system one, 1 the 100k file.
std::unique_ptr<TznDictionary> MakeDictionary(int which)
{
  auto dict = std::make_unique<TznDictionary>();
  dict->AddWordList(QStringLiteral("list"), which == 0 ? kSystemDic : Eswl100k());
  return dict;
}

std::vector<QString> WordsOf(const QString& text)
{
  std::vector<QString> words;
  qsizetype p = 0;
  while (p < text.size()) {
    while (p < text.size() && !IsSpellWordChar(text[p].unicode()))
      ++p;
    const qsizetype s = p;
    while (p < text.size() && IsSpellWordChar(text[p].unicode()))
      ++p;
    if (p > s)
      words.push_back(text.mid(s, p - s));
  }
  return words;
}

// Times every block the checker examines.
class TTimedChecker : public TznSpellChecker
{
public:
  double LongestMs = 0;

protected:
  int CheckText(const TTextView& text, int start, int end) override
  {
    QElapsedTimer t;
    t.start();
    const int reached = TznSpellChecker::CheckText(text, start, end);
    LongestMs = std::max(LongestMs, double(t.nsecsElapsed()) / 1e6);
    return reached;
  }
};

void BM_CheckWhole(benchmark::State& state)
{
  const QString& text = Corpus(int(state.range(0)));
  std::unique_ptr<TznDictionary> dict = MakeDictionary(int(state.range(1)));
  TSyntaxMemo memo;
  memo.SetText(text);
  TTimedChecker checker;
  checker.SetDictionary(dict.get());
  checker.SetEditor(&memo);
  for (auto _ : state) {
    checker.ClearResults();
    checker.LongestMs = 0;
    checker.Run(true);
    while (checker.Busy())
      QCoreApplication::processEvents();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  state.counters["longest_step_ms"] = checker.LongestMs;
  state.counters["marks"] = checker.FoundRangeCount();
}
BENCHMARK(BM_CheckWhole)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"comments", "eswl100k"})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Times every block a link highlighter examines.
class TTimedLinks : public THyperlinkHighlighter
{
public:
  double LongestMs = 0;

protected:
  int CheckText(const TTextView& text, int start, int end) override
  {
    QElapsedTimer t;
    t.start();
    const int reached = THyperlinkHighlighter::CheckText(text, start, end);
    LongestMs = std::max(LongestMs, double(t.nsecsElapsed()) / 1e6);
    return reached;
  }
};

// The document's link rules over the prose, the comments, and 100,000
// characters of dot-separated letters (every letter may start an e-mail address that
// runs to the end of the text).
void BM_LinkScan(benchmark::State& state)
{
  const QString text = state.range(0) < 2 ? Corpus(int(state.range(0))) : Repeated(QStringLiteral("a."), 100 * 1000);
  TSyntaxMemo memo;
  memo.SetText(text);
  TTimedLinks links;
  AddDocumentLinkRules(links);
  links.SetEditor(&memo);
  for (auto _ : state) {
    links.ClearResults();
    links.LongestMs = 0;
    links.Run(true);
    while (links.Busy())
      QCoreApplication::processEvents();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  state.counters["longest_step_ms"] = links.LongestMs;
  state.counters["links"] = links.FoundRangeCount();
}
BENCHMARK(BM_LinkScan)->Arg(0)->Arg(1)->Arg(2)->ArgName("text")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The peer: the hunspell command listing the misspelled words.
void BM_HunspellCommand(benchmark::State& state)
{
  const QByteArray bytes = Corpus(int(state.range(0))).toUtf8();
  qint64 listed = 0;
  for (auto _ : state) {
    QProcess process;
    process.start(QStringLiteral("hunspell"), {QStringLiteral("-l"), QStringLiteral("-d"), QStringLiteral("en_US")});
    if (!process.waitForStarted()) {
      state.SkipWithError("the hunspell command is not installed");
      return;
    }
    process.write(bytes);
    process.closeWriteChannel();
    QByteArray out;
    while (process.state() != QProcess::NotRunning) {
      process.waitForReadyRead(100);
      out += process.readAllStandardOutput();
    }
    out += process.readAllStandardOutput();
    listed = out.count('\n');
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
  state.counters["listed"] = double(listed);
}
BENCHMARK(BM_HunspellCommand)->Arg(0)->Arg(1)->ArgName("comments")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Lookup100k(benchmark::State& state)
{
  static const std::vector<QString> words = WordsOf(Prose().left(1000 * 1000));
  std::unique_ptr<TznDictionary> dict = MakeDictionary(1);
  int64_t known = 0;
  for (auto _ : state)
    for (const QString& w : words)
      known += dict->CheckWord(w);
  state.SetItemsProcessed(int64_t(state.iterations() * words.size()));
  state.counters["known_share"] = double(known) / double(state.iterations() * words.size());
}
BENCHMARK(BM_Lookup100k)->Unit(benchmark::kMillisecond);

// The peer lookup: the Hunspell library on the system dictionary.
void BM_LookupHunspellLibrary(benchmark::State& state)
{
  static const std::vector<QString> words = WordsOf(Prose().left(1000 * 1000));
  std::vector<std::string> utf8;
  for (const QString& w : words)
    utf8.push_back(w.toStdString());
  Hunspell hunspell(kSystemAff.toLocal8Bit().constData(), kSystemDic.toLocal8Bit().constData());
  int64_t known = 0;
  for (auto _ : state)
    for (const std::string& w : utf8)
      known += hunspell.spell(w);
  state.SetItemsProcessed(int64_t(state.iterations() * utf8.size()));
  state.counters["known_share"] = double(known) / double(state.iterations() * utf8.size());
}
BENCHMARK(BM_LookupHunspellLibrary)->Unit(benchmark::kMillisecond);

void BM_Suggest100k(benchmark::State& state)
{
  std::unique_ptr<TznDictionary> dict = MakeDictionary(1);
  const QStringList misspelled = {"recieve", "dictionnary", "teh", "wierd", "occured", "seperate"};
  int64_t found = 0;
  for (auto _ : state)
    for (const QString& w : misspelled) {
      QStringList result;
      found += dict->GetSuggestions(w, result, 1);
    }
  state.SetItemsProcessed(int64_t(state.iterations() * misspelled.size()));
  state.counters["ms_per_word"] = benchmark::Counter(double(misspelled.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate
                                                       | benchmark::Counter::kInvert);
  state.counters["suggested"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_Suggest100k)->Unit(benchmark::kMillisecond);

void SendChar(QWidget* target, char c)
{
  const QString text(QLatin1Char{c});
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}

// A keystroke in the middle of the text to the repainted view, with the
// whole text checked beforehand (1; 2 with the marks not painted) or
// without a checker (0).
void BM_Keystroke(benchmark::State& state)
{
  const bool checking = state.range(0) != 0;
  const QString& text = Corpus(int(state.range(1)));
  std::unique_ptr<TznDictionary> dict = MakeDictionary(0);
  TSyntaxMemo memo;
  memo.resize(1100, 900);
  memo.show();
  memo.SetText(text);
  TznSpellChecker checker;
  if (checking) {
    checker.SetDictionary(dict.get());
    checker.SetEditor(&memo);
    checker.Run(false);
    checker.SetHighlighting(state.range(0) == 1);
  }
  memo.SetCaretStrPos(int(text.size() / 2));
  memo.SetTopLine(memo.CaretPos().Y);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    SendChar(&memo, 'x');
    memo.viewport()->repaint();
  }
  state.counters["marks"] = checker.FoundRangeCount();
}
BENCHMARK(BM_Keystroke)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"checking", "comments"})->Unit(benchmark::kMicrosecond);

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
