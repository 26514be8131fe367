// Styles: the style item and the four operations painting, export and the
// style cache combine styles with.
#include "syntax/znSyntAnal.h"

namespace zn {

namespace {

struct TStyleBit
{
  TFormatFlag Flag;
  TFontStyle Style;
};
constexpr TStyleBit StyleBits[] = {
  {ffBold, fsBold}, {ffItalic, fsItalic}, {ffUnderline, fsUnderline}, {ffStrikeOut, fsStrikeOut}};

// Copies the style bits that flags select from `from` into `to`.
TFontStyles CopyStyleBits(TFontStyles to, TFontStyles from, TFormatFlags flags)
{
  for (const TStyleBit& b : StyleBits)
    if (flags.testFlag(b.Flag))
      to.setFlag(b.Style, from.testFlag(b.Style));
  return to;
}

// Copies name, charset and size of `from` into `to` where flags select them.
void CopyFontFace(TFont& to, const TFont& from, TFormatFlags flags)
{
  if (flags.testFlag(ffFontName))
    to.SetName(from.Name());
  if (flags.testFlag(ffFontCharset))
    to.SetCharset(from.Charset());
  if (flags.testFlag(ffFontSize))
    to.SetHeight(from.Height());
}

} // namespace

int BorderLineWidth(TBorderLineType type)
{
  switch (type) {
  case blNone: return 0;
  case blSolid2:
  case blWavyLine: return 2;
  case blSolid3:
  case blDouble: return 3;
  default: return 1;
  }
}

TSyntaxFormat::TSyntaxFormat(TCollection* collection) : TSyntCollectionItem(collection) {}

void TSyntaxFormat::StyleChanged()
{
  Changed();
  if (OnChange)
    OnChange(this);
}

// Background for every type; the font colour unless only the background
// counts; the style bits beyond ftColor; face and size only for a custom
// font and only where the caller allows the font to change (the cell grid
// of an editor depends on it).
void TSyntaxFormat::ApplyTo(TCanvasState& canvas, bool allowFontChange) const
{
  if (!Enabled())
    return;
  if (FBgColor != clNone)
    canvas.BrushColor = FBgColor;
  if (FFormatType == ftBackGround)
    return;
  if (FFont.Color() != clNone)
    canvas.Font.SetColor(FFont.Color());
  if (FFormatType == ftColor)
    return;
  canvas.Font.SetStyle(CopyStyleBits(canvas.Font.Style(), FFont.Style(), FFormatFlags));
  if (FFormatType == ftCustomFont && allowFontChange)
    CopyFontFace(canvas.Font, FFont, FFormatFlags);
}

bool TSyntaxFormat::IsEqual(const TSyntaxFormat& other) const
{
  if (FBgColor != other.FBgColor || FFormatType != other.FFormatType || FFormatFlags != other.FFormatFlags
      || Hidden() != other.Hidden() || FReadOnly != other.FReadOnly || FChangeCase != other.FChangeCase
      || FVertAlignment != other.FVertAlignment)
    return false;
  if (FFormatType == ftBackGround)
    return true;
  if (FFont.Color() != other.FFont.Color())
    return false;
  if (FFormatType == ftColor)
    return true;
  if (FFont.Style() != other.FFont.Style())
    return false;
  if (FFormatType == ftFontAttr)
    return true;
  return !(FFormatFlags.testFlag(ffFontName) && FFont.Name() != other.FFont.Name())
         && !(FFormatFlags.testFlag(ffFontSize) && FFont.Height() != other.FFont.Height())
         && !(FFormatFlags.testFlag(ffFontCharset) && FFont.Charset() != other.FFont.Charset());
}

// Lays other over this style: other wins wherever it defines something.
void TSyntaxFormat::Merge(const TSyntaxFormat& other)
{
  const TFormatFlags of = other.FFormatFlags;
  if (of.testFlag(ffVertAlign))
    FVertAlignment = other.FVertAlignment;
  if (of.testFlag(ffHidden))
    FHidden = other.FHidden;
  if (of.testFlag(ffReadOnly))
    FReadOnly = other.FReadOnly;
  if (other.FBgColor != clNone)
    FBgColor = other.FBgColor;
  if (other.FChangeCase != ccNone)
    FChangeCase = other.FChangeCase;
  if (other.FFormatType != ftBackGround) {
    if (other.FFont.Color() != clNone)
      FFont.SetColor(other.FFont.Color());
    if (other.FFormatType != ftColor) {
      FFont.SetStyle(CopyStyleBits(FFont.Style(), other.FFont.Style(), of));
      if (other.FFormatType != ftFontAttr)
        CopyFontFace(FFont, other.FFont, of);
    }
  }
  FFormatFlags |= of;
  StyleChanged();
}

// Keeps what both styles agree on: a differing value loses its flag (or
// its colour, or its case conversion).
void TSyntaxFormat::Intersect(const TSyntaxFormat& other)
{
  TFormatFlags flags = FFormatFlags & other.FFormatFlags;
  FFormatType = std::min(FFormatType, other.FFormatType);
  const auto dropIf = [&flags](bool differs, TFormatFlag flag) {
    if (differs)
      flags &= ~TFormatFlags(flag);
  };
  dropIf(FVertAlignment != other.FVertAlignment, ffVertAlign);
  dropIf(FReadOnly != other.FReadOnly, ffReadOnly);
  dropIf(FHidden != other.FHidden, ffHidden);
  for (const TStyleBit& b : StyleBits)
    dropIf(FFont.Style().testFlag(b.Style) != other.FFont.Style().testFlag(b.Style), b.Flag);
  dropIf(FFont.Name().compare(other.FFont.Name(), Qt::CaseInsensitive) != 0, ffFontName);
  dropIf(FFont.Height() != other.FFont.Height(), ffFontSize);
  dropIf(FFont.Charset() != other.FFont.Charset(), ffFontCharset);
  FFormatFlags = flags;
  if (FChangeCase != other.FChangeCase)
    FChangeCase = ccNone;
  if (FBgColor != other.FBgColor)
    FBgColor = clNone;
  if (FFont.Color() != other.FFont.Color())
    FFont.SetColor(clNone);
  StyleChanged();
}

void TSyntaxFormat::Assign(const TPersistent& source)
{
  const auto* src = qobject_cast<const TSyntaxFormat*>(&source);
  if (!src) {
    TSyntCollectionItem::Assign(source);
    return;
  }
  TSyntCollectionItem::Assign(source);
  FFont = src->FFont;
  FBgColor = src->FBgColor;
  FVertAlignment = src->FVertAlignment;
  FFormatType = src->FFormatType;
  FHidden = src->FHidden;
  std::copy(std::begin(src->FBorderType), std::end(src->FBorderType), FBorderType);
  std::copy(std::begin(src->FBorderColor), std::end(src->FBorderColor), FBorderColor);
  FMultiLineBorder = src->FMultiLineBorder;
  FReadOnly = src->FReadOnly;
  FChangeCase = src->FChangeCase;
  FFormatFlags = src->FFormatFlags;
  StyleChanged();
}

} // namespace zn
