// The print preview: zoom modes, page navigation by keys, wheel and the
// window's controls, and what a page looks like on screen.
#include "znExportFixture.h"
#include "output/znPreviewFm.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::testing;

namespace {

// A printer of a text of 500 short lines: several pages.
struct PreviewFixture
{
  // Members are destroyed in reverse order, so the preview, which is handed a pointer to the
  // printer, goes before it, and the printer goes before the fixture its source came from.
  ExportFixture E;
  TznSyntPrinter Printer;
  TznSyntPreview Preview;

  PreviewFixture()
  {
    QStringList lines;
    for (int i = 0; i < 500; ++i)
      lines << QStringLiteral("line %1").arg(i + 1);
    E.SetText(lines.join(u'\n'), false);
    Printer.SetSource(E.Adapter());
    Preview.resize(800, 600);
    Preview.SetSyntPrinter(&Printer);
  }
  // The page at 100 % in screen pixels.
  double PageWidth() const
  {
    // Device dots become screen pixels through the two resolutions: 4960 dots at 600 dpi on a 96
    // dpi screen are 793.6 pixels. The cast to double keeps that fraction, which the zoom checks
    // need.
    const TznPrinterInfo& i = Printer.Info();
    return double(i.PhysWidth) * i.ScreenDpiX / i.DpiX;
  }
  double PageHeight() const
  {
    const TznPrinterInfo& i = Printer.Info();
    return double(i.PhysHeight) * i.ScreenDpiY / i.DpiY;
  }
};

TEST(Preview, ZoomModesFitTheWindow)
{
  PreviewFixture f;
  ASSERT_GT(f.Preview.PageCount(), 3);
  const QSize client = f.Preview.viewport()->size();
  struct Case { TPreviewZoomMode Zoom; TPreviewMode Mode; };
  for (const Case c : {Case{zmPageWidth, pm1Page}, Case{zmPageWidth, pm2Pages}, Case{zmWholePage, pm1Page},
                       Case{zmWholePage, pm4Pages}}) {
    f.Preview.SetPreviewMode(c.Mode);
    f.Preview.SetZoomMode(c.Zoom);
    // Pages stand 15 pixels apart, so two columns need two widths and one gap. Of the modes tried,
    // just pm4Pages stacks a second row.
    const double contentW = c.Mode == pm1Page ? f.PageWidth() : f.PageWidth() * 2 + 15;
    const double contentH = c.Mode == pm4Pages ? f.PageHeight() * 2 + 15 : f.PageHeight();
    // 60 pixels of the width and 40 of the height stay free around the pages. The percentage is
    // cut, not rounded: 720 free pixels for a 793.6 pixel page give 90, not 91. The whole-page
    // mode takes the smaller of the two fits, so neither direction overflows.
    int expected = int((client.width() - 60) * 100.0 / contentW);
    if (c.Zoom == zmWholePage)
      expected = std::min(expected, int((client.height() - 40) * 100.0 / contentH));
    EXPECT_EQ(f.Preview.Zoom(), expected) << int(c.Zoom) << "/" << int(c.Mode);
  }
  // A zoom set by number leaves the fitting modes. The page size is rounded here, unlike the
  // fitted percentage.
  f.Preview.SetZoom(150);
  EXPECT_EQ(f.Preview.ZoomMode(), zmCustom);
  EXPECT_EQ(f.Preview.PageSize().width(), int(std::lround(f.PageWidth() * 1.5)));
}

TEST(Preview, KeysAndWheelTurnPages)
{
  PreviewFixture f;
  const int count = f.Preview.PageCount();
  std::vector<int> changes;
  f.Preview.OnPageChanged = [&](TznCustomPreview* p) { changes.push_back(p->Page()); };
  struct Step { int Key; int Page; };
  // Paging stops at both ends. Those two steps leave the page as it was and must not call
  // OnPageChanged, so seven keys record five changes.
  for (const Step s : {Step{Qt::Key_PageDown, 2}, Step{Qt::Key_PageDown, 3}, Step{Qt::Key_PageUp, 2},
                       Step{Qt::Key_End, count}, Step{Qt::Key_PageDown, count}, Step{Qt::Key_Home, 1},
                       Step{Qt::Key_PageUp, 1}}) {
    QTest::keyClick(&f.Preview, Qt::Key(s.Key));
    EXPECT_EQ(f.Preview.Page(), s.Page) << s.Key;
  }
  EXPECT_EQ(changes, (std::vector<int>{2, 3, 2, count, 1}));
  f.Preview.SetPage(count + 5);
  EXPECT_EQ(f.Preview.Page(), count);
  f.Preview.SetPage(-1);
  EXPECT_EQ(f.Preview.Page(), 1);

  // In the whole-page mode a wheel notch turns one page.
  f.Preview.SetZoomMode(zmWholePage);
  // Qt counts 120 units to a wheel notch, negative towards the user. The event goes to the
  // viewport, where a scroll area gets its wheel input.
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(10, 10), f.Preview.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.Preview.viewport(), &e);
  };
  // Two notches in one event turn two pages, from 1 to 3.
  wheel(-240);
  EXPECT_EQ(f.Preview.Page(), 3);
  wheel(120);
  EXPECT_EQ(f.Preview.Page(), 2);
  // Otherwise it scrolls, and past a page's bottom it turns to the next.
  f.Preview.SetZoom(200);
  QScrollBar* bar = f.Preview.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  wheel(-120);
  EXPECT_EQ(bar->value(), 120);
  EXPECT_EQ(f.Preview.Page(), 2);
  // With the bar already at its end, the next notch turns the page and shows the new one from its
  // top.
  bar->setValue(bar->maximum());
  wheel(-120);
  EXPECT_EQ(f.Preview.Page(), 3);
  EXPECT_EQ(bar->value(), 0);
  // Going back from the top lands at the bottom of the page before, so reading upwards goes on
  // without a jump.
  QTest::keyClick(&f.Preview, Qt::Key_Up);
  EXPECT_EQ(f.Preview.Page(), 2);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(Preview, DrawsPagesWithTheirText)
{
  PreviewFixture f;
  f.Preview.SetPreviewMode(pm2Pages);
  f.Preview.SetZoomMode(zmWholePage);
  // The image is as large as the viewport, so the rectangles from PageRectInView address its
  // pixels directly. The inner block ends the painter before they are read.
  QImage image(f.Preview.viewport()->size(), QImage::Format_RGB32);
  {
    QPainter p(&image);
    f.Preview.DrawPages(p);
  }
  for (int k = 0; k < 2; ++k) {
    const QRect r = f.Preview.PageRectInView(k);
    ASSERT_TRUE(image.rect().contains(r)) << k;
    EXPECT_EQ(image.pixel(r.topLeft()), qRgb(0, 0, 0)) << "the border";
    EXPECT_EQ(image.pixel(r.center().x(), r.bottom() - 2), qRgb(255, 255, 255)) << "paper below the text";
    EXPECT_NE(image.pixel(r.right() + 5, r.center().y()), qRgb(255, 255, 255)) << "the shadow";
    int dark = 0;
    // The loops leave out the outermost pixels, or the black border alone would pass for text.
    for (int y = r.top() + 1; y < r.bottom(); ++y)
      for (int x = r.left() + 1; x < r.right(); ++x)
        dark += qGray(image.pixel(x, y)) < 160;
    EXPECT_GT(dark, 100) << "text on page " << k + 1;
  }
  // QRect's right() is the last column inside the rectangle, hence the extra 1: a page ending at
  // 299 and one starting at 315 have 15 columns between them.
  EXPECT_EQ(f.Preview.PageRectInView(1).left() - f.Preview.PageRectInView(0).right() - 1, 15);
}

TEST(PreviewWindow, ControlsFollowThePage)
{
  PreviewFixture f;
  f.Printer.SetTitle(QStringLiteral("x.cpp"));
  TznPreviewForm form(f.Printer);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Preview  (x.cpp)"));
  const int count = form.Preview()->PageCount();
  EXPECT_EQ(form.Preview()->ZoomMode(), zmWholePage);
  EXPECT_EQ(form.PageCountLabel()->text().trimmed(), QStringLiteral("of %1").arg(count));
  auto enabled = [&](const char* name) { return form.Command(QLatin1String(name))->isEnabled(); };
  EXPECT_FALSE(enabled("First"));
  EXPECT_FALSE(enabled("Prior"));
  EXPECT_TRUE(enabled("Next"));
  form.Command(QStringLiteral("Last"))->trigger();
  EXPECT_EQ(form.Preview()->Page(), count);
  EXPECT_FALSE(enabled("Next"));
  EXPECT_TRUE(enabled("Prior"));
  EXPECT_EQ(form.PageEdit()->text(), QString::number(count));
  // setText does not emit editingFinished, so the test emits it to stand for the user leaving the
  // field.
  form.PageEdit()->setText(QStringLiteral("2"));
  emit form.PageEdit()->editingFinished();
  EXPECT_EQ(form.Preview()->Page(), 2);
  form.ModeList()->setCurrentIndex(2);
  // Qt emits activated for a user's choice but not for setCurrentIndex, so it too is sent by hand.
  emit form.ModeList()->activated(2);
  EXPECT_EQ(form.Preview()->PreviewMode(), pm4Pages);
  int printed = 0;
  // Comparing addresses proves that the handler gets the caller's own printer and not another one.
  form.OnPrint = [&](TznSyntPrinter& p) { printed += &p == &f.Printer; };
  form.Command(QStringLiteral("Print"))->trigger();
  EXPECT_EQ(printed, 1);
}

} // namespace
