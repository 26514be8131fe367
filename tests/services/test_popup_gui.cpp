// Popups beside the caret: placement around an anchor, keys routed to the
// inner control while the editor keeps the focus, closing, code templates
// (lookup, list, expansion) and the character grid.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoMarkers.h"
#include "../syntax/znTestLexer.h"
#include "platform/znException.h"
#include "regex/znZRegExpr.h"
#include "services/znPopupCtrl.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntAnalRules.h"
#include "text/znMemoStrings.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace zn;

namespace {

// -- placement

struct PlacementCase
{
  const char* Name;
  QRect Anchor;
  TLayoutSide Side;
  QSize Wanted;
  TPopupConstraints Limits;
  // The width offered to the size callback. Below or above the anchor it runs from the anchor's
  // left edge to the monitor's right edge, beside the anchor it is the larger of the two sides. It
  // is never under the minimum of 150 passed by the test, and a maximum width caps it.
  int ExpectedLargest;
  QRect Expected;
};

TEST(PopupPlacement, PlacesFlipsAndShiftsWithinTheAnchorsMonitor)
{
  // Two monitors side by side; the second one is smaller.
  const std::vector<QRect> monitors{QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)};
  // Below means y + height of the anchor, so 100 + 15 gives 115. At 750 a popup of 100 would end
  // at 865, past 800, and goes to 750 - 100 = 650. One of 780 fits on neither side and stays below
  // at 765, uncut. At x 950 a width of 200 shifts left to 1000 - 200 = 800. In the constraints
  // case 150 caps the width and 120 raises the height from 100.
  const PlacementCase cases[] = {
    {"below fits", QRect(100, 100, 10, 15), lsBottom, QSize(200, 100), {}, 900, QRect(100, 115, 200, 100)},
    {"below overflows, room above", QRect(100, 750, 10, 15), lsBottom, QSize(200, 100), {}, 900,
     QRect(100, 650, 200, 100)},
    {"below overflows, no room above", QRect(100, 750, 10, 15), lsBottom, QSize(200, 780), {}, 900,
     QRect(100, 765, 200, 780)},
    {"above without room goes below", QRect(100, 50, 10, 15), lsTop, QSize(200, 100), {}, 900,
     QRect(100, 65, 200, 100)},
    {"above with room", QRect(100, 300, 10, 15), lsTop, QSize(200, 100), {}, 900, QRect(100, 200, 200, 100)},
    {"right edge shifts left", QRect(950, 100, 10, 15), lsBottom, QSize(200, 100), {}, 150,
     QRect(800, 115, 200, 100)},
    {"wider than the monitor starts at 0", QRect(950, 100, 10, 15), lsBottom, QSize(1200, 100), {}, 150,
     QRect(0, 115, 1200, 100)},
    {"right overflows, flips left", QRect(900, 100, 10, 15), lsRight, QSize(200, 100), {}, 900,
     QRect(700, 100, 200, 100)},
    {"left without room goes right", QRect(50, 100, 10, 15), lsLeft, QSize(200, 100), {}, 940,
     QRect(60, 100, 200, 100)},
    {"second monitor, bottom-right corner", QRect(1700, 550, 10, 15), lsBottom, QSize(200, 100), {}, 150,
     QRect(1600, 450, 200, 100)},
    {"constraints limit size and largest width", QRect(100, 100, 10, 15), lsBottom, QSize(200, 100),
     {0, 150, 120, 0}, 150, QRect(100, 115, 150, 120)},
    {"anchor off every monitor uses the screen", QRect(-5000, -5000, 10, 15), lsBottom, QSize(200, 100), {},
     6000, QRect(-5000, -4985, 200, 100)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // No case expects -1, so a callback that was never called shows up as a failure.
    int largest = -1;
    QRect out;
    ASSERT_TRUE(PlacePopupAround(c.Anchor, monitors, QSize(1000, 800), c.Side, 150, c.Limits,
                                 [&](int l) { largest = l; return c.Wanted; }, out));
    EXPECT_EQ(largest, c.ExpectedLargest);
    EXPECT_EQ(out, c.Expected);
  }
}

TEST(PopupPlacement, NoSizeFails)
{
  // A recognisable rectangle, to show that a refused placement leaves the output as it was.
  QRect out(1, 2, 3, 4);
  for (const QSize wanted : {QSize(0, 100), QSize(100, 0), QSize(-5, 10)})
    EXPECT_FALSE(PlacePopupAround(QRect(10, 10, 10, 15), {QRect(0, 0, 800, 600)}, QSize(800, 600), lsBottom, 150,
                                  {}, [&](int) { return wanted; }, out));
  EXPECT_EQ(out, QRect(1, 2, 3, 4));
}

// -- template expansion

struct ExpandCase
{
  const char* Name;
  QStringList Code;
  bool Advanced;
  int Indent;
  QString Text;
  // An offset into the expanded text, counting each line break as two characters, or -1 when no
  // mark was found. Markers uses the same counting.
  int CaretMark;
  std::vector<int> Markers;
};

TEST(TemplateExpansion, IndentsAndFindsTheMarks)
{
  // The indent goes before every line but the first, which continues the line the caret is on. In
  // the first case the mark lies at 5 for "begin", 2 for the break and 4 for the indent, which is
  // 11. In the marker case the second one lies after "ab", a break and one blank, at 5.
  const ExpandCase cases[] = {
    {"caret line indented", {"begin", "<caret>", "end"}, true, 4, "begin\r\n    \r\n    end", 11, {}},
    {"second caret stays text", {"a<caret>b<CARET>c"}, true, 0, "ab<CARET>c", 1, {}},
    {"tags ignore case", {"<Caret>x"}, true, 0, "x", 0, {}},
    {"unclosed caret tag is text", {"x<caret", "y"}, true, 2, "x<caret\r\n  y", -1, {}},
    {"markers noted", {"a<marker>b", "<marker>"}, true, 1, "ab\r\n ", -1, {1, 5}},
    {"pasted text is not scanned", {"(<paste>)"}, true, 0, "(<caret>)", -1, {}},
    {"bar is the plain caret mark", {"a|b"}, false, 0, "ab", 1, {}},
    {"only the first bar", {"if (|) {", "}|"}, false, 2, "if () {\r\n  }|", 4, {}},
    {"without a mark", {"x"}, false, 0, "x", -1, {}},
    {"plain ignores tags", {"<caret>"}, false, 0, "<caret>", -1, {}},
    {"no code", {}, true, 3, "", -1, {}},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The callback supplies the text for the paste tag. It returns a caret tag on purpose:
    // inserted text must stay text and not become a mark.
    const TExpandedTemplate e = ExpandTemplate(c.Code, c.Advanced, c.Indent, [] { return QStringLiteral("<caret>"); });
    EXPECT_EQ(e.Text, c.Text);
    EXPECT_EQ(e.CaretMark, c.CaretMark);
    EXPECT_EQ(e.Markers, c.Markers);
  }
}

TEST(TemplateExpansion, HugeBodyWithManyTags)
{
  QStringList code;
  // There is no paste tag in the body, so the empty callback passed below is enough. At this size,
  // scanning the whole text again for each tag would make the test run very long.
  for (int i = 0; i < 100000; ++i)
    code << QStringLiteral("x<marker><caret>");
  const TExpandedTemplate e = ExpandTemplate(code, true, 0, {});
  EXPECT_EQ(e.Markers.size(), 100000u);
  EXPECT_EQ(e.CaretMark, 1);
  // Every line keeps its x and, after the first, the text of the later carets.
  EXPECT_EQ(e.Text.size(), 100000 * 3 - 2 + 99999 * 7);
}

// -- popups on an editor

class TestTemplatePopup : public TTemplatePopup
{
public:
  qint64 Now = 100000;
  using TTemplatePopup::EditorKey;

protected:
  // Replaces the clock behind the type-ahead pause, so a test lets time pass by adding to Now and
  // does not have to wait.
  qint64 TickCount() const override { return Now; }
};

class Popups : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(Window.get());
    Memo = new TSyntaxMemo(Window.get());
    Other = new QLineEdit(Window.get());
    layout->addWidget(Memo);
    layout->addWidget(Other);
    Window->resize(600, 400);
    Window->show();
    // Without an active window the editor cannot hold the focus, and the focus checks of the tests
    // would mean nothing.
    QApplication::setActiveWindow(Window.get());
    Memo->setFocus();
    Templates = std::make_unique<TestTemplatePopup>();
    Templates->SetSyntMemo(Memo);
    // Tests refer to these by position: Items(1) is "if". The capitals in "FOR" let them check
    // that the lookup ignores case.
    AddTemplate("FOR", "for loop", {"for (|) {", "}"});
    AddTemplate("if", "if statement", {"if (|)"});
    AddTemplate("while", "while loop", {"while (|)"});
    Chars = std::make_unique<TznSelCharPopup>();
  }
  void TearDown() override
  {
    // The popups are bound to the editor, which belongs to the window, so they go first.
    Templates.reset();
    Chars.reset();
    Window.reset();
  }
  void AddTemplate(const char* name, const char* desc, const QStringList& code)
  {
    TCodeTemplate* t = Templates->Templates().Add();
    t->SetName(QLatin1String(name));
    t->SetDescription(QLatin1String(desc));
    for (const QString& line : code)
      t->Code()->Add(line);
  }
  // Sets the text directly, without key events, and puts the caret in the first line.
  void Type(const QString& text, int caretX)
  {
    Memo->SetText(text);
    Memo->SetCaretPos(TPoint{caretX, 0});
  }
  QString CurrentRow() const
  {
    return Templates->List()->RowText(Templates->List()->currentRow());
  }

  std::unique_ptr<QWidget> Window;
  TSyntaxMemo* Memo = nullptr;
  QLineEdit* Other = nullptr;
  std::unique_ptr<TestTemplatePopup> Templates;
  std::unique_ptr<TznSelCharPopup> Chars;
};

TEST_F(Popups, TemplateCommandByTheWordBeforeTheCaret)
{
  // A word equal to a template name is replaced at once, otherwise the list opens. In the first
  // case the word starts at column 2, so the second line of the template is indented by 2, and the
  // caret lands after "x for (", at 7. In the last case the caret has a letter to its right, so no
  // word is looked up and nothing is selected. CaretAfter is only read when no list opens.
  const struct
  {
    const char* Name;
    const char* Text;
    int CaretX;
    const char* After;
    int CaretAfter;
    bool ListOpens;
    const char* Selected;
  } cases[] = {
    {"whole name at the line end, any case", "x for", 5, "x for () {\r\n  }", 7, false, ""},
    {"whole name before a blank", "for z", 3, "for () {\r\n} z", 5, false, ""},
    {"part of a name opens the list", "fo", 2, "fo", 0, true, "fo"},
    {"inside a word no lookup", "forx", 3, "forx", 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Type(QLatin1String(c.Text), c.CaretX);
    Memo->ExecCommand(smCodeTemplate);
    EXPECT_EQ(Templates->IsShown(), c.ListOpens);
    EXPECT_EQ(Memo->SelText(), QLatin1String(c.Selected));
    EXPECT_EQ(Memo->Text(), QLatin1String(c.After));
    if (!c.ListOpens) {
      EXPECT_EQ(Memo->CaretStrPos(), c.CaretAfter);
    }
    // Closes without accepting, so the next case starts with a closed list.
    Templates->CloseUp(false);
  }
}

TEST_F(Popups, KeysReachTheListWhileTheEditorKeepsTheFocus)
{
  // Two blanks and no word, so nothing can be looked up and the list offers all three templates.
  Type(QStringLiteral("  "), 2);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  EXPECT_TRUE(Memo->hasFocus());
  EXPECT_FALSE(Templates->Container()->isActiveWindow());
  EXPECT_EQ(Templates->List()->count(), 3);
  EXPECT_EQ(CurrentRow(), QStringLiteral("FOR"));
  // Kept to prove that the arrow keys moved the row of the list and not the caret of the editor.
  const TPoint caret = Memo->CaretPos();
  QTest::keyClick(Memo, Qt::Key_Down);
  QTest::keyClick(Memo, Qt::Key_Down);
  EXPECT_EQ(CurrentRow(), QStringLiteral("while"));
  QTest::keyClick(Memo, Qt::Key_Up);
  EXPECT_EQ(CurrentRow(), QStringLiteral("if"));
  EXPECT_EQ(Memo->CaretPos(), caret);
  EXPECT_EQ(Memo->Text(), QStringLiteral("  "));
  QTest::keyClick(Memo, Qt::Key_Return);
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral("  if ()"));
  // The two blanks and "if (" come before the caret mark, which makes 6.
  EXPECT_EQ(Memo->CaretStrPos(), 6);
  EXPECT_TRUE(Memo->hasFocus());
}

TEST_F(Popups, EscapeClosesWithoutTheEditorSeeingIt)
{
  Type(QStringLiteral("fo"), 2);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  // The editor must not get this key too. Its text, including the selected word, stays as it was.
  QTest::keyClick(Memo, Qt::Key_Escape);
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral("fo"));
  EXPECT_TRUE(Memo->hasFocus());
}

TEST_F(Popups, ClosesOnFocusLossClickElsewhereAndEditorClick)
{
  // Three ways to lose the popup: the focus moves by code, a click lands in another control, or a
  // click lands in the editor itself, which keeps the focus.
  const std::function<void()> closers[] = {
    [&] { Other->setFocus(); },
    [&] { QTest::mouseClick(Other, Qt::LeftButton); },
    [&] { QTest::mouseClick(Memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); },
  };
  for (size_t i = 0; i < std::size(closers); ++i) {
    SCOPED_TRACE(i);
    // The closer before this one may have left the focus in the line edit, so each round takes it
    // back first.
    Memo->setFocus();
    Type(QStringLiteral("fo"), 2);
    Memo->ExecCommand(smCodeTemplate);
    ASSERT_TRUE(Templates->IsShown());
    closers[i]();
    EXPECT_FALSE(Templates->IsShown());
    EXPECT_EQ(Memo->Text(), QStringLiteral("fo"));
  }
}

TEST_F(Popups, FilteredListKeepsTheWordSelected)
{
  // With ctFiltered only the templates whose name begins with the word are listed, so "w" leaves
  // "while" alone.
  Templates->SetOptions(Templates->Options() | ctFiltered);
  Templates->SetSortType(ctsDescription);
  Type(QStringLiteral("w"), 1);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  EXPECT_EQ(Templates->List()->count(), 1);
  Templates->CloseUp(false);

  // No name begins with "xy": all templates, sorted by description.
  Type(QStringLiteral("xy"), 2);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  ASSERT_EQ(Templates->List()->count(), 3);
  // Sorted by description, the rows show the descriptions, where the other tests see the names.
  EXPECT_EQ(Templates->List()->RowText(0), QStringLiteral("for loop"));
  EXPECT_EQ(Templates->List()->RowText(2), QStringLiteral("while loop"));
  // End goes to the last row, "while loop". Accepting it replaces the word "xy", although no
  // template name matched it.
  QTest::keyClick(Memo, Qt::Key_End);
  QTest::keyClick(Memo, Qt::Key_Return);
  EXPECT_EQ(Memo->Text(), QStringLiteral("while ()"));
}

TEST_F(Popups, TypeAheadSelectsByPrefixAndRestartsAfterAPause)
{
  Type(QString(), 0);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  // The letters are collected in TypedText() and pick a row by its beginning. None of them reaches
  // the editor, whose text stays empty.
  QTest::keyClicks(Memo, QStringLiteral("wh"));
  EXPECT_EQ(Templates->TypedText(), QStringLiteral("wh"));
  EXPECT_EQ(CurrentRow(), QStringLiteral("while"));
  EXPECT_EQ(Memo->Text(), QString());
  // Moves the clock past the pause. The next letter then starts a new search, so the typed text is
  // "i" and not "whi".
  Templates->Now += 5000;
  QTest::keyClick(Memo, 'i');
  EXPECT_EQ(Templates->TypedText(), QStringLiteral("i"));
  EXPECT_EQ(CurrentRow(), QStringLiteral("if"));
  // Takes the last letter off the typed text. The list stays open even when nothing is left.
  QTest::keyClick(Memo, Qt::Key_Backspace);
  EXPECT_EQ(Templates->TypedText(), QString());
  EXPECT_TRUE(Templates->IsShown());
}

TEST_F(Popups, TemplateBeyondTheLineEndAndOwnEvent)
{
  Memo->SetOptionsEx(Memo->OptionsEx() | soUnlimitedCaretPos);
  Memo->SetText(QStringLiteral("ab"));
  Memo->SetCaretPos(TPoint{5, 0});
  // The rest only makes sense if the caret really stands three columns beyond the end of "ab".
  ASSERT_EQ(Memo->CaretPos().X, 5);
  Templates->InsertTemplate(*Templates->Templates().Items(1));
  // The gap is filled with three blanks before the template goes in. The caret then stands at 5
  // plus the 4 characters of "if (", which is 9.
  EXPECT_EQ(Memo->Text(), QStringLiteral("ab   if ()"));
  EXPECT_EQ(Memo->CaretStrPos(), 9);

  // The handler may change both the text and the caret mark. A mark of -1 puts the caret behind
  // the inserted text, here after all 7 characters of "[if ()]".
  Templates->OnBeforeInsertTemplate = [](TTemplatePopup*, QString& text, int& caret) {
    text = QStringLiteral("[") + text + QStringLiteral("]");
    caret = -1;
  };
  Memo->SetText(QString());
  Templates->InsertTemplate(*Templates->Templates().Items(1));
  EXPECT_EQ(Memo->Text(), QStringLiteral("[if ()]"));
  EXPECT_EQ(Memo->CaretStrPos(), 7);
}

TEST_F(Popups, NoTemplatesNoPopupAndInvalidDropDownCount)
{
  // The editor has no lexer here, so without its own templates the popup has nothing to offer. It
  // must then not open, nor select the word before the caret.
  Templates->SetOptions(Templates->Options() & ~TCodeTemplateOptions(ctIncludeOwn));
  Type(QStringLiteral("fo"), 2);
  Memo->ExecCommand(smCodeTemplate);
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_EQ(Memo->SelText(), QString());
  // Just outside the accepted range on either side. The refused values leave the count at 0, while
  // 100 is still taken below.
  for (const int bad : {-1, 101}) {
    EXPECT_THROW(Templates->SetDropDownCount(bad), Exception);
    EXPECT_EQ(Templates->DropDownCount(), 0);
  }
  Templates->SetDropDownCount(100);
  EXPECT_EQ(Templates->DropDownCount(), 100);
}

TEST_F(Popups, PopupAtACaretOutsideTheScreen)
{
  // Fixes the monitors, so that the result does not depend on the screen the test runs on.
  Templates->Monitors = [] { return std::vector<QRect>{QRect(0, 0, 800, 600)}; };
  Templates->Popup(QRect(-100000, 900000, 10, 15));
  ASSERT_TRUE(Templates->IsShown());
  // The anchor lies below the monitor, so the popup goes above it and its bottom meets the
  // anchor's top at 900000. The left edge stays at the anchor, however far outside that is.
  EXPECT_EQ(Templates->Container()->geometry().topLeft(), QPoint(-100000, 900000 - Templates->Container()->height()));
  Templates->CloseUp(false);
  Memo->SetText(QStringLiteral("x"));
  // A position far beyond the single line of text. It only has to open without failing.
  Templates->PopupAt(TPoint{400000, 300000});
  EXPECT_TRUE(Templates->IsShown());
}

TEST_F(Popups, CharacterGridInsertsTheCurrentCode)
{
  Chars->SetSyntMemo(Memo);
  Memo->SetText(QString());
  // In a read-only editor the command must not open the grid, since nothing could be inserted.
  Memo->SetReadOnly(true);
  Memo->ExecCommand(smSelCharacter);
  EXPECT_FALSE(Chars->IsShown());
  Memo->SetReadOnly(false);
  Memo->ExecCommand(smSelCharacter);
  ASSERT_TRUE(Chars->IsShown());
  EXPECT_TRUE(Memo->hasFocus());
  // Sixteen columns 16 wide with 15 lines between them, sixteen rows 18 high with 15 lines between
  // them, and the frame on both sides.
  EXPECT_EQ(Chars->Container()->size(),
            QSize(16 * 16 + 15, 18 * 16 + 15) + 2 * QSize(Chars->Container()->frameWidth(), Chars->Container()->frameWidth()));
  // Arrows move in the grid: to column 1 of row 4.
  QTest::keyClick(Memo, Qt::Key_Right);
  for (int i = 0; i < 4; ++i)
    QTest::keyClick(Memo, Qt::Key_Down);
  // Row 4 of 16 codes each, plus column 1: 4 * 16 + 1 = 65, which the hint shows as $41.
  EXPECT_EQ(Chars->CurrentCode(), 65);
  // Lets pending events run before the hint is looked at.
  QApplication::processEvents();
  EXPECT_EQ(Chars->ToolHint()->Text(), QStringLiteral("Char code: $41"));
  EXPECT_TRUE(Chars->ToolHint()->isVisible());
  // Other keys reach the editor; Space accepts.
  QTest::keyClick(Memo, 'z');
  EXPECT_TRUE(Chars->IsShown());
  QTest::keyClick(Memo, Qt::Key_Space);
  EXPECT_FALSE(Chars->IsShown());
  EXPECT_FALSE(Chars->ToolHint()->isVisible());
  // The "z" went into the editor while the grid was open, and Space put the character of code 65
  // after it without leaving a blank.
  EXPECT_EQ(Memo->Text(), QStringLiteral("zA"));

  // Every code inserts one real character, also where the narrow code
  // page has no single-byte character for it.
  for (const int code : {0x41, 0x80, 0xE9, 0xFF}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CharacterOfCode(code).size(), 1);
    EXPECT_NE(CharacterOfCode(code), QString(QChar::ReplacementCharacter));
  }
  EXPECT_EQ(CharacterOfCode(0x41), QStringLiteral("A"));
}

TEST_F(Popups, CharacterGridAsksBeforeMoving)
{
  Chars->SetSyntMemo(Memo);
  // Refuses every column from 2 on. Of the three steps to the right only the first is allowed, so
  // the current code stays 1.
  Chars->OnCanSelect = [](TznSelCharPopup*, int col, int, bool& can) { can = col < 2; };
  Memo->ExecCommand(smSelCharacter);
  ASSERT_TRUE(Chars->IsShown());
  for (int i = 0; i < 3; ++i)
    QTest::keyClick(Memo, Qt::Key_Right);
  EXPECT_EQ(Chars->CurrentCode(), 1);
  QTest::keyClick(Memo, Qt::Key_Escape);
  EXPECT_FALSE(Chars->IsShown());
  EXPECT_EQ(Memo->Text(), QString());
}

TEST_F(Popups, RebindingOrDestroyingTheEditorCloses)
{
  Type(QStringLiteral("fo"), 2);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  // Unbinding has to close the popup and take it out of the editor's plugin list, as the editor
  // lives on without it.
  Templates->SetSyntMemo(nullptr);
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_FALSE(Memo->Plugins().Contains(Templates.get()));

  Templates->SetSyntMemo(Memo);
  Memo->ExecCommand(smCodeTemplate);
  ASSERT_TRUE(Templates->IsShown());
  // The popup outlives the editor here. It must notice the destruction, close and drop its
  // pointer, or its later use would reach a dead object.
  delete Memo;
  Memo = nullptr;
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_EQ(Templates->SyntMemo(), nullptr);
}

} // namespace

namespace {

// The templates the shipped lexers bring: every one leaves the caret where
// the user goes on typing, and the word names them in an editor with that
// lexer.
TEST(ShippedTemplates, ExpandByTheirNames)
{
  // The text before the command is two blanks and the name, so later lines get an indent of 2.
  // Caret counts line breaks as two characters: in the Python case 11 for the first line, 2 for
  // the break and 6 for "  def " make 19.
  const struct
  {
    const char* Language;
    const char* Name;
    const char* Expected;
    int Caret;
  } cases[] = {
    {"C", "inc", "  #include \"\"", 12},
    {"Cpp", "ns", "  namespace  {\r\n  \r\n  } // namespace", 12},
    {"Python", "prop", "  @property\r\n  def (self):\r\n      return ", 19},
    {"JavaScript", "log", "  console.log();", 14},
    {"Pascal", "func", "  function (): ;\r\n  begin\r\n  end;", 11},
    {"HTML", "ul", "  <ul>\r\n    <li></li>\r\n  </ul>", 16},
  };
  // The directory comes from a macro set by the build, so the test reads the lexer files from the
  // source tree.
  const QDir lexers(QStringLiteral(ZN_LEXER_SOURCES));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    TSyntAnalyzer lexer;
    lexer.LoadFromFile(lexers.filePath(QLatin1String(c.Language) + QStringLiteral(".lcf")));
    const TCodeTemplates& templates = *lexer.CodeTemplates();
    EXPECT_GE(templates.Count(), 5);
    for (int i = 0; i < templates.Count(); ++i) {
      const TCodeTemplate& t = *templates.Items(i);
      SCOPED_TRACE(t.Name().toStdString());
      // The code is stored as one text, and ExpandTemplate() wants it as separate lines.
      const QStringList code = t.Code()->GetTextStr().split(QStringLiteral("\r\n"));
      // A mark of -1 would mean that the template leaves the caret at no chosen place. The
      // template's own Advanced flag decides whether tags or the plain bar are looked for.
      EXPECT_GE(ExpandTemplate(code, t.Advanced(), 0, {}).CaretMark, 0);
      EXPECT_FALSE(t.Description().isEmpty());
    }
    // The editor and the popup are declared after the lexer and so are destroyed before it, which
    // they need because the editor refers to it.
    TSyntaxMemo memo;
    TTemplatePopup popup;
    popup.SetSyntMemo(&memo);
    // The popup has no templates of its own here. It finds them through the lexer of its editor.
    memo.SetSyntaxAnalyzer(&lexer);
    memo.SetText(QStringLiteral("  ") + QLatin1String(c.Name));
    memo.SetCaretPos(TPoint{memo.LineLength(0), 0});
    memo.ExecCommand(smCodeTemplate);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(memo.Text(), QString::fromUtf8(c.Expected));
    EXPECT_EQ(memo.CaretStrPos(), c.Caret);
  }
}

} // namespace

namespace {

// -- the completion list

TEST(AutoCompleteFilter, KindsOfMatch)
{
  // Both strings are given in lower case, because folding the case is left to the caller.
  // afCharSeq wants the letters in order but allows gaps: "ce" is found in "encase" as c, then e,
  // while "ec" fails in "case" because no c follows the e. An empty filter lets an item pass, and
  // afNone ignores the filter.
  const struct
  {
    TAutoCompleteFilter Type;
    const char* Item;
    const char* Filter;
    bool Passes;
  } cases[] = {
    {afCmpStart, "textlength", "tex", true},   {afCmpStart, "context", "tex", false},
    {afCmpSubStr, "context", "tex", true},     {afCmpSubStr, "context", "txe", false},
    {afCharSeq, "caretend", "ce", true},       {afCharSeq, "encase", "ce", true},
    {afCharSeq, "case", "ec", false},          {afNone, "anything", "zz", true},
    {afCmpStart, "x", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Item) + " / " + c.Filter);
    EXPECT_EQ(AutoCompleteItemPasses(c.Type, QString::fromLatin1(c.Item), QString::fromLatin1(c.Filter)), c.Passes);
  }
}

class Completion : public Popups
{
protected:
  void SetUp() override
  {
    Popups::SetUp();
    Complete = std::make_unique<TAutoCompletePopup>();
    // Shares the editor with the template popup of the base fixture. The two answer to different
    // commands.
    Complete->SetSyntMemo(Memo);
    Complete->SetAutoSize(true);
    // Two items share the beginning "Text" and one differs after the first letter, so a few typed
    // letters lead to two, one or three rows.
    Complete->Items() << QStringLiteral("TextLength") << QStringLiteral("TextStart") << QStringLiteral("Top");
  }
  void TearDown() override
  {
    // Has to go before the base fixture destroys the window that holds the editor.
    Complete.reset();
    Popups::TearDown();
  }
  QStringList Rows() const
  {
    QStringList rows;
    for (int i = 0; i < Complete->List()->count(); ++i)
      rows << Complete->List()->RowText(i);
    return rows;
  }
  std::unique_ptr<TAutoCompletePopup> Complete;
};

TEST_F(Completion, TypingFiltersAndEnterReplacesTheWord)
{
  Type(QStringLiteral("x te"), 4);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  EXPECT_TRUE(Memo->hasFocus());
  EXPECT_EQ(Rows(), (QStringList{"TextLength", "TextStart"}));
  // The keys go into the editor as well as into the filter. The word grows from "te" to "texts",
  // which only "TextStart" begins with when case is ignored.
  QTest::keyClicks(Memo, QStringLiteral("xts"));
  EXPECT_EQ(Rows(), (QStringList{"TextStart"}));
  QTest::keyClick(Memo, Qt::Key_Backspace);
  EXPECT_EQ(Rows(), (QStringList{"TextLength", "TextStart"}));
  QTest::keyClick(Memo, Qt::Key_Down);
  // Replaces the whole typed word "text", not just the part typed since the list opened, and
  // brings in the item's own capitals.
  QTest::keyClick(Memo, Qt::Key_Return);
  EXPECT_FALSE(Complete->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral("x TextStart"));
}

// Typing the start string opens the list after the delay, for the word
// that starts there; moving the caret away in between cancels it.
// Beside a line hidden in a collapsed block the popup stands at the place
// itself (the line has no height); beside a shown line, below it.
TEST_F(Popups, ALineHiddenInAFoldHasNoHeight)
{
  test::TTestLexer lexer;
  lexer.Pair("{", "}", "braces");
  Memo->SetSyntaxAnalyzer(&lexer.lexer);
  Memo->SetText(QStringLiteral("{\n  a\n  b\n}\nafter"));
  // The fold should be in its final state when the positions are read, not somewhere on the way.
  Memo->Animation().Enabled = false;
  test::Settle(Memo->Source());
  ASSERT_TRUE(Memo->Folding().ToggleCollapse(0));
  ASSERT_TRUE(Memo->Folding().IsHidden(1));
  for (const int line : {1, 4}) {
    const TPoint p{0, line};
    Templates->PopupAt(p);
    ASSERT_TRUE(Templates->IsShown()) << line;
    const int anchorTop = Memo->viewport()->mapToGlobal(Memo->CaretToClient(p)).y();
    // The hidden line adds nothing to the top of the anchor, a shown one adds the height of its
    // first sub-line.
    const int below = line == 1 ? 0 : Memo->Layout().SubLineHeight(line, 0);
    EXPECT_EQ(Templates->Container()->geometry().top(), anchorTop + below) << line;
    Templates->CloseUp(false);
  }
  // The lexer is local to this test, but the editor lives until TearDown(), so the link is cut
  // before the lexer goes.
  Memo->SetSyntaxAnalyzer(nullptr);
}

TEST_F(Completion, TheStartStringOpensTheListByItself)
{
  // Makes "@" part of a word. Without this the word at the caret would not include it, and "@name"
  // could not be matched or replaced as a whole.
  Complete->OnCheckChar = [](TCustomAutoCompletePopup*, QChar c, bool& isWord) {
    if (c == u'@')
      isWord = true;
  };
  Complete->Items().clear();
  Complete->Items() << QStringLiteral("@name") << QStringLiteral("@page") << QStringLiteral("plain");
  Complete->SetStartString(QStringLiteral("@"));
  Complete->SetDelay(20);
  struct Case { const char* Typed; bool MoveAway; bool Shown; };
  // The second case types the start string but moves the caret before the delay is over, the third
  // never types it. Both must leave the list closed.
  for (const Case c : {Case{"see @", false, true}, Case{"see @", true, false}, Case{"see x", false, false}}) {
    Memo->SetText(QString());
    QTest::keyClicks(Memo, QString::fromLatin1(c.Typed));
    EXPECT_FALSE(Complete->IsShown()) << c.Typed << ": not before the delay";
    if (c.MoveAway)
      QTest::keyClick(Memo, Qt::Key_Home);
    // Five times the delay, longer on a busy machine for the list to come.
    QTest::qWait(100);
    // Waits up to 40 * 50 = 2000 ms more, but only where the list is expected. The cases that
    // expect none rely on the fixed wait above.
    for (int i = 0; c.Shown && i < 40 && !Complete->IsShown(); ++i)
      QTest::qWait(50);
    EXPECT_EQ(Complete->IsShown(), c.Shown) << c.Typed << c.MoveAway;
    if (c.Shown) {
      EXPECT_EQ(Rows(), (QStringList{"@name", "@page"}));
      QTest::keyClick(Memo, Qt::Key_Return);
      // The "@" already typed is part of the replaced word, so it is not doubled.
      EXPECT_EQ(Memo->Text(), QStringLiteral("see @name"));
    }
    Complete->CloseUp(false);
  }
}

TEST_F(Completion, SeparatorAcceptsAndFollowsAndTheWholeWordIsReplaced)
{
  // The caret between "TextLen" and "gth".
  Type(QStringLiteral("TextLengthy;"), 7);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  // Only the part before the caret, "TextLen", filters. The whole word "TextLengthy" would match
  // no item.
  EXPECT_EQ(Rows(), (QStringList{"TextLength"}));
  // The dot is not a word character, so it accepts the row and is then typed itself. The letters
  // behind the caret are replaced too, which leaves "TextLength" and the dot before the old
  // semicolon.
  QTest::keyClick(Memo, '.');
  EXPECT_FALSE(Complete->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral("TextLength.;"));
}

TEST_F(Completion, ClosesWhenTheWordIsCompleteOrTheCaretLeavesIt)
{
  Type(QStringLiteral("To"), 2);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  // The word now equals the item "Top", so there is nothing left to complete and the list closes
  // without a key to accept it.
  QTest::keyClick(Memo, 'p');
  EXPECT_FALSE(Complete->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral("Top"));

  Type(QStringLiteral(" T"), 2);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  // The first step puts the caret at column 1, the start of the word, which still counts as
  // inside. The second one goes to column 0 and out of it.
  QTest::keyClick(Memo, Qt::Key_Left);
  EXPECT_TRUE(Complete->IsShown());
  QTest::keyClick(Memo, Qt::Key_Left);
  EXPECT_FALSE(Complete->IsShown());
  EXPECT_EQ(Memo->Text(), QStringLiteral(" T"));
}

TEST_F(Completion, EmptyResultStaysOpenOnlyWithShowEmpty)
{
  Type(QStringLiteral("zz"), 2);
  Memo->ExecCommand(smAutoComplete);
  EXPECT_TRUE(Complete->IsShown());
  EXPECT_EQ(Complete->List()->count(), 0);
  Complete->CloseUp(false);
  // Takes away aoShowEmpty, so the same word that opened an empty list before now opens none.
  Complete->SetOptions(Complete->Options() & ~TAutoCompleteOptions(aoShowEmpty));
  Memo->ExecCommand(smAutoComplete);
  EXPECT_FALSE(Complete->IsShown());
}

TEST_F(Completion, ItemsFromTheEventAndAMillionOfThem)
{
  Complete->Items().clear();
  // The handler clears the list before filling it, so a second opening again ends with exactly a
  // million items.
  Complete->OnGetAutoCompleteList = [](TCustomAutoCompletePopup*, TPoint, QStringList& list, QStringList&) {
    list.clear();
    for (int i = 0; i < 1000000; ++i)
      list << QStringLiteral("w%1").arg(i);
  };
  Type(QStringLiteral("w99999"), 6);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  // The word itself and the ten numbers that add one digit to it, in the order of the items.
  const QStringList rows{"w99999", "w999990", "w999991", "w999992", "w999993", "w999994", "w999995",
                         "w999996", "w999997", "w999998", "w999999"};
  EXPECT_EQ(Rows(), rows);
  // Deleting a character widens the filter, typing it again narrows it.
  QTest::keyClick(Memo, Qt::Key_Backspace);
  ASSERT_TRUE(Complete->IsShown());
  // For "w9999": the item itself, ten with one more digit and a hundred with two more, 111 rows.
  EXPECT_EQ(Complete->List()->count(), 1 + 10 + 100);
  EXPECT_EQ(Complete->List()->RowText(1), QStringLiteral("w99990"));
  QTest::keyClick(Memo, '9');
  EXPECT_EQ(Rows(), rows);
  // A whole item typed closes the list.
  QTest::keyClick(Memo, '7');
  // "w999997" is a whole item. Closing also empties the rows, so none are left over from the last
  // filter.
  EXPECT_FALSE(Complete->IsShown());
  EXPECT_EQ(Complete->List()->count(), 0);
  QTest::keyClick(Memo, Qt::Key_Backspace);
  Complete->CloseUp(false);
  // Sorted, in reverse: the same rows the other way round.
  Complete->SetSortType(asItems_Desc);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  EXPECT_EQ(Complete->Items().size(), 1000000);
  // The shorter "w99999" sorts before the longer ones that begin with it, so the descending order
  // is the exact mirror of the rows above.
  QStringList reversed(rows.rbegin(), rows.rend());
  EXPECT_EQ(Rows(), reversed);
}


TEST(AutoCompleteSort, KeysAndDirections)
{
  // Both lists are sorted in step, so each row keeps its item and its display text together. In
  // the third case the keys are "z", "a" and, for want of a display item, "x3", which gives the
  // items the order x2, x3, x1.
  struct Case
  {
    TAutoCompleteSort Sort;
    QStringList Items, Display, SortedItems, SortedDisplay;
  };
  const Case cases[] = {
    {asItems, {"b", "C", "a"}, {"B", "c", "A"}, {"a", "b", "C"}, {"A", "B", "c"}},
    {asItems_Desc, {"b", "C", "a"}, {"B", "c", "A"}, {"C", "b", "a"}, {"c", "B", "A"}},
    // Fewer display items: the items beyond them are their own keys and
    // show themselves.
    {asDisplayItems, {"x1", "x2", "x3"}, {"z", "a"}, {"x2", "x3", "x1"}, {"a", "x3", "z"}},
    {asDisplayItems_Desc, {"x1", "x2", "x3"}, {"z", "a"}, {"x1", "x3", "x2"}, {"z", "x3", "a"}},
    // Slash pieces do not count; a backslash code does.
    {asDisplayText, {"1", "2", "3"}, {"/z/Bold", "Cherry", "Apple"}, {"3", "1", "2"},
     {"Apple", "/z/Bold", "Cherry"}},
    {asDisplayText_Desc, {"1", "2"}, {"/zz/Apple", "Bold"}, {"2", "1"}, {"Bold", "/zz/Apple"}},
    {asNone, {"b", "a"}, {}, {"b", "a"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Sort));
    // The sort works in place, so it gets copies and the table stays as it is.
    QStringList items = c.Items;
    QStringList display = c.Display;
    SortAutoCompleteItems(c.Sort, items, display);
    EXPECT_EQ(items, c.SortedItems);
    EXPECT_EQ(display, c.SortedDisplay);
  }
  // A piece between two slashes is dropped, a doubled slash stands for one slash, and a slash that
  // is never closed drops the rest of the text. Thus "/1/a/2/b" gives "ab", and "x/open" gives
  // "x".
  const struct { const char* In; const char* Out; } pieces[] = {
    {"/b/Bold", "Bold"}, {"a//b", "a/b"}, {"x/open", "x"}, {"\\S1\\Bold", "\\S1\\Bold"}, {"/1/a/2/b", "ab"},
  };
  for (const auto& p : pieces)
    EXPECT_EQ(DisplayTextWithoutSlashPieces(QString::fromLatin1(p.In)), QString::fromLatin1(p.Out)) << p.In;
}

TEST_F(Completion, SortTypeOrdersTheRowsAndTheOwnSortIsAsked)
{
  Complete->Items() = QStringList{"beta", "Alpha", "gamma"};
  Complete->SetSortType(asItems_Desc);
  // There is no word before the caret, so the filter is empty and all rows show in their sorted
  // order.
  Type(QStringLiteral(" "), 1);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  EXPECT_EQ(Rows(), (QStringList{"gamma", "beta", "Alpha"}));
  Complete->CloseUp(false);
  // The owner's sort: by length, longest first after the walk backward.
  Complete->OnSortItems = [](TFormattedSyntMemoPopupList*, TWideStringList& keys) {
    // Brings shorter keys forward. From "ccc", "a", "bb" the first pass makes "a", "ccc", "bb" and
    // the second "a", "bb", "ccc". The exchanges made on the keys are carried over to the rows.
    for (int i = 0; i < keys.GetCount(); ++i)
      for (int k = i + 1; k < keys.GetCount(); ++k)
        if (keys.Get(k).size() < keys.Get(i).size())
          keys.Exchange(i, k);
  };
  Complete->SetSortType(asItems);
  // Sorting filled the display items with the items: new items need new
  // display items.
  Complete->Items() = QStringList{"ccc", "a", "bb"};
  Complete->DisplayItems().clear();
  Memo->ExecCommand(smAutoComplete);
  EXPECT_EQ(Rows(), (QStringList{"a", "bb", "ccc"}));
}

// Typing and deleting characters gives the rows a fresh filtering of all
// items gives, for every kind of filter and case.
TEST_F(Completion, StepwiseFilteringAgreesWithAFullOne)
{
  // The mix of capitals makes the case-sensitive rounds differ from the others, and words such as
  // "Context" and "xtt" separate the kinds of filter.
  QStringList items;
  for (const char* w : {"TextLength", "textStart", "Context", "CaretEnd", "EnCase", "tExT", "xtt", "Tea"})
    items << QString::fromLatin1(w);
  Complete->Items() = items;
  // With aoExactClose on, typing "text" in full would match "tExT" when case is ignored and close
  // the list in the middle of the test.
  Complete->SetOptions(Complete->Options() & ~TAutoCompleteOptions(aoExactClose));
  const QString typed = QStringLiteral("text");
  for (const TAutoCompleteFilter type : {afCmpStart, afCmpSubStr, afCharSeq, afNone})
    for (const bool caseSensitive : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(type) << caseSensitive);
      Complete->SetFilterType(type);
      TAutoCompleteOptions options = Complete->Options();
      options.setFlag(aoCaseSensitive, caseSensitive);
      Complete->SetOptions(options);
      Type(QStringLiteral(" "), 1);
      Memo->ExecCommand(smAutoComplete);
      ASSERT_TRUE(Complete->IsShown());
      // Filters all items from scratch for a given word. It folds both sides to lower case first
      // unless case counts, because AutoCompleteItemPasses() compares the strings as given.
      const auto expected = [&](const QString& filter) {
        QStringList rows;
        const QString f = caseSensitive ? filter : filter.toLower();
        for (const QString& item : items)
          if (AutoCompleteItemPasses(type, caseSensitive ? item : item.toLower(), f))
            rows << item;
        return rows;
      };
      // Each key narrows the rows that are already there. The result must equal a filtering of the
      // whole list by the same beginning of the word.
      for (int n = 1; n <= typed.size(); ++n) {
        QTest::keyClick(Memo, typed[n - 1].toLatin1());
        EXPECT_EQ(Rows(), expected(typed.left(n))) << n;
      }
      // Deleting must bring back rows that a longer filter took away, down to the empty filter,
      // which passes every item.
      for (int n = typed.size() - 1; n >= 0; --n) {
        QTest::keyClick(Memo, Qt::Key_Backspace);
        EXPECT_EQ(Rows(), expected(typed.left(n))) << n;
      }
      Complete->CloseUp(false);
    }
}

TEST_F(Completion, StartExpressionOpensTheListAndABadOneIsRefused)
{
  Complete->Items() = QStringList{"first", "second"};
  Complete->SetDelay(10);
  // Written out with try and catch so that the message can be checked too. Reaching the line after
  // the call is itself a failure.
  try {
    Complete->SetStartExpr(QStringLiteral("(->"));
    ADD_FAILURE() << "an expression that does not compile was taken";
  } catch (const ERegExprError& e) {
    EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
  }
  // The refused expression must not be stored, not even as text.
  EXPECT_TRUE(Complete->StartExpr().isEmpty());
  // Read leftward from the end of the change: ">-" is a typed "->".
  Complete->SetStartExpr(QStringLiteral(">-|::"));
  // The bad one leaves the good one in place.
  EXPECT_THROW(Complete->SetStartExpr(QStringLiteral("[a")), ERegExprError);
  EXPECT_EQ(Complete->StartExpr(), QStringLiteral(">-|::"));
  struct Case { const char* Typed; bool Enabled; bool Shown; };
  // One character of either start string is not enough: neither "p-" nor "p>" opens the list. The
  // last case types a full one with the popup disabled.
  for (const Case c : {Case{"p->", true, true}, Case{"a::", true, true}, Case{"p-", true, false},
                       Case{"p>", true, false}, Case{"p->", false, false}}) {
    Complete->SetEnabled(c.Enabled);
    Memo->SetText(QString());
    QTest::keyClicks(Memo, QString::fromLatin1(c.Typed));
    // Six times the delay of 10 ms set above, enough for a list that should not come to show
    // itself.
    QTest::qWait(60);
    for (int i = 0; c.Shown && i < 40 && !Complete->IsShown(); ++i)
      QTest::qWait(50);
    EXPECT_EQ(Complete->IsShown(), c.Shown) << c.Typed << c.Enabled;
    if (Complete->IsShown()) {
      EXPECT_EQ(Rows(), (QStringList{"first", "second"}));
    }
    Complete->CloseUp(false);
  }
}

// The container's size: fitted to the rows with AutoSize (fixed or line
// high rows), else Width x Height, with IntegralHeight cut to whole rows.
TEST_F(Completion, RowHeightsAndSizing)
{
  Complete->Items() = QStringList{"TextLength", "TextStart", "Top", "Tab", "Tie"};
  struct Case { const char* Name; bool AutoSize; bool Fixed; int ItemHeight; bool Integral; int Rows; };
  // All five items begin with "T", so each of them passes the filter. Rows is the drop-down count:
  // 3 shows fewer rows than there are, 8 asks for more, and 0 goes with the cases where the size
  // is not fitted.
  const Case cases[] = {
    {"fitted, fixed rows", true, true, 20, false, 3},
    {"fitted, fixed rows, all", true, true, 11, false, 8},
    {"fitted, line-high rows", true, false, 20, false, 3},
    {"kept size", false, true, 20, false, 0},
    {"kept size, whole rows", false, true, 20, true, 0},
  };
  // Both edges together, since the container's height and width include its frame on each side.
  const int frame = 2 * Complete->Container()->frameWidth();
  const int lineHigh = QFontMetrics(Complete->List()->font()).height() + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Complete->SetAutoSize(c.AutoSize);
    Complete->SetFixedItemHeight(c.Fixed);
    Complete->SetItemHeight(c.ItemHeight);
    Complete->SetIntegralHeight(c.Integral);
    Complete->SetDropDownCount(c.Rows);
    Complete->SetWidth(200);
    Complete->SetHeight(150);
    Type(QStringLiteral("T"), 1);
    Memo->ExecCommand(smAutoComplete);
    ASSERT_TRUE(Complete->IsShown());
    const int row = c.Fixed ? c.ItemHeight : lineHigh;
    EXPECT_EQ(Complete->RowHeight(), row);
    EXPECT_EQ(Complete->List()->sizeHintForRow(0), row);
    const QSize size = Complete->Container()->size();
    if (c.AutoSize) {
      const int rows = std::min(Complete->VisibleRows(), 5);
      // Three rows of 20 make 60, to which 2 and the frame are added. With fewer items than
      // VisibleRows() the popup shrinks to the items.
      EXPECT_EQ(size.height(), rows * row + 2 + frame);
    } else if (c.Integral) {
      // The integer division drops the part of a row that would not fit. With a frame of 8 in all,
      // 150 would leave 142, which is 7 rows of 20, and the popup would be 148 high.
      EXPECT_EQ(size, QSize(200, (150 - frame) / row * row + frame));
    } else {
      EXPECT_EQ(size, QSize(200, 150));
    }
    Complete->CloseUp(false);
  }
}

TEST_F(Completion, KeyFilterAndStartEvents)
{
  Complete->Items() = QStringList{"TextLength", "TextStart", "Top"};
  // Swallowing "q"; "!" seen as the word character "x" does not accept
  // (the editor still gets the "!").
  Complete->OnKeyPress = [](TCustomAutoCompletePopup*, QChar& key) {
    // The handler can change what the popup takes the key for. A zero character swallows it for
    // the editor as well, while any other replacement is seen by the popup alone.
    if (key == u'q')
      key = QChar(0);
    else if (key == u'!')
      key = u'x';
  };
  Type(QStringLiteral("Te"), 2);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  QTest::keyClick(Memo, 'q');
  EXPECT_EQ(Memo->Text(), QStringLiteral("Te"));
  EXPECT_TRUE(Complete->IsShown());
  QTest::keyClick(Memo, '!');
  EXPECT_EQ(Memo->Text(), QStringLiteral("Te!"));
  Complete->CloseUp(false);
  // Each part of this test removes its handler before the next one, so that the results do not
  // mix.
  Complete->OnKeyPress = nullptr;

  // OnFilter takes away every item with an "L", OnGetFilterString drops
  // the first character typed.
  Complete->OnFilter = [](TCustomAutoCompletePopup*, const QString& item, const QString&, const QString&, bool& accept) {
    // Looks for a small "l", though the item is "TextLength": the handler is given the item folded
    // to lower case.
    if (item.contains(u'l'))
      accept = false;
  };
  Type(QStringLiteral("Te"), 2);
  Memo->ExecCommand(smAutoComplete);
  EXPECT_EQ(Rows(), (QStringList{"TextStart"}));
  Complete->CloseUp(false);
  Complete->OnFilter = nullptr;
  Complete->OnGetFilterString = [](TCustomAutoCompletePopup*, QString& filter, bool&) { filter = filter.mid(1); };
  // The word is "xTo", but the handler cuts the filter to what follows the first character, so
  // "Top" matches.
  Type(QStringLiteral("xTo"), 3);
  Memo->ExecCommand(smAutoComplete);
  EXPECT_EQ(Rows(), (QStringList{"Top"}));
  Complete->CloseUp(false);
  // Refusing the filter string keeps the list from opening at all, which differs from an empty
  // result.
  Complete->OnGetFilterString = [](TCustomAutoCompletePopup*, QString&, bool& accept) { accept = false; };
  Memo->ExecCommand(smAutoComplete);
  EXPECT_FALSE(Complete->IsShown());
  Complete->OnGetFilterString = nullptr;

  // The word starts at column 2 at the earliest: only "To" is replaced.
  Complete->OnDefineStartPos = [](TCustomAutoCompletePopup*, TPoint& start) { start.X = std::max(start.X, 2); };
  int accepted = -1;
  Complete->OnAcceptListItem = [&](TFormattedSyntMemoPopupList*, int row) { accepted = row; };
  Type(QStringLiteral("xxTo"), 4);
  Memo->ExecCommand(smAutoComplete);
  // The word begins at column 0, and the handler moves its start to 2. The filter is then "To",
  // and accepting replaces only that part.
  EXPECT_EQ(Complete->StartPos().X, 2);
  EXPECT_EQ(Rows(), (QStringList{"Top"}));
  QTest::keyClick(Memo, Qt::Key_Return);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(Memo->Text(), QStringLiteral("xxTop"));
}

// Extra controls stand on their sides and add their size to the
// popup's; a click on one closes only with CloseOnClick.
TEST_F(Popups, ExtraControlsAroundTheList)
{
  Type(QStringLiteral("x "), 2);
  Templates->PopupAt(Memo->CaretPos());
  ASSERT_TRUE(Templates->IsShown());
  // The size without extra controls, against which the added heights are measured.
  const QSize bare = Templates->Container()->size();
  Templates->CloseUp(false);

  TznControlItem* top = Templates->Controls()->Add();
  // An item without a control class has no control and is shown as "[None]". With a class, the
  // name also tells the side.
  EXPECT_EQ(top->DisplayName(), QStringLiteral("[None]"));
  top->SetControlClass(QStringLiteral("QLabel"));
  top->SetAlign(alTop);
  static_cast<QLabel*>(top->Control())->setText(QStringLiteral("Templates"));
  TznControlItem* bottom = Templates->Controls()->Add();
  bottom->SetControlClass(QStringLiteral("QStatusBar"));
  bottom->SetAlign(alBottom);
  bottom->SetCloseOnClick(false);
  EXPECT_EQ(top->DisplayName(), QStringLiteral("QLabel (Top)"));
  EXPECT_EQ(bottom->DisplayName(), QStringLiteral("QStatusBar (Bottom)"));
  // This item stays in the collection without a control. The size check below counts only the
  // other two, so it must take no room.
  TznControlItem* wrong = Templates->Controls()->Add();
  try {
    wrong->SetControlClass(QStringLiteral("QPushButton"));
    ADD_FAILURE() << "an unregistered class was taken";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Popup control class QPushButton is not registered");
  }
  EXPECT_EQ(wrong->Control(), nullptr);
  EXPECT_EQ(wrong->DisplayName(), QStringLiteral("[None]"));

  Templates->PopupAt(Memo->CaretPos());
  ASSERT_TRUE(Templates->IsShown());
  const int topHeight = top->Control()->sizeHint().height();
  const int bottomHeight = bottom->Control()->sizeHint().height();
  EXPECT_EQ(Templates->Container()->size(), bare + QSize(0, topHeight + bottomHeight));
  const QRect list = Templates->List()->geometry();
  // QRect::bottom() is the last row inside the rectangle, so controls that touch are one apart.
  EXPECT_EQ(top->Control()->geometry().bottom() + 1, list.top());
  EXPECT_EQ(bottom->Control()->geometry().top(), list.bottom() + 1);
  EXPECT_EQ(top->Control()->width(), list.width());

  // The control that keeps the popup open has to be clicked first, as the click on the other one
  // ends it.
  QTest::mouseClick(bottom->Control(), Qt::LeftButton);
  EXPECT_TRUE(Templates->IsShown()) << "the status bar does not close";
  QTest::mouseClick(top->Control(), Qt::LeftButton);
  EXPECT_FALSE(Templates->IsShown()) << "the label closes";
  EXPECT_EQ(Memo->Text(), QStringLiteral("x ")) << "without accepting";

  Templates->Controls()->Clear();
  Templates->PopupAt(Memo->CaretPos());
  // With the controls gone the popup is back at its bare size, so no room is left reserved for
  // them.
  EXPECT_EQ(Templates->Container()->size(), bare);
}

TEST_F(Popups, ShadowRecreatesTheContainer)
{
  EXPECT_TRUE(Templates->Shadow());
  EXPECT_FALSE(Templates->Container()->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
  Templates->PopupAt(Memo->CaretPos());
  ASSERT_TRUE(Templates->IsShown());
  // The shadow is a flag of the window, and changing it replaces the container and closes an open
  // popup. The container is therefore asked for again in each check and no pointer to it is kept.
  Templates->SetShadow(false);
  EXPECT_FALSE(Templates->IsShown());
  EXPECT_TRUE(Templates->Container()->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
  EXPECT_TRUE(Templates->Container()->windowFlags().testFlag(Qt::ToolTip));
  Templates->PopupAt(Memo->CaretPos());
  EXPECT_TRUE(Templates->IsShown());
  EXPECT_TRUE(Memo->hasFocus());
}

// The completion list has a sizing frame: dragging its bottom right
// corner resizes it, and without AutoSize it opens again at that size.
TEST_F(Completion, SizableFrameKeepsTheSizeTheUserGave)
{
  EXPECT_TRUE(Complete->Sizable());
  EXPECT_FALSE(Templates->Sizable());
  // A sizable popup gets the wide frame that can be dragged. The template popup is not sizable.
  EXPECT_EQ(Complete->Container()->frameWidth(), TznPopupContainer::kSizingFrame);
  Complete->SetAutoSize(false);
  Type(QStringLiteral("T"), 1);
  Memo->ExecCommand(smAutoComplete);
  ASSERT_TRUE(Complete->IsShown());
  TznPopupContainer* box = Complete->Container();
  ASSERT_EQ(box->size(), QSize(200, 200));
  // Sends a mouse event straight to the container. As in Qt's own move events, the button that
  // caused the event is none while the held buttons are given separately.
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, box->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &event);
  };
  // Two pixels inside the bottom right edge, which is on the sizing frame.
  const QPoint corner(box->width() - 2, box->height() - 2);
  send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
  send(QEvent::MouseMove, corner + QPoint(40, 25), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, corner + QPoint(40, 25), Qt::NoButton);
  // The drag moved by 40 and 25, so 200 x 200 becomes 240 x 225. Width() and Height() take over
  // the new size, which is what the next opening uses.
  EXPECT_EQ(box->size(), QSize(240, 225));
  EXPECT_EQ(Complete->Width(), 240);
  EXPECT_EQ(Complete->Height(), 225);
  EXPECT_TRUE(Complete->IsShown());
  // Inside the frame a press drags nothing.
  send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton);
  // The press was not on the frame, so this move must leave the size alone.
  send(QEvent::MouseMove, QPoint(90, 90), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(90, 90), Qt::NoButton);
  EXPECT_EQ(box->size(), QSize(240, 225));
  Complete->CloseUp(false);
  Memo->ExecCommand(smAutoComplete);
  EXPECT_EQ(box->size(), QSize(240, 225));
}
// A popup held narrower than its texts scrolls them sideways only with
// HorzScroll.
TEST_F(Completion, HorzScrollOverTheTextsWidth)
{
  Complete->Items() = QStringList{"TextLengthOfAVeryLongIdentifierIndeed", "TextStart"};
  // Far narrower than the first item, so its text cannot fit in either round of the loop.
  Complete->Constraints.MaxWidth = 80;
  Type(QStringLiteral("Te"), 2);
  for (const bool scroll : {false, true}) {
    SCOPED_TRACE(scroll);
    Complete->SetHorzScroll(scroll);
    Memo->ExecCommand(smAutoComplete);
    ASSERT_TRUE(Complete->IsShown());
    EXPECT_EQ(Complete->Container()->width(), 80);
    QScrollBar* bar = Complete->List()->horizontalScrollBar();
    EXPECT_EQ(bar->maximum() > 0, scroll) << bar->maximum();
    const int textWidth = QFontMetrics(Complete->List()->font()).horizontalAdvance(Complete->Items().first());
    // Only with scrolling on is a row as wide as its longest text. Otherwise it stays within the
    // popup, and the scroll bar has no range.
    EXPECT_EQ(Complete->List()->RowWidth() >= textWidth, scroll);
    Complete->CloseUp(false);
  }
}

} // namespace
