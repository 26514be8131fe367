#pragma once
// A lexer's grammar: named rules in an EBNF-like text over tokens, parsed
// into rule trees and matched backwards from a token, so that a block rule
// can test "does a construct end here" instead of a flat condition list.
#include "platform/znPersistent.h"
#include "syntax/znSyntTokens.h"
#include "text/znMemoStrings.h"
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zn {

class TParserRule;
class TParserRuleBranch;

enum TParserItemKind : uint8_t { pikText, pikTextNoCase, pikTokenType, pikRule };

// One element of a branch. Invariant: Rule is set only for pikRule (null
// when the name resolves to nothing); OwnsRule marks an inline "( ... )"
// rule, which this item destroys; Max == -1 means unbounded.
class TParserRuleItem
{
public:
  explicit TParserRuleItem(TParserRuleBranch* branch) : Branch(branch) {}
  ~TParserRuleItem();
  TParserRuleItem(const TParserRuleItem&) = delete;
  TParserRuleItem& operator=(const TParserRuleItem&) = delete;

  // Text non-empty (text kinds), type found, or rule present.
  bool IsValid() const;

  TParserItemKind Kind = pikText;
  QString Text;       // literal, token type name or rule name, delimiters removed
  int TokenType = -1; // resolved for pikTokenType
  TParserRule* Rule = nullptr;
  bool OwnsRule = false;
  int Min = 1;
  int Max = 1;
  TParserRuleBranch* Branch;
};

// One alternative: items matched from the last to the first.
class TParserRuleBranch
{
public:
  explicit TParserRuleBranch(TParserRule* rule) : Rule(rule) {}
  bool IsValid() const;

  std::vector<std::unique_ptr<TParserRuleItem>> Items;
  TParserRule* Rule;
};

// A named rule (Name empty for an inline one). Index is unique among all
// rules of a grammar, inline ones included, because the circular-stack
// guard keys on it.
class TParserRule
{
public:
  bool IsValid() const { return FValid; }

  QString Name;
  int Index = -1;
  std::vector<std::unique_ptr<TParserRuleBranch>> Branches;

private:
  friend class TGrammaAnalyzer;
  bool FValid = false;
};

// Match results as a tree; the operations answer the span of tokens a
// node covers (indexes into the token list, earliest and latest).
class TParserNode
{
public:
  virtual ~TParserNode() = default;
  virtual int ChildCount() const = 0;
  virtual TParserNode* Children(int index) const = 0;
  virtual int FirstTokenIndex() const = 0;
  virtual int LastTokenIndex() const = 0;
};

class TParserTermNode : public TParserNode
{
public:
  TParserTermNode(const TParserRuleItem* item, int tokenIndex) : Item(item), TokenIndex(tokenIndex) {}
  int ChildCount() const override { return 0; }
  TParserNode* Children(int) const override { return nullptr; }
  int FirstTokenIndex() const override { return TokenIndex; }
  int LastTokenIndex() const override { return TokenIndex; }

  const TParserRuleItem* Item;
  int TokenIndex;
};

// Children in the order they were matched, i.e. latest token first.
class TParserBranchNode : public TParserNode
{
public:
  explicit TParserBranchNode(const TParserRuleBranch* branch) : Branch(branch) {}
  int ChildCount() const override { return int(Nodes.size()); }
  TParserNode* Children(int index) const override { return Nodes.at(size_t(index)).get(); }
  int FirstTokenIndex() const override;
  int LastTokenIndex() const override;

  const TParserRuleBranch* Branch;
  std::vector<std::unique_ptr<TParserNode>> Nodes;
};

inline constexpr const char* CircularStackText = "Circular stack";

// The grammar of a lexer. The text is the only stored state; the rules are
// rebuilt from it by Parse. Invariant: Root and Skip point into the rule
// trees of the last Parse (or are null), and every resolved pikRule item
// points to a rule owned by this grammar.
class TGrammaAnalyzer : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(QString Gramma READ Gramma WRITE SetGramma STORED true)
  Q_CLASSINFO("kind:Gramma", "wide")

public:
  using TNotifyEvent = std::function<void(TGrammaAnalyzer* Sender)>;

  explicit TGrammaAnalyzer(QObject* parent = nullptr);
  ~TGrammaAnalyzer() override;

  QString Gramma() const { return FText.Text(); }
  // Stores the text and fires OnChange; the owning lexer re-parses.
  void SetGramma(const QString& text);
  TSyntMemoStrings& Lines() { return FText; }

  // Rebuilds the rules from the text; type names resolve pikTokenType items
  // (exact comparison). Fires OnRulesChanged, after which references into
  // the old rules are invalid.
  void Parse(const TWideStrings& tokenTypeNames);
  void Clear();

  int RuleCount() const { return int(FRules.size()); }
  TParserRule* Rules(int index) const { return FRules.at(size_t(index)).get(); }
  // First rule with that name ignoring ASCII case; null for an empty name.
  TParserRule* RuleByName(const QString& name) const;
  TParserRule* Root() const { return FRoot; }
  TParserRule* Skip() const { return FSkip; }

  // Matches rule backwards so that it ends at token tokenIndex; answers the
  // index of the earliest token of the match, or -1. Raises "Circular stack"
  // when a rule is re-entered at the same token.
  int TestRule(int tokenIndex, const TParserRule* rule, const ISyntTokenList& tokens) const;
  // The same, answering the match tree (null for no match).
  std::unique_ptr<TParserNode> MatchRule(int tokenIndex, const TParserRule* rule, const ISyntTokenList& tokens) const;

  void Assign(const TPersistent& source) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnRulesChanged;

protected:
  virtual void Changed();

private:
  class TParser;
  class TMatcher;
  void Resolve(const TWideStrings& tokenTypeNames);

  TSyntMemoStrings FText;
  std::vector<std::unique_ptr<TParserRule>> FRules;
  TParserRule* FRoot = nullptr;
  TParserRule* FSkip = nullptr;
};

} // namespace zn
