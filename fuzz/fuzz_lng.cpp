// A translation file of any bytes is read without crashing; the dictionary
// it yields survives being saved and read again.
#include "services/znLocalizer.h"
#include <cstdint>
#include <cstdlib>

// Byte 0 gives the single-class flag in its lowest bit and the rest is the file; one decode and
// parse yields the reference that a second pass over the saved bytes must match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // With no bytes, data[0] would be out of bounds and size - 1 would wrap around.
  if (size == 0)
    return 0;
  const bool singleClass = (data[0] & 1) != 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const zn::TLanguageFile file = zn::DecodeLanguageFile(bytes, 1);
  const zn::TLocalization parsed = zn::ParseLocalization(file.Lines, singleClass, [](const QString&) {});
  const QByteArray saved = zn::EncodeLanguageFile(parsed, file.Charset, singleClass);
  const zn::TLanguageFile again = zn::DecodeLanguageFile(saved, 1);
  const zn::TLocalization reread = zn::ParseLocalization(again.Lines, singleClass, [](const QString&) {});
  // The loop below looks up only parsed entries, so extra reread ones show up just in the count.
  if (again.Charset != file.Charset || reread.Dictionary.Count() != parsed.Dictionary.Count())
    std::abort();
  for (int i = 0; i < parsed.Dictionary.Count(); ++i) {
    const zn::TLocString& pair = parsed.Dictionary.Items(i);
    // Found by source text, so a changed order passes.
    const QString* found = reread.Dictionary.Find(pair.Source);
    if (!found || *found != pair.Translation)
      std::abort();
  }
  return 0;
}
