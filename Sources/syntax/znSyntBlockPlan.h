#pragma once
// The block rules of one lexer, read once into plain values: block analysis
// runs every rule after every token, and going through the rule objects'
// accessors each time would cost more than the matching itself. A plan is
// valid until the lexer's definition changes, which clears its clients.
#include "syntax/znSyntAnal.h"
#include <memory>
#include <vector>

namespace zn {

struct TPlanCondition
{
  const TSingleTagCondition* Cond;
  TTagConditionType Type;
  bool HasTypes;
  // The token types below 32, the common case, tested without a call.
  quint32 Types0;
  bool WideTypes;
  bool EmptyList;
  bool Mask;
};

struct TPlanRule
{
  TTagBlockCondition* Rule;
  TTagBlockType Type;
  int Lookahead;
  int IdentIndex;
  int BlockOffset;
  bool RefToCondEnd;
  bool CancelNext;
  bool Enabled;
  bool AlwaysEnabled;
  bool StrictParent;
  bool NotParent;
  bool SelfClose;
  bool HasGramma;
  bool HasBlockName;
  quint32 StatesPresent;
  quint32 StatesAbsent;
  // The token kind a tag-detect rule gives (itself with its TokenType); 0
  // when it keeps the token's type.
  uint32_t Kind;
  const TTagBlockCondition* Parent;
  std::vector<TPlanCondition> Conds;
};

struct TBlockPlan
{
  const TSyntAnalyzer* Lexer;
  std::vector<TPlanRule> Rules;
  // Up to 64 rules are indexed by the type of the newest token: a rule
  // whose first condition tests the newest token for a set of types below
  // 64 is a candidate only for those types; every other rule always is.
  bool Indexed = false;
  uint64_t ForType[64] = {};
  uint64_t Always = 0;
  // The enabled tag-detect rules without a parent block name or grammar:
  // the ones the pass right after each token applies.
  uint64_t PlainTagDetect = 0;
  // Rules whose first condition is a plain tag list are also indexed by
  // the first code unit of the newest token: a token can carry a listed
  // tag only if it begins with the first unit of one (in either case for
  // ASCII letters when the list ignores case). Units from 128 on are not
  // filtered, since case folding may map them onto ASCII.
  uint64_t UnitFree = ~uint64_t(0);
  uint64_t ForUnit[128] = {};
  uint64_t Candidates(int newestType) const
  {
    return Always | (newestType >= 0 && newestType < 64 ? ForType[newestType] : ~uint64_t(0));
  }
  uint64_t Candidates(int newestType, char16_t newestUnit) const
  {
    const uint64_t byType = Candidates(newestType);
    return newestUnit < 128 ? byType & (UnitFree | ForUnit[newestUnit]) : byType;
  }
};

TPlanRule MakePlanRule(TTagBlockCondition* rule);
std::unique_ptr<TBlockPlan> MakeBlockPlan(const TSyntAnalyzer& lexer);
int BlockLookahead(const TTagBlockCondition& rule);

} // namespace zn
