// An editor driven through a key mapping: sequences of keys, the queue,
// and the host's hook on commands.
#include "editor/znCmdConst.h"
#include "input/znSyntMemoKeys.h"
#include "text/znMemoStrings.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;

namespace {

struct MemoKeys : ::testing::Test
{
  void SetUp() override
  {
    Mapping.LoadDefaults();
    Mapping.SetUseFirstControlKeys(true);
    auto keys = std::make_unique<TSyntMemoKeys>(&Mapping);
    // The memo takes ownership in the next line; this pointer stays usable as long as the memo
    // keeps these keys.
    Keys = keys.get();
    Memo.SetKeyMapping(std::move(keys));
    Memo.resize(300, 200);
    Memo.SetText(QStringLiteral("first\nsecond\nthird"));
  }
  // Declared before the memo and so destroyed after it, because the memo's keys were built on a
  // pointer to this mapping.
  TSyntKeyMapping Mapping;
  TSyntaxMemo Memo;
  TSyntMemoKeys* Keys = nullptr;
};

} // namespace

TEST_F(MemoKeys, TwoKeySequencesMarkABlock)
{
  // The block runs from column 1 of the first line to column 3 of the second, which gives "irst",
  // the line break and "sec".
  Memo.SetCaretPos({1, 0});
  QTest::keyClick(&Memo, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&Memo, Qt::Key_B);
  EXPECT_EQ(Memo.BlockStartMark(), 1);
  Memo.SetCaretPos({3, 1});
  QTest::keyClick(&Memo, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(&Memo, Qt::Key_K);
  EXPECT_EQ(Memo.SelText(), QStringLiteral("irst\nsec"));
  // No letter reached the text: both keys were commands.
  EXPECT_EQ(Memo.Text(), QStringLiteral("first\nsecond\nthird"));
  // A key stays in the queue after its command has run, here as the newest one.
  EXPECT_EQ(Keys->KeyQueue().Keys(0), MakeShortCut('K'));
}

TEST_F(MemoKeys, DefaultListDrivesEditingKeys)
{
  Memo.SetCaretPos({2, 1});
  QTest::keyClick(&Memo, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Memo.Text(), QStringLiteral("first\nthird"));
  QTest::keyClick(&Memo, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Memo.Text(), QStringLiteral("first\nsecond\nthird"));
  // Undo puts the caret at the start of the restored line, so Shift+End selects all of "second"
  // and not just the part after column 2.
  QTest::keyClick(&Memo, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(Memo.SelText(), QStringLiteral("second"));
}

TEST_F(MemoKeys, TheMappingsHookMayTakeACommand)
{
  std::vector<int> seen;
  // The sender is the memo, not the mapping. Backspace is marked as handled, so the memo must not
  // delete anything; Left is only recorded and still moves the caret from 5 to 4.
  Mapping.OnExecuteCommand = [&](QObject* sender, int command, void*, bool& handled) {
    EXPECT_EQ(sender, &Memo);
    seen.push_back(command);
    handled = command == smDeleteLastChar;
  };
  Memo.SetCaretPos({5, 0});
  QTest::keyClick(&Memo, Qt::Key_Backspace);
  QTest::keyClick(&Memo, Qt::Key_Left);
  EXPECT_EQ(Memo.Text(), QStringLiteral("first\nsecond\nthird"));
  EXPECT_EQ(Memo.CaretPos(), (TPoint{4, 0}));
  EXPECT_EQ(seen, (std::vector<int>{smDeleteLastChar, smLeft}));
}
