// Re-analysis after edits must give what a fresh analysis of the edited
// text gives, whatever was analysed before the edit.
#include "znTestLexer.h"
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace zn {
namespace {

using namespace test;

// A lexer using every kind of rule whose results survive edits: tag
// detection, nested pairs, identifier-matched tags, a self-closing rule,
// line breaks, rule states and a sub-lexer region.
struct TRichLexer
{
  TTestLexer t, inner;
  // cancelling: the keyword rule cancels the rules behind it, which would
  // match some of its tags too.
  TRichLexer(bool immediate, int fullRefresh, bool fromLineStart, bool cancelling = false)
  {
    t.Token(R"(@)", tSymbol)->SetStatesAdd(1);
    t.Token(R"(!)", tSymbol)->SetStatesRemove(1);
    t.lexer.TokenRules()->Move(t.lexer.TokenRules()->Count() - 1, 0);
    t.lexer.TokenRules()->Move(t.lexer.TokenRules()->Count() - 1, 0);
    TTokenRule* stated = t.Token(R"(\w+)", tString);
    stated->SetStatesPresent(1);
    t.lexer.TokenRules()->Move(t.lexer.TokenRules()->Count() - 1, 0);
    TTagBlockCondition* kw = t.Block(btTagDetect, {{"if else while", tIdent}}, "kw");
    kw->SetTokenType(tKeyword);
    if (cancelling) {
      kw->SetCancelNextRules(true);
      t.Block(btTagDetect, {{"while x", tIdent}}, "after kw")->SetTokenType(tComment);
      t.Block(btLineBreak, {{"else fn"}}, "else");
    }
    t.Pair("{", "}", "brace")->SetDrawStaple(true);
    TTagBlockCondition* be = t.Pair("begin", "end", "be");
    be->SetEndOfTextClose(true);
    TTagBlockCondition* end = t.Block(btRangeEnd, {{"", tIdent}, {"</"}}, "close");
    end->SetSameIdent(true);
    end->SetBlockOffset(1);
    TTagBlockCondition* tag = t.Block(btRangeStart, {{"", tIdent}, {"<"}}, "tag");
    tag->SetBlockEnd(QStringLiteral("close"));
    tag->SetBlockOffset(1);
    t.Block(btRangeStart, {{"case"}}, "case")->SetSelfClose(true);
    t.Block(btLineBreak, {{"fn"}}, "sep");
    inner.lexer.BlockRules()->Clear();
    TSubAnalyzerRule* region = t.lexer.SubAnalyzers()->Add();
    region->SetStartExpression(QStringLiteral(R"(\[\[)"));
    region->SetEndExpression(QStringLiteral(R"(\]\])"));
    region->SetSyntAnalyzer(&inner.lexer);
    t.lexer.SetAlwaysSyncBlockAnal(immediate);
    t.lexer.SetFullRefreshSize(fullRefresh);
    t.lexer.SetRestartFromLineStart(fromLineStart);
  }
};

const char* const kWords[] = {
  "if ", "else ", "while ", "x ", "y1 ", "42 ", "{ ", "} ", "begin ", "end ", "<a>", "</a>", "<b>", "</b>",
  "case ", "fn ", "\n", "\n", "/* c */ ", "/* ", "*/ ", "\"s\" ", "\"", "@", "!", "[[", "]]", "; ", "( ", ") ",
};

QString RandomText(std::mt19937& rng, int words)
{
  QString out;
  std::uniform_int_distribution<int> pick(0, int(std::size(kWords)) - 1);
  for (int i = 0; i < words; ++i)
    out += QString::fromUtf8(kWords[pick(rng)]);
  return out;
}

struct Variant
{
  bool Immediate;
  int FullRefresh;
  bool FromLineStart;
};

class Incremental : public ::testing::TestWithParam<Variant>
{
};

TEST_P(Incremental, RandomEditsGiveTheFreshAnalysis)
{
  const Variant v = GetParam();
  TRichLexer lexers(v.Immediate, v.FullRefresh, v.FromLineStart);
  std::mt19937 rng(1234);
  int compared = 0;
  for (int round = 0; round < 6; ++round) {
    TSyntTextSource source;
    source.Lines().SetTextStr(RandomText(rng, 120));
    source.SetSyntaxAnalyzer(&lexers.t.lexer);
    Settle(source);
    TClientSyntAnalyzer& c = *source.SyntClient();
    for (int edit = 0; edit < 60; ++edit) {
      TSyntMemoStrings& lines = source.Lines();
      const int length = lines.TextLength();
      std::uniform_int_distribution<int> at(0, length);
      const int pos = at(rng);
      if (rng() % 3 == 0 && length > 0) {
        const int count = std::min(int(rng() % 12) + 1, length - std::min(pos, length - 1));
        lines.DeleteText(std::min(pos, length - 1), count);
      } else {
        lines.InsertText(RandomText(rng, int(rng() % 3) + 1), pos);
      }
      switch (rng() % 4) {
      case 0: // analysed only as far as a painted screen
        c.AnalyzeForPaint(int(rng() % (lines.TextLength() + 1)));
        break;
      case 1: // the finish thread left running into the next edit
        c.CompleteAnalysis();
        break;
      case 2:
        break;
      default:
        Settle(source);
        ASSERT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, lines.Text())) << "round " << round << " edit " << edit;
        ++compared;
      }
    }
    Settle(source);
    ASSERT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, source.Lines().Text())) << "round " << round;
  }
  EXPECT_GT(compared, 50);
}

// Block analysis behind the token pass reuses what the pass after each
// token recorded, the tag rules that cancelled the rules behind them
// among it; it must end where block analysis after every token ends.
TEST(DeferredBlocks, GiveWhatImmediateBlocksGive)
{
  TRichLexer deferred(false, 0, false, true), immediate(true, 0, false, true);
  ASSERT_TRUE(deferred.t.lexer.IsDeferredBlockAnalysis());
  ASSERT_FALSE(immediate.t.lexer.IsDeferredBlockAnalysis());
  std::mt19937 rng(99);
  for (int round = 0; round < 20; ++round) {
    const QString text = RandomText(rng, 150);
    ASSERT_EQ(FreshSnapshot(deferred.t.lexer, text), FreshSnapshot(immediate.t.lexer, text)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Incremental,
                         ::testing::Values(Variant{false, 0, false}, Variant{true, 0, false}, Variant{true, 0, true},
                                           Variant{false, 200, false}));

// On one long line a lexer that restarts from the line's start would read
// the whole line again at every key; the pass restarts after the last
// token whose reading ended before the change instead. Words that make
// rules read far (an open comment or string, a region start) must send it
// back as far as they read, so the result stays the fresh analysis.
TEST(LongLineRestart, KeepsTheLineUpToWhatTheChangeCouldAlterAndGivesTheFreshAnalysis)
{
  for (const bool immediate : {false, true}) {
    TRichLexer lexers(immediate, 0, true);
    std::mt19937 rng(77);
    QString text;
    while (text.size() < 4000) {
      const QString word = RandomText(rng, 1);
      if (!word.contains(QLatin1Char('\n')))
        text += word;
    }
    TSyntTextSource source;
    source.Lines().SetTextStr(text);
    source.SetSyntaxAnalyzer(&lexers.t.lexer);
    Settle(source);
    TClientSyntAnalyzer& c = *source.SyntClient();
    int keptInside = 0;
    for (int edit = 0; edit < 150; ++edit) {
      TSyntMemoStrings& lines = source.Lines();
      const int pos = int(rng() % uint32_t(lines.TextLength()));
      QString word = RandomText(rng, 1);
      word.replace(QLatin1Char('\n'), QLatin1Char(' '));
      if (rng() % 3 == 0)
        lines.DeleteText(pos, std::min(int(rng() % 6) + 1, lines.TextLength() - pos));
      else
        lines.InsertText(word, pos);
      ASSERT_EQ(lines.GetCount(), 1);
      // Every token kept lies before the change.
      if (c.TokenCount() > 0) {
        EXPECT_LT(c.Tags(c.TokenCount() - 1).EndPos, pos + 1);
        if (c.Tags(c.TokenCount() - 1).EndPos > pos - 40)
          ++keptInside;
      }
      if (rng() % 2 == 0)
        c.AnalyzeForPaint(int(rng() % uint32_t(lines.TextLength() + 1)));
      if (edit % 5 == 0) {
        Settle(source);
        ASSERT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, lines.Text())) << "edit " << edit;
      }
    }
    Settle(source);
    EXPECT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, source.Lines().Text()));
    // Most changes fall where nothing before them read across: the pass
    // restarted close to them, not at the line's start.
    EXPECT_GT(keptInside, 50) << "immediate " << immediate;
  }
}

// A region that begins with the text (a template language's markup) is
// found again by the pass after an edit at its start; deleting the whole
// text must not leave it behind, nor must typing again double it.
TEST(IncrementalRegions, FromTheTextBeginFollowEditsAtTheStart)
{
  TTestLexer t, inner;
  TSubAnalyzerRule* region = t.lexer.SubAnalyzers()->Add();
  region->SetFromTextBegin(true);
  region->SetEndExpression(QStringLiteral(R"(<\?)"));
  region->SetSyntAnalyzer(&inner.lexer);
  TSyntTextSource source;
  source.Lines().SetTextStr(QStringLiteral("a b <? c"));
  source.SetSyntaxAnalyzer(&t.lexer);
  Settle(source);
  TSyntMemoStrings& lines = source.Lines();
  lines.DeleteText(0, lines.TextLength());
  Settle(source);
  EXPECT_EQ(Snapshot(*source.SyntClient()), FreshSnapshot(t.lexer, QString()));
  lines.InsertText(QStringLiteral("x <? y"), 0);
  Settle(source);
  EXPECT_EQ(Snapshot(*source.SyntClient()), FreshSnapshot(t.lexer, lines.Text()));
  lines.InsertText(QStringLiteral("z "), 0);
  Settle(source);
  EXPECT_EQ(Snapshot(*source.SyntClient()), FreshSnapshot(t.lexer, lines.Text()));
}

TEST(IdleAnalysis, RunsInSlicesAndRestartsAfterEdits)
{
  TRichLexer lexers(false, 0, false);
  TSyntTextSource source;
  std::mt19937 rng(7);
  source.Lines().SetTextStr(RandomText(rng, 40000));
  source.SetSyntaxAnalyzer(&lexers.t.lexer);
  TClientSyntAnalyzer& c = *source.SyntClient();
  EXPECT_TRUE(c.TimerActive());
  int slices = 0;
  while (c.IdleStep())
    ++slices;
  EXPECT_GT(slices, 0) << "a long text needs more than one slice";
  EXPECT_TRUE(c.IsFinished());
  c.WaitForFinish();
  ASSERT_NE(c.Derived(), nullptr);
  const int tokens = c.TokenCount();

  // An edit near the end keeps the tokens before it and restarts the timer
  // with the edit delay.
  source.Lines().InsertText(QStringLiteral("x "), source.Lines().TextLength() - 10);
  EXPECT_FALSE(c.IsFinished());
  EXPECT_GT(c.TokenCount(), tokens - 10);
  EXPECT_TRUE(c.TimerActive());
  EXPECT_EQ(c.OldTokenCount() > 0, true);
  // Painting sees the old tokens, shifted, until the new pass reaches them.
  std::vector<TSyntStyleSpan> spans;
  EXPECT_GE(c.TokenStyleAt(source.Lines().TextLength() - 3, spans), 0);
  while (c.IdleStep()) {
  }
  c.WaitForFinish();
  EXPECT_EQ(c.OldTokenCount(), 0);
  EXPECT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, source.Lines().Text()));
}

// Whether the change falls before or after most of the tokens (which
// decides how the old tokens are kept), painting shows the old tokens
// beyond it, shifted by the change.
TEST(IdleAnalysis, OldTokensServePaintingAfterAnEditNearEitherEnd)
{
  TRichLexer lexers(false, 0, false);
  std::mt19937 rng(9);
  const QString text = RandomText(rng, 3000);
  for (const int at : {30, int(text.size()) - 300}) {
    TSyntTextSource source;
    source.Lines().SetTextStr(text);
    source.SetSyntaxAnalyzer(&lexers.t.lexer);
    Settle(source);
    TClientSyntAnalyzer& c = *source.SyntClient();
    const int tokens = c.TokenCount();
    const auto styleAt = [&c](int pos) {
      std::vector<TSyntStyleSpan> spans;
      const int next = c.TokenStyleAt(pos, spans);
      return std::make_pair(spans.empty() ? nullptr : spans.front().Style, next);
    };
    std::vector<std::pair<TSyntaxFormat*, int>> before;
    for (int p = at + 10; p < text.size(); p += 7)
      before.push_back(styleAt(p));
    source.Lines().InsertText(QStringLiteral("x "), at);
    ASSERT_GT(c.OldTokenCount(), 0);
    EXPECT_EQ(c.TokenCount() + c.OldTokenCount(), tokens);
    size_t k = 0;
    for (int p = at + 10; p < text.size(); p += 7, ++k) {
      const auto shown = styleAt(p + 2);
      EXPECT_EQ(shown.first, before[k].first) << "edit at " << at << ", position " << p;
      EXPECT_EQ(shown.second, before[k].second + 2) << "edit at " << at << ", position " << p;
    }
  }
}

TEST(IdleAnalysis, CompletionArrivesThroughTheEventLoopOnlyForLiveTexts)
{
  TRichLexer lexers(false, 0, false);
  std::mt19937 rng(8);
  TSyntTextSource survivor;
  survivor.Lines().SetTextStr(RandomText(rng, 3000));
  survivor.SetSyntaxAnalyzer(&lexers.t.lexer);
  survivor.SyntClient()->CompleteAnalysis();
  for (int i = 0; i < 20; ++i) {
    auto source = std::make_unique<TSyntTextSource>();
    source->Lines().SetTextStr(RandomText(rng, 3000));
    source->SetSyntaxAnalyzer(&lexers.t.lexer);
    source->SyntClient()->CompleteAnalysis(); // starts the finish thread
    source.reset();                            // gone while it may run
  }
  // Completions of stopped threads arrive for clients that are gone; the
  // living one gets its ranges installed by the event loop.
  for (int i = 0; i < 2000 && !survivor.SyntClient()->Derived(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
  }
  EXPECT_NE(survivor.SyntClient()->Derived(), nullptr);
  EXPECT_FALSE(survivor.SyntClient()->ThreadRunning());
}

// Edits race the finish thread: each edit stops a running thread before it
// touches the lists. Run under ThreadSanitizer in CI.
TEST(SyntFinishThread, EditsRaceTheFinishThread)
{
  TRichLexer lexers(true, 0, false);
  TSyntTextSource source;
  std::mt19937 rng(9);
  source.Lines().SetTextStr(RandomText(rng, 4000));
  source.SetSyntaxAnalyzer(&lexers.t.lexer);
  TClientSyntAnalyzer& c = *source.SyntClient();
  int installed = 0;
  for (int i = 0; i < 200; ++i) {
    c.CompleteAnalysis();
    if (i % 50 == 49) {
      c.WaitForFinish();
      installed += c.Derived() != nullptr;
    }
    source.Lines().InsertText(QStringLiteral("{ x } "), int(rng() % (source.Lines().TextLength() + 1)));
  }
  Settle(source);
  EXPECT_EQ(installed, 4);
  EXPECT_EQ(Snapshot(c), FreshSnapshot(lexers.t.lexer, source.Lines().Text()));
}

} // namespace
} // namespace zn

namespace zn {
namespace {

// Lexers with more than 64 token and block rules are not indexed; the
// indexed lexers must cut and structure the text exactly as they do.
TEST(RuleIndexes, GiveWhatTryingEveryRuleGives)
{
  for (bool immediate : {false, true}) {
    TRichLexer indexed(immediate, 0, false), plain(immediate, 0, false);
    for (int i = 0; i < 65; ++i) {
      plain.t.Token(R"(\x01\x02)", test::tSymbol);
      plain.t.Block(btTagDetect, {{"\x01"}}, nullptr);
    }
    std::mt19937 rng(21);
    const QString text = RandomText(rng, 3000);
    EXPECT_EQ(FreshSnapshot(indexed.t.lexer, text), FreshSnapshot(plain.t.lexer, text)) << (immediate ? "immediate" : "deferred");
  }
}

} // namespace
} // namespace zn
