#include "znTestLexer.h"
#include "platform/znErrors.h"
#include <QCoreApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <set>

namespace zn {
namespace {

using namespace test;

struct Blocks : ::testing::Test
{
  // Declared before the source so that it is destroyed after it, since the source keeps being used
  // with this lexer attached.
  TTestLexer t;
  TSyntTextSource source;

  // Loads the text, settles the analysis and returns the client owned by the fixture's source. A
  // later call reuses that source, so read the results of one run before starting the next.
  TClientSyntAnalyzer& Run(const char* text)
  {
    source.SetSyntaxAnalyzer(&t.lexer);
    source.Lines().SetTextStr(QString::fromUtf8(text));
    Settle(source);
    return *source.SyntClient();
  }
};

TEST_F(Blocks, NestedPairsCloseInnermostFirst)
{
  t.Pair("begin", "end", "be");
  EXPECT_EQ(Ranges(Run("begin begin end end")), "be[0 begin..end] be[1 begin..end]");
  const TClientSyntAnalyzer& c = *source.SyntClient();
  EXPECT_EQ(c.Ranges(0)->EndIdx, 3);
  EXPECT_EQ(c.Ranges(1)->EndIdx, 2);
  // The second "begin" opens while the first is still open, so token 0's range is its parent and
  // its level is 1. The "end" at token 2 closes it, leaving token 3 for the outer range.
  EXPECT_EQ(c.Ranges(1)->Parent, c.Ranges(0));
  EXPECT_EQ(c.Ranges(1)->Level(), 1);
  EXPECT_EQ(Ranges(Run("end begin")), "be[1 begin..?]") << "an unmatched end changes nothing";
  EXPECT_EQ(source.SyntClient()->OpenRangeCount(), 1);
}

TEST_F(Blocks, SameIdentAndAutoCloseInternal)
{
  // Conditions are listed from the newest token backwards: the identifier is matched first, then
  // the "</" before it.
  TTagBlockCondition* end = t.Block(btRangeEnd, {{"", tIdent}, {"</"}}, "close");
  TTagBlockCondition* start = t.Block(btRangeStart, {{"", tIdent}, {"<"}}, "tag");
  start->SetBlockEnd(QStringLiteral("close"));
  // The rule fires on the identifier, and an offset of 1 moves the range start back to "<". In
  // "<a><b></a>" the match at token 1 therefore gives a range starting at 0.
  start->SetBlockOffset(1);
  end->SetSameIdent(true);
  end->SetBlockOffset(1);
  // The "a" in "</a>" differs from the innermost open "b", so the end skips that range and closes
  // the outer one.
  EXPECT_EQ(Ranges(Run("<a><b></a>")), "tag[0 <..</] tag[3 <..?]");
  end->SetAutoCloseInternal(true);
  // Closing "a" now also closes the "b" range inside it. That range ends on the identifier "a",
  // while the matched one ends on "</" through its offset.
  EXPECT_EQ(Ranges(Run("<a><b></a>")), "tag[0 <..</] tag[3 <..a]");
  EXPECT_EQ(source.SyntClient()->OpenRangeCount(), 0);
}

TEST_F(Blocks, SelfCloseEndsBeforeTheNextStart)
{
  TTagBlockCondition* c = t.Block(btRangeStart, {{"case"}}, "case");
  c->SetSelfClose(true);
  // The second "case" is token 5, so the first range ends on token 4, the ";". Nothing follows the
  // second, which stays open.
  EXPECT_EQ(Ranges(Run("case 1: x; case 2: y;")), "case[0 case..;] case[5 case..?]");
}

TEST_F(Blocks, SkipConditionsAndNotEqualBeforeTheText)
{
  // An identifier, any number of comments, then «{».
  t.Block(btRangeStart, {{"{"}, {"", tComment, tcSkip}, {"", tIdent}}, "fn")->SetBlockOffset(0);
  // Both comments are skipped on the way back from "{" to "f". With offset 0 the range starts at
  // "{" itself, token 3.
  EXPECT_EQ(Ranges(Run("f /* a */ /* b */ {")), "fn[3 {..?]");
  EXPECT_EQ(Ranges(Run("1 /* a */ {")), "");
  TTestLexer other;
  other.Block(btRangeStart, {{"x"}, {"y", 0, tcNotEqual}}, "noty");
  source.SetSyntaxAnalyzer(&other.lexer);
  source.Lines().SetTextStr(QStringLiteral("x y x"));
  Settle(source);
  // The first "x" has no token before it and opens a range; the second follows "y" and is refused.
  EXPECT_EQ(Ranges(*source.SyntClient()), "noty[0 x..?]") << "a tcNotEqual before the start is satisfied";
}

TEST_F(Blocks, EndOfTextCloseAndTagDetect)
{
  t.Pair("{", "}", "br")->SetEndOfTextClose(true);
  TTagBlockCondition* kw = t.Block(btTagDetect, {{"if while", tIdent}}, "kw");
  kw->SetStyleName(QStringLiteral("Keyword"));
  kw->SetTokenType(tKeyword);
  TClientSyntAnalyzer& c = Run("if { while x");
  // No "}" arrives, so the range is closed on the last token, "x".
  EXPECT_EQ(Ranges(c), "br[1 {..x]");
  EXPECT_EQ(c.Tags(0).TokenType, tKeyword);
  EXPECT_EQ(c.Tags(0).Rule, kw);
  EXPECT_EQ(c.Tags(0).Rule->Style(), t.keyword);
  EXPECT_EQ(c.Tags(3).TokenType, tIdent);
}

// Token i was detected by expected[i] and took its type; a null entry: by
// none of rules, so it keeps the token rule that read it, an identifier.
void ExpectDetected(const TClientSyntAnalyzer& c, const std::vector<const TTagBlockCondition*>& expected,
                    const std::vector<const TTagBlockCondition*>& rules)
{
  ASSERT_EQ(c.TokenCount(), int(expected.size()));
  for (int i = 0; i < c.TokenCount(); ++i) {
    const TTagBlockCondition* want = expected[size_t(i)];
    if (want)
      EXPECT_EQ(c.Tags(i).Rule, want) << "token " << i;
    else
      EXPECT_EQ(std::find(rules.begin(), rules.end(), c.Tags(i).Rule.Get()), rules.end()) << "token " << i;
    EXPECT_EQ(c.Tags(i).TokenType, want ? want->TokenType() : tIdent) << "token " << i;
  }
}

// Rules are picked by the first unit of the newest token: a list that
// ignores case must still be found through either case of its letters,
// and one that does not must not.
TEST_F(Blocks, TagDetectFindsTagsInTheCasesItsListAllows)
{
  TTagBlockCondition* loose = t.Block(btTagDetect, {{"Begin end", tIdent}}, "loose");
  loose->ConditionList()->Items(0)->SetIgnoreCase(true);
  loose->SetTokenType(tKeyword);
  TTagBlockCondition* strict = t.Block(btTagDetect, {{"only", tIdent}}, "strict");
  strict->SetTokenType(tKeyword);
  TClientSyntAnalyzer& c = Run("BEGIN begin End eND only Only x");
  const std::vector<const TTagBlockCondition*> expected{loose, loose, loose, loose, strict, nullptr, nullptr};
  ExpectDetected(c, expected, {loose, strict});
}

// A tag listed by more than one rule goes to the first rule whose list
// takes it in its case, and a rule that cancels the rules behind it does.
TEST_F(Blocks, TagListsOfSeveralRulesKeepTheirOrderAndCase)
{
  TTagBlockCondition* exact = t.Block(btTagDetect, {{"Shared Only", tIdent}}, "exact");
  exact->SetTokenType(tKeyword);
  TTagBlockCondition* folding = t.Block(btTagDetect, {{"shared Tete other", tIdent}}, "folding");
  folding->ConditionList()->Items(0)->SetIgnoreCase(true);
  folding->SetTokenType(tKeyword);
  folding->SetCancelNextRules(true);
  TTagBlockCondition* behind = t.Block(btTagDetect, {{"other last", tIdent}}, "behind");
  behind->SetTokenType(tComment);
  TClientSyntAnalyzer& c = Run("Shared shared SHARED tETE other last Only only x");
  const std::vector<const TTagBlockCondition*> expected{exact, folding, folding, folding, folding, behind, exact, nullptr,
                                                        nullptr};
  ExpectDetected(c, expected, {exact, folding, behind});
}

TEST_F(Blocks, AnalyzeThroughTheTokenPassBaseRunsTheWholeAnalysis)
{
  t.Pair("{", "}", "br");
  t.Block(btTagDetect, {{"if", tIdent}}, "kw")->SetTokenType(tKeyword);
  source.SetSyntaxAnalyzer(&t.lexer);
  source.Lines().SetTextStr(QStringLiteral("if { x }"));
  TParserResults& base = *source.SyntClient();
  // Called through the base class and without Settle, yet the retagged token and the block range
  // must both be there afterwards.
  base.Analyze();
  EXPECT_EQ(base.TokenType(0), tKeyword);
  EXPECT_EQ(Ranges(*source.SyntClient()), "br[1 {..}]");
}

TEST_F(Blocks, ParentTestsWithStrictParent)
{
  TTagBlockCondition* outer = t.Pair("begin", "end", "be");
  TTagBlockCondition* inner = t.Block(btRangeStart, {{"x"}}, "x");
  // With no end rule the range starts and ends on the same token, hence "x..x".
  inner->SetNoEndRule(true);
  inner->SetBlockName(outer->DisplayName());
  // Naming the outer rule as the block limits matches to its inside: of the tokens 0, 2 and 4 only
  // the "x" at 2 lies between "begin" and "end".
  EXPECT_EQ(Ranges(Run("x begin x end x")), "be[1 begin..end] x[2 x..x]");
  // Strict means the direct parent counts, not just some ancestor. Below, the "x" at token 2 sits
  // in the parentheses and is refused, while the one at 4 is directly in "begin".
  inner->SetStrictParent(true);
  TTagBlockCondition* mid = t.Pair("(", ")", "par");
  (void)mid;
  EXPECT_EQ(Ranges(Run("begin ( x ) x end")), "be[0 begin..end] par[1 (..)] x[4 x..x]");
  // Inverts the parent test, so the "x" outside the block matches and the one inside does not.
  inner->SetNotParent(true);
  EXPECT_EQ(Ranges(Run("x begin x end")), "x[0 x..x] be[1 begin..end]");
}

TEST_F(Blocks, NameFormats)
{
  TTagBlockCondition* proc = t.Block(btRangeStart, {{"procedure"}}, "proc");
  // Changing a rule resets the analysis: formats are set first.
  proc->SetGroupFmt(QStringLiteral("%ps0"));
  proc->SetNameFmt(QStringLiteral("%ps0"));
  proc->SetAutoCloseText(QStringLiteral("end; // %s-1\r\n"));
  TClientSyntAnalyzer& c = Run("procedure Foo(x) begin");
  const TTextRange* r = c.Ranges(0);
  struct Case
  {
    const char* Format;
    const char* Expected;
  } cases[] = {
    {"%s0 %s-1", "procedure Foo"},
    {"%s0~s-4", "procedure Foo(x)"},
    {"%s0~s-4~2", "procedure Foo ..."},
    {"%s[(]", "("},
    {"<%s[)]-1>", "<begin>"},
    {"%:label:s-1!", "Foo!"},
    {"%sz0", "procedure Foo(x) begin"},
    {"100%", "100%"},
    {"%q0 %s", "%q0 %s"},
    {"%e0", ""},
    {"%ps0", ""},
  };
  // Offsets count back from the range's start, so negative ones move forward: "%s-1" is "Foo" and
  // "%s-4" is ")". "~" joins a span of tokens, and a second "~2" cuts it after two tokens with an
  // ellipsis. A bracketed text looks up that token, and "-1" after it steps on from ")" to
  // "begin". Unrecognised or incomplete specifiers stay as written.
  for (const Case& k : cases)
    EXPECT_EQ(c.FormatRangeText(r, QString::fromUtf8(k.Format)).toStdString(), k.Expected) << k.Format;
  EXPECT_EQ(c.GetRangeGroup(r), QString());
  EXPECT_EQ(c.GetRangeName(r), QStringLiteral("procedure")) << "an empty name falls back to the identifier";
  // The given indent is put in front, and the line break ending the format is dropped.
  EXPECT_EQ(c.GetAutoCloseText(r, QStringLiteral("  ")), QStringLiteral("  end; // Foo"));
}

TEST_F(Blocks, LineBreaksAndDerivedRanges)
{
  TTagBlockCondition* br = t.Pair("{", "}", "br");
  br->SetDrawStaple(true);
  br->SetStyleName(QStringLiteral("Block"));
  br->SetDynHighlight(dhBound);
  br->SetHighlightPos(cpBoundTag);
  t.Block(btLineBreak, {{"fn"}}, "sep");
  TClientSyntAnalyzer& c = Run("fn a {\n  b {\n  }\n}\nz");
  ASSERT_EQ(c.LineBreakCount(), 1);
  EXPECT_EQ(c.LineBreaks(0).Line, 0);
  ASSERT_NE(c.Derived(), nullptr);
  // Fold states per line: outer block starts on 0, inner on 1, inner ends
  // on 2, outer on 3, line 4 is outside.
  std::vector<int> states;
  for (int line = 0; line < 5; ++line)
    states.push_back(c.LineFoldState(line));
  // 0 marks a line that starts a block, -1 one where a block ends, and -3 one outside any block.
  EXPECT_EQ(states, (std::vector<int>{0, 0, -1, -1, -3}));
  EXPECT_EQ(c.RangeStartingOnLine(1), c.Ranges(1));
  EXPECT_EQ(c.RangeAtPos(13), c.Ranges(1)) << "the innermost block";
  EXPECT_EQ(c.StaplesOfLine(2).size(), 2u);
  ASSERT_NE(c.LineBreakAbove(0), nullptr);
  EXPECT_EQ(c.LineBreakAbove(1), nullptr);

  // Caret-dependent bounds: shown only while the caret is on a brace.
  std::vector<TSyntStyleSpan> spans;
  c.StyledRangesAt(5, spans, true);
  EXPECT_TRUE(spans.empty());
  // Offset 5 is the outer "{". The result tells whether the set of active ranges changed, and the
  // dynamic span appears only after this call.
  EXPECT_TRUE(c.UpdateActiveRanges(5, false));
  c.StyledRangesAt(5, spans, true);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].Style, t.style);
  EXPECT_TRUE(spans[0].Dynamic);
  EXPECT_FALSE(c.UpdateActiveRanges(5, false)) << "same zones, no change";
  EXPECT_TRUE(c.UpdateActiveRanges(0, false));
}

// Which dynamic styles show with the caret at a place, for each way a
// block marks its bounds (DynHighlight) and each place that activates it
// (HighlightPos). The text holds two nested blocks:
//   x begin y begin z end w end v
//   0 2     8 10   16 18  22 24  28
// the outer one's tags at [2,7) and [24,27), the inner one's at [10,15)
// and [18,21).
TEST_F(Blocks, DynamicHighlightShowsWhereTheCaretActivatesIt)
{
  struct TCase
  {
    TDynamicHighlight Dyn;
    THighlightPos Pos;
    bool SelectMin;
    int Caret;
    const char* Shown; // the dynamic spans, "[start,end)" in order
  };
  const TCase cases[] = {
      // The tags light up while the caret is on one of them.
      {dhBound, cpBoundTag, false, 3, "[2,7) [24,27)"},
      {dhBound, cpBoundTag, false, 19, "[10,15) [18,21)"},
      {dhBound, cpBoundTag, false, 8, ""},
      // Only the first character of a tag activates it.
      {dhBound, cpBoundTagBegin, false, 10, "[10,15) [18,21)"},
      {dhBound, cpBoundTagBegin, false, 11, ""},
      // The start tag's first character and the character after the end.
      {dhBound, cpBound, false, 27, "[2,7) [24,27)"},
      {dhBound, cpBound, false, 25, ""},
      // Anywhere in a range activates it and every range around the caret.
      {dhRangeNoBound, cpRange, false, 16, "[7,24) [15,18)"},
      {dhRange, cpRange, false, 8, "[2,27)"},
      {dhRange, cpRange, false, 0, ""},
      // Only the innermost of a rule's ranges around the caret.
      {dhRangeNoBound, cpRange, true, 16, "[15,18)"},
      {dhRange, cpRange, true, 8, "[2,27)"},
      // Shown while the caret is outside: inside the inner one, neither.
      {dhRange, cpOutOfRange, false, 0, "[2,27) [10,21)"},
      {dhRange, cpOutOfRange, false, 8, "[10,21)"},
      {dhRange, cpOutOfRange, false, 16, ""},
      // The full bounds: a tag of one condition is the tag itself.
      {dhFullBound, cpBoundTag, false, 3, "[2,7) [24,27)"},
  };
  TTagBlockCondition* block = t.Pair("begin", "end", "block");
  block->SetStyleName(QStringLiteral("Block"));
  const char* text = "x begin y begin z end w end v";
  for (const TCase& k : cases) {
    block->SetDynHighlight(k.Dyn);
    block->SetHighlightPos(k.Pos);
    block->SetDynSelectMin(k.SelectMin);
    TClientSyntAnalyzer& c = Run(text);
    c.UpdateActiveRanges(k.Caret, true);
    std::set<std::pair<int, int>> spans;
    for (int pos = 0; pos < int(std::strlen(text)); ++pos) {
      std::vector<TSyntStyleSpan> found;
      c.StyledRangesAt(pos, found, true);
      for (const TSyntStyleSpan& span : found)
        if (span.Dynamic)
          spans.insert({span.StartPos, span.EndPos});
    }
    QStringList shown;
    for (const auto& [start, end] : spans)
      shown << QStringLiteral("[%1,%2)").arg(start).arg(end);
    EXPECT_EQ(shown.join(u' ').toStdString(), k.Shown)
        << "DynHighlight " << int(k.Dyn) << ", HighlightPos " << int(k.Pos) << ", DynSelectMin " << k.SelectMin
        << ", caret " << k.Caret;
  }
}

// A line's fold state is decided by the ranges that reach beyond it alone;
// checked against walking every range that touches the line, on random
// nestings of blocks over one and several lines.
TEST_F(Blocks, FoldStatesAnswerAsWalkingEveryRangeOfTheLine)
{
  t.Pair("{", "}", "br");
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int i = 0; i < 120; ++i) {
      const unsigned pick = random() % 10;
      text += pick < 3 ? "{ " : pick < 6 ? "} " : pick < 8 ? "x " : "\n";
    }
    TClientSyntAnalyzer& c = Run(text.c_str());
    const TSyntMemoStrings& lines = *c.Lines();
    for (int line = 0; line < lines.Count(); ++line) {
      const int start = lines.LineStart(line) - 1, end = start + lines.LineLength(line);
      std::vector<TRange*> all;
      c.Derived()->Collapsible.RangesIn(all, start, end + 1);
      int expected = -3;
      for (TRange* r : all) {
        const int first = lines.OffsetToCaret(r->StartPos).Y;
        const int last = lines.OffsetToCaret(std::max(r->EndPos - 1, r->StartPos)).Y;
        if (first == line && last > line) {
          expected = 0;
          break;
        }
        if (last == line && first < line)
          expected = -1;
        else if (expected == -3 && first < line && last > line)
          expected = -2;
      }
      ASSERT_EQ(c.LineFoldState(line), expected) << "line " << line << " of round " << round;
    }
  }
}

// A block rule's mask that runs out of its step budget ends the analysis
// with one message naming the rule and the line, in either block mode,
// instead of paying the budget again at every token.
TEST(BlockBudget, AnExhaustedMaskEndsTheBlocksWithOneMessage)
{
  for (const bool immediate : {true, false}) {
    TTestLexer t;
    t.lexer.SetLexerName(QStringLiteral("Probe"));
    t.lexer.SetAlwaysSyncBlockAnal(immediate);
    // The back reference keeps the budget, and a failing match needs more
    // steps than it allows.
    t.Block(btTagDetect, {{R"((a)a*a*a*a*a*a*\1b)", 0, tcMask}}, "Masked");
    QString text = QStringLiteral("x y\n");
    for (int i = 0; i < 40; ++i)
      text += QString(70, QLatin1Char('a')) + QLatin1Char('\n');
    TSyntTextSource source;
    source.Lines().SetTextStr(text);
    QStringList shown;
    const TErrorProvider errors = SetErrorProvider([&shown](const QString& m) { shown << m; });
    source.SetSyntaxAnalyzer(&t.lexer);
    Settle(source);
    QCoreApplication::processEvents();
    SetErrorProvider(errors);
    EXPECT_TRUE(source.SyntClient()->IsFinished()) << "immediate " << immediate;
    ASSERT_EQ(shown.size(), 1) << "immediate " << immediate;
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"Masked\" of lexer \"Probe\""))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("line 2"))) << shown[0].toStdString();
  }
}

TEST(ChangeFixer, MapsPositionsAcrossChanges)
{
  TChangeFixer f;
  f.Add(10, 5);  // insert 5 at 10
  // Changes apply in the order added: old 20 becomes 25 after the insertion and 22 after the
  // deletion.
  f.Add(2, -3);  // delete 3 at 2
  struct Case
  {
    int Old, Cur;
  } forward[] = {{0, 0}, {3, 2}, {9, 6}, {10, 12}, {20, 22}};
  // Old 3 lies in the deleted stretch from 2 to 5 and collapses to 2. Old 10 is at the insertion
  // point and moves behind the new text: 10 + 5 - 3 = 12.
  for (const Case& k : forward)
    EXPECT_EQ(f.OldToCur(k.Old), k.Cur) << k.Old;
  struct Back
  {
    int Cur, Old;
  } back[] = {{0, 0}, {2, 2}, {3, 6}, {7, 10}, {9, 10}, {12, 10}, {13, 11}};
  // Going back undoes the last change first: 13 becomes 16, then 11. Current 9 becomes 12, which
  // lies inside the inserted text, so it maps to the insertion point, 10.
  for (const Back& k : back)
    EXPECT_EQ(f.CurToOld(k.Cur), k.Old) << k.Cur;
  // The inserted text ended at 15, and the deletion before it pulls that end back to 12.
  EXPECT_EQ(f.ChangedEnd(), 12);
  f.Clear();
  EXPECT_EQ(f.CurToOld(7), 7);
}

// Typing goes on while the analysis waits: with many changes the fixer
// answers from its composed maps, which must give what walking the changes
// one by one gives, for every position, after every change.
TEST(ChangeFixer, ManyChangesMapAsTheWalkThroughThem)
{
  std::mt19937 rng(31);
  for (int round = 0; round < 20; ++round) {
    TChangeFixer f;
    std::vector<std::pair<int, int>> changes;
    int length = 200;
    for (int n = 0; n < 60; ++n) {
      const int pos = int(rng() % uint32_t(length + 1));
      const int count = rng() % 3 == 0 ? -std::min(int(rng() % 9) + 1, length - pos) : int(rng() % 9) + 1;
      if (count == 0)
        continue;
      f.Add(pos, count);
      changes.push_back({pos, count});
      length += count;
      for (int p = -2; p <= length + 12; ++p) {
        int old = p, cur = p;
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
          if (it->first < old)
            old = it->second > 0 && old < it->first + it->second ? it->first : old - it->second;
        for (const auto& c : changes)
          if (cur >= c.first)
            cur = c.second < 0 && cur < c.first - c.second ? c.first : cur + c.second;
        ASSERT_EQ(f.CurToOld(p), old) << "round " << round << " change " << n << " pos " << p;
        ASSERT_EQ(f.OldToCur(p), cur) << "round " << round << " change " << n << " pos " << p;
      }
    }
  }
}

} // namespace
} // namespace zn
