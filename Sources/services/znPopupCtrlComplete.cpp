// The completion list: the word before the caret filters the items; typing
// refilters through the caret notice, a separator or Enter accepts and the
// accepted item replaces the whole word.
#include "editor/znCmdConst.h"
#include "regex/znZRegExpr.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoHints.h"
#include "services/znPopupCtrl.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <QKeyEvent>
#include "text/znWideStringList.h"
#include <QScrollBar>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

namespace zn {

namespace {

// Rows whose display text carries formatting codes, drawn by the formatted
// text renderer; plain rows as the list draws them.
class TFormattedRowDelegate : public QStyledItemDelegate
{
public:
  explicit TFormattedRowDelegate(TAutoCompletePopup& popup) : QStyledItemDelegate(popup.List()), FPopup(popup) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (!FPopup.DrawsFormatted()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    const QString text = index.data(Qt::DisplayRole).toString();
    const QSize size = FormattedHintRenderer().Measure(text, option.font, FPopup.RowProps());
    painter->save();
    painter->setClipRect(option.rect);
    FormattedHintRenderer().Draw(*painter, text, option.font, FPopup.RowProps(),
                                 QRect(r.left(), r.top() + (r.height() - size.height()) / 2, r.width(), size.height()));
    painter->restore();
  }

private:
  TAutoCompletePopup& FPopup;
};

} // namespace

bool TAutoCompletePopup::DrawsFormatted() const
{
  const TFormattedHintRenderer& r = FormattedHintRenderer();
  return FOptions.testFlag(aoFormatted) && r.Measure && r.Draw;
}

TAutoCompletePopup::TAutoCompletePopup(TComponent* owner) : TSyntMemoPopupList(owner)
{
  SetCommandID(smAutoComplete);
  SetSizable(true);
  List()->setItemDelegate(new TFormattedRowDelegate(*this));
  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(500);
  connect(FTimer, &QTimer::timeout, this, [this] {
    QString filter;
    if (!IsShown() && FilterString(filter))
      ShowList();
  });
}

TAutoCompletePopup::~TAutoCompletePopup() = default;

// Opens the list for the remembered start position.
bool TAutoCompletePopup::ShowList()
{
  if (OnGetAutoCompleteList)
    OnGetAutoCompleteList(this, FStartPos, FItems, FDisplayItems);
  FSteps.clear();
  PopupAt(FStartPos);
  return IsShown();
}

void TAutoCompletePopup::SetFilterType(TAutoCompleteFilter value)
{
  if (value == FFilterType)
    return;
  FFilterType = value;
  UpdatePosition();
}

void TAutoCompletePopup::SetSortType(TAutoCompleteSort value)
{
  if (value == FSortType)
    return;
  FSortType = value;
  FSortChanged = true;
}

void TAutoCompletePopup::SetStartExpr(const QString& value)
{
  if (value.isEmpty()) {
    FStartExpr.reset();
    FStartExprText.clear();
    return;
  }
  auto expr = std::make_unique<TznRegExpr>(value);
  expr->Compile();
  FStartExpr = std::move(expr);
  FStartExprText = value;
}

bool TAutoCompletePopup::IsWordChar(QChar c) const
{
  bool word = zn::IsWordChar(c.unicode());
  if (OnCheckChar)
    OnCheckChar(const_cast<TAutoCompletePopup*>(this), c, word);
  return word;
}

TPoint TAutoCompletePopup::WordStart(TPoint P) const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->LineCount() == 0)
    return TPoint{};
  if (P.Y >= 0 && P.Y < memo->LineCount()) {
    const QString line = memo->Lines().Get(P.Y);
    if (P.X <= line.size())
      while (P.X > 0 && IsWordChar(line[P.X - 1]))
        --P.X;
  }
  if (OnDefineStartPos)
    OnDefineStartPos(const_cast<TAutoCompletePopup*>(this), P);
  return P;
}

bool TAutoCompletePopup::FilterString(QString& filter) const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const TPoint caret = memo ? memo->CaretPos() : TPoint{};
  if (!memo || caret.Y != FStartPos.Y || caret.X < FStartPos.X || caret.Y >= memo->LineCount()
      || FStartPos.X < 0)
    return false;
  const QString line = memo->Lines().Get(caret.Y);
  filter = FStartPos.X < line.size() ? line.mid(FStartPos.X, caret.X - FStartPos.X) : QString();
  bool valid = filter.size() == caret.X - FStartPos.X;
  for (qsizetype i = 0; valid && i < filter.size(); ++i)
    valid = IsWordChar(filter[i]);
  if (OnGetFilterString)
    OnGetFilterString(const_cast<TAutoCompletePopup*>(this), filter, valid);
  return valid;
}

bool TAutoCompletePopup::PrepareItems()
{
  if (!FSortChanged && FPreparedSort == FSortType && FPreparedItems.isSharedWith(FItems)
      && FPreparedDisplay.isSharedWith(FDisplayItems) && FPreparedItems.size() == FItems.size()
      && FPreparedDisplay.size() == FDisplayItems.size())
    return false;
  if (FSortType != asNone)
    SortAutoCompleteItems(FSortType, FItems, FDisplayItems, OnSortItems ? [this](TWideStringList& keys) {
      OnSortItems(this, keys);
    } : std::function<void(TWideStringList&)>());
  FSortChanged = false;
  FPreparedSort = FSortType;
  FPreparedItems = FItems;
  FPreparedDisplay = FDisplayItems;
  FLowered.assign(size_t(FItems.size()), QString());
  FLoweredDone.assign(size_t(FItems.size()), 0);
  FWidths.assign(size_t(FItems.size()), -1);
  FSteps.clear();
  FVisible.clear();
  return true;
}

const QString& TAutoCompletePopup::Compared(int item)
{
  if (FOptions & aoCaseSensitive)
    return FItems.at(item);
  // Lowered once per change of the items, when first compared.
  if (!FLoweredDone[size_t(item)]) {
    FLowered[size_t(item)] = FItems.at(item).toLower();
    FLoweredDone[size_t(item)] = 1;
  }
  return FLowered[size_t(item)];
}

const QString& TAutoCompletePopup::DisplayOf(int item) const
{
  return item < FDisplayItems.size() ? FDisplayItems.at(item) : FItems.at(item);
}

QString TAutoCompletePopup::RowText(int row) const
{
  if (row < 0 || size_t(row) >= FVisible.size() || FVisible[size_t(row)] >= FItems.size())
    return QString();
  return DisplayOf(FVisible[size_t(row)]);
}

void TAutoCompletePopup::FilterInto(const QString& filter, const std::vector<int>* from, std::vector<int>& out)
{
  out.clear();
  const auto take = [&](int i) {
    const QString& item = Compared(i);
    bool accept = AutoCompleteItemPasses(FFilterType, item, filter);
    if (OnFilter)
      OnFilter(this, item, i < FDisplayItems.size() ? FDisplayItems.at(i) : QString(), filter, accept);
    if (accept)
      out.push_back(i);
  };
  if (from)
    for (const int i : *from)
      take(i);
  else
    for (int i = 0; i < FItems.size(); ++i)
      take(i);
}

bool TAutoCompletePopup::ApplyFilter()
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
    FVisible = result;
    if (!OnFilter)
      FSteps.push_back(TFilterStep{filter, std::move(result)});
  }
  if (FVisible.empty() && !(FOptions & aoShowEmpty))
    return false;
  // The word is complete already.
  if ((FOptions & aoExactClose) && FVisible.size() == 1
      && FItems.at(FVisible.front()).compare(typed, Qt::CaseInsensitive) == 0)
    return false;
  return true;
}

int TAutoCompletePopup::RowTextWidth(int item)
{
  const QFont& font = List()->font();
  if (FMeasuredFont != font || FMeasuredFormatted != DrawsFormatted()) {
    FMeasuredFont = font;
    FMeasuredFormatted = DrawsFormatted();
    FWidths.assign(size_t(FItems.size()), -1);
  }
  int& width = FWidths[size_t(item)];
  if (width < 0) {
    const QString& text = DisplayOf(item);
    width = DrawsFormatted() ? FormattedHintRenderer().Measure(text, font, FRowProps).width()
                             : QFontMetrics(font).horizontalAdvance(text);
  }
  return width;
}

int TAutoCompletePopup::EstimatedWidth(int rows)
{
  int width = 0;
  for (int row = 0; row < rows && size_t(row) < FVisible.size(); ++row)
    width = std::max(width, RowTextWidth(FVisible[size_t(row)]));
  // The texts are not all measured: the one with the most characters
  // stands for the rest.
  int longest = -1;
  qsizetype longestSize = -1;
  for (const int i : FVisible)
    if (const qsizetype n = DisplayOf(i).size(); n > longestSize) {
      longestSize = n;
      longest = i;
    }
  if (longest >= 0)
    width = std::max(width, RowTextWidth(longest));
  return width;
}

int TAutoCompletePopup::LineHeight() const
{
  const QFont& font = List()->font();
  int height = QFontMetrics(font).height();
  if (DrawsFormatted() && !FVisible.empty())
    height = std::max(height, FormattedHintRenderer().Measure(DisplayOf(FVisible.front()), font, FRowProps).height());
  return height;
}

int TAutoCompletePopup::RowHeight() const
{
  return FFixedItemHeight ? FItemHeight : LineHeight() + 2;
}

QSize TAutoCompletePopup::GetPreferredSize(int LargestWidth)
{
  const bool changed = PrepareItems();
  if (FItems.isEmpty()) {
    FVisible.clear();
    List()->SetRows(0, {}, false);
    return QSize(0, 0);
  }
  std::vector<int> before = std::move(FVisible);
  TznPopupListBox* list = List();
  if (!ApplyFilter()) {
    // The rows stand for the visible items, also when there are none.
    FVisible.clear();
    if (list->count() > 0)
      list->SetRows(0, {}, false);
    return QSize(0, 0);
  }
  FilterString(FShownFilter);
  list->SetRowHeight(RowHeight());
  if (changed || FVisible != before || list->count() != int(FVisible.size()))
    list->SetRows(int(FVisible.size()), [this](int row) { return RowText(row); }, true);
  const int count = int(FVisible.size());
  Q_ASSERT(list->count() == count);
  const int rowHeight = list->RowHeight();
  if (!FAutoSize) {
    list->SetRowWidth(0);
    const int frame = 2 * Container()->frameWidth();
    int height = std::max(Height() - frame, 1);
    if (FIntegralHeight)
      height = std::max(rowHeight, height - height % rowHeight);
    return QSize(std::max(Width() - frame, 1), height);
  }
  const int rows = std::min(VisibleRows(), count);
  // The row's own padding on both sides; plain rows are drawn by the
  // style, with its text margins.
  int width = EstimatedWidth(rows) + 4;
  if (!DrawsFormatted())
    width += 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  list->SetRowWidth(FHorzScroll ? width : 0);
  if (count > rows)
    width += list->verticalScrollBar()->sizeHint().width();
  width = std::min(std::max(width, 50), std::max(LargestWidth, 50));
  const int height = rows < 1 ? FItemHeight : rows * rowHeight;
  return QSize(width, height + 2);
}

bool TAutoCompletePopup::Execute()
{
  FTimer->stop();
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->SelectMode() == msColumn)
    return false;
  FStartPos = WordStart(memo->CaretPos());
  if (memo->HaveSelection() && memo->SelStart() < memo->CaretPosToStrPos(FStartPos))
    return false;
  return ShowList();
}

bool TAutoCompletePopup::CaretMoved()
{
  if (IsShown() && !Closing()) {
    // The same filter text gives the same rows and the same place.
    QString filter;
    if (!FilterString(filter) || filter != FShownFilter || !FPreparedItems.isSharedWith(FItems))
      UpdatePosition();
  } else if (FTimer->isActive() && SyntMemo() && SyntMemo()->CaretStrPos() != FEnd)
    FTimer->stop();
  return false;
}

int TAutoCompletePopup::Delay() const { return FTimer->interval(); }

void TAutoCompletePopup::SetDelay(int ms) { FTimer->setInterval(std::max(ms, 0)); }

void TAutoCompletePopup::TextChanged(QObject*, int Pos, int Count, int)
{
  if (FTimer->isActive() && FOptions.testFlag(aoResetOnInput))
    FTimer->stop();
  TCustomSyntaxMemo* memo = SyntMemo();
  FEnd = Pos + Count;
  if (!memo || !FEnabled || Count <= 0)
    return;
  bool trigger = false;
  if (FStartExpr) {
    int at = FEnd + 1;
    trigger = FStartExpr->Match(memo->Lines().TextView(), at, true);
  } else {
    const int n = int(FStartString.size());
    trigger = n > 0 && FEnd >= n && Count <= n && memo->Lines().SubText(FEnd - n + 1, n) == FStartString;
  }
  if (!trigger)
    return;
  FStartPos = WordStart(memo->StrPosToCaretPos(FEnd));
  FTimer->start();
}

bool TAutoCompletePopup::EditorKey(QKeyEvent* key)
{
  const int k = key->key();
  if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || IsMoveKey(k))
    return TSyntMemoPopupList::EditorKey(key);
  const QString text = key->text();
  if (text.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  QChar c = text[0];
  const bool backspace = k == Qt::Key_Backspace || c == u'\b';
  if (c.unicode() < 32 && !backspace)
    return false;
  if (OnKeyPress) {
    OnKeyPress(this, c);
    if (c.isNull())
      return true;
  }
  // A separator completes the word and then reaches the editor itself.
  if (!backspace && !IsWordChar(c))
    CloseUp(List()->currentRow() >= 0);
  return false;
}

void TAutoCompletePopup::AcceptItem()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const int row = List()->currentRow();
  if (!memo || row < 0 || row >= int(FVisible.size()))
    return;
  if (OnAcceptListItem)
    OnAcceptListItem(this, row);
  memo->SetSelectMode(msNormal);
  QString item = FItems.value(FVisible[size_t(row)]);
  if (memo->LineCount() > 0 && FStartPos.Y < memo->LineCount()) {
    // The whole word: what was typed before the caret and the word
    // characters after it.
    const QString line = memo->Lines().Get(FStartPos.Y);
    int end = std::min<int>(memo->CaretPos().X, int(line.size()));
    while (end < line.size() && IsWordChar(line[end]))
      ++end;
    memo->SetSelection(memo->CaretPosToStrPos(FStartPos), std::max(end - FStartPos.X, 0));
  }
  if (OnBeforeComplete)
    OnBeforeComplete(this, item);
  memo->InsertText(item);
  if (OnAfterComplete)
    OnAfterComplete(this, item);
}

} // namespace zn
