/*
 * Checks the conversion between colour values and their text in both directions. A table of names
 * and stored numbers drives the round trip; further cases cover values without a name, other
 * accepted spellings and text that must be refused. Red sits in the low byte, and system colours
 * carry 0xFF in the top byte with an index below, which makes them negative as a signed TColor.
 */
#include "platform/znColors.h"
#include "platform/znException.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

// Value is 64 bits wide so that system colours stay positive here and can be compared with kSys;
// as a TColor they would be negative.
struct TNamedColor { const char* Name; int64_t Value; };

// The values as library files store them; system colours are 0xFF000000 + index.
constexpr int64_t kSys = 0xFF000000;
// Index 25 is absent on purpose of the numbering: the next test uses it as a system colour without
// a name.
const TNamedColor kNamedColors[] = {
  {"clBlack", 0}, {"clMaroon", 128}, {"clGreen", 32768}, {"clOlive", 32896},
  {"clNavy", 8388608}, {"clPurple", 8388736}, {"clTeal", 8421376}, {"clGray", 8421504},
  {"clSilver", 12632256}, {"clRed", 255}, {"clLime", 65280}, {"clYellow", 65535},
  {"clBlue", 16711680}, {"clFuchsia", 16711935}, {"clAqua", 16776960}, {"clWhite", 16777215},
  {"clMoneyGreen", 12639424}, {"clSkyBlue", 15780518}, {"clCream", 15793151},
  {"clMedGray", 10789024}, {"clNone", 536870911}, {"clDefault", 536870912},
  {"clScrollBar", kSys + 0}, {"clBackground", kSys + 1}, {"clActiveCaption", kSys + 2},
  {"clInactiveCaption", kSys + 3}, {"clMenu", kSys + 4}, {"clWindow", kSys + 5},
  {"clWindowFrame", kSys + 6}, {"clMenuText", kSys + 7}, {"clWindowText", kSys + 8},
  {"clCaptionText", kSys + 9}, {"clActiveBorder", kSys + 10}, {"clInactiveBorder", kSys + 11},
  {"clAppWorkSpace", kSys + 12}, {"clHighlight", kSys + 13}, {"clHighlightText", kSys + 14},
  {"clBtnFace", kSys + 15}, {"clBtnShadow", kSys + 16}, {"clGrayText", kSys + 17},
  {"clBtnText", kSys + 18}, {"clInactiveCaptionText", kSys + 19}, {"clBtnHighlight", kSys + 20},
  {"cl3DDkShadow", kSys + 21}, {"cl3DLight", kSys + 22}, {"clInfoText", kSys + 23},
  {"clInfoBk", kSys + 24}, {"clHotLight", kSys + 26}, {"clGradientActiveCaption", kSys + 27},
  {"clGradientInactiveCaption", kSys + 28}, {"clMenuHighlight", kSys + 29}, {"clMenuBar", kSys + 30},
};

TEST(Colors, EveryNameRoundTripsWithItsStoredValue)
{
  for (const auto& entry : kNamedColors) {
    // Going through uint32_t keeps the low 32 bits: kSys + 5 is 4278190085 and becomes -16777211,
    // which is clWindow.
    const TColor value = TColor(uint32_t(entry.Value));
    EXPECT_EQ(StringToColor(QString::fromLatin1(entry.Name)), value) << entry.Name;
    EXPECT_EQ(ColorToString(value), QLatin1String(entry.Name)) << entry.Name;
    EXPECT_EQ(IsSystemColor(value), entry.Value >= kSys) << entry.Name;
  }
  EXPECT_EQ(clWindow, TColor(0xFF000005u));
  EXPECT_EQ(clNone, 536870911);
}

TEST(Colors, UnnamedValuesAreDecimalAndOtherFormsAreRead)
{
  // 1 + 2 * 256 + 3 * 65536 = 197121.
  EXPECT_EQ(ColorToString(RGB(1, 2, 3)), QStringLiteral("197121"));
  // System colour index 25 has no name: written as the signed value.
  const TColor unnamedSystem = TColor(0xFF000019u);
  // 0xFF000019 is written as -16777191, and reading must take the minus sign back.
  EXPECT_EQ(ColorToString(unnamedSystem), QString::number(unnamedSystem));
  EXPECT_EQ(StringToColor(ColorToString(unnamedSystem)), unnamedSystem);

  // Names match in any case and with spaces around them; numbers may be signed decimal or
  // hexadecimal after a dollar sign.
  const struct { const char* Text; TColor Value; } cases[] = {
    {"CLRED", clRed}, {"clbtnface", clBtnFace}, {"  clWhite ", clWhite},
    {"197121", 197121}, {"-16777211", clWindow}, {"$00FF00", clLime}, {"$ff000005", clWindow},
    {"$1FFFFFFF", clNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToColor(QString::fromLatin1(c.Text)), c.Value) << c.Text;
}

TEST(Colors, GarbageIsAClearError)
{
  // Nine hexadecimal digits and 99999999999 do not fit 32 bits; a sign after the dollar and the 0x
  // prefix are not accepted forms.
  for (const char* text : {"", "clPink", "cl", "12x", "$", "$-1", "$123456789", "99999999999", "0x10"}) {
    EXPECT_FALSE(TryStringToColor(QString::fromLatin1(text)).has_value()) << text;
    try {
      StringToColor(QString::fromLatin1(text));
      // Reached when nothing was thrown; the failure is not fatal, so the remaining texts are
      // still tried.
      ADD_FAILURE() << "no error for " << text;
    } catch (const EConvertError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(text))) << e.what();
    }
  }
}

TEST(Colors, RgbHelpersPutRedInTheLowByte)
{
  const TColor c = RGB(0x12, 0x34, 0x56);
  // 0x12 stays in the low byte, 0x34 moves up 8 bits and 0x56 moves up 16.
  EXPECT_EQ(c, 0x563412);
  EXPECT_EQ(GetRValue(c), 0x12);
  EXPECT_EQ(GetGValue(c), 0x34);
  EXPECT_EQ(GetBValue(c), 0x56);
  EXPECT_EQ(RGB(255, 0, 0), clRed);
  EXPECT_EQ(SystemColorIndex(clInfoBk), 24);
  EXPECT_FALSE(IsSystemColor(clDefault));
}

} // namespace
} // namespace zn
