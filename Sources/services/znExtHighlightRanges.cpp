/*
 * Keeps text ranges in one sorted vector and follows edits with a postponed move. Searches add the
 * pending distance while comparing and leave the items untouched, whereas Items and Add settle it
 * first because they work on the stored positions themselves. Shift removes what an edit touches
 * and hands the rest to MoveFrom, which carries out at once only the part of the move that cannot
 * wait.
 */
#include "services/znExtHighlightRanges.h"
#include <QtGlobal>

namespace zn {

TFoundRanges::TFoundRanges() = default;
TFoundRanges::~TFoundRanges() = default;

const THltRange& TFoundRanges::Stored(int index) const { return *FItems.at(size_t(index)); }

void TFoundRanges::Move(THltRange& range, int delta)
{
  range.StartPos += delta;
  range.EndPos += delta;
}

void TFoundRanges::Normalize() const
{
  for (int k = FStep; k < Count(); ++k)
    Move(*FItems[size_t(k)], FDelta);
  FStep = Count();
  FDelta = 0;
}

int TFoundRanges::StyleIndexOf(int index) const { return Stored(index).StyleIndex; }

THltRange* TFoundRanges::Items(int index) const
{
  Normalize();
  return FItems.at(size_t(index)).get();
}

int TFoundRanges::PriorAt(int pos) const
{
  const TSearchResult r = SearchSorted(Count(), [&](int i) {
    const int start = StartOf(i);
    return start < pos ? -1 : start > pos ? 1 : 0;
  });
  return r.Index;
}

int TFoundRanges::RangeAt(int pos) const
{
  const int k = PriorAt(pos);
  return k >= 0 && pos < EndOf(k) ? k : -1;
}

int TFoundRanges::NextAt(int pos) const
{
  const int k = PriorAt(pos);
  if (k >= 0 && pos < EndOf(k))
    return k;
  return k + 1 < Count() ? k + 1 : -1;
}

void TFoundRanges::Add(std::unique_ptr<THltRange> range)
{
  Q_ASSERT(range && range->StartPos < range->EndPos);
  Normalize();
  // Ends ascend with the starts, so the ranges it overlaps are one run.
  int low = 0, high = Count();
  // Finds the first range ending after the new start. With [1,5), [5,9) and [12,15) stored, adding
  // [4,12) gives first 0 and last 2: two ranges go, and the third, which merely touches, stays.
  while (low < high) {
    const int mid = (low + high) / 2;
    if (FItems[size_t(mid)]->EndPos <= range->StartPos)
      low = mid + 1;
    else
      high = mid;
  }
  const int first = low;
  int last = first;
  while (last < Count() && FItems[size_t(last)]->StartPos < range->EndPos)
    ++last;
  Erase(first, last);
  FItems.insert(FItems.begin() + first, std::move(range));
  FStep = Count();
}

void TFoundRanges::Clear()
{
  FItems.clear();
  FStep = 0;
  FDelta = 0;
}

void TFoundRanges::Erase(int first, int last)
{
  if (first >= last)
    return;
  FItems.erase(FItems.begin() + first, FItems.begin() + last);
  // FStep has to go on naming the same item: with FStep 5, Erase(1, 3) makes it 3.
  if (FStep >= last)
    FStep -= last - first;
  else if (FStep > first)
    FStep = first;
  if (FStep >= Count()) {
    FStep = Count();
    FDelta = 0;
  }
}

void TFoundRanges::MoveFrom(int index, int delta)
{
  if (index >= Count() || delta == 0)
    return;
  if (FStep >= Count()) {
    FStep = index;
    FDelta = delta;
  } else if (index >= FStep) {
    // Items that fall out of the pending part receive the old move now. With FStep 4 and FDelta 1,
    // inserting one character before item 6 moves items 4 and 5 by 1 and leaves FStep 6, FDelta 2.
    for (int k = FStep; k < index; ++k)
      Move(*FItems[size_t(k)], FDelta);
    FStep = index;
    FDelta += delta;
  } else {
    // The edit lies before the step, so the items up to it move directly and those behind it only
    // through FDelta.
    for (int k = index; k < FStep; ++k)
      Move(*FItems[size_t(k)], delta);
    FDelta += delta;
  }
  if (FDelta == 0)
    FStep = Count();
}

void TFoundRanges::Shift(int pos, int delta)
{
  int index = PriorAt(pos);
  // After the deletion index already names the following range, so only the other branch advances
  // it.
  if (index != -1 && pos <= EndOf(index))
    Delete(index);
  else if (++index >= Count())
    return;
  if (delta < 0) {
    // Deleting 3 characters at 10 gives 13: a range starting at 13 is dropped, one starting at 14
    // moves to 11.
    const long long deletedEnd = static_cast<long long>(pos) - delta;
    int last = index;
    while (last < Count() && StartOf(last) <= deletedEnd)
      ++last;
    Erase(index, last);
  }
  MoveFrom(index, delta);
}

} // namespace zn
