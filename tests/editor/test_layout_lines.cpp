// Line layout: word breaks, wrapping rules, line heights, screen-line
// mapping, scrolling limits, scroll bar scaling and the fixed-pitch mode.
#include "znPaintTestHost.h"
#include "platform/znException.h"
#include <gtest/gtest.h>

namespace zn {

namespace {

// Gathers the breaks into a vector so that a whole line can be compared at once; each value is the
// index of the first character of the next sub-line.
std::vector<int> Breaks(const TLineInfo& info)
{
  std::vector<int> out;
  for (int i = 0; i < info.WordBreakCount(); ++i)
    out.push_back(info.WordBreak(i));
  return out;
}

// A host whose text area is `columns` cells wide, wrapping at its edge.
struct WrapFixture
{
  TPaintTestHost host;
  explicit WrapFixture(int columns)
  {
    // Fixed pitch is chosen before the cell is measured, so that the client width below is the
    // margin plus a whole number of cells and ten columns hold exactly ten characters.
    host.Painter.SetMonoFontMode(mfFixed);
    host.Options.WordWrap = true;
    host.Client = QRect(0, 0, host.Painter.TextMargin() + columns * host.Cell().width(), 300);
  }
  const TLineInfo& Layout(const QString& line)
  {
    host.SetText(line);
    return host.Layout.GetLineInfo(0);
  }
};

struct ScreenRow
{
  int line, sub, screen;
};

// Each (line, sub-line) maps to its screen line and back.
template <size_t N>
void ExpectScreenRows(TMemoLayout& layout, const ScreenRow (&rows)[N])
{
  for (const ScreenRow& r : rows) {
    EXPECT_EQ(layout.ScreenLineOf(r.line, r.sub), r.screen);
    int line = -1, sub = -1;
    layout.LineOfScreenLine(r.screen, line, sub);
    EXPECT_EQ(line, r.line);
    EXPECT_EQ(sub, r.sub);
  }
}

} // namespace

TEST(LayoutLineInfo, BreaksAnswerAndRefuseAsDocumented)
{
  TLineInfo info;
  // With no break stored the answer is -1, but once there are breaks, an index past the last gives
  // INT_MAX, as the check below shows.
  EXPECT_EQ(info.WordBreak(0), -1);
  EXPECT_EQ(info.SubLineCount(), 1);
  info.SetWordBreak(0, 5);
  info.SetWordBreak(1, 9);
  info.SetWordBreak(1, 8); // rewriting an existing index is allowed
  EXPECT_EQ(Breaks(info), (std::vector<int>{5, 8}));
  EXPECT_EQ(info.WordBreak(2), INT_MAX);
  EXPECT_EQ(info.SubLineOf(4), 0);
  EXPECT_EQ(info.SubLineOf(5), 1);
  EXPECT_EQ(info.SubLineOf(100), 2);
  try {
    // Two breaks exist, so index 2 is the next that can be added; 3 would leave a gap and is
    // refused.
    info.SetWordBreak(3, 12);
    FAIL() << "a break out of sequence was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid wordbreak setting"));
  }
}

TEST(LayoutWrap, BreakRulesAtTheWindowEdge)
{
  struct Case
  {
    const char* text;
    int columns;
    bool atSpace;
    // In "alpha beta gamma" at 8 columns, "beta" would end at column 10, so it moves down and the
    // break is 6; "gamma" moves likewise at 11. In the case with hanging spaces, "alpha beta"
    // fills the ten columns exactly, and the six spaces after it stay on that row, giving 16.
    std::vector<int> breaks;
  } cases[] = {
    // An over-long word breaks where it meets the limit.
    {"abcdefghijklmnopqrstuvwxy", 10, false, {10, 20}},
    // A line of spaces never breaks.
    {"                         ", 10, false, {}},
    // Words move whole to the next sub-line.
    {"alpha beta gamma", 8, false, {6, 11}},
    // Trailing spaces hang beyond the limit.
    {"alpha beta      gamma", 10, false, {16}},
    // Punctuation ends a word.
    {"abc,defghijkl", 10, false, {4}},
    // Only at spaces: the over-long word stays whole, the break follows the
    // space that reaches the limit.
    {"abcdefghijklmnop qr", 10, true, {17}},
    {"alpha beta gamma", 10, true, {11}},
    {"alpha beta gamma", 8, true, {6, 11}},
  };
  for (const Case& c : cases) {
    WrapFixture f(c.columns);
    // At-space wrapping lets the space at index 10 end the first row, so "beta" stays there at 10
    // columns and the single break is 11.
    f.host.Options.WordWrapAtSpace = c.atSpace;
    EXPECT_EQ(Breaks(f.Layout(QString::fromLatin1(c.text))), c.breaks) << c.text << " in " << c.columns;
  }
}

TEST(LayoutWrap, RightMarginLimitsWrappingAndZeroDisablesIt)
{
  WrapFixture f(40);
  f.host.Options.BreakOnRightMargin = true;
  // The window is 40 columns wide and the text 14 characters long, so these breaks can come only
  // from the margin at 8. At position 0 the line stays whole, and the window edge does not take
  // over.
  f.host.Painter.TextMargins()->Items(0)->SetPosition(8);
  EXPECT_EQ(Breaks(f.Layout(QStringLiteral("aaaa bbbb cccc"))), (std::vector<int>{5, 10}));
  f.host.Painter.TextMargins()->Items(0)->SetPosition(0);
  EXPECT_TRUE(Breaks(f.Layout(QStringLiteral("aaaa bbbb cccc"))).empty());
}

TEST(LayoutHeights, SpacingBeforeAndAfterGoToTheFirstAndLastSubLine)
{
  // Five columns hold one word and its space, which gives three sub-lines: a first, a middle and a
  // last.
  WrapFixture f(5);
  f.host.Layout.SetLineSpacing(1);
  f.host.Layout.SetLineSpacingBefore(5);
  f.host.Layout.SetLineSpacingAfter(3);
  const int cell = f.host.Cell().height();
  const TLineInfo& info = f.Layout(QStringLiteral("aaaa bbbb cccc"));
  ASSERT_EQ(info.SubLineCount(), 3);
  EXPECT_EQ(info.Height(0), cell + 1 + 5);
  EXPECT_EQ(info.Height(1), cell + 1);
  EXPECT_EQ(info.Height(2), cell + 1 + 3);
  // With 5 before and 3 after, the default height is cell + 7, not the cell + 9 that a one-row
  // line would need for both spacings.
  EXPECT_EQ(f.host.Layout.DefaultLineHeight(), cell + 1 + 2 * 3);
}

TEST(LayoutHeights, LargerStyleFontsGrowTheLineUnlessHeightsAreFixed)
{
  TSyntAnalyzer lexer;
  TSyntaxFormat* big = static_cast<TSyntaxFormat*>(lexer.Formats()->Add());
  big->SetFormatType(ftCustomFont);
  TFont font = big->Font();
  // Font() is copied into a local variable, so the change has no effect on the style until SetFont
  // hands it back.
  font.SetHeight(-30);
  big->SetFont(font);
  TTokenRule* rule = lexer.TokenRules()->Add();
  rule->SetExpression(QStringLiteral("big"));
  // The rule refers to its style by name, so the style has to exist before this line.
  rule->SetStyleName(big->DisplayName());
  TPaintTestHost host;
  host.SetText(QStringLiteral("a big word\nplain"));
  host.SetLexer(&lexer);
  const int plain = host.Layout.GetLineInfo(1).Height(0);
  EXPECT_GT(host.Layout.GetLineInfo(0).Height(0), plain + 10);
  host.Options.FixedLineHeight = true;
  host.Layout.InvalidateLines(false);
  EXPECT_EQ(host.Layout.GetLineInfo(0).Height(0), plain);
}

TEST(LayoutScreenLines, WrappedAndHiddenLinesMapBothWays)
{
  TSyntAnalyzer lexer;
  TSyntaxFormat* hidden = static_cast<TSyntaxFormat*>(lexer.Formats()->Add());
  hidden->SetHidden(true);
  TTokenRule* rule = lexer.TokenRules()->Add();
  rule->SetExpression(QStringLiteral("~+"));
  rule->SetStyleName(hidden->DisplayName());
  WrapFixture f(10);
  f.host.SetText(QStringLiteral("one\naaaa bbbb cccc\n~~~\nlast"));
  f.host.SetLexer(&lexer);
  for (int line = 0; line < 4; ++line)
    f.host.Layout.GetLineInfo(line);
  EXPECT_TRUE(f.host.Layout.GetLineInfo(2).Hidden);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 1 + 2 + 0 + 1);
  const ScreenRow rows[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}, {3, 0, 3}};
  ExpectScreenRows(f.host.Layout, rows);
  // Deleting the wrapped line: line 1 now holds the hidden text and is
  // counted once until it is measured again.
  f.host.Source.Lines().DeleteText(4, 15);
  f.host.Layout.LinesChanged(1, -1);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 3);
  EXPECT_TRUE(f.host.Layout.GetLineInfo(1).Hidden);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 2);
  EXPECT_EQ(f.host.Layout.ScreenLineOf(2, 0), 1);
}

// The layout table reaches only as far as the lines laid out: far lines
// without a layout count one screen line each, and laying out, inserting
// and deleting lines beyond the laid-out part keeps both mappings right.
TEST(LayoutScreenLines, LinesBeyondTheLaidOutPartCountOnceEach)
{
  WrapFixture f(10);
  QStringList lines(5000, QStringLiteral("x"));
  lines[4000] = QStringLiteral("aaaa bbbb cccc");
  f.host.SetText(lines.join(QLatin1Char('\n')));
  f.host.Layout.GetLineInfo(0);
  EXPECT_EQ(f.host.Layout.CachedLineInfo(4000), nullptr);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 5000);
  EXPECT_EQ(f.host.Layout.ScreenLineOf(4500, 0), 4500);
  EXPECT_EQ(f.host.Layout.GetLineInfo(4000).SubLineCount(), 2);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 5001);
  const ScreenRow rows[] = {{3999, 0, 3999}, {4000, 1, 4001}, {4001, 0, 4002}, {4999, 0, 5000}};
  ExpectScreenRows(f.host.Layout, rows);
  // Two lines inserted after line 10 move the wrapped line down with them.
  f.host.Source.Lines().InsertText(QStringLiteral("y\ny\n"), 2 * 10);
  f.host.Layout.LinesChanged(10, 2);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 5003);
  EXPECT_EQ(f.host.Layout.CachedLineInfo(4002)->SubLineCount(), 2);
  EXPECT_EQ(f.host.Layout.ScreenLineOf(4003, 0), 4004);
  // Deleting the wrapped line drops its extra screen line.
  f.host.Source.Lines().Delete(4002);
  f.host.Layout.LinesChanged(4001, -1);
  EXPECT_EQ(f.host.Layout.TotalScreenLines(), 5001);
}

TEST(LayoutPixels, LinesAtPixelsFollowTheTopLineAndWrapping)
{
  WrapFixture f(10);
  f.host.SetText(QStringLiteral("one\naaaa bbbb cccc\nthree\nfour"));
  const int h = f.host.Layout.DefaultLineHeight();
  f.host.Top = 1;
  f.host.TopSub = 1;
  EXPECT_EQ(f.host.Layout.LineTopPixel(1), -h);
  EXPECT_EQ(f.host.Layout.LineTopPixel(2), h);
  EXPECT_EQ(f.host.Layout.LineTopPixel(0), -2 * h);
  struct Row { int y, line, sub; } rows[] = {{0, 1, 1}, {h, 2, 0}, {-1, 1, 0}, {-h - 1, 0, 0}, {100 * h, 3, 0}};
  // A point far below the text gives the last line, and one pixel above the window already belongs
  // to the row before.
  for (const Row& r : rows) {
    int line = -1, sub = -1;
    f.host.Layout.LineAtPixel(r.y, line, sub);
    EXPECT_EQ(line, r.line) << r.y;
    EXPECT_EQ(sub, r.sub) << r.y;
  }
  // Virtual lines continue below the text in default heights.
  int line = -1, sub = -1;
  f.host.Layout.LineAtPixel(4 * h + 1, line, sub, true);
  EXPECT_EQ(line, 5);
}

TEST(LayoutScrollBars, LargeRangesAreScaledToSixteenBits)
{
  // Dividing by 3 would leave 33333, above the largest signed 16-bit number, 32767. Dividing by 4
  // gives 25000, and page and position shrink by the same factor.
  const TScrollBarState s = TScrollBarState::Scaled(100000, 40, 40000);
  EXPECT_EQ(s.Divisor, 4);
  EXPECT_EQ(s.Max, 25000); // the bar runs from 0 to 24 999
  EXPECT_EQ(s.Page, 10);
  EXPECT_EQ(s.Pos, 10000);
  EXPECT_TRUE(s.Visible);
  EXPECT_EQ(TScrollBarState::Scaled(20000, 40, 0).Divisor, 1);
  // Shown only when there is more to scroll than one page.
  EXPECT_FALSE(TScrollBarState::Scaled(30, 40, 0).Visible);
  // A range equal to the page leaves nothing to scroll, so the bar is hidden at equality too.
  EXPECT_FALSE(TScrollBarState::Scaled(1, 1, 0).Visible);
}

TEST(LayoutFixedPitch, ZoomSwitchesTheFastPathOffAndOn)
{
  TPaintTestHost host;
  host.Painter.SetMonoFontMode(mfAuto);
  EXPECT_TRUE(host.Painter.FixedPitch());
  const QSize cell = host.Cell();
  EXPECT_TRUE(host.Painter.SetZoom(150));
  // Automatic mode gives up the fixed path at another zoom and must return to it at 100 with the
  // same cell, so no rounding may build up.
  EXPECT_FALSE(host.Painter.FixedPitch());
  EXPECT_TRUE(host.Painter.SetZoom(100));
  EXPECT_TRUE(host.Painter.FixedPitch());
  EXPECT_EQ(host.Cell(), cell);
  host.Painter.SetMonoFontMode(mfVariable);
  EXPECT_FALSE(host.Painter.FixedPitch());
}

TEST(LayoutFixedPitch, AStyleWithAnotherFaceTurnsAutoModeOff)
{
  TSyntAnalyzer lexer;
  TSyntaxFormat* other = static_cast<TSyntaxFormat*>(lexer.Formats()->Add());
  other->SetFormatType(ftCustomFont);
  TFont font = other->Font();
  font.SetName(QStringLiteral("DejaVu Serif"));
  other->SetFont(font);
  TPaintTestHost host;
  host.Painter.SetMonoFontMode(mfAuto);
  host.SetLexer(&lexer);
  // One style with a different face is enough for automatic mode to refuse, even though no text
  // uses it. The explicit mode below overrides that decision.
  EXPECT_FALSE(host.Painter.FixedPitch());
  host.Painter.SetMonoFontMode(mfFixed);
  EXPECT_TRUE(host.Painter.FixedPitch());
}

TEST(LayoutZoom, OutOfRangeValuesAreIgnoredAndTwoHundredDoublesTheCell)
{
  TPaintTestHost host;
  const QSize cell = host.Cell();
  EXPECT_FALSE(host.Painter.SetZoom(10));
  EXPECT_FALSE(host.Painter.SetZoom(1000));
  // A refused zoom returns false and leaves the old value in force.
  EXPECT_EQ(host.Painter.Zoom(), 100);
  EXPECT_TRUE(host.Painter.SetZoom(200));
  // Font sizes are rounded to whole pixels, so doubling is checked with a small tolerance.
  EXPECT_NEAR(host.Cell().width(), 2 * cell.width(), 1);
  EXPECT_NEAR(host.Cell().height(), 2 * cell.height(), 2);
}

TEST(LayoutHitTest, CaretAndClientPointsRoundTripOnTabbedAndWrappedText)
{
  for (bool fixed : {true, false}) {
    WrapFixture f(12);
    // The client width was computed from the fixed-pitch cell in the constructor and is kept when
    // the mode changes here.
    f.host.Painter.SetMonoFontMode(fixed ? mfFixed : mfVariable);
    f.host.SetText(QStringLiteral("a\tbc dd\teeee ffff gggg\nxy"));
    const int length = f.host.Source.Lines().LineLength(0);
    // The loop includes the caret place after the last character, and also the wrap positions,
    // which must lead to the same row in both directions.
    for (int x = 0; x <= length; ++x) {
      const QPoint p = f.host.Painter.CaretToClient({x, 0});
      // One pixel right and down puts the point inside the cell instead of on its edge, where a
      // neighbour could win.
      const TPoint back = f.host.Painter.ClientToCaret(p + QPoint(1, 1));
      EXPECT_EQ(back, (TPoint{x, 0})) << "fixed " << fixed << " x " << x;
    }
    // Makes sure that the line did wrap, otherwise the round trip would say nothing about
    // sub-lines.
    EXPECT_GT(f.host.Layout.GetLineInfo(0).SubLineCount(), 1);
    // The tab at index 1 spans columns 1 to 4.
    const int cellWidth = f.host.Cell().width();
    if (fixed) {
      EXPECT_EQ(f.host.Painter.CaretToClient({2, 0}).x() - f.host.Painter.CaretToClient({1, 0}).x(), 3 * cellWidth);
    }
    // Beyond the end of the last line: virtual space in default cells.
    const QPoint end = f.host.Painter.CaretToClient({2, 1});
    EXPECT_EQ(f.host.Painter.ClientToCaret(end + QPoint(3 * cellWidth + 1, 1)), (TPoint{5, 1}));
  }
}

} // namespace zn
