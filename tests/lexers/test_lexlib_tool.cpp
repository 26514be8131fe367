// The library assembler on broken lexer files: each fault fails the run
// with the file, the line and the rule, and leaves the old library intact.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small valid lexer; each case spoils one line of it.
const char* const kLexer =
  "object Probe: TLibSyntAnalyzer\r\n"
  "  Formats = <\r\n"
  "    item\r\n"
  "      DisplayName = 'Default'\r\n"
  "    end\r\n"
  "    item\r\n"
  "      DisplayName = 'Keyword'\r\n"
  "    end>\r\n"
  "  TokenRules = <\r\n"
  "    item\r\n"
  "      DisplayName = 'Word'\r\n"
  "      StyleName = 'Default'\r\n"
  "      TokenType = 2\r\n"
  "      Expression = '\\w+'\r\n"
  "    end>\r\n"
  "  BlockRules = <\r\n"
  "    item\r\n"
  "      DisplayName = 'Keywords'\r\n"
  "      StyleName = 'Keyword'\r\n"
  "      BlockType = btTagDetect\r\n"
  "      ConditionList = <\r\n"
  "        item\r\n"
  "          TagList.Strings = (\r\n"
  "            'if')\r\n"
  "          TokenTypes = 4\r\n"
  "        end>\r\n"
  "    end>\r\n"
  "  DefaultStyleName = 'Default'\r\n"
  "  Extentions = 'probe'\r\n"
  "  LexerName = 'Probe'\r\n"
  "end\r\n";

// Outcome of one run of the tool: its exit code and whatever it wrote to standard error.
struct TRun
{
  int ExitCode;
  QString Errors;
};

class LexLibTool : public ::testing::Test
{
protected:
  // Writes the text over Probe.lcf in the test's own directory, then runs the tool with the
  // library path first and the lexer path second. Calls within one test reuse both paths, so a
  // library written by one run is still there for the next. The checks are EXPECT ones because
  // ASSERT returns no value and cannot stand in a function that returns TRun.
  TRun Assemble(const QByteArray& lexerText)
  {
    const QString lexer = dir.filePath(QStringLiteral("Probe.lcf"));
    QFile file(lexer);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lexerText);
    // Closing flushes the buffered bytes; otherwise the tool could start on a short or empty file.
    file.close();
    QProcess tool;
    tool.start(QStringLiteral(ZN_LEXLIB_TOOL), {output, lexer});
    EXPECT_TRUE(tool.waitForFinished(60000));
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
  }

  // A library that cannot be opened reads as empty bytes, so its loss shows up as a difference
  // from the old contents.
  QByteArray OutputBytes() const
  {
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Must stay before output: members are built in declaration order, and output's initialiser
  // calls dir.
  QTemporaryDir dir;
  QString output = dir.filePath(QStringLiteral("LexLib.LXL"));
};

TEST_F(LexLibTool, AValidLexerIsWrittenIntoTheLibrary)
{
  const TRun run = Assemble(kLexer);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QByteArray library = OutputBytes();
  EXPECT_TRUE(library.startsWith("object LexLib: TSyntaxManager\r\n  object Probe: TLibSyntAnalyzer\r\n"));
  EXPECT_TRUE(library.contains("LexerName = 'Probe'"));
}

TEST_F(LexLibTool, EachFaultFailsWithFileLineAndRuleAndKeepsTheOldLibrary)
{
  ASSERT_EQ(Assemble(kLexer).ExitCode, 0);
  const QByteArray good = OutputBytes();
  struct TCase
  {
    const char* From;
    const char* To;
    // Line numbers in the messages count kLexer from 1: 10 is the item line of the token rule, 19
    // the StyleName line of the block rule, 7 the second DisplayName in Formats.
    const char* Message; // expected in the report, after "Probe.lcf:"
  } cases[] = {
    {"Expression = '\\w+'", "Expression = '(\\w+'", "10: TokenRules[0] 'Word': invalid expression \"(\\w+\": Do not closed sub expression (at position 5)"},
    {"Expression = '\\w+'", "Expression = ''", "10: TokenRules[0] 'Word': the expression is empty"},
    {"StyleName = 'Keyword'", "StyleName = 'Keywrd'", "19: StyleName 'Keywrd' names no style of the lexer"},
    {"StyleName = 'Default'", "StyleName = ''", "10: TokenRules[0] 'Word': the token rule has no style"},
    {"DisplayName = 'Keyword'", "DisplayName = 'Default'", "7: 'Default' names two items of Formats"},
    {"LexerName = 'Probe'", "LexerName = 'Probe", "Invalid string constant on line 30"},
    {"TokenType = 2", "TokenKind = 2", "Property TokenKind does not exist on line 13"},
    {"DefaultStyleName = 'Default'\r\n", "", "the lexer has no default style"},
  };
  for (const TCase& c : cases) {
    QByteArray spoiled(kLexer);
    ASSERT_TRUE(spoiled.contains(c.From)) << c.From;
    // Spoils only the first match. "StyleName = 'Default'" also occurs inside the DefaultStyleName
    // line, but the token rule comes first and is the one changed.
    spoiled.replace(spoiled.indexOf(c.From), int(qstrlen(c.From)), c.To);
    const TRun run = Assemble(spoiled);
    EXPECT_NE(run.ExitCode, 0) << c.To;
    EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.Message))) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("not written"))) << run.Errors.toStdString();
    EXPECT_EQ(OutputBytes(), good) << "a failed run leaves the old library: " << c.To;
  }
}

} // namespace
