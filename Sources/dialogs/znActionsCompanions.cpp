// The actions that run an operation of a companion component: search,
// printing, export, the customize dialogs, the tree's synchronisation and
// multi-replace.
#include "dialogs/znActions.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "output/znExports.h"
#include "output/znExportsMemo.h"
#include "output/znPrint.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "search/znAutoReplace.h"
#include "search/znMultRepl.h"
#include "search/znSyntDlg.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntResults.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace zn {

namespace {

// Process-wide companions made on first use; they live until the
// application object goes.
template <class T> T* ProcessWide(QPointer<T>& slot)
{
  // The QPointer turns null when the component is destroyed, so the next call makes a new one
  // instead of returning a dead pointer.
  if (!slot) {
    slot = new T();
    if (QCoreApplication* app = QCoreApplication::instance())
      slot->setParent(app);
  }
  return slot;
}

QPointer<TSyntFindDialog> gFindDialog;
QPointer<TSyntReplaceDialog> gReplaceDialog;
QPointer<TznSyntPrinter> gPrinter;
// While a hook is empty, the real dialog is shown.
TznPrintAction::TPrintDialogHook gPrintDialogHook;
TznBaseExportAction::TFileDialogHook gExportDialogHook;
TznEditorOptionsDialog gEditorOptionsDialog;
TznLexerStylesDialog gLexerStylesDialog;
TznUserStylesDialog gUserStylesDialog;

// The word around the caret, [Start, End) in text positions.
bool WordAtCaret(const TCustomSyntaxMemo& editor, int& Start, int& End)
{
  const TSyntMemoStrings& lines = editor.Lines();
  const int caret = editor.CaretStrPos();
  // CharAt is 1-based: position p holds the character at text offset p - 1.
  auto wordAt = [&](int offset) { return offset >= 0 && offset < lines.TextLength() && editor.IsWordChar(QChar(lines.CharAt(offset + 1))); };
  // The caret counts as on a word when a word character stands right after it or right before it.
  // In "ab cd" with the caret at 2, offset 2 is a space but offset 1 is "b", so the result is [0,
  // 2).
  if (!wordAt(caret) && !wordAt(caret - 1))
    return false;
  Start = caret;
  // Both loops end at the text's borders without a check of their own, because wordAt answers
  // false for offset -1 and for TextLength().
  while (wordAt(Start - 1))
    --Start;
  End = caret;
  while (wordAt(End))
    ++End;
  return End > Start;
}

bool FindCurrentWord(TSyntFindDialog& dialog, TCustomSyntaxMemo* editor, bool next)
{
  int start = 0, end = 0;
  if (!editor || !WordAtCaret(*editor, start, end))
    return false;
  QString word;
  for (int i = start; i < end; ++i)
    word += QChar(editor->Lines().CharAt(i + 1));
  dialog.SetFindText(word);
  // The selection is dropped before the caret moves, so that the word's neighbours do not stay
  // selected when the search starts.
  editor->SetSelLength(0);
  // Starting from the far edge keeps the search from finding the word at the caret again: for a
  // word at [0, 2) the next search starts at 2 and the previous one at 0.
  editor->SetCaretStrPos(next ? end : start);
  return next ? dialog.FindNext() : dialog.FindPrevious();
}

} // namespace

// -- search

void TznBaseSearchAction::SetCompanion(QObject* value)
{
  // The check comes before the assignment, so after the exception the old companion is still in
  // place. Null passes and clears the companion.
  const QMetaObject& required = Replaces() ? TSyntReplaceDialog::staticMetaObject : TSyntFindDialog::staticMetaObject;
  if (value && !value->metaObject()->inherits(&required))
    throw Exception(Exception::Fmt("You have to assign %s", QString::fromLatin1(required.className()).section(u':', -1).toUtf8().constData()));
  TznBaseMemoAction::SetCompanion(value);
}

// 610 is the code that TznReplace passes to the constructor. Another action that needs a replace
// dialog must be added here, as the companion check, the plugin lookup and the default dialog all
// depend on this answer.
bool TznBaseSearchAction::Replaces() const { return FCommand == 610; }

TSyntFindDialog* TznBaseSearchAction::DefaultFindDialog() { return ProcessWide(gFindDialog); }
TSyntReplaceDialog* TznBaseSearchAction::DefaultReplaceDialog() { return ProcessWide(gReplaceDialog); }

void TznBaseSearchAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  // The order of preference is the companion, then the editor's own find component through its
  // command, then the process-wide dialog. With a companion the editor's component is not
  // consulted.
  auto* dialog = qobject_cast<TSyntFindDialog*>(Companion());
  if (!dialog && Editor) {
    const QMetaObject& plugin = Replaces() ? TSyntReplaceDialog::staticMetaObject : TSyntFindDialog::staticMetaObject;
    if (Editor->FindPlugin(plugin)) {
      Editor->ExecCommand(FCommand, nullptr);
      ExecuteOK();
      return;
    }
  }
  if (!dialog)
    dialog = Replaces() ? DefaultReplaceDialog() : DefaultFindDialog();
  // The dialog must know its editor before Operate searches. Without an editor, which can happen
  // when only a companion is set, it keeps the control it already has.
  if (Editor)
    dialog->SetControl(Editor);
  if (Operate(*dialog, Editor))
    ExecuteOK();
}

bool TznSearch::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo*)
{
  // The answer is true whatever comes of the dialog, so OnExecuteOK follows every call. The
  // actions that search directly pass on the search result instead.
  Dialog.Execute();
  return true;
}

bool TznSearchAgain::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo*) { return Dialog.FindAgain(); }
bool TznSearchFirst::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo*) { return Dialog.FindFirst(); }

bool TznFindCurrentWordNextAction::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo* Editor)
{
  return FindCurrentWord(Dialog, Editor, true);
}

bool TznFindCurrentWordPriorAction::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo* Editor)
{
  return FindCurrentWord(Dialog, Editor, false);
}

bool TznReplace::Operate(TSyntFindDialog& Dialog, TCustomSyntaxMemo*)
{
  // The parameter has the find type, but SetCompanion and DefaultReplaceDialog see to it that a
  // TSyntReplaceDialog arrives here.
  Dialog.Execute();
  return true;
}

// -- printing

TznSyntPrinter* TznBasePrintAction::DefaultPrinter() { return ProcessWide(gPrinter); }

TznSyntPrinter* TznBasePrintAction::ChoosePrinter(TCustomSyntaxMemo* Editor)
{
  // The handler sees the companion, or null, and may replace it. The default printer comes last,
  // so it also steps in when the handler sets null. Page setup does not use the default and then
  // gets no printer at all.
  TznSyntPrinter* printer = qobject_cast<TznSyntPrinter*>(Companion());
  if (OnGetPrinter)
    OnGetPrinter(this, printer);
  if (!printer && FUsesDefault)
    printer = DefaultPrinter();
  // A shared printer is pointed at the current editor on every execution. Without an editor it
  // keeps the one it has.
  if (printer && Editor)
    printer->SetSyntMemo(Editor);
  return printer;
}

void TznBasePrintAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  // A printer plugged into the editor comes before everything else: neither the companion nor
  // OnGetPrinter is asked then. The search actions do it the other way round.
  if (Editor && Editor->FindPlugin(TznSyntPrinter::staticMetaObject)) {
    Editor->ExecCommand(FCommand, nullptr);
    return;
  }
  if (TznSyntPrinter* printer = ChoosePrinter(Editor))
    Operate(*printer);
}

void TznPrintAction::SetPrintDialogHook(TPrintDialogHook hook) { gPrintDialogHook = std::move(hook); }

// The dialog is held as a plain QObject and cast back here. Once it is destroyed this answers
// null, and ShowPrintDialog builds a temporary one.
QPrintDialog* TznPrintAction::PrintDialog() const { return qobject_cast<QPrintDialog*>(FPrintDialog.data()); }
void TznPrintAction::SetPrintDialog(QPrintDialog* value) { FPrintDialog = value; }

bool TznPrintAction::ShowPrintDialog(TznSyntPrinter& Printer, TznPrintRequest& Request)
{
  // The hook comes before the printer test, so it also works where no printer is installed.
  if (gPrintDialogHook)
    return gPrintDialogHook(Printer, Request);
  if (!Printer.Printer())
    throw Exception(QStringLiteral("No printer is installed"));
  // The name is taken before the dialog runs, because the temporary dialog works on this same
  // QPrinter and changes it in place.
  const QString before = Printer.Printer()->printerName();
  auto run = [&](QPrintDialog& dialog) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(Request.MinPage, Request.MaxPage);
    dialog.setFromTo(Request.FromPage, Request.ToPage);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    // Qt reports page 0 when no range was chosen, and that becomes the full range: with 7 pages, 0
    // to 0 turns into 1 to 7.
    Request.FromPage = dialog.fromPage() > 0 ? dialog.fromPage() : Request.MinPage;
    Request.ToPage = dialog.toPage() > 0 ? dialog.toPage() : Request.MaxPage;
    Request.Copies = std::max(1, dialog.printer()->copyCount());
    // The action prints the copies one by one; the device asked for more
    // would multiply them.
    dialog.printer()->setCopyCount(1);
    Request.PrinterChanged = dialog.printer()->printerName() != before;
    return true;
  };
  if (QPrintDialog* own = PrintDialog())
    return run(*own);
  QPrintDialog dialog(Printer.Printer(), QApplication::activeWindow());
  return run(dialog);
}

void TznPrintAction::Operate(TznSyntPrinter& Printer)
{
  const int count = Printer.PageCount();
  TznPrintRequest request;
  // An empty document still gives the valid range 1 to 1, since the maximum must not fall below
  // the minimum.
  request.MaxPage = request.ToPage = std::max(1, count);
  if (!ShowPrintDialog(Printer, request))
    return;
  // The printer is told of the switch before the first copy is printed.
  if (request.PrinterChanged)
    Printer.MarkChanged();
  // Each pass prints the whole range, so the copies come out collated: pages 2 to 3 in two copies
  // give 2, 3, 2, 3.
  for (int copy = 0; copy < request.Copies; ++copy)
    Printer.Print(request.FromPage, request.ToPage);
  ExecuteOK();
}

void TznPreviewAction::Operate(TznSyntPrinter& Printer) { Printer.PrintPreview(); }

void TznPageSetupAction::Operate(TznSyntPrinter& Printer)
{
  if (Printer.PageSetup())
    ExecuteOK();
}

// -- export

void ExportEditorText(TCustomSyntaxMemo& Editor, bool Html, const QString& FileName)
{
  std::unique_ptr<TBaseFormattedExport> exporter;
  if (Html)
    exporter = std::make_unique<THTMLSyntExport>();
  else
    exporter = std::make_unique<TRTFSyntExport>();
  // The source and the range must be set before SaveToFile. The exporter takes ownership of the
  // source, while the editor is only referred to and must outlive the call.
  exporter->SetSource(std::make_unique<TSyntMemoExportSource>(&Editor));
  // The whole text is exported even when something is selected.
  exporter->SetExportType(etAllText);
  exporter->SaveToFile(FileName);
}

void TznBaseExportAction::SetFileDialogHook(TFileDialogHook hook) { gExportDialogHook = std::move(hook); }

void TznBaseExportAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  if (!Editor)
    return;
  const QString filter = FHtml ? QStringLiteral("HTML page (*.html *.htm)") : QStringLiteral("Rich Text Format (*.rtf)");
  QString fileName;
  if (gExportDialogHook) {
    if (!gExportDialogHook(fileName, filter))
      return;
  } else {
    fileName = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Export"), QString(), filter);
  }
  // QFileDialog answers a cancelled dialog with an empty name; a hook that confirms but leaves the
  // name empty is treated the same way.
  if (fileName.isEmpty())
    return;
  // A failed export is shown to the user and ends here. OnExecuteOK is skipped, but AfterExecute
  // still fires because the method returns normally.
  try {
    ExportEditorText(*Editor, FHtml, fileName);
  } catch (const std::exception& e) {
    ShowException(e);
    return;
  }
  ExecuteOK();
}

// -- customize

void SetEditorOptionsDialog(TznEditorOptionsDialog dialog) { gEditorOptionsDialog = std::move(dialog); }
void SetLexerStylesDialog(TznLexerStylesDialog dialog) { gLexerStylesDialog = std::move(dialog); }
void SetUserStylesDialog(TznUserStylesDialog dialog) { gUserStylesDialog = std::move(dialog); }

void TznBaseCustomizeAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  if (Customize(Editor))
    ExecuteOK();
}

QObject* TznCustomizeEditorOptionsAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return gEditorOptionsDialog ? Editor : nullptr;
}

bool TznCustomizeEditorOptionsAction::Customize(TCustomSyntaxMemo* Editor)
{
  // The tests of ResolveTarget are repeated because an assigned companion leads here without it,
  // possibly with a null Editor.
  return Editor && gEditorOptionsDialog && gEditorOptionsDialog(*Editor);
}

// During an execution this also answers the lexer that ResolveTarget found in the editor, since it
// stands in as the companion. At other times it is only the assigned one.
TSyntAnalyzer* TznBaseLexerAction::SyntAnalyzer() const { return qobject_cast<TSyntAnalyzer*>(Companion()); }
void TznBaseLexerAction::SetSyntAnalyzer(TSyntAnalyzer* value) { SetCompanion(value); }

QObject* TznBaseLexerAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  // An editor without analysis results, or whose results have no lexer, leaves the action
  // disabled.
  const TParserResults* results = Editor ? Editor->SyntClient() : nullptr;
  return results ? results->Lexer() : nullptr;
}

QObject* TznCustomizeSyntaxHighlightingAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return gLexerStylesDialog ? TznBaseLexerAction::ResolveTarget(Editor) : nullptr;
}

bool TznCustomizeSyntaxHighlightingAction::Customize(TCustomSyntaxMemo*)
{
  // The lexer comes from the companion, not from the editor parameter, so the assigned and the
  // resolved lexer take the same path.
  TSyntAnalyzer* lexer = SyntAnalyzer();
  return lexer && gLexerStylesDialog && gLexerStylesDialog(*lexer);
}

bool TznCustomizeLexerPropertiesAction::Customize(TCustomSyntaxMemo*)
{
  TSyntAnalyzer* lexer = SyntAnalyzer();
  return lexer && lexer->Customize();
}

TSyntKeyMapping* TznCustomizeKeyMappingAction::KeyMapping() const { return qobject_cast<TSyntKeyMapping*>(Companion()); }
void TznCustomizeKeyMappingAction::SetKeyMapping(TSyntKeyMapping* value) { SetCompanion(value); }

QObject* TznCustomizeKeyMappingAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  // The mapping belongs to the editor's key handler. There is no fallback to the default mapping
  // here, unlike in the shortcut synchronization, so an editor without its own mapping disables
  // the action.
  auto* keys = Editor ? dynamic_cast<TSyntMemoKeys*>(Editor->KeyMapping()) : nullptr;
  return keys ? keys->KeyMapping() : nullptr;
}

bool TznCustomizeKeyMappingAction::Customize(TCustomSyntaxMemo*)
{
  TSyntKeyMapping* mapping = KeyMapping();
  return mapping && mapping->Customize();
}

QObject* TznCustomizeUserStylesAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return gUserStylesDialog && Editor ? Editor->UserStyles() : nullptr;
}

bool TznCustomizeUserStylesAction::Customize(TCustomSyntaxMemo*)
{
  // This is either the assigned styles object or the editor's UserStyles put in place for this
  // execution. Any other class casts to null and counts as not confirmed.
  auto* styles = qobject_cast<TSyntStyles*>(Companion());
  return styles && gUserStylesDialog && gUserStylesDialog(*styles);
}

// -- companion-only actions

TSyntaxManager* TznCustomizeLexerLib::SyntaxManager() const { return qobject_cast<TSyntaxManager*>(Companion()); }
void TznCustomizeLexerLib::SetSyntaxManager(TSyntaxManager* value) { SetCompanion(value); }

void TznCustomizeLexerLib::DoExecute()
{
  // The base only checks that some companion exists. One of another class casts to null, and
  // nothing is shown.
  if (TSyntaxManager* manager = SyntaxManager())
    manager->Customize();
}

TSyntAutoReplace* TznCustomizeAutoReplace::AutoReplace() const { return qobject_cast<TSyntAutoReplace*>(Companion()); }
void TznCustomizeAutoReplace::SetAutoReplace(TSyntAutoReplace* value) { SetCompanion(value); }

void TznCustomizeAutoReplace::DoExecute()
{
  if (TSyntAutoReplace* items = AutoReplace())
    items->Customize();
}

TznToggleSyntTreeSync::TznToggleSyntTreeSync(QObject* parent) : TznBaseCompAction(parent) { setCheckable(true); }

TCustomSyntaxTreeView* TznToggleSyntTreeSync::SyntaxTree() const
{
  return qobject_cast<TCustomSyntaxTreeView*>(Companion());
}

void TznToggleSyntTreeSync::SetSyntaxTree(TCustomSyntaxTreeView* value) { SetCompanion(value); }

bool TznToggleSyntTreeSync::Update()
{
  // The base sets the enabled state, and the mark is added to it. Without a tree the action is
  // both disabled and unchecked.
  TznBaseCompAction::Update();
  setChecked(SyntaxTree() && SyntaxTree()->AutoSynchronize());
  return true;
}

void TznToggleSyntTreeSync::DoExecute()
{
  if (TCustomSyntaxTreeView* tree = SyntaxTree()) {
    tree->SetAutoSynchronize(!tree->AutoSynchronize());
    // The mark is read back from the tree, so it shows the tree's state and not the flip that a
    // checkable QAction makes by itself.
    setChecked(tree->AutoSynchronize());
  }
}

TznMultiReplace* TznMultiReplaceSelectExecuteAction::MultiReplace() const
{
  return qobject_cast<TznMultiReplace*>(Companion());
}

void TznMultiReplaceSelectExecuteAction::SetMultiReplace(TznMultiReplace* value) { SetCompanion(value); }

// In the base a companion alone is enough to run without an editor. Here that would leave nothing
// to replace in, so only a bound editor turns the framework's target off.
bool TznMultiReplaceSelectExecuteAction::UsesFrameworkTarget() const { return !SyntMemo(); }

QObject* TznMultiReplaceSelectExecuteAction::ResolveTarget(TCustomSyntaxMemo* Editor)
{
  return Editor && MultiReplace() ? Editor : nullptr;
}

void TznMultiReplaceSelectExecuteAction::DoExecute(TCustomSyntaxMemo* Editor)
{
  // With the companion set, execution does not pass through ResolveTarget, so both objects are
  // tested again.
  if (TznMultiReplace* replace = MultiReplace(); replace && Editor)
    replace->SelectAndExecute(Editor);
}

} // namespace zn
