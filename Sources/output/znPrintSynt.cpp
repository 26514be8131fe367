// The editor printer: which lines print, their styled runs, wrapping into
// rows, pagination and the drawing of a page's body with line numbers.
#include "editor/znSyntMemo.h"
#include "editor/znSyntMemoFolding.h"
#include "output/znExportsMemo.h"
#include "output/znPreviewFm.h"
#include "output/znPrint.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include <QApplication>
#include <QScopeGuard>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <array>
#include <cassert>
#include <cmath>

namespace zn {

namespace {

TznSyntPrinter::TPageSetupLauncher& PageSetupLauncher()
{
  static TznSyntPrinter::TPageSetupLauncher launcher;
  return launcher;
}

// Shows the busy cursor while it lives (when there is a GUI).
struct TBusyCursor
{
  bool Set = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  TBusyCursor()
  {
    if (Set)
      QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TBusyCursor()
  {
    if (Set)
      QApplication::restoreOverrideCursor();
  }
};

} // namespace

void TznSyntPrinter::SetPageSetupLauncher(TPageSetupLauncher launcher) { PageSetupLauncher() = std::move(launcher); }

// A run of characters [From, To) of a line in one composed style.
struct TznSyntPrinter::TRun
{
  int From = 0, To = 0;
  TCanvasState State;
  bool Hidden = false;
};

// Fonts at the device's resolution with their advances, kept while one
// layout or one page is worked on.
struct TznSyntPrinter::TMetrics
{
  struct TEntry
  {
    TFont Key;
    QFont Font;
    QFontMetricsF Metrics{QFont()};
    std::array<qreal, 128> Ascii{};
    // Glyphs of the ASCII characters, so that runs of them are drawn
    // without shaping (0: the font has none).
    QRawFont Raw;
    std::array<quint32, 128> AsciiGlyph{};
    qreal Height = 0, Ascent = 0;
    qreal Advance(char16_t c) const { return c < 128 ? Ascii[c] : Metrics.horizontalAdvance(QChar(c)); }
  };
  std::vector<std::unique_ptr<TEntry>> Entries;
  size_t Last = 0;
  // The line numbers' font.
  QFont NumberFont;
  QFontMetricsF NumberMetrics{QFont()};
  // Every style prints in the base font's face and size.
  bool Uniform = true;
  int BaseHeight = 0;
  // The widest ASCII advances over the base font's four styles.
  std::array<qreal, 128> WidestAscii{};
  // No printable ASCII character is wider than W.
  bool AsciiWithinW = false;
  // The four styles of the base font advance alike on ASCII and the
  // styles keep its face and size: lines measure without their styles.
  bool StyleFree = false;

  // The widest advance of a character over the base font's four styles.
  qreal WidestAdvance(const TznCustomPrinter& printer, const TFont& base, char16_t c)
  {
    qreal widest = 0;
    for (TFontStyles style : {TFontStyles(), TFontStyles(fsBold), TFontStyles(fsItalic), TFontStyles(fsBold | fsItalic)}) {
      TFont f = base;
      f.SetStyle(style);
      widest = std::max(widest, Get(printer, f).Advance(c));
    }
    return widest;
  }

  const TEntry& Get(const TznCustomPrinter& printer, const TFont& font)
  {
    if (Last < Entries.size() && Entries[Last]->Key == font)
      return *Entries[Last];
    for (size_t i = 0; i < Entries.size(); ++i)
      if (Entries[i]->Key == font) {
        Last = i;
        return *Entries[i];
      }
    auto e = std::make_unique<TEntry>();
    e->Key = font;
    e->Font = printer.DeviceFont(font);
    e->Metrics = QFontMetricsF(e->Font);
    for (int c = 0; c < 128; ++c)
      e->Ascii[size_t(c)] = e->Metrics.horizontalAdvance(QChar(c));
    e->Raw = QRawFont::fromFont(e->Font);
    if (e->Raw.isValid()) {
      QString ascii;
      for (int c = 0; c < 128; ++c)
        ascii += QChar(c);
      const QList<quint32> glyphs = e->Raw.glyphIndexesForString(ascii);
      for (int c = 0; c < 128 && c < glyphs.size(); ++c)
        e->AsciiGlyph[size_t(c)] = glyphs[c];
    }
    e->Height = std::ceil(e->Metrics.height());
    e->Ascent = e->Metrics.ascent();
    Entries.push_back(std::move(e));
    Last = Entries.size() - 1;
    return *Entries.back();
  }
};

int TznSyntPrinter::TPrintLine::Height(int firstSub, int lastSub) const
{
  int h = 0;
  for (int s = std::max(0, firstSub); s <= lastSub && s < SubLines(); ++s)
    h += RowHeight(s);
  return h;
}

TznSyntPrinter::TznSyntPrinter(TComponent* owner) : TznCustomPrinter(owner)
{
  FFontLineNumbers.SetName(QStringLiteral("Courier New"));
  FFontLineNumbers.SetSize(8);
  FFontLineNumbers.SetColor(clBlack);
}

TznSyntPrinter::~TznSyntPrinter()
{
  if (FMemo)
    FMemo->RemovePlugin(this);
}

TCustomSyntaxMemo* TznSyntPrinter::SyntMemo() const { return FMemo.data(); }

void TznSyntPrinter::SetSyntMemo(TCustomSyntaxMemo* memo)
{
  if (memo == FMemo)
    return;
  if (FMemo)
    FMemo->RemovePlugin(this);
  FMemo = memo;
  FSource = memo ? std::make_unique<TSyntMemoExportSource>(memo) : nullptr;
  if (memo)
    memo->AddPlugin(this);
  MarkChanged();
}

void TznSyntPrinter::SetSource(std::unique_ptr<IExportSource> source)
{
  if (FMemo)
    FMemo->RemovePlugin(this);
  FMemo = nullptr;
  FSource = std::move(source);
  MarkChanged();
}

IExportSource* TznSyntPrinter::Source() const { return FSource && FSource->Component() ? FSource.get() : nullptr; }

// ------------------------------------------------------------ print range

bool TznSyntPrinter::LineHidden(int line) const
{
  return FOptions.testFlag(mpHideCollapsed) && FMemo && FMemo->Folding().IsHidden(line);
}

bool TznSyntPrinter::PrintRange(int line, int& from, int& to) const
{
  IExportSource& s = *FSource;
  const int start = s.LineStart(line);
  from = 0;
  to = s.LineLength(line);
  if (!FPrintSelection)
    return true;
  if (s.ColumnSelection()) {
    const TRect r = s.SelRect();
    if (line < r.Top || line > r.Bottom)
      return false;
    from = std::min(to, s.VisualColumnToChar(line, r.Left));
    to = std::min(to, s.VisualColumnToChar(line, r.Right));
    return true;
  }
  const int selFrom = s.SelStart(), selTo = s.SelStart() + s.SelLength();
  // The line prints when the selection covers some of it or its break.
  if (selFrom >= selTo || selFrom > start + to || selTo <= start)
    return false;
  from = std::clamp(selFrom - start, 0, to);
  to = std::clamp(selTo - start, 0, to);
  return true;
}

// ------------------------------------------------------------------ runs

void TznSyntPrinter::LineRuns(const TPrintLine& pl, std::vector<TRun>& runs)
{
  IExportSource& s = *FSource;
  runs.clear();
  const int start = s.LineStart(pl.Line);
  s.CopyText(start, pl.To, FRunText);
  FRunHighlight = FOptions.testFlag(mpLineHighlight) ? s.LineHighlight(pl.Line) : TLineHighlightAttr();
  // The source serves other exports too: range highlighting is left on.
  s.SetRangeHighlight(FOptions.testFlag(mpBlockHighlight));
  const auto restore = qScopeGuard([&s] { s.SetRangeHighlight(true); });
  TStyleEntries entries;
  int pos = start + pl.From;
  const int end = start + pl.To;
  while (pos < end) {
    const int next = std::clamp(s.GetStyleEntries(pos, entries), pos + 1, end);
    TRun run;
    run.From = pos - start;
    run.To = next - start;
    run.State.Font = s.Font();
    run.State.BrushColor = s.Color();
    // As on the screen, the line's highlighting lies under its styles.
    if (FRunHighlight.BgColor != clNone)
      run.State.BrushColor = FRunHighlight.BgColor;
    if (FRunHighlight.TextColor != clNone)
      run.State.Font.SetColor(FRunHighlight.TextColor);
    for (const TStyleEntry& e : entries)
      if (e.Style)
        e.Style->ApplyTo(run.State, true);
    // The last enabled style that decides about hiding has the say.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->Style && it->Style->Enabled() && it->Style->FormatFlags().testFlag(ffHidden)) {
        run.Hidden = it->Style->Hidden();
        break;
      }
    if (!runs.empty() && (SameLook(runs.back(), run) || (Blank(run) && Blank(runs.back()))))
      runs.back().To = run.To;
    else if (!runs.empty() && Blank(run) && !runs.back().Hidden && runs.back().State.BrushColor == run.State.BrushColor)
      runs.back().To = run.To;
    else if (!runs.empty() && Blank(runs.back()) && !run.Hidden && runs.back().State.BrushColor == run.State.BrushColor)
      runs.back() = TRun{runs.back().From, run.To, run.State, run.Hidden};
    else
      runs.push_back(run);
    pos = next;
  }
}

bool TznSyntPrinter::SameLook(const TRun& a, const TRun& b)
{
  return a.State.Font == b.State.Font && a.State.BrushColor == b.State.BrushColor && a.Hidden == b.Hidden;
}

// Blanks show nothing but their background (and lines under them): they
// print as well in the font of the run beside them, which makes fewer
// pieces of text on the page.
bool TznSyntPrinter::Blank(const TRun& run) const
{
  if (run.Hidden || (run.State.Font.Style() & (fsUnderline | fsStrikeOut)))
    return false;
  for (int i = run.From; i < run.To; ++i)
    if (FRunText[i] != u' ' && FRunText[i] != u'\t')
      return false;
  return true;
}

// ------------------------------------------------------------- measuring

void TznSyntPrinter::PrepareMetrics()
{
  FMetrics = std::make_unique<TMetrics>();
  TMetrics& m = *FMetrics;
  const TFont base = FSource->Font();
  m.BaseHeight = int(m.Get(*this, base).Height);
  if (TSyntAnalyzer* lexer = FSource->Lexer()) {
    for (int i = 0; i < lexer->Formats()->Count(); ++i) {
      const TSyntaxFormat* f = lexer->Formats()->Items(i);
      if (f->Enabled() && f->FormatType() == ftCustomFont
          && (f->FormatFlags() & (ffFontName | ffFontSize | ffFontCharset))
          && (f->Font().Name() != base.Name() || f->Font().Height() != base.Height()))
        m.Uniform = false;
    }
  }
  m.StyleFree = m.Uniform;
  const TMetrics::TEntry& plain = m.Get(*this, base);
  const std::array<qreal, 128> plainAscii = plain.Ascii;
  for (TFontStyles style : {TFontStyles(), TFontStyles(fsBold), TFontStyles(fsItalic), TFontStyles(fsBold | fsItalic)}) {
    TFont f = base;
    f.SetStyle(style);
    const TMetrics::TEntry& e = m.Get(*this, f);
    for (size_t c = 0; c < 128; ++c) {
      m.WidestAscii[c] = std::max(m.WidestAscii[c], e.Ascii[c]);
      m.StyleFree = m.StyleFree && e.Ascii[c] == plainAscii[c];
    }
    // Differences of height between the styles of one face make a line
    // measure in full.
    if (int(e.Height) != m.BaseHeight)
      m.Uniform = m.StyleFree = false;
  }
  m.NumberFont = DeviceFont(FFontLineNumbers);
  m.NumberMetrics = QFontMetricsF(m.NumberFont);
  m.AsciiWithinW = m.WidestAscii[size_t('W')] > 0;
  for (size_t c = 32; c < 127; ++c)
    m.AsciiWithinW = m.AsciiWithinW && m.WidestAscii[c] <= m.WidestAscii[size_t('W')];
}

bool TznSyntPrinter::FitsPlainly(const TPrintLine& pl, int width)
{
  const TMetrics& m = *FMetrics;
  if (!m.Uniform)
    return false;
  if (!FOptions.testFlag(mpWordWrap))
    return true;
  const int count = pl.To - pl.From;
  // Short lines fit at the widest advance without a look at their text.
  if (m.AsciiWithinW && count * FSource->WidestTab(FTabSize) * m.WidestAscii[size_t('W')] <= width) {
    FSource->CopyText(FSource->LineStart(pl.Line) + pl.From, count, FText);
    for (QChar c : std::as_const(FText))
      if (c.unicode() >= 127 || (c.unicode() < 32 && c != u'\t'))
        return false;
    return true;
  }
  FSource->CopyText(FSource->LineStart(pl.Line) + pl.From, count, FText);
  qreal x = 0;
  int column = 0;
  for (QChar ch : std::as_const(FText)) {
    const char16_t c = ch.unicode();
    if (c >= 128)
      return false;
    if (c == u'\t') {
      const int next = FSource->NextTabStop(column, FTabSize);
      x += (next - column) * m.WidestAscii[size_t(' ')];
      column = next;
    } else {
      x += m.WidestAscii[c];
      ++column;
    }
    if (x > width)
      return false;
  }
  return true;
}

void TznSyntPrinter::Measure(TPrintLine& pl, int width)
{
  pl.Breaks.clear();
  pl.Heights.clear();
  pl.FirstHeight = 0;
  if (FitsPlainly(pl, width)) {
    pl.AddRow(FMetrics->BaseHeight);
    return;
  }
  const bool wrap = FOptions.testFlag(mpWordWrap);
  qreal x = 0;
  int rowHeight = 0;
  int column = 0;
  int lastSpace = -1;
  qreal xAfterSpace = 0;
  int rowStart = pl.From;
  // Character i goes into the row: it breaks after the row's last blank
  // (else before the character) when it does not fit.
  auto add = [&](int i, char16_t c, qreal advance, qreal space, int height) {
    if (c == u'\t') {
      const int next = FSource->NextTabStop(column, FTabSize);
      advance = (next - column) * space;
      column = next;
    } else {
      ++column;
    }
    if (wrap && x + advance > width && i > rowStart) {
      const int at = lastSpace > rowStart ? lastSpace : i;
      pl.Breaks.push_back(at);
      pl.AddRow(rowHeight > 0 ? rowHeight : height);
      x = at == i ? 0 : x - xAfterSpace;
      rowStart = at;
      lastSpace = -1;
      rowHeight = 0;
    }
    x += advance;
    rowHeight = std::max(rowHeight, height);
    if (c == u' ' || c == u'\t') {
      lastSpace = i + 1;
      xAfterSpace = x;
    }
  };
  TMetrics& m = *FMetrics;
  if (m.StyleFree) {
    // Every style advances as the base font does: no styles needed.
    FSource->CopyText(FSource->LineStart(pl.Line), pl.To, FRunText);
    const TMetrics::TEntry& e = m.Get(*this, FSource->Font());
    for (int i = pl.From; i < pl.To; ++i) {
      const char16_t c = FRunText[i].unicode();
      add(i, c, c < 128 ? e.Ascii[c] : m.WidestAdvance(*this, FSource->Font(), c), e.Ascii[u' '], m.BaseHeight);
    }
  } else {
    std::vector<TRun> runs;
    FSource->AnalyzeUpTo(FSource->LineStart(pl.Line) + pl.To);
    LineRuns(pl, runs);
    for (const TRun& run : runs) {
      const TMetrics::TEntry& e = m.Get(*this, run.State.Font);
      if (run.Hidden)
        continue;
      for (int i = run.From; i < run.To; ++i)
        add(i, FRunText[i].unicode(), e.Advance(FRunText[i].unicode()), e.Advance(u' '), int(e.Height));
    }
  }
  pl.AddRow(rowHeight > 0 ? rowHeight : m.BaseHeight);
  assert(pl.Breaks.empty() ? pl.Heights.empty() : pl.Heights.size() == pl.Breaks.size() + 1);
}

// ------------------------------------------------------------ pagination

TznCustomPrinter::TSideSizes TznSyntPrinter::HeaderFooterSize(int page)
{
  TSideSizes sizes = TznCustomPrinter::HeaderFooterSize(page);
  if ((page == 1 && !FirstPageHeadline()) || FLineNumbersPos == lnpNone)
    return sizes;
  const int column = int(std::ceil(QFontMetricsF(DeviceFont(FFontLineNumbers)).horizontalAdvance(QStringLiteral("000000"))));
  (NumbersLeft(page) ? sizes.Left : sizes.Right) = column;
  return sizes;
}

bool TznSyntPrinter::NumbersLeft(int page) const
{
  switch (FLineNumbersPos) {
  case lnpLeft: return true;
  case lnpOddLeft: return page % 2 == 1;
  case lnpOddRight: return page % 2 == 0;
  default: return false;
  }
}

QRect TznSyntPrinter::BodyRect(int page)
{
  const TSideSizes s = HeaderFooterSize(page);
  return PageRect().adjusted(s.Left, s.Header, -s.Right, -s.Footer);
}

void TznSyntPrinter::Paginate()
{
  FPages.clear();
  FPageLine.clear();
  FLines.clear();
  FMetrics.reset();
  if (!Source())
    return;
  TBusyCursor busy;
  PrepareMetrics();
  IExportSource& s = *FSource;
  int page = 1;
  QRect body = BodyRect(page);
  FPages.push_back({0, 0});
  FPageLine.push_back(0);
  int height = body.top();
  // A page that holds nothing yet takes the next row whatever its height.
  bool empty = true;
  auto newPage = [&](int line, int sub) {
    body = BodyRect(++page);
    FPages.push_back({line, sub});
    FPageLine.push_back(int(FLines.size()) - 1);
    height = body.top();
  };
  const int count = s.LineCount();
  for (int line = 0; line < count; ++line) {
    if (LineHidden(line))
      continue;
    TPrintLine pl;
    pl.Line = line;
    if (!PrintRange(line, pl.From, pl.To))
      continue;
    Measure(pl, body.width());
    FLines.push_back(std::move(pl));
    const TPrintLine& cur = FLines.back();
    if (empty) {
      // The first printed line opens page 1 wherever it is.
      FPages[0] = {line, 0};
    }
    if (OnForceNewPage) {
      bool force = false;
      const int total = cur.Height(0, cur.SubLines() - 1);
      OnForceNewPage(this, body, line, total, height, force);
      if (force && !empty) {
        newPage(line, 0);
        height += total;
        continue;
      }
    }
    for (int sub = 0; sub < cur.SubLines(); ++sub) {
      const int h = cur.RowHeight(sub);
      if (height + h > body.bottom() + 1 && !empty)
        newPage(line, sub);
      height += h;
      empty = false;
    }
  }
}

// --------------------------------------------------------------- drawing

void TznSyntPrinter::DrawLine(QPainter& canvas, const TPrintLine& pl, int firstSub, int lastSub, int left, int top,
                              int right)
{
  std::vector<TRun> runs;
  LineRuns(pl, runs);
  const QString& text = FRunText;
  const bool backColor = FOptions.testFlag(mpBackColor);
  const TColor editorColor = ColorToRGB(FSource->Color());
  // A highlighted line prints its colour across the whole row, even on a
  // transparent page.
  const QColor lineBrush = FRunHighlight.BgColor != clNone ? BrushColor(FRunHighlight.BgColor) : QColor();
  if (lineBrush.isValid())
    canvas.fillRect(QRect(left, top, right - left, pl.Height(firstSub, std::min(lastSub, pl.SubLines() - 1))), lineBrush);
  int sub = 0;
  int rowEnd = pl.Breaks.empty() ? pl.To : pl.Breaks[0];
  int rowTop = top;
  qreal x = left;
  int column = 0;
  QString piece;
  // The rows before firstSub are skipped, those after lastSub end it.
  for (const TRun& run : runs) {
    if (run.Hidden)
      continue;
    const TMetrics::TEntry& e = FMetrics->Get(*this, run.State.Font);
    // Paged devices write every change of state: only real changes go out.
    if (FCanvasFont != &e) {
      canvas.setFont(e.Font);
      FCanvasFont = &e;
    }
    const QColor pen = TextColor(run.State.Font.Color());
    if (pen != FCanvasPen) {
      canvas.setPen(pen);
      FCanvasPen = pen;
    }
    const TColor runBack = ColorToRGB(run.State.BrushColor);
    const bool ownBrush = lineBrush.isValid() ? runBack != ColorToRGB(FRunHighlight.BgColor) : runBack != editorColor;
    const QColor brush = backColor && ownBrush ? BrushColor(run.State.BrushColor) : QColor();
    int i = run.From;
    while (i < run.To) {
      while (i >= rowEnd && sub < pl.SubLines() - 1) {
        if (sub >= firstSub)
          rowTop += pl.RowHeight(sub);
        ++sub;
        rowEnd = sub < int(pl.Breaks.size()) ? pl.Breaks[size_t(sub)] : pl.To;
        x = left;
      }
      if (sub > lastSub)
        return;
      const int stop = std::min(run.To, rowEnd);
      piece.clear();
      FGlyphs.clear();
      FPositions.clear();
      bool glyphs = e.Raw.isValid();
      const qreal x0 = x;
      auto put = [&](QChar c) {
        const char16_t u = c.unicode();
        if (glyphs && u < 128 && e.AsciiGlyph[u] != 0) {
          FGlyphs.append(e.AsciiGlyph[u]);
          FPositions.append(QPointF(x - x0, 0));
        } else {
          glyphs = false;
        }
        piece += c;
        x += e.Advance(u);
      };
      for (int k = i; k < stop; ++k) {
        const QChar c = text[k];
        if (c == u'\t') {
          const int next = FSource->NextTabStop(column, FTabSize);
          for (; column < next; ++column)
            put(u' ');
        } else {
          put(c);
          ++column;
        }
      }
      if (sub >= firstSub && x0 < right) {
        const int h = pl.RowHeight(sub);
        if (brush.isValid())
          canvas.fillRect(QRectF(x0, rowTop, x - x0, h), brush);
        const QPointF origin(x0, rowTop + h - (e.Height - e.Ascent));
        if (glyphs) {
          // Glyphs at the measured advances: no shaping on the way.
          QGlyphRun run;
          run.setRawFont(e.Raw);
          run.setGlyphIndexes(FGlyphs);
          run.setPositions(FPositions);
          run.setUnderline(e.Font.underline());
          run.setStrikeOut(e.Font.strikeOut());
          canvas.drawGlyphRun(origin, run);
        } else {
          canvas.drawText(origin, piece);
        }
      }
      i = stop;
    }
  }
}

void TznSyntPrinter::DrawLineNumber(QPainter& canvas, int line, const QRect& column, bool alignRight)
{
  const QFontMetricsF& m = FMetrics->NumberMetrics;
  const QString number = QString::number(line + 1);
  canvas.setFont(FMetrics->NumberFont);
  canvas.setPen(TextColor(FFontLineNumbers.Color()));
  FCanvasFont = nullptr;
  FCanvasPen = QColor();
  const qreal x = alignRight ? column.left() + column.width() - m.horizontalAdvance(number) : column.left();
  const qreal y = column.top() + (column.height() - m.height()) / 2 + m.ascent();
  canvas.drawText(QPointF(x, y), number);
}

int TznSyntPrinter::LeadColumn(int line) const
{
  const IExportSource& s = *FSource;
  const QString text = s.Text(s.LineStart(line), s.LineLength(line));
  int column = 0;
  for (const QChar c : text) {
    if (c == u' ')
      ++column;
    else if (c == u'\t')
      column = s.NextTabStop(column, FTabSize);
    else
      return column;
  }
  return INT_MAX;
}

// As on the screen: a staple stands just left of the leading column of its
// block's first and last lines, with ticks to the right at its ends, and
// shows only where it passes through leading white space. The column is
// worked out here for the page's font, never taken from the editor's.
void TznSyntPrinter::DrawStaples(QPainter& canvas, const TPrintLine& pl, bool firstRow, bool lastRow, int left,
                                 int top, int bottom)
{
  // A column block cut out of the line leaves no indentation to stand in.
  if (pl.From > 0)
    return;
  std::vector<TPaintStaple> staples;
  FSource->StaplesOfLine(pl.Line, staples);
  if (staples.empty())
    return;
  const int lead = LeadColumn(pl.Line);
  const TMetrics::TEntry& base = FMetrics->Get(*this, FSource->Font());
  const qreal space = base.Advance(u' ');
  // Screen pixels become device pixels at the printer's resolution.
  const TznPrinterInfo& info = Info();
  const qreal scale = info.ScreenDpiX > 0 ? qreal(info.DpiX) / info.ScreenDpiX : 1.0;
  const int offset = int(std::lround(FSource->StapleOffset() * scale));
  const int tick = int(std::lround(10 * scale));
  for (const TPaintStaple& st : staples) {
    if (st.Pen.Style() == psClear || st.Pen.Mode() == pmNop)
      continue;
    const int first = FSource->OffsetToCaret(st.StartPos).Y;
    const int last = FSource->OffsetToCaret(std::max(st.StartPos, st.EndPos - 1)).Y;
    int column = std::min(LeadColumn(first), LeadColumn(last));
    if (column == INT_MAX)
      column = 0;
    if (lead != INT_MAX && column > lead)
      continue;
    QPen pen(TextColor(st.Pen.Color()));
    pen.setWidth(std::max(1, int(std::lround(st.Pen.Width() * scale))));
    pen.setCapStyle(Qt::FlatCap);
    switch (st.Pen.Style()) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    canvas.setPen(pen);
    FCanvasPen = QColor();
    const int x = left + int(std::lround(column * space)) - offset;
    canvas.drawLine(x, top, x, bottom - 1);
    if (pl.Line == first && firstRow)
      canvas.drawLine(x, top, x + tick, top);
    if (pl.Line == last && lastRow)
      canvas.drawLine(x, bottom - 1, x + tick, bottom - 1);
  }
}

void TznSyntPrinter::DrawBody(QPainter& canvas, int page, const TSideSizes& sides, const QRect& body)
{
  if (!Source() || page < 1 || page > int(FPages.size()))
    return;
  // The fonts of the layout serve every page drawn from it.
  if (!FMetrics)
    PrepareMetrics();
  const TPageBreak start = FPages[size_t(page - 1)];
  const bool last = page == int(FPages.size());
  const TPageBreak end = last ? TPageBreak{INT_MAX, 0} : FPages[size_t(page)];
  const QRect text = body.adjusted(sides.Left, 0, -sides.Right, 0);
  // Styles up to the page's end are known before its first line is drawn.
  const size_t lastIndex = last ? FLines.size() - 1 : size_t(FPageLine[size_t(page)]);
  if (lastIndex < FLines.size())
    FSource->AnalyzeUpTo(FSource->LineStart(FLines[lastIndex].Line) + FLines[lastIndex].To);
  canvas.save();
  canvas.setClipRect(body);
  canvas.setBrush(Qt::NoBrush);
  FCanvasFont = nullptr;
  FCanvasPen = QColor();
  int top = text.top();
  for (size_t k = size_t(FPageLine[size_t(page - 1)]); k < FLines.size(); ++k) {
    const TPrintLine& pl = FLines[k];
    if (pl.Line > end.Line || (pl.Line == end.Line && end.SubLine == 0))
      break;
    // A layout older than the text (edited since) draws only what still
    // exists; the next pagination brings it up to date.
    if (pl.Line >= FSource->LineCount() || pl.To > FSource->LineLength(pl.Line))
      break;
    const int firstSub = pl.Line == start.Line ? start.SubLine : 0;
    const int lastSub = pl.Line == end.Line ? end.SubLine - 1 : pl.SubLines() - 1;
    if (lastSub < firstSub)
      break;
    const int h = pl.Height(firstSub, lastSub);
    // Rows that reach beyond the body are cut at its edge; the others need
    // no clip of their own.
    const bool clip = pl.Breaks.empty() && !FOptions.testFlag(mpWordWrap);
    if (clip) {
      canvas.save();
      canvas.setClipRect(QRect(text.left(), top, text.width(), h).intersected(body));
      FCanvasFont = nullptr;
      FCanvasPen = QColor();
    }
    DrawLine(canvas, pl, firstSub, lastSub, text.left(), top, text.right() + 1);
    if (clip) {
      canvas.restore();
      FCanvasFont = nullptr;
      FCanvasPen = QColor();
    }
    if (FOptions.testFlag(mpBlockStaples))
      DrawStaples(canvas, pl, firstSub == 0, lastSub == pl.SubLines() - 1, text.left(), top, top + h);
    if (sides.Left > 0)
      DrawLineNumber(canvas, pl.Line, QRect(body.left(), top, sides.Left, h), false);
    if (sides.Right > 0)
      DrawLineNumber(canvas, pl.Line, QRect(text.right() + 1, top, sides.Right, h), true);
    top += h;
  }
  canvas.restore();
}

// ------------------------------------------------------------- commands

void TznSyntPrinter::PrintPreview() { ShowPrintPreview(*this); }

bool TznSyntPrinter::PageSetup()
{
  if (!PageSetupLauncher())
    return false;
  if (!PageSetupLauncher()(*this))
    return false;
  MarkChanged();
  return true;
}

void TznSyntPrinter::Assign(const TPersistent& source)
{
  TznCustomPrinter::Assign(source);
  if (const auto* other = qobject_cast<const TznSyntPrinter*>(&source)) {
    FOptions = other->FOptions;
    SetColorMode(other->ColorMode());
    FFontLineNumbers = other->FFontLineNumbers;
    FLineNumbersPos = other->FLineNumbersPos;
    FPrintSelection = other->FPrintSelection;
  }
}

} // namespace zn
