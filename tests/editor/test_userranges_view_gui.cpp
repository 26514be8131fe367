// User ranges and block-rule line breaks in a shown editor: folding from
// the gutter button, separator lines, highlighted lines and styled text as
// they reach the screen.
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znUserRanges.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntManager.h"
#include "znMemoFixture.h"
#include "../syntax/znTestLexer.h"
#include <QTest>

namespace zn {
namespace {

using namespace test;

const TColor kRed = 0x0000FF;   // BGR
const TColor kGreen = 0x00FF00;

// Ten short lines of equal height, so that pixel positions can be derived from line numbers.
struct UserRangeView : MemoTest
{
  TSyntStyles Styles;
  TUserRanges* Ranges = nullptr;

  void SetUp() override
  {
    MemoTest::SetUp();
    SetText(QStringLiteral("line0\nline1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\nline9"));
    Ranges = Memo->UserRanges();
    // Without numbers the gutter of a line shows its expand button only.
    Memo->Gutter().LineNumbers().SetVisible(false);
  }
  // Members of this fixture are destroyed before those of its base, so Styles would go before the
  // memo that was given its address. Resetting the memo here keeps the order right.
  void TearDown() override { Memo.reset(); }

  // Asking the memo for the offset keeps the tests independent of how many characters a line break
  // takes.
  int LineStart(int line) const { return Memo->CaretPosToStrPos({0, line}); }
  int LineTop(int line) { return Memo->CaretToClient({0, line}).y(); }
  // The height of the first line stands for every line, which holds while no line wraps or differs
  // in height.
  int LineHeight() { return Memo->Layout().SubLineHeight(0, 0); }
  QRect ButtonOf(int line)
  {
    const int top = LineTop(line);
    return Memo->Gutter().ExpandButtonRect(top, top + LineHeight(), Memo->ZoomedFont());
  }
  void Click(const QPoint& at) { QTest::mouseClick(Memo->viewport(), Qt::LeftButton, {}, at); }
  // Callers index the image with widget coordinates, which match its pixels at a device pixel
  // ratio of 1.
  QImage Frame() { return Memo->viewport()->grab().toImage(); }
  // The share of the rectangle's pixels that have exactly this colour.
  static double Share(const QImage& image, const QRect& rect, TColor color)
  {
    // Both sides of the comparison go through QColor::rgb, which sets alpha to opaque, so only
    // red, green and blue count.
    const QRgb rgb = ColorToQColor(color).rgb();
    int hits = 0, total = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x, ++total)
        hits += image.pixelColor(x, y).rgb() == rgb;
    // An empty rectangle gives 0 instead of dividing by zero.
    return total ? double(hits) / total : 0;
  }
  // The first pixel row of a line across the text area.
  QRect TopRow(int line)
  {
    const QRect area = Memo->TextArea();
    return QRect(area.left(), LineTop(line), area.width(), 1);
  }
  TSyntaxFormat* AddStyle(const QString& name, TFormatType type, TColor bg)
  {
    auto* f = static_cast<TSyntaxFormat*>(Styles.Styles()->Add());
    f->SetDisplayName(name);
    f->SetFormatType(type);
    f->SetBgColor(bg);
    Memo->SetUserStyles(&Styles);
    return f;
  }
};

TEST_F(UserRangeView, ACollapsableRangeFoldsFromItsGutterButton)
{
  Ranges->AddUserRange(LineStart(2), LineStart(5), {}, QString(), true)->SetCollapseIcon(QStringLiteral("[range]"));
  Ranges->AddUserRange(LineStart(6), LineStart(8), {}, QString(), false);
  const TCollapsedRanges& folding = Memo->Folding();
  const int states[] = {fsNone, fsNone, fsStarts, fsInside, fsEnds, fsNone, fsNone, fsNone};
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(folding.GetFoldingState(line), states[line]) << line;

  const QImage open = Frame();
  const QColor face = open.pixelColor(ButtonOf(0).center());
  EXPECT_NE(open.copy(ButtonOf(2)), open.copy(ButtonOf(0))) << "a button where the range starts";
  EXPECT_EQ(open.copy(ButtonOf(6)), open.copy(ButtonOf(0))) << "none for a range that does not fold";
  EXPECT_EQ(open.pixelColor(ButtonOf(6).center()), face);

  Click(ButtonOf(2).center());
  ASSERT_EQ(folding.Count(), 1);
  EXPECT_EQ(folding.Items(0).Caption, QStringLiteral("[range]")) << "the collapse icon is the block's caption";
  EXPECT_EQ(folding.GetFoldingState(2), fsCollapsed);
  EXPECT_TRUE(folding.IsHidden(3));
  EXPECT_TRUE(folding.IsHidden(4));
  EXPECT_FALSE(folding.IsHidden(5));
  EXPECT_EQ(LineTop(5), LineTop(2) + LineHeight()) << "line 5 follows the header";
  EXPECT_NE(Frame().copy(ButtonOf(2)), open.copy(ButtonOf(2))) << "the collapsed button differs";

  Click(ButtonOf(2).center());
  EXPECT_EQ(folding.Count(), 0);
  Click(ButtonOf(6).center());
  EXPECT_EQ(folding.Count(), 0) << "a range without Collapsable does not fold";

  Ranges->SetActive(false);
  EXPECT_EQ(folding.GetFoldingState(2), fsNone);
  Click(ButtonOf(2).center());
  EXPECT_EQ(folding.Count(), 0) << "inactive ranges do not fold";
}

TEST_F(UserRangeView, InactiveRangesFoldNothingInsideThemWithCtrl)
{
  Ranges->AddUserRange(LineStart(1), LineStart(7), {}, QString(), true);
  Ranges->AddUserRange(LineStart(2), LineStart(4), {}, QString(), true);
  TCollapsedRanges& folding = Memo->Folding();
  Ranges->SetActive(false);
  // With the ranges inactive there is nothing to toggle, which the false result reports.
  EXPECT_FALSE(folding.ToggleNested(1));
  EXPECT_EQ(folding.Count(), 0);
  Ranges->SetActive(true);
  EXPECT_TRUE(folding.ToggleNested(1));
  ASSERT_EQ(folding.Count(), 1) << "the inner range folds, the outer stays open";
  EXPECT_EQ(folding.Items(0).Line, 2);
}

TEST_F(UserRangeView, SeparatorsAboveTheFirstAndBelowTheLastLine)
{
  TUserRange* r = Ranges->AddUserRange(LineStart(2), LineStart(5), lbbTop | lbbBottom, QString(), false);
  r->SetLineBreakColor(kRed);
  const struct
  {
    TLineBreakBound Bounds;
    bool Above2, Above5;
  } cases[] = {
    {lbbTop | lbbBottom, true, true},
    {lbbTop, true, false},
    {lbbBottom, false, true},
  };
  for (const auto& c : cases) {
    r->SetLineBreaks(c.Bounds);
    const QImage image = Frame();
    EXPECT_EQ(Share(image, TopRow(2), kRed) > 0.99, c.Above2) << int(c.Bounds);
    EXPECT_EQ(Share(image, TopRow(5), kRed) > 0.99, c.Above5) << int(c.Bounds);
    // The neighbours must have no red pixel at all, so a separator that is one line off fails
    // here.
    for (int line : {1, 3, 4, 6})
      EXPECT_EQ(Share(image, TopRow(line), kRed), 0) << line;
  }
  Ranges->SetActive(false);
  EXPECT_EQ(Share(Frame(), TopRow(2), kRed), 0) << "inactive ranges draw nothing";
}

TEST_F(UserRangeView, HighlightedLinesFillTheirWidthAndStyledTextOnlyItsCharacters)
{
  TSyntaxFormat* mark = AddStyle(QStringLiteral("Mark"), ftBackGround, kGreen);
  TUserRange* r = Ranges->AddUserRange(LineStart(2) + 1, LineStart(4) + 2, {}, QStringLiteral("Mark"), false);
  const QRect area = Memo->TextArea();
  // A strip 10 pixels wide near the right edge, well past these short texts, so only a fill of the
  // whole line can colour it. One pixel row is left out at the top and bottom.
  auto tail = [&](int line) { return QRect(area.right() - 20, LineTop(line) + 1, 10, LineHeight() - 2); };
  auto firstCell = [&](int line) {
    const QPoint at = Memo->CaretToClient({0, line});
    const QPoint next = Memo->CaretToClient({1, line});
    return QRect(at.x(), at.y() + 1, next.x() - at.x(), LineHeight() - 2);
  };
  QImage image = Frame();
  // Glyph pixels are not green, so half the cell is enough here, while the empty tail must be
  // almost solid.
  EXPECT_GT(Share(image, firstCell(3), kGreen), 0.5) << "the style colours the text of the range";
  EXPECT_EQ(Share(image, firstCell(2), kGreen), 0) << "the range starts after the first character";
  EXPECT_GT(Share(image, tail(3), kGreen), 0.99) << "a line whose end lies in the range is filled to the edge";
  EXPECT_EQ(Share(image, tail(4), kGreen), 0) << "the range ends inside line 4";

  r->SetHighlightLines(true);
  image = Frame();
  EXPECT_GT(Share(image, firstCell(2), kGreen), 0.5) << "the whole first line";
  EXPECT_GT(Share(image, tail(4), kGreen), 0.99) << "the whole last line";
  for (int line : {1, 5}) {
    EXPECT_EQ(Share(image, tail(line), kGreen), 0) << line;
    EXPECT_EQ(Share(image, firstCell(line), kGreen), 0) << line;
  }

  // A style that is more than a background also gives the whole lines its
  // text colour.
  TFont font = mark->Font();
  font.SetColor(kRed);
  mark->SetFont(font);
  // Antialiased glyph edges blend red with the background, so an exact colour match would miss
  // them. On green, a pixel of (200, 55, 0) counts and an even blend of (127, 127, 0) does not.
  auto reddish = [&](const QImage& shot, const QRect& rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
      }
    return n;
  };
  EXPECT_EQ(reddish(Frame(), firstCell(2)), 0) << "a background style keeps the text colour";
  // Only the format type changes; the red font was already set, so red pixels appearing now come
  // from the type alone.
  mark->SetFormatType(ftColor);
  EXPECT_GT(reddish(Frame(), firstCell(2)), 0);
  EXPECT_EQ(reddish(Frame(), firstCell(1)), 0);

  r->SetStyle(QStringLiteral("Unknown"));
  EXPECT_EQ(Share(Frame(), tail(3), kGreen), 0) << "a style that is not found draws nothing";
}

// A block rule's line break draws the same separator: above the line of a
// top rule's token, below the line of a bottom rule's token; in the rule's
// own pen colour when it has one, else its style's font colour.
TEST_F(UserRangeView, BlockRuleLineBreaksDrawSeparators)
{
  TTestLexer t;
  TTagBlockCondition* top = t.Block(btLineBreak, {{"fn"}}, "fn line");
  TPen pen = top->Pen();
  pen.SetColor(kRed);
  top->SetPen(pen);
  // Makes this rule draw with its own pen. The bottom rule leaves the flag alone and so takes
  // green from its style's font.
  top->SetUseCustomPen(true);
  TTagBlockCondition* bottom = t.Block(btLineBreak, {{"end"}}, "end line");
  bottom->SetLinePos(lbBottom);
  bottom->SetStyleName(t.style->DisplayName());
  TFont font = t.style->Font();
  font.SetColor(kGreen);
  t.style->SetFont(font);
  Memo->SetSyntaxAnalyzer(&t.lexer);
  SetText(QStringLiteral("a\nfn x\nb\nend\nc\nd"));
  // The separators come from the lexer's blocks, so the analysis has to settle before the frame is
  // grabbed.
  Settle(Memo->Source());

  const QImage image = Frame();
  EXPECT_GT(Share(image, TopRow(1), kRed), 0.99) << "above the fn line";
  EXPECT_GT(Share(image, TopRow(4), kGreen), 0.99) << "below the end line";
  for (int line : {0, 2, 3, 5}) {
    EXPECT_EQ(Share(image, TopRow(line), kRed), 0) << line;
    EXPECT_EQ(Share(image, TopRow(line), kGreen), 0) << line;
  }
  // The lexer is local to this test and is destroyed before TearDown resets the memo, so it must
  // be detached first.
  Memo->SetSyntaxAnalyzer(nullptr);
}

} // namespace
} // namespace zn
