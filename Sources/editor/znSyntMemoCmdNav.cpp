// Navigation commands with and without selecting, the smart caret on
// wrapped lines, and scrolling that leaves the caret where it is.
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "text/znMemoStrings.h"
#include <QScopeGuard>

namespace zn {

// Runs a movement command in three variants: plain, selecting (code raised by smSelection) and
// column selecting (raised by smColumnSelection). The variant first settles FSelecting and the
// select mode, then is stripped to the plain code, so smSelection + smLeft moves just as smLeft
// does. SmartCaretMove gets the first try when soSmartCaret is set; what it declines goes to
// MoveCaret.
bool TCustomSyntaxMemo::Navigate(int Command, void* Data)
{
  int code = Command;
  const TSelecting was = FSelecting;
  // The guard also covers the early return below. Without it a keyboard selection begun here would
  // stay in FSelecting, and later caret moves would go on extending it.
  const auto restore = qScopeGuard([&] {
    FNavigating = false;
    FSelecting = was;
  });
  if (code <= smSelection) {
    // With soKeepSelMode a plain move keeps extending while a select mode is on; otherwise it ends
    // that mode, unless the mouse is doing the selecting.
    if (FOptions.testFlag(soKeepSelMode) && FSelectMode != msNone)
      FSelecting = selKeyboard;
    else if (FSelecting != selMouse && FSelectMode != msNone)
      SetSelectMode(msNone);
  } else if (code <= smColumnSelection) {
    // A stream selection cannot continue a column one, so column mode is switched to normal before
    // the caret moves.
    if (FSelectMode == msNone || FSelectMode == msColumn)
      SetSelectMode(msNormal);
    if (FSelecting != selMouse)
      FSelecting = selKeyboard;
    code -= smSelection;
  } else {
    SetSelectMode(msColumn);
    // SetSelectMode can leave the mode as it was. The command then counts as handled, but the
    // caret stays put rather than selecting in the wrong shape.
    if (FSelectMode != msColumn)
      return true;
    if (FSelecting != selMouse)
      FSelecting = selKeyboard;
    code -= smColumnSelection;
  }
  FNavigating = code != smGotoXY;
  const int pref = FPrefColumn;
  if (!(FOptions.testFlag(soSmartCaret) && SmartCaretMove(code)) && code <= smLeftUp)
    MoveCaret(code, Data);
  // A move other than up or down forgets the remembered column, unless the move itself has just
  // stored a new one.
  if (code != smUp && code != smDown && pref == FPrefColumn)
    FPrefColumn = -1;
  FNavCaret = FCaretPos;
  return true;
}

// The line `Delta` lines from Line, clamped to the text (or unbounded below
// with virtual caret positions).
int TCustomSyntaxMemo::LinesUpDown(int Line, int Delta) const
{
  int target = Line + Delta;
  if (!FOptionsEx.testFlag(soVirtualCaretPos))
    target = std::min(target, LastLine());
  return std::max(0, target);
}

// Where Up and Down start: the caret, or with a fixed column the place the
// last navigation reached when the caret still stands on its line after it.
TPoint TCustomSyntaxMemo::UpDownStart() const
{
  if (FOptions.testFlag(soFixedColumnMove) && FNavCaret.Y == FCaretPos.Y && FCaretPos.X >= FNavCaret.X)
    return FNavCaret;
  return FCaretPos;
}

// Moves by screen rows instead of text lines and answers whether it did so; on false, Navigate
// falls back to MoveCaret. Up and down go through pixels: the caret's place is turned into a
// client point, shifted to a neighbouring row and turned back into a caret position.
bool TCustomSyntaxMemo::SmartCaretMove(int Code)
{
  const TPoint c = FCaretPos;
  switch (Code) {
  case smUp:
  case smDown: {
    const TPoint from = UpDownStart();
    const QPoint pt = CaretToClient(from);
    // The caret may stand below the text, where the layout has no line to measure, so the last
    // line's height stands in.
    const int line = std::min(from.Y, LastLine());
    const int height = Layout().SubLineHeight(line, Layout().SubLineOf(line, from.X));
    // Aims at the middle of the neighbouring row. With a row 20 high at y = 100, up gives 90 and
    // down gives 130, which is the middle of a next row reaching from 120 to 140.
    const int y = Code == smUp ? pt.y() - height / 2 : pt.y() + height * 3 / 2;
    ApplyCaret(ClientToCaret(pt.x() + 2, y), Code == smDown);
    return true;
  }
  case smLineStart:
  case smFirstChar:
  case smLineEnd:
  case smLastChar: {
    // Lines with a single row need no special care, so their start and end are left to MoveCaret.
    if (!FWordWrap || c.Y > LastLine() || Layout().SubLineCount(c.Y) < 2)
      return false;
    const int sub = Layout().SubLineOf(c.Y, std::min(c.X, LineLength(c.Y)));
    if (Code == smLineStart || Code == smFirstChar) {
      ApplyCaret({Layout().SubLineStart(c.Y, sub), c.Y}, false);
    } else {
      const bool last = sub + 1 >= Layout().SubLineCount(c.Y);
      // The offset where the next row starts already belongs to that row, so the end of an inner
      // row is one less. With rows starting at 0 and 40, End on the first row goes to 39.
      ApplyCaret({last ? LineLength(c.Y) : Layout().SubLineStart(c.Y, sub + 1) - 1, c.Y}, true);
    }
    return true;
  }
  default: return false;
  }
}

void TCustomSyntaxMemo::MoveCaret(int Code, void* Data)
{
  const TPoint c = FCaretPos;
  switch (Code) {
  case smLeft:
  case smLeftUp:
    // At column 0, smLeftUp goes to the end of the previous line in any case, smLeft just with
    // soKeepCaretInText. At the start of the text nothing happens.
    if (c.X > 0)
      ApplyCaret({c.X - 1, c.Y}, false);
    else if (c.Y > 0 && (Code == smLeftUp || FOptions.testFlag(soKeepCaretInText)))
      ApplyCaret({LineLength(c.Y - 1), c.Y - 1}, false);
    break;
  case smRight:
    // When the caret is kept in the text, a step past the line end goes to the start of the next
    // line, and on the last line it does nothing. Otherwise X simply grows beyond the line end.
    if (FOptions.testFlag(soKeepCaretInText) && c.X >= LineLength(c.Y)) {
      if (c.Y < LastLine())
        ApplyCaret({0, c.Y + 1}, true);
    } else {
      ApplyCaret({c.X + 1, c.Y}, true);
    }
    break;
  case smUp:
  case smDown: MoveUpDown(Code == smDown); break;
  case smWordLeft: WordLeft(); break;
  case smWordRight: WordRight(); break;
  case smLineStart: ApplyCaret({0, c.Y}, false); break;
  case smLineEnd: ApplyCaret({LineLength(c.Y), c.Y}, true); break;
  case smPageUp:
  case smPageDown: PageUpDown(Code == smPageDown); break;
  case smPageLeft: ApplyCaret({c.X + VisibleColumns(), c.Y}, true); break;
  case smPageRight: ApplyCaret({std::max(0, c.X - VisibleColumns()), c.Y}, false); break;
  case smPageTop: ApplyCaret({c.X, FTopLine}, false); break;
  case smPageBottom: ApplyCaret({c.X, FTopLine + VisibleLines() - 1}, true); break;
  case smEditorTop: ApplyCaret({0, 0}, false); break;
  case smEditorBottom: ApplyCaret(StrPosToCaretPos(TextLength()), true); break;
  case smGotoXY:
    // Data must point to a TPoint; without it the command does nothing.
    if (Data)
      ApplyCaret(*static_cast<const TPoint*>(Data), false);
    break;
  case smFirstChar:
    if (c.Y < LineCount()) {
      const int first = FirstNonBlank(c.Y);
      // Toggles between the first non-blank and column 0. On a line indented by 4, the caret goes
      // from 6 to 4 and then from 4 to 0.
      ApplyCaret({c.X <= first ? 0 : first, c.Y}, false);
    }
    break;
  case smLastChar:
    if (c.Y < LineCount()) {
      const int last = LastNonBlankEnd(c.Y);
      // The mirror image at the line end: with two trailing blanks after "ab" the caret goes to 2
      // first, and from 2 to 4.
      ApplyCaret({c.X == last ? LineLength(c.Y) : last, c.Y}, true);
    }
    break;
  default: break;
  }
}

void TCustomSyntaxMemo::MoveUpDown(bool Down)
{
  const TPoint from = UpDownStart();
  int column = CaretPosToColumn(from);
  // The continuation rows of a wrapped line have a column of their own.
  const bool continuation = FWordWrap && from.Y < LineCount() &&
                            Layout().SubLineOf(from.Y, std::min(from.X, LineLength(from.Y))) > 0;
  const bool remember = FOptions.testFlag(soKeepCaretInText) && !continuation;
  // The remembered column wins over the caret's present one, so a caret that had to stop short on
  // a shorter line returns to its old column on the next longer one.
  if (remember && FPrefColumn >= 0)
    column = FPrefColumn;
  const int y = LinesUpDown(FCaretPos.Y, Down ? 1 : -1);
  // Columns and character positions can differ from line to line, so the column is converted anew
  // for the target line.
  ApplyCaret({ColumnToCaretPos({column, y}), y}, Down);
  if (remember)
    FPrefColumn = column;
}

// Skips non-word characters to the left, then the word before them. In "foo bar" the caret goes
// from 4 over the blank to 3 and on to 0.
void TCustomSyntaxMemo::WordLeft()
{
  const TPoint c = FCaretPos;
  if (c.Y > LastLine()) {
    ApplyCaret(StrPosToCaretPos(TextLength()), false);
    return;
  }
  const QString line = Lines().Get(c.Y);
  int x = std::min<int>(c.X, int(line.size()));
  while (x > 0 && !IsWordChar(line[x - 1]))
    --x;
  if (x == 0) {
    ApplyCaret(c.Y > 0 ? TPoint{LineLength(c.Y - 1), c.Y - 1} : TPoint{0, 0}, false);
    return;
  }
  while (x > 0 && IsWordChar(line[x - 1]))
    --x;
  ApplyCaret({x, c.Y}, false);
}

// Skips the rest of the word first and the gap after it second, so the caret lands on the start of
// the next word: in "ab  cd" from 0 over 2 to 4.
void TCustomSyntaxMemo::WordRight()
{
  const TPoint c = FCaretPos;
  if (c.Y > LastLine())
    return;
  const QString line = Lines().Get(c.Y);
  if (c.X >= line.size()) {
    if (c.Y >= LastLine())
      return;
    const QString next = Lines().Get(c.Y + 1);
    int x = 0;
    // From a line end the caret goes to the first word character of the next line, or to that
    // line's end if it has none.
    while (x < next.size() && !IsWordChar(next[x]))
      ++x;
    ApplyCaret({x, c.Y + 1}, true);
    return;
  }
  int x = c.X;
  while (x < line.size() && IsWordChar(line[x]))
    ++x;
  while (x < line.size() && !IsWordChar(line[x]))
    ++x;
  ApplyCaret({x, c.Y}, true);
}

// Scrolls by a page and puts the caret back at the same spot of the window, so it moves by as much
// as the text really scrolled.
void TCustomSyntaxMemo::PageUpDown(bool Down)
{
  const TPoint c = FCaretPos;
  const int page = std::max(1, VisibleLines()) * (Down ? 1 : -1);
  // Has to be read before scrolling; afterwards the same caret position would map to another
  // point.
  const QPoint pt = CaretToClient(c);
  const int top = ScrollPosY();
  SetScrollPosY(top + page);
  // The view was already at its limit. The caret then moves by a page of lines itself, so that the
  // command still reaches the first or last line.
  if (ScrollPosY() == top)
    ApplyCaret({c.X, LinesUpDown(c.Y, page)}, Down);
  else
    ApplyCaret(ClientToCaret(pt.x(), pt.y()), Down);
}

void TCustomSyntaxMemo::ScrollCommand(int Command)
{
  const int top = ScrollPosY();
  const int page = std::max(1, VisibleLines());
  const int columns = std::max(1, VisibleColumns());
  switch (Command) {
  case smScrollUp: SetScrollPosY(top - 1); break;
  case smScrollDown: SetScrollPosY(top + 1); break;
  case smScrollPageUp: SetScrollPosY(top - page); break;
  case smScrollPageDown: SetScrollPosY(top + page); break;
  case smScrollAbsUp: SetScrollPosY(0); break;
  case smScrollAbsDown: {
    const int last = LastLine();
    // The target is the last row of the last line, since a wrapped last line takes several rows.
    SetScrollPosY(TextLength() == 0 ? 0 : Layout().ScreenLineOf(last, std::max(0, Layout().SubLineCount(last) - 1)));
    break;
  }
  case smScrollLeft: SetScrollPosX(FScrollPosX - 1); break;
  case smScrollRight: SetScrollPosX(FScrollPosX + 1); break;
  case smScrollPageLeft: SetScrollPosX(FScrollPosX - columns); break;
  case smScrollPageRight: SetScrollPosX(FScrollPosX + columns); break;
  case smScrollAbsLeft: SetScrollPosX(0); break;
  case smScrollAbsRight: SetScrollPosX(800); break;
  default: break;
  }
}

// -- line helpers shared by the command families

// Both read the line in place: a line can be megabytes long.
int TCustomSyntaxMemo::FirstNonBlank(int Line) const
{
  // A line outside the text counts as empty, so callers with a caret below the text get 0.
  if (Line < 0 || Line >= LineCount())
    return 0;
  const TSyntMemoStrings& lines = Lines();
  const int start = lines.LineStart(Line), length = lines.LineLength(Line);
  int first = 0;
  while (first < length && (lines.CharAt(start + first) == u' ' || lines.CharAt(start + first) == u'\t'))
    ++first;
  return first;
}

// Gives the position just after the last character that is neither blank nor tab: 2 for "ab" with
// trailing blanks, 0 for a blank line.
int TCustomSyntaxMemo::LastNonBlankEnd(int Line) const
{
  if (Line < 0 || Line >= LineCount())
    return 0;
  const TSyntMemoStrings& lines = Lines();
  const int start = lines.LineStart(Line);
  int last = lines.LineLength(Line);
  while (last > 0 && (lines.CharAt(start + last - 1) == u' ' || lines.CharAt(start + last - 1) == u'\t'))
    --last;
  return last;
}

} // namespace zn
