#include "input/znMacroRecFile.h"
#include "platform/znException.h"
#include <QtEndian>
#include <algorithm>

namespace zn {

namespace {

const QString kInvalidStream = QStringLiteral("Invalid stream format");

// The file's smallest pieces: an integer, and a string with no units.
constexpr qint64 kIntSize = 4;
constexpr qint64 kEventMinSize = 2 * kIntSize; // command + empty data

// Reads the file format. A damaged count never allocates more than the
// bytes left could hold: lists grow as their items are read (each takes
// at least a few bytes, so a huge count runs out of file quickly), and a
// string longer than the rest of the file is refused before allocating.
class TMacroReader
{
public:
  explicit TMacroReader(TStream& stream) : FStream(stream) {}

  int Count()
  {
    const qint32 n = Int();
    if (n < 0)
      throw EStreamError(kInvalidStream);
    return n;
  }
  // How many items of at least minItemSize bytes the rest can hold.
  qint64 Room(qint64 minItemSize) { return FStream.Remaining() / minItemSize; }
  qint32 Int()
  {
    qint32 value = 0;
    if (FStream.Read(&value, kIntSize) != kIntSize)
      throw EStreamError(kInvalidStream);
    return qFromLittleEndian(value);
  }
  QString String()
  {
    const int length = Count();
    if (length > Room(2))
      throw EStreamError(kInvalidStream);
    QString s(length, Qt::Uninitialized);
    if (length > 0 && FStream.Read(s.data(), qint64(length) * 2) != qint64(length) * 2)
      throw EStreamError(kInvalidStream);
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
      for (QChar& c : s)
        c = QChar(qFromLittleEndian(c.unicode()));
    return s;
  }

private:
  TStream& FStream;
};

class TMacroWriter
{
public:
  explicit TMacroWriter(TStream& stream) : FStream(stream) {}
  void Int(qint32 value)
  {
    const qint32 le = qToLittleEndian(value);
    FStream.WriteBuffer(&le, kIntSize);
  }
  void String(const QString& s)
  {
    Int(qint32(s.size()));
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
      FStream.WriteBuffer(s.constData(), qint64(s.size()) * 2);
    } else {
      for (QChar c : s) {
        const char16_t le = qToLittleEndian(char16_t(c.unicode()));
        FStream.WriteBuffer(&le, 2);
      }
    }
  }

private:
  TStream& FStream;
};

} // namespace

void ReadMacroList(TStream& stream, const std::function<TMacroRecord&()>& newMacro)
{
  TMacroReader reader(stream);
  const int count = reader.Count();
  for (int i = 0; i < count; ++i) {
    TMacroRecord& macro = newMacro();
    macro.Name = reader.String();
    const int events = reader.Count();
    macro.Events.reserve(size_t(std::min<qint64>(events, reader.Room(kEventMinSize))));
    for (int e = 0; e < events; ++e) {
      TMacroEvent event;
      event.Command = reader.Int();
      event.Data = reader.String();
      macro.Events.push_back(std::move(event));
    }
  }
}

void WriteMacroList(TStream& stream, const std::vector<const TMacroRecord*>& macros)
{
  TMacroWriter writer(stream);
  writer.Int(qint32(macros.size()));
  for (const TMacroRecord* macro : macros) {
    writer.String(macro->Name);
    writer.Int(qint32(macro->Events.size()));
    for (const TMacroEvent& event : macro->Events) {
      writer.Int(event.Command);
      writer.String(event.Data);
    }
  }
}

} // namespace zn
