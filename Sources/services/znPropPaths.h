#pragma once
// Property paths: a published property of an object, or of the objects
// around it, named by a dotted chain such as "Gutter.Width", "Owner.Top",
// "SyntKeyMapping1.AsString", "Styles[2].Font" or "Styles[\"Comment\"].Font",
// and the text form of property values that settings files store.
//
// A segment while walking names, in this order: a collection item
// (name[index] or name["display name"]), an object-valued or value-type
// (gadget) property of the current object, "Owner" (any case), a component
// owned by the lookup owner (first segment only), a component owned by the
// current object. Where a segment cannot be walked, it and the rest of the
// path are the property name on the last object reached; a property of
// that name usually does not exist and the path then names nothing.
// Property names match ignoring case, so "Visible" reaches a widget's
// "visible".
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace zn {

// How a property's value is read, written and stored as text.
enum TPropValueKind : uint8_t {
  pvkUnsupported, // no text form and no copy (methods, records, arrays, ...)
  pvkBool,
  pvkEnum,
  pvkSet,
  pvkInteger, // up to 32 bits
  pvkInt64,
  pvkChar,  // one character, stored as that character
  pvkFloat,
  pvkString,
  pvkVariant,
  pvkStringList, // QStringList or a registered TWideStrings pointer
  pvkGadget,     // a value type with properties of its own (a font)
  pvkObject,     // a pointer to a QObject
};

TPropValueKind PropValueKind(const QMetaProperty& prop);

// An object, or a value-type member inside one: Chain lists the gadget
// properties walked from Object down (empty: Object itself).
struct TPropHolder
{
  QPointer<QObject> Object;
  std::vector<QMetaProperty> Chain;

  const QMetaObject* Meta() const;
  bool operator==(const TPropHolder& other) const;
};

// One property of a holder. Reading and writing through a chain of value
// members reads each member, changes the copy and writes it back up.
struct TPropRef
{
  TPropHolder Holder;
  QMetaProperty Prop;

  TPropValueKind Kind() const { return PropValueKind(Prop); }
  bool Writable() const;
  QVariant Read() const;
  bool Write(const QVariant& value) const;
};

// Where a path leads: the last object reached and the property path left
// on it; an empty Rest means the path names the holder itself.
struct TResolvedPath
{
  TPropHolder Holder;
  QString Rest;
};

// Walks path from root; lookupOwner is the object whose owned components
// the first segment may name (null: none).
TResolvedPath ResolvePropPath(QObject* root, QObject* lookupOwner, const QString& path);
// The property named name on holder (exact case first, then ignoring case).
std::optional<QMetaProperty> FindHolderProperty(const TPropHolder& holder, const QString& name);
// The property the resolved path ends in; nullopt when it names none.
std::optional<TPropRef> FindPathProperty(const TResolvedPath& resolved);

// The component an object belongs to: a TComponent's owner, otherwise the
// object's parent.
QObject* OwnerOf(QObject* object);
// The component of that name (ignoring case) that owner owns, or its child
// object of that name; null when none.
QObject* FindOwnedObject(QObject* owner, const QString& name);

// The value as settings text: enumerations and sets by member names (a set
// as "a,b"), numbers in decimal, a character as itself, a string list as
// its lines each followed by CR LF. nullopt when the kind has no text form.
std::optional<QString> PropValueText(const TPropRef& ref);
// Sets the property from settings text. A character property takes the
// first character of a non-empty text; a string list is replaced by the
// lines of the text. False when the text does not fit the type or the
// property cannot be set; the property is then unchanged.
bool SetPropValueText(const TPropRef& ref, const QString& text);

// The stored properties a value name stands for, with their names: a
// scalar or string-list property is itself; an object or value-type
// property stands for its stored properties, recursively, named name + "."
// + sub-property. Below the top, 64-bit integers, unsupported kinds, null
// objects and references to components are left out.
struct TNamedProp
{
  QString Name;
  TPropRef Ref;
};
std::vector<TNamedProp> ExpandStoredProps(const TPropRef& ref, const QString& name);
// The same for every stored property of a whole holder.
std::vector<TNamedProp> ExpandHolder(const TPropHolder& holder, const QString& name);

// Copies one property's value from source to dest, which must have the
// same type: values by value, an object handed to dest's setter (or, for a
// read-only owned object, copied into dest's object), a string list line
// by line. False when nothing was copied.
bool CopyPropValue(const TPropRef& source, const TPropRef& dest);

} // namespace zn
