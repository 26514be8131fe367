#pragma once
// The editor's gutter, bookmarks and marker stack: one of each per editor,
// painted line by line into the painter's frame, hit-tested on mouse
// presses left of the text, and kept in step with the text.
#include "editor/znSyntMemoGutter.h"
#include <QImage>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace zn {

class TCustomSyntaxMemo;
class TSyntMemoHints;
class TSyntMemoAnimator;

class TSyntMemoGutterPart
{
public:
  explicit TSyntMemoGutterPart(TCustomSyntaxMemo& memo);
  ~TSyntMemoGutterPart();

  TGutter Gutter;
  TBookmarks Bookmarks;
  TMarkers Markers;

  // The gutter's width in the viewport; 0 when it is hidden.
  int Width() const { return Gutter.Visible() ? std::max(0, Gutter.Width()) : 0; }
  // The width with the separator's two pixels: the text starts after it.
  int Share() const { return Width() > 0 && Gutter.ShowSeparator() ? Width() + 2 : Width(); }
  // band: the line's rectangle across the viewport; line -1: below the text.
  void Paint(QPainter& canvas, const QRect& band, int line);
  // A press left of the text area; true when the gutter took it.
  bool MousePress(const QPoint& pt, Qt::MouseButton button, Qt::KeyboardModifiers mods);
  // A line selection begun in the gutter follows the mouse while the left
  // button is held; true while it does.
  bool MouseMove(const QPoint& pt, Qt::MouseButtons buttons);
  void TextChanged(int pos, int delta, int lineDelta);
  // Whether the last right press in the gutter opened a menu of its own
  // (then the editor's context menu stays shut); asking clears it.
  bool TakeRightClick() { return std::exchange(FRightTaken, false); }
  // The colours the gutter objects shown on line give the whole line
  // (a later object's colour wins), and whether they also apply, swapped,
  // to selected text; colours the objects leave at clNone stay as given.
  void LineColors(int line, bool& invertSelected, TColor& bgColor, TColor& textColor);
  // The mouse cursor over the gutter at pt.
  void UpdateCursor(const QPoint& pt);
  // With auto-sized line numbers: the width that fits the line count goes
  // to the number band (or the whole gutter).
  void AutoSizeNumbers();

  // What lies under a viewport point of the gutter: the hit, its line,
  // the object and the area of the button or image.
  TGutterHit HintTarget(const QPoint& pt, int& line, TCustomGutterObject*& object, QRect& area);

  TSyntMemoHints& Hints() { return *FHints; }
  TSyntMemoAnimator& Animator() { return *FAnimator; }

  TMarker CurrentMarker() const;
  void RestoreMarker(const TMarker& marker);

private:
  // The editor's own gutter: bookmark images, line numbers sized to the
  // text, the line states and the expand buttons, side by side.
  void MakeDefaultBands();
  TGutterLine LineOf(int line, const QRect& band) const;
  // The line under a viewport point (-1 outside the text) and its gutter.
  int GutterLineAt(const QPoint& pt, TGutterLine& g);
  void PaintSeparator(QPainter& canvas, const QRect& band);
  // Bookmarks without an image of their own show a numbered square.
  void GiveBookmarkImages();

  int LineAt(int y) const;

  TCustomSyntaxMemo& FMemo;
  std::vector<QImage> FBookmarkImages;
  // The line where a gutter line selection began; -1 for none.
  int FSelectFrom = -1;
  bool FRightTaken = false;
  // Each line's gutter is drawn here first.
  QImage FBuffer;
  std::unique_ptr<TSyntMemoHints> FHints;
  std::unique_ptr<TSyntMemoAnimator> FAnimator;
};

// The gutter's share of one line band of the painter's frame.
void SyntMemoPaintGutter(TCustomSyntaxMemo& memo, QPainter& canvas, const QRect& band, int line);

} // namespace zn
