/*
 * Runs find and replace on an attached editor. Execute shows the form, and SearchScope turns the
 * options into ranges and passes them to the virtual SearchRange, which marks matches in the find
 * dialog and edits the text in the replace dialog. Search does the same without the form and can
 * wrap around. Ranges and matches count from 1, with a match's end one past its last character,
 * while editor positions count from 0, hence the many "- 1". FRanges and FCurrentRange hold the
 * ranges only while a search runs, so that replacements can shift those still waiting.
 */
#include "editor/znSyntMemo.h"
#include "platform/gui/znDialogs.h"
#include "platform/znErrors.h"
#include "regex/znZRegExpr.h"
#include "search/znSyntDlg.h"
#include "search/znSyntDlgForm.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include "platform/znUpdateScope.h"
#include <optional>
#include <QGuiApplication>
#include <QScreen>

namespace zn {

namespace {

int EditorCodePage(TCustomSyntaxMemo& memo) { return memo.Lines().NarrowCodePage(); }

// The last start a backward search from the caret tries (1-based range
// end): matches must begin before the caret, so that a repeated search
// moves on instead of stopping on the match it just found. A plain search
// text of m characters may still end one past the caret.
int BackwardEndAtCaret(int caret, const TTextFinder& finder)
{
  if (finder.Flags().testFlag(ftRegularExpr))
    return caret;
  const int m = int(finder.FindText().size());
  // With the caret at 10, a text of one character gives 10 and a text of five gives min(11, 14) =
  // 11.
  return std::min(caret + 1, caret + m - 1);
}

} // namespace

// Keeps the selection while the caret moves to matches: the editor's
// persistent blocks are switched on for the duration.
class TSyntFindDialog::TKeepSelectionScope
{
public:
  TKeepSelectionScope(TCustomSyntaxMemo& memo, bool keep) : FMemo(memo)
  {
    // FSwitched records that this scope turned the option on, so one that was already on stays on.
    // It also lets scopes nest: the one in ShowMatch finds the option set by the replace loop and
    // leaves it alone.
    FSwitched = keep && !memo.Options().testFlag(soPersistentBlocks);
    if (FSwitched)
      memo.SetOptions(memo.Options() | soPersistentBlocks);
  }
  ~TKeepSelectionScope()
  {
    if (FSwitched)
      FMemo.SetOptions(FMemo.Options() & ~TSyntaxMemoOptions(soPersistentBlocks));
  }

private:
  TCustomSyntaxMemo& FMemo;
  bool FSwitched;
};

// -- TSyntFindDialog

TSyntFindDialog::TSyntFindDialog(TComponent* owner) : TBaseFindDialog(owner) {}

// Takes the dialog off the editor's plugin list before it is destroyed.
TSyntFindDialog::~TSyntFindDialog() { SetControl(nullptr); }

void TSyntFindDialog::SetControl(TCustomSyntaxMemo* value)
{
  if (value == FControl)
    return;
  if (FControl)
    FControl->RemovePlugin(this);
  FControl = value;
  if (FControl)
    FControl->AddPlugin(this);
}

QWidget* TSyntFindDialog::TargetControl() const { return FControl; }

// Covers the whole text, or the part from the caret onward in the search direction. The selected
// text and entire scope options play no part here; only SearchScope applies them.
bool TSyntFindDialog::Search(bool All, bool Backward, bool FromCaret)
{
  if (!FControl)
    return false;
  TCustomSyntaxMemo& memo = *FControl;
  const int length = memo.TextLength();
  int start = 1, end = length;
  bool searchFirst = true;
  if (FromCaret) {
    const int caret = memo.CaretStrPos();
    if (Backward) {
      end = BackwardEndAtCaret(caret, *this);
      // Nothing lies before the start of the text.
      searchFirst = end >= 1;
    } else {
      start = caret + 1;
      // With a text of 10 characters and the caret at its end, start is 11 and the first pass is
      // skipped, which leaves only the wrapped search.
      searchFirst = start <= std::max(length, 1);
    }
  }
  bool prompt = Flags().testFlag(ftPromtOnReplace);
  bool all = All;
  FCancelled = false;
  // The replace dialog shifts the other ranges after each edit and asserts that FCurrentRange is a
  // valid index, so even a single range has to be registered.
  FRanges = {{start, end}};
  FCurrentRange = 0;
  bool found = searchFirst && SearchRange(start, end, prompt, all, Backward);
  // DoNeedCycleSearch comes last because it may ask the user, which must happen only when a single
  // search from the caret has really run out. The second pass covers the whole text, not just the
  // part before the caret.
  if (!found && !FCancelled && !BudgetExceeded() && !All && FromCaret && DoNeedCycleSearch()) {
    FRanges = {{1, memo.TextLength()}};
    found = SearchRange(1, memo.TextLength(), prompt, all, Backward);
  }
  FRanges.clear();
  FCurrentRange = -1;
  // A search stopped by its budget has not shown that the text is absent, so this report takes the
  // place of "not found".
  if (BudgetExceeded())
    ReportBudgetExceeded();
  else if (!found && !FCancelled)
    DoNotFound();
  return found;
}

// A handler decides alone, starting from FCycleSearch as its default. Without a handler the
// question is asked only if wrapping is on and there is a message; an empty message wraps
// silently.
bool TSyntFindDialog::DoNeedCycleSearch()
{
  bool next = FCycleSearch;
  if (OnNeedCycleSearch)
    OnNeedCycleSearch(this, next);
  else if (next && !FCycleSearchMsg.isEmpty())
    next = MessageDlg(FCycleSearchMsg, mtConfirmation, mbYes | mbNo) == mrYes;
  return next;
}

void TSyntFindDialog::ShowMatch(int Start, int End, bool Backward)
{
  TCustomSyntaxMemo& memo = *FControl;
  TKeepSelectionScope keep(memo, FKeepSelection);
  // The caret visits both ends of the match so that each is scrolled into view, and the end lying
  // in the search direction comes last. If the match does not fit the window, that is the end left
  // showing.
  memo.SetCaretStrPos(Backward ? End : Start);
  memo.MakeVisible(memo.CaretPos());
  memo.SetCaretStrPos(Backward ? Start : End);
  memo.MakeVisible(memo.CaretPos());
  if (FCenterFinding)
    memo.MakeVisible(memo.CaretPos(), 3, 1);
  if (FSelectResult)
    memo.SetSelection(Start, End - Start, true);
  else
    memo.AddSearchMark(Start, End - Start, false);
  if (!memo.hasFocus() && FFocusOnFound)
    memo.setFocus();
}

bool TSyntFindDialog::SearchRange(int Start, int End, bool&, bool& All, bool Backward)
{
  if (FindText().isEmpty() || !FControl)
    return false;
  TCustomSyntaxMemo& memo = *FControl;
  const TTextView text = memo.Lines().TextView();
  const int codePage = EditorCodePage(memo);
  int accepted = 0;
  while (Start <= End) {
    int ms = Start, me = End;
    if (!FindInString(text, ms, me, codePage, Backward))
      break;
    // A match that DoFind rejects is not counted, and the loop goes on behind it even when only
    // one match is wanted.
    if (DoFind(ms, me)) {
      if (accepted == 0)
        ShowMatch(ms - 1, me - 1, Backward);
      else
        memo.AddSearchMark(ms - 1, me - ms, true);
      ++accepted;
      if (!All)
        break;
    }
    if (Backward)
      End = ms - 1;
    else
      Start = me + (me == ms ? 1 : 0);
  }
  if (accepted > 1)
    memo.viewport()->update();
  return accepted > 0;
}

void TSyntFindDialog::BuildScope(bool Backward)
{
  TCustomSyntaxMemo& memo = *FControl;
  FRanges.clear();
  const bool selected = Flags().testFlag(ftSelectedText) && memo.HaveSelection();
  // A column block gives one range per line, clipped to the line's length; lines that end before
  // the block give none. With a line starting at 100 and a block from 4 to 9, the range is 105 to
  // 109. The caret does not limit these ranges.
  if (selected && memo.SelectMode() == msColumn) {
    const TRect block = memo.SelRect();
    for (int line = block.Top; line <= block.Bottom && line < memo.LineCount(); ++line) {
      const int length = memo.LineLength(line);
      const int left = std::min(memo.ColumnToCaretPos({block.Left, line}), length);
      const int right = std::min(memo.ColumnToCaretPos({block.Right, line}), length);
      if (left >= right)
        continue;
      const int lineStart = memo.CaretPosToStrPos({0, line});
      FRanges.push_back({lineStart + left + 1, lineStart + right});
    }
    return;
  }
  TSearchRange range{1, memo.TextLength()};
  if (selected)
    range = {memo.SelStart() + 1, memo.SelStart() + memo.SelLength()};
  // The caret can only narrow the range, so a search from the cursor stays inside the selection.
  // If the caret lies beyond it, the range ends up with its start after its end, and SearchScope
  // skips it.
  if (!Flags().testFlag(ftEntireScope)) {
    const int caret = memo.CaretStrPos();
    if (Backward)
      range.EndPos = std::min(range.EndPos, BackwardEndAtCaret(caret, *this));
    else
      range.StartPos = std::max(range.StartPos, caret + 1);
  }
  FRanges.push_back(range);
}

bool TSyntFindDialog::SearchScope(bool All)
{
  if (!FControl)
    return false;
  TCustomSyntaxMemo& memo = *FControl;
  const bool backward = Flags().testFlag(ftBackward);
  BuildScope(backward);
  bool prompt = Flags().testFlag(ftPromtOnReplace);
  // Copies, because answering All in the replace prompt changes both, and the new values must
  // carry over to the remaining ranges.
  bool all = All;
  bool result = false;
  FCancelled = false;
  // One group around all the ranges, so that the replacements made in them are undone together.
  memo.Lines().BeginUndoGroup();
  const int count = int(FRanges.size());
  for (int k = 0; k < count && !FCancelled && !BudgetExceeded(); ++k) {
    FCurrentRange = backward ? count - 1 - k : k;
    // Read only when its turn comes, since replacements in earlier ranges may have shifted it.
    const TSearchRange range = FRanges[size_t(FCurrentRange)];
    if (range.StartPos > range.EndPos)
      continue;
    if (SearchRange(range.StartPos, range.EndPos, prompt, all, backward)) {
      result = true;
      // A single find or replace ends at the first range that had one.
      if (!all)
        break;
    }
  }
  memo.Lines().EndUndoGroup();
  FRanges.clear();
  FCurrentRange = -1;
  return result;
}

void TSyntFindDialog::Execute()
{
  if (!FControl)
    return;
  const int result = ShowDialog();
  if (result == mrOk || result == kSearchAll) {
    const bool found = SearchScope(result == kSearchAll);
    if (BudgetExceeded())
      ReportBudgetExceeded();
    else if (!found && !FCancelled)
      DoNotFound();
  }
  // Tested again because the editor may have been detached while the form was open.
  if (FControl && FFocusOnFound && FControl->isEnabled() && FControl->isVisible())
    FControl->setFocus();
}

TSyntFindForm* TSyntFindDialog::CreateDialog()
{
  return new TSyntFindForm(TSyntFindForm::fkFind, FControl ? FControl->window() : nullptr);
}

void TSyntFindDialog::SetupDialog(TSyntFindForm& Form)
{
  TBaseFindDialog::SetupDialog(Form);
  if (!FControl)
    return;
  TCustomSyntaxMemo& memo = *FControl;
  const TLineBreakFormat format = memo.Lines().LineBreakFormat();
  // Ctrl+Enter must insert the break this text uses, or a search over several lines would not
  // match.
  Form.SetLineBreak(format == lbUnix ? QStringLiteral("\n") : format == lbMac ? QStringLiteral("\r") : QStringLiteral("\r\n"));
  if (!FAutoFill)
    return;
  TSearchOptions options = Form.Options();
  if (memo.HaveSelection()) {
    Form.SetSearchText(memo.SelText());
    options |= ftSelectedText | ftEntireScope;
  } else {
    options &= ~TSearchOptions(ftSelectedText);
    const TPoint caret = memo.CaretPos();
    if (caret.Y < memo.LineCount()) {
      const QString line = memo.Lines().Get(caret.Y);
      int x = std::min<int>(caret.X, int(line.size()));
      // A caret right behind a word still picks that word: in "foo bar" with the caret at 3, x
      // steps back to 2 and the loops below widen it to "foo".
      if (x < line.size() && !memo.IsWordChar(line[x]) && x > 0)
        --x;
      if (x < line.size() && memo.IsWordChar(line[x])) {
        int from = x, to = x;
        while (from > 0 && memo.IsWordChar(line[from - 1]))
          --from;
        while (to < line.size() && memo.IsWordChar(line[to]))
          ++to;
        Form.SetSearchText(line.mid(from, to - from));
      }
    }
  }
  Form.SetOptions(options);
}

// -- TSyntReplaceDialog

TSyntReplaceDialog::TSyntReplaceDialog(TComponent* owner)
  : TSyntFindDialog(owner), FReplacePrompt(QStringLiteral("Replace this occurence of '%s'?"))
{
}

TSyntFindForm* TSyntReplaceDialog::CreateDialog()
{
  return new TSyntFindForm(TSyntFindForm::fkReplace, Control() ? Control()->window() : nullptr);
}

void TSyntReplaceDialog::SetupDialog(TSyntFindForm& Form)
{
  TSyntFindDialog::SetupDialog(Form);
  Form.SetReplaceHistory(FReplaceHistory);
  Form.SetReplaceWith(FReplaceText);
}

void TSyntReplaceDialog::ReadDialog(TSyntFindForm& Form)
{
  TSyntFindDialog::ReadDialog(Form);
  FReplaceText = Form.ReplaceWith();
  AddToHistory(FReplaceText, FReplaceHistory);
}

// Places the prompt above the match, or below its line when there is no room: with a match at y
// 50, a line height of 16 and a box 120 high on a screen starting at 0, top goes from -70 to 66.
// The "+ 1" is needed because QRect's bottom() and right() are the last pixels inside. The left
// edge is clamped last, so it stays visible when the box is wider than the screen.
QPoint TSyntReplaceDialog::PromptPosition(QPoint Match, int LineHeight, QSize Box, const QRect& Screen)
{
  int top = Match.y() - Box.height();
  if (top - Screen.top() < 1)
    top = Match.y() + LineHeight;
  top = std::max(top, Screen.top());
  if (top + Box.height() > Screen.bottom() + 1)
    top = Screen.bottom() + 1 - Box.height();
  int left = Match.x();
  if (left + Box.width() > Screen.right() + 1)
    left = Screen.right() + 1 - Box.width();
  left = std::max(left, Screen.left());
  return {left, top};
}

int TSyntReplaceDialog::PromptReplace(const QString& Text, int Start)
{
  TMessageRequest request{Text, DefaultCaption(mtConfirmation), mtConfirmation, mbYes | mbNo | mbCancel | mbAll};
  TCustomSyntaxMemo* memo = Control();
  std::unique_ptr<QMessageBox> box = CreateMessageBox(request, memo);
  QScreen* screen = memo ? memo->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // The size must be settled first, as both placements are computed from it.
  box->adjustSize();
  if (memo && FAutoPosPrompt) {
    const TPoint caret = memo->StrPosToCaretPos(Start);
    const QPoint match = memo->viewport()->mapToGlobal(memo->CaretToClient(caret));
    const int lineHeight = memo->Layout().SubLineHeight(caret.Y, 0);
    box->move(PromptPosition(match, lineHeight, box->size(), area));
  } else {
    box->move(area.center() - QPoint(box->width() / 2, box->height() / 2));
  }
  box->exec();
  return MessageBoxResult(*box);
}

// Moves the ranges still to be searched after an edit at Start (1-based) that changed the length
// by Delta. If 3 characters at 10 become 5, a range 20 to 30 becomes 22 to 32, and one that ends
// at 8 stays. A shrinking edit never pulls a bound before Start. The current range is skipped
// because SearchRange tracks it in its own variables.
void TSyntReplaceDialog::ShiftRanges(int Start, int Delta)
{
  Q_ASSERT(FCurrentRange >= 0 && FCurrentRange < int(FRanges.size()));
  for (int i = 0; i < int(FRanges.size()); ++i) {
    if (i == FCurrentRange)
      continue;
    TSearchRange& r = FRanges[size_t(i)];
    if (r.StartPos > Start)
      r.StartPos = std::max(Start, r.StartPos + Delta);
    if (r.EndPos > Start)
      r.EndPos = std::max(Start, r.EndPos + Delta);
  }
}

bool TSyntReplaceDialog::ReplaceMatch(int Start, int Length, int& NewLength)
{
  TCustomSyntaxMemo& memo = *Control();
  TSyntMemoStrings& lines = memo.Lines();
  const QString with = ReplacementFor(lines.TextView(), Start, Length);
  // Refuse before changing anything: a replacement the editor would take
  // only half of (the deletion but not the insertion) must not start.
  if (!memo.CanDelete(Start, Length) || !memo.CanInsert(Start))
    return false;
  const int before = lines.TextLength();
  if (!memo.ReplaceText(Start, Length, with))
    return false;
  // Measured from the growth of the text, not from the size of with, so that it reflects what the
  // editor really stored: 3 characters replaced while the text grows from 100 to 102 give 5.
  NewLength = Length + lines.TextLength() - before;
  return true;
}

QString TSyntReplaceDialog::ReplacementFor(const TTextView& Text, int Start, int Length)
{
  QString with = FReplaceText;
  if (OnReplaceText)
    OnReplaceText(this, Text.Mid(Start, Length), with);
  // The template is expanded after the handler has run, so a handler may return a template too.
  // Substitute is given no match position and relies on the engine's latest match, so no other
  // search may run in between.
  if (Flags().testFlag(ftRegularExpr) && Flags().testFlag(ftReplaceTemplate) && RegExpr())
    with = RegExpr()->Substitute(Text, with);
  return with;
}

// Returns -1 when the span cannot be replaced as one edit, and the caller then replaces match by
// match; otherwise the number of replacements, which may be 0. Nothing in the text has changed
// when -1 comes from the checks before ReplaceText.
int TSyntReplaceDialog::ReplaceSpan(int Start, int End, int& Counted)
{
  TCustomSyntaxMemo& memo = *Control();
  TSyntMemoStrings& lines = memo.Lines();
  const int limit = lines.UndoLimit();
  if (limit <= 0 || memo.ReadOnly())
    return -1;
  const TTextView text = lines.TextView();
  const int codePage = EditorCodePage(memo);
  // The matches on the text as it is; replaced text is never searched
  // again, so they are the ones the replacements one by one would meet.
  struct TPiece { int Start, Length; QString With; };
  std::vector<TPiece> pieces;
  int s = Start;
  while (s <= End) {
    int ms = s, me = End;
    if (!FindInString(text, ms, me, codePage, false))
      break;
    if (DoFind(ms, me))
      pieces.push_back({ms - 1, me - ms, ReplacementFor(text, ms - 1, me - ms)});
    s = me + (me == ms ? 1 : 0);
  }
  Counted = int(pieces.size());
  if (pieces.empty())
    return 0;
  const int first = pieces.front().Start, last = pieces.back().Start + pieces.back().Length;
  // The text between the matches is rewritten too, so the whole span must be deletable, not just
  // the matches.
  if (!memo.CanDelete(first, last - first) || !memo.CanInsert(first))
    return -1;
  QString span;
  int at = first;
  // Text between matches is copied unchanged. Replacing "1" with "XY" in "a1b1c" gives first 1,
  // last 4 and the span "XYbXY"; the text grows by 2, and the caret lands at 6, behind the last
  // replacement.
  for (const TPiece& piece : pieces) {
    span += text.Mid(at, piece.Start - at);
    span += piece.With;
    at = piece.Start + piece.Length;
  }
  const int before = lines.TextLength();
  if (!memo.ReplaceText(first, last - first, span))
    return -1;
  const int delta = lines.TextLength() - before;
  ShiftRanges(first + 1, delta);
  memo.SetCaretStrPos(last + delta);
  return Counted;
}

bool TSyntReplaceDialog::SearchRange(int Start, int End, bool& Prompt, bool& All, bool Backward)
{
  if (FindText().isEmpty() || !Control())
    return false;
  TCustomSyntaxMemo& memo = *Control();
  // More replacements than the undo store keeps records would leave an
  // undo that restores only the last of them: such a replace-all is one
  // edit of the span from the first match to the last, one record.
  if (!Prompt && All && !Backward && memo.Lines().UndoLimit() > 0) {
    // The trial count below runs real searches, so the last match position is saved and put back
    // before the actual replacing starts.
    const int guard = LastMatchPos();
    int matches = 0;
    // Counting stops at the undo limit, as it only matters whether the limit is reached. DoFind is
    // not asked here, so matches it would reject are counted as well.
    for (int s = Start; s <= End && matches < memo.Lines().UndoLimit(); ++matches) {
      int ms = s, me = End;
      if (!FindInString(memo.Lines().TextView(), ms, me, EditorCodePage(memo), false))
        break;
      s = me + (me == ms ? 1 : 0);
    }
    SetLastMatchPos(guard);
    if (matches >= memo.Lines().UndoLimit()) {
      int counted = 0;
      int result;
      {
        TUpdateScope update(memo);
        result = ReplaceSpan(Start, End, counted);
      }
      if (result >= 0)
        return counted > 0;
      SetLastMatchPos(guard);
    }
  }
  TKeepSelectionScope keep(memo, KeepSelection() && memo.HaveSelection());
  // Opened at once, or with prompts at the first replacement, so the
  // prompts show the text as it is; closed on every way out.
  std::optional<TUpdateScope<TCustomSyntaxMemo>> update;
  if (!Prompt)
    update.emplace(memo);
  const int codePage = EditorCodePage(memo);
  int counted = 0;
  int caretAfter = -1;
  bool replaced = false;
  bool refused = false;
  while (Start <= End) {
    int ms = Start, me = End;
    // The view is fetched anew for each search, because the previous replacement may have changed
    // the text.
    if (!FindInString(memo.Lines().TextView(), ms, me, codePage, Backward))
      break;
    const int length = me - ms;
    // A match counts when it is accepted and not declined in the prompt.
    bool replace = DoFind(ms, me);
    if (replace) {
      if (Prompt) {
        ShowMatch(ms - 1, me - 1, Backward);
        const int answer = PromptReplace(FormatFindMessage(ReplacePrompt(), FindText()), ms - 1);
        if (answer == mrCancel) {
          FCancelled = true;
          break;
        }
        // Both are references, so the answer also holds for the ranges SearchScope has yet to
        // visit.
        if (answer == mrAll) {
          Prompt = false;
          All = true;
        }
        replace = answer != mrNo;
      }
      counted += replace ? 1 : 0;
    }
    if (replace) {
      if (!update)
        update.emplace(memo);
      int newLength = 0;
      if (!ReplaceMatch(ms - 1, length, newLength)) {
        refused = true;
        // Stops the remaining ranges and keeps the caller from reporting "not found" on top of the
        // refusal.
        FCancelled = true;
        break;
      }
      replaced = true;
      ShiftRanges(ms, newLength - length);
      if (Backward) {
        End = ms - 1;
      } else {
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not replaced again. For 3 characters at 10 replaced by 5 in a range ending at 30, Start
        // becomes 15, End 32 and caretAfter 14, the same spot counted from 0.
        Start = ms + newLength + (length == 0 ? 1 : 0);
        End += newLength - length;
        caretAfter = ms - 1 + newLength;
      }
    } else if (Backward) {
      End = ms - 1;
    } else {
      Start = ms + 1;
    }
    // A declined match does not count, so a single replace goes on to offer the next one.
    if (!All && counted > 0)
      break;
  }
  if (replaced)
    memo.SetCaretStrPos(Backward ? Start - 1 : caretAfter);
  // Closed before the message below, so that the editor is not held in an update while a modal box
  // is open.
  update.reset();
  if (refused)
    MessageDlg(QStringLiteral("The text is read-only here; the replacement was refused."), mtError, mbOK);
  return counted > 0;
}

} // namespace zn
