#pragma once
// The editor's side of folding: it owns the collapsed blocks of one editor
// and answers what they ask of the editor (text, analysis, options), and
// turns their changes into re-layout, caret validation and repaint.
//
// Invariant: FPendingFirst..FPendingLast (FPendingFirst -1: none) are the
// lines whose layout folding dropped since the layout last recounted.
#include "editor/znSyntMemoFolding.h"

namespace zn {

class TCustomSyntaxMemo;
class TSyntAnalyzer;

class TSyntMemoFoldingHost final : public IFoldingHost
{
public:
  explicit TSyntMemoFoldingHost(TCustomSyntaxMemo& memo);

  TCollapsedRanges& Ranges() { return FRanges; }
  TCollapseStyle CollapseStyle() const { return FCollapseStyle; }
  void SetCollapseStyle(TCollapseStyle value) { FCollapseStyle = value; }

  // -- the editor's reactions
  // A buffer change (pos -1: the whole text was replaced).
  void TextChanged(int pos, int delta, int lineDelta);
  void AnalysisFinished();
  // Formats changed; a new lexer expands every block.
  void FormatChanged();
  void SetDisableFolding(bool value);

  // -- IFoldingHost
  const TSyntMemoStrings& FoldText() override;
  TClientSyntAnalyzer* FoldAnalysis() override;
  std::vector<TFoldableUserRange> FoldUserRanges() override;
  bool FoldUserRangesActive() override;
  bool FoldEmptyLines() override;
  void FoldLineChanged(int line) override;
  void FoldAnnounce() override;

private:
  // Drops the pending lines' layouts and lets the layout recount.
  void FlushLayout();

  TCustomSyntaxMemo& FMemo;
  TCollapsedRanges FRanges{*this};
  TSyntAnalyzer* FLexer = nullptr;
  TCollapseStyle FCollapseStyle = csRegionName;
  int FPendingFirst = -1;
  int FPendingLast = -1;
};

// The collapse mark painting shows on a line.
TCollapseMark SyntMemoCollapseMark(const TCustomSyntaxMemo& memo, int line);

} // namespace zn
