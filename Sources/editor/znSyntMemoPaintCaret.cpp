// The painter's caret and the input method's composition.
#include "editor/znSyntMemoPaintParts.h"

namespace zn {

using namespace paint_detail;

// Places and draws the caret, or, while the input method holds text, the composition that stands
// in for it. DrawCaret chooses between the two: a non-empty preedit goes to DrawPreedit, otherwise
// CaretRect gives the place and DrawCaretShape fills it. Both routes take the shape from
// CaretShape and stand it on the bottom of the caret's sub-line. An empty rectangle means that
// there is nothing to draw, either because the caret is not shown or because no shape applies.
QRect TSyntMemoPainter::CaretRect()
{
  Refresh();
  const IMemoPaintHost::TCaretState state = FHost.CaretState();
  if (!state.Shown)
    return {};
  const TznCaretShape* shape = CaretShape();
  if (!shape)
    return {};
  const TPoint caret = FHost.PaintCaretPos();
  TSyntMemoStrings& lines = FHost.StyleLines();
  const bool inLine = caret.Y < lines.GetCount() && caret.X < lines.LineLength(caret.Y);
  const QPoint at = CaretToClient(caret);
  int lineHeight = FLayout.DefaultLineHeight();
  // A caret below the last line has no line info and keeps the default line height. Within the
  // text, X is cut to the line's length, since the caret may stand beyond the end, where no
  // sub-line could be looked up.
  if (caret.Y >= 0 && caret.Y < lines.GetCount()) {
    const TLineInfo& info = FLayout.GetLineInfo(caret.Y);
    lineHeight = info.Height(info.SubLineOf(std::min(caret.X, lines.LineLength(caret.Y))));
  }
  int charWidth = DefTextExt().width();
  // The distance to the next caret position makes a wide shape follow the character under it. The
  // minimum of 1 holds when both positions share an x or the next one lies further left.
  if (inLine)
    charWidth = std::max(1, CaretToClient({caret.X + 1, caret.Y}).x() - at.x());
  const QSize size = shape->SizeFor(charWidth, lineHeight);
  // Shapes stand on the bottom of the sub-line: with a height of 20, a shape 2 pixels high starts
  // 18 pixels below its top.
  return QRect(at.x(), at.y() + lineHeight - size.height(), size.width(), size.height());
}

// The overwrite shape is asked for only when a character stands at the caret; at or beyond the
// line's end there is nothing to overwrite. The result may be null, so callers test it first.
const TznCaretShape* TSyntMemoPainter::CaretShape()
{
  const IMemoPaintHost::TCaretState state = FHost.CaretState();
  const TPoint caret = FHost.PaintCaretPos();
  TSyntMemoStrings& lines = FHost.StyleLines();
  const bool inLine = caret.Y < lines.GetCount() && caret.X < lines.LineLength(caret.Y);
  return FCaret->ShapeFor(state.ReadOnly, state.AlwaysShowCaret, state.Overwrite && inLine);
}

void TSyntMemoPainter::DrawCaretShape(QPainter& p, const TznCaretShape& shape, const QRect& r)
{
  p.save();
  p.setClipRect(FHost.PaintTextArea());
  // A bitmap takes precedence over the colour. It is combined by XOR, so drawing it again at the
  // same place brings the old pixels back.
  if (!shape.Bitmap().isNull()) {
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (shape.Stretch())
      p.drawImage(r, shape.Bitmap());
    else
      p.drawImage(r.topLeft(), shape.Bitmap());
  } else if (shape.Color() == TznCaretShape::SystemCaretColor) {
    // The platform caret inverts what it covers.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // White flips all bits of a channel, turning 200 into 55; the gray of 128 flips only the top
    // bit, turning 200 into 72.
    p.fillRect(r, shape.IsGray() ? QColor(128, 128, 128) : QColor(255, 255, 255));
  } else {
    p.fillRect(r, QColorOf(shape.Color()));
  }
  p.restore();
}

void TSyntMemoPainter::DrawCaret(QPainter& p)
{
  Refresh();
  if (const TPreedit* preedit = FHost.Preedit(); preedit && !preedit->Text.isEmpty()) {
    DrawPreedit(p, *preedit);
    return;
  }
  const QRect r = CaretRect();
  if (r.isEmpty())
    return;
  // The dereference relies on CaretRect being empty whenever CaretShape gives null.
  DrawCaretShape(p, *CaretShape(), r);
}

namespace {

// The composition cut into pieces of one format each: the ranges the input
// method formatted and the rest between them, which gets a plain underline
// when nothing is formatted at all, so that the composition stands out
// from the text.
std::vector<TPreedit::TFormatRange> PreeditPieces(const TPreedit& preedit)
{
  const int size = int(preedit.Text.size());
  std::vector<TPreedit::TFormatRange> formats = preedit.Formats;
  std::sort(formats.begin(), formats.end(), [](const auto& a, const auto& b) { return a.Start < b.Start; });
  std::vector<TPreedit::TFormatRange> pieces;
  int next = 0;
  for (const TPreedit::TFormatRange& f : formats) {
    // Clamping to next makes the earlier of two overlapping ranges win. With 10 characters and
    // ranges 2 to 6 and 4 to 8, the pieces are 0 to 2 plain, 2 to 6, 6 to 8 and 8 to 10 plain. As
    // next never exceeds size, the clamp bounds stay in order.
    const int start = std::clamp(f.Start, next, size);
    const int end = std::clamp(f.Start + f.Length, start, size);
    if (start > next)
      pieces.push_back({next, start - next, {}});
    if (end > start)
      pieces.push_back({start, end - start, f.Format});
    next = std::max(next, end);
  }
  if (next < size)
    pieces.push_back({next, size - next, {}});
  if (formats.empty() && !pieces.empty())
    pieces.back().Format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  return pieces;
}

TBorderLineType UnderlineType(QTextCharFormat::UnderlineStyle style)
{
  switch (style) {
  case QTextCharFormat::WaveUnderline: return blWavyLine;
  case QTextCharFormat::DotLine: return blDot;
  case QTextCharFormat::DashUnderline: return blDash;
  case QTextCharFormat::DashDotLine: return blDashDot;
  case QTextCharFormat::DashDotDotLine: return blDashDotDot;
  default: return blSolid;
  }
}

} // namespace

void TSyntMemoPainter::DrawPreedit(QPainter& p, const TPreedit& preedit)
{
  const TPoint caret = FHost.PaintCaretPos();
  TSyntMemoStrings& lines = FHost.StyleLines();
  if (caret.Y < 0 || caret.Y >= lines.GetCount())
    return;
  // The composition takes the look of the text at the caret.
  TLineData& d = *FData;
  // Passing the caret's index asks for a window that holds it when the line is too long to be
  // built whole.
  BuildLine(caret.Y, false, d, {caret.X});
  const int index = std::min(caret.X, d.Length);
  const bool inText = index < d.Length;
  const TRunStyle& style = inText ? d.Segments[size_t(d.SegmentOf(index))].Style : d.EndStyle;
  const TFontCache::TEntry& font = FFonts.Get(style.Canvas.Font);
  const TLineInfo& info = FLayout.GetLineInfo(caret.Y);
  const int height = info.Height(info.SubLineOf(index));
  const QPoint at = CaretToClient(caret);
  const QColor text = QColorOf(style.Canvas.Font.Color());
  // Without a brush colour the editor's base colour is used, because the boxes must cover the text
  // beneath the composition.
  const QColor back = QColorOf(style.Canvas.BrushColor == clNone ? FHost.BaseColor() : style.Canvas.BrushColor);
  // The font is centred in what the line spacing leaves of the sub-line. Without spacing, a height
  // of 20, a font height of 16 and an ascent of 12 put the baseline 14 pixels below the top.
  const qreal baseline = std::round(at.y() + FLayout.LineSpacingBefore() +
                                    (height - FLayout.LineSpacing() - FLayout.LineSpacingBefore() - FLayout.LineSpacingAfter() - font.Height) / 2 +
                                    font.Ascent);
  // Whole-pixel advances as the line routine uses (the cell in fixed-pitch
  // mode), so that the composition lines up with the text it covers.
  std::vector<int> xs(size_t(preedit.Text.size()) + 1, at.x());
  // One entry more than there are UTF-16 units, so that xOf also answers for the end of the last
  // piece.
  for (int i = 0; i < preedit.Text.size(); ++i)
    xs[size_t(i) + 1] = xs[size_t(i)] + font.Advance(preedit.Text.at(i).unicode());
  const auto xOf = [&](int i) { return xs[size_t(i)]; };
  p.save();
  p.setClipRect(FHost.PaintTextArea());
  p.setFont(font.Font);
  const std::vector<TPreedit::TFormatRange> pieces = PreeditPieces(preedit);
  for (const TPreedit::TFormatRange& piece : pieces) {
    const int left = xOf(piece.Start);
    const int right = xOf(piece.Start + piece.Length);
    const QRect box(left, at.y(), right - left, height);
    const QTextCharFormat& f = piece.Format;
    p.fillRect(box, f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : back);
    const QColor color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : text;
    p.setPen(color);
    p.drawText(QPointF(left, baseline), preedit.Text.mid(piece.Start, piece.Length));
    if (f.underlineStyle() != QTextCharFormat::NoUnderline) {
      const QColor line = f.underlineColor().isValid() ? f.underlineColor() : color;
      // Just below the baseline; a zig-zag takes 3 rows there.
      DrawStyleBorder(p, UnderlineType(f.underlineStyle()), line, QRect(left, int(baseline) + 1, box.width(), 3),
                      TSyntaxFormat::bsTop);
    }
  }
  p.restore();
  const TznCaretShape* shape = CaretShape();
  // A negative Cursor hides the caret within the composition. The painter's state is already
  // restored here, and DrawCaretShape sets its own clip.
  if (preedit.Cursor < 0 || !shape || !FHost.CaretState().Shown)
    return;
  const QSize size = shape->SizeFor(std::max(1, font.SpaceWidth), height);
  // Cursor counts from the start of the composition and is cut to its length, which keeps xOf
  // within its table.
  DrawCaretShape(p, *shape, QRect(xOf(std::min(preedit.Cursor, int(preedit.Text.size()))),
                                  at.y() + height - size.height(), size.width(), size.height()));
}

} // namespace zn
