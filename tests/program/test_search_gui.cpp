// Find and replace in the program: the Search menu, the keys of the
// default mapping, the not-found message, the settings the finders keep,
// and the incremental search's status panel.
#include "dialogs/znGoLineDlg.h"
#include "edits/znEdits.h"
#include "search/znSyntDlg.h"
#include "search/znSyntDlgForm.h"
#include "znProgramTestKit.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace zn::testing {
namespace {

// A shown main window with one new document holding the given text. Editor points to the window's
// active editor and belongs to the window, so it must not be used after that document is closed.
struct TSearchWindow : TMainWindowFixture
{
  TCustomSyntaxMemo* Editor = nullptr;
  explicit TSearchWindow(const QString& text)
  {
    Window->show();
    Window->StartUp();
    TEditorFrame* frame = Window->NewDocument();
    frame->EditorMaster()->SetText(text);
    Editor = Window->ActiveEditor();
    Editor->setFocus();
  }
  // Lists the search marks as start and end offsets, the end lying behind the last character:
  // "beta" in "alpha beta" gives {6, 10}.
  std::vector<std::pair<int, int>> Marks() const
  {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < Editor->SearchMarks().Count(); ++i)
      out.emplace_back(Editor->SearchMarks().Items(i)->StartPos, Editor->SearchMarks().Items(i)->EndPos);
    return out;
  }
};

// Types text and Enter into the modal window's first combo box once shown.
template <class TForm>
void TypeIntoModal(const QString& text)
{
  // Must be called before the key that opens the dialog. That key press blocks in the dialog's own
  // event loop, which then runs this timer. The text is captured by value because the function has
  // returned by then, and a failed ASSERT leaves just the lambda.
  QTimer::singleShot(0, [text] {
    auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    // The program's forms type into syntax combo boxes.
    auto* edit = form->template findChild<TSyntaxComboBox*>();
    ASSERT_NE(edit, nullptr);
    // Selecting everything first makes the typed text replace what the box already shows, such as
    // an earlier search text.
    edit->SelectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

TEST(ProgramSearch, TheSearchMenuOffersTheCommands)
{
  TSearchWindow f(QStringLiteral("alpha"));
  auto* menu = f.Window->findChild<QMenu*>(QStringLiteral("SearchMenu"));
  ASSERT_NE(menu, nullptr);
  std::vector<int> commands;
  QStringList keys;
  for (QAction* action : menu->actions())
    if (action->data().isValid()) {
      // Both lists grow together, and a command without a shortcut adds an empty string. That
      // keeps the indexes equal: keys[4] belongs to the fifth command, smReplaceDialog.
      commands.push_back(action->data().toInt());
      keys += action->shortcut().toString();
    }
  EXPECT_EQ(commands, (std::vector<int>{smSearchDialog, smFindNext, smFindPrev, smSearchAgain, smReplaceDialog,
                                        smFindCurWordNext, smFindCurWordPrior, smIncSearch, smGotoLine}));
  EXPECT_EQ(keys[0], QStringLiteral("Ctrl+F"));
  EXPECT_EQ(keys[4], QStringLiteral("Ctrl+R"));
  EXPECT_EQ(keys[8], QStringLiteral("Alt+G"));
}

TEST(ProgramSearch, KeysReachTheFindDialogAndTheMessageBox)
{
  TSearchWindow f(QStringLiteral("alpha beta alpha\nsecond line\nthird"));
  // One OK for the not-found message further down; the searches that succeed ask nothing.
  TScriptedAnswers answers({mrOk});
  TypeIntoModal<TSyntFindForm>(QStringLiteral("beta"));
  QTest::keyClick(f.Editor, Qt::Key_F, Qt::ControlModifier);
  // "alpha " takes the offsets 0 to 5, so "beta" is marked from 6 to 10.
  EXPECT_EQ(f.Marks(), (std::vector<std::pair<int, int>>{{6, 10}}));

  // F3 searches again; past the last match the program says so.
  f.Window->FindDialog()->SetFindText(QStringLiteral("alpha"));
  // The search goes on from the caret behind "beta". The first "alpha" at 0 is therefore passed
  // over and the one at 11 to 16 is found.
  QTest::keyClick(f.Editor, Qt::Key_F3);
  EXPECT_EQ(f.Marks(), (std::vector<std::pair<int, int>>{{11, 16}}));
  // No "alpha" follows offset 16 and the search does not start over at the top, so this press
  // leads to the message.
  QTest::keyClick(f.Editor, Qt::Key_F3);
  ASSERT_EQ(answers.Asked.size(), 1);
  EXPECT_EQ(answers.Asked[0].Text, QStringLiteral("Search string 'alpha' not found."));

  TypeIntoModal<TznGotoLineDlg>(QStringLiteral("3:2"));
  QTest::keyClick(f.Editor, Qt::Key_G, Qt::AltModifier);
  // The dialog counts lines and columns from one, the caret from zero with the column first: "3:2"
  // becomes {1, 2}.
  EXPECT_EQ(f.Editor->CaretPos(), (TPoint{1, 2}));
  // The history is cleared by a free function and is not part of this window, so "3:2" would
  // otherwise stay behind for later tests.
  ClearGotoLineHistory();
}

TEST(ProgramSearch, FinderTextsAndHistoriesComeBackOnTheNextStart)
{
  TMainWindowFixture first;
  first.Window->show();
  first.Window->FindDialog()->SetFindText(QStringLiteral("needle"));
  // The second entry holds a '#' and a euro sign, so the stored form has to keep more than plain
  // letters.
  first.Window->FindDialog()->History() = {QStringLiteral("needle"), QString::fromUtf16(u"h#y\u20AC")};
  first.Window->ReplaceDialog()->SetFindText(QStringLiteral("old"));
  first.Window->ReplaceDialog()->History() = {QStringLiteral("old")};
  first.Window->ReplaceDialog()->ReplaceHistory() = {QStringLiteral("new"), QStringLiteral("newer")};
  ASSERT_TRUE(first.Window->close());
  EXPECT_TRUE(first.Folder.Read(QStringLiteral("zn_edit.ini")).contains("SyntReplaceDialog1.EncReplaceHistory="));

  // The first window is closed but still exists through its fixture, which is why its history can
  // be compared with the second one's below.
  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  EXPECT_EQ(second.FindDialog()->FindText(), QStringLiteral("needle"));
  EXPECT_EQ(second.FindDialog()->History(), first.Window->FindDialog()->History());
  EXPECT_EQ(second.ReplaceDialog()->FindText(), QStringLiteral("old"));
  EXPECT_EQ(second.ReplaceDialog()->History(), QStringList{QStringLiteral("old")});
  EXPECT_EQ(second.ReplaceDialog()->ReplaceHistory(), (QStringList{QStringLiteral("new"), QStringLiteral("newer")}));
  EXPECT_TRUE(second.close());
}

TEST(ProgramSearch, IncrementalSearchShowsItsTextAndUsesTheFindOptions)
{
  TSearchWindow f(QStringLiteral("Beta beta"));
  // The text is nine characters long, so the caret stands at its end. A forward search would find
  // nothing from there, which makes the backward flag matter.
  f.Editor->SetCaretStrPos(9);
  f.Window->FindDialog()->SetFlags(ftBackward | ftCaseSensitive);
  QTest::keyClick(f.Editor, Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(f.Editor->IncSearchActive());
  EXPECT_TRUE(f.Editor->IncSearchBack());
  EXPECT_FALSE(f.Editor->IncSearchIgnoreCase());
  EXPECT_EQ(f.Window->statusBar()->currentMessage(), QStringLiteral("Search for: "));
  QTest::keyClicks(f.Editor, QStringLiteral("be"));
  EXPECT_EQ(f.Window->statusBar()->currentMessage(), QStringLiteral("Search for: be"));
  // Typing in the incremental search also changes the find dialog's text; the two share it, as
  // they share the flags set above.
  EXPECT_EQ(f.Window->FindDialog()->FindText(), QStringLiteral("be"));
  // Backwards and with case: the lower-case word, not the first one.
  EXPECT_EQ(f.Editor->CaretStrPos(), 5);
  QTest::keyClick(f.Editor, Qt::Key_Escape);
  EXPECT_FALSE(f.Editor->IncSearchActive());
  // Leaving the search must also clear its prompt, or the status bar would go on showing a search
  // that has ended.
  EXPECT_TRUE(f.Window->statusBar()->currentMessage().isEmpty());
}

} // namespace
} // namespace zn::testing
