// The plug-in list and the order in which the editor calls the hooks.
#include "znMemoFixture.h"
#include "editor/znCmdConst.h"
#include <QTest>

using namespace zn;
using namespace zn::test;

namespace {

// Records every hook call under its name.
class TProbe : public TSyntMemoPlugin, public ICaretClient, public ITextChangeClient, public ICommandHandler,
               public IKeyMouseHandler
{
public:
  // The log is held by reference, so that several probes can write to one list and show their
  // order among each other. It must outlive them, so the tests declare it first.
  TProbe(std::vector<QString>& log, QString name) : FLog(log), FName(std::move(name)) {}
  // The return value asks the editor for a full repaint. It must not affect which other plug-ins
  // are told.
  bool CaretMoved() override { FLog.push_back(FName + ":caret"); return RepaintAll; }
  void TextChanged(QObject*, int, int, int) override { FLog.push_back(FName + ":text"); }
  void ExecuteCommand(int Command, void*, bool& Handled) override
  {
    // Logged even when the command is not taken over, so the log shows who was asked.
    FLog.push_back(FName + ":before " + QString::number(Command));
    Handled = Command == TakeCommand;
  }
  void AfterExecuteCommand(int Command, void*, bool&) override { FLog.push_back(FName + ":after " + QString::number(Command)); }
  void IsCommandEnabled(int Command, void*, bool& Enabled) override
  {
    // Enabled is only ever cleared, so an earlier refusal stands. The query leaves no log entry,
    // and a disabled command can be recognised by an empty log.
    if (Command == DisableCommand)
      Enabled = false;
  }
  bool HandleKey(quint16 Key) override { return Key == TakeKey; }
  bool HandleMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { return false; }
  void GetCursor(int, int, Qt::KeyboardModifiers, Qt::CursorShape&) override {}

  bool RepaintAll = false;
  int TakeCommand = 0;
  int DisableCommand = 0;
  quint16 TakeKey = 0;

private:
  std::vector<QString>& FLog;
  QString FName;
};

} // namespace

using MemoPlugins = MemoTest;

TEST_F(MemoPlugins, ListKeepsEachComponentOnceAndForgetsDestroyedOnes)
{
  std::vector<QString> log;
  // On the heap, so that it can be destroyed in the middle of the test.
  auto a = std::make_unique<TProbe>(log, "a");
  TProbe b(log, "b");
  Memo->AddPlugin(a.get());
  Memo->AddPlugin(a.get());
  Memo->AddPlugin(nullptr);
  // Setting the editor on the plug-in also enters it in the editor's list. The repeated and the
  // null AddPlugin add nothing, which leaves a and b.
  b.SetSyntMemo(Memo.get());
  EXPECT_EQ(Memo->Plugins().Count(), 2);
  // Both probes match the class, and the one added first is returned.
  EXPECT_EQ(Memo->FindPlugin(TSyntMemoPlugin::staticMetaObject), a.get());
  a.reset();
  EXPECT_EQ(Memo->Plugins().Count(), 1);
  // Moving a plug-in to another editor takes it off the first list.
  TSyntaxMemo other;
  b.SetSyntMemo(&other);
  EXPECT_EQ(Memo->Plugins().Count(), 0);
  EXPECT_EQ(other.Plugins().Count(), 1);
}

TEST_F(MemoPlugins, DestroyedEditorIsForgottenByItsPlugins)
{
  std::vector<QString> log;
  TProbe probe(log, "p");
  probe.SetSyntMemo(Memo.get());
  Memo.reset();
  EXPECT_EQ(probe.SyntMemo(), nullptr);
}

TEST_F(MemoPlugins, HooksRunInTheirOrder)
{
  std::vector<QString> log;
  TProbe a(log, "a"), b(log, "b");
  a.SetSyntMemo(Memo.get());
  b.SetSyntMemo(Memo.get());
  SetText(QStringLiteral("abc"));
  a.RepaintAll = true;
  Memo->OnCaretPosChanged = [&](TCustomSyntaxMemo*) { log.push_back("event:caret"); };
  Memo->OnTextChanged = [&](TCustomSyntaxMemo*, int, int, int) { log.push_back("event:text"); };
  // The setup above has already called the hooks, so the log is emptied before the step under
  // test.
  log.clear();
  Memo->SetCaretPos({2, 0});
  // A plug-in asking for a repaint does not keep the next one from being told.
  EXPECT_EQ(log, (std::vector<QString>{"a:caret", "b:caret", "event:caret"}));
  log.clear();
  // One replacement reports two changes, so the whole round of plug-ins and then the event runs
  // twice.
  Memo->ReplaceText(0, 1, QStringLiteral("x"));
  // Text changes go from the last plug-in to the first.
  EXPECT_EQ(log, (std::vector<QString>{"b:text", "a:text", "event:text", "b:text", "a:text", "event:text"}));
}

TEST_F(MemoPlugins, CommandHooksCanTakeOverOrDisable)
{
  std::vector<QString> log;
  TProbe a(log, "a"), b(log, "b");
  a.SetSyntMemo(Memo.get());
  b.SetSyntMemo(Memo.get());
  SetText(QStringLiteral("abc"));
  a.TakeCommand = 2;
  log.clear();
  // smRight has the value 2, which a takes over. After that b isn't asked, the caret stays and no
  // after hook runs.
  Memo->ExecCommand(smRight);
  EXPECT_EQ(log, (std::vector<QString>{"a:before 2"}));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0}));
  log.clear();
  Memo->ExecCommand(smEditorBottom);
  // An untaken command passes through all the before hooks, then acts, then through all the after
  // hooks.
  EXPECT_EQ(log, (std::vector<QString>{"a:before 16", "b:before 16", "a:caret", "b:caret", "a:after 16", "b:after 16"}));
  // 15 is smEditorTop. The refusal by b alone is enough: not even the before hooks run.
  b.DisableCommand = 15;
  log.clear();
  Memo->ExecCommand(smEditorTop);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
  // The host's event comes first and may handle the command itself.
  Memo->OnExecuteCommand = [](QObject*, int, void*, bool& handled) { handled = true; };
  // Unhandled, this would move the caret from column 3 to 2.
  Memo->ExecCommand(smLeft);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{3, 0}));
}

TEST_F(MemoPlugins, AKeyTakenByAPluginProducesNoCharacter)
{
  std::vector<QString> log;
  TProbe a(log, "a");
  a.SetSyntMemo(Memo.get());
  a.TakeKey = 0x41; // A
  SetText(QString());
  // The key code is the same for the small letter, so each "a" is taken together with its
  // character and only the two "b" arrive.
  QTest::keyClicks(Memo.get(), QStringLiteral("bab"));
  EXPECT_EQ(Text(), QStringLiteral("bb"));
}
