/*
 * Shows a printer's pages in a scrolling view and puts that view in a dialog with page, zoom and
 * print commands. SetPage and ChangeZoom store a new value, rebuild the scroll bars, repaint and
 * call back, and the dialog answers by updating its controls. In the fitted zoom modes FitZoom
 * derives the zoom from the viewport, so it runs again on a resize or a new layout. The vertical
 * bar has two meanings: a page number in whole-page mode, a pixel offset otherwise.
 */
#include "output/znPreviewFm.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace zn {

// ---------------------------------------------------------------- control

TznCustomPreview::TznCustomPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
  FColor = palette().color(QPalette::Dark);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
}

void TznCustomPreview::SetPrinter(TznCustomPrinter* printer)
{
  FPrinter = printer;
  Refresh();
}

int TznCustomPreview::PageCount() const { return FPrinter ? FPrinter->PageCount() : 0; }

// Leaves the zoom mode alone, so FitZoom can use it too. An unchanged zoom returns early, without
// a callback.
void TznCustomPreview::ChangeZoom(int zoom)
{
  zoom = std::clamp(zoom, 1, 1000);
  if (zoom == FZoom)
    return;
  FZoom = zoom;
  UpdateBars();
  viewport()->update();
  if (OnZoomChanged)
    OnZoomChanged(this);
}

void TznCustomPreview::SetZoom(int zoom)
{
  // FitZoom returns at once for zmCustom, so a later resize keeps the zoom set here.
  FZoomMode = zmCustom;
  ChangeZoom(zoom);
}

void TznCustomPreview::SetZoomMode(TPreviewZoomMode mode)
{
  FZoomMode = mode;
  FitZoom();
}

void TznCustomPreview::SetPreviewMode(TPreviewMode mode)
{
  FPreviewMode = mode;
  FitZoom();
  // FitZoom rebuilds the bars just when the zoom changes, but the content size depends on the page
  // arrangement as well.
  UpdateBars();
  viewport()->update();
}

void TznCustomPreview::SetColor(const QColor& color)
{
  FColor = color;
  viewport()->update();
}

void TznCustomPreview::SetPage(int page)
{
  // With no pages the upper bound is still 1, which keeps the clamp's range valid and the page
  // number at least 1.
  page = std::clamp(page, 1, std::max(1, PageCount()));
  if (page == FPage)
    return;
  // Must be stored before UpdateBars, which copies it into the vertical bar in whole-page mode.
  FPage = page;
  UpdateBars();
  viewport()->update();
  if (OnPageChanged)
    OnPageChanged(this);
}

void TznCustomPreview::Refresh()
{
  // The layout comes first because the page count used below depends on it. If 9 pages shrink to
  // 5, a current page of 9 becomes 5.
  if (FPrinter)
    FPrinter->UpdatePrinter();
  FPage = std::clamp(FPage, 1, std::max(1, PageCount()));
  FitZoom();
  UpdateBars();
  viewport()->update();
}

// Converts the sheet from printer dots to screen pixels at the current zoom: 4800 dots at 600 dpi
// on a 96 dpi screen are 768 pixels, or 384 at 50 %.
QSize TznCustomPreview::PageSize() const
{
  if (!FPrinter)
    return QSize(50, 70);
  const TznPrinterInfo& info = FPrinter->Info();
  const double w = double(info.PhysWidth) * info.ScreenDpiX / info.DpiX * FZoom / 100;
  const double h = double(info.PhysHeight) * info.ScreenDpiY / info.DpiY * FZoom / 100;
  return QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
}

int TznCustomPreview::PagesShown() const
{
  return FPreviewMode == pm4Pages ? 4 : FPreviewMode == pm2Pages ? 2 : 1;
}

// The gap between pages is a fixed number of pixels and does not grow with the zoom.
QSize TznCustomPreview::ContentSize() const
{
  const QSize page = PageSize();
  const int w = FPreviewMode == pm1Page ? page.width() : page.width() * 2 + kGap;
  const int h = FPreviewMode == pm4Pages ? page.height() * 2 + kGap : page.height();
  return QSize(w, h);
}

// Divides the room inside the margins by the content's size at 100 %. With 800 by 600 pixels of
// room and a page of 1000 by 1200, page width gives 80 and whole page the smaller of 80 and 50.
void TznCustomPreview::FitZoom()
{
  if (FZoomMode == zmCustom || !FPrinter)
    return;
  const TznPrinterInfo& info = FPrinter->Info();
  // The content's size at 100 %.
  const double pageW = double(info.PhysWidth) * info.ScreenDpiX / info.DpiX;
  const double pageH = double(info.PhysHeight) * info.ScreenDpiY / info.DpiY;
  const double contentW = FPreviewMode == pm1Page ? pageW : pageW * 2 + kGap;
  const double contentH = FPreviewMode == pm4Pages ? pageH * 2 + kGap : pageH;
  const QSize client = viewport()->size();
  int zoom = int((client.width() - 2 * kMarginX) * 100.0 / contentW);
  if (FZoomMode == zmWholePage)
    zoom = std::min(zoom, int((client.height() - 2 * kMarginY) * 100.0 / contentH));
  // A viewport smaller than its margins gives a negative zoom, hence the lower bound.
  ChangeZoom(std::max(1, zoom));
}

void TznCustomPreview::UpdateBars()
{
  // Changing a bar's range or value can call scrollContentsBy, which would take a half-updated bar
  // for a scroll by the user and might turn the page.
  FUpdatingBars = true;
  const QSize content = ContentSize() + QSize(2 * kMarginX, 2 * kMarginY);
  const QSize client = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - client.width()));
  horizontalScrollBar()->setPageStep(client.width());
  if (FZoomMode == zmWholePage) {
    // The vertical bar pages through the pages.
    verticalScrollBar()->setRange(1, std::max(1, PageCount()));
    verticalScrollBar()->setPageStep(1);
    verticalScrollBar()->setValue(FPage);
    // Remembers that the value is a page number. Without this, page 7 would be read as an offset
    // of 7 pixels after a change of mode.
    FBarPages = true;
  } else {
    verticalScrollBar()->setRange(0, std::max(0, content.height() - client.height()));
    // Leaving the page bar: the page shows from its top.
    if (FBarPages)
      verticalScrollBar()->setValue(0);
    FBarPages = false;
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setSingleStep(10);
  }
  FUpdatingBars = false;
}

// The distances are not needed, since PageRectInView works from the bars' values at each repaint.
void TznCustomPreview::scrollContentsBy(int, int)
{
  if (FUpdatingBars)
    return;
  if (FZoomMode == zmWholePage)
    SetPage(verticalScrollBar()->value());
  viewport()->update();
}

QRect TznCustomPreview::PageRectInView(int k) const
{
  const QSize page = PageSize();
  const QSize content = ContentSize();
  const QSize client = viewport()->size();
  // A content smaller than the window is centred.
  const int left = content.width() + 2 * kMarginX <= client.width() ? (client.width() - content.width()) / 2
                                                                     : kMarginX - horizontalScrollBar()->value();
  // In whole-page mode the bar holds a page number, which must not shift the drawing.
  const int scrollY = FZoomMode == zmWholePage ? 0 : verticalScrollBar()->value();
  const int top = content.height() + 2 * kMarginY <= client.height() ? (client.height() - content.height()) / 2
                                                                      : kMarginY - scrollY;
  // Positions run left to right, then down: k = 3 is column 1, row 1, the lower right of four
  // pages.
  const int column = k % 2, row = k / 2;
  return QRect(left + column * (page.width() + kGap), top + row * (page.height() + kGap), page.width(), page.height());
}

void TznCustomPreview::DrawPages(QPainter& p)
{
  p.fillRect(QRect(QPoint(0, 0), viewport()->size()), FColor);
  if (!FPrinter) {
    const QSize client = viewport()->size();
    // The same 50 by 70 that PageSize answers without a printer.
    const QRect empty((client.width() - 50) / 2, (client.height() - 70) / 2, 50, 70);
    p.fillRect(empty, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(empty.adjusted(0, 0, -1, -1));
    return;
  }
  const TznPrinterInfo& info = FPrinter->Info();
  const int count = PageCount();
  for (int k = 0; k < PagesShown(); ++k) {
    const int page = FPage + k;
    // Near the end fewer sheets are drawn than the mode has room for. Page 1 is drawn even when
    // the count is 0.
    if (page > std::max(1, count))
      break;
    const QRect r = PageRectInView(k);
    p.fillRect(r.translated(kShadow, kShadow), Qt::darkGray);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // View pixels per printer dot, so a sheet of 4800 dots drawn 384 pixels wide gives 0.08.
    const double sx = double(r.width()) / info.PhysWidth;
    const double sy = double(r.height()) / info.PhysHeight;
    p.save();
    // Moves the origin to the corner of the printable area. This happens before scaling, so the
    // offsets are multiplied by hand; after it PrintPage can draw in printer dots.
    p.translate(r.left() + info.OffsetLeft * sx, r.top() + info.OffsetTop * sy);
    p.scale(sx, sy);
    // Set after scaling, so the rectangle is in printer dots and keeps the page's output off the
    // unprintable edges.
    p.setClipRect(QRect(0, 0, info.PrintWidth, info.PrintHeight));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    FPrinter->PrintPage(p, page);
    p.restore();
  }
}

void TznCustomPreview::paintEvent(QPaintEvent*)
{
  QPainter p(viewport());
  DrawPages(p);
}

void TznCustomPreview::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  FitZoom();
  // Needed even when the zoom stays the same, because the bars' ranges depend on the viewport.
  UpdateBars();
}

// A positive dy moves down. Passing an edge turns the page: at 95 of 100 a step of 10 aims at 105,
// so the next page opens at its top. On the first or last page the bar simply stops at its limit.
void TznCustomPreview::ScrollVertically(int dy)
{
  QScrollBar* bar = verticalScrollBar();
  if (FZoomMode == zmWholePage) {
    SetPage(FPage + (dy > 0 ? 1 : -1));
    return;
  }
  const int target = bar->value() + dy;
  if (target > bar->maximum() && FPage < PageCount()) {
    SetPage(FPage + 1);
    bar->setValue(bar->minimum());
  } else if (target < bar->minimum() && FPage > 1) {
    SetPage(FPage - 1);
    // Going back lands at the bottom of the previous page, so that reading upwards continues
    // without a jump.
    bar->setValue(bar->maximum());
  } else {
    bar->setValue(target);
  }
}

void TznCustomPreview::keyPressEvent(QKeyEvent* event)
{
  const int step = event->modifiers().testFlag(Qt::ControlModifier) ? 50 : 10;
  switch (event->key()) {
  // The page keys can ask for a page out of range, as SetPage clamps it.
  case Qt::Key_PageUp: SetPage(FPage - 1); break;
  case Qt::Key_PageDown: SetPage(FPage + 1); break;
  case Qt::Key_Home: SetPage(1); break;
  case Qt::Key_End: SetPage(PageCount()); break;
  case Qt::Key_Up: ScrollVertically(-step); break;
  case Qt::Key_Down: ScrollVertically(step); break;
  case Qt::Key_Left: horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step); break;
  case Qt::Key_Right: horizontalScrollBar()->setValue(horizontalScrollBar()->value() + step); break;
  // Returns before the accept below, leaving it to the base class whether the key is used.
  default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void TznCustomPreview::wheelEvent(QWheelEvent* event)
{
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return;
  if (FZoomMode == zmWholePage) {
    // One page per notch of 120.
    const int pages = std::max(1, std::abs(delta) / 120);
    // A delta of -240 goes two pages forward; one smaller than a notch still turns one page.
    SetPage(FPage + (delta < 0 ? pages : -pages));
  } else {
    ScrollVertically(-delta);
  }
  event->accept();
}

// ----------------------------------------------------------------- window

namespace {

// One handler shared by all preview windows, created at first use so that it can be set at any
// point of program start.
std::function<void(TznSyntPrinter&)>& PrintHandler()
{
  static std::function<void(TznSyntPrinter&)> handler;
  return handler;
}

} // namespace

// An empty function removes the handler, and Print then falls back to PrintAll.
void SetPreviewPrintHandler(std::function<void(TznSyntPrinter& Printer)> handler) { PrintHandler() = std::move(handler); }

// The printer is kept by reference here and by pointer in the preview, so it must outlive the
// form.
TznPreviewForm::TznPreviewForm(TznSyntPrinter& printer, QWidget* parent) : QDialog(parent), FPrinter(printer)
{
  setObjectName(QStringLiteral("PreviewForm"));
  QString caption = QStringLiteral("Print Preview");
  if (!printer.Title().isEmpty())
    caption += QStringLiteral("  (") + printer.Title() + u')';
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  FPreview = new TznSyntPreview(this);
  FPreview->setObjectName(QStringLiteral("Preview"));
  layout->addWidget(FPreview, 1);

  // Adds a toolbar action. The object name matters, because Command finds the action by it.
  auto add = [&](const char* name, const QString& text, const QKeySequence& key, std::function<void()> run) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // Captures run by value, since the parameter is gone by the time the action is triggered.
    connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
  };
  add("First", QStringLiteral("&First"), QKeySequence(Qt::ALT | Qt::Key_F), [this] { FPreview->SetPage(1); });
  add("Prior", QStringLiteral("&Prior"), QKeySequence(Qt::ALT | Qt::Key_P),
      [this] { FPreview->SetPage(FPreview->Page() - 1); });
  FPageEdit = new QLineEdit(bar);
  FPageEdit->setObjectName(QStringLiteral("PageEdit"));
  FPageEdit->setMaximumWidth(60);
  bar->addWidget(FPageEdit);
  FOfLabel = new QLabel(bar);
  FOfLabel->setObjectName(QStringLiteral("OfLabel"));
  bar->addWidget(FOfLabel);
  // This signal comes on Enter and also when the box loses the focus.
  connect(FPageEdit, &QLineEdit::editingFinished, this, &TznPreviewForm::GoToTypedPage);
  add("Next", QStringLiteral("&Next"), QKeySequence(Qt::ALT | Qt::Key_N),
      [this] { FPreview->SetPage(FPreview->Page() + 1); });
  add("Last", QStringLiteral("&Last"), QKeySequence(Qt::ALT | Qt::Key_L),
      [this] { FPreview->SetPage(FPreview->PageCount()); });
  bar->addSeparator();

  FZoomButton = new QToolButton(bar);
  FZoomButton->setObjectName(QStringLiteral("ZoomButton"));
  FZoomButton->setText(QStringLiteral("&Zoom"));
  FZoomButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
  FZoomButton->setPopupMode(QToolButton::MenuButtonPopup);
  auto* zoomMenu = new QMenu(FZoomButton);
  zoomMenu->addAction(QStringLiteral("Whole page"), this, [this] { FPreview->SetZoomMode(zmWholePage); });
  zoomMenu->addAction(QStringLiteral("Page width"), this, [this] { FPreview->SetZoomMode(zmPageWidth); });
  for (int zoom : {25, 50, 75, 100, 200, 400})
    zoomMenu->addAction(QStringLiteral("%1%").arg(zoom), this, [this, zoom] { FPreview->SetZoom(zoom); });
  FZoomButton->setMenu(zoomMenu);
  connect(FZoomButton, &QToolButton::clicked, this, [this] { FPreview->SetZoomMode(zmWholePage); });
  bar->addWidget(FZoomButton);

  FModes = new QComboBox(bar);
  FModes->setObjectName(QStringLiteral("ModeList"));
  FModes->addItems({QStringLiteral("1 page"), QStringLiteral("2 pages"), QStringLiteral("4 pages")});
  // The index is cast straight to the mode, so the entries must stay in the order of TPreviewMode.
  // The signal reports choices by the user, not changes made in code.
  connect(FModes, &QComboBox::activated, this, [this](int index) { FPreview->SetPreviewMode(TPreviewMode(index)); });
  bar->addWidget(FModes);
  bar->addSeparator();
  add("PageSetup", QStringLiteral("Page Setup..."), QKeySequence(), [this] {
    if (FPrinter.PageSetup())
      FPreview->Refresh();
  });
  // The form's own OnPrint goes before the shared handler, and PrintAll runs when neither is set.
  add("Print", QStringLiteral("Print"), QKeySequence(), [this] {
    if (OnPrint)
      OnPrint(FPrinter);
    else if (PrintHandler())
      PrintHandler()(FPrinter);
    else
      FPrinter.PrintAll();
  });
  add("Close", QStringLiteral("&Close"), QKeySequence(Qt::ALT | Qt::Key_C), [this] { reject(); });

  // Attached after all the controls exist, because the calls below can already trigger them and
  // UpdateControls touches every one it looks up.
  FPreview->OnPageChanged = [this](TznCustomPreview*) { UpdateControls(); };
  FPreview->OnZoomChanged = [this](TznCustomPreview*) { UpdateControls(); };
  FPreview->SetSyntPrinter(&printer);
  FPreview->SetZoomMode(zmWholePage);
  resize(900, 700);
  // The callbacks come just on a change, so the first fill of the controls is asked for here.
  UpdateControls();
  FPreview->setFocus();
}

// Gives null for an unknown name. UpdateControls uses the result unchecked, so its names must
// match those passed to add.
QAction* TznPreviewForm::Command(const QString& name) const { return findChild<QAction*>(name); }

void TznPreviewForm::UpdateControls()
{
  const int page = FPreview->Page();
  const int count = FPreview->PageCount();
  Command(QStringLiteral("First"))->setEnabled(page > 1);
  Command(QStringLiteral("Prior"))->setEnabled(page > 1);
  Command(QStringLiteral("Next"))->setEnabled(page < count);
  Command(QStringLiteral("Last"))->setEnabled(page < count);
  FPageEdit->setText(QString::number(page));
  FOfLabel->setText(QStringLiteral(" of %1 ").arg(count));
}

void TznPreviewForm::GoToTypedPage()
{
  bool ok = false;
  const int page = FPageEdit->text().trimmed().toInt(&ok);
  if (ok)
    FPreview->SetPage(page);
  // Runs even when the page did not change, to replace what was typed: 99 entered on the last page
  // of 5 turns back into 5, and text that is no number into the current page.
  UpdateControls();
}

void ShowPrintPreview(TznSyntPrinter& printer)
{
  // The text may have changed since the last layout.
  printer.MarkChanged();
  printer.UpdatePrinter();
  TznPreviewForm form(printer, QApplication::activeWindow());
  form.setWindowState(Qt::WindowMaximized);
  // Blocks until the dialog closes, so the form on the stack and its reference to the printer stay
  // valid throughout.
  form.exec();
}

} // namespace zn
