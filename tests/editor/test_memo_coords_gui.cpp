// Tab stops and the conversions between text positions, caret positions,
// visual columns and client points.
#include "znMemoFixture.h"
#include "editor/znTabList.h"
#include "platform/znException.h"

using namespace zn;
using namespace zn::test;

TEST(TabList, NextStopRepeatsWithThePeriodOfTheLastTwo)
{
  struct Case { QString Stops; int Column; bool Zero; int Expected; };
  // Behind the last stop the distance between the last two repeats: "4 6" goes on with 8 and 10. A
  // single stop repeats its own value, so "4" gives 8 and 12. With Zero set, a column that stands
  // on a stop is returned unchanged; without it the next stop is taken. A stop of 0 still advances
  // by one column.
  const Case cases[] = {
    {"4", 0, false, 4},     {"4", 3, false, 4},    {"4", 4, false, 8},   {"4", 4, true, 4},
    {"4", 9, false, 12},    {"4 6", 5, false, 6},  {"4 6", 6, false, 8}, {"4 6", 7, false, 8},
    {"4 6", 8, true, 8},    {"4 6", 9, true, 10},  {"2 10", 3, false, 10}, {"", 7, false, 8},
    {"0", 0, false, 1},
  };
  for (const Case& c : cases) {
    TTabList list;
    list.SetAsString(c.Stops);
    EXPECT_EQ(list.NextTab(c.Column, c.Zero), c.Expected) << c.Stops.toStdString() << " @" << c.Column;
  }
}

TEST(TabList, AsStringReadsDigitRunsAndRejectsDuplicates)
{
  TTabList list;
  // Anything that is not a digit merely separates the numbers, and the stops are kept in ascending
  // order, whatever the order in the string.
  list.SetAsString(QStringLiteral("x8, 3;;12"));
  EXPECT_EQ(list.AsString(), QStringLiteral("3 8 12"));
  EXPECT_THROW(list.Add(8), Exception);
  try {
    list.SetAsString(QStringLiteral("5 5"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Duplicate tab position");
  }
  // A rejected string leaves the stops as they were.
  EXPECT_EQ(list.AsString(), QStringLiteral("3 8 12"));
}

using MemoCoords = MemoTest;

TEST_F(MemoCoords, ColumnsExpandTabsBothWays)
{
  SetText(QStringLiteral("a\tbc\t\td\nxy"));
  // a=0, tab 1..3, b=4, c=5, tab 6..7, tab 8..11, d=12
  struct Case { TPoint Caret; int Column; };
  // Behind the line end each position is one column wide: the text ends at column 13, so caret 9,
  // two past the end at 7, gives 15. A line that does not exist counts as empty.
  const Case cases[] = {{{0, 0}, 0}, {{1, 0}, 1}, {{2, 0}, 4}, {{4, 0}, 6}, {{5, 0}, 8},
                        {{6, 0}, 12}, {{7, 0}, 13}, {{9, 0}, 15}, {{5, 1}, 5}, {{3, 7}, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(Memo->CaretPosToColumn(c.Caret), c.Column) << c.Caret;
  struct Back { int Column; int Line; int X; };
  // The way back is not exact inside a tab: columns 2 and 3 both lie in the first tab and give its
  // position, 1. Past the end, column 16 is three beyond 13 and gives 7 + 3 = 10.
  const Back back[] = {{0, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 2}, {7, 0, 4}, {9, 0, 5},
                       {12, 0, 6}, {13, 0, 7}, {16, 0, 10}, {4, 1, 4}, {9, 5, 9}};
  for (const Back& b : back)
    EXPECT_EQ(Memo->ColumnToCaretPos({b.Column, b.Line}), b.X) << b.Column << "," << b.Line;
}

TEST_F(MemoCoords, ZeroWidthTabsOnlyAfterAnOrdinaryCharacter)
{
  AddOptionsEx(soAllowZeroTab);
  // The stops repeat at 4, 8 and so on, so the tab after "abcd" begins exactly on one.
  Memo->TabList()->SetAsString(QStringLiteral("4"));
  SetText(QStringLiteral("abcd\tx\n\t\ty"));
  // The tab after "abcd" stands exactly on a stop and takes no width.
  EXPECT_EQ(Memo->CaretPosToColumn({5, 0}), 4);
  // A tab at the line start or after another tab always advances.
  EXPECT_EQ(Memo->CaretPosToColumn({1, 1}), 4);
  EXPECT_EQ(Memo->CaretPosToColumn({2, 1}), 8);
}

TEST_F(MemoCoords, TextPositionsCountLineBreaksAndPadBeyondTheEnd)
{
  // The lines start at 0, 4 and 8, because the first break counts two characters and the second
  // one.
  SetText(QStringLiteral("ab\r\ncde\nf"));
  EXPECT_EQ(Memo->CaretPosToStrPos({0, 1}), 4);
  EXPECT_EQ(Memo->CaretPosToStrPos({2, 1}), 6);
  EXPECT_EQ(Memo->CaretPosToStrPos({4, 0}), 4); // padded: reaches into line 1
  // A row below the text gives the end of the text, and a negative text position gives its start.
  EXPECT_EQ(Memo->CaretPosToStrPos({0, 9}), Memo->TextLength());
  EXPECT_EQ(Memo->StrPosToCaretPos(5), (TPoint{1, 1}));
  EXPECT_EQ(Memo->StrPosToCaretPos(8), (TPoint{0, 2}));
  EXPECT_EQ(Memo->StrPosToCaretPos(-3), (TPoint{0, 0}));
}

TEST_F(MemoCoords, ClientPointsRoundTripThroughTheLayout)
{
  SetText(QStringLiteral("one\n\ttwo\nthree"));
  const QSize cell = Memo->DefTextExt();
  ASSERT_GT(cell.width(), 0);
  const QPoint p = Memo->CaretToClient({2, 1});
  EXPECT_EQ(p.x() - Memo->CaretToClient({0, 1}).x(), 5 * cell.width()); // tab then "t"
  // One pixel to the right and down lies inside the cell, which avoids deciding which side an
  // exact border belongs to.
  EXPECT_EQ(Memo->ClientToCaret(p.x() + 1, p.y() + 1), (TPoint{2, 1}));
  // Below the text without virtual positions: the end of the text.
  EXPECT_EQ(Memo->ClientToCaret(5, 280), (TPoint{5, 2}));
  AddOptionsEx(soVirtualCaretPos);
  EXPECT_GT(Memo->ClientToCaret(5, 280).Y, 2);
}

TEST_F(MemoCoords, VisibleColumnsAndLinesFollowTheCell)
{
  const QSize cell = Memo->DefTextExt();
  const QRect area = Memo->TextArea();
  // A column cut off at the right edge is not counted, while the row count may differ by one for a
  // partial row.
  EXPECT_EQ(Memo->VisibleColumns(), area.width() / cell.width());
  SetText(QString(QStringLiteral("x\n")).repeated(100));
  EXPECT_NEAR(Memo->VisibleLines(), double(area.height()) / cell.height(), 1.0);
  const int before = cell.width();
  Memo->SetZoom(200);
  EXPECT_GT(Memo->DefTextExt().width(), before);
}
