/*
 * Drives the editor's main window through its own methods, actions and Qt events, and checks what
 * happens to documents on opening, closing, saving, dropping, zooming and switching views. The
 * Documents tests run once in the tab view and once in the MDI view; the other tests build a
 * window of their own. Questions, save dialogs and error messages are met by scripted answers, a
 * list of names and an error collector, which have to be in place before the call that would raise
 * them. Files lie in the fixture's folder, so a test can compare what is on disk with what the
 * editor holds.
 */
#include "EditFrm.h"
#include "mainEdits.h"
#include "edits/znEdits.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znTabList.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntManager.h"
#include "znProgramTestKit.h"
#include "platform/znSafeFile.h"
#include "text/znMemoStrings.h"
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <QTest>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zn;
using namespace zn::testing;

namespace {

// The parameter selects the view: true for MDI children, false for tabs. SetUp starts the window
// first and switches the view afterwards, so in the MDI run the start-up document has already gone
// through one switch when the test body begins.
class Documents : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override
  {
    F.Window->StartUp();
    F.Window->SetMDIView(GetParam());
  }
  TSyntEditMain& W() { return *F.Window; }
  TMainWindowFixture F;
};

// Collects the master editors' texts in document order. Comparing two such lists catches a changed
// order as well as a lost text.
QStringList Texts(TSyntEditMain& window)
{
  QStringList texts;
  for (int i = 0; i < window.DocumentCount(); ++i)
    texts.append(window.Documents(i)->EditorMaster()->Text());
  return texts;
}

} // namespace

// The untouched untitled document is a placeholder: the first OpenFile loads into it and returns
// the same frame, so the count stays 1. The second file finds that frame holding a.cpp and gets a
// new one, which also becomes active.
TEST_P(Documents, StartsWithOneUntitledDocumentThatOpeningReuses)
{
  ASSERT_EQ(W().DocumentCount(), 1);
  TEditorFrame* first = W().Documents(0);
  EXPECT_TRUE(first->IsUntitled());
  EXPECT_FALSE(first->Modified());
  EXPECT_EQ(W().ActiveEditor(), first->EditorMaster());

  F.Folder.Write(QStringLiteral("a.cpp"), "int a;\n");
  EXPECT_EQ(W().OpenFile(F.Folder.Path(QStringLiteral("a.cpp")), 0), first);
  EXPECT_EQ(W().DocumentCount(), 1);
  F.Folder.Write(QStringLiteral("b.cpp"), "int b;\n");
  TEditorFrame* second = W().OpenFile(F.Folder.Path(QStringLiteral("b.cpp")), 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(W().DocumentCount(), 2);
  EXPECT_EQ(W().ActiveFrame(), second);
  EXPECT_EQ(W().ApplicationTitle(), QStringLiteral("b.cpp"));
}

TEST_P(Documents, OpeningAnOpenFileAsksToReload)
{
  F.Folder.Write(QStringLiteral("r.txt"), "disk");
  TEditorFrame* frame = W().OpenFile(F.Folder.Path(QStringLiteral("r.txt")), 0);
  frame->EditorMaster()->InsertText(QStringLiteral("edit "));
  // Puts another document in front, so that the later ActiveFrame check proves that asking for an
  // open file brings its frame forward.
  W().NewDocument();
  {
    TScriptedAnswers answers({mrNo});
    // The file was written as r.txt, so the frame has to be found by comparing names with those of
    // the open documents. The question quotes the name as it was passed in, here in capitals.
    EXPECT_EQ(W().OpenFile(F.Folder.Path(QStringLiteral("R.TXT")), 0), frame) << "letter case does not matter";
    ASSERT_EQ(answers.Asked.size(), 1u);
    EXPECT_EQ(answers.Asked[0].Text,
              QStringLiteral("Whould you like to reload file ") + F.Folder.Path(QStringLiteral("R.TXT")) + u'?');
    EXPECT_EQ(answers.Asked[0].Caption, QStringLiteral("Confirmation"));
  }
  EXPECT_EQ(W().ActiveFrame(), frame);
  EXPECT_EQ(frame->EditorMaster()->Text(), QStringLiteral("edit disk"));
  EXPECT_TRUE(frame->Modified());

  // Yes throws the edit away: the text goes from "edit disk" back to "disk" and the modified state
  // is cleared. The answer No above left both alone.
  TScriptedAnswers answers({mrYes});
  W().OpenFile(F.Folder.Path(QStringLiteral("r.txt")), 0);
  EXPECT_EQ(frame->EditorMaster()->Text(), QStringLiteral("disk"));
  EXPECT_FALSE(frame->Modified());
}

// a.txt takes over the start-up document, so one document is expected before and after the failed
// open. The recent list also stays at one entry, which shows that a name is not recorded when its
// file could not be read.
TEST_P(Documents, AFileThatCannotBeReadLeavesNoEmptyDocument)
{
  F.Folder.Write(QStringLiteral("a.txt"), "a");
  W().OpenFile(F.Folder.Path(QStringLiteral("a.txt")), 0);
  // The exception has to reach the caller, and the frame meant for the file has to be gone by
  // then.
  EXPECT_THROW(W().OpenFile(F.Folder.Path(QStringLiteral("missing.txt")), 0), std::exception);
  EXPECT_EQ(W().DocumentCount(), 1);
  EXPECT_EQ(W().MRU().size(), 1);
}

TEST_P(Documents, CloseAllOffersAllWhileMoreThanOneIsLeft)
{
  for (const char* name : {"1.txt", "2.txt", "3.txt"})
    F.ModifiedDocument(QStringLiteral("text"), QLatin1String(name));
  // The start-up document is still there, unmodified.
  ASSERT_EQ(W().ModifiedCount(), 3);
  // One answer for each modified document. The unmodified start-up document is closed without a
  // question, so three answers are enough for four documents.
  TScriptedAnswers answers({mrNo, mrNo, mrNo});
  EXPECT_TRUE(W().CloseAllDocuments());
  ASSERT_EQ(answers.Asked.size(), 3u);
  // Questions run from the newest document to the oldest. With 3 and then 2 modified documents
  // left the All button is offered; for the last one, 1.txt, it would mean the same as Yes and is
  // missing.
  const bool withAll[] = {true, true, false};
  const char* names[] = {"3.txt", "2.txt", "1.txt"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(answers.Asked[i].Buttons.testFlag(mbAll), withAll[i]) << i;
    EXPECT_EQ(answers.Asked[i].Text, QStringLiteral("Save changes to ") + QLatin1String(names[i]) + u'?');
  }
  // No must not write: the word "text" existed in the editor alone, and the file is still empty.
  EXPECT_EQ(F.Folder.Read(QStringLiteral("3.txt")), QByteArray());
  // The views differ in what an empty set looks like. MDI may hold no document at all, while the
  // tab view needs one, so switching from the empty MDI view to tabs has to create it.
  if (GetParam()) {
    EXPECT_EQ(W().DocumentCount(), 0);
    W().SetMDIView(false);
    ASSERT_EQ(W().DocumentCount(), 1) << "back in the tab view a fresh document is there";
    EXPECT_TRUE(W().Documents(0)->IsUntitled());
  } else {
    ASSERT_EQ(W().DocumentCount(), 1) << "the tab view keeps one fresh document";
    EXPECT_TRUE(W().Documents(0)->IsUntitled());
  }
}

// A single answer serves three documents. After All the remaining ones are saved without a
// question, so exactly one question is recorded and all three files hold the text.
TEST_P(Documents, AnsweringAllSavesTheRestWithoutAsking)
{
  for (const char* name : {"1.txt", "2.txt", "3.txt"})
    F.ModifiedDocument(QStringLiteral("saved"), QLatin1String(name));
  TScriptedAnswers answers({mrAll});
  EXPECT_TRUE(W().CloseAllDocuments());
  EXPECT_EQ(answers.Asked.size(), 1u);
  for (const char* name : {"1.txt", "2.txt", "3.txt"})
    EXPECT_EQ(F.Folder.Read(QLatin1String(name)), QByteArray("saved")) << name;
}

TEST_P(Documents, CancelStopsCloseAllAndKeepsTheRestOpen)
{
  F.ModifiedDocument(QStringLiteral("one"), QStringLiteral("1.txt"));
  F.ModifiedDocument(QStringLiteral("two"), QStringLiteral("2.txt"));
  const int before = W().DocumentCount();
  // The newest document is asked about first: "two" gets No and is closed, then "one" gets Cancel,
  // which ends the run. What was closed before the Cancel is not brought back.
  TScriptedAnswers answers({mrNo, mrCancel});
  EXPECT_FALSE(W().CloseAllDocuments());
  EXPECT_EQ(W().DocumentCount(), before - 1) << "the document answered No is closed";
  EXPECT_TRUE(Texts(W()).contains(QStringLiteral("one")));
}

TEST_P(Documents, ADocumentWhoseSaveIsCancelledIsNotClosed)
{
  // Without a file name the document needs the save dialog. SaveAsNames is still empty, which the
  // fixture treats as a cancelled dialog, so Yes to the question does not lead to a save and the
  // document has to stay open.
  F.ModifiedDocument(QStringLiteral("unsaved work"));
  TScriptedAnswers answers({mrYes});
  EXPECT_FALSE(W().CloseAllDocuments()) << "the save dialog was cancelled";
  EXPECT_TRUE(Texts(W()).contains(QStringLiteral("unsaved work")));

  F.SaveAsNames = {F.Folder.Path(QStringLiteral("kept.txt"))};
  // The first Yes is used up by the failed attempt, so the second CloseAllDocuments needs an
  // answer of its own.
  answers.Add(mrYes);
  EXPECT_TRUE(W().CloseAllDocuments());
  EXPECT_EQ(F.Folder.Read(QStringLiteral("kept.txt")), QByteArray("unsaved work"));
}

// Frames move between the two hosts and are not rebuilt: the same pointer has to be found at index
// 2 afterwards, with its text, caret and modified state.
TEST_P(Documents, SwitchingTheViewKeepsTextStateAndCaret)
{
  F.ModifiedDocument(QStringLiteral("first"), QStringLiteral("1.txt"));
  TEditorFrame* second = F.ModifiedDocument(QStringLiteral("second\nline"));
  second->EditorMaster()->SetCaretPos({2, 1});
  // Edits the start-up document without activating it, so all three documents hold text and the
  // second frame is still the active one at the switch.
  W().Documents(0)->EditorMaster()->InsertText(QStringLiteral("start "));
  const QStringList texts = Texts(W());

  W().SetMDIView(!GetParam());
  EXPECT_EQ(W().MDIView(), !GetParam());
  EXPECT_EQ(Texts(W()), texts);
  EXPECT_EQ(W().DocumentCount(), 3);
  EXPECT_EQ(W().Documents(2), second);
  EXPECT_TRUE(second->Modified());
  EXPECT_EQ(second->EditorMaster()->CaretPos(), (TPoint{2, 1}));
  EXPECT_EQ(W().ActiveFrame(), second);
  EXPECT_EQ(W().ActiveEditor(), second->EditorMaster());
  // isVisibleTo asks whether the widget would show if the window did, so the check does not depend
  // on the window being on screen. Exactly one of the two hosts may be visible.
  EXPECT_EQ(W().MdiArea()->isVisibleTo(&W()), !GetParam());
  EXPECT_EQ(W().PageControl()->isVisibleTo(&W()), GetParam());

  // Switching back runs the other direction too, so each parameter value covers both ways.
  W().SetMDIView(GetParam());
  EXPECT_EQ(Texts(W()), texts);
}

TEST_P(Documents, HostCaptionsCarryTheTitle)
{
  TEditorFrame* frame = F.ModifiedDocument(QStringLiteral("x"), QStringLiteral("cap.txt"));
  // The caption lives in a different place in each view: on the MDI child that is the frame's
  // parent, or on the frame's tab. It is looked up again at every call, so the check after the
  // save reads the current caption.
  const auto caption = [&] {
    return GetParam() ? frame->parentWidget()->windowTitle()
                      : W().PageControl()->tabText(W().PageControl()->indexOf(frame));
  };
  // The asterisk marks unsaved changes and goes away with the save.
  EXPECT_EQ(caption(), QStringLiteral("cap.txt*"));
  ASSERT_TRUE(W().SaveDocument(frame, false));
  EXPECT_EQ(caption(), QStringLiteral("cap.txt"));
  EXPECT_EQ(W().ApplicationTitle(), QStringLiteral("cap.txt"));
}

TEST_P(Documents, StatusBarShowsCaretModifiedAndMode)
{
  TEditorFrame* frame = F.ModifiedDocument(QStringLiteral("ab\ncd"));
  frame->EditorMaster()->SetCaretPos({1, 1});
  EXPECT_EQ(W().StatusPanel(0)->text(), QStringLiteral("  2: 2 (4)"));
  EXPECT_EQ(W().StatusPanel(1)->text(), QStringLiteral("Modified"));
  EXPECT_EQ(W().StatusPanel(2)->text(), QStringLiteral("Insert"));
  frame->EditorMaster()->SetReplaceMode(true);
  EXPECT_EQ(W().StatusPanel(2)->text(), QStringLiteral("Overwrite"));
  frame->SetModifiedState(false);
  EXPECT_EQ(W().StatusPanel(1)->text(), QString());
  // After a tab the column is where the caret stands on the screen.
  frame->EditorMaster()->TabList()->SetAsString(QStringLiteral("4"));
  frame->EditorMaster()->SetText(QStringLiteral("\tx"));
  frame->EditorMaster()->SetCaretPos({1, 0});
  // With tab stops every 4 columns the tab fills columns 1 to 4, so the caret behind it stands in
  // column 5, although its offset in the text is just 1.
  EXPECT_EQ(W().StatusPanel(0)->text(), QStringLiteral("  1: 5 (1)"));
}

// Runs each Documents test for both views. The name function puts Tabs or Mdi at the end of the
// test name, so a failure tells which view it belongs to.
INSTANTIATE_TEST_SUITE_P(Views, Documents, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Mdi" : "Tabs"; });

TEST(DocumentSet, ClosingTheLastTabLeavesAFreshDocument)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  TEditorFrame* only = f.ModifiedDocument(QStringLiteral("x"));
  // The start-up document goes first, which leaves the modified one as the last. Closing that has
  // to put a new untitled document in its place and make its editor the active one.
  f.Window->CloseDocument(f.Window->Documents(0));
  f.Window->CloseDocument(only);
  ASSERT_EQ(f.Window->DocumentCount(), 1);
  EXPECT_TRUE(f.Window->Documents(0)->IsUntitled());
  EXPECT_FALSE(f.Window->Documents(0)->Modified());
  EXPECT_EQ(f.Window->ActiveEditor(), f.Window->Documents(0)->EditorMaster());
}

TEST(DocumentSet, CloseCommandAsksWithoutAllAndCancelKeeps)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  f.ModifiedDocument(QStringLiteral("x"), QStringLiteral("c.txt"));
  // The command is triggered through its action, as the menu would do it. ModifiedDocument has
  // made c.txt the active document, so that is the one to be closed.
  QAction* close = f.Window->Action(QStringLiteral("actClose"));
  {
    TScriptedAnswers answers({mrCancel});
    close->trigger();
    ASSERT_EQ(answers.Asked.size(), 1u);
    // Closing a single document has no rest for All to apply to, so the button must not be
    // offered, unlike in CloseAllDocuments.
    EXPECT_FALSE(answers.Asked[0].Buttons.testFlag(mbAll));
  }
  EXPECT_EQ(f.Window->DocumentCount(), 2);
  TScriptedAnswers answers({mrYes});
  close->trigger();
  EXPECT_EQ(f.Window->DocumentCount(), 1);
  EXPECT_EQ(f.Folder.Read(QStringLiteral("c.txt")), QByteArray("x"));
}

TEST(DocumentSet, MdiChildCloseAsksOnceAndNoLetsItGo)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  f.Window->SetMDIView(true);
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("x"), QStringLiteral("m.txt"));
  QWidget* child = frame->parentWidget();
  {
    TScriptedAnswers answers({mrCancel});
    // close() returns false when the child's close event is refused, so Cancel has to travel from
    // the question back into that event.
    EXPECT_FALSE(child->close());
  }
  EXPECT_EQ(f.Window->DocumentCount(), 2);
  TScriptedAnswers answers({mrNo});
  EXPECT_TRUE(child->close());
  // Closing the child also takes the document out of the window's list. Both steps together may
  // ask just one question.
  EXPECT_EQ(answers.Asked.size(), 1u);
  EXPECT_EQ(f.Window->DocumentCount(), 1);
  EXPECT_NE(f.Window->ActiveEditor(), frame->EditorMaster()) << "the closed child's editor is no longer active";
}

TEST(RecentFiles, NewestFirstAtMostTenWithoutCaseDuplicates)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  // Twelve names go in, /f/0.txt to /f/11.txt, and ten stay. The two oldest, 0 and 1, fall off the
  // end, which leaves 11 at the top and 2 at the bottom.
  for (int i = 0; i < 12; ++i)
    f.Window->AddToRecent(QStringLiteral("/f/%1.txt").arg(i));
  ASSERT_EQ(f.Window->MRU().size(), TSyntEditMain::kMaxRecent);
  EXPECT_EQ(f.Window->MRU().first(), QStringLiteral("/f/11.txt"));
  EXPECT_EQ(f.Window->MRU().last(), QStringLiteral("/f/2.txt"));

  // The same name in other letters replaces the old entry, so the size stays at the limit. The new
  // spelling is the one that is kept, and it moves to the top.
  f.Window->AddToRecent(QStringLiteral("/F/5.TXT"));
  EXPECT_EQ(f.Window->MRU().size(), TSyntEditMain::kMaxRecent);
  EXPECT_EQ(f.Window->MRU().first(), QStringLiteral("/F/5.TXT"));
  EXPECT_EQ(f.Window->MRU().count(QStringLiteral("/f/5.txt")), 0);

  const QList<QAction*> items = f.Window->ReopenMenu()->actions();
  ASSERT_EQ(items.size(), TSyntEditMain::kMaxRecent);
  // Menu items follow the list order and are numbered from 1. Moving entry 5 to the top does not
  // push out the last entry, so /f/2.txt is still number 10.
  EXPECT_EQ(items[0]->text(), QStringLiteral("1./F/5.TXT"));
  EXPECT_EQ(items[9]->text(), QStringLiteral("10./f/2.txt"));
  EXPECT_TRUE(f.Window->ReopenMenu()->menuAction()->isVisible());
}

TEST(RecentFiles, ReopeningMovesTheFileToTheTop)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  // With an empty list the submenu has nothing to offer and is hidden.
  EXPECT_FALSE(f.Window->ReopenMenu()->menuAction()->isVisible());
  f.Folder.Write(QStringLiteral("a.txt"), "a");
  f.Folder.Write(QStringLiteral("b.txt"), "b");
  f.Window->OpenFile(f.Folder.Path(QStringLiteral("a.txt")), 0);
  f.Window->OpenFile(f.Folder.Path(QStringLiteral("b.txt")), 0);
  ASSERT_EQ(f.Window->MRU().first(), f.Folder.Path(QStringLiteral("b.txt")));
  // Document 0 is a.txt, which had taken over the start-up document. It is closed first so that
  // reopening loads it from disk; if it were still open, the window would ask whether to reload
  // it.
  f.Window->CloseDocument(f.Window->Documents(0));
  // b.txt was opened last and is item 0, so item 1 is a.txt.
  f.Window->ReopenMenu()->actions()[1]->trigger();
  EXPECT_EQ(f.Window->MRU().first(), f.Folder.Path(QStringLiteral("a.txt")));
  EXPECT_EQ(f.Window->ActiveFrame()->EditorMaster()->Text(), QStringLiteral("a"));
}

TEST(DocumentSet, DroppedFilesOpenOneByOneAndABadOneIsLeftOut)
{
  TMainWindowFixture f;
  f.Window->show();
  f.Folder.Write(QStringLiteral("d1.txt"), "one");
  f.Folder.Write(QStringLiteral("d2.txt"), "two");
  QMimeData files;
  // The missing file stands between two good ones, so the test fails if the error ends the loop.
  // d1.txt takes over the start-up document and d2.txt gets a new one, which makes two.
  files.setUrls({QUrl::fromLocalFile(f.Folder.Path(QStringLiteral("d1.txt"))),
                 QUrl::fromLocalFile(f.Folder.Path(QStringLiteral("missing.txt"))),
                 QUrl::fromLocalFile(f.Folder.Path(QStringLiteral("d2.txt")))});
  // Qt delivers a drop after an accepted drag enter, so both events are sent by hand in that
  // order.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
  QCoreApplication::sendEvent(f.Window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
  QCoreApplication::sendEvent(f.Window.get(), &drop);
  ASSERT_EQ(f.Window->DocumentCount(), 2);
  EXPECT_EQ(f.Window->Documents(0)->EditorMaster()->Text(), QStringLiteral("one"));
  EXPECT_EQ(f.Window->Documents(1)->EditorMaster()->Text(), QStringLiteral("two"));

  // A name that is not UTF-8 arrives percent-encoded byte for byte.
  const QByteArray raw = QFile::encodeName(f.Folder.Path(QStringLiteral("caf"))) + "\xE9.txt";
  {
    QFile file;
    // fopen takes the raw bytes, where QFile's own open would encode a QString. AutoCloseHandle
    // makes QFile close the handle, and the block ends before the drop so that the text is on disk
    // by then.
    ASSERT_TRUE(file.open(::fopen(raw.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    file.write("three");
  }
  QMimeData other;
  // Slashes are exempt from the encoding so that the path keeps its parts; the odd byte becomes
  // %E9. The encoded text is plain ASCII, so reading it as Latin-1 changes nothing.
  other.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(raw.toPercentEncoding("/")))});
  QDragEnterEvent enterOther(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, {});
  QCoreApplication::sendEvent(f.Window.get(), &enterOther);
  QDropEvent dropOther(QPointF(5, 5), Qt::CopyAction, &other, Qt::LeftButton, {});
  QCoreApplication::sendEvent(f.Window.get(), &dropOther);
  ASSERT_EQ(f.Window->DocumentCount(), 3);
  EXPECT_EQ(f.Window->Documents(2)->EditorMaster()->Text(), QStringLiteral("three"));
  ::unlink(raw.constData());
}

TEST(DocumentSet, FilesDroppedOnAnEditorReachTheWindow)
{
  TMainWindowFixture f;
  f.Window->show();
  f.Folder.Write(QStringLiteral("over.txt"), "over");
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(f.Folder.Path(QStringLiteral("over.txt")))});
  // The events go to the editor's viewport, the widget under the mouse in real use, and not to the
  // window. The file then opens in the untouched start-up document, so the count stays 1.
  QWidget* viewport = f.Window->Documents(0)->EditorMaster()->viewport();
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, {});
  QCoreApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted()) << "the editor passes data without text on";
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, {});
  QCoreApplication::sendEvent(viewport, &drop);
  EXPECT_EQ(f.Window->ActiveFrame()->EditorMaster()->Text(), QStringLiteral("over"));
  EXPECT_EQ(f.Window->DocumentCount(), 1);
}

TEST(DocumentSet, RightPressOnATabActivatesIt)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* first = f.Window->Documents(0);
  f.Window->NewDocument();
  QTabBar* bar = f.Window->PageControl()->tabBar();
  // QTabBar itself changes tabs on the left button, so the window has to handle the right press.
  // NewDocument made the second tab active, which lets the change to tab 0 be seen.
  QTest::mousePress(bar, Qt::RightButton, {}, bar->tabRect(0).center());
  EXPECT_EQ(f.Window->ActiveFrame(), first);
  EXPECT_EQ(f.Window->ActiveEditor(), first->EditorMaster());
}

TEST(DocumentSet, SaveAsNamesTheDocumentAndEntersTheRecentList)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("text"));
  f.SaveAsNames = {f.Folder.Path(QStringLiteral("named.txt"))};
  ASSERT_TRUE(f.Window->SaveDocument(frame, false)) << "an untitled document is always saved as";
  EXPECT_EQ(frame->FileName(), f.Folder.Path(QStringLiteral("named.txt")));
  EXPECT_EQ(f.Window->MRU().first(), frame->FileName());
  // The one scripted name was used by the first save. Passing true asks for a name even though the
  // document now has one, and with no name left the dialog counts as cancelled.
  EXPECT_FALSE(f.Window->SaveDocument(frame, true)) << "a cancelled dialog saves nothing";
}

// Save All tries every modified document, however many fail, and names
// every failure in one message.
TEST(DocumentSet, SaveAllTriesEveryDocumentAndReportsAllFailures)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  ASSERT_TRUE(QDir(f.Folder.Path(QString())).mkpath(QStringLiteral("gone")));
  f.Folder.Write(QStringLiteral("gone/a.txt"), "");
  f.Folder.Write(QStringLiteral("gone/c.txt"), "");
  f.Folder.Write(QStringLiteral("b.txt"), "");
  // The documents are opened in the order a, b, c, so the one that can be saved lies between two
  // that cannot, whichever end the saving starts from.
  TEditorFrame* a = f.Window->OpenFile(f.Folder.Path(QStringLiteral("gone/a.txt")), 0);
  a->EditorMaster()->InsertText(QStringLiteral("a"));
  TEditorFrame* b = f.Window->OpenFile(f.Folder.Path(QStringLiteral("b.txt")), 0);
  b->EditorMaster()->InsertText(QStringLiteral("b"));
  TEditorFrame* c = f.Window->OpenFile(f.Folder.Path(QStringLiteral("gone/c.txt")), 0);
  c->EditorMaster()->InsertText(QStringLiteral("c"));
  // Their folder goes: neither can be written.
  ASSERT_TRUE(QDir(f.Folder.Path(QStringLiteral("gone"))).removeRecursively());

  TCapturedErrors errors;
  EXPECT_FALSE(f.Window->SaveAllDocuments());
  EXPECT_EQ(f.Folder.Read(QStringLiteral("b.txt")), QByteArray("b")) << "the one between the failures was saved";
  EXPECT_FALSE(b->Modified());
  EXPECT_TRUE(a->Modified());
  EXPECT_TRUE(c->Modified());
  // Two failures have to arrive as one message that names both files, not as a message for each.
  ASSERT_EQ(errors.Messages.size(), 1);
  EXPECT_TRUE(errors.Messages[0].contains(QLatin1String("a.txt"))) << errors.Messages[0].toStdString();
  EXPECT_TRUE(errors.Messages[0].contains(QLatin1String("c.txt"))) << errors.Messages[0].toStdString();
}

// The zoom box shows the active editor's zoom, also after a zoom made in
// the editor itself.
TEST(DocumentSet, TheZoomBoxFollowsTheEditorsZoom)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("x"));
  f.Window->SetActiveEditor(frame->EditorMaster());
  auto* zoom = f.Window->findChild<TZoomBox*>(QStringLiteral("ZoomCombo"));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->Items(), (QStringList{"50", "75", "100", "150", "200", "400"}));
  int told = 0;
  frame->EditorSlave()->OnZoom = [&](TCustomSyntaxMemo*) { ++told; };
  frame->EditorMaster()->SetZoom(150);
  EXPECT_EQ(zoom->Text(), QStringLiteral("150 %"));
  // OnZoom belongs to one editor: the counter hangs on the slave, so the master's change to 150
  // above does not count and this one does.
  frame->EditorSlave()->SetZoom(200);
  EXPECT_EQ(told, 1) << "OnZoom fires once per change";
  frame->EditorSlave()->SetZoom(200);
  EXPECT_EQ(told, 1) << "no change, no event";
  EXPECT_EQ(zoom->Text(), QStringLiteral("150 %")) << "the slave is not the active editor";

  // Typed text: at least two leading digits zoom, anything else keeps the
  // zoom; the box shows the editor's zoom again either way.
  const struct {
    const char* Typed;
    int Zoom;
  } cases[] = {{"75%", 75}, {"5", 75}, {"abc", 75}, {"120 percent", 120}, {"", 120}};
  for (const auto& c : cases) {
    zoom->ReplaceAll(QLatin1String(c.Typed));
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_EQ(frame->EditorMaster()->Zoom(), c.Zoom) << c.Typed;
    EXPECT_EQ(zoom->Text(), QStringLiteral("%1 %").arg(frame->EditorMaster()->Zoom())) << c.Typed;
  }
  // Leaving the box applies what was typed.
  zoom->ReplaceAll(QStringLiteral("200"));
  // Calls the method directly with the typed text instead of moving the focus.
  zoom->ApplyZoom(zoom->Text());
  EXPECT_EQ(frame->EditorMaster()->Zoom(), 200);
  // Fourteen digits would not fit an int, so the value is capped at nine nines, which does.
  EXPECT_EQ(TZoomBox::ZoomOf(QStringLiteral("99999999999999")), 999999999) << "long digit runs do not overflow";
  // An item chosen from the list zooms at once.
  zoom->DropDown();
  ASSERT_TRUE(zoom->IsDroppedDown());
  // Row 1 of the list is "75". The editor stands at 200 before, so the choice makes a visible
  // change.
  zoom->DropDownList()->List()->setCurrentRow(1);
  zoom->DropDownList()->CloseUp(true);
  EXPECT_EQ(frame->EditorMaster()->Zoom(), 75);
  EXPECT_EQ(zoom->Text(), QStringLiteral("75 %"));
}

// Every editor's context menu has the bookmark submenus: each item shows
// its bookmark's image and state and toggles or jumps to it.
TEST(DocumentSet, TheEditorMenuTogglesAndGoesToBookmarks)
{
  TMainWindowFixture f;
  f.Window->show();
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("one\ntwo\nthree"));
  TSyntaxMemo* editor = frame->EditorMaster();
  editor->SetCaretPos({0, 2});
  editor->ExecCommand(smToggleBookmark0 + 3);
  // Sends the event a right click would cause and then finds the submenu by its object name. The
  // call has to come back with the menu still there, because the test goes on to trigger items in
  // it.
  const auto openMenu = [&] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 5), editor->mapToGlobal(QPoint(40, 5)));
    QApplication::sendEvent(editor->viewport(), &event);
    return editor->findChild<QMenu*>(QStringLiteral("ToggleBookmarksMenu"));
  };
  QMenu* toggle = openMenu();
  ASSERT_NE(toggle, nullptr);
  ASSERT_EQ(toggle->actions().size(), 10);
  EXPECT_TRUE(toggle->actions()[3]->isChecked());
  EXPECT_FALSE(toggle->actions()[4]->isChecked());
  EXPECT_FALSE(toggle->actions()[3]->icon().isNull());
  QMenu* go = editor->findChild<QMenu*>(QStringLiteral("GotoBookmarksMenu"));
  ASSERT_NE(go, nullptr);
  EXPECT_FALSE(go->actions()[4]->isEnabled()) << "no bookmark 4 to go to";
  editor->SetCaretPos({0, 0});
  go->actions()[3]->trigger();
  EXPECT_EQ(editor->CaretPos().Y, 2);
  editor->SetCaretPos({0, 1});
  toggle->actions()[4]->trigger();
  EXPECT_GE(editor->Bookmarks().GetBookmark(4), 0);
  toggle->parentWidget()->close();
}

// User ranges in every document's editors name the program's user styles.
TEST(DocumentSet, UserRangesFindTheProgramsUserStyles)
{
  TMainWindowFixture f;
  f.Window->show();
  auto* style = static_cast<TSyntaxFormat*>(f.Window->SyntStyles()->Styles()->Add());
  style->SetDisplayName(QStringLiteral("Mine"));
  TEditorFrame* frame = f.Window->NewDocument();
  // Both editors of the frame have to find the very object that was added to the window's styles,
  // not an equal copy.
  for (TSyntaxMemo* editor : {frame->EditorMaster(), frame->EditorSlave()})
    EXPECT_EQ(editor->UserRanges()->FindStyle(QStringLiteral("Mine")), style);
}

TEST(DocumentFiles, BadBytesOpenWithANoteAndComeBackUnchanged)
{
  // The lengths are given because the UTF-16 bytes contain zeros, which would end a C string
  // early. In the first case EF before "ve" is not a valid UTF-8 sequence. In the second the text
  // ends on a lone byte, half of a UTF-16 unit.
  const struct
  {
    const char* Name;
    QByteArray Bytes;
    const char* Encoding;
  } cases[] = {
    {"bom.txt", QByteArray("\xEF\xBB\xBFna\xEFve  \r\nend", 15), "UTF-8"},
    {"odd.txt", QByteArray("\xFF\xFEx\0 \0\n\0z", 9), "UTF-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainWindowFixture f;
    f.Window->StartUp();
    f.Folder.Write(QLatin1String(c.Name), c.Bytes);
    TEditorFrame* frame = f.Window->OpenFile(f.Folder.Path(QLatin1String(c.Name)), 0);
    ASSERT_NE(frame, nullptr);
    const QString note = f.Window->statusBar()->currentMessage();
    EXPECT_TRUE(note.contains(QLatin1String(c.Name)) && note.contains(QLatin1String(c.Encoding))) << note.toStdString();
    // An edit elsewhere, then a save with the program's own options:
    // trailing blanks and the bad bytes stay, and so does the history.
    frame->EditorMaster()->SetCaretPos({0, 0});
    frame->EditorMaster()->InsertText(QStringLiteral("A"));
    ASSERT_TRUE(f.Window->SaveDocument(frame, false));
    QByteArray expected = c.Bytes;
    // The caret at the start of the text lies behind the byte order mark, so A is expected at byte
    // 3 for UTF-8 and at byte 2 for UTF-16, where it takes two bytes, low byte first.
    expected.insert(c.Bytes.startsWith("\xEF") ? 3 : 2, c.Bytes.startsWith("\xEF") ? QByteArray("A") : QByteArray("A\0", 2));
    EXPECT_EQ(f.Folder.Read(QLatin1String(c.Name)), expected);
    EXPECT_TRUE(frame->EditorMaster()->CanUndo());
  }
}

TEST(DocumentFiles, PipesAndDevicesAreRefusedAtOpenAndSave)
{
  TMainWindowFixture f;
  f.Window->StartUp();
  const QString fifo = f.Folder.Path(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Nobody writes into the pipe: an open that waited would never return.
  for (const QString& name : {fifo, QStringLiteral("/dev/zero")}) {
    // A try block and not EXPECT_THROW, because the message is checked as well. /dev/zero is the
    // opposite of the silent pipe: reading it to the end would not finish.
    try {
      f.Window->OpenFile(name, 0);
      ADD_FAILURE() << name.toStdString() << " was opened";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("It is not a regular file"))) << e.what();
    }
    EXPECT_EQ(f.Window->DocumentCount(), 1);
    EXPECT_TRUE(f.Window->Documents(0)->IsUntitled());
  }

  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("text"));
  // The pipe is now picked as the target of a save. The error has to name it, and the document has
  // to stay modified.
  f.SaveAsNames = {fifo};
  TCapturedErrors errors;
  EXPECT_FALSE(f.Window->SaveDocument(frame, true));
  ASSERT_EQ(errors.Messages.size(), 1);
  EXPECT_TRUE(errors.Messages[0].contains(fifo)) << errors.Messages[0].toStdString();
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
  // The pipe has to be a pipe still; a save that put a new file in its place would have turned it
  // into a regular one.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(frame->Modified());
}
