// The list popup of formatted display items: sorting, measuring, the
// column widths over the rows in view, the rows' heights and the popup's
// size; rows are drawn by the formatted text renderer.
#include "editor/znSyntMemoHints.h"
#include "services/znPopupCtrl.h"
#include "text/znWideStringList.h"
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace zn {

namespace {

// Rows whose display text carries formatting codes, drawn by the formatted
// text renderer; plain rows as the list draws them.
class TFormattedRowDelegate : public QStyledItemDelegate
{
public:
  // The list is the parent, so it deletes the delegate; setItemDelegate does not take ownership.
  // The popup is held by reference and must live as long as rows can be painted.
  explicit TFormattedRowDelegate(TFormattedSyntMemoPopupList& popup)
    : QStyledItemDelegate(popup.List()), FPopup(popup)
  {
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // DrawsFormatted is true only with both Measure and Draw set, so those two are called
    // unchecked below; DrawRow is optional and tested on its own.
    if (!FPopup.DrawsFormatted()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    const QRect r = option.rect.adjusted(1, 1, -1, -1);
    const QString text = index.data(Qt::DisplayRole).toString();
    const TFormattedHintRenderer& render = FormattedHintRenderer();
    const int height = render.Measure(text, option.font, FPopup.RowProps()).height();
    // The text is centred in the row by its measured height: in a row 20 pixels high, r is 18
    // high, and a text of 14 starts 2 pixels below r's top.
    const QRect line(r.left(), r.top() + (r.height() - height) / 2, r.width(), height);
    // The clip and the pen set for this row must not reach the next one, which is painted with the
    // same painter.
    painter->save();
    painter->setClipRect(option.rect);
    if (selected)
      painter->setPen(pal.highlightedText().color());
    // DrawRow gets the shared widths from RecalcColumns, so columns line up from row to row; Draw
    // knows only its own row.
    if (render.DrawRow)
      render.DrawRow(*painter, text, option.font, FPopup.RowProps(), line, FPopup.ColumnSpace(),
                     FPopup.ColumnWidths(), selected);
    else
      render.Draw(*painter, text, option.font, FPopup.RowProps(), line);
    painter->restore();
  }

private:
  TFormattedSyntMemoPopupList& FPopup;
};

// The kinds of formatting codes in text: a code runs from a single
// backslash to the next one and is named by its first letter; "\\" is a
// literal backslash.
void ScanCodes(const QString& text, bool& columns, bool& heights)
{
  // The flags are only ever raised, so one pair can be passed through many texts and collects what
  // all of them use.
  const qsizetype n = text.size();
  for (qsizetype i = text.indexOf(u'\\'); i >= 0 && i + 1 < n; i = text.indexOf(u'\\', i)) {
    if (text[i + 1] == u'\\') {
      i += 2;
      continue;
    }
    // Codes are matched whatever their case, so t and T both count as a column code.
    const char16_t letter = text[i + 1].toUpper().unicode();
    columns = columns || letter == u'T';
    heights = heights || letter == u'I' || letter == u'S' || letter == u'X';
    const qsizetype close = text.indexOf(u'\\', i + 1);
    // A code that is never closed still counts, since its letter was noted above; nothing after it
    // can open another.
    if (close < 0)
      return;
    // Scanning resumes behind the closing backslash, so that it is not taken for an opening one.
    // In x\T20\y the code opens at 1 and closes at 5, and the scan goes on at 6.
    i = close + 1;
  }
}

} // namespace

TFormattedSyntMemoPopupList::TFormattedSyntMemoPopupList(TComponent* owner) : TSyntMemoPopupList(owner)
{
  SetSizable(true);
  List()->setItemDelegate(new TFormattedRowDelegate(*this));
}

TFormattedSyntMemoPopupList::~TFormattedSyntMemoPopupList() = default;

void TFormattedSyntMemoPopupList::SetSortType(TAutoCompleteSort value)
{
  if (value == FSortType)
    return;
  FSortType = value;
  // Nothing is sorted here; the next PrepareList sees the flag. Sorting works on the item lists in
  // place, so going back to asNone keeps the order they have by then.
  FSortChanged = true;
}

void TFormattedSyntMemoPopupList::SetColumnSpace(int value)
{
  if (value == FColumnSpace)
    return;
  FColumnSpace = value;
  // The space is an argument of MeasureColumns, so the cached columns no longer hold.
  DropMeasures();
}

void TFormattedSyntMemoPopupList::SetBgColor(const QColor& value)
{
  FBgColor = value;
  QPalette pal = List()->palette();
  // An invalid colour stands for no own colour and brings back the style's standard background.
  pal.setColor(QPalette::Base, value.isValid() ? value : List()->style()->standardPalette().color(QPalette::Base));
  List()->setPalette(pal);
}

QFont TFormattedSyntMemoPopupList::Font() const { return List()->font(); }

void TFormattedSyntMemoPopupList::SetFont(const QFont& value)
{
  List()->setFont(value);
  // The caches are dropped only if the font really differs from the one they were measured with.
  CheckMeasures();
}

void TFormattedSyntMemoPopupList::SetStyles(TStylesCollection* value)
{
  FRowProps.Styles = value;
  // There is no test for an equal pointer, so setting the same collection again also forces a new
  // measuring.
  DropMeasures();
}

void TFormattedSyntMemoPopupList::SetImages(const std::vector<QImage>* value)
{
  FRowProps.Images = value;
  DropMeasures();
}

void TFormattedSyntMemoPopupList::SetFormatted(bool value)
{
  if (value != FFormatted) {
    FFormatted = value;
    DropMeasures();
  }
}

void TFormattedSyntMemoPopupList::SetWithColumns(bool value)
{
  if (value != FWithColumns) {
    FWithColumns = value;
    DropMeasures();
  }
}

bool TFormattedSyntMemoPopupList::DrawsFormatted() const
{
  const TFormattedHintRenderer& r = FormattedHintRenderer();
  // Measuring and drawing go together: with one of the two hooks unset, rows are treated as plain
  // text everywhere.
  return FFormatted && r.Measure && r.Draw;
}

bool TFormattedSyntMemoPopupList::ListChanged() const
{
  // The prepared lists are shared copies taken by PrepareItems. A write to FItems or FDisplayItems
  // detaches it from its copy, so lost sharing reveals a change without comparing strings. A
  // detach that changed nothing costs just one needless preparation.
  return FSortChanged || FPreparedSort != FSortType || !FPreparedItems.isSharedWith(FItems)
      || !FPreparedDisplay.isSharedWith(FDisplayItems) || FPreparedItems.size() != FItems.size()
      || FPreparedDisplay.size() != FDisplayItems.size();
}

const QString& TFormattedSyntMemoPopupList::DisplayOf(int item) const
{
  // There may be fewer display items than items; an item beyond them shows its own text.
  return item < FDisplayItems.size() ? FDisplayItems.at(item) : FItems.at(item);
}

QString TFormattedSyntMemoPopupList::RowText(int row) const
{
  // FVisible may be older than FItems, so a row whose item has gone yields an empty text instead
  // of an index out of range.
  if (row < 0 || size_t(row) >= FVisible.size() || FVisible[size_t(row)] >= FItems.size())
    return QString();
  return DisplayOf(FVisible[size_t(row)]);
}

void TFormattedSyntMemoPopupList::DropMeasures()
{
  // The four caches are indexed by item, not by row, so a changed filter keeps them valid. A width
  // or height of -1 means not measured yet.
  const size_t n = size_t(FItems.size());
  FMeasuredFont = List()->font();
  FMeasuredFormatted = DrawsFormatted();
  FWidths.assign(n, -1);
  FHeights.assign(n, -1);
  FItemColumns.assign(n, {});
  FItemColumnsDone.assign(n, 0);
}

void TFormattedSyntMemoPopupList::CheckMeasures()
{
  // Catches what no setter here reports: a font set directly on the list, renderer hooks set or
  // removed later, and items added or taken away.
  if (FMeasuredFont != List()->font() || FMeasuredFormatted != DrawsFormatted()
      || FWidths.size() != size_t(FItems.size()))
    DropMeasures();
}

bool TFormattedSyntMemoPopupList::PrepareItems()
{
  if (!ListChanged())
    return false;
  if (FSortType != asNone)
    SortAutoCompleteItems(FSortType, FItems, FDisplayItems, OnSortItems ? [this](TWideStringList& keys) {
      OnSortItems(this, keys);
    } : std::function<void(TWideStringList&)>());
  FSortChanged = false;
  FPreparedSort = FSortType;
  // The copies are taken after the sort, because sorting writes to the lists; copies taken before
  // it would lose their sharing and every call would find a change.
  FPreparedItems = FItems;
  FPreparedDisplay = FDisplayItems;
  FAnyColumnCodes = false;
  FAnyHeightCodes = false;
  // Stops as soon as both kinds are found, since further texts can add nothing.
  for (int i = 0; i < FItems.size() && !(FAnyColumnCodes && FAnyHeightCodes); ++i)
    ScanCodes(DisplayOf(i), FAnyColumnCodes, FAnyHeightCodes);
  DropMeasures();
  FColumnWidths.clear();
  // The old rows point at items by their position before the sort.
  FVisible.clear();
  // Comes last, when the sorted lists, the code flags and the emptied caches already agree with
  // each other.
  ItemsChanged();
  return true;
}

bool TFormattedSyntMemoPopupList::ApplyFilter()
{
  // Without a filter, row and item numbers are equal. Other code must still go through FVisible:
  // with rows {0, 2}, row 1 shows item 2.
  FVisible.resize(size_t(FItems.size()));
  for (size_t i = 0; i < FVisible.size(); ++i)
    FVisible[i] = int(i);
  return true;
}

const std::vector<int>& TFormattedSyntMemoPopupList::ItemColumns(int item)
{
  // A separate flag is needed because an item without columns has an empty result, which would
  // look unmeasured each time. The caller must have checked that MeasureColumns is set, as
  // RecalcColumns does.
  if (!FItemColumnsDone[size_t(item)]) {
    FItemColumns[size_t(item)] =
      FormattedHintRenderer().MeasureColumns(DisplayOf(item), List()->font(), FRowProps, FColumnSpace);
    FItemColumnsDone[size_t(item)] = 1;
  }
  return FItemColumns[size_t(item)];
}

void TFormattedSyntMemoPopupList::RecalcColumns()
{
  // Stays empty when columns are off or cannot be measured, which also clears widths left from
  // before.
  std::vector<int> widths;
  // Without any column code no row has columns to line up.
  if (FWithColumns && FAnyColumnCodes && DrawsFormatted() && FormattedHintRenderer().MeasureColumns)
    for (const int i : FVisible) {
      const std::vector<int>& own = ItemColumns(i);
      if (own.size() > widths.size())
        widths.resize(own.size(), 0);
      // Each column gets its widest cell among the visible rows: {40, 10} and {25, 30, 5} give
      // {40, 30, 5}.
      for (size_t k = 0; k < own.size(); ++k)
        widths[k] = std::max(widths[k], own[k]);
    }
  if (widths != FColumnWidths) {
    FColumnWidths = std::move(widths);
    List()->viewport()->update();
  }
}

int TFormattedSyntMemoPopupList::RowTextWidth(int item)
{
  // A reference into the cache, so the assignment below also stores the result for later calls.
  int& width = FWidths[size_t(item)];
  if (width < 0) {
    const QString& text = DisplayOf(item);
    const QFont& font = List()->font();
    width = DrawsFormatted() ? FormattedHintRenderer().Measure(text, font, FRowProps).width()
                             : QFontMetrics(font).horizontalAdvance(text);
  }
  return width;
}

int TFormattedSyntMemoPopupList::EstimatedWidth(int rows)
{
  // Rows laid out in columns are as wide as the columns together.
  if (!FColumnWidths.empty()) {
    int total = 0;
    for (const int w : FColumnWidths)
      total += w;
    return total;
  }
  // Measuring formatted text for a long list would be slow, so only the first rows and one more
  // are measured: with 10 rows and 5000 items, at most 11 texts.
  int width = 0;
  for (int row = 0; row < rows && size_t(row) < FVisible.size(); ++row)
    width = std::max(width, RowTextWidth(FVisible[size_t(row)]));
  // The texts are not all measured: the one with the most characters
  // stands for the rest.
  int longest = -1;
  qsizetype longestSize = -1;
  // Starting from -1 lets even an empty text be chosen; among equally long texts the first one
  // wins.
  for (const int i : FVisible)
    if (const qsizetype n = DisplayOf(i).size(); n > longestSize) {
      longestSize = n;
      longest = i;
    }
  if (longest >= 0)
    width = std::max(width, RowTextWidth(longest));
  return width;
}

int TFormattedSyntMemoPopupList::ItemLineHeight(int item) const
{
  // Fills the cache although the method is const. Measure is called unchecked, so callers first
  // make sure that DrawsFormatted holds and that the cache has one entry for each item.
  int& height = FHeights[size_t(item)];
  if (height < 0)
    height = std::max(FormattedHintRenderer().Measure(DisplayOf(item), List()->font(), FRowProps).height(), 1);
  return height;
}

int TFormattedSyntMemoPopupList::LineHeight() const
{
  const QFont& font = List()->font();
  int height = QFontMetrics(font).height();
  // The first visible row stands for all here; rows that differ are handled by RowHeightAt. The
  // size test guards against a cache older than the items.
  if (DrawsFormatted() && !FVisible.empty() && FHeights.size() == size_t(FItems.size()))
    height = std::max(height, ItemLineHeight(FVisible.front()));
  return height;
}

bool TFormattedSyntMemoPopupList::VariableHeights() const
{
  // Only the codes noted by ScanCodes as affecting height make it worth measuring each row;
  // otherwise one height serves all.
  return !FFixedItemHeight && FAnyHeightCodes && DrawsFormatted();
}

int TFormattedSyntMemoPopupList::RowHeight() const
{
  // The 2 pixels are the inset of 1 above and 1 below that the delegate leaves when painting.
  return FFixedItemHeight ? FItemHeight : LineHeight() + 2;
}

int TFormattedSyntMemoPopupList::RowHeightAt(int row) const
{
  if (!VariableHeights() || row < 0 || size_t(row) >= FVisible.size()
      || FHeights.size() != size_t(FItems.size()))
    return RowHeight();
  // Unlike in LineHeight, the font's height is no lower limit here, so a row of small text may be
  // lower than a plain one.
  return ItemLineHeight(FVisible[size_t(row)]) + 2;
}

bool TFormattedSyntMemoPopupList::PrepareList()
{
  // The order matters: preparing may reorder the items, the filter then picks rows from the new
  // order, and the column widths are taken over just those rows.
  const bool changed = PrepareItems();
  TznPopupListBox* list = List();
  if (FItems.isEmpty()) {
    FVisible.clear();
    list->SetRows(0, {}, false);
    return false;
  }
  CheckMeasures();
  // Kept to find out below whether the filter gives other rows than the last time.
  std::vector<int> before = std::move(FVisible);
  if (!ApplyFilter()) {
    // The rows stand for the visible items, also when there are none.
    FVisible.clear();
    if (list->count() > 0)
      list->SetRows(0, {}, false);
    return false;
  }
  RecalcColumns();
  list->SetRowHeight(RowHeight());
  // Heights are handed over as a function, so a row is measured when its height is first asked
  // for.
  if (VariableHeights())
    list->SetRowHeights([this](int row) { return RowHeightAt(row); });
  else
    list->SetRowHeights({});
  // A call that finds the same items in the same rows leaves the list box as it is.
  if (changed || FVisible != before || list->count() != int(FVisible.size()))
    list->SetRows(int(FVisible.size()), [this](int row) { return RowText(row); }, true);
  Q_ASSERT(list->count() == int(FVisible.size()));
  return true;
}

QSize TFormattedSyntMemoPopupList::GetPreferredSize(int LargestWidth)
{
  if (!PrepareList())
    return QSize(0, 0);
  TznPopupListBox* list = List();
  const int count = int(FVisible.size());
  const int rowHeight = list->RowHeight();
  // With a fixed size only the frame is taken off and no text is measured. Whole rows are kept if
  // asked for: 100 pixels at 18 a row become 90, and a height below one row becomes one row.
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
  // Both limits are at least 50, so a tiny LargestWidth cannot win: 420 with a limit of 300 gives
  // 300, while a limit of 30 gives 50.
  width = std::min(std::max(width, 50), std::max(LargestWidth, 50));
  int height = 0;
  if (FFixedItemHeight)
    height = rows * FItemHeight;
  else
    for (int row = 0; row < rows; ++row)
      height += list->RowHeightAt(row);
  // Reached when no row is to be shown, so that the popup still has some height.
  if (height < 1)
    height = FItemHeight;
  return QSize(width, height + 2);
}

void TFormattedSyntMemoPopupList::AcceptItem()
{
  // The handler gets the row in the list, not the item number; without a current row nothing is
  // accepted.
  const int row = List()->currentRow();
  if (OnAcceptListItem && row >= 0)
    OnAcceptListItem(this, row);
}

} // namespace zn
