#pragma once
// Controls the customization dialogs share: a number edit with limits and
// a button that shows and picks a colour (or none).
#include "platform/znColors.h"
#include "platform/znFont.h"
#include <QFontComboBox>
#include <QPushButton>

class QDialog;
class QDialogButtonBox;
#include <functional>

namespace zn {

class TSpinSyntaxEdit;

// The buttons "OK" and "Cancel" (named OKButton and CancelButton) wired to
// the dialog's accept and reject, which a dialog may override.
QDialogButtonBox* NewOkCancelButtons(QDialog& dialog);

// An integer spin edit limited to [minValue, maxValue].
TSpinSyntaxEdit* NewNumberEdit(int minValue, int maxValue, QWidget* parent);
int NumberOf(const TSpinSyntaxEdit& edit);

// The font family list. A font that is not installed shows as some other
// family: NameFor keeps the font's own name unless the user chose one.
class TFontNameBox : public QFontComboBox
{
  Q_OBJECT

public:
  explicit TFontNameBox(QWidget* parent = nullptr) : QFontComboBox(parent) {}
  void ShowFont(const TFont& font);
  QString NameFor(const TFont& font) const;

private:
  QString FShown;
};

// Shows its colour as a swatch and opens the colour dialog when clicked;
// with allowNone the dialog's Cancel leaves the colour as it was and the
// button's menu offers "None" (clNone).
class TColorButton : public QPushButton
{
  Q_OBJECT

public:
  TColorButton(const QString& caption, bool allowNone, QWidget* parent = nullptr);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // Fired when the user picked a colour (not on SetColor).
  std::function<void(TColorButton*)> OnColorPicked;

private:
  void Pick();
  void Picked(TColor value);

  TColor FColor = clNone;
};

} // namespace zn
