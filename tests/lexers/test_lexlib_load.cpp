// The assembled lexer library as the program loads it: every lexer reads
// without a message, every expression compiles, every rule that styles its
// tokens has its style, every sub-lexer rule has its lexer, and no two
// lexers claim one file extension.
#include "znLexerCheck.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include <gtest/gtest.h>
#include <map>

namespace zn {
namespace {

class LexerLibrary : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FMessages = SetMessageProvider([this](const TMessageRequest& r) {
      Shown << r.Text;
      return int(mrNo);
    });
    FErrors = SetErrorProvider([this](const QString& m) { Shown << m; });
    library->LoadFromFile(QStringLiteral(ZN_LEXLIB_PATH));
  }
  void TearDown() override
  {
    SetMessageProvider(FMessages);
    SetErrorProvider(FErrors);
  }

  QStringList Shown;
  TComponent owner;
  TSyntaxManager* library = new TSyntaxManager(&owner);

private:
  TMessageProvider FMessages;
  TErrorProvider FErrors;
};

TEST_F(LexerLibrary, EveryLexerLoadsAndChecksClean)
{
  EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
  ASSERT_GT(library->Count(), 0);
  for (int i = 0; i < library->Count(); ++i) {
    const TLibSyntAnalyzer* lexer = library->Items(i);
    std::vector<TLexerProblem> problems = CheckExpressions(*lexer);
    const std::vector<TLexerProblem> references = CheckReferences(*lexer);
    problems.insert(problems.end(), references.begin(), references.end());
    for (const TLexerProblem& p : problems)
      ADD_FAILURE() << lexer->LexerName().toStdString() << ": " << ProblemText(p).toStdString();
  }
}

TEST_F(LexerLibrary, EachExtensionBelongsToOneLexer)
{
  std::map<QString, QString> owners;
  for (int i = 0; i < library->Count(); ++i) {
    const TLibSyntAnalyzer* lexer = library->Items(i);
    if (lexer->Internal())
      continue;
    for (const QString& ext : SplitExtentions(lexer->Extentions())) {
      const auto [it, added] = owners.emplace(ext.toLower(), lexer->LexerName());
      EXPECT_TRUE(added) << "." << ext.toStdString() << " is listed by " << it->second.toStdString() << " and by "
                         << lexer->LexerName().toStdString();
      EXPECT_EQ(library->FindAnalyzer(QStringLiteral("file.") + ext), lexer);
    }
  }
}

} // namespace
} // namespace zn
