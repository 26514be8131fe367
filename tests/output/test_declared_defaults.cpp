/*
 * Hands the plain text, HTML and RTF exporter classes, each as a name with its MakeFresh function,
 * to the declared-defaults test.
 */
#include "output/znExports.h"
#include "znDeclaredDefaults.h"

namespace zn {
namespace {

using testing::MakeFresh;
using testing::TFreshObject;

const TFreshObject kClasses[] = {
  {"TPlainTextSyntExport", MakeFresh<TPlainTextSyntExport>},
  {"THTMLSyntExport", MakeFresh<THTMLSyntExport>},
  {"TRTFSyntExport", MakeFresh<TRTFSyntExport>},
};

ZN_DECLARED_DEFAULTS_TEST(OutputDefaults, kClasses);

} // namespace
} // namespace zn
