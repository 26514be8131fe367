#pragma once
// Middle-button auto scroll: a middle click marks an origin; while the mode
// is on the view scrolls every 100 ms by the mouse's vertical distance from
// the origin (beyond a dead zone of 15 pixels, 16 pixels a line), and a
// marker at the origin shows it on top of the text.
#include <QBasicTimer>
#include <QObject>
#include <QPoint>

class QWidget;

namespace zn {

class TCustomSyntaxMemo;

class TMiddleAutoScroll : public QObject
{
public:
  // A child of the editor; the marker is a child of its viewport.
  explicit TMiddleAutoScroll(TCustomSyntaxMemo& memo);

  bool Active() const { return FActive; }
  QPoint Origin() const { return FOrigin; }
  void Start(QPoint origin);
  void Stop();
  // The middle button went up at point: far enough from the origin it ends
  // the mode (a click without moving keeps it).
  void Released(QPoint point);
  // One 100 ms step with the mouse at point (viewport pixels).
  void Step(QPoint point);

protected:
  void timerEvent(QTimerEvent* event) override;

private:
  TCustomSyntaxMemo& FMemo;
  QWidget* FMarker = nullptr;
  QBasicTimer FTimer;
  QPoint FOrigin;
  bool FActive = false;
};

} // namespace zn
