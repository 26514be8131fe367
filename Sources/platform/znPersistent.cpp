/*
 * Keeps the links between owners and components, and between collections and items, and reports
 * changes along them. Both ends of a link change together, in InsertComponent and RemoveComponent
 * or in InsertItem and RemoveItem, and the destructors rely on that to detach themselves. A dying
 * component informs its links first, then the components registered with it, and leaves its owner
 * last. Collections report changes through Update, which is held back while FUpdateCount is above
 * zero. A registry maps short class names to meta-objects so that objects can be created by name.
 */
#include "platform/znPersistent.h"
#include "platform/znUpdateScope.h"
#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <algorithm>

namespace zn {

namespace {

// Keeps what follows the last colon: "zn::TFont" becomes "TFont", and a name without a colon is
// returned whole.
QString ShortClassName(const QMetaObject& mo)
{
  const QString name = QString::fromLatin1(mo.className());
  const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.mid(colon + 1);
}

template <class T>
void EraseValue(std::vector<T>& list, const T& value)
{
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

QHash<QString, const QMetaObject*>& ClassRegistry()
{
  // Built on first use, so classes can register during static initialization regardless of the
  // order of the units.
  static QHash<QString, const QMetaObject*> registry;
  return registry;
}

} // namespace

// ---- TPersistent

QString TPersistent::ClassName() const { return ShortClassName(*metaObject()); }

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const
{
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), dest.ClassName()));
}

// ---- free notification links

void TFreeNotifyLink::Attach(TComponent* target)
{
  if (target == FTarget)
    return;
  // Leaving the old target first keeps the link in one list at most; a stale entry would make that
  // target's destructor write to this link.
  if (FTarget)
    EraseValue(FTarget->FLinks, this);
  FTarget = target;
  if (FTarget)
    FTarget->FLinks.push_back(this);
}

// ---- TComponent

TComponent::TComponent(TComponent* owner)
{
  if (owner)
    owner->InsertComponent(this);
}

TComponent::~TComponent()
{
  // Set before anyone is told, so code called from here on can see it through Destroying.
  FState |= csDestroying;
  // Holders first, so that nobody looks at this component while its owned
  // components go.
  while (!FLinks.empty()) {
    TFreeNotifyLink* link = FLinks.back();
    // The link is unlisted and cleared before Freed, so Freed may attach it elsewhere or destroy
    // it. The loop reads FLinks afresh each turn and so tolerates links that disappear meanwhile.
    FLinks.pop_back();
    link->FTarget = nullptr;
    link->Freed();
  }
  // Moving the list out lets a Notification handler call RemoveFreeNotification without disturbing
  // this loop.
  const std::vector<TComponent*> notifies = std::move(FFreeNotifies);
  for (TComponent* other : notifies) {
    // Registration is mutual, so the entry on the other side must go too, or other would later
    // notify a destroyed component.
    EraseValue(other->FFreeNotifies, this);
    other->Notification(this, opRemove);
  }
  // Derived parts of this object are already destroyed here, so its own Notification calls reach
  // the empty base version.
  DestroyComponents();
  if (FOwner)
    FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
  // Always the first remaining: a destructor may destroy siblings.
  while (!FComponents.empty()) {
    TComponent* first = FComponents.front();
    // Detaching before the delete lets siblings hear of the removal while the component is still
    // whole, and its destructor then finds no owner to leave.
    RemoveComponent(first);
    delete first;
  }
}

// Only ASCII letters count: "_a1" passes, "1a" fails on its leading digit, and an accented letter
// fails anywhere.
bool IsValidIdent(const QString& name)
{
  if (name.isEmpty())
    return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name.at(i).unicode();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9'))
      return false;
  }
  return true;
}

void TComponent::SetName(const QString& name)
{
  if (name == objectName())
    return;
  if (!name.isEmpty() && !IsValidIdent(name))
    throw EConvertError(QStringLiteral("Component name \"%1\" is not a valid identifier").arg(name));
  if (FOwner && !name.isEmpty()) {
    TComponent* other = FOwner->FindComponent(name);
    // The search ignores case and can find this component itself, as when "memo" becomes "Memo";
    // that is allowed. Empty names skip the check, so several siblings may be unnamed.
    if (other && other != this)
      throw EConvertError(QStringLiteral("A component named %1 already exists").arg(name));
  }
  setObjectName(name);
}

int TComponent::ComponentIndex() const
{
  if (!FOwner)
    return -1;
  const auto& list = FOwner->FComponents;
  return int(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const
{
  if (name.isEmpty())
    return nullptr;
  for (TComponent* c : FComponents)
    if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
  if (!component || component->FOwner == this)
    return;
  if (component->FOwner)
    component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  // Told after both ends are linked, so handlers see the component in place.
  NotifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
  if (!component || component->FOwner != this)
    return;
  // Told before unlinking, so handlers can still use the component's Owner and ComponentIndex.
  NotifyAll(component, opRemove);
  EraseValue(FComponents, component);
  component->FOwner = nullptr;
}

void TComponent::NotifyAll(TComponent* component, TOperation operation)
{
  // The owner and everything it owns hear of arrivals and departures, so a
  // sibling can drop references to a component that leaves.
  Notification(component, operation);
  // Iterates over a copy because a handler may insert or remove components, which would invalidate
  // iterators into FComponents.
  const std::vector<TComponent*> siblings = FComponents;
  for (TComponent* c : siblings)
    if (c != component)
      c->Notification(component, operation);
}

// Records the pair on both sides, so whichever component is destroyed first informs the other.
// Repeated calls add nothing, so each is told once.
void TComponent::FreeNotification(TComponent* other)
{
  if (!other || other == this)
    return;
  if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) == other->FFreeNotifies.end())
    other->FFreeNotifies.push_back(this);
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
    FFreeNotifies.push_back(other);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
  if (!other)
    return;
  EraseValue(other->FFreeNotifies, this);
  EraseValue(FFreeNotifies, other);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) const {}

void RegisterComponentClass(const QMetaObject& metaObject)
{
  // The key lacks the namespace, so a later class with the same short name replaces the earlier
  // one. Only the pointer is stored.
  ClassRegistry().insert(ShortClassName(metaObject), &metaObject);
}

const QMetaObject* FindComponentClass(const QString& className)
{
  return ClassRegistry().value(className, nullptr);
}

// ---- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem()
{
  if (FCollection)
    FCollection->RemoveItem(this);
}

// Passing null just detaches the item. In a new collection it goes to the end and receives a new
// ID from that collection.
void TCollectionItem::SetCollection(TCollection* collection)
{
  if (collection == FCollection)
    return;
  if (FCollection)
    FCollection->RemoveItem(this);
  if (collection)
    collection->InsertItem(this);
}

int TCollectionItem::Index() const
{
  if (!FCollection)
    return -1;
  const auto& items = FCollection->FItems;
  return int(std::find(items.begin(), items.end(), this) - items.begin());
}

// The index is the final position, counted after the item was taken out: moving A to 2 in A, B, C,
// D leaves B, C, D and then gives B, C, A, D.
void TCollectionItem::SetIndex(int index)
{
  if (!FCollection)
    return;
  const int cur = Index();
  index = std::clamp(index, 0, FCollection->Count() - 1);
  if (index == cur)
    return;
  auto& items = FCollection->FItems;
  items.erase(items.begin() + cur);
  items.insert(items.begin() + index, this);
  // Reported for the whole collection, since the items between the two positions shift as well.
  Changed(true);
}

QString TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const QString&) { Changed(false); }

void TCollectionItem::Changed(bool allItems)
{
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(allItems ? nullptr : this);
}

// ---- TCollection

TCollection::TCollection(const QMetaObject& itemClass, QObject* owner)
  : FItemClass(&itemClass), FOwner(owner)
{
  if (!itemClass.inherits(&TCollectionItem::staticMetaObject))
    throw EConvertError(QStringLiteral("%1 is not a collection item class").arg(ShortClassName(itemClass)));
}

TCollection::~TCollection()
{
  FUpdateCount = 1; // no notifications from a collection that goes away
  // Each item's destructor calls RemoveItem, which shrinks FItems and so ends the loop.
  while (!FItems.empty())
    delete FItems.back();
}

TCollectionItem* TCollection::Items(int index) const
{
  if (index < 0 || index >= Count())
    throw EListError(Exception::Fmt("List index out of bounds (%d)", index));
  return FItems[size_t(index)];
}

TCollectionItem* TCollection::CreateItem()
{
  // Looking the constructor up by signature costs more than making the item;
  // the index is found once per collection.
  if (FConstructor == -2) {
    // Now -1 means looked up and not found, so a failed search is not repeated; 0 and above is a
    // constructor index.
    FConstructor = -1;
    for (int i = 0; i < FItemClass->constructorCount(); ++i) {
      const QMetaMethod c = FItemClass->constructor(i);
      if (c.parameterCount() == 1 && c.parameterMetaType(0) == QMetaType::fromType<TCollection*>())
        FConstructor = i;
    }
  }
  QObject* made = nullptr;
  if (FConstructor >= 0) {
    TCollection* self = this;
    // Qt's calling convention: slot 0 receives the created object, and the following slots point
    // to the arguments.
    void* args[] = {&made, &self};
    FItemClass->static_metacall(QMetaObject::CreateInstance, FConstructor, args);
  }
  auto* item = qobject_cast<TCollectionItem*>(made);
  if (!item) {
    delete made;
    throw EConvertError(QStringLiteral("Cannot create an item of class %1").arg(ShortClassName(*FItemClass)));
  }
  // Covers an item constructor that did not pass the collection on to its base.
  if (item->FCollection != this)
    item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Add()
{
  TCollectionItem* item = CreateItem();
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int index)
{
  // Joins the creation and the move into one Update, sent when the scope ends.
  TUpdateScope update(*this);
  TCollectionItem* item = CreateItem();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index)
{
  TCollectionItem* item = Items(index);
  // Sent while the item is still whole; the delete then leads through RemoveItem to cnExtracting
  // and an Update.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear()
{
  if (FItems.empty())
    return;
  TUpdateScope update(*this);
  while (!FItems.empty())
    delete FItems.back();
}

// An invalid curIndex raises EListError, while newIndex is clamped by SetIndex.
void TCollection::Move(int curIndex, int newIndex) { Items(curIndex)->SetIndex(newIndex); }

// IDs count upwards and Clear does not restart them, so the ID of a deleted item yields null, not
// its successor.
TCollectionItem* TCollection::FindItemID(int id) const
{
  for (TCollectionItem* item : FItems)
    if (item->FID == id)
      return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TCollection*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  TUpdateScope update(*this);
  Clear();
  for (TCollectionItem* item : other->FItems)
    Add()->Assign(*item);
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate()
{
  // With two levels open, the first call only lowers the count to 1 and the second sends the
  // Update. A call without a matching BeginUpdate does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed()
{
  if (FUpdateCount == 0)
    Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item)
{
  FItems.push_back(item);
  item->FCollection = this;
  item->FID = FNextID++;
  // When the item's base constructor leads here, its derived part is not built yet, so a cnAdded
  // handler must not rely on derived members. Update is left to callers such as Add.
  Notify(item, cnAdded);
}

void TCollection::RemoveItem(TCollectionItem* item)
{
  // Sent while the item is still listed, so its Index is valid in the handler; the Update below
  // already sees the list without it.
  Notify(item, cnExtracting);
  EraseValue(FItems, item);
  item->FCollection = nullptr;
  Changed();
}

} // namespace zn
