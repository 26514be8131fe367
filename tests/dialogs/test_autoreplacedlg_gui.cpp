// The auto-replace dialog driven offscreen: the switches and the lines go
// back on OK, and the separator is highlighted by a token rule.
#include "dialogs/znAutoReplaceDlg.h"
#include "editor/znSyntMemo.h"
#include "search/znAutoReplace.h"
#include "syntax/znSyntAnal.h"
#include <QCheckBox>
#include <gtest/gtest.h>

using namespace zn;

TEST(AutoReplaceDialog, OkCopiesOptionsAndLinesBack)
{
  TSyntAutoReplace target;
  target.SetItems({QStringLiteral("a=b"), QStringLiteral("c=d")});
  TAutoReplaceDlg dialog(target);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Auto Replace Items"));
  // The items are joined with line breaks and none follows the last one.
  EXPECT_EQ(dialog.Editor()->Text(), QStringLiteral("a=b\r\nc=d"));
  ASSERT_NE(dialog.Editor()->SyntaxAnalyzer(), nullptr);
  // The separator is an equals sign, character code 0x3D, and the rule's expression holds it as a
  // hexadecimal escape instead of the character itself.
  EXPECT_EQ(dialog.Editor()->SyntaxAnalyzer()->TokenRules()->Items(0)->property("Expression").toString(),
            QStringLiteral("\\x3d"));
  dialog.Option(QStringLiteral("&Smart Replace"))->setChecked(true);
  dialog.Option(QStringLiteral("&Ignore Case"))->setChecked(false);
  // The empty line in the middle must come back as an empty item, while the line break at the very
  // end adds none: three items, not four.
  dialog.Editor()->SetText(QStringLiteral("x=y\r\n\r\nz=w\r\n"));
  dialog.accept();
  EXPECT_TRUE(target.SmartReplace());
  EXPECT_FALSE(target.IgnoreCase());
  EXPECT_EQ(target.Items(), (QStringList{QStringLiteral("x=y"), QString(), QStringLiteral("z=w")}));
}

TEST(AutoReplaceDialog, CancelThroughCustomizeChangesNothing)
{
  TSyntAutoReplace target;
  target.SetSeparator(u'\t');
  target.SetItems({QStringLiteral("a\tb")});
  {
    TAutoReplaceDlg dialog(target);
    EXPECT_EQ(dialog.Editor()->SyntaxAnalyzer(), nullptr) << "a tab is below the space: nothing to highlight";
  }
  // Customize() hands the hook a copy. Even though Apply() writes the changed text into that copy,
  // returning false drops it and the target keeps its old item.
  SetAutoReplaceDialog([](TSyntAutoReplace& copy) {
    TAutoReplaceDlg dialog(copy);
    dialog.Editor()->SetText(QStringLiteral("changed"));
    dialog.Apply();
    return false;
  });
  EXPECT_FALSE(target.Customize());
  EXPECT_EQ(target.Items(), QStringList{QStringLiteral("a\tb")});
  // The same edit, now confirmed with true, reaches the target.
  SetAutoReplaceDialog([](TSyntAutoReplace& copy) {
    TAutoReplaceDlg dialog(copy);
    dialog.Editor()->SetText(QStringLiteral("changed"));
    dialog.accept();
    return true;
  });
  EXPECT_TRUE(target.Customize());
  EXPECT_EQ(target.Items(), QStringList{QStringLiteral("changed")});
  // An empty function removes the static hook, so later tests do not run this dialog.
  SetAutoReplaceDialog({});
}
