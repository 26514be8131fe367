/*
 * Gathers the problems of a loaded lexer into a list instead of stopping at the first one.
 * CheckExpressions compiles the patterns through CompileError, and CheckReferences looks for null
 * style and lexer pointers. Both pass their findings to Add, and ProblemText turns one entry into
 * a line for a report.
 */
#include "znLexerCheck.h"
#include "platform/znException.h"

namespace zn {

namespace {

// The compile error of expression, or empty when it compiles. An empty
// expression compiles to nothing and is reported when it must not be empty.
QString CompileError(const QString& expression, bool mayBeEmpty)
{
  if (expression.isEmpty())
    return mayBeEmpty ? QString() : QStringLiteral("the expression is empty");
  TznRegExpr expr;
  // The lexer modifiers go on before the expression is set and compiled, so they are in force when
  // it is judged.
  SetupLexerExpr(expr);
  expr.SetExpression(expression);
  try {
    expr.Compile();
  } catch (const std::exception& e) {
    // Both values go into one arg call, so a "%2" inside the expression is not taken for a
    // placeholder.
    return QStringLiteral("invalid expression \"%1\": %2").arg(expression, ErrorTextWithPosition(e));
  }
  return {};
}

void Add(std::vector<TLexerProblem>& out, const char* collection, int index, const QString& rule, const QString& message)
{
  // An empty message means no problem, which lets callers pass the result of CompileError straight
  // in.
  if (!message.isEmpty())
    out.push_back({QString::fromLatin1(collection), index, rule, message});
}

bool IsMask(TTagConditionType type) { return type == tcMask || type == tcStrictMask; }

} // namespace

std::vector<TLexerProblem> CheckExpressions(const TSyntAnalyzer& lexer)
{
  std::vector<TLexerProblem> out;
  const TTokenRuleCollection* tokens = lexer.TokenRules();
  for (int i = 0; i < tokens->Count(); ++i)
    Add(out, "TokenRules", i, tokens->Items(i)->DisplayName(), CompileError(tokens->Items(i)->Expression(), false));

  const TSubAnalyzerRules* subs = lexer.SubAnalyzers();
  for (int i = 0; i < subs->Count(); ++i) {
    const TSubAnalyzerRule* rule = subs->Items(i);
    // A start pattern may be missing only when the rule begins at the start of the text, and an
    // end pattern only when it runs to the end.
    Add(out, "SubAnalyzers", i, rule->DisplayName(), CompileError(rule->StartExpression(), rule->FromTextBegin()));
    Add(out, "SubAnalyzers", i, rule->DisplayName(), CompileError(rule->EndExpression(), rule->ToTextEnd()));
  }

  const TBlockRuleCollection* blocks = lexer.BlockRules();
  for (int i = 0; i < blocks->Count(); ++i) {
    const TTagBlockCondition* rule = blocks->Items(i);
    const TConditionCollection* conditions = rule->ConditionList();
    for (int c = 0; c < conditions->Count(); ++c) {
      const TSingleTagCondition* condition = conditions->Items(c);
      // Tags of the other condition types are not compiled as expressions.
      if (!IsMask(condition->CondType()))
        continue;
      const TWideStringList* tags = condition->TagList();
      for (int t = 0; t < tags->Count(); ++t) {
        const QString error = CompileError(tags->Get(t), false);
        // Tested here because the "condition 0: " prefix would make the message non-empty and get
        // past the filter in Add.
        if (!error.isEmpty())
          Add(out, "BlockRules", i, rule->DisplayName(), QStringLiteral("condition %1: %2").arg(c).arg(error));
      }
    }
  }
  return out;
}

std::vector<TLexerProblem> CheckReferences(const TSyntAnalyzer& lexer)
{
  std::vector<TLexerProblem> out;
  const TTokenRuleCollection* tokens = lexer.TokenRules();
  for (int i = 0; i < tokens->Count(); ++i)
    if (!tokens->Items(i)->Style())
      Add(out, "TokenRules", i, tokens->Items(i)->DisplayName(), QStringLiteral("the token rule has no style"));

  const TBlockRuleCollection* blocks = lexer.BlockRules();
  for (int i = 0; i < blocks->Count(); ++i) {
    const TTagBlockCondition* rule = blocks->Items(i);
    // Block rules of other types may go without a style.
    if (rule->BlockType() == btTagDetect && !rule->Style())
      Add(out, "BlockRules", i, rule->DisplayName(), QStringLiteral("the tag-detect rule has no style"));
  }
  const TSubAnalyzerRules* subs = lexer.SubAnalyzers();
  for (int i = 0; i < subs->Count(); ++i)
    if (!subs->Items(i)->SyntAnalyzer())
      Add(out, "SubAnalyzers", i, subs->Items(i)->DisplayName(), QStringLiteral("the rule names no lexer of the library"));
  if (!lexer.DefaultStyle())
    Add(out, "", -1, QString(), QStringLiteral("the lexer has no default style"));
  return out;
}

QString ProblemText(const TLexerProblem& problem)
{
  if (problem.Collection.isEmpty())
    return problem.Message;
  return QStringLiteral("%1[%2] '%3': %4").arg(problem.Collection).arg(problem.Index).arg(problem.Rule, problem.Message);
}

} // namespace zn
