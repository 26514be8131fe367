// Painting into an image: selection and current-line colours, column
// blocks past the line end, token backgrounds, display-only case changes,
// the caret shapes, non-printed symbols, the right margin, staples and
// right alignment.
#include "znPaintTestHost.h"
#include "../syntax/znTestLexer.h"
#include <gtest/gtest.h>
#include <QTextCharFormat>
#include <QThread>
#include <array>
#include <functional>

namespace zn {

namespace {

// The share of the rectangle's pixels that have exactly this colour.
double Share(const QImage& image, const QRect& rect, const QColor& color)
{
  int hits = 0, total = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x, ++total)
      hits += image.pixelColor(x, y).rgb() == color.rgb();
  return total ? double(hits) / total : 0;
}

struct PaintFixture : ::testing::Test
{
  TPaintTestHost host;
  QColor white = Qt::white;
  QColor highlight = ColorToQColor(clHighlight);

  void SetUp() override { host.Painter.SetMonoFontMode(mfFixed); }
  // The character cell at (column, line) of an unscrolled view.
  QRect CellRect(int column, int line)
  {
    const QSize c = host.Cell();
    return QRect(host.TextArea().left() + column * c.width(), line * host.Layout.DefaultLineHeight(), c.width(),
                 host.Layout.DefaultLineHeight());
  }
  double CellShare(const QImage& image, int column, int line, const QColor& color)
  {
    return Share(image, CellRect(column, line), color);
  }
};

// A lexer that gives every run of digits (or letters) one style.
struct StyledLexer
{
  TSyntAnalyzer lexer;
  TSyntaxFormat* style;
  explicit StyledLexer(const char* expr)
  {
    style = static_cast<TSyntaxFormat*>(lexer.Formats()->Add());
    TTokenRule* rule = lexer.TokenRules()->Add();
    rule->SetExpression(QString::fromLatin1(expr));
    rule->SetStyleName(style->DisplayName());
  }
};

} // namespace

TEST_F(PaintFixture, SelectedSpacesAndTheRestOfASelectedLineBreakShowTheSelectionColour)
{
  host.SetText(QStringLiteral("abc def\nxyz"));
  host.Start = 3; // the space
  host.Length = 1;
  QImage image = host.Render();
  EXPECT_GT(CellShare(image, 3, 0, highlight), 0.99);
  EXPECT_GT(CellShare(image, 10, 0, white), 0.99);

  host.Start = 4; // "def" and the line break
  host.Length = 4;
  image = host.Render();
  EXPECT_GT(CellShare(image, 20, 0, highlight), 0.99);
  EXPECT_GT(CellShare(image, 20, 1, white), 0.99);

  // Painting past the end stops with soNormalSelToLineEnd in normal mode.
  host.Options.NormalSelToLineEnd = true;
  image = host.Render();
  EXPECT_GT(CellShare(image, 20, 0, white), 0.99);
  host.Options.PlainSelectMode = false;
  image = host.Render();
  EXPECT_GT(CellShare(image, 20, 0, highlight), 0.99);
}

TEST_F(PaintFixture, AColumnBlockWiderThanAShortLinePaintsCellsBeyondItsEnd)
{
  host.SetText(QStringLiteral("ab\nabcdefghij"));
  host.ColumnMode = true;
  host.Block = QRect(QPoint(4, 0), QPoint(7, 1)); // columns 4..6, lines 0..1
  const QImage image = host.Render();
  struct Cell { int column; bool selected; } cells[] = {{2, false}, {3, false}, {4, true}, {6, true}, {7, false}};
  for (const Cell& c : cells)
    EXPECT_GT(CellShare(image, c.column, 0, c.selected ? highlight : white), 0.99) << c.column;
}

TEST_F(PaintFixture, TheCurrentLineStyleColoursOnlyTheCaretLine)
{
  host.SetText(QStringLiteral("one\ntwo\nthree"));
  host.Caret = {0, 1};
  TSyntaxFormat* current = host.Painter.DefaultStyles()->CurrentLine();
  QImage image = host.Render();
  EXPECT_GT(CellShare(image, 10, 1, white), 0.99); // not enabled by default
  current->SetEnabled(true);
  current->SetBgColor(clYellow);
  image = host.Render();
  EXPECT_GT(CellShare(image, 10, 1, Qt::yellow), 0.99);
  EXPECT_GT(CellShare(image, 10, 0, white), 0.99);
  EXPECT_GT(CellShare(image, 10, 2, white), 0.99);
}

TEST_F(PaintFixture, TokenStylesFillTheirRunsAndUpperCaseIsForDisplayOnly)
{
  StyledLexer digits("[0-9]+");
  digits.style->SetBgColor(clLime);
  host.SetText(QStringLiteral("ab 123 cd"));
  host.SetLexer(&digits.lexer);
  QImage image = host.Render();
  EXPECT_GT(CellShare(image, 4, 0, Qt::green), 0.5);
  EXPECT_GT(CellShare(image, 2, 0, white), 0.99);

  StyledLexer letters("[a-z]+");
  letters.style->SetChangeCase(ccUpper);
  host.SetLexer(&letters.lexer);
  host.SetText(QStringLiteral("abc"));
  const QImage upper = host.Render();
  host.SetLexer(nullptr);
  host.SetText(QStringLiteral("ABC"));
  EXPECT_EQ(upper, host.Render());
  host.SetLexer(&letters.lexer);
  host.SetText(QStringLiteral("abc"));
  EXPECT_EQ(host.Source.Lines().Get(0), QStringLiteral("abc"));
}

TEST_F(PaintFixture, CaretShapesFollowModeAndReadOnlyState)
{
  host.SetText(QStringLiteral("          "));
  host.Caret = {2, 0};
  host.ShowCaret = true;
  const QRect cell = CellRect(2, 0);
  const auto caretWidth = [&] {
    const QImage image = host.Render();
    int width = 0;
    for (int x = cell.left(); x < cell.left() + 2 * cell.width(); ++x)
      width += image.pixelColor(x, cell.center().y()).rgb() == QColor(Qt::black).rgb();
    return width;
  };
  EXPECT_EQ(caretWidth(), 2); // insert: 2 pixels
  host.State.Overwrite = true;
  EXPECT_EQ(caretWidth(), cell.width()); // overwrite: the character cell
  host.State.Overwrite = false;
  host.State.ReadOnly = true;
  EXPECT_EQ(caretWidth(), 0);
  host.State.AlwaysShowCaret = true;
  EXPECT_EQ(caretWidth(), 1);
}

TEST_F(PaintFixture, NonPrintedSymbolsMarkTabsOnceAndSoftLineBreaks)
{
  host.SetText(QStringLiteral("ab\tc"));
  const QImage plain = host.Render();
  host.Painter.NonPrinted()->SetVisible(true);
  const QImage marked = host.Render();
  // The tab spans columns 2 and 3; its symbol shows at its start only.
  EXPECT_NE(plain.copy(CellRect(2, 0)), marked.copy(CellRect(2, 0)));
  EXPECT_EQ(plain.copy(CellRect(3, 0)), marked.copy(CellRect(3, 0)));

  // A single LF in a CR LF text shows the soft line-break symbol.
  host.Source.Lines().SetLineBreakFormat(lbWindows);
  host.SetText(QStringLiteral("x\ny"));
  const QImage soft = host.Render().copy(CellRect(1, 0));
  host.SetText(QStringLiteral("x\r\ny"));
  const QImage hard = host.Render().copy(CellRect(1, 0));
  EXPECT_NE(soft, hard);
  host.Painter.NonPrinted()->SetSoftLineBreakChar(host.Painter.NonPrinted()->LineBreakChar());
  host.SetText(QStringLiteral("x\ny"));
  EXPECT_EQ(host.Render().copy(CellRect(1, 0)), hard);
}

TEST_F(PaintFixture, TheRightMarginIsASilverLineAtItsColumn)
{
  host.SetText(QStringLiteral("text"));
  host.Painter.TextMargins()->Items(0)->SetPosition(10);
  const QImage image = host.Render();
  const int x = host.TextArea().left() + 10 * host.Cell().width();
  const QColor silver = ColorToQColor(clSilver);
  EXPECT_GT(Share(image, QRect(x, 0, 1, image.height()), silver), 0.99);
  EXPECT_LT(Share(image, QRect(x + 1, 0, 1, image.height()), silver), 0.01);
  host.Painter.TextMargins()->Items(0)->SetVisible(false);
  EXPECT_LT(Share(host.Render(), QRect(x, 0, 1, image.height()), silver), 0.01);
}

TEST_F(PaintFixture, StaplesStandInTheLeadingWhiteSpaceOfTheirBlock)
{
  test::TTestLexer lexer;
  TTagBlockCondition* block = lexer.Pair("{", "}", "braces");
  block->SetDrawStaple(true);
  host.SetText(QStringLiteral("{\n    x\n}\n"));
  host.SetLexer(&lexer.lexer);
  test::Settle(host.Source);
  host.Painter.FontChanged();
  const QImage image = host.Render();
  // The block's first non-blank column is 0: the staple stands at column 0
  // minus the staple offset, through the indented line.
  const int x = host.TextArea().left() - host.Painter.StapleOffset();
  const QColor gray = ColorToQColor(clGray);
  const int h = host.Layout.DefaultLineHeight();
  EXPECT_GT(Share(image, QRect(x, h, 1, h), gray), 0.99);
  // A tick to the right on the first line's top row.
  EXPECT_GT(Share(image, QRect(x, 0, 10, 1), gray), 0.99);
  // Nowhere on the line without leading white space after the block.
  EXPECT_LT(Share(image, QRect(x, 3 * h, 1, h), gray), 0.01);
}

TEST_F(PaintFixture, StaplePenStylesKeepTheirDashesFromLineToLineAndModesCombine)
{
  test::TTestLexer lexer;
  lexer.Pair("{", "}", "braces")->SetDrawStaple(true);
  host.SetText(QStringLiteral("{\n    x\n    y\n}\n"));
  host.SetLexer(&lexer.lexer);
  test::Settle(host.Source);
  host.Painter.FontChanged();
  const int x = host.TextArea().left() - host.Painter.StapleOffset();
  const QColor gray = ColorToQColor(clGray);
  const int h = host.Layout.DefaultLineHeight();
  TPen pen = host.Painter.StaplePen();
  pen.SetStyle(psDot);
  host.Painter.SetStaplePen(pen);
  QImage image = host.Render();
  // Three pixels on, three off, counted from the top of the view across
  // the indented lines.
  for (int y = h; y < 3 * h; ++y)
    EXPECT_EQ(image.pixelColor(x, y) == gray, y % 6 < 3) << y;
  pen.SetStyle(psClear);
  host.Painter.SetStaplePen(pen);
  image = host.Render();
  EXPECT_LT(Share(image, QRect(x, 0, 1, 4 * h), gray), 0.01);
  // The pen's mode combines it with the pixels below: inverting white.
  pen.SetStyle(psSolid);
  pen.SetMode(pmNot);
  host.Painter.SetStaplePen(pen);
  image = host.Render();
  EXPECT_GT(Share(image, QRect(x, h, 1, 2 * h), Qt::black), 0.99);
  EXPECT_GT(Share(image, QRect(x, 0, 10, 1), Qt::black), 0.99) << "the tick's corner is inverted once";
  pen.SetMode(pmNop);
  host.Painter.SetStaplePen(pen);
  image = host.Render();
  EXPECT_GT(Share(image, QRect(x, h, 1, 2 * h), Qt::white), 0.99);
}

TEST(PaintBorders, EachLineTypeHasItsWidthAndPattern)
{
  const QRect rect(12, 10, 48, 20);
  const QColor red(Qt::red);
  // Per type, the rows from the bottom edge inwards that carry pixels, and
  // which columns of the edge row are on.
  struct
  {
    TBorderLineType Type;
    std::vector<bool> Rows;
    std::function<bool(int)> EdgeOn;
  } cases[] = {
    {blSolid, {true, false}, [](int) { return true; }},
    {blSolid2, {true, true, false}, [](int) { return true; }},
    {blSolid3, {true, true, true, false}, [](int) { return true; }},
    {blDouble, {true, false, true, false}, [](int) { return true; }},
    {blDash, {true, false}, [](int x) { return x % 24 < 18; }},
    {blDot, {true, false}, [](int x) { return x % 6 < 3; }},
    {blDashDot, {true, false}, [](int x) { return x % 24 < 9 || (x % 24 >= 15 && x % 24 < 18); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawStyleBorder(p, c.Type, red, rect, TSyntaxFormat::bsBottom);
    p.end();
    // Column 24 starts a dash of every pattern.
    for (int depth = 0; depth < int(c.Rows.size()); ++depth)
      EXPECT_EQ(image.pixelColor(24, rect.bottom() - depth) == red, c.Rows[size_t(depth)]) << depth;
    for (int x = rect.left(); x <= rect.right(); ++x)
      EXPECT_EQ(image.pixelColor(x, rect.bottom()) == red, c.EdgeOn(x)) << x;
    EXPECT_NE(image.pixelColor(rect.left() - 1, rect.bottom()), red) << "nothing outside the rectangle";
    EXPECT_NE(image.pixelColor(rect.right() + 1, rect.bottom()), red);
  }
  // The zig-zag: one pixel per column, 0, 1, 2, 1 rows inside the edge.
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  DrawStyleBorder(p, blWavyLine, red, rect, TSyntaxFormat::bsTop);
  DrawStyleBorder(p, blSolid2, red, rect, TSyntaxFormat::bsLeft);
  p.end();
  constexpr std::array<int, 4> wave{0, 1, 2, 1};
  for (int x = rect.left() + 2; x <= rect.right(); ++x)
    for (int depth = 0; depth < 4; ++depth)
      EXPECT_EQ(image.pixelColor(x, rect.top() + depth) == red, depth == wave[size_t(x % 4)]) << x << " " << depth;
  // A left border runs down the rectangle's first columns.
  EXPECT_EQ(image.pixelColor(rect.left() + 1, rect.bottom()), red);
  EXPECT_NE(image.pixelColor(rect.left() + 2, rect.bottom()), red);
}

TEST_F(PaintFixture, TokenBordersFrameTheirRun)
{
  StyledLexer digits("[0-9]+");
  digits.style->SetBorderTypeBottom(blSolid2);
  digits.style->SetBorderColorBottom(clRed);
  digits.style->SetBorderTypeLeft(blSolid);
  digits.style->SetBorderColorLeft(clBlue);
  host.SetText(QStringLiteral("ab 123 cd"));
  host.SetLexer(&digits.lexer);
  const QImage image = host.Render();
  const QRect first = CellRect(3, 0), last = CellRect(5, 0);
  const QColor red(Qt::red), blue(Qt::blue);
  EXPECT_GT(Share(image, QRect(first.left() + 1, first.bottom() - 1, last.right() - first.left(), 2), red), 0.99);
  EXPECT_LT(Share(image, QRect(first.left() + 1, first.bottom() - 2, last.right() - first.left(), 1), red), 0.01);
  EXPECT_GT(Share(image, QRect(first.left(), first.top(), 1, first.height() - 2), blue), 0.99);
  EXPECT_LT(Share(image, CellRect(7, 0), red), 0.01) << "the letters after the digits keep no border";
}

TEST_F(PaintFixture, TheCompositionOfAnInputMethodCoversTheTextAtTheCaret)
{
  host.SetText(QStringLiteral("abcdef"));
  host.Caret = {1, 0};
  host.ShowCaret = true;
  host.Composing.Text = QStringLiteral("XY");
  QTextCharFormat format;
  format.setBackground(Qt::yellow);
  format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  format.setUnderlineColor(Qt::red);
  host.Composing.Formats = {{0, 2, format}};
  host.Composing.Cursor = 1;
  // Rows of the rectangle in which every pixel has the colour.
  const auto fullRows = [](const QImage& image, const QRect& r, const QColor& color) {
    int rows = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      rows += Share(image, QRect(r.left(), y, r.width(), 1), color) == 1.0;
    return rows;
  };
  const QRect composed = CellRect(1, 0).united(CellRect(2, 0));
  QImage image = host.Render();
  EXPECT_GT(Share(image, composed, Qt::yellow), 0.5);
  // One underline across the composition (the cursor inverts it at the
  // start of Y).
  EXPECT_EQ(fullRows(image, CellRect(1, 0), Qt::red), 1);
  EXPECT_EQ(fullRows(image, CellRect(2, 0).adjusted(2, 0, 0, 0), Qt::red), 1);
  EXPECT_EQ(Share(image, CellRect(3, 0), Qt::yellow), 0) << "the rest of the line stays";
  EXPECT_EQ(Share(image, CellRect(3, 0), Qt::red), 0);
  // Its cursor stands after X: the caret inverts the yellow to blue.
  EXPECT_EQ(image.pixelColor(CellRect(2, 0).left(), CellRect(2, 0).top() + 1), QColor(Qt::blue));
  EXPECT_NE(image.pixelColor(CellRect(1, 0).left(), CellRect(1, 0).top() + 1), QColor(Qt::blue));
  // Without formats it is underlined in the text's colour.
  host.Composing.Formats.clear();
  host.Composing.Cursor = -1;
  image = host.Render();
  EXPECT_EQ(fullRows(image, composed, Qt::black), 1);
  EXPECT_EQ(Share(image, composed, Qt::yellow), 0);
  EXPECT_EQ(Share(image, QRect(composed.left(), composed.top(), 2, 2), Qt::blue), 0) << "a hidden cursor";
}

TEST_F(PaintFixture, AFrameOverTwoLinesIsOpenBetweenThemOrOneBox)
{
  StyledLexer span("x[^y]*y+");
  for (auto side : {TSyntaxFormat::bsLeft, TSyntaxFormat::bsTop, TSyntaxFormat::bsRight, TSyntaxFormat::bsBottom}) {
    span.style->SetBorderType(side, blSolid);
    span.style->SetBorderColor(side, clRed);
  }
  host.SetText(QStringLiteral("ab xx\r\nyy cd"));
  host.SetLexer(&span.lexer);
  test::Settle(host.Source);
  // Per side, on the first line (cells 3 and 4) and the second (cells 0
  // and 1): whether its frame line shows.
  struct
  {
    bool OneBox;
    std::array<bool, 4> First, Second; // left, top, right, bottom
  } cases[] = {
    {false, {true, true, false, true}, {false, true, true, true}},
    {true, {true, true, true, false}, {true, false, true, true}},
  };
  const QColor red(Qt::red);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.OneBox);
    span.style->SetMultiLineBorder(c.OneBox);
    const QImage image = host.Render();
    for (int line = 0; line < 2; ++line) {
      const QRect r = line == 0 ? CellRect(3, 0).united(CellRect(4, 0)) : CellRect(0, 1).united(CellRect(1, 1));
      const std::array<bool, 4>& expected = line == 0 ? c.First : c.Second;
      const QRect sides[] = {QRect(r.left(), r.top() + 2, 1, r.height() - 4), QRect(r.left() + 2, r.top(), r.width() - 4, 1),
                             QRect(r.right(), r.top() + 2, 1, r.height() - 4),
                             QRect(r.left() + 2, r.bottom(), r.width() - 4, 1)};
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Share(image, sides[k], red) > 0.99, expected[size_t(k)]) << "line " << line << " side " << k;
    }
  }
}

TEST_F(PaintFixture, RightAlignedTextEndsAtTheTextMargin)
{
  host.SetText(QStringLiteral("ab"));
  host.Options.Alignment = taRightJustify;
  const QImage image = host.Render();
  const QRect area = host.TextArea();
  const int h = host.Layout.DefaultLineHeight();
  const int end = area.right() + 1 - host.Painter.TextMargin();
  const int cell = host.Cell().width();
  EXPECT_GT(Share(image, QRect(area.left(), 0, area.width() - 3 * cell - 2, h), white), 0.99);
  EXPECT_LT(Share(image, QRect(end - 2 * cell, 0, 2 * cell, h), white), 0.95); // the text is here
  EXPECT_GT(Share(image, QRect(end, 0, area.right() + 1 - end, h), white), 0.99);
}

} // namespace zn

namespace zn {

TEST_F(PaintFixture, TheRulerTicksCellsFromTheScrollPositionAndPushesTheTextDown)
{
  host.SetText(QStringLiteral("abc"));
  TznHorzRuler* ruler = host.Painter.HorzRuler();
  ruler->SetVisible(true);
  ruler->SetLabelInterval(0);
  ruler->SetShowCurrentPos(false);
  host.Client = QRect(0, 0, 400, 200);
  const QImage image = host.Render();
  const int cell = host.Cell().width();
  const int left = host.TextArea().left();
  const int base = ruler->Height() - 2; // above the separator row
  const QColor black = Qt::black;
  // Column 5 is a major tick (5 pixels), column 6 a minor one (2 pixels).
  EXPECT_GT(Share(image, QRect(left + 5 * cell, base - 4, 1, 5), black), 0.99);
  EXPECT_LT(Share(image, QRect(left + 5 * cell, base - 5, 1, 1), black), 0.01);
  EXPECT_GT(Share(image, QRect(left + 6 * cell, base - 1, 1, 2), black), 0.99);
  EXPECT_LT(Share(image, QRect(left + 6 * cell, base - 2, 1, 1), black), 0.01);
  EXPECT_GT(Share(image, QRect(0, ruler->Height() - 1, 400, 1), ColorToQColor(clGray)), 0.99);
  // The text starts below the ruler.
  EXPECT_EQ(host.Painter.CaretToClient({0, 0}).y(), ruler->Height());
  // Scrolled by 2 cells the major tick moves to the cell of column 5.
  host.ScrollX = 2;
  const QImage scrolled = host.Render();
  EXPECT_GT(Share(scrolled, QRect(left + 3 * cell, base - 4, 1, 5), black), 0.99);
}

TEST(PaintBackGround, GradientsRunFromTheColourToTheGradientColour)
{
  TznBackGround back;
  EXPECT_TRUE(back.IsPlain());
  back.SetFillStyle(fstHorzGradient);
  back.SetGradColor(clBlue);
  EXPECT_FALSE(back.IsPlain());
  QImage image(101, 10, QImage::Format_RGB32);
  QPainter p(&image);
  back.FillRect(p, image.rect(), clRed);
  p.end();
  EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(100, 5), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(50, 5), QColor(128, 0, 127));
  back.SetFillStyle(fstTile);
  EXPECT_TRUE(back.IsPlain()); // without a bitmap
}

TEST(PaintCaretShape, SizesArePixelsOrPercentagesAndAbove100IsRefused)
{
  TznCaretShape shape;
  EXPECT_EQ(shape.SizeFor(8, 16), QSize(2, 16));
  shape.SetWidth(50);
  shape.SetHeight(25);
  EXPECT_EQ(shape.SizeFor(8, 16), QSize(4, 4));
  shape.SetHeight(0);
  EXPECT_EQ(shape.SizeFor(8, 16).height(), 1);
  const auto message = [](auto f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message([&] { shape.SetWidth(101); }), QStringLiteral("Caret width should be less 100%"));
  EXPECT_EQ(message([&] { shape.SetHeight(150); }), QStringLiteral("Caret height should be less 100%"));
  EXPECT_EQ(shape.Width(), 50);
  EXPECT_EQ(shape.Height(), 0);
}

} // namespace zn

namespace zn {
namespace {

// An analysis that needs a millisecond for every character it passes, and
// so would hold a frame for minutes if painting waited for it.
class TSlowSource : public ISyntPaintSource
{
public:
  explicit TSlowSource(ISyntPaintSource& inner) : FInner(inner) {}
  void AnalyzeForPaint(int Pos) override
  {
    if (FDone > Pos)
      return;
    QThread::usleep(1000);
    ++FDone;
  }
  int AnalyzedUpTo() override { return FDone; }
  TSyntAnalyzer* LexerAt(int Pos) override { return FInner.LexerAt(Pos); }
  int TokenStyles(int Pos, TStyleEntries& List) override { return FInner.TokenStyles(Pos, List); }
  int BlockStyles(int Pos, TStyleEntries& List, bool Dynamic) override { return FInner.BlockStyles(Pos, List, Dynamic); }
  TLineHighlightAttr LineHighlight(int Line, bool Dynamic) override { return FInner.LineHighlight(Line, Dynamic); }
  void StaplesOfLine(int Line, std::vector<TPaintStaple>& List) override { FInner.StaplesOfLine(Line, List); }
  TColor LineBreakAbove(int Line) override { return FInner.LineBreakAbove(Line); }

  int FDone = 0;

private:
  ISyntPaintSource& FInner;
};

class TSlowAnalysisHost : public TPaintTestHost
{
public:
  ISyntPaintSource* PaintSource() override { return &Slow; }
  void AnalysisCut() override { ++Cuts; }
  TSlowSource Slow{Tokens};
  int Cuts = 0;
};

// A frame paints every visible line even when their analysis cannot keep
// up: the analysis stops at the frame's deadline, the host is told, and the
// next frame goes on from there.
TEST(PaintDeadline, SlowAnalysisIsCutAtTheFrameAndContinuesInTheNext)
{
  TSlowAnalysisHost host;
  host.Painter.SetMonoFontMode(mfFixed);
  QString text;
  for (int i = 0; i < 40; ++i)
    text += QString(200, QChar(u'a' + i % 26)) + QStringLiteral("\r\n");
  host.SetText(text);
  host.Render();
  const int first = host.Slow.FDone;
  EXPECT_EQ(host.Cuts, 1);
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 200);
  const QImage second = host.Render();
  EXPECT_EQ(host.Cuts, 2);
  EXPECT_GT(host.Slow.FDone, first);
  // The last visible line is drawn although nothing of it was analysed.
  int line = 0, sub = 0;
  host.Layout.LineAtPixel(host.TextArea().bottom() - host.TextArea().top() - 1, line, sub);
  ASSERT_GT(line, 1);
  const QPoint centre = host.CellCentre(0, line);
  bool inked = false;
  for (int x = centre.x() - 3; x <= centre.x() + 3; ++x)
    for (int y = centre.y() - 3; y <= centre.y() + 3; ++y)
      inked = inked || second.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(inked);
}

} // namespace
} // namespace zn
