/*
 * Exercises TIniFile against real files in a temporary folder, comparing the bytes on disk as well
 * as the values read back. A write outside an update bracket is saved at once, so the tests can
 * read the file while the object is still alive. Lookups follow the first matching section and
 * key, whereas deletions take out all matches. The last tests force a save to fail and check that
 * neither the pending value nor the old file is lost.
 */
#include "platform/znIniFile.h"
#include "platform/znSafeFile.h"
#include "platform/znCodePages.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zn {
namespace {

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not the
// test that called it. The file is flushed and closed when it goes out of scope.
void WriteAll(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Gathers the awkward cases in one file: a key repeated in another case, a byte that is not UTF-8,
// an indented comment, a line without an equals sign, a padded section header and a second [main].
const QByteArray kSample =
  "; top comment\n"
  "[Main]\n"
  "; caf\xE9 is no UTF-8 and stays as it is\n"
  "  Key = Value with = inside  \n"
  "key=second\n"
  "Quoted=\"a b\"\n"
  "Empty=\n"
  " ; indented comment\n"
  "garbage line\n"
  "\n"
  "[ Other ]\n"
  "A=1\n"
  "[main]\n"
  "Hidden=x\n";

class IniFile : public ::testing::Test
{
protected:
  // The fixture is built anew for each test, so no test sees the files of another.
  QString Path(const char* name = "settings.ini") const { return FDir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir FDir;
};

TEST_F(IniFile, LookupFollowsProfileRules)
{
  WriteAll(Path(), kSample);
  const TIniFile ini(Path());
  const struct { const char* Section; const char* Key; const char* Expected; } cases[] = {
    {"main", "KEY", "Value with = inside"}, // case-insensitive, first entry, blanks trimmed
    {"Main", "Quoted", "\"a b\""},
    {"Main", "Empty", ""},                  // present but empty is not the default
    {"Main", "garbage line", "<default>"},
    {"Main", "; indented comment", "<default>"},
    {"Main", "Hidden", "<default>"},        // only the first [main] is read
    {" OTHER ", "a", "1"},
    {"Missing", "A", "<default>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(QString::fromLatin1(c.Section), QString::fromLatin1(c.Key), QStringLiteral("<default>")),
              QString::fromLatin1(c.Expected)) << c.Section << "/" << c.Key;
  // The repeated key is listed once, in its first spelling, and lines that are no entries are left
  // out.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("MAIN")), QStringList({"Key", "Quoted", "Empty"}));
  // Header names come back trimmed, and the second [main] is not listed again.
  EXPECT_EQ(ini.ReadSections(), QStringList({"Main", "Other"}));
  EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("Main")),
            QStringList({"Key=Value with = inside", "Quoted=\"a b\"", "Empty="}));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("empty")));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("garbage line")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));
}

TEST_F(IniFile, RewriteKeepsEveryUntouchedLineAndTheLineBreak)
{
  for (const QByteArray& lineBreak : {QByteArray("\n"), QByteArray("\r\n")}) {
    QByteArray original = kSample;
    original.replace("\n", lineBreak);
    WriteAll(Path(), original);
    TIniFile ini(Path());
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("key"), QStringLiteral("changed"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("n"));
    ini.WriteInteger(QStringLiteral("Fresh"), QStringLiteral("Count"), -3);
    // Only the changed entry differs; the new key follows the section's
    // last entry and the new section comes last.
    QByteArray expected = kSample;
    // The changed line keeps the key as the file spells it, not as the caller did, and loses its
    // blanks. The later key=second stays, since a write touches just the first match.
    expected.replace("  Key = Value with = inside  \n", "Key=changed\n");
    expected.replace("Empty=\n", "Empty=\nNew=n\n");
    // A blank line sets the new section apart from what comes before it.
    expected += "\n[Fresh]\nCount=-3\n";
    // Converting last gives the added lines the line break of the file too.
    expected.replace("\n", lineBreak);
    EXPECT_EQ(ReadAll(Path()), expected);
    // A new object has to load the file, so this reads the disk and not the memory of ini.
    EXPECT_EQ(TIniFile(Path()).ReadInteger(QStringLiteral("fresh"), QStringLiteral("COUNT"), 0), -3);
  }
}

TEST_F(IniFile, EraseAndDeleteRemoveEveryOccurrence)
{
  WriteAll(Path(), kSample);
  TIniFile ini(Path());
  // Both Key and key=second must go; if just the first went, the second would become visible to
  // the next lookup.
  ini.DeleteKey(QStringLiteral("Main"), QStringLiteral("KEY"));
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("key")));
  ini.EraseSection(QStringLiteral("MAIN"));
  // Comments, the garbage line and the blank line go with their section, and so does the second
  // [main]. The top comment stands before the first header, belongs to no section and stays.
  EXPECT_EQ(ReadAll(Path()), QByteArray("; top comment\n[ Other ]\nA=1\n"));
  EXPECT_EQ(TIniFile(Path()).ReadSections(), QStringList({"Other"}));
}

TEST_F(IniFile, IntegersAndBooleans)
{
  // Text that is no number, or too large for an int such as 99999999999, gives the default, here 7
  // or true. Hex is accepted after $ or 0x, and $FFFFFFFF wraps to -1. Only 0 reads as false,
  // because the default is true.
  const struct { const char* Stored; int Integer; bool Bool; } cases[] = {
    {"42", 42, true}, {" -5 ", -5, true}, {"0", 0, false}, {"$1F", 31, true}, {"0x10", 16, true},
    {"$FFFFFFFF", -1, true}, {"abc", 7, true}, {"", 7, true}, {"12abc", 7, true},
    {"99999999999", 7, true}, {"$", 7, true},
  };
  WriteAll(Path(), {});
  TIniFile ini(Path());
  for (const auto& c : cases) {
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QString::fromLatin1(c.Stored));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 7), c.Integer) << c.Stored;
    EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), c.Bool) << c.Stored;
  }
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("B"), true);
  ini.WriteBool(QStringLiteral("S"), QStringLiteral("C"), false);
  // Each write in the loop replaced the value before it, so K holds the last one, a bare $.
  EXPECT_EQ(ReadAll(Path()), QByteArray("[S]\nK=$\nB=1\nC=0\n"));
}

TEST_F(IniFile, NamesAndValuesThatWouldReadBackDifferentlyAreRefused)
{
  // A key with an equals sign would be split in the wrong place, ;k would read as a comment and [k
  // as a header, and a line break would cut the entry in two.
  const struct { const char* Section; const char* Key; const char* Value; } cases[] = {
    {"", "k", "v"}, {"a\nb", "k", "v"}, {"S", "", "v"}, {"S", "a=b", "v"}, {"S", ";k", "v"},
    {"S", "[k", "v"}, {"S", "k", "line\nbreak"}, {"S", "k", "cr\r"},
  };
  TIniFile ini(Path());
  for (const auto& c : cases)
    EXPECT_THROW(ini.WriteString(QString::fromLatin1(c.Section), QString::fromLatin1(c.Key), QString::fromLatin1(c.Value)),
                 EIniFileException) << c.Section << "/" << c.Key << "/" << c.Value;
  // The check comes before the save, so a refused write does not even create the file.
  EXPECT_FALSE(QFile::exists(Path()));
}

// A value holding bytes that are no UTF-8 (a file name in another
// encoding) reads and writes back byte for byte.
TEST_F(IniFile, BytesThatAreNoUtf8SurviveARewrite)
{
  if (ResolveCodePage(CP_ACP) != CP_UTF8)
    GTEST_SKIP() << "the system code page is not UTF-8";
  WriteAll(Path(), "[Files]\nMRU0=/home/u/caf\xE9 \xFF.txt\nOther=1\n");
  QString name;
  {
    TIniFile ini(Path());
    name = ini.ReadString(QStringLiteral("Files"), QStringLiteral("MRU0"), QString());
    // The string has to carry the two odd bytes in the form that FileNameToBytes understands, or
    // the file it names could not be found.
    EXPECT_EQ(FileNameToBytes(name), QByteArray("/home/u/caf\xE9 \xFF.txt"));
    ini.WriteString(QStringLiteral("Files"), QStringLiteral("Other"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("Files"), QStringLiteral("MRU1"), name);
  }
  QFile file(Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Files]\nMRU0=/home/u/caf\xE9 \xFF.txt\nOther=2\nMRU1=/home/u/caf\xE9 \xFF.txt\n"));
}

TEST_F(IniFile, MissingFileReadsEmptyAndUnreadableOneIsAnError)
{
  // A missing file counts as an empty one, but something that exists and cannot be read, like the
  // folder below, throws; otherwise a later save could replace contents nobody had seen.
  TIniFile ini(Path("absent.ini"));
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("folder.ini")));
  EXPECT_THROW(TIniFile(Path("folder.ini")), EFOpenError);
}

TEST_F(IniFile, UpdateBracketSavesOnceAtTheEnd)
{
  TIniFile ini(Path());
  ini.BeginUpdate();
  ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
  // Brackets nest: the inner EndUpdate only lowers the depth, and the outer one writes the file.
  ini.BeginUpdate();
  ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
  ini.EndUpdate();
  EXPECT_FALSE(QFile::exists(Path()));
  ini.EndUpdate();
  EXPECT_EQ(ReadAll(Path()), QByteArray("[S]\nA=1\nB=2\n"));
}

TEST_F(IniFile, FailedSaveIsReportedAndRetriedLater)
{
  // Tests run as root, so permissions cannot block a write: a parent that
  // is a file can.
  const QString blocker = Path("blocker");
  WriteAll(blocker, "not a folder");
  const QString target = blocker + QStringLiteral("/settings.ini");
  TIniFile ini(target);
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")), EFileError);
  EXPECT_EQ(ReadAll(blocker), QByteArray("not a folder"));
  // The value stays in memory although the save threw, so it can still be read and saved later.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v"));

  ASSERT_TRUE(QFile::remove(blocker));
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("blocker")));
  // No new write is made here; UpdateFile must remember that the earlier change is still unsaved.
  ini.UpdateFile();
  EXPECT_EQ(ReadAll(target), QByteArray("[S]\nK=v\n"));
}

TEST_F(IniFile, FailedSaveLeavesTheOldFileIntact)
{
  WriteAll(Path(), kSample);
  TIniFile ini(Path());
  // A file-size limit makes the write itself fail, which root cannot bypass.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // Only the soft limit is lowered, so the old one can be put back without privileges. The 10000
  // characters below exceed 4096 bytes for certain.
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error
  // instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is kept in a flag so that the limit and the handler are restored before anything
  // is checked.
  bool failed = false;
  try {
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Big"), QString(10000, u'x'));
  } catch (const EFileError&) {
    failed = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadAll(Path()), kSample);
  // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.ini"}));
}

} // namespace
} // namespace zn
