// Auto-replace: corrections while typing under the case options, smart
// replace and the activation rules, the two correction commands, undo of
// a correction, and the ".ari" file.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "search/znAutoReplace.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

// Covers the line forms: word and replacement, a word alone (only its case is corrected), blanks
// around both parts, and an empty replacement that deletes the word.
const QStringList kTable{QStringLiteral("thsi\tthis"), QStringLiteral("hw\tHello World"), QStringLiteral("TObject"),
                         QStringLiteral(" ad \t add "), QStringLiteral("empty\t")};

class AutoReplaceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(400, 300);
    Memo->show();
    Replace.SetSeparator(u'\t');
    Replace.SetItems(kTable);
    Replace.SetSyntMemo(Memo.get());
  }
  // Types s character by character; "\n" and "\t" are the line-break and
  // tab-character commands.
  void Type(const QString& s)
  {
    for (QChar c : s) {
      if (c == u'\n' || c == u'\t') {
        Memo->ExecCommand(c == u'\n' ? smLineBreak : smTabChar);
        continue;
      }
      // The command gets the address of this local, one UTF-16 unit per call.
      char16_t u = c.unicode();
      Memo->ExecCommand(smChar, &u);
    }
  }
  void Insert(const QString& s)
  {
    // Only a pointer goes to the command, without a length; utf16() ends the text with a code 0,
    // and the buffer belongs to s.
    Memo->ExecCommand(smString, const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
  }

  // Declared before Replace, so that it is destroyed after it and Replace never outlives the memo
  // it is attached to.
  std::unique_ptr<TSyntaxMemo> Memo;
  TSyntAutoReplace Replace;
};

struct TTypingCase
{
  const char* Name;
  const char* Typed;
  const char* Expected;
  // May be empty, which leaves the options as they were assigned from the fixture.
  std::function<void(TSyntAutoReplace&)> Setup;
};

TEST_F(AutoReplaceTest, TypingCorrectsUnderTheOptions)
{
  // With MaintainCase the replacement follows the first letter typed: "hw" gives "hello world" and
  // "HW" gives "Hello world", not all capitals. A table line without a replacement is put in as
  // written, so "tobject" becomes "TObject".
  const TTypingCase cases[] = {
    {"plain word", "thsi ", "this ", {}},
    {"capital kept", "Thsi ", "This ", {}},
    {"capital dropped without MaintainCase", "Thsi ", "this ", [](TSyntAutoReplace& r) { r.SetMaintainCase(false); }},
    {"replacement lower-cased", "hw ", "hello world ", {}},
    {"replacement as written without MaintainCase", "hw ", "Hello World ", [](TSyntAutoReplace& r) { r.SetMaintainCase(false); }},
    {"upper-case word", "HW ", "Hello world ", {}},
    {"case consistency", "tobject ", "TObject ", {}},
    {"no case consistency", "tobject ", "tobject ", [](TSyntAutoReplace& r) { r.SetCaseConsistancy(false); }},
    {"case matters", "THSI ", "THSI ", [](TSyntAutoReplace& r) { r.SetIgnoreCase(false); }},
    {"blanks around both parts are trimmed", "ad ", "add ", {}},
    {"empty replacement", "empty ", " ", {}},
    {"unknown word", "thsis ", "thsis ", {}},
    {"switched off", "thsi ", "thsi ", [](TSyntAutoReplace& r) { r.SetEnabled(false); }},
    {"tab finishes a word", "thsi\t", "this\t", {}},
    {"typing goes on after the correction", "thsi thsi x", "this this x", {}},
    {"punctuation does not finish a word", "thsi;", "thsi;", {}},
    {"activation expression", "thsi;", "this;", [](TSyntAutoReplace& r) { r.SetActivateExpression(QStringLiteral("[\\s\\(\\;]")); }},
    {"activation expression replaces the blank rule", "thsi ", "thsi ", [](TSyntAutoReplace& r) { r.SetActivateExpression(QStringLiteral(";")); }},
    {"invalid activation expression", "thsi ", "thsi ", [](TSyntAutoReplace& r) { r.SetActivateExpression(QStringLiteral("(")); }},
    {"smart replace with ( as a word character", "(thsi ", "(this ", [](TSyntAutoReplace& r) {
       // The handler makes "(thsi" one word, which the table does not hold; smart replace still
       // corrects the part after the bracket. The next case shows the same word left alone without
       // it.
       r.SetSmartReplace(true);
       r.OnCheckChar = [](TSyntAutoReplace*, QChar c, bool& word) { word = word || c == u'('; };
     }},
    {"without smart replace the whole word is looked up", "(thsi ", "(thsi ", [](TSyntAutoReplace& r) {
       r.OnCheckChar = [](TSyntAutoReplace*, QChar c, bool& word) { word = word || c == u'('; };
     }},
  };
  for (const TTypingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyntAutoReplace fresh;
    fresh.Assign(Replace);
    // Detaches the fixture's object, so that only the one with this case's options corrects the
    // typing.
    Replace.SetSyntMemo(nullptr);
    if (c.Setup)
      c.Setup(fresh);
    fresh.SetSyntMemo(Memo.get());
    Memo->SetText(QString());
    Type(QString::fromUtf8(c.Typed));
    EXPECT_EQ(Memo->Text(), QString::fromUtf8(c.Expected));
    // fresh dies at the end of this round while the memo lives on, so it has to let go first.
    fresh.SetSyntMemo(nullptr);
  }
}

TEST_F(AutoReplaceTest, LineBreaksFinishAWordAndTheCaretEndsAfterThem)
{
  Type(QStringLiteral("thsi\nx"));
  EXPECT_EQ(Memo->Lines().Get(0), QStringLiteral("this"));
  EXPECT_EQ(Memo->Lines().Get(1), QStringLiteral("x"));
  Memo->SetText(QStringLiteral("thsi"));
  Memo->SetCaretStrPos(4);
  Insert(QStringLiteral("\r\n   "));
  EXPECT_EQ(Memo->Text(), QStringLiteral("this\r\n   "));
  // The caret stands after the three inserted blanks on the second line, counted from 0, and not
  // behind the corrected word.
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 1}));
  Memo->SetText(QStringLiteral("thsi"));
  Memo->SetCaretStrPos(4);
  Insert(QStringLiteral("x "));
  // The blank finishes "thsix", since the inserted x joined the word, and the table has no such
  // entry.
  EXPECT_EQ(Memo->Text(), QStringLiteral("thsix "));
}

TEST_F(AutoReplaceTest, InsertionsOutsideCommandsAreCorrectedFromTheEventLoop)
{
  Memo->SetText(QStringLiteral("thsi"));
  Memo->SetCaretStrPos(4);
  Memo->InsertText(QStringLiteral(" "));
  // Without a command around the insertion the text is still uncorrected at this point; the
  // correction comes only once events are processed.
  EXPECT_EQ(Memo->Text(), QStringLiteral("thsi "));
  QCoreApplication::processEvents();
  EXPECT_EQ(Memo->Text(), QStringLiteral("this "));
}

TEST_F(AutoReplaceTest, UndoTakesBackTheCorrectionFirst)
{
  // Drops the undo steps of the setup, so that the first Undo meets the correction.
  Memo->Lines().ClearUndo();
  Type(QStringLiteral("thsi "));
  ASSERT_EQ(Memo->Text(), QStringLiteral("this "));
  ASSERT_TRUE(Memo->Undo());
  EXPECT_EQ(Memo->Text(), QStringLiteral("thsi "));
  Memo->Undo();
  // Tests only that the text changed, so the test does not depend on how many typed characters one
  // step takes back.
  EXPECT_NE(Memo->Text(), QStringLiteral("thsi ")) << "the typing is the step before";
}

TEST_F(AutoReplaceTest, CorrectionCommands)
{
  Memo->SetText(QStringLiteral("thsi and thsi, Thsi"));
  Memo->Lines().ClearUndo();
  EXPECT_TRUE(Memo->IsCommandEnabled(smAutoCorrectAll, nullptr));
  int corrected = -1;
  Replace.SetSyntMemo(nullptr);
  Replace.SetSyntMemo(Memo.get());
  corrected = Replace.CorrectAll();
  // Counts the word before a comma and the one at the end of the text too, although neither is
  // followed by a blank.
  EXPECT_EQ(corrected, 3);
  EXPECT_EQ(Memo->Text(), QStringLiteral("this and this, This"));
  Memo->Undo();
  EXPECT_EQ(Memo->Text(), QStringLiteral("thsi and thsi, Thsi")) << "one undo step";

  // The caret inside a word that ends the text.
  Memo->SetText(QStringLiteral("say hw"));
  // Offset 5 lies between h and w. The command corrects the whole word around the caret and needs
  // no finishing character.
  Memo->SetCaretStrPos(5);
  Memo->ExecCommand(smAutoCorrectWord);
  EXPECT_EQ(Memo->Text(), QStringLiteral("say hello world"));
  // The caret is now in the replacement, whose words are not in the table.
  EXPECT_FALSE(Replace.CorrectCurrent()) << "nothing left to correct";
}

TEST_F(AutoReplaceTest, HandlerCanChangeOrRefuseTheReplacement)
{
  std::vector<std::pair<int, QString>> seen;
  Replace.OnAutoReplace = [&](TSyntAutoReplace*, int pos, const QString& word, QString& replacement, bool& accept) {
    seen.push_back({pos, word});
    if (word == QStringLiteral("hw"))
      accept = false;
    else
      replacement += u'!';
  };
  Type(QStringLiteral("x thsi hw "));
  EXPECT_EQ(Memo->Text(), QStringLiteral("x this! hw "));
  // Positions are offsets from 0 in the text as it stands at that moment: "x this! " is 8 long, so
  // hw is reported at 8. A refused word is reported as well.
  const std::vector<std::pair<int, QString>> expected{{2, QStringLiteral("thsi")}, {8, QStringLiteral("hw")}};
  EXPECT_EQ(seen, expected);
}

TEST(AutoReplaceTable, SeparatorChangeRenamesTheLines)
{
  TAutoReplaceTable table;
  // Uses the table's initial separator "=", and only the first one splits a line: "a=b=c" maps a
  // to "b=c".
  table.SetItems({QStringLiteral("a=b=c"), QStringLiteral("word"), QStringLiteral("x = y")});
  QString r;
  ASSERT_TRUE(table.Lookup(QStringLiteral("x"), r));
  EXPECT_EQ(r, QStringLiteral("y"));
  table.SetSeparator(u'\t', true);
  // Renaming touches the first separator alone and keeps the blanks around it; a line without one
  // stays as it is.
  EXPECT_EQ(table.Items(), (QStringList{QStringLiteral("a\tb=c"), QStringLiteral("word"), QStringLiteral("x \t y")}));
  ASSERT_TRUE(table.Lookup(QStringLiteral("A"), r));
  // The word is found without regard to case, and the capital A carries over to the replacement.
  EXPECT_EQ(r, QStringLiteral("B=c"));
  EXPECT_FALSE(table.Lookup(QStringLiteral("b"), r));
}

TEST(AutoReplaceTable, FirstLineOfAWordWinsAndLookupsStayOrdered)
{
  TAutoReplaceTable table;
  QStringList items;
  // Added in falling order, so that lookups cannot rely on the order of the lines given.
  for (int i = 999; i >= 0; --i)
    items << QStringLiteral("w%1=r%1").arg(i);
  // Equal to w5 when case is ignored and later in the list, so looking up w5 must still give r5.
  items << QStringLiteral("W5=second");
  table.SetItems(items);
  table.MaintainCase = false;
  for (int i : {0, 5, 500, 999}) {
    QString r;
    ASSERT_TRUE(table.Lookup(QStringLiteral("w%1").arg(i), r)) << i;
    EXPECT_EQ(r, QStringLiteral("r%1").arg(i));
  }
  QString r;
  EXPECT_FALSE(table.Lookup(QStringLiteral("w1000"), r));
}

TEST(AutoReplaceFile, LinesRoundTripWithCrLf)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("zn.ari"));
  TSyntAutoReplace a;
  a.SetItems({QStringLiteral("ad\tadd"), QStringLiteral("caf\u00e9"), QString(), QStringLiteral("x\ty")});
  a.SaveToFile(file);
  QFile f(file);
  // Opened without text mode, so that the bytes are compared with their CR LF untranslated.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Stops before the accented letter and so leaves its encoding to the round trip below.
  EXPECT_TRUE(bytes.startsWith("ad\tadd\r\ncaf"));
  // The empty item is saved as an empty line of its own, and the last line gets a line break too.
  EXPECT_TRUE(bytes.endsWith("\r\n\r\nx\ty\r\n"));
  TSyntAutoReplace b;
  b.LoadFromFile(file);
  EXPECT_EQ(b.Items(), a.Items());
  // LF, CR and CR LF each end one line when mixed, so the doubled CR LF yields exactly one empty
  // item between c and d.
  EXPECT_EQ(TAutoReplaceTable::DecodeLines("a\nb\rc\r\n\r\nd"),
            (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(), QStringLiteral("d")}));
}

} // namespace
