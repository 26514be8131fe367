// Spelling and links in the program: the dictionary a fresh start checks
// with, the context menu's spelling items, "Show URLs", and the dictionary
// settings across two starts.
#include "EditFrm.h"
#include "services/znExtHighlight.h"
#include "services/znSpell.h"
#include "text/znMemoStrings.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::testing;

namespace {

// Belongs to the system and not to the program; tests that need its words are skipped where it is
// missing.
const QString kSystemDictionary = QStringLiteral("/usr/share/hunspell/en_US.dic");

// Writes separators as "-" so that a menu's order and its groups can be compared as one list of
// strings.
QStringList Captions(const QMenu& menu)
{
  QStringList out;
  for (const QAction* a : menu.actions())
    out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

// Returns the first action with exactly this caption, or nullptr, which callers check before they
// trigger it.
QAction* Item(const QMenu& menu, const QString& caption)
{
  for (QAction* a : menu.actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

// The context menu of an editor with the caret at pos, as the window fills
// it.
std::unique_ptr<QMenu> ContextMenu(TCustomSyntaxMemo* editor, int pos)
{
  // The caret goes first, because the spelling items are chosen by the word it is on.
  editor->SetCaretStrPos(pos);
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("Undo"));
  // Calls the popup handler directly, so the menu is filled without being shown and nothing
  // blocks. "Undo" was added before, which lets the tests see where the spelling items are put.
  editor->OnContextPopup(editor, menu.get());
  return menu;
}

} // namespace

TEST(Spelling, FreshStartChecksWithTheSystemDictionaryAndOffersItsWords)
{
  if (!QFile::exists(kSystemDictionary))
    GTEST_SKIP() << "hunspell-en-us is not installed";
  TMainWindowFixture f;
  f.Window->show();
  TznDictionary* dict = f.Window->Dictionary();
  // Two built-in lists come first, so the system dictionary has index 2.
  ASSERT_EQ(dict->WordListCount(), 3);
  EXPECT_TRUE(dict->WordLists(2)->IsHunspell());

  TEditorFrame* frame = f.Window->ActiveFrame();
  ASSERT_NE(frame, nullptr);
  TSyntaxMemo* master = frame->EditorMaster();
  master->SetText(QStringLiteral("The recieve zorbax here"));
  frame->SpellChecker()->Run(false);
  // "recieve" at 4 to 11 and "zorbax" at 12 to 18 are marked; "The" and "here" are known words.
  ASSERT_EQ(frame->SpellChecker()->FoundRangeCount(), 2);

  // The slave paints the master's marks.
  TStyleEntries entries;
  int next = -1;
  // The checker ran on the master's text, yet the slave's handler must report the mark as well. At
  // offset 4 it gives one style entry, and next is 11, the end of "recieve", where the style
  // changes.
  frame->EditorSlave()->OnGetStyleEntry(frame->EditorSlave(), 4, entries, next);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Style, frame->SpellChecker()->Style());
  EXPECT_EQ(next, 11);

  // The editor's own items end where the bookmark submenus begin.
  const auto spellingPart = [](const QStringList& all) {
    // The entry just before "Toggle bookmarks" is left out too, hence the minus one. Without a
    // bookmark submenu the whole list is returned.
    const qsizetype bookmarks = all.indexOf(QStringLiteral("Toggle bookmarks"));
    return bookmarks > 0 ? all.mid(0, bookmarks - 1) : all;
  };
  std::unique_ptr<QMenu> menu = ContextMenu(master, 6);
  const QStringList captions = spellingPart(Captions(*menu));
  // Five entries are fixed, from the first separator to "Undo", so six means that there is at
  // least one suggestion.
  ASSERT_GE(captions.size(), 6);
  EXPECT_EQ(captions.first(), "receive") << captions.join('|').toStdString();
  EXPECT_TRUE(menu->actions().first()->font().bold());
  EXPECT_EQ(captions.mid(captions.size() - 5), QStringList({"-", "Skip error", "Add to dictoinary", "-", "Undo"}));
  // The first suggestion replaces the whole marked word, not just the part behind the caret at 6.
  menu->actions().first()->trigger();
  EXPECT_EQ(master->Text(), "The receive zorbax here");

  // The caret right behind a marked word counts as on it.
  frame->SpellChecker()->Run(false);
  menu = ContextMenu(master, 18);
  QAction* add = Item(*menu, QStringLiteral("Add to dictoinary"));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->isEnabled());
  add->trigger();
  // The mark goes as soon as the word is added; no further Run is needed.
  EXPECT_EQ(frame->SpellChecker()->FoundRangeCount(), 0);
  EXPECT_EQ(dict->UserList()->Words(0), "zorbax");

  menu = ContextMenu(master, 1);
  EXPECT_EQ(spellingPart(Captions(*menu)), QStringList({"Undo"})) << "a correct word gets no spelling items";
}

TEST(Spelling, DictionarySettingsComeBackOnTheNextStart)
{
  TMainWindowFixture first;
  first.Folder.Write(QStringLiteral("own.dic"), "ESWL;\"Own words\";\"\"\r\nzorbax\r\n");
  first.Window->show();
  TznDictionary* dict = first.Window->Dictionary();
  // Counted here, not written as a number, because the system dictionary may be missing on this
  // machine.
  const int lists = dict->WordListCount();
  dict->AddWordList(QStringLiteral("New dictionary"), QStringLiteral("own.dic"));
  dict->SkipList()->SetActive(false);
  first.Window->SetHyperlinkHlt(false);
  ASSERT_TRUE(first.Window->close());
  const QByteArray ini = first.Folder.Read(QStringLiteral("zn_edit.ini"));
  EXPECT_TRUE(ini.contains("[Dectionaries]")) << ini.toStdString();
  // The leading 0 is the switched-off state set above, which has to read back as not active.
  EXPECT_TRUE(ini.contains("SkipDict=0;\"\";\"Skipped words\";\"\"")) << ini.toStdString();

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  TznDictionary* again = second.Dictionary();
  ASSERT_EQ(again->WordListCount(), lists + 1) << "the configured lists only, the system list not twice";
  EXPECT_FALSE(again->SkipList()->Active());
  TznDictionaryWords* own = again->WordLists(again->WordListCount() - 1);
  // The title comes from the first line of own.dic and not from the "New dictionary" given to
  // AddWordList.
  EXPECT_EQ(own->Title(), "Own words");
  EXPECT_EQ(own->FileName(), "own.dic");
  // The list holds "zorbax" in lower case; the capitalised form must be accepted as well.
  EXPECT_TRUE(again->CheckWord(QStringLiteral("Zorbax")));
  EXPECT_FALSE(second.HyperlinkHlt());
  EXPECT_FALSE(second.ActiveFrame()->HyperlinkHighlighter()->Active());
  // A dictionary that failed to load would be named in the status bar, so an empty message shows
  // that the stored lists were found.
  EXPECT_TRUE(second.statusBar()->currentMessage().isEmpty()) << second.statusBar()->currentMessage().toStdString();
}

TEST(Spelling, AMissingDictionaryIsNamedOnceAndCheckingGoesOn)
{
  TMainWindowFixture f;
  // Written before show(), because the settings are read during the start.
  f.Folder.Write(QStringLiteral("zn_edit.ini"),
                 "[Dectionaries]\nCount=1\nDectionary1=1;\"/nowhere/xx_XX.dic\";\"Gone\";\"\"\n");
  f.Window->show();
  TznDictionary* dict = f.Window->Dictionary();
  ASSERT_EQ(dict->WordListCount(), 3) << "a configured list, no system list added";
  // A list whose file is missing keeps its place but is inactive, so its entry is not lost from
  // the settings.
  EXPECT_FALSE(dict->WordLists(2)->Active());
  const QString message = f.Window->statusBar()->currentMessage();
  EXPECT_TRUE(message.contains("/nowhere/xx_XX.dic")) << message.toStdString();
  // With no word list to check against, a word passes instead of being marked as wrong.
  EXPECT_TRUE(dict->CheckWord(QStringLiteral("anything"))) << "only the empty built-in lists are left";
}

TEST(Spelling, ShowUrlsSwitchesEveryDocumentsLinks)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* second = f.Window->NewDocument();
  QAction* urls = f.Window->Action(QStringLiteral("actShowURLs"));
  ASSERT_NE(urls, nullptr);
  EXPECT_TRUE(urls->isChecked());
  EXPECT_TRUE(second->HyperlinkHighlighter()->Active());
  EXPECT_EQ(second->HyperlinkHighlighter()->Rules()->Count(), 4);
  second->EditorMaster()->SetText(QStringLiteral("see www.example.org"));
  second->HyperlinkHighlighter()->Run(false);
  EXPECT_EQ(second->HyperlinkHighlighter()->FoundRangeCount(), 1);

  urls->trigger();
  EXPECT_FALSE(f.Window->HyperlinkHlt());
  EXPECT_FALSE(urls->isChecked());
  // The loop also covers the document made at the start, not just the one opened in this test.
  for (int i = 0; i < f.Window->DocumentCount(); ++i)
    EXPECT_FALSE(f.Window->Documents(i)->HyperlinkHighlighter()->Active());
  // Switching off removes the link already found, without another Run.
  EXPECT_EQ(second->HyperlinkHighlighter()->FoundRangeCount(), 0);
  EXPECT_FALSE(f.Window->NewDocument()->HyperlinkHighlighter()->Active()) << "new documents follow the switch";
  ASSERT_NE(f.Window->Action(QStringLiteral("actDictionaries")), nullptr);
}

// In a highlighted source file only the prose is checked: comments and
// strings, not the names in the code.
TEST(Spelling, SourceFilesAreCheckedInCommentsAndStringsOnly)
{
  if (!QFile::exists(kSystemDictionary))
    GTEST_SKIP() << "hunspell-en-us is not installed";
  TMainWindowFixture f;
  QFile library(QFileInfo(QStringLiteral(ZN_EDIT_PATH)).dir().filePath(QStringLiteral("LexLib.LXL")));
  ASSERT_TRUE(library.open(QIODevice::ReadOnly));
  // The lexer library is copied into the program folder before the start; without it a.cpp would
  // get no lexer and be checked like plain text.
  f.Folder.Write(QStringLiteral("LexLib.LXL"), library.readAll());
  const QByteArray code = "int recieve = 0; // recieve once\nconst char* s = \"recieve\";\n";
  f.Folder.Write(QStringLiteral("a.cpp"), code);
  // The same bytes under two names: the extension alone decides whether a lexer limits the check.
  f.Folder.Write(QStringLiteral("a.txt"), code);
  f.Window->show();
  TEditorFrame* cpp = f.Window->OpenFile(f.Folder.Path(QStringLiteral("a.cpp")), 0);
  ASSERT_NE(cpp->Lexer(), nullptr);
  cpp->SpellChecker()->Run(false);
  std::vector<int> marked;
  for (int i = 0; i < cpp->SpellChecker()->FoundRangeCount(); ++i)
    marked.push_back(cpp->SpellChecker()->FoundRanges(i)->StartPos);
  // The search text includes what follows the word, because the bare "recieve" would find the
  // variable at 4. This gives 20 for the comment and, on the next line, 50 for the string.
  const int comment = int(code.indexOf("recieve once"));
  const int string = int(code.indexOf("recieve\""));
  EXPECT_EQ(marked, (std::vector<int>{comment, string})) << "the variable's name is not marked";

  TEditorFrame* text = f.Window->OpenFile(f.Folder.Path(QStringLiteral("a.txt")), 0);
  text->SpellChecker()->Run(false);
  // The three misspellings are the least to expect; other parts of the code may be marked as
  // unknown words too.
  ASSERT_GE(text->SpellChecker()->FoundRangeCount(), 3);
  EXPECT_EQ(text->SpellChecker()->FoundRanges(0)->StartPos, int(code.indexOf("recieve"))) << "plain text: every word is prose";
}
