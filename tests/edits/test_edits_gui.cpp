// The single-line edits as controls: text, height, button layout and hit
// tests, button presses and repeats, the spin edit's value and limits, and
// the combo box's neighbours and drop-down list.
#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include "output/znComplRend.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoStyles.h"
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace zn {
namespace {

// The two ways in treat line breaks differently: SetText drops the break, so "a" and "b" touch,
// while InsertText puts a space in its place.
TEST(SyntaxEdit, SettingTextJoinsItsLines)
{
  TSyntaxEdit edit;
  edit.SetText(QStringLiteral("a\r\nb"));
  EXPECT_EQ(edit.Text(), QStringLiteral("ab"));
  EXPECT_EQ(edit.LineCount(), 1);
  // Inserted line breaks become spaces: the caret line is always 0.
  edit.InsertText(QStringLiteral("c\nd"));
  EXPECT_EQ(edit.LineCount(), 1);
  EXPECT_FALSE(edit.Text().contains(u'\n'));
}

TEST(SyntaxEdit, PastingAMillionLinesKeepsOneLine)
{
  TSyntaxEdit edit;
  QString text;
  text.reserve(3'000'000);
  for (int i = 0; i < 1'000'000; ++i)
    text += QStringLiteral("x\n");
  edit.InsertText(text);
  EXPECT_EQ(edit.LineCount(), 1);
  // Each "x\n" leaves two characters, the x and a space for its break, so a million of them make
  // 2,000,000.
  EXPECT_EQ(edit.TextLength(), 2'000'000);
}

TEST(SyntaxEdit, HeightFollowsTheFont)
{
  TSyntaxEdit edit;
  // Automatic sizing is on from the start: the height already matches without any call.
  EXPECT_EQ(edit.height(), edit.AutoHeight());
  TFont big = edit.GetFont();
  big.SetHeight(-30);
  edit.SetFont(big);
  QApplication::sendPostedEvents();
  edit.setFont(edit.font()); // a font change of the widget measures again
  EXPECT_GT(edit.AutoHeight(), 30);
  // With automatic sizing off, the fixed 60 pixels must stand and not be pulled back to
  // AutoHeight.
  edit.SetAutoSize(false);
  edit.setFixedHeight(60);
  EXPECT_EQ(edit.height(), 60);
}

TEST(SyntaxEdit, EnteringSelectsTheWholeText)
{
  QWidget window;
  auto* edit = new TSyntaxEdit(&window);
  edit->SetText(QStringLiteral("hello"));
  window.show();
  // The focus event is sent by hand with the Tab reason, so the test does not depend on the window
  // system making the window active.
  QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(edit, &tabbedIn);
  EXPECT_EQ(edit->SelText(), QStringLiteral("hello"));
  // The selection of the first entry has to go first, or the second check could not tell an old
  // selection from a new one.
  edit->SetSelection(0, 0);
  edit->SetAutoSelect(false);
  QApplication::sendEvent(edit, &tabbedIn);
  EXPECT_EQ(edit->SelText(), QString());
}

// An edit with buttons laid out as the case says, 200 x 24 pixels.
struct TLayoutCase
{
  struct TBtn
  {
    int Width;
    TButtonLayout Layout;
    bool Visible;
    // An UpDown button shares its slot with the button added after it, which need not carry the
    // flag itself.
    bool UpDown;
  };
  std::vector<TBtn> Buttons;
  // The test indexes this by button number, so it needs one entry for each button, hidden ones
  // included.
  std::vector<QRect> Expected; // widget coordinates, empty when hidden
};

// The instantiated cases run under the suite name Layouts/ButtonLayout, which keeps them apart
// from the plain test of the same name below.
class ButtonLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(ButtonLayout, SlotsAtTheSides)
{
  TCustomBtnSyntaxEdit edit;
  // Without a frame the button rectangles start at 0, and without automatic sizing the height of
  // 24 stays as set.
  edit.setFrameShape(QFrame::NoFrame);
  edit.SetAutoSize(false);
  edit.resize(200, 24);
  for (const auto& b : GetParam().Buttons) {
    TButtonProps* p = edit.AddButton();
    p->SetWidth(b.Width);
    p->SetLayout(b.Layout);
    p->SetVisible(b.Visible);
    p->SetUpDown(b.UpDown);
  }
  // These gather the width taken at each side, from the edge inwards. In the second case, button 0
  // ends at 199 and makes right 19, button 1 ends at 180 = 199 - 19 and makes it 34, and button 2
  // makes left 16, so the viewport is 150 wide. The lower button of a pair no longer touches the
  // moved edge, so the slot counts once.
  int left = 0, right = 0;
  for (int i = 0; i < edit.ButtonCount(); ++i) {
    EXPECT_EQ(edit.Button(i)->Rect(), GetParam().Expected[size_t(i)]) << "button " << i;
    const QRect r = edit.Button(i)->Rect();
    if (!r.isEmpty() && r.left() == left)
      left = std::max(left, r.right() + 1);
    if (!r.isEmpty() && r.right() == 199 - right)
      right = std::max(right, 200 - r.left());
  }
  // The text lies between the slots, one pixel below the top.
  EXPECT_EQ(edit.viewport()->geometry(), QRect(left, 1, 200 - left - right, 23));
}

// Right-hand buttons stack inwards from x = 200: 200 - 19 = 181, then 181 - 15 = 166. A hidden
// button takes no room, so the next one moves out to 200 - 15 = 185.
INSTANTIATE_TEST_SUITE_P(
  Layouts, ButtonLayout,
  ::testing::Values(
    TLayoutCase{{{19, blRight, true, false}}, {QRect(181, 0, 19, 24)}},
    TLayoutCase{{{19, blRight, true, false}, {15, blRight, true, false}, {16, blLeft, true, false}},
                {QRect(181, 0, 19, 24), QRect(166, 0, 15, 24), QRect(0, 0, 16, 24)}},
    TLayoutCase{{{19, blRight, false, false}, {15, blRight, true, false}}, {QRect(), QRect(185, 0, 15, 24)}},
    // The pair shares one slot: 12 pixels up, 12 down from the middle.
    TLayoutCase{{{17, blRight, true, true}, {17, blRight, true, false}, {16, blLeft, false, false}},
                {QRect(183, 0, 17, 12), QRect(183, 12, 17, 12), QRect()}}));

TEST(ButtonLayout, OddHeightGivesTheUpperButtonTheExtraPixel)
{
  TCustomBtnSyntaxEdit edit;
  edit.setFrameShape(QFrame::NoFrame);
  edit.SetAutoSize(false);
  edit.resize(100, 25);
  TButtonProps* up = edit.AddButton();
  up->SetUpDown(true);
  edit.AddButton();
  // The default button is 19 wide at the right, hence 100 - 19 = 81. Both halves are 13 high: the
  // upper covers rows 0 to 12 and the lower 12 to 24, so they share row 12.
  EXPECT_EQ(edit.Button(0)->Rect(), QRect(81, 0, 19, 13));
  EXPECT_EQ(edit.Button(1)->Rect(), QRect(81, 12, 19, 13));
}

struct THitCase
{
  QPoint At;
  // The button's index in the order added, or -1 when the point is on none.
  int Button;
};

class ButtonHit : public ::testing::TestWithParam<THitCase> {};

TEST_P(ButtonHit, FindsTheFirstVisibleButton)
{
  TCustomBtnSyntaxEdit edit;
  edit.setFrameShape(QFrame::NoFrame);
  edit.SetAutoSize(false);
  edit.resize(200, 24);
  edit.AddButton();                       // 181..199
  edit.AddButton()->SetVisible(false);    // takes no room
  edit.AddButton()->SetLayout(blLeft);    // 0..18
  EXPECT_EQ(edit.ButtonAt(GetParam().At.x(), GetParam().At.y()), GetParam().Button);
}

// The points sit on both sides of each edge: 181 and 199 belong to button 0, 180 to nothing, and
// row 24 lies just below the last row, 23. The left button answers with 2 because the hidden one
// keeps its index 1.
INSTANTIATE_TEST_SUITE_P(Points, ButtonHit,
                         ::testing::Values(THitCase{{190, 10}, 0}, THitCase{{181, 0}, 0}, THitCase{{199, 23}, 0},
                                           THitCase{{180, 10}, -1}, THitCase{{100, 10}, -1}, THitCase{{0, 0}, 2},
                                           THitCase{{18, 23}, 2}, THitCase{{19, 5}, -1}, THitCase{{190, 24}, -1}));

TEST(ButtonImages, StateOffsetsAndTheImageCountLimit)
{
  struct TCase
  {
    bool Enabled, Pressed, Hot, Checked;
    int Offset;
  };
  // The cases fix the precedence: disabled beats everything, pressed beats hot and checked, and
  // only then do hot and checked together (5) differ from hot (4) or checked (3) alone.
  for (const TCase& c : {TCase{false, true, true, true, 1}, TCase{true, true, true, false, 2},
                         TCase{true, true, false, true, 2}, TCase{true, false, false, true, 3},
                         TCase{true, false, true, false, 4}, TCase{true, false, true, true, 5},
                         TCase{true, false, false, false, 0}})
    EXPECT_EQ(ButtonStateOffset(c.Enabled, c.Pressed, c.Hot, c.Checked), c.Offset);

  // A strip of three 4-pixel images: red, green, blue; its bottom-left
  // pixel (white) shows through.
  QImage strip(12, 4, QImage::Format_ARGB32);
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 4; ++y)
      strip.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : x < 8 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
  strip.setPixel(0, 3, qRgb(255, 255, 255));
  TButtonProps b(nullptr, 0);
  b.SetGlyph(strip);
  // Three images in 12 pixels make each 4 wide, so offset 2 starts at x = 8, in the blue part.
  b.SetImageCount(3);
  EXPECT_EQ(b.StateImage(2).pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(b.StateImage(1).pixel(1, 1), qRgb(0, 255, 0));
  // Beyond the count the first image stands in.
  EXPECT_EQ(b.StateImage(4).pixel(1, 1), qRgb(255, 0, 0));
  // Pixel (0, 3) is the white corner set above. It comes out transparent.
  EXPECT_EQ(qAlpha(b.StateImage(0).pixel(0, 3)), 0);
  // From an image list: ImageIndex plus the offset.
  std::vector<QImage> list(6, QImage(2, 2, QImage::Format_ARGB32));
  // Each image gets its own shade of red, 0 to 200 in steps of 40, so comparing images tells which
  // one was picked.
  for (size_t i = 0; i < list.size(); ++i)
    list[i].fill(QColor(int(i) * 40, 0, 0));
  b.SetGlyphImages(&list);
  b.SetImageIndex(2);
  b.SetImageCount(4);
  // Index 2 plus offset 3 gives entry 5. Offset 5 is not below the count of 4, so the next check
  // gets entry 2 itself.
  EXPECT_EQ(b.StateImage(3), list[5]);
  EXPECT_EQ(b.StateImage(5), list[2]);
}

class SpinEditFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The date tests below rely on this locale for day, month and year in that order with dots
    // between them.
    spin.SetLocale(QLocale(QLocale::German, QLocale::Germany));
    spin.setFrameShape(QFrame::NoFrame);
    spin.resize(120, spin.height());
    spin.show();
    QApplication::processEvents();
  }
  // Button rectangles are in the coordinates of the edit itself, so the mouse events go to the
  // edit and not to its viewport.
  QPoint Centre(int button) const { return spin.Button(button)->Rect().center(); }
  TSpinSyntaxEdit spin;
};

TEST_F(SpinEditFixture, StartsAtZeroWithItsThreeButtons)
{
  EXPECT_EQ(spin.Text(), QStringLiteral("0"));
  ASSERT_EQ(spin.ButtonCount(), 3);
  EXPECT_EQ(spin.Button(0)->GlyphKind(), bgScrollUp);
  EXPECT_TRUE(spin.Button(0)->UpDown());
  EXPECT_EQ(spin.Button(1)->GlyphKind(), bgScrollDown);
  EXPECT_FALSE(spin.Button(2)->Visible());
  EXPECT_EQ(spin.Button(2)->Layout(), blLeft);
}

TEST_F(SpinEditFixture, LimitsAndTheButtonsTheyDisable)
{
  spin.SetUseMaxValue(true);
  spin.SetMaxValue(10);
  // A value above the maximum is brought down to it. Standing at the limit turns the Up button
  // off, and one step down turns it on again.
  spin.SetValue(12);
  EXPECT_EQ(spin.Text(), QStringLiteral("10"));
  EXPECT_FALSE(spin.Button(TSpinSyntaxEdit::kUpButton)->Enabled());
  EXPECT_TRUE(spin.Button(TSpinSyntaxEdit::kDownButton)->Enabled());
  spin.Decrease();
  EXPECT_EQ(spin.Text(), QStringLiteral("9"));
  EXPECT_TRUE(spin.Button(TSpinSyntaxEdit::kUpButton)->Enabled());
  // Unparsable text reads as zero brought within the limits.
  spin.SetUseMinValue(true);
  spin.SetMinValue(3);
  spin.ReplaceAll(QStringLiteral("x1"));
  EXPECT_EQ(spin.Value(), 3);
  // ApplyValue writes the limited value into the text, and standing at the minimum turns the Down
  // button off.
  spin.ApplyValue();
  EXPECT_EQ(spin.Text(), QStringLiteral("3"));
  EXPECT_FALSE(spin.Button(TSpinSyntaxEdit::kDownButton)->Enabled());
}

TEST_F(SpinEditFixture, PrecisionOutsideOneToNineteenIsIgnored)
{
  spin.SetValueType(vtHex);
  spin.SetPrecision(2);
  spin.SetPrecision(0);
  spin.SetPrecision(20);
  // Both 0 and 20 are refused without disturbing the 2 set before them, which the two digits of
  // "FF" then show.
  EXPECT_EQ(spin.Precision(), 2);
  spin.SetValue(255);
  EXPECT_EQ(spin.Text(), QStringLiteral("FF"));
}

TEST_F(SpinEditFixture, ChangingTheTypeKeepsTheValue)
{
  spin.SetValue(10);
  spin.SetValueType(vtBinary);
  EXPECT_EQ(spin.Text(), QStringLiteral("1010"));
  spin.SetValueType(vtHex);
  // Hexadecimal is padded to eight digits when no precision was set, while binary above is not
  // padded.
  EXPECT_EQ(spin.Text(), QStringLiteral("0000000A"));
  spin.SetShowTypeSelector(true);
  EXPECT_TRUE(spin.Button(TSpinSyntaxEdit::kTypeButton)->Visible());
  EXPECT_EQ(spin.Button(TSpinSyntaxEdit::kTypeButton)->ImageIndex(), 1);
  // The selector offers integer types only, so the float type hides its button even though the
  // option is still on.
  spin.SetValueType(vtFloat);
  EXPECT_FALSE(spin.Button(TSpinSyntaxEdit::kTypeButton)->Visible());
}

TEST_F(SpinEditFixture, DateStepsTheFieldOfTheCaret)
{
  spin.SetValueType(vtDate);
  spin.ReplaceAll(QStringLiteral("05.03.2024"));
  // The caret's place picks the field: in "05.03.2024" offset 4 is in the month, 0 in the day and
  // 8 in the year. The caret stays put after a step, so repeated steps change the same field.
  spin.SetCaretStrPos(4);
  spin.Increase();
  EXPECT_EQ(spin.Text(), QStringLiteral("05.04.2024"));
  EXPECT_EQ(spin.CaretStrPos(), 4);
  spin.SetCaretStrPos(0);
  spin.Decrease();
  EXPECT_EQ(spin.Text(), QStringLiteral("04.04.2024"));
  spin.SetCaretStrPos(8);
  spin.Increase();
  EXPECT_EQ(spin.Text(), QStringLiteral("04.04.2025"));
}

TEST_F(SpinEditFixture, TimeStepsHoursMinutesSeconds)
{
  spin.SetValueType(vtTime);
  spin.ReplaceAll(QStringLiteral("23:59:30"));
  spin.SetCaretStrPos(1);
  spin.Increase();
  // Past midnight the day part grows; the time shows the time of day.
  EXPECT_EQ(spin.Text(), QStringLiteral("00:59:30"));
  spin.SetCaretStrPos(4);
  spin.Increase();
  // Minutes carry into hours: 00:59:30 plus one minute is 01:00:30.
  EXPECT_EQ(spin.Text(), QStringLiteral("01:00:30"));
  spin.SetCaretStrPos(7);
  spin.Decrease();
  EXPECT_EQ(spin.Text(), QStringLiteral("01:00:29"));
}

TEST_F(SpinEditFixture, KeysStepAndTypedCharactersAreFiltered)
{
  spin.setFocus();
  spin.SetValue(5);
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.Text(), QStringLiteral("6"));
  QTest::keyClick(&spin, Qt::Key_Down);
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Text(), QStringLiteral("4"));
  spin.SetValueType(vtFloat);
  spin.SetLocale(QLocale::c());
  // The caret goes behind the "4" so that the typed characters extend the number.
  spin.SetCaretStrPos(spin.TextLength());
  QTest::keyClicks(&spin, QStringLiteral("x,5"));
  // The "x" is dropped and the comma becomes the decimal point of the C locale, leaving ".5" to be
  // added.
  EXPECT_EQ(spin.Text(), QStringLiteral("4.5"));
  QTest::keyClick(&spin, Qt::Key_Return);
  EXPECT_EQ(spin.SelText(), QStringLiteral("4.5"));
}

TEST_F(SpinEditFixture, AClickStepsOnceOnRelease)
{
  // The press alone arms the button and starts tracking. The value is still 0 until the release.
  QTest::mousePress(&spin, Qt::LeftButton, {}, Centre(0));
  EXPECT_TRUE(spin.IsButtonPressed());
  EXPECT_TRUE(spin.Tracking());
  EXPECT_FALSE(spin.Caret()->Visible()) << "no caret while a button is held";
  EXPECT_EQ(spin.Text(), QStringLiteral("0"));
  QTest::mouseRelease(&spin, Qt::LeftButton, {}, Centre(0));
  EXPECT_EQ(spin.Text(), QStringLiteral("1"));
  EXPECT_FALSE(spin.IsButtonPressed());
  EXPECT_FALSE(spin.Tracking());
  EXPECT_TRUE(spin.Caret()->Visible());
  // Each new value is one change to undo.
  spin.ExecCommand(smUndo);
  EXPECT_EQ(spin.Text(), QStringLiteral("0"));
  QTest::mouseClick(&spin, Qt::LeftButton, {}, Centre(1));
  EXPECT_EQ(spin.Text(), QStringLiteral("-1"));
}

TEST_F(SpinEditFixture, HoldingRepeatsUntilTheMouseLeavesTheButton)
{
  QTest::mousePress(&spin, Qt::LeftButton, {}, Centre(0));
  QTest::qWait(900);
  // No events are handled between this reading and the move sent below, so no repeat can slip in
  // and change the value. At least one step has come from holding alone, since nothing was
  // released yet.
  const double held = spin.Value();
  EXPECT_GE(held, 1);
  // Off the button the repeats pause and the release does not click.
  QMouseEvent away(QEvent::MouseMove, QPointF(5, 5), spin.mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  // The move still carries the left button as held, so the press goes on while the hot button
  // becomes -1.
  QApplication::sendEvent(&spin, &away);
  EXPECT_EQ(spin.HotButton(), -1);
  QTest::qWait(300);
  EXPECT_EQ(spin.Value(), held);
  QTest::mouseRelease(&spin, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(spin.Value(), held);
  EXPECT_FALSE(spin.Tracking());
}

TEST_F(SpinEditFixture, TypeSelectorSetsTheIntegerType)
{
  // The formatted drawing is installed before the list is first shown, as the image codes in the
  // rows depend on it.
  InstallFormattedHints();
  spin.SetShowTypeSelector(true);
  spin.SetValue(255);
  spin.ShowTypeList();
  TIntTypeSelector* list = spin.TypeSelector();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsShown());
  // The rows show the type images through the formatted text codes.
  EXPECT_TRUE(list->DrawsFormatted());
  EXPECT_EQ(list->DisplayItems().first(), QStringLiteral("\\i0\\  Decimal"));
  EXPECT_EQ(list->Items(), QStringList({QStringLiteral("Decimal"), QStringLiteral("Hexadecimal"), QStringLiteral("Binary")}));
  // Row 2 is Binary. Closing with true accepts the current row, and 255 is then shown as eight
  // ones.
  list->List()->setCurrentRow(2);
  list->CloseUp(true);
  EXPECT_EQ(spin.ValueType(), vtBinary);
  EXPECT_EQ(spin.Text(), QStringLiteral("11111111"));
  EXPECT_EQ(spin.Button(TSpinSyntaxEdit::kTypeButton)->ImageIndex(), 2);
}

class ComboFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    combo.SetItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    combo.resize(180, combo.height());
    combo.show();
    combo.setFocus();
    QApplication::processEvents();
  }
  TSyntaxComboBox combo;
};

TEST_F(ComboFixture, UpAndDownWalkTheItems)
{
  struct TCase
  {
    const char* Text;
    Qt::Key Key;
    const char* Result;
  };
  // The walk does not wrap at either end. From a text that is no item, Down goes to the first item
  // and Up leaves the text alone.
  for (const TCase& c : {TCase{"two", Qt::Key_Down, "three"}, TCase{"none", Qt::Key_Down, "one"},
                         TCase{"three", Qt::Key_Down, "three"}, TCase{"two", Qt::Key_Up, "one"},
                         TCase{"one", Qt::Key_Up, "one"}, TCase{"none", Qt::Key_Up, "none"}}) {
    combo.SetText(QString::fromUtf8(c.Text));
    QTest::keyClick(&combo, c.Key);
    EXPECT_EQ(combo.Text(), QString::fromUtf8(c.Result)) << c.Text;
  }
  combo.SetText(QStringLiteral("one"));
  QTest::keyClick(&combo, Qt::Key_Down);
  EXPECT_EQ(combo.SelText(), QStringLiteral("two"));
}

TEST_F(ComboFixture, DisplayItemsAreJoinedOnOneLine)
{
  combo.SetItems({QStringLiteral("  a\r\n\tb  c"), QStringLiteral("plain")});
  // Leading blanks go, and each run of blanks, tabs and breaks shrinks to one space. This affects
  // the shown rows only; Items keeps the original text.
  EXPECT_EQ(combo.DropDownList()->DisplayItems(), QStringList({QStringLiteral("a b c"), QStringLiteral("plain")}));
  EXPECT_EQ(combo.Items().first(), QStringLiteral("  a\r\n\tb  c"));
}

TEST_F(ComboFixture, TheHintShowsOnlyItemsOfSeveralLines)
{
  combo.SetItems({QStringLiteral("one line"), QStringLiteral("first\r\nsecond")});
  combo.DropDown();
  ASSERT_TRUE(combo.IsDroppedDown());
  // The same list object serves every opening, so this pointer is used again after CloseUp.
  TSyntaxDropDownList* list = combo.DropDownList();
  list->List()->setCurrentRow(1);
  QApplication::processEvents();
  EXPECT_EQ(list->ToolHint()->Text(), QStringLiteral("first\r\nsecond"));
  list->List()->setCurrentRow(0);
  QApplication::processEvents();
  EXPECT_EQ(list->ToolHint()->Text(), QString());
  combo.CloseUp();
  // Whatever stands before the caret, the list shows every item.
  combo.SetText(QStringLiteral("(x"));
  combo.SelectAll();
  combo.DropDown();
  ASSERT_TRUE(combo.IsDroppedDown());
  EXPECT_EQ(list->List()->count(), 2);
  EXPECT_EQ(list->List()->item(1)->text(), QStringLiteral("first second"));
  combo.CloseUp();
}

TEST_F(ComboFixture, TheButtonOpensTheListAndAcceptingReplacesTheText)
{
  combo.SetText(QStringLiteral("something"));
  const QPoint button = combo.Button(0)->Rect().center();
  // Unlike the spin buttons, this one acts on the press, and the button does not count as held
  // afterwards.
  QTest::mousePress(&combo, Qt::LeftButton, {}, button);
  ASSERT_TRUE(combo.IsDroppedDown());
  EXPECT_FALSE(combo.IsButtonPressed());
  const QRect shown = combo.DropDownList()->Container()->geometry();
  EXPECT_GE(shown.width(), combo.width() - 2);
  // The point at the edit's full height is the first row below it, so the list joins the edit
  // without a gap.
  EXPECT_EQ(shown.top(), combo.mapToGlobal(QPoint(0, combo.height())).y());
  EXPECT_EQ(combo.DropDownList()->List()->count(), 3);
  combo.DropDownList()->List()->setCurrentRow(1);
  // The key goes to the combo box and not to the list: the edit handles keys while the list is
  // open.
  QTest::keyClick(&combo, Qt::Key_Return);
  EXPECT_FALSE(combo.IsDroppedDown());
  EXPECT_EQ(combo.Text(), QStringLiteral("two"));
  // Alt+Down opens it again, and again closes it.
  QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(combo.IsDroppedDown());
  QTest::keyClick(&combo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(combo.IsDroppedDown());
}

} // namespace
} // namespace zn
