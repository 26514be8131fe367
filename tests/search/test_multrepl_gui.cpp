// Multi-replace: the scan of items over a string (passes, positions, word
// bounds, sub-items, templates, growth), groups on an editor (targets,
// conditions, column blocks, undo, shortcuts) and the ".mrt" text form.
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "search/znMultRepl.h"
#include "text/znMemoStrings.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

// Value-initialised, so none of the rf options is on: the find text is taken literally and, as the
// "ignores case" row shows, a matches A as well.
constexpr TznReplaceFlags kPlain{};
constexpr TznReplaceFlags kRegex = rfRegularExpr;
// With the template flag, \1 in the replacement stands for a matched group. With kRegex alone the
// same two characters are inserted as written.
constexpr TznReplaceFlags kTemplate = TznReplaceFlags(rfRegularExpr | rfReplaceTemplate);

// One replace item in literal form, so that a whole item tree can be written inside a test table.
// Sub may be a vector of the still incomplete type because C++17 allows that for std::vector.
struct TItemDef
{
  const char16_t* Find;
  const char16_t* Replace;
  TznReplaceFlags Flags;
  // Passes run in ascending order whatever the order of the list, and an item with a negative pass
  // is left out.
  int Pass = 0;
  std::vector<TItemDef> Sub = {};
};

// Appends one item per definition, in order, then recurses into that item's own SubItems; an empty
// Sub ends the recursion. Nothing is cleared first, so a caller that wants other items in a filled
// group has to call Clear itself.
void AddItems(TznReplaceItems& items, const std::vector<TItemDef>& defs)
{
  for (const TItemDef& def : defs) {
    TznReplaceItem* item = items.Add();
    item->SetFindText(QString::fromUtf16(def.Find));
    item->SetReplaceText(QString::fromUtf16(def.Replace));
    item->SetFlags(def.Flags);
    item->SetPassNumber(def.Pass);
    AddItems(*item->SubItems(), def.Sub);
  }
}

// Expected is the complete string after Apply. Name only labels a failure.
struct TApplyCase
{
  const char* Name;
  std::vector<TItemDef> Items;
  const char16_t* Text;
  const char16_t* Expected;
};

TEST(MultiReplaceApply, ItemsRewriteAString)
{
  // Several rows differ in one setting. With a to b and b to c on "a", the scan goes on behind the
  // inserted b and ends with "b"; rfKeepPosition leaves it there, so the second item turns that b
  // into "c". In the pass row, "ab" becomes "bb" in pass 0 and "cc" in pass 5, although the pass 5
  // item is listed first. In "<ab> a" the template gives "[ab]" and the sub-item makes it "[Ab]",
  // while the a outside the match stays.
  const TApplyCase cases[] = {
    {"plain text, repeated", {{u"ab", u"x", kPlain}}, u"abab", u"xx"},
    {"plain text ending the text", {{u"ab", u"x", kPlain}}, u"cab", u"cx"},
    {"plain text ignores case", {{u"a", u"z", kPlain}}, u"aA", u"zz"},
    {"plain text with case", {{u"a", u"z", TznReplaceFlags(rfCaseSensitive)}}, u"aA", u"zA"},
    {"kept position lets the next item see the replacement",
     {{u"a", u"b", TznReplaceFlags(rfKeepPosition)}, {u"b", u"c", kPlain}}, u"a", u"c"},
    {"the next item is tried after the replacement", {{u"a", u"b", kPlain}, {u"b", u"c", kPlain}}, u"a", u"b"},
    {"a later pass sees the earlier one", {{u"b", u"c", kPlain, 5}, {u"a", u"b", kPlain, 0}}, u"ab", u"cc"},
    {"negative passes never run", {{u"a", u"b", kPlain, -1}}, u"a", u"a"},
    {"word bounds", {{u"cat", u"dog", TznReplaceFlags(rfWordBreakBound)}}, u"a cat. concat cats", u"a dog. concat cats"},
    {"no replace with a sub-item reworks only the match",
     {{u"\\[[^\\]]*\\]", u"", TznReplaceFlags(rfRegularExpr | rfNoReplace), 0, {{u"x", u"y", kPlain}}}},
     u"x[x x]x", u"x[y y]x"},
    {"sub-items rework the replacement", {{u"<(\\w+)>", u"[\\1]", kTemplate, 0, {{u"a", u"A", TznReplaceFlags(rfCaseSensitive)}}}},
     u"<ab> a", u"[Ab] a"},
    {"template with groups", {{u"(\\w+)=(\\w+)", u"\\2=\\1", kTemplate}}, u"a=b c=d", u"b=a d=c"},
    {"expression without template", {{u"a+", u"\\1", kRegex}}, u"aab", u"\\1b"},
    {"empty matches at line starts", {{u"^", u"> ", kTemplate}}, u"a\r\nb", u"> a\r\n> b"},
    {"invalid expression does nothing", {{u"(", u"x", kTemplate}}, u"((", u"(("},
    {"empty plain find text does nothing", {{u"", u"x", kPlain}}, u"ab", u"ab"},
    {"trailing blanks (blanks in an expression are ignored)", {{u"[\\x20\\t]+$", u"", kTemplate}}, u"a  \r\nb\t\r\nc", u"a\r\nb\r\nc"},
  };
  for (const TApplyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new list for each row, so no row sees the items of the one before.
    TznReplaceItems items;
    AddItems(items, c.Items);
    QString text = QString::fromUtf16(c.Text);
    items.Apply(text);
    EXPECT_EQ(text, QString::fromUtf16(c.Expected));
  }
}

// The second group's pass 3 lies between the first group's passes 0 and 5. Applying the first
// group alone gives "ac", "bc", "cc". Had pass 3 joined in, the c would have become d and the
// result would be "cd".
TEST(MultiReplaceApply, AGroupAloneInAPassDoesNotMixWithAnother)
{
  TznReplaceGroups groups;
  TznReplaceGroup* first = groups.Add();
  AddItems(*first->Items(), {{u"a", u"b", kPlain, 0}, {u"b", u"c", kPlain, 5}});
  TznReplaceGroup* second = groups.Add();
  AddItems(*second->Items(), {{u"c", u"d", kPlain, 3}});
  QString text = QStringLiteral("ac");
  first->Apply(text);
  EXPECT_EQ(text, QStringLiteral("cc"));
}

// With rfKeepPosition the scan stands on the a it has just inserted, so a to aa would match
// without end. A length limit stops it with an exception, and the caller's string must keep its
// old value.
TEST(MultiReplaceApply, GrowthWithoutEndStopsAndChangesNothing)
{
  TznReplaceItems items;
  AddItems(items, {{u"a", u"aa", TznReplaceFlags(rfKeepPosition)}});
  QString text = QStringLiteral("xa");
  try {
    items.Apply(text);
    // Reached only when Apply returns normally; without it a missing exception would skip the
    // catch block unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The limit depends on the input length, 2 for "xa", and the message has to state its value.
    EXPECT_TRUE(e.Message().contains(QString::number(MaxReplaceLength(2)))) << e.Message().toStdString();
  }
  EXPECT_EQ(text, QStringLiteral("xa"));
}

TEST(MultiReplaceApply, AnExpressionOutOfStepsStopsAndChangesNothing)
{
  TznReplaceItems items;
  // The back reference keeps the matcher from remembering outcomes, so the
  // chain of loops runs out of steps at the first position.
  AddItems(items, {{u"(a)a*a*a*a*a*\\1b", u"x", TznReplaceFlags(rfRegularExpr)}});
  // The y fails at once, so the trouble starts at the second character, which the message,
  // counting from 1, calls position 2. No b follows the run of a's, so every way of sharing them
  // among the loops fails.
  const QString original = QStringLiteral("y") + QString(300, QLatin1Char('a'));
  QString text = original;
  try {
    items.Apply(text);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("takes too long to match at position 2"))) << e.Message().toStdString();
  }
  EXPECT_EQ(text, original);
}

// -- groups on an editor

class MultiReplaceEditor : public ::testing::Test
{
protected:
  // Each test starts with one group holding one quoting item; a test that needs another item
  // clears the group's list first.
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(400, 300);
    Memo->show();
    Replace.SetSyntMemo(Memo.get());
    Group = Replace.Items()->Add();
    // Each line is made a quoted string.
    AddItems(*Group->Items(), {{u"^(.*)$", u"\"\\1\"", kTemplate}});
  }
  // Dropping the undo records after loading means that the next Undo can only take back what the
  // test itself did.
  void SetText(const QString& text)
  {
    Memo->SetText(text);
    Memo->Lines().ClearUndo();
  }

  // Declared before Replace because members are destroyed in reverse order: the editor must
  // outlive the component that was given its raw pointer.
  std::unique_ptr<TSyntaxMemo> Memo;
  TznMultiReplace Replace;
  TznReplaceGroup* Group = nullptr;
};

// Runs is the expected answer of both CanExecute and Execute. When it is false, Expected equals
// the input.
struct TTargetCase
{
  const char* Name;
  TMultiReplaceTarget Target;
  int SelStart, SelLength; // -1: no selection, the caret at SelLength
  bool Runs;
  const char16_t* Expected;
};

TEST_F(MultiReplaceEditor, TargetsChooseTheText)
{
  // A line break counts as two characters, so c and d are at 4 and 5. A selection of just the c
  // gives "c" in quotes with the d left outside, since ^ and $ match at the ends of the selection.
  // With mrtSelLines, the selection from 1 to 5 touches the first two lines, so both are quoted
  // whole and ef is left alone.
  const TTargetCase cases[] = {
    {"selection", mrtTextOrSel, 4, 2, true, u"ab\r\n\"cd\"\r\nef"},
    {"whole text without a selection", mrtTextOrSel, -1, 0, true, u"\"ab\"\r\n\"cd\"\r\n\"ef\""},
    {"whole text with a selection", mrtOnlyText, 4, 1, true, u"\"ab\"\r\n\"cd\"\r\n\"ef\""},
    {"only a selection, with none", mrtOnlySel, -1, 0, false, u"ab\r\ncd\r\nef"},
    {"only a selection", mrtOnlySel, 4, 1, true, u"ab\r\n\"c\"d\r\nef"},
    {"selected lines from mid-line", mrtSelLines, 1, 4, true, u"\"ab\"\r\n\"cd\"\r\nef"},
    {"the caret's line", mrtSelLines, -1, 5, true, u"ab\r\n\"cd\"\r\nef"},
  };
  for (const TTargetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetText(QStringLiteral("ab\r\ncd\r\nef"));
    if (c.SelStart >= 0)
      Memo->SetSelection(c.SelStart, c.SelLength);
    else
      Memo->SetCaretStrPos(c.SelLength);
    Group->SetTarget(c.Target);
    EXPECT_EQ(Group->CanExecute(Memo.get()), c.Runs);
    EXPECT_EQ(Group->Execute(Memo.get()), c.Runs);
    EXPECT_EQ(Memo->Text(), QString::fromUtf16(c.Expected));
  }
}

TEST_F(MultiReplaceEditor, ConditionAndReadOnlyDecideWhetherAGroupRuns)
{
  SetText(QStringLiteral("x = 1\r\ny = 2"));
  Group->SetCheckStart(QStringLiteral("y"));
  Memo->SetCaretStrPos(0);
  EXPECT_FALSE(Group->CanExecute(Memo.get()));
  // Offset 7 is the y: five characters of the first line and two of its line break.
  Memo->SetSelection(7, 5);
  EXPECT_TRUE(Group->CanExecute(Memo.get()));
  Group->SetCheckStart(QString());
  Memo->SetCaretStrPos(0);
  EXPECT_TRUE(Group->CanExecute(Memo.get()));
  // Set only after the group has been shown to be able to run, so the refusal can come from
  // nothing but the read-only state.
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Group->Execute(Memo.get()));
  EXPECT_FALSE(Group->CanExecute(nullptr));
}

TEST_F(MultiReplaceEditor, ResultIsOneUndoStep)
{
  SetText(QStringLiteral("ab\r\ncd"));
  ASSERT_TRUE(Group->Execute(Memo.get()));
  EXPECT_EQ(Memo->Text(), QStringLiteral("\"ab\"\r\n\"cd\""));
  Memo->Undo();
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab\r\ncd"));
}

TEST_F(MultiReplaceEditor, ColumnBlockComesBackAsABlockOfTheLongestWidth)
{
  // The quoting item from SetUp would change each line of the block.
  Group->Items()->Clear();
  // Within the block only bc starts with b, so ^b changes one line out of three.
  AddItems(*Group->Items(), {{u"^b", u"bbbb", kTemplate}});
  SetText(QStringLiteral("0ab1\r\n0bc1\r\n0cd1"));
  Memo->SetSelectMode(msColumn);
  Memo->SetSelRect({1, 0, 3, 2});
  ASSERT_EQ(Memo->SelText(), QStringLiteral("ab\r\nbc\r\ncd\r\n"));
  ASSERT_TRUE(Group->Execute(Memo.get()));
  EXPECT_EQ(Memo->Text(), QStringLiteral("0ab1\r\n0bbbbc1\r\n0cd1"));
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  // The longest line, bbbbc, is five wide, so the right edge moves from 3 to 1 + 5 = 6. The
  // shorter lines are not padded in the text.
  EXPECT_EQ(Memo->SelRect(), (TRect{1, 0, 6, 2}));
}

TEST_F(MultiReplaceEditor, ShortcutRunsTheFirstGroupThatCan)
{
  // Both groups get this key, so the outcome depends on which of them can run.
  const quint16 key = 0x4000 | 'Q';
  Group->SetShortCut(key);
  Group->SetTarget(mrtOnlySel);
  TznReplaceGroup* second = Replace.Items()->Add();
  second->SetShortCut(key);
  AddItems(*second->Items(), {{u"a", u"A", kPlain}});
  SetText(QStringLiteral("abc"));
  // Had the first group run, the text would be abc in quotes; "Abc" shows that the second one did
  // the work.
  EXPECT_TRUE(Replace.HandleKey(key)) << "the first cannot run without a selection";
  EXPECT_EQ(Memo->Text(), QStringLiteral("Abc"));
  EXPECT_FALSE(Replace.HandleKey(0x4000 | 'W'));
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Replace.HandleKey(key)) << "a group that cannot run leaves the key";
}

// -- the file

TEST(MultiReplaceFile, GroupsRoundTripThroughTheTextForm)
{
  TznMultiReplace source;
  source.SetName(QStringLiteral("znMultiReplace1"));
  TznReplaceGroup* g = source.Items()->Add();
  g->SetDisplayName(QStringLiteral("Quote"));
  // The accented letter checks that text outside ASCII survives the trip.
  g->SetCategory(QStringLiteral("Strings \u00e9"));
  g->SetTarget(mrtSelLines);
  g->SetShortCut(0x4000 | 'Q');
  g->SetGroupIndex(3);
  g->SetCheckStart(QStringLiteral("\\w"));
  g->Notes()->Add(QStringLiteral("Makes lines strings"));
  AddItems(*g->Items(), {{u"^(.*)$", u"\"\\1\"", kTemplate, 2, {{u"\"", u"\\\"", kPlain}}}});
  // A second group left at its defaults, which must be written and read back as a group too.
  source.Items()->Add();
  const QByteArray text = source.SaveToText();
  EXPECT_TRUE(text.startsWith("object znMultiReplace1: TznMultiReplace\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("Items = <")) << text.toStdString();

  TznMultiReplace back;
  back.LoadFromText(text);
  ASSERT_EQ(back.Items()->Count(), 2);
  // Comparing the two saved texts covers each saved property at once, including those not checked
  // one by one below.
  EXPECT_EQ(back.SaveToText(), text);
  const TznReplaceGroup* r = back.Items()->Items(0);
  EXPECT_EQ(r->Category(), g->Category());
  EXPECT_EQ(r->Target(), mrtSelLines);
  EXPECT_EQ(r->CheckStart(), QStringLiteral("\\w"));
  ASSERT_EQ(r->Items()->Count(), 1);
  EXPECT_EQ(r->Items()->Items(0)->SubItems()->Count(), 1);
  EXPECT_EQ(r->Items()->Items(0)->PassNumber(), 2);
}

TEST(MultiReplaceFile, OlderFilesAndDamagedFiles)
{
  // Here the target is given as OnlySelection instead of a Target value, and it has to be read as
  // mrtOnlySel.
  const QByteArray older = "object znMultiReplace1: TznMultiReplace\r\n"
                           "  Items = <\r\n"
                           "    item\r\n"
                           "      DisplayName = 'Old'\r\n"
                           "      OnlySelection = True\r\n"
                           "    end>\r\n"
                           "end\r\n";
  TznMultiReplace replace;
  replace.LoadFromText(older);
  ASSERT_EQ(replace.Items()->Count(), 1);
  EXPECT_EQ(replace.Items()->Items(0)->Target(), mrtOnlySel);

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("zn.mrt"));
  {
    // The inner block destroys f before the load, which flushes the data and closes the file.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Keeps the first item whole, closes it, and breaks off inside the second, where DisplayName
    // has no value and the list no end.
    f.write(older.left(older.indexOf("    end>")) + "    end\r\n    item\r\n      DisplayName = ");
  }
  QStringList errors;
  // The provider refers to the local errors list, so the old one has to be put back before this
  // test returns.
  const TErrorProvider old = SetErrorProvider([&](const QString& m) { errors << m; });
  replace.LoadFromFile(file);
  SetErrorProvider(old);
  EXPECT_EQ(errors.size(), 1);
  // Whether the half-read second group is kept is left open; only the first one is required.
  ASSERT_GE(replace.Items()->Count(), 1) << "groups read before the damage stay";
  EXPECT_EQ(replace.Items()->Items(0)->DisplayName(), QStringLiteral("Old"));
}

} // namespace
