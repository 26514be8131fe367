/*
 * Draws marker triangles, collects the marker columns of a line and runs an outline that shrinks
 * around the caret. Play fixes the centre and starts a timer, each tick reduces FSize and asks the
 * viewport to repaint, and Paint draws the outline for the current size. For atCustom, OnAnimate
 * is called with each size instead.
 */
#include "editor/znSyntMemoMarkers.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include <QPainter>
#include <QPolygon>
#include <QTimerEvent>

namespace zn {

void TSyntAnimation::Assign(const TPersistent& source) { AssignStoredProperties(source, *this); }

void DrawMarkerTriangle(QPainter& canvas, int x, int bottom)
{
  // Points upward: x 10 and bottom 20 give corners (6,20), (14,20) and (10,16).
  const QPolygon triangle({QPoint(x - 4, bottom), QPoint(x + 4, bottom), QPoint(x, bottom - 4)});
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  canvas.setPen(Qt::black);
  canvas.setBrush(Qt::red);
  canvas.drawPolygon(triangle);
  canvas.restore();
}

// Appends without clearing the list, in marker order, and keeps duplicates. With soFloatMarkers
// the position is worked out from the text position on each call, otherwise the stored caret
// position is used.
void MarkerIndexesOfLine(const TCustomSyntaxMemo& memo, int line, std::vector<int>& indexes)
{
  const TMarkers& markers = memo.Markers();
  const bool floating = memo.Options().testFlag(soFloatMarkers);
  for (int i = 0; i < markers.Count(); ++i) {
    const TMarker& m = markers.Items(i);
    const TPoint at = floating ? memo.StrPosToCaretPos(m.TextPos) : m.CaretPos;
    if (at.Y == line)
      indexes.push_back(at.X);
  }
}

void SyntMemoPaintAnimation(TCustomSyntaxMemo& memo, QPainter& canvas) { memo.Animator().Paint(canvas); }

TSyntMemoAnimator::TSyntMemoAnimator(TCustomSyntaxMemo& memo) : FMemo(memo) {}

void TSyntMemoAnimator::Play(TAnimationType type)
{
  // Comes before the checks, so a rejected request still ends the running animation.
  Stop();
  if (!Settings.Enabled || type == atNone || Settings.Radius <= 0)
    return;
  const TPoint caret = FMemo.CaretPos();
  const QPoint at = FMemo.CaretToClient(caret);
  // The caret may be below the last line, where there is no layout to ask.
  const int sub = caret.Y < FMemo.LineCount() ? FMemo.Layout().SubLineOf(caret.Y, caret.X) : 0;
  FCenter = QPoint(at.x(), at.y() + FMemo.Layout().SubLineHeight(caret.Y, sub));
  FType = type;
  FSize = Settings.Radius;
  FTimer.start(std::max(1, Settings.Interval), this);
  UpdateArea(FSize);
  if (FType == atCustom && OnAnimate)
    OnAnimate(&FMemo, FCenter, FSize);
}

void TSyntMemoAnimator::Stop()
{
  if (!Running())
    return;
  FTimer.stop();
  // Needs the old FSize to cover the outline still on screen, so the size is zeroed afterwards.
  UpdateArea(FSize);
  FSize = 0;
}

void TSyntMemoAnimator::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != FTimer.timerId())
    return;
  const int previous = FSize;
  // A step of at least 1 makes sure the animation ends: radius 10 with step 4 runs 10, 6, 2, 0.
  FSize = std::max(0, FSize - std::max(1, Settings.Step));
  if (FSize == 0)
    FTimer.stop();
  // The previous, larger area covers both the old outline to erase and the new one; at size 0 it
  // just erases.
  UpdateArea(previous);
  if (FSize > 0 && FType == atCustom && OnAnimate)
    OnAnimate(&FMemo, FCenter, FSize);
}

void TSyntMemoAnimator::UpdateArea(int size)
{
  // The margin leaves room for the pen: size 10 covers 12 pixels each way from the centre.
  FMemo.viewport()->update(QRect(FCenter.x() - size - 2, FCenter.y() - size - 2, 2 * size + 5, 2 * size + 5));
}

void TSyntMemoAnimator::Paint(QPainter& canvas) const
{
  if (!Running() || FType == atCustom)
    return;
  canvas.save();
  // With a black pen this operation inverts the pixels beneath the outline.
  canvas.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  canvas.setPen(QPen(Qt::black, 1));
  canvas.setBrush(Qt::NoBrush);
  const QRect square(FCenter.x() - FSize, FCenter.y() - FSize, 2 * FSize, 2 * FSize);
  switch (FType) {
  case atCircle: canvas.drawEllipse(FCenter, FSize, FSize); break;
  case atRect: canvas.drawRect(square); break;
  case atRoundRect: canvas.drawRoundedRect(square, FSize / 2.0, FSize / 2.0); break;
  case atEllipse: canvas.drawEllipse(FCenter, FSize, FSize / 2); break;
  default: break;
  }
  canvas.restore();
}

} // namespace zn
