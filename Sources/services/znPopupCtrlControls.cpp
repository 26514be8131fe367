// The extra controls of a popup: items that create a label, a panel, a
// status bar or a tool bar by class name inside the popup's container.
#include "platform/znException.h"
#include "services/znPopupCtrl.h"
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>

namespace zn {

namespace {

// The classes an extra control can be made of.
std::unique_ptr<QWidget> CreateControl(const QString& className)
{
  if (className == QLatin1String("QLabel"))
    return std::make_unique<QLabel>();
  if (className == QLatin1String("QFrame"))
    return std::make_unique<QFrame>();
  if (className == QLatin1String("QStatusBar"))
    return std::make_unique<QStatusBar>();
  if (className == QLatin1String("QToolBar"))
    return std::make_unique<QToolBar>();
  return nullptr;
}

const char* AlignName(TAlign align)
{
  static const char* const names[] = {"None", "Top", "Bottom", "Left", "Right", "Client"};
  return names[align];
}

} // namespace

TznControlItem::TznControlItem(TCollection* collection) : TCollectionItem(collection)
{
}

// The collection lays the popup out again when it removes an item.
TznControlItem::~TznControlItem() = default;

void TznControlItem::SetControlClass(const QString& value)
{
  FControl.reset();
  FControlClass.clear();
  const auto changed = qScopeGuard([this] { Changed(false); });
  if (value.isEmpty())
    return;
  std::unique_ptr<QWidget> control = CreateControl(value);
  if (!control)
    throw Exception(QStringLiteral("Popup control class %1 is not registered").arg(value));
  if (auto* controls = qobject_cast<TznControlCollection*>(Collection())) {
    control->setParent(controls->Popup().Container());
    control->setFocusPolicy(Qt::NoFocus);
    control->show();
  }
  FControl = std::move(control);
  FControlClass = value;
}

void TznControlItem::SetAlign(TAlign value)
{
  FAlign = value;
  Changed(false);
}

QString TznControlItem::DisplayName() const
{
  if (!FControl)
    return QStringLiteral("[None]");
  return FControlClass + QStringLiteral(" (") + QLatin1String(AlignName(FAlign)) + QLatin1Char(')');
}

TznControlCollection::TznControlCollection(TPopupControl& owner)
  : TCollection(TznControlItem::staticMetaObject, &owner), FPopup(owner)
{
}

TznControlItem* TznControlCollection::ItemOf(const QWidget* widget) const
{
  for (int i = 0; widget && i < Count(); ++i)
    if (const QWidget* control = Items(i)->Control(); control && (control == widget || control->isAncestorOf(widget)))
      return Items(i);
  return nullptr;
}

void TznControlCollection::Update(TCollectionItem*)
{
  FPopup.ControlsChanged();
}

} // namespace zn
