#include "input/znSyntMemoKeys.h"

namespace zn {

namespace {

std::unique_ptr<ISyntKeyCommands> NewDefaultKeys() { return std::make_unique<TSyntMemoKeys>(); }

// An editor without a key mapping of its own resolves its keys through the
// process-wide default mapping.
const bool kDefaultKeysInstalled = [] {
  SetDefaultKeyCommandsFactory(&NewDefaultKeys);
  return true;
}();

} // namespace

} // namespace zn

// The library is static: every program that links it names this symbol
// (see Sources/CMakeLists.txt), so this unit and its installer are always
// linked in, also where nothing else refers to the key mapping.
extern "C" void znLinkDefaultKeyCommands() {}
