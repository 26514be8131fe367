/*
 * Pairs syntax class names with MakeFresh factories and hands the table to a shared test macro,
 * under the suite name SyntaxDefaults.
 */
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntGramma.h"
#include "syntax/znSyntManager.h"
#include "syntax/znSyntTextSource.h"
#include "znDeclaredDefaults.h"

namespace zn {
namespace {

using testing::MakeFresh;
using testing::TFreshObject;

// A class is covered once it has a row here. The string and the template argument are separate, so
// change both together.
const TFreshObject kSyntaxClasses[] = {
  {"TSyntaxFormat", MakeFresh<TSyntaxFormat>},
  {"TTokenRule", MakeFresh<TTokenRule>},
  {"TSingleTagCondition", MakeFresh<TSingleTagCondition>},
  {"TTagBlockCondition", MakeFresh<TTagBlockCondition>},
  {"TSubAnalyzerRule", MakeFresh<TSubAnalyzerRule>},
  {"TCodeTemplate", MakeFresh<TCodeTemplate>},
  {"TSyntAnalyzer", MakeFresh<TSyntAnalyzer>},
  {"TLibSyntAnalyzer", MakeFresh<TLibSyntAnalyzer>},
  {"TSyntaxManager", MakeFresh<TSyntaxManager>},
  {"TSyntStyles", MakeFresh<TSyntStyles>},
  {"TSyntTextSource", MakeFresh<TSyntTextSource>},
  {"TGrammaAnalyzer", MakeFresh<TGrammaAnalyzer>},
};

ZN_DECLARED_DEFAULTS_TEST(SyntaxDefaults, kSyntaxClasses);

} // namespace
} // namespace zn
