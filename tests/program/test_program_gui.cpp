/*
 * Starts the built program as a separate process, or a main window inside the test, and checks how
 * the two meet. The command-line answers must work without a display. For the single-instance
 * tests the window here plays the running instance and the child process the second start, so this
 * process must go on handling events while the child runs. The last test hands text to the window
 * directly and checks what it is willing to open.
 */
#include "main.h"
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Runs the program with the arguments and no display of any kind.
struct TRun { int ExitCode; QString Output; };

TRun RunHeadless(const QStringList& arguments)
{
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Qt cannot start a GUI application on a platform plugin that does not exist. A proper answer
  // therefore shows that the options are handled before any such start.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZN_EDIT_PATH), arguments);
  // A program that has not ended within ten seconds gives exit code -1 and no output, which fails
  // the checks of the caller.
  if (!process.waitForFinished(10000))
    return {-1, {}};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

} // namespace

TEST(Program, AnswersVersionAndHelpWithoutADisplay)
{
  const TRun version = RunHeadless({QStringLiteral("--version")});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Output.trimmed(), QStringLiteral("Zenobar Syntax Editor " ZN_PROJECT_VERSION));
  const TRun help = RunHeadless({QStringLiteral("--help")});
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Output.startsWith(QStringLiteral("Usage: zn_edit [FILE [r]]"))) << help.Output.toStdString();
}

TEST(Program, MainWindowCarriesTheEditorCaption)
{
  zn::TSyntEditMain window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zenobar syntax (unicode) editor"));
}

#include "EditFrm.h"
#include "services/znSingleInst.h"
#include "znProgramTestKit.h"
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Runs the program while this process keeps answering its own events:
// the running instance lives here.
int RunBesideTheWindow(QProcess& process, const QStringList& arguments)
{
  process.start(QStringLiteral(ZN_EDIT_PATH), arguments);
  QElapsedTimer clock;
  clock.start();
  // Waits in steps of 10 ms and handles events in between. One long wait would block the window in
  // this process, and the child would get no answer from it.
  while (!process.waitForFinished(10)) {
    QCoreApplication::processEvents();
    if (clock.elapsed() > 20000) {
      // After 20 seconds the child is killed, and the second wait lets it end before its QProcess
      // is destroyed. The -1 fails the caller's check for 0.
      process.kill();
      process.waitForFinished();
      return -1;
    }
  }
  return process.exitCode();
}

} // namespace

TEST(Program, SecondStartHandsItsFileToTheRunningInstance)
{
  using namespace zn::testing;
  TMainWindowFixture f;
  TProgramFolder runtime; // private to the user, as a runtime folder must be
  // Both sides must meet in the same folder. The window is told here, and the child gets the same
  // path through XDG_RUNTIME_DIR.
  f.Window->SingleInstance()->SetSocketDirectory(runtime.Path(QString()));
  // False means that the window found nobody to hand over to and goes on as the running instance.
  // It must be in place before the child starts.
  ASSERT_FALSE(f.Window->StartSingleInstance({}));
  f.Window->show();
  f.Folder.Write(QStringLiteral("handed.txt"), "handed over");

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.Path(QString()));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  // A relative name: the whole path has to travel.
  second.setWorkingDirectory(f.Folder.Path(QString()));
  EXPECT_EQ(RunBesideTheWindow(second, {QStringLiteral("handed.txt")}), 0);

  zn::TEditorFrame* frame = f.Window->ActiveFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->FileName(), f.Folder.Path(QStringLiteral("handed.txt")));
  EXPECT_EQ(f.Window->DocumentCount(), 1) << "the untitled start-up document was reused";

  // Without a parameter the running instance only comes to the front.
  QProcess third;
  third.setProcessEnvironment(environment);
  EXPECT_EQ(RunBesideTheWindow(third, {}), 0);
  EXPECT_EQ(f.Window->DocumentCount(), 1);
}

TEST(Program, HandedTextIsOnlyEverOpenedAsAWholeFileName)
{
  using namespace zn::testing;
  TMainWindowFixture f;
  // Opens the untitled start-up document without showing the window, which is why the counts below
  // begin at one.
  f.Window->StartUp();
  f.Folder.Write(QStringLiteral("x.txt"), "x");
  TCapturedErrors errors;
  struct TCase { QString Text; int Documents; int Errors; };
  // Errors are counted over all rows, not per row. The 1 in the last row is still the report about
  // missing.txt. Its document count stays at one because x.txt takes the place of the untitled
  // document.
  const TCase cases[] = {
    {QString(), 1, 0},
    {QStringLiteral("x.txt"), 1, 0},                              // relative: not ours to resolve
    {QStringLiteral("rm -rf ~; x.txt"), 1, 0},                    // nothing is run
    {f.Folder.Path(QStringLiteral("missing.txt")), 1, 1},         // reported, nothing opened
    {f.Folder.Path(QStringLiteral("x.txt")), 1, 1},
  };
  for (const TCase& c : cases) {
    bool accept = true;
    // The text is passed in directly, without a second process. Text that opens nothing is still
    // accepted, so accept must stay true in all rows.
    f.Window->SingleInstance()->AcceptInstInfo(f.Window->SingleInstance(), c.Text, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(f.Window->DocumentCount(), c.Documents) << c.Text.toStdString();
    EXPECT_EQ(errors.Messages.size(), c.Errors) << c.Text.toStdString();
  }
  EXPECT_EQ(f.Window->ActiveFrame()->FileName(), f.Folder.Path(QStringLiteral("x.txt")));
}
