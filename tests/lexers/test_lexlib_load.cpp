// The assembled lexer library as the program loads it: every lexer reads
// without a message, every expression compiles, every rule that styles its
// tokens has its style, every sub-lexer rule has its lexer, no two lexers
// claim one file extension, and typing a line shows what opening the file
// would show.
#include "../syntax/znTestLexer.h"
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

// Typed one character at a time at the end of a long file (re-analysed
// from the edit on, not as a whole), a line must end up highlighted as a
// fresh analysis highlights it: a token that grows with the next character
// (1 then 1. then 1.5) must be read again, not kept.
TEST_F(LexerLibrary, TypingALineGivesWhatOpeningItGives)
{
  const struct
  {
    const char* Lexer;
    const char* Line;
  } cases[] = {
    {"JavaScript", "let total = 1.5e3 + 0x1F; // done"},
    {"PowerShell", "$size = 1.5 * 2KB"},
    {"Python", "ratio = 3.25j if x else 'a'"},
    {"C++", "auto v = 1.5f + 0x1Fu; /* c */"},
    {"Rust", "let x = 1.5_f64; // y"},
    {"Perl", "my $x = 1.5; $s =~ s{a}{b}g;"},
  };
  for (const auto& c : cases) {
    TSyntAnalyzer* lexer = nullptr;
    for (int i = 0; i < library->Count() && !lexer; ++i)
      if (library->Items(i)->LexerName() == QLatin1String(c.Lexer))
        lexer = library->Items(i);
    ASSERT_NE(lexer, nullptr) << c.Lexer;
    // Longer than any lexer's whole-text re-analysis size.
    const QString start(5000, QLatin1Char('\n'));
    TSyntTextSource typed;
    typed.Lines().SetTextStr(start);
    typed.SetSyntaxAnalyzer(lexer);
    test::Settle(typed);
    for (const QChar ch : QString::fromUtf8(c.Line)) {
      typed.Lines().InsertText(QString(ch), typed.Lines().TextLength());
      test::Settle(typed);
    }
    EXPECT_EQ(test::Snapshot(*typed.SyntClient()), test::FreshSnapshot(*lexer, typed.Lines().Text()))
        << c.Lexer << ": " << c.Line;
  }
}

} // namespace
} // namespace zn
