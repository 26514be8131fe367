// The formatted text renderer: the code table of the line format, the
// measures of lines and columns, and what drawing puts on the canvas.
#include "output/znComplRend.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// A renderer on an image canvas with three styles (red, bold on a green
// background, blue) and two pictures (10 x 20 and 4 x 4).
struct RenderFixture
{
  QImage Page{400, 60, QImage::Format_RGB32};
  QPainter Canvas;
  TStylesCollection Styles;
  std::vector<QImage> Images{QImage(10, 20, QImage::Format_RGB32), QImage(4, 4, QImage::Format_RGB32)};
  TComplexRender Render;

  RenderFixture()
  {
    Page.fill(Qt::white);
    Canvas.begin(&Page);
    Canvas.setPen(Qt::black);
    Canvas.setBrush(Qt::white);
    Images[0].fill(Qt::magenta);
    Images[1].fill(Qt::cyan);
    AddStyle(clRed, clNone, ftColor);
    AddStyle(clBlack, clLime, ftFontAttr);
    AddStyle(clBlue, clNone, ftColor);
    Render.SetCanvas(&Canvas);
    Render.SetStyles(&Styles);
    Render.SetImages(&Images);
  }

  TSyntaxFormat* AddStyle(TColor text, TColor background, TFormatType type)
  {
    TSyntaxFormat* f = Styles.Add();
    TFont font = f->Font();
    font.SetColor(text);
    if (background == clLime)
      font.SetStyle(TFontStyles(fsBold));
    f->SetFont(font);
    f->SetBgColor(background);
    f->SetFormatType(type);
    return f;
  }

  int Width(const QString& text, TFontStyles style = {}) const
  {
    TFont font = Render.Font();
    font.SetStyle(style);
    return QFontMetrics(FontToQFont(font), Canvas.device()).horizontalAdvance(text);
  }
  int WHeight() const { return QFontMetrics(FontToQFont(Render.Font()), Canvas.device()).height(); }

  // The leftmost column in rows top..bottom holding a pixel of color
  // (ink: any dark pixel).
  int LeftmostOf(QRgb color, int top, int bottom, int from = 0) const
  {
    const bool ink = color == kInk;
    for (int x = from; x < Page.width(); ++x)
      for (int y = top; y < bottom; ++y)
        if (ink ? qGray(Page.pixel(x, y)) < 128 : Page.pixel(x, y) == color)
          return x;
    return -1;
  }
  static constexpr QRgb kInk = 0;
  bool Has(QRgb color) const { return LeftmostOf(color, 0, Page.height()) >= 0; }
};

// One element as a test spells it: T text, I image, S style, | separator.
QString Describe(const TLineRec* line)
{
  if (!line)
    return QStringLiteral("<none>");
  QStringList parts;
  for (const TElemRec& e : line->Elements) {
    if (e.Separator != TElemRec::sNone)
      parts << QStringLiteral("|%1").arg(int(e.Separator));
    else if (e.External)
      parts << QStringLiteral("X(%1,%2,%3)").arg(e.Text).arg(e.StyleIndex).arg(e.ImageIndex);
    else if (e.ImageIndex >= 0)
      parts << QStringLiteral("I%1").arg(e.ImageIndex);
    else if (e.StyleIndex >= 0)
      parts << QStringLiteral("S%1").arg(e.StyleIndex);
    else
      parts << QStringLiteral("T(%1)").arg(e.Text);
  }
  return parts.join(u' ');
}

struct CodeCase
{
  const char16_t* Line;
  const char* Expected;
};

class RenderCodes : public ::testing::TestWithParam<CodeCase>
{};

TEST_P(RenderCodes, ParsesIntoElements)
{
  RenderFixture f;
  f.Render.SetLines({QString::fromUtf16(GetParam().Line)});
  EXPECT_EQ(Describe(f.Render.ParsedLine(0)), QString::fromLatin1(GetParam().Expected)) << GetParam().Expected;
}

INSTANTIATE_TEST_SUITE_P(
  Table, RenderCodes,
  ::testing::Values(CodeCase{u"a\\\\b", "T(a\\b)"}, CodeCase{u"abc\\S1", "T(abc)"},
                    CodeCase{u"\\S2\\Print\\T\\\\S0\\procedure", "S2 T(Print) |1 S0 T(procedure)"},
                    CodeCase{u"\\s3\\x\\i1\\y", "S3 T(x) I1 T(y)"}, CodeCase{u"\\TC\\a\\TR\\b\\TX\\c\\T\\", "|2 T(a) |3 T(b) |1 T(c) |1"},
                    CodeCase{u"\\tc\\a", "|1 T(a)"}, CodeCase{u"\\Sx\\a\\I\\b\\Q7\\c\\\\", "T(a) T(b) T(c\\)"},
                    CodeCase{u"\\S9\\a", "S9 T(a)"}, CodeCase{u"\\I5\\", "I5"}, CodeCase{u"a\\X\\b", "T(a) T(b)"},
                    CodeCase{u"\\\\", "T(\\)"}, CodeCase{u"", ""}, CodeCase{u"x\\", "T(x)"}));

TEST(RenderCodes, NeedTheirListsAndCallback)
{
  RenderFixture f;
  f.Render.SetStyles(nullptr);
  f.Render.SetImages(nullptr);
  f.Render.SetLines({QStringLiteral("\\S1\\a\\I0\\b\\X\\")});
  EXPECT_EQ(Describe(f.Render.ParsedLine(0)), QStringLiteral("T(a) T(b)"));
  std::vector<std::pair<int, int>> asked;
  f.Render.OnExternalElement = [&](int line, int ordinal, QString& text, int& style, int& image) {
    asked.emplace_back(line, ordinal);
    text = QStringLiteral("ext%1").arg(ordinal);
    style = 0;
    image = -1;
  };
  f.Render.SetLines({QStringLiteral("a"), QStringLiteral("\\X\\\\X\\")});
  EXPECT_EQ(Describe(f.Render.ParsedLine(1)), QStringLiteral("X(ext0,0,-1) X(ext1,0,-1)"));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));
}

TEST(RenderMeasures, TextImagesAndEmptyLines)
{
  RenderFixture f;
  f.Render.SetLines({QString(), QStringLiteral("ab"), QStringLiteral("\\I0\\ab"), QStringLiteral("abc\\S1"),
                     QStringLiteral("\\S2\\ab"), QStringLiteral("\\I1\\")});
  EXPECT_EQ(f.Render.LineHeight(0), f.WHeight());
  EXPECT_EQ(f.Render.LineWidth(0), 0);
  EXPECT_EQ(f.Render.LineWidth(1), f.Width(QStringLiteral("ab")) + 1);
  EXPECT_EQ(f.Render.LineWidth(2), 10 + 2 + f.Width(QStringLiteral("ab")) + 1);
  EXPECT_EQ(f.Render.LineHeight(2), std::max(21, f.WHeight()));
  EXPECT_EQ(f.Render.LineWidth(3), f.Width(QStringLiteral("abc")) + 1);
  // A bold style measures its text in bold.
  EXPECT_EQ(f.Render.LineWidth(4), f.Width(QStringLiteral("ab"), TFontStyles(fsBold)) + 1);
  // A line of a small picture only is as high as the picture.
  EXPECT_EQ(f.Render.LineHeight(5), 5);
  EXPECT_EQ(f.Render.LineHeight(6), TComplexRender::kOutsideLineHeight);
  EXPECT_EQ(f.Render.LineWidth(6), 0);
  int total = 0;
  for (int i = 0; i < 6; ++i)
    total += f.Render.LineHeight(i);
  EXPECT_EQ(f.Render.TotalHeight(), total);
}

TEST(RenderMeasures, PlainModeIgnoresCodes)
{
  RenderFixture f;
  const QString line = QStringLiteral("\\S1\\ab");
  f.Render.SetLines({line});
  f.Render.SetFormatted(false);
  EXPECT_EQ(f.Render.ParsedLine(0), nullptr);
  EXPECT_EQ(f.Render.LineWidth(0), f.Width(line));
  EXPECT_EQ(f.Render.LineHeight(0), f.WHeight());
}

TEST(RenderMeasures, CacheFollowsLinesAndSettings)
{
  RenderFixture f;
  f.Render.SetLines({QStringLiteral("\\I0\\")});
  EXPECT_EQ(f.Render.LineWidth(0), 12);
  f.Render.SetLines({QStringLiteral("\\I1\\")});
  EXPECT_EQ(f.Render.LineWidth(0), 6);
  std::vector<QImage> wide{QImage(30, 3, QImage::Format_RGB32), QImage(7, 3, QImage::Format_RGB32)};
  f.Render.SetImages(&wide);
  EXPECT_EQ(f.Render.LineWidth(0), 9);
  // An image code beyond the list still takes its 2 pixels.
  f.Render.SetLines({QStringLiteral("\\I7\\")});
  EXPECT_EQ(f.Render.LineWidth(0), 2);
}

TEST(RenderColumns, ShareStartsAcrossLines)
{
  RenderFixture f;
  f.Render.SetLines({QStringLiteral("x\\T\\yyyy"), QStringLiteral("xxxxxxxx\\T\\y")});
  f.Render.Recalculate();
  const int first = f.Width(QStringLiteral("xxxxxxxx")) + 1 + 8;
  ASSERT_EQ(f.Render.ColumnWidths().size(), 2u);
  EXPECT_EQ(f.Render.ColumnWidths()[0], first);
  EXPECT_EQ(f.Render.ColumnWidths()[1], f.Width(QStringLiteral("yyyy")) + 1 + 8);
  EXPECT_EQ(f.Render.TotalWidth(), f.Render.ColumnWidths()[0] + f.Render.ColumnWidths()[1]);
  // Both second columns start at the same x.
  f.Render.Draw(0, QRect(5, 0, 300, 20), false);
  f.Render.Draw(1, QRect(5, 30, 300, 20), false);
  const int row0 = f.LeftmostOf(RenderFixture::kInk, 0, 20, 5 + first - 2);
  const int row1 = f.LeftmostOf(RenderFixture::kInk, 30, 50, 5 + first - 2);
  EXPECT_GE(row0, 5 + first);
  EXPECT_EQ(row0, row1);
}

TEST(RenderColumns, WidthsDependOnLineOrder)
{
  // Pictures make contents of exactly 40 and 45 pixels.
  struct Case { int First, Second, Expected; };
  for (const Case c : {Case{38, 43, 48}, Case{43, 38, 53}}) {
    RenderFixture f;
    std::vector<QImage> pics{QImage(c.First, 2, QImage::Format_RGB32), QImage(c.Second, 2, QImage::Format_RGB32)};
    f.Render.SetImages(&pics);
    f.Render.SetLines({QStringLiteral("\\I0\\\\T\\a"), QStringLiteral("\\I1\\\\T\\a")});
    f.Render.Recalculate();
    EXPECT_EQ(f.Render.ColumnWidths().at(0), c.Expected) << c.First << " then " << c.Second;
  }
}

TEST(RenderColumns, VisibleListAndOffSwitch)
{
  RenderFixture f;
  f.Render.SetLines({QStringLiteral("aaaaaaaaaaaa\\T\\b"), QStringLiteral("a\\T\\b"), QStringLiteral("aa")});
  f.Render.ClearVisible();
  f.Render.AddVisible(2);
  f.Render.AddVisible(1);
  EXPECT_EQ(f.Render.Count(), 2);
  EXPECT_EQ(f.Render.SourceIndex(0), 2);
  EXPECT_EQ(f.Render.LineWidth(0), f.Width(QStringLiteral("aa")) + 1);
  // Only the lines in view size the columns.
  EXPECT_EQ(f.Render.TotalWidth(), f.Width(QStringLiteral("aa")) + 1 + 8 + f.Width(QStringLiteral("b")) + 1 + 8);
  f.Render.ShowAll();
  EXPECT_EQ(f.Render.Count(), 3);
  EXPECT_EQ(f.Render.TotalWidth(),
            f.Width(QStringLiteral("aaaaaaaaaaaa")) + 1 + 8 + f.Width(QStringLiteral("b")) + 1 + 8);
  f.Render.SetWithColumns(false);
  EXPECT_TRUE(f.Render.ColumnWidths().empty());
  EXPECT_EQ(f.Render.TotalWidth(), f.Render.LineWidth(0));
}

TEST(RenderDraw, AlignsColumnsBeyondTheWidths)
{
  RenderFixture f;
  // The first line sets a wide second column; the right-aligned content
  // of the second line ends at its column's end minus ColumnSpace.
  f.Render.SetLines({QStringLiteral("a\\T\\mmmmmmmmmm"), QStringLiteral("a\\TR\\\\I1\\"), QStringLiteral("a\\TC\\\\I1\\"),
                     QStringLiteral("a\\T\\b\\T\\\\I1\\")});
  // The columns are sized over the first three lines only.
  f.Render.ClearVisible();
  for (int i = 0; i < 3; ++i)
    f.Render.AddVisible(i);
  f.Render.Recalculate();
  f.Render.AddVisible(3);
  const std::vector<int> w = f.Render.ColumnWidths();
  ASSERT_EQ(w.size(), 2u);
  const QRgb cyan = qRgb(0, 255, 255);
  f.Render.Draw(1, QRect(0, 0, 400, 15), false);
  EXPECT_EQ(f.LeftmostOf(cyan, 0, 15), w[0] + (w[1] - 6 - 8) + 1);
  f.Render.Draw(2, QRect(0, 15, 400, 15), false);
  EXPECT_EQ(f.LeftmostOf(cyan, 15, 30), w[0] + (w[1] - 6 - 8) / 2 + 1);
  // A third column has no width of its own: it follows the second one.
  f.Render.Draw(3, QRect(0, 30, 400, 15), false);
  EXPECT_EQ(f.LeftmostOf(cyan, 30, 45), w[0] + w[1] + 1);
}

TEST(RenderDraw, StylesColoursAndSelection)
{
  RenderFixture f;
  f.Render.SetLines({QStringLiteral("\\S1\\ab"), QStringLiteral("\\S2\\ab"), QStringLiteral("\\S9\\ab"), QStringLiteral("ab")});
  f.Render.Draw(0, QRect(0, 0, 200, 20), false);
  EXPECT_TRUE(f.Has(qRgb(255, 0, 0)));
  // The background of a style shows behind its text.
  f.Render.Draw(1, QRect(0, 20, 200, 20), false);
  EXPECT_GE(f.LeftmostOf(qRgb(0, 255, 0), 20, 40), 0);

  // A selected row keeps the canvas colours.
  RenderFixture s;
  s.Canvas.setPen(QColor(Qt::blue));
  s.Canvas.setBrush(QColor(Qt::yellow));
  s.Render.SetLines({QStringLiteral("\\S1\\ab\\S2\\cd")});
  s.Render.Draw(0, QRect(0, 0, 200, 20), true);
  EXPECT_FALSE(s.Has(qRgb(255, 0, 0)));
  EXPECT_FALSE(s.Has(qRgb(0, 255, 0)));
  EXPECT_TRUE(s.Has(qRgb(255, 255, 0)));
  // Drawing leaves the canvas as it found it.
  EXPECT_EQ(s.Canvas.pen().color(), QColor(Qt::blue));
  EXPECT_EQ(s.Canvas.brush().color(), QColor(Qt::yellow));

  // A style number beyond the list changes nothing.
  RenderFixture a, b;
  a.Render.SetLines({QStringLiteral("\\S9\\ab")});
  b.Render.SetLines({QStringLiteral("ab")});
  a.Render.Draw(0, QRect(3, 3, 200, 20), false);
  b.Render.Draw(0, QRect(3, 3, 200, 20), false);
  EXPECT_EQ(a.Page, b.Page);
}

TEST(RenderDraw, PicturesAndLinesOutside)
{
  RenderFixture f;
  f.Render.SetLines({QStringLiteral("\\I0\\\\I7\\\\I1\\")});
  f.Render.Draw(0, QRect(10, 5, 200, 30), false);
  EXPECT_EQ(f.LeftmostOf(qRgb(255, 0, 255), 0, 60), 11);
  EXPECT_EQ(f.Page.pixel(11, 6), qRgb(255, 0, 255));
  // The image out of range still advanced by 2.
  EXPECT_EQ(f.LeftmostOf(qRgb(0, 255, 255), 0, 60), 10 + 12 + 2 + 1);
  const QImage before = f.Page;
  f.Render.Draw(1, QRect(0, 0, 200, 30), false);
  EXPECT_EQ(f.Page, before);
}

} // namespace
