// DecodeSetting takes any narrow text without failing, and EncodeSetting
// loses nothing: the input read as UTF-16 code units decodes back to itself.
#include "text/znStrUtils.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray narrow(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString decoded = zn::DecodeSetting(narrow);
  if (zn::DecodeSetting(zn::EncodeSetting(decoded)) != decoded)
    std::abort();

  QString wide(qsizetype(size / 2), Qt::Uninitialized);
  std::memcpy(wide.data(), data, (size / 2) * 2);
  if (zn::DecodeSetting(zn::EncodeSetting(wide)) != wide)
    std::abort();
  return 0;
}
