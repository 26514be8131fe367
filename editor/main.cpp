/*
 * Builds the editor's main window and keeps its commands in step with the active document. The
 * constructor creates the services first, then the two document areas (tabs and MDI), then named
 * actions, which the menus and tool bars look up by object name, so the order of these calls
 * matters. Changes in the active editor end in UpdateStatusBar, which refreshes the panels and,
 * through UpdateActions, the enabled state of the commands. The property accessors near the end
 * translate between stored settings and the live window, correcting bounds that do not suit the
 * present screen. The recent files list is shared by the stored setting and the Reopen menu, which
 * is rebuilt after a change to it.
 */
#include "main.h"
#include "mainEdits.h"
#include "edits/znEdits.h"
#include "mainTree.h"
#include "ChildFrm.h"
#include "EditFrm.h"
#include "editor/znLexerMenu.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "search/znAutoReplace.h"
#include "platform/znErrors.h"
#include "dialogs/znActions.h"
#include "services/znPropManager.h"
#include "services/znSingleInst.h"
#include "syntax/znSyntManager.h"
#include "znEditorAbout.h"
#include "znRecovery.h"
#include "znToolBar.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

namespace zn {

namespace {

const QString kCaption = QStringLiteral("Zenobar syntax (unicode) editor");

// Pictures for the clipboard commands, which the styles do not have.
QIcon DrawnIcon(const char* themeName)
{
  // The shapes below are placed by hand on a 22 by 22 canvas, so changing this size means moving
  // their coordinates too.
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 70), 1.4));
  const QString name = QLatin1String(themeName);
  if (name == QLatin1String("edit-copy")) {
    p.setBrush(QColor(235, 235, 240));
    p.drawRect(QRectF(3.5, 2.5, 10, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 7.5, 10, 12));
  } else if (name == QLatin1String("edit-cut")) {
    p.drawLine(QPointF(6, 3), QPointF(14, 14));
    p.drawLine(QPointF(16, 3), QPointF(8, 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(6.5, 17), 3, 3);
    p.drawEllipse(QPointF(15.5, 17), 3, 3);
  } else if (name == QLatin1String("edit-paste")) {
    p.setBrush(QColor(200, 160, 100));
    p.drawRoundedRect(QRectF(3.5, 3.5, 15, 16), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 7.5, 9, 10));
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(8, 2, 6, 3));
  } else {
    // A name without a drawing gives a null icon, and the action then simply has no picture;
    // "application-exit" ends here when the theme lacks it.
    return {};
  }
  return QIcon(pixmap);
}

// A theme icon when the platform has one, else the style's own picture,
// else one drawn here.
QIcon ToolIcon(const char* themeName, QStyle::StandardPixmap fallback = QStyle::SP_CustomBase)
{
  // SP_CustomBase serves as the mark for "no style picture". "edit-copy" is passed with it, so a
  // theme without that icon leads straight to DrawnIcon, while "edit-undo" tries SP_ArrowBack
  // before that.
  QIcon icon = QIcon::fromTheme(QLatin1String(themeName));
  if (icon.isNull() && fallback != QStyle::SP_CustomBase)
    icon = QApplication::style()->standardIcon(fallback);
  if (icon.isNull())
    icon = DrawnIcon(themeName);
  return icon;
}

// Points a settings manager at a section of the ini file and at the object whose properties it
// handles. The paths in setup are resolved from templ, so the two have to match: editor options go
// with the template editor, window settings with the auto-replace component.
void ConfigureManager(TPropsManager* manager, const TPropsManagerSetup& setup, const QString& iniFile, QObject* templ)
{
  manager->SetUseRegistry(false);
  manager->SetIniFileName(iniFile);
  manager->SetIniSection(setup.Section);
  manager->SetProperties(setup.Paths);
  manager->SetTemplate(templ);
}

} // namespace

// The creation order carries dependencies: CreateMenus finds the actions of CreateActions by name
// and connects to FMdiArea, CreateToolBars finds the Edit menu by name, and CreateViewMenu
// receives the FLexerMenu that CreateMenus made. Moving one of these calls up hands a null or
// unset pointer to the next.
TSyntEditMain::TSyntEditMain(const TProgramFiles& files, QWidget* parent) : QMainWindow(parent), FFiles(files)
{
  setObjectName(QStringLiteral("SyntEditMain"));
  CreateServices();
  InstallProgramSearchBoxes();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  FPageControl = new QTabWidget(central);
  FPageControl->setObjectName(QStringLiteral("PageControl1"));
  FPageControl->setDocumentMode(true);
  FPageControl->setMovable(false);
  FMdiArea = new QMdiArea(central);
  FMdiArea->setObjectName(QStringLiteral("MdiArea"));
  FMdiArea->hide();
  layout->addWidget(FPageControl);
  layout->addWidget(FMdiArea);
  // The tab widget also signals while pages are being added, so nothing happens before FStarted is
  // set. In MDI view the sub-window signal below takes over this job.
  connect(FPageControl, &QTabWidget::currentChanged, this, [this] {
    if (FStarted && !FMDIView)
      UpdateActiveDocument();
  });
  // Qt sends a null child when no sub-window is active any more; ignoring it leaves the active
  // document as it was.
  connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* child) {
    if (child && FMDIView)
      UpdateActiveDocument();
  });
  FPageControl->tabBar()->installEventFilter(this);
  FPageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FPageControl->tabBar(), &QWidget::customContextMenuRequested, this, &TSyntEditMain::ShowTabPopup);

  FHyperlinkHlt = true;
  CreateActions();
  CreateMenus();
  CreateSpelling();
  CreateToolBars();
  CreateSearch();
  CreatePopups();
  CreateViewMenu(FLexerMenu);
  CreateDocumentCommands();
  CreateFormatCommands();
  CreateStatusBar();
  CreateLanguageMenu();
  // The tree's panel becomes the central widget, and the widget holding both document areas is
  // handed to the tree instead of being set directly.
  FTreePanel = new TMainTree(*this, central);
  setCentralWidget(FTreePanel->Panel());
  CreateEditorActions();
  CreateToolBarCommands();
  setWindowTitle(kCaption);
  setWindowIcon(QIcon(ProgramPicture()));
  // A first start fills most of the screen, so the tool bars fit in their
  // rows; later starts take the stored size.
  resize(DefaultWindowSize());
}

// The explicit deletes are needed because the base class would delete the children in the order
// they were added, and the services were added before the document areas.
TSyntEditMain::~TSyntEditMain()
{
  // Documents go first: their editors hold references to the services.
  FActiveEditor = nullptr;
  // Events of the documents' widgets reach this window's filter while the
  // page control is destroyed: the filter must not ask it for its tab bar.
  FPageControl->tabBar()->removeEventFilter(this);
  // The exchange clears the field before the destructor runs, so code called back meanwhile finds
  // null instead of a half-destroyed widget.
  delete std::exchange(FPageControl, nullptr);
  delete FMdiArea;
}

void TSyntEditMain::CreateServices()
{
  FSyntaxManager = new TSyntaxManager();
  FSyntaxManager->setParent(this);
  FSyntaxManager->setObjectName(QStringLiteral("SyntaxManager1"));
  // A change of the manager's current lexer goes to the active document alone; other documents
  // keep theirs, and without a document nothing happens.
  FSyntaxManager->OnLexerChanged = [this](TSyntaxManager* manager) {
    if (TEditorFrame* frame = ActiveFrame())
      frame->SetLexer(manager->CurrentLexer());
  };
  FSyntStyles = new TSyntStyles();
  FSyntStyles->setParent(this);
  FSyntStyles->setObjectName(QStringLiteral("SyntStyles1"));
  FKeyMapping = new TSyntKeyMapping();
  FKeyMapping->setParent(this);
  FKeyMapping->setObjectName(QStringLiteral("SyntKeyMapping1"));
  // The default keys have to be loaded before the menus are built, because the commands are
  // created later and an empty shortcut makes AddEditorCommand use its own key.
  FKeyMapping->LoadDefaults();
  FKeyMapping->SetUseFirstControlKeys(true);

  // The hidden editor whose settings new documents' editors receive.
  FTemplateEditor = new TSyntaxMemo(this);
  FTemplateEditor->setObjectName(QStringLiteral("TemplateEditor"));
  FTemplateEditor->hide();
  // The program saves what the user wrote: trailing blanks stay, and so
  // does the undo history across a save.
  FTemplateEditor->SetOptions(FTemplateEditor->Options() | soKeepTrailingBlanks | soUndoAfterSave);
  CreateMacroServices();

  // Both managers share this ini file. They take their template objects by pointer, so the
  // template editor and the auto-replace component must exist by now.
  const QString ini = FFiles.Settings(QStringLiteral(".ini"));
  FPropsManager1 = new TPropsManager(this);
  FPropsManager1->setObjectName(QStringLiteral("PropsManager1"));
  ConfigureManager(FPropsManager1, EditorOptionsSetup(), ini, FTemplateEditor);
  FPropsManager2 = new TPropsManager(this);
  FPropsManager2->setObjectName(QStringLiteral("PropsManager2"));
  // The window settings are stored through the auto-replace component:
  // "Owner.X" paths reach the window, named components the window's parts,
  // plain names the component's own switches.
  ConfigureManager(FPropsManager2, WindowSettingsSetup(), ini, FAutoReplace);

  FRecovery = new TRecoveryManager(QString(), this);
  FRecovery->setObjectName(QStringLiteral("Recovery"));
  // A failed recovery copy is reported for ten seconds in the status bar, which does not interrupt
  // typing as a dialog would.
  FRecovery->OnError = [this](const QString& message) {
    statusBar()->showMessage(QStringLiteral("Recovery copy not written: ") + message, 10000);
  };

  CreatePrintServices();
  FSingleInstance = new TznSingleInstance(this);
  FSingleInstance->setObjectName(QStringLiteral("znSingleInstance1"));
  // What arrives is a file name to open and nothing else; only whole
  // paths are taken, since the sender's working folder is not ours.
  FSingleInstance->AcceptInstInfo = [this](TznSingleInstance*, const QString& text, bool&) {
    // An empty text or a relative name such as "notes.txt" is dropped without a message;
    // "/home/u/notes.txt" is opened.
    if (text.isEmpty() || !QDir::isAbsolutePath(text))
      return;
    // This runs as a callback, and Qt does not support exceptions that travel through its event
    // loop, so a failed open has to be reported here.
    try {
      OpenFile(text, 0);
    } catch (const std::exception& e) {
      ShowException(e);
    }
  };
}

// The object name is the key by which Action finds the command later, so it must be unique in the
// window. The handler is copied into the connection, which lets callers pass temporary lambdas,
// and the checked flag of the signal is not passed on.
QAction* TSyntEditMain::AddAction(const char* name, const QString& caption, const std::function<void()>& execute)
{
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  connect(action, &QAction::triggered, this, [execute] { execute(); });
  return action;
}

// Takes 1200 by 800, cut to nine tenths of the free screen but never below 640 by 480. With 1366
// by 728 free, the room is 1229 by 655 and the result 1200 by 655; with 600 by 400 free, the lower
// bound wins and the window is larger than the screen.
QSize TSyntEditMain::DefaultWindowSize()
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize room = screen ? screen->availableSize() * 0.9 : QSize(1200, 800);
  return QSize(1200, 800).boundedTo(room).expandedTo(QSize(640, 480));
}

// Searches the window's children at any depth and answers null for an unknown name. The callers
// here use the result unchecked, so a renamed action must be renamed in the menu and tool bar
// lists as well.
QAction* TSyntEditMain::Action(const QString& name) const { return findChild<QAction*>(name); }

void TSyntEditMain::CreateActions()
{
  AddAction("actNewFile", QStringLiteral("&New"), [this] { NewDocument(); })
    ->setIcon(ToolIcon("document-new", QStyle::SP_FileIcon));
  QAction* open = AddAction("actOpen", QStringLiteral("&Open ..."), [this] { OpenCommand(); });
  open->setIcon(ToolIcon("document-open", QStyle::SP_DialogOpenButton));
  QAction* save = AddAction("actSave", QStringLiteral("&Save"), [this] { SaveDocument(ActiveFrame(), false); });
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  save->setIcon(ToolIcon("document-save", QStyle::SP_DialogSaveButton));
  AddAction("actSaveAs", QStringLiteral("S&ave as ..."), [this] {
    if (TEditorFrame* frame = ActiveFrame())
      SaveDocument(frame, true);
  })->setIcon(ToolIcon("document-save-as"));
  AddAction("actSaveAll", QStringLiteral("Save All"), [this] { SaveAllDocuments(); })->setIcon(ToolIcon("document-save-all", QStyle::SP_DriveFDIcon));
  AddAction("actClose", QStringLiteral("Close"), [this] { CloseDocumentCommand(ActiveFrame()); })
    ->setIcon(ToolIcon("document-close", QStyle::SP_DialogCloseButton));
  AddAction("actCloseAll", QStringLiteral("Close All"), [this] { CloseAllDocuments(); })
    ->setIcon(ToolIcon("window-close", QStyle::SP_TitleBarCloseButton));
  // A click flips the check mark by itself, so the command negates FMDIView rather than reading
  // the mark; UpdateActions then sets the mark from the field.
  QAction* mdi = AddAction("actMDIView", QStringLiteral("MDI Interface"), [this] { SetMDIView(!FMDIView); });
  mdi->setCheckable(true);
  AddAction("FileExitAction", QStringLiteral("&Exit"), [this] { close(); })
    ->setIcon(ToolIcon("application-exit"));
  AddAction("actAbout", QStringLiteral("&About ..."), [this] { ShowEditorAbout(this); });
  QAction* hotExit = AddAction("actHotExit", QStringLiteral("&Hot Exit"), [this] { SetHotExit(!FHotExit); });
  hotExit->setCheckable(true);
  hotExit->setToolTip(QStringLiteral("Closing keeps unsaved documents and reopens every document at the next start"));
}

void TSyntEditMain::CreateMenus()
{
  FFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  for (const char* name : {"actNewFile", "actOpen"})
    FFileMenu->addAction(Action(QLatin1String(name)));
  FReopenMenu = FFileMenu->addMenu(QStringLiteral("Reopen"));
  // Stays hidden until RebuildReopenMenu has at least one recent file to show.
  FReopenMenu->menuAction()->setVisible(false);
  // The strings are object names from CreateActions, and a leading hyphen stands for a separator,
  // so no action name may begin with one.
  for (const char* name : {"actSave", "actSaveAs", "actSaveAll", "-", "actClose", "actCloseAll", "-", "actMDIView", "-",
                           "FileExitAction"})
    if (name[0] == '-')
      FFileMenu->addSeparator();
    else
      FFileMenu->addAction(Action(QLatin1String(name)));
  // The state is worked out just before the menu opens, so it is right even when no editor event
  // came before.
  connect(FFileMenu, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateActions);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("EditMenu"));
  connect(edit, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateActions);

  FLexerMenu = menuBar()->addMenu(QStringLiteral("&Lexer"));
  FLexerMenuBinder = new TLexerMenuBinder(FLexerMenu, FSyntaxManager);
  FLexerMenuBinder->setParent(this);

  CreateMacroMenus();

  FWindowMenu = menuBar()->addMenu(QStringLiteral("&Window"));
  FWindowMenu->addAction(QStringLiteral("Cascade"), FMdiArea, &QMdiArea::cascadeSubWindows);
  FWindowMenu->addAction(QStringLiteral("Tile Horizontally"), FMdiArea, &QMdiArea::tileSubWindows);
  FWindowMenu->addAction(QStringLiteral("Tile Vertically"), this, [this] {
    // QMdiArea has no tiling into columns of its own, so the children are placed by hand. The test
    // for an empty list also prevents a division by zero below.
    const QList<QMdiSubWindow*> children = FMdiArea->subWindowList();
    if (children.isEmpty())
      return;
    // The division drops the remainder: three children in 1000 pixels get 333 each, and one pixel
    // stays free at the right.
    const int width = FMdiArea->viewport()->width() / int(children.size());
    int left = 0;
    for (QMdiSubWindow* child : children) {
      // A maximized or minimized child has to return to its normal state first, or the geometry
      // set next would not show.
      child->showNormal();
      child->setGeometry(left, 0, width, FMdiArea->viewport()->height());
      left += width;
    }
  });
  FWindowMenu->addAction(QStringLiteral("Minimize All"), this, [this] {
    for (QMdiSubWindow* child : FMdiArea->subWindowList())
      child->showMinimized();
  });
  FWindowMenu->addAction(QStringLiteral("Arrange"), FMdiArea, &QMdiArea::cascadeSubWindows);
  // The window starts with tabs and a hidden MDI area, where these commands have nothing to
  // arrange.
  FWindowMenu->menuAction()->setVisible(false);

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("OptionsMenu"));
  options->addAction(Action(QStringLiteral("actHotExit")));

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(Action(QStringLiteral("actAbout")));

  // The popup holds the same action objects as the File menu, so enabled states and captions agree
  // without extra work.
  FTabPopup = new QMenu(this);
  FTabPopup->setObjectName(QStringLiteral("PopupMenu1"));
  FTabPopup->addAction(Action(QStringLiteral("actClose")));
  FTabPopup->addAction(Action(QStringLiteral("actSave")));
  FTabPopup->addAction(Action(QStringLiteral("actSaveAs")));
}

// Puts one action for an editor command into the menu and, when bar is not null, the tool bar. The
// given key is a fallback, used when the new action arrives without a shortcut.
void TSyntEditMain::AddEditorCommand(QMenu* menu, QToolBar* bar, const QString& caption, int command,
                                     const QKeySequence& key)
{
  QAction* action = NewEditorAction(command);
  action->setText(caption);
  if (action->shortcut().isEmpty())
    action->setShortcut(key);
  menu->addAction(action);
  if (bar)
    bar->addAction(action);
}

void TSyntEditMain::CreateToolBars()
{
  auto* main = new TznToolBar(QStringLiteral("Main"), this);
  main->setObjectName(QStringLiteral("ToolBar2"));
  addToolBar(main);
  for (const char* name : {"actNewFile", "actOpen", "actSave", "actSaveAll", "-", "actClose", "actCloseAll"})
    if (name[0] == '-')
      main->addSeparator();
    else
      main->addAction(Action(QLatin1String(name)));
  AddPrintCommands(main);
  main->addSeparator();
  // The callback both sets and asks: a positive zoom is applied, zero or less changes nothing, and
  // the answer is the zoom the editor then has. Without an active editor it answers 100.
  FZoomCombo = new TZoomBox(main, [this](int zoom) {
    if (!FActiveEditor)
      return 100;
    if (zoom > 0)
      FActiveEditor->SetZoom(zoom);
    return FActiveEditor->Zoom();
  });
  FZoomCombo->setEnabled(false);
  main->addWidget(FZoomCombo);

  auto* edit = new TznToolBar(QStringLiteral("Edit"), this);
  edit->setObjectName(QStringLiteral("ToolBar1"));
  addToolBar(edit);
  // Found by object name, so CreateMenus must have run and "EditMenu" must keep its spelling
  // there.
  QMenu* editMenu = findChild<QMenu*>(QStringLiteral("EditMenu"));
  // A row with a null caption becomes a separator in both the menu and the tool bar; its other
  // fields are not read.
  struct TCommand { const char* Caption; int Command; QKeySequence Key; const char* Icon; QStyle::StandardPixmap Fallback; };
  const TCommand commands[] = {
    {"&Undo", smUndo, QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo", QStyle::SP_ArrowBack},
    {"&Redo", smRedo, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z), "edit-redo", QStyle::SP_ArrowForward},
    {nullptr, 0, {}, nullptr, QStyle::SP_CustomBase},
    {"&Copy", smCopy, QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy", QStyle::SP_CustomBase},
    {"Cu&t", smCut, QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut", QStyle::SP_CustomBase},
    {"&Paste", smPaste, QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste", QStyle::SP_CustomBase},
    {"&Delete", smClearSelection, QKeySequence(Qt::Key_Delete), "edit-delete", QStyle::SP_TrashIcon},
    {nullptr, 0, {}, nullptr, QStyle::SP_CustomBase},
    {"&Unindent", smBlockUnindent, {}, "format-indent-less", QStyle::SP_ArrowLeft},
    {"&Indent", smBlockIndent, {}, "format-indent-more", QStyle::SP_ArrowRight},
    {nullptr, 0, {}, nullptr, QStyle::SP_CustomBase},
    {"Select &All", smSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A), "edit-select-all", QStyle::SP_CustomBase},
  };
  for (const TCommand& c : commands) {
    if (!c.Caption) {
      editMenu->addSeparator();
      edit->addSeparator();
      continue;
    }
    // Select All goes into the menu alone; the null bar tells AddEditorCommand to skip the tool
    // bar.
    AddEditorCommand(editMenu, c.Command == smSelectAll ? nullptr : edit, QString::fromLatin1(c.Caption), c.Command, c.Key);
    // AddEditorCommand returns nothing, so the action is fetched as the last one in the menu. This
    // holds as long as that method appends nothing after it.
    editMenu->actions().last()->setIcon(ToolIcon(c.Icon, c.Fallback));
  }
  CreateMacroToolBar();
}

void TSyntEditMain::CreateStatusBar()
{
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("SB"));
  // Fixed widths keep the panels in place while their texts change. UpdateStatusBar writes the
  // caret position, the modified mark and the insert mode into the first three.
  const int widths[4] = {120, 100, 100, 50};
  for (int i = 0; i < 4; ++i) {
    FPanels[i] = new QLabel(bar);
    FPanels[i]->setFixedWidth(widths[i]);
    bar->addWidget(FPanels[i]);
  }
}

// Tries each modified document, even after one has failed, and answers true when none of them was
// left unsaved. With three modified documents, one failing on a full disk and one declined by the
// user, the message lists the failed one and the answer is false.
bool TSyntEditMain::SaveAllDocuments()
{
  QStringList failures;
  bool all = true;
  for (int i = 0; i < DocumentCount(); ++i) {
    TEditorFrame* frame = Documents(i);
    if (!frame->Modified())
      continue;
    // Each failure is collected instead of shown, so the others are tried.
    QString failure;
    // The provider refers to the local failure text, so the previous one must be back in place
    // before this round ends. A second error in the same save replaces the first.
    const TErrorProvider previous = SetErrorProvider([&failure](const QString& message) { failure = message; });
    const bool saved = SaveDocument(frame, false);
    SetErrorProvider(previous);
    all = all && saved;
    // A save that was refused without an error leaves the text empty; it counts in the answer but
    // is not listed.
    if (!failure.isEmpty())
      failures << (frame->IsUntitled() ? QStringLiteral("Untitled") : frame->FileName()) + QStringLiteral(": ") + failure;
  }
  if (!failures.isEmpty())
    ShowError(QStringLiteral("These documents could not be saved:\n") + failures.join(u'\n'));
  return all;
}

// Runs when a menu opens and also after each status bar update for an editor, so it should stay
// quick.
void TSyntEditMain::UpdateActions()
{
  TEditorFrame* frame = ActiveFrame();
  Action(QStringLiteral("actSave"))->setEnabled(frame && frame->Modified());
  Action(QStringLiteral("actSaveAll"))->setEnabled(ModifiedCount() > 0);
  Action(QStringLiteral("actClose"))->setEnabled(frame != nullptr);
  Action(QStringLiteral("actCloseAll"))->setEnabled(DocumentCount() > 0);
  Action(QStringLiteral("actMDIView"))->setChecked(FMDIView);
  UpdatePrintActions();
  EditorActions()->UpdateActions();
  UpdateFormattingActions();
}

void TSyntEditMain::UpdateStatusBar(TCustomSyntaxMemo* editor)
{
  if (!editor)
    return;
  const TPoint caret = editor->CaretPos();
  // The column is the one the user sees: tabs count with their width.
  FPanels[0]->setText(QString::asprintf("  %d: %d (%d)", caret.Y + 1, editor->CaretPosToColumn(caret) + 1, editor->CaretStrPos()));
  FPanels[1]->setText(editor->Modified() ? Translated(QStringLiteral("Modified")) : QString());
  FPanels[2]->setText(Translated(editor->ReplaceMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert")));
  UpdateDocumentIndicators();
  UpdateActions();
}

// -- properties

TWindowState TSyntEditMain::WindowState() const
{
  // Asked first, because a window minimized from the maximized state carries both flags.
  if (isMinimized())
    return wsMinimized;
  return isMaximized() ? wsMaximized : wsNormal;
}

void TSyntEditMain::SetWindowState(TWindowState value)
{
  // A window never starts minimised: it would come up invisible.
  setWindowState(value == wsMaximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

namespace {
// For a maximized or minimized window this gives the bounds it will return to, so the stored
// numbers do not describe the whole screen or an icon.
QRect NormalBounds(const QWidget* window)
{
  return window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
}
} // namespace

int TSyntEditMain::Top() const { return NormalBounds(this).top(); }
int TSyntEditMain::Left() const { return NormalBounds(this).left(); }
int TSyntEditMain::Width() const { return NormalBounds(this).width(); }
int TSyntEditMain::Height() const { return NormalBounds(this).height(); }

// Stored bounds come from another session, maybe another screen: the
// window keeps at most the screen's size and a visible corner.
void TSyntEditMain::SetTop(int value)
{
  // On a screen with free rows 0 to 1079 the range is 0 to 1029: a stored 2000 becomes 1029 and
  // -300 becomes 0. Without a screen the value is used as it is.
  QRect bounds = geometry();
  if (const QScreen* display = screen())
    value = std::clamp(value, display->availableGeometry().top(), display->availableGeometry().bottom() - 50);
  bounds.moveTop(value);
  setGeometry(bounds);
}

// The limits are those of the screen the window is on now, so a left edge of 2500 stored on a
// second monitor becomes 1869 when the current screen covers columns 0 to 1919.
void TSyntEditMain::SetLeft(int value)
{
  QRect bounds = geometry();
  if (const QScreen* display = screen())
    value = std::clamp(value, display->availableGeometry().left(), display->availableGeometry().right() - 50);
  bounds.moveLeft(value);
  setGeometry(bounds);
}

// Zero and negative values are ignored and the present width stays; 2560 on a screen 1920 wide
// becomes 1920. The height is passed through unchanged, so width and height may be set in either
// order.
void TSyntEditMain::SetWidth(int value)
{
  if (const QScreen* display = screen())
    value = std::min(value, display->availableGeometry().width());
  if (value > 0)
    resize(value, geometry().height());
}

void TSyntEditMain::SetHeight(int value)
{
  if (const QScreen* display = screen())
    value = std::min(value, display->availableGeometry().height());
  if (value > 0)
    resize(geometry().width(), value);
}

void TSyntEditMain::SetMRU(const QStringList& value)
{
  // A shorter list is taken whole and a longer one loses its tail, the oldest names, since
  // AddToRecent puts new ones in front.
  FMRU = value.mid(0, kMaxRecent);
  RebuildReopenMenu();
}

// -- recent files

void TSyntEditMain::AddToRecent(const QString& fileName)
{
  // Names differing only in case count as one entry, and the newest spelling stays. Adding "b.txt"
  // to "a.txt, B.txt, c.txt" gives "b.txt, a.txt, c.txt". The loop stops at the first match,
  // because the removal shifts the indexes after it.
  for (int i = 0; i < FMRU.size(); ++i)
    if (FMRU[i].compare(fileName, Qt::CaseInsensitive) == 0) {
      FMRU.removeAt(i);
      break;
    }
  FMRU.prepend(fileName);
  while (FMRU.size() > kMaxRecent)
    FMRU.removeLast();
  RebuildReopenMenu();
}

void TSyntEditMain::RebuildReopenMenu()
{
  FReopenMenu->clear();
  for (int i = 0; i < FMRU.size(); ++i) {
    // The action keeps its own copy of the path, so it opens the right file even if the list has
    // been reordered since.
    const QString name = FMRU[i];
    QString caption = QString::number(i + 1) + u'.' + name;
    // Menus read a single ampersand as the mark of an access key; doubled, the name "a&b.txt"
    // appears as written.
    caption.replace(u'&', QStringLiteral("&&"));
    FReopenMenu->addAction(caption, this, [this, name] {
      try {
        OpenFile(name, 0);
      } catch (const std::exception& e) {
        ShowException(e);
      }
    });
  }
  FReopenMenu->menuAction()->setVisible(!FMRU.isEmpty());
}

} // namespace zn
