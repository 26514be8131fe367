// The find and replace forms with the syntax combo boxes: each box switches
// its lexer with its option, keeps the history in its list and keeps the
// line breaks Ctrl+Enter types.
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "search/znSyntDlgForm.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace zn {
namespace {

class FindFormBoxes : public ::testing::Test
{
protected:
  void SetUp() override { InstallSyntaxSearchBoxes(); }
  void TearDown() override { SetSearchTextBoxFactory({}); }

  static TSyntaxComboBox* Combo(TSearchTextBox* box) { return dynamic_cast<TSyntaxComboBox*>(box->Widget()); }
};

TEST_F(FindFormBoxes, SearchBoxHighlightsExpressionsWhileTheOptionIsOn)
{
  TSyntFindForm form(TSyntFindForm::fkFind);
  TSyntaxComboBox* box = Combo(form.FindBox());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->SyntaxAnalyzer(), nullptr);
  form.OptionBox(ftRegularExpr)->setChecked(true);
  EXPECT_EQ(box->SyntaxAnalyzer(), SyntaxEditsRes().Lex_RegExpressions());
  EXPECT_EQ(form.FindBox()->Syntax(), sbRegularExpression);
  form.OptionBox(ftRegularExpr)->setChecked(false);
  EXPECT_EQ(box->SyntaxAnalyzer(), nullptr);
  // Options set from the component switch it too.
  form.SetOptions(ftRegularExpr | ftCaseSensitive);
  EXPECT_EQ(box->SyntaxAnalyzer(), SyntaxEditsRes().Lex_RegExpressions());
}

TEST_F(FindFormBoxes, ReplaceBoxHighlightsTemplatesOnlyWithExpressions)
{
  TSyntFindForm form(TSyntFindForm::fkReplace);
  TSyntaxComboBox* replace = Combo(form.ReplaceBox());
  ASSERT_NE(replace, nullptr);
  form.OptionBox(ftReplaceTemplate)->setChecked(true);
  // Disabled while expressions are off: no template syntax yet.
  EXPECT_EQ(replace->SyntaxAnalyzer(), nullptr);
  form.OptionBox(ftRegularExpr)->setChecked(true);
  EXPECT_EQ(replace->SyntaxAnalyzer(), SyntaxEditsRes().Lex_SubstituteTempl());
  EXPECT_EQ(Combo(form.FindBox())->SyntaxAnalyzer(), SyntaxEditsRes().Lex_RegExpressions());
  form.OptionBox(ftRegularExpr)->setChecked(false);
  EXPECT_EQ(replace->SyntaxAnalyzer(), nullptr);
}

TEST_F(FindFormBoxes, HistoriesFillTheListsAndKeysReachTheForm)
{
  TSyntFindForm form(TSyntFindForm::fkReplace);
  form.SetHistory({QStringLiteral("newest"), QStringLiteral("older")});
  form.SetReplaceHistory({QStringLiteral("with")});
  EXPECT_EQ(Combo(form.FindBox())->Items(), QStringList({QStringLiteral("newest"), QStringLiteral("older")}));
  EXPECT_EQ(Combo(form.ReplaceBox())->Items(), QStringList{QStringLiteral("with")});
  // The single-line key mapping, shared from the resources.
  auto* keys = Combo(form.FindBox())->KeyMapping();
  ASSERT_NE(keys, nullptr);
  QString caption;
  EXPECT_FALSE(keys->CommandItemCaption(600, caption));

  form.show();
  QWidget* target = form.FindBox()->KeyTarget();
  form.SetSearchText(QString());
  EXPECT_FALSE(form.OkButton()->isEnabled());
  QTest::keyClicks(target, QStringLiteral("ab"));
  EXPECT_EQ(form.SearchText(), QStringLiteral("ab"));
  EXPECT_TRUE(form.OkButton()->isEnabled());
  QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(form.SearchText(), QStringLiteral("ab\r\n"));
  // Down walks the history from a text that is none of it.
  form.SetSearchText(QStringLiteral("x"));
  QTest::keyClick(target, Qt::Key_Down);
  EXPECT_EQ(form.SearchText(), QStringLiteral("newest"));
}

TEST_F(FindFormBoxes, PictureOfTheFindDialog)
{
  TSyntFindForm form(TSyntFindForm::fkFind);
  form.SetOptions(ftRegularExpr);
  form.SetSearchText(QStringLiteral("(?i)^\\s*(int|char)\\b\\w+{2,3}[a-z_]*?\\((.*)\\)# args"));
  form.resize(520, form.sizeHint().height());
  form.show();
  TSyntaxComboBox* box = Combo(form.FindBox());
  ASSERT_NE(box->SyntClient(), nullptr);
  QTest::qWait(300);
  box->setFocus();
  box->SetCaretStrPos(14);
  QTest::qWait(50);
  QApplication::processEvents();
  // Some token of the expression is drawn in a style of its own: the
  // colours in the box are more than text on a plain background.
  const QImage shot = box->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 8);
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty())
    form.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("find_dialog_regex.png")));
}

} // namespace
} // namespace zn
