// Search marks, commands 640 to 642 and incremental search (command 550).
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include "text/znLists.h"
#include <QApplication>
#include <QTest>

using namespace zn;
using namespace zn::test;

namespace {

class SearchMarks : public MemoTest
{
protected:
  // Copies the marks out as (start, end) pairs, in list order and with the end exclusive, so one
  // comparison checks the whole set. A mark added at 2 with length 2 reads {2, 4}.
  std::vector<std::pair<int, int>> Marks() const
  {
    std::vector<std::pair<int, int>> result;
    const TRangeList& marks = Memo->SearchMarks();
    for (int i = 0; i < marks.Count(); ++i)
      result.emplace_back(marks.Items(i)->StartPos, marks.Items(i)->EndPos);
    return result;
  }
};

using IncSearch = SearchMarks;

} // namespace

TEST_F(SearchMarks, AddKeepMergeAndReset)
{
  SetText(QStringLiteral("0123456789abcdef"));
  // The third argument says whether earlier marks are kept. With true, 4 to 6 joins the touching 2
  // to 4 and gives {2, 6}; the later call with false drops both marks before it adds {0, 1}.
  Memo->AddSearchMark(2, 2, false);
  Memo->AddSearchMark(4, 2, true); // touches: merges
  Memo->AddSearchMark(9, 0, true); // empty: ignored
  Memo->AddSearchMark(10, 3, true);
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{2, 6}, {10, 13}}));
  Memo->AddSearchMark(0, 1, false);
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_TRUE(Memo->IsCommandEnabled(smResetSearchMarks, nullptr));
  Memo->ExecCommand(smResetSearchMarks);
  EXPECT_TRUE(Marks().empty());
  EXPECT_FALSE(Memo->IsCommandEnabled(smNextSearchMark, nullptr));
}

TEST_F(SearchMarks, CaretMovesAndEditsClearOrShiftThem)
{
  SetText(QStringLiteral("0123456789abcdef"));
  Memo->AddSearchMark(5, 3, false);
  // Without soKeepSearchMarks a caret move is enough to clear the marks.
  Memo->SetCaretStrPos(1);
  EXPECT_TRUE(Marks().empty());

  AddOptionsEx(soKeepSearchMarks);
  Memo->AddSearchMark(5, 3, false);
  Memo->AddSearchMark(10, 2, true);
  Memo->SetCaretStrPos(2);
  EXPECT_EQ(Marks().size(), 2u);
  // Two characters inserted in front of both marks move each by 2: {5, 8} becomes {7, 10} and {10,
  // 12} becomes {12, 14}.
  Memo->ReplaceText(0, 0, QStringLiteral("xy"));
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{7, 10}, {12, 14}}));
  // Deleting one mark's text removes it; the other moves back.
  Memo->ReplaceText(6, 5, QString());
  // The deletion took 6 to 11, which covers {7, 10} whole; {12, 14} lies behind it and moves back
  // by 5.
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{7, 9}}));
}

TEST_F(SearchMarks, NextAndPreviousWrapAndSkipTheMarkAtTheCaret)
{
  AddOptionsEx(soKeepSearchMarks);
  SetText(QStringLiteral("ab ab ab ab"));
  // The "ab" at 3 gets no mark, so a step that looked for the text instead of walking the marks
  // would stop there and fail.
  for (int p : {0, 6, 9})
    Memo->AddSearchMark(p, 2, true);
  // Position 1 lies inside the mark 0 to 2, so the first step forward must reach 6. Later the step
  // on from 9 wraps to 0, and the step back from 0 wraps to 9.
  Memo->SetCaretStrPos(1);
  const struct
  {
    int Command, Caret;
  } steps[] = {{smNextSearchMark, 6}, {smNextSearchMark, 9}, {smNextSearchMark, 0},
               {smPrevSearchMark, 9}, {smPrevSearchMark, 6}, {smPrevSearchMark, 0}};
  for (const auto& s : steps) {
    Memo->ExecCommand(s.Command);
    EXPECT_EQ(Memo->CaretStrPos(), s.Caret) << s.Command;
  }
}

TEST_F(IncSearch, ForwardSearchMovesAndKeepsTheLastMatch)
{
  SetText(QStringLiteral("abcabc"));
  std::vector<TIncSearchState> states;
  // Only accepted changes are reported: "b", "c" and Backspace give the three isStrChange entries,
  // while the refused "x" gives none.
  Memo->OnIncSearchChange = [&](TCustomSyntaxMemo*, TIncSearchState s) { states.push_back(s); };
  Memo->SetCaretStrPos(3);
  Memo->ExecCommand(smIncSearch);
  EXPECT_TRUE(Memo->IncSearchActive());
  QTest::keyClicks(Memo.get(), QStringLiteral("b"));
  // The search begins at 3, so it finds the "b" at 4 and not the one at 1, and the caret goes
  // behind the match.
  EXPECT_EQ(Memo->CaretStrPos(), 5);
  EXPECT_EQ(Memo->IncSearchText(), QStringLiteral("b"));
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{4, 5}}));
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  EXPECT_EQ(Memo->IncSearchText(), QStringLiteral("b"));
  EXPECT_EQ(Memo->CaretStrPos(), 5);
  QTest::keyClicks(Memo.get(), QStringLiteral("c"));
  EXPECT_EQ(Memo->CaretStrPos(), 6);
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  EXPECT_EQ(Memo->IncSearchText(), QStringLiteral("b"));
  EXPECT_EQ(Memo->CaretStrPos(), 5);
  EXPECT_EQ(Text(), QStringLiteral("abcabc"));
  EXPECT_EQ(states, (std::vector<TIncSearchState>{isStart, isStrChange, isStrChange, isStrChange}));
}

TEST_F(IncSearch, WrapsToTheFirstMatchAndSearchesBackwardsAndByCase)
{
  SetText(QStringLiteral("Key key KEY"));
  // The last match starts at 8, before the caret, and the search does not go on from the top of
  // the text.
  Memo->SetCaretStrPos(10);
  Memo->StartIncSearch();
  Memo->SetIncSearchText(QStringLiteral("key"));
  // Nothing at or after the start: no match, nothing changes.
  EXPECT_EQ(Memo->IncSearchText(), QString());
  EXPECT_EQ(Memo->CaretStrPos(), 10);
  Memo->StartIncSearch(0);
  Memo->SetIncSearchText(QStringLiteral("key"));
  EXPECT_EQ(Memo->CaretStrPos(), 3);

  // Changing the case rule ends a running search, so a new one must be started. "KEY" then passes
  // over 0 and 4 and matches 8 to 11.
  Memo->SetIncSearchIgnoreCase(false);
  EXPECT_FALSE(Memo->IncSearchActive());
  Memo->StartIncSearch(0);
  Memo->SetIncSearchText(QStringLiteral("KEY"));
  EXPECT_EQ(Memo->CaretStrPos(), 11);

  // Backwards the caret goes to the front of the match. The case rule still holds, so the nearer
  // "KEY" at 8 is passed over for 4 to 7.
  Memo->SetIncSearchBack(true);
  Memo->StartIncSearch(11);
  Memo->SetIncSearchText(QStringLiteral("key"));
  EXPECT_EQ(Memo->CaretStrPos(), 4);
  EXPECT_EQ(Marks(), (std::vector<std::pair<int, int>>{{4, 7}}));
}

TEST_F(IncSearch, ControlKeysOnlyEndTheSearch)
{
  SetText(QStringLiteral("one two"));
  const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Delete, Qt::Key_Home};
  for (Qt::Key key : keys) {
    SCOPED_TRACE(int(key));
    Memo->SetCaretStrPos(2);
    Memo->StartIncSearch();
    QTest::keyClick(Memo.get(), key);
    EXPECT_FALSE(Memo->IncSearchActive());
    EXPECT_EQ(Memo->CaretStrPos(), 2);
    EXPECT_EQ(Text(), QStringLiteral("one two"));
  }
  // A space belongs to the search text.
  Memo->StartIncSearch(0);
  QTest::keyClicks(Memo.get(), QStringLiteral("e t"));
  EXPECT_TRUE(Memo->IncSearchActive());
  EXPECT_EQ(Memo->IncSearchText(), QStringLiteral("e t"));
  // After the search keys edit the text again.
  Memo->StopIncSearch();
  QTest::keyClicks(Memo.get(), QStringLiteral("Z"));
  // The match of "e t" is 2 to 5, so the caret stood at 5 when the search stopped, and "Z" goes in
  // there.
  EXPECT_EQ(Text(), QStringLiteral("one tZwo"));
}

TEST_F(IncSearch, EmptyingTheTextReturnsToTheStart)
{
  SetText(QStringLiteral("xyz xyz"));
  Memo->SetCaretStrPos(2);
  Memo->StartIncSearch();
  QTest::keyClicks(Memo.get(), QStringLiteral("xy"));
  EXPECT_EQ(Memo->CaretStrPos(), 6);
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  QTest::keyClick(Memo.get(), Qt::Key_Backspace);
  // An empty search text is still a running search: the caret goes back to where it began, and the
  // mark disappears.
  EXPECT_EQ(Memo->IncSearchText(), QString());
  EXPECT_EQ(Memo->CaretStrPos(), 2);
  EXPECT_TRUE(Marks().empty());
  EXPECT_TRUE(Memo->IncSearchActive());
}

TEST_F(IncSearch, AMousePressOrLosingTheFocusEndsTheSearch)
{
  SetText(QStringLiteral("text"));
  std::vector<TIncSearchState> states;
  Memo->OnIncSearchChange = [&](TCustomSyntaxMemo*, TIncSearchState s) { states.push_back(s); };
  Memo->StartIncSearch();
  QTest::mouseClick(Memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(Memo->IncSearchActive());
  Memo->StartIncSearch();
  // The event is sent by hand, so the check does not depend on which window really has the focus.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(Memo.get(), &out);
  EXPECT_FALSE(Memo->IncSearchActive());
  EXPECT_EQ(states, (std::vector<TIncSearchState>{isStart, isStop, isStart, isStop}));
}
