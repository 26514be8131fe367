#pragma once
// The multi-line editing control. It addresses text in five kinds of
// position (text offsets, caret positions, visual columns, screen lines,
// client pixels), keeps the caret and the selection of one view, changes
// the text only through four primitives with veto events and undo records,
// and turns mouse and keyboard input into commands. The text lives in a
// text source (linked, or one of its own); line layout, style composition
// and painting are helpers behind the three seams declared here.
//
// Invariants: 0 <= SelStart, SelStart + SelLength <= TextLength; SelLength
// is 0 in column mode; every stored text position is moved by the shifting
// rule after a buffer change (see TextChangedInternal).
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znSyntMemoPlugins.h"
#include "editor/znTabList.h"
#include "platform/znTypes.h"
#include "syntax/znSyntResults.h"
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QKeySequence>
#include <functional>
#include <memory>

class QKeyEvent;
class QMenu;
class QMimeData;

class QDrag;

namespace zn {

class TSyntAnalyzer;
class TSyntTextSource;
class TSyntMemoStrings;
class TCustomSyntaxMemo;
class TRangeList;
class TSyntStyles;
class TUserRange;
class TUserRanges;
class TSyntSyncEdit;
class TSyntMemoMarks;
class ISyntMemoDocMarks;
class TNonPrinted;
struct TEditorStateRecord;
class ISearchCommands;
class IPrintCommands;
class TMiddleAutoScroll;
class TCollapsedRanges;
class TSyntMemoFoldingHost;
class TGutter;
class TBookmarks;
class TMarkers;
class TLineNumbers;
class TLineStateDisplay;
class TSyntMemoGutterPart;
class THintProps;
class TSyntMemoHints;
class TSyntAnimation;
class TSyntMemoAnimator;
class IEmbeddedObjectPaste;

// A rectangle of columns and lines: Left inclusive, Right exclusive, Top and
// Bottom both inclusive.
struct TRect
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

namespace SyntMemoTypes {
Q_NAMESPACE
enum TSyntSelectionMode : uint8_t { msNone, msNormal, msColumn, msLine };
Q_ENUM_NS(TSyntSelectionMode)
enum TTabMode : uint8_t { tmSpaces, tmTabChar, tmSmartTab, tmDialog };
Q_ENUM_NS(TTabMode)
enum TSyntaxMemoOption : uint32_t {
  soOverwriteBlocks = 1u << 0, soPersistentBlocks = 1u << 1, soEnableBlockSel = 1u << 2,
  soDoubleClickLine = 1u << 3, soKeepCaretInText = 1u << 4, soCopyAsRTF = 1u << 5,
  soHideSelection = 1u << 6, soHideDynamic = 1u << 7, soAutoIndentMode = 1u << 8,
  soBackUnindent = 1u << 9, soGroupUndo = 1u << 10, soGroupRedo = 1u << 11,
  soFixedLineHeight = 1u << 12, soDragText = 1u << 13, soCallapseEmptyLines = 1u << 14,
  soAutoSelect = 1u << 15, soKeepTrailingBlanks = 1u << 16, soFloatMarkers = 1u << 17,
  soUndoAfterSave = 1u << 18, soDisableSelection = 1u << 19, soAlwaysShowCaret = 1u << 20,
  soDrawCurLineFocus = 1u << 21, soHideCursorOnType = 1u << 22, soScrollLastLine = 1u << 23,
  soGreedySelect = 1u << 24, soKeepSelMode = 1u << 25, soSmartCaret = 1u << 26,
  soBreakOnRightMargin = 1u << 27, soOptimalFill = 1u << 28, soFixedColumnMove = 1u << 29,
  soVariableHorzScrollBar = 1u << 30, soUnindentKeepAlign = 1u << 31
};
Q_DECLARE_FLAGS(TSyntaxMemoOptions, TSyntaxMemoOption)
Q_FLAG_NS(TSyntaxMemoOptions)
enum TSyntaxMemoOptionEx : uint32_t {
  soSmartPaste = 1u << 0, soUseCaseFormat = 1u << 1, soAutoFormat = 1u << 2,
  soKeepSearchMarks = 1u << 3, soExtractAnsiParts = 1u << 4, soCorrectNonPrinted = 1u << 5,
  soVirtualCaretPos = 1u << 6, soUnlimitedCaretPos = 1u << 7, soNormalSelToLineEnd = 1u << 8,
  soRightClickMoveCaret = 1u << 9, soDisableAutoClose = 1u << 10, soAllowZeroTab = 1u << 11,
  soNotSuppressAltNNNN = 1u << 12, eoShowCaretWhenUnfocused = 1u << 13, soKeepCaretPaste = 1u << 14,
  soMultiAutoClose = 1u << 15, soMiddleAutoScroll = 1u << 16, soWordWrapAtSpace = 1u << 17,
  soNoReadOnly = 1u << 18, soNoWMText = 1u << 19
};
Q_DECLARE_FLAGS(TSyntaxMemoOptionsEx, TSyntaxMemoOptionEx)
Q_FLAG_NS(TSyntaxMemoOptionsEx)
// What the state file beside a document stores, and whether loading and
// saving the document read and write it.
enum TSaveStateOption : uint16_t {
  ssoAutoSave = 1u << 0, ssoAutoLoad = 1u << 1, ssoCaretPos = 1u << 2, ssoSelection = 1u << 3,
  ssoUserRanges = 1u << 4, ssoWordWrap = 1u << 5, ssoNonPrinted = 1u << 6, ssoDisableFolding = 1u << 7,
  ssoScrollPos = 1u << 8, ssoMarkers = 1u << 9, ssoBookmarks = 1u << 10
};
Q_DECLARE_FLAGS(TSaveStateOptions, TSaveStateOption)
Q_FLAG_NS(TSaveStateOptions)
enum TIncSearchState : uint8_t { isStop, isStart, isStrChange };
Q_ENUM_NS(TIncSearchState)
// The separator lines of a user range: above its first line, below its last.
enum TLineBreakPosFlag : uint8_t { lbbTop = 1, lbbBottom = 2 };
Q_DECLARE_FLAGS(TLineBreakBound, TLineBreakPosFlag)
Q_FLAG_NS(TLineBreakBound)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSyntaxMemoOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSyntaxMemoOptionsEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveStateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLineBreakBound)
} // namespace SyntMemoTypes
using namespace SyntMemoTypes;

// -- seams to the helpers that lay out, style and paint lines

// The line layout: per-line cache, word wrap, line heights, the screen-line
// mapping and pixel hit-testing. Client points are in viewport pixels.
class ISyntMemoLayout
{
public:
  virtual ~ISyntMemoLayout() = default;
  virtual int ScreenLineCount() = 0;
  // Screen line of (line, sub-line), and back (X: sub-line, Y: line).
  virtual int ScreenLineOf(int Line, int SubLine) = 0;
  virtual TPoint LineOfScreenLine(int ScreenLine) = 0;
  virtual int SubLineCount(int Line) = 0;
  // The sub-line holding character index CharIndex of the line.
  virtual int SubLineOf(int Line, int CharIndex) = 0;
  // The character index where the sub-line starts.
  virtual int SubLineStart(int Line, int SubLine) = 0;
  virtual int SubLineHeight(int Line, int SubLine) = 0;
  virtual QPoint CaretToClient(TPoint Caret) = 0;
  virtual TPoint ClientToCaret(int X, int Y) = 0;
  // Lines were inserted (LineDelta > 0) or deleted after Line, whose own
  // layout changed; LineDelta 0: only Line changed.
  virtual void LinesChanged(int Line, int LineDelta) = 0;
  // The text changed at Pos by Count characters and LineDelta lines
  // (told before LinesChanged); layouts that keep parts of a line follow.
  virtual void TextChanged(int /*Pos*/, int /*Count*/, int /*LineDelta*/) {}
  virtual void InvalidateLines(bool Recompute, int First, int Last) = 0;
  // The whole text was replaced: drop every layout.
  virtual void Reset() = 0;
  // The default character cell and the text area when the layout knows
  // them better than the control (fixed-pitch cell, margins); an empty
  // answer leaves them to the control.
  virtual QSize DefTextExt() { return {}; }
  virtual QRect TextArea() { return {}; }
};

// Style composition: the entries that apply at Pos; answers the next
// position where they change (or -1).
class ISyntMemoStyles
{
public:
  virtual ~ISyntMemoStyles() = default;
  virtual int GetStyleEntries(int Pos, TStyleEntries& List) = 0;
};

// Paints the rectangle of the viewport: text, selection, caret and margins.
class ISyntMemoPainter
{
public:
  virtual ~ISyntMemoPainter() = default;
  virtual void Paint(QPainter& Canvas, const QRect& Rect) = 0;
};

// Resolves pressed keys into commands and may take over any command: the
// key mapping with the editor's key queue implements it. An editor without
// one of its own makes one from the default factory below. Keys are
// shortcut words (key code plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt).
class ISyntKeyCommands
{
public:
  virtual ~ISyntKeyCommands() = default;
  // Enters a pressed key into the editor's key queue.
  virtual void AddKey(TCustomSyntaxMemo* Memo, quint16 Key) = 0;
  // The command the queue resolves to now; 0 for none.
  virtual int QueueCommand(TCustomSyntaxMemo* Memo) = 0;
  // The command the queue would resolve to with Key added, leaving it as
  // it is (asked before a key arrives, to keep it from window shortcuts).
  virtual int PeekCommand(TCustomSyntaxMemo* Memo, quint16 Key) = 0;
  // The host's hook: true when it handled the command.
  virtual bool ExecuteCommand(TCustomSyntaxMemo* Memo, int Command, void* Data) = 0;
  // Whether the mapping has an item for the command, and its caption.
  virtual bool CommandItemCaption(int Command, QString& Caption)
  {
    Caption = CommandCaption(Command);
    return FindCommandInfo(Command) != nullptr;
  }
};

// Makes the key commands of an editor that has no key mapping assigned.
// The key-mapping layer above installs one that resolves keys through the
// process-wide default mapping; without a factory such an editor maps no
// keys (characters are still typed).
using TDefaultKeyCommandsFactory = std::unique_ptr<ISyntKeyCommands> (*)();
void SetDefaultKeyCommandsFactory(TDefaultKeyCommandsFactory factory);
TDefaultKeyCommandsFactory DefaultKeyCommandsFactory();

class TCustomSyntaxMemo : public QAbstractScrollArea
{
  Q_OBJECT
  Q_PROPERTY(zn::SyntMemoTypes::TSyntaxMemoOptions Options READ Options WRITE SetOptions STORED true)
  Q_CLASSINFO("default:Options", "[soOverwriteBlocks, soEnableBlockSel, soHideSelection, soHideDynamic, soAutoIndentMode, soBackUnindent, soGroupUndo, soDragText, soScrollLastLine]")
  Q_PROPERTY(zn::SyntMemoTypes::TSyntaxMemoOptionsEx OptionsEx READ OptionsEx WRITE SetOptionsEx STORED true)
  Q_CLASSINFO("default:OptionsEx", "[soSmartPaste, soCorrectNonPrinted, soRightClickMoveCaret, soMiddleAutoScroll]")
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly STORED true)
  Q_CLASSINFO("default:ReadOnly", "False")
  Q_PROPERTY(bool ReplaceMode READ ReplaceMode WRITE SetReplaceMode STORED true)
  Q_CLASSINFO("default:ReplaceMode", "False")
  Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine STORED true)
  Q_CLASSINFO("default:MultiLine", "True")
  Q_PROPERTY(int BlockIndent READ BlockIndent WRITE SetBlockIndent STORED true)
  Q_CLASSINFO("default:BlockIndent", "2")
  Q_PROPERTY(zn::SyntMemoTypes::TTabMode TabMode READ TabMode WRITE SetTabMode STORED true)
  Q_CLASSINFO("default:TabMode", "tmSpaces")
  Q_PROPERTY(int UndoLimit READ UndoLimit WRITE SetUndoLimit STORED true)
  Q_CLASSINFO("default:UndoLimit", "1000")
  Q_PROPERTY(zn::TTabList* TabList READ TabList STORED true)
  Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom STORED true)
  Q_CLASSINFO("default:Zoom", "100")
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap STORED true)
  Q_CLASSINFO("default:WordWrap", "False")
  Q_PROPERTY(bool DefaultPopup READ DefaultPopup WRITE SetDefaultPopup STORED true)
  Q_CLASSINFO("default:DefaultPopup", "True")
  Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
  Q_PROPERTY(zn::SyntMemoTypes::TSaveStateOptions SaveState READ SaveState WRITE SetSaveState STORED true)
  Q_CLASSINFO("default:SaveState", "[]")
  Q_PROPERTY(bool IncSearchBack READ IncSearchBack WRITE SetIncSearchBack STORED true)
  Q_CLASSINFO("default:IncSearchBack", "False")
  Q_PROPERTY(bool IncSearchIgnoreCase READ IncSearchIgnoreCase WRITE SetIncSearchIgnoreCase STORED true)
  Q_CLASSINFO("default:IncSearchIgnoreCase", "True")
  Q_PROPERTY(bool DisableFolding READ DisableFolding WRITE SetDisableFolding STORED true)
  Q_CLASSINFO("default:DisableFolding", "False")
  Q_PROPERTY(int CollapseLevel READ CollapseLevel WRITE SetCollapseLevel STORED true)
  Q_CLASSINFO("default:CollapseLevel", "-1")
  Q_PROPERTY(zn::SyntMemoFoldingTypes::TCollapseStyle CollapseStyle READ CollapseStyle WRITE SetCollapseStyle STORED true)
  Q_CLASSINFO("default:CollapseStyle", "csRegionName")
  // -- gutter, line numbers, hints and the jump animation
  Q_MOC_INCLUDE("editor/znSyntMemoGutter.h")
  Q_MOC_INCLUDE("editor/znSyntMemoMarkers.h")
  Q_PROPERTY(zn::TGutter* Gutter READ GutterObject STORED true)
  Q_PROPERTY(zn::TLineNumbers* LineNumbers READ LineNumbersObject STORED true)
  Q_PROPERTY(zn::TLineStateDisplay* LineStateDisplay READ LineStateObject STORED true)
  Q_PROPERTY(zn::THintProps* HintProps READ HintPropsObject STORED true)
  Q_PROPERTY(zn::TSyntAnimation* Animation READ AnimationObject STORED true)
  // -- layout and painting (the settings live with the painter)
  Q_PROPERTY(int LineSpacing READ LineSpacing WRITE SetLineSpacing STORED true)
  Q_CLASSINFO("default:LineSpacing", "1")
  Q_PROPERTY(int LineSpacingBefore READ LineSpacingBefore WRITE SetLineSpacingBefore STORED true)
  Q_CLASSINFO("default:LineSpacingBefore", "0")
  Q_PROPERTY(int LineSpacingAfter READ LineSpacingAfter WRITE SetLineSpacingAfter STORED true)
  Q_CLASSINFO("default:LineSpacingAfter", "0")
  Q_PROPERTY(zn::SyntMemoLayoutTypes::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars STORED true)
  Q_CLASSINFO("default:ScrollBars", "ssBoth")
  Q_PROPERTY(zn::SyntMemoLayoutTypes::TMonoFontMode MonoFontMode READ MonoFontMode WRITE SetMonoFontMode STORED true)
  Q_CLASSINFO("default:MonoFontMode", "mfVariable")
  Q_PROPERTY(int TextMargin READ TextMargin WRITE SetTextMargin STORED true)
  Q_CLASSINFO("default:TextMargin", "2")
  Q_PROPERTY(zn::SyntMemoPaintTypes::TAlignment Alignment READ Alignment WRITE SetAlignment STORED true)
  Q_CLASSINFO("default:Alignment", "taLeftJustify")
  Q_PROPERTY(zn::SyntMemoPaintTypes::TEditCharCase CharCase READ CharCase WRITE SetCharCase STORED true)
  Q_CLASSINFO("default:CharCase", "ecNormal")
  Q_PROPERTY(zn::TColor CollapseBreakColor READ CollapseBreakColor WRITE SetCollapseBreakColor STORED true)
  Q_CLASSINFO("default:CollapseBreakColor", "12632256")
  Q_PROPERTY(zn::TPen StaplePen READ StaplePen WRITE SetStaplePen STORED true)
  Q_PROPERTY(int StapleOffset READ StapleOffset WRITE SetStapleOffset STORED true)
  Q_CLASSINFO("default:StapleOffset", "2")
  Q_PROPERTY(zn::TDefaultStyles* DefaultStyles READ DefaultStyles STORED true)
  Q_PROPERTY(zn::TNonPrinted* NonPrinted READ NonPrinted STORED true)
  Q_PROPERTY(zn::TznBackGround* BackGround READ BackGround STORED true)
  Q_PROPERTY(zn::TznTextMargins* TextMargins READ TextMargins STORED true)
  Q_PROPERTY(zn::TznCaret* Caret READ Caret STORED true)
  Q_PROPERTY(zn::TznHorzRuler* HorzRuler READ HorzRuler STORED true)
  Q_PROPERTY(zn::TColor Color READ Color WRITE SetColor STORED true)
  Q_CLASSINFO("default:Color", "clWindow")
  Q_PROPERTY(zn::TFont Font READ GetFont WRITE SetFont STORED true)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent STORED true)
  Q_CLASSINFO("default:Transparent", "False")
  Q_PROPERTY(bool DoubleBuffered READ DoubleBuffered WRITE SetDoubleBuffered STORED true)
  Q_CLASSINFO("default:DoubleBuffered", "False")
  Q_PROPERTY(bool ShowRightMargin READ ShowRightMargin WRITE SetShowRightMargin STORED false)
  Q_PROPERTY(int RightMargin READ RightMargin WRITE SetRightMargin STORED false)
  Q_PROPERTY(zn::TColor RightMarginColor READ RightMarginColor WRITE SetRightMarginColor STORED false)
  Q_PROPERTY(zn::TUserRanges* UserRanges READ UserRanges STORED true)
  Q_PROPERTY(zn::TSyntSyncEdit* SyncEditing READ SyncEditing STORED true)
  Q_MOC_INCLUDE("editor/znUserRanges.h")
  Q_MOC_INCLUDE("editor/znSyncEdit.h")

public:
  using TNotifyEvent = std::function<void(TCustomSyntaxMemo* Sender)>;
  using TCheckCharEvent = std::function<void(TCustomSyntaxMemo* Sender, QChar C, bool& IsWord)>;
  using TTextChangedEvent = std::function<void(TCustomSyntaxMemo* Sender, int Pos, int Count, int LineChange)>;
  using TBeforeInsertEvent = std::function<void(TCustomSyntaxMemo* Sender, int& Pos, QString& S, bool& Accept)>;
  using TBeforeDeleteEvent = std::function<void(TCustomSyntaxMemo* Sender, int& Pos, int& Count, bool& Accept)>;
  using TCanInsertEvent = std::function<void(TCustomSyntaxMemo* Sender, int Position, bool& AllowInsert)>;
  using TCanDeleteEvent = std::function<void(TCustomSyntaxMemo* Sender, int Position, int Count, bool& AllowDelete)>;
  using TAfterInsertChar = std::function<void(TCustomSyntaxMemo* Sender, QChar C, int APos)>;
  using TGetMouseSelMode = std::function<void(TCustomSyntaxMemo* Sender, Qt::KeyboardModifiers Shift, TSyntSelectionMode& SelMode)>;
  using TCanSyncEditEvent = std::function<void(TCustomSyntaxMemo* Sender, TRangeList& SyncList, bool& CanSynchronize)>;
  using TIncSearchChangeEvent = std::function<void(TCustomSyntaxMemo* Sender, TIncSearchState State)>;

  explicit TCustomSyntaxMemo(QWidget* parent = nullptr);
  ~TCustomSyntaxMemo() override;

  // -- text and its source (znSyntMemo.cpp)
  TSyntMemoStrings& Lines() const;
  TSyntTextSource* TextSource() const;
  // Links a shared text source (null: back to the control's own buffer).
  void SetTextSource(TSyntTextSource* value);
  // The text source in use: the linked one or the control's own.
  TSyntTextSource& Source() const;
  TSyntAnalyzer* SyntaxAnalyzer() const;
  void SetSyntaxAnalyzer(TSyntAnalyzer* value);
  // The token results of the source in use; null without a lexer.
  TParserResults* SyntClient() const;
  QString Text() const;
  void SetText(const QString& value);

  // -- coordinates (znSyntMemoCaret.cpp)
  int TextLength() const;
  int LineCount() const;
  int LineLength(int Line) const;
  int CaretPosToStrPos(TPoint P) const;
  TPoint StrPosToCaretPos(int Pos) const;
  int CaretPosToColumn(TPoint P) const;
  int ColumnToCaretPos(TPoint P) const;
  // The column of the tab stop a tab at line/index reaches from column.
  int NextTabStop(int Column, int Line, int Index) const;
  QPoint CaretToClient(TPoint P) const;
  TPoint ClientToCaret(int X, int Y) const;
  // The default character cell; raises "Internal error: DefTextExt.cx = 0".
  QSize DefTextExt() const;
  int VisibleColumns() const;
  int VisibleLines() const;
  // The part of the viewport that shows text (right of the gutter).
  QRect TextArea() const;
  // The control's font scaled by Zoom.
  QFont ZoomedFont() const;

  // -- view position (znSyntMemo.cpp)
  int TopLine() const { return FTopLine; }
  void SetTopLine(int value);
  int TopSubLine() const { return FTopSubLine; }
  int ScrollPosX() const { return FScrollPosX; }
  void SetScrollPosX(int value);
  int ScrollPosY() const;
  void SetScrollPosY(int value);
  // Sets the horizontal position and the top (line, sub-line); answers
  // whether anything moved.
  bool SetScroll(int X, int Top, int Sub);
  void UpdateScrollBars();
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

  // -- caret and selection (znSyntMemoCaret.cpp)
  TPoint CaretPos() const { return FCaretPos; }
  void SetCaretPos(TPoint value);
  int CaretStrPos() const;
  void SetCaretStrPos(int value);
  // Asked while a text change is reported (OnTextChanged): the primitive
  // that made the change leaves the caret where it is instead of moving it
  // behind the changed text.
  void LeaveCaretAfterChange() { FCaretMovedByChange = true; }
  int SelStart() const { return FSelStart; }
  void SetSelStart(int value);
  int SelLength() const { return FSelLength; }
  void SetSelLength(int value);
  TSyntSelectionMode SelectMode() const { return FSelectMode; }
  void SetSelectMode(TSyntSelectionMode value);
  TRect SelRect() const { return FSelRect; }
  void SetSelRect(const TRect& value);
  QString SelText() const;
  void SetSelText(const QString& value);
  bool HaveSelection() const;
  bool IsInSelection(int TextPos) const;
  bool IsInSelection(TPoint P) const;
  // First and last selected line (X: first, Y: last).
  TPoint GetSelectedLines() const;
  void SetSelection(int Start, int Length, bool KeepCaret = false);
  void ResetSelection();
  void SelectLines(int First, int Last);
  void SelectWord();
  void SelectAll();
  TPoint ValidCaretPos(TPoint P, bool Forward) const;
  // Modes: 0 keep, 1 only if needed, 2 top/left edge, 3 centred, 4 bottom/right edge.
  void MakeVisible(TPoint P, int VerticalMode = 1, int HorizontalMode = 1);
  bool IsWordChar(QChar C) const;
  int BlockStartMark() const { return FBlockStart; }
  void SetBlockStartMark(int value) { FBlockStart = value; }

  // -- editing (znSyntMemoEdit.cpp; the mouse and keys in znSyntMemoInput.cpp)
  void BeginUpdate();
  void EndUpdate(bool UpdateView = true);
  int UpdateCount() const { return FUpdateCount; }
  bool CanInsert(int TextPos);
  bool CanDelete(int TextPos, int Count);
  void InsertText(const QString& S);
  void DeleteText(int Count);
  bool ReplaceText(int Pos, int Count, const QString& S);
  void ClearSelection();
  // Undo or redo one command's changes; false when there was nothing to do.
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // -- commands and keys (znSyntMemoCommands.cpp and the znSyntMemoCmd*.cpp families)
  // Runs a command when it is enabled: the host, the key mapping and the
  // plug-ins come first; see znSyntMemoCommands.cpp.
  virtual void ExecCommand(int Command, void* Data = nullptr);
  virtual bool IsCommandEnabled(int Command, void* Data);
  // The key mapping assigned to this editor (owned); null: none, and the
  // editor uses the default one (see KeysInUse).
  ISyntKeyCommands* KeyMapping() const { return FKeyMapping.get(); }
  void SetKeyMapping(std::unique_ptr<ISyntKeyCommands> value) { FKeyMapping = std::move(value); }
  // The assigned key mapping, else the default one made on first use;
  // null only when no default factory is installed.
  ISyntKeyCommands* KeysInUse() const;
  // The platform's standard edit actions (cut, copy, paste, delete, undo,
  // select all) are the commands 302, 301, 303, 307, 304 and 306; any
  // other action answers 0. A host's edit menu drives the focused editor
  // through the two calls below; their keys reach it as well.
  static int StandardEditCommand(QKeySequence::StandardKey Action);
  // Runs the action's command (when enabled); answers whether the action
  // is one of the six, which then counts as handled.
  bool HandleStandardEditAction(QKeySequence::StandardKey Action);
  bool StandardEditActionEnabled(QKeySequence::StandardKey Action);

  // -- plug-ins (znSyntMemo.cpp, znSyntMemoPlugins.cpp)
  void AddPlugin(TComponent* Plugin);
  void RemovePlugin(TComponent* Plugin);
  // The first plug-in of exactly Class, else the last one derived from it.
  TComponent* FindPlugin(const QMetaObject& Class) const;
  const TSyntMemoPluginList& Plugins() const { return FPlugins; }
  // Style entries from the plug-ins' and the text source's providers;
  // answers the smallest next change position after Pos (or -1).
  int PluginStyleEntries(int Pos, TStyleEntries& List);
  // Tells the plug-ins the text up to Pos is about to be painted.
  void PluginPrepareUpTo(int Pos);

  // -- user ranges, synchronized editing, search marks, incremental search (znSyntMemoMarks.cpp)
  // (znSyntMemoMarks.cpp)
  TUserRanges* UserRanges() const;
  // Named styles for user ranges, looked up before the lexer's formats.
  TSyntStyles* UserStyles() const;
  void SetUserStyles(TSyntStyles* value);
  // The range at the caret, or the one exactly covering the selection.
  TUserRange* UserRangeAtCaret() const;
  // A range over the stream selection; null without a selection.
  TUserRange* AddUserRangeFromSelection(bool Collapsable, const QString& Style, TLineBreakBound LineBreaks);
  TSyntSyncEdit* SyncEditing() const;
  const TRangeList& SearchMarks() const;
  // Marks [Start, Start + Length); unless Keep the other marks go first.
  void AddSearchMark(int Start, int Length, bool Keep);
  void ResetSearchMarks();
  // Start: a text position, or -1 for the caret.
  void StartIncSearch(int Start = -1);
  void SetIncSearchText(const QString& value);
  void StopIncSearch();
  bool IncSearchActive() const;
  QString IncSearchText() const;
  bool IncSearchBack() const;
  void SetIncSearchBack(bool value);
  bool IncSearchIgnoreCase() const;
  void SetIncSearchIgnoreCase(bool value);
  // Bookmarks, markers and folding state kept by other parts of the
  // editor, for the state file and for loading (owned).
  void SetDocumentMarks(std::unique_ptr<ISyntMemoDocMarks> value);
  ISyntMemoDocMarks* DocumentMarks() const;

  // -- folding (znSyntMemoFoldingHost.cpp)
  TCollapsedRanges& Folding() const;
  // While true no line is hidden; the collapsed blocks come back after.
  bool DisableFolding() const;
  void SetDisableFolding(bool value);
  // -1: collapse-all folds every level; else only blocks of that level.
  int CollapseLevel() const;
  void SetCollapseLevel(int value);
  // What a collapsed block shows on its header line.
  TCollapseStyle CollapseStyle() const;
  void SetCollapseStyle(TCollapseStyle value);
  // The set of hidden lines changed.
  TNotifyEvent OnCollapsedChanged;

  // -- gutter, bookmarks and markers (znSyntMemoGutterHost.cpp)
  TGutter& Gutter() const;
  TBookmarks& Bookmarks() const;
  // The whole-line colours of the gutter objects shown on Line (painting
  // asks before OnLineHighLight); colours they leave at clNone stay.
  void GutterLineColors(int Line, bool& Selected, TColor& BgColor, TColor& TextColor) const;
  TMarkers& Markers() const;
  TSyntMemoGutterPart& GutterPart() const;
  // The gutter's share of the viewport's left edge (0 when hidden).
  int GutterWidth() const;
  using TGutterClickEvent = std::function<void(TCustomSyntaxMemo* Sender, int Line, Qt::MouseButton Button,
                                               Qt::KeyboardModifiers Shift, const QPoint& Point)>;
  // A press in the gutter that no button or image took.
  TGutterClickEvent OnGutterClick;
  // The same as persisted properties.
  TGutter* GutterObject() const;
  TLineNumbers* LineNumbersObject() const;
  TLineStateDisplay* LineStateObject() const;
  THintProps* HintPropsObject() const;
  TSyntAnimation* AnimationObject() const;
  // Hints over the gutter, collapsed blocks, margins, tokens and the
  // scroll thumb (znSyntMemoHints.cpp).
  THintProps& HintProps() const;
  TSyntMemoHints& Hints() const;
  using TGetTokenHintEvent = std::function<void(TCustomSyntaxMemo* Sender, int TokenIndex, QString& HintText)>;
  TGetTokenHintEvent OnGetTokenHint;
  // The animation after jumps to bookmarks and markers (znSyntMemoMarkers.cpp).
  TSyntAnimation& Animation() const;
  TSyntMemoAnimator& Animator() const;
  // Draws a marker whose base centre is (X, Bottom).
  virtual void DrawMarker(QPainter& Canvas, int X, int Bottom);

  // -- files and state files (znSyntMemoFiles.cpp)
  // Loads the document; on failure the editor is left as it was.
  void LoadFromFile(const QString& FileName);
  // Saves the document; on failure the old file, the text and the
  // modified state are left as they were.
  void SaveToFile(const QString& FileName);
  // Read and write the editor state; errors go to the error display.
  void LoadStateFile(const QString& FileName);
  void SaveStateFile(const QString& FileName);
  void TrimTrailingBlanks(bool Undoable);
  TSaveStateOptions SaveState() const;
  void SetSaveState(TSaveStateOptions value);

  // -- helpers behind the seams, the control owns them (znSyntMemo.cpp, znSyntMemoView.cpp)
  ISyntMemoLayout& Layout() const { return *FLayout; }
  void SetLayout(std::unique_ptr<ISyntMemoLayout> value);
  ISyntMemoStyles& Styles() const { return *FStyles; }
  void SetStyles(std::unique_ptr<ISyntMemoStyles> value);
  void SetPainter(std::unique_ptr<ISyntMemoPainter> value);
  // Whether the caret is drawn now (focus, blink phase, read-only rules).
  bool CaretShown() const;
  // Milliseconds between the caret's on and off phases: the blink time of
  // its shape, else the platform's half flash period; 0: it does not blink.
  int CaretBlinkTime() const;
  // Whether the selection is drawn (focus or soHideSelection off).
  bool SelectionShown() const;
  // Middle-button auto scroll (created on first use).
  TMiddleAutoScroll& MiddleAutoScroll();
  // The text an input method is composing at the caret, with its formats.
  const QString& PreeditText() const { return FPreedit.Text; }
  const TPreedit& Preedit() const { return FPreedit; }

  // -- properties (znSyntMemo.cpp; the painting ones in znSyntMemoView.cpp)
  TSyntaxMemoOptions Options() const { return FOptions; }
  void SetOptions(TSyntaxMemoOptions value);
  TSyntaxMemoOptionsEx OptionsEx() const { return FOptionsEx; }
  void SetOptionsEx(TSyntaxMemoOptionsEx value);
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  bool ReplaceMode() const { return FReplaceMode; }
  void SetReplaceMode(bool value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);
  int BlockIndent() const { return FBlockIndent; }
  void SetBlockIndent(int value) { FBlockIndent = value; }
  TTabMode TabMode() const { return FTabMode; }
  void SetTabMode(TTabMode value) { FTabMode = value; }
  int UndoLimit() const;
  void SetUndoLimit(int value);
  TTabList* TabList() const { return FTabList; }
  int Zoom() const { return FZoom; }
  void SetZoom(int value);
  QString About() const { return QStringLiteral("Version 3.00"); }
  void SetAbout(const QString&) {}
  bool Modified() const;
  void SetModified(bool value);
  // A built-in context menu with the standard edit commands when the
  // control's context-menu policy leaves it the default.
  bool DefaultPopup() const { return FDefaultPopup; }
  void SetDefaultPopup(bool value) { FDefaultPopup = value; }
  // Kept in the buffer in use (and, when linked, in the control's own).
  void SetOnModifiedChanged(const TNotifyEvent& value);

  // -- events (fired where their change is made)
  TNotifyEvent OnCaretPosChanged;
  TNotifyEvent OnSelectionChanged;
  TCheckCharEvent OnCheckChar;
  TNotifyEvent OnChange;
  TTextChangedEvent OnTextChanged;
  TBeforeInsertEvent OnBeforeInsert;
  TBeforeDeleteEvent OnBeforeDelete;
  TCanInsertEvent OnCanInsert;
  TCanDeleteEvent OnCanDelete;
  TAfterInsertChar OnInsertChar;
  TGetMouseSelMode OnGetMouseSelMode;
  TExecuteCommandEvent OnExecuteCommand;
  // The last word on a command's enabled state (Handled carries it).
  TExecuteCommandEvent OnEnableCommand;
  // The analysis of the text is complete (after any auto format).
  TNotifyEvent OnFinishAnalysis;
  TNotifyEvent OnScroll;
  // The zoom changed (the text is measured anew).
  TNotifyEvent OnZoom;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // The built-in context menu is filled and about to open: a host may add
  // items of its own.
  std::function<void(TCustomSyntaxMemo* Sender, QMenu* Menu)> OnContextPopup;
  TCanSyncEditEvent OnCanSyncEdit;
  TIncSearchChangeEvent OnIncSearchChange;

  // -- layout and painting (znSyntMemoView.cpp)
  using TLineDrawEvent = std::function<void(TCustomSyntaxMemo* Sender, const QRect& Rect, int Line)>;
  using TDrawTokenEvent = std::function<void(TCustomSyntaxMemo* Sender, const QRect& Rect, TPoint TextPos, int CharCount)>;
  using TGetStyleEntryEvent = std::function<void(TCustomSyntaxMemo* Sender, int CurPos, TStyleEntries& StyleList, int& NextPos)>;
  using TGetLineStyleEvent = std::function<void(TCustomSyntaxMemo* Sender, int Line, TSyntaxFormat*& Style)>;
  using TGetLineHighlightEvent = std::function<void(TCustomSyntaxMemo* Sender, int Line, bool& Selected, TColor& bgColor, TColor& frColor)>;
  using TAfterCalcLineInfo = std::function<void(TCustomSyntaxMemo* Sender, TLineInfo& LineInfo, int Line)>;
  using TBeforeDrawStaple = std::function<void(TCustomSyntaxMemo* Sender, QPainter& Canvas, const TPaintStaple& Staple, int Level, TPen& Pen)>;
  TSyntMemoPainter& Painter() const;
  TMemoLayout& LineLayout() const;
  int LineSpacing() const;
  void SetLineSpacing(int value);
  int LineSpacingBefore() const;
  void SetLineSpacingBefore(int value);
  int LineSpacingAfter() const;
  void SetLineSpacingAfter(int value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  TMonoFontMode MonoFontMode() const;
  void SetMonoFontMode(TMonoFontMode value);
  int TextMargin() const;
  void SetTextMargin(int value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase value);
  // The colour of the text area behind the text, and the font of the text
  // that no style changes (the widget's font with the text colour).
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFont GetFont() const;
  void SetFont(const TFont& value);
  TColor FontColor() const { return FFontColor; }
  // The parent shows through wherever the control would paint its own
  // colour; scrolling then repaints instead of moving pixels.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  // The text area is filled by the background before the lines are drawn
  // over it (every frame goes through an off-screen buffer in any case).
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool value);
  TColor CollapseBreakColor() const;
  void SetCollapseBreakColor(TColor value);
  TPen StaplePen() const;
  void SetStaplePen(const TPen& value);
  int StapleOffset() const;
  void SetStapleOffset(int value);
  TDefaultStyles* DefaultStyles() const;
  TNonPrinted* NonPrinted() const;
  TznBackGround* BackGround() const;
  TznTextMargins* TextMargins() const;
  TznCaret* Caret() const;
  TznHorzRuler* HorzRuler() const;
  bool ShowRightMargin() const;
  void SetShowRightMargin(bool value);
  int RightMargin() const;
  void SetRightMargin(int value);
  TColor RightMarginColor() const;
  void SetRightMarginColor(TColor value);
  TLineDrawEvent OnBeforeLineDraw;
  TLineDrawEvent OnAfterLineDraw;
  TDrawTokenEvent OnDrawToken;
  TGetStyleEntryEvent OnGetStyleEntry;
  TGetLineStyleEvent OnGetLineStyle;
  TGetLineHighlightEvent OnLineHighLight;
  // Drag and drop. Pt is in screen coordinates; a handler that sets
  // Handled replaces the editor's own handling and its Effect is reported
  // (DROPEFFECT_NONE 0, copy 1, move 2).
  using TOleDragEvent = std::function<void(TCustomSyntaxMemo* Sender, const QMimeData* DataObject, int KeyState, QPoint Pt,
                                           int& Effect, bool& Handled)>;
  using TOleGiveFeedbackEvent = std::function<void(TCustomSyntaxMemo* Sender, int Effect, bool& Handled)>;
  using TOleBeginDragEvent = std::function<void(TCustomSyntaxMemo* Sender, QString& DragText, bool& OnlyCopy)>;
  TOleBeginDragEvent OnOleBeginDrag;
  TOleDragEvent OnOleDragEnter;
  TOleDragEvent OnOleDragOver;
  TOleDragEvent OnOleDrop;
  TOleGiveFeedbackEvent OnOleGiveFeedback;
  TAfterCalcLineInfo OnAfterCalcLineInfo;
  TBeforeDrawStaple OnBeforeDrawStaple;
  // A text margin is dragged: Pos is the position it is about to take (a
  // column, or pixels with AbsolutePos); the handler may change it.
  using TDragMarginEvent = std::function<void(TCustomSyntaxMemo* Sender, TznTextMargin* Margin, int& Pos)>;
  TDragMarginEvent OnDragTextMargin;

protected:
  // Runs the platform's drag loop for a drag out of this editor and
  // answers the final action (tests replace the loop).
  virtual Qt::DropAction ExecDrag(QDrag& Drag);
  // -- overridable firing of events (znSyntMemoEdit.cpp, znSyntMemoCaret.cpp)
  virtual void DoCaretPosChanged();
  virtual void DoSelectionChanged();
  virtual void DoChange();
  virtual void DoTextChanged(int Pos, int Count, int LineChange);
  virtual void DoInsertChar(QChar C, int APos);
  virtual void DoIncSearchChange(TIncSearchState State);
  virtual void DoDragTextMargin(TznTextMargin* Margin, int& Pos);
  // Runs the built-in behaviour of a command; answers whether it knew it.
  virtual bool DoBuiltinCommand(int Command, void* Data);
  // Drops dragged text at target: moved (or copied) within this control
  // when it comes from here, copied when it comes from elsewhere.
  void DropText(const QMimeData* data, TPoint target, bool copy, bool fromSelf);
  void DropForeign(const QMimeData* data, TPoint target);
  // The dragged form of the selection: UTF-16 and narrow text, and the
  // column-block marker for a column block.
  QMimeData* SelectionMimeData() const;
  // What a drag out of this editor carries: DragText as narrow text in the
  // editor's charset and as UTF-16, the block type (2 column, 3 stream),
  // and with soCopyAsRTF the selection as rich text.
  QMimeData* DragMimeData(const QString& DragText) const;

  // -- Qt (znSyntMemo.cpp, znSyntMemoInput.cpp, znSyntMemoAccess.cpp)
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Line, page and end clicks on the scroll bars run the scroll commands,
  // so the plug-ins and macros see them; a dragged thumb scrolls directly.
  void ConnectScrollBars();
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

private:
  class TSourceLink;
  class TPlainLayout;
  class TPlainPainter;
  class TPluginStyles;
  friend class TSourceLink;
  friend class TSyntMemoMarks;
  friend class TUserRanges;

  // The marks' part, made with the control and destroyed first.
  struct TMarksDeleter
  {
    void operator()(TSyntMemoMarks* marks) const;
  };
  static TSyntMemoMarks* NewMarks(TCustomSyntaxMemo& memo);
  TSyntMemoMarks& Marks() const { return *FMarks; }
  struct TFoldingDeleter
  {
    void operator()(TSyntMemoFoldingHost* host) const;
  };
  static TSyntMemoFoldingHost* NewFolding(TCustomSyntaxMemo& memo);
  // P moved off the lines collapsed blocks hide.
  TPoint FoldedCaretPos(TPoint P, bool Forward) const;
  // Answers false for commands outside the folding family.
  bool FoldingCommandEnabled(int Command, bool& Enabled) const;
  bool FoldingCommand(int Command);
  struct TGutterDeleter
  {
    void operator()(TSyntMemoGutterPart* part) const;
  };
  static TSyntMemoGutterPart* NewGutter(TCustomSyntaxMemo& memo);
  bool MarkCommandEnabled(int Command, bool& Enabled) const;
  bool MarkCommand(int Command, void* Data);
  // An edit primitive offers its change to synchronized editing: true when
  // it was made at every occurrence (Pos moved by the changes before it).
  bool SyncEditTakeOver(int& Pos, int Count, const QString& S);
  // The outermost update bracket ends with a repaint.
  void MarksUpdateFinished();
  void ApplyEditorState(const TEditorStateRecord& State);
  // The non-printed characters' settings of the painter; null without one.
  TNonPrinted* NonPrintedSettings() const;

  enum TSelecting : uint8_t { selNone, selKeyboard, selMouse, selDrag };

  // -- caret and selection internals (znSyntMemoCaret.cpp)
  void ApplyCaret(TPoint P, bool Forward);
  void SetSelectionInternal(int Start, int Length, bool Repaint);
  void SelectLineRange(int Start, int Length);
  void ExtendSelectionTo(TPoint Old);
  void CaretMovedNotify();
  void RestartCaretBlink();
  void RepaintLines(int First, int Last);
  // Brings the viewport up to a new scroll position: short scrolls move
  // the pixels and repaint what they uncover, others repaint everything.
  void ScrollView(int OldX, int OldTopLine, int OldTopSubLine);
  bool Selecting() const { return FSelecting != selNone && !FOptions.testFlag(soDisableSelection); }
  int LastLine() const;
  int LowestShownLine() const;

  // -- assistive tools
  static void InstallAccessibility();
  void NotifyAccessibleText(int Pos, int Count);
  void NotifyAccessibleCaret();

  // -- change tracking
  void TextChangedInternal(QObject* Sender, int Pos, int Count, int LineChange);
  void WholeTextReplaced();
  void FormatChangedInternal();
  static int ShiftPos(int P, int Pos, int Delta) { return P <= Pos ? P : std::max(Pos, P + Delta); }
  void LinkSource(TSyntTextSource* source);
  void TakeBackModifiedHandler();

  // -- editing internals
  bool SelectionDeletable();
  // Whether any source of styles can give a read-only one; when none can,
  // read-only questions need no walk over the text.
  bool ReadOnlyStylesPossible() const;
  QString VirtualFill(TPoint Caret) const;
  int DeleteRange(int Start, int Count, bool Backward);
  void WidenOverCrLf(int& Start, int& Count) const;
  int RecordedInsert(int Pos, const QString& S, bool CaretAfter, const QString& Removed);
  void ClearRange(int Start, int Count);
  bool ApplyUndoItem(bool Redo, TPoint& CaretAfter);
  bool ReplayHistory(bool Redo);
  // The index of the first character that is neither space nor tab.
  int FirstNonBlank(int Line) const;
  void InsertColumnBlock(const QStringList& Rows);

  // -- commands (znSyntMemoCommands.cpp, znSyntMemoCmd*.cpp)
  // Caret and selection of a command that rewrites lines, kept as caret
  // positions so that they can follow the rewrite.
  struct TSelectionState
  {
    TPoint Caret, Start, End;
    TRect Rect;
    TSyntSelectionMode Mode = msNone;
    bool Selected = false;
    void ShiftOnLine(int Line, int From, int Delta);
    void ShiftLines(int Delta);
  };
  bool BuiltinCommandEnabled(int Command, void* Data);
  bool EditCommand(int Command, void* Data);
  bool TextCommand(int Command, void* Data);
  bool CompanionCommand(int Command);
  ISearchCommands* FindSearchComponent(bool Replace) const;
  IPrintCommands* FindPrintComponent() const;
  void FindCurrentWord(ISearchCommands& Finder, bool Next);
  void GotoLineCommand();
  bool Navigate(int Command, void* Data);
  bool SmartCaretMove(int Code);
  void MoveCaret(int Code, void* Data);
  TPoint UpDownStart() const;
  void MoveUpDown(bool Down);
  void WordLeft();
  void WordRight();
  void PageUpDown(bool Down);
  void ScrollCommand(int Command);
  int LinesUpDown(int Line, int Delta) const;
  int LastNonBlankEnd(int Line) const;
  void CopyCommand(bool Rtf);
  void CutCommand();
  void PasteCommand();
  void PasteObjectCommand();
  QString ExpandTabs(const QString& S, int Column) const;
  void TypeChar(QChar C);
  void BackDeleteChar();
  void DeleteChar();
  int CharKind(char16_t C) const;
  void DeleteWord();
  void BackDeleteWord();
  void DeleteLine();
  QString LineBreakText(bool Soft) const;
  QString IndentFill(int From, int To, bool Optimal) const;
  int AutoIndentColumn() const;
  QString AutoCloseTexts(const QString& LineBreak, int& Indent);
  void NewLine(int Indent, bool LeaveCaret, bool Soft);
  int SmartTabColumn() const;
  void InsertTab();
  void IndentLines(int Delta);
  // Shifts the indentation of the lines First..Last that are not blank
  // from StartCol on by Delta columns; with KeepAlign a negative Delta stops
  // at the least-indented of them, and nothing moves when one has none.
  void ShiftIndentation(int First, int Last, int StartCol, int Delta, bool KeepAlign, bool Optimal);
  TSelectionState SaveSelectionState() const;
  void RestoreSelectionState(const TSelectionState& State);
  bool WordRangeAtCaret(int& Start, int& End) const;
  bool WordAtOrBeforeCaret() const;
  bool ChangeCaseOf(int Start, int Count, int Mode);
  void ChangeCaseCommand(int Command);
  void CommentLines(bool Comment);
  std::pair<int, int> LinesSpan(int First, int Last) const;
  bool SortedBlockDeletable();
  void SortLines(bool Descending);
  void AlignTokens();
  int MovableNeighbour(bool Down);
  void MoveLines(bool Down);
  void DuplicateLine();
  void BlockOperation(int Command);
  void JumpToMatchingBracket();
  void AnalysisFinished();
  bool AutoFormatStep();
  void NotifyAnalysisFinished();

  // -- input internals
  int PeekKeyCommand(quint16 Key) const;
  // The command of the standard edit action the key event stands for; 0
  // for none.
  static int StandardEditCommandOf(const QKeyEvent& Event);
  // The text source's object paste, when it has one; null otherwise.
  IEmbeddedObjectPaste* ObjectPaste() const;
  void MouseSelectTo(const QPoint& pt);
  void TokenClicked(const QPoint& pt, Qt::MouseButton button, Qt::KeyboardModifiers mods);
  void UpdateMouseCursor(const QPoint& pt, Qt::KeyboardModifiers mods);
  void StartTextDrag();
  // -- dragging text margins and block staples (znSyntMemoInput.cpp)
  bool OnRuler(const QPoint& pt) const;
  // The margin a left press at pt would drag; -1 for none.
  int DraggableMargin(const QPoint& pt, Qt::KeyboardModifiers mods) const;
  // The staple a Ctrl press at pt would drag.
  bool StapleUnder(const QPoint& pt, Qt::KeyboardModifiers mods, TSyntMemoPainter::TStapleHit& hit) const;
  bool StartEdgeDrag(const QPoint& pt, Qt::KeyboardModifiers mods);
  void DragMarginTo(int x);
  void DropStaple(const TSyntMemoPainter::TStapleHit& staple, int x);
  // Set while a drag that started in this editor is running; a drop in
  // this editor clears it, so the source knows the drop was handled here.
  bool FDragFromHere = false;
  TPoint DropCaret(const QPoint& pt) const;

  std::unique_ptr<TSourceLink> FLink;
  std::unique_ptr<TSyntTextSource> FOwnSource;
  TComponentRef<TSyntTextSource> FTextSource;
  std::unique_ptr<ISyntMemoLayout> FLayout;
  std::unique_ptr<ISyntMemoStyles> FStyles;
  std::unique_ptr<ISyntMemoPainter> FPainter;
  std::unique_ptr<ISyntKeyCommands> FKeyMapping;
  mutable std::unique_ptr<ISyntKeyCommands> FDefaultKeys;
  TSyntMemoPluginList FPlugins;
  TTabList* FTabList;

  TPoint FCaretPos;
  int FSelStart = 0;
  int FSelLength = 0;
  TRect FSelRect;
  TSyntSelectionMode FSelectMode = msNone;
  int FAnchorPos = 0;
  TPoint FAnchorCaret;
  int FPrefColumn = -1;
  TPoint FNavCaret{-1, -1};
  int FBlockStart = -1;
  TSelecting FSelecting = selNone;
  bool FNavigating = false;
  bool FCaretMovedByChange = false;

  int FTopLine = 0;
  int FTopSubLine = 0;
  int FScrollPosX = 0;
  bool FWordWrap = false;

  TSyntaxMemoOptions FOptions = TSyntaxMemoOptions(8398789u);
  TSyntaxMemoOptionsEx FOptionsEx = TSyntaxMemoOptionsEx(66081u);
  bool FReplaceMode = false;
  bool FReadOnly = false;
  bool FMultiLine = true;
  int FBlockIndent = 2;
  TTabMode FTabMode = tmSpaces;
  int FZoom = 100;
  int FUpdateCount = 0;
  bool FNeedRepaint = false;
  TScrollStyle FScrollBars = ssBoth;
  TAlignment FAlignment = taLeftJustify;
  TEditCharCase FCharCase = ecNormal;
  // Lines to repaint when the update bracket closes (-1: none).
  int FPendingFirst = -1;
  int FPendingLast = -1;
  bool FDefaultPopup = true;
  bool FTransparent = false;
  TColor FColor = clWindow;
  TColor FFontColor = clWindowText;
  bool FDoubleBuffered = false;
  bool FSettingBars = false;
  TNotifyEvent FOnModifiedChanged;
  bool FGaveModifiedHandler = false;

  // -- input state
  QBasicTimer FCaretTimer;
  QBasicTimer FDragScrollTimer;
  bool FCaretBlinkOn = true;
  QElapsedTimer FLastDoubleClick;
  QPoint FMouseDownPoint;
  bool FDragPending = false;
  TPreedit FPreedit;
  TMiddleAutoScroll* FAutoScroll = nullptr;
  // The margin or staple the left button drags. Margin is an index into
  // TextMargins (-1 for a staple); Staple is meaningful only without one.
  struct TEdgeDrag
  {
    bool Active = false;
    int Margin = -1;
    TSyntMemoPainter::TStapleHit Staple;
  };
  TEdgeDrag FEdgeDrag;

  std::unique_ptr<TSyntMemoFoldingHost, TFoldingDeleter> FFolding{NewFolding(*this)};
  std::unique_ptr<TSyntMemoGutterPart, TGutterDeleter> FGutter{NewGutter(*this)};
  // Last: made after and destroyed before everything it refers to.
  std::unique_ptr<TSyntMemoMarks, TMarksDeleter> FMarks{NewMarks(*this)};
};

class TSyntaxMemo : public TCustomSyntaxMemo
{
  Q_OBJECT

public:
  explicit TSyntaxMemo(QWidget* parent = nullptr) : TCustomSyntaxMemo(parent) {}
};

} // namespace zn
