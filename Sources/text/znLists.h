#pragma once
// Position-sorted containers for everything attached to text: tokens, block
// ranges, staples, collapsed regions, sync ranges, marks. All positions are
// 0-based character offsets into the text buffer; a range is [StartPos,
// EndPos) with EndPos exclusive. Every lookup here is one binary search
// (SearchSorted), which the text buffer also uses to find a line by offset.
#include <iterator>
#include <memory>
#include <vector>

namespace zn {

// Result of a binary search: Found with the matching index, or not found with
// the index of the last item that lies before the key (-1 when none does).
struct TSearchResult
{
  bool Found = false;
  int Index = -1;
};

// Binary search over the indexes 0 .. count - 1. compare(i) is negative when
// item i lies before the key, positive when after it, 0 when it matches. The
// items must be ordered so that the negative answers come first and the
// positive ones last; with several matches, whichever the search meets first
// is returned.
template <class Compare>
TSearchResult SearchSorted(int count, Compare compare)
{
  if (count <= 0)
    return {false, -1};
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    // Unsigned so that the sum cannot overflow for very large counts.
    const int mid = static_cast<int>((static_cast<unsigned>(low) + static_cast<unsigned>(high)) / 2);
    const int c = compare(mid);
    if (c < 0)
      low = mid + 1;
    else if (c > 0)
      high = mid - 1;
    else
      return {true, mid};
  }
  int index = low < count ? low : count - 1;
  if (compare(index) > 0)
    --index;
  return {false, index};
}

// The same over a random-access container: compare(item, key).
template <class List, class Compare, class Key>
TSearchResult SearchSorted(const List& list, Compare compare, const Key& key)
{
  return SearchSorted(static_cast<int>(std::size(list)),
                      [&](int i) { return compare(list[i], key); });
}

// Base of every sorted item; the key orders it in its list. Copying is left
// to the concrete descendants so a base reference cannot slice.
struct TSortedItem
{
  TSortedItem() = default;
  virtual ~TSortedItem() = default;
  virtual int GetKey() const = 0;

protected:
  TSortedItem(const TSortedItem&) = default;
  TSortedItem& operator=(const TSortedItem&) = default;
};

// A span of text [StartPos, EndPos); descendants add their own fields.
struct TRange : TSortedItem
{
  TRange(int startPos, int endPos) : StartPos(startPos), EndPos(endPos) {}
  TRange(const TRange&) = default;
  TRange& operator=(const TRange&) = default;
  int GetKey() const override { return StartPos; }

  int StartPos;
  int EndPos;
};

// Items ascending by GetKey (equal keys in any order). An owning list destroys
// its items when they are deleted or the list goes; a non-owning one only
// references them.
class TSortedList
{
public:
  explicit TSortedList(bool ownsItems);
  TSortedList(const TSortedList&) = delete;
  TSortedList& operator=(const TSortedList&) = delete;
  virtual ~TSortedList() = default;

  bool OwnsItems() const { return FOwnsItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TSortedItem* Items(int index) const;

  // Inserts item by its key and returns its index; an item with a key equal
  // to existing ones goes behind the one the search met. An owning list
  // takes ownership, also when Add fails.
  int Add(TSortedItem* item);
  // The item with this key, else the last item with a smaller key, else -1.
  int PriorAt(int key) const;
  // An item with exactly this key, else -1 / null.
  int IndexOf(int key) const;
  TSortedItem* Find(int key) const;
  void Delete(int index);
  void Clear();

private:
  // Destroys the item only when the list owns it.
  struct TItemDeleter
  {
    bool Owns = true;
    void operator()(TSortedItem* item) const
    {
      if (Owns)
        delete item;
    }
  };
  using TItemPtr = std::unique_ptr<TSortedItem, TItemDeleter>;

  bool FOwnsItems;
  std::vector<TItemPtr> FItems;
};

// Owned ranges ascending by StartPos. Filled through Add, the list is free of
// overlaps: for neighbours a, b, b.StartPos >= a.EndPos (and > with
// TouchMerges). Lookups cache the last answer, so walking forward through the
// text costs constant time per step; the cache is only a hint and never
// changes an answer. Not safe for concurrent readers (the cache is written
// by lookups).
class TRangeList
{
public:
  explicit TRangeList(bool touchMerges = false);
  TRangeList(const TRangeList&) = delete;
  TRangeList& operator=(const TRangeList&) = delete;
  virtual ~TRangeList();

  // Range i absorbs range i + 1: its EndPos becomes the larger of both and
  // range i + 1 is destroyed. Returns i.
  virtual int MergeWithNext(int index);
  // Adds range, merging it with every range it overlaps (touching ones too
  // with TouchMerges), and returns the index of the range that now covers
  // it. The added object may have been destroyed by the merge: use the
  // returned index, never the object.
  virtual int Add(std::unique_ptr<TRange> range);
  virtual void Clear();
  // Drops every range at or behind pos (the one containing pos included) and
  // returns the earliest position from which ranges are gone. With a target,
  // the target is cleared and receives the dropped ranges in order, owned
  // and uncopied.
  virtual int ClearFrom(int pos, TRangeList* target = nullptr);

  bool TouchMerges() const { return FTouchMerges; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TRange* Items(int index) const;
  void Delete(int index);

  // The range containing pos, else the last one starting at or before pos,
  // else -1.
  int PriorAt(int pos) const;
  // The range containing pos, else -1.
  int RangeAt(int pos) const;
  // The range containing pos, else the first one starting after it, else -1.
  int NextAt(int pos) const;

  // Inserts range only when it overlaps no range (strictly, whatever
  // TouchMerges says). Accepted: the list owns it and range becomes null.
  // Refused: range stays with the caller untouched.
  bool TryInsert(std::unique_ptr<TRange>& range);
  // Adjusts to a text change at pos: delta > 0 inserted, delta < 0 deleted.
  // The range holding pos (or ending or starting there) is dropped, with a
  // deletion also every range starting inside or right at the end of the
  // deleted text; the ranges behind move by delta. False when nothing lies
  // at or behind pos.
  bool Shift(int pos, int delta);
  // Deletes the ranges that overlap [start, end) and returns how many.
  int DeleteFromOverlap(int start, int end);

protected:
  void Insert(int index, std::unique_ptr<TRange> range);
  bool Overlaps(const TRange& before, const TRange& after) const;

private:
  void CheckIndex(int index) const;
  void Erase(int first, int last);
  // Debug builds check the order and disjointness of index and its
  // neighbours after every change that places a range.
  void AssertPlaced(int index) const;

  bool FTouchMerges;
  std::vector<std::unique_ptr<TRange>> FItems;
  mutable int FCache = -1;
};

// Overlapping ranges held in layers: each layer is a TRangeList without
// TouchMerges, free of overlaps, and a range sits in the first layer where it
// overlaps nothing.
class TRangeCollection
{
public:
  TRangeCollection() = default;
  TRangeCollection(const TRangeCollection&) = delete;
  TRangeCollection& operator=(const TRangeCollection&) = delete;

  void Add(std::unique_ptr<TRange> range);
  // Appends the ranges covering pos (at most one per layer, in layer order)
  // and returns the next position where that set changes, -1 when no layer
  // has a range at or after pos.
  int RangesAt(std::vector<TRange*>& result, int pos) const;
  // Appends, layer by layer, the ranges that cover or start in [start, end);
  // the result is not sorted across layers.
  void RangesIn(std::vector<TRange*>& result, int start, int end) const;
  void Clear() { FLayers.clear(); }
  int LayerCount() const { return static_cast<int>(FLayers.size()); }
  TRangeList* Layers(int index) const;

private:
  std::vector<std::unique_ptr<TRangeList>> FLayers;
};

} // namespace zn
