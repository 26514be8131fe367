/*
 * Runs a shared check of declared defaults over a table pairing each key-mapping class name with a
 * function making fresh objects.
 */
#include "input/znKeyMap.h"
#include "znDeclaredDefaults.h"

namespace zn {
namespace {

using testing::MakeFresh;
using testing::TFreshObject;

const TFreshObject kClasses[] = {
  {"TSyntKeyMapping", MakeFresh<TSyntKeyMapping>},
  {"TznCommandItem", MakeFresh<TznCommandItem>},
  {"TKeyStroke", MakeFresh<TKeyStroke>},
  {"TKeyDef", MakeFresh<TKeyDef>},
};

ZN_DECLARED_DEFAULTS_TEST(InputDefaults, kClasses);

} // namespace
} // namespace zn
