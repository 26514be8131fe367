/*
 * Answers an exporter's questions about text, selection, look and styles by passing them on to an
 * editor control. The control is held through a QPointer, which turns null when the control is
 * destroyed, so from then on the methods give neutral answers such as 0 or an empty string.
 * Offsets count from 0 on the exporter's side and from 1 in the control's Lines, and the
 * conversion happens here. GetStyleEntries and LineHighlight do more than forward: they merge
 * several layers, where the order of the calls matters.
 */
#include "output/znExportsMemo.h"
#include "editor/znSyntMemo.h"
#include "editor/znTabList.h"
#include "editor/znSyntMemoMarks.h"
#include "editor/znSyntMemoPaint.h"
#include "output/znExports.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntClient.h"
#include "syntax/znSyntTextSource.h"

namespace zn {

TSyntMemoExportSource::TSyntMemoExportSource(TCustomSyntaxMemo* memo) : FMemo(memo) {}

QObject* TSyntMemoExportSource::Component() const { return FMemo.data(); }

int TSyntMemoExportSource::TextLength() const { return FMemo ? FMemo->TextLength() : 0; }

int TSyntMemoExportSource::NextTabStop(int column, int tabSize) const
{
  // The control's own tab list decides; tabSize counts only once the control is gone.
  return FMemo ? FMemo->TabList()->NextTab(column, false) : IExportSource::NextTabStop(column, tabSize);
}

int TSyntMemoExportSource::WidestTab(int tabSize) const
{
  if (!FMemo)
    return tabSize;
  // The widest gap between stops; beyond the last stop they repeat at
  // the last gap.
  const TTabList& tabs = *FMemo->TabList();
  // Stops at 4, 8 and 20 have gaps of 4, 4 and 12, so the answer is 12. Starting at 1 gives an
  // empty list a usable width.
  int widest = 1, previous = 0;
  for (int i = 0; i < tabs.Count(); ++i) {
    widest = std::max(widest, tabs.Items(i) - previous);
    previous = tabs.Items(i);
  }
  return widest;
}

QString TSyntMemoExportSource::Text(int offset, int count) const
{
  return FMemo ? FMemo->Lines().SubText(offset + 1, count) : QString();
}

void TSyntMemoExportSource::CopyText(int offset, int count, QString& into) const
{
  // Once the control is gone the caller's buffer is emptied, so text from an earlier call cannot
  // pass for an answer.
  if (FMemo)
    FMemo->Lines().SubTextInto(offset + 1, count, into);
  else
    into.clear();
}

int TSyntMemoExportSource::LineCount() const { return FMemo ? FMemo->LineCount() : 0; }

int TSyntMemoExportSource::LineStart(int line) const
{
  // Turns a position counted from 1 into an offset; the lower bound keeps an answer of 0 from
  // becoming -1.
  return FMemo ? std::max(FMemo->Lines().LineStart(line) - 1, 0) : 0;
}

int TSyntMemoExportSource::LineLength(int line) const { return FMemo ? FMemo->LineLength(line) : 0; }

TPoint TSyntMemoExportSource::OffsetToCaret(int offset) const
{
  return FMemo ? FMemo->StrPosToCaretPos(offset) : TPoint();
}

int TSyntMemoExportSource::CaretToOffset(TPoint caret) const
{
  return FMemo ? FMemo->CaretPosToStrPos(caret) : 0;
}

int TSyntMemoExportSource::VisualColumnToChar(int line, int column) const
{
  return FMemo ? FMemo->ColumnToCaretPos({column, line}) : 0;
}

int TSyntMemoExportSource::SelStart() const { return FMemo ? FMemo->SelStart() : 0; }

int TSyntMemoExportSource::SelLength() const { return FMemo ? FMemo->SelLength() : 0; }

bool TSyntMemoExportSource::ColumnSelection() const { return FMemo && FMemo->SelectMode() == msColumn; }

TRect TSyntMemoExportSource::SelRect() const { return FMemo ? FMemo->SelRect() : TRect(); }

// The control draws its unstyled text in its font on its colour.
TFont TSyntMemoExportSource::Font() const { return FMemo ? FMemo->GetFont() : TFont(); }

TColor TSyntMemoExportSource::Color() const { return FMemo ? FMemo->Color() : clWindow; }

TChangeCase TSyntMemoExportSource::CharCase() const
{
  if (!FMemo)
    return ccNone;
  switch (FMemo->CharCase()) {
  case ecUpperCase: return ccUpper;
  case ecLowerCase: return ccLower;
  default: return ccNone;
  }
}

bool TSyntMemoExportSource::UseCaseFormat() const
{
  return FMemo && FMemo->OptionsEx().testFlag(soUseCaseFormat);
}

int TSyntMemoExportSource::Charset() const { return FMemo ? FMemo->Lines().Charset() : DEFAULT_CHARSET; }

TTextFormat TSyntMemoExportSource::TextFormat() const { return FMemo ? FMemo->Lines().TextFormat() : tfAnsi; }

int TSyntMemoExportSource::NarrowCodePage() const { return FMemo ? FMemo->Lines().NarrowCodePage() : 0; }

// AnalyzeUpTo and GetStyleEntries dereference the client on the strength of this test, so it must
// cover both the control and its client.
bool TSyntMemoExportSource::HasAnalysis() const { return FMemo && FMemo->SyntClient(); }

TSyntAnalyzer* TSyntMemoExportSource::Lexer() const { return FMemo ? FMemo->SyntaxAnalyzer() : nullptr; }

void TSyntMemoExportSource::AnalyzeUpTo(int pos)
{
  if (HasAnalysis())
    PrepareAnalysisUpTo(*FMemo->Source().SyntClient(), pos, TextLength());
  // Plug-ins are prepared even when there is no analysis, since they can supply styles of their
  // own.
  if (FMemo)
    FMemo->PluginPrepareUpTo(pos);
}

int TSyntMemoExportSource::GetStyleEntries(int pos, TStyleEntries& entries)
{
  // The sources below append to one list, so it is emptied first. Their order is the layering:
  // when formatting is composed, later entries override earlier ones. Returning pos for a lost
  // control reports no progress.
  entries.clear();
  if (!FMemo)
    return pos;
  const int length = TextLength();
  // Without analysis the piece is taken to reach the end of the text until another layer shortens
  // it.
  int next = HasAnalysis() ? AnalysisStyleEntries(*FMemo->Source().SyntClient(), pos, entries, length, RangeHighlight())
                           : length;
  // Each source answers where its styles change next; one that answers
  // nothing beyond pos does not hold the walk.
  const auto consider = [&](int answer) {
    // With pos 10 and a text of 100, answers of 40, 10 and 25 give 25: the 10 is ignored and the
    // nearest later change wins.
    if (answer > pos)
      next = std::min(next, answer);
  };
  consider(SyntMemoMarkStyles(*FMemo, esUserRanges, pos, entries));
  if (FMemo->OnGetStyleEntry) {
    // Preset to the end of the text, so a handler that leaves it alone does not shorten the piece.
    int eventNext = length;
    FMemo->OnGetStyleEntry(FMemo.data(), pos, entries, eventNext);
    consider(eventNext);
  }
  consider(FMemo->PluginStyleEntries(pos, entries));
  consider(SyntMemoMarkStyles(*FMemo, esSyncEdit, pos, entries));
  return next;
}

// The same layers as the editor paints: the block rules' and the marks'
// highlighting first, the gutter objects' colours and the event over them.
TLineHighlightAttr TSyntMemoExportSource::LineHighlight(int line)
{
  if (!FMemo)
    return {};
  TLineHighlightAttr attr = AnalysisLineHighlight(&FMemo->Source(), line);
  SyntMemoLineHighlight(*FMemo, line, attr);
  // Collected apart from attr, so a gutter object or handler that sets only a background leaves
  // the text colour of the lower layers standing.
  TLineHighlightAttr over;
  bool selected = false;
  FMemo->GutterLineColors(line, selected, over.BgColor, over.TextColor);
  // The event runs after the gutter and is handed the gutter's colours, so it has the last word on
  // both.
  if (FMemo->OnLineHighLight)
    FMemo->OnLineHighLight(FMemo.data(), line, selected, over.BgColor, over.TextColor);
  if (over.BgColor != clNone)
    attr.BgColor = over.BgColor;
  if (over.TextColor != clNone)
    attr.TextColor = over.TextColor;
  return attr;
}

void TSyntMemoExportSource::StaplesOfLine(int line, std::vector<TPaintStaple>& list)
{
  if (FMemo)
    AnalysisStaples(&FMemo->Source(), line, FMemo->StaplePen(), list);
}

int TSyntMemoExportSource::StapleOffset() const { return FMemo ? FMemo->StapleOffset() : 2; }

// -- the exporter's editor

TCustomSyntaxMemo* TPlainTextSyntExport::SyntMemo() const
{
  // Null means either no live source or a source whose component is not an editor control.
  return qobject_cast<TCustomSyntaxMemo*>(LiveSource() ? LiveSource()->Component() : nullptr);
}

void TPlainTextSyntExport::SetSyntMemo(TCustomSyntaxMemo* value)
{
  // Setting the same control again keeps the present source. Null also returns here when the
  // source belongs to no editor control, so such a source stays.
  if (value == SyntMemo())
    return;
  // The exporter owns the new source, but the source does not own the control.
  SetSource(value ? std::make_unique<TSyntMemoExportSource>(value) : nullptr);
}

} // namespace zn
