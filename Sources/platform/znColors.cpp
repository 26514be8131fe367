/*
 * Converts colours to text and back. Both directions search one table of names: writing looks for
 * the value and falls back to a decimal number, while reading looks for the name, ignoring case
 * and surrounding white space, and then tries the text as a number. A number written by
 * ColorToString reads back as the same value. StringToColor turns the empty result of
 * TryStringToColor into an exception, so a caller chooses how failure reaches it.
 */
#include "platform/znColors.h"
#include "platform/znException.h"
#include <limits>

namespace zn {

namespace {

struct TColorName { TColor Color; const char* Name; };

// The searches stop at the first match, so if two entries shared a value, the earlier name would
// be the one written.
constexpr TColorName kColorNames[] = {
  {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
  {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
  {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
  {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
  {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
  {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
  {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
  {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
  {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
  {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
  {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
  {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
  {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
  {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
  {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
  {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
  {clGradientActiveCaption, "clGradientActiveCaption"},
  {clGradientInactiveCaption, "clGradientInactiveCaption"},
  {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
};

// Decimal values are signed 32-bit (system colours are negative then);
// hexadecimal ones are bit patterns of up to eight digits.
std::optional<TColor> ParseInteger(const QString& text)
{
  bool ok = false;
  if (text.startsWith(u'$')) {
    const QStringView digits = QStringView(text).mid(1);
    // Eight hexadecimal digits fill 32 bits, so longer input is refused. Signs are ruled out here
    // because toUInt would accept a leading plus.
    if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
      return std::nullopt;
    const uint value = digits.toUInt(&ok, 16);
    // The bits are taken over unchanged: "$FF000008" becomes -16777208.
    return ok ? std::optional<TColor>(TColor(value)) : std::nullopt;
  }
  const qlonglong value = text.toLongLong(&ok, 10);
  // Parsing in 64 bits first lets an oversized number be refused instead of wrapped: "4294967295"
  // fails, though "$FFFFFFFF" gives -1.
  if (!ok || value < std::numeric_limits<TColor>::min() || value > std::numeric_limits<TColor>::max())
    return std::nullopt;
  return TColor(value);
}

} // namespace

QString ColorToString(TColor color)
{
  for (const auto& entry : kColorNames)
    if (entry.Color == color)
      return QString::fromLatin1(entry.Name);
  return QString::number(color);
}

std::optional<TColor> TryStringToColor(const QString& text)
{
  const QString trimmed = text.trimmed();
  for (const auto& entry : kColorNames)
    if (trimmed.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0)
      return entry.Color;
  return ParseInteger(trimmed);
}

TColor StringToColor(const QString& text)
{
  if (const auto color = TryStringToColor(text))
    return *color;
  throw EConvertError(QStringLiteral("\"%1\" is not a valid colour value").arg(text));
}

} // namespace zn
