// Scan loops for lazy "anything up to an end mark" expressions.
#include "regex/znZRegExprScan.h"
#include "regex/znZRegExpr.h"
#include <algorithm>

namespace zn::regex_detail {

namespace {

// The instruction a node was compiled into, or null.
const TInst* InstOf(const TRENodeBase& n, const TProgram& prog)
{
  // The bounds test turns an Index of -1, which a node has before it is compiled, into null, so
  // callers test this result before they index Units or Insts with it.
  return n.Index >= 0 && size_t(n.Index) < prog.Insts.size() ? &prog.Insts[size_t(n.Index)] : nullptr;
}

// A leaf of one code unit: its unit set is exact.
bool IsUnitLeaf(const TRENodeBase& n, const TProgram& prog)
{
  return InstOf(n, prog) && prog.Units[size_t(n.Index)].Valid;
}

bool Once(const TRENodeBase& n) { return n.LoopMin == 1 && n.LoopMax == 1; }

// An end-of-text or end-of-line anchor, once: its kind, else ikChar.
TInstKind EndAnchor(const TRENodeBase& n, const TProgram& prog)
{
  const TInst* in = InstOf(n, prog);
  // ikChar doubles as the answer for "no such anchor", so callers compare against it and never
  // treat it as a literal.
  if (!in || !Once(n) || (in->Kind != ikTextEnd && in->Kind != ikLineEnd))
    return ikChar;
  return in->Kind;
}

// Whether the leaf of instruction k consumes c (the same answers as the
// machine's leaf test for a unit that is there).
[[gnu::always_inline]] inline bool Takes(const TProgram& prog, int32_t k, char16_t c)
{
  return UnitMatches(prog.Units[size_t(k)], prog.Insts[size_t(k)], prog.Sets.data(), c);
}

// Appends one alternative of the end to the plan, or answers false and leaves plan.Alts as it was.
// An anchor is stored with no Units, and that emptiness is what AltEnd and the stop set in
// MakeScanPlan test for.
bool AddAlt(const TRENodeBase* const* nodes, size_t count, const TProgram& prog, TScanPlan& plan)
{
  TScanAlt alt;
  if (count == 1 && EndAnchor(*nodes[0], prog) != ikChar) {
    alt.Anchor = EndAnchor(*nodes[0], prog);
    plan.Alts.push_back(std::move(alt));
    return true;
  }
  if (count == 0)
    return false; // an empty alternative answers Partial
  for (size_t i = 0; i < count; ++i) {
    // AltEnd steps one unit per entry, so a leaf with any other loop count cannot be expressed
    // here.
    if (!IsUnitLeaf(*nodes[i], prog) || !Once(*nodes[i]))
      return false;
    alt.Units.push_back(nodes[i]->Index);
  }
  plan.Alts.push_back(std::move(alt));
  return true;
}

std::vector<const TRENodeBase*> NodesOf(const TreListNodeBase& list)
{
  std::vector<const TRENodeBase*> out;
  for (const auto& n : list.Nodes)
    out.push_back(n.get());
  return out;
}

// q is 1-based and stands before t[q - 1]; len + 1 is the end of the text, and a zero unit counts
// as an end too. The gap inside a CR LF pair is no line end: in "a\r\nb" q = 2 answers true and q
// = 3 false.
bool AtLineEnd(const char16_t* t, int len, int q)
{
  if (q < 1 || q > len + 1)
    return false;
  // The length test must come first, since at q = len + 1 there is no unit to read.
  if (q == len + 1 || t[q - 1] == 0)
    return true;
  const char16_t c = t[q - 1];
  return c == 13 || (c == 10 && (q == 1 || t[q - 2] != 13));
}

// The end of alternative alt when it matches at q, else -1.
int AltEnd(const TScanAlt& alt, const TProgram& prog, const char16_t* t, int len, int q)
{
  if (alt.Units.empty()) {
    if (alt.Anchor == ikTextEnd)
      return q == len + 1 || (q <= len && t[q - 1] == 0) ? q : -1;
    return AtLineEnd(t, len, q) ? q : -1;
  }
  int at = q;
  for (const int32_t k : alt.Units) {
    if (at > len || !Takes(prog, k, t[at - 1]))
      return -1;
    ++at;
  }
  return at;
}

} // namespace

std::unique_ptr<TScanPlan> MakeScanPlan(const TreRootNode& root, const TProgram& prog)
{
  if (root.Nodes.size() != 1)
    return nullptr;
  const std::vector<const TRENodeBase*> seq = NodesOf(*root.Branch(0));
  auto plan = std::make_unique<TScanPlan>();
  size_t i = 0;
  // Takes the longest run of plain leaves; the node that stops it has to be the lazy loop, or
  // there is no plan.
  while (i < seq.size() && IsUnitLeaf(*seq[i], prog) && Once(*seq[i]))
    plan->Prefix.push_back(seq[i++]->Index);
  if (i >= seq.size())
    return nullptr;
  const TRENodeBase& loop = *seq[i++];
  if (!IsUnitLeaf(loop, prog) || !loop.NonGreedy || loop.LoopMax != -1 || loop.LoopMin < 0)
    return nullptr;
  plan->Loop = loop.Index;
  plan->LoopMin = loop.LoopMin;
  if (i >= seq.size())
    return nullptr;
  if (seq.size() - i == 1 && seq[i]->Kind == nkSubExpr) {
    const auto& group = static_cast<const TreSubExpr&>(*seq[i]);
    // Slot 0 belongs to the root, whose span MatchScan writes itself, so a usable end group has a
    // slot above 0.
    if (!Once(group) || group.Index < 0 || prog.Insts[size_t(group.Index)].Slot <= 0)
      return nullptr;
    for (size_t b = 0; b < group.Nodes.size(); ++b) {
      const std::vector<const TRENodeBase*> alt = NodesOf(*group.Branch(b));
      if (!AddAlt(alt.data(), alt.size(), prog, *plan))
        return nullptr;
    }
    plan->EndSlot = prog.Insts[size_t(group.Index)].Slot;
  } else if (!AddAlt(seq.data() + i, seq.size() - i, prog, *plan)) {
    return nullptr;
  }
  // Units that end the loop or may begin an end.
  TBitmap256 stop;
  // Only the first unit of an alternative matters, as the scan asks just whether an end could
  // begin here. The set may be too wide: LF is in it even though LF after CR ends no line. That
  // costs one AltEnd call and changes no result.
  for (const TScanAlt& alt : plan->Alts) {
    if (alt.Units.empty()) {
      stop.Set(0);
      if (alt.Anchor == ikLineEnd) {
        stop.Set(10);
        stop.Set(13);
      }
    } else {
      stop.Or(prog.Units[size_t(alt.Units[0])].Low);
    }
  }
  // One class-built leaf anywhere marks the whole plan, because its Low table holds built-in
  // answers that an installed hook may contradict.
  auto uses = [&](int32_t k) { plan->UsesClasses |= prog.Units[size_t(k)].UsesClasses; };
  for (const int32_t k : plan->Prefix)
    uses(k);
  uses(plan->Loop);
  for (const TScanAlt& alt : plan->Alts)
    for (const int32_t k : alt.Units)
      uses(k);
  const TBitmap256& loopUnits = prog.Units[size_t(plan->Loop)].Low;
  for (int w = 0; w < 4; ++w)
    plan->Pass.W[w] = loopUnits.W[w] & ~stop.W[w];
  return plan;
}

int RunScanPlan(const TScanPlan& plan, const TProgram& prog, const char16_t* t, int len, int p, int& endStart, int& endEnd)
{
  int q = p;
  for (const int32_t k : plan.Prefix) {
    if (q > len || !Takes(prog, k, t[q - 1]))
      return -1;
    ++q;
  }
  // These passes are compulsory, so an end lying inside them is not noticed.
  for (int n = 0; n < plan.LoopMin; ++n) {
    if (q > len || !Takes(prog, plan.Loop, t[q - 1]))
      return -1;
    ++q;
  }
  for (;;) {
    // Units that only the loop takes.
    while (q <= len && t[q - 1] < 256 && plan.Pass.Test(t[q - 1]))
      ++q;
    // The first alternative that matches wins, even if a later one would be longer. This runs at q
    // = len + 1 too, which is where an end-of-text anchor can still match.
    for (const TScanAlt& alt : plan.Alts) {
      const int end = AltEnd(alt, prog, t, len, q);
      if (end >= 0) {
        endStart = q;
        endEnd = end;
        return end;
      }
    }
    if (q > len || !Takes(prog, plan.Loop, t[q - 1]))
      return -1;
    ++q;
  }
}

namespace {

constexpr int kUnbounded = 1 << 20;

struct TWidth
{
  int Min = 0;
  int Max = 0;
};

// Sums and products are formed in 64 bits and then capped, so long sequences and large loop counts
// cannot overflow int.
int Capped(int64_t n) { return n >= kUnbounded ? kUnbounded : int(n); }

TWidth WidthOf(const TRENodeBase& n, const TProgram& prog);

TWidth WidthOfSequence(const TreListNodeBase& branch, const TProgram& prog)
{
  TWidth w;
  for (const auto& e : branch.Nodes) {
    const TWidth d = WidthOf(*e, prog);
    w.Min = Capped(int64_t(w.Min) + d.Min);
    w.Max = Capped(int64_t(w.Max) + d.Max);
  }
  return w;
}

// What one node consumes, its loop included; kUnbounded when unknown.
TWidth WidthOf(const TRENodeBase& n, const TProgram& prog)
{
  TWidth one;
  const TInst* in = InstOf(n, prog);
  if (!in)
    return {0, kUnbounded};
  if (n.Kind == nkSubExpr) {
    const auto& group = static_cast<const TreSubExpr&>(n);
    // Starting values that the first alternative replaces: «u8|u|L» gives Min 1 and Max 2.
    one = {kUnbounded, 0};
    for (size_t b = 0; b < group.Nodes.size(); ++b) {
      const TWidth a = WidthOfSequence(*group.Branch(b), prog);
      one.Min = std::min(one.Min, a.Min);
      one.Max = std::max(one.Max, a.Max);
    }
    // Without alternatives the loop above leaves Min at kUnbounded, so the width is reset.
    if (group.Nodes.empty())
      one = {0, 0};
  } else if (in->Kind == ikZeroWidth || (in->Kind >= ikLineStart && in->Kind <= ikNotWordB)) {
    one = {0, 0};
  } else if (in->Kind == ikLineBreak) {
    one = {1, 2};
  } else if (prog.Units[size_t(n.Index)].Valid) {
    one = {1, 1};
  } else {
    return {0, kUnbounded}; // a back reference
  }
  // A LoopMax of 0 counts as unbounded like -1, but repeating something of no width still consumes
  // nothing. For «(u8|u|L)?» the result is 0 to 2.
  const int64_t max = n.LoopMax > 0 ? int64_t(one.Max) * n.LoopMax : (one.Max == 0 ? 0 : kUnbounded);
  return {Capped(int64_t(one.Min) * std::max(n.LoopMin, 0)), Capped(max)};
}

} // namespace

std::unique_ptr<TWindowCheck> MakeWindowCheck(const TreRootNode& root, const TProgram& prog)
{
  if (root.Nodes.size() != 1)
    return nullptr;
  const auto& seq = root.Branch(0)->Nodes;
  TWidth before;
  bool plainSoFar = true;
  for (const auto& e : seq) {
    const bool leaf = IsUnitLeaf(*e, prog) && Once(*e);
    // Picks the first qualifying leaf. For «(u8|u|L)?"» the group clears plainSoFar and leaves
    // before at 0 to 2, so the quote is sought at offsets 0 to 2.
    if (leaf && !plainSoFar && before.Max <= MaxWindow) {
      auto check = std::make_unique<TWindowCheck>();
      check->Leaf = e->Index;
      check->Min = before.Min;
      check->Max = before.Max;
      check->UsesClasses = prog.Units[size_t(e->Index)].UsesClasses;
      return check;
    }
    plainSoFar &= leaf;
    const TWidth d = WidthOf(*e, prog);
    before.Min = Capped(int64_t(before.Min) + d.Min);
    before.Max = Capped(int64_t(before.Max) + d.Max);
    // Widths only grow along the sequence, so no later leaf can come back within the window.
    if (before.Min > MaxWindow)
      break;
  }
  return nullptr;
}

bool WindowRejects(const TWindowCheck& check, const TProgram& prog, const TTextView& text, int p)
{
  const int len = text.Length();
  for (int off = check.Min; off <= check.Max; ++off) {
    const int i = p - 1 + off;
    // Offsets past the end hold no unit for the compulsory leaf, so running out of text leads to a
    // rejection.
    if (i >= len)
      break;
    if (Takes(prog, check.Leaf, text.At(i)))
      return false;
  }
  return true;
}

} // namespace zn::regex_detail

namespace zn {

using namespace regex_detail;

// Needs FWindow or FScan to be set; FWindow takes precedence. pos is left alone when the window or
// the scan finds no match.
bool TznRegExpr::MatchScan(const TTextView& text, int& pos)
{
  if (FWindow) {
    if (!(FWindow->UsesClasses && GClassTestHookSet.load(std::memory_order_relaxed))
        && WindowRejects(*FWindow, *FProgram, text, pos < 1 ? 1 : pos)) {
      FBudgetExceeded = false;
      FMatchedLast = false;
      return false;
    }
    return MatchSlow(text, pos, false);
  }
  // RunScanPlan reads one contiguous array, so a text with units in both parts goes to MatchSlow.
  if ((text.Len2 != 0 && text.Len1 != 0) || (FScan->UsesClasses && GClassTestHookSet.load(std::memory_order_relaxed)))
    return MatchSlow(text, pos, false);
  FBudgetExceeded = false;
  FMatchedLast = false;
  const int p = pos < 1 ? 1 : pos;
  int endStart = -1, endEnd = -1;
  const int q = RunScanPlan(*FScan, *FProgram, text.Len1 ? text.Part1 : text.Part2, text.Length(), p, endStart, endEnd);
  if (q < 0)
    return false;
  TScratch& s = *FScratch;
  // Clears spans left by an earlier match; the plan's shape allows just the root and the end group
  // to record one.
  for (size_t i = 1; i < s.Starts.size(); ++i)
    s.Starts[i] = s.Ends[i] = -1;
  s.Starts[0] = p;
  s.Ends[0] = q;
  if (FScan->EndSlot > 0) {
    s.Starts[size_t(FScan->EndSlot)] = endStart;
    s.Ends[size_t(FScan->EndSlot)] = endEnd;
  }
  FMatchedLast = true;
  pos = q;
  return true;
}

} // namespace zn
