/*
 * Runs the editor control's view and ties it to its text, layout, styles, painter and plug-ins.
 * Text is reached through Source(), which is the linked source or else the control's own, and
 * FLink brings the source's changes back. The layout turns text positions into screen lines and
 * pixels, and the painter draws from them. The view position is a text line, a sub-line and a
 * column; SetScroll clamps and stores it, then updates the bars and tells the scroll clients.
 * Simple built-in helpers serve until others are set, so code here uses FLayout, FStyles and
 * FPainter without null checks.
 */
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoFoldingHost.h"
#include "editor/znSyntMemoMarks.h"
#include "editor/znSyntMemoPaint.h"
#include "syntax/znSyntTextSource.h"
#include "text/znMemoStrings.h"
#include "platform/znUpdateScope.h"
#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <cmath>

namespace zn {

// Joins the control to the component world: it is the text source's client
// (text changes, format changes, finished analyses) and watches the
// plug-ins for their destruction.
class TCustomSyntaxMemo::TSourceLink : public TComponent, public IznSyntClient, public ITextChangeClient
{
public:
  explicit TSourceLink(TCustomSyntaxMemo& memo) : FMemo(memo) {}
  void FormatChanged() override { FMemo.FormatChangedInternal(); }
  void Finished() override { FMemo.AnalysisFinished(); }
  void TextChanged(QObject* Sender, int Pos, int Count, int LineChange) override
  {
    FMemo.TextChangedInternal(Sender, Pos, Count, LineChange);
  }

protected:
  void Notification(TComponent* component, TOperation operation) override
  {
    TComponent::Notification(component, operation);
    // A component being destroyed leaves the plug-in list here, so that later calls to the
    // plug-ins do not reach a dead object.
    if (operation == opRemove)
      FMemo.FPlugins.Remove(component);
  }

private:
  TCustomSyntaxMemo& FMemo;
};

// The layout used until a full layout cache is installed: one screen line
// per text line, every line one default cell high, columns one cell wide.
class TCustomSyntaxMemo::TPlainLayout : public ISyntMemoLayout
{
public:
  explicit TPlainLayout(const TCustomSyntaxMemo& memo) : FMemo(memo) {}
  int ScreenLineCount() override { return std::max(1, FMemo.LineCount()); }
  int ScreenLineOf(int Line, int) override { return Line; }
  // Here and in SetScroll a TPoint names a screen line: Y is the text line and X the sub-line
  // within it.
  TPoint LineOfScreenLine(int ScreenLine) override { return {0, std::max(0, ScreenLine)}; }
  int SubLineCount(int) override { return 1; }
  int SubLineOf(int, int) override { return 0; }
  int SubLineStart(int, int) override { return 0; }
  int SubLineHeight(int, int) override { return FMemo.DefTextExt().height(); }
  // With cells 8 pixels wide, column 12 and a scroll position of 2 give 80 pixels right of the
  // area's left edge. Positions outside the view give points outside the area.
  QPoint CaretToClient(TPoint Caret) override
  {
    const QSize cell = FMemo.DefTextExt();
    const QRect area = FMemo.TextArea();
    return {area.left() + (FMemo.CaretPosToColumn(Caret) - FMemo.ScrollPosX()) * cell.width(),
            area.top() + (Caret.Y - FMemo.TopLine()) * cell.height()};
  }
  TPoint ClientToCaret(int X, int Y) override
  {
    const QSize cell = FMemo.DefTextExt();
    const QRect area = FMemo.TextArea();
    const int dy = Y - area.top();
    // Rows above the area must round away from zero: with a height of 16, dy = -1 gives -((1 + 15)
    // / 16) = -1, where plain division would give 0 and name the top line. The line is not limited
    // to the text.
    const int line = FMemo.TopLine() + (dy >= 0 ? dy / cell.height() : -((-dy + cell.height() - 1) / cell.height()));
    // Half a cell is added so that a click goes to the nearer edge of a character: with a width of
    // 8, x = 3 gives column 0 and x = 5 gives column 1.
    const int dx = X - area.left() + cell.width() / 2;
    const int column = FMemo.ScrollPosX() + (dx >= 0 ? dx / cell.width() : -1);
    return {FMemo.ColumnToCaretPos({std::max(0, column), line}), line};
  }
  // Each answer is computed afresh from the control, so there is nothing to forget.
  void LinesChanged(int, int) override {}
  void InvalidateLines(bool, int, int) override {}
  void Reset() override {}

private:
  const TCustomSyntaxMemo& FMemo;
};

// Until the style composer is installed only the plug-ins add styles.
class TCustomSyntaxMemo::TPluginStyles : public ISyntMemoStyles
{
public:
  explicit TPluginStyles(TCustomSyntaxMemo& memo) : FMemo(memo) {}
  int GetStyleEntries(int Pos, TStyleEntries& List) override { return FMemo.PluginStyleEntries(Pos, List); }

private:
  TCustomSyntaxMemo& FMemo;
};

// Plain text, the selection and a bar caret, for the plain layout.
class TCustomSyntaxMemo::TPlainPainter : public ISyntMemoPainter
{
public:
  explicit TPlainPainter(const TCustomSyntaxMemo& memo) : FMemo(memo) {}
  void Paint(QPainter& Canvas, const QRect& Rect) override
  {
    const QPalette& pal = FMemo.palette();
    // The viewport is marked opaque, so Qt does not erase it; every pixel of Rect has to be filled
    // here.
    Canvas.fillRect(Rect, pal.color(QPalette::Base));
    Canvas.setFont(FMemo.ZoomedFont());
    const QSize cell = FMemo.DefTextExt();
    const QRect area = FMemo.TextArea();
    const int ascent = QFontMetrics(Canvas.font()).ascent();
    const bool showSel = FMemo.SelectionShown();
    for (int line = FMemo.TopLine(), y = area.top(); line < FMemo.LineCount() && y < Rect.bottom() + 1;
         ++line, y += cell.height()) {
      const QString text = FMemo.Lines().Get(line);
      int column = 0;
      for (int i = 0; i < text.size(); ++i) {
        // The column runs apart from the character index because a tab can cover several cells. If
        // the next stop after column 1 is 4, the tab in "a, tab, b" is 3 cells wide and b is drawn
        // at column 4.
        const int next = text[i] == u'\t' ? FMemo.NextTabStop(column, line, i) : column + 1;
        const int x = area.left() + (column - FMemo.ScrollPosX()) * cell.width();
        const int w = (next - column) * cell.width();
        const bool sel = showSel && FMemo.IsInSelection(TPoint{i, line});
        if (sel)
          Canvas.fillRect(QRect(x, y, w, cell.height()), pal.color(QPalette::Highlight));
        if (text[i] != u'\t') {
          Canvas.setPen(pal.color(sel ? QPalette::HighlightedText : QPalette::Text));
          // drawText takes the baseline, not the top of the row, hence the ascent.
          Canvas.drawText(x, y + ascent, QString(text[i]));
        }
        column = next;
      }
    }
    if (FMemo.CaretShown()) {
      const QPoint pt = FMemo.CaretToClient(FMemo.CaretPos());
      Canvas.fillRect(QRect(pt.x(), pt.y(), 2, cell.height()), pal.color(QPalette::Text));
    }
  }

private:
  const TCustomSyntaxMemo& FMemo;
};

TCustomSyntaxMemo::TCustomSyntaxMemo(QWidget* parent)
  : QAbstractScrollArea(parent), FLink(std::make_unique<TSourceLink>(*this)),
    FOwnSource(std::make_unique<TSyntTextSource>()), FTabList(new TTabList(this))
{
  InstallAccessibility();
  // Added before OnChange is set, because the handler uses FLayout, which does not exist yet.
  FTabList->Add(4);
  FTabList->OnChange = [this](TTabList*) {
    FLayout->InvalidateLines(true, 0, -1);
    viewport()->update();
  };
  // When the linked source is destroyed, the control falls back to its own.
  FTextSource.OnFree = [this] { LinkSource(nullptr); };
  FOwnSource->Lines().SetUndoLimit(1000);
  FOwnSource->AddClient(FLink.get());
  // These three must exist before UpdateScrollBars below, which measures through the layout.
  FLayout = std::make_unique<TPlainLayout>(*this);
  FStyles = std::make_unique<TPluginStyles>(*this);
  FPainter = std::make_unique<TPlainPainter>(*this);

  QFont f(QStringLiteral("Courier New"));
  f.setPointSize(10);
  f.setStyleHint(QFont::Monospace);
  setFont(f);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFrameShape(QFrame::StyledPanel);
  InstallSyntMemoView(*this);
  // The state file and loading reach this editor's own bookmarks, markers
  // and folding.
  SetDocumentMarks(std::make_unique<TGutterDocMarks>(Bookmarks(), Markers(), &Folding()));
  ConnectScrollBars();
  UpdateScrollBars();
}

TCustomSyntaxMemo::~TCustomSyntaxMemo()
{
  // Walked from the end, so that a plug-in that leaves the list during the call does not shift
  // those still to be visited.
  for (int i = FPlugins.Count() - 1; i >= 0; --i)
    if (auto* plugin = qobject_cast<TSyntMemoPlugin*>(FPlugins.Items(i)))
      if (plugin->SyntMemo() == this)
        plugin->EditorDestroyed();
  TakeBackModifiedHandler();
  // Both sources may hold the link, which calls into this control, so each has to let go of it
  // before the members are destroyed.
  if (TSyntTextSource* source = FTextSource.Get())
    source->RemoveClient(FLink.get());
  FOwnSource->RemoveClient(FLink.get());
  // Without this, a late call could run LinkSource on a control already half destroyed.
  FTextSource.OnFree = nullptr;
}

// -- text and its source

TSyntTextSource& TCustomSyntaxMemo::Source() const
{
  // The answer changes whenever a source is linked or unlinked, so a reference must not be kept
  // across LinkSource. Lines, Modified and UndoLimit follow the same switch.
  TSyntTextSource* linked = FTextSource.Get();
  return linked ? *linked : *FOwnSource;
}

TSyntMemoStrings& TCustomSyntaxMemo::Lines() const { return Source().Lines(); }
TSyntTextSource* TCustomSyntaxMemo::TextSource() const { return FTextSource.Get(); }
TSyntAnalyzer* TCustomSyntaxMemo::SyntaxAnalyzer() const { return Source().SyntaxAnalyzer(); }
TParserResults* TCustomSyntaxMemo::SyntClient() const { return Source().SyntClient(); }

void TCustomSyntaxMemo::SetSyntaxAnalyzer(TSyntAnalyzer* value)
{
  Source().SetSyntaxAnalyzer(value);
  FormatChangedInternal();
}

void TCustomSyntaxMemo::SetTextSource(TSyntTextSource* value)
{
  // Linking the same source again would needlessly send the caret back to the start.
  if (value != FTextSource.Get())
    LinkSource(value);
}

void TCustomSyntaxMemo::LinkSource(TSyntTextSource* source)
{
  // Read while the old text is still in use; the end of the method compares it with the new text's
  // state.
  const bool wasModified = Modified();
  // Must come before FTextSource.Set: afterwards it would clear the handler of the new source and
  // leave ours in the old one.
  TakeBackModifiedHandler();
  if (TSyntTextSource* old = FTextSource.Get())
    old->RemoveClient(FLink.get());
  FTextSource.Set(source);
  if (source) {
    source->AddClient(FLink.get());
    // A handler the source already has is kept. The flag records that ours was given, so that only
    // ours is taken back.
    if (!source->Lines().OnModifiedChanged && FOwnSource->Lines().OnModifiedChanged) {
      source->Lines().OnModifiedChanged = FOwnSource->Lines().OnModifiedChanged;
      FGaveModifiedHandler = true;
    }
  }
  WholeTextReplaced();
  ApplyCaret({0, 0}, true);
  viewport()->update();
  // Switching from a modified text to an unmodified one changes the state without an edit, so the
  // handler is called by hand.
  if (wasModified != Modified() && Lines().OnModifiedChanged)
    Lines().OnModifiedChanged(&Lines());
}

QString TCustomSyntaxMemo::Text() const { return Lines().GetTextStr(); }

void TCustomSyntaxMemo::SetText(const QString& value)
{
  TUpdateScope update(*this);
  // The caret goes to the start before the text is replaced, so that it does not point at a line
  // the new text lacks.
  FCaretPos = {0, 0};
  Lines().SetTextStr(value);
}

// -- properties

void TCustomSyntaxMemo::SetOptions(TSyntaxMemoOptions value)
{
  const TSyntaxMemoOptions old = FOptions;
  if (value == old)
    return;
  // Stored before the steps below, because SetScroll and others read FOptions.
  FOptions = value;
  // The exclusive or keeps just the options that differ, so the layout is rebuilt only when the
  // right margin option really changed.
  const TSyntaxMemoOptions changed = old ^ value;
  if (!value.testFlag(soEnableBlockSel) && FSelectMode == msColumn)
    SetSelectMode(msNone);
  if (changed.testFlag(soBreakOnRightMargin))
    FLayout->InvalidateLines(true, 0, -1);
  if (changed.testFlag(soKeepCaretInText))
    ApplyCaret(FCaretPos, true);
  // Not an empty step: SetScroll clamps the same position again under the new option.
  if (changed.testFlag(soScrollLastLine))
    SetScrollPosY(ScrollPosY());
  if (value.testFlag(soDisableSelection))
    SetSelectionInternal(FSelStart, 0, true);
  viewport()->update();
}

void TCustomSyntaxMemo::SetOptionsEx(TSyntaxMemoOptionsEx value)
{
  if (value == FOptionsEx)
    return;
  FOptionsEx = value;
  FLayout->InvalidateLines(false, 0, -1);
  viewport()->update();
}

bool TCustomSyntaxMemo::ReadOnly() const
{
  // With a linked source the flag lives there, shared with the source's other users. FReadOnly
  // keeps its value meanwhile and counts again once the source is unlinked.
  return FTextSource ? FTextSource->ReadOnly() : FReadOnly;
}

void TCustomSyntaxMemo::SetReadOnly(bool value)
{
  if (FTextSource)
    FTextSource->SetReadOnly(value);
  else
    FReadOnly = value;
  viewport()->update();
}

void TCustomSyntaxMemo::SetReplaceMode(bool value)
{
  if (value == FReplaceMode)
    return;
  FReplaceMode = value;
  viewport()->update();
  DoChange();
}

void TCustomSyntaxMemo::SetMultiLine(bool value)
{
  if (value == FMultiLine)
    return;
  FMultiLine = value;
  ApplyCaret(FCaretPos, true);
  UpdateScrollBars();
}

int TCustomSyntaxMemo::UndoLimit() const { return Lines().UndoLimit(); }
void TCustomSyntaxMemo::SetOnModifiedChanged(const TNotifyEvent& value)
{
  FOnModifiedChanged = value;
  auto forward = [this](TSyntMemoStrings*) {
    if (FOnModifiedChanged)
      FOnModifiedChanged(this);
  };
  // The own buffer holds the handler even while another source is linked, because LinkSource
  // copies it from there to the next source.
  FOwnSource->Lines().OnModifiedChanged = value ? TSyntMemoStrings::TNotifyEvent(forward) : nullptr;
  if (TSyntTextSource* linked = FTextSource.Get()) {
    linked->Lines().OnModifiedChanged = FOwnSource->Lines().OnModifiedChanged;
    FGaveModifiedHandler = true;
  }
}

// A handler this control gave a shared buffer calls into the control, so
// it leaves with the control.
void TCustomSyntaxMemo::TakeBackModifiedHandler()
{
  // Without the flag the handler belongs to someone else and stays.
  if (TSyntTextSource* linked = FTextSource.Get(); linked && FGaveModifiedHandler)
    linked->Lines().OnModifiedChanged = nullptr;
  FGaveModifiedHandler = false;
}

void TCustomSyntaxMemo::SetUndoLimit(int value) { Lines().SetUndoLimit(value); }
bool TCustomSyntaxMemo::Modified() const { return Lines().Modified(); }

void TCustomSyntaxMemo::SetWordWrap(bool value)
{
  if (value == FWordWrap)
    return;
  FWordWrap = value;
  // The layout is invalidated first, because the scrolling steps after it measure the new screen
  // lines.
  FLayout->InvalidateLines(true, 0, -1);
  SetScrollPosX(0);
  MakeVisible(FCaretPos, 1, 1);
  UpdateScrollBars();
  viewport()->update();
}

void TCustomSyntaxMemo::SetZoom(int value)
{
  // Values of 10 or less and 1000 or more are ignored.
  if (value <= 10 || value >= 1000 || value == FZoom)
    return;
  FZoom = value;
  FLayout->InvalidateLines(true, 0, -1);
  UpdateScrollBars();
  viewport()->update();
  if (OnZoom)
    OnZoom(this);
}

QFont TCustomSyntaxMemo::ZoomedFont() const
{
  QFont f = font();
  // The fractional size keeps steps that whole points would lose: 10 points at 125 percent give
  // 12.5.
  if (FZoom != 100)
    f.setPointSizeF(f.pointSizeF() * FZoom / 100.0);
  return f;
}

QSize TCustomSyntaxMemo::DefTextExt() const
{
  // An invalid answer leaves the cell to the control's own font.
  QSize cell = FLayout->DefTextExt();
  if (!cell.isValid()) {
    const QFontMetrics fm(ZoomedFont());
    cell = {fm.horizontalAdvance(QLatin1Char('W')), fm.height()};
  }
  // The width is a divisor in VisibleColumns and in the plain layout, so zero must stop here.
  if (cell.width() <= 0)
    throw Exception(QStringLiteral("Internal error: DefTextExt.cx = 0"));
  return cell;
}

QRect TCustomSyntaxMemo::TextArea() const
{
  const QRect area = FLayout->TextArea();
  return area.isValid() ? area : viewport()->rect();
}

int TCustomSyntaxMemo::VisibleColumns() const
{
  return std::max(0, TextArea().width() / DefTextExt().width());
}

// Counts how many lines the area has room for, not how many the text fills. Whole screen lines are
// added from the top of the view, then the rest is rounded to default cells. With a height of 108
// and lines of 16, six lines use 96 and the remaining 12 round to one more, giving 7; a text of
// two lines gives 2 + 76 / 16, rounded to 5, the same 7.
int TCustomSyntaxMemo::VisibleLines() const
{
  const int height = TextArea().height();
  int used = 0, lines = 0;
  const int count = FLayout->ScreenLineCount();
  for (int screen = ScrollPosY(); screen < count; ++screen) {
    const TPoint ls = FLayout->LineOfScreenLine(screen);
    const int h = FLayout->SubLineHeight(ls.Y, ls.X);
    if (used + h > height)
      break;
    used += h;
    ++lines;
  }
  const int cell = DefTextExt().height();
  return lines + int(std::lround(double(height - used) / cell));
}

bool TCustomSyntaxMemo::CaretShown() const
{
  if (!FCaretBlinkOn)
    return false;
  if (!hasFocus() && !FOptionsEx.testFlag(eoShowCaretWhenUnfocused))
    return false;
  return true;
}

bool TCustomSyntaxMemo::SelectionShown() const
{
  return hasFocus() || !FOptions.testFlag(soHideSelection);
}

// -- helpers behind the seams

void TCustomSyntaxMemo::SetLayout(std::unique_ptr<ISyntMemoLayout> value)
{
  // Null brings the built-in layout back, so FLayout stays usable; SetStyles and SetPainter do the
  // same for their helpers.
  FLayout = value ? std::move(value) : std::make_unique<TPlainLayout>(*this);
  UpdateScrollBars();
  viewport()->update();
}

void TCustomSyntaxMemo::SetStyles(std::unique_ptr<ISyntMemoStyles> value)
{
  FStyles = value ? std::move(value) : std::make_unique<TPluginStyles>(*this);
  viewport()->update();
}

void TCustomSyntaxMemo::SetPainter(std::unique_ptr<ISyntMemoPainter> value)
{
  FPainter = value ? std::move(value) : std::make_unique<TPlainPainter>(*this);
  viewport()->update();
}

// -- plug-ins

void TCustomSyntaxMemo::AddPlugin(TComponent* Plugin)
{
  // The notification is asked for only when the list really took the plug-in, and RemovePlugin
  // ends it in the same way, so the two stay paired.
  if (FPlugins.Add(Plugin))
    FLink->FreeNotification(Plugin);
}

void TCustomSyntaxMemo::RemovePlugin(TComponent* Plugin)
{
  if (FPlugins.Remove(Plugin))
    FLink->RemoveFreeNotification(Plugin);
}

// Collects the style entries at Pos from all providers and answers the nearest position where one
// of them changes. Answers at or before Pos are ignored: for Pos 10, the answers 25, 14, 10 and -1
// give 14. With no later change the result is -1.
int TCustomSyntaxMemo::PluginStyleEntries(int Pos, TStyleEntries& List)
{
  int next = -1;
  auto ask = [&](IStyleProvider* p) {
    const int n = p->GetStyleEntries(Pos, List);
    if (n > Pos && (next < 0 || n < next))
      next = n;
    return false;
  };
  FPlugins.ForEach<IStyleProvider>(ask);
  // The source is not in the plug-in list, so it is asked separately, after the plug-ins.
  if (auto* p = dynamic_cast<IStyleProvider*>(&Source()))
    ask(p);
  return next;
}

void TCustomSyntaxMemo::PluginPrepareUpTo(int Pos)
{
  FPlugins.ForEach<IStyleProvider>([Pos](IStyleProvider* p) {
    p->PrepareUpTo(Pos);
    return false;
  });
}

// -- view position and scroll bars

int TCustomSyntaxMemo::ScrollPosY() const
{
  // Derived rather than stored: the view is tied to a text line, so it stays at that line when
  // wrapping or folding changes the number of screen lines above it.
  return FLayout->ScreenLineOf(FTopLine, FTopSubLine);
}

void TCustomSyntaxMemo::SetScrollPosY(int value)
{
  const TPoint ls = FLayout->LineOfScreenLine(std::max(0, value));
  SetScroll(FScrollPosX, ls.Y, ls.X);
}

void TCustomSyntaxMemo::SetScrollPosX(int value)
{
  SetScroll(value, FTopLine, FTopSubLine);
}

void TCustomSyntaxMemo::SetTopLine(int value)
{
  SetScroll(FScrollPosX, std::clamp(value, 0, LineCount()), 0);
}

// Clamps the wanted position, stores it and tells everyone; true when the view moved. The other
// scroll setters end here, so limits belong in this method. Sub is the sub-line of Top.
bool TCustomSyntaxMemo::SetScroll(int X, int Top, int Sub)
{
  X = std::max(0, X);
  Top = std::max(0, Top);
  Sub = std::max(0, Sub);
  const int last = LastLine();
  if (!FOptions.testFlag(soScrollLastLine)) {
    const int limit = std::max(0, FLayout->ScreenLineCount() - VisibleLines() + 1);
    if (FLayout->ScreenLineOf(Top, Sub) > limit) {
      const TPoint ls = FLayout->LineOfScreenLine(limit);
      Top = ls.Y;
      Sub = ls.X;
    }
  }
  // A line past the end becomes the last sub-line of the last line.
  if (Top > last) {
    Top = last;
    Sub = std::max(0, FLayout->SubLineCount(last) - 1);
  }
  Sub = std::min(Sub, std::max(0, FLayout->SubLineCount(Top) - 1));
  // An unmoved view tells nobody, so setting the current position again is cheap and raises no
  // OnScroll.
  if (X == FScrollPosX && Top == FTopLine && Sub == FTopSubLine)
    return false;
  const int oldX = FScrollPosX, oldTop = FTopLine, oldSub = FTopSubLine;
  FScrollPosX = X;
  FTopLine = Top;
  FTopSubLine = Sub;
  // The new position is stored and the bars are set before clients and OnScroll run, so they see a
  // finished state. ScrollView comes last and gets the old position to work out the movement.
  UpdateScrollBars();
  FPlugins.ForEach<IScrollClient>([](IScrollClient* c) {
    c->Scrolled();
    return false;
  });
  if (auto* c = dynamic_cast<IScrollClient*>(&Source()))
    c->Scrolled();
  if (OnScroll)
    OnScroll(this);
  ScrollView(oldX, oldTop, oldSub);
  return true;
}

void TCustomSyntaxMemo::UpdateScrollBars()
{
  if (FUpdateCount > 0)
    return;
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  // The bars' signals must flow (the area shows and hides them on range
  // changes); their value changes must not scroll back.
  const QScopedValueRollback<bool> guard(FSettingBars, true);
  const int visible = std::max(1, VisibleLines());
  // With 100 screen lines and 20 visible the bar runs from 0 to 80. Scrolling to the last line
  // raises the maximum to 119 and the end to 99, so the last line can reach the top. A single-line
  // control or an empty text gets an empty range.
  int maximum = FLayout->ScreenLineCount();
  if (FOptions.testFlag(soScrollLastLine))
    maximum += visible - 1;
  if (!FMultiLine || TextLength() == 0)
    maximum = 0;
  v->setRange(0, std::max(0, maximum - visible));
  v->setPageStep(visible);
  v->setValue(ScrollPosY());
  const int columns = std::max(1, VisibleColumns());
  if (TSyntMemoPainter* painter = SyntMemoPainter(*this)) {
    // The painter knows the range rules of word wrap and of the widest
    // line in view; a bar it would not show gets an empty range.
    const TScrollBarState bar = painter->HorizontalBar();
    const int range = bar.Visible ? std::max(0, bar.Max - bar.Page) : 0;
    h->setRange(0, range);
    h->setPageStep(std::max(1, bar.Page));
    h->setValue(std::min(range, bar.Pos));
  } else {
    // Without that painter the width of the text is taken as 800 columns: with 80 in view the bar
    // ends at 720.
    h->setRange(0, std::max(0, 800 - columns));
    h->setPageStep(columns);
    h->setValue(FScrollPosX);
  }
}

void TCustomSyntaxMemo::ConnectScrollBars()
{
  const auto commandOf = [](bool vertical, int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return vertical ? smScrollUp : smScrollLeft;
    case QAbstractSlider::SliderSingleStepAdd: return vertical ? smScrollDown : smScrollRight;
    case QAbstractSlider::SliderPageStepSub: return vertical ? smScrollPageUp : smScrollPageLeft;
    case QAbstractSlider::SliderPageStepAdd: return vertical ? smScrollPageDown : smScrollPageRight;
    case QAbstractSlider::SliderToMinimum: return vertical ? smScrollAbsUp : smScrollAbsLeft;
    case QAbstractSlider::SliderToMaximum: return vertical ? smScrollAbsDown : smScrollAbsRight;
    // Dragging the slider has no command; its new value arrives through scrollContentsBy.
    default: return 0;
    }
  };
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    const bool vertical = bar == verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical, commandOf](int action) {
      const int command = commandOf(vertical, action);
      if (command == 0)
        return;
      // The bar's own step is undone; the command moves the view and the
      // bars follow it.
      bar->setSliderPosition(bar->value());
      ExecCommand(command);
    });
  }
}

void TCustomSyntaxMemo::scrollContentsBy(int, int)
{
  // UpdateScrollBars is setting the bars from the view; following them back would scroll again
  // with half-set values.
  if (FSettingBars)
    return;
  // Both values are read before either is applied, because SetScrollPosX runs UpdateScrollBars,
  // which would put the vertical bar back to the old position.
  const int top = verticalScrollBar()->value();
  const int x = horizontalScrollBar()->value();
  if (x != FScrollPosX)
    SetScrollPosX(x);
  if (top != ScrollPosY())
    SetScrollPosY(top);
}

// -- painting and window events

void TCustomSyntaxMemo::paintEvent(QPaintEvent* event)
{
  QPainter canvas(viewport());
  FPainter->Paint(canvas, event->rect());
}

void TCustomSyntaxMemo::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  FLayout->InvalidateLines(false, 0, -1);
  // A taller view lowers the limit in SetScroll, so the position is clamped again: with 100 lines,
  // growing from 20 to 40 visible moves the limit from 81 to 61, and a top line of 75 goes to 61.
  if (!FOptions.testFlag(soScrollLastLine))
    SetScrollPosY(ScrollPosY());
  // Needed even when the position stayed, since the page size depends on the new height.
  UpdateScrollBars();
}

void TCustomSyntaxMemo::RepaintLines(int First, int Last)
{
  if (First > Last)
    std::swap(First, Last);
  // Spans collected in a bracket merge into one: 3 to 5 followed by 9 to 9 becomes 3 to 9. A
  // negative FPendingFirst means that none is waiting.
  if (FUpdateCount > 0) {
    // Collected until the bracket closes: a keystroke repaints its line.
    FPendingFirst = FPendingFirst < 0 ? First : std::min(FPendingFirst, First);
    FPendingLast = std::max(FPendingLast, Last);
    return;
  }
  const QRect area = TextArea();
  // Only the lines in view are painted: measuring the way to lines far
  // outside it (a selection of a whole large text) would walk them all.
  First = std::max(First, TopLine());
  // The line at the bottom edge of the area is the last one in view. A span wholly outside the
  // view ends up with First above Last and paints nothing.
  Last = std::min(Last, FLayout->ClientToCaret(area.left(), area.bottom()).Y);
  if (First > Last)
    return;
  const int top = CaretToClient({0, First}).y();
  // A wrapped last line has to be covered to its end: three sub-lines of 16 pixels add 48 below
  // its top.
  const int bottom = CaretToClient({0, Last}).y() + FLayout->SubLineHeight(Last, FLayout->SubLineCount(Last) - 1) *
                                                       FLayout->SubLineCount(Last);
  // The strip starts at 0 rather than at the text area, so what lies beside the text on these
  // lines is repainted too.
  viewport()->update(QRect(0, std::max(area.top(), top), viewport()->width(), std::max(0, bottom - top + 1)));
}

// Reached from the source through FLink and from SetSyntaxAnalyzer. Folding is brought up to date
// first, then the layout, and only then are the bars measured from it. Plug-ins hear of the change
// last, when the control itself has already followed it.
void TCustomSyntaxMemo::FormatChangedInternal()
{
  FFolding->FormatChanged();
  FLayout->InvalidateLines(true, 0, -1);
  UpdateScrollBars();
  viewport()->update();
  FPlugins.ForEach<IznSyntClient>([](IznSyntClient* c) {
    c->FormatChanged();
    return false;
  });
}

} // namespace zn
