#pragma once
// Records the regions a widget is asked to paint (install it as an event
// filter on the viewport).
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace zn::test {

class PaintSpy : public QObject
{
public:
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

} // namespace zn::test
