/*
 * Starts and closes the main window on program folders of the tests' own and checks the settings,
 * styles and lexer files it reads there and leaves behind. Files and parameters are set up before
 * show(), which does the loading, and close() does the saving. To see what was kept, a test builds
 * a second window on the same folder. Questions and errors go to recording objects that must exist
 * before the call that raises them, and the answers they give decide whether a close goes through
 * and what it writes.
 */
#include "EditFrm.h"
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"
#include "services/znPropManager.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include "znProgramTestKit.h"
#include "znToolBar.h"
#include <QAction>
#include <QFileInfo>
#include <QLayout>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::testing;

namespace {

// Names relative to the program folder; the tests append ".bak" to them to look for the backup
// made before a file is overwritten.
const QString kIni = QStringLiteral("zn_edit.ini");
const QString kStyles = QStringLiteral("zn_edit.zns");
const QString kLexLib = QStringLiteral("LexLib.LXL");

// Answers every question with No and records it: loading a broken file
// may ask whether to skip its errors.
struct TAnswerNo : TScriptedAnswers
{
  // Twenty times No, since the number of questions a broken file raises is not fixed. Tests look
  // at what was asked, not at how many answers are left.
  TAnswerNo() : TScriptedAnswers(std::deque<int>(20, mrNo)) {}
};

} // namespace

TEST(StartUp, WithoutSettingsFilesCreatesNoneUntilShutDown)
{
  TMainWindowFixture f;
  f.Window->show();
  // The start alone must leave the folder empty; the files listed below come from close().
  EXPECT_EQ(f.Folder.Files(), QStringList());
  ASSERT_EQ(f.Window->DocumentCount(), 1);
  EXPECT_EQ(f.Window->windowTitle(), QStringLiteral("Zenobar syntax (unicode) editor"));
  EXPECT_TRUE(f.Window->close());
  // The lexer library is absent from this list because nothing changed it.
  EXPECT_EQ(f.Folder.Files(), (QStringList{QStringLiteral("zn_edit.ari"), kIni, QStringLiteral("zn_edit.mcs"),
                                              QStringLiteral("zn_edit.mrt"), kStyles}));
  const QByteArray ini = f.Folder.Read(kIni);
  EXPECT_TRUE(ini.contains("[TemplateEditor]"));
  EXPECT_TRUE(ini.contains("[SyntAutoReplace1]"));
  EXPECT_TRUE(ini.contains("Owner.MDIView=False")) << ini.toStdString();
}

TEST(StartUp, WindowSettingsComeBackOnTheNextStart)
{
  TMainWindowFixture first;
  first.Folder.Write(QStringLiteral("a.txt"), "a");
  first.Window->show();
  first.Window->OpenFile(first.Folder.Path(QStringLiteral("a.txt")), 0);
  first.Window->SetMDIView(true);
  first.Window->resize(640, 480);
  first.Window->TemplateEditor()->SetUndoLimit(77);
  // Makes sure there is a key to remove. Otherwise the empty list after the second start would
  // prove nothing.
  ASSERT_GT(first.Window->KeyMapping()->Items()->Items(0)->KeyStrokes()->Count(), 0);
  first.Window->KeyMapping()->Items()->Items(0)->KeyStrokes()->Clear();
  ASSERT_TRUE(first.Window->close());

  TSyntEditMain second(TProgramFiles(first.Folder.Program()));
  second.show();
  EXPECT_TRUE(second.MDIView());
  EXPECT_EQ(second.MRU(), QStringList{first.Folder.Path(QStringLiteral("a.txt"))});
  EXPECT_EQ(second.Width(), 640);
  EXPECT_EQ(second.Height(), 480);
  // Values far outside the screen, as settings from a larger or a second screen could hold; the
  // setters have to pull them back to the available area.
  second.SetWidth(100000);
  second.SetLeft(-100000);
  EXPECT_LE(second.Width(), second.screen()->availableGeometry().width()) << "bounds from another screen are kept on this one";
  EXPECT_GE(second.Left(), second.screen()->availableGeometry().left());
  EXPECT_EQ(second.KeyMapping()->Items()->Items(0)->KeyStrokes()->Count(), 0);
  ASSERT_EQ(second.DocumentCount(), 1);
  // The limit was set on the template editor before closing, so it went through the settings file
  // before it reached this new editor.
  EXPECT_EQ(second.Documents(0)->EditorMaster()->UndoLimit(), 77) << "new editors get the template's options";
  second.SetMDIView(false);
}

// The toolbars' places and visibility are window settings: as the user
// left them, they come back on the next start; a window that was never
// shown does not store its toolbars as hidden.
TEST(StartUp, ToolBarPlacesComeBackOnTheNextStart)
{
  using TArrange = std::function<void(QMainWindow&, TznToolBar& edit, TznToolBar& main)>;
  // The name appears in failure messages, Arrange moves the bars as a user would, and EditBelow
  // tells whether edit then sits under main. EditBelow has no effect when main is hidden.
  const struct
  {
    const char* Name;
    TArrange Arrange;
    bool EditBelow;
  } cases[] = {
    {"edit on a row of its own",
     [](QMainWindow& w, TznToolBar& edit, TznToolBar&) {
       // Removing a toolbar also hides it, so it has to be shown again after it is added. The
       // break between the two calls is what starts the new row.
       w.removeToolBar(&edit);
       w.addToolBarBreak();
       w.addToolBar(&edit);
       edit.show();
     },
     true},
    {"edit first in the row",
     [](QMainWindow& w, TznToolBar& edit, TznToolBar& main) {
       w.removeToolBar(&edit);
       // The first argument is the bar to insert before, so edit ends up in front of main in the
       // same row.
       w.insertToolBar(&main, &edit);
       edit.show();
     },
     false},
    {"main hidden", [](QMainWindow&, TznToolBar&, TznToolBar& main) { main.hide(); }, false},
  };
  {
    TMainWindowFixture unshown;
    ASSERT_TRUE(unshown.Window->close());
    // A widget that was never shown reports itself as not visible. Storing that as it stands would
    // hide the toolbars on the next start.
    EXPECT_TRUE(unshown.Folder.Read(kIni).contains("ToolBar1.Visible=True")) << unshown.Folder.Read(kIni).toStdString();
  }
  auto bars = [](QMainWindow& w) {
    // ToolBar1 is the edit bar and ToolBar2 the main bar; the callers unpack the pair in this
    // order.
    return std::pair{w.findChild<TznToolBar*>(QStringLiteral("ToolBar1")), w.findChild<TznToolBar*>(QStringLiteral("ToolBar2"))};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainWindowFixture first;
    // Wide enough for the first row of toolbars with edit in it.
    first.Window->resize(1400, 640);
    first.Window->show();
    auto [edit, main] = bars(*first.Window);
    ASSERT_TRUE(edit && main);
    c.Arrange(*first.Window, *edit, *main);
    // Places the bars at once. Without it the positions read next could still be those from before
    // the move.
    first.Window->layout()->activate();
    // Taken before close(), as the values the second window has to reach.
    const QPoint editAt = edit->pos(), mainAt = main->pos();
    EXPECT_EQ(edit->Left(), editAt.x());
    const bool mainShown = main->Visible();
    if (mainShown) {
      // With edit on its own row its top is greater than main's. In the same row the tops do not
      // differ that way and edit must lie further left, which the next line checks.
      EXPECT_EQ(edit->Top() > main->Top(), c.EditBelow);
      EXPECT_EQ(edit->Left() < main->Left(), !c.EditBelow);
    }
    ASSERT_TRUE(first.Window->close());
    const QByteArray ini = first.Folder.Read(kIni);
    EXPECT_TRUE(ini.contains("ToolBar1.Top=" + QByteArray::number(edit->Top()))) << ini.toStdString();

    TSyntEditMain second(TProgramFiles(first.Folder.Program()));
    second.show();
    second.layout()->activate();
    auto [edit2, main2] = bars(second);
    EXPECT_EQ(edit2->pos(), editAt);
    EXPECT_TRUE(edit2->isVisible());
    // Visibility is compared in each case, but main's position only when it was shown, since a
    // hidden bar has no place in the layout to compare.
    EXPECT_EQ(main2->isVisible(), mainShown);
    if (mainShown) {
      EXPECT_EQ(main2->pos(), mainAt);
    }
  }
}

TEST(StartUp, ShippedLibraryGivesFilesTheirLexer)
{
  const QByteArray library = ShippedLibrary();
  ASSERT_FALSE(library.isEmpty());
  TMainWindowFixture f;
  f.Folder.Write(kLexLib, library);
  f.Folder.Write(QStringLiteral("m.cpp"), "int main() { return 0; }\n");
  // The parameters are handed over before show(), which opens the file in place of a blank
  // document; the count of 1 below relies on that.
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("m.cpp"))});
  f.Window->show();
  ASSERT_EQ(f.Window->DocumentCount(), 1);
  TEditorFrame* frame = f.Window->Documents(0);
  ASSERT_NE(frame->Lexer(), nullptr);
  EXPECT_EQ(f.Window->SyntaxManager()->CurrentLexer(), frame->Lexer());
  // Loading the library must not mark it as changed, or closing would ask to save it and the last
  // check would fail.
  EXPECT_FALSE(f.Window->SyntaxManager()->Modified());
  EXPECT_TRUE(f.Window->close());
  EXPECT_EQ(f.Folder.Read(kLexLib), library) << "an unchanged library is not written";
}

TEST(StartUp, BrokenFilesNeverStopTheStart)
{
  TMainWindowFixture f;
  // Several kinds of damage at once: a number and a mode name that do not convert, bytes that are
  // no setting, a cut-off boolean, and a value announced in three chunks of which just DATA0 is
  // there.
  f.Folder.Write(kIni, QByteArray("[TemplateEditor]\nUndoLimit=lots\nTabMode=tmNoSuchMode\n\x01\xff\xfe garbage\n"
                                  "[SyntAutoReplace1]\nOwner.MRU=LARGE_DATA\nOwner.MDIView=Tr\n"
                                  "[SyntAutoReplace1__Owner.MRU]\nCOUNT=3\nDATA0=/a"));
  // The first 3000 bytes of a real library, so reading begins normally and breaks off in the
  // middle.
  f.Folder.Write(kLexLib, ShippedLibrary().left(3000));
  f.Folder.Write(kStyles, "object SyntStyles1: TSyntStyles\n  Styles = <\n    item\n");
  f.Folder.Write(QStringLiteral("m.cpp"), "int x;\n");
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("m.cpp"))});
  TAnswerNo answers;
  TCapturedErrors errors;
  f.Window->show();
  ASSERT_EQ(f.Window->DocumentCount(), 1);
  // The file named as parameter must still open with its exact text, although the three program
  // files before it were damaged.
  EXPECT_EQ(f.Window->Documents(0)->EditorMaster()->Text(), QStringLiteral("int x;\n"));
  EXPECT_EQ(f.Window->TemplateEditor()->UndoLimit(), 1000) << "a value that does not convert keeps its default";
  EXPECT_FALSE(f.Window->MDIView());
  // The list holds just the file opened by this start. The single chunk "/a" is dropped and not
  // taken for an entry.
  EXPECT_EQ(f.Window->MRU(), QStringList{f.Folder.Path(QStringLiteral("m.cpp"))}) << "half a chunked value is no value";
  // The two counts are added because a load error may be reported as a message or as a question.
  EXPECT_GE(errors.Messages.size() + answers.Asked.size(), 2u) << "library and styles errors are reported";

  EXPECT_TRUE(f.Window->close());
  const QByteArray ini = f.Folder.Read(kIni);
  EXPECT_TRUE(ini.contains(" garbage")) << "lines it does not understand survive the rewrite";
  // Saving goes by section: this one is left as it was, while the section with the recent files is
  // rewritten because opening m.cpp changed it.
  EXPECT_TRUE(ini.contains("UndoLimit=lots")) << "a section that did not load and did not change stays";
  EXPECT_TRUE(ini.contains("Owner.MRU=")) << "a changed section is written";
  EXPECT_TRUE(f.Folder.Exists(kIni + QStringLiteral(".bak")));
}

TEST(StartUp, StylesOrLibraryThatFailedToLoadAreNamedAndNotOverwritten)
{
  // One unterminated string in the middle of the user's styles.
  const QByteArray styles = "object SyntStyles1: TSyntStyles\n  Styles = <\n    item\n      DisplayName = 'Mine\n"
                            "    end>\nend\n";
  const QByteArray library = ShippedLibrary().left(3000);
  // Two runs with the same broken files: closing without a change must leave them alone, closing
  // after one may replace them but has to keep a backup.
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    TMainWindowFixture f;
    f.Folder.Write(kStyles, styles);
    f.Folder.Write(kLexLib, library);
    TAnswerNo answers;
    TCapturedErrors errors;
    f.Window->show();
    // Joined into one string so that the order of the messages and their number do not matter.
    const QString all = errors.Messages.join(u'\n');
    EXPECT_TRUE(all.contains(f.Folder.Path(kStyles))) << all.toStdString();
    EXPECT_TRUE(all.contains(f.Folder.Path(kLexLib))) << all.toStdString();
    if (change) {
      f.Window->SyntStyles()->Styles()->Add();
      // The name serves as a mark: finding "Mine" in the written library later shows that the new
      // content was saved.
      f.Window->SyntaxManager()->AddAnalyzer()->SetLexerName(QStringLiteral("Mine"));
      f.Window->SyntaxManager()->SetModified(true);
    }
    TScriptedAnswers closing(change ? std::deque<int>{mrYes} : std::deque<int>{});
    EXPECT_TRUE(f.Window->close());
    // Just the library is asked about. The changed styles are written without a question, and with
    // nothing changed no question comes at all.
    ASSERT_EQ(closing.Asked.size(), change ? 1u : 0u);
    if (change) {
      EXPECT_EQ(closing.Asked[0].Text, QStringLiteral("Save changes to LexLib.lxl?"));
    }
    EXPECT_EQ(f.Folder.Exists(kStyles + QStringLiteral(".bak")), change);
    EXPECT_EQ(f.Folder.Exists(kLexLib + QStringLiteral(".bak")), change);
    if (change) {
      // The backup must equal the broken file byte for byte, because what could not be read exists
      // nowhere else once the file is rewritten.
      EXPECT_EQ(f.Folder.Read(kStyles + QStringLiteral(".bak")), styles);
      EXPECT_EQ(f.Folder.Read(kLexLib + QStringLiteral(".bak")), library);
      EXPECT_NE(f.Folder.Read(kStyles), styles);
      EXPECT_TRUE(f.Folder.Read(kLexLib).contains("Mine"));
    } else {
      EXPECT_EQ(f.Folder.Read(kStyles), styles);
      EXPECT_EQ(f.Folder.Read(kLexLib), library);
    }
  }
}

// A styles file where the user chose to skip an unknown property holds
// more than what was read: it is not written back unless changed.
TEST(StartUp, StylesReadPastAnIgnoredErrorAreNotOverwritten)
{
  const QByteArray styles = "object SyntStyles1: TSyntStyles\n  Styles = <\n    item\n      DisplayName = 'Mine'\n"
                            "      NoSuchProperty = 1\n    end>\nend\n";
  TMainWindowFixture f;
  f.Folder.Write(kStyles, styles);
  {
    // Yes means that the unknown property is skipped and reading goes on. The block ends this
    // script before the closing one takes over.
    TScriptedAnswers skip({mrYes});
    f.Window->show();
    ASSERT_EQ(skip.Asked.size(), 1u);
    EXPECT_TRUE(skip.Asked[0].Text.endsWith(QStringLiteral("Ignore this error?"))) << skip.Asked[0].Text.toStdString();
  }
  // The item itself was loaded in spite of the skipped property, so there is something the close
  // could have written.
  ASSERT_EQ(f.Window->SyntStyles()->Styles()->Count(), 1);
  TScriptedAnswers closing;
  EXPECT_TRUE(f.Window->close());
  EXPECT_EQ(f.Folder.Read(kStyles), styles);
  EXPECT_FALSE(f.Folder.Exists(kStyles + QStringLiteral(".bak")));
}

TEST(StartUp, SettingsGoToTheConfigFolderWhenTheProgramFolderIsNotWritable)
{
  TProgramFolder config;
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  // Set before TProgramFiles is built, and put back after the window in the inner block is
  // destroyed, so that its saving still goes to this folder.
  qputenv("XDG_CONFIG_HOME", config.Path(QString()).toUtf8());
  {
    // A folder that does not exist cannot be written either.
    const TProgramFiles files(config.Path(QStringLiteral("no/such/folder/zn_edit")));
    // "zn_edit" has seven characters, so mid(7) leaves ".ini", the ending that Settings() appends
    // to the program's name.
    EXPECT_EQ(files.Settings(kIni.mid(7)), config.Path(QStringLiteral("zn_edit/zn_edit.ini")));
    TSyntEditMain window(files);
    window.show();
    EXPECT_TRUE(window.close());
  }
  qputenv("XDG_CONFIG_HOME", previous);
  EXPECT_TRUE(config.Exists(QStringLiteral("zn_edit/zn_edit.ini")));
  EXPECT_TRUE(config.Exists(QStringLiteral("zn_edit/zn_edit.zns")));
}

// An installed program keeps its shipped files in <prefix>/share/zn_edit:
// the settings folder's copy wins, then the file beside the program, then
// the installed one.
TEST(StartUp, ShippedFilesAreFoundBesideTheProgramThenInTheDataFolder)
{
  TProgramFolder prefix;
  ASSERT_TRUE(QDir(prefix.Path(QString())).mkpath(QStringLiteral("bin")));
  ASSERT_TRUE(QDir(prefix.Path(QString())).mkpath(QStringLiteral("share/zn_edit")));
  const TProgramFiles files(prefix.Path(QStringLiteral("bin/zn_edit")));
  const QString name = QStringLiteral("LexLib.LXL");
  // With no copy in any of the places the answer is still a path, the one beside the program, and
  // not an empty string.
  EXPECT_EQ(files.Shipped(name), prefix.Path(QStringLiteral("bin/LexLib.LXL"))) << "none exists";
  prefix.Write(QStringLiteral("share/zn_edit/LexLib.LXL"), "installed");
  // Canonical paths are compared because the path found may be spelled differently, for instance
  // with "..", and still name the same file.
  EXPECT_EQ(QFileInfo(files.Shipped(name)).canonicalFilePath(),
            QFileInfo(prefix.Path(QStringLiteral("share/zn_edit/LexLib.LXL"))).canonicalFilePath());
  prefix.Write(QStringLiteral("bin/LexLib.LXL"), "beside");
  // The installed copy is still there, so this shows the order of the search: the file beside the
  // program comes first.
  EXPECT_EQ(files.Shipped(name), prefix.Path(QStringLiteral("bin/LexLib.LXL")));
}

TEST(StartUp, SecondParameterROpensReadOnly)
{
  for (const char* flag : {"r", "R"}) {
    TMainWindowFixture f;
    f.Folder.Write(QStringLiteral("ro.txt"), "x");
    f.Window->SetParameters({f.Folder.Path(QStringLiteral("ro.txt")), QLatin1String(flag)});
    f.Window->show();
    TEditorFrame* frame = f.Window->Documents(0);
    EXPECT_TRUE(f.Window->ReadOnlyMode());
    EXPECT_TRUE(frame->EditorMaster()->ReadOnly()) << flag;
    EXPECT_TRUE(frame->EditorSlave()->ReadOnly()) << flag;
    // Read-only mode also puts Escape on the exit action.
    EXPECT_EQ(f.Window->Action(QStringLiteral("FileExitAction"))->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(f.Window->NewDocument()->EditorMaster()->ReadOnly()) << "every later editor too";
  }
}

TEST(ShutDown, CloseQuerySettlesEveryModifiedDocumentFirst)
{
  TMainWindowFixture f;
  f.Window->show();
  f.ModifiedDocument(QStringLiteral("one"), QStringLiteral("1.txt"));
  f.ModifiedDocument(QStringLiteral("two"), QStringLiteral("2.txt"));
  {
    // No for the first document, then Cancel for the second: the close is refused after one
    // question has already been settled.
    TScriptedAnswers answers({mrNo, mrCancel});
    EXPECT_FALSE(f.Window->close());
    ASSERT_EQ(answers.Asked.size(), 2u);
    // The All button makes sense while more questions follow, so the first one has it and the last
    // has not.
    EXPECT_TRUE(answers.Asked[0].Buttons.testFlag(mbAll));
    EXPECT_FALSE(answers.Asked[1].Buttons.testFlag(mbAll));
  }
  EXPECT_FALSE(f.Folder.Exists(kIni)) << "a refused close saves no settings";
  // The blank document from the start and the two modified ones. The first is still open although
  // it was answered with No, since documents go only when the whole close does.
  EXPECT_EQ(f.Window->DocumentCount(), 3);

  // The second attempt asks about both again; the earlier No was not remembered. This time 1.txt
  // is saved and 2.txt keeps none of the typed text.
  TScriptedAnswers answers({mrYes, mrNo});
  EXPECT_TRUE(f.Window->close());
  EXPECT_EQ(f.Folder.Read(QStringLiteral("1.txt")), QByteArray("one"));
  EXPECT_EQ(f.Folder.Read(QStringLiteral("2.txt")), QByteArray());
  EXPECT_TRUE(f.Folder.Exists(kIni));
}

TEST(ShutDown, AChangedLexerLibraryIsSavedOnlyWhenTheUserAgrees)
{
  // Cancel stops the close, No closes without writing, and Yes does both.
  struct TCase { int Answer; bool Closed; bool Written; };
  const TCase cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  for (const TCase& c : cases) {
    TMainWindowFixture f;
    f.Window->show();
    f.Window->SyntaxManager()->AddAnalyzer();
    f.Window->SyntaxManager()->SetModified(true);
    TScriptedAnswers answers({c.Answer});
    EXPECT_EQ(f.Window->close(), c.Closed) << c.Answer;
    ASSERT_EQ(answers.Asked.size(), 1u);
    EXPECT_EQ(answers.Asked[0].Text, QStringLiteral("Save changes to LexLib.lxl?"));
    EXPECT_EQ(f.Folder.Exists(kLexLib), c.Written) << c.Answer;
    // After Cancel the window is still open with a changed library. Clearing the flag lets the
    // fixture take it down without a leftover question.
    if (!c.Closed)
      f.Window->SyntaxManager()->SetModified(false);
  }
}

TEST(StartUp, EscapeClosesTheReadOnlyProgram)
{
  TMainWindowFixture f;
  f.Folder.Write(QStringLiteral("ro.txt"), "x");
  f.Window->SetParameters({f.Folder.Path(QStringLiteral("ro.txt")), QStringLiteral("r")});
  f.Window->show();
  f.Window->activateWindow();
  // A shortcut works only in the active window, so the key press has to wait for that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Window.get()));
  TSyntaxMemo* editor = f.Window->Documents(0)->EditorMaster();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Escape);
  // Escape reaches the exit action from inside the focused editor, and with nothing modified the
  // window closes without a question.
  EXPECT_FALSE(f.Window->isVisible());
}
