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
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZN_EDIT_PATH), arguments);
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
