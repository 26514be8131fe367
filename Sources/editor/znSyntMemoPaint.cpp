/*
 * Measures and paints an editor's lines and converts between text positions and pixels. Paint
 * walks the lines in view, has each one analyzed within a time budget and draws it through
 * DrawLineFrame and LineRoutine. BuildLine splits a line into styled segments and fills a table of
 * x positions and columns, which measuring, drawing and hit tests all read. Lines longer than
 * kLongLine are kept in pieces whose widths are estimates until built. FData, FSlots and FLong are
 * reused from call to call, so offsets may be read only after the line in question was built.
 */
#include "editor/znSyntMemoPaintParts.h"
#include "platform/gui/znGraphics.h"
#include "platform/znCodePages.h"
#include "text/znUnicode.h"
#include <QFontInfo>
#include <QGlyphRun>
#include <QScopeGuard>
#include <cmath>
#include <span>

namespace zn {

// ------------------------------------------------------------ fonts

void TFontCache::SetZoom(int zoom)
{
  // Cached entries hold fonts scaled for the old zoom, so a new zoom empties the cache.
  if (zoom == FZoom)
    return;
  FZoom = zoom;
  Clear();
}

void TFontCache::SetFixedCell(int width)
{
  // Each entry fills its ASCII advances from the fixed cell, so entries made for another width
  // cannot stay. Zero means that the advances come from the font.
  if (width == FFixedCell)
    return;
  FFixedCell = width;
  Clear();
}

namespace {

bool SameFace(const TFont& a, const TFont& b)
{
  // Colour is not compared, since it changes neither metrics nor glyphs; styles that differ only
  // in colour share one entry.
  return a.Height() == b.Height() && a.Style() == b.Style() && a.Pitch() == b.Pitch() && a.Name() == b.Name();
}

} // namespace

quint32 TFontCache::TEntry::Glyph(char16_t c) const
{
  // ASCII comes from the table that Get filled, anything else is looked up in the raw font. The
  // answer 0 means that there is no single glyph, which makes RunGlyphs report the run as not
  // placeable.
  if (c < 128)
    return AsciiGlyph[c];
  if (!Raw.isValid() || !Raw.supportsCharacter(QChar(c)))
    return 0;
  const QList<quint32> glyph = Raw.glyphIndexesForString(QString(QChar(c)));
  return glyph.size() == 1 ? glyph[0] : 0;
}

const TFontCache::TEntry& TFontCache::Get(const TFont& font)
{
  // Neighbouring runs mostly ask for the same font, so the last hit is tried before the search.
  // References handed out survive the adding of further fonts, because entries are held by
  // pointer, but not an emptying of the cache.
  if (FLast < FEntries.size() && SameFace(FEntries[FLast]->Key, font))
    return *FEntries[FLast];
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (SameFace(FEntries[i]->Key, font)) {
      FLast = i;
      return *FEntries[i];
    }
  auto e = std::make_unique<TEntry>();
  // The key keeps the unscaled font, since that is what callers ask with; only the font made from
  // it is scaled. A height of 12 at zoom 150 becomes 18.
  e->Key = font;
  TFont scaled = font;
  scaled.SetHeight(MulDiv(font.Height(), FZoom, 100));
  e->Font = FontToQFont(scaled);
  // Widths are summed character by character, which kerning between neighbours would make wrong.
  e->Font.setKerning(false);
  e->Metrics = QFontMetricsF(e->Font);
  e->IntMetrics = QFontMetrics(e->Font);
  e->Raw = QRawFont::fromFont(e->Font);
  e->FixedCell = FFixedCell;
  e->Ascent = e->Metrics.ascent();
  e->Height = e->Metrics.height();
  for (int c = 0; c < 128; ++c) {
    // In fixed-pitch mode the table holds the cell for each ASCII character, so that layout and
    // drawing follow one grid.
    e->Ascii[size_t(c)] = FFixedCell > 0 ? FFixedCell : e->IntMetrics.horizontalAdvance(QChar(c));
    const QList<quint32> glyph = e->Raw.isValid() ? e->Raw.glyphIndexesForString(QString(QChar(c))) : QList<quint32>();
    e->AsciiGlyph[size_t(c)] = glyph.size() == 1 ? glyph[0] : 0;
  }
  e->SpaceWidth = e->Ascii[' '];
  FEntries.push_back(std::move(e));
  FLast = FEntries.size() - 1;
  return *FEntries.back();
}

// ------------------------------------------------------------ escapes

namespace {

// Whether character i of a line of length characters is half of a
// surrogate pair standing alone: an undecodable byte the text keeps as
// U+DC00 + byte, or a broken pair. No font draws it, so it is shown as an
// escape instead, measured as wide as that is drawn.
template <class CharAt> bool IsLoneSurrogate(CharAt charAt, int i, int length)
{
  // Only one neighbour matters: a high half needs a low one after it, a low half a high one before
  // it. The ends of the line count as a missing partner, so length has to be the whole line's, not
  // a window's.
  const char16_t c = charAt(i);
  if (QChar::isHighSurrogate(c))
    return i + 1 >= length || !QChar::isLowSurrogate(charAt(i + 1));
  if (QChar::isLowSurrogate(c))
    return i == 0 || !QChar::isHighSurrogate(charAt(i - 1));
  return false;
}

// The escape shown for a lone surrogate: "\xE9" for a kept byte, "\uD800"
// for any other.
QString EscapeText(char16_t c)
{
  // Only U+DC80 to U+DCFF stand for kept bytes. U+DC41 is no such byte and shows as four hex
  // digits.
  const bool byte = c >= kByteEscapeBase + 0x80 && c <= kByteEscapeBase + 0xFF;
  const unsigned code = byte ? unsigned(c - kByteEscapeBase) : unsigned(c);
  return (byte ? QStringLiteral("\\x") : QStringLiteral("\\u"))
         + QString::number(code, 16).toUpper().rightJustified(byte ? 2 : 4, QLatin1Char('0'));
}

// The advance of one character of an escape: the cell in fixed-pitch mode
// (font may then be null), else the font's own.
int EscapeCharAdvance(const TFontCache::TEntry* font, QChar c, int cell)
{
  return font ? font->Advance(c.unicode()) : cell;
}

// Where a run of a line's characters from from may end before to: a lone
// surrogate is drawn as an escape in a run of its own.
template <class CharAt> int EscapeRunEnd(CharAt charAt, int from, int to, int length)
{
  // A lone surrogate at from forms a run of one character; otherwise the run stops in front of the
  // next one. For "ab", a lone half and "c", the runs are 0-2, 2-3 and 3-4.
  if (IsLoneSurrogate(charAt, from, length))
    return from + 1;
  for (int i = from + 1; i < to; ++i)
    if (IsLoneSurrogate(charAt, i, length))
      return i;
  return to;
}

int EscapeAdvance(const TFontCache::TEntry* font, char16_t c, int cell)
{
  // Summed the way PaintRun places the characters. With a cell of 8, a kept byte takes 4
  // characters or 32 pixels, any other lone surrogate 6 characters or 48.
  int width = 0;
  for (QChar e : EscapeText(c))
    width += EscapeCharAdvance(font, e, cell);
  return width;
}

} // namespace

TSyntMemoPainter::TSyntMemoPainter(IMemoPaintHost& host, TMemoLayout& layout)
  : FHost(host), FLayout(layout), FComposer(host), FDefaultStyles(std::make_unique<TDefaultStyles>()),
    FNonPrinted(std::make_unique<TNonPrinted>()), FBackGround(std::make_unique<TznBackGround>()),
    FTextMargins(std::make_unique<TznTextMargins>()), FCaret(std::make_unique<TznCaret>()),
    FHorzRuler(std::make_unique<TznHorzRuler>()), FData(std::make_unique<TLineData>()),
    FLong(std::make_unique<TLongLine>())
{
  TznTextMargin* right = FTextMargins->Add();
  TPen pen;
  pen.SetColor(clSilver);
  right->SetPen(pen);
  FStaplePen.SetColor(clGray);
}

TSyntMemoPainter::~TSyntMemoPainter() = default;

void TSyntMemoPainter::SetMonoFontMode(TMonoFontMode v)
{
  if (FMonoFontMode == v)
    return;
  FMonoFontMode = v;
  FontChanged();
}

bool TSyntMemoPainter::SetZoom(int v)
{
  // Accepts 11 to 999. False means that nothing changed, either for a value out of range or for
  // the current one.
  if (v <= 10 || v >= 1000 || v == FFonts.Zoom())
    return false;
  FFonts.SetZoom(v);
  FontChanged();
  return true;
}

void TSyntMemoPainter::FontChanged()
{
  // The cache is emptied before DetectFixedPitch, which measures the base font through it, and the
  // layout is invalidated last, when the new cell size is known.
  FMetricsValid = false;
  FFonts.Clear();
  DetectFixedPitch();
  // Widths change with any of the inputs, so every layout is recomputed.
  FLayout.InvalidateLines(true);
}

namespace {

// Every enabled custom-font style of the lexer and its sub-lexers uses
// the face and size of font with a fixed or default pitch.
bool StylesKeepPitch(const TSyntAnalyzer* lexer, const TFont& font, std::vector<const TSyntAnalyzer*>& seen)
{
  // Sub-lexers may refer back to a lexer already visited; seen ends the recursion there and counts
  // that lexer as fitting, since its own visit decides about it.
  if (!lexer || std::find(seen.begin(), seen.end(), lexer) != seen.end())
    return true;
  seen.push_back(lexer);
  const TStylesCollection* styles = lexer->Formats();
  for (int i = 0; i < styles->Count(); ++i) {
    const auto* s = static_cast<const TSyntaxFormat*>(styles->Items(i));
    if (!s->Enabled() || s->FormatType() != ftCustomFont)
      continue;
    const TFont& f = s->Font();
    if (f.Name() != font.Name() || f.Height() != font.Height() || f.Pitch() == fpVariable)
      return false;
  }
  const TSubAnalyzerRules* subs = lexer->SubAnalyzers();
  for (int i = 0; i < subs->Count(); ++i)
    if (!StylesKeepPitch(static_cast<const TSubAnalyzerRule*>(subs->Items(i))->SyntAnalyzer(), font, seen))
      return false;
  return true;
}

} // namespace

void TSyntMemoPainter::DetectFixedPitch()
{
  bool fixed = false;
  const TFont& base = FHost.BaseFont();
  // One cell for all text is possible only at zoom 100 with a fixed-pitch base font. In mfAuto the
  // lexers' styles and the editor's own default styles must keep that font too; other modes apart
  // from mfVariable go by the base font alone.
  if (FMonoFontMode != mfVariable && FFonts.Zoom() == 100) {
    fixed = QFontInfo(FontToQFont(base)).fixedPitch();
    if (fixed && FMonoFontMode == mfAuto) {
      std::vector<const TSyntAnalyzer*> seen;
      fixed = StylesKeepPitch(FHost.MainLexer(), base, seen);
      for (TSyntaxFormat* s : {FDefaultStyles->SelectioMark(), FDefaultStyles->SearchMark(),
                               FDefaultStyles->CurrentLine(), FDefaultStyles->CollapseMark()})
        if (s->Enabled() && s->FormatType() == ftCustomFont
            && (s->Font().Name() != base.Name() || s->Font().Height() != base.Height()))
          fixed = false;
    }
  }
  FFixed = fixed;
  // An empty cell tells DefTextExt to work out an average one on demand. The fixed width is set to
  // 0 first, so that the base font's entry is made with its own advances.
  FCell = QSize();
  FFonts.SetFixedCell(0);
  if (fixed) {
    const TFontCache::TEntry& e = FFonts.Get(base);
    // Read from the entry before SetFixedCell, which empties the cache and ends the life of e.
    FCell = QSize(e.IntMetrics.horizontalAdvance(QLatin1Char('W')), int(std::lround(e.Height)));
    FFonts.SetFixedCell(FCell.width());
  }
  FMetricsValid = true;
}

QSize TSyntMemoPainter::DefTextExt()
{
  if (!FMetricsValid)
    DetectFixedPitch();
  // A fixed cell is ready after detection. For proportional fonts the cell is computed once from
  // the average character width of the base font, with the default style of the lexer at position
  // 0 applied, and kept until the next detection.
  if (FFixed || !FCell.isEmpty())
    return FCell;
  TRunStyle style;
  style.Canvas.Font = FHost.BaseFont();
  ISyntPaintSource* source = FHost.PaintSource();
  if (TSyntAnalyzer* lexer = source ? source->LexerAt(0) : nullptr)
    if (lexer->DefaultStyle())
      lexer->DefaultStyle()->ApplyTo(style.Canvas, true);
  const TFontCache::TEntry& e = FFonts.Get(style.Canvas.Font);
  const QSize cell(e.IntMetrics.averageCharWidth(), int(std::lround(e.Height)));
  // Callers divide by this width and multiply columns with it, so a zero must not get out.
  if (cell.width() <= 0)
    throw Exception(QStringLiteral("Internal error: DefTextExt.cx = 0"));
  FCell = cell;
  return cell;
}

void TSyntMemoPainter::Refresh()
{
  // Takes the host's options once for the call that follows, so that its steps work with one set
  // of them, and has system colours looked up again.
  FOptions = FHost.PaintOptions();
  FSystemColorsValid = false;
}

QColor TSyntMemoPainter::QColorOf(TColor color)
{
  if (!IsSystemColor(color))
    return color == clNone || color == clDefault ? QColor() : QColor(GetRValue(color), GetGValue(color), GetBValue(color));
  // System colours follow the palette; they are resolved once per call of
  // the painter.
  if (!FSystemColorsValid) {
    for (int i = 0; i < int(FSystemColors.size()); ++i)
      FSystemColors[size_t(i)] = ColorToQColor(clSystemColor | i);
    FSystemColorsValid = true;
  }
  const int index = SystemColorIndex(color);
  return index < int(FSystemColors.size()) ? FSystemColors[size_t(index)] : ColorToQColor(color);
}

// ------------------------------------------------------- line routine

int TSyntMemoPainter::WrapLimit(const TPaintOptions& o, int areaWidth) const
{
  // INT_MAX stands for no wrapping, and callers compare with it. A right margin counts in
  // characters unless AbsolutePos makes it pixels: margin 80 with a cell of 8 gives 640.
  if (!o.WordWrap)
    return INT_MAX;
  if (o.BreakOnRightMargin) {
    const int margin = FTextMargins->RightMargin();
    if (margin <= 0)
      return INT_MAX;
    return FTextMargins->AbsolutePos() ? margin : margin * const_cast<TSyntMemoPainter*>(this)->DefTextExt().width();
  }
  // At least 1 pixel, even before the window has a size.
  return std::max(1, areaWidth);
}

TSyntMemoPainter::TLongLine* TSyntMemoPainter::LongLine(int line)
{
  TSyntMemoStrings& lines = FHost.StyleLines();
  const int length = lines.LineLength(line);
  // A collapse mark needs the whole line.
  if (length <= kLongLine || FHost.CollapseMark(line).CharIndex >= 0)
    return nullptr;
  TLongLine& l = *FLong;
  const int start = lines.LineStart(line) - 1;
  // Only one long line is remembered. It stays valid while line number, start, length and layout
  // generation all match; TextChanged keeps start and length in step with edits so that small ones
  // do not lose the measured pieces.
  if (l.Line == line && l.Start == start && l.Length == length && l.Generation == FLayout.Generation())
    return &l;
  l.Line = line;
  l.Start = start;
  l.Length = length;
  l.Generation = FLayout.Generation();
  l.Pieces.clear();
  l.Breaks.clear();
  l.Widths.clear();
  // Marks the breaks as not computed, for which MeasureLongWrapped does a full scan.
  l.WrapLimit = -1;
  l.DirtyFrom = l.DirtyEnd = -1;
  const int cell = DefTextExt().width();
  // Pieces cover the line without gaps, the last one being shorter if need be. Their sums are left
  // for MakeSums to compute when needed.
  for (int from = 0; from < length; from += kPiece) {
    TLongLine::TPiece piece;
    piece.From = from;
    piece.To = std::min(length, from + kPiece);
    l.Estimate(piece, cell);
    l.Pieces.push_back(piece);
  }
  l.Sums = false;
  return &l;
}

void TSyntMemoPainter::TextChanged(int Pos, int Count, int LineChange)
{
  TLongLine& l = *FLong;
  // Nothing is remembered, or the edit lies behind the line and cannot touch it. An edit exactly
  // at the line's end still counts as inside.
  if (l.Line < 0 || Pos > l.Start + l.Length)
    return;
  // An edit wholly in front of the line that adds or removes no line break only moves it. Deleting
  // 20 characters at 980 ends at 980 + 20 = 1000, so a line starting at 1000 now starts at 980.
  if (Pos < l.Start && Pos - Count <= l.Start && LineChange == 0) {
    l.Start += Count;
    return;
  }
  // Anything reaching into the line from before, or changing the number of lines, may leave the
  // number or the extent wrong, so the line is forgotten.
  if (Pos < l.Start || LineChange != 0) {
    l.Line = -1;
    return;
  }
  // An edit inside the line: the pieces it touches are measured again,
  // those after it move; so do the breaks.
  const int at = Pos - l.Start;
  ShiftBreaks(l, at, Count);
  const int cell = DefTextExt().width();
  if (Count > 0) {
    const int k = l.PieceOfChar(at);
    // The touched piece takes the inserted characters and is estimated anew; the later ones keep
    // their widths and only move.
    l.Pieces[size_t(k)].To += Count;
    for (size_t j = size_t(k) + 1; j < l.Pieces.size(); ++j) {
      l.Pieces[j].From += Count;
      l.Pieces[j].To += Count;
    }
    l.Estimate(l.Pieces[size_t(k)], cell);
    // A piece that grew too long is cut in two.
    if (TLongLine::TPiece& grown = l.Pieces[size_t(k)]; grown.To - grown.From > 2 * kPiece) {
      TLongLine::TPiece tail = grown;
      tail.From = grown.To = grown.From + kPiece;
      // Both halves are estimated before the insert, which may move the vector's storage and leave
      // grown dangling.
      l.Estimate(grown, cell);
      l.Estimate(tail, cell);
      l.Pieces.insert(l.Pieces.begin() + k + 1, tail);
    }
  } else if (Count < 0) {
    // One past the last deleted character, in positions from before the edit.
    const int end = at - Count;
    std::vector<TLongLine::TPiece> kept;
    kept.reserve(l.Pieces.size());
    for (TLongLine::TPiece p : l.Pieces) {
      if (p.To <= at) {
        kept.push_back(p);
        continue;
      }
      if (p.From >= end) {
        p.From += Count;
        p.To += Count;
        kept.push_back(p);
        continue;
      }
      // Overlaps the deleted characters: keeps what is left of it.
      const int left = std::max(0, at - p.From) + std::max(0, p.To - end);
      if (left == 0)
        continue;
      // What is left of each piece joins up again at the edit. With pieces 100-200 and 200-300,
      // deleting 150 to 250 leaves 50 characters of each: the first becomes 100-150, and the
      // second starts at min(200, 150) and becomes 150-200.
      p.From = std::min(p.From, at);
      p.To = p.From + left;
      l.Estimate(p, cell);
      kept.push_back(p);
    }
    l.Pieces = std::move(kept);
  }
  l.Length += Count;
  l.Sums = false;
  // A line shortened to the limit is an ordinary line from here on.
  if (l.Pieces.empty() || l.Length <= kLongLine)
    l.Line = -1;
  Q_ASSERT(l.Line < 0 || (l.Pieces.front().From == 0 && l.Pieces.back().To == l.Length));
}

void TSyntMemoPainter::ShiftBreaks(TLongLine& l, int at, int count)
{
  // Without computed breaks there is nothing to move.
  if (l.WrapLimit < 0)
    return;
  const int end = count < 0 ? at - count : at;
  std::vector<int> breaks;
  std::vector<int> widths;
  breaks.reserve(l.Breaks.size());
  widths.reserve(l.Widths.size());
  // Widths holds one entry more than Breaks: entry k belongs to the sub-line that break k ends.
  // The first is kept apart, and each break then travels with the width of the sub-line after it.
  widths.push_back(l.Widths.front());
  for (size_t k = 0; k < l.Breaks.size(); ++k) {
    const int b = l.Breaks[k];
    // Breaks inside deleted text go; the scan after the edit puts new ones.
    if (b > at && b <= end)
      continue;
    // Deleting 10 characters at 100 drops the breaks at 105 and 110 and moves the one at 111 to
    // 101. A break at 100 itself stays, as it does for an insertion there.
    breaks.push_back(b > at ? b + count : b);
    widths.push_back(l.Widths[k + 1]);
  }
  l.Breaks = std::move(breaks);
  l.Widths = std::move(widths);
  const int editEnd = at + std::max(0, count);
  // Several edits may come before the next scan, so the dirty range grows to cover all of them,
  // its end moved along by this edit. A range 100-110 followed by 5 characters inserted at 50
  // becomes 50-115.
  l.DirtyFrom = l.DirtyFrom < 0 ? at : std::min(l.DirtyFrom, at);
  l.DirtyEnd = l.DirtyEnd < 0 ? editEnd : std::max(l.DirtyEnd > at ? l.DirtyEnd + count : l.DirtyEnd, editEnd);
}

void TSyntMemoPainter::FocusPieces(TLongLine& l, const TFocus& focus, int& first, int& last)
{
  // Finding a piece by x needs current sums. A character index takes precedence over an x range;
  // with neither, the start of the line is used.
  l.MakeSums();
  const int n = int(l.Pieces.size());
  int k0 = 0, k1 = 0;
  if (focus.CharIndex >= 0) {
    k0 = k1 = l.PieceOfChar(std::min(focus.CharIndex, l.Length - 1));
  } else if (focus.X >= 0) {
    k0 = l.PieceOfX(focus.X);
    k1 = l.PieceOfX(focus.X + focus.Width);
  }
  // One piece more on each side: what is built may measure wider or
  // narrower than its estimate.
  first = std::max(0, k0 - 1);
  last = std::min(n - 1, k1 + 1);
}

int TSyntMemoPainter::PaintAnalysisEnd(int line, const QRect& area)
{
  TSyntMemoStrings& lines = FHost.StyleLines();
  // LineStart counts from 1, positions here from 0. LineSpace includes the line break, LineLength
  // does not.
  const int lineEnd = lines.LineStart(line) - 1 + lines.LineSpace(line);
  TLongLine* l = LongLine(line);
  if (!l)
    return lineEnd;
  TFocus focus;
  focus.X = double(FLayout.ScrollPosX()) * DefTextExt().width();
  focus.Width = area.width();
  int first, last;
  FocusPieces(*l, focus, first, last);
  // A long line needs analysis only up to the last piece in view plus one character, and no
  // further than its own end.
  return std::min(lineEnd, l->Start + l->Pieces[size_t(last)].To + 1);
}

void TSyntMemoPainter::BuildLine(int line, bool measuring, TLineData& d, const TFocus& focus)
{
  TSyntMemoStrings& lines = FHost.StyleLines();
  const TPaintOptions& o = FOptions;
  d.Line = line;
  d.Start = lines.LineStart(line) - 1;
  d.Length = lines.LineLength(line);
  d.BreakLength = lines.LineSpace(line) - d.Length;
  d.Segments.clear();
  // With a fixed cell and no wrapping, widths do not depend on fonts, so measuring leaves them out
  // and segments carry a null Font. Painting never takes this path.
  const bool fastPath = measuring && FFixed && !o.WordWrap;
  TStyleSources sources = AllStyleSources;
  // Selection and line highlight are left out of measuring, so that a change of either does not
  // enter the measured sizes.
  if (measuring)
    sources &= ~TStyleSources(ssSelection | ssLineHighlight);
  FComposer.BeginLine(line, sources, d.Context);

  TLongLine* l = LongLine(line);
  // Asking for the line info may measure the line. That does not come back here, since MeasureLine
  // hands a long line that wraps to MeasureLongWrapped, which builds nothing.
  const TLineInfo* wrapped =
    l && WrapLimit(o, FHost.PaintTextArea().width()) != INT_MAX ? &FLayout.GetLineInfo(line) : nullptr;
  if (wrapped && wrapped->SubLineCount() > 1) {
    // Wrapped: the sub-lines in view, whole; their x count from the
    // window's start, which is all a sub-line's drawing and hit tests use.
    const int count = wrapped->SubLineCount();
    int sub = focus.SubLine;
    if (sub < 0)
      sub = wrapped->SubLineOf(std::clamp(focus.CharIndex, 0, d.Length));
    sub = std::clamp(sub, 0, count - 1);
    // At least one sub-line is built, even when the focus asks for none.
    const int lastSub = std::min(count - 1, sub + std::max(0, focus.SubLines - 1));
    const int from = wrapped->SubLineStart(sub);
    const int to = lastSub + 1 < count ? wrapped->SubLineStart(lastSub + 1) : d.Length;
    d.Base = from;
    d.Span = to - from;
    // The text reaches one character beyond the window on both sides, since tests for lone
    // surrogates and for zero-width tabs look at the neighbours.
    d.TextBase = from > 0 ? from - 1 : 0;
    d.Text = lines.SubText(d.Start + 1 + d.TextBase, std::min(d.Length, to + 1) - d.TextBase);
    BuildRange(d, sources, fastPath, from, to, 0, from);
    // The end of the line is known only when the window reaches it.
    d.EndX = to == d.Length ? d.XW[size_t(d.Span)] : 0;
    d.EndColumn = to == d.Length ? d.ColumnW[size_t(d.Span)] : 0;
  } else if (l) {
    int first, last;
    FocusPieces(*l, focus, first, last);
    const int from = l->Pieces[size_t(first)].From;
    const int to = l->Pieces[size_t(last)].To;
    d.Base = from;
    d.Span = to - from;
    d.TextBase = from > 0 ? from - 1 : 0;
    d.Text = lines.SubText(d.Start + 1 + d.TextBase, std::min(d.Length, to + 1) - d.TextBase);
    BuildRange(d, sources, fastPath, from, to, l->X0[size_t(first)], l->Column0[size_t(first)]);
    // What the built pieces measured replaces their estimates; the
    // window's own start stays where it was.
    for (int k = first; k <= last; ++k) {
      TLongLine::TPiece& p = l->Pieces[size_t(k)];
      // Offsets into the window's tables, which start at from. The widths are differences, so the
      // estimated x at which the window starts does not matter.
      const size_t a = size_t(p.From - from), b = size_t(p.To - from);
      p.Width = d.XW[b] - d.XW[a];
      p.Columns = d.ColumnW[b] - d.ColumnW[a];
      p.MeasuredAt = d.ColumnW[a];
      // Chars() is indexed by the character's place in the line, not in the window.
      p.HasTab = std::find(d.Chars() + p.From, d.Chars() + p.To, u'\t') != d.Chars() + p.To;
      p.Height = 0;
      for (const TSegment& s : d.Segments)
        if (s.Font && s.To > p.From && s.From < p.To)
          p.Height = std::max(p.Height, s.Font->Height);
    }
    l->Sums = false;
    l->MakeSums();
    d.EndX = l->X0.back();
    d.EndColumn = l->Column0.back();
  } else {
    d.Base = d.TextBase = 0;
    d.Span = d.Length;
    d.Text = lines.SubText(d.Start + 1, d.Length);
    BuildRange(d, sources, fastPath, 0, d.Length, 0, 0);
    d.EndX = d.XW[size_t(d.Span)];
    d.EndColumn = d.ColumnW[size_t(d.Span)];
  }
  // The line end's own style; whether the space after it shows as
  // selected is decided where it is filled.
  int endNext = INT_MAX;
  TLineStyleContext endContext = d.Context;
  // An empty selection, so that the end style never carries the selection's colours; PaintLineEnd
  // applies them itself.
  endContext.SelFrom = endContext.SelTo = 0;
  FComposer.Compose(endContext, d.Start + d.Length, sources, fastPath, d.EndStyle, endNext);
  d.EndFont = fastPath ? nullptr : &FFonts.Get(d.EndStyle.Canvas.Font);
}

void TSyntMemoPainter::BuildRange(TLineData& d, TStyleSources sources, bool fastPath, int from, int to, double x,
                                  int column)
{
  const TPaintOptions& o = FOptions;
  const QSize cell = DefTextExt();
  int pos = d.Start + from;
  const int end = d.Start + to;
  while (pos < end) {
    TSegment s;
    int next = INT_MAX;
    FComposer.Compose(d.Context, pos, sources, fastPath, s.Style, next);
    s.From = pos - d.Start;
    // At least one character per turn, so the loop ends even if the composer answers a change at
    // or before pos.
    s.To = std::clamp(next, pos + 1, end) - d.Start;
    if (!fastPath) {
      s.To = EscapeRunEnd([&d](int i) { return d.Char(i).unicode(); }, s.From, s.To, d.Length);
      s.Font = &FFonts.Get(s.Style.Canvas.Font);
    }
    // On the fast path only the hidden state matters to the widths, so neighbours that agree in it
    // become one segment.
    if (!d.Segments.empty() && fastPath && d.Segments.back().Style.Hidden == s.Style.Hidden)
      d.Segments.back().To = s.To;
    else
      d.Segments.push_back(std::move(s));
    pos = d.Start + d.Segments.back().To;
  }

  std::vector<IEmbeddedObjectSource::TSlot>& placed = FSlots;
  ObjectSlotsOf(d, from, to, placed);
  size_t slot = 0;
  const bool showHidden = FNonPrinted->Visible();
  // One entry more than there are characters: the last holds the x and the column behind the
  // range.
  d.XW.assign(size_t(to - from) + 1, 0.0);
  d.ColumnW.assign(size_t(to - from) + 1, 0);
  d.HiddenW.assign(size_t(to - from), false);
  d.AnyVisible = false;
  const char16_t* text = d.Chars();
  const auto charAt = [text](int i) { return text[i]; };
  for (const TSegment& s : d.Segments) {
    const bool hidden = s.Style.Hidden && !showHidden;
    const qreal space = s.Font ? s.Font->SpaceWidth : cell.width();
    for (int i = s.From; i < s.To; ++i) {
      const size_t k = size_t(i - from);
      // Objects in front of the line's first character stand in the
      // line's offset (SubLineOffset), not in its advances.
      for (; slot < placed.size() && placed[slot].Pos <= d.Start + i; ++slot)
        if (placed[slot].Pos > d.Start)
          x += placed[slot].Width;
      d.XW[k] = x;
      d.ColumnW[k] = column;
      const char16_t c = text[i];
      int columns = 1;
      if (c == u'\t') {
        // A zero-width tab is possible only right after a character that is neither a tab nor a
        // line break. With column 3 and the next stop at 8, a tab spans 5 columns and 5 space
        // widths.
        const bool zero = o.AllowZeroTab && i > 0 && text[i - 1] != u'\t' && !IsLineBreakChar(text[i - 1]);
        columns = std::max(0, FHost.NextTabStop(column, zero) - column);
      }
      column += columns;
      // Hidden characters count as columns but take no width, so the next x equals theirs.
      d.HiddenW[k] = hidden;
      if (hidden)
        continue;
      d.AnyVisible = true;
      if (o.CorrectNonPrinted && c >= 28 && c <= 31)
        continue;
      // The order of these tests matters. A lone half must be recognized before the low-surrogate
      // test, which gives the second half of a proper pair no width because the first half already
      // took that of the whole pair. In fixed-pitch mode a pair takes one cell.
      if (c == u'\t')
        x += columns * space;
      else if (IsLoneSurrogate(charAt, i, d.Length))
        x += EscapeAdvance(s.Font, c, cell.width());
      else if (QChar::isLowSurrogate(c))
        continue;
      else if (FFixed)
        x += cell.width();
      else if (QChar::isHighSurrogate(c) && i + 1 < d.Length)
        x += s.Font->IntMetrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(text + i), 2));
      else
        x += s.Font->Advance(c);
    }
  }
  // Objects at the line's end come after its last character and widen the line.
  for (; slot < placed.size(); ++slot)
    x += placed[slot].Width;
  d.XW[size_t(to - from)] = x;
  d.ColumnW[size_t(to - from)] = column;
}

void TSyntMemoPainter::ObjectSlotsOf(const TLineData& d, int from, int to,
                                     std::vector<IEmbeddedObjectSource::TSlot>& placed)
{
  placed.clear();
  IEmbeddedObjectSource* objects = FHost.EmbeddedObjects();
  if (!objects)
    return;
  // Objects at a window's end belong to the next window, except at the
  // line's end.
  const int last = to == d.Length ? d.Start + to : d.Start + to - 1;
  // Objects are as high as the text of the control's own font.
  FObjectLineHeight = std::max(1, int(std::lround(FFonts.Get(FHost.BaseFont()).Height)));
  // An empty window that is not at the line's end has last below its start and asks for nothing.
  if (last >= d.Start + from)
    objects->ObjectSlots(d.Start + from, last, FObjectLineHeight, placed);
}

// Each object fills the room in front of its character, centred on the
// sub-line.
void TSyntMemoPainter::PaintObjects(QPainter& p, const TLineData& d, int from, int to, qreal x0, int top, int height)
{
  IEmbeddedObjectSource* objects = FHost.EmbeddedObjects();
  if (!objects)
    return;
  std::vector<IEmbeddedObjectSource::TSlot>& placed = FSlots;
  ObjectSlotsOf(d, from, to, placed);
  const int lineHeight = FObjectLineHeight;
  for (const IEmbeddedObjectSource::TSlot& s : placed) {
    const int at = s.Pos - d.Start;
    // X(at) already includes the room in front of the character, so its left edge is the right
    // edge of the last object. With widths 10 and 20 in front of x = 100, the first object takes
    // 70-80 and the second 80-100.
    qreal right = x0 + d.X(at) - d.X(from);
    // Several objects at one position stand side by side, the last one
    // nearest to the character.
    for (const IEmbeddedObjectSource::TSlot& after : placed)
      if (after.Pos == s.Pos && after.Index > s.Index)
        right -= after.Width;
    const QRect rect(int(std::lround(right)) - s.Width, top + (height - lineHeight) / 2, s.Width, lineHeight);
    objects->PaintObject(s.Index, p, rect);
  }
}

namespace {

// Breaks a line of length characters into sub-lines no wider than limit,
// from a sub-line that starts at start: charAt(i) reads character i and
// advance(i) gives its width; each break goes to onBreak(index, position,
// width of the sub-line it ends), which answers false to stop there.
// The state after a break depends on its position alone, so a scan that
// meets an earlier scan's break goes on as that one did.
struct TWrapResult
{
  int Breaks = 0;
  double LastWidth = 0;
  bool Stopped = false;
};

template <class CharAt, class Advance, class OnBreak>
TWrapResult WrapBreaks(int start, int length, int limit, bool atSpace, CharAt charAt, Advance advance, OnBreak onBreak)
{
  TWrapResult result;
  // With a limit of 10 and each character 1 wide, "hello world foo" gets its last candidate at 6,
  // behind the first space. At i = 10 the width is 11, so the line breaks at 6: the first sub-line
  // is 11 - 5 = 6 wide and the next goes on with the 5 characters 6 to 10. It takes the rest,
  // ending 9 wide.
  int subStart = start;
  int candidate = -1;
  // The first character at or after a break that is no word character,
  // found once rather than at every break.
  int nonWord = -1;
  const auto restOfLineIsWord = [&](int at) {
    // The place found serves later breaks in front of it, so the scan for it passes over the line
    // only once.
    if (nonWord < at) {
      nonWord = at;
      while (nonWord < length && IsWordChar(charAt(nonWord)))
        ++nonWord;
    }
    return nonWord >= length;
  };
  bool allWord = start == 0 || restOfLineIsWord(start);
  // Width of [subStart, i + 1) once character i is counted.
  double width = 0;
  const auto breakAt = [&](int at, int i) {
    // Each break moves forward by at least one character, so no sub-line is empty.
    if (at <= subStart)
      at = subStart + 1;
    // The characters from the break up to i were already counted and belong to the next sub-line,
    // so their width is taken off this one.
    double tail = 0;
    for (int k = at; k <= i; ++k)
      tail += advance(k);
    if (!onBreak(result.Breaks++, at, width - tail))
      return false;
    subStart = at;
    candidate = -1;
    allWord = restOfLineIsWord(at);
    width = tail;
    return true;
  };
  for (int i = start; i < length; ++i) {
    const char16_t c = charAt(i);
    width += advance(i);
    const bool space = c == u' ' || c == u'\t';
    bool go = true;
    if (space) {
      // A line may break behind white space. The space itself never overflows into a new sub-line;
      // it hangs past the limit until another character follows.
      candidate = i + 1;
      allWord = false;
      // In this mode a full sub-line also ends at the last of a row of blanks, even if it fits the
      // limit exactly.
      if (atSpace && width >= limit && i + 1 < length && charAt(i + 1) != u' ' && charAt(i + 1) != u'\t')
        go = breakAt(i + 1, i);
    } else {
      if (!atSpace && i > subStart) {
        const char16_t prev = charAt(i - 1);
        // Away from blanks, a break may stand on either side of a non-word character, or anywhere
        // while allWord holds.
        if (!IsWordChar(prev) || !IsWordChar(c) || allWord)
          candidate = i;
      }
      if (width > limit && i > subStart) {
        // The last candidate is used if there is one. Without any, the sub-line is cut at this
        // character, except when breaking at spaces only, where a long word runs past the limit.
        if (candidate > subStart)
          go = breakAt(candidate, i);
        else if (!atSpace)
          go = breakAt(i, i);
      }
      if (!IsWordChar(c))
        allWord = false;
    }
    if (!go) {
      result.Stopped = true;
      return result;
    }
  }
  result.LastWidth = width;
  return result;
}

} // namespace

// Breaks the line into sub-lines no wider than limit.
void TSyntMemoPainter::WrapLine(TLineData& d, TLineInfo& info, int limit)
{
  Q_ASSERT(d.Whole());
  const char16_t* text = d.Chars();
  const TWrapResult r = WrapBreaks(
    0, d.Length, limit, FOptions.WordWrapAtSpace, [text](int i) { return text[i]; },
    [&d](int i) { return d.X(i + 1) - d.X(i); },
    [&info](int index, int pos, double) {
      // Only breaks that differ are written into the info.
      if (info.WordBreak(index) != pos)
        info.SetWordBreak(index, pos);
      return true;
    });
  // Breaks left from an earlier measurement with more sub-lines go.
  info.TruncateBreaks(r.Breaks);
}

void TSyntMemoPainter::MeasureLongWrapped(TLongLine& l, TLineInfo& info, int limit)
{
  const TPaintOptions& o = FOptions;
  const TTextView text = FHost.StyleLines().TextView();
  const QSize cell = DefTextExt();
  const TFontCache::TEntry& font = FFonts.Get(FHost.BaseFont());
  // One width for all tabs, taken from the first tab stop; it makes a character's advance
  // independent of its column, so old breaks remain comparable after an edit.
  const int tab = std::max(0, FHost.NextTabStop(0, false)) * font.SpaceWidth;
  // Widths of the default font, without composing styles: a long line is
  // broken in one pass over its characters, and after an edit again only
  // from the sub-line before it until the breaks meet the old ones.
  const auto charAt = [&](int i) { return text.At(l.Start + i); };
  const auto advance = [&](int i) -> double {
    const char16_t c = charAt(i);
    if (c == u'\t')
      return tab;
    if (IsLoneSurrogate(charAt, i, l.Length))
      return EscapeAdvance(FFixed ? nullptr : &font, c, cell.width());
    if ((o.CorrectNonPrinted && c >= 28 && c <= 31) || QChar::isLowSurrogate(c))
      return 0;
    return FFixed ? cell.width() : font.Advance(c);
  };
  // After an edit the old breaks can be built upon only if limit and break mode are unchanged. If
  // nothing is dirty either, the scan is skipped and only the sizes are handed over.
  const bool again = l.WrapLimit == limit && l.WrapAtSpace == o.WordWrapAtSpace && l.DirtyFrom >= 0;
  if (l.WrapLimit != limit || l.WrapAtSpace != o.WordWrapAtSpace || again) {
    // Old breaks after the edit, which a new scan may meet.
    std::vector<int> oldBreaks, oldWidths;
    int first = 0;
    if (again) {
      // With breaks at 100, 200, 300, 400 and 500 and an edit at 350, the lookup gives index 3, so
      // first is 1: the break at 100 stays and the scan starts there again.
      const auto it = std::lower_bound(l.Breaks.begin(), l.Breaks.end(), l.DirtyFrom);
      // The sub-line before the edit may take back what the edit made room for.
      first = std::max(0, int(it - l.Breaks.begin()) - 2);
      oldBreaks.assign(l.Breaks.begin() + first, l.Breaks.end());
      oldWidths.assign(l.Widths.begin() + first, l.Widths.end());
      l.Breaks.resize(size_t(first));
      l.Widths.resize(size_t(first));
    } else {
      l.Breaks.clear();
      l.Widths.clear();
    }
    const int start = first > 0 ? l.Breaks.back() : 0;
    // Breaks up to the end of the edit may fall together with old ones by chance while the text
    // behind them differs, so only later ones may end the scan.
    const int settled = l.DirtyEnd;
    size_t k = 0;
    int met = -1;
    const TWrapResult r = WrapBreaks(start, l.Length, limit, o.WordWrapAtSpace, charAt, advance,
                                     [&](int, int pos, double width) {
                                       l.Breaks.push_back(pos);
                                       l.Widths.push_back(int(std::ceil(width)));
                                       if (!again || pos <= settled)
                                         return true;
                                       // New and old breaks both ascend, so k only moves forward
                                       // and the comparison stays one pass.
                                       while (k < oldBreaks.size() && oldBreaks[k] < pos)
                                         ++k;
                                       if (k < oldBreaks.size() && oldBreaks[k] == pos) {
                                         met = int(k);
                                         return false;
                                       }
                                       return true;
                                     });
    if (met >= 0) {
      // From the common break on the old results hold. It was pushed by the scan itself, so the
      // old lists are taken from the entry after it; the width at met + 1 is that of the sub-line
      // that starts there.
      l.Breaks.insert(l.Breaks.end(), oldBreaks.begin() + met + 1, oldBreaks.end());
      l.Widths.insert(l.Widths.end(), oldWidths.begin() + met + 1, oldWidths.end());
    } else {
      l.Widths.push_back(int(std::ceil(r.LastWidth)));
    }
    l.WrapLimit = limit;
    l.WrapAtSpace = o.WordWrapAtSpace;
    l.DirtyFrom = l.DirtyEnd = -1;
  }
  Q_ASSERT(l.Widths.size() == l.Breaks.size() + 1);
  const int count = int(l.Breaks.size()) + 1;
  for (int sub = 0; sub + 1 < count; ++sub)
    if (info.WordBreak(sub) != l.Breaks[size_t(sub)])
      info.SetWordBreak(sub, l.Breaks[size_t(sub)]);
  info.TruncateBreaks(count - 1);
  info.Hidden = false;
  for (int sub = 0; sub < count; ++sub) {
    // With a cell of 16, spacing 2 and 1 pixel before and after, the first sub-line is 19 high, a
    // middle one 18 and the last 19.
    int h = cell.height() + FLayout.LineSpacing();
    if (sub == 0)
      h += FLayout.LineSpacingBefore();
    if (sub == count - 1)
      h += FLayout.LineSpacingAfter();
    info.SetHeight(sub, std::max(0, h));
    info.SetWidth(sub, l.Widths[size_t(sub)]);
  }
}

void TSyntMemoPainter::MeasureLine(int line, TLineInfo& info)
{
  Refresh();
  const TPaintOptions& o = FOptions;
  TSyntMemoStrings& lines = FHost.StyleLines();
  const QSize cell = DefTextExt();
  if (TLongLine* l = LongLine(line)) {
    if (const int limit = WrapLimit(o, FHost.PaintTextArea().width()); limit != INT_MAX) {
      MeasureLongWrapped(*l, info, limit);
      return;
    }
    // A long line is measured from its pieces, without composing it: one
    // sub-line as high as its tallest piece built so far.
    l->MakeSums();
    // Pieces not built yet have no known height, so the cell is the least; the line may grow once
    // taller pieces are painted.
    qreal content = cell.height();
    if (!o.FixedLineHeight)
      for (const TLongLine::TPiece& p : l->Pieces)
        content = std::max(content, p.Height);
    info.TruncateBreaks(0);
    info.Hidden = false;
    const int h = int(std::lround(content)) + FLayout.LineSpacing() + FLayout.LineSpacingBefore()
                  + FLayout.LineSpacingAfter();
    info.SetHeight(0, std::max(0, h));
    info.SetWidth(0, int(std::ceil(l->X0.back())));
    return;
  }
  const int lineEnd = lines.LineStart(line) - 1 + lines.LineSpace(line);
  // Composing reads the analysis, so it has to come first. If time runs out, the line is measured
  // with the results there are and the cut is noted for Paint to report.
  if (!AnalyzeWithin(lineEnd, MeasureDeadline()))
    FAnalysisCut = true;
  FHost.ProvidersPrepareUpTo(lineEnd);

  TLineData& d = *FData;
  BuildLine(line, true, d, TFocus());
  const QRect area = FHost.PaintTextArea();
  const int limit = WrapLimit(o, area.width());
  // Drops breaks left from a time when the line was wrapped.
  if (limit == INT_MAX)
    info.TruncateBreaks(0);
  else
    WrapLine(d, info, limit);

  const int count = info.SubLineCount();
  info.Hidden = false;
  // An empty line is hidden by the style at its end, a line with text only if none of its
  // characters shows. Showing non-printed characters brings both back.
  if (d.Length == 0 && d.EndStyle.Hidden && !FNonPrinted->Visible())
    info.Hidden = true;
  else if (d.Length > 0 && !d.AnyVisible)
    info.Hidden = true;
  for (int sub = 0; sub < count; ++sub) {
    const int from = info.SubLineStart(sub);
    const int to = sub + 1 < count ? info.SubLineStart(sub + 1) : d.Length;
    double content = 0;
    // Fast-path segments have no font, so the cell gives the height; with fonts, the tallest
    // visible segment that overlaps the sub-line does.
    if (o.FixedLineHeight || (FFixed && d.Segments.empty() == false && !d.Segments.front().Font))
      content = cell.height();
    else if (from >= to)
      content = d.EndFont ? d.EndFont->Height : cell.height();
    else
      for (const TSegment& s : d.Segments)
        if (s.To > from && s.From < to && !(s.Style.Hidden && !FNonPrinted->Visible()))
          content = std::max(content, s.Font ? s.Font->Height : qreal(cell.height()));
    if (o.FixedLineHeight)
      content = cell.height();
    if (d.Length == 0 && FFixed && !d.EndFont)
      content = cell.height();
    int h = int(std::lround(content)) + FLayout.LineSpacing();
    if (sub == 0)
      h += FLayout.LineSpacingBefore();
    if (sub == count - 1)
      h += FLayout.LineSpacingAfter();
    info.SetHeight(sub, std::max(0, h));
    // Rounded up, so that the reported width is never below the text's.
    info.SetWidth(sub, int(std::ceil(d.X(to) - d.X(from))));
  }
}

qreal TSyntMemoPainter::SubLineOffset(const TLineData& d, const TLineInfo& info, int sub, int areaWidth) const
{
  const TPaintOptions& o = FOptions;
  const int from = info.SubLineStart(sub);
  // Objects in front of the sub-line's first character stand at its start.
  const double lead = LeadingObjectsWidth(d, from);
  if (o.Alignment == taLeftJustify)
    return lead;
  const int to = sub + 1 < info.SubLineCount() ? info.SubLineStart(sub + 1) : d.Length;
  const double w = d.X(to) - d.X(from) + lead;
  // A sub-line wider than the area has negative room and starts at the left edge. With an area of
  // 500, a margin of 4 and a width of 100, room is 396: right alignment shifts by 396, centring by
  // 198.
  const double room = areaWidth - FTextMargin - w;
  return lead + (o.Alignment == taRightJustify ? std::max(0.0, room) : std::max(0.0, room / 2));
}

double TSyntMemoPainter::LeadingObjectsWidth(const TLineData& d, int from) const
{
  IEmbeddedObjectSource* objects = FHost.EmbeddedObjects();
  if (!objects)
    return 0;
  std::vector<IEmbeddedObjectSource::TSlot> placed;
  objects->ObjectSlots(d.Start + from, d.Start + from, FObjectLineHeight, placed);
  double width = 0;
  for (const IEmbeddedObjectSource::TSlot& s : placed)
    width += s.Width;
  return width;
}

bool TSyntMemoPainter::RunGlyphs(const TLineData& d, const TSegment& s, int from, int to, QString& text,
                                 QList<quint32>& glyphs, QList<QPointF>& positions) const
{
  const TPaintOptions& o = FOptions;
  const TFontCache::TEntry& font = *s.Font;
  text.clear();
  glyphs.clear();
  positions.clear();
  // Becomes false as soon as one character cannot be drawn as a single glyph at its own place;
  // text is filled in either way, for the layout that takes over then.
  bool placeable = true;
  const double origin = d.X(from);
  for (int i = from; i < to; ++i) {
    const QChar c = d.Char(i);
    if (d.Hidden(i))
      continue;
    const double x = d.X(i) - origin;
    if (c == u'\t') {
      // A tab becomes as many spaces as it spans columns, so that underlines and the text fallback
      // cover its width.
      const int spaces = d.Column(i + 1) - d.Column(i);
      for (int k = 0; k < spaces; ++k) {
        text.append(QLatin1Char(' '));
        glyphs.append(font.AsciiGlyph[' ']);
        positions.append(QPointF(x + k * font.SpaceWidth, 0));
      }
      continue;
    }
    if (o.CorrectNonPrinted && c.unicode() >= 28 && c.unicode() <= 31)
      continue;
    // Case is changed for display only, one character at a time, so indexes keep matching the
    // text. The editor-wide setting comes first, then the entries of the styles in their order.
    QChar shown = c;
    if (o.CharCase == ecUpperCase)
      shown = shown.toUpper();
    else if (o.CharCase == ecLowerCase)
      shown = shown.toLower();
    for (const TStyleEntry& e : s.Style.CaseEntries) {
      switch (e.Style->ChangeCase()) {
      case ccUpper: shown = shown.toUpper(); break;
      case ccLower: shown = shown.toLower(); break;
      case ccToggle: shown = shown.isUpper() ? shown.toLower() : shown.toUpper(); break;
      case ccTitle:
        // Only the first character of the entry's range is raised, and only when the run begins
        // there.
        if (i == from && d.Start + from == e.StartPos)
          shown = shown.toUpper();
        break;
      default: break;
      }
    }
    text.append(shown);
    // Halves of a pair and characters from U+0590 on, where Hebrew begins, are left to text
    // layout, as scripts there may need shaping or right-to-left order.
    const quint32 glyph = shown.isSurrogate() ? 0 : font.Glyph(shown.unicode());
    if (glyph == 0 || shown.unicode() >= 0x0590)
      placeable = false;
    glyphs.append(glyph);
    positions.append(QPointF(x, 0));
  }
  return placeable;
}

namespace paint_detail {

// On and off lengths of the dashed line kinds, in pixels.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
// Lengths alternate, starting with one that is drawn: 9 on, 6 off, 3 on, 6 off, with a period of
// 24.
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

std::span<const int> BorderPattern(TBorderLineType type)
{
  // An empty pattern means a solid line to FillLine.
  switch (type) {
  case blDash: return kDash;
  case blDot: return kDot;
  case blDashDot: return kDashDot;
  case blDashDotDot: return kDashDotDot;
  default: return {};
  }
}

std::span<const int> PenPattern(TPenStyle style)
{
  switch (style) {
  case psDash: return kDash;
  case psDot: return kDot;
  case psDashDot: return kDashDot;
  case psDashDotDot: return kDashDotDot;
  default: return {};
  }
}

// The raster operation of a pen mode: the pen's colour combined with the
// pixels below.
QPainter::CompositionMode CompositionOf(TPenMode mode)
{
  switch (mode) {
  case pmNot: return QPainter::RasterOp_NotDestination;
  case pmNotCopy: return QPainter::RasterOp_NotSource;
  case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
  case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
  case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
  case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
  case pmMerge: return QPainter::RasterOp_SourceOrDestination;
  case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
  case pmMask: return QPainter::RasterOp_SourceAndDestination;
  case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
  case pmXor: return QPainter::RasterOp_SourceXorDestination;
  case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
  default: return QPainter::CompositionMode_SourceOver;
  }
}

// Whether the pixel at coordinate c of a line lies on a dash. The phase
// is taken from the absolute coordinate, so that a line drawn in pieces
// (run by run, line by line) keeps one pattern.
bool OnDash(std::span<const int> pattern, int c)
{
  int period = 0;
  for (int n : pattern)
    period += n;
  // The remainder is made non-negative, since coordinates left of the origin occur when scrolled.
  // With the dot pattern, c = -1 gives 5 in a period of 6, which falls into the gap.
  int at = ((c % period) + period) % period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (at < pattern[i])
      return i % 2 == 0;
    at -= pattern[i];
  }
  return false;
}

// A line thickness pixels thick from (x, y) along length pixels, to the
// right (horizontal) or downwards, solid or with its dashes.
void FillLine(QPainter& p, const QColor& color, bool horizontal, int x, int y, int length, int thickness,
              std::span<const int> pattern)
{
  const auto fill = [&](int from, int count) {
    if (horizontal)
      p.fillRect(from, y, count, thickness, color);
    else
      p.fillRect(x, from, thickness, count, color);
  };
  const int start = horizontal ? x : y;
  if (pattern.empty()) {
    if (length > 0)
      fill(start, length);
    return;
  }
  for (int c = start; c < start + length;) {
    // Pixels of equal state are gathered, so each dash is one rectangle rather than single pixels.
    int run = 0;
    const bool on = OnDash(pattern, c);
    while (c + run < start + length && OnDash(pattern, c + run) == on)
      ++run;
    if (on)
      fill(c, run);
    c += run;
  }
}

} // namespace paint_detail

using namespace paint_detail;

void DrawStyleBorder(QPainter& p, TBorderLineType type, const QColor& color, const QRect& rect,
                     TSyntaxFormat::TBorderSide side)
{
  using enum TSyntaxFormat::TBorderSide;
  if (type == blNone || rect.isEmpty())
    return;
  const bool horizontal = side == bsTop || side == bsBottom;
  const int length = horizontal ? rect.width() : rect.height();
  const int along = horizontal ? rect.left() : rect.top();
  // The coordinate of the line's outer edge and the way into the rectangle.
  const int edge = side == bsTop ? rect.top() : side == bsBottom ? rect.bottom() : side == bsLeft ? rect.left() : rect.right();
  const int inward = side == bsTop || side == bsLeft ? 1 : -1;
  const auto at = [&](int depth, int thickness) {
    // The first pixel of a band thickness deep, depth pixels inside.
    return inward > 0 ? edge + depth : edge - depth - thickness + 1;
  };
  const auto band = [&](int depth, int thickness, std::span<const int> pattern) {
    const int c = at(depth, thickness);
    if (horizontal)
      FillLine(p, color, true, along, c, length, thickness, pattern);
    else
      FillLine(p, color, false, c, along, length, thickness, pattern);
  };
  switch (type) {
  case blSolid2: band(0, 2, {}); break;
  case blSolid3: band(0, 3, {}); break;
  case blDouble:
    // Two lines of one pixel with one pixel of gap between them.
    band(0, 1, {});
    band(2, 1, {});
    break;
  case blWavyLine: {
    // A zig-zag of period 4 between the edge and 2 pixels inside.
    static constexpr int kWave[] = {0, 1, 2, 1};
    for (int i = 0; i < length; ++i) {
      const int c = along + i;
      // Taken from the absolute coordinate, as in OnDash, so the wave goes on unbroken from run to
      // run.
      const int depth = kWave[((c % 4) + 4) % 4];
      if (horizontal)
        p.fillRect(c, at(depth, 1), 1, 1, color);
      else
        p.fillRect(at(depth, 1), c, 1, 1, color);
    }
    break;
  }
  default: band(0, 1, BorderPattern(type)); break;
  }
}

// Paint lays the background over the whole text area beforehand in these cases.
bool TSyntMemoPainter::PreFilled() const { return !FBackGround->IsPlain() || FOptions.DoubleBuffered; }

bool TSyntMemoPainter::ShowsThrough(TColor color) const
{
  // A fill in the base colour would cover the prepared or transparent background, so it is left
  // out; other colours are painted.
  return (PreFilled() || FOptions.Transparent) && color == FHost.BaseColor();
}

void TSyntMemoPainter::FillBackground(QPainter& p, const QRectF& rect, TColor color, int line)
{
  // The host may draw the background itself, in which case the plain fill is skipped.
  if (ShowsThrough(color) || FHost.DrawBackground(p, rect.toAlignedRect(), line))
    return;
  p.fillRect(rect, QColorOf(color));
}

void TSyntMemoPainter::FillRun(QPainter& p, TLineData& d, const TSegment& s, int from, int to, qreal x, int top,
                               int height)
{
  const TColor brush = s.Style.Canvas.BrushColor;
  // Nothing is recorded for a run without a fill of its own, so the pending rectangle ends in
  // front of it.
  if (ShowsThrough(brush) || brush == clNone)
    return;
  TLineData::TPendingFill& fill = d.Fill;
  const qreal right = x + d.X(to) - d.X(from);
  // Runs that touch and agree in brush and row grow one rectangle, which saves calls and avoids
  // seams at fractional x positions. Anything else first paints what is pending.
  if (!fill.Empty() && fill.Brush == brush && fill.Right == x && fill.Top == top && fill.Height == height) {
    fill.Right = right;
    return;
  }
  fill.Flush(p);
  fill.Brush = brush;
  fill.Color = QColorOf(brush);
  fill.Left = x;
  fill.Right = right;
  fill.Top = top;
  fill.Height = height;
}

void TSyntMemoPainter::TLineData::TPendingFill::Flush(QPainter& p)
{
  if (!Empty())
    p.fillRect(QRectF(Left, Top, Right - Left, Height), Color);
  // Equal edges make the fill empty, so a second flush draws nothing.
  Left = Right = 0;
}

void TSyntMemoPainter::TLineData::TPendingGlyphs::Flush(QPainter& p)
{
  if (Font && !Glyphs.isEmpty()) {
    // The pen has to be set before DrawFontLines too, which takes the line colour from it.
    p.setPen(Color);
    QGlyphRun run;
    run.setRawFont(Font->Raw);
    run.setGlyphIndexes(Glyphs);
    run.setPositions(Positions);
    p.drawGlyphRun(Origin, run);
    DrawFontLines(p, *Font, Origin, Width);
  }
  // A null font marks that no batch is open; the next placeable run then starts one.
  Font = nullptr;
  Width = 0;
  Glyphs.clear();
  Positions.clear();
}

// Underline and strike-out of a glyph run, drawn here: the painter leaves
// them out of glyph runs drawn on a window's backing store.
void TSyntMemoPainter::DrawFontLines(QPainter& p, const TFontCache::TEntry& font, QPointF origin, double width)
{
  if (!font.Font.underline() && !font.Font.strikeOut())
    return;
  // At least one pixel, as a thinner line could vanish at small sizes.
  const qreal thickness = std::max<qreal>(1, font.Metrics.lineWidth());
  const auto line = [&](qreal y) { p.fillRect(QRectF(origin.x(), std::round(y), width, thickness), p.pen().color()); };
  if (font.Font.underline())
    line(origin.y() + font.Metrics.underlinePos());
  if (font.Font.strikeOut())
    line(origin.y() - font.Metrics.strikeOutPos());
}

void TSyntMemoPainter::PaintRun(QPainter& p, TLineData& d, const TSegment& s, int from, int to, qreal x, int top,
                                int height, int sub)
{
  const double w = d.X(to) - d.X(from);
  const QRectF rect(x, top, w, height);
  const bool showHidden = FNonPrinted->Visible() && s.Style.Hidden;
  QString& text = FRunText;
  QList<quint32>& glyphs = FRunGlyphs;
  QList<QPointF>& positions = FRunPositions;
  const bool placeable = RunGlyphs(d, s, from, to, text, glyphs, positions);
  // The text sits in the sub-line's height less the spacing, aligned as
  // the styles ask.
  const TLineInfo& info = *FLayout.CachedLineInfo(d.Line);
  int avail = height - FLayout.LineSpacing();
  int shift = 0;
  if (sub == 0) {
    avail -= FLayout.LineSpacingBefore();
    shift = FLayout.LineSpacingBefore();
  }
  if (sub == info.SubLineCount() - 1)
    avail -= FLayout.LineSpacingAfter();
  // With a height of 20, spacing 2 and 1 pixel before and after on a single sub-line, avail is 16
  // and shift 1. A font 12 high is then centred at top + 1 + 2.
  const qreal fh = s.Font->Height;
  qreal ty = top + shift;
  if (s.Style.VertAlignment == vaCenter)
    ty += (avail - fh) / 2;
  else if (s.Style.VertAlignment == vaBottom)
    ty += avail - fh;
  const auto charAt = [&d](int i) { return d.Char(i).unicode(); };
  if (to == from + 1 && !d.Hidden(from) && IsLoneSurrogate(charAt, from, d.Length)) {
    // Escapes stand in runs of their own (EscapeRunEnd), drawn in the
    // colour of non-printed characters with the advances they measured.
    d.Glyphs.Flush(p);
    p.setFont(s.Font->Font);
    p.setPen(QColorOf(FNonPrinted->Color()));
    qreal cx = x;
    for (QChar e : EscapeText(d.Char(from).unicode())) {
      p.drawText(QPointF(cx, std::round(ty + s.Font->Ascent)), QString(e));
      cx += EscapeCharAdvance(s.Font, e, DefTextExt().width());
    }
  } else if (!text.isEmpty()) {
    const QColor color = QColorOf(showHidden ? FNonPrinted->Color() : s.Style.Canvas.Font.Color());
    const QPointF origin(x, std::round(ty + s.Font->Ascent));
    // Only what is drawn over the glyphs of this run keeps it from
    // joining its neighbours' glyphs: it is then drawn at once.
    const bool joinable = s.Style.BorderEntries.empty() && !FNonPrinted->Visible();
    TLineData::TPendingGlyphs& pending = d.Glyphs;
    if (placeable && s.Font->Raw.isValid()) {
      // A batch goes on only with the same font, colour and baseline and a run that starts exactly
      // where it ends. Otherwise it is drawn and a new one starts here.
      if (!joinable || pending.Font != s.Font || pending.Color != color || pending.Origin.y() != origin.y()
          || pending.Origin.x() + pending.Width != x) {
        pending.Flush(p);
        pending.Font = s.Font;
        pending.Color = color;
        pending.Origin = origin;
      }
      // A batch's first run is taken over as it is (its positions start
      // at the batch's origin); later ones are appended shifted.
      if (pending.Glyphs.isEmpty()) {
        pending.Glyphs.swap(glyphs);
        pending.Positions.swap(positions);
      } else {
        // Positions are relative to the batch's origin. With an origin at 10 and a width of 40, a
        // run at 50 joins, and its glyph at 8 is stored at 48.
        const qreal shift = x - pending.Origin.x();
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
          pending.Glyphs.append(glyphs[k]);
          pending.Positions.append(positions[k] + QPointF(shift, 0));
        }
      }
      pending.Width += w;
      if (!joinable)
        pending.Flush(p);
    } else {
      // Scripts that need shaping, and characters this font lacks (found
      // in a fallback font), go through the platform's text layout.
      pending.Flush(p);
      p.setPen(color);
      p.setFont(s.Font->Font);
      p.drawText(origin, text);
    }
  }
  // Borders of the entries that begin, end or run through here, inside
  // the run's whole-pixel rectangle.
  const QRect box(int(std::lround(x)), top, int(std::lround(x + w)) - int(std::lround(x)), height);
  // A range framed as one box over several lines has its top on its first
  // line, its bottom on its last and its sides on every line; otherwise
  // top and bottom run along it and the sides stand at its ends.
  const int lineStart = d.Start, lineEnd = d.Start + d.Length;
  for (const TStyleEntry& e : s.Style.BorderEntries) {
    const TSyntaxFormat& f = *e.Style;
    const bool oneBox = f.MultiLineBorder();
    const bool firstLine = e.StartPos >= lineStart, lastLine = e.EndPos <= lineEnd;
    if (!oneBox || firstLine)
      DrawStyleBorder(p, f.BorderTypeTop(), QColorOf(f.BorderColorTop()), box, TSyntaxFormat::bsTop);
    if (!oneBox || lastLine)
      DrawStyleBorder(p, f.BorderTypeBottom(), QColorOf(f.BorderColorBottom()), box, TSyntaxFormat::bsBottom);
    if (d.Start + from <= e.StartPos || (oneBox && from == 0))
      DrawStyleBorder(p, f.BorderTypeLeft(), QColorOf(f.BorderColorLeft()), box, TSyntaxFormat::bsLeft);
    if (d.Start + to >= e.EndPos || (oneBox && to == d.Length))
      DrawStyleBorder(p, f.BorderTypeRight(), QColorOf(f.BorderColorRight()), box, TSyntaxFormat::bsRight);
  }
  if (FNonPrinted->Visible()) {
    // The symbols may come from a font of their own but stand on the baseline of the run's font.
    const TFontCache::TEntry& np = FNonPrinted->UseFont() ? FFonts.Get(FNonPrinted->Font()) : *s.Font;
    p.setFont(np.Font);
    p.setPen(QColorOf(FNonPrinted->Color()));
    const QChar spaceSym = TNonPrinted::SymbolOf(FNonPrinted->SpaceChar());
    const QChar tabSym = TNonPrinted::SymbolOf(FNonPrinted->TabChar());
    const qreal base = std::round(ty + s.Font->Ascent);
    for (int i = from; i < to; ++i) {
      const QChar c = d.Char(i);
      const qreal cx = x + d.X(i) - d.X(from);
      // A hidden character or a zero-width tab has no width; the tab's symbol is then left out.
      const qreal cw = d.X(i + 1) - d.X(i);
      if (c == u' ')
        p.drawText(QPointF(cx + (cw - np.Metrics.horizontalAdvance(spaceSym)) / 2, base), QString(spaceSym));
      else if (c == u'\t' && cw > 0)
        p.drawText(QPointF(cx, base), QString(tabSym));
    }
  }
  FHost.DrawTokenEvent(rect.toAlignedRect(), TPoint{from, d.Line}, to - from);
}

void TSyntMemoPainter::PaintLineEnd(QPainter& p, TLineData& d, qreal x, int top, int height)
{
  const TPaintOptions& o = FOptions;
  const QRect area = FHost.PaintTextArea();
  const TLineStyleContext& c = d.Context;
  const qreal right = area.right() + 1;
  const TColor base = d.EndStyle.Canvas.BrushColor;
  const qreal space = d.EndFont ? d.EndFont->SpaceWidth : DefTextExt().width();
  // The selection style goes onto a copy, so that the end style stays as it is for the parts not
  // selected.
  TRunStyle selected = d.EndStyle;
  if (TSyntaxFormat* sel = FComposer.SelectionStyle(FHost.PaintSource() ? FHost.PaintSource()->LexerAt(d.Start + d.Length) : nullptr))
    sel->ApplyTo(selected.Canvas, false);
  const auto fill = [&](qreal from, qreal to, TColor color) {
    if (to > from)
      FillBackground(p, QRectF(from, top, to - from, height), color, d.Line);
  };
  qreal at = x;
  const bool drawSel = FHost.DrawSelection();
  if (drawSel && FHost.IsColumnSelection()) {
    const QRect r = FHost.SelRect();
    // A column selection can reach past the text. With 5 columns in the line, left() 8 and right()
    // 12, 3 spaces are filled in the base colour, then 4 in the selection's, and the rest below in
    // the base colour.
    const int lineColumns = d.Column(d.Length);
    if (d.Line >= r.top() && d.Line <= r.bottom() && r.right() > lineColumns) {
      const qreal selFrom = at + std::max(0, r.left() - lineColumns) * space;
      const qreal selTo = at + (r.right() - lineColumns) * space;
      fill(at, selFrom, base);
      fill(selFrom, selTo, selected.Canvas.BrushColor);
      at = selTo;
    }
  } else if (drawSel && c.SelTo > d.Start + d.Length && c.SelFrom <= d.Start + d.Length
             && !(o.NormalSelToLineEnd && o.PlainSelectMode)) {
    // A selection going on into the next line is shown up to the right edge.
    fill(at, right, selected.Canvas.BrushColor);
    at = right;
  }
  fill(at, right, base);
  if (FNonPrinted->Visible() && d.BreakLength > 0) {
    TSyntMemoStrings& lines = FHost.StyleLines();
    const bool crlfText = lines.LineBreakFormat() == lbWindows || lines.LineBreakFormat() == lbDefault;
    // In a text with two-character breaks, a break of one character is shown with its own symbol.
    const int symbol = d.BreakLength == 1 && crlfText ? FNonPrinted->SoftLineBreakChar() : FNonPrinted->LineBreakChar();
    // EndFont is set here: only the measuring fast path leaves it null.
    const TFontCache::TEntry& np = FNonPrinted->UseFont() ? FFonts.Get(FNonPrinted->Font()) : *d.EndFont;
    p.setFont(np.Font);
    p.setPen(QColorOf(FNonPrinted->Color()));
    const qreal base = top + FLayout.LineSpacingBefore() + std::round((height - FLayout.LineSpacing() - np.Height) / 2 + np.Ascent);
    p.drawText(QPointF(x, base), QString(TNonPrinted::SymbolOf(symbol)));
  }
}

void TSyntMemoPainter::PaintLineText(TLineRoutineArgs& a, TLineData& d)
{
  QPainter& p = *a.Canvas;
  const TLineInfo& info = *a.Info;
  const QRect area = FHost.PaintTextArea();
  const QRect clip = p.clipBoundingRect().toAlignedRect();
  d.Mark = FHost.CollapseMark(d.Line);
  // The text from the collapse mark on is not drawn.
  const int markSub = d.Mark.CharIndex >= 0 ? info.SubLineOf(d.Mark.CharIndex) : INT_MAX;
  int top = a.Rect.top();
  for (int sub = a.FirstSubLine; sub < info.SubLineCount(); ++sub) {
    const int height = info.Height(sub);
    // Sub-lines below the clip need no drawing, and top stays where the drawing ended for the
    // staples.
    if (!clip.isEmpty() && top > clip.bottom())
      break;
    if (sub > markSub) {
      const QRect rest(a.Rect.left(), top, area.right() + 1 - a.Rect.left(), height);
      if (!FHost.DrawBackground(p, rest, d.Line))
        p.fillRect(rest, QColorOf(d.EndStyle.Canvas.BrushColor));
      // Sub-lines behind the collapse mark get their background only, but still take up their
      // height.
      top += height;
      continue;
    }
    const int from = info.SubLineStart(sub);
    // A long line is built only as far as the view reaches.
    if (!d.Covers(from))
      break;
    // The sub-line with the mark ends at the mark; any other at the next break or the line's end.
    const int to = sub == markSub ? d.Mark.CharIndex : sub + 1 < info.SubLineCount() ? info.SubLineStart(sub + 1) : d.Length;
    const qreal offset = SubLineOffset(d, info, sub, area.width());
    const qreal x0 = a.Rect.left() + offset;
    if (offset > 0)
      FillBackground(p, QRectF(a.Rect.left(), top, offset, height), FHost.BaseColor(), d.Line);
    // Backgrounds first, then the text over them, so that no fill cuts
    // into a glyph that reaches past its cell (an italic overhang).
    for (bool fills : {true, false}) {
      // An empty line has no segments, so the loop does nothing and only the line end is filled.
      for (int k = d.SegmentOf(from); k >= 0 && k < int(d.Segments.size()); ++k) {
        const TSegment& s = d.Segments[size_t(k)];
        if (s.From >= to)
          break;
        // Runs end at segment and sub-line edges and after 256 characters.
        for (int r = std::max(s.From, from); r < std::min(s.To, to);) {
          const int rEnd = std::min({s.To, to, r + 256});
          const qreal x = x0 + d.X(r) - d.X(from);
          if (fills)
            FillRun(p, d, s, r, rEnd, x, top, height);
          else
            PaintRun(p, d, s, r, rEnd, x, top, height, sub);
          r = rEnd;
        }
      }
      if (!fills) {
        d.Glyphs.Flush(p);
        break;
      }
      // The pending run fills are painted before the line end, so that nothing of this row is left
      // over for the next one.
      d.Fill.Flush(p);
      const qreal endX = x0 + d.X(to) - d.X(from);
      if (sub == markSub) {
        PaintLineEnd(p, d, endX + CollapseMarkWidth(d), top, height);
      } else if (sub + 1 == info.SubLineCount()) {
        PaintLineEnd(p, d, endX, top, height);
      } else {
        FillBackground(p, QRectF(endX, top, area.right() + 1 - endX, height), d.EndStyle.Canvas.BrushColor, d.Line);
      }
    }
    PaintObjects(p, d, from, to, x0, top, height);
    if (sub == markSub)
      PaintCollapseMark(p, d, x0 + d.X(to) - d.X(from), top, height);
    top += height;
  }
  if (!d.Mark.Header)
    PaintStaples(p, d, a.Rect.left(), a.Rect.top(), top);
  PaintMarkers(p, d, a);
}

void TSyntMemoPainter::LineRoutine(TLineRoutineArgs& a)
{
  Refresh();
  if (a.Mode == lrMeasure) {
    // Measuring fills Info itself and must not go on to the build below, which has its own focus
    // and mode.
    MeasureLine(a.Line, *a.Info);
    return;
  }
  if (a.Mode == lrCollapseMark) {
    a.Hit = CollapseMarkRect(a.Line).contains(a.Point);
    return;
  }
  // One buffer serves all calls, so its contents hold only until the next line is built.
  TLineData& d = *FData;
  const QRect area = FHost.PaintTextArea();
  const int cellWidth = DefTextExt().width();
  // A long line (never wrapped) is built where the call looks.
  TFocus focus;
  if (a.Mode == lrCharToPoint) {
    focus.CharIndex = std::max(0, a.CharIndex);
  } else if (a.Mode == lrPointToChar) {
    focus.X = std::max(0, a.Point.x() - a.Rect.left());
    // The sub-line under the point.
    focus.SubLine = a.FirstSubLine;
    // Walks down the sub-lines to the one under the point; a point below the last one counts as in
    // the last.
    for (int top = a.Rect.top(); focus.SubLine + 1 < a.Info->SubLineCount() && a.Point.y() >= top + a.Info->Height(focus.SubLine);)
      top += a.Info->Height(focus.SubLine++);
  } else if (a.Mode == lrPaint) {
    focus.X = std::max(0, area.left() - a.Rect.left());
    focus.Width = area.width();
    focus.SubLine = a.FirstSubLine;
    // Two rows more than fit, for those cut off at the top and at the bottom: 100 pixels at 16 per
    // row give 6 + 2 = 8.
    focus.SubLines = area.height() / std::max(1, FLayout.DefaultLineHeight()) + 2;
  }
  BuildLine(a.Line, a.Mode != lrPaint, d, focus);
  const TLineInfo& info = *a.Info;
  switch (a.Mode) {
  case lrPaint:
    PaintLineText(a, d);
    return;
  case lrPointToChar: {
    int top = a.Rect.top();
    int sub = a.FirstSubLine;
    while (sub + 1 < info.SubLineCount() && a.Point.y() >= top + info.Height(sub)) {
      top += info.Height(sub);
      ++sub;
    }
    const int from = info.SubLineStart(sub);
    const bool last = sub + 1 == info.SubLineCount();
    const int to = last ? d.Length : info.SubLineStart(sub + 1);
    const double x = a.Point.x() - a.Rect.left() - SubLineOffset(d, info, sub, area.width());
    a.SubLine = sub;
    a.Hit = false;
    // Only built characters have an x of their own, so the search stays within the window.
    const int windowEnd = std::min(to, d.Base + d.Span);
    for (int i = std::max(from, d.Base); i < windowEnd; ++i) {
      const double left = d.X(i) - d.X(from);
      const double width = d.X(i + 1) - d.X(i);
      // The left half of a character belongs to the position in front of it, the right half to the
      // one after. With characters 8 wide, x = 11 gives index 1 and x = 13 gives 2.
      if (x < left + width / 2) {
        a.CharIndex = i;
        a.Hit = true;
        return;
      }
    }
    // Behind the last sub-line the index goes on in cells past the line's length: with the end at
    // 40 and a cell of 8, x = 61 adds 3. On an earlier sub-line the last character is answered,
    // because the index after it already belongs to the next sub-line.
    const double end = d.X(to) - d.X(from);
    if (windowEnd < to) {
      a.CharIndex = windowEnd;
      a.Hit = true;
    } else if (last)
      a.CharIndex = d.Length + std::max(0, int(std::lround((x - end) / std::max(1, cellWidth))));
    else
      a.CharIndex = to - 1 > from ? to - 1 : to;
    return;
  }
  case lrCharToPoint: {
    const int index = std::max(0, a.CharIndex);
    const int sub = std::max(0, std::min(info.SubLineOf(std::min(index, d.Length)), info.SubLineCount() - 1));
    int top = a.Rect.top();
    // Rect's top belongs to FirstSubLine, so heights are added for a sub-line below it and taken
    // off for one above.
    for (int s = a.FirstSubLine; s < sub; ++s)
      top += info.Height(s);
    for (int s = sub; s < a.FirstSubLine; ++s)
      top -= info.Height(s);
    const int from = info.SubLineStart(sub);
    // An index past the end is placed in whole cells behind the text, the counterpart of
    // lrPointToChar.
    double x = index <= d.Length ? d.X(index) - d.X(from)
                                 : d.X(d.Length) - d.X(from) + double(index - d.Length) * cellWidth;
    x += SubLineOffset(d, info, sub, area.width());
    a.SubLine = sub;
    a.Point = QPoint(a.Rect.left() + int(std::lround(x)), top);
    return;
  }
  default:
    a.Hit = false;
    return;
  }
}

QPoint TSyntMemoPainter::CaretToClient(TPoint caret)
{
  Refresh();
  const QRect area = FHost.PaintTextArea();
  const int left = area.left() - FLayout.ScrollPosX() * DefTextExt().width();
  const int count = FHost.StyleLines().GetCount();
  const int top = area.top() + FLayout.LineTopPixel(caret.Y);
  // Lines outside the text have no info to ask; the caret stands on a plain grid of cells there.
  if (caret.Y < 0 || caret.Y >= count)
    return {left + caret.X * DefTextExt().width(), top};
  TLineRoutineArgs a;
  a.Mode = lrCharToPoint;
  a.Line = caret.Y;
  a.Info = &FLayout.GetLineInfo(caret.Y);
  a.Rect = QRect(left, top, area.right() - left, 0);
  a.CharIndex = caret.X;
  LineRoutine(a);
  return a.Point;
}

TPoint TSyntMemoPainter::ClientToCaret(QPoint point, bool virtualLines)
{
  Refresh();
  const QRect area = FHost.PaintTextArea();
  const int cellWidth = DefTextExt().width();
  const int left = area.left() - FLayout.ScrollPosX() * cellWidth;
  int line, sub;
  FLayout.LineAtPixel(point.y() - area.top(), line, sub, true);
  const int count = FHost.StyleLines().GetCount();
  if (line >= count && !virtualLines) {
    // Below the text: its end.
    const int last = std::max(0, count - 1);
    return {count > 0 ? FHost.StyleLines().LineLength(last) : 0, last};
  }
  if (line >= count)
    return {std::max(0, int(std::lround(double(point.x() - left) / cellWidth))), line};
  TLineRoutineArgs a;
  a.Mode = lrPointToChar;
  a.Line = line;
  a.Info = &FLayout.GetLineInfo(line);
  a.Rect = QRect(left, area.top() + FLayout.LineTopPixel(line), area.right() - left, 0);
  a.Point = point;
  LineRoutine(a);
  return {a.CharIndex, line};
}

// ------------------------------------------------------------ the frame

void TSyntMemoPainter::DrawLineFrame(QPainter& p, int line, const QRect& band, int firstSub)
{
  const TPaintOptions& o = FOptions;
  const QRect area = FHost.PaintTextArea();
  QRect lineBand = band;
  const TColor separator = FHost.LineSeparatorColor(line);
  // A collapsed header without a mark shows a line on its last row.
  if (const TCollapseMark mark = FHost.CollapseMark(line); mark.Header && mark.CharIndex < 0) {
    p.setPen(QColorOf(FCollapseBreakColor));
    p.drawLine(area.left(), band.bottom(), area.right(), band.bottom());
    // The clip leaves out the row of the line just drawn, so the line's own background does not
    // paint over it; the same holds for the separator at the top.
    lineBand.setBottom(band.bottom() - 1);
  } else if (separator != clNone) {
    p.setPen(QColorOf(separator));
    p.drawLine(area.left(), band.top(), area.right(), band.top());
    lineBand.setTop(band.top() + 1);
  }
  p.save();
  // Staples at column 0 stand in the text margin strip.
  p.setClipRect(lineBand.intersected(area.adjusted(-FTextMargin, 0, 0, 0)), Qt::IntersectClip);
  FHost.BeforeLineDraw(band, line);
  TLineRoutineArgs a;
  a.Mode = lrPaint;
  a.Canvas = &p;
  a.Line = line;
  a.Info = &FLayout.GetLineInfo(line);
  a.FirstSubLine = firstSub;
  // The text starts left of the area when scrolled, by ScrollPosX cells; the right edge stays that
  // of the area.
  a.Rect = QRect(area.left() - FLayout.ScrollPosX() * DefTextExt().width(), band.top(), 0, band.height());
  a.Rect.setRight(area.right());
  LineRoutine(a);
  FHost.AfterLineDraw(band, line);
  p.restore();
  // After the restore, because the clip above keeps drawing out of the gutter.
  FHost.PaintGutter(p, band, line);
  if (o.DrawCurLineFocus && o.Focused && line == FHost.CaretLine()) {
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(QRect(area.left(), band.top(), area.width() - 1, band.height() - 1));
  }
  // Last, so that margin lines run over the text and its backgrounds.
  PaintMargins(p, band);
}

QDeadlineTimer TSyntMemoPainter::MeasureDeadline()
{
  // During a frame, measuring draws on the frame's own budget rather than adding one per line.
  if (FInFrame)
    return FFrameDeadline;
  // Measurements close together (a scroll or a caret move measures many
  // lines at once) share one budget.
  if (!FMeasureBurst.isValid() || FMeasureBurst.elapsed() > kMeasureBurstMs)
    FMeasureBurst.start();
  return QDeadlineTimer(std::max<qint64>(0, kMeasureAnalysisMs - FMeasureBurst.elapsed()));
}

bool TSyntMemoPainter::AnalyzeWithin(int pos, const QDeadlineTimer& deadline)
{
  ISyntPaintSource* source = FHost.PaintSource();
  if (!source)
    return true;
  // Steps of this many characters: a rule that is slow to fail at each
  // position (or a huge line) is cut off between steps.
  constexpr int kStep = 256;
  for (;;) {
    const int done = source->AnalyzedUpTo();
    // Asked before the deadline, so a line already analyzed succeeds even when the time is used
    // up.
    if (done > pos)
      return true;
    if (deadline.hasExpired())
      return false;
    // From 0 to position 600 the requests are 256, 512 and 600, with the clock looked at before
    // each.
    source->AnalyzeForPaint(std::min(pos, done + kStep));
    // No progress: the analysis has what it needs (after an edit it stops
    // where the old results take over).
    if (source->AnalyzedUpTo() <= done)
      return true;
  }
}

void TSyntMemoPainter::Paint(QPainter& p, const QRect& clip)
{
  Refresh();
  FFrameDeadline = QDeadlineTimer(kFrameAnalysisMs);
  FInFrame = true;
  FAnalysisCut = false;
  // Runs on every way out, also when drawing throws. The frame flag is reset before the host hears
  // that the analysis was cut short.
  const auto frameDone = qScopeGuard([this] {
    FInFrame = false;
    if (FAnalysisCut)
      FHost.AnalysisCut();
  });
  const TPaintOptions& o = FOptions;
  const QRect client = FHost.PaintClientRect();
  const QRect area = FHost.PaintTextArea();
  const QColor color = QColorOf(FHost.BaseColor());
  if (FTextMargin > 0 && !o.Transparent)
    p.fillRect(QRect(area.left() - FTextMargin, area.top(), FTextMargin, client.bottom() - area.top() + 1), color);
  if (FHorzRuler->Visible() && FHorzRuler->Height() > 0 && clip.top() < client.top() + FHorzRuler->Height())
    PaintRuler(p);
  p.save();
  const QRect textClip = clip.intersected(QRect(client.left(), area.top(), client.width(), area.height()));
  // The ruler and the margin strip are drawn before this clip, which would cut them off.
  p.setClipRect(textClip);
  if (PreFilled())
    FBackGround->FillRect(p, area, FHost.BaseColor());
  TSyntMemoStrings& lines = FHost.StyleLines();
  // A single-line editor shows its first line only.
  const int count = o.MultiLine ? lines.GetCount() : std::min(1, lines.GetCount());
  int y = area.top();
  int sub = FLayout.TopSubLine();
  // Only the top line may begin at a later sub-line; sub goes back to 0 for the others.
  for (int line = FLayout.TopLine(); line < count && y <= textClip.bottom(); ++line, sub = 0) {
    // Folded lines are passed over unmeasured.
    if (const int next = FLayout.NextUnfoldedLine(line); next != line) {
      // One less, as the loop counts up before it looks at the next line.
      line = next - 1;
      continue;
    }
    const int lineEnd = PaintAnalysisEnd(line, area);
    // The analysis runs before GetLineInfo, which may measure the line from the styles it yields.
    if (!AnalyzeWithin(lineEnd, FFrameDeadline))
      FAnalysisCut = true;
    FHost.ProvidersPrepareUpTo(lineEnd);
    TLineInfo& info = FLayout.GetLineInfo(line);
    if (info.Hidden || FLayout.ScreenLinesOfLine(line) == 0)
      continue;
    int h = 0;
    for (int s = sub; s < info.SubLineCount(); ++s)
      h += info.Height(s);
    // The band spans the whole client width, since the gutter is painted from it as well.
    const QRect band(client.left(), y, client.width(), h);
    if (band.intersects(textClip))
      DrawLineFrame(p, line, band, sub);
    y += h;
  }
  // Below the last line only the background, the margins and the gutter remain; line -1 tells the
  // host that no line belongs to them.
  if (y <= textClip.bottom()) {
    const QRect below(area.left(), y, area.width(), area.bottom() - y + 1);
    FillBackground(p, below, FHost.BaseColor(), -1);
    const QRect belowBand(client.left(), y, client.width(), client.bottom() - y + 1);
    PaintMargins(p, below);
    FHost.PaintGutter(p, belowBand, -1);
  }
  p.restore();
}

TScrollBarState TSyntMemoPainter::HorizontalBar()
{
  Refresh();
  const TPaintOptions& o = FOptions;
  const QRect area = FHost.PaintTextArea();
  const int cell = std::max(1, DefTextExt().width());
  const int visible = std::max(0, area.width() / cell);
  const int x = FLayout.ScrollPosX();
  TScrollBarState s;
  if (o.WordWrap) {
    const int margin = FTextMargins->RightMargin();
    const int marginPx = FTextMargins->AbsolutePos() ? margin : margin * cell;
    // Wrapped text needs a bar only when it wraps at a margin wider than the window, or when it is
    // scrolled already. An empty state means no bar.
    if (!o.BreakOnRightMargin || margin < 1 || !(x >= 1 || area.width() < marginPx))
      return {};
    s = TScrollBarState::Scaled(FTextMargins->AbsolutePos() ? margin / cell : margin, visible, x);
  } else if (o.VariableHorzScrollBar) {
    // The widest sub-line among the lines in view.
    int widest = 0;
    const int count = FHost.StyleLines().GetCount();
    for (int line = FLayout.TopLine(), y = 0; line < count && y <= area.height(); ++line) {
      const TLineInfo& info = FLayout.GetLineInfo(line);
      widest = std::max(widest, info.LineWidth());
      y += info.Hidden ? 0 : info.LineHeight();
    }
    if (!(widest >= area.width() - cell || x > 0))
      return {};
    // With the widest line at 1000, an area of 400 and a cell of 8, visible is 50 and max is 75 +
    // 50 + 1 = 126. The second value keeps the current scroll position within the range when the
    // lines in view are shorter.
    const int max = std::max((widest - area.width()) / cell + visible + 1, x + visible - 1);
    s = TScrollBarState::Scaled(max, visible, x);
  } else {
    s = TScrollBarState::Scaled(800, visible, x);
  }
  return s;
}


} // namespace zn
