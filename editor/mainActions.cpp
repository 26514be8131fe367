// The main window's editor actions: one action of the matching class for
// every menu item and toolbar button that runs an editor command or a
// companion's operation. They are kept in one action list that updates
// their enabled and checked states when the interface is idle; the active
// document's editor is their target when no editor has the focus.
#include "EditFrm.h"
#include "dialogs/znActions.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "input/znKeyMap.h"
#include "main.h"
#include "mainPrint.h"
#include "mainTree.h"
#include "output/znPrint.h"
#include "syntax/znSyntManager.h"
#include "platform/gui/znKeys.h"
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace zn {

namespace {

template <class A> TznBaseMemoAction* Make(QObject* parent) { return new A(parent); }

struct TCommandClass
{
  int Command;
  TznBaseMemoAction* (*New)(QObject* parent);
};

// The classes of the commands that have one; any other command runs
// through a TznCommandAction.
const TCommandClass kCommandClasses[] = {
  {smCopy, Make<TznCopy>},
  {smCopyAsRTF, Make<TznCopyAsRTF>},
  {smCut, Make<TznCut>},
  {smPaste, Make<TznPaste>},
  {smClearSelection, Make<TznClear>},
  {smSelectAll, Make<TznSelectAll>},
  {smUndo, Make<TznUndo>},
  {smRedo, Make<TznRedo>},
  {smToggleCollapse, Make<TznToggleCollapse>},
  {smFullCollapse, Make<TznFullCollapse>},
  {smFullExpand, Make<TznFullExpand>},
  {smInSelCollapse, Make<TznInSelCollapse>},
  {smInSelExpand, Make<TznInSelExpand>},
  {smToggleFolding, Make<TznToggleFolding>},
  {smToggleNonPrinted, Make<TznToggleNonPrinted>},
  {smToggleWordWrap, Make<TznToggleWordWrap>},
  {smIncSearch, Make<TznIncrementalSearch>},
  {smCommentLines, Make<TznCommentLines>},
  {smUncommentLines, Make<TznUnCommentLines>},
  {smSortAscending, Make<TznSortAscending>},
  {smSortDescending, Make<TznSortDescending>},
  {smGotoLine, Make<TznGotoLine>},
  {smMacroRecStart, Make<TznMacroRecord>},
  {smMacroRecStop, Make<TznMacroStop>},
  {smMacroRecCancel, Make<TznMacroCancel>},
  {smMacroPlay, Make<TznMacroPlay>},
  {smSearchDialog, Make<TznSearch>},
  {smSearchAgain, Make<TznSearchAgain>},
  {smFindFirst, Make<TznSearchFirst>},
  {smFindCurWordNext, Make<TznFindCurrentWordNextAction>},
  {smFindCurWordPrior, Make<TznFindCurrentWordPriorAction>},
  {smReplaceDialog, Make<TznReplace>},
  {smPrintPreview, Make<TznPreviewAction>},
  {smPageSetup, Make<TznPageSetupAction>},
};

// The program's Print: its own dialog, and a PDF file when no printer is
// installed; enabled while the editor has text to print.
class TProgramPrintAction : public TznPrintAction
{
public:
  explicit TProgramPrintAction(TSyntEditMain& main) : TznPrintAction(&main), FMain(main) {}

protected:
  QObject* ResolveTarget(TCustomSyntaxMemo* Editor) override
  {
    return Editor && Editor->IsCommandEnabled(smPrint, nullptr) ? Editor : nullptr;
  }
  void DoExecute(TCustomSyntaxMemo* Editor) override
  {
    TznSyntPrinter* printer = FMain.Printer();
    if (!Editor || !printer)
      return;
    printer->SetSyntMemo(Editor);
    printer->SetPrintSelection(false);
    PrintWithDialog(*printer, &FMain);
    ExecuteOK();
  }

private:
  TSyntEditMain& FMain;
};

// The program's exports: its save dialog, which tests answer.
class TProgramExportAction : public TznBaseExportAction
{
public:
  TProgramExportAction(TSyntEditMain& main, bool html) : TznBaseExportAction(html, &main), FMain(main), FHtml(html) {}

protected:
  void DoExecute(TCustomSyntaxMemo*) override
  {
    if (FMain.ExportActiveEditor(FHtml ? QStringLiteral("html") : QStringLiteral("rtf")))
      ExecuteOK();
  }

private:
  TSyntEditMain& FMain;
  bool FHtml;
};

} // namespace

TznActionList* TSyntEditMain::EditorActions()
{
  if (!FEditorActions) {
    FEditorActions = new TznActionList(this);
    FEditorActions->setObjectName(QStringLiteral("ActionList1"));
    FEditorActions->DefaultTarget = [this]() -> QObject* { return FActiveEditor.data(); };
  }
  return FEditorActions;
}

TznBaseMemoAction* TSyntEditMain::NewEditorAction(int command)
{
  TznBaseMemoAction* action = nullptr;
  for (const TCommandClass& c : kCommandClasses)
    if (c.Command == command)
      action = c.New(this);
  if (command == smPrint)
    action = new TProgramPrintAction(*this);
  if (!action) {
    auto* any = new TznCommandAction(this);
    any->SetCommand(command);
    action = any;
  }
  if (auto* commandAction = qobject_cast<TznCustomCommandAction*>(action)) {
    commandAction->SetKeyMappingSync(true);
  } else if (const TznCommandItem* item = FKeyMapping->ItemByCommand(command)) {
    // The search and print actions show the window's key once.
    if (const TShortCut key = item->PrimaryShortCut())
      action->setShortcut(QKeySequence(KeyCombinationFromShortCut(key)));
  }
  // The editor resolves its keys itself; the shortcut is shown only.
  action->setShortcutContext(Qt::WidgetShortcut);
  action->setData(command);
  EditorActions()->Add(action);
  return action;
}

QAction* TSyntEditMain::NewExportAction(bool html)
{
  auto* action = new TProgramExportAction(*this, html);
  EditorActions()->Add(action);
  return action;
}

QAction* TSyntEditMain::AddCompanionAction(TznBaseAction* action, const char* name, const QString& caption,
                                           QObject* companion)
{
  action->setObjectName(QLatin1String(name));
  action->setText(caption);
  action->SetCompanion(companion);
  EditorActions()->Add(action);
  return action;
}

void TSyntEditMain::CreateEditorActions()
{
  // The user ranges and synchronized editing, in the Edit menu (and, one
  // by one, on the user ranges and search toolbars).
  QMenu* edit = findChild<QMenu*>(QStringLiteral("EditMenu"));
  QMenu* ranges = edit->addMenu(QStringLiteral("User &Range"));
  ranges->setObjectName(QStringLiteral("UserRangeMenu"));
  const struct
  {
    const char* Name;
    const char* Caption;
    TznBaseMemoAction* (*New)(QObject* parent);
  } items[] = {
    {"actUserRangeCollapsable", "&Collapsable", Make<TznUserRangeCollapsable>},
    {"actUserRangeTopLine", "Line &Above", Make<TznUserRangeTopLine>},
    {"actUserRangeBottomLine", "Line &Below", Make<TznUserRangeBottomLine>},
    {"actUserRangeLineHighlight", "&Highlight Lines", Make<TznUserRangeLineHighlight>},
    {"actUserRangeDelete", "&Delete Range", Make<TznUserRangeDelete>},
    {"actSyncEditMode", "&Synchronized Editing", Make<TznSyncEditMode>},
  };
  for (const auto& item : items) {
    TznBaseMemoAction* action = item.New(this);
    action->setObjectName(QLatin1String(item.Name));
    action->setText(QLatin1String(item.Caption));
    EditorActions()->Add(action);
    ranges->addAction(action);
  }
  // The lexer's own properties, for the active editor's lexer.
  auto* properties = new TznCustomizeLexerPropertiesAction(this);
  properties->setObjectName(QStringLiteral("actLexerProperties"));
  properties->setText(QStringLiteral("Lexer &Properties ..."));
  // A lexer changed with OK is a change of the library saved at exit.
  properties->OnExecuteOK = [this](QObject*) { FSyntaxManager->SetModified(true); };
  EditorActions()->Add(properties);
  FLexerMenu->addSeparator();
  FLexerMenu->addAction(properties);
  CreateCustomizeActions();

  // Whether the syntax tree follows every editor activated.
  if (auto* view = findChild<QMenu*>(QStringLiteral("ViewMenu"))) {
    auto* sync = new TznToggleSyntTreeSync(this);
    sync->setObjectName(QStringLiteral("actTreeSync"));
    sync->setText(QStringLiteral("Synchronize tree"));
    sync->SetSyntaxTree(FTreePanel->Tree());
    EditorActions()->Add(sync);
    view->addAction(sync);
  }
  EditorActions()->UpdateActions();
}

} // namespace zn
