/*
 * Finds ranges in a memo's text in small steps driven by timers and supplies them as styles for
 * painting; a derived highlighter finds links by regular expressions. An edit shifts the stored
 * ranges, marks the touched word for another look and, with FAutoRun, restarts the timer that
 * calls Run. Run repeats Step, which serves the FPending stretches first and then moves
 * FScannedUpTo forward, each time through the virtual CheckText, whose finds land in FFound. FBusy
 * stays set from Run to FinishScan, across event loop turns. Stored ranges are 0-based with an
 * exclusive end, whereas CheckText takes 1-based positions.
 */
#include "services/znExtHighlight.h"
#include "editor/znSyntMemo.h"
#include "platform/gui/znDesktop.h"
#include "platform/znErrors.h"
#include "regex/znZRegExpr.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <algorithm>

namespace zn {

// -- TCustomHighlighter

TCustomHighlighter::TCustomHighlighter(TComponent* owner) : TSyntMemoPlugin(owner), FStyle(new TSyntaxFormat())
{
  // Each restart postpones the timeout, so a burst of edits leads to one scan after TimerInterval
  // without changes.
  FTimer.setSingleShot(true);
  FTimer.setInterval(TimerInterval);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Run(true); });
  FStepTimer.setSingleShot(true);
  // A zero interval takes the next step once the event loop has handled its waiting events, which
  // keeps the editor responsive during a scan.
  FStepTimer.setInterval(0);
  QObject::connect(&FStepTimer, &QTimer::timeout, this, &TCustomHighlighter::StepFromEventLoop);
  FStyle->OnChange = [this](TSyntaxFormat*) { Repaint(); };
}

TCustomHighlighter::~TCustomHighlighter()
{
  // Timers die with the object, so a scan in progress simply never takes
  // its next step.
  FTimer.stop();
  FStepTimer.stop();
}

void TCustomHighlighter::SetSyntMemo(TCustomSyntaxMemo* value)
{
  if (value == SyntMemo())
    return;
  // The results are positions in the former memo's text, so they go before the switch.
  ClearResults();
  TSyntMemoPlugin::SetSyntMemo(value);
  if (value && FAutoRun)
    RestartTimer();
}

void TCustomHighlighter::SetActive(bool value)
{
  if (value == FActive)
    return;
  FActive = value;
  if (!value)
    ClearResults();
  else if (FAutoRun)
    RestartTimer();
}

void TCustomHighlighter::SetHighlighting(bool value)
{
  if (value == FHighlighting)
    return;
  FHighlighting = value;
  Repaint();
}

void TCustomHighlighter::SetStyles(TSyntStyles* value)
{
  FStyles.Set(value);
  Repaint();
}

void TCustomHighlighter::Repaint() const
{
  if (Editor())
    Editor()->viewport()->update();
}

THltRange* TCustomHighlighter::FoundRangeAt(int pos) const
{
  const int index = FFound.RangeAt(pos);
  return index < 0 ? nullptr : FoundRanges(index);
}

QString TCustomHighlighter::FoundTextAt(int pos) const
{
  const THltRange* range = FoundRangeAt(pos);
  if (!range || !Editor() || range->EndPos > Editor()->TextLength())
    return {};
  // SubText takes a 1-based start: the range 4 to 9 is read as five units from 5.
  return Editor()->Lines().SubText(range->StartPos + 1, range->EndPos - range->StartPos);
}

std::pair<int, int> TCustomHighlighter::FoundBoundsAt(int pos) const
{
  const THltRange* range = FoundRangeAt(pos);
  return range ? std::pair{range->StartPos, range->EndPos} : std::pair{0, 0};
}

void TCustomHighlighter::AddFoundRange(int Start, int End, int StyleIndex)
{
  if (Start != End)
    AddFoundRange(std::make_unique<THltRange>(Start, End, StyleIndex));
}

void TCustomHighlighter::AddFoundRange(std::unique_ptr<THltRange> range)
{
  if (range->StartPos == range->EndPos)
    return;
  Q_ASSERT(range->StartPos < range->EndPos);
  // A stretch examined again finds what it found before: the new finding
  // replaces the old one.
  FFound.Add(std::move(range));
}

void TCustomHighlighter::ClearResults()
{
  // With the mark at 0, the next Run examines the whole text again.
  FScannedUpTo = 0;
  FPending.Clear();
  FFound.Clear();
  Repaint();
}

void TCustomHighlighter::RestartTimer()
{
  FTimer.stop();
  FTimer.start();
}

// The base version finds nothing and reports the stretch as done. Start and End are 1-based with
// End exclusive, and the result is the number of units examined from the start of the text: End
// 101 gives 100.
int TCustomHighlighter::CheckText(const TTextView&, int, int End) { return End - 1; }

void TCustomHighlighter::TextChanged(QObject*, int Pos, int Count, int)
{
  // A negative Pos names no place to repair, so all results are dropped, as they are while
  // inactive.
  if (!FActive || Pos < 0) {
    ClearResults();
    if (FAutoRun)
      RestartTimer();
    return;
  }
  FFound.Shift(Pos, Count);
  if (TCustomSyntaxMemo* editor = Editor()) {
    // Re-examine the whole blank-delimited word(s) around the change.
    const TSyntMemoStrings& lines = editor->Lines();
    const int length = lines.TextLength();
    // CharAt is 1-based, so CharAt(s) is the unit before offset s and CharAt(e + 1) the one at
    // offset e. If inserting "c" at 5 gives "go abcd no", s falls from 5 to 3 and e rises from 6
    // to 7, which covers "abcd".
    int s = Pos;
    int e = Count > 0 ? Pos + Count : Pos;
    while (s > 0 && s <= length && !IsSpaceChar(lines.CharAt(s)))
      --s;
    while (e < length && !IsSpaceChar(lines.CharAt(e + 1)))
      ++e;
    // A word beyond the mark is left to the forward scan. One wholly before the mark is queued on
    // its own; if the mark lies in the word or at its end, it moves back to the word's start.
    if (s < FScannedUpTo) {
      if (FScannedUpTo > e)
        FPending.Add(std::make_unique<TRange>(s, e));
      else
        FScannedUpTo = s;
    }
  }
  if (FAutoRun)
    RestartTimer();
}

// Does one portion of work and answers whether it did any; false means the scan is complete. An
// editor must be attached.
bool TCustomHighlighter::Step(bool yield)
{
  const TSyntMemoStrings& lines = Editor()->Lines();
  const int length = lines.TextLength();
  const TTextView text = lines.TextView();
  if (FPending.Count() > 0) {
    TRange* pending = FPending.Items(0);
    const int a = pending->StartPos;
    // The text may have become shorter since the stretch was queued.
    const int b = std::min(pending->EndPos, length);
    if (b - a > BlockSize && yield) {
      // A long stretch is cut into blocks when yielding, and its start moves to where CheckText
      // stopped. That may lie past the block, or past b, when a match crosses the edge.
      pending->StartPos = CheckText(text, a + 1, a + BlockSize + 1);
      if (pending->StartPos >= b)
        FPending.Delete(0);
    } else {
      if (a < b)
        CheckText(text, a + 1, b + 1);
      FPending.Delete(0);
    }
    return true;
  }
  if (FScannedUpTo >= length)
    return false;
  const int e = std::min(FScannedUpTo + BlockSize, length);
  // The result may exceed e: if e is 1000 and a match covers 990 to 1010, the next step starts at
  // 1010 and not inside the match. An override must never return less than e, or the scan could
  // stall.
  FScannedUpTo = CheckText(text, FScannedUpTo + 1, e + 1);
  Q_ASSERT(FScannedUpTo >= e);
  return true;
}

void TCustomHighlighter::Run(bool yield)
{
  // Also returns while a stepwise scan is under way, even when called without yield.
  if (FBusy || !FActive || !Editor())
    return;
  FBusy = true;
  if (yield) {
    StepFromEventLoop();
    return;
  }
  while (Step(false)) {
  }
  FinishScan();
}

void TCustomHighlighter::StepFromEventLoop()
{
  // The highlighter may have been switched off or moved between two steps.
  if (!FBusy)
    return;
  if (!FActive || !Editor()) {
    // Without this reset, Run would refuse every later scan.
    FBusy = false;
    return;
  }
  if (Step(true))
    FStepTimer.start();
  else
    FinishScan();
}

void TCustomHighlighter::FinishScan()
{
  FBusy = false;
  Repaint();
}

// Answers the next position worth asking about, or -1 when no range follows. For a range 10 to 15,
// Pos 3 gives 10 and adds nothing, while Pos 12 adds the entry and gives 15.
int TCustomHighlighter::GetStyleEntries(int Pos, TStyleEntries& StyleList)
{
  if (!FHighlighting)
    return -1;
  const int index = FFound.NextAt(Pos);
  if (index < 0)
    return -1;
  // Painting asks often between edits: true positions, without applying
  // the ranges' pending move.
  const int start = FFound.StartOf(index);
  const int end = FFound.EndOf(index);
  if (Pos < start)
    return start;
  const int styleIndex = FFound.StyleIndexOf(index);
  TSyntaxFormat* style = FStyle.get();
  // A style index outside the list, or no list at all, falls back to the highlighter's own style.
  if (TSyntStyles* styles = FStyles.Get(); styles && styleIndex >= 0 && styleIndex < styles->Styles()->Count())
    style = styles->Styles()->Items(styleIndex);
  StyleList.push_back({style, start, end, 0});
  return end;
}

void TCustomHighlighter::PrepareUpTo(int) {}

bool TCustomHighlighter::HandleKey(quint16) { return false; }

bool TCustomHighlighter::HandleMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) { return false; }

bool TCustomHighlighter::TextPosAtPoint(int X, int Y, int& Pos) const
{
  const TCustomSyntaxMemo* editor = Editor();
  const TPoint p = editor->ClientToCaret(X, Y);
  // Points below the last line or right of a line's end hit no text; Pos is then left untouched.
  if (p.Y < 0 || p.Y >= editor->LineCount() || p.X < 0 || p.X >= editor->LineLength(p.Y))
    return false;
  Pos = editor->CaretPosToStrPos(p);
  return true;
}

void TCustomHighlighter::GetCursor(int X, int Y, Qt::KeyboardModifiers Shift, Qt::CursorShape& Cursor)
{
  int pos = 0;
  if (Shift.testFlag(Qt::ControlModifier) && FActive && Editor() && TextPosAtPoint(X, Y, pos)
      && FFound.RangeAt(pos) >= 0)
    Cursor = Qt::PointingHandCursor;
}

// -- THyperlinkRule

THyperlinkRule::THyperlinkRule(TCollection* collection)
  : TSyntCollectionItem(collection), FRegExpr(std::make_unique<TznRegExpr>(QString(), Modifiers))
{
  FRegExpr->SetMaxSteps(MaxSteps);
}

THyperlinkRule::~THyperlinkRule() = default;

QString THyperlinkRule::Expression() const { return FRegExpr->Expression(); }

void THyperlinkRule::SetExpression(const QString& value)
{
  if (value == FRegExpr->Expression())
    return;
  FRegExpr->SetExpression(value);
  FRegExpr->SetModifierFlags(Modifiers);
  if (!value.isEmpty()) {
    // Compiling at once reports a bad expression when it is set, not during a scan. The expression
    // stays set even if this fails.
    try {
      FRegExpr->Compile();
    } catch (const std::exception& e) {
      ShowException(e);
    }
  }
  Changed();
}

void THyperlinkRule::SetShellCommand(const QString& value)
{
  if (value == FShellCommand)
    return;
  FShellCommand = value;
  Changed();
}

void THyperlinkRule::SetStyleIndex(int value)
{
  if (value == FStyleIndex)
    return;
  FStyleIndex = value;
  Changed();
}

void THyperlinkRule::Assign(const TPersistent& source)
{
  if (const auto* src = qobject_cast<const THyperlinkRule*>(&source)) {
    // The setters ignore equal values, so only real differences raise Changed.
    SetExpression(src->Expression());
    SetShellCommand(src->FShellCommand);
    SetStyleIndex(src->FStyleIndex);
  }
  TSyntCollectionItem::Assign(source);
}

int THyperlinkRule::MatchAt(const TTextView& text, int pos)
{
  try {
    return FRegExpr->MatchLength(text, pos);
  } catch (...) {
    // A failing expression counts as no match, so the scan goes on with the next rule.
    return 0;
  }
}

QString THyperlinkRule::CommandText(const TTextView& text) const
{
  if (FShellCommand.isEmpty())
    return {};
  try {
    // Substitute gets no position and relies on the match FRegExpr made last, so this must follow
    // a successful MatchAt before the rule is tried elsewhere.
    return FRegExpr->Substitute(text, FShellCommand);
  } catch (...) {
    return {};
  }
}

THyperlinkRuleCollection::THyperlinkRuleCollection(THyperlinkHighlighter* owner)
  : TSyntCollectionOf<THyperlinkRule>(THyperlinkRule::staticMetaObject, owner)
{
  // Stored links may stem from a rule that has changed, so any change discards them all.
  OnChange = [owner](TSyntCollection*, bool) { owner->ClearResults(); };
}

// -- THyperlinkHighlighter

THyperlinkHighlighter::THyperlinkHighlighter(TComponent* owner)
  : TCustomHighlighter(owner), FRules(std::make_unique<THyperlinkRuleCollection>(this))
{
  TSyntaxFormat* style = Style();
  style->SetFormatType(ftFontAttr);
  style->SetBgColor(clNone);
  TFont font = style->Font();
  font.SetColor(clBlue);
  font.SetStyle(fsUnderline);
  style->SetFont(font);
}

THyperlinkHighlighter::~THyperlinkHighlighter()
{
  // The rules' change notices must not reach a half-destroyed highlighter.
  FRules->OnChange = nullptr;
}

int THyperlinkHighlighter::CheckText(const TTextView& Text, int Start, int End)
{
  int p = Start;
  // Advances by the length of a match or by 1, so links never overlap. With End 11, a match of 6
  // at position 8 moves p to 14, and the result is 13.
  while (p < End)
    p += MatchOne(Text, p);
  return p - 1;
}

int THyperlinkHighlighter::MatchOne(const TTextView& text, int pos)
{
  // The first enabled rule that matches wins, so the order of the collection decides between
  // rules.
  for (int i = 0; i < FRules->Count(); ++i) {
    THyperlinkRule* rule = FRules->Items(i);
    if (!rule->Enabled())
      continue;
    const int n = rule->MatchAt(text, pos);
    if (n <= 0)
      continue;
    // Converts to the 0-based range: position 8 with length 6 becomes 7 to 13. The command is
    // expanded now, while the rule still holds this match.
    AddFoundRange(std::make_unique<THyperlinkRange>(pos - 1, pos - 1 + n, rule, rule->CommandText(text)));
    return n;
  }
  return 1;
}

bool THyperlinkHighlighter::ExecuteLink(THyperlinkRange* range)
{
  // The handler is told of every link, even one without a command; the result only says whether a
  // command was opened.
  if (OnExecute)
    OnExecute(this, range, false);
  if (!range->Rule || range->Rule->ShellCommand().isEmpty())
    return false;
  OpenLink(range->Command);
  return true;
}

bool THyperlinkHighlighter::HandleMouseDown(Qt::MouseButton, Qt::KeyboardModifiers Shift, int, int)
{
  if (!Active() || !Editor() || !Shift.testFlag(Qt::ControlModifier))
    return false;
  // Looks at the caret and not at the mouse coordinates, so the caret must already stand at the
  // click.
  THyperlinkRange* range = LinkAt(Editor()->CaretStrPos());
  return range && ExecuteLink(range);
}

// Appends to the rules already there, so a second call would add them twice. In the commands \0
// stands for the whole match, which lets a rule put a missing scheme in front.
void AddDocumentLinkRules(THyperlinkHighlighter& highlighter)
{
  struct TRuleText
  {
    const char* Name;
    const char16_t* Expression;
    const char16_t* Command;
  };
  static const TRuleText rules[] = {
    {"http & ftp",
     uR"((https?|ftp):// (\w+\:\w+@)? [\w\d\-]+(\.[\w\d\-]+)+(:\d\d?\d?\d?\d?)?(((/~?[%+\w\d\-\\\.,=]*)+)*)(\?[^\s="']+=[^\s=&"']+(&[^\s=&"']+ =?([^\s=&"']+)? )*)?((\#|=)[\w\d\-=,%+]+)?)",
     uR"(\0)"},
    {"http (www)",
     uR"(www(\.[\w\d\-]+)+(:\d\d?\d?\d?\d?)?(((/~?[%+\w\d\-\\\.]*)+)*)(\?[^\s=&"]+=[^\s=&"']+(&[^\s=&"']+=[^\s=&"']+)*)?(\#[\w\d\-%+]+)?)",
     uR"(http://\0)"},
    {"e-mail (mailto)", uR"(mailto:\s*[_a-z\d\-\.]+@[_a-z\d\-]+(\.[_a-z\d\-]+)+)", uR"(\0)"},
    {"e-mail", uR"(\b[_a-z\d\-\.]+@[_a-z\d\-]+(\.[_a-z\d\-]+)+)", uR"(mailto:\0)"},
  };
  THyperlinkRuleCollection* collection = highlighter.Rules();
  TUpdateScope update(*collection);
  for (const TRuleText& r : rules) {
    THyperlinkRule* rule = collection->Add();
    rule->SetDisplayName(QLatin1String(r.Name));
    rule->SetExpression(QString::fromUtf16(r.Expression));
    rule->SetShellCommand(QString::fromUtf16(r.Command));
  }
}

} // namespace zn
