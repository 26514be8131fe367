#pragma once
// A lexer with one style and one token rule, for the small editors of the
// dialogs that only pick out one kind of text (a separator, a field).
#include "syntax/znSyntAnal.h"
#include <memory>

namespace zn {

// The style is named styleName; the caller gives it its look.
inline std::unique_ptr<TSyntAnalyzer> MarkLexer(const QString& styleName, const QString& expression,
                                                TSyntaxFormat*& style)
{
  auto lexer = std::make_unique<TSyntAnalyzer>();
  style = static_cast<TSyntaxFormat*>(lexer->Formats()->Add());
  style->SetDisplayName(styleName);
  TTokenRule* rule = lexer->TokenRules()->Add();
  rule->SetExpression(expression);
  rule->SetStyleName(styleName);
  return lexer;
}

} // namespace zn
