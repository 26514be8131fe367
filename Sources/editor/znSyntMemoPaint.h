#pragma once
// Painting of an editor: the layers of a frame, the one line routine that
// paints, measures and hit-tests a line (so drawing, layout and the
// conversions between positions and pixels always agree), non-printed
// characters, text margins, the horizontal ruler and the caret.
#include "editor/znSyntMemoCompanions.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoLayout.h"
#include "editor/znSyntMemoStyles.h"
#include <QFont>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextCharFormat>
#include <array>

namespace zn {

// Stored by member name; used as members of zn.
namespace SyntMemoPaintTypes {
Q_NAMESPACE
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)
} // namespace SyntMemoPaintTypes
using namespace SyntMemoPaintTypes;

// The editor options the line routine and the frame depend on.
struct TPaintOptions
{
  bool WordWrap = false;
  bool WordWrapAtSpace = false;
  bool BreakOnRightMargin = false;
  bool FixedLineHeight = false;
  bool VariableHorzScrollBar = false;
  bool CorrectNonPrinted = true;
  bool ExtractAnsiParts = false;
  bool NormalSelToLineEnd = false;
  // Stream selection modes msNone and msNormal (for NormalSelToLineEnd).
  bool PlainSelectMode = true;
  bool DrawCurLineFocus = false;
  bool AllowZeroTab = false;
  bool MultiLine = true;
  bool Focused = false;
  bool DoubleBuffered = false;
  // The parent shows through wherever the control's own colour would be.
  bool Transparent = false;
  TAlignment Alignment = taLeftJustify;
  TEditCharCase CharCase = ecNormal;
};

// The text an input method is composing at the caret: the formats it
// gives ranges of it and the place of its own cursor (-1: hidden).
struct TPreedit
{
  struct TFormatRange
  {
    int Start = 0;
    int Length = 0;
    QTextCharFormat Format;
  };
  QString Text;
  std::vector<TFormatRange> Formats;
  int Cursor = -1;
};

// What painting asks of the editor beyond style composition.
class IMemoPaintHost : public IMemoStyleHost
{
public:
  virtual TPaintOptions PaintOptions() = 0;
  // The text area (client minus gutter, text margin strip and ruler).
  virtual QRect PaintTextArea() = 0;
  virtual QRect PaintClientRect() = 0;
  // Next tab stop after column (or at it when zero-width tabs apply).
  virtual int NextTabStop(int column, bool zeroAllowed) = 0;
  virtual TPoint PaintCaretPos() = 0;
  // Overridable hooks and events; the defaults do nothing.
  virtual bool DrawBackground(QPainter& /*canvas*/, const QRect& /*rect*/, int /*line*/) { return false; }
  virtual void BeforeLineDraw(const QRect& /*rect*/, int /*line*/) {}
  virtual void AfterLineDraw(const QRect& /*rect*/, int /*line*/) {}
  virtual void DrawTokenEvent(const QRect& /*rect*/, TPoint /*textPos*/, int /*charCount*/) {}
  // The gutter's share of a frame and of a line band (drawn by the gutter).
  virtual void PaintGutter(QPainter& /*canvas*/, const QRect& /*band*/, int /*line*/) {}
  // A staple is about to be drawn with pen (which may be changed).
  virtual void BeforeDrawStaple(QPainter& /*canvas*/, const TPaintStaple& /*staple*/, int /*level*/, TPen& /*pen*/) {}
  // Line-break separator above a line (clNone: none).
  virtual TColor LineSeparatorColor(int /*line*/) { return clNone; }
  // What a collapsed block shows on its header line.
  virtual TCollapseMark CollapseMark(int /*line*/) { return {}; }
  // The character indexes of the markers on a line, and their drawing at
  // the bottom of a sub-line.
  virtual void MarkersOfLine(int /*line*/, std::vector<int>& /*charIndexes*/) {}
  virtual void DrawMarker(QPainter& /*canvas*/, int /*x*/, int /*bottom*/) {}
  // The lexer whose styles decide the fixed-pitch mode; null: none.
  virtual TSyntAnalyzer* MainLexer() { return nullptr; }
  // The caret's situation: read-only (or insertion refused at the caret),
  // shown although read-only, overwrite mode, shown at all (focus).
  struct TCaretState
  {
    bool ReadOnly = false;
    bool AlwaysShowCaret = false;
    bool Overwrite = false;
    bool Shown = true;
  };
  virtual TCaretState CaretState() { return {}; }
  // The composition in progress; null or empty text: none.
  virtual const TPreedit* Preedit() { return nullptr; }
  // The objects placed in the text; null: none.
  virtual IEmbeddedObjectSource* EmbeddedObjects() { return nullptr; }
  // A frame was painted before the analysis reached all of it: the host
  // paints again a little later, when idle analysis has gone on.
  virtual void AnalysisCut() {}

protected:
  ~IMemoPaintHost() = default;
};

// Fonts of the styles as the canvas draws them, scaled by the zoom, with
// their metrics. Advances are whole pixels (the cell in fixed-pitch mode)
// and glyphs are placed at the positions the layout computed, so that
// measuring, hit-testing and drawing agree to the pixel; ASCII advances
// and glyph indexes are kept in tables.
class TFontCache
{
public:
  struct TEntry
  {
    TFont Key;
    QFont Font;
    QFontMetricsF Metrics{QFont()};
    QFontMetrics IntMetrics{QFont()};
    QRawFont Raw;
    int FixedCell = 0;
    qreal Ascent = 0;
    qreal Height = 0; // the text height of "W"
    int SpaceWidth = 0;
    std::array<int, 128> Ascii{};
    std::array<quint32, 128> AsciiGlyph{};
    int Advance(char16_t c) const
    {
      if (c < 128)
        return Ascii[c];
      return FixedCell > 0 ? FixedCell : IntMetrics.horizontalAdvance(QChar(c));
    }
    // The glyph of a character of the basic plane; 0 when the font has none.
    quint32 Glyph(char16_t c) const;
  };

  void SetZoom(int zoom);
  int Zoom() const { return FZoom; }
  // In fixed-pitch mode every character advances by the cell width.
  void SetFixedCell(int width);
  const TEntry& Get(const TFont& font);
  void Clear() { FEntries.clear(); }

private:
  std::vector<std::unique_ptr<TEntry>> FEntries;
  int FZoom = 100;
  int FFixedCell = 0;
  size_t FLast = 0;
};

// One call of the line routine.
enum TLineRoutineMode : uint8_t { lrPaint, lrMeasure, lrPointToChar, lrCharToPoint, lrCollapseMark, lrEmbedded };

struct TLineRoutineArgs
{
  TLineRoutineMode Mode = lrPaint;
  QPainter* Canvas = nullptr;
  int Line = 0;
  TLineInfo* Info = nullptr;
  // The sub-line drawn at Rect's top.
  int FirstSubLine = 0;
  // Left: x of the line's column 0 (the text area's left edge minus the
  // horizontal scroll); top: y of FirstSubLine; right: the drawing limit.
  QRect Rect;
  // lrPointToChar: the point; lrCharToPoint: CharIndex in, Point out.
  QPoint Point;
  int CharIndex = 0;
  int SubLine = 0;
  bool Hit = false;
};

class TSyntMemoPainter
{
public:
  TSyntMemoPainter(IMemoPaintHost& host, TMemoLayout& layout);
  ~TSyntMemoPainter();

  // -- display settings
  TDefaultStyles* DefaultStyles() const { return FDefaultStyles.get(); }
  TNonPrinted* NonPrinted() const { return FNonPrinted.get(); }
  TznBackGround* BackGround() const { return FBackGround.get(); }
  TznTextMargins* TextMargins() const { return FTextMargins.get(); }
  TznCaret* Caret() const { return FCaret.get(); }
  TznHorzRuler* HorzRuler() const { return FHorzRuler.get(); }
  int TextMargin() const { return FTextMargin; }
  void SetTextMargin(int v) { FTextMargin = std::max(0, v); }
  TColor CollapseBreakColor() const { return FCollapseBreakColor; }
  void SetCollapseBreakColor(TColor v) { FCollapseBreakColor = v; }
  const TPen& StaplePen() const { return FStaplePen; }
  void SetStaplePen(const TPen& v) { FStaplePen = v; }
  int StapleOffset() const { return FStapleOffset; }
  void SetStapleOffset(int v) { FStapleOffset = v; }
  TMonoFontMode MonoFontMode() const { return FMonoFontMode; }
  void SetMonoFontMode(TMonoFontMode v);
  int Zoom() const { return FFonts.Zoom(); }
  // Values of 10 or less and 1000 or more are ignored; answers whether it
  // changed.
  bool SetZoom(int v);
  // Called when the control's font or the styles changed.
  void FontChanged();

  // -- metrics
  bool FixedPitch() const { return FFixed; }
  // The default character cell; raises "Internal error: DefTextExt.cx = 0"
  // for a font without width.
  QSize DefTextExt();

  // -- the line routine
  void LineRoutine(TLineRoutineArgs& args);
  // Measuring mode over the whole line (the layout's measurer).
  void MeasureLine(int line, TLineInfo& info);
  // Client point of a caret position and the caret position at a client
  // point (X may lie beyond the line end).
  QPoint CaretToClient(TPoint caret);
  TPoint ClientToCaret(QPoint point, bool virtualLines = false);

  // The text changed at Pos (a text position) by Count characters and
  // LineChange lines; the measurements kept of a long line follow it.
  void TextChanged(int Pos, int Count, int LineChange);

  // -- the frame
  void Paint(QPainter& canvas, const QRect& clip);
  // The collapse mark of a line in client coordinates (empty: none).
  QRect CollapseMarkRect(int line);
  // The caret's rectangle in client coordinates (empty: no caret shown).
  QRect CaretRect();

  // -- where margins and staples stand, for the mouse (znSyntMemoPaintHit.cpp)
  // The client x of a text margin's line.
  int MarginX(const TznTextMargin& margin);
  // The visible margin whose line lies nearest client x, within tolerance
  // pixels (with rulerMarks, only margins marked on the ruler); -1: none.
  int MarginNear(int x, int tolerance, bool rulerMarks);
  // The position a margin dragged to client x takes: the nearest column,
  // or with AbsolutePos the pixel offset from column 0; never negative.
  int MarginPositionAt(int x);
  // A block staple as a line shows it: its block's text range and lines,
  // and its x in pixels from column 0 of the text (before StapleOffset).
  struct TStapleHit
  {
    int StartPos = 0;
    int EndPos = 0;
    int FirstLine = 0;
    int LastLine = 0;
    int X = 0;
  };
  // The staples drawn on a line, outermost first.
  std::vector<TStapleHit> StaplesShownOn(int line);
  // The client x of a staple's vertical line.
  int StapleClientX(const TStapleHit& staple);
  // The staple drawn on the line nearest client x, within tolerance
  // pixels of its vertical line; false when there is none.
  bool StapleNear(int line, int x, int tolerance, TStapleHit& hit);
  // The visual column of a line's first character that is neither space
  // nor tab; INT_MAX for a blank line.
  int LeadColumn(int line);
  void DrawCaret(QPainter& canvas);
  // The caret's shape for the editor's state now; null when none applies.
  const TznCaretShape* CaretShape();
  // The range of the horizontal scroll bar.
  TScrollBarState HorizontalBar();

  // Lines longer than this are measured in pieces and built only where
  // they are seen (without word wrap).
  static constexpr int kLongLine = 8192;
  static constexpr int kPiece = 1024;
  // How long the analysis for one frame (or one measurement outside a
  // frame) may run; the rest of it goes on in idle steps.
  static constexpr int kFrameAnalysisMs = 10;
  static constexpr int kMeasureAnalysisMs = 10;
  static constexpr int kMeasureBurstMs = 100;

private:
  struct TSegment;
  struct TLineData;
  struct TLongLine;
  // What part of a long line a call needs: the characters around
  // CharIndex, or the pixels [X, X + Width) from column 0 of the line.
  // A wrapped long line is built in whole sub-lines: SubLines of them
  // from SubLine (or the one holding CharIndex).
  struct TFocus
  {
    int CharIndex = -1;
    double X = -1;
    double Width = 0;
    int SubLine = -1;
    int SubLines = 1;
  };
  void BuildLine(int line, bool measuring, TLineData& d, const TFocus& focus);
  // Composes and measures the characters [from, to) of the line into d,
  // starting at x and column.
  void BuildRange(TLineData& d, TStyleSources sources, bool fastPath, int from, int to, double x, int column);
  // The pieces of a long line, made and kept in step; null for a line
  // measured whole.
  TLongLine* LongLine(int line);
  // Moves the word-wrap breaks of a long line over an edit at character
  // at of count characters, and notes what must be broken again.
  void ShiftBreaks(TLongLine& l, int at, int count);
  // The window of pieces [first, last] a focus needs.
  void FocusPieces(TLongLine& l, const TFocus& focus, int& first, int& last);
  // The end of the text a paint of the line needs analysed.
  int PaintAnalysisEnd(int line, const QRect& area);
  // Analyses up to pos in steps until the deadline; false when it
  // stopped short.
  bool AnalyzeWithin(int pos, const QDeadlineTimer& deadline);
  // The deadline of a measurement's analysis: the frame's while painting,
  // else one budget for the measurements of a burst.
  QDeadlineTimer MeasureDeadline();
  void WrapLine(TLineData& d, TLineInfo& info, int limit);
  // Breaks a long line with the default font's widths, in one pass.
  void MeasureLongWrapped(TLongLine& l, TLineInfo& info, int limit);
  int WrapLimit(const TPaintOptions& o, int areaWidth) const;
  void PaintLineText(TLineRoutineArgs& a, TLineData& d);
  // The text area is filled by the background before the lines.
  bool PreFilled() const;
  // Whether a fill in color is left out: the control's own colour over a
  // pre-filled text area or on a transparent control.
  bool ShowsThrough(TColor color) const;
  // Fills rect in color unless it shows through or DrawBackground paints it.
  void FillBackground(QPainter& p, const QRectF& rect, TColor color, int line);
  void FillRun(QPainter& p, TLineData& d, const TSegment& s, int from, int to, qreal x, int top, int height);
  // The embedded objects in front of the characters [from, to] of a line
  // (the line's end included when to is the line's length).
  void ObjectSlotsOf(const TLineData& d, int from, int to, std::vector<IEmbeddedObjectSource::TSlot>& placed);
  double LeadingObjectsWidth(const TLineData& d, int from) const;
  void PaintObjects(QPainter& p, const TLineData& d, int from, int to, qreal x0, int top, int height);
  static void DrawFontLines(QPainter& p, const TFontCache::TEntry& font, QPointF origin, double width);
  void PaintRun(QPainter& p, TLineData& d, const TSegment& s, int from, int to, qreal x, int top, int height, int sub);
  void PaintLineEnd(QPainter& p, TLineData& d, qreal x, int top, int height);
  void PaintMargins(QPainter& p, const QRect& band);
  void PaintStaples(QPainter& p, TLineData& d, int left, int top, int bottom);
  // The collapse mark's style and its drawing at x; answers its width.
  TRunStyle CollapseMarkStyle(const TLineData& d, const TSyntaxFormat*& format);
  qreal CollapseMarkWidth(const TLineData& d);
  qreal PaintCollapseMark(QPainter& p, TLineData& d, qreal x, int top, int height);
  void PaintMarkers(QPainter& p, TLineData& d, const TLineRoutineArgs& a);
  void PaintRuler(QPainter& p);
  void DrawLineFrame(QPainter& p, int line, const QRect& band, int firstSub);
  qreal SubLineOffset(const TLineData& d, const TLineInfo& info, int sub, int areaWidth) const;
  // The characters of a run as drawn (tabs as spaces, control characters
  // left out, case conversions applied) with the x of each from the run's
  // start; false when a character needs the platform's text layout.
  bool RunGlyphs(const TLineData& d, const TSegment& s, int from, int to, QString& text, QList<quint32>& glyphs,
                 QList<QPointF>& positions) const;
  void DetectFixedPitch();
  // Takes the editor's options for one call of the painter.
  void Refresh();
  QColor QColorOf(TColor color);
  void DrawCaretShape(QPainter& p, const TznCaretShape& shape, const QRect& r);
  // The composition drawn over the text at the caret, with its cursor.
  void DrawPreedit(QPainter& p, const TPreedit& preedit);

  IMemoPaintHost& FHost;
  TMemoLayout& FLayout;
  TStyleComposer FComposer;
  TFontCache FFonts;
  std::unique_ptr<TDefaultStyles> FDefaultStyles;
  std::unique_ptr<TNonPrinted> FNonPrinted;
  std::unique_ptr<TznBackGround> FBackGround;
  std::unique_ptr<TznTextMargins> FTextMargins;
  std::unique_ptr<TznCaret> FCaret;
  std::unique_ptr<TznHorzRuler> FHorzRuler;
  int FTextMargin = 2;
  TColor FCollapseBreakColor = 12632256;
  TPen FStaplePen;
  int FStapleOffset = 2;
  TMonoFontMode FMonoFontMode = mfVariable;
  bool FFixed = false;
  bool FMetricsValid = false;
  QSize FCell;
  std::unique_ptr<TLineData> FData;
  std::unique_ptr<TLongLine> FLong;
  // While a frame paints: the time its analysis may take in all.
  QDeadlineTimer FFrameDeadline;
  bool FInFrame = false;
  QElapsedTimer FMeasureBurst;
  bool FAnalysisCut = false;
  std::vector<TPaintStaple> FStaples;
  std::vector<int> FMarkerIndexes;
  TPaintOptions FOptions;
  std::array<QColor, 32> FSystemColors;
  bool FSystemColorsValid = false;
  QString FRunText;
  QList<quint32> FRunGlyphs;
  std::vector<IEmbeddedObjectSource::TSlot> FSlots;
  // The height objects are sized for, set whenever a line is built.
  int FObjectLineHeight = 1;
  QList<QPointF> FRunPositions;
};

// Draws a style's frame line of the type along one side of rect, inside
// it: solid lines 1, 2 or 3 pixels thick, dashed lines of width 1, a
// zig-zag of period 4 over 3 rows and two parallel lines 2 pixels apart.
// Dashes and the zig-zag take their phase from the absolute coordinate.
void DrawStyleBorder(QPainter& p, TBorderLineType type, const QColor& color, const QRect& rect,
                     TSyntaxFormat::TBorderSide side);

class TCustomSyntaxMemo;

// Gives an editor control this layout, style composition and painter: the
// control keeps owning them through its layout, styles and painter seams.
void InstallSyntMemoView(TCustomSyntaxMemo& memo);
// The painter (with the display settings) and the layout cache of a
// control; null when they were not installed.
TSyntMemoPainter* SyntMemoPainter(const TCustomSyntaxMemo& memo);
TMemoLayout* SyntMemoLayout(const TCustomSyntaxMemo& memo);

} // namespace zn
