/*
 * Lays user ranges, synchronized editing and search marks over an editor's text and runs its
 * incremental search. TSyntMemoMarks sets itself as the editor's inner plug-in; CaretMoved and
 * TextChanged pass each change on to its parts and shift or clear the search marks. While a search
 * runs, eventFilter turns keys into a new search text, and SetIncText finds it, moves the caret
 * and marks the match. The editor's own methods further down forward to this part, and the
 * painting functions read their styles through them. TGutterDocMarks stands apart and adapts
 * bookmarks, markers and folding to ISyntMemoDocMarks.
 */
#include "editor/znSyntMemoMarks.h"
#include "editor/znCmdConst.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znUserRanges.h"
#include "platform/gui/znKeys.h"
#include "syntax/znSyntManager.h"
#include "text/znMemoStrings.h"
#include "text/znStrUtils.h"
#include "platform/znUpdateScope.h"
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zn {

namespace {

// Where position p lands when delta characters are inserted (delta > 0) or deleted (delta < 0) at
// pos. A position at or before pos stays, and one inside deleted text falls back to pos: deleting
// 3 at 5 takes 7 to max(5, 4) = 5 and 10 to 7, while inserting 3 there takes 7 to 10.
int ShiftPos(int p, int pos, int delta) { return p <= pos ? p : std::max(pos, p + delta); }

} // namespace

// -- the seam over gutter and folding

void TGutterDocMarks::ClearDocumentMarks()
{
  // FFolding is null by default, so each use of it in this class is guarded.
  if (FFolding)
    FFolding->Clear();
  FMarkers.Clear();
  FBookmarks.Clear();
}

int TGutterDocMarks::Bookmark(int Index) const { return FBookmarks.GetBookmark(Index); }
void TGutterDocMarks::SetBookmark(int Index, int Pos) { FBookmarks.SetBookmark(Index, Pos); }

std::vector<TMarkerRecord> TGutterDocMarks::Markers() const
{
  std::vector<TMarkerRecord> result;
  for (int i = 0; i < FMarkers.Count(); ++i) {
    const TMarker& m = FMarkers.Items(i);
    // Filled by position, so this order has to match the fields of TMarkerRecord.
    result.push_back({m.TextPos, m.CaretPos.X, m.CaretPos.Y, m.ScrollPosX, m.TopLine});
  }
  return result;
}

void TGutterDocMarks::ClearMarkers() { FMarkers.Clear(); }

void TGutterDocMarks::PushMarker(const TMarkerRecord& Marker)
{
  // The inverse of Markers(): the same five values in TMarker's order, scroll position first and
  // text position last.
  FMarkers.Drop({Marker.ScrollPosX, Marker.TopLine, {Marker.CaretX, Marker.CaretY}, Marker.Pos});
}

bool TGutterDocMarks::DisableFolding() const { return FFolding && FFolding->DisableFolding(); }

void TGutterDocMarks::SetDisableFolding(bool Value)
{
  if (FFolding)
    FFolding->SetDisableFolding(Value);
}

// -- the part

TSyntMemoMarks::TSyntMemoMarks(TCustomSyntaxMemo& memo)
  : FMemo(memo), FUserRanges(std::make_unique<TUserRanges>(&memo)), FSyncEdit(std::make_unique<TSyntSyncEdit>(&memo))
{
  FUserStyles.OnFree = [this] { FMemo.viewport()->update(); };
  FMemo.FPlugins.SetInner(this);
}

TSyntMemoMarks::~TSyntMemoMarks()
{
  // Unhooks first, so that the editor no longer calls into a part that is being torn down. Both
  // parts were built with a pointer to the editor and are detached before they are destroyed;
  // OnFree is cleared because its lambda reaches the viewport through FMemo.
  FMemo.FPlugins.SetInner(nullptr);
  FUserRanges->DetachEditor();
  FSyncEdit->DetachEditor();
  FUserStyles.OnFree = nullptr;
}

void TSyntMemoMarks::SetUserStyles(TSyntStyles* value)
{
  if (value == FUserStyles.Get())
    return;
  FUserStyles.Set(value);
  // Styles can change fonts and with them widths, so the layout is invalidated too, not only the
  // pixels.
  FMemo.FLayout->InvalidateLines(true, 0, -1);
  FMemo.viewport()->update();
}

bool TSyntMemoMarks::Command(int Command)
{
  switch (Command) {
  case smIncSearch: StartInc(-1); return true;
  case smResetSearchMarks: FMemo.ResetSearchMarks(); return true;
  case smNextSearchMark: GotoSearchMark(true); return true;
  case smPrevSearchMark: GotoSearchMark(false); return true;
  default: return false;
  }
}

bool TSyntMemoMarks::CommandEnabled(int Command, bool& Enabled) const
{
  if (Command == smIncSearch)
    Enabled = true;
  else if (Command >= smResetSearchMarks && Command <= smPrevSearchMark)
    Enabled = FSearchMarks.Count() > 0;
  else
    return false;
  return true;
}

// The next mark after the caret (the one holding it skipped), or the
// previous one, wrapping around.
void TSyntMemoMarks::GotoSearchMark(bool Next)
{
  const int count = FSearchMarks.Count();
  if (count == 0)
    return;
  const int caret = FMemo.CaretStrPos();
  int target = -1;
  if (Next) {
    // Both scans rely on the marks being sorted by position. With marks 10-15, 30-35 and 50-55 and
    // the caret at 30, next is 50, as 30 is not greater than itself, and previous is 10, the last
    // one ending at or before the caret. From 50, next wraps to 10.
    for (int i = 0; i < count && target < 0; ++i)
      if (FSearchMarks.Items(i)->StartPos > caret)
        target = i;
    if (target < 0)
      target = 0;
  } else {
    for (int i = count - 1; i >= 0 && target < 0; --i)
      if (FSearchMarks.Items(i)->EndPos <= caret)
        target = i;
    if (target < 0)
      target = count - 1;
  }
  FMemo.SetCaretStrPos(FSearchMarks.Items(target)->StartPos);
}

bool TSyntMemoMarks::CaretMoved()
{
  // Synchronized editing hears of the move in any case; the search marks go on a caret move unless
  // soKeepSearchMarks is set. The answer tells whether something shown has changed.
  bool repaint = FSyncEdit->CaretMoved();
  if (!FMemo.FOptionsEx.testFlag(soKeepSearchMarks) && FSearchMarks.Count() > 0) {
    FSearchMarks.Clear();
    repaint = true;
  }
  return repaint;
}

void TSyntMemoMarks::TextChanged(QObject*, int Pos, int Count, int)
{
  // A negative Pos stands for a change without a place, from which nothing can be shifted, so the
  // search marks go whatever the options say.
  if (Pos < 0) {
    FUserRanges->UpdateAllLines();
    FSearchMarks.Clear();
  } else {
    FUserRanges->TextChanged(Pos, Count);
    if (FSearchMarks.Count() > 0) {
      if (FMemo.FOptionsEx.testFlag(soKeepSearchMarks)) {
        // Marks move by the shifting rule; those left empty go, those that
        // now touch merge.
        std::vector<std::pair<int, int>> marks;
        for (int i = 0; i < FSearchMarks.Count(); ++i) {
          const TRange* r = FSearchMarks.Items(i);
          marks.emplace_back(ShiftPos(r->StartPos, Pos, Count), ShiftPos(r->EndPos, Pos, Count));
        }
        FSearchMarks.Clear();
        // A mark whose text was deleted has both ends at one position by now: deleting 10
        // characters at 8 takes 10-15 to 8-8, which is not added again.
        for (const auto& [s, e] : marks)
          if (s < e)
            FSearchMarks.Add(std::make_unique<TRange>(s, e));
      } else {
        FSearchMarks.Clear();
      }
    }
  }
  FSyncEdit->TextChanged(Pos, Count);
}

// -- incremental search

void TSyntMemoMarks::StartInc(int Start)
{
  if (!FMemo.hasFocus())
    FMemo.setFocus();
  const int length = FMemo.TextLength();
  // A negative Start means the caret. Any other is clamped to an existing character, or to 0 in an
  // empty text, where the clamp would have no valid range.
  FIncStart = Start < 0 ? FMemo.CaretStrPos() : length == 0 ? 0 : std::clamp(Start, 0, length - 1);
  FIncText.clear();
  // Starting again during a search only resets its start and text; the filters are already in
  // place.
  if (!FIncActive) {
    FIncActive = true;
    FMemo.installEventFilter(this);
    FMemo.viewport()->installEventFilter(this);
  }
  FMemo.DoIncSearchChange(isStart);
}

void TSyntMemoMarks::SetIncText(const QString& value)
{
  if (!FIncActive)
    return;
  if (value.isEmpty()) {
    // Nothing left to find: back to where the search began.
    FIncText.clear();
    FMemo.SetCaretStrPos(FIncStart);
    FMemo.ResetSearchMarks();
    FMemo.DoIncSearchChange(isStrChange);
    return;
  }
  TSyntMemoStrings& lines = FMemo.Lines();
  const int length = lines.TextLength();
  const QStringView text(lines.RangePointer(0, length), length);
  const int found = SearchText(text, value, FIncStart, IncIgnoreCase, IncBack);
  // Without a match FIncText stays as it was, so a typed character that leads nowhere is dropped
  // and the last match remains shown.
  if (found <= 0)
    return;
  const int m = found - 1;
  FIncText = value;
  // The caret moves before the mark is added, because CaretMoved clears the marks unless
  // soKeepSearchMarks is set. The search starts from FIncStart each time, not from the caret, so
  // longer text can match at the same place: in "a cat" from 0, "c" puts the caret at 3 and "ca"
  // at 4.
  FMemo.SetCaretStrPos(IncBack ? m : m + int(value.size()));
  FMemo.AddSearchMark(m, int(value.size()), false);
  FMemo.DoIncSearchChange(isStrChange);
}

void TSyntMemoMarks::StopInc()
{
  if (!FIncActive)
    return;
  // Cleared before the event is raised, so that a handler calling StopIncSearch returns at once.
  // FIncText is kept and can still be read after the search.
  FIncActive = false;
  FMemo.removeEventFilter(this);
  FMemo.viewport()->removeEventFilter(this);
  FMemo.DoIncSearchChange(isStop);
}

// Keys while the search runs: characters extend the text, Backspace
// shortens it, the control keys (codes up to Delete, but Space and Shift)
// end it. Nothing reaches the key mapping meanwhile.
bool TSyntMemoMarks::IncSearchKey(QKeyEvent& event)
{
  if (IsModifierQtKey(event.key())) {
    // Shift alone is part of typing a capital, so the search goes on; any other modifier key ends
    // it.
    if (event.key() != Qt::Key_Shift)
      StopInc();
    return true;
  }
  const TShortCut key = ShortCutFromKeyEvent(event);
  const uint8_t vk = ShortCutKey(key);
  if (vk == VK_BACK) {
    if (!FIncText.isEmpty())
      SetIncText(FIncText.chopped(1));
    return true;
  }
  if (vk != 0 && vk <= VK_DELETE && vk != VK_SPACE) {
    StopInc();
    return true;
  }
  // Ctrl without Alt is a command chord, whose text is not taken. The key is still answered as
  // handled.
  const bool ctrlChord = event.modifiers().testFlag(Qt::ControlModifier) &&
                         !event.modifiers().testFlag(Qt::AltModifier);
  QString typed;
  if (!ctrlChord)
    for (QChar c : event.text())
      if (c.unicode() >= 32 && c.unicode() != 127)
        typed += c;
  if (!typed.isEmpty())
    SetIncText(FIncText + typed);
  return true;
}

bool TSyntMemoMarks::eventFilter(QObject* watched, QEvent* event)
{
  if (!FIncActive)
    return false;
  switch (event->type()) {
  case QEvent::ShortcutOverride:
    // Window shortcuts must not take the keys of the search either.
    if (watched == &FMemo) {
      event->accept();
      return true;
    }
    return false;
  case QEvent::KeyPress:
    return watched == &FMemo && IncSearchKey(*static_cast<QKeyEvent*>(event));
  case QEvent::InputMethod: {
    auto* im = static_cast<QInputMethodEvent*>(event);
    // Only committed text extends the search; a composition in progress is swallowed without
    // effect.
    if (!im->commitString().isEmpty())
      SetIncText(FIncText + im->commitString());
    event->accept();
    return true;
  }
  case QEvent::FocusOut:
    StopInc();
    return false;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    const auto* me = static_cast<QMouseEvent*>(event);
    // A middle click that starts auto-scrolling leaves the search running; other presses end it
    // and still reach the editor.
    if (!(me->button() == Qt::MiddleButton && FMemo.FOptionsEx.testFlag(soMiddleAutoScroll)))
      StopInc();
    return false;
  }
  default:
    return false;
  }
}

// -- the control's side

TSyntMemoMarks* TCustomSyntaxMemo::NewMarks(TCustomSyntaxMemo& memo) { return new TSyntMemoMarks(memo); }
void TCustomSyntaxMemo::TMarksDeleter::operator()(TSyntMemoMarks* marks) const { delete marks; }

TUserRanges* TCustomSyntaxMemo::UserRanges() const { return &Marks().UserRanges(); }
TSyntStyles* TCustomSyntaxMemo::UserStyles() const { return Marks().UserStyles(); }
void TCustomSyntaxMemo::SetUserStyles(TSyntStyles* value) { Marks().SetUserStyles(value); }
TSyntSyncEdit* TCustomSyntaxMemo::SyncEditing() const { return &Marks().SyncEdit(); }
const TRangeList& TCustomSyntaxMemo::SearchMarks() const { return Marks().SearchMarks(); }

TUserRange* TCustomSyntaxMemo::UserRangeAtCaret() const
{
  // A stream selection looks for the range with exactly its bounds, whereas a column selection
  // does not describe one stretch of text and falls back to the caret.
  if (HaveSelection() && FSelectMode != msColumn)
    return UserRanges()->UserRangeExact(FSelStart, FSelLength);
  return UserRanges()->UserRangeAt(CaretStrPos());
}

TUserRange* TCustomSyntaxMemo::AddUserRangeFromSelection(bool Collapsable, const QString& Style,
                                                         TLineBreakBound LineBreaks)
{
  if (FSelLength <= 0)
    return nullptr;
  return UserRanges()->AddUserRange(FSelStart, FSelStart + FSelLength, LineBreaks, Style, Collapsable);
}

void TCustomSyntaxMemo::AddSearchMark(int Start, int Length, bool Keep)
{
  if (Length <= 0)
    return;
  TRangeList& marks = Marks().SearchMarks();
  if (!Keep)
    marks.Clear();
  const int length = TextLength();
  const int start = std::clamp(Start, 0, length);
  // Added in 64 bits, since Start + Length may overflow int. Start -5 with Length 8 marks 0 to 3.
  const int end = int(std::clamp<qint64>(qint64(Start) + Length, 0, length));
  if (start < end)
    marks.Add(std::make_unique<TRange>(start, end));
  // With Keep, repainting is left to the caller, so many marks can be added in a row.
  if (!Keep) {
    viewport()->update();
    updateMicroFocus();
  }
}

void TCustomSyntaxMemo::ResetSearchMarks()
{
  TRangeList& marks = Marks().SearchMarks();
  if (marks.Count() == 0)
    return;
  TUpdateScope update(*this);
  marks.Clear();
  FNeedRepaint = true;
}

void TCustomSyntaxMemo::StartIncSearch(int Start) { Marks().StartInc(Start); }
void TCustomSyntaxMemo::SetIncSearchText(const QString& value) { Marks().SetIncText(value); }
void TCustomSyntaxMemo::StopIncSearch() { Marks().StopInc(); }
bool TCustomSyntaxMemo::IncSearchActive() const { return Marks().IncActive(); }
QString TCustomSyntaxMemo::IncSearchText() const { return Marks().IncText(); }
bool TCustomSyntaxMemo::IncSearchBack() const { return Marks().IncBack; }
bool TCustomSyntaxMemo::IncSearchIgnoreCase() const { return Marks().IncIgnoreCase; }

void TCustomSyntaxMemo::SetIncSearchBack(bool value)
{
  if (value == Marks().IncBack)
    return;
  // A new direction applies to the next search; a running one ends here, as it does on a change of
  // case sensitivity.
  Marks().IncBack = value;
  StopIncSearch();
}

void TCustomSyntaxMemo::SetIncSearchIgnoreCase(bool value)
{
  if (value == Marks().IncIgnoreCase)
    return;
  Marks().IncIgnoreCase = value;
  StopIncSearch();
}

void TCustomSyntaxMemo::DoIncSearchChange(TIncSearchState State)
{
  if (OnIncSearchChange)
    OnIncSearchChange(this, State);
}

void TCustomSyntaxMemo::SetDocumentMarks(std::unique_ptr<ISyntMemoDocMarks> value) { Marks().DocMarks = std::move(value); }
ISyntMemoDocMarks* TCustomSyntaxMemo::DocumentMarks() const { return Marks().DocMarks.get(); }

bool TCustomSyntaxMemo::SyncEditTakeOver(int& Pos, int Count, const QString& S)
{
  return Marks().SyncEdit().TakeOverEdit(Pos, Count, S);
}

void TCustomSyntaxMemo::MarksUpdateFinished() { Marks().SyncEdit().UpdateFinished(); }

// -- what painting asks

int SyntMemoMarkStyles(TCustomSyntaxMemo& Memo, TEditorStyleSource Source, int Pos, TStyleEntries& List)
{
  switch (Source) {
  case esUserRanges: return Memo.UserRanges()->GetStyleEntries(Pos, List);
  case esSyncEdit: return Memo.SyncEditing()->GetStyleEntries(Pos, List);
  case esSearchMarks: {
    // Marks carry no style: the painter gives them the search-mark style.
    const TRangeList& marks = Memo.SearchMarks();
    const int i = marks.NextAt(Pos);
    if (i < 0)
      return -1;
    const TRange* r = marks.Items(i);
    // A mark ahead of Pos adds no entry; its start is where the style changes next.
    if (Pos < r->StartPos)
      return r->StartPos;
    List.push_back({nullptr, r->StartPos, r->EndPos, kHighPriority});
    return r->EndPos;
  }
  }
  return -1;
}

TColor SyntMemoLineSeparator(TCustomSyntaxMemo& Memo, int Line) { return Memo.UserRanges()->LineBreakColorAbove(Line); }

bool SyntMemoLineHighlight(TCustomSyntaxMemo& Memo, int Line, TLineHighlightAttr& Attr)
{
  return Memo.UserRanges()->LineHighlight(Line, Attr);
}

} // namespace zn
