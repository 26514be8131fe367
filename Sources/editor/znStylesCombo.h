#pragma once
// A combo box of the named styles one editor can give its user ranges: the
// user styles first, then the styles of the editor's lexer, each drawn in
// its own look. Choosing one restyles the user range at the caret, or makes
// a user range of that style from the selection.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QPointer>
#include <functional>
#include <vector>

class QTimer;

namespace zn {

class TCustomSyntaxMemo;
class TSyntaxFormat;

namespace StylesComboTypes {
Q_NAMESPACE
enum TUserStyleComboOption : uint8_t {
  uscoIncludeLexer = 0x01,
  uscoIncludeUser = 0x02,
  uscoNoEdit = 0x04,
  uscoAutoWidth = 0x08,
  uscoStyledItems = 0x10,
};
Q_DECLARE_FLAGS(TUserStyleComboOptions, TUserStyleComboOption)
Q_FLAG_NS(TUserStyleComboOptions)
} // namespace StylesComboTypes
using namespace StylesComboTypes;
Q_DECLARE_OPERATORS_FOR_FLAGS(TUserStyleComboOptions)

class TUserStylesCombo : public QComboBox
{
  Q_OBJECT
  Q_PROPERTY(zn::StylesComboTypes::TUserStyleComboOptions Options READ Options WRITE SetOptions STORED true)
  Q_CLASSINFO("default:Options", "uscoIncludeLexer, uscoIncludeUser, uscoAutoWidth")

public:
  using TNotifyEvent = std::function<void(TUserStylesCombo* Sender)>;
  // How often the enabled state and the shown name follow the editor.
  static constexpr int kUpdateInterval = 200;
  static constexpr int kMaxItemsWithoutScrollBar = 6;

  explicit TUserStylesCombo(QWidget* parent = nullptr);
  ~TUserStylesCombo() override;

  TCustomSyntaxMemo* Editor() const;
  void SetEditor(TCustomSyntaxMemo* value);
  TUserStyleComboOptions Options() const { return FOptions; }
  // Also chooses the kind: drawn items, a fixed list or an editable one.
  void SetOptions(TUserStyleComboOptions value);
  const QString& CurrentStyleName() const { return FCurrentStyleName; }
  void SetCurrentStyleName(const QString& name);

  // The styles parallel to the items of the list.
  int StyleCount() const { return int(FStyles.size()); }
  TSyntaxFormat* Styles(int index) const { return FStyles.at(size_t(index)); }
  // Enabled with a user range at the caret or a selection; shows that
  // range's style. The timer runs it; tests call it directly.
  void UpdateState();
  // Fills the list from the editor and sizes the drop-down list.
  void FillList();
  // Gives the user range at the caret that style, or makes a user range of
  // it from the selection.
  void ApplyStyle(const QString& name);

  // Before a chosen style is applied.
  TNotifyEvent OnChange;

  void showPopup() override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  class TItemDelegate;
  bool Editable() const { return !FOptions.testFlag(uscoStyledItems) && !FOptions.testFlag(uscoNoEdit); }
  int ItemTextWidth(int index) const;

  // The editor served, cleared when it is destroyed.
  QPointer<QAbstractScrollArea> FEditor;
  TUserStyleComboOptions FOptions = TUserStyleComboOptions(uscoIncludeLexer | uscoIncludeUser | uscoAutoWidth);
  QString FCurrentStyleName;
  // Invariant: while the list is filled from the editor, FStyles[i] is the
  // style of item i; otherwise it is empty.
  std::vector<TSyntaxFormat*> FStyles;
  TItemDelegate* FDelegate;
  QTimer* FTimer;
};

} // namespace zn
