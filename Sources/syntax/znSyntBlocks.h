#pragma once
// The block structure of an analysed text: text ranges opened and closed by
// block rules, line breaks, and the display ranges derived from them for
// painting and folding. Plus the change fixer that maps positions between
// the text the display ranges were computed for and the current one.
#include "text/znLists.h"
#include <cstdint>
#include <vector>

namespace zn {

class TSyntaxFormat;
class TTagBlockCondition;

// A block of the text between two tokens. Token indexes refer to the
// token list of the same results; StartPos is the start of token StartIdx
// and orders the ranges. EndIdx and EndCondIdx are -1 while it is open.
struct TTextRange
{
  int GetKey() const { return StartPos; }
  bool IsClosed() const { return EndIdx != -1; }
  // The number of ranges on the Parent chain.
  int Level() const
  {
    int level = 0;
    for (const TTextRange* p = Parent; p; p = p->Parent)
      ++level;
    return level;
  }

  TTagBlockCondition* Rule = nullptr;
  int StartIdx = 0;
  int EndIdx = -1;
  int IdentIdx = 0;
  int StartPos = 0;
  // The innermost open range when this one was added. A parent is always
  // added before its children and outlives them.
  TTextRange* Parent = nullptr;
  int StartCondIdx = 0;
  int EndCondIdx = -1;
  int Index = 0;
};

struct TLineBreak
{
  int TokenIndex;
  int Line;
  TTagBlockCondition* Rule;
};

// -- derived display ranges (positions are 0-based, end exclusive)

enum TStyledRangeFlag : uint8_t {
  srfHighlight = 1,      // the style colours whole lines
  srfOutOfRange = 2,     // shown while the caret is outside its zones
  srfInvertColors = 4,
  srfSubLexer = 8,       // a sub-lexer region's style
};

struct TStyledRange : TRange
{
  TStyledRange(int s, int e, TSyntaxFormat* style, uint8_t flags, const TTextRange* range)
    : TRange(s, e), Style(style), Flags(flags), Range(range) {}
  TSyntaxFormat* Style;
  uint8_t Flags;
  // Set for caret-dependent styles: shown only while this range is active.
  const TTextRange* Range;
};

// A caret zone: while the caret lies in it, Range is active.
struct TDynoRange : TRange
{
  TDynoRange(int s, int e, const TTextRange* range, const TTagBlockCondition* selectMinRule)
    : TRange(s, e), Range(range), SelectMinRule(selectMinRule) {}
  const TTextRange* Range;
  // The rule when it keeps only the innermost zone active.
  const TTagBlockCondition* SelectMinRule;
};

struct TCollapsibleRange : TRange
{
  TCollapsibleRange(int s, int e, int rangeIndex) : TRange(s, e), RangeIndex(rangeIndex) {}
  // Index of the text range in the list of all ranges.
  int RangeIndex;
};

struct TBlockStaple : TRange
{
  TBlockStaple(int s, int e, TTagBlockCondition* rule) : TRange(s, e), Rule(rule) {}
  TTagBlockCondition* Rule;
  // Horizontal position computed by the painter; -1 until then.
  int XPos = -1;
};

struct TLineBreakRange : TRange
{
  TLineBreakRange(int s, int e, TTagBlockCondition* rule) : TRange(s, e), Rule(rule) {}
  TTagBlockCondition* Rule;
};

// Every derived collection of one completed analysis.
struct TDerivedRanges
{
  TRangeCollection Styled;
  TRangeCollection Zones;
  TRangeCollection Collapsible;
  TRangeCollection Staples;
  TRangeCollection LineBreaks;
};

// One change of the text: Count > 0 inserted Count characters at Pos,
// Count < 0 deleted -Count characters from Pos.
struct TTextChangeInfo
{
  int Pos;
  int Count;
};

// The changes made since a set of derived ranges was computed, oldest
// first, so that their positions can be mapped to the current text and
// back.
class TChangeFixer
{
public:
  void Add(int pos, int count)
  {
    if (count != 0) {
      FChanges.push_back({pos, count});
      FMapsValid = false;
    }
  }
  void Clear()
  {
    FChanges.clear();
    FMapsValid = false;
  }
  bool Empty() const { return FChanges.empty(); }
  int Count() const { return int(FChanges.size()); }

  // A position inside inserted text maps to the insertion point.
  int CurToOld(int pos) const { return Map(false, pos); }
  // A position inside deleted text maps to the deletion point.
  int OldToCur(int pos) const { return Map(true, pos); }
  // Where the changed area ends in the current text.
  int ChangedEnd() const;

  // Both mappings composed over all changes: pieces sorted by Start, each
  // up to the next one's Start, mapping pos to pos + Value, or to Value
  // itself when Constant. Painting asks at every style boundary while typing
  // goes on and the changes pile up; a search then replaces the walk.
  struct TPiece
  {
    int64_t Start;
    bool Constant;
    int64_t Value;
  };

private:
  int Map(bool toCur, int pos) const;
  void BuildMaps() const;

  std::vector<TTextChangeInfo> FChanges;
  mutable std::vector<TPiece> FOldToCur;
  mutable std::vector<TPiece> FCurToOld;
  mutable bool FMapsValid = false;
};

} // namespace zn
