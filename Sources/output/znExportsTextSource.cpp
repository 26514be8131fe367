/*
 * Presents a text source to the exporters through the IExportSource interface. Export offsets
 * count from 0 while the line store's text calls count characters from 1, so Text, CopyText and
 * LineStart shift by one on the way. With no text source attached, the text queries answer with
 * empty or zero values. Styles come from the free functions below: AnalyzeUpTo brings the analysis
 * to a position, then GetStyleEntries collects the styles there and returns where the next run
 * begins.
 */
#include "output/znExportsTextSource.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include <algorithm>

namespace zn {

TTextSourceExportSource::TTextSourceExportSource(TSyntTextSource* source) : FSource(source) {}

// Turns column mode off, so a block set earlier stays stored but no longer counts as the
// selection.
void TTextSourceExportSource::SetSelection(int start, int length)
{
  FSelStart = start;
  FSelLength = length;
  FColumn = false;
}

void TTextSourceExportSource::SetColumnBlock(const TRect& block)
{
  FBlock = block;
  FSelLength = 0;
  FColumn = true;
}

QObject* TTextSourceExportSource::Component() const { return FSource.Get(); }

int TTextSourceExportSource::TextLength() const
{
  return FSource ? FSource->Lines().TextLength() : 0;
}

QString TTextSourceExportSource::Text(int offset, int count) const
{
  return FSource ? FSource->Lines().SubText(offset + 1, count) : QString();
}

void TTextSourceExportSource::CopyText(int offset, int count, QString& into) const
{
  if (FSource)
    FSource->Lines().SubTextInto(offset + 1, count, into);
  else
    into.clear();
}

int TTextSourceExportSource::LineCount() const
{
  return FSource ? FSource->Lines().Count() : 0;
}

// A store position of 0 would become -1 after the shift, so the result is held at 0.
int TTextSourceExportSource::LineStart(int line) const
{
  return FSource ? std::max(FSource->Lines().LineStart(line) - 1, 0) : 0;
}

int TTextSourceExportSource::LineLength(int line) const
{
  return FSource ? FSource->Lines().LineLength(line) : 0;
}

TPoint TTextSourceExportSource::OffsetToCaret(int offset) const
{
  return FSource ? FSource->Lines().OffsetToCaret(offset) : TPoint();
}

int TTextSourceExportSource::CaretToOffset(TPoint caret) const
{
  return FSource ? FSource->Lines().CaretToOffset(caret) : 0;
}

// Walks the line adding up column widths. With tab size 8 and the line a, tab, b, column 5 falls
// inside the tab (columns 1 to 7) and gives index 1.
int TTextSourceExportSource::VisualColumnToChar(int line, int column) const
{
  const int length = LineLength(line);
  const int start = LineStart(line);
  // The pointer is null just when there is no source; the length is then 0 and the loop that uses
  // it does not run.
  const TSyntMemoStrings* lines = FSource ? &FSource->Lines() : nullptr;
  int visual = 0;
  for (int i = 0; i < length; ++i) {
    const int width = lines->CharAt(start + i + 1) == u'\t' ? FTabSize - visual % FTabSize : 1;
    if (column < visual + width)
      return i;
    visual += width;
  }
  // Columns past the end count as one character each: in the example above the text ends at column
  // 9, so column 10 gives 3 + 1 = 4.
  return length + std::max(column - visual, 0);
}

TTextFormat TTextSourceExportSource::TextFormat() const
{
  return FSource ? FSource->Lines().TextFormat() : tfAnsi;
}

int TTextSourceExportSource::NarrowCodePage() const
{
  return FSource ? FSource->Lines().NarrowCodePage() : 0;
}

bool TTextSourceExportSource::HasAnalysis() const
{
  return FSource && FSource->SyntClient();
}

TSyntAnalyzer* TTextSourceExportSource::Lexer() const
{
  return FSource ? FSource->SyntaxAnalyzer() : nullptr;
}

void TTextSourceExportSource::AnalyzeUpTo(int pos)
{
  if (HasAnalysis())
    PrepareAnalysisUpTo(*FSource->SyntClient(), pos, TextLength());
}

// Without an analysis the answer is the text length and no entries, making the rest one unstyled
// run.
int TTextSourceExportSource::GetStyleEntries(int pos, TStyleEntries& entries)
{
  entries.clear();
  const int length = TextLength();
  return HasAnalysis() ? AnalysisStyleEntries(*FSource->SyntClient(), pos, entries, length, RangeHighlight()) : length;
}

// The display ranges (block and region styles) are built once the whole
// text is analysed; an export of all of it waits for them.
void PrepareAnalysisUpTo(TClientSyntAnalyzer& analysis, int pos, int textLength)
{
  if (pos >= textLength)
    analysis.CompleteAnalysis();
  else
    analysis.AnalyzeUpTo(pos);
  analysis.WaitForFinish();
}

// Block and region styles lie under the token's, as on the screen; caret-
// dependent ones are a display state and stay out.
int AnalysisStyleEntries(TClientSyntAnalyzer& analysis, int pos, TStyleEntries& entries, int next, bool rangeStyles)
{
  // Asked once per piece of an export: the list keeps its memory.
  static thread_local std::vector<TSyntStyleSpan> spans;
  // The list is shared by all calls on a thread, so entries of the last call must go first.
  spans.clear();
  if (rangeStyles) {
    const int change = analysis.StyledRangesAt(pos, spans, false);
    // A change at or before pos would not move the caller forward, so it is ignored. With pos 10,
    // next 100, a range change at 40 and a token change at 25, the result is 25.
    if (change > pos)
      next = std::min(next, change);
  }
  const int change = analysis.TokenStyleAt(pos, spans);
  if (change > pos)
    next = std::min(next, change);
  for (const TSyntStyleSpan& span : spans)
    entries.push_back({span.Style, span.StartPos, span.EndPos});
  return next;
}

// Caret-dependent line highlighting is a display state and stays out.
TLineHighlightAttr AnalysisLineHighlight(TSyntTextSource* source, int line)
{
  if (!source || !source->SyntClient())
    return {};
  TClientStyleSource styles(source);
  return styles.LineHighlight(line, false);
}

void AnalysisStaples(TSyntTextSource* source, int line, const TPen& pen, std::vector<TPaintStaple>& list)
{
  if (!source || !source->SyntClient())
    return;
  TClientStyleSource styles(source);
  // The list may already hold staples of the caller; starting at its old size leaves their pens
  // alone.
  const size_t first = list.size();
  styles.StaplesOfLine(line, list);
  for (size_t i = first; i < list.size(); ++i)
    if (!list[i].CustomPen)
      list[i].Pen = pen;
}

// A bare text source draws its staples in grey, as a new editor does.
void TTextSourceExportSource::StaplesOfLine(int line, std::vector<TPaintStaple>& list)
{
  TPen pen;
  pen.SetColor(clGray);
  AnalysisStaples(FSource.Get(), line, pen, list);
}

} // namespace zn
