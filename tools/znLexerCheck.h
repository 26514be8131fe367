#pragma once
// Checks of a loaded lexer that the library reader does not make itself:
// every expression compiles, and every rule that should style its tokens
// names a style of the lexer, and every sub-lexer rule has its lexer. Shared by the library assembler and the
// test that loads the assembled library.
#include "syntax/znSyntAnal.h"
#include <QString>
#include <vector>

namespace zn {

struct TLexerProblem
{
  // "TokenRules", "BlockRules" or "SubAnalyzers"; empty for the lexer itself.
  QString Collection;
  int Index = -1; // item index in Collection
  QString Rule;   // the item's display name
  QString Message;
};

// Compiles every expression of the lexer with the lexer modifiers: token
// rules, the start and end of sub-lexer rules, the tags of mask conditions.
std::vector<TLexerProblem> CheckExpressions(const TSyntAnalyzer& lexer);

// Token rules and tag-detect block rules without a resolved style, a
// default style that names no style, and sub-lexer rules that name no
// lexer.
std::vector<TLexerProblem> CheckReferences(const TSyntAnalyzer& lexer);

// "TokenRules[3] 'Number': message", for reports.
QString ProblemText(const TLexerProblem& problem);

} // namespace zn
