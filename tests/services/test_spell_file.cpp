// Word lists and their files: the dictionary file format in each encoding,
// bad files, plain word import, the configuration section, lookups and
// suggestions.
#include "platform/znIniFile.h"
#include "services/znSpell.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Copies the words in list order, so comparing the result checks the sorting as well as the
// contents.
std::vector<QString> WordsOf(const TznDictionaryWords& list)
{
  std::vector<QString> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(list.Words(i));
  return out;
}

// Opening for writing truncates, so a test can reuse one file name for case after case. The file
// is closed when f leaves scope, which puts the bytes on disk before the caller loads them. A
// failed ASSERT here returns from this helper only; the calling test carries on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Gives each test its own temporary folder, set as the dictionary's base folder, so lists can be
// named by bare file names such as "own.dic".
class SpellFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Dir.isValid());
    Dict.SetBaseFolder(Dir.path());
    // Stands in for the user's answer to the import question. AnswerImport is read at the moment
    // of the call, so a test can change it between two loads; Asked tells whether the question
    // came up at all.
    Dict.OnConfirmImport = [this](const QString&) {
      ++Asked;
      return AnswerImport;
    };
  }
  QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }

  // Declared before Dict so that it is destroyed after it: the folder still exists while the
  // dictionary goes away.
  QTemporaryDir Dir;
  TznDictionary Dict;
  int Asked = 0;
  bool AnswerImport = true;
};

TEST_F(SpellFiles, DictionaryFileRoundTripInEveryEncoding)
{
  const struct
  {
    TTextFormat Encoding;
    // The byte-order mark the file must open with: FF FE for little-endian UTF-16, FE FF for
    // big-endian, EF BB BF for UTF-8.
    QByteArray Mark;
  } cases[] = {{tfAnsi, ""}, {tfUnicode, "\xFF\xFE"}, {tfSwappedUnicode, "\xFE\xFF"}, {tfUtf8, "\xEF\xBB\xBF"}};
  // The order that ignores case. Sorting by character code would put "Banana" before "apple".
  const std::vector<QString> words = {"apple", "Banana", "café", "zebra"};
  for (const auto& c : cases) {
    TznDictionaryWords* list = Dict.AddWordList(QStringLiteral("unused"), QString());
    list->SetActive(true);
    // Added out of order on purpose, since the list has to sort them itself before the file is
    // written.
    for (const char* w : {"zebra", "café", "apple", "Banana"})
      EXPECT_TRUE(list->AddWord(QString::fromUtf8(w)));
    // Title and header text contain the two characters the header line uses itself. A quote is
    // written doubled, and the semicolon in "v; 2" must stay inside its quoted field instead of
    // starting a new one.
    list->SetTitle(QStringLiteral("My \"own\" words"));
    list->SetHeaderText(QStringLiteral("v; 2"));
    list->SetEncoding(c.Encoding);
    list->SaveToFile(Path("own.dic"));
    EXPECT_TRUE(list->InFileFormat());
    EXPECT_EQ(list->FileName(), "own.dic") << "stored relative to the program folder";

    QFile f(Path("own.dic"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(c.Mark)) << int(c.Encoding);
    const QString expected = QStringLiteral("ESWL;\"My \"\"own\"\" words\";\"v; 2\"\r\napple\r\nBanana\r\ncafé\r\nzebra\r\n");
    EXPECT_EQ(DecodeWordText(bytes).Text, expected) << int(c.Encoding);
    EXPECT_EQ(bytes, EncodeWordText(expected, c.Encoding)) << "written entirely in its encoding";

    // Reads the saved file into a second list. Its given title, "New dictionary", must give way to
    // the one in the header.
    TznDictionaryWords* again = Dict.AddWordList(QStringLiteral("New dictionary"), QStringLiteral("own.dic"));
    EXPECT_TRUE(again->Active());
    EXPECT_TRUE(again->InFileFormat());
    EXPECT_EQ(again->Encoding(), c.Encoding);
    EXPECT_EQ(again->Title(), "My \"own\" words");
    EXPECT_EQ(again->HeaderText(), "v; 2");
    EXPECT_EQ(WordsOf(*again), words);
    EXPECT_EQ(Asked, 0) << "a dictionary file is not imported";
  }
}

TEST_F(SpellFiles, BadFilesLoadWhatIsSoundOrNothing)
{
  // Every list is made with the title "x"; a header's title field
  // replaces it.
  const struct
  {
    const char* Name;
    // In the UTF-16 case the 15 bytes are a mark, six whole characters and half of a seventh; the
    // half is dropped, leaving "x". In the UTF-8 case C3 cannot be followed by 28, so it becomes
    // the replacement character and 28 stays as "(".
    QByteArray Bytes;
    // Only a recognised header avoids the question. "ESWL" alone, with neither semicolon nor line
    // break after it, is plain text, so it is imported as a word; "ESWL;" with fields counts as a
    // header even without a line break.
    bool Import;   // the import question is asked
    const char* Title;
    // What the list must hold, in order. From pear, Apple, a blank line, fig and apple come Apple,
    // fig and pear: the blank line is dropped, and of two words differing only in case the first
    // spelling stays.
    std::vector<QString> Words;
  } cases[] = {
    {"header only", "ESWL", true, "x", {"ESWL"}},
    {"header without break", "ESWL;\"t\";\"h\"", false, "t", {}},
    {"header without fields", "ESWL\r\nword\r\n", false, "x", {"word"}},
    {"unsorted words", "ESWL;\"\";\"\"\r\npear\r\nApple\r\n\r\nfig\r\napple\r\n", false, "", {"Apple", "fig", "pear"}},
    {"odd UTF-16", QByteArray("\xFF\xFE" "E\0S\0W\0L\0\n\0x\0y", 15), false, "x", {"x"}},
    {"bad UTF-8 bytes", "ESWL\nab\nzz\xC3\x28", false, "x", {"ab", "zz\xEF\xBF\xBD("}},
    {"binary", QByteArray("\x00\x01\x02\xFF", 4), true, "x", {}},
  };
  for (const auto& c : cases) {
    Asked = 0;
    WriteFile(Path("bad.dic"), c.Bytes);
    TznDictionaryWords* list = Dict.AddWordList(QStringLiteral("x"), QStringLiteral("bad.dic"));
    EXPECT_EQ(Asked > 0, c.Import) << c.Name;
    EXPECT_TRUE(list->Active()) << c.Name;
    EXPECT_EQ(list->Title(), QString::fromUtf8(c.Title)) << c.Name;
    EXPECT_EQ(WordsOf(*list), c.Words) << c.Name;
    int index = 0;
    for (const QString& w : c.Words)
      EXPECT_TRUE(list->Find(w, index)) << c.Name << " " << w.toStdString();
  }

  // A file that cannot be opened leaves the list inactive with an error, unlike the binary case
  // above, which was read, held no words and still gives an active list.
  TznDictionaryWords* missing = Dict.AddWordList(QStringLiteral("x"), QStringLiteral("none.dic"));
  EXPECT_FALSE(missing->Active());
  EXPECT_FALSE(missing->LoadError().isEmpty());

  // A file too large to hold is refused before anything is read (sparse,
  // so the test writes nothing).
  {
    // The inner scope closes the file before it is loaded. It starts with a valid header and is
    // one byte over the limit, so size alone is the reason for the refusal.
    QFile huge(Path("huge.dic"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("ESWL\r\n");
    ASSERT_TRUE(huge.resize(MaxWordFileSize + 1));
  }
  Asked = 0;
  TznDictionaryWords* huge = Dict.AddWordList(QStringLiteral("x"), QStringLiteral("huge.dic"));
  EXPECT_FALSE(huge->Active());
  EXPECT_EQ(huge->Count(), 0);
  EXPECT_TRUE(huge->LoadError().contains("too large")) << huge->LoadError().toStdString();
  EXPECT_EQ(Asked, 0);
}

// An import keeps the apostrophe in "Don't" and the underscore in "under_score", while "2nd" gives
// no word. The text ends right after "last", so the final word has to be taken without a separator
// behind it.
TEST_F(SpellFiles, ImportingAPlainTextAsksAndTakesEveryWord)
{
  WriteFile(Path("notes.txt"), "Don't panic, 2nd try: under_score;\nwords words Words last");
  TznDictionaryWords* list = Dict.AddWordList(QStringLiteral("New dictionary"), QStringLiteral("notes.txt"));
  EXPECT_EQ(Asked, 1);
  EXPECT_FALSE(list->InFileFormat());
  EXPECT_TRUE(list->Active());
  const std::vector<QString> expected = {"Don't", "last", "panic", "try", "under_score", "words"};
  EXPECT_EQ(WordsOf(*list), expected) << "sorted, duplicates (ignoring case) once, the last word whole";

  // With the answer no, the caller still gets a list object, but an empty one.
  AnswerImport = false;
  TznDictionaryWords* declined = Dict.AddWordList(QStringLiteral("New dictionary"), QStringLiteral("notes.txt"));
  EXPECT_EQ(declined->Count(), 0);
  EXPECT_FALSE(declined->InFileFormat());
}

TEST_F(SpellFiles, ConfigurationRoundTrip)
{
  WriteFile(Path("a.dic"), "ESWL;\"A\";\"\"\r\nalpha\r\n");
  WriteFile(Path("b b.dic"), "ESWL;\"B\";\"\"\r\nbeta\r\n");
  Dict.AddWordList(QStringLiteral("First"), QStringLiteral("a.dic"));
  TznDictionaryWords* second = Dict.AddWordList(QStringLiteral("Second"), QStringLiteral("b b.dic"));
  // Set after loading, because the header has already replaced "Second" with "B". The list is then
  // switched off, so its file is not read on the next start and this title can come only from the
  // settings.
  second->SetTitle(QStringLiteral("Second \"list\""));
  second->SetActive(false);
  Dict.UserList()->SetActive(false);
  const QString ini = Path("zn.ini");
  Dict.SaveSettings(ini);

  TIniFile file(ini);
  // Counts only the added lists. The user and skip lists have keys of their own, which is why two
  // here become four in WordListCount, with the added ones starting at index 2.
  EXPECT_EQ(file.ReadString("Dectionaries", "Count", ""), "2");
  EXPECT_EQ(file.ReadString("Dectionaries", "UserDict", ""), "0;\"\";\"User's dictionary\";\"\"");
  EXPECT_EQ(file.ReadString("Dectionaries", "Dectionary2", ""), "0;\"b b.dic\";\"Second \"\"list\"\"\";\"\"");

  TznDictionary loaded;
  // Must come before LoadSettings, because the settings hold file names relative to this folder.
  loaded.SetBaseFolder(Dir.path());
  loaded.LoadSettings(ini);
  ASSERT_EQ(loaded.WordListCount(), 4);
  EXPECT_FALSE(loaded.UserList()->Active());
  EXPECT_TRUE(loaded.SkipList()->Active());
  EXPECT_EQ(loaded.WordLists(2)->Title(), "A") << "a loaded file's header names it";
  EXPECT_EQ(loaded.WordLists(2)->Count(), 1);
  EXPECT_EQ(loaded.WordLists(3)->Title(), "Second \"list\"");
  EXPECT_FALSE(loaded.WordLists(3)->Active());
  EXPECT_EQ(loaded.WordLists(3)->FileName(), "b b.dic");
  EXPECT_EQ(loaded.WordLists(3)->Count(), 0) << "an inactive list is not read";
  // Switching the list on is what reads its file, so the count goes from 0 to 1.
  loaded.WordLists(3)->SetActive(true);
  EXPECT_EQ(loaded.WordLists(3)->Count(), 1);

  // Values that are not four fields are passed over.
  file.WriteString("Dectionaries", "Count", "3");
  // Three fields instead of four, and Count now promises a third entry that was never written.
  // Only the second entry survives, giving two built-in lists plus one; the skip list, whose value
  // is garbage, keeps its active default.
  file.WriteString("Dectionaries", "Dectionary1", "1;\"a.dic\";\"x\"");
  file.WriteString("Dectionaries", "SkipDict", "garbage");
  TznDictionary partly;
  partly.SetBaseFolder(Dir.path());
  partly.LoadSettings(ini);
  EXPECT_EQ(partly.WordListCount(), 3);
  EXPECT_EQ(partly.WordLists(2)->Title(), "Second \"list\"");
  EXPECT_TRUE(partly.SkipList()->Active());
}

// Outside quotes a blank separates just as a semicolon does, so "1;a b;c" gives four fields; a
// title with blanks must therefore be quoted. A trailing semicolon adds an empty last field.
TEST(SplitDelimited, QuotesBlanksAndEmptyFields)
{
  const struct
  {
    const char* Value;
    QStringList Fields;
  } cases[] = {
    {"1;\"a b\";\"t\"\"q\";\"\"", {"1", "a b", "t\"q", ""}},
    {";\"title\";\"second\"", {"", "title", "second"}},
    {"1;a b;c", {"1", "a", "b", "c"}},
    {"x;", {"x", ""}},
    {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitDelimited(QString::fromUtf8(c.Value)), c.Fields) << c.Value;
}

TEST(EditDistance, CountsEachEditOnce)
{
  const struct
  {
    const char* A;
    const char* B;
    // Once the distance passes the limit the result is limit + 1, not the true distance: "abc"
    // against "" is 3 apart, but with limit 1 the answer is 2. Swapped neighbours count as two
    // edits, as in "hlelo".
    int Limit;
    int Distance;
  } cases[] = {
    {"hello", "hello", 1, 0}, {"Hello", "hello", 1, 1}, {"helo", "hello", 1, 1}, {"hxllo", "hello", 1, 1},
    {"hlelo", "hello", 1, 2}, {"hlelo", "hello", 3, 2}, {"", "abc", 5, 3}, {"abc", "", 1, 2},
    {"kitten", "sitting", 5, 3}, {"kitten", "sitting", 2, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoundedEditDistance(QString::fromUtf8(c.A), QString::fromUtf8(c.B), c.Limit), c.Distance)
      << c.A << " " << c.B;
}

TEST_F(SpellFiles, LookupIgnoresCaseButSuggestionsCountIt)
{
  WriteFile(Path("w.dic"), "ESWL;\"\";\"\"\r\nhello\r\nhelp\r\nyellow\r\n");
  Dict.AddWordList(QStringLiteral("w"), QStringLiteral("w.dic"));
  EXPECT_TRUE(Dict.CheckWord(QStringLiteral("Hello")));
  EXPECT_TRUE(Dict.CheckWord(QStringLiteral("HELP")));
  EXPECT_FALSE(Dict.CheckWord(QStringLiteral("Helo")));

  QStringList exact;
  // "hello" is one edit away because of the capital, so a limit of 0 finds nothing even though
  // CheckWord accepts the word.
  EXPECT_EQ(Dict.GetSuggestions(QStringLiteral("Hello"), exact, 0), 0);
  QStringList near;
  EXPECT_EQ(Dict.GetSuggestions(QStringLiteral("helo"), near, 1), 2);
  EXPECT_EQ(near, QStringList({"hello", "help"}));
  EXPECT_EQ(Dict.MenuSuggestions(QStringLiteral("yelow")), QStringList({"yellow"}));

  // Only empty built-in lists active: every word is correct.
  Dict.WordLists(2)->SetActive(false);
  // Without this rule, switching off the last real list would mark the whole text as wrong.
  EXPECT_TRUE(Dict.CheckWord(QStringLiteral("qwzx")));
  Dict.SkipList()->AddWord(QStringLiteral("foo"));
  EXPECT_FALSE(Dict.CheckWord(QStringLiteral("qwzx"))) << "a built-in list with words counts";
  EXPECT_TRUE(Dict.CheckWord(QStringLiteral("FOO")));
}

TEST_F(SpellFiles, SystemDictionaryAnswersThroughItsAffixRules)
{
  const QString system = QStringLiteral("/usr/share/hunspell/en_US.dic");
  if (!QFile::exists(system))
    GTEST_SKIP() << "hunspell-en-us is not installed";
  TznDictionaryWords* list = Dict.AddWordList(QStringLiteral("English"), system);
  ASSERT_TRUE(list->IsHunspell()) << list->LoadError().toStdString();
  EXPECT_EQ(list->FileName(), system) << "outside the program folder the path stays whole";
  EXPECT_GT(list->WordCount(), 10000);
  // The pieces "don" and "t" matter because the checker splits "don't" at the apostrophe and looks
  // up each part.
  for (const char* word : {"running", "dictionaries", "don", "t", "Hello"})
    EXPECT_TRUE(Dict.CheckWord(QLatin1String(word))) << word;
  EXPECT_FALSE(Dict.CheckWord(QStringLiteral("runnning")));
  EXPECT_FALSE(list->AddWord(QStringLiteral("zzz"))) << "words are added to the built-in lists";

  // Hunspell's suggestions come first, the lists' near words after.
  Dict.UserList()->AddWord(QStringLiteral("runnnin"));
  // "runnnin" is one deletion away from the misspelling, so it qualifies as a near word. Only the
  // first and last entries are compared, as those between depend on the installed dictionary.
  const QStringList menu = Dict.MenuSuggestions(QStringLiteral("runnning"));
  ASSERT_GE(menu.size(), 2);
  EXPECT_EQ(menu.first(), "running");
  EXPECT_EQ(menu.last(), "runnnin");
}

TEST_F(SpellFiles, BrokenSystemDictionariesAreRefused)
{
  const struct
  {
    const char* Name;
    QByteArray Dic;
    bool WithAffix;
  } cases[] = {
    {"no affix file", "2\nfoo\nbar\n", false},
    {"billion-line count", "1000000000\nfoo\n", true},
    {"no count", "foo\nbar\n", true},
  };
  for (const auto& c : cases) {
    // Removes the affix file an earlier case may have left, so that the cases do not depend on
    // their order.
    QDir(Dir.path()).remove(QStringLiteral("sys.aff"));
    WriteFile(Path("sys.dic"), c.Dic);
    if (c.WithAffix)
      WriteFile(Path("sys.aff"), "SET UTF-8\n");
    Asked = 0;
    // Declining the import keeps the list empty when the file is taken for plain text; otherwise
    // "foo" and "bar" would be imported and the count would not be 0.
    AnswerImport = false;
    TznDictionaryWords* list = Dict.AddWordList(QStringLiteral("sys"), QStringLiteral("sys.dic"));
    EXPECT_FALSE(list->IsHunspell()) << c.Name;
    EXPECT_EQ(list->Count(), 0) << c.Name;
    // The affix file next to it decides how a .dic file is treated. With one, a bad word count is
    // a load error; without one, the file goes through the import question.
    if (c.WithAffix) {
      EXPECT_FALSE(list->Active()) << c.Name;
      EXPECT_FALSE(list->LoadError().isEmpty()) << c.Name;
    } else {
      EXPECT_EQ(Asked, 1) << c.Name << ": without rules it is a plain word file";
    }
  }
}

} // namespace
