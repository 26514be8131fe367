#include "text/gui/znTextMeasure.h"
#include <QFontMetricsF>

namespace zn {

namespace {

// The painter's font is bound to its device, so printer text is measured
// at the printer's resolution.
QFontMetricsF MetricsOf(const QPainter& canvas) { return QFontMetricsF(canvas.font()); }

} // namespace

QStringView TextPart(QStringView text, int start, int count)
{
  const qsizetype from = std::max(1, start) - 1;
  if (from >= text.size() || count == 0)
    return {};
  const qsizetype left = text.size() - from;
  return text.sliced(from, count < 0 || count > left ? left : count);
}

QSizeF TextExtent(const QPainter& canvas, QStringView text)
{
  const QFontMetricsF metrics = MetricsOf(canvas);
  return {metrics.horizontalAdvance(text.toString()), metrics.height()};
}

QSizeF TextExtent(const QPainter& canvas, QStringView text, int start, int count)
{
  return TextExtent(canvas, TextPart(text, start, count));
}

void DrawTextAt(QPainter& canvas, const QPointF& point, QStringView text)
{
  if (text.isEmpty())
    return;
  const QFontMetricsF metrics = MetricsOf(canvas);
  canvas.drawText(QPointF(point.x(), point.y() + metrics.ascent()), text.toString());
}

void DrawTextAt(QPainter& canvas, const QPointF& point, QStringView text, int start, int count)
{
  DrawTextAt(canvas, point, TextPart(text, start, count));
}

} // namespace zn
