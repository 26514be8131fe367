// The formatting side file: a signature, the styles as lists of named,
// typed property values, and the ranges as (start, end, style) triples.
// Every integer is 32-bit little-endian.
#include "platform/znException.h"
#include "platform/znSafeFile.h"
#include "platform/znStream.h"
#include "syntax/znFormatRanges.h"
#include <QMetaProperty>
#include <QtEndian>
#include <optional>

namespace zn {

namespace {

constexpr quint32 kSignature = 0x00A7A7A7;

// Value kinds of the stream encoding.
enum TValueKind : quint8 {
  // These numbers are stored in files, so changing one makes existing files unreadable. vaList and
  // vaNull frame the lists; the others precede a property's value.
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7,
  vaFalse = 8, vaTrue = 9, vaSet = 11, vaWString = 18
};

[[noreturn]] void InvalidFormat()
{
  throw EStreamError(QStringLiteral("Invalid stream format"));
}

// ---------------------------------------------------------------- writing

class TWriter
{
public:
  QByteArray Bytes;

  void Byte(quint8 b) { Bytes.append(char(b)); }
  void Int32(qint32 v)
  {
    char buf[4];
    qToLittleEndian(v, buf);
    Bytes.append(buf, 4);
  }
  // The length goes into one byte, so s must be shorter than 256 bytes. Length 0 serves as the end
  // mark of a set.
  void ShortString(const QByteArray& s)
  {
    Q_ASSERT(s.size() < 256);
    Byte(quint8(s.size()));
    Bytes.append(s);
  }
  // Picks the shortest kind that holds v: 100 takes two bytes, 300 takes three (03 2C 01), 100000
  // takes five.
  void Integer(qint64 v)
  {
    if (v >= -128 && v <= 127) {
      Byte(vaInt8);
      Byte(quint8(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
      Byte(vaInt16);
      char buf[2];
      qToLittleEndian(qint16(v), buf);
      Bytes.append(buf, 2);
    } else {
      Byte(vaInt32);
      Int32(qint32(v));
    }
  }
  void WideString(const QString& s)
  {
    Byte(vaWString);
    Int32(qint32(s.size()));
    for (QChar c : s) {
      char buf[2];
      qToLittleEndian(c.unicode(), buf);
      Bytes.append(buf, 2);
    }
  }
};

// One stored property: how it is reached (on the style, or on the style's
// font) and its path name.
struct TPropRef
{
  QMetaProperty Prop;
  bool OnFont = false;
  QByteArray Path;
};

const std::vector<TPropRef>& StyleProperties()
{
  // Built once and not changed afterwards, which keeps the pointers that FindProperty hands out
  // valid.
  static const std::vector<TPropRef> props = [] {
    std::vector<TPropRef> list;
    const QMetaObject& style = TSyntaxFormat::staticMetaObject;
    for (int i = 0; i < style.propertyCount(); ++i) {
      const QMetaProperty p = style.property(i);
      if (!p.isStored() || !p.isWritable())
        continue;
      // A font is not stored as one value: each of its stored properties becomes an entry of its
      // own, named by the font property, a dot and the sub-property.
      if (p.metaType() == QMetaType::fromType<TFont>()) {
        const QMetaObject& font = TFont::staticMetaObject;
        for (int k = 0; k < font.propertyCount(); ++k)
          if (font.property(k).isStored())
            list.push_back({font.property(k), true, QByteArray(p.name()) + '.' + font.property(k).name()});
        continue;
      }
      list.push_back({p, false, p.name()});
    }
    return list;
  }();
  return props;
}

QVariant ReadProp(const TPropRef& ref, const TSyntaxFormat& style)
{
  if (ref.OnFont) {
    const TFont font = style.Font();
    return ref.Prop.readOnGadget(&font);
  }
  return ref.Prop.read(&style);
}

void WriteValue(TWriter& w, const TPropRef& ref, const QVariant& value)
{
  const QMetaProperty& p = ref.Prop;
  // Has to come before the enum test, because Qt answers true to isEnumType for flags as well.
  if (p.isFlagType()) {
    w.Byte(vaSet);
    const QMetaEnum e = p.enumerator();
    const int bits = value.toInt();
    // A zero key would match any bits and is left out. A key that combines several bits is written
    // beside its single members, which the reader simply ORs together.
    for (int k = 0; k < e.keyCount(); ++k)
      if (e.value(k) != 0 && (bits & e.value(k)) == e.value(k))
        w.ShortString(e.key(k));
    w.ShortString({});
  } else if (p.isEnumType()) {
    w.Byte(vaIdent);
    w.ShortString(p.enumerator().valueToKey(value.toInt()));
  } else if (p.metaType().id() == QMetaType::Bool) {
    w.Byte(value.toBool() ? vaTrue : vaFalse);
  } else if (p.metaType().id() == QMetaType::QString) {
    w.WideString(value.toString());
  } else {
    w.Integer(value.toLongLong());
  }
}

void WriteStyle(TWriter& w, const TSyntaxFormat& style)
{
  // Only what differs from a fresh style, as component streams do.
  static const TSyntaxFormat fresh;
  w.Byte(vaList);
  // Leaving out defaults works because ReadStyle starts from a fresh style too; a changed default
  // would therefore change what existing files mean.
  for (const TPropRef& ref : StyleProperties()) {
    const QVariant value = ReadProp(ref, style);
    if (value == ReadProp(ref, fresh))
      continue;
    w.ShortString(ref.Path);
    WriteValue(w, ref, value);
  }
  // Doubles as an empty property name: ReadStyle reads this zero byte as a string of length 0 and
  // stops.
  w.Byte(vaNull);
}

// ---------------------------------------------------------------- reading

class TReader
{
public:
  // Keeps a reference, so the bytes must outlive the reader.
  explicit TReader(const QByteArray& bytes) : FBytes(bytes) {}

  qsizetype Left() const { return FBytes.size() - FPos; }
  quint8 Byte()
  {
    Need(1);
    return quint8(FBytes[FPos++]);
  }
  qint32 Int32()
  {
    Need(4);
    const qint32 v = qFromLittleEndian<qint32>(FBytes.constData() + FPos);
    FPos += 4;
    return v;
  }
  qint16 Int16()
  {
    Need(2);
    const qint16 v = qFromLittleEndian<qint16>(FBytes.constData() + FPos);
    FPos += 2;
    return v;
  }
  QByteArray ShortString()
  {
    const int n = Byte();
    Need(n);
    const QByteArray s = FBytes.mid(FPos, n);
    FPos += n;
    return s;
  }
  QString WideString()
  {
    const qint32 n = Int32();
    // Dividing what is left avoids overflow in 2 * n, and testing before the string is created
    // keeps a false length from causing a huge allocation. With 7 bytes left, n may be at most 3.
    if (n < 0 || qsizetype(n) > Left() / 2)
      InvalidFormat();
    QString s(n, Qt::Uninitialized);
    for (qint32 k = 0; k < n; ++k)
      s[k] = QChar(qFromLittleEndian<quint16>(FBytes.constData() + FPos + 2 * k));
    FPos += 2 * qsizetype(n);
    return s;
  }

  // A value of any kind this file holds; a set answers an empty value and
  // its member names in setNames.
  QVariant Value(quint8 kind, QByteArrayList& setNames)
  {
    // An unknown kind ends the load, since its length is unknown and the next value could not be
    // found. vaString is read past, but Convert accepts it for no property.
    switch (kind) {
    case vaInt8: return qint8(Byte());
    case vaInt16: return Int16();
    case vaInt32: return Int32();
    case vaString:
    case vaIdent: return ShortString();
    case vaFalse: return false;
    case vaTrue: return true;
    case vaWString: return WideString();
    case vaSet:
      for (QByteArray name = ShortString(); !name.isEmpty(); name = ShortString())
        setNames.append(name);
      return {};
    default: InvalidFormat();
    }
  }

private:
  void Need(qsizetype n) const
  {
    if (n > Left())
      InvalidFormat();
  }
  const QByteArray& FBytes;
  qsizetype FPos = 0;
};

const TPropRef* FindProperty(const QByteArray& path)
{
  for (const TPropRef& ref : StyleProperties())
    if (ref.Path == path)
      return &ref;
  return nullptr;
}

// The value as the property's type, or nullopt when it does not fit (a
// value the style class cannot take is skipped, as unknown names are).
std::optional<QVariant> Convert(const QMetaProperty& p, quint8 kind, const QVariant& value, const QByteArrayList& setNames)
{
  if (p.isFlagType()) {
    if (kind != vaSet)
      return std::nullopt;
    int bits = 0;
    for (const QByteArray& name : setNames) {
      bool ok = false;
      const int v = p.enumerator().keyToValue(name.constData(), &ok);
      // One unknown member rejects the whole set, so the property keeps what it had rather than
      // taking a partial value.
      if (!ok)
        return std::nullopt;
      bits |= v;
    }
    // The variant copies its value straight out of bits, so the flags type must be stored as an
    // int.
    return QVariant(p.metaType(), &bits);
  }
  if (p.isEnumType()) {
    if (kind != vaIdent)
      return std::nullopt;
    bool ok = false;
    const int v = p.enumerator().keyToValue(value.toByteArray().constData(), &ok);
    if (!ok)
      return std::nullopt;
    QVariant result = v;
    if (!result.convert(p.metaType()))
      return std::nullopt;
    return result;
  }
  const int type = p.metaType().id();
  if (type == QMetaType::Bool)
    return kind == vaTrue || kind == vaFalse ? std::optional<QVariant>(value) : std::nullopt;
  if (type == QMetaType::QString)
    return kind == vaWString ? std::optional<QVariant>(value) : std::nullopt;
  if (kind != vaInt8 && kind != vaInt16 && kind != vaInt32)
    return std::nullopt;
  QVariant result = value;
  // Comparing after the conversion exposes a value the type cannot hold: -1 in an unsigned 32-bit
  // property returns as 4294967295 and is refused.
  if (!result.convert(p.metaType()) || result.toLongLong() != value.toLongLong())
    return std::nullopt;
  return result;
}

void ApplyProperty(TSyntaxFormat& style, const TPropRef& ref, const QVariant& value)
{
  if (!ref.OnFont) {
    ref.Prop.write(&style, value);
    return;
  }
  TFont font = style.Font();
  ref.Prop.writeOnGadget(&font, value);
  style.SetFont(font);
}

// The properties of one style, its list start already read.
std::unique_ptr<TSyntaxFormat> ReadStyle(TReader& r)
{
  auto style = std::make_unique<TSyntaxFormat>();
  for (QByteArray name = r.ShortString(); !name.isEmpty(); name = r.ShortString()) {
    const quint8 kind = r.Byte();
    QByteArrayList setNames;
    // Read before the name is looked up, so that an unknown or unsuitable property is still
    // consumed and the next name starts at the right byte.
    const QVariant value = r.Value(kind, setNames);
    if (const TPropRef* ref = FindProperty(name))
      if (const std::optional<QVariant> v = Convert(ref->Prop, kind, value, setNames))
        ApplyProperty(*style, *ref, *v);
  }
  return style;
}

} // namespace

// Without styles and ranges the result is 10 bytes: signature, list start, list end and a zero
// count. Ranges name their styles by position in the list written before them.
QByteArray TFormatting::SaveToBytes() const
{
  TWriter w;
  w.Int32(qint32(kSignature));
  w.Byte(vaList);
  for (int i = 0; i < FStyles.Count(); ++i)
    WriteStyle(w, *FStyles.Items(i));
  w.Byte(vaNull);
  w.Int32(FRanges.Count());
  for (int i = 0; i < FRanges.Count(); ++i) {
    const TFormatRange r = FRanges.Items(i);
    w.Int32(r.StartPos);
    w.Int32(r.EndPos);
    w.Int32(r.Style);
  }
  return w.Bytes;
}

// Returns how many ranges were dropped. The old formatting goes first, so a failed load leaves the
// object empty, neither half loaded nor unchanged.
int TFormatting::LoadFromBytes(const QByteArray& bytes, int textLength)
{
  ClearAllFormat();
  TReader r(bytes);
  if (bytes.size() < 4 || quint32(r.Int32()) != kSignature)
    InvalidFormat();
  int dropped = 0;
  try {
    if (r.Byte() != vaList)
      InvalidFormat();
    for (quint8 kind = r.Byte(); kind != vaNull; kind = r.Byte()) {
      if (kind != vaList)
        InvalidFormat();
      // Add, not AddUnique: ranges refer to styles by their position in the file, and merging
      // equal ones would shift the positions behind them.
      FStyles.Add(ReadStyle(r));
    }
    const qint32 count = r.Int32();
    // Each range takes 12 bytes, so 30 bytes left allow a count of 2 at most.
    if (count < 0 || qsizetype(count) > r.Left() / 12)
      InvalidFormat();
    for (qint32 k = 0; k < count; ++k) {
      // Braces make the three reads run left to right; as arguments of a plain call their order
      // would not be fixed.
      const TFormatRange range{r.Int32(), r.Int32(), r.Int32()};
      if (!TryAddLoaded(range, textLength))
        ++dropped;
    }
  } catch (...) {
    ClearAllFormat();
    throw;
  }
  // Has to wait for the last range, since it removes unused styles and renumbers the rest.
  NormalizeFormat();
  return dropped;
}

// A range read from a file that may no longer fit the text: it must lie in
// the text, name a style read and overlap no range kept so far.
bool TFormatting::TryAddLoaded(const TFormatRange& range, int textLength)
{
  if (range.StartPos < 0 || range.StartPos >= range.EndPos || range.EndPos > textLength || range.Style < 0
      || range.Style >= FStyles.Count())
    return false;
  // Ends are exclusive. With {0,5} and {10,15} kept, {5,10} fits between them, {4,8} fails against
  // the range before it and {6,11} against the one behind. Inserting at prior + 1 keeps the list
  // sorted.
  const int prior = FRanges.PriorAt(range.StartPos);
  if (prior >= 0 && FRanges.Items(prior).EndPos > range.StartPos)
    return false;
  if (prior + 1 < FRanges.Count() && FRanges.Items(prior + 1).StartPos < range.EndPos)
    return false;
  FRanges.Insert(prior + 1, range);
  return true;
}

void TFormatting::SaveFormatting(const QString& fileName) const
{
  const QByteArray bytes = SaveToBytes();
  SaveFileSafely(fileName, [&bytes](TStream& stream) { stream.WriteBytes(bytes); });
}

int TFormatting::LoadFormatting(const QString& fileName, int textLength)
{
  // The file is read before LoadFromBytes clears anything, so an exception while reading leaves
  // the present formatting alone.
  return LoadFromBytes(ReadFileBytes(fileName), textLength);
}

} // namespace zn
