// The action bases, the command actions, the user range and sync edit
// actions.
#include "dialogs/znActions.h"
#include "editor/znTextAttributes.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znUserRanges.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "platform/gui/znKeys.h"

namespace zn {

// -- TznBaseCompAction

bool TznBaseCompAction::Update()
{
  setEnabled(Companion() != nullptr);
  return true;
}

bool TznBaseCompAction::Execute()
{
  // The companion is tested before BeforeExecute fires, and a handler may clear it. The DoExecute
  // overrides therefore look the companion up again and do nothing when it is gone.
  if (Companion()) {
    Fire(BeforeExecute);
    DoExecute();
    Fire(AfterExecute);
  }
  return true;
}

// -- TznBaseMemoAction

bool TznBaseMemoAction::UsesFrameworkTarget() const { return !FSyntMemo && !Companion(); }

// By default the target is the editor itself, so an action without an override is enabled whenever
// there is an editor. Overrides return null to disable the action and block its execution.
QObject* TznBaseMemoAction::ResolveTarget(TCustomSyntaxMemo* Editor) { return Editor; }

void TznBaseMemoAction::UpdateState(TCustomSyntaxMemo* Editor) { setEnabled(ResolveTarget(Editor) != nullptr); }

// Without an override the action has no operation of its own: it only fires OnExecuteOK, and a
// handler can do the work.
void TznBaseMemoAction::DoExecute(TCustomSyntaxMemo*) { ExecuteOK(); }

bool TznBaseMemoAction::Update()
{
  // False leaves the state to UpdateTarget, which gets the editor from the framework. With a
  // companion but no bound editor the action is simply enabled, and ResolveTarget is not asked.
  if (UsesFrameworkTarget())
    return false;
  if (FSyntMemo)
    UpdateState(FSyntMemo);
  else
    setEnabled(true);
  return true;
}

bool TznBaseMemoAction::HandlesTarget(QObject* Target)
{
  auto* editor = qobject_cast<TCustomSyntaxMemo*>(Target);
  return editor && (!FTargetFocusedRequired || editor->hasFocus());
}

void TznBaseMemoAction::UpdateTarget(QObject* Target) { UpdateState(qobject_cast<TCustomSyntaxMemo*>(Target)); }

void TznBaseMemoAction::ExecuteTarget(QObject* Target)
{
  auto* editor = qobject_cast<TCustomSyntaxMemo*>(Target);
  if (!editor)
    return;
  // The target is the action's editor for the duration of the call.
  const QPointer<TCustomSyntaxMemo> old = FSyntMemo;
  FSyntMemo = editor;
  ExecuteOn(editor);
  // The old editor was held in a QPointer, so if it was destroyed during the call, null is put
  // back instead of a dangling pointer.
  FSyntMemo = old;
}

bool TznBaseMemoAction::Execute()
{
  if (UsesFrameworkTarget())
    return false;
  ExecuteOn(FSyntMemo);
  return true;
}

void TznBaseMemoAction::ExecuteOn(TCustomSyntaxMemo* Editor)
{
  // An assigned companion skips ResolveTarget entirely, and Editor may be null here. This is why
  // DoExecute overrides repeat the checks that ResolveTarget makes on the other path.
  if (Companion()) {
    Fire(BeforeExecute);
    DoExecute(Editor);
    Fire(AfterExecute);
    return;
  }
  if (!Editor)
    return;
  QObject* resolved = ResolveTarget(Editor);
  if (!resolved)
    return;
  // A resolved object other than the editor, such as its lexer, becomes the companion until the
  // scope ends, so DoExecute and the event handlers find it through Companion(). When the editor
  // itself was resolved, null is passed and the companion stays as it is.
  TCompanionScope scope(*this, resolved == Editor ? nullptr : resolved);
  Fire(BeforeExecute);
  DoExecute(Editor);
  Fire(AfterExecute);
}

// -- TznCustomCommandAction

TznCustomCommandAction::TznCustomCommandAction(int command, QObject* parent)
  : TznCustomCommandAction(command, nullptr, parent)
{
}

TznCustomCommandAction::TznCustomCommandAction(int command, TCheckedOf checked, QObject* parent)
  : TznBaseMemoAction(parent), FCommand(command), FCheckedOf(checked)
{
  setCheckable(checked != nullptr);
}

bool TznCustomCommandAction::Update()
{
  // Command 0 means that no command was chosen. Answering true here keeps the action disabled
  // without going on to the framework's target.
  if (FCommand == 0) {
    setEnabled(false);
    return true;
  }
  return TznBaseMemoAction::Update();
}

QObject* TznCustomCommandAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  // A negative command also resolves to null. The editor has the last word, so the action follows
  // IsCommandEnabled at each update.
  return Editor && FCommand > 0 && Editor->IsCommandEnabled(FCommand, nullptr) ? Editor : nullptr;
}

void TznCustomCommandAction::UpdateState(TCustomSyntaxMemo* Editor)
{
  TznBaseMemoAction::UpdateState(Editor);
  if (FCheckedOf)
    setChecked(Editor && FCheckedOf(*Editor));
  // The shortcut is synchronized even when the command is disabled at the moment, since only the
  // command number matters here.
  if (FKeyMappingSync && FCommand > 0)
    SyncShortCut(Editor);
}

void TznCustomCommandAction::SyncShortCut(TCustomSyntaxMemo* Editor)
{
  // The editor's own mapping comes first, but only when its key handler is a TSyntMemoKeys that
  // has one. In all other cases, a null Editor included, the default mapping decides.
  TSyntKeyMapping* mapping = nullptr;
  if (Editor)
    if (auto* keys = dynamic_cast<TSyntMemoKeys*>(Editor->KeyMapping()))
      mapping = keys->KeyMapping();
  if (!mapping)
    mapping = DefaultKeyMapping();
  const TznCommandItem* item = mapping ? mapping->ItemByCommand(FCommand) : nullptr;
  // A two-key sequence shows its first key: that is what the menu can say.
  const TShortCut key = item ? item->PrimaryShortCut() : 0;
  const QKeySequence sequence = key ? QKeySequence(KeyCombinationFromShortCut(key)) : QKeySequence();
  // This runs at every update, so the shortcut is assigned only when it differs. A command without
  // an item or without a key ends with an empty shortcut, which also clears one set by hand.
  if (shortcut() != sequence)
    setShortcut(sequence);
}

void TznCustomCommandAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  if (!Editor)
    return;
  Editor->ExecCommand(FCommand, nullptr);
  ExecuteOK();
}

void TznCommandAction::SetCommand(int value)
{
  // The command is stored in either mode. Outside design mode, caption, hint and shortcut keep
  // what the program gave them.
  TznCustomCommandAction::SetCommand(value);
  if (!FDesigning)
    return;
  const TznCommandItem* item = DefaultKeyMapping()->ItemByCommand(value);
  if (!item)
    return;
  setText(item->Caption());
  // The tool tip joins the caption without its mnemonic marks and the display name: a caption
  // "&Copy" gives "Copy|" followed by the display name.
  QString hint = item->Caption();
  hint.remove(u'&');
  setToolTip(hint + u'|' + item->DisplayName());
  const TShortCut key = item->PrimaryShortCut();
  setShortcut(key ? QKeySequence(KeyCombinationFromShortCut(key)) : QKeySequence());
}

// The editor keeps the opposite flag, so the mark is its negation: checked while folding is on.
TznToggleFolding::TznToggleFolding(QObject* parent)
  : TznCustomCommandAction(532, [](const TCustomSyntaxMemo& e) { return !e.DisableFolding(); }, parent)
{
}

TznToggleNonPrinted::TznToggleNonPrinted(QObject* parent)
  : TznCustomCommandAction(530, [](const TCustomSyntaxMemo& e) { return e.NonPrinted()->Visible(); }, parent)
{
}

TznToggleWordWrap::TznToggleWordWrap(QObject* parent)
  : TznCustomCommandAction(531, [](const TCustomSyntaxMemo& e) { return e.WordWrap(); }, parent)
{
}

// -- user ranges

QObject* TznUserRangeDelete::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return Editor && Editor->UserRangeAtCaret() ? Editor : nullptr;
}

void TznUserRangeDelete::DoExecute(TCustomSyntaxMemo* Editor)
{
  // The range is looked up again at the moment of execution, and OnExecuteOK fires only if one was
  // really deleted.
  if (TUserRange* range = Editor ? Editor->UserRangeAtCaret() : nullptr) {
    delete range;
    Editor->viewport()->update();
    ExecuteOK();
  }
}

TznUserRangeBaseProp::TznUserRangeBaseProp(QObject* parent) : TznBaseMemoAction(parent) { setCheckable(true); }

QObject* TznUserRangeBaseProp::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  if (!Editor)
    return nullptr;
  // This is the same condition under which DoExecute finds or creates a range. Keep the two in
  // step, or the action will be enabled with nothing to do.
  return Editor->UserRangeAtCaret() || (FAllowCreate && Editor->HaveSelection()) ? Editor : nullptr;
}

void TznUserRangeBaseProp::UpdateState(TCustomSyntaxMemo* Editor)
{
  TznBaseMemoAction::UpdateState(Editor);
  const TUserRange* range = Editor ? Editor->UserRangeAtCaret() : nullptr;
  setChecked(range && HasProperty(*range));
}

void TznUserRangeBaseProp::DoExecute(TCustomSyntaxMemo* Editor)
{
  if (!Editor)
    return;
  // A range at the caret wins over the selection. A new one is created only when there is none, so
  // with a selection inside an existing range that range is toggled.
  TUserRange* range = Editor->UserRangeAtCaret();
  if (!range && FAllowCreate && Editor->HaveSelection())
    range = Editor->AddUserRangeFromSelection(false, QString(), {});
  if (!range)
    return;
  SetProperty(*range, !HasProperty(*range));
  // A checkable QAction flips its own mark when triggered. Reading the property back makes the
  // mark show what the range now holds.
  setChecked(HasProperty(*range));
  Editor->viewport()->update();
  ExecuteOK();
}

bool TznUserRangeCollapsable::HasProperty(const TUserRange& Range) const { return Range.Collapsable(); }
void TznUserRangeCollapsable::SetProperty(TUserRange& Range, bool Value) { Range.SetCollapsable(Value); }

bool TznUserRangeTopLine::HasProperty(const TUserRange& Range) const { return Range.LineBreaks().testFlag(lbbTop); }
void TznUserRangeTopLine::SetProperty(TUserRange& Range, bool Value)
{
  // Only lbbTop changes; the other line break flags go back as they were, so top and bottom lines
  // can be toggled independently.
  Range.SetLineBreaks(Range.LineBreaks().setFlag(lbbTop, Value));
}

bool TznUserRangeBottomLine::HasProperty(const TUserRange& Range) const
{
  return Range.LineBreaks().testFlag(lbbBottom);
}
void TznUserRangeBottomLine::SetProperty(TUserRange& Range, bool Value)
{
  Range.SetLineBreaks(Range.LineBreaks().setFlag(lbbBottom, Value));
}

bool TznUserRangeLineHighlight::HasProperty(const TUserRange& Range) const { return Range.HighlightLines(); }
void TznUserRangeLineHighlight::SetProperty(TUserRange& Range, bool Value) { Range.SetHighlightLines(Value); }

// -- sync edit

// -- formatting

TznEnableFormattingAction::TznEnableFormattingAction(QObject* parent) : TznBaseMemoAction(parent)
{
  setCheckable(true);
}

QObject* TznEnableFormattingAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return Editor && TznTextAttributes(*Editor).FormatSource() ? Editor : nullptr;
}

void TznEnableFormattingAction::UpdateState(TCustomSyntaxMemo* Editor)
{
  TznBaseMemoAction::UpdateState(Editor);
  // The base has just set the enabled state from ResolveTarget, so isEnabled() being true implies
  // a non-null Editor. The test must stay in front of the dereference.
  setChecked(isEnabled() && TznTextAttributes(*Editor).Enabled());
}

void TznEnableFormattingAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  TznTextAttributes attributes(*Editor);
  // The switch is FormatEnabled, while the mark shows Enabled, the same value that UpdateState
  // reads.
  attributes.SetFormatEnabled(!attributes.FormatEnabled());
  setChecked(attributes.Enabled());
  ExecuteOK();
}

QObject* TznFormattingClearSel::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  // Clearing needs Enabled, not just a format source as the switch above does.
  // TznFormattingClearAll inherits this condition.
  return Editor && TznTextAttributes(*Editor).Enabled() ? Editor : nullptr;
}

void TznFormattingClearSel::DoExecute(TCustomSyntaxMemo* Editor)
{
  TznTextAttributes(*Editor).ClearSelection();
  ExecuteOK();
}

void TznFormattingClearAll::DoExecute(TCustomSyntaxMemo* Editor)
{
  TznTextAttributes(*Editor).ClearAll();
  ExecuteOK();
}

// -- synchronized editing

TznSyncEditMode::TznSyncEditMode(QObject* parent) : TznBaseMemoAction(parent) { setCheckable(true); }

QObject* TznSyncEditMode::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  if (!Editor || !Editor->SyncEditing()->Enabled())
    return nullptr;
  // Range indexes start at 0 and a negative answer means none, hence the comparison with 0.
  return Editor->HaveSelection() || Editor->SyncEditing()->SyncRangeAt(Editor->CaretStrPos()) >= 0 ? Editor : nullptr;
}

void TznSyncEditMode::UpdateState(TCustomSyntaxMemo* Editor)
{
  TznBaseMemoAction::UpdateState(Editor);
  // Enabled without a selection can only mean that the caret is in a sync range, so the mark is
  // set. With a selection the next execution would start a new range, so it is cleared.
  setChecked(isEnabled() && !Editor->HaveSelection());
}

void TznSyncEditMode::DoExecute(TCustomSyntaxMemo* Editor)
{
  if (!Editor)
    return;
  TSyntSyncEdit* sync = Editor->SyncEditing();
  bool done = false;
  // The selection is tried first, even if the caret is in a sync range. Starting may fail, and
  // then OnExecuteOK does not fire; removing an existing range counts as success.
  if (Editor->HaveSelection()) {
    done = sync->StartSyncEdit();
  } else if (const int index = sync->SyncRangeAt(Editor->CaretStrPos()); index >= 0) {
    sync->RemoveSyncRange(index);
    done = true;
  }
  if (done)
    ExecuteOK();
}

} // namespace zn
