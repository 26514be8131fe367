// Synchronized editing: word groups, edits mirrored in every occurrence,
// undo in one step, and the ends of a sync range.
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include "editor/znSyncEdit.h"
#include "syntax/znSyntAnal.h"

using namespace zn;
using namespace zn::test;

namespace {

class SyncEdit : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    Sync = Memo->SyncEditing();
  }
  // The words of each group of range 0, as text.
  std::vector<QStringList> Groups() const
  {
    std::vector<QStringList> result;
    // Range 0 must exist, so a test checks that AddSyncRange succeeded before it calls this.
    const TSyncRecord* r = Sync->SyncRanges(0);
    for (const auto& group : r->Groups) {
      QStringList words;
      // An item's EndPos lies one past the end of its word, hence the - 1: "ab" at 4 is held as 4
      // to 7. That extra place is why a caret right behind a word still belongs to it.
      for (int i = 0; i < group->Count(); ++i)
        words << Text().mid(group->Items(i)->StartPos, group->Items(i)->EndPos - 1 - group->Items(i)->StartPos);
      result.push_back(words);
    }
    return result;
  }
  void Type(const QString& s)
  {
    // Each character is a command of its own, as with real typing, so every one is mirrored
    // separately.
    for (QChar c : s) {
      char16_t ch = c.unicode();
      Memo->ExecCommand(smChar, &ch);
    }
  }

  TSyntSyncEdit* Sync = nullptr;
};

} // namespace

TEST_F(SyncEdit, RepeatedWordsFormGroups)
{
  SetText(QStringLiteral("a = b + a * b"));
  ASSERT_TRUE(Sync->AddSyncRange(0, Memo->TextLength()));
  EXPECT_EQ(Groups(), (std::vector<QStringList>{{"a", "a"}, {"b", "b"}}));

  SetText(QStringLiteral("foo bar"));
  // No word occurs twice, so there is nothing to keep in step and no range is made. The count of 0
  // also shows that SetText dropped the earlier range.
  EXPECT_FALSE(Sync->AddSyncRange(0, Memo->TextLength()));
  EXPECT_EQ(Sync->SyncRangeCount(), 0);
}

TEST_F(SyncEdit, WordsCutByTheRangeEndsAreIgnored)
{
  SetText(QStringLiteral("xab ab ab xab"));
  // From inside the first word to inside the last one.
  ASSERT_TRUE(Sync->AddSyncRange(2, 12));
  EXPECT_EQ(Groups(), (std::vector<QStringList>{{"ab", "ab"}}));
  EXPECT_FALSE(Sync->AddSyncRange(5, 5));
  // Disabling drops the existing ranges at once and refuses new ones.
  Sync->SetEnabled(false);
  EXPECT_EQ(Sync->SyncRangeCount(), 0);
  EXPECT_FALSE(Sync->AddSyncRange(0, 13));
}

TEST_F(SyncEdit, TheHostMayRefuseAGroup)
{
  SetText(QStringLiteral("a b a b"));
  // Asked once for a group, with its words in the list. Refusing "a" removes only that group; the
  // range itself is still made with "b".
  Memo->OnCanSyncEdit = [this](TCustomSyntaxMemo*, TRangeList& words, bool& can) {
    can = Text().mid(words.Items(0)->StartPos, 1) != QStringLiteral("a");
  };
  ASSERT_TRUE(Sync->AddSyncRange(0, 7));
  EXPECT_EQ(Groups(), (std::vector<QStringList>{{"b", "b"}}));
}

TEST_F(SyncEdit, TypingAndDeletingChangeEveryOccurrenceAndUndoIsOneStep)
{
  SetText(QStringLiteral("foo(x); bar(x, x);"));
  Memo->SetSelection(0, Memo->TextLength());
  // Takes the selection as the range and then removes it, since typing over a selection would
  // replace the text. Only "x" is repeated, so there is one group.
  ASSERT_TRUE(Sync->StartSyncEdit());
  EXPECT_FALSE(Memo->HaveSelection());
  // Right behind the second x.
  Memo->SetCaretStrPos(13);
  Type(QStringLiteral("yz"));
  EXPECT_EQ(Text(), QStringLiteral("foo(xyz); bar(xyz, xyz);"));
  // The caret was at 13; two typed characters and two more mirrored into the first occurrence in
  // front of it make 17.
  EXPECT_EQ(Memo->CaretStrPos(), 17);
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_EQ(Text(), QStringLiteral("foo(xy); bar(xy, xy);"));
  // In the front of the first occurrence.
  Memo->SetCaretStrPos(4);
  Type(QStringLiteral("_"));
  EXPECT_EQ(Text(), QStringLiteral("foo(_xy); bar(_xy, _xy);"));
  EXPECT_EQ(Memo->CaretStrPos(), 5);
  EXPECT_EQ(Groups().size(), 1u);

  // The "_" went into three places, yet a single undo removes it from all of them and the sync
  // range survives.
  ASSERT_TRUE(Memo->Undo());
  EXPECT_EQ(Text(), QStringLiteral("foo(xy); bar(xy, xy);"));
  ASSERT_TRUE(Memo->Undo());
  EXPECT_EQ(Text(), QStringLiteral("foo(xyz); bar(xyz, xyz);"));
  EXPECT_EQ(Sync->SyncRangeCount(), 1);
}

TEST_F(SyncEdit, LeavingTheSpanEndsMirroring)
{
  SetText(QStringLiteral("ab ab"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 5));
  // Behind the last word, where the range ends: not mirrored.
  Memo->SetCaretStrPos(5);
  // The last word ends at 5, where the range ends too, and the end of the range is exclusive, so
  // the place behind the word is already outside.
  Type(QStringLiteral("c"));
  EXPECT_EQ(Text(), QStringLiteral("ab abc"));

  SetText(QStringLiteral("ab ab ab tail"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 8));
  Memo->SetCaretStrPos(10);
  Type(QStringLiteral("!"));
  EXPECT_EQ(Text(), QStringLiteral("ab ab ab t!ail"));
  EXPECT_EQ(Sync->SyncRangeCount(), 1);
}

TEST_F(SyncEdit, DeletingAcrossAWordEndIsNotMirroredAndDropsTheGroup)
{
  SetText(QStringLiteral("one, two one, two"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 17));
  ASSERT_EQ(Groups().size(), 2u);
  // From inside the first "one" to beyond its end.
  Memo->ReplaceText(1, 3, QString());
  EXPECT_EQ(Text(), QStringLiteral("o two one, two"));
  ASSERT_EQ(Sync->SyncRangeCount(), 1);
  EXPECT_EQ(Groups(), (std::vector<QStringList>{{"two", "two"}}));
}

TEST_F(SyncEdit, ActiveGroupFollowsTheCaretAndStylesCoverTheWords)
{
  SetText(QStringLiteral("k v k v"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 7));
  Memo->SetCaretStrPos(3);
  EXPECT_EQ(Sync->ActiveRange(), 0);
  EXPECT_EQ(Sync->ActiveGroup(), 1); // "v": right behind the word counts
  Memo->SetCaretStrPos(4);
  EXPECT_EQ(Sync->ActiveGroup(), 0);

  TStyleEntries list;
  // The result is the next position where the styles change, here the end of the word at 5. At 1
  // only the range style applies, up to the word at 2.
  const int next = Sync->GetStyleEntries(4, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Style, Sync->SyncRangeStyle());
  EXPECT_EQ(list[1].Style, Sync->ActiveWordsStyle());
  EXPECT_EQ(list[1].StartPos, 4);
  EXPECT_EQ(list[1].EndPos, 5);
  EXPECT_EQ(next, 5);
  list.clear();
  EXPECT_EQ(Sync->GetStyleEntries(1, list), 2);
  EXPECT_EQ(list.size(), 1u);
  list.clear();
  // The caret is still at 4, in the "k" group, so the "v" at 2 gets the inactive style.
  Sync->GetStyleEntries(2, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Style, Sync->InactiveWordsStyle());
}

TEST_F(SyncEdit, RangesAndQueries)
{
  SetText(QStringLiteral("p q p q\nr s r s\nend"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 7));
  ASSERT_TRUE(Sync->AddSyncRange(8, 15));
  EXPECT_EQ(Sync->SyncRangeCount(), 2);
  EXPECT_EQ(Sync->SyncRangeAt(9), 1);
  // The end is exclusive: the first range is 0 to 7, so position 7 belongs to none.
  EXPECT_EQ(Sync->SyncRangeAt(7), -1);
  EXPECT_EQ(Sync->SyncRangeEndingOnLine(0), 0);
  EXPECT_EQ(Sync->SyncRangeEndingOnLine(1), 1);
  EXPECT_EQ(Sync->SyncRangeEndingOnLine(2), -1);
  // A range of whole lines ends behind a line break: on the line of that
  // break.
  Sync->RemoveSyncRange(1);
  ASSERT_TRUE(Sync->AddSyncRange(8, 16));
  EXPECT_EQ(Sync->SyncRangeEndingOnLine(1), 1);
  EXPECT_EQ(Sync->SyncRangeEndingOnLine(2), -1);
  // A new range over an old one replaces it.
  ASSERT_TRUE(Sync->AddSyncRange(0, 15));
  EXPECT_EQ(Sync->SyncRangeCount(), 1);
  EXPECT_THROW(Sync->RemoveSyncRange(3), EListError);
  Sync->RemoveSyncRange(0);
  EXPECT_EQ(Sync->SyncRangeCount(), 0);

  ASSERT_TRUE(Sync->AddSyncRange(0, 7));
  // Replacing the whole text leaves nothing for the old positions to refer to, so the ranges go
  // with it.
  SetText(QStringLiteral("replaced"));
  EXPECT_EQ(Sync->SyncRangeCount(), 0);
}

TEST_F(SyncEdit, AssignCopiesStylesAndEnabled)
{
  TSyntaxMemo other;
  other.SyncEditing()->SetEnabled(false);
  other.SyncEditing()->SyncRangeStyle()->SetBgColor(7);
  SetText(QStringLiteral("a a"));
  ASSERT_TRUE(Sync->AddSyncRange(0, 3));
  // The source is disabled, and taking that over also drops the range just added. Its style values
  // are taken over as well.
  Sync->Assign(*other.SyncEditing());
  EXPECT_EQ(Sync->SyncRangeCount(), 0);
  EXPECT_FALSE(Sync->Enabled());
  EXPECT_EQ(Sync->SyncRangeStyle()->BgColor(), 7);
  // Each check looks at a new object without an editor, so it sees the defaults and not the styles
  // assigned above.
  EXPECT_EQ(TSyntSyncEdit(nullptr).SyncRangeStyle()->BgColor(), 14745568);
  EXPECT_EQ(TSyntSyncEdit(nullptr).ActiveWordsStyle()->BorderColor(TSyntaxFormat::bsTop), 16711680);
}
