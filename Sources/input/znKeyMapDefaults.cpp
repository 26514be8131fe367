// The default command list: every editor command with its texts from the
// command table and its default keystrokes.
#include "input/znKeyMap.h"
#include "platform/znUpdateScope.h"

namespace zn {

namespace {

// Modifier bits for the table below. They are ORed together, and into a key code for the first key
// of a sequence, so S | C | A asks for all three held at once.
constexpr TShortCut S = scShift;
constexpr TShortCut C = scCtrl;
constexpr TShortCut A = scAlt;

// Packs a single key. The high 16 bits stay 0, which AddCommand reads as no second key.
constexpr int32_t Key(uint8_t vk, TShortCut modifiers = 0) { return MakeShortCut(vk, modifiers); }
// Packs two keys pressed in turn. The first already carries its modifiers; the second is a bare
// key code, since its type has no room for modifier bits. Seq(C | 'K', 'B') puts Ctrl+K in the low
// 16 bits and 0x42 ('B') in the high 16.
constexpr int32_t Seq(TShortCut first, uint8_t second) { return KeySequence(first, second); }
// Has meaning only as the first keystroke value of AddCommand. It cannot collide with a result of
// Seq, whose high half is at most 0xFF, while -1 has all 32 bits set.
constexpr int32_t kNotCustomizable = -1;

// One row of default keys, joined to the command table by command code.
struct TDefaultKeys
{
  int Command;
  // The two values are alternatives, each able to run the command alone; a sequence of keys is
  // packed inside one value. 0 means no keystroke.
  int32_t KeyStroke1;
  int32_t KeyStroke2;
};

// Commands with default keystrokes (or none at all, kNotCustomizable); the
// rest of the table has no keystroke.
constexpr TDefaultKeys kDefaultKeys[] = {
  {smLeft, Key(VK_LEFT), 0},
  {smRight, Key(VK_RIGHT), 0},
  {smUp, Key(VK_UP), 0},
  {smDown, Key(VK_DOWN), 0},
  {smWordLeft, Key(VK_LEFT, C), 0},
  {smWordRight, Key(VK_RIGHT, C), 0},
  {smPageUp, Key(VK_PRIOR), 0},
  {smPageDown, Key(VK_NEXT), 0},
  {smPageTop, Key(VK_PRIOR, C), 0},
  {smPageBottom, Key(VK_NEXT, C), 0},
  {smEditorTop, Key(VK_HOME, C), 0},
  {smEditorBottom, Key(VK_END, C), 0},
  {smFirstChar, Key(VK_HOME), 0},
  {smLastChar, Key(VK_END), 0},
  {smGotoXY, kNotCustomizable, 0},

  {smSelLeft, Key(VK_LEFT, S), 0},
  {smSelRight, Key(VK_RIGHT, S), 0},
  {smSelUp, Key(VK_UP, S), 0},
  {smSelDown, Key(VK_DOWN, S), 0},
  {smSelWordLeft, Key(VK_LEFT, S | C), 0},
  {smSelWordRight, Key(VK_RIGHT, S | C), 0},
  {smSelPageUp, Key(VK_PRIOR, S), 0},
  {smSelPageDown, Key(VK_NEXT, S), 0},
  {smSelPageTop, Key(VK_PRIOR, S | C), 0},
  {smSelPageBottom, Key(VK_NEXT, S | C), 0},
  {smSelEditorTop, Key(VK_HOME, S | C), 0},
  {smSelEditorBottom, Key(VK_END, S | C), 0},
  {smSelFirstChar, Key(VK_HOME, S), 0},
  {smSelLastChar, Key(VK_END, S), 0},
  {smSelGotoXY, kNotCustomizable, 0},

  {smColSelLeft, Key(VK_LEFT, S | A), 0},
  {smColSelRight, Key(VK_RIGHT, S | A), 0},
  {smColSelUp, Key(VK_UP, S | A), 0},
  {smColSelDown, Key(VK_DOWN, S | A), 0},
  {smColSelWordLeft, Key(VK_LEFT, S | C | A), 0},
  {smColSelWordRight, Key(VK_RIGHT, S | C | A), 0},
  {smColSelPageUp, Key(VK_PRIOR, S | A), 0},
  {smColSelPageDown, Key(VK_NEXT, S | A), 0},
  {smColSelPageTop, Key(VK_PRIOR, S | C | A), 0},
  {smColSelPageBottom, Key(VK_NEXT, S | C | A), 0},
  {smColSelEditorTop, Key(VK_HOME, S | C | A), 0},
  {smColSelEditorBottom, Key(VK_END, S | C | A), 0},
  {smColSelLastChar, Key(VK_END, S | A), 0},
  {smColSelGotoXY, kNotCustomizable, 0},

  {smScrollUp, Key(VK_UP, C), 0},
  {smScrollDown, Key(VK_DOWN, C), 0},

  {smCopy, Key('C', C), Key(VK_INSERT, C)},
  {smCut, Key('X', C), Key(VK_DELETE, S)},
  {smPaste, Key('V', C), Key(VK_INSERT, S)},
  {smUndo, Key('Z', C), Key(VK_BACK, A)},
  {smRedo, Key('Z', S | C), 0},
  {smSelectAll, Key('A', C), 0},
  {smClearSelection, Key(VK_DELETE, C), 0},

  {smDeleteLastChar, Key(VK_BACK), 0},
  {smDeleteChar, Key(VK_DELETE), 0},
  {smDeleteWord, Key('T', C), 0},
  {smDeleteLastWord, Key(VK_BACK, C), 0},
  {smDeleteBOL, Key('B', C), 0},
  {smDeleteLine, Key('Y', C), 0},

  {smLineBreak, Key(VK_RETURN), 0},
  {smInsertLine, Key('N', C), 0},
  {smChar, kNotCustomizable, 0},
  {smString, kNotCustomizable, 0},

  {smBlockIndent, Key(VK_TAB, C), 0},
  {smBlockUnindent, Key(VK_TAB, S), 0},
  {smTab, Key(VK_TAB), 0},
  {smTabChar, Key('I', C), 0},

  {smToggleMode, Key(VK_INSERT), 0},
  {smNormalSelect, Seq(C | 'O', 'K'), 0},
  {smColumnSelect, Seq(C | 'O', 'C'), 0},
  {smLineSelect, Seq(C | 'O', 'L'), 0},
  {smMarkSelStart, Seq(C | 'K', 'B'), 0},
  {smMarkSelEnd, Seq(C | 'K', 'K'), 0},
  {smResetSelection, Key(VK_ESCAPE), 0},

  {smUpperCaseBlock, Seq(C | 'K', 'N'), 0},
  {smLowerCaseBlock, Seq(C | 'K', 'O'), 0},

  {smToggleCollapseNearest, Key(VK_OEM_PLUS, C), 0},

  {smGotoBookmark0, Key('0', C), 0},
  {smGotoBookmark1, Key('1', C), 0},
  {smGotoBookmark2, Key('2', C), 0},
  {smGotoBookmark3, Key('3', C), 0},
  {smGotoBookmark4, Key('4', C), 0},
  {smGotoBookmark5, Key('5', C), 0},
  {smGotoBookmark6, Key('6', C), 0},
  {smGotoBookmark7, Key('7', C), 0},
  {smGotoBookmark8, Key('8', C), 0},
  {smGotoBookmark9, Key('9', C), 0},
  {smToggleBookmark0, Key('0', S | C), 0},
  {smToggleBookmark1, Key('1', S | C), 0},
  {smToggleBookmark2, Key('2', S | C), 0},
  {smToggleBookmark3, Key('3', S | C), 0},
  {smToggleBookmark4, Key('4', S | C), 0},
  {smToggleBookmark5, Key('5', S | C), 0},
  {smToggleBookmark6, Key('6', S | C), 0},
  {smToggleBookmark7, Key('7', S | C), 0},
  {smToggleBookmark8, Key('8', S | C), 0},
  {smToggleBookmark9, Key('9', S | C), 0},

  {smDropMarker, Key(VK_HOME, A), 0},
  {smCollectMarker, Key(VK_END, A), 0},
  {smSwapMarker, Key(VK_HOME, S | A), 0},
  {smJumpToMatchingBracket, Key(VK_OEM_4, C), 0},

  {smGotoLine, Key('G', A), 0},

  {smSearchDialog, Key('F', C), 0},
  {smSearchAgain, Key(VK_F1 + 2), 0},
  {smFindCurWordNext, Key(VK_DOWN, S | C), 0},
  {smFindCurWordPrior, Key(VK_UP, S | C), 0},
  {smIncSearch, Key('E', C), 0},
  {smReplaceDialog, Key('R', C), 0},

  {smAutoComplete, Key(VK_SPACE, C), 0},
  {smCodeTemplate, Key('J', C), 0},
  {smCodeParams, Key(VK_SPACE, S | C), 0},
  {smSelCharacter, Key(VK_OEM_PERIOD, C), 0},
};

// Linear search, run once per command while the defaults load. With two rows for one code the
// first would win. The result points into the constant table, so it stays valid and is not to be
// freed.
const TDefaultKeys* FindDefaultKeys(int command)
{
  for (const TDefaultKeys& keys : kDefaultKeys)
    if (keys.Command == command)
      return &keys;
  // Null is an ordinary answer: LoadDefaults turns it into two zeros, giving an item without
  // keystrokes that is still customizable, unlike a kNotCustomizable row.
  return nullptr;
}

} // namespace

// The command table, not kDefaultKeys, decides which items exist and in what order; a key row
// whose code is missing from that table has no effect. The order matters because FindCommandItem
// prefers the earliest item among equal matches. Calling this twice appends a second set.
void TSyntKeyMapping::LoadDefaults()
{
  // Lives until the function returns, so it spans all the appends below.
  TUpdateScope update(*FItems);
  for (const TCommandInfo& info : CommandTable()) {
    const TDefaultKeys* keys = FindDefaultKeys(info.Command);
    // For smCopy this passes Ctrl+C and Ctrl+Insert as two separate keystrokes. The texts are
    // converted as Latin-1, one character per byte, so UTF-8 sequences in the table would come out
    // garbled.
    AddCommand(info.Command, QString::fromLatin1(info.Category), QString::fromLatin1(info.Caption),
               QString::fromLatin1(info.DisplayName), keys ? keys->KeyStroke1 : 0, keys ? keys->KeyStroke2 : 0);
  }
}

// The caller borrows the pointer and must not delete it. All callers get the same object, so a
// change to its items is seen by each of them.
TSyntKeyMapping* DefaultKeyMapping()
{
  // The lambda runs on the first call only. If it throws, the static stays uninitialized and the
  // next call tries again.
  static const std::unique_ptr<TSyntKeyMapping> mapping = [] {
    // Created without an owner component, which leaves the unique_ptr to delete it.
    auto m = std::make_unique<TSyntKeyMapping>();
    m->LoadDefaults();
    return m;
  }();
  return mapping.get();
}

} // namespace zn
