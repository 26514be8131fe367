// Loading a lexer library of 40 lexers of realistic size (15 styles, 20
// token rules, 15 block rules with conditions, keyword lists of 100 words,
// sub-lexer rules and code templates each) and finding a lexer by file
// extension.
#include "syntax/znSyntManager.h"
#include "text/znMemoStrings.h"
#include "text/znWideStringList.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QFileInfo>
#include <memory>

namespace zn {
namespace {

// Both the generator and the lookup loop use this count, so each extension asked for belongs to a
// generated lexer.
constexpr int kLexers = 40;

// Everything derives from n, so the library is the same on each run: n = 7 gives "Group2::Language
// 7" with extensions l7, lx7 and lang7. A null sub leaves out the sub-lexer rules.
void FillLexer(TLibSyntAnalyzer& lexer, int n, TLibSyntAnalyzer* sub)
{
  lexer.SetLexerName(QStringLiteral("Group%1::Language %2").arg(n % 5).arg(n));
  lexer.SetExtentions(QStringLiteral("l%1 lx%1 lang%1").arg(n));
  for (int s = 0; s < 15; ++s) {
    TSyntaxFormat* style = lexer.Formats()->Add();
    style->SetDisplayName(QStringLiteral("Style %1").arg(s));
    TFont font = style->Font();
    font.SetColor(RGB(uint8_t(s * 10), uint8_t(n), 40));
    font.SetStyle(s % 3 ? TFontStyles() : TFontStyles(fsBold));
    style->SetFont(font);
    if (s % 4 == 0)
      style->SetBgColor(RGB(250, 250, uint8_t(200 + s)));
  }
  for (int t = 0; t < 20; ++t) {
    TTokenRule* rule = lexer.TokenRules()->Add();
    rule->SetDisplayName(QStringLiteral("Token %1").arg(t));
    // Must match a style display name set above. Only 15 styles exist, so rules 15 to 19 wrap
    // round to styles 0 to 4.
    rule->SetStyleName(QStringLiteral("Style %1").arg(t % 15));
    rule->SetTokenType(t % 10);
    // The rule number goes into the identifier branch, so no two rules of a lexer share an
    // expression; rule 7 takes identifiers ending in 7.
    rule->SetExpression(QStringLiteral("(?s)\\{.*?\\}|//.*?$|\\b[a-z_]\\w*%1\\b|0x[\\da-f]+|'[^']*'").arg(t));
  }
  QStringList keywords;
  for (int k = 0; k < 100; ++k)
    keywords << QStringLiteral("keyword%1x%2").arg(k).arg(n);
  for (int b = 0; b < 15; ++b) {
    TTagBlockCondition* block = lexer.BlockRules()->Add();
    block->SetDisplayName(QStringLiteral("Block %1").arg(b));
    block->SetBlockType(b % 2 ? btRangeStart : btTagDetect);
    block->SetStyleName(QStringLiteral("Style %1").arg(b));
    for (int c = 0; c < 2; ++c) {
      TSingleTagCondition* cond = block->ConditionList()->Add();
      // One bit per token type, within the 0 to 9 given to the token rules: block 12 gets 1 << 2 =
      // 4.
      cond->SetTokenTypes(1u << (b % 10));
      // Only the first condition of the first block carries the 100 keywords; the others get two
      // short tags.
      if (b == 0 && c == 0) {
        for (const QString& k : keywords)
          cond->TagList()->Add(k);
      } else {
        cond->TagList()->Add(QStringLiteral("begin%1").arg(b));
        cond->TagList()->Add(QStringLiteral("end%1").arg(b));
      }
    }
  }
  if (sub) {
    for (int r = 0; r < 3; ++r) {
      TSubAnalyzerRule* rule = lexer.SubAnalyzers()->Add();
      rule->SetDisplayName(QStringLiteral("Sub %1").arg(r));
      rule->SetStartExpression(QStringLiteral("<\\?sub%1").arg(r));
      rule->SetEndExpression(QStringLiteral("\\?>"));
      rule->SetSyntAnalyzer(sub);
    }
  }
  for (int c = 0; c < 5; ++c) {
    TCodeTemplate* tpl = lexer.CodeTemplates()->Add();
    tpl->SetName(QStringLiteral("tpl%1").arg(c));
    tpl->SetDescription(QStringLiteral("Template %1").arg(c));
    for (int line = 0; line < 4; ++line)
      tpl->Code()->Add(QStringLiteral("  statement %1; // caf\u00E9").arg(line));
  }
}

// Generates the library once and keeps it on disk; the temporary directory is removed with this
// object, so Path is good only while it lives.
class TLibraryFile
{
public:
  TLibraryFile()
  {
    TComponent form;
    auto* manager = new TSyntaxManager(&form);
    manager->SetName(QStringLiteral("SyntaxManager1"));
    TLibSyntAnalyzer* sub = nullptr;
    for (int n = 0; n < kLexers; ++n) {
      TLibSyntAnalyzer* lexer = manager->AddAnalyzer();
      FillLexer(*lexer, n, sub);
      // The first lexer is filled with no sub-lexer, then serves as the sub-lexer of the other 39.
      if (!sub)
        sub = lexer;
    }
    Path = FDir.filePath(QStringLiteral("LexLib.lxl"));
    manager->SaveToFile(Path);
  }
  QString Path;

private:
  QTemporaryDir FDir;
};

// Built on the first call and shared by both benchmarks, whichever runs first.
const TLibraryFile& Library()
{
  static TLibraryFile file;
  return file;
}

void BM_LoadLibrary(benchmark::State& state)
{
  // Fetched before the loop, so generating and saving the file is not timed.
  const QString path = Library().Path;
  for (auto _ : state) {
    // A fresh owner and manager each round, so every load starts from an empty library.
    auto form = std::make_unique<TComponent>();
    auto* manager = new TSyntaxManager(form.get());
    manager->LoadFromFile(path);
    benchmark::DoNotOptimize(manager->Count());
    // Destroying the library is not part of loading it.
    state.PauseTiming();
    // The form owns the manager, so this frees the lexers too.
    form.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

void BM_FindByExtension(benchmark::State& state)
{
  TComponent form;
  auto* manager = new TSyntaxManager(&form);
  manager->LoadFromFile(Library().Path);
  int i = 0;
  for (auto _ : state) {
    // Upper-case LX against the lower-case lx registered above, so a hit depends on ignoring case.
    // Successive rounds cycle through the lexers: i = 41 asks for LX1. Building the name is part
    // of the measured time.
    const QString file = QStringLiteral("/src/file.LX%1").arg(i++ % kLexers);
    benchmark::DoNotOptimize(manager->FindAnalyzer(file, 0));
  }
}
BENCHMARK(BM_FindByExtension)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zn

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
