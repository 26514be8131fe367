#include "syntax/znSyntGramma.h"
#include "syntax/znSyntTextSource.h"
#include "platform/znErrors.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace zn {

namespace {

// These numbers follow the slash in the expected strings, so "ab/12" is a tLineStart token. A
// value inserted in the middle would shift the expectations.
enum : int { tComment = 1, tString, tNumber, tIdent, tSymbol, tSpace, tInner, tInnerSymbol, tSwitch, tStateWord, tEol, tLineStart };
// Rules that only some cases switch on.
enum : unsigned { kColumn = 1, kSpace = 2, kEol = 4 };

// A main lexer for a small language and a sub-lexer for the region between
// «<?» and «?>». Rules are tried in the order they are added.
struct Lexers
{
  TSyntAnalyzer main, sub;
  TSubAnalyzerRule* region;
  TTokenRule *column, *space, *eol;

  static TTokenRule* Add(TSyntAnalyzer& lexer, const char* expr, int type)
  {
    TTokenRule* rule = lexer.TokenRules()->Add();
    rule->SetExpression(QString::fromUtf8(expr));
    rule->SetTokenType(type);
    return rule;
  }

  Lexers()
  {
    // Stands first so that it wins over the number and identifier rules when enabled: "12ab" then
    // gives 12ab/12 instead of 12/3 ab/4. Both column limits are 1, so words further along the
    // line fall through to later rules.
    column = Add(main, R"(\w+)", tLineStart);
    column->SetColumnFrom(1);
    column->SetColumnTo(1);
    Add(main, R"(//.*)", tComment);
    Add(main, R"("[^"]*")", tString);
    Add(main, R"(\d+)", tNumber);
    Add(main, R"(@)", tSwitch)->SetStatesAdd(1);
    Add(main, R"(!)", tSwitch)->SetStatesRemove(1);
    TTokenRule* both = Add(main, R"(%)", tSwitch);
    both->SetStatesRemove(1);
    both->SetStatesAdd(1);
    // Has to stand before the identifier rule, which matches many of the same words. It takes them
    // while state bit 1 is set; otherwise they fall through to tIdent.
    Add(main, R"(\w+)", tStateWord)->SetStatesPresent(1);
    Add(main, R"([a-z_]\w*)", tIdent);
    space = Add(main, R"(\s+)", tSpace);
    eol = Add(main, R"(\z)", tEol);
    Add(main, R"([^\w\s]+)", tSymbol);
    Add(sub, R"(\w+)", tInner);
    Add(sub, R"([^\w\s]+)", tInnerSymbol);
    // With bounds excluded, main cuts the two marks and sub only the text between them; with
    // bounds included, sub cuts the marks too. The token type tells which lexer did it, 5 for main
    // and 8 for sub.
    region = main.SubAnalyzers()->Add();
    region->SetStartExpression(QStringLiteral(R"(<\?)"));
    region->SetEndExpression(QStringLiteral(R"(\?>)"));
    region->SetSyntAnalyzer(&sub);
  }

  // Sets all three flags on each call, so a rule whose bit is absent is switched off. Without
  // Enable(0) the column rule would claim a word at the start of a line.
  void Enable(unsigned optional)
  {
    column->SetEnabled(optional & kColumn);
    space->SetEnabled(optional & kSpace);
    eol->SetEnabled(optional & kEol);
  }
};

// Tokens as "text/type" words (a line break as \n); regions as
// [CondStartPos StartPos EndPos CondEndPos].
std::string Dump(const TParserResults& r)
{
  QStringList out;
  for (int i = 0; i < r.TokenCount(); ++i)
    out << r.TokenText(i).replace(QLatin1Char('\n'), QStringLiteral("\\n")) + QLatin1Char('/') + QString::number(r.TokenType(i));
  for (int i = 0; i < r.SubLexerRangeCount(); ++i) {
    const TSubLexerRange& g = r.SubLexerRanges(i);
    out << QString::asprintf("[%d %d %d %d]", g.CondStartPos, g.StartPos, g.EndPos, g.CondEndPos);
  }
  return out.join(QLatin1Char(' ')).toStdString();
}

// Member order matters: the results constructor calls the accessor, which returns the address of
// text, and is given the address of main, so both have to exist before it.
struct Fixture
{
  Lexers lexers;
  TSyntMemoStrings text;
  TParserResults results{&lexers.main, nullptr, [this] { return &text; }};

  std::string Run(const char* s)
  {
    text.SetTextStr(QString::fromUtf8(s));
    results.Analyze();
    return Dump(results);
  }
};

TEST(SyntSource, TokenPassCutsTheText)
{
  struct Case
  {
    const char* text;
    unsigned optional;
    bool includeBounds, fromTextBegin, skipSpaces, parseEndOfLine;
    const char* expected;
  };
  // Region values are zero-based with exclusive ends. In "a<?b?>c" the start mark covers 1 to 3, b
  // 3 to 4 and the end mark 4 to 6, hence [1 3 4 6]. In "<?a?><?b?>" the sub-lexer's symbol rule
  // takes "?><?" as one token up to 7, past the second start mark at 5, so b is cut by main.
  const Case cases[] = {
    {"x = 12 // note", 0, false, false, true, false, "x/4 =/5 12/3 // note/1"},
    {"s \"a b\" t", 0, false, false, true, false, "s/4 \"a b\"/2 t/4"},
    {"12ab", 0, false, false, true, false, "12/3 ab/4"},                 // the first rule at each position
    {"12ab", kColumn, false, false, true, false, "12ab/12"},             // no longest match among rules
    {"ab cd\nef", kColumn, false, false, true, false, "ab/12 cd/4 ef/12"}, // column 1 only
    {"a @ b ! c", 0, false, false, true, false, "a/4 @/9 b/10 !/9 c/4"},   // states switch rules from the next token on
    {"@ % b", 0, false, false, true, false, "@/9 %/9 b/10"},              // removal before addition
    {"a b", kSpace, false, false, true, false, "a/4 b/4"},               // skipped spaces never reach the rules
    {"a b", kSpace, false, false, false, false, "a/4  /6 b/4"},
    {"a\nb", 0, false, false, false, false, "a/4 b/4"},                  // an uncovered character is stepped over
    {"a\nb", kEol, false, false, true, false, "a/4 b/4"},
    {"a \n b", kEol, false, false, true, true, "a/4 \\n/11 b/4"},        // line breaks offered to the rules
    {"a<?b?>c", 0, false, false, true, false, "a/4 <?/5 b/7 ?>/5 c/4 [1 3 4 6]"},
    {"a<?b?>c", 0, true, false, true, false, "a/4 <?/8 b/7 ?>/8 c/4 [1 1 6 6]"},
    {"a<?=b?>", 0, false, false, true, false, "a/4 <?/5 =/8 b/7 ?>/5 [1 3 5 7]"}, // cut at the region start
    {"a<?b", 0, false, false, true, false, "a/4 <?/5 b/7 [1 3 -1 -1]"},       // open to the end
    {"<?a?> <?b?>", 0, true, false, true, false, "<?/8 a/7 ?>/8 <?/8 b/7 ?>/8 [0 0 5 5] [6 6 11 11]"},
    {"<?a?><?b?>", 0, true, false, true, false, "<?/8 a/7 ?><?/8 b/4 ?>/5 [0 0 5 5]"}, // a token may run past its region's end
    {"b?>c", 0, false, true, true, false, "b/7 ?>/5 c/4 [0 0 1 3]"},           // from the text's start
    {"b?>c", 0, false, false, true, false, "b/4 ?>/5 c/4"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.lexers.Enable(c.optional);
    f.lexers.region->SetIncludeBounds(c.includeBounds);
    f.lexers.region->SetFromTextBegin(c.fromTextBegin);
    f.lexers.main.SetSkipSpaces(c.skipSpaces);
    f.lexers.main.SetParseEndOfLine(c.parseEndOfLine);
    EXPECT_EQ(f.Run(c.text), c.expected) << c.text;
    EXPECT_TRUE(f.results.IsFinished());
  }
}

TEST(SyntSource, RegionDoesNotReopenWhereItEnded)
{
  // The end expression is the start expression: where one region ends the
  // same rule would start the next, which instead leaves the region closed.
  Fixture f;
  f.lexers.Enable(0);
  f.lexers.region->SetEndExpression(QStringLiteral(R"(<\?)"));
  // The second mark covers 3 to 5 and closes the region. The b behind it has type 4 from main; a
  // reopened region would give 7 and a second bracket.
  EXPECT_EQ(f.Run("<?a<?b"), "<?/5 a/7 <?/5 b/4 [0 2 3 5]");
}

TEST(SyntSource, StatesAreRecordedPerToken)
{
  Fixture f;
  f.lexers.Enable(0);
  // Tokens count from 0, so the switches stand at 1, 3 and 5. Only they leave a record, with the
  // state that holds after them.
  f.Run("a @ b ! c @ d");
  QStringList records;
  for (const TParserStateRecord& r : f.results.StateRecords())
    records << QString::asprintf("%d:%u", r.TokenIndex, r.State);
  EXPECT_EQ(records.join(QLatin1Char(' ')), QStringLiteral("1:1 3:0 5:1"));
  EXPECT_EQ(f.results.State(), 1u);
  // Parse positions count from 1: behind 13 characters the next one is 14.
  EXPECT_EQ(f.results.NextParsePos(), 14);
}

TEST(SyntSource, IsEnabledTestsFlagsAndStates)
{
  struct Case
  {
    bool enabled, always, onlyAlways;
    int present, absent;
    bool expected;
  };
  // The results' state is 0b011 throughout.
  const Case cases[] = {
    {true, false, false, 0, 0, true},
    {false, false, false, 0, 0, false},
    {true, false, true, 0, 0, false},
    {true, true, true, 0, 0, true},
    {true, false, false, 3, 0, true},
    {true, false, false, 5, 0, false}, // all present bits are needed
    {true, false, false, 0, 4, true},
    {true, false, false, 0, 6, false}, // any absent bit blocks
  };
  Fixture f;
  TTokenRule setter;
  setter.SetStatesAdd(3);
  // Sets the two low state bits without analysing any text. A present mask of 5 then fails for
  // want of bit 4, and an absent mask of 6 is blocked by bit 2.
  f.results.ApplyStates(&setter);
  for (const Case& c : cases) {
    TTokenRule rule;
    rule.SetEnabled(c.enabled);
    rule.SetAlwaysEnabled(c.always);
    rule.SetStatesPresent(c.present);
    rule.SetStatesAbsent(c.absent);
    EXPECT_EQ(f.results.IsEnabled(&rule, c.onlyAlways), c.expected) << c.present << ' ' << c.absent;
    rule.SetNotParent(true);
    EXPECT_FALSE(f.results.IsEnabled(&rule, c.onlyAlways)); // the parent test holds without blocks
  }
}

TEST(SyntSource, LexerEventsDecideTokens)
{
  Fixture f;
  f.lexers.Enable(0);
  // Rules are found by the order of the Add calls in Lexers: column 0, comment 1, string 2, number
  // 3. A rule added before them would shift this index.
  TTokenRule* number = f.lexers.main.TokenRules()->Items(3);
  // A veto: numbers of more than two digits are no numbers.
  QString seen;
  // Setting len to 0 rejects the match. For "345" no other enabled rule fits, so the lexer steps
  // one character on and accepts 45. The handler is passed the whole text, not the matched part.
  number->OnMatchToken = [&seen](TTokenRule*, TParserResults*, const QString& text, int, int& len) {
    seen = text;
    if (len > 2)
      len = 0;
  };
  EXPECT_EQ(f.Run("12 345"), "12/3 45/3");
  EXPECT_EQ(seen, QStringLiteral("12 345"));
}

TEST(SyntSource, ParseTokenEventReplacesTheRules)
{
  Fixture f;
  TTokenRule* ident = f.lexers.main.TokenRules()->Items(8);
  // Two characters at a time, and nothing (not even an empty token) at "x".
  f.lexers.main.OnParseToken = [ident](TParserResults*, const QString& text, int pos, int& len, TTokenRule*& rule) {
    // The position counts from 1, hence text[pos - 1]. Tokens start at 1 and 4; at 3 the zero
    // length makes the lexer step over x although a rule is set.
    rule = ident;
    len = text[pos - 1] == QLatin1Char('x') ? 0 : 2;
  };
  EXPECT_EQ(f.Run("abxcd"), "ab/4 cd/4");
}

// A rule that runs out of its step budget ends the pass where it did, with
// one message naming the rule, its lexer and the line, instead of paying
// the budget again at every following position; a sub-lexer's start and
// end expressions do the same.
TEST(SyntSource, ExhaustedBudgetEndsThePassWithOneMessage)
{
  struct Case
  {
    const char* Token;  // tried first at every position
    const char* Start;  // the sub-lexer's start and end expressions
    const char* End;
    std::string Expected;
    bool Stops;
  };
  // Back references keep the budget, and this needs more steps than it allows.
  const char* const slow = R"((a)a*a*a*a*a*\1b)";
  const std::string as(60, 'a');
  const Case cases[] = {
    {slow, "<", ">", "xx/2 yy/2", true},
    {R"((a)a*\1b)", "<", ">", "xx/2 yy/2 " + as + "/2 zz/2", false},
    {"#", slow, ">", "xx/2 yy/2", true},
    {"#", "y", slow, "xx/2 y/2 y/3 [3 4 -1 -1]", true},
  };
  for (const Case& c : cases) {
    TSyntAnalyzer main, sub;
    TTokenRule* first = Lexers::Add(main, c.Token, 1);
    first->SetDisplayName(QStringLiteral("Slow"));
    first->RegExpr().SetMaxSteps(5000);
    Lexers::Add(main, R"(\w+)", 2);
    Lexers::Add(sub, R"(\w)", 3);
    TSubAnalyzerRule* region = main.SubAnalyzers()->Add();
    region->SetDisplayName(QStringLiteral("Slow"));
    region->SetStartExpression(QString::fromUtf8(c.Start));
    region->SetEndExpression(QString::fromUtf8(c.End));
    region->SetSyntAnalyzer(&sub);
    main.SetLexerName(QStringLiteral("Probe"));
    TSyntMemoStrings text;
    text.SetTextStr(QStringLiteral("xx yy\n") + QString::fromStdString(as) + QStringLiteral("\nzz"));
    TParserResults results(&main, nullptr, [&text] { return &text; });
    QStringList shown;
    const TErrorProvider errors = SetErrorProvider([&shown](const QString& m) { shown << m; });
    results.Analyze();
    QCoreApplication::processEvents();
    SetErrorProvider(errors);
    EXPECT_EQ(Dump(results), c.Expected) << c.Token << " " << c.Start << " " << c.End;
    EXPECT_TRUE(results.IsFinished());
    ASSERT_EQ(shown.size(), c.Stops ? 1 : 0) << c.Token << " " << c.Start << " " << c.End;
    if (c.Stops) {
      EXPECT_TRUE(shown[0].contains(QStringLiteral("\"Slow\" of lexer \"Probe\""))) << shown[0].toStdString();
      EXPECT_TRUE(shown[0].contains(QStringLiteral("line 2"))) << shown[0].toStdString();
    }
  }
}

TEST(SyntSource, ResultsNeedATextSource)
{
  TSyntAnalyzer lexer;
  for (TParserResults::TTextAccessor accessor : {TParserResults::TTextAccessor(), TParserResults::TTextAccessor([] { return (TSyntMemoStrings*)nullptr; })}) {
    try {
      TParserResults results(&lexer, nullptr, accessor);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Source procedure not passed from syntax server"));
    }
  }
  // A constructor that throws must not leave its object registered, or the lexer would hold a
  // client that never came to life.
  EXPECT_EQ(lexer.ClientCount(), 0);
}

TEST(SyntSource, GrammarRulesRunOnTheTokens)
{
  Fixture f;
  f.lexers.Enable(0);
  TWideStringList names;
  // The index in this list is the token type: Number stands at 3 like tNumber, Identifier at 4
  // like tIdent. The grammar's names find their tokens that way.
  for (const char* n : {"Unknown", "Comment", "String", "Number", "Identifier", "Symbol"})
    names.Add(QString::fromLatin1(n));
  TGrammaAnalyzer gramma;
  gramma.SetGramma(QStringLiteral("Root = <Identifier> '=' <Number>;"));
  gramma.Parse(names);
  f.Run("y x = 12");
  // Matching starts at the last token and runs backwards, and the result is the index of the first
  // token matched: from 3 back to 1 here, leaving y out.
  EXPECT_EQ(gramma.TestRule(f.results.TokenCount() - 1, gramma.Root(), f.results), 1);
  f.Run("x = y");
  EXPECT_EQ(gramma.TestRule(f.results.TokenCount() - 1, gramma.Root(), f.results), -1);
}

// A client that writes down what it is told.
class TRecorder : public TComponent, public IznSyntClient, public ITextChangeClient
{
public:
  TRecorder(QStringList& log, const char* name) : FLog(log), FName(name) {}
  void FormatChanged() override { FLog << FName + QStringLiteral(" format"); }
  void Finished() override { FLog << FName + QStringLiteral(" finished"); }
  void TextChanged(QObject*, int pos, int count, int lines) override
  {
    FLog << FName + QString::asprintf(" changed %d %d %d", pos, count, lines);
  }

private:
  QStringList& FLog;
  QString FName;
};

TEST(SyntSource, TextSourceJoinsBufferLexerAndClients)
{
  QStringList log;
  // Held by pointer so that the lexers can be destroyed below while the source still uses them.
  auto lexers = std::make_unique<Lexers>();
  lexers->Enable(0);
  TSyntTextSource source;
  TRecorder a(log, "a"), b(log, "b");
  source.AddClient(&a);
  source.AddClient(&b);
  // Adding a client twice has no effect, so a gets each message once. The logs below also show
  // that clients are told in reverse order of being added.
  source.AddClient(&a);
  EXPECT_EQ(source.ClientCount(), 2);
  source.Lines().SetTextStr(QStringLiteral("x 1"));
  EXPECT_EQ(source.SyntClient(), nullptr);

  log.clear();
  source.SetSyntaxAnalyzer(&lexers->main);
  ASSERT_NE(source.SyntClient(), nullptr);
  EXPECT_TRUE(source.SyntClient()->TimerActive()) << "analysis waits for idle time";
  EXPECT_EQ(source.SyntClient()->TokenCount(), 0);
  source.SyntClient()->CompleteAnalysis();
  source.SyntClient()->WaitForFinish();
  EXPECT_EQ(Dump(*source.SyntClient()), "x/4 1/3");
  EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("b changed -1 0 0,a changed -1 0 0,b finished,a finished"));

  log.clear();
  source.Lines().InsertText(QStringLiteral("y "), 0);
  source.SyntClient()->CompleteAnalysis();
  source.SyntClient()->WaitForFinish();
  EXPECT_EQ(Dump(*source.SyntClient()), "y/4 x/4 1/3");
  EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("b changed 0 2 0,a changed 0 2 0,b finished,a finished"));

  log.clear();
  lexers->main.NotifyFormatChanged();
  EXPECT_EQ(log.join(QLatin1Char(',')), QStringLiteral("b format,a format"));

  log.clear();
  // Destroying the analyzer in use makes the source drop both it and its results. Only the last
  // two log entries are compared, so other messages may come before them.
  lexers.reset();
  EXPECT_EQ(source.SyntClient(), nullptr);
  EXPECT_EQ(source.SyntaxAnalyzer(), nullptr);
  ASSERT_GE(log.size(), 2);
  EXPECT_EQ(log.mid(log.size() - 2).join(QLatin1Char(',')), QStringLiteral("b changed 0 0 0,a changed 0 0 0"));

  {
    // Goes out of scope while still registered; the count afterwards shows that its destruction
    // took it off the client list.
    TRecorder gone(log, "c");
    source.AddClient(&gone);
  }
  EXPECT_EQ(source.ClientCount(), 2);
  log.clear();
  source.SetSyntaxAnalyzer(nullptr);
  EXPECT_TRUE(log.isEmpty()); // no change: nothing happens
}

} // namespace
} // namespace zn
