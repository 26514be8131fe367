// Command dispatch: the enabled state of every command, the order in which
// the host, the key mapping, the plug-ins and the built-in behaviour see a
// command, and the look-up of the components that carry out the commands
// the editor does not perform itself.
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/gui/znClipboard.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "editor/znSyntMemoMarks.h"
#include "platform/znUpdateScope.h"

namespace zn {

namespace {

// Holds the one dialog function shared by the editors of the process. As a local static it is
// created on first use, so it can be set from another file's static initialisation whatever the
// order. It stays empty until set, which keeps smGotoLine disabled.
TGotoLineDialog& GotoLineDialogSlot()
{
  static TGotoLineDialog dialog;
  return dialog;
}

// Kept in the same way as the dialog above; while it is empty, smCopyAsRTF is disabled.
TSelectionRtfExporter& RtfExporterSlot()
{
  static TSelectionRtfExporter exporter;
  return exporter;
}

// Commands carried out only by plug-ins that attach later (bookmarks,
// markers, folding, the folding and line-number toggles, macros): they
// stay disabled until such a plug-in enables them, unless the editor's own
// parts carry them out. The tools (completion, templates, auto-correction)
// are enabled and do nothing until a plug-in takes them.
bool PluginOnlyCommand(int Command)
{
  // The tests are on ranges, so a command code added between two of these limits becomes disabled
  // by default as well.
  return (Command >= smGotoBookmark0 && Command <= smSwapMarker) ||
         (Command >= smToggleCollapse && Command <= smInSelExpand) ||
         Command == smToggleFolding || Command == smToggleLineNumbers ||
         (Command >= smMacroRecStart && Command <= smMacroPlay);
}

bool ClipboardHasText()
{
  return ClipboardHasFormat(CF_UNICODETEXT) || ClipboardHasFormat(CF_TEXT);
}

} // namespace

// Null when the text source does not support pasting objects, so callers have to check before use.
IEmbeddedObjectPaste* TCustomSyntaxMemo::ObjectPaste() const { return dynamic_cast<IEmbeddedObjectPaste*>(&Source()); }

// Replaces the earlier function; passing an empty one switches the command off again.
void SetGotoLineDialog(TGotoLineDialog dialog) { GotoLineDialogSlot() = std::move(dialog); }
const TGotoLineDialog& GotoLineDialog() { return GotoLineDialogSlot(); }
void SetSelectionRtfExporter(TSelectionRtfExporter exporter) { RtfExporterSlot() = std::move(exporter); }
const TSelectionRtfExporter& SelectionRtfExporter() { return RtfExporterSlot(); }

// -- dispatch

void TCustomSyntaxMemo::ExecCommand(int Command, void* Data)
{
  // A disabled command goes no further, not even to the host. An enabled one passes the host, the
  // key mapping and the plug-ins in turn, and the first to handle it ends the dispatch. What is
  // left goes to the built-in code.
  if (!IsCommandEnabled(Command, Data))
    return;
  bool handled = false;
  if (OnExecuteCommand)
    OnExecuteCommand(this, Command, Data, handled);
  if (handled)
    return;
  if (ISyntKeyCommands* keys = KeysInUse(); keys && keys->ExecuteCommand(this, Command, Data))
    return;
  // Returning the flag stops the walk at the first plug-in that has handled the command.
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->ExecuteCommand(Command, Data, handled);
    return handled;
  });
  if (handled)
    return;
  DoBuiltinCommand(Command, Data);
  // The flag is reused for the second round, in which plug-ins react to a command that reached the
  // built-in code. This round runs whatever DoBuiltinCommand answered, and is skipped for commands
  // handled earlier.
  handled = false;
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->AfterExecuteCommand(Command, Data, handled);
    return handled;
  });
}

bool TCustomSyntaxMemo::DoBuiltinCommand(int Command, void* Data)
{
  // Movement codes form one block below smCopy, including their selecting variants. They and the
  // scrolling commands are carried out before the update scope is opened.
  if (Command >= smLeft && Command < smCopy)
    return Navigate(Command, Data);
  if (Command >= smScrollUp && Command <= smScrollAbsRight) {
    ScrollCommand(Command);
    return true;
  }
  TUpdateScope update(*this);
  // The families are asked in turn until one answers true, so a code that two of them knew would
  // go to the earlier one.
  return EditCommand(Command, Data) || TextCommand(Command, Data) || FoldingCommand(Command) ||
         MarkCommand(Command, Data) || Marks().Command(Command) || CompanionCommand(Command);
}

// -- the platform's standard edit actions

int TCustomSyntaxMemo::StandardEditCommand(QKeySequence::StandardKey Action)
{
  // Zero means that the action has no editor command, which both callers below test for.
  switch (Action) {
  case QKeySequence::Cut: return smCut;
  case QKeySequence::Copy: return smCopy;
  case QKeySequence::Paste: return smPaste;
  case QKeySequence::Delete: return smClearSelection;
  case QKeySequence::Undo: return smUndo;
  case QKeySequence::SelectAll: return smSelectAll;
  default: return 0;
  }
}

bool TCustomSyntaxMemo::HandleStandardEditAction(QKeySequence::StandardKey Action)
{
  const int command = StandardEditCommand(Action);
  if (command)
    ExecCommand(command);
  // True says that the action belongs to the editor, even if ExecCommand turned it down as
  // disabled.
  return command != 0;
}

bool TCustomSyntaxMemo::StandardEditActionEnabled(QKeySequence::StandardKey Action)
{
  const int command = StandardEditCommand(Action);
  return command && IsCommandEnabled(command, nullptr);
}

// -- enabled state

bool TCustomSyntaxMemo::IsCommandEnabled(int Command, void* Data)
{
  // The built-in answer is the starting value. Each plug-in may overrule it, the later ones
  // overruling the earlier, and the host's handler has the last word.
  bool enabled = BuiltinCommandEnabled(Command, Data);
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->IsCommandEnabled(Command, Data, enabled);
    return false;
  });
  if (OnEnableCommand)
    OnEnableCommand(this, Command, Data, enabled);
  return enabled;
}

bool TCustomSyntaxMemo::WordAtOrBeforeCaret() const
{
  int start, stop;
  return WordRangeAtCaret(start, stop);
}

// Gives the editor's own answer before plug-ins and host may change it. The order matters:
// movement first, then the parts that know their own commands, then those left to plug-ins, and at
// last the table.
bool TCustomSyntaxMemo::BuiltinCommandEnabled(int Command, void* Data)
{
  const bool writable = !ReadOnly();
  const bool selected = HaveSelection();
  const bool empty = TextLength() == 0;
  auto canInsertHere = [&] { return writable && CanInsert(CaretStrPos()); };
  if (Command >= smLeft && Command < smCopy) {
    // The remainder strips the selecting variants, so smSelection + smLeft is judged like smLeft.
    // This needs smColumnSelection to be a multiple of smSelection.
    switch (Command % smSelection) {
    case smLeft:
      // Matches smLeft in MoveCaret: at column 0 there is somewhere to go just when the caret is
      // kept in the text and a line lies above.
      return FCaretPos.X > 0 || (FOptions.testFlag(soKeepCaretInText) && FCaretPos.Y > 0);
    case smGotoXY:
      return Data != nullptr;
    default:
      return true;
    }
  }
  // A true answer means that the part knows the command and has filled in the variable; otherwise
  // its value is not read.
  if (bool enabled; FoldingCommandEnabled(Command, enabled) || MarkCommandEnabled(Command, enabled) ||
                    Marks().CommandEnabled(Command, enabled))
    return enabled;
  // Asked after the editor's own parts, so a command they carry out is not switched off here.
  if (PluginOnlyCommand(Command))
    return false;
  switch (Command) {
  case smCopy: return selected;
  case smCopyAsRTF: return selected && bool(SelectionRtfExporter());
  case smCut:
  case smClearSelection: return selected && writable && SelectionDeletable();
  case smPaste:
    if (!writable || !(ClipboardHasText() || (ObjectPaste() && ObjectPaste()->CanPasteObject())))
      return false;
    // Pasting over a selection removes it first, so the selection must be deletable; without one,
    // the caret's place must accept text.
    return selected ? SelectionDeletable() : CanInsert(CaretStrPos());
  case smUndo: return CanUndo();
  case smRedo: return CanRedo();
  case smSelectAll: return !empty;
  case smScrollUp:
  case smScrollPageUp:
  case smScrollAbsUp: return ScrollPosY() > 0;
  case smScrollDown:
  case smScrollPageDown:
  case smScrollAbsDown: return ScrollPosY() < Layout().ScreenLineCount() - 2;
  case smScrollLeft:
  case smScrollPageLeft:
  case smScrollAbsLeft: return FScrollPosX > 0;
  // With a selection there is something to delete even at the very start of the text.
  case smDeleteLastChar: return writable && (FCaretPos != TPoint{0, 0} || selected);
  case smLineBreak:
  case smInsertLine:
  case smLineBreakSoft:
  case smTabChar: return canInsertHere();
  // In dialog mode the Tab key moves the focus instead.
  case smTab: return FTabMode != tmDialog && canInsertHere();
  // Control characters are never inserted.
  case smChar: return Data != nullptr && *static_cast<const char16_t*>(Data) >= 32 && canInsertHere();
  case smString: return Data != nullptr && canInsertHere();
  case smUpperCase:
  case smLowerCase:
  case smToggleCase:
  case smTitleCase: return writable && (selected || WordAtOrBeforeCaret());
  case smUpperCaseBlock:
  case smLowerCaseBlock:
  case smToggleCaseBlock:
  case smTitleCaseBlock:
  case smToggleMode: return writable;
  // Each mode command is enabled just while the other mode is active.
  case smInsertMode: return writable && FReplaceMode;
  case smOverwriteMode: return writable && !FReplaceMode;
  case smColumnSelect: return FOptions.testFlag(soEnableBlockSel);
  case smResetSelection: return selected;
  case smMarkSelEnd: return FBlockStart >= 0;
  // Without a lexer there is no block to jump in: the jump does nothing.
  case smJumpToMatchingBracket: return true;
  case smCommentLines:
  case smUncommentLines: return writable && SyntaxAnalyzer() && !SyntaxAnalyzer()->LineComment().isEmpty();
  case smSortAscending:
  case smSortDescending: {
    if (!writable || !selected)
      return false;
    const TPoint lines = GetSelectedLines();
    // The cheap line count comes first; the test for deletable text runs when there are enough
    // lines.
    return lines.Y - lines.X >= 2 && SortedBlockDeletable();
  }
  case smGotoLine: return LineCount() > 1 && bool(GotoLineDialog());
  case smAlignLines: return selected && writable && SyntClient() != nullptr;
  case smCopyPasteFileEnd:
  case smCopyPasteFileStart:
  case smCutPasteFileEnd:
  case smCutPasteFileStart:
  case smCopyPasteAbove:
  case smCopyPasteBelow: return selected && writable;
  // No separate test for read-only text is needed, since MovableNeighbour answers -1 for it.
  case smMoveLinesUp: return MovableNeighbour(false) >= 0;
  case smMoveLinesDown: return MovableNeighbour(true) >= 0;
  case smDuplicateLine: return writable && FCaretPos.Y < LineCount();
  case smSearchDialog: return FindSearchComponent(false) != nullptr;
  case smReplaceDialog: return FindSearchComponent(true) != nullptr;
  case smFindCurWordNext:
  case smFindCurWordPrior: {
    if (!FindSearchComponent(false))
      return false;
    int start, stop;
    // The same choice as in FindCurrentWord: a stream selection, or else the word at the caret. A
    // column selection does not serve as search text.
    return (selected && FSelectMode != msColumn) || WordRangeAtCaret(start, stop);
  }
  case smPrint: return FindPrintComponent() && !empty;
  case smPrintSelection: return FindPrintComponent() && selected;
  case smPrintPreview:
  case smPageSetup: return FindPrintComponent() != nullptr;
  default: break;
  }
  // Such range tests come after the switch, so a code inside the range that has a case of its own
  // is decided there.
  if (Command >= smDeleteChar && Command <= smClearAll)
    return writable && !empty;
  if (Command == smBlockIndent || Command == smBlockUnindent)
    return writable && !empty;
  if (Command >= smFindNext && Command <= smSearchAgain) {
    const ISearchCommands* finder = FindSearchComponent(false);
    // Repeating a search needs a text to look for, so these stay disabled until the component has
    // one.
    return finder && !finder->FindText().isEmpty();
  }
  if (Command >= smReplaceNext && Command <= smReplaceAgain) {
    const ISearchCommands* replacer = FindSearchComponent(true);
    return writable && replacer && !replacer->FindText().isEmpty();
  }
  // The remaining built-in commands can always run; codes outside the
  // command table belong to the host, which performs them through
  // OnExecuteCommand or the key mapping's hook.
  return true;
}

// -- plug-in look-up

TComponent* TCustomSyntaxMemo::FindPlugin(const QMetaObject& Class) const
{
  // A plug-in of exactly the given class is returned at once. Failing that, the result is the last
  // one of a derived class, or null if there is none.
  TComponent* derived = nullptr;
  for (int i = 0; i < FPlugins.Count(); ++i) {
    TComponent* c = FPlugins.Items(i);
    if (c->metaObject() == &Class)
      return c;
    if (c->metaObject()->inherits(&Class))
      derived = c;
  }
  return derived;
}

// As FindPlugin: a component of exactly the kind asked for wins; else, for
// finding, the last replace component (which can find as well).
ISearchCommands* TCustomSyntaxMemo::FindSearchComponent(bool Replace) const
{
  ISearchCommands* fallback = nullptr;
  for (int i = 0; i < FPlugins.Count(); ++i) {
    auto* s = dynamic_cast<ISearchCommands*>(FPlugins.Items(i));
    if (!s)
      continue;
    // The first component of the wanted kind ends the search, even if a fallback was found before
    // it.
    if (s->Replaces() == Replace)
      return s;
    // Works in one direction: a replace component can stand in for finding, but a request for
    // replacing gets null if just a find component is present.
    if (!Replace)
      fallback = s;
  }
  return fallback;
}

// The first plug-in able to print wins; null keeps the print commands disabled.
IPrintCommands* TCustomSyntaxMemo::FindPrintComponent() const
{
  for (int i = 0; i < FPlugins.Count(); ++i)
    if (auto* p = dynamic_cast<IPrintCommands*>(FPlugins.Items(i)))
      return p;
  return nullptr;
}

// -- commands carried out by companions

bool TCustomSyntaxMemo::CompanionCommand(int Command)
{
  if (Command == smGotoLine) {
    GotoLineCommand();
    return true;
  }
  // Without a print component, or for other commands, control goes on to the search part below,
  // whose range test turns print codes away.
  if (IPrintCommands* printer = FindPrintComponent()) {
    switch (Command) {
    case smPrint:
    case smPrintSelection:
      // Set for both commands, so that printing a selection leaves no setting behind for the next
      // full print.
      printer->SetPrintSelection(Command == smPrintSelection);
      printer->PrintAll();
      return true;
    case smPrintPreview: printer->PrintPreview(); return true;
    case smPageSetup: printer->PageSetup(); return true;
    default: break;
    }
  }
  const bool replace = Command >= smReplaceDialog && Command <= smReplaceAgain;
  if (Command < smSearchDialog || Command > smReplaceAgain)
    return false;
  ISearchCommands* s = FindSearchComponent(replace);
  if (!s)
    return false;
  // Shifts the replace commands onto the search ones, smReplaceDialog becoming smSearchDialog, so
  // one switch serves both kinds. The two groups must list their commands in the same order.
  switch (Command - (replace ? smReplaceDialog - smSearchDialog : 0)) {
  case smSearchDialog: s->Execute(); break;
  case smFindNext: s->FindNext(); break;
  case smFindPrev: s->FindPrevious(); break;
  case smFindAll: s->FindAll(); break;
  case smFindFirst: s->FindFirst(); break;
  case smFindLast: s->FindLast(); break;
  case smSearchAgain: s->FindAgain(); break;
  case smFindCurWordNext:
  case smFindCurWordPrior: FindCurrentWord(*s, Command == smFindCurWordNext); break;
  default: return false;
  }
  return true;
}

// Makes the stream selection or the word at the caret the search text, then looks for its next or
// previous occurrence. With neither there is nothing to search for and the caret stays.
void TCustomSyntaxMemo::FindCurrentWord(ISearchCommands& Finder, bool Next)
{
  int start, stop;
  if (HaveSelection() && FSelectMode != msColumn) {
    start = FSelStart;
    stop = FSelStart + FSelLength;
  } else if (!WordRangeAtCaret(start, stop)) {
    return;
  }
  Finder.SetFindText(Lines().SubText(start + 1, stop - start));
  ResetSelection();
  // Starting behind the word when going forward, and at its start when going back, keeps the
  // search from finding the very occurrence it began with.
  SetCaretStrPos(Next ? stop : start);
  if (Next)
    Finder.FindNext();
  else
    Finder.FindPrevious();
}

void TCustomSyntaxMemo::GotoLineCommand()
{
  const TGotoLineDialog& dialog = GotoLineDialog();
  if (!dialog)
    return;
  int line = FCaretPos.Y + 1, column = FCaretPos.X + 1;
  if (!dialog(this, line, column, LineCount()))
    return;
  ResetSelection();
  // The line is held within the text: 999 entered for a text of 120 lines goes to index 119. The
  // column has just a lower limit here.
  SetCaretPos({std::max(0, column - 1), std::clamp(line - 1, 0, LastLine())});
  setFocus();
}

} // namespace zn
