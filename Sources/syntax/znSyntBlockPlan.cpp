/*
 * Turns a lexer's block rules into a TBlockPlan that block analysis can query by mask.
 * MakeBlockPlan snapshots each rule through MakePlanRule, keeping rule order, then gives rule i
 * bit i in every mask. Rules whose first condition tests the newest token are filed by token type
 * and, through IndexByFirstUnit, by first character; the others land in Always.
 */
#include "syntax/znSyntBlockPlan.h"

namespace zn {

int BlockLookahead(const TTagBlockCondition& rule)
{
  // This test comes first, so such a rule gets 0 even when its offsets are negative.
  if (rule.RefToCondEnd())
    return 0;
  // The more negative offset wins: BlockOffset -2 with IdentIndex -1 gives 2, while IdentIndex -3
  // with BlockOffset -2 falls through and gives 3.
  if (rule.BlockOffset() < 0 && rule.BlockOffset() < rule.IdentIndex())
    return -rule.BlockOffset();
  if (rule.IdentIndex() < 0)
    return -rule.IdentIndex();
  return 0;
}

// Rule, Parent and each Cond are borrowed pointers, so the rule objects must outlive the plan.
TPlanRule MakePlanRule(TTagBlockCondition* r)
{
  TPlanRule p{};
  p.Rule = r;
  p.Type = r->BlockType();
  p.Lookahead = BlockLookahead(*r);
  p.IdentIndex = r->IdentIndex();
  p.BlockOffset = r->BlockOffset();
  p.RefToCondEnd = r->RefToCondEnd();
  p.CancelNext = r->CancelNextRules();
  p.Enabled = r->Enabled();
  p.AlwaysEnabled = r->AlwaysEnabled();
  p.StrictParent = r->StrictParent();
  p.NotParent = r->NotParent();
  p.SelfClose = r->SelfClose();
  p.HasGramma = r->GrammaRule() != nullptr;
  p.HasBlockName = !r->BlockName().isEmpty();
  p.StatesPresent = quint32(r->StatesPresent());
  p.StatesAbsent = quint32(r->StatesAbsent());
  p.Kind = r->TokenType() >= 0 ? token_kinds::KindOf(r, r->TokenType()) : 0;
  p.Parent = r->Block();
  const TConditionCollection* conds = r->ConditionList();
  for (int j = 0; j < conds->Count(); ++j) {
    const TSingleTagCondition* c = conds->Items(j);
    TPlanCondition pc{};
    pc.Cond = c;
    pc.Type = c->CondType();
    pc.HasTypes = c->HasTypes();
    pc.Types0 = c->TokenTypes();
    pc.WideTypes = c->TokenTypeWords() > 1;
    pc.EmptyList = c->TagList()->Count() == 0;
    pc.Mask = pc.Type == tcMask || pc.Type == tcStrictMask;
    p.Conds.push_back(pc);
  }
  return p;
}

namespace {

// Files the rule under the first units its condition's tags begin with;
// a list the index cannot describe leaves the rule a candidate for every
// unit.
void IndexByFirstUnit(TBlockPlan& plan, const TPlanCondition& cond, uint64_t bit)
{
  if (cond.Type != tcEqual || cond.EmptyList || cond.Mask)
    return;
  const TWideStringList* tags = cond.Cond->TagList();
  const bool ignoreCase = cond.Cond->IgnoreCase();
  uint64_t units[2] = {};
  auto put = [&](char16_t u) { units[u >> 6] |= uint64_t(1) << (u & 63); };
  for (int t = 0; t < tags->Count(); ++t) {
    const QString& tag = tags->Strings(t);
    // Leaving here keeps the rule's UnitFree bit set; the units gathered so far are local and are
    // dropped.
    if (tag.isEmpty() || tag[0].unicode() >= 128)
      return;
    const char16_t u = tag[0].unicode();
    put(u);
    if (ignoreCase && u >= 'a' && u <= 'z')
      put(char16_t(u - 32));
    if (ignoreCase && u >= 'A' && u <= 'Z')
      put(char16_t(u + 32));
  }
  // Cleared only once every tag has proved indexable, since a half-indexed list would miss
  // matches.
  plan.UnitFree &= ~bit;
  for (int word = 0; word < 2; ++word)
    for (uint64_t set = units[word]; set != 0; set &= set - 1)
      plan.ForUnit[word * 64 + __builtin_ctzll(set)] |= bit;
}

} // namespace

std::unique_ptr<TBlockPlan> MakeBlockPlan(const TSyntAnalyzer& lexer)
{
  auto plan = std::make_unique<TBlockPlan>();
  plan->Lexer = &lexer;
  const TBlockRuleCollection* rules = lexer.BlockRules();
  plan->Rules.reserve(size_t(rules->Count()));
  for (int i = 0; i < rules->Count(); ++i)
    plan->Rules.push_back(MakePlanRule(rules->Items(i)));
  // A mask holds 64 bits. With more rules the masks stay zero and Candidates could return nothing,
  // so Indexed must be checked first.
  plan->Indexed = plan->Rules.size() <= 64;
  for (size_t i = 0; plan->Indexed && i < plan->Rules.size(); ++i) {
    const TPlanRule& r = plan->Rules[i];
    const uint64_t bit = uint64_t(1) << i;
    if (r.Type == btTagDetect && r.Enabled && !r.HasBlockName && !r.HasGramma)
      plan->PlainTagDetect |= bit;
    const bool typed = !r.HasGramma && r.Lookahead == 0 && !r.Conds.empty() && r.Conds[0].HasTypes
                       && !r.Conds[0].WideTypes && r.Conds[0].Type != tcSkip && r.Conds[0].Type != tcNotEqual;
    if (!typed) {
      plan->Always |= bit;
      continue;
    }
    // Each round clears the lowest set bit: Types0 of 10 files the rule under types 1 and 3.
    for (quint32 types = r.Conds[0].Types0; types != 0; types &= types - 1)
      plan->ForType[__builtin_ctz(types)] |= bit;
    IndexByFirstUnit(*plan, r.Conds[0], bit);
  }
  return plan;
}

} // namespace zn
