/*
 * Turns tokens, sub-lexer ranges, text ranges and line breaks into the sorted-out collections that
 * painting and folding query, on a thread of its own. Start launches Run, which builds under
 * shared->Lock, stores the result under FDoneLock, wakes waiters and queues OnThreadDone to the
 * application's thread. A raised stop flag makes the build return null, and nothing is then stored
 * or queued.
 */
#include "syntax/znSyntFinish.h"
#include "syntax/znSyntClient.h"
#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

namespace zn {

namespace {

// Conditions that name tokens (rather than skip or exclude them).
int NamingConditions(const TTagBlockCondition* rule)
{
  if (!rule)
    return 1;
  int n = 0;
  const TConditionCollection* conds = rule->ConditionList();
  for (int i = 0; i < conds->Count(); ++i) {
    const TTagConditionType t = conds->Items(i)->CondType();
    n += t == tcEqual || t == tcMask || t == tcStrictMask;
  }
  return std::max(n, 1);
}

// Good for one Build, which gives Out away. It reads the client's lists by reference, so they must
// not change while it runs.
class TDerivedBuilder
{
public:
  TDerivedBuilder(TClientSyntAnalyzer& client, int textLength, const std::atomic<bool>& stop)
    : C(client), Length(textLength), Stop(stop), Out(std::make_unique<TDerivedRanges>()) {}

  std::unique_ptr<TDerivedRanges> Build();

private:
  bool Valid(int idx) const { return idx >= 0 && idx < C.TokenCount(); }
  int StartOf(int idx) const { return C.Tags(idx).StartPos; }
  int EndOf(int idx) const { return C.Tags(idx).EndPos; }
  void Regions();
  void Staple(TTextRange* r);
  void Collapsible(TTextRange* r, int index);
  void Dynamic(TTextRange* r);
  void AddZone(int s, int e, const TTextRange* r);
  void AddStyled(int s, int e, const TTextRange* r, uint8_t flags, bool linked);

  TClientSyntAnalyzer& C;
  int Length;
  const std::atomic<bool>& Stop;
  std::unique_ptr<TDerivedRanges> Out;
};

void TDerivedBuilder::Regions()
{
  for (int i = C.SubLexerRangeCount() - 1; i >= 0 && !Stop; --i) {
    const TSubLexerRange& g = C.SubLexerRanges(i);
    if (TSyntaxFormat* style = g.Rule->Style()) {
      // A negative EndPos marks a range still open, which then reaches the end of the text.
      const int end = g.EndPos < 0 ? Length : g.EndPos;
      if (end > g.StartPos)
        Out->Styled.Add(std::make_unique<TStyledRange>(g.StartPos, end, style, srfSubLexer, nullptr));
    }
  }
}

void TDerivedBuilder::Staple(TTextRange* r)
{
  int s = r->StartIdx, e = r->EndIdx;
  TSyntAnalyzer* owner = r->Rule->SyntOwner();
  // The handler gets the local indices, so they are validated after it; an end of -1 drops the
  // staple. Under Run it executes on the worker with shared->Lock held, so a handler that takes
  // that lock would deadlock.
  if (owner && owner->OnGetStapleRange)
    owner->OnGetStapleRange(&C, r, s, e);
  if (e != -1 && Valid(s) && Valid(e) && EndOf(e) > StartOf(s))
    Out->Staples.Add(std::make_unique<TBlockStaple>(StartOf(s), EndOf(e), r->Rule));
}

void TDerivedBuilder::Collapsible(TTextRange* r, int index)
{
  int s = r->StartIdx, e = r->EndIdx;
  TSyntAnalyzer* owner = r->Rule->SyntOwner();
  if (owner && owner->OnGetCollapseRange)
    owner->OnGetCollapseRange(&C, r, s, e);
  // The position of the range in the client's list is stored instead of a pointer;
  // RangeStartingOnLine and RangeAtPos look it up again.
  if (e != -1 && Valid(s) && Valid(e) && EndOf(e) > StartOf(s))
    Out->Collapsible.Add(std::make_unique<TCollapsibleRange>(StartOf(s), EndOf(e), index));
}

void TDerivedBuilder::AddStyled(int s, int e, const TTextRange* r, uint8_t flags, bool linked)
{
  if (e > s)
    Out->Styled.Add(std::make_unique<TStyledRange>(s, e, r->Rule->Style(), flags, linked ? r : nullptr));
}

void TDerivedBuilder::AddZone(int s, int e, const TTextRange* r)
{
  // The rule is recorded only when it selects the innermost block; UpdateActiveRanges then keeps
  // just the last matching zone of that rule.
  if (e > s)
    Out->Zones.Add(std::make_unique<TDynoRange>(s, e, r, r->Rule->DynSelectMin() ? r->Rule : nullptr));
}

// Adds the styled spans of one block and, when they depend on the caret, the zones that activate
// it. An unclosed block can still style its opening tokens, but nothing that needs an end.
void TDerivedBuilder::Dynamic(TTextRange* r)
{
  const TTagBlockCondition* rule = r->Rule;
  const int s = r->StartIdx, e = r->EndIdx;
  const bool closed = e != -1 && Valid(e);
  if (!Valid(s))
    return;
  const bool linked = rule->HighlightPos() != cpAny;
  uint8_t flags = 0;
  if (rule->Highlight())
    flags |= srfHighlight;
  if (rule->HighlightPos() == cpOutOfRange)
    flags |= srfOutOfRange;
  if (rule->InvertColors())
    flags |= srfInvertColors;
  bool produced = false;
  auto add = [&](int a, int b) {
    if (b > a) {
      AddStyled(a, b, r, flags, linked);
      produced = true;
    }
  };
  switch (rule->DynHighlight()) {
  case dhBound:
    add(StartOf(s), EndOf(s));
    if (closed)
      add(StartOf(e), EndOf(e));
    break;
  case dhRangeNoBound:
    if (closed)
      add(EndOf(s), StartOf(e));
    break;
  case dhRange:
    if (closed)
      add(StartOf(s), EndOf(e));
    break;
  case dhFullBound: {
    const int n = NamingConditions(rule);
    // With two naming conditions and s = 7, last is token 8. At the closing side the count runs
    // backwards: m = 2 and e = 12 start at token 11.
    const int last = std::min(s + n, C.TokenCount()) - 1;
    if (Valid(last))
      add(StartOf(s), EndOf(last));
    if (closed) {
      const int m = NamingConditions(rule->BlockEndRule());
      add(StartOf(std::max(e - m + 1, 0)), EndOf(e));
    }
    break;
  }
  case dhNone:
    break;
  }
  // Zones serve only to switch linked spans, so a block with no span or no link needs none.
  if (!produced || !linked)
    return;
  switch (rule->HighlightPos()) {
  case cpBound:
    AddZone(StartOf(s), StartOf(s) + 1, r);
    if (closed)
      AddZone(EndOf(e), EndOf(e) + 1, r);
    break;
  case cpBoundTag:
    AddZone(StartOf(s), EndOf(s), r);
    if (closed)
      AddZone(StartOf(e), EndOf(e), r);
    break;
  case cpRange:
  // Both cases use the same zone; srfOutOfRange makes Shown reverse its effect.
  case cpOutOfRange:
    if (closed)
      AddZone(StartOf(s), EndOf(e), r);
    break;
  case cpBoundTagBegin:
    AddZone(StartOf(s), StartOf(s) + 1, r);
    if (closed)
      AddZone(StartOf(e), StartOf(e) + 1, r);
    break;
  case cpAny:
    break;
  }
}

std::unique_ptr<TDerivedRanges> TDerivedBuilder::Build()
{
  Regions();
  const int n = C.RangeCount();
  for (int i = 0; i < n; ++i) {
    if (Stop)
      return nullptr;
    TTextRange* r = C.Ranges(i);
    if (!r->Rule)
      continue;
    if (r->IsClosed() && r->Rule->DrawStaple())
      Staple(r);
    if (r->IsClosed() && !r->Rule->NotCollapsed())
      Collapsible(r, i);
    if (r->Rule->Style() && r->Rule->DynHighlight() != dhNone)
      Dynamic(r);
  }
  for (int i = 0; i < C.LineBreakCount(); ++i) {
    if (Stop)
      return nullptr;
    const TLineBreak& b = C.LineBreaks(i);
    if (Valid(b.TokenIndex) && EndOf(b.TokenIndex) > StartOf(b.TokenIndex))
      Out->LineBreaks.Add(std::make_unique<TLineBreakRange>(StartOf(b.TokenIndex), EndOf(b.TokenIndex), b.Rule));
  }
  // Regions leaves its loop quietly when stopped, so with no ranges or line breaks to follow, this
  // test is what keeps a partial result from being returned.
  if (Stop)
    return nullptr;
  return std::move(Out);
}

} // namespace

std::unique_ptr<TDerivedRanges> BuildDerivedRanges(TClientSyntAnalyzer& client, int textLength, const std::atomic<bool>& stop)
{
  return TDerivedBuilder(client, textLength, stop).Build();
}

std::shared_ptr<TSyntFinishThread> TSyntFinishThread::Start(std::shared_ptr<TFinishShared> shared, TClientSyntAnalyzer* client, int textLength)
{
  auto thread = std::make_shared<TSyntFinishThread>();
  TSyntFinishThread* raw = thread.get();
  // The lambda holds a raw pointer on purpose: with a shared one the last reference could be
  // dropped on the worker, whose destructor would then join itself. The joining destructor keeps
  // raw valid for the whole run.
  raw->FThread = std::thread([raw, shared, client, textLength] { raw->Run(shared, client, textLength); });
  return thread;
}

TSyntFinishThread::~TSyntFinishThread()
{
  // Raised before the join, or the wait would last for the full build. The last reference must not
  // be dropped while holding shared->Lock, since Run may be waiting for it.
  FTerminated = true;
  if (FThread.joinable())
    FThread.join();
}

bool TSyntFinishThread::Done()
{
  std::lock_guard<std::mutex> lock(FDoneLock);
  return FDone;
}

void TSyntFinishThread::Run(std::shared_ptr<TFinishShared> shared, TClientSyntAnalyzer* client, int textLength)
{
  std::unique_ptr<TDerivedRanges> result;
  {
    std::lock_guard<std::mutex> lock(shared->Lock);
    // Tested only once the lock is held, because the client may have terminated this thread while
    // it waited, and client must not be touched after that.
    if (!FTerminated)
      result = BuildDerivedRanges(*client, textLength, FTerminated);
  }
  const bool completed = result && !FTerminated;
  {
    std::lock_guard<std::mutex> lock(FDoneLock);
    if (completed)
      FResult = std::move(result);
    // Set for a stopped run too, so WaitDone returns in either case.
    FDone = true;
  }
  FDoneCv.notify_all();
  QCoreApplication* app = QCoreApplication::instance();
  if (!completed || !app)
    return;
  std::weak_ptr<TFinishShared> weakShared = shared;
  // Only the client may still hold the thread; a forgotten one expires.
  std::weak_ptr<TSyntFinishThread> weakThread = weak_from_this();
  QMetaObject::invokeMethod(app, [weakShared, weakThread] {
    std::shared_ptr<TFinishShared> s = weakShared.lock();
    // Holding t keeps the thread object alive through OnThreadDone even if the client drops its
    // own reference there.
    std::shared_ptr<TSyntFinishThread> t = weakThread.lock();
    if (s && t && s->Client)
      s->Client->OnThreadDone(t);
  }, Qt::QueuedConnection);
}

void TSyntFinishThread::WaitDone()
{
  std::unique_lock<std::mutex> lock(FDoneLock);
  FDoneCv.wait(lock, [this] { return FDone; });
}

// Moves the result out, so a second call gives null. After WaitDone and an early take, the queued
// OnThreadDone can still arrive and find nothing left.
std::unique_ptr<TDerivedRanges> TSyntFinishThread::TakeResult()
{
  std::lock_guard<std::mutex> lock(FDoneLock);
  return std::move(FResult);
}

} // namespace zn
