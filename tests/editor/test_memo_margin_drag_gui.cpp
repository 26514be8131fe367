// Dragging text margins (in the text and on the ruler) and block staples
// with the mouse.
#include "editor/znSyntMemoStyles.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QMouseEvent>

using namespace zn;
using namespace zn::test;

namespace {

class EdgeDrag : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    Memo->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    Margins().Items(0)->SetPosition(10);
  }

  TznTextMargins& Margins() { return *Memo->TextMargins(); }
  int Cell() { return Memo->DefTextExt().width(); }
  int Left() { return Memo->TextArea().left(); }
  // The client x of column c of the text, and of a pixel offset from column 0.
  int ColumnX(int c) { return Left() + (c - Memo->ScrollPosX()) * Cell(); }
  int PixelX(int px) { return Left() + px - Memo->ScrollPosX() * Cell(); }
  int TextY(int line) { return Memo->CaretToClient({0, line}).y() + Memo->DefTextExt().height() / 2; }
  int RulerY() { return Memo->HorzRuler()->Height() / 2; }

  void Send(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods)
  {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(Memo->viewport()->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(Memo->viewport(), &e);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::ControlModifier)
  {
    Send(QEvent::MouseButtonPress, from, mods);
    Send(QEvent::MouseMove, to, mods);
    Send(QEvent::MouseButtonRelease, to, mods);
  }
  Qt::CursorShape CursorAt(QPoint p, Qt::KeyboardModifiers mods)
  {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(Memo->viewport()->mapToGlobal(p)), Qt::NoButton,
                  Qt::NoButton, mods);
    QApplication::sendEvent(Memo->viewport(), &e);
    return Memo->viewport()->cursor().shape();
  }
};

} // namespace

TEST_F(EdgeDrag, MarginTakesTheColumnOrPixelUnderTheMouseAndNeverANegativeOne)
{
  SetText(QString(300, u'x') + QStringLiteral("\r\nshort"));
  struct
  {
    bool Absolute;
    int Scroll;
    int Start;  // the margin's position
    int Target; // where the mouse goes, in the margin's unit from column 0
    int Nudge;  // pixels added to the target's x
    int Expected;
  } cases[] = {
    {false, 0, 10, 23, 0, 23},
    {false, 0, 10, 23, 3, 23},   // less than half a cell rounds down
    {false, 0, 10, 23, -3, 23},  // and from below rounds up
    {false, 0, 10, 4, 0, 4},
    {false, 5, 10, 12, 0, 12},   // counted from the unscrolled start
    {true, 0, 100, 150, 0, 150},
    {true, 0, 100, 150, 3, 153}, // pixels are not rounded to cells
    {true, 4, 100, 60, 0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Absolute << " scroll " << c.Scroll << " to " << c.Target << "+" << c.Nudge);
    Margins().SetAbsolutePos(c.Absolute);
    Margins().Items(0)->SetPosition(c.Start);
    Memo->SetScrollPosX(c.Scroll);
    ASSERT_EQ(Memo->ScrollPosX(), c.Scroll);
    const auto x = [&](int p) { return c.Absolute ? PixelX(p) : ColumnX(p); };
    Drag({x(c.Start) + 1, TextY(0)}, {x(c.Target) + c.Nudge, TextY(0)});
    EXPECT_EQ(Margins().Items(0)->Position(), c.Expected);
  }
  // Dragged left past column 0 (over the gutter and beyond the window).
  for (bool absolute : {false, true}) {
    Margins().SetAbsolutePos(absolute);
    Memo->SetScrollPosX(0);
    Margins().Items(0)->SetPosition(absolute ? 40 : 5);
    const int from = absolute ? PixelX(40) : ColumnX(5);
    Drag({from, TextY(1)}, {-50, TextY(1)});
    EXPECT_EQ(Margins().Items(0)->Position(), 0) << absolute;
  }
}

TEST_F(EdgeDrag, MarginDragsOnlyWhereItsSettingsAndTheModifierAllowIt)
{
  SetText(QStringLiteral("one\r\ntwo\r\nthree"));
  struct
  {
    bool MarginAllow, CollectionAllow, Visible, WithCtrl, Ctrl;
    int Offset; // pixels from the margin's line where the press lands
    bool Drags;
  } cases[] = {
    {true, true, true, true, true, 0, true},
    {true, true, true, true, true, 2, true},
    {true, true, true, true, true, -2, true},
    {true, true, true, true, true, 3, false},
    {true, true, true, true, false, 0, false},  // Ctrl is needed
    {true, true, true, false, false, 0, true},  // unless DragWithCtrl is off
    {true, true, true, false, true, 1, true},
    {false, true, true, true, true, 0, false},
    {true, false, true, true, true, 0, false},
    {true, true, false, true, true, 0, false},  // a hidden margin is not there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.MarginAllow << c.CollectionAllow << c.Visible << c.WithCtrl << c.Ctrl
                                    << " offset " << c.Offset);
    Memo->ResetSelection();
    TznTextMargin& m = *Margins().Items(0);
    m.SetPosition(10);
    m.SetAllowDrag(c.MarginAllow);
    m.SetVisible(c.Visible);
    Margins().SetAllowDrag(c.CollectionAllow);
    Margins().SetDragWithCtrl(c.WithCtrl);
    Drag({ColumnX(10) + c.Offset, TextY(1)}, {ColumnX(20), TextY(2)}, c.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_EQ(m.Position(), c.Drags ? 20 : 10);
    // A drag leaves caret and selection alone; a press beside it selects.
    if (c.Drags) {
      EXPECT_FALSE(Memo->HaveSelection());
    }
  }
}

TEST_F(EdgeDrag, EveryMoveAsksTheHandlerWhichMayChangeThePosition)
{
  SetText(QStringLiteral("text"));
  Margins().Add()->SetPosition(30);
  std::vector<std::pair<TznTextMargin*, int>> asked;
  Memo->OnDragTextMargin = [&](TCustomSyntaxMemo* sender, TznTextMargin* margin, int& pos) {
    EXPECT_EQ(sender, Memo.get());
    asked.emplace_back(margin, pos);
    pos = pos / 4 * 4 - 8; // snaps to fours, and below 0 near the start
  };
  TznTextMargin* second = Margins().Items(1);
  Send(QEvent::MouseButtonPress, {ColumnX(30), TextY(0)}, Qt::ControlModifier);
  Send(QEvent::MouseMove, {ColumnX(23), TextY(0)}, Qt::ControlModifier);
  EXPECT_EQ(second->Position(), 12);
  Send(QEvent::MouseMove, {ColumnX(5), TextY(0)}, Qt::ControlModifier);
  EXPECT_EQ(second->Position(), 0) << "the handler's -4 is not taken below 0";
  Send(QEvent::MouseButtonRelease, {ColumnX(5), TextY(0)}, Qt::ControlModifier);
  const std::vector<std::pair<TznTextMargin*, int>> expected{{second, 23}, {second, 5}};
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(Margins().Items(0)->Position(), 10) << "the other margin stays";
  // After the release moves drag nothing.
  Send(QEvent::MouseMove, {ColumnX(40), TextY(0)}, Qt::ControlModifier);
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(EdgeDrag, RulerDragsTheMarginsMarkedOnItAndNothingElse)
{
  SetText(QStringLiteral("one\r\ntwo"));
  Memo->HorzRuler()->SetVisible(true);
  struct
  {
    bool RulerMark, MarginAllow, CollectionAllow;
    int Offset;
    bool Drags;
  } cases[] = {
    {true, true, true, 0, true},
    {true, true, true, 2, true},
    {true, true, true, -2, true},
    {true, true, true, 3, false},
    {false, true, true, 0, false},
    {true, false, true, 0, false},
    {true, true, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.RulerMark << c.MarginAllow << c.CollectionAllow << " offset " << c.Offset);
    TznTextMargin& m = *Margins().Items(0);
    m.SetPosition(10);
    m.SetRulerMark(c.RulerMark);
    m.SetAllowDrag(c.MarginAllow);
    Margins().SetAllowDrag(c.CollectionAllow);
    Memo->SetCaretPos({1, 1});
    // No Ctrl: DragWithCtrl is about the text area only.
    Drag({ColumnX(10) + c.Offset, RulerY()}, {ColumnX(17), RulerY()}, Qt::NoModifier);
    EXPECT_EQ(m.Position(), c.Drags ? 17 : 10);
    // Any other press on the ruler does nothing at all.
    EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 1}));
    EXPECT_FALSE(Memo->HaveSelection());
  }
}

TEST_F(EdgeDrag, CursorSplitsOverWhatCanBeDragged)
{
  TTestLexer t;
  t.Pair("{", "}", "braces")->SetDrawStaple(true);
  Memo->SetSyntaxAnalyzer(&t.lexer);
  SetText(QStringLiteral("x\r\n  {\r\n    a\r\n  }"));
  Settle(Memo->Source());
  Memo->HorzRuler()->SetVisible(true);
  Margins().Items(0)->SetRulerMark(true);
  const int staple = ColumnX(2) - Memo->StapleOffset();
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, none = Qt::NoModifier;
  EXPECT_EQ(CursorAt({ColumnX(10), TextY(1)}, ctrl), Qt::SplitHCursor);
  EXPECT_EQ(CursorAt({ColumnX(10), TextY(1)}, none), Qt::IBeamCursor) << "the margin needs Ctrl";
  EXPECT_EQ(CursorAt({ColumnX(10) + 5, TextY(1)}, ctrl), Qt::IBeamCursor);
  EXPECT_EQ(CursorAt({staple, TextY(2)}, ctrl), Qt::SplitHCursor);
  EXPECT_EQ(CursorAt({staple, TextY(2)}, none), Qt::IBeamCursor) << "the staple needs Ctrl";
  EXPECT_EQ(CursorAt({staple + 3, TextY(2)}, ctrl), Qt::IBeamCursor);
  EXPECT_EQ(CursorAt({ColumnX(10) + 1, RulerY()}, none), Qt::SplitHCursor);
  EXPECT_EQ(CursorAt({ColumnX(14), RulerY()}, none), Qt::ArrowCursor);
  Margins().SetAllowDrag(false);
  EXPECT_EQ(CursorAt({ColumnX(10) + 1, RulerY()}, none), Qt::ArrowCursor);
  EXPECT_EQ(CursorAt({ColumnX(10), TextY(1)}, ctrl), Qt::IBeamCursor);
}

namespace {

class StapleDrag : public EdgeDrag
{
protected:
  void SetUp() override
  {
    EdgeDrag::SetUp();
    t.Pair("{", "}", "braces")->SetDrawStaple(true);
    Memo->SetSyntaxAnalyzer(&t.lexer);
    // The staple stands at the brackets' column, left of the block's text.
    Load(QStringLiteral("x\r\n  {\r\n    a\r\n\r\n      b\r\n  }\r\ny"));
  }
  void Load(const QString& text)
  {
    SetText(text);
    Settle(Memo->Source());
  }
  // Ctrl+drag from the staple of the block starting on line `first`, at
  // column `column`, by `columns` cells (plus nudge pixels).
  void DragStaple(int first, int column, int columns, int nudge = 0, Qt::KeyboardModifiers mods = Qt::ControlModifier)
  {
    const int x = ColumnX(column) - Memo->StapleOffset();
    Drag({x, TextY(first + 1)}, {ColumnX(column + columns) + nudge, TextY(first + 1)}, mods);
  }

  TTestLexer t;
};

} // namespace

TEST_F(StapleDrag, ReindentsItsBlockByTheColumnsMovedInOneUndoStep)
{
  const QString original = Text();
  struct
  {
    int Columns, Nudge;
    const char* Expected;
  } cases[] = {
    {3, 0, "x|     {|       a||         b|     }|y"},
    {2, 3, "x|    {|      a||        b|    }|y"},   // rounded to the nearest column
    {1, -3, "x|   {|     a||       b|   }|y"},
    {-1, 0, "x| {|   a||     b| }|y"},
    {-5, 0, "x|{|  a||    b|}|y"},                   // stops at the least-indented line
    {0, 2, "x|  {|    a||      b|  }|y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Columns << "+" << c.Nudge);
    Load(original);
    DragStaple(1, 2, c.Columns, c.Nudge);
    EXPECT_EQ(Text().replace(QStringLiteral("\r\n"), QStringLiteral("|")), QString::fromUtf8(c.Expected));
    if (c.Columns == 0) {
      EXPECT_FALSE(Memo->CanUndo());
      continue;
    }
    ASSERT_TRUE(Memo->Undo());
    EXPECT_EQ(Text(), original) << "one undo takes back every line";
    EXPECT_FALSE(Memo->CanUndo());
  }
}

TEST_F(StapleDrag, OnlyWithCtrlAndOnlyOnTheStaple)
{
  const QString original = Text();
  DragStaple(1, 2, 3, 0, Qt::NoModifier);
  EXPECT_EQ(Text(), original);
  // Two pixels beside the staple is beside it.
  Drag({ColumnX(2) - Memo->StapleOffset() + 2, TextY(2)}, {ColumnX(6), TextY(2)}, Qt::ControlModifier);
  EXPECT_EQ(Text(), original);
  // Not on a line outside its block.
  Drag({ColumnX(2) - Memo->StapleOffset(), TextY(6)}, {ColumnX(6), TextY(6)}, Qt::ControlModifier);
  EXPECT_EQ(Text(), original);
  // Not on a line of the block whose text starts left of the staple.
  Load(QStringLiteral("    {\r\n  a\r\n    }"));
  const QString outdented = Text();
  Drag({ColumnX(4) - Memo->StapleOffset(), TextY(1)}, {ColumnX(6), TextY(1)}, Qt::ControlModifier);
  EXPECT_EQ(Text(), outdented);
  Drag({ColumnX(4) - Memo->StapleOffset(), TextY(2)}, {ColumnX(6), TextY(2)}, Qt::ControlModifier);
  EXPECT_EQ(Text(), QStringLiteral("      {\r\n    a\r\n      }")) << "but on its own lines";
  Load(original);
  Memo->SetReadOnly(true);
  DragStaple(1, 2, 3);
  EXPECT_EQ(Text(), original);
  Memo->SetReadOnly(false);
  DragStaple(1, 2, 3);
  EXPECT_NE(Text(), original);
}

TEST_F(StapleDrag, MovesNothingLeftWhenALineOfTheBlockHasNoIndentation)
{
  // The block ends at column 0, so its staple stands there, left of the text.
  Load(QStringLiteral("  {\r\n    a\r\n}"));
  const QString original = Text();
  DragStaple(0, 0, -2);
  EXPECT_EQ(Text(), original);
  EXPECT_FALSE(Memo->CanUndo());
  DragStaple(0, 0, 2);
  EXPECT_EQ(Text(), QStringLiteral("    {\r\n      a\r\n  }"));
}

TEST_F(StapleDrag, ColumnsCountFromTheUnscrolledStartOfTheText)
{
  Load(QStringLiteral("x\r\n      {\r\n        a\r\n      }") + QString(200, u'z'));
  Memo->SetScrollPosX(3);
  ASSERT_EQ(Memo->ScrollPosX(), 3);
  DragStaple(1, 6, 2);
  EXPECT_EQ(Memo->Lines().Get(1), QStringLiteral("        {"));
  EXPECT_EQ(Memo->Lines().Get(2), QStringLiteral("          a"));
}

TEST_F(StapleDrag, ZoomScalesTheStapleOffset)
{
  Memo->SetZoom(200);
  const QString original = Text();
  const int offset = 2 * Memo->StapleOffset();
  // Where the unzoomed offset would put it is beside the staple now.
  Drag({ColumnX(2) - offset / 2, TextY(2)}, {ColumnX(4), TextY(2)}, Qt::ControlModifier);
  EXPECT_EQ(Text(), original);
  Drag({ColumnX(2) - offset, TextY(2)}, {ColumnX(4), TextY(2)}, Qt::ControlModifier);
  EXPECT_EQ(Memo->Lines().Get(1), QStringLiteral("    {"));
}
