/*
 * Checks text measuring and drawing by painting onto in-memory images with one fixed font.
 * Expected sizes come from QFontMetricsF on the same image, while drawn text is judged by its
 * pixels: Drawn paints black on white, and Ink reduces the result to a box. Start positions count
 * from 1, and a count of -1 runs to the end of the text.
 */
#include "text/gui/znTextMeasure.h"
#include <QFontMetricsF>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

namespace zn {
namespace {

QFont MonoFont()
{
  // A fixed-width font lets an expected width be a character count times one advance.
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(20);
  return font;
}

QImage Blank(int width = 240, int height = 80)
{
  // This format has no alpha, so pixel() returns opaque colours that compare equal to qRgb white.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The bounding box of every non-white pixel.
QRect Ink(const QImage& image)
{
  // Starts null: uniting it with the first pixel gives that pixel, and an image without ink leaves
  // it empty.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255))
        box |= QRect(x, y, 1, 1);
  return box;
}

QImage Drawn(const QString& text, int start, int count)
{
  QImage image = Blank();
  QPainter painter(&image);
  painter.setFont(MonoFont());
  painter.setPen(Qt::black);
  DrawTextAt(painter, QPointF(10, 20), text, start, count);
  return image;
}

TEST(TextMeasure, ExtentOfAPartCountsItsCharacters)
{
  QImage image = Blank();
  QPainter painter(&image);
  painter.setFont(MonoFont());
  const QFontMetricsF metrics(MonoFont(), &image);
  const qreal advance = metrics.horizontalAdvance(u'a');
  const struct { const char* Text; int Start, Count; const char* Part; } cases[] = {
    {"abcdef", 1, -1, "abcdef"}, {"abcdef", 2, 3, "bcd"}, {"abcdef", 3, -1, "cdef"},
    {"abcdef", 5, 10, "ef"}, {"abcdef", 7, 1, ""}, {"abcdef", 2, 0, ""},
    {"&a&&b", 1, -1, "&a&&b"}, // no "&" prefix processing
  };
  for (const auto& c : cases) {
    const QString text = QString::fromLatin1(c.Text);
    EXPECT_EQ(TextPart(text, c.Start, c.Count).toString(), QString::fromLatin1(c.Part)) << c.Text << c.Start;
    const QSizeF extent = TextExtent(painter, text, c.Start, c.Count);
    EXPECT_DOUBLE_EQ(extent.width(), advance * qreal(qstrlen(c.Part))) << c.Text << c.Start;
    // Parts with no characters still measure a full line height.
    EXPECT_DOUBLE_EQ(extent.height(), metrics.height());
  }
  // Without start and count the whole text is measured, so "abc" must equal "xabc" from its second
  // character.
  EXPECT_EQ(TextExtent(painter, u"abc"), TextExtent(painter, u"xabc", 2, -1));
}

TEST(TextMeasure, ExtentUsesThePaintersDevice)
{
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  // A point size, unlike a pixel size, grows with the device's resolution, which is doubled below.
  font.setPointSize(12);
  QImage screen = Blank();
  QImage fine = Blank();
  fine.setDotsPerMeterX(screen.dotsPerMeterX() * 2);
  fine.setDotsPerMeterY(screen.dotsPerMeterY() * 2);
  QPainter onScreen(&screen);
  QPainter onFine(&fine);
  onScreen.setFont(font);
  onFine.setFont(font);
  const qreal ratio = TextExtent(onFine, u"abcdefgh").width() / TextExtent(onScreen, u"abcdefgh").width();
  // The tolerance leaves room for advances rounded to the pixel grid.
  EXPECT_NEAR(ratio, 2.0, 0.1);
}

TEST(TextMeasure, DrawingPlacesTheCellsTopLeftAtThePoint)
{
  const QImage image = Drawn(QStringLiteral("Hg"), 1, -1);
  const QRect ink = Ink(image);
  const QFontMetricsF metrics(MonoFont(), &image);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 10);
  EXPECT_GE(ink.top(), 20);
  EXPECT_LE(ink.right(), 10 + metrics.horizontalAdvance(QStringLiteral("Hg")));
  EXPECT_LE(ink.bottom(), 20 + metrics.height());
  // The capital reaches up to near the top of the cell.
  EXPECT_LT(ink.top(), 20 + metrics.ascent() - metrics.capHeight() + 2);

  // Characters before the start must not shift the drawn part: "cd" has to land on the same pixels
  // either way.
  EXPECT_EQ(Drawn(QStringLiteral("xxcdyy"), 3, 2), Drawn(QStringLiteral("cd"), 1, -1));
  EXPECT_NE(Drawn(QStringLiteral("&a"), 1, -1), Drawn(QStringLiteral("a"), 1, -1));
  // Position 4 is just past the three characters, so nothing is drawn.
  EXPECT_TRUE(Ink(Drawn(QStringLiteral("abc"), 4, -1)).isEmpty());
}

} // namespace
} // namespace zn
