#pragma once
// Editor commands: the codes every key, menu, action and macro sends to an
// editor, and the table of their menu captions, categories and one-line
// descriptions. Codes run from 1 to 705; 0 is no command. Moves 1-20 come
// again with smSelection (101-120, extending a stream selection) and with
// smColumnSelection (201-220, extending a column block) added.
#include <QObject>
#include <QString>
#include <functional>
#include <span>

namespace zn {

constexpr int smNone = 0;
constexpr int smSelection = 100;
constexpr int smColumnSelection = 200;

// Moves of the caret without selecting.
constexpr int smLeft = 1;
constexpr int smRight = 2;
constexpr int smUp = 3;
constexpr int smDown = 4;
constexpr int smWordLeft = 5;
constexpr int smWordRight = 6;
constexpr int smLineStart = 7;
constexpr int smLineEnd = 8;
constexpr int smPageUp = 9;
constexpr int smPageDown = 10;
constexpr int smPageLeft = 11;
constexpr int smPageRight = 12;
constexpr int smPageTop = 13;
constexpr int smPageBottom = 14;
constexpr int smEditorTop = 15;
constexpr int smEditorBottom = 16;
constexpr int smGotoXY = 17;
constexpr int smFirstChar = 18;
constexpr int smLastChar = 19;
constexpr int smLeftUp = 20;

// The same moves extending a stream selection (code + smSelection).
constexpr int smSelLeft = 101;
constexpr int smSelRight = 102;
constexpr int smSelUp = 103;
constexpr int smSelDown = 104;
constexpr int smSelWordLeft = 105;
constexpr int smSelWordRight = 106;
constexpr int smSelLineStart = 107;
constexpr int smSelLineEnd = 108;
constexpr int smSelPageUp = 109;
constexpr int smSelPageDown = 110;
constexpr int smSelPageLeft = 111;
constexpr int smSelPageRight = 112;
constexpr int smSelPageTop = 113;
constexpr int smSelPageBottom = 114;
constexpr int smSelEditorTop = 115;
constexpr int smSelEditorBottom = 116;
constexpr int smSelGotoXY = 117;
constexpr int smSelFirstChar = 118;
constexpr int smSelLastChar = 119;
constexpr int smSelLeftUp = 120;

// The same moves extending a column block (code + smColumnSelection).
constexpr int smColSelLeft = 201;
constexpr int smColSelRight = 202;
constexpr int smColSelUp = 203;
constexpr int smColSelDown = 204;
constexpr int smColSelWordLeft = 205;
constexpr int smColSelWordRight = 206;
constexpr int smColSelLineStart = 207;
constexpr int smColSelLineEnd = 208;
constexpr int smColSelPageUp = 209;
constexpr int smColSelPageDown = 210;
constexpr int smColSelPageLeft = 211;
constexpr int smColSelPageRight = 212;
constexpr int smColSelPageTop = 213;
constexpr int smColSelPageBottom = 214;
constexpr int smColSelEditorTop = 215;
constexpr int smColSelEditorBottom = 216;
constexpr int smColSelGotoXY = 217;
constexpr int smColSelFirstChar = 218;
constexpr int smColSelLastChar = 219;
constexpr int smColSelLeftUp = 220;

// Standard actions.
constexpr int smCopy = 301;
constexpr int smCut = 302;
constexpr int smPaste = 303;
constexpr int smUndo = 304;
constexpr int smRedo = 305;
constexpr int smSelectAll = 306;
constexpr int smClearSelection = 307;
constexpr int smCopyAsRTF = 308;

// Scrolling; the caret stays.
constexpr int smScrollUp = 311;
constexpr int smScrollDown = 312;
constexpr int smScrollLeft = 313;
constexpr int smScrollRight = 314;
constexpr int smScrollPageUp = 315;
constexpr int smScrollPageDown = 316;
constexpr int smScrollPageLeft = 317;
constexpr int smScrollPageRight = 318;
constexpr int smScrollAbsUp = 319;
constexpr int smScrollAbsDown = 320;
constexpr int smScrollAbsLeft = 321;
constexpr int smScrollAbsRight = 322;

// Deletion.
constexpr int smDeleteLastChar = 331;
constexpr int smDeleteChar = 332;
constexpr int smDeleteWord = 333;
constexpr int smDeleteLastWord = 334;
constexpr int smDeleteBOL = 335;
constexpr int smDeleteEOL = 336;
constexpr int smDeleteLine = 337;
constexpr int smClearAll = 338;

// Insertion; smChar takes one UTF-16 character as data, smString a null-terminated UTF-16 string.
constexpr int smLineBreak = 339;
constexpr int smInsertLine = 340;
constexpr int smChar = 341;
constexpr int smString = 342;
constexpr int smLineBreakSoft = 343;

// Indents and tabs.
constexpr int smBlockIndent = 350;
constexpr int smBlockUnindent = 351;
constexpr int smTab = 352;
constexpr int smTabChar = 353;

// Case changes: of the word at the caret, then of the selection.
constexpr int smUpperCase = 360;
constexpr int smLowerCase = 361;
constexpr int smToggleCase = 362;
constexpr int smTitleCase = 363;
constexpr int smUpperCaseBlock = 365;
constexpr int smLowerCaseBlock = 366;
constexpr int smToggleCaseBlock = 367;
constexpr int smTitleCaseBlock = 368;

// Modes and block marks.
constexpr int smInsertMode = 371;
constexpr int smOverwriteMode = 372;
constexpr int smToggleMode = 373;
constexpr int smNormalSelect = 374;
constexpr int smColumnSelect = 375;
constexpr int smLineSelect = 376;
constexpr int smMarkSelStart = 377;
constexpr int smMarkSelEnd = 378;
constexpr int smResetSelection = 379;

// Bookmarks: go to bookmark n, then toggle bookmark n.
constexpr int smGotoBookmark0 = 401;
constexpr int smGotoBookmark1 = 402;
constexpr int smGotoBookmark2 = 403;
constexpr int smGotoBookmark3 = 404;
constexpr int smGotoBookmark4 = 405;
constexpr int smGotoBookmark5 = 406;
constexpr int smGotoBookmark6 = 407;
constexpr int smGotoBookmark7 = 408;
constexpr int smGotoBookmark8 = 409;
constexpr int smGotoBookmark9 = 410;
constexpr int smToggleBookmark0 = 411;
constexpr int smToggleBookmark1 = 412;
constexpr int smToggleBookmark2 = 413;
constexpr int smToggleBookmark3 = 414;
constexpr int smToggleBookmark4 = 415;
constexpr int smToggleBookmark5 = 416;
constexpr int smToggleBookmark6 = 417;
constexpr int smToggleBookmark7 = 418;
constexpr int smToggleBookmark8 = 419;
constexpr int smToggleBookmark9 = 420;

// Markers and bracket matching; smDropMarker takes an optional TPoint as data.
constexpr int smDropMarker = 430;
constexpr int smCollectMarker = 431;
constexpr int smSwapMarker = 432;
constexpr int smJumpToMatchingBracket = 433;

// Folding and view toggles.
constexpr int smToggleCollapse = 520;
constexpr int smCollapse = 521;
constexpr int smExpand = 522;
constexpr int smFullCollapse = 523;
constexpr int smFullExpand = 524;
constexpr int smCollapseSelection = 525;
constexpr int smToggleCollapseNearest = 526;
constexpr int smInSelCollapse = 527;
constexpr int smInSelExpand = 528;
constexpr int smToggleNonPrinted = 530;
constexpr int smToggleWordWrap = 531;
constexpr int smToggleFolding = 532;
constexpr int smToggleLineNumbers = 533;

// Incremental search.
constexpr int smIncSearch = 550;

// Line tools.
constexpr int smCommentLines = 560;
constexpr int smUncommentLines = 561;
constexpr int smSortAscending = 562;
constexpr int smSortDescending = 563;
constexpr int smGotoLine = 564;
constexpr int smAlignLines = 565;
constexpr int smMoveLinesUp = 566;
constexpr int smMoveLinesDown = 567;
constexpr int smDuplicateLine = 568;

// Macros; performed by the macro recorder.
constexpr int smMacroRecStart = 570;
constexpr int smMacroRecStop = 571;
constexpr int smMacroRecCancel = 572;
constexpr int smMacroPlay = 573;

// Search and replace; performed by the find and replace components.
constexpr int smSearchDialog = 600;
constexpr int smFindNext = 601;
constexpr int smFindPrev = 602;
constexpr int smFindAll = 603;
constexpr int smFindFirst = 604;
constexpr int smFindLast = 605;
constexpr int smSearchAgain = 606;
constexpr int smFindCurWordNext = 607;
constexpr int smFindCurWordPrior = 608;
constexpr int smReplaceDialog = 610;
constexpr int smReplaceNext = 611;
constexpr int smReplacePrev = 612;
constexpr int smReplaceAll = 613;
constexpr int smReplaceFirst = 614;
constexpr int smReplaceLast = 615;
constexpr int smReplaceAgain = 616;

// Block copy and move through the clipboard.
constexpr int smCopyPasteFileEnd = 620;
constexpr int smCopyPasteFileStart = 621;
constexpr int smCutPasteFileEnd = 622;
constexpr int smCutPasteFileStart = 623;
constexpr int smCopyPasteAbove = 624;
constexpr int smCopyPasteBelow = 625;

// Printing.
constexpr int smPrint = 630;
constexpr int smPrintSelection = 631;
constexpr int smPrintPreview = 632;
constexpr int smPageSetup = 633;

// Search marks.
constexpr int smResetSearchMarks = 640;
constexpr int smNextSearchMark = 641;
constexpr int smPrevSearchMark = 642;

// Tools; performed by the popups and auto-replace.
constexpr int smAutoComplete = 700;
constexpr int smCodeTemplate = 701;
constexpr int smCodeParams = 702;
constexpr int smSelCharacter = 703;
constexpr int smAutoCorrectWord = 704;
constexpr int smAutoCorrectAll = 705;

// A host's chance to perform a command itself: Data is the command's
// argument (may be null); Handled enters false and, set true, stops the
// editor's own handling.
using TExecuteCommandEvent = std::function<void(QObject* Sender, int Command, void* Data, bool& Handled)>;

// One row of the command table. Texts are ASCII; Caption is empty for
// commands that have no menu text.
struct TCommandInfo
{
  int Command;
  const char* Category;
  const char* Caption;
  const char* DisplayName;
};

// Every command, grouped by category in the order of the default key
// mapping.
std::span<const TCommandInfo> CommandTable();
// The row of a command code, or null for a code that is no command.
const TCommandInfo* FindCommandInfo(int command);
// The texts of a command; empty for a code that is no command.
QString CommandCaption(int command);
QString CommandCategory(int command);
QString CommandDisplayName(int command);

} // namespace zn
