#pragma once
// The main window: the document set (tabs of PageControl1, or MDI child
// windows), the shared services handed to the active editor, the start-up
// and shut-down sequences with the settings files beside the program, the
// recent-files list and the status bar.
#include "znProgramFiles.h"
#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;
class QToolBar;
class QComboBox;

namespace zn {

class TSyntAnalyzer;
// The keywords of a lexer, offered by the completion list.
QStringList LexerKeywords(const TSyntAnalyzer* lexer);

class TCustomSyntaxMemo;
class TEditorFrame;
class TLexerMenuBinder;
class TMDIChild;
class TPropsManager;
class TSyntaxManager;
class TSyntaxMemo;
class TZoomBox;
class TAutoCompletePopup;
class TTemplatePopup;
class TznSelCharPopup;
class TSyntKeyMapping;
class TSyntFindDialog;
class TSyntReplaceDialog;
class TSyntStyles;
class TznSingleInstance;
class TznLocalizer;
class TRecoveryManager;
struct TRecoveryRecord;
class TMainTree;
class TznMacroRecorder;
class TSyntAutoReplace;
class TznMultiReplace;
class TznDictionary;
class TznSyntPrinter;
class TznActionList;
class TznBaseAction;
class TznBaseMemoAction;

namespace MainTypes {
Q_NAMESPACE
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)
} // namespace MainTypes
using namespace MainTypes;

// Pads the lines first..last of editor so that the first occurrence of
// token on each stands in one column (one undo step).
void AlignLinesAt(TCustomSyntaxMemo& editor, int first, int last, const QString& token);

class TSyntEditMain : public QMainWindow
{
  Q_OBJECT
  Q_PROPERTY(QString Language READ Language WRITE SetLanguage STORED true)
  Q_PROPERTY(bool MDIView READ MDIView WRITE SetMDIView STORED true)
  Q_CLASSINFO("default:MDIView", "False")
  Q_PROPERTY(bool HyperlinkHlt READ HyperlinkHlt WRITE SetHyperlinkHlt STORED true)
  Q_PROPERTY(zn::MainTypes::TWindowState WindowState READ WindowState WRITE SetWindowState STORED true)
  Q_PROPERTY(int Top READ Top WRITE SetTop STORED true)
  Q_PROPERTY(int Left READ Left WRITE SetLeft STORED true)
  Q_PROPERTY(int Width READ Width WRITE SetWidth STORED true)
  Q_PROPERTY(int Height READ Height WRITE SetHeight STORED true)
  Q_PROPERTY(QStringList MRU READ MRU WRITE SetMRU STORED true)
  Q_PROPERTY(bool HotExit READ HotExit WRITE SetHotExit STORED true)
  Q_CLASSINFO("default:HotExit", "False")

public:
  static constexpr int kMaxRecent = 10;

  // files: where the settings live (tests pass a temporary program path).
  explicit TSyntEditMain(const TProgramFiles& files = TProgramFiles(), QWidget* parent = nullptr);
  ~TSyntEditMain() override;

  // The program's parameters without the program itself; read by the
  // start-up sequence.
  void SetParameters(const QStringList& params) { FParams = params; }
  // Offers the parameters to a running instance; true when it took them
  // over and this process should end now.
  bool StartSingleInstance(const QStringList& params);
  // Runs the start-up sequence once (the first show runs it too).
  void StartUp();

  // -- the document set
  int DocumentCount() const;
  TEditorFrame* Documents(int index) const;
  TEditorFrame* ActiveFrame() const;
  int ModifiedCount() const;
  TCustomSyntaxMemo* ActiveEditor() const;

  TEditorFrame* OpenFile(const QString& fileName, int filterIndex);
  TEditorFrame* NewDocument();
  // Answers whether the document was written (false: cancelled, declined
  // or failed, the error shown).
  bool SaveDocument(TEditorFrame* frame, bool saveAs);
  void CloseDocument(TEditorFrame* frame);
  // Saves every modified document, each even when another failed, and then
  // reports all failures in one message; answers whether all were saved.
  bool SaveAllDocuments();
  // Exports the active editor's text as "html" or "rtf" to a file the save
  // dialog names; answers whether it was written (errors are shown).
  bool ExportActiveEditor(const QString& format);
  // The active document's settings and texts (mainCommands.cpp): the file
  // encoding and line-break format (the next save writes them), the
  // character set or code page (a narrow file may be read again), the two
  // conversions between UTF-8 and narrow text (one undo step each), and
  // Replace TABs on the selection or the whole text (one undo step).
  void SetActiveTextFormat(int format);
  void SetActiveLineBreakFormat(int format);
  void SetActiveCharset(int value, bool codePage);
  void ConvertActiveText(bool toUtf8);
  void AlignActiveLines();
  void ReplaceActiveTabs();
  const QString& AlignToken() const { return FAlignToken; }
  // Answers false when a question was cancelled or a save failed.
  bool CloseAllDocuments();
  int AskSaveChanges(TEditorFrame* frame, bool withAll);
  void ActivateDocument(TEditorFrame* frame);
  void UpdateActiveDocument();
  void SetActiveEditor(TCustomSyntaxMemo* editor);
  void UpdateStatusBar(TCustomSyntaxMemo* editor);

  // -- recent files
  void AddToRecent(const QString& fileName);
  void RebuildReopenMenu();
  QMenu* ReopenMenu() const { return FReopenMenu; }

  // -- properties
  // The checked translation of the Language menu (mainLanguage.cpp).
  QString Language() const;
  void SetLanguage(const QString& value);
  TznLocalizer* Localizer() const { return FLocalizer; }
  QMenu* LanguageMenu() const { return FLanguageMenu; }
  // Chooses the Language menu's item of that caption; "Default" too.
  void ChooseLanguage(QAction* item);
  // A text the program sets while it runs, through the translation's
  // dictionary.
  QString Translated(const QString& text) const;
  bool MDIView() const { return FMDIView; }
  void SetMDIView(bool value);
  bool HyperlinkHlt() const { return FHyperlinkHlt; }
  // Switches every document's link highlighter (mainSpell.cpp).
  void SetHyperlinkHlt(bool value);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState value);
  int Top() const;
  void SetTop(int value);
  int Left() const;
  void SetLeft(int value);
  int Width() const;
  void SetWidth(int value);
  int Height() const;
  void SetHeight(int value);
  const QStringList& MRU() const { return FMRU; }
  void SetMRU(const QStringList& value);
  // Closing keeps modified documents as recovery copies without asking;
  // the next start reopens every document that was open.
  bool HotExit() const { return FHotExit; }
  void SetHotExit(bool value);
  // Puts the toolbars into rows by their Top and each row left to right by
  // their Left: the places the window settings asked for.
  void ArrangeToolBars();
  bool ReadOnlyMode() const { return FReadOnlyMode; }
  // The title the application shows for the active document.
  const QString& ApplicationTitle() const { return FApplicationTitle; }

  // -- shared services and parts
  TSyntaxManager* SyntaxManager() const { return FSyntaxManager; }
  TSyntStyles* SyntStyles() const { return FSyntStyles; }
  TSyntKeyMapping* KeyMapping() const { return FKeyMapping; }
  TSyntaxMemo* TemplateEditor() const { return FTemplateEditor; }
  TPropsManager* PropsManager1() const { return FPropsManager1; }
  TPropsManager* PropsManager2() const { return FPropsManager2; }
  TznSingleInstance* SingleInstance() const { return FSingleInstance; }
  TRecoveryManager* Recovery() const { return FRecovery; }
  TznMacroRecorder* MacroRecorder() const { return FMacroRecorder; }
  TSyntAutoReplace* AutoReplace() const { return FAutoReplace; }
  TznMultiReplace* MultiReplace() const { return FMultiReplace; }
  TznDictionary* Dictionary() const { return FDictionary; }
  TSyntFindDialog* FindDialog() const { return FFindDialog; }
  TSyntReplaceDialog* ReplaceDialog() const { return FReplaceDialog; }
  TznSyntPrinter* Printer() const { return FPrinter; }
  const TProgramFiles& Files() const { return FFiles; }
  QTabWidget* PageControl() const { return FPageControl; }
  QMdiArea* MdiArea() const { return FMdiArea; }
  QLabel* StatusPanel(int index) const { return FPanels[index]; }
  QAction* Action(const QString& name) const;
  static QSize DefaultWindowSize();
  // The editor actions of the menus and toolbars (mainActions.cpp).
  TznActionList* EditorActions();
  TMainTree* TreePanel() const { return FTreePanel; }

  // The file dialogs, replaceable so tests can answer them. filter is the
  // lexer library's "desc|patterns|..." string; filterIndex is 1-based.
  using TFileDialogHook = std::function<bool(QString& FileName, int& FilterIndex, const QString& Filter)>;
  TFileDialogHook OpenDialogHook;
  TFileDialogHook SaveDialogHook;
  // The question which crashed documents to restore, replaceable so tests
  // can answer it; false leaves the copies for the next start.
  using TRecoveryDialogHook = std::function<bool(const std::vector<TRecoveryRecord>& Records, std::vector<bool>& Restore)>;
  TRecoveryDialogHook RecoveryDialogHook;
  // Stands in for the colour dialog of Font Color and Background Color.
  std::function<bool(QColor& Color)> ColorDialogHook;

  // --startup-time: print the milliseconds from process start to the
  // first paint of the document, then quit.
  void SetReportStartupTime(bool value) { FReportStartupTime = value; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateServices();
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateStatusBar();
  // The Language menu and the lexer library entry (mainLanguage.cpp).
  void CreateLanguageMenu();
  // The View menu in front of before, Copy As RTF and File > Export
  // (mainView.cpp).
  void CreateViewMenu(QMenu* before);
  void CreateDocumentCommands();
  void UpdateDocumentIndicators();
  QAction* AddAction(const char* name, const QString& caption, const std::function<void()>& execute);
  QAction* AddFormattingAction(TznBaseMemoAction* action, const char* name, const char* caption);
  void AddEditorCommand(QMenu* menu, QToolBar* bar, const QString& caption, int command, const QKeySequence& key);
  void UpdateActions();
  // -- editor actions (mainActions.cpp): the action of a command's class,
  // the program's exports, a companion's action, the user range, lexer and
  // tree actions.
  TznBaseMemoAction* NewEditorAction(int command);
  QAction* NewExportAction(bool html);
  QAction* AddCompanionAction(TznBaseAction* action, const char* name, const QString& caption, QObject* companion);
  void CreateEditorActions();
  // The customization dialogs and their actions (mainCustomize.cpp).
  void CreateCustomizeActions();
  // -- printing (mainPrint.cpp)
  void CreatePrintServices();
  void AddPrintCommands(QToolBar* mainBar);
  void AttachPrinter(TCustomSyntaxMemo* editor);
  void UpdatePrintActions();

  // -- find and replace (mainSearch.cpp)
  void CreateSearch();
  void AttachSearch(TCustomSyntaxMemo* editor);
  void HookIncSearch(TCustomSyntaxMemo* editor);

  // -- start-up and shut-down
  void LoadSettings();
  void LoadLexerLibrary();
  void ApplyCommandLine();
  bool CloseQuery();
  // Asks about one modified document (unless All was answered) and saves
  // it on Yes or All; false when cancelled or the save failed.
  bool SettleDocument(TEditorFrame* frame, int& answer, int& remaining);
  void ShutDown();
  // Offers what a crashed or hot-exited program left (mainRecovery.cpp);
  // answers whether any document was reopened.
  bool RestoreRecovered();
  TEditorFrame* ReopenRecord(const TRecoveryRecord& record);
  std::vector<TEditorFrame*> DocumentsInOrder() const;

  // -- documents
  void PlaceDocument(TEditorFrame* frame);
  void PrepareEditors(TEditorFrame* frame);
  void DocumentTitleChanged(TEditorFrame* frame);
  TMDIChild* ChildOf(const TEditorFrame* frame) const;
  TEditorFrame* FrameOf(const TCustomSyntaxMemo* editor) const;
  void CloseDocumentCommand(TEditorFrame* frame);
  void OpenCommand();
  // A status-bar note when the file just opened kept bytes it could not decode.
  void WarnOfUndecodableBytes(TEditorFrame* frame);
  void ShowTabPopup(const QPoint& pos);
  void ReportStartupTime();

  // -- macros, auto-replace and multi-replace (mainMacros.cpp)
  void CreateMacroServices();
  void CreateMacroMenus();
  void CreateMacroToolBar();
  void UpdateMacroActions();
  void LoadMacroFiles();
  void SaveMacroFiles();
  void HandMacroServicesTo(TCustomSyntaxMemo* editor);
  void RebuildMultiReplaceMenu();
  void UpdateMultiReplaceMenu();
  // The bookmark submenus and the multi-replace groups of every editor's
  // context menu (mainPopup.cpp).
  void AddEditorPopupItems(TCustomSyntaxMemo* editor, QMenu* menu);
  // -- the template and character popups (mainPopups.cpp)
  void CreatePopups();
  void HandPopupsTo(TCustomSyntaxMemo* editor);
  void EditLexerTemplates();
  // -- the Edit toolbar's line and view commands, the Search toolbar
  // (mainToolBars.cpp)
  void CreateToolBarCommands();
  // The editor action of a command: the one a menu shows, else a new one.
  QAction* CommandAction(int command);
  // -- formatting and its side file (mainFormat.cpp)
  void CreateFormatCommands();
  void UpdateFormattingActions();
  void RunFormatAction(int tag);
  void SetActiveFontSize(const QString& text);
  void ReadFormattingFile(TEditorFrame* frame);
  // False when the side file could not be written or removed (shown).
  bool WriteFormattingFile(TEditorFrame* frame);
  // -- spelling and links (mainSpell.cpp)
  void CreateSpelling();
  void PrepareSpelling(TEditorFrame* frame);
  void LoadDictionary();
  void SaveDictionary();
  void AddSpellingItems(TCustomSyntaxMemo* editor, QMenu* menu);

  TProgramFiles FFiles;
  TLoadedFile FStylesFile, FLibraryFile;
  QStringList FParams;
  bool FStarted = false;
  bool FReportStartupTime = false;
  QPointer<QWidget> FFirstPaintWatch;
  bool FShutDown = false;

  TSyntaxManager* FSyntaxManager = nullptr;
  TSyntStyles* FSyntStyles = nullptr;
  TSyntKeyMapping* FKeyMapping = nullptr;
  TSyntaxMemo* FTemplateEditor = nullptr;
  TPropsManager* FPropsManager1 = nullptr;
  TPropsManager* FPropsManager2 = nullptr;
  TznSingleInstance* FSingleInstance = nullptr;
  TRecoveryManager* FRecovery = nullptr;
  TznMacroRecorder* FMacroRecorder = nullptr;
  TSyntAutoReplace* FAutoReplace = nullptr;
  TznMultiReplace* FMultiReplace = nullptr;
  QMenu* FMultiReplaceMenu = nullptr;
  TAutoCompletePopup* FCompletion = nullptr;
  TTemplatePopup* FTemplatePopup = nullptr;
  TznSelCharPopup* FCharPopup = nullptr;
  TznDictionary* FDictionary = nullptr;
  TSyntFindDialog* FFindDialog = nullptr;
  TSyntReplaceDialog* FReplaceDialog = nullptr;
  TznSyntPrinter* FPrinter = nullptr;

  QTabWidget* FPageControl = nullptr;
  QMdiArea* FMdiArea = nullptr;
  QLabel* FPanels[4] = {};
  QMenu* FFileMenu = nullptr;
  QMenu* FReopenMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  QMenu* FLexerMenu = nullptr;
  QMenu* FTabPopup = nullptr;
  TZoomBox* FZoomCombo = nullptr;
  TLexerMenuBinder* FLexerMenuBinder = nullptr;
  TMainTree* FTreePanel = nullptr;
  TznActionList* FEditorActions = nullptr;

  QMenu* FLanguageMenu = nullptr;
  TznLocalizer* FLocalizer = nullptr;
  bool FMDIView = false;
  bool FHyperlinkHlt = false;
  bool FReadOnlyMode = false;
  bool FHotExit = false;
  // The separator of Align Lines, kept while the program runs.
  QString FAlignToken = QStringLiteral(":=");
  QStringList FMRU;
  QString FApplicationTitle;
  QPointer<TCustomSyntaxMemo> FActiveEditor;
  QPointer<TEditorFrame> FActiveEditorFrame;
};

} // namespace zn
