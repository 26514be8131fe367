// The code template list editor: names are checked before they are stored,
// the buttons add, rename and delete templates, the check mark is the
// Advanced switch, and code typed for a template lands in that template.
#include "dialogs/znCodeTemplDlg.h"
#include "editor/znSyntMemo.h"
#include "platform/znErrors.h"
#include "syntax/znSyntAnalRules.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zn;

namespace {

void Fill(TCodeTemplates& t)
{
  for (const char* name : {"FOR", "if"}) {
    TCodeTemplate* item = t.Add();
    item->SetName(QLatin1String(name));
    item->SetDescription(QStringLiteral("about ") + QLatin1String(name));
    item->Code()->SetTextStr(QLatin1String(name) + QStringLiteral(" (|)"));
  }
}

TEST(CodeTemplateNames, AreCheckedBeforeTheyAreStored)
{
  TCodeTemplates t;
  Fill(t);
  struct Case { const char* Name; int Self; const char* Error; };
  const Case cases[] = {
    {"", -1, "Shortcut name can not be empty"},
    {"a b", -1, "Shortcut name can not contain Space charecters"},
    {"tab\there", -1, "Shortcut name can not contain Space charecters"},
    {"for", -1, "Shortcut name \"for\" is already used"},
    {"FOR", 0, nullptr},
    {"If", 0, "Shortcut name \"If\" is already used"},
    {"while", -1, nullptr},
  };
  for (const Case& c : cases) {
    const TCodeTemplate* self = c.Self < 0 ? nullptr : t.Items(c.Self);
    QString error;
    try {
      CheckTemplateName(t, QString::fromLatin1(c.Name), self);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, c.Error ? QString::fromLatin1(c.Error) : QString()) << c.Name;
  }
}

// Answers the name dialog with fixed texts and records the errors shown.
struct FrameFixture
{
  FrameFixture()
  {
    Fill(Templates);
    Frame.SetTemplates(&Templates);
    Frame.AskName = [this](TAddTemplateDlg& d) {
      Captions << d.windowTitle();
      Seen << d.NameBox()->text();
      d.NameBox()->setText(Name);
      d.DescriptionBox()->setText(Description);
      return true;
    };
    Previous = SetErrorProvider([this](const QString& m) { Errors << m; });
  }
  ~FrameFixture() { SetErrorProvider(Previous); }

  TCodeTemplates Templates;
  TSyntCodeTemplFrame Frame;
  QString Name, Description;
  QStringList Captions, Seen, Errors;
  TErrorProvider Previous;
};

TEST(CodeTemplateFrame, AddEditAndDelete)
{
  FrameFixture f;
  ASSERT_EQ(f.Frame.List()->topLevelItemCount(), 2);
  EXPECT_EQ(f.Frame.List()->topLevelItem(0)->text(1), QStringLiteral("about FOR"));
  EXPECT_FALSE(f.Frame.EditButton()->isEnabled());

  // A name in use is refused with its error, and nothing is added.
  f.Name = QStringLiteral("for");
  f.Frame.AddTemplate();
  EXPECT_EQ(f.Errors, QStringList{QStringLiteral("Shortcut name \"for\" is already used")});
  EXPECT_EQ(f.Templates.Count(), 2);

  f.Name = QStringLiteral("while");
  f.Description = QStringLiteral("loop");
  f.Frame.AddTemplate();
  ASSERT_EQ(f.Templates.Count(), 3);
  EXPECT_EQ(f.Templates.Items(2)->Name(), QStringLiteral("while"));
  EXPECT_EQ(f.Frame.List()->currentItem()->text(0), QStringLiteral("while"));
  EXPECT_TRUE(f.Frame.DeleteButton()->isEnabled());

  // Editing FOR may keep its name; the dialog opens with it.
  f.Frame.List()->setCurrentItem(f.Frame.List()->topLevelItem(0));
  f.Name = QStringLiteral("FOR");
  f.Description = QStringLiteral("counted loop");
  f.Frame.EditTemplate();
  EXPECT_EQ(f.Seen.last(), QStringLiteral("FOR"));
  EXPECT_EQ(f.Captions, (QStringList{"Add Code Template", "Add Code Template", "Edit Code Template"}));
  EXPECT_EQ(f.Templates.Items(0)->Description(), QStringLiteral("counted loop"));
  EXPECT_EQ(f.Frame.List()->topLevelItem(0)->text(1), QStringLiteral("counted loop"));

  // The check mark is the Advanced switch.
  f.Frame.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(f.Templates.Items(1)->Advanced());

  // Delete asks first; No keeps the template.
  QStringList asked;
  int answer = mrNo;
  const TMessageProvider previous = SetMessageProvider([&](const TMessageRequest& r) {
    asked << r.Caption + QStringLiteral(": ") + r.Text;
    return answer;
  });
  f.Frame.DeleteTemplate();
  EXPECT_EQ(f.Templates.Count(), 3);
  answer = mrYes;
  f.Frame.DeleteTemplate();
  SetMessageProvider(previous);
  EXPECT_EQ(asked.value(0), QStringLiteral("Confirmation: Do you want to Delete this Code Template?"));
  ASSERT_EQ(f.Templates.Count(), 2);
  EXPECT_EQ(f.Templates.Items(0)->Name(), QStringLiteral("if"));
  EXPECT_EQ(f.Frame.List()->topLevelItemCount(), 2);
}

// Code typed for one template is stored in it when the code editor loses
// the focus to the list; the other row's code shows afterwards.
TEST(CodeTemplateFrame, CodeGoesToItsTemplateOnLeavingTheEditor)
{
  FrameFixture f;
  f.Frame.show();
  QApplication::setActiveWindow(&f.Frame);
  f.Frame.List()->setCurrentItem(f.Frame.List()->topLevelItem(0));
  EXPECT_EQ(f.Frame.CodeEditor()->Text(), QStringLiteral("FOR (|)"));
  f.Frame.CodeEditor()->setFocus();
  f.Frame.CodeEditor()->SetText(QStringLiteral("for (int i = 0; |; ++i)"));
  f.Frame.CodeEditor()->SetModified(true);
  f.Frame.List()->setFocus();
  EXPECT_EQ(f.Templates.Items(0)->Code()->Text(), QStringLiteral("for (int i = 0; |; ++i)"));
  f.Frame.List()->setCurrentItem(f.Frame.List()->topLevelItem(1));
  EXPECT_EQ(f.Frame.CodeEditor()->Text(), QStringLiteral("if (|)"));
  EXPECT_FALSE(f.Frame.CodeEditor()->Modified());
}

// The dialog edits a copy: Cancel leaves the templates alone, StoreTo hands
// the edits back.
TEST(CodeTemplatesDialog, EditsACopy)
{
  TCodeTemplates source;
  Fill(source);
  TCodeTemplatesDlg dialog(source);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Code Templates"));
  dialog.Frame()->List()->setCurrentItem(dialog.Frame()->List()->topLevelItem(1));
  dialog.Frame()->CodeEditor()->SetText(QStringLiteral("if (|) {}"));
  dialog.Frame()->CodeEditor()->SetModified(true);
  EXPECT_EQ(source.Items(1)->Code()->Text(), QStringLiteral("if (|)"));
  dialog.StoreTo(source);
  EXPECT_EQ(source.Items(1)->Code()->Text(), QStringLiteral("if (|) {}"));
  EXPECT_EQ(source.Count(), 2);
}

} // namespace
