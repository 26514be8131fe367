// The editor's hints: chosen after the delay where the mouse rests, shown
// for their time, hidden by leaving their area, keys and presses.
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoHints.h"
#include "platform/znException.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace zn {
namespace {

using namespace test;

struct MemoHints : MemoTest
{
  TTestLexer t;

  void SetUp() override
  {
    MemoTest::SetUp();
    t.Pair("{", "}", "br");
    Memo->SetSyntaxAnalyzer(&t.lexer);
    // Lines 3-9 form a block of seven lines.
    SetText(QStringLiteral("a\nb\nc\nf {\nl4\nl5\nl6\nl7\nl8\n}\nz"));
    Settle(Memo->Source());
    // A delay of 1 keeps each RestAt short. A test that looks at the state before the hint has to
    // raise it first.
    Memo->HintProps().DelayBefore = 1;
  }
  // The analyzer in t is a member of this struct and is destroyed before the base fixture's
  // members. Memo still uses it, so the editor has to go here, while t is alive.
  void TearDown() override { Memo.reset(); }

  int LineTop(int line) { return Memo->CaretToClient({0, line}).y(); }
  int LineHeight(int line) { return Memo->Layout().SubLineHeight(line, 0); }
  TSyntMemoHints& Hints() { return Memo->Hints(); }
  void Move(const QPoint& pt)
  {
    // No button is reported as changed or held, so the editor takes this as resting, not dragging.
    // sendEvent returns after the event is handled, so its effect can be checked at once.
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), Memo->viewport()->mapToGlobal(QPointF(pt)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Memo->viewport(), &move);
  }
  // Rests the mouse at pt until the delay is over.
  bool RestAt(const QPoint& pt)
  {
    Move(pt);
    // True means only that no wait is pending, not that a hint came up, so callers check Visible()
    // or Kind() themselves. If the delay never ends, qWaitFor gives up after its timeout and
    // returns false.
    return QTest::qWaitFor([&] { return !Hints().Waiting(); });
  }
  QRect Button(int line)
  {
    return Memo->Gutter().ExpandButtonRect(LineTop(line), LineTop(line) + LineHeight(line), Memo->ZoomedFont());
  }
};

TEST_F(MemoHints, GutterImageHintAfterTheDelay)
{
  Memo->SetCaretPos({0, 1});
  Memo->ExecCommand(smToggleBookmark4);
  Memo->Bookmarks().Find(4)->SetHint(QStringLiteral("bookmark four"));
  const QPoint onImage(5, LineTop(1) + LineHeight(1) / 2);
  // With a delay this long the timer can't fire between the move and the two checks below.
  Memo->HintProps().DelayBefore = 60000;
  Move(onImage);
  EXPECT_TRUE(Hints().Waiting());
  EXPECT_FALSE(Hints().Visible()) << "nothing before the delay";
  Memo->HintProps().DelayBefore = 1;
  // The move by one pixel has to start a new wait with the delay of 1, otherwise the one of 60000
  // would outlast RestAt.
  ASSERT_TRUE(RestAt(onImage + QPoint(1, 0)));
  EXPECT_TRUE(Hints().Visible());
  EXPECT_EQ(Hints().Kind(), hkGutter);
  EXPECT_EQ(Hints().Text(), QStringLiteral("bookmark four"));
  EXPECT_EQ(Hints().Window().pos().y(), Memo->viewport()->mapToGlobal(onImage).y() + 16);

  Move(onImage + QPoint(0, 1));
  EXPECT_TRUE(Hints().Visible()) << "moving on the image keeps it";
  Move(QPoint(5, LineTop(10) + 2));
  EXPECT_FALSE(Hints().Visible()) << "leaving its area hides it";

  ASSERT_TRUE(RestAt(onImage));
  ASSERT_TRUE(Hints().Visible());
  // Shift alone types nothing, so the key press itself is what hides the hint.
  QTest::keyClick(Memo.get(), Qt::Key_Shift);
  EXPECT_FALSE(Hints().Visible()) << "a key hides it";

  // A hint ends after its time.
  Memo->HintProps().SetTimeGutter(1);
  Move(QPoint(5, LineTop(10) + 2));
  ASSERT_TRUE(RestAt(onImage));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Hints().Visible(); }));

  // Not while a button is held.
  Move(QPoint(5, LineTop(10) + 2));
  // Built by hand because Move reports no held button. Waiting() is checked instead of Visible(),
  // as the drag must not even start the delay.
  QMouseEvent drag(QEvent::MouseMove, QPointF(onImage), Memo->viewport()->mapToGlobal(QPointF(onImage)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &drag);
  EXPECT_FALSE(Hints().Waiting());

  // Only token hints stay on. RestAt still succeeds below, because it waits for the delay and not
  // for a hint.
  Memo->HintProps().ShowHints = THintProps::shTokens;
  Move(QPoint(5, LineTop(10) + 2));
  ASSERT_TRUE(RestAt(onImage));
  EXPECT_FALSE(Hints().Visible()) << "gutter hints are off";
}

TEST_F(MemoHints, CollapsedBlockShowsItsHiddenLines)
{
  TCollapsedRanges& folds = Memo->Folding();
  ASSERT_TRUE(folds.ToggleCollapse(3));
  const int h = LineHeight(4);
  EXPECT_EQ(Hints().CollapsedImage(0).height(), 6 * h) << "lines 4 to 9";
  Memo->HintProps().SetCollapsedLines(2);
  EXPECT_EQ(Hints().CollapsedImage(0).height(), 2 * h);
  Memo->HintProps().ShowFirstLine = true;
  const QImage withHeader = Hints().CollapsedImage(0);
  // The header doesn't count against the limit of 2, so the height is 1 + 2 = 3 lines.
  EXPECT_EQ(withHeader.height(), 3 * h) << "the header and two more";
  EXPECT_EQ(withHeader.width(), Memo->TextArea().width() - 6);
  Memo->HintProps().ShowFirstLine = false;
  EXPECT_NE(Hints().CollapsedImage(0), withHeader) << "the header line is left out";

  ASSERT_TRUE(RestAt(Button(3).center()));
  EXPECT_EQ(Hints().Kind(), hkCollapsed);
  EXPECT_EQ(Hints().Window().Image(), Hints().CollapsedImage(0));
  EXPECT_EQ(Hints().Window().pos(), Memo->viewport()->mapToGlobal(QPoint(Memo->TextArea().left(), LineTop(3) + LineHeight(3))))
    << "at the text's left edge below the header";

  // Leaves the button first, so that the hint checked next comes from the mark and not from the
  // rest before.
  Move(QPoint(Memo->TextArea().right() - 2, LineTop(0) + 2));
  const QRect mark = Memo->Painter().CollapseMarkRect(3);
  // The centre of an empty rectangle would point at nothing useful, so the test stops here if the
  // mark isn't laid out.
  ASSERT_FALSE(mark.isEmpty());
  ASSERT_TRUE(RestAt(mark.center()));
  EXPECT_EQ(Hints().Kind(), hkCollapsed) << "on the collapse mark too";

  QTest::mousePress(Memo->viewport(), Qt::LeftButton, {}, QPoint(Memo->TextArea().right() - 2, LineTop(0) + 2));
  EXPECT_FALSE(Hints().Visible()) << "a press hides it";
}

TEST_F(MemoHints, TokenAndMarginHints)
{
  std::vector<int> asked;
  // The token at offset 0 gets no text on purpose; the test uses it later to show that an empty
  // answer brings up no hint.
  Memo->OnGetTokenHint = [&](TCustomSyntaxMemo*, int index, QString& text) {
    asked.push_back(index);
    if (Memo->SyntClient()->Tags(index).StartPos > 0)
      text = QStringLiteral("token %1").arg(index);
  };
  auto* client = dynamic_cast<TClientSyntAnalyzer*>(Memo->SyntClient());
  const QPoint onL4 = Memo->CaretToClient({1, 4}) + QPoint(1, LineHeight(4) / 2);
  ASSERT_TRUE(RestAt(onL4));
  ASSERT_EQ(Hints().Kind(), hkToken);
  // The expected index comes from the analyzer at the same caret position, so the test doesn't
  // depend on how the lexer numbers the tokens.
  const int index = client->TokenIndexAt(Memo->CaretPosToStrPos({1, 4}));
  EXPECT_EQ(Hints().Text(), QStringLiteral("token %1").arg(index));
  EXPECT_EQ(Hints().Window().pos(), Memo->viewport()->mapToGlobal(QPoint(Memo->CaretToClient({0, 4}).x(), LineTop(4) + LineHeight(4))))
    << "below the token";

  // The right half of a token's last character is still the token.
  const QPoint lastHalf(Memo->CaretToClient({2, 4}).x() - 1, onL4.y());
  Move(QPoint(Memo->TextArea().right() - 2, LineTop(0) + 2));
  ASSERT_TRUE(RestAt(lastHalf));
  EXPECT_EQ(Hints().Text(), QStringLiteral("token %1").arg(index));

  ASSERT_TRUE(RestAt(Memo->CaretToClient({0, 0}) + QPoint(1, 2)));
  EXPECT_FALSE(Hints().Visible()) << "an empty text shows nothing";
  // The handler was asked about token 0, so it was its empty answer that kept the hint away.
  EXPECT_EQ(asked.back(), 0);
  asked.clear();
  ASSERT_TRUE(RestAt(QPoint(Memo->TextArea().right() - 2, LineTop(0) + 2)));
  EXPECT_TRUE(asked.empty()) << "beyond the line's end there is no token";

  TznTextMargin* margin = Memo->TextMargins()->Items(0);
  margin->SetHint(QStringLiteral("column 80"));
  margin->SetPosition(10);
  const int x = Memo->TextArea().left() + 10 * Memo->DefTextExt().width();
  ASSERT_TRUE(RestAt(QPoint(x + 2, LineTop(10) + 2)));
  EXPECT_EQ(Hints().Kind(), hkMargin);
  EXPECT_EQ(Hints().Text(), QStringLiteral("column 80"));
  // The mouse rested at x + 2, so this point is 4 pixels from there and the next one, x + 9, is 7.
  Move(QPoint(x + 6, LineTop(10) + 2));
  EXPECT_TRUE(Hints().Visible()) << "kept within 5 pixels";
  Move(QPoint(x + 9, LineTop(10) + 2));
  EXPECT_FALSE(Hints().Visible());

  // A handler's error shows no hint and stops nothing.
  Memo->OnGetTokenHint = [](TCustomSyntaxMemo*, int, QString&) { throw Exception(QStringLiteral("no hint")); };
  ASSERT_TRUE(RestAt(onL4));
  EXPECT_FALSE(Hints().Visible());
  Move(QPoint(x + 9, LineTop(10) + 2));
  // After the handler has thrown, another kind of hint must still appear.
  ASSERT_TRUE(RestAt(QPoint(x + 1, LineTop(10) + 2)));
  EXPECT_EQ(Hints().Kind(), hkMargin);
}

TEST_F(MemoHints, ScrollThumbShowsTheTopLine)
{
  QString text;
  for (int i = 0; i < 300; ++i)
    text += QStringLiteral("line %1\n").arg(i);
  SetText(text);
  QScrollBar* bar = Memo->verticalScrollBar();
  // With the slider marked as down, setValue acts like the user dragging the thumb. This hint is
  // checked without any wait.
  bar->setSliderDown(true);
  bar->setValue(40);
  EXPECT_EQ(Hints().Kind(), hkScroll);
  // TopLine counts from 0 and the hint from 1, so a top line of 40 reads "Line: 41".
  EXPECT_EQ(Hints().Text(), QStringLiteral("Line: %1").arg(Memo->TopLine() + 1));
  EXPECT_EQ(Memo->TopLine(), 40);
  bar->setSliderDown(false);
  EXPECT_FALSE(Hints().Visible());

  Memo->HintProps().ShowHints = THintProps::shGutter;
  bar->setSliderDown(true);
  bar->setValue(60);
  EXPECT_FALSE(Hints().Visible());
  bar->setSliderDown(false);
}

} // namespace
} // namespace zn
