/*
 * Keeps the formatting of a text as ranges sorted by start and free of overlaps, each naming a
 * style by its index in a shared cache. Applying, clearing and editing change the range list and
 * normalize it where needed, which joins equal neighbours, drops unused styles and renumbers the
 * ranges to match. Shifts behind an edit are lazy: ranges from FStepIndex on are stored without
 * the pending FStepDelta, so positions have to go through Items, SetItems or StartOf, not FItems
 * directly. Range ends are exclusive.
 */
#include "syntax/znFormatRanges.h"
#include <algorithm>
#include <cassert>

namespace zn {

// ------------------------------------------------------------ range list

TFormatRange TFormatRangeList::Items(int index) const
{
  assert(index >= 0 && index < Count());
  TFormatRange r = FItems[size_t(index)];
  // With FStepIndex 2 and FStepDelta 3, a stored {10,14} at index 2 reads as {13,17}; SetItems
  // takes the shift off again.
  if (index >= FStepIndex) {
    r.StartPos += FStepDelta;
    r.EndPos += FStepDelta;
  }
  return r;
}

void TFormatRangeList::SetItems(int index, const TFormatRange& range)
{
  assert(index >= 0 && index < Count());
  TFormatRange r = range;
  if (index >= FStepIndex) {
    r.StartPos -= FStepDelta;
    r.EndPos -= FStepDelta;
  }
  FItems[size_t(index)] = r;
}

int TFormatRangeList::StartOf(int index) const
{
  return FItems[size_t(index)].StartPos + (index >= FStepIndex ? FStepDelta : 0);
}

void TFormatRangeList::Insert(int index, const TFormatRange& range)
{
  assert(index >= 0 && index <= Count());
  // The boundary moves before SetItems runs, which uses it to decide how the new range is stored.
  // An insertion exactly at FStepIndex joins the lazy part.
  if (index < FStepIndex)
    ++FStepIndex;
  FItems.insert(FItems.begin() + index, TFormatRange());
  SetItems(index, range);
}

int TFormatRangeList::Add(const TFormatRange& range)
{
  // Behind every range starting at or before range's start.
  const int index = PriorAt(range.StartPos) + 1;
  Insert(index, range);
  return index;
}

void TFormatRangeList::Delete(int index)
{
  assert(index >= 0 && index < Count());
  if (index < FStepIndex)
    --FStepIndex;
  FItems.erase(FItems.begin() + index);
}

void TFormatRangeList::Clear()
{
  FItems.clear();
  FStepIndex = 0;
  FStepDelta = 0;
}

int TFormatRangeList::PriorAt(int pos) const
{
  // The last range starting at or before pos; disjoint ranges make it the
  // one containing pos whenever one does.
  int low = 0;
  int high = Count();
  // Ranges below low start at or before pos, those from high on start behind it. With starts 0,
  // 10, 20 and pos 15 the result is 1; before the first start it is -1.
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (StartOf(mid) <= pos)
      low = mid + 1;
    else
      high = mid;
  }
  return low - 1;
}

int TFormatRangeList::RangeAt(int pos) const
{
  const int i = PriorAt(pos);
  return i >= 0 && pos < Items(i).EndPos ? i : -1;
}

int TFormatRangeList::NextAt(int pos) const
{
  const int i = PriorAt(pos);
  if (i >= 0 && pos < Items(i).EndPos)
    return i;
  return i + 1 < Count() ? i + 1 : -1;
}

// Makes index the first lazily shifted range, settling the ranges the step
// passes over.
void TFormatRangeList::MoveStep(int index)
{
  // At most one of the loops runs: moving down takes the delta off ranges that become lazy, moving
  // up adds it to ranges that become settled.
  if (FStepDelta != 0) {
    for (int i = index; i < FStepIndex; ++i) {
      FItems[size_t(i)].StartPos -= FStepDelta;
      FItems[size_t(i)].EndPos -= FStepDelta;
    }
    for (int i = FStepIndex; i < index; ++i) {
      FItems[size_t(i)].StartPos += FStepDelta;
      FItems[size_t(i)].EndPos += FStepDelta;
    }
  }
  FStepIndex = index;
  if (FStepIndex >= Count())
    FStepDelta = 0;
}

void TFormatRangeList::ShiftFrom(int index, int delta)
{
  if (index < 0 || index >= Count() || delta == 0)
    return;
  // Repeated edits at one place find the step already there and just add to the delta, so the
  // ranges behind are not rewritten.
  MoveStep(index);
  FStepDelta += delta;
}

// ------------------------------------------------------------ style cache

std::unique_ptr<TSyntaxFormat> CopyStyle(const TSyntaxFormat& style)
{
  auto copy = std::make_unique<TSyntaxFormat>();
  copy->Assign(style);
  return copy;
}

int TStyleCache::AddUnique(std::unique_ptr<TSyntaxFormat> style)
{
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->IsEqual(*style))
      return i;
  return Add(std::move(style));
}

int TStyleCache::Add(std::unique_ptr<TSyntaxFormat> style)
{
  FItems.push_back(std::move(style));
  return Count() - 1;
}

void TStyleCache::Delete(int index)
{
  // Later styles move down by one, so the caller has to renumber the ranges.
  FItems.erase(FItems.begin() + index);
}

// ------------------------------------------------------------ formatting

void TFormatting::ApplyFormat(int start, int end, const TSyntaxFormat& style)
{
  if (start >= end)
    return;
  int applied = -1;
  // Cached only once a gap needs it. The index holds throughout the loop, as styles are just
  // appended until NormalizeFormat runs.
  const auto appliedAlone = [&] {
    if (applied < 0)
      applied = FStyles.AddUnique(CopyStyle(style));
    return applied;
  };
  // Works from right to left; e is the start of what is already done. Applying to 4..6 over {0,10}
  // splits off {6,10}, then {0,4}, and gives the merged style to {4,6} alone.
  int e = end;
  int i = FRanges.PriorAt(end);
  for (; i >= 0 && e > start; --i) {
    TFormatRange r = FRanges.Items(i);
    if (r.EndPos <= start)
      break;
    if (r.EndPos > e) {
      FRanges.Insert(i + 1, {e, r.EndPos, r.Style});
      r.EndPos = e;
    } else if (r.EndPos < e) {
      const int gap = std::max(r.EndPos, start);
      FRanges.Insert(i + 1, {gap, e, appliedAlone()});
      e = gap;
    }
    if (r.StartPos < start) {
      FRanges.Insert(i, {r.StartPos, start, r.Style});
      ++i;
      r.StartPos = start;
    }
    // Happens for a range starting exactly at end: its content was just reinserted as the
    // right-hand part, leaving this one empty.
    if (r.StartPos >= r.EndPos) {
      FRanges.Delete(i);
      continue;
    }
    // A copy, since other ranges may share the cached style.
    auto merged = CopyStyle(*FStyles.Items(r.Style));
    merged->Merge(style);
    r.Style = FStyles.AddUnique(std::move(merged));
    FRanges.SetItems(i, r);
    e = r.StartPos;
  }
  // Covers the text before the leftmost range met, or all of it when none was.
  if (start < e)
    FRanges.Insert(i + 1, {start, e, appliedAlone()});
  NormalizeFormat();
}

void TFormatting::ClearFormat(int start, int end)
{
  if (start >= end || !HasFormatting())
    return;
  int i = FRanges.PriorAt(end);
  if (i >= 0) {
    TFormatRange r = FRanges.Items(i);
    if (r.EndPos > end) {
      const int oldStart = r.StartPos;
      // Clearing 4..6 in {0,10} leaves {6,10} here and puts {0,4} back in front. That one range
      // covered all the cleared text, hence the early return.
      r.StartPos = std::max(r.StartPos, end);
      FRanges.SetItems(i, r);
      if (oldStart < start) {
        FRanges.Insert(i, {oldStart, start, r.Style});
        NormalizeFormat();
        return;
      }
      --i;
    }
  }
  // What is left ends at or before end, so a range starting at or after start lies wholly inside.
  for (; i >= 0 && FRanges.Items(i).StartPos >= start; --i)
    FRanges.Delete(i);
  if (i >= 0) {
    TFormatRange r = FRanges.Items(i);
    if (r.EndPos > start) {
      r.EndPos = start;
      FRanges.SetItems(i, r);
    }
  }
  NormalizeFormat();
}

void TFormatting::ClearAllFormat()
{
  FRanges.Clear();
  FStyles.Clear();
}

std::unique_ptr<TSyntaxFormat> TFormatting::CommonFormat(int start, int end) const
{
  int i = FRanges.RangeAt(start);
  if (i < 0)
    return nullptr;
  TFormatRange r = FRanges.Items(i);
  auto common = CopyStyle(*FStyles.Items(r.Style));
  while (r.EndPos < end) {
    if (++i >= FRanges.Count())
      return nullptr;
    const TFormatRange next = FRanges.Items(i);
    if (next.StartPos != r.EndPos)
      return nullptr;
    common->Intersect(*FStyles.Items(next.Style));
    r = next;
  }
  return common;
}

int TFormatting::RangeForPaint(int pos, bool& inside) const
{
  const int i = FRanges.NextAt(pos);
  inside = i >= 0 && FRanges.Items(i).StartPos <= pos;
  return i;
}

void TFormatting::NormalizeFormat()
{
  if (FStyles.Count() == 0)
    return;
  std::vector<int> uses(size_t(FStyles.Count()), 0);
  // Backwards, because a removal takes out index i only and a joined range is i - 1, visited next.
  // {0,4} and {4,8} of one style become {0,8} and count once.
  for (int i = FRanges.Count() - 1; i >= 0; --i) {
    const TFormatRange r = FRanges.Items(i);
    if (!NormalizeAround(i))
      ++uses[size_t(r.Style)];
  }
  DeleteUnusedStyles(uses);
}

void TFormatting::DeleteUnusedStyles(const std::vector<int>& uses)
{
  std::vector<int> renumber(uses.size());
  int kept = 0;
  // Use counts 2, 0, 1 give the new numbers 0, -1, 1.
  for (size_t s = 0; s < uses.size(); ++s)
    renumber[s] = uses[s] > 0 ? kept++ : -1;
  if (kept == FStyles.Count())
    return;
  for (int s = FStyles.Count() - 1; s >= 0; --s)
    if (uses[size_t(s)] == 0)
      FStyles.Delete(s);
  for (int i = 0; i < FRanges.Count(); ++i) {
    TFormatRange r = FRanges.Items(i);
    assert(renumber[size_t(r.Style)] >= 0);
    r.Style = renumber[size_t(r.Style)];
    FRanges.SetItems(i, r);
  }
}

// Drops an empty range at index or joins it with a touching neighbour of
// the same style; true when a range went.
bool TFormatting::NormalizeAround(int index)
{
  if (index < 0 || index >= FRanges.Count())
    return false;
  TFormatRange r = FRanges.Items(index);
  if (r.StartPos >= r.EndPos) {
    FRanges.Delete(index);
    return true;
  }
  if (index > 0) {
    TFormatRange prior = FRanges.Items(index - 1);
    if (prior.EndPos == r.StartPos && prior.Style == r.Style) {
      prior.EndPos = r.EndPos;
      FRanges.SetItems(index - 1, prior);
      FRanges.Delete(index);
      return true;
    }
  }
  return false;
}

// A deletion of -count characters at pos: ranges inside the deleted text
// go, ranges reaching into it are cut, ranges behind it move.
void TFormatting::CutEdit(int pos, int count)
{
  const int first = FRanges.NextAt(pos);
  if (first < 0)
    return;
  // count is negative: deleting 3 at 4 gives 7. Then {2,5} is cut to {2,4} and {5,10} becomes
  // {4,7}.
  const int deletedEnd = pos - count;
  bool removed = false;
  int i = first;
  while (i < FRanges.Count()) {
    TFormatRange r = FRanges.Items(i);
    if (r.StartPos >= deletedEnd)
      break;
    if (r.StartPos >= pos && r.EndPos <= deletedEnd) {
      FRanges.Delete(i);
      removed = true;
      continue;
    }
    if (r.StartPos >= pos)
      r.StartPos = pos;
    r.EndPos = std::max(r.EndPos + count, pos);
    FRanges.SetItems(i, r);
    ++i;
  }
  // The ranges before i were adjusted in the loop, so only the untouched ones behind move.
  FRanges.ShiftFrom(i, count);
  // Only the ranges around the deletion can have become empty or touch a
  // neighbour of the same style.
  for (int k = std::min(i, FRanges.Count() - 1); k >= std::max(first - 1, 0) && !removed; --k)
    removed = NormalizeAround(k);
  // A removal may leave a style unused; otherwise the pass over all ranges is spared.
  if (removed)
    NormalizeFormat();
}

void TFormatting::TextChanged(int pos, int count)
{
  if (pos < 0) {
    ClearAllFormat();
    return;
  }
  if (count == 0 || !HasFormatting())
    return;
  if (count < 0) {
    CutEdit(pos, count);
    return;
  }
  const int i = FRanges.NextAt(pos);
  if (i < 0)
    return;
  TFormatRange r = FRanges.Items(i);
  // Text inserted right at a range's start stays outside it, as does text at a range's end, which
  // NextAt passes over.
  if (r.StartPos >= pos) {
    FRanges.ShiftFrom(i, count);
    return;
  }
  // Typed strictly inside the range: it takes the new text.
  r.EndPos += count;
  // Inserting 3 at 4 turns {2,6} into {2,9}.
  FRanges.SetItems(i, r);
  FRanges.ShiftFrom(i + 1, count);
}

} // namespace zn
