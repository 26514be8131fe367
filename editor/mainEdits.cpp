/*
 * A zoom box whose value can be typed or picked from a list. Enter, leaving the box and choosing
 * an item all lead to ApplyZoom, which parses the text, hands the number to the callback and shows
 * the zoom that comes back.
 */
#include "mainEdits.h"
#include <QFocusEvent>
#include <QKeyEvent>

namespace zn {

TZoomBox::TZoomBox(QWidget* parent, std::function<int(int Zoom)> apply)
  : TSyntaxComboBox(parent), FApply(std::move(apply))
{
  setObjectName(QStringLiteral("ZoomCombo"));
  setToolTip(QStringLiteral("Zoom"));
  SetItems({QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("100"), QStringLiteral("150"),
            QStringLiteral("200"), QStringLiteral("400")});
  ShowZoom(100);
  setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000 %")) + 2 * Button(0)->Width());
}

void TZoomBox::DropDown()
{
  // The list is made on first use; an item chosen from it zooms at once.
  DropDownList()->OnAfterComplete = [this](TCustomAutoCompletePopup*, QString& item) { ApplyZoom(item); };
  TSyntaxComboBox::DropDown();
}

void TZoomBox::ShowZoom(int zoom)
{
  const QString text = QStringLiteral("%1 %").arg(zoom);
  if (text != Text())
    ReplaceAll(text);
}

// Reads the leading ASCII digits: "150 %" gives 150. Fewer than two digits, as in "5", give -1.
// Cutting at nine digits keeps the number within an int.
int TZoomBox::ZoomOf(const QString& text)
{
  qsizetype digits = 0;
  while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
    ++digits;
  if (digits < 2)
    return -1;
  bool ok = false;
  const int zoom = text.left(std::min<qsizetype>(digits, 9)).toInt(&ok);
  return ok ? zoom : -1;
}

void TZoomBox::ApplyZoom(const QString& text)
{
  if (!FApply || !isEnabled())
    return;
  ShowZoom(FApply(ZoomOf(text)));
}

void TZoomBox::keyPressEvent(QKeyEvent* event)
{
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !IsDroppedDown()) {
    ApplyZoom(Text());
    event->accept();
    return;
  }
  TSyntaxComboBox::keyPressEvent(event);
}

void TZoomBox::focusOutEvent(QFocusEvent* event)
{
  // The base class goes first, so the test below sees whether the list is open after its handling.
  TSyntaxComboBox::focusOutEvent(event);
  // Leaving the box for its own list is not leaving it.
  if (!IsDroppedDown())
    ApplyZoom(Text());
}

void InstallProgramSearchBoxes() { InstallSyntaxSearchBoxes(); }

} // namespace zn
