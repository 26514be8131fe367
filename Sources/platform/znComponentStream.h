#pragma once
// The text form of component streams: the file format of lexer libraries,
// single lexers, style lists and replace tables. One generic writer and one
// reader walk the meta-object of the classes (the conventions are in
// znPersistent.h).
//
// Layout written (and read back byte for byte): 8-bit text, CR LF line
// breaks, two spaces per nesting level;
//   object Name: TClass
//     Path.To.Property = value
//     object Child: TChildClass
//     end
//   end
// Values: integers in decimal ("$" hexadecimal accepted when reading),
// identifiers (enum members, True/False, nil, colour and charset names,
// component names), strings as quoted runs and "#" codes (narrow: bytes from
// 128 raw inside the quotes; wide: code units above 127 as codes), sets
// "[a, b]", lists "(" one value per line ")", collections "<" item ... end
// ">", raw data "{hex}" (read only). A string longer than 64 characters
// starts on a new line one level deeper and continues every 64 characters
// with " +".
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include "platform/znPersistent.h"
#include <QByteArrayList>
#include <QMetaType>
#include <QStringList>
#include <functional>
#include <optional>

namespace zn {

// A syntax error in the text: the message ends with the line and column
// (1-based) where it was found.
class EParserError : public EStreamError
{
public:
  EParserError(const QString& text, int line, int column);
  const QString& Text() const { return FText; }
  int Line() const { return FLine; }
  int Column() const { return FColumn; }

private:
  QString FText;
  int FLine;
  int FColumn;
};

// A property that cannot be read (unknown, wrong value kind, out of range).
ZN_DECLARE_EXCEPTION(EReadError, EStreamError)

struct TStreamOptions
{
  // Code page of narrow strings. A narrow property whose text this code
  // page cannot hold is written in the wide form instead, so nothing is
  // lost.
  int CodePage = CP_ACP;
};

struct TReadOptions : TStreamOptions
{
  // Asked for each property error (and for an object of an unknown
  // class): true skips it, false ends the read with the error. Without a
  // handler every error ends the read.
  std::function<bool(const Exception& error)> OnError;
  // Told of each child component as soon as it was created and named.
  std::function<void(TComponent* component)> OnComponentCreated;
};

// Writes component (and its children, GetChildren) as text; references to
// other components are written by name.
QByteArray WriteComponentText(const TComponent& component, const TStreamOptions& options = {});

// Reads text into component, an existing object whose name the root object
// block sets (through SetName). Child objects are created with root as
// owner (root defaults to component) and component, or the enclosing child,
// as parent; a child whose name another component of root already carries
// is renamed to the class name without its "T" and the smallest free number
// ("LibSyntAnalyzer1"). References are resolved among root's components
// (and root itself) after the whole text was read; then every component read
// is told Loaded. A syntax error raises EParserError; what was read up to it
// stays, resolved and Loaded.
void ReadComponentText(const QByteArray& text, TComponent& component, TComponent* root = nullptr,
                       const TReadOptions& options = {});

// ---- string lists

// How a string-list class streams its lines; see RegisterStringListClass.
struct TStringListStreamer
{
  std::function<QString(const void* list)> PropertyName; // "Strings" or "WideStrings"
  std::function<int(const void* list)> Count;
  std::function<QString(const void* list, int index)> Line;
  // The lines as bytes when the list has its own narrow form (UTF-8 lines
  // of a text buffer); nullopt otherwise.
  std::function<std::optional<QByteArrayList>(const void* list)> NarrowLines;
  std::function<void(void* list, const QStringList& lines)> SetLines;
  // Takes narrow lines in the list's own narrow form (system code page for
  // lists without one).
  std::function<void(void* list, const QByteArrayList& lines)> SetNarrowLines;
};

void RegisterStringListType(QMetaType pointerType, TStringListStreamer streamer);
const TStringListStreamer* FindStringListType(QMetaType pointerType);

// The streamer for lists of class L (a TWideStrings descendant); a class
// with StreamedLines/ReadStreamedLines streams those as its narrow form.
template <class L>
TStringListStreamer StringListStreamer()
{
  TStringListStreamer s;
  s.PropertyName = [](const void* p) { return static_cast<const L*>(p)->StreamedPropertyName(); };
  s.Count = [](const void* p) { return static_cast<const L*>(p)->Count(); };
  s.Line = [](const void* p, int i) { return static_cast<const L*>(p)->Strings(i); };
  s.SetLines = [](void* p, const QStringList& lines) { static_cast<L*>(p)->ReadWideStringsProperty(lines); };
  if constexpr (requires(const L& l) { l.StreamedLines(); }) {
    s.NarrowLines = [](const void* p) -> std::optional<QByteArrayList> { return static_cast<const L*>(p)->StreamedLines(); };
    s.SetNarrowLines = [](void* p, const QByteArrayList& lines) { static_cast<L*>(p)->ReadStreamedLines(lines); };
  } else {
    s.NarrowLines = [](const void*) -> std::optional<QByteArrayList> { return std::nullopt; };
    s.SetNarrowLines = [](void* p, const QByteArrayList& lines) { static_cast<L*>(p)->ReadStringsProperty(lines); };
  }
  return s;
}

// Lets pointer properties of type L* stream as lists. Call once for each
// list class used as a property type, before the first stream is read or
// written.
template <class L>
void RegisterStringListClass()
{
  RegisterStringListType(QMetaType::fromType<L*>(), StringListStreamer<L>());
}

// ---- names of values

// The charset's name ("DEFAULT_CHARSET"), or empty when it has none.
// Checks the declared defaults of a freshly made object's own properties:
// one line for each property whose value differs from its declared
// default, and for each declared default the reader cannot read. Empty
// when every declaration holds. The objects it holds are checked on their
// own: an owner may start them with values of its own, which their
// streams then hold.
QStringList DeclaredDefaultMismatches(QObject& fresh);

QString CharsetToIdent(int charset);
// -1 when the name (any case) is no charset name.
int IdentToCharset(const QString& ident);

} // namespace zn
