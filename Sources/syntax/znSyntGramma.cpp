// Grammar text: tokenized by a small lexer of its own, parsed top-down into
// rules, resolved against the lexer's token type names, and matched
// backwards over a token list.
#include "syntax/znSyntGramma.h"
#include "text/znStrUtils.h"
#include "syntax/znSyntAnal.h"
#include "text/znUnicode.h"
#include <algorithm>

namespace zn {

namespace {

// Token types of the grammar text.
enum TGrammaToken : uint8_t {
  gtComment, gtText, gtTextNoCase, gtTypeName, gtName, gtDefine, gtOr, gtEnd, gtRepeat, gtOpen, gtClose
};

struct TGrammaLexeme
{
  TGrammaToken Type;
  QString Text;
};

// The grammar's own lexer: a lexer definition like any other, so its
// expressions run with the lexer modifiers.
std::unique_ptr<TSyntAnalyzer> MakeGrammaLexer()
{
  static const struct
  {
    TGrammaToken Type;
    const char* Expression;
  } rules[] = {
    {gtComment, R"(//.*)"},
    {gtComment, R"((?s)/\*.*?(\*/|\Z))"},
    {gtText, R"(".*?")"},
    {gtTextNoCase, R"('.*?')"},
    {gtTypeName, R"(<.*?>)"},
    {gtName, R"(\w+)"},
    {gtDefine, R"(=)"},
    {gtOr, R"(\|)"},
    {gtEnd, R"(;)"},
    {gtRepeat, R"([\*\+\?])"},
    {gtOpen, R"([\(])"},
    {gtClose, R"([\)])"},
  };
  auto lexer = std::make_unique<TSyntAnalyzer>();
  for (const auto& r : rules) {
    TTokenRule* rule = lexer->TokenRules()->Add();
    rule->SetTokenType(r.Type);
    rule->SetExpression(QString::fromLatin1(r.Expression));
  }
  return lexer;
}

// Cuts the text with the grammar lexer: white space is skipped, the first
// rule that matches wins, a character no rule takes is passed over.
// Comments are dropped here, as the parser would skip them anyway.
std::vector<TGrammaLexeme> Tokenize(const QString& text)
{
  // Most lexers have no grammar; building the grammar lexer for them would
  // cost more than the rest of their load.
  if (IsBlankText(text))
    return {};
  const std::unique_ptr<TSyntAnalyzer> lexer = MakeGrammaLexer();
  const TTokenRuleCollection* rules = lexer->TokenRules();
  std::vector<TGrammaLexeme> out;
  int pos = 1;
  const int length = int(text.size());
  while (pos <= length) {
    if (IsSpaceChar(text.at(pos - 1).unicode())) {
      ++pos;
      continue;
    }
    int matched = 0;
    for (int i = 0; i < rules->Count() && matched == 0; ++i) {
      matched = rules->Items(i)->MatchLength(text, pos);
      if (matched > 0 && rules->Items(i)->TokenType() != gtComment)
        out.push_back({TGrammaToken(rules->Items(i)->TokenType()), text.mid(pos - 1, matched)});
    }
    pos += std::max(matched, 1);
  }
  return out;
}

} // namespace

// ----------------------------------------------------------- rule elements

TParserRuleItem::~TParserRuleItem()
{
  if (OwnsRule)
    delete Rule;
}

bool TParserRuleItem::IsValid() const
{
  switch (Kind) {
  case pikText:
  case pikTextNoCase: return !Text.isEmpty();
  case pikTokenType: return TokenType >= 0;
  case pikRule: return Rule != nullptr;
  }
  return false;
}

bool TParserRuleBranch::IsValid() const
{
  return std::all_of(Items.begin(), Items.end(), [](const auto& item) { return item->IsValid(); });
}

int TParserBranchNode::FirstTokenIndex() const
{
  return Nodes.empty() ? -1 : Nodes.back()->FirstTokenIndex();
}

int TParserBranchNode::LastTokenIndex() const
{
  return Nodes.empty() ? -1 : Nodes.front()->LastTokenIndex();
}

// ----------------------------------------------------------------- parser

// Recursive descent over the lexemes. A rule that fails to parse is
// discarded and ends the grammar; what was parsed before it stays.
class TGrammaAnalyzer::TParser
{
public:
  explicit TParser(std::vector<TGrammaLexeme> lexemes) : FLex(std::move(lexemes)) {}

  std::vector<std::unique_ptr<TParserRule>> ParseAll()
  {
    std::vector<std::unique_ptr<TParserRule>> rules;
    while (FPos < Count())
      if (auto rule = ParseRule())
        rules.push_back(std::move(rule));
      else
        break;
    return rules;
  }

private:
  int Count() const { return int(FLex.size()); }
  bool At(TGrammaToken type, int offset = 0) const
  {
    return FPos + offset < Count() && FLex[size_t(FPos + offset)].Type == type;
  }

  // name "=" branches, or "(" branches for an inline rule whose closing
  // ")" the item that opened it consumes.
  std::unique_ptr<TParserRule> ParseRule()
  {
    auto rule = std::make_unique<TParserRule>();
    if (At(gtName) && At(gtDefine, 1)) {
      rule->Name = FLex[size_t(FPos)].Text;
      FPos += 2;
    } else if (At(gtOpen)) {
      ++FPos;
    } else {
      return nullptr;
    }
    for (;;) {
      auto branch = ParseBranch(rule.get());
      if (!branch)
        return nullptr;
      rule->Branches.push_back(std::move(branch));
      if (At(gtOr)) {
        ++FPos;
        continue;
      }
      if (At(gtEnd))
        ++FPos;
      return rule;
    }
  }

  // Items up to ";", "|" or ")". A name followed by "=" starts the next
  // rule, so it is given back.
  std::unique_ptr<TParserRuleBranch> ParseBranch(TParserRule* rule)
  {
    auto branch = std::make_unique<TParserRuleBranch>(rule);
    for (;;) {
      if (FPos >= Count())
        return nullptr;
      if (At(gtEnd) || At(gtOr) || At(gtClose))
        return branch->Items.empty() ? nullptr : std::move(branch);
      if (At(gtDefine)) {
        const bool afterName = !branch->Items.empty() && branch->Items.back()->Kind == pikRule
                               && !branch->Items.back()->OwnsRule && FLex[size_t(FPos - 1)].Type == gtName;
        if (!afterName)
          return nullptr;
        branch->Items.pop_back();
        --FPos;
        return branch->Items.empty() ? nullptr : std::move(branch);
      }
      auto item = ParseItem(branch.get());
      if (!item)
        return nullptr;
      branch->Items.push_back(std::move(item));
    }
  }

  std::unique_ptr<TParserRuleItem> ParseItem(TParserRuleBranch* branch)
  {
    auto item = std::make_unique<TParserRuleItem>(branch);
    const TGrammaLexeme& lex = FLex[size_t(FPos)];
    switch (lex.Type) {
    case gtText:
    case gtTextNoCase:
    case gtTypeName:
      item->Kind = lex.Type == gtText ? pikText : lex.Type == gtTextNoCase ? pikTextNoCase : pikTokenType;
      item->Text = lex.Text.mid(1, lex.Text.size() - 2);
      if (item->Text.isEmpty())
        return nullptr;
      ++FPos;
      break;
    case gtName:
      item->Kind = pikRule;
      item->Text = lex.Text;
      ++FPos;
      break;
    case gtOpen: {
      auto inner = ParseRule();
      if (!inner || !At(gtClose))
        return nullptr;
      ++FPos;
      item->Kind = pikRule;
      item->Rule = inner.release();
      item->OwnsRule = true;
      break;
    }
    default:
      return nullptr;
    }
    if (At(gtRepeat)) {
      const QChar r = FLex[size_t(FPos)].Text.at(0);
      if (r == u'+' || r == u'*')
        item->Max = -1;
      if (r == u'?' || r == u'*')
        item->Min = 0;
      ++FPos;
    }
    return item;
  }

  std::vector<TGrammaLexeme> FLex;
  int FPos = 0;
};

// ---------------------------------------------------------------- matcher

// Backward matching state. Invariant: Index is the token the next term
// tries; Earliest is the earliest token a term of the match so far took
// (-1 before the first), and both are restored together when a branch
// fails.
class TGrammaAnalyzer::TMatcher
{
public:
  TMatcher(const TGrammaAnalyzer& gramma, const ISyntTokenList& tokens, int index)
    : FGramma(gramma), FTokens(tokens), FIndex(index) {}

  int Earliest() const { return FEarliest; }

  // node, when given, receives the tree of the match.
  bool MatchRule(const TParserRule& rule, std::unique_ptr<TParserNode>* node)
  {
    if (!rule.IsValid())
      return false;
    const int64_t key = int64_t(FIndex) * 65536 + rule.Index;
    if (std::find(FGuard.begin(), FGuard.end(), key) != FGuard.end())
      throw Exception(QString::fromLatin1(CircularStackText));
    FGuard.push_back(key);
    bool matched = false;
    for (auto it = rule.Branches.rbegin(); it != rule.Branches.rend() && !matched; ++it)
      matched = MatchBranch(**it, node);
    FGuard.pop_back();
    return matched;
  }

private:
  bool MatchBranch(const TParserRuleBranch& branch, std::unique_ptr<TParserNode>* node)
  {
    if (branch.Items.empty())
      return false;
    const int savedIndex = FIndex;
    const int savedEarliest = FEarliest;
    std::unique_ptr<TParserBranchNode> tree;
    if (node)
      tree = std::make_unique<TParserBranchNode>(&branch);
    for (auto it = branch.Items.rbegin(); it != branch.Items.rend(); ++it) {
      const TParserRuleItem& item = **it;
      int count = 0;
      // Greedy; a repetition that consumed nothing would repeat forever.
      while (item.Max < 0 || count < item.Max) {
        const int before = FIndex;
        std::unique_ptr<TParserNode> child;
        if (!MatchItem(item, tree ? &child : nullptr))
          break;
        ++count;
        if (child)
          tree->Nodes.push_back(std::move(child));
        if (FIndex == before)
          break;
      }
      if (count < item.Min) {
        FIndex = savedIndex;
        FEarliest = savedEarliest;
        return false;
      }
    }
    if (node)
      *node = std::move(tree);
    return true;
  }

  bool MatchItem(const TParserRuleItem& item, std::unique_ptr<TParserNode>* node)
  {
    if (FIndex < 0 || FIndex >= FTokens.TokenCount() || !item.IsValid())
      return false;
    if (item.Kind == pikRule)
      return MatchRule(*item.Rule, node);
    if (!MatchTerm(item))
      return false;
    if (node)
      *node = std::make_unique<TParserTermNode>(&item, FIndex);
    FEarliest = FIndex;
    --FIndex;
    SkipBetween();
    return true;
  }

  bool MatchTerm(const TParserRuleItem& item) const
  {
    switch (item.Kind) {
    case pikText: return FTokens.TokenText(FIndex) == item.Text;
    case pikTextNoCase: return SameTextAscii(FTokens.TokenText(FIndex), item.Text);
    // Type 0 is "no particular type": it accepts every token.
    case pikTokenType: return item.TokenType == 0 || FTokens.Tags(FIndex).TokenType == item.TokenType;
    case pikRule: break;
    }
    return false;
  }

  // Passes over what Skip matches after a term; the skipped tokens do not
  // count as part of the match.
  void SkipBetween()
  {
    const TParserRule* skip = FGramma.Skip();
    if (FInSkip || !skip)
      return;
    FInSkip = true;
    const int earliest = FEarliest;
    try {
      MatchRule(*skip, nullptr);
    } catch (...) {
      FInSkip = false;
      throw;
    }
    FEarliest = earliest;
    FInSkip = false;
  }

  const TGrammaAnalyzer& FGramma;
  const ISyntTokenList& FTokens;
  int FIndex;
  int FEarliest = -1;
  bool FInSkip = false;
  std::vector<int64_t> FGuard;
};

// ------------------------------------------------------------ the grammar

TGrammaAnalyzer::TGrammaAnalyzer(QObject* parent) : TPersistent(parent) {}

TGrammaAnalyzer::~TGrammaAnalyzer() = default;

void TGrammaAnalyzer::SetGramma(const QString& text)
{
  if (text == FText.Text())
    return;
  FText.SetText(text);
  Changed();
}

void TGrammaAnalyzer::Changed()
{
  if (OnChange)
    OnChange(this);
}

void TGrammaAnalyzer::Clear()
{
  FRoot = FSkip = nullptr;
  FRules.clear();
  if (OnRulesChanged)
    OnRulesChanged(this);
}

void TGrammaAnalyzer::Parse(const TWideStrings& tokenTypeNames)
{
  FRoot = FSkip = nullptr;
  FRules = TParser(Tokenize(FText.Text())).ParseAll();
  Resolve(tokenTypeNames);
  if (OnRulesChanged)
    OnRulesChanged(this);
}

// Indexes (inline rules numbered after the named ones), token types,
// rule references and validity, depth first through inline rules.
void TGrammaAnalyzer::Resolve(const TWideStrings& tokenTypeNames)
{
  int nextIndex = int(FRules.size());
  std::function<void(TParserRule&)> resolveRule = [&](TParserRule& rule) {
    bool anyItems = false;
    bool allValid = true;
    for (auto& branch : rule.Branches) {
      for (auto& item : branch->Items) {
        if (item->Kind == pikTokenType) {
          item->TokenType = -1;
          for (int i = 0; i < tokenTypeNames.Count() && item->TokenType < 0; ++i)
            if (tokenTypeNames.Strings(i) == item->Text)
              item->TokenType = i;
        } else if (item->Kind == pikRule) {
          if (item->OwnsRule) {
            item->Rule->Index = nextIndex++;
            resolveRule(*item->Rule);
          } else {
            item->Rule = RuleByName(item->Text);
          }
        }
      }
      anyItems = anyItems || !branch->Items.empty();
      allValid = allValid && branch->IsValid();
    }
    rule.FValid = anyItems && allValid;
  };
  for (size_t i = 0; i < FRules.size(); ++i)
    FRules[i]->Index = int(i);
  for (auto& rule : FRules)
    resolveRule(*rule);
  FRoot = RuleByName(QStringLiteral("Root"));
  FSkip = RuleByName(QStringLiteral("Skip"));
}

TParserRule* TGrammaAnalyzer::RuleByName(const QString& name) const
{
  if (name.isEmpty())
    return nullptr;
  for (const auto& rule : FRules)
    if (SameTextAscii(rule->Name, name))
      return rule.get();
  return nullptr;
}

int TGrammaAnalyzer::TestRule(int tokenIndex, const TParserRule* rule, const ISyntTokenList& tokens) const
{
  if (!rule)
    return -1;
  TMatcher matcher(*this, tokens, tokenIndex);
  return matcher.MatchRule(*rule, nullptr) ? matcher.Earliest() : -1;
}

std::unique_ptr<TParserNode> TGrammaAnalyzer::MatchRule(int tokenIndex, const TParserRule* rule,
                                                        const ISyntTokenList& tokens) const
{
  std::unique_ptr<TParserNode> node;
  if (rule)
    TMatcher(*this, tokens, tokenIndex).MatchRule(*rule, &node);
  return node;
}

void TGrammaAnalyzer::Assign(const TPersistent& source)
{
  if (const auto* src = qobject_cast<const TGrammaAnalyzer*>(&source)) {
    SetGramma(src->Gramma());
    return;
  }
  TPersistent::Assign(source);
}

} // namespace zn
