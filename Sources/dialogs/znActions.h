#pragma once
// Editor actions: menu items and toolbar buttons that find the editor they
// act on, enable and check themselves from its state when the interface is
// idle, and run an editor command or an operation of a companion component
// (find dialog, printer, key mapping, lexer, styles, syntax tree, lexer
// library, auto-replace, multi-replace). They sit in this layer because
// their companions reach up to the dialogs.
#include "platform/gui/znActionList.h"
#include <QPointer>
#include <functional>

class QPrintDialog;

namespace zn {

class TCustomSyntaxMemo;
class TCustomSyntaxTreeView;
class TSyntAnalyzer;
class TSyntAutoReplace;
class TSyntFindDialog;
class TSyntKeyMapping;
class TSyntReplaceDialog;
class TSyntStyles;
class TSyntaxManager;
class TUserRange;
class TznMultiReplace;
class TznSyntPrinter;

class TznBaseAction : public TznCustomAction
{
  Q_OBJECT
public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;
  explicit TznBaseAction(QObject* parent = nullptr) : TznCustomAction(parent) {}

  // The component the action works with; null once it is destroyed.
  QObject* Companion() const { return FCompanion; }
  virtual void SetCompanion(QObject* value) { FCompanion = value; }

  // Around every execution.
  TNotifyEvent BeforeExecute;
  TNotifyEvent AfterExecute;

protected:
  void Fire(const TNotifyEvent& event) { if (event) event(this); }
  // Replaces the companion for the duration of one execution.
  class TCompanionScope
  {
  public:
    TCompanionScope(TznBaseAction& action, QObject* companion) : FAction(action), FOld(action.FCompanion)
    {
      if (companion)
        FAction.FCompanion = companion;
    }
    ~TCompanionScope() { FAction.FCompanion = FOld; }

  private:
    TznBaseAction& FAction;
    QPointer<QObject> FOld;
  };

private:
  QPointer<QObject> FCompanion;
};

// Acts on its companion alone: enabled exactly when one is assigned.
class TznBaseCompAction : public TznBaseAction
{
  Q_OBJECT
public:
  explicit TznBaseCompAction(QObject* parent = nullptr) : TznBaseAction(parent) {}
  bool Update() override;
  bool Execute() override;

protected:
  virtual void DoExecute() = 0;
};

class TznBaseMemoAction : public TznBaseAction
{
  Q_OBJECT
public:
  explicit TznBaseMemoAction(QObject* parent = nullptr) : TznBaseAction(parent) {}

  // The editor, when the action is bound to one; else the framework's
  // target is used.
  TCustomSyntaxMemo* SyntMemo() const { return FSyntMemo; }
  void SetSyntMemo(TCustomSyntaxMemo* value) { FSyntMemo = value; }
  // Only an editor with the focus is a target.
  bool TargetFocusedRequired() const { return FTargetFocusedRequired; }
  void SetTargetFocusedRequired(bool value) { FTargetFocusedRequired = value; }
  // After a successful execution.
  TNotifyEvent OnExecuteOK;

  bool Update() override;
  bool HandlesTarget(QObject* Target) override;
  void UpdateTarget(QObject* Target) override;
  void ExecuteTarget(QObject* Target) override;
  bool Execute() override;

protected:
  // The operation; the base fires OnExecuteOK. Editor may be null when the
  // action runs on its companion alone.
  virtual void DoExecute(TCustomSyntaxMemo* Editor);
  // The object the action works on in Editor, or null (then it is
  // disabled and does not run).
  virtual QObject* ResolveTarget(TCustomSyntaxMemo* Editor);
  // Enabled and checked states from Editor.
  virtual void UpdateState(TCustomSyntaxMemo* Editor);
  // True when neither an editor nor a companion is set.
  virtual bool UsesFrameworkTarget() const;
  // The command behind the action; -1 for none.
  virtual int CommandCode() const { return -1; }

  void ExecuteOn(TCustomSyntaxMemo* Editor);
  void ExecuteOK() { Fire(OnExecuteOK); }

private:
  QPointer<TCustomSyntaxMemo> FSyntMemo;
  bool FTargetFocusedRequired = false;
};

// Runs one editor command.
class TznCustomCommandAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznCustomCommandAction(int command = 0, QObject* parent = nullptr);

  int Command() const { return FCommand; }
  virtual void SetCommand(int value) { FCommand = value; }
  // The shortcut shown follows the key mapping of the editor (or the
  // default mapping) at every update.
  bool KeyMappingSync() const { return FKeyMappingSync; }
  void SetKeyMappingSync(bool value) { FKeyMappingSync = value; }

  bool Update() override;

protected:
  // The check mark's state in Editor; null for an action without one.
  using TCheckedOf = bool (*)(const TCustomSyntaxMemo& Editor);
  TznCustomCommandAction(int command, TCheckedOf checked, QObject* parent);

  void DoExecute(TCustomSyntaxMemo* Editor) override;
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void UpdateState(TCustomSyntaxMemo* Editor) override;
  int CommandCode() const override { return FCommand; }

private:
  void SyncShortCut(TCustomSyntaxMemo* Editor);

  int FCommand = 0;
  bool FKeyMappingSync = false;
  TCheckedOf FCheckedOf = nullptr;
};

// The command action whose Command is chosen freely; while designing, a
// new command copies its caption, hint and shortcut from the default key
// mapping.
class TznCommandAction : public TznCustomCommandAction
{
  Q_OBJECT
  Q_PROPERTY(int Command READ Command WRITE SetCommand STORED true)
public:
  explicit TznCommandAction(QObject* parent = nullptr) : TznCustomCommandAction(0, parent) {}
  bool Designing() const { return FDesigning; }
  void SetDesigning(bool value) { FDesigning = value; }
  void SetCommand(int value) override;

private:
  bool FDesigning = false;
};

// The command actions with a fixed command.
#define ZN_COMMAND_ACTION(Name, Code)                                                                         \
  class Name : public TznCustomCommandAction                                                                \
  {                                                                                                         \
  public:                                                                                                   \
    explicit Name(QObject* parent = nullptr) : TznCustomCommandAction(Code, parent) {}                       \
  };
#define ZN_CHECKED_COMMAND_ACTION(Name, Code)                                                                 \
  class Name : public TznCustomCommandAction                                                                \
  {                                                                                                         \
  public:                                                                                                   \
    explicit Name(QObject* parent = nullptr);                                                               \
  };

ZN_COMMAND_ACTION(TznCopy, 301)
ZN_COMMAND_ACTION(TznCopyAsRTF, 308)
ZN_COMMAND_ACTION(TznCut, 302)
ZN_COMMAND_ACTION(TznPaste, 303)
ZN_COMMAND_ACTION(TznClear, 307)
ZN_COMMAND_ACTION(TznSelectAll, 306)
ZN_COMMAND_ACTION(TznUndo, 304)
ZN_COMMAND_ACTION(TznRedo, 305)
ZN_COMMAND_ACTION(TznToggleCollapse, 520)
ZN_COMMAND_ACTION(TznFullCollapse, 523)
ZN_COMMAND_ACTION(TznFullExpand, 524)
ZN_COMMAND_ACTION(TznInSelCollapse, 527)
ZN_COMMAND_ACTION(TznInSelExpand, 528)
ZN_CHECKED_COMMAND_ACTION(TznToggleFolding, 532)
ZN_CHECKED_COMMAND_ACTION(TznToggleNonPrinted, 530)
ZN_CHECKED_COMMAND_ACTION(TznToggleWordWrap, 531)
ZN_COMMAND_ACTION(TznIncrementalSearch, 550)
ZN_COMMAND_ACTION(TznCommentLines, 560)
ZN_COMMAND_ACTION(TznUnCommentLines, 561)
ZN_COMMAND_ACTION(TznSortAscending, 562)
ZN_COMMAND_ACTION(TznSortDescending, 563)
ZN_COMMAND_ACTION(TznGotoLine, 564)
ZN_COMMAND_ACTION(TznMacroRecord, 570)
ZN_COMMAND_ACTION(TznMacroStop, 571)
ZN_COMMAND_ACTION(TznMacroCancel, 572)
ZN_COMMAND_ACTION(TznMacroPlay, 573)

#undef ZN_COMMAND_ACTION
#undef ZN_CHECKED_COMMAND_ACTION

// -- search: the companion is a find dialog (a replace dialog for
// TznReplace); without one the editor's own find component runs the
// command, else a process-wide default component.
class TznBaseSearchAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  // Raises "You have to assign %s" for a companion of another class.
  void SetCompanion(QObject* value) override;

  // The process-wide components used when neither the action nor the
  // editor has one; created on first use.
  static TSyntFindDialog* DefaultFindDialog();
  static TSyntReplaceDialog* DefaultReplaceDialog();

protected:
  TznBaseSearchAction(int command, QObject* parent) : TznBaseMemoAction(parent), FCommand(command) {}
  bool Replaces() const;
  int CommandCode() const override { return FCommand; }
  void DoExecute(TCustomSyntaxMemo* Editor) override;
  // The operation on the find component; answers success.
  virtual bool Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo* Editor) = 0;

private:
  int FCommand;
};

#define ZN_SEARCH_ACTION(Name, Code)                                                                          \
  class Name : public TznBaseSearchAction                                                                   \
  {                                                                                                         \
  public:                                                                                                   \
    explicit Name(QObject* parent = nullptr) : TznBaseSearchAction(Code, parent) {}                          \
                                                                                                            \
  protected:                                                                                                \
    bool Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo* Editor) override;                              \
  };

ZN_SEARCH_ACTION(TznSearch, 600)
ZN_SEARCH_ACTION(TznSearchAgain, 606)
ZN_SEARCH_ACTION(TznSearchFirst, 604)
ZN_SEARCH_ACTION(TznFindCurrentWordNextAction, 607)
ZN_SEARCH_ACTION(TznFindCurrentWordPriorAction, 608)
ZN_SEARCH_ACTION(TznReplace, 610)

#undef ZN_SEARCH_ACTION

// -- printing: the companion is a printer.
class TznBasePrintAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  // May supply or change the printer the action prints with.
  std::function<void(QObject* Sender, TznSyntPrinter*& Printer)> OnGetPrinter;

  // The printer used when nobody supplies one; created on first use.
  static TznSyntPrinter* DefaultPrinter();

protected:
  TznBasePrintAction(int command, bool usesDefault, QObject* parent)
    : TznBaseMemoAction(parent), FCommand(command), FUsesDefault(usesDefault)
  {
  }
  int CommandCode() const override { return FCommand; }
  void DoExecute(TCustomSyntaxMemo* Editor) override;
  // The printer for this execution, or null.
  TznSyntPrinter* ChoosePrinter(TCustomSyntaxMemo* Editor);
  virtual void Operate(TznSyntPrinter& Printer) = 0;

private:
  int FCommand;
  bool FUsesDefault;
};

// What the print dialog shows and answers.
struct TznPrintRequest
{
  int MinPage = 1;
  int MaxPage = 1;
  int FromPage = 1;
  int ToPage = 1;
  int Copies = 1;
  // The user chose another printer.
  bool PrinterChanged = false;
};

class TznPrintAction : public TznBasePrintAction
{
  Q_OBJECT
public:
  explicit TznPrintAction(QObject* parent = nullptr) : TznBasePrintAction(630, true, parent) {}
  // The action's own print dialog; null: a temporary one.
  QPrintDialog* PrintDialog() const;
  void SetPrintDialog(QPrintDialog* value);

  // Replaces the print dialog process-wide (tests answer it); answers OK.
  using TPrintDialogHook = std::function<bool(TznSyntPrinter& Printer, TznPrintRequest& Request)>;
  static void SetPrintDialogHook(TPrintDialogHook hook);

protected:
  void Operate(TznSyntPrinter& Printer) override;

private:
  bool ShowPrintDialog(TznSyntPrinter& Printer, TznPrintRequest& Request);
  QPointer<QObject> FPrintDialog;
};

class TznPreviewAction : public TznBasePrintAction
{
  Q_OBJECT
public:
  explicit TznPreviewAction(QObject* parent = nullptr) : TznBasePrintAction(632, true, parent) {}

protected:
  void Operate(TznSyntPrinter& Printer) override;
};

class TznPageSetupAction : public TznBasePrintAction
{
  Q_OBJECT
public:
  explicit TznPageSetupAction(QObject* parent = nullptr) : TznBasePrintAction(633, false, parent) {}

protected:
  void Operate(TznSyntPrinter& Printer) override;
};

// -- export of the editor's text through a save dialog.

// Writes the whole text of Editor, highlighted, as HTML or RTF (through
// the safe writer; raises on failure).
void ExportEditorText(TCustomSyntaxMemo& Editor, bool Html, const QString& FileName);

class TznBaseExportAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  // Replaces the save dialog process-wide (tests answer it): FileName in
  // and out, answers OK.
  using TFileDialogHook = std::function<bool(QString& FileName, const QString& Filter)>;
  static void SetFileDialogHook(TFileDialogHook hook);

protected:
  TznBaseExportAction(bool html, QObject* parent) : TznBaseMemoAction(parent), FHtml(html) {}
  void DoExecute(TCustomSyntaxMemo* Editor) override;

private:
  bool FHtml;
};

class TznExportRTFAction : public TznBaseExportAction
{
public:
  explicit TznExportRTFAction(QObject* parent = nullptr) : TznBaseExportAction(false, parent) {}
};

class TznExportHTMLAction : public TznBaseExportAction
{
public:
  explicit TznExportHTMLAction(QObject* parent = nullptr) : TznBaseExportAction(true, parent) {}
};

// -- user ranges and synchronized editing.
class TznUserRangeDelete : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznUserRangeDelete(QObject* parent = nullptr) : TznBaseMemoAction(parent) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

// Toggles one property of the user range at the caret, creating a range
// over the selection first when there is none and AllowCreate is set.
class TznUserRangeBaseProp : public TznBaseMemoAction
{
  Q_OBJECT
public:
  bool AllowCreate() const { return FAllowCreate; }
  void SetAllowCreate(bool value) { FAllowCreate = value; }

protected:
  explicit TznUserRangeBaseProp(QObject* parent);
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void UpdateState(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
  virtual bool HasProperty(const TUserRange& Range) const = 0;
  virtual void SetProperty(TUserRange& Range, bool Value) = 0;

private:
  bool FAllowCreate = true;
};

#define ZN_USER_RANGE_PROP(Name)                                                                              \
  class Name : public TznUserRangeBaseProp                                                                  \
  {                                                                                                         \
  public:                                                                                                   \
    explicit Name(QObject* parent = nullptr) : TznUserRangeBaseProp(parent) {}                               \
                                                                                                            \
  protected:                                                                                                \
    bool HasProperty(const TUserRange& Range) const override;                                               \
    void SetProperty(TUserRange& Range, bool Value) override;                                               \
  };

ZN_USER_RANGE_PROP(TznUserRangeCollapsable)
ZN_USER_RANGE_PROP(TznUserRangeTopLine)
ZN_USER_RANGE_PROP(TznUserRangeBottomLine)
ZN_USER_RANGE_PROP(TznUserRangeLineHighlight)

#undef ZN_USER_RANGE_PROP

class TznSyncEditMode : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznSyncEditMode(QObject* parent = nullptr);

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void UpdateState(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

// -- the formatting of the editor's text source: switched on and off, and
// removed from the selection or from the whole text while it is on.
class TznEnableFormattingAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznEnableFormattingAction(QObject* parent = nullptr);

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void UpdateState(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

class TznFormattingClearSel : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznFormattingClearSel(QObject* parent = nullptr) : TznBaseMemoAction(parent) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

class TznFormattingClearAll : public TznFormattingClearSel
{
  Q_OBJECT
public:
  explicit TznFormattingClearAll(QObject* parent = nullptr) : TznFormattingClearSel(parent) {}

protected:
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

// -- customizing the editor's companions. Each shows a dialog and fires
// OnExecuteOK only when it was confirmed.
class TznBaseCustomizeAction : public TznBaseMemoAction
{
  Q_OBJECT
protected:
  explicit TznBaseCustomizeAction(QObject* parent) : TznBaseMemoAction(parent) {}
  void DoExecute(TCustomSyntaxMemo* Editor) override;
  // Shows the dialog for the companion (the resolved one during an
  // execution); answers whether it was confirmed.
  virtual bool Customize(TCustomSyntaxMemo* Editor) = 0;
};

// The dialogs for the editor options, a lexer's styles and the user styles,
// installed by whoever has one; an action whose dialog is missing stays
// disabled.
using TznEditorOptionsDialog = std::function<bool(TCustomSyntaxMemo& Editor)>;
using TznLexerStylesDialog = std::function<bool(TSyntAnalyzer& Lexer)>;
using TznUserStylesDialog = std::function<bool(TSyntStyles& Styles)>;
void SetEditorOptionsDialog(TznEditorOptionsDialog dialog);
void SetLexerStylesDialog(TznLexerStylesDialog dialog);
void SetUserStylesDialog(TznUserStylesDialog dialog);

class TznCustomizeEditorOptionsAction : public TznBaseCustomizeAction
{
  Q_OBJECT
public:
  explicit TznCustomizeEditorOptionsAction(QObject* parent = nullptr) : TznBaseCustomizeAction(parent) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  bool Customize(TCustomSyntaxMemo* Editor) override;
};

// The lexer actions: the companion SyntAnalyzer, else the lexer of the
// editor's analysis.
class TznBaseLexerAction : public TznBaseCustomizeAction
{
  Q_OBJECT
public:
  TSyntAnalyzer* SyntAnalyzer() const;
  void SetSyntAnalyzer(TSyntAnalyzer* value);

protected:
  explicit TznBaseLexerAction(QObject* parent) : TznBaseCustomizeAction(parent) {}
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
};

class TznCustomizeSyntaxHighlightingAction : public TznBaseLexerAction
{
  Q_OBJECT
public:
  explicit TznCustomizeSyntaxHighlightingAction(QObject* parent = nullptr) : TznBaseLexerAction(parent) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  bool Customize(TCustomSyntaxMemo* Editor) override;
};

class TznCustomizeLexerPropertiesAction : public TznBaseLexerAction
{
  Q_OBJECT
public:
  explicit TznCustomizeLexerPropertiesAction(QObject* parent = nullptr) : TznBaseLexerAction(parent) {}

protected:
  bool Customize(TCustomSyntaxMemo* Editor) override;
};

class TznCustomizeKeyMappingAction : public TznBaseCustomizeAction
{
  Q_OBJECT
public:
  explicit TznCustomizeKeyMappingAction(QObject* parent = nullptr) : TznBaseCustomizeAction(parent) {}
  TSyntKeyMapping* KeyMapping() const;
  void SetKeyMapping(TSyntKeyMapping* value);

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  bool Customize(TCustomSyntaxMemo* Editor) override;
};

class TznCustomizeUserStylesAction : public TznBaseCustomizeAction
{
  Q_OBJECT
public:
  explicit TznCustomizeUserStylesAction(QObject* parent = nullptr) : TznBaseCustomizeAction(parent) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  bool Customize(TCustomSyntaxMemo* Editor) override;
};

class TznCustomizeLexerLib : public TznBaseCompAction
{
  Q_OBJECT
public:
  explicit TznCustomizeLexerLib(QObject* parent = nullptr) : TznBaseCompAction(parent) {}
  TSyntaxManager* SyntaxManager() const;
  void SetSyntaxManager(TSyntaxManager* value);

protected:
  void DoExecute() override;
};

class TznCustomizeAutoReplace : public TznBaseCompAction
{
  Q_OBJECT
public:
  explicit TznCustomizeAutoReplace(QObject* parent = nullptr) : TznBaseCompAction(parent) {}
  TSyntAutoReplace* AutoReplace() const;
  void SetAutoReplace(TSyntAutoReplace* value);

protected:
  void DoExecute() override;
};

// Switches the syntax tree's automatic synchronisation; checked while on.
class TznToggleSyntTreeSync : public TznBaseCompAction
{
  Q_OBJECT
public:
  explicit TznToggleSyntTreeSync(QObject* parent = nullptr);
  TCustomSyntaxTreeView* SyntaxTree() const;
  void SetSyntaxTree(TCustomSyntaxTreeView* value);
  bool Update() override;

protected:
  void DoExecute() override;
};

// SelectAndExecute of the multi-replace companion on the editor; enabled
// when both exist.
class TznMultiReplaceSelectExecuteAction : public TznBaseMemoAction
{
  Q_OBJECT
public:
  explicit TznMultiReplaceSelectExecuteAction(QObject* parent = nullptr) : TznBaseMemoAction(parent) {}
  TznMultiReplace* MultiReplace() const;
  void SetMultiReplace(TznMultiReplace* value);

protected:
  // The editor comes from the framework unless one is bound.
  bool UsesFrameworkTarget() const override;
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override;
  void DoExecute(TCustomSyntaxMemo* Editor) override;
};

} // namespace zn
