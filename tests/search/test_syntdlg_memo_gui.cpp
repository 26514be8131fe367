// The find and replace components on an editor: the search commands, the
// dialog scopes, prompted replacing, undo, and the messages.
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "search/znSyntDlg.h"
#include "search/znSyntDlgForm.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <deque>

namespace zn::test {
namespace {

// A replace component that answers its prompts from a script and records
// where they were asked.
class TScriptedReplace : public TSyntReplaceDialog
{
public:
  // Used from the front, one per prompt. When it runs out, the answer is mrCancel, so a script
  // that is too short ends the replacing.
  std::deque<int> Answers;
  // The match start of each prompt, in the order they were asked.
  std::vector<int> Asked;
  using TSyntReplaceDialog::CreateDialog;
  using TSyntReplaceDialog::SetupDialog;

protected:
  // Stands in for the real question, so no test waits for a user. It also checks that the question
  // names the current find text.
  int PromptReplace(const QString& Text, int Start) override
  {
    EXPECT_EQ(Text, QStringLiteral("Replace this occurence of '%1'?").arg(FindText()));
    Asked.push_back(Start);
    if (Answers.empty())
      return mrCancel;
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

// Makes the two methods callable from the tests, which can then build and fill a form without
// running it.
class TExposedFind : public TSyntFindDialog
{
public:
  using TSyntFindDialog::CreateDialog;
  using TSyntFindDialog::SetupDialog;
};

// Records every message box and answers with Answer.
struct TMessageLog
{
  QStringList Texts;
  // Read when a message arrives, so a test can change it between two searches.
  int Answer = mrOk;
  TMessageProvider Previous;
  // The provider keeps a pointer to this object, so the log must stay where it is until its
  // destructor has restored the previous provider.
  TMessageLog()
  {
    Previous = SetMessageProvider([this](const TMessageRequest& r) {
      Texts += r.Text;
      return Answer;
    });
  }
  ~TMessageLog() { SetMessageProvider(Previous); }
};

class SearchMemo : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(500, 300);
    Memo->show();
    Find.SetControl(Memo.get());
    Replace.SetControl(Memo.get());
  }
  // Both components let go of the editor while all three objects still exist.
  void TearDown() override
  {
    Find.SetControl(nullptr);
    Replace.SetControl(nullptr);
  }
  // Without clearing the undo records, loading the text could count as a step of its own and spoil
  // the undo checks.
  void SetText(const QString& text)
  {
    Memo->SetText(text);
    Memo->Lines().ClearUndo();
  }
  // Copies the marks in list order as start and exclusive end: in "one two one" the second match
  // is {8, 11}.
  std::vector<std::pair<int, int>> Marks() const
  {
    std::vector<std::pair<int, int>> out;
    const TRangeList& marks = Memo->SearchMarks();
    for (int i = 0; i < marks.Count(); ++i)
      out.emplace_back(marks.Items(i)->StartPos, marks.Items(i)->EndPos);
    return out;
  }

  // Declared first and so destroyed last: the messages stay caught while the editor and the
  // components go away.
  TMessageLog Messages;
  std::unique_ptr<TSyntaxMemo> Memo;
  TExposedFind Find;
  TScriptedReplace Replace;
};

using TMarks = std::vector<std::pair<int, int>>;

// The order matters. The test compares with opReplNext to pick the component and to decide whether
// marks are checked, so a new search operation belongs before it and a new replacing one after it.
enum TOp { opNext, opPrev, opAll, opFirst, opLast, opAgain, opReplNext, opReplPrev, opReplAll, opReplLast };

struct TMemoCase
{
  const char* Name;
  const char16_t* Text;
  int Caret;
  TSearchOptions Flags;
  const char16_t* FindText;
  const char16_t* ReplaceText;
  TOp Op;
  bool Result;
  const char16_t* TextAfter;
  int CaretAfter;
  // Compared for the search operations only; the replacing rows leave it empty.
  TMarks MarksAfter;
};

// SearchMemo already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CommandTable : public SearchMemo, public ::testing::WithParamInterface<TMemoCase> {};

TEST_P(CommandTable, GivesTheMatchTextCaretAndMarks)
{
  const TMemoCase& c = GetParam();
  const QString original = QString::fromUtf16(c.Text);
  SetText(original);
  Memo->SetCaretStrPos(c.Caret);
  // The two components have different classes, so one branch is cast to the common base to give
  // the conditional a single type. The reference still calls the real object's overrides.
  TTextFinder& finder = c.Op >= opReplNext ? static_cast<TTextFinder&>(Replace) : Find;
  finder.SetFindText(QString::fromUtf16(c.FindText));
  finder.SetFlags(c.Flags);
  Replace.SetReplaceText(QString::fromUtf16(c.ReplaceText));
  bool result = false;
  // Replacing operations use the same calls as searching ones; the component behind finder decides
  // what happens to a match.
  switch (c.Op) {
  case opNext: case opReplNext: result = finder.FindNext(); break;
  case opPrev: case opReplPrev: result = finder.FindPrevious(); break;
  case opAll: case opReplAll: result = finder.FindAll(); break;
  case opFirst: result = finder.FindFirst(); break;
  case opLast: case opReplLast: result = finder.FindLast(); break;
  case opAgain: result = finder.FindAgain(); break;
  }
  EXPECT_EQ(result, c.Result);
  EXPECT_EQ(Memo->Text(), QString::fromUtf16(c.TextAfter));
  EXPECT_EQ(Memo->CaretStrPos(), c.CaretAfter);
  if (c.Op < opReplNext) {
    EXPECT_EQ(Marks(), c.MarksAfter);
  }
  // Not finding is said once; finding says nothing.
  EXPECT_EQ(Messages.Texts.size(), c.Result ? 0 : 1);
  // Whatever was replaced goes back in one undo step.
  if (Memo->Text() != original) {
    EXPECT_TRUE(Memo->Undo());
    EXPECT_EQ(Memo->Text(), original);
  }
}

// No option set: a forward search for literal text that ignores case.
const TSearchOptions kNo;
// A forward match must start at or after the caret, which then goes to its end: from 1 in "one two
// one" the first word is skipped and the caret lands on 11. A backward match must end at or before
// the caret, which goes to its start: from 11 to 8. Inserted text is not searched again, so "a b
// a" with a to aa stops at "aa b aa". The empty matches of x* in "ab" are taken at 0 and 1, giving
// "-a-b", with no dash at the end.
INSTANTIATE_TEST_SUITE_P(Cases, CommandTable, ::testing::Values(
  TMemoCase{"NextFromStart", u"one two one", 0, kNo, u"one", u"", opNext, true, u"one two one", 3, {{0, 3}}},
  TMemoCase{"NextSkipsCaretWord", u"one two one", 1, kNo, u"one", u"", opNext, true, u"one two one", 11, {{8, 11}}},
  TMemoCase{"PrevEndsAtCaretStart", u"one two one", 11, kNo, u"one", u"", opPrev, true, u"one two one", 8, {{8, 11}}},
  TMemoCase{"PrevOneCharMovesOn", u"a a", 2, kNo, u"a", u"", opPrev, true, u"a a", 0, {{0, 1}}},
  TMemoCase{"AllMarksEvery", u"one two one", 5, kNo, u"one", u"", opAll, true, u"one two one", 3, {{0, 3}, {8, 11}}},
  TMemoCase{"FirstIgnoresCaret", u"one two one", 9, kNo, u"one", u"", opFirst, true, u"one two one", 3, {{0, 3}}},
  TMemoCase{"LastFromEnd", u"one two one", 0, kNo, u"one", u"", opLast, true, u"one two one", 8, {{8, 11}}},
  TMemoCase{"AgainBackward", u"one two one", 11, ftBackward, u"one", u"", opAgain, true, u"one two one", 8, {{8, 11}}},
  TMemoCase{"CaseSensitive", u"One one", 0, ftCaseSensitive, u"one", u"", opNext, true, u"One one", 7, {{4, 7}}},
  TMemoCase{"WholeWord", u"ab a", 0, ftWholeWordOnly, u"a", u"", opNext, true, u"ab a", 4, {{3, 4}}},
  TMemoCase{"NotFound", u"one two", 0, kNo, u"zz", u"", opNext, false, u"one two", 0, {}},
  TMemoCase{"InvalidExpression", u"a(b", 0, ftRegularExpr, u"a(", u"", opNext, false, u"a(b", 0, {}},
  TMemoCase{"RegExprAll", u"red rest ore", 0, ftRegularExpr, u"\\bre\\w+", u"", opAll, true, u"red rest ore", 3, {{0, 3}, {4, 8}}},
  TMemoCase{"ReplaceNext", u"one two one", 0, kNo, u"one", u"1", opReplNext, true, u"1 two one", 1, {}},
  TMemoCase{"ReplaceAllDoesNotLoop", u"a b a", 0, kNo, u"a", u"aa", opReplAll, true, u"aa b aa", 7, {}},
  TMemoCase{"ReplaceLastBackward", u"a b a", 0, kNo, u"a", u"X", opReplLast, true, u"a b X", 0, {}},
  TMemoCase{"ReplacePrevRegExprPrefix", u"ab ab", 5, ftRegularExpr, u"a", u"aa", opReplPrev, true, u"ab aab", 0, {}},
  TMemoCase{"ReplaceTemplate", u"a=b c=d", 0, ftRegularExpr | ftReplaceTemplate, u"(\\w)=(\\w)", u"\\2=\\1", opReplAll,
            true, u"b=a d=c", 7, {}},
  TMemoCase{"TemplateNeedsRegExpr", u"a=b", 0, ftReplaceTemplate, u"a=b", u"\\1", opReplAll, true, u"\\1", 2, {}},
  TMemoCase{"ReplaceEmptyMatches", u"ab", 0, ftRegularExpr, u"x*", u"-", opReplAll, true, u"-a-b", 3, {}},
  TMemoCase{"ReplaceNothingFound", u"abc", 0, kNo, u"z", u"y", opReplAll, false, u"abc", 0, {}}),
  [](const auto& info) { return std::string(info.param.Name); });

// FindNext leaves the caret at 8, the end of its match. That same match ends at the caret, so
// FindPrevious takes it again and moves the caret to 6; only the next call reaches {0, 2}.
TEST_F(SearchMemo, FindNextThenFindPreviousFindsTheSameMatchThenTheOneBefore)
{
  SetText(QStringLiteral("xy ab xy ab xy"));
  Find.SetFindText(QStringLiteral("xy"));
  Memo->SetCaretStrPos(4);
  ASSERT_TRUE(Find.FindNext());
  EXPECT_EQ(Marks(), (TMarks{{6, 8}}));
  ASSERT_TRUE(Find.FindPrevious());
  EXPECT_EQ(Marks(), (TMarks{{6, 8}}));
  ASSERT_TRUE(Find.FindPrevious());
  EXPECT_EQ(Marks(), (TMarks{{0, 2}}));
}

// An empty match leaves the caret where it starts, so a plain repeat would find position 0
// forever. Each further FindNext has to move on by one character.
TEST_F(SearchMemo, RepeatedEmptyMatchesAdvanceTheCaret)
{
  SetText(QStringLiteral("abc"));
  Find.SetFindText(QStringLiteral("x*"));
  Find.SetFlags(ftRegularExpr);
  std::vector<int> carets;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(Find.FindNext());
    carets.push_back(Memo->CaretStrPos());
  }
  EXPECT_EQ(carets, (std::vector<int>{0, 1, 2}));
}

TEST_F(SearchMemo, CycleSearchWrapsWhenAllowed)
{
  SetText(QStringLiteral("one two"));
  Find.SetFindText(QStringLiteral("one"));
  // The only match lies before the caret, so a forward search can reach it only by wrapping.
  Memo->SetCaretStrPos(5);
  EXPECT_FALSE(Find.FindNext());
  EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Search string 'one' not found.")});
  Find.SetCycleSearch(true);
  Find.SetCycleSearchMsg(QStringLiteral("Continue from the start?"));
  Messages.Texts.clear();
  Messages.Answer = mrYes;
  EXPECT_TRUE(Find.FindNext());
  // The question is the only message: after a yes and a successful second round, the "not found"
  // text must not appear.
  EXPECT_EQ(Messages.Texts, QStringList{QStringLiteral("Continue from the start?")});
  EXPECT_EQ(Marks(), (TMarks{{0, 3}}));
}

// The match is reported through the selection, 4 with length 3, and no search mark may be left
// beside it.
TEST_F(SearchMemo, SelectResultSelectsInsteadOfMarking)
{
  SetText(QStringLiteral("one two"));
  Find.SetSelectResult(true);
  Find.SetFindText(QStringLiteral("two"));
  ASSERT_TRUE(Find.FindNext());
  EXPECT_EQ(Memo->SelStart(), 4);
  EXPECT_EQ(Memo->SelLength(), 3);
  EXPECT_TRUE(Marks().empty());
}

TEST_F(SearchMemo, ColumnBlockScopeReplacesOnlyInsideTheBlockOnEachLine)
{
  SetText(QStringLiteral("ab ab\nab ab\nab ab"));
  // Columns 1 to 3 hold "b a", so the a at column 3 is inside and the one at column 0 is not. Each
  // line grows by one character, which must not shift the block on the lines that follow.
  Memo->SetSelRect({1, 0, 4, 2});
  Replace.SetFindText(QStringLiteral("a"));
  Replace.SetReplaceText(QStringLiteral("XX"));
  Replace.SetFlags(ftSelectedText);
  EXPECT_TRUE(Replace.SearchScope(true));
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab XXb\nab XXb\nab XXb"));
  EXPECT_TRUE(Memo->Undo());
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab ab\nab ab\nab ab"));
}

TEST_F(SearchMemo, DialogScopeStartsAtTheCaretUnlessEntireScope)
{
  struct TCase { TSearchOptions Flags; int Caret; TMarks Marks; };
  // The matches start at 0, 3, 6 and 9. From caret 2 the first is already behind, unless
  // ftEntireScope makes the caret irrelevant. Backward from 6, only the matches that end at or
  // before 6 count.
  const TCase cases[] = {
    {{}, 2, {{3, 5}, {6, 8}, {9, 11}}},
    {ftEntireScope, 2, {{0, 2}, {3, 5}, {6, 8}, {9, 11}}},
    {ftBackward, 6, {{3, 5}, {0, 2}}},
  };
  for (const TCase& c : cases) {
    SetText(QStringLiteral("ab ab ab ab"));
    // Marks of the previous row would otherwise be counted with the new ones.
    Memo->ResetSearchMarks();
    Memo->SetCaretStrPos(c.Caret);
    Find.SetFindText(QStringLiteral("ab"));
    Find.SetFlags(c.Flags);
    EXPECT_TRUE(Find.SearchScope(true));
    // Both lists are sorted because a backward search may add its marks from the end; only the set
    // of matches is of interest here.
    TMarks marks = Marks(), expected = c.Marks;
    std::sort(marks.begin(), marks.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(marks, expected) << "flags " << int(c.Flags);
  }
}

TEST_F(SearchMemo, PromptedReplaceFollowsTheAnswers)
{
  struct TCase { std::deque<int> Answers; bool Result; const char* After; size_t Asked; };
  // The result is true as soon as one match was replaced, so three times No gives false. After Yes
  // and All, the second answer covers its own match and the third without another prompt, hence
  // two prompts for three replacements. Cancel leaves its own match and the rest alone but keeps
  // the earlier replacement.
  const TCase cases[] = {
    {{mrNo, mrNo, mrNo}, false, "a a a", 3},
    {{mrYes, mrAll}, true, "X X X", 2},
    {{mrNo, mrYes, mrNo}, true, "a X a", 3},
    {{mrYes, mrCancel}, true, "X a a", 2},
  };
  for (const TCase& c : cases) {
    SetText(QStringLiteral("a a a"));
    Memo->SetCaretStrPos(0);
    Replace.SetFindText(QStringLiteral("a"));
    Replace.SetReplaceText(QStringLiteral("X"));
    Replace.SetFlags(ftPromtOnReplace | ftEntireScope);
    // Assigning the whole script also drops answers that the previous row left unused.
    Replace.Answers = c.Answers;
    Replace.Asked.clear();
    Messages.Texts.clear();
    EXPECT_EQ(Replace.SearchScope(true), c.Result);
    EXPECT_EQ(Memo->Text(), QLatin1String(c.After));
    EXPECT_EQ(Replace.Asked.size(), c.Asked);
    // Each prompt was asked at its own match.
    for (size_t k = 1; k < Replace.Asked.size(); ++k)
      EXPECT_GT(Replace.Asked[k], Replace.Asked[k - 1]);
    // What was replaced before a Cancel stays, as one undo step.
    if (Memo->Text() != QLatin1String("a a a")) {
      EXPECT_TRUE(Memo->Undo());
      EXPECT_EQ(Memo->Text(), QStringLiteral("a a a"));
    }
  }
}

// More replacements than the undo store keeps records: the same text as
// one replacement at a time, and still one undo step.
TEST_F(SearchMemo, ReplaceAllBeyondTheUndoLimitGivesTheSameTextAndOneUndo)
{
  struct TCase { const char* Text; const char* Find; const char* With; TSearchOptions Flags; };
  // Each row makes more than the two replacements that the smaller limit holds: four, four, four
  // and three. The last row turns three pairs into "aaa"; an inserted a must not form a pair with
  // the next character. In the second row the groups swap within each word, so "one" becomes
  // "neo".
  const TCase cases[] = {
    {"a b a b a b a", "a", "XY", {}},
    {"one two three four", "(\\w)(\\w+)", "\\2\\1", ftRegularExpr | ftReplaceTemplate},
    {"abcd", "x*", "-", ftRegularExpr},
    {"aaaaaa", "aa", "a", {}},
  };
  for (const TCase& c : cases) {
    QString oneByOne;
    // The run with 0 has to come first, because it stores the text that the run with 2 is compared
    // with.
    for (int limit : {0, 2}) {
      SetText(QLatin1String(c.Text));
      Memo->SetUndoLimit(limit);
      Memo->SetCaretStrPos(0);
      Replace.SetFindText(QLatin1String(c.Find));
      Replace.SetReplaceText(QLatin1String(c.With));
      Replace.SetFlags(c.Flags);
      EXPECT_TRUE(Replace.FindAll());
      if (limit == 0)
        oneByOne = Memo->Text();
      else
        EXPECT_EQ(Memo->Text(), oneByOne) << c.Text;
      // One call has to bring back the whole original text, even when there were more replacements
      // than the limit allows records.
      EXPECT_TRUE(Memo->Undo());
      EXPECT_EQ(Memo->Text(), QLatin1String(c.Text));
    }
    // Two runs that both changed nothing would agree with each other, so the text must also differ
    // from the input.
    EXPECT_NE(oneByOne, QLatin1String(c.Text));
  }
}

TEST_F(SearchMemo, ReadOnlyTextIsNotReplaced)
{
  SetText(QStringLiteral("a b a"));
  Memo->SetReadOnly(true);
  Replace.SetFindText(QStringLiteral("a"));
  Replace.SetReplaceText(QStringLiteral("X"));
  Replace.FindAll();
  EXPECT_EQ(Memo->Text(), QStringLiteral("a b a"));
  // One message for the whole command, although the text holds two matches. ASSERT is used because
  // the next line reads the first entry.
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_TRUE(Messages.Texts[0].contains(QLatin1String("read-only")));
  // A refused replacement must not leave an empty undo step behind.
  EXPECT_FALSE(Memo->CanUndo());
}

TEST_F(SearchMemo, RunawayExpressionStopsWithAMessage)
{
  SetText(QString(5000, u'a'));
  // A back reference keeps the engine from remembering outcomes, so this
  // chain still runs out of steps.
  Find.SetFindText(QStringLiteral("(a)a*a*a*a*a*\\1b"));
  Find.SetFlags(ftRegularExpr);
  // Running out of steps is reported as a message and a false result; no exception reaches the
  // caller.
  EXPECT_FALSE(Find.FindNext());
  ASSERT_EQ(Messages.Texts.size(), 1);
  EXPECT_TRUE(Messages.Texts[0].contains(QLatin1String("too many steps"))) << Messages.Texts[0].toStdString();
}

TEST(PromptPosition, StaysNextToTheMatchAndOnTheScreen)
{
  struct TCase { QPoint Match; QPoint Expected; };
  const QRect screen(0, 0, 800, 600);
  const QSize box(200, 100);
  // With a box 200 wide and 100 high, the normal place is 100 above the match: 300 becomes 200. At
  // 50 that would be above the screen, so the box goes below the line, at 50 + 16 = 66. At x 700
  // it would end at 900, so it moves left to 800 - 200 = 600.
  const TCase cases[] = {
    {{300, 300}, {300, 200}},   // above the match
    {{300, 50}, {300, 66}},     // no room above: below the line
    {{700, 300}, {600, 200}},   // would pass the right edge
    {{-20, 300}, {0, 200}},     // left of the screen
    {{300, 560}, {300, 460}},   // room above near the bottom
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TSyntReplaceDialog::PromptPosition(c.Match, 16, box, screen), c.Expected) << c.Match.x() << "," << c.Match.y();
  // Below the line but past the bottom: moved up to end at the bottom.
  EXPECT_EQ(TSyntReplaceDialog::PromptPosition({10, 50}, 16, {200, 580}, screen), QPoint(10, 20));
}

TEST_F(SearchMemo, AutoFillTakesTheSelectionOrTheWordAtTheCaret)
{
  SetText(QStringLiteral("alpha beta gamma"));
  // ftSelectedText is set although nothing is selected yet, to show that the setup takes it out
  // again.
  Find.SetFlags(ftBackward | ftSelectedText);
  Memo->SetCaretStrPos(7);
  {
    // The caller owns the form that CreateDialog returns; this block destroys the first one before
    // the second is made.
    std::unique_ptr<TSyntFindForm> form(Find.CreateDialog());
    Find.SetupDialog(*form);
    EXPECT_EQ(form->SearchText(), QStringLiteral("beta"));
    EXPECT_EQ(form->Options(), TSearchOptions(ftBackward));
  }
  Memo->SetSelection(11, 5);
  std::unique_ptr<TSyntFindForm> form(Find.CreateDialog());
  Find.SetupDialog(*form);
  EXPECT_EQ(form->SearchText(), QStringLiteral("gamma"));
  // With a selection, setup turns on ftEntireScope besides ftSelectedText, while the stored
  // ftBackward is kept.
  EXPECT_EQ(form->Options(), ftBackward | ftSelectedText | ftEntireScope);
}

// -- the real forms, driven with keys

// Runs f on the modal form as soon as it is shown.
void OnModal(std::function<void(TSyntFindForm&)> f)
{
  // Execute does not return while its modal form is open, so the work must be queued before that
  // call. The zero timer fires once the form's own event loop is running.
  QTimer::singleShot(0, [f] {
    auto* form = qobject_cast<TSyntFindForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    f(*form);
  });
}

TEST_F(SearchMemo, TheFindFormIsDrivenByKeys)
{
  SetText(QStringLiteral("one two\r\nthree two"));
  // Otherwise the word at the caret could fill the box before the keys are typed.
  Find.SetAutoFill(false);
  Find.History() = {QStringLiteral("older")};
  OnModal([](TSyntFindForm& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find Text"));
    EXPECT_EQ(form.FindBox()->Items().size(), 1);
    QWidget* edit = form.FindBox()->KeyTarget();
    form.FindBox()->SetText({});
    // An empty search text cannot be accepted, so the button follows the content of the box.
    EXPECT_FALSE(form.OkButton()->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("two"));
    EXPECT_TRUE(form.OkButton()->isEnabled());
    form.OptionBox(ftCaseSensitive)->setChecked(true);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  // Returns only after the queued function has closed the form with Return, so the values below
  // are those the form handed back.
  Find.Execute();
  EXPECT_EQ(Find.FindText(), QStringLiteral("two"));
  EXPECT_EQ(Find.Flags(), TSearchOptions(ftCaseSensitive));
  // The newest search text goes to the front of the history.
  EXPECT_EQ(Find.History(), (QStringList{QStringLiteral("two"), QStringLiteral("older")}));
  EXPECT_EQ(Marks(), (TMarks{{4, 7}}));

  // Ctrl+Enter puts the text's own line break into the search text; Esc
  // cancels and leaves everything as it was.
  OnModal([](TSyntFindForm& form) {
    QWidget* edit = form.FindBox()->KeyTarget();
    // Puts the cursor behind "two", so that the line break is added at the end.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.SearchText(), QStringLiteral("two\r\n"));
    QTest::keyClick(edit, Qt::Key_Escape);
  });
  Find.Execute();
  // The form did hold "two" with a line break, but after Esc the component keeps its former text.
  EXPECT_EQ(Find.FindText(), QStringLiteral("two"));
  EXPECT_TRUE(Messages.Texts.isEmpty());
}

TEST_F(SearchMemo, TheReplaceFormRefusesAnInvalidExpressionAndReplacesAll)
{
  SetText(QStringLiteral("cat hat cat"));
  Replace.SetAutoFill(false);
  OnModal([this](TSyntFindForm& form) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Replace Text"));
    // Templates refer to groups of an expression, so this box can be used only while ftRegularExpr
    // is checked.
    EXPECT_FALSE(form.OptionBox(ftReplaceTemplate)->isEnabled());
    form.OptionBox(ftRegularExpr)->setChecked(true);
    EXPECT_TRUE(form.OptionBox(ftReplaceTemplate)->isEnabled());
    QTest::keyClicks(form.FindBox()->KeyTarget(), QStringLiteral("c(at"));
    QTest::keyClicks(form.ReplaceBox()->KeyTarget(), QStringLiteral("dog"));
    form.SearchAllButton()->click();
    // The engine's complaint with where it found the fault, and the form
    // is still open.
    ASSERT_EQ(Messages.Texts.size(), 1);
    // "c(at" has four characters; position 5 is just past its end, where the closing parenthesis
    // is missing.
    EXPECT_TRUE(Messages.Texts[0].endsWith(QStringLiteral("(at position 5)"))) << Messages.Texts[0].toStdString();
    EXPECT_TRUE(form.isVisible());
    form.FindBox()->SetText(QStringLiteral("c(at)"));
    // Added to the options already chosen, so the regular expression setting survives the call.
    form.SetOptions(form.Options() | ftEntireScope);
    form.SearchAllButton()->click();
  });
  // The second click passes the check and closes the form, and only then does Execute return.
  Replace.Execute();
  EXPECT_EQ(Memo->Text(), QStringLiteral("dog hat dog"));
  EXPECT_EQ(Replace.ReplaceHistory(), QStringList{QStringLiteral("dog")});
  // Holds the accepted expression alone; the refused "c(at" must not get into the history.
  EXPECT_EQ(Replace.EncHistory(), QStringLiteral("c(at)"));
}

} // namespace
} // namespace zn::test
