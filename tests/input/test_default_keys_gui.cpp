// An editor without a key mapping of its own: its keys and its key queue
// follow the process-wide default mapping, also after the default mapping
// changed.
#include "editor/znCmdConst.h"
#include "input/znSyntMemoKeys.h"
#include "text/znMemoStrings.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Keeps the default mapping as the test found it.
struct DefaultKeys : ::testing::Test
{
  // The tests edit the one mapping object that the whole process shares, so their changes would
  // otherwise reach the tests that run later.
  void SetUp() override
  {
    Saved = DefaultKeyMapping()->AsString();
    Memo.resize(300, 200);
    Memo.SetText(QStringLiteral("first word\r\nsecond\r\nthird"));
    // Leaves an empty undo list, so an undo in a test could not go back past the text set above.
    Memo.Lines().ClearUndo();
  }
  void TearDown() override
  {
    // Also runs when an ASSERT has ended the test body early, so a failed test does not leave its
    // keys behind.
    DefaultKeyMapping()->SetAsString(Saved);
  }
  QString Saved;
  TSyntaxMemo Memo;
};

} // namespace

TEST_F(DefaultKeys, KeysOfTheDefaultListRunTheirCommands)
{
  // A null mapping means that the keys below can only come from the default one.
  ASSERT_EQ(Memo.KeyMapping(), nullptr);
  struct
  {
    const char* Name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
    TPoint Caret;
    const char* Text;
    const char* Selected;
  } cases[] = {
    {"Ctrl+T deletes the word", {{Qt::Key_T, Qt::ControlModifier}}, {0, 0}, "word\r\nsecond\r\nthird", ""},
    {"Ctrl+Y deletes the line", {{Qt::Key_Y, Qt::ControlModifier}}, {0, 1}, "first word\r\nthird", ""},
    {"Ctrl+N opens a line", {{Qt::Key_N, Qt::ControlModifier}}, {5, 0}, "first\r\n word\r\nsecond\r\nthird", ""},
    {"Shift+Ctrl+Right selects a word", {{Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier}}, {0, 1},
     "first word\r\nsecond\r\nthird", "second"},
    {"Ctrl+K, B then Ctrl+K, K marks a block",
     {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_B, {}}, {Qt::Key_Right, {}}, {Qt::Key_Right, {}},
      {Qt::Key_K, Qt::ControlModifier}, {Qt::Key_K, {}}},
     {0, 0}, "first word\r\nsecond\r\nthird", "fi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // One memo serves all cases, so text, caret and selection are set anew. Otherwise the word
    // selected by Shift+Ctrl+Right would still be there in the next case.
    Memo.SetText(QStringLiteral("first word\r\nsecond\r\nthird"));
    Memo.SetCaretPos(c.Caret);
    Memo.ResetSelection();
    // In the block case, Ctrl+K, B marks column 0, two Rights move to column 2 and Ctrl+K, K ends
    // the block, which gives "fi". The unchanged text shows that B and K were not typed.
    for (const auto& [key, mods] : c.Keys)
      QTest::keyClick(&Memo, key, mods);
    EXPECT_EQ(Memo.Text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(Memo.SelText(), QString::fromLatin1(c.Selected));
  }
  EXPECT_EQ(Memo.KeyMapping(), nullptr) << "the default keys are not an assigned mapping";
}

TEST_F(DefaultKeys, AChangedDefaultMappingIsFollowed)
{
  TznCommandItem* deleteLine = DefaultKeyMapping()->ItemByCommand(smDeleteLine);
  ASSERT_NE(deleteLine, nullptr);
  // The first press has to come before the mapping changes: it shows that keys already in use
  // follow the change, not just keys set up after it.
  Memo.SetCaretPos({0, 0});
  QTest::keyClick(&Memo, Qt::Key_Y, Qt::ControlModifier); // the editor's keys exist now
  ASSERT_EQ(Memo.Text(), QStringLiteral("second\r\nthird"));
  // Ctrl+Y moves to Ctrl+Q.
  deleteLine->KeyStrokes()->Clear();
  deleteLine->KeyStrokes()->Add()->KeyDefs()->Add()->SetShortCut(MakeShortCut('Q', scCtrl));
  QTest::keyClick(&Memo, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Memo.Text(), QStringLiteral("second\r\nthird")) << "Ctrl+Y is no command any more";
  // The caret is still on the first line, so deleting "second" leaves "third".
  QTest::keyClick(&Memo, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(Memo.Text(), QStringLiteral("third"));
}
