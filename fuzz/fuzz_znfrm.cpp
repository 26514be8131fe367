// Reads arbitrary bytes as a formatting side file against a text of 1000
// characters and checks that reading either fails with a stream error and
// leaves no formatting, or leaves sorted, disjoint ranges inside the text
// whose styles exist; what was read is written and read back the same.
#include "platform/znException.h"
#include "syntax/znFormatRanges.h"
#include <cstdlib>

using namespace zn;

namespace {

constexpr int kTextLength = 1000;

void CheckRanges(const TFormatting& f)
{
  int lastEnd = 0;
  for (int i = 0; i < f.Ranges().Count(); ++i) {
    const TFormatRange r = f.Ranges().Items(i);
    if (r.StartPos < lastEnd || r.StartPos >= r.EndPos || r.EndPos > kTextLength || r.Style < 0
        || r.Style >= f.Styles().Count())
      abort();
    lastEnd = r.EndPos;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  TFormatting f;
  try {
    f.LoadFromBytes(bytes, kTextLength);
  } catch (const EStreamError&) {
    if (f.HasFormatting() || f.Styles().Count() > 0)
      abort();
    return 0;
  }
  CheckRanges(f);
  const QByteArray again = f.SaveToBytes();
  TFormatting back;
  if (back.LoadFromBytes(again, kTextLength) != 0 || back.SaveToBytes() != again)
    abort();
  return 0;
}
