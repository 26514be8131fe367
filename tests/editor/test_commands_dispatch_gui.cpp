// The order in which the host, the key mapping, the plug-ins and the
// built-in behaviour see a command; enabled states; the companions that
// carry out search, print and go-to-line commands; the default context
// menu.
#include "znCommandFixture.h"
#include <QScrollBar>
#include "editor/znSyntMemoCompanions.h"
#include "text/gui/znClipboardText.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

using namespace zn;
using namespace zn::test;

namespace zn::test {

// Logs every command hook call; can take over, stop or enable commands.
class TCommandLog : public TSyntMemoPlugin, public ICommandHandler
{
  Q_OBJECT
public:
  // Keeps a reference to the list, so the list must outlive the plug-in. Several plug-ins, the
  // host hook and the key mapping can share one list, which then shows the order of calls between
  // them.
  TCommandLog(QString name, QStringList& log) : Name(std::move(name)), Log(log) {}
  void ExecuteCommand(int Command, void*, bool& Handled) override
  {
    // Logged before the decision below, so a hook that takes the command over still leaves its own
    // entry.
    Log << Name + QStringLiteral(" before %1").arg(Command);
    // Written on every call, not only on a match. With TakeOver at its default 0 the hook passes
    // on every command these tests send.
    Handled = Command == TakeOver;
  }
  void AfterExecuteCommand(int Command, void*, bool& Handled) override
  {
    Log << Name + QStringLiteral(" after %1").arg(Command);
    // Ends the chain of after hooks, not the command: the built-in behaviour has run by now. With
    // StopAfter set on p1, "p1 after 2" is the last entry and p2 gets no after call.
    Handled = StopAfter;
  }
  void IsCommandEnabled(int Command, void*, bool& Enabled) override
  {
    // Can only turn a command on. For other commands Enabled keeps the value it came in with, so
    // the editor's own answer stands.
    if (Command == Enable)
      Enabled = true;
  }
  QString Name;
  QStringList& Log;
  int TakeOver = 0;
  int Enable = 0;
  bool StopAfter = false;
};

// Adds no behaviour. Q_OBJECT gives it a staticMetaObject of its own, which FindPlugin needs to
// tell it from its base class.
class TDerivedLog : public TCommandLog
{
  Q_OBJECT
public:
  using TCommandLog::TCommandLog;
};

class TFakeSearch : public TComponent, public ISearchCommands
{
  Q_OBJECT
public:
  // The flag makes the same fake either a find or a replace component; the editor learns which one
  // it has through Replaces().
  explicit TFakeSearch(bool replaces) : Replacing(replaces) {}
  bool Replaces() const override { return Replacing; }
  QString FindText() const override { return Text; }
  void SetFindText(const QString& value) override { Text = value; }
  void Execute() override { Calls << QStringLiteral("Execute"); }
  bool FindNext() override { return Call("FindNext"); }
  bool FindPrevious() override { return Call("FindPrevious"); }
  bool FindAll() override { return Call("FindAll"); }
  bool FindFirst() override { return Call("FindFirst"); }
  bool FindLast() override { return Call("FindLast"); }
  bool FindAgain() override { return Call("FindAgain"); }
  // Records the call and reports success without looking at any text. A caret move seen after such
  // a call therefore comes from the editor, not from the search.
  bool Call(const char* name)
  {
    Calls << QString::fromLatin1(name);
    return true;
  }
  bool Replacing;
  QString Text;
  QStringList Calls;
};

class TFakePrinter : public TComponent, public IPrintCommands
{
  Q_OBJECT
public:
  // The bool is formatted as a number, so the entries read "Selection 0" and "Selection 1".
  void SetPrintSelection(bool value) override { Calls << QStringLiteral("Selection %1").arg(value); }
  void PrintAll() override { Calls << QStringLiteral("PrintAll"); }
  void PrintPreview() override { Calls << QStringLiteral("Preview"); }
  bool PageSetup() override
  {
    Calls << QStringLiteral("PageSetup");
    return true;
  }
  QStringList Calls;
};

// A key mapping that knows only some commands and may take them over.
class TFakeKeys : public ISyntKeyCommands
{
public:
  TFakeKeys(QStringList& log, std::vector<int> known) : Log(log), Known(std::move(known)) {}
  void AddKey(TCustomSyntaxMemo*, quint16) override {}
  int QueueCommand(TCustomSyntaxMemo*) override { return 0; }
  int PeekCommand(TCustomSyntaxMemo*, quint16) override { return 0; }
  bool ExecuteCommand(TCustomSyntaxMemo*, int Command, void*) override
  {
    Log << QStringLiteral("keys %1").arg(Command);
    // True means the mapping has carried the command out, and neither the plug-ins nor the
    // built-in behaviour see it.
    return Command == TakeOver;
  }
  bool CommandItemCaption(int Command, QString& Caption) override
  {
    // The caption is filled in for every command; only the result says whether the mapping knows
    // it. Callers have to go by the result.
    Caption = QStringLiteral("item %1").arg(Command);
    return std::find(Known.begin(), Known.end(), Command) != Known.end();
  }
  QStringList& Log;
  std::vector<int> Known;
  int TakeOver = 0;
};

// Joins two logging plug-ins and a logging host hook to the editor, all writing to one Log. A test
// picks who takes a command over by setting HostTakes or the fields of First and Second.
class CommandDispatch : public CommandTest
{
protected:
  void SetUp() override
  {
    CommandTest::SetUp();
    First = std::make_unique<TCommandLog>(QStringLiteral("p1"), Log);
    Second = std::make_unique<TCommandLog>(QStringLiteral("p2"), Log);
    // The order of these two calls is the order in which the hooks run: p1 comes before p2 in
    // every expected list.
    First->SetSyntMemo(Memo.get());
    Second->SetSyntMemo(Memo.get());
    Memo->OnExecuteCommand = [this](QObject*, int command, void*, bool& handled) {
      Log << QStringLiteral("host %1").arg(command);
      // HostTakes is read at the time of the call, so a test can change it between commands
      // without installing the hook again.
      handled = command == HostTakes;
    };
  }
  void TearDown() override
  {
    // The plug-ins go while the editor they are attached to still exists; the base class is torn
    // down after them.
    First.reset();
    Second.reset();
    CommandTest::TearDown();
  }
  QStringList Log;
  std::unique_ptr<TCommandLog> First, Second;
  int HostTakes = 0;
};

} // namespace zn::test

TEST_F(CommandDispatch, HostKeyMappingPluginsBuiltinAfterHooks)
{
  // The mapping knows no captions, yet it is still asked to execute: "keys 2" is in the log. The
  // list of known commands matters only for captions.
  Memo->SetKeyMapping(std::make_unique<TFakeKeys>(Log, std::vector<int>{}));
  Load(QStringLiteral("|ab"));
  Memo->ExecCommand(smRight);
  // 2 is the value of smRight. All before hooks run ahead of the first after hook; they are not
  // paired per plug-in.
  EXPECT_EQ(Log, (QStringList{"host 2", "keys 2", "p1 before 2", "p2 before 2", "p1 after 2", "p2 after 2"}));
  EXPECT_EQ(Show(), "a|b");
}

TEST_F(CommandDispatch, EachStageCanStopTheRest)
{
  // The raw pointer stays usable after ownership moves to the editor, as long as no other mapping
  // is set. It lets each round below change TakeOver.
  auto* keys = new TFakeKeys(Log, {});
  Memo->SetKeyMapping(std::unique_ptr<ISyntKeyCommands>(keys));
  struct
  {
    const char* Stage;
    QStringList Expected;
  } cases[] = {
    {"host", {"host 2"}},
    {"keys", {"host 2", "keys 2"}},
    {"plugin", {"host 2", "keys 2", "p1 before 2"}},
    {"after", {"host 2", "keys 2", "p1 before 2", "p2 before 2", "p1 after 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stage);
    const std::string stage = c.Stage;
    // All four switches are set anew in each round, so a stage that stopped the command in one
    // round lets it pass in the next.
    HostTakes = stage == "host" ? smRight : 0;
    keys->TakeOver = stage == "keys" ? smRight : 0;
    First->TakeOver = stage == "plugin" ? smRight : 0;
    First->StopAfter = stage == "after";
    Log.clear();
    Load(QStringLiteral("|ab"));
    Memo->ExecCommand(smRight);
    EXPECT_EQ(Log, c.Expected);
    // In the "after" round the caret has moved, because stopping there comes too late to prevent
    // the built-in move. In the other three rounds it stays at the start.
    EXPECT_EQ(Show(), stage == "after" ? "a|b" : "|ab") << "the built-in move runs only when nobody took it";
  }
}

TEST_F(CommandDispatch, ADisabledCommandReachesNobody)
{
  Load(QStringLiteral("ab|"));
  // A freshly loaded text has nothing to undo, so the command is disabled. The enabled state is
  // checked before the first hook, which is why not even the host's entry appears.
  Memo->ExecCommand(smUndo);
  EXPECT_TRUE(Log.isEmpty());
}

TEST_F(CommandDispatch, PluginsThenTheHostDecideTheEnabledState)
{
  Load(QStringLiteral("ab|"));
  // There is nothing to undo here, so the editor's own answer would be no; the plug-in's yes
  // replaces it.
  First->Enable = smUndo;
  EXPECT_TRUE(Memo->IsCommandEnabled(smUndo, nullptr));
  Memo->OnEnableCommand = [](QObject*, int command, void*, bool& enabled) {
    if (command == smUndo)
      enabled = false;
  };
  EXPECT_FALSE(Memo->IsCommandEnabled(smUndo, nullptr)) << "the host has the last word";
}

TEST_F(CommandDispatch, CompanionCommandsWaitForTheirPlugins)
{
  Load(QStringLiteral("a|b\ncd"));
  // Bookmarks, markers and folds the editor keeps itself are disabled
  // while there is nothing to go to, collect or expand.
  const int commands[] = {smGotoBookmark0, smCollectMarker, smToggleCollapse, smFullExpand,
                          smMacroRecStart, smMacroPlay, smResetSearchMarks, smNextSearchMark, smSearchDialog, smFindNext, smReplaceDialog, smReplaceAll, smPrint,
                          smPageSetup, smGotoLine};
  for (int command : commands)
    EXPECT_FALSE(Memo->IsCommandEnabled(command, nullptr)) << command;
  // The tools and the bracket jump are always enabled; without a plug-in
  // or a block they do nothing.
  for (int command : {smAutoComplete, smCodeTemplate, smSelCharacter, smAutoCorrectAll, smJumpToMatchingBracket}) {
    // Being enabled is checked together with leaving the text alone, since these commands do run
    // here and must cope with having nothing to work on.
    EXPECT_TRUE(Memo->IsCommandEnabled(command, nullptr)) << command;
    const QString text = Memo->Text();
    Memo->ExecCommand(command);
    EXPECT_EQ(Memo->Text(), text) << command;
  }
  // Enable and TakeOver belong together: the first gets the command past the enabled check, the
  // second makes the plug-in carry it out.
  First->Enable = smToggleBookmark0;
  First->TakeOver = smToggleBookmark0;
  Memo->ExecCommand(smToggleBookmark0);
  EXPECT_TRUE(Log.contains(QStringLiteral("p1 before 411")));
}

// Incremental search and the search marks are the editor's own behaviour,
// so the plug-ins' hooks see them first and may take them over, as with
// every other command.
TEST_F(CommandDispatch, PluginsSeeIncrementalSearchAndSearchMarksFirst)
{
  Load(QStringLiteral("a|b a b"));
  // The caret is at offset 1, between the marks at 0 and 4, so there is a mark to go to in both
  // directions and both jump commands are enabled.
  Memo->AddSearchMark(0, 1, true);
  Memo->AddSearchMark(4, 1, true);
  for (int command : {smIncSearch, smNextSearchMark, smPrevSearchMark, smResetSearchMarks}) {
    Log.clear();
    First->TakeOver = command;
    ASSERT_TRUE(Memo->IsCommandEnabled(command, nullptr)) << command;
    Memo->ExecCommand(command);
    // The list is exact: with no key mapping set there is no "keys" entry, and once p1 takes the
    // command over neither p2 nor an after hook is called.
    EXPECT_EQ(Log, (QStringList{QStringLiteral("host %1").arg(command), QStringLiteral("p1 before %1").arg(command)}))
        << command;
  }
  EXPECT_FALSE(Memo->IncSearchActive()) << "taken over: the editor did not start it";
  EXPECT_EQ(Memo->SearchMarks().Count(), 2) << "taken over: the marks stay";

  // Not taken over: the editor's behaviour runs and the after hooks follow.
  First->TakeOver = 0;
  Log.clear();
  Memo->ExecCommand(smResetSearchMarks);
  EXPECT_EQ(Memo->SearchMarks().Count(), 0);
  EXPECT_TRUE(Log.contains(QStringLiteral("p1 after %1").arg(smResetSearchMarks)));
  EXPECT_FALSE(Memo->IsCommandEnabled(smNextSearchMark, nullptr)) << "no mark left to go to";
}

// Clicks on a scroll bar's arrows, track and ends run the scroll commands
// (a macro or plug-in sees them); dragging the thumb scrolls directly.
TEST_F(CommandDispatch, ScrollBarClicksRunTheScrollCommands)
{
  QString text;
  // 300 long lines in a view of 200 by 150 pixels give both bars a range to scroll in. The two
  // assertions below stop the test if they don't, since the clicks would then prove nothing.
  for (int i = 0; i < 300; ++i)
    text += QStringLiteral("line %1 with some text to scroll sideways as well, wider than the view\n").arg(i);
  Memo->SetText(text);
  Memo->resize(200, 150);
  Memo->show();
  QScrollBar* v = Memo->verticalScrollBar();
  QScrollBar* h = Memo->horizontalScrollBar();
  ASSERT_GT(v->maximum(), 10);
  ASSERT_GT(h->maximum(), 0);
  // The order of the rows matters. Each step back follows a step forward or a jump to the end, so
  // there is room to move, and each bar ends at its minimum, which the check for position 0 after
  // the loop relies on.
  struct TCase
  {
    QScrollBar* Bar;
    QAbstractSlider::SliderAction Action;
    int Command;
  } cases[] = {
      {v, QAbstractSlider::SliderSingleStepAdd, smScrollDown},  {v, QAbstractSlider::SliderPageStepAdd, smScrollPageDown},
      {v, QAbstractSlider::SliderSingleStepSub, smScrollUp},    {v, QAbstractSlider::SliderToMaximum, smScrollAbsDown},
      {v, QAbstractSlider::SliderPageStepSub, smScrollPageUp},  {v, QAbstractSlider::SliderToMinimum, smScrollAbsUp},
      {h, QAbstractSlider::SliderSingleStepAdd, smScrollRight}, {h, QAbstractSlider::SliderPageStepAdd, smScrollPageRight},
      {h, QAbstractSlider::SliderSingleStepSub, smScrollLeft},  {h, QAbstractSlider::SliderToMaximum, smScrollAbsRight},
      {h, QAbstractSlider::SliderPageStepSub, smScrollPageLeft}, {h, QAbstractSlider::SliderToMinimum, smScrollAbsLeft},
  };
  for (const TCase& c : cases) {
    Log.clear();
    // Qt moves the slider position, emits actionTriggered and then takes the value from that
    // position. The command run in between has to leave the position in step with the view, or the
    // bar and the text would part.
    c.Bar->triggerAction(c.Action);
    EXPECT_TRUE(Log.contains(QStringLiteral("p1 before %1").arg(c.Command))) << c.Command << ": " << Log.join(u',').toStdString();
    // The bar shows where the command put the view.
    EXPECT_EQ(v->value(), Memo->ScrollPosY()) << c.Command;
  }
  EXPECT_EQ(Memo->ScrollPosY(), 0);
  Log.clear();
  // setValue changes the value without emitting actionTriggered, which is how a drag differs from
  // a click here: the view follows and no hook is called.
  v->setValue(40);
  EXPECT_EQ(Memo->ScrollPosY(), 40) << "the thumb scrolls directly";
  EXPECT_TRUE(Log.isEmpty());
}

TEST_F(CommandDispatch, FindPluginPrefersTheExactClass)
{
  // A list separate from the fixture's Log. It is declared before the plug-ins that refer to it,
  // so it is destroyed after them.
  QStringList log;
  TDerivedLog derived1(QStringLiteral("d1"), log), derived2(QStringLiteral("d2"), log);
  derived1.SetSyntMemo(Memo.get());
  derived2.SetSyntMemo(Memo.get());
  // Two plug-ins have exactly this class and the first one attached is returned. The fallback to
  // derived classes further down works the other way round and returns the last.
  EXPECT_EQ(Memo->FindPlugin(TDerivedLog::staticMetaObject), &derived1);
  EXPECT_EQ(Memo->FindPlugin(TCommandLog::staticMetaObject), First.get());
  // With both exact matches detached, only the derived plug-ins can answer for the base class.
  First->SetSyntMemo(nullptr);
  Second->SetSyntMemo(nullptr);
  EXPECT_EQ(Memo->FindPlugin(TCommandLog::staticMetaObject), &derived2) << "else the last derived one";
  EXPECT_EQ(Memo->FindPlugin(TFakeSearch::staticMetaObject), nullptr);
}

TEST_F(CommandDispatch, SearchCommandsGoToTheFindAndReplaceComponents)
{
  Load(QStringLiteral("foo |bar"));
  TFakeSearch finder(false), replacer(true);
  // Only the replace component is attached at first, to show that it is enough for the search
  // dialog. Once the finder is there the search dialog goes to it, although it was added later.
  Memo->AddPlugin(&replacer);
  EXPECT_TRUE(Memo->IsCommandEnabled(smSearchDialog, nullptr)) << "a replace component can find";
  Memo->AddPlugin(&finder);
  Memo->ExecCommand(smSearchDialog);
  Memo->ExecCommand(smReplaceDialog);
  EXPECT_EQ(finder.Calls, QStringList{"Execute"});
  EXPECT_EQ(replacer.Calls, QStringList{"Execute"});
  EXPECT_FALSE(Memo->IsCommandEnabled(smFindNext, nullptr)) << "nothing to search for";

  // The word at the caret becomes the finder's text, so the search commands now have something to
  // look for. The caret goes to the end of the word for a search forward and to its start for a
  // search backward.
  Memo->ExecCommand(smFindCurWordNext);
  EXPECT_EQ(finder.Text, QStringLiteral("bar"));
  EXPECT_EQ(Show(), "foo bar|");
  Memo->ExecCommand(smFindCurWordPrior);
  EXPECT_EQ(Show(), "foo |bar");
  EXPECT_EQ(finder.Calls, (QStringList{"Execute", "FindNext", "FindPrevious"}));

  replacer.Text = QStringLiteral("x");
  // Each replace command calls the Find method of the same direction on the component whose
  // Replaces() is true: smReplaceNext becomes FindNext on the replacer. The leading "Execute" in
  // the expected list is from the dialog above.
  for (int command : {smReplaceNext, smReplacePrev, smReplaceAll, smReplaceFirst, smReplaceLast, smReplaceAgain})
    Memo->ExecCommand(command);
  EXPECT_EQ(replacer.Calls,
            (QStringList{"Execute", "FindNext", "FindPrevious", "FindAll", "FindFirst", "FindLast", "FindAgain"}));
  // The search text is still set, so it is the read-only state that disables replacing.
  Memo->SetReadOnly(true);
  EXPECT_FALSE(Memo->IsCommandEnabled(smReplaceNext, nullptr));
  // The fakes live on the stack and the editor outlives this body, so they are taken out before
  // they are destroyed.
  Memo->RemovePlugin(&finder);
  Memo->RemovePlugin(&replacer);
}

TEST_F(CommandDispatch, PrintCommandsGoToThePrinter)
{
  Load(QStringLiteral("a[b]|c"));
  TFakePrinter printer;
  Memo->AddPlugin(&printer);
  for (int command : {smPrint, smPrintSelection, smPrintPreview, smPageSetup})
    Memo->ExecCommand(command);
  // Both print commands end in PrintAll; the flag set just before it makes the difference. It is
  // set each time, so printing a selection does not leave the flag on for the next full print.
  EXPECT_EQ(printer.Calls,
            (QStringList{"Selection 0", "PrintAll", "Selection 1", "PrintAll", "Preview", "PageSetup"}));
  Memo->ExecCommand(smResetSelection);
  EXPECT_FALSE(Memo->IsCommandEnabled(smPrintSelection, nullptr));
  Load(QString());
  EXPECT_FALSE(Memo->IsCommandEnabled(smPrint, nullptr));
  // Page setup does not depend on the text, so it stays enabled when printing an empty text is
  // not.
  EXPECT_TRUE(Memo->IsCommandEnabled(smPageSetup, nullptr));
  Memo->RemovePlugin(&printer);
}

TEST_F(CommandDispatch, GoToLineAsksTheDialogInOneBasedTerms)
{
  Load(QStringLiteral("ab\nc|d\nef"));
  int askedLine = 0, askedColumn = 0, askedCount = 0;
  // The dialog is set for the whole program and the function captures locals by reference, so it
  // must be reset before this test returns.
  SetGotoLineDialog([&](QWidget*, int& line, int& column, int count) {
    askedLine = line;
    askedColumn = column;
    askedCount = count;
    line = 3;
    column = 2;
    return true;
  });
  Memo->ExecCommand(smGotoLine);
  EXPECT_EQ(askedLine, 2);
  EXPECT_EQ(askedColumn, 2);
  EXPECT_EQ(askedCount, 3);
  EXPECT_EQ(Show(), "ab\ncd\ne|f");
  Load(QStringLiteral("one line"));
  // The dialog is still installed, so it is the single line that disables the command.
  EXPECT_FALSE(Memo->IsCommandEnabled(smGotoLine, nullptr));
  SetGotoLineDialog({});
}

TEST_F(CommandDispatch, DefaultContextMenuOffersTheMappedStandardActions)
{
  Memo->SetKeyMapping(std::make_unique<TFakeKeys>(Log, std::vector<int>{smUndo, smCopy, smPaste, smSelectAll}));
  Load(QStringLiteral("[ab]|"));
  // Puts something on the clipboard so that the paste item is enabled whatever ran before.
  SetClipboardText(QStringLiteral("x"), 0);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), Memo->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(Memo->viewport(), &event);
  QMenu* menu = Memo->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* a : menu->actions())
    items << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
  // The captions come from the key mapping. Undo is listed but off, as there is nothing to undo,
  // and separators stand only between groups that have an item.
  EXPECT_EQ(items, (QStringList{"item 304 (off)", "-", "item 301", "item 303", "-", "item 306"}));
  QAction* selectAll = menu->actions().back();
  // All of the text was already selected, so the selection is dropped first; the length of 2 below
  // can then only come from the menu item.
  Memo->ExecCommand(smResetSelection);
  selectAll->trigger();
  EXPECT_EQ(Memo->SelLength(), 2);
  menu->close();
}

#include "test_commands_dispatch_gui.moc"
