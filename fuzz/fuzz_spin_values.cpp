// The spin edit's values: reading any text in any value type either gives
// a value or raises EConvertError, never crashes; a value read is written
// and read back unchanged, and stepping and filtering take any input.
// The first byte picks the type and the locale, the rest is UTF-8 text.
#include "edits/znEditsValues.h"
#include "platform/znException.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  using namespace zn;
  const auto type = TEditValueType(data[0] % 7);
  static const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::English, QLocale::UnitedStates)};
  const QLocale& locale = locales[(data[0] / 7) % 3];
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  for (QChar c : text)
    SpinValues::FilterChar(c, type, locale);
  double value = 0;
  try {
    value = SpinValues::Read(text, type, locale);
  } catch (const EConvertError&) {
    return 0;
  }
  SpinValues::Step(value, 1, type, text.left(text.size() / 2), (data[0] & 0x80) != 0, locale);
  const QString written = SpinValues::Write(value, type, 0, locale);
  double again = 0;
  try {
    again = SpinValues::Read(written, type, locale);
  } catch (const EConvertError&) {
    std::abort();
  }
  if (again != value)
    std::abort();
  return 0;
}
