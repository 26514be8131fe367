/*
 * Translates keys between Qt key values with modifiers, 16-bit shortcut words and display text.
 * Digits, letters and function keys are computed from their code ranges; the rest is found in two
 * pair tables that are searched from either side, so table order decides which Qt key a code
 * converts back to. Text is turned into a word by generating the names of the codes and comparing,
 * so the parser accepts just what the naming function produces. The one thing kept between calls
 * is the platform test for the number row, made at first use.
 */
#include "platform/gui/znKeys.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <array>

namespace zn {

namespace {

struct TKeyPair
{
  int QtKey;
  uint8_t Vk;
};

// Keys whose virtual key does not follow from the Qt key's value. The
// first pair of a virtual key is the Qt key it converts back to.
constexpr TKeyPair kNamedKeys[] = {
  {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
  {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
  {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
  {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL},
  {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR},
  {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
  {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
  {Qt::Key_Select, VK_SELECT}, {Qt::Key_Printer, VK_PRINT}, {Qt::Key_Execute, VK_EXECUTE},
  {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_SysReq, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},
  {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN},
  {Qt::Key_Super_L, VK_LWIN}, {Qt::Key_Super_R, VK_RWIN}, {Qt::Key_Menu, VK_APPS},
  {Qt::Key_Sleep, VK_SLEEP}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
  // Punctuation: the unshifted character first, then the shifted one.
  {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1},
  {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Plus, VK_OEM_PLUS},
  {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
  {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
  {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
  {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
  {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
  {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
  {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
  {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
  {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
  // The shifted digits of the main block.
  {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
  {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'},
  {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
};

// Keypad keys that are not digits.
constexpr TKeyPair kKeypadKeys[] = {
  {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
  {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

struct TKeyName
{
  uint8_t Vk;
  const char* Name;
};

// Searched before the other rules of VirtualKeyName, so these spellings win over Qt's own text.
// TextToShortCut compares against the same names, so changing one here also changes which texts
// can be read back.
constexpr TKeyName kFixedNames[] = {
  {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
  {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
  {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

bool IsDigitKey(int qtKey) { return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9; }
bool IsLetterKey(int qtKey) { return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z; }

// Returns 0 for "not found", which works because no table pairs a Qt key with code 0.
template <size_t N>
uint8_t FindVk(const TKeyPair (&table)[N], int qtKey)
{
  for (const TKeyPair& p : table)
    if (p.QtKey == qtKey)
      return p.Vk;
  return 0;
}

// The first match wins: VK_OEM_1 gives Key_Semicolon, not Key_Colon, because the unshifted pair
// stands first. Reordering a table changes this result.
template <size_t N>
int FindQtKey(const TKeyPair (&table)[N], uint8_t vk)
{
  for (const TKeyPair& p : table)
    if (p.Vk == vk)
      return p.QtKey;
  return Qt::Key_unknown;
}

// Modifier prefixes of the shortcut text, in the order they are written.
struct TModifierName
{
  TShortCut Bit;
  QLatin1StringView Prefix;
};
const std::array<TModifierName, 3> kModifierNames = {{
  {scShift, QLatin1StringView("Shift+")},
  {scCtrl, QLatin1StringView("Ctrl+")},
  {scAlt, QLatin1StringView("Alt+")},
}};

// The number row by hardware position (XKB key codes: evdev code + 8), so
// that Ctrl+digit shortcuts work on layouts whose digits need Shift.
uint8_t NumberRowKey(quint32 scanCode)
{
  // Evaluated once, at the first call, and kept. That call has to come after the application
  // object exists, because Qt knows no platform name before.
  static const bool xkb = [] {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
  }();
  // Scan codes 10 to 18 are the keys 1 to 9 and 19 is the key 0, so 12 gives '1' + 2 = '3'.
  if (!xkb || scanCode < 10 || scanCode > 19)
    return 0;
  return scanCode == 19 ? uint8_t('0') : uint8_t('1' + (scanCode - 10));
}

} // namespace

uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad)
{
  // Qt's digit keys have the values '0' to '9', which are also the virtual keys of the main block.
  // On the keypad Key_7 gives 0x60 + 7 = 0x67.
  if (IsDigitKey(qtKey))
    return keypad ? uint8_t(VK_NUMPAD0 + (qtKey - Qt::Key_0)) : uint8_t(qtKey);
  if (IsLetterKey(qtKey))
    return uint8_t(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return uint8_t(VK_F1 + (qtKey - Qt::Key_F1));
  // A keypad key without a pair of its own falls through to the named keys: keypad Enter arrives
  // as Key_Enter and gives VK_RETURN.
  if (keypad)
    if (const uint8_t vk = FindVk(kKeypadKeys, qtKey))
      return vk;
  return FindVk(kNamedKeys, qtKey);
}

bool IsKeypadVirtualKey(uint8_t vk) { return vk >= VK_NUMPAD0 && vk <= VK_DIVIDE; }

int QtKeyFromVirtualKey(uint8_t vk)
{
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
    return vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    return Qt::Key_0 + (vk - VK_NUMPAD0);
  if (vk >= VK_F1 && vk <= VK_F24)
    return Qt::Key_F1 + (vk - VK_F1);
  // Has to come before the named keys. A code in the keypad range without a pair, such as
  // VK_SEPARATOR, ends here as Key_unknown.
  if (IsKeypadVirtualKey(vk))
    return FindQtKey(kKeypadKeys, vk);
  return FindQtKey(kNamedKeys, vk);
}

bool IsModifierQtKey(int qtKey)
{
  switch (qtKey) {
  case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_AltGr: case Qt::Key_Meta:
  case Qt::Key_Super_L: case Qt::Key_Super_R:
    return true;
  default:
    return false;
  }
}

TShortCut ModifierBits(Qt::KeyboardModifiers modifiers)
{
  TShortCut bits = 0;
  if (modifiers.testFlag(Qt::ShiftModifier))
    bits |= scShift;
  if (modifiers.testFlag(Qt::ControlModifier))
    bits |= scCtrl;
  if (modifiers.testFlag(Qt::AltModifier))
    bits |= scAlt;
  return bits;
}

TShortCut ShortCutFromKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
  const uint8_t vk = VirtualKeyFromQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
  // Without a virtual key the modifiers are dropped as well, so the result is scNone and not a
  // word of bare modifier bits.
  return vk == 0 ? scNone : MakeShortCut(vk, ModifierBits(modifiers));
}

TShortCut ShortCutFromKeyCombination(QKeyCombination combination)
{
  return ShortCutFromKey(combination.key(), combination.keyboardModifiers());
}

TShortCut ShortCutFromKeyEvent(const QKeyEvent& event)
{
  // Position goes before the reported key: on a French layout scan code 10 reports Key_Ampersand,
  // which the table would turn into '7', while by position it is '1'. Keypad events skip this and
  // keep their keypad codes.
  if (!event.modifiers().testFlag(Qt::KeypadModifier))
    if (const uint8_t digit = NumberRowKey(event.nativeScanCode()))
      return MakeShortCut(digit, ModifierBits(event.modifiers()));
  return ShortCutFromKey(event.key(), event.modifiers());
}

QKeyCombination KeyCombinationFromShortCut(TShortCut shortCut)
{
  const uint8_t vk = ShortCutKey(shortCut);
  Qt::KeyboardModifiers modifiers;
  if (shortCut & scShift)
    modifiers |= Qt::ShiftModifier;
  if (shortCut & scCtrl)
    modifiers |= Qt::ControlModifier;
  if (shortCut & scAlt)
    modifiers |= Qt::AltModifier;
  // QtKeyFromVirtualKey answers Key_5 for both '5' and the keypad's 5; this flag keeps the two
  // apart, and ShortCutFromKeyCombination needs it to get the same word back.
  if (IsKeypadVirtualKey(vk))
    modifiers |= Qt::KeypadModifier;
  return QKeyCombination(modifiers, Qt::Key(QtKeyFromVirtualKey(vk)));
}

QString VirtualKeyName(uint8_t vk)
{
  for (const TKeyName& n : kFixedNames)
    if (n.Vk == vk)
      return QLatin1StringView(n.Name);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
    return QChar(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
    return QChar('0' + (vk - VK_NUMPAD0));
  if (vk >= VK_F1 && vk <= VK_F24)
    return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
  const int qtKey = QtKeyFromVirtualKey(vk);
  if (qtKey == Qt::Key_unknown)
    return {};
  // VK_SUBTRACT and VK_OEM_MINUS both convert to Key_Minus; the keypad flag lets Qt's text tell
  // them apart.
  const Qt::KeyboardModifiers keypad = IsKeypadVirtualKey(vk) ? Qt::KeypadModifier : Qt::NoModifier;
  const QString name = QKeySequence(QKeyCombination(keypad, Qt::Key(qtKey))).toString(QKeySequence::NativeText);
  // For a special key it has no name for, Qt answers the key code as a
  // character.
  if (qtKey >= Qt::Key_Escape && name.size() == 1)
    return {};
  return name;
}

QString ShortCutToText(TShortCut shortCut)
{
  const QString name = VirtualKeyName(ShortCutKey(shortCut));
  if (name.isEmpty())
    return {};
  QString text;
  for (const TModifierName& m : kModifierNames)
    if (shortCut & m.Bit)
      text += m.Prefix;
  return text + name;
}

TShortCut TextToShortCut(const QString& text)
{
  QStringView rest(text);
  TShortCut bits = 0;
  // Passes repeat until one strips nothing, which allows prefixes in any order. "Ctrl+Shift+A"
  // loses "Ctrl+" in the first pass and "Shift+" in the second; the third finds nothing and ends
  // the loop.
  for (bool found = true; found;) {
    found = false;
    for (const TModifierName& m : kModifierNames) {
      // The text must be longer than the prefix, so stripping leaves at least one character to
      // look up as a key name.
      if (rest.size() > m.Prefix.size() && rest.startsWith(m.Prefix, Qt::CaseInsensitive)) {
        bits |= m.Bit;
        rest = rest.mid(m.Prefix.size());
        found = true;
      }
    }
  }
  // Must come before the search: codes without a name yield an empty string, and an empty text
  // would match the first of them.
  if (rest.isEmpty())
    return scNone;
  // Codes are tried in ascending order and the lowest one wins a shared name: "7" gives 0x37 of
  // the main block, not the keypad's 0x67.
  for (int vk = 1; vk < 256; ++vk)
    if (rest.compare(VirtualKeyName(uint8_t(vk)), Qt::CaseInsensitive) == 0)
      return MakeShortCut(uint8_t(vk), bits);
  return scNone;
}

} // namespace zn
