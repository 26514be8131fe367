#pragma once
// The per-text analysis a text source owns while it has a lexer: the token
// pass of its base, block analysis after every token, re-analysis after
// edits, idle analysis in short time slices, and the finish step that
// builds the display ranges on a worker thread. Editors, export and the
// syntax tree read it through the queries at the end.
#include "syntax/znSyntBlocks.h"
#include "syntax/znSyntResults.h"
#include <QString>
#include <memory>
#include <vector>

class QTimer;

namespace zn {

class TSyntFinishThread;
struct TFinishShared;
struct TBlockPlan;
struct TPlanRule;
struct TPlanCondition;

// A style over [StartPos, EndPos) as the painting queries answer it.
struct TSyntStyleSpan
{
  int StartPos;
  int EndPos;
  TSyntaxFormat* Style;
  // Shown because the caret is in (or out of) its block.
  bool Dynamic = false;
};

// The colours whole-line block styles give one line.
struct TSyntLineHighlight
{
  bool Found = false;
  bool Invert = false;
  quint32 BgColor = 0x1FFFFFFF;
  quint32 TextColor = 0x1FFFFFFF;
};

// A staple in current text positions.
struct TSyntStaple
{
  int StartPos;
  int EndPos;
  TBlockStaple* Staple;
};

class TClientSyntAnalyzer final : public TParserResults
{
public:
  TClientSyntAnalyzer(TSyntAnalyzer* lexer, IznSyntClient* owner, TTextAccessor textAccessor);
  ~TClientSyntAnalyzer() override;

  // -- block structure
  int RangeCount() const { return int(FRanges.size()); }
  TTextRange* Ranges(int index) const { return FRanges.at(size_t(index)).get(); }
  int OpenRangeCount() const { return int(FOpenRanges.size()); }
  TTextRange* OpenRanges(int index) const { return FOpenRanges.at(size_t(index)); }
  int LineBreakCount() const { return int(FLineBreaks.size()); }
  const TLineBreak& LineBreaks(int index) const { return FLineBreaks.at(size_t(index)); }
  int IndexOfRange(const TTextRange* range) const;

  // -- block analysis (token counts; -1 for all tokens)
  bool Check(TTagBlockCondition* rule, int count, int& refIdx);
  void BlockPass(TSyntAnalyzer* lexer, int count, bool onlyAlwaysEnabled);
  void TagDetectPass(TSyntAnalyzer* lexer, bool onlyAlwaysEnabled);
  void AddRange(std::unique_ptr<TTextRange> range);
  bool CloseRange(TTagBlockCondition* rule, int refIdx);
  void CloseAtRegionEnd(int fromIdx);

  // -- range texts
  QString FormatRangeText(const TTextRange* range, const QString& format) const;
  QString GetRangeName(const TTextRange* range) const;
  QString GetRangeGroup(const TTextRange* range) const;
  QString GetCollapsedText(const TTextRange* range) const;
  QString GetAutoCloseText(const TTextRange* range, const QString& indent) const;

  // -- keeping up with the text
  // The buffer's change notification: pos -1 clears everything.
  void TextChanged(int pos, int count);
  void Clear() override;
  void Invalidate(int pos);
  void AnalyzeUpTo(int pos);
  void AnalyzeForPaint(int pos);
  int TokenIndexAt(int pos);
  void AnalyzeAll(bool restart);
  void Analyze() override { AnalyzeAll(true); }
  void CompleteAnalysis();
  void RestartTimer() override;
  void StopThread();
  // Waits for a running finish thread and installs its result; for callers
  // that cannot wait for the event loop (command-line jobs, tests).
  void WaitForFinish();
  // One idle time slice, as the timer runs it; true while work remains.
  bool IdleStep();

  bool IsFinished() const { return FFinished; }
  bool AnalysedOnce() const { return FAnalysedOnce; }
  bool InIdle() const { return FInIdle; }
  bool ThreadRunning() const { return FThread != nullptr; }
  bool IsDeferred() const;
  int DeferredPos() const { return FDeferredPos; }
  bool TimerActive() const;
  const TChangeFixer& ChangeFixer() const { return FChangeFixer; }
  int OldTokenCount() const { return int(FOldTokens.size() - FOldFirst); }
  const TDerivedRanges* Derived() const { return FDerived.get(); }

  // -- caret-dependent styles
  // Answers whether the set of active ranges changed.
  bool UpdateActiveRanges(int caretPos, bool exclusiveEnd);
  bool IsRangeActive(const TTextRange* range) const;

  // -- painting queries (current text positions)
  // The token style at pos; answers the next position where it changes.
  int TokenStyleAt(int pos, std::vector<TSyntStyleSpan>& list);
  // Block and region styles at pos (not the whole-line ones).
  int StyledRangesAt(int pos, std::vector<TSyntStyleSpan>& list, bool dynamic) const;
  TSyntLineHighlight LineHighlight(int line, bool dynamic) const;
  // 0 a block starts here and ends later, -1 one ends here, -2 inside one,
  // -3 none.
  int LineFoldState(int line) const;
  TTextRange* RangeStartingOnLine(int line) const;
  TTextRange* RangeAtPos(int pos) const;
  std::vector<TSyntStaple> StaplesOfLine(int line) const;
  void InvalidateStaples();
  const TLineBreakRange* LineBreakAbove(int line) const;
  // First and last line of a range in the current text.
  std::pair<int, int> RangeLines(const TTextRange* range) const;

protected:
  bool ParentTest(const TRuleCollectionItem* rule) const override;
  void TokenAdded(int index, TSyntAnalyzer* active) override;
  void RegionClosed(int firstToken) override;

private:
  friend class TSyntFinishThread;

  const TBlockPlan& PlanFor(const TSyntAnalyzer* lexer)
  {
    return FLastPlan && lexer == FLastPlanLexer ? *FLastPlan : FindPlan(lexer);
  }
  const TBlockPlan& FindPlan(const TSyntAnalyzer* lexer);
  uint64_t NewestCandidates(const TBlockPlan& plan, int count) const;
  bool Accepts(const TPlanCondition& cond, int tokenIndex);
  bool CheckPlanned(const TPlanRule& rule, int count, int& refIdx);
  bool CheckConditions(const TPlanRule& rule, int count, int& refIdx);
  void NoteMaskBudget(const TPlanRule& rule);
  bool MatchPlanned(const TPlanRule& rule, int count, int& refIdx);
  bool IsEnabledPlanned(const TPlanRule& rule, bool onlyAlwaysEnabled) const;
  bool ParentTestFor(const TTagBlockCondition* parent, bool strict, const TTagBlockCondition* selfCloseRule) const;
  QStringView TokenView(int index, QString& scratch) const;
  void DetectTag(const TPlanRule& planned, int ident);
  void ApplyBlock(const TPlanRule& rule, int count, int refIdx, int ref, int ident);
  void TakeOpenRange(TTextRange* range);
  void PutOpenRange(TTextRange* range);
  bool SameIdentText(const TTextRange& candidate, int tokenIndex) const;
  void CloseFound(TTextRange* range, int endIdx, int endCondIdx);
  void ReserveTokens();
  void DeferredBlockStep(int k);
  bool RunDeferredBlocks(bool sliced);
  void Finish();
  void StartThread();
  void ThreadFinished(std::unique_ptr<TDerivedRanges> result);
  // A thread's completion, delivered on the user-interface thread.
  void OnThreadDone(const std::shared_ptr<TSyntFinishThread>& thread);
  bool LineBounds(int line, int& start, int& end) const;
  int ReadOnlyBefore(int pos, int limit) const;
  void KeepOldTokens(int kept);
  TTextView CurrentText() const;

  std::vector<std::unique_ptr<TTextRange>> FRanges;
  std::vector<TTextRange*> FOpenRanges;
  std::vector<TLineBreak> FLineBreaks;
  // The old tokens are FOldTokens[FOldFirst...]: when fewer tokens lie
  // before a change than after it, the whole list is kept and only the
  // ones before are copied back.
  std::vector<TSyntToken> FOldTokens;
  size_t FOldFirst = 0;
  // In deferred mode: the pass right after each token has run for the
  // first FTagRecorded tokens, and FTagCancels holds, ascending by token
  // index, the tokens after which a tag-detect rule of the main lexer
  // matched and cancelled the rules behind it, with 1 + that rule's index;
  // the deferred block pass uses this instead of matching those rules a
  // second time. Few tokens have one, so the list stays short where a
  // byte per token would not.
  int FTagRecorded = 0;
  std::vector<std::pair<int, uint8_t>> FTagCancels;
  // Where TagCancelAfter stopped last: the first entry it had not passed.
  mutable size_t FTagCancelCursor = 0;
  uint8_t TagCancelAfter(int token) const;
  void RecordTagCancel(int count, uint8_t cancel);
  std::unique_ptr<TDerivedRanges> FDerived;
  TChangeFixer FChangeFixer;
  std::vector<const TTextRange*> FActiveRanges;
  int FLastCaretPos = -1;
  bool FLastExclusive = false;

  bool FRestart = false;
  bool FInIdle = false;
  bool FAnalysedOnce = false;
  // In deferred mode: the token count the block pass has reached.
  int FDeferredPos = 0;
  // Set while AnalyzeAll forces block analysis to follow every token.
  bool FForceImmediate = false;
  // The text view of the pass that runs now.
  TTextView FText;
  int FTokenCache = 0;
  // The token a block-rule mask ran out of its budget on, -1 for none.
  int FMaskBudgetToken = -1;
  // Reused by the style query painting asks at every style boundary.
  mutable std::vector<TRange*> FFoundScratch;

  // The block rules of the lexers met so far, read once per definition.
  std::vector<std::unique_ptr<TBlockPlan>> FPlans;
  // The plan asked for last: passes ask once or twice per token.
  const TBlockPlan* FLastPlan = nullptr;
  const TSyntAnalyzer* FLastPlanLexer = nullptr;
  std::unique_ptr<QTimer> FTimer;
  std::shared_ptr<TFinishShared> FShared;
  std::shared_ptr<TSyntFinishThread> FThread;
  // Stopped threads still winding down; joined when done or at the end.
  std::vector<std::shared_ptr<TSyntFinishThread>> FStopped;
};

} // namespace zn
