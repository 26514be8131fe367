// Commands that rework whole words and lines: case changes, selection
// modes and block marks, the line tools (comments, sorting, aligning,
// moving and duplicating lines), block copies through the clipboard and
// the jump between matching brackets.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFoldingHost.h"
#include "editor/znCmdConst.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <QMetaObject>
#include <algorithm>

namespace zn {

// Answers true as soon as the code belongs to this family, even if the command found nothing to
// change. False lets DoBuiltinCommand offer the code to the next family.
bool TCustomSyntaxMemo::TextCommand(int Command, void*)
{
  switch (Command) {
  case smUpperCase:
  case smLowerCase:
  case smToggleCase:
  case smTitleCase:
  case smUpperCaseBlock:
  case smLowerCaseBlock:
  case smToggleCaseBlock:
  case smTitleCaseBlock: ChangeCaseCommand(Command); return true;
  case smInsertMode: SetReplaceMode(false); return true;
  case smOverwriteMode: SetReplaceMode(true); return true;
  case smToggleMode: SetReplaceMode(!FReplaceMode); return true;
  case smNormalSelect: SetSelectMode(msNormal); return true;
  case smColumnSelect: SetSelectMode(msColumn); return true;
  case smLineSelect: SetSelectMode(msLine); return true;
  case smMarkSelStart: FBlockStart = CaretStrPos(); return true;
  case smMarkSelEnd:
    // FBlockStart is a text offset, and a negative value means that no start has been marked.
    if (FBlockStart >= 0) {
      const int caret = CaretStrPos();
      if (FSelectMode == msColumn)
        SetSelectMode(msNormal);
      // The end may lie before the start: a mark at 30 and the caret at 12 select 18 characters
      // from 12. Column mode is left first because this is a range of offsets, not a rectangle.
      SetSelection(std::min(FBlockStart, caret), std::abs(caret - FBlockStart), true);
    }
    return true;
  case smResetSelection: ResetSelection(); return true;
  case smJumpToMatchingBracket: JumpToMatchingBracket(); return true;
  case smToggleWordWrap: SetWordWrap(!FWordWrap); return true;
  case smToggleNonPrinted: NonPrinted()->SetVisible(!NonPrinted()->Visible()); return true;
  case smCommentLines: CommentLines(true); return true;
  case smUncommentLines: CommentLines(false); return true;
  case smSortAscending: SortLines(false); return true;
  case smSortDescending: SortLines(true); return true;
  case smAlignLines: AlignTokens(); return true;
  case smMoveLinesUp: MoveLines(false); return true;
  case smMoveLinesDown: MoveLines(true); return true;
  case smDuplicateLine: DuplicateLine(); return true;
  case smCopyPasteFileEnd:
  case smCopyPasteFileStart:
  case smCutPasteFileEnd:
  case smCutPasteFileStart:
  case smCopyPasteAbove:
  case smCopyPasteBelow: BlockOperation(Command); return true;
  default: return false;
  }
}

// -- case changes

// The word at the caret, or just before it: [Start, End) in text offsets.
bool TCustomSyntaxMemo::WordRangeAtCaret(int& Start, int& End) const
{
  if (FCaretPos.Y >= LineCount())
    return false;
  const QString line = Lines().Get(FCaretPos.Y);
  int x = std::min<int>(FCaretPos.X, int(line.size()));
  // A caret right behind a word still counts as being on it: in "foo bar" position 3 is a blank,
  // so the search steps back to 2 and finds [0, 3).
  if (x >= line.size() || !IsWordChar(line[x])) {
    if (x == 0 || !IsWordChar(line[x - 1]))
      return false;
    --x;
  }
  int from = x, to = x;
  while (from > 0 && IsWordChar(line[from - 1]))
    --from;
  while (to < line.size() && IsWordChar(line[to]))
    ++to;
  // Up to here the positions are relative to the line; callers expect offsets into the whole text.
  const int lineStart = CaretPosToStrPos({0, FCaretPos.Y});
  Start = lineStart + from;
  End = lineStart + to;
  return true;
}

// Converts [Start, Start + Count); answers whether the text changed.
bool TCustomSyntaxMemo::ChangeCaseOf(int Start, int Count, int Mode)
{
  // Rows of a column selection that end left of the rectangle arrive here with a negative count.
  if (Count <= 0)
    return false;
  // SubText counts from 1 while ReplaceText counts from 0, hence the + 1 here and not below.
  const QString old = Lines().SubText(Start + 1, Count);
  QString changed = old;
  if (Mode == ccTitle) {
    // Letters after letters go to lower case, the others to upper case.
    for (qsizetype i = 0; i < changed.size(); ++i)
      if (changed[i].isLetter())
        changed[i] = ChangeCase(QString(changed[i]), i > 0 && old[i - 1].isLetter() ? ccLower : ccUpper)[0];
  } else {
    changed = ChangeCase(old, TChangeCase(Mode));
  }
  // Unchanged text makes no edit at all. AutoFormatStep also depends on the false answer to tell
  // that a range already has its case.
  return changed != old && ReplaceText(Start, Count, changed);
}

// Changes the case of the selection. Without one, the block commands take the single character at
// the caret and the others the word there. The selection state is saved around the edits, because
// replacing text can disturb it.
void TCustomSyntaxMemo::ChangeCaseCommand(int Command)
{
  const bool block = Command >= smUpperCaseBlock;
  // The first command of either group gives 1, the next one 2 and so on. The commands must
  // therefore stay in the order of the TChangeCase values, and both groups must keep the same
  // order.
  const int mode = Command - (block ? smUpperCaseBlock : smUpperCase) + 1;
  const TSelectionState state = SaveSelectionState();
  if (HaveSelection()) {
    if (FSelectMode == msColumn) {
      // A copy, because the edits in the loop may alter FSelRect while the remaining rows still
      // need it.
      const TRect r = FSelRect;
      for (int y = r.Top; y <= std::min(r.Bottom, LastLine()); ++y) {
        const int from = ColumnToCaretPos({r.Left, y});
        // Cuts the rectangle at the line end. For a line of 5 characters and a rectangle from 8 to
        // 12 this gives 5 - 8 = -3, which ChangeCaseOf ignores.
        const int to = std::min(LineLength(y), ColumnToCaretPos({r.Right, y}));
        ChangeCaseOf(CaretPosToStrPos({from, y}), to - from, mode);
      }
    } else {
      ChangeCaseOf(FSelStart, FSelLength, mode);
    }
  } else if (block) {
    // At the line end or below the text there is no character to change.
    if (FCaretPos.Y < LineCount() && FCaretPos.X < LineLength(FCaretPos.Y))
      ChangeCaseOf(CaretStrPos(), 1, mode);
  } else {
    int start, end;
    if (WordRangeAtCaret(start, end))
      ChangeCaseOf(start, end - start, mode);
  }
  RestoreSelectionState(state);
}

// -- line tools

void TCustomSyntaxMemo::CommentLines(bool Comment)
{
  const QString marker = SyntaxAnalyzer() ? SyntaxAnalyzer()->LineComment() : QString();
  if (marker.isEmpty())
    return;
  // Lines and caret are read before ResetSelection, since the line range comes from the selection.
  // X holds the first line and Y the last.
  const TPoint lines = GetSelectedLines();
  const TPoint caret = FCaretPos;
  ResetSelection();
  for (int y = std::min(lines.Y, LastLine()); y >= lines.X; --y) {
    const int start = CaretPosToStrPos({0, y});
    if (Comment) {
      ReplaceText(start, 0, marker);
    } else {
      const int at = int(Lines().Get(y).indexOf(marker));
      if (at >= 0)
        ReplaceText(start + at, int(marker.size()), QString());
    }
  }
  // With selecting switched off, putting the caret back does not open a new selection.
  FSelecting = selNone;
  ApplyCaret(caret, true);
}

// [Start, End) of whole lines First..Last with their line breaks.
std::pair<int, int> TCustomSyntaxMemo::LinesSpan(int First, int Last) const
{
  const int start = CaretPosToStrPos({0, First});
  // The last line of the text has no following line whose start could mark its end.
  const int end = Last + 1 < LineCount() ? CaretPosToStrPos({0, Last + 1}) : TextLength();
  return {start, end};
}

// SortLines replaces whole lines, so the check covers them from the first line's start to the last
// one's end, even if the selection begins or ends inside a line.
bool TCustomSyntaxMemo::SortedBlockDeletable()
{
  const TPoint lines = GetSelectedLines();
  const auto [start, end] = LinesSpan(lines.X, std::min(lines.Y, LastLine()));
  return CanDelete(start, end - start);
}

// Reads the lines into rows, sorts these by a case-folded key and writes them back as one
// replacement, then selects the result again. Mode, rectangle and line range are taken beforehand
// because ResetSelection discards them.
void TCustomSyntaxMemo::SortLines(bool Descending)
{
  const TPoint lines = GetSelectedLines();
  const int first = lines.X, last = std::min(lines.Y, LastLine());
  if (last - first < 2)
    return;
  const bool column = FSelectMode == msColumn && HaveSelection();
  const TRect rect = FSelRect;
  struct TRow
  {
    QString Key, Text;
  };
  std::vector<TRow> rows;
  for (int y = first; y <= last; ++y) {
    const QString text = Lines().Get(y);
    // With a column selection the key starts at the rectangle's left edge and runs to the line
    // end; otherwise it is the whole line.
    const int from = column ? ColumnToCaretPos({rect.Left, y}) : 0;
    const int lineStart = CaretPosToStrPos({0, y});
    QString withBreak = Lines().SubText(lineStart + 1, Lines().LineSpace(y));
    // Equal values mean that the line has no break, as at the end of the text. Without one added,
    // it would run into its successor once it is sorted further up.
    if (Lines().LineSpace(y) == Lines().LineLength(y))
      withBreak += QStringLiteral("\r\n");
    rows.push_back({text.mid(from).toCaseFolded(), withBreak});
  }
  // The stable sort keeps lines that compare equal, such as two that differ just in case, in their
  // old order. Descending uses its own strict comparison, because negating the ascending one would
  // call equal keys ordered both ways.
  std::stable_sort(rows.begin(), rows.end(), [Descending](const TRow& a, const TRow& b) {
    const int c = QString::localeAwareCompare(a.Key, b.Key);
    return Descending ? c > 0 : c < 0;
  });
  QString sorted;
  for (const TRow& r : rows)
    sorted += r.Text;
  const auto [start, end] = LinesSpan(first, last);
  ResetSelection();
  if (!ReplaceText(start, end - start, sorted))
    return;
  FSelecting = selNone;
  if (column) {
    // The rectangle is in columns, so it can be set again as it was; the caret goes to its top
    // left corner first.
    ApplyCaret({ColumnToCaretPos({rect.Left, rect.Top}), rect.Top}, false);
    SetSelRect(rect);
  } else {
    ApplyCaret(StrPosToCaretPos(start), false);
    SetSelection(start, int(sorted.size()), true);
  }
}

// Lays the tokens of the selected lines out as a table. It collects the tokens per line, measures
// the widest token in each position and writes the lines anew, all with the indent of the first
// token found. What stood between tokens is replaced by padding, so a token reaching over a line
// start makes it give up before any edit.
void TCustomSyntaxMemo::AlignTokens()
{
  TParserResults* tokens = SyntClient();
  const TPoint lines = GetSelectedLines();
  const int first = lines.X, last = std::min(lines.Y, LastLine());
  if (!tokens || last <= first)
    return;
  // The token list may not reach the last selected line yet, and missing tokens would mean lost
  // text in the rewritten lines.
  if (auto* client = dynamic_cast<TClientSyntAnalyzer*>(tokens))
    client->AnalyzeUpTo(LinesSpan(first, last).second);
  // The tokens of each line, cut at the line's end.
  std::vector<QStringList> cells(size_t(last - first + 1));
  int indent = -1;
  // This index runs on across the lines instead of starting over, which relies on the tokens being
  // in text order.
  int t = 0;
  const int count = tokens->TokenCount();
  for (int y = first; y <= last; ++y) {
    const int lineStart = CaretPosToStrPos({0, y});
    const int lineEnd = lineStart + LineLength(y);
    while (t < count && tokens->Tags(t).EndPos <= lineStart)
      ++t;
    // A token that began on an earlier line reaches into this one.
    if ((t < count && tokens->Tags(t).StartPos < lineStart) || (t > 0 && tokens->Tags(t - 1).EndPos > lineStart))
      return;
    for (; t < count && tokens->Tags(t).StartPos < lineEnd; ++t) {
      const TSyntToken& tag = tokens->Tags(t);
      if (indent < 0)
        indent = CaretPosToColumn({tag.StartPos - lineStart, y});
      cells[size_t(y - first)] << Lines().SubText(tag.StartPos + 1, std::min(tag.EndPos, lineEnd) - tag.StartPos);
    }
  }
  std::vector<int> widths;
  for (const QStringList& row : cells)
    for (int k = 0; k < row.size(); ++k) {
      if (size_t(k) >= widths.size())
        widths.push_back(0);
      // Widths count characters, so a token of 1 in a position where the widest has 4 gets three
      // extra blanks.
      widths[size_t(k)] = std::max(widths[size_t(k)], int(row[k].size()));
    }
  // The indent is still -1 when no line had a token.
  const QString fill = IndentFill(0, std::max(0, indent), FOptions.testFlag(soOptimalFill));
  QString text;
  for (const QStringList& row : cells) {
    if (!row.isEmpty())
      text += fill;
    for (int k = 0; k < row.size(); ++k) {
      text += row[k];
      // Padding is the missing width plus one separating blank, and the last token gets none. From
      // "a = 1" and "long = 2" the first cell is followed by 4 - 1 + 1 = 4 blanks in the first
      // line and by one in the second.
      if (k + 1 < row.size())
        text += QString(widths[size_t(k)] - int(row[k].size()) + 1, u' ');
    }
    text += QStringLiteral("\r\n");
  }
  const auto [start, end] = LinesSpan(first, last);
  ResetSelection();
  if (ReplaceText(start, end - start, text)) {
    FSelecting = selNone;
    ApplyCaret({0, first}, false);
  }
}

// The line next to the selected ones that a move would swap with them, or
// -1 when there is none or it may not be deleted.
int TCustomSyntaxMemo::MovableNeighbour(bool Down)
{
  // Both the enabled state and MoveLines itself ask here, so the read-only check sits in this one
  // place.
  if (ReadOnly())
    return -1;
  const TPoint lines = GetSelectedLines();
  const int n = Down ? lines.Y + 1 : lines.X - 1;
  if (n < 0 || n >= LineCount())
    return -1;
  const auto [start, end] = LinesSpan(n, n);
  return CanDelete(start, end - start) ? n : -1;
}

// Moves the selected lines by carrying the one neighbouring line to their other side. The lines
// themselves are not rewritten.
void TCustomSyntaxMemo::MoveLines(bool Down)
{
  const int n = MovableNeighbour(Down);
  if (n < 0)
    return;
  const TPoint lines = GetSelectedLines();
  // Saved before the edits and shifted by one line afterwards, so selection and caret travel with
  // the lines.
  TSelectionState state = SaveSelectionState();
  const QString br = QStringLiteral("\r\n");
  const QString moved = Lines().Get(n);
  if (Down) {
    // The line below goes above the block; taken from the end of the text,
    // it leaves the block's last line its line break.
    const bool lastOpen = n == LastLine() && Lines().LineSpace(n) == Lines().LineLength(n);
    // If the neighbour ends the text without a break, the break before it goes too. Moving "a"
    // down in "a\r\nb" removes "\r\nb" and then inserts "b\r\n" in front, giving "b\r\na".
    const int removeFrom = lastOpen ? CaretPosToStrPos({LineLength(lines.Y), lines.Y}) : LinesSpan(n, n).first;
    if (!ReplaceText(removeFrom, LinesSpan(n, n).second - removeFrom, QString()))
      return;
    // The removal took place behind the block, so the block's start is still valid for this
    // insertion.
    ReplaceText(LinesSpan(lines.X, lines.X).first, 0, moved + br);
  } else {
    const int blockEnd = LinesSpan(lines.X, lines.Y).second;
    const bool lastOpen = lines.Y == LastLine() && Lines().LineSpace(lines.Y) == Lines().LineLength(lines.Y);
    const QString withBreak = Lines().SubText(LinesSpan(n, n).first + 1, Lines().LineSpace(n));
    // The copy is inserted below before the original above is removed, so the block's end needs no
    // correction. Moving "b" up in "a\r\nb" gives "a\r\nb\r\na" first and "b\r\na" after the
    // removal.
    ReplaceText(blockEnd, 0, lastOpen ? br + moved : withBreak);
    const auto [start, end] = LinesSpan(n, n);
    ReplaceText(start, end - start, QString());
  }
  state.ShiftLines(Down ? 1 : -1);
  RestoreSelectionState(state);
}

void TCustomSyntaxMemo::DuplicateLine()
{
  const int y = FCaretPos.Y;
  if (y >= LineCount())
    return;
  const TPoint caret = FCaretPos;
  const auto [start, end] = LinesSpan(y, y);
  QString copy = Lines().SubText(start + 1, end - start);
  // A last line without a break needs one between the copy and itself.
  if (Lines().LineSpace(y) == Lines().LineLength(y))
    copy += LineBreakText(false);
  ResetSelection();
  // The copy goes in front of the line. The caret keeps its coordinates and so ends up on the
  // upper of the two.
  if (ReplaceText(start, 0, copy)) {
    FSelecting = selNone;
    ApplyCaret(caret, true);
  }
}

// -- block operations through the clipboard

void TCustomSyntaxMemo::BlockOperation(int Command)
{
  // Copies or cuts the selection to the clipboard, moves the caret to the target and pastes there.
  // The previous clipboard content is therefore replaced.
  if (!HaveSelection())
    return;
  const bool column = FSelectMode == msColumn;
  // Rectangle and offsets are noted first, because cutting removes the selection they describe.
  const TRect rect = FSelRect;
  const int selStart = FSelStart, selEnd = FSelStart + FSelLength;
  if (Command == smCutPasteFileEnd || Command == smCutPasteFileStart)
    CutCommand();
  else
    CopyCommand(false);
  TPoint target;
  switch (Command) {
  case smCopyPasteFileEnd:
  // Worked out after the cut, so the end is that of the shortened text.
  case smCutPasteFileEnd: target = StrPosToCaretPos(TextLength()); break;
  case smCopyPasteFileStart:
  case smCutPasteFileStart: target = {0, 0}; break;
  case smCopyPasteAbove:
    target = column ? TPoint{ColumnToCaretPos({rect.Left, rect.Top}), rect.Top} : StrPosToCaretPos(selStart);
    break;
  default:
    // A column block goes below its last row at the same left column, a stream selection directly
    // behind itself.
    target = column ? TPoint{ColumnToCaretPos({rect.Left, rect.Bottom + 1}), rect.Bottom + 1}
                    : StrPosToCaretPos(selEnd);
    break;
  }
  FSelecting = selNone;
  ResetSelection();
  ApplyCaret(target, true);
  // Nothing may be selected when pasting starts, or the pasted text would take the place of that
  // selection.
  ResetSelection();
  PasteCommand();
}

// -- brackets

void TCustomSyntaxMemo::JumpToMatchingBracket()
{
  // Finds a closed range whose first or last token holds the caret and jumps to the start of the
  // token at the other end. Start tokens are searched first, and in either pass the first match in
  // range order wins.
  auto* client = dynamic_cast<TClientSyntAnalyzer*>(SyntClient());
  if (!client)
    return;
  const int caret = CaretStrPos();
  // Ranges that end further down may not be closed before the analysis is complete, and open ones
  // are passed over below.
  if (!client->IsFinished())
    client->CompleteAnalysis();
  auto contains = [&](int index) {
    if (index < 0 || index >= client->TokenCount())
      return false;
    const TSyntToken& t = client->Tags(index);
    // The end is exclusive. For a range from "(" to ")" in "(a)", the caret at 0 jumps to 2 and at
    // 2 back to 0, while position 3 no longer touches the closing token.
    return t.StartPos <= caret && caret < t.EndPos;
  };
  int target = -1;
  for (int i = 0; i < client->RangeCount() && target < 0; ++i) {
    const TTextRange* r = client->Ranges(i);
    if (r->IsClosed() && contains(r->StartIdx))
      target = client->Tags(r->EndIdx).StartPos;
  }
  for (int i = 0; i < client->RangeCount() && target < 0; ++i) {
    const TTextRange* r = client->Ranges(i);
    if (r->IsClosed() && contains(r->EndIdx))
      target = client->Tags(r->StartIdx).StartPos;
  }
  if (target >= 0) {
    ResetSelection();
    SetCaretStrPos(target);
  }
}

// -- finished analysis and auto format

void TCustomSyntaxMemo::AnalysisFinished()
{
  FFolding->AnalysisFinished();
  Layout().InvalidateLines(true, 0, LastLine());
  viewport()->update();
  // Without automatic formatting the text is final, so listeners hear of it at once.
  if (!FOptionsEx.testFlag(soAutoFormat) || !SyntClient()) {
    NotifyAnalysisFinished();
    return;
  }
  // The reformatting edits the text, which must not happen while the
  // analysis is still reporting; it runs from the event loop.
  QMetaObject::invokeMethod(
    this,
    [this] {
      // Looked up again because this runs later: by then another analyzer may be in place, or an
      // edit may have set the analysis going again.
      auto* client = dynamic_cast<TClientSyntAnalyzer*>(SyntClient());
      if (!client || !client->IsFinished())
        return;
      // While a step still changes the text, the notice is held back; it goes out from the pass
      // that finds nothing left to change.
      if (!AutoFormatStep())
        NotifyAnalysisFinished();
    },
    Qt::QueuedConnection);
}

// Tells the plug-ins first and the host's handler last. Returning false from the callback keeps
// ForEach going, so no plug-in can cut the others off.
void TCustomSyntaxMemo::NotifyAnalysisFinished()
{
  FPlugins.ForEach<IznSyntClient>([](IznSyntClient* c) {
    c->Finished();
    return false;
  });
  if (OnFinishAnalysis)
    OnFinishAnalysis(this);
}

// Applies the case of the last range whose style asks for another case
// than its text has; answers whether it changed the text. A toggling case
// is left out: toggled text would differ again after every analysis.
bool TCustomSyntaxMemo::AutoFormatStep()
{
  auto* client = dynamic_cast<TClientSyntAnalyzer*>(SyntClient());
  if (!client)
    return false;
  struct TCaseRange
  {
    int Start, End, Mode;
  };
  std::vector<TCaseRange> ranges;
  // Collects just the ranges with a style that asks for a definite case; empty ones are dropped.
  auto add = [&](const TRuleCollectionItem* rule, int start, int end) {
    const TSyntaxFormat* style = rule ? rule->Style() : nullptr;
    if (style && style->ChangeCase() != ccNone && style->ChangeCase() != ccToggle && end > start)
      ranges.push_back({start, end, int(style->ChangeCase())});
  };
  for (int i = 0; i < client->TokenCount(); ++i)
    add(client->Tags(i).Rule, client->Tags(i).StartPos, client->Tags(i).EndPos);
  for (int i = 0; i < client->RangeCount(); ++i) {
    const TTextRange* r = client->Ranges(i);
    // The end token's index has to be checked against the token list before it is used.
    if (r->IsClosed() && r->EndIdx < client->TokenCount())
      add(r->Rule, client->Tags(r->StartIdx).StartPos, client->Tags(r->EndIdx).EndPos);
  }
  for (int i = 0; i < client->SubLexerRangeCount(); ++i) {
    const TSubLexerRange& g = client->SubLexerRanges(i);
    if (!g.IsOpen())
      add(g.Rule, g.StartPos, g.EndPos);
  }
  // Tokens were added first, then ranges, then sub-lexer ranges. The stable sort keeps that order
  // for equal starts, so the backward walk below meets the sub-lexer range first and the token
  // last.
  std::stable_sort(ranges.begin(), ranges.end(), [](const TCaseRange& a, const TCaseRange& b) {
    return a.Start < b.Start;
  });
  const int length = TextLength();
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    // A range reaching past the end of the text cannot be converted and is passed over.
    if (it->End > length)
      continue;
    const TSelectionState state = SaveSelectionState();
    TUpdateScope update(*this);
    const bool changed = ChangeCaseOf(it->Start, it->End - it->Start, it->Mode);
    if (changed)
      RestoreSelectionState(state);
    update.End();
    // One change per call: the collected positions describe the text before the edit, so the
    // remaining ranges are left to a later pass.
    if (changed)
      return true;
  }
  return false;
}

} // namespace zn
