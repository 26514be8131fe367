/*
 * Builds the shared dialog controls and turns their state back into plain values. A dialog loads
 * each control from a setting, lets the user change it and reads it back through NumberOf, NameFor
 * or Color. ShowFont has to run before NameFor, which compares the current family with the one
 * shown then.
 */
#include "dialogs/znDlgParts.h"
#include "edits/znEdits.h"
#include "platform/gui/znGraphics.h"
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPixmap>

namespace zn {

QDialogButtonBox* NewOkCancelButtons(QDialog& dialog)
{
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKButton"));
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("CancelButton"));
  // The dialog is both parent of the button box and context of the connection, so the captured
  // reference does not outlive it.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] { dialog.accept(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&dialog] { dialog.reject(); });
  return buttons;
}

TSpinSyntaxEdit* NewNumberEdit(int minValue, int maxValue, QWidget* parent)
{
  auto* edit = new TSpinSyntaxEdit(parent);
  edit->SetValueType(vtInteger);
  edit->SetMinValue(minValue);
  edit->SetMaxValue(maxValue);
  edit->SetUseMinValue(true);
  edit->SetUseMaxValue(true);
  return edit;
}

int NumberOf(const TSpinSyntaxEdit& edit) { return int(edit.Value()); }

void TFontNameBox::ShowFont(const TFont& font)
{
  setCurrentFont(FontToQFont(font));
  FShown = currentFont().family();
}

QString TFontNameBox::NameFor(const TFont& font) const
{
  // A font "Foo" that shows as "Arial" still answers "Foo" while the box says "Arial"; picking
  // "Courier" answers "Courier".
  const QString chosen = currentFont().family();
  return chosen == FShown ? font.Name() : chosen;
}

TColorButton::TColorButton(const QString& caption, bool allowNone, QWidget* parent) : QPushButton(caption, parent)
{
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &TColorButton::Pick);
  if (allowNone) {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Choose ..."), this, &TColorButton::Pick);
    menu->addAction(QStringLiteral("&None"), this, [this] { Picked(clNone); });
    setMenu(menu);
  }
  SetColor(clNone);
}

void TColorButton::SetColor(TColor value)
{
  FColor = value;
  QPixmap swatch(16, 16);
  const QColor color = ColorToQColor(value);
  // No colour shows as the window's own background with a frame.
  swatch.fill(color.isValid() ? color : palette().color(QPalette::Window));
  setIcon(QIcon(swatch));
  setToolTip(color.isValid() ? color.name() : QStringLiteral("None"));
}

void TColorButton::Pick()
{
  // Cancel gives an invalid colour, so FColor stays and no callback runs.
  const QColor chosen = QColorDialog::getColor(ColorToQColor(FColor), this);
  if (chosen.isValid())
    Picked(QColorToColor(chosen));
}

void TColorButton::Picked(TColor value)
{
  // The colour is stored first, so a handler that calls Color() reads the new value.
  SetColor(value);
  if (OnColorPicked)
    OnColorPicked(this);
}

} // namespace zn
