// Formatting ranges over a large document: what a keystroke in front of
// all of them costs beyond a keystroke in plain text, how painting a screen
// of formatted text compares with painting it plain, and the side file
// of 10,000 ranges written and read.
#include "editor/znEmbObjects.h"
#include "editor/znSyntMemo.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

namespace zn {
namespace {

constexpr int kRanges = 10000;
constexpr int kTextBytes = 10 * 1024 * 1024;

QString BigText()
{
  static const QString text = [] {
    QString s;
    s.reserve(kTextBytes + 100);
    for (int i = 0; s.size() < kTextBytes; ++i)
      s += QStringLiteral("    value_%1 = compute(alpha, beta) + gamma; // line note\r\n").arg(i, 6, 10, QChar(u'0'));
    return s;
  }();
  return text;
}

std::unique_ptr<TSyntaxFormat> Style(int kind)
{
  auto style = std::make_unique<TSyntaxFormat>();
  style->SetFormatType(ftCustomFont);
  TFont font = style->Font();
  font.SetColor(kind == 2 ? clRed : clNone);
  font.SetStyle(kind == 0 ? TFontStyles(fsBold) : kind == 1 ? TFontStyles(fsItalic) : TFontStyles());
  style->SetFormatFlags(kind == 0 ? TFormatFlags(ffBold) : kind == 1 ? TFormatFlags(ffItalic) : TFormatFlags());
  style->SetFont(font);
  if (kind == 3)
    style->SetBgColor(clYellow);
  return style;
}

// Each word of the first screen lines formatted (they are what a repaint
// shows), the rest of the ranges spread evenly over the remaining text.
void Format(TznEmbeddedObjects& source)
{
  const QString text = BigText();
  int made = 0;
  int pos = 0;
  for (int line = 0; line < 60 && made < kRanges; ++line) {
    for (int word = 0; word < 5 && made < kRanges; ++word, ++made) {
      const int start = pos + 4 + word * 11;
      source.ApplyFormat(start, start + 8, *Style(made % 4));
    }
    pos = int(text.indexOf(u'\n', pos)) + 1;
  }
  const int step = (int(text.size()) - pos) / (kRanges - made + 1);
  for (int at = pos + step; made < kRanges; at += step, ++made)
    source.ApplyFormat(at, at + 12, *Style(made % 4));
}

struct TDocument
{
  TznEmbeddedObjects Source;
  TSyntaxMemo Memo;
  explicit TDocument(bool formatted)
  {
    Source.Lines().SetTextStr(BigText());
    if (formatted)
      Format(Source);
    Memo.SetTextSource(&Source);
    Memo.resize(900, 700);
    Memo.show();
    QApplication::processEvents();
  }
};

// Arg: number of ranges (0 or 10,000), all behind the typing point.
void BM_KeystrokeBeforeRanges(benchmark::State& state)
{
  TDocument doc(state.range(0) > 0);
  doc.Memo.SetCaretPos({0, 0});
  for (auto _ : state) {
    doc.Memo.InsertText(QStringLiteral("x"));
    doc.Memo.ExecCommand(smDeleteLastChar);
  }
  state.counters["ranges"] = double(doc.Source.Formatting().Ranges().Count());
}

// The formatting alone following a character typed and deleted in front
// of every range.
void BM_FormattingFollowsKeystroke(benchmark::State& state)
{
  TDocument doc(true);
  TFormatting copy;
  copy.LoadFromBytes(doc.Source.Formatting().SaveToBytes(), int(BigText().size()));
  for (auto _ : state) {
    copy.TextChanged(0, 1);
    copy.TextChanged(0, -1);
  }
}

// The same spans and styles handed to the editor by its style event from
// a plain sorted array: what drawing those styles costs without the
// formatting ranges.
struct TEventStyles
{
  std::vector<TFormatRange> Spans;
  std::vector<std::unique_ptr<TSyntaxFormat>> Styles;

  explicit TEventStyles(const TFormatting& from)
  {
    for (int i = 0; i < from.Styles().Count(); ++i)
      Styles.push_back(CopyStyle(*from.Styles().Items(i)));
    for (int i = 0; i < from.Ranges().Count(); ++i)
      Spans.push_back(from.Ranges().Items(i));
  }
  void Entries(int pos, TStyleEntries& list, int& next) const
  {
    auto it = std::upper_bound(Spans.begin(), Spans.end(), pos,
                               [](int p, const TFormatRange& r) { return p < r.EndPos; });
    if (it == Spans.end())
      return;
    if (it->StartPos > pos) {
      next = it->StartPos;
      return;
    }
    list.push_back({Styles[size_t(it->Style)].get(), it->StartPos, it->EndPos});
    next = it->EndPos;
  }
};

// Arg: plain (0) or formatted (1) screen, or the formatted screen's styles
// given by the style event over plain text (2).
void BM_PaintScreen(benchmark::State& state)
{
  TDocument doc(state.range(0) != 0);
  std::unique_ptr<TEventStyles> styles;
  if (state.range(0) == 2) {
    styles = std::make_unique<TEventStyles>(doc.Source.Formatting());
    doc.Source.ClearAllFormat();
    doc.Memo.OnGetStyleEntry = [&styles](TCustomSyntaxMemo*, int pos, TStyleEntries& list, int& next) {
      styles->Entries(pos, list, next);
    };
  }
  for (auto _ : state)
    doc.Memo.viewport()->repaint();
}

void BM_SideFileWrite(benchmark::State& state)
{
  TDocument doc(true);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("doc.txt.znfrm"));
  for (auto _ : state)
    doc.Source.SaveFormatting(name);
  state.counters["bytes"] = double(QFileInfo(name).size());
}

void BM_SideFileRead(benchmark::State& state)
{
  TDocument doc(true);
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("doc.txt.znfrm"));
  doc.Source.SaveFormatting(name);
  for (auto _ : state)
    doc.Source.LoadFormatting(name);
  state.counters["ranges"] = double(doc.Source.Formatting().Ranges().Count());
}

BENCHMARK(BM_KeystrokeBeforeRanges)->Arg(0)->Arg(kRanges)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_FormattingFollowsKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_PaintScreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_SideFileWrite)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SideFileRead)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace zn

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
