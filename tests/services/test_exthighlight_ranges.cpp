// The found ranges move lazily with edits; every answer must be the one the
// plain range list gives after moving all its ranges at once.
#include "services/znExtHighlight.h"
#include <gtest/gtest.h>
#include <random>

using namespace zn;

namespace {

std::vector<std::pair<int, int>> Spans(const TRangeList& list)
{
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < list.Count(); ++i)
    out.emplace_back(list.Items(i)->StartPos, list.Items(i)->EndPos);
  return out;
}

// Reads through StartOf and EndOf rather than Items, because Items would apply the pending move
// and the comparison would no longer test the lazy state.
std::vector<std::pair<int, int>> Spans(const TFoundRanges& list)
{
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < list.Count(); ++i)
    out.emplace_back(list.StartOf(i), list.EndOf(i));
  return out;
}

TEST(FoundRanges, LazyMovesAgreeWithTheRangeList)
{
  // A fixed seed repeats the same edits in every run, so a reported round and edit can be
  // reproduced.
  std::mt19937 random(23);
  for (int round = 0; round < 200; ++round) {
    TRangeList reference(false);
    TFoundRanges found;
    // Starts lie 3 to 11 apart and lengths are 1 to 3, so neighbours may touch but do not overlap.
    for (int start = 1; start < 400; start += 3 + int(random() % 9)) {
      const int end = start + 1 + int(random() % 3);
      reference.Add(std::make_unique<TRange>(start, end));
      found.Add(std::make_unique<THltRange>(start, end, -1));
    }
    for (int edit = 0; edit < 60; ++edit) {
      const int pos = int(random() % 450);
      // Inserts 1 to 4 characters or deletes 1 to 6; zero does not occur.
      const int delta = int(random() % 2) ? 1 + int(random() % 4) : -1 - int(random() % 6);
      reference.Shift(pos, delta);
      found.Shift(pos, delta);
      ASSERT_EQ(Spans(found), Spans(reference)) << "round " << round << " edit " << edit;
      const int probe = int(random() % 450);
      ASSERT_EQ(found.RangeAt(probe), reference.RangeAt(probe)) << probe;
      ASSERT_EQ(found.NextAt(probe), reference.NextAt(probe)) << probe;
      if (edit % 7 == 0) {
        // Handing out an item applies the pending move; nothing changes.
        if (found.Count() > 0) {
          ASSERT_EQ(found.Items(found.Count() - 1)->EndPos, reference.Items(reference.Count() - 1)->EndPos);
        }
        const int s = int(random() % 450);
        // The plain list needs the overlapped ranges removed by hand first, while TFoundRanges
        // does this inside Add.
        reference.DeleteFromOverlap(s, s + 2);
        reference.Add(std::make_unique<TRange>(s, s + 2));
        found.Add(std::make_unique<THltRange>(s, s + 2, -1));
        ASSERT_EQ(Spans(found), Spans(reference)) << "an added range replaces those it overlaps";
      }
    }
  }
}

} // namespace
