// Where the frame draws the lines of text margins and block staples, for
// the mouse: the same positions the painter draws them at, so that a press
// finds what the user sees.
#include "editor/znSyntMemoPaint.h"
#include "text/znMemoStrings.h"
#include <climits>
#include <cmath>

namespace zn {

// Converts text margins and block staples to client x positions and finds the one nearest to a
// mouse position. MarginX serves MarginNear, and MarginPositionAt turns an x back into a margin
// position. For staples, StaplesShownOn lists those on a line, StapleClientX places them and
// StapleNear picks one. The formulas repeat those of the painting code and have to change with
// them.
int TSyntMemoPainter::MarginX(const TznTextMargin& margin)
{
  const int left = FHost.PaintTextArea().left();
  const int cell = DefTextExt().width();
  return FTextMargins->AbsolutePos() ? left + margin.Position() - FLayout.ScrollPosX() * cell
                                     : left + (margin.Position() - FLayout.ScrollPosX()) * cell;
}

int TSyntMemoPainter::MarginNear(int x, int tolerance, bool rulerMarks)
{
  int found = -1;
  int best = INT_MAX;
  for (int i = 0; i < FTextMargins->Count(); ++i) {
    const TznTextMargin& m = *FTextMargins->Items(i);
    if (!m.Visible() || (rulerMarks && !m.RulerMark()))
      continue;
    const int distance = std::abs(x - MarginX(m));
    // The strict comparison keeps the first of several margins at the same distance. The result is
    // an index into the margins, or -1 when none is within the tolerance.
    if (distance <= tolerance && distance < best) {
      best = distance;
      found = i;
    }
  }
  return found;
}

int TSyntMemoPainter::MarginPositionAt(int x)
{
  const int offset = x - FHost.PaintTextArea().left();
  const int cell = DefTextExt().width();
  const int scroll = FLayout.ScrollPosX();
  // Columns are rounded to the nearest cell edge: 20 pixels into the area, with a cell of 8 and a
  // scroll position of 5, give 5 + 3 = 8. As pixels the same point gives 20 + 40 = 60.
  const long position = FTextMargins->AbsolutePos() ? long(offset) + long(scroll) * cell
                                                    : scroll + std::lround(double(offset) / cell);
  return int(std::clamp(position, 0L, long(INT_MAX)));
}

// Counts visual columns, not characters: if the tab stop after column 1 is 4, a space and a tab
// give 4. An empty or blank line returns INT_MAX, so it never wins a minimum against an indented
// line.
int TSyntMemoPainter::LeadColumn(int line)
{
  TSyntMemoStrings& lines = FHost.StyleLines();
  const int start = lines.LineStart(line);
  const int length = lines.LineLength(line);
  int column = 0;
  for (int i = 0; i < length; ++i) {
    const char16_t c = lines.CharAt(start + i);
    if (c == u' ')
      ++column;
    else if (c == u'\t')
      column = FHost.NextTabStop(column, false);
    else
      return column;
  }
  return INT_MAX;
}

std::vector<TSyntMemoPainter::TStapleHit> TSyntMemoPainter::StaplesShownOn(int line)
{
  std::vector<TStapleHit> shown;
  ISyntPaintSource* source = FHost.PaintSource();
  TSyntMemoStrings& lines = FHost.StyleLines();
  // A collapsed block's header line shows no staples.
  if (!source || line < 0 || line >= lines.Count() || FHost.CollapseMark(line).Header)
    return shown;
  // The analysis is brought up to the end of this line before its staples are asked for.
  source->AnalyzeForPaint(lines.LineStart(line) + lines.LineLength(line));
  std::vector<TPaintStaple> staples;
  source->StaplesOfLine(line, staples);
  if (staples.empty())
    return shown;
  // Leading white space is drawn in the lexer's default style: its spaces
  // give the staples' pixels.
  TRunStyle style;
  style.Canvas.Font = FHost.BaseFont();
  if (TSyntAnalyzer* lexer = source->LexerAt(lines.LineStart(line)); lexer && lexer->DefaultStyle())
    lexer->DefaultStyle()->ApplyTo(style.Canvas, true);
  const int space = FFonts.Get(style.Canvas.Font).SpaceWidth;
  const int lead = LeadColumn(line);
  for (const TPaintStaple& s : staples) {
    TStapleHit hit;
    hit.StartPos = s.StartPos;
    hit.EndPos = s.EndPos;
    hit.FirstLine = lines.OffsetToCaret(s.StartPos).Y;
    hit.LastLine = lines.OffsetToCaret(std::max(s.StartPos, s.EndPos - 1)).Y;
    // Uses the column the painter stored, or works it out by the same rule without storing it.
    int column = s.Staple ? s.Staple->XPos : -1;
    if (column < 0) {
      column = std::min(LeadColumn(hit.FirstLine), LeadColumn(hit.LastLine));
      if (column == INT_MAX)
        column = 0;
    }
    // Only in the line's leading white space (or anywhere on a blank line).
    if (lead != INT_MAX && column > lead)
      continue;
    // Pixels from column 0, before scrolling and the staple offset, which StapleClientX applies.
    hit.X = column * space;
    shown.push_back(hit);
  }
  return shown;
}

int TSyntMemoPainter::StapleClientX(const TStapleHit& staple)
{
  const int left = FHost.PaintTextArea().left() - FLayout.ScrollPosX() * DefTextExt().width();
  // The offset follows the zoom: 2 at 150 percent moves the staple 3 pixels left.
  return left + staple.X - int(std::lround(FStapleOffset * FFonts.Zoom() / 100.0));
}

// On a tie the first staple listed wins. When nothing is near enough the result is false and hit
// keeps its former value.
bool TSyntMemoPainter::StapleNear(int line, int x, int tolerance, TStapleHit& hit)
{
  int best = INT_MAX;
  for (const TStapleHit& s : StaplesShownOn(line)) {
    const int distance = std::abs(x - StapleClientX(s));
    if (distance <= tolerance && distance < best) {
      best = distance;
      hit = s;
    }
  }
  return best != INT_MAX;
}

} // namespace zn
