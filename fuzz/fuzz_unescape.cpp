// UnescapeText must either read a literal or raise EConvertError, never
// crash; whatever it reads must survive being escaped and read again.
#include "platform/znException.h"
#include "text/znStrUtils.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray literal(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray text;
  try {
    text = zn::UnescapeText(literal);
  } catch (const zn::EConvertError&) {
    return 0;
  }
  if (zn::UnescapeText(zn::EscapeText(text)) != text)
    std::abort();
  return 0;
}
