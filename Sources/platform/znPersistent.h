#pragma once
// The object model of everything that is saved as a component stream
// (lexers, lexer libraries, style lists, replace tables): persistent objects,
// named components with an owner, and collections of items.
//
// How a persisted class declares itself, so that one generic reader and
// writer (znComponentStream) serves every class through the meta-object:
//
// * The class derives from TPersistent (or TComponent, TCollection,
//   TCollectionItem) and has Q_OBJECT; a value type (TFont, a pen) is a
//   Q_GADGET with operator==.
// * A persisted property is `Q_PROPERTY(T Name READ Name WRITE SetName
//   STORED true)`; anything else is `STORED false` (or not a property).
//   Properties are written in declaration order, base class first.
// * A declared default sits next to the property as
//   `Q_CLASSINFO("default:Name", "<value in stream text form>")`, for example
//   "True", "vaCenter", "[ffBold, ffItalic]", "clNone", "200",
//   "'Plain Text'". The writer omits a property whose value equals its
//   default. Without a default, ordinals, booleans and sets are always
//   written, strings and lists when not empty.
// * How a value is spelled follows its C++ type: bool as True/False; an
//   enum (Q_ENUM, or Q_ENUM_NS in a unit's nested Q_NAMESPACE that is
//   brought into zn with `using namespace`) by member name; a QFlags set
//   (Q_FLAG / Q_FLAG_NS) as "[a, b]"; integers in decimal; QString as a
//   narrow string. Where the type does not say enough, a kind is given with
//   `Q_CLASSINFO("kind:Name", "...")`:
//     "wide"    a UTF-16 string property (written with "#" codes above 127)
//     "color"   an integer written as a colour name when it has one
//     "charset" an integer written as a charset name
//     "narrow"  a zn::TWideStrings* list streamed as "Name.Strings" narrow
//     "integer" an integer whose name would otherwise imply a colour/charset
//   Integer properties named "...Color" are colours and "...Charset" are
//   charsets without being told.
// * A nested object is either a gadget value property
//   (`Q_PROPERTY(zn::TFont Font READ Font WRITE SetFont STORED true)`) or a
//   read-only pointer to an owned TPersistent
//   (`Q_PROPERTY(zn::TGrammaAnalyzer* Gramma READ Gramma STORED true)`);
//   both write their own properties under the dotted path ("Font.Height").
// * A collection is a read-only pointer property to a TCollection
//   descendant; it is written as "< item ... end >" and always written.
// * A string list is a read-only `zn::TWideStrings*` property: it streams
//   under the list's StreamedPropertyName() ("Name.WideStrings" UTF-16
//   values, or "Name.Strings" UTF-8 lines for a text buffer), or as narrow
//   "Name.Strings" with kind "narrow"; written only when it has lines.
// * A legacy property that older streams hold and that is never written
//   again is a `QList<int>` property whose READ answers an empty list: it
//   is read from a list of integers "( 1 2 3 )" and skipped by the writer.
// * A reference to another component is a pointer property to a TComponent
//   descendant WITH a WRITE accessor; it is written as the component's name
//   and resolved by name among the root's components after the whole
//   stream has been read.
// * A class the reader must create by name (children of a root component,
//   such as the lexers of a library) is registered with
//   RegisterComponentClass<T>() and has a `Q_INVOKABLE explicit
//   T(zn::TComponent* owner)` constructor. Collection items have a
//   `Q_INVOKABLE explicit T(zn::TCollection* collection)` constructor (or
//   the collection overrides CreateItem).
#include "platform/znException.h"
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace zn {

class TComponent;
class TCollection;
class TCollectionItem;

class TPersistent : public QObject
{
  Q_OBJECT
public:
  explicit TPersistent(QObject* parent = nullptr) : QObject(parent) {}

  // Copies source's state into this object; the base asks source to
  // AssignTo this and raises EConvertError "Cannot assign a X to a Y" when
  // neither side knows the other.
  virtual void Assign(const TPersistent& source);
  // The class name as streams and messages show it (without namespace).
  QString ClassName() const;

protected:
  virtual void AssignTo(TPersistent& dest) const;
};

enum TOperation : uint8_t { opInsert, opRemove };

enum TComponentStateFlag : uint8_t { csLoading = 0x01, csReading = 0x02, csDestroying = 0x04, csDesigning = 0x08 };
Q_DECLARE_FLAGS(TComponentState, TComponentStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComponentState)

// A holder's side of a free notification: while attached to a component it
// is told (Freed) when that component is destroyed, and is detached then.
class TFreeNotifyLink
{
public:
  TFreeNotifyLink() = default;
  TFreeNotifyLink(const TFreeNotifyLink&) = delete;
  TFreeNotifyLink& operator=(const TFreeNotifyLink&) = delete;
  virtual ~TFreeNotifyLink() { Attach(nullptr); }

  TComponent* Target() const { return FTarget; }
  void Attach(TComponent* target);

protected:
  virtual void Freed() {}

private:
  friend class TComponent;
  TComponent* FTarget = nullptr;
};

// A reference to a component that becomes null when the component is
// destroyed; OnFree (optional) is called after it was cleared.
template <class T>
class TComponentRef : public TFreeNotifyLink
{
public:
  TComponentRef() = default;
  explicit TComponentRef(T* target) { Set(target); }
  T* Get() const { return static_cast<T*>(Target()); }
  void Set(T* target) { Attach(target); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Target() != nullptr; }

  std::function<void()> OnFree;

protected:
  void Freed() override
  {
    if (OnFree)
      OnFree();
  }
};

// A named object owned by another component. The owner destroys what it
// owns (first to last) when it is destroyed. Invariant: c is in
// o->FComponents exactly when c->FOwner == o; every link in FLinks has
// FTarget == this.
class TComponent : public TPersistent
{
  Q_OBJECT
public:
  Q_INVOKABLE explicit TComponent(zn::TComponent* owner = nullptr);
  ~TComponent() override;

  QString Name() const { return objectName(); }
  // Raises EConvertError for a name that is not an identifier or that
  // another component of the owner already carries (ignoring case).
  virtual void SetName(const QString& name);

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(size_t(index)); }
  int ComponentIndex() const;
  // The owned component with this name, ignoring case; null if none.
  TComponent* FindComponent(const QString& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();

  // Asks to be told (Notification opRemove) when other is destroyed.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  // csLoading from the start of a stream read into this component until its
  // Loaded; csDestroying from the start of destruction on.
  TComponentState ComponentState() const { return FState; }
  bool Destroying() const { return FState.testFlag(csDestroying); }

  // The streaming parent: the component whose object block holds this
  // one's in a stream (a lexer's library). The base has none.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}
  // Calls proc for each child object a stream of this component holds, in
  // order; root is the stream's root. The base has none.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const;

protected:
  // Told when a component is inserted into or removed from this one, and
  // when a component this one asked about is destroyed.
  virtual void Notification(TComponent* component, TOperation operation);
  // Called by the reader after a whole stream was read into this component
  // (references resolved, csLoading already cleared).
  virtual void Loaded() {}
  friend class TComponentTextReader;

private:
  friend class TFreeNotifyLink;
  void NotifyAll(TComponent* component, TOperation operation);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies; // components to tell when this one goes
  std::vector<TFreeNotifyLink*> FLinks;
  TComponentState FState;
};

// Whether name is an identifier: a letter or "_", then letters, digits, "_".
bool IsValidIdent(const QString& name);

// Classes the reader may create by name. T needs a Q_INVOKABLE constructor
// taking a zn::TComponent* owner.
void RegisterComponentClass(const QMetaObject& metaObject);
template <class T>
void RegisterComponentClass() { RegisterComponentClass(T::staticMetaObject); }
// The registered class with that class name (without namespace), or null.
const QMetaObject* FindComponentClass(const QString& className);

// One element of a collection. Invariant: when FCollection is set, the item
// is in FCollection's list at position Index().
class TCollectionItem : public TPersistent
{
  Q_OBJECT
public:
  // Adds itself to collection (when given) at the end.
  Q_INVOKABLE explicit TCollectionItem(zn::TCollection* collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* collection);
  int Index() const;
  // Moves the item within its collection; out-of-range values are clamped.
  virtual void SetIndex(int index);
  int ID() const { return FID; }
  // The item's name in editors; the base answers the class name.
  virtual QString DisplayName() const;
  virtual void SetDisplayName(const QString& name);

protected:
  // Tells the collection the item changed (allItems: the change concerns
  // them all, e.g. a rename that others refer to).
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

enum TCollectionNotification : uint8_t { cnAdded, cnExtracting, cnDeleting };

// An ordered list of items of one item class, which it owns. Invariant:
// every item in FItems has FCollection == this.
class TCollection : public TPersistent
{
  Q_OBJECT
public:
  // itemClass must descend from TCollectionItem; owner is the object the
  // collection belongs to (for display paths and Update propagation).
  TCollection(const QMetaObject& itemClass, QObject* owner = nullptr);
  ~TCollection() override;

  const QMetaObject& ItemClass() const { return *FItemClass; }
  QObject* Owner() const { return FOwner; }
  int Count() const { return int(FItems.size()); }
  TCollectionItem* Items(int index) const;
  template <class T>
  T* ItemAs(int index) const { return static_cast<T*>(Items(index)); }

  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  void Move(int curIndex, int newIndex);
  TCollectionItem* FindItemID(int id) const;

  // Clears and adds a copy (Assign) of each of source's items; source must
  // be a TCollection.
  void Assign(const TPersistent& source) override;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

protected:
  // Makes a new item attached to this collection. The base constructs the
  // item class through its Q_INVOKABLE (zn::TCollection*) constructor.
  virtual TCollectionItem* CreateItem();
  // item changed, or null: the whole collection changed. Not called while
  // updating; EndUpdate of the last level calls Update(nullptr).
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  // Update unless updating.
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  const QMetaObject* FItemClass;
  QObject* FOwner;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
  int FConstructor = -2; // the item class's (TCollection*) constructor; -2 not looked up yet
};

} // namespace zn
