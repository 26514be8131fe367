/*
 * Checks a combo box that lists the styles of an editor and of its lexer and applies the chosen
 * one to user ranges. The box reads the range at the caret or the selection when its state is
 * updated, and choosing an item restyles that range or makes a new one. The list is filled by an
 * explicit FillList call, so the tests make that call after changing styles or options and before
 * looking up an item. Other tests cover which sources are listed, whether the box can be edited,
 * how wide the list is and what remains when the editor is destroyed.
 */
#include "editor/znSyntMemo.h"
#include "editor/znUserRanges.h"
#include "editor/znStylesCombo.h"
#include "syntax/znSyntManager.h"
#include "../syntax/znTestLexer.h"
#include <QAbstractItemView>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// An editor with user styles "Comment" and "Note" and a lexer whose styles
// are "Block", "Keyword" and "Comment", served by one combo.
class StylesCombo : public ::testing::Test
{
protected:
  void SetUp() override
  {
    for (const char* name : {"Comment", "Note"})
      styles.Styles()->Add()->SetDisplayName(QLatin1String(name));
    // The same name as a user style, on purpose: the two must stay separate entries.
    t.lexer.Formats()->Add()->SetDisplayName(QStringLiteral("Comment"));
    memo.SetUserStyles(&styles);
    memo.SetSyntaxAnalyzer(&t.lexer);
    memo.SetText(QStringLiteral("alpha beta gamma delta"));
    combo.SetEditor(&memo);
  }

  QStringList Items() const
  {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
      items << combo.itemText(i);
    return items;
  }

  // Members are destroyed in reverse order, so the combo goes before the editor, and the editor
  // before the styles and the lexer it uses.
  TTestLexer t;
  TSyntStyles styles;
  TSyntaxMemo memo;
  TUserStylesCombo combo;
};

TEST_F(StylesCombo, FollowsTheUserRangeAtTheCaret)
{
  // Positions 6 to 10 cover the word beta.
  memo.UserRanges()->AddUserRange(6, 10, {}, QStringLiteral("Comment"), false);
  struct Case
  {
    int Caret;
    int SelLength;
    bool Enabled;
    const char* Shown;
  } cases[] = {
    {7, 0, true, "Comment"},
    {0, 0, false, ""},
    {0, 5, true, ""},
    {20, 0, false, ""},
  };
  for (const Case& c : cases) {
    // A selection left from the row before would keep the box enabled where no range is at the
    // caret.
    memo.ResetSelection();
    memo.SetCaretStrPos(c.Caret);
    if (c.SelLength)
      memo.SetSelection(c.Caret, c.SelLength);
    combo.UpdateState();
    EXPECT_EQ(combo.isEnabled(), c.Enabled) << c.Caret;
    EXPECT_EQ(combo.CurrentStyleName(), QLatin1String(c.Shown)) << c.Caret;
    // At 7 the caret is inside the range and its style shows. At 0 a selection alone enables the
    // box, since a range could be made from it, but there is no style to show.
    EXPECT_EQ(combo.currentText(), QLatin1String(c.Shown)) << c.Caret;
  }
}

TEST_F(StylesCombo, ChoosingAStyleRestylesOrMakesARange)
{
  memo.SetSelection(11, 5);
  combo.FillList();
  const int note = combo.findText(QStringLiteral("Note"));
  ASSERT_GE(note, 0);
  // Qt sends this signal only when a user picks an item, so the test emits it; setting the current
  // index would not.
  emit combo.activated(note);
  ASSERT_EQ(memo.UserRanges()->Count(), 1);
  const TUserRange* made = memo.UserRanges()->Items(0);
  // The new range takes exactly the selected word gamma, from 11 to 11 + 5.
  EXPECT_EQ(made->StartPos(), 11);
  EXPECT_EQ(made->EndPos(), 16);
  EXPECT_EQ(made->Style(), QStringLiteral("Note"));
  EXPECT_FALSE(made->Collapsable());

  // The caret is in that range now: the next choice restyles it.
  memo.ResetSelection();
  memo.SetCaretStrPos(12);
  combo.FillList();
  emit combo.activated(combo.findText(QStringLiteral("Comment")));
  EXPECT_EQ(memo.UserRanges()->Count(), 1);
  EXPECT_EQ(memo.UserRanges()->Items(0)->Style(), QStringLiteral("Comment"));

  // Without a range or a selection nothing is made.
  memo.SetCaretStrPos(0);
  emit combo.activated(combo.findText(QStringLiteral("Note")));
  EXPECT_EQ(memo.UserRanges()->Count(), 1);
}

TEST_F(StylesCombo, ListsUserStylesBeforeLexerStyles)
{
  // The names are read from the lexer rather than written out, because the test lexer brings
  // styles of its own.
  QStringList lexer;
  for (int i = 0; i < t.lexer.Formats()->Count(); ++i)
    lexer << t.lexer.Formats()->Items(i)->DisplayName();
  ASSERT_TRUE(lexer.contains(QStringLiteral("Comment")));
  const QStringList user{"Comment", "Note"};
  struct Case
  {
    TUserStyleComboOptions Options;
    QStringList Expected;
  } cases[] = {
    {uscoIncludeUser | uscoIncludeLexer, user + lexer},
    {uscoIncludeUser, user},
    {uscoIncludeLexer, lexer},
  };
  for (const Case& c : cases) {
    combo.SetOptions(c.Options);
    combo.FillList();
    EXPECT_EQ(Items(), c.Expected);
    // Each item has its style at the same index, which the lookups by index below rely on.
    ASSERT_EQ(combo.StyleCount(), combo.count());
  }
  combo.SetOptions(uscoIncludeUser | uscoIncludeLexer);
  combo.FillList();
  EXPECT_EQ(combo.Styles(0), styles.Styles()->Items(0));
  const int last = combo.count() - 1;
  // The lexer's Comment was added last and so is the last item. Its text equals that of item 0, so
  // only the index tells the two styles apart.
  EXPECT_EQ(combo.Styles(last), t.lexer.Formats()->Items(int(lexer.size()) - 1)) << "the same name, another style";
  EXPECT_NE(combo.Styles(0), combo.Styles(last));
}

TEST_F(StylesCombo, KindFollowsOptions)
{
  // Either of the two flags, no editing or styled items, is enough to make the list fixed.
  struct Case
  {
    TUserStyleComboOptions Options;
    bool Editable;
  } cases[] = {
    {uscoIncludeUser, true},
    {uscoIncludeUser | uscoNoEdit, false},
    {uscoIncludeUser | uscoStyledItems, false},
  };
  for (const Case& c : cases) {
    combo.SetOptions(c.Options);
    EXPECT_EQ(combo.isEditable(), c.Editable);
  }
  // A fixed list shows a new name as its one item.
  combo.FillList();
  combo.SetCurrentStyleName(QStringLiteral("Note"));
  EXPECT_EQ(Items(), QStringList{"Note"});
  // The name is shown as text only: the filled list is gone and no style stands behind the item.
  EXPECT_EQ(combo.StyleCount(), 0);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Note"));
}

TEST_F(StylesCombo, MoreThanSixItemsWidenTheListByAScrollBar)
{
  // A combo this narrow does not affect the list's width, so the texts alone decide it.
  combo.resize(20, combo.height());
  combo.SetOptions(uscoIncludeUser | uscoAutoWidth);
  combo.FillList();
  // Up to six items the list is as wide as the widest text.
  while (combo.count() < 6) {
    styles.Styles()->Add()->SetDisplayName(QStringLiteral("A%1").arg(combo.count()));
    combo.FillList();
  }
  ASSERT_EQ(combo.count(), 6);
  int widest = 0;
  for (int i = 0; i < combo.count(); ++i)
    widest = std::max(widest, combo.fontMetrics().horizontalAdvance(combo.itemText(i)));
  const int six = combo.view()->minimumWidth();
  EXPECT_EQ(six, widest + 5);
  // B is narrower than the widest name, so the only thing that can widen the list is the seventh
  // item.
  styles.Styles()->Add()->SetDisplayName(QStringLiteral("B"));
  combo.FillList();
  ASSERT_EQ(combo.count(), 7);
  const int scrollBar = combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo);
  EXPECT_EQ(combo.view()->minimumWidth() - six, scrollBar);

  // Never narrower than the combo itself.
  combo.resize(400, combo.height());
  combo.FillList();
  EXPECT_EQ(combo.view()->minimumWidth(), 400);
}

TEST_F(StylesCombo, ForgetsADestroyedEditor)
{
  // A separate editor is used since the fixture's own cannot be destroyed during the test.
  auto other = std::make_unique<TSyntaxMemo>();
  combo.SetEditor(other.get());
  other.reset();
  EXPECT_EQ(combo.Editor(), nullptr);
  combo.FillList();
  EXPECT_EQ(combo.count(), 0);
}

} // namespace
} // namespace zn::test
