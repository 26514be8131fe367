/*
 * Parses grammar texts and checks them from two sides: the rules are dumped back into a compact
 * text, and they are matched against small token lists. Grammar parses its text on construction,
 * so an instance is ready for matching at once, while TTokens supplies the tokens. Matching starts
 * at a given token and runs towards the beginning of the list, so a result is the index of the
 * earliest matched token, or -1 for no match. The last test reaches the grammar through a lexer,
 * whose block rules look up grammar rules by name.
 */
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntGramma.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

// The values are also positions in the list made by TypeNames() and the digits used in token
// words, so all three must change together: "x/2" has type 2, which is tIdent and "Identifier".
enum : int { tUnknown, tComment, tIdent, tSymbol };

// Tokens written as "text/type" words: "x/2" is an identifier x; a word
// without a type is a symbol. The text joins them with spaces.
class TTokens : public ISyntTokenList
{
public:
  // Builds the joined text and the token positions in one pass. "begin x/2 ;" gives the text
  // "begin x ;" and the tokens 0-5, 6-7 and 8-9 with types 3, 2 and 3; the end position is
  // exclusive.
  explicit TTokens(const QString& words)
  {
    for (const QString& w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // The last slash counts, so a text may contain slashes itself. A word that begins with its
      // only slash stays whole and becomes a symbol.
      const qsizetype slash = w.lastIndexOf(QLatin1Char('/'));
      const QString text = slash > 0 ? w.left(slash) : w;
      const int type = slash > 0 ? w.mid(slash + 1).toInt() : tSymbol;
      if (!FText.isEmpty())
        FText += QLatin1Char(' ');
      // Taken after the separating space was added; otherwise each token but the first would begin
      // with a space and no literal would match it.
      const int start = int(FText.size());
      FText += text;
      FTokens.emplace_back(start, int(FText.size()), type);
    }
  }
  int TokenCount() const override { return int(FTokens.size()); }
  // A negative or too large index throws from at(), so a matcher running off the list shows up as
  // a test failure.
  const TSyntToken& Tags(int index) const override { return FTokens.at(size_t(index)); }
  QString TokenText(int index) const override
  {
    const TSyntToken& t = Tags(index);
    return FText.mid(t.StartPos, t.EndPos - t.StartPos);
  }
  int Last() const { return TokenCount() - 1; }

private:
  QString FText;
  std::vector<TSyntToken> FTokens;
};

// One list shared by all grammars here and filled on the first call only. It is handed out by
// reference, so a test that changed it would change the types seen by the tests after it.
TWideStringList& TypeNames()
{
  static TWideStringList names;
  if (names.Count() == 0)
    for (const char* n : {"Unknown", "Comment", "Identifier", "Symbol"})
      names.Add(QString::fromLatin1(n));
  return names;
}

struct Grammar
{
  TGrammaAnalyzer gramma;
  explicit Grammar(const char* text)
  {
    gramma.SetGramma(QString::fromUtf8(text));
    gramma.Parse(TypeNames());
  }
  // -2 means "start at the last token". Other values, -1 included, go to TestRule as they are.
  int Test(const TTokens& tokens, const char* rule = "Root", int at = -2) const
  {
    return gramma.TestRule(at == -2 ? tokens.Last() : at, gramma.RuleByName(QString::fromLatin1(rule)), tokens);
  }
};

// Rules in a compact form: branches joined by "|", items by " ", literal
// kinds as "..", '..', <..>, inline rules in parentheses, repetition as
// {min,max}.
QString Dump(const TParserRule& rule);

QString DumpItem(const TParserRuleItem& item)
{
  QString s;
  switch (item.Kind) {
  case pikText: s = QLatin1Char('"') + item.Text + QLatin1Char('"'); break;
  case pikTextNoCase: s = QLatin1Char('\'') + item.Text + QLatin1Char('\''); break;
  case pikTokenType: s = QLatin1Char('<') + item.Text + QLatin1Char('>'); break;
  // A named reference prints only its name, which also keeps Dump from recursing forever on a rule
  // that refers to itself. Only an inline rule, owned by its item, is expanded.
  case pikRule: s = item.OwnsRule ? QLatin1Char('(') + Dump(*item.Rule) + QLatin1Char(')') : item.Text; break;
  }
  // Exactly once is the default and prints nothing. A maximum of -1 means no limit: "*" prints
  // {0,-1}, "+" prints {1,-1} and "?" prints {0,1}.
  if (item.Min != 1 || item.Max != 1)
    s += QStringLiteral("{%1,%2}").arg(item.Min).arg(item.Max);
  return s;
}

QString Dump(const TParserRule& rule)
{
  QStringList branches;
  for (const auto& b : rule.Branches) {
    QStringList items;
    for (const auto& i : b->Items)
      items << DumpItem(*i);
    branches << items.join(QLatin1Char(' '));
  }
  return branches.join(QLatin1Char('|'));
}

QString DumpAll(const TGrammaAnalyzer& g)
{
  QStringList rules;
  for (int i = 0; i < g.RuleCount(); ++i)
    rules << g.Rules(i)->Name + QStringLiteral(" = ") + Dump(*g.Rules(i));
  return rules.join(QStringLiteral("; "));
}

// Parsing reports nothing here; a broken rule is seen by its absence. It is dropped whole, and the
// rules completed before it stay usable.
TEST(Gramma, ParsesRulesAndStopsAtTheFirstBrokenOne)
{
  struct Case
  {
    const char* text;
    const char* rules;
  };
  const Case cases[] = {
    {"Root = 'begin' Stmt* 'end'; Stmt = <Identifier> ';';",
     "Root = 'begin' Stmt{0,-1} 'end'; Stmt = <Identifier> ';'"},
    {"A = 'x'; B = 'y'", "A = 'x'"},                       // the last rule needs its ";"
    {"A = B C D = 'x';", "A = B C; D = 'x'"},              // a name before "=" starts a rule
    {"A = 'x' B = \"y\";", "A = 'x'; B = \"y\""},          // ";" may be left out between rules
    {"// note\nA = /* inline */ 'x' | <Comment>;", "A = 'x'|<Comment>"},
    {"A = ('x' | 'y')+ 'z'?;", "A = ('x'|'y'){1,-1} 'z'{0,1}"},
    {"A = 'x'; B = '' ;", "A = 'x'"},                      // nothing between delimiters
    {"A = 'x'; B = ;", "A = 'x'"},                         // a branch needs an item
    {"A = 'x'; B = ( 'y' ;", "A = 'x'"},                   // unclosed inline rule
    {"A = 'x'; B = 'y' = ;", "A = 'x'"},                   // "=" not after a name
    {"A = 'x'; /* open comment B = 'y';", "A = 'x'"},
    {"A = 'a'+ \"b\"* <Symbol>?;", "A = 'a'{1,-1} \"b\"{0,-1} <Symbol>{0,1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Grammar g(c.text);
    EXPECT_EQ(DumpAll(g.gramma), QString::fromUtf8(c.rules));
  }
}

TEST(Gramma, ResolvesNamesTypesIndexesAndTheSpecialRules)
{
  Grammar g("root = <Identifier> <identifier> rule (<Symbol>)* Missing; RULE = 'x'; skip = <Comment>;");
  ASSERT_EQ(g.gramma.RuleCount(), 3);
  const TParserRule* root = g.gramma.Rules(0);
  // The item order follows the grammar text: two type names, a rule name, an inline rule and a
  // name that no rule has.
  const auto& items = root->Branches[0]->Items;
  EXPECT_EQ(items[0]->TokenType, tIdent);
  EXPECT_EQ(items[1]->TokenType, -1) << "type names compare exactly";
  EXPECT_EQ(items[2]->Rule, g.gramma.Rules(1)) << "rule names ignore case";
  EXPECT_EQ(items[3]->Rule->Branches[0]->Items[0]->TokenType, tSymbol);
  // The three named rules hold the indexes 0 to 2, so the first inline rule gets 3, although
  // RuleCount() does not include it.
  EXPECT_EQ(items[3]->Rule->Index, 3) << "inline rules get their own index";
  EXPECT_EQ(items[4]->Rule, nullptr);
  // An unresolved name keeps its item with a null Rule, and that makes the whole rule invalid.
  EXPECT_FALSE(root->IsValid());
  EXPECT_TRUE(g.gramma.Rules(1)->IsValid());
  EXPECT_EQ(g.gramma.Root(), root);
  EXPECT_EQ(g.gramma.Skip(), g.gramma.Rules(2));
  EXPECT_EQ(g.gramma.RuleByName(QString()), nullptr);
  EXPECT_EQ(g.Test(TTokens(QStringLiteral("a/2 b/2 x +"))), -1) << "an unusable rule never matches";
}

TEST(Gramma, TestRuleMatchesBackwards)
{
  struct Case
  {
    const char* gramma;
    const char* tokens;
    int expected;
  };
  // In the first case "end" is token 6, the two Stmt take 5-4 and 3-2, and "begin" is token 1, the
  // result; "q" is left over. In "x y" the repetition nearest to 'y' takes the only x, so nothing
  // is left for the first 'x' and the result is -1.
  const Case cases[] = {
    {"Root = 'begin' Stmt* 'end'; Stmt = <Identifier> ';';", "q begin x/2 ; y/2 ; end", 1},
    {"Root = 'begin' Stmt* 'end'; Stmt = <Identifier> ';';", "begin x/2 end", -1},
    {"Root = 'BEGIN' \"end\";", "Begin end", 0},                    // case-free and exact literals
    {"Root = 'begin' \"END\";", "begin end", -1},
    {"Root = <Unknown> 'x';", "a/2 x", 0},                          // type 0 accepts any token
    {"Root = 'b' 'c' | 'q' 'a' 'b' 'c';", "z a b c", 2},            // a failed branch leaves no trace
    {"Root = A 'c'; A = 'x'? | 'q' 'b';", "a b c", 2},             // nor before an empty match
    {"Root = 'a' | 'b';", "a b", 1},                                 // the last branch first
    {"Root = 'x'* 'y';", "x x x y", 0},                              // greedy
    {"Root = 'x' 'x'* 'y';", "x y", -1},                             // greedy never gives back
    {"Root = B* 'x'; B = 'y'?;", "z x", 1},                          // an empty repetition ends
    {"Root = 'a' 'b'; Skip = <Comment>*;", "a c/1 c/1 b", 0},        // skipped between terms
    {"Root = 'a' 'b'; Skip = <Comment>*;", "c/1 a b", 1},            // skipped tokens are not part of it
    {"Root = 'a' 'b';", "a c/1 b", -1},                              // no Skip rule, no skipping
    {"Root = 'a' 'b';", "b", -1},                                    // runs out of tokens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gramma) + " @ " + c.tokens);
    Grammar g(c.gramma);
    EXPECT_EQ(g.Test(TTokens(QString::fromLatin1(c.tokens))), c.expected);
  }
}

// Items are tried from last to first, so in "A = 'x' A" the inner A is entered before any token is
// used up. In the second grammar the last branch of B leads back to A in the same way.
TEST(Gramma, ReenteringARuleAtTheSameTokenRaisesCircularStack)
{
  const char* grammars[] = {"A = 'x' A;", "A = B; B = 'x' | A;"};
  for (const char* text : grammars) {
    SCOPED_TRACE(text);
    Grammar g(text);
    try {
      g.Test(TTokens(QStringLiteral("x x")), "A");
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Circular stack"));
    }
  }
  // Here 'x' takes token 1 before A is entered again at token 0. There the recursive branch finds
  // no more tokens, and the branch 'x' matches, which gives 0.
  Grammar rightRecursive("A = 'x' | A 'x';");
  EXPECT_EQ(rightRecursive.Test(TTokens(QStringLiteral("x x")), "A"), 0) << "recursion on an earlier token is fine";
}

TEST(Gramma, MatchTreeSpansTheMatchedTokens)
{
  Grammar g("Root = 'begin' Stmt* 'end'; Stmt = <Identifier> ';';");
  TTokens tokens(QStringLiteral("begin x/2 ; end"));
  // The caller owns the returned tree. A failed match returns null, as at the end of the test,
  // where matching starts at token 1 and that is not "end".
  const std::unique_ptr<TParserNode> tree = g.gramma.MatchRule(tokens.Last(), g.gramma.Root(), tokens);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->FirstTokenIndex(), 0);
  EXPECT_EQ(tree->LastTokenIndex(), 3);
  ASSERT_EQ(tree->ChildCount(), 3); // end, Stmt, begin: in matching order
  EXPECT_EQ(tree->Children(1)->ChildCount(), 2);
  EXPECT_EQ(tree->Children(1)->FirstTokenIndex(), 1);
  EXPECT_EQ(tree->Children(1)->LastTokenIndex(), 2);
  EXPECT_EQ(g.gramma.MatchRule(1, g.gramma.Root(), tokens), nullptr);
}

// A new grammar or a new type name replaces what a block rule has looked up, so GrammaRule() is
// asked again after each step and no earlier pointer is kept. When the name no longer exists the
// answer is null.
TEST(Gramma, LexerKeepsGrammarAndBlockRulesInStep)
{
  TSyntAnalyzer lexer;
  TTagBlockCondition* block = lexer.BlockRules()->Add();
  block->SetGrammaRuleName(QStringLiteral("decl"));
  EXPECT_EQ(block->GrammaRule(), nullptr);
  lexer.Gramma()->SetGramma(QStringLiteral("Decl = <Keyword> <Identifier>;"));
  ASSERT_NE(block->GrammaRule(), nullptr);
  EXPECT_FALSE(block->GrammaRule()->IsValid()) << "no type named Keyword yet";
  lexer.TokenTypeNames()->Add(QStringLiteral("Keyword"));
  ASSERT_NE(block->GrammaRule(), nullptr);
  EXPECT_TRUE(block->GrammaRule()->IsValid());
  EXPECT_EQ(block->GrammaRule(), lexer.Gramma()->RuleByName(QStringLiteral("Decl")));
  lexer.Gramma()->SetGramma(QStringLiteral("Other = 'x';"));
  EXPECT_EQ(block->GrammaRule(), nullptr);
  TGrammaAnalyzer copy;
  copy.Assign(*lexer.Gramma());
  EXPECT_EQ(copy.Gramma(), QStringLiteral("Other = 'x';"));
}

} // namespace
} // namespace zn
