#include "input/znHotKeyEdit.h"
#include <QKeyEvent>

namespace zn {

TznHotKey::TznHotKey(QWidget* parent) : QLineEdit(parent)
{
  // Composed characters would bypass keyPressEvent.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setContextMenuPolicy(Qt::NoContextMenu);
}

void TznHotKey::SetHotKey(TShortCut value)
{
  FHotKey = value;
  setText(ShortCutToText(value));
}

bool TznHotKey::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::ShortcutOverride:
    // Claims the key before menus and actions see it as their shortcut.
    event->accept();
    return true;
  case QEvent::KeyPress:
    // Tab and Backtab would otherwise move the focus before keyPressEvent.
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  default:
    return QLineEdit::event(event);
  }
}

void TznHotKey::keyPressEvent(QKeyEvent* event)
{
  event->accept();
  if (IsModifierQtKey(event->key()))
    return;
  const TShortCut shortCut = ShortCutFromKeyEvent(*event);
  if (shortCut == scNone)
    return;
  SetHotKey(shortCut);
}

void TznHotKey::inputMethodEvent(QInputMethodEvent* event) { event->accept(); }

} // namespace zn
