// The editing primitives of the control, its update brackets, undo and
// redo, the clipboard, and the reaction to every change of the buffer.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFoldingHost.h"
#include "editor/znSyncEdit.h"
#include "editor/znSyntMemoGutterHost.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znClipboardText.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <QRegularExpression>

namespace zn {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// A null style counts as writable. Both the style's own ReadOnly and the ffReadOnly format flag
// must be set before text under it is protected.
bool IsReadOnlyStyle(const TSyntaxFormat* style)
{
  return style && style->ReadOnly() && style->FormatFlags().testFlag(ffReadOnly);
}

// Whether a lexer or one of its sub-lexers (at any depth) has a read-only
// style; seen guards against lexers that include each other.
bool LexerHasReadOnlyStyle(const TSyntAnalyzer* lexer, std::vector<const TSyntAnalyzer*>& seen)
{
  if (!lexer || std::find(seen.begin(), seen.end(), lexer) != seen.end())
    return false;
  seen.push_back(lexer);
  const TStylesCollection& formats = *lexer->Formats();
  for (int i = 0; i < formats.Count(); ++i)
    if (IsReadOnlyStyle(formats.Items(i)))
      return true;
  const TSubAnalyzerRules& subs = *lexer->SubAnalyzers();
  for (int i = 0; i < subs.Count(); ++i)
    if (LexerHasReadOnlyStyle(subs.Items(i)->SyntAnalyzer(), seen))
      return true;
  return false;
}

} // namespace

// -- update brackets

void TCustomSyntaxMemo::BeginUpdate()
{
  // Brackets nest. The outermost one opens the undo group, so the records of every edit made
  // inside it can be replayed by ReplayHistory as one step.
  if (FUpdateCount++ == 0)
    Lines().BeginUndoGroup();
}

void TCustomSyntaxMemo::EndUpdate(bool UpdateView)
{
  // An unmatched call is ignored, which keeps the count from going negative.
  if (FUpdateCount == 0)
    return;
  // Inner calls end here, so their UpdateView is ignored; the value given to the outermost call
  // decides.
  if (--FUpdateCount > 0)
    return;
  Lines().EndUndoGroup();
  // Leaving here keeps FNeedRepaint and the pending line range, so the next outermost EndUpdate
  // that does update the view still paints them.
  if (!UpdateView)
    return;
  MarksUpdateFinished();
  UpdateScrollBars();
  // A full repaint covers any pending lines, so the range is used only without one. A negative
  // FPendingFirst means no lines are waiting.
  if (FNeedRepaint) {
    FNeedRepaint = false;
    viewport()->update();
  } else if (FPendingFirst >= 0) {
    RepaintLines(FPendingFirst, FPendingLast);
  }
  FPendingFirst = FPendingLast = -1;
  MakeVisible(FCaretPos, 1, 1);
  updateMicroFocus();
}

// -- read-only checks

// Whether a read-only style applies at pos; next receives the position
// where the styles change next (-1: not before the end of the text).
static bool ReadOnlyAt(ISyntMemoStyles& styles, int pos, int& next)
{
  // The nearest change may be the end of an entry in the list rather than the position
  // GetStyleEntries answers. With pos 5, an answer of 20 and an entry [3, 9), next becomes 9. An
  // answer of -1 is replaced the same way.
  TStyleEntries list;
  next = styles.GetStyleEntries(pos, list);
  bool readOnly = false;
  for (const TStyleEntry& e : list) {
    if (e.StartPos <= pos && pos < e.EndPos && IsReadOnlyStyle(e.Style))
      readOnly = true;
    // An entry ending earlier than the answer is also a change.
    if (e.EndPos > pos && (next <= pos || e.EndPos < next))
      next = e.EndPos;
  }
  return readOnly;
}

// The sources are the lexers' styles (tokens, ranges, line styles), the
// default styles, user ranges and synchronized editing; the style events
// and the style-provider plug-ins can give any style, so with one of them
// the answer is yes. The cost is in styles and ranges, never in characters.
bool TCustomSyntaxMemo::ReadOnlyStylesPossible() const
{
  if (OnGetStyleEntry || OnGetLineStyle)
    return true;
  bool provider = dynamic_cast<IStyleProvider*>(&Source()) != nullptr;
  FPlugins.ForEach<IStyleProvider>([&](IStyleProvider*) { return provider = true; });
  if (provider)
    return true;
  std::vector<const TSyntAnalyzer*> seen;
  if (LexerHasReadOnlyStyle(SyntaxAnalyzer(), seen))
    return true;
  const TDefaultStyles* defaults = DefaultStyles();
  for (const TSyntaxFormat* style : {defaults->SelectioMark(), defaults->SearchMark(), defaults->CurrentLine(),
                                     defaults->CollapseMark()})
    if (IsReadOnlyStyle(style))
      return true;
  const TSyntSyncEdit* sync = SyncEditing();
  for (const TSyntaxFormat* style : {sync->SyncRangeStyle(), sync->ActiveWordsStyle(), sync->InactiveWordsStyle()})
    if (IsReadOnlyStyle(style))
      return true;
  const TUserRanges* ranges = UserRanges();
  for (int i = 0; i < ranges->Count(); ++i)
    if (IsReadOnlyStyle(ranges->FindStyle(ranges->Items(i)->Style())))
      return true;
  return false;
}

bool TCustomSyntaxMemo::CanInsert(int TextPos)
{
  bool allow = !ReadOnly();
  if (allow && !FOptionsEx.testFlag(soNoReadOnly) && ReadOnlyStylesPossible()) {
    int next;
    if (ReadOnlyAt(*FStyles, TextPos, next) && TextPos > 0 && ReadOnlyAt(*FStyles, TextPos - 1, next))
      allow = false;
  }
  if (OnCanInsert)
    OnCanInsert(this, TextPos, allow);
  return allow;
}

bool TCustomSyntaxMemo::CanDelete(int TextPos, int Count)
{
  bool allow = !ReadOnly();
  if (allow && Count > 0 && !FOptionsEx.testFlag(soNoReadOnly) && ReadOnlyStylesPossible()) {
    const int end = TextPos + Count;
    for (int pos = TextPos; pos < end;) {
      int next;
      if (ReadOnlyAt(*FStyles, pos, next)) {
        allow = false;
        break;
      }
      if (next <= pos)
        break;
      pos = next;
    }
  }
  if (OnCanDelete)
    OnCanDelete(this, TextPos, Count, allow);
  return allow;
}

bool TCustomSyntaxMemo::SelectionDeletable()
{
  // A column block is not refused for protected pieces, because ClearSelection removes it through
  // ClearRange, which leaves those pieces standing. A stream selection must pass CanDelete as a
  // whole.
  if (FSelectMode == msColumn)
    return !ReadOnly();
  return CanDelete(FSelStart, FSelLength);
}

// -- the primitives

// The text that must precede an insertion at a caret in virtual space.
QString TCustomSyntaxMemo::VirtualFill(TPoint Caret) const
{
  // Below the last line the fill holds one break for each line down to the caret, then spaces up
  // to its X. With 3 lines and the caret at X 4, Y 5, that is three breaks and four spaces.
  const int lines = LineCount();
  if (Caret.Y >= lines && lines > 0) {
    QString fill;
    for (int y = lines - 1; y < Caret.Y; ++y)
      fill += QStringLiteral("\r\n");
    return fill + QString(Caret.X, u' ');
  }
  // An empty buffer has no last line to count from, so Caret.Y itself is the number of breaks.
  if (lines == 0 && Caret.Y > 0)
    return QStringLiteral("\r\n").repeated(Caret.Y) + QString(Caret.X, u' ');
  const int length = LineLength(Caret.Y);
  return Caret.X > length ? QString(Caret.X - length, u' ') : QString();
}

// Records and makes an insertion at pos (or just after a CR LF pair it
// would split: the buffer never inserts between the two); answers where
// the text went.
int TCustomSyntaxMemo::RecordedInsert(int Pos, const QString& S, bool CaretAfter, const QString& Removed)
{
  TSyntMemoStrings& lines = Lines();
  Pos = std::clamp(Pos, 0, lines.TextLength());
  // CharAt is 1-based, so CharAt(Pos) is the character just before the insertion point and
  // CharAt(Pos + 1) the one after it.
  if (Pos > 0 && Pos < lines.TextLength() && lines.CharAt(Pos) == CR && lines.CharAt(Pos + 1) == LF)
    ++Pos;
  // The record takes the adjusted Pos, so that undo looks for the text where it really went.
  // Removed lets a single record stand for a whole replacement.
  lines.AddUndo(0, S, CaretAfter, Pos, Removed);
  lines.InsertText(S, Pos);
  return Pos;
}

void TCustomSyntaxMemo::InsertText(const QString& S)
{
  if (S.isEmpty())
    return;
  TUpdateScope update(*this);
  if (HaveSelection() && !SelectionDeletable())
    return;
  // The position the text goes to: the caret, or the end of its line when
  // it stands in virtual space.
  auto insertPos = [this] {
    const int y = std::min(FCaretPos.Y, LastLine());
    const int x = FCaretPos.Y > LastLine() ? LineLength(y) : std::min(FCaretPos.X, LineLength(y));
    return CaretPosToStrPos({x, y});
  };
  if (!CanInsert(insertPos()))
    return;
  QString s = S;
  if (!FMultiLine)
    for (QChar& c : s)
      if (IsLineBreakChar(c.unicode()))
        c = u' ';
  if (HaveSelection() && FOptions.testFlag(soOverwriteBlocks))
    ClearSelection();
  if (s == QStringLiteral("\r\n") && FCaretPos.Y > LastLine() && FOptionsEx.testFlag(soVirtualCaretPos)) {
    ApplyCaret({0, FCaretPos.Y + 1}, true);
    return;
  }
  const QString fill = s == QStringLiteral("\r\n") ? QString() : VirtualFill(FCaretPos);
  s.prepend(fill);
  int pos = insertPos();
  if (SyncEditTakeOver(pos, int(s.size()), s)) {
    ApplyCaret(StrPosToCaretPos(pos + int(s.size())), true);
    return;
  }
  bool accept = true;
  if (OnBeforeInsert)
    OnBeforeInsert(this, pos, s, accept);
  if (!accept || s.isEmpty())
    return;
  FCaretMovedByChange = false;
  pos = RecordedInsert(pos, s, true, QString());
  if (!FCaretMovedByChange)
    ApplyCaret(StrPosToCaretPos(pos + int(s.size())), true);
}

// A range that starts or ends between the CR and the LF of one line break
// grows to take the whole pair (CharAt is 1-based).
void TCustomSyntaxMemo::WidenOverCrLf(int& Start, int& Count) const
{
  // The end is tested first, while Start + Count still means the original end. In "ab", CR, LF,
  // "cd", the range 0 with count 3 grows to count 4, and the lone LF at 3 becomes start 2 with
  // count 2. Both callers come with a Count above zero.
  const TSyntMemoStrings& lines = Lines();
  if (Count > 0 && Start + Count < TextLength() && lines.CharAt(Start + Count) == CR &&
      lines.CharAt(Start + Count + 1) == LF)
    ++Count;
  if (Start > 0 && lines.CharAt(Start) == CR && lines.CharAt(Start + 1) == LF) {
    --Start;
    ++Count;
  }
}

// Deletes [Start, Start + Count) through the checks, the veto event and an
// undo record; answers where the deletion started (it may have grown
// around a CR LF pair), or -1 when nothing was deleted.
int TCustomSyntaxMemo::DeleteRange(int Start, int Count, bool Backward)
{
  Start = std::clamp(Start, 0, TextLength());
  Count = std::min(Count, TextLength() - Start);
  if (Count <= 0 || !CanDelete(Start, Count))
    return -1;
  TSyntMemoStrings& lines = Lines();
  WidenOverCrLf(Start, Count);
  // The negative count tells the receiver that this is a deletion.
  if (SyncEditTakeOver(Start, -Count, QString()))
    return Start;
  bool accept = true;
  if (OnBeforeDelete)
    OnBeforeDelete(this, Start, Count, accept);
  // The handler may have altered the range or the text, so the limits are applied again.
  Start = std::clamp(Start, 0, TextLength());
  Count = std::min(Count, TextLength() - Start);
  if (!accept || Count <= 0)
    return -1;
  // The removed text has to be read before the deletion, since the record is what undo restores it
  // from. SubText is 1-based, hence Start + 1.
  lines.AddUndo(1, QString(), Backward, Start, lines.SubText(Start + 1, Count));
  lines.DeleteText(Start, Count);
  return Start;
}

void TCustomSyntaxMemo::DeleteText(int Count)
{
  TUpdateScope update(*this);
  const int y = std::min(FCaretPos.Y, LastLine());
  int start = FCaretPos.Y > LastLine() ? TextLength() : CaretPosToStrPos({std::min(FCaretPos.X, LineLength(y)), y});
  const bool backward = Count < 0;
  if (backward) {
    if (start == 0)
      return;
    Count = std::min(-Count, start);
    start -= Count;
  }
  Count = std::min(Count, TextLength() - start);
  if (Count <= 0)
    return;
  FCaretMovedByChange = false;
  start = DeleteRange(start, Count, backward);
  if (start < 0)
    return;
  if (!FCaretMovedByChange)
    ApplyCaret(StrPosToCaretPos(std::min(start, TextLength())), !backward);
}

bool TCustomSyntaxMemo::ReplaceText(int Pos, int Count, const QString& S)
{
  Pos = std::clamp(Pos, 0, TextLength());
  Count = std::clamp(Count, 0, TextLength() - Pos);
  if (!CanDelete(Pos, Count))
    return false;
  // Replacing part of a line break takes all of it, so that no lone CR or
  // LF is left behind.
  if (Count > 0)
    WidenOverCrLf(Pos, Count);
  TUpdateScope update(*this);
  if (SyncEditTakeOver(Pos, -Count, S))
    return true;
  TSyntMemoStrings& lines = Lines();
  const QString old = lines.SubText(Pos + 1, Count);
  bool deleted = false;
  if (Count > 0) {
    int p = Pos, c = Count;
    bool accept = true;
    if (OnBeforeDelete)
      OnBeforeDelete(this, p, c, accept);
    p = std::clamp(p, 0, TextLength());
    c = std::clamp(c, 0, TextLength() - p);
    if (accept && c > 0) {
      lines.DeleteText(p, c);
      deleted = true;
    }
  }
  int p = std::min(Pos, TextLength());
  QString s = S;
  bool accept = CanInsert(p);
  if (OnBeforeInsert)
    OnBeforeInsert(this, p, s, accept);
  p = std::clamp(p, 0, TextLength());
  if (accept && !s.isEmpty()) {
    RecordedInsert(p, s, false, deleted ? old : QString());
  } else if (deleted) {
    lines.AddUndo(1, QString(), false, Pos, old);
  }
  return true;
}

// Deletes [Start, Start + Count) in pieces that carry no read-only style,
// the last piece first.
void TCustomSyntaxMemo::ClearRange(int Start, int Count)
{
  if (FOptionsEx.testFlag(soNoReadOnly) || !ReadOnlyStylesPossible()) {
    DeleteRange(Start, Count, false);
    return;
  }
  std::vector<std::pair<int, int>> runs;
  const int end = Start + Count;
  int runStart = -1;
  for (int pos = Start; pos < end;) {
    int next;
    const bool readOnly = ReadOnlyAt(*FStyles, pos, next);
    if (next <= pos || next > end)
      next = end;
    if (readOnly) {
      if (runStart >= 0)
        runs.emplace_back(runStart, pos);
      runStart = -1;
    } else if (runStart < 0) {
      runStart = pos;
    }
    pos = next;
  }
  if (runStart >= 0)
    runs.emplace_back(runStart, end);
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    DeleteRange(it->first, it->second - it->first, false);
}

void TCustomSyntaxMemo::ClearSelection()
{
  if (!HaveSelection() || !SelectionDeletable())
    return;
  TUpdateScope update(*this);
  if (FSelectMode == msColumn) {
    const TRect r = FSelRect;
    for (int y = std::min(r.Bottom, LastLine()); y >= r.Top; --y) {
      const int from = ColumnToCaretPos({r.Left, y});
      const int to = std::min(LineLength(y), ColumnToCaretPos({r.Right, y}));
      if (from < to)
        ClearRange(CaretPosToStrPos({from, y}), to - from);
    }
    FSelecting = selNone;
    ApplyCaret({ColumnToCaretPos({r.Left, r.Top}), r.Top}, false);
  } else {
    const int start = FSelStart, length = FSelLength;
    ClearRange(start, length);
    ApplyCaret(StrPosToCaretPos(start), false);
  }
  ResetSelection();
  FNeedRepaint = true;
}

// -- undo and redo

bool TCustomSyntaxMemo::CanUndo() const
{
  // Undone records stay in the list and RedoCount counts them at its end. With 5 records of which
  // 2 are undone, 3 can still be undone.
  return !ReadOnly() && Lines().UndoCount() - Lines().RedoCount() > 0;
}

bool TCustomSyntaxMemo::CanRedo() const
{
  return !ReadOnly() && Lines().RedoCount() > 0;
}

// Applies the next undo (or redo) item to the buffer directly: replaying
// history records nothing new. CaretAfter receives where the caret goes.
bool TCustomSyntaxMemo::ApplyUndoItem(bool Redo, TPoint& CaretAfter)
{
  TSyntMemoStrings& lines = Lines();
  // The next redo item is the first undone record, the next undo item the one before it. With 5
  // records and 2 undone these are indexes 3 and 2.
  const int index = Redo ? lines.UndoCount() - lines.RedoCount() : lines.UndoCount() - lines.RedoCount() - 1;
  if (index < 0 || index >= lines.UndoCount())
    return false;
  const TUndoRec rec = lines.UndoRec(index);
  const QString& removed = rec.RemovedText;
  const QString& inserted = rec.InsertedText;
  const int pos = std::clamp(rec.Position, 0, lines.TextLength());
  int caret = pos;
  // Undo takes out the inserted text before putting back the removed text, and redo goes the other
  // way round. Both work at the same position, so the order matters for a replacement.
  if (!Redo) {
    if (rec.Kind == 0)
      lines.DeleteText(pos, std::min<int>(int(inserted.size()), lines.TextLength() - pos));
    if (!removed.isEmpty())
      lines.InsertText(removed, pos);
    // A Backspace was recorded with CaretAfter set, so its undo leaves the caret behind the
    // restored text; after a forward delete it stays in front.
    if (rec.CaretAfter)
      caret += int(removed.size());
    lines.SetRedoCount(lines.RedoCount() + 1);
  } else {
    if (!removed.isEmpty())
      lines.DeleteText(pos, std::min<int>(int(removed.size()), lines.TextLength() - pos));
    if (rec.Kind == 0) {
      lines.InsertText(inserted, pos);
      if (rec.CaretAfter)
        caret += int(inserted.size());
    }
    lines.SetRedoCount(lines.RedoCount() - 1);
  }
  // Converted after the edit, because the offset refers to the changed text.
  CaretAfter = StrPosToCaretPos(caret);
  return true;
}

namespace {

// Whether later continues earlier (typing forward, deleting backward or in
// place) so that grouped undo takes both.
bool Adjacent(const TUndoRec& earlier, const TUndoRec& later)
{
  // Typing one character at 5 and the next at 6 fits, since 6 - 1 = 5. Backspace at 5 and then 4
  // fits by 4 + 1 = 5, and repeated forward deletes share one position. Insertions that replaced
  // something are not joined.
  if (earlier.Kind != later.Kind)
    return false;
  if (earlier.Kind == 0)
    return later.Position - (earlier.CaretAfter ? int(earlier.InsertedText.size()) : 0) == earlier.Position &&
           earlier.RemovedText.isEmpty() && later.RemovedText.isEmpty();
  return later.Position + (earlier.CaretAfter ? int(earlier.RemovedText.size()) : 0) == earlier.Position;
}

} // namespace

// Applies history items until the next one belongs to another group (and,
// with grouping, does not continue the one just applied).
bool TCustomSyntaxMemo::ReplayHistory(bool Redo)
{
  if (Redo ? !CanRedo() : !CanUndo())
    return false;
  TUpdateScope update(*this);
  TSyntMemoStrings& lines = Lines();
  TPoint caret = FCaretPos;
  const bool grouped = FOptions.testFlag(Redo ? soGroupRedo : soGroupUndo);
  while (true) {
    const int index = lines.UndoCount() - lines.RedoCount() - (Redo ? 0 : 1);
    const TUndoRec applied = lines.UndoRec(index);
    ApplyUndoItem(Redo, caret);
    const int nextIndex = Redo ? index + 1 : index - 1;
    if (Redo ? lines.RedoCount() == 0 : nextIndex < 0)
      break;
    const TUndoRec& next = lines.UndoRec(nextIndex);
    const bool sameGroup = applied.Group >= 0 && next.Group == applied.Group;
    if (!sameGroup && !(grouped && (Redo ? Adjacent(applied, next) : Adjacent(next, applied))))
      break;
  }
  FSelecting = selNone;
  ApplyCaret(caret, true);
  FNeedRepaint = true;
  return true;
}

bool TCustomSyntaxMemo::Undo() { return ReplayHistory(false); }
bool TCustomSyntaxMemo::Redo() { return ReplayHistory(true); }

// -- the clipboard

void TCustomSyntaxMemo::CopyToClipboard()
{
  if (!HaveSelection())
    return;
  SetClipboardText(SelText(), Lines().Charset());
  if (FSelectMode == msColumn)
    SetBlockType(2);
}

void TCustomSyntaxMemo::CutToClipboard()
{
  // Tested before copying, so a refused cut leaves the clipboard unchanged.
  if (!HaveSelection() || !SelectionDeletable())
    return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomSyntaxMemo::InsertColumnBlock(const QStringList& Rows)
{
  // Measured once, because the caret moves with each row while all rows must start at the same
  // column. The rows form one undo step only if the caller holds an update bracket.
  const int column = CaretPosToColumn(FCaretPos);
  const TPoint start = FCaretPos;
  int width = 0;
  for (int i = 0; i < Rows.size(); ++i) {
    const int y = start.Y + i;
    width = std::max(width, int(Rows[i].size()));
    FSelecting = selNone;
    ApplyCaret({ColumnToCaretPos({column, y}), y}, true);
    // Short rows are padded up to the block's column first.
    const QString pad = y < LineCount() && CaretPosToColumn({LineLength(y), y}) < column
                          ? QString(column - CaretPosToColumn({LineLength(y), y}), u' ')
                          : QString();
    if (y < LineCount() && !pad.isEmpty())
      FCaretPos.X = LineLength(y);
    // A row below the text first adds its line break and the spaces up to the column. An existing
    // line that ends at column 3 gets five spaces for a block at column 8.
    const QString row = (y >= LineCount() ? VirtualFill({0, y}) + QString(column, u' ') : pad) + Rows[i];
    const int pos = y >= LineCount() ? TextLength() : CaretPosToStrPos({std::min(FCaretPos.X, LineLength(y)), y});
    int p = pos;
    QString s = row;
    // Each row is checked on its own, so a refused row is left out while the others are still
    // inserted.
    bool accept = CanInsert(p);
    if (OnBeforeInsert)
      OnBeforeInsert(this, p, s, accept);
    if (accept && !s.isEmpty())
      RecordedInsert(p, s, true, QString());
  }
  // The caret ends on the last row, to the right of the widest row.
  ApplyCaret({ColumnToCaretPos({column + width, start.Y + int(Rows.size()) - 1}), start.Y + int(Rows.size()) - 1},
             true);
}

void TCustomSyntaxMemo::PasteFromClipboard()
{
  TUpdateScope update(*this);
  PasteCommand();
}

// -- reaction to buffer changes

void TCustomSyntaxMemo::WholeTextReplaced()
{
  FSelStart = FSelLength = 0;
  FSelRect = {};
  FAnchorPos = 0;
  FAnchorCaret = {};
  FBlockStart = -1;
  FTopLine = FTopSubLine = FScrollPosX = 0;
  // A position of -1 tells the receivers that the whole text is new.
  FFolding->TextChanged(-1, 0, 0);
  FGutter->TextChanged(-1, 0, 0);
  FLayout->Reset();
  const TPoint caret = FCaretPos;
  // An impossible position makes the restored caret differ from the stored one even if it returns
  // to the same place.
  FCaretPos = {-1, -1};
  FSelecting = selNone;
  ApplyCaret(caret, true);
  UpdateScrollBars();
  viewport()->update();
}

void TCustomSyntaxMemo::TextChangedInternal(QObject* Sender, int Pos, int Count, int LineChange)
{
  if (Pos < 0) {
    WholeTextReplaced();
  } else {
    FBlockStart = -1;
    const int length = TextLength();
    if (FOptions.testFlag(soPersistentBlocks) && length > 0) {
      if (FSelectMode == msColumn) {
        const int line = StrPosToCaretPos(Pos).Y;
        if (LineChange != 0 && FSelRect.Top >= line) {
          FSelRect.Top = std::clamp(FSelRect.Top + LineChange, 0, LastLine());
          FSelRect.Bottom = std::clamp(FSelRect.Bottom + LineChange, 0, LastLine());
        }
      } else {
        const int start = std::min(ShiftPos(FSelStart, Pos, Count), length);
        const int stop = std::min(ShiftPos(FSelStart + FSelLength, Pos, Count), length);
        FSelStart = start;
        FSelLength = std::max(0, stop - start);
      }
      FAnchorPos = std::min(ShiftPos(FAnchorPos, Pos, Count), length);
      FAnchorCaret = StrPosToCaretPos(FAnchorPos);
    } else {
      FSelLength = 0;
      FSelRect = {};
      FSelStart = std::min(FSelStart, length);
      FAnchorPos = std::min(FAnchorPos, length);
    }
    const int line = StrPosToCaretPos(Pos).Y;
    FLayout->TextChanged(Pos, Count, LineChange);
    FLayout->LinesChanged(line, LineChange);
    FFolding->TextChanged(Pos, Count, LineChange);
    FGutter->TextChanged(Pos, Count, LineChange);
    if (FTopLine > LastLine()) {
      FTopLine = LastLine();
      FTopSubLine = 0;
    }
    // The caret keeps its place but never points past the text.
    if (!FOptionsEx.testFlag(soVirtualCaretPos) && FCaretPos.Y > LastLine())
      FCaretPos = {LineLength(LastLine()), LastLine()};
    if (LineChange != 0)
      viewport()->update();
    else
      RepaintLines(line, line);
  }
  FPlugins.ForEach<ITextChangeClient>(
    [&](ITextChangeClient* c) {
      c->TextChanged(Sender, Pos, Count, LineChange);
      return false;
    },
    true);
  DoTextChanged(Pos, Count, LineChange);
  NotifyAccessibleText(Pos, Count);
  DoChange();
}

void TCustomSyntaxMemo::DoTextChanged(int Pos, int Count, int LineChange)
{
  if (OnTextChanged)
    OnTextChanged(this, Pos, Count, LineChange);
}

void TCustomSyntaxMemo::DoChange()
{
  if (OnChange)
    OnChange(this);
}

} // namespace zn
