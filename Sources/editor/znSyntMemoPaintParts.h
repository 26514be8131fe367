#pragma once
// The painter's own parts, shared by its units: znSyntMemoPaint.cpp (the
// line routine, text runs and measuring), znSyntMemoPaintDecor.cpp (staples,
// ruler, margins, collapse marks) and znSyntMemoPaintCaret.cpp (caret and
// composition). Not for use outside the painter.
#include "editor/znSyntMemoPaint.h"
#include "platform/gui/znGraphics.h"
#include "platform/znCodePages.h"
#include "text/znUnicode.h"
#include <QFontInfo>
#include <QGlyphRun>
#include <QScopeGuard>
#include <cmath>
#include <span>

namespace zn {

// ------------------------------------------------------------ line data

// A piece of the line in one composed style.
struct TSyntMemoPainter::TSegment
{
  int From = 0, To = 0; // character indexes in the line
  TRunStyle Style;
  const TFontCache::TEntry* Font = nullptr;
};

// One line prepared for the line routine: its characters, their styles,
// advances and visual columns. A long line is built only in a window of
// characters [Base, Base + Span); its end is known from its pieces.
//
// Invariant: XW, ColumnW have Span + 1 entries and HiddenW Span; Text holds
// the window's characters from TextBase (one character before Base when
// there is one, for the rules that look back); Segments cover the window.
struct TSyntMemoPainter::TLineData
{
  int Line = -1;
  int Start = 0;
  int Length = 0;
  int BreakLength = 0;
  int Base = 0;
  int Span = 0;
  int TextBase = 0;
  QString Text;
  std::vector<TSegment> Segments;
  // XW[k]: x of character Base + k from column 0; ColumnW[k] its visual
  // column.
  std::vector<double> XW;
  std::vector<int> ColumnW;
  std::vector<bool> HiddenW;
  double EndX = 0;
  int EndColumn = 0;
  TLineStyleContext Context;
  TRunStyle EndStyle;
  const TFontCache::TEntry* EndFont = nullptr;
  bool AnyVisible = false;
  TCollapseMark Mark;
  // Adjacent runs that draw alike are drawn with one call: the background
  // of runs sharing a brush colour, and the glyphs of runs sharing font,
  // colour and baseline. Each is drawn when the next run differs, and at
  // the end of a sub-line's pass. Opaque fills and glyphs drawn in the
  // same order give the same pixels as one call per run.
  struct TPendingFill
  {
    TColor Brush = clNone;
    QColor Color;
    qreal Left = 0, Right = 0;
    int Top = 0, Height = 0;
    bool Empty() const { return Right <= Left; }
    void Flush(QPainter& p);
  } Fill;
  struct TPendingGlyphs
  {
    const TFontCache::TEntry* Font = nullptr;
    QColor Color;
    QPointF Origin;
    double Width = 0;
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
    void Flush(QPainter& p);
  } Glyphs;
  bool Whole() const { return Base == 0 && Span == Length; }
  bool Covers(int i) const { return i >= Base && i <= Base + Span; }
  double X(int i) const
  {
    if (i == Length)
      return EndX;
    if (i == 0)
      return 0;
    Q_ASSERT(Covers(i));
    return XW[size_t(std::clamp(i - Base, 0, Span))];
  }
  int Column(int i) const
  {
    if (i == Length)
      return EndColumn;
    Q_ASSERT(Covers(i));
    return ColumnW[size_t(std::clamp(i - Base, 0, Span))];
  }
  bool Hidden(int i) const { return HiddenW[size_t(i - Base)]; }
  QChar Char(int i) const { return Text.at(i - TextBase); }
  const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(Text.constData()) - TextBase; }
  int SegmentOf(int index) const
  {
    for (size_t k = 0; k < Segments.size(); ++k)
      if (index < Segments[k].To)
        return int(k);
    return int(Segments.size()) - 1;
  }
};

// The pieces of one long line: for each, its characters and what they
// measured (or, before a piece was built, the default cell for each).
//
// Invariant: pieces are contiguous and cover [0, Length) of the line that
// starts at text position Start; X0 and Column0 are their running sums
// while Sums is true.
struct TSyntMemoPainter::TLongLine
{
  struct TPiece
  {
    int From = 0, To = 0;
    double Width = 0;
    int Columns = 0;
    // The line's column the piece was measured from: tabs depend on it.
    int MeasuredAt = -1;
    bool HasTab = false;
    qreal Height = 0;
  };
  int Line = -1;
  int Start = 0;
  int Length = 0;
  unsigned Generation = 0;
  std::vector<TPiece> Pieces;
  std::vector<double> X0;
  std::vector<int> Column0;
  bool Sums = false;
  // Under word wrap: the breaks and sub-line widths for WrapLimit (-1:
  // none yet), and the characters [DirtyFrom, DirtyEnd) edited since.
  // Invariant: Widths has one entry more than Breaks once WrapLimit is set.
  std::vector<int> Breaks;
  std::vector<int> Widths;
  int WrapLimit = -1;
  bool WrapAtSpace = false;
  int DirtyFrom = -1;
  int DirtyEnd = -1;

  void Estimate(TPiece& piece, int cell) const
  {
    piece.Width = double(piece.To - piece.From) * cell;
    piece.Columns = piece.To - piece.From;
    piece.MeasuredAt = -1;
  }
  void MakeSums()
  {
    if (Sums)
      return;
    X0.resize(Pieces.size() + 1);
    Column0.resize(Pieces.size() + 1);
    X0[0] = 0;
    Column0[0] = 0;
    for (size_t k = 0; k < Pieces.size(); ++k) {
      X0[k + 1] = X0[k] + Pieces[k].Width;
      Column0[k + 1] = Column0[k] + Pieces[k].Columns;
    }
    Sums = true;
  }
  int PieceOfChar(int index) const
  {
    const auto it = std::upper_bound(Pieces.begin(), Pieces.end(), index,
                                     [](int i, const TPiece& p) { return i < p.To; });
    return it == Pieces.end() ? int(Pieces.size()) - 1 : int(it - Pieces.begin());
  }
  int PieceOfX(double x) const
  {
    const auto it = std::upper_bound(X0.begin() + 1, X0.end(), x);
    return std::min(int(it - X0.begin()) - 1, int(Pieces.size()) - 1);
  }
};

namespace paint_detail {

// Line patterns, pen modes and the pixel lines drawn with them.
std::span<const int> BorderPattern(TBorderLineType type);
std::span<const int> PenPattern(TPenStyle style);
QPainter::CompositionMode CompositionOf(TPenMode mode);
bool OnDash(std::span<const int> pattern, int c);
void FillLine(QPainter& p, const QColor& color, bool horizontal, int x, int y, int length, int thickness,
              std::span<const int> pattern);

} // namespace paint_detail

} // namespace zn
