// The completion list: the word before the caret filters the items; typing
// refilters through the caret notice, a separator or Enter accepts and the
// accepted item replaces the whole word.
#include "editor/znCmdConst.h"
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoHints.h"
#include "services/znPopupCtrl.h"
#include "text/znMemoStrings.h"
#include "text/znUnicode.h"
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

namespace zn {

bool AutoCompleteItemPasses(TAutoCompleteFilter type, QStringView item, QStringView filter)
{
  if (filter.isEmpty())
    return true;
  switch (type) {
  case afNone:
    return true;
  case afCmpStart:
    return item.startsWith(filter);
  case afCmpSubStr:
    return item.contains(filter);
  case afCharSeq: {
    // Each character after the place where the previous one was found.
    qsizetype at = 0;
    for (const QChar c : filter) {
      at = item.indexOf(c, at);
      if (at < 0)
        return false;
      ++at;
    }
    return true;
  }
  }
  return false;
}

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
    const QRect r = option.rect.adjusted(2, 0, -2, 0);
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

// Opens the list for the remembered start position.
bool TAutoCompletePopup::ShowList()
{
  if (OnGetAutoCompleteList)
    OnGetAutoCompleteList(this, FStartPos, FItems, FDisplayItems);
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
  if (!memo || memo->LineCount() == 0 || P.Y < 0 || P.Y >= memo->LineCount())
    return TPoint{};
  const QString line = memo->Lines().Get(P.Y);
  if (P.X <= line.size())
    while (P.X > 0 && IsWordChar(line[P.X - 1]))
      --P.X;
  return P;
}

bool TAutoCompletePopup::FilterString(QString& filter) const
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const TPoint caret = memo ? memo->CaretPos() : TPoint{};
  if (!memo || caret.Y != FStartPos.Y || caret.X < FStartPos.X || caret.Y >= memo->LineCount())
    return false;
  filter = memo->Lines().Get(caret.Y).mid(FStartPos.X, caret.X - FStartPos.X);
  if (filter.size() != caret.X - FStartPos.X)
    return false;
  for (const QChar c : filter)
    if (!IsWordChar(c))
      return false;
  return true;
}

bool TAutoCompletePopup::ApplyFilter()
{
  FVisible.clear();
  QString typed;
  if (!FilterString(typed))
    return false;
  const bool caseSensitive = FOptions & aoCaseSensitive;
  const QString filter = caseSensitive ? typed : typed.toLower();
  for (int i = 0; i < FItems.size(); ++i)
    if (AutoCompleteItemPasses(FFilterType, caseSensitive ? FItems.at(i) : FItems.at(i).toLower(), filter))
      FVisible.push_back(i);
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
  if (!FMeasuredItems.isSharedWith(FItems) || !FMeasuredDisplay.isSharedWith(FDisplayItems)
      || FMeasuredItems.size() != FItems.size() || FMeasuredDisplay.size() != FDisplayItems.size()
      || FMeasuredFont != font || FMeasuredFormatted != DrawsFormatted()) {
    FMeasuredItems = FItems;
    FMeasuredDisplay = FDisplayItems;
    FMeasuredFont = font;
    FMeasuredFormatted = DrawsFormatted();
    FWidths.assign(size_t(FItems.size()), -1);
  }
  int& width = FWidths[size_t(item)];
  if (width < 0) {
    const QString& text = item < FDisplayItems.size() ? FDisplayItems.at(item) : FItems.at(item);
    width = DrawsFormatted() ? FormattedHintRenderer().Measure(text, font, FRowProps).width()
                             : QFontMetrics(font).horizontalAdvance(text);
  }
  return width;
}

QSize TAutoCompletePopup::GetPreferredSize(int LargestWidth)
{
  const std::vector<int> before = FVisible;
  if (FItems.isEmpty() || !ApplyFilter())
    return QSize(0, 0);
  QListWidget* list = List();
  if (FVisible != before || list->count() != int(FVisible.size())) {
    list->clear();
    for (const int i : FVisible)
      list->addItem(i < FDisplayItems.size() ? FDisplayItems.at(i) : FItems.at(i));
    list->setCurrentRow(FVisible.empty() ? -1 : 0);
  }
  const int rows = std::min(VisibleRows(), int(FVisible.size()));
  int width = 0;
  for (const int i : FVisible)
    width = std::max(width, RowTextWidth(i));
  // The row's own padding on both sides.
  width += 4 + 2 * (List()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  if (int(FVisible.size()) > rows)
    width += list->verticalScrollBar()->sizeHint().width();
  width = std::min(std::max(width, 50), std::max(LargestWidth, 50));
  const int height = rows < 1 ? kItemHeight : rows * kItemHeight;
  return QSize(width, height + 2);
}

bool TAutoCompletePopup::Execute()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  if (!memo || memo->SelectMode() == msColumn)
    return false;
  FStartPos = WordStart(memo->CaretPos());
  FTimer->stop();
  if (memo->HaveSelection() && memo->SelStart() < memo->CaretPosToStrPos(FStartPos))
    return false;
  return ShowList();
}

bool TAutoCompletePopup::CaretMoved()
{
  if (IsShown() && !Closing())
    UpdatePosition();
  else if (FTimer->isActive() && SyntMemo() && SyntMemo()->CaretStrPos() != FEnd)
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
  const int n = int(FStartString.size());
  if (!memo || Count <= 0 || n == 0 || FEnd < n || Count > n)
    return;
  if (memo->Lines().SubText(FEnd - n + 1, n) != FStartString)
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
  const bool character = !text.isEmpty() && text[0].unicode() >= 32
                         && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // A separator completes the word and then reaches the editor itself.
  if (character && !IsWordChar(text[0]))
    CloseUp(List()->currentRow() >= 0);
  return false;
}

void TAutoCompletePopup::AcceptItem()
{
  TCustomSyntaxMemo* memo = SyntMemo();
  const int row = List()->currentRow();
  if (!memo || row < 0 || row >= int(FVisible.size()))
    return;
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
