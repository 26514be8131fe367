// Loads arbitrary bytes into a text buffer in every encoding and checks that
// a load either fails cleanly or gives the same bytes back on save, and
// that edits afterwards keep the lines in agreement with the text.
#include "text/znMemoStrings.h"
#include <cstdlib>

using namespace zn;

namespace {

bool LinesAgree(const TSyntMemoStrings& buffer)
{
  int lines = 0;
  for (int i = 0; i < buffer.Count(); ++i) {
    const int start = buffer.LineStart(i) - 1;
    if (start > buffer.TextLength() || (i > 0 && start <= buffer.LineStart(i - 1) - 1))
      return false;
    ++lines;
  }
  return lines == buffer.Count();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const uint8_t control = data[0];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

  TSyntMemoStrings buffer;
  const bool forced = control & 0x10;
  if (forced) {
    buffer.SetNoSignature(true);
    buffer.SetTextFormat(TTextFormat(control & 3));
  }
  TMemoryStream in(bytes);
  try {
    buffer.LoadFromStream(in);
  } catch (const EEncodingError&) {
    return 0;
  }
  if (!forced) {
    TMemoryStream out;
    buffer.SaveToStream(out);
    if (out.Data() != bytes)
      std::abort();
  }
  // A few edits driven by the input itself.
  for (size_t i = 1; i + 1 < size && i < 24; i += 2) {
    const int length = buffer.TextLength();
    const int at = length ? data[i] % (length + 1) : 0;
    if (data[i + 1] & 1)
      buffer.InsertText(QString(QChar(char16_t(data[i + 1] & 0x0F ? data[i + 1] : '\r'))), at);
    else
      buffer.DeleteText(at, data[i + 1] % 4);
    if (!LinesAgree(buffer))
      std::abort();
  }
  return 0;
}
