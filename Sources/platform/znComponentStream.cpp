/*
 * Saves a component tree as indented text and reads it back, guided by the properties Qt's
 * meta-object system knows. For each class the stored properties, their kinds and declared
 * defaults are worked out once and cached, and both directions use that description. Writing walks
 * the properties and then the children, leaving out values equal to their declared default.
 * Reading parses each property into a neutral value, finds the property by its dotted path, then
 * converts and stores it. References between components and the Loaded calls wait until the whole
 * text is read, because a reference may name a component that appears later.
 */
#include "platform/znComponentStream.h"
#include "platform/znColors.h"
#include "platform/znUpdateScope.h"
#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>
#include <map>
#include <mutex>
#include <unordered_map>
#include <optional>

namespace zn {

namespace {

// ---- names

struct TIdentValue
{
  const char* Name;
  int Value;
};

// A charset that is missing here, such as 163, is written as its number, and ConvertValue accepts
// an integer for a charset property, so it survives the round trip.
constexpr TIdentValue kCharsets[] = {
  {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
  {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134},
  {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162}, {"HEBREW_CHARSET", 177},
  {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},
  {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

QHash<int, TStringListStreamer>& ListRegistry()
{
  // Created at first use, so types can be registered from static initialisers whatever order these
  // run in.
  static QHash<int, TStringListStreamer> registry;
  return registry;
}

constexpr int kLineLength = 64;
// Bounds the recursion over nested values and nested objects, so that deeply nested text ends in a
// parser error and not in an exhausted stack.
constexpr int kMaxNesting = 100;

} // namespace

QString CharsetToIdent(int charset)
{
  for (const TIdentValue& c : kCharsets)
    if (c.Value == charset)
      return QString::fromLatin1(c.Name);
  return {};
}

int IdentToCharset(const QString& ident)
{
  for (const TIdentValue& c : kCharsets)
    if (ident.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
      return c.Value;
  return -1;
}

void RegisterStringListType(QMetaType pointerType, TStringListStreamer streamer)
{
  // Registering a type again replaces its earlier streamer.
  ListRegistry().insert(pointerType.id(), std::move(streamer));
}

const TStringListStreamer* FindStringListType(QMetaType pointerType)
{
  auto& registry = ListRegistry();
  auto it = registry.constFind(pointerType.id());
  // The pointer leads into the hash, and a later registration can move its entries. Use it
  // straight away and do not store it.
  return it == registry.constEnd() ? nullptr : &it.value();
}

EParserError::EParserError(const QString& text, int line, int column)
  : EStreamError(QStringLiteral("%1 on line %2, column %3").arg(text).arg(line).arg(column)),
    FText(text), FLine(line), FColumn(column)
{
}

namespace {

// ---- values as the text holds them

struct TTextValue;
struct TTextProperty;

// Values, items and properties contain one another: a collection value holds items, an item holds
// properties, and each property holds a value again.
struct TTextItem
{
  std::vector<TTextProperty> Properties;
};

// One parsed value. Kind says which members carry it: Int (integer),
// Float, Ident (identifier, dotted for references), Bytes (narrow string or
// raw data), Wide (wide string), Members (set), Items (list), CollItems
// (collection).
struct TTextValue
{
  enum TKind : uint8_t { vkInteger, vkFloat, vkIdent, vkString, vkWString, vkSet, vkList, vkCollection, vkBinary };
  TKind Kind = vkInteger;
  qint64 Int = 0;
  double Float = 0;
  QString Ident;
  QByteArray Bytes;
  QString Wide;
  QStringList Members;
  std::vector<TTextValue> Items;
  std::vector<TTextItem> CollItems;
};

// "Font.Size = 10" has the path "Font", "Size". Line and Column mark where the name starts, so an
// error found while the value is applied, after parsing has moved on, can still point to it.
struct TTextProperty
{
  QStringList Path;
  TTextValue Value;
  int Line = 0;
  int Column = 0;
};

// Narrow text in a code page; ASCII needs no converter.
QString DecodeBytes(const QByteArray& bytes, int codePage)
{
  for (const char c : bytes)
    if (uchar(c) >= 128)
      return NarrowToWide(bytes, codePage);
  return QString::fromLatin1(bytes);
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// A tokenizer and value parser over the text form. Every failure raises
// EParserError at the position where the offending token starts.
class TTextParser
{
public:
  TTextParser(const QByteArray& text, int codePage)
    : FText(text), FCodePage(codePage), FLineStart(0)
  {
  }

  // Reports the position noted by the last Peek, so a check should come after the Peek for its own
  // token.
  [[noreturn]] void Error(const QString& text) const { throw EParserError(text, FTokenLine, FTokenColumn); }

  // Skips white space and marks the next token's position.
  char Peek()
  {
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == '\n') {
        ++FLine;
        FLineStart = ++FPos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\0') {
        ++FPos;
      } else {
        break;
      }
    }
    FTokenLine = FLine;
    FTokenColumn = int(FPos - FLineStart) + 1;
    // Zero bytes are skipped as white space above, so a '\0' result can only mean the end of the
    // text.
    return FPos < FText.size() ? FText[FPos] : '\0';
  }
  bool AtEnd() { return Peek() == '\0' && FPos >= FText.size(); }
  int TokenLine() const { return FTokenLine; }
  int TokenColumn() const { return FTokenColumn; }

  void Expect(char symbol)
  {
    if (Peek() != symbol)
      Error(QStringLiteral("'%1' expected").arg(QLatin1Char(symbol)));
    ++FPos;
  }

  bool TrySymbol(char symbol)
  {
    if (Peek() != symbol)
      return false;
    ++FPos;
    return true;
  }

  QString Ident()
  {
    if (!IsIdentStart(Peek()))
      Error(QStringLiteral("Identifier expected"));
    const qsizetype start = FPos;
    while (FPos < FText.size() && IsIdentChar(FText[FPos]))
      ++FPos;
    return QString::fromLatin1(FText.constData() + start, FPos - start);
  }

  // The identifier ahead, without consuming it (empty when none is).
  QString PeekIdent()
  {
    if (!IsIdentStart(Peek()))
      return {};
    // FPos moves past white space but stays at the identifier, so a following Ident or Property
    // reads the same word.
    qsizetype end = FPos;
    while (end < FText.size() && IsIdentChar(FText[end]))
      ++end;
    return QString::fromLatin1(FText.constData() + FPos, end - FPos);
  }

  TTextValue Value(int depth = 0)
  {
    // Lists, collections and their items pass depth + 1 down, so this one test covers each way of
    // nesting.
    if (depth > kMaxNesting)
      Error(QStringLiteral("Values nested too deeply"));
    const char c = Peek();
    if (c == '-' || c == '$' || IsDigit(c))
      return Number();
    if (c == '\'' || c == '#')
      return String();
    if (IsIdentStart(c))
      return DottedIdent();
    switch (c) {
    case '[': return Set();
    case '(': return List(depth);
    case '<': return Collection(depth);
    case '{': return Binary();
    default: Error(QStringLiteral("Invalid property value"));
    }
  }

  // "Name = value" lines up to the "end" of an item; depth limits nesting.
  std::vector<TTextProperty> ItemProperties(int depth)
  {
    std::vector<TTextProperty> result;
    for (;;) {
      const QString word = PeekIdent();
      if (word.isEmpty())
        Error(QStringLiteral("Identifier expected"));
      // "end" is matched ignoring case and consumed here. A property therefore cannot have that
      // name.
      if (word.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
        Ident();
        return result;
      }
      result.push_back(Property(depth));
    }
  }

  TTextProperty Property(int depth)
  {
    TTextProperty p;
    // Moves to the name and marks its position, which has to be copied before Ident and Value
    // overwrite it with those of later tokens.
    Peek();
    p.Line = FTokenLine;
    p.Column = FTokenColumn;
    p.Path << Ident();
    while (TrySymbol('.'))
      p.Path << Ident();
    Expect('=');
    p.Value = Value(depth + 1);
    return p;
  }

private:
  TTextValue Number()
  {
    TTextValue v;
    const qsizetype start = FPos;
    bool negative = false;
    if (FText[FPos] == '-') {
      negative = true;
      ++FPos;
    }
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      quint64 n = 0;
      int digits = 0;
      for (; FPos < FText.size() && HexValue(FText[FPos]) >= 0; ++FPos, ++digits)
        n = (n << 4) | quint64(HexValue(FText[FPos]));
      // Sixteen hexadecimal digits fill 64 bits. Longer numbers have lost their top digits in the
      // loop and are refused, as is a "$" with no digits.
      if (digits == 0 || digits > 16)
        Error(QStringLiteral("Invalid numeric value"));
      // The sign applies to the finished number: "-$10" is -16. A full 16-digit value with its top
      // bit set becomes negative.
      v.Int = negative ? -qint64(n) : qint64(n);
      return FinishNumber(v);
    }
    while (FPos < FText.size() && IsDigit(FText[FPos]))
      ++FPos;
    bool isFloat = false;
    if (FPos < FText.size() && FText[FPos] == '.') {
      isFloat = true;
      ++FPos;
      while (FPos < FText.size() && IsDigit(FText[FPos]))
        ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      isFloat = true;
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
        ++FPos;
      while (FPos < FText.size() && IsDigit(FText[FPos]))
        ++FPos;
    }
    // Includes the minus sign, since start was taken before it. A lone "-" or a number too large
    // for 64 bits makes the conversion below fail.
    const QByteArray digits = FText.mid(start, FPos - start);
    bool ok = false;
    if (isFloat) {
      v.Kind = TTextValue::vkFloat;
      v.Float = digits.toDouble(&ok);
      // One type suffix letter is skipped, but just after a number with a point or exponent:
      // "1.5s" reads as 1.5, while "1s" is an error.
      if (FPos < FText.size() && (FText[FPos] == 's' || FText[FPos] == 'c' || FText[FPos] == 'd'))
        ++FPos;
    } else {
      v.Int = digits.toLongLong(&ok);
    }
    if (!ok)
      Error(QStringLiteral("Invalid numeric value"));
    return FinishNumber(v);
  }

  TTextValue FinishNumber(TTextValue& v)
  {
    // A number must not run into a letter, digit or underscore: "12ab" is one bad token, not 12
    // followed by a name.
    if (FPos < FText.size() && IsIdentChar(FText[FPos]))
      Error(QStringLiteral("Invalid numeric value"));
    return v;
  }

  // Quoted runs and "#" codes, joined across "+" and line breaks. The
  // narrow reading comes first; a code of 128 or more makes the string
  // wide, and it is read again as such.
  TTextValue String()
  {
    // The starting point includes the line counters, because a literal joined with "+" can span
    // several lines and may be read twice.
    const qsizetype start = FPos;
    const int startLine = FLine;
    const qsizetype startLineStart = FLineStart;
    TTextValue v;
    v.Kind = TTextValue::vkString;
    bool isWide = false;
    Literal([&](const char* run, qsizetype size) { v.Bytes.append(run, size); },
            [&](int code) {
              // Cutting the code to a byte loses nothing that is used: if any code is 128 or more,
              // these bytes are thrown away and the second pass builds the text.
              isWide = isWide || code >= 128;
              v.Bytes += char(code & 0xFF);
            });
    if (!isWide)
      return v;
    const qsizetype end = FPos;
    const int endLine = FLine;
    const qsizetype endLineStart = FLineStart;
    FPos = start;
    FLine = startLine;
    FLineStart = startLineStart;
    v.Kind = TTextValue::vkWString;
    v.Bytes.clear();
    // In the wide reading, quoted bytes are decoded with the code page while each "#" code is
    // taken as one UTF-16 unit. A character past U+FFFF is therefore given by two codes.
    Literal([&](const char* run, qsizetype size) { v.Wide += DecodeBytes(QByteArray(run, size), FCodePage); },
            [&](int code) { v.Wide += QChar(char16_t(code)); });
    FPos = end;
    FLine = endLine;
    FLineStart = endLineStart;
    return v;
  }

  template <class Run, class Code>
  void Literal(Run run, Code code)
  {
    for (;;) {
      if (FPos < FText.size() && FText[FPos] == '\'') {
        ++FPos;
        for (;;) {
          qsizetype end = FPos;
          while (end < FText.size() && FText[end] != '\'' && FText[end] != '\r' && FText[end] != '\n')
            ++end;
          // A quoted run has to close on its own line; longer strings are split with "+".
          if (end >= FText.size() || FText[end] != '\'')
            Error(QStringLiteral("Invalid string constant"));
          run(FText.constData() + FPos, end - FPos);
          FPos = end + 1;
          // A doubled quote inside quotes stands for one quote.
          if (FPos < FText.size() && FText[FPos] == '\'') {
            // 'it''s' arrives as three runs: "it", a single quote and "s".
            run("'", 1);
            ++FPos;
            continue;
          }
          break;
        }
      } else if (FPos < FText.size() && FText[FPos] == '#') {
        ++FPos;
        code(CharCode());
      } else {
        break;
      }
      // Runs written next to each other form one string; a "+" joins the
      // next run, which may stand on a later line.
      if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#'))
        continue;
      // Looking for a "+" may skip line breaks. If none follows, the position and line counters go
      // back to the end of the last run, so the literal consumes nothing beyond itself.
      const qsizetype save = FPos;
      const int saveLine = FLine;
      const qsizetype saveLineStart = FLineStart;
      if (Peek() == '+') {
        ++FPos;
        const char after = Peek();
        if (after != '\'' && after != '#')
          Error(QStringLiteral("String expected"));
        continue;
      }
      FPos = save;
      FLine = saveLine;
      FLineStart = saveLineStart;
      break;
    }
  }

  int CharCode()
  {
    qint64 code = 0;
    int digits = 0;
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      // At most eight digits are taken, which keeps code far from overflowing. A ninth digit is
      // still caught below, because a digit there counts as an identifier character.
      for (; FPos < FText.size() && HexValue(FText[FPos]) >= 0 && digits < 8; ++FPos, ++digits)
        code = code * 16 + HexValue(FText[FPos]);
    } else {
      for (; FPos < FText.size() && IsDigit(FText[FPos]) && digits < 8; ++FPos, ++digits)
        code = code * 10 + (FText[FPos] - '0');
    }
    if (digits == 0 || code > 0xFFFF || (FPos < FText.size() && IsIdentChar(FText[FPos])))
      Error(QStringLiteral("Invalid string constant"));
    return int(code);
  }

  TTextValue DottedIdent()
  {
    TTextValue v;
    v.Kind = TTextValue::vkIdent;
    v.Ident = Ident();
    // The dot must follow the name directly, without white space. Property names are looser, since
    // they look for the dot with TrySymbol.
    while (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      v.Ident += QLatin1Char('.') + Ident();
    }
    return v;
  }

  TTextValue Set()
  {
    TTextValue v;
    v.Kind = TTextValue::vkSet;
    Expect('[');
    if (TrySymbol(']'))
      return v;
    // A comma demands another member, so a trailing comma as in "[a,]" is an error.
    do
      v.Members << Ident();
    while (TrySymbol(','));
    Expect(']');
    return v;
  }

  TTextValue List(int depth)
  {
    TTextValue v;
    v.Kind = TTextValue::vkList;
    Expect('(');
    // List items stand one after another with no separator; white space or the start of the next
    // value divides them.
    while (!TrySymbol(')')) {
      if (AtEnd())
        Error(QStringLiteral("')' expected"));
      v.Items.push_back(Value(depth + 1));
    }
    return v;
  }

  TTextValue Collection(int depth)
  {
    TTextValue v;
    v.Kind = TTextValue::vkCollection;
    Expect('<');
    while (!TrySymbol('>')) {
      if (Ident().compare(QLatin1String("item"), Qt::CaseInsensitive) != 0)
        Error(QStringLiteral("'item' expected"));
      // An index after "item" is read and dropped: items are numbered by the order in which they
      // appear.
      if (TrySymbol('[')) {
        Number();
        Expect(']');
      }
      v.CollItems.push_back({ItemProperties(depth + 1)});
    }
    return v;
  }

  TTextValue Binary()
  {
    TTextValue v;
    v.Kind = TTextValue::vkBinary;
    Expect('{');
    // Holds the first digit of a byte until the second arrives, -1 while there is none. White
    // space may stand between the digits, and a digit left over at the closing brace is an error.
    int pending = -1;
    for (;;) {
      const char c = Peek();
      if (c == '}') {
        ++FPos;
        break;
      }
      const int h = HexValue(c);
      if (h < 0)
        Error(QStringLiteral("Invalid binary value"));
      ++FPos;
      if (pending < 0) {
        pending = h;
      } else {
        v.Bytes += char((pending << 4) | h);
        pending = -1;
      }
    }
    if (pending >= 0)
      Error(QStringLiteral("Invalid binary value"));
    return v;
  }

  // A reference, not a copy: the text must live as long as the parser.
  const QByteArray& FText;
  int FCodePage;
  qsizetype FPos = 0;
  int FLine = 1;
  // Offset of the first byte of the current line, from which Peek computes columns counted from 1.
  qsizetype FLineStart;
  int FTokenLine = 1;
  int FTokenColumn = 1;
};

// ---- property kinds

enum TPropKind : uint8_t {
  pkBool, pkEnum, pkSet, pkInteger, pkColor, pkCharset, pkFloat, pkNarrow, pkWide, pkBinary,
  pkGadget, pkCollection, pkNested, pkReference, pkStringList, pkUnsupported,
};

// A property of a QObject or of a gadget held in Data.
struct THolder
{
  // Exactly one of Object and Gadget is meant to be set, and Meta must describe it, because
  // property access uses the pointer without checking its type. The holder owns neither.
  QObject* Object = nullptr;
  void* Gadget = nullptr;
  const QMetaObject* Meta = nullptr;

  QVariant Read(const QMetaProperty& p) const { return Object ? p.read(Object) : p.readOnGadget(Gadget); }
  bool Write(const QMetaProperty& p, const QVariant& v) const
  {
    return Object ? p.write(Object, v) : p.writeOnGadget(Gadget, v);
  }
};

THolder HolderOf(QObject* o) { return {o, nullptr, o->metaObject()}; }

QString ClassInfo(const QMetaObject* mo, const QString& key)
{
  // Qt searches from the class itself towards its bases, so a subclass can redeclare the
  // information for an inherited property.
  const int i = mo->indexOfClassInfo(key.toLatin1().constData());
  return i < 0 ? QString() : QString::fromLatin1(mo->classInfo(i).value());
}

bool HasClassInfo(const QMetaObject* mo, const QString& key)
{
  // Tells a declared but empty entry from a missing one, which ClassInfo alone cannot do.
  return mo->indexOfClassInfo(key.toLatin1().constData()) >= 0;
}

QString PropKindInfo(const QMetaObject* mo, const char* name)
{
  return ClassInfo(mo, QStringLiteral("kind:") + QLatin1String(name));
}

bool IsFlagsType(QMetaType mt) { return QByteArray(mt.name()).startsWith("QFlags<"); }

QMetaEnum EnumOf(QMetaType mt)
{
  const QMetaObject* mo = mt.metaObject();
  if (!mo)
    return {};
  QByteArray name = mt.name();
  const bool flags = IsFlagsType(mt);
  // Cuts "QFlags<" and ">" from the type name: "QFlags<zn::TStyle>" has 18 characters, and the 10
  // from position 7 on are "zn::TStyle". The scope is removed next.
  if (flags)
    name = name.mid(7, name.size() - 8);
  const qsizetype colon = name.lastIndexOf(':');
  if (colon >= 0)
    name = name.mid(colon + 1);
  for (int i = 0; i < mo->enumeratorCount(); ++i) {
    const QMetaEnum e = mo->enumerator(i);
    // For a flags type the name inside QFlags is that of the underlying enumeration, which Qt
    // gives as enumName; name would be the name of the flags type.
    if (e.isFlag() == flags && (flags ? QByteArray(e.enumName()) : QByteArray(e.name())) == name)
      return e;
  }
  return {};
}

bool IsIntegerType(QMetaType mt)
{
  switch (mt.id()) {
  case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
  case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
  case QMetaType::ULong: case QMetaType::LongLong: case QMetaType::ULongLong:
    return true;
  default:
    return false;
  }
}

TPropKind KindOf(const QMetaObject* mo, const QMetaProperty& p)
{
  const QMetaType mt = p.metaType();
  const QString kind = PropKindInfo(mo, p.name());
  if (mt.id() == QMetaType::Bool)
    return pkBool;
  if (mt.flags() & QMetaType::IsEnumeration)
    return IsFlagsType(mt) ? pkSet : pkEnum;
  if (IsIntegerType(mt)) {
    const QByteArray name = p.name();
    // The ending of the name is a guess that applies when no kind is declared. Any other declared
    // kind, such as "integer", makes a property named BackColor a plain number.
    if (kind == QLatin1String("color") || (kind.isEmpty() && name.endsWith("Color")))
      return pkColor;
    if (kind == QLatin1String("charset") || (kind.isEmpty() && name.endsWith("Charset")))
      return pkCharset;
    return pkInteger;
  }
  if (mt.id() == QMetaType::Double || mt.id() == QMetaType::Float)
    return pkFloat;
  if (mt.id() == QMetaType::QString)
    return kind == QLatin1String("wide") ? pkWide : pkNarrow;
  if (mt.id() == QMetaType::QByteArray)
    return pkBinary;
  if (mt.flags() & QMetaType::IsGadget)
    return pkGadget;
  if (mt.flags() & QMetaType::PointerToQObject) {
    const QMetaObject* target = mt.metaObject();
    if (!target)
      return pkUnsupported;
    if (target->inherits(&TCollection::staticMetaObject))
      return pkCollection;
    // A component pointer that can be written is a link and is stored by name. A read-only one
    // belongs to its holder, so its properties are stored in place under a dotted path.
    if (target->inherits(&TComponent::staticMetaObject) && p.isWritable())
      return pkReference;
    return pkNested;
  }
  // Tested last, because these types are recognised by registration and not by anything Qt knows
  // about them.
  if (FindStringListType(mt))
    return pkStringList;
  return pkUnsupported;
}

bool IsUnsignedType(QMetaType mt)
{
  switch (mt.id()) {
  case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::ULong:
  case QMetaType::ULongLong:
    return true;
  default:
    return bool(mt.flags() & QMetaType::IsUnsignedEnumeration);
  }
}

// Reads the stored bytes by size instead of converting, which also works for enumerations and
// flags. The sign matters when widening: the byte FF becomes 255 from an unsigned type and -1 from
// a signed one. The value must be of an integer or enumeration type.
qint64 IntegerOf(const QVariant& v)
{
  const QMetaType mt = v.metaType();
  const void* d = v.constData();
  const bool u = IsUnsignedType(mt);
  switch (mt.sizeOf()) {
  case 1: return u ? qint64(*static_cast<const uint8_t*>(d)) : qint64(*static_cast<const int8_t*>(d));
  case 2: return u ? qint64(*static_cast<const uint16_t*>(d)) : qint64(*static_cast<const int16_t*>(d));
  case 4: return u ? qint64(*static_cast<const uint32_t*>(d)) : qint64(*static_cast<const int32_t*>(d));
  default: return *static_cast<const qint64*>(d);
  }
}

// Marked noreturn so that functions with a result can end in this call.
[[noreturn]] void InvalidValue() { throw EReadError(QStringLiteral("Invalid property value")); }

// What the reader and writer need to know of one stored property, worked
// out once per class.
struct TPropInfo
{
  QMetaProperty Prop;
  TPropKind Kind = pkUnsupported;
  QMetaEnum Enum;          // of pkEnum and pkSet
  bool NarrowList = false; // a list with kind "narrow"
  QVariant Default;        // invalid: no declared default
  QString DefaultError;    // why a declared default could not be read
  QByteArray Name;

  // List types may be registered after the class was first seen.
  TPropKind CurrentKind() const
  {
    // Only an unsupported kind is looked up again, so a late registration never changes a property
    // that already had a kind.
    return Kind == pkUnsupported && FindStringListType(Prop.metaType()) ? pkStringList : Kind;
  }
};

// Integers are stored in the property's own width; values up to the
// unsigned range of 32 bits wrap into a signed property (colours read as
// "$FF000008" are negative numbers).
QVariant MakeInteger(QMetaType mt, qint64 value)
{
  const int size = int(mt.sizeOf());
  if (size < 8) {
    const qint64 bits = size * 8;
    const bool u = IsUnsignedType(mt);
    // A signed 16-bit property takes -32768 to 65535, and 65535 is stored as -1. Unsigned types
    // below 32 bits refuse negative numbers; the 32-bit unsigned one accepts them down to
    // -2147483648. Eight-byte values need no check.
    const qint64 low = (u && size < 4) ? 0 : -(qint64(1) << (bits - 1));
    const qint64 high = (qint64(1) << bits) - 1;
    if (value < low || value > high)
      InvalidValue();
  }
  // The variant is created with the property's own type and its bytes are filled in, so writing or
  // comparing it involves no conversion, even for enumerations.
  QVariant r(mt);
  void* d = r.data();
  switch (size) {
  case 1: *static_cast<uint8_t*>(d) = uint8_t(value); break;
  case 2: *static_cast<uint16_t*>(d) = uint16_t(value); break;
  case 4: *static_cast<uint32_t*>(d) = uint32_t(value); break;
  default: *static_cast<qint64*>(d) = value; break;
  }
  return r;
}

int EnumKey(const QMetaEnum& e, const QString& name)
{
  for (int i = 0; i < e.keyCount(); ++i)
    if (name.compare(QLatin1String(e.key(i)), Qt::CaseInsensitive) == 0)
      return e.value(i);
  InvalidValue();
}

QString DecodeNarrow(const TTextValue& v, int codePage)
{
  return v.Kind == TTextValue::vkWString ? v.Wide : DecodeBytes(v.Bytes, codePage);
}

// The value for a scalar property, as the property's type holds it.
QVariant ConvertValue(const TTextValue& v, const TPropInfo& info, int codePage)
{
  const QMetaType mt = info.Prop.metaType();
  switch (info.Kind) {
  case pkBinary:
    if (v.Kind != TTextValue::vkBinary)
      InvalidValue();
    return QVariant(v.Bytes);
  case pkBool:
    if (v.Kind == TTextValue::vkIdent) {
      if (v.Ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
      if (v.Ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    }
    InvalidValue();
  case pkEnum: {
    const QMetaEnum& e = info.Enum;
    if (v.Kind != TTextValue::vkIdent || !e.isValid())
      InvalidValue();
    return MakeInteger(mt, EnumKey(e, v.Ident));
  }
  case pkSet: {
    const QMetaEnum& e = info.Enum;
    if (v.Kind != TTextValue::vkSet || !e.isValid())
      InvalidValue();
    qint64 bits = 0;
    // Members are combined with OR, so repeated names do no harm and an empty set gives 0.
    for (const QString& m : v.Members)
      bits |= EnumKey(e, m);
    return MakeInteger(mt, bits);
  }
  case pkColor:
    if (v.Kind == TTextValue::vkIdent) {
      const std::optional<TColor> c = TryStringToColor(v.Ident);
      if (!c)
        InvalidValue();
      return MakeInteger(mt, uint32_t(*c));
    }
    // Past this point a colour is not an identifier, so the charset branch below is passed over
    // and just the integer test applies.
    [[fallthrough]];
  case pkCharset:
    if (v.Kind == TTextValue::vkIdent) {
      const int c = IdentToCharset(v.Ident);
      if (c < 0)
        InvalidValue();
      return MakeInteger(mt, c);
    }
    [[fallthrough]];
  case pkInteger:
    if (v.Kind != TTextValue::vkInteger)
      InvalidValue();
    return MakeInteger(mt, v.Int);
  case pkFloat: {
    if (v.Kind != TTextValue::vkFloat && v.Kind != TTextValue::vkInteger)
      InvalidValue();
    // A whole number is accepted for a floating-point property, so "2" reads as 2.0. The
    // conversion then narrows the value for properties of type float.
    QVariant r(v.Kind == TTextValue::vkFloat ? v.Float : double(v.Int));
    r.convert(mt);
    return r;
  }
  case pkNarrow:
  case pkWide:
    if (v.Kind != TTextValue::vkString && v.Kind != TTextValue::vkWString)
      InvalidValue();
    // Either string form suits either kind of property. Pure ASCII text looks the same in both, so
    // the reader cannot tell which kind wrote it.
    return DecodeNarrow(v, codePage);
  default:
    InvalidValue();
  }
}

// A list of integers, for legacy properties that are only read.
QVariant IntegerList(const TTextValue& v)
{
  if (v.Kind != TTextValue::vkList)
    InvalidValue();
  QList<int> values;
  values.reserve(qsizetype(v.Items.size()));
  for (const TTextValue& item : v.Items) {
    if (item.Kind != TTextValue::vkInteger)
      InvalidValue();
    // Goes through MakeInteger for its range check: values up to the unsigned 32-bit limit wrap,
    // and larger ones are an error.
    values.append(MakeInteger(QMetaType::fromType<int>(), item.Int).toInt());
  }
  return QVariant::fromValue(values);
}

// The stored properties of a class in declaration order, and an index by
// name (exact and lower-case: names are matched ignoring case).
struct TClassProps
{
  std::vector<TPropInfo> Props;
  QHash<QString, int> ByName;

  const TPropInfo* Find(const QString& name) const
  {
    // The exact spelling is tried first; converting to lower case is needed just for names written
    // differently.
    auto it = ByName.constFind(name);
    if (it == ByName.constEnd())
      it = ByName.constFind(name.toLower());
    return it == ByName.constEnd() ? nullptr : &Props[size_t(*it)];
  }
};

TClassProps BuildClassProps(const QMetaObject* mo)
{
  TClassProps c;
  // QObject's own objectName is the component name, written in the object
  // line, never as a property.
  const int first = mo->inherits(&QObject::staticMetaObject) ? QObject::staticMetaObject.propertyCount() : 0;
  for (int i = first; i < mo->propertyCount(); ++i) {
    TPropInfo info;
    info.Prop = mo->property(i);
    // A property that is not stored is missing for the reader too, so text that names it gives the
    // "does not exist" error.
    if (!info.Prop.isStored() || !info.Prop.isReadable())
      continue;
    info.Name = info.Prop.name();
    info.Kind = KindOf(mo, info.Prop);
    if (info.Kind == pkEnum || info.Kind == pkSet)
      info.Enum = EnumOf(info.Prop.metaType());
    info.NarrowList = PropKindInfo(mo, info.Prop.name()) == QLatin1String("narrow");
    const QString key = QStringLiteral("default:") + QLatin1String(info.Prop.name());
    if (HasClassInfo(mo, key)) {
      try {
        // Defaults are written in the syntax of the text format and pass through the same parser
        // and conversion as stored values, so the two can be compared directly. The array has a
        // name because the parser refers to it.
        const QByteArray text = ClassInfo(mo, key).toLatin1();
        TTextParser parser(text, CP_LATIN1);
        info.Default = ConvertValue(parser.Value(), info, CP_LATIN1);
      } catch (const Exception& error) {
        // A default the reader cannot read is no default; the declaration
        // check reports it.
        info.DefaultError = error.Message();
      }
    }
    const QString name = QString::fromLatin1(info.Name);
    // The current size is the index the entry gets when it is appended below.
    c.ByName.insert(name, int(c.Props.size()));
    c.ByName.insert(name.toLower(), int(c.Props.size()));
    c.Props.push_back(std::move(info));
  }
  return c;
}

// The returned reference stays valid after the lock is released: entries are never removed, and
// each sits behind its own pointer, so a growing map does not move it. The mutex is held during
// the build, so BuildClassProps must not call back into this function. If a build throws, the slot
// stays empty and the next call tries again.
const TClassProps& PropsOf(const QMetaObject* mo)
{
  static std::mutex mutex;
  static std::unordered_map<const QMetaObject*, std::unique_ptr<TClassProps>> cache;
  std::lock_guard lock(mutex);
  auto& slot = cache[mo];
  if (!slot)
    slot = std::make_unique<TClassProps>(BuildClassProps(mo));
  return *slot;
}

// ---- writing

// Output with the line discipline of the format: every line after the
// first is started by NewLine at its level.
class TTextWriter
{
public:
  // Resolves the code page once, so the comparisons and lead byte tests below get a real number
  // and not 0 or 1. Output collects in FOut, so a writer serves one component.
  explicit TTextWriter(int codePage) : FCodePage(ResolveCodePage(codePage)) {}

  QByteArray Write(const TComponent& component)
  {
    WriteObject(component, 0);
    FOut += "\r\n";
    return FOut;
  }

private:
  void NewLine(int level)
  {
    FOut += "\r\n";
    FOut.append(level * 2, ' ');
  }

  void WriteObject(const TComponent& c, int level)
  {
    // The root starts the text, so it gets no line break before it.
    if (level > 0)
      NewLine(level);
    FOut += "object ";
    if (!c.Name().isEmpty())
      FOut += c.Name().toLatin1() + ": ";
    FOut += c.ClassName().toLatin1();
    // The casts give the holder and the child walk the non-const pointer they ask for; the writer
    // itself just reads.
    WriteProperties(HolderOf(const_cast<TComponent*>(&c)), QByteArray(), level + 1);
    c.GetChildren([&](TComponent* child) { WriteObject(*child, level + 1); }, const_cast<TComponent*>(&c));
    NewLine(level);
    FOut += "end";
  }

  void StartProperty(const QByteArray& path, int level)
  {
    NewLine(level);
    FOut += path + " = ";
  }

  void WriteProperties(const THolder& h, const QByteArray& prefix, int level)
  {
    for (const TPropInfo& info : PropsOf(h.Meta).Props)
      WriteProperty(h, info, prefix + info.Name, level);
  }

  void WriteProperty(const THolder& h, const TPropInfo& info, const QByteArray& path, int level)
  {
    const QMetaProperty& p = info.Prop;
    const TPropKind kind = info.CurrentKind();
    QVariant v = h.Read(p);
    switch (kind) {
    case pkGadget:
      // v is a copy of the gadget that lives during this walk. Its fields are compared with the
      // defaults of the gadget's own class, since a default on the outer property is not looked at
      // for this kind.
      WriteProperties({nullptr, v.data(), p.metaType().metaObject()}, path + '.', level);
      return;
    case pkNested:
      if (QObject* o = v.value<QObject*>())
        WriteProperties(HolderOf(o), path + '.', level);
      return;
    case pkCollection:
      // An empty collection is still written, as "<>". On reading this clears whatever items the
      // object was constructed with.
      if (auto* c = qobject_cast<TCollection*>(v.value<QObject*>())) {
        StartProperty(path, level);
        WriteCollection(*c, level);
      }
      return;
    case pkReference:
      // A null reference is left out. Others are stored by object name and resolved after the
      // whole text has been read.
      if (QObject* o = v.value<QObject*>()) {
        StartProperty(path, level);
        FOut += o->objectName().toLatin1();
      }
      return;
    case pkStringList:
      WriteStringList(info, v, path, level);
      return;
    case pkUnsupported:
      return;
    default:
      break;
    }
    // A value equal to its default is left out, and the reader then leaves the property as the
    // constructor set it. This holds only if a fresh object really has the declared default, which
    // DeclaredDefaultMismatches checks.
    if (info.Default.isValid() && info.Default == v)
      return;
    if ((kind == pkNarrow || kind == pkWide) && v.toString().isEmpty())
      return;
    if (kind == pkBinary && v.toByteArray().isEmpty())
      return;
    StartProperty(path, level);
    WriteScalar(v, info, level);
  }

  void WriteScalar(const QVariant& v, const TPropInfo& info, int level)
  {
    switch (info.Kind) {
    case pkBool:
      FOut += v.toBool() ? "True" : "False";
      break;
    case pkEnum: {
      // A value without a key gives null here and is written as a number.
      const char* key = info.Enum.valueToKey(int(IntegerOf(v)));
      FOut += key ? QByteArray(key) : QByteArray::number(IntegerOf(v));
      break;
    }
    case pkSet: {
      const QMetaEnum& e = info.Enum;
      const qint64 bits = IntegerOf(v);
      QByteArrayList names;
      // A key of value 0 would match any set, so it is skipped. A key of several bits needs them
      // all: with A=1, B=2 and AB=3, the value 3 is written as [A, B, AB], and reading ORs that
      // back to 3.
      for (int i = 0; i < e.keyCount(); ++i)
        if (e.value(i) != 0 && (bits & e.value(i)) == e.value(i))
          names << e.key(i);
      FOut += '[' + names.join(", ") + ']';
      break;
    }
    case pkColor:
      FOut += ColorToString(TColor(IntegerOf(v))).toLatin1();
      break;
    case pkCharset: {
      const QString name = CharsetToIdent(int(IntegerOf(v)));
      FOut += name.isEmpty() ? QByteArray::number(IntegerOf(v)) : name.toLatin1();
      break;
    }
    case pkInteger:
      FOut += QByteArray::number(IntegerOf(v));
      break;
    case pkFloat:
      // Fixed notation with 18 decimals: 0.5 becomes 0.500000000000000000. The decimal point makes
      // the parser read it as a float.
      FOut += QByteArray::number(v.toDouble(), 'f', 18);
      break;
    case pkNarrow:
      WriteNarrowOrWide(v.toString(), level + 1, true);
      break;
    case pkWide:
      WriteWide(v.toString(), level + 1, true);
      break;
    case pkBinary:
      WriteBinary(v.toByteArray(), level + 1);
      break;
    default:
      break;
    }
  }

  // "{" and the bytes in hexadecimal, 32 to a line, then "}".
  void WriteBinary(const QByteArray& bytes, int level)
  {
    FOut += '{';
    // Each line holds up to 32 bytes, which is 64 digits; the last one may be shorter.
    for (qsizetype i = 0; i < bytes.size(); i += 32) {
      NewLine(level);
      FOut += bytes.mid(i, 32).toHex().toUpper();
    }
    FOut += '}';
  }

  void WriteNarrowOrWide(const QString& s, int level, bool ownLine)
  {
    QByteArray bytes;
    // A single character without a place in the code page makes the whole string wide. The bytes
    // encoded so far are then dropped.
    if (WideToNarrowStrict(s, FCodePage, bytes))
      WriteNarrow(bytes, level, ownLine, FCodePage);
    else
      WriteWide(s, level, ownLine);
  }

  // Whether a line may end before bytes[i]: never inside a character of a
  // multi-byte code page.
  static bool IsCharStart(const QByteArray& bytes, qsizetype i, int codePage)
  {
    // In UTF-8 the continuation bytes have the form 10xxxxxx, so looking at one byte is enough.
    if (codePage == CP_UTF8)
      return (uchar(bytes[i]) & 0xC0) != 0x80;
    if (!IsMultiByteCodePage(codePage))
      return true;
    // In a double-byte page a trail byte can have the same value as a lead byte, so the characters
    // must be walked from the start. If the walk jumps over i, that byte is the second half of a
    // character.
    qsizetype k = 0;
    while (k < i)
      k += IsLeadByte(uchar(bytes[k]), codePage) ? 2 : 1;
    return k == i;
  }

  // The layout is shared by both string forms: quoted runs of plain
  // characters, "#" codes for the others, a " +" line break after every 64
  // characters of a line's part. ownLine: a long string starts on a new
  // line at level (as a property value; list items already have one).
  template <class Unit, class IsPlain, class Split>
  void WriteRuns(qsizetype length, Unit unit, IsPlain isPlain, Split canSplit, int level, bool ownLine)
  {
    // An empty string still needs a token, so that an empty list item keeps its place.
    if (length == 0) {
      FOut += "''";
      return;
    }
    if (ownLine && length > kLineLength)
      NewLine(level);
    qsizetype i = 0;
    qsizetype lineStart = 0;
    while (i < length) {
      bool lineBreak = false;
      if (isPlain(i)) {
        const qsizetype j = i;
        // Takes at least one unit, then more until a special one, the end of the string, or 64
        // units since the line began. A string of 100 plain characters comes out as 64, a " +" and
        // then 36 on the next line.
        do
          ++i;
        while (i < length && isPlain(i) && i - lineStart < kLineLength);
        if (i - lineStart >= kLineLength) {
          lineBreak = true;
          // Steps back to a place where a character begins. At least one unit of the run is kept,
          // so the outer loop moves forward in any case.
          while (i < length && i > j + 1 && !canSplit(i))
            --i;
        }
        FOut += '\'';
        for (qsizetype k = j; k < i; ++k)
          unit(k, true);
        FOut += '\'';
      } else {
        unit(i, false);
        ++i;
        // Length is counted in units of the string, not in written characters: "#233" counts as
        // one.
        lineBreak = i - lineStart >= kLineLength;
      }
      // After the last unit no " +" may follow, because the parser would expect another run.
      if (lineBreak && i < length) {
        FOut += " +";
        NewLine(level);
        lineStart = i;
      }
    }
  }

  void WriteNarrow(const QByteArray& s, int level, bool ownLine, int codePage)
  {
    WriteRuns(
      s.size(),
      [&](qsizetype k, bool plain) {
        // Codes are needed just for bytes below 32 and the quote, which becomes #39; bytes from
        // 128 on stand raw inside the quotes. No code of 128 or more appears, so the parser reads
        // the string back as narrow.
        if (plain)
          FOut += s[k];
        else
          FOut += '#' + QByteArray::number(uchar(s[k]));
      },
      [&](qsizetype k) { return uchar(s[k]) >= 32 && s[k] != '\''; },
      [&](qsizetype k) { return IsCharStart(s, k, codePage); }, level, ownLine);
  }

  void WriteWide(const QString& s, int level, bool ownLine)
  {
    WriteRuns(
      s.size(),
      [&](qsizetype k, bool plain) {
        // Plain characters here are 32 to 127, so the cast to char loses nothing. Others become
        // decimal codes, two of them for a surrogate pair.
        if (plain)
          FOut += char(s[k].unicode());
        else
          FOut += '#' + QByteArray::number(s[k].unicode());
      },
      [&](qsizetype k) { const char16_t c = s[k].unicode(); return c >= 32 && c <= 127 && c != '\''; },
      [](qsizetype) { return true; }, level, ownLine);
  }

  void WriteStringList(const TPropInfo& info, const QVariant& v, const QByteArray& path, int level)
  {
    const TStringListStreamer* s = FindStringListType(info.Prop.metaType());
    // The variant holds a pointer of the registered type. It is read as an untyped pointer,
    // because just the streamer knows the real class.
    const void* list = *static_cast<void* const*>(v.constData());
    if (!list || s->Count(list) == 0)
      return;
    const bool narrowKind = info.NarrowList;
    const QString name = narrowKind ? QStringLiteral("Strings") : s->PropertyName(list);
    StartProperty(path + '.' + name.toLatin1(), level);
    FOut += '(';
    // A list that keeps its own bytes is written from them, with UTF-8 as the code page for
    // finding line ends. A list declared "narrow" skips this and is encoded in the writer's code
    // page.
    const std::optional<QByteArrayList> own = narrowKind ? std::nullopt : s->NarrowLines(list);
    if (own) {
      for (const QByteArray& line : *own) {
        NewLine(level + 1);
        WriteNarrow(line, level + 1, false, CP_UTF8);
      }
    } else {
      const bool wide = name == QLatin1String("WideStrings");
      for (int i = 0; i < s->Count(list); ++i) {
        NewLine(level + 1);
        if (wide)
          WriteWide(s->Line(list, i), level + 1, false);
        else
          WriteNarrowOrWide(s->Line(list, i), level + 1, false);
      }
    }
    FOut += ')';
  }

  void WriteCollection(const TCollection& c, int level)
  {
    FOut += '<';
    for (int i = 0; i < c.Count(); ++i) {
      // An item and its "end" stand one level below the collection and its properties two. The
      // closing ">" follows the last "end" on the same line.
      NewLine(level + 1);
      FOut += "item";
      WriteProperties(HolderOf(c.Items(i)), QByteArray(), level + 2);
      NewLine(level + 1);
      FOut += "end";
    }
    FOut += '>';
  }

  int FCodePage;
  QByteArray FOut;
};

} // namespace

QByteArray WriteComponentText(const TComponent& component, const TStreamOptions& options)
{
  return TTextWriter(options.CodePage).Write(component);
}

// ---- reading

class TComponentTextReader
{
public:
  // The text and the options are kept by reference, so both must outlive the reader. Without a
  // root, the component being read takes that part.
  TComponentTextReader(const QByteArray& text, TComponent& component, TComponent* root, const TReadOptions& options)
    : FParser(text, ResolveCodePage(options.CodePage)), FComponent(component),
      FRoot(root ? root : &component), FOptions(options), FCodePage(ResolveCodePage(options.CodePage))
  {
  }

  void Read()
  {
    try {
      const QString word = FParser.PeekIdent();
      if (!IsObjectWord(word))
        FParser.Error(QStringLiteral("Invalid stream format"));
      ReadObject(&FComponent, nullptr, 0);
    } catch (...) {
      // Finishing after an error still matters: components already begun must leave the loading
      // state and get their Loaded call.
      try {
        Finish();
      } catch (...) {
        // The first error is the one to report.
      }
      throw;
    }
    // Stands outside the try block, so an error raised here does not run Finish a second time.
    Finish();
  }

private:
  struct TFixup
  {
    // A guarded pointer, because the object can be destroyed between reading the reference and
    // resolving it.
    QPointer<QObject> Object;
    QMetaProperty Property;
    QString Name;
  };

  static bool IsObjectWord(const QString& word)
  {
    return word.compare(QLatin1String("object"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("inline"), Qt::CaseInsensitive) == 0;
  }

  void HandleError(const Exception& error)
  {
    // A handler that returns true accepts the error, and reading goes on after it. With no
    // handler, or on false, the first error ends the read.
    if (FOptions.OnError && FOptions.OnError(error))
      return;
    throw EReadError(error.Message());
  }

  void StartLoading(TComponent* c)
  {
    // Set before any name or property is applied, so code that runs on those changes can see that
    // loading is in progress. The order of FLoaded is the order of the later Loaded calls.
    c->FState |= csLoading | csReading;
    FLoaded.push_back(c);
  }

  // target null: the object is parsed and dropped (its class was unknown).
  void ReadObject(TComponent* target, TComponent* parent, int depth)
  {
    if (depth > kMaxNesting)
      FParser.Error(QStringLiteral("Objects nested too deeply"));
    FParser.Ident();
    // Taken right after the opening word is read, so messages about the name or class point to the
    // start of the object.
    const int line = FParser.TokenLine();
    const int column = FParser.TokenColumn();
    QString name;
    QString className = FParser.Ident();
    // The first identifier is the class unless a colon follows: "object TButton" has no name,
    // "object OK: TButton" has one.
    if (FParser.TrySymbol(':')) {
      name = className;
      className = FParser.Ident();
    }
    if (FParser.TrySymbol('[')) {
      // A position in brackets after the class is accepted and dropped.
      FParser.Value();
      FParser.Expect(']');
    }
    // The root already exists, so it just receives the name and the properties; the class in the
    // text is not compared with its own.
    if (depth == 0) {
      StartLoading(target);
      SetName(target, name, line, column);
    } else {
      // The children of an object that was dropped are dropped too.
      target = parent ? CreateChild(parent, className, name, line, column) : nullptr;
    }
    for (;;) {
      const QString word = FParser.PeekIdent();
      if (word.isEmpty())
        FParser.Error(FParser.AtEnd() ? QStringLiteral("'end' expected") : QStringLiteral("Identifier expected"));
      if (word.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
        FParser.Ident();
        return;
      }
      if (IsObjectWord(word)) {
        // For a child the first argument is replaced by the component created inside; the second
        // one counts. Null there means that this object was dropped and its children go the same
        // way.
        ReadObject(target, target, depth + 1);
        continue;
      }
      // The property is parsed even when the object is dropped, since its text has to be consumed
      // to reach the matching "end".
      TTextProperty p = FParser.Property(0);
      if (target)
        ApplyReported(HolderOf(target), p, target->Name());
    }
  }

  void SetName(TComponent* c, const QString& name, int line, int column)
  {
    try {
      c->SetName(name);
    } catch (const Exception& e) {
      HandleError(EReadError(QStringLiteral("%1 on line %2, column %3").arg(e.Message()).arg(line).arg(column)));
    }
  }

  TComponent* CreateChild(TComponent* parent, const QString& className, QString name, int line, int column)
  {
    const QMetaObject* mo = FindComponentClass(className);
    TComponent* child = nullptr;
    // Works for classes whose constructor is invokable and takes a zn::TComponent pointer, spelled
    // as here. Any other class gives null and is reported like an unknown one.
    if (mo)
      child = qobject_cast<TComponent*>(mo->newInstance(Q_ARG(zn::TComponent*, FRoot)));
    if (!child) {
      HandleError(EReadError(QStringLiteral("Class %1 not found on line %2, column %3").arg(className).arg(line).arg(column)));
      return nullptr;
    }
    // Comes before the parent and name are set, so both happen in the loading state.
    StartLoading(child);
    if (parent)
      child->SetParentComponent(parent);
    if (TComponent* owner = child->Owner(); owner && !name.isEmpty()) {
      // If the owner already has another component of this name, the new one gets a generated name
      // and reading goes on.
      TComponent* other = owner->FindComponent(name);
      if (other && other != child)
        name = UniqueName(*owner, className);
    }
    SetName(child, name, line, column);
    // At this point the child has its parent and name, but none of its properties or children have
    // been read.
    if (FOptions.OnComponentCreated)
      FOptions.OnComponentCreated(child);
    return child;
  }

  static QString UniqueName(const TComponent& owner, const QString& className)
  {
    // Drops a leading T: for "TButton" the candidates are "Button1", "Button2" and so on until one
    // is free.
    const QString base = className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
    for (int n = 1;; ++n) {
      const QString candidate = base + QString::number(n);
      if (!owner.FindComponent(candidate))
        return candidate;
    }
  }

  void ApplyReported(const THolder& h, const TTextProperty& p, const QString& where)
  {
    try {
      Apply(h, p.Path, 0, p.Value, where);
    } catch (const EParserError&) {
      // Parser errors pass through unchanged: they carry their own position and are not offered to
      // OnError.
      throw;
    } catch (const Exception& e) {
      // The path and position are added here, once per property. If the handler accepts the error,
      // the next property is read.
      HandleError(EReadError(QStringLiteral("Error reading %1.%2: %3 on line %4, column %5")
                               .arg(where, p.Path.join(QLatin1Char('.')), e.Message())
                               .arg(p.Line)
                               .arg(p.Column)));
    }
  }

  // where: the object the path starts at, as error messages name it.
  void Apply(const THolder& h, const QStringList& path, int index, const TTextValue& value, const QString& where)
  {
    // Each call handles one part of the path; for a part that is not the last, ApplyNested calls
    // back with index + 1.
    const TPropInfo* info = PropsOf(h.Meta).Find(path[index]);
    if (!info)
      throw EReadError(QStringLiteral("Property %1 does not exist").arg(path[index]));
    const QMetaProperty& p = info->Prop;
    const TPropKind kind = info->CurrentKind();
    const bool last = index == path.size() - 1;
    if (!last) {
      ApplyNested(h, *info, kind, path, index, value, where);
      return;
    }
    switch (kind) {
    case pkCollection:
      ReadCollection(qobject_cast<TCollection*>(h.Read(p).value<QObject*>()), value,
                     where + QLatin1Char('.') + path.join(QLatin1Char('.')));
      return;
    case pkReference:
      ReadReference(h, p, value);
      return;
    case pkUnsupported:
      // A list of integers has no written form here but is still accepted when reading.
      if (p.metaType() == QMetaType::fromType<QList<int>>() && h.Write(p, IntegerList(value)))
        return;
      InvalidValue();
    // These kinds have no value of their own: their path needs a further part, such as a field or
    // "Strings".
    case pkGadget:
    case pkNested:
    case pkStringList:
      InvalidValue();
    default:
      if (!h.Write(p, ConvertValue(value, *info, FCodePage)))
        InvalidValue();
    }
  }

  void ApplyNested(const THolder& h, const TPropInfo& info, TPropKind kind, const QStringList& path, int index,
                   const TTextValue& value, const QString& where)
  {
    const QMetaProperty& p = info.Prop;
    if (kind == pkGadget) {
      // Reading gives a copy. For "Font.Size = 10" the copy of Font gets the new Size, and the
      // whole Font is then written back; without that write the change would be lost. Gadgets
      // inside gadgets are written back level by level on the way out.
      QVariant v = h.Read(p);
      Apply({nullptr, v.data(), p.metaType().metaObject()}, path, index + 1, value, where);
      if (!h.Write(p, v))
        InvalidValue();
      return;
    }
    if (kind == pkNested) {
      // An object is changed in place and needs no write back. If the pointer is null, the path
      // ends in the error below.
      if (QObject* o = h.Read(p).value<QObject*>()) {
        Apply(HolderOf(o), path, index + 1, value, where);
        return;
      }
    }
    // Exactly one name may follow a list, so a longer path is refused.
    if (kind == pkStringList && index + 2 == path.size()) {
      ReadStringList(h, info, path[index + 1], value);
      return;
    }
    throw EReadError(QStringLiteral("Invalid property path"));
  }

  void ReadStringList(const THolder& h, const TPropInfo& info, const QString& name, const TTextValue& value)
  {
    const QMetaProperty& p = info.Prop;
    const bool wideName = name.compare(QLatin1String("WideStrings"), Qt::CaseInsensitive) == 0;
    if (!wideName && name.compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0)
      throw EReadError(QStringLiteral("Property %1 does not exist").arg(name));
    if (value.Kind != TTextValue::vkList)
      InvalidValue();
    bool allNarrow = true;
    // All items are checked before the list is touched, so a wrong item leaves its lines as they
    // were.
    for (const TTextValue& item : value.Items) {
      if (item.Kind != TTextValue::vkString && item.Kind != TTextValue::vkWString)
        InvalidValue();
      allNarrow = allNarrow && item.Kind == TTextValue::vkString;
    }
    const TStringListStreamer* s = FindStringListType(p.metaType());
    const QVariant v = h.Read(p);
    void* list = *static_cast<void* const*>(v.constData());
    if (!list)
      InvalidValue();
    const bool narrowKind = info.NarrowList;
    // Such a list is written as UTF-8 bytes whatever the code page. Narrow items that share a list
    // with wide ones must therefore be decoded as UTF-8 as well.
    const bool ownNarrow = !narrowKind && s->NarrowLines(list).has_value();
    // When no item is wide, the raw bytes go to the list undecoded. Lists declared "narrow" and
    // those stored as "WideStrings" get decoded lines instead.
    if (!wideName && allNarrow && !narrowKind) {
      QByteArrayList lines;
      for (const TTextValue& item : value.Items)
        lines << item.Bytes;
      s->SetNarrowLines(list, lines);
      return;
    }
    QStringList lines;
    for (const TTextValue& item : value.Items)
      lines << DecodeNarrow(item, ownNarrow ? CP_UTF8 : FCodePage);
    s->SetLines(list, lines);
  }

  void ReadReference(const THolder& h, const QMetaProperty& p, const TTextValue& value)
  {
    // References are taken for objects only, since the fixup needs an object it can watch until
    // the end; a gadget has none.
    if (value.Kind != TTextValue::vkIdent || !h.Object)
      InvalidValue();
    if (value.Ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0) {
      void* none = nullptr;
      // "nil" needs no lookup, so it is written at once. The variant copies a null pointer as the
      // property's own pointer type.
      h.Write(p, QVariant(p.metaType(), &none));
      return;
    }
    FFixups.push_back({h.Object, p, value.Ident});
  }

  void ReadCollection(TCollection* c, const TTextValue& value, const QString& where)
  {
    if (!c || value.Kind != TTextValue::vkCollection)
      InvalidValue();
    TUpdateScope update(*c);
    // The stored items replace those the collection already has; they are not added to them.
    c->Clear();
    for (const TTextItem& item : value.CollItems) {
      TCollectionItem* made = c->Add();
      // Names the item in messages by its position, as in "Form1.Columns[0]".
      const QString itemWhere = QStringLiteral("%1[%2]").arg(where).arg(made->Index());
      for (const TTextProperty& p : item.Properties)
        ApplyReported(HolderOf(made), p, itemWhere);
    }
  }

  TComponent* FindReferenced(const QString& name) const
  {
    // The root can be referenced too, and its name is compared first. An empty name does not match
    // an unnamed root.
    if (FRoot->Name().compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty())
      return FRoot;
    return FRoot->FindComponent(name);
  }

  // References first (Loaded may rely on them), then Loaded for every
  // component read, root first.
  void Finish()
  {
    for (const TFixup& f : FFixups) {
      if (!f.Object)
        continue;
      TComponent* target = FindReferenced(f.Name);
      const QMetaObject* wanted = f.Property.metaType().metaObject();
      // A reference whose target is missing or of the wrong class is skipped without an error, and
      // the property keeps the value it has.
      if (!target || !wanted || !target->metaObject()->inherits(wanted))
        continue;
      void* pointer = target;
      f.Property.write(f.Object, QVariant(f.Property.metaType(), &pointer));
    }
    FFixups.clear();
    // The list is moved to a local one, so FLoaded is empty before any Loaded code runs. Such code
    // may destroy other components, and the guarded pointers then become null and are skipped.
    const std::vector<QPointer<TComponent>> loaded = std::move(FLoaded);
    FLoaded.clear();
    // The flags are cleared for all components before the first Loaded call, so none of those
    // calls sees another component of this read still marked as loading.
    for (const auto& c : loaded)
      if (c)
        c->FState &= ~TComponentState(csLoading | csReading);
    for (const auto& c : loaded)
      if (c)
        c->Loaded();
  }

  TTextParser FParser;
  TComponent& FComponent;
  TComponent* FRoot;
  const TReadOptions& FOptions;
  int FCodePage;
  std::vector<TFixup> FFixups;
  std::vector<QPointer<TComponent>> FLoaded;
};

void ReadComponentText(const QByteArray& text, TComponent& component, TComponent* root, const TReadOptions& options)
{
  TComponentTextReader(text, component, root, options).Read();
}

// ---- declared defaults

namespace {

void CheckDefaults(const THolder& h, QStringList& out)
{
  for (const TPropInfo& info : PropsOf(h.Meta).Props) {
    const QString name = QString::fromLatin1(info.Name);
    if (!info.DefaultError.isEmpty())
      out << name + QStringLiteral(": the declared default cannot be read: ") + info.DefaultError;
    // A wrong default loses data without a message: the writer leaves out a value equal to the
    // declared default, and the reader then leaves the different value that the constructor set.
    if (info.Default.isValid() && info.Default != h.Read(info.Prop))
      out << name + QStringLiteral(": declared default %1, a fresh object has %2")
                        .arg(info.Default.toString(), h.Read(info.Prop).toString());
  }
}

} // namespace

// Expects an object straight from its constructor, since any property changed afterwards would be
// listed as a mismatch. Nested objects and gadget fields are not walked.
QStringList DeclaredDefaultMismatches(QObject& fresh)
{
  QStringList out;
  CheckDefaults(HolderOf(&fresh), out);
  return out;
}

} // namespace zn
