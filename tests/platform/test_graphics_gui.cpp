/*
 * Checks the conversions of colours and fonts between the TColor and TFont types and their Qt
 * counterparts. System colours are looked up in a palette, either one passed in or that of the
 * application, while plain RGB values pass straight through. The font tests go from TFont to QFont
 * and back, where the sign of the height decides what it measures.
 */
#include "platform/gui/znGraphics.h"
#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Graphics, SystemColoursFollowThePalette)
{
  QPalette palette;
  // clGrayText reads the Text role of the Disabled group and clWindowText the same role of the
  // Active group, so a lookup that ignored the group would fail.
  const struct { TColor Color; QPalette::ColorGroup Group; QPalette::ColorRole Role; } cases[] = {
    {clWindow, QPalette::Active, QPalette::Base}, {clWindowText, QPalette::Active, QPalette::Text},
    {clHighlight, QPalette::Active, QPalette::Highlight},
    {clHighlightText, QPalette::Active, QPalette::HighlightedText},
    {clBtnFace, QPalette::Active, QPalette::Button}, {clBtnText, QPalette::Active, QPalette::ButtonText},
    {clGrayText, QPalette::Disabled, QPalette::Text}, {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
    {clInfoText, QPalette::Active, QPalette::ToolTipText}, {clBtnShadow, QPalette::Active, QPalette::Dark},
    {clBtnHighlight, QPalette::Active, QPalette::Light}, {cl3DDkShadow, QPalette::Active, QPalette::Shadow},
    {cl3DLight, QPalette::Active, QPalette::Midlight}, {clMenu, QPalette::Active, QPalette::Window},
    {clMenuText, QPalette::Active, QPalette::WindowText}, {clHotLight, QPalette::Active, QPalette::Link},
  };
  int shade = 0;
  // The first row gets 10, 20, 30, the second 15, 25, 35, and so on in steps of 5.
  for (const auto& c : cases) {
    // A distinct colour per role shows that the right entry is read.
    palette.setColor(c.Group, c.Role, QColor(10 + shade, 20 + shade, 30 + shade));
    EXPECT_EQ(ColorToQColor(c.Color, palette), QColor(10 + shade, 20 + shade, 30 + shade)) << ColorToString(c.Color).toStdString();
    shade += 5;
  }
  // Index 25 is the one gap between 0 and 30: it has no palette role, and its colour falls back to
  // black.
  for (int index = 0; index <= 30; ++index) {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    EXPECT_EQ(SystemColorRole(clSystemColor | index, group, role), index != 25) << index;
  }
  EXPECT_EQ(ColorToQColor(clSystemColor | 25, palette), QColor(Qt::black));
}

TEST(Graphics, ColourValuesConvertBothWays)
{
  EXPECT_EQ(ColorToQColor(RGB(1, 2, 3), QPalette()), QColor(1, 2, 3));
  EXPECT_EQ(QColorToColor(QColor(1, 2, 3, 4)), RGB(1, 2, 3));
  // clNone and clDefault both become an invalid QColor, so the way back can give only one of them,
  // which is clNone.
  EXPECT_FALSE(ColorToQColor(clNone).isValid());
  EXPECT_FALSE(ColorToQColor(clDefault).isValid());
  EXPECT_EQ(QColorToColor(QColor()), clNone);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  EXPECT_EQ(ColorToRGB(clWindow), QColorToColor(QGuiApplication::palette().color(QPalette::Base)));
}

TEST(Graphics, FontsConvertBothWays)
{
  TFont font;
  // A negative height is the character height in pixels, so -17 becomes a pixel size of 17.
  font.SetHeight(-17);
  font.SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
  font.SetPitch(fpFixed);
  font.SetColor(clRed);
  const QFont qfont = FontToQFont(font);
  EXPECT_EQ(qfont.family(), font.Name());
  EXPECT_EQ(qfont.pixelSize(), 17);
  EXPECT_TRUE(qfont.bold() && qfont.italic() && qfont.underline() && qfont.strikeOut() && qfont.fixedPitch());
  // A QFont holds no colour, so a result in clRed has to take it from the font passed second.
  EXPECT_TRUE(QFontToFont(qfont, font) == font);

  TFont plain;
  plain.SetStyle(fsItalic);
  EXPECT_FALSE(FontToQFont(plain).bold());
  EXPECT_TRUE(FontToQFont(plain).italic());

  QFont points(QStringLiteral("DejaVu Sans"));
  points.setPointSize(12);
  // 12 points are 16 pixels at 96 dots per inch: 12 * 96 / 72 = 16.
  EXPECT_EQ(QFontToFont(points).Height(), -16);
  EXPECT_EQ(QFontToFont(points).Size(), 12);

  TFont cell;
  cell.SetHeight(20); // the whole cell, not the character height
  const QFont cellFont = FontToQFont(cell);
  EXPECT_LT(cellFont.pixelSize(), 20);
  EXPECT_NEAR(QFontMetricsF(cellFont).height(), 20, 1.5);
}

} // namespace
} // namespace zn
