// Our documents opened by other programs: an RTF reader must find the
// text, an HTML checker must find no errors. Each test is skipped when its
// program is not installed.
#include "znExportFixture.h"
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::ExportFixture;

struct TOutput { int ExitCode; QString Out; QString Err; };

TOutput RunProgram(const QString& program, const QStringList& arguments)
{
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000))
    return {-1, {}, QStringLiteral("did not finish")};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Braces, backslashes, tabs, Latin-1 and wider characters, hidden text.
const QString kSample = QStringLiteral(u"int x = 12; // {set} a\\b\ttab #secret caf\u00E9 \u20AC \uD55C\nnext line @end");

QString SaveExport(TPlainTextSyntExport& exporter, ExportFixture& f, const QTemporaryDir& dir, const char* name)
{
  f.SetText(kSample);
  exporter.SetSource(f.Adapter());
  exporter.SetExportType(etAllText);
  const QString file = dir.filePath(QString::fromLatin1(name));
  exporter.SaveToFile(file);
  return file;
}

TEST(ExportReaders, PandocReadsTheRtfText)
{
  const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
  if (pandoc.isEmpty())
    GTEST_SKIP() << "pandoc is not installed";
  QTemporaryDir dir;
  ExportFixture f;
  TRTFSyntExport exporter;
  const QString file = SaveExport(exporter, f, dir, "sample.rtf");
  const TOutput out = RunProgram(pandoc, {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("plain"), file});
  ASSERT_EQ(out.ExitCode, 0) << out.Err.toStdString();
  for (const char16_t* piece : {u"int x = 12; // {set} a\\b", u"tab", u"caf\u00E9 \u20AC \uD55C", u"next line @end"})
    EXPECT_TRUE(out.Out.contains(QString::fromUtf16(piece))) << out.Out.toStdString();
  EXPECT_FALSE(out.Out.contains(QStringLiteral("secret")));
}

TEST(ExportReaders, TidyFindsNoErrorsInTheHtml)
{
  const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
  if (tidy.isEmpty())
    GTEST_SKIP() << "tidy is not installed";
  QTemporaryDir dir;
  ExportFixture f;
  THTMLSyntExport exporter;
  const QString file = SaveExport(exporter, f, dir, "sample.html");
  const TOutput out = RunProgram(tidy, {QStringLiteral("-errors"), QStringLiteral("-quiet"), file});
  // Exit code 2 means errors; 1 only warnings (the page has no title and
  // repeats span ids).
  EXPECT_LT(out.ExitCode, 2) << out.Err.toStdString();
  for (const QString& line : out.Err.split(QLatin1Char('\n'))) {
    if (line.contains(QStringLiteral("Error:"))) {
      EXPECT_TRUE(line.contains(QStringLiteral("DOCTYPE"), Qt::CaseInsensitive)) << line.toStdString();
    }
  }
}

} // namespace
} // namespace zn
