/*
 * Converts the core colours and fonts to Qt's and back. ColorToQColor takes out the two markers,
 * resolves system colours through a role table and a palette, and reads the rest as RGB;
 * ColorToRGB sends a system colour down that path and returns through QColorToColor. The two font
 * functions meet at pixel sizes, where a negative height is the character height and a positive
 * one the whole cell. Nothing is cached, so a changed palette shows at the next call.
 */
#include "platform/gui/znGraphics.h"
#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

namespace zn {

namespace {

// Group and role together pick one palette colour; the active and inactive captions, for example,
// differ only in the group.
struct TSystemRole
{
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

constexpr auto A = QPalette::Active;
constexpr auto I = QPalette::Inactive;
constexpr auto D = QPalette::Disabled;
// Marks an index without a colour. Its row has to stay in the table so that the rows after it keep
// their index.
constexpr auto kNoRole = QPalette::NoRole;

// Indexed by the system colour index.
constexpr TSystemRole kSystemRoles[] = {
  {A, QPalette::Midlight},        // 0 clScrollBar: the scroll bar track
  {A, QPalette::Window},          // 1 clBackground
  {A, QPalette::Highlight},       // 2 clActiveCaption
  {I, QPalette::Highlight},       // 3 clInactiveCaption
  {A, QPalette::Window},          // 4 clMenu
  {A, QPalette::Base},            // 5 clWindow: the background of text areas
  {A, QPalette::Shadow},          // 6 clWindowFrame
  {A, QPalette::WindowText},      // 7 clMenuText
  {A, QPalette::Text},            // 8 clWindowText
  {A, QPalette::HighlightedText}, // 9 clCaptionText
  {A, QPalette::Window},          // 10 clActiveBorder
  {I, QPalette::Window},          // 11 clInactiveBorder
  {A, QPalette::Dark},            // 12 clAppWorkSpace: behind MDI children
  {A, QPalette::Highlight},       // 13 clHighlight
  {A, QPalette::HighlightedText}, // 14 clHighlightText
  {A, QPalette::Button},          // 15 clBtnFace
  {A, QPalette::Dark},            // 16 clBtnShadow
  {D, QPalette::Text},            // 17 clGrayText: text as disabled controls show it
  {A, QPalette::ButtonText},      // 18 clBtnText
  {I, QPalette::HighlightedText}, // 19 clInactiveCaptionText
  {A, QPalette::Light},           // 20 clBtnHighlight
  {A, QPalette::Shadow},          // 21 cl3DDkShadow
  {A, QPalette::Midlight},        // 22 cl3DLight
  {A, QPalette::ToolTipText},     // 23 clInfoText
  {A, QPalette::ToolTipBase},     // 24 clInfoBk
  {A, kNoRole},                   // 25 has no meaning
  {A, QPalette::Link},            // 26 clHotLight
  {A, QPalette::Highlight},       // 27 clGradientActiveCaption
  {I, QPalette::Highlight},       // 28 clGradientInactiveCaption
  {A, QPalette::Highlight},       // 29 clMenuHighlight
  {A, QPalette::Window},          // 30 clMenuBar
};

} // namespace

bool SystemColorRole(TColor color, QPalette::ColorGroup& group, QPalette::ColorRole& role)
{
  // Bits 8 to 23 must be zero: a system colour with 0x0105 in its low bytes is refused, although
  // the lowest byte alone would be a known index.
  if (!IsSystemColor(color) || (uint32_t(color) & 0x00FFFF00u) != 0)
    return false;
  const int index = SystemColorIndex(color);
  // The table has 31 rows, so index 31 and up is refused like the empty row 25. The two outputs
  // are not written when the answer is false.
  if (index >= int(std::size(kSystemRoles)) || kSystemRoles[index].Role == kNoRole)
    return false;
  group = kSystemRoles[index].Group;
  role = kSystemRoles[index].Role;
  return true;
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
  // Taken out first, so a marker gives an invalid colour rather than black or an RGB value made of
  // its bits.
  if (color == clNone || color == clDefault)
    return {};
  if (IsSystemColor(color)) {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    // group and role start without a value and are read only when SystemColorRole has filled them.
    return SystemColorRole(color, group, role) ? palette.color(group, role) : QColor(Qt::black);
  }
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QColor ColorToQColor(TColor color)
{
  return ColorToQColor(color, QGuiApplication::palette());
}

TColor ColorToRGB(TColor color)
{
  return IsSystemColor(color) ? QColorToColor(ColorToQColor(color)) : color;
}

TColor QColorToColor(const QColor& color)
{
  if (!color.isValid())
    return clNone;
  // Converted once, so a colour held as HSV or CMYK gives all three channels from the same RGB
  // value.
  const QColor rgb = color.toRgb();
  return RGB(uint8_t(rgb.red()), uint8_t(rgb.green()), uint8_t(rgb.blue()));
}

QFont FontToQFont(const TFont& font)
{
  QFont result(font.Name());
  // A height of 0 enters neither branch and leaves the size at QFont's default.
  if (font.Height() < 0) {
    result.setPixelSize(-font.Height());
  } else if (font.Height() > 0) {
    // A positive height is the whole cell (ascent + descent): scale the
    // character height so the cell comes out at that size.
    result.setPixelSize(font.Height());
    // Measured at a trial size, then scaled: if height 20 gives a cell of 25, the size becomes 20
    // * 20 / 25 = 16 pixels, whose cell is about 20. The minimum of 1 matters because setPixelSize
    // does not accept 0.
    const qreal cell = QFontMetricsF(result).height();
    if (cell > 0)
      result.setPixelSize(std::max(1, int(std::lround(font.Height() * font.Height() / cell))));
  }
  const TFontStyles style = font.Style();
  result.setBold(style.testFlag(fsBold));
  result.setItalic(style.testFlag(fsItalic));
  result.setUnderline(style.testFlag(fsUnderline));
  result.setStrikeOut(style.testFlag(fsStrikeOut));
  if (font.Pitch() == fpFixed) {
    result.setFixedPitch(true);
    // The hint steers font matching to a fixed-width family when the named one is not installed.
    result.setStyleHint(QFont::Monospace);
  } else if (font.Pitch() == fpVariable) {
    result.setFixedPitch(false);
  }
  return result;
}

TFont QFontToFont(const QFont& font, const TFont& base)
{
  TFont result = base;
  result.SetName(font.family());
  // pixelSize is -1 for a font sized in points, which are then converted at base's resolution: 12
  // points at 96 pixels per inch give 16, stored as -16. The result is a character height either
  // way, so a cell height passed through FontToQFont does not come back as a positive number.
  if (font.pixelSize() > 0)
    result.SetHeight(-font.pixelSize());
  else
    result.SetHeight(-int(std::lround(font.pointSizeF() * base.PixelsPerInch() / 72.0)));
  TFontStyles style;
  style.setFlag(fsBold, font.bold());
  style.setFlag(fsItalic, font.italic());
  style.setFlag(fsUnderline, font.underline());
  style.setFlag(fsStrikeOut, font.strikeOut());
  result.SetStyle(style);
  // QFont answers only fixed or not, so fpVariable comes back as fpDefault.
  result.SetPitch(font.fixedPitch() ? fpFixed : fpDefault);
  return result;
}

} // namespace zn
