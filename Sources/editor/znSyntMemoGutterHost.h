#pragma once
// The editor's gutter, bookmarks and marker stack: one of each per editor,
// painted line by line into the painter's frame, hit-tested on mouse
// presses left of the text, and kept in step with the text.
#include "editor/znSyntMemoGutter.h"
#include <QImage>
#include <vector>

class QPainter;

namespace zn {

class TCustomSyntaxMemo;

class TSyntMemoGutterPart
{
public:
  explicit TSyntMemoGutterPart(TCustomSyntaxMemo& memo);

  TGutter Gutter;
  TBookmarks Bookmarks;
  TMarkers Markers;

  // The gutter's width in the viewport; 0 when it is hidden.
  int Width() const { return Gutter.Visible() ? std::max(0, Gutter.Width()) : 0; }
  // band: the line's rectangle across the viewport; line -1: below the text.
  void Paint(QPainter& canvas, const QRect& band, int line);
  // A press left of the text area; true when the gutter took it.
  bool MousePress(const QPoint& pt, Qt::MouseButton button, Qt::KeyboardModifiers mods);
  // A line selection begun in the gutter follows the mouse while the left
  // button is held; true while it does.
  bool MouseMove(const QPoint& pt, Qt::MouseButtons buttons);
  void TextChanged(int pos, int delta, int lineDelta);
  // With auto-sized line numbers: the width that fits the line count goes
  // to the number band (or the whole gutter).
  void AutoSizeNumbers();

  TMarker CurrentMarker() const;
  void RestoreMarker(const TMarker& marker);

private:
  TGutterLine LineOf(int line, const QRect& band) const;
  // Bookmarks without an image of their own show a numbered square.
  void GiveBookmarkImages();

  int LineAt(int y) const;

  TCustomSyntaxMemo& FMemo;
  std::vector<QImage> FBookmarkImages;
  // The line where a gutter line selection began; -1 for none.
  int FSelectFrom = -1;
};

// The gutter's share of one line band of the painter's frame.
void SyntMemoPaintGutter(TCustomSyntaxMemo& memo, QPainter& canvas, const QRect& band, int line);

} // namespace zn
