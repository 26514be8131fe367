#pragma once
// The export source of a text source without an editor: the command line
// and tests export through it. What an editor would add (selection, font,
// colour, case display) are plain settings here; the styles are those of
// the tokens and sub-lexer regions of the text source's analysis.
#include "output/znExportSource.h"
#include "platform/znPersistent.h"

namespace zn {

class TClientSyntAnalyzer;
class TSyntTextSource;

// What both export sources ask of a text's analysis: to be complete up to
// pos (and its display ranges ready), and the block, region and token
// styles at pos, answering the smaller of next and where they change.
void PrepareAnalysisUpTo(TClientSyntAnalyzer& analysis, int pos, int textLength);
int AnalysisStyleEntries(TClientSyntAnalyzer& analysis, int pos, TStyleEntries& entries, int next,
                         bool rangeStyles = true);
// The line highlighting of the block rules over line.
TLineHighlightAttr AnalysisLineHighlight(TSyntTextSource* source, int line);
// The staples crossing line; those without a pen of their own take pen.
void AnalysisStaples(TSyntTextSource* source, int line, const TPen& pen, std::vector<TPaintStaple>& list);

class TTextSourceExportSource : public IExportSource
{
public:
  explicit TTextSourceExportSource(TSyntTextSource* source);

  TSyntTextSource* TextSource() const { return FSource.Get(); }

  void SetSelection(int start, int length);
  void SetColumnBlock(const TRect& block);
  void SetFont(const TFont& font) { FFont = font; }
  void SetColor(TColor color) { FColor = color; }
  void SetCharCase(TChangeCase value) { FCharCase = value; }
  void SetUseCaseFormat(bool value) { FUseCaseFormat = value; }
  void SetCharset(int value) { FCharset = value; }
  // Tab stops every TabSize columns (at least 1).
  void SetTabSize(int value) { FTabSize = value > 0 ? value : 1; }

  QObject* Component() const override;
  int TextLength() const override;
  QString Text(int offset, int count) const override;
  void CopyText(int offset, int count, QString& into) const override;
  int LineCount() const override;
  int LineStart(int line) const override;
  int LineLength(int line) const override;
  TPoint OffsetToCaret(int offset) const override;
  int CaretToOffset(TPoint caret) const override;
  int VisualColumnToChar(int line, int column) const override;
  int SelStart() const override { return FSelStart; }
  int SelLength() const override { return FSelLength; }
  bool ColumnSelection() const override { return FColumn; }
  TRect SelRect() const override { return FBlock; }
  TFont Font() const override { return FFont; }
  TColor Color() const override { return FColor; }
  TChangeCase CharCase() const override { return FCharCase; }
  bool UseCaseFormat() const override { return FUseCaseFormat; }
  int Charset() const override { return FCharset; }
  TTextFormat TextFormat() const override;
  int NarrowCodePage() const override;
  bool HasAnalysis() const override;
  TSyntAnalyzer* Lexer() const override;
  void AnalyzeUpTo(int pos) override;
  int GetStyleEntries(int pos, TStyleEntries& entries) override;
  TLineHighlightAttr LineHighlight(int line) override { return AnalysisLineHighlight(FSource.Get(), line); }
  void StaplesOfLine(int line, std::vector<TPaintStaple>& list) override;

private:
  TComponentRef<TSyntTextSource> FSource;
  int FSelStart = 0;
  int FSelLength = 0;
  bool FColumn = false;
  TRect FBlock;
  TFont FFont;
  TColor FColor = clWindow;
  TChangeCase FCharCase = ccNone;
  bool FUseCaseFormat = false;
  int FCharset = DEFAULT_CHARSET;
  int FTabSize = 8;
};

} // namespace zn
