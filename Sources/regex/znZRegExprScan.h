#pragma once
// Internal to the regex unit: expressions of the shape "leaves, then a lazy
// loop of one code unit, then what ends it" (a comment body up to its
// closing mark, a quoted text up to its quote), recognised at compile time
// and matched forwards by one scan loop instead of the machine. The loop
// stops at the first position where the end matches, exactly as the
// machine's lazy loop does, and leaves the same group spans.
//
// Shape, all of it the root's single alternative:
//   P1 .. Pk   leaves of one code unit, each exactly once (k >= 0)
//   L*?        a lazy, unbounded loop (any LoopMin) of a one-unit leaf
//   End        either more one-unit leaves, each exactly once, or one group,
//              exactly once, whose alternatives are each such leaves or a
//              lone end-of-text or end-of-line anchor.
// With nothing behind End, every attempt at End is Complete or Fail, never
// Partial, which is what lets a scan decide it from the units alone.
#include "regex/znZRegExprProgram.h"
#include <memory>
#include <vector>

namespace zn::regex_detail {

struct TScanAlt
{
  // Instructions of the leaves in order; empty for an anchor.
  std::vector<int32_t> Units;
  TInstKind Anchor = ikChar; // ikTextEnd or ikLineEnd when Units is empty
};

struct TScanPlan
{
  std::vector<int32_t> Prefix;
  int32_t Loop = -1;
  int LoopMin = 0;
  std::vector<TScanAlt> Alts;
  // The group slot the end records into, -1 when the end is a plain run.
  int32_t EndSlot = -1;
  // Units below 256 that the loop consumes and where no alternative of the
  // end can begin: the scan passes them without a closer look.
  TBitmap256 Pass;
  bool UsesClasses = false;
};

// A unit that every forward match must consume within a short window
// after its start: the root's single alternative holds a leaf of one unit,
// exactly once, and what stands before it consumes between Min and Max
// units (an optional prefix such as «(u8|u|L)?» before a quote). A start
// where no unit of the window is in the leaf's set cannot match, and is
// rejected without the machine. Only leaves behind something other than
// plain leaves qualify: leading leaves are the prefix precheck's.
struct TWindowCheck
{
  int32_t Leaf = -1;
  int Min = 0;
  int Max = 0;
  bool UsesClasses = false;
};
constexpr int MaxWindow = 8;

// The plan of a compiled expression, or null when it has another shape.
std::unique_ptr<TScanPlan> MakeScanPlan(const TreRootNode& root, const TProgram& prog);
// The window check of a compiled expression, or null when there is none.
std::unique_ptr<TWindowCheck> MakeWindowCheck(const TreRootNode& root, const TProgram& prog);
// Whether the check rules out a forward match at the 1-based p.
bool WindowRejects(const TWindowCheck& check, const TProgram& prog, const TTextView& text, int p);

// Matches forwards at the 1-based p on len contiguous units: answers the end
// of the match, -1 for none; endStart and endEnd receive the span of the end
// part.
int RunScanPlan(const TScanPlan& plan, const TProgram& prog, const char16_t* t, int len, int p, int& endStart, int& endEnd);

} // namespace zn::regex_detail
