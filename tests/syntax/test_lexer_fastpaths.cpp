// The code-unit shortcuts of the regex engine (scan loops, unit plans,
// first-unit filters) against the general machine, on every expression of
// every shipped lexer: at every position of the lexer samples and of random
// text made from the characters the expressions name, a match with the
// shortcuts must agree with one without them in the outcome, the end
// position and every group span.
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntAnalCollections.h"
#include "syntax/znSyntAnalRules.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <random>

using namespace zn;

namespace {

// Lexer expressions run with i, g, m and x on, s and r off.
constexpr uint16_t kLexerModifiers = 57;

struct TExpr
{
  QString Lexer;
  QString Expression;
  uint16_t Modifiers;
};

std::vector<TExpr> ShippedExpressions()
{
  std::vector<TExpr> out;
  const QDir dir(QStringLiteral(ZN_LEXER_SOURCES));
  for (const QString& name : dir.entryList({QStringLiteral("*.lcf")}, QDir::Files, QDir::Name)) {
    TSyntAnalyzer lexer;
    lexer.LoadFromFile(dir.filePath(name));
    const TTokenRuleCollection* rules = lexer.TokenRules();
    for (int i = 0; i < rules->Count(); ++i)
      out.push_back({name, rules->Items(i)->RegExpr().Expression(), rules->Items(i)->RegExpr().ModifierFlags()});
    const TSubAnalyzerRules* subs = lexer.SubAnalyzers();
    for (int i = 0; i < subs->Count(); ++i) {
      out.push_back({name, subs->Items(i)->StartExpression(), kLexerModifiers});
      out.push_back({name, subs->Items(i)->EndExpression(), kLexerModifiers});
    }
  }
  return out;
}

// The golden sample of the lexer in file name (Cpp.lcf: tests/lexers/cpp),
// empty for a lexer without one.
QString SampleOf(const QString& name)
{
  const QDir dir(QStringLiteral(ZN_SOURCE_DIR) + QStringLiteral("/tests/lexers/") + name.section(u'.', 0, 0).toLower());
  for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("sample.*")}, QDir::Files)) {
    QFile file(f.filePath());
    if (file.open(QIODevice::ReadOnly))
      return QString::fromUtf8(file.readAll());
  }
  return {};
}

// Random text over the characters the expressions spell out, with line
// breaks, code 0 and units beyond Latin-1.
QString RandomText(const std::vector<TExpr>& exprs, std::mt19937& r, int length)
{
  QString alphabet = QStringLiteral(" \t\r\n\r\n\\\\");
  alphabet += QChar(0);
  alphabet += QChar(0x3b1);
  alphabet += QChar(0xe9);
  for (const TExpr& e : exprs)
    for (QChar c : e.Expression)
      if (!alphabet.contains(c) && c.unicode() < 128)
        alphabet += c;
  QString t;
  for (int i = 0; i < length; ++i)
    t += alphabet[int(r() % uint32_t(alphabet.size()))];
  return t;
}

std::string Describe(TznRegExpr& re, bool ok, int pos)
{
  std::string out = ok ? "match to " + std::to_string(pos) : "no match";
  if (ok)
    for (int g = 0; g < re.SubExprCount(); ++g)
      out += " [" + std::to_string(re.SubExprStart(g)) + "," + std::to_string(re.SubExprEnd(g)) + ")";
  return out;
}

TEST(LexerFastPaths, AgreeWithTheGeneralMachine)
{
  const std::vector<TExpr> exprs = ShippedExpressions();
  ASSERT_GT(exprs.size(), 300u);
  std::mt19937 r(28);
  std::vector<QString> texts = {QString()};
  for (int i = 0; i < 3; ++i)
    texts.push_back(RandomText(exprs, r, 3000));
  int scanning = 0, windows = 0, compared = 0, matched = 0, samples = 0;
  QString lexer;
  for (const TExpr& e : exprs) {
    if (e.Lexer != lexer) {
      lexer = e.Lexer;
      texts[0] = SampleOf(lexer);
      samples += texts[0].isEmpty() ? 0 : 1;
    }
    TznRegExpr fast(e.Expression, e.Modifiers);
    TznRegExpr plain(e.Expression, e.Modifiers);
    plain.SetFirstCharFilter(false);
    if (fast.IsInvalid())
      continue;
    scanning += fast.UsesScanLoop() ? 1 : 0;
    windows += fast.UsesWindowCheck() ? 1 : 0;
    for (const QString& text : texts) {
      const TTextView view(text);
      for (int pos = 1; pos <= text.size() + 1; ++pos) {
        int pf = pos, pp = pos;
        const bool of = fast.Match(view, pf);
        const bool op = plain.Match(view, pp);
        if (fast.BudgetExceeded() || plain.BudgetExceeded())
          continue;
        ++compared;
        matched += of ? 1 : 0;
        const std::string a = Describe(fast, of, pf), b = Describe(plain, op, pp);
        ASSERT_EQ(a, b) << e.Lexer.toStdString() << ": " << e.Expression.toStdString() << " at " << pos;
      }
    }
  }
  std::printf("%d expressions, %d as scan loops, %d with window checks, %d positions compared, %d matches, %d samples\n",
              int(exprs.size()), scanning, windows, compared, matched, samples);
  // The comment rules of the C-like lexers alone make more than this.
  EXPECT_GE(scanning, 10);
  // The quoted texts with optional prefixes of C, C++, C# and Python.
  EXPECT_GE(windows, 10);
  EXPECT_GE(samples, 25);
  EXPECT_GT(matched, 10000);
  EXPECT_GT(compared, matched);
}

} // namespace
