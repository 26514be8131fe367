/*
 * Cuts a text into tokens for a lexer while keeping track of rule states, sub-lexer regions and
 * how far the rules have read. Analyze repeats NextToken, which closes and opens regions, skips
 * spaces, tries the token rules, and then appends the token and records the state. Tokens, their
 * reaches and the state records belong together by token index, so CutTokens has to be followed by
 * RestoreParserState. A rule that runs out of its matching budget ends the pass through
 * FBudgetRule. Positions passed as pos are mostly 1-based, while tokens and regions store 0-based
 * starts and exclusive ends.
 */
#include "syntax/znSyntResults.h"
#include "platform/znErrors.h"
#include "platform/znException.h"
#include <QCoreApplication>
#include <QTimer>
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <algorithm>

namespace zn {

TParserResults::TParserResults(TSyntAnalyzer* lexer, IznSyntClient* owner, TTextAccessor textAccessor)
  : FOwner(owner), FTextAccessor(std::move(textAccessor))
{
  // Checked before AddClient: a constructor that throws runs no destructor, so the lexer would
  // keep a client that no longer exists.
  if (!FTextAccessor || !FTextAccessor())
    throw Exception(QStringLiteral("Source procedure not passed from syntax server"));
  FLexer.Set(lexer);
  if (lexer)
    lexer->AddClient(this);
}

TParserResults::~TParserResults()
{
  if (FLexer)
    FLexer->RemoveClient(this);
}

QString TParserResults::TokenText(int index) const
{
  const TSyntToken& t = Tags(index);
  return Lines()->TextView().Mid(t.StartPos, t.EndPos - t.StartPos);
}

void ReportLater(const QString& message)
{
  // With an application the box opens from the event loop, outside the call that found the
  // problem; the message is captured by value because the caller's string may be gone by then.
  // Without one there is no loop to wait for.
  if (QCoreApplication* app = QCoreApplication::instance())
    QTimer::singleShot(0, app, [message] { ShowError(message); });
  else
    ShowError(message);
}

void TParserResults::Clear()
{
  FBudgetRule = nullptr;
  FBudgetReported = false;
  // The indexes hold copies of rule settings and are rebuilt on the next use. FLastRuleIndex
  // points into them and has to go with them.
  FRuleIndexes.clear();
  FLastRuleIndex = nullptr;
  FTokens.clear();
  FTokenReach.Clear();
  FReadTo = 0;
  FSubLexerRanges.clear();
  FStateRecords.clear();
  FState = 0;
  FLastPos = 1;
  FFinished = false;
}

void TParserResults::FormatChanged()
{
  if (FOwner)
    FOwner->FormatChanged();
}

// ------------------------------------------------------------ rule states

bool TParserResults::IsEnabled(const TRuleCollectionItem* rule, bool onlyAlwaysEnabled) const
{
  if (!rule->Enabled() || (onlyAlwaysEnabled && !rule->AlwaysEnabled()))
    return false;
  const quint32 present = quint32(rule->StatesPresent());
  const quint32 absent = quint32(rule->StatesAbsent());
  if ((FState & present) != present || (FState & absent) != 0)
    return false;
  // NotParent turns the parent test round: the rule then applies where the test fails.
  return ParentTest(rule) != rule->NotParent();
}

void TParserResults::ApplyStates(const TRuleCollectionItem* rule)
{
  // Removal comes first, so a bit in both sets ends up set: state 5 with remove 4 and add 6
  // becomes 1, then 7.
  FState = (FState & ~quint32(rule->StatesRemove())) | quint32(rule->StatesAdd());
}

// Runs once a token and its block analysis are done: the record keeps the
// state that holds from then on, so that cutting the tokens back to any
// count restores exactly the state the pass had there.
void TParserResults::RecordParserState()
{
  // A record is made only when the state differs from the last one, with 0 standing for the state
  // before any record. Long runs of tokens in one state therefore cost nothing.
  const quint32 last = FStateRecords.empty() ? 0 : FStateRecords.back().State;
  if (FState != last)
    FStateRecords.push_back({int(FTokens.size()) - 1, FState});
}

void TParserResults::RestoreParserState()
{
  // Has to run after the tokens were cut, since it compares with the new count. With records at
  // tokens 3 and 7 and 5 tokens left, the second is dropped and the state of the first holds
  // again.
  while (!FStateRecords.empty() && FStateRecords.back().TokenIndex >= TokenCount())
    FStateRecords.pop_back();
  FState = FStateRecords.empty() ? 0 : FStateRecords.back().State;
}

int TParserResults::NextParsePos() const
{
  // FLastPos is ahead when characters after the last token gave none: with a token ending at 10
  // and two unmatched characters behind it, it is 13 and not 11.
  return std::max(FTokens.empty() ? 1 : FTokens.back().EndPos + 1, FLastPos);
}

namespace {
// Stands for a reach that is unbounded or 65535 and more units past the token's end; ReadUpTo
// turns it into INT_MAX.
constexpr uint16_t kReachUnknown = 0xFFFF;
}

// Keeps one byte per token. A value that does not fit goes to FWide under the token's index, which
// is the size of FSmall before the byte is added, so the order of the two pushes matters.
void TTokenReachList::Append(uint16_t value)
{
  if (value == kUnknown) {
    FSmall.push_back(kUnknownByte);
    return;
  }
  if (value >= kWide)
    FWide.push_back({uint32_t(FSmall.size()), value});
  FSmall.push_back(uint8_t(std::min<uint16_t>(value, kWide)));
}

uint16_t TTokenReachList::At(size_t index) const
{
  const uint8_t small = FSmall.at(index);
  if (small == kUnknownByte)
    return kUnknown;
  if (small != kWide)
    return small;
  // FWide is sorted by index because Append adds to its end with growing indexes, so a binary
  // search finds the entry that the kWide byte promises.
  const auto it = std::lower_bound(FWide.begin(), FWide.end(), index,
                                   [](const TWide& w, size_t i) { return w.Index < i; });
  Q_ASSERT(it != FWide.end() && it->Index == index);
  return it->Value;
}

void TTokenReachList::Truncate(size_t count)
{
  if (count >= FSmall.size()) {
    // Growing fills up with 0, a reach that ends with the token.
    FSmall.resize(count, 0);
    return;
  }
  FSmall.resize(count);
  // Wide entries of cut tokens must go too, or tokens appended later under the same indexes would
  // break the search in At.
  while (!FWide.empty() && FWide.back().Index >= count)
    FWide.pop_back();
}

void TTokenReachList::Clear()
{
  FSmall.clear();
  FWide.clear();
}

int TParserResults::ReadUpTo(int index) const
{
  Q_ASSERT(FTokenReach.Size() == FTokens.size());
  const uint16_t delta = FTokenReach.At(size_t(index));
  return delta == kReachUnknown ? INT_MAX : FTokens[size_t(index)].EndPos + delta;
}

void TParserResults::AppendToken(const TSyntToken& token)
{
  FTokens.push_back(token);
  // A reach below the token's end is stored as its end: never less than
  // what was read.
  const qint64 delta = std::max<qint64>(qint64(FReadTo) - token.EndPos, 0);
  FTokenReach.Append(FReadTo == INT_MAX || delta >= kReachUnknown ? kReachUnknown : uint16_t(delta));
}

void TParserResults::CutTokens(int count)
{
  FTokens.resize(size_t(count), TSyntToken(0, 0));
  FTokenReach.Truncate(size_t(count));
  // The reach falls back to that of the last token kept, so text read only for the tokens cut no
  // longer counts.
  FReadTo = count > 0 ? ReadUpTo(count - 1) : 0;
}

// ------------------------------------------------------------ tokens

// The events take a string: a contiguous view is wrapped without copying,
// a view split by the buffer's gap is copied once per pass.
const QString& TParserResults::EventText(const TTextView& text)
{
  const TTextView& was = FEventView;
  // Compares the parts' addresses and lengths, not their contents. The wrapped string does not own
  // its characters, so it must be dropped before the buffer changes; Analyze does so at its end.
  if (was.Part1 != text.Part1 || was.Len1 != text.Len1 || was.Part2 != text.Part2 || was.Len2 != text.Len2 || FEventText.isNull()) {
    FEventText = text.Len2 == 0 ? QString::fromRawData(reinterpret_cast<const QChar*>(text.Part1), text.Len1)
                                : text.Mid(0, text.Length());
    FEventView = text;
  }
  return FEventText;
}

// The 1-based column of the 1-based pos within its line.
static int ColumnAt(const TTextView& text, int pos)
{
  // For "ab\ncd" and pos 5 start goes from 4 to 3 and stops behind the break, giving column 2.
  int start = pos - 1;
  while (start > 0 && !IsLineBreakChar(text.At(start - 1)))
    --start;
  return pos - start;
}

// Builds the index at the first use of a lexer and keeps it until Clear, so later changes to its
// rules are not seen before that. The indexes are held by pointer, which keeps returned references
// valid when another lexer's index is added.
const TTokenRuleIndex& TParserResults::FindRuleIndex(const TSyntAnalyzer* lexer)
{
  for (const auto& index : FRuleIndexes)
    if (index->Lexer == lexer)
      return *(FLastRuleIndex = index.get());
  auto index = std::make_unique<TTokenRuleIndex>();
  index->Lexer = lexer;
  const TTokenRuleCollection* rules = lexer->TokenRules();
  for (int i = 0; i < rules->Count(); ++i) {
    TTokenRule* rule = rules->Items(i);
    const bool plain = !rule->Block() && !rule->StrictParent() && !rule->NotParent() && rule->ColumnFrom() <= 0
                       && rule->ColumnTo() <= 0;
    index->Rules.push_back({rule, quint32(rule->StatesPresent()), quint32(rule->StatesAbsent()), rule->Enabled(),
                            rule->AlwaysEnabled(), plain, token_kinds::KindOf(rule, rule->TokenType())});
  }
  // A set of candidate rules is one 64-bit word with bit i for rule i. A lexer with more rules is
  // not indexed, and ParseToken goes through its list.
  index->Indexed = index->Rules.size() <= 64;
  for (size_t i = 0; index->Indexed && i < index->Rules.size(); ++i) {
    TTokenRule* rule = index->Rules[i].Rule;
    const uint64_t bit = uint64_t(1) << i;
    uint64_t low[4];
    bool high = false, classes = false;
    // A rule with a handler, or one whose possible first units cannot be told, may match anywhere
    // and so stays a candidate at each position.
    if (rule->OnMatchToken || !rule->RegExpr().FirstUnits(low, high, classes)) {
      index->Always |= bit;
      continue;
    }
    // Only the set bits: most rules begin with a handful of code units.
    for (int word = 0; word < 4; ++word)
      for (uint64_t units = low[word]; units != 0; units &= units - 1)
        index->ForUnit[word * 64 + __builtin_ctzll(units)] |= bit;
    if (high)
      index->ForHigh |= bit;
    if (classes)
      index->ClassBased |= bit;
  }
  FRuleIndexes.push_back(std::move(index));
  return *(FLastRuleIndex = FRuleIndexes.back().get());
}

// One rule at pos: its match length when it is enabled and its columns
// allow pos (column is computed once per position, 0 until then).
bool TParserResults::TryTokenRule(const TIndexedTokenRule& entry, const TTextView& text, bool onlyAlwaysEnabled, int pos, int& column, int& length)
{
  TTokenRule* rule = entry.Rule;
  if (entry.Plain) {
    // IsEnabled without the parent test, which holds for a rule without a
    // parent block whatever blocks are open.
    if (!entry.Enabled || (onlyAlwaysEnabled && !entry.AlwaysEnabled) || (FState & entry.StatesPresent) != entry.StatesPresent
        || (FState & entry.StatesAbsent) != 0)
      return false;
  } else if (!IsEnabled(rule, onlyAlwaysEnabled)) {
    return false;
  } else if (rule->ColumnFrom() > 0 || rule->ColumnTo() > 0) {
    if (column == 0)
      column = ColumnAt(text, pos);
    if ((rule->ColumnFrom() > 0 && column < rule->ColumnFrom()) || (rule->ColumnTo() > 0 && column > rule->ColumnTo()))
      return false;
  }
  length = rule->MatchLength(text, pos);
  // Noted for a failed match as well, because a change in the text it looked at could make the
  // rule match. What a handler reads is unknown and counts as everything.
  NoteRead(rule->OnMatchToken ? INT_MAX : rule->RegExpr().Reach());
  if (length == 0 && rule->RegExpr().BudgetExceeded()) {
    NoteBudget(rule, pos);
    return false;
  }
  // The handler is called even when the expression found nothing and length is 0.
  if (rule->OnMatchToken)
    rule->OnMatchToken(rule, this, EventText(text), pos, length);
  return length > 0;
}

std::optional<TSyntToken> TParserResults::ParseToken(TSyntAnalyzer* lexer, const TTextView& text, bool onlyAlwaysEnabled, int pos)
{
  TTokenRule* winner = nullptr;
  uint32_t kind = 0;
  int length = 0;
  if (lexer->OnParseToken) {
    NoteRead(INT_MAX);
    lexer->OnParseToken(this, EventText(text), pos, length, winner);
    // A token must cover at least one character, or the pass would stall.
    if (!winner || length <= 0)
      return std::nullopt;
  } else {
    int column = 0;
    const TTokenRuleIndex& index = RuleIndexFor(lexer);
    if (index.Indexed && pos >= 1 && pos <= text.Length()) {
      // Rules in order, skipping those that cannot begin with this unit.
      const char16_t c = text.At(pos - 1);
      // The unit at pos decides which rules are left out, so it counts as read even if no rule is
      // tried.
      NoteRead(pos);
      uint64_t candidates = (c < 256 ? index.ForUnit[c] : index.ForHigh) | index.Always;
      // While the hook is set, rules that depend on character classes are tried at each position,
      // since the table may not hold for them then.
      if (regex_detail::GClassTestHookSet.load(std::memory_order_relaxed))
        candidates |= index.ClassBased;
      // The lowest bit is taken first, which keeps the rule order: candidates 1010 in binary tries
      // rule 1, then rule 3. The first match wins, even if a later rule would match more.
      while (candidates && !winner && !FBudgetRule) {
        const int i = __builtin_ctzll(candidates);
        candidates &= candidates - 1;
        if (TryTokenRule(index.Rules[size_t(i)], text, onlyAlwaysEnabled, pos, column, length)) {
          winner = index.Rules[size_t(i)].Rule;
          kind = index.Rules[size_t(i)].Kind;
        }
      }
    } else {
      for (const TIndexedTokenRule& entry : index.Rules) {
        if (TryTokenRule(entry, text, onlyAlwaysEnabled, pos, column, length)) {
          winner = entry.Rule;
          kind = entry.Kind;
          break;
        }
        if (FBudgetRule)
          break;
      }
    }
    if (!winner)
      return std::nullopt;
    ApplyStates(winner);
    // With pos 5 and length 3 the token starts at 4 and ends at 7, so the next pos is 8.
    return TSyntToken::OfKind(pos - 1, pos - 1 + length, kind);
  }
  return TSyntToken(pos - 1, pos - 1 + length, winner->TokenType(), winner);
}

// ------------------------------------------------------------ regions

int TParserResults::FirstTokenAt(int pos) const
{
  // The tokens are in order of their starts. When none starts at or after pos, the answer is the
  // token count.
  auto it = std::lower_bound(FTokens.begin(), FTokens.end(), pos,
                             [](const TSyntToken& t, int p) { return t.StartPos < p; });
  return int(it - FTokens.begin());
}

// Answers the lexer that holds at pos and, on the way, closes an open region whose end matches
// there. The newest region is asked first, so an inner one decides before the one around it; if no
// region holds pos, the main lexer does.
TSyntAnalyzer* TParserResults::CheckRegionEnd(const TTextView& text, int pos)
{
  for (int i = SubLexerRangeCount() - 1; i >= 0; --i) {
    TSubLexerRange& r = FSubLexerRanges[size_t(i)];
    // A region that leaves out its bounds starts behind its start text: found at pos 5 with length
    // 2 it starts at 6, so 5 and 6 still belong to the outer lexer and 7 is its first position.
    if (r.StartPos >= pos)
      continue;
    TSyntAnalyzer* sub = r.Rule->SyntAnalyzer() ? r.Rule->SyntAnalyzer() : Lexer();
    if (!r.IsOpen()) {
      if (pos < r.EndPos)
        return sub;
      continue;
    }
    const int n = r.Rule->MatchEnd(text, pos);
    NoteRead(r.Rule->EndReach());
    if (n == 0 && r.Rule->EndBudgetExceeded())
      NoteBudget(r.Rule, pos);
    if (n == 0)
      return sub;
    const bool inside = r.Rule->IncludeBounds();
    // For an end of length 2 found at pos 20, EndPos is 21 with bounds and 19 without; CondEndPos
    // is 21 either way.
    r.EndPos = inside ? pos - 1 + n : pos - 1;
    r.CondEndPos = pos - 1 + n;
    RegionClosed(FirstTokenAt(r.StartPos));
    // With bounds the end text is still read by the region's lexer. Without them the search goes
    // on outwards, and an outer region may close at the same position.
    if (inside)
      return sub;
  }
  return Lexer();
}

bool TParserResults::CheckRegionStart(TSyntAnalyzer* lexer, const TTextView& text, int pos, bool onlyAlwaysEnabled)
{
  const TSubAnalyzerRules* rules = lexer->SubAnalyzers();
  // The first enabled rule that matches opens the region; later rules are not tried.
  for (int i = 0; i < rules->Count(); ++i) {
    TSubAnalyzerRule* rule = rules->Items(i);
    if (!IsEnabled(rule, onlyAlwaysEnabled) || !rule->SyntAnalyzer())
      continue;
    // At the start of the text such a rule needs no start text, so the region opens with length 0.
    const bool fromBegin = rule->FromTextBegin() && pos == 1;
    const int n = fromBegin ? 0 : rule->MatchStart(text, pos);
    if (!fromBegin)
      NoteRead(rule->StartReach());
    if (!fromBegin && n <= 0 && rule->StartBudgetExceeded()) {
      NoteBudget(rule, pos);
      return false;
    }
    if (!fromBegin && n <= 0)
      continue;
    // A region that ends where the same rule starts again goes on as one.
    const bool resumes = !FSubLexerRanges.empty() && FSubLexerRanges.back().Rule == rule
                         && FSubLexerRanges.back().EndPos == pos - 1;
    if (!resumes) {
      ApplyStates(rule);
      FSubLexerRanges.emplace_back(rule, pos - 1, rule->IncludeBounds() ? pos - 1 : pos - 1 + n);
    }
    return true;
  }
  return false;
}

bool TParserResults::StartRegion(TSyntAnalyzer* active, const TTextView& text, int pos)
{
  if (CheckRegionStart(active, text, pos, false))
    return true;
  // Inside a region the main lexer can still open one of its own, but only through rules that are
  // always enabled.
  return active != Lexer() && CheckRegionStart(Lexer(), text, pos, true);
}

int TParserResults::SkipSpaces(TSyntAnalyzer* lexer, const TTextView& text, int pos)
{
  if (!lexer->SkipSpaces())
    return pos;
  // A lexer that parses line ends must see the breaks as tokens, so the skipping stops in front of
  // them.
  const bool keepBreaks = lexer->ParseEndOfLine();
  const int length = text.Length();
  while (pos <= length) {
    const char16_t c = text.At(pos - 1);
    if (!IsSpaceChar(c) || (keepBreaks && IsLineBreakChar(c)))
      break;
    ++pos;
  }
  // Up to the unit that ended the spaces, or the text's end (length + 1).
  NoteRead(pos);
  return pos;
}

void TParserResults::CutAtRegionStart(TSyntToken& token) const
{
  for (auto r = FSubLexerRanges.rbegin(); r != FSubLexerRanges.rend(); ++r)
    if (token.StartPos < r->StartPos && r->StartPos < token.EndPos) {
      token.EndPos = r->StartPos;
      return;
    }
}

// Makes one step, which adds at most one token, and answers true once the pass is over. Each step
// that answers false moves pos forward, which is what ends the loop in Analyze.
bool TParserResults::NextToken(const TTextView& text, int& pos)
{
  // Without sub-lexer rules and regions the region checks find nothing.
  TSyntAnalyzer* main = Lexer();
  const bool regions = !FSubLexerRanges.empty() || main->SubAnalyzers()->Count() > 0;
  TSyntAnalyzer* active = regions ? CheckRegionEnd(text, pos) : main;
  if (regions)
    StartRegion(active, text, pos);
  const int next = SkipSpaces(active, text, pos);
  if (next != pos) {
    pos = next;
    // A region may start at the position behind the spaces, which the call above has not tested.
    if (regions)
      StartRegion(active, text, pos);
  }
  if (pos > text.Length() || FBudgetRule) {
    StopAtBudget(text, pos);
    FLastPos = pos;
    return true;
  }
  if (regions)
    active = CheckRegionEnd(text, pos);
  const bool inSub = active != Lexer();
  // Inside a region the main lexer's always enabled rules go before the region's own lexer.
  std::optional<TSyntToken> token = ParseToken(Lexer(), text, inSub, pos);
  if (!token && inSub && !FBudgetRule)
    token = ParseToken(active, text, false, pos);
  if (FBudgetRule) {
    StopAtBudget(text, pos);
    FLastPos = pos;
    return true;
  }
  if (token) {
    CutAtRegionStart(*token);
    AppendToken(*token);
    // TokenAdded works on the token by its index, so it must be appended first; the state is
    // recorded last to include what the block analysis changed.
    TokenAdded(TokenCount() - 1, active);
    RecordParserState();
    pos = token->EndPos + 1;
  } else {
    ++pos;
  }
  FLastPos = pos;
  return false;
}

void TParserResults::NoteBudget(const TRuleCollectionItem* rule, int pos)
{
  // Only the first failure is kept, so the report names the rule that stopped the pass. The
  // pointer also serves as the stop sign for the loops above.
  if (!FBudgetRule) {
    FBudgetRule = rule;
    FBudgetPos = pos;
  }
}

// Ends the pass at the end of the text when a rule ran out of its budget,
// and tells the user once where and which rule.
void TParserResults::StopAtBudget(const TTextView& text, int& pos)
{
  if (!FBudgetRule)
    return;
  if (!FBudgetReported) {
    FBudgetReported = true;
    const TSyntMemoStrings* lines = Lines();
    int line = 0;
    for (int lo = 0, hi = lines->GetCount() - 1; lo <= hi;) {
      const int mid = (lo + hi) / 2;
      if (lines->LineStart(mid) <= FBudgetPos) {
        line = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    const TSyntAnalyzer* lexer = FBudgetRule->SyntOwner();
    ReportLater(QStringLiteral("The expression of rule \"%1\" of lexer \"%2\" takes too long to match at line %3; "
                               "the rest of the text is not highlighted.")
                  .arg(FBudgetRule->DisplayName(), lexer ? lexer->LexerName() : QString())
                  .arg(line + 1));
  }
  // Cleared so that a later call can match again; FBudgetReported stays set until Clear and
  // prevents a second message.
  FBudgetRule = nullptr;
  pos = text.Length() + 1;
}

void TParserResults::Analyze()
{
  Clear();
  // Without a lexer the results stay empty and FFinished stays false.
  if (!Lexer())
    return;
  // One view serves the whole pass, so the text must not change before the loop ends.
  const TTextView text = Lines()->TextView();
  int pos = 1;
  while (!NextToken(text, pos)) {
  }
  FFinished = true;
  DropEventText();
}

} // namespace zn
