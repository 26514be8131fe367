/*
 * Ties one editor to its collapsed blocks: edits, finished analyses and lexer changes enter
 * through the reaction methods, and the blocks call back through IFoldingHost. Lines whose layout
 * went stale gather in one pending range, which FlushLayout hands to the layout in a single call,
 * so a reaction updates the blocks first and flushes last. When the set of hidden lines changes,
 * FoldAnnounce flushes, then corrects the caret, then repaints. The editor's folding properties
 * and commands at the end work on the same blocks, starting from the caret line or the selection.
 */
#include "editor/znSyntMemoFoldingHost.h"
#include "editor/znSyntMemo.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QScrollBar>

namespace zn {

TSyntMemoFoldingHost::TSyntMemoFoldingHost(TCustomSyntaxMemo& memo) : FMemo(memo) {}

// ------------------------------------------------------------ reactions

void TSyntMemoFoldingHost::TextChanged(int pos, int delta, int lineDelta)
{
  // The pending range is reset after Clear, so line numbers of the old text reported until then
  // never reach the layout.
  if (pos < 0) {
    FRanges.Clear();
    FPendingFirst = FPendingLast = -1;
    return;
  }
  // Both counts are taken before the blocks see the edit; comparing them afterwards shows that a
  // block vanished or now hides a different number of lines.
  const int before = FRanges.Count();
  const int hidden = FRanges.HiddenCount();
  FRanges.TextChanged(pos, delta, lineDelta);
  // A block that went with the edit shows its lines again; the layout's
  // running screen-line counts must not keep them hidden.
  if (FRanges.Count() != before || FRanges.HiddenCount() != hidden)
    FoldLineChanged(FMemo.Lines().OffsetToCaret(std::min(pos, FMemo.Lines().TextLength())).Y);
  FlushLayout();
}

void TSyntMemoFoldingHost::AnalysisFinished()
{
  FRanges.AnalysisFinished();
  FlushLayout();
}

void TSyntMemoFoldingHost::FormatChanged()
{
  TSyntAnalyzer* lexer = FMemo.SyntaxAnalyzer();
  // Other format changes keep the folds. FLexer serves only for this comparison and is not
  // dereferenced here.
  if (lexer == FLexer)
    return;
  FLexer = lexer;
  FRanges.AnalyzerChanged();
  FlushLayout();
}

void TSyntMemoFoldingHost::SetDisableFolding(bool value)
{
  if (value == FRanges.DisableFolding())
    return;
  TUpdateScope update(FMemo);
  // Marking the first and the last line stretches the pending range over the whole text: with 100
  // lines it becomes 0..99. Without blocks no line changes its visibility, so nothing is marked.
  if (FRanges.Count() > 0) {
    FoldLineChanged(0);
    FoldLineChanged(FMemo.LineCount() - 1);
  }
  FRanges.SetDisableFolding(value);
  FlushLayout();
}

void TSyntMemoFoldingHost::FlushLayout()
{
  if (FPendingFirst < 0)
    return;
  // The range is emptied before the layout is called, so a line reported during that call starts a
  // new range instead of being wiped out.
  const int first = FPendingFirst, last = FPendingLast;
  FPendingFirst = FPendingLast = -1;
  FMemo.Layout().InvalidateLines(true, first, std::max(first, last));
}

// ------------------------------------------------------------ IFoldingHost

const TSyntMemoStrings& TSyntMemoFoldingHost::FoldText() { return FMemo.Lines(); }

TClientSyntAnalyzer* TSyntMemoFoldingHost::FoldAnalysis()
{
  // Null both without a client and when the client is of another class.
  return dynamic_cast<TClientSyntAnalyzer*>(FMemo.SyntClient());
}

std::vector<TFoldableUserRange> TSyntMemoFoldingHost::FoldUserRanges()
{
  std::vector<TFoldableUserRange> list;
  TUserRanges* ranges = FMemo.UserRanges();
  if (!ranges)
    return list;
  list.reserve(size_t(ranges->Count()));
  for (int i = 0; i < ranges->Count(); ++i) {
    const TUserRange* r = ranges->Items(i);
    // The range's CollapseIcon text becomes the caption that folding works with.
    list.push_back({r->StartPos(), r->EndPos(), r->StartLine(), r->EndLine(), r->Collapsable(), r->CollapseIcon()});
  }
  return list;
}

bool TSyntMemoFoldingHost::FoldUserRangesActive()
{
  TUserRanges* ranges = FMemo.UserRanges();
  return ranges && ranges->Active();
}

bool TSyntMemoFoldingHost::FoldEmptyLines() { return FMemo.Options().testFlag(soCallapseEmptyLines); }

void TSyntMemoFoldingHost::FoldLineChanged(int line)
{
  // Held to 0 or above because a negative FPendingFirst means that nothing is pending.
  line = std::max(0, line);
  if (FPendingFirst < 0) {
    FPendingFirst = FPendingLast = line;
    return;
  }
  FPendingFirst = std::min(FPendingFirst, line);
  FPendingLast = std::max(FPendingLast, line);
}

void TSyntMemoFoldingHost::FoldAnnounce()
{
  if (FPendingFirst < 0)
    FoldLineChanged(0);
  FlushLayout();
  // A caret inside a block that was just hidden goes to its header line.
  const TPoint caret = FMemo.CaretPos();
  // Checked only after the flush, when the layout already knows the new hidden lines.
  const TPoint valid = FMemo.ValidCaretPos(caret, false);
  if (!(valid == caret))
    FMemo.SetCaretPos(valid);
  FMemo.UpdateScrollBars();
  FMemo.viewport()->update();
  if (FMemo.OnCollapsedChanged)
    FMemo.OnCollapsedChanged(&FMemo);
}

// ------------------------------------------------------------ the editor's folding

TSyntMemoFoldingHost* TCustomSyntaxMemo::NewFolding(TCustomSyntaxMemo& memo) { return new TSyntMemoFoldingHost(memo); }
// The deleter is defined here because deleting needs the complete class, which this file includes.
void TCustomSyntaxMemo::TFoldingDeleter::operator()(TSyntMemoFoldingHost* host) const { delete host; }

TCollapsedRanges& TCustomSyntaxMemo::Folding() const { return FFolding->Ranges(); }
bool TCustomSyntaxMemo::DisableFolding() const { return FFolding->Ranges().DisableFolding(); }
// Goes through the host rather than straight to the blocks, so that the layout is recounted as
// well.
void TCustomSyntaxMemo::SetDisableFolding(bool value) { FFolding->SetDisableFolding(value); }
int TCustomSyntaxMemo::CollapseLevel() const { return FFolding->Ranges().CollapseLevel(); }
void TCustomSyntaxMemo::SetCollapseLevel(int value) { FFolding->Ranges().SetCollapseLevel(value); }
TCollapseStyle TCustomSyntaxMemo::CollapseStyle() const { return FFolding->CollapseStyle(); }
void TCustomSyntaxMemo::SetCollapseStyle(TCollapseStyle value)
{
  if (value == FFolding->CollapseStyle())
    return;
  FFolding->SetCollapseStyle(value);
  viewport()->update();
}

TCollapseMark SyntMemoCollapseMark(const TCustomSyntaxMemo& memo, int line)
{
  return memo.Folding().CollapseMarkOf(line, memo.CollapseStyle());
}

// The caret cannot stay on a line a collapsed block hides: forwards it goes
// to the first visible line after the block (the header when the block runs
// to the end), backwards to the end of the header line.
TPoint TCustomSyntaxMemo::FoldedCaretPos(TPoint P, bool Forward) const
{
  const TCollapsedRanges& folding = Folding();
  if (!folding.IsHidden(P.Y))
    return P;
  if (Forward) {
    const int next = folding.NextVisible(P.Y);
    if (next < LineCount())
      return {0, next};
  }
  const int prev = std::max(0, folding.PrevVisible(P.Y));
  return {LineLength(prev), prev};
}

} // namespace zn

namespace zn {

// ------------------------------------------------------------ folding commands

bool TCustomSyntaxMemo::FoldingCommandEnabled(int Command, bool& Enabled) const
{
  // Answered ahead of the folding-off check below, since this command is the one that turns
  // folding on again.
  if (Command == smToggleFolding) {
    Enabled = true;
    return true;
  }
  // Relies on the command numbers from smToggleCollapse to smInSelExpand forming one range. False
  // means that the command is not a folding one, and Enabled is left untouched.
  if (Command < smToggleCollapse || Command > smInSelExpand)
    return false;
  const TCollapsedRanges& folding = Folding();
  const int state = folding.GetFoldingState(FCaretPos.Y);
  const bool streamSel = FSelectMode != msColumn && FSelLength >= 1;
  switch (Command) {
  // Zero and above are the two header states, fsStarts and fsCollapsed.
  case smToggleCollapse: Enabled = state >= 0; break;
  case smCollapse: Enabled = state == fsStarts || state == fsEnds || state == fsInside; break;
  case smExpand: Enabled = state == fsCollapsed; break;
  case smFullCollapse: Enabled = SyntClient() || (UserRanges() && UserRanges()->Count() > 0); break;
  case smFullExpand: Enabled = folding.Count() > 0; break;
  // The selection must reach from one line into a later one; within a single line there is nothing
  // to hide.
  case smCollapseSelection:
    Enabled = streamSel && StrPosToCaretPos(FSelStart).Y < StrPosToCaretPos(FSelStart + FSelLength).Y;
    break;
  case smToggleCollapseNearest: Enabled = state != fsNone; break;
  case smInSelCollapse: Enabled = streamSel; break;
  case smInSelExpand: Enabled = streamSel && folding.Count() > 0; break;
  default: Enabled = false; break;
  }
  // Nothing folds while folding is off.
  if (folding.DisableFolding())
    Enabled = false;
  return true;
}

// The result tells whether the command belongs to folding, not whether a block changed: what the
// blocks' methods answer is dropped.
bool TCustomSyntaxMemo::FoldingCommand(int Command)
{
  TCollapsedRanges& folding = Folding();
  const int line = FCaretPos.Y;
  const int selEnd = FSelStart + FSelLength;
  switch (Command) {
  case smToggleCollapse: folding.ToggleCollapse(line); break;
  case smCollapse: folding.Collapse(line); break;
  case smExpand:
    // ToggleCollapse works both ways, so the header test keeps this command from collapsing an
    // open block.
    if (folding.IndexOfHeader(line) >= 0)
      folding.ToggleCollapse(line);
    break;
  case smFullCollapse: folding.CollapseAll(); break;
  case smFullExpand: folding.ExpandAll(); break;
  case smCollapseSelection: folding.CollapseSelection(FSelStart, selEnd); break;
  case smToggleCollapseNearest:
    // A header line toggles its own block; from any other line Collapse is asked to find one.
    if (const int state = folding.GetFoldingState(line); state == fsCollapsed || state == fsStarts)
      folding.ToggleCollapse(line);
    else
      folding.Collapse(line);
    break;
  case smInSelCollapse: folding.CollapseInRange(FSelStart, selEnd); break;
  case smInSelExpand: folding.ExpandInRange(FSelStart, selEnd); break;
  case smToggleFolding: SetDisableFolding(!DisableFolding()); break;
  default: return false;
  }
  return true;
}

} // namespace zn
