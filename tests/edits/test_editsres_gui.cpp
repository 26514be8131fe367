// The shared resources of the single-line edits: the two built-in lexers'
// token tables, their styles, and the key mapping of single-line editors.
#include "edits/znEditsRes.h"
#include "input/znKeyMap.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "syntax/znSyntAnalFormats.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

QString TypeName(const TSyntAnalyzer& lexer, int type)
{
  const TWideStringList* names = lexer.TokenTypeNames();
  // A type outside the name list is printed as its number, so a dump never reads past the names.
  return type >= 0 && type < names->Count() ? names->Get(type) : QString::number(type);
}

// The tokens and ranges of text, one line each, as the program's token
// dump prints them: start, end, token type, style, text.
QString Dump(TSyntAnalyzer* lexer, const QString& text)
{
  TSyntTextSource source;
  source.Lines().SetTextStr(text);
  source.SetSyntaxAnalyzer(lexer);
  TClientSyntAnalyzer* results = source.SyntClient();
  // The analysis is run to its end first; otherwise the counts below could cover only part of the
  // text.
  results->CompleteAnalysis();
  QString out, part;
  for (int i = 0; i < results->TokenCount(); ++i) {
    const TSyntToken& t = results->Tags(i);
    // A token may have no rule, and a rule no style. Both print an empty style name, as the plain
    // "x" in the template table does.
    const TSyntaxFormat* style = t.Rule ? t.Rule->Style() : nullptr;
    // Token positions count from 0 and this call counts from 1, hence the + 1. EndPos is
    // exclusive: the token at 7 to 9 has two characters.
    source.Lines().SubTextInto(t.StartPos + 1, t.EndPos - t.StartPos, part);
    // The three strings go in with one arg call, which fills its places in a single pass, so a
    // token text containing something like %1 is not taken for another place.
    out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
             .arg(t.StartPos)
             .arg(t.EndPos)
             .arg(TypeName(*lexer, t.TokenType), style ? style->DisplayName() : QString(), part);
  }
  for (int i = 0; i < results->RangeCount(); ++i) {
    const TTextRange* r = results->Ranges(i);
    // EndIdx is the index of the closing token, whose end becomes the end of the range. In
    // "a(b|c)+\\d" the ")" covers 5 to 6, which gives the range 1 to 6. A range without a usable
    // closing token prints -1.
    const int end = r->IsClosed() && r->EndIdx < results->TokenCount() ? results->Tags(r->EndIdx).EndPos : -1;
    out += QStringLiteral("range\t%1\t%2\t%3\n").arg(r->StartPos).arg(end).arg(r->Rule ? r->Rule->DisplayName() : QString());
  }
  return out;
}

struct TTokenCase
{
  const char* Text;
  const char* Expected;
};

class RegExpressionsTokens : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(RegExpressionsTokens, MatchTheTable)
{
  EXPECT_EQ(Dump(SyntaxEditsRes().Lex_RegExpressions(), QString::fromUtf8(GetParam().Text)),
            QString::fromUtf8(GetParam().Expected));
}

// Only brackets that open a sub-expression or a set make a range: "(?=" and "[" do, while "(?i)"
// and "(?#c)" are single tokens without one. The blank in the last case yields no token, so
// positions jump from 8 to 9.
INSTANTIATE_TEST_SUITE_P(
  Expressions, RegExpressionsTokens,
  ::testing::Values(
    TTokenCase{"a(b|c)+\\d",
               "0\t1\tUnknown\tChars\ta\n"
               "1\t2\tSub Start\tBrackets\t(\n"
               "2\t3\tUnknown\tChars\tb\n"
               "3\t4\tUnknown\tKey chars\t|\n"
               "4\t5\tUnknown\tChars\tc\n"
               "5\t6\tSub End\tBrackets\t)\n"
               "6\t7\tUnknown\tRepeaters\t+\n"
               "7\t9\tUnknown\tChar class\t\\d\n"
               "range\t1\t6\tBracket open\n"},
    TTokenCase{"(?i)x{2,3}?#note",
               "0\t4\tUnknown\tModifiers\t(?i)\n"
               "4\t5\tUnknown\tChars\tx\n"
               "5\t10\tUnknown\tblock {}\t{2,3}\n"
               "10\t11\tUnknown\tRepeaters\t?\n"
               "11\t16\tUnknown\tComment\t#note\n"},
    TTokenCase{"(?=a)(?#c)",
               "0\t3\tSub Start\tBrackets\t(?=\n"
               "3\t4\tUnknown\tChars\ta\n"
               "4\t5\tSub End\tBrackets\t)\n"
               "5\t10\tComment\tComment\t(?#c)\n"
               "range\t0\t5\tBracket open\n"},
    TTokenCase{"^[a-z]*? $",
               "0\t1\tUnknown\tKey chars\t^\n"
               "1\t2\tSub Start\tBrackets\t[\n"
               "2\t5\tUnknown\tChars\ta-z\n"
               "5\t6\tSub End\tBrackets\t]\n"
               "6\t8\tUnknown\tRepeaters\t*?\n"
               "9\t10\tUnknown\tKey chars\t$\n"
               "range\t1\t6\tBracket open\n"}));

class SubstituteTemplTokens : public ::testing::TestWithParam<TTokenCase> {};

TEST_P(SubstituteTemplTokens, MatchTheTable)
{
  EXPECT_EQ(Dump(SyntaxEditsRes().Lex_SubstituteTempl(), QString::fromUtf8(GetParam().Text)),
            QString::fromUtf8(GetParam().Expected));
}

// Type and style names must match the lexer's stored spelling letter for letter. In the second
// case the first two backslashes pair up as an escape at 0 to 2, which leaves "\\0" at 2 to 4 as a
// sub-expression.
INSTANTIATE_TEST_SUITE_P(
  Templates, SubstituteTemplTokens,
  ::testing::Values(TTokenCase{"x\\1\\n",
                               "0\t1\tUnknown\t\tx\n"
                               "1\t3\tUnknown\tsub-expression\t\\1\n"
                               "3\t5\tExcape char\tExcape character\t\\n\n"},
                    TTokenCase{"\\\\\\0end",
                               "0\t2\tExcape char\tExcape character\t\\\\\n"
                               "2\t4\tUnknown\tsub-expression\t\\0\n"
                               "4\t7\tUnknown\t\tend\n"}));

TEST(EditsLexers, CarryTheirNamesAndNamedStyles)
{
  TSyntAnalyzer* re = SyntaxEditsRes().Lex_RegExpressions();
  EXPECT_EQ(re->LexerName(), QStringLiteral("Regular expressions"));
  EXPECT_EQ(re->FullRefreshSize(), 1000);
  EXPECT_EQ(re->DefaultStyleName(), QStringLiteral("Default"));
  EXPECT_EQ(re->MarkedBlockStyle(), QStringLiteral("Marked block"));
  // The counts pin the size of the built-in tables, so adding or removing a style or rule means
  // changing them here.
  EXPECT_EQ(re->Formats()->Count(), 11);
  EXPECT_EQ(re->TokenRules()->Count(), 11);
  EXPECT_EQ(re->BlockRules()->Count(), 2);
  TSyntAnalyzer* templ = SyntaxEditsRes().Lex_SubstituteTempl();
  EXPECT_EQ(templ->MarkedBlockStyle(), QStringLiteral("Marked block"));
  EXPECT_EQ(templ->Formats()->Count(), 3);
  EXPECT_EQ(templ->TokenRules()->Count(), 3);
  EXPECT_EQ(templ->BlockRules()->Count(), 0);
  // Every style of both is drawn in the same fixed-pitch font.
  for (TSyntAnalyzer* lexer : {re, templ})
    for (int i = 0; i < lexer->Formats()->Count(); ++i) {
      const TSyntaxFormat* f = lexer->Formats()->Items(i);
      EXPECT_EQ(f->Font().Name(), QStringLiteral("Courier New")) << f->DisplayName().toStdString();
      EXPECT_EQ(f->Font().Height(), -13) << f->DisplayName().toStdString();
    }
}

TEST(EditsKeyMapping, LeavesOutTheCommandsOfSeveralLines)
{
  TSyntKeyMapping* mapping = SyntaxEditsRes().CtrlKeyMapping();
  // The total catches a command lost or added by mistake, and the list below names commands that
  // must be absent, for which the lookup gives null.
  EXPECT_EQ(mapping->Items()->Count(), 131);
  for (int command : {520, 528, 532, 401, 420, 430, 433, 570, 573, 564, 630, 633, 600, 608, 610, 616, 550, 640, 642,
                      700, 705})
    EXPECT_EQ(mapping->ItemByCommand(command), nullptr) << command;
  // What stays keeps the default captions and keystrokes.
  TSyntKeyMapping defaults;
  defaults.LoadDefaults();
  // Each remaining command is looked up by number in a fresh default mapping, so a command unknown
  // to the defaults fails as well. For keystrokes only their number is compared, not the keys.
  for (int i = 0; i < mapping->Items()->Count(); ++i) {
    const TznCommandItem* kept = mapping->Items()->Items(i);
    const TznCommandItem* original = defaults.ItemByCommand(kept->Command());
    // This has to stop the test, because the checks below read through the pointer.
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(kept->Caption(), original->Caption());
    EXPECT_EQ(kept->Category(), original->Category());
    EXPECT_EQ(kept->KeyStrokes()->Count(), original->KeyStrokes()->Count());
  }
}

TEST(EditsResources, ThreeTypeImagesOfSixteenPixels)
{
  const auto& images = SyntaxEditsRes().IntTypesImages();
  // A wrong count ends the test here, before the fixed indexes below are used.
  ASSERT_EQ(images.size(), 3u);
  for (const QImage& image : images)
    EXPECT_EQ(image.size(), QSize(16, 16));
  // Only neighbours are compared, which is enough to notice one image loaded twice in a row.
  EXPECT_NE(images[0], images[1]);
  EXPECT_NE(images[1], images[2]);
}

} // namespace
} // namespace zn
