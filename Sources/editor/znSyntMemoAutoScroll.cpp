/*
 * Scrolls the text vertically for as long as the pointer stays away from a chosen origin, faster
 * the farther it is. Start records the origin in viewport coordinates, shows a marker there and
 * runs a timer; each tick passes the current pointer position to Step, which moves the memo by
 * whole lines. Released ends the mode only after a real drag, so a plain click leaves it running
 * until Stop is called.
 */
#include "editor/znSyntMemoAutoScroll.h"
#include "editor/znSyntMemo.h"
#include <QCursor>
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>
#include <QWidget>
#include <cmath>

namespace zn {

namespace {

constexpr int kRadius = 16;
constexpr int kDeadZone = 15;
constexpr int kPixelsPerLine = 16;
// The distance is straight-line: an offset of (3, 4) is exactly 5 and ends the mode, while (2, 4)
// is about 4.5 and does not.
constexpr int kReleaseDistance = 5;

// The origin marker, a child of the viewport so that it stays on top of
// every repaint and scroll of the text; it takes no mouse input.
class TMarker : public QWidget
{
public:
  explicit TMarker(QWidget* parent) : QWidget(parent)
  {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The odd side of 33 pixels gives the marker a true centre pixel at (16, 16).
    resize(2 * kRadius + 1, 2 * kRadius + 1);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    // In marker coordinates the origin is (16, 16).
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(QPoint(0, 0), QPoint(2 * kRadius, 2 * kRadius)));
    p.setBrush(Qt::black);
    const int o = kRadius;
    p.drawPolygon(QPolygon({QPoint(o, o - 12), QPoint(o - 8, o - 4), QPoint(o + 8, o - 4)}));
    p.drawPolygon(QPolygon({QPoint(o, o + 12), QPoint(o - 8, o + 4), QPoint(o + 8, o + 4)}));
    p.drawEllipse(QRect(QPoint(o - 1, o - 1), QPoint(o + 2, o + 2)));
  }
};

} // namespace

TMiddleAutoScroll::TMiddleAutoScroll(TCustomSyntaxMemo& memo) : QObject(&memo), FMemo(memo) {}

void TMiddleAutoScroll::Start(QPoint origin)
{
  FOrigin = origin;
  FActive = true;
  // The marker is created once and then reused; as a child of the viewport it is deleted along
  // with it.
  if (!FMarker)
    FMarker = new TMarker(FMemo.viewport());
  FMarker->move(origin - QPoint(kRadius, kRadius));
  FMarker->show();
  FMarker->raise();
  FMemo.viewport()->setCursor(Qt::SizeVerCursor);
  FTimer.start(100, this);
}

void TMiddleAutoScroll::Stop()
{
  // Without this check, a call while idle would still reset the viewport's cursor.
  if (!FActive)
    return;
  FActive = false;
  FTimer.stop();
  if (FMarker)
    FMarker->hide();
  FMemo.viewport()->setCursor(Qt::IBeamCursor);
  FMemo.viewport()->update();
}

void TMiddleAutoScroll::Released(QPoint point)
{
  const QPoint d = point - FOrigin;
  if (FActive && std::hypot(d.x(), d.y()) >= kReleaseDistance)
    Stop();
}

void TMiddleAutoScroll::Step(QPoint point)
{
  if (!FActive)
    return;
  const int d = point.y() - FOrigin.y();
  // Division truncates toward zero, so both directions behave alike: 40 pixels below the origin
  // scrolls 2 lines per tick, 40 above scrolls -2, and 15 or less does nothing.
  if (std::abs(d) > kDeadZone && d / kPixelsPerLine != 0)
    FMemo.SetScrollPosY(FMemo.ScrollPosY() + d / kPixelsPerLine);
}

void TMiddleAutoScroll::timerEvent(QTimerEvent* event)
{
  if (event->timerId() == FTimer.timerId())
    Step(FMemo.viewport()->mapFromGlobal(QCursor::pos()));
  else
    QObject::timerEvent(event);
}

TMiddleAutoScroll& TCustomSyntaxMemo::MiddleAutoScroll()
{
  // Created on first use; the memo is its QObject parent and deletes it.
  if (!FAutoScroll)
    FAutoScroll = new TMiddleAutoScroll(*this);
  return *FAutoScroll;
}

} // namespace zn
