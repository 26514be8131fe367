// Full analysis speed of every lexer of the assembled library (tokens,
// blocks and the finishing step) on real source files of this machine:
// files are gathered once from the usual system folders and given to the
// lexer that the library picks by their extension, up to a few MB per
// lexer. A lexer without files here runs on its golden sample, repeated
// (its row says "sample"). Reports bytes per second of the files' text.
//
//   build-bench/bench/bench_lexers [--lexlib PATH] [--mb N] [--list-files] [--files LIST] [--once NAME] [benchmark flags]
//
// --list-files prints each lexer's files (lexer, path and size) and runs
// nothing; --files LIST takes the files from such a list instead of the walk.
// --once NAME analyses the files of the lexer named NAME once, outside the
// benchmark loop, for a profiler (valgrind --toggle-collect='*AnalyzeOnce*').
//
// LexLib.LXL is looked for beside the editor of the same build folder.
#include "syntax/znSyntClient.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "platform/znErrors.h"
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace zn {
namespace {

struct TCorpus
{
  std::vector<QString> Texts;
  QStringList Paths;
  qint64 Bytes = 0;
  bool FromSample = false;
};

qint64 GBudget = 3'000'000;
bool GListFiles = false;
QString GOnce;
QString GFileList;

// The text of a file that is UTF-8 text, or nothing.
std::optional<QString> ReadText(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty() || bytes.contains('\0'))
    return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  if (decoder.hasError())
    return std::nullopt;
  return text;
}

// Walks the system folders once, handing each file to the lexer of its
// extension until every lexer has its budget.
std::map<TSyntAnalyzer*, TCorpus> GatherFiles(const TSyntaxManager& library)
{
  std::map<TSyntAnalyzer*, TCorpus> corpus;
  const QStringList roots = {QStringLiteral("/usr/include"), QStringLiteral("/usr/share"), QStringLiteral("/usr/lib"),
                             QStringLiteral("/usr/src"), QStringLiteral("/etc"),
                             QDir::homePath() + QStringLiteral("/.rustup"),
                             // sources unpacked from archives by tools/lexer_agreement.py (a JDK's src.zip)
                             QDir::homePath() + QStringLiteral("/.cache/zn_lexer_agreement")};
  for (const QString& root : roots) {
    QDirIterator it(root, QDir::Files | QDir::NoSymLinks | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      TSyntAnalyzer* lexer = library.FindAnalyzer(path);
      if (!lexer)
        continue;
      TCorpus& c = corpus[lexer];
      const qint64 size = it.fileInfo().size();
      if (c.Bytes >= GBudget || size > 512 * 1024)
        continue;
      if (std::optional<QString> text = ReadText(path)) {
        c.Texts.push_back(std::move(*text));
        c.Paths.push_back(path);
        c.Bytes += size;
      }
    }
  }
  return corpus;
}

// The files named by a list that --list-files wrote.
std::map<TSyntAnalyzer*, TCorpus> ListedFiles(const TSyntaxManager& library, const QString& listPath)
{
  std::map<TSyntAnalyzer*, TCorpus> corpus;
  QFile list(listPath);
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
    return corpus;
  while (!list.atEnd()) {
    const QStringList fields = QString::fromUtf8(list.readLine()).trimmed().split(QLatin1Char('\t'));
    if (fields.size() < 2)
      continue;
    TSyntAnalyzer* lexer = nullptr;
    for (int i = 0; i < library.Count() && !lexer; ++i)
      if (library.Items(i)->LexerName() == fields[0])
        lexer = library.Items(i);
    if (!lexer)
      continue;
    if (std::optional<QString> text = ReadText(fields[1])) {
      TCorpus& c = corpus[lexer];
      c.Texts.push_back(std::move(*text));
      c.Paths.push_back(fields[1]);
      c.Bytes += QFileInfo(fields[1]).size();
    }
  }
  return corpus;
}

// The golden sample of a lexer, repeated up to the budget.
TCorpus SampleCorpus(const TSyntAnalyzer& lexer)
{
  TCorpus c;
  c.FromSample = true;
  const QDir golden(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/lexers")));
  for (const QFileInfo& dir : golden.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QFileInfoList samples = QDir(dir.filePath()).entryInfoList({QStringLiteral("sample.*")}, QDir::Files);
    if (samples.isEmpty() || SplitExtentions(lexer.Extentions()).indexOf(samples[0].suffix(), 0) < 0)
      continue;
    const std::optional<QString> text = ReadText(samples[0].filePath());
    if (!text)
      break;
    const qint64 size = samples[0].size();
    while (c.Bytes < GBudget) {
      c.Texts.push_back(*text);
      c.Bytes += size;
    }
    break;
  }
  return c;
}

// One full analysis of every file; answers the token count. With a state,
// the time of taking the lexer off again is left out.
qint64 AnalyzeSources(TSyntAnalyzer* lexer, std::vector<std::unique_ptr<TSyntTextSource>>& sources,
                      benchmark::State* state = nullptr)
{
  qint64 tokens = 0;
  for (auto& source : sources) {
    source->SetSyntaxAnalyzer(lexer);
    TClientSyntAnalyzer* results = source->SyntClient();
    results->CompleteAnalysis();
    results->WaitForFinish();
    tokens += results->TokenCount();
    if (state)
      state->PauseTiming();
    source->SetSyntaxAnalyzer(nullptr);
    if (state)
      state->ResumeTiming();
  }
  return tokens;
}

// The same out of line, for a profiler to collect.
[[gnu::noinline]] qint64 AnalyzeOnce(TSyntAnalyzer* lexer, std::vector<std::unique_ptr<TSyntTextSource>>& sources)
{
  return AnalyzeSources(lexer, sources);
}

std::vector<std::unique_ptr<TSyntTextSource>> MakeSources(const TCorpus& corpus)
{
  std::vector<std::unique_ptr<TSyntTextSource>> sources;
  for (const QString& text : corpus.Texts) {
    auto source = std::make_unique<TSyntTextSource>();
    source->Lines().SetTextStr(text);
    sources.push_back(std::move(source));
  }
  return sources;
}

void AnalyzeAll(benchmark::State& state, TSyntAnalyzer* lexer, const TCorpus* corpus)
{
  std::vector<std::unique_ptr<TSyntTextSource>> sources = MakeSources(*corpus);
  qint64 tokens = 0;
  for (auto _ : state)
    tokens = AnalyzeSources(lexer, sources, &state);
  state.SetBytesProcessed(state.iterations() * corpus->Bytes);
  state.counters["files"] = double(corpus->Texts.size());
  state.counters["MB"] = double(corpus->Bytes) / 1e6;
  state.counters["tokens"] = double(tokens);
}

QString LibraryPath(int& argc, char** argv)
{
  QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../editor/LexLib.LXL"));
  for (int i = 1; i < argc; ++i) {
    const bool once = std::strcmp(argv[i], "--once") == 0;
    if ((once || std::strcmp(argv[i], "--files") == 0) && i + 1 < argc) {
      (once ? GOnce : GFileList) = QString::fromLocal8Bit(argv[i + 1]);
      for (int j = i; j + 2 <= argc; ++j)
        argv[j] = argv[j + 2];
      argc -= 2;
      --i;
      continue;
    }
    if (std::strcmp(argv[i], "--list-files") == 0) {
      GListFiles = true;
      for (int j = i; j + 1 <= argc; ++j)
        argv[j] = argv[j + 1];
      --argc;
      --i;
      continue;
    }
    const bool lib = std::strcmp(argv[i], "--lexlib") == 0;
    if ((lib || std::strcmp(argv[i], "--mb") == 0) && i + 1 < argc) {
      if (lib)
        path = QString::fromLocal8Bit(argv[i + 1]);
      else
        GBudget = qint64(std::atof(argv[i + 1]) * 1e6);
      for (int j = i; j + 2 <= argc; ++j)
        argv[j] = argv[j + 2];
      argc -= 2;
      --i;
    }
  }
  return path;
}

} // namespace
} // namespace zn

int main(int argc, char** argv)
{
  using namespace zn;
  QCoreApplication app(argc, argv);
  const QString path = LibraryPath(argc, argv);
  benchmark::Initialize(&argc, argv);
  TComponent owner;
  auto* library = new TSyntaxManager(&owner);
  library->LoadFromFile(path);
  static std::map<TSyntAnalyzer*, TCorpus> corpus = GFileList.isEmpty() ? GatherFiles(*library) : ListedFiles(*library, GFileList);
  for (int i = 0; i < library->Count(); ++i) {
    TSyntAnalyzer* lexer = library->Items(i);
    if (lexer->Internal())
      continue;
    TCorpus& c = corpus[lexer];
    if (c.Texts.empty())
      c = SampleCorpus(*lexer);
    if (c.Texts.empty())
      continue;
    if (GListFiles) {
      for (const QString& file : c.Paths)
        std::printf("%s\t%s\t%lld\n", qPrintable(lexer->LexerName()), qPrintable(file), QFileInfo(file).size());
      continue;
    }
    if (!GOnce.isEmpty()) {
      if (lexer->LexerName() == GOnce) {
        auto sources = MakeSources(c);
        const qint64 tokens = AnalyzeOnce(lexer, sources);
        std::printf("%s: %lld bytes, %zu files, %lld tokens\n", qPrintable(GOnce), c.Bytes, c.Texts.size(), tokens);
      }
      continue;
    }
    const std::string name = "Lexer/" + lexer->LexerName().toStdString() + (c.FromSample ? "/sample" : "");
    benchmark::RegisterBenchmark(name.c_str(), AnalyzeAll, lexer, &c)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
  if (!GListFiles && GOnce.isEmpty())
    benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
