/*
 * Drives an editor through text formatting and embedded objects, and checks the results in the
 * text, in caret pixel positions and in images grabbed from the viewport. The fixture makes one
 * TznEmbeddedObjects the memo's text source, so the text, its format ranges and the objects placed
 * in it live together and shift together when text is edited. Tests reach that source directly or
 * through TznTextAttributes, which works on the memo's selection or on the word at the caret.
 * Where pixels are compared, pending events are processed before the grab so that it shows the
 * latest state.
 */
#include "editor/znEmbObjects.h"
#include "editor/znTextAttributes.h"
#include "platform/gui/znClipboard.h"
#include "znMemoFixture.h"
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace zn::test {
namespace {

// An editor showing a formatting text source.
class FormatMemoTest : public MemoTest
{
protected:
  void SetUp() override
  {
    // The base set-up has to run first, because Memo is dereferenced below.
    MemoTest::SetUp();
    Source = std::make_unique<TznEmbeddedObjects>();
    Memo->SetTextSource(Source.get());
  }
  void TearDown() override
  {
    // The memo goes before the source, since it was handed a plain pointer to it and must not
    // outlive it.
    Memo.reset();
    Source.reset();
  }
  // Selects [start, end) of the text and hands back the editor's
  // formatting interface.
  TznTextAttributes Select(int start, int end)
  {
    // SetSelection takes a start and a length, so Select(4, 7) passes 4 and 3.
    Memo->SetSelection(start, end - start);
    return TznTextAttributes(*Memo);
  }
  // Measures on the first line only; the row is fixed at 0.
  int XOf(int column) { return Memo->CaretToClient({column, 0}).x(); }

  // Owned by the fixture; the memo gets only the raw pointer.
  std::unique_ptr<TznEmbeddedObjects> Source;
};

TEST_F(FormatMemoTest, HiddenTextTakesNoRoomUntilFormattingIsOff)
{
  SetText(QStringLiteral("abcdefgh"));
  // Measured before anything is hidden, as the reference for the moment formatting is switched off
  // again.
  const int shown = XOf(5);
  // Hides "cde", so the caret positions in front of and behind those letters fall on the same
  // pixel.
  Select(2, 5).SetHidden(true);
  EXPECT_EQ(XOf(5), XOf(2)) << "the hidden letters take no width";
  EXPECT_TRUE(TznTextAttributes(*Memo).Hidden());
  // Switches formatting off without removing it: the hidden letters get their width back, and the
  // interface reports itself disabled.
  Source->SetFormatEnabled(false);
  EXPECT_EQ(XOf(5), shown);
  EXPECT_FALSE(TznTextAttributes(*Memo).Enabled());
}

TEST_F(FormatMemoTest, ReadOnlySpanRefusesEditsInsideOnly)
{
  SetText(QStringLiteral("one two three"));
  // Protects "two", which is characters 4 to 6.
  Select(4, 7).SetReadOnly(true);
  EXPECT_TRUE(TznTextAttributes(*Memo).ReadOnly());
  EXPECT_FALSE(Memo->CanInsert(5));
  // The deletion starts on character 6, the last protected one, which is enough for it to be
  // refused.
  EXPECT_FALSE(Memo->CanDelete(6, 3));
  EXPECT_TRUE(Memo->CanInsert(1));
  Memo->SetCaretStrPos(5);
  // Goes through real key events, so the refusal is tested on the typing path and not just in
  // CanInsert.
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  EXPECT_EQ(Text(), QStringLiteral("one two three"));
  // Position 0 is outside the span, so this letter is accepted and shifts the span from [4, 7) to
  // [5, 8). Position 6 is then inside it and position 2 still in front.
  Memo->SetCaretStrPos(0);
  QTest::keyClicks(Memo.get(), QStringLiteral("x"));
  EXPECT_EQ(Text(), QStringLiteral("xone two three"));
  // The span moved with the text.
  EXPECT_FALSE(Memo->CanInsert(6));
  EXPECT_TRUE(Memo->CanInsert(2));
}

TEST_F(FormatMemoTest, TogglingWorksOnTheWordAtTheCaret)
{
  SetText(QStringLiteral("alpha beta gamma"));
  Memo->SetCaretStrPos(8);
  TznTextAttributes attributes(*Memo);
  // Nothing is selected, so the span is the word around position 8: "beta", from 6 up to but not
  // including 10.
  ASSERT_EQ(attributes.Spans(), (std::vector<std::pair<int, int>>{{6, 10}}));
  attributes.ToggleFontStyle(fsBold);
  EXPECT_TRUE(attributes.HasFontStyle(fsBold));
  ASSERT_EQ(Source->Formatting().Ranges().Count(), 1);
  EXPECT_EQ(Source->Formatting().Ranges().Items(0), (TFormatRange{6, 10, 0}));
  attributes.ToggleFontStyle(fsBold);
  EXPECT_FALSE(attributes.HasFontStyle(fsBold));
  // Typing inside the word keeps it one span; typing in front of it does not.
  Memo->SetCaretStrPos(7);
  // Two letters typed at 7, inside [6, 10), stretch the range to [6, 12). The range is still
  // listed although bold was toggled off again.
  QTest::keyClicks(Memo.get(), QStringLiteral("zz"));
  EXPECT_EQ(Source->Formatting().Ranges().Items(0).EndPos, 12);
  Memo->SetCaretStrPos(6);
  // A letter typed exactly at the range's start stays outside it, so the start moves from 6 to 7.
  QTest::keyClicks(Memo.get(), QStringLiteral("q"));
  EXPECT_EQ(Source->Formatting().Ranges().Items(0).StartPos, 7);
}

TEST_F(FormatMemoTest, ColumnSelectionGivesOneSpanPerLine)
{
  SetText(QStringLiteral("abcdef\r\nghijkl\r\nmn"));
  Memo->SetSelectMode(msColumn);
  Memo->SetSelRect({1, 0, 4, 2});
  TznTextAttributes attributes(*Memo);
  ASSERT_TRUE(Memo->HaveSelection());
  // Line breaks count as two characters, so the lines start at 0, 8 and 16. Columns 1 to 4 give
  // {1, 4} and {9, 12}; the last line has only two characters, so its span is cut to {17, 18}.
  EXPECT_EQ(attributes.Spans(), (std::vector<std::pair<int, int>>{{1, 4}, {9, 12}, {17, 18}}));
  attributes.SetFontColor(clRed);
  EXPECT_EQ(attributes.FontColor(), clRed);
  // One range for each line's span, as the spans do not touch.
  EXPECT_EQ(Source->Formatting().Ranges().Count(), 3);
  attributes.ClearSelection();
  EXPECT_FALSE(Source->HoldsFormatting());
}

TEST_F(FormatMemoTest, ReplacingTheWholeTextDropsTheFormatting)
{
  SetText(QStringLiteral("some text"));
  Select(0, 4).SetBgColor(clYellow);
  EXPECT_EQ(TznTextAttributes(*Memo).BgColor(), clYellow);
  // Setting the text anew, unlike an insertion or deletion, keeps no range, even though the new
  // text is long enough to hold [0, 4).
  SetText(QStringLiteral("other"));
  EXPECT_FALSE(Source->HoldsFormatting());
}

} // namespace
} // namespace zn::test

namespace zn::test {
namespace {

// Each font style changes what the formatted word looks like.
TEST_F(FormatMemoTest, EveryFontStyleIsDrawn)
{
  SetText(QStringLiteral("plain words here"));
  QApplication::processEvents();
  const QImage plain = Memo->viewport()->grab().toImage();
  for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
    SCOPED_TRACE(int(style));
    Select(6, 11).SetFontStyle(style, true);
    // The selection's own highlight would make the image differ from the plain one, so it has to
    // go before the grab.
    Memo->ResetSelection();
    QApplication::processEvents();
    EXPECT_NE(Memo->viewport()->grab().toImage(), plain);
    // Each style must start from unformatted text; otherwise what the previous style left behind
    // could make the comparison succeed.
    TznTextAttributes(*Memo).ClearAll();
  }
}

// Two spans side by side whose styles draw alike (the second is only
// read-only as well) paint the pixels of one span in that style: the
// backgrounds and glyphs of neighbouring runs drawn together land where
// each run's own would.
TEST_F(FormatMemoTest, NeighbouringSpansThatDrawAlikePaintAsOneSpan)
{
  // One look to test; clNone as Background leaves the background unset.
  struct TCase
  {
    const char* Name;
    TFontStyles Font;
    TColor Color;
    TColor Background;
  };
  const TCase cases[] = {
    {"bold", TFontStyles(fsBold), clNone, clNone},
    {"italic underlined", TFontStyles(fsItalic) | fsUnderline, clNone, clNone},
    {"red", TFontStyles(), clRed, clNone},
    {"on yellow", TFontStyles(), clNone, clYellow},
    {"struck out on aqua", TFontStyles(fsStrikeOut), clBlue, clAqua},
  };
  // Builds a custom-font format for one case. Bold and italic are set both in the font and in the
  // format flags, while underline and strike-out are carried by the font alone. With readOnly the
  // format also becomes read-only, which makes it a different format with the same look.
  const auto style = [](const TCase& c, bool readOnly) {
    auto made = std::make_unique<TSyntaxFormat>();
    TSyntaxFormat& format = *made;
    format.SetFormatType(ftCustomFont);
    TFont font = format.Font();
    font.SetStyle(c.Font);
    font.SetColor(c.Color);
    format.SetFont(font);
    TFormatFlags flags;
    if (c.Font.testFlag(fsBold))
      flags |= ffBold;
    if (c.Font.testFlag(fsItalic))
      flags |= ffItalic;
    if (readOnly) {
      flags |= ffReadOnly;
      format.SetReadOnly(true);
    }
    format.SetFormatFlags(flags);
    if (c.Background != clNone)
      format.SetBgColor(c.Background);
    return made;
  };
  SetText(QStringLiteral("plain words here and more\r\nsecond line of it"));
  QApplication::processEvents();
  const QImage plain = Memo->viewport()->grab().toImage();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The reference image: [6, 19) as a single range. The same stretch is then formatted as [6,
    // 11) and [11, 19), with the join right behind "words".
    Source->ApplyFormat(6, 19, *style(c, false));
    QApplication::processEvents();
    const QImage whole = Memo->viewport()->grab().toImage();
    Source->ClearAllFormat();
    Source->ApplyFormat(6, 11, *style(c, false));
    Source->ApplyFormat(11, 19, *style(c, true));
    // If the two ranges had been merged, the comparison below would no longer test neighbouring
    // spans.
    ASSERT_EQ(Source->Formatting().Ranges().Count(), 2);
    QApplication::processEvents();
    const QImage split = Memo->viewport()->grab().toImage();
    Source->ClearAllFormat();
    // Guards the next check, which would also hold if neither image showed the style.
    EXPECT_NE(whole, plain) << "the style is drawn";
    EXPECT_EQ(split, whole);
  }
}

} // namespace
} // namespace zn::test

namespace zn::test {
namespace {

// Twice as wide as high, in one colour, so that a single pixel identifies the picture.
QImage Swatch(QColor color)
{
  QImage image(30, 15, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// Hands ownership of the new image to the source; the position must be set before that, while the
// pointer is still held here.
int PlaceImage(TznEmbeddedObjects& source, int pos, QColor color = Qt::green)
{
  auto image = std::make_unique<TznEmbeddedImage>(Swatch(color));
  image->Position = pos;
  return source.InsertObject(std::move(image));
}

// Lists positions in the source's own order, so comparing the result checks the order as well.
std::vector<int> Positions(const TznEmbeddedObjects& source)
{
  std::vector<int> positions;
  for (int i = 0; i < source.ObjectCount(); ++i)
    positions.push_back(source.Objects(i)->Position);
  return positions;
}

TEST_F(FormatMemoTest, AnImageTakesRoomInFrontOfItsCharacterAndIsPainted)
{
  SetText(QStringLiteral("abcdef\r\nsecond"));
  const int before = XOf(3);
  PlaceImage(*Source, 3);
  QApplication::processEvents();
  // The picture stands in front of character 3, so the distance that character moved is the
  // picture's width on screen.
  const int width = XOf(3) - before;
  EXPECT_GT(width, 10) << "a picture twice as wide as high, as high as the text";
  EXPECT_EQ(XOf(2), Memo->CaretToClient({2, 0}).x()) << "the text in front keeps its place";
  const QImage shot = Memo->viewport()->grab().toImage();
  // Half the width to the left of character 3, and down by half the text height because the
  // subtracted y is negative: the middle of the picture.
  const QPoint mid = Memo->CaretToClient({3, 0}) - QPoint(width / 2, -Memo->DefTextExt().height() / 2);
  EXPECT_EQ(shot.pixelColor(mid), QColor(Qt::green));
  // Clicking on the picture puts the caret next to it, never inside it.
  const TPoint hit = Memo->ClientToCaret(mid.x(), mid.y());
  EXPECT_TRUE(hit.X == 2 || hit.X == 3) << hit.X;

  // At a line's start it pushes the whole line, whose characters keep
  // their widths.
  const int second = Memo->CaretToClient({0, 1}).x(), advance = Memo->CaretToClient({1, 1}).x() - second;
  // Position 8 is the start of the second line, behind six letters and a two-character line break.
  PlaceImage(*Source, 8);
  QApplication::processEvents();
  // The same swatch size gives the same width, so the one measured on the first line applies here.
  EXPECT_EQ(Memo->CaretToClient({0, 1}).x(), second + width);
  EXPECT_EQ(Memo->CaretToClient({1, 1}).x() - Memo->CaretToClient({0, 1}).x(), advance);
}

TEST_F(FormatMemoTest, AnImageListImageIsDrawnAtItsOwnSize)
{
  SetText(QStringLiteral("abcdef"));
  const std::vector<QImage> images{Swatch(Qt::red), Swatch(Qt::blue)};
  Source->SetImageList(&images);
  const int before = XOf(2);
  // Index 1 picks the blue swatch, the second of the two.
  auto listed = std::make_unique<TznEmbeddedImageIdx>(Source->ImageList(), 1);
  listed->Position = 2;
  Source->InsertObject(std::move(listed));
  auto missing = std::make_unique<TznEmbeddedImageIdx>(Source->ImageList(), 7);
  missing->Position = 4;
  Source->InsertObject(std::move(missing));
  QApplication::processEvents();
  // Unlike the images placed by PlaceImage, this one is not fitted to the text height, so the
  // swatch's full 30 pixels show up.
  EXPECT_EQ(XOf(2) - before, 30) << "the list image keeps its width";
  const QImage shot = Memo->viewport()->grab().toImage();
  // 15 pixels left of character 2 is the middle of the 30-pixel image.
  EXPECT_EQ(shot.pixelColor(Memo->CaretToClient({2, 0}) + QPoint(-15, Memo->DefTextExt().height() / 2)),
            QColor(Qt::blue));
  // Index 7 is past the two images; had the object at 4 taken room, character 4 would stand
  // further from 3 than 5 does from 4.
  EXPECT_EQ(XOf(5) - XOf(4), XOf(4) - XOf(3)) << "an index the list lacks takes no room";
}

// One edit and the object positions expected after it. A positive Count inserts that many letters
// at Pos, a negative one deletes that many from Pos on.
struct TObjectEdit
{
  const char* Name;
  int Pos, Count;
  std::vector<int> Positions;
};

TEST_F(FormatMemoTest, ObjectsMoveWithTheTextAndGoWithIt)
{
  const TObjectEdit cases[] = {
    {"inserting in front moves them", 0, 2, {4, 6, 6}},
    {"inserting at an object moves it", 2, 1, {3, 5, 5}},
    {"inserting behind leaves them", 5, 3, {2, 4, 4}},
    {"deleting around an object drops it", 1, -2, {2, 2}},
    {"deleting up to objects brings them along", 2, -2, {2, 2, 2}},
    {"deleting from an object keeps it", 4, -2, {2, 4, 4}},
  };
  for (const TObjectEdit& c : cases) {
    SCOPED_TRACE(c.Name);
    // Also removes the objects of the previous case, so each case starts with objects at 2, 4 and
    // 4.
    SetText(QStringLiteral("abcdefgh"));
    PlaceImage(*Source, 2);
    PlaceImage(*Source, 4, Qt::red);
    PlaceImage(*Source, 4, Qt::blue);
    // A deletion drops only objects strictly inside it. Deleting [1, 3) drops the one at 2 and
    // brings both from 4 to 2; deleting [2, 4) keeps the one at its start and pulls those at its
    // end to 2.
    if (c.Count > 0)
      Source->Lines().InsertText(QString(c.Count, u'x'), c.Pos);
    else
      Source->Lines().DeleteText(c.Pos, -c.Count);
    EXPECT_EQ(Positions(*Source), c.Positions);
  }
  // Objects at one position keep the order they came in.
  SetText(QStringLiteral("abcdefgh"));
  PlaceImage(*Source, 4, Qt::red);
  PlaceImage(*Source, 4, Qt::blue);
  PlaceImage(*Source, 1);
  ASSERT_EQ(Source->ObjectCount(), 3);
  // The object at 1 was inserted last but sorts first, so index 1 is the earlier of the two at 4,
  // the red one. The cast holds because PlaceImage makes only TznEmbeddedImage objects.
  EXPECT_EQ(static_cast<TznEmbeddedImage*>(Source->Objects(1))->Picture.pixelColor(0, 0), QColor(Qt::red));
  SetText(QStringLiteral("new text"));
  EXPECT_EQ(Source->ObjectCount(), 0) << "a whole new text has no objects";
}

TEST_F(FormatMemoTest, UndoMovesObjectsBackWithTheText)
{
  SetText(QStringLiteral("one two"));
  PlaceImage(*Source, 4);
  Memo->SetCaretStrPos(0);
  QTest::keyClicks(Memo.get(), QStringLiteral("zz"));
  EXPECT_EQ(Positions(*Source), (std::vector<int>{6}));
  // One undo takes back both typed letters, and the object returns from 6 to 4.
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Text(), QStringLiteral("one two"));
  EXPECT_EQ(Positions(*Source), (std::vector<int>{4}));
  // Deleting the object's surroundings drops it; undo brings the text back
  // but not the object.
  Memo->SetSelection(3, 2);
  // Removes characters 3 and 4; the object at 4 is strictly inside [3, 5) and goes too.
  Memo->ExecCommand(smClearSelection);
  EXPECT_EQ(Source->ObjectCount(), 0);
  Memo->ExecCommand(smUndo);
  EXPECT_EQ(Text(), QStringLiteral("one two"));
  EXPECT_EQ(Source->ObjectCount(), 0);
}

TEST_F(FormatMemoTest, PasteOfAPictureMakesAnImageAtTheCaret)
{
  SetText(QStringLiteral("before after"));
  SetClipboardImage(Swatch(Qt::magenta));
  // On failure the message lists the formats the clipboard offers.
  ASSERT_TRUE(Source->CanPasteObject()) << ClipboardMimeTypes().join(u' ').toStdString();
  // Position 7 is the start of "after".
  Memo->SetCaretStrPos(7);
  Memo->ExecCommand(smPaste);
  ASSERT_EQ(Source->ObjectCount(), 1);
  EXPECT_EQ(Source->Objects(0)->Position, 7);
  EXPECT_EQ(static_cast<TznEmbeddedImage*>(Source->Objects(0))->Picture.pixelColor(1, 1), QColor(Qt::magenta));
  EXPECT_EQ(Text(), QStringLiteral("before after")) << "no text was pasted";
}

} // namespace
} // namespace zn::test

namespace zn::test {
namespace {

TEST_F(FormatMemoTest, AControlStandsInItsRoomAndFollowsEditsAndScrolling)
{
  QStringList lines;
  for (int i = 0; i < 100; ++i)
    lines << QStringLiteral("line %1").arg(i);
  SetText(lines.join(QStringLiteral("\r\n")));
  auto* label = new QLabel(QStringLiteral("ok"));
  label->resize(24, 12);
  // Becomes null when the label is destroyed, which lets the end of the test check that without
  // touching a dangling pointer.
  QPointer<QLabel> guard(label);
  auto control = std::make_unique<TznEmbeddedControl>(label);
  control->Position = 5;
  Source->InsertObject(std::move(control));
  EXPECT_TRUE(Source->HasControls());
  EXPECT_FALSE(label->isVisible()) << "no editor to show it in yet";
  // This editor does not show Source, so it cannot become the site for its controls.
  TSyntaxMemo other;
  Source->SetControlSite(&other);
  EXPECT_EQ(Source->ControlSite(), nullptr) << "an editor of another text is refused";
  Source->SetControlSite(Memo.get());
  QApplication::processEvents();
  EXPECT_EQ(label->parentWidget(), Memo->viewport());
  EXPECT_TRUE(label->isVisible());
  // QRect::right() is the last pixel inside the rectangle, hence the + 1: the label ends where
  // character 5 begins.
  EXPECT_EQ(label->geometry().right() + 1, Memo->CaretToClient({5, 0}).x());

  // No events are processed before the check, so the label has to be moved during the edit itself.
  // Three letters in front take it from 5 to 8.
  Source->Lines().InsertText(QStringLiteral("abc"), 0);
  EXPECT_EQ(label->geometry().right() + 1, Memo->CaretToClient({8, 0}).x()) << "moved with the text";
  Memo->SetTopLine(50);
  EXPECT_FALSE(label->isVisible()) << "scrolled out of view";
  Memo->SetTopLine(0);
  EXPECT_TRUE(label->isVisible());

  // Deletes [6, 10), which has the control's position 8 strictly inside.
  Source->Lines().DeleteText(6, 4);
  EXPECT_TRUE(guard.isNull()) << "its text went, and the control with it";
  EXPECT_FALSE(Source->HasControls());
}

} // namespace
} // namespace zn::test
