// The layout cache and painter inside the editor control: zoom limits,
// the horizontal scroll range under word wrap, and that a keystroke
// repaints only the line it changed.
#include "editor/znSyntMemoPaint.h"
#include "znMemoFixture.h"
#include "znPaintSpy.h"
#include <QMetaProperty>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

namespace zn::test {

using MemoPaint = MemoTest;

TEST_F(MemoPaint, ZoomOutsideItsRangeIsIgnoredAndScalesTheCell)
{
  const QSize cell = Memo->DefTextExt();
  // 10 and 1000 are refused as well, so both limits are exclusive. The zoom must stay at 100 after
  // each attempt.
  for (int zoom : {5, 10, 1000, 4000}) {
    Memo->SetZoom(zoom);
    EXPECT_EQ(Memo->Zoom(), 100) << zoom;
  }
  Memo->SetZoom(200);
  EXPECT_EQ(Memo->Zoom(), 200);
  // Doubling the zoom may miss double the width by a pixel, since cell sizes are whole pixels.
  EXPECT_NEAR(Memo->DefTextExt().width(), 2 * cell.width(), 1);
  EXPECT_EQ(SyntMemoPainter(*Memo)->Zoom(), 200);
}

TEST_F(MemoPaint, WrappingAtTheWindowEdgeLeavesNothingToScrollSideways)
{
  SetText(QString(300, u'x') + QStringLiteral("\nshort"));
  Memo->UpdateScrollBars();
  // Shows that the long line does overflow before wrapping, so the zero below is due to the wrap.
  EXPECT_GT(Memo->horizontalScrollBar()->maximum(), 0);
  Memo->SetWordWrap(true);
  Memo->UpdateScrollBars();
  EXPECT_EQ(Memo->horizontalScrollBar()->maximum(), 0);
  // "short" takes one row, so more than 3 rows in total means the long line fills at least 3.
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
  // The region is cleared after this forced repaint, so that it holds only what the keystroke
  // paints.
  Memo->viewport()->repaint(); // settle pending updates
  spy.Painted = QRegion();
  QTest::keyClick(Memo.get(), Qt::Key_X, Qt::NoModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(Line(2), QStringLiteral("txhree"));
  ASSERT_FALSE(spy.Painted.isEmpty());
  const QRect line = QRect(QPoint(0, Memo->CaretToClient({0, 2}).y()), QSize(Memo->viewport()->width(), 1));
  EXPECT_TRUE(spy.Painted.boundingRect().intersects(line));
  // The bounding rectangle also spans any gap between painted parts, so repainting a distant line
  // would fail here too.
  EXPECT_LE(spy.Painted.boundingRect().height(), 2 * Memo->DefTextExt().height() + 4);
}

TEST_F(MemoPaint, DisplaySettingsArePropertiesOfTheControl)
{
  EXPECT_EQ(Memo->property("RightMargin").toInt(), 80);
  Memo->setProperty("RightMargin", 12);
  EXPECT_EQ(Memo->TextMargins()->Items(0)->Position(), 12);
  // The enumerator is usable only if the property's type is known to the meta-object system, hence
  // the assertion before the lookup of the key.
  const QMetaProperty mono = Memo->metaObject()->property(Memo->metaObject()->indexOfProperty("MonoFontMode"));
  ASSERT_TRUE(mono.isEnumType());
  EXPECT_STREQ(mono.enumerator().valueToKey(Memo->MonoFontMode()), "mfVariable");
  Memo->SetMonoFontMode(mfFixed);
  EXPECT_TRUE(Memo->Painter().FixedPitch());
  Memo->setProperty("ScrollBars", int(ssVertical));
  EXPECT_EQ(Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  Memo->SetLineSpacing(5);
  EXPECT_EQ(Memo->Layout().SubLineHeight(0, 0), Memo->DefTextExt().height() + 5);
}

TEST_F(MemoPaint, StyleAndLayoutEventsReachTheText)
{
  SetText(QStringLiteral("abc def"));
  TSyntaxFormat style;
  style.SetBgColor(clLime);
  // NextPos tells the caller where the answer stops holding. At position 0 the style covers 0 to 3
  // and NextPos is 3; from 3 on there is no style and INT_MAX means no further change.
  Memo->OnGetStyleEntry = [&](TCustomSyntaxMemo*, int CurPos, TStyleEntries& StyleList, int& NextPos) {
    if (CurPos < 3)
      StyleList.push_back({&style, 0, 3});
    NextPos = CurPos < 3 ? 3 : INT_MAX;
  };
  std::vector<int> measured;
  Memo->OnAfterCalcLineInfo = [&](TCustomSyntaxMemo*, TLineInfo&, int Line) { measured.push_back(Line); };
  Memo->LineLayout().InvalidateLines(true);
  const QImage image = Memo->viewport()->grab().toImage();
  // Column 1 lies in "abc", which has the style, and column 5 is the "e" of "def", which has none.
  const QPoint a = Memo->CaretToClient({1, 0});
  const QPoint e = Memo->CaretToClient({5, 0});
  EXPECT_EQ(image.pixelColor(a.x(), a.y() + 1), QColor(Qt::green));
  EXPECT_NE(image.pixelColor(e.x(), e.y() + 1), QColor(Qt::green));
  EXPECT_NE(std::find(measured.begin(), measured.end(), 0), measured.end());
}

} // namespace zn::test
