#pragma once
// The found ranges of an external highlighter: owned, ascending by start and
// free of overlaps. An edit moves the ranges behind it lazily, as the text
// buffer moves its line starts: the items from FStep on store positions
// FDelta short of their true ones, so a keystroke costs time in proportion
// to its distance from the previous one, not to the number of ranges
// behind it. Lookups answer true positions; everything that hands out items
// or changes the list applies the pending move first.
// Invariant: 0 <= FStep <= Count(); FDelta == 0 when FStep == Count();
// every item has StartPos < EndPos.
#include "text/znLists.h"
#include <memory>
#include <vector>

namespace zn {

// A found range; StyleIndex -1 paints it with the highlighter's Style.
struct THltRange : TRange
{
  THltRange(int startPos, int endPos, int styleIndex) : TRange(startPos, endPos), StyleIndex(styleIndex) {}
  int StyleIndex;
};

class TFoundRanges
{
public:
  TFoundRanges();
  ~TFoundRanges();
  TFoundRanges(const TFoundRanges&) = delete;
  TFoundRanges& operator=(const TFoundRanges&) = delete;

  int Count() const { return int(FItems.size()); }
  int StartOf(int index) const { return Stored(index).StartPos + Pending(index); }
  int EndOf(int index) const { return Stored(index).EndPos + Pending(index); }
  int StyleIndexOf(int index) const;
  // The item with its true positions.
  THltRange* Items(int index) const;

  // The range containing pos, else -1; or else the first one after pos.
  int RangeAt(int pos) const;
  int NextAt(int pos) const;

  // Inserts the range in order after dropping every range it overlaps.
  void Add(std::unique_ptr<THltRange> range);
  void Delete(int index) { Erase(index, index + 1); }
  void Clear();
  // A text change at pos, delta > 0 inserted, < 0 deleted: the range
  // holding pos (or ending or starting there) is dropped, with a deletion
  // also every range starting inside or right at the end of the deleted
  // text; the ranges behind move by delta.
  void Shift(int pos, int delta);

private:
  const THltRange& Stored(int index) const;
  int Pending(int index) const { return index >= FStep ? FDelta : 0; }
  // The last range starting at or before pos, else -1.
  int PriorAt(int pos) const;
  void Erase(int first, int last);
  // Moves the items from index on by delta.
  void MoveFrom(int index, int delta);
  void Normalize() const;
  static void Move(THltRange& range, int delta);

  mutable std::vector<std::unique_ptr<THltRange>> FItems;
  mutable int FStep = 0;
  mutable int FDelta = 0;
};

} // namespace zn
