// The text buffer side by side with a peer editor component on the same
// generated text: loading with encoding and line-break detection, random
// and local one-character inserts, offset <-> caret conversions, saving.
//
// Run: build-bench/bench/bench_text [--benchmark_filter=...]
#include "platform/znSafeFile.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>
#include <unistd.h>
#ifdef ZN_HAVE_QSCINTILLA
#include <Qsci/qsciscintilla.h>
#endif

using namespace zn;

namespace {

// Decimal megabytes: a benchmark argument of 100 means 100,000,000 bytes, not 104,857,600.
constexpr qsizetype kMB = 1000 * 1000;

// Lines of 80 characters plus CR LF, words and punctuation, as source code.
QByteArray GenerateText(qsizetype bytes)
{
  // The draw below takes random() % 16, so this table must keep at least 16 entries; with more,
  // the extra ones would never be picked.
  static const char* words[] = {"int", "return", "value", "for", "(i = 0;", "i < n;", "++i)", "{", "}", "buffer", "=", "+", "*", "//", "x", "count"};
  QByteArray text;
  // The loop may overshoot by up to 81 bytes, as one more 82-byte line is added while the text is
  // even a byte short; the 128 spare bytes cover that without a reallocation.
  text.reserve(bytes + 128);
  // The fixed seed gives the same text on every run, which keeps timings comparable and lets
  // TextFile reuse a file from an earlier run.
  std::mt19937 random(42);
  QByteArray line;
  while (text.size() < bytes) {
    line.clear();
    while (line.size() < 80) {
      line += words[random() % 16];
      line += ' ';
    }
    line.truncate(80);
    text += line;
    text += "\r\n";
  }
  // Cuts the text to the exact size, usually within a line: 1,000,000 bytes are 12,195 full lines
  // of 82 bytes (999,990) and a last line of 10 characters without a break.
  text.truncate(bytes);
  return text;
}

QString TextFile(qsizetype bytes)
{
  const QString name = QDir::tempPath() + QStringLiteral("/zn_bench_%1.txt").arg(bytes);
  // The size is the only check on an existing file. After a change to GenerateText the old files
  // in the temp directory must be deleted, or the benchmarks go on reading the former text.
  if (QFileInfo(name).size() != bytes) {
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(GenerateText(bytes));
  }
  return name;
}

// A "Vm...:" figure of /proc/self/status in KiB.
long StatusKb(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  // The key is compared with its colon, as in "VmRSS:". For other keys the rest of the line is
  // skipped, so the next read starts at a new key. A missing field or an unreadable file gives 0.
  while (status >> key) {
    if (key == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

long PeakRssKb() { return StatusKb("VmHWM:"); }
long RssKb() { return StatusKb("VmRSS:"); }

void ResetPeakRss()
{
  // Writing 5 makes Linux reset the peak (VmHWM) to the current resident size. Without it the peak
  // would still hold the highest value since the process started. The temporary stream flushes and
  // closes at the end of the statement.
  std::ofstream("/proc/self/clear_refs") << "5";
}

// ---------------------------------------------------------------- ours

void BM_Load_Ours(benchmark::State& state)
{
  const QString file = TextFile(state.range(0) * kMB);
  double peakRatio = 0;
  for (auto _ : state) {
    const long before = RssKb();
    ResetPeakRss();
    // Created inside the loop so that each load starts from an empty buffer; its construction and
    // destruction are therefore part of the measured time.
    TSyntMemoStrings buffer;
    buffer.LoadFromFile(file);
    benchmark::DoNotOptimize(buffer.LineBreakFormat());
    // The text's size at two bytes per character: 100,000,000 characters make 195,312.5 KiB. A
    // ratio of 1 means that memory grew at its peak by just that much over the level before the
    // load.
    const double utf16Kb = buffer.TextLength() * 2.0 / 1024;
    peakRatio = std::max(peakRatio, (PeakRssKb() - before) / utf16Kb);
  }
  state.counters["peak/utf16"] = peakRatio;
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMB);
}

void Inserts(benchmark::State& state, bool local)
{
  TSyntMemoStrings buffer;
  buffer.LoadFromFile(TextFile(state.range(0) * kMB));
  // PeerInserts uses the same seed and draws in the same way, so both editors get their inserts at
  // matching positions.
  std::mt19937 random(3);
  const QString x = QStringLiteral("x");
  int at = buffer.TextLength() / 2;
  // The first edit after a load moves the gap from the end of the text.
  buffer.InsertText(x, at);
  for (auto _ : state) {
    // A local step moves by -100 to +100: from 500,000 a draw of 0 leads to 499,900 and a draw of
    // 200 to 500,100, clamped to the text. The random case draws from length + 1 values, so that
    // the very end is a possible target too.
    at = local ? std::clamp(at + int(random() % 201) - 100, 0, buffer.TextLength())
               : int(random() % (buffer.TextLength() + 1));
    buffer.InsertText(x, at);
  }
}

void BM_InsertRandom_Ours(benchmark::State& state) { Inserts(state, false); }
void BM_InsertLocal_Ours(benchmark::State& state) { Inserts(state, true); }

void BM_OffsetToCaret_Ours(benchmark::State& state)
{
  TSyntMemoStrings buffer;
  buffer.LoadFromFile(TextFile(state.range(0) * kMB));
  std::mt19937 random(5);
  for (auto _ : state)
    benchmark::DoNotOptimize(buffer.OffsetToCaret(int(random() % buffer.TextLength())));
}

void BM_CaretToOffset_Ours(benchmark::State& state)
{
  TSyntMemoStrings buffer;
  buffer.LoadFromFile(TextFile(state.range(0) * kMB));
  std::mt19937 random(5);
  // The braces evaluate left to right, column before line, and the peer version draws in that
  // order too. Columns run to 89 on lines of 80 characters, so some carets lie beyond the line's
  // end.
  for (auto _ : state)
    benchmark::DoNotOptimize(buffer.CaretToOffset({int(random() % 90), int(random() % buffer.Count())}));
}

void BM_Save_Ours(benchmark::State& state)
{
  TSyntMemoStrings buffer;
  buffer.LoadFromFile(TextFile(state.range(0) * kMB));
  // UTF-8 without a signature matches what the peer writes. The generated text is ASCII, so one
  // character is one byte and the byte count reported below holds.
  buffer.SetTextFormat(tfUtf8);
  buffer.SetNoSignature(true);
  const QString out = QDir::tempPath() + QStringLiteral("/zn_bench_out_ours.txt");
  for (auto _ : state)
    buffer.SaveToFile(out);
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMB);
  QFile::remove(out);
}

// ---------------------------------------------------------------- peer

#ifdef ZN_HAVE_QSCINTILLA
using Sci = QsciScintillaBase;

std::unique_ptr<QsciScintilla> PeerWithFile(qsizetype bytes)
{
  auto editor = std::make_unique<QsciScintilla>();
  // With undo collection off, the inserts measured later don't pay for undo records.
  editor->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
  // Measure the document alone: no change notifications to the widget.
  editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
  QFile file(TextFile(bytes));
  file.open(QIODevice::ReadOnly);
  const QByteArray data = file.readAll();
  // SCI_SETTEXT reads up to the first zero byte. QByteArray ends its data with one, and the
  // generated text contains none.
  editor->SendScintilla(Sci::SCI_SETTEXT, 0UL, data.constData());
  return editor;
}

// The peer keeps UTF-8 and has no encoding detection of its own: the file is
// read, checked for a byte-order mark and set as UTF-8, then the line-break
// convention is found by looking at the first break, as an editor would.
void BM_Load_Peer(benchmark::State& state)
{
  const QString name = TextFile(state.range(0) * kMB);
  double peakRatio = 0;
  for (auto _ : state) {
    const long before = RssKb();
    ResetPeakRss();
    QsciScintilla editor;
    editor.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    QByteArray data = file.readAll();
    const bool bom = data.startsWith("\xEF\xBB\xBF");
    editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, data.constData() + (bom ? 3 : 0));
    // Frees the file's bytes once the editor holds its own copy. The peak has already counted
    // both, as VmHWM doesn't fall when memory is released.
    data.clear();
    const long firstLineEnd = editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0UL);
    benchmark::DoNotOptimize(editor.SendScintilla(Sci::SCI_GETCHARAT, firstLineEnd));
    const double utf16Kb = editor.SendScintilla(Sci::SCI_GETLENGTH) * 2.0 / 1024;
    peakRatio = std::max(peakRatio, (PeakRssKb() - before) / utf16Kb);
  }
  state.counters["peak/utf16"] = peakRatio;
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMB);
}

void PeerInserts(benchmark::State& state, bool local)
{
  auto editor = PeerWithFile(state.range(0) * kMB);
  std::mt19937 random(3);
  // Tracked by hand from here on, so the timed loop spends no message on asking for the length;
  // each insert must be matched by one increment.
  long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
  long at = length / 2;
  editor->SendScintilla(Sci::SCI_INSERTTEXT, (unsigned long)at, "x");
  ++length;
  for (auto _ : state) {
    at = local ? std::clamp<long>(at + long(random() % 201) - 100, 0, length) : long(random() % (length + 1));
    editor->SendScintilla(Sci::SCI_INSERTTEXT, (unsigned long)at, "x");
    ++length;
  }
}

void BM_InsertRandom_Peer(benchmark::State& state) { PeerInserts(state, false); }
void BM_InsertLocal_Peer(benchmark::State& state) { PeerInserts(state, true); }

void BM_OffsetToCaret_Peer(benchmark::State& state)
{
  auto editor = PeerWithFile(state.range(0) * kMB);
  std::mt19937 random(5);
  const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
  for (auto _ : state) {
    const long pos = long(random() % length);
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)pos);
    // The column is the distance in bytes from the line's start, which equals the character column
    // only because the text is ASCII.
    benchmark::DoNotOptimize(pos - editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, (unsigned long)line));
  }
}

void BM_CaretToOffset_Peer(benchmark::State& state)
{
  auto editor = PeerWithFile(state.range(0) * kMB);
  std::mt19937 random(5);
  const long lines = editor->SendScintilla(Sci::SCI_GETLINECOUNT);
  for (auto _ : state) {
    const long column = long(random() % 90);
    const unsigned long line = random() % lines;
    const long start = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    benchmark::DoNotOptimize(std::min(start + column, end));
  }
}

void BM_Save_Peer(benchmark::State& state)
{
  auto editor = PeerWithFile(state.range(0) * kMB);
  const QString out = QDir::tempPath() + QStringLiteral("/zn_bench_out_peer.txt");
  for (auto _ : state) {
    // Scintilla closes its gap to return one contiguous block, so the first pass may move text
    // that later passes find in place. The pointer holds only until the document is next changed,
    // which nothing in this loop does.
    const auto* text = reinterpret_cast<const char*>(editor->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    const long length = editor->SendScintilla(Sci::SCI_GETLENGTH);
    SaveFileSafely(out, [&](TStream& stream) { stream.WriteBuffer(text, length); });
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMB);
  QFile::remove(out);
}
#endif

} // namespace

BENCHMARK(BM_Load_Ours)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
// The iteration count is fixed because every insert makes the text longer: 2,000 inserts add 0.2 %
// to 1 MB, and the 100,000 local ones 10 %. A count chosen by the library would make the text size
// depend on the machine's speed.
BENCHMARK(BM_InsertRandom_Ours)->Arg(1)->Arg(100)->Iterations(2000);
BENCHMARK(BM_InsertLocal_Ours)->Arg(1)->Arg(100)->Iterations(100000);
BENCHMARK(BM_OffsetToCaret_Ours)->Arg(100);
BENCHMARK(BM_CaretToOffset_Ours)->Arg(100);
BENCHMARK(BM_Save_Ours)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
#ifdef ZN_HAVE_QSCINTILLA
BENCHMARK(BM_Load_Peer)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertRandom_Peer)->Arg(1)->Arg(100)->Iterations(2000);
BENCHMARK(BM_InsertLocal_Peer)->Arg(1)->Arg(100)->Iterations(100000);
BENCHMARK(BM_OffsetToCaret_Peer)->Arg(100);
BENCHMARK(BM_CaretToOffset_Peer)->Arg(100);
BENCHMARK(BM_Save_Peer)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

int main(int argc, char** argv)
{
  // Must precede the QApplication, which picks its platform plugin on construction; "offscreen"
  // lets the run do without a display. The application object in turn must exist before the peer
  // benchmarks create their widgets.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
