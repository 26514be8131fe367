#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "znProgramTestKit.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::testing;

TEST(EditorFrame, TitleFollowsNameAndModifiedState)
{
  TProgramFolder folder;
  TEditorFrame frame;
  EXPECT_TRUE(frame.IsUntitled());
  EXPECT_EQ(frame.Title(), QStringLiteral("Untitled"));
  frame.EditorMaster()->InsertText(QStringLiteral("x"));
  EXPECT_EQ(frame.Title(), QStringLiteral("Untitled*"));

  QStringList titles;
  frame.OnTitleChanged = [&](TEditorFrame* sender) { titles.append(sender->Title()); };
  ASSERT_TRUE(frame.SaveFile(folder.Path(QStringLiteral("a.txt"))));
  EXPECT_EQ(frame.Title(), QStringLiteral("a.txt"));
  EXPECT_EQ(titles.last(), QStringLiteral("a.txt"));
  EXPECT_EQ(folder.Read(QStringLiteral("a.txt")), QByteArray("x"));
}

TEST(EditorFrame, BothEditorsShowOneText)
{
  TEditorFrame frame;
  frame.EditorMaster()->InsertText(QStringLiteral("shared"));
  EXPECT_EQ(frame.EditorSlave()->Text(), QStringLiteral("shared"));
  EXPECT_TRUE(frame.EditorSlave()->Modified());
  frame.SetModifiedState(false);
  EXPECT_FALSE(frame.Modified());
}

TEST(EditorFrame, LoadFileTakesTheWholePathAndClearsModified)
{
  TProgramFolder folder;
  folder.Write(QStringLiteral("b.cpp"), "int main() {}\n");
  TEditorFrame frame;
  frame.EditorMaster()->InsertText(QStringLiteral("old"));
  const QString relative = QDir::current().relativeFilePath(folder.Path(QStringLiteral("b.cpp")));
  frame.LoadFile(relative);
  EXPECT_EQ(frame.FileName(), QFileInfo(folder.Path(QStringLiteral("b.cpp"))).absoluteFilePath());
  EXPECT_FALSE(frame.Modified());
  EXPECT_EQ(frame.EditorMaster()->Text(), QStringLiteral("int main() {}\n"));
  EXPECT_EQ(frame.EditorMaster()->CaretPos(), (TPoint{0, 0}));
}

TEST(EditorFrame, LoadErrorPropagatesAndKeepsTheName)
{
  TProgramFolder folder;
  folder.Write(QStringLiteral("c.txt"), "c");
  TEditorFrame frame;
  frame.LoadFile(folder.Path(QStringLiteral("c.txt")));
  EXPECT_THROW(frame.LoadFile(folder.Path(QStringLiteral("missing.txt"))), std::exception);
  EXPECT_EQ(QFileInfo(frame.FileName()).fileName(), QStringLiteral("c.txt"));
}

TEST(EditorFrame, IsSameFileComparesWholeNamesIgnoringCase)
{
  TProgramFolder folder;
  folder.Write(QStringLiteral("Main.CPP"), "");
  TEditorFrame frame;
  EXPECT_FALSE(frame.IsSameFile(QString())) << "an untitled frame is no file";
  frame.LoadFile(folder.Path(QStringLiteral("Main.CPP")));
  const QString name = frame.FileName();
  struct TCase { QString Name; bool Same; };
  const TCase cases[] = {
    {name, true},
    {name.toLower(), true},
    {name.toUpper(), true},
    {name + u'x', false},
    {name.left(name.size() - 1), false},
    {QString(), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(frame.IsSameFile(c.Name), c.Same) << c.Name.toStdString();
}

TEST(EditorFrame, NarrowTextWithCodesAbove127AsksForUnicode)
{
  struct TCase { QString Text; int Answer; bool Asked; TTextFormat Format; };
  const TCase cases[] = {
    {QStringLiteral("plain"), mrYes, false, tfAnsi},
    {QStringLiteral("caf\u00e9"), mrYes, true, tfUnicode},
    {QStringLiteral("caf\u00e9"), mrNo, true, tfAnsi},
  };
  for (const TCase& c : cases) {
    TProgramFolder folder;
    TEditorFrame frame;
    frame.TextSource()->Lines().SetTextFormat(tfAnsi);
    frame.EditorMaster()->InsertText(c.Text);
    TScriptedAnswers answers(c.Asked ? std::deque<int>{c.Answer} : std::deque<int>{});
    ASSERT_TRUE(frame.SaveFile(folder.Path(QStringLiteral("u.txt"))));
    ASSERT_EQ(answers.Asked.size(), c.Asked ? 1u : 0u) << c.Text.toStdString();
    if (c.Asked) {
      EXPECT_EQ(answers.Asked[0].Caption, QStringLiteral("Warning"));
      EXPECT_EQ(answers.Asked[0].Text,
                QStringLiteral("Text contains Unicode characters. Would you like to save text in Unicode format?"));
    }
    EXPECT_EQ(frame.TextSource()->Lines().TextFormat(), c.Format);
  }
}

TEST(EditorFrame, ReadOnlyFileIsOverwrittenOnlyOnYes)
{
  TProgramFolder folder;
  const QString name = folder.Path(QStringLiteral("ro.txt"));
  folder.Write(QStringLiteral("ro.txt"), "old");
  QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

  TEditorFrame frame;
  frame.EditorMaster()->InsertText(QStringLiteral("new"));
  {
    TScriptedAnswers answers({mrNo});
    EXPECT_FALSE(frame.SaveFile(name));
    ASSERT_EQ(answers.Asked.size(), 1u);
    EXPECT_EQ(answers.Asked[0].Text, QStringLiteral("Do you want to overwrite read only file?"));
  }
  EXPECT_TRUE(frame.IsUntitled());
  EXPECT_TRUE(frame.Modified());
  EXPECT_EQ(folder.Read(QStringLiteral("ro.txt")), QByteArray("old"));

  TScriptedAnswers answers({mrYes});
  EXPECT_TRUE(frame.SaveFile(name));
  EXPECT_EQ(folder.Read(QStringLiteral("ro.txt")), QByteArray("new"));
  EXPECT_TRUE(QFileInfo(name).permissions() & QFileDevice::WriteOwner);
  EXPECT_TRUE(QFileInfo(name).permissions() & QFileDevice::ReadGroup) << "other attributes stay";
  EXPECT_FALSE(frame.Modified());
}

TEST(EditorFrame, TabWithASelectionRunsTheIndentCommand)
{
  TEditorFrame frame;
  TSyntaxMemo* editor = frame.EditorMaster();
  std::vector<int> commands;
  const TExecuteCommandEvent frameHandler = editor->OnExecuteCommand;
  editor->OnExecuteCommand = [&](QObject* sender, int command, void* data, bool& handled) {
    commands.push_back(command);
    frameHandler(sender, command, data, handled);
  };
  editor->SetText(QStringLiteral("a\nb\n"));
  editor->SetSelection(0, 3);
  editor->ExecCommand(smTab);
  EXPECT_EQ(commands, (std::vector<int>{smTab, smBlockIndent}));

  commands.clear();
  editor->ResetSelection();
  editor->ExecCommand(smTab);
  EXPECT_EQ(commands, (std::vector<int>{smTab})) << "without a selection Tab works normally";
}

TEST(EditorFrame, DollarAndHashAreWordCharactersOfTheMaster)
{
  TEditorFrame frame;
  EXPECT_TRUE(frame.EditorMaster()->IsWordChar(u'$'));
  EXPECT_TRUE(frame.EditorMaster()->IsWordChar(u'#'));
  EXPECT_FALSE(frame.EditorMaster()->IsWordChar(u'-'));
}
