/*
 * Answers a toolbar's place from the wanted value if one is set, else from the widget's position,
 * with Top counted from below the menu bar.
 */
#include "znToolBar.h"
#include <QMainWindow>

namespace zn {

int TznToolBar::AreaTop() const
{
  const auto* window = qobject_cast<const QMainWindow*>(parentWidget());
  const QWidget* menu = window ? window->menuWidget() : nullptr;
  // QRect's bottom is the last row inside: a menu at y 0 with height 25 gives 24 + 1 = 25.
  return menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0;
}

int TznToolBar::Top() const { return FWantedTop ? *FWantedTop : y() - AreaTop(); }

int TznToolBar::Left() const { return FWantedLeft ? *FWantedLeft : x(); }

} // namespace zn
