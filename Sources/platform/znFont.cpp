/*
 * Converts between points and the stored negative pixel height: at 96 pixels per inch, 10 points
 * become -13, which reads back as 10.
 */
#include "platform/znFont.h"

namespace zn {

int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(int points) { FHeight = -MulDiv(points, FPixelsPerInch, 72); }

bool TFont::operator==(const TFont& other) const
{
  return FName == other.FName && FHeight == other.FHeight && FCharset == other.FCharset
      && FColor == other.FColor && FStyle == other.FStyle && FPitch == other.FPitch
      && FOrientation == other.FOrientation;
}

} // namespace zn
