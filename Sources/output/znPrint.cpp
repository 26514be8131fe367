/*
 * Turns page settings into device-pixel geometry and draws numbered pages with it on a printer, a
 * PDF file or a canvas the caller supplies. Most layout setters just mark the layout as changed;
 * UpdatePrinter later reads the metrics into FInfo and calls the virtual Paginate, and rectangles
 * and fonts are worked out from FInfo. PrintOn runs through copies and pages and hands them to
 * PrintPage, which places header and footer and leaves the rest to DrawBody. PrintPage does not
 * refresh the layout, so PageCount or UpdatePrinter has to come first. The PDF route puts its own
 * metrics into the shared FInfo and marks the layout changed afterwards.
 */
#include "output/znPrint.h"
#include "platform/gui/znGraphics.h"
#include "platform/znException.h"
#include "platform/znSafeFile.h"
#include "syntax/znSyntAnal.h"
#include <QIODevice>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <cmath>

namespace zn {

// ------------------------------------------------------------ device info

TznPrinterInfo TznPrinterInfo::A4(TPrinterOrientation orientation)
{
  // The sizes are 210 x 297 mm at 600 dpi: 210 / 25.4 * 600 gives 4960. They rely on DpiX and DpiY
  // keeping their default of 600.
  TznPrinterInfo info;
  if (orientation == poLandscape) {
    info.PhysWidth = 7015, info.PhysHeight = 4960;
    info.OffsetLeft = 151, info.OffsetTop = 110;
    info.PrintWidth = 6714, info.PrintHeight = 4702;
  } else {
    info.PhysWidth = 4960, info.PhysHeight = 7015;
    info.OffsetLeft = 130, info.OffsetTop = 150;
    info.PrintWidth = 4676, info.PrintHeight = 6744;
  }
  // Without a screen the default of 96 dpi stays.
  if (QGuiApplication::primaryScreen()) {
    info.ScreenDpiX = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    info.ScreenDpiY = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  }
  return info;
}

// Starts from A4 just to pick up the screen resolution; the paper fields are all replaced from the
// device's layout.
TznPrinterInfo TznPrinterInfo::FromDevice(const QPagedPaintDevice& device)
{
  TznPrinterInfo info = A4(poPortrait);
  info.DpiX = device.logicalDpiX();
  info.DpiY = device.logicalDpiY();
  const QPageLayout layout = device.pageLayout();
  const QRect full = layout.fullRectPixels(info.DpiX);
  const QRect paint = layout.paintRectPixels(info.DpiX);
  info.PhysWidth = full.width();
  info.PhysHeight = full.height();
  info.OffsetLeft = paint.left();
  info.OffsetTop = paint.top();
  info.PrintWidth = paint.width();
  info.PrintHeight = paint.height();
  return info;
}

// --------------------------------------------------------- custom printer

namespace {

TFont CourierNew(int points)
{
  TFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(points);
  font.SetColor(clBlack);
  return font;
}

// Inches per unit of TPrintUnits.
double InchesPerUnit(TPrintUnits units)
{
  switch (units) {
  case puMM: return 1 / 25.4;
  case puCM: return 1 / 2.54;
  case puThousandthsOfInches: return 1 / 1000.0;
  case puInch: break;
  }
  return 1;
}

QStringList SplitLines(const QString& text)
{
  // CR LF pairs go first, or each would count as two breaks. An empty text still gives one empty
  // line, so callers test for empty text themselves.
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t.split(u'\n');
}

} // namespace

TznCustomPrinter::TznCustomPrinter(TComponent* owner) : TComponent(owner)
{
  const TznPrinterInfo a4 = TznPrinterInfo::A4(poPortrait);
  FInfo = a4;
  // These equal the unprintable edges of the A4 portrait page, for example 4960 - 4676 - 130 = 154
  // on the right, so by default the page rectangle fills the printable area.
  FMargins[0] = 130.0 / 600;
  FMargins[1] = 154.0 / 600;
  FMargins[2] = 150.0 / 600;
  FMargins[3] = 121.0 / 600;
  FFontHeader = CourierNew(10);
  FFontFooter = CourierNew(10);
}

TznCustomPrinter::~TznCustomPrinter() = default;

// Margins are stored in inches, so a change of Units alters the numbers read and not the layout:
// 0.25 inch reads as 6.35 in mm.
double TznCustomPrinter::ToInches(double v) const { return v * InchesPerUnit(FUnits); }
double TznCustomPrinter::FromInches(double inches) const { return inches / InchesPerUnit(FUnits); }

int TznCustomPrinter::Unprintable(int side) const
{
  // Sides are numbered as in FMargins: left, right, top, bottom.
  switch (side) {
  case 0: return FInfo.OffsetLeft;
  case 1: return FInfo.UnprintRight();
  case 2: return FInfo.OffsetTop;
  default: return FInfo.UnprintBottom();
  }
}

void TznCustomPrinter::SetMargin(int side, double value)
{
  // On the A4 portrait page a left margin of 5 mm is 0.197 inch or 118 pixels, less than the 130
  // unprintable ones, so the old margin stays.
  const double inches = ToInches(value);
  // A margin inside the unprintable area cannot be honoured: keep the old.
  if (std::lround(inches * PixelsPerInch(side)) >= Unprintable(side))
    FMargins[side] = inches;
  FChanged = true;
}

void TznCustomPrinter::SetOrientation(TPrinterOrientation v)
{
  FOrientation = v;
  // The printer has to be told as well, because ReadMetrics takes the orientation back from it and
  // would otherwise undo the change.
  if (FPrinter)
    FPrinter->setPageOrientation(v == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  FChanged = true;
}

void TznCustomPrinter::SetFields(const QStringList& v)
{
  // ExpandFields takes the first pair that matches, so with both "A=1" and "A=2" the sorted order
  // makes 1 win.
  QStringList sorted = v;
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  SetChanged(FFields, sorted);
}

void TznCustomPrinter::SetPrinter(QPrinter* printer)
{
  FPrinter = printer;
  // The next update takes over the new printer's orientation in place of the one set here.
  FChanged = true;
}

void TznCustomPrinter::ReadMetrics()
{
  if (FPrinter) {
    FOrientation = FPrinter->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    FInfo = TznPrinterInfo::FromDevice(*FPrinter);
  } else {
    FInfo = TznPrinterInfo::A4(FOrientation);
  }
}

void TznCustomPrinter::UpdatePrinter()
{
  if (!FChanged)
    return;
  // Metrics come first because pagination measures in device pixels. The flag is still set while
  // Paginate runs, so an override must not call PageCount: that would start the layout again
  // without end. An exception leaves the layout marked changed.
  ReadMetrics();
  Paginate();
  FChanged = false;
}

int TznCustomPrinter::PageCount()
{
  UpdatePrinter();
  return LaidOutPages();
}

QRect TznCustomPrinter::PageRect() const
{
  // Margins count from the paper edge and the result from the printable origin. With 1 inch
  // margins on A4 portrait, left is 600 - 130 = 470 and right is 4960 - 130 - 600 = 4230. QRect
  // corners are inclusive, hence the - 1 below.
  const int left = int(std::lround(FInfo.DpiX * FMargins[0])) - FInfo.OffsetLeft;
  const int right = FInfo.PhysWidth - FInfo.OffsetLeft - int(std::lround(FInfo.DpiX * FMargins[1]));
  const int top = int(std::lround(FInfo.DpiY * FMargins[2])) - FInfo.OffsetTop;
  const int bottom = FInfo.PhysHeight - FInfo.OffsetTop - int(std::lround(FInfo.DpiY * FMargins[3]));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QFont TznCustomPrinter::DeviceFont(const TFont& font) const
{
  QFont f = FontToQFont(font);
  // A pixel size keeps the text independent of the canvas's own resolution: 10 points at 600 dpi
  // are 83 pixels.
  f.setPixelSize(std::max(1, int(std::lround(font.Size() * FInfo.DpiY / 72.0))));
  // Runs are placed at the advances measured; kerning would move glyphs
  // away from them.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

int TznCustomPrinter::TextHeight(const TFont& font) const
{
  return int(std::ceil(QFontMetricsF(DeviceFont(font)).height()));
}

QRgb TznCustomPrinter::GrayOf(QRgb rgb)
{
  // The weights add up to 256, so white stays 255 and black 0.
  const int g = (qRed(rgb) * 21 + qGreen(rgb) * 174 + qBlue(rgb) * 61) / 256;
  return qRgb(g, g, g);
}

QColor TznCustomPrinter::TextColor(TColor color) const
{
  // Black and white mode drops backgrounds in BrushColor, so black text stays readable whatever
  // its colours were.
  if (FColorMode == cmBlackWhite)
    return Qt::black;
  QColor c = ColorToQColor(color);
  if (!c.isValid())
    c = Qt::black;
  return FColorMode == cmGrayScale ? QColor(GrayOf(c.rgb())) : c;
}

QColor TznCustomPrinter::BrushColor(TColor color) const
{
  if (FColorMode == cmBlackWhite)
    return QColor();
  const QColor c = ColorToQColor(color);
  if (!c.isValid())
    return c;
  return FColorMode == cmGrayScale ? QColor(GrayOf(c.rgb())) : c;
}

TznCustomPrinter::TSideSizes TznCustomPrinter::HeaderFooterSize(int page)
{
  // Zero sizes let the body of page 1 take the whole page height when its headline is off.
  TSideSizes sizes;
  if (page == 1 && !FFirstPageHeadline)
    return sizes;
  // Two lines with a text height of 95 need (95 + 1) * 2 + 10 = 202 pixels. DrawHeaderFooter
  // places lines with the same sums, so change both together.
  if (!FHeader.isEmpty())
    sizes.Header = (TextHeight(FFontHeader) + 1) * int(SplitLines(FHeader).size()) + kStripGap;
  if (!FFooter.isEmpty())
    sizes.Footer = (TextHeight(FFontFooter) + 1) * int(SplitLines(FFooter).size()) + kStripGap;
  return sizes;
}

void TznCustomPrinter::ExpandFields(QString& text, int page)
{
  auto value = [&](const QString& name) {
    QString result;
    bool user = false;
    for (const QString& pair : FFields) {
      // The first equals sign splits the pair, so a value may contain more of them; an entry
      // without one is skipped.
      const qsizetype eq = pair.indexOf(u'=');
      if (eq >= 0 && QStringView(pair).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
        result = pair.mid(eq + 1);
        user = true;
        break;
      }
    }
    // Built-in names are tried after the user's pairs, so a pair named Title hides the printer's
    // title.
    if (!user) {
      auto is = [&](const char* builtIn) { return name.compare(QLatin1String(builtIn), Qt::CaseInsensitive) == 0; };
      const QLocale locale;
      if (is("Page"))
        result = QString::number(page);
      else if (is("PageCount"))
        result = QString::number(PageCount());
      else if (is("Title"))
        result = FTitle;
      else if (is("Time"))
        result = locale.toString(QTime::currentTime(), QLocale::LongFormat);
      else if (is("Date"))
        result = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
      else if (is("DateTime"))
        result = locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    }
    // The event comes last and sees the value found, so it can replace built-in fields as well as
    // supply unknown ones, which are empty up to here.
    if (OnGetField)
      OnGetField(this, name, result);
    return result;
  };
  // Working from the right keeps inserted values from being scanned again and leaves the indexes
  // to the left valid. An unpaired leftmost mark stays: on page 3, "#1: #Page#" becomes "#1: 3". A
  // double mark gives a single one.
  qsizetype i = text.size() - 1;
  while (i >= 0) {
    if (text[i] != u'#') {
      --i;
      continue;
    }
    // At index 0 the start would be -1, which lastIndexOf takes as the last character.
    const qsizetype j = i > 0 ? text.lastIndexOf(u'#', i - 1) : -1;
    if (j < 0)
      break;
    const QString name = text.mid(j + 1, i - j - 1);
    text.replace(j, i - j + 1, name.isEmpty() ? QStringLiteral("#") : value(name));
    i = j - 1;
  }
}

void TznCustomPrinter::DrawHeaderFooter(QPainter& canvas, const QRect& rect, int page, int part)
{
  // Part 0 is the header and 1 the footer; higher numbers draw nothing here.
  if (part > 1)
    return;
  const bool header = part == 0;
  const QStringList lines = SplitLines(header ? FHeader : FFooter);
  const QFont font = DeviceFont(header ? FFontHeader : FFontFooter);
  const QFontMetricsF metrics(font);
  const int lineHeight = TextHeight(header ? FFontHeader : FFontFooter) + 1;
  canvas.save();
  canvas.setClipRect(rect);
  canvas.setFont(font);
  canvas.setPen(TextColor((header ? FFontHeader : FFontFooter).Color()));
  canvas.setBrush(Qt::NoBrush);
  const int count = int(lines.size());
  for (int k = 0; k < count; ++k) {
    // Both texts keep their gap on the side of the body. In a strip of 202 pixels with two lines
    // of 96, header lines start at 0 and 96, footer lines at 10 and 106.
    const int top = header ? rect.top() + rect.height() - kStripGap - lineHeight * (count - k)
                           : rect.top() + kStripGap + lineHeight * k;
    QString text = lines[k];
    // Fields are expanded before the split at tabs, so a tab inside a field's value also moves
    // text to the next column.
    ExpandFields(text, page);
    const qsizetype tab1 = text.indexOf(u'\t');
    const qsizetype tab2 = tab1 < 0 ? -1 : text.indexOf(u'\t', tab1 + 1);
    const QString left = tab1 < 0 ? text : text.left(tab1);
    const QString centre = tab1 < 0 ? QString() : tab2 < 0 ? text.mid(tab1 + 1) : text.mid(tab1 + 1, tab2 - tab1 - 1);
    const QString right = tab2 < 0 ? QString() : text.mid(tab2 + 1);
    // drawText takes the baseline at a point, not the top of the line.
    const qreal baseline = top + metrics.ascent();
    canvas.drawText(QPointF(rect.left(), baseline), left);
    if (!centre.isEmpty())
      canvas.drawText(QPointF(rect.left() + (rect.width() - metrics.horizontalAdvance(centre)) / 2, baseline), centre);
    if (!right.isEmpty())
      canvas.drawText(QPointF(rect.left() + rect.width() - metrics.horizontalAdvance(right), baseline), right);
  }
  canvas.restore();
}

void TznCustomPrinter::DrawBody(QPainter&, int, const TSideSizes&, const QRect&) {}

void TznCustomPrinter::PrintPage(QPainter& canvas, int page)
{
  // Checked against the layout as it stands; a page outside it draws nothing and raises no events.
  if (page < 1 || page > LaidOutPages())
    return;
  // Set before the event so that its handler can read PrintingPage.
  FPrintingPage = page;
  canvas.save();
  if (OnBeforePrintPage)
    OnBeforePrintPage(this, canvas);
  // The after-page event and the canvas state come back also when drawing
  // fails.
  struct TAfter
  {
    TznCustomPrinter* Self;
    QPainter& Canvas;
    ~TAfter()
    {
      // Runs before the reset below, so the handler still finds the page number in PrintingPage.
      if (Self->OnAfterPrintPage)
        Self->OnAfterPrintPage(Self, Canvas);
      Canvas.restore();
      Self->FPrintingPage = -1;
    }
  } after{this, canvas};
  QRect body = PageRect();
  TSideSizes sides;
  if (page != 1 || FFirstPageHeadline) {
    sides = HeaderFooterSize(page);
    if (sides.Header > 0)
      DrawHeaderFooter(canvas, QRect(body.left(), body.top(), body.width(), sides.Header), page, 0);
    if (sides.Footer > 0)
      DrawHeaderFooter(canvas, QRect(body.left(), body.bottom() + 1 - sides.Footer, body.width(), sides.Footer), page, 1);
    // Only the height shrinks here; left and right strips reach DrawBody through the sizes passed
    // along.
    body.adjust(0, sides.Header, 0, -sides.Footer);
  }
  DrawBody(canvas, page, sides, body);
}

void TznCustomPrinter::PrintOn(QPagedPaintDevice& device, int firstPage, int lastPage)
{
  QPainter canvas;
  if (!canvas.begin(&device))
    throw Exception(QStringLiteral("Cannot start printing"));
  bool first = true;
  // Copies come out collated: two copies of pages 1 to 3 print as 1, 2, 3, 1, 2, 3, with a new
  // page started before all but the first.
  for (int copy = 0; copy < FCopies; ++copy)
    for (int page = std::max(1, firstPage); page <= std::min(lastPage, LaidOutPages()); ++page) {
      if (!first)
        device.newPage();
      first = false;
      PrintPage(canvas, page);
    }
  canvas.end();
}

void TznCustomPrinter::Print(int firstPage, int lastPage)
{
  // The printer's settings may have changed outside this class, so its metrics are read again for
  // each job.
  FChanged = true;
  if (!FPrinter)
    return;
  UpdatePrinter();
  FPrinter->setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Must precede PrintOn, where beginning the painter starts the job.
  FPrinter->setDocName(FTitle);
  PrintOn(*FPrinter, firstPage, lastPage);
}

void TznCustomPrinter::PrintAll()
{
  FChanged = true;
  Print(1, PageCount());
}

namespace {

// The PDF writer's output going straight into a stream.
class TStreamDevice : public QIODevice
{
public:
  // Opened at once, since the PDF writer needs a device it can write to.
  explicit TStreamDevice(TStream& stream) : FStream(stream) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  // The full count is reported, so a failure shows up only if WriteBuffer raises.
  qint64 writeData(const char* data, qint64 count) override
  {
    FStream.WriteBuffer(data, count);
    return count;
  }

private:
  // Borrowed; the stream must outlive the device.
  TStream& FStream;
};

} // namespace

void TznCustomPrinter::PrintToPdf(const QString& fileName)
{
  SaveFileSafely(fileName, [&](TStream& out) {
    // Declared before the writer and so destroyed after it, which leaves the device usable while
    // the writer finishes the file.
    TStreamDevice device(out);
    QPdfWriter pdf(&device);
    // Resolution and page layout must be set before FromDevice reads them below.
    pdf.setResolution(600);
    pdf.setTitle(FTitle);
    pdf.setCreator(QStringLiteral("zn_edit"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                  FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0)));
    // The file's own page: no unprintable area.
    FInfo = TznPrinterInfo::FromDevice(pdf);
    // Called directly because UpdatePrinter would first overwrite FInfo with the printer's
    // metrics.
    Paginate();
    // Cleared before drawing, or a #PageCount# field would trigger a new layout with the printer's
    // metrics in the middle of the file.
    FChanged = false;
    // The next use reads the printer again, also after a failure.
    struct TRestore
    {
      bool& Changed;
      ~TRestore() { Changed = true; }
    } restore{FChanged};
    // Copies count here too: two copies of three pages make a file of six.
    PrintOn(pdf, 1, LaidOutPages());
  });
}

bool TznCustomPrinter::PageSetup() { return false; }

void TznCustomPrinter::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznCustomPrinter*>(&source);
  // A source that is not a printer is left to the base class.
  if (!other) {
    TComponent::Assign(source);
    return;
  }
  FUnits = other->FUnits;
  // Copied as inches and without SetMargin, so neither units nor this printer's unprintable edges
  // alter them.
  std::copy(std::begin(other->FMargins), std::end(other->FMargins), std::begin(FMargins));
  FOrientation = other->FOrientation;
  FFontHeader = other->FFontHeader;
  FFontFooter = other->FFontFooter;
  FHeader = other->FHeader;
  FFooter = other->FFooter;
  FFirstPageHeadline = other->FFirstPageHeadline;
  FChanged = true;
}

} // namespace zn
