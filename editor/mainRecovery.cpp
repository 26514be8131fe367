// Crash recovery and hot exit in the main window: what a program that is
// gone left in the recovery folder is reopened at start, and closing with
// hot exit on keeps every document for the next start.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "znRecovery.h"
#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QStatusBar>
#include <QTabWidget>

namespace zn {

void TSyntEditMain::SetHotExit(bool value)
{
  FHotExit = value;
  if (QAction* action = Action(QStringLiteral("actHotExit")))
    action->setChecked(value);
}

std::vector<TEditorFrame*> TSyntEditMain::DocumentsInOrder() const
{
  std::vector<TEditorFrame*> frames;
  for (int i = 0; i < DocumentCount(); ++i)
    frames.push_back(Documents(i));
  return frames;
}

TEditorFrame* TSyntEditMain::ReopenRecord(const TRecoveryRecord& record)
{
  if (!record.Modified) {
    // A saved document comes back from its own file; its state file gives
    // it its folds, the record its caret.
    if (record.FileName.isEmpty() || !QFileInfo::exists(record.FileName))
      return nullptr;
    TEditorFrame* frame = OpenFile(record.FileName, 0);
    if (frame)
      frame->EditorMaster()->SetCaretPos({record.CaretX, record.CaretY});
    return frame;
  }
  const QString text = TRecoveryManager::ReadText(record);
  TEditorFrame* frame = nullptr;
  if (DocumentCount() == 1 && Documents(0)->IsUntitled() && !Documents(0)->Modified())
    frame = Documents(0);
  else
    frame = NewDocument();
  frame->SetLexer(record.FileName.isEmpty() ? nullptr : FSyntaxManager->FindAnalyzer(record.FileName, 0));
  TSyntMemoStrings& lines = frame->TextSource()->Lines();
  lines.SetTextFormat(TTextFormat(record.TextFormat));
  lines.SetLineBreakFormat(TLineBreakFormat(record.LineBreakFormat));
  lines.SetNoSignature(record.NoSignature);
  if (record.CodePage)
    lines.SetCodePage(record.CodePage);
  frame->RestoreText(text, record.FileName);
  frame->EditorMaster()->SetCaretPos({record.CaretX, record.CaretY});
  // The restored text is a change of this session: it gets its own copy.
  FRecovery->Watch(frame);
  ActivateDocument(frame);
  return frame;
}

bool TSyntEditMain::RestoreRecovered()
{
  if (!FRecovery->Start())
    statusBar()->showMessage(FRecovery->ErrorText() + QStringLiteral(": unsaved work is not kept while the editor runs"), 10000);
  bool reopened = false;
  for (const TRecoveredSession& session : FRecovery->TakeOrphans()) {
    std::vector<bool> restore(session.Records.size(), true);
    if (!session.HotExit) {
      // After a crash only the unsaved documents are offered.
      std::vector<TRecoveryRecord> offered;
      for (const TRecoveryRecord& record : session.Records)
        if (record.Modified)
          offered.push_back(record);
      std::vector<bool> chosen;
      const bool answered = offered.empty() ? true
                            : RecoveryDialogHook ? RecoveryDialogHook(offered, chosen)
                                                 : AskRecovery(this, offered, chosen);
      if (!answered)
        continue;
      size_t k = 0;
      for (size_t i = 0; i < session.Records.size(); ++i)
        restore[i] = session.Records[i].Modified && k < chosen.size() && chosen[k++];
    }
    bool failed = false;
    for (size_t i = 0; i < session.Records.size(); ++i) {
      if (!restore[i])
        continue;
      try {
        reopened = ReopenRecord(session.Records[i]) != nullptr || reopened;
      } catch (const std::exception& e) {
        ShowException(e);
        failed = true;
      }
    }
    // A copy that could not be read stays for the next start.
    if (!failed)
      FRecovery->DiscardSession(session.Folder);
  }
  return reopened;
}

} // namespace zn
