// The macro recorder: recording what an editor executes, playing it back
// relative to the caret, the enabled state of the macro commands, and the
// binary macro file with its damaged forms.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoCompanions.h"
#include "input/znMacroRec.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include "text/znMemoStrings.h"
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include "platform/znComponentStream.h"
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace zn {
// Lets gtest print an event when a comparison fails. It must stand in namespace zn, where lookup
// by argument type finds it.
inline std::ostream& operator<<(std::ostream& os, const TMacroEvent& e)
{
  return os << "{" << e.Command << ", \"" << e.Data.toStdString() << "\"}";
}
} // namespace zn

namespace {

// A finder that selects the next occurrence of its text after the caret.
class TStubFinder : public TComponent, public ISearchCommands
{
public:
  explicit TStubFinder(TCustomSyntaxMemo& memo) : FMemo(memo) {}
  bool Replaces() const override { return false; }
  QString FindText() const override { return Text; }
  void SetFindText(const QString& value) override { Text = value; }
  void Execute() override {}
  bool FindNext() override
  {
    // The search starts at the caret and does not wrap, so once the last match is behind the caret
    // it reports failure.
    const qsizetype at = FMemo.Text().indexOf(Text, FMemo.CaretStrPos());
    if (at < 0)
      return false;
    FMemo.SetSelection(int(at), int(Text.size()));
    return true;
  }
  bool FindPrevious() override { return false; }
  bool FindAll() override { return false; }
  bool FindFirst() override { return false; }
  bool FindLast() override { return false; }
  bool FindAgain() override { return FindNext(); }
  QString Text;

private:
  TCustomSyntaxMemo& FMemo;
};

class MacroTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Memo = std::make_unique<TSyntaxMemo>();
    Memo->resize(400, 300);
    Memo->show();
    Recorder.SetSyntMemo(Memo.get());
    // The provider captures this fixture, so TearDown must put the old one back before Errors is
    // destroyed.
    OldErrors = SetErrorProvider([this](const QString& m) { Errors.push_back(m); });
  }
  void TearDown() override { SetErrorProvider(OldErrors); }

  void SetText(const QString& text, TPoint caret = {0, 0})
  {
    Memo->SetText(text);
    // Starts the undo history empty, so an Undo in a test can only take back what was done after
    // this point.
    Memo->Lines().ClearUndo();
    Memo->SetCaretPos(caret);
  }
  // Sends each character as its own smChar command, so typing two characters records two events.
  // The command receives a pointer to a local copy, valid only during the call.
  void Type(const QString& s)
  {
    for (QChar c : s) {
      char16_t u = c.unicode();
      Memo->ExecCommand(smChar, &u);
    }
  }
  // Records what f executes as one macro.
  template <class F> void RecordMacro(F f)
  {
    // An ASSERT that fails here leaves only this helper; the calling test goes on.
    Memo->ExecCommand(smMacroRecStart);
    ASSERT_TRUE(Recorder.IsRecording());
    f();
    Memo->ExecCommand(smMacroRecStop);
    ASSERT_FALSE(Recorder.IsRecording());
  }
  bool Enabled(int command) { return Memo->IsCommandEnabled(command, nullptr); }

  // Declared before Recorder, so it is destroyed after the recorder that was attached to it.
  std::unique_ptr<TSyntaxMemo> Memo;
  TznMacroRecorder Recorder;
  std::vector<QString> Errors;
  TErrorProvider OldErrors;
};

TEST_F(MacroTest, WordRightAndTypingAreRecordedAndPlayedElsewhere)
{
  SetText(QStringLiteral("one two\nthree four"));
  RecordMacro([&] {
    Memo->ExecCommand(smWordRight);
    Type(QStringLiteral("ab"));
  });
  ASSERT_EQ(Recorder.MacroCount(), 1);
  const std::vector<TMacroEvent> expected{{smWordRight, {}}, {smChar, QStringLiteral("a")}, {smChar, QStringLiteral("b")}};
  EXPECT_EQ(Recorder.Macros(0).Events, expected);
  EXPECT_EQ(Memo->Lines().Get(0), QStringLiteral("one abtwo"));

  // From the start of the second line the recorded word jump lands before "four", not at the
  // column it had reached on the first line.
  Memo->SetCaretPos({0, 1});
  ASSERT_TRUE(Recorder.Play(0));
  EXPECT_EQ(Memo->Lines().Get(1), QStringLiteral("three abfour"));
}

TEST_F(MacroTest, PositionsAreRelativeToTheCaret)
{
  SetText(QStringLiteral("0123456789\n0123456789\n0123456789\n0123456789"), {1, 0});
  RecordMacro([&] {
    // The caret is at {1, 0}, so the target {4, 1} is recorded as the offset 3;1. Played from {5,
    // 2}, it leads to {8, 3}.
    TPoint target{4, 1};
    Memo->ExecCommand(smGotoXY, &target);
    Memo->ExecCommand(smDropMarker);
  });
  ASSERT_EQ(Recorder.Macros(0).Events.size(), 2u);
  EXPECT_EQ(Recorder.Macros(0).Events[0], (TMacroEvent{smGotoXY, QStringLiteral("3;1")}));
  EXPECT_EQ(Recorder.Macros(0).Events[1], (TMacroEvent{smDropMarker, QString()}));

  Memo->SetCaretPos({5, 2});
  Recorder.Play(0);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{8, 3}));
}

TEST_F(MacroTest, SelectionNavigationAndFindNextPlayBack)
{
  auto* finder = new TStubFinder(*Memo);
  finder->Text = QStringLiteral("key");
  Memo->AddPlugin(finder);
  // Runs when the test body ends, while the fixture's editor still exists, and takes the finder
  // out of the editor before deleting it.
  const auto drop = qScopeGuard([&] {
    Memo->RemovePlugin(finder);
    delete finder;
  });
  SetText(QStringLiteral("a key, b key, c key"));
  RecordMacro([&] {
    Memo->ExecCommand(smFindNext);
    Memo->ExecCommand(smSelRight); // widen the found word by one character
    const QString s = QStringLiteral("K;");
    Memo->ExecCommand(smString, const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
  });
  EXPECT_EQ(Memo->Text(), QStringLiteral("a K; b key, c key"));
  // Each playback finds the next "key", widens the selection over the comma and puts "K;" in its
  // place. At the last "key" there is no further character to take in, so the word alone is
  // replaced.
  Recorder.Play(0);
  Recorder.Play(0);
  EXPECT_EQ(Memo->Text(), QStringLiteral("a K; b K; c K;"));
  const std::vector<int> commands{smFindNext, smSelRight, smString};
  std::vector<int> recorded;
  for (const TMacroEvent& e : Recorder.Macros(0).Events)
    recorded.push_back(e.Command);
  EXPECT_EQ(recorded, commands);
}

TEST_F(MacroTest, PlaybackIsOneUndoStepAndIsNotRecordedAgain)
{
  SetText(QStringLiteral("x"));
  RecordMacro([&] { Type(QStringLiteral("12")); });
  // Drops the undo steps of the recorded typing, so the single Undo below can only meet the
  // playback.
  Memo->Lines().ClearUndo();
  Memo->ExecCommand(smMacroRecStart);
  EXPECT_FALSE(Enabled(smMacroPlay));
  // The play command is disabled during a recording, but calling Play directly still runs. The
  // caret stands after the recorded 12, so the text becomes 1212x.
  Recorder.Play(0);
  EXPECT_EQ(Recorder.Recording()->Events.size(), 0u) << "played commands stay out of the open recording";
  Memo->ExecCommand(smMacroRecCancel);
  EXPECT_EQ(Memo->Text(), QStringLiteral("1212x"));
  Memo->Undo();
  EXPECT_EQ(Memo->Text(), QStringLiteral("12x"));
}

// Each check builds on the state left by the steps before it, so their order matters. Stop needs
// at least one recorded event, cancel only an open recording. Play needs a stored macro and an
// active recorder with no recording open, but does not depend on whether recording is allowed.
TEST_F(MacroTest, MacroCommandsAreEnabledByState)
{
  struct TState { const char* Name; bool Start, Stop, Cancel, Play; };
  SetText(QStringLiteral("text"));
  auto check = [&](const TState& s) {
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(Enabled(smMacroRecStart), s.Start);
    EXPECT_EQ(Enabled(smMacroRecStop), s.Stop);
    EXPECT_EQ(Enabled(smMacroRecCancel), s.Cancel);
    EXPECT_EQ(Enabled(smMacroPlay), s.Play);
  };
  check({"idle, no macros", true, false, false, false});
  Memo->ExecCommand(smMacroRecStart);
  check({"recording, no events", false, false, true, false});
  Memo->ExecCommand(smRight);
  check({"recording with an event", false, true, true, false});
  Memo->ExecCommand(smMacroRecStop);
  check({"idle with a macro", true, false, false, true});
  Recorder.SetAllowRecord(false);
  check({"recording not allowed", false, false, false, true});
  Recorder.SetActive(false);
  check({"inactive", false, false, false, false});
}

TEST_F(MacroTest, ChangeIsToldAndSwitchesCancel)
{
  int changes = 0;
  Recorder.OnChange = [&](TznMacroRecorder*) { ++changes; };
  Recorder.StartRecording();
  Recorder.StartRecording();
  EXPECT_EQ(changes, 1) << "a second start changes nothing";
  // Setting the switch cancels the recording even though recording was already allowed.
  Recorder.SetAllowRecord(true);
  EXPECT_FALSE(Recorder.IsRecording());
  Recorder.StartRecording();
  Recorder.SetActive(false);
  EXPECT_FALSE(Recorder.IsRecording());
  // One for the first start, one for the cancel by AllowRecord, one for the next start and one for
  // the cancel by Active.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(Recorder.MacroCount(), 0);
  // An empty recording stopped directly is still kept.
  Recorder.SetActive(true);
  // The stop command is disabled while no event is recorded; StopRecording itself has no such
  // condition and stores the empty macro.
  Recorder.StartRecording();
  Recorder.StopRecording();
  EXPECT_EQ(Recorder.MacroCount(), 1);
  EXPECT_TRUE(Recorder.Modified());
}

TEST_F(MacroTest, PlayByNameAndTheRefusedPlaybacks)
{
  SetText(QString());
  Recorder.AddMacro({QStringLiteral("A"), {{smChar, QStringLiteral("a")}}});
  Recorder.AddMacro({QStringLiteral("B"), {{smChar, QStringLiteral("b")}}});
  Recorder.AddMacro({QStringLiteral("empty"), {}});
  EXPECT_TRUE(Recorder.PlayByName(QStringLiteral("A")));
  EXPECT_FALSE(Recorder.PlayByName(QStringLiteral("a"))) << "names compare with case";
  // An empty name stands for the last macro in the list. Here that one has no events and is
  // refused; once it is deleted, B is last and plays.
  EXPECT_FALSE(Recorder.PlayByName(QString())) << "the last macro is empty";
  EXPECT_FALSE(Recorder.Play(7));
  Recorder.DeleteMacro(2);
  EXPECT_TRUE(Recorder.PlayByName(QString()));
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab"));
  Recorder.SetSyntMemo(nullptr);
  EXPECT_FALSE(Recorder.Play(0));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(MacroTest, MacrosThatPlayEachOtherEnd)
{
  SetText(QString());
  // "self" plays itself directly; "ping" and "pong" play each other.
  Recorder.AddMacro({QStringLiteral("self"), {{smChar, QStringLiteral("s")}, {smMacroPlay, QStringLiteral("self")}}});
  Recorder.AddMacro({QStringLiteral("ping"), {{smChar, QStringLiteral("i")}, {smMacroPlay, QStringLiteral("pong")}}});
  Recorder.AddMacro({QStringLiteral("pong"), {{smChar, QStringLiteral("o")}, {smMacroPlay, QStringLiteral("ping")}}});
  Recorder.PlayByName(QStringLiteral("self"));
  EXPECT_EQ(Memo->Text(), QStringLiteral("s"));
  EXPECT_TRUE(Errors.empty()) << "a macro playing itself is quietly not started again";
  // The text of a play event names the macro to start. "ping" types i and starts "pong", which
  // types o and asks for "ping" again; that one is still running, so the request is refused with
  // one error naming it.
  Recorder.PlayByName(QStringLiteral("ping"));
  EXPECT_EQ(Memo->Text(), QStringLiteral("sio"));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("\"ping\""))) << Errors[0].toStdString();
  EXPECT_FALSE(Recorder.IsPlaying());
}

TEST_F(MacroTest, AChainDeeperThanTheLimitIsRefused)
{
  SetText(QString());
  // Two more than the limit, so the refused macro exists and is refused for its depth, not for an
  // unknown name. The macros numbered below the limit type one x each, and the one numbered with
  // the limit itself is named in the error.
  const int n = TznMacroRecorder::kMaxPlayDepth + 2;
  for (int i = 0; i < n; ++i)
    Recorder.AddMacro({QStringLiteral("m%1").arg(i), {{smChar, QStringLiteral("x")}, {smMacroPlay, QStringLiteral("m%1").arg(i + 1)}}});
  Recorder.PlayByName(QStringLiteral("m0"));
  EXPECT_EQ(Memo->Text().size(), TznMacroRecorder::kMaxPlayDepth);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(Errors[0].contains(QStringLiteral("m%1").arg(TznMacroRecorder::kMaxPlayDepth)));
}

// -- the file

QByteArray Int32(qint32 v)
{
  // Fixes the byte order for any host; the byte array copies the four bytes before the local goes
  // away.
  const qint32 le = qToLittleEndian(v);
  return QByteArray(reinterpret_cast<const char*>(&le), 4);
}
QByteArray Str(const QString& s)
{
  // The length counts UTF-16 units, not bytes, and no terminator follows: "Hi" is 02000000 and
  // then 48006900.
  QByteArray b = Int32(qint32(s.size()));
  for (QChar c : s) {
    const char16_t le = qToLittleEndian(char16_t(c.unicode()));
    b.append(reinterpret_cast<const char*>(&le), 2);
  }
  return b;
}

TEST(MacroFile, BytesOfASmallListAreTheDocumentedLayout)
{
  // A macro is stored as its name, the number of its events and then, per event, the command and
  // its text. An empty text is just a zero length.
  TznMacroRecorder recorder;
  recorder.AddMacro({QStringLiteral("Hi"), {{smChar, QStringLiteral("h")}, {smLineEnd, {}}}});
  recorder.AddMacro({QString(), {{smGotoXY, QStringLiteral("-2;1")}}});
  // Spelled out byte by byte: count 2; "Hi" (2 units), 2 events: 341 "h",
  // 8 ""; "" (0 units), 1 event: 17 "-2;1".
  const QByteArray expected = QByteArray::fromHex(
    "02000000"
    "02000000" "48006900" "02000000"
    "55010000" "01000000" "6800"
    "08000000" "00000000"
    "00000000" "01000000"
    "11000000" "04000000" "2d0032003b003100");
  EXPECT_EQ(recorder.MarcosData().toHex(), expected.toHex());

  TznMacroRecorder back;
  back.SetMarcosData(expected);
  ASSERT_EQ(back.MacroCount(), 2);
  EXPECT_EQ(back.Macros(0), recorder.Macros(0));
  EXPECT_EQ(back.Macros(1), recorder.Macros(1));
  EXPECT_FALSE(back.Modified());
}

// In a component stream the macros are the MarcosData property, their file
// bytes in hexadecimal; a damaged hex block is refused.
TEST(MacroFile, TheComponentStreamCarriesTheMacrosAsBinaryData)
{
  TznMacroRecorder recorder;
  recorder.setObjectName(QStringLiteral("znMacroRecorder1"));
  // Long enough to need several lines of hex: the list takes 114 bytes, at 32 bytes to a line.
  QString many;
  for (int i = 0; i < 40; ++i)
    many += QChar(u'a' + i % 26);
  recorder.AddMacro({QStringLiteral("Hi"), {{smChar, QStringLiteral("h")}, {smString, many}}});
  const QByteArray text = WriteComponentText(recorder);
  const QByteArray hex = recorder.MarcosData().toHex().toUpper();
  EXPECT_TRUE(text.contains("MarcosData = {")) << text.constData();
  EXPECT_TRUE(text.contains(hex.left(64))) << "32 bytes to a line";
  // The line breaks after 64 digits, so 66 in a row must not occur.
  EXPECT_FALSE(text.contains(hex.left(66)));

  TznMacroRecorder back;
  ReadComponentText(text, back);
  ASSERT_EQ(back.MacroCount(), 1);
  EXPECT_EQ(back.Macros(0), recorder.Macros(0));

  TznMacroRecorder empty;
  empty.setObjectName(QStringLiteral("empty"));
  EXPECT_FALSE(WriteComponentText(empty).contains("MarcosData")) << "no macros, no property";
  QByteArray damaged = text;
  // One extra digit leaves an odd number of them, which cannot form whole bytes.
  damaged.replace("MarcosData = {", "MarcosData = {0");
  TznMacroRecorder refused;
  EXPECT_THROW(ReadComponentText(damaged, refused), Exception);
}

TEST(MacroFile, EmptyListIsFourZeroBytesOnDiskAndNothingInTheProperty)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("zn.mcs"));
  TznMacroRecorder recorder;
  EXPECT_TRUE(recorder.MarcosData().isEmpty());
  recorder.SaveToFile(file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray(4, '\0'));
  // The added macro shows that loading replaces the list rather than adding to it.
  recorder.AddMacro({QStringLiteral("x"), {{smChar, QStringLiteral("x")}}});
  recorder.LoadFromFile(file);
  EXPECT_EQ(recorder.MacroCount(), 0);
}

TEST(MacroFile, DamagedFilesRaiseAndKeepWhatWasRead)
{
  const QByteArray good = Int32(2) + Str(QStringLiteral("first")) + Int32(1) + Int32(smChar) + Str(QStringLiteral("a")) +
                          Str(QStringLiteral("second")) + Int32(1) + Int32(smString) + Str(QStringLiteral("xyz"));
  struct TCase { const char* Name; QByteArray Data; int Macros; };
  // The expected count includes the macro being read when the data gave out: 4 + 4 + 3 bytes stop
  // inside the first name and still leave one macro. Having no bytes at all is an error, unlike a
  // stored count of zero, and huge counts and lengths must end in the same error.
  const TCase cases[] = {
    {"nothing at all", QByteArray(), 0},
    {"truncated count", QByteArray(2, '\0'), 0},
    {"truncated inside the first name", good.left(4 + 4 + 3), 1},
    {"truncated inside the second macro's data", good.left(good.size() - 1), 2},
    {"huge macro count", Int32(0x7fffffff) + Str(QStringLiteral("a")), 1},
    {"negative name length", Int32(1) + Int32(-5), 1},
    {"huge event count", Int32(1) + Str(QStringLiteral("n")) + Int32(0x40000000), 1},
    {"huge data length", Int32(1) + Str(QString()) + Int32(1) + Int32(1) + Int32(0x7ffffff0), 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TznMacroRecorder recorder;
    try {
      recorder.SetMarcosData(c.Data);
      ADD_FAILURE() << "no error raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid stream format"));
    }
    EXPECT_EQ(recorder.MacroCount(), c.Macros);
  }
  TznMacroRecorder recorder;
  try {
    recorder.SetMarcosData(good.left(good.size() - 1));
  } catch (const Exception&) {
  }
  ASSERT_EQ(recorder.MacroCount(), 2);
  EXPECT_EQ(recorder.Macros(0).Events, (std::vector<TMacroEvent>{{smChar, QStringLiteral("a")}}));
}

TEST(MacroFile, AssignCopiesTheMacrosAndCancelsARecording)
{
  TznMacroRecorder source, target;
  source.AddMacro({QStringLiteral("one"), {{smChar, QStringLiteral("1")}}});
  source.SetActive(false);
  target.StartRecording();
  // The open recording is dropped, not stored, so the target ends with one macro; the inactive
  // state comes across too.
  target.Assign(source);
  EXPECT_FALSE(target.IsRecording());
  EXPECT_FALSE(target.Active());
  ASSERT_EQ(target.MacroCount(), 1);
  EXPECT_EQ(target.Macros(0), source.Macros(0));
}

} // namespace
