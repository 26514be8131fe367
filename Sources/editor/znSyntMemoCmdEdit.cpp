// Commands that edit at the caret: the standard clipboard and history
// actions, deletion, insertion with auto-indent and auto-close, and the
// indent and tab commands.
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoCompanions.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/gui/znClipboardText.h"
#include "text/znMemoStrings.h"
#include "text/znStrUtils.h"
#include "text/znUnicode.h"
#include <QRegularExpression>

namespace zn {

namespace {

// Only space and tab count, so a run of blanks never crosses a line break.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

// Returns whether the command is known here, not whether it changed anything: a copy without a
// selection still gives true. Other commands give false, so the caller can look elsewhere.
bool TCustomSyntaxMemo::EditCommand(int Command, void* Data)
{
  switch (Command) {
  case smCopy: CopyCommand(FOptions.testFlag(soCopyAsRTF)); return true;
  case smCopyAsRTF: CopyCommand(true); return true;
  case smCut: CutCommand(); return true;
  case smPaste: PasteCommand(); return true;
  case smUndo: Undo(); return true;
  case smRedo: Redo(); return true;
  case smSelectAll: SelectAll(); return true;
  case smClearSelection: ClearSelection(); return true;
  case smDeleteLastChar: BackDeleteChar(); return true;
  case smDeleteChar: DeleteChar(); return true;
  case smDeleteWord: DeleteWord(); return true;
  case smDeleteLastWord: BackDeleteWord(); return true;
  // A negative count deletes backwards from the caret.
  case smDeleteBOL: DeleteText(-std::min(FCaretPos.X, LineLength(FCaretPos.Y))); return true;
  case smDeleteEOL:
    // At or past the line end nothing is deleted, so this command does not join lines.
    if (FCaretPos.Y < LineCount() && FCaretPos.X < LineLength(FCaretPos.Y))
      DeleteText(LineLength(FCaretPos.Y) - FCaretPos.X);
    return true;
  case smDeleteLine: DeleteLine(); return true;
  case smClearAll:
    // DeleteText works from the caret, so the selection is dropped and the caret put at the start
    // before the whole length is deleted.
    ResetSelection();
    ApplyCaret({0, 0}, false);
    DeleteText(TextLength());
    return true;
  case smLineBreak:
  case smLineBreakSoft: NewLine(AutoIndentColumn(), false, Command == smLineBreakSoft); return true;
  // The break gets no indentation, and the caret stays in front of it.
  case smInsertLine: NewLine(0, true, false); return true;
  case smChar:
    // Data points to a single UTF-16 unit. A null pointer does nothing, but the command still
    // counts as handled.
    if (Data)
      TypeChar(QChar(*static_cast<const char16_t*>(Data)));
    return true;
  case smString:
    // No length is passed, so the string has to end in a zero unit.
    if (Data)
      InsertText(QString::fromUtf16(static_cast<const char16_t*>(Data)));
    return true;
  case smBlockIndent: IndentLines(FBlockIndent); return true;
  case smBlockUnindent: IndentLines(-FBlockIndent); return true;
  case smTab: InsertTab(); return true;
  case smTabChar: InsertText(QStringLiteral("\t")); return true;
  default: return false;
  }
}

// -- the clipboard

void TCustomSyntaxMemo::CopyCommand(bool Rtf)
{
  if (!HaveSelection())
    return;
  // The ordinary copy comes first and the RTF form is added to it. Without an exporter, or when it
  // returns nothing, the ordinary copy stands alone.
  CopyToClipboard();
  if (Rtf && SelectionRtfExporter()) {
    const QByteArray rtf = SelectionRtfExporter()(*this);
    if (!rtf.isEmpty())
      AddClipboardData({{RtfClipboardFormat(), rtf}});
  }
}

void TCustomSyntaxMemo::CutCommand()
{
  // Both conditions are checked before copying, so a refused cut leaves the clipboard as it was.
  if (!HaveSelection() || !SelectionDeletable())
    return;
  CopyCommand(FOptions.testFlag(soCopyAsRTF));
  ClearSelection();
}

// Tabs become the spaces up to their tab stops; Column is where the text
// starts.
QString TCustomSyntaxMemo::ExpandTabs(const QString& S, int Column) const
{
  QString out;
  out.reserve(S.size());
  // The column runs along with the output, since a tab's width depends on where it starts. With
  // stops every 4 columns and a start at 2, "a\tb" gives "a b": the tab begins at column 3 and
  // needs one space.
  int column = Column;
  for (QChar c : S) {
    if (c == u'\t') {
      // A tab becomes at least one space, even if the tab list has no later stop.
      const int next = std::max(column + 1, FTabList->NextTab(column, false));
      out += QString(next - column, u' ');
      column = next;
    } else {
      out += c;
      // Text after a line break starts at column 0, whatever column the first line began at.
      column = IsLineBreakChar(c.unicode()) ? 0 : column + 1;
    }
  }
  return out;
}

void TCustomSyntaxMemo::PasteCommand()
{
  // The Unicode form is read even without smart paste: reading the narrow
  // form would turn every character outside the code page into "?".
  QString text = FOptionsEx.testFlag(soSmartPaste) ? GetClipboardText(Lines().Charset())
                                                  : GetClipboardUnicodeText(Lines().Charset());
  // No text on the clipboard leads to the object paste, which makes its own check whether the
  // caret's place may be changed.
  if (text.isEmpty()) {
    PasteObjectCommand();
    return;
  }
  if (!CanInsert(CaretStrPos()))
    return;
  const bool expand = FTabMode != tmTabChar;
  if (GetBlockType() == 2 && FMultiLine) {
    // The two-character break stands first in the pattern, otherwise each CR LF would split twice
    // and leave an empty row in between.
    QStringList rows = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // A final line break is an end of row, not a further row. SelText writes column blocks in this
    // form.
    if (rows.size() > 1 && rows.back().isEmpty())
      rows.pop_back();
    if (HaveSelection() && FOptions.testFlag(soOverwriteBlocks))
      ClearSelection();
    ResetSelection();
    if (expand) {
      // Read after the selection is cleared, as that may move the caret. Each row starts at this
      // same column, so each one is expanded from it.
      const int column = CaretPosToColumn(FCaretPos);
      for (QString& row : rows)
        row = ExpandTabs(row, column);
    }
    InsertColumnBlock(rows);
    return;
  }
  if (expand) {
    // The caret's column decides where the first line's tabs stop.
    const TPoint at = HaveSelection() && FOptions.testFlag(soOverwriteBlocks) && FSelectMode != msColumn
                        ? StrPosToCaretPos(FSelStart)
                        : FCaretPos;
    text = ExpandTabs(text, CaretPosToColumn(at));
  }
  InsertText(text);
}

// Without text on the clipboard a source with embedded objects may paste
// its own kind of object; the object changes the caret line's layout.
void TCustomSyntaxMemo::PasteObjectCommand()
{
  IEmbeddedObjectPaste* objects = ObjectPaste();
  if (!objects || !objects->CanPasteObject() || !CanInsert(CaretStrPos()))
    return;
  objects->PasteObject(CaretStrPos());
  // The layout is dropped before the repaint, so that the line is measured again with the object
  // in it.
  FLayout->InvalidateLines(true, FCaretPos.Y, FCaretPos.Y);
  RepaintLines(FCaretPos.Y, FCaretPos.Y);
}

// -- deletion

void TCustomSyntaxMemo::BackDeleteChar()
{
  // A selection is deleted as a whole only with soOverwriteBlocks. Otherwise the key works at the
  // caret and ignores the selection.
  if (HaveSelection() && FOptions.testFlag(soOverwriteBlocks)) {
    ClearSelection();
    return;
  }
  const TPoint c = FCaretPos;
  // At the line start the deletion takes the preceding line break and joins the two lines.
  if (c.X == 0) {
    DeleteText(-1);
    return;
  }
  // Past the line end or below the text there is nothing to delete, so only the caret moves left.
  if (c.Y > LastLine() || c.X > LineLength(c.Y)) {
    ApplyCaret({c.X - 1, c.Y}, false);
    return;
  }
  // Only a caret within the leading blanks unindents (past them the
  // columns differ), so the columns are counted only there.
  if (const int first = FirstNonBlank(c.Y); FOptions.testFlag(soBackUnindent) && c.X <= first) {
    const int column = CaretPosToColumn(c);
    // Unindenting applies when the caret stands right at the first non-blank character, or when
    // the line holds nothing but blanks.
    if (first == LineLength(c.Y) || column == CaretPosToColumn({first, c.Y})) {
      int target = 0;
      // Looks upwards for the nearest line indented less than the caret's column, skipping blank
      // lines. With the caret at column 8 and lines above at 8 and then 4, the target is 4. If
      // none is found it stays 0.
      for (int y = c.Y - 1; y >= 0; --y) {
        if (Lines().IsLineBlank(y))
          continue;
        const int col = CaretPosToColumn({FirstNonBlank(y), y});
        if (col < column) {
          target = col;
          break;
        }
      }
      // A target inside a tab gives the index of that tab, so the whole tab is deleted.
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
  if (c.Y < LastLine() && c.X > LineLength(c.Y)) {
    // Beyond the end: pad the line up to the caret, then join the next one
    // there.
    const int end = CaretPosToStrPos({LineLength(c.Y), c.Y});
    // If the padding is refused the command ends, since a deletion at the caret would not join the
    // lines at the wanted place.
    if (!ReplaceText(end, 0, VirtualFill(c)))
      return;
    // Ends any selection in progress, so that the caret move below does not extend one. Other
    // commands here do the same after ReplaceText.
    FSelecting = selNone;
    ApplyCaret(c, true);
  }
  DeleteText(1);
}

// The class of a character for deleting words: 0 blank or line break,
// 1 word character, 2 anything else.
int TCustomSyntaxMemo::CharKind(char16_t C) const
{
  // Blanks and breaks are sorted out before IsWordChar, so its OnCheckChar handler is not asked
  // about them here.
  if (IsSpaceChar(C) || IsLineBreakChar(C))
    return 0;
  return IsWordChar(QChar(C)) ? 1 : 2;
}

void TCustomSyntaxMemo::DeleteWord()
{
  const TSyntMemoStrings& lines = Lines();
  const int length = TextLength();
  const int y = std::min(FCaretPos.Y, LastLine());
  // A caret past the line end counts as standing at the end, and one below the text as standing at
  // the end of the text.
  const int pos = FCaretPos.Y > LastLine() ? length : CaretPosToStrPos({std::min(FCaretPos.X, LineLength(y)), y});
  if (pos >= length)
    return;
  int end = pos;
  // CharAt counts from 1, so end + 1 is the character just right of the offset. The run of its
  // kind is deleted, and after a word or symbols the blanks behind it as well: at the start of
  // "foo  bar" five characters go.
  const int kind = CharKind(lines.CharAt(end + 1));
  while (end < length && CharKind(lines.CharAt(end + 1)) == kind)
    ++end;
  // A run that began with blanks has already taken them, line breaks included, and so can reach
  // into the next lines.
  if (kind != 0)
    while (end < length && IsBlank(QChar(lines.CharAt(end + 1))))
      ++end;
  DeleteText(end - pos);
}

void TCustomSyntaxMemo::BackDeleteWord()
{
  const TSyntMemoStrings& lines = Lines();
  const int y = std::min(FCaretPos.Y, LastLine());
  const int pos =
    FCaretPos.Y > LastLine() ? TextLength() : CaretPosToStrPos({std::min(FCaretPos.X, LineLength(y)), y});
  int start = pos;
  // Steps back over blanks and symbols first, then over one word: from the end of "foo, " all five
  // characters go. Line breaks stop both loops, so at the start of a line nothing is deleted.
  while (start > 0 && CharKind(lines.CharAt(start)) != 1 && !IsLineBreakChar(lines.CharAt(start)))
    --start;
  while (start > 0 && CharKind(lines.CharAt(start)) == 1)
    --start;
  if (start < pos)
    DeleteText(start - pos);
}

void TCustomSyntaxMemo::DeleteLine()
{
  const int y = FCaretPos.Y;
  // A caret below the text has no line to delete.
  if (y >= LineCount())
    return;
  ResetSelection();
  ApplyCaret({0, y}, false);
  DeleteText(Lines().LineSpace(y));
}

// -- insertion

void TCustomSyntaxMemo::TypeChar(QChar C)
{
  // Control characters do not arrive as text. Tab and line break have commands of their own.
  if (C.unicode() < 32)
    return;
  // Overwriting needs a character under the caret. At the line end the character is inserted
  // instead, so the line break is not replaced.
  if (FReplaceMode && !HaveSelection() && FCaretPos.Y < LineCount() && FCaretPos.X < LineLength(FCaretPos.Y)) {
    const TPoint c = FCaretPos;
    if (ReplaceText(CaretStrPos(), 1, QString(C))) {
      FSelecting = selNone;
      ApplyCaret({c.X + 1, c.Y}, true);
    }
  } else {
    InsertText(QString(C));
  }
  // The offset passed on is that of the character just left of the caret.
  DoInsertChar(C, CaretStrPos() - 1);
}

void TCustomSyntaxMemo::DoInsertChar(QChar C, int APos)
{
  if (OnInsertChar)
    OnInsertChar(this, C, APos);
}

QString TCustomSyntaxMemo::LineBreakText(bool Soft) const
{
  // A soft break is a single LF. In the lbUnix format that equals the normal break, so the two
  // cannot be told apart in the text.
  switch (Lines().LineBreakFormat()) {
  case lbMac: return Soft ? QStringLiteral("\n") : QStringLiteral("\r");
  case lbUnix: return QStringLiteral("\n");
  default: return Soft ? QStringLiteral("\n") : QStringLiteral("\r\n");
  }
}

// The fill from column From up to column To: tabs at tab stops and spaces
// when optimal, else spaces only.
QString TCustomSyntaxMemo::IndentFill(int From, int To, bool Optimal) const
{
  // With stops every 4 columns, filling from 0 to 10 gives two tabs up to 8 and then two spaces.
  // If To is not beyond From, the result is empty.
  QString fill;
  int column = From;
  if (Optimal)
    for (int next = FTabList->NextTab(column, false); next > column && next <= To;
         next = FTabList->NextTab(column, false)) {
      fill += u'\t';
      column = next;
    }
  if (To > column)
    fill += QString(To - column, u' ');
  return fill;
}

int TCustomSyntaxMemo::AutoIndentColumn() const
{
  if (!FOptions.testFlag(soAutoIndentMode))
    return 0;
  const int caretColumn = CaretPosToColumn(FCaretPos);
  // Starts at the caret's own line and goes up, skipping blank lines, to the first indentation
  // that is not deeper than the caret. With the caret at column 2 in front of text indented by 4,
  // the line itself is passed over.
  for (int y = std::min(FCaretPos.Y, LastLine()); y >= 0; --y) {
    if (y >= LineCount() || Lines().IsLineBlank(y))
      continue;
    const int col = CaretPosToColumn({FirstNonBlank(y), y});
    if (col <= caretColumn)
      return col;
  }
  return 0;
}

// The closing texts auto-close adds after a line break at the caret, each
// preceded by a line break; Indent receives the largest indentation of the
// lines that opened them.
QString TCustomSyntaxMemo::AutoCloseTexts(const QString& LineBreak, int& Indent)
{
  Indent = 0;
  if (HaveSelection() || FOptionsEx.testFlag(soDisableAutoClose))
    return {};
  auto* client = dynamic_cast<TClientSyntAnalyzer*>(SyntClient());
  if (!client || !client->Lexer())
    return {};
  // Tokens and open ranges are read below, so the analysis has to be complete first.
  if (!client->IsFinished())
    client->CompleteAnalysis();
  const int caret = CaretStrPos();
  for (int i = 0; i < client->TokenCount(); ++i) {
    const TSyntToken& t = client->Tags(i);
    if (t.StartPos >= caret)
      break;
    // A caret strictly inside a token, such as in the middle of a comment, gets no closing text.
    // The tokens are read in text order, so the loop ends at the first one starting at or after
    // the caret.
    if (t.StartPos < caret && caret < t.EndPos)
      return {};
  }
  QString closing;
  std::vector<const TTagBlockCondition*> closedRules;
  // Goes from the last open range to the first, so that inner ranges are closed before the outer
  // ones around them.
  for (int i = client->OpenRangeCount() - 1; i >= 0; --i) {
    const TTextRange* range = client->OpenRanges(i);
    const TTagBlockCondition* rule = range->Rule;
    if (!rule || rule->AutoCloseMode() == acmDisabled || rule->AutoCloseText().isEmpty())
      continue;
    // A range whose opening token ends after the caret is not open yet at this point.
    if (range->StartIdx < 0 || range->StartIdx >= client->TokenCount() || client->Tags(range->StartIdx).EndPos > caret)
      continue;
    // Closing the nearest one: only the latest opened range of a rule.
    if (rule->AutoCloseMode() == acmCloseNearest &&
        std::find(closedRules.begin(), closedRules.end(), rule) != closedRules.end())
      continue;
    closedRules.push_back(rule);
    const int line = StrPosToCaretPos(range->StartPos).Y;
    const int first = FirstNonBlank(line);
    Indent = std::max(Indent, CaretPosToColumn({first, line}));
    // The leading blanks of the opening line are handed over for use in the closing text.
    closing += LineBreak + client->GetAutoCloseText(range, Lines().Get(line).left(first));
    // Without soMultiAutoClose the first range that qualifies is the only one closed.
    if (!FOptionsEx.testFlag(soMultiAutoClose))
      break;
  }
  return closing;
}

void TCustomSyntaxMemo::NewLine(int Indent, bool LeaveCaret, bool Soft)
{
  if (!FMultiLine)
    return;
  const QString br = LineBreakText(Soft);
  const bool optimal = FOptions.testFlag(soOptimalFill);
  int closeIndent = 0;
  const QString closing = AutoCloseTexts(br, closeIndent);
  const TPoint caret = FCaretPos;
  if (!closing.isEmpty()) {
    // The new line between opening and closing text gets one block indent more than the opening
    // line: an indentation of 2 and a block indent of 2 give 4.
    const int indent = closeIndent + FBlockIndent;
    const QString head = VirtualFill(caret) + br + IndentFill(0, indent, optimal);
    // The head already holds the padding for a caret past the line end, so it has to be inserted
    // at the real end of the line.
    const int pos = CaretPosToStrPos({std::min(caret.X, LineLength(caret.Y)), caret.Y});
    if (!ReplaceText(pos, 0, head + closing))
      return;
    FSelecting = selNone;
    // The caret goes after the head, which puts it on the indented line with the closing texts
    // below it.
    ApplyCaret(LeaveCaret ? caret : StrPosToCaretPos(pos + int(head.size())), true);
    return;
  }
  InsertText(br + IndentFill(0, Indent, optimal));
  if (LeaveCaret) {
    FSelecting = selNone;
    ApplyCaret(caret, false);
  }
}

// -- indents and tabs

// The column of the next word start in the nearest line above that has
// one after the caret's column; -1 if none.
int TCustomSyntaxMemo::SmartTabColumn() const
{
  const int column = CaretPosToColumn(FCaretPos);
  for (int y = std::min(FCaretPos.Y, LineCount()) - 1; y >= 0; --y) {
    const QString line = Lines().Get(y);
    int col = 0;
    for (int i = 0; i < line.size(); ++i) {
      // A word start is a non-blank character after a blank, at least one column right of the
      // caret. With the caret at column 4 below "int  value", the result is 5. The first character
      // of a line does not count.
      if (i > 0 && col >= column + 1 && !IsSpaceChar(line[i].unicode()) && line[i - 1].unicode() <= 32)
        return col;
      col = line[i] == u'\t' ? NextTabStop(col, y, i) : col + 1;
    }
  }
  return -1;
}

void TCustomSyntaxMemo::InsertTab()
{
  const int column = CaretPosToColumn(FCaretPos);
  switch (FTabMode) {
  case tmTabChar: InsertText(QStringLiteral("\t")); break;
  // In this mode the command inserts nothing.
  case tmDialog: break;
  case tmSmartTab: {
    int target = SmartTabColumn();
    if (target < 0)
      target = FTabList->NextTab(column, false);
    // At least one space is inserted, even if the target is not beyond the caret.
    InsertText(QString(std::max(1, target - column), u' '));
    break;
  }
  // With stops every 4 columns, a caret at column 6 gets two spaces.
  default: InsertText(QString(std::max(1, FTabList->NextTab(column, false) - column), u' ')); break;
  }
}

void TCustomSyntaxMemo::IndentLines(int Delta)
{
  const TPoint lines = GetSelectedLines();
  const bool column = FSelectMode == msColumn;
  // For a column block the shift starts at its left edge and leaves the text before it alone.
  const int startCol = column && HaveSelection() ? FSelRect.Left : 0;
  // Tabs are used only outside column blocks, and not when the tab mode asks for spaces.
  const bool optimal = FOptions.testFlag(soOptimalFill) && FTabMode != tmSpaces && !column;
  ShiftIndentation(lines.X, lines.Y, startCol, Delta, FOptions.testFlag(soUnindentKeepAlign), optimal);
}

void TCustomSyntaxMemo::ShiftIndentation(int First, int Last, int StartCol, int Delta, bool KeepAlign, bool Optimal)
{
  // Works in two passes: the lines are measured first and changed afterwards, because keeping the
  // alignment needs the smallest indentation of them all before the first change.
  if (ReadOnly() || Delta == 0)
    return;
  // Per line: the index where the indentation starts and its blanks.
  struct TIndent
  {
    int Line, From, Blanks, Column;
  };
  std::vector<TIndent> work;
  for (int y = std::max(0, First); y <= std::min(Last, LastLine()); ++y) {
    const QString text = Lines().Get(y);
    const int from = ColumnToCaretPos({StartCol, y});
    // Lines that end before the start column or hold only blanks from there on are left out, so
    // they gain no trailing blanks and do not limit the shift.
    if (from >= text.size() || IsBlankText(QStringView(text).mid(from)))
      continue;
    int blanks = 0;
    while (from + blanks < text.size() && IsBlank(text[from + blanks]))
      ++blanks;
    work.push_back({y, from, blanks, CaretPosToColumn({from + blanks, y}) - StartCol});
  }
  if (Delta < 0 && KeepAlign) {
    int least = INT_MAX;
    for (const TIndent& w : work)
      least = std::min(least, w.Column);
    if (least == 0 || work.empty())
      return;
    // The shift is cut to the smallest indentation, so the lines keep their relative positions.
    // Indentations 2 and 6 with a shift of -4 become 0 and 4. If one line has none, nothing moves.
    Delta = std::max(Delta, -least);
  }
  TSelectionState state = SaveSelectionState();
  for (const TIndent& w : work) {
    // Without KeepAlign each line stops at 0 by itself, so 2 and 6 shifted by -4 become 0 and 2.
    const int target = std::max(0, w.Column + Delta);
    const QString fill = IndentFill(StartCol, StartCol + target, Optimal);
    const QString old = Lines().Get(w.Line).mid(w.From, w.Blanks);
    // A line that already has the wanted fill is not edited.
    if (fill == old)
      continue;
    // If the change is refused the saved positions are not shifted either, so they still fit the
    // text.
    if (!ReplaceText(CaretPosToStrPos({w.From, w.Line}), w.Blanks, fill))
      continue;
    state.ShiftOnLine(w.Line, w.From, int(fill.size()) - w.Blanks);
  }
  RestoreSelectionState(state);
}

// -- keeping caret and selection across commands that rewrite lines

void TCustomSyntaxMemo::TSelectionState::ShiftOnLine(int Line, int From, int Delta)
{
  // Only positions right of From move, and none is pushed left of it. With From 0 and a shift of
  // -4, index 10 becomes 6 and index 2 becomes 0.
  for (TPoint* p : {&Caret, &Start, &End})
    if (p->Y == Line && p->X > From)
      p->X = std::max(From, p->X + Delta);
}

void TCustomSyntaxMemo::TSelectionState::ShiftLines(int Delta)
{
  // Moves whole lines and leaves indexes and columns alone. Lines stop at 0.
  for (TPoint* p : {&Caret, &Start, &End})
    p->Y = std::max(0, p->Y + Delta);
  Rect.Top = std::max(0, Rect.Top + Delta);
  Rect.Bottom = std::max(0, Rect.Bottom + Delta);
}

TCustomSyntaxMemo::TSelectionState TCustomSyntaxMemo::SaveSelectionState() const
{
  TSelectionState s;
  s.Caret = FCaretPos;
  s.Mode = FSelectMode;
  s.Selected = HaveSelection();
  s.Rect = FSelRect;
  // The ends are kept as line and index, not as offsets, so that edits on other lines do not shift
  // them as long as the number of lines stays the same.
  s.Start = StrPosToCaretPos(FSelStart);
  s.End = StrPosToCaretPos(FSelStart + FSelLength);
  return s;
}

void TCustomSyntaxMemo::RestoreSelectionState(const TSelectionState& State)
{
  // With a selection in progress, the caret move would extend it from the old anchor.
  FSelecting = selNone;
  ApplyCaret(State.Caret, true);
  if (!State.Selected) {
    ResetSelection();
    return;
  }
  if (State.Mode == msColumn) {
    SetSelRect(State.Rect);
    return;
  }
  const int start = CaretPosToStrPos(State.Start), end = CaretPosToStrPos(State.End);
  SetSelection(start, end - start, true);
  const int caret = CaretStrPos();
  // The anchor goes to the end opposite the caret, so that extending by keyboard afterwards
  // continues the same range. For a range from 10 to 20 with the caret at 10, the anchor is 20,
  // otherwise 10.
  FAnchorPos = caret == start ? end : start;
  FAnchorCaret = StrPosToCaretPos(FAnchorPos);
}

} // namespace zn
