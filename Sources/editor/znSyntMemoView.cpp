// The binding of the layout cache, style composition and painter to the
// editor control: the control sees them through its three seams.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "editor/znSyntMemoFoldingHost.h"
#include "editor/znSyntMemoGutterHost.h"
#include "editor/znSyntMemoMarkers.h"
#include "editor/znSyntMemoMarks.h"
#include "editor/znSyntMemoPaint.h"
#include "platform/gui/znGraphics.h"
#include <QScrollBar>
#include <QTimer>

namespace zn {

namespace {

// The editor control as the layout, the style composer and the painter
// see it. Font, zoom and lexer are compared on every entry so that their
// changes re-measure without the control telling.
class TSyntMemoView : public IMemoPaintHost, public ILayoutHost
{
public:
  // A frame whose analysis was cut short is painted again after this.
  static constexpr int kRepaintAfterCutMs = 50;

  // FLayout is built before FPainter because the painter takes a reference to it. Both receive
  // this object while it is still being built, so the first Sync waits for the constructor body,
  // where every member exists.
  explicit TSyntMemoView(TCustomSyntaxMemo& memo) : FMemo(memo), FLayout(*this), FPainter(*this, FLayout)
  {
    Sync();
  }

  TMemoLayout& Layout() { return FLayout; }
  TSyntMemoPainter& Painter() { return FPainter; }
  TCustomSyntaxMemo& Memo() { return FMemo; }

  // Picks up font, zoom and lexer changes of the control.
  void Sync()
  {
    // Collects font, colour and lexer changes so that several at once lead to a single FontChanged
    // call at the end.
    bool changed = false;
    // A QFont carries no colour, so the colour is compared separately; a change of colour alone
    // also counts as a change.
    if (FMemo.font() != FQFont || FFont.Color() != FMemo.FontColor()) {
      FQFont = FMemo.font();
      FFont = QFontToFont(FQFont);
      FFont.SetColor(FMemo.FontColor());
      changed = true;
    }
    if (FMemo.SyntaxAnalyzer() != FLexer) {
      FLexer = FMemo.SyntaxAnalyzer();
      changed = true;
    }
    // The source is recognised by its address. A new one only rebuilds the style adapter and does
    // not set the changed flag.
    if (&FMemo.Source() != FSourceSeen) {
      FSourceSeen = &FMemo.Source();
      FSource = TClientStyleSource(FSourceSeen);
    }
    // A new zoom re-measures everything by itself.
    const bool zoomed = FMemo.Zoom() != FPainter.Zoom() && FPainter.SetZoom(FMemo.Zoom());
    // When SetZoom has reported success, FontChanged would repeat its work. If the zoom is equal
    // or SetZoom returns false, a pending font or lexer change still gets its own call here.
    if (changed && !zoomed)
      FPainter.FontChanged();
  }

  // Passes on a change noted by ScreenLinesChanged. The call is queued so that the bars change
  // after the running paint has returned, not inside it; with the control as context, Qt drops the
  // call if the control is destroyed first.
  void RequestScrollBars()
  {
    if (!FBarsDirty)
      return;
    // Cleared before queuing, so a change noted after this point leads to a new request.
    FBarsDirty = false;
    QMetaObject::invokeMethod(&FMemo, [m = &FMemo] { m->UpdateScrollBars(); }, Qt::QueuedConnection);
  }

  // -- IMemoStyleHost
  TSyntMemoStrings& StyleLines() override { return FMemo.Lines(); }
  // Null when the text source has no syntax client; callers such as LineSeparatorColor test for
  // it.
  ISyntPaintSource* PaintSource() override { return FMemo.Source().SyntClient() ? &FSource : nullptr; }
  // The cast gives null for a source that does not implement embedded objects.
  IEmbeddedObjectSource* EmbeddedObjects() override { return dynamic_cast<IEmbeddedObjectSource*>(&FMemo.Source()); }
  const TFont& BaseFont() override { return FFont; }
  TColor BaseColor() override { return FMemo.Color(); }
  TDefaultStyles* DefaultStyles() override { return FPainter.DefaultStyles(); }
  int CaretLine() override { return FMemo.CaretPos().Y; }
  bool IsColumnSelection() override { return FMemo.SelectMode() == msColumn; }
  int SelStart() override { return FMemo.SelStart(); }
  int SelLength() override { return FMemo.SelLength(); }
  QRect SelRect() override
  {
    const TRect r = FMemo.SelRect();
    // The two-point QRect constructor takes the corner as given, so right() and bottom() return
    // exactly r.Right and r.Bottom. Its width() is then one more than the difference: Left 2 and
    // Right 5 give a width of 4.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
  }
  TPoint ColumnToCaretPos(TPoint column) override { return {FMemo.ColumnToCaretPos(column), column.Y}; }
  bool DrawSelection() override { return FMemo.SelectionShown(); }
  // Dynamic styles are left out only when the control lacks the focus and soHideDynamic is set.
  bool DrawDynamic() override { return FMemo.hasFocus() || !FMemo.Options().testFlag(soHideDynamic); }
  int ProviderStyleEntries(int Pos, TStyleEntries& List) override
  {
    const int next = FMemo.PluginStyleEntries(Pos, List);
    // A position that does not advance means no further change from this source. For Pos 10, a
    // result of 14 is passed on, while 10 or -1 becomes INT_MAX, so a caller stepping to the next
    // position cannot stall.
    return next > Pos ? next : INT_MAX;
  }
  void ProvidersPrepareUpTo(int Pos) override { FMemo.PluginPrepareUpTo(Pos); }
  void GetStyleEntryEvent(int CurPos, TStyleEntries& StyleList, int& NextPos) override
  {
    if (FMemo.OnGetStyleEntry)
      FMemo.OnGetStyleEntry(&FMemo, CurPos, StyleList, NextPos);
  }
  void GetLineStyleEvent(int Line, TSyntaxFormat*& Style) override
  {
    if (FMemo.OnGetLineStyle)
      FMemo.OnGetLineStyle(&FMemo, Line, Style);
  }
  void LineHighlightEvent(int Line, bool& Selected, TColor& bgColor, TColor& frColor) override
  {
    // The gutter objects shown on the line first, then the event.
    FMemo.GutterLineColors(Line, Selected, bgColor, frColor);
    // The handler runs last and receives the values as the gutter objects left them, so it sees
    // their colours rather than the initial ones.
    if (FMemo.OnLineHighLight)
      FMemo.OnLineHighLight(&FMemo, Line, Selected, bgColor, frColor);
  }
  void BeforeLineDraw(const QRect& rect, int line) override
  {
    if (FMemo.OnBeforeLineDraw)
      FMemo.OnBeforeLineDraw(&FMemo, rect, line);
  }
  void AfterLineDraw(const QRect& rect, int line) override
  {
    if (FMemo.OnAfterLineDraw)
      FMemo.OnAfterLineDraw(&FMemo, rect, line);
  }
  void DrawTokenEvent(const QRect& rect, TPoint textPos, int charCount) override
  {
    if (FMemo.OnDrawToken)
      FMemo.OnDrawToken(&FMemo, rect, textPos, charCount);
  }
  void BeforeDrawStaple(QPainter& canvas, const TPaintStaple& staple, int level, TPen& pen) override
  {
    if (FMemo.OnBeforeDrawStaple)
      FMemo.OnBeforeDrawStaple(&FMemo, canvas, staple, level, pen);
  }
  void AfterCalcLineInfo(TLineInfo& info, int line) override
  {
    if (FMemo.OnAfterCalcLineInfo)
      FMemo.OnAfterCalcLineInfo(&FMemo, info, line);
  }
  // User ranges, synchronized editing and search marks.
  int EditorStyles(TEditorStyleSource Source, int Pos, TStyleEntries& List) override
  {
    const int next = SyntMemoMarkStyles(FMemo, Source, Pos, List);
    // Same rule as in ProviderStyleEntries: a result at or before Pos becomes INT_MAX.
    return next > Pos ? next : INT_MAX;
  }
  void UserLineHighlight(int Line, TLineHighlightAttr& Attr) override { SyntMemoLineHighlight(FMemo, Line, Attr); }
  // A block rule's line break above the line, else a user range's.
  TColor LineSeparatorColor(int Line) override
  {
    ISyntPaintSource* source = PaintSource();
    // Without a paint source there is no block rule to ask, and clNone sends the choice on to the
    // user ranges below.
    const TColor block = source ? source->LineBreakAbove(Line) : clNone;
    return block != clNone ? block : SyntMemoLineSeparator(FMemo, Line);
  }

  // -- IMemoPaintHost
  TPaintOptions PaintOptions() override
  {
    // Options are read from the control on each call, so setters such as SetAlignment and
    // SetCharCase need only store their value and ask for a repaint.
    const TSyntaxMemoOptions o = FMemo.Options();
    const TSyntaxMemoOptionsEx x = FMemo.OptionsEx();
    TPaintOptions p;
    p.WordWrap = FMemo.WordWrap();
    p.WordWrapAtSpace = x.testFlag(soWordWrapAtSpace);
    p.BreakOnRightMargin = o.testFlag(soBreakOnRightMargin);
    p.FixedLineHeight = o.testFlag(soFixedLineHeight);
    p.VariableHorzScrollBar = o.testFlag(soVariableHorzScrollBar);
    p.CorrectNonPrinted = x.testFlag(soCorrectNonPrinted);
    p.ExtractAnsiParts = x.testFlag(soExtractAnsiParts);
    p.NormalSelToLineEnd = x.testFlag(soNormalSelToLineEnd);
    // Both msNone and msNormal count as plain; the other modes, column selection among them, do
    // not.
    p.PlainSelectMode = FMemo.SelectMode() == msNone || FMemo.SelectMode() == msNormal;
    p.DrawCurLineFocus = o.testFlag(soDrawCurLineFocus);
    p.AllowZeroTab = x.testFlag(soAllowZeroTab);
    p.MultiLine = FMemo.MultiLine();
    p.Focused = FMemo.hasFocus();
    p.DoubleBuffered = FMemo.DoubleBuffered();
    p.Transparent = FMemo.Transparent();
    p.Alignment = FMemo.Alignment();
    p.CharCase = FMemo.CharCase();
    return p;
  }
  // The viewport less the gutter, the text margin strip and the ruler.
  QRect PaintTextArea() override
  {
    QRect area = FMemo.viewport()->rect();
    // setLeft moves only the left edge and keeps the right one, so the area narrows. With a
    // viewport 800 wide, a gutter of 40 and a text margin of 4, the text starts at 44 and is 756
    // wide.
    area.setLeft(area.left() + FMemo.GutterWidth() + FPainter.TextMargin());
    // A hidden ruler takes no height from the text, whatever its Height says.
    if (FPainter.HorzRuler()->Visible())
      area.setTop(area.top() + FPainter.HorzRuler()->Height());
    return area;
  }
  QRect PaintClientRect() override { return FMemo.viewport()->rect(); }
  void PaintGutter(QPainter& canvas, const QRect& band, int line) override
  {
    SyntMemoPaintGutter(FMemo, canvas, band, line);
  }
  TCollapseMark CollapseMark(int line) override { return SyntMemoCollapseMark(FMemo, line); }
  void MarkersOfLine(int line, std::vector<int>& indexes) override { MarkerIndexesOfLine(FMemo, line, indexes); }
  void DrawMarker(QPainter& canvas, int x, int bottom) override { FMemo.DrawMarker(canvas, x, bottom); }
  int NextTabStop(int column, bool zeroAllowed) override { return FMemo.TabList()->NextTab(column, zeroAllowed); }
  TPoint PaintCaretPos() override { return FMemo.CaretPos(); }
  TSyntAnalyzer* MainLexer() override { return FMemo.SyntaxAnalyzer(); }
  TCaretState CaretState() override
  {
    TCaretState s;
    // The caret also counts as read-only where the control refuses insertion at its position, even
    // if the control as a whole can be edited.
    s.ReadOnly = FMemo.ReadOnly() || !FMemo.CanInsert(FMemo.CaretStrPos());
    s.AlwaysShowCaret = FMemo.Options().testFlag(soAlwaysShowCaret);
    s.Overwrite = FMemo.ReplaceMode();
    s.Shown = FMemo.CaretShown();
    return s;
  }
  const TPreedit* Preedit() override { return &FMemo.Preedit(); }
  void AnalysisCut() override
  {
    QWidget* viewport = FMemo.viewport();
    // The viewport is the timer's context object, so Qt discards the pending repaint if the
    // viewport is destroyed before the delay ends.
    QTimer::singleShot(kRepaintAfterCutMs, viewport, [viewport] { viewport->update(); });
  }

  // -- ILayoutHost
  int LayoutLineCount() override { return FMemo.LineCount(); }
  void MeasureLine(int line, TLineInfo& info) override { FPainter.MeasureLine(line, info); }
  QSize LayoutCell() override { return FPainter.DefTextExt(); }
  QRect LayoutTextArea() override { return PaintTextArea(); }
  // The folding queries translate between text lines and visible lines. All of them go straight to
  // the control's folding object, so no second copy of the folding state has to be kept in step
  // here.
  bool HasFoldedLines() override { return FMemo.Folding().HiddenCount() > 0; }
  bool LineFolded(int line) override { return FMemo.Folding().IsHidden(line); }
  int FoldedTotal() override { return FMemo.Folding().HiddenCount(); }
  int FoldedBefore(int line) override { return FMemo.Folding().HiddenBefore(line); }
  int UnfoldedLine(int n) override { return FMemo.Folding().VisibleToLine(n); }
  int NextUnfolded(int line) override { return FMemo.Folding().NextVisible(line); }
  // Only sets a flag, since the layout may report this in the middle of measuring or painting.
  // TViewPainter::Paint hands it to RequestScrollBars at the end of the frame.
  void ScreenLinesChanged() override { FBarsDirty = true; }
  // A new layout of the caret's line may hide the character under it:
  // the caret is validated again once the current work is done.
  void CaretLineMeasured() override
  {
    // Queued because the layout is still measuring when it calls this; moving the caret at once
    // could re-enter it.
    QMetaObject::invokeMethod(
      &FMemo,
      [m = &FMemo] {
        // The caret is read when the queued call runs, not when it was posted, so a move made in
        // between is respected.
        const TPoint caret = m->CaretPos();
        const TPoint valid = m->ValidCaretPos(caret, true);
        // A caret that is already valid is left alone, so the check does not set off needless
        // caret handling.
        if (!(valid == caret))
          m->SetCaretPos(valid);
      },
      Qt::QueuedConnection);
  }
  int LayoutCaretLine() override { return FMemo.CaretPos().Y; }
  int LayoutTopLine() override { return FMemo.TopLine(); }
  int LayoutTopSubLine() override { return FMemo.TopSubLine(); }
  int LayoutScrollPosX() override { return FMemo.ScrollPosX(); }

private:
  TCustomSyntaxMemo& FMemo;
  // Must stay declared before FPainter: members are built in declaration order, and the painter is
  // constructed with this layout.
  TMemoLayout FLayout;
  TSyntMemoPainter FPainter;
  TClientStyleSource FSource{nullptr};
  // The source last seen by Sync, kept for comparison with the control's present one; it is not
  // owned.
  TSyntTextSource* FSourceSeen = nullptr;
  QFont FQFont;
  TFont FFont;
  TSyntAnalyzer* FLexer = nullptr;
  // Set by ScreenLinesChanged and cleared by RequestScrollBars.
  bool FBarsDirty = false;
};

// The layout seam of the control. Queries that depend on measures run Sync first, so they never
// answer from an outdated font, zoom or lexer; the change notices go to the layout or painter
// directly.
class TViewLayout : public ISyntMemoLayout
{
public:
  explicit TViewLayout(std::shared_ptr<TSyntMemoView> view) : FView(std::move(view)) {}

  int ScreenLineCount() override { return Sync().TotalScreenLines(); }
  int ScreenLineOf(int Line, int SubLine) override { return Sync().ScreenLineOf(Line, SubLine); }
  TPoint LineOfScreenLine(int ScreenLine) override
  {
    int line = 0, sub = 0;
    Sync().LineOfScreenLine(ScreenLine, line, sub);
    // The point holds the sub line in X and the text line in Y. ScrollView relies on this order
    // when it asks for the heights of the lines passed over.
    return {sub, line};
  }
  int SubLineCount(int Line) override { return Info(Line).SubLineCount(); }
  int SubLineOf(int Line, int CharIndex) override { return Info(Line).SubLineOf(CharIndex); }
  int SubLineStart(int Line, int SubLine) override
  {
    const TLineInfo& info = Info(Line);
    // An index out of range is brought to the nearest sub line: in a line with three, 7 becomes 2
    // and -1 becomes 0.
    return info.SubLineStart(std::clamp(SubLine, 0, info.SubLineCount() - 1));
  }
  int SubLineHeight(int Line, int SubLine) override { return Info(Line).Height(SubLine); }
  QPoint CaretToClient(TPoint Caret) override
  {
    Sync();
    return FView->Painter().CaretToClient(Caret);
  }
  TPoint ClientToCaret(int X, int Y) override
  {
    Sync();
    // Below the text the control decides (virtual lines or the text's end).
    return FView->Painter().ClientToCaret(QPoint(X, Y), true);
  }
  void LinesChanged(int Line, int LineDelta) override { FView->Layout().LinesChanged(Line, LineDelta); }
  // Text edits go through the painter, unlike LinesChanged, which goes to the layout directly.
  void TextChanged(int Pos, int Count, int LineDelta) override { FView->Painter().TextChanged(Pos, Count, LineDelta); }
  // A negative Last means no lower bound. The call (true, 0, -1) takes the FontChanged path, while
  // (true, 5, -1) and (false, 0, -1) only invalidate lines in the layout.
  void InvalidateLines(bool Recompute, int First, int Last) override
  {
    // Recomputing everything follows a change of fonts, styles or zoom:
    // the metrics are measured again as well.
    if (Recompute && First <= 0 && Last < 0)
      FView->Painter().FontChanged();
    else
      FView->Layout().InvalidateLines(Recompute, First, Last);
  }
  void Reset() override { FView->Layout().Clear(); }
  QSize DefTextExt() override
  {
    Sync();
    return FView->Painter().DefTextExt();
  }
  QRect TextArea() override { return FView->PaintTextArea(); }

private:
  // Brings the view up to date and then hands out the layout, so the methods above can query it in
  // one expression.
  TMemoLayout& Sync()
  {
    FView->Sync();
    return FView->Layout();
  }
  TLineInfo& Info(int line) { return Sync().GetLineInfo(line); }

  std::shared_ptr<TSyntMemoView> FView;
};

// The style seam: answers the control's style queries with a composer of its own, which reads from
// the shared view.
class TViewStyles : public ISyntMemoStyles
{
public:
  // FView must be declared before FComposer. The parameter is empty after the move, so the
  // composer is built from the member.
  TViewStyles(std::shared_ptr<TSyntMemoView> view) : FView(std::move(view)), FComposer(*FView) {}

  int GetStyleEntries(int Pos, TStyleEntries& List) override
  {
    FView->Sync();
    const int next = FComposer.GetStyleEntries(Pos, List, true, AllStyleSources);
    // The composer says INT_MAX when no further change follows; the control's interface expects -1
    // for that.
    return next == INT_MAX ? -1 : next;
  }

private:
  std::shared_ptr<TSyntMemoView> FView;
  TStyleComposer FComposer;
};

class TViewPainter : public ISyntMemoPainter
{
public:
  explicit TViewPainter(std::shared_ptr<TSyntMemoView> view) : FView(std::move(view)) {}

  void Paint(QPainter& Canvas, const QRect& Rect) override
  {
    // An error while painting (a font without width, say) ends this frame
    // only: the paint handler returns normally and the next frame starts
    // afresh.
    try {
      // Order matters: Sync settles the measures before anything is drawn, the caret goes over the
      // finished text, and the mark animation comes on top of both. An exception in one step skips
      // the ones after it.
      FView->Sync();
      FView->Painter().Paint(Canvas, Rect);
      FView->Painter().DrawCaret(Canvas);
      SyntMemoPaintAnimation(FView->Memo(), Canvas);
    } catch (const std::exception&) {
    }
    // Stands outside the try block so that a changed line count reaches the scroll bars even when
    // the frame was cut short by an error.
    FView->RequestScrollBars();
  }

private:
  std::shared_ptr<TSyntMemoView> FView;
};

// Keeps the view reachable from its control for the settings accessors.
class TViewHolder : public QObject
{
public:
  // ViewOf finds the holder by this name and casts without a check, so no other direct child of
  // the control may use it.
  static constexpr const char* kName = "znSyntMemoView";
  TViewHolder(QObject* parent, std::shared_ptr<TSyntMemoView> view) : QObject(parent), View(std::move(view))
  {
    setObjectName(QLatin1String(kName));
  }
  // Shares ownership with the three seams, so the view lives as long as any of them does.
  std::shared_ptr<TSyntMemoView> View;
};

TSyntMemoView* ViewOf(const TCustomSyntaxMemo& memo)
{
  // Found by name: the holder has no meta-object of its own.
  const QObject* child = memo.findChild<QObject*>(QLatin1String(TViewHolder::kName), Qt::FindDirectChildrenOnly);
  // Null until InstallSyntMemoView has run for this control.
  return child ? static_cast<const TViewHolder*>(child)->View.get() : nullptr;
}

} // namespace

// Builds one view and shares it among the holder and the three seams, so that measuring, styling
// and painting work on the same layout cache.
void InstallSyntMemoView(TCustomSyntaxMemo& memo)
{
  // The view's constructor already reads font, zoom, lexer and source from the control, so these
  // must be in place before the installation.
  auto view = std::make_shared<TSyntMemoView>(memo);
  TSyntMemoPainter& painter = view->Painter();
  TCustomSyntaxMemo* m = &memo;
  const auto repaint = [m] { m->viewport()->update(); };
  // The callbacks keep plain pointers. They are stored in objects the view's painter holds, so a
  // shared pointer here would make the view own itself and never be freed.
  const auto relayout = [m, v = view.get()] {
    v->Layout().InvalidateLines(true);
    m->UpdateScrollBars();
    m->viewport()->update();
  };
  painter.NonPrinted()->OnChange = relayout;
  painter.TextMargins()->OnChange = relayout;
  // Styles can alter character widths and heights, so the metrics are measured again instead of
  // only the lines being invalidated.
  painter.DefaultStyles()->OnChange = [m, v = view.get()] {
    v->Painter().FontChanged();
    m->viewport()->update();
  };
  painter.BackGround()->OnChange = repaint;
  painter.Caret()->OnChange = repaint;
  painter.HorzRuler()->OnChange = relayout;
  // Not leaked: the control is the holder's parent and deletes it.
  new TViewHolder(&memo, view);
  memo.SetLayout(std::make_unique<TViewLayout>(view));
  memo.SetStyles(std::make_unique<TViewStyles>(view));
  memo.SetPainter(std::make_unique<TViewPainter>(view));
}

// Returns null when no view is installed; ScrollView depends on this and tests the result.
TSyntMemoPainter* SyntMemoPainter(const TCustomSyntaxMemo& memo)
{
  TSyntMemoView* view = ViewOf(memo);
  return view ? &view->Painter() : nullptr;
}

TMemoLayout* SyntMemoLayout(const TCustomSyntaxMemo& memo)
{
  TSyntMemoView* view = ViewOf(memo);
  return view ? &view->Layout() : nullptr;
}

// ------------------------------------------ the control's display settings

TSyntMemoPainter& TCustomSyntaxMemo::Painter() const { return *SyntMemoPainter(*this); }
// Like Painter, this dereferences the result at once, so the display settings below may be used
// only after InstallSyntMemoView.
TMemoLayout& TCustomSyntaxMemo::LineLayout() const { return *SyntMemoLayout(*this); }

namespace {

// Re-measures and repaints after a change that moves text.
void Relayout(TCustomSyntaxMemo& memo)
{
  // The lines are invalidated first so that the scroll bars take their range from the new layout,
  // not the old one.
  memo.LineLayout().InvalidateLines(true);
  memo.UpdateScrollBars();
  memo.viewport()->update();
}

} // namespace

// The spacing values live in the layout, not in the control, so reading and writing both go
// through it.
int TCustomSyntaxMemo::LineSpacing() const { return LineLayout().LineSpacing(); }
void TCustomSyntaxMemo::SetLineSpacing(int value)
{
  LineLayout().SetLineSpacing(value);
  Relayout(*this);
}
int TCustomSyntaxMemo::LineSpacingBefore() const { return LineLayout().LineSpacingBefore(); }
void TCustomSyntaxMemo::SetLineSpacingBefore(int value)
{
  LineLayout().SetLineSpacingBefore(value);
  Relayout(*this);
}
int TCustomSyntaxMemo::LineSpacingAfter() const { return LineLayout().LineSpacingAfter(); }
void TCustomSyntaxMemo::SetLineSpacingAfter(int value)
{
  LineLayout().SetLineSpacingAfter(value);
  Relayout(*this);
}
// The bars are shown when their range asks for them, and never when the
// style leaves them out.
void TCustomSyntaxMemo::SetScrollBars(TScrollStyle value)
{
  FScrollBars = value;
  // ssHorizontal leaves the vertical bar always off and ssVertical the horizontal one; any value
  // other than these two and ssBoth turns both off.
  const bool horz = value == ssHorizontal || value == ssBoth;
  const bool vert = value == ssVertical || value == ssBoth;
  setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  UpdateScrollBars();
}

TMonoFontMode TCustomSyntaxMemo::MonoFontMode() const { return Painter().MonoFontMode(); }
void TCustomSyntaxMemo::SetMonoFontMode(TMonoFontMode value)
{
  Painter().SetMonoFontMode(value);
  Relayout(*this);
}
int TCustomSyntaxMemo::TextMargin() const { return Painter().TextMargin(); }
void TCustomSyntaxMemo::SetTextMargin(int value)
{
  Painter().SetTextMargin(value);
  Relayout(*this);
}
void TCustomSyntaxMemo::SetAlignment(TAlignment value)
{
  // No relayout here: the next frame picks the value up through PaintOptions.
  FAlignment = value;
  viewport()->update();
}
void TCustomSyntaxMemo::SetCharCase(TEditCharCase value)
{
  FCharCase = value;
  viewport()->update();
}
void TCustomSyntaxMemo::SetColor(TColor value)
{
  FColor = value;
  viewport()->update();
}
TFont TCustomSyntaxMemo::GetFont() const
{
  TFont font = QFontToFont(this->font());
  // The Qt font has no colour, so the one kept by SetFont is added back.
  font.SetColor(FFontColor);
  return font;
}
void TCustomSyntaxMemo::SetFont(const TFont& value)
{
  // The colour is stored apart and before setFont, so code that runs in response to the font
  // change already finds the new colour. The view's Sync compares both at its next entry.
  FFontColor = value.Color();
  setFont(FontToQFont(value));
  viewport()->update();
}
void TCustomSyntaxMemo::SetTransparent(bool value)
{
  FTransparent = value;
  // What the control leaves unpainted shows the parent's image.
  viewport()->setAutoFillBackground(!value);
  // The opaque attribute promises Qt that painting covers every pixel, so Qt skips erasing the
  // background. That holds only for a control that is not transparent.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !value);
  viewport()->update();
}
void TCustomSyntaxMemo::SetDoubleBuffered(bool value)
{
  FDoubleBuffered = value;
  viewport()->update();
}

// Called after the scroll position has changed: the parameters hold the old position and the
// members the new one. It shifts the pixels already on screen where it can and otherwise repaints
// the whole viewport.
void TCustomSyntaxMemo::ScrollView(int OldX, int OldTopLine, int OldTopSubLine)
{
  QWidget* view = viewport();
  const int lines = ScrollPosY() - FLayout->ScreenLineOf(OldTopLine, OldTopSubLine);
  const bool columns = OldX != FScrollPosX;
  // Pixels move only where they belong to the text: not over a background
  // fixed to the window, not over the parent's image, not while the
  // current line's frame spans the text area, and not under a running
  // mark animation (its frames are erased where they were drawn).
  TSyntMemoPainter* painter = SyntMemoPainter(*this);
  // The painter test comes first and guards the calls after it. Without a painter the short
  // circuit makes movable false and the full repaint follows.
  const bool movable = painter && !FTransparent && painter->BackGround()->IsPlain() &&
                       (!HorzRuler()->Visible() || HorzRuler()->BackGround()->IsPlain()) &&
                       !FOptions.testFlag(soDrawCurLineFocus) && !Animator().Running() && FUpdateCount == 0 &&
                       view->isVisible();
  // A long jump leaves little to reuse, and a move in both directions at once is not split into
  // two shifts; both are simply repainted.
  if (!movable || std::abs(lines) >= 21 || (lines != 0 && columns)) {
    view->update();
    return;
  }
  const QRect area = TextArea();
  if (columns) {
    // Scrolling right moves the pixels left. From column 3 to 5 with cells 8 wide the shift is
    // -16, and Qt repaints the strip this uncovers.
    view->scroll((OldX - FScrollPosX) * DefTextExt().width(), 0, area);
    // The ruler's ticks and the text margin strip (where staples of column
    // 0 stand) do not move with the text.
    view->update(QRect(0, 0, view->width(), area.top()));
    // The strip lies between the gutter and the text, outside the area just shifted, so it has to
    // be repainted explicitly.
    view->update(QRect(area.left() - TextMargin(), area.top(), TextMargin(), area.height()));
    return;
  }
  // The pixel height of the screen lines passed over.
  const int now = ScrollPosY(), before = now - lines;
  int dy = 0;
  for (int s = std::min(before, now); s < std::max(before, now); ++s) {
    const TPoint ls = FLayout->LineOfScreenLine(s);
    dy += FLayout->SubLineHeight(ls.Y, ls.X);
  }
  // Everything below the ruler moves; the gutter is drawn anew.
  view->scroll(0, lines > 0 ? -dy : dy, QRect(0, area.top(), view->width(), area.height()));
  // The shift included the gutter's old pixels, so the column left of the text area is repainted
  // over its full height.
  view->update(QRect(0, area.top(), area.left(), area.height()));
}
TColor TCustomSyntaxMemo::CollapseBreakColor() const { return Painter().CollapseBreakColor(); }
void TCustomSyntaxMemo::SetCollapseBreakColor(TColor value)
{
  // Changes only how things are drawn, not where text stands, so a repaint is enough; the same
  // goes for the staple pen and offset below.
  Painter().SetCollapseBreakColor(value);
  viewport()->update();
}
TPen TCustomSyntaxMemo::StaplePen() const { return Painter().StaplePen(); }
void TCustomSyntaxMemo::SetStaplePen(const TPen& value)
{
  Painter().SetStaplePen(value);
  viewport()->update();
}
int TCustomSyntaxMemo::StapleOffset() const { return Painter().StapleOffset(); }
void TCustomSyntaxMemo::SetStapleOffset(int value)
{
  Painter().SetStapleOffset(value);
  viewport()->update();
}
TDefaultStyles* TCustomSyntaxMemo::DefaultStyles() const { return Painter().DefaultStyles(); }
TNonPrinted* TCustomSyntaxMemo::NonPrinted() const { return Painter().NonPrinted(); }
TznBackGround* TCustomSyntaxMemo::BackGround() const { return Painter().BackGround(); }
TznTextMargins* TCustomSyntaxMemo::TextMargins() const { return Painter().TextMargins(); }
TznCaret* TCustomSyntaxMemo::Caret() const { return Painter().Caret(); }
TznHorzRuler* TCustomSyntaxMemo::HorzRuler() const { return Painter().HorzRuler(); }

namespace {

// The first text margin is the right margin; it is made when missing.
TznTextMargin& RightMarginItem(TCustomSyntaxMemo& memo)
{
  TznTextMargins& margins = *memo.TextMargins();
  // Because a missing margin is added here, each right margin setter creates one, even a call that
  // only hides it. The getters do not use this function and leave the list as it is.
  return margins.Count() > 0 ? *margins.Items(0) : *margins.Add();
}

} // namespace

bool TCustomSyntaxMemo::ShowRightMargin() const { return TextMargins()->ShowRightMargin(); }
// This setter and SetRightMargin request no repaint themselves; InstallSyntMemoView has tied the
// margins' OnChange to a relayout.
void TCustomSyntaxMemo::SetShowRightMargin(bool value) { RightMarginItem(*this).SetVisible(value); }
int TCustomSyntaxMemo::RightMargin() const { return TextMargins()->RightMargin(); }
void TCustomSyntaxMemo::SetRightMargin(int value) { RightMarginItem(*this).SetPosition(value); }
TColor TCustomSyntaxMemo::RightMarginColor() const
{
  // With no margin in the list there is no pen to ask, so the answer is clNone.
  return TextMargins()->Count() > 0 ? TextMargins()->Items(0)->Pen().Color() : clNone;
}
void TCustomSyntaxMemo::SetRightMarginColor(TColor value)
{
  TznTextMargin& margin = RightMarginItem(*this);
  // The pen is copied, recoloured and set back as a whole, so its other properties, such as width,
  // are kept.
  TPen pen = margin.Pen();
  pen.SetColor(value);
  margin.SetPen(pen);
}

} // namespace zn
