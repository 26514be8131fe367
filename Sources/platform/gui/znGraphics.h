#pragma once
// Colours and fonts of the core types as Qt draws them. System colours are
// resolved against a palette at the moment of drawing, so a style that says
// "window text" follows the desktop theme.
#include "platform/znColors.h"
#include "platform/znFont.h"
#include <QColor>
#include <QFont>
#include <QPalette>

namespace zn {

// The palette entry a system colour stands for; false for an index with no
// meaning (such as 25) or for a colour that is no system colour.
bool SystemColorRole(TColor color, QPalette::ColorGroup& group, QPalette::ColorRole& role);

// clNone and clDefault have no colour of their own and give an invalid
// QColor; an unknown system colour index gives black.
QColor ColorToQColor(TColor color, const QPalette& palette);
QColor ColorToQColor(TColor color); // against the application palette
// The RGB value a colour draws with: system colours resolved, markers kept.
TColor ColorToRGB(TColor color);
// Alpha is dropped; an invalid QColor gives clNone.
TColor QColorToColor(const QColor& color);

// The charset has no counterpart in QFont (glyphs are found per script) and
// neither has the colour (it is the painter's pen) nor the orientation
// (drawing rotates the painter); they stay with the TFont.
QFont FontToQFont(const TFont& font);
// Name, height, style and pitch from the QFont; the rest from base.
TFont QFontToFont(const QFont& font, const TFont& base = TFont());

} // namespace zn
