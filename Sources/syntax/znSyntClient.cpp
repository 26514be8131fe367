// Keeping the analysis of a text up to date: invalidation after edits,
// idle analysis in time slices, synchronous analysis for painting, and the
// finish step on a worker thread.
#include "syntax/znSyntClient.h"
#include "syntax/znSyntBlockPlan.h"
#include "syntax/znSyntFinish.h"
#include "platform/znErrors.h"
#include "text/znMemoStrings.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <mutex>

namespace zn {

namespace {

// Work done per idle time slice before the event loop gets its turn: a
// key that arrives during a slice waits for its end, so a slice stays well
// below what a keystroke may cost; the event loop's turn between two
// slices costs microseconds.
constexpr qint64 kSliceNs = 1'000'000;

// Characters per token in the last finished analysis of each lexer, for the
// reserve of the next text; a process meets a few lexers. Keys are only
// compared: a lexer destroyed and another made at its address just starts
// from the older figure.
struct TTokenDensity
{
  const TSyntAnalyzer* Lexer;
  double CharsPerToken;
};
std::vector<TTokenDensity> GDensities;
std::mutex GDensityLock;
constexpr double kDefaultCharsPerToken = 3.0;

double CharsPerToken(const TSyntAnalyzer* lexer)
{
  std::lock_guard<std::mutex> lock(GDensityLock);
  for (const TTokenDensity& d : GDensities)
    if (d.Lexer == lexer)
      return d.CharsPerToken;
  return kDefaultCharsPerToken;
}

// Small texts say little about the density of large ones.
void NoteCharsPerToken(const TSyntAnalyzer* lexer, int length, int tokens)
{
  if (tokens < 4096)
    return;
  const double perToken = std::max(1.0, double(length) / tokens);
  std::lock_guard<std::mutex> lock(GDensityLock);
  for (TTokenDensity& d : GDensities)
    if (d.Lexer == lexer) {
      d.CharsPerToken = perToken;
      return;
    }
  GDensities.push_back({lexer, perToken});
}

} // namespace

TClientSyntAnalyzer::TClientSyntAnalyzer(TSyntAnalyzer* lexer, IznSyntClient* owner, TTextAccessor textAccessor)
  : TParserResults(lexer, owner, std::move(textAccessor)), FTimer(std::make_unique<QTimer>()),
    FShared(std::make_shared<TFinishShared>())
{
  FShared->Client = this;
  FTimer->setSingleShot(true);
  FTimer->setInterval(100);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] { IdleStep(); });
}

TClientSyntAnalyzer::~TClientSyntAnalyzer()
{
  StopThread();
  // Every thread ends before the lists it reads go.
  FStopped.clear();
  FShared->Client = nullptr;
}

TTextView TClientSyntAnalyzer::CurrentText() const
{
  return Lines()->TextView();
}

bool TClientSyntAnalyzer::IsDeferred() const
{
  return !FForceImmediate && Lexer() && Lexer()->IsDeferredBlockAnalysis();
}

bool TClientSyntAnalyzer::TimerActive() const
{
  return FTimer->isActive();
}

// ------------------------------------------------------------ invalidation

void TClientSyntAnalyzer::TextChanged(int pos, int count)
{
  if (pos < 0) {
    Clear();
    return;
  }
  Invalidate(pos);
  FChangeFixer.Add(pos, count);
}

void TClientSyntAnalyzer::Clear()
{
  StopThread();
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    TParserResults::Clear();
    FRanges.clear();
    FOpenRanges.clear();
    FLineBreaks.clear();
    FDerived.reset();
    FChangeFixer.Clear();
    std::vector<TSyntToken>().swap(FOldTokens);
    FOldFirst = 0;
    FTagRecorded = 0;
    FTagCancels.clear();
    FActiveRanges.clear();
    FPlans.clear();
    FLastPlan = nullptr;
    FAnalysedOnce = false;
    FRestart = true;
    FLastPos = 0;
    FDeferredPos = 0;
    FTokenCache = 0;
  }
  RestartTimer();
}

void TClientSyntAnalyzer::Invalidate(int pos)
{
  StopThread();
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FFinished = false;
    FRestart = true;
    FTimer->stop();
    const TSyntMemoStrings* lines = Lines();
    const TSyntAnalyzer* lexer = Lexer();
    int c = 0;
    if (!lexer || lines->TextLength() > lexer->FullRefreshSize()) {
      c = std::max(pos - 1, 0);
      if (lexer && lexer->RestartFromLineStart()) {
        const int lineStart = lines->LineStart(lines->OffsetToCaret(std::min(pos, lines->TextLength())).Y) - 1;
        c = std::max(std::min(c, lineStart), ReadOnlyBefore(pos, c));
      }
    }
    // Regions that start behind the restart point go, and so do those whose
    // start condition lies at it, which the new pass finds again (a region
    // from the text's beginning of a text deleted whole would stay
    // otherwise); closed ones that end behind it open again; either may
    // move the restart point back.
    for (int i = SubLexerRangeCount() - 1; i >= 0; --i) {
      TSubLexerRange& r = FSubLexerRanges[size_t(i)];
      if (r.StartPos > c || r.CondStartPos >= c) {
        c = std::min(c, r.CondStartPos);
        FSubLexerRanges.erase(FSubLexerRanges.begin() + i);
      } else if (!r.IsOpen() && r.CondEndPos > c) {
        c = std::min(c, r.EndPos);
        r.EndPos = r.CondEndPos = -1;
      }
    }
    const int kept = int(std::lower_bound(FTokens.begin(), FTokens.end(), c, [](const TSyntToken& t, int p) { return t.EndPos <= p; })
                         - FTokens.begin());
    if (OldTokenCount() == 0)
      KeepOldTokens(kept);
    CutTokens(kept);
    FLastPos = 0;
    const int d = TokenCount();
    FTagRecorded = std::min(FTagRecorded, d);
    FTagCancels.erase(std::lower_bound(FTagCancels.begin(), FTagCancels.end(), std::pair<int, uint8_t>(d, 0)),
                      FTagCancels.end());
    FDeferredPos = std::min(FDeferredPos, d);
    FTokenCache = 0;

    auto beyond = [d](const TTextRange* r) { return r->StartCondIdx >= d || r->StartIdx >= d; };
    auto endBeyond = [d](const TTextRange* r) { return r->IsClosed() && (r->EndCondIdx >= d || r->EndIdx >= d); };
    FOpenRanges.erase(std::remove_if(FOpenRanges.begin(), FOpenRanges.end(),
                                     [&](const TTextRange* r) { return beyond(r) || endBeyond(r); }),
                      FOpenRanges.end());
    for (int i = RangeCount() - 1; i >= 0; --i) {
      TTextRange* r = FRanges[size_t(i)].get();
      if (beyond(r)) {
        FRanges.erase(FRanges.begin() + i);
      } else if (r->EndCondIdx >= d || r->EndIdx >= d) {
        r->EndIdx = r->EndCondIdx = -1;
        PutOpenRange(r);
      }
    }
    FLineBreaks.erase(std::remove_if(FLineBreaks.begin(), FLineBreaks.end(), [d](const TLineBreak& b) { return b.TokenIndex >= d; }),
                      FLineBreaks.end());
    RestoreParserState();
  }
  RestartTimer();
}

// The tokens from index kept on become the old tokens, copying the fewer
// of the two parts: a first key at the top of a large text would copy
// millions otherwise.
void TClientSyntAnalyzer::KeepOldTokens(int kept)
{
  const size_t k = size_t(kept);
  if (k >= FTokens.size() - k) {
    FOldTokens.assign(FTokens.begin() + kept, FTokens.end());
    FOldFirst = 0;
    return;
  }
  std::vector<TSyntToken> before;
  // The pass appends to it what it appended before.
  before.reserve(FTokens.capacity());
  before.assign(FTokens.begin(), FTokens.begin() + kept);
  FOldTokens.swap(FTokens);
  FTokens.swap(before);
  FOldFirst = k;
}

// The end of the last token that ends by limit and whose pass read only
// text before the change at pos (0-based), or -1: up to there a new pass
// would find the same tokens, so a long line need not be read again from
// its start. Reading is a running maximum, so the tokens that qualify
// form a prefix of the list.
int TClientSyntAnalyzer::ReadOnlyBefore(int pos, int limit) const
{
  // Positions read are 1-based: position r holds offset r - 1.
  const auto end = std::lower_bound(FTokens.begin(), FTokens.end(), limit,
                                    [](const TSyntToken& t, int p) { return t.EndPos <= p; });
  int lo = 0, hi = int(end - FTokens.begin());
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (ReadUpTo(mid) <= pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo > 0 && ReadUpTo(lo - 1) <= pos ? FTokens[size_t(lo - 1)].EndPos : -1;
}

// ------------------------------------------------------------ running the pass

void TClientSyntAnalyzer::RestartTimer()
{
  if (FFinished || !Lexer())
    return;
  FTimer->stop();
  FTimer->setInterval(int(FAnalysedOnce ? Lexer()->IdleAppendDelay() : Lexer()->IdleAppendDelayInit()));
  FTimer->start();
}

void TClientSyntAnalyzer::DeferredBlockStep(int k)
{
  const TRuleCollectionItem* rule = Tags(k - 1).Rule;
  TSyntAnalyzer* main = Lexer();
  // Most tokens come from the main lexer's own rules: two pointer tests
  // instead of a cast up the ownership chain.
  const bool own = rule && main
                   && (rule->Collection() == main->TokenRules() || rule->Collection() == main->BlockRules());
  TSyntAnalyzer* owner = own ? main : rule ? rule->SyntOwner() : nullptr;
  const bool inSub = owner && owner != main;
  BlockPass(main, k, inSub);
  if (inSub)
    BlockPass(owner, k, false);
}

// The block pass behind the token pass; with sliced, stops when the time
// slice is used up and answers false.
bool TClientSyntAnalyzer::RunDeferredBlocks(bool sliced)
{
  QElapsedTimer clock;
  clock.start();
  while (FDeferredPos < TokenCount()) {
    DeferredBlockStep(FDeferredPos + 1);
    if (FBudgetRule) {
      // A block rule ran out of its budget: the blocks end here.
      int end = 0;
      StopAtBudget(FText, end);
      FDeferredPos = TokenCount();
      break;
    }
    if (sliced && (FRestart || clock.nsecsElapsed() > kSliceNs))
      return false;
  }
  return true;
}

bool TClientSyntAnalyzer::IdleStep()
{
  if (FInIdle || !Lexer())
    return false;
  FTimer->stop();
  FRestart = false;
  FInIdle = true;
  FText = CurrentText();
  ReserveTokens();
  QElapsedTimer clock;
  clock.start();
  bool more = false;
  try {
    while (!FRestart && !FFinished) {
      if (clock.nsecsElapsed() > kSliceNs) {
        more = true;
        break;
      }
      int pos = NextParsePos();
      if (!NextToken(FText, pos))
        continue;
      if (IsDeferred() && !RunDeferredBlocks(true)) {
        more = !FRestart;
        break;
      }
      Finish();
    }
  } catch (const std::exception&) {
    // A failing step ends; the next change restarts analysis.
    more = false;
  }
  FInIdle = false;
  DropEventText();
  if (more) {
    FTimer->setInterval(0);
    FTimer->start();
  }
  return more;
}

// A pass that starts on an empty list reserves from the density the lexer
// showed in its last finished analysis (a token per three characters before
// that, denser than most source text), with a quarter to spare, so the list
// does not grow by copying. The reserve is address space: pages of it that
// no token reaches are never touched, so an estimate on the high side costs
// no memory and nothing is given back by copying later.
void TClientSyntAnalyzer::ReserveTokens()
{
  if (!FTokens.empty() || FTokens.capacity() != 0)
    return;
  const size_t length = size_t(Lines()->TextLength());
  const double perToken = CharsPerToken(Lexer());
  // A token covers at least one character.
  const size_t count = std::min(length + 1, size_t(double(length) / perToken * 1.25) + 64);
  FTokens.reserve(count);
  // Reserved with the tokens: grown by doubling, its copies would stand
  // beside the finished token array at the end of a large text.
  FTokenReach.Reserve(count);
}

void TClientSyntAnalyzer::AnalyzeUpTo(int pos)
{
  if (FFinished || !Lexer() || Lines()->TextLength() == 0)
    return;
  FText = CurrentText();
  ReserveTokens();
  bool atEnd = false;
  while (NextParsePos() <= pos + 2) {
    int p = NextParsePos();
    if (NextToken(FText, p)) {
      atEnd = true;
      break;
    }
  }
  DropEventText();
  if (!atEnd)
    return;
  if (!IsDeferred())
    Finish();
  else if (!FInIdle)
    RestartTimer();
}

void TClientSyntAnalyzer::AnalyzeForPaint(int pos)
{
  if (OldTokenCount() > 0) {
    const int b = FChangeFixer.OldToCur(FOldTokens[FOldFirst].StartPos);
    const int c = std::max(FChangeFixer.ChangedEnd(), b);
    if (c > 0 && c < pos)
      pos = c;
  }
  AnalyzeUpTo(pos);
}

int TClientSyntAnalyzer::TokenIndexAt(int pos)
{
  AnalyzeUpTo(pos);
  auto it = std::upper_bound(FTokens.begin(), FTokens.end(), pos, [](int p, const TSyntToken& t) { return p < t.StartPos; });
  if (it == FTokens.begin())
    return -1;
  --it;
  return pos < it->EndPos ? int(it - FTokens.begin()) : -1;
}

void TClientSyntAnalyzer::AnalyzeAll(bool restart)
{
  if (!restart) {
    AnalyzeUpTo(Lines()->TextLength());
    return;
  }
  Clear();
  FForceImmediate = true;
  FText = CurrentText();
  ReserveTokens();
  int pos = NextParsePos();
  while (!NextToken(FText, pos))
    pos = NextParsePos();
  DropEventText();
  Finish();
  FForceImmediate = false;
}

void TClientSyntAnalyzer::CompleteAnalysis()
{
  AnalyzeUpTo(Lines()->TextLength());
  if (!FFinished && Lexer()) {
    if (IsDeferred()) {
      FText = CurrentText();
      RunDeferredBlocks(false);
      DropEventText();
    }
    FRestart = true;
    Finish();
  }
}

void TClientSyntAnalyzer::Finish()
{
  if (FFinished)
    return;
  FFinished = true;
  FTimer->stop();
  const int length = Lines()->TextLength();
  for (TSubLexerRange& r : FSubLexerRanges)
    if (r.IsOpen() && r.Rule->ToTextEnd())
      r.EndPos = r.CondEndPos = length;
  CloseAtRegionEnd(0);
  FAnalysedOnce = true;
  NoteCharsPerToken(Lexer(), length, TokenCount());
  StartThread();
}

// ------------------------------------------------------------ finish thread

void TClientSyntAnalyzer::StartThread()
{
  FThread = TSyntFinishThread::Start(FShared, this, Lines()->TextLength());
}

void TClientSyntAnalyzer::StopThread()
{
  FStopped.erase(std::remove_if(FStopped.begin(), FStopped.end(), [](const auto& t) { return t->Done(); }), FStopped.end());
  if (!FThread)
    return;
  FThread->Terminate();
  FStopped.push_back(std::move(FThread));
}

void TClientSyntAnalyzer::WaitForFinish()
{
  if (!FThread)
    return;
  std::shared_ptr<TSyntFinishThread> thread = FThread;
  thread->WaitDone();
  if (FThread == thread)
    ThreadFinished(thread->TakeResult());
}

void TClientSyntAnalyzer::OnThreadDone(const std::shared_ptr<TSyntFinishThread>& thread)
{
  if (FThread == thread)
    ThreadFinished(thread->TakeResult());
}

void TClientSyntAnalyzer::ThreadFinished(std::unique_ptr<TDerivedRanges> result)
{
  std::shared_ptr<TSyntFinishThread> done;
  {
    std::lock_guard<std::mutex> lock(FShared->Lock);
    FChangeFixer.Clear();
    std::vector<TSyntToken>().swap(FOldTokens);
    FOldFirst = 0;
    FDerived = std::move(result);
    // Joined when this function returns, outside the lock.
    done = std::move(FThread);
  }
  FActiveRanges.clear();
  if (FLastCaretPos >= 0)
    UpdateActiveRanges(FLastCaretPos, FLastExclusive);
  if (Owner())
    Owner()->Finished();
}

// ------------------------------------------------------------ change fixer

namespace {

// Up to this many changes the walk through them is as cheap as a search.
constexpr int kWalkedChanges = 8;

// One change as a map of positions: below Lo unchanged, [Lo, Hi) to
// Value, from Hi on shifted by Shift.
struct TStep
{
  int64_t Lo, Hi, Value, Shift;
  int64_t operator()(int64_t pos) const { return pos < Lo ? pos : pos < Hi ? Value : pos + Shift; }
};

// Composes step after the map pieces (step applied to their results).
std::vector<TChangeFixer::TPiece> Compose(const std::vector<TChangeFixer::TPiece>& pieces, const TStep& step)
{
  std::vector<TChangeFixer::TPiece> out;
  out.reserve(pieces.size() + 2);
  // Neighbours that map alike become one piece.
  const auto add = [&out](int64_t start, bool constant, int64_t value) {
    Q_ASSERT(out.empty() || out.back().Start < start);
    if (!out.empty() && out.back().Constant == constant && out.back().Value == value)
      return;
    out.push_back({start, constant, value});
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TChangeFixer::TPiece& p = pieces[i];
    if (p.Constant) {
      add(p.Start, true, step(p.Value));
      continue;
    }
    // pos + Value for pos in [Start, end): below lo the step keeps it,
    // in [lo, hi) it goes to the step's value, from hi on it shifts.
    const int64_t end = i + 1 < pieces.size() ? pieces[i + 1].Start : INT64_MAX;
    const int64_t lo = step.Lo - p.Value, hi = step.Hi - p.Value;
    if (p.Start < std::min(end, lo))
      add(p.Start, false, p.Value);
    if (std::max(p.Start, lo) < std::min(end, hi))
      add(std::max(p.Start, lo), true, step.Value);
    if (std::max(p.Start, hi) < end)
      add(std::max(p.Start, hi), false, p.Value + step.Shift);
  }
  return out;
}

int64_t Apply(const std::vector<TChangeFixer::TPiece>& pieces, int64_t pos)
{
  auto it = std::upper_bound(pieces.begin(), pieces.end(), pos, [](int64_t p, const TChangeFixer::TPiece& x) { return p < x.Start; });
  Q_ASSERT(it != pieces.begin());
  --it;
  return it->Constant ? it->Value : pos + it->Value;
}

TStep OldToCurStep(const TTextChangeInfo& c)
{
  return c.Count > 0 ? TStep{c.Pos, c.Pos, 0, c.Count} : TStep{c.Pos, c.Pos - c.Count, c.Pos, c.Count};
}

TStep CurToOldStep(const TTextChangeInfo& c)
{
  return c.Count > 0 ? TStep{c.Pos + 1, c.Pos + c.Count, c.Pos, -c.Count} : TStep{c.Pos + 1, c.Pos + 1, 0, -c.Count};
}

} // namespace

void TChangeFixer::BuildMaps() const
{
  FOldToCur.assign(1, {INT64_MIN, false, 0});
  FCurToOld.assign(1, {INT64_MIN, false, 0});
  for (const TTextChangeInfo& c : FChanges)
    FOldToCur = Compose(FOldToCur, OldToCurStep(c));
  for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it)
    FCurToOld = Compose(FCurToOld, CurToOldStep(*it));
  FMapsValid = true;
}

int TChangeFixer::Map(bool toCur, int pos) const
{
  if (Count() > kWalkedChanges) {
    if (!FMapsValid)
      BuildMaps();
    return int(Apply(toCur ? FOldToCur : FCurToOld, pos));
  }
  int64_t p = pos;
  if (toCur)
    for (const TTextChangeInfo& c : FChanges)
      p = OldToCurStep(c)(p);
  else
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it)
      p = CurToOldStep(*it)(p);
  return int(p);
}

int TChangeFixer::ChangedEnd() const
{
  int end = 0;
  for (const TTextChangeInfo& c : FChanges) {
    if (end >= c.Pos)
      end = (c.Count < 0 && end < c.Pos - c.Count) ? c.Pos : end + c.Count;
    end = std::max(end, c.Count > 0 ? c.Pos + c.Count : c.Pos);
  }
  return end;
}

} // namespace zn
