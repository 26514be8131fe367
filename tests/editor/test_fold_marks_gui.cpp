// What the editor's folding and gutter show: its default gutter, collapse
// marks and separator lines, markers, the jump animation, gutter menus and
// cursors.
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoMarkers.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace zn {
namespace {

using namespace test;

// Lines: 0 a / 1 b / 2 c / 3 f { / 4 x / 5 { / 6 y / 7 } / 8 } / 9 z
const char* const kNested = "a\nb\nc\nf {\nx\n{\ny\n}\n}\nz";

struct FoldView : MemoTest
{
  TTestLexer t;
  TTagBlockCondition* braces = nullptr;

  void SetUp() override
  {
    MemoTest::SetUp();
    braces = t.Pair("{", "}", "br");
    Memo->SetSyntaxAnalyzer(&t.lexer);
    SetText(QString::fromUtf8(kNested));
    // Blocks come from the analysis, so it has to be done before a test can collapse anything.
    Settle(Memo->Source());
    // Keeps animation figures out of the grabbed images; the jump test switches it back on for
    // itself.
    Memo->Animation().Enabled = false;
  }
  // Members of this struct are destroyed before those of its base. Without the reset the lexer
  // would be gone while the editor still pointed to it.
  void TearDown() override { Memo.reset(); }

  int LineTop(int line) { return Memo->CaretToClient({0, line}).y(); }
  // Measures the first row only, which is the whole line as long as nothing is wrapped.
  int LineHeight(int line) { return Memo->Layout().SubLineHeight(line, 0); }
  QImage Frame() { return Memo->viewport()->grab().toImage(); }
  // The bounding box of the pixels in r that differ from bg.
  static QRect Ink(const QImage& image, const QRect& r, QColor bg)
  {
    // Starts as a null rectangle, which the union ignores, so the result is empty exactly when
    // every pixel matches bg. QRect's right and bottom are the last pixels inside, hence the
    // inclusive loops.
    QRect box;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (image.pixelColor(x, y) != bg)
          box |= QRect(x, y, 1, 1);
    return box;
  }
  // Red is in the lowest byte and blue in the third, the reverse of the usual RGB order: 0x0000FF
  // gives pure red.
  static QColor Bgr(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
};

TEST_F(FoldView, DefaultGutterKeepsNumbersImagesStatesAndButtonsApart)
{
  TGutter& g = Memo->Gutter();
  ASSERT_EQ(g.Bands()->Count(), 4);
  // Bounds are a left edge and the edge just past the band, so neighbouring bands may share a
  // value and second - first is the width.
  const auto images = g.BandBounds(0), numbers = g.BandBounds(g.LineNumbers().Band());
  const auto states = g.BandBounds(g.LineStateDisplay().Band()), buttons = g.BandBounds(g.ExpBtnBand());
  EXPECT_LE(images.second, numbers.first);
  EXPECT_LE(numbers.second, states.first);
  EXPECT_LE(states.second, buttons.first);
  EXPECT_EQ(Memo->GutterWidth(), buttons.second + 2) << "the bands fill the gutter, then the separator";

  Memo->SetCaretPos({0, 3});
  Memo->ExecCommand(smToggleBookmark1);
  const QImage frame = Frame();
  // A pixel near the corner of an unmarked line's number band supplies the background. Anything
  // that differs from it counts as drawn.
  const QColor face = frame.pixelColor(numbers.first + 1, LineTop(9) + 1);
  // Line 4 has a bookmark, numbers and a button: each stays in its band.
  const QRect row(0, LineTop(3), g.Width(), LineHeight(3));
  const QRect numberInk = Ink(frame, QRect(numbers.first, row.top(), numbers.second - numbers.first, row.height()), face);
  const QRect buttonInk = Ink(frame, QRect(buttons.first, row.top(), buttons.second - buttons.first, row.height()), face);
  const QRect imageInk = Ink(frame, QRect(images.first, row.top(), images.second - images.first, row.height()), face);
  EXPECT_FALSE(buttonInk.isEmpty());
  EXPECT_FALSE(imageInk.isEmpty());
  EXPECT_FALSE(numberInk.isEmpty()) << "beside an image and a button the number shows";
  EXPECT_GE(numberInk.left(), numbers.first + g.LineNumbers().Margin());
  EXPECT_LE(numberInk.right(), numbers.second - g.LineNumbers().Margin());
  // A line without bookmark or button must show its number as well.
  EXPECT_FALSE(Ink(frame, QRect(numbers.first, LineTop(9), numbers.second - numbers.first, LineHeight(9)), face).isEmpty());

  // Numbers widen with the line count; the text moves right with them.
  const int textLeft = Memo->TextArea().left();
  Memo->SetCaretPos({0, 0});
  // Ten lines become 1010, so the numbers grow from two digits to four and the band has to widen.
  Memo->InsertText(QString(QStringLiteral("\n")).repeated(1000));
  EXPECT_GT(g.BandBounds(1).second, numbers.second);
  // The text must shift by exactly as much as the band grew, or the two would overlap or leave a
  // gap.
  EXPECT_EQ(Memo->TextArea().left() - textLeft, g.BandBounds(1).second - numbers.second);

  // And with their font.
  const int before = g.BandBounds(1).second;
  // Works on a copy and hands it back through the property, so that the band is measured again
  // with the larger font.
  TFont big = g.LineNumbers().Font;
  big.SetSize(big.Size() * 2);
  Memo->LineNumbersObject()->setProperty("Font", QVariant::fromValue(big));
  EXPECT_GT(g.BandBounds(1).second, before);

  // Inserted lines show their state.
  Memo->SetCaretPos({0, 0});
  const QImage edited = Frame();
  EXPECT_EQ(edited.pixelColor(g.BandBounds(2).first + 1, LineTop(1) + 1), Bgr(g.LineStateDisplay().NewColor));
  EXPECT_EQ(edited.pixelColor(g.BandBounds(2).first + 1, LineTop(1) + 1), Bgr(g.LineStateDisplay().NewColor));
}

// Marks by collapse style: caption at the block's start, "..." without
// one, a separator line, or "..." after the line's end.
TEST_F(FoldView, CollapseMarkByStyle)
{
  TCollapsedRanges& folds = Memo->Folding();
  ASSERT_TRUE(folds.ToggleCollapse(3));
  // The 2 is the column of "{" in "f {". The - 1 bridges the two numberings, since a line's start
  // is counted one higher than a range's StartPos.
  const int caption = Memo->Lines().LineStart(3) - 1 + 2;  // the "{"
  struct Case
  {
    TCollapseStyle style;
    const char* captionText;
    int index;
    const char* text;
  };
  // Index 2 is the place of "{", 3 is the end of "f {", and -1 means no mark is drawn. An empty
  // caption falls back to "..." for csRegionName but gives no mark for csNameWhenDefined, while
  // the last two styles ignore the caption.
  const Case cases[] = {
    {csRegionName, "", 2, "..."},   {csRegionName, "{..}", 2, "{..}"}, {csNameWhenDefined, "", -1, ""},
    {csNameWhenDefined, "{..}", 2, "{..}"}, {csEndEllipsis, "{..}", 3, "..."}, {csLineSeparator, "{..}", -1, ""},
  };
  for (const Case& c : cases) {
    braces->SetCollapseFmt(QString::fromUtf8(c.captionText));
    Settle(Memo->Source());
    folds.ExpandAll();
    ASSERT_TRUE(folds.ToggleCollapse(3));
    ASSERT_EQ(folds.Items(0).StartPos, caption);
    const TCollapseMark mark = folds.CollapseMarkOf(3, c.style);
    SCOPED_TRACE(testing::Message() << int(c.style) << " " << c.captionText);
    // The line counts as a header in every case, even where there is no mark to draw.
    EXPECT_TRUE(mark.Header);
    EXPECT_EQ(mark.CharIndex, c.index);
    EXPECT_EQ(mark.Text.toStdString(), c.text);
  }
  EXPECT_FALSE(folds.CollapseMarkOf(2, csRegionName).Header);
  Memo->SetDisableFolding(true);
  EXPECT_FALSE(folds.CollapseMarkOf(3, csRegionName).Header);
}

TEST_F(FoldView, CollapseMarkReplacesTheRestOfTheHeader)
{
  // Taken before collapsing, to show later that the mark covers a place where text used to be.
  const QImage open = Frame();
  Memo->Folding().ToggleCollapse(3);
  // The rest of the test depends on this default, because other styles may draw no mark at all.
  ASSERT_EQ(Memo->CollapseStyle(), csRegionName);
  const QRect mark = Memo->Painter().CollapseMarkRect(3);
  ASSERT_FALSE(mark.isEmpty());
  const QImage frame = Frame();
  const QColor silver = Bgr(12632256);
  EXPECT_EQ(frame.pixelColor(mark.left(), mark.center().y()), silver) << "the mark's frame";
  EXPECT_EQ(frame.pixelColor(mark.center().x(), mark.top()), silver);
  EXPECT_GE(mark.left(), Memo->CaretToClient({2, 3}).x()) << "the mark starts where the block does";
  EXPECT_EQ(Memo->CaretToClient({2, 3}).x(), mark.left());
  EXPECT_FALSE(Ink(open, QRect(mark.left() + 1, mark.top() + 1, 6, mark.height() - 2), Qt::white).isEmpty())
    << "the \"{\" was drawn there before";

  // Hit-testing: the mark, not the text before it.
  TLineRoutineArgs a;
  a.Mode = lrCollapseMark;
  a.Line = 3;
  a.Point = mark.center();
  Memo->Painter().LineRoutine(a);
  EXPECT_TRUE(a.Hit);
  // Same height and same line but left of the mark. The arguments are reused, so the routine has
  // to clear Hit left over from the first call.
  a.Point = QPoint(Memo->TextArea().left() + 1, mark.center().y());
  Memo->Painter().LineRoutine(a);
  EXPECT_FALSE(a.Hit);

  // Selected, the mark takes the selection's colours.
  Memo->SelectAll();
  Memo->setFocus();
  RemoveOptions(soHideSelection);
  const QImage selected = Frame();
  // Compares only the mark's own area, so the change cannot come from text selected elsewhere. It
  // asks for a difference, not for particular colours.
  EXPECT_NE(selected.copy(mark), frame.copy(mark));
}

TEST_F(FoldView, SeparatorLineUnderHeadersWithoutMark)
{
  const QColor breakColor = Bgr(Memo->CollapseBreakColor());
  Memo->SetCollapseStyle(csLineSeparator);
  Memo->Folding().ToggleCollapse(3);
  EXPECT_TRUE(Memo->Painter().CollapseMarkRect(3).isEmpty());
  const QImage frame = Frame();
  // The separator lies on the last pixel row of the header line.
  const int bottom = LineTop(3) + LineHeight(3) - 1;
  const QRect area = Memo->TextArea();
  // Samples both ends and the middle, to show that the line spans the whole text width.
  for (int x : {area.left(), area.center().x(), area.right() - 1})
    EXPECT_EQ(frame.pixelColor(x, bottom), breakColor) << x;
  EXPECT_NE(frame.pixelColor(area.center().x(), LineTop(2) + LineHeight(2) - 1), breakColor);
  // The height stops one pixel short so that the separator itself is not taken for text.
  EXPECT_FALSE(Ink(frame, QRect(area.left(), LineTop(3), 40, LineHeight(3) - 1), Qt::white).isEmpty())
    << "the header's text is all there";
}

TEST_F(FoldView, MarkersStandInTheTextAndJumpsAnimate)
{
  Memo->SetCaretPos({2, 3});
  Memo->ExecCommand(smDropMarker);
  // Moves the caret away so that it is not painted over the marker's pixels.
  Memo->SetCaretPos({0, 9});
  const QImage frame = Frame();
  const QPoint at = Memo->CaretToClient({2, 3});
  const int bottom = LineTop(3) + LineHeight(3) - 1;
  EXPECT_EQ(frame.pixelColor(at.x(), bottom - 1), QColor(Qt::red)) << "inside the triangle";
  EXPECT_EQ(frame.pixelColor(at.x(), bottom - 4), QColor(Qt::black)) << "its tip";
  EXPECT_NE(frame.pixelColor(at.x() + 6, bottom - 1), QColor(Qt::red));

  // Floating markers follow their text; others keep their caret place.
  Memo->SetCaretPos({0, 0});
  Memo->InsertText(QStringLiteral("\n"));
  std::vector<int> fixed, floating;
  MarkerIndexesOfLine(*Memo, 3, fixed);
  AddOptions(soFloatMarkers);
  MarkerIndexesOfLine(*Memo, 4, floating);
  EXPECT_EQ(fixed, std::vector<int>{2});
  EXPECT_EQ(floating, std::vector<int>{2});

  // Going to a bookmark shrinks a figure from Radius by Step.
  TSyntMemoAnimator& anim = Memo->Animator();
  Memo->Animation().Enabled = true;
  Memo->Animation().Radius = 30;
  Memo->Animation().Step = 10;
  // With this style the figure is passed to OnAnimate, which lets the test record each size.
  Memo->Animation().BookmarkAnim = atCustom;
  std::vector<int> sizes;
  anim.OnAnimate = [&](TCustomSyntaxMemo*, const QPoint& pt, int size) {
    sizes.push_back(size);
    EXPECT_EQ(pt.x(), Memo->CaretToClient(Memo->CaretPos()).x());
  };
  Memo->SetCaretPos({1, 4});
  Memo->ExecCommand(smToggleBookmark2);
  // Leaves the bookmark's line first, so that going to it is a real jump.
  Memo->SetCaretPos({0, 0});
  Memo->ExecCommand(smGotoBookmark2);
  EXPECT_TRUE(anim.Running());
  // Runs the event loop until the animation ends. Sizes drop from 30 by 10 and stop before 0,
  // which gives three calls.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !anim.Running(); }));
  EXPECT_EQ(sizes, (std::vector<int>{30, 20, 10}));

  // Switches off the marker style while animation as a whole is on. The second half does the
  // opposite, and either one is enough to prevent a figure.
  Memo->Animation().MarkerAnim = atNone;
  Memo->ExecCommand(smDropMarker);
  EXPECT_FALSE(anim.Running());
  Memo->Animation().MarkerAnim = atCircle;
  Memo->Animation().Enabled = false;
  Memo->ExecCommand(smCollectMarker);
  EXPECT_FALSE(anim.Running());
}

TEST_F(FoldView, GutterMenusAndCursors)
{
  TGutter& g = Memo->Gutter();
  // Neither menu has a parent, so a search among the editor's children can find only a menu the
  // editor made itself.
  QMenu gutterMenu, markMenu;
  gutterMenu.addAction(QStringLiteral("gutter"));
  markMenu.addAction(QStringLiteral("mark"));
  g.PopupMenu = &gutterMenu;
  Memo->SetCaretPos({0, 2});
  Memo->ExecCommand(smToggleBookmark0);
  TBookmark* mark = Memo->Bookmarks().Find(0);
  mark->PopupMenu = &markMenu;
  mark->Cursor = crHelp;
  g.Bands()->Items(1)->Cursor = crHandPoint;

  const auto rightClick = [&](const QPoint& pt) {
    // QTest sends just the button events, so the context menu event is built by hand and placed
    // between press and release, as some platforms deliver it.
    QTest::mousePress(Memo->viewport(), Qt::RightButton, {}, pt);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pt, Memo->viewport()->mapToGlobal(pt));
    QApplication::sendEvent(Memo->viewport(), &menu);
    QTest::mouseRelease(Memo->viewport(), Qt::RightButton, {}, pt);
  };
  const QPoint onMark(5, LineTop(2) + LineHeight(2) / 2);
  const QPoint onNumbers(g.BandBounds(1).first + 2, LineTop(5) + 2);
  rightClick(onMark);
  EXPECT_TRUE(markMenu.isVisible());
  EXPECT_FALSE(gutterMenu.isVisible());
  // Closed before the next click, so that each check sees only the menu that click opened.
  markMenu.hide();
  rightClick(onNumbers);
  EXPECT_TRUE(gutterMenu.isVisible());
  gutterMenu.hide();
  EXPECT_EQ(Memo->findChildren<QMenu*>().size(), 0) << "the editor's own menu stayed shut";

  const auto cursorAt = [&](const QPoint& pt) {
    // The event goes straight to the viewport with no button down; the real pointer does not move,
    // so the result does not depend on where it is.
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), Memo->viewport()->mapToGlobal(QPointF(pt)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Memo->viewport(), &move);
    return Memo->viewport()->cursor().shape();
  };
  // The most specific cursor wins: first the object's, then the band's, then the gutter's. Band 3
  // was given none here, so it shows the gutter's arrow, and the text area has its own.
  EXPECT_EQ(cursorAt(onMark), Qt::WhatsThisCursor) << "the object's own";
  EXPECT_EQ(cursorAt(onNumbers), Qt::PointingHandCursor) << "the band's";
  EXPECT_EQ(cursorAt(QPoint(g.BandBounds(3).first + 1, LineTop(1) + 1)), Qt::ArrowCursor) << "the gutter's";
  EXPECT_EQ(cursorAt(QPoint(Memo->TextArea().left() + 5, LineTop(1) + 1)), Qt::IBeamCursor);
}

TEST_F(FoldView, BufferedGutterDrawsTheSame)
{
  // The bookmark and the collapsed inner block give the gutter an image and a changed button to
  // draw, so the comparison covers more than plain numbers.
  Memo->SetCaretPos({0, 2});
  Memo->ExecCommand(smToggleBookmark0);
  Memo->Folding().ToggleCollapse(5);
  // If buffering were off from the start, both images would come from the same drawing path and
  // the comparison would prove nothing.
  ASSERT_TRUE(Memo->Gutter().DoubleBufered());
  const QImage buffered = Frame();
  Memo->Gutter().SetDoubleBufered(false);
  EXPECT_EQ(Frame(), buffered);
}

} // namespace
} // namespace zn
