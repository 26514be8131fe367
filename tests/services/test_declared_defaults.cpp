/*
 * Runs the common declared-defaults test over the two service classes in the table, giving it
 * MakeFresh to create them.
 */
#include "services/znPropManager.h"
#include "services/znSingleInst.h"
#include "znDeclaredDefaults.h"

namespace zn {
namespace {

using testing::MakeFresh;
using testing::TFreshObject;

const TFreshObject kClasses[] = {
  {"TPropsManager", MakeFresh<TPropsManager>},
  {"TznSingleInstance", MakeFresh<TznSingleInstance>},
};

ZN_DECLARED_DEFAULTS_TEST(ServicesDefaults, kClasses);

} // namespace
} // namespace zn
