/*
 * Sends key presses to a focused TznHotKey and checks that they become a shortcut value and its
 * display text. One edit takes the cases in order, so the lone Ctrl press must leave what the
 * Shift+Alt+Left case before it set.
 */
#include "input/znHotKeyEdit.h"
#include <QTest>
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(HotKeyEdit, CapturesKeysInsteadOfText)
{
  QWidget form;
  TznHotKey edit(&form);
  // Gives Tab another widget to go to; without it the focus check at the end would prove little.
  QLineEdit next(&form);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  edit.setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &edit);

  const struct { Qt::Key Key; Qt::KeyboardModifiers Mods; TShortCut Expected; const char* Text; } cases[] = {
    {Qt::Key_K, Qt::ControlModifier, MakeShortCut('K', scCtrl), "Ctrl+K"},
    {Qt::Key_A, Qt::NoModifier, MakeShortCut('A'), "A"},
    {Qt::Key_Tab, Qt::NoModifier, MakeShortCut(VK_TAB), "Tab"},
    {Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier, MakeShortCut(VK_LEFT, scShift | scAlt), "Shift+Alt+Left"},
    // A modifier alone changes nothing.
    {Qt::Key_Control, Qt::ControlModifier, MakeShortCut(VK_LEFT, scShift | scAlt), "Shift+Alt+Left"},
    {Qt::Key_Backspace, Qt::NoModifier, MakeShortCut(VK_BACK), "BkSp"},
  };
  for (const auto& c : cases) {
    QTest::keyClick(&edit, c.Key, c.Mods);
    EXPECT_EQ(edit.HotKey(), c.Expected) << c.Text;
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.Text));
  }
  // Tab did not move the focus on.
  EXPECT_EQ(QApplication::focusWidget(), &edit);

  // A value set from code must update the text too; four past F1 is F5.
  edit.SetHotKey(MakeShortCut(VK_F1 + 4, scCtrl));
  EXPECT_EQ(edit.text(), "Ctrl+F5");
}

} // namespace
} // namespace zn
