// Crash recovery and hot exit: copies of modified documents in the
// recovery folder, what the next start makes of them, and a program that
// is really killed.
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "main.h"
#include "syntax/znSyntTextSource.h"
#include "znProgramTestKit.h"
#include "znRecovery.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TMainWindowFixture;
using testing::TProgramFolder;
using testing::TScriptedAnswers;

// Copies TextLength() characters from the start of the text store's view, so comparisons cover
// exactly the document's text, without going through an editor widget.
QString TextOf(const TEditorFrame* frame)
{
  const TSyntMemoStrings& lines = frame->TextSource()->Lines();
  return lines.TextView().Mid(0, lines.TextLength());
}

// Session folders with at least one file besides the lock.
int SessionsWithCopies(const QString& folder)
{
  // A folder that does not exist lists no sessions and gives 0, so callers need not check for it
  // first.
  int count = 0;
  for (const QString& session : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QStringList files = QDir(QDir(folder).filePath(session)).entryList(QDir::Files);
    // The bool adds 0 or 1: a session holding three .text copies still counts once, and one
    // holding just its lock adds nothing.
    count += std::any_of(files.begin(), files.end(), [](const QString& f) { return f.endsWith(QLatin1String(".text")); });
  }
  return count;
}

// Runs the event loop while it waits, because the recovery timer can fire only from there. The
// condition is tested before the first round and once more after the last, so a result that
// arrives in the final 20 ms slice still counts. It is called many times and must not change what
// it tests.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// The recovery folder of this test run (the test main points
// XDG_STATE_HOME at a folder of its own).
QString RecoveryFolder() { return TRecoveryManager::DefaultFolder(); }

TEST(Recovery, ACopyFollowsTheModifiedTextAndGoesWhenSavedOrClosed)
{
  TMainWindowFixture f;
  f.Window->show();
  TRecoveryManager* recovery = f.Window->Recovery();
  // With a rest of 20 ms the copy is due far inside the 5000 ms that WaitFor allows by default.
  recovery->RestMs = 20;
  TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("abc"), QStringLiteral("a.txt"));
  const QString session = recovery->SessionFolder();
  ASSERT_FALSE(session.isEmpty());
  // The copy is written from the event loop, not by the edit itself, hence the wait. The count
  // covers the whole recovery folder, so a session left by another test would break it as well.
  ASSERT_TRUE(WaitFor([&] { return SessionsWithCopies(RecoveryFolder()) == 1; }));

  // Saving removes the copy; the next change brings one back.
  ASSERT_TRUE(f.Window->SaveDocument(frame, false));
  // There is no wait here: the copy must already be gone when SaveDocument returns. The same holds
  // for CloseDocument below.
  EXPECT_EQ(SessionsWithCopies(RecoveryFolder()), 0);
  frame->EditorMaster()->InsertText(QStringLiteral("d"));
  ASSERT_TRUE(WaitFor([&] { return SessionsWithCopies(RecoveryFolder()) == 1; }));

  // Closed without saving: the copy goes too.
  f.Window->CloseDocument(frame);
  EXPECT_EQ(SessionsWithCopies(RecoveryFolder()), 0);
}

TEST(Recovery, TheTimerWritesNothingWhenNothingChanged)
{
  TMainWindowFixture f;
  f.Window->show();
  f.Window->Recovery()->RestMs = 10;
  f.Window->NewDocument();
  QCoreApplication::processEvents();
  // A condition that stays false turns WaitFor into a plain pause with running events. 100 ms is
  // ten times RestMs, enough for the timer to come due; the result is of no interest.
  WaitFor([] { return false; }, 100);
  // The folder is compared as a whole list, so a half-written or differently named file fails the
  // test just as a finished copy does.
  EXPECT_EQ(QDir(f.Window->Recovery()->SessionFolder()).entryList(QDir::Files), QStringList{QStringLiteral("lock")});
}

// A killed program leaves its copies; the next start restores them as
// modified documents with their file names, and nothing is written over
// the user's file until they save.
TEST(Recovery, AKilledProgramsDocumentsComeBackByteForByte)
{
  TProgramFolder folder;
  QProcess child;
  // The child's error output goes straight to the test's own, while its standard output stays
  // readable here for the ready line.
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QStringLiteral(ZN_RECOVERY_HELPER), {folder.Path(QString())});
  ASSERT_TRUE(child.waitForStarted(10000));
  ASSERT_TRUE(child.waitForReadyRead(60000)) << "the program never got ready";
  // The child is killed only after this line has arrived. Killing it earlier could catch it before
  // its copies were written, and the test would then fail by chance.
  ASSERT_EQ(child.readLine().trimmed(), QByteArray("ready"));
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));
  // CrashExit proves that the signal ended the child. A child that had ended normally could have
  // cleaned up its session and would test nothing.
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  // Read after the child is dead and before the new window exists, so the comparison at the end
  // shows what restoring alone did to the file.
  const QByteArray fileBefore = folder.Read(QStringLiteral("notes.txt"));

  std::vector<QString> offered;
  TSyntEditMain window{TProgramFiles(folder.Program())};
  // The hook must be in place before show(), which looks for left sessions and calls it. It has to
  // give restore one flag for each record; here they are set to true, so the three documents come
  // back.
  window.RecoveryDialogHook = [&](const std::vector<TRecoveryRecord>& records, std::vector<bool>& restore) {
    for (const TRecoveryRecord& r : records)
      offered.push_back(r.DisplayName());
    restore.assign(records.size(), true);
    return true;
  };
  window.show();

  // This ends the test on a wrong count, before offered is indexed below.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0], QFileInfo(folder.Path(QStringLiteral("notes.txt"))).absoluteFilePath());
  EXPECT_EQ(offered[1], QStringLiteral("Untitled"));
  ASSERT_EQ(window.DocumentCount(), 3);
  for (int i = 0; i < 3; ++i) {
    TEditorFrame* frame = window.Documents(i);
    // The expected-0 to expected-2 files are not written by this test; they are in the folder the
    // child was given and hold the texts to compare with.
    const QByteArray expected = folder.Read(QStringLiteral("expected-%1").arg(i));
    const QString text = TextOf(frame);
    // Compares the raw UTF-16 units, two bytes for each, so "ab" is four bytes. No conversion
    // takes place that could replace an unpaired surrogate and hide a difference.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), expected) << "document " << i;
    EXPECT_TRUE(frame->Modified()) << "document " << i;
  }
  EXPECT_EQ(window.Documents(0)->FileName(), QFileInfo(folder.Path(QStringLiteral("notes.txt"))).absoluteFilePath());
  EXPECT_TRUE(window.Documents(1)->IsUntitled());
  // 20 * 1024 * 1024 is 20971520 characters, more than 40 MiB as UTF-16, so a large document goes
  // through recovery as well.
  EXPECT_GT(TextOf(window.Documents(2)).size(), 20 * 1024 * 1024);
  EXPECT_EQ(folder.Read(QStringLiteral("notes.txt")), fileBefore);
  // The restored session is gone; the restored texts are copied anew by
  // this program.
  window.Recovery()->Flush();
  // Three copies in one session folder count as 1. The next check counts folders whatever they
  // hold, so an emptied folder of the killed program would be noticed there.
  EXPECT_EQ(SessionsWithCopies(RecoveryFolder()), 1);
  EXPECT_EQ(QDir(RecoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

TEST(Recovery, DiscardLeavesNothingBehind)
{
  TProgramFolder folder;
  QProcess child;
  child.start(QStringLiteral(ZN_RECOVERY_HELPER), {folder.Path(QString())});
  ASSERT_TRUE(child.waitForStarted(10000));
  ASSERT_TRUE(child.waitForReadyRead(60000));
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));

  TSyntEditMain window{TProgramFiles(folder.Program())};
  window.RecoveryDialogHook = [](const std::vector<TRecoveryRecord>& records, std::vector<bool>& restore) {
    // One false flag for each record: the dialog is accepted, but nothing is chosen for restoring.
    restore.assign(records.size(), false);
    return true;
  };
  window.show();
  // With nothing restored the window starts as usual, with a single unmodified document.
  EXPECT_EQ(window.DocumentCount(), 1);
  EXPECT_FALSE(window.Documents(0)->Modified());
  // Only this program's own session is left, holding nothing but its lock.
  const QStringList sessions = QDir(RecoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(sessions.size(), 1);
  EXPECT_EQ(QDir(RecoveryFolder()).filePath(sessions[0]), window.Recovery()->SessionFolder());
}

TEST(Recovery, HotExitReopensEveryDocumentWithoutAQuestion)
{
  TProgramFolder folder;
  folder.Write(QStringLiteral("saved.txt"), "saved text\n");
  {
    TScriptedAnswers none;
    TSyntEditMain window{TProgramFiles(folder.Program())};
    window.show();
    window.SetHotExit(true);
    TEditorFrame* saved = window.OpenFile(folder.Path(QStringLiteral("saved.txt")), 0);
    // The caret is moved away from the start so that the second start can show that its position
    // was kept, not just the file name.
    saved->EditorMaster()->SetCaretPos({3, 0});
    TEditorFrame* modified = window.NewDocument();
    modified->EditorMaster()->InsertText(QStringLiteral("kept \u00fc without asking"));
    // The block ends after this, which destroys the first window before the second one is built on
    // the same folder.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(none.Left(), 0u);
  }
  TScriptedAnswers none;
  TSyntEditMain window{TProgramFiles(folder.Program())};
  bool asked = false;
  // This is an assignment, not a comparison: it records the call and returns true. The hook has to
  // stay unused, since a hot exit restores without asking.
  window.RecoveryDialogHook = [&](const std::vector<TRecoveryRecord>&, std::vector<bool>&) { return asked = true; };
  window.show();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(window.HotExit()) << "the option is a stored setting";
  // Two documents mean that no blank one is added beside the restored ones.
  ASSERT_EQ(window.DocumentCount(), 2);
  EXPECT_EQ(window.Documents(0)->FileName(), QFileInfo(folder.Path(QStringLiteral("saved.txt"))).absoluteFilePath());
  EXPECT_FALSE(window.Documents(0)->Modified());
  EXPECT_EQ(window.Documents(0)->EditorMaster()->CaretPos(), (TPoint{3, 0}));
  EXPECT_TRUE(window.Documents(1)->Modified());
  EXPECT_EQ(TextOf(window.Documents(1)), QStringLiteral("kept \u00fc without asking"));
  // The modified text lives only in the session; the saved file keeps its bytes through both runs.
  EXPECT_EQ(folder.Read(QStringLiteral("saved.txt")), QByteArray("saved text\n"));
}

TEST(Recovery, WithoutHotExitTheCloseQueryAsksAsBefore)
{
  // Declared before the fixture and therefore destroyed after it, so the scripted answers are
  // still there while the window is taken down.
  TScriptedAnswers answers({mrNo});
  TMainWindowFixture f;
  f.Window->show();
  f.ModifiedDocument(QStringLiteral("x"));
  EXPECT_TRUE(f.Window->close());
  EXPECT_EQ(answers.Left(), 0u) << "the question about the modified document was asked";
  EXPECT_EQ(SessionsWithCopies(RecoveryFolder()), 0);
}

TEST(Recovery, AnUnwritableFolderIsReportedAndEditingGoesOn)
{
  QTemporaryDir state;
  // A file where the state folder should be: nothing can be created in it.
  QFile blocker(QDir(state.path()).filePath(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QByteArray previous = qgetenv("XDG_STATE_HOME");
  // Set before the window is built, because the recovery folder is derived from this variable. The
  // inner block destroys the window again before the variable is put back.
  qputenv("XDG_STATE_HOME", QFile::encodeName(blocker.fileName()));
  {
    TMainWindowFixture f;
    f.Window->show();
    EXPECT_TRUE(f.Window->statusBar()->currentMessage().contains(QLatin1String("recovery folder")))
        << f.Window->statusBar()->currentMessage().toStdString();
    TEditorFrame* frame = f.ModifiedDocument(QStringLiteral("still editable"));
    EXPECT_EQ(TextOf(frame), QStringLiteral("still editable"));
    // Nothing is checked after this call: it just has to return although no copy can be written.
    f.Window->Recovery()->Flush();
  }
  qputenv("XDG_STATE_HOME", previous);
}

} // namespace
} // namespace zn
