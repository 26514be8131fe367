// Reads arbitrary bytes as a macro file: reading either succeeds or raises
// the stream error, never crashes or allocates beyond the input, and a
// list that was read writes back to bytes that read as the same list.
#include "input/znMacroRecFile.h"
#include "platform/znException.h"
#include <cstdlib>
#include <memory>

using namespace zn;

namespace {

std::vector<TMacroRecord> Read(const QByteArray& bytes, bool& ok)
{
  std::vector<TMacroRecord> list;
  TMemoryStream stream(bytes);
  ok = true;
  try {
    ReadMacroList(stream, [&]() -> TMacroRecord& { return list.emplace_back(); });
  } catch (const EStreamError& e) {
    if (e.Message() != QStringLiteral("Invalid stream format"))
      std::abort();
    ok = false;
  }
  return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  bool ok = false;
  const std::vector<TMacroRecord> list = Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), ok);
  if (!ok)
    return 0;
  std::vector<const TMacroRecord*> pointers;
  for (const TMacroRecord& m : list)
    pointers.push_back(&m);
  TMemoryStream out;
  WriteMacroList(out, pointers);
  bool again = false;
  if (Read(out.Data(), again) != list || !again)
    std::abort();
  return 0;
}
