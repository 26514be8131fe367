// Every expression of the shipped lexers, matched at every position of the
// sample written in its language, answers the same whether the matcher
// remembers outcomes from the first step or never: the same match, the
// same end, the same group spans.
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace zn {
namespace {

QStringList LexerExpressions(const TSyntAnalyzer& lexer)
{
  QStringList out;
  const TTokenRuleCollection* tokens = lexer.TokenRules();
  for (int i = 0; i < tokens->Count(); ++i)
    out << tokens->Items(i)->Expression();
  const TSubAnalyzerRules* subs = lexer.SubAnalyzers();
  for (int i = 0; i < subs->Count(); ++i)
    out << subs->Items(i)->StartExpression() << subs->Items(i)->EndExpression();
  out.removeAll(QString());
  return out;
}

// A description of the first position where the two disagree, or empty.
std::string FirstDifference(TznRegExpr& remembering, TznRegExpr& plain, const QString& text)
{
  for (int pos = 1; pos <= int(text.size()); ++pos) {
    int p = pos, q = pos;
    const bool a = remembering.Match(text, p);
    const bool b = plain.Match(text, q);
    if (plain.BudgetExceeded())
      continue; // the plain walk has no answer to compare with
    bool same = a == b && remembering.BudgetExceeded() == false && (!a || p == q);
    for (int g = 0; same && a && g < plain.SubExprCount(); ++g)
      same = remembering.SubExprStart(g) == plain.SubExprStart(g) && remembering.SubExprEnd(g) == plain.SubExprEnd(g);
    if (!same)
      return "at " + std::to_string(pos) + ": " + std::to_string(a) + "/" + std::to_string(p) + " vs " +
             std::to_string(b) + "/" + std::to_string(q);
  }
  return {};
}

TEST(LexerExpressions, AnswerTheSameWithAndWithoutTheMemo)
{
  const TErrorProvider errors = SetErrorProvider([](const QString&) {});
  TComponent owner;
  auto* library = new TSyntaxManager(&owner);
  library->LoadFromFile(QStringLiteral(ZN_LEXLIB_PATH));
  SetErrorProvider(errors);
  int compared = 0;
  const QDir samples(QStringLiteral(ZN_LEXER_SAMPLES));
  for (const QString& language : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir dir(samples.filePath(language));
    for (const QString& name : dir.entryList({QStringLiteral("sample.*")}, QDir::Files)) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      const QString text = QString::fromUtf8(file.readAll());
      const TSyntAnalyzer* lexer = library->FindAnalyzer(name);
      if (!lexer)
        continue;
      for (const QString& expression : LexerExpressions(*lexer)) {
        TznRegExpr remembering, plain;
        for (TznRegExpr* re : {&remembering, &plain}) {
          SetupLexerExpr(*re);
          re->SetExpression(expression);
        }
        if (plain.IsInvalid())
          continue;
        remembering.SetMemoThreshold(0);
        plain.SetMemoThreshold(-1);
        const std::string diff = FirstDifference(remembering, plain, text);
        EXPECT_TRUE(diff.empty()) << language.toStdString() << " " << expression.toStdString() << " " << diff;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 200);
}

} // namespace
} // namespace zn
