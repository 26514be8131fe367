/*
 * Holds the fixed table of editor commands and answers lookups into it by command code. The table
 * is laid out by category, not by code, so a second structure, a list of row numbers sorted by
 * code, is built on the first lookup and kept. FindCommandInfo searches that list and hands back a
 * pointer into the table; the three text functions go through it and turn the chosen field into a
 * QString. CommandTable gives the rows themselves, in table order. Nothing changes after the index
 * is built, so pointers and spans stay valid while the program runs.
 */
#include "editor/znCmdConst.h"
#include <algorithm>
#include <vector>

namespace zn {

namespace {

// Codes 1 to 20. The rows follow code order except for smGotoXY (17), which comes last, after
// smLeftUp (20).
constexpr const char* kCatNavigation = "Navigation, no select";
// Codes 101 to 120, each the plain move's code plus smSelection: smLeft 1 becomes smSelLeft 101.
// No row here has a caption, so a list of these commands needs DisplayName.
constexpr const char* kCatNavigationSelect = "Navigation, normal select";
// Codes 201 to 220, the plain code plus smColumnSelection: smGotoXY 17 becomes smColSelGotoXY 217.
// That sum holds for codes only; in the table the same move lies 20 rows further on in each
// navigation category, as with rows 0, 20 and 40 for the left moves.
constexpr const char* kCatNavigationColumn = "Navigation, columnar select";
// Codes 311 to 322, listed ahead of the standard actions although those have the lower codes 301
// to 308.
constexpr const char* kCatScrolling = "Scrolling";
// smClearSelection belongs here, under the caption "&Delete", and not to the deleting category, so
// picking deletions by category does not find it.
constexpr const char* kCatStandard = "Standard actions";
constexpr const char* kCatDeleting = "Deleting text";
// smChar and smString work on data passed with the command, so a plain menu click or key without
// data does not suffice for them.
constexpr const char* kCatInserting = "Inserting text";
constexpr const char* kCatIndents = "Indents and Tabs";
// Wider than its text: insert and overwrite modes (371 to 373) and the block marks (377 to 379)
// are here beside the selection modes proper (374 to 376).
constexpr const char* kCatSelectionModes = "Selection modes";
// A selection command is its word command plus 5: smUpperCase 360, smUpperCaseBlock 365. Code 364
// lies between the two groups and has no row.
constexpr const char* kCatChangeCase = "Change case";
// Codes 520 to 528 and also smToggleFolding (532), whose neighbours 531 and 533 are in the
// miscellaneous category. A category therefore cannot be worked out from a code range; it has to
// be read from the row.
constexpr const char* kCatFolding = "Text folding";
// Bookmark n is 401 + n to go to and 411 + n to toggle, so bookmark 3 has the codes 404 and 414.
constexpr const char* kCatBookmarks = "Bookmarks";
constexpr const char* kCatMarkers = "Markers";
constexpr const char* kCatMacros = "Macros";
// Gathers three separate runs of codes: the view toggles 530, 531 and 533, the line tools 560 to
// 568 and printing 630 to 633.
constexpr const char* kCatMisc = "Miscellaneous";
// The "&" is plain text here, not a mnemonic as in the captions, so a Qt menu title made from it
// needs the "&" doubled. The codes come from three runs: 550, 600 to 616 and 640 to 642.
constexpr const char* kCatSearch = "Search & Replace";
constexpr const char* kCatBlocks = "Block operations";
constexpr const char* kCatTools = "Tools";

// Each row is filled by position in the field order of TCommandInfo: code, category, caption,
// display name. The last three have the same type, so swapped texts still compile. A new row goes
// where it should appear within its category; the index takes it up by itself. Its code must not
// be in the table already, because a lookup returns one row per code and the other would be out of
// reach. An "&" in a caption marks the mnemonic letter of the menu item.
constexpr TCommandInfo kCommands[] = {
  {smLeft, kCatNavigation, "&Left", "Move cursor left one char"},
  {smRight, kCatNavigation, "&Right", "Move cursor right one char"},
  {smUp, kCatNavigation, "&Up", "Move cursor up one line"},
  {smDown, kCatNavigation, "&Down", "Move cursor down one line"},
  {smWordLeft, kCatNavigation, "Word Left", "Move cursor left one word"},
  {smWordRight, kCatNavigation, "Word Right", "Move cursor right one word"},
  {smLineStart, kCatNavigation, "Begin of Line", "Move cursor to beginning of line"},
  {smLineEnd, kCatNavigation, "End of Line", "Move cursor to end of line"},
  {smPageUp, kCatNavigation, "Page Up", "Move cursor up one page"},
  {smPageDown, kCatNavigation, "Page Down", "Move cursor down one page"},
  {smPageLeft, kCatNavigation, "Page Left", "Move cursor right one page"},
  {smPageRight, kCatNavigation, "Page Right", "Move cursor left one page"},
  {smPageTop, kCatNavigation, "Top of Page", "Move cursor to top of page"},
  {smPageBottom, kCatNavigation, "Bottom of Page", "Move cursor to bottom of page"},
  {smEditorTop, kCatNavigation, "Begin of Text", "Move cursor to absolute beginning"},
  {smEditorBottom, kCatNavigation, "End of Text", "Move cursor to absolute end"},
  {smFirstChar, kCatNavigation, "First Char", "Move cursor to first char of line"},
  {smLastChar, kCatNavigation, "Last Char", "Move cursor to last char of line"},
  {smLeftUp, kCatNavigation, "Left-up", "Move cursor left and up at line start"},
  {smGotoXY, kCatNavigation, "", "Move cursor to specified position"},
  {smSelLeft, kCatNavigationSelect, "", "Move cursor and select left one char"},
  {smSelRight, kCatNavigationSelect, "", "Move cursor and select right one char"},
  {smSelUp, kCatNavigationSelect, "", "Move cursor and select up one line"},
  {smSelDown, kCatNavigationSelect, "", "Move cursor and select down one line"},
  {smSelWordLeft, kCatNavigationSelect, "", "Move cursor and select left one word"},
  {smSelWordRight, kCatNavigationSelect, "", "Move cursor and select right one word"},
  {smSelLineStart, kCatNavigationSelect, "", "Move cursor and select to beginning of line"},
  {smSelLineEnd, kCatNavigationSelect, "", "Move cursor and select to end of line"},
  {smSelPageUp, kCatNavigationSelect, "", "Move cursor and select up one page"},
  {smSelPageDown, kCatNavigationSelect, "", "Move cursor and select down one page"},
  {smSelPageLeft, kCatNavigationSelect, "", "Move cursor and select right one page"},
  {smSelPageRight, kCatNavigationSelect, "", "Move cursor and select left one page"},
  {smSelPageTop, kCatNavigationSelect, "", "Move cursor and select to top of page"},
  {smSelPageBottom, kCatNavigationSelect, "", "Move cursor and select to bottom of page"},
  {smSelEditorTop, kCatNavigationSelect, "", "Move cursor and select to absolute beginning"},
  {smSelEditorBottom, kCatNavigationSelect, "", "Move cursor and select to absolute end"},
  {smSelFirstChar, kCatNavigationSelect, "", "Move cursor and select to first char of line"},
  {smSelLastChar, kCatNavigationSelect, "", "Move cursor and select to last char of line"},
  {smSelLeftUp, kCatNavigationSelect, "", "Move cursor and select left and up at line start"},
  {smSelGotoXY, kCatNavigationSelect, "", "Move cursor to specified position and select"},
  {smColSelLeft, kCatNavigationColumn, "", "Move cursor and column select left one char"},
  {smColSelRight, kCatNavigationColumn, "", "Move cursor and column select right one char"},
  {smColSelUp, kCatNavigationColumn, "", "Move cursor and column select up one line"},
  {smColSelDown, kCatNavigationColumn, "", "Move cursor and column select down one line"},
  {smColSelWordLeft, kCatNavigationColumn, "", "Move cursor and column select left one word"},
  {smColSelWordRight, kCatNavigationColumn, "", "Move cursor and column select right one word"},
  {smColSelLineStart, kCatNavigationColumn, "", "Move cursor and column select to beginning of line"},
  {smColSelLineEnd, kCatNavigationColumn, "", "Move cursor and column select to end of line"},
  {smColSelPageUp, kCatNavigationColumn, "", "Move cursor and column select up one page"},
  {smColSelPageDown, kCatNavigationColumn, "", "Move cursor and column select down one page"},
  {smColSelPageLeft, kCatNavigationColumn, "", "Move cursor and column select right one page"},
  {smColSelPageRight, kCatNavigationColumn, "", "Move cursor and column select left one page"},
  {smColSelPageTop, kCatNavigationColumn, "", "Move cursor and column select to top of page"},
  {smColSelPageBottom, kCatNavigationColumn, "", "Move cursor and column select to bottom of page"},
  {smColSelEditorTop, kCatNavigationColumn, "", "Move cursor and column select to absolute beginning"},
  {smColSelEditorBottom, kCatNavigationColumn, "", "Move cursor and column select to absolute end"},
  {smColSelFirstChar, kCatNavigationColumn, "", "Move cursor and column select to first char of line"},
  {smColSelLastChar, kCatNavigationColumn, "", "Move cursor and column select to last char of line"},
  {smColSelLeftUp, kCatNavigationColumn, "", "Move cursor and column select left and up at line start"},
  {smColSelGotoXY, kCatNavigationColumn, "", "Move cursor to specified position and column select"},
  {smScrollUp, kCatScrolling, "Scroll Up", "Scroll up one line leaving cursor position unchanged"},
  {smScrollDown, kCatScrolling, "Scroll Down", "Scroll down one line leaving cursor position unchanged"},
  {smScrollLeft, kCatScrolling, "Scroll Left", "Scroll left one char leaving cursor position unchanged"},
  {smScrollRight, kCatScrolling, "Scroll Right", "Scroll right one char leaving cursor position unchanged"},
  {smScrollPageUp, kCatScrolling, "Scroll Page Up", "Scroll up one page leaving cursor position unchanged"},
  {smScrollPageDown, kCatScrolling, "Scroll Page Down", "Scroll down one page leaving cursor position unchanged"},
  {smScrollPageLeft, kCatScrolling, "Scroll Page Left", "Scroll left one screen leaving cursor position unchanged"},
  {smScrollPageRight, kCatScrolling, "Scroll Page Right", "Scroll right one screen leaving cursor position unchanged"},
  {smScrollAbsUp, kCatScrolling, "Scroll to begin", "Scroll to absolute beginning leaving cursor position unchanged"},
  {smScrollAbsDown, kCatScrolling, "Scroll to end", "Scroll to absolute end leaving cursor position unchanged"},
  {smScrollAbsLeft, kCatScrolling, "Scroll to left", "Scroll to absolute left leaving cursor position unchanged"},
  {smScrollAbsRight, kCatScrolling, "Scroll to right", "Scroll to absolute right leaving cursor position unchanged"},
  {smCopy, kCatStandard, "&Copy", "Copy selection to clipboard"},
  {smCut, kCatStandard, "Cu&t", "Cut selection to clipboard"},
  {smPaste, kCatStandard, "&Paste", "Paste clipboard to current position"},
  {smUndo, kCatStandard, "&Undo", "Perform undo if available"},
  {smRedo, kCatStandard, "&Redo", "Perform redo if available"},
  {smSelectAll, kCatStandard, "Select &All", "Select entire contents of editor, cursor to end"},
  {smClearSelection, kCatStandard, "&Delete", "Delete current selection"},
  {smCopyAsRTF, kCatStandard, "Copy As RTF", "Copy to clipboard in RTF format"},
  {smDeleteLastChar, kCatDeleting, "Back Delete Char", "Delete last char (i.e. backspace key)"},
  {smDeleteChar, kCatDeleting, "Delete Char", "Delete char at cursor (i.e. delete key)"},
  {smDeleteWord, kCatDeleting, "Delete Word", "Delete from cursor to next word"},
  {smDeleteLastWord, kCatDeleting, "Back Delete Word", "Delete from cursor to start of word"},
  {smDeleteBOL, kCatDeleting, "Delete to Line Begin", "Delete from cursor to beginning of line"},
  {smDeleteEOL, kCatDeleting, "Delete to Line End", "Delete from cursor to end of line"},
  {smDeleteLine, kCatDeleting, "Delete Line", "Delete current line"},
  {smClearAll, kCatDeleting, "Clear all", "Delete everything"},
  {smLineBreak, kCatInserting, "New Line", "Break line at current position, move caret to new line"},
  {smInsertLine, kCatInserting, "", "Break line at current position, leave caret"},
  {smLineBreakSoft, kCatInserting, "", "Soft break line at current position, move caret to new line"},
  {smChar, kCatInserting, "", "Insert a character at current position (Data = PChar)"},
  {smString, kCatInserting, "", "Insert a whole string (Data = PChar)"},
  {smBlockIndent, kCatIndents, "&Indent", "Indent selection"},
  {smBlockUnindent, kCatIndents, "&Unindent", "Unindent selection"},
  {smTab, kCatIndents, "", "Tab key"},
  {smTabChar, kCatIndents, "", "Insert Tab char"},
  {smInsertMode, kCatSelectionModes, "Insert Mode", "Set insert mode"},
  {smOverwriteMode, kCatSelectionModes, "Overwrite Mode", "Set overwrite mode"},
  {smToggleMode, kCatSelectionModes, "Toggle Insert Mode", "Toggle insert/overwrite mode"},
  {smNormalSelect, kCatSelectionModes, "Normal Selection", "Normal selection mode"},
  {smColumnSelect, kCatSelectionModes, "Column Selection", "Column selection mode"},
  {smLineSelect, kCatSelectionModes, "Line Selection", "Line selection mode"},
  {smMarkSelStart, kCatSelectionModes, "Mark Selection Start", "Marks the beginning of a block"},
  {smMarkSelEnd, kCatSelectionModes, "Mark Selection End", "Marks the end of a block"},
  {smResetSelection, kCatSelectionModes, "Reset selection", "Reset selection"},
  {smUpperCase, kCatChangeCase, "Word Upper Case", "Upper case to current or previous word"},
  {smLowerCase, kCatChangeCase, "Word Lower Case", "Lower case to current or previous word"},
  {smToggleCase, kCatChangeCase, "Word Toggle Case", "Toggle case to current or previous word"},
  {smTitleCase, kCatChangeCase, "Word Title Case", "Title case to current or previous word"},
  {smUpperCaseBlock, kCatChangeCase, "Selection Upper Case", "Upper case to current selection or current char"},
  {smLowerCaseBlock, kCatChangeCase, "Selection Lower Case", "Lower case to current selection or current char"},
  {smToggleCaseBlock, kCatChangeCase, "Selection Toggle Case", "Toggle case to current selection or current char"},
  {smTitleCaseBlock, kCatChangeCase, "Selection Title Case", "Title case to current selection"},
  {smToggleCollapse, kCatFolding, "Toggle Collapse", "Collapse/expand block at current line"},
  {smCollapse, kCatFolding, "Collapse", "Collapse block at current line"},
  {smExpand, kCatFolding, "Expand", "Expand block at current line"},
  {smFullCollapse, kCatFolding, "Full Collapse", "Collapse all blocks in the text"},
  {smFullExpand, kCatFolding, "Full Expand", "Expand all collapsed blocks in the text"},
  {smCollapseSelection, kCatFolding, "Collapse Selection", "Collapse selected block"},
  {smToggleCollapseNearest, kCatFolding, "Toggle Collapse Nearest", "Collapse/expand nearest block"},
  {smInSelCollapse, kCatFolding, "Collapse in selection", "Collapse ranges in selection"},
  {smInSelExpand, kCatFolding, "Expand in selection", "Expand ranges in selection"},
  {smToggleFolding, kCatFolding, "Toggle Folding", "Toggle Folding"},
  {smGotoBookmark0, kCatBookmarks, "Goto Bookmark 0", "Goto Bookmark 0"},
  {smGotoBookmark1, kCatBookmarks, "Goto Bookmark 1", "Goto Bookmark 1"},
  {smGotoBookmark2, kCatBookmarks, "Goto Bookmark 2", "Goto Bookmark 2"},
  {smGotoBookmark3, kCatBookmarks, "Goto Bookmark 3", "Goto Bookmark 3"},
  {smGotoBookmark4, kCatBookmarks, "Goto Bookmark 4", "Goto Bookmark 4"},
  {smGotoBookmark5, kCatBookmarks, "Goto Bookmark 5", "Goto Bookmark 5"},
  {smGotoBookmark6, kCatBookmarks, "Goto Bookmark 6", "Goto Bookmark 6"},
  {smGotoBookmark7, kCatBookmarks, "Goto Bookmark 7", "Goto Bookmark 7"},
  {smGotoBookmark8, kCatBookmarks, "Goto Bookmark 8", "Goto Bookmark 8"},
  {smGotoBookmark9, kCatBookmarks, "Goto Bookmark 9", "Goto Bookmark 9"},
  {smToggleBookmark0, kCatBookmarks, "Toggle Bookmark 0", "Toggle Bookmark 0"},
  {smToggleBookmark1, kCatBookmarks, "Toggle Bookmark 1", "Toggle Bookmark 1"},
  {smToggleBookmark2, kCatBookmarks, "Toggle Bookmark 2", "Toggle Bookmark 2"},
  {smToggleBookmark3, kCatBookmarks, "Toggle Bookmark 3", "Toggle Bookmark 3"},
  {smToggleBookmark4, kCatBookmarks, "Toggle Bookmark 4", "Toggle Bookmark 4"},
  {smToggleBookmark5, kCatBookmarks, "Toggle Bookmark 5", "Toggle Bookmark 5"},
  {smToggleBookmark6, kCatBookmarks, "Toggle Bookmark 6", "Toggle Bookmark 6"},
  {smToggleBookmark7, kCatBookmarks, "Toggle Bookmark 7", "Toggle Bookmark 7"},
  {smToggleBookmark8, kCatBookmarks, "Toggle Bookmark 8", "Toggle Bookmark 8"},
  {smToggleBookmark9, kCatBookmarks, "Toggle Bookmark 9", "Toggle Bookmark 9"},
  {smDropMarker, kCatMarkers, "Drop marker", "Drops marker to the current position"},
  {smCollectMarker, kCatMarkers, "Collect marker", "Collect marker (jump back)"},
  {smSwapMarker, kCatMarkers, "Swap marker", "Swap marker (keep position, jump back)"},
  {smJumpToMatchingBracket, kCatMarkers, "Jump to matching bracket", "Jump to matching bracket (change range side)"},
  {smMacroPlay, kCatMacros, "Play macro", "Play macro"},
  {smMacroRecStart, kCatMacros, "Start macro recording", "Start macro recording"},
  {smMacroRecStop, kCatMacros, "Stop macro recording", "Stop macro recording"},
  {smMacroRecCancel, kCatMacros, "Cancel macro recording", "Cancel macro recording"},
  {smToggleNonPrinted, kCatMisc, "Show Non Printed", "Show/Hide non printed text/characters"},
  {smToggleWordWrap, kCatMisc, "Toggle Word Wrap", "Toggle Word Wrap"},
  {smToggleLineNumbers, kCatMisc, "Show line numbers", "Show/Hide line numbers"},
  {smCommentLines, kCatMisc, "Comment lines", "Comment selected lines"},
  {smUncommentLines, kCatMisc, "Uncomment lines", "Uncomment selected lines"},
  {smSortAscending, kCatMisc, "Ascending sort", "Ascending sort of selected lines"},
  {smSortDescending, kCatMisc, "Descending sort", "Descending sort of selected lines"},
  {smGotoLine, kCatMisc, "Go to line number", "Go to line number"},
  {smAlignLines, kCatMisc, "Aligns tokens", "Aligns tokens in selected lines"},
  {smMoveLinesUp, kCatMisc, "Moves lines up", "Moves selected lines one line up"},
  {smMoveLinesDown, kCatMisc, "Moves lines down", "Moves selected lines one line down"},
  {smDuplicateLine, kCatMisc, "Duplicate line", "Duplicate current line"},
  {smPrint, kCatMisc, "Print all text", "Print all text"},
  {smPrintSelection, kCatMisc, "Print selected text", "Print selected text"},
  {smPrintPreview, kCatMisc, "Print preview", "Print preview"},
  {smPageSetup, kCatMisc, "Page Setup...", "Page Setup dialog"},
  {smSearchDialog, kCatSearch, "Find Dialog", "Find Dialog"},
  {smFindNext, kCatSearch, "Find Next", "Find Next"},
  {smFindPrev, kCatSearch, "Find Previous", "Find Previous"},
  {smFindAll, kCatSearch, "Find All", "Find All"},
  {smFindFirst, kCatSearch, "Find First", "Find First"},
  {smFindLast, kCatSearch, "Find Last", "Find Last"},
  {smSearchAgain, kCatSearch, "Search Again", "Search Again"},
  {smFindCurWordNext, kCatSearch, "Find Current Word Next", "Find Current Word Next"},
  {smFindCurWordPrior, kCatSearch, "Find Current Word Prior", "Find Current Word Prior"},
  {smIncSearch, kCatSearch, "Incremental Search", "Incremental Search"},
  {smResetSearchMarks, kCatSearch, "Reset searches", "Reset search marks"},
  {smNextSearchMark, kCatSearch, "Next search", "Go to next search mark"},
  {smPrevSearchMark, kCatSearch, "Previous search", "Go to previous search mark"},
  {smReplaceDialog, kCatSearch, "Replace Dialog", "Replace Dialog"},
  {smReplaceNext, kCatSearch, "Replace Next", "Replace Next"},
  {smReplacePrev, kCatSearch, "Replace Previous", "Replace Previous"},
  {smReplaceAll, kCatSearch, "Replace All", "Replace All"},
  {smReplaceFirst, kCatSearch, "Replace First", "Replace First"},
  {smReplaceLast, kCatSearch, "Replace Last", "Replace Last"},
  {smReplaceAgain, kCatSearch, "Replace Again", "Replace Again"},
  {smCopyPasteFileEnd, kCatBlocks, "", "Block Copy & Paste end of file"},
  {smCopyPasteFileStart, kCatBlocks, "", "Block Copy & Paste start of file"},
  {smCutPasteFileEnd, kCatBlocks, "", "Block Cut & Paste end of file"},
  {smCutPasteFileStart, kCatBlocks, "", "Block Cut & Paste start of file"},
  {smCopyPasteAbove, kCatBlocks, "", "Block Copy & Paste above selected block"},
  {smCopyPasteBelow, kCatBlocks, "", "Block Copy & Paste below top of file"},
  {smAutoComplete, kCatTools, "Auto completion", "Auto completion popup"},
  {smCodeTemplate, kCatTools, "Code templates", "Code templates popup"},
  {smCodeParams, kCatTools, "Code parameters", "Code parameters tool tip"},
  {smSelCharacter, kCatTools, "Select character", "Select character popup"},
  {smAutoCorrectWord, kCatTools, "Auto correct current word", "Auto correct current word"},
  {smAutoCorrectAll, kCatTools, "Auto correct all words", "Auto correct all words"},
};

// Row indexes ordered by command code, for lookups by code.
const std::vector<int>& IndexByCode()
{
  // A local static is built on the first call, and the language makes that first call safe when
  // several threads arrive together. Later calls return the finished list. Building it on demand
  // also lets code that runs during static initialization look up commands, as kCommands itself is
  // a compile-time constant.
  static const std::vector<int> index = [] {
    // Sized from the table, so no count has to be kept in step when rows are added or removed.
    std::vector<int> v(std::size(kCommands));
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = int(i);
    // Sorts the row numbers and leaves the rows where they are, which keeps the category order for
    // CommandTable. For example, smGotoXY (17) is row 19 but ends up at position 16 of the index,
    // and smFirstChar (18), row 16, follows it at position 17. Likewise smCopy (301), row 72,
    // moves to position 60, ahead of the scrolling rows. std::sort does not keep equal elements in
    // order, which does not matter while codes are unique.
    std::sort(v.begin(), v.end(), [](int a, int b) { return kCommands[a].Command < kCommands[b].Command; });
    return v;
  }();
  return index;
}

// Accepts null so that the callers can pass on a failed lookup without a branch of their own. Null
// gives a null QString, while an empty caption gives a string that is empty but not null;
// isEmpty() is true for both. Latin-1 decoding is enough because the table's texts are ASCII. A
// text with other characters would need a different conversion here.
QString Text(const char* text) { return text ? QString::fromLatin1(text) : QString(); }

} // namespace

// The span refers to the static array and copies nothing. Its order is that of the categories, so
// it must not be given to a binary search by code; FindCommandInfo is there for that.
std::span<const TCommandInfo> CommandTable() { return kCommands; }

// Binary search through the index, about eight comparisons for the 200 rows. The result points
// into the table, so the caller must not delete it and may keep it.
const TCommandInfo* FindCommandInfo(int command)
{
  const std::vector<int>& index = IndexByCode();
  // Finds the first position whose row has a code not below the wanted one. The comparison takes a
  // row number on the left and a code on the right, which is the argument order lower_bound uses;
  // both are int, so exchanging them would compile and give wrong results.
  const auto it = std::lower_bound(index.begin(), index.end(), command,
                                   [](int row, int code) { return kCommands[row].Command < code; });
  // lower_bound also stops at a larger code when the wanted one is missing, hence the second test.
  // Code 21 stops at smSelLeft (101) and 0 stops at smLeft (1), and both give null; 706 is past
  // the last code, so the search reaches the end, which must be checked before *it is read.
  return it != index.end() && kCommands[*it].Command == command ? &kCommands[*it] : nullptr;
}

// The text keeps its "&" mnemonic, as in "Cu&t", so it suits a menu but needs the mark removed for
// use elsewhere. Empty does not prove that the code is unknown, since many commands have no
// caption; FindCommandInfo tells the two cases apart.
QString CommandCaption(int command)
{
  const TCommandInfo* info = FindCommandInfo(command);
  return Text(info ? info->Caption : nullptr);
}

// Each of these text functions does a search of its own. A caller that needs several texts of one
// command does better to call FindCommandInfo once and read the fields.
QString CommandCategory(int command)
{
  const TCommandInfo* info = FindCommandInfo(command);
  return Text(info ? info->Category : nullptr);
}

// Every row has a display name, so this is the text to fall back on when CommandCaption comes back
// empty.
QString CommandDisplayName(int command)
{
  const TCommandInfo* info = FindCommandInfo(command);
  return Text(info ? info->DisplayName : nullptr);
}

} // namespace zn
