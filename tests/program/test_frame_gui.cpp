/*
 * Puts a single editor frame through its work with real files in a temporary folder: titles,
 * loading, saving, the questions asked on the way, and the commands and gutter of its editors. The
 * frame holds a master and a slave editor over one text source, so text typed in the master is
 * also the slave's text and what SaveFile writes. A question the frame would put to the user is
 * answered by a TScriptedAnswers object, which must exist before the call that asks and afterwards
 * lists what was asked. Tests that need the gutter's pixels or a hint show the frame and send real
 * mouse events.
 */
#include "EditFrm.h"
#include "editor/znSyncEdit.h"
#include "platform/znCodePages.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoHints.h"
#include "editor/znSyntMemoLayout.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "znProgramTestKit.h"
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include "platform/znSafeFile.h"
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zn;
using namespace zn::testing;

// The star marks unsaved changes behind the name, and a successful save both names the frame and
// removes the star.
TEST(EditorFrame, TitleFollowsNameAndModifiedState)
{
  TProgramFolder folder;
  TEditorFrame frame;
  EXPECT_TRUE(frame.IsUntitled());
  EXPECT_EQ(frame.Title(), QStringLiteral("Untitled"));
  frame.EditorMaster()->InsertText(QStringLiteral("x"));
  EXPECT_EQ(frame.Title(), QStringLiteral("Untitled*"));

  // The handler is set after the insertion, so the list holds titles announced from here on. Only
  // the last one is compared, which leaves the save free to announce an intermediate title; it
  // must announce at least one, because last() needs a list that is not empty.
  QStringList titles;
  frame.OnTitleChanged = [&](TEditorFrame* sender) { titles.append(sender->Title()); };
  ASSERT_TRUE(frame.SaveFile(folder.Path(QStringLiteral("a.txt"))));
  EXPECT_EQ(frame.Title(), QStringLiteral("a.txt"));
  EXPECT_EQ(titles.last(), QStringLiteral("a.txt"));
  EXPECT_EQ(folder.Read(QStringLiteral("a.txt")), QByteArray("x"));
}

// The modified flag belongs to the shared text as well: an insertion through the master marks the
// slave modified, and the frame can clear it for both.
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
  // Gives the load something to undo: other text, a set modified flag and a caret that is no
  // longer at the start.
  frame.EditorMaster()->InsertText(QStringLiteral("old"));
  // A path relative to the current directory, so the comparison with the absolute path below shows
  // that the frame expands the name it is given.
  const QString relative = QDir::current().relativeFilePath(folder.Path(QStringLiteral("b.cpp")));
  frame.LoadFile(relative);
  EXPECT_EQ(frame.FileName(), QFileInfo(folder.Path(QStringLiteral("b.cpp"))).absoluteFilePath());
  EXPECT_FALSE(frame.Modified());
  EXPECT_EQ(frame.EditorMaster()->Text(), QStringLiteral("int main() {}\n"));
  EXPECT_EQ(frame.EditorMaster()->CaretPos(), (TPoint{0, 0}));
}

// A load that throws must leave the frame with the name of the file it loaded before, or a later
// save would go to a name that was never opened.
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
  // The names are full paths, so the change of case reaches the folders too. One character more
  // and one character less must both fail, which rules out a comparison of beginnings only.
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

TEST(EditorFrame, AsksForUnicodeOnlyWhenTheCodePageCannotHoldTheText)
{
  struct TCase
  {
    QString Text;
    TTextFormat Format; // before the save
    int CodePage;       // of narrow text
    bool Asked;
    // Read only when Asked is true; rows without a question leave it 0.
    int Answer;
    TTextFormat Saved;  // after the save
  };
  // Code page 1252 has the euro sign and the accented e, so that row saves silently, but it has no
  // U+4E2D, so the next two rows ask. Yes changes the format to tfUnicode; No keeps tfAnsi and
  // still saves, so SaveFile returns true for both. The tfUtf8 row has the same narrow code page
  // and asks nothing, because its format is not narrow.
  const TCase cases[] = {
    {QStringLiteral("plain"), tfAnsi, 1252, false, 0, tfAnsi},
    // Every character fits a UTF-8 code page: no question, the file stays narrow.
    {QStringLiteral("caf\u00e9 \u4e2d \U0001F600"), tfAnsi, CP_UTF8, false, 0, tfAnsi},
    {QStringLiteral("caf\u00e9 \u20ac"), tfAnsi, 1252, false, 0, tfAnsi},
    {QStringLiteral("caf\u00e9 \u4e2d"), tfAnsi, 1252, true, mrYes, tfUnicode},
    {QStringLiteral("\u4e2d"), tfAnsi, 1252, true, mrNo, tfAnsi},
    {QStringLiteral("\u4e2d"), tfUtf8, 1252, false, 0, tfUtf8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    TProgramFolder folder;
    TEditorFrame frame;
    // A reference to the frame's own lines, so the format that the save may change is visible
    // through it afterwards.
    TSyntMemoStrings& lines = frame.TextSource()->Lines();
    lines.SetTextFormat(c.Format);
    lines.SetCodePage(c.CodePage);
    frame.EditorMaster()->InsertText(c.Text);
    TScriptedAnswers answers(c.Asked ? std::deque<int>{c.Answer} : std::deque<int>{});
    ASSERT_TRUE(frame.SaveFile(folder.Path(QStringLiteral("u.txt"))));
    // An assertion rather than an expectation, because Asked[0] is read next and needs the entry
    // to exist.
    ASSERT_EQ(answers.Asked.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(answers.Asked[0].Caption, QStringLiteral("Warning"));
      EXPECT_EQ(answers.Asked[0].Text,
                QStringLiteral("Text contains Unicode characters. Would you like to save text in Unicode format?"));
    }
    EXPECT_EQ(lines.TextFormat(), c.Saved);
    // After No the character is beyond the code page, so that row cannot be compared with what was
    // typed and is left out.
    if (c.Saved == tfAnsi && !c.Asked) {
      // What was written reads back as the same text.
      TSyntMemoStrings back;
      // Set before the load, since the bytes of a narrow file are decoded with the code page the
      // lines have at that moment.
      back.SetCodePage(c.CodePage);
      back.LoadFromFile(folder.Path(QStringLiteral("u.txt")));
      EXPECT_EQ(back.Text(), lines.Text());
    }
  }
}

// Also under a name that is not UTF-8, whose bytes Qt's file classes
// would not find.
TEST(EditorFrame, ReadOnlyFileIsOverwrittenOnlyOnYes)
{
  // In the second name the byte E9 would open a three-byte UTF-8 sequence, but a dot follows, so
  // the name is not valid UTF-8.
  for (const QByteArray leaf : {QByteArray("ro.txt"), QByteArray("ro\xE9.txt")}) {
    TProgramFolder folder;
    const QString name = FileNameFromBytes(QFile::encodeName(folder.Path(QString())) + "/" + leaf);
    SaveFileSafely(name, [](TStream& s) { s.Write("old", 3); });
    ASSERT_TRUE(SetFileMode(name, 0440)) << leaf.constData();

    TEditorFrame frame;
    frame.EditorMaster()->InsertText(QStringLiteral("new"));
    {
      // The inner block ends the first set of answers before the second one is created for the
      // retry.
      TScriptedAnswers answers({mrNo});
      // A refused overwrite counts as a save that did not happen: the frame stays untitled and
      // modified and the file keeps its bytes, as the checks below show.
      EXPECT_FALSE(frame.SaveFile(name));
      ASSERT_EQ(answers.Asked.size(), 1u) << leaf.constData();
      EXPECT_EQ(answers.Asked[0].Text, QStringLiteral("Do you want to overwrite read only file?"));
    }
    EXPECT_TRUE(frame.IsUntitled());
    EXPECT_TRUE(frame.Modified());
    EXPECT_EQ(ReadFileBytes(name), QByteArray("old"));

    TScriptedAnswers answers({mrYes});
    EXPECT_TRUE(frame.SaveFile(name));
    EXPECT_EQ(ReadFileBytes(name), QByteArray("new"));
    // The mode 0440 gains the owner's write bit 0200, which gives 0640.
    EXPECT_EQ(FileMode(name), 0640) << "the owner may write; the other bits stay";
    EXPECT_FALSE(frame.Modified());
    // The folder's removal goes through Qt, which would not find this name.
    ::unlink(FileNameToBytes(name).constData());
  }
}

TEST(EditorFrame, TabWithASelectionRunsTheIndentCommand)
{
  TEditorFrame frame;
  TSyntaxMemo* editor = frame.EditorMaster();
  std::vector<int> commands;
  // The frame's own handler is kept and called from the recording one. Replacing it without that
  // call would remove the behaviour under test.
  const TExecuteCommandEvent frameHandler = editor->OnExecuteCommand;
  editor->OnExecuteCommand = [&](QObject* sender, int command, void* data, bool& handled) {
    // Noted before it is passed on, so smTab comes before any command that the frame's handler
    // starts in response.
    commands.push_back(command);
    frameHandler(sender, command, data, handled);
  };
  editor->SetText(QStringLiteral("a\nb\n"));
  // Three characters from offset 0 are "a", the line break and "b", so the selection spans two
  // lines.
  editor->SetSelection(0, 3);
  editor->ExecCommand(smTab);
  EXPECT_EQ(commands, (std::vector<int>{smTab, smBlockIndent}));

  commands.clear();
  editor->ResetSelection();
  editor->ExecCommand(smTab);
  EXPECT_EQ(commands, (std::vector<int>{smTab})) << "without a selection Tab works normally";
}

// The minus sign is the counter-check that the two additions did not turn punctuation in general
// into word characters.
TEST(EditorFrame, DollarAndHashAreWordCharactersOfTheMaster)
{
  TEditorFrame frame;
  EXPECT_TRUE(frame.EditorMaster()->IsWordChar(u'$'));
  EXPECT_TRUE(frame.EditorMaster()->IsWordChar(u'#'));
  EXPECT_FALSE(frame.EditorMaster()->IsWordChar(u'-'));
}

// The master's gutter offers a sync range on the line where the selection
// ends, and its removal on the line where a sync range ends; clicking the
// button does either.
TEST(EditorFrame, SyncEditGutterButtons)
{
  TEditorFrame frame;
  frame.resize(500, 400);
  frame.show();
  TSyntaxMemo* editor = frame.EditorMaster();
  editor->SetText(QStringLiteral("a = b\nb = a\nc c\n"));
  using TButtons = std::vector<std::pair<int, QString>>;
  // Asks the gutter for the objects of one line and returns their image and hint. The objects are
  // the caller's to free, so both values are copied before the delete.
  auto buttons = [&](int line) {
    std::vector<TCustomGutterObject*> list;
    editor->Gutter().OnGetGutterImage(line, list);
    TButtons result;
    for (TCustomGutterObject* o : list) {
      EXPECT_GE(o->ImageIndex(), 0);
      EXPECT_FALSE(editor->Gutter().Images.at(size_t(o->ImageIndex())).isNull()) << "the image is drawn";
      result.emplace_back(o->ImageIndex(), o->Hint());
      delete o;
    }
    return result;
  };
  // Aims 4 pixels from the viewport's left edge and at half the height of the line's first row,
  // well away from the neighbouring lines.
  auto click = [&](int line) {
    const int y = editor->CaretToClient({0, line}).y() + editor->Layout().SubLineHeight(line, 0) / 2;
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(4, y));
  };
  const TButtons none;
  const TButtons create{{58, QStringLiteral("Create sync range")}};
  const TButtons remove{{59, QStringLiteral("Remove sync range")}};
  EXPECT_EQ(buttons(0), none);

  editor->SetSelection(0, 11);
  EXPECT_EQ(buttons(0), none);
  EXPECT_EQ(buttons(1), create) << "on the line where the selection ends";
  // Resting the mouse on the button names it.
  editor->HintProps().DelayBefore = 1;
  const QPoint onButton(4, editor->CaretToClient({0, 1}).y() + editor->Layout().SubLineHeight(1, 0) / 2);
  QMouseEvent move(QEvent::MouseMove, QPointF(onButton), editor->viewport()->mapToGlobal(QPointF(onButton)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(editor->viewport(), &move);
  // The hint comes after a delay, so the event loop has to run until the wait is over; qWaitFor
  // returns false at its time limit instead of hanging.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->Hints().Waiting(); }));
  EXPECT_EQ(editor->Hints().Text(), QStringLiteral("Create sync range"));
  click(1);
  ASSERT_EQ(editor->SyncEditing()->SyncRangeCount(), 1);
  EXPECT_FALSE(editor->HaveSelection());
  EXPECT_EQ(buttons(1), remove);

  editor->SetSelection(12, 3);
  EXPECT_EQ(buttons(2), create);
  EXPECT_EQ(buttons(1), remove) << "other lines keep their remove button";
  editor->ResetSelection();
  click(0);
  EXPECT_EQ(editor->SyncEditing()->SyncRangeCount(), 1) << "no range ends on line 0";
  click(1);
  EXPECT_EQ(editor->SyncEditing()->SyncRangeCount(), 0);
  EXPECT_EQ(buttons(1), none);

  editor->SetSelection(12, 3);
  click(2);
  EXPECT_EQ(editor->SyncEditing()->SyncRangeCount(), 1) << "the selection's words become a sync range";
}

// The master editor loads and saves the document: its own bookmarks and
// user ranges go with a loaded file, and its state file follows its
// SaveState.
TEST(EditorFrame, TheMasterEditorLoadsAndSavesTheDocument)
{
  TProgramFolder folder;
  TEditorFrame frame;
  TSyntaxMemo* editor = frame.EditorMaster();
  // Set before the save, because SaveFile is what writes the state file next to the document.
  editor->SetSaveState(ssoAutoSave | ssoAutoLoad | ssoCaretPos);
  editor->SetText(QStringLiteral("one\ntwo"));
  editor->SetCaretPos({2, 1});
  const QString name = folder.Path(QStringLiteral("d.txt"));
  ASSERT_TRUE(frame.SaveFile(name));
  EXPECT_TRUE(QFile::exists(folder.Path(QStringLiteral("d.esi"))));

  editor->SetCaretPos({0, 0});
  editor->Bookmarks().SetBookmark(1, 2);
  frame.LoadFile(name);
  EXPECT_EQ(editor->CaretPos(), (TPoint{2, 1})) << "read back from the state file";
  EXPECT_EQ(editor->Bookmarks().GetBookmark(1), -1);
  EXPECT_FALSE(frame.Modified());
}

// Bookmarks of either editor carry their number in the hint, show the
// program's numbered bookmark image and survive the deletion of their
// text, moving to the deletion point.
TEST(EditorFrame, BookmarksSurviveTheirTextAndNameThemselves)
{
  TEditorFrame frame;
  for (TSyntaxMemo* editor : {frame.EditorMaster(), frame.EditorSlave()}) {
    // Both editors share the text, so the second round starts by replacing what the deletion left
    // of it.
    editor->SetText(QStringLiteral("one\ntwo\nthree"));
    editor->SetCaretPos({1, 1});
    editor->ExecCommand(smToggleBookmark3);
    ASSERT_EQ(editor->Bookmarks().Count(), 1);
    EXPECT_EQ(editor->Bookmarks().Items(0)->Hint(), QStringLiteral("Bookmark 3"));
    const int image = editor->Bookmarks().Items(0)->ImageIndex();
    EXPECT_EQ(image, 16);
    // Stops the test before the index is used on the image list in the next line.
    ASSERT_LT(image, int(editor->Gutter().Images.size()));
    EXPECT_FALSE(editor->Gutter().Images[size_t(image)].isNull()) << "the gutter has an image to show";
    editor->ReplaceText(3, 6, QString());
    EXPECT_EQ(editor->Bookmarks().GetBookmark(3), 3) << "moved to the deletion point";
  }
}

// Inserting more than 100000 characters leaves the master's caret at the
// insertion point; anything shorter puts it behind the text as usual.
TEST(EditorFrame, AHugeInsertionLeavesTheCaretAtItsPoint)
{
  TEditorFrame frame;
  TSyntaxMemo* editor = frame.EditorMaster();
  // The two lengths lie on either side of the limit. With 100000 characters the caret goes from 1
  // to 100001; with 100001 it stays at 1. Starting between "a" and "b" keeps the insertion point
  // distinct from the start of the text.
  for (const int length : {100000, 100001}) {
    SCOPED_TRACE(length);
    editor->SetText(QStringLiteral("ab"));
    editor->SetCaretPos({1, 0});
    editor->InsertText(QString(length, u'x'));
    EXPECT_EQ(editor->CaretPos(), (TPoint{length > 100000 ? 1 : 1 + length, 0}));
  }
}
