/*
 * Keeps the folded blocks of an editor and derives from them the spans of hidden lines that the
 * line queries read. Collapse commands take a range from the analyzer, the user ranges or the
 * selection and insert it through AddBlock; expand commands take blocks out with RemoveAt. Spans
 * go stale when blocks change, so Rebuild must run before Announce, and bulk commands do both once
 * at their end. TextChanged shifts or drops blocks after an edit, and AnalysisFinished later
 * matches the shifted ones to fresh ranges by StartPos. Disabling folding keeps blocks and spans
 * but makes the queries answer as if nothing were hidden.
 */
#include "editor/znSyntMemoFolding.h"
#include "syntax/znSyntClient.h"
#include "text/znMemoStrings.h"
#include <algorithm>

namespace zn {

// ------------------------------------------------------------ positions

int TCollapsedRanges::LineOf(int pos) const
{
  return FHost.FoldText().OffsetToCaret(pos).Y;
}

// Positions count from 0 while LineStart counts from 1, hence the - 1. A line past the end answers
// the text length, so the start of "the line after the last" is a usable end bound.
int TCollapsedRanges::LineStartPos(int line) const
{
  const TSyntMemoStrings& text = FHost.FoldText();
  if (line >= text.Count())
    return text.TextLength();
  return text.LineStart(std::max(line, 0)) - 1;
}

// Answers -1 without an analyzer, for a range that is still open, or when its closing token is not
// in the token list. Callers take a negative end as "cannot fold".
int TCollapsedRanges::RangeEndPos(const TTextRange& range) const
{
  const TClientSyntAnalyzer* a = FHost.FoldAnalysis();
  if (!a || !range.IsClosed() || range.EndIdx >= a->TokenCount())
    return -1;
  return a->Tags(range.EndIdx).EndPos;
}

// With soCallapseEmptyLines a fold also hides the empty lines after it,
// but never reaches the last line.
int TCollapsedRanges::ExtendOverEmpty(int last) const
{
  if (!FHost.FoldEmptyLines())
    return last;
  const TSyntMemoStrings& text = FHost.FoldText();
  while (last + 1 < text.Count() - 1 && text.LineLength(last + 1) == 0)
    ++last;
  return last;
}

// ------------------------------------------------------------ hidden lines

void TCollapsedRanges::Rebuild()
{
  std::vector<std::pair<int, int>> spans;
  spans.reserve(FBlocks.size());
  for (const TCollapsedRange& b : FBlocks)
    if (b.LineCount > 1)
      spans.emplace_back(b.Line + 1, b.Line + b.LineCount);
  std::sort(spans.begin(), spans.end());
  FHidden.clear();
  for (const auto& s : spans) {
    // Touching spans are merged as well as overlapping ones: [5, 7) and [7, 9) become [5, 9).
    // NextVisible and PrevVisible step to a span's edge without looking at its neighbour, so they
    // would land on a hidden line otherwise.
    if (!FHidden.empty() && s.first <= FHidden.back().second)
      FHidden.back().second = std::max(FHidden.back().second, s.second);
    else
      FHidden.push_back(s);
  }
  // One entry more than there are spans; the last is the total that HiddenCount answers. Spans [5,
  // 9) and [12, 14) give 0, 4, 6.
  FHiddenBefore.assign(FHidden.size() + 1, 0);
  for (size_t i = 0; i < FHidden.size(); ++i)
    FHiddenBefore[i + 1] = FHiddenBefore[i] + FHidden[i].second - FHidden[i].first;
}

bool TCollapsedRanges::IsHidden(int line) const
{
  if (FDisabled || FHidden.empty())
    return false;
  // The search finds the first span starting after line, so the span before it is the only one
  // that can contain line.
  auto it = std::upper_bound(FHidden.begin(), FHidden.end(), line, [](int l, const auto& s) { return l < s.first; });
  return it != FHidden.begin() && line < std::prev(it)->second;
}

int TCollapsedRanges::HiddenBefore(int line) const
{
  if (FDisabled || FHidden.empty())
    return 0;
  auto it = std::upper_bound(FHidden.begin(), FHidden.end(), line, [](int l, const auto& s) { return l < s.first; });
  if (it == FHidden.begin())
    return 0;
  const size_t i = size_t(std::prev(it) - FHidden.begin());
  return FHiddenBefore[i] + std::min(line, FHidden[i].second) - FHidden[i].first;
}

int TCollapsedRanges::NextVisible(int line) const
{
  if (FDisabled || FHidden.empty())
    return line;
  auto it = std::upper_bound(FHidden.begin(), FHidden.end(), line, [](int l, const auto& s) { return l < s.first; });
  if (it != FHidden.begin() && line < std::prev(it)->second)
    return std::prev(it)->second;
  return line;
}

int TCollapsedRanges::PrevVisible(int line) const
{
  if (FDisabled || FHidden.empty())
    return line;
  auto it = std::upper_bound(FHidden.begin(), FHidden.end(), line, [](int l, const auto& s) { return l < s.first; });
  // The line before a span is the header of the block that opens it, and is itself visible.
  if (it != FHidden.begin() && line < std::prev(it)->second)
    return std::prev(it)->first - 1;
  return line;
}

int TCollapsedRanges::VisibleToLine(int n) const
{
  if (FDisabled || FHidden.empty())
    return n;
  // Span i has FHidden[i].first - FHiddenBefore[i] shown lines before it,
  // strictly more for each later span: spans never touch.
  size_t lo = 0, hi = FHidden.size();
  // Finds how many spans lie wholly before the n-th shown line. With spans [5, 9) and [12, 14), 5
  // and 8 shown lines precede them: n = 4 stays 4, n = 5 passes one span and gives 5 + 4 = 9, n =
  // 8 passes both and gives 8 + 6 = 14.
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (FHidden[mid].first - FHiddenBefore[mid] <= n)
      lo = mid + 1;
    else
      hi = mid;
  }
  return n + FHiddenBefore[lo];
}

// Spans are looked up once, then passed over in order: every visible line
// costs the same with folds as without.
int TCollapsedRanges::ForEachVisible(int start, bool forward, const std::function<bool(int)>& visit) const
{
  const int count = FHost.FoldText().Count();
  const bool folds = !FDisabled && !FHidden.empty();
  const auto firstAfter = [&](int line) {
    return size_t(std::upper_bound(FHidden.begin(), FHidden.end(), line, [](int l, const auto& s) { return l < s.first; })
                  - FHidden.begin());
  };
  if (forward) {
    int line = std::max(start, 0);
    // FHidden[k] is the first span that starts after line.
    size_t k = folds ? firstAfter(line) : 0;
    // A start inside a fold moves to the first line after it; k already names the following span
    // and stays.
    if (k > 0 && line < FHidden[k - 1].second)
      line = FHidden[k - 1].second;
    while (line < count) {
      // The cap at count keeps visit from getting a line past the text, even if a span reaches
      // further.
      const int stop = folds && k < FHidden.size() ? std::min(FHidden[k].first, count) : count;
      for (; line < stop; ++line)
        if (!visit(line))
          return line;
      if (!folds || k >= FHidden.size())
        break;
      line = FHidden[k++].second;
    }
    return count;
  }
  int line = std::min(start, count - 1);
  // FHidden[k - 1] is the last span that starts at or before line.
  size_t k = folds ? firstAfter(line) : 0;
  // Here k must step back too, since the span just left would otherwise be the next stop again.
  if (k > 0 && line < FHidden[k - 1].second)
    line = FHidden[--k].first - 1;
  while (line >= 0) {
    const int stop = folds && k > 0 ? FHidden[k - 1].second - 1 : -1;
    for (; line > stop; --line)
      if (!visit(line))
        return line;
    if (!folds || k == 0)
      break;
    line = FHidden[--k].first - 1;
  }
  return -1;
}

// ------------------------------------------------------------ the list

int TCollapsedRanges::IndexOfHeader(int line) const
{
  // Several blocks may share a header line; the search answers the one with the smallest StartPos.
  auto it = std::lower_bound(FBlocks.begin(), FBlocks.end(), line, [](const TCollapsedRange& b, int l) { return b.Line < l; });
  return it != FBlocks.end() && it->Line == line ? int(it - FBlocks.begin()) : -1;
}

// Answers false when the block is already folded. With announce false the hidden spans are left
// stale, and the caller owes the Rebuild and Announce.
bool TCollapsedRanges::AddBlock(TCollapsedRange block, bool announce)
{
  auto at = std::upper_bound(FBlocks.begin(), FBlocks.end(), block, [](const TCollapsedRange& a, const TCollapsedRange& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.StartPos < b.StartPos;
  });
  // The same block twice would need two expands to open.
  for (auto it = at; it != FBlocks.begin() && std::prev(it)->Line == block.Line; --it)
    if (std::prev(it)->StartPos == block.StartPos)
      return false;
  // Read before the insert, which moves block away.
  const int header = block.Line;
  FBlocks.insert(at, std::move(block));
  FHost.FoldLineChanged(header);
  if (announce) {
    Rebuild();
    Announce();
  }
  return true;
}

// The host is told first, while the block still exists to give its line. Later indexes move down
// by one, so loops that call this run from the last block to the first.
void TCollapsedRanges::RemoveAt(int index)
{
  FHost.FoldLineChanged(FBlocks[size_t(index)].Line);
  FBlocks.erase(FBlocks.begin() + index);
}

void TCollapsedRanges::Announce()
{
  FHost.FoldAnnounce();
  if (OnCollapsedChanged)
    OnCollapsedChanged();
}

// Unlike AnalyzerChanged, this does not announce.
void TCollapsedRanges::Clear()
{
  FBlocks.clear();
  Rebuild();
}

void TCollapsedRanges::SetDisableFolding(bool value)
{
  if (value == FDisabled)
    return;
  FDisabled = value;
  // The spans were kept up to date meanwhile, so folds come back without a Rebuild. With no
  // blocks, no line changes its visibility.
  if (!FBlocks.empty())
    Announce();
}

// ------------------------------------------------------------ collapsing

bool TCollapsedRanges::CollapseRange(const TTextRange* range, bool announce)
{
  TClientSyntAnalyzer* a = FHost.FoldAnalysis();
  if (FDisabled || !range || !a)
    return false;
  const int start = range->StartPos;
  const int end = RangeEndPos(*range);
  if (end < 0)
    return false;
  const int header = LineOf(start);
  int last = LineOf(end);
  if (FHost.FoldText().OffsetToCaret(end).X == 0)
    --last;
  // Tested before the empty lines are added, so a range on a single line does not fold merely
  // because blank lines follow it.
  if (header >= last)
    return false;
  last = ExtendOverEmpty(last);
  TCollapsedRange block;
  block.Line = header;
  block.StartPos = start;
  block.EndPos = end;
  block.LineCount = last - header + 1;
  block.Caption = a->GetCollapsedText(range);
  return AddBlock(std::move(block), announce);
}

// A user range brings its own lines, so this works without an analyzer.
bool TCollapsedRanges::CollapseUserRange(const TFoldableUserRange& range, bool announce)
{
  if (FDisabled || range.StartLine >= range.EndLine)
    return false;
  TCollapsedRange block;
  block.Line = range.StartLine;
  block.StartPos = range.StartPos;
  block.EndPos = range.EndPos;
  block.LineCount = ExtendOverEmpty(range.EndLine) - range.StartLine + 1;
  block.Caption = range.Caption;
  return AddBlock(std::move(block), announce);
}

// No range stands behind such a fold: FromSelection makes AnalysisFinished pass over it, and its
// empty Caption shows as "..." where a caption is due. Empty lines after it stay visible.
bool TCollapsedRanges::CollapseSelection(int start, int end)
{
  const int count = FHost.FoldText().Count();
  const int header = LineOf(start), last = LineOf(end);
  if (FDisabled || header >= last || header < 0 || last >= count)
    return false;
  TCollapsedRange block;
  block.Line = header;
  block.StartPos = start;
  block.EndPos = end;
  block.LineCount = last - header + 1;
  block.FromSelection = true;
  return AddBlock(std::move(block), true);
}

bool TCollapsedRanges::ToggleCollapse(int line)
{
  if (FDisabled || line < 0 || line >= FHost.FoldText().Count())
    return false;
  FHost.FoldLineChanged(line);
  // An existing fold is opened before anything else is tried. One block goes per call, so two
  // blocks on the same header need two toggles.
  if (const int i = IndexOfHeader(line); i >= 0) {
    RemoveAt(i);
    Rebuild();
    Announce();
    return true;
  }
  // If the analyzer's range cannot fold, for instance because it is still open, the user ranges
  // below get their turn.
  if (TClientSyntAnalyzer* a = FHost.FoldAnalysis())
    if (const TTextRange* r = a->RangeStartingOnLine(line); r && CollapseRange(r, true))
      return true;
  if (FHost.FoldUserRangesActive())
    for (const TFoldableUserRange& u : FHost.FoldUserRanges())
      if (u.Collapsable && u.StartLine == line && u.EndLine > line)
        return CollapseUserRange(u, true);
  return false;
}

bool TCollapsedRanges::Collapse(int line)
{
  TClientSyntAnalyzer* a = FHost.FoldAnalysis();
  if (FDisabled || !a || line < 0)
    return false;
  const TSyntMemoStrings& text = FHost.FoldText();
  // The position of the line's last character. A line starting at 20 with length 5 gives 24; an
  // empty one would give 19, on the line before, so it is held at 20.
  const int pos = line >= text.Count() ? text.TextLength()
                                       : std::max(LineStartPos(line) + text.LineLength(line) - 1, LineStartPos(line));
  return CollapseRange(a->RangeAtPos(pos), true);
}

// Analyzer blocks whose opening token starts at or after start and whose
// closing token ends at or before end (-1: the text end).
bool TCollapsedRanges::CollapseAnalyzerIn(int start, int end)
{
  TClientSyntAnalyzer* a = FHost.FoldAnalysis();
  if (!a)
    return false;
  bool any = false;
  for (int i = 0; i < a->RangeCount(); ++i) {
    const TTextRange* r = a->Ranges(i);
    if (!r->IsClosed() || !r->Rule || r->Rule->NotCollapsed() || r->StartPos < start)
      continue;
    // A level of -1 lets ranges of every level through.
    if (FCollapseLevel != -1 && r->Level() != FCollapseLevel)
      continue;
    const int e = RangeEndPos(*r);
    if (e < 0 || (end >= 0 && e > end))
      continue;
    any |= CollapseRange(r, false);
  }
  return any;
}

void TCollapsedRanges::CollapseInRange(int start, int end)
{
  if (FDisabled)
    return;
  // Ranges not yet closed are refused by RangeEndPos, so folding before the analysis is complete
  // would miss blocks.
  if (TClientSyntAnalyzer* a = FHost.FoldAnalysis(); a && !a->IsFinished()) {
    a->CompleteAnalysis();
    a->WaitForFinish();
  }
  const bool all = start <= 0 && end < 0;
  if (all) {
    for (const TCollapsedRange& b : FBlocks)
      FHost.FoldLineChanged(b.Line);
    FBlocks.clear();
  } else {
    // Folds starting in the range are opened first and then built anew. Selection folds among them
    // are not rebuilt.
    const int stop = end < 0 ? FHost.FoldText().TextLength() : end;
    for (int i = Count() - 1; i >= 0; --i)
      if (FBlocks[size_t(i)].StartPos >= start && FBlocks[size_t(i)].StartPos < stop)
        RemoveAt(i);
  }
  CollapseAnalyzerIn(all ? 0 : start, end);
  for (const TFoldableUserRange& u : FHost.FoldUserRanges())
    if (u.StartLine < u.EndLine && (all || (u.StartPos >= start && (end < 0 || u.EndPos <= end))))
      CollapseUserRange(u, false);
  Rebuild();
  Announce();
}

// ------------------------------------------------------------ expanding

void TCollapsedRanges::ExpandInRange(int start, int end)
{
  if (FBlocks.empty())
    return;
  // One past the text length, because the test below excludes stop and a block may start at the
  // very end.
  const int stop = end < 0 ? FHost.FoldText().TextLength() + 1 : end;
  for (int i = Count() - 1; i >= 0; --i)
    if ((start <= 0 && end < 0) || (FBlocks[size_t(i)].StartPos >= start && FBlocks[size_t(i)].StartPos < stop))
      RemoveAt(i);
  Rebuild();
  Announce();
}

bool TCollapsedRanges::ExpandLines(int first, int last)
{
  if (FDisabled)
    return false;
  if (last < 0)
    last = FHost.FoldText().Count() - 1;
  bool removed = false;
  for (int i = Count() - 1; i >= 0; --i) {
    const TCollapsedRange& b = FBlocks[size_t(i)];
    if (b.Line < last && b.Line + b.LineCount > first) {
      // Done before RemoveAt, after which b no longer refers to this block.
      for (int line = b.Line; line < b.Line + b.LineCount; ++line)
        FHost.FoldLineChanged(line);
      RemoveAt(i);
      removed = true;
    }
  }
  if (removed) {
    Rebuild();
    Announce();
  }
  return removed;
}

bool TCollapsedRanges::ToggleNested(int line)
{
  if (FDisabled || line < 0 || line >= FHost.FoldText().Count())
    return false;
  FHost.FoldLineChanged(line);
  if (const int i = IndexOfHeader(line); i >= 0) {
    const TCollapsedRange& b = FBlocks[size_t(i)];
    ExpandInRange(LineStartPos(line), LineStartPos(line + b.LineCount));
    return true;
  }
  if (TClientSyntAnalyzer* a = FHost.FoldAnalysis())
    if (const TTextRange* r = a->RangeStartingOnLine(line)) {
      const int end = RangeEndPos(*r);
      // CollapseInRange reads a negative end as the end of the text, so it must not be passed on.
      if (end >= 0) {
        // Starting on the next line leaves the outer range itself open and folds what lies within
        // it. The answer is true even if nothing there could fold.
        CollapseInRange(LineStartPos(line + 1), end);
        return true;
      }
    }
  if (FHost.FoldUserRangesActive())
    for (const TFoldableUserRange& u : FHost.FoldUserRanges())
      if (u.Collapsable && u.StartLine == line && u.EndLine > line) {
        CollapseInRange(LineStartPos(line + 1), u.EndPos);
        return true;
      }
  return false;
}

// ------------------------------------------------------------ states

int TCollapsedRanges::UserFoldState(int line) const
{
  if (!FHost.FoldUserRangesActive())
    return fsNone;
  int state = fsNone;
  // The states are ordered so that the greater one matters more: starts 0, ends -1, inside -2,
  // none -3. A start can be answered at once, as no other user range can outrank it.
  for (const TFoldableUserRange& u : FHost.FoldUserRanges()) {
    if (!u.Collapsable)
      continue;
    if (u.StartLine == line && u.EndLine > line)
      return fsStarts;
    if (u.StartLine < line && u.EndLine == line)
      state = std::max(state, int(fsEnds));
    else if (u.StartLine < line && u.EndLine > line)
      state = std::max(state, int(fsInside));
  }
  return state;
}

int TCollapsedRanges::GetFoldingState(int line) const
{
  const TSyntMemoStrings& text = FHost.FoldText();
  if (FDisabled || line < 0 || line >= text.Count())
    return fsNone;
  if (IndexOfHeader(line) >= 0)
    return fsCollapsed;
  int state = fsNone;
  if (const TClientSyntAnalyzer* a = FHost.FoldAnalysis())
    state = a->LineFoldState(line);
  // Nothing follows the last line, so a range still running there is shown as ending.
  if (state == fsInside && line == text.Count() - 1)
    state = fsEnds;
  return std::max(state, UserFoldState(line));
}

TCollapseMark TCollapsedRanges::CollapseMarkOf(int line, TCollapseStyle style) const
{
  TCollapseMark mark;
  if (FDisabled)
    return mark;
  const int index = IndexOfHeader(line);
  if (index < 0)
    return mark;
  mark.Header = true;
  mark.Block = index;
  const TCollapsedRange& b = FBlocks[size_t(index)];
  const TSyntMemoStrings& text = FHost.FoldText();
  const int length = text.LineLength(line);
  QString caption = b.Caption;
  // A caption shows on one line.
  caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  switch (style) {
  // CharIndex stays -1 here, which asks for the separator line.
  case csLineSeparator: return mark;
  case csNameWhenDefined:
    if (caption.isEmpty())
      return mark;
    [[fallthrough]];
  case csRegionName:
    mark.Text = caption.isEmpty() ? QStringLiteral("...") : caption;
    // The block's start as a column: a line starting at 100 and a StartPos of 104 give 4. The
    // clamp holds it within the line.
    mark.CharIndex = std::clamp(b.StartPos - LineStartPos(line), 0, length);
    return mark;
  case csEndEllipsis:
    mark.Text = QStringLiteral("...");
    mark.CharIndex = length;
    return mark;
  }
  return mark;
}

// ------------------------------------------------------------ text and analysis

void TCollapsedRanges::TextChanged(int pos, int delta, int lineDelta)
{
  // A negative position names no place in the text, so no fold can be carried over.
  if (pos < 0) {
    Clear();
    return;
  }
  bool removed = false;
  for (int i = Count() - 1; i >= 0; --i) {
    TCollapsedRange& b = FBlocks[size_t(i)];
    if (b.EndPos < pos)
      continue;
    b.Valid = false;
    // An edit behind the block's start drops the fold, as does a deletion that swallows the start.
    // Deleting 5 characters at 10 (delta -5) drops a block starting at 14, while one starting at
    // 15 moves to 10.
    if (pos > b.StartPos || (delta < 0 && b.StartPos < pos - delta)) {
      FBlocks.erase(FBlocks.begin() + i);
      removed = true;
    } else {
      b.StartPos += delta;
      b.EndPos += delta;
      b.Line += lineDelta;
    }
  }
  // Spans hold line numbers, so a shift within a line leaves them correct. Nothing is announced
  // from here.
  if (removed || lineDelta != 0)
    Rebuild();
}

void TCollapsedRanges::AnalysisFinished()
{
  TClientSyntAnalyzer* a = FHost.FoldAnalysis();
  if (!a || FBlocks.empty())
    return;
  bool changed = false;
  const std::vector<TFoldableUserRange> users = FHost.FoldUserRanges();
  for (int i = Count() - 1; i >= 0; --i) {
    TCollapsedRange& b = FBlocks[size_t(i)];
    // Blocks no edit has touched since they were folded or last matched are still Valid and need
    // no search.
    if (b.Valid || b.FromSelection)
      continue;
    int start = -1, end = -1;
    // A user range with the same start takes precedence over an analyzer range.
    for (const TFoldableUserRange& u : users)
      if (u.StartPos == b.StartPos) {
        start = u.StartPos;
        end = u.EndPos;
        break;
      }
    if (start < 0)
      for (int k = 0; k < a->RangeCount(); ++k) {
        const TTextRange* r = a->Ranges(k);
        // Stopping here relies on the analyzer listing its ranges by ascending StartPos.
        if (r->StartPos > b.StartPos)
          break;
        if (r->StartPos == b.StartPos && RangeEndPos(*r) >= 0) {
          start = r->StartPos;
          end = RangeEndPos(*r);
          break;
        }
      }
    changed = true;
    // Without a range at its start the block is opened. With an empty range it stays folded and
    // not Valid, so the next analysis looks at it again.
    if (start < 0 || (start == end)) {
      if (start < 0)
        FBlocks.erase(FBlocks.begin() + i);
      continue;
    }
    const int first = LineOf(start);
    int last = LineOf(end);
    if (FHost.FoldText().OffsetToCaret(end).X == 0)
      --last;
    // The range may have grown or shrunk, so the lines are measured anew; one that now fits on a
    // single line loses its fold. The Caption stays as it was.
    if (first < last) {
      b.Valid = true;
      b.Line = first;
      b.EndPos = end;
      b.LineCount = ExtendOverEmpty(last) - first + 1;
    } else {
      FBlocks.erase(FBlocks.begin() + i);
    }
  }
  if (changed) {
    // Line was reassigned above, and IndexOfHeader and AddBlock search by this order.
    std::stable_sort(FBlocks.begin(), FBlocks.end(), [](const TCollapsedRange& x, const TCollapsedRange& y) {
      return x.Line != y.Line ? x.Line < y.Line : x.StartPos < y.StartPos;
    });
    Rebuild();
    Announce();
  }
}

// Drops selection folds too, and announces only if something was folded.
void TCollapsedRanges::AnalyzerChanged()
{
  const bool had = !FBlocks.empty();
  FBlocks.clear();
  Rebuild();
  if (had)
    Announce();
}

} // namespace zn
