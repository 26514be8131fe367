// Loading and saving a document through the editor, the modified state,
// trailing blanks, and the editor state file beside the document.
#include "editor/znStateFile.h"
#include "editor/znSyntMemo.h"
#include "platform/znSafeFile.h"
#include "editor/znSyntMemoMarks.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znUserRanges.h"
#include "platform/znErrors.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <QFileInfo>

namespace zn {

namespace {

// Blanks cut from the end of a line: where they stood and what they were.
struct TCutBlanks
{
  int Pos;
  QString Text;
};

// Deletes the trailing blanks of every line directly in the buffer, from
// the last line to the first, and answers what went in that order.
// A blank that trimming may remove. No-break spaces are there on purpose
// (they are text, not layout), so they stay.
bool IsTrimmedBlank(char16_t c) { return IsSpaceChar(c) && c != 0x00A0 && c != 0x2007 && c != 0x202F; }

std::vector<TCutBlanks> CutTrailingBlanks(TSyntMemoStrings& lines)
{
  std::vector<TCutBlanks> cut;
  for (int line = lines.Count() - 1; line >= 0; --line) {
    const int start = lines.LineStart(line);
    const int length = lines.LineLength(line);
    int n = 0;
    while (n < length && IsTrimmedBlank(lines.CharAt(start + length - 1 - n)))
      ++n;
    if (n == 0)
      continue;
    const int pos = start - 1 + length - n;
    cut.push_back({pos, lines.SubText(pos + 1, n)});
    lines.DeleteText(pos, n);
  }
  return cut;
}

// Puts cut blanks back, the last cut first, so each position is valid again.
void RestoreBlanks(TSyntMemoStrings& lines, const std::vector<TCutBlanks>& cut)
{
  for (auto it = cut.rbegin(); it != cut.rend(); ++it)
    lines.InsertText(it->Text, it->Pos);
}

// The undo items of cuts already made, in the order they were made, so
// undo puts the blanks back the last cut first.
void RecordCuts(TSyntMemoStrings& lines, const std::vector<TCutBlanks>& cut)
{
  lines.BeginUndoGroup();
  for (const TCutBlanks& c : cut)
    lines.AddUndo(1, QString(), true, c.Pos, c.Text);
  lines.EndUndoGroup();
}

bool IsStateFileName(const QString& fileName)
{
  return QFileInfo(fileName).suffix().compare(QLatin1String("esi"), Qt::CaseInsensitive) == 0;
}

QString StateFileNameOf(const QString& fileName)
{
  const QFileInfo info(fileName);
  const QString base = info.suffix().isEmpty() ? fileName : fileName.left(fileName.size() - info.suffix().size() - 1);
  return base + QStringLiteral(".esi");
}

} // namespace

TSaveStateOptions TCustomSyntaxMemo::SaveState() const { return Marks().SaveState; }
void TCustomSyntaxMemo::SetSaveState(TSaveStateOptions value) { Marks().SaveState = value; }

void TCustomSyntaxMemo::SetModified(bool value)
{
  TSyntMemoStrings& lines = Lines();
  if (value == lines.Modified())
    return;
  if (!value && FOptions.testFlag(soUndoAfterSave)) {
    // Undo can still return to the unsaved text, which then counts as
    // modified again.
    lines.MarkLinesSaved();
    lines.MarkSaved();
    return;
  }
  lines.SetModified(value);
}

void TCustomSyntaxMemo::TrimTrailingBlanks(bool Undoable)
{
  if (ReadOnly() || LineCount() == 0)
    return;
  TSyntMemoStrings& lines = Lines();
  const bool wasModified = lines.Modified();
  TUpdateScope update(*this);
  const std::vector<TCutBlanks> cut = CutTrailingBlanks(lines);
  if (Undoable) {
    RecordCuts(lines, cut);
  } else {
    lines.ClearUndo();
    // Clearing the history must not make a changed text look saved.
    if (wasModified || !cut.empty())
      lines.SetModified(true);
  }
  FNeedRepaint = FNeedRepaint || !cut.empty();
}

void TCustomSyntaxMemo::LoadFromFile(const QString& FileName)
{
  // The buffer replaces its text only after the whole file decoded; a
  // failure leaves text, history and marks as they were.
  Lines().LoadFromFile(FileName);
  if (ISyntMemoDocMarks* marks = DocumentMarks())
    marks->ClearDocumentMarks();
  UserRanges()->Clear();
  Lines().ClearUndo();
  SetModified(false);
  SetCaretPos({0, 0});
  if (SaveState().testFlag(ssoAutoLoad) && !IsStateFileName(FileName))
    LoadStateFile(StateFileNameOf(FileName));
}

void TCustomSyntaxMemo::SaveToFile(const QString& FileName)
{
  TSyntMemoStrings& lines = Lines();
  const bool trim = !FOptions.testFlag(soKeepTrailingBlanks) && !ReadOnly();
  std::vector<TCutBlanks> cut;
  TUpdateScope update(*this);
  if (trim)
    cut = CutTrailingBlanks(lines);
  try {
    lines.SaveToFile(FileName);
  } catch (...) {
    // The old file is intact; so are the text, its history and whether it
    // counts as modified.
    RestoreBlanks(lines, cut);
    throw;
  }
  if (trim) {
    if (FOptions.testFlag(soUndoAfterSave))
      RecordCuts(lines, cut);
    else
      lines.ClearUndo();
  }
  FNeedRepaint = FNeedRepaint || !cut.empty();
  update.End();
  SetModified(false);
  if (SaveState().testFlag(ssoAutoSave) && !IsStateFileName(FileName))
    SaveStateFile(StateFileNameOf(FileName));
  DoChange();
}

void TCustomSyntaxMemo::SaveStateFile(const QString& FileName)
{
  const TSaveStateOptions o = SaveState();
  TEditorStateRecord s;
  if (o.testFlag(ssoUserRanges)) {
    s.HasUserRanges = true;
    s.UserRanges = UserRanges()->Records();
  }
  if (o.testFlag(ssoCaretPos)) {
    s.CaretPosX = FCaretPos.X;
    s.CaretPosY = FCaretPos.Y;
  }
  if (o.testFlag(ssoSelection)) {
    s.SelectMode = int(FSelectMode);
    if (FSelectMode == msColumn) {
      s.SelRectLeft = FSelRect.Left;
      s.SelRectTop = FSelRect.Top;
      s.SelRectRight = FSelRect.Right;
      s.SelRectBottom = FSelRect.Bottom;
    } else {
      s.SelStart = FSelStart;
      s.SelLength = FSelLength;
    }
  }
  if (o.testFlag(ssoWordWrap))
    s.WordWrap = FWordWrap;
  if (o.testFlag(ssoNonPrinted))
    if (TNonPrinted* np = NonPrintedSettings())
      s.NonPrinted = np->Visible();
  if (o.testFlag(ssoScrollPos)) {
    s.TopLine = FTopLine;
    s.ScrollPosY = ScrollPosY();
    s.ScrollPosX = FScrollPosX;
  }
  ISyntMemoDocMarks* marks = DocumentMarks();
  if (marks && o.testFlag(ssoDisableFolding))
    s.DisableFolding = marks->DisableFolding();
  if (marks && o.testFlag(ssoMarkers)) {
    s.HasMarkers = true;
    s.Markers = marks->Markers();
  }
  if (marks && o.testFlag(ssoBookmarks)) {
    s.HasBookmarks = true;
    for (int n = 0; n < 10; ++n)
      s.Bookmarks[size_t(n)] = marks->Bookmark(n);
  }
  try {
    TIniFile ini(FileName);
    WriteEditorState(ini, s);
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TCustomSyntaxMemo::LoadStateFile(const QString& FileName)
{
  if (FileMode(FileName) < 0)
    return;
  TEditorStateRecord s;
  try {
    s = ReadEditorState(TIniFile(FileName));
  } catch (const std::exception& e) {
    ShowException(e);
    return;
  }
  // The view ends where the file put it: the bracket must not scroll back
  // to the caret.
  try {
    TUpdateScope update(*this, false);
    ApplyEditorState(s);
  } catch (const std::exception& e) {
    ShowException(e);
  }
  UpdateScrollBars();
  viewport()->update();
}

// Applies what a state file holds, under the SaveState options. Values come
// from outside: positions are held to this text and values that mean
// nothing here are skipped, so any file leaves a working editor.
void TCustomSyntaxMemo::ApplyEditorState(const TEditorStateRecord& s)
{
  const TSaveStateOptions o = SaveState();
  const int length = TextLength();
  const int lastLine = LastLine();
  auto clampPos = [length](int p) { return std::clamp(p, 0, length); };
  if (o.testFlag(ssoUserRanges))
    UserRanges()->ApplyRecords(s.UserRanges);
  if (o.testFlag(ssoCaretPos) && (s.CaretPosX || s.CaretPosY)) {
    // The caret's own validation keeps it where it can stand.
    SetCaretPos({std::max(0, s.CaretPosX.value_or(FCaretPos.X)), std::clamp(s.CaretPosY.value_or(FCaretPos.Y), 0, lastLine)});
  }
  if (o.testFlag(ssoSelection)) {
    if (s.SelectMode && *s.SelectMode >= msNone && *s.SelectMode <= msLine)
      SetSelectMode(TSyntSelectionMode(*s.SelectMode));
    if (FSelectMode == msColumn) {
      TRect r = FSelRect;
      r.Left = std::max(0, s.SelRectLeft.value_or(r.Left));
      r.Right = std::max(r.Left, s.SelRectRight.value_or(r.Right));
      r.Top = std::clamp(s.SelRectTop.value_or(r.Top), 0, lastLine);
      r.Bottom = std::clamp(s.SelRectBottom.value_or(r.Bottom), r.Top, lastLine);
      SetSelRect(r);
    } else if (s.SelStart || s.SelLength) {
      const int start = clampPos(s.SelStart.value_or(FSelStart));
      const int selLength = std::clamp(s.SelLength.value_or(FSelLength), 0, length - start);
      SetSelection(start, selLength, true);
    }
  }
  if (o.testFlag(ssoWordWrap) && s.WordWrap)
    SetWordWrap(*s.WordWrap);
  if (o.testFlag(ssoNonPrinted) && s.NonPrinted)
    if (TNonPrinted* np = NonPrintedSettings())
      np->SetVisible(*s.NonPrinted);
  if (o.testFlag(ssoScrollPos)) {
    if (s.TopLine)
      SetTopLine(std::clamp(*s.TopLine, 0, lastLine));
    if (s.ScrollPosX)
      SetScrollPosX(std::clamp(*s.ScrollPosX, 0, 1 << 20));
    if (FWordWrap && s.ScrollPosY)
      SetScrollPosY(std::max(0, *s.ScrollPosY));
  }
  ISyntMemoDocMarks* marks = DocumentMarks();
  if (!marks)
    return;
  if (o.testFlag(ssoDisableFolding) && s.DisableFolding)
    marks->SetDisableFolding(*s.DisableFolding);
  if (o.testFlag(ssoMarkers)) {
    marks->ClearMarkers();
    for (TMarkerRecord m : s.Markers) {
      m.Pos = clampPos(m.Pos);
      m.CaretX = std::max(0, m.CaretX);
      m.CaretY = std::clamp(m.CaretY, 0, lastLine);
      m.ScrollPosX = std::max(0, m.ScrollPosX);
      m.TopLine = std::clamp(m.TopLine, 0, lastLine);
      marks->PushMarker(m);
    }
  }
  if (o.testFlag(ssoBookmarks))
    for (int n = 0; n < 10; ++n) {
      const int pos = s.Bookmarks[size_t(n)];
      // A bookmark beyond this text is dropped rather than moved.
      marks->SetBookmark(n, pos >= 0 && pos <= length ? pos : -1);
    }
}

TNonPrinted* TCustomSyntaxMemo::NonPrintedSettings() const
{
  TSyntMemoPainter* painter = SyntMemoPainter(*this);
  return painter ? painter->NonPrinted() : nullptr;
}

} // namespace zn
