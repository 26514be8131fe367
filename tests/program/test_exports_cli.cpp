// zn_edit --export: the program's export job with a lexer library of its
// own beside a copy of the program.
#include "znExportFixture.h"
#include "platform/znCodePages.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::BuildExportLexer;
using testing::ExportFixture;

// Two lines with a line break at the end, used both as the program's input file and as the text
// exported in this process, so the two outputs can be compared byte for byte.
const QString kSample = QStringLiteral("ab 12 #hide\n  x<y> @q\n");

// The marker for a file that cannot be opened keeps it apart from an empty one, so a missing
// output shows up in the comparison.
QByteArray ReadFile(const QString& name)
{
  QFile file(name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An ASSERT that fails returns from this helper alone; the calling test records the failure and
// goes on.
void WriteFile(const QString& name, const QByteArray& bytes)
{
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Runs the real program as a process on a sample file, in a temporary folder that is removed with
// the fixture.
class ExportCommandLine : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    Program = FDir.filePath(QStringLiteral("zn_edit"));
    // The program is copied so that the LexLib.LXL written below lies beside it and is the library
    // it loads. That library holds one lexer, Test, for files ending in tst.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZN_EDIT_PATH), Program));
    TSyntaxManager library;
    TLibSyntAnalyzer* lexer = library.AddAnalyzer();
    BuildExportLexer(*lexer);
    lexer->SetLexerName(QStringLiteral("Test"));
    lexer->SetExtentions(QStringLiteral("tst"));
    library.SaveToFile(FDir.filePath(QStringLiteral("LexLib.LXL")));
    Input = Path("sample.tst");
    WriteFile(Input, kSample.toUtf8());
  }

  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

  // Returns the exit code, or -1 when the program did not start, did not finish within 30 seconds
  // or crashed. Errors keeps the error output of the last run that finished.
  int Run(const QStringList& arguments)
  {
    QProcess process;
    process.start(Program, arguments);
    if (!process.waitForFinished(30000))
      return -1;
    Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // What the exporter writes for the sample in this process.
  template <class TExport> QByteArray Expected()
  {
    // The reference is computed and not stored, so a change in an exporter shifts both sides and
    // the test still checks that the program adds nothing of its own.
    ExportFixture f;
    f.SetText(kSample);
    TExport exporter;
    exporter.SetSource(f.Adapter());
    exporter.SetExportType(etAllText);
    TMemoryStream stream;
    exporter.SaveToStream(stream);
    return stream.Data();
  }

  QString Program;
  QString Input;
  QString Errors;

private:
  QTemporaryDir FDir;
};

TEST_F(ExportCommandLine, WritesEachFormatAsTheExporterDoes)
{
  struct Case { const char* Format; QByteArray Expected; };
  const Case cases[] = {
    {"html", Expected<THTMLSyntExport>()},
    {"rtf", Expected<TRTFSyntExport>()},
    {"txt", Expected<TPlainTextSyntExport>()},
  };
  for (const Case& c : cases) {
    const QString out = Path("out");
    ASSERT_EQ(Run({QStringLiteral("--export"), QString::fromLatin1(c.Format), Input, QStringLiteral("-o"), out}), 0)
        << Errors.toStdString();
    EXPECT_EQ(ReadFile(out), c.Expected) << c.Format;
  }
  // txt is the last case, so the file holds its output: the text as it was, with each line break
  // written as CR LF.
  EXPECT_EQ(ReadFile(Path("out")), QByteArray("ab 12 #hide\r\n  x<y> @q\r\n"));
}

TEST_F(ExportCommandLine, LexerByNameHighlightsAnyFile)
{
  const QString other = Path("sample.other");
  WriteFile(other, kSample.toUtf8());
  const QString out = Path("out.html");
  ASSERT_EQ(Run({QStringLiteral("--export"), QStringLiteral("html"), other, QStringLiteral("-o"), out}), 0);
  // The ending "other" belongs to no lexer in the library, so the page has no styled spans. Naming
  // the lexer gives the same output as for sample.tst, and "test" finds "Test" whatever the letter
  // case.
  EXPECT_FALSE(ReadFile(out).contains("<SPAN"));
  ASSERT_EQ(Run({QStringLiteral("--export"), QStringLiteral("html"), other, QStringLiteral("--lexer"), QStringLiteral("test"),
                 QStringLiteral("-o"), out}), 0);
  EXPECT_EQ(ReadFile(out), Expected<THTMLSyntExport>());
}

TEST_F(ExportCommandLine, BadRequestsFailAndLeaveTheOutputAlone)
{
  const QString out = Path("kept.html");
  WriteFile(out, "old");
  // In order: an unknown format, no output name, an unknown lexer and a missing input. Each has to
  // end with exit code 2 and a message, before the existing output file is touched.
  const QStringList cases[] = {
    {QStringLiteral("--export"), QStringLiteral("pdf"), Input, QStringLiteral("-o"), out},
    {QStringLiteral("--export"), QStringLiteral("html"), Input},
    {QStringLiteral("--export"), QStringLiteral("html"), Input, QStringLiteral("--lexer"), QStringLiteral("Nope"), QStringLiteral("-o"), out},
    {QStringLiteral("--export"), QStringLiteral("html"), Path("missing.tst"), QStringLiteral("-o"), out},
  };
  for (const QStringList& arguments : cases) {
    EXPECT_EQ(Run(arguments), 2) << arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Errors.contains(QStringLiteral("zn_edit: "))) << Errors.toStdString();
    EXPECT_EQ(ReadFile(out), QByteArray("old"));
  }
}

} // namespace
} // namespace zn

namespace zn {
namespace {

// The program's own library, assembled beside it by the build.
TEST(ExportShippedLibrary, HighlightsCppWithTheProgramsLexer)
{
  // Starts the program where it was built and not a copy, because here the library beside it is
  // the one under test. Without that library the test is skipped and does not fail.
  const QString program = QStringLiteral(ZN_EDIT_PATH);
  const QString library = QFileInfo(program).dir().filePath(QStringLiteral("LexLib.LXL"));
  if (!QFileInfo::exists(library))
    GTEST_SKIP() << "no lexer library beside the program";
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("sample.cpp"));
  WriteFile(input, "#include <vector>\nint main() {\n  // note\n  return 0;\n}\n");
  const QString out = dir.filePath(QStringLiteral("sample.html"));
  QProcess process;
  process.start(program, {QStringLiteral("--export"), QStringLiteral("html"), input, QStringLiteral("-o"), out});
  ASSERT_TRUE(process.waitForFinished(30000));
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
  const QByteArray page = ReadFile(out);
  EXPECT_TRUE(page.contains("<SPAN id=\"Keyword\">return</span>")) << page.constData();
  EXPECT_TRUE(page.contains("<SPAN id=\"Comment\">// note</span>")) << page.constData();
}

} // namespace
} // namespace zn
