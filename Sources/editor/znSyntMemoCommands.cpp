// Command dispatch and the built-in commands the control needs to be used:
// navigation, the standard edit actions, deletion, insertion, scrolling.
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"

namespace zn {

void TCustomSyntaxMemo::ExecCommand(int Command, void* Data)
{
  if (!IsCommandEnabled(Command, Data))
    return;
  bool handled = false;
  if (OnExecuteCommand)
    OnExecuteCommand(this, Command, Data, handled);
  if (handled)
    return;
  if (FKeyMapping && FKeyMapping->ExecuteCommand(this, Command, Data))
    return;
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->ExecuteCommand(Command, Data, handled);
    return handled;
  });
  if (handled)
    return;
  BeginUpdate();
  DoBuiltinCommand(Command, Data);
  EndUpdate();
  handled = false;
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->AfterExecuteCommand(Command, Data, handled);
    return handled;
  });
}

bool TCustomSyntaxMemo::IsCommandEnabled(int Command, void* Data)
{
  bool enabled = true;
  switch (Command) {
  case smCopy: enabled = HaveSelection(); break;
  case smCut: enabled = HaveSelection() && !ReadOnly(); break;
  case smUndo: enabled = CanUndo(); break;
  case smRedo: enabled = CanRedo(); break;
  case smPaste: case smTab: enabled = !ReadOnly(); break;
  default:
    // Deleting and inserting commands.
    if (Command >= smDeleteLastChar && Command <= smLineBreakSoft)
      enabled = !ReadOnly();
    break;
  }
  FPlugins.ForEach<ICommandHandler>([&](ICommandHandler* h) {
    h->IsCommandEnabled(Command, Data, enabled);
    return false;
  });
  return enabled;
}

bool TCustomSyntaxMemo::DoBuiltinCommand(int Command, void* Data)
{
  if (Command >= smLeft && Command < 300)
    return Navigate(Command, Data);
  switch (Command) {
  case smCopy: CopyToClipboard(); return true;
  case smCut: CutToClipboard(); return true;
  case smPaste: PasteFromClipboard(); return true;
  case smUndo: Undo(); return true;
  case smRedo: Redo(); return true;
  case smSelectAll: SelectAll(); return true;
  case smClearSelection: ClearSelection(); return true;
  case smScrollUp: SetScrollPosY(ScrollPosY() - 1); return true;
  case smScrollDown: SetScrollPosY(ScrollPosY() + 1); return true;
  case smScrollPageUp: SetScrollPosY(ScrollPosY() - VisibleLines()); return true;
  case smScrollPageDown: SetScrollPosY(ScrollPosY() + VisibleLines()); return true;
  case smScrollAbsUp: SetScrollPosY(0); return true;
  case smScrollAbsDown: SetScrollPosY(std::max(0, Layout().ScreenLineCount() - 1)); return true;
  case smDeleteLastChar: BackDeleteChar(); return true;
  case smDeleteChar: DeleteChar(); return true;
  case smDeleteLine: DeleteLine(); return true;
  case smLineBreak: NewLine(); return true;
  case smChar:
    if (Data)
      TypeChar(QChar(*static_cast<const char16_t*>(Data)));
    return true;
  case smString:
    if (Data)
      InsertText(QString::fromUtf16(static_cast<const char16_t*>(Data)));
    return true;
  case smTab: InsertTab(); return true;
  case smInsertMode: SetReplaceMode(false); return true;
  case smOverwriteMode: SetReplaceMode(true); return true;
  case smToggleMode: SetReplaceMode(!FReplaceMode); return true;
  case smNormalSelect: SetSelectMode(msNormal); return true;
  case smColumnSelect: SetSelectMode(msColumn); return true;
  case smLineSelect: SetSelectMode(msLine); return true;
  case smMarkSelStart: FBlockStart = CaretStrPos(); return true;
  case smMarkSelEnd:
    if (FBlockStart >= 0) {
      const int caret = CaretStrPos();
      SetSelection(std::min(FBlockStart, caret), std::abs(caret - FBlockStart), true);
    }
    return true;
  case smResetSelection:
    SetSelectMode(msNone);
    ResetSelection();
    return true;
  default: return false;
  }
}

bool TCustomSyntaxMemo::Navigate(int Command, void* Data)
{
  int code = Command;
  const TSelecting was = FSelecting;
  if (code <= smSelection) {
    if (FOptions.testFlag(soKeepSelMode) && FSelectMode != msNone) {
      FSelecting = selKeyboard;
    } else if (FSelecting != selMouse) {
      if (FSelectMode != msNone)
        SetSelectMode(msNone);
    }
  } else if (code <= smColumnSelection) {
    if (FSelectMode == msNone || FSelectMode == msColumn)
      SetSelectMode(msNormal);
    if (FSelecting != selMouse)
      FSelecting = selKeyboard;
    code -= smSelection;
  } else {
    SetSelectMode(msColumn);
    if (FSelectMode != msColumn)
      return true;
    if (FSelecting != selMouse)
      FSelecting = selKeyboard;
    code -= smColumnSelection;
  }
  FNavigating = code != smGotoXY;
  const int pref = FPrefColumn;
  MoveCaret(code, Data);
  FNavigating = false;
  if (code != smUp && code != smDown && pref == FPrefColumn)
    FPrefColumn = -1;
  FNavCaret = FCaretPos;
  FSelecting = was;
  return true;
}

// The line `Delta` lines from Line, clamped to the text (or unbounded below
// with virtual caret positions).
int TCustomSyntaxMemo::LinesUpDown(int Line, int Delta, bool)
{
  int target = Line + Delta;
  if (!FOptionsEx.testFlag(soVirtualCaretPos))
    target = std::min(target, LastLine());
  return std::max(0, target);
}

void TCustomSyntaxMemo::MoveCaret(int Code, void* Data)
{
  const TPoint c = FCaretPos;
  const bool keepIn = FOptions.testFlag(soKeepCaretInText);
  switch (Code) {
  case smLeft:
  case smLeftUp:
    if (c.X == 0) {
      if (c.Y > 0 && (keepIn || Code == smLeftUp))
        ApplyCaret({LineLength(c.Y - 1), c.Y - 1}, false);
      else if (c.Y > 0 || c.X > 0)
        ApplyCaret(c, false);
    } else {
      ApplyCaret({c.X - 1, c.Y}, false);
    }
    break;
  case smRight:
    if (keepIn && c.X >= LineLength(c.Y)) {
      if (c.Y < LastLine())
        ApplyCaret({0, c.Y + 1}, true);
    } else if (TextLength() > 0 || FOptionsEx.testFlag(soVirtualCaretPos)) {
      ApplyCaret({c.X + 1, c.Y}, true);
    }
    break;
  case smUp:
  case smDown: {
    TPoint from = c;
    if (FOptions.testFlag(soFixedColumnMove) && FNavCaret.Y == c.Y && c.X >= FNavCaret.X)
      from = FNavCaret;
    int column = CaretPosToColumn(from);
    if (keepIn) {
      if (FPrefColumn >= 0)
        column = FPrefColumn;
    }
    const int y = LinesUpDown(c.Y, Code == smUp ? -1 : 1, Code == smDown);
    ApplyCaret({ColumnToCaretPos({column, y}), y}, Code == smDown);
    if (keepIn)
      FPrefColumn = column;
    break;
  }
  case smWordLeft: {
    if (c.Y > LastLine()) {
      ApplyCaret(StrPosToCaretPos(TextLength()), false);
      break;
    }
    const QString line = Lines().Get(c.Y);
    int x = std::min<int>(c.X, int(line.size()));
    while (x > 0 && !IsWordChar(line[x - 1]))
      --x;
    if (x == 0) {
      if (c.Y > 0)
        ApplyCaret({LineLength(c.Y - 1), c.Y - 1}, false);
      else
        ApplyCaret({0, 0}, false);
      break;
    }
    while (x > 0 && IsWordChar(line[x - 1]))
      --x;
    ApplyCaret({x, c.Y}, false);
    break;
  }
  case smWordRight: {
    if (c.Y > LastLine())
      break;
    const QString line = Lines().Get(c.Y);
    int x = c.X;
    if (x >= line.size()) {
      if (c.Y >= LastLine())
        break;
      const QString next = Lines().Get(c.Y + 1);
      int nx = 0;
      while (nx < next.size() && !IsWordChar(next[nx]))
        ++nx;
      ApplyCaret({nx, c.Y + 1}, true);
      break;
    }
    while (x < line.size() && IsWordChar(line[x]))
      ++x;
    while (x < line.size() && !IsWordChar(line[x]))
      ++x;
    ApplyCaret({x, c.Y}, true);
    break;
  }
  case smLineStart: ApplyCaret({0, c.Y}, false); break;
  case smLineEnd: ApplyCaret({LineLength(c.Y), c.Y}, true); break;
  case smPageUp:
  case smPageDown: {
    const QPoint pt = CaretToClient(c);
    const int top = ScrollPosY();
    SetScrollPosY(top + (Code == smPageUp ? -1 : 1) * std::max(1, VisibleLines()));
    if (ScrollPosY() == top)
      ApplyCaret({c.X, LinesUpDown(c.Y, (Code == smPageUp ? -1 : 1) * std::max(1, VisibleLines()), Code == smPageDown)}, Code == smPageDown);
    else
      ApplyCaret(ClientToCaret(pt.x(), pt.y()), Code == smPageDown);
    break;
  }
  case smPageTop: ApplyCaret({c.X, FTopLine}, false); break;
  case smPageBottom: ApplyCaret({c.X, FTopLine + VisibleLines() - 1}, true); break;
  case smEditorTop: ApplyCaret({0, 0}, false); break;
  case smEditorBottom: ApplyCaret(StrPosToCaretPos(TextLength()), true); break;
  case smGotoXY:
    if (Data)
      ApplyCaret(*static_cast<const TPoint*>(Data), false);
    break;
  case smFirstChar: {
    if (c.Y > LastLine())
      break;
    const int first = FirstNonBlank(c.Y);
    ApplyCaret({c.X <= first ? 0 : first, c.Y}, false);
    break;
  }
  case smLastChar: {
    if (c.Y > LastLine())
      break;
    const QString line = Lines().Get(c.Y);
    int last = int(line.size());
    while (last > 0 && (line[last - 1] == u' ' || line[last - 1] == u'\t'))
      --last;
    ApplyCaret({c.X == last ? int(line.size()) : last, c.Y}, true);
    break;
  }
  default: break;
  }
}

int TCustomSyntaxMemo::FirstNonBlank(int Line) const
{
  const QString line = Line < LineCount() ? Lines().Get(Line) : QString();
  int first = 0;
  while (first < line.size() && (line[first] == u' ' || line[first] == u'\t'))
    ++first;
  return first;
}

void TCustomSyntaxMemo::TypeChar(QChar C)
{
  if (C.unicode() < 32)
    return;
  if (FReplaceMode && !HaveSelection() && FCaretPos.Y <= LastLine() && FCaretPos.X < LineLength(FCaretPos.Y)) {
    const int pos = CaretStrPos();
    if (ReplaceText(pos, 1, QString(C)))
      ApplyCaret({FCaretPos.X + 1, FCaretPos.Y}, true);
  } else {
    InsertText(QString(C));
  }
  DoInsertChar(C, CaretStrPos() - 1);
}

void TCustomSyntaxMemo::DoInsertChar(QChar C, int APos)
{
  if (OnInsertChar)
    OnInsertChar(this, C, APos);
}

void TCustomSyntaxMemo::BackDeleteChar()
{
  if (HaveSelection() && FOptions.testFlag(soOverwriteBlocks)) {
    ClearSelection();
    return;
  }
  const TPoint c = FCaretPos;
  if (c.X == 0) {
    DeleteText(-1);
    return;
  }
  if (c.Y > LastLine() || c.X > LineLength(c.Y)) {
    ApplyCaret({c.X - 1, c.Y}, false);
    return;
  }
  if (FOptions.testFlag(soBackUnindent)) {
    const int first = FirstNonBlank(c.Y);
    const int column = CaretPosToColumn(c);
    const bool blank = first == LineLength(c.Y);
    if (blank || column == CaretPosToColumn({first, c.Y})) {
      int target = 0;
      for (int y = c.Y - 1; y >= 0; --y) {
        if (Lines().IsLineBlank(y))
          continue;
        const int col = CaretPosToColumn({FirstNonBlank(y), y});
        if (col < column) {
          target = col;
          break;
        }
      }
      const int x = ColumnToCaretPos({target, c.Y});
      if (x < c.X)
        DeleteText(x - c.X);
      return;
    }
  }
  DeleteText(-1);
}

void TCustomSyntaxMemo::DeleteChar()
{
  if (HaveSelection() && FOptions.testFlag(soOverwriteBlocks)) {
    ClearSelection();
    return;
  }
  const TPoint c = FCaretPos;
  if (c.Y <= LastLine() && c.X > LineLength(c.Y) && c.Y < LastLine()) {
    // Beyond the end: pad the line up to the caret, then join the next.
    const QString fill = VirtualFill(c);
    bool accept = CanInsert(CaretPosToStrPos({LineLength(c.Y), c.Y}));
    int pos = CaretPosToStrPos({LineLength(c.Y), c.Y});
    QString s = fill;
    if (OnBeforeInsert)
      OnBeforeInsert(this, pos, s, accept);
    if (!accept)
      return;
    Lines().AddUndo(0, s, true, pos);
    Lines().InsertText(s, pos);
  }
  DeleteText(1);
}

void TCustomSyntaxMemo::DeleteLine()
{
  const int y = FCaretPos.Y;
  if (y > LastLine() || TextLength() == 0)
    return;
  ApplyCaret({0, y}, false);
  DeleteText(Lines().LineSpace(y));
}

void TCustomSyntaxMemo::NewLine()
{
  if (!FMultiLine)
    return;
  QString indent;
  if (FOptions.testFlag(soAutoIndentMode)) {
    const int caretColumn = CaretPosToColumn(FCaretPos);
    for (int y = std::min(FCaretPos.Y, LastLine()); y >= 0; --y) {
      if (Lines().IsLineBlank(y))
        continue;
      const int col = CaretPosToColumn({FirstNonBlank(y), y});
      if (col <= caretColumn) {
        indent = QString(col, u' ');
        break;
      }
    }
  }
  QString br = QStringLiteral("\r\n");
  if (Lines().LineBreakFormat() == lbUnix)
    br = QStringLiteral("\n");
  else if (Lines().LineBreakFormat() == lbMac)
    br = QStringLiteral("\r");
  InsertText(br + indent);
}

void TCustomSyntaxMemo::InsertTab()
{
  switch (FTabMode) {
  case tmTabChar: InsertText(QStringLiteral("\t")); break;
  case tmDialog: break;
  default: {
    const int column = CaretPosToColumn(FCaretPos);
    const int next = FTabList->NextTab(column, false);
    InsertText(QString(std::max(1, next - column), u' '));
    break;
  }
  }
}

} // namespace zn
