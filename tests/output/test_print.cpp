// The printer: margins and page geometry, pagination (wrap, line numbers,
// selection, tall lines, forced pages), header and footer fields, the
// colour modes, and one printed page against the editor's own painting.
#include "znExportFixture.h"
#include "../syntax/znTestLexer.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znTabList.h"
#include "output/znExportsMemo.h"
#include "output/znPrint.h"
#include "platform/gui/znGraphics.h"
#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace zn;
using namespace zn::testing;

namespace {

struct PrintFixture
{
  ExportFixture E;
  TznSyntPrinter Printer;

  // Lines of text in a source without highlighting (or with the fixture's
  // lexer), black on white.
  void Use(const QString& text, bool highlighted = false)
  {
    E.SetText(text, highlighted);
    Source = E.Adapter().release();
    Printer.SetSource(std::unique_ptr<IExportSource>(Source));
  }
  int LineHeight() { return Printer.TextHeight(Source->Font()); }
  qreal Advance(QChar c) { return QFontMetricsF(Printer.DeviceFont(Source->Font())).horizontalAdvance(c); }
  // The characters of a row of the body's width.
  int PerRow(int width) { return int(width / Advance(u'x')); }

  TTextSourceExportSource* Source = nullptr;
};

QString Lines(int count, const QString& each = QStringLiteral("line"))
{
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines << each;
  return lines.join(u'\n');
}

// ---------------------------------------------------------------- margins

TEST(PrintMargins, AreKeptInInchesAndReadInEveryUnit)
{
  struct Case { TPrintUnits Units; double OneInch; };
  for (const Case c : {Case{puMM, 25.4}, Case{puCM, 2.54}, Case{puInch, 1}, Case{puThousandthsOfInches, 1000}}) {
    TznSyntPrinter p;
    p.SetUnits(c.Units);
    p.SetMarginTop(c.OneInch);
    p.SetMarginLeft(c.OneInch / 2);
    p.UpdatePrinter();
    EXPECT_NEAR(p.MarginTop(), c.OneInch, 1e-9) << int(c.Units);
    // Relative to the printable origin of the A4 page (offset 130, 150).
    EXPECT_EQ(p.PageRect().top(), 600 - 150) << int(c.Units);
    EXPECT_EQ(p.PageRect().left(), 300 - 130) << int(c.Units);
    p.SetUnits(puInch);
    EXPECT_NEAR(p.MarginLeft(), 0.5, 1e-9);
  }
}

TEST(PrintMargins, InsideTheUnprintableAreaAreIgnored)
{
  TznSyntPrinter p;
  const double left = p.MarginLeft();
  EXPECT_NEAR(left, 130.0 / 600, 1e-9);
  p.SetMarginLeft(0);
  EXPECT_NEAR(p.MarginLeft(), left, 1e-9);
  p.SetMarginBottom(0.1);
  EXPECT_NEAR(p.MarginBottom(), 121.0 / 600, 1e-9);
  p.SetMarginBottom(0.5);
  EXPECT_NEAR(p.MarginBottom(), 0.5, 1e-9);
  p.UpdatePrinter();
  EXPECT_EQ(p.PageRect(), QRect(QPoint(0, 0), QPoint(4960 - 130 - 154 - 1, 7015 - 150 - 300 - 1)));
  p.SetOrientation(poLandscape);
  p.UpdatePrinter();
  EXPECT_EQ(p.Info().PhysWidth, 7015);
  EXPECT_EQ(p.Info().OffsetLeft, 151);
}

// ------------------------------------------------------------- pagination

TEST(PrintPagination, LinesPerPageFollowTheBody)
{
  PrintFixture f;
  f.Use(Lines(250));
  const int perPage = f.Printer.BodyRect(1).height() / f.LineHeight();
  ASSERT_GT(perPage, 20);
  EXPECT_EQ(f.Printer.PageCount(), (250 + perPage - 1) / perPage);
  EXPECT_EQ(f.Printer.Pages()[1], (TPageBreak{perPage, 0}));

  // A header and a footer take their strips from every page.
  f.Printer.SetHeader(QStringLiteral("head\nsecond"));
  f.Printer.SetFooter(QStringLiteral("foot"));
  const int header = (f.Printer.TextHeight(f.Printer.FontHeader()) + 1) * 2 + 10;
  const int footer = (f.Printer.TextHeight(f.Printer.FontFooter()) + 1) + 10;
  EXPECT_EQ(f.Printer.HeaderFooterSize(2).Header, header);
  EXPECT_EQ(f.Printer.HeaderFooterSize(2).Footer, footer);
  const int shorter = (f.Printer.PageRect().height() - header - footer) / f.LineHeight();
  EXPECT_EQ(f.Printer.PageCount(), (250 + shorter - 1) / shorter);
  EXPECT_EQ(f.Printer.Pages()[1], (TPageBreak{shorter, 0}));

  // Without a headline page 1 uses the whole page rectangle.
  f.Printer.SetFirstPageHeadline(false);
  EXPECT_EQ(f.Printer.BodyRect(1), f.Printer.PageRect());
  EXPECT_EQ(f.Printer.PageCount() > 0 ? f.Printer.Pages()[1].Line : -1, f.Printer.PageRect().height() / f.LineHeight());
}

TEST(PrintPagination, WrapAndLineNumberColumns)
{
  PrintFixture f;
  const QString longLine(1000, u'x');
  f.Use(QStringLiteral("a\n") + longLine + QStringLiteral("\nb"));
  f.Printer.SetLineNumbersPos(lnpNone);
  ASSERT_EQ(f.Printer.PageCount(), 1);
  const int width = f.Printer.BodyRect(1).width();
  const int per = f.PerRow(width);
  EXPECT_EQ(f.Printer.PrintLines()[1].SubLines(), (1000 + per - 1) / per);
  EXPECT_EQ(f.Printer.PrintLines()[1].Breaks.front(), per);

  // Without wrap every line is one row.
  f.Printer.SetOptions(f.Printer.Options() & ~TSyntMemoPrintOptions(mpWordWrap));
  f.Printer.PageCount();
  EXPECT_EQ(f.Printer.PrintLines()[1].SubLines(), 1);

  // A line-number column narrows the body by six digits.
  f.Printer.SetOptions(f.Printer.Options() | mpWordWrap);
  const int digits = int(std::ceil(QFontMetricsF(f.Printer.DeviceFont(f.Printer.FontLineNumders()))
                                     .horizontalAdvance(QStringLiteral("000000"))));
  struct Case { TLineNumbersPos Pos; bool Page1Left, Page2Left; };
  for (const Case c : {Case{lnpLeft, true, true}, Case{lnpRight, false, false}, Case{lnpOddLeft, true, false},
                       Case{lnpOddRight, false, true}}) {
    f.Printer.SetLineNumbersPos(c.Pos);
    EXPECT_EQ(f.Printer.HeaderFooterSize(1).Left, c.Page1Left ? digits : 0) << int(c.Pos);
    EXPECT_EQ(f.Printer.HeaderFooterSize(1).Right, c.Page1Left ? 0 : digits) << int(c.Pos);
    EXPECT_EQ(f.Printer.HeaderFooterSize(2).Left, c.Page2Left ? digits : 0) << int(c.Pos);
  }
  f.Printer.PageCount();
  const int narrower = f.PerRow(width - digits);
  EXPECT_EQ(f.Printer.PrintLines()[1].Breaks.front(), narrower);
}

TEST(PrintPagination, WrapsAfterBlanks)
{
  PrintFixture f;
  QString text;
  while (text.size() < 400)
    text += QStringLiteral("word ");
  f.Use(text);
  f.Printer.PageCount();
  const std::vector<int>& breaks = f.Printer.PrintLines()[0].Breaks;
  ASSERT_FALSE(breaks.empty());
  for (int b : breaks)
    EXPECT_EQ(text[b - 1], u' ') << b;
}

TEST(PrintPagination, ALineTallerThanAPageContinuesRowByRow)
{
  PrintFixture f;
  f.Use(QStringLiteral("first\n") + QString(60000, u'y'));
  const int rows = f.Printer.BodyRect(1).height() / f.LineHeight();
  ASSERT_GE(f.Printer.PageCount(), 2);
  // Page 1 holds "first" and the rows that fit below it.
  EXPECT_EQ(f.Printer.Pages()[1], (TPageBreak{1, rows - 1}));
  EXPECT_EQ(f.Printer.Pages()[2], (TPageBreak{1, 2 * rows - 1}));
  const int total = f.Printer.PrintLines()[1].SubLines() + 1;
  EXPECT_EQ(f.Printer.PageCount(), (total + rows - 1) / rows);
}

TEST(PrintPagination, OnlyTheSelectionPrints)
{
  PrintFixture f;
  f.Use(QStringLiteral("0123456789\nabcdefghij\nABCDEFGHIJ\nklmnopqrst"));
  f.Printer.SetPrintSelection(true);
  struct Expect { int Line, From, To; };
  auto lines = [&] {
    std::vector<std::tuple<int, int, int>> out;
    f.Printer.PageCount();
    for (const auto& pl : f.Printer.PrintLines())
      out.emplace_back(pl.Line, pl.From, pl.To);
    return out;
  };
  // From "3" of line 0 to "c" of line 2 (exclusive).
  f.Source->SetSelection(3, 11 + 11 + 2 - 3);
  f.Printer.MarkChanged();
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, int, int>>{{0, 3, 10}, {1, 0, 10}, {2, 0, 2}}));
  // A selection that ends at a line's start leaves that line out.
  f.Source->SetSelection(11, 11);
  f.Printer.MarkChanged();
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, int, int>>{{1, 0, 10}}));
  // A column block prints its columns of each of its lines.
  f.Source->SetColumnBlock(TRect{2, 1, 5, 3});
  f.Printer.MarkChanged();
  EXPECT_EQ(lines(), (std::vector<std::tuple<int, int, int>>{{1, 2, 5}, {2, 2, 5}, {3, 2, 5}}));
  // Without PrintSelection the whole text prints.
  f.Printer.SetPrintSelection(false);
  EXPECT_EQ(lines().size(), 4u);
}

TEST(PrintPagination, ForcedPagesAndNoSource)
{
  PrintFixture f;
  f.Use(Lines(10));
  std::vector<int> asked;
  f.Printer.OnForceNewPage = [&](TznSyntPrinter*, const QRect&, int line, int height, int, bool& force) {
    asked.push_back(line);
    EXPECT_EQ(height, f.LineHeight());
    force = line == 4 || line == 7;
  };
  EXPECT_EQ(f.Printer.PageCount(), 3);
  EXPECT_EQ(f.Printer.Pages(), (std::vector<TPageBreak>{{0, 0}, {4, 0}, {7, 0}}));
  EXPECT_EQ(asked.size(), 10u);
  TznSyntPrinter empty;
  EXPECT_EQ(empty.PageCount(), 0);
}

// ----------------------------------------------------------------- fields

TEST(PrintFields, ExpandInHeadersAndFooters)
{
  PrintFixture f;
  f.Use(Lines(3));
  f.Printer.SetTitle(QStringLiteral("doc.cpp"));
  f.Printer.SetFields({QStringLiteral("Who=Ann"), QStringLiteral("empty=")});
  const QLocale locale;
  struct Case { const char* In; QString Out; };
  const Case cases[] = {
    {"Page #page# of #PageCount#", QStringLiteral("Page 3 of 1")},
    {"#title#|#TITLE#", QStringLiteral("doc.cpp|doc.cpp")},
    {"100## done", QStringLiteral("100# done")},
    {"a#nothing#b", QStringLiteral("ab")},
    {"#who# and #empty#.", QStringLiteral("Ann and .")},
    {"lone # stays", QStringLiteral("lone # stays")},
    {"#a#b#", QStringLiteral("#a")},
    {"#date#", locale.toString(QDate::currentDate(), QLocale::ShortFormat)},
  };
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.In);
    f.Printer.ExpandFields(text, 3);
    EXPECT_EQ(text, c.Out) << c.In;
  }
  // The time fields: what the locale writes now (a second may pass).
  QString time = QStringLiteral("#time#");
  f.Printer.ExpandFields(time, 1);
  EXPECT_TRUE(time == locale.toString(QTime::currentTime(), QLocale::LongFormat)
              || QTime::fromString(time, locale.timeFormat(QLocale::LongFormat)).isValid())
    << time.toStdString();
  QString dateTime = QStringLiteral("#datetime#");
  f.Printer.ExpandFields(dateTime, 1);
  EXPECT_TRUE(dateTime.startsWith(locale.toString(QDate::currentDate(), QLocale::ShortFormat).left(4)));

  // A user field named Page overrides the page number; the event has the
  // last word.
  f.Printer.SetFields({QStringLiteral("Page=7")});
  QString page = QStringLiteral("#Page#");
  f.Printer.ExpandFields(page, 2);
  EXPECT_EQ(page, QStringLiteral("7"));
  f.Printer.OnGetField = [](TznCustomPrinter*, const QString& name, QString& value) {
    if (name == QLatin1String("x"))
      value = QStringLiteral("from event");
  };
  QString custom = QStringLiteral("[#x#]");
  f.Printer.ExpandFields(custom, 1);
  EXPECT_EQ(custom, QStringLiteral("[from event]"));
}

// ------------------------------------------------------- drawn pages

// A page drawn at a quarter of the device's resolution.
QImage DrawPage(TznCustomPrinter& printer, int page)
{
  const TznPrinterInfo& info = printer.Info();
  QImage image(info.PhysWidth / 4, info.PhysHeight / 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.scale(0.25, 0.25);
  p.translate(info.OffsetLeft, info.OffsetTop);
  printer.PrintPage(p, page);
  return image;
}

// What a picture shows: dark pixels, and pixels near red, blue and yellow.
struct Inks
{
  int Dark = 0, Red = 0, Blue = 0, Yellow = 0, Coloured = 0;
  explicit Inks(const QImage& image, int height = -1)
  {
    for (int y = 0; y < (height < 0 ? image.height() : height); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (qGray(c.rgb()) < 100)
          ++Dark;
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
          ++Red;
        if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
          ++Blue;
        if (c.red() > 200 && c.green() > 200 && c.blue() < 60)
          ++Yellow;
        if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 30)
          ++Coloured;
      }
  }
};

TEST(PrintDrawing, ColourModes)
{
  EXPECT_EQ(TznCustomPrinter::GrayOf(qRgb(255, 0, 0)), qRgb(20, 20, 20));
  EXPECT_EQ(TznCustomPrinter::GrayOf(qRgb(0, 0, 255)), qRgb(60, 60, 60));
  PrintFixture f;
  f.Use(QStringLiteral("abc 123 @yel\nmore words 42"), true);
  ASSERT_EQ(f.Printer.PageCount(), 1);
  struct Case { TPrintColorMode Mode; bool Colours, Yellow; };
  for (const Case c : {Case{cmRGB, true, true}, Case{cmGrayScale, false, false}, Case{cmBlackWhite, false, false}}) {
    f.Printer.SetColorMode(c.Mode);
    const Inks inks(DrawPage(f.Printer, 1));
    EXPECT_GT(inks.Dark, 0) << int(c.Mode);
    EXPECT_EQ(inks.Red > 0 && inks.Blue > 0, c.Colours) << int(c.Mode);
    EXPECT_EQ(inks.Yellow > 0, c.Yellow) << int(c.Mode);
    if (!c.Colours) {
      EXPECT_EQ(inks.Coloured, 0) << int(c.Mode);
    }
  }
  // Gray scale keeps the yellow background as a light grey; black and
  // white clears it.
  f.Printer.SetColorMode(cmGrayScale);
  const QImage gray = DrawPage(f.Printer, 1);
  f.Printer.SetColorMode(cmBlackWhite);
  const QImage bw = DrawPage(f.Printer, 1);
  auto greys = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < image.width(); ++x)
        n += qGray(image.pixel(x, y)) > 180 && qGray(image.pixel(x, y)) < 245;
    return n;
  };
  EXPECT_GT(greys(gray), greys(bw) + 100);
  // Pages outside the layout draw nothing.
  const QImage blank = DrawPage(f.Printer, 2);
  EXPECT_EQ(Inks(blank).Dark, 0);
}

TEST(PrintDrawing, HeaderFooterAndLineNumbersLandInTheirStrips)
{
  PrintFixture f;
  f.Use(Lines(5, QStringLiteral("xxxx")));
  f.Printer.SetHeader(QStringLiteral("\t\t#title#\n"));
  f.Printer.SetFooter(QStringLiteral("#page#"));
  f.Printer.SetTitle(QStringLiteral("TTTTTTTT"));
  f.Printer.SetLineNumbersPos(lnpRight);
  ASSERT_EQ(f.Printer.PageCount(), 1);
  const QImage page = DrawPage(f.Printer, 1);
  const QRect body = f.Printer.BodyRect(1);
  const TznPrinterInfo& info = f.Printer.Info();
  auto dark = [&](const QRect& deviceRect) {
    const QRect r((deviceRect.left() + info.OffsetLeft) / 4, (deviceRect.top() + info.OffsetTop) / 4,
                  deviceRect.width() / 4, deviceRect.height() / 4);
    return Inks(page.copy(r)).Dark;
  };
  const QRect pageRect = f.Printer.PageRect();
  const int header = f.Printer.HeaderFooterSize(1).Header;
  const int lineHeight = f.Printer.TextHeight(f.Printer.FontHeader()) + 1;
  // The title stands flush right on the first of the two header lines.
  EXPECT_GT(dark(QRect(pageRect.right() - pageRect.width() / 4, pageRect.top(), pageRect.width() / 4, lineHeight)), 0);
  EXPECT_EQ(dark(QRect(pageRect.left(), pageRect.top(), pageRect.width() / 2, header)), 0);
  EXPECT_EQ(dark(QRect(pageRect.left(), pageRect.top() + lineHeight, pageRect.width(), header - lineHeight)), 0);
  // The body text and the numbers in the right column.
  EXPECT_GT(dark(QRect(body.left(), body.top(), body.width(), f.LineHeight() * 5)), 0);
  const int column = f.Printer.HeaderFooterSize(1).Right;
  EXPECT_GT(dark(QRect(body.right() + 1, body.top(), column, f.LineHeight() * 5)), 0);
  EXPECT_EQ(dark(QRect(body.right() + 1, body.top() + f.LineHeight() * 5, column, f.LineHeight() * 5)), 0);
}

// The editor paints a few lines; the printed page of the same editor shows
// the same inks.
TEST(PrintDrawing, MatchesTheEditorsPainting)
{
  TSyntAnalyzer lexer;
  BuildExportLexer(lexer);
  TSyntaxMemo memo;
  memo.resize(500, 120);
  memo.SetText(QStringLiteral("abc 123 @yel\nmore 42"));
  memo.SetSyntaxAnalyzer(&lexer);
  const QImage screen = memo.grab().toImage();
  const Inks shown(screen);
  ASSERT_GT(shown.Blue, 0);
  ASSERT_GT(shown.Red, 0);
  ASSERT_GT(shown.Yellow, 0);

  TznSyntPrinter printer;
  printer.SetSyntMemo(&memo);
  ASSERT_EQ(printer.PageCount(), 1);
  const Inks printed(DrawPage(printer, 1));
  EXPECT_GT(printed.Blue, 0);
  EXPECT_GT(printed.Red, 0);
  EXPECT_GT(printed.Yellow, 0);
  printer.SetColorMode(cmBlackWhite);
  const Inks bw(DrawPage(printer, 1));
  EXPECT_EQ(bw.Coloured, 0);
  EXPECT_GT(bw.Dark, 0);
  // The printer joined the editor's plug-ins: the print commands are on.
  EXPECT_TRUE(memo.IsCommandEnabled(632, nullptr));
  printer.SetSyntMemo(nullptr);
  EXPECT_FALSE(memo.IsCommandEnabled(632, nullptr));
}

// A yellow block style printed or left out by the options: as a range style
// it needs range highlighting, as a line highlight (and the editor's own
// line colours) line highlighting, which fills the whole row even on a
// transparent page.
TEST(PrintDrawing, RangeAndLineHighlightingFollowTheOptions)
{
  struct Case { const char* Name; bool LinesRule, Event; TSyntMemoPrintOptions Options; bool Yellow; };
  const TSyntMemoPrintOptions plain = mpBackColor;
  const Case cases[] = {
    {"range style, range highlighting", false, false, plain | mpBlockHighlight, true},
    {"range style, without", false, false, plain | mpLineHighlight, false},
    {"line rule, line highlighting", true, false, mpLineHighlight, true},
    {"line rule, without", true, false, plain | mpBlockHighlight, false},
    {"editor event, line highlighting", false, true, mpLineHighlight, true},
    {"editor event, without", false, true, plain, false},
  };
  for (const Case& c : cases) {
    test::TTestLexer lexer;
    lexer.style->SetFormatType(ftBackGround);
    lexer.style->SetBgColor(clYellow);
    TTagBlockCondition* braces = lexer.Pair("{", "}", "braces");
    if (!c.Event)
      braces->SetStyleName(lexer.style->DisplayName());
    braces->SetDynHighlight(dhRange);
    braces->SetHighlight(c.LinesRule);
    TSyntaxMemo memo;
    memo.SetText(QStringLiteral("{\n  x\n}\nafter"));
    memo.SetSyntaxAnalyzer(&lexer.lexer);
    if (c.Event)
      memo.OnLineHighLight = [](TCustomSyntaxMemo*, int line, bool&, TColor& back, TColor&) {
        if (line == 1)
          back = clYellow;
      };
    TznSyntPrinter printer;
    printer.SetSyntMemo(&memo);
    printer.SetOptions(c.Options);
    ASSERT_EQ(printer.PageCount(), 1) << c.Name;
    const QImage page = DrawPage(printer, 1);
    const Inks inks(page);
    EXPECT_EQ(inks.Yellow > 0, c.Yellow) << c.Name;
    if (c.Yellow && (c.LinesRule || c.Event)) {
      // A highlighted line is yellow far right of its text.
      const int right = page.width() * 3 / 4;
      int yellowAtRight = 0;
      for (int y = 0; y < page.height(); ++y)
        yellowAtRight += page.pixelColor(right, y) == QColor(Qt::yellow);
      EXPECT_GT(yellowAtRight, 0) << c.Name;
    }
    printer.SetSyntMemo(nullptr);
  }
}

// Staples print with the option only, in the editor's staple pen or the
// rule's own, and never in a clear pen.
TEST(PrintDrawing, StaplesPrintInTheirPens)
{
  struct Case { const char* Name; bool Option; TColor EditorPen; bool RulePen; TPenStyle Style; int Red, Blue; };
  const Case cases[] = {
    {"editor pen", true, clRed, false, psSolid, 1, 0},
    {"option off", false, clRed, false, psSolid, 0, 0},
    {"rule pen", true, clRed, true, psSolid, 0, 1},
    {"clear pen", true, clRed, false, psClear, 0, 0},
  };
  for (const Case& c : cases) {
    test::TTestLexer lexer;
    TTagBlockCondition* braces = lexer.Pair("{", "}", "braces");
    braces->SetDrawStaple(true);
    if (c.RulePen) {
      TPen pen;
      pen.SetColor(clBlue);
      pen.SetWidth(2);
      braces->SetPen(pen);
      braces->SetUseCustomPen(true);
    }
    TSyntaxMemo memo;
    memo.SetText(QStringLiteral("  {\n      x\n\n      y\n  }\nafter"));
    memo.SetSyntaxAnalyzer(&lexer.lexer);
    TPen pen;
    pen.SetColor(c.EditorPen);
    pen.SetWidth(2);
    pen.SetStyle(c.Style);
    memo.SetStaplePen(pen);
    TznSyntPrinter printer;
    printer.SetSyntMemo(&memo);
    printer.SetOptions(c.Option ? TSyntMemoPrintOptions(mpBlockStaples) : TSyntMemoPrintOptions());
    ASSERT_EQ(printer.PageCount(), 1) << c.Name;
    const QImage page = DrawPage(printer, 1);
    const Inks inks(page);
    EXPECT_EQ(inks.Red > 0, c.Red > 0) << c.Name;
    EXPECT_EQ(inks.Blue > 0, c.Blue > 0) << c.Name;
    if (c.Red > 0) {
      // One column of the staple runs through the indented and the blank
      // lines: five rows tall, the ticks included.
      int tallest = 0;
      for (int x = 0; x < page.width(); ++x) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
          n += page.pixelColor(x, y).red() > 150 && page.pixelColor(x, y).green() < 90;
        tallest = std::max(tallest, n);
      }
      // (A quarter-size picture; the pen's width may add a pixel or two.)
      const qreal row = printer.TextHeight(memo.GetFont()) / 4.0;
      EXPECT_NEAR(tallest, 5 * row, 4) << c.Name;
    }
    printer.SetSyntMemo(nullptr);
  }
}

} // namespace

namespace {

// Printing on a printer device: every copy of the page range, one sheet
// per page; without a printer nothing happens.
TEST(PrintJob, PrintsTheRangeInCopiesOnThePrinter)
{
  QTemporaryDir dir;
  PrintFixture f;
  f.Use(Lines(300));
  f.Printer.PrintAll();
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);
  const QString file = dir.filePath(QStringLiteral("job.pdf"));
  device.setOutputFileName(file);
  f.Printer.SetPrinter(&device);
  const int pages = f.Printer.PageCount();
  ASSERT_GE(pages, 3);
  EXPECT_EQ(f.Printer.Info().DpiX, device.resolution());
  f.Printer.SetCopies(2);
  f.Printer.Print(2, 3);
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  EXPECT_EQ(QString::fromLatin1(bytes).count(page), 4);
  EXPECT_EQ(f.Printer.PrintingPage(), -1);
}

} // namespace

namespace {

// Lines folded away in the editor stay off the pages with mpHideCollapsed.
TEST(PrintPagination, HideCollapsedLeavesFoldedLinesOut)
{
  TSyntaxMemo memo;
  memo.SetText(QStringLiteral("a\nb\nc\nd\ne"));
  memo.SetSelection(0, memo.Lines().LineStart(3) - 1);
  memo.ExecCommand(smCollapseSelection);
  ASSERT_TRUE(memo.Folding().IsHidden(1));
  TznSyntPrinter printer;
  printer.SetSyntMemo(&memo);
  auto printed = [&] {
    printer.MarkChanged();
    printer.PageCount();
    std::vector<int> lines;
    for (const auto& pl : printer.PrintLines())
      lines.push_back(pl.Line);
    return lines;
  };
  EXPECT_EQ(printed(), (std::vector<int>{0, 1, 2, 3, 4}));
  printer.SetOptions(printer.Options() | mpHideCollapsed);
  std::vector<int> shown;
  for (int line = 0; line < 5; ++line)
    if (!memo.Folding().IsHidden(line))
      shown.push_back(line);
  ASSERT_LT(shown.size(), 5u);
  EXPECT_EQ(printed(), shown);
}

} // namespace

namespace zn {
namespace {

// Printed from an editor, a tab spans what it spans there: its tab list.
TEST(PrintPagination, TabsFollowTheEditorsTabStops)
{
  TSyntaxMemo memo;
  TznSyntPrinter printer;
  auto source = std::make_unique<TSyntMemoExportSource>(&memo);
  TSyntMemoExportSource* src = source.get();
  printer.SetSource(std::move(source));
  printer.SetLineNumbersPos(lnpNone);
  printer.PageCount();
  const int width = printer.BodyRect(1).width();
  const int per = int(width / QFontMetricsF(printer.DeviceFont(src->Font())).horizontalAdvance(u'x'));
  ASSERT_GT(per, 40);
  memo.SetText(QStringLiteral("\t") + QString(per - 20, u'x'));
  memo.TabList()->SetAsString(QStringLiteral("8"));
  printer.Paginate();
  ASSERT_EQ(printer.PrintLines().size(), 1u);
  EXPECT_EQ(printer.PrintLines()[0].SubLines(), 1) << "8 columns and the rest fit";
  memo.TabList()->SetAsString(QStringLiteral("30"));
  printer.Paginate();
  ASSERT_EQ(printer.PrintLines().size(), 1u);
  EXPECT_EQ(printer.PrintLines()[0].SubLines(), 2) << "a tab of 30 columns pushes the line past the row";
}

} // namespace
} // namespace zn
