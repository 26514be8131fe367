// Block analysis: block rules matched against the newest tokens after each
// token, opening and closing text ranges, line breaks and tag detection.
#include "syntax/znSyntClient.h"
#include "syntax/znSyntGramma.h"
#include "platform/znErrors.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace zn {

namespace {

// The error box runs its own event loop, which must not run inside the
// pass: the message is shown once the pass has returned.
void ReportLater(const QString& message)
{
  if (QCoreApplication* app = QCoreApplication::instance())
    QTimer::singleShot(0, app, [message] { ShowError(message); });
  else
    ShowError(message);
}

} // namespace

QStringView TClientSyntAnalyzer::TokenView(int index, QString& scratch) const
{
  const TSyntToken& t = Tags(index);
  const TTextView& v = FText;
  const int n = t.EndPos - t.StartPos;
  if (t.EndPos <= v.Len1)
    return QStringView(v.Part1 + t.StartPos, n);
  if (t.StartPos >= v.Len1)
    return QStringView(v.Part2 + (t.StartPos - v.Len1), n);
  scratch = v.Mid(t.StartPos, n);
  return scratch;
}

// The L newest tokens a rule addresses with negative offsets are left out
// of its condition match.
int TClientSyntAnalyzer::Lookahead(const TTagBlockCondition* rule) const
{
  if (rule->RefToCondEnd())
    return 0;
  if (rule->BlockOffset() < 0 && rule->BlockOffset() < rule->IdentIndex())
    return -rule->BlockOffset();
  if (rule->IdentIndex() < 0)
    return -rule->IdentIndex();
  return 0;
}

bool TClientSyntAnalyzer::Accepts(const TSingleTagCondition& cond, int tokenIndex)
{
  const TTagConditionType type = cond.CondType();
  if (cond.HasTypes()) {
    const bool typeOK = cond.HasTokenType(Tags(tokenIndex).TokenType);
    if (type == tcSkip)
      return typeOK;
    if (!typeOK)
      return type == tcNotEqual;
  }
  if (cond.TagList()->Count() == 0)
    return type != tcNotEqual;
  QString scratch;
  const QStringView text = TokenView(tokenIndex, scratch);
  if (type == tcMask || type == tcStrictMask)
    return cond.MaskMatches(text.toString());
  const bool listed = cond.HasTag(text);
  return type == tcNotEqual ? !listed : listed;
}

bool TClientSyntAnalyzer::Check(TTagBlockCondition* rule, int count, int& refIdx)
{
  const TConditionCollection* conds = rule->ConditionList();
  const int n = conds->Count();
  if (n == 0)
    return false;
  const int lookahead = Lookahead(rule);
  int extra = 0, skipped = 0;
  int t = -1;
  for (int i = 0; i < n; ++i) {
    t = count - 1 - lookahead - i + extra - skipped;
    const TSingleTagCondition* cond = conds->Items(i);
    if (cond->CondType() == tcSkip && i + 1 < n && conds->Items(i + 1)->CondType() != tcSkip) {
      const TSingleTagCondition* next = conds->Items(i + 1);
      while (t >= 0 && !Accepts(*next, t)) {
        if (!Accepts(*cond, t))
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
    if (t < 0) {
      if (cond->CondType() != tcNotEqual)
        return false;
      continue;
    }
    if (!Accepts(*cond, t))
      return false;
  }
  refIdx = t;
  return true;
}

bool TClientSyntAnalyzer::MatchRule(TTagBlockCondition* rule, int count, int& refIdx)
{
  if (TParserRule* gramma = rule->GrammaRule()) {
    if (!rule->SyntOwner())
      return false;
    refIdx = rule->SyntOwner()->Gramma()->TestRule(count - 1, gramma, *this);
    return refIdx >= 0;
  }
  return Check(rule, count, refIdx);
}

void TClientSyntAnalyzer::BlockPass(TSyntAnalyzer* lexer, int count, bool onlyAlwaysEnabled)
{
  if (count < 0)
    count = TokenCount();
  FDeferredPos = count;
  const bool deferred = IsDeferred();
  const TBlockRuleCollection* rules = lexer->BlockRules();
  try {
    for (int i = 0; i < rules->Count(); ++i) {
      TTagBlockCondition* rule = rules->Items(i);
      if (deferred && rule->BlockType() == btTagDetect && !rule->BlockName().isEmpty() && rule->GrammaRule())
        continue;
      if (!IsEnabled(rule, onlyAlwaysEnabled))
        continue;
      int refIdx = -1;
      bool accept = MatchRule(rule, count, refIdx);
      if (rule->OnBlockCheck)
        rule->OnBlockCheck(rule, this, EventText(FText), refIdx, accept);
      if (!accept)
        continue;
      ApplyStates(rule);
      const int ref = rule->RefToCondEnd() ? refIdx : count - 1 - Lookahead(rule);
      const int ident = ref - rule->IdentIndex();
      if (ident >= 0 && ident < count) {
        if (rule->BlockType() == btRangeEnd) {
          if (!CloseRange(rule, ref))
            continue;
        } else {
          ApplyBlock(rule, count, refIdx);
        }
      }
      if (rule->CancelNextRules())
        break;
    }
  } catch (const std::exception& e) {
    ReportLater(QString::fromUtf8(e.what()));
  }
}

// The action of a matched tag-detect, line-break or range-start rule.
void TClientSyntAnalyzer::ApplyBlock(TTagBlockCondition* rule, int count, int refIdx)
{
  const int lookahead = Lookahead(rule);
  const int ref = rule->RefToCondEnd() ? refIdx : count - 1 - lookahead;
  const int ident = ref - rule->IdentIndex();
  switch (rule->BlockType()) {
  case btTagDetect: {
    TSyntToken& token = FTokens[size_t(ident)];
    token.Rule = rule;
    if (rule->TokenType() >= 0)
      token.TokenType = rule->TokenType();
    break;
  }
  case btLineBreak: {
    const TSyntToken& token = Tags(ident);
    const TSyntMemoStrings* lines = Lines();
    const int line = rule->LinePos() == lbTop ? lines->OffsetToCaret(token.StartPos).Y
                                              : lines->OffsetToCaret(token.EndPos).Y + 1;
    FLineBreaks.push_back({ident, line, rule});
    break;
  }
  case btRangeStart: {
    if (rule->SelfClose())
      CloseRange(rule, ref);
    auto range = std::make_unique<TTextRange>();
    range->Rule = rule;
    range->StartIdx = ref - rule->BlockOffset();
    range->IdentIdx = ident;
    range->StartCondIdx = count - 1;
    if (rule->NoEndRule()) {
      range->EndIdx = count - 1 - lookahead;
      range->EndCondIdx = count - 1;
      range->StartIdx = refIdx - rule->BlockOffset();
    }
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

void TClientSyntAnalyzer::TagDetectPass(TSyntAnalyzer* lexer, bool onlyAlwaysEnabled)
{
  const int count = TokenCount();
  const TBlockRuleCollection* rules = lexer->BlockRules();
  for (int i = 0; i < rules->Count(); ++i) {
    TTagBlockCondition* rule = rules->Items(i);
    if (!rule->Enabled() || rule->BlockType() != btTagDetect || !rule->BlockName().isEmpty() || rule->GrammaRule()
        || (onlyAlwaysEnabled && !rule->AlwaysEnabled()))
      continue;
    int refIdx = -1;
    bool accept = Check(rule, count, refIdx);
    if (rule->OnBlockCheck)
      rule->OnBlockCheck(rule, this, EventText(FText), refIdx, accept);
    if (!accept)
      continue;
    const int ident = rule->RefToCondEnd() ? refIdx - rule->IdentIndex()
                                           : count - Lookahead(rule) - rule->IdentIndex() - 1;
    if (ident >= 0 && ident < count) {
      TSyntToken& token = FTokens[size_t(ident)];
      token.Rule = rule;
      if (rule->TokenType() >= 0)
        token.TokenType = rule->TokenType();
    }
    if (rule->CancelNextRules())
      break;
  }
}

// ------------------------------------------------------------ ranges

void TClientSyntAnalyzer::PutOpenRange(TTextRange* range)
{
  auto at = std::upper_bound(FOpenRanges.begin(), FOpenRanges.end(), range->StartPos,
                             [](int pos, const TTextRange* r) { return pos < r->StartPos; });
  FOpenRanges.insert(at, range);
}

void TClientSyntAnalyzer::TakeOpenRange(TTextRange* range)
{
  auto it = std::find(FOpenRanges.rbegin(), FOpenRanges.rend(), range);
  if (it != FOpenRanges.rend())
    FOpenRanges.erase(std::next(it).base());
}

void TClientSyntAnalyzer::AddRange(std::unique_ptr<TTextRange> range)
{
  TTextRange* r = range.get();
  r->Index = RangeCount();
  r->Parent = FOpenRanges.empty() ? nullptr : FOpenRanges.back();
  // Ranges mostly arrive in text order: search from the back.
  auto at = FRanges.end();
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
  QString a, b;
  return SameTextAscii(TokenView(candidate.IdentIdx, a), TokenView(tokenIndex, b));
}

void TClientSyntAnalyzer::CloseFound(TTextRange* range, int endIdx, int endCondIdx)
{
  range->EndIdx = endIdx;
  range->EndCondIdx = endCondIdx;
  TSyntAnalyzer* owner = range->Rule ? range->Rule->SyntOwner() : nullptr;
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
    const bool fits = closingStart ? cand->Rule == rule
                                   : (cand->Rule && cand->Rule->BlockEndRule() == rule) || rule->BlockEndRule() == cand->Rule;
    if (!fits)
      continue;
    if ((rule->SameIdent() || (cand->Rule && cand->Rule->SameIdent()))
        && !SameIdentText(*cand, refIdx - rule->IdentIndex()))
      continue;
    found = j;
  }
  if (found < 0)
    return false;
  TTextRange* range = FOpenRanges[size_t(found)];
  int endIdx = refIdx - rule->BlockOffset();
  if (range->Rule == rule && endIdx > 0)
    --endIdx;
  // The ranges opened after it, which an auto-closing block ends as well.
  std::vector<TTextRange*> inner(FOpenRanges.begin() + found + 1, FOpenRanges.end());
  const bool autoClose = rule->AutoCloseInternal() || (range->Rule && range->Rule->AutoCloseInternal());
  CloseFound(range, endIdx, refIdx);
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
  const TTagBlockCondition* parent = rule->Block();
  if (!rule->StrictParent()) {
    if (!parent)
      return true;
    return std::any_of(FOpenRanges.begin(), FOpenRanges.end(), [&](const TTextRange* r) { return r->Rule == parent; });
  }
  if (FOpenRanges.empty())
    return parent == nullptr;
  const auto* blockRule = qobject_cast<const TTagBlockCondition*>(rule);
  const bool selfClose = blockRule && blockRule->BlockType() == btRangeStart && blockRule->SelfClose();
  for (int j = OpenRangeCount() - 1; j >= 0; --j) {
    const TTextRange* r = FOpenRanges[size_t(j)];
    if (j == OpenRangeCount() - 1 && selfClose && r->Rule == blockRule)
      continue;
    if ((r->Rule && r->Rule->IgnoreAsParent()) || r->IsClosed())
      continue;
    return r->Rule == parent;
  }
  return false;
}

// ------------------------------------------------------------ token pass hooks

void TClientSyntAnalyzer::TokenAdded(int index, TSyntAnalyzer* active)
{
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
