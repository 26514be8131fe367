/*
 * Drives the gutter through simulated clicks, commands and rendered frames of a real editor. The
 * fixture loads a text with nested braces and lays out three bands of fixed width, so the tests
 * can compute where a number, button or bookmark image lies. Clicks go to the viewport, and their
 * effect is read back from the folding, the bookmarks or the selection. Later steps in a test
 * often build on the folds, marks and text left by earlier ones, so their order matters.
 */
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include "syntax/znSyntTextSource.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

namespace zn {
namespace {

using namespace test;

// Lines: 0 a / 1 b / 2 c / 3 f { / 4 x / 5 { / 6 y / 7 } / 8 } / 9 z
const char* const kNested = "a\nb\nc\nf {\nx\n{\ny\n}\n}\nz";

struct EditorGutter : MemoTest
{
  TTestLexer t;

  void SetUp() override
  {
    // The base class has to run first, because the lines below already use the editor.
    MemoTest::SetUp();
    t.Pair("{", "}", "br");
    Memo->SetSyntaxAnalyzer(&t.lexer);
    SetText(QString::fromUtf8(kNested));
    Settle(Memo->Source());
    // Bookmarks, numbers and buttons side by side.
    TGutter& g = Memo->Gutter();
    g.Bands()->Clear();
    // Automatic sizing is off, so the widths stay 14 + 24 + 14 = 52. Bookmarks lie at x 0 to 13,
    // numbers at 14 to 37 and buttons from 38 on; the tests click at fixed x values that depend on
    // this.
    g.SetAutoSize(false);
    g.LineNumbers().SetAutoSize(false);
    g.LineStateDisplay().SetBand(-1);
    for (int w : {14, 24, 14})
      g.Bands()->Add()->SetWidth(w);
    g.LineNumbers().SetBand(1);
    g.SetExpBtnBand(2);
    g.SetWidth(52);
  }
  // The lexer is a member of this derived fixture and would be destroyed before the base's editor,
  // which still refers to it. The editor therefore goes first.
  void TearDown() override { Memo.reset(); }

  int LineTop(int line) { return Memo->CaretToClient({0, line}).y(); }
  QRect ButtonOf(int line)
  {
    const int top = LineTop(line);
    return Memo->Gutter().ExpandButtonRect(top, top + Memo->Layout().SubLineHeight(line, 0), Memo->ZoomedFont());
  }
  void Click(const QPoint& at, Qt::KeyboardModifiers mods = {})
  {
    QTest::mouseClick(Memo->viewport(), Qt::LeftButton, mods, at);
  }
  QImage Frame() { return Memo->viewport()->grab().toImage(); }
};

TEST_F(EditorGutter, TextAreaStartsRightOfTheGutter)
{
  ASSERT_TRUE(Memo->Gutter().LineNumbers().Visible());
  Memo->ExecCommand(smToggleLineNumbers);
  EXPECT_FALSE(Memo->Gutter().LineNumbers().Visible());
  // Hiding the numbers leaves their band in place, since the width is fixed; 2 pixels are added
  // for the separator.
  EXPECT_EQ(Memo->GutterWidth(), 52 + 2) << "with the separator";
  EXPECT_EQ(Memo->TextArea().left(), 52 + 2 + Memo->TextMargin());
  EXPECT_GE(Memo->CaretToClient({0, 0}).x(), 52);
  Memo->ExecCommand(smToggleLineNumbers);

  // Auto-sized numbers widen their band when the line count gains a digit.
  TLineNumbers& numbers = Memo->Gutter().LineNumbers();
  numbers.SetAutoSize(true);
  Memo->Gutter().SetAutoSize(true);
  Memo->SetCaretPos({0, 0});
  // The ten lines become eleven, so the first width is measured with two digits. Another 95 breaks
  // make 106 lines and three digits, and only the middle band grows.
  Memo->InsertText(QStringLiteral("\n"));
  const int narrow = Memo->Gutter().Bands()->Items(1)->Width();
  Memo->InsertText(QString(QStringLiteral("\n")).repeated(95));
  const int wide = Memo->Gutter().Bands()->Items(1)->Width();
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(Memo->TextArea().left(), 14 + wide + 14 + 2 + Memo->TextMargin());

  Memo->Gutter().SetVisible(false);
  EXPECT_EQ(Memo->TextArea().left(), Memo->TextMargin());
}

TEST_F(EditorGutter, ClicksOnButtonsFoldAndOnBookmarksFireTheirEvent)
{
  Click(ButtonOf(3).center());
  EXPECT_EQ(Memo->Folding().IndexOfHeader(3), 0) << "the button of a block start folds it";
  EXPECT_TRUE(Memo->Folding().IsHidden(4));
  Click(ButtonOf(3).center());
  EXPECT_EQ(Memo->Folding().Count(), 0) << "and again unfolds it";

  Click(ButtonOf(3).center(), Qt::ControlModifier);
  EXPECT_EQ(Memo->Folding().IndexOfHeader(3), -1) << "Ctrl leaves the block itself open";
  EXPECT_GE(Memo->Folding().IndexOfHeader(5), 0) << "and folds what is inside";

  int gutterClicks = 0, gutterLine = -1;
  Memo->OnGutterClick = [&](TCustomSyntaxMemo*, int line, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
    ++gutterClicks;
    gutterLine = line;
  };
  Click(QPoint(20, LineTop(1) + 2));
  EXPECT_EQ(Memo->Folding().Count(), 1) << "a click beside the buttons folds nothing";
  EXPECT_EQ(gutterClicks, 1);
  EXPECT_EQ(gutterLine, 1);

  Memo->SetCaretPos({0, 2});
  Memo->ExecCommand(smToggleBookmark3);
  ASSERT_EQ(Memo->Bookmarks().Count(), 1);
  int clicked = -1;
  Memo->Bookmarks().Items(0)->OnClick = [&](TCustomGutterObject*, int line) { clicked = line; };
  // x = 5 and half the row height hit the bookmark's image. Its own handler takes the click, and
  // the general gutter handler is not called again.
  Click(QPoint(5, LineTop(2) + Memo->Layout().SubLineHeight(2, 0) / 2));
  EXPECT_EQ(clicked, 2);
  EXPECT_EQ(gutterClicks, 1) << "the image took the click";

  Memo->Gutter().SetMouseMoveCaret(true);
  Click(QPoint(20, LineTop(1) + 2));
  // LineStart counts from 1 and SelStart from 0, hence the subtraction.
  EXPECT_EQ(Memo->SelStart(), Memo->Lines().LineStart(1) - 1) << "a click on the number selects the line";
  EXPECT_TRUE(Memo->SelText().startsWith(QStringLiteral("b")));

  // Dragging down the gutter extends the selection by whole lines.
  QTest::mousePress(Memo->viewport(), Qt::LeftButton, {}, QPoint(20, LineTop(1) + 2));
  QMouseEvent move(QEvent::MouseMove, QPointF(20, LineTop(4) + 2), Memo->viewport()->mapToGlobal(QPointF(20, LineTop(4) + 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Memo->viewport(), &move);
  QTest::mouseRelease(Memo->viewport(), Qt::LeftButton, {}, QPoint(20, LineTop(4) + 2));
  EXPECT_EQ(Memo->SelStart(), Memo->Lines().LineStart(1) - 1);
  EXPECT_EQ(Memo->SelStart() + Memo->SelLength(), Memo->Lines().LineStart(5) - 1);
}

TEST_F(EditorGutter, BookmarksAndMarkersFollowEdits)
{
  Memo->SetCaretPos({1, 5});
  Memo->ExecCommand(smToggleBookmark1);
  const int at = Memo->CaretStrPos();
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), at);
  EXPECT_FALSE(Memo->IsCommandEnabled(smGotoBookmark2, nullptr));
  Memo->ExecCommand(smDropMarker);

  Memo->SetCaretPos({0, 0});
  Memo->InsertText(QStringLiteral("one\ntwo\n"));
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), at + 8);
  EXPECT_EQ(Memo->Bookmarks().Find(1)->Line(), 7);
  Memo->ExecCommand(smGotoBookmark1);
  EXPECT_EQ(Memo->CaretStrPos(), at + 8);

  Memo->SetCaretPos({0, 0});
  ASSERT_TRUE(Memo->IsCommandEnabled(smCollectMarker, nullptr));
  Memo->ExecCommand(smCollectMarker);
  EXPECT_EQ(Memo->CaretPos(), (TPoint{1, 7})) << "the marker moved with the inserted lines";
  EXPECT_FALSE(Memo->IsCommandEnabled(smCollectMarker, nullptr));

  // Deleting the text around the bookmark takes it along, unless the
  // deletion is refused; then it stays at the deletion point.
  int refused = 0;
  // The first request is refused and later ones are allowed. Setting the counter back to 0 below
  // makes the next request a refused one again.
  Memo->Bookmarks().OnDeleteBookmark = [&](TBookmarks*, TBookmark*, bool& allow) { allow = ++refused > 1; };
  const int from = Memo->Lines().LineStart(6) - 1;
  Memo->SetSelection(from, Memo->Lines().LineStart(9) - 1 - from);
  Memo->ClearSelection();
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), from);
  EXPECT_EQ(Memo->Bookmarks().Find(1)->Line(), 6);
  Memo->SetSelection(from, 2);
  Memo->ClearSelection();
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), from) << "a deletion starting at the bookmark leaves it";
  // Starting one character earlier puts the bookmark inside the deleted text, and this time the
  // handler allows its removal.
  Memo->SetSelection(from - 1, 2);
  Memo->ClearSelection();
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), -1) << "deleted with its text";

  Memo->SetCaretPos({0, 6});
  Memo->ExecCommand(smToggleBookmark1);
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), Memo->CaretStrPos());
  Memo->SetCaretPos({1, 6});
  refused = 0;
  Memo->ExecCommand(smToggleBookmark1);
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), Memo->CaretStrPos()) << "refused: moved to the caret";
  Memo->ExecCommand(smToggleBookmark1);
  EXPECT_EQ(Memo->Bookmarks().GetBookmark(1), -1) << "toggling on its line removes it";
}

TEST_F(EditorGutter, StateFilesAndLoadingReachTheEditorsOwnMarks)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Memo->SetCaretPos({0, 2});
  Memo->ExecCommand(smToggleBookmark4);
  Memo->Folding().ToggleCollapse(3);
  Memo->SetDisableFolding(true);
  Memo->SetSaveState(ssoBookmarks | ssoDisableFolding);
  Memo->SaveStateFile(dir.filePath(QStringLiteral("a.esi")));

  TSyntaxMemo other;
  // The state file is loaded after the same text is in place, so that the bookmark's position
  // exists in the second editor.
  other.SetText(Memo->Text());
  other.SetSaveState(ssoBookmarks | ssoDisableFolding);
  other.LoadStateFile(dir.filePath(QStringLiteral("a.esi")));
  EXPECT_EQ(other.Bookmarks().GetBookmark(4), Memo->Bookmarks().GetBookmark(4));
  EXPECT_TRUE(other.DisableFolding());

  const QString file = dir.filePath(QStringLiteral("b.txt"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("x\ny\n");
  // Closing writes the buffered bytes out before the editor reads the file.
  out.close();
  Memo->SetDisableFolding(false);
  Memo->LoadFromFile(file);
  EXPECT_EQ(Memo->Bookmarks().Count(), 0) << "a loaded document starts without bookmarks";
  EXPECT_EQ(Memo->Folding().Count(), 0);
}

TEST_F(EditorGutter, PaintsNumbersAndButtons)
{
  const QImage before = Frame();
  const QRect numbers(14, LineTop(0), 24, Memo->Layout().SubLineHeight(0, 0));
  // A pixel near the band's corner serves as the background colour; any pixel that differs from it
  // counts as drawn.
  const QColor face = before.pixelColor(numbers.left() + 1, numbers.top() + 1);
  auto inked = [](const QImage& image, const QRect& r, const QColor& bg) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += image.pixelColor(x, y) != bg;
    return n;
  };
  EXPECT_GT(inked(before, numbers, face), 0) << "line 1's number is drawn";
  EXPECT_EQ(inked(before, ButtonOf(1), face), 0) << "no button where no block starts";
  const QImage open = before.copy(ButtonOf(3));
  EXPECT_GT(inked(before, ButtonOf(3), face), 0) << "the expanded block's button";

  Memo->Folding().ToggleCollapse(3);
  const QImage after = Frame();
  EXPECT_NE(after.copy(ButtonOf(3)), open) << "the collapsed block's button differs";
  const QRect below(14, LineTop(9), 24, Memo->Layout().SubLineHeight(9, 0));
  EXPECT_NE(after.copy(below), before.copy(below)) << "line 10's number moved up under the header";
}

} // namespace
} // namespace zn
