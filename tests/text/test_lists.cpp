/*
 * Checks the sorted containers: a binary search, a list of keyed items, a list of ranges free of
 * overlaps, and a collection that spreads overlapping ranges over several such lists. Tables of
 * small cases come first, with positions chosen at the edges of ranges. The property tests at the
 * end then compare the lists with plain linear models over random data. Ranges include their start
 * and exclude their end throughout, and the seeds are fixed so that a failure can be repeated.
 */
#include "text/znLists.h"

#include "platform/znException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>
#include <vector>

namespace zn {
namespace {

using Spans = std::vector<std::pair<int, int>>;

// Copies the bounds into plain pairs, so a later change to the list does not alter the result and
// two lists can be compared by value.
Spans SpansOf(const TRangeList& list)
{
  Spans spans;
  for (int i = 0; i < list.Count(); ++i)
    spans.emplace_back(list.Items(i)->StartPos, list.Items(i)->EndPos);
  return spans;
}

// Fills a list in order without merging, so a fixture shows exactly its rows.
void Fill(TRangeList& list, const Spans& spans)
{
  // TryInsert does not merge, so a row with touching ranges stays as written even in a list that
  // joins them. A failed assertion leaves only this function, not the calling test.
  for (const auto& [s, e] : spans) {
    auto range = std::make_unique<TRange>(s, e);
    ASSERT_TRUE(list.TryInsert(range)) << s << ".." << e;
  }
}

// A range that reports its destruction, to see who owns it.
struct TCountedRange : TRange
{
  // Holds a reference to the counter, which has to outlive the range. The tests therefore declare
  // the counter before the list.
  TCountedRange(int s, int e, int& destroyed) : TRange(s, e), Destroyed(destroyed) {}
  ~TCountedRange() override { ++Destroyed; }
  int& Destroyed;
};

// ---------------------------------------------------------------------------

TEST(SearchSortedTest, FindsMatchOrLastItemBefore)
{
  // A key that is not in the list yields the index of the last smaller item: 15 lies between 10
  // and 20 and gives 1. With no smaller item, or no items, the index is -1.
  const std::vector<int> keys{0, 10, 20};
  const auto compare = [](int item, int key) { return item < key ? -1 : item > key ? 1 : 0; };
  struct Row { std::vector<int> keys; int key; bool found; int index; };
  const Row rows[] = {
      {keys, 15, false, 1}, {keys, -5, false, -1}, {keys, 25, false, 2},
      {keys, 0, true, 0},   {keys, 10, true, 1},   {keys, 20, true, 2},
      {{}, 3, false, -1},   {{7}, 7, true, 0},     {{7}, 8, false, 0}, {{7}, 6, false, -1},
  };
  for (const Row& row : rows) {
    const TSearchResult r = SearchSorted(row.keys, compare, row.key);
    EXPECT_EQ(r.Found, row.found) << "key " << row.key;
    EXPECT_EQ(r.Index, row.index) << "key " << row.key;
  }
}

// ---------------------------------------------------------------------------

struct TKeyItem : TSortedItem
{
  TKeyItem(int key, int tag, int* destroyed = nullptr) : Key(key), Tag(tag), Destroyed(destroyed) {}
  ~TKeyItem() override
  {
    if (Destroyed)
      ++*Destroyed;
  }
  int GetKey() const override { return Key; }
  int Key;
  int Tag;
  int* Destroyed;
};

TEST(SortedListTest, AddKeepsKeysAscendingAndFindsByKey)
{
  // Add returns the index where the item landed. After 20, 5 and 30 the list is 5, 20, 30, so 10
  // goes to index 1. The tag tells items apart whatever their key.
  TSortedList list(true);
  EXPECT_EQ(list.Add(new TKeyItem(20, 0)), 0);
  EXPECT_EQ(list.Add(new TKeyItem(5, 1)), 0);
  EXPECT_EQ(list.Add(new TKeyItem(30, 2)), 2);
  EXPECT_EQ(list.Add(new TKeyItem(10, 3)), 1);
  EXPECT_EQ(list.Add(new TKeyItem(30, 4)), 4);  // equal to the last: appended
  std::vector<int> keys;
  for (int i = 0; i < list.Count(); ++i)
    keys.push_back(list.Items(i)->GetKey());
  EXPECT_EQ(keys, (std::vector<int>{5, 10, 20, 30, 30}));

  // PriorAt accepts a key between two items and gives the lower one, while IndexOf and Find want
  // an exact match.
  EXPECT_EQ(list.PriorAt(15), 1);
  EXPECT_EQ(list.PriorAt(4), -1);
  EXPECT_EQ(list.IndexOf(15), -1);
  EXPECT_EQ(list.IndexOf(20), 2);
  ASSERT_NE(list.Find(10), nullptr);
  EXPECT_EQ(static_cast<TKeyItem*>(list.Find(10))->Tag, 3);
  EXPECT_EQ(list.Find(11), nullptr);
  // Five items make 4 the last valid index, so this is the first one out of bounds.
  EXPECT_THROW(list.Items(5), EListError);
}

TEST(SortedListTest, KeysAtTheEndsOfTheIntegerRangeCompareCorrectly)
{
  // Comparing keys by subtraction would overflow here: 1 minus INT_MIN does not fit an int, and
  // the wrong sign would send the search the wrong way.
  TSortedList list(true);
  list.Add(new TKeyItem(INT_MIN, 0));
  list.Add(new TKeyItem(INT_MAX, 1));
  EXPECT_EQ(list.PriorAt(1), 0);
  EXPECT_EQ(list.PriorAt(INT_MAX), 1);
  EXPECT_EQ(list.PriorAt(INT_MIN), 0);
  EXPECT_EQ(list.Add(new TKeyItem(-1, 2)), 1);
}

TEST(SortedListTest, OnlyAnOwningListDestroysItsItems)
{
  int destroyed = 0;
  // Lives on the stack, so a list that does not own its items must never delete it. Both ways of
  // letting go are tried: Delete, and the end of the list with the item still in it.
  TKeyItem kept(1, 0, &destroyed);
  {
    TSortedList references(false);
    references.Add(&kept);
    references.Delete(0);
    references.Add(&kept);
  }
  EXPECT_EQ(destroyed, 0);
  {
    TSortedList owner(true);
    owner.Add(new TKeyItem(1, 0, &destroyed));
    owner.Add(new TKeyItem(2, 0, &destroyed));
    owner.Add(new TKeyItem(3, 0, &destroyed));
    // Destroys the item at once; the other two follow when the list goes out of scope, which makes
    // three.
    owner.Delete(1);
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 3);
}

// ---------------------------------------------------------------------------

TEST(RangeListTest, LookupsByPosition)
{
  TRangeList list;
  // In the range 0 to 5, position 4 is inside and 5 is not. NextAt gives the first range that ends
  // behind the position, so a range covering it counts: 4 gives 0, while 5 gives 1.
  Fill(list, {{0, 5}, {7, 9}, {12, 14}});
  // pos, PriorAt, RangeAt, NextAt
  const int rows[][4] = {
      {-1, -1, -1, 0}, {0, 0, 0, 0},  {4, 0, 0, 0},   {5, 0, -1, 1},   {6, 0, -1, 1},
      {7, 1, 1, 1},    {9, 1, -1, 2}, {13, 2, 2, 2},  {14, 2, -1, -1}, {100, 2, -1, -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(list.PriorAt(row[0]), row[1]) << "pos " << row[0];
    EXPECT_EQ(list.RangeAt(row[0]), row[2]) << "pos " << row[0];
    EXPECT_EQ(list.NextAt(row[0]), row[3]) << "pos " << row[0];
  }
  TRangeList empty;
  EXPECT_EQ(empty.PriorAt(0), -1);
  EXPECT_EQ(empty.RangeAt(0), -1);
  EXPECT_EQ(empty.NextAt(0), -1);
  EXPECT_THROW(list.Items(3), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(RangeListTest, AddMergesOverlaps)
{
  // The touch flag decides whether ranges that merely meet are joined: adding 5..10 between 0..5
  // and 10..15 gives 0..15 with it and three ranges without. The index names the range that now
  // holds the added span, so 10..20, which grows to 10..30, is found at 1.
  struct Row { bool touch; Spans before; std::pair<int, int> added; Spans after; int index; };
  const Row rows[] = {
      {true, {{0, 5}}, {5, 8}, {{0, 8}}, 0},
      {false, {{0, 5}}, {5, 8}, {{0, 5}, {5, 8}}, 1},
      {false, {{0, 8}}, {3, 4}, {{0, 8}}, 0},
      {false, {{0, 5}, {12, 14}, {15, 30}}, {10, 20}, {{0, 5}, {10, 30}}, 1},
      {false, {{10, 20}}, {0, 5}, {{0, 5}, {10, 20}}, 0},
      {false, {{5, 6}, {7, 8}}, {0, 10}, {{0, 10}}, 0},
      {true, {{0, 5}, {10, 15}}, {5, 10}, {{0, 15}}, 0},
      {false, {{0, 5}, {10, 15}}, {5, 10}, {{0, 5}, {5, 10}, {10, 15}}, 1},
      {true, {{0, 5}, {10, 15}}, {6, 9}, {{0, 5}, {6, 9}, {10, 15}}, 1},
      {false, {{0, 5}, {10, 15}}, {20, 25}, {{0, 5}, {10, 15}, {20, 25}}, 2},
  };
  for (const Row& row : rows) {
    TRangeList list(row.touch);
    Fill(list, row.before);
    EXPECT_EQ(list.Add(std::make_unique<TRange>(row.added.first, row.added.second)), row.index)
        << row.added.first << ".." << row.added.second;
    EXPECT_EQ(SpansOf(list), row.after) << row.added.first << ".." << row.added.second;
  }
}

// Descendants keep extra data per range and hook the merge; Add must route
// every merge through it and destroy the absorbed range.
TEST(RangeListTest, MergesGoThroughTheVirtualHook)
{
  struct TRecordingList : TRangeList
  {
    int MergeWithNext(int index) override
    {
      // The override only notes the index and passes the call on, so the merge itself runs as
      // usual.
      Merged.push_back(index);
      return TRangeList::MergeWithNext(index);
    }
    std::vector<int> Merged;
  };
  int destroyed = 0;
  TRecordingList list;
  Fill(list, {{0, 2}, {3, 4}, {5, 6}, {9, 10}});
  // The new range starts behind 0 and goes in at index 1. It is then merged into 0..2, and 3..4
  // and 5..6 follow, each as the neighbour of index 0, which gives three calls with 0. The added
  // range is the absorbed one, so its counter reads 1.
  EXPECT_EQ(list.Add(std::make_unique<TCountedRange>(1, 6, destroyed)), 0);
  EXPECT_EQ(list.Merged, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(SpansOf(list), (Spans{{0, 6}, {9, 10}}));
}

TEST(RangeListTest, TryInsertRefusesAnyStrictOverlap)
{
  struct Row { bool touch; Spans before; std::pair<int, int> added; bool accepted; };
  // Meeting ends are accepted whatever the touch flag says, so 5..10 fits exactly between 0..5 and
  // 10..15. One position of overlap on either side is enough for a refusal.
  const Row rows[] = {
      {false, {{0, 5}}, {4, 6}, false},
      {false, {{0, 5}}, {5, 6}, true},
      {true, {{0, 5}}, {5, 6}, true},
      {false, {{0, 5}, {10, 15}}, {5, 10}, true},
      {false, {{0, 5}, {10, 15}}, {4, 10}, false},
      {false, {{0, 5}, {10, 15}}, {6, 11}, false},
      {false, {{0, 5}, {10, 15}}, {12, 13}, false},
      {false, {{5, 10}}, {0, 5}, true},
      {false, {{5, 10}}, {0, 6}, false},
      {false, {}, {3, 4}, true},
  };
  for (const Row& row : rows) {
    TRangeList list(row.touch);
    Fill(list, row.before);
    auto range = std::make_unique<TRange>(row.added.first, row.added.second);
    // TryInsert takes the pointer by reference and empties it only on success, so it has to be
    // looked at after the call.
    EXPECT_EQ(list.TryInsert(range), row.accepted) << row.added.first << ".." << row.added.second;
    // A refused range stays with the caller; an accepted one joins in order.
    EXPECT_EQ(range == nullptr, row.accepted);
    Spans expected = row.before;
    if (row.accepted) {
      expected.push_back(row.added);
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(SpansOf(list), expected);
  }
}

TEST(RangeListTest, ShiftDropsRangesAtTheChangeAndMovesTheRest)
{
  struct Row { Spans before; int pos; int delta; Spans after; bool result; };
  // A negative delta deletes text. In the second row the deletion at 3 reaches to 7, so the ranges
  // starting at 5 and 7 go and 10..12 moves to 6..8. The end of a range counts as touched: a
  // change at 5 drops 0..5, a change at 6 leaves it alone and returns false.
  const Row rows[] = {
      {{{0, 5}, {7, 9}, {12, 14}}, 7, 3, {{0, 5}, {15, 17}}, true},
      {{{5, 6}, {7, 9}, {10, 12}}, 3, -4, {{6, 8}}, true},
      {{{0, 5}, {7, 9}}, 2, 1, {{8, 10}}, true},
      {{{0, 5}}, 5, 1, {}, true},
      {{{0, 5}}, 6, 2, {{0, 5}}, false},
      {{}, 0, 2, {}, false},
      {{{5, 6}, {8, 9}}, 0, 2, {{7, 8}, {10, 11}}, true},
      {{{0, 4}, {8, 9}}, 3, -4, {{4, 5}}, true},
      {{{0, 1}, {4, 6}, {7, 9}, {20, 30}}, 2, -10, {{0, 1}, {10, 20}}, true},
  };
  for (const Row& row : rows) {
    TRangeList list;
    Fill(list, row.before);
    EXPECT_EQ(list.Shift(row.pos, row.delta), row.result) << row.pos << " " << row.delta;
    EXPECT_EQ(SpansOf(list), row.after) << row.pos << " " << row.delta;
  }
}

TEST(RangeListTest, ClearFromMovesTheTailWithoutCopying)
{
  // The result is where the cleared part begins. Position 12 lies inside 10..15, so that whole
  // range goes and the result is 10; position 16 lies in no range and comes back unchanged.
  struct Row { int pos; int result; Spans kept; Spans moved; };
  const Row rows[] = {
      {12, 10, {{0, 5}}, {{10, 15}, {20, 25}}},
      {16, 16, {{0, 5}, {10, 15}}, {{20, 25}}},
      {-3, -3, {}, {{0, 5}, {10, 15}, {20, 25}}},
      {30, 30, {{0, 5}, {10, 15}, {20, 25}}, {{99, 100}}},  // nothing to drop: target untouched
  };
  for (const Row& row : rows) {
    TRangeList list;
    Fill(list, {{0, 5}, {10, 15}, {20, 25}});
    std::vector<TRange*> originals;
    for (int i = 0; i < list.Count(); ++i)
      originals.push_back(list.Items(i));
    TRangeList target;
    // Filled beforehand to show what happens to old contents: they are replaced when ranges are
    // moved in and stay when there is nothing to move.
    Fill(target, {{99, 100}});
    EXPECT_EQ(list.ClearFrom(row.pos, &target), row.result) << "pos " << row.pos;
    EXPECT_EQ(SpansOf(list), row.kept) << "pos " << row.pos;
    EXPECT_EQ(SpansOf(target), row.moved) << "pos " << row.pos;
    if (row.kept.size() < originals.size()) {
      // The same pointer shows that the object itself changed lists. The first moved range is the
      // one just behind those kept.
      EXPECT_EQ(target.Items(0), originals[row.kept.size()]);
    }
  }
  int destroyed = 0;
  TRangeList list;
  list.Add(std::make_unique<TCountedRange>(0, 5, destroyed));
  list.Add(std::make_unique<TCountedRange>(10, 15, destroyed));
  // Without a target the removed ranges are destroyed, the one that covers position 3 included.
  EXPECT_EQ(list.ClearFrom(3), 0);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Count(), 0);
}

TEST(RangeListTest, DeleteFromOverlapRemovesOnlyOverlappingRanges)
{
  struct Row { int start; int end; int deleted; Spans after; };
  const Spans before{{0, 5}, {10, 15}, {20, 25}, {30, 35}};
  // Overlapping ranges go as a whole and are not trimmed: 12..22 removes 10..15 and 20..25.
  // Meeting at an edge is no overlap, so 5..10 and -5..0 remove nothing.
  const Row rows[] = {
      {12, 22, 2, {{0, 5}, {30, 35}}},
      {4, 11, 2, {{20, 25}, {30, 35}}},
      {6, 9, 0, before},
      {5, 10, 0, before},
      {40, 50, 0, before},
      {-5, 0, 0, before},
      {0, 100, 4, {}},
      {16, 31, 2, {{0, 5}, {10, 15}}},
  };
  for (const Row& row : rows) {
    TRangeList list;
    Fill(list, before);
    EXPECT_EQ(list.DeleteFromOverlap(row.start, row.end), row.deleted) << row.start << ".." << row.end;
    EXPECT_EQ(SpansOf(list), row.after) << row.start << ".." << row.end;
  }
}

// ---------------------------------------------------------------------------

TEST(RangeCollectionTest, OverlappingRangesGoToLayersAndAreFoundByPosition)
{
  // 3..6 overlaps 0..10 and opens a second layer, and 5..8 overlaps both and opens a third. 10..12
  // fits between 0..10 and 12..13 in the first layer, since meeting ends are no overlap.
  TRangeCollection ranges;
  ranges.Add(std::make_unique<TRange>(0, 10));
  ranges.Add(std::make_unique<TRange>(3, 6));
  ranges.Add(std::make_unique<TRange>(5, 8));
  ranges.Add(std::make_unique<TRange>(12, 13));
  ranges.Add(std::make_unique<TRange>(10, 12));
  ASSERT_EQ(ranges.LayerCount(), 3);
  EXPECT_EQ(SpansOf(*ranges.Layers(0)), (Spans{{0, 10}, {10, 12}, {12, 13}}));
  EXPECT_EQ(SpansOf(*ranges.Layers(1)), (Spans{{3, 6}}));
  EXPECT_EQ(SpansOf(*ranges.Layers(2)), (Spans{{5, 8}}));
  EXPECT_THROW(ranges.Layers(3), EListError);

  // The last value is the next position at which the covering set changes, by a start or by an
  // end, or -1 when nothing lies ahead. At 9 the end of 0..10 is next, which gives 10.
  struct Row { int pos; Spans covering; int next; };
  const Row rows[] = {
      {4, {{0, 10}, {3, 6}}, 5},  // [5,8) starts before [3,6) ends
      {5, {{0, 10}, {3, 6}, {5, 8}}, 6},
      {9, {{0, 10}}, 10},
      {-1, {}, 0},
      {12, {{12, 13}}, 13},
      {13, {}, -1},
  };
  for (const Row& row : rows) {
    std::vector<TRange*> found;
    EXPECT_EQ(ranges.RangesAt(found, row.pos), row.next) << "pos " << row.pos;
    Spans spans;
    for (const TRange* r : found)
      spans.emplace_back(r->StartPos, r->EndPos);
    EXPECT_EQ(spans, row.covering) << "pos " << row.pos;
  }

  std::vector<TRange*> in;
  ranges.RangesIn(in, 7, 12);
  Spans spans;
  for (const TRange* r : in)
    spans.emplace_back(r->StartPos, r->EndPos);
  // Results come layer by layer, so 5..8 stands last although it starts before 10..12. The range
  // 12..13 begins at the exclusive end of the query and is left out.
  EXPECT_EQ(spans, (Spans{{0, 10}, {10, 12}, {5, 8}}));

  ranges.Clear();
  EXPECT_EQ(ranges.LayerCount(), 0);
}

// ---------------------------------------------------------------------------
// Properties over random lists.

constexpr int kTextLength = 120;

// Model for the binary search: on a sorted list the last hit of the full scan is the last range
// starting at or before pos, and -1 means there is none.
int LinearPriorAt(const Spans& spans, int pos)
{
  int prior = -1;
  for (int i = 0; i < static_cast<int>(spans.size()); ++i)
    if (spans[i].first <= pos)
      prior = i;
  return prior;
}

// The rule of Shift stated range by range: the last range starting at or
// before pos goes when pos does not lie behind its end; a deletion also takes
// every later range starting no further than the end of the deleted text;
// every other later range moves.
Spans ReferenceShift(const Spans& spans, int pos, int delta, bool& changed)
{
  // Only this one range can be hit by the change among those starting at or before pos; the ranges
  // before it are copied as they are.
  const int atChange = LinearPriorAt(spans, pos);
  Spans out;
  changed = false;
  for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
    const auto [s, e] = spans[i];
    if (s <= pos) {
      if (i == atChange && pos <= e)
        changed = true;
      else
        out.emplace_back(s, e);
    } else {
      // Set for a later range whether it moves or goes, and even when delta is 0, so a shift by
      // nothing counts as a change if a range starts behind pos.
      changed = true;
      // For a deletion, pos - delta is the end of the deleted text: pos 3 and delta -4 give 7, so
      // a range starting at 7 goes and one at 8 moves to 4.
      if (delta >= 0 || s > pos - delta)
        out.emplace_back(s + delta, e + delta);
    }
  }
  return out;
}

void FillRandomly(TRangeList& list, std::mt19937& rng, int adds)
{
  std::uniform_int_distribution<int> start(0, kTextLength - 1);
  std::uniform_int_distribution<int> length(1, 8);
  for (int i = 0; i < adds; ++i) {
    const int s = start(rng);
    // Add merges overlaps, so the list may end up with fewer ranges than were added. The length is
    // at least 1, which rules out empty ranges.
    list.Add(std::make_unique<TRange>(s, s + length(rng)));
  }
}

class RangeListAddTest : public testing::TestWithParam<bool> {};

TEST_P(RangeListAddTest, ListFilledByAddHoldsTheUnionSortedAndFreeOfOverlaps)
{
  const bool touch = GetParam();
  std::mt19937 rng(touch ? 11 : 12);
  std::uniform_int_distribution<int> start(0, kTextLength - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int round = 0; round < 200; ++round) {
    TRangeList list(touch);
    // The largest end is 119 + 12 = 131, so 136 flags are enough for the fills below.
    std::vector<bool> covered(kTextLength + 16, false);
    for (int step = 0; step < 25; ++step) {
      const int s = start(rng);
      const int e = s + length(rng);
      const int index = list.Add(std::make_unique<TRange>(s, e));
      std::fill(covered.begin() + s, covered.begin() + e, true);

      // These two have to stop the test, because the index is used right after them. The range
      // found there must hold the whole added span, whatever it was merged with.
      ASSERT_GE(index, 0);
      ASSERT_LT(index, list.Count());
      EXPECT_LE(list.Items(index)->StartPos, s);
      EXPECT_GE(list.Items(index)->EndPos, e);
      std::vector<bool> listed(covered.size(), false);
      for (int i = 0; i < list.Count(); ++i) {
        const TRange& r = *list.Items(i);
        ASSERT_LT(r.StartPos, r.EndPos);
        if (i > 0) {
          const int gapAfter = r.StartPos - list.Items(i - 1)->EndPos;
          // Where touching ranges are joined, at least one free position must remain between
          // neighbours; otherwise they may meet but not overlap.
          ASSERT_GE(gapAfter, touch ? 1 : 0) << "round " << round << " step " << step;
        }
        std::fill(listed.begin() + r.StartPos, listed.begin() + r.EndPos, true);
      }
      // Compared after each step, so a failure points at the very Add that lost or invented a
      // position.
      ASSERT_EQ(listed, covered) << "round " << round << " step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TouchMerges, RangeListAddTest, testing::Bool());

TEST(RangeListPropertyTest, CacheNeverChangesALookup)
{
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(-5, kTextLength + 15);
  std::uniform_int_distribution<int> action(0, 9);
  std::uniform_int_distribution<int> walk(1, 40);
  for (int round = 0; round < 50; ++round) {
    TRangeList list;
    FillRandomly(list, rng, 30);
    for (int step = 0; step < 200; ++step) {
      // Value 0 shifts, 1 adds a range, and values below 5 make a single lookup; from 5 on the
      // lookups walk forward over up to 40 positions.
      const int a = action(rng);
      if (a == 0) {
        // Edits leave a stale cache behind.
        list.Shift(pos(rng), std::uniform_int_distribution<int>(-10, 10)(rng));
      } else if (a == 1) {
        FillRandomly(list, rng, 1);
      }
      // Taken after the edit, so the model sees the same ranges as the lookups that follow.
      const Spans spans = SpansOf(list);
      int p = pos(rng);
      // A forward walk from a random point, the pattern the cache serves.
      for (int n = a < 5 ? 1 : walk(rng); n > 0; --n, ++p) {
        const int expected = LinearPriorAt(spans, p);
        ASSERT_EQ(list.PriorAt(p), expected) << "round " << round << " pos " << p;
        // The prior range covers p only if it also ends behind it; in a gap PriorAt still answers,
        // but RangeAt gives -1.
        const bool inside = expected != -1 && p < spans[expected].second;
        EXPECT_EQ(list.RangeAt(p), inside ? expected : -1);
      }
    }
  }
}

TEST(RangeListPropertyTest, ShiftMatchesTheRangeByRangeRule)
{
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pos(0, kTextLength + 5);
  std::uniform_int_distribution<int> delta(-15, 15);
  for (int round = 0; round < 300; ++round) {
    TRangeList list;
    FillRandomly(list, rng, 20);
    for (int edit = 0; edit < 5; ++edit) {
      const int p = pos(rng);
      const int d = delta(rng);
      bool changed = false;
      // Has to be computed before Shift, which changes the list in place.
      const Spans expected = ReferenceShift(SpansOf(list), p, d, changed);
      EXPECT_EQ(list.Shift(p, d), changed) << "round " << round << " Shift(" << p << ", " << d << ")";
      // Stops at the first difference, since the next of the five edits starts from this result.
      ASSERT_EQ(SpansOf(list), expected) << "round " << round << " Shift(" << p << ", " << d << ")";
    }
  }
}

// Painting asks, position by position, which ranges cover it and where that
// set changes next; the layers must answer as a scan over all ranges would.
TEST(RangeCollectionPropertyTest, RangesAtMatchesAScanOverAllRanges)
{
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> start(0, kTextLength - 1);
  std::uniform_int_distribution<int> length(1, 30);
  for (int round = 0; round < 30; ++round) {
    TRangeCollection ranges;
    Spans all;
    for (int i = 0; i < 40; ++i) {
      const int s = start(rng);
      const int e = s + length(rng);
      ranges.Add(std::make_unique<TRange>(s, e));
      all.emplace_back(s, e);
    }
    // Layers without overlap and a total equal to the number of ranges added show together that
    // nothing was merged or dropped. That matters because two equal ranges must both be kept.
    int held = 0;
    for (int l = 0; l < ranges.LayerCount(); ++l) {
      const Spans layer = SpansOf(*ranges.Layers(l));
      for (size_t i = 1; i < layer.size(); ++i)
        ASSERT_LE(layer[i - 1].second, layer[i].first) << "layer " << l;
      held += static_cast<int>(layer.size());
    }
    ASSERT_EQ(held, static_cast<int>(all.size()));

    // Ends reach at most 119 + 30 = 149, so the loop runs from before the first possible start to
    // behind the last possible end, where the expected next change is -1.
    for (int pos = -1; pos <= kTextLength + 30; ++pos) {
      Spans covering;
      int next = -1;
      for (const auto& [s, e] : all) {
        // A range ahead of pos changes the set at its start, a range covering pos at its end, and
        // one already passed no more. The smallest of these values is the next change.
        const int change = s > pos ? s : e > pos ? e : -1;
        if (change != -1 && (next == -1 || change < next))
          next = change;
        if (s <= pos && pos < e)
          covering.emplace_back(s, e);
      }
      std::vector<TRange*> found;
      ASSERT_EQ(ranges.RangesAt(found, pos), next) << "round " << round << " pos " << pos;
      Spans spans;
      for (const TRange* r : found)
        spans.emplace_back(r->StartPos, r->EndPos);
      // Found ranges come in layer order and the scan gives them in order of adding, so both are
      // sorted first. Equal ranges stay in the vectors as separate entries and are counted too.
      std::sort(spans.begin(), spans.end());
      std::sort(covering.begin(), covering.end());
      ASSERT_EQ(spans, covering) << "round " << round << " pos " << pos;
    }
  }
}

} // namespace
} // namespace zn
