// Middle-button auto scroll: starting, stepping, and what ends it.
#include "znCommandFixture.h"
#include "editor/znSyntMemoAutoScroll.h"
#include <QApplication>
#include <QMouseEvent>

using namespace zn;
using namespace zn::test;

namespace {

class CommandAutoScroll : public CommandTest
{
protected:
  // sendEvent delivers the event before it returns, so a test can check the memo right after. The
  // fifth argument lists the buttons still held: the pressed one for a press, none for a release.
  void Press(QPoint p, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
  {
    QMouseEvent e(type, p, Memo->viewport()->mapToGlobal(p), button,
                  type == QEvent::MouseButtonPress ? button : Qt::NoButton, {});
    QApplication::sendEvent(Memo->viewport(), &e);
  }
  void SetUp() override
  {
    CommandTest::SetUp();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
      lines << QStringLiteral("line %1").arg(i);
    SetText(lines.join(QStringLiteral("\r\n")));
    // Starting at 50 of 200 lines leaves room both ways; at the top the negative steps could not
    // scroll.
    Memo->SetScrollPosY(50);
  }
};

} // namespace

TEST_F(CommandAutoScroll, AMiddleClickScrollsByTheMousesDistance)
{
  const QPoint origin(60, 60);
  Press(origin, Qt::MiddleButton);
  TMiddleAutoScroll& scroll = Memo->MiddleAutoScroll();
  ASSERT_TRUE(scroll.Active());
  EXPECT_EQ(Memo->viewport()->cursor().shape(), Qt::SizeVerCursor);
  struct
  {
    // The expected lines equal Dy / 16 cut towards zero: 40 gives 2, 15 and -15 give 0, -33 gives
    // -2 and -31 gives -1.
    int Dy, Lines;
  } steps[] = {{40, 2}, {15, 0}, {-15, 0}, {-33, -2}, {16, 1}, {-31, -1}};
  for (const auto& s : steps) {
    // Taken anew for each step, since the scroll position carries over from one row to the next.
    const int before = Memo->ScrollPosY();
    scroll.Step(origin + QPoint(0, s.Dy));
    EXPECT_EQ(Memo->ScrollPosY() - before, s.Lines) << s.Dy;
  }
}

TEST_F(CommandAutoScroll, WhatEndsIt)
{
  const QPoint origin(60, 60);
  const TPoint caret = Memo->CaretPos();
  Press(origin, Qt::MiddleButton);
  // The offset (3, 3) is about 4.2 pixels from the origin and still counts as a click; (3, 4)
  // below is exactly 5 and ends the scroll on release.
  Press(origin + QPoint(3, 3), Qt::MiddleButton, QEvent::MouseButtonRelease);
  EXPECT_TRUE(Memo->MiddleAutoScroll().Active()) << "a click without moving keeps it";
  Press(QPoint(100, 100), Qt::LeftButton);
  EXPECT_FALSE(Memo->MiddleAutoScroll().Active());
  EXPECT_EQ(Memo->CaretPos(), caret) << "the press that ends it does nothing else";
  EXPECT_EQ(Memo->viewport()->cursor().shape(), Qt::IBeamCursor);

  Press(origin, Qt::MiddleButton);
  Press(origin + QPoint(3, 4), Qt::MiddleButton, QEvent::MouseButtonRelease);
  EXPECT_FALSE(Memo->MiddleAutoScroll().Active()) << "released 5 pixels away";

  // With the option off the middle button must not start a scroll at all.
  Memo->SetOptionsEx(Memo->OptionsEx() & ~soMiddleAutoScroll);
  Press(origin, Qt::MiddleButton);
  EXPECT_FALSE(Memo->MiddleAutoScroll().Active());
}
