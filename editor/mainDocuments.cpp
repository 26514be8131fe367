// The document set of the main window, in either view.
#include "ChildFrm.h"
#include "EditFrm.h"
#include "mainTree.h"
#include "editor/znSyntMemo.h"
#include "input/znSyntMemoKeys.h"
#include "main.h"
#include "mainEdits.h"
#include "edits/znEdits.h"
#include "platform/znErrors.h"
#include "platform/znSafeFile.h"
#include "services/znPropManager.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "znRecovery.h"
#include "text/znMemoStrings.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

namespace zn {

namespace {

// "All files (*.*)|*.*|C++ (*.cpp;*.h)|*.cpp;*.h" as a file dialog filter.
QStringList DialogFilters(const QString& filter)
{
  // The text holds pairs of description and patterns, and a last part without a partner is
  // dropped. The example above gives "All files (*)" and "C++ (*.cpp *.h)". Qt wants the patterns
  // separated by spaces, and "*.*" becomes "*" because it would miss names without a dot.
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    if (patterns == QLatin1String("*.*"))
      patterns = QStringLiteral("*");
    QString description = parts[i];
    const int paren = int(description.indexOf(u'('));
    if (paren > 0)
      description = description.left(paren).trimmed();
    filters.append(description + QStringLiteral(" (") + patterns + u')');
  }
  return filters;
}

// The filter index counts from 1, both going in and coming out: with the second filter chosen,
// indexOf gives 1 and the caller gets 2. An index out of range leaves the dialog's own choice.
// When the dialog is cancelled, neither the name nor the index is changed.
bool RunFileDialog(QWidget* parent, bool save, QString& fileName, int& filterIndex, const QString& filter)
{
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = DialogFilters(filter);
  dialog.setNameFilters(filters);
  if (filterIndex >= 1 && filterIndex <= filters.size())
    dialog.selectNameFilter(filters[filterIndex - 1]);
  if (!fileName.isEmpty())
    dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  // The dialog decodes names lossily: find the file under its own bytes.
  fileName = ResolveDecodedFileName(dialog.selectedFiles().first());
  filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

} // namespace

// -- queries

TCustomSyntaxMemo* TSyntEditMain::ActiveEditor() const { return FActiveEditor; }

// Hidden MDI windows do not count. Documents() has to skip the same windows and use the same
// order, or an index below this count could miss its document.
int TSyntEditMain::DocumentCount() const
{
  if (!FMDIView)
    return FPageControl->count();
  int count = 0;
  for (QMdiSubWindow* child : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (!child->isHidden())
      ++count;
  return count;
}

TEditorFrame* TSyntEditMain::Documents(int index) const
{
  if (!FMDIView)
    return qobject_cast<TEditorFrame*>(FPageControl->widget(index));
  int i = 0;
  // The counter advances only on visible windows, as the hidden test comes first and cuts the
  // condition short.
  for (QMdiSubWindow* child : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (!child->isHidden() && i++ == index)
      return static_cast<TMDIChild*>(child)->Frame();
  return nullptr;
}

TEditorFrame* TSyntEditMain::ActiveFrame() const
{
  if (!FMDIView)
    return qobject_cast<TEditorFrame*>(FPageControl->currentWidget());
  auto* child = static_cast<TMDIChild*>(FMdiArea->currentSubWindow());
  // A hidden window can still be the current one. It is treated as no document, in keeping with
  // DocumentCount.
  return child && !child->isHidden() ? child->Frame() : nullptr;
}

int TSyntEditMain::ModifiedCount() const
{
  int count = 0;
  for (int i = 0; i < DocumentCount(); ++i)
    if (Documents(i)->Modified())
      ++count;
  return count;
}

// Gives null in the tab view, where the frame's parent is not an MDI child.
TMDIChild* TSyntEditMain::ChildOf(const TEditorFrame* frame) const
{
  return frame ? qobject_cast<TMDIChild*>(frame->parentWidget()) : nullptr;
}

// Climbs the parent chain, so it works however deep the editor sits in the frame. A null editor
// gives null.
TEditorFrame* TSyntEditMain::FrameOf(const TCustomSyntaxMemo* editor) const
{
  for (QWidget* w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<TEditorFrame*>(w))
      return frame;
  return nullptr;
}

// -- documents

TEditorFrame* TSyntEditMain::NewDocument()
{
  // The callbacks are set before PlaceDocument shows the frame, so whatever the showing sets off
  // already finds them. Activation comes last, when the editors have their keys, styles and
  // services.
  auto* frame = new TEditorFrame();
  frame->OnTitleChanged = [this](TEditorFrame* sender) { DocumentTitleChanged(sender); };
  frame->OnEditorActivated = [this](TCustomSyntaxMemo* editor) { SetActiveEditor(editor); };
  frame->OnEditorStateChanged = [this](TCustomSyntaxMemo* sender) {
    // The text's state is shared by both editors of a frame.
    if (FActiveEditor && FrameOf(sender) == FrameOf(FActiveEditor))
      UpdateStatusBar(FActiveEditor);
  };
  // Both editors share the key mapping and the user styles that user
  // ranges name.
  for (TSyntaxMemo* editor : {frame->EditorSlave(), frame->EditorMaster()}) {
    editor->SetKeyMapping(std::make_unique<TSyntMemoKeys>(FKeyMapping));
    editor->SetUserStyles(FSyntStyles);
    // The zoom box follows a zoom made in the editor (Ctrl+wheel).
    editor->OnZoom = [this](TCustomSyntaxMemo* sender) {
      if (sender == FActiveEditor)
        FZoomCombo->ShowZoom(sender->Zoom());
    };
  }
  PlaceDocument(frame);
  PrepareEditors(frame);
  FRecovery->Watch(frame);
  ActivateDocument(frame);
  return frame;
}

// Hosts the frame according to FMDIView, for new documents and for those that SetMDIView moves.
// That method therefore has to switch the flag before it calls this one.
void TSyntEditMain::PlaceDocument(TEditorFrame* frame)
{
  if (FMDIView) {
    auto* child = new TMDIChild(frame);
    child->setWindowIcon(windowIcon());
    child->OnCloseQuery = [this](TMDIChild* sender, bool& canClose) {
      TEditorFrame* f = sender->Frame();
      if (!f->Modified())
        return;
      const int answer = AskSaveChanges(f, false);
      // No closes without saving, Yes only once the save has succeeded. Cancelling either the
      // question or the file dialog keeps the window open.
      canClose = answer == mrNo || (answer == mrYes && SaveDocument(f, false));
    };
    child->OnClosed = [this](TMDIChild* sender) {
      // Lets go of the editor when its document closes, so FActiveEditor does not keep pointing
      // into it.
      if (FActiveEditor && FrameOf(FActiveEditor) == sender->Frame())
        SetActiveEditor(nullptr);
    };
    FMdiArea->addSubWindow(child);
    child->showMaximized();
  } else {
    FPageControl->addTab(frame, frame->Title());
  }
  frame->show();
}

// Runs once for each frame, from NewDocument. A change of view calls only PlaceDocument, so
// nothing is registered twice.
void TSyntEditMain::PrepareEditors(TEditorFrame* frame)
{
  for (TSyntaxMemo* editor : {frame->EditorSlave(), frame->EditorMaster()}) {
    FPropsManager1->RegisterComponent(editor);
    HookIncSearch(editor);
  }
  PrepareSpelling(frame);
  if (FReadOnlyMode) {
    frame->SetReadOnly(true);
    // Escape belongs to the Exit command here, not to the editors.
    for (TSyntaxMemo* editor : {frame->EditorSlave(), frame->EditorMaster()})
      editor->installEventFilter(this);
  }
}

void TSyntEditMain::ActivateDocument(TEditorFrame* frame)
{
  if (!frame)
    return;
  if (FMDIView) {
    if (TMDIChild* child = ChildOf(frame))
      FMdiArea->setActiveSubWindow(child);
  } else {
    FPageControl->setCurrentWidget(frame);
  }
  // Called directly because Qt sends no change signal when the window or tab was already the
  // current one.
  UpdateActiveDocument();
}

void TSyntEditMain::UpdateActiveDocument()
{
  TEditorFrame* frame = ActiveFrame();
  if (!frame) {
    UpdateActions();
    return;
  }
  FSyntaxManager->SetCurrentLexer(frame->Lexer());
  TCustomSyntaxMemo* editor = frame->EditorMaster();
  // In the MDI view the editor that last had the focus in this window is taken up again, unless
  // its pane is collapsed to height 0. Otherwise the master editor is used.
  if (FMDIView)
    if (auto* focused = qobject_cast<TCustomSyntaxMemo*>(ChildOf(frame)->focusWidget());
        focused && FrameOf(focused) == frame && focused->height() > 0)
      editor = focused;
  SetActiveEditor(editor);
  DocumentTitleChanged(frame);
  UpdateActions();
}

// Every change of the active editor passes through here, so that search, printing, macros, popups
// and the tree follow together. Null is allowed and detaches them. CloseDocument relies on this
// before it deletes a frame.
void TSyntEditMain::SetActiveEditor(TCustomSyntaxMemo* editor)
{
  if (editor == FActiveEditor)
    return;
  // Has to come before the assignment, because the panel is given both the new and the old editor,
  // and whether they share a document.
  FTreePanel->ActiveEditorChanged(editor, FActiveEditor, FrameOf(editor) == FrameOf(FActiveEditor));
  FActiveEditor = editor;
  HandMacroServicesTo(editor);
  AttachSearch(editor);
  AttachPrinter(editor);
  HandPopupsTo(editor);
  // FActiveEditor is already set here, so if taking the focus reports this editor as activated,
  // the nested call returns at the first test.
  if (editor && !editor->hasFocus())
    editor->setFocus();
  if (editor) {
    UpdateStatusBar(editor);
    FSyntaxManager->SetCurrentLexer(editor->SyntClient() ? editor->SyntaxAnalyzer() : nullptr);
  }
  FZoomCombo->setEnabled(editor != nullptr);
  if (editor)
    FZoomCombo->ShowZoom(editor->Zoom());
}

void TSyntEditMain::DocumentTitleChanged(TEditorFrame* frame)
{
  // Background documents may change their titles too, but only the active one names the
  // application.
  if (frame != ActiveFrame())
    return;
  FApplicationTitle = frame->Title();
  QGuiApplication::setApplicationDisplayName(FApplicationTitle);
  UpdateActions();
}

// Throws when the file cannot be read. OpenCommand shows the error, while dropEvent goes on to the
// next file. The filter index counts from 0 here, unlike in the dialogs.
TEditorFrame* TSyntEditMain::OpenFile(const QString& fileName, int filterIndex)
{
  const QString fullName = QFileInfo(fileName).absoluteFilePath();
  for (int i = 0; i < DocumentCount(); ++i) {
    TEditorFrame* frame = Documents(i);
    if (!frame->IsSameFile(fullName))
      continue;
    ActivateDocument(frame);
    if (MessageDlg(QStringLiteral("Whould you like to reload file ") + fileName + u'?', mtConfirmation, mbYes | mbNo,
                   QStringLiteral("Confirmation"))
        == mrYes)
      frame->LoadFile(fullName);
    return frame;
  }

  TEditorFrame* frame = nullptr;
  // A single untitled document without changes is reused, so opening a first file does not leave
  // an empty one beside it.
  if (DocumentCount() == 1 && Documents(0)->IsUntitled() && !Documents(0)->Modified())
    frame = Documents(0);
  const bool created = frame == nullptr;
  if (created)
    frame = NewDocument();
  frame->SetLexer(FSyntaxManager->FindAnalyzer(fileName, filterIndex));
  try {
    frame->LoadFile(fileName);
  } catch (...) {
    // A file that cannot be read leaves no empty document behind.
    if (created)
      CloseDocument(frame);
    else
      frame->SetLexer(nullptr);
    // A new document is closed again, a reused one stays open without a lexer, and the caller
    // still gets the exception.
    throw;
  }
  FSyntaxManager->SetCurrentLexer(frame->Lexer());
  UpdateActiveDocument();
  WarnOfUndecodableBytes(frame);
  if (!frame->EditorMaster()->hasFocus())
    frame->EditorMaster()->setFocus();
  AddToRecent(frame->FileName());
  ReadFormattingFile(frame);
  return frame;
}

void TSyntEditMain::WarnOfUndecodableBytes(TEditorFrame* frame)
{
  const TSyntMemoStrings& lines = frame->TextSource()->Lines();
  if (!lines.HasUndecodableBytes())
    return;
  const QString encoding = lines.TextFormat() == tfUtf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16");
  // Both values go into one arg call. With chained calls, a file name that contains "%2" would
  // have the encoding put into it.
  statusBar()->showMessage(
    QStringLiteral("%1 has bytes that are not valid %2: they are kept as they are and saved unchanged")
      .arg(QFileInfo(frame->FileName()).fileName(), encoding));
}

void TSyntEditMain::OpenCommand()
{
  QString fileName;
  int filterIndex = 1;
  const QString filter = FSyntaxManager->GetFilter();
  const bool chosen = OpenDialogHook ? OpenDialogHook(fileName, filterIndex, filter)
                                     : RunFileDialog(this, false, fileName, filterIndex, filter);
  if (!chosen)
    return;
  try {
    // The dialog's index starts at 1 and OpenFile's at 0, so the first filter, 1, is passed as 0.
    OpenFile(fileName, filterIndex - 1);
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

// True means the file was written. No frame, a cancelled dialog, a refused save and an exception
// all give false, and the closing methods then keep the document open.
bool TSyntEditMain::SaveDocument(TEditorFrame* frame, bool saveAs)
{
  if (!frame)
    return false;
  QString fileName = frame->FileName();
  if (saveAs || frame->IsUntitled()) {
    const QString filter = FSyntaxManager->GetFilter();
    int filterIndex = FSyntaxManager->GetFilterIndex(frame->Lexer()) + 1;
    const bool chosen = SaveDialogHook ? SaveDialogHook(fileName, filterIndex, filter)
                                       : RunFileDialog(this, true, fileName, filterIndex, filter);
    if (!chosen)
      return false;
    // A first save of an untitled document counts as Save As, so its new name also reaches the
    // recent files.
    saveAs = true;
  }
  try {
    if (!frame->SaveFile(fileName))
      return false;
  } catch (const std::exception& e) {
    ShowException(e);
    return false;
  }
  WriteFormattingFile(frame);
  // Only after a successful save: until then the recovery data may be the only copy of the
  // changes.
  FRecovery->Forget(frame);
  if (saveAs)
    AddToRecent(frame->FileName());
  UpdateActions();
  return true;
}

int TSyntEditMain::AskSaveChanges(TEditorFrame* frame, bool withAll)
{
  const QString name = frame->IsUntitled() ? QStringLiteral("Untitled") : QFileInfo(frame->FileName()).fileName();
  TMsgDlgButtons buttons = mbYes | mbNo | mbCancel;
  if (withAll)
    buttons |= mbAll;
  return MessageDlg(QStringLiteral("Save changes to ") + name + u'?', mtConfirmation, buttons,
                    QStringLiteral("Confirmation"));
}

// Closes without asking, so callers settle unsaved changes first. In the MDI view the frame is a
// child widget of its window and is deleted with it. Removing a tab does not delete its page, so
// there the frame is deleted separately.
void TSyntEditMain::CloseDocument(TEditorFrame* frame)
{
  if (!frame)
    return;
  SetActiveEditor(nullptr);
  if (FMDIView) {
    if (TMDIChild* child = ChildOf(frame)) {
      FMdiArea->removeSubWindow(child);
      delete child;
    }
  } else {
    FPageControl->removeTab(FPageControl->indexOf(frame));
    delete frame;
    // The tab view is not left empty: closing its last document opens a new untitled one.
    if (FPageControl->count() == 0)
      NewDocument();
  }
  UpdateActiveDocument();
}

void TSyntEditMain::CloseDocumentCommand(TEditorFrame* frame)
{
  if (!frame)
    return;
  if (frame->Modified()) {
    const int answer = AskSaveChanges(frame, false);
    if (answer == mrCancel || (answer == mrYes && !SaveDocument(frame, false)))
      return;
  }
  CloseDocument(frame);
}

// The answer and the count are carried from one document to the next by CloseAllDocuments. With
// three modified documents, the first question offers All. Choosing it saves the other two without
// asking. After two single answers the count is 1, and the last question has no All button.
bool TSyntEditMain::SettleDocument(TEditorFrame* frame, int& answer, int& remaining)
{
  if (!frame->Modified())
    return true;
  if (answer != mrAll)
    answer = AskSaveChanges(frame, remaining > 1);
  if (answer == mrCancel)
    return false;
  // A document that could not be saved stays open, and so do the rest.
  if ((answer == mrYes || answer == mrAll) && !SaveDocument(frame, false))
    return false;
  --remaining;
  return true;
}

bool TSyntEditMain::CloseAllDocuments()
{
  int remaining = ModifiedCount();
  int answer = mrYes;
  // Runs from the last document to the first, so closing one does not shift the indexes still to
  // come. The untitled document that the tab view opens at the end is not visited. If the user
  // cancels, those already closed stay closed.
  for (int i = DocumentCount() - 1; i >= 0; --i) {
    TEditorFrame* frame = Documents(i);
    if (!SettleDocument(frame, answer, remaining))
      return false;
    CloseDocument(frame);
  }
  return true;
}

void TSyntEditMain::SetMDIView(bool value)
{
  if (value == FMDIView)
    return;
  TEditorFrame* active = ActiveFrame();
  SetActiveEditor(nullptr);
  // The documents keep their order: each moves to a new host at the end.
  std::vector<TEditorFrame*> frames;
  // Documents() reads FMDIView, so the list has to be complete before the flag changes below.
  for (int i = 0; i < DocumentCount(); ++i)
    frames.push_back(Documents(i));
  if (value) {
    FPageControl->hide();
    while (FPageControl->count() > 0)
      FPageControl->removeTab(0);
  } else {
    for (TEditorFrame* frame : frames) {
      TMDIChild* child = ChildOf(frame);
      // The frame has to leave its window first, as deleting the window would delete its child
      // widgets too.
      child->ReleaseFrame();
      FMdiArea->removeSubWindow(child);
      delete child;
    }
  }
  // Set after the old hosts are emptied and before the frames are placed, since PlaceDocument
  // chooses the new host by it.
  FMDIView = value;
  FWindowMenu->menuAction()->setVisible(value);
  FMdiArea->setVisible(value);
  for (TEditorFrame* frame : frames) {
    PlaceDocument(frame);
    frame->UpdateCaption();
  }
  if (!value) {
    FPageControl->show();
    // The tab view always shows a document.
    if (frames.empty() && FStarted)
      active = NewDocument();
  }
  // Null when no document was open in the MDI view and none was created here; the call then does
  // nothing.
  ActivateDocument(active);
}

void TSyntEditMain::ShowTabPopup(const QPoint& pos)
{
  // The position is relative to the tab bar. A click beside the tabs gives -1 and opens no menu.
  if (FPageControl->tabBar()->tabAt(pos) < 0)
    return;
  UpdateActions();
  FTabPopup->popup(FPageControl->tabBar()->mapToGlobal(pos));
}

// -- dropped files

void TSyntEditMain::dragEnterEvent(QDragEnterEvent* event)
{
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TSyntEditMain::dropEvent(QDropEvent* event)
{
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile())
      continue;
    try {
      // The percent-encoded path holds the name's bytes as they are.
      OpenFile(FileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())), 0);
    } catch (const std::exception&) {
      // One file that cannot be opened does not keep the others out.
    }
  }
  event->acceptProposedAction();
}

} // namespace zn
