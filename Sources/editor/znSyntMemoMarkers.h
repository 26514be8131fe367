#pragma once
// What markers and bookmarks show beyond the gutter: the markers'
// triangles in the text and the short animation that points at the caret
// after a jump to a bookmark or a marker.
//
// Invariant: the animator's timer runs exactly while FSize > 0.
#include "platform/znPersistent.h"
#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

class QPainter;

namespace zn {

class TCustomSyntaxMemo;

// Stored by member name; used as members of zn.
namespace SyntMemoMarkerTypes {
Q_NAMESPACE
enum TAnimationType : uint8_t { atNone, atCircle, atRect, atRoundRect, atEllipse, atCustom };
Q_ENUM_NS(TAnimationType)
} // namespace SyntMemoMarkerTypes
using namespace SyntMemoMarkerTypes;

class TSyntAnimation : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Enabled MEMBER Enabled STORED true)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(int Interval MEMBER Interval STORED true)
  Q_CLASSINFO("default:Interval", "10")
  Q_PROPERTY(int Radius MEMBER Radius STORED true)
  Q_CLASSINFO("default:Radius", "100")
  Q_PROPERTY(int Step MEMBER Step STORED true)
  Q_CLASSINFO("default:Step", "10")
  Q_PROPERTY(zn::SyntMemoMarkerTypes::TAnimationType MarkerAnim MEMBER MarkerAnim STORED true)
  Q_CLASSINFO("default:MarkerAnim", "atCircle")
  Q_PROPERTY(zn::SyntMemoMarkerTypes::TAnimationType BookmarkAnim MEMBER BookmarkAnim STORED true)
  Q_CLASSINFO("default:BookmarkAnim", "atRect")

public:
  void Assign(const TPersistent& source) override;
  bool Enabled = true;
  int Interval = 10;
  int Radius = 100;
  int Step = 10;
  TAnimationType MarkerAnim = atCircle;
  TAnimationType BookmarkAnim = atRect;
};

// A red triangle pointing up, 8 pixels wide and 4 high, its base on bottom.
void DrawMarkerTriangle(QPainter& canvas, int x, int bottom);
// The character indexes of the editor's markers on a line (with
// soFloatMarkers from their text positions, else their caret positions).
void MarkerIndexesOfLine(const TCustomSyntaxMemo& memo, int line, std::vector<int>& indexes);
// The running animation's frame over a painted viewport.
void SyntMemoPaintAnimation(TCustomSyntaxMemo& memo, QPainter& canvas);

// Plays one animation at a time in an editor's viewport: every Interval
// ms the figure shrinks by Step, from Radius down to nothing; each paint
// of the viewport draws the current frame over the text.
class TSyntMemoAnimator : public QObject
{
public:
  using TAnimateEvent = std::function<void(TCustomSyntaxMemo* Sender, const QPoint& Pt, int Size)>;

  explicit TSyntMemoAnimator(TCustomSyntaxMemo& memo);

  TSyntAnimation Settings;
  TAnimateEvent OnAnimate;

  // Starts at the caret; a running animation gives way.
  void Play(TAnimationType type);
  void Stop();
  bool Running() const { return FSize > 0; }
  int Size() const { return FSize; }
  QPoint Center() const { return FCenter; }
  // The current frame, drawn inverting what it covers.
  void Paint(QPainter& canvas) const;

protected:
  void timerEvent(QTimerEvent* event) override;

private:
  void UpdateArea(int size);

  TCustomSyntaxMemo& FMemo;
  QBasicTimer FTimer;
  TAnimationType FType = atNone;
  QPoint FCenter;
  int FSize = 0;
};

} // namespace zn
