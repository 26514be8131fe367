// Scrolling the control: short scrolls move the pixels and repaint only
// what they uncover (plus the gutter or ruler), and the result is the
// frame a full repaint would give; the rest repaints everything. A
// transparent control shows its parent where it would paint its colour.
#include "editor/znSyntMemoPaint.h"
#include "znMemoFixture.h"
#include "znPaintSpy.h"
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>

namespace zn::test {

namespace {

class MemoScroll : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    QString text;
    for (int i = 0; i < 200; ++i)
      text += QStringLiteral("%1 the quick brown fox jumps over the lazy dog %1\n").arg(i);
    SetText(text);
    Memo->viewport()->installEventFilter(&Spy);
    Settle();
  }
  void Settle()
  {
    QCoreApplication::processEvents();
    Spy.Painted = QRegion();
  }
  // What the window shows now, and what a full repaint shows (grabbing
  // paints the control anew).
  QImage Shown() const { return QGuiApplication::primaryScreen()->grabWindow(Memo->winId()).toImage(); }
  QImage Repainted() const { return Memo->grab().toImage(); }
  // The painted part of the text area right of the gutter.
  QRect PaintedText() const { return Spy.Painted.intersected(Memo->TextArea()).boundingRect(); }
  PaintSpy Spy;
};

} // namespace

TEST_F(MemoScroll, ShortScrollsMoveThePixelsAndRepaintWhatTheyUncover)
{
  const int lineHeight = Memo->Layout().SubLineHeight(0, 0);
  const int cell = Memo->DefTextExt().width();
  struct
  {
    int Lines, Columns;
  } cases[] = {{1, 0}, {3, 0}, {-2, 0}, {0, 2}, {0, -1}};
  Memo->SetTopLine(40);
  Memo->SetScrollPosX(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Lines << " lines, " << c.Columns << " columns");
    Settle();
    Memo->SetScroll(Memo->ScrollPosX() + c.Columns, Memo->TopLine() + c.Lines, 0);
    QCoreApplication::processEvents();
    const QRect painted = PaintedText();
    if (c.Lines)
      EXPECT_LE(painted.height(), std::abs(c.Lines) * lineHeight + 1);
    else
      EXPECT_LE(painted.width(), std::abs(c.Columns) * cell + 1);
    EXPECT_GT(painted.height() * painted.width(), 0);
    // Grabbing repaints, so it comes last.
    EXPECT_EQ(Shown(), Repainted());
  }
}

TEST_F(MemoScroll, LongScrollsAndBackgroundsThatStayRepaintEverything)
{
  const QRect area = Memo->TextArea();
  struct
  {
    const char* Name;
    std::function<void()> Setup;
    int Lines;
  } cases[] = {
    {"21 lines", [] {}, 21},
    {"a gradient background", [this] { Memo->BackGround()->SetFillStyle(fstVertGradient); }, 1},
    {"transparent", [this] { Memo->SetTransparent(true); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Setup();
    Memo->SetTopLine(50);
    Settle();
    Memo->SetTopLine(50 + c.Lines);
    QCoreApplication::processEvents();
    EXPECT_EQ(PaintedText(), area);
  }
}

TEST(MemoTransparent, TheParentShowsWhereTheControlsColourWouldBe)
{
  QWidget parent;
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::green);
  parent.setPalette(palette);
  parent.resize(300, 200);
  TSyntaxMemo memo(&parent);
  memo.resize(300, 200);
  memo.SetText(QStringLiteral("text"));
  parent.show();
  QCoreApplication::processEvents();
  const auto pixels = [&](QPoint& beyond, QRect& word) {
    const QImage image = parent.grab().toImage();
    const QPoint at = memo.viewport()->mapTo(&parent, memo.CaretToClient({10, 0}));
    beyond = at + QPoint(0, 2);
    const QPoint start = memo.viewport()->mapTo(&parent, memo.CaretToClient({0, 0}));
    word = QRect(start, QSize(memo.DefTextExt().width() * 4, memo.DefTextExt().height()));
    int dark = 0;
    for (int y = word.top(); y <= word.bottom(); ++y)
      for (int x = word.left(); x <= word.right(); ++x)
        dark += qGray(image.pixel(x, y)) < 100;
    return std::make_pair(image.pixelColor(beyond), dark);
  };
  QPoint beyond;
  QRect word;
  auto [opaque, opaqueText] = pixels(beyond, word);
  EXPECT_GT(opaqueText, 0);
  EXPECT_NE(opaque, QColor(Qt::green));
  memo.SetTransparent(true);
  auto [clear, clearText] = pixels(beyond, word);
  EXPECT_EQ(clear, QColor(Qt::green));
  EXPECT_GT(clearText, 0) << "the text is still drawn";
}

} // namespace zn::test
