// Block analysis: block rules matched against the newest tokens after each
// token, opening and closing text ranges, line breaks and tag detection.
#include "syntax/znSyntClient.h"
#include "syntax/znSyntBlockPlan.h"
#include "syntax/znSyntGramma.h"
#include "platform/znErrors.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace zn {

namespace {

// The first rule at or after from that may match; past the end for none.
inline size_t NextCandidate(const TBlockPlan& plan, uint64_t candidates, size_t from)
{
  // A plan without an index has no usable candidate bits, so its rules are visited one after
  // another and the loop bodies sort them out.
  if (!plan.Indexed)
    return from;
  // Shifting by 64 or more and counting the zeros of 0 are both undefined, hence the two guards.
  // With candidates 10110 in binary, from 2 answers 2, from 3 answers 4 and from 5 answers the
  // rule count.
  const uint64_t rest = from >= 64 ? 0 : candidates & (~uint64_t(0) << from);
  return rest ? size_t(__builtin_ctzll(rest)) : plan.Rules.size();
}

} // namespace

// The text lies in two parts. With Len1 10, a token over [12, 15) is read at Part2 + 2, while one
// over [8, 12) straddles the seam and is copied into scratch. The view may therefore point into
// scratch, which must outlive it and stay unchanged.
QStringView TClientSyntAnalyzer::TokenView(int index, QString& scratch) const
{
  const TSyntToken& t = FTokens[size_t(index)];
  const TTextView& v = FText;
  const int n = t.EndPos - t.StartPos;
  if (t.EndPos <= v.Len1)
    return QStringView(v.Part1 + t.StartPos, n);
  if (t.StartPos >= v.Len1)
    return QStringView(v.Part2 + (t.StartPos - v.Len1), n);
  scratch = v.Mid(t.StartPos, n);
  return scratch;
}

// The rules that may match after the newest of count tokens, in their
// order, by its type and first unit.
inline uint64_t TClientSyntAnalyzer::NewestCandidates(const TBlockPlan& plan, int count) const
{
  // Needs count of at least 1; both passes return before this when there are no tokens.
  const TSyntToken& newest = FTokens[size_t(count - 1)];
  return plan.Candidates(newest.TokenType, FText.At(newest.StartPos));
}

// Reads a lexer's rules on first use and remembers the answer for the shortcut in PlanFor. The
// plans are held by pointer, so references handed out earlier survive the growth of FPlans.
const TBlockPlan& TClientSyntAnalyzer::FindPlan(const TSyntAnalyzer* lexer)
{
  FLastPlanLexer = lexer;
  for (const auto& plan : FPlans)
    if (plan->Lexer == lexer)
      return *(FLastPlan = plan.get());
  FPlans.push_back(MakeBlockPlan(*lexer));
  return *(FLastPlan = FPlans.back().get());
}

// Tests the token type first and the text only if that left the question open. A skip condition
// with types is settled by the type alone.
bool TClientSyntAnalyzer::Accepts(const TPlanCondition& cond, int tokenIndex)
{
  const TTagConditionType type = cond.Type;
  if (cond.HasTypes) {
    const int tokenType = FTokens[size_t(tokenIndex)].TokenType;
    // Types0 has one bit per token type from 0 to 31: the value 1010 in binary accepts types 1 and
    // 3. Wider sets ask the condition itself.
    const bool typeOK = cond.WideTypes ? cond.Cond->HasTokenType(tokenType)
                                       : (tokenType >= 0 && tokenType < 32 && (cond.Types0 >> tokenType & 1u));
    if (type == tcSkip)
      return typeOK;
    // Another type already makes the token "not equal", so its text no longer matters.
    if (!typeOK)
      return type == tcNotEqual;
  }
  if (cond.EmptyList)
    return type != tcNotEqual;
  QString scratch;
  const QStringView text = TokenView(tokenIndex, scratch);
  if (cond.Mask) {
    const bool matched = cond.Cond->MaskMatches(text.toString());
    // Keeps the first token that overran, until NoteMaskBudget reports and clears it.
    if (cond.Cond->MaskBudgetExceeded() && FMaskBudgetToken < 0)
      FMaskBudgetToken = tokenIndex;
    return matched;
  }
  const bool listed = cond.Cond->HasTag(text);
  return type == tcNotEqual ? !listed : listed;
}

bool TClientSyntAnalyzer::CheckPlanned(const TPlanRule& rule, int count, int& refIdx)
{
  const bool accepted = CheckConditions(rule, count, refIdx);
  NoteMaskBudget(rule);
  return accepted;
}

// Walks back from the newest token, one condition per token. With count 10 and Lookahead 1, the
// first condition tests token 8 and the second token 7. On success refIdx is the token the last
// condition reached; on failure it is left untouched.
bool TClientSyntAnalyzer::CheckConditions(const TPlanRule& rule, int count, int& refIdx)
{
  const std::vector<TPlanCondition>& conds = rule.Conds;
  const int n = int(conds.size());
  if (n == 0)
    return false;
  int extra = 0, skipped = 0;
  int t = -1;
  for (int i = 0; i < n; ++i) {
    // extra counts skip conditions that shared a step with their successor, skipped the tokens
    // they passed. Take count 10, Lookahead 0 and the conditions A, skip, B, C: A tests token 9,
    // the skip passes 8 and 7, B accepts 6, and C gets 9 - 3 + 1 - 2 = 5.
    t = count - 1 - rule.Lookahead - i + extra - skipped;
    const TPlanCondition& cond = conds[size_t(i)];
    if (cond.Type == tcSkip && i + 1 < n && conds[size_t(i + 1)].Type != tcSkip) {
      const TPlanCondition& next = conds[size_t(i + 1)];
      // The following condition is asked first, so a skip takes as few tokens as possible, even
      // none. A skip that is last or stands before another skip never gets here and takes exactly
      // one token.
      while (t >= 0 && !Accepts(next, t)) {
        if (!Accepts(cond, t))
          return false;
        --t;
        ++skipped;
      }
      if (t < 0)
        return false;
      ++i;
      ++extra;
      continue; // the following condition accepted token t
    }
    // Before the start of the text only "not equal" holds. A rule can thus match with a negative
    // refIdx, which is why the passes check ident before using it.
    if (t < 0) {
      if (cond.Type != tcNotEqual)
        return false;
      continue;
    }
    if (!Accepts(cond, t))
      return false;
  }
  refIdx = t;
  return true;
}

bool TClientSyntAnalyzer::Check(TTagBlockCondition* rule, int count, int& refIdx)
{
  return CheckPlanned(MakePlanRule(rule), count, refIdx);
}

// A mask that ran out of its budget gives no answer about its token: the
// analysis ends there with the token pass's message, rather than paying
// the budget again at every token.
void TClientSyntAnalyzer::NoteMaskBudget(const TPlanRule& rule)
{
  if (FMaskBudgetToken < 0)
    return;
  NoteBudget(rule.Rule, Tags(FMaskBudgetToken).StartPos + 1);
  FMaskBudgetToken = -1;
}

bool TClientSyntAnalyzer::MatchPlanned(const TPlanRule& rule, int count, int& refIdx)
{
  // Grammar rules are tested by the grammar of the lexer that owns the rule, starting at the
  // newest token; a negative answer means no match.
  if (rule.HasGramma) {
    TTagBlockCondition* r = rule.Rule;
    if (!r->SyntOwner() || !r->GrammaRule())
      return false;
    refIdx = r->SyntOwner()->Gramma()->TestRule(count - 1, r->GrammaRule(), *this);
    return refIdx >= 0;
  }
  return CheckPlanned(rule, count, refIdx);
}

bool TClientSyntAnalyzer::IsEnabledPlanned(const TPlanRule& rule, bool onlyAlwaysEnabled) const
{
  if (!rule.Enabled || (onlyAlwaysEnabled && !rule.AlwaysEnabled))
    return false;
  // Each bit in StatesPresent must be set and none in StatesAbsent. With present 0101 and absent
  // 0010, the state 1101 passes and 0111 does not.
  if ((FState & rule.StatesPresent) != rule.StatesPresent || (FState & rule.StatesAbsent) != 0)
    return false;
  // NotParent turns the parent test round. A self-closing range start passes itself along, because
  // its own open range is about to be closed and must not count as the parent.
  return ParentTestFor(rule.Parent, rule.StrictParent, rule.SelfClose && rule.Type == btRangeStart ? rule.Rule : nullptr)
         != rule.NotParent;
}

// The deferred pass asks in token order: a cursor answers most questions
// without a search.
inline uint8_t TClientSyntAnalyzer::TagCancelAfter(int token) const
{
  size_t& at = FTagCancelCursor;
  // Searches again only if the list has shrunk below the cursor or the question goes back to a
  // token already passed. Stored cancels are never 0, so the pair (token, 0) sorts before the
  // entry of that token.
  if (at > FTagCancels.size() || (at > 0 && FTagCancels[at - 1].first >= token))
    at = size_t(std::lower_bound(FTagCancels.begin(), FTagCancels.end(), std::pair<int, uint8_t>(token, 0))
                - FTagCancels.begin());
  while (at < FTagCancels.size() && FTagCancels[at].first < token)
    ++at;
  return at < FTagCancels.size() && FTagCancels[at].first == token ? FTagCancels[at].second : 0;
}

// The pass after token count - 1 has run: what it recorded for a token
// at or after that one goes (a pass that runs again replaces it), tokens
// passed over before it count as recorded without a cancel.
inline void TClientSyntAnalyzer::RecordTagCancel(int count, uint8_t cancel)
{
  // One more token is the common case: appending keeps it cheap.
  if (FTagRecorded + 1 != count || (!FTagCancels.empty() && FTagCancels.back().first >= count - 1))
    FTagCancels.erase(std::lower_bound(FTagCancels.begin(), FTagCancels.end(), std::pair<int, uint8_t>(count - 1, 0)),
                      FTagCancels.end());
  // Entries from count - 1 on are gone by now, so appending keeps the list ascending, as the
  // binary searches need.
  FTagRecorded = count;
  if (cancel)
    FTagCancels.emplace_back(count - 1, cancel);
}

void TClientSyntAnalyzer::BlockPass(TSyntAnalyzer* lexer, int count, bool onlyAlwaysEnabled)
{
  if (count < 0)
    count = TokenCount();
  FDeferredPos = count;
  const bool deferred = IsDeferred();
  const TBlockPlan& plan = PlanFor(lexer);
  if (count == 0)
    return;
  // What the pass after each token did needs no second look, except for a
  // match that cancels the rules behind it.
  const bool recorded = deferred && lexer == Lexer() && plan.Indexed && count - 1 < FTagRecorded;
  uint64_t allowed = ~uint64_t(0);
  if (recorded) {
    // The plain tag-detect rules have already run for this token. A cancel of 3 means that rule 2
    // stopped the rest: (1 << 2) - 1 leaves just rules 0 and 1.
    allowed = ~plan.PlainTagDetect;
    if (const uint8_t cancel = TagCancelAfter(count - 1))
      allowed &= (uint64_t(1) << (cancel - 1)) - 1;
  }
  uint64_t candidates = NewestCandidates(plan, count) & allowed;
  try {
    for (size_t i = NextCandidate(plan, candidates, 0); i < plan.Rules.size(); i = NextCandidate(plan, candidates, i + 1)) {
      const TPlanRule& rule = plan.Rules[i];
      if (deferred && rule.Type == btTagDetect) {
        if (rule.HasBlockName && rule.HasGramma)
          continue;
        // Applied by the pass right after the token (see above).
        if (!rule.HasBlockName && !rule.HasGramma && recorded)
          continue;
      }
      if (!IsEnabledPlanned(rule, onlyAlwaysEnabled))
        continue;
      int refIdx = -1;
      bool accept = MatchPlanned(rule, count, refIdx);
      // The hook is called for failed matches too, and accept is read only after it.
      if (rule.Rule->OnBlockCheck)
        rule.Rule->OnBlockCheck(rule.Rule, this, EventText(FText), refIdx, accept);
      if (!accept)
        continue;
      // States change on any accepted match, even if the identifier token turns out to lie outside
      // the tokens or no range is found to close.
      ApplyStates(rule.Rule);
      // With count 10, Lookahead 1 and three plain conditions, ref is token 6 when RefToCondEnd is
      // set and token 8 otherwise. IdentIndex then counts further back from there.
      const int ref = rule.RefToCondEnd ? refIdx : count - 1 - rule.Lookahead;
      const int ident = ref - rule.IdentIndex;
      if (ident >= 0 && ident < count) {
        if (rule.Type == btRangeEnd) {
          // An end rule that closed nothing must not cancel the rules behind it, so CancelNext is
          // passed over and a later rule may still close its own range.
          if (!CloseRange(rule.Rule, ref))
            continue;
        } else {
          ApplyBlock(rule, count, refIdx, ref, ident);
          // Tag detection may have changed the newest token's type.
          if (rule.Type == btTagDetect)
            candidates = NewestCandidates(plan, count) & allowed;
        }
      }
      if (rule.CancelNext)
        break;
    }
  } catch (const std::exception& e) {
    // An exception ends the pass for this token only; what earlier rules did to ranges and states
    // stays.
    ReportLater(QString::fromUtf8(e.what()));
  }
}

// A Kind prepared in the plan is stored directly. Otherwise the rule's token type is set, or the
// token keeps its present type if the rule's is negative.
void TClientSyntAnalyzer::DetectTag(const TPlanRule& planned, int ident)
{
  TSyntToken& token = FTokens[size_t(ident)];
  if (planned.Kind != 0)
    token.Rule.Kind = planned.Kind;
  else
    token.SetKind(planned.Rule, planned.Rule->TokenType() >= 0 ? planned.Rule->TokenType() : int(token.TokenType));
}

// The action of a matched tag-detect, line-break or range-start rule whose
// reference token is ref and identifier token ident.
void TClientSyntAnalyzer::ApplyBlock(const TPlanRule& planned, int count, int refIdx, int ref, int ident)
{
  TTagBlockCondition* rule = planned.Rule;
  switch (planned.Type) {
  case btTagDetect:
    DetectTag(planned, ident);
    break;
  case btLineBreak: {
    const TSyntToken& token = Tags(ident);
    const TSyntMemoStrings* lines = Lines();
    const int line = rule->LinePos() == lbTop ? lines->OffsetToCaret(token.StartPos).Y
                                              : lines->OffsetToCaret(token.EndPos).Y + 1;
    FLineBreaks.push_back({ident, line, rule});
    break;
  }
  case btRangeStart: {
    // The previous range of this rule has to be closed before the new one is added, or the search
    // would find the new one and the new one would get the old as its parent.
    if (rule->SelfClose())
      CloseRange(rule, ref);
    auto range = std::make_unique<TTextRange>();
    range->Rule = rule;
    range->StartIdx = ref - rule->BlockOffset();
    range->IdentIdx = ident;
    range->StartCondIdx = count - 1;
    // Without an end rule the range gets both ends at once and RefToCondEnd has no say. With count
    // 10, no lookahead or offset and three plain conditions it spans tokens 7 to 9.
    if (rule->NoEndRule()) {
      range->EndIdx = count - 1 - planned.Lookahead;
      range->EndCondIdx = count - 1;
      range->StartIdx = refIdx - rule->BlockOffset();
    }
    // BlockOffset can move the start outside the tokens; the range is then dropped, though one
    // closed above stays closed.
    if (range->StartIdx < 0 || range->StartIdx >= count)
      break;
    range->StartPos = Tags(range->StartIdx).StartPos;
    AddRange(std::move(range));
    break;
  }
  case btRangeEnd:
    break;
  }
}

// Applies only the tag-detect rules that have neither block name nor grammar, without asking for
// states or parents, and records a cancel for the deferred BlockPass.
void TClientSyntAnalyzer::TagDetectPass(TSyntAnalyzer* lexer, bool onlyAlwaysEnabled)
{
  const int count = TokenCount();
  const TBlockPlan& plan = PlanFor(lexer);
  if (count == 0)
    return;
  const uint64_t tagRules = plan.Indexed ? plan.PlainTagDetect : ~uint64_t(0);
  uint64_t candidates = NewestCandidates(plan, count) & tagRules;
  uint8_t cancel = 0;
  for (size_t i = NextCandidate(plan, candidates, 0); i < plan.Rules.size(); i = NextCandidate(plan, candidates, i + 1)) {
    const TPlanRule& rule = plan.Rules[i];
    if (!rule.Enabled || rule.Type != btTagDetect || rule.HasBlockName || rule.HasGramma
        || (onlyAlwaysEnabled && !rule.AlwaysEnabled))
      continue;
    int refIdx = -1;
    bool accept = CheckPlanned(rule, count, refIdx);
    if (rule.Rule->OnBlockCheck)
      rule.Rule->OnBlockCheck(rule.Rule, this, EventText(FText), refIdx, accept);
    if (!accept)
      continue;
    const int ident = rule.RefToCondEnd ? refIdx - rule.IdentIndex : count - rule.Lookahead - rule.IdentIndex - 1;
    if (ident >= 0 && ident < count) {
      DetectTag(rule, ident);
      // The new type may let other rules match. Only those behind this one are still tried, as the
      // loop goes on from i + 1.
      candidates = NewestCandidates(plan, count) & tagRules;
    }
    if (rule.CancelNext) {
      cancel = uint8_t(i + 1);
      break;
    }
  }
  // BlockPass consults the record under the same two conditions: main lexer and indexed plan.
  if (lexer == Lexer() && plan.Indexed)
    RecordTagCancel(count, cancel);
}

// ------------------------------------------------------------ ranges

void TClientSyntAnalyzer::PutOpenRange(TTextRange* range)
{
  // A range goes behind open ones with the same start, so the one opened later counts as the inner
  // one.
  auto at = std::upper_bound(FOpenRanges.begin(), FOpenRanges.end(), range->StartPos,
                             [](int pos, const TTextRange* r) { return pos < r->StartPos; });
  FOpenRanges.insert(at, range);
}

void TClientSyntAnalyzer::TakeOpenRange(TTextRange* range)
{
  auto it = std::find(FOpenRanges.rbegin(), FOpenRanges.rend(), range);
  // A reverse iterator's base is one element further on, so the step by next makes erase hit the
  // range itself.
  if (it != FOpenRanges.rend())
    FOpenRanges.erase(std::next(it).base());
}

void TClientSyntAnalyzer::AddRange(std::unique_ptr<TTextRange> range)
{
  TTextRange* r = range.get();
  // Index is the order of creation, not the place in FRanges, which is sorted by start;
  // IndexOfRange finds the latter.
  r->Index = RangeCount();
  r->Parent = FOpenRanges.empty() ? nullptr : FOpenRanges.back();
  // Ranges mostly arrive in text order: search from the back.
  auto at = FRanges.end();
  // Stops at an equal start, so ranges with the same start keep their order of arrival.
  while (at != FRanges.begin() && (*std::prev(at))->StartPos > r->StartPos)
    --at;
  FRanges.insert(at, std::move(range));
  if (!r->IsClosed())
    PutOpenRange(r);
}

int TClientSyntAnalyzer::IndexOfRange(const TTextRange* range) const
{
  if (!range)
    return -1;
  // Several ranges can share a start, so the search finds the first of them and then compares
  // pointers.
  auto first = std::lower_bound(FRanges.begin(), FRanges.end(), range->StartPos,
                                [](const std::unique_ptr<TTextRange>& r, int pos) { return r->StartPos < pos; });
  for (auto it = first; it != FRanges.end() && (*it)->StartPos == range->StartPos; ++it)
    if (it->get() == range)
      return int(it - FRanges.begin());
  return -1;
}

bool TClientSyntAnalyzer::SameIdentText(const TTextRange& candidate, int tokenIndex) const
{
  if (candidate.IdentIdx < 0 || candidate.IdentIdx >= TokenCount() || tokenIndex < 0 || tokenIndex >= TokenCount())
    return false;
  // Two buffers, since both tokens may need copying and both views are read together.
  QString a, b;
  return SameTextAscii(TokenView(candidate.IdentIdx, a), TokenView(tokenIndex, b));
}

void TClientSyntAnalyzer::CloseFound(TTextRange* range, int endIdx, int endCondIdx)
{
  range->EndIdx = endIdx;
  range->EndCondIdx = endCondIdx;
  TSyntAnalyzer* owner = range->Rule ? range->Rule->SyntOwner() : nullptr;
  // The handler sees the range with its end set but still among the open ones.
  if (owner && owner->OnCloseTextRange)
    owner->OnCloseTextRange(this, range, range->StartIdx, range->EndIdx);
  TakeOpenRange(range);
}

bool TClientSyntAnalyzer::CloseRange(TTagBlockCondition* rule, int refIdx)
{
  const bool closingStart = rule->BlockType() == btRangeStart;
  int found = -1;
  for (int j = OpenRangeCount() - 1; j >= 0 && found < 0; --j) {
    const TTextRange* cand = FOpenRanges[size_t(j)];
    // The start rule may name its end rule or the end rule its start; either link will do. A
    // self-closing start looks for a range of its own rule.
    const bool fits = closingStart ? cand->Rule == rule
                                   : (cand->Rule && cand->Rule->BlockEndRule() == rule) || rule->BlockEndRule() == cand->Rule;
    if (!fits)
      continue;
    // When names must agree, a range with another name is passed over and the search goes on
    // outwards.
    if ((rule->SameIdent() || (cand->Rule && cand->Rule->SameIdent()))
        && !SameIdentText(*cand, refIdx - rule->IdentIndex()))
      continue;
    found = j;
  }
  if (found < 0)
    return false;
  TTextRange* range = FOpenRanges[size_t(found)];
  int endIdx = refIdx - rule->BlockOffset();
  // A range closed by the next start of its own rule ends one token before it: with refIdx 12 and
  // no offset, EndIdx is 11 while EndCondIdx stays 12.
  if (range->Rule == rule && endIdx > 0)
    --endIdx;
  // The ranges opened after it, which an auto-closing block ends as well.
  std::vector<TTextRange*> inner(FOpenRanges.begin() + found + 1, FOpenRanges.end());
  const bool autoClose = rule->AutoCloseInternal() || (range->Rule && range->Rule->AutoCloseInternal());
  CloseFound(range, endIdx, refIdx);
  // The inner ranges were copied first because CloseFound erases from FOpenRanges. They end at
  // refIdx itself, without the offset.
  if (autoClose)
    for (TTextRange* r : inner)
      CloseFound(r, refIdx, refIdx);
  return true;
}

void TClientSyntAnalyzer::CloseAtRegionEnd(int fromIdx)
{
  const int count = TokenCount();
  for (int j = OpenRangeCount() - 1; j >= 0; --j) {
    TTextRange* r = FOpenRanges[size_t(j)];
    // A fromIdx of 0 takes in the whole text; otherwise ranges begun before the region stay open.
    // Going backwards keeps the remaining indexes valid while erasing.
    if (!r->Rule || !r->Rule->EndOfTextClose() || (fromIdx != 0 && r->StartIdx < fromIdx))
      continue;
    r->EndIdx = count - 1;
    // Closed by where the region or text ends, not by a token: the next
    // token's index, so that any edit from there on reopens it.
    r->EndCondIdx = count;
    FOpenRanges.erase(FOpenRanges.begin() + j);
  }
}

bool TClientSyntAnalyzer::ParentTest(const TRuleCollectionItem* rule) const
{
  // Token rules ask this for every character they are tried at.
  if (!rule->StrictParent())
    return ParentTestFor(rule->Block(), false, nullptr);
  const auto* blockRule = qobject_cast<const TTagBlockCondition*>(rule);
  const bool selfClose = blockRule && blockRule->BlockType() == btRangeStart && blockRule->SelfClose();
  return ParentTestFor(rule->Block(), rule->StrictParent(), selfClose ? blockRule : nullptr);
}

// selfCloseRule: the rule under test when it is a self-closing range start,
// whose own open range does not count as its parent.
bool TClientSyntAnalyzer::ParentTestFor(const TTagBlockCondition* parent, bool strict, const TTagBlockCondition* selfCloseRule) const
{
  if (!strict) {
    if (!parent)
      return true;
    // Without strict, the parent may be open at any depth.
    return std::any_of(FOpenRanges.begin(), FOpenRanges.end(), [&](const TTextRange* r) { return r->Rule == parent; });
  }
  if (FOpenRanges.empty())
    return parent == nullptr;
  for (int j = OpenRangeCount() - 1; j >= 0; --j) {
    const TTextRange* r = FOpenRanges[size_t(j)];
    // Only the innermost range is excused this way; an outer one of the same rule still counts.
    if (j == OpenRangeCount() - 1 && selfCloseRule && r->Rule == selfCloseRule)
      continue;
    if ((r->Rule && r->Rule->IgnoreAsParent()) || r->IsClosed())
      continue;
    // The first range that counts decides, however many enclose it.
    return r->Rule == parent;
  }
  return false;
}

// ------------------------------------------------------------ token pass hooks

void TClientSyntAnalyzer::TokenAdded(int index, TSyntAnalyzer* active)
{
  // Inside a sub-lexer the main lexer's rules go first, limited to those marked AlwaysEnabled,
  // then the active lexer's own. In deferred mode only tags are detected here, so that later token
  // rules see the corrected types.
  const bool inSub = active != Lexer();
  if (IsDeferred()) {
    TagDetectPass(Lexer(), inSub);
    if (inSub)
      TagDetectPass(active, false);
    return;
  }
  BlockPass(Lexer(), index + 1, inSub);
  if (inSub)
    BlockPass(active, index + 1, false);
}

void TClientSyntAnalyzer::RegionClosed(int firstToken)
{
  CloseAtRegionEnd(firstToken);
}

} // namespace zn
