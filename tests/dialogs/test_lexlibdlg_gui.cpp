/*
 * Exercises the lexer library dialog against a real library of three lexers, and the lexer view
 * with its rules tree and templates page. The fixture replaces the lexer editor, message boxes,
 * error boxes and file dialogs with scripted answers, so triggering an action runs to its end
 * without a user. Tests set the answers first, trigger an action or send a key, then compare the
 * library with the rows shown. The hooks are shared by the whole program and must be restored
 * after each test. The view tests at the end use no fixture and build their own lexer.
 */
#include "dialogs/znCodeTemplDlg.h"
#include "dialogs/znLexLibDlg.h"
#include "syntax/znSyntAnalRules.h"
#include <QLineEdit>
#include <QTabWidget>
#include "platform/znErrors.h"
#include "syntax/znSyntManager.h"
#include "text/gui/znClipboardText.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <deque>
#include <gtest/gtest.h>

namespace zn {
namespace {

// Answers the lexer editor, the message boxes and the file dialogs from
// scripts, and records the error boxes.
struct LexLibDlg : ::testing::Test
{
  void SetUp() override
  {
    // Stands in for the lexer editor: it counts the calls and returns EditorAnswer, where false
    // means the user cancelled.
    PreviousCustomize = TSyntAnalyzer::SetCustomizeHook([this](TSyntAnalyzer*) {
      ++Customized;
      return EditorAnswer;
    });
    PreviousMessages = SetMessageProvider([this](const TMessageRequest& request) {
      Asked.push_back(request);
      return Answer;
    });
    PreviousErrors = SetErrorProvider([this](const QString& message) { Errors << message; });
    AddLexer("Alpha", "alp alq");
    AddLexer("Web::Beta", "");
    AddLexer("Gamma", "gam");
    // Cleared after the lexers are added, so a later Modified() of true comes from what the test
    // did.
    Library.SetModified(false);
    // Created once the three lexers exist, so its first rows already list them.
    Dialog = std::make_unique<TLexerLibraryDlg>(&Library);
    Dialog->FileDialogHook = [this](const TLexerLibraryDlg::TFileRequest& request, QString& fileName) {
      Requests.push_back(request);
      // An empty queue acts like a cancelled file dialog. Each file action therefore needs its
      // name queued beforehand, and a name is used only once.
      if (Files.empty())
        return false;
      fileName = Files.front();
      Files.pop_front();
      return true;
    };
  }
  void TearDown() override
  {
    // The dialog works on Library and calls back into this fixture, so it goes first, while the
    // scripted providers are still in place.
    Dialog.reset();
    TSyntAnalyzer::SetCustomizeHook(PreviousCustomize);
    SetMessageProvider(PreviousMessages);
    SetErrorProvider(PreviousErrors);
  }

  TLibSyntAnalyzer* AddLexer(const char* name, const char* extentions)
  {
    TLibSyntAnalyzer* lexer = Library.AddAnalyzer();
    lexer->SetLexerName(QString::fromUtf8(name));
    lexer->SetExtentions(QString::fromUtf8(extentions));
    lexer->Formats()->Add();
    return lexer;
  }
  QStringList LibraryNames() const
  {
    QStringList names;
    for (int i = 0; i < Library.Count(); ++i)
      names << Library.Items(i)->LexerName();
    return names;
  }
  QStringList RowNames() const
  {
    QStringList names;
    for (int i = 0; i < Dialog->List()->topLevelItemCount(); ++i)
      names << Dialog->List()->topLevelItem(i)->text(0);
    return names;
  }
  // Gives the index of the first selected row, or -1 when nothing is selected.
  int SelectedRow() const
  {
    const QList<QTreeWidgetItem*> rows = Dialog->List()->selectedItems();
    return rows.isEmpty() ? -1 : Dialog->List()->indexOfTopLevelItem(rows.front());
  }
  // A disabled action ignores trigger(), so tests must select a row before running the edit,
  // export, delete or copy action.
  void Run(const char* action) { Dialog->Action(QLatin1String(action))->trigger(); }
  // Delivers the key straight to the list and returns after it is handled, so neither a visible
  // window nor focus is needed.
  void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(Dialog->List(), &press);
  }
  QString TempFile(const char* name) const { return Dir.filePath(QLatin1String(name)); }

  TSyntaxManager Library;
  std::unique_ptr<TLexerLibraryDlg> Dialog;
  QTemporaryDir Dir;
  bool EditorAnswer = true;
  int Customized = 0;
  int Answer = mrYes;
  // Whole requests are kept, not just their text, so a test can also check the caption and type.
  std::vector<TMessageRequest> Asked;
  QStringList Errors;
  std::deque<QString> Files;
  std::vector<TLexerLibraryDlg::TFileRequest> Requests;
  TSyntAnalyzer::TCustomizeHook PreviousCustomize;
  TMessageProvider PreviousMessages;
  TErrorProvider PreviousErrors;
};

TEST_F(LexLibDlg, RowsShowTheLexersAndActionsFollowTheSelection)
{
  Library.Items(1)->SetInternal(true);
  // The flag was set on the library directly, behind the dialog's back, so the rows must be filled
  // again to show it.
  Dialog->FillList();
  ASSERT_EQ(RowNames(), (QStringList{"Alpha", "Web::Beta", "Gamma"}));
  QTreeWidgetItem* alpha = Dialog->List()->topLevelItem(0);
  EXPECT_EQ(alpha->text(1), QStringLiteral("alp alq"));
  Library.Items(0)->Formats()->Add();
  Dialog->FillList();
  // The row is fetched again, since filling the list may have replaced its items.
  alpha = Dialog->List()->topLevelItem(0);
  EXPECT_EQ(alpha->text(2).toInt(), Library.Items(0)->Formats()->Count());
  // Alpha was given one format more than Web::Beta. Comparing the two rows keeps the check valid
  // whatever formats a new lexer starts with.
  EXPECT_EQ(alpha->text(2).toInt(), Dialog->List()->topLevelItem(1)->text(2).toInt() + 1);
  EXPECT_EQ(alpha->text(3), QStringLiteral("0"));
  // The check mark is the opposite of Internal: checked for Alpha, unchecked for the lexer made
  // internal above.
  EXPECT_EQ(alpha->checkState(0), Qt::Checked);
  EXPECT_EQ(Dialog->List()->topLevelItem(1)->checkState(0), Qt::Unchecked);

  EXPECT_EQ(SelectedRow(), -1);
  for (const char* name : {"actEditLexer", "actExportLexer", "actDeleteLexer", "actCopyLexer"})
    EXPECT_FALSE(Dialog->Action(QLatin1String(name))->isEnabled()) << name;
  // Clear needs no selection, only a library that is not empty.
  EXPECT_TRUE(Dialog->Action(QStringLiteral("actClear"))->isEnabled());
  Dialog->SelectRow(2);
  for (const char* name : {"actEditLexer", "actExportLexer", "actDeleteLexer", "actCopyLexer"})
    EXPECT_TRUE(Dialog->Action(QLatin1String(name))->isEnabled()) << name;
  // Filling again keeps the selected lexer.
  Library.Move(2, 0);
  // Gamma moved from index 2 to 0 and the selection went with it, so it is the lexer that is
  // remembered and not the row number.
  Dialog->FillList();
  EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(LexLibDlg, UncheckingARowMakesItsLexerInternal)
{
  Dialog->List()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(Library.Items(0)->Internal());
  EXPECT_TRUE(Library.Modified());
  // An internal lexer also drops out of the file filter, so its extension is no longer offered
  // there.
  EXPECT_FALSE(Library.GetFilter().contains(QStringLiteral("*.alp")));
  Dialog->List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(Library.Items(0)->Internal());
}

TEST_F(LexLibDlg, NewLexerStaysOnlyWhenItsEditorIsConfirmed)
{
  // The new lexer is in place while its editor runs; cancelling must take it out of both the
  // library and the list.
  EditorAnswer = false;
  Run("actNewLexer");
  EXPECT_EQ(Customized, 1);
  EXPECT_EQ(LibraryNames(), (QStringList{"Alpha", "Web::Beta", "Gamma"}));
  EXPECT_EQ(Dialog->List()->topLevelItemCount(), 3);

  EditorAnswer = true;
  Run("actNewLexer");
  ASSERT_EQ(Library.Count(), 4);
  EXPECT_TRUE(Library.Items(3)->objectName().startsWith(QStringLiteral("SyntAnal")));
  EXPECT_EQ(RowNames().last(), Library.Items(3)->LexerName());
  EXPECT_EQ(SelectedRow(), 3);
}

TEST_F(LexLibDlg, EditingRefreshesTheRowAndMarksTheLibrary)
{
  // Replaces the fixture's hook for this test. TearDown still restores the right one, because
  // PreviousCustomize holds the hook from before SetUp.
  TSyntAnalyzer::SetCustomizeHook([](TSyntAnalyzer* lexer) {
    lexer->SetExtentions(QStringLiteral("new"));
    return true;
  });
  Dialog->SelectRow(0);
  Run("actEditLexer");
  EXPECT_EQ(Dialog->List()->topLevelItem(0)->text(1), QStringLiteral("new"));
  EXPECT_TRUE(Library.Modified());
}

TEST_F(LexLibDlg, CopyTakesOverTheSelectedLexer)
{
  Dialog->SelectRow(0);
  Run("actCopyLexer");
  ASSERT_EQ(Library.Count(), 4);
  // The copy is an object of its own, appended at index 3 and selected, with the extensions and
  // format count of its source.
  EXPECT_NE(Library.Items(3), Library.Items(0));
  EXPECT_EQ(Library.Items(3)->Extentions(), QStringLiteral("alp alq"));
  EXPECT_EQ(Library.Items(3)->Formats()->Count(), Library.Items(0)->Formats()->Count());
  EXPECT_EQ(SelectedRow(), 3);
}

TEST_F(LexLibDlg, DeleteAsksAndTheDeleteKeySelectsTheNextRow)
{
  Dialog->SelectRow(1);
  // With No the lexer stays, yet exactly one question must have been recorded.
  Answer = mrNo;
  Run("actDeleteLexer");
  EXPECT_EQ(Library.Count(), 3);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text, QStringLiteral("Do you really want to Delete this Lexer?"));
  EXPECT_EQ(Asked[0].Caption, QStringLiteral("Confirmation"));
  EXPECT_EQ(Asked[0].Type, mtWarning);

  Answer = mrYes;
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(LibraryNames(), (QStringList{"Alpha", "Gamma"}));
  EXPECT_EQ(RowNames(), LibraryNames());
  // Web::Beta was at index 1; Gamma slides into that place and becomes the selected row.
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(Library.Modified());
  // The last row: nothing is left at its index.
  PressKey(Qt::Key_Delete);
  EXPECT_EQ(LibraryNames(), QStringList{"Alpha"});
  // Gamma was last, so index 1 no longer exists and the selection ends up empty instead of falling
  // back to Alpha.
  EXPECT_EQ(SelectedRow(), -1);
}

TEST_F(LexLibDlg, ClearEmptiesTheLibraryOnYes)
{
  Answer = mrNo;
  Run("actClear");
  EXPECT_EQ(Library.Count(), 3);
  Answer = mrYes;
  Run("actClear");
  EXPECT_EQ(Library.Count(), 0);
  EXPECT_EQ(Dialog->List()->topLevelItemCount(), 0);
  EXPECT_FALSE(Dialog->Action(QStringLiteral("actClear"))->isEnabled());
}

TEST_F(LexLibDlg, MovingTheThirdOntoTheFirstPutsItOnTop)
{
  // The lexer at index 2 goes to 0 and the two before it move down by one. The moved lexer stays
  // selected.
  Dialog->MoveLexer(2, 0);
  EXPECT_EQ(LibraryNames(), (QStringList{"Gamma", "Alpha", "Web::Beta"}));
  EXPECT_EQ(RowNames(), LibraryNames());
  EXPECT_EQ(SelectedRow(), 0);
  // Moving a lexer onto itself changes nothing.
  Dialog->MoveLexer(1, 1);
  EXPECT_EQ(LibraryNames(), (QStringList{"Gamma", "Alpha", "Web::Beta"}));
}

TEST_F(LexLibDlg, CtrlKCopiesTheTableRows)
{
  Library.Items(2)->SetLexerName(QStringLiteral("Gamma"));
  PressKey(Qt::Key_K, Qt::ControlModifier);
  // The name is split at "::": the part after it fills the first cell and the part before it the
  // second, so Web::Beta gives Beta and Web. Empty cells hold a non-breaking space, and each row
  // ends with CR LF.
  EXPECT_EQ(GetClipboardText(1), QStringLiteral("<tr><td>Alpha</td><td>&nbsp;</td><td>alp alq</td></tr>\r\n"
                                                "<tr><td>Beta</td><td>Web</td><td>&nbsp;</td></tr>\r\n"
                                                "<tr><td>Gamma</td><td>&nbsp;</td><td>gam</td></tr>\r\n"));
}

TEST_F(LexLibDlg, ExportedLexerImportsBackAndDamagedFilesAreRefused)
{
  Dialog->SelectRow(0);
  Files = {TempFile("alpha.lcf")};
  Run("actExportLexer");
  ASSERT_TRUE(QFile::exists(TempFile("alpha.lcf")));
  EXPECT_EQ(Requests.back().Title, QStringLiteral("Save Lexer Resource"));
  EXPECT_EQ(Requests.back().DefaultExt, QStringLiteral("lcf"));

  // Alpha is still in the library, so the import adds a second lexer of the same name at index 3
  // and does not replace the first.
  Files = {TempFile("alpha.lcf")};
  Run("actImportLexer");
  ASSERT_EQ(Library.Count(), 4);
  EXPECT_EQ(Library.Items(3)->LexerName(), QStringLiteral("Alpha"));
  EXPECT_EQ(Library.Items(3)->Extentions(), QStringLiteral("alp alq"));
  EXPECT_EQ(SelectedRow(), 3);
  EXPECT_TRUE(Errors.isEmpty());

  QFile damaged(TempFile("damaged.lcf"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The text breaks off where a property value should follow, so reading fails after the object
  // has begun. The half-read lexer must not stay in the library or the list.
  damaged.write("object SyntAnal1: TSyntAnalyzer\n  Formats = <\n    item\n      DisplayName = ");
  damaged.close();
  Files = {TempFile("damaged.lcf")};
  Run("actImportLexer");
  EXPECT_EQ(Library.Count(), 4);
  EXPECT_EQ(Dialog->List()->topLevelItemCount(), 4);
  EXPECT_EQ(Errors.size(), 1);
}

TEST_F(LexLibDlg, LibraryFilesSaveAndOpenAndADamagedOneLeavesTheLibrary)
{
  Files = {TempFile("lib.lxl")};
  Run("actSaveLib");
  ASSERT_TRUE(QFile::exists(TempFile("lib.lxl")));
  EXPECT_EQ(Requests.back().Title, QStringLiteral("Save Lexer Library"));
  EXPECT_TRUE(Requests.back().Save);

  QFile file(TempFile("lib.lxl"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  QFile damaged(TempFile("damaged.lxl"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // Half of a real library file starts correctly and fails only later, which tests that a load
  // broken midway is undone.
  damaged.write(whole.left(whole.size() / 2));
  damaged.close();

  // This rename exists only in memory, so it tells the two outcomes apart: "Changed" must survive
  // the failed open, and "Alpha" returns from the intact file.
  Library.Items(0)->SetLexerName(QStringLiteral("Changed"));
  Files = {TempFile("damaged.lxl")};
  Run("actOpenLib");
  EXPECT_EQ(Errors.size(), 1);
  EXPECT_EQ(LibraryNames(), (QStringList{"Changed", "Web::Beta", "Gamma"}));
  EXPECT_EQ(Requests.back().Title, QStringLiteral("Open Lexer Library"));

  Files = {TempFile("lib.lxl")};
  Run("actOpenLib");
  EXPECT_EQ(LibraryNames(), (QStringList{"Alpha", "Web::Beta", "Gamma"}));
  EXPECT_EQ(RowNames(), LibraryNames());
  // Still the one error from the damaged file; the good open added none.
  EXPECT_EQ(Errors.size(), 1);
}

TEST_F(LexLibDlg, DetailsShowTheCountColumns)
{
  EXPECT_FALSE(Dialog->DetailsShown());
  Dialog->ToggleDetails();
  EXPECT_TRUE(Dialog->DetailsShown());
  EXPECT_EQ(Dialog->List()->columnWidth(3), 30);
  Dialog->ToggleDetails();
  EXPECT_FALSE(Dialog->DetailsShown());
}

TEST(LexerView, ListsTheStylesAndRulesOfTheLexer)
{
  TSyntAnalyzer lexer;
  lexer.SetLexerName(QStringLiteral("Sample"));
  lexer.Formats()->Add()->SetDisplayName(QStringLiteral("Keyword"));
  lexer.TokenRules()->Add()->SetDisplayName(QStringLiteral("Digits"));
  // Items() is cast to the rule type to reach SetExpression; index 0 is the rule added on the line
  // before.
  static_cast<TTokenRule*>(lexer.TokenRules()->Items(0))->SetExpression(QStringLiteral("\\d+"));
  TSyntLexerDlg view(&lexer);
  QTreeWidget* tree = view.Tree();
  // The tree has five fixed groups at the top. The checks below use index 1 for styles and index 2
  // for token rules.
  ASSERT_EQ(tree->topLevelItemCount(), 5);
  QTreeWidgetItem* styles = tree->topLevelItem(1);
  EXPECT_EQ(styles->text(1).toInt(), lexer.Formats()->Count());
  EXPECT_EQ(styles->childCount(), lexer.Formats()->Count());
  // The added style is looked up as the last child, because a new lexer may already have formats
  // before it.
  EXPECT_EQ(styles->child(styles->childCount() - 1)->text(0), QStringLiteral("Keyword"));
  EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("Digits"));
  EXPECT_EQ(tree->topLevelItem(2)->child(0)->text(1), QStringLiteral("\\d+"));
  // Fewer captions than groups may be passed; here only the first one is given and checked.
  view.SetGroupCaptions({QStringLiteral("Allgemein")});
  EXPECT_EQ(view.GroupCaptions().first(), QStringLiteral("Allgemein"));
}

// The templates page edits a copy: OK gives the lexer the added template,
// Cancel leaves the lexer's templates as they were.
TEST(LexerView, CodeTemplatesPageEditsTheLexersTemplatesOnOk)
{
  TSyntAnalyzer lexer;
  lexer.SetLexerName(QStringLiteral("Sample"));
  TCodeTemplate* first = lexer.CodeTemplates()->Add();
  first->SetName(QStringLiteral("for"));
  first->SetDescription(QStringLiteral("for loop"));
  // Cancel has to run first. It leaves one template for the second pass, while OK leaves two,
  // which would fail the row count at the start of another pass.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    TSyntLexerDlg view(&lexer);
    ASSERT_EQ(view.Pages()->count(), 2);
    EXPECT_EQ(view.Pages()->tabText(1), QStringLiteral("Code templates"));
    TSyntCodeTemplFrame* frame = view.TemplatesFrame();
    ASSERT_EQ(frame->List()->topLevelItemCount(), 1);
    EXPECT_EQ(frame->List()->topLevelItem(0)->text(0), QStringLiteral("for"));
    // Answers the name dialog in place of a user; returning true confirms it, so AddTemplate goes
    // on to store "while".
    frame->AskName = [](TAddTemplateDlg& d) {
      d.NameBox()->setText(QStringLiteral("while"));
      d.DescriptionBox()->setText(QStringLiteral("while loop"));
      return true;
    };
    frame->AddTemplate();
    // Until the view closes, the frame's copy holds two templates and the lexer one.
    EXPECT_EQ(frame->Templates()->Count(), 2);
    EXPECT_EQ(lexer.CodeTemplates()->Count(), 1) << "the lexer's own templates wait for OK";
    if (ok)
      view.accept();
    else
      view.reject();
    // Rejecting keeps the count at 1; accepting hands the copy over and makes it 2.
    EXPECT_EQ(lexer.CodeTemplates()->Count(), ok ? 2 : 1);
  }
  EXPECT_TRUE(lexer.CodeTemplates()->ItemByName(QStringLiteral("while")));
}

} // namespace
} // namespace zn
