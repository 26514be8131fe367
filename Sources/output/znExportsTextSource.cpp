#include "output/znExportsTextSource.h"
#include "syntax/znSyntTextSource.h"
#include <algorithm>

namespace zn {

namespace {

// The first index in [0, count) where pred holds; pred is false before it
// and true from it on.
template <class Pred> int FirstIndex(int count, Pred pred)
{
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (pred(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

} // namespace

TTextSourceExportSource::TTextSourceExportSource(TSyntTextSource* source) : FSource(source) {}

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

int TTextSourceExportSource::LineCount() const
{
  return FSource ? FSource->Lines().Count() : 0;
}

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

int TTextSourceExportSource::VisualColumnToChar(int line, int column) const
{
  const int length = LineLength(line);
  const int start = LineStart(line);
  const TSyntMemoStrings* lines = FSource ? &FSource->Lines() : nullptr;
  int visual = 0;
  for (int i = 0; i < length; ++i) {
    const int width = lines->CharAt(start + i + 1) == u'\t' ? FTabSize - visual % FTabSize : 1;
    if (column < visual + width)
      return i;
    visual += width;
  }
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

void TTextSourceExportSource::AnalyzeUpTo(int /*pos*/)
{
  // The token pass cuts the whole text at once; only a pass that did not
  // run to its end is repeated.
  if (TParserResults* results = HasAnalysis() ? FSource->SyntClient() : nullptr)
    if (!results->IsFinished())
      results->Analyze();
}

int TTextSourceExportSource::GetStyleEntries(int pos, TStyleEntries& entries)
{
  entries.clear();
  const int length = TextLength();
  return HasAnalysis() ? FStyles.Collect(*FSource->SyntClient(), length, pos, entries, length) : length;
}

// Sub-lexer regions do not overlap and are recorded in text order; so are
// tokens.
int TTokenStyleReader::Collect(const TParserResults& results, int textLength, int pos,
                               TStyleEntries& entries, int next)
{
  const int regions = results.SubLexerRangeCount();
  const int lo = FirstIndex(regions, [&](int i) { return results.SubLexerRanges(i).StartPos > pos; });
  if (lo < regions)
    next = std::min(next, results.SubLexerRanges(lo).StartPos);
  if (lo > 0) {
    const TSubLexerRange& region = results.SubLexerRanges(lo - 1);
    const int end = region.IsOpen() ? textLength : region.EndPos;
    if (pos < end) {
      if (TSyntaxFormat* style = region.Rule ? region.Rule->Style() : nullptr)
        entries.push_back({style, region.StartPos, end});
      next = std::min(next, end);
    }
  }

  const int count = results.TokenCount();
  int i = std::clamp(FTokenCursor, 0, count);
  if (i > 0 && results.Tags(i - 1).EndPos > pos)
    i = FirstIndex(count, [&](int k) { return results.Tags(k).EndPos > pos; });
  while (i < count && results.Tags(i).EndPos <= pos)
    ++i;
  FTokenCursor = i;
  if (i == count)
    return next;
  const TSyntToken& token = results.Tags(i);
  if (token.StartPos > pos)
    return std::min(next, token.StartPos);
  if (TSyntaxFormat* style = token.Rule ? token.Rule->Style() : nullptr)
    entries.push_back({style, token.StartPos, token.EndPos});
  return std::min(next, token.EndPos);
}

} // namespace zn
