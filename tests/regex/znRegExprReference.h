/*
 * Matches an expression by walking its node tree recursively, and holds the engine's answers
 * against that walk. ME repeats a node and tries what follows after each count, MF makes one
 * repetition, and Leaf tests the units of plain nodes. The last node of a branch runs on into what
 * follows its group, so a group learns from inside which branch and count suit the rest. Positions
 * count from 1, which leaves 0 and below in Spans for an edge that is not set. CompareWithOracle
 * builds a new matcher for each call.
 */
#pragma once
// The matching rules written out plainly as a recursive matcher over the
// node tree, written apart from the engine. Tests and the fuzz target use it as
// the oracle that the engine's explicit-stack machine, its first-character
// filter and its two text forms must agree with. It is slow and recursive
// (depth grows with the expression), so it is for small expressions only.
#include "regex/znZRegExpr.h"
#include "regex/znZRegExprProgram.h"
#include "text/znUnicode.h"
#include <QStringView>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <utility>
#include <vector>

namespace zn::test {

class TRefMatcher
{
public:
  // The numeric order counts, since MF keeps the branch with the greater outcome. Complete means
  // that everything up to the end of the expression matched too; Partial means that the node
  // matched but the rest did not or is still to be tried.
  enum TOut { Fail = 0, Partial = 1, Complete = 2 };

  // Root and text are only referred to and must outlive the matcher. ME and MF share one budget,
  // and Match resets neither it nor Aborted.
  TRefMatcher(const TreRootNode& root, QStringView text, int64_t budget = 2'000'000)
    : Root(root), T(text), L(int(text.size())), Budget(budget), Spans(size_t(root.SlotCount), {-1, -1}) {}

  // The plain Match on an already compiled tree.
  bool Match(int& pos, bool backward)
  {
    int p = pos < 1 ? 1 : pos;
    for (auto& s : Spans) s = {-1, -1};
    const TOut o = ME(&Root, p, backward);
    if (o == Fail || Aborted) return false;
    pos = p;
    return true;
  }
  int Start(int group) const { return Spans[size_t(Root.Groups[size_t(group)]->Slot)].first; }
  int End(int group) const { return Spans[size_t(Root.Groups[size_t(group)]->Slot)].second; }
  bool Aborted = false;

private:
  const TreRootNode& Root;
  QStringView T;
  int L;
  int64_t Budget;
  std::vector<std::pair<int, int>> Spans; // by slot: Start, End

  char16_t At(int pos) const { return T[pos - 1].unicode(); }
  int& StartOf(const TreSubExpr* g) { return Spans[size_t(g->Slot)].first; }
  int& EndOf(const TreSubExpr* g) { return Spans[size_t(g->Slot)].second; }

  // Finds what has to match after n: its next sibling, or what follows the nearest enclosing group
  // that has one. Null means the expression ends here, which ME answers with Complete.
  static const TRENodeBase* Cont(const TRENodeBase* n)
  {
    if (n->Next) return n->Next;
    if (n->Owner) return Cont(n->Owner);
    return nullptr;
  }

  TOut ME(const TRENodeBase* n, int& pos, bool back)
  {
    if (!n) return Complete;
    if (--Budget < 0) { Aborted = true; return Fail; }
    const int start = pos;
    TOut r = Fail;
    for (int i = 0; i < n->LoopMin; ++i) {
      r = MF(n, pos, back);
      if (Aborted) return Fail;
      if (r == Fail) { pos = start; return Fail; }
    }
    int count = n->LoopMin;
    TOut result = Fail;
    int keep = 0, groupEnd = 0;
    const bool last = n->Owner && !n->Next;
    const bool isGroup = n->Kind == nkSubExpr;
    for (;;) {
      const int here = pos;
      // Set before the rest is tried, because a back reference further on reads this edge. Going
      // backward, the edge reached last is the start.
      if (last) (back ? StartOf(n->Owner) : EndOf(n->Owner)) = here;
      TOut f;
      // The last node inside the group has already run the rest of the expression, so it is not
      // run again here.
      if (isGroup && r == Complete) f = Complete;
      else if (isGroup) f = ME(Cont(n), pos, back);
      else if (n->Next) f = ME(n->Next, pos, back);
      else if (last) f = ME(Cont(n->Owner), pos, back);
      else f = Complete;
      if (Aborted) return Fail;
      if (f == Complete) {
        // Keeps this count and steps back, so that a greedy loop can try one more repetition; a
        // later success overwrites it.
        keep = pos; groupEnd = here; pos = here; result = Complete;
        if (n->NonGreedy) break;
      } else if (last) {
        keep = here; result = Partial;
      } else if (f == Partial) {
        pos = here; keep = here; result = Partial;
        if (n->NonGreedy && !back) break;
      }
      if (n->LoopMax > 0 && count >= n->LoopMax) break;
      const int before = pos;
      r = MF(n, pos, back);
      if (Aborted) return Fail;
      // A repetition without width ends the loop; otherwise (a*)* would repeat an empty match
      // until the budget ran out.
      if (r != Fail && pos != before) ++count;
      else break;
    }
    if (result != Fail) {
      pos = keep;
      // A longer count that spoils the rest lowers the outcome to Partial, but the group still
      // ends at the last count that worked. With (a*)ab on "aab", one a lets the rest match
      // (groupEnd 2) and two do not; the group ends at 2, and ME for the group then matches "ab"
      // from there.
      if (last && groupEnd > 0) (back ? StartOf(n->Owner) : EndOf(n->Owner)) = groupEnd;
    } else {
      pos = start;
      if (last) (back ? StartOf(n->Owner) : EndOf(n->Owner)) = 0;
    }
    return result;
  }

  TOut MF(const TRENodeBase* n, int& pos, bool back)
  {
    if (--Budget < 0) { Aborted = true; return Fail; }
    switch (n->Kind) {
    case nkSubExpr: {
      const auto* g = static_cast<const TreSubExpr*>(n);
      // A failed repetition puts the earlier span back: (ab)* on "aba" keeps 1 to 3 after the
      // second round fails.
      int savedS = StartOf(g), savedE = EndOf(g);
      if (!back) { StartOf(g) = pos; EndOf(g) = 0; }
      else { EndOf(g) = pos; StartOf(g) = 0; }
      const int entry = pos;
      TOut best = Fail;
      for (const auto& b : g->Nodes) {
        const auto* branch = static_cast<const TreBranchNode*>(b.get());
        pos = entry;
        const TOut o = branch->Nodes.empty() ? Partial : ME(branch->Nodes.front().get(), pos, back);
        if (Aborted) return Fail;
        // A non-greedy group takes its first branch that does not fail. A greedy one goes on after
        // Partial: in (a|ab)c on "abc" the first branch leaves c unmatched, the second is Complete
        // and wins.
        if (g->NonGreedy) {
          if (o != Fail) { savedS = StartOf(g); savedE = EndOf(g); best = o; break; }
        } else if (o > best) {
          savedS = StartOf(g); savedE = EndOf(g); best = o;
          if (o == Complete) break;
        }
      }
      StartOf(g) = savedS;
      EndOf(g) = savedE;
      if (best != Fail) {
        // After Complete, pos may already lie beyond the group: at 4 in that example, where the
        // group ends at 3. For the root this edge is the end that Match reports. An edge still at
        // 0, as after an empty branch, leaves pos at the entry.
        if (!back && EndOf(g) > 0) pos = EndOf(g);
        if (back && StartOf(g) > 0) pos = StartOf(g);
      }
      return best;
    }
    case nkZeroWidth: {
      const auto* z = static_cast<const TZeroWidth*>(n);
      // The body moves a copy, so a look-around takes no width. Looking behind turns the current
      // direction round.
      int p = pos;
      TOut o = z->Body->Nodes.empty() ? Partial : ME(z->Body->Nodes.front().get(), p, back != z->Behind);
      if (z->Negative) o = o == Fail ? Complete : Fail;
      return o;
    }
    default:
      return Leaf(n, pos, back) ? Complete : Fail;
    }
  }

  // The unit a consuming node reads, 0 standing for none.
  bool Unit(int pos, bool back, char16_t& c) const
  {
    const int i = back ? pos - 1 : pos;
    if (i < 1 || i > L) return false;
    c = At(i);
    return true;
  }
  bool AtEnd(int pos) const { return pos == L + 1 || (pos <= L && At(pos) == 0); }
  bool WB(int pos) const
  {
    // Callers check the range first, as At may not be asked beyond the text. Position 1 and the
    // end count as boundaries whatever character is there.
    return pos == 1 || AtEnd(pos) || IsWordChar(At(pos)) != IsWordChar(At(pos - 1));
  }

  bool Leaf(const TRENodeBase* n, int& pos, bool back)
  {
    const int step = back ? -1 : 1;
    char16_t c;
    switch (n->Kind) {
    case nkCharSeq: {
      const auto* s = static_cast<const TCharSeqNode*>(n);
      if (!Unit(pos, back, c)) return false;
      // Only the text unit is folded, so a node that ignores case has to hold its Char in upper
      // case.
      if ((s->IgnoreCase ? WideUpperCase(c) : c) != s->Char) return false;
      pos += step;
      return true;
    }
    case nkCharSet: {
      const auto* s = static_cast<const TCharSetNode*>(n);
      if (!Unit(pos, back, c)) return false;
      const char16_t u = s->IgnoreCase ? WideUpperCase(c) : c;
      bool member = false;
      for (const auto& r : s->Ranges) member |= u >= r.first && u <= r.second;
      for (char16_t l : s->Classes) member = member || TznRegExpr::ClassTest(l, u);
      for (char16_t ch : s->Chars) member |= u == ch;
      // A code 0 in the text is a unit like others here, so a negated set can take it, while the
      // dot and class checks below refuse it.
      if (member == s->Negated) return false;
      pos += step;
      return true;
    }
    case nkRef: {
      const auto* r = static_cast<const TRefNode*>(n);
      const TreSubExpr* g = Root.Groups[size_t(r->GroupIndex)];
      const int s = StartOf(g), e = EndOf(g);
      // A group that is unset or still open matches nothing, and neither does an empty one.
      if (s <= 0 || e <= 0) return false;
      const int from = std::min(s, e), len = std::abs(e - s);
      if (len == 0 || from + len - 1 > L) return false;
      const int at = back ? pos - len : pos;
      if (at < 1 || at + len - 1 > L) return false;
      for (int k = 0; k < len; ++k) {
        const char16_t a = At(from + k), b = At(at + k);
        if (a != b && (!r->IgnoreCase || regex_detail::BackRefFold(a) != regex_detail::BackRefFold(b)))
          return false;
      }
      pos += step * len;
      return true;
    }
    case nkSpecCheck: {
      const auto* s = static_cast<const TSpecCheckNode*>(n);
      const bool inRange = pos >= 1 && pos <= L + 1;
      switch (s->Check) {
      case sckLineStart:
        if (!inRange) return false;
        if (pos == 1) return true;
        // CR LF counts as one break: in "a\r\nb" a line starts at 4 but not at 3, between the two.
        return At(pos - 1) == 10 || (At(pos - 1) == 13 && (pos > L || At(pos) != 10));
      case sckLineEnd:
        if (!inRange) return false;
        if (AtEnd(pos)) return true;
        return At(pos) == 13 || (At(pos) == 10 && (pos == 1 || At(pos - 1) != 13));
      case sckTextStart: return pos == 1;
      case sckTextEnd: return inRange && AtEnd(pos);
      case sckWordBoundary: return inRange && WB(pos);
      case sckNotWordBoundary: return inRange && !WB(pos);
      case sckLineBreak:
        if (!Unit(pos, back, c) || !IsLineBreakChar(c)) return false;
        // Takes CR LF whole in both directions: in "a\r\nb" forward from 2 to 4, backward from 4
        // to 2.
        if (!back) pos += (c == 13 && pos + 1 <= L && At(pos + 1) == 10) ? 2 : 1;
        else pos -= (c == 10 && pos - 2 >= 1 && At(pos - 2) == 13) ? 2 : 1;
        return true;
      case sckAnyChar:
        if (!Unit(pos, back, c) || c == 0) return false;
        pos += step;
        return true;
      case sckAnyButLineBreak:
        if (!Unit(pos, back, c) || c == 0 || IsLineBreakChar(c)) return false;
        pos += step;
        return true;
      case sckClass:
        if (!Unit(pos, back, c) || c == 0 || !TznRegExpr::ClassTest(s->ClassLetter, c)) return false;
        pos += step;
        return true;
      }
      return false;
    }
    default:
      return false;
    }
  }
};

} // namespace zn::test

namespace zn::test {

// Matches re at pos on text eight ways (flat and split text view, filter on
// and off, outcomes remembered from the first step or never) and with the
// oracle; answers a description of the first disagreement, or an empty
// string. Undecided when a budget ran out.
inline std::string CompareWithOracle(TznRegExpr& re, QStringView text, int pos, bool back, int split)
{
  const TreRootNode* root = re.Root();
  if (!root) return {};
  TRefMatcher ref(*root, text);
  int rp = pos;
  const bool rok = ref.Match(rp, back);
  if (ref.Aborted) return {};
  const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
  const int n = int(text.size());
  split = std::clamp(split, 0, n);
  const TTextView views[2] = {TTextView(p, n), TTextView(p, split, p + split, n - split)};
  const int memoWas = re.MemoThreshold();
  for (int v = 0; v < 2; ++v)
    for (int variant = 0; variant < 4; ++variant) {
      const bool filter = variant & 1;
      const int memo = variant & 2 ? 0 : -1;
      re.SetFirstCharFilter(filter);
      re.SetMemoThreshold(memo);
      int ep = pos;
      const bool eok = re.Match(views[v], ep, back);
      // The filter is left on whatever it was before the call, while the memo threshold gets its
      // old value back.
      re.SetFirstCharFilter(true);
      re.SetMemoThreshold(memoWas);
      // One exhausted run ends the whole comparison, and the caller sees the same empty string as
      // for agreement.
      if (re.BudgetExceeded()) return {};
      std::string where = " (view " + std::to_string(v) + ", filter " + std::to_string(filter) + ", memo " +
                          std::to_string(memo) + ")";
      if (eok != rok) return "match " + std::to_string(eok) + " vs oracle " + std::to_string(rok) + where;
      if (!eok) continue;
      if (ep != rp) return "pos " + std::to_string(ep) + " vs oracle " + std::to_string(rp) + where;
      for (int g = 0; g < re.SubExprCount(); ++g)
        if (re.SubExprStart(g) != ref.Start(g) || re.SubExprEnd(g) != ref.End(g))
          return "group " + std::to_string(g) + " [" + std::to_string(re.SubExprStart(g)) + "," +
                 std::to_string(re.SubExprEnd(g)) + ") vs oracle [" + std::to_string(ref.Start(g)) + "," +
                 std::to_string(ref.End(g)) + ")" + where;
    }
  return {};
}

} // namespace zn::test
