#pragma once
// The collapsed blocks of one editor: which blocks are folded, which lines
// that hides, how folds follow edits and re-analysis, and the folding
// state of a line for the gutter and the commands. Two editors on one text
// fold independently: each owns one of these.
//
// Invariant: FBlocks is sorted by Line (equal lines by StartPos);
// FHidden is the union of the blocks' hidden lines [Line + 1, Line +
// LineCount) as disjoint ranges in line order, and FHiddenBefore[i] is the
// number of hidden lines in FHidden[0 .. i).
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace zn {

// Stored by member name; used as members of zn.
namespace SyntMemoFoldingTypes {
Q_NAMESPACE
// What a collapsed block shows on its header line: a separator line below
// it, its caption from the block's start, the caption only when it has
// one, or "..." after the line's end.
enum TCollapseStyle : uint8_t { csLineSeparator, csRegionName, csNameWhenDefined, csEndEllipsis };
Q_ENUM_NS(TCollapseStyle)
} // namespace SyntMemoFoldingTypes
using namespace SyntMemoFoldingTypes;

class TClientSyntAnalyzer;
class TSyntMemoStrings;
struct TTextRange;

struct TCollapsedRange
{
  int Line = 0;
  int StartPos = 0;
  int EndPos = 0;
  // From the header line to the last hidden line, both included.
  int LineCount = 0;
  bool Valid = true;
  bool FromSelection = false;
  QString Caption;
};

// The collapse mark of a line. Header: the line is a collapsed block's
// header; CharIndex: where the mark replaces the line's text (-1: no mark,
// a separator line instead).
struct TCollapseMark
{
  bool Header = false;
  int CharIndex = -1;
  QString Text;
  // The block it stands for.
  int Block = -1;
};

// A user range as folding needs it.
struct TFoldableUserRange
{
  int StartPos;
  int EndPos;
  int StartLine;
  int EndLine;
  bool Collapsable;
  QString Caption;
};

// What folding needs of its editor.
class IFoldingHost
{
public:
  virtual const TSyntMemoStrings& FoldText() = 0;
  // The analysis of the text, or null without a lexer.
  virtual TClientSyntAnalyzer* FoldAnalysis() = 0;
  // The editor's user ranges and whether they are active.
  virtual std::vector<TFoldableUserRange> FoldUserRanges() { return {}; }
  virtual bool FoldUserRangesActive() { return false; }
  virtual bool FoldEmptyLines() = 0;
  // The layout of a line must be measured again.
  virtual void FoldLineChanged(int line) = 0;
  // The set of hidden lines changed: recount screen lines, move the caret
  // off hidden lines, repaint, fire OnCollapsedChanged.
  virtual void FoldAnnounce() = 0;

protected:
  ~IFoldingHost() = default;
};

enum TFoldState : int { fsCollapsed = 1, fsStarts = 0, fsEnds = -1, fsInside = -2, fsNone = -3 };

class TCollapsedRanges
{
public:
  explicit TCollapsedRanges(IFoldingHost& host) : FHost(host) {}

  int Count() const { return int(FBlocks.size()); }
  const TCollapsedRange& Items(int index) const { return FBlocks.at(size_t(index)); }
  // The block whose header is line, or -1.
  int IndexOfHeader(int line) const;

  bool DisableFolding() const { return FDisabled; }
  void SetDisableFolding(bool value);
  int CollapseLevel() const { return FCollapseLevel; }
  void SetCollapseLevel(int value) { FCollapseLevel = value; }

  // -- hidden lines
  bool IsHidden(int line) const;
  int HiddenBefore(int line) const;
  int HiddenCount() const { return FDisabled || FHiddenBefore.empty() ? 0 : FHiddenBefore.back(); }
  // The first visible line at or after line (the line count when none),
  // the last at or before it (-1 when none).
  int NextVisible(int line) const;
  int PrevVisible(int line) const;
  // The line shown n-th (from 0) when folds hide lines; beyond the shown
  // lines the count goes on past the text's end.
  int VisibleToLine(int n) const;
  // Visits visible lines from start on, forwards or backwards, until visit
  // answers false; returns the line where it stopped (forwards the line
  // count when it ran off the end, backwards -1).
  int ForEachVisible(int start, bool forward, const std::function<bool(int)>& visit) const;

  // -- folding
  bool ToggleCollapse(int line);
  bool Collapse(int line);
  bool CollapseRange(const TTextRange* range, bool announce);
  bool CollapseUserRange(const TFoldableUserRange& range, bool announce);
  bool CollapseSelection(int start, int end);
  void CollapseAll() { CollapseInRange(0, -1); }
  void CollapseInRange(int start, int end);
  void ExpandAll() { ExpandInRange(0, -1); }
  void ExpandInRange(int start, int end);
  bool ExpandLines(int first, int last);
  bool ToggleNested(int line);
  int GetFoldingState(int line) const;
  // The mark a collapsed block shows on its header line.
  TCollapseMark CollapseMarkOf(int line, TCollapseStyle style) const;

  // -- keeping up with the text
  void TextChanged(int pos, int delta, int lineDelta);
  void AnalysisFinished();
  void AnalyzerChanged();
  void Clear();

  std::function<void()> OnCollapsedChanged;

private:
  int LineOf(int pos) const;
  int LineStartPos(int line) const;
  int RangeEndPos(const TTextRange& range) const;
  int ExtendOverEmpty(int last) const;
  bool AddBlock(TCollapsedRange block, bool announce);
  void RemoveAt(int index);
  void Rebuild();
  void Announce();
  int UserFoldState(int line) const;
  bool CollapseAnalyzerIn(int start, int end);

  IFoldingHost& FHost;
  std::vector<TCollapsedRange> FBlocks;
  std::vector<std::pair<int, int>> FHidden;
  std::vector<int> FHiddenBefore;
  bool FDisabled = false;
  int FCollapseLevel = -1;
};

} // namespace zn
