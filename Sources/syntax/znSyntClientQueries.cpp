// What editors ask of an analysis while painting and folding. The derived
// collections stay in the positions of the text they were computed for;
// every query maps through the change fixer.
#include "syntax/znSyntClient.h"
#include "text/znMemoStrings.h"
#include <algorithm>

namespace zn {

namespace {

// Answers what an editor asks while it paints, folds and follows the caret: styles, line
// highlights, fold states, staples and separators. Queries on FDerived turn current positions into
// old ones with CurToOld, search there and map the hits back with OldToCur; without FDerived they
// report nothing found. UpdateActiveRanges fills FActiveRanges from the caret, and the dynamic
// styles read that list, so it has to run first for a caret move to show. A style colour equal to
// this constant leaves the highlight's colour as it was.
constexpr quint32 kNoColor = 0x1FFFFFFF;

} // namespace

// Gives zero-based offsets with an exclusive end: a LineStart of 11 and a length of 5 yield 10 and
// 15. For a line outside the text, start and end stay untouched.
bool TClientSyntAnalyzer::LineBounds(int line, int& start, int& end) const
{
  const TSyntMemoStrings* lines = Lines();
  if (line < 0 || line >= lines->Count())
    return false;
  start = lines->LineStart(line) - 1;
  end = start + lines->LineLength(line);
  return true;
}

// Adds at most one span and returns the next position to ask about, or -1 when no token lies
// ahead. A position returned is greater than pos, so a caller looping on it moves forward. In a
// gap nothing is added and the answer is the next token's start. Both token lists must be ordered
// by end position for the binary searches.
int TClientSyntAnalyzer::TokenStyleAt(int pos, std::vector<TSyntStyleSpan>& list)
{
  const int count = TokenCount();
  int i = std::clamp(FTokenCache, 0, std::max(count - 1, 0));
  // Sequential calls move the cached index a step or two; a jump searches.
  if (count > 0 && (FTokens[size_t(i)].StartPos > pos || (i + 4 < count && FTokens[size_t(i + 4)].EndPos <= pos))) {
    auto it = std::lower_bound(FTokens.begin(), FTokens.end(), pos, [](const TSyntToken& t, int p) { return t.EndPos <= p; });
    i = int(it - FTokens.begin());
  }
  // With the cache at 10, no search means token 14 ends after pos or does not exist, so this walk
  // takes at most four steps.
  while (i < count && FTokens[size_t(i)].EndPos <= pos)
    ++i;
  if (i < count) {
    FTokenCache = i;
    const TSyntToken& t = FTokens[size_t(i)];
    if (pos < t.StartPos)
      return t.StartPos;
    if (TSyntaxFormat* style = t.Rule ? t.Rule->Style() : nullptr)
      list.push_back({t.StartPos, t.EndPos, style});
    return t.EndPos;
  }
  if (OldTokenCount() == 0)
    return -1;
  // Beyond the new tokens, the old ones from FOldFirst on stand in. They keep their old positions,
  // so the search needs the mapped one.
  const int old = FChangeFixer.CurToOld(pos);
  auto it = std::lower_bound(FOldTokens.begin() + FOldFirst, FOldTokens.end(), old, [](const TSyntToken& t, int p) { return t.EndPos <= p; });
  for (; it != FOldTokens.end(); ++it) {
    const int s = FChangeFixer.OldToCur(it->StartPos);
    const int e = FChangeFixer.OldToCur(it->EndPos);
    // Edits can shrink an old token until it ends at or before pos; returning that end would stall
    // the caller.
    if (e <= pos)
      continue;
    if (pos < s)
      return s;
    if (TSyntaxFormat* style = it->Rule ? it->Rule->Style() : nullptr)
      list.push_back({s, e, style});
    return e;
  }
  return -1;
}

bool TClientSyntAnalyzer::IsRangeActive(const TTextRange* range) const
{
  return std::find(FActiveRanges.begin(), FActiveRanges.end(), range) != FActiveRanges.end();
}

namespace {

// A style tied to a range shows while the range is active; srfOutOfRange reverses that.
bool Shown(const TStyledRange& r, bool active)
{
  return (r.Flags & srfOutOfRange) ? !active : active;
}

} // namespace

int TClientSyntAnalyzer::StyledRangesAt(int pos, std::vector<TSyntStyleSpan>& list, bool dynamic) const
{
  if (!FDerived)
    return -1;
  const int old = FChangeFixer.CurToOld(pos);
  // The scratch vector is a member shared by all calls, so its content is good only until the next
  // call.
  std::vector<TRange*>& found = FFoundScratch;
  found.clear();
  const int next = FDerived->Styled.RangesAt(found, old);
  for (TRange* item : found) {
    const auto* r = static_cast<const TStyledRange*>(item);
    if (r->Flags & srfHighlight || !r->Style)
      continue;
    const bool linked = r->Range != nullptr;
    // Without dynamic, styles tied to a range are left out altogether.
    if (linked && !(dynamic && Shown(*r, IsRangeActive(r->Range))))
      continue;
    list.push_back({FChangeFixer.OldToCur(r->StartPos), FChangeFixer.OldToCur(r->EndPos), r->Style, linked});
  }
  if (next < 0)
    return -1;
  const int cur = FChangeFixer.OldToCur(next);
  // Two old positions can map to the same current one. If next maps to 40 while pos is 40, the
  // answer is 41, so painting still advances.
  return cur > pos ? cur : pos + 1;
}

// Merges the highlights touching the line in order of their start, so an inner range overrides an
// outer one. A colour the later style lacks is kept from the earlier, but Invert comes from the
// last one alone.
TSyntLineHighlight TClientSyntAnalyzer::LineHighlight(int line, bool dynamic) const
{
  TSyntLineHighlight out;
  int start = 0, end = 0;
  if (!FDerived || !LineBounds(line, start, end))
    return out;
  std::vector<TRange*> found;
  // The added 1 keeps the queried interval from being empty on an empty line.
  FDerived->Styled.RangesIn(found, FChangeFixer.CurToOld(start), FChangeFixer.CurToOld(end) + 1);
  std::stable_sort(found.begin(), found.end(), [](const TRange* a, const TRange* b) { return a->StartPos < b->StartPos; });
  for (TRange* item : found) {
    const auto* r = static_cast<const TStyledRange*>(item);
    if (!(r->Flags & srfHighlight) || !r->Style || !r->Style->Enabled())
      continue;
    if (r->Range && !(dynamic && Shown(*r, IsRangeActive(r->Range))))
      continue;
    out.Found = true;
    out.Invert = r->Flags & srfInvertColors;
    if (quint32(r->Style->BgColor()) != kNoColor)
      out.BgColor = quint32(r->Style->BgColor());
    if (r->Style->FormatType() != ftBackGround && quint32(r->Style->Font().Color()) != kNoColor)
      out.TextColor = quint32(r->Style->Font().Color());
  }
  return out;
}

// Returns 0 when a range starts here and goes on below, -1 when one ends here, -2 when the line
// lies inside one, and -3 otherwise. A start beats an end, and an end beats being inside.
int TClientSyntAnalyzer::LineFoldState(int line) const
{
  int start = 0, end = 0;
  if (!FDerived || !LineBounds(line, start, end))
    return -3;
  const TSyntMemoStrings* lines = Lines();
  // Only a range that reaches beyond the line decides its state, and such a
  // range covers the line's start or its break; the ranges inside the line
  // (a long minified line holds hundreds of thousands) are never visited.
  std::vector<TRange*> found;
  FDerived->Collapsible.RangesAt(found, FChangeFixer.CurToOld(start));
  const size_t atStart = found.size();
  FDerived->Collapsible.RangesAt(found, FChangeFixer.CurToOld(end));
  // A range covering both the line's start and its break is found twice; the second copy goes.
  found.erase(std::remove_if(found.begin() + long(atStart), found.end(),
                             [&](TRange* r) { return std::find(found.begin(), found.begin() + long(atStart), r) != found.begin() + long(atStart); }),
              found.end());
  int state = -3;
  for (TRange* r : found) {
    const int s = FChangeFixer.OldToCur(r->StartPos);
    const int e = FChangeFixer.OldToCur(r->EndPos);
    const int first = lines->OffsetToCaret(s).Y;
    const int last = lines->OffsetToCaret(std::max(e - 1, s)).Y;
    if (first == line && last > line)
      return 0;
    if (last == line && first < line)
      state = -1;
    else if (state == -3 && first < line && last > line)
      state = -2;
  }
  return state;
}

// Returns the earliest range that starts on the line and reaches below it; ranges ending on the
// same line are passed over.
TTextRange* TClientSyntAnalyzer::RangeStartingOnLine(int line) const
{
  int start = 0, end = 0;
  if (!FDerived || !LineBounds(line, start, end))
    return nullptr;
  const TSyntMemoStrings* lines = Lines();
  std::vector<TRange*> found;
  FDerived->Collapsible.RangesIn(found, FChangeFixer.CurToOld(start), FChangeFixer.CurToOld(end) + 1);
  std::stable_sort(found.begin(), found.end(), [](const TRange* a, const TRange* b) { return a->StartPos < b->StartPos; });
  for (TRange* item : found) {
    const auto* r = static_cast<const TCollapsibleRange*>(item);
    const int s = FChangeFixer.OldToCur(r->StartPos);
    const int e = FChangeFixer.OldToCur(r->EndPos);
    if (s < start || s > end || lines->OffsetToCaret(std::max(e - 1, s)).Y <= line)
      continue;
    // RangeIndex belongs to the derived data, while Ranges is the current list. The bound and the
    // comparison of starts reject an index that no longer fits.
    if (r->RangeIndex < RangeCount()) {
      TTextRange* range = Ranges(r->RangeIndex);
      if (range->StartPos == s)
        return range;
    }
  }
  return nullptr;
}

TTextRange* TClientSyntAnalyzer::RangeAtPos(int pos) const
{
  if (!FDerived)
    return nullptr;
  std::vector<TRange*> found;
  FDerived->Collapsible.RangesAt(found, FChangeFixer.CurToOld(pos));
  TTextRange* inner = nullptr;
  int innerStart = -1;
  for (TRange* item : found) {
    const auto* r = static_cast<const TCollapsibleRange*>(item);
    // The greatest start is the innermost range, and on a tie the later hit wins. Both sides are
    // old positions, so no mapping is needed.
    if (r->RangeIndex < RangeCount() && r->StartPos >= innerStart) {
      inner = Ranges(r->RangeIndex);
      innerStart = r->StartPos;
    }
  }
  return inner;
}

std::vector<TSyntStaple> TClientSyntAnalyzer::StaplesOfLine(int line) const
{
  std::vector<TSyntStaple> out;
  int start = 0, end = 0;
  if (!FDerived || !LineBounds(line, start, end))
    return out;
  std::vector<TRange*> found;
  FDerived->Staples.RangesIn(found, FChangeFixer.CurToOld(start), FChangeFixer.CurToOld(end) + 1);
  std::sort(found.begin(), found.end(), [](const TRange* a, const TRange* b) { return a->StartPos < b->StartPos; });
  for (TRange* item : found) {
    auto* staple = static_cast<TBlockStaple*>(item);
    // The span is in current positions, but the pointer leads to the staple held by FDerived,
    // whose own positions stay old.
    out.push_back({FChangeFixer.OldToCur(staple->StartPos), FChangeFixer.OldToCur(staple->EndPos), staple});
  }
  return out;
}

void TClientSyntAnalyzer::InvalidateStaples()
{
  if (!FDerived)
    return;
  std::vector<TRange*> all;
  FDerived->Staples.RangesIn(all, 0, INT_MAX);
  for (TRange* r : all)
    static_cast<TBlockStaple*>(r)->XPos = -1;
}

// Finds the separator between this line and the one before: a lbTop break starting on this line,
// else a lbBottom break ending on the previous one. The position checks drop breaks that merely
// overlap the line.
const TLineBreakRange* TClientSyntAnalyzer::LineBreakAbove(int line) const
{
  int start = 0, end = 0;
  if (!FDerived || !LineBounds(line, start, end))
    return nullptr;
  std::vector<TRange*> found;
  FDerived->LineBreaks.RangesIn(found, FChangeFixer.CurToOld(start), FChangeFixer.CurToOld(end) + 1);
  for (TRange* item : found) {
    const auto* b = static_cast<const TLineBreakRange*>(item);
    const int s = FChangeFixer.OldToCur(b->StartPos);
    if (b->Rule && b->Rule->LinePos() == lbTop && s >= start && s <= end)
      return b;
  }
  int pstart = 0, pend = 0;
  if (!LineBounds(line - 1, pstart, pend))
    return nullptr;
  found.clear();
  FDerived->LineBreaks.RangesIn(found, FChangeFixer.CurToOld(pstart), FChangeFixer.CurToOld(pend) + 1);
  for (TRange* item : found) {
    const auto* b = static_cast<const TLineBreakRange*>(item);
    const int e = FChangeFixer.OldToCur(b->EndPos);
    if (b->Rule && b->Rule->LinePos() == lbBottom && e >= pstart && e <= pend)
      return b;
  }
  return nullptr;
}

std::pair<int, int> TClientSyntAnalyzer::RangeLines(const TTextRange* range) const
{
  const TSyntMemoStrings* lines = Lines();
  const int first = lines->OffsetToCaret(range->StartPos).Y;
  // An open range runs to the end of the text, as does a closed one whose end token is not in the
  // list.
  int end = lines->TextLength();
  if (range->IsClosed() && range->EndIdx < TokenCount())
    end = Tags(range->EndIdx).EndPos;
  return {first, lines->OffsetToCaret(std::max(end - 1, range->StartPos)).Y};
}

// Returns true when the list differs from the last one, in content or order. Without FDerived the
// list becomes empty.
bool TClientSyntAnalyzer::UpdateActiveRanges(int caretPos, bool exclusiveEnd)
{
  FLastCaretPos = caretPos;
  FLastExclusive = exclusiveEnd;
  std::vector<const TTextRange*> active;
  if (FDerived) {
    const int old = FChangeFixer.CurToOld(caretPos);
    std::vector<TRange*> found;
    // One position is added on each side to catch zones that only touch the caret. With the caret
    // at 20, a zone from 10 to 20 counts unless exclusiveEnd is set.
    FDerived->Zones.RangesIn(found, std::max(old - 1, 0), old + 1);
    std::vector<const TDynoRange*> zones;
    for (TRange* item : found) {
      const auto* z = static_cast<const TDynoRange*>(item);
      if (z->StartPos <= old && (exclusiveEnd ? old < z->EndPos : old <= z->EndPos))
        zones.push_back(z);
    }
    // Ordering by start puts inner zones last, which the SelectMinRule test below relies on.
    std::stable_sort(zones.begin(), zones.end(), [](const TDynoRange* a, const TDynoRange* b) { return a->StartPos < b->StartPos; });
    for (size_t i = 0; i < zones.size(); ++i) {
      const TDynoRange* z = zones[i];
      // Of a rule that selects the innermost block, only the last zone.
      if (z->SelectMinRule && std::any_of(zones.begin() + long(i) + 1, zones.end(),
                                          [&](const TDynoRange* later) { return later->SelectMinRule == z->SelectMinRule; }))
        continue;
      if (std::find(active.begin(), active.end(), z->Range) == active.end())
        active.push_back(z->Range);
    }
  }
  const bool changed = active != FActiveRanges;
  FActiveRanges = std::move(active);
  return changed;
}

} // namespace zn
