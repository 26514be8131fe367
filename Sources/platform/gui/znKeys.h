#pragma once
// Keys as the key mapping and the shortcuts of actions count them: a
// virtual-key code (one byte, the numbering every stored key mapping uses)
// and the 16-bit shortcut word built from it. Qt reports keys as Qt::Key
// values with modifiers; this unit translates between the two worlds and
// names keys for display.
//
// Shortcut word: bits 0-7 the virtual key, 0x2000 Shift, 0x4000 Ctrl,
// 0x8000 Alt, bits 8-12 zero. 0 is "no key".
#include <QKeyCombination>
#include <QString>
#include <cstdint>

class QKeyEvent;

namespace zn {

using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
// The key code with the modifier bits left out.
constexpr TShortCut scKeyMask = 0x0FFF;

// Virtual-key codes that have no character of their own. Digits are
// '0'..'9' (0x30-0x39) and letters 'A'..'Z' (0x41-0x5A).
enum TVirtualKey : uint8_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
  VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
  VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_SLEEP = 0x5F,
  VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, VK_F24 = 0x87,
  VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
  // Punctuation keys, named after their unshifted character on a US layout.
  VK_OEM_1 = 0xBA,      // ;
  VK_OEM_PLUS = 0xBB,   // =
  VK_OEM_COMMA = 0xBC,  // ,
  VK_OEM_MINUS = 0xBD,  // -
  VK_OEM_PERIOD = 0xBE, // .
  VK_OEM_2 = 0xBF,      // /
  VK_OEM_3 = 0xC0,      // `
  VK_OEM_4 = 0xDB,      // [
  VK_OEM_5 = 0xDC,      // backslash
  VK_OEM_6 = 0xDD,      // ]
  VK_OEM_7 = 0xDE,      // '
};

constexpr TShortCut MakeShortCut(uint8_t virtualKey, TShortCut modifiers = 0)
{
  return TShortCut(virtualKey | (modifiers & (scShift | scCtrl | scAlt)));
}
constexpr uint8_t ShortCutKey(TShortCut shortCut) { return uint8_t(shortCut & 0xFF); }

// The virtual key of a Qt key, 0 when it has none. keypad tells keypad
// digits and operators from the main block's. A shifted character key
// (Qt reports Shift+1 as Key_Exclam) answers the key that carries it on a
// US layout, so that Shift+Ctrl+1 is the shortcut word a mapping stores.
uint8_t VirtualKeyFromQtKey(int qtKey, bool keypad = false);
// The Qt key of a virtual key (Qt::Key_unknown when it has none); keypad
// keys answer their Qt key, to be combined with Qt::KeypadModifier.
int QtKeyFromVirtualKey(uint8_t virtualKey);
// Whether the virtual key lies on the numeric keypad.
bool IsKeypadVirtualKey(uint8_t virtualKey);

// The shortcut word of a key event; 0 when the key has no virtual key.
TShortCut ShortCutFromKey(int qtKey, Qt::KeyboardModifiers modifiers);
TShortCut ShortCutFromKeyCombination(QKeyCombination combination);
// The shortcut word of a key press as the editor and the hot-key edit see
// it: the digit keys of the number row count by their position on X11 and
// Wayland, so Ctrl+1 stays Ctrl+1 on layouts whose digits need Shift.
TShortCut ShortCutFromKeyEvent(const QKeyEvent& event);
// The modifier bits of Qt's Shift, Ctrl and Alt.
TShortCut ModifierBits(Qt::KeyboardModifiers modifiers);
// The Qt form of a shortcut word, for actions and menus; Key_unknown
// inside when the virtual key has no Qt key.
QKeyCombination KeyCombinationFromShortCut(TShortCut shortCut);
// Whether the Qt key is Shift, Ctrl, Alt or Meta pressed alone.
bool IsModifierQtKey(int qtKey);

// The display name of a virtual key: the fixed names ("BkSp", "PgUp",
// "F12", ...), digits and letters as themselves, else the keyboard
// layout's name; empty when the key has no name.
QString VirtualKeyName(uint8_t virtualKey);
// "Shift+", "Ctrl+", "Alt+" (in this order) and the key name; empty when
// the key has no name, modifiers included.
QString ShortCutToText(TShortCut shortCut);
// The inverse of ShortCutToText (modifier prefixes in any order and case);
// 0 for a text that names no key.
TShortCut TextToShortCut(const QString& text);

} // namespace zn
