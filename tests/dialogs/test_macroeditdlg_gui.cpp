// The macro editor dialogs driven offscreen: the command check, editing
// macros and their commands, import and export, and Customize on a copy.
#include "dialogs/znMacroEditDlg.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "input/znMacroRec.h"
#include "platform/znErrors.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zn;

namespace {

// Runs the macro dialogs from code: buttons are clicked, and hooks stand in for the steps that
// would ask the user. TMacroEditDlg works directly on the recorder it is given, so the recorder is
// compared right after each click. The current macro and command carry over from step to step,
// which fixes the order of the steps inside a test. TErrors collects error messages while it lives
// and then puts the earlier provider back. Customize works differently: its hook gets a copy,
// which the recorder takes over when the hook returns true.
struct TErrors
{
  // The lambda holds this, so the object has to stay at its address while installed. A copy would
  // also restore the provider a second time.
  TErrors() { Old = SetErrorProvider([this](const QString& m) { Messages << m; }); }
  ~TErrors() { SetErrorProvider(Old); }
  QStringList Messages;
  TErrorProvider Old;
};

TEST(MacroCommandCheck, DataMustSuitTheCommand)
{
  struct TCase { int Command; const char* Data; const char* Error; };
  // An empty Error means the data is accepted. smGotoXY needs a pair such as 3;-1, while
  // smDropMarker also takes empty data. smChar counts characters, so both "ab" and "" fail with
  // one message.
  const TCase cases[] = {
    {0, "", "Command is not selected"},
    {smGotoXY, "3;-1", ""},
    {smGotoXY, "", "Invalid data format. Must be:\r\n0;0"},
    {smGotoXY, "3,1", "Invalid data format. Must be:\r\n0;0"},
    {smDropMarker, "", ""},
    {smDropMarker, "x;1", "Invalid data format. Must be:\r\n0;0"},
    {smChar, "a", ""},
    {smChar, "ab", "Data must be of one character"},
    {smChar, "", "Data must be of one character"},
    {smString, "any text", ""},
    {smMacroPlay, "other", ""},
    {smWordRight, "", ""},
    {smWordRight, "x", "This command does not support data"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MacroCommandError(c.Command, QString::fromLatin1(c.Data)), QString::fromLatin1(c.Error))
      << c.Command << " '" << c.Data << "'";
}

TEST(MacroCommandDialog, AFailedCheckKeepsTheDialogOpen)
{
  TErrors errors;
  TMacroCommandDlg dialog;
  dialog.SetEvent({smChar, QStringLiteral("ab")});
  ASSERT_NE(dialog.Commands()->currentItem(), nullptr);
  // The first column holds the command's number as text, and SetEvent has made that row current.
  EXPECT_EQ(dialog.Commands()->currentItem()->text(0), QStringLiteral("341"));
  // A dialog that was never shown is not visible either, so isVisible() below proves something
  // only after this call.
  dialog.show();
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Data must be of one character")});
  dialog.DataEdit()->setText(QStringLiteral("a"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Event(), (TMacroEvent{smChar, QStringLiteral("a")}));
}

TEST(MacroEditDialog, EditsMacrosAndCommands)
{
  TznMacroRecorder recorder;
  // The first macro has no name, which brings up the placeholder in the list. Its three events
  // give the delete step two rows to remove together.
  recorder.AddMacro({QString(), {{smWordRight, {}}, {smChar, QStringLiteral("x")}, {smChar, QStringLiteral("y")}}});
  recorder.AddMacro({QStringLiteral("second"), {}});
  TMacroEditDlg dialog(recorder, false);
  // isVisibleTo asks whether the button would show along with the dialog; isVisible would be false
  // for every button here, as the dialog is not shown.
  EXPECT_FALSE(dialog.Button(QStringLiteral("&Play"))->isVisibleTo(&dialog)) << "no editor to play in";
  ASSERT_EQ(dialog.MacroList()->count(), 2);
  EXPECT_EQ(dialog.MacroList()->item(0)->text(), QStringLiteral("<Unnamed>"));
  ASSERT_EQ(dialog.CommandList()->topLevelItemCount(), 3);
  const QTreeWidgetItem* first = dialog.CommandList()->topLevelItem(0);
  EXPECT_EQ(first->text(0), QStringLiteral("6"));
  EXPECT_FALSE(first->text(2).isEmpty()) << "the command's name from the key mapping";

  // The hook gets the stored empty name, not the <Unnamed> text of the list. Returning true
  // confirms the new name.
  dialog.AskName = [](QString& name) {
    EXPECT_TRUE(name.isEmpty());
    name = QStringLiteral("words");
    return true;
  };
  dialog.Button(QStringLiteral("&Rename"))->click();
  EXPECT_EQ(recorder.Macros(0).Name, QStringLiteral("words"));
  EXPECT_EQ(dialog.MacroList()->item(0)->text(), QStringLiteral("words"));

  // Delete the two typed characters, then add one after the first command.
  dialog.CommandList()->topLevelItem(1)->setSelected(true);
  dialog.CommandList()->topLevelItem(2)->setSelected(true);
  dialog.Button(QStringLiteral("Delete"))->click();
  dialog.CommandList()->setCurrentItem(dialog.CommandList()->topLevelItem(0));
  dialog.EditEvent = [](TMacroEvent& e) {
    e = {smString, QStringLiteral("hello")};
    return true;
  };
  dialog.Button(QStringLiteral("Add"))->click();
  EXPECT_EQ(recorder.Macros(0).Events, (std::vector<TMacroEvent>{{smWordRight, {}}, {smString, QStringLiteral("hello")}}));
  dialog.EditEvent = [](TMacroEvent& e) {
    // No row is chosen between Add and Change, so the command just added has to be the current
    // one. Change passes in the existing event, and only its data is replaced.
    EXPECT_EQ(e.Command, smString);
    e.Data = QStringLiteral("bye");
    return true;
  };
  dialog.Button(QStringLiteral("Change"))->click();
  EXPECT_EQ(recorder.Macros(0).Events[1].Data, QStringLiteral("bye"));

  // A row dragged to the top: the tree takes it out and puts it back.
  QTreeWidgetItem* moved = dialog.CommandList()->takeTopLevelItem(1);
  // Between the two calls the item belongs to the test; this one gives it back to the tree. The
  // recorder is compared without running the event loop, so it must follow within the calls.
  dialog.CommandList()->insertTopLevelItem(0, moved);
  EXPECT_EQ(recorder.Macros(0).Events, (std::vector<TMacroEvent>{{smString, QStringLiteral("bye")}, {smWordRight, {}}}));

  // The second macro dragged above the first.
  ASSERT_TRUE(dialog.MacroList()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
  EXPECT_EQ(recorder.Macros(0).Name, QStringLiteral("second"));
  EXPECT_EQ(recorder.Macros(1).Name, QStringLiteral("words"));
  // The same move again, row 1 to before row 0, swaps the macros back, so that "words" is at 0 for
  // the steps below.
  ASSERT_TRUE(dialog.MacroList()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
  EXPECT_EQ(recorder.Macros(0).Name, QStringLiteral("words"));

  dialog.MacroList()->setCurrentRow(1);
  dialog.Button(QStringLiteral("&Delete"))->click();
  EXPECT_EQ(recorder.MacroCount(), 1);
  // Clear acts on the macro left over after the deletion: its events go, but the macro itself
  // stays in the recorder.
  dialog.Button(QStringLiteral("Clear"))->click();
  EXPECT_TRUE(recorder.Macros(0).Events.empty());
}

TEST(MacroEditDialog, ExportImportAndPlay)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("out.mcs"));
  TznMacroRecorder recorder;
  recorder.AddMacro({QStringLiteral("a"), {{smChar, QStringLiteral("a")}}});
  {
    // This dialog is gone before the import begins, so the file is the one thing that links the
    // two recorders.
    TMacroEditDlg dialog(recorder, true);
    dialog.ExportFile = [&](QString& name) {
      name = file;
      return true;
    };
    dialog.Button(QStringLiteral("&Export"))->click();
  }
  TznMacroRecorder other;
  TMacroEditDlg dialog(other, true);
  dialog.ImportFile = [&](QString& name) {
    name = file;
    return true;
  };
  dialog.Button(QStringLiteral("&Import"))->click();
  ASSERT_EQ(other.MacroCount(), 1);
  EXPECT_EQ(dialog.MacroList()->item(0)->text(), QStringLiteral("a"));
  dialog.Button(QStringLiteral("&Play"))->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // No row was chosen by the test, so the imported macro is the one Play reports. The dialog
  // closes as accepted and keeps the index for its caller.
  EXPECT_EQ(dialog.PlayIndex(), 0);
}

TEST(MacroEditDialog, CustomizeAssignsTheCopyAndPlaysTheChosenMacro)
{
  TSyntaxMemo memo;
  TznMacroRecorder recorder;
  recorder.SetSyntMemo(&memo);
  recorder.AddMacro({QStringLiteral("a"), {{smChar, QStringLiteral("a")}}});
  SetMacroCustomizeDialog([](TznMacroRecorder& copy, bool canPlay, int& play) {
    EXPECT_TRUE(canPlay);
    copy.Macros(0).Events.push_back({smChar, QStringLiteral("b")});
    play = 0;
    return true;
  });
  EXPECT_TRUE(recorder.Customize());
  // The text "ab" shows that the edited copy was assigned before macro 0 was played; the macro as
  // first added would have typed just "a".
  EXPECT_EQ(memo.Text(), QStringLiteral("ab"));
  SetMacroCustomizeDialog([](TznMacroRecorder& copy, bool, int&) {
    copy.ClearMacros();
    return false;
  });
  EXPECT_FALSE(recorder.Customize());
  EXPECT_EQ(recorder.MacroCount(), 1) << "Cancel changes nothing";
  // The hook is set by a free function and outlives the recorder, so it is emptied to keep it out
  // of later tests.
  SetMacroCustomizeDialog({});
}

} // namespace
