#include "mainEdits.h"
#include "edits/znEdits.h"
#include <QFocusEvent>
#include <QKeyEvent>

namespace zn {

namespace {

class TZoomBox : public TSpinSyntaxEdit
{
public:
  TZoomBox(QWidget* parent, std::function<void(int)> apply) : TSpinSyntaxEdit(parent), FApply(std::move(apply))
  {
    setObjectName(QStringLiteral("ZoomCombo"));
    setToolTip(QStringLiteral("Zoom"));
    SetIncrement(10);
    SetMinValue(11);
    SetMaxValue(999);
    SetUseMinValue(true);
    SetUseMaxValue(true);
    SetValue(100);
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 2 * Button(kUpButton)->Width());
  }

  void Increase() override
  {
    TSpinSyntaxEdit::Increase();
    Apply();
  }
  void Decrease() override
  {
    TSpinSyntaxEdit::Decrease();
    Apply();
  }

protected:
  void keyPressEvent(QKeyEvent* event) override
  {
    TSpinSyntaxEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
      Apply();
  }
  void focusOutEvent(QFocusEvent* event) override
  {
    TSpinSyntaxEdit::focusOutEvent(event);
    Apply();
  }

private:
  void Apply()
  {
    if (FApply && isEnabled())
      FApply(int(Value()));
  }

  std::function<void(int)> FApply;
};

} // namespace

void InstallProgramSearchBoxes() { InstallSyntaxSearchBoxes(); }

TSpinSyntaxEdit* NewZoomBox(QWidget* parent, std::function<void(int)> apply)
{
  return new TZoomBox(parent, std::move(apply));
}

} // namespace zn
