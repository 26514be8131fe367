#include "text/znLists.h"

#include "platform/znException.h"

#include <QtGlobal>

#include <algorithm>

namespace zn {

namespace {

[[noreturn]] void ListIndexError(int index)
{
  throw EListError(Exception::Fmt("List index out of bounds (%d)", index));
}

// Three-way comparison; a subtraction would overflow for keys far apart.
int CompareInts(int a, int b)
{
  return (a > b) - (a < b);
}

// Where pos lies relative to a range: before it (+1, the range is after the
// key), inside it (0) or behind it (-1).
int ComparePos(const TRange& range, int pos)
{
  if (pos < range.StartPos)
    return 1;
  // EndPos is exclusive, so for the range [3, 7) position 6 answers 0 and position 7 answers -1.
  // An empty range contains no position.
  if (pos >= range.EndPos)
    return -1;
  return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TSortedList

TSortedList::TSortedList(bool ownsItems) : FOwnsItems(ownsItems) {}

TSortedItem* TSortedList::Items(int index) const
{
  if (index < 0 || index >= Count())
    ListIndexError(index);
  return FItems[index].get();
}

int TSortedList::Add(TSortedItem* item)
{
  TItemPtr held(item, TItemDeleter{FOwnsItems});
  const int key = item->GetKey();
  if (FItems.empty() || key >= FItems.back()->GetKey()) {
    FItems.push_back(std::move(held));
    return Count() - 1;
  }
  const int index = PriorAt(key) + 1;
  FItems.insert(FItems.begin() + index, std::move(held));
  Q_ASSERT(index == 0 || FItems[index - 1]->GetKey() <= key);
  Q_ASSERT(index + 1 == Count() || key <= FItems[index + 1]->GetKey());
  return index;
}

int TSortedList::PriorAt(int key) const
{
  return SearchSorted(Count(), [&](int i) { return CompareInts(FItems[i]->GetKey(), key); }).Index;
}

int TSortedList::IndexOf(int key) const
{
  const int index = PriorAt(key);
  // PriorAt also answers with a smaller key, so the match has to be confirmed.
  return index != -1 && FItems[index]->GetKey() == key ? index : -1;
}

TSortedItem* TSortedList::Find(int key) const
{
  const int index = IndexOf(key);
  return index == -1 ? nullptr : FItems[index].get();
}

void TSortedList::Delete(int index)
{
  if (index < 0 || index >= Count())
    ListIndexError(index);
  FItems.erase(FItems.begin() + index);
}

void TSortedList::Clear()
{
  FItems.clear();
}

// ---------------------------------------------------------------------------
// TRangeList

TRangeList::TRangeList(bool touchMerges) : FTouchMerges(touchMerges) {}

TRangeList::~TRangeList() = default;

void TRangeList::CheckIndex(int index) const
{
  if (index < 0 || index >= Count())
    ListIndexError(index);
}

TRange* TRangeList::Items(int index) const
{
  CheckIndex(index);
  return FItems[index].get();
}

void TRangeList::Delete(int index)
{
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

void TRangeList::AssertPlaced(int index) const
{
#ifndef QT_NO_DEBUG
  if (index > 0 && index < Count())
    Q_ASSERT(FItems[index - 1]->EndPos <= FItems[index]->StartPos);
  if (index >= 0 && index + 1 < Count())
    Q_ASSERT(FItems[index]->EndPos <= FItems[index + 1]->StartPos);
#else
  Q_UNUSED(index);
#endif
}

void TRangeList::Erase(int first, int last)
{
  if (first < last)
    FItems.erase(FItems.begin() + first, FItems.begin() + last);
}

void TRangeList::Insert(int index, std::unique_ptr<TRange> range)
{
  if (index < 0 || index > Count())
    ListIndexError(index);
  FItems.insert(FItems.begin() + index, std::move(range));
}

// Expects before to start no later than after, so one comparison decides. [2, 5) and [5, 8) count
// as overlapping only with FTouchMerges.
bool TRangeList::Overlaps(const TRange& before, const TRange& after) const
{
  return after.StartPos < before.EndPos || (FTouchMerges && after.StartPos == before.EndPos);
}

int TRangeList::PriorAt(int pos) const
{
  // Walking forward usually lands in the cached range or the one after it;
  // in a sorted, overlap-free list "StartPos(c) <= pos < StartPos(c + 1)"
  // identifies the answer as surely as the search does.
  const int c = FCache;
  const int count = Count();
  // Deletions do not reset FCache, so it may point past the end and is checked against the count
  // first.
  if (c >= 0 && c < count && pos >= FItems[c]->StartPos) {
    if (c == count - 1 || pos < FItems[c + 1]->StartPos)
      return c;
    if (c + 1 == count - 1 || pos < FItems[c + 2]->StartPos)
      return FCache = c + 1;
  }
  FCache = SearchSorted(count, [&](int i) { return ComparePos(*FItems[i], pos); }).Index;
  return FCache;
}

int TRangeList::RangeAt(int pos) const
{
  const int index = PriorAt(pos);
  return index != -1 && ComparePos(*FItems[index], pos) == 0 ? index : -1;
}

int TRangeList::NextAt(int pos) const
{
  const int index = PriorAt(pos);
  if (index == -1)
    return FItems.empty() ? -1 : 0;
  // For ranges [0, 4) and [6, 9), position 3 answers 0, while position 4 is already behind the
  // first range and answers 1.
  if (pos < FItems[index]->EndPos)
    return index;
  return index + 1 < Count() ? index + 1 : -1;
}

int TRangeList::MergeWithNext(int index)
{
  CheckIndex(index + 1);
  CheckIndex(index);
  TRange& range = *FItems[index];
  // The next range may lie wholly inside this one: [2, 10) absorbing [4, 6) must keep 10.
  range.EndPos = std::max(range.EndPos, FItems[index + 1]->EndPos);
  Delete(index + 1);
  return index;
}

int TRangeList::Add(std::unique_ptr<TRange> range)
{
  if (FItems.empty() || FItems.back()->EndPos < range->StartPos) {
    FItems.push_back(std::move(range));
    AssertPlaced(Count() - 1);
    return Count() - 1;
  }
  const int prior = PriorAt(range->StartPos);
  const bool mergesPrior = prior != -1 && Overlaps(*FItems[prior], *range);
  Insert(prior + 1, std::move(range));
  int index = mergesPrior ? MergeWithNext(prior) : prior + 1;
  while (index + 1 < Count() && Overlaps(*FItems[index], *FItems[index + 1]))
    index = MergeWithNext(index);
  AssertPlaced(index);
  return index;
}

bool TRangeList::TryInsert(std::unique_ptr<TRange>& range)
{
  if (!FItems.empty() && range->StartPos < FItems.back()->EndPos) {
    if (range->StartPos >= FItems.back()->StartPos)
      return false;
    // The list is not empty and its last range starts after StartPos, so
    // there always is a next range here.
    const int next = NextAt(range->StartPos);
    if (FItems[next]->StartPos < range->EndPos)
      return false;
    if (next > 0 && range->StartPos < FItems[next - 1]->EndPos)
      return false;
    Insert(next, std::move(range));
    AssertPlaced(next);
    return true;
  }
  FItems.push_back(std::move(range));
  AssertPlaced(Count() - 1);
  return true;
}

bool TRangeList::Shift(int pos, int delta)
{
  int index = PriorAt(pos);
  if (index != -1 && pos <= FItems[index]->EndPos) {
    Delete(index);
  } else if (++index >= Count()) {
    return false;
  }
  if (delta < 0) {
    // Ranges starting inside the deleted text or right at its end.
    const long long deletedEnd = static_cast<long long>(pos) - delta;
    int last = index;
    while (last < Count() && FItems[last]->StartPos <= deletedEnd)
      ++last;
    Erase(index, last);
  }
  for (int i = index; i < Count(); ++i) {
    FItems[i]->StartPos += delta;
    FItems[i]->EndPos += delta;
  }
  AssertPlaced(index);
  return true;
}

void TRangeList::Clear()
{
  FItems.clear();
  FCache = -1;
}

int TRangeList::ClearFrom(int pos, TRangeList* target)
{
  const int first = NextAt(pos);
  if (first == -1)
    return pos;
  if (target == this)
    throw EListError(QStringLiteral("A range list cannot clear into itself"));
  // A range containing pos goes as a whole, so the result moves back to its start: pos 6 inside
  // [4, 9) returns 4.
  pos = std::min(pos, FItems[first]->StartPos);
  if (target) {
    target->Clear();
    // Moving leaves null pointers in this list until the loop below pops them.
    target->FItems.reserve(FItems.size() - first);
    for (int i = first; i < Count(); ++i)
      target->FItems.push_back(std::move(FItems[i]));
  }
  // Popping destroys from the last down and moves no other range.
  while (Count() > first)
    FItems.pop_back();
  return pos;
}

int TRangeList::DeleteFromOverlap(int start, int end)
{
  // Only the ranges overlapping [start, end) go; the ranges behind end
  // belong to other text and stay.
  const int first = NextAt(start);
  if (first == -1)
    return 0;
  // NextAt may return a range that starts at or behind end; the loop then stops at once and
  // nothing is deleted.
  int last = first;
  while (last < Count() && FItems[last]->StartPos < end && start < FItems[last]->EndPos)
    ++last;
  Erase(first, last);
  return last - first;
}

// ---------------------------------------------------------------------------
// TRangeCollection

void TRangeCollection::Add(std::unique_ptr<TRange> range)
{
  // [0, 5), [3, 8) and [5, 9) added in this order give a first layer with [0, 5) and [5, 9) and a
  // second with [3, 8).
  for (const auto& layer : FLayers)
    if (layer->TryInsert(range))
      return;
  FLayers.push_back(std::make_unique<TRangeList>(false));
  FLayers.back()->Add(std::move(range));
}

int TRangeCollection::RangesAt(std::vector<TRange*>& result, int pos) const
{
  int next = -1;
  // Keeps the smallest position, with -1 standing for none yet. If [0, 5) and [3, 8) cover pos 4,
  // the answer is 5.
  const auto consider = [&next](int p) { next = next == -1 ? p : std::min(next, p); };
  for (const auto& layer : FLayers) {
    const int index = layer->NextAt(pos);
    if (index == -1)
      continue;
    TRange* range = layer->Items(index);
    if (pos >= range->StartPos) {
      result.push_back(range);
      consider(range->EndPos);
    } else {
      consider(range->StartPos);
    }
  }
  return next;
}

void TRangeCollection::RangesIn(std::vector<TRange*>& result, int start, int end) const
{
  for (const auto& layer : FLayers) {
    const int first = layer->NextAt(start);
    if (first == -1)
      continue;
    for (int i = first; i < layer->Count() && layer->Items(i)->StartPos < end; ++i)
      result.push_back(layer->Items(i));
  }
}

TRangeList* TRangeCollection::Layers(int index) const
{
  if (index < 0 || index >= LayerCount())
    ListIndexError(index);
  return FLayers[index].get();
}

} // namespace zn
