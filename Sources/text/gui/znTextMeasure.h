#pragma once
// Measuring and drawing a piece of UTF-16 text on one line with the
// painter's font: no "&" prefix processing, no line breaking, no clipping.
// The point is the top-left corner of the text cell, as in the layout code
// that places text by lines, not the baseline Qt draws at.
#include <QPainter>
#include <QSizeF>
#include <QStringView>

namespace zn {

// Width (the advance) and height (ascent + descent) of the text on the
// painter's device.
QSizeF TextExtent(const QPainter& canvas, QStringView text);
// count characters from the 1-based start; -1 (any negative count, or one
// reaching past the end) means to the end, a start beyond the end an empty text.
QSizeF TextExtent(const QPainter& canvas, QStringView text, int start, int count);

// Draws with the painter's font, pen and background mode.
void DrawTextAt(QPainter& canvas, const QPointF& point, QStringView text);
void DrawTextAt(QPainter& canvas, const QPointF& point, QStringView text, int start, int count);

// The characters TextExtent(text, start, count) measures.
QStringView TextPart(QStringView text, int start, int count);

} // namespace zn
