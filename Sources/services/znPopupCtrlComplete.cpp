// The completion list: the word before the caret filters the items; typing
// refilters through the caret notice, a separator or Enter accepts and the
// accepted item replaces the whole word.
#include "editor/znCmdConst.h"
#include "regex/znZRegExpr.h"
#include "editor/znSyntMemo.h"
#include "services/znPopupCtrl.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <QKeyEvent>
#include "text/znWideStringList.h"
#include <QTimer>

namespace zn {

// Runs a completion list from its trigger to the replacement of the word. Inserted text that
// matches the start expression or start string remembers the word start and starts a delay timer,
// whose timeout opens the list; Execute opens it at once. The text between the word start and the
// caret is the filter, and it selects the item indexes that the list rows stand for. Caret moves
// refresh this filter, and accepting maps the current row back to its item, so the remembered
// start must stay valid from trigger to insertion.
TCustomAutoCompletePopup::TCustomAutoCompletePopup(TComponent* owner) : TFormattedSyntMemoPopupList(owner)
{
  SetCommandID(smAutoComplete);
  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(500);
  connect(FTimer, &QTimer::timeout, this, [this] {
    QString filter;
    // The caret may have moved during the delay, so the word is checked again before the list
    // opens.
    if (!IsShown() && FilterString(filter))
      ShowList();
  });
}

TCustomAutoCompletePopup::~TCustomAutoCompletePopup() = default;

void TCustomAutoCompletePopup::GetList()
{
  // The handler fills both lists for FStartPos, which must therefore be set before; without a
  // handler the lists stay as they are.
  if (OnGetAutoCompleteList)
    OnGetAutoCompleteList(this, FStartPos, Items(), DisplayItems());
}

void TCustomAutoCompletePopup::SetOptions(TAutoCompleteOptions v)
{
  FOptions = v;
  SetFormatted(v.testFlag(aoFormatted));
  SetWithColumns(v.testFlag(aoWithColumns));
}

// Opens the list for the remembered start position.
bool TCustomAutoCompletePopup::ShowList()
{
  GetList();
  // The steps hold indexes into the items, which GetList may just have replaced.
  FSteps.clear();
  PopupAt(FStartPos);
  // PopupAt may end without a visible list, so the result is read from the actual state.
  return IsShown();
}

void TCustomAutoCompletePopup::SetFilterType(TAutoCompleteFilter value)
{
  if (value == FFilterType)
    return;
  // The recorded steps need no clearing here: ApplyFilter sees that the filter type differs and
  // drops them.
  FFilterType = value;
  UpdatePosition();
}

void TCustomAutoCompletePopup::SetStartExpr(const QString& value)
{
  if (value.isEmpty()) {
    FStartExpr.reset();
    FStartExprText.clear();
    return;
  }
  auto expr = std::make_unique<TznRegExpr>(value);
  // Compiled before it is stored, so if this throws, the previous expression and its text remain
  // in use.
  expr->Compile();
  FStartExpr = std::move(expr);
  FStartExprText = value;
}

bool TCustomAutoCompletePopup::IsWordChar(QChar c) const
{
  // The zn:: prefix is needed: without it the name would find this method, which would then call
  // itself. OnCheckChar can overrule the default, and that affects the word start, the filter, the
  // separators and the replaced range alike.
  bool word = zn::IsWordChar(c.unicode());
  if (OnCheckChar)
    OnCheckChar(const_cast<TCustomAutoCompletePopup*>(this), c, word);
  return word;
}

TPoint TCustomAutoCompletePopup::WordStart(TPoint P) const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->LineCount() == 0)
    return TPoint{};
  if (P.Y >= 0 && P.Y < memo->LineCount()) {
    const QString line = memo->Lines().Get(P.Y);
    // A caret beyond the line's end is left where it is. Otherwise it moves left over word
    // characters: in "foo.bar" with X = 6 it stops at 4 if the dot is not one.
    if (P.X <= line.size())
      while (P.X > 0 && IsWordChar(line[P.X - 1]))
        --P.X;
  }
  // The handler runs last and can move the start found by the scan.
  if (OnDefineStartPos)
    OnDefineStartPos(const_cast<TCustomAutoCompletePopup*>(this), P);
  return P;
}

bool TCustomAutoCompletePopup::FilterString(QString& filter) const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const TPoint caret = memo ? memo->CaretPos() : TPoint{};
  // The caret must be on the start's line and not before it; these failures return with filter
  // untouched and without asking OnGetFilterString.
  if (!memo || caret.Y != FStartPos.Y || caret.X < FStartPos.X || caret.Y >= memo->LineCount()
      || FStartPos.X < 0)
    return false;
  const QString line = memo->Lines().Get(caret.Y);
  filter = FStartPos.X < line.size() ? line.mid(FStartPos.X, caret.X - FStartPos.X) : QString();
  // A caret past the line's end makes the text too short: start 4, caret 7 and a line of 5
  // characters give one character instead of 3, so the filter is not valid.
  bool valid = filter.size() == caret.X - FStartPos.X;
  for (qsizetype i = 0; valid && i < filter.size(); ++i)
    valid = IsWordChar(filter[i]);
  if (OnGetFilterString)
    OnGetFilterString(const_cast<TCustomAutoCompletePopup*>(this), filter, valid);
  return valid;
}

// Compared indexes both arrays by item without a range check, so they must be resized whenever the
// items change.
void TCustomAutoCompletePopup::ItemsChanged()
{
  const size_t n = size_t(Items().size());
  FLowered.assign(n, QString());
  FLoweredDone.assign(n, 0);
  FSteps.clear();
}

const QString& TCustomAutoCompletePopup::Compared(int item)
{
  // ApplyFilter lowers the filter under the same option, so both sides of the comparison are
  // prepared alike.
  if (FOptions & aoCaseSensitive)
    return Items().at(item);
  // Lowered once per change of the items, when first compared.
  if (!FLoweredDone[size_t(item)]) {
    FLowered[size_t(item)] = Items().at(item).toLower();
    FLoweredDone[size_t(item)] = 1;
  }
  return FLowered[size_t(item)];
}

bool TCustomAutoCompletePopup::FilterItem(int item, const QString& filter)
{
  const QString& compared = Compared(item);
  bool accept = AutoCompleteItemPasses(FFilterType, compared, filter);
  // The handler sees the built-in verdict and can reverse it. An item without a display text
  // passes an empty string.
  if (OnFilter)
    OnFilter(this, compared, item < DisplayItems().size() ? DisplayItems().at(item) : QString(), filter, accept);
  return accept;
}

// A null from scans all the items; otherwise just the listed indexes are tested. The order is kept
// in both cases. Since out is cleared first, it must not be the vector from points to.
void TCustomAutoCompletePopup::FilterInto(const QString& filter, const std::vector<int>* from, std::vector<int>& out)
{
  out.clear();
  const auto take = [&](int i) {
    if (FilterItem(i, filter))
      out.push_back(i);
  };
  if (from)
    for (const int i : *from)
      take(i);
  else
    for (int i = 0; i < Items().size(); ++i)
      take(i);
}

// FSteps is a stack in which each filter extends the one below it. Typing "a", "ab", "abc" leaves
// three steps; going back to "ab" pops the last and reuses the stored rows without testing an
// item.
bool TCustomAutoCompletePopup::ApplyFilter()
{
  QString typed;
  if (!FilterString(typed)) {
    FVisible.clear();
    return false;
  }
  const bool caseSensitive = FOptions & aoCaseSensitive;
  const QString filter = caseSensitive ? typed : typed.toLower();
  // Every filter kind lets through only items that passed each prefix of
  // the filter, so a longer filter needs to look at the last result only.
  if (OnFilter || FStepsOptions != FOptions || FStepsFilterType != FFilterType)
    FSteps.clear();
  FStepsOptions = FOptions;
  FStepsFilterType = FFilterType;
  while (!FSteps.empty() && !filter.startsWith(FSteps.back().Filter))
    FSteps.pop_back();
  if (!FSteps.empty() && FSteps.back().Filter == filter) {
    FVisible = FSteps.back().Visible;
  } else {
    std::vector<int> result;
    FilterInto(filter, FSteps.empty() || FFilterType == afNone ? nullptr : &FSteps.back().Visible, result);
    // Copied before the push below moves the vector away.
    FVisible = result;
    if (!OnFilter)
      FSteps.push_back(TFilterStep{filter, std::move(result)});
  }
  if (FVisible.empty() && !(FOptions & aoShowEmpty))
    return false;
  // The word is complete already.
  if ((FOptions & aoExactClose) && FVisible.size() == 1
      && Items().at(FVisible.front()).compare(typed, Qt::CaseInsensitive) == 0)
    return false;
  // Stored as typed, not lowered, because CaretMoved compares it with the raw text from
  // FilterString.
  FShownFilter = typed;
  return true;
}

bool TCustomAutoCompletePopup::Execute()
{
  // Stops a pending delayed opening, since the list is being requested now.
  FTimer->stop();
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->SelectMode() == msColumn)
    return false;
  FStartPos = WordStart(memo->CaretPos());
  // A selection that begins before the word start reaches beyond the word to be completed, so no
  // list is opened.
  if (memo->HaveSelection() && memo->SelStart() < memo->CaretPosToStrPos(FStartPos))
    return false;
  return ShowList();
}

bool TCustomAutoCompletePopup::CaretMoved()
{
  if (IsShown() && !Closing()) {
    // The same filter text gives the same rows and the same place.
    QString filter;
    // A filter that is no longer valid also leads to UpdatePosition, as when the caret leaves the
    // word.
    if (!FilterString(filter) || filter != FShownFilter || ListChanged())
      UpdatePosition();
  } else if (FTimer->isActive() && SyntMemo() && SyntMemo()->CaretStrPos() != FEnd)
    FTimer->stop();
  return false;
}

int TCustomAutoCompletePopup::Delay() const { return FTimer->interval(); }

void TCustomAutoCompletePopup::SetDelay(int ms) { FTimer->setInterval(std::max(ms, 0)); }

void TCustomAutoCompletePopup::TextChanged(QObject*, int Pos, int Count, int)
{
  if (FTimer->isActive() && FOptions.testFlag(aoResetOnInput))
    FTimer->stop();
  TCustomSyntaxMemo* memo = SyntMemo();
  // Remembered even when nothing triggers; while the timer runs, CaretMoved cancels it if the
  // caret is anywhere but at this position.
  FEnd = Pos + Count;
  if (!memo || !FEnabled || Count <= 0)
    return;
  bool trigger = false;
  if (FStartExpr) {
    int at = FEnd + 1;
    trigger = FStartExpr->Match(memo->Lines().TextView(), at, true);
  } else {
    const int n = int(FStartString.size());
    // The text ending at FEnd must equal the start string: with n = 2 and FEnd = 10 it reads two
    // characters from 9. An insertion longer than the start string, such as a pasted block, does
    // not trigger.
    trigger = n > 0 && FEnd >= n && Count <= n && memo->Lines().SubText(FEnd - n + 1, n) == FStartString;
  }
  if (!trigger)
    return;
  FStartPos = WordStart(memo->StrPosToCaretPos(FEnd));
  // Starting a running timer begins its interval again, so the delay counts from the latest
  // trigger.
  FTimer->start();
}

bool TCustomAutoCompletePopup::EditorKey(QKeyEvent* key)
{
  const int k = key->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || IsMoveKey(k))
    return TSyntMemoPopupList::EditorKey(key);
  const QString text = key->text();
  if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  QChar c = text[0];
  const bool backspace = k == Qt::Key_Backspace || c == u'\b';
  // Backspace is let through although it is a control character, so OnKeyPress sees it; others,
  // such as Tab, end here.
  if (c.unicode() < 32 && !backspace)
    return false;
  if (OnKeyPress) {
    OnKeyPress(this, c);
    // A handler that clears the character consumes the key, and neither the list nor the editor
    // acts on it further.
    if (c.isNull())
      return true;
  }
  // A separator completes the word and then reaches the editor itself.
  if (!backspace && !IsWordChar(c))
    CloseUp(List()->currentRow() >= 0);
  return false;
}

void TCustomAutoCompletePopup::AcceptItem()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const int row = List()->currentRow();
  if (!memo || row < 0 || row >= int(FVisible.size()))
    return;
  TFormattedSyntMemoPopupList::AcceptItem();
  memo->SetSelectMode(msNormal);
  // Rows are positions in FVisible, not item indexes. With FVisible = {2, 5}, row 1 means item 5.
  QString item = Items().value(FVisible[size_t(row)]);
  if (memo->LineCount() > 0 && FStartPos.Y < memo->LineCount()) {
    // The whole word: what was typed before the caret and the word
    // characters after it.
    const QString line = memo->Lines().Get(FStartPos.Y);
    // Starts at the caret, limited to the line's length, and runs over the rest of the word: in
    // "foo.bar" with start 4 and caret 5 it ends at 7, so three characters are selected.
    int end = std::min<int>(memo->CaretPos().X, int(line.size()));
    while (end < line.size() && IsWordChar(line[end]))
      ++end;
    memo->SetSelection(memo->CaretPosToStrPos(FStartPos), std::max(end - FStartPos.X, 0));
  }
  // Called with the old word selected but not yet replaced.
  if (OnBeforeComplete)
    OnBeforeComplete(this, item);
  memo->InsertText(item);
  if (OnAfterComplete)
    OnAfterComplete(this, item);
}

} // namespace zn
