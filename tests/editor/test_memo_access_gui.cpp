// The text, caret and selection as assistive tools reach them.
#include "znMemoFixture.h"
#include <QAccessible>

using namespace zn;
using namespace zn::test;

using MemoAccess = MemoTest;

TEST_F(MemoAccess, TextInterfaceSpeaksInTextPositions)
{
  // The line break counts as two characters, so "two" starts at offset 5 and the whole text has 3
  // + 2 + 9 = 14.
  SetText(QStringLiteral("one\r\ntwo three"));
  QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(Memo.get());
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(acc->role(), QAccessible::EditableText);
  EXPECT_TRUE(acc->state().multiLine);
  QAccessibleTextInterface* text = acc->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 14);
  EXPECT_EQ(text->text(5, 8), QStringLiteral("two"));
  // The offsets are given in reverse. The selection still runs from 5 to 12, and the caret goes to
  // 12, the first offset passed.
  text->setSelection(0, 12, 5);
  EXPECT_EQ(Memo->SelText(), QStringLiteral("two thr"));
  EXPECT_EQ(Memo->CaretStrPos(), 12);
  EXPECT_EQ(text->cursorPosition(), 12);
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(5, 12));
  // A point inside a character's cell answers that character.
  const QRect cell = text->characterRect(6);
  EXPECT_EQ(text->offsetAtPoint(cell.topLeft() + QPoint(1, cell.height() / 2)), 6);
}

TEST_F(MemoAccess, EditsGoThroughTheReadOnlyChecks)
{
  SetText(QStringLiteral("abc"));
  QAccessibleEditableTextInterface* edit = QAccessible::queryAccessibleInterface(Memo.get())->editableTextInterface();
  ASSERT_NE(edit, nullptr);
  // Offsets refer to the text as it stands at each call: the insertion gives "aXYbc", then the
  // deletion takes the "a" at 0.
  edit->insertText(1, QStringLiteral("XY"));
  edit->deleteText(0, 1);
  EXPECT_EQ(Text(), QStringLiteral("XYbc"));
  // A refused edit leaves the text as it was, and the void call reports nothing, so the text
  // itself is compared.
  Memo->SetReadOnly(true);
  edit->replaceText(0, 4, QStringLiteral("gone"));
  EXPECT_EQ(Text(), QStringLiteral("XYbc"));
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(Memo.get())->state().readOnly);
}
