#include "editor/znEmbObjects.h"
#include "editor/znTextAttributes.h"
#include "znMemoFixture.h"
#include <QApplication>
#include <QTest>

namespace zn::test {
namespace {

// An editor showing a formatting text source.
class FormatMemoTest : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    Source = std::make_unique<TznEmbeddedObjects>();
    Memo->SetTextSource(Source.get());
  }
  void TearDown() override
  {
    Memo.reset();
    Source.reset();
  }
  // Selects [start, end) of the text and hands back the editor's
  // formatting interface.
  TznTextAttributes Select(int start, int end)
  {
    Memo->SetSelection(start, end - start);
    return TznTextAttributes(*Memo);
  }
  int XOf(int column) { return Memo->CaretToClient({column, 0}).x(); }

  std::unique_ptr<TznEmbeddedObjects> Source;
};

TEST_F(FormatMemoTest, HiddenTextTakesNoRoomUntilFormattingIsOff)
{
  SetText(QStringLiteral("abcdefgh"));
  const int shown = XOf(5);
  Select(2, 5).SetHidden(true);
  EXPECT_EQ(XOf(5), XOf(2)) << "the hidden letters take no width";
  EXPECT_TRUE(TznTextAttributes(*Memo).Hidden());
  Source->SetFormatEnabled(false);
  EXPECT_EQ(XOf(5), shown);
  EXPECT_FALSE(TznTextAttributes(*Memo).Enabled());
}

TEST_F(FormatMemoTest, ReadOnlySpanRefusesEditsInsideOnly)
{
  SetText(QStringLiteral("one two three"));
  Select(4, 7).SetReadOnly(true);
  EXPECT_TRUE(TznTextAttributes(*Memo).ReadOnly());
  EXPECT_FALSE(Memo->CanInsert(5));
  EXPECT_FALSE(Memo->CanDelete(6, 3));
  EXPECT_TRUE(Memo->CanInsert(1));
  Memo->SetCaretStrPos(5);
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  EXPECT_EQ(Text(), QStringLiteral("one two three"));
  Memo->SetCaretStrPos(0);
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  EXPECT_EQ(Text(), QStringLiteral("xone two three"));
  // The span moved with the text.
  EXPECT_FALSE(Memo->CanInsert(6));
  EXPECT_TRUE(Memo->CanInsert(2));
}

TEST_F(FormatMemoTest, TogglingWorksOnTheWordAtTheCaret)
{
  SetText(QStringLiteral("alpha beta gamma"));
  Memo->SetCaretStrPos(8);
  TznTextAttributes attributes(*Memo);
  ASSERT_EQ(attributes.Spans(), (std::vector<std::pair<int, int>>{{6, 10}}));
  attributes.ToggleFontStyle(fsBold);
  EXPECT_TRUE(attributes.HasFontStyle(fsBold));
  ASSERT_EQ(Source->Formatting().Ranges().Count(), 1);
  EXPECT_EQ(Source->Formatting().Ranges().Items(0), (TFormatRange{6, 10, 0}));
  attributes.ToggleFontStyle(fsBold);
  EXPECT_FALSE(attributes.HasFontStyle(fsBold));
  // Typing inside the word keeps it one span; typing in front of it does not.
  Memo->SetCaretStrPos(7);
  QTest::keyClicks(Memo.get(), QStringLiteral("zz"));
  EXPECT_EQ(Source->Formatting().Ranges().Items(0).EndPos, 12);
  Memo->SetCaretStrPos(6);
  QTest::keyClicks(Memo.get(), QStringLiteral("q"));
  EXPECT_EQ(Source->Formatting().Ranges().Items(0).StartPos, 7);
}

TEST_F(FormatMemoTest, ColumnSelectionGivesOneSpanPerLine)
{
  SetText(QStringLiteral("abcdef\r\nghijkl\r\nmn"));
  Memo->SetSelectMode(msColumn);
  Memo->SetSelRect({1, 0, 4, 2});
  TznTextAttributes attributes(*Memo);
  ASSERT_TRUE(Memo->HaveSelection());
  EXPECT_EQ(attributes.Spans(), (std::vector<std::pair<int, int>>{{1, 4}, {9, 12}, {17, 18}}));
  attributes.SetFontColor(clRed);
  EXPECT_EQ(attributes.FontColor(), clRed);
  EXPECT_EQ(Source->Formatting().Ranges().Count(), 3);
  attributes.ClearSelection();
  EXPECT_FALSE(Source->HoldsFormatting());
}

TEST_F(FormatMemoTest, ReplacingTheWholeTextDropsTheFormatting)
{
  SetText(QStringLiteral("some text"));
  Select(0, 4).SetBgColor(clYellow);
  EXPECT_EQ(TznTextAttributes(*Memo).BgColor(), clYellow);
  SetText(QStringLiteral("other"));
  EXPECT_FALSE(Source->HoldsFormatting());
}

} // namespace
} // namespace zn::test

namespace zn::test {
namespace {

// Each font style changes what the formatted word looks like.
TEST_F(FormatMemoTest, EveryFontStyleIsDrawn)
{
  SetText(QStringLiteral("plain words here"));
  QApplication::processEvents();
  const QImage plain = Memo->viewport()->grab().toImage();
  for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
    SCOPED_TRACE(int(style));
    Select(6, 11).SetFontStyle(style, true);
    Memo->ResetSelection();
    QApplication::processEvents();
    EXPECT_NE(Memo->viewport()->grab().toImage(), plain);
    TznTextAttributes(*Memo).ClearAll();
  }
}

} // namespace
} // namespace zn::test
