/*
 * Shows a lexer library as a flat list, runs the commands on it, and shows a single lexer in a
 * second dialog. Each row holds a bare pointer to a lexer of FManager, and row i stands for
 * FManager->Items(i); commands lean on that match when they turn a lexer into a row. A command
 * usually takes the selected lexer, changes the manager, then updates rows and selection, which
 * sets the enabled state of the actions. Files to be read go into a throwaway object first, so a
 * bad one throws before the manager changes. The hooks at the end tie both dialogs to the
 * Customize calls.
 */
#include "dialogs/znLexLibDlg.h"
#include "dialogs/znCodeTemplDlg.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "services/znLocalizer.h"
#include "syntax/znSyntAnalRules.h"
#include "syntax/znSyntManager.h"
#include "text/gui/znClipboardText.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zn {

namespace {

// Captions and patterns alternate between the bars; QtFilter turns this form into the one
// QFileDialog takes.
const QString kLibraryFilter = QStringLiteral("Lexer Library (*.LXL)|*LXL|All files (*.*)|*.*");
const QString kLexerFilter = QStringLiteral("Lexer config (*.lcf)|*.lcf|All files (*.*)|*.*");
// The count columns start hidden and are shown or hidden together, so the first one can answer for
// all of them in DetailsShown.
constexpr int kCountColumns[] = {2, 3, 4, 5};

// Loaders that refuse a damaged file instead of asking to skip its errors,
// so what they read can replace the library's content only when it is
// whole.
class TStrictLexer : public TSyntAnalyzer
{
public:
  // False says the error was not dealt with, so the load fails; ImportLexer relies on this to stop
  // before it adds a lexer.
  void OnReadError(const QString&, bool& handled) override { handled = false; }
};
// Filled by OpenLibrary only to find out whether the whole file can be read, then thrown away.
class TStrictLibrary : public TSyntaxManager
{
public:
  void OnReadError(const QString&, bool& handled) override { handled = false; }
};

// "desc|patterns|..." as a QFileDialog name filter.
QString QtFilter(const QString& filter)
{
  // The lexer filter splits into four parts and gives "Lexer config (*.lcf) (*.lcf);;All files
  // (*.*) (*.*)". Several patterns joined by semicolons become separated by spaces, as Qt expects.
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // The bound i + 1 keeps the pair complete: a last description without patterns is dropped
  // instead of read past the end.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
  return filters.join(QStringLiteral(";;"));
}

// Gives back the pointer FillRow stored in column 0, or null for a null row or one not filled yet.
// The row does not own the lexer, so rows must go or be refilled when lexers are deleted.
TSyntAnalyzer* LexerOf(const QTreeWidgetItem* row)
{
  // The cast is valid because FillRow stores exactly a TSyntAnalyzer pointer as void*; storing a
  // pointer to a derived class without converting it first could give a wrong address here.
  return row ? static_cast<TSyntAnalyzer*>(row->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

// The list: rows dragged onto another row move their lexer there.
class TLexerList : public QTreeWidget
{
public:
  // Receives the row numbers before the move. Left empty, a drop changes nothing.
  std::function<void(int From, int To)> OnMove;
  using QTreeWidget::QTreeWidget;

protected:
  // Does not call the base class, so Qt never moves the item itself; the library is reordered
  // through OnMove and the rows are rebuilt from it.
  void dropEvent(QDropEvent* event) override
  {
    // A drop on the empty area below the rows finds no item and is refused, as is a drop of a row
    // on itself or a drag from another widget.
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    event->ignore();
    if (!target || !dragged || target == dragged || event->source() != this)
      return;
    // In a move drag the view removes the dragged rows once the drop reports a move. Reporting
    // IgnoreAction prevents that, since the handler has already rebuilt the list.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // Both indexes are worked out before the call, which matters because the handler clears the
    // list and with it the two items.
    if (OnMove)
      OnMove(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
  }
};

} // namespace

// Builds the toolbar, list and context menu in code, then fills the list. The manager is only
// referred to, so it must outlive the dialog.
TLexerLibraryDlg::TLexerLibraryDlg(TSyntaxManager* manager, QWidget* parent) : QDialog(parent), FManager(manager)
{
  Q_ASSERT(manager);
  setObjectName(QStringLiteral("LexerLibraryDlg"));
  setWindowTitle(QStringLiteral("Syntax Lexer Library"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  layout->addWidget(bar);

  auto* list = new TLexerList(this);
  FList = list;
  FList->setObjectName(QStringLiteral("ListView1"));
  FList->setRootIsDecorated(false);
  FList->setSelectionBehavior(QAbstractItemView::SelectRows);
  FList->setDragDropMode(QAbstractItemView::InternalMove);
  FList->setContextMenuPolicy(Qt::CustomContextMenu);
  FList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Extentions"), QStringLiteral("Ns"),
                          QStringLiteral("Nt"), QStringLiteral("Nb"), QStringLiteral("SL")});
  FList->header()->setStretchLastSection(false);
  FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  FList->setColumnWidth(1, 150);
  for (int column : kCountColumns)
    FList->setColumnHidden(column, true);
  // Lets eventFilter see the list's key presses before the list handles them.
  FList->installEventFilter(this);
  list->OnMove = [this](int from, int to) { MoveLexer(from, to); };
  layout->addWidget(FList);

  // One row per toolbar button. Name becomes the object name by which Action finds the command; a
  // null Name stands for a separator.
  struct TCommand { const char* Name; const char* Caption; void (TLexerLibraryDlg::*Run)(); const char* Icon; QStyle::StandardPixmap Fallback; };
  const TCommand commands[] = {
    {"actOpenLib", "Open lexer library", &TLexerLibraryDlg::OpenLibrary, "document-open", QStyle::SP_DialogOpenButton},
    {"actSaveLib", "Save lexer library", &TLexerLibraryDlg::SaveLibrary, "document-save", QStyle::SP_DialogSaveButton},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {"actNewLexer", "New Lexer", &TLexerLibraryDlg::NewLexer, "document-new", QStyle::SP_FileIcon},
    {"actEditLexer", "Lexer properties...", &TLexerLibraryDlg::EditLexer, "document-properties", QStyle::SP_FileDialogDetailedView},
    {"actCopyLexer", "Copy", &TLexerLibraryDlg::CopyLexer, "edit-copy", QStyle::SP_FileLinkIcon},
    {"actImportLexer", "Import Lexer", &TLexerLibraryDlg::ImportLexer, "document-import", QStyle::SP_ArrowDown},
    {"actExportLexer", "Export Lexer", &TLexerLibraryDlg::ExportLexer, "document-export", QStyle::SP_ArrowUp},
    {"actDeleteLexer", "Delete Lexer", &TLexerLibraryDlg::DeleteLexer, "edit-delete", QStyle::SP_TrashIcon},
    {"actClear", "Clear", &TLexerLibraryDlg::ClearLibrary, "edit-clear", QStyle::SP_DialogResetButton},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
  };
  for (const TCommand& c : commands) {
    if (!c.Name) {
      bar->addSeparator();
      continue;
    }
    QAction* action = AddCommand(c.Name, QString::fromLatin1(c.Caption), c.Run);
    // The style's standard icon is used where the icon theme has none of that name.
    action->setIcon(QIcon::fromTheme(QLatin1String(c.Icon), style()->standardIcon(c.Fallback)));
    bar->addAction(action);
  }
  Action(QStringLiteral("actCopyLexer"))->setToolTip(QStringLiteral("Create a copy of current lexer"));
  // The buttons show images; their captions are the hints.
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Made apart from the table because it runs QDialog::accept, which is no command of this class.
  // The changes are in the library already, so closing has nothing to store.
  QAction* close = new QAction(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("actClose"));
  close->setIcon(QIcon::fromTheme(QStringLiteral("window-close"), style()->standardIcon(QStyle::SP_DialogCloseButton)));
  connect(close, &QAction::triggered, this, &QDialog::accept);
  bar->addAction(close);

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* details = popup->addAction(QStringLiteral("Show Detailes"), this, &TLexerLibraryDlg::ToggleDetails);
  details->setObjectName(QStringLiteral("ShowDetailes1"));
  details->setCheckable(true);
  // The check mark is set from the columns each time the menu opens, because ToggleDetails can
  // also be called from outside the menu.
  connect(FList, &QWidget::customContextMenuRequested, this, [this, popup, details](const QPoint& pos) {
    details->setChecked(DetailsShown());
    popup->popup(FList->viewport()->mapToGlobal(pos));
  });

  connect(FList, &QTreeWidget::itemChanged, this, &TLexerLibraryDlg::RowChanged);
  connect(FList, &QTreeWidget::itemSelectionChanged, this, &TLexerLibraryDlg::UpdateActions);
  connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { EditLexer(); });

  resize(600, 440);
  // Centres by subtracting half the size, so it must follow resize. On a free area of 1920 by 1080
  // at 0,0 the centres are 959,539 and 299,219, which puts the dialog at 660,320.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  // Comes last because it ends in UpdateActions, which looks the actions up by name and needs them
  // to exist.
  FillList();
}

// Wraps the command so that an exception, such as one from a refused file, is shown to the user
// and does not travel into Qt's event loop.
QAction* TLexerLibraryDlg::AddCommand(const char* name, const QString& caption, void (TLexerLibraryDlg::*command)())
{
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  connect(action, &QAction::triggered, this, [this, command] {
    try {
      (this->*command)();
    } catch (const std::exception& e) {
      ShowException(e);
    }
  });
  return action;
}

// Null when no child action has that name. UpdateActions uses the result unchecked, so its names
// must match those in the command table.
QAction* TLexerLibraryDlg::Action(const QString& name) const { return findChild<QAction*>(name); }

TSyntAnalyzer* TLexerLibraryDlg::SelectedLexer() const
{
  const QList<QTreeWidgetItem*> rows = FList->selectedItems();
  return rows.isEmpty() ? nullptr : LexerOf(rows.front());
}

// A row out of range, such as -1, finds no item and leaves nothing selected; callers use that to
// clear the selection.
void TLexerLibraryDlg::SelectRow(int row)
{
  QTreeWidgetItem* item = FList->topLevelItem(row);
  FList->clearSelection();
  if (item) {
    FList->setCurrentItem(item);
    item->setSelected(true);
  }
  // Called directly as well as through the selection signal, which stays silent when the selection
  // did not change although the library did.
  UpdateActions();
}

void TLexerLibraryDlg::UpdateActions()
{
  const bool selected = SelectedLexer() != nullptr;
  for (const char* name : {"actEditLexer", "actExportLexer", "actDeleteLexer", "actCopyLexer"})
    Action(QLatin1String(name))->setEnabled(selected);
  // Depends on the library's count and not on the selection, so it must be refreshed after lexers
  // are added or removed.
  Action(QStringLiteral("actClear"))->setEnabled(FManager->Count() > 0);
}

void TLexerLibraryDlg::FillRow(QTreeWidgetItem* row, TSyntAnalyzer* lexer)
{
  // Every setter below can raise itemChanged, which leads to RowChanged. Without the flag, storing
  // the pointer in a new row, whose box still counts as unchecked, would mark a visible lexer
  // internal. The old value is kept and put back, so nested fills stay guarded.
  const bool filling = std::exchange(FFilling, true);
  row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(lexer)));
  row->setFlags((row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
  row->setText(0, lexer->LexerName());
  // The box means "visible", the opposite of Internal; RowChanged turns it round again.
  row->setCheckState(0, lexer->Internal() ? Qt::Unchecked : Qt::Checked);
  row->setText(1, lexer->Extentions());
  row->setText(2, QString::number(lexer->Formats()->Count()));
  row->setText(3, QString::number(lexer->TokenRules()->Count()));
  row->setText(4, QString::number(lexer->BlockRules()->Count()));
  row->setText(5, QString::number(lexer->SubAnalyzers()->Count()));
  FFilling = filling;
}

// Appends at the end, so the lexer must also be the last one in the manager for rows and indexes
// to agree.
QTreeWidgetItem* TLexerLibraryDlg::AddRow(TSyntAnalyzer* lexer)
{
  auto* row = new QTreeWidgetItem(FList);
  FillRow(row, lexer);
  return row;
}

// Rebuilds all rows from the manager and selects the same lexer at its new index, or nothing if it
// is no longer there.
void TLexerLibraryDlg::FillList()
{
  TSyntAnalyzer* selected = SelectedLexer();
  FList->setUpdatesEnabled(false);
  FList->clear();
  for (int i = 0; i < FManager->Count(); ++i)
    AddRow(FManager->Items(i));
  FList->setUpdatesEnabled(true);
  const int index = selected ? FManager->IndexOf(selected) : -1;
  SelectRow(index);
}

// Carries a click on the check box over to the lexer. Changes made by FillRow and those in other
// columns are passed over.
void TLexerLibraryDlg::RowChanged(QTreeWidgetItem* row, int column)
{
  if (FFilling || column != 0)
    return;
  if (TSyntAnalyzer* lexer = LexerOf(row)) {
    const bool internal = row->checkState(0) != Qt::Checked;
    // Other changes in column 0 arrive here too; comparing first keeps them from marking the
    // library modified.
    if (lexer->Internal() != internal) {
      lexer->SetInternal(internal);
      FManager->SetModified(true);
    }
  }
}

// On entry fileName is the proposal, on success the choice. When the Qt dialog is cancelled it
// stays as it was, and callers return without touching anything.
bool TLexerLibraryDlg::AskFile(const TFileRequest& request, QString& fileName)
{
  if (FileDialogHook)
    return FileDialogHook(request, fileName);
  QFileDialog dialog(this, request.Title, QFileInfo(fileName).path(), QtFilter(request.Filter));
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Added by Qt when the user types a name without an extension.
  dialog.setDefaultSuffix(request.DefaultExt);
  if (!fileName.isEmpty())
    dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  fileName = dialog.selectedFiles().front();
  return true;
}

void TLexerLibraryDlg::OpenLibrary()
{
  QString fileName = FManager->FileName();
  if (!AskFile({QStringLiteral("Open Lexer Library"), kLibraryFilter, QStringLiteral("lxl"), false}, fileName))
    return;
  // A damaged file is refused with the reader's message before the
  // library is touched.
  {
    // The file is read twice: once here, where an error leaves through the exception, and once
    // into the manager. The block frees the trial copy before the second read.
    TStrictLibrary probe;
    probe.LoadFromFile(fileName);
  }
  FManager->LoadFromFile(fileName);
  FillList();
}

void TLexerLibraryDlg::SaveLibrary()
{
  QString fileName = FManager->FileName();
  if (!AskFile({QStringLiteral("Save Lexer Library"), kLibraryFilter, QStringLiteral("lxl"), true}, fileName))
    return;
  FManager->SaveToFile(fileName);
  // Reached only when the write did not throw, so a failed save leaves the library marked as
  // modified.
  FManager->SetModified(false);
}

void TLexerLibraryDlg::NewLexer()
{
  // The lexer joins the library before its editor opens, so a cancelled editor means it has to be
  // taken out again. Its row is added only after confirmation, which leaves the list untouched on
  // cancel.
  TLibSyntAnalyzer* lexer = FManager->AddAnalyzer();
  if (!lexer->Customize()) {
    delete lexer;
    FManager->Changed();
    UpdateActions();
    return;
  }
  AddRow(lexer);
  SelectRow(FManager->IndexOf(lexer));
}

void TLexerLibraryDlg::EditLexer()
{
  TSyntAnalyzer* lexer = SelectedLexer();
  if (!lexer || !lexer->Customize())
    return;
  // The lexer's index serves as the row number, which holds only while the list has the manager's
  // order.
  FillRow(FList->topLevelItem(FManager->IndexOf(lexer)), lexer);
  FManager->SetModified(true);
}

void TLexerLibraryDlg::CopyLexer()
{
  TSyntAnalyzer* source = SelectedLexer();
  if (!source)
    return;
  // The copy is a new lexer at the end of the list, whichever row the source is in; it becomes the
  // selected one.
  TLibSyntAnalyzer* lexer = FManager->AddAnalyzer();
  lexer->Assign(*source);
  AddRow(lexer);
  SelectRow(FManager->IndexOf(lexer));
}

void TLexerLibraryDlg::ImportLexer()
{
  QString fileName;
  if (!AskFile({QStringLiteral("Open Lexer Resource"), kLexerFilter, QStringLiteral("lcf"), false}, fileName))
    return;
  // Reading happens before AddAnalyzer, so a file that cannot be read leaves no empty lexer behind
  // in the library.
  TStrictLexer probe;
  probe.LoadFromFile(fileName);
  TLibSyntAnalyzer* lexer = FManager->AddAnalyzer();
  lexer->Assign(probe);
  AddRow(lexer);
  SelectRow(FManager->IndexOf(lexer));
}

void TLexerLibraryDlg::ExportLexer()
{
  TSyntAnalyzer* lexer = SelectedLexer();
  if (!lexer)
    return;
  // Proposes the lexer's name as the file name: "Pascal" gives "Pascal.lcf".
  QString fileName = lexer->LexerName() + QStringLiteral(".lcf");
  if (!AskFile({QStringLiteral("Save Lexer Resource"), kLexerFilter, QStringLiteral("lcf"), true}, fileName))
    return;
  lexer->SaveToFile(fileName);
}

void TLexerLibraryDlg::DeleteLexer()
{
  TSyntAnalyzer* lexer = SelectedLexer();
  if (!lexer || MessageDlg(TznLocalizer::TranslateText(QStringLiteral("Do you really want to Delete this Lexer?")), mtWarning,
                           mbYes | mbNo, QStringLiteral("Confirmation")) != mrYes)
    return;
  // The index has to be taken while the lexer still exists. The row goes before the lexer, so no
  // row is left with a pointer to a deleted object.
  const int index = FManager->IndexOf(lexer);
  delete FList->takeTopLevelItem(index);
  delete lexer;
  FManager->Changed();
  FManager->SetModified(true);
  UpdateActions();
}

void TLexerLibraryDlg::ClearLibrary()
{
  if (MessageDlg(TznLocalizer::TranslateText(QStringLiteral("Do you really want to remove all lexers from th library?")),
                 mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // The rows go first because they point at the lexers that Clear removes.
  FList->clear();
  FManager->Clear();
  FManager->Changed();
  FManager->SetModified(true);
  // Runs after the manager is emptied, so actClear sees a count of zero and is disabled.
  UpdateActions();
}

void TLexerLibraryDlg::MoveLexer(int from, int to)
{
  if (from == to || from < 0 || to < 0 || from >= FManager->Count() || to >= FManager->Count())
    return;
  // Remembered by pointer because the move changes indexes; the rebuilt list is then asked for the
  // row where the lexer ended up.
  TSyntAnalyzer* moved = FManager->Items(from);
  FManager->Move(from, to);
  FillList();
  SelectRow(FManager->IndexOf(moved));
}

// Works from the list's texts, in row order: name, group, extensions. Empty cells get a
// non-breaking space.
QString TLexerLibraryDlg::HtmlTableRows() const
{
  auto cell = [](const QString& text) { return text.isEmpty() ? QStringLiteral("&nbsp;") : text; };
  QString html;
  for (int i = 0; i < FList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = FList->topLevelItem(i);
    const QString caption = row->text(0);
    // Splits at the last "::", so "Web::Script::PHP" gives the group "Web::Script" and the name
    // "PHP".
    const qsizetype split = caption.lastIndexOf(QLatin1String("::"));
    const QString group = split < 0 ? QString() : caption.left(split);
    // The test for -1 is needed: mid(-1 + 2) would cut the first character off a name without a
    // group.
    const QString name = split < 0 ? caption : caption.mid(split + 2);
    // The three-argument arg fills all places in one pass, so a "%1" inside a name is not replaced
    // by a later value.
    html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\r\n").arg(cell(name), cell(group), cell(row->text(1)));
  }
  return html;
}

namespace {
QStringList HeaderCaptions(const QTreeWidget* tree)
{
  QStringList captions;
  for (int i = 0; i < tree->columnCount(); ++i)
    captions << tree->headerItem()->text(i);
  return captions;
}
// A shorter list leaves the remaining headings as they are, and surplus captions are ignored.
void SetHeaderCaptions(QTreeWidget* tree, const QStringList& captions)
{
  for (int i = 0; i < tree->columnCount() && i < captions.size(); ++i)
    tree->headerItem()->setText(i, captions[i]);
}
} // namespace

QStringList TLexerLibraryDlg::ColumnCaptions() const { return HeaderCaptions(FList); }
void TLexerLibraryDlg::SetColumnCaptions(const QStringList& value) { SetHeaderCaptions(FList, value); }
QStringList TSyntLexerDlg::ColumnCaptions() const { return HeaderCaptions(FTree); }
void TSyntLexerDlg::SetColumnCaptions(const QStringList& value) { SetHeaderCaptions(FTree, value); }

QStringList TSyntLexerDlg::GroupCaptions() const
{
  QStringList captions;
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    captions << FTree->topLevelItem(i)->text(0);
  return captions;
}

// Captions are matched by position: Common, Styles, Token rules, Block rules, Sub lexers. Only
// column 0 changes, so the counts beside them stay.
void TSyntLexerDlg::SetGroupCaptions(const QStringList& value)
{
  for (int i = 0; i < FTree->topLevelItemCount() && i < value.size(); ++i)
    FTree->topLevelItem(i)->setText(0, value[i]);
}

bool TLexerLibraryDlg::DetailsShown() const { return !FList->isColumnHidden(kCountColumns[0]); }

void TLexerLibraryDlg::ToggleDetails()
{
  const bool show = !DetailsShown();
  for (int column : kCountColumns) {
    FList->setColumnHidden(column, !show);
    if (show)
      FList->setColumnWidth(column, 30);
  }
}

// Returning true keeps a handled key from reaching the list; all others take the normal way.
bool TLexerLibraryDlg::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != FList || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
    // Noted before the row vanishes. With five rows, deleting row 2 selects the one that moved up
    // to 2; deleting row 4 leaves 4 < 4 false, so nothing is selected. After a "No" the same row
    // is selected again.
    const int index = FList->indexOfTopLevelItem(FList->currentItem());
    DeleteLexer();
    SelectRow(index < FList->topLevelItemCount() ? index : -1);
    return true;
  }
  if (key->key() == Qt::Key_K && key->modifiers() == Qt::ControlModifier) {
    SetClipboardText(HtmlTableRows(), 1);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- the read-only lexer view

TSyntLexerDlg::TSyntLexerDlg(TSyntAnalyzer* lexer, QWidget* parent)
  : QDialog(parent), FLexer(lexer), FTemplates(std::make_unique<TCodeTemplates>())
{
  Q_ASSERT(lexer);
  setObjectName(QStringLiteral("SyntLexerDlg"));
  setWindowTitle(lexer->LexerName());
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  layout->addWidget(FPages);
  FTree = new QTreeWidget(FPages);
  FTree->setObjectName(QStringLiteral("PropertyTree"));
  FTree->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  FPages->addTab(FTree, QStringLiteral("Lexer"));
  // The page edits this copy, so Cancel leaves the lexer's templates alone. The frame keeps
  // working on it, so the copy must live as long as the frame.
  FTemplates->Assign(*lexer->CodeTemplates());
  FTemplatesFrame = new TSyntCodeTemplFrame(FPages);
  FTemplatesFrame->setObjectName(QStringLiteral("CodeTemplatesFrame"));
  FTemplatesFrame->SetTemplates(FTemplates.get());
  FPages->addTab(FTemplatesFrame, QStringLiteral("Code templates"));

  auto* common = new QTreeWidgetItem(FTree, {QStringLiteral("Common")});
  new QTreeWidgetItem(common, {QStringLiteral("Name"), lexer->LexerName()});
  new QTreeWidgetItem(common, {QStringLiteral("Extentions"), lexer->Extentions()});
  new QTreeWidgetItem(common, {QStringLiteral("Internal"), lexer->Internal() ? QStringLiteral("Yes") : QStringLiteral("No")});
  // Adds a group with its item count and one child per item. An empty detail function leaves the
  // value column blank.
  auto addCollection = [this](const QString& title, const TCollection* items, const std::function<QString(TCollectionItem*)>& detail) {
    auto* group = new QTreeWidgetItem(FTree, {title, QString::number(items->Count())});
    for (int i = 0; i < items->Count(); ++i)
      new QTreeWidgetItem(group, {items->Items(i)->DisplayName(), detail ? detail(items->Items(i)) : QString()});
  };
  addCollection(QStringLiteral("Styles"), lexer->Formats(), {});
  addCollection(QStringLiteral("Token rules"), lexer->TokenRules(),
                [](TCollectionItem* item) { return static_cast<TTokenRule*>(item)->Expression(); });
  addCollection(QStringLiteral("Block rules"), lexer->BlockRules(), {});
  addCollection(QStringLiteral("Sub lexers"), lexer->SubAnalyzers(), {});
  FTree->expandToDepth(0);
  // Measured after expanding, so the names inside the groups count towards the width.
  FTree->resizeColumnToContents(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 460);
}

// Members are destroyed before the QDialog base deletes its child widgets, so without the explicit
// delete the frame would outlive FTemplates. Deleting a child also takes it off its parent, so it
// is not deleted twice.
TSyntLexerDlg::~TSyntLexerDlg()
{
  // The frame refers to the copy: it goes first.
  delete FTemplatesFrame;
}

void TSyntLexerDlg::accept()
{
  // Must come before Assign, so that what it stores in the copy still reaches the lexer.
  FTemplatesFrame->StoreCode();
  FLexer->CodeTemplates()->Assign(*FTemplates);
  QDialog::accept();
}

void InstallLexerLibraryDialog()
{
  TSyntaxManager::CustomizeHook = [](TSyntaxManager* manager) {
    // A manager whose parent is not a widget gives a null parent, and the dialog opens as a window
    // of its own. The result is ignored because the dialog changes the library directly.
    TLexerLibraryDlg dialog(manager, qobject_cast<QWidget*>(manager->parent()));
    dialog.exec();
  };
  // The earlier hook becomes known only by replacing it, so the view is installed first and an
  // existing editor is put back afterwards. The answer tells callers such as EditLexer and
  // NewLexer whether to keep the change.
  TSyntAnalyzer::TCustomizeHook previous = TSyntAnalyzer::SetCustomizeHook([](TSyntAnalyzer* lexer) {
    TSyntLexerDlg dialog(lexer);
    return dialog.exec() == QDialog::Accepted;
  });
  if (previous)
    TSyntAnalyzer::SetCustomizeHook(std::move(previous));
}

} // namespace zn
