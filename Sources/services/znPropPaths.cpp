/*
 * Turns dotted text paths into references to Qt properties, and turns the values behind them into
 * text and back. ResolvePropPath walks a path segment by segment to a TPropHolder,
 * FindPathProperty makes a TPropRef of the name that is left, and PropValueText, SetPropValueText,
 * CopyPropValue and ExpandStoredProps work on that reference. PropValueKind sorts a property's
 * type into one kind, and the later steps choose their handling by that kind. A reference keeps
 * the object and the chain of value members below it, not the value, so each read or write goes
 * back to the live object.
 */
#include "services/znPropPaths.h"
#include "platform/znComponentStream.h"
#include "platform/znPersistent.h"
#include "text/znWideStringList.h"
#include <QLocale>
#include <QMetaEnum>
#include <QStringList>
#include <deque>

namespace zn {

namespace {

// Deeper nesting than this is a cycle through value members or objects.
constexpr int kMaxDepth = 16;

// The general string lists are string-list properties wherever they appear.
const bool kListTypesRegistered = [] {
  // Runs during static initialisation. Code in another source file's static initialisers may run
  // earlier and can't count on these two classes being registered here.
  RegisterStringListClass<TWideStrings>();
  RegisterStringListClass<TWideStringList>();
  return true;
}();

bool SameName(const QString& a, const char* b)
{
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// ---- path segments

// Splits at "." outside brackets and quotes, so a quoted display name may
// hold dots.
QStringList SplitPath(const QString& path)
{
  // The result holds at least one segment, even for an empty path, and ResolvePropPath relies on
  // that when it looks at the last one. Brackets and quotes stay in the segment because
  // ParseIndexed needs them: Styles["a.b"].Font gives Styles["a.b"] and Font. An unclosed bracket
  // keeps the rest of the path in one segment.
  QStringList segments;
  QString current;
  bool quoted = false;
  int brackets = 0;
  for (QChar c : path) {
    if (c == u'"' && brackets > 0)
      quoted = !quoted;
    else if (!quoted && c == u'[')
      ++brackets;
    else if (!quoted && c == u']' && brackets > 0)
      --brackets;
    if (c == u'.' && !quoted && brackets == 0) {
      segments.append(current);
      current.clear();
    } else {
      current += c;
    }
  }
  segments.append(current);
  return segments;
}

// name[index] or name["display name"].
struct TIndexedSegment
{
  // After a successful ParseIndexed exactly one of Index and DisplayName is set; CollectionItem
  // dereferences DisplayName without a test once Index is empty.
  QString Name;
  std::optional<int> Index;
  std::optional<QString> DisplayName;
};

std::optional<TIndexedSegment> ParseIndexed(const QString& segment)
{
  // For Styles[2] the bracket is at 6 and the size is 9, so inner is the 9 - 6 - 2 = 1 character
  // from position 7, "2". A bracket at position 0 is refused because no collection name precedes
  // it.
  const qsizetype open = segment.indexOf(u'[');
  if (open <= 0 || !segment.endsWith(u']'))
    return std::nullopt;
  TIndexedSegment s;
  s.Name = segment.left(open).trimmed();
  const QString inner = segment.mid(open + 1, segment.size() - open - 2).trimmed();
  // The size test keeps a lone quote from counting as both the opening and the closing one; [""]
  // is accepted and asks for an empty display name.
  if (inner.size() >= 2 && inner.startsWith(u'"') && inner.endsWith(u'"')) {
    s.DisplayName = inner.mid(1, inner.size() - 2);
    return s;
  }
  bool ok = false;
  const int index = inner.toInt(&ok);
  if (!ok)
    return std::nullopt;
  // A negative number gets through here; CollectionItem does the range check.
  s.Index = index;
  return s;
}

// ---- integers, enumerations and sets

// Enumerations and sets convert to and from their integer value like any
// integer type. A value fits when it lies in the type's signed or unsigned
// range (a 32-bit set with its top bit set reads back negative) and its
// bits survive the conversion.
std::optional<QVariant> MakeInteger(QMetaType mt, qint64 value)
{
  const int bits = int(mt.sizeOf()) * 8;
  if (bits <= 0 || bits > 64)
    return std::nullopt;
  // For 8 bits this lets -128 to 255 through, the signed and unsigned ranges joined. Types of 64
  // bits skip the test, since every qint64 fits and the shift by 64 would be undefined.
  if (bits < 64 && (value < -(qint64(1) << (bits - 1)) || value > (qint64(1) << bits) - 1))
    return std::nullopt;
  QVariant v(value);
  if (!v.convert(mt))
    return std::nullopt;
  // Compares just the bits the type has, because a signed type reads back sign-extended.
  // 2147483648 put in a 32-bit signed type comes back as -2147483648; the low 32 bits agree, so it
  // is accepted.
  const quint64 mask = bits < 64 ? (quint64(1) << bits) - 1 : ~quint64(0);
  if ((quint64(v.toLongLong()) & mask) != (quint64(value) & mask))
    return std::nullopt;
  return v;
}

// Decimal, or hexadecimal after "$".
std::optional<qint64> ParseInteger(const QString& text)
{
  const QString t = text.trimmed();
  bool ok = false;
  // "$FF" gives 255. Text that isn't a number, or is beyond the qint64 range, clears ok and gives
  // nullopt.
  const qint64 value = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The enumeration of an enum or set property. The property knows those of
// its own class; one declared in a meta-object namespace is found through
// the value type (a set by its flag's alias, the enum name).
QMetaEnum EnumOf(const QMetaProperty& prop)
{
  if (prop.enumerator().isValid())
    return prop.enumerator();
  const QMetaObject* meta = prop.metaType().metaObject();
  // Reduces the type name to the bare enumeration name: "QFlags<Qt::AlignmentFlag>" is cut after
  // the last colon to "AlignmentFlag>" and then loses the ">". If nothing is found the result is
  // an invalid QMetaEnum, which the text functions below accept as an enumeration without keys.
  QByteArray name = prop.metaType().name();
  name = name.mid(name.lastIndexOf(':') + 1);
  if (name.endsWith('>'))
    name.chop(1);
  const int index = meta ? meta->indexOfEnumerator(name.constData()) : -1;
  return index >= 0 ? meta->enumerator(index) : QMetaEnum();
}

std::optional<int> EnumKeyValue(const QMetaEnum& e, QStringView key)
{
  for (int i = 0; i < e.keyCount(); ++i)
    if (key.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
      return e.value(i);
  return std::nullopt;
}

QString EnumText(const QMetaEnum& e, qint64 value)
{
  // A value without a key is written as its number, which ParseEnum reads back through
  // ParseInteger.
  const char* key = e.isValid() ? e.valueToKey(int(value)) : nullptr;
  return key ? QString::fromLatin1(key) : QString::number(value);
}

QString SetText(const QMetaEnum& e, qint64 bits)
{
  QStringList names;
  for (int i = 0; e.isValid() && i < e.keyCount(); ++i) {
    // The cast goes through quint32 so that a flag in bit 31, a negative int, becomes 2147483648
    // with one bit set. Sign-extended to 64 bits it would have 33 bits set and fail the single-bit
    // test.
    const qint64 member = quint32(e.value(i));
    // Members that combine several bits are passed over, since their bits are listed under the
    // single-bit names. Zero-valued members have no bit and are passed over too.
    if (qPopulationCount(quint64(member)) == 1 && (bits & member))
      names.append(QString::fromLatin1(e.key(i)));
  }
  return names.join(u',');
}

std::optional<qint64> ParseEnum(const QMetaEnum& e, const QString& text)
{
  // Names are tried before numbers, so a plain number such as "3" or "$3" is accepted when it
  // matches no key.
  if (const std::optional<int> v = EnumKeyValue(e, QStringView(text).trimmed()))
    return *v;
  return ParseInteger(text);
}

// "a,b" with or without brackets and blanks.
std::optional<qint64> ParseSet(const QMetaEnum& e, const QString& text)
{
  QStringView rest = QStringView(text).trimmed();
  if (rest.startsWith(u'[') && rest.endsWith(u']'))
    rest = rest.mid(1, rest.size() - 2);
  // Starts from the empty set, so "" and "[]" give 0. With a = 1 and b = 4, "[a, b]" gives 5.
  // Blank members are skipped, but one unknown name rejects the whole text rather than setting
  // part of it.
  qint64 bits = 0;
  for (QStringView member : rest.split(u',')) {
    member = member.trimmed();
    if (member.isEmpty())
      continue;
    const std::optional<int> v = EnumKeyValue(e, member);
    if (!v)
      return std::nullopt;
    bits |= quint32(*v);
  }
  return bits;
}

// ---- string lists

// Splits at CR LF, CR and LF; a final break gives no empty last line.
QStringList SplitTextLines(const QString& text)
{
  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(current);
      current.clear();
      // Steps over the LF of a CR LF pair; otherwise the pair would count as two breaks and add an
      // empty line.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        ++i;
    } else {
      current += c;
    }
  }
  if (!current.isEmpty())
    lines.append(current);
  return lines;
}

QString JoinTextLines(const QStringList& lines)
{
  // Every line gets a break, the last one too, so an empty list gives "" while a list of one empty
  // line gives CR LF. SplitTextLines tells the two apart in the same way.
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QLatin1String("\r\n");
  }
  return text;
}

// The list a registered list pointer points to (the variant holds the
// pointer itself).
void* ListPointer(const QVariant& v) { return *static_cast<void* const*>(v.constData()); }

QStringList ReadLines(const TPropRef& ref)
{
  const QVariant v = ref.Read();
  if (v.metaType().id() == QMetaType::QStringList)
    return v.toStringList();
  const TStringListStreamer* streamer = FindStringListType(v.metaType());
  void* list = ListPointer(v);
  QStringList lines;
  if (!streamer || !list)
    return lines;
  const int count = streamer->Count(list);
  for (int i = 0; i < count; ++i)
    lines.append(streamer->Line(list, i));
  return lines;
}

bool WriteLines(const TPropRef& ref, const QStringList& lines)
{
  // A QStringList is a value and has to go back through the property's setter. A registered list
  // is changed in place through its pointer, so that path needs no writable property.
  if (ref.Prop.metaType().id() == QMetaType::QStringList)
    return ref.Writable() && ref.Write(lines);
  const QVariant v = ref.Read();
  const TStringListStreamer* streamer = FindStringListType(v.metaType());
  void* list = ListPointer(v);
  if (!streamer || !list)
    return false;
  streamer->SetLines(list, lines);
  return true;
}

// ---- walking

// The object a collection item segment names on object, or null.
QObject* CollectionItem(QObject* object, const TIndexedSegment& segment)
{
  const TPropHolder holder{object, {}};
  const std::optional<QMetaProperty> prop = FindHolderProperty(holder, segment.Name);
  if (!prop || PropValueKind(*prop) != pvkObject)
    return nullptr;
  auto* collection = qobject_cast<TCollection*>(prop->read(object).value<QObject*>());
  if (!collection)
    return nullptr;
  // An index outside 0 to Count() - 1 gives null. Display names are compared with case, unlike
  // property and component names, and the first match wins.
  if (segment.Index)
    return *segment.Index >= 0 && *segment.Index < collection->Count() ? collection->Items(*segment.Index) : nullptr;
  for (int i = 0; i < collection->Count(); ++i)
    if (collection->Items(i)->DisplayName() == *segment.DisplayName)
      return collection->Items(i);
  return nullptr;
}

// The object a segment names as an object, not as a property: a collection
// item, the owner, or an owned component.
QObject* NamedObject(QObject* object, const QString& segment, QObject* lookupOwner)
{
  // A bracketed segment is settled here: when the collection has no such item the result is null,
  // without a search for a component of that name.
  if (const std::optional<TIndexedSegment> indexed = ParseIndexed(segment))
    return CollectionItem(object, *indexed);
  // Tested before the component searches, so a component that is itself named "Owner" can't be
  // reached by this segment.
  if (segment.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0)
    return OwnerOf(object);
  if (lookupOwner)
    if (QObject* found = FindOwnedObject(lookupOwner, segment))
      return found;
  return FindOwnedObject(object, segment);
}

// One step of the walk from holder; false when the segment names nothing
// to walk into.
bool Step(TPropHolder& holder, const QString& segment, QObject* lookupOwner)
{
  if (!ParseIndexed(segment)) {
    // A property that can't be walked into, such as a number or a null object pointer, doesn't end
    // the step. Control falls through to NamedObject, where a component of the same name may still
    // match.
    if (const std::optional<QMetaProperty> prop = FindHolderProperty(holder, segment)) {
      const TPropValueKind kind = PropValueKind(*prop);
      if (kind == pvkGadget) {
        // Stays on the same object and lengthens the chain, because a value member has no address
        // to hold on to. Walking into an object instead starts a new holder with an empty chain.
        holder.Chain.push_back(*prop);
        return true;
      }
      if (kind == pvkObject && holder.Chain.empty()) {
        if (QObject* value = prop->read(holder.Object).value<QObject*>()) {
          holder = TPropHolder{value, {}};
          return true;
        }
      }
    }
  }
  // Collection items, owners and components belong to objects, so they aren't looked up from
  // inside a value member.
  if (!holder.Chain.empty())
    return false;
  QObject* next = NamedObject(holder.Object, segment, lookupOwner);
  if (!next)
    return false;
  holder = TPropHolder{next, {}};
  return true;
}

bool IsComponentObject(const QObject* object)
{
  // Widgets count as components even when they don't derive from TComponent.
  return qobject_cast<const TComponent*>(object) || object->isWidgetType();
}

void ExpandInto(const TPropRef& ref, const QString& name, bool top, int depth, std::vector<TNamedProp>& out);

// Calls ExpandInto for each stored, readable property, which calls back here for objects and value
// types with depth one higher. Depths 0 to 16 are expanded, so a non-component object with a
// property pointing to itself lists its scalar properties 17 times under ever longer names before
// the recursion ends.
void ExpandHolderInto(const TPropHolder& holder, const QString& name, int depth, std::vector<TNamedProp>& out)
{
  const QMetaObject* meta = holder.Meta();
  if (!meta || depth > kMaxDepth)
    return;
  // QObject's objectName is the component name, not a setting.
  const int first = holder.Chain.empty() ? QObject::staticMetaObject.propertyCount() : 0;
  // QObject's own properties come first in the index order, so starting at its property count
  // skips them. A value type has no such base and starts at 0.
  for (int i = first; i < meta->propertyCount(); ++i) {
    const QMetaProperty prop = meta->property(i);
    if (prop.isStored() && prop.isReadable())
      ExpandInto(TPropRef{holder, prop}, name + u'.' + QLatin1String(prop.name()), false, depth + 1, out);
  }
}

// top is true just for the property the caller named. It lets a 64-bit integer or a component
// reference through when asked for directly, while the same kinds met during recursion are left
// out.
void ExpandInto(const TPropRef& ref, const QString& name, bool top, int depth, std::vector<TNamedProp>& out)
{
  switch (ref.Kind()) {
  case pvkUnsupported:
    return;
  case pvkInt64:
    if (top)
      out.push_back({name, ref});
    return;
  case pvkGadget: {
    TPropHolder inner = ref.Holder;
    // The chain is extended instead of reading the value, so the references put in out can later
    // write through to the object.
    inner.Chain.push_back(ref.Prop);
    ExpandHolderInto(inner, name, depth, out);
    return;
  }
  case pvkObject: {
    QObject* value = ref.Read().value<QObject*>();
    // Without the component test the expansion would wander into other components and list their
    // settings under this name.
    if (!value || (!top && IsComponentObject(value)))
      return;
    ExpandHolderInto(TPropHolder{value, {}}, name, depth, out);
    return;
  }
  default:
    out.push_back({name, ref});
  }
}

} // namespace

// ---- holders and references

const QMetaObject* TPropHolder::Meta() const
{
  // The innermost value member decides which properties are visible; Object matters here only when
  // the chain is empty. The result is null when the object is gone, as QPointer clears itself on
  // destruction.
  if (!Chain.empty())
    return Chain.back().metaType().metaObject();
  return Object ? Object->metaObject() : nullptr;
}

bool TPropHolder::operator==(const TPropHolder& other) const
{
  if (Object != other.Object || Chain.size() != other.Chain.size())
    return false;
  // An index has meaning only within its class, so the enclosing meta-object is compared as well.
  for (size_t i = 0; i < Chain.size(); ++i)
    if (Chain[i].propertyIndex() != other.Chain[i].propertyIndex()
        || Chain[i].enclosingMetaObject() != other.Chain[i].enclosingMetaObject())
      return false;
  return true;
}

bool TPropRef::Writable() const
{
  if (!Prop.isWritable())
    return false;
  // Write stores each changed copy back through its member, so one read-only member in the chain
  // makes the whole reference read-only.
  for (const QMetaProperty& member : Holder.Chain)
    if (!member.isWritable())
      return false;
  return true;
}

QVariant TPropRef::Read() const
{
  if (!Holder.Object)
    return {};
  if (Holder.Chain.empty())
    return Prop.read(Holder.Object);
  // Each step reads from the copy the step before it made, so the returned value is detached from
  // the object.
  QVariant value = Holder.Chain.front().read(Holder.Object);
  for (size_t i = 1; i < Holder.Chain.size(); ++i)
    value = Holder.Chain[i].readOnGadget(value.constData());
  return Prop.readOnGadget(value.constData());
}

bool TPropRef::Write(const QVariant& value) const
{
  if (!Holder.Object)
    return false;
  if (Holder.Chain.empty())
    return Prop.write(Holder.Object, value);
  // Read every value member down the chain, change the innermost copy and
  // write the copies back up.
  std::vector<QVariant> values;
  // values[i] holds the copy of Chain[i]. For a chain Font and property Size, the Font is read,
  // Size is changed in that copy, and the copy is handed to the object's Font setter. The object
  // itself is written once, at the end, so a failure on an inner member leaves it as it was.
  values.push_back(Holder.Chain.front().read(Holder.Object));
  for (size_t i = 1; i < Holder.Chain.size(); ++i)
    values.push_back(Holder.Chain[i].readOnGadget(values.back().constData()));
  if (!Prop.writeOnGadget(values.back().data(), value))
    return false;
  for (size_t i = Holder.Chain.size() - 1; i > 0; --i)
    if (!Holder.Chain[i].writeOnGadget(values[i - 1].data(), values[i]))
      return false;
  return Holder.Chain.front().write(Holder.Object, values.front());
}

TPropValueKind PropValueKind(const QMetaProperty& prop)
{
  const QMetaType mt = prop.metaType();
  // Tested first because enumeration and flag types have ids of their own that the switch below
  // doesn't list.
  if (mt.flags() & QMetaType::IsEnumeration)
    return QByteArray(mt.name()).startsWith("QFlags<") ? pvkSet : pvkEnum;
  switch (mt.id()) {
  case QMetaType::Bool: return pvkBool;
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::SChar: case QMetaType::UChar:
    return pvkInteger;
  case QMetaType::Long: case QMetaType::ULong:
    // long has 4 bytes on 64-bit Windows and 8 on 64-bit Linux, so its kind follows the size.
    return mt.sizeOf() == 8 ? pvkInt64 : pvkInteger;
  case QMetaType::LongLong: case QMetaType::ULongLong: return pvkInt64;
  case QMetaType::Char: case QMetaType::QChar: case QMetaType::Char16: return pvkChar;
  case QMetaType::Double: case QMetaType::Float: return pvkFloat;
  case QMetaType::QString: return pvkString;
  case QMetaType::QVariant: return pvkVariant;
  case QMetaType::QStringList: return pvkStringList;
  default: break;
  }
  // Comes before the object test, so a registered list class that also derives from QObject is
  // treated as lines of text and not expanded as an object.
  if (FindStringListType(mt))
    return pvkStringList;
  if (mt.flags() & QMetaType::PointerToQObject)
    return pvkObject;
  if (mt.flags() & QMetaType::IsGadget)
    return pvkGadget;
  return pvkUnsupported;
}

// ---- resolution

QObject* OwnerOf(QObject* object)
{
  if (!object)
    return nullptr;
  // A TComponent without an owner falls through to its QObject parent.
  if (auto* component = qobject_cast<TComponent*>(object); component && component->Owner())
    return component->Owner();
  return object->parent();
}

QObject* FindOwnedObject(QObject* owner, const QString& name)
{
  if (!owner || name.isEmpty())
    return nullptr;
  if (auto* component = qobject_cast<TComponent*>(owner))
    if (TComponent* found = component->FindComponent(name))
      return found;
  // Widgets on a window sit in nested parents; the nearest match wins.
  std::deque<QObject*> queue(owner->children().begin(), owner->children().end());
  // Breadth first: all children of one level are tested before any grandchild, which is what makes
  // the nearest match win.
  while (!queue.empty()) {
    QObject* child = queue.front();
    queue.pop_front();
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return child;
    queue.insert(queue.end(), child->children().begin(), child->children().end());
  }
  return nullptr;
}

std::optional<QMetaProperty> FindHolderProperty(const TPropHolder& holder, const QString& name)
{
  const QMetaObject* meta = holder.Meta();
  if (!meta || name.isEmpty())
    return std::nullopt;
  // Without an exact match the loop below goes by index, base class properties first, so of two
  // names that differ just in case the lower index is returned.
  const int exact = meta->indexOfProperty(name.toLatin1().constData());
  if (exact >= 0)
    return meta->property(exact);
  for (int i = 0; i < meta->propertyCount(); ++i)
    if (SameName(name, meta->property(i).name()))
      return meta->property(i);
  return std::nullopt;
}

TResolvedPath ResolvePropPath(QObject* root, QObject* lookupOwner, const QString& path)
{
  TResolvedPath result{TPropHolder{root, {}}, {}};
  if (!root)
    return result;
  const QStringList segments = SplitPath(path);
  qsizetype i = 0;
  // The last segment is left out of the walk because it normally names a property. In
  // "Gutter.Width" the loop steps into Gutter and stops with i = 1, leaving "Width" as Rest. If a
  // middle segment fails, i stays on it, and it and the segments after it become Rest.
  for (; i + 1 < segments.size(); ++i)
    if (!Step(result.Holder, segments[i], i == 0 ? lookupOwner : nullptr))
      break;
  // True only when the whole walk succeeded. A property is preferred to an object of the same
  // name, so "Owner" means a property called that if the holder has one.
  if (i + 1 == segments.size() && result.Holder.Chain.empty()
      && !FindHolderProperty(result.Holder, segments[i])) {
    // The last segment may name a whole object.
    if (QObject* whole = NamedObject(result.Holder.Object, segments[i], i == 0 ? lookupOwner : nullptr)) {
      result.Holder = TPropHolder{whole, {}};
      return result;
    }
  }
  result.Rest = segments.mid(i).join(u'.');
  return result;
}

std::optional<TPropRef> FindPathProperty(const TResolvedPath& resolved)
{
  if (resolved.Rest.isEmpty())
    return std::nullopt;
  // Rest may still hold several segments after a failed walk; it is looked up as one name.
  const std::optional<QMetaProperty> prop = FindHolderProperty(resolved.Holder, resolved.Rest);
  if (!prop || !prop->isReadable())
    return std::nullopt;
  return TPropRef{resolved.Holder, *prop};
}

// ---- value text

std::optional<QString> PropValueText(const TPropRef& ref)
{
  const TPropValueKind kind = ref.Kind();
  // Handled before the general read, so an unset list pointer gives empty text and not nullopt.
  if (kind == pvkStringList)
    return JoinTextLines(ReadLines(ref));
  const QVariant v = ref.Read();
  if (!v.isValid())
    return std::nullopt;
  switch (kind) {
  case pvkBool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  case pvkEnum: return EnumText(EnumOf(ref.Prop), v.toLongLong());
  case pvkSet: return SetText(EnumOf(ref.Prop), v.toLongLong());
  case pvkInteger:
    return QString::number(v.toLongLong());
  case pvkInt64:
    return v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong
               ? QString::number(v.toULongLong())
               : QString::number(v.toLongLong());
  case pvkChar:
    if (v.metaType().id() == QMetaType::Char)
      return QString(QChar::fromLatin1(*static_cast<const char*>(v.constData())));
    return QString(v.toChar());
  // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1".
  case pvkFloat: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  case pvkString: return v.toString();
  case pvkVariant: return v.toString();
  default: return std::nullopt;
  }
}

bool SetPropValueText(const TPropRef& ref, const QString& text)
{
  const TPropValueKind kind = ref.Kind();
  // Comes before the Writable test because a registered list can be filled through a read-only
  // property.
  if (kind == pvkStringList)
    return WriteLines(ref, SplitTextLines(text));
  if (!ref.Writable())
    return false;
  const QMetaType mt = ref.Prop.metaType();
  // Stays empty when the text can't be parsed or converted, and the last line then returns false
  // without calling Write.
  std::optional<QVariant> value;
  switch (kind) {
  case pvkBool: {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == u'1')
      value = true;
    else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == u'0')
      value = false;
    break;
  }
  case pvkEnum:
  case pvkSet: {
    const std::optional<qint64> bits = kind == pvkEnum ? ParseEnum(EnumOf(ref.Prop), text) : ParseSet(EnumOf(ref.Prop), text);
    if (bits)
      value = MakeInteger(mt, *bits);
    break;
  }
  case pvkInteger:
  case pvkInt64:
    if (const std::optional<qint64> n = ParseInteger(text))
      value = MakeInteger(mt, *n);
    break;
  case pvkChar:
    // The text isn't trimmed here, unlike for numbers and booleans, because a blank is a valid
    // character value.
    if (text.isEmpty())
      return false;
    if (mt.id() == QMetaType::Char)
      value = QVariant::fromValue(char(text[0].toLatin1()));
    else if (mt.id() == QMetaType::Char16)
      value = QVariant::fromValue(char16_t(text[0].unicode()));
    else
      value = QVariant::fromValue(text[0]);
    break;
  case pvkFloat: {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (ok) {
      QVariant v(d);
      if (v.convert(mt))
        value = v;
    }
    break;
  }
  case pvkString:
  case pvkVariant:
    value = QVariant(text);
    break;
  default:
    break;
  }
  return value && ref.Write(*value);
}

// ---- expansion and copying

std::vector<TNamedProp> ExpandStoredProps(const TPropRef& ref, const QString& name)
{
  // Entries come out depth first, in the order of the meta-object's properties.
  std::vector<TNamedProp> out;
  ExpandInto(ref, name, true, 0, out);
  return out;
}

std::vector<TNamedProp> ExpandHolder(const TPropHolder& holder, const QString& name)
{
  std::vector<TNamedProp> out;
  ExpandHolderInto(holder, name, 0, out);
  return out;
}

bool CopyPropValue(const TPropRef& source, const TPropRef& dest)
{
  if (source.Prop.metaType() != dest.Prop.metaType())
    return false;
  switch (source.Kind()) {
  case pvkUnsupported:
    return false;
  case pvkStringList: {
    // When both properties point to the same list there is nothing to copy. QStringList is
    // excluded first because ListPointer must not be used on it.
    if (source.Prop.metaType().id() != QMetaType::QStringList
        && ListPointer(source.Read()) == ListPointer(dest.Read()))
      return false;
    return WriteLines(dest, ReadLines(source));
  }
  case pvkObject: {
    const QVariant value = source.Read();
    // A writable property receives the pointer itself, so whether the object is then shared or
    // copied is up to its setter.
    if (dest.Writable())
      return dest.Write(value);
    // A read-only property holds an object its owner made; it takes a copy.
    auto* from = qobject_cast<TPersistent*>(value.value<QObject*>());
    auto* to = qobject_cast<TPersistent*>(dest.Read().value<QObject*>());
    // A component found behind a read-only property is refused as a target, so Assign never
    // overwrites a whole component here.
    if (!from || !to || from == to || qobject_cast<TComponent*>(to))
      return false;
    to->Assign(*from);
    return true;
  }
  default:
    return dest.Writable() && dest.Write(source.Read());
  }
}

} // namespace zn
