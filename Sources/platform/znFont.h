#pragma once
// A font as styles and settings describe it, independent of any drawing
// system: converted to a QFont only where text is drawn (znGraphics).
//
// Height is the character height in pixels, stored negative (a positive
// height would mean the whole cell including internal leading). Size is
// points and is derived from Height through PixelsPerInch:
// Height = -round(Size * PixelsPerInch / 72).
#include "platform/znColors.h"
#include <QFlags>
#include <QObject>
#include <QString>
#include <cstdint>

namespace zn {

// The enumerations live in their own meta-object namespace so that streams
// spell them by name; they are used as members of zn.
namespace FontTypes {
Q_NAMESPACE
enum TFontStyle : uint8_t { fsBold = 0x01, fsItalic = 0x02, fsUnderline = 0x04, fsStrikeOut = 0x08 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)
} // namespace FontTypes
using namespace FontTypes;
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset MAC_CHARSET = 77;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset HANGEUL_CHARSET = 129;
constexpr TFontCharset JOHAB_CHARSET = 130;
constexpr TFontCharset GB2312_CHARSET = 134;
constexpr TFontCharset CHINESEBIG5_CHARSET = 136;
constexpr TFontCharset GREEK_CHARSET = 161;
constexpr TFontCharset TURKISH_CHARSET = 162;
constexpr TFontCharset HEBREW_CHARSET = 177;
constexpr TFontCharset ARABIC_CHARSET = 178;
constexpr TFontCharset BALTIC_CHARSET = 186;
constexpr TFontCharset RUSSIAN_CHARSET = 204;
constexpr TFontCharset THAI_CHARSET = 222;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset OEM_CHARSET = 255;

// number * numerator / denominator rounded half away from zero, computed
// in 64 bits; 0 when denominator is 0.
constexpr int MulDiv(int number, int numerator, int denominator)
{
  if (denominator == 0)
    return 0;
  const int64_t product = int64_t(number) * numerator;
  const int64_t half = (denominator > 0 ? denominator : -int64_t(denominator)) / 2;
  // Moving the product away from zero by half makes the truncating division round.
  return int((product < 0 ? product - half : product + half) / denominator);
}

// The screen resolution fonts are sized for unless told otherwise.
constexpr int kDefaultPixelsPerInch = 96;

// Streams write Charset, Color, Height, Name and Style always, Orientation
// and Pitch when not default (in name order); Size follows from Height and is not stored.
class TFont
{
  Q_GADGET
  Q_PROPERTY(zn::TFontCharset Charset READ Charset WRITE SetCharset STORED true)
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_PROPERTY(int Height READ Height WRITE SetHeight STORED true)
  Q_PROPERTY(QString Name READ Name WRITE SetName STORED true)
  Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation STORED true)
  Q_CLASSINFO("default:Orientation", "0")
  Q_PROPERTY(zn::TFontPitch Pitch READ Pitch WRITE SetPitch STORED true)
  Q_CLASSINFO("default:Pitch", "fpDefault")
  Q_PROPERTY(zn::TFontStyles Style READ Style WRITE SetStyle STORED true)

public:
  // DejaVu Sans Mono at 10 points: an editor font must be fixed-pitch, and
  // this one is installed with the program's dependencies on every Linux
  // system it targets, so the default looks the same everywhere.
  static constexpr const char* kDefaultName = "DejaVu Sans Mono";
  static constexpr int kDefaultSize = 10;

  TFont() = default;

  const QString& Name() const { return FName; }
  void SetName(const QString& name) { FName = name; }
  int Height() const { return FHeight; }
  void SetHeight(int height) { FHeight = height; }
  int Size() const;
  void SetSize(int points);
  int PixelsPerInch() const { return FPixelsPerInch; }
  // Keeps Height (the pixels are what is drawn); Size follows.
  void SetPixelsPerInch(int ppi) { FPixelsPerInch = ppi > 0 ? ppi : kDefaultPixelsPerInch; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset) { FCharset = charset; }
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style) { FStyle = style; }
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch pitch) { FPitch = pitch; }
  // Escapement in tenths of a degree, counter-clockwise.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int tenths) { FOrientation = tenths; }

  // Equal when they draw the same: PixelsPerInch only converts Size and
  // takes no part.
  bool operator==(const TFont& other) const;

private:
  QString FName = QString::fromLatin1(kDefaultName);
  int FPixelsPerInch = kDefaultPixelsPerInch;
  int FHeight = -MulDiv(kDefaultSize, kDefaultPixelsPerInch, 72);
  TFontCharset FCharset = DEFAULT_CHARSET;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  int FOrientation = 0;
};

} // namespace zn
