// The painter's decorations: collapse marks, markers, block staples, text
// margins and the ruler.
#include "editor/znSyntMemoPaintParts.h"

namespace zn {

using namespace paint_detail;

// Draws the decorations around the text: collapse marks, markers and block staples line by line,
// text margins and the ruler over a whole area. The line-bound methods work on a TLineData, whose
// Mark must be set before a collapse mark is styled, measured or painted. Horizontal places are
// scrolled by whole default cells, as ScrollPosX counts cells and not pixels. PaintStaples also
// writes: a staple without a column gets one, which later paints and the mouse code then read.
TRunStyle TSyntMemoPainter::CollapseMarkStyle(const TLineData& d, const TSyntaxFormat*& format)
{
  const int at = d.Start + d.Mark.CharIndex;
  TRunStyle style = d.EndStyle;
  // Borders and case changes of the text at the line's end must not carry over to the mark, which
  // has a frame of its own.
  style.BorderEntries.clear();
  style.CaseEntries.clear();
  TSyntAnalyzer* lexer = FHost.PaintSource() ? FHost.PaintSource()->LexerAt(at) : nullptr;
  format = FComposer.CollapseMarkStyle(lexer);
  if (format)
    format->ApplyTo(style.Canvas, true);
  // The selection style is applied last so that it overrides the mark's own format.
  if (FHost.DrawSelection() && FComposer.IsSelected(d.Context, at))
    if (const TSyntaxFormat* sel = FComposer.SelectionStyle(lexer))
      sel->ApplyTo(style.Canvas, false);
  return style;
}

namespace {
// Room between a collapse mark's frame and its text.
constexpr int kMarkPadding = 2;
} // namespace

// Must stay the same sum as in PaintCollapseMark, or CollapseMarkRect would no longer match the
// drawn frame. A text 24 pixels wide gives 28 with the padding on both sides.
qreal TSyntMemoPainter::CollapseMarkWidth(const TLineData& d)
{
  const TSyntaxFormat* format = nullptr;
  const TFontCache::TEntry& font = FFonts.Get(CollapseMarkStyle(d, format).Canvas.Font);
  return font.IntMetrics.horizontalAdvance(d.Mark.Text) + 2 * kMarkPadding;
}

qreal TSyntMemoPainter::PaintCollapseMark(QPainter& p, TLineData& d, qreal x, int top, int height)
{
  const TSyntaxFormat* format = nullptr;
  const TRunStyle style = CollapseMarkStyle(d, format);
  const TFontCache::TEntry& font = FFonts.Get(style.Canvas.Font);
  const qreal w = font.IntMetrics.horizontalAdvance(d.Mark.Text) + 2 * kMarkPadding;
  const QRectF rect(x, top, w, height);
  // The host is asked first; the plain fill is used only when it reports that it drew no
  // background itself.
  if (style.Canvas.BrushColor != clNone && !FHost.DrawBackground(p, rect.toAlignedRect(), d.Line))
    p.fillRect(rect, QColorOf(style.Canvas.BrushColor));
  p.setFont(font.Font);
  p.setPen(QColorOf(style.Canvas.Font.Color()));
  const qreal avail = height - FLayout.LineSpacing() - FLayout.LineSpacingBefore() - FLayout.LineSpacingAfter();
  const qreal ty = top + FLayout.LineSpacingBefore() + (avail - font.Height) / 2;
  p.drawText(QPointF(x + kMarkPadding, std::round(ty + font.Ascent)), d.Mark.Text);
  // A frame is drawn only when the composer supplied a format; otherwise the mark is just text on
  // its background.
  if (format) {
    const QRect box = rect.toAlignedRect();
    for (auto side : {TSyntaxFormat::bsTop, TSyntaxFormat::bsBottom, TSyntaxFormat::bsLeft, TSyntaxFormat::bsRight})
      DrawStyleBorder(p, format->BorderType(side), QColorOf(format->BorderColor(side)), box, side);
  }
  return w;
}

// Markers stand at their character's left edge on the bottom of its
// sub-line; beyond the line's end they count in default cells.
void TSyntMemoPainter::PaintMarkers(QPainter& p, TLineData& d, const TLineRoutineArgs& a)
{
  // The painter's own list is reused from line to line, which saves an allocation for each.
  std::vector<int>& indexes = FMarkerIndexes;
  indexes.clear();
  FHost.MarkersOfLine(d.Line, indexes);
  if (indexes.empty())
    return;
  const TLineInfo& info = *a.Info;
  const int areaWidth = FHost.PaintTextArea().width();
  const int cell = DefTextExt().width();
  for (const int index : indexes) {
    const int at = std::max(0, index);
    const int sub = info.SubLineOf(std::min(at, d.Length));
    // The given rectangle starts at FirstSubLine, so markers on sub-lines above it are skipped and
    // only the heights from there on are added to top.
    if (sub < a.FirstSubLine)
      continue;
    int top = a.Rect.top();
    for (int s = a.FirstSubLine; s < sub; ++s)
      top += info.Height(s);
    // Off the built window of a long line: out of view.
    if (at < d.Length && !d.Covers(at))
      continue;
    const int from = info.SubLineStart(sub);
    // X values run on through a wrapped line, so the x where the sub-line starts is taken off.
    // Beyond the end, index 13 on a line of 10 characters with a cell of 8 stands 24 pixels after
    // the last character.
    const double x = at <= d.Length ? d.X(at) - d.X(from)
                                    : d.X(d.Length) - d.X(from) + double(at - d.Length) * cell;
    FHost.DrawMarker(p, a.Rect.left() + int(std::lround(x + SubLineOffset(d, info, sub, areaWidth))),
                     top + info.Height(sub) - 1);
  }
}

// Finds the mark's client rectangle without painting, empty when the line has no mark or does not
// exist. The line is built around the mark's index, since on a long line only characters in the
// window have an x.
QRect TSyntMemoPainter::CollapseMarkRect(int line)
{
  Refresh();
  const TCollapseMark mark = FHost.CollapseMark(line);
  if (mark.CharIndex < 0 || line < 0 || line >= FHost.StyleLines().GetCount())
    return {};
  TLineData& d = *FData;
  BuildLine(line, false, d, {mark.CharIndex});
  // CollapseMarkWidth reads the mark from the line data, so it has to be set before the width is
  // asked for.
  d.Mark = mark;
  const TLineInfo& info = FLayout.GetLineInfo(line);
  const QRect area = FHost.PaintTextArea();
  const int sub = info.SubLineOf(std::min(mark.CharIndex, d.Length));
  int top = area.top() + FLayout.LineTopPixel(line);
  for (int s = 0; s < sub; ++s)
    top += info.Height(s);
  const int from = info.SubLineStart(sub);
  const double x = area.left() - FLayout.ScrollPosX() * DefTextExt().width() + SubLineOffset(d, info, sub, area.width())
                   + d.X(std::min(mark.CharIndex, d.Length)) - d.X(from);
  return QRect(int(std::lround(x)), top, int(std::ceil(CollapseMarkWidth(d))), info.Height(sub));
}



void TSyntMemoPainter::PaintStaples(QPainter& p, TLineData& d, int left, int top, int bottom)
{
  ISyntPaintSource* source = FHost.PaintSource();
  if (!source)
    return;
  // Leading white space of this line, in pixels from column 0.
  TSyntMemoStrings& lines = FHost.StyleLines();
  const int lineStart = lines.LineStart(d.Line);
  int lead = 0;
  while (lead < d.Length && (lines.CharAt(lineStart + lead) == u' ' || lines.CharAt(lineStart + lead) == u'\t'))
    ++lead;
  // A long line holds as many blocks as it is long; those that start on it
  // could only stand at its column 0, so without leading white space it
  // is left without staples rather than asking for them all at each frame.
  if (lead == 0 && !d.Whole())
    return;
  FStaples.clear();
  source->StaplesOfLine(d.Line, FStaples);
  if (FStaples.empty())
    return;
  const int space = d.EndFont ? d.EndFont->SpaceWidth : DefTextExt().width();
  // The limit is the x of the first non-blank character. On a blank line, or when that character
  // lies outside the built window, the huge value lets every column pass.
  const double leadX = lead == 0 ? 0 : lead < d.Length && d.Covers(lead) ? d.X(lead) : 1e9;
  const double scale = FFonts.Zoom() / 100.0;
  for (int level = 0; level < int(FStaples.size()); ++level) {
    const TPaintStaple& s = FStaples[size_t(level)];
    const int first = lines.OffsetToCaret(s.StartPos).Y;
    // EndPos is exclusive: a block ending right at a line's start has its last line above. The
    // maximum keeps an empty block from ending before its start.
    const int last = lines.OffsetToCaret(std::max(s.StartPos, s.EndPos - 1)).Y;
    // The staple keeps its column, not pixels: editors showing the same
    // text may differ in font and zoom.
    int column = s.Staple ? s.Staple->XPos : -1;
    if (column < 0) {
      // The staple stands at the smaller indent of its first and last lines: indents of 4 and 2
      // give column 2. LeadColumn returns INT_MAX for a blank line, so 0 is taken only when both
      // are blank.
      column = std::min(LeadColumn(first), LeadColumn(last));
      if (column == INT_MAX)
        column = 0;
      if (s.Staple)
        s.Staple->XPos = column;
    }
    const int xpos = column * space;
    // Only in the leading white space (the staple stands just left of
    // the first non-blank character at the latest).
    if (xpos > leadX)
      continue;
    TPen pen = s.CustomPen ? s.Pen : FStaplePen;
    FHost.BeforeDrawStaple(p, s, level, pen);
    // Tested after the host's call, so that a pen changed there is respected.
    if (pen.Style() == psClear || pen.Mode() == pmNop)
      continue;
    // Segments as rectangles: whole pixels at any pen width; dashes keep
    // their phase from line to line; the pen's mode combines them with
    // what is below.
    const QColor color = pen.Mode() == pmBlack ? QColor(Qt::black)
                         : pen.Mode() == pmWhite ? QColor(Qt::white)
                                                 : QColorOf(pen.Color());
    const QPainter::CompositionMode composition = p.compositionMode();
    p.setCompositionMode(CompositionOf(pen.Mode()));
    // Restores the mode at the end of each pass, so one staple's pen mode does not reach the next
    // staple or later drawing.
    const auto restore = qScopeGuard([&] { p.setCompositionMode(composition); });
    const std::span<const int> pattern = PenPattern(pen.Style());
    // Width, offset and ticks follow the zoom. At 150 percent a pen of 1 becomes 2 pixels; at
    // small zooms the minimum of 1 keeps the line visible.
    const int width = std::max(1, int(std::lround(pen.Width() * scale)));
    const int x = left + xpos - int(std::lround(FStapleOffset * scale));
    const int tick = int(std::lround(10 * scale));
    // The ticks start beside the vertical line: no pixel is drawn twice,
    // which an inverting mode would undo.
    FillLine(p, color, false, x, top, bottom - top, width, pattern);
    // The tick's length includes the vertical line: at a tick of 10 and a width of 1, 9 pixels are
    // added beside it. A block on a single line gets both ticks.
    if (d.Line == first)
      FillLine(p, color, true, x + width, top, tick - width, width, pattern);
    if (d.Line == last)
      FillLine(p, color, true, x + width, bottom - width, tick - width, width, pattern);
  }
}

void TSyntMemoPainter::PaintMargins(QPainter& p, const QRect& band)
{
  const QRect area = FHost.PaintTextArea();
  const int cell = DefTextExt().width();
  for (int i = 0; i < FTextMargins->Count(); ++i) {
    const TznTextMargin* m = FTextMargins->Items(i);
    if (!m->Visible())
      continue;
    // A position is either pixels or a column. With a cell of 8 and a scroll position of 5,
    // position 80 lies 40 pixels from the area's left edge as pixels, but 600 as a column. MarginX
    // uses the same formula for the mouse, so both must change together.
    const int x = FTextMargins->AbsolutePos() ? area.left() + m->Position() - FLayout.ScrollPosX() * cell
                                               : area.left() + (m->Position() - FLayout.ScrollPosX()) * cell;
    if (x < area.left() || x > area.right())
      continue;
    QPen pen(QColorOf(m->Pen().Color()));
    pen.setWidth(std::max(1, m->Pen().Width()));
    p.setPen(pen);
    p.drawLine(x, band.top(), x, band.bottom());
  }
}

void TSyntMemoPainter::PaintRuler(QPainter& p)
{
  const TznHorzRuler& ruler = *FHorzRuler;
  const QRect client = FHost.PaintClientRect();
  const QRect area = FHost.PaintTextArea();
  const QRect strip(client.left(), client.top(), client.width(), ruler.Height());
  // At least 1, because the loops below advance by whole cells and would never reach the right
  // edge with a cell of 0.
  const int cell = std::max(1, DefTextExt().width());
  ruler.BackGround()->FillRect(p, strip, ruler.Color() != clNone ? ruler.Color() : FHost.BaseColor());
  int base = strip.bottom();
  if (ruler.SeparatorColor() != clNone) {
    p.setPen(QColorOf(ruler.SeparatorColor()));
    p.drawLine(strip.left(), strip.bottom(), strip.right(), strip.bottom());
    // Ticks and labels move up one row to leave the separator line uncovered.
    --base;
  }
  for (int k = 0; area.left() + k * cell <= strip.right(); ++k) {
    const int n = FLayout.ScrollPosX() + k;
    int length = 0;
    TColor color = clBlack;
    // The test for a positive interval comes first and guards the remainder against division by
    // zero.
    if (ruler.MajorTicksInterval() > 0 && n % ruler.MajorTicksInterval() == 0) {
      length = ruler.MajorTicksLength();
      color = ruler.MajorTicksColor();
    }
    // Where both kinds fall on one column, the minor tick replaces the major one only if it is
    // longer.
    if (ruler.MinorTicksInterval() > 0 && n % ruler.MinorTicksInterval() == 0 && ruler.MinorTicksLength() > length) {
      length = ruler.MinorTicksLength();
      color = ruler.MinorTicksColor();
    }
    if (length <= 0)
      continue;
    const int x = area.left() + k * cell;
    p.setPen(QColorOf(color));
    p.drawLine(x, base, x, base - length + 1);
  }
  for (int i = 0; i < FTextMargins->Count(); ++i) {
    const TznTextMargin* m = FTextMargins->Items(i);
    if (!m->Visible() || !m->RulerMark())
      continue;
    const int x = area.left() + (m->Position() - FLayout.ScrollPosX()) * cell;
    p.setPen(QColorOf(m->Pen().Color()));
    // The mark is a pair of lines one pixel to either side of the margin's x, leaving the column
    // between them free.
    p.drawLine(x - 1, strip.top(), x - 1, strip.bottom());
    p.drawLine(x + 1, strip.top(), x + 1, strip.bottom());
  }
  if (ruler.LabelInterval() > 0) {
    const TFontCache::TEntry& font = FFonts.Get(ruler.Font());
    p.setFont(font.Font);
    p.setPen(QColorOf(ruler.Font().Color()));
    const int interval = ruler.LabelInterval();
    // Rounds the first visible column up to a multiple of the interval: scrolled to 7 with an
    // interval of 10, labels start at 10; unscrolled, they start at 0.
    int n = (FLayout.ScrollPosX() + interval - 1) / interval * interval;
    const int ticks = std::max(ruler.MajorTicksLength(), ruler.MinorTicksLength());
    for (; area.left() + (n - FLayout.ScrollPosX()) * cell <= strip.right(); n += interval) {
      const QString label = QString::number(n);
      const int x = area.left() + (n - FLayout.ScrollPosX()) * cell;
      const qreal w = font.Metrics.horizontalAdvance(label);
      // Labels end 2 pixels above the longer of the two tick lengths, so no tick runs into them.
      const qreal bottom = base - ticks - 2;
      p.drawText(QPointF(x - w / 2, bottom - font.Metrics.descent()), label);
    }
  }
  if (ruler.ShowCurrentPos()) {
    const QPoint caret = CaretToClient(FHost.PaintCaretPos());
    // A bar 7 pixels wide with a stem of 4 pixels below its middle points at the caret's x.
    p.fillRect(caret.x() - 3, strip.top(), 7, 1, Qt::black);
    p.fillRect(caret.x(), strip.top() + 1, 1, 4, Qt::black);
  }
}

} // namespace zn
