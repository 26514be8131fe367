/*
 * Tests the gutter and its parts without an editor, from line-number text, bookmarks, markers and
 * hint times to a complete TGutter. The tests of single parts set values and read them back, with
 * a small LineOfPos function giving bookmarks their lines. The tests of the whole gutter share a
 * fixture with three bands, for numbers, images and the expand button. There Line describes one
 * row, Paint draws it on a white image, and Inked tells whether a rectangle received any other
 * colour.
 */
#include "editor/znSyntMemoGutter.h"
#include "platform/znException.h"
#include "platform/gui/znGraphics.h"
#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(LineNumbers, TextByStyleAndRange)
{
  TLineNumbers n;
  struct Case
  {
    TLineNumberingStyle Style;
    int Start, Line;
    bool Caret;
    const char* Expected;
  } cases[] = {
    {lsDefault, -1, 0, false, "1"},     {lsDefault, 10, 8, false, ""},   {lsDefault, 10, 9, false, "1"},
    {lsBDS, -1, 9, false, "10"},        {lsBDS, -1, 4, false, "-"},      {lsBDS, -1, 6, false, "."},
    {lsBDS, -1, 6, true, "7"},          {lsEach5, -1, 4, false, "5"},    {lsEach5, -1, 5, false, "."},
    {lsOnlyCurent, -1, 3, false, ""},   {lsOnlyCurent, -1, 3, true, "4"},
  };
  for (const Case& c : cases) {
    n.NumberingStyle = c.Style;
    n.SetNumberingStart(c.Start);
    EXPECT_EQ(n.LineNumberText(c.Line, c.Caret, false).toStdString(), c.Expected) << int(c.Style) << " line " << c.Line;
  }
  n.NumberingStyle = lsDefault;
  n.SetNumberingStart(-1);
  n.SetNumberingEnd(3);
  EXPECT_EQ(n.LineNumberText(3, false, false), QString());
  // The handler receives the zero-based line and has the last word, even where the range left the
  // text empty.
  n.OnGetLineNumberStr = [](int line, QString& s) { s = QStringLiteral("L%1").arg(line); };
  EXPECT_EQ(n.LineNumberText(3, false, false), QStringLiteral("L3"));
}

TEST(Bookmarks, SetToggleAndFollowTheText)
{
  TBookmarks marks;
  marks.LineOfPos = [](int pos) { return pos / 10; }; // ten characters a line
  marks.SetBookmark(3, 25);
  EXPECT_EQ(marks.GetBookmark(3), 25);
  EXPECT_EQ(marks.Find(3)->Line(), 2);
  marks.ToggleBookmark(3, 51);
  EXPECT_EQ(marks.GetBookmark(3), 51) << "toggled on another line: moved";
  marks.ToggleBookmark(3, 55);
  EXPECT_EQ(marks.GetBookmark(3), -1) << "toggled on its line: deleted";

  marks.SetBookmark(1, 30);
  marks.SetBookmark(2, 60);
  // Both bookmarks lie in the text deleted next; only this one is told to survive it.
  marks.Find(2)->SetDeleteWithText(false);
  marks.TextChanged(20, -45); // deletes [20, 65)
  EXPECT_EQ(marks.GetBookmark(1), -1) << "goes with its text";
  EXPECT_EQ(marks.GetBookmark(2), 20) << "moves to the deletion point";
  EXPECT_EQ(marks.Find(2)->Line(), 2);
  // A positive count is an insertion, which shifts the bookmark behind it from 20 to 25.
  marks.TextChanged(0, 5);
  EXPECT_EQ(marks.GetBookmark(2), 25);

  marks.SetBookmark(4, 40);
  // Setting allow to false refuses the deletion of a bookmark whose text goes; position 40 lies in
  // the deleted [35, 45).
  marks.OnDeleteBookmark = [](TBookmarks*, TBookmark*, bool& allow) { allow = false; };
  marks.TextChanged(35, -10);
  EXPECT_EQ(marks.GetBookmark(4), 35) << "a refused deletion moves it instead";
  // A refused bookmark is not created, and asking for its position gives -1.
  marks.OnSetBookmark = [](TBookmarks*, TBookmark*, bool& accept) { accept = false; };
  marks.SetBookmark(7, 1);
  EXPECT_EQ(marks.GetBookmark(7), -1);
}

TEST(Markers, CollectNewestFirstAndSwap)
{
  TMarkers m;
  m.Drop({0, 0, {0, 5}, 50});
  m.Drop({0, 10, {0, 20}, 200});
  TMarker out{};
  // Seven characters inserted at 100 move the marker at 200 to 207 and leave the one at 50. The
  // caret position stored with a marker is not adjusted, so Y is still 20.
  m.TextChanged(100, 7);
  ASSERT_TRUE(m.Collect(out));
  EXPECT_EQ(out.CaretPos.Y, 20);
  EXPECT_EQ(out.TextPos, 207);
  // Swap hands out the newest marker and leaves the given one in its place, so the next Collect
  // returns Y 9 and then nothing is left.
  ASSERT_TRUE(m.Swap({0, 0, {0, 9}, 90}, out));
  EXPECT_EQ(out.CaretPos.Y, 5);
  ASSERT_TRUE(m.Collect(out));
  EXPECT_EQ(out.CaretPos.Y, 9);
  EXPECT_FALSE(m.Collect(out));
  // With no marker to hand out, Swap fails as Collect does.
  EXPECT_FALSE(m.Swap({}, out));
}

TEST(HintProps, TimesMustBePositive)
{
  THintProps h;
  // Zero is refused as well as negative values, and the setter throws before changing anything, so
  // the default of 5000 stays.
  EXPECT_THROW(h.SetTimeGutter(0), Exception);
  EXPECT_EQ(h.TimeGutter(), 5000);
  try {
    h.SetCollapsedLines(-1);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Time must be greater 0");
  }
  EXPECT_EQ(h.CollapsedLines(), 20);
}

// A white gutter with bands at x 0 to 30, 30 to 50 and 50 to 64, for line numbers, images and the
// expand button. Its only image is an 8 by 8 red square at index 0, and each text position counts
// as a line of its own.
struct GutterFixture : ::testing::Test
{
  TGutter gutter;
  TBookmarks marks;
  QFont font{QStringLiteral("DejaVu Sans Mono"), 10};

  GutterFixture()
  {
    // Must match the white that Paint fills with and Inked compares against, or every row would
    // count as inked.
    gutter.SetColor(0xFFFFFF);
    TGutterBand* numbers = gutter.Bands()->Add();
    numbers->SetWidth(30);
    TGutterBand* images = gutter.Bands()->Add();
    images->SetWidth(20);
    TGutterBand* fold = gutter.Bands()->Add();
    fold->SetWidth(14);
    gutter.SetAutoSize(true);
    gutter.SetExpBtnBand(2);
    gutter.LineNumbers().SetBand(0);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    gutter.Images.push_back(image);
    marks.LineOfPos = [](int pos) { return pos; };
  }

  // Describes an unwrapped row 20 pixels high. In these tests a fold of -3 means no button, 0 an
  // open block and 1 a collapsed one.
  TGutterLine Line(int line, int fold)
  {
    TGutterLine l;
    l.Line = line;
    l.Rect = QRect(0, 0, gutter.Width(), 20);
    l.SubLineHeight = 20;
    l.FoldState = fold;
    return l;
  }

  QImage Paint(const TGutterLine& line)
  {
    QImage img(gutter.Width(), 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    gutter.PaintLine(p, line, &marks, font);
    return img;
  }

  // True at the first pixel that is not pure white. The rectangle must lie within the image, as no
  // bounds are checked.
  static bool Inked(const QImage& img, const QRect& r)
  {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (img.pixel(x, y) != qRgb(255, 255, 255))
          return true;
    return false;
  }
};

TEST_F(GutterFixture, BandsAndAutomaticPlacement)
{
  EXPECT_EQ(gutter.Width(), 64);
  EXPECT_EQ(gutter.BandBounds(1), std::make_pair(30, 50));
  EXPECT_EQ(gutter.BandBounds(9), std::make_pair(0, 64)) << "an invalid band is the whole gutter";
  EXPECT_EQ(gutter.BandAt(35), 1);
  // 70 is past the gutter's 64 pixels, so no band is found.
  EXPECT_EQ(gutter.BandAt(70), -1);
  for (int i = 0; i < 2; ++i) {
    TCustomGutterObject* o = gutter.Objects()->Add();
    o->SetLine(4);
    o->SetBand(1);
    o->SetImageIndex(0);
  }
  std::vector<TPlacedObject> placed = gutter.ObjectsOfLine(Line(4, -3), &marks);
  ASSERT_EQ(placed.size(), 2u);
  // Places are filled from the band's left edge, one pixel in: 30 + 1 = 31 for the last object,
  // then its 8 pixels and a gap of one give 40 for the other. Vertically, (20 - 8) / 2 = 6.
  EXPECT_EQ(placed[1].Rect.left(), 31) << "the last object takes the leftmost place";
  EXPECT_EQ(placed[0].Rect.left(), 40);
  EXPECT_EQ(placed[0].Rect.top(), 6) << "centred on the line";
}

TEST_F(GutterFixture, PaintsNumbersButtonsAndImages)
{
  const QImage plain = Paint(Line(0, -3));
  EXPECT_TRUE(Inked(plain, QRect(2, 0, 26, 20))) << "the line number";
  EXPECT_FALSE(Inked(plain, QRect(50, 0, 14, 20))) << "no folding here";

  const QImage open = Paint(Line(0, 0));
  const QRect button = gutter.ExpandButtonRect(0, 20, font);
  EXPECT_TRUE(Inked(open, button));
  EXPECT_GE(button.left(), 50);
  // QRect::right() is inclusive, so one pixel column, 63, stays free at the gutter's edge.
  EXPECT_EQ(button.right(), 62);
  EXPECT_FALSE(Inked(open, QRect(2, 0, 26, 20))) << "a foldable line shows its number in UnderColor, here none";

  marks.SetBookmark(1, 0);
  marks.Find(1)->SetImageIndex(0);
  marks.Find(1)->SetBand(1);
  const QImage marked = Paint(Line(0, -3));
  // The image covers x 31 to 38 and y 6 to 13, which includes this point.
  EXPECT_EQ(marked.pixel(34, 10), qRgb(255, 0, 0)) << "the bookmark image";
  // The row carrying the bookmark image does not show its number.
  EXPECT_FALSE(Inked(marked, QRect(2, 0, 26, 20)));

  TCustomGutterObject* hit = nullptr;
  EXPECT_EQ(gutter.HitTest(Line(0, 1), &marks, button.center(), font), ghExpandButton);
  // Bookmarks are found as gutter objects too, and the optional last argument receives the one
  // that was hit.
  EXPECT_EQ(gutter.HitTest(Line(0, -3), &marks, QPoint(34, 10), font, &hit), ghObject);
  EXPECT_EQ(hit, marks.Find(1));
  EXPECT_EQ(gutter.HitTest(Line(0, -3), &marks, QPoint(10, 10), font), ghBand);
}

TEST_F(GutterFixture, AssignCopiesSettingsBandsAndSubObjects)
{
  gutter.LineNumbers().NumberingStyle = lsEach5;
  gutter.LineStateDisplay().SetBand(1);
  gutter.Bands()->Items(1)->SetGradient(true);
  TGutter copy;
  copy.Assign(gutter);
  ASSERT_EQ(copy.Bands()->Count(), 3);
  // The width is not set on the copy; it follows from the copied bands.
  EXPECT_EQ(copy.Width(), 64);
  EXPECT_TRUE(copy.Bands()->Items(1)->Gradient());
  EXPECT_EQ(copy.ExpBtnBand(), 2);
  EXPECT_EQ(copy.Color(), gutter.Color());
  EXPECT_EQ(copy.LineNumbers().NumberingStyle, lsEach5);
  EXPECT_EQ(copy.LineStateDisplay().Band(), 1);
  TLineNumbers numbers;
  EXPECT_THROW(numbers.Assign(copy), EConvertError) << "only like from like";
}

TEST_F(GutterFixture, DrawnExpandButtons)
{
  const QImage& bitmap = StdExpandButtons();
  ASSERT_EQ(bitmap.width(), 2 * bitmap.height()) << "two square buttons side by side";
  EXPECT_EQ(gutter.ExpandButtons, bitmap) << "loaded at creation";
  const QRect button = gutter.ExpandButtonRect(0, 20, font);
  // The button takes one half of the bitmap, which holds the open and the collapsed picture.
  EXPECT_EQ(button.size(), QSize(bitmap.width() / 2, bitmap.height()));
  const QImage open = Paint(Line(0, 0)), shut = Paint(Line(0, 1));
  EXPECT_EQ(open.pixel(button.bottomLeft()), qRgb(255, 255, 255)) << "the bottom-left colour is transparent";
  EXPECT_EQ(open.pixel(button.center()), qRgb(0, 0, 0)) << "the minus";
  EXPECT_EQ(shut.pixel(button.center()), qRgb(0, 0, 0));
  // Two pixels above the centre there is ink only in the plus, which tells the two buttons apart;
  // the centre is black in both.
  const QPoint bar(button.center().x(), button.center().y() - 2);
  EXPECT_EQ(open.pixel(bar), qRgb(255, 255, 255));
  EXPECT_EQ(shut.pixel(bar), qRgb(0, 0, 0)) << "the plus's upright";

  // Without a bitmap the button is still drawn, and its rectangle has to be asked for again.
  gutter.ExpandButtons = QImage();
  EXPECT_TRUE(Inked(Paint(Line(0, 1)), gutter.ExpandButtonRect(0, 20, font))) << "\"+\" without a bitmap";
}

} // namespace
} // namespace zn
