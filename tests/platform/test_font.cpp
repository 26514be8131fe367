/*
 * Checks how a font value keeps its attributes and converts between point size and pixel height.
 * Height is negative for a character height and positive for a cell height, and the conversion
 * depends on the font's own pixels per inch. MulDiv supplies the rounding that such conversions
 * need.
 */
#include "platform/znFont.h"
#include <functional>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Font, DefaultsAreTenPointDejaVuSansMono)
{
  const TFont font;
  EXPECT_EQ(font.Name(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(font.Size(), 10);
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font.Color(), clWindowText);
  EXPECT_EQ(font.Style(), TFontStyles());
  EXPECT_EQ(font.Pitch(), fpDefault);
  EXPECT_EQ(font.Orientation(), 0);
}

TEST(Font, SizeAndHeightFollowPixelsPerInch)
{
  // The height is minus size times pixels per inch over 72, rounded: 10 points at 120 give 16.67,
  // so -17. The way back gives 17 * 72 / 120 = 10.2, so 10 again.
  const struct { int Ppi, Size, Height; } cases[] = {
    {96, 10, -13}, {96, 8, -11}, {96, 9, -12}, {96, 12, -16}, {120, 10, -17}, {72, 10, -10}, {144, 7, -14},
  };
  for (const auto& c : cases) {
    TFont font;
    font.SetPixelsPerInch(c.Ppi);
    font.SetSize(c.Size);
    EXPECT_EQ(font.Height(), c.Height) << c.Ppi << " " << c.Size;
    font.SetHeight(c.Height);
    EXPECT_EQ(font.Size(), c.Size) << c.Ppi << " " << c.Height;
  }
  TFont cell;
  cell.SetHeight(16); // a positive height is a cell height and gives a negative size
  // 16 * 72 / 96 is 12, with the sign turned round.
  EXPECT_EQ(cell.Size(), -12);
}

TEST(Font, MulDivRoundsHalfAwayFromZero)
{
  // Halves move away from zero on either side: 5 / -2 is -2.5 and becomes -3. A zero divisor
  // yields 0.
  const struct { int N, Num, Den, Result; } cases[] = {
    {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, 2, 2}, {5, 1, -2, -3}, {-5, 1, -2, 3}, {1, 1, 3, 0},
    {2000000000, 3, 4, 1500000000}, // the product does not overflow
    {7, 1, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.N, c.Num, c.Den), c.Result) << c.N << "*" << c.Num << "/" << c.Den;
}

TEST(Font, EveryAttributeTakesPartInEqualityExceptPixelsPerInch)
{
  const std::function<void(TFont&)> changes[] = {
    [](TFont& f) { f.SetName(QStringLiteral("DejaVu Sans")); },
    [](TFont& f) { f.SetHeight(-14); },
    [](TFont& f) { f.SetCharset(RUSSIAN_CHARSET); },
    [](TFont& f) { f.SetColor(clRed); },
    [](TFont& f) { f.SetStyle(fsBold | fsStrikeOut); },
    [](TFont& f) { f.SetPitch(fpFixed); },
    [](TFont& f) { f.SetOrientation(900); },
  };
  for (const auto& change : changes) {
    TFont font;
    change(font);
    EXPECT_FALSE(font == TFont());
    TFont same = font;
    EXPECT_TRUE(same == font);
  }
  TFont printer;
  // A new resolution leaves the stored height alone, so the font still equals a default one.
  printer.SetPixelsPerInch(600);
  EXPECT_TRUE(printer == TFont());
  EXPECT_EQ(printer.Height(), TFont().Height());
}

} // namespace
} // namespace zn
