/*
 * Puts the editor classes through the shared declared-defaults check: a table pairs each class
 * name with a function that makes a new instance, and a macro takes that table to form the
 * EditorDefaults test.
 */
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoGutter.h"
#include "editor/znSyntMemoStyles.h"
#include "editor/znUserRanges.h"
#include "znDeclaredDefaults.h"

namespace zn {
namespace {

using testing::MakeFresh;
using testing::TFreshObject;

// Each entry repeats its class name as text and as template argument; the two must agree.
const TFreshObject kEditorClasses[] = {
  {"TSyntaxMemo", MakeFresh<TSyntaxMemo>},
  {"TGutter", MakeFresh<TGutter>},
  {"TLineNumbers", MakeFresh<TLineNumbers>},
  {"TLineStateDisplay", MakeFresh<TLineStateDisplay>},
  {"THintProps", MakeFresh<THintProps>},
  {"TGutterBand", MakeFresh<TGutterBand>},
  {"TCustomGutterObject", MakeFresh<TCustomGutterObject>},
  {"TBookmark", MakeFresh<TBookmark>},
  {"TUserRange", MakeFresh<TUserRange>},
  {"TznTextMargin", MakeFresh<TznTextMargin>},
  {"TznBackGround", MakeFresh<TznBackGround>},
  {"TDefaultStyles", MakeFresh<TDefaultStyles>},
  {"TNonPrinted", MakeFresh<TNonPrinted>},
  {"TznCaret", MakeFresh<TznCaret>},
  {"TznHorzRuler", MakeFresh<TznHorzRuler>},
};

ZN_DECLARED_DEFAULTS_TEST(EditorDefaults, kEditorClasses);

} // namespace
} // namespace zn
