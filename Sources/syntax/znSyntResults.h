#pragma once
// The per-text results of the token pass (tokens, sub-lexer regions, rule
// states) and the pass itself, plus the interfaces through which a text
// source talks to the editors that show it.
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntTokens.h"
#include "text/znTextView.h"
#include "platform/znPersistent.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zn {

class TSyntMemoStrings;

// A token rule's switches as the token pass tests them at every position,
// read once with the index (a change of the definition clears it).
struct TIndexedTokenRule
{
  TTokenRule* Rule;
  quint32 StatesPresent;
  quint32 StatesAbsent;
  bool Enabled;
  bool AlwaysEnabled;
  // No parent block and no column bounds: whether the rule is tried
  // follows from the fields above alone.
  bool Plain;
  // The kind of the tokens the rule makes (the rule with its TokenType).
  uint32_t Kind;
};

// The token rules of one lexer indexed by the code unit a match can begin
// with, so that a position tries only the rules that can match there, in
// their order. Up to 64 rules are indexed; a lexer with more tries all.
struct TTokenRuleIndex
{
  const TSyntAnalyzer* Lexer = nullptr;
  std::vector<TIndexedTokenRule> Rules;
  bool Indexed = false;
  uint64_t ForUnit[256] = {};
  uint64_t ForHigh = 0;
  // Rules with no usable first-unit set, or with a match event.
  uint64_t Always = 0;
  // Rules whose set depends on character classes.
  uint64_t ClassBased = 0;
};

// Told about style changes and finished analyses of a text.
class IznSyntClient
{
public:
  // Styles changed: repaint.
  virtual void FormatChanged() = 0;
  // A new set of derived ranges is ready.
  virtual void Finished() = 0;

protected:
  ~IznSyntClient() = default;
};

// Told about every change of a text, with the arguments of the buffer's
// change notification (Pos -1: the whole text changed).
class ITextChangeClient
{
public:
  virtual void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) = 0;

protected:
  ~ITextChangeClient() = default;
};

// A region handed to a sub-lexer. [StartPos, EndPos) is what the sub-lexer
// reads; CondStartPos and CondEndPos bound the start and end matches around
// it. EndPos and CondEndPos are -1 while the region is open.
struct TSubLexerRange : TRange
{
  TSubLexerRange(TSubAnalyzerRule* rule, int condStartPos, int startPos)
    : TRange(startPos, -1), Rule(rule), CondStartPos(condStartPos) {}
  bool IsOpen() const { return EndPos == -1; }

  TSubAnalyzerRule* Rule;
  int CondStartPos;
  int CondEndPos = -1;
};

// After token TokenIndex (and the block rules it triggered), the rule
// states had the value State.
struct TParserStateRecord
{
  int TokenIndex;
  quint32 State;
};

// Shows an error once control is back in the event loop: the error box
// runs its own event loop, which must not run inside an analysis pass.
void ReportLater(const QString& message);

// One number per token, stored in a byte: texts hold millions of tokens
// and nearly every number is either below 254 or the "unknown" mark
// 0xFFFF. The few others sit in a side list ordered by token index, so
// every value reads back exactly.
//
// Invariant: FWide holds one entry per kWide byte of FSmall, in the same
// order, and each entry's Index is the position of its byte.
class TTokenReachList
{
public:
  size_t Size() const { return FSmall.size(); }
  void Reserve(size_t count) { FSmall.reserve(count); }
  void Append(uint16_t value);
  uint16_t At(size_t index) const;
  // Keeps the first count values (a longer count appends zeros).
  void Truncate(size_t count);
  void Clear();

private:
  static constexpr uint16_t kUnknown = 0xFFFF;
  static constexpr uint8_t kUnknownByte = 0xFF;
  static constexpr uint8_t kWide = 0xFE;
  struct TWide
  {
    uint32_t Index;
    uint16_t Value;
  };
  std::vector<uint8_t> FSmall;
  std::vector<TWide> FWide;
};

class TParserResults : public ISyntAnalyzerClient, public ISyntTokenList
{
public:
  using TTextAccessor = std::function<TSyntMemoStrings*()>;

  // Raises Exception "Source procedure not passed from syntax server" when
  // textAccessor is empty or answers no buffer.
  TParserResults(TSyntAnalyzer* lexer, IznSyntClient* owner, TTextAccessor textAccessor);
  TParserResults(const TParserResults&) = delete;
  TParserResults& operator=(const TParserResults&) = delete;
  virtual ~TParserResults();

  TSyntAnalyzer* Lexer() const { return FLexer.Get(); }
  IznSyntClient* Owner() const { return FOwner; }
  TSyntMemoStrings* Lines() const { return FTextAccessor(); }

  // -- ISyntTokenList
  int TokenCount() const override { return int(FTokens.size()); }
  const TSyntToken& Tags(int index) const override { return FTokens.at(size_t(index)); }
  QString TokenText(int index) const override;
  int TokenType(int index) const { return Tags(index).TokenType; }

  int SubLexerRangeCount() const { return int(FSubLexerRanges.size()); }
  const TSubLexerRange& SubLexerRanges(int index) const { return FSubLexerRanges.at(size_t(index)); }

  quint32 State() const { return FState; }
  const std::vector<TParserStateRecord>& StateRecords() const { return FStateRecords; }
  int LastPos() const { return FLastPos; }
  bool IsFinished() const { return FFinished; }

  // -- the token pass (positions 1-based)
  bool IsEnabled(const TRuleCollectionItem* rule, bool onlyAlwaysEnabled) const;
  void ApplyStates(const TRuleCollectionItem* rule);
  std::optional<TSyntToken> ParseToken(TSyntAnalyzer* lexer, const TTextView& text, bool onlyAlwaysEnabled, int pos);
  // One step at pos (in/out); answers whether the end of the text was reached.
  bool NextToken(const TTextView& text, int& pos);
  void RecordParserState();
  void RestoreParserState();
  int NextParsePos() const;
  // The furthest 1-based position the pass had read from the text's start
  // up to and including token index (INT_MAX: unknown): the tokens up to
  // there stay what a new pass would give while the text before that
  // position is unchanged.
  int ReadUpTo(int index) const;
  // Cuts the tokens back to count and the pass's reading with them.
  void CutTokens(int count);
  // Drops everything and cuts the whole buffer into tokens; the client
  // analyzer runs its complete analysis instead.
  virtual void Analyze();

  // -- ISyntAnalyzerClient
  void Clear() override;
  void RestartTimer() override {}
  void FormatChanged() override;

protected:
  // The block-structure test of a rule that names a parent block; without
  // block analysis no block is ever open, so only rules without one pass.
  virtual bool ParentTest(const TRuleCollectionItem* rule) const { return rule->Block() == nullptr; }
  // Runs after token index was appended; active is the lexer that read it.
  virtual void TokenAdded(int /*index*/, TSyntAnalyzer* /*active*/) {}
  // Runs when a region closes; its blocks start at token firstToken.
  virtual void RegionClosed(int /*firstToken*/) {}

private:
  TSyntAnalyzer* CheckRegionEnd(const TTextView& text, int pos);
  bool CheckRegionStart(TSyntAnalyzer* lexer, const TTextView& text, int pos, bool onlyAlwaysEnabled);
  bool StartRegion(TSyntAnalyzer* active, const TTextView& text, int pos);
  int SkipSpaces(TSyntAnalyzer* lexer, const TTextView& text, int pos);
  int FirstTokenAt(int pos) const;
  void CutAtRegionStart(TSyntToken& token) const;

protected:
  const QString& EventText(const TTextView& text);
  void DropEventText() { FEventText = QString(); FEventView = {}; }
  // Asked at every token: the index used last answers without a search.
  const TTokenRuleIndex& RuleIndexFor(const TSyntAnalyzer* lexer)
  {
    return FLastRuleIndex && FLastRuleIndex->Lexer == lexer ? *FLastRuleIndex : FindRuleIndex(lexer);
  }
  const TTokenRuleIndex& FindRuleIndex(const TSyntAnalyzer* lexer);
  bool TryTokenRule(const TIndexedTokenRule& entry, const TTextView& text, bool onlyAlwaysEnabled, int pos, int& column, int& length);
  void NoteBudget(const TRuleCollectionItem* rule, int pos);
  void NoteRead(int reach) { FReadTo = reach > FReadTo ? reach : FReadTo; }
  void AppendToken(const TSyntToken& token);
  void StopAtBudget(const TTextView& text, int& pos);

  // Cleared when the lexer is destroyed, which then no longer needs to be
  // told that these results go.
  TComponentRef<TSyntAnalyzer> FLexer;
  IznSyntClient* FOwner;
  TTextAccessor FTextAccessor;
  // Ascending by StartPos, not overlapping: the pass only appends.
  std::vector<TSyntToken> FTokens;
  // Beside each token, ReadUpTo(index) less the token's end, 0xFFFF for
  // unknown or farther.
  TTokenReachList FTokenReach;
  // The furthest position the running pass has read (ReadUpTo's measure).
  int FReadTo = 0;
  // In order of creation; only the newest regions may be open.
  std::vector<TSubLexerRange> FSubLexerRanges;
  quint32 FState = 0;
  // Ascending by TokenIndex; neighbouring records differ in State.
  std::vector<TParserStateRecord> FStateRecords;
  int FLastPos = 1;
  bool FFinished = false;
  // A rule whose expression ran out of its step budget at FBudgetPos during
  // this step: the pass ends there instead of paying the budget again at
  // every following position. Reported once per analysis.
  const TRuleCollectionItem* FBudgetRule = nullptr;
  int FBudgetPos = 0;
  bool FBudgetReported = false;
  // The buffer's characters without a copy, for the lexers' events, which
  // take a string; valid while one pass runs.
  QString FEventText;
  TTextView FEventView;
  std::vector<std::unique_ptr<TTokenRuleIndex>> FRuleIndexes;
  const TTokenRuleIndex* FLastRuleIndex = nullptr;
};

} // namespace zn
