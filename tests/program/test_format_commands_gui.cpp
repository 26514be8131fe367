// The main window's formatting: the Format menu's actions and the
// Formatting toolbar on the active editor's selection, and the side file
// written after a save and read after an open.
#include "EditFrm.h"
#include "editor/znEmbObjects.h"
#include "editor/znSyntMemo.h"
#include "editor/znTextAttributes.h"
#include "main.h"
#include "platform/gui/znGraphics.h"
#include "znProgramTestKit.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::TCapturedErrors;
using testing::TMainWindowFixture;

// EXPECT and not ASSERT, because ASSERT can be used in functions that return void alone. A name
// that is not found is reported here with its text.
QAction* Act(TMainWindowFixture& f, const char* name)
{
  QAction* action = f.Window->findChild<QAction*>(QLatin1String(name));
  EXPECT_TRUE(action) << name;
  return action;
}

// What opening the Format menu does.
void Refresh(TMainWindowFixture& f)
{
  // Emitting the signal refreshes the actions without putting a menu on screen. Tests that change
  // the selection call this before they look at checked states.
  auto* menu = f.Window->findChild<QMenu*>(QStringLiteral("FormatMenu"));
  ASSERT_TRUE(menu);
  emit menu->aboutToShow();
}

// Activates the frame explicitly, because the formatting actions work on the active editor.
TEditorFrame* Open(TMainWindowFixture& f, const QString& name)
{
  TEditorFrame* frame = f.Window->OpenFile(f.Folder.Path(name), 0);
  f.Window->ActivateDocument(frame);
  return frame;
}

TEST(FormatCommands, ActionsFollowTheSelectionAndTheFormattingSwitch)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("a.txt"), "alpha beta gamma\r\n");
  f.Window->show();
  TEditorFrame* frame = Open(f, QStringLiteral("a.txt"));
  TSyntaxMemo* editor = frame->EditorMaster();
  // Start and length: 6 and 4 select "beta" in "alpha beta gamma".
  editor->SetSelection(6, 4);
  Act(f, "actBold")->trigger();
  EXPECT_TRUE(Act(f, "actBold")->isChecked());
  EXPECT_FALSE(Act(f, "actItalic")->isChecked());
  Act(f, "actItalic")->trigger();
  EXPECT_TRUE(Act(f, "actItalic")->isChecked());

  editor->SetSelection(0, 3);
  Act(f, "actHidden")->trigger();
  editor->SetSelection(6, 4);
  Refresh(f);
  EXPECT_TRUE(Act(f, "actBold")->isChecked());
  // Characters 0 to 9 take in "alpha beta". Bold covers 6 to 9 and hidden covers 0 to 2, so
  // neither holds for the whole selection and both actions are unchecked.
  editor->SetSelection(0, 10);
  Refresh(f);
  EXPECT_FALSE(Act(f, "actBold")->isChecked()) << "only part of it is bold";
  EXPECT_FALSE(Act(f, "actHidden")->isChecked());
  editor->SetSelection(1, 1);
  Refresh(f);
  EXPECT_TRUE(Act(f, "actHidden")->isChecked());

  // Takes the place of the modal colour dialog: it fills in the colour, and returning true stands
  // for OK.
  f.Window->ColorDialogHook = [](QColor& color) {
    color = QColor(0, 0, 255);
    return true;
  };
  editor->SetSelection(11, 5);
  Act(f, "actFontColor")->trigger();
  TznEmbeddedObjects* source = frame->FormatSource();
  // CommonFormat takes a start and an end, while SetSelection takes a start and a length: 11 and 5
  // there are 11 and 16 here, the word "gamma".
  const auto common = source->CommonFormat(11, 16);
  ASSERT_TRUE(common);
  EXPECT_EQ(common->Font().Color(), QColorToColor(QColor(0, 0, 255)));

  auto* size = f.Window->findChild<QComboBox*>(QStringLiteral("FontSizeCombo"));
  ASSERT_TRUE(size);
  size->setCurrentIndex(size->findText(QStringLiteral("14")));
  // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the signal is
  // sent by hand.
  emit size->activated(size->currentIndex());
  Refresh(f);
  EXPECT_EQ(size->currentText(), QStringLiteral("14"));
  EXPECT_EQ(source->CommonFormat(11, 16)->Font().Size(), 14);

  // Off: every formatting command is disabled, the switch stays reachable.
  Act(f, "actFormatting")->trigger();
  EXPECT_FALSE(source->FormatEnabled());
  for (const char* name : {"actBold", "actHidden", "actFontColor", "actFormattingClearSel", "actFormattingClearAll"})
    EXPECT_FALSE(Act(f, name)->isEnabled()) << name;
  EXPECT_TRUE(Act(f, "actFormatting")->isEnabled());
  EXPECT_FALSE(size->isEnabled());
  Act(f, "actFormatting")->trigger();
  // Switching back on enables the commands again. Clearing all then leaves no formatting behind,
  // neither the colour and size nor the earlier styles.
  EXPECT_TRUE(Act(f, "actBold")->isEnabled());
  Act(f, "actFormattingClearAll")->trigger();
  EXPECT_FALSE(source->HoldsFormatting());
}

TEST(FormatCommands, TheSideFileComesBackAndGoesWithTheFormatting)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("b.txt"), "one two three\r\n");
  f.Window->show();
  TEditorFrame* frame = Open(f, QStringLiteral("b.txt"));
  frame->EditorMaster()->SetSelection(4, 3);
  Act(f, "actBold")->trigger();
  // The selection is dropped before typing, so that the x does not replace "two" and take its bold
  // range with it.
  frame->EditorMaster()->ResetSelection();
  frame->EditorMaster()->SetCaretStrPos(0);
  frame->EditorMaster()->InsertText(QStringLiteral("x")); // a change to save
  ASSERT_TRUE(f.Window->SaveDocument(frame, false));
  ASSERT_TRUE(f.Folder.Exists(QStringLiteral("b.txt.znfrm")));
  const QByteArray saved = f.Folder.Read(QStringLiteral("b.txt.znfrm"));

  // A second window opens the same file, so its formatting can have come from the side file alone.
  // The bytes are compared with those saved, which covers the range after its shift by the
  // inserted x.
  TMainWindowFixture g;
  g.Window->show();
  TEditorFrame* again = g.Window->OpenFile(f.Folder.Path(QStringLiteral("b.txt")), 0);
  EXPECT_EQ(again->FormatSource()->Formatting().SaveToBytes(), saved);

  frame->EditorMaster()->SelectAll();
  Act(f, "actFormattingClearSel")->trigger();
  frame->EditorMaster()->ResetSelection();
  // Typing makes the document modified again, so the save has a change to write. With the
  // formatting cleared, that save has to remove the side file.
  frame->EditorMaster()->InsertText(QStringLiteral("y"));
  ASSERT_TRUE(f.Window->SaveDocument(frame, false));
  EXPECT_FALSE(f.Folder.Exists(QStringLiteral("b.txt.znfrm"))) << "no formatting, no side file";
}

TEST(FormatCommands, ASideFileThatNoLongerFitsStillOpensTheDocument)
{
  TMainWindowFixture f;
  f.Window->show();
  f.Folder.Write(QStringLiteral("long.txt"), "0123456789 0123456789\r\n");
  TEditorFrame* frame = Open(f, QStringLiteral("long.txt"));
  frame->EditorMaster()->SetSelection(2, 3);
  Act(f, "actItalic")->trigger();
  frame->EditorMaster()->SetSelection(15, 4);
  Act(f, "actBold")->trigger();
  // Two ranges, 2 to 5 in italic and 15 to 19 in bold. short.txt has 12 characters with its line
  // break, so the first fits and the second lies beyond the end and is dropped, with a note in the
  // status bar.
  const QByteArray formatting = frame->FormatSource()->Formatting().SaveToBytes();

  // Edited elsewhere: the text is now shorter than the second range.
  f.Folder.Write(QStringLiteral("short.txt"), "0123456789\r\n");
  f.Folder.Write(QStringLiteral("short.txt.znfrm"), formatting);
  TEditorFrame* shorter = Open(f, QStringLiteral("short.txt"));
  EXPECT_EQ(shorter->FormatSource()->Formatting().Ranges().Count(), 1);
  EXPECT_TRUE(f.Window->statusBar()->currentMessage().contains(QLatin1String("dropped")));

  // Garbage: the error is shown, the document is open without formatting.
  f.Folder.Write(QStringLiteral("junk.txt"), "text\r\n");
  f.Folder.Write(QStringLiteral("junk.txt.znfrm"), "not a side file");
  // Set up just before the open, so the one message it collects comes from the damaged side file.
  TCapturedErrors errors;
  TEditorFrame* junk = Open(f, QStringLiteral("junk.txt"));
  ASSERT_EQ(errors.Messages.size(), 1);
  EXPECT_EQ(errors.Messages[0], QStringLiteral("Invalid stream format"));
  EXPECT_EQ(junk->EditorMaster()->Text(), QStringLiteral("text\r\n"));
  EXPECT_FALSE(junk->FormatSource()->HoldsFormatting());
}

TEST(FormatCommands, AFailedSideFileWriteKeepsTheSavedDocumentAndSaysSo)
{
  TMainWindowFixture f;
  f.Window->show();
  f.Folder.Write(QStringLiteral("c.txt"), "plain words\r\n");
  TEditorFrame* frame = Open(f, QStringLiteral("c.txt"));
  // A folder where the side file should go cannot be replaced.
  ASSERT_TRUE(QDir(f.Folder.Path({})).mkdir(QStringLiteral("c.txt.znfrm")));
  frame->EditorMaster()->SetSelection(0, 5);
  Act(f, "actBold")->trigger();
  frame->EditorMaster()->ResetSelection();
  // "plain words" and its line break make 13 characters, so the caret goes to the very end and the
  // mark lands on the last line.
  frame->EditorMaster()->SetCaretStrPos(13);
  frame->EditorMaster()->InsertText(QStringLiteral("!"));
  TCapturedErrors errors;
  // The text and its formatting are saved separately: the document's save counts as done although
  // the side file failed, and the failure is told in one message.
  EXPECT_TRUE(f.Window->SaveDocument(frame, false));
  EXPECT_EQ(f.Folder.Read(QStringLiteral("c.txt")), QByteArray("plain words\r\n!"));
  ASSERT_EQ(errors.Messages.size(), 1);
  EXPECT_TRUE(errors.Messages[0].contains(QLatin1String("formatting was not"))) << errors.Messages[0].toStdString();
  EXPECT_TRUE(QFileInfo(f.Folder.Path(QStringLiteral("c.txt.znfrm"))).isDir());
}

// Formats the words of the text that name a style and shows the window.
TEST(FormatCommands, FormattedTextIsDrawnWithItsStyles)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("styles.txt"),
                 "Formatting ranges lay styles over the text:\r\n"
                 "  bold, italic, underline and strikeout,\r\n"
                 "  a red word, a yellow background, a larger font,\r\n"
                 "  and hidden [secret] text that takes no room.\r\n"
                 "They follow every edit and live in the .znfrm file beside it.\r\n");
  f.Window->resize(1000, 420);
  f.Window->show();
  TEditorFrame* frame = Open(f, QStringLiteral("styles.txt"));
  TSyntaxMemo* editor = frame->EditorMaster();
  const QString text = editor->Text();
  f.Window->ColorDialogHook = [](QColor& color) {
    color = QColor(255, 235, 80);
    return true;
  };
  // Formats the first place where the word occurs. The offsets come from the text read once at the
  // start, which stays valid because formatting does not change characters.
  const auto format = [&](const QString& word, const char* action) {
    const int at = int(text.indexOf(word));
    ASSERT_GE(at, 0) << word.toStdString();
    editor->SetSelection(at, int(word.size()));
    Act(f, action)->trigger();
  };
  format(QStringLiteral("bold"), "actBold");
  format(QStringLiteral("italic"), "actItalic");
  format(QStringLiteral("underline"), "actUnderline");
  format(QStringLiteral("strikeout"), "actStrikeout");
  format(QStringLiteral("yellow background"), "actBackgroundColor");
  format(QStringLiteral("[secret] "), "actHidden");
  // The hook is replaced between the two colour commands: the background above used yellow, the
  // font colour below uses red.
  f.Window->ColorDialogHook = [](QColor& color) {
    color = QColor(200, 0, 0);
    return true;
  };
  format(QStringLiteral("red word"), "actFontColor");
  editor->SetSelection(int(text.indexOf(QStringLiteral("larger font"))), 11);
  TznTextAttributes(*editor).SetFontSize(16);
  // A picture in front of "They".
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(QColor(40, 120, 220));
  // The painter is a temporary and ends with this statement, so the picture is no longer being
  // painted on when it is handed over.
  QPainter(&picture).fillRect(8, 4, 24, 12, QColor(250, 250, 250));
  auto image = std::make_unique<TznEmbeddedImage>(picture);
  image->Position = int(text.indexOf(QStringLiteral("They")));
  // Comes after all formatting by offset. "They" stands behind the yellow and the hidden words, so
  // the offsets of those two used below still hold.
  frame->FormatSource()->InsertObject(std::move(image));
  editor->ResetSelection();
  editor->SetCaretStrPos(0);
  QApplication::processEvents();

  const QImage shot = editor->viewport()->grab().toImage();
  const int yellow = int(text.indexOf(QStringLiteral("yellow")));
  // CaretToClient counts from the editor's corner, the grabbed picture from the viewport's, so the
  // viewport's position is subtracted.
  const QPoint at = editor->CaretToClient(editor->StrPosToCaretPos(yellow + 2)) - editor->viewport()->pos();
  // The point lies near the top left corner of a character cell inside the span, where the
  // background and not the letter is expected.
  const QColor drawn = shot.pixelColor(at + QPoint(1, 2));
  EXPECT_EQ(drawn, QColor(255, 235, 80)) << "the background span is filled";
  const int hidden = int(text.indexOf(QStringLiteral("[secret]")));
  // "[secret]" and the blank behind it make 9 characters. As hidden text has no width, the
  // positions before and after it share one x.
  EXPECT_EQ(editor->CaretToClient(editor->StrPosToCaretPos(hidden)).x(),
            editor->CaretToClient(editor->StrPosToCaretPos(hidden + 9)).x());

  // The window's picture, and the document with its side file for a look
  // at them in the running program.
  if (const QByteArray shots = qgetenv("ZN_SCREENSHOT_DIR"); !shots.isEmpty()) {
    f.Window->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("formatted_text.png")));
    // Gives the save dialog its answer; true in the save below asks for a name although the
    // document has one.
    f.SaveAsNames << QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("styles.txt"));
    EXPECT_TRUE(f.Window->SaveDocument(frame, true));
  }
}

} // namespace
} // namespace zn
