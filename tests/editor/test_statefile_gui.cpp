// The editor state file beside a document, and loading and saving the
// document through the editor.
#include "znMemoFixture.h"
#include "editor/znStateFile.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoMarks.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znUserRanges.h"
#include "platform/znErrors.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zn;
using namespace zn::test;

namespace {

// Bookmarks, markers and the folding switch as the gutter would keep them.
class TDocMarks : public ISyntMemoDocMarks
{
public:
  void ClearDocumentMarks() override
  {
    // -1 marks an unset bookmark, since 0 is a real position at the start of the text.
    Bookmarks.fill(-1);
    MarkerStack.clear();
    // Lets a test tell a load that reset the document, which counts 1, from a failed one, which
    // must leave 0.
    ++Cleared;
  }
  // The index is not checked; it has to lie in 0 to 9, the size of the array.
  int Bookmark(int Index) const override { return Bookmarks[size_t(Index)]; }
  void SetBookmark(int Index, int Pos) override { Bookmarks[size_t(Index)] = Pos; }
  std::vector<TMarkerRecord> Markers() const override { return MarkerStack; }
  void ClearMarkers() override { MarkerStack.clear(); }
  void PushMarker(const TMarkerRecord& Marker) override { MarkerStack.push_back(Marker); }
  // The field holds the disable switch itself, so true here means that folding is off.
  bool DisableFolding() const override { return Folding; }
  void SetDisableFolding(bool Value) override { Folding = Value; }

  std::array<int, 10> Bookmarks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<TMarkerRecord> MarkerStack;
  bool Folding = false;
  int Cleared = 0;
};

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of the test stopping here.
QByteArray ReadAll(const QString& name)
{
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open leaves only this helper, not the calling test. The file is closed when f goes out
// of scope, so the bytes are there for the next reader.
void WriteAll(const QString& name, const QByteArray& bytes)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Gives each test an editor with recording marks, a temporary folder and a list of reported
// errors. State file problems arrive in that list, while failed document loads and saves throw.
class StateFile : public MemoTest
{
protected:
  void SetUp() override
  {
    MemoTest::SetUp();
    ASSERT_TRUE(Dir.isValid());
    auto marks = std::make_unique<TDocMarks>();
    // The plain pointer is taken before ownership moves to the editor. It is good only while the
    // editor keeps these marks, so a test that sets others must stop using it.
    Marks = marks.get();
    Memo->SetDocumentMarks(std::move(marks));
    Errors.clear();
    // The provider captures this fixture, so the one it replaces is kept and put back in TearDown.
    FOldErrors = SetErrorProvider([this](const QString& m) { Errors.push_back(m); });
  }
  void TearDown() override
  {
    // Without this the provider would go on pointing at a fixture that no longer exists.
    SetErrorProvider(FOldErrors);
    MemoTest::TearDown();
  }
  QString Path(const char* name) const { return Dir.filePath(QLatin1String(name)); }

  QTemporaryDir Dir;
  TDocMarks* Marks = nullptr;
  std::vector<QString> Errors;

private:
  TErrorProvider FOldErrors;
};

// The two automatic switches are left out on purpose of the name: with these options alone the
// tests call SaveStateFile and LoadStateFile themselves, and a test that wants them to follow the
// document adds ssoAutoSave or ssoAutoLoad.
const TSaveStateOptions kAllParts = ssoCaretPos | ssoSelection | ssoUserRanges | ssoWordWrap | ssoNonPrinted |
                                    ssoDisableFolding | ssoScrollPos | ssoMarkers | ssoBookmarks;

} // namespace

TEST(UserRangeRecord, EncodesAndDecodesEveryField)
{
  TUserRangeRecord r;
  r.StartPos = 10;
  r.EndPos = 20;
  r.Flags = TUserRangeRecord::kBottom | TUserRangeRecord::kCollapsable;
  r.Style = QStringLiteral("Comment");
  // The order is start, end, flags, style, line break colour and tag. The two flags combine to 6,
  // and the last two numbers are the defaults of a record where neither was set.
  EXPECT_EQ(EncodeUserRange(r), QStringLiteral("10;20;6;\"Comment\";16711680;0"));

  // The style holds both the quote and the field separator, so it survives only if the quotes are
  // escaped and the semicolon inside them does not end the field.
  r.Style = QStringLiteral("a \"b\"; c");
  r.Tag = -7;
  const TUserRangeRecord back = DecodeUserRange(EncodeUserRange(r));
  EXPECT_EQ(back.FieldCount, 6);
  EXPECT_EQ(back.Style, r.Style);
  EXPECT_EQ(back.Tag, -7);
  EXPECT_EQ(back.LineBreakColor, 16711680);
}

// FieldCount tells the caller how many leading fields can be used; what follows the first bad one
// is not read, even if it is well formed.
TEST(UserRangeRecord, ReadingStopsAtTheFirstBadField)
{
  // In 5;9;z;"S" the flags are no number, so the count stops at 2 although a good style follows. A
  // style may come without quotes or with the closing quote gone and still counts, and a seventh
  // field is ignored.
  const struct
  {
    const char* Value;
    int Fields;
  } cases[] = {
    {"", 0}, {"x;2", 0}, {"5", 1}, {"5;9;z;\"S\"", 2}, {"5;9;1", 3}, {"5;9;1;\"S\"", 4}, {"5;9;1;\"unclosed", 4},
    {"5;9;1;S;12", 5}, {"5;9;1;\"S\";12;q", 5}, {"5;9;1;\"S\";12;3;extra", 6},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecodeUserRange(QString::fromLatin1(c.Value)).FieldCount, c.Fields) << c.Value;
  EXPECT_EQ(DecodeUserRange(QStringLiteral("5;9;1;\"S\";12;3;extra")).Tag, 3);
}

TEST_F(StateFile, EveryPartRoundTrips)
{
  SetText(QStringLiteral("alpha beta\ngamma delta\nepsilon\nzeta eta theta\n").repeated(30));
  Memo->SetSaveState(kAllParts);
  Memo->UserRanges()->AddUserRange(3, 40, lbbTop, QStringLiteral("My \"style\""), true)->SetTag(9);
  Memo->UserRanges()->AddUserRange(50, 52, lbbBottom | lbbTop, QString(), false)->SetHighlightLines(true);
  Memo->UserRanges()->Items(1)->SetLineBreakColor(255);
  Memo->SetCaretPos({4, 2});
  // Position 12 lies in the second line, as alpha beta and its line break take 0 to 10.
  Memo->SetSelection(12, 9, true);
  Memo->SetWordWrap(true);
  Memo->SetTopLine(5);
  SyntMemoPainter(*Memo)->NonPrinted()->SetVisible(true);
  Marks->Folding = true;
  Marks->MarkerStack = {{5, 5, 0, 0, 0}, {30, 7, 2, 1, 3}};
  Marks->Bookmarks[3] = 17;
  // A bookmark at position 0 must come back as set and not be taken for an empty one.
  Marks->Bookmarks[9] = 0;
  Memo->SaveStateFile(Path("a.esi"));
  // Saving reports a failure through the provider and does not throw, so the list has to be looked
  // at.
  ASSERT_TRUE(Errors.empty());

  TSyntaxMemo other;
  auto otherMarks = std::make_unique<TDocMarks>();
  // The reference is taken before the marks are handed over, since the unique pointer is empty
  // afterwards.
  TDocMarks& om = *otherMarks;
  other.SetDocumentMarks(std::move(otherMarks));
  // The text goes in before the state: loaded positions are held to the text, and in an empty
  // editor they would collapse.
  other.SetText(Memo->Text());
  other.SetSaveState(kAllParts);
  other.LoadStateFile(Path("a.esi"));

  ASSERT_EQ(other.UserRanges()->Count(), 2);
  const TUserRange* r = other.UserRanges()->Items(0);
  EXPECT_EQ(r->StartPos(), 3);
  EXPECT_EQ(r->EndPos(), 40);
  EXPECT_EQ(r->Style(), QStringLiteral("My \"style\""));
  EXPECT_EQ(r->LineBreaks(), TLineBreakBound(lbbTop));
  EXPECT_TRUE(r->Collapsable());
  EXPECT_EQ(r->Tag(), 9);
  const TUserRange* r2 = other.UserRanges()->Items(1);
  EXPECT_TRUE(r2->HighlightLines());
  EXPECT_EQ(r2->LineBreakColor(), 255);
  EXPECT_EQ(r2->LineBreaks(), lbbTop | lbbBottom);
  EXPECT_EQ(other.SelStart(), 12);
  EXPECT_EQ(other.SelLength(), 9);
  // Compared with the first editor's caret and not with {4, 2}, so the check holds whether or not
  // setting the selection moved it.
  EXPECT_EQ(other.CaretPos(), Memo->CaretPos());
  EXPECT_TRUE(other.WordWrap());
  EXPECT_TRUE(SyntMemoPainter(other)->NonPrinted()->Visible());
  EXPECT_EQ(other.TopLine(), 5);
  EXPECT_TRUE(om.Folding);
  EXPECT_EQ(om.MarkerStack, Marks->MarkerStack);
  EXPECT_EQ(om.Bookmarks, Marks->Bookmarks);
}

TEST_F(StateFile, OnlyTheChosenKeysAreWrittenAndOtherSectionsStay)
{
  SetText(QStringLiteral("one\ntwo\nthree"));
  // The file already has a foreign section, which must survive, and two keys in the editor's
  // section that the options below do not choose.
  WriteAll(Path("doc.esi"), "[Mine]\nkeep=1\n[Editor]\nWordWrap=1\nSelStart=3\n");
  Memo->SetSaveState(ssoAutoSave | ssoCaretPos);
  Memo->SetCaretPos({1, 1});
  // With ssoAutoSave, saving doc.txt also writes doc.esi beside it: the same base name with the
  // state file's extension.
  Memo->SaveToFile(Path("doc.txt"));
  const TIniFile ini(Path("doc.esi"));
  // WordWrap and SelStart are gone: the editor's section is replaced as a whole, not merged with
  // its old keys.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Editor")), QStringList({"CaretPosX", "CaretPosY"}));
  // The default -1 cannot be mistaken for a stored caret line.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Editor"), QStringLiteral("CaretPosY"), -1), 1);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Mine"), QStringLiteral("keep"), QString()), QStringLiteral("1"));
}

TEST_F(StateFile, AutoLoadSkipsStateFilesAndAPartialFileChangesOnlyWhatItHolds)
{
  WriteAll(Path("a.esi"), "[Editor]\nCaretPosX=2\nCaretPosY=1\n");
  WriteAll(Path("a.txt"), "first\nsecond\nthird\n");
  Memo->SetSaveState(ssoAutoLoad | kAllParts);
  // The switch and the word wrap are turned on here because the state file names neither, so both
  // must still be on after the load.
  Marks->Folding = true;
  Memo->SetWordWrap(true);
  Memo->LoadFromFile(Path("a.txt"));
  EXPECT_EQ(Memo->CaretPos(), (TPoint{2, 1}));
  EXPECT_TRUE(Memo->WordWrap());
  EXPECT_TRUE(Marks->Folding);
  // Loading the document clears the marks once, and applying the state file afterwards does not
  // clear them again.
  EXPECT_EQ(Marks->Cleared, 1);

  // Loading the state file itself as a document does not apply it.
  Memo->LoadFromFile(Path("a.esi"));
  // The file's own text has room for {2, 1}, so a caret there would show that the state had been
  // applied.
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0}));
}

TEST_F(StateFile, ScrollPosYIsReadOnlyWithWordWrap)
{
  SetText(QStringLiteral("x\n").repeated(200));
  Memo->SetSaveState(ssoScrollPos | ssoWordWrap);
  // TopLine and ScrollPosY contradict each other on purpose. Without word wrap the line number
  // decides and 40 is ignored.
  WriteAll(Path("s.esi"), "[Editor]\nWordWrap=0\nTopLine=4\nScrollPosX=0\nScrollPosY=40\n");
  Memo->LoadStateFile(Path("s.esi"));
  EXPECT_EQ(Memo->TopLine(), 4);
  // Now wrapping is on, and the scroll position is taken instead of the line number.
  WriteAll(Path("s.esi"), "[Editor]\nWordWrap=1\nTopLine=4\nScrollPosY=40\n");
  Memo->LoadStateFile(Path("s.esi"));
  EXPECT_EQ(Memo->ScrollPosY(), 40);
}

TEST_F(StateFile, ColumnBlockOnlyWhenColumnModeIsAllowed)
{
  SetText(QStringLiteral("abcdef\nghijkl\nmnopqr"));
  Memo->SetSaveState(ssoSelection);
  // The file describes the selection twice, as a column block in mode 2 and as the plain stretch
  // from 4 with length 5, so there is something to fall back on.
  WriteAll(Path("c.esi"),
           "[Editor]\nSelectMode=2\nSelRect_Left=1\nSelRect_Top=0\nSelRect_Right=3\nSelRect_Bottom=2\nSelStart=4\nSelLength=5\n");
  RemoveOptions(soEnableBlockSel);
  Memo->LoadStateFile(Path("c.esi"));
  EXPECT_NE(Memo->SelectMode(), msColumn);
  // With column mode off the rectangle is skipped and the plain stretch is used.
  EXPECT_EQ(Memo->SelStart(), 4);
  EXPECT_EQ(Memo->SelLength(), 5);

  AddOptions(soEnableBlockSel);
  Memo->LoadStateFile(Path("c.esi"));
  EXPECT_EQ(Memo->SelectMode(), msColumn);
  EXPECT_EQ(Memo->SelRect(), (TRect{1, 0, 3, 2}));
}

TEST_F(StateFile, DamagedValuesAreHeldToTheTextOrLeftOut)
{
  SetText(QStringLiteral("short text\nline two"));
  Memo->SetSaveState(kAllParts);
  // The file has no entry for this bookmark, so loading the section has to remove it.
  Marks->Bookmarks[2] = 4;
  // The text is 10 + 1 + 8 = 19 characters long, and the values fall outside it, are no numbers or
  // lack fields. Marker 0 has three fields and marker 2 holds letters, so only marker 1 is kept,
  // its position 500 cut to 19. Range 1 starts behind the text and covers nothing, ranges 2 and 4
  // lack an end, and range 3 is cut from -50 to 0.
  WriteAll(Path("bad.esi"), "[Editor]\nCaretPosX=-5\nCaretPosY=99999\nSelectMode=77\nSelStart=-3\nSelLength=2000000000\n"
                            "TopLine=1000000\nScrollPosX=-9\n"
                            "[Markers]\n0=1;2;3\n1=500;0;999;0;99\n2=a;b;c;d;e\n"
                            "[Bookmarks]\nBookmark0=3\nBookmark1=100000\nBookmark4=zz\n"
                            "[USER_RANGES]\n0=2;5;0;\"\";0;0\n1=100;900000;0\n2=7\n3=-50;4;15;\"S\";1;1\n4=garbage\n");
  Memo->LoadStateFile(Path("bad.esi"));
  // Bad values inside a readable file are not reported; only a file that cannot be read or written
  // is.
  EXPECT_TRUE(Errors.empty());
  const int length = Memo->TextLength();
  EXPECT_GE(Memo->SelStart(), 0);
  EXPECT_LE(Memo->SelStart() + Memo->SelLength(), length);
  EXPECT_LE(Memo->CaretPos().Y, Memo->LineCount() - 1);
  EXPECT_LE(Memo->TopLine(), Memo->LineCount() - 1);
  ASSERT_EQ(Marks->MarkerStack.size(), 1u);
  EXPECT_EQ(Marks->MarkerStack[0].Pos, length);
  EXPECT_LE(Marks->MarkerStack[0].CaretY, Memo->LineCount() - 1);
  EXPECT_EQ(Marks->Bookmarks[0], 3);
  EXPECT_EQ(Marks->Bookmarks[1], -1);
  EXPECT_EQ(Marks->Bookmarks[2], -1); // absent: deleted
  EXPECT_EQ(Marks->Bookmarks[4], -1);
  // Only the ranges that still cover text are kept, held to the text.
  ASSERT_EQ(Memo->UserRanges()->Count(), 2);
  EXPECT_EQ(Memo->UserRanges()->Items(0)->StartPos(), 2);
  EXPECT_EQ(Memo->UserRanges()->Items(0)->EndPos(), 5);
  EXPECT_EQ(Memo->UserRanges()->Items(1)->StartPos(), 0);
  EXPECT_EQ(Memo->UserRanges()->Items(1)->EndPos(), 4);
  // The flags 15 of range 3 include line highlighting, which is kept although its start had to be
  // moved.
  EXPECT_TRUE(Memo->UserRanges()->Items(1)->HighlightLines());
}

TEST_F(StateFile, AnUnreadableFileIsReportedAndTheDocumentStays)
{
  SetText(QStringLiteral("text"));
  Memo->SetSaveState(kAllParts);
  const QString dirAsFile = Path("sub.esi");
  // A folder under the state file's name makes both reading and writing fail.
  ASSERT_TRUE(QDir().mkpath(dirAsFile));
  Memo->LoadStateFile(dirAsFile);
  Memo->SaveStateFile(dirAsFile);
  EXPECT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Text(), QStringLiteral("text"));
  // A missing state file is the normal case for a document that never had one, so the error count
  // stays at 2.
  Memo->LoadStateFile(Path("missing.esi"));
  EXPECT_EQ(Errors.size(), 2u);
}

using MemoFiles = StateFile;

// The suite is another name for the same fixture, so the marks and the error list are at hand here
// too.
TEST_F(MemoFiles, LoadingResetsTheDocumentState)
{
  WriteAll(Path("b.txt"), "new text\n");
  SetText(QStringLiteral("old\ntext"));
  Memo->UserRanges()->AddUserRange(0, 3, {}, QStringLiteral("S"), false);
  // The edit makes the text modified and gives it an undo step, so the checks below can see both
  // being reset.
  Memo->InsertText(QStringLiteral("x"));
  Memo->SetCaretPos({2, 1});
  Memo->LoadFromFile(Path("b.txt"));
  EXPECT_EQ(Text(), QStringLiteral("new text\n"));
  EXPECT_EQ(Memo->UserRanges()->Count(), 0);
  EXPECT_FALSE(Memo->Modified());
  EXPECT_FALSE(Memo->CanUndo());
  EXPECT_EQ(Memo->CaretPos(), (TPoint{0, 0}));
  EXPECT_EQ(Marks->Cleared, 1);
}

// The file has to be read before anything of the old document is given up. Text, undo history,
// ranges and marks must all outlive the exception.
TEST_F(MemoFiles, AFailedLoadLeavesTheDocumentAsItWas)
{
  SetText(QStringLiteral("kept"));
  Memo->UserRanges()->AddUserRange(0, 2, {}, QString(), false);
  Memo->SetCaretPos({4, 0});
  Memo->InsertText(QStringLiteral("!"));
  EXPECT_THROW(Memo->LoadFromFile(Path("does-not-exist.txt")), Exception);
  EXPECT_EQ(Text(), QStringLiteral("kept!"));
  EXPECT_TRUE(Memo->Modified());
  EXPECT_TRUE(Memo->CanUndo());
  EXPECT_EQ(Memo->UserRanges()->Count(), 1);
  EXPECT_EQ(Marks->Cleared, 0);
}

TEST_F(MemoFiles, SavingTrimsTrailingBlanksUndoablyWithUndoAfterSave)
{
  AddOptions(soUndoAfterSave);
  // No-break spaces are text, not blanks to trim, even behind blanks.
  SetText(QString::fromUtf16(u"a  \nb\t \nc\u00a0 \nd \u202f"));
  Memo->Lines().SetTextFormat(tfUtf8);
  // Without the signature the file holds just the encoded text, which allows the byte by byte
  // comparison below.
  Memo->Lines().SetNoSignature(true);
  Memo->SaveToFile(Path("t.txt"));
  // The third line loses only the ordinary space behind its no-break space. In the last line the
  // space stays, because a no-break space follows it and it is therefore not trailing.
  EXPECT_EQ(ReadAll(Path("t.txt")), QByteArray("a\nb\nc\xC2\xA0\nd \xE2\x80\xAF"));
  EXPECT_FALSE(Memo->Modified());
  ASSERT_TRUE(Memo->Undo());
  EXPECT_EQ(Text(), QString::fromUtf16(u"a  \nb\t \nc\u00a0 \nd \u202f"));
  // The undo brings back blanks that the saved file does not have, so the text counts as modified
  // again.
  EXPECT_TRUE(Memo->Modified());
}

TEST_F(MemoFiles, SavingWithoutUndoAfterSaveClearsTheHistory)
{
  SetText(QStringLiteral("a  \nb"));
  Memo->SetCaretPos({1, 1});
  Memo->InsertText(QStringLiteral("z"));
  Memo->SaveToFile(Path("t.txt"));
  EXPECT_EQ(ReadAll(Path("t.txt")), QByteArray("a\nbz"));
  EXPECT_FALSE(Memo->Modified());
  // Without soUndoAfterSave the save drops the history, both the typed z and the trimming.
  EXPECT_FALSE(Memo->CanUndo());

  AddOptions(soKeepTrailingBlanks);
  SetText(QStringLiteral("keep  "));
  Memo->SaveToFile(Path("k.txt"));
  EXPECT_EQ(ReadAll(Path("k.txt")), QByteArray("keep  "));
}

TEST_F(MemoFiles, AFailedSaveLosesNothing)
{
  // The plain pass comes first because the option, once added, stays on for the rest of the test.
  for (const bool undoAfterSave : {false, true}) {
    SCOPED_TRACE(undoAfterSave);
    if (undoAfterSave)
      AddOptions(soUndoAfterSave);
    WriteAll(Path("old.txt"), "old contents");
    SetText(QStringLiteral("new  \ntext "));
    Memo->SetCaretPos({4, 1});
    Memo->InsertText(QStringLiteral("!"));
    const QString before = Text();
    Memo->SetSaveState(ssoAutoSave | ssoCaretPos);
    // A folder cannot be replaced by a file.
    const QString target = Path("folder");
    ASSERT_TRUE(QDir().mkpath(target));
    EXPECT_THROW(Memo->SaveToFile(target), Exception);
    // Whatever trimming the save began must be taken back, so the blanks at the line ends are
    // there again.
    EXPECT_EQ(Text(), before);
    EXPECT_TRUE(Memo->Modified());
    // A single undo must remove the typed mark. A trimming step left behind by the failed save
    // would be undone first and show up here.
    ASSERT_TRUE(Memo->Undo());
    EXPECT_EQ(Text(), QStringLiteral("new  \ntext "));
    // The state file is written only after the document itself was saved.
    EXPECT_FALSE(QFile::exists(Path("folder.esi")));
    EXPECT_EQ(ReadAll(Path("old.txt")), QByteArray("old contents"));
  }
}

TEST_F(MemoFiles, TrimmingWithoutUndoKeepsAChangedTextModified)
{
  SetText(QStringLiteral("x \ny"));
  Memo->SetCaretPos({0, 1});
  Memo->InsertText(QStringLiteral("q"));
  // False trims without recording a step, which also ends the undo history, but the typed q is
  // still unsaved and the text has to stay modified.
  Memo->TrimTrailingBlanks(false);
  EXPECT_EQ(Text(), QStringLiteral("x\nqy"));
  EXPECT_FALSE(Memo->CanUndo());
  EXPECT_TRUE(Memo->Modified());

  Memo->TrimTrailingBlanks(true);
  SetText(QStringLiteral("p \t"));
  // True records the trimming, so one undo brings the blanks back.
  Memo->TrimTrailingBlanks(true);
  EXPECT_EQ(Text(), QStringLiteral("p"));
  ASSERT_TRUE(Memo->Undo());
  EXPECT_EQ(Text(), QStringLiteral("p \t"));
}

TEST_F(MemoFiles, ModifiedFalseWithUndoAfterSaveKeepsTheHistory)
{
  AddOptions(soUndoAfterSave);
  SetText(QStringLiteral("abc"));
  Memo->InsertText(QStringLiteral("1"));
  Memo->SetModified(false);
  EXPECT_FALSE(Memo->Modified());
  ASSERT_TRUE(Memo->Undo());
  // The unmodified point is the text with the 1 in it, and undoing moves away from that point.
  EXPECT_TRUE(Memo->Modified());

  RemoveOptions(soUndoAfterSave);
  Memo->SetModified(false);
  EXPECT_FALSE(Memo->CanUndo());
}

TEST_F(StateFile, GutterBookmarksAndMarkersRoundTripThroughTheSeam)
{
  SetText(QStringLiteral("0123456789\nabcdefghij\nklmnop"));
  TBookmarks bookmarks;
  TMarkers markers;
  // These marks work on the two local lists, so the results can be read there. They replace the
  // fixture's recording marks, which this test therefore leaves alone.
  Memo->SetDocumentMarks(std::make_unique<TGutterDocMarks>(bookmarks, markers));
  Memo->SetSaveState(ssoMarkers | ssoBookmarks | ssoDisableFolding);
  bookmarks.SetBookmark(1, 12);
  bookmarks.SetBookmark(7, 3);
  // The text position 13 matches the caret {2, 1}: the first line takes 11 characters with its
  // break, plus 2.
  markers.Drop({0, 1, {2, 1}, 13});
  Memo->SaveStateFile(Path("g.esi"));

  // Since the save one bookmark was removed, one added and the markers cleared. The load has to
  // restore the first, delete the second and bring the marker back.
  bookmarks.SetBookmark(1, -1);
  bookmarks.SetBookmark(4, 5);
  markers.Clear();
  Memo->LoadStateFile(Path("g.esi"));
  EXPECT_EQ(bookmarks.GetBookmark(1), 12);
  EXPECT_EQ(bookmarks.GetBookmark(7), 3);
  EXPECT_EQ(bookmarks.GetBookmark(4), -1);
  ASSERT_EQ(markers.Count(), 1);
  EXPECT_EQ(markers.Items(0).TextPos, 13);
  EXPECT_EQ(markers.Items(0).CaretPos, (TPoint{2, 1}));
  EXPECT_EQ(markers.Items(0).TopLine, 1);
  // Without folding the switch is written as off.
  EXPECT_FALSE(TIniFile(Path("g.esi")).ReadBool(QStringLiteral("Editor"), QStringLiteral("DisableFolding"), true));

  WriteAll(Path("g.txt"), "new");
  // No automatic loading is chosen, so this is the plain reset of a new document, passed on to the
  // real lists.
  Memo->LoadFromFile(Path("g.txt"));
  EXPECT_EQ(bookmarks.Count(), 0);
  EXPECT_EQ(markers.Count(), 0);
}

// A document saved and opened again through two real editors: their own
// bookmarks, markers, folding switch and user ranges come back from the
// state file beside it, and the collapsable range folds again. Collapsed
// blocks themselves are not part of the file.
TEST(EditorStateFile, ADocumentsMarksComeBackWithIt)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString doc = dir.filePath(QStringLiteral("doc.txt"));
  const TSaveStateOptions options = kAllParts | ssoAutoSave | ssoAutoLoad;
  TSyntaxMemo first;
  first.resize(400, 300);
  first.show();
  first.SetSaveState(options);
  first.SetText(QStringLiteral("a\nbb\nc\nd\ne\nf\ng\nh"));
  first.SetCaretPos({1, 1});
  first.ExecCommand(smToggleBookmark2);
  first.SetCaretPos({0, 6});
  first.ExecCommand(smDropMarker);
  first.UserRanges()->AddUserRange(first.CaretPosToStrPos({0, 2}), first.CaretPosToStrPos({0, 5}), lbbTop, QString(), true);
  // Collapsed while folding is still on, so that the second editor can show that the collapse
  // itself is not stored.
  ASSERT_TRUE(first.Folding().ToggleCollapse(2));
  first.SetDisableFolding(true);
  first.SaveToFile(doc);
  ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("doc.esi"))));

  TSyntaxMemo second;
  second.SetSaveState(options);
  second.LoadFromFile(doc);
  EXPECT_EQ(second.Bookmarks().GetBookmark(2), first.Bookmarks().GetBookmark(2));
  // The caret was at {1, 1}: a and its line break take 2 positions, plus 1 gives 3.
  EXPECT_EQ(second.Bookmarks().GetBookmark(2), 3);
  ASSERT_EQ(second.Markers().Count(), 1);
  EXPECT_EQ(second.Markers().Items(0).CaretPos, (TPoint{0, 6}));
  EXPECT_EQ(second.Markers().Items(0).TextPos, second.CaretPosToStrPos({0, 6}));
  EXPECT_TRUE(second.DisableFolding());
  ASSERT_EQ(second.UserRanges()->Count(), 1);
  EXPECT_EQ(second.UserRanges()->Items(0)->StartLine(), 2);
  EXPECT_EQ(second.UserRanges()->Items(0)->EndLine(), 4);
  EXPECT_EQ(second.UserRanges()->Items(0)->LineBreaks(), TLineBreakBound(lbbTop));
  // While folding is disabled there are no fold entries, although the collapsable range is already
  // back.
  EXPECT_EQ(second.Folding().Count(), 0);

  second.SetDisableFolding(false);
  EXPECT_EQ(second.Folding().GetFoldingState(2), fsStarts);
  EXPECT_TRUE(second.Folding().ToggleCollapse(2));
  EXPECT_TRUE(second.Folding().IsHidden(3));
}
