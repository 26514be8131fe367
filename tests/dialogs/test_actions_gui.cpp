// The editor actions: the idle updates and target lookup of the action
// list, the command actions' states and shortcuts, and the actions that
// run a companion's operation (search, print, export, user ranges, sync
// editing, customize, tree synchronisation, multi-replace).
#include "dialogs/znActions.h"
#include "editor/znCmdConst.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znSyntTree.h"
#include "editor/znUserRanges.h"
#include "input/znKeyMap.h"
#include "input/znSyntMemoKeys.h"
#include "output/znPrint.h"
#include "platform/gui/znKeys.h"
#include "platform/znException.h"
#include "search/znAutoReplace.h"
#include "search/znMultRepl.h"
#include "search/znSyntDlg.h"
#include "editor/znEmbObjects.h"
#include "editor/znTextAttributes.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zn::test {
namespace {

// An editor with text, an action list whose default target is the editor,
// and a helper that adds an action and runs one idle pass.
struct TActionFixture
{
  // The constructor leaves the editor filled and the list aimed at it. No action is registered
  // yet, and no idle pass has run.
  TActionFixture()
  {
    // Later tests count on these offsets, end exclusive: alpha 0 to 5, beta 6 to 10, gamma 11 to
    // 16, the second beta 17 to 21. Changing the text means changing their numbers.
    Editor.SetText(QStringLiteral("alpha beta gamma beta\nsecond line\n"));
    // The lambda reads Target on each call instead of capturing its value, so a test can set
    // Target to nullptr later and the next pass sees no editor.
    List.DefaultTarget = [this]() -> QObject* { return Target; };
  }
  // The caller's unique_ptr owns the action and the list only gets the raw pointer. The tests
  // declare that owner after the fixture, so the action is destroyed while the list still exists.
  // No pass runs here, so call Idle() before checking the action's state. The returned pointer
  // lets a setter be chained on.
  template <class A> A* Add(std::unique_ptr<A>& owner)
  {
    owner = std::make_unique<A>();
    List.Add(owner.get());
    return owner.get();
  }
  // The start goes first because the length counts from it: Select(6, 4) covers the first beta.
  void Select(int start, int length)
  {
    Editor.SetSelStart(start);
    Editor.SetSelLength(length);
  }
  // Runs the pass directly, so the result can be checked without spinning the event loop.
  void Idle() { List.UpdateActions(); }

  // The declaration order matters. Target's initializer takes the address of Editor, and List,
  // declared last, is destroyed first, while the editor it hands out still exists.
  TSyntaxMemo Editor;
  QObject* Target = &Editor;
  TznActionList List;
};

TEST(ActionList, OneIdlePassForManyRequestsAndNoTargetDisables)
{
  TActionFixture f;
  auto copy = std::make_unique<TznCopy>();
  f.List.Add(copy.get());
  // A baseline is taken so that the check counts only the passes that follow, whatever the setup
  // has already caused.
  const int before = f.List.Passes();
  // Five requests before the event loop runs must collapse into one pass: Pending() turns true and
  // Passes() grows by one, not five.
  for (int i = 0; i < 5; ++i)
    f.List.Invalidate();
  EXPECT_TRUE(f.List.Pending());
  QApplication::processEvents();
  EXPECT_EQ(f.List.Passes(), before + 1);
  EXPECT_FALSE(f.List.Pending());

  // Input makes the next pass come by itself.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // sendEvent delivers the key synchronously, so the request must already be pending when the call
  // returns.
  QApplication::sendEvent(&f.Editor, &key);
  EXPECT_TRUE(f.List.Pending());
  // Runs the pass the key asked for, so that it does not mix with the explicit passes below.
  QApplication::processEvents();

  auto wrap = std::make_unique<TznToggleWordWrap>();
  f.List.Add(wrap.get());
  f.Editor.SetWordWrap(true);
  // The selection is what enables copy. Together with word wrap it gives both actions a state that
  // the pass without a target must take away again.
  f.Select(0, 5);
  f.Idle();
  EXPECT_TRUE(copy->isEnabled());
  EXPECT_TRUE(wrap->isChecked());
  f.Target = nullptr;
  f.Idle();
  EXPECT_FALSE(copy->isEnabled()) << "an action without an editor and without a companion stays disabled";
  EXPECT_FALSE(wrap->isChecked());
  copy->trigger();
  EXPECT_EQ(f.Editor.SelLength(), 5);

  // A destroyed action leaves the list.
  copy.reset();
  // The list held only a raw pointer to copy, so destroying the action has to remove that entry.
  // The word wrap action alone remains.
  EXPECT_EQ(f.List.Actions(), (std::vector<TznCustomAction*>{wrap.get()}));
}

// Editor state -> enabled and checked, for one action at a time.
struct TStateCase
{
  const char* Name;
  // Makes the action for the given parent. The test passes nullptr, which leaves a unique_ptr as
  // the sole owner.
  std::function<TznCustomCommandAction*(QObject*)> New;
  // Runs on a fresh editor before the action joins the list, so the first pass already sees the
  // prepared state.
  std::function<void(TSyntaxMemo&)> Prepare;
  bool Enabled;
  bool Checkable;
  // Compared only when Checkable is true; the other rows carry false as a filler.
  bool Checked;
};

// Table-driven: each row builds an action, prepares an editor, runs one pass and compares the
// result. A new state needs only a new row, and c.Name identifies the row that failed.
TEST(CommandActions, EnableAndCheckFromTheEditorsState)
{
  const TStateCase cases[] = {
    {"copy without selection", [](QObject* p) { return new TznCopy(p); }, [](TSyntaxMemo&) {}, false, false, false},
    {"copy with selection", [](QObject* p) { return new TznCopy(p); },
     [](TSyntaxMemo& e) { e.SetSelLength(3); }, true, false, false},
    {"undo of a fresh text", [](QObject* p) { return new TznUndo(p); }, [](TSyntaxMemo&) {}, false, false, false},
    {"undo after typing", [](QObject* p) { return new TznUndo(p); },
     [](TSyntaxMemo& e) { e.InsertText(QStringLiteral("x")); }, true, false, false},
    {"word wrap off", [](QObject* p) { return new TznToggleWordWrap(p); }, [](TSyntaxMemo&) {}, true, true, false},
    {"word wrap on", [](QObject* p) { return new TznToggleWordWrap(p); },
     [](TSyntaxMemo& e) { e.SetWordWrap(true); }, true, true, true},
    {"non-printed shown", [](QObject* p) { return new TznToggleNonPrinted(p); },
     [](TSyntaxMemo& e) { e.NonPrinted()->SetVisible(true); }, true, true, true},
    {"folding enabled", [](QObject* p) { return new TznToggleFolding(p); }, [](TSyntaxMemo&) {}, true, true, true},
    {"folding disabled", [](QObject* p) { return new TznToggleFolding(p); },
     [](TSyntaxMemo& e) { e.SetDisableFolding(true); }, true, true, false},
    {"command 0", [](QObject* p) { return new TznCommandAction(p); }, [](TSyntaxMemo&) {}, false, false, false},
  };
  for (const TStateCase& c : cases) {
    // A new fixture for each row keeps an undo step, a selection or a wrap setting from leaking
    // into the next one.
    TActionFixture f;
    c.Prepare(f.Editor);
    std::unique_ptr<TznCustomCommandAction> action(c.New(nullptr));
    // The action starts with the opposite of the expected state, so a pass that leaves it
    // untouched fails the row instead of passing by luck.
    action->setEnabled(!c.Enabled);
    action->setChecked(!c.Checked);
    f.List.Add(action.get());
    f.Idle();
    EXPECT_EQ(action->isEnabled(), c.Enabled) << c.Name;
    EXPECT_EQ(action->isCheckable(), c.Checkable) << c.Name;
    if (c.Checkable)
      EXPECT_EQ(action->isChecked(), c.Checked) << c.Name;
  }
}

TEST(CommandActions, ExecutingRunsTheCommandBetweenTheNotifications)
{
  TActionFixture f;
  std::unique_ptr<TznSelectAll> all;
  f.Add(all);
  // The callbacks append to one list, which makes their relative order checkable. The ok entry
  // also records the selection length at that moment, proving that the command had already run
  // when OnExecuteOK fired.
  std::vector<QString> steps;
  all->BeforeExecute = [&](QObject*) { steps.push_back(QStringLiteral("before")); };
  all->OnExecuteOK = [&](QObject*) {
    steps.push_back(QStringLiteral("ok:") + QString::number(f.Editor.SelLength()));
  };
  all->AfterExecute = [&](QObject*) { steps.push_back(QStringLiteral("after")); };
  f.Idle();
  all->trigger();
  // The expected length comes from the editor and not from a literal, so the check does not depend
  // on how line breaks are stored.
  const int length = f.Editor.Lines().TextLength();
  EXPECT_EQ(f.Editor.SelLength(), length);
  EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("before"), QStringLiteral("ok:") + QString::number(length),
                                         QStringLiteral("after")}));

  // A bound editor is used whatever the framework offers.
  TSyntaxMemo other;
  other.SetText(QStringLiteral("abc"));
  std::unique_ptr<TznSelectAll> bound;
  f.Add(bound)->SetSyntMemo(&other);
  // With no default target left, the action can only be enabled through the editor bound by
  // SetSyntMemo.
  f.Target = nullptr;
  f.Idle();
  EXPECT_TRUE(bound->isEnabled());
  bound->trigger();
  EXPECT_EQ(other.SelLength(), 3);

  // A command the editor reports disabled does not run.
  std::unique_ptr<TznCut> cut;
  f.Add(cut)->SetSyntMemo(&other);
  // Select-all has just selected the three characters of this editor. Without clearing them cut
  // would be enabled and the check below would test nothing.
  other.SetSelLength(0);
  f.Idle();
  EXPECT_FALSE(cut->isEnabled());
  cut->trigger();
  EXPECT_EQ(other.Text(), QStringLiteral("abc"));
}

TEST(CommandActions, FocusRequiredLeavesAnUnfocusedEditorAlone)
{
  TActionFixture f;
  std::unique_ptr<TznSelectAll> all;
  f.Add(all)->SetTargetFocusedRequired(true);
  // The fixture never shows the editor, so it has no focus. This is a precondition: with focus the
  // action would be enabled for another reason and the test would say nothing about the flag.
  ASSERT_FALSE(f.Editor.hasFocus());
  f.Idle();
  EXPECT_FALSE(all->isEnabled());
  all->SetTargetFocusedRequired(false);
  f.Idle();
  EXPECT_TRUE(all->isEnabled());
}

// Converts the library's own shortcut type to Qt's, so that it can be compared with what
// QAction::shortcut() returns.
QKeySequence Keys(TShortCut key) { return QKeySequence(KeyCombinationFromShortCut(key)); }

// The shortcut is pulled from the mapping during the idle pass and is not pushed when the mapping
// changes. Each edit is therefore followed by f.Idle() before the new key is expected.
TEST(CommandActions, KeyMappingSyncShowsTheMappingsPrimaryKey)
{
  TActionFixture f;
  std::unique_ptr<TznCopy> copy;
  f.Add(copy)->SetKeyMappingSync(true);
  f.Idle();
  EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C)) << copy->shortcut().toString().toStdString();

  // The editor's own mapping, changed afterwards: the next pass follows.
  TSyntKeyMapping mapping;
  mapping.LoadDefaults();
  // The editor takes over the TSyntMemoKeys object, which is built on a pointer to the local
  // mapping. Edits made to mapping afterwards are thus seen through the editor.
  f.Editor.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&mapping));
  TznCommandItem* item = mapping.ItemByCommand(smCopy);
  ASSERT_NE(item, nullptr);
  // The old keystroke is removed first so that Ctrl+Shift+Q becomes the primary one, not a second
  // choice behind Ctrl+C.
  item->KeyStrokes()->Clear();
  item->KeyStrokes()->Add()->KeyDefs()->Add(MakeShortCut('Q', scCtrl | scShift));
  // No pass has run since the edit, so the action still shows the old key.
  EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
  f.Idle();
  EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
  item->KeyStrokes()->Clear();
  f.Idle();
  EXPECT_TRUE(copy->shortcut().isEmpty()) << "a command without a keystroke shows none";

  // A two-key sequence shows its first key.
  TSyntKeyMapping sequences;
  // Ctrl+K followed by B is one keystroke made of two keys. The action is expected to show Ctrl+K
  // alone.
  sequences.AddCommand(smToggleCollapse, QStringLiteral("Folding"), QStringLiteral("Toggle"), QStringLiteral("Toggle"),
                       KeySequence(MakeShortCut('K', scCtrl), MakeShortCut('B')));
  f.Editor.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&sequences));
  std::unique_ptr<TznCommandAction> toggle;
  f.Add(toggle)->SetCommand(smToggleCollapse);
  toggle->SetKeyMappingSync(true);
  f.Idle();
  EXPECT_EQ(toggle->shortcut(), Keys(MakeShortCut('K', scCtrl)));
}

// The caption, hint and shortcut are copied inside SetCommand and only in design mode. That is why
// the same command is set a second time after SetDesigning(true).
TEST(CommandActions, ChoosingACommandWhileDesigningCopiesTheDefaultItem)
{
  const TznCommandItem* item = DefaultKeyMapping()->ItemByCommand(smSelectAll);
  ASSERT_NE(item, nullptr);
  TznCommandAction action;
  action.SetCommand(smSelectAll);
  EXPECT_TRUE(action.text().isEmpty()) << "outside design time nothing is copied";
  action.SetDesigning(true);
  action.SetCommand(smSelectAll);
  EXPECT_EQ(action.text(), item->Caption());
  // QString::remove changes the string in place, so a local copy is used. The expected tooltip is
  // the caption without its ampersands, then a bar, then the display name.
  QString caption = item->Caption();
  EXPECT_EQ(action.toolTip(), caption.remove(u'&') + u'|' + item->DisplayName());
  EXPECT_EQ(action.shortcut(), Keys(item->PrimaryShortCut()));
}

// -- search

TEST(SearchActions, CompanionOfTheWrongClassIsRefused)
{
  TznReplace replace;
  TSyntFindDialog find;
  try {
    replace.SetCompanion(&find);
    // FAIL() returns from the test, so reaching it means that no exception was thrown. The handler
    // then checks the exact message.
    FAIL() << "a find dialog was taken as the replace dialog";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("You have to assign TSyntReplaceDialog"));
  }
  EXPECT_EQ(replace.Companion(), nullptr);
  TSyntReplaceDialog replaceDialog;
  // The rule works in one direction only: a search action accepts the replace dialog, while the
  // replace action refuses a plain find dialog.
  TznSearch search;
  search.SetCompanion(&replaceDialog);
  EXPECT_EQ(search.Companion(), &replaceDialog);
}

// Covers two places a search action gets its dialog from: the companion when one is set, otherwise
// the shared default dialog. Both searches are checked by the caret, which ends behind the match:
// 6 + 4 = 10 for beta and 11 + 5 = 16 for gamma.
TEST(SearchActions, CompanionThenEditorsComponentThenTheDefaultOne)
{
  TActionFixture f;
  // With a companion: the editor is attached to it and the search runs.
  TSyntFindDialog find;
  find.SetFindText(QStringLiteral("beta"));
  std::unique_ptr<TznSearchAgain> again;
  f.Add(again)->SetCompanion(&find);
  again->SetSyntMemo(&f.Editor);
  int ok = 0;
  again->OnExecuteOK = [&](QObject*) { ++ok; };
  f.Idle();
  again->trigger();
  EXPECT_EQ(find.Control(), &f.Editor);
  EXPECT_EQ(f.Editor.CaretStrPos(), 10) << "the caret follows the first match";
  EXPECT_EQ(ok, 1);
  find.SetControl(nullptr);

  // Without one and with no component in the editor: the default one.
  TznBaseSearchAction::DefaultFindDialog()->SetFindText(QStringLiteral("gamma"));
  std::unique_ptr<TznSearchAgain> plain;
  f.Add(plain);
  // The first search moved the caret to 10. The selection is cleared and the caret put back to 0,
  // so the second search starts from a known place.
  f.Editor.SetSelLength(0);
  f.Editor.SetCaretStrPos(0);
  f.Idle();
  plain->trigger();
  EXPECT_EQ(TznBaseSearchAction::DefaultFindDialog()->Control(), &f.Editor);
  EXPECT_EQ(f.Editor.CaretStrPos(), 16);
  // The shared dialog must not keep a pointer to an editor that dies with this test.
  TznBaseSearchAction::DefaultFindDialog()->SetControl(nullptr);
}

// The action takes the word at the caret, stores it as the dialog's text and searches from the
// word's edge, so that it does not find the word it started on. The counter found is shared by
// both actions and shows which searches succeeded.
TEST(SearchActions, CurrentWordBecomesTheTextFound)
{
  TActionFixture f;
  TSyntFindDialog find;
  std::unique_ptr<TznFindCurrentWordNextAction> next;
  f.Add(next)->SetCompanion(&find);
  next->SetSyntMemo(&f.Editor);
  int found = 0;
  next->OnExecuteOK = [&](QObject*) { ++found; };
  f.Editor.SetCaretStrPos(8); // inside the first "beta"
  // From caret 8 the word spans 6 to 10. The search goes on behind it, finds the beta at 17 and
  // leaves the caret at 21.
  next->trigger();
  EXPECT_EQ(find.FindText(), QStringLiteral("beta"));
  EXPECT_EQ(f.Editor.CaretStrPos(), 21) << "the search starts behind the word: the second beta";
  EXPECT_EQ(found, 1);

  std::unique_ptr<TznFindCurrentWordPriorAction> prior;
  f.Add(prior)->SetCompanion(&find);
  prior->SetSyntMemo(&f.Editor);
  prior->OnExecuteOK = [&](QObject*) { ++found; };
  f.Editor.SetCaretStrPos(13); // inside "gamma"
  // The word spans 11 to 16, and searching backwards from 11 finds nothing. The text and the caret
  // have changed all the same, but OnExecuteOK does not fire, so found stays at 1.
  prior->trigger();
  EXPECT_EQ(find.FindText(), QStringLiteral("gamma"));
  EXPECT_EQ(f.Editor.CaretStrPos(), 11) << "the caret went to the word's start";
  EXPECT_EQ(found, 1) << "no earlier gamma: no success";
  // Offset 5 is the end of alpha, just before the space. Only the word taken matters here, as the
  // text holds no second alpha.
  f.Editor.SetCaretStrPos(5);
  next->trigger();
  EXPECT_EQ(find.FindText(), QStringLiteral("alpha")) << "a caret at a word's end is still in the word";
  find.SetControl(nullptr);
}

// -- printing

struct TPdfDevice
{
  // Writing to a PDF file lets the print tests run on a machine with no printer installed.
  explicit TPdfDevice(const QString& path) : Device(QPrinter::HighResolution)
  {
    Device.setOutputFormat(QPrinter::PdfFormat);
    Device.setOutputFileName(path);
  }
  QPrinter Device;
};

TEST(PrintActions, WithNoPrinterAnywhereTheDefaultPrinterPrints)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
  TPdfDevice device(pdf);
  TActionFixture f;
  std::unique_ptr<TznPrintAction> print;
  f.Add(print);
  int ok = 0;
  print->OnExecuteOK = [&](QObject*) { ++ok; };
  TznSyntPrinter* asked = nullptr;
  TznPrintRequest seen;
  // The hook stands in for the print dialog. It notes which printer and page range were offered,
  // sends the output to the PDF device and confirms by returning true.
  TznPrintAction::SetPrintDialogHook([&](TznSyntPrinter& printer, TznPrintRequest& request) {
    asked = &printer;
    seen = request;
    printer.SetPrinter(&device.Device);
    return true;
  });
  f.Idle();
  EXPECT_TRUE(print->isEnabled());
  print->trigger();
  // The hook is static and its lambda refers to locals of this test, so it has to be removed
  // before they go out of scope.
  TznPrintAction::SetPrintDialogHook(nullptr);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked, TznBasePrintAction::DefaultPrinter());
  EXPECT_EQ(asked->SyntMemo(), &f.Editor);
  EXPECT_EQ(seen.MinPage, 1);
  // The request arrives filled in with the whole document: from page 1 to the last page.
  EXPECT_EQ(seen.FromPage, 1);
  EXPECT_EQ(seen.ToPage, seen.MaxPage);
  EXPECT_EQ(ok, 1);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF")) << "the pages went to the device";
  // The default printer is shared, while the device and the editor are locals, so both are
  // detached before the test ends.
  asked->SetPrinter(nullptr);
  asked->SetSyntMemo(nullptr);
}

// Counts the pages drawn.
class TCountingPrinter : public TznSyntPrinter
{
public:
  // Records the page number, then calls the base class so that the page is still drawn on the
  // device.
  void PrintPage(QPainter& canvas, int page) override
  {
    Pages.push_back(page);
    TznSyntPrinter::PrintPage(canvas, page);
  }
  std::vector<int> Pages;
};

TEST(PrintActions, TheChosenRangeIsPrintedAsManyTimesAsAsked)
{
  QTemporaryDir dir;
  TPdfDevice device(dir.filePath(QStringLiteral("copies.pdf")));
  TActionFixture f;
  QString text;
  // The text must fill at least three pages, or the range 2 to 3 chosen below would not exist. The
  // ASSERT on maxPage guards this.
  for (int line = 0; line < 400; ++line)
    text += QStringLiteral("line %1\n").arg(line);
  f.Editor.SetText(text);
  TCountingPrinter printer;
  printer.SetPrinter(&device.Device);
  printer.SetCopies(2);
  std::unique_ptr<TznPrintAction> print;
  f.Add(print)->SetCompanion(&printer);
  print->SetSyntMemo(&f.Editor);
  int maxPage = 0;
  TznPrintAction::SetPrintDialogHook([&](TznSyntPrinter&, TznPrintRequest& request) {
    maxPage = request.MaxPage;
    request.FromPage = 2;
    request.ToPage = 3;
    request.Copies = 2;
    return true;
  });
  print->trigger();
  // Removed before the ASSERT, which returns from the test on failure and would otherwise leave
  // the hook installed.
  TznPrintAction::SetPrintDialogHook(nullptr);
  ASSERT_GE(maxPage, 3) << "400 lines fill several pages";
  // Two runs of the dialog's copies, each with the printer's own two.
  EXPECT_EQ(printer.Pages, (std::vector<int>{2, 3, 2, 3, 2, 3, 2, 3}));
  printer.SetSyntMemo(nullptr);
}

TEST(PrintActions, EditorsPrinterRunsTheCommandAndPageSetupNeedsAPrinter)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("plugin.pdf"));
  TPdfDevice device(pdf);
  TActionFixture f;
  bool dialogShown = false;
  // The assignment is also the return value, so the hook would confirm the dialog if it were ever
  // called.
  TznPrintAction::SetPrintDialogHook([&](TznSyntPrinter&, TznPrintRequest&) { return dialogShown = true; });
  int setups = 0;
  // The launcher only counts its calls. Returning false leaves the page setup unconfirmed, and the
  // count goes up all the same.
  TznSyntPrinter::SetPageSetupLauncher([&](TznSyntPrinter&) { ++setups; return false; });

  // No printer for page setup: nothing runs.
  std::unique_ptr<TznPageSetupAction> setup;
  f.Add(setup);
  f.Idle();
  setup->trigger();
  EXPECT_EQ(setups, 0);

  // The editor's printer prints all pages through command 630, no dialog.
  TznSyntPrinter printer(nullptr);
  printer.SetPrinter(&device.Device);
  // Attaching the printer to the editor is enough for both actions to find it; neither is given a
  // companion.
  printer.SetSyntMemo(&f.Editor);
  std::unique_ptr<TznPrintAction> print;
  f.Add(print);
  f.Idle();
  print->trigger();
  EXPECT_FALSE(dialogShown);
  EXPECT_TRUE(QFile::exists(pdf));
  setup->trigger();
  EXPECT_EQ(setups, 1);
  // The printer lets go of the editor, and both static hooks are removed because they refer to
  // locals of this test.
  printer.SetSyntMemo(nullptr);
  TznPrintAction::SetPrintDialogHook(nullptr);
  TznSyntPrinter::SetPageSetupLauncher(nullptr);
}

TEST(ExportActions, TheSaveDialogsFileGetsTheText)
{
  QTemporaryDir dir;
  TActionFixture f;
  std::unique_ptr<TznExportHTMLAction> html;
  f.Add(html);
  int ok = 0;
  html->OnExecuteOK = [&](QObject*) { ++ok; };
  // Replaces the save dialog: it checks the offered filter, fills in the file name through the
  // reference and returns true for accepted.
  TznBaseExportAction::SetFileDialogHook([&](QString& name, const QString& filter) {
    EXPECT_TRUE(filter.contains(QLatin1String("*.html")));
    name = dir.filePath(QStringLiteral("page.html"));
    return true;
  });
  f.Idle();
  html->trigger();
  // Returning false plays the cancelled dialog. The RTF action must then write no file, which the
  // directory count at the end confirms: page.html alone.
  TznBaseExportAction::SetFileDialogHook([](QString&, const QString&) { return false; });
  std::unique_ptr<TznExportRTFAction> rtf;
  f.Add(rtf)->trigger();
  TznBaseExportAction::SetFileDialogHook(nullptr);
  QFile file(dir.filePath(QStringLiteral("page.html")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("gamma"));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "a cancelled dialog writes nothing";
}

// -- user ranges and sync editing

TEST(UserRangeActions, DisabledWithoutRangeOrSelectionThenCreateToggleDelete)
{
  TActionFixture f;
  std::unique_ptr<TznUserRangeCollapsable> collapsable;
  std::unique_ptr<TznUserRangeTopLine> top;
  std::unique_ptr<TznUserRangeLineHighlight> lines;
  std::unique_ptr<TznUserRangeDelete> remove;
  f.Add(collapsable);
  f.Add(top);
  f.Add(lines);
  f.Add(remove);
  f.Idle();
  for (QAction* a : std::initializer_list<QAction*>{collapsable.get(), top.get(), lines.get(), remove.get()})
    EXPECT_FALSE(a->isEnabled()) << a->metaObject()->className();

  f.Select(6, 4);
  f.Idle();
  EXPECT_TRUE(collapsable->isEnabled());
  EXPECT_FALSE(collapsable->isChecked());
  EXPECT_FALSE(remove->isEnabled()) << "a selection is no range to delete";
  // With no range at the caret, the trigger makes one over the selected beta, 6 to 10, and sets
  // the property on it.
  collapsable->trigger();
  ASSERT_EQ(f.Editor.UserRanges()->Count(), 1);
  TUserRange* range = f.Editor.UserRangeAtCaret();
  ASSERT_NE(range, nullptr);
  EXPECT_TRUE(range->Collapsable());
  top->trigger();
  EXPECT_TRUE(range->LineBreaks().testFlag(lbbTop));
  EXPECT_EQ(f.Editor.UserRanges()->Count(), 1) << "the second property goes to the same range";
  f.Idle();
  EXPECT_TRUE(collapsable->isChecked());
  EXPECT_TRUE(top->isChecked());
  EXPECT_FALSE(lines->isChecked());
  // A second trigger switches the property off but keeps the range, which remove still needs
  // below.
  collapsable->trigger();
  EXPECT_FALSE(range->Collapsable());

  // Without AllowCreate a selection alone does not enable.
  lines->SetAllowCreate(false);
  f.Editor.SetSelLength(0);
  // Offset 25 lies in the second line, outside the range 6 to 10, and nothing is selected, so the
  // action finds nothing to work on.
  f.Editor.SetCaretStrPos(25);
  f.Idle();
  EXPECT_FALSE(lines->isEnabled());

  // Offset 7 is back inside the range, which enables remove without a selection.
  f.Editor.SetCaretStrPos(7);
  f.Idle();
  ASSERT_TRUE(remove->isEnabled());
  remove->trigger();
  EXPECT_EQ(f.Editor.UserRanges()->Count(), 0);
  f.Idle();
  EXPECT_FALSE(remove->isEnabled());
}

// One action both starts and ends sync editing. With a selection it adds a range; with the caret
// inside an existing range it shows as checked, and the trigger removes that range.
TEST(SyncEditAction, StartsOnTheSelectionAndRemovesTheRangeAtTheCaret)
{
  TActionFixture f;
  std::unique_ptr<TznSyncEditMode> sync;
  f.Add(sync);
  f.Idle();
  EXPECT_FALSE(sync->isEnabled());
  // The selection covers the first line, where beta occurs twice.
  f.Select(0, 22);
  f.Idle();
  EXPECT_TRUE(sync->isEnabled());
  EXPECT_FALSE(sync->isChecked());
  sync->trigger();
  ASSERT_EQ(f.Editor.SyncEditing()->SyncRangeCount(), 1);
  // The selection is dropped, so the action can be enabled only by the range around offset 3.
  f.Editor.SetSelLength(0);
  f.Editor.SetCaretStrPos(3);
  f.Idle();
  EXPECT_TRUE(sync->isEnabled());
  EXPECT_TRUE(sync->isChecked());
  sync->trigger();
  EXPECT_EQ(f.Editor.SyncEditing()->SyncRangeCount(), 0);
  // The same selection that enabled the action above must not do so once sync editing is switched
  // off.
  f.Editor.SyncEditing()->SetEnabled(false);
  f.Select(0, 22);
  f.Idle();
  EXPECT_FALSE(sync->isEnabled());
}

TEST(FormattingActions, NeedAFormattingSourceAndClearOnlyWhileOn)
{
  TActionFixture f;
  std::unique_ptr<TznEnableFormattingAction> enable;
  std::unique_ptr<TznFormattingClearSel> clearSel;
  std::unique_ptr<TznFormattingClearAll> clearAll;
  f.Add(enable);
  f.Add(clearSel);
  f.Add(clearAll);
  f.Idle();
  for (QAction* a : std::initializer_list<QAction*>{enable.get(), clearSel.get(), clearAll.get()})
    EXPECT_FALSE(a->isEnabled()) << "a plain text source holds no formatting";

  // The text is kept because the editor is about to get another text source, which is then filled
  // with it.
  const QString text = f.Editor.Text();
  TznEmbeddedObjects source;
  f.Editor.SetTextSource(&source);
  f.Editor.SetText(text);
  f.Idle();
  EXPECT_TRUE(enable->isEnabled());
  EXPECT_TRUE(enable->isChecked());
  ASSERT_TRUE(clearSel->isEnabled() && clearAll->isEnabled());
  // Two separate words get different styles: bold on 0 to 5 and italic on 6 to 10. Clearing one
  // can then be told apart from clearing everything.
  f.Select(0, 5);
  TznTextAttributes(f.Editor).ToggleFontStyle(fsBold);
  f.Select(6, 4);
  TznTextAttributes(f.Editor).ToggleFontStyle(fsItalic);
  ASSERT_TRUE(source.HoldsFormatting());
  // The styling left beta selected, so alpha has to be selected again before its format is
  // cleared.
  f.Select(0, 5);
  clearSel->trigger();
  EXPECT_FALSE(source.CommonFormat(0, 5)) << "the selection lost its bold";
  EXPECT_TRUE(source.HoldsFormatting()) << "the italic word keeps its style";

  enable->trigger();
  EXPECT_FALSE(source.FormatEnabled());
  EXPECT_FALSE(enable->isChecked());
  f.Idle();
  EXPECT_TRUE(enable->isEnabled()) << "the switch stays reachable";
  EXPECT_FALSE(clearSel->isEnabled());
  EXPECT_FALSE(clearAll->isEnabled());
  clearAll->trigger();
  EXPECT_TRUE(source.HoldsFormatting()) << "a disabled action runs nothing";

  // Formatting is on again, but clearAll is still disabled from the last pass. The next idle pass
  // has to enable it before the trigger can work.
  enable->trigger();
  f.Idle();
  clearAll->trigger();
  EXPECT_FALSE(source.HoldsFormatting());
  // The source was declared after the fixture and is destroyed before it, so the editor must let
  // go of it first.
  f.Editor.SetTextSource(nullptr);
}

// -- companions

TEST(CompanionActions, EnabledByTheirCompanionAndRunItsOperation)
{
  TActionFixture f;
  TSyntaxTreeView tree;
  std::unique_ptr<TznToggleSyntTreeSync> treeSync;
  f.Add(treeSync);
  f.Idle();
  EXPECT_FALSE(treeSync->isEnabled());
  treeSync->SetSyntaxTree(&tree);
  // Starting from off makes the first trigger a visible change to on.
  tree.SetAutoSynchronize(false);
  f.Idle();
  EXPECT_TRUE(treeSync->isEnabled());
  EXPECT_FALSE(treeSync->isChecked());
  treeSync->trigger();
  EXPECT_TRUE(tree.AutoSynchronize());
  f.Idle();
  EXPECT_TRUE(treeSync->isChecked());

  TSyntaxManager manager;
  int libraryDialogs = 0;
  const auto previous = TSyntaxManager::CustomizeHook;
  // The comparison is evaluated first, so the counter grows by one only when the hook receives
  // this test's manager. The previous hook is kept in a variable and put back afterwards.
  TSyntaxManager::CustomizeHook = [&](TSyntaxManager* m) { libraryDialogs += m == &manager; };
  std::unique_ptr<TznCustomizeLexerLib> library;
  f.Add(library);
  f.Idle();
  EXPECT_FALSE(library->isEnabled());
  library->SetSyntaxManager(&manager);
  f.Idle();
  EXPECT_TRUE(library->isEnabled());
  library->trigger();
  EXPECT_EQ(libraryDialogs, 1);
  TSyntaxManager::CustomizeHook = previous;

  // Multi-replace needs both the component and an editor.
  TznMultiReplace replace(nullptr);
  std::unique_ptr<TznMultiReplaceSelectExecuteAction> multi;
  f.Add(multi);
  f.Idle();
  EXPECT_FALSE(multi->isEnabled());
  multi->SetMultiReplace(&replace);
  f.Idle();
  EXPECT_TRUE(multi->isEnabled());
  // The component is still set, so it is the missing editor alone that disables the action.
  f.Target = nullptr;
  f.Idle();
  EXPECT_FALSE(multi->isEnabled());
}

TEST(CompanionActions, CustomizeFiresOkOnlyWhenConfirmed)
{
  TActionFixture f;
  TSyntAnalyzer lexer;
  std::unique_ptr<TznCustomizeLexerPropertiesAction> properties;
  f.Add(properties);
  f.Idle();
  EXPECT_FALSE(properties->isEnabled()) << "plain text has no lexer";
  f.Editor.SetSyntaxAnalyzer(&lexer);
  f.Idle();
  EXPECT_TRUE(properties->isEnabled());
  int ok = 0;
  properties->OnExecuteOK = [&](QObject*) { ++ok; };
  std::vector<TSyntAnalyzer*> shown;
  // The hook captures this flag by reference, so the same hook first plays a cancelled dialog and
  // then a confirmed one: two calls recorded, one success.
  bool confirm = false;
  // SetCustomizeHook returns the hook it replaces, which is installed again after the two
  // triggers.
  const auto previous = TSyntAnalyzer::SetCustomizeHook([&](TSyntAnalyzer* l) {
    shown.push_back(l);
    return confirm;
  });
  properties->trigger();
  confirm = true;
  properties->trigger();
  TSyntAnalyzer::SetCustomizeHook(previous);
  EXPECT_EQ(shown, (std::vector<TSyntAnalyzer*>{&lexer, &lexer}));
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(properties->Companion(), nullptr) << "the resolved lexer is the companion only during the call";

  // The key mapping of the editor.
  std::unique_ptr<TznCustomizeKeyMappingAction> keys;
  f.Add(keys);
  f.Idle();
  EXPECT_FALSE(keys->isEnabled()) << "the editor has no mapping of its own";
  TSyntKeyMapping mapping;
  mapping.LoadDefaults();
  f.Editor.SetKeyMapping(std::make_unique<TSyntMemoKeys>(&mapping));
  f.Idle();
  EXPECT_TRUE(keys->isEnabled());
  int keyOk = 0;
  keys->OnExecuteOK = [&](QObject*) { ++keyOk; };
  // The hook edits the mapping it is handed and confirms. That mapping is a copy, so the empty
  // keystroke list seen in mapping below shows that a confirmed copy is written back.
  SetKeyMappingEditor([](TSyntKeyMapping& copy, bool) {
    copy.ItemByCommand(smCopy)->KeyStrokes()->Clear();
    return true;
  });
  keys->trigger();
  SetKeyMappingEditor(nullptr);
  EXPECT_EQ(keyOk, 1);
  EXPECT_EQ(mapping.ItemByCommand(smCopy)->KeyStrokes()->Count(), 0) << "the confirmed copy went back";

  // Without an installed dialog the options action stays disabled.
  std::unique_ptr<TznCustomizeEditorOptionsAction> options;
  f.Add(options);
  f.Idle();
  EXPECT_FALSE(options->isEnabled());
  // Installing any dialog function is enough to enable the action at the next pass; the function
  // itself is not called here.
  SetEditorOptionsDialog([](TCustomSyntaxMemo&) { return true; });
  f.Idle();
  EXPECT_TRUE(options->isEnabled());
  SetEditorOptionsDialog(nullptr);
}

} // namespace
} // namespace zn::test
