// Matching: a recursive matcher in continuation-passing form, run by an
// explicit stack machine. Each MatchElement and each group MatchForward is a
// frame with a resume stage, so the C++ stack grows only with the nesting of
// look-arounds (bounded by MaxNesting), never with the expression's length
// or the text.
#include "regex/znZRegExpr.h"
#include "regex/znZRegExprProgram.h"

namespace zn {

using namespace regex_detail;

namespace {

// The subjects a match reads. Far is the furthest 1-based position read
// so far: callers that keep results across edits (the token pass) learn
// from it which text a "no match" or a match depended on. Raw reads leave
// it alone for tight loops that note their end once.
struct TFlatText
{
  const char16_t* P;
  int L;
  mutable int Far = 0;
  char16_t Raw(int pos) const { return P[pos - 1]; } // 1-based
  char16_t At(int pos) const
  {
    Note(pos);
    return Raw(pos);
  }
  void Note(int pos) const { Far = pos > Far ? pos : Far; }
};

struct TSplitText
{
  const char16_t* P1;
  int L1;
  const char16_t* P2;
  int L;
  mutable int Far = 0;
  char16_t Raw(int pos) const
  {
    const int i = pos - 1;
    return i < L1 ? P1[i] : P2[i - L1];
  }
  char16_t At(int pos) const
  {
    Note(pos);
    return Raw(pos);
  }
  void Note(int pos) const { Far = pos > Far ? pos : Far; }
};

// The reach of a match that started at p and read up to far on a text of
// length len: reading the last unit means having seen the text's end too.
inline int ReachOf(int far, int p, int len)
{
  const int r = far > p ? far : p;
  return r >= len ? len + 1 : r;
}

enum TStage : uint8_t { stMeMin, stMeCont, stMeRep, stMeSweep, stMeRest, stGroupAlt };

template <class T>
class TMachine
{
public:
  // For linear programs: only leaves, no stack, no group but the root.
  TMachine(const TProgram& prog, const T& text, int64_t budget)
    : Insts(prog.Insts.data()), Alts(nullptr), Sets(prog.Sets.data()), Guards(nullptr), Units(prog.Units.data()),
      Starts(nullptr), Ends(nullptr), Stack(nullptr), Cap(0), Text(text), L(text.L), Budget(budget) {}

  // memoFrom: after how many steps the outcomes of elements are remembered
  // (negative: never).
  TMachine(const TProgram& prog, TScratch& scratch, const T& text, int64_t budget, int memoFrom)
    : Insts(prog.Insts.data()), Alts(prog.Alts.data()), Sets(prog.Sets.data()), Guards(prog.Guards.data()),
      Units(prog.Units.data()),
      Starts(scratch.Starts.data()), Ends(scratch.Ends.data()), Stack(scratch.Stack.data()),
      Cap(int(scratch.Stack.size())), Text(text), L(text.L), Budget(budget), Memo(prog.Memo.data()),
      MemoTable(&scratch.Memo), Stamps(scratch.Stamps.data()),
      MemoFrom(prog.MemoAny && memoFrom >= 0 ? budget - memoFrom : INT64_MIN)
  {
    Writes = scratch.Writes;
  }

  template <bool Back> TOutcome Run(int first, int& pos);

  // The prefix precheck: false when one of the leading 1..1 leaves fails.
  template <bool Back> bool PrefixHolds(int first, int count, int pos) const
  {
    for (int i = 0; i < count; ++i)
      if (!Leaf<Back>(Insts[first + i], pos))
        return false;
    return true;
  }

  // A unit >= 256 against a width-1 leaf (TUnitSet::High 2).
  bool HighUnitOk(const TInst& in, char16_t c) const
  {
    switch (in.Kind) {
    case ikChar: return c == in.Ch;
    case ikCharI: return c == in.Cand[0] || c == in.Cand[1] || c == in.Cand[2] || c == in.Cand[3];
    case ikCharIU: return UpperOf(c) == in.Ch;
    case ikSet: return SetMember(Sets[in.Aux], c);
    case ikClass: return TznRegExpr::ClassTest(in.Ch, c);
    case ikAnyButLB: return !IsLineBreakUnit(c);
    default: return true;
    }
  }
  [[gnu::always_inline]] inline bool UnitOk(const TUnitSet& u, const TInst& in, char16_t c) const
  {
    return c < 256 ? u.Low.Test(c) : (u.High == 1 || (u.High == 2 && HighUnitOk(in, c)));
  }

  // A linear program (TProgram::Linear): answers the match's far end, or -1.
  template <bool Back> [[gnu::always_inline]] inline int RunLinear(int first, int count, int pos)
  {
    const bool hook = Hook;
    for (int i = 0; i + 1 < count; ++i) {
      const TUnitSet& u = Units[first + i];
      if (u.Valid && !(hook && u.UsesClasses)) {
        char16_t c;
        if (!Unit<Back>(pos, c) || !UnitOk(u, Insts[first + i], c))
          return -1;
        pos += Back ? -1 : 1;
      } else if (!Leaf<Back>(Insts[first + i], pos)) {
        return -1;
      }
    }
    const TInst& in = Insts[first + count - 1];
    if (in.LoopMin > 0) {
      const int n = IsZeroWidthLeaf(in) ? 1 : in.LoopMin;
      for (int i = 0; i < n; ++i)
        if (!Leaf<Back>(in, pos))
          return -1;
    }
    if (!(in.Flags & ifNonGreedy)) {
      pos = TailLoop<Back>(in, pos, in.LoopMin);
      if (Budget < 0) {
        Aborted = true;
        return -1;
      }
    }
    return pos;
  }

  bool Aborted = false;
  bool UseGuards = true;
  bool MemoOn = false;
  // Counts the records into group slots (TScratch::Stamps).
  int64_t Writes = 0;
  // Whether a ClassTestHook is installed, read once per match.
  const bool Hook = GClassTestHookSet.load(std::memory_order_relaxed);

private:
  const TInst* Insts;
  const int32_t* Alts;
  const TSetData* Sets;
  const TGuards* Guards;
  const TUnitSet* Units;
  int32_t* Starts;
  int32_t* Ends;
  TFrame* Stack;
  int Cap;
  int Sp = 0;
  const T& Text;
  int L;
  int64_t Budget;
  const TMemoInfo* Memo = nullptr;
  TMemo* MemoTable = nullptr;
  int64_t* Stamps = nullptr;

  // The memo is switched on once Budget falls below MemoFrom: matches that
  // end quickly never pay for it, and its answers equal the plain walk's,
  // so it may start at any point of a match.
  int64_t MemoFrom = INT64_MIN;

  bool Memoizing(int inst)
  {
    if (!MemoOn) {
      if (Budget >= MemoFrom)
        return false;
      MemoOn = true;
      MemoTable->Begin();
    }
    return Memo[inst].Usable;
  }

  // Writes the spans that a MatchElement of inst left (TMemoEntry::Res).
  void ApplyWrites(int inst, uint8_t written, const int32_t* res)
  {
    const TMemoInfo& info = Memo[inst];
    for (int i = 0; i < info.SlotCount; ++i) {
      const int slot = info.Slots[i];
      if (written & (1u << 2 * i))
        Write(Starts, slot, 0, res[2 * i]);
      if (written & (2u << 2 * i))
        Write(Ends, slot, 1, res[2 * i + 1]);
    }
  }

  // Replays a remembered MatchElement: the position it left and the spans
  // it wrote.
  TOutcome Replay(const TMemoEntry& e, int& pos)
  {
    ApplyWrites(e.Inst, e.Written, e.Res);
    if (e.Outcome != oFail)
      pos = e.End;
    return TOutcome(e.Outcome);
  }

  // Remembers MatchElement (inst, start) that answered outcome and left
  // pos, with what it wrote into its slots since the count w0.
  void RememberValues(int inst, int start, TOutcome outcome, int pos, uint8_t written, const int32_t* res,
                      int groupEnd = 0)
  {
    TMemoEntry* e = MemoTable->Insert(inst, start);
    if (!e)
      return;
    e->GroupEnd = groupEnd;
    e->Outcome = outcome;
    e->End = pos;
    e->Written = written;
    for (int i = 0; i < 2 * MaxMemoSlots; ++i)
      e->Res[i] = res[i];
  }

  // Adds to written (and res) the spans in the memo slots of inst written
  // since the count w0; those already in written keep their values, as a
  // later write stands.
  void CollectWrites(int inst, int64_t w0, uint8_t& written, int32_t* res) const
  {
    const TMemoInfo& info = Memo[inst];
    for (int i = 0; i < info.SlotCount; ++i)
      for (int side = 0; side < 2; ++side) {
        const int slot = info.Slots[i];
        const unsigned bit = 1u << (2 * i + side);
        if (!(written & bit) && Stamps[2 * slot + side] > w0) {
          written |= uint8_t(bit);
          res[2 * i + side] = side ? Ends[slot] : Starts[slot];
        }
      }
  }

  // Keeps the spans and stamps of the memo slots of f's element as they
  // were before its sweep.
  void SaveSlots(TFrame* f) const
  {
    const TMemoInfo& info = Memo[f->Inst];
    for (int i = 0; i < info.SlotCount; ++i)
      for (int side = 0; side < 2; ++side) {
        const int slot = info.Slots[i];
        f->Saved[2 * i + side] = side ? Ends[slot] : Starts[slot];
        f->SavedStamps[2 * i + side] = Stamps[2 * slot + side];
      }
  }

  // Puts back every memo slot side of f's element not in written.
  void RestoreSlots(const TFrame* f, uint8_t written)
  {
    const TMemoInfo& info = Memo[f->Inst];
    for (int i = 0; i < info.SlotCount; ++i)
      for (int side = 0; side < 2; ++side)
        if (!(written & (1u << (2 * i + side)))) {
          const int slot = info.Slots[i];
          (side ? Ends : Starts)[slot] = f->Saved[2 * i + side];
          Stamps[2 * slot + side] = f->SavedStamps[2 * i + side];
        }
  }

  // Whether the passes of a group's loop after a Partial repetition that
  // ended at pos are those of MatchElement (inst, pos) and that is
  // remembered: no loop count can stop them (unbounded, LoopMin 0), the next
  // pass runs what follows as the first pass from pos does (the repetition
  // was not Complete), and no end of an owner is recorded after them.
  bool RestIsRemembered(const TInst& in, int inst, int pos) const
  {
    return MemoOn && Memo[inst].Usable && in.Kind == ikGroup && in.LoopMin == 0 && in.LoopMax <= 0
           && !(in.Flags & ifLast) && MemoTable->Find(inst, pos);
  }

  // Sets in written (and res) the value that a MatchElement of inst leaves
  // on one side of one of its memo slots.
  void NoteWrite(int inst, int slot, int side, int value, uint8_t& written, int32_t* res) const
  {
    const TMemoInfo& info = Memo[inst];
    for (int i = 0; i < info.SlotCount; ++i)
      if (info.Slots[i] == slot) {
        written |= uint8_t(1u << (2 * i + side));
        res[2 * i + side] = value;
        return;
      }
    Q_ASSERT(false); // a last element's owner is among its memo slots
  }

  // Begins the sweep of inst from pos with the outcome from the next start
  // taken from the memo, when it holds it and the run goes on past pos's
  // LoopMin repetitions; calls of a loop from starts that walk back along
  // a run each cost one pass this way.
  template <bool Back> bool SweepFromNext(const TInst& in, int inst, int pos)
  {
    const int next = pos + (Back ? -1 : 1);
    const TMemoEntry* e = MemoTable->Find(inst, next);
    if (!e || Sp >= Cap)
      return false;
    int p = pos;
    for (int i = 0; i <= in.LoopMin; ++i)
      if (!Leaf<Back>(in, p))
        return false;
    TFrame* f = &Stack[Sp++];
    f->Inst = inst;
    f->Stage = stMeSweep;
    f->Start = pos;
    f->Count = pos;
    f->Result = e->Outcome;
    f->Keep = e->End;
    f->GroupEnd = e->GroupEnd;
    f->Before = e->Written;
    for (int i = 0; i < 2 * MaxMemoSlots; ++i)
      f->Res[i] = e->Res[i];
    SaveSlots(f);
    return true;
  }

  void Remember(int inst, int start, TOutcome outcome, int pos, int64_t w0, int groupEnd = 0)
  {
    uint8_t written = 0;
    int32_t res[2 * MaxMemoSlots] = {0, 0, 0, 0, 0, 0, 0, 0};
    CollectWrites(inst, w0, written, res);
    RememberValues(inst, start, outcome, pos, written, res, groupEnd);
  }

  bool ClassOk(const TInst& in, char16_t c) const
  {
    if (c < 256 && !Hook)
      return Sets[in.Aux].Low.Test(c);
    return TznRegExpr::ClassTest(in.Ch, c);
  }

  bool SetOk(const TSetData& s, char16_t c) const
  {
    if (c < 256 && !(s.HasClasses && Hook))
      return s.Low.Test(c);
    return SetMember(s, c);
  }

  // The code unit a consuming node examines: at pos forwards, before pos
  // backwards; false when there is none.
  template <bool Back> bool Unit(int pos, char16_t& c) const
  {
    if (Back) {
      if (pos < 2 || pos > L + 1) return false;
      c = Text.At(pos - 1);
    } else {
      if (pos < 1 || pos > L) return false;
      c = Text.At(pos);
    }
    return true;
  }

  bool AtEnd(int pos) const { return pos == L + 1 || (pos <= L && Text.At(pos) == 0); }

  bool WordBoundary(int pos) const
  {
    if (pos == 1 || AtEnd(pos)) return true;
    return IsWordUnit(Text.At(pos)) != IsWordUnit(Text.At(pos - 1));
  }

  bool RefMatch(const TInst& in, int& pos, bool back) const
  {
    const int s = Starts[in.Slot], e = Ends[in.Slot];
    if (s <= 0 || e <= 0) return false;
    const int from = s < e ? s : e;
    const int len = s < e ? e - s : s - e;
    if (len == 0 || from + len - 1 > L) return false;
    const int at = back ? pos - len : pos;
    if (at + len - 1 > L) {
      // Too long for what is left: a longer text could hold it.
      Text.Note(L);
      return false;
    }
    if (at < 1) return false;
    const bool ic = in.Flags & ifIgnoreCase;
    for (int k = 0; k < len; ++k) {
      const char16_t a = Text.At(from + k), b = Text.At(at + k);
      if (a != b && (!ic || BackRefFold(a) != BackRefFold(b))) return false;
    }
    pos = back ? pos - len : pos + len;
    return true;
  }

  // MatchForward / MatchBackward of a leaf: true on success, pos moved by
  // what it consumed.
  template <bool Back> [[gnu::always_inline]] inline bool Leaf(const TInst& in, int& pos) const
  {
    constexpr int step = Back ? -1 : 1;
    char16_t c;
    switch (in.Kind) {
    case ikChar:
      if (!Unit<Back>(pos, c) || c != in.Ch) return false;
      pos += step;
      return true;
    case ikCharI:
      if (!Unit<Back>(pos, c) || (c != in.Cand[0] && c != in.Cand[1] && c != in.Cand[2] && c != in.Cand[3]))
        return false;
      pos += step;
      return true;
    case ikCharIU:
      if (!Unit<Back>(pos, c) || UpperOf(c) != in.Ch) return false;
      pos += step;
      return true;
    case ikSet:
      if (!Unit<Back>(pos, c) || !SetOk(Sets[in.Aux], c)) return false;
      pos += step;
      return true;
    case ikAnyChar:
      if (!Unit<Back>(pos, c) || c == 0) return false;
      pos += step;
      return true;
    case ikAnyButLB:
      if (!Unit<Back>(pos, c) || c == 0 || IsLineBreakUnit(c)) return false;
      pos += step;
      return true;
    case ikClass:
      if (!Unit<Back>(pos, c) || c == 0 || !ClassOk(in, c)) return false;
      pos += step;
      return true;
    case ikLineBreak:
      if (!Unit<Back>(pos, c) || !IsLineBreakUnit(c)) return false;
      if (!Back)
        pos += (c == 13 && pos + 1 <= L && Text.At(pos + 1) == 10) ? 2 : 1;
      else
        pos -= (c == 10 && pos - 2 >= 1 && Text.At(pos - 2) == 13) ? 2 : 1;
      return true;
    case ikRef:
      return RefMatch(in, pos, Back);
    case ikLineStart:
      if (pos < 1 || pos > L + 1) return false;
      if (pos == 1) return true;
      c = Text.At(pos - 1);
      return c == 10 || (c == 13 && (pos > L || Text.At(pos) != 10));
    case ikLineEnd:
      if (pos < 1 || pos > L + 1) return false;
      if (AtEnd(pos)) return true;
      c = Text.At(pos);
      return c == 13 || (c == 10 && (pos == 1 || Text.At(pos - 1) != 13));
    case ikTextStart:
      return pos == 1;
    case ikTextEnd:
      return pos >= 1 && pos <= L + 1 && AtEnd(pos);
    case ikWordB:
      return pos >= 1 && pos <= L + 1 && WordBoundary(pos);
    case ikNotWordB:
      return pos >= 1 && pos <= L + 1 && !WordBoundary(pos);
    case ikZeroWidth:
    case ikGroup:
      break;
    }
    return false;
  }

  // The greedy loop of a leaf that nothing follows: as many repetitions as
  // LoopMax allows, each consuming; answers the position after the last.
  template <bool Back, class TOk> [[gnu::always_inline]] inline int ScanWith(int pos, int room, TOk ok)
  {
    int n = 0;
    if (!Back) {
      while (n != room && pos <= L && ok(Text.Raw(pos))) { ++pos; ++n; }
      // The unit that stopped the loop was read too.
      Text.Note(pos);
    } else {
      const int from = pos;
      while (n != room && pos >= 2 && pos <= L + 1 && ok(Text.Raw(pos - 1))) { --pos; ++n; }
      Text.Note(from - 1);
    }
    Budget -= n;
    return pos;
  }

  template <bool Back> [[gnu::always_inline]] inline int TailLoop(const TInst& in, int pos, int count)
  {
    const int room = in.LoopMax > 0 ? (count >= in.LoopMax ? 0 : in.LoopMax - count) : -1;
    const bool hook = Hook;
    const TUnitSet& u = Units[&in - Insts];
    if (u.Valid && !(hook && u.UsesClasses))
      return ScanWith<Back>(pos, room, [&](char16_t c) { return UnitOk(u, in, c); });
    switch (in.Kind) {
    case ikChar:
      return ScanWith<Back>(pos, room, [&](char16_t c) { return c == in.Ch; });
    case ikCharI:
      return ScanWith<Back>(pos, room, [&](char16_t c) {
        return c == in.Cand[0] || c == in.Cand[1] || c == in.Cand[2] || c == in.Cand[3];
      });
    case ikSet: {
      const TSetData& s = Sets[in.Aux];
      if (hook && s.HasClasses)
        break;
      return ScanWith<Back>(pos, room, [&](char16_t c) { return c < 256 ? s.Low.Test(c) : SetMember(s, c); });
    }
    case ikClass: {
      if (hook)
        break;
      const TSetData& s = Sets[in.Aux];
      return ScanWith<Back>(pos, room, [&](char16_t c) {
        return c < 256 ? s.Low.Test(c) && c != 0 : TznRegExpr::ClassTest(in.Ch, c);
      });
    }
    case ikAnyChar:
      return ScanWith<Back>(pos, room, [](char16_t c) { return c != 0; });
    case ikAnyButLB:
      return ScanWith<Back>(pos, room, [](char16_t c) { return c != 0 && !IsLineBreakUnit(c); });
    default:
      break;
    }
    while (room < 0 || count < in.LoopMax) {
      --Budget;
      const int before = pos;
      if (!Leaf<Back>(in, pos) || pos == before)
        return before;
      ++count;
    }
    return pos;
  }

  // The guards' verdict on MatchElement (cur, pos): oFail or oComplete
  // when decided (after the recording a Complete chain does), else
  // oPartial, meaning "run it".
  template <bool Back> [[gnu::always_inline]] inline TOutcome Decide(int cur, int pos)
  {
    const TGuards& g = Guards[cur];
    if (!UseGuards || !g.Any)
      return oPartial;
    char16_t c = 0;
    const bool has = Unit<Back>(pos, c);
    const bool hook = Hook;
    if (g.Fail.Valid && g.Fail.Rejects(c, has, hook))
      return oFail;
    if (g.Complete.Valid && g.Complete.Rejects(c, has, hook)) {
      if (g.Complete.RecordSlot >= 0)
        Record<Back>(g.Complete.RecordSlot, pos);
      return oComplete;
    }
    return oPartial;
  }

  static bool IsZeroWidthLeaf(const TInst& in) { return in.Kind >= ikLineStart && in.Kind <= ikNotWordB; }

  // A back reference to its own group as that group's last element: each
  // pass records the group's span before the next repetition reads it, so
  // its repetitions cannot be counted without running the passes.
  static bool ReadsOwnSpan(const TInst& in)
  {
    return in.Kind == ikRef && (in.Flags & ifLast) && in.Slot == in.OwnerSlot;
  }

  // Forwards a group's match records End and finishes there; backwards it
  // records Start.
  template <bool Back> void Record(int slot, int value)
  {
    if (Back) Write(Starts, slot, 0, value);
    else Write(Ends, slot, 1, value);
  }

  // Every write into a span goes through here (side 0 Start, 1 End), so
  // that the memo can tell what a frame wrote.
  void Write(int32_t* spans, int slot, int side, int value)
  {
    spans[slot] = value;
    Stamps[2 * slot + side] = ++Writes;
  }
};

// MatchElement (N, pos) matches N LoopMin times, then runs passes: a pass
// notes here = pos (the last element of a group records the group's end,
// backwards its start, at here), runs what follows N (nothing follows a
// group whose own alternatives were Complete; after the last element of a
// group the continuation of the group follows), and weighs the outcome:
// Complete keeps the end that what follows reached and returns pos to here
// (a lazy element stops); otherwise the last element of a group keeps here
// as a Partial result; otherwise a Partial outcome keeps here (forwards a
// lazy element stops). A pass is followed by one more repetition of N while
// LoopMax allows and the repetition consumes something. At the end pos is
// the kept position and the group records the here of its last Complete
// pass, or, with no result, pos returns to the start and the group's
// record is cleared. A group's MatchForward tries its alternatives from its
// entry, takes the first (lazy) or the best (greedy) outcome with the span
// it recorded, and ends at that span's far end.
template <class T>
template <bool Back>
TOutcome TMachine<T>::Run(int first, int& pos)
{
  const int base = Sp;
  TOutcome ret = oFail;
  int cur = first;
  TFrame* f = nullptr;
  const TInst* in = nullptr;

  // MatchElement (cur, pos)
  if (cur < 0) {
    ret = oComplete;
    goto do_return;
  }
  if (--Budget < 0 || Sp >= Cap)
    goto abort;
  ret = Decide<Back>(cur, pos);
  if (ret != oPartial)
    goto do_return;
call_me_undecided: // the guards have had their say
  in = &Insts[cur];
  if (Memoizing(cur)) {
    if (const TMemoEntry* e = MemoTable->Find(cur, pos)) {
      ret = Replay(*e, pos);
      goto do_return;
    }
    if (Memo[cur].Sweep)
      goto me_sweep;
  }
me_plain:
  if (UseGuards && in->LoopMin == 1 && in->LoopMax == 1 && in->IsLeaf() && in->Cont >= 0) {
    // A 1..1 leaf whose continuation the guards decide needs no frame:
    // its LoopMin calls are one test, its loop one pass, and its outcome follows from
    // the verdict (Complete; Partial at here when last; else Fail).
    const int start = pos;
    if (!Leaf<Back>(*in, pos)) {
      pos = start;
      ret = oFail;
      goto do_return;
    }
    const TOutcome v = Decide<Back>(in->Cont, pos);
    if (v != oPartial) {
      const bool last = in->Flags & ifLast;
      if (last)
        Record<Back>(in->OwnerSlot, pos);
      if (v == oComplete || last) {
        ret = v == oComplete ? oComplete : oPartial;
        goto do_return;
      }
      pos = start;
      ret = oFail;
      goto do_return;
    }
    f = &Stack[Sp++];
    f->Inst = cur;
    f->Start = start;
    f->Count = 0;
    f->R = oComplete;
    f->W0 = Writes;
    goto me_setup;
  }
  f = &Stack[Sp++];
  f->Inst = cur;
  f->Start = pos;
  f->Count = 0;
  f->W0 = Writes;
  // LoopMin calls of MatchForward.
  if (in->IsLeaf()) {
    if (in->LoopMin > 0) {
      // A zero-width test answers the same at the same position.
      const int n = IsZeroWidthLeaf(*in) ? 1 : in->LoopMin;
      for (int i = 0; i < n; ++i)
        if (!Leaf<Back>(*in, pos)) {
          pos = f->Start;
          --Sp;
          ret = oFail;
          goto do_return;
        }
      f->R = oComplete;
    } else {
      f->R = oFail;
    }
    if (in->Cont < 0 && !ReadsOwnSpan(*in)) {
      // Nothing follows, so every pass is Complete: a lazy element stops
      // at LoopMin, a greedy one takes every repetition it can, and either
      // ends where its last pass began, without running the passes.
      if (!(in->Flags & ifNonGreedy)) {
        pos = TailLoop<Back>(*in, pos, in->LoopMin);
        if (Budget < 0)
          goto abort;
      }
      if (in->Flags & ifLast)
        Record<Back>(in->OwnerSlot, pos);
      if (MemoOn && Memo[f->Inst].Usable)
        Remember(f->Inst, f->Start, oComplete, pos, f->W0);
      --Sp;
      ret = oComplete;
      goto do_return;
    }
    goto me_setup;
  }
  f->R = oFail;
  if (in->LoopMin > 0) {
    f->Stage = stMeMin;
    cur = f->Inst;
    goto call_mf;
  }
  goto me_setup;

me_min_resume:
  if (ret == oFail) {
    pos = f->Start;
    --Sp;
    goto do_return;
  }
  f->R = ret;
  if (++f->Count < in->LoopMin) {
    cur = f->Inst;
    goto call_mf;
  }

me_setup:
  f->Count = in->LoopMin;
  f->Result = oFail;
  f->Keep = 0;
  f->GroupEnd = 0;

me_pass:
  f->Here = pos;
  if (in->Flags & ifLast)
    Record<Back>(in->OwnerSlot, pos);
  if ((in->Kind == ikGroup && f->R == oComplete) || in->Cont < 0) {
    ret = oComplete;
    goto me_after_cont;
  }
  ret = Decide<Back>(in->Cont, pos);
  if (ret != oPartial)
    goto me_after_cont;
  f->Stage = stMeCont;
  cur = in->Cont;
  if (--Budget < 0 || Sp >= Cap)
    goto abort;
  goto call_me_undecided;

me_after_cont:
  if (ret == oComplete) {
    f->Keep = pos;
    f->GroupEnd = f->Here;
    pos = f->Here;
    f->Result = oComplete;
    if (in->Flags & ifNonGreedy)
      goto me_end;
  } else if (in->Flags & ifLast) {
    f->Keep = f->Here;
    f->Result = oPartial;
  } else if (ret == oPartial) {
    pos = f->Here;
    f->Keep = f->Here;
    f->Result = oPartial;
    if (!Back && (in->Flags & ifNonGreedy))
      goto me_end;
  }
  if (in->LoopMax > 0 && f->Count >= in->LoopMax)
    goto me_end;
  // One more repetition.
  if (in->IsLeaf()) {
    if (--Budget < 0)
      goto abort;
    const int before = pos;
    if (Leaf<Back>(*in, pos) && pos != before) {
      ++f->Count;
      f->R = oComplete;
      if (MemoOn && Memo[f->Inst].Sweep && !(in->Flags & ifLast)) {
        // The passes from here on are those of MatchElement from the start
        // whose LoopMin repetitions end here: a sweep (or the memo) settles
        // them, with every start up to the run's end.
        f->Stage = stMeRest;
        cur = f->Inst;
        pos += Back ? in->LoopMin : -in->LoopMin;
        if (--Budget < 0 || Sp >= Cap)
          goto abort;
        goto call_me_undecided;
      }
      goto me_pass;
    }
    pos = before;
    goto me_end;
  }
  f->Before = pos;
  f->Stage = stMeRep;
  cur = f->Inst;
  goto call_mf;

me_rep_resume:
  if (ret != oFail && pos != f->Before) {
    if (ret == oPartial && RestIsRemembered(*in, f->Inst, pos))
      goto me_rest;
    ++f->Count;
    f->R = ret;
    goto me_pass;
  }
  goto me_end;

me_rest_resume:
  if (ret != oFail) {
    f->Result = ret;
    f->Keep = pos;
  }
  goto me_end;

me_rest: // The passes after a repetition that ended at pos are those of MatchElement (f->Inst, pos), which is remembered.
  {
    const TMemoEntry& e = *MemoTable->Find(f->Inst, pos);
    ApplyWrites(e.Inst, e.Written, e.Res);
    if (e.Outcome != oFail) {
      f->Result = e.Outcome;
      f->Keep = e.End;
    }
  }

me_end:
  if (f->Result != oFail) {
    pos = f->Keep;
    if ((in->Flags & ifLast) && f->GroupEnd > 0)
      Record<Back>(in->OwnerSlot, f->GroupEnd);
  } else {
    pos = f->Start;
    if (in->Flags & ifLast)
      Record<Back>(in->OwnerSlot, 0);
  }
  ret = TOutcome(f->Result);
  if (MemoOn && Memo[f->Inst].Usable)
    Remember(f->Inst, f->Start, ret, pos, f->W0, (in->Flags & ifLast) ? f->GroupEnd : 0);
  --Sp;
  goto do_return;

me_sweep: // MatchElement of a TMemoInfo::Sweep element at every start from the run's end back to pos.
  if (SweepFromNext<Back>(*in, cur, pos)) {
    // The next start is settled: only the first pass from pos is left.
    f = &Stack[Sp - 1];
    goto me_sweep_pass;
  }
  {
    const int runEnd = TailLoop<Back>(*in, pos, 0);
    if (Budget < 0)
      goto abort;
    if ((Back ? pos - runEnd : runEnd - pos) < in->LoopMin) {
      ret = oFail;
      goto do_return;
    }
    if (Sp >= Cap)
      goto abort;
    f = &Stack[Sp++];
    f->Inst = cur;
    f->Stage = stMeSweep;
    f->Start = pos;
    f->Count = runEnd + (Back ? in->LoopMin : -in->LoopMin); // the farthest start
    f->Result = oFail;
    f->Keep = 0;
    f->GroupEnd = 0;
    f->Before = 0;
    SaveSlots(f);
  }

me_sweep_pass: // The first pass from the start f->Count: what follows its LoopMin repetitions.
  f->W0 = Writes;
  f->Here = f->Count + (Back ? -in->LoopMin : in->LoopMin);
  pos = f->Here;
  if (in->Flags & ifLast)
    Record<Back>(in->OwnerSlot, pos);
  ret = Decide<Back>(in->Cont, pos);
  if (ret != oPartial)
    goto me_sweep_resume;
  cur = in->Cont;
  if (--Budget < 0 || Sp >= Cap)
    goto abort;
  goto call_me_undecided;

me_sweep_resume:
  // The passes from the next start come after this one, so their writes
  // stand. A greedy loop keeps their outcome unless they all failed; a lazy
  // one stops at this pass when it gives a result (backwards: when it is
  // Complete), and then nothing after it ran.
  {
    const bool last = in->Flags & ifLast;
    if (last && ret == oPartial && pos != f->Here) {
      // After a Partial pass a last element repeats from where that pass
      // left, not from the next start: nothing from here on is settled by
      // the sweep, so the starts before it run their passes.
      RestoreSlots(f, 0);
      pos = f->Start;
      cur = f->Inst;
      --Sp;
      goto me_plain;
    }
    const TOutcome own = ret == oComplete ? oComplete : (ret == oPartial || last) ? oPartial : oFail;
    const bool alone = (in->Flags & ifNonGreedy) && (Back ? ret == oComplete : own != oFail);
    uint8_t written = alone ? 0 : uint8_t(f->Before);
    CollectWrites(f->Inst, f->W0, written, f->Res);
    if (alone || (f->Result == oFail && own != oFail)) {
      f->Result = own;
      f->Keep = ret == oComplete ? pos : f->Here;
    }
    if (last) {
      // The group ends where the latest Complete pass began.
      if (ret == oComplete && f->GroupEnd == 0)
        f->GroupEnd = f->Here;
      if (f->GroupEnd > 0)
        NoteWrite(f->Inst, in->OwnerSlot, Back ? 0 : 1, f->GroupEnd, written, f->Res);
    }
    f->Before = written;
  }
  RememberValues(f->Inst, f->Count, TOutcome(f->Result), f->Result != oFail ? f->Keep : f->Count, uint8_t(f->Before), f->Res,
                 f->GroupEnd);
  if (f->Count != f->Start) {
    f->Count += Back ? 1 : -1;
    if (--Budget < 0)
      goto abort;
    goto me_sweep_pass;
  }
  // A lazy loop's far passes ran here but not in the plain walk: what they
  // wrote and the outcome from the start did not is put back.
  RestoreSlots(f, uint8_t(f->Before));
  ApplyWrites(f->Inst, uint8_t(f->Before), f->Res);
  pos = f->Result != oFail ? f->Keep : f->Start;
  ret = TOutcome(f->Result);
  --Sp;
  goto do_return;

call_mf: // MatchForward of a group or a look-around (cur), asked by the top frame.
  if (--Budget < 0)
    goto abort;
  {
    const TInst& mi = Insts[cur];
    if (mi.Kind == ikZeroWidth) {
      int p = pos;
      TOutcome o = oPartial;
      if (mi.Aux >= 0) {
        // Forwards a look-behind runs backwards; inside a backward match a
        // look-behind runs forwards and a look-ahead backwards.
        const bool bodyBack = Back != bool(mi.Flags & ifBehind);
        o = bodyBack ? Run<true>(mi.Aux, p) : Run<false>(mi.Aux, p);
        if (Aborted)
          goto abort;
      }
      if (mi.Flags & ifNegative)
        o = o == oFail ? oComplete : oFail;
      ret = o;
      goto do_return;
    }
    if (UseGuards && Guards[cur].Alt.Valid) {
      char16_t c = 0;
      const bool has = Unit<Back>(pos, c);
      if (Guards[cur].Alt.Rejects(c, has, Hook)) {
        ret = oFail;
        goto do_return;
      }
    }
    if (Sp >= Cap)
      goto abort;
    f = &Stack[Sp++];
    in = &mi;
    f->Inst = cur;
    f->Stage = stGroupAlt;
    f->Keep = Starts[mi.Slot];
    f->GroupEnd = Ends[mi.Slot];
    f->W0 = Stamps[2 * mi.Slot];
    f->W1 = Stamps[2 * mi.Slot + 1];
    f->Start = pos;
    f->R = oFail;
    f->Count = 0;
    Write(Starts, mi.Slot, 0, Back ? 0 : pos);
    Write(Ends, mi.Slot, 1, Back ? pos : 0);
  }

group_next:
  if (f->Count >= in->AuxCount)
    goto group_end;
  pos = f->Start;
  cur = Alts[in->Aux + f->Count];
  ret = Decide<Back>(cur, pos);
  if (ret != oPartial)
    goto group_resume;
  if (--Budget < 0 || Sp >= Cap)
    goto abort;
  goto call_me_undecided;

group_resume:
  if (in->Flags & ifNonGreedy) {
    if (ret != oFail) {
      f->Keep = Starts[in->Slot];
      f->GroupEnd = Ends[in->Slot];
      f->R = ret;
      goto group_end;
    }
  } else if (ret > f->R) {
    f->Keep = Starts[in->Slot];
    f->GroupEnd = Ends[in->Slot];
    f->R = ret;
    if (ret == oComplete)
      goto group_end;
  }
  ++f->Count;
  goto group_next;

group_end:
  if (f->R != oFail) {
    Write(Starts, in->Slot, 0, f->Keep);
    Write(Ends, in->Slot, 1, f->GroupEnd);
  } else {
    // No alternative was taken: the span is put back as it was.
    Starts[in->Slot] = f->Keep;
    Ends[in->Slot] = f->GroupEnd;
    Stamps[2 * in->Slot] = f->W0;
    Stamps[2 * in->Slot + 1] = f->W1;
  }
  if (f->R != oFail) {
    if (!Back) {
      if (Ends[in->Slot] > 0)
        pos = Ends[in->Slot];
    } else if (Starts[in->Slot] > 0) {
      pos = Starts[in->Slot];
    }
  }
  ret = TOutcome(f->R);
  --Sp;

do_return:
  if (Sp == base)
    return ret;
  f = &Stack[Sp - 1];
  in = &Insts[f->Inst];
  switch (f->Stage) {
  case stMeMin: goto me_min_resume;
  case stMeCont: goto me_after_cont;
  case stMeRep: goto me_rep_resume;
  case stMeSweep: goto me_sweep_resume;
  case stMeRest: goto me_rest_resume;
  default: goto group_resume;
  }

abort:
  Aborted = true;
  Sp = base;
  return oFail;
}

} // namespace

namespace regex_detail {

namespace {
size_t MemoHash(int inst, int pos, size_t mask)
{
  const uint64_t k = (uint64_t(uint32_t(inst)) << 32 | uint32_t(pos)) * 0x9E3779B97F4A7C15ull;
  return size_t(k >> 32) & mask;
}
} // namespace

void TMemo::Begin()
{
  if (Table.empty())
    Table.resize(KeptMemoEntries);
  Count = 0;
  if (++Gen == 0) {
    // After 2^32 matches the stamps come round again: forget them all.
    for (TMemoEntry& e : Table)
      e.Gen = 0;
    Gen = 1;
  }
}

const TMemoEntry* TMemo::Find(int inst, int pos) const
{
  const size_t mask = Table.size() - 1;
  for (size_t i = MemoHash(inst, pos, mask);; i = (i + 1) & mask) {
    const TMemoEntry& e = Table[i];
    if (e.Gen != Gen)
      return nullptr;
    if (e.Inst == inst && e.Pos == pos)
      return &e;
  }
}

TMemoEntry* TMemo::Insert(int inst, int pos)
{
  // Kept at most half full, so a probe always meets a free entry.
  if (2 * (Count + 1) > int(Table.size())) {
    if (int(Table.size()) >= MaxMemoEntries)
      return nullptr;
    std::vector<TMemoEntry> old(Table.size() * 2);
    old.swap(Table);
    const size_t mask = Table.size() - 1;
    for (const TMemoEntry& e : old)
      if (e.Gen == Gen) {
        size_t i = MemoHash(e.Inst, e.Pos, mask);
        while (Table[i].Gen == Gen)
          i = (i + 1) & mask;
        Table[i] = e;
      }
  }
  const size_t mask = Table.size() - 1;
  size_t i = MemoHash(inst, pos, mask);
  while (Table[i].Gen == Gen) {
    if (Table[i].Inst == inst && Table[i].Pos == pos)
      return &Table[i];
    i = (i + 1) & mask;
  }
  ++Count;
  Table[i].Gen = Gen;
  Table[i].Inst = inst;
  Table[i].Pos = pos;
  return &Table[i];
}

} // namespace regex_detail

template <class TSubject>
bool TznRegExpr::DoMatch(const TSubject& text, int& pos, bool backward)
{
  FBudgetExceeded = false;
  FMatchedLast = false;
  if (!FProgram && !CompileIfNeeded())
    return false;
  const TProgram& prog = *FProgram;
  const int p = pos < 1 ? 1 : pos;
  // With FQuick active the inline Match has applied the filter already.
  if (!FQuick.Active && FFirstCharFilter && !prog.First.Nullable
      && !(prog.First.UsesClasses && GClassTestHookSet.load(std::memory_order_relaxed))) {
    const int i = backward ? p - 1 : p;
    if (i < 1 || i > text.L)
      return false;
    const char16_t c = text.At(i);
    if (c < 256 ? !prog.First.Low.Test(c) : !prog.First.High)
      return false;
  }
  TScratch& s = *FScratch;
  int32_t* starts = s.Starts.data();
  int32_t* ends = s.Ends.data();
  if (prog.Linear) {
    // No group but the root: only its span is ever read.
    TMachine<TSubject> lm(prog, text, FMaxSteps);
    const int end = backward ? lm.template RunLinear<true>(prog.SoleFirst, prog.SoleCount, p)
                             : lm.template RunLinear<false>(prog.SoleFirst, prog.SoleCount, p);
    if (end < 0) {
      FBudgetExceeded = lm.Aborted;
      return false;
    }
    starts[0] = backward ? end : p;
    ends[0] = backward ? p : end;
    FMatchedLast = true;
    pos = end;
    return true;
  }
  TMachine<TSubject> m(prog, s, text, FMaxSteps, FMemoThreshold);
  m.UseGuards = FFirstCharFilter;
  if (FFirstCharFilter && prog.PrefixCount > 0 && !(backward ? m.template PrefixHolds<true>(prog.SoleFirst, prog.PrefixCount, p)
                                         : m.template PrefixHolds<false>(prog.SoleFirst, prog.PrefixCount, p)))
    return false;
  for (int i = 1, n = prog.SlotCount; i < n; ++i) {
    starts[i] = -1;
    ends[i] = -1;
  }
  // MatchElement of the root (1..1, greedy, nothing after it) is its
  // MatchForward, and that is run here: Start/End of group 0 are set on
  // entry, each alternative starts at pos, the best outcome is kept.
  const TInst& root = prog.Insts[0];
  if (!backward) {
    starts[0] = p;
    ends[0] = 0;
  } else {
    ends[0] = p;
    starts[0] = 0;
  }
  int savedS = -1, savedE = -1;
  TOutcome best = oFail;
  int q = p;
  for (int a = 0; a < root.AuxCount; ++a) {
    q = p;
    const int first = prog.Alts[size_t(root.Aux + a)];
    const TOutcome o = backward ? m.template Run<true>(first, q) : m.template Run<false>(first, q);
    if (m.Aborted)
      break;
    if (o > best) {
      savedS = starts[0];
      savedE = ends[0];
      best = o;
      if (o == oComplete)
        break;
    }
  }
  s.Writes = m.Writes;
  if (m.MemoOn)
    s.Memo.End();
  FBudgetExceeded = m.Aborted;
  if (best == oFail || m.Aborted)
    return false;
  starts[0] = savedS;
  ends[0] = savedE;
  if (!backward ? savedE > 0 : savedS > 0)
    q = !backward ? savedE : savedS;
  FMatchedLast = true;
  pos = q;
  return true;
}

namespace {

// Answers the far end of the match, -1 for none, -2 when the budget ran out;
// far gets the furthest 1-based position it read (forwards, the unit that
// stopped it; backwards, the one before p).
template <bool Back>
int RunUnitPlan(const char16_t* t, int len, int p, const TUnitSet* units, const TInst* insts, const TSetData* sets,
                int count, int maxSteps, int& far)
{
  int q = p;
  struct TNoteFar
  {
    int& Far;
    const int& Q;
    int P;
    ~TNoteFar() { Far = Back ? P - 1 : Q; }
  } note{far, q, p};
  // The 0-based index of the unit consumed at position q.
  auto index = [](int q) { return Back ? q - 2 : q - 1; };
  constexpr int step = Back ? -1 : 1;
  for (int i = 0; i + 1 < count; ++i) {
    const int k = index(q);
    if (unsigned(k) >= unsigned(len) || !UnitMatches(units[i], insts[i], sets, t[k]))
      return -1;
    q += step;
  }
  const TUnitSet& u = units[count - 1];
  const TInst& in = insts[count - 1];
  const int limit = (in.Flags & ifNonGreedy) ? in.LoopMin : (in.LoopMax > 0 ? in.LoopMax : -1);
  int n = 0;
  for (;;) {
    const int k = index(q);
    if (n == limit || unsigned(k) >= unsigned(len) || !UnitMatches(u, in, sets, t[k]))
      break;
    q += step;
    ++n;
  }
  if (n < in.LoopMin)
    return -1;
  return n - in.LoopMin > maxSteps ? -2 : q;
}

} // namespace

// The linear program of unit sets on contiguous text: the leading 1..1
// elements in order, then the last one's LoopMin repetitions and, when
// greedy, as many more as LoopMax allows (the rules reduced as for
// TProgram::Linear).
bool TznRegExpr::MatchUnitPlan(const char16_t* t, int len, int& pos, bool backward)
{
  FMatchedLast = false;
  const int p = pos < 1 ? 1 : pos;
  int far = 0;
  const int q = backward ? RunUnitPlan<true>(t, len, p, FPlan.Units, FPlan.Insts, FPlan.Sets, FPlan.Count, FMaxSteps, far)
                         : RunUnitPlan<false>(t, len, p, FPlan.Units, FPlan.Insts, FPlan.Sets, FPlan.Count, FMaxSteps, far);
  FReach = ReachOf(far, p, len);
  FBudgetExceeded = q == -2;
  if (q < 0)
    return false;
  TScratch& s = *FScratch;
  s.Starts[0] = backward ? q : p;
  s.Ends[0] = backward ? p : q;
  FMatchedLast = true;
  pos = q;
  return true;
}

bool TznRegExpr::MatchSlow(const TTextView& text, int& pos, bool backward)
{
  if (FPlan.Active && (text.Len2 == 0 || text.Len1 == 0)
      && !(FPlan.UsesClasses && GClassTestHookSet.load(std::memory_order_relaxed)))
    return MatchUnitPlan(text.Len1 ? text.Part1 : text.Part2, text.Length(), pos, backward);
  const int p = pos < 1 ? 1 : pos;
  if (text.Len2 == 0 || text.Len1 == 0) {
    const TFlatText t{text.Len1 ? text.Part1 : text.Part2, text.Length()};
    const bool found = DoMatch(t, pos, backward);
    FReach = ReachOf(t.Far, p, t.L);
    return found;
  }
  const TSplitText t{text.Part1, text.Len1, text.Part2, text.Length()};
  const bool found = DoMatch(t, pos, backward);
  FReach = ReachOf(t.Far, p, t.L);
  return found;
}

} // namespace zn
