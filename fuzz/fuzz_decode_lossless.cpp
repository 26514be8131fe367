// Decodes arbitrary bytes with the lossless UTF-8 mapping and through a
// text buffer forced to each encoding, and checks that encoding them again
// gives the same bytes: whatever a file holds, a save without edits writes
// it back unchanged. Valid UTF-8 must decode as the strict decoder does.
#include "platform/znCodePages.h"
#include "text/znMemoStrings.h"
#include <cstdlib>

using namespace zn;

namespace {

void Check(bool condition)
{
  if (!condition)
    std::abort();
}

void CheckUtf8(const QByteArray& bytes, size_t split)
{
  const QString wide = Utf8ToWideLossless(bytes);
  Check(WideToUtf8Lossless(wide) == bytes);
  // Valid UTF-8 is what survives Qt's own decoding and encoding unchanged.
  const QString reference = QString::fromUtf8(bytes);
  if (reference.toUtf8() == bytes)
    Check(wide == reference);
  // Encoded in two pieces, a pair split between them is still one character.
  const qsizetype at = wide.isEmpty() ? 0 : qsizetype(split % size_t(wide.size() + 1));
  TUtf8Encoder encoder(true);
  QByteArray pieces = encoder.Encode(QStringView(wide).first(at));
  pieces += encoder.Encode(QStringView(wide).sliced(at));
  Check(pieces == bytes);
}

void CheckBuffer(const QByteArray& bytes, TTextFormat format)
{
  TSyntMemoStrings buffer;
  buffer.SetNoSignature(true);
  buffer.SetTextFormat(format);
  // A mark at the start would be taken as such and not written back.
  buffer.OnDetectFormat = [format](TSyntMemoStrings*, TStream& stream, TTextFormat& detected) {
    stream.SetPosition(0);
    detected = format;
  };
  TMemoryStream in(bytes);
  buffer.LoadFromStream(in);
  TMemoryStream out;
  buffer.SaveToStream(out);
  Check(out.Data() == bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  CheckUtf8(bytes, data[0]);
  for (const TTextFormat format : {tfUtf8, tfUnicode, tfSwappedUnicode, tfAnsi})
    CheckBuffer(bytes, format);
  return 0;
}
