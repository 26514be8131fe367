/*
 * Keeps a combo box in step with the user range at the editor's caret, and gives that range or the
 * selection the style chosen in the box. A timer runs UpdateState, which takes the range's style
 * name from the editor. The list is refilled as the popup opens, items and FStyles together. A
 * choice goes the other way: the activated signal calls OnChange, then ApplyStyle, which changes
 * the editor. The delegate finds a row's style by its number, so items must stay in the order
 * FillList added them.
 */
#include "editor/znStylesCombo.h"
#include "editor/znSyntMemo.h"
#include "editor/znUserRanges.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntManager.h"
#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>

namespace zn {

// Draws and measures list items in the style they name.
class TUserStylesCombo::TItemDelegate : public QStyledItemDelegate
{
public:
  explicit TItemDelegate(TUserStylesCombo& combo) : QStyledItemDelegate(&combo), FCombo(combo) {}

  const TSyntaxFormat* StyleOf(const QModelIndex& index) const
  {
    // Null means the default look: styled drawing is off, or the row has no style behind it, as
    // with the lone name SetCurrentStyleName adds after emptying FStyles.
    if (!FCombo.FOptions.testFlag(uscoStyledItems) || index.row() < 0 || index.row() >= FCombo.StyleCount())
      return nullptr;
    return FCombo.Styles(index.row());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TSyntaxFormat* style = StyleOf(index);
    if (!style) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor bg = ColorToQColor(style->BgColor());
    const QColor fg = ColorToQColor(style->Font().Color());
    painter->save();
    // A selected row takes both colours from the option's palette so that they contrast. Otherwise
    // a format colour that gives an invalid QColor falls back to the combo's own palette.
    painter->fillRect(option.rect, selected ? option.palette.highlight().color()
                                            : (bg.isValid() ? bg : FCombo.palette().base().color()));
    painter->setFont(FontToQFont(style->Font()));
    painter->setPen(selected ? option.palette.highlightedText().color()
                             : (fg.isValid() ? fg : FCombo.palette().text().color()));
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, style->DisplayName());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const TSyntaxFormat* style = StyleOf(index);
    if (!style)
      return QStyledItemDelegate::sizeHint(option, index);
    const QFontMetrics metrics(FontToQFont(style->Font()));
    // The 4 extra pixels cover the 2 pixel indent used in paint and as much on the right.
    return {metrics.horizontalAdvance(style->DisplayName()) + 4, metrics.height()};
  }

private:
  TUserStylesCombo& FCombo;
};

TUserStylesCombo::TUserStylesCombo(QWidget* parent)
  : QComboBox(parent), FDelegate(new TItemDelegate(*this)), FTimer(new QTimer(this))
{
  setItemDelegate(FDelegate);
  setEditable(true);
  // Typed text must not become an item, because it would have no entry in FStyles.
  setInsertPolicy(QComboBox::NoInsert);
  setMinimumContentsLength(12);
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (OnChange)
      OnChange(this);
    ApplyStyle(index >= 0 && index < count() ? itemText(index) : currentText());
  });
  FTimer->setInterval(kUpdateInterval);
  connect(FTimer, &QTimer::timeout, this, &TUserStylesCombo::UpdateState);
  FTimer->start();
}

TUserStylesCombo::~TUserStylesCombo() = default;

// The cast holds because SetEditor, the only writer of FEditor, takes a TCustomSyntaxMemo.
TCustomSyntaxMemo* TUserStylesCombo::Editor() const { return static_cast<TCustomSyntaxMemo*>(FEditor.data()); }

void TUserStylesCombo::SetEditor(TCustomSyntaxMemo* value)
{
  FEditor = value;
  UpdateState();
}

void TUserStylesCombo::SetOptions(TUserStyleComboOptions value)
{
  FOptions = value;
  setEditable(Editable());
  if (Editable())
    setInsertPolicy(QComboBox::NoInsert);
  update();
}

void TUserStylesCombo::SetCurrentStyleName(const QString& name)
{
  // The timer passes the same name again and again; returning here keeps it from overwriting text
  // being typed.
  if (name == FCurrentStyleName)
    return;
  FCurrentStyleName = name;
  if (Editable()) {
    setEditText(name);
  } else {
    // A fixed list can show only an item, so it shrinks to this one name. FStyles is emptied with
    // it, and showPopup brings the full list back.
    FStyles.clear();
    clear();
    addItem(name);
    setCurrentIndex(0);
  }
  update();
}

void TUserStylesCombo::UpdateState()
{
  TCustomSyntaxMemo* editor = Editor();
  // An open list is left alone, since a new name could replace its rows under the user.
  if (!editor || view()->isVisible())
    return;
  const TUserRange* range = editor->UserRangeAtCaret();
  setEnabled(range || editor->HaveSelection());
  SetCurrentStyleName(range ? range->Style() : QString());
}

int TUserStylesCombo::ItemTextWidth(int index) const
{
  if (FOptions.testFlag(uscoStyledItems) && index < StyleCount())
    return QFontMetrics(FontToQFont(Styles(index)->Font())).horizontalAdvance(itemText(index));
  return fontMetrics().horizontalAdvance(itemText(index));
}

void TUserStylesCombo::FillList()
{
  const QString shown = FCurrentStyleName;
  clear();
  FStyles.clear();
  TCustomSyntaxMemo* editor = Editor();
  auto addAll = [this](const TStylesCollection* styles) {
    // A null collection adds nothing. Both containers grow in the same step, which keeps
    // FStyles[i] the style of item i.
    for (int i = 0; styles && i < styles->Count(); ++i) {
      FStyles.push_back(styles->Items(i));
      addItem(styles->Items(i)->DisplayName());
    }
  };
  if (editor && FOptions.testFlag(uscoIncludeUser) && editor->UserStyles())
    addAll(editor->UserStyles()->Styles());
  if (editor && FOptions.testFlag(uscoIncludeLexer) && editor->SyntClient() && editor->SyntaxAnalyzer())
    addAll(editor->SyntaxAnalyzer()->Formats());

  int width = this->width();
  if (FOptions.testFlag(uscoAutoWidth)) {
    int widest = 0;
    for (int i = 0; i < count(); ++i)
      widest = std::max(widest, ItemTextWidth(i));
    if (count() > kMaxItemsWithoutScrollBar)
      widest += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a box of 120 pixels, a widest text of 150, seven items and a 16 pixel scroll bar, the
    // list gets 150 + 16 + 5 = 171.
    width = std::max(width, widest + 5);
  }
  view()->setMinimumWidth(width);
  if (Editable()) {
    setEditText(shown);
  } else {
    // A name the list lacks gives -1, which leaves no item chosen.
    const int match = findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(match);
  }
}

void TUserStylesCombo::showPopup()
{
  FillList();
  QComboBox::showPopup();
}

void TUserStylesCombo::ApplyStyle(const QString& name)
{
  // Stored first, so that the next UpdateState finds the name unchanged when the range at the
  // caret carries it.
  FCurrentStyleName = name;
  TCustomSyntaxMemo* editor = Editor();
  if (!editor)
    return;
  if (TUserRange* range = editor->UserRangeAtCaret())
    range->SetStyle(name);
  else
    editor->AddUserRangeFromSelection(false, name, {});
  editor->viewport()->update();
}

void TUserStylesCombo::paintEvent(QPaintEvent* event)
{
  if (!FOptions.testFlag(uscoStyledItems)) {
    QComboBox::paintEvent(event);
    return;
  }
  // The closed combo shows the current style name, whatever item is chosen.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = FCurrentStyleName;
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace zn
