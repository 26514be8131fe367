/*
 * Turns what the lexer, the editor and its plug-ins know about a text position into the fonts,
 * colours and flags of a run, and holds the display settings that feed this. TClientStyleSource
 * reads the analysis results and hands them over as style entries plus the next position where
 * they may change. TStyleComposer works line by line: BeginLine fills a TLineStyleContext, then
 * Compose is called for positions on that line and lays the sources over each other from bottom to
 * top. The settings classes store values and report changes through OnChange, and nested settings
 * forward their notice to the object that owns them.
 */
#include "editor/znSyntMemoStyles.h"
#include "platform/znCodePages.h"
#include "platform/gui/znGraphics.h"

namespace zn {

// ------------------------------------------------------- analysis seam

void TClientStyleSource::AnalyzeForPaint(int Pos)
{
  if (TClientSyntAnalyzer* c = Client())
    c->AnalyzeForPaint(Pos);
}

// INT_MAX stands for "nothing left to wait for": no analysis, a finished one, or one without a
// lexer. Only a running analysis answers a real limit, the position it will parse next.
int TClientStyleSource::AnalyzedUpTo()
{
  TClientSyntAnalyzer* c = Client();
  return !c || c->IsFinished() || !c->Lexer() ? INT_MAX : c->NextParsePos();
}

TSyntAnalyzer* TClientStyleSource::LexerAt(int Pos)
{
  TClientSyntAnalyzer* c = Client();
  if (!c)
    return nullptr;
  // Regions nest in order of creation: the last one containing Pos is the
  // innermost.
  const TSubLexerRange* found = nullptr;
  for (int i = 0; i < c->SubLexerRangeCount(); ++i) {
    const TSubLexerRange& g = c->SubLexerRanges(i);
    // EndPos is exclusive and an open region has no end yet. With regions [10, 50) and [20, 30),
    // position 25 gives the second, while position 30 is outside it and gives the first.
    if (g.StartPos <= Pos && (g.IsOpen() || g.EndPos > Pos))
      found = &g;
  }
  // When the innermost region's rule names no analyzer, the answer is the main lexer, not that of
  // an enclosing region.
  if (found && found->Rule && found->Rule->SyntAnalyzer())
    return found->Rule->SyntAnalyzer();
  return c->Lexer();
}

namespace {

// Translates the analyzer's negative "no further change" into INT_MAX, so that callers can combine
// answers with std::min.
int Boundary(int answer) { return answer < 0 ? INT_MAX : answer; }

} // namespace

int TClientStyleSource::TokenStyles(int Pos, TStyleEntries& List)
{
  TClientSyntAnalyzer* c = Client();
  if (!c)
    return INT_MAX;
  // FSpans is a member only to reuse its memory between calls; its content is valid within one
  // call, and BlockStyles overwrites it too.
  FSpans.clear();
  const int next = c->TokenStyleAt(Pos, FSpans);
  for (const TSyntStyleSpan& span : FSpans)
    List.push_back({span.Style, span.StartPos, span.EndPos});
  return Boundary(next);
}

int TClientStyleSource::BlockStyles(int Pos, TStyleEntries& List, bool Dynamic)
{
  TClientSyntAnalyzer* c = Client();
  if (!c)
    return INT_MAX;
  FSpans.clear();
  const int next = c->StyledRangesAt(Pos, FSpans, Dynamic);
  // Only spans of the requested kind pass. The composer asks for static and dynamic ones in
  // separate calls and layers them differently, so a span let through in both would be applied
  // twice.
  for (const TSyntStyleSpan& span : FSpans)
    if (span.Dynamic == Dynamic)
      List.push_back({span.Style, span.StartPos, span.EndPos});
  return Boundary(next);
}

TLineHighlightAttr TClientStyleSource::LineHighlight(int Line, bool Dynamic)
{
  TLineHighlightAttr attr;
  TClientSyntAnalyzer* c = Client();
  if (!c)
    return attr;
  const TSyntLineHighlight h = c->LineHighlight(Line, Dynamic);
  if (!h.Found)
    return attr;
  attr.BgColor = TColor(h.BgColor);
  attr.TextColor = TColor(h.TextColor);
  attr.InvertSelected = h.Invert;
  return attr;
}

void TClientStyleSource::StaplesOfLine(int Line, std::vector<TPaintStaple>& List)
{
  TClientSyntAnalyzer* c = Client();
  if (!c)
    return;
  for (const TSyntStaple& s : c->StaplesOfLine(Line)) {
    TPaintStaple p;
    p.StartPos = s.StartPos;
    p.EndPos = s.EndPos;
    p.Staple = s.Staple;
    // Without a custom pen the entry keeps a default TPen and CustomPen stays false, so a reader
    // has to test CustomPen before using Pen.
    if (s.Staple && s.Staple->Rule && s.Staple->Rule->UseCustomPen()) {
      p.Pen = s.Staple->Rule->Pen();
      p.CustomPen = true;
    }
    List.push_back(p);
  }
}

TColor TClientStyleSource::LineBreakAbove(int Line)
{
  TClientSyntAnalyzer* c = Client();
  const TLineBreakRange* r = c ? c->LineBreakAbove(Line) : nullptr;
  if (!r || !r->Rule)
    return clNone;
  // The rule's own pen decides the colour first, then the font colour of its style; with neither
  // there is no separator.
  if (r->Rule->UseCustomPen())
    return r->Rule->Pen().Color();
  const TSyntaxFormat* style = r->Rule->Style();
  return style ? style->Font().Color() : clNone;
}

// ---------------------------------------------------------- settings

namespace {

// The style keeps a pointer to the owner's OnChange, not a copy, so a handler assigned after
// construction is still found and an empty one is skipped. The pointed-to function must outlive
// the style. The hook is installed last, so the setup above it notifies nobody.
std::unique_ptr<TSyntaxFormat> MakeStyle(TFormatType type, TColor text, TColor back, std::function<void()>* onChange)
{
  auto style = std::make_unique<TSyntaxFormat>();
  style->SetFormatType(type);
  TFont font = style->Font();
  font.SetColor(text);
  style->SetFont(font);
  style->SetBgColor(back);
  style->OnChange = [onChange](TSyntaxFormat*) {
    if (*onChange)
      (*onChange)();
  };
  return style;
}

} // namespace

TDefaultStyles::TDefaultStyles(QObject* parent) : TPersistent(parent)
{
  FSelectioMark = MakeStyle(ftColor, clHighlightText, clHighlight, &OnChange);
  FSearchMark = MakeStyle(ftColor, clWhite, clBlack, &OnChange);
  FCurrentLine = MakeStyle(ftBackGround, clNone, clNone, &OnChange);
  // BeginLine takes only an enabled current-line style, so the caret line gets no default
  // highlight until this one is switched on.
  FCurrentLine->SetEnabled(false);
  FCollapseMark = MakeStyle(ftColor, clSilver, clNone, &OnChange);
  for (int side = 0; side < 4; ++side) {
    FCollapseMark->SetBorderType(TSyntaxFormat::TBorderSide(side), blSolid);
    FCollapseMark->SetBorderColor(TSyntaxFormat::TBorderSide(side), clSilver);
  }
}

TDefaultStyles::~TDefaultStyles() = default;

void TDefaultStyles::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TDefaultStyles*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Contents are copied into the existing objects rather than replacing them, so pointers obtained
  // from the getters stay valid.
  FSelectioMark->Assign(*other->FSelectioMark);
  FSearchMark->Assign(*other->FSearchMark);
  FCurrentLine->Assign(*other->FCurrentLine);
  FCollapseMark->Assign(*other->FCollapseMark);
}

TNonPrinted::TNonPrinted(QObject* parent) : TPersistent(parent)
{
  FFont.SetName(QStringLiteral("DejaVu Sans"));
  FFont.SetColor(clSilver);
}

void TNonPrinted::SetColor(TColor v)
{
  // The colour has no field of its own but lives in the font, so the comparison and notice that
  // Set does for other properties are written out here.
  if (FFont.Color() == v)
    return;
  FFont.SetColor(v);
  if (OnChange)
    OnChange();
}

void TNonPrinted::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TNonPrinted*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FVisible = other->FVisible;
  FUseFont = other->FUseFont;
  FFont = other->FFont;
  // Fields are written directly instead of through the setters, which gives listeners one notice
  // at the end, when all values are in place, rather than one for each changed field.
  std::copy(std::begin(other->FChars), std::end(other->FChars), FChars);
  if (OnChange)
    OnChange();
}

// The symbols are stored as bytes of the Western code page the defaults
// were chosen in.
QChar TNonPrinted::SymbolOf(int narrowChar)
{
  // Only the low 8 bits of the value are used. For example 183 becomes the byte 0xB7, which code
  // page 1252 maps to the middle dot U+00B7.
  const QString s = NarrowToWide(QByteArray(1, char(uint8_t(narrowChar))), 1252);
  return s.isEmpty() ? QChar(u'?') : s.at(0);
}

void TznBackGround::SetFillStyle(TFillStyle v)
{
  if (FFillStyle == v)
    return;
  FFillStyle = v;
  Changed();
}

void TznBackGround::SetBitmap(const QImage& v)
{
  // Images are not compared, so setting the same bitmap again still notifies, unlike the other
  // setters here.
  FBitmap = v;
  Changed();
}

void TznBackGround::SetGradColor(TColor v)
{
  if (FGradColor == v)
    return;
  FGradColor = v;
  Changed();
}

// Must agree with FillRect: the bitmap styles fall back to the plain colour there when no image is
// set, while gradients never count as plain, even if both colours are equal.
bool TznBackGround::IsPlain() const
{
  switch (FFillStyle) {
  case fstNone: return true;
  case fstCenter:
  case fstTile:
  case fstStretch: return FBitmap.isNull();
  default: return false;
  }
}

void TznBackGround::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznBackGround*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FFillStyle = other->FFillStyle;
  FBitmap = other->FBitmap;
  FGradColor = other->FGradColor;
  Changed();
}

namespace {

// Colour number step of steps on the way from a to b; step 0 gives a and step steps - 1 gives
// exactly b. A channel going from 0 to 100 in 5 steps is 0 + 100 * 2 / 4 = 50 at step 2. The check
// for steps <= 1 also prevents a division by zero.
QColor Interpolate(const QColor& a, const QColor& b, int step, int steps)
{
  if (steps <= 1)
    return a;
  const auto mix = [&](int x, int y) { return x + (y - x) * step / (steps - 1); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

} // namespace

void TznBackGround::FillRect(QPainter& canvas, const QRect& rect, TColor color) const
{
  const QColor base = ColorToQColor(color);
  if (rect.isEmpty())
    return;
  switch (FFillStyle) {
  case fstHorzGradient:
  case fstVertGradient: {
    const QColor to = ColorToQColor(FGradColor);
    const bool horz = FFillStyle == fstHorzGradient;
    // One line of one pixel is drawn for each step, so the gradient runs over this rectangle from
    // color to GradColor. Filling an area in several pieces restarts it in each piece.
    const int steps = horz ? rect.width() : rect.height();
    for (int i = 0; i < steps; ++i) {
      const QColor c = Interpolate(base, to, i, steps);
      if (horz)
        canvas.fillRect(rect.left() + i, rect.top(), 1, rect.height(), c);
      else
        canvas.fillRect(rect.left(), rect.top() + i, rect.width(), 1, c);
    }
    return;
  }
  case fstCenter:
    // The colour goes down first because the centred image may leave part of the rectangle
    // uncovered.
    canvas.fillRect(rect, base);
    if (!FBitmap.isNull())
      canvas.drawImage(rect.center() - QPoint(FBitmap.width() / 2, FBitmap.height() / 2), FBitmap);
    return;
  case fstTile:
    if (FBitmap.isNull())
      canvas.fillRect(rect, base);
    else
      canvas.drawTiledPixmap(rect, QPixmap::fromImage(FBitmap));
    return;
  case fstStretch:
    if (FBitmap.isNull())
      canvas.fillRect(rect, base);
    else
      canvas.drawImage(rect, FBitmap);
    return;
  case fstNone:
    canvas.fillRect(rect, base);
    return;
  }
}

TznTextMargin::TznTextMargin(TCollection* collection) : TCollectionItem(collection) {}

void TznTextMargin::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznTextMargin*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  FVisible = other->FVisible;
  FPosition = other->FPosition;
  FPen = other->FPen;
  FHint = other->FHint;
  FAllowDrag = other->FAllowDrag;
  FRulerMark = other->FRulerMark;
  // One notice covers all fields, including Hint and AllowDrag, whose setters do not notify.
  Changed(false);
}

TznTextMargins::TznTextMargins(QObject* owner) : TCollection(TznTextMargin::staticMetaObject, owner) {}

void TznTextMargins::SetAbsolutePos(bool v)
{
  if (FAbsolutePos == v)
    return;
  FAbsolutePos = v;
  Changed();
}

void TznTextMargins::Assign(const TPersistent& source)
{
  if (const auto* other = qobject_cast<const TznTextMargins*>(&source)) {
    // The flags are set before the base class copies, so any Update it triggers already sees them.
    // Unlike the other Assign methods this one does not return early: the base call handles
    // sources of both kinds.
    FAbsolutePos = other->FAbsolutePos;
    FAllowDrag = other->FAllowDrag;
    FDragWithCtrl = other->FDragWithCtrl;
  }
  TCollection::Assign(source);
}

// The item is ignored: listeners learn that something changed, not which margin.
void TznTextMargins::Update(TCollectionItem*)
{
  if (OnChange)
    OnChange();
}

void TznCaretShape::SetWidth(int v)
{
  // The check comes before the store, so a rejected value leaves the shape unchanged. 100 itself
  // is accepted, and negative values pass because they mean pixels.
  if (v > 100)
    throw Exception(QStringLiteral("Caret width should be less 100%"));
  Set(FWidth, v);
}

void TznCaretShape::SetHeight(int v)
{
  if (v > 100)
    throw Exception(QStringLiteral("Caret height should be less 100%"));
  Set(FHeight, v);
}

void TznCaretShape::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznCaretShape*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FBitmap = other->FBitmap;
  FStretch = other->FStretch;
  FColor = other->FColor;
  FIsGray = other->FIsGray;
  FVisible = other->FVisible;
  FBlinkTime = other->FBlinkTime;
  Changed();
}

QSize TznCaretShape::SizeFor(int cellWidth, int lineHeight) const
{
  // A width of -2 gives 2 pixels whatever the cell, and 50 with a cell 8 wide gives 4. A setting
  // of 0, or a percentage that comes to 0, is raised to 1 by the std::max below.
  const auto measure = [](int value, int whole) { return value < 0 ? -value : MulDiv(whole, value, 100); };
  return {std::max(1, measure(FWidth, cellWidth)), std::max(1, measure(FHeight, lineHeight))};
}

TznCaret::TznCaret(QObject* parent) : TPersistent(parent)
{
  // Order of the array: insert, overwrite, read-only, custom. The overwrite caret fills the whole
  // cell width; the others are bars of 2, 1 and 2 pixels.
  const int widths[4] = {-2, 100, -1, -2};
  for (int i = 0; i < 4; ++i) {
    FShapes[i] = std::make_unique<TznCaretShape>(widths[i], this);
    FShapes[i]->OnChange = [this] { Changed(); };
  }
}

void TznCaret::SetVisible(bool v)
{
  if (FVisible == v)
    return;
  FVisible = v;
  Changed();
}

void TznCaret::SetUseCustom(bool v)
{
  if (FUseCustom == v)
    return;
  FUseCustom = v;
  Changed();
}

void TznCaret::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznCaret*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Each shape reports its own Assign through the hook set in the constructor, so listeners are
  // called during this loop while FVisible and FUseCustom still hold old values. The final Changed
  // announces the complete state.
  for (int i = 0; i < 4; ++i)
    FShapes[i]->Assign(*other->FShapes[i]);
  FVisible = other->FVisible;
  FUseCustom = other->FUseCustom;
  Changed();
}

const TznCaretShape* TznCaret::ShapeFor(bool readOnly, bool alwaysShowCaret, bool overwriteInLine) const
{
  const TznCaretShape* shape;
  // The custom shape takes precedence over everything, including the read-only case, where
  // otherwise no caret is shown unless alwaysShowCaret is set. The chosen shape must then be
  // visible itself, as must the caret as a whole.
  if (FUseCustom)
    shape = Custom();
  else if (readOnly)
    shape = alwaysShowCaret ? ReadOnly() : nullptr;
  else
    shape = overwriteInLine ? Overwrite() : Insert();
  return shape && shape->Visible() && FVisible ? shape : nullptr;
}

TznHorzRuler::TznHorzRuler(QObject* parent) : TPersistent(parent), FBackGround(std::make_unique<TznBackGround>())
{
  FBackGround->OnChange = [this] {
    if (OnChange)
      OnChange();
  };
  FFont.SetName(QStringLiteral("DejaVu Sans"));
  FFont.SetHeight(-10);
  FFont.SetColor(clBlack);
}

void TznHorzRuler::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznHorzRuler*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  FVisible = other->FVisible;
  FHeight = other->FHeight;
  FColor = other->FColor;
  // The background notifies through the ruler's OnChange at this point, before the fields below
  // are copied; the call at the end follows when all are set.
  FBackGround->Assign(*other->FBackGround);
  FFont = other->FFont;
  FSeparatorColor = other->FSeparatorColor;
  FMajorInterval = other->FMajorInterval;
  FMajorLength = other->FMajorLength;
  FMajorColor = other->FMajorColor;
  FMinorInterval = other->FMinorInterval;
  FMinorLength = other->FMinorLength;
  FMinorColor = other->FMinorColor;
  FLabelInterval = other->FLabelInterval;
  FShowCurrentPos = other->FShowCurrentPos;
  if (OnChange)
    OnChange();
}

// -------------------------------------------------------- composition

TSyntaxFormat* TStyleComposer::SelectionStyle(TSyntAnalyzer* lexer) const
{
  // The lexer's own style wins and the editor's default fills the gap. The three methods below
  // follow the same pattern, so a sub-lexer can change these looks inside its region.
  if (lexer && lexer->MarkedBlock())
    return lexer->MarkedBlock();
  return FHost.DefaultStyles()->SelectioMark();
}

TSyntaxFormat* TStyleComposer::CurrentLineStyle(TSyntAnalyzer* lexer) const
{
  if (lexer && lexer->CurrentLineFormat())
    return lexer->CurrentLineFormat();
  return FHost.DefaultStyles()->CurrentLine();
}

TSyntaxFormat* TStyleComposer::SearchMarkStyle(TSyntAnalyzer* lexer) const
{
  if (lexer && lexer->SearchMatch())
    return lexer->SearchMatch();
  return FHost.DefaultStyles()->SearchMark();
}

TSyntaxFormat* TStyleComposer::CollapseMarkStyle(TSyntAnalyzer* lexer) const
{
  if (lexer && lexer->CollapseStyle())
    return lexer->CollapseStyle();
  return FHost.DefaultStyles()->CollapseMark();
}

void TStyleComposer::BeginLine(int line, TStyleSources sources, TLineStyleContext& c)
{
  TSyntMemoStrings& lines = FHost.StyleLines();
  c = TLineStyleContext();
  c.Line = line;
  // LineStart answers a number one higher than the text position used throughout the composer,
  // hence the -1.
  c.LineStart = lines.LineStart(line) - 1;
  c.LineEnd = c.LineStart + lines.LineLength(line);
  // A stream selection is cut at the line's space rather than at LineEnd, so SelTo may lie beyond
  // the last character.
  const int lineSpaceEnd = c.LineStart + lines.LineSpace(line);
  ISyntPaintSource* source = FHost.PaintSource();
  // The lexer at the start of the line chooses the current-line style for the whole line, even if
  // a sub-lexer region begins further along.
  TSyntAnalyzer* lexer = source ? source->LexerAt(c.LineStart) : nullptr;
  // Two highlights are kept apart because Compose lays them at different depths. First, from block
  // rules with user ranges over them, goes below the style entries; Second, from the editor's
  // event, goes above the normal entries and the line styles.
  if (sources.testFlag(ssLineHighlight)) {
    if (source && sources.testFlag(ssBlockRanges))
      c.First = source->LineHighlight(line, sources.testFlag(ssDynamic) && FHost.DrawDynamic());
    if (sources.testFlag(ssUserRanges))
      FHost.UserLineHighlight(line, c.First);
    bool selected = c.Second.InvertSelected;
    FHost.LineHighlightEvent(line, selected, c.Second.BgColor, c.Second.TextColor);
    c.Second.InvertSelected = selected;
  }
  FHost.GetLineStyleEvent(line, c.LineStyle);
  c.IsCaretLine = FHost.CaretLine() == line;
  if (sources.testFlag(ssCurrentLine) && c.IsCaretLine) {
    TSyntaxFormat* current = CurrentLineStyle(lexer);
    if (current && current->Enabled())
      c.CurrentLineStyle = current;
  }
  // Returning here or below leaves SelFrom and SelTo both 0 from the reset, an empty range in
  // which IsSelected is false for every position.
  if (!sources.testFlag(ssSelection) || !FHost.DrawSelection())
    return;
  if (FHost.IsColumnSelection()) {
    const QRect r = FHost.SelRect();
    if (line < r.top() || line > r.bottom() || r.left() >= r.right())
      return;
    const int length = c.LineEnd - c.LineStart;
    // Both ends are clamped to the line's length. For a line of 5 characters starting at 100,
    // without tabs, columns 2 to 8 give [102, 105); columns 7 to 9 give [105, 105), so nothing is
    // selected.
    c.SelFrom = c.LineStart + std::min(length, FHost.ColumnToCaretPos({r.left(), line}).X);
    c.SelTo = c.LineStart + std::min(length, FHost.ColumnToCaretPos({r.right(), line}).X);
  } else {
    const int start = FHost.SelStart(), end = start + FHost.SelLength();
    c.SelFrom = std::max(start, c.LineStart);
    c.SelTo = std::min(end, lineSpaceEnd);
    // A selection that lies elsewhere crosses over when clipped: selection [10, 20) on a line
    // starting at 50 gives SelFrom 50 and SelTo 20. Making both equal turns it into an empty
    // range.
    if (c.SelTo < c.SelFrom)
      c.SelTo = c.SelFrom;
  }
}

bool TStyleComposer::IsSelected(const TLineStyleContext& c, int pos) const
{
  return pos >= c.SelFrom && pos < c.SelTo;
}

namespace {

// Lowers next to where the entries found so far may change and drops
// entries that do not cover pos.
int Settle(TStyleEntries& list, size_t from, int pos, int next)
{
  size_t kept = from;
  for (size_t i = from; i < list.size(); ++i) {
    const TStyleEntry& e = list[i];
    if (e.StartPos > pos) {
      next = std::min(next, e.StartPos);
      continue;
    }
    if (e.EndPos <= pos || !e.Style)
      continue;
    next = std::min(next, e.EndPos);
    list[kept++] = e;
  }
  list.resize(kept);
  return next;
}

// An answer at or before pos means no further change. Passing it on would stop a caller that moves
// from boundary to boundary from advancing.
int AnswerOf(int answer, int pos) { return answer > pos ? answer : INT_MAX; }

} // namespace

// The order of the calls is the layering order: entries are applied from front to back, so a later
// source covers an earlier one. The list is raw and may hold entries that do not cover pos; both
// callers pass it through Settle.
int TStyleComposer::CollectNormal(int pos, TStyleEntries& list, TStyleSources sources)
{
  int next = INT_MAX;
  ISyntPaintSource* source = FHost.PaintSource();
  if (source && sources.testFlag(ssBlockRanges))
    next = std::min(next, AnswerOf(source->BlockStyles(pos, list, false), pos));
  if (source && sources.testFlag(ssTokens))
    next = std::min(next, AnswerOf(source->TokenStyles(pos, list), pos));
  if (sources.testFlag(ssUserRanges))
    next = std::min(next, AnswerOf(FHost.EditorStyles(esUserRanges, pos, list), pos));
  if (sources.testFlag(ssStyleEvent)) {
    // Starts at INT_MAX so that a handler which leaves it untouched announces no boundary.
    int eventNext = INT_MAX;
    FHost.GetStyleEntryEvent(pos, list, eventNext);
    next = std::min(next, AnswerOf(eventNext, pos));
  }
  if (sources.testFlag(ssProviders))
    next = std::min(next, AnswerOf(FHost.ProviderStyleEntries(pos, list), pos));
  if (sources.testFlag(ssSyncEdit))
    next = std::min(next, AnswerOf(FHost.EditorStyles(esSyncEdit, pos, list), pos));
  return next;
}

int TStyleComposer::CollectHigh(int pos, TStyleEntries& list, TStyleSources sources)
{
  int next = INT_MAX;
  const size_t first = list.size();
  ISyntPaintSource* source = FHost.PaintSource();
  if (source && sources.testFlag(ssDynamic) && FHost.DrawDynamic())
    next = std::min(next, AnswerOf(source->BlockStyles(pos, list, true), pos));
  if (sources.testFlag(ssSearchMarks)) {
    // Search marks carry no style of their own: they show in the search
    // mark style of the lexer active where they are.
    const size_t marks = list.size();
    next = std::min(next, AnswerOf(FHost.EditorStyles(esSearchMarks, pos, list), pos));
    TSyntaxFormat* style = SearchMarkStyle(source ? source->LexerAt(pos) : nullptr);
    // Only entries added by the call above are filled in, and only where the style is empty. This
    // has to happen before Settle, which would discard marks without a style.
    for (size_t i = marks; i < list.size(); ++i)
      if (!list[i].Style)
        list[i].Style = style;
  }
  // Starting at first keeps the priority of entries that were in the list before this call.
  for (size_t i = first; i < list.size(); ++i)
    list[i].Priority = kHighPriority;
  return next;
}

// Appends to list without touching what it already holds. Normal entries, line styles and high
// entries are added in the order in which Compose applies them. The selection is not part of the
// result, as it is no entry.
int TStyleComposer::GetStyleEntries(int pos, TStyleEntries& list, bool includeLine, TStyleSources sources)
{
  const size_t first = list.size();
  int next = CollectNormal(pos, list, sources);
  next = Settle(list, first, pos, next);
  if (includeLine) {
    TSyntMemoStrings& lines = FHost.StyleLines();
    const TPoint caret = lines.OffsetToCaret(pos);
    TLineStyleContext c;
    BeginLine(caret.Y, sources, c);
    for (TSyntaxFormat* style : {c.LineStyle, c.CurrentLineStyle})
      if (style)
        list.push_back({style, c.LineStart, c.LineEnd});
  }
  const size_t high = list.size();
  next = std::min(next, CollectHigh(pos, list, sources));
  return Settle(list, high, pos, next);
}

// A missing or disabled format contributes nothing. Hidden and ReadOnly are only ever switched on,
// so a style applied later cannot take them back, whereas the vertical alignment is that of the
// last style that defines one.
void TStyleComposer::Apply(TRunStyle& style, const TSyntaxFormat* format, bool allowFontChange)
{
  if (!format || !format->Enabled())
    return;
  format->ApplyTo(style.Canvas, allowFontChange);
  const TFormatFlags flags = format->FormatFlags();
  if (flags.testFlag(ffVertAlign))
    style.VertAlignment = format->VertAlignment();
  if (format->Hidden())
    style.Hidden = true;
  if (format->ReadOnly() && flags.testFlag(ffReadOnly))
    style.ReadOnly = true;
}

// clNone leaves the canvas value as it is, also when swapped: a highlight with only a background
// colour then changes just the text colour of selected text.
void TStyleComposer::ApplyHighlight(TCanvasState& canvas, const TLineHighlightAttr& attr, bool swapped)
{
  const TColor back = swapped ? attr.TextColor : attr.BgColor;
  const TColor text = swapped ? attr.BgColor : attr.TextColor;
  if (back != clNone)
    canvas.BrushColor = back;
  if (text != clNone)
    canvas.Font.SetColor(text);
}

// The layers from bottom to top: base font and colour, the lexer's default style, First, normal
// entries, line style, current line, Second, high entries, selection. The context must come from
// BeginLine for the line holding pos. next is not limited to the end of that line and may be
// INT_MAX, so a caller has to clip the run itself.
void TStyleComposer::Compose(const TLineStyleContext& c, int pos, TStyleSources sources, bool hiddenOnly,
                             TRunStyle& style, int& next)
{
  style = TRunStyle();
  next = INT_MAX;
  const bool fonts = !hiddenOnly;
  if (fonts) {
    style.Canvas.Font = FHost.BaseFont();
    style.Canvas.BrushColor = FHost.BaseColor();
  }
  ISyntPaintSource* source = FHost.PaintSource();
  TSyntAnalyzer* lexer = source ? source->LexerAt(pos) : nullptr;
  if (fonts && lexer)
    Apply(style, lexer->DefaultStyle(), true);
  if (fonts)
    ApplyHighlight(style.Canvas, c.First, false);

  const auto applyEntry = [&](const TStyleEntry& e) {
    // Hidden-only mode skips fonts, colours and the case and border lists, but next and Selected
    // are still worked out.
    if (hiddenOnly) {
      if (e.Style->Enabled() && e.Style->Hidden())
        style.Hidden = true;
      return;
    }
    Apply(style, e.Style, true);
    if (!e.Style->Enabled())
      return;
    if (e.Style->ChangeCase() != ccNone)
      style.CaseEntries.push_back(e);
    for (int side = 0; side < 4; ++side)
      if (e.Style->BorderType(TSyntaxFormat::TBorderSide(side)) != blNone) {
        style.BorderEntries.push_back(e);
        // A style is listed once however many of its sides have a border.
        break;
      }
  };

  // FEntries is shared by all calls on this composer and is handed to the host's hooks while being
  // filled. A hook that called Compose on the same composer would clear it in mid-use.
  FEntries.clear();
  next = Settle(FEntries, 0, pos, CollectNormal(pos, FEntries, sources));
  for (const TStyleEntry& e : FEntries)
    applyEntry(e);
  for (TSyntaxFormat* lineStyle : {c.LineStyle, c.CurrentLineStyle})
    if (lineStyle)
      applyEntry({lineStyle, c.LineStart, c.LineEnd});
  if (fonts)
    ApplyHighlight(style.Canvas, c.Second, false);
  FEntries.clear();
  next = std::min(next, Settle(FEntries, 0, pos, CollectHigh(pos, FEntries, sources)));
  for (const TStyleEntry& e : FEntries)
    applyEntry(e);

  // Runs also have to break at the selection's edges. With the selection [12, 18) and next at 30,
  // position 5 gets 12, position 12 gets 18, and position 18 keeps 30.
  if (c.SelTo > c.SelFrom) {
    if (pos < c.SelFrom)
      next = std::min(next, c.SelFrom);
    else if (pos < c.SelTo)
      next = std::min(next, c.SelTo);
  }
  if (IsSelected(c, pos)) {
    style.Selected = true;
    if (fonts) {
      // The selection style comes last so that it covers every other layer. Highlights with
      // InvertSelected are then laid over it with their colours exchanged, which keeps a
      // highlighted line recognisable inside the selection.
      Apply(style, SelectionStyle(lexer), true);
      if (c.First.InvertSelected)
        ApplyHighlight(style.Canvas, c.First, true);
      if (c.Second.InvertSelected)
        ApplyHighlight(style.Canvas, c.Second, true);
    }
  }
}

} // namespace zn
