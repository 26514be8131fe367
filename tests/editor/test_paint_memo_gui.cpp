// The layout cache and painter inside the editor control: zoom limits,
// the horizontal scroll range under word wrap, and that a keystroke
// repaints only the line it changed.
#include "editor/znSyntMemoPaint.h"
#include "znMemoFixture.h"
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

namespace zn::test {

namespace {

// Records the regions the viewport is asked to paint.
class PaintSpy : public QObject
{
public:
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

} // namespace

using MemoPaint = MemoTest;

TEST_F(MemoPaint, ZoomOutsideItsRangeIsIgnoredAndScalesTheCell)
{
  const QSize cell = Memo->DefTextExt();
  for (int zoom : {5, 10, 1000, 4000}) {
    Memo->SetZoom(zoom);
    EXPECT_EQ(Memo->Zoom(), 100) << zoom;
  }
  Memo->SetZoom(200);
  EXPECT_EQ(Memo->Zoom(), 200);
  EXPECT_NEAR(Memo->DefTextExt().width(), 2 * cell.width(), 1);
  EXPECT_EQ(SyntMemoPainter(*Memo)->Zoom(), 200);
}

TEST_F(MemoPaint, WrappingAtTheWindowEdgeLeavesNothingToScrollSideways)
{
  SetText(QString(300, u'x') + QStringLiteral("\nshort"));
  Memo->UpdateScrollBars();
  EXPECT_GT(Memo->horizontalScrollBar()->maximum(), 0);
  Memo->SetWordWrap(true);
  Memo->UpdateScrollBars();
  EXPECT_EQ(Memo->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(Memo->Layout().ScreenLineCount(), 3);
}

TEST_F(MemoPaint, AKeystrokeRepaintsOnlyItsLine)
{
  SetText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
  Memo->setFocus();
  Memo->SetCaretPos({1, 2});
  QCoreApplication::processEvents();
  PaintSpy spy;
  Memo->viewport()->installEventFilter(&spy);
  Memo->viewport()->repaint(); // settle pending updates
  spy.Painted = QRegion();
  QTest::keyClick(Memo.get(), Qt::Key_X, Qt::NoModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(Line(2), QStringLiteral("txhree"));
  ASSERT_FALSE(spy.Painted.isEmpty());
  const QRect line = QRect(QPoint(0, Memo->CaretToClient({0, 2}).y()), QSize(Memo->viewport()->width(), 1));
  EXPECT_TRUE(spy.Painted.boundingRect().intersects(line));
  EXPECT_LE(spy.Painted.boundingRect().height(), 2 * Memo->DefTextExt().height() + 4);
}

} // namespace zn::test
