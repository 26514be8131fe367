// zn_edit --print-pdf: a copy of the program with a lexer library and a
// settings file of its own prints a file; pdftotext reads the pages back.
#include "znExportFixture.h"
#include "output/znPrint.h"
#include "services/znPropManager.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::BuildExportLexer;

// Gives each test a temporary folder with its own copy of the program, a lexer library and a
// 150-line input. The program takes its library and settings from beside itself, so the tests
// neither read nor change those of the built program.
class PrintCommandLine : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Skipping in SetUp also keeps the test body from running, so nothing after this may rely on
    // the folder being filled.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(FDir.isValid());
    Program = Path("zn_edit");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZN_EDIT_PATH), Program));
    TSyntaxManager library;
    TLibSyntAnalyzer* lexer = library.AddAnalyzer();
    BuildExportLexer(*lexer);
    lexer->SetLexerName(QStringLiteral("Test"));
    // The extension ties sample.tst to this lexer, so no --lexer argument is needed.
    lexer->SetExtentions(QStringLiteral("tst"));
    library.SaveToFile(Path("LexLib.LXL"));
    QStringList lines;
    // Each line carries its own number, so the tests can tell a lost, repeated or misplaced line
    // from the printed text. 150 lines do not fit on one page.
    for (int i = 1; i <= 150; ++i)
      lines << QStringLiteral("line %1 is here").arg(i);
    Input = Path("sample.tst");
    Write(Input, lines.join(u'\n').toUtf8());
  }

  QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

  static void Write(const QString& name, const QByteArray& bytes)
  {
    // The file is closed when it goes out of scope, so the bytes are on disk before a program is
    // started on it.
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // Stores printer settings where the copied program reads them, as the
  // program's own settings manager writes them.
  void StoreSettings(const std::function<void(TznSyntPrinter&)>& set, const QStringList& names)
  {
    // The owner deletes the printer and the manager with itself. The anchor lives on the stack and
    // is declared after its parent, so it goes first and takes itself off the list of children;
    // the other order would delete it twice.
    QObject owner;
    QObject anchor(&owner);
    auto* printer = new TznSyntPrinter(nullptr);
    printer->setParent(&owner);
    // Has to match both the prefix of the paths below and the name of the program's own printer,
    // or the stored values would not be found.
    printer->setObjectName(QStringLiteral("znSyntPrinter1"));
    set(*printer);
    auto* manager = new TPropsManager(nullptr);
    manager->setParent(&owner);
    manager->SetUseRegistry(false);
    manager->SetIniFileName(Path("zn_edit.ini"));
    manager->SetIniSection(WindowSettingsSetup().Section);
    // Only the named properties are saved; one that set changes but names leaves out does not
    // reach the program.
    QStringList paths;
    for (const QString& name : names)
      paths << QStringLiteral("znSyntPrinter1.") + name;
    manager->SetProperties(paths);
    manager->SetTemplate(&anchor);
    manager->SaveProps();
  }

  int Run(const QStringList& arguments)
  {
    QProcess process;
    process.start(Program, arguments);
    // Also false when the program could not be started. That and a crash give -1, which no caller
    // takes for success.
    if (!process.waitForFinished(60000))
      return -1;
    Errors = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  // The text of each page, as laid out on paper.
  QStringList Pages(const QString& pdf)
  {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so two pages split into three pieces, and the
    // blank last one is dropped.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
      pages.removeLast();
    return pages;
  }

  QTemporaryDir FDir;
  QString Program, Input, Errors;
};

TEST_F(PrintCommandLine, TextHeaderAndFooterStandOnTheirPages)
{
  StoreSettings(
    [](TznSyntPrinter& p) {
      // Tabs part a row into left, middle and right: the title goes to the right with an empty row
      // below it. The footer has a blank row first, then the date at the left and the page number
      // at the right.
      p.SetHeader(QStringLiteral("\t\t#title#\n"));
      p.SetFooter(QStringLiteral(" \n#date#\t\tPage #page#"));
    },
    {QStringLiteral("Header"), QStringLiteral("Footer")});
  const QString out = Path("out.pdf");
  ASSERT_EQ(Run({QStringLiteral("--print-pdf"), Input, QStringLiteral("-o"), out}), 0) << Errors.toStdString();
  const QStringList pages = Pages(out);
  ASSERT_GE(pages.size(), 2);
  int expectedLine = 1;
  for (int k = 0; k < pages.size(); ++k) {
    // Empty rows are left out, so the first row is the title, the last is the footer and those
    // between are the text.
    const QStringList rows = pages[k].split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(rows.size(), 3) << k;
    // The title flush right on the first row: right of every body row.
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("sample.tst"))) << rows.first().toStdString();
    qsizetype widest = 0;
    for (const QString& row : rows.mid(1, rows.size() - 2))
      widest = std::max(widest, row.trimmed().size());
    EXPECT_GT(rows.first().indexOf(QStringLiteral("sample.tst")), widest) << rows.first().toStdString();
    // The page number at the right end of the last row, the date at its left.
    const QString last = rows.last();
    EXPECT_TRUE(last.trimmed().endsWith(QStringLiteral("Page %1").arg(k + 1))) << last.toStdString();
    EXPECT_FALSE(last.startsWith(u' ')) << last.toStdString();
    // The lines follow each other across the pages.
    for (const QString& row : rows.mid(1, rows.size() - 2)) {
      EXPECT_EQ(row.trimmed(), QStringLiteral("line %1 is here").arg(expectedLine)) << k;
      ++expectedLine;
    }
  }
  // Starting at 1 and raised once a row, it reaches 151 only if all 150 lines were printed.
  EXPECT_EQ(expectedLine, 151);
}

TEST_F(PrintCommandLine, StoredLineNumbersAndOrientation)
{
  StoreSettings(
    [](TznSyntPrinter& p) {
      p.SetLineNumbersPos(lnpLeft);
      p.SetOrientation(poLandscape);
    },
    {QStringLiteral("LineNumbersPos"), QStringLiteral("Orientation")});
  const QString out = Path("numbers.pdf");
  ASSERT_EQ(Run({QStringLiteral("--print-pdf"), Input, QStringLiteral("-o"), out}), 0) << Errors.toStdString();
  const QStringList pages = Pages(out);
  ASSERT_GE(pages.size(), 3);
  const QRegularExpression numbered(QStringLiteral("^\\s*(\\d+)\\s+line (\\d+) is here$"));
  int checked = 0;
  // The second page is read, so the numbers must run on from the first page and not start again.
  // Every row that is not empty has to be a numbered line; a header or footer row would fail the
  // match.
  for (const QString& row : pages[1].split(u'\n', Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch m = numbered.match(row);
    ASSERT_TRUE(m.hasMatch()) << row.toStdString();
    // Line n of the input says "line n", so the printed number and the one in the text must agree.
    EXPECT_EQ(m.captured(1), m.captured(2));
    ++checked;
  }
  // Landscape pages hold fewer lines than the portrait ones of 150 lines.
  EXPECT_GT(checked, 10);
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {out});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(text);
  ASSERT_TRUE(size.hasMatch()) << text.toStdString();
  // pdfinfo gives width by height, so landscape means that the first number is the larger.
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

TEST_F(PrintCommandLine, BadRequestsFailAndKeepTheOutput)
{
  const QString out = Path("keep.pdf");
  // A known content in the output file shows whether a refused request has touched it.
  Write(out, "old");
  // In turn: an input that does not exist, an unknown lexer, no output name, no input, and an
  // output folder that does not exist. Each must end with a non-zero code and a message on
  // standard error.
  const QList<QStringList> requests{
    {QStringLiteral("--print-pdf"), Path("missing.tst"), QStringLiteral("-o"), out},
    {QStringLiteral("--print-pdf"), Input, QStringLiteral("--lexer"), QStringLiteral("Nope"), QStringLiteral("-o"), out},
    {QStringLiteral("--print-pdf"), Input},
    {QStringLiteral("--print-pdf"), QStringLiteral("-o"), out},
    {QStringLiteral("--print-pdf"), Input, QStringLiteral("-o"), Path("no/such/folder/x.pdf")},
  };
  for (const QStringList& args : requests) {
    EXPECT_NE(Run(args), 0) << args.join(u' ').toStdString();
    EXPECT_FALSE(Errors.isEmpty()) << args.join(u' ').toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old")) << args.join(u' ').toStdString();
  }
}

} // namespace
} // namespace zn
