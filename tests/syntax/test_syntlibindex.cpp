/*
 * Checks a lexer library index against the library it was read from. A fixture builds a library in
 * memory and saves it to text. The tests then read that text through the index and compare
 * entries, file and name lookups, and extracted subsets with what the library holds. Altered
 * copies of the text must be refused with no entries left, and the last test goes through a real
 * file to see which lexers a job ends up loading.
 */
#include "platform/znStream.h"
#include "syntax/znSyntLibIndex.h"
#include "syntax/znSyntManager.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

// A library written by the library's own writer: lexers with long and
// quoted names and extension lists, an internal one, and a chain of
// sub-lexer references (Page -> Script -> Styles).
class LexerLibraryIndex : public ::testing::Test
{
protected:
  // The order of the Add calls fixes the positions the tests use as plain numbers: Page 0, Script
  // 1, Styles 2, Inner 3, It's long 4, Unlisted 5. The references must be made before saving, or
  // Text would lack them.
  LexerLibraryIndex()
  {
    Library.SetName(QStringLiteral("LexLib"));
    Add("Page", "htm html xhtml");
    Script = Add("Script", "js mjs");
    Styles = Add("Styles", "css");
    Add("Inner", "txt", true);
    // Shares txt with Inner and HTM with Page, so lookups by extension meet more than one
    // candidate. The apostrophe makes the writer quote inside a string.
    Add("It's long", "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg hhhhhhhhh txt HTM");
    Add("Unlisted", "");
    Refer(Library.Items(0), Script);
    Refer(Script, Styles);
    TMemoryStream stream;
    Library.SaveToStream(stream);
    Text = stream.Data();
  }

  TLibSyntAnalyzer* Add(const char* lexerName, const char* extentions, bool internal = false)
  {
    TLibSyntAnalyzer* lexer = Library.AddAnalyzer();
    lexer->SetLexerName(QString::fromUtf8(lexerName));
    lexer->SetExtentions(QString::fromUtf8(extentions));
    lexer->SetInternal(internal);
    return lexer;
  }

  static void Refer(TSyntAnalyzer* from, TSyntAnalyzer* to)
  {
    TSubAnalyzerRule* rule = from->SubAnalyzers()->Add();
    rule->SetStartExpression(QStringLiteral("<x>"));
    rule->SetSyntAnalyzer(to);
  }

  // The lexer names a library text holds, in order.
  static QStringList NamesIn(const QByteArray& text)
  {
    TSyntaxManager loaded;
    TMemoryStream stream(text);
    loaded.LoadFromStream(stream);
    QStringList names;
    for (int i = 0; i < loaded.Count(); ++i)
      names << loaded.Items(i)->LexerName();
    return names;
  }

  // Must stay as it was when Text was saved, since tests compare the two by position.
  TSyntaxManager Library;
  TLibSyntAnalyzer* Script = nullptr;
  TLibSyntAnalyzer* Styles = nullptr;
  QByteArray Text;
};

TEST_F(LexerLibraryIndex, ReadsWhatTheWriterWrote)
{
  // The long list goes on in the lines below its property.
  ASSERT_TRUE(Text.contains("Extentions = \r\n"));
  TLexerLibraryIndex index;
  ASSERT_TRUE(index.Read(Text));
  // Stops the test on a mismatch, because the loop indexes the entries by library position.
  ASSERT_EQ(index.Entries().size(), size_t(Library.Count()));
  for (int i = 0; i < Library.Count(); ++i) {
    const TLexerLibraryIndex::TEntry& entry = index.Entries()[size_t(i)];
    EXPECT_EQ(entry.Name, Library.Items(i)->Name());
    EXPECT_EQ(entry.LexerName, Library.Items(i)->LexerName());
    EXPECT_EQ(entry.Extentions, Library.Items(i)->Extentions());
    EXPECT_EQ(entry.Internal, Library.Items(i)->Internal());
  }
}

// The index chooses as the loaded library does.
TEST_F(LexerLibraryIndex, ChoosesTheLexerTheLibraryChooses)
{
  TLexerLibraryIndex index;
  ASSERT_TRUE(index.Read(Text));
  // Covers a dot in a directory name, an empty extension, a leading dot and no extension.
  for (const char* file : {"a.html", "dir.x/b.HTM", "c.js", "d.css", "e.txt", "f.hhhhhhhhh", "none", "g.", "dir.css/h",
                           ".css", "i.unknown"}) {
    const QString name = QString::fromLatin1(file);
    const int chosen = index.FindForFile(name);
    TSyntAnalyzer* expected = Library.FindAnalyzer(name);
    // A negative result means no lexer and is compared as null.
    EXPECT_EQ(chosen < 0 ? nullptr : Library.Items(chosen), expected) << file;
  }
  EXPECT_EQ(index.FindByLexerName(QStringLiteral("it's LONG")), 4);
  EXPECT_EQ(index.FindByLexerName(QStringLiteral("inner")), 3);
  EXPECT_EQ(index.FindByLexerName(QStringLiteral("Nope")), -1);
}

TEST_F(LexerLibraryIndex, SubsetHoldsTheLexerAndThoseItRefersTo)
{
  TLexerLibraryIndex index;
  ASSERT_TRUE(index.Read(Text));
  EXPECT_EQ(NamesIn(index.Subset(0)), QStringList({"Page", "Script", "Styles"}));
  // References are followed only forwards: Page refers to Script but is left out.
  EXPECT_EQ(NamesIn(index.Subset(1)), QStringList({"Script", "Styles"}));
  EXPECT_EQ(NamesIn(index.Subset(4)), QStringList({"It's long"}));

  // The references resolve among the lexers read.
  TSyntaxManager loaded;
  TMemoryStream stream(index.Subset(0));
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 3);
  // Positions here count within the subset, not the full library.
  EXPECT_EQ(loaded.Items(0)->SubAnalyzers()->Items(0)->SyntAnalyzer(), loaded.Items(1));
  EXPECT_EQ(loaded.Items(1)->SubAnalyzers()->Items(0)->SyntAnalyzer(), loaded.Items(2));
}

// A text the index cannot be sure of is read whole.
TEST_F(LexerLibraryIndex, OtherLayoutsAreReadWhole)
{
  QByteArray nonAscii = Text;
  nonAscii.replace("'Styles'", "'St\xC3\xBCyles'");
  QByteArray unquoted = Text;
  unquoted.replace("LexerName = 'Script'", "LexerName = Script");
  QByteArray unclosed = Text;
  // Cuts from the last indented end, then puts back only the unindented one that closes the
  // library.
  unclosed.truncate(unclosed.lastIndexOf("  end"));
  unclosed += "end\r\n";
  QByteArray tabs = Text;
  tabs.replace("\r\n  object", "\r\n\tobject");
  struct Case { const char* What; QByteArray Text; };
  const Case cases[] = {
    {"a name past ASCII", nonAscii},
    {"a name that is no string", unquoted},
    {"a lexer without its end", unclosed},
    {"no library at all", "garbage"},
    {"other indentation", tabs},
  };
  for (const Case& c : cases) {
    TLexerLibraryIndex index;
    EXPECT_FALSE(index.Read(c.Text)) << c.What;
    EXPECT_TRUE(index.Entries().empty()) << c.What;
  }
}

TEST_F(LexerLibraryIndex, JobsLoadOnlyWhatTheyNeedOrElseTheWholeLibrary)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("LexLib.LXL"));
  // The file is closed when the lambda returns, so the bytes are on disk before a job reads them.
  auto write = [&](const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  };
  // A new manager for each call, so the names show what that call alone loaded.
  auto namesFor = [&](const char* fileName, const char* lexerName) {
    TSyntaxManager library;
    LoadLexerForJob(library, file, QString::fromLatin1(fileName), QString::fromLatin1(lexerName));
    QStringList names;
    for (int i = 0; i < library.Count(); ++i)
      names << library.Items(i)->LexerName();
    return names;
  };
  write(Text);
  EXPECT_EQ(namesFor("a.js", ""), QStringList({"Script", "Styles"}));
  // A given lexer name wins over the file name: a.js alone would load Script.
  EXPECT_EQ(namesFor("a.js", "inner"), QStringList({"Inner"}));
  EXPECT_EQ(namesFor("a.unknown", ""), QStringList());
  // A library the index cannot read is loaded whole.
  QByteArray other = Text;
  other.replace("'Styles'", "'St\xC3\xBCyles'");
  write(other);
  // Only a name was altered, so the count still equals that of Library.
  EXPECT_EQ(namesFor("a.js", "").size(), Library.Count());
  // Without a library there is nothing to load.
  QFile::remove(file);
  EXPECT_EQ(namesFor("a.js", ""), QStringList());
}

} // namespace
} // namespace zn
