// The popups beside the caret in the program: one completion list, one
// code-template list and one character grid, handed to the active editor,
// reached from the Tools menu and by their editor keys (Ctrl+Space,
// Ctrl+J and Ctrl+.).
#include "dialogs/znCodeTemplDlg.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "EditFrm.h"
#include "main.h"
#include "platform/znErrors.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "services/znPopupCtrl.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <QMenu>
#include <algorithm>
#include <QMenuBar>
#include <QSet>

namespace zn {

namespace {

// The words of the document, each once, in case-blind order; the word
// being completed (the one that starts at start) is left out.
QStringList DocumentWords(const TCustomSyntaxMemo& memo, TPoint start)
{
  QSet<QString> seen;
  const TSyntMemoStrings& lines = memo.Lines();
  for (int y = 0; y < lines.GetCount(); ++y) {
    const QString line = lines.Get(y);
    for (qsizetype x = 0; x < line.size();) {
      if (!IsWordChar(line[x].unicode())) {
        ++x;
        continue;
      }
      const qsizetype from = x;
      while (x < line.size() && IsWordChar(line[x].unicode()))
        ++x;
      if (x - from > 1 && !(y == start.Y && from == start.X) && !line[from].isDigit())
        seen.insert(line.mid(from, x - from));
    }
  }
  QStringList words(seen.begin(), seen.end());
  words.sort(Qt::CaseInsensitive);
  return words;
}

} // namespace

// The keywords of a lexer: the words among the tags its tag-detecting
// rules compare for equality (the keyword lists of the shipped lexers;
// symbol tags such as "(" are no words to complete).
QStringList LexerKeywords(const TSyntAnalyzer* lexer)
{
  QStringList words;
  if (!lexer)
    return words;
  const TBlockRuleCollection& rules = *lexer->BlockRules();
  for (int i = 0; i < rules.Count(); ++i) {
    const TTagBlockCondition* rule = rules.Items(i);
    if (rule->BlockType() != btTagDetect)
      continue;
    const TConditionCollection& conditions = *rule->ConditionList();
    for (int k = 0; k < conditions.Count(); ++k)
      if (conditions.Items(k)->CondType() == tcEqual)
        for (int t = 0; t < conditions.Items(k)->TagList()->GetCount(); ++t) {
          const QString tag = conditions.Items(k)->TagList()->Get(t);
          if (!tag.isEmpty() && std::all_of(tag.begin(), tag.end(), [](QChar c) { return IsWordChar(c.unicode()); }))
            words << tag;
        }
  }
  return words;
}

namespace {

// The document's words and its lexer's keywords, each once, in case-blind
// order.
QStringList CompletionWords(const TCustomSyntaxMemo& memo, TPoint start)
{
  QStringList words = DocumentWords(memo, start);
  const QStringList keywords = LexerKeywords(memo.SyntaxAnalyzer());
  if (keywords.isEmpty())
    return words;
  QSet<QString> seen(words.begin(), words.end());
  for (const QString& k : keywords)
    if (!seen.contains(k)) {
      seen.insert(k);
      words << k;
    }
  words.sort(Qt::CaseInsensitive);
  return words;
}

} // namespace

void TSyntEditMain::CreatePopups()
{
  // No templates of its own: the list shows those of the lexer at the
  // caret, by description, the word before the caret as its filter.
  FTemplatePopup = new TTemplatePopup();
  FTemplatePopup->setParent(this);
  FTemplatePopup->setObjectName(QStringLiteral("TemplatePopup1"));
  FTemplatePopup->SetOptions({ctIncludeOwn, ctIncludeLexer, ctEnableSearch, ctDisplayShortCut, ctDisplayDesc,
                              ctFiltered, ctShowCodeHint});
  FTemplatePopup->SetSortType(ctsDescription);
  FTemplatePopup->SetDropDownCount(15);
  FTemplatePopup->ToolHint()->SetActive(true);
  FCompletion = new TAutoCompletePopup();
  FCompletion->setParent(this);
  FCompletion->setObjectName(QStringLiteral("AutoCompletePopup1"));
  FCompletion->SetDropDownCount(12);
  FCompletion->SetAutoSize(true);
  FCompletion->SetIntegralHeight(true);
  // The document's words are plain text: no formatting codes to read.
  FCompletion->SetOptions(FCompletion->Options() & ~TAutoCompleteOptions(aoFormatted));
  FCompletion->OnGetAutoCompleteList = [](TCustomAutoCompletePopup* sender, TPoint start, QStringList& list, QStringList&) {
    list = CompletionWords(*sender->SyntMemo(), start);
  };
  FCharPopup = new TznSelCharPopup();
  FCharPopup->setParent(this);
  FCharPopup->setObjectName(QStringLiteral("znSelCharPopup1"));

  QMenu* tools = menuBar()->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
  if (!tools)
    tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->addSeparator();
  AddEditorCommand(tools, nullptr, QStringLiteral("Auto completion"), smAutoComplete,
                   QKeySequence(Qt::CTRL | Qt::Key_Space));
  AddEditorCommand(tools, nullptr, QStringLiteral("Code templates"), smCodeTemplate,
                   QKeySequence(Qt::CTRL | Qt::Key_J));
  AddEditorCommand(tools, nullptr, QStringLiteral("Select character"), smSelCharacter,
                   QKeySequence(Qt::CTRL | Qt::Key_Period));
  tools->addAction(AddAction("actCodeTemplates", QStringLiteral("Edit Code Templates..."),
                             [this] { EditLexerTemplates(); }));
}

// The templates belong to the active document's lexer: they are kept with
// the lexer library, which asks to be saved when the program closes.
void TSyntEditMain::EditLexerTemplates()
{
  TEditorFrame* frame = ActiveFrame();
  TSyntAnalyzer* lexer = frame ? frame->Lexer() : nullptr;
  if (!lexer) {
    MessageDlg(QStringLiteral("The document has no lexer: code templates belong to a lexer."), mtInformation, mbOK);
    return;
  }
  TCodeTemplatesDlg dialog(*lexer->CodeTemplates(), this);
  dialog.setWindowTitle(QStringLiteral("Code Templates - ") + lexer->LexerName());
  if (dialog.exec() != QDialog::Accepted)
    return;
  dialog.StoreTo(*lexer->CodeTemplates());
  FSyntaxManager->SetModified(true);
}

void TSyntEditMain::HandPopupsTo(TCustomSyntaxMemo* editor)
{
  FCompletion->SetSyntMemo(editor);
  FTemplatePopup->SetSyntMemo(editor);
  FCharPopup->SetSyntMemo(editor);
}

} // namespace zn
