/*
 * Loads a lexer definition from the source folder for each language, runs a small program through
 * a memo, and compares the tree view built from it with an expected string. TreeOf does the work:
 * lexer to memo, text to memo, settle, then attach the view and walk its model. The test is a
 * table of cases, so covering another language takes one more row.
 */
#include "editor/znSyntMemo.h"
#include "editor/znSyntTree.h"
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntClient.h"
#include "../syntax/znTestLexer.h"
#include <QDir>
#include <gtest/gtest.h>

namespace zn::test {
namespace {

// The shipped lexers' tree settings: what the tree shows for a small
// program in each language, every node as its path.
std::string TreeOf(const char* language, const char* text)
{
  // Locals are destroyed in reverse order, so the view goes first, then the memo, and the lexer
  // both depend on goes last.
  TSyntAnalyzer lexer;
  const QDir lexers(QStringLiteral(ZN_LEXER_SOURCES));
  lexer.LoadFromFile(lexers.filePath(QLatin1String(language) + QStringLiteral(".lcf")));
  TSyntaxMemo memo;
  memo.SetSyntaxAnalyzer(&lexer);
  memo.SetText(QString::fromUtf8(text));
  Settle(memo.Source());
  TSyntaxTreeView view;
  view.SetSyntaxMemo(&memo);
  QStringList paths;
  const TSyntTreeModel& m = *view.Model();
  std::vector<QModelIndex> pending{QModelIndex()};
  // Depth-first walk with an explicit stack. Children are pushed last row first, so the first row
  // is popped first: for Functions, main is pushed, then add, and add is listed before main.
  while (!pending.empty()) {
    const QModelIndex parent = pending.back();
    pending.pop_back();
    for (int row = m.rowCount(parent) - 1; row >= 0; --row)
      pending.push_back(m.index(row, 0, parent));
    // The walk starts from the invalid root index, which stands for no node and so adds no path.
    if (parent.isValid())
      paths << view.NodePath(parent);
  }
  return paths.join(QStringLiteral(" | ")).toStdString();
}

TEST(SyntTreeLexers, ShowFunctionsClassesAndSections)
{
  // Language is also the base name of the .lcf file. Expected lists parents before their children.
  struct Case
  {
    const char* Language;
    const char* Text;
    const char* Expected;
  } cases[] = {
    {"C", "struct point { int x; };\nstatic int add(int a, int b)\n{\n  return a + b;\n"
     "}\nint main(void)\n{\n  return add(1, 2);\n}\n",
     "struct point | Functions | Functions/add | Functions/main"},
    {"Cpp", "namespace n {\nclass A {\n  void f() {}\n};\n}\nint main()\n{\n  return 0;\n}\n",
     "namespace n | namespace n/class A | namespace n/class A/Functions | namespace n/class A/Functions/f | "
     "Functions | Functions/main"},
    {"Python", "def g():\n    pass\n\nclass A:\n    def f(self):\n        return 1\n",
     "Functions | Functions/g | Classes | Classes/class A | Classes/class A/Functions | Classes/class A/Functions/f"},
    {"JavaScript", "class A {\n  f() { return 1; }\n}\nfunction g(x) {\n  return x;\n}\n",
     "class A | class A/Functions | class A/Functions/f | Functions | Functions/g"},
    {"Pascal", "unit U;\ninterface\ntype TA = class\n  procedure F;\nend;\n"
     "implementation\nprocedure TA.F;\nbegin\nend;\nfunction G(x: Integer): Integer;\n"
     "begin\n  Result := x;\nend;\nend.\n",
     "Sections | Sections/interface | Sections/interface/Types | Sections/interface/Types/TA = class | "
     "Sections/interface/Types/TA = class/Routines | Sections/interface/Types/TA = class/Routines/procedure F | "
     "Sections/implementation | Sections/implementation/Routines | Sections/implementation/Routines/procedure TA.F | "
     "Sections/implementation/Routines/function G(x: Integer): Integer"},
    {"Markdown", "# Title\n\nText\n\n## Part one\n\nMore\n",
     "# Title | # Title/## Part one"},
    {"HTML", "<html>\n<head><title>T</title></head>\n<body>\n<h1>Top</h1>\n"
     "<div id=\"main\">\n<h2>Sub</h2>\n</div>\n</body>\n</html>\n",
     "html | html/head | html/head/title | html/body | html/body/h1 | html/body/div id=\"main\" | "
     "html/body/div id=\"main\"/h2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreeOf(c.Language, c.Text), c.Expected) << c.Language;
}

} // namespace
} // namespace zn::test
