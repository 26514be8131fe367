#pragma once
// Internal to the regex unit: the instruction array that a compiled tree is
// flattened into, the character tables behind the leaf tests, and the match
// scratch. Instructions are numbered in pre-order (a group before its
// alternatives, a node's subtree before what follows it), so every
// continuation, first alternative and look-around body has a larger index
// than the instruction that reaches it; the stack depth is computed from
// that order at compile time.
#include "regex/znZRegExpr.h"
#include "regex/znZRegExprTree.h"
#include "text/znUnicode.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace zn {
class TznRegExpr;
}

namespace zn::regex_detail {

// Fail < Partial < Complete.
enum TOutcome : uint8_t { oFail = 0, oPartial = 1, oComplete = 2 };

struct TBitmap256
{
  uint64_t W[4] = {0, 0, 0, 0};
  bool Test(unsigned c) const { return (W[c >> 6] >> (c & 63)) & 1; }
  void Set(unsigned c) { W[c >> 6] |= uint64_t(1) << (c & 63); }
  void SetAll() { W[0] = W[1] = W[2] = W[3] = ~uint64_t(0); }
  void Or(const TBitmap256& o) { for (int i = 0; i < 4; ++i) W[i] |= o.W[i]; }
};

enum TInstKind : uint8_t {
  // consuming leaves
  ikChar, ikCharI, ikCharIU, ikSet, ikAnyChar, ikAnyButLB, ikClass, ikLineBreak, ikRef,
  // zero-width leaves
  ikLineStart, ikLineEnd, ikTextStart, ikTextEnd, ikWordB, ikNotWordB,
  // with bodies
  ikZeroWidth, ikGroup,
};

enum TInstFlag : uint8_t {
  ifLast = 1,        // the last element of its group: records the group's span
  ifNonGreedy = 2,
  ifIgnoreCase = 4,
  ifNegative = 8,    // look-around
  ifBehind = 16,     // look-around
};

struct TInst
{
  TInstKind Kind;
  uint8_t Flags = 0;
  char16_t Ch = 0;       // literal, upper case letter for ikCharIU, class letter
  int32_t LoopMin = 1;
  int32_t LoopMax = 1;   // -1 unbounded; 0 also never stops the loop
  int32_t Cont = -1;     // the continuation, -1 for nothing
  int32_t OwnerSlot = -1;// group slot that a last element records into
  int32_t Slot = -1;     // a group's own slot; a back reference's group slot
  int32_t Aux = -1;      // group: first entry in Alts; look-around: body start (-1 empty); set: index in Sets
  int32_t AuxCount = 0;  // group: number of alternatives
  char16_t Cand[4] = {0, 0, 0, 0}; // ikCharI: the code units whose upper case is the literal
  bool IsLeaf() const { return Kind < ikZeroWidth; }
};

struct TSetData
{
  TBitmap256 Low;        // answers for code units < 256 with built-in classes, case applied
  bool IgnoreCase = false;
  bool Negated = false;
  bool HasClasses = false;
  std::vector<std::pair<char16_t, char16_t>> Ranges;
  std::vector<char16_t> Classes;
  std::vector<char16_t> Chars;
};

// The first-character filter: a match at pos must consume the code unit at
// pos (backwards: before pos), and that unit must be in the set. Enabled
// only when the expression cannot match without consuming.
struct TFirstSet
{
  TBitmap256 Low;
  bool High = false;        // some unit >= 256 may start a match
  bool UsesClasses = false; // built from class tests: void while a ClassTestHook is installed
  bool Nullable = true;
};

// What the unit at pos (backwards: before pos) decides without matching,
// when it lies outside Set. Fail: MatchElement answers Fail, pos stays and
// no group span changes (the chain can consume nothing and nothing before
// its first consuming element can match or record). Complete: a chain of
// optional elements up to the end of the expression: MatchElement answers
// Complete, pos stays, and only RecordSlot (the chain's last element's
// group, -1 for none) records pos. Alt: a group's MatchForward fails.
struct TGuard
{
  TBitmap256 Low;
  bool Valid = false;
  bool High = false;
  bool UsesClasses = false;
  int32_t RecordSlot = -1;
  bool Rejects(char16_t c, bool hasUnit, bool hook) const
  {
    if (!hasUnit)
      return true;
    if (c < 256 ? Low.Test(c) : High)
      return false;
    return !(UsesClasses && hook);
  }
};

struct TGuards
{
  TGuard Fail;
  TGuard Complete;
  TGuard Alt;
  bool Any = false;
};

// A width-1 leaf as a set of code units: Low answers below 256 exactly
// (built-in classes; a code 0 where matching treats it as the end), High
// says what units >= 256 do: 0 never match, 1 always, 2 ask the leaf.
// Void for other leaves, and for class-built ones while a hook is set.
struct TUnitSet
{
  TBitmap256 Low;
  uint8_t High = 2;
  bool UsesClasses = false;
  bool Valid = false;
};

// Whether the outcome of MatchElement (inst, pos) may be remembered during
// one match, and the group slots its calls can write. Without back
// references a span is read only by its own group's MatchForward, after
// that call has set it afresh, so MatchElement depends on (inst, pos)
// alone: its outcome, the position it leaves, and the final Start and End
// it leaves in the slots it can reach: the groups its chain of
// continuations leaves (their last elements record there) and the groups
// on that chain with every group nested in them. A group's MatchForward
// that takes no alternative puts its span back, and so counts as no write.
// Look-around bodies write only slots of their own groups, which nothing
// outside reads.
//
// Sweep: an unbounded loop of a one-unit leaf (greedy, or lazy when it is
// not the last of its group). Its passes from pos are the first pass from
// pos followed by the passes from the next position of the same run; for a
// greedy loop the last pass that is not Fail decides, for a lazy one the
// first that gives a result, so one walk from the run's far end back to pos
// (or from pos alone, when the next start is remembered) settles and
// remembers every start in between, each with one call of what follows.
// A last element records its group's end at each pass and, at its end,
// where its latest Complete pass began; after a Partial pass it repeats
// from where that pass left, and then its starts before that pass run
// their passes. Spans that far passes wrote and the outcome from pos does
// not depend on (a lazy loop's) are put back.
constexpr int MaxMemoSlots = 4;
struct TMemoInfo
{
  bool Usable = false;
  bool Sweep = false;
  int8_t SlotCount = 0;
  int32_t Slots[MaxMemoSlots] = {-1, -1, -1, -1};
};

struct TProgram
{
  std::vector<TInst> Insts;  // 0 is the root
  std::vector<int32_t> Alts; // first instruction of each alternative (-1 never occurs: empty ones are dropped)
  std::vector<TSetData> Sets;
  int SlotCount = 1;
  int StackDepth = 1;
  int GroupCount = 1;        // numbered groups, root included
  std::vector<int32_t> GroupSlots; // slot of each numbered group
  TFirstSet First;
  std::vector<TGuards> Guards; // by instruction
  std::vector<TUnitSet> Units; // by instruction
  bool NeedsFoldTable = false;
  // When the root has one alternative: its first element and how many of
  // its leading elements are 1..1 leaves other than back references (all
  // of them must match in order for any match: the prefix precheck).
  // Linear: every element is a leaf and all but the last are 1..1, so the
  // plain algorithm reduces to testing them in order and then running the
  // last one's loop, which nothing follows.
  std::vector<TMemoInfo> Memo; // by instruction
  bool MemoAny = false;        // some instruction's outcomes may be remembered
  int SoleFirst = -1;
  int PrefixCount = 0;
  int SoleCount = 0;
  bool Linear = false;
};

// Frames of the explicit-stack matcher. One struct serves both frame kinds:
// MatchElement frames (Stage < stGroupAfterAlt) and group frames.
struct TFrame
{
  int32_t Inst;
  uint8_t Stage;
  uint8_t R;          // ME: outcome of the last MatchForward; group: best
  uint8_t Result;     // ME: result so far
  int32_t Start;      // ME: start; group: entry
  int32_t Count;      // ME: repetitions; group: alternative index
  int32_t Keep;       // ME: keep; group: saved Start
  int32_t GroupEnd;   // ME: groupEnd; group: saved End
  int32_t Here;       // ME: here
  int32_t Before;     // ME: pos before a repetition
  int64_t W0;         // ME: the span-write count when the frame began (sweep: when the pass began); group: saved Start stamp
  int64_t W1;         // group: saved End stamp
  int32_t Res[2 * MaxMemoSlots]; // sweep: the Start and End values left in the memo slots
  int32_t Saved[2 * MaxMemoSlots];      // sweep: the memo slots' values before it
  int64_t SavedStamps[2 * MaxMemoSlots]; // sweep: and their stamps
};

// A remembered MatchElement: key (Inst, Pos) of the match numbered Gen;
// its outcome, the position it left, and the values it left in the slots
// of its TMemoInfo: Res[2i] the Start and Res[2i + 1] the End of slot i,
// each where its bit is set in Written.
struct TMemoEntry
{
  uint32_t Gen = 0;
  int32_t Inst = 0;
  int32_t Pos = 0;
  int32_t End = 0;
  int32_t Res[2 * MaxMemoSlots] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t GroupEnd = 0; // a last element: where its latest Complete pass began, 0 for none
  uint8_t Outcome = 0;
  uint8_t Written = 0;
};

// The remembered outcomes of one match: an open-addressing table whose
// entries belong to the match numbered Gen, so a new match empties it by
// counting up. Grows by doubling up to MaxMemoEntries; once full it
// remembers nothing more and the step budget bounds the match. A table
// grown past KeptMemoEntries is released after its match, so an expression
// keeps at most that much between matches.
constexpr int MaxMemoEntries = 1 << 18;
constexpr int KeptMemoEntries = 1 << 12;
struct TMemo
{
  std::vector<TMemoEntry> Table; // size a power of 2, or empty before first use
  uint32_t Gen = 0;
  int Count = 0;
  void Begin();
  void End()
  {
    if (int(Table.size()) > KeptMemoEntries)
      std::vector<TMemoEntry>().swap(Table);
  }
  const TMemoEntry* Find(int inst, int pos) const;
  // Answers the entry to fill, or null when the table is full.
  TMemoEntry* Insert(int inst, int pos);
};

struct TScratch
{
  std::vector<int32_t> Starts;
  std::vector<int32_t> Ends;
  std::vector<TFrame> Stack;
  // Per slot, 2 slot for Start and 2 slot + 1 for End: the value of Writes
  // when it was last written; Writes counts the writes of every match, so a
  // frame tells the spans written since it began from the others.
  std::vector<int64_t> Stamps;
  int64_t Writes = 0;
  TMemo Memo;
};

// ---- character tables (built once per process) ----


struct TCaseTables
{
  std::array<char16_t, 256> Upper;
  // (upper, unit) for every unit whose upper case differs from itself, by upper.
  std::vector<std::pair<char16_t, char16_t>> Preimages;
  // units >= 256 whose upper case is below 256
  std::vector<char16_t> HighToLow;
};
const TCaseTables& CaseTables();

inline char16_t UpperOf(char16_t c)
{
  if (c < 128)
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  if (c < 256)
    return CaseTables().Upper[c];
  return WideUpperCase(c);
}

// All units whose upper case is u.
std::vector<char16_t> UnitsWithUpper(char16_t u);

inline bool IsLineBreakUnit(char16_t c)
{
  return (c >= 10 && c <= 13) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Built-in class tests; letters outside the known set answer false.
bool BuiltinClassTest(char16_t letter, char16_t c);
const TBitmap256* BuiltinClassTable(char16_t letter); // null for unknown letters
bool ClassHasHighMembers(char16_t letter);
bool IsWordUnit(char16_t c);

// Back references ignoring case compare after conversion to the system's
// narrow code page, folding ASCII letters only.
char16_t BackRefFold(char16_t c);

bool SetMember(const TSetData& set, char16_t c);

// Whether the width-1 leaf in with unit set u consumes the unit c that is
// there: the set answers below 256, the leaf's own test above.
inline bool HighUnitMatches(const TInst& in, const TSetData* sets, char16_t c)
{
  switch (in.Kind) {
  case ikChar: return c == in.Ch;
  case ikCharI: return c == in.Cand[0] || c == in.Cand[1] || c == in.Cand[2] || c == in.Cand[3];
  case ikCharIU: return UpperOf(c) == in.Ch;
  case ikSet: return SetMember(sets[in.Aux], c);
  case ikClass: return TznRegExpr::ClassTest(in.Ch, c);
  case ikAnyButLB: return !IsLineBreakUnit(c);
  default: return true;
  }
}

[[gnu::always_inline]] inline bool UnitMatches(const TUnitSet& u, const TInst& in, const TSetData* sets, char16_t c)
{
  return c < 256 ? u.Low.Test(c) : (u.High == 1 || (u.High == 2 && HighUnitMatches(in, sets, c)));
}

// Reads the value of a \x escape at p (just after the "x"): {hex} or two
// characters; raises the parser's errors. Shared by the parser and Substitute.
char16_t ReadHexEscape(const char16_t* e, int len, int& p);

} // namespace zn::regex_detail
