// Spelling and links in the program: every document's spell checker and
// link highlighter, the shared dictionary with its settings, the menu
// commands and the spelling items of the editors' context menu.
#include "EditFrm.h"
#include "dialogs/znDictDlg.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntTextSource.h"
#include "syntax/znSyntClient.h"
#include "platform/znErrors.h"
#include "platform/znIniFile.h"
#include "services/znExtHighlight.h"
#include "services/znSpell.h"
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>

namespace zn {

namespace {

// Where Debian's English dictionary is installed.
const char* const kSystemDictionaries[] = {
  "/usr/share/hunspell/en_US.dic",
  "/usr/share/myspell/dicts/en_US.dic",
};

// The menu of the menu bar with that object name, made before the Window
// and Help menus when it does not exist yet.
QMenu* MenuNamed(QMainWindow* window, const char* name, const QString& title)
{
  if (auto* menu = window->menuBar()->findChild<QMenu*>(QLatin1String(name)))
    return menu;
  auto* menu = new QMenu(title, window->menuBar());
  menu->setObjectName(QLatin1String(name));
  QAction* before = nullptr;
  for (QAction* action : window->menuBar()->actions())
    if (!before && action->menu()
        && (action->text() == QLatin1String("&Window") || action->text() == QLatin1String("&Help")))
      before = action;
  window->menuBar()->insertMenu(before, menu);
  return menu;
}

// Whatever the checker marked at pos or right before it (the caret behind
// a word).
std::pair<int, int> MarkedWordAt(const TznSpellChecker& checker, int pos)
{
  for (const int p : {pos, pos - 1})
    if (p >= 0 && checker.FoundRangeAt(p))
      return checker.FoundBoundsAt(p);
  return {0, 0};
}

} // namespace

// -- the document frame's part

void TEditorFrame::CreateHighlighters()
{
  // Parented to the frame, they go after the editors, which forget them.
  FSpellChecker = new TznSpellChecker();
  FSpellChecker->setParent(this);
  FSpellChecker->setObjectName(QStringLiteral("znSpellChecker1"));
  FHyperlinks = new THyperlinkHighlighter();
  FHyperlinks->setParent(this);
  FHyperlinks->setObjectName(QStringLiteral("HyperlinkHighlighter1"));
  AddDocumentLinkRules(*FHyperlinks);
  for (TCustomHighlighter* h : {static_cast<TCustomHighlighter*>(FSpellChecker),
                                static_cast<TCustomHighlighter*>(FHyperlinks)}) {
    TFont font = h->Style()->Font();
    font.SetName(QStringLiteral("Courier New"));
    font.SetHeight(-13);
    h->Style()->SetFont(font);
  }
  FHyperlinks->SetActive(false);
  FSpellChecker->SetEditor(FMaster);
  FHyperlinks->SetEditor(FMaster);
  // The slave shows the same text: it paints the master's marks as well.
  FSlave->OnGetStyleEntry = [this](TCustomSyntaxMemo*, int pos, TStyleEntries& list, int& next) {
    for (TCustomHighlighter* h : {static_cast<TCustomHighlighter*>(FSpellChecker),
                                  static_cast<TCustomHighlighter*>(FHyperlinks)}) {
      const int n = h->GetStyleEntries(pos, list);
      if (n > pos && (next <= pos || n < next))
        next = n;
    }
  };
}

// -- the main window's part

void TSyntEditMain::CreateSpelling()
{
  FDictionary = new TznDictionary();
  FDictionary->setParent(this);
  FDictionary->setObjectName(QStringLiteral("znDictionary1"));
  FDictionary->SetBaseFolder(FFiles.ProgramFolder());

  QAction* urls = AddAction("actShowURLs", QStringLiteral("Show URLs"), [this] { SetHyperlinkHlt(!FHyperlinkHlt); });
  urls->setCheckable(true);
  urls->setChecked(FHyperlinkHlt);
  AddAction("actDictionaries", QStringLiteral("Dictionaries ..."), [this] { ShowDictionariesDialog(*FDictionary, this); });
  MenuNamed(this, "ViewMenu", QStringLiteral("&View"))->addAction(urls);
  MenuNamed(this, "ToolsMenu", QStringLiteral("&Tools"))->addAction(Action(QStringLiteral("actDictionaries")));
}

void TSyntEditMain::SetHyperlinkHlt(bool value)
{
  FHyperlinkHlt = value;
  if (QAction* urls = Action(QStringLiteral("actShowURLs")))
    urls->setChecked(value);
  for (int i = 0; i < DocumentCount(); ++i)
    Documents(i)->HyperlinkHighlighter()->SetActive(value);
}

namespace {

// Whether the word at pos is prose: in a highlighted file only comments,
// strings and text tokens are (names in code are never misspelled); in a
// file without a lexer every word is.
bool InProse(TEditorFrame* frame, int pos)
{
  TClientSyntAnalyzer* client = frame->TextSource()->SyntClient();
  TSyntAnalyzer* lexer = frame->Lexer();
  if (!client || !lexer)
    return true;
  const int index = client->TokenIndexAt(pos);
  if (index < 0)
    return true;
  const TSyntToken& token = client->Tags(index);
  QString kind;
  if (const TWideStringList* names = lexer->TokenTypeNames(); token.TokenType >= 0 && token.TokenType < names->Count())
    kind = names->Get(token.TokenType);
  if (token.Rule && token.Rule->Style())
    kind += u' ' + token.Rule->Style()->DisplayName();
  for (const char* prose : {"comment", "string", "text", "doc"})
    if (kind.contains(QLatin1String(prose), Qt::CaseInsensitive))
      return true;
  return false;
}

} // namespace

void TSyntEditMain::PrepareSpelling(TEditorFrame* frame)
{
  frame->SpellChecker()->SetDictionary(FDictionary);
  frame->SpellChecker()->OnCheckWord = [frame](TznSpellChecker*, const QString&, int pos, bool& valid) {
    if (!valid && !InProse(frame, pos))
      valid = true;
  };
  frame->HyperlinkHighlighter()->SetActive(FHyperlinkHlt);
  for (TSyntaxMemo* editor : {frame->EditorSlave(), frame->EditorMaster()})
    editor->OnContextPopup = [this](TCustomSyntaxMemo* sender, QMenu* menu) {
      AddSpellingItems(sender, menu);
      AddEditorPopupItems(sender, menu);
    };
}

void TSyntEditMain::LoadDictionary()
{
  const QString ini = FFiles.Settings(QStringLiteral(".ini"));
  try {
    FDictionary->LoadSettings(ini);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  // A fresh installation checks with the system's English dictionary.
  bool configured = false;
  try {
    configured = TIniFile(ini).ValueExists(QStringLiteral("Dectionaries"), QStringLiteral("Count"));
  } catch (const std::exception&) {
  }
  if (!configured)
    for (const char* path : kSystemDictionaries)
      if (QFileInfo::exists(QLatin1String(path))) {
        FDictionary->AddWordList(QStringLiteral("English (United States)"), QLatin1String(path));
        break;
      }
  // One message for everything that could not be loaded: checking goes on
  // with the lists that could.
  QStringList failed;
  for (int i = 0; i < FDictionary->WordListCount(); ++i)
    if (!FDictionary->WordLists(i)->LoadError().isEmpty())
      failed.append(FDictionary->WordLists(i)->LoadError());
  if (!configured && FDictionary->WordListCount() == 2)
    failed.append(QStringLiteral("No system spelling dictionary is installed (hunspell-en-us)"));
  if (!failed.isEmpty())
    statusBar()->showMessage(failed.join(QStringLiteral("; ")) + QStringLiteral(". Spelling uses the other word lists."),
                             15000);
}

void TSyntEditMain::SaveDictionary()
{
  try {
    FDictionary->SaveSettings(FFiles.Settings(QStringLiteral(".ini")));
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TSyntEditMain::AddSpellingItems(TCustomSyntaxMemo* editor, QMenu* menu)
{
  TEditorFrame* frame = FrameOf(editor);
  TznSpellChecker* checker = frame ? frame->SpellChecker() : nullptr;
  if (!checker || !checker->Dictionary())
    return;
  const auto [start, end] = MarkedWordAt(*checker, editor->CaretStrPos());
  if (start == end)
    return;
  const QString word = editor->Lines().SubText(start + 1, end - start);
  TznDictionary* dictionary = checker->Dictionary();
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();

  const QStringList suggestions = dictionary->MenuSuggestions(word);
  for (const QString& suggestion : suggestions) {
    auto* item = new QAction(suggestion, menu);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    connect(item, &QAction::triggered, this, [target = QPointer(editor), start, end, word, suggestion] {
      // The document may have closed or its text changed meanwhile.
      if (target && target->Lines().SubText(start + 1, end - start) == word)
        target->ReplaceText(start, end - start, suggestion);
    });
    menu->insertAction(first, item);
  }
  if (!suggestions.isEmpty())
    menu->insertSeparator(first);

  auto addWord = [target = QPointer(frame), word](int kind) {
    TEditorFrame* frame = target.data();
    if (!frame)
      return;
    frame->SpellChecker()->AddWord(word, kind);
    frame->EditorMaster()->viewport()->update();
    frame->EditorSlave()->viewport()->update();
  };
  QAction* skip = new QAction(QStringLiteral("Skip error"), menu);
  skip->setEnabled(dictionary->SkipList()->Active());
  connect(skip, &QAction::triggered, this, [addWord] { addWord(TznSpellChecker::awSkipped); });
  QAction* add = new QAction(QStringLiteral("Add to dictoinary"), menu);
  add->setEnabled(dictionary->UserList()->Active());
  connect(add, &QAction::triggered, this, [addWord] { addWord(TznSpellChecker::awUserDictionary); });
  menu->insertAction(first, skip);
  menu->insertAction(first, add);
  menu->insertSeparator(first);
}

} // namespace zn
