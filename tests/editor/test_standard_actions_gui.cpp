// The platform's standard edit actions answered as editor commands, and
// the paste of embedded objects that a text source may offer.
#include "znCommandFixture.h"
#include "editor/znSyntMemoCompanions.h"
#include "platform/gui/znClipboard.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znClipboardText.h"
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

namespace zn::test {

namespace {

// Resolves no key at all: whatever reaches the editor's commands comes
// from the platform's standard keys.
class TNoKeys : public ISyntKeyCommands
{
public:
  void AddKey(TCustomSyntaxMemo*, quint16) override {}
  int QueueCommand(TCustomSyntaxMemo*) override { return 0; }
  int PeekCommand(TCustomSyntaxMemo*, quint16) override { return 0; }
  bool ExecuteCommand(TCustomSyntaxMemo*, int, void*) override { return false; }
};

// A text source with embedded objects: records where it was asked to
// paste one.
class TObjectSource : public TSyntTextSource, public IEmbeddedObjectPaste
{
public:
  bool CanPasteObject() override { return CanPaste; }
  void PasteObject(int Pos) override { Pasted.push_back(Pos); }
  bool CanPaste = true;
  std::vector<int> Pasted;
};

using StandardActions = CommandTest;

} // namespace

TEST_F(StandardActions, EachActionRunsItsCommandWhileEnabled)
{
  // The Paste row must stay first in the table: it expects this Q on the clipboard, and the Cut
  // and Copy rows after it put their own text there.
  SetClipboardText(QStringLiteral("Q"), 0);
  // In the texts a bar marks the caret and square brackets mark the selection, both when loading
  // and when showing the result. So x[ab]|c is the text xabc with ab selected and the caret behind
  // b.
  struct
  {
    QKeySequence::StandardKey Action;
    const char* Before;
    bool Enabled;
    const char* After;
  } cases[] = {
    {QKeySequence::Paste, "ab|", true, "abQ|"},
    {QKeySequence::Cut, "x[ab]|c", true, "x|c"},
    {QKeySequence::Cut, "xab|c", false, "xab|c"},
    {QKeySequence::Copy, "x[ab]|c", true, "x[ab]|c"},
    {QKeySequence::Delete, "x[ab]|c", true, "x|c"},
    {QKeySequence::Delete, "x|abc", false, "x|abc"},
    {QKeySequence::Undo, "ab|", false, "ab|"},
    {QKeySequence::SelectAll, "a|b", true, "[a|b]"},
    {QKeySequence::SelectAll, "|", false, "|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    SCOPED_TRACE(TCustomSyntaxMemo::StandardEditCommand(c.Action));
    Load(QString::fromLatin1(c.Before));
    // Asked before the action runs, because running it changes the state that the answer depends
    // on: after a cut there is no selection left to cut.
    EXPECT_EQ(Memo->StandardEditActionEnabled(c.Action), c.Enabled);
    // Handled and enabled are separate answers. A disabled action, such as Cut without a
    // selection, still returns true and leaves the text alone.
    EXPECT_TRUE(Memo->HandleStandardEditAction(c.Action)) << "a standard action counts as handled";
    EXPECT_EQ(Show(), c.After);
  }
  // The Cut and Copy rows both act on ab, and the Delete rows behind them must not touch the
  // clipboard for this to hold.
  EXPECT_EQ(GetClipboardUnicodeText(0), QStringLiteral("ab")) << "the copy";
  Load(QStringLiteral("ab|"));
  // Right after a load there was nothing to undo, as the Undo row showed. This deletion gives the
  // action a step to take back.
  Memo->ExecCommand(smDeleteLastChar);
  EXPECT_TRUE(Memo->StandardEditActionEnabled(QKeySequence::Undo));
  Memo->HandleStandardEditAction(QKeySequence::Undo);
  EXPECT_EQ(Show(), "ab|");
  // Redo and the rest are not among them.
  for (QKeySequence::StandardKey other : {QKeySequence::Redo, QKeySequence::Find, QKeySequence::Save}) {
    // Zero means that the key has no edit command, and the two calls below then refuse it.
    EXPECT_EQ(TCustomSyntaxMemo::StandardEditCommand(other), 0);
    EXPECT_FALSE(Memo->StandardEditActionEnabled(other));
    EXPECT_FALSE(Memo->HandleStandardEditAction(other));
  }
}

TEST_F(StandardActions, ThePlatformKeysWorkWhereTheMappingBindsNothing)
{
  // With a mapping that answers 0 for each key, the chords below can only work through the
  // platform's standard keys.
  Memo->SetKeyMapping(std::make_unique<TNoKeys>());
  Memo->setFocus();
  Load(QStringLiteral("x[ab]|c"));
  QTest::keyClick(Memo.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(GetClipboardUnicodeText(0), QStringLiteral("ab"));
  QTest::keyClick(Memo.get(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Show(), "x|c");
  QTest::keyClick(Memo.get(), Qt::Key_A, Qt::ControlModifier);
  // The cut left xc, so selecting all covers two characters.
  EXPECT_EQ(Memo->SelLength(), 2);
  // They win over a window's shortcuts; other chords do not.
  QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(Memo.get(), &copy);
  EXPECT_TRUE(copy.isAccepted());
  QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_J, Qt::ControlModifier);
  // A Qt event starts out accepted. Without this call the check below would fail even if the
  // editor left the chord alone.
  other.ignore();
  QApplication::sendEvent(Memo.get(), &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST_F(StandardActions, PasteAsksTheTextSourceForAnObjectWhenTheClipboardHoldsNoText)
{
  // With text on the clipboard a paste would never reach the object path.
  QApplication::clipboard()->clear();
  Load(QStringLiteral("ab|c"));
  EXPECT_FALSE(Memo->IsCommandEnabled(smPaste, nullptr)) << "a plain source pastes no objects";
  TObjectSource source;
  source.Lines().SetTextStr(QStringLiteral("ab\r\ncd"));
  Memo->SetTextSource(&source);
  Memo->SetCaretPos({1, 1});
  EXPECT_TRUE(Memo->IsCommandEnabled(smPaste, nullptr));
  Memo->ExecCommand(smPaste);
  // The caret {1, 1} is column 1 of the second line: ab and its two line break characters take 4
  // positions, plus 1 gives 5.
  EXPECT_EQ(source.Pasted, (std::vector<int>{5}));
  source.CanPaste = false;
  EXPECT_FALSE(Memo->IsCommandEnabled(smPaste, nullptr));
  source.CanPaste = true;
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Memo->IsCommandEnabled(smPaste, nullptr));
  Memo->SetReadOnly(false);
  // Text on the clipboard comes first.
  SetClipboardText(QStringLiteral("T"), 0);
  Memo->ExecCommand(smPaste);
  // The count stays at 1 from the first paste, and the text goes in at the same caret, between c
  // and d.
  EXPECT_EQ(source.Pasted.size(), 1u);
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab\r\ncTd"));
  // The source is a local of this test while the editor belongs to the fixture, so it is detached
  // before it goes out of scope.
  Memo->SetTextSource(nullptr);
}

} // namespace zn::test
