/*
 * Checks the translation between virtual key codes, shortcut words, their text and Qt keys. A
 * shortcut word joins one virtual key with modifier flags, and MakeShortCut builds the expected
 * values. Two tests walk through all key codes from 1 to 255 and demand that each trip out and
 * back ends at the same word, while tables pin down the special cases.
 */
#include "platform/gui/znKeys.h"
#include <QSet>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Keys, NamesOfVirtualKeys)
{
  // Letters and digits use their ASCII codes as key codes, and a code without a name gives an
  // empty string. VK_F1 + 11 is F12, as the function keys are numbered in a row.
  const struct { uint8_t Vk; const char* Name; } cases[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
    {'0', "0"}, {'9', "9"}, {'A', "A"}, {'Z', "Z"}, {VK_NUMPAD0, "0"}, {VK_NUMPAD0 + 7, "7"},
    {VK_F1, "F1"}, {VK_F1 + 11, "F12"}, {VK_F24, "F24"},
    {VK_OEM_PLUS, "="}, {VK_OEM_4, "["}, {VK_OEM_PERIOD, "."}, {VK_OEM_1, ";"},
    {0x00, ""}, {0x07, ""}, {0xFF, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyName(c.Vk), QString::fromLatin1(c.Name)) << int(c.Vk);
}

TEST(Keys, ShortCutTextPutsModifiersInFixedOrder)
{
  EXPECT_EQ(ShortCutToText(MakeShortCut('K', scAlt | scCtrl | scShift)), "Shift+Ctrl+Alt+K");
  EXPECT_EQ(ShortCutToText(MakeShortCut(VK_HOME, scAlt | scShift)), "Shift+Alt+Home");
  EXPECT_EQ(ShortCutToText(MakeShortCut(VK_OEM_PLUS, scCtrl)), "Ctrl+=");
  EXPECT_EQ(ShortCutToText(MakeShortCut(VK_F1 + 2)), "F3");
  // A key without a name shows nothing, not a bare modifier.
  EXPECT_EQ(ShortCutToText(MakeShortCut(0x07, scCtrl)), "");
  EXPECT_EQ(ShortCutToText(scNone), "");
}

TEST(Keys, ShortCutTextRoundTripsForEveryNamedKey)
{
  const TShortCut modifiers[] = {0, scShift, scCtrl | scAlt, scShift | scCtrl | scAlt};
  QSet<QString> seen;
  int named = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int vk = 1; vk < 256; ++vk) {
    const QString name = VirtualKeyName(uint8_t(vk));
    // Keypad digits share their names with the main digits; the text
    // answers the first key of a name.
    if (name.isEmpty() || seen.contains(name))
      continue;
    seen.insert(name);
    ++named;
    for (const TShortCut m : modifiers) {
      const TShortCut sc = MakeShortCut(uint8_t(vk), m);
      EXPECT_EQ(TextToShortCut(ShortCutToText(sc)), sc) << ShortCutToText(sc).toStdString();
    }
  }
  // Guards against a pass without work: if most names came back empty, the loop would skip nearly
  // everything and still succeed.
  EXPECT_GT(named, 100);
  // Reading accepts any case and order of modifiers, though writing keeps to one order.
  EXPECT_EQ(TextToShortCut("ctrl+SHIFT+k"), MakeShortCut('K', scShift | scCtrl));
  // A modifier without a key, or with an unknown one, gives scNone rather than a shortcut with
  // half its meaning.
  EXPECT_EQ(TextToShortCut("Ctrl+"), scNone);
  EXPECT_EQ(TextToShortCut("Ctrl+NoSuchKey"), scNone);
}

TEST(Keys, QtKeysRoundTripThroughVirtualKeys)
{
  int mapped = 0;
  for (int vk = 1; vk < 256; ++vk) {
    const int qtKey = QtKeyFromVirtualKey(uint8_t(vk));
    if (qtKey == Qt::Key_unknown)
      continue;
    ++mapped;
    // Qt uses the same key for both digit rows, for example Key_5, so the keypad flag is needed to
    // get back to the right code.
    EXPECT_EQ(VirtualKeyFromQtKey(qtKey, IsKeypadVirtualKey(uint8_t(vk))), vk) << vk;
    const TShortCut sc = MakeShortCut(uint8_t(vk), scShift | scAlt);
    EXPECT_EQ(ShortCutFromKeyCombination(KeyCombinationFromShortCut(sc)), sc) << vk;
  }
  // Letters, digits, keypad, function keys and the named keys at least.
  EXPECT_GT(mapped, 26 + 10 + 16 + 24 + 30);
}

TEST(Keys, KeyEventsBecomeShortCutWords)
{
  using M = Qt::KeyboardModifier;
  // The keypad modifier selects another key, as Key_Plus becomes VK_ADD instead of VK_OEM_PLUS,
  // but adds no flag to the word. The Meta modifier is dropped, and an unknown key gives scNone
  // even with Ctrl held.
  const struct { int Key; Qt::KeyboardModifiers Mods; TShortCut Expected; } cases[] = {
    {Qt::Key_K, M::ControlModifier, MakeShortCut('K', scCtrl)},
    {Qt::Key_A, M::ShiftModifier | M::AltModifier, MakeShortCut('A', scShift | scAlt)},
    // Qt reports the shifted character; the word keeps the key under it.
    {Qt::Key_Exclam, M::ShiftModifier | M::ControlModifier, MakeShortCut('1', scShift | scCtrl)},
    {Qt::Key_ParenRight, M::ShiftModifier | M::ControlModifier, MakeShortCut('0', scShift | scCtrl)},
    {Qt::Key_Plus, M::ShiftModifier, MakeShortCut(VK_OEM_PLUS, scShift)},
    {Qt::Key_BraceLeft, M::ShiftModifier, MakeShortCut(VK_OEM_4, scShift)},
    {Qt::Key_Backtab, M::ShiftModifier, MakeShortCut(VK_TAB, scShift)},
    {Qt::Key_Enter, M::KeypadModifier, MakeShortCut(VK_RETURN)},
    {Qt::Key_5, M::KeypadModifier, MakeShortCut(VK_NUMPAD0 + 5)},
    {Qt::Key_Plus, M::KeypadModifier, MakeShortCut(VK_ADD)},
    {Qt::Key_Home, M::KeypadModifier, MakeShortCut(VK_HOME)},
    {Qt::Key_F3, M::NoModifier, MakeShortCut(VK_F1 + 2)},
    {Qt::Key_Space, M::ControlModifier | M::MetaModifier, MakeShortCut(VK_SPACE, scCtrl)},
    {Qt::Key_unknown, M::ControlModifier, scNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortCutFromKey(c.Key, c.Mods), c.Expected) << std::hex << c.Key;
}

TEST(Keys, ModifierKeysAloneAreRecognised)
{
  for (const int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta})
    EXPECT_TRUE(IsModifierQtKey(key)) << key;
  // Caps Lock is not treated as a modifier, so it counts as an ordinary key here.
  for (const int key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_CapsLock})
    EXPECT_FALSE(IsModifierQtKey(key)) << key;
}

} // namespace
} // namespace zn
