#pragma once
// The shared resources of the single-line syntax edits: the images of the
// integer type selector, the two built-in lexers (regular expressions and
// substitution templates) and the key mapping of single-line editors.
// One instance per process, made on first use and destroyed when the
// application ends; the controls share these objects and never change them.
#include <QImage>
#include <memory>
#include <vector>

namespace zn {

class TSyntAnalyzer;
class TSyntKeyMapping;

class TSyntaxEditsRes
{
public:
  TSyntaxEditsRes();
  ~TSyntaxEditsRes();
  TSyntaxEditsRes(const TSyntaxEditsRes&) = delete;
  TSyntaxEditsRes& operator=(const TSyntaxEditsRes&) = delete;

  // 16x16 symbols for decimal, hexadecimal and binary, in that order.
  const std::vector<QImage>& IntTypesImages() const { return FIntTypesImages; }
  TSyntAnalyzer* Lex_RegExpressions() const { return FRegExpressions.get(); }
  TSyntAnalyzer* Lex_SubstituteTempl() const { return FSubstituteTempl.get(); }
  TSyntKeyMapping* CtrlKeyMapping() const { return FCtrlKeyMapping.get(); }

private:
  std::vector<QImage> FIntTypesImages;
  std::unique_ptr<TSyntAnalyzer> FRegExpressions;
  std::unique_ptr<TSyntAnalyzer> FSubstituteTempl;
  std::unique_ptr<TSyntKeyMapping> FCtrlKeyMapping;
};

// The resource module, created on the first call.
TSyntaxEditsRes& SyntaxEditsRes();

// True for the commands a single-line editor leaves out of its key mapping:
// those that need several lines or another component.
bool IsMultiLineOnlyCommand(int command);

} // namespace zn
