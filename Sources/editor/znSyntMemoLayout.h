#pragma once
// Line layout of an editor: where each text line breaks into sub-lines
// under word wrap, how high and wide each sub-line is, the mapping between
// text lines, screen lines and pixels relative to the editor's view
// position, and the scaling of scroll bar ranges.
//
// Layouts are computed lazily, one line at a time, by the line routine of
// the painter in measuring mode (reached through ILayoutHost), and cached
// until the line, the fonts or the available width change.
//
// Invariant: FExtra is the sum, over the lines with a cached layout that
// are not folded away, of (sub-line count - 1), a hidden line counting 0
// sub-lines; FNonUnit is the number of those lines whose count is not 1.
// Lines without a layout count as one screen line of the default height.
// So the screen lines are the lines not folded away plus FExtra, and while
// FNonUnit is 0 a line's screen line is its number less the folded lines
// before it.
#include "platform/znTypes.h"
#include <QObject>
#include <QRect>
#include <QSize>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace zn {

// The layout of one text line.
class TLineInfo
{
public:
  // Starts of sub-lines 1, 2, ...: index i answers the start of sub-line
  // i + 1; beyond the list the largest integer, and -1 on a line that is
  // not wrapped.
  int WordBreak(int index) const;
  int WordBreakCount() const { return int(FWordBreaks.size()); }
  // Allowed at an existing index or the next one; raises "Invalid
  // wordbreak setting" otherwise.
  void SetWordBreak(int index, int pos);
  // Drops the breaks from index on (and their heights and widths).
  void TruncateBreaks(int count);

  int SubLineCount() const { return int(FWordBreaks.size()) + 1; }
  // First character index of a sub-line (0 for sub-line 0).
  int SubLineStart(int sub) const { return sub <= 0 ? 0 : FWordBreaks.at(size_t(sub - 1)); }
  // The sub-line holding character index.
  int SubLineOf(int charIndex) const;

  int Height(int sub) const { return sub < int(FHeights.size()) ? FHeights[size_t(sub)] : 0; }
  void SetHeight(int sub, int value);
  int Width(int sub) const { return sub < int(FWidths.size()) ? FWidths[size_t(sub)] : 0; }
  void SetWidth(int sub, int value);
  // Sum of the sub-line heights; the widest sub-line.
  int LineHeight() const;
  int LineWidth() const;

  bool Hidden = false;
  bool Dirty = true;

  // Clears breaks, heights and widths.
  void Reset();

private:
  std::vector<int> FWordBreaks;
  std::vector<int> FHeights;
  std::vector<int> FWidths;
};

// Stored by member name; used as members of zn.
namespace SyntMemoLayoutTypes {
Q_NAMESPACE
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)
enum TMonoFontMode : uint8_t { mfAuto, mfFixed, mfVariable };
Q_ENUM_NS(TMonoFontMode)
} // namespace SyntMemoLayoutTypes
using namespace SyntMemoLayoutTypes;

// A scroll bar as the platform shows it: positions run from 0 to
// Max - Page; Divisor scales values above the platform's 16-bit limit.
struct TScrollBarState
{
  bool Visible = false;
  int Max = 0;
  int Page = 0;
  int Pos = 0;
  int Divisor = 1;
  // Scales by ceiling(max / 32767) (at least 1), rounding every value.
  static TScrollBarState Scaled(int max, int page, int pos);
};

// What the layout asks of its editor.
class ILayoutHost
{
public:
  virtual int LayoutLineCount() = 0;
  // Runs the line routine in measuring mode over the whole line; the text
  // has been made ready up to the line's end.
  virtual void MeasureLine(int line, TLineInfo& info) = 0;
  // The default character cell (DefTextExt).
  virtual QSize LayoutCell() = 0;
  // The text area in client coordinates.
  virtual QRect LayoutTextArea() = 0;
  // Folding hides lines; the defaults know of none.
  virtual bool HasFoldedLines() { return false; }
  virtual bool LineFolded(int /*line*/) { return false; }
  // Lines folded away in all and before a line; the line shown n-th (from
  // 0); the first line at or after line that is not folded away.
  virtual int FoldedTotal() { return 0; }
  virtual int FoldedBefore(int /*line*/) { return 0; }
  virtual int UnfoldedLine(int n) { return n; }
  virtual int NextUnfolded(int line) { return line; }
  // After a layout was computed (handlers may change it).
  virtual void AfterCalcLineInfo(TLineInfo& /*info*/, int /*line*/) {}
  // The total of screen lines changed.
  virtual void ScreenLinesChanged() {}
  // The caret's line got a new layout.
  virtual void CaretLineMeasured() {}
  virtual int LayoutCaretLine() { return -1; }
  // The view position the editor keeps: top line, its top sub-line and
  // the horizontal scroll in cells.
  virtual int LayoutTopLine() = 0;
  virtual int LayoutTopSubLine() = 0;
  virtual int LayoutScrollPosX() = 0;

protected:
  ~ILayoutHost() = default;
};

class TMemoLayout
{
public:
  explicit TMemoLayout(ILayoutHost& host);
  ~TMemoLayout();

  // -- properties
  int LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int v);
  int LineSpacingBefore() const { return FLineSpacingBefore; }
  void SetLineSpacingBefore(int v);
  int LineSpacingAfter() const { return FLineSpacingAfter; }
  void SetLineSpacingAfter(int v);

  // -- the cache
  // The line's layout, computed if missing or dirty; a line outside the
  // text answers a shared record of one default-height sub-line.
  TLineInfo& GetLineInfo(int line);
  // The cached layout or null; never computes.
  const TLineInfo* CachedLineInfo(int line) const;
  // Marks lines first..last (last -1 or beyond the text: to the end)
  // dirty; recompute also clears breaks, heights and widths and recounts
  // the screen lines.
  void InvalidateLines(bool recompute, int first = 0, int last = -1);
  // Keeps slots in step with the text: count lines inserted before line
  // (negative: deleted from it on); the changed line itself is reset.
  void LinesChanged(int line, int lineDelta);
  void Clear();
  // Counts the invalidations that recompute layouts (and Clear), so that
  // whatever is derived from measurements knows when to measure again.
  unsigned Generation() const { return FGeneration; }

  // Height of a line without a layout, of lines beyond the text and of
  // page computations.
  int DefaultLineHeight() const;

  // -- screen lines
  int TotalScreenLines() const;
  int ScreenLineOf(int line, int sub) const;
  void LineOfScreenLine(int screenLine, int& line, int& sub) const;
  // Screen lines of a line: 0 when hidden or folded, 1 without a layout.
  int ScreenLinesOfLine(int line) const;
  // The first line at or after line that folding does not hide.
  int NextUnfoldedLine(int line) const { return FHost.NextUnfolded(line); }

  // -- view position (kept by the editor)
  int TopLine() const { return FHost.LayoutTopLine(); }
  int TopSubLine() const { return FHost.LayoutTopSubLine(); }
  int ScrollPosX() const { return FHost.LayoutScrollPosX(); }
  int ScrollPosY() const { return ScreenLineOf(TopLine(), TopSubLine()); }

  // -- pixels
  // Top of a line's first sub-line relative to the top of the view.
  int LineTopPixel(int line);
  // The line and sub-line at y pixels below the view top (negative above);
  // virtual: below the last line continue in default line heights.
  void LineAtPixel(int y, int& line, int& sub, bool virtualLines = false);

private:
  struct TSlot;
  int CountOf(const TLineInfo* info, int line) const;
  void Account(int line, int oldCount, int newCount);
  void Recount();
  void ResetAnchor() const { FAnchorLine = 0; FAnchorScreen = 0; }
  void GrowTo(int line, int count);
  static constexpr int kMinSlots = 1024;
  int SubLineHeight(int line, int sub, bool compute);

  ILayoutHost& FHost;
  // One slot per line from line 0 up to the last line laid out so far (at
  // most one per line); lines at or beyond its end have no layout.
  std::vector<std::unique_ptr<TLineInfo>> FSlots;
  TLineInfo FOutside;
  long long FExtra = 0;
  int FNonUnit = 0;
  // A line whose first screen line is known, for walks in wrapped or
  // folded text.
  mutable int FAnchorLine = 0;
  mutable int FAnchorScreen = 0;
  unsigned FGeneration = 0;
  int FLineSpacing = 1;
  int FLineSpacingBefore = 0;
  int FLineSpacingAfter = 0;
};

} // namespace zn
