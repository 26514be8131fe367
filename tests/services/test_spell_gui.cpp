// The spell checker on an editor: which words it marks, the case rules,
// words added through "Skip error" and "Add to dictoinary", and the events
// that take over the decision.
#include "editor/znSyntMemo.h"
#include "services/znSpell.h"
#include "text/znMemoStrings.h"
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

// Joins an editor, a dictionary and a checker. The tests set a text, run the checker and compare
// the marked words with the expected ones.
class SpellCheck : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Dict = std::make_unique<TznDictionary>();
    // This list has no file behind it, so the fixture switches it on and fills it by hand. "don"
    // and "t" are separate entries because the checker looks up the parts of "don't" one by one.
    Words = Dict->AddWordList(QStringLiteral("words"), QString());
    Words->SetActive(true);
    for (const char* w : {"hello", "world", "the", "quick", "brown", "fox", "don", "t", "place", "Paris"})
      Words->AddWord(QLatin1String(w));
    Checker = std::make_unique<TznSpellChecker>();
    Checker->SetDictionary(Dict.get());
    Checker->SetEditor(Memo.get());
  }
  // The checker goes first, while the editor and dictionary it is attached to still exist; the
  // dictionary follows with the fixture's members.
  void TearDown() override
  {
    Checker.reset();
    Memo.reset();
  }
  // The marks are read straight after Run(false), so the tests rely on that call finishing the
  // whole text before it returns.
  QStringList Check(const QString& text)
  {
    Memo->SetText(text);
    Checker->Run(false);
    return Marked();
  }
  QStringList Marked() const
  {
    QStringList out;
    for (int i = 0; i < Checker->FoundRangeCount(); ++i) {
      // Ranges count from 0 and EndPos lies just past the word, so the difference is its length.
      const THltRange* r = Checker->FoundRanges(i);
      out.append(Memo->Text().mid(r->StartPos, r->EndPos - r->StartPos));
    }
    return out;
  }

  std::unique_ptr<TSyntaxMemo> Memo;
  std::unique_ptr<TznDictionary> Dict;
  TznDictionaryWords* Words = nullptr;
  std::unique_ptr<TznSpellChecker> Checker;
};

TEST_F(SpellCheck, MarksWordsNoActiveListKnows)
{
  const struct
  {
    const char* Text;
    // Words starting with a digit, such as "2nd", are passed over. An underscore and an apostrophe
    // both split: "dont't" is looked up as "dont" and "t", and only the first is unknown. Accented
    // letters belong to the word.
    QStringList Marked;
  } cases[] = {
    {"Hello wrld", {"wrld"}},
    {"HELLO World, the QUICK brwn fox", {"brwn"}},
    {"2nd place, 3rd plase", {"plase"}},
    {"don't", {}},
    {"dont't", {"dont"}},
    {"snake_case paris", {"snake", "case"}},
    {"naïve café", {"naïve", "café"}},
    {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Check(QString::fromUtf8(c.Text)), c.Marked) << c.Text;
}

// 49 times "the " makes 196 characters, so the misspelling covers 196 to 205 and must straddle the
// block boundary. The last two checks confirm that; if BlockSize changes, the filler has to change
// with it.
TEST_F(SpellCheck, WordsAcrossBlocksAreCheckedOnceAndWhole)
{
  QString text;
  while (text.size() < 195)
    text += QStringLiteral("the ");
  text += QStringLiteral("misspeled ");
  while (text.size() < 600)
    text += QStringLiteral("fox ");
  EXPECT_EQ(Check(text), QStringList({"misspeled"}));
  EXPECT_LT(Checker->FoundRanges(0)->StartPos, TCustomHighlighter::BlockSize);
  EXPECT_GT(Checker->FoundRanges(0)->EndPos, TCustomHighlighter::BlockSize);
}

TEST_F(SpellCheck, SkipAndAddRemoveTheMarksOfTheSameSpelling)
{
  EXPECT_EQ(Check(QStringLiteral("Zorg zorg Zorg qux")), QStringList({"Zorg", "zorg", "Zorg", "qux"}));
  // Adding a word removes the marks with exactly that spelling at once, without a new scan. "zorg"
  // therefore keeps its mark although the dictionary now accepts it.
  EXPECT_TRUE(Checker->AddWord(QStringLiteral("Zorg"), TznSpellChecker::awSkipped));
  EXPECT_EQ(Marked(), QStringList({"zorg", "qux"})) << "the other case stays marked until examined again";
  EXPECT_EQ(Dict->SkipList()->Count(), 1);
  EXPECT_FALSE(Checker->AddWord(QStringLiteral("zorg"), TznSpellChecker::awSkipped)) << "known ignoring case";
  // Setting the same text again makes the checker examine every word afresh, which clears the
  // leftover "zorg".
  Memo->SetText(Memo->Text());
  Checker->Run(false);
  EXPECT_EQ(Marked(), QStringList({"qux"}));

  EXPECT_TRUE(Checker->AddWord(QStringLiteral("qux"), TznSpellChecker::awUserDictionary));
  EXPECT_TRUE(Marked().isEmpty());
  EXPECT_EQ(Dict->UserList()->Words(0), "qux");
  EXPECT_TRUE(Dict->UserList()->Modified());

  Dict->UserList()->SetActive(false);
  Check(QStringLiteral("blorp"));
  EXPECT_FALSE(Checker->AddWord(QStringLiteral("blorp"), TznSpellChecker::awUserDictionary))
    << "an inactive list takes no words";
  EXPECT_EQ(Marked(), QStringList({"blorp"}));
  EXPECT_EQ(Dict->UserList()->Count(), 1) << "a modified list keeps its words when switched off";
}

TEST_F(SpellCheck, EventsAndMissingDictionary)
{
  // The valid flag arrives with the dictionary's verdict and may be overturned either way. "brown"
  // is known but rejected; "xyz" is accepted at position 0 only, so the one at 10 keeps its mark.
  Checker->OnCheckWord = [](TznSpellChecker*, const QString& word, int pos, bool& valid) {
    if (word == "brown")
      valid = false;
    if (word == "xyz" && pos == 0)
      valid = true;
  };
  EXPECT_EQ(Check(QStringLiteral("xyz brown xyz")), QStringList({"brown", "xyz"}));

  Checker->OnCheckWord = nullptr;
  Checker->SetDictionary(nullptr);
  EXPECT_TRUE(Check(QStringLiteral("xyz brown")).isEmpty()) << "no dictionary and no event mark nothing";

  std::vector<std::pair<int, int>> stretches;
  Checker->OnCheckText = [&](TznSpellChecker*, const TTextView&, int start, int end) { stretches.emplace_back(start, end); };
  Check(QStringLiteral("abc def"));
  // Unlike word positions, stretches count from 1 with the end excluded, so the seven characters
  // run from 1 to 8.
  EXPECT_EQ(stretches, (std::vector<std::pair<int, int>>{{1, 8}}));
  EXPECT_TRUE(Marked().isEmpty());
}

TEST_F(SpellCheck, DictionaryChangesRescanAndTheStyleIsAWavyLine)
{
  Check(QStringLiteral("hello zebra"));
  ASSERT_EQ(Marked(), QStringList({"zebra"}));
  Words->SetActive(false);
  // A change to the dictionary drops all marks at once and leaves the new scan to the timer; the
  // Run below does it without waiting.
  EXPECT_EQ(Checker->FoundRangeCount(), 0);
  EXPECT_TRUE(Checker->TimerActive());
  Checker->Run(false);
  EXPECT_TRUE(Marked().isEmpty()) << "only empty built-in lists are active";

  const TSyntaxFormat* style = Checker->Style();
  EXPECT_EQ(style->FormatType(), ftBackGround);
  EXPECT_EQ(style->BorderType(TSyntaxFormat::bsBottom), blWavyLine);
  EXPECT_EQ(style->BorderColor(TSyntaxFormat::bsBottom), clRed);

  // Destroyed while the checker still exists, so the final Run has to work without a dictionary.
  Dict.reset();
  EXPECT_EQ(Checker->Dictionary(), nullptr) << "the checker forgets a destroyed dictionary";
  Checker->Run(false);
}

} // namespace
