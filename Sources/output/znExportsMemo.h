#pragma once
// The export source of an editor control: its text, selection and look,
// and the styles it shows, gathered in the order the screen lays them
// over each other: token and sub-lexer region styles, user ranges, the
// editor's style event, its style-provider plug-ins (and its text source),
// synchronized editing; its case display too. Search marks, the current
// line, the caret-dependent highlights and the selection are display
// states and stay out.
#include "output/znExportsTextSource.h"
#include <QPointer>

namespace zn {

class TCustomSyntaxMemo;

class TSyntMemoExportSource : public IExportSource
{
public:
  explicit TSyntMemoExportSource(TCustomSyntaxMemo* memo);

  TCustomSyntaxMemo* Memo() const { return FMemo.data(); }

  QObject* Component() const override;
  int TextLength() const override;
  int NextTabStop(int column, int tabSize) const override;
  int WidestTab(int tabSize) const override;
  QString Text(int offset, int count) const override;
  void CopyText(int offset, int count, QString& into) const override;
  int LineCount() const override;
  int LineStart(int line) const override;
  int LineLength(int line) const override;
  TPoint OffsetToCaret(int offset) const override;
  int CaretToOffset(TPoint caret) const override;
  int VisualColumnToChar(int line, int column) const override;
  int SelStart() const override;
  int SelLength() const override;
  bool ColumnSelection() const override;
  TRect SelRect() const override;
  TFont Font() const override;
  TColor Color() const override;
  TChangeCase CharCase() const override;
  bool UseCaseFormat() const override;
  int Charset() const override;
  TTextFormat TextFormat() const override;
  int NarrowCodePage() const override;
  bool HasAnalysis() const override;
  TSyntAnalyzer* Lexer() const override;
  void AnalyzeUpTo(int pos) override;
  int GetStyleEntries(int pos, TStyleEntries& entries) override;
  TLineHighlightAttr LineHighlight(int line) override;
  void StaplesOfLine(int line, std::vector<TPaintStaple>& list) override;
  int StapleOffset() const override;

private:
  QPointer<TCustomSyntaxMemo> FMemo;
};

} // namespace zn
