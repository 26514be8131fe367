/*
 * Joins one editor to its gutter: it builds the default bands, describes a text line to the gutter
 * as a TGutterLine, and uses that description for painting, hit tests and line colours. Painting
 * enters through SyntMemoPaintGutter one line band at a time; pointer work goes through
 * GutterLineAt, which finds the line under a point and its full rectangle. A press can leave its
 * line in FSelectFrom, from which later mouse moves extend a line selection. Edits reach bookmarks
 * and markers through TextChanged. The editor's accessors and its bookmark, marker and line number
 * commands work on the same part.
 */
#include "editor/znSyntMemoGutterHost.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoHints.h"
#include "editor/znSyntMemoMarkers.h"
#include "platform/gui/znGraphics.h"
#include "text/znMemoStrings.h"
#include <QPainter>
#include <cmath>

namespace zn {

QImage BookmarkImage(int number)
{
  QImage image(11, 11, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, 11, 11), QColor(0, 96, 160));
  p.setPen(QColor(0, 48, 96));
  // With a one pixel pen drawRect covers one row and column more than the rectangle's size, so 10
  // by 10 frames the full 11 by 11 square.
  p.drawRect(QRect(0, 0, 10, 10));
  QFont f(QStringLiteral("DejaVu Sans"));
  // Set in pixels rather than points, so the digit keeps its size in the square whatever the
  // screen's resolution.
  f.setPixelSize(9);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 11, 11), Qt::AlignCenter, QString::number(number));
  return image;
}

namespace {

// Ten small numbered squares, the bookmarks' default images.
std::vector<QImage> NumberedSquares()
{
  std::vector<QImage> list;
  // Index n holds the square for number n; GiveBookmarkImages relies on this when it uses a
  // bookmark's number as its image index.
  for (int n = 0; n < 10; ++n)
    list.push_back(BookmarkImage(n));
  return list;
}

} // namespace

TSyntMemoGutterPart::TSyntMemoGutterPart(TCustomSyntaxMemo& memo)
  : FMemo(memo), FBookmarkImages(NumberedSquares()), FHints(std::make_unique<TSyntMemoHints>(memo)),
    FAnimator(std::make_unique<TSyntMemoAnimator>(memo))
{
  // Bookmarks are kept as text positions, so their line is worked out from the current text when
  // asked for.
  Bookmarks.LineOfPos = [m = &memo](int pos) { return m->StrPosToCaretPos(pos).Y; };
  // The bands are built before OnChange is set, so building them does not reach the layout and
  // scroll bar updates below.
  MakeDefaultBands();
  Gutter.OnChange = [m = &memo] {
    m->Layout().InvalidateLines(false, 0, -1);
    m->UpdateScrollBars();
    m->viewport()->update();
  };
  // AutoSizeNumbers signals a change only when the width differs, so a repaint is asked for here
  // too: a new font that needs the same width must still show.
  Gutter.LineNumbers().OnFontChange = [this] {
    AutoSizeNumbers();
    FMemo.viewport()->update();
  };
}

// Defined here because the unique_ptr members need the complete hint and animator types, which the
// header only declares.
TSyntMemoGutterPart::~TSyntMemoGutterPart() = default;

void TSyntMemoGutterPart::MakeDefaultBands()
{
  TGutterBands& bands = *Gutter.Bands();
  // The squares are 11 pixels wide, so the image band becomes 14.
  const int imageWidth = FBookmarkImages.front().width() + 3;
  const int buttonWidth = Gutter.ExpandButtons.width() / 2 + 3;
  bands.Add()->SetWidth(imageWidth);
  bands.Add();
  bands.Add()->SetWidth(3);
  bands.Add()->SetWidth(buttonWidth);
  // Band numbers follow the order of the Add calls: 0 for images, 1 for line numbers, 2 for line
  // states, 3 for expand buttons. Inserting a band means renumbering these.
  Gutter.LineNumbers().SetBand(1);
  Gutter.LineNumbers().SetAutoSize(true);
  // Images and buttons have bands of their own: numbers beside them stay.
  Gutter.LineNumbers().SetUnderColor(Gutter.LineNumbers().Font.Color());
  Gutter.LineStateDisplay().SetBand(2);
  Gutter.SetExpBtnBand(3);
  Gutter.SetAutoSize(true);
  // Sized again for the text once it is there.
  bands.Items(1)->SetWidth(Gutter.AutoSizeWidth(1, FontToQFont(Gutter.LineNumbers().Font)));
}

// Called before a line is painted or hit-tested, so bookmarks added since then get their square in
// time. One that already has an image index or a list is left alone, which also makes repeated
// calls harmless; numbers outside 0 to 9 get no square.
void TSyntMemoGutterPart::GiveBookmarkImages()
{
  for (int i = 0; i < Bookmarks.Count(); ++i) {
    TBookmark* b = Bookmarks.Items(i);
    if (b->ImageIndex() < 0 && !b->ImageList && b->Number() >= 0 && b->Number() < 10) {
      b->ImageList = &FBookmarkImages;
      b->SetImageIndex(b->Number());
    }
  }
}

// Takes only the top and height from band; the rectangle starts at x 0 and is as wide as the
// gutter. Callers that need no geometry may pass an empty rectangle.
TGutterLine TSyntMemoGutterPart::LineOf(int line, const QRect& band) const
{
  const TCollapsedRanges& folding = FMemo.Folding();
  TGutterLine g;
  g.Line = line;
  g.Rect = QRect(0, band.top(), Width(), band.height());
  g.SubLineCount = std::max(1, FMemo.Layout().SubLineCount(line));
  g.SubLineHeight = FMemo.Layout().SubLineHeight(line, 0);
  g.FoldState = folding.GetFoldingState(line);
  // The state above comes from the previous visible line, which need not be line - 1 when lines
  // are folded away. The first line has none and gets fsNone.
  const int above = line > 0 ? folding.PrevVisible(line - 1) : -1;
  g.FoldStateAbove = above >= 0 ? folding.GetFoldingState(above) : fsNone;
  g.LineState = line < FMemo.LineCount() ? int(FMemo.Lines().LineState(line)) : 0;
  g.CaretLine = line == FMemo.CaretPos().Y;
  // Counts as collapsed only while folding is enabled, the same pair of tests GutterHint makes
  // before it shows a block's lines.
  g.CollapsedHeader = folding.IndexOfHeader(line) >= 0 && !folding.DisableFolding();
  return g;
}

void TCustomSyntaxMemo::GutterLineColors(int Line, bool& Selected, TColor& BgColor, TColor& TextColor) const
{
  FGutter->LineColors(Line, Selected, BgColor, TextColor);
}

void TSyntMemoGutterPart::LineColors(int line, bool& invertSelected, TColor& bgColor, TColor& textColor)
{
  // Outside the text the caller's values stay untouched.
  if (line < 0 || line >= FMemo.LineCount())
    return;
  // The rectangle is empty because only the objects' colours are read here, not their places.
  for (const TPlacedObject& placed : Gutter.ObjectsOfLine(LineOf(line, QRect()), &Bookmarks)) {
    const TCustomGutterObject* o = placed.Object;
    if (o->BgColor() != clNone)
      bgColor = o->BgColor();
    if (o->ForeColor() != clNone)
      textColor = o->ForeColor();
    // The flag is raised but never lowered, so the caller must set its starting value. An object
    // without a colour of its own has nothing to swap and does not raise it.
    if (o->SelInvertColors() && (o->BgColor() != clNone || o->ForeColor() != clNone))
      invertSelected = true;
  }
}

void TSyntMemoGutterPart::Paint(QPainter& canvas, const QRect& band, int line)
{
  const int width = Width();
  if (width <= 0 || band.height() <= 0)
    return;
  canvas.save();
  // The clip is Share() wide, not Width(), to leave room for the separator's two pixels, and it
  // narrows the caller's clip rather than replacing it.
  canvas.setClipRect(QRect(0, band.top(), Share(), band.height()), Qt::IntersectClip);
  // Serves both ways of drawing: rect is in the coordinates of the painter passed in, so it starts
  // at 0 for the buffer and at the band's top for the canvas.
  const auto draw = [&](QPainter& p, const QRect& rect) {
    if (line < 0) {
      Gutter.PaintEmpty(p, QRect(0, rect.top(), width, rect.height()));
    } else {
      GiveBookmarkImages();
      Gutter.PaintLine(p, LineOf(line, rect), &Bookmarks, FMemo.ZoomedFont());
    }
  };
  if (Gutter.DoubleBufered()) {
    // Only the part of the band on the device goes through the buffer: a
    // wrapped long line's band can be far taller than the view.
    const QRect view = canvas.transform().inverted().mapRect(QRectF(FMemo.viewport()->rect())).toAlignedRect();
    // On an untransformed canvas, a band from -5000 with height 9000 in a view 600 high leaves
    // shown at 0 with height 600.
    const QRect shown = band & QRect(band.left(), view.top(), band.width(), view.height());
    if (shown.height() <= 0) {
      // This early way out must undo the save above as well.
      canvas.restore();
      return;
    }
    const qreal ratio = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    // Rounded up so that a fractional ratio loses no edge pixels: 50 by 21 at ratio 1.25 needs 63
    // by 27 device pixels.
    const QSize size(int(std::ceil(width * ratio)), int(std::ceil(shown.height() * ratio)));
    // The buffer grows in either direction but never shrinks, so lines of differing heights share
    // one allocation.
    if (FBuffer.width() < size.width() || FBuffer.height() < size.height())
      FBuffer = QImage(size.expandedTo(FBuffer.size()), QImage::Format_ARGB32_Premultiplied);
    // Set each time, since a new image starts with ratio 1 and the canvas may have another ratio
    // than before.
    FBuffer.setDevicePixelRatio(ratio);
    {
      // The inner block ends this painter before the canvas reads the buffer.
      QPainter p(&FBuffer);
      p.setClipRect(QRect(0, 0, width, shown.height()));
      // Moves the first visible row to the buffer's top: with the band at -5000 and shown at 0 the
      // shift is -5000. The clip was set before it and so stays in buffer coordinates.
      p.translate(0, band.top() - shown.top());
      draw(p, QRect(0, 0, width, band.height()));
    }
    // The target is in logical units, the source in the buffer's device pixels; only the corner
    // drawn just now is taken, as the buffer may be larger.
    canvas.drawImage(QRectF(0, shown.top(), width, shown.height()), FBuffer, QRectF(0, 0, size.width(), size.height()));
  } else {
    draw(canvas, band);
  }
  PaintSeparator(canvas, band);
  canvas.restore();
}

// A line in the separator colour on the gutter's right edge, and one in
// the text's colour beside it.
void TSyntMemoGutterPart::PaintSeparator(QPainter& canvas, const QRect& band)
{
  if (!Gutter.ShowSeparator())
    return;
  // The two columns are Width() and Width() + 1, just the pixels that Share() adds.
  const int x = Width();
  canvas.setPen(ColorToQColor(Gutter.SeparatorColor()));
  canvas.drawLine(x, band.top(), x, band.bottom());
  canvas.setPen(ColorToQColor(clWindow));
  canvas.drawLine(x + 1, band.top(), x + 1, band.bottom());
}

// On -1 the caller's g is left as it was, so the result must be checked before g is used.
int TSyntMemoGutterPart::GutterLineAt(const QPoint& pt, TGutterLine& g)
{
  const int line = LineAt(pt.y());
  if (line < 0 || line >= FMemo.LineCount())
    return -1;
  const int top = FMemo.CaretToClient({0, line}).y();
  // Sub-lines may differ in height, so they are added up: 20, 16 and 16 pixels make a rectangle 52
  // high. Its top can lie above the viewport when a wrapped line is partly scrolled out.
  int height = 0;
  for (int sub = 0; sub < FMemo.Layout().SubLineCount(line); ++sub)
    height += FMemo.Layout().SubLineHeight(line, sub);
  g = LineOf(line, QRect(0, top, Width(), std::max(1, height)));
  // Hit tests must see the same bookmark squares that painting shows.
  GiveBookmarkImages();
  return line;
}

TGutterHit TSyntMemoGutterPart::HintTarget(const QPoint& pt, int& line, TCustomGutterObject*& object, QRect& area)
{
  object = nullptr;
  TGutterLine g;
  // Points outside the gutter or the text end as line -1 and ghNone; area is set only for a button
  // or an object.
  line = pt.x() >= 0 && pt.x() < Width() && FMemo.LineCount() > 0 ? GutterLineAt(pt, g) : -1;
  if (line < 0)
    return ghNone;
  const QFont font = FMemo.ZoomedFont();
  if (Gutter.HitTest(g, &Bookmarks, pt, font) == ghExpandButton) {
    // QRect::bottom() is the last row inside the rectangle, so one is added to pass the edge below
    // it.
    area = Gutter.ExpandButtonRect(g.Rect.top(), g.Rect.bottom() + 1, font);
    return ghExpandButton;
  }
  // Collected once more: temporary objects live until the next line is
  // collected. Objects on every continuation sub-line count with each
  // image.
  for (const TPlacedObject& o : Gutter.ObjectsOfLine(g, &Bookmarks)) {
    // With SubLine -2 the rectangle given is that of the first continuation sub-line. For four
    // sub-lines of 16 pixels sub runs from 1 to 3 and the shifts are 0, 16 and 32; an unwrapped
    // line is not tested at all.
    for (int sub = o.SubLine == -2 ? 1 : 0; sub < (o.SubLine == -2 ? g.SubLineCount : 1); ++sub) {
      const QRect r = o.Rect.translated(0, o.SubLine == -2 ? (sub - 1) * g.SubLineHeight : 0);
      if (!r.isEmpty() && r.contains(pt)) {
        object = o.Object;
        area = r;
        return ghObject;
      }
    }
  }
  return ghBand;
}

void TSyntMemoGutterPart::UpdateCursor(const QPoint& pt)
{
  int cursor = Gutter.Cursor;
  TGutterLine g;
  if (pt.x() >= 0 && pt.x() < Width() && FMemo.LineCount() > 0 && GutterLineAt(pt, g) >= 0)
    cursor = Gutter.CursorAt(g, &Bookmarks, pt, FMemo.ZoomedFont());
  const Qt::CursorShape shape = CursorShapeOf(cursor);
  // Mouse moves are frequent, so the cursor is set only when its shape changes.
  if (FMemo.viewport()->cursor().shape() != shape)
    FMemo.viewport()->setCursor(shape);
}

bool TSyntMemoGutterPart::MousePress(const QPoint& pt, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
  // Both are cleared on each press, even one outside the gutter, so that nothing from an earlier
  // press lingers.
  FSelectFrom = -1;
  FRightTaken = false;
  if (pt.x() < 0 || pt.x() >= Width() || FMemo.LineCount() == 0)
    return false;
  TGutterLine g;
  const int line = GutterLineAt(pt, g);
  // Below the last line the gutter still takes the press, but nothing happens.
  if (line < 0)
    return true;
  TCustomGutterObject* object = nullptr;
  const TGutterHit hit = Gutter.HitTest(g, &Bookmarks, pt, FMemo.ZoomedFont(), &object);
  if (hit == ghExpandButton && button == Qt::LeftButton) {
    TCollapsedRanges& folding = FMemo.Folding();
    // When the toggle returns false, the press goes on as an ordinary click on the gutter.
    if (mods.testFlag(Qt::ControlModifier) ? folding.ToggleNested(line) : folding.ToggleCollapse(line))
      return true;
  }
  const QPoint global = FMemo.viewport()->mapToGlobal(pt);
  // An object takes the press even without a menu or click handler, so no line selection starts on
  // it.
  if (hit == ghObject && object) {
    if (button == Qt::RightButton && object->PopupMenu) {
      object->PopupMenu->popup(global);
      FRightTaken = true;
    }
    else if (button == Qt::LeftButton && object->OnClick)
      object->OnClick(object, line);
    return true;
  }
  if (button == Qt::RightButton && Gutter.PopupMenu) {
    Gutter.PopupMenu->popup(global);
    FRightTaken = true;
    return true;
  }
  // Told of each button that reaches this point; line selection below is for the left one.
  if (FMemo.OnGutterClick)
    FMemo.OnGutterClick(&FMemo, line, button, mods, pt);
  if (button != Qt::LeftButton)
    return true;
  const int band = Gutter.BandAt(pt.x());
  // Outside the bands only the gutter's own setting counts; inside one, both must allow it.
  const bool bandAllows = band < 0 || Gutter.Bands()->Items(band)->MouseMoveCaret();
  if (Gutter.MouseMoveCaret() && bandAllows) {
    FMemo.SelectLines(line, line);
    FSelectFrom = line;
  }
  return true;
}

// The text area's left edge stands in for x, so only the height matters. The result is not limited
// to the text: GutterLineAt rejects a line outside it, MouseMove clamps.
int TSyntMemoGutterPart::LineAt(int y) const { return FMemo.ClientToCaret(FMemo.TextArea().left(), y).Y; }

bool TSyntMemoGutterPart::MouseMove(const QPoint& pt, Qt::MouseButtons buttons)
{
  if (FSelectFrom < 0)
    return false;
  // The drag also ends when the text has shrunk past its starting line. This guarantees at least
  // one line for the clamp below.
  if (!buttons.testFlag(Qt::LeftButton) || FSelectFrom > FMemo.LineCount() - 1) {
    FSelectFrom = -1;
    return false;
  }
  const int line = std::clamp(LineAt(pt.y()), 0, FMemo.LineCount() - 1);
  FMemo.SelectLines(std::min(FSelectFrom, line), std::max(FSelectFrom, line));
  return true;
}

void TSyntMemoGutterPart::TextChanged(int pos, int delta, int lineDelta)
{
  // A negative pos means nothing can be shifted, so bookmarks and markers are dropped.
  if (pos < 0) {
    Bookmarks.Clear();
    Markers.Clear();
  } else {
    Bookmarks.TextChanged(pos, delta);
    Markers.TextChanged(pos, delta);
  }
  // The number width depends on the line count, so edits within a line skip the measuring.
  if (pos < 0 || lineDelta != 0)
    AutoSizeNumbers();
}

void TSyntMemoGutterPart::AutoSizeNumbers()
{
  TLineNumbers& numbers = Gutter.LineNumbers();
  if (!numbers.AutoSize() || !numbers.Visible() || !Gutter.Visible())
    return;
  const int width = Gutter.AutoSizeWidth(FMemo.LineCount(), FontToQFont(numbers.Font));
  const int band = numbers.Band();
  if (band >= 0 && band < Gutter.Bands()->Count()) {
    TGutterBand* b = Gutter.Bands()->Items(band);
    if (b->Width() != width) {
      b->SetWidth(width);
      // Runs the constructor's handler, so that layout and scroll bars take up the new width.
      Gutter.OnChange();
    }
  } else if (Gutter.Width() != width) {
    Gutter.SetWidth(width);
  }
}

TMarker TSyntMemoGutterPart::CurrentMarker() const
{
  return {FMemo.ScrollPosX(), FMemo.TopLine(), FMemo.CaretPos(), FMemo.CaretStrPos()};
}

// Leaves marker.CaretPos unused: a line and column would go stale with edits above them.
void TSyntMemoGutterPart::RestoreMarker(const TMarker& marker)
{
  FMemo.ResetSelection();
  FMemo.SetTopLine(marker.TopLine);
  FMemo.SetScrollPosX(marker.ScrollPosX);
  // The text position followed the edits since; the caret follows it.
  FMemo.SetCaretStrPos(std::clamp(marker.TextPos, 0, FMemo.TextLength()));
  FMemo.viewport()->update();
}

void SyntMemoPaintGutter(TCustomSyntaxMemo& memo, QPainter& canvas, const QRect& band, int line)
{
  memo.GutterPart().Paint(canvas, band, line);
}

// ------------------------------------------------------------ the editor's gutter

TSyntMemoGutterPart* TCustomSyntaxMemo::NewGutter(TCustomSyntaxMemo& memo) { return new TSyntMemoGutterPart(memo); }
// The part is complete only here, so both its creation and deletion are kept in this unit.
void TCustomSyntaxMemo::TGutterDeleter::operator()(TSyntMemoGutterPart* part) const { delete part; }

TGutter& TCustomSyntaxMemo::Gutter() const { return FGutter->Gutter; }
TBookmarks& TCustomSyntaxMemo::Bookmarks() const { return FGutter->Bookmarks; }
TMarkers& TCustomSyntaxMemo::Markers() const { return FGutter->Markers; }
TSyntMemoGutterPart& TCustomSyntaxMemo::GutterPart() const { return *FGutter; }
// Answers 0 while there is no part yet; the accessors around it need one.
int TCustomSyntaxMemo::GutterWidth() const { return FGutter ? FGutter->Share() : 0; }
TGutter* TCustomSyntaxMemo::GutterObject() const { return &FGutter->Gutter; }
THintProps* TCustomSyntaxMemo::HintPropsObject() const { return &FGutter->Hints().Props; }
TSyntAnimation* TCustomSyntaxMemo::AnimationObject() const { return &FGutter->Animator().Settings; }
TLineNumbers* TCustomSyntaxMemo::LineNumbersObject() const { return &FGutter->Gutter.LineNumbers(); }
TLineStateDisplay* TCustomSyntaxMemo::LineStateObject() const { return &FGutter->Gutter.LineStateDisplay(); }
THintProps& TCustomSyntaxMemo::HintProps() const { return FGutter->Hints().Props; }
TSyntMemoHints& TCustomSyntaxMemo::Hints() const { return FGutter->Hints(); }
TSyntAnimation& TCustomSyntaxMemo::Animation() const { return FGutter->Animator().Settings; }
TSyntMemoAnimator& TCustomSyntaxMemo::Animator() const { return FGutter->Animator(); }
void TCustomSyntaxMemo::DrawMarker(QPainter& Canvas, int X, int Bottom) { DrawMarkerTriangle(Canvas, X, Bottom); }

// ------------------------------------------------------------ bookmark and marker commands

bool TCustomSyntaxMemo::MarkCommandEnabled(int Command, bool& Enabled) const
{
  // The command codes are consecutive, so the difference is the bookmark's number; a negative
  // position means it is not set. Enabled is written only when the result is true.
  if (Command >= smGotoBookmark0 && Command <= smGotoBookmark9)
    Enabled = FGutter->Bookmarks.GetBookmark(Command - smGotoBookmark0) >= 0;
  else if (Command >= smToggleBookmark0 && Command <= smToggleBookmark9)
    Enabled = true;
  else if (Command == smDropMarker || Command == smToggleLineNumbers)
    Enabled = true;
  else if (Command == smCollectMarker || Command == smSwapMarker)
    Enabled = FGutter->Markers.Count() > 0;
  else
    return false;
  return true;
}

bool TCustomSyntaxMemo::MarkCommand(int Command, void* Data)
{
  TSyntMemoGutterPart& part = *FGutter;
  if (Command >= smGotoBookmark0 && Command <= smGotoBookmark9) {
    const int pos = part.Bookmarks.GetBookmark(Command - smGotoBookmark0);
    // Going to a bookmark that is not set does nothing but still counts as handled.
    if (pos >= 0) {
      ResetSelection();
      SetCaretStrPos(std::min(pos, TextLength()));
      part.Animator().Play(part.Animator().Settings.BookmarkAnim);
    }
  } else if (Command >= smToggleBookmark0 && Command <= smToggleBookmark9) {
    TBookmarks& bookmarks = part.Bookmarks;
    const int number = Command - smToggleBookmark0;
    TBookmark* b = bookmarks.Find(number);
    // Stays true without a handler, and when the bookmark stands on another line than the caret,
    // so the toggle below then decides.
    bool allow = true;
    // A bookmark that may not be deleted moves to the caret instead.
    if (b && b->Line() == FCaretPos.Y && bookmarks.OnDeleteBookmark)
      bookmarks.OnDeleteBookmark(&bookmarks, b, allow);
    if (allow)
      bookmarks.ToggleBookmark(number, CaretStrPos());
    else
      bookmarks.SetBookmark(number, CaretStrPos());
  } else if (Command == smToggleLineNumbers) {
    TLineNumbers& numbers = part.Gutter.LineNumbers();
    numbers.SetVisible(!numbers.Visible());
  } else if (Command == smDropMarker) {
    TMarker marker = part.CurrentMarker();
    // Data may carry a point to mark instead of the caret. Both positions are replaced so that
    // they agree; the scroll position stays the current one.
    if (const auto* at = static_cast<const TPoint*>(Data)) {
      marker.CaretPos = *at;
      marker.TextPos = CaretPosToStrPos(*at);
    }
    part.Markers.Drop(marker);
    part.Animator().Play(part.Animator().Settings.MarkerAnim);
  } else if (Command == smCollectMarker) {
    // With no marker to collect, the caret and view stay put.
    if (TMarker marker; part.Markers.Collect(marker)) {
      part.RestoreMarker(marker);
      part.Animator().Play(part.Animator().Settings.MarkerAnim);
    }
  } else if (Command == smSwapMarker) {
    if (TMarker marker; part.Markers.Swap(part.CurrentMarker(), marker)) {
      part.RestoreMarker(marker);
      part.Animator().Play(part.Animator().Settings.MarkerAnim);
    }
  } else {
    // Returns before the repaint, so the caller can tell that the command is not one of these.
    return false;
  }
  viewport()->update();
  return true;
}

} // namespace zn
