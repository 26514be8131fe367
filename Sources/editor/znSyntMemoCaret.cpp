// Coordinates, the caret and the selection of the editing control.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znSyntMemoFoldingHost.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <QApplication>
#include <cmath>

namespace zn {

// -- coordinates

int TCustomSyntaxMemo::TextLength() const { return Lines().TextLength(); }
int TCustomSyntaxMemo::LineCount() const { return Lines().Count(); }
int TCustomSyntaxMemo::LineLength(int Line) const { return Source().LineLength(Line); }
int TCustomSyntaxMemo::LastLine() const { return std::max(0, LineCount() - 1); }

// Returns a zero-based offset, while LineStart counts from 1, hence the subtraction below. Lines
// above the text give 0 and lines below it give the text length. For a line whose LineStart is 11,
// X = 3 gives 10 + 3 = 13.
int TCustomSyntaxMemo::CaretPosToStrPos(TPoint P) const
{
  const TSyntMemoStrings& lines = Lines();
  if (P.Y < 0 || lines.Count() == 0)
    return 0;
  if (P.Y >= lines.Count())
    return lines.TextLength();
  // Beyond the end the line counts as padded, so the result may lie in a
  // following line; it never leaves the text.
  const qint64 pos = qint64(lines.LineStart(P.Y) - 1) + std::max(0, P.X);
  // The minimum is taken in 64 bits, so a very large X cannot overflow before it is cut to the
  // text length.
  return int(std::min<qint64>(pos, lines.TextLength()));
}

// Out-of-range offsets are clamped first, so callers may pass the end of a range without checking
// it.
TPoint TCustomSyntaxMemo::StrPosToCaretPos(int Pos) const
{
  return Source().StrPosToCaretPos(std::clamp(Pos, 0, TextLength()));
}

// Index is the tab's zero-based place in Line. With soAllowZeroTab, a tab that follows ordinary
// text asks NextTab for a stop that may equal Column. A tab at index 0 or after another tab does
// not.
int TCustomSyntaxMemo::NextTabStop(int Column, int Line, int Index) const
{
  bool allowZero = false;
  if (FOptionsEx.testFlag(soAllowZeroTab) && Index > 0) {
    // LineStart + Index is the 1-based position of the tab itself, so one less is the character
    // before it. Index > 0 keeps this read within the same line.
    const char16_t before = Lines().CharAt(Lines().LineStart(Line) + Index - 1);
    allowZero = before != u'\t' && !IsLineBreakChar(before);
  }
  return FTabList->NextTab(Column, allowZero);
}

// Turns a character index into a visual column by walking the line and letting tabs jump to their
// stops. With stops every 4 columns, index 2 in "\tab" is column 5. Lines outside the text hold no
// tabs, so X is returned as it is.
int TCustomSyntaxMemo::CaretPosToColumn(TPoint P) const
{
  if (P.Y < 0 || P.Y >= LineCount())
    return P.X;
  // Read in place: a long line is not copied for a column.
  const TTextView text = Lines().TextView();
  const int start = Lines().LineStart(P.Y) - 1;
  const int n = std::min(std::max(0, P.X), Lines().LineLength(P.Y));
  int column = 0;
  for (int i = 0; i < n; ++i)
    column = text.At(start + i) == u'\t' ? NextTabStop(column, P.Y, i) : column + 1;
  // Past the end of the line each index adds one column: index 6 on the three characters of "\tab"
  // gives 6 + 6 - 3 = 9.
  return column + std::max(0, P.X) - n;
}

// The inverse of CaretPosToColumn. A column inside a tab gives the index of that tab: with stops
// every 4 columns, column 2 of "\tab" gives 0 and column 5 gives 2. Both walks must use the same
// NextTabStop rule, or a round trip would drift.
int TCustomSyntaxMemo::ColumnToCaretPos(TPoint P) const
{
  if (P.Y < 0 || P.Y >= LineCount())
    return P.X;
  const TTextView text = Lines().TextView();
  const int start = Lines().LineStart(P.Y) - 1;
  const int length = Lines().LineLength(P.Y);
  int column = 0;
  for (int i = 0; i < length; ++i) {
    const int next = text.At(start + i) == u'\t' ? NextTabStop(column, P.Y, i) : column + 1;
    if (P.X < next)
      return i;
    column = next;
  }
  return length + std::max(0, P.X - column);
}

QPoint TCustomSyntaxMemo::CaretToClient(TPoint P) const
{
  const int last = LastLine();
  if (P.Y > last && FOptionsEx.testFlag(soVirtualCaretPos)) {
    // Below the text: default line heights and cell widths.
    const QSize cell = DefTextExt();
    const QPoint base = FLayout->CaretToClient({0, last});
    int y = base.y();
    for (int s = 0; s < FLayout->SubLineCount(last); ++s)
      y += FLayout->SubLineHeight(last, s);
    y += (P.Y - last - 1) * cell.height();
    return {TextArea().left() + (P.X - FScrollPosX) * cell.width(), y};
  }
  return FLayout->CaretToClient(P);
}

TPoint TCustomSyntaxMemo::ClientToCaret(int X, int Y) const
{
  TPoint p = FLayout->ClientToCaret(X, Y);
  p.X = std::max(0, p.X);
  p.Y = std::max(0, p.Y);
  // Without soVirtualCaretPos, a point below the last line lands at the end of the text, not at
  // the same X on the last line.
  if (p.Y > LastLine() && !FOptionsEx.testFlag(soVirtualCaretPos))
    return StrPosToCaretPos(TextLength());
  return p;
}

bool TCustomSyntaxMemo::IsWordChar(QChar C) const
{
  bool word = zn::IsWordChar(C.unicode());
  // The handler takes a non-const sender, so const is cast away here. It runs once per tested
  // character, which SelectWord and the word deletions do in loops.
  if (OnCheckChar)
    OnCheckChar(const_cast<TCustomSyntaxMemo*>(this), C, word);
  return word;
}

// -- the caret

void TCustomSyntaxMemo::SetCaretPos(TPoint value)
{
  // Lines are compared before columns, and an equal position counts as forward. The direction
  // decides to which side ValidCaretPos pushes a caret that lands in folded or hidden text.
  const bool forward = value.Y > FCaretPos.Y || (value.Y == FCaretPos.Y && value.X >= FCaretPos.X);
  ApplyCaret(value, forward);
}

int TCustomSyntaxMemo::CaretStrPos() const { return CaretPosToStrPos(FCaretPos); }

void TCustomSyntaxMemo::SetCaretStrPos(int value)
{
  ApplyCaret(StrPosToCaretPos(value), value >= CaretStrPos());
}

// Moves a wanted position to one that can hold the caret, first out of folded text, then out of
// characters in a hidden style. Below the text neither exists, so with soVirtualCaretPos the
// position is returned untouched.
TPoint TCustomSyntaxMemo::ValidCaretPos(TPoint P, bool Forward) const
{
  const bool beyond = P.Y > LastLine();
  if (beyond && FOptionsEx.testFlag(soVirtualCaretPos))
    return P;
  P.Y = std::clamp(P.Y, 0, LastLine());
  P = FoldedCaretPos(P, Forward);
  const int length = LineLength(P.Y);
  // The hidden check is for positions strictly inside the line. Index 0 and the line end are
  // accepted as they are, and they are also where the searches below stop.
  if (P.X > 0 && P.X < length) {
    // Characters in a hidden style cannot hold the caret.
    const int start = CaretPosToStrPos({0, P.Y});
    // Tests one character by its text offset. An entry covers its start but not its end.
    auto hidden = [&](int x) {
      TStyleEntries list;
      FStyles->GetStyleEntries(start + x, list);
      for (const TStyleEntry& e : list)
        if (e.Style && e.Style->Hidden() && e.StartPos <= start + x && start + x < e.EndPos)
          return true;
      return false;
    };
    // With characters 3 to 6 hidden and X = 4, a forward move ends at 7 and a backward one at 2.
    if (hidden(P.X)) {
      if (Forward)
        while (P.X < length && hidden(P.X))
          ++P.X;
      else
        while (P.X > 0 && hidden(P.X))
          --P.X;
    }
  }
  return P;
}

// The lowest line below the text that can be shown while the top line
// stays within the text.
int TCustomSyntaxMemo::LowestShownLine() const
{
  const int total = FLayout->ScreenLineCount();
  const int visible = std::max(1, VisibleLines());
  const int maxTop = FOptions.testFlag(soScrollLastLine) ? total - 1 : std::max(0, total - visible + 1);
  return LastLine() + std::max(0, maxTop + visible - total);
}

void TCustomSyntaxMemo::ApplyCaret(TPoint P, bool Forward)
{
  // Caret moves in this code go through here. The position is limited by the options, then moved
  // out of folded and hidden text, then stored. FCaretPos has to be set before the scrolling, the
  // selection and the notifications that follow, since they read it.
  P.X = std::max(0, P.X);
  P.Y = std::max(0, P.Y);
  if (!FOptionsEx.testFlag(soVirtualCaretPos)) {
    if (TextLength() == 0)
      P = {0, 0};
    else
      P.Y = std::min(P.Y, LastLine());
  }
  if (!FMultiLine)
    P.Y = 0;
  if (FOptionsEx.testFlag(soVirtualCaretPos) && !FOptionsEx.testFlag(soUnlimitedCaretPos) && P.Y > LastLine())
    P.Y = std::min(P.Y, LowestShownLine());
  // The caret is held within its line, except while a column selection is being extended, whose
  // block may reach past short lines. Lines below the text give index 0.
  if (FOptions.testFlag(soKeepCaretInText)) {
    FPrefColumn = -1;
    if (!(FSelectMode == msColumn && Selecting()))
      P.X = P.Y < LineCount() ? std::min(P.X, LineLength(P.Y)) : 0;
  }
  P = ValidCaretPos(P, Forward);

  // An unchanged position sends no caret notification. It is still scrolled into view, and a
  // navigation command still drops the selection unless blocks are persistent.
  if (P == FCaretPos) {
    MakeVisible(FCaretPos, 1, 1);
    if (FNavigating && !Selecting() && !FOptions.testFlag(soPersistentBlocks) && HaveSelection())
      ResetSelection();
    return;
  }
  // The old position is kept because the selection update and the repaint of the line being left
  // need it.
  const TPoint old = FCaretPos;
  FCaretPos = P;
  FCaretMovedByChange = true;
  // Caret-dependent block styles may light up elsewhere in the view.
  if (TClientSyntAnalyzer* client = Source().SyntClient())
    if (client->UpdateActiveRanges(CaretStrPos(), false))
      viewport()->update();
  MakeVisible(FCaretPos, 1, 1);
  // During a drag the selection is not tied to the caret, so both selection and anchor stay as
  // they are.
  if (FSelecting != selDrag)
    ExtendSelectionTo(old);
  RepaintLines(old.Y, old.Y);
  RepaintLines(P.Y, P.Y);
  CaretMovedNotify();
}

// A1 step 7: keeps the selection in step with a caret that moved from old.
void TCustomSyntaxMemo::ExtendSelectionTo(TPoint old)
{
  const int caretPos = CaretStrPos();
  // With no selection in progress the anchor follows the caret, so a selection begun later starts
  // from here.
  if (!Selecting()) {
    FAnchorPos = caretPos;
    FAnchorCaret = FCaretPos;
    if (HaveSelection() && !FOptions.testFlag(soPersistentBlocks)) {
      ResetSelection();
    } else if (FSelLength == 0 && FSelectMode != msColumn) {
      // Keeps the empty selection at the caret, so that FSelStart does not stay behind at an old
      // position.
      SetSelectionInternal(caretPos, 0, false);
    }
    return;
  }
  switch (FSelectMode) {
  case msColumn: {
    const TRect before = FSelRect;
    const int a = CaretPosToColumn(FAnchorCaret), c = CaretPosToColumn(FCaretPos);
    TRect r{std::min(a, c), std::min(FAnchorCaret.Y, FCaretPos.Y), std::max(a, c),
            std::max(FAnchorCaret.Y, FCaretPos.Y)};
    // The caret may stand below the text, but the block ends at the last line.
    r.Top = std::min(r.Top, LastLine());
    r.Bottom = std::min(r.Bottom, LastLine());
    if (FOptions.testFlag(soGreedySelect))
      ++r.Right;
    FSelLength = 0;
    // An unchanged block causes neither a repaint nor an event.
    if (r == FSelRect)
      return;
    FSelRect = r;
    // Covers the lines of both the old and the new block, so that lines the block has left are
    // redrawn too.
    RepaintLines(std::min(before.Top, r.Top), std::max(before.Bottom, r.Bottom));
    DoSelectionChanged();
    break;
  }
  case msLine:
    SelectLineRange(std::min(FAnchorPos, caretPos), std::abs(FAnchorPos - caretPos));
    break;
  default:
    SetSelectionInternal(std::min(FAnchorPos, caretPos), std::abs(FAnchorPos - caretPos), false);
    // The anchor stays put, so the highlight changes between the old and the new caret line, and
    // that span is enough to repaint.
    RepaintLines(old.Y, FCaretPos.Y);
    break;
  }
}

void TCustomSyntaxMemo::CaretMovedNotify()
{
  bool full = false;
  FPlugins.ForEach<ICaretClient>([&](ICaretClient* c) {
    // The call stands to the left of || so that a client is still told of the move after an
    // earlier one has asked for a full repaint.
    full = c->CaretMoved() || full;
    return false;
  });
  if (full)
    viewport()->update();
  DoCaretPosChanged();
  NotifyAccessibleCaret();
  RestartCaretBlink();
  updateMicroFocus();
}

// Returns the length of one blink phase in milliseconds, with 0 for a caret that does not blink. A
// blink time set by the painter's caret shape goes before the system setting.
int TCustomSyntaxMemo::CaretBlinkTime() const
{
  if (TSyntMemoPainter* painter = SyntMemoPainter(*this))
    if (const TznCaretShape* shape = painter->CaretShape(); shape && shape->BlinkTime() > 0)
      return shape->BlinkTime();
  const int flash = QApplication::cursorFlashTime();
  // Qt's flash time spans a whole on and off cycle, so one phase is half of it: 1000 gives 500.
  return flash > 0 ? flash / 2 : 0;
}

void TCustomSyntaxMemo::RestartCaretBlink()
{
  // A moved caret shows at once and starts its blink period anew.
  FCaretBlinkOn = true;
  const int interval = CaretBlinkTime();
  // Without focus or with a zero interval the timer stops, and the blink state set above stays on.
  if (hasFocus() && interval > 0)
    FCaretTimer.start(interval, this);
  else
    FCaretTimer.stop();
}

void TCustomSyntaxMemo::DoCaretPosChanged()
{
  if (OnCaretPosChanged)
    OnCaretPosChanged(this);
}

void TCustomSyntaxMemo::DoSelectionChanged()
{
  if (OnSelectionChanged)
    OnSelectionChanged(this);
}

// -- the selection

void TCustomSyntaxMemo::SetSelectionInternal(int Start, int Length, bool Repaint)
{
  const int textLength = TextLength();
  // Start is clamped first, because the room left for Length depends on it. In a text of 100,
  // start 90 with length 50 becomes length 10. With soDisableSelection the length is forced to 0,
  // but the start still moves.
  Start = std::clamp(Start, 0, textLength);
  Length = FOptions.testFlag(soDisableSelection) ? 0 : std::clamp(Length, 0, textLength - Start);
  if (Start == FSelStart && Length == FSelLength)
    return;
  const int oldStart = FSelStart, oldLength = FSelLength;
  FSelStart = Start;
  FSelLength = Length;
  if (Repaint && (Length > 0 || oldLength > 0)) {
    // Spans the old and the new range, so that text which is no longer selected loses its
    // highlight.
    const int first = std::min(oldStart, Start), last = std::max(oldStart + oldLength, Start + Length);
    RepaintLines(StrPosToCaretPos(first).Y, StrPosToCaretPos(last).Y);
  }
  DoSelectionChanged();
}

void TCustomSyntaxMemo::SelectLineRange(int Start, int Length)
{
  const int first = StrPosToCaretPos(Start).Y;
  const int lastLine = StrPosToCaretPos(Start + Length).Y;
  const int start = CaretPosToStrPos({0, first});
  int end = CaretPosToStrPos({0, lastLine});
  if (FOptions.testFlag(soGreedySelect) && lastLine < LineCount())
    end += Lines().LineSpace(lastLine);
  const int oldStart = FSelStart, oldLength = FSelLength;
  SetSelectionInternal(start, end - start, false);
  // The setter was told not to repaint, so it is done here. The fields are compared rather than
  // the arguments, since the setter may have clamped them.
  if (oldStart != FSelStart || oldLength != FSelLength)
    RepaintLines(StrPosToCaretPos(std::min(oldStart, FSelStart)).Y,
                 StrPosToCaretPos(std::max(oldStart + oldLength, FSelStart + FSelLength)).Y);
}

void TCustomSyntaxMemo::SetSelStart(int value)
{
  // Length 0 skips the caret part of SetSelection, so the caret stays where it is.
  SetSelection(value, 0, false);
}

void TCustomSyntaxMemo::SetSelLength(int value)
{
  SetSelection(FSelStart, value, false);
}

void TCustomSyntaxMemo::SetSelection(int Start, int Length, bool KeepCaret)
{
  Start = std::clamp(Start, 0, TextLength());
  Length = std::clamp(Length, 0, TextLength() - Start);
  // The caret moves to the end of the new range, unless KeepCaret is set, the range is empty or
  // the caret already stands at its start.
  if (Length != 0 && Start != CaretStrPos() && !KeepCaret) {
    // A keyboard selection is imitated from an anchor at Start, so that ApplyCaret extends from
    // there instead of moving the anchor along. The previous state is put back afterwards.
    const TSelecting was = FSelecting;
    FSelecting = selKeyboard;
    FAnchorPos = Start;
    FAnchorCaret = StrPosToCaretPos(Start);
    // Moving the caret with a selection in progress must not reset it.
    const TSyntSelectionMode mode = FSelectMode;
    // In column mode the move would build a block out of anchor and caret, so the mode is switched
    // off for its duration.
    if (FSelectMode == msColumn)
      FSelectMode = msNone;
    ApplyCaret(StrPosToCaretPos(Start + Length), true);
    FSelectMode = mode;
    FSelecting = was;
  }
  // Sets the exact range once more, since folded text, hidden text or line mode may have made the
  // caret move select something else.
  SetSelectionInternal(Start, Length, true);
}

bool TCustomSyntaxMemo::HaveSelection() const
{
  // Right is exclusive and Bottom inclusive, so a block on a single line counts but one without
  // width does not.
  if (FSelectMode == msColumn)
    return FSelRect.Left < FSelRect.Right && FSelRect.Top <= FSelRect.Bottom;
  return FSelLength > 0;
}

void TCustomSyntaxMemo::ResetSelection()
{
  // Must be read before the fields are cleared, as it decides whether an event and a repaint are
  // due.
  const bool had = HaveSelection();
  FSelLength = 0;
  FSelRect = {};
  FSelStart = CaretStrPos();
  FAnchorPos = FSelStart;
  FAnchorCaret = FCaretPos;
  if (had) {
    DoSelectionChanged();
    // While an update is open the repaint is only noted in a flag.
    if (FUpdateCount > 0)
      FNeedRepaint = true;
    else
      viewport()->update();
  }
}

void TCustomSyntaxMemo::SetSelectMode(TSyntSelectionMode value)
{
  // Column mode is refused silently unless soEnableBlockSel is set.
  if (value == FSelectMode || (value == msColumn && !FOptions.testFlag(soEnableBlockSel)))
    return;
  FSelectMode = value;
  // Column mode drops the stream selection. With soGreedySelect it starts with a block one column
  // wide at the caret.
  if (value == msColumn) {
    FSelLength = 0;
    if (FOptions.testFlag(soGreedySelect)) {
      const int c = CaretPosToColumn(FCaretPos);
      FSelRect = {c, FCaretPos.Y, c + 1, FCaretPos.Y};
    } else {
      FSelRect = {};
    }
  } else if (value == msLine) {
    SelectLineRange(CaretStrPos(), 0);
  }
  viewport()->update();
  DoSelectionChanged();
}

void TCustomSyntaxMemo::SetSelRect(const TRect& value)
{
  TUpdateScope update(*this);
  // Entering the mode may seed a block of its own; the given one wins.
  SetSelectMode(msColumn);
  // The corners may come in any order and are sorted here, because the other methods rely on Left
  // and Top being the smaller values.
  FSelRect = {std::min(value.Left, value.Right), std::min(value.Top, value.Bottom), std::max(value.Left, value.Right),
              std::max(value.Top, value.Bottom)};
  FSelLength = 0;
  DoSelectionChanged();
  FNeedRepaint = true;
}

bool TCustomSyntaxMemo::IsInSelection(int TextPos) const
{
  // The two overloads hand over to each other under opposite conditions, so a call is passed on at
  // most once.
  if (FSelectMode == msColumn)
    return IsInSelection(StrPosToCaretPos(TextPos));
  return FSelStart <= TextPos && TextPos < FSelStart + FSelLength;
}

bool TCustomSyntaxMemo::IsInSelection(TPoint P) const
{
  if (FSelectMode != msColumn)
    return IsInSelection(CaretPosToStrPos(P));
  // The block's edges are turned into indexes for this very line, because tabs make the same
  // column a different index on each line.
  return FSelRect.Top <= P.Y && P.Y <= FSelRect.Bottom && ColumnToCaretPos({FSelRect.Left, P.Y}) <= P.X &&
         P.X < ColumnToCaretPos({FSelRect.Right, P.Y});
}

QString TCustomSyntaxMemo::SelText() const
{
  // SubText counts from 1 and FSelStart from 0, hence the addition.
  if (FSelectMode != msColumn)
    return FSelLength > 0 ? Lines().SubText(FSelStart + 1, FSelLength) : QString();
  QString out;
  for (int y = FSelRect.Top; y <= FSelRect.Bottom; ++y) {
    const int length = LineLength(y);
    const int from = ColumnToCaretPos({FSelRect.Left, y});
    // A line shorter than the block gives only what it has. A line ending before the block adds an
    // empty row, so the number of rows is kept, and each row, the last included, ends in a line
    // break.
    const int to = std::min(length, ColumnToCaretPos({FSelRect.Right, y}));
    if (from < to)
      out += Lines().SubText(CaretPosToStrPos({from, y}) + 1, to - from);
    out += QStringLiteral("\r\n");
  }
  return out;
}

void TCustomSyntaxMemo::SetSelText(const QString& value)
{
  TUpdateScope update(*this);
  const TSyntSelectionMode mode = FSelectMode;
  if (mode == msColumn)
    ClearSelection();
  const int start = HaveSelection() && FOptions.testFlag(soOverwriteBlocks)
                      ? FSelStart
                      : CaretPosToStrPos(FCaretPos) + VirtualFill(FCaretPos).size();
  InsertText(value);
  const int end = CaretStrPos();
  if (mode == msColumn)
    SetSelectMode(msNone);
  SetSelection(std::min(start, end), std::abs(end - start), true);
}

// The result is a pair of lines, first in X and last in Y, not a position. Without a selection
// both are the caret's line.
TPoint TCustomSyntaxMemo::GetSelectedLines() const
{
  if (FSelectMode == msColumn && HaveSelection())
    return {FSelRect.Top, FSelRect.Bottom};
  if (FSelLength <= 0)
    return {FCaretPos.Y, FCaretPos.Y};
  const TPoint first = StrPosToCaretPos(FSelStart);
  TPoint last = StrPosToCaretPos(FSelStart + FSelLength);
  if (last.X == 0 && last.Y > first.Y)
    --last.Y;
  return {first.Y, std::max(first.Y, last.Y)};
}

void TCustomSyntaxMemo::SelectLines(int First, int Last)
{
  Last = std::min(Last, LastLine());
  if (Last < 0)
    return;
  First = std::clamp(First, 0, Last);
  // Expanded before the caret moves, since ApplyCaret would otherwise shift it out of the
  // collapsed block.
  Folding().ExpandLines(First, Last);
  ApplyCaret({0, First}, false);
  const int start = CaretPosToStrPos({0, First});
  const int end = CaretPosToStrPos({0, Last}) + Lines().LineSpace(Last);
  SetSelectMode(msNone);
  SetSelection(start, end - start, true);
}

void TCustomSyntaxMemo::SelectWord()
{
  const QString line = FCaretPos.Y < LineCount() ? Lines().Get(FCaretPos.Y) : QString();
  // The caret may stand past the line end, so the search starts at the end of the text at most. It
  // then grows both ways, so a caret right after a word still takes it: index 3 in "foo bar"
  // selects "foo".
  int from = std::min<int>(FCaretPos.X, int(line.size()));
  int to = from;
  while (from > 0 && IsWordChar(line[from - 1]))
    --from;
  while (to < line.size() && IsWordChar(line[to]))
    ++to;
  if (to > from) {
    const int start = CaretPosToStrPos({from, FCaretPos.Y});
    SetSelection(start, to - from, false);
  } else {
    // With no word at the caret, it steps one place to the right instead.
    ApplyCaret({FCaretPos.X + 1, FCaretPos.Y}, true);
  }
}

void TCustomSyntaxMemo::SelectAll()
{
  if (FSelectMode == msColumn)
    SetSelectMode(msNone);
  // The caret is not moved, so the view does not scroll.
  SetSelectionInternal(0, TextLength(), true);
  viewport()->update();
}

// -- scrolling the caret into view

void TCustomSyntaxMemo::MakeVisible(TPoint P, int VerticalMode, int HorizontalMode)
{
  // Before the widget exists there is no usable size to scroll by.
  if (!isVisible() && !testAttribute(Qt::WA_WState_Created))
    return;
  if (!FOptionsEx.testFlag(soVirtualCaretPos)) {
    if (TextLength() == 0 && LineCount() <= 1) {
      SetScroll(0, 0, 0);
      return;
    }
    P.Y = std::min(P.Y, LastLine());
  }
  // A line scrolled into view comes out of its collapsed block.
  Folding().ExpandLines(P.Y, P.Y);
  const QRect area = TextArea();
  const QSize cell = DefTextExt();
  const QPoint pt = CaretToClient(P) - area.topLeft();
  const int W = area.width(), H = area.height();
  const bool inText = P.Y <= LastLine();
  const int sub = inText ? FLayout->SubLineOf(P.Y, P.X) : 0;
  const int h = inText ? FLayout->SubLineHeight(P.Y, sub) : cell.height();

  int x = FScrollPosX;
  // With word wrap on there is no sideways scrolling, unless lines break at the right margin,
  // which may lie outside the view.
  if (!FWordWrap || FOptions.testFlag(soBreakOnRightMargin)) {
    // Mode 1 scrolls only when the position is out of view, and then to the nearer edge. Mode 2
    // aligns to the left, 3 centres, 4 aligns to the right, and 0 leaves the scroll position
    // alone. The vertical modes work the same way with top and bottom.
    if (HorizontalMode == 1)
      HorizontalMode = pt.x() < 0 ? 2 : pt.x() > W - 2 ? 4 : 0;
    switch (HorizontalMode) {
    case 2: x += int(std::floor(double(pt.x()) / cell.width())); break;
    case 3: x += int(std::lround((pt.x() - W / 2.0) / cell.width())); break;
    // Rounds up so that the position really comes into view. With cells of 8 and a width of 400, a
    // point at 420 needs 22 / 8, so 3 cells, and lands at 396.
    case 4: x += int(std::ceil(double(pt.x() - W + 2) / cell.width())); break;
    default: break;
    }
    x = std::max(0, x);
  }

  int top = ScrollPosY();
  if (VerticalMode == 1)
    VerticalMode = pt.y() < 0 ? 2 : pt.y() > H - h ? 4 : 0;
  if (VerticalMode >= 2 && VerticalMode <= 4) {
    // The offset is the space in pixels wanted above the caret's line.
    const int offset = VerticalMode == 2 ? 0 : VerticalMode == 3 ? (H - h) / 2 : H - h;
    const int last = LastLine();
    int screen = inText ? FLayout->ScreenLineOf(P.Y, sub)
                        : FLayout->ScreenLineOf(last, FLayout->SubLineCount(last) - 1) + (P.Y - last);
    const int lastScreen = FLayout->ScreenLineCount() - 1;
    int used = 0;
    // Walks up from the caret's line while whole lines fit into the offset, because line heights
    // may differ. With an offset of 80, lines of 20 leave four above and lines of 30 leave two.
    // Lines below the text count with the default height.
    while (screen > 0) {
      int above = cell.height();
      if (screen - 1 <= lastScreen) {
        const TPoint ls = FLayout->LineOfScreenLine(screen - 1);
        above = FLayout->SubLineHeight(ls.Y, ls.X);
      }
      if (used + above > offset)
        break;
      used += above;
      --screen;
    }
    top = screen;
  }
  // The screen line is split into a text line in Y and a sub-line in X, the form SetScroll takes.
  const TPoint ls = FLayout->LineOfScreenLine(top);
  SetScroll(x, ls.Y, ls.X);
}

} // namespace zn
