/*
 * Turns lines of text with codes between backslashes into sized elements (text runs, images, style
 * switches, column separators and elements supplied by a callback), then measures and paints them.
 * Parse builds one line and LineRec keeps the result in FCache. Setters that affect sizes empty
 * that cache, and the next LineRec call parses all lines again and, with columns on, sizes the
 * columns. Draw relies on the widths found while parsing, so both must treat an element alike.
 * Measuring and drawing take line numbers as the filter shows them; SourceIndex turns these into
 * places in FLines.
 */
#include "output/znComplRend.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include <QFontMetrics>
#include <QPainter>
#include <cassert>

namespace zn {

namespace {
// Marks a canvas state whose brush no style has set yet.
constexpr TColor kCanvasBrush = clNone;
const std::vector<int> kNoColumns;
} // namespace

// The font in effect while a line is parsed or drawn.
struct TComplexRender::TCurrentFont
{
  // Passed by reference through AddCode, so a style code changes how the rest of the line is
  // measured.
  TCanvasState State;
};

TComplexRender::TComplexRender() = default;
TComplexRender::~TComplexRender() = default;

// Parses nothing itself: the next LineRec call sees that the cache and FLines differ in size and
// rebuilds.
void TComplexRender::DropCache() { FCache.clear(); }

// The filter set by AddVisible stays in place, so its indexes must fit the new lines as well.
void TComplexRender::SetLines(const QStringList& lines)
{
  FLines = lines;
  DropCache();
}

// Keeps the bare pointer, so the vector must stay alive while it is set. Images changed behind the
// same pointer do not empty the cache.
void TComplexRender::SetImages(const std::vector<QImage>* images)
{
  if (images != FImages) {
    FImages = images;
    DropCache();
  }
}

void TComplexRender::SetStyles(TStylesCollection* styles)
{
  if (styles != FStyles) {
    FStyles = styles;
    DropCache();
  }
}

void TComplexRender::SetCanvas(QPainter* canvas) { FCanvas = canvas; }

void TComplexRender::SetFont(const TFont& font)
{
  if (!(font == FFont)) {
    FFont = font;
    DropCache();
  }
}

void TComplexRender::SetColumnSpace(int value)
{
  if (value != FColumnSpace) {
    FColumnSpace = value;
    DropCache();
  }
}

void TComplexRender::SetFormatted(bool value)
{
  if (value != FFormatted) {
    FFormatted = value;
    DropCache();
  }
}

void TComplexRender::SetWithColumns(bool value)
{
  if (value == FWithColumns)
    return;
  FWithColumns = value;
  // Parsed elements do not depend on this setting, so the cache stays and the widths alone are
  // worked out or dropped.
  if (value) {
    Recalculate();
  } else {
    FColumnWidths.clear();
  }
}

// ---------------------------------------------------------------- filter

void TComplexRender::ClearVisible()
{
  // An empty filter shows no line at all, unlike ShowAll, which removes the filter.
  FVisible.emplace();
}

void TComplexRender::AddVisible(int sourceIndex)
{
  if (!FVisible)
    FVisible.emplace();
  FVisible->push_back(sourceIndex);
}

void TComplexRender::ShowAll()
{
  FVisible.reset();
}

int TComplexRender::SourceIndex(int index) const { return FVisible ? (*FVisible)[size_t(index)] : index; }

int TComplexRender::Count() const { return FVisible ? int(FVisible->size()) : int(FLines.size()); }

// ----------------------------------------------------------- measurement

QFont TComplexRender::CanvasFont(const TFont& font) const { return FontToQFont(font); }

int TComplexRender::TextWidth(const TFont& font, const QString& text) const
{
  const QFont f = CanvasFont(font);
  const QFontMetrics m = FCanvas && FCanvas->device() ? QFontMetrics(f, FCanvas->device()) : QFontMetrics(f);
  return m.horizontalAdvance(text);
}

int TComplexRender::WHeight(const TFont& font) const
{
  const QFont f = CanvasFont(font);
  const QFontMetrics m = FCanvas && FCanvas->device() ? QFontMetrics(f, FCanvas->device()) : QFontMetrics(f);
  return m.height();
}

int TComplexRender::PlainWidth(const QString& text) const { return TextWidth(FFont, text); }

int TComplexRender::StyleCount() const { return FStyles ? FStyles->Count() : 0; }

// Style numbers count from 1, and 0 stands for the base font. With three styles 0 to 3 are
// accepted, while -1 and 4 leave the current font as it is.
bool TComplexRender::SwitchesFont(int styleIndex) const
{
  return FStyles && styleIndex >= 0 && styleIndex <= StyleCount();
}

// Call this after SwitchesFont has answered true, as FStyles is used unchecked. The font starts
// from FFont each time, so a style does not build on the font of the one before.
void TComplexRender::ApplyStyle(int styleIndex, TCanvasState& state) const
{
  state.Font = FFont;
  if (styleIndex >= 1)
    FStyles->Items(styleIndex - 1)->ApplyTo(state, true);
}

// ---------------------------------------------------------------- parsing

namespace {

// The decimal number after the code's letter; nothing when it does not
// parse.
std::optional<int> CodeNumber(QStringView code)
{
  // "I12" gives 12 and "S-1" gives -1; a bare "I" or "I1x" gives nothing, and AddCode then drops
  // the code.
  bool ok = false;
  const int n = code.mid(1).toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

void TComplexRender::AddText(const QString& text, TLineRec& line, const TCurrentFont& font)
{
  TElemRec e;
  e.Text = text;
  e.Width = TextWidth(font.State.Font, text) + 1;
  line.Height = std::max(line.Height, WHeight(font.State.Font));
  line.Elements.push_back(std::move(e));
}

void TComplexRender::AddCode(QStringView code, int sourceIndex, int& externals, TLineRec& line, TCurrentFont& font)
{
  if (code.isEmpty())
    return;
  const char16_t letter = QChar(code[0]).toUpper().unicode();
  TElemRec e;
  switch (letter) {
  case u'I': {
    const std::optional<int> n = CodeNumber(code);
    if (!FImages || !n)
      return;
    e.ImageIndex = *n;
    e.Width = ImagePart(e);
    // The extra pixel matches Draw, which paints the image one pixel below the top: a 16 by 16
    // image needs a height of 17 and a width of 18.
    if (*n >= 0 && *n < int(FImages->size()))
      line.Height = std::max(line.Height, (*FImages)[size_t(*n)].height() + 1);
    break;
  }
  case u'S': {
    const std::optional<int> n = CodeNumber(code);
    if (!FStyles || !n)
      return;
    e.StyleIndex = *n;
    if (SwitchesFont(*n))
      ApplyStyle(*n, font.State);
    break;
  }
  case u'T':
    // Only the exact upper-case codes align; every other T code is left.
    e.Separator = code == u"TC" ? TElemRec::sCenter : code == u"TR" ? TElemRec::sRight : TElemRec::sLeft;
    break;
  case u'X': {
    if (!OnExternalElement)
      return;
    int style = -1, image = -1;
    // The handler is asked while parsing, not while drawing, and its answer is cached with the
    // line. The second argument numbers the external elements of this line from 0.
    OnExternalElement(sourceIndex, externals++, e.Text, style, image);
    e.External = true;
    e.StyleIndex = style;
    e.ImageIndex = image;
    if (SwitchesFont(style))
      ApplyStyle(style, font.State);
    // ImagePart reads External and ImageIndex, so both are set before this call.
    e.Width = ImagePart(e);
    if (image >= 0 && FImages && image < int(FImages->size()))
      line.Height = std::max(line.Height, (*FImages)[size_t(image)].height() + 1);
    if (!e.Text.isEmpty()) {
      e.Width += TextWidth(font.State.Font, e.Text) + 1;
      line.Height = std::max(line.Height, WHeight(font.State.Font));
    }
    break;
  }
  default: return;
  }
  line.Elements.push_back(std::move(e));
}

TLineRec TComplexRender::Parse(int sourceIndex)
{
  TLineRec line;
  TCurrentFont font;
  font.State.Font = FFont;
  const QString& s = FLines[sourceIndex];
  QString text;
  int externals = 0;
  qsizetype i = 0;
  const qsizetype n = s.size();
  bool cut = false;
  while (i < n) {
    if (s[i] != u'\\') {
      text += s[i++];
      continue;
    }
    if (i + 1 < n && s[i + 1] == u'\\') {
      text += u'\\';
      i += 2;
      continue;
    }
    const qsizetype close = s.indexOf(u'\\', i + 1);
    if (close < 0) {
      // A backslash with no partner cuts the line: the text before it is kept and the rest is
      // dropped.
      cut = true;
      break;
    }
    // Text collected so far is closed before the code is applied, since it has to be measured in
    // the font that was in effect for it.
    if (!text.isEmpty()) {
      AddText(text, line, font);
      text.clear();
    }
    AddCode(QStringView(s).mid(i + 1, close - i - 1), sourceIndex, externals, line, font);
    i = close + 1;
  }
  if (!text.isEmpty())
    AddText(text, line, font);
  if (line.Height == 0 && !cut)
    line.Height = WHeight(font.State.Font);
  return line;
}

const TLineRec& TComplexRender::LineRec(int sourceIndex)
{
  if (FCache.size() != size_t(FLines.size())) {
    // Building the cache sizes the columns over all lines in view.
    FCache.clear();
    // The cache gets its full size before Recalculate runs, because Recalculate calls LineRec
    // again; with the sizes still different that call would start another rebuild, without end.
    FCache.resize(size_t(FLines.size()));
    Recalculate();
  }
  std::unique_ptr<TLineRec>& slot = FCache[size_t(sourceIndex)];
  if (!slot)
    slot = std::make_unique<TLineRec>(Parse(sourceIndex));
  return *slot;
}

const TLineRec* TComplexRender::ParsedLine(int index)
{
  if (index < 0 || index >= Count() || !FFormatted)
    return nullptr;
  return &LineRec(SourceIndex(index));
}

// ---------------------------------------------------------------- columns

void TComplexRender::ComputeColumns()
{
  FColumnWidths.clear();
  auto close = [this](size_t column, int width) {
    if (FColumnWidths.size() <= column) {
      FColumnWidths.resize(column + 1, 0);
      FColumnWidths[column] = width + FColumnSpace;
    } else if (FColumnWidths[column] < width) {
      FColumnWidths[column] = width + FColumnSpace;
    }
  };
  // Lines hidden by the filter do not count. With a column space of 10, a lone line of a 20-wide
  // text, a separator and a 30-wide text gives the widths 30 and 40.
  for (int i = 0; i < Count(); ++i) {
    const TLineRec& line = LineRec(SourceIndex(i));
    size_t column = 0;
    int sum = 0;
    for (size_t k = 0; k < line.Elements.size(); ++k) {
      const TElemRec& e = line.Elements[k];
      if (e.Separator != TElemRec::sNone && k > 0) {
        close(column++, sum);
        sum = 0;
      } else {
        sum += e.Width;
      }
    }
    if (sum > 0)
      close(column, sum);
  }
}

// The given widths last until the next Recalculate with columns on, which computes them anew.
void TComplexRender::SetColumnWidths(std::vector<int> widths)
{
  // Building the cache sizes the columns: build it first.
  if (!FLines.isEmpty())
    LineRec(0);
  FColumnWidths = std::move(widths);
}

// On an emptied cache the first LineRec call already does all the work through a nested call of
// this method; the loop here then finds the lines parsed.
void TComplexRender::Recalculate()
{
  for (int i = 0; i < int(FLines.size()); ++i)
    LineRec(i);
  if (FWithColumns)
    ComputeColumns();
}

// --------------------------------------------------------------- measures

int TComplexRender::LineHeight(int index)
{
  if (index < 0 || index >= Count())
    return kOutsideLineHeight;
  if (FFormatted)
    return LineRec(SourceIndex(index)).Height;
  return WHeight(FFont);
}

int TComplexRender::LineWidth(int index)
{
  if (index < 0 || index >= Count())
    return 0;
  if (!FFormatted)
    return PlainWidth(FLines[SourceIndex(index)]);
  int width = 0;
  // A separator counts as one column space, whatever the column widths are: 20, separator, 30 with
  // a space of 10 makes 60.
  for (const TElemRec& e : LineRec(SourceIndex(index)).Elements)
    width += e.Separator != TElemRec::sNone ? FColumnSpace : e.Width;
  return width;
}

int TComplexRender::TotalWidth()
{
  int total = 0;
  if (FWithColumns) {
    Recalculate();
    for (int w : FColumnWidths)
      total += w;
    return total;
  }
  for (int i = 0; i < Count(); ++i)
    total = std::max(total, LineWidth(i));
  return total;
}

int TComplexRender::TotalHeight()
{
  int total = 0;
  for (int i = 0; i < Count(); ++i)
    total += LineHeight(i);
  return total;
}

// ---------------------------------------------------------------- drawing

int TComplexRender::ImagePart(const TElemRec& e) const
{
  if (e.ImageIndex < 0)
    return 0;
  if (FImages && e.ImageIndex < int(FImages->size()))
    return (*FImages)[size_t(e.ImageIndex)].width() + 2;
  // An index past the list still takes the two pixels of margin in an image code, but nothing in
  // an external element.
  return e.External ? 0 : 2;
}

void TComplexRender::Draw(int index, const QRect& rect, bool selected)
{
  if (!FCanvas || index < 0 || index >= Count())
    return;
  QPainter& p = *FCanvas;
  const QColor fontColor = p.pen().color();
  const QBrush brush = p.brush();
  // The canvas font as a style (or the base font) sets it: a selected row
  // keeps the colours it was given.
  auto useFont = [&](const TCanvasState& state) {
    p.setFont(CanvasFont(state.Font));
    // A selected row still changes font with each style, but its pen colour and brush are put back
    // to those found on entry.
    if (selected) {
      p.setPen(fontColor);
      p.setBrush(brush);
      return;
    }
    const QColor color = ColorToQColor(state.Font.Color());
    if (color.isValid())
      p.setPen(color);
    if (state.BrushColor != kCanvasBrush)
      p.setBrush(ColorToQColor(state.BrushColor));
  };
  // Text is opaque on the brush in effect (none when the brush is clear).
  auto drawText = [&](int x, const QString& text, int width) {
    const QFontMetrics m(p.font(), p.device());
    if (p.brush().style() != Qt::NoBrush)
      p.fillRect(QRect(x, rect.top(), width, m.height()), p.brush());
    // The baseline lies one ascent below the top of the row, so runs in different fonts line up at
    // their upper edge.
    p.drawText(QPoint(x, rect.top() + m.ascent()), text);
  };
  TCanvasState state;
  state.Font = FFont;
  state.BrushColor = kCanvasBrush;
  useFont(state);
  if (!FFormatted) {
    const QString& s = FLines[SourceIndex(index)];
    drawText(rect.left(), s, PlainWidth(s));
  } else {
    // Fetched before FColumnWidths is read, because on an emptied cache this call also sizes the
    // columns.
    const TLineRec& line = LineRec(SourceIndex(index));
    int x = rect.left();
    std::optional<int> next;
    size_t column = 0;
    for (size_t k = 0; k < line.Elements.size(); ++k) {
      const TElemRec& e = line.Elements[k];
      if (e.Separator != TElemRec::sNone) {
        int s = 0;
        // Adds up the elements as far as the next separator, as centring and right alignment need
        // the width of the whole cell.
        for (size_t j = k + 1; j < line.Elements.size() && line.Elements[j].Separator == TElemRec::sNone; ++j)
          s += line.Elements[j].Width;
        ++column;
        const std::vector<int>& widths = FWithColumns ? FColumnWidths : kNoColumns;
        const int w = column < widths.size() ? widths[column] : s + FColumnSpace;
        // The first separator has no previous column to follow: it starts one column space after
        // what is drawn so far, or at the end of column 0 when widths are known.
        if (!next)
          next = widths.empty() ? x + FColumnSpace : rect.left() + widths[0];
        const int start = *next;
        x = start;
        // With w 60, s 30 and a column space of 10, centring moves the cell by 10 and right
        // alignment by 20. Without a known column width w is s plus the space, and both shifts are
        // 0.
        if (e.Separator == TElemRec::sCenter)
          x += (w - s - FColumnSpace) / 2;
        else if (e.Separator == TElemRec::sRight)
          x += w - s - FColumnSpace;
        // Counted from the column's start, not from the shifted x, so alignment does not move the
        // columns that follow.
        next = start + w;
        continue;
      }
      if (SwitchesFont(e.StyleIndex)) {
        state.Font = FFont;
        if (e.StyleIndex >= 1)
          FStyles->Items(e.StyleIndex - 1)->ApplyTo(state, true);
        useFont(state);
      }
      const int imagePart = ImagePart(e);
      if (e.ImageIndex >= 0) {
        if (FImages && e.ImageIndex < int(FImages->size()))
          p.drawImage(QPoint(x + 1, rect.top() + 1), (*FImages)[size_t(e.ImageIndex)]);
        x += imagePart;
      }
      if (!e.Text.isEmpty()) {
        // Width covers image and text together, so the image part is taken off to get the text's
        // own width.
        drawText(x, e.Text, e.Width - imagePart);
        x += e.Width - imagePart;
      }
    }
  }
  // The pen colour and brush go back to what they were on entry, while the canvas is left with the
  // base font.
  p.setFont(CanvasFont(FFont));
  p.setPen(fontColor);
  p.setBrush(brush);
}

} // namespace zn
