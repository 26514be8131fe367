#include "edits/znEdits.h"
#include "edits/znEditsRes.h"
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>

namespace zn {

// -- TSyntaxDropDownList

TSyntaxDropDownList::TSyntaxDropDownList(TComponent* owner) : TAutoCompletePopup(owner)
{
  setObjectName(QStringLiteral("DropDownList"));
  SetFilterType(afNone);
  SetOptions({});
  SetCommandID(0);
  ToolHint()->SetActive(true);
}

bool TSyntaxDropDownList::PlaceAround(const QRect& anchor, QRect& popupRect)
{
  const QRect below = FDropRect.isValid() ? FDropRect : anchor;
  if (!TAutoCompletePopup::PlaceAround(below, popupRect))
    return false;
  // At least as wide as the control less two pixels; a width of 0 stays.
  if (popupRect.width() > 0 && FDropRect.isValid())
    popupRect.setWidth(std::max(popupRect.width(), FDropRect.width() - 2));
  return true;
}

int TSyntaxDropDownList::CurrentItem() const
{
  const int row = List()->currentRow();
  // One row per item, in order.
  return row >= 0 && row < List()->count() ? row : -1;
}

void TSyntaxDropDownList::Open()
{
  if (TCustomSyntaxMemo* edit = SyntMemo())
    PopupAt(edit->CaretPos());
}

QSize TSyntaxDropDownList::GetPreferredSize(int LargestWidth)
{
  const QStringList& items = Items();
  if (items.isEmpty())
    return {0, 0};
  const QStringList& display = DisplayItems().size() == items.size() ? DisplayItems() : items;
  TznPopupListBox* list = List();
  bool same = list->count() == display.size();
  for (int i = 0; same && i < display.size(); ++i)
    same = list->RowText(i) == display[i];
  if (!same)
    list->SetRows(int(display.size()), [display](int row) { return display[row]; }, true);
  // Rows drawn with image codes take the picture's room instead of the
  // code's text.
  static const QRegularExpression code(QStringLiteral("\\\\i\\d+\\\\"));
  const QFontMetrics fm(list->font());
  int width = 0;
  for (const QString& row : display) {
    QString plain = row;
    const bool picture = plain.contains(code);
    plain.remove(code);
    width = std::max(width, fm.horizontalAdvance(plain) + (picture ? 20 : 0));
  }
  const int rows = std::min(VisibleRows(), int(display.size()));
  width += 4 + 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  if (display.size() > rows)
    width += list->verticalScrollBar()->sizeHint().width();
  width = std::min(std::max(width, 50), std::max(LargestWidth, 50));
  return {width, rows * kItemHeight + 2};
}

void TSyntaxDropDownList::AcceptItem()
{
  auto* edit = qobject_cast<TCustomSyntaxEdit*>(SyntMemo());
  const int item = CurrentItem();
  if (!edit || item < 0 || item >= Items().size())
    return;
  QString text = Items()[item];
  if (OnBeforeComplete)
    OnBeforeComplete(this, text);
  edit->ReplaceAll(text);
  if (OnAfterComplete)
    OnAfterComplete(this, text);
}

bool TSyntaxDropDownList::EditorKey(QKeyEvent* key)
{
  if (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier)) {
    CloseUp(false);
    return true;
  }
  return TAutoCompletePopup::EditorKey(key);
}

void TSyntaxDropDownList::DoChange()
{
  TAutoCompletePopup::DoChange();
  // The full text of an item of several lines, which the row shows joined.
  const int item = CurrentItem();
  const QString text = item >= 0 ? Items().value(item) : QString();
  ToolHint()->SetText(text.contains(u'\n') || text.contains(u'\r') ? text : QString());
}

// -- TIntTypeSelector

TIntTypeSelector::TIntTypeSelector(TCustomSpinSyntaxEdit* edit) : FEdit(edit)
{
  SetSyntMemo(edit);
  SetOptions(aoFormatted);
  SetImages(&SyntaxEditsRes().IntTypesImages());
  Items() = {QStringLiteral("Decimal"), QStringLiteral("Hexadecimal"), QStringLiteral("Binary")};
  DisplayItems() = {QStringLiteral("\\i0\\  Decimal"), QStringLiteral("\\i1\\  Hexadecimal"),
                    QStringLiteral("\\i2\\  Binary")};
  List()->setAutoFillBackground(true);
  QPalette pal = List()->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  List()->setPalette(pal);
}

void TIntTypeSelector::AcceptItem()
{
  static constexpr TEditValueType kTypes[] = {vtInteger, vtHex, vtBinary};
  const int item = CurrentItem();
  if (item >= 0 && item < 3)
    FEdit->SetValueType(kTypes[item]);
}

// -- TCustomSyntaxComboBox

TCustomSyntaxComboBox::TCustomSyntaxComboBox(QWidget* parent)
  : TCustomBtnSyntaxEdit(parent)
{
  TButtonProps* button = AddButton();
  button->SetGlyphKind(bgScrollDown);
  button->OnMouseDown = [this](TButtonProps*) { ToggleList(); };
}

TCustomSyntaxComboBox::~TCustomSyntaxComboBox()
{
  // The list goes first: it unhooks itself from this editor.
  if (FDropDownList)
    FDropDownList->SetSyntMemo(nullptr);
  FDropDownList.reset();
}

void TCustomSyntaxComboBox::SetItems(const QStringList& value)
{
  FItems = value;
  static const QRegularExpression space(QStringLiteral("\\s+"));
  FDisplayItems.clear();
  FDisplayItems.reserve(value.size());
  for (const QString& item : value) {
    QString shown = item;
    shown.replace(space, QStringLiteral(" "));
    while (shown.startsWith(u' '))
      shown.remove(0, 1);
    FDisplayItems << shown;
  }
  if (FDropDownList)
    FillList();
}

void TCustomSyntaxComboBox::FillList() const
{
  FDropDownList->Items() = FItems;
  FDropDownList->DisplayItems() = FDisplayItems;
}

TSyntaxDropDownList* TCustomSyntaxComboBox::DropDownList() const
{
  if (!FDropDownList) {
    FDropDownList = std::make_unique<TSyntaxDropDownList>();
    FillList();
  }
  return FDropDownList.get();
}

bool TCustomSyntaxComboBox::IsDroppedDown() const { return FDropDownList && FDropDownList->IsShown(); }

void TCustomSyntaxComboBox::CloseUp()
{
  if (FDropDownList)
    FDropDownList->CloseUp(false);
}

void TCustomSyntaxComboBox::DropDown()
{
  // Bound on first use: an editor tells its plug-ins of every change.
  TSyntaxDropDownList* list = DropDownList();
  if (list->SyntMemo() != this)
    list->SetSyntMemo(this);
  list->SetDropRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
  list->Open();
}

void TCustomSyntaxComboBox::ToggleList()
{
  // The press ends here: the list takes the mouse from now on.
  CancelPress();
  if (IsDroppedDown())
    CloseUp();
  else
    DropDown();
}

void TCustomSyntaxComboBox::SelectNeighbour(int direction)
{
  const int at = int(FItems.indexOf(Text()));
  int next;
  if (direction > 0)
    next = at < 0 ? 0 : at + 1;
  else
    next = at <= 0 ? -1 : at - 1;
  if (next < 0 || next >= FItems.size())
    return;
  ReplaceAll(FItems[next]);
  SetCaretStrPos(0);
  SelectAll();
}

void TCustomSyntaxComboBox::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  const bool alt = event->modifiers().testFlag(Qt::AltModifier);
  if (alt && key == Qt::Key_Down) {
    ToggleList();
    event->accept();
    return;
  }
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
  if (plain && !IsDroppedDown()) {
    if (key == Qt::Key_Down && CaretPos().Y >= LineCount() - 1) {
      SelectNeighbour(+1);
      event->accept();
      return;
    }
    if (key == Qt::Key_Up && CaretPos().Y <= 0) {
      SelectNeighbour(-1);
      event->accept();
      return;
    }
  }
  TCustomBtnSyntaxEdit::keyPressEvent(event);
}

} // namespace zn
