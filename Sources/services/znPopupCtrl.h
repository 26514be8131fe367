#pragma once
// Popups beside an editor's caret that take keystrokes while the editor
// keeps the keyboard focus: the framework (TPopupControl), its binding to
// an editor command (TSyntMemoPopup), list popups (TSyntMemoPopupList), the
// code-template list (TTemplatePopup) and the character grid
// (TznSelCharPopup).
//
// While a popup is shown, event filters on the editor (and its viewport),
// on the inner control and on the editor's window route the keys: the
// subclass decides which keys go to the inner control, Enter accepts,
// Escape, a click elsewhere, the wheel or the loss of focus close. The
// container is a frameless tool window that never takes the focus.
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoPlugins.h"
#include "platform/znPersistent.h"
#include "services/znPopupCtrlExpand.h"
#include <QFlags>
#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QKeyEvent;

namespace zn {

class TCustomSyntaxMemo;
class TSyntAnalyzer;
class TCodeTemplate;
class TCodeTemplates;
class TPopupControl;
class TznRegExpr;

enum TLayoutSide : uint8_t { lsLeft, lsTop, lsRight, lsBottom };

// Limits of a popup's size; 0 means no limit.
struct TPopupConstraints
{
  int MinWidth = 0;
  int MaxWidth = 0;
  int MinHeight = 0;
  int MaxHeight = 0;
};

// Places a popup beside anchor (screen coordinates) on side, flipping to
// the opposite side when it does not fit the monitor that holds the
// anchor's top-left corner (screen when none does). preferred answers the
// size wanted for a largest width. Answers false (and leaves out alone)
// when the size has no area.
bool PlacePopupAround(const QRect& anchor, const std::vector<QRect>& monitors, const QSize& screen,
                      TLayoutSide side, int minMaxWidth, const TPopupConstraints& constraints,
                      const std::function<QSize(int LargestWidth)>& preferred, QRect& out);

// Where an extra control of a popup stands in the container.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// An extra control inside a popup's container: a label ("QLabel"), a
// panel ("QFrame"), a status bar ("QStatusBar") or a tool bar
// ("QToolBar"), created from its class name and owned by the item.
class TznControlItem : public TCollectionItem
{
  Q_OBJECT

public:
  Q_INVOKABLE explicit TznControlItem(zn::TCollection* collection = nullptr);
  ~TznControlItem() override;

  const QString& ControlClass() const { return FControlClass; }
  // Creates the control of that class in place of the current one; an
  // empty name removes it. A name that is not registered raises "Popup
  // control class %s is not registered" and leaves the item without a
  // control.
  void SetControlClass(const QString& value);
  QWidget* Control() const { return FControl.get(); }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  // A click on the control closes the popup without accepting.
  bool CloseOnClick() const { return FCloseOnClick; }
  void SetCloseOnClick(bool v) { FCloseOnClick = v; }
  // The class name and the alignment ("QLabel (Bottom)"), "[None]"
  // without a control.
  QString DisplayName() const override;

private:
  QString FControlClass;
  std::unique_ptr<QWidget> FControl;
  TAlign FAlign = alNone;
  bool FCloseOnClick = true;
};

class TznControlCollection : public TCollection
{
  Q_OBJECT

public:
  explicit TznControlCollection(TPopupControl& owner);
  TznControlItem* Items(int index) const { return ItemAs<TznControlItem>(index); }
  TznControlItem* Add() { return static_cast<TznControlItem*>(TCollection::Add()); }
  TPopupControl& Popup() const { return FPopup; }
  // The item whose control is widget or holds it, null when none.
  TznControlItem* ItemOf(const QWidget* widget) const;

protected:
  void Update(TCollectionItem* item) override;

private:
  TPopupControl& FPopup;
};

// The container window: a thin border (a wider one that the user can drag
// when Sizable), no caption, never activated. Its extra controls stand on
// their sides around the inner control.
class TznPopupContainer : public QFrame
{
public:
  TznPopupContainer();

  bool Sizable() const { return FSizable; }
  void SetSizable(bool value);
  // The controls it holds: the inner control and the extra controls
  // around it (either may be null).
  void SetContent(const TznControlCollection* controls, QWidget* inner);
  // Lays out the extra controls and the inner control again.
  void Arrange();
  // Called after the user resized the container.
  std::function<void()> OnUserResize;
  static constexpr int kSizingFrame = 4;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  // The edges a point of the sizing frame drags: 1 right, 2 bottom.
  int EdgesAt(const QPoint& point) const;

  const TznControlCollection* FControls = nullptr;
  QWidget* FInner = nullptr;
  bool FSizable = false;
  int FDragEdges = 0;
  QPoint FDragStart;
  QSize FDragSize;
};

// A hint window beside a shown popup.
class TznToolHint : public QWidget
{
public:
  explicit TznToolHint(TPopupControl& owner);

  bool Active() const { return FActive; }
  void SetActive(bool value);
  const QString& Text() const { return FText; }
  void SetText(const QString& value);
  TLayoutSide LayoutSide() const { return FLayoutSide; }
  void SetLayoutSide(TLayoutSide value);
  // Text written in the formatted text renderer's codes, drawn with these
  // styles and pictures (plain text when no renderer is installed).
  bool Formatted() const { return FProps.Formated; }
  void SetFormatted(bool value);
  void SetStyles(TStylesCollection* value) { FProps.Styles = value; }
  void SetImages(const std::vector<QImage>* value) { FProps.Images = value; }
  int MinMaxWidth() const { return FMinMaxWidth; }
  TPopupConstraints Constraints;

  // Shows the hint beside the owner's container, or hides it (inactive,
  // no text or owner hidden).
  void UpdatePlacement();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QSize TextSize(int largestWidth) const;
  bool DrawsFormatted() const;

  TPopupControl& FOwner;
  THintProps FProps;
  QString FText;
  bool FActive = false;
  TLayoutSide FLayoutSide = lsRight;
  int FMinMaxWidth = 150;
};

class TPopupControl : public TSyntMemoPlugin
{
  Q_OBJECT

public:
  using TNotifyEvent = std::function<void(TPopupControl* Sender)>;
  using TCloseUpEvent = std::function<void(TPopupControl* Sender, bool& Accept)>;
  using TCanShowEvent = std::function<void(TPopupControl* Sender, bool& DoShow)>;
  using TAdjustPosEvent = std::function<void(const QRect& AroundRect, QRect& PopupRect)>;

  explicit TPopupControl(TComponent* owner = nullptr);
  ~TPopupControl() override;

  // Shows the popup beside anchor (screen coordinates), or places it again
  // when it is shown already.
  void Popup(const QRect& anchor);
  void CloseUp(bool Accept);
  void UpdatePosition();
  bool IsShown() const;
  // Binding another editor closes the popup first.
  void SetSyntMemo(TCustomSyntaxMemo* value) override;

  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  int Height() const { return FHeight; }
  void SetHeight(int v) { FHeight = v; }
  TLayoutSide LayoutSide() const { return FLayoutSide; }
  void SetLayoutSide(TLayoutSide v) { FLayoutSide = v; }
  int MinMaxWidth() const { return FMinMaxWidth; }
  void SetMinMaxWidth(int v) { FMinMaxWidth = v; }
  TPopupConstraints Constraints;

  // True only while CloseUp runs.
  bool Closing() const { return FClosing; }
  TznPopupContainer* Container() const { return FContainer.get(); }
  TznToolHint* ToolHint() const { return FToolHint.get(); }
  TznControlCollection* Controls() const { return FControls.get(); }
  // Lays the container out again after a change of the extra controls.
  void ControlsChanged();
  // The container drops a shadow where the window system draws one; a
  // change re-creates the container's window (closing the popup).
  bool Shadow() const { return FShadow; }
  void SetShadow(bool value);
  // The container has a frame the user can drag to resize the popup
  // (which then keeps that size as Width and Height).
  bool Sizable() const { return FContainer->Sizable(); }
  void SetSizable(bool value);
  QWidget* InnerControl() const { return FInner; }
  QRect AnchorRect() const { return FAnchor; }

  TNotifyEvent OnShow;
  TNotifyEvent OnChange;
  TCloseUpEvent OnCloseUp;
  TCanShowEvent OnCanShow;
  TAdjustPosEvent OnAdjustPopupPos;

  // The monitors placement works with (tests replace them).
  std::function<std::vector<QRect>()> Monitors;

  // Placement around an anchor (screen coordinates); false: no room.
  virtual bool PlaceAround(const QRect& anchor, QRect& popupRect);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The size of the inner control for the largest width offered; the base
  // answers Width and Height.
  virtual QSize GetPreferredSize(int LargestWidth);
  virtual void DoShow();
  // The class's action on closing.
  virtual void DoCloseUp(bool Accept);
  virtual void DoChange();
  // A key pressed in the editor while shown; true consumes it. The base
  // closes on Escape.
  virtual bool EditorKey(QKeyEvent* key);
  // The wheel over the editor; true consumes it. The base closes.
  virtual bool EditorWheel(QWheelEvent* wheel);
  // An event of the inner control (or its viewport), before it handles it;
  // true consumes it.
  virtual bool InnerEvent(QObject* watched, QEvent* event);
  // The inner control, a child of the container, set once by subclasses.
  void SetInnerControl(QWidget* inner);
  // Sends a key event to the inner control as if it had been typed there.
  void ForwardKey(QKeyEvent* key);
  // Page Up, Page Down, End, Home, Up and Down: the keys that move in a
  // list or grid instead of the editor's caret.
  static bool IsMoveKey(int key);
  // Runs DoChange after the current event.
  void PostChange();

private:
  void Hook(bool on);
  bool WatchesEditor(QObject* watched) const;
  bool InsidePopup(QObject* watched) const;

  // The space the visible extra controls take beside the inner control.
  QSize ExtraControlsSize() const;

  std::unique_ptr<TznPopupContainer> FContainer;
  std::unique_ptr<TznToolHint> FToolHint;
  std::unique_ptr<TznControlCollection> FControls;
  bool FShadow = true;
  QWidget* FInner = nullptr;
  // The windows the filters sit on; set exactly while shown.
  QPointer<QWidget> FHookedEditor;
  QPointer<QWidget> FHookedViewport;
  QPointer<QWidget> FHookedWindow;
  QPointer<QObject> FClickWatcher;
  QRect FAnchor;
  bool FClosing = false;
  int FWidth = 200;
  int FHeight = 200;
  TLayoutSide FLayoutSide = lsBottom;
  int FMinMaxWidth = 150;
};

// The rows of a list popup: a row count and a function that answers a
// row's text, so that a long list costs no widget or item per row.
class TznPopupListModel : public QAbstractListModel
{
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : FCount; }
  QVariant data(const QModelIndex& index, int role) const override;
  // Replaces every row.
  void SetRows(int count, std::function<QString(int Row)> text);

private:
  int FCount = 0;
  std::function<QString(int)> FText;
};

// The list box of a list popup. Its rows are all as high as RowHeight.
class TznPopupListBox : public QListView
{
  Q_OBJECT

public:
  TznPopupListBox();

  int count() const { return FModel.rowCount(); }
  int currentRow() const;
  // -1 clears the current row.
  void setCurrentRow(int row);
  QString RowText(int row) const;
  // A row's text the way list widgets hand it out: list->item(i)->text().
  struct TRow
  {
    QString Text;
    bool Valid = false;
    QString text() const { return Text; }
    const TRow* operator->() const { return this; }
    explicit operator bool() const { return Valid; }
  };
  TRow item(int row) const { return TRow{RowText(row), row >= 0 && row < count()}; }
  TRow currentItem() const { return item(currentRow()); }
  int RowAt(const QPoint& point) const { return indexAt(point).row(); }
  // Replaces the rows; the first becomes current when select is set and
  // there is one.
  void SetRows(int count, std::function<QString(int Row)> text, bool select);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int value);
  // Rows of their own heights (heightOf answers a row's), or all
  // RowHeight high when heightOf is empty.
  void SetRowHeights(std::function<int(int Row)> heightOf);
  bool UniformRows() const { return !FRowHeightOf; }
  int RowHeightAt(int row) const { return FRowHeightOf ? FRowHeightOf(row) : FRowHeight; }
  // How wide the rows are for scrolling: 0 lets them be as wide as the
  // view (no horizontal scrolling).
  int RowWidth() const { return FRowWidth; }
  void SetRowWidth(int value);
  int TopRow() const;
  void SetTopRow(int row);

signals:
  void currentRowChanged(int row);

private:
  TznPopupListModel FModel;
  std::function<int(int)> FRowHeightOf;
  int FRowHeight = 15;
  int FRowWidth = 0;
};

// A popup that answers one editor command.
class TSyntMemoPopup : public TPopupControl, public ICommandHandler
{
  Q_OBJECT

public:
  explicit TSyntMemoPopup(TComponent* owner = nullptr);

  int CommandID() const { return FCommandID; }
  void SetCommandID(int v) { FCommandID = v; }
  // Opens beside caret position P of the editor.
  void PopupAt(TPoint P);
  // The answer to the command; true: handled.
  virtual bool Execute();

  void ExecuteCommand(int Command, void* Data, bool& Handled) override;
  void AfterExecuteCommand(int, void*, bool&) override {}
  void IsCommandEnabled(int Command, void* Data, bool& Enabled) override;

private:
  int FCommandID = 0;
};

// A popup whose inner control is a list box.
class TSyntMemoPopupList : public TSyntMemoPopup
{
  Q_OBJECT

public:
  explicit TSyntMemoPopupList(TComponent* owner = nullptr);

  TznPopupListBox* List() const { return FList; }
  int DropDownCount() const { return FDropDownCount; }
  // 0 to 100 (0: 8 rows); raises "Invalid drop-down count" otherwise.
  void SetDropDownCount(int value);
  int VisibleRows() const { return FDropDownCount == 0 ? 8 : FDropDownCount; }
  bool OnlyDblClick() const { return FOnlyDblClick; }
  void SetOnlyDblClick(bool v) { FOnlyDblClick = v; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  static constexpr int kItemHeight = 15;

protected:
  virtual void AcceptItem() = 0;
  void DoCloseUp(bool Accept) override;
  bool EditorKey(QKeyEvent* key) override;
  bool EditorWheel(QWheelEvent* wheel) override;
  bool InnerEvent(QObject* watched, QEvent* event) override;

private:
  TznPopupListBox* FList;
  int FDropDownCount = 0;
  bool FOnlyDblClick = false;
  bool FAutoSelect = true;
};

enum TCodeTemplateOption : uint16_t {
  ctIncludeOwn = 1 << 0, ctIncludeLexer = 1 << 1, ctEnableSearch = 1 << 2, ctDisplayShortCut = 1 << 3,
  ctDisplayDesc = 1 << 4, ctDisablePopup = 1 << 5, ctRightDesc = 1 << 6, ctFiltered = 1 << 7,
  ctShowCodeHint = 1 << 8
};
Q_DECLARE_FLAGS(TCodeTemplateOptions, TCodeTemplateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCodeTemplateOptions)
enum TCodeTemplateSort : uint8_t { ctsNone, ctsName, ctsDescription };

class TTemplatePopup : public TSyntMemoPopupList
{
  Q_OBJECT

public:
  using TBeforeInsertEvent = std::function<void(TTemplatePopup* Sender, QString& Text, int& CaretPos)>;

  explicit TTemplatePopup(TComponent* owner = nullptr);
  ~TTemplatePopup() override;

  TCodeTemplates& Templates() const { return *FTemplates; }
  TCodeTemplateOptions Options() const { return FOptions; }
  void SetOptions(TCodeTemplateOptions v) { FOptions = v; }
  TSyntAnalyzer* ExternSource() const { return FExternSource.Get(); }
  void SetExternSource(TSyntAnalyzer* v) { FExternSource.Set(v); }
  TCodeTemplateSort SortType() const { return FSortType; }
  void SetSortType(TCodeTemplateSort v) { FSortType = v; }
  TBeforeInsertEvent OnBeforeInsertTemplate;

  bool Execute() override;
  // Inserts the template at the editor's caret, in place of the selection.
  void InsertTemplate(const TCodeTemplate& tmpl);
  const QString& TypedText() const { return FTyped; }
  // The template of the selected row, null when none.
  const TCodeTemplate* SelectedTemplate() const;

protected:
  QSize GetPreferredSize(int LargestWidth) override;
  bool EditorKey(QKeyEvent* key) override;
  void AcceptItem() override;
  void DoChange() override;
  // Milliseconds of a steady clock; tests advance it.
  virtual qint64 TickCount() const;

private:
  friend class TTemplateRowDelegate;
  TSyntAnalyzer* LexerAtCaret() const;
  // The templates on offer in list order (own, extern source, lexer).
  std::vector<TCodeTemplates*> Sources(bool withExtern) const;
  void FillList(const QString& filter);
  QString RowText(const TCodeTemplate& tmpl) const;
  void TypeAhead(QChar c);

  std::unique_ptr<TCodeTemplates> FTemplates;
  TComponentRef<TSyntAnalyzer> FExternSource;
  TCodeTemplateOptions FOptions = {ctIncludeOwn, ctIncludeLexer, ctEnableSearch, ctDisplayShortCut,
                                   ctDisplayDesc, ctShowCodeHint};
  TCodeTemplateSort FSortType = ctsNone;
  // The rows' templates, in row order.
  std::vector<QPointer<TCodeTemplate>> FRows;
  // Type-ahead: at most 32 characters, emptied after a 4000 ms pause.
  QString FTyped;
  qint64 FLastTyped = 0;
};

class TznCharGrid;

// The character a narrow code stands for in the system code page; where
// that page has no single-byte character for it (a multi-byte page), the
// character with that code point.
QString CharacterOfCode(int code);

// The grid of the 256 narrow characters.
class TznSelCharPopup : public TSyntMemoPopup
{
  Q_OBJECT

public:
  using TCanSelectEvent = std::function<void(TznSelCharPopup* Sender, int ACol, int ARow, bool& CanSelect)>;

  explicit TznSelCharPopup(TComponent* owner = nullptr);

  int CellWidth() const { return FCellWidth; }
  void SetCellWidth(int v) { FCellWidth = v; }
  int CellHeight() const { return FCellHeight; }
  void SetCellHeight(int v) { FCellHeight = v; }
  bool ShowCodeHint() const { return FShowCodeHint; }
  void SetShowCodeHint(bool v) { FShowCodeHint = v; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  TCanSelectEvent OnCanSelect;

  // 16 x current row + current column.
  int CurrentCode() const;
  // Moves to a cell when OnCanSelect allows it.
  void SelectCell(int col, int row);
  static constexpr int kGridLine = 1;

  bool Execute() override;

protected:
  QSize GetPreferredSize(int LargestWidth) override;
  bool EditorKey(QKeyEvent* key) override;
  bool InnerEvent(QObject* watched, QEvent* event) override;
  void DoCloseUp(bool Accept) override;
  void DoChange() override;

private:
  friend class TznCharGrid;
  TznCharGrid* FGrid;
  int FCellWidth = 16;
  int FCellHeight = 18;
  bool FShowCodeHint = true;
  bool FAutoSelect = true;
};

// A list popup whose rows show display items written in the formatted
// text renderer's codes (styles, pictures, columns), sortable and
// filterable. Row i shows display item i, or item i when there are fewer
// display items.
//
// Filtering keeps only a vector of the visible item indexes: no row costs
// a widget, rows are measured when they are shown (and the longest one for
// the width).
class TFormattedSyntMemoPopupList : public TSyntMemoPopupList
{
  Q_OBJECT

public:
  explicit TFormattedSyntMemoPopupList(TComponent* owner = nullptr);
  ~TFormattedSyntMemoPopupList() override;

  QStringList& Items() { return FItems; }
  QStringList& DisplayItems() { return FDisplayItems; }
  TAutoCompleteSort SortType() const { return FSortType; }
  void SetSortType(TAutoCompleteSort value);
  // The source indexes of the items in view, in row order.
  const std::vector<int>& VisibleItems() const { return FVisible; }

  // Rows: with FixedItemHeight every row is ItemHeight high, otherwise as
  // high as its rendered line + 2. With AutoSize the popup fits its rows;
  // otherwise it keeps Width and Height, with IntegralHeight cut to whole
  // rows.
  bool FixedItemHeight() const { return FFixedItemHeight; }
  void SetFixedItemHeight(bool v) { FFixedItemHeight = v; }
  int ItemHeight() const { return FItemHeight; }
  // At least 1.
  void SetItemHeight(int v) { FItemHeight = std::max(v, 1); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; }
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool v) { FIntegralHeight = v; }
  // With AutoSize, the list scrolls horizontally over the width of its
  // texts when the popup is narrower.
  bool HorzScroll() const { return FHorzScroll; }
  void SetHorzScroll(bool v) { FHorzScroll = v; }
  // The room after each column of the display items.
  int ColumnSpace() const { return FColumnSpace; }
  void SetColumnSpace(int value);
  // The height of the first row as the list draws it now.
  int RowHeight() const;
  // The height of row as the list draws it now.
  int RowHeightAt(int row) const;

  // The colour unselected rows are filled with and the font the rows are
  // drawn in; an invalid colour leaves the style's.
  QColor BgColor() const { return FBgColor; }
  void SetBgColor(const QColor& value);
  QFont Font() const;
  void SetFont(const QFont& value);

  // The display items are written in the formatted text renderer's codes
  // (while Formatted) and drawn with these styles and pictures; with
  // WithColumns their columns line up over the rows in view.
  void SetStyles(TStylesCollection* value);
  void SetImages(const std::vector<QImage>* value);
  bool DrawsFormatted() const;
  const THintProps& RowProps() const { return FRowProps; }
  // The widths of the columns (column space included) the rows in view
  // are laid out by; empty without columns.
  const std::vector<int>& ColumnWidths() const { return FColumnWidths; }
  // The text row shows.
  QString RowText(int row) const;

  // Sorts the key list (each key's object is its item index) instead of
  // the locale order.
  std::function<void(TFormattedSyntMemoPopupList* Sender, TWideStringList& Index)> OnSortItems;
  // The row accepted, before the word is replaced.
  std::function<void(TFormattedSyntMemoPopupList* Sender, int Item)> OnAcceptListItem;

protected:
  QSize GetPreferredSize(int LargestWidth) override;
  void AcceptItem() override;
  // Sorts and measures after a change of the lists, filters, and gives
  // the list box one row per visible item; false: nothing to show.
  virtual bool PrepareList();
  // Fills the visible list; false: nothing to show. The base shows every
  // item.
  virtual bool ApplyFilter();
  // After a change of Items, DisplayItems or SortType, before filtering.
  virtual void ItemsChanged() {}
  // The renderer's modes: the display items are formatted, their columns
  // line up.
  void SetFormatted(bool value);
  void SetWithColumns(bool value);
  bool WithColumns() const { return FWithColumns; }
  // Whether the lists changed since they were last prepared.
  bool ListChanged() const;
  const QString& DisplayOf(int item) const;
  // The item indexes in view, in row order. Invariant after every size
  // query: the list box has exactly one row per entry.
  std::vector<int> FVisible;

private:
  // Sorts and forgets what was measured when the items, the display items
  // or the sort changed since the last time; true then.
  bool PrepareItems();
  // The width of item's text, measured once per change of the lists or
  // the font.
  int RowTextWidth(int item);
  // The widest of the first rows and the longest visible text.
  int EstimatedWidth(int rows);
  // Drops what was measured when the font changed or the rows are now
  // drawn another way (a renderer was installed since).
  void CheckMeasures();
  // Forgets every measure (after a change of the font, the styles, the
  // pictures or the renderer's modes).
  void DropMeasures();
  // The column widths of item's text alone, measured once.
  const std::vector<int>& ItemColumns(int item);
  // Sizes the columns again over the visible items.
  void RecalcColumns();
  int ItemLineHeight(int item) const;
  int LineHeight() const;
  // Whether rows differ in height: formatted rows of variable height
  // whose items switch styles or show pictures.
  bool VariableHeights() const;

  QStringList FItems;
  QStringList FDisplayItems;
  // The lists as last prepared: while FPreparedItems and FPreparedDisplay
  // share the data of FItems and FDisplayItems, nothing was changed since,
  // and the measures belong to them (any change of a list detaches it from
  // its copy).
  QStringList FPreparedItems;
  QStringList FPreparedDisplay;
  TAutoCompleteSort FPreparedSort = asNone;
  bool FSortChanged = true;
  TAutoCompleteSort FSortType = asNone;
  QFont FMeasuredFont;
  bool FMeasuredFormatted = false;
  // Per item, -1 until measured.
  std::vector<int> FWidths;
  mutable std::vector<int> FHeights;
  std::vector<std::vector<int>> FItemColumns;
  std::vector<char> FItemColumnsDone;
  // Some display text holds a column code: only then are there columns
  // to line up; some holds a style, picture or external code: only then
  // can rows differ in height.
  bool FAnyColumnCodes = false;
  bool FAnyHeightCodes = false;
  bool FFixedItemHeight = false;
  int FItemHeight = 15;
  bool FAutoSize = false;
  bool FIntegralHeight = false;
  bool FHorzScroll = false;
  bool FFormatted = true;
  bool FWithColumns = true;
  int FColumnSpace = 8;
  // Sized over the visible items by the last filtering.
  std::vector<int> FColumnWidths;
  QColor FBgColor;
  THintProps FRowProps;
};

// The completion list for the word before the caret (command 700): its
// items filtered by what was typed since the word's start, accepting
// replaces the word. A caret move that leaves the filter text as it was
// does not touch the list.
class TCustomAutoCompletePopup : public TFormattedSyntMemoPopupList, public ICaretClient, public ITextChangeClient
{
  Q_OBJECT

public:
  using TGetListEvent =
    std::function<void(TCustomAutoCompletePopup* Sender, TPoint aPos, QStringList& List, QStringList& Display)>;
  using TItemEvent = std::function<void(TCustomAutoCompletePopup* Sender, QString& Item)>;

  ~TCustomAutoCompletePopup() override;

  TAutoCompleteOptions Options() const { return FOptions; }
  // aoFormatted and aoWithColumns set the renderer's modes.
  void SetOptions(TAutoCompleteOptions v);
  TAutoCompleteFilter FilterType() const { return FFilterType; }
  void SetFilterType(TAutoCompleteFilter value);
  TPoint StartPos() const { return FStartPos; }
  // Typing StartString opens the list by itself after Delay milliseconds,
  // unless the caret left the place in between.
  const QString& StartString() const { return FStartString; }
  void SetStartString(const QString& value) { FStartString = value; }
  // A regular expression that opens the list like StartString when it
  // matches backward from the end of a change (its elements are read
  // leftward from the last character typed: ">-" finds a typed "->");
  // empty: none. One that does
  // not compile raises ERegExprError with the engine's message and leaves
  // the expression as it was.
  const QString& StartExpr() const { return FStartExprText; }
  void SetStartExpr(const QString& value);
  // Automatic opening on triggers; the command works regardless.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  int Delay() const;
  void SetDelay(int ms);

  TGetListEvent OnGetAutoCompleteList;
  TItemEvent OnBeforeComplete;
  TItemEvent OnAfterComplete;
  // Decides about the characters a word is made of (a letter, a digit or
  // "_" unless it says otherwise).
  std::function<void(TCustomAutoCompletePopup* Sender, QChar C, bool& IsWord)> OnCheckChar;
  // May move the start of the word.
  std::function<void(TCustomAutoCompletePopup* Sender, TPoint& StartPos)> OnDefineStartPos;
  // Sees each typed character while the list is shown; a Key set to 0
  // swallows it.
  std::function<void(TCustomAutoCompletePopup* Sender, QChar& Key)> OnKeyPress;
  // Decides whether an item passes (the item and the filter in the case
  // they are compared in, the display item as it is or empty).
  std::function<void(TCustomAutoCompletePopup* Sender, const QString& Item, const QString& DisplayItem,
                     const QString& Filter, bool& Accept)>
    OnFilter;
  // May change the filter text or its validity.
  std::function<void(TCustomAutoCompletePopup* Sender, QString& Filter, bool& Accept)> OnGetFilterString;

  virtual bool IsWordChar(QChar c) const;

  bool Execute() override;
  bool CaretMoved() override;
  void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) override;

protected:
  explicit TCustomAutoCompletePopup(TComponent* owner = nullptr);

  bool EditorKey(QKeyEvent* key) override;
  void AcceptItem() override;
  bool ApplyFilter() override;
  void ItemsChanged() override;
  // Fills the lists and opens the list at the start position; true when
  // it is shown.
  virtual bool ShowList();
  // Whether item passes the filter (both in the case they are compared in).
  virtual bool FilterItem(int item, const QString& filter);
  // Asks the owner for the lists.
  virtual void GetList();

private:
  // A filter text with the items it lets pass.
  struct TFilterStep
  {
    QString Filter;
    std::vector<int> Visible;
  };

  TPoint WordStart(TPoint P) const;
  // The text typed since the start position; false when the caret left
  // the word.
  bool FilterString(QString& filter) const;
  void FilterInto(const QString& filter, const std::vector<int>* from, std::vector<int>& out);
  const QString& Compared(int item);

  std::vector<QString> FLowered;
  std::vector<char> FLoweredDone;
  // The filters applied since the list opened, each a prefix of the next,
  // with their results: typing a character filters the last result,
  // deleting one goes back to an earlier one. Empty while OnFilter is set.
  std::vector<TFilterStep> FSteps;
  TAutoCompleteOptions FStepsOptions;
  TAutoCompleteFilter FStepsFilterType = afCmpStart;
  // The filter text of the rows in view (valid only while shown).
  QString FShownFilter;
  TAutoCompleteOptions FOptions = {aoFormatted, aoWithColumns, aoExactClose, aoShowEmpty};
  TAutoCompleteFilter FFilterType = afCmpStart;
  TPoint FStartPos;
  QString FStartString;
  QString FStartExprText;
  std::unique_ptr<TznRegExpr> FStartExpr;
  bool FEnabled = true;
  // Runs between a typed trigger and the automatic opening; FEnd is the
  // text position after the last change, where the caret must still be.
  QTimer* FTimer = nullptr;
  int FEnd = 0;
};

// The completion list as the program, its dialogs and the single-line
// edits use it.
class TAutoCompletePopup : public TCustomAutoCompletePopup
{
  Q_OBJECT

public:
  explicit TAutoCompletePopup(TComponent* owner = nullptr) : TCustomAutoCompletePopup(owner) {}
};

} // namespace zn
