// The main window's find and replace: the two components handed to the
// active editor, the Search menu, the go-to-line dialog behind command 564,
// and the status panel of the incremental search.
#include "main.h"
#include "dialogs/znGoLineDlg.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "platform/gui/znKeys.h"
#include "search/znSyntDlg.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace zn {

void TSyntEditMain::CreateSearch()
{
  // Named as the settings paths name them ("SyntFindDialog1.EncHistory").
  FFindDialog = new TSyntFindDialog();
  FFindDialog->setParent(this);
  FFindDialog->setObjectName(QStringLiteral("SyntFindDialog1"));
  FReplaceDialog = new TSyntReplaceDialog();
  FReplaceDialog->setParent(this);
  FReplaceDialog->setObjectName(QStringLiteral("SyntReplaceDialog1"));
  SetGotoLineDialog([](QWidget* parent, int& line, int& column, int count) {
    return ShowGotoLine(line, column, count, parent);
  });

  QMenu* search = new QMenu(QStringLiteral("&Search"), this);
  search->setObjectName(QStringLiteral("SearchMenu"));
  menuBar()->insertMenu(FLexerMenu->menuAction(), search);
  struct TItem { const char* Caption; int Command; };
  const TItem items[] = {
    {"&Find ...", smSearchDialog}, {"Find &Next", smFindNext}, {"Find &Previous", smFindPrev},
    {"Search &Again", smSearchAgain}, {"&Replace ...", smReplaceDialog}, {nullptr, 0},
    {"Find Current Word Ne&xt", smFindCurWordNext}, {"Find Current Word P&rior", smFindCurWordPrior},
    {"&Incremental Search", smIncSearch}, {nullptr, 0}, {"&Go to Line ...", smGotoLine},
  };
  for (const TItem& item : items) {
    if (!item.Caption) {
      search->addSeparator();
      continue;
    }
    // The action shows the key the window's mapping gives the command.
    AddEditorCommand(search, nullptr, QString::fromLatin1(item.Caption), item.Command, {});
  }
  connect(search, &QMenu::aboutToShow, this, &TSyntEditMain::UpdateActions);
}

void TSyntEditMain::AttachSearch(TCustomSyntaxMemo* editor)
{
  FFindDialog->SetControl(editor);
  FReplaceDialog->SetControl(editor);
}

void TSyntEditMain::HookIncSearch(TCustomSyntaxMemo* editor)
{
  editor->OnIncSearchChange = [this](TCustomSyntaxMemo* sender, TIncSearchState state) {
    switch (state) {
    case isStart: {
      // The search runs with the find dialog's direction and case; setting
      // either stops a running search, so it starts again with them.
      const bool back = FFindDialog->Flags().testFlag(ftBackward);
      const bool ignoreCase = !FFindDialog->Flags().testFlag(ftCaseSensitive);
      if (sender->IncSearchBack() != back || sender->IncSearchIgnoreCase() != ignoreCase) {
        sender->SetIncSearchBack(back);
        sender->SetIncSearchIgnoreCase(ignoreCase);
        sender->StartIncSearch();
        return;
      }
      statusBar()->showMessage(QStringLiteral("Search for: "));
      break;
    }
    case isStrChange:
      if (!sender->IncSearchText().isEmpty())
        FFindDialog->SetFindText(sender->IncSearchText());
      statusBar()->showMessage(QStringLiteral("Search for: ") + sender->IncSearchText());
      break;
    case isStop: statusBar()->clearMessage(); break;
    }
  };
}

} // namespace zn
