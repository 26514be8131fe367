/*
 * Writes styled text as RTF, with control words only where the formatting changes. BeginExport
 * resets the state and writes the editor's own formatting; each NextStylePos then composes the
 * formatting of the next piece and writes the difference. FCurrentFont and FCurrentBackground must
 * mirror what the document has been told so far. Fonts and colours enter their tables when first
 * used, so GetHeader is complete only after the body has been walked.
 */
#include "output/znExports.h"
#include "platform/znCodePages.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include "editor/znSyntMemoCompanions.h"
#include "text/gui/znClipboardText.h"

namespace zn {

namespace {

constexpr TColor kPlainWhite = RGB(255, 255, 255);

// The constant only gives the call a place to run: static initialisation registers SelectionToRtf
// with the editor side.
const bool kSelectionExporterInstalled = [] {
  SetSelectionRtfExporter(SelectionToRtf);
  return true;
}();

// The RTF switch of a font style and whether it is on.
struct TStyleWord { TFontStyle Style; const char* Word; };
// The bare word switches the attribute on and the word with a 0 after it switches it off, as in
// "\b" and "\b0".
constexpr TStyleWord kStyleWords[] = {
  {fsBold, "\\b"}, {fsItalic, "\\i"}, {fsUnderline, "\\ul"}, {fsStrikeOut, "\\strike"}};

} // namespace

TRTFSyntExport::TRTFSyntExport(TComponent* owner) : TBaseFormattedExport(owner) {}

void TRTFSyntExport::BeginExport()
{
  TBaseFormattedExport::BeginExport();
  StyleList().clear();
  FRtf.clear();
  FHasRtfLine = false;
  FFonts.clear();
  FColors.clear();
  FCurrentFont = TRtfFont();
  // The page is taken to start white, so a white editor background writes no highlight and any
  // other one does.
  FCurrentBackground = kPlainWhite;
  // The document names no code page, so a character is written as a byte
  // only where the system code page has one byte for it; the others go as
  // Unicode escapes, like the characters above 255.
  for (int c = 128; c < 256; ++c) {
    const char16_t unit = char16_t(c);
    QByteArray byte;
    // Conversion alone is not enough: under UTF-8 the character 233 converts to two bytes and so
    // still goes as an escape.
    FSingleByte[c - 128] = WideToNarrowStrict(QStringView(&unit, 1), CP_ACP, byte) && byte.size() == 1;
  }
  IExportSource* source = LiveSource();
  const TFont font = source ? source->Font() : TFont();
  // Colours are kept as resolved RGB, so that FormattingChange compares real values rather than
  // system colour names.
  FEditorFont = {font.Name(), font.Size(), ColorToRGB(font.Color()), font.Style()};
  FEditorBackground = ColorToRGB(source ? source->Color() : clWindow);
  TSyntAnalyzer* lexer = source && source->HasAnalysis() ? source->Lexer() : nullptr;
  FDefaultStyle = lexer ? lexer->DefaultStyle() : nullptr;
  WriteFormatting(FEditorFont, FEditorBackground);
  // A font name equal to the initial one writes no change and enters no font, but the header's
  // \deff0 needs an entry 0.
  if (FFonts.isEmpty())
    FFonts << FCurrentFont.Name;
}

int TRTFSyntExport::ColorIndex(TColor rgb)
{
  // The index is the position in the header's colour table, which lists FColors in this order.
  // Entries may be added during an export but not moved or removed, since the body already refers
  // to them.
  for (size_t i = 0; i < FColors.size(); ++i)
    if (FColors[i] == rgb)
      return int(i);
  FColors.push_back(rgb);
  return int(FColors.size()) - 1;
}

int TRTFSyntExport::FontIndex(const QString& name)
{
  // The same holds for fonts: the number returned is the one GetHeader gives the name in the font
  // table.
  const int index = int(FFonts.indexOf(name));
  if (index >= 0)
    return index;
  FFonts << name;
  return int(FFonts.size()) - 1;
}

void TRTFSyntExport::AppendRtf(QStringView text)
{
  FRtf += text;
  FHasRtfLine = true;
}

// Only what differs from the current formatting is written.
QString TRTFSyntExport::FormattingChange(const TRtfFont& font, TColor background)
{
  QString out;
  auto control = [&out](const char* word, int value) {
    out += QLatin1String(word);
    out += QString::number(value);
  };
  if (background != FCurrentBackground)
    control("\\highlight", ColorIndex(background));
  if (font.Color != FCurrentFont.Color)
    control("\\cf", ColorIndex(font.Color));
  if (font.Name != FCurrentFont.Name)
    control("\\f", FontIndex(font.Name));
  // RTF counts font sizes in half points, so 10 points give "\fs20".
  if (font.Size != FCurrentFont.Size)
    control("\\fs", font.Size * 2);
  for (const TStyleWord& word : kStyleWords) {
    const bool on = font.Style.testFlag(word.Style);
    if (on != FCurrentFont.Style.testFlag(word.Style)) {
      out += QLatin1String(word.Word);
      if (!on)
        out += QLatin1Char('0');
    }
  }
  // The space ends the last control word. Without it, bold followed by the text "x" would read as
  // the word "\bx".
  if (!out.isEmpty())
    out += QLatin1Char(' ');
  // The new state is recorded at once, so the caller must write the returned text. Dropping it
  // would leave later changes measured against formatting the document never received.
  FCurrentFont = font;
  FCurrentBackground = background;
  return out;
}

void TRTFSyntExport::WriteFormatting(const TRtfFont& font, TColor background)
{
  const QString change = FormattingChange(font, background);
  if (!change.isEmpty())
    AppendRtf(change);
}

void TRTFSyntExport::ApplyStyle(const TSyntaxFormat* style, TRtfFont& font, TColor& background)
{
  if (!style->Enabled())
    return;
  if (style->BgColor() != clNone)
    background = ColorToRGB(style->BgColor());
  const TFont& styleFont = style->Font();
  const bool hasColor = styleFont.Color() != clNone;
  // ftBackGround leaves the font alone, its colour included. ftFontAttr replaces the whole set of
  // attributes rather than adding to it, and ftCustomFont also takes name and size. Apart from
  // ftBackGround, a text colour applies unless it is clNone.
  switch (style->FormatType()) {
  case ftBackGround:
    return;
  case ftCustomFont:
    font.Name = styleFont.Name();
    font.Size = styleFont.Size();
    font.Style = styleFont.Style();
    break;
  case ftFontAttr:
    font.Style = styleFont.Style();
    break;
  case ftColor:
    break;
  }
  if (hasColor)
    font.Color = ColorToRGB(styleFont.Color());
}

void TRTFSyntExport::ComposeFormatting(const TStyleEntries& styles, TRtfFont& font, TColor& background) const
{
  // Composition starts from the editor's look each time, not from the current formatting, so a
  // style that has ended leaves nothing behind. The lexer's default style comes next, then the
  // entries in order, later ones winning.
  font = FEditorFont;
  background = FEditorBackground;
  if (FDefaultStyle)
    ApplyStyle(FDefaultStyle, font, background);
  for (const TStyleEntry& entry : styles)
    ApplyStyle(entry.Style, font, background);
}

int TRTFSyntExport::NextStylePos(int& pos)
{
  const int next = TBaseFormattedExport::NextStylePos(pos);
  TRtfFont font;
  TColor background = 0;
  ComposeFormatting(StyleList(), font, background);
  WriteFormatting(font, background);
  return next;
}

void TRTFSyntExport::ReserveFor(int length)
{
  TBaseFormattedExport::ReserveFor(length);
  Reserve(FRtf, qsizetype(length) * 4);
}

void TRTFSyntExport::WriteText(QStringView text)
{
  TBaseFormattedExport::WriteText(text);
  FHasRtfLine = true;
  const QChar* p = text.data();
  const qsizetype n = text.size();
  // Start of the stretch not yet copied; ordinary characters are appended in one go when an escape
  // or the end is reached.
  qsizetype run = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i].unicode();
    const bool wide = c > 255 || (c >= 128 && !FSingleByte[c - 128]);
    if (!wide && c != u'\t' && c != u'\\' && c != u'{' && c != u'}')
      continue;
    FRtf.append(p + run, i - run);
    run = i + 1;
    if (wide) {
      FRtf += QLatin1String("\\u");
      FRtf += QString::number(uint(c));
      FRtf += QLatin1String("  ");
    } else if (c == u'\t') {
      FRtf += QLatin1String("\\tab ");
    } else {
      FRtf += QLatin1Char('\\');
      FRtf += p[i];
    }
  }
  FRtf.append(p + run, n - run);
}

void TRTFSyntExport::WriteLineBreak()
{
  TBaseFormattedExport::WriteLineBreak();
  AppendRtf(u"\r\n\\par ");
}

QString TRTFSyntExport::GetHeader() const
{
  QString header = QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl");
  for (int i = 0; i < FFonts.size(); ++i)
    header += QStringLiteral("{\\f%1\\fmodern %2;}").arg(i).arg(FFonts[i]);
  header += QLatin1String("}\r\n{\\colortbl");
  for (const TColor rgb : FColors)
    header += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(GetRValue(rgb)).arg(GetGValue(rgb)).arg(GetBValue(rgb));
  header += QLatin1String("}\r\n\\deflang1033\\pard\\plain");
  return header;
}

QString TRTFSyntExport::GetBody() const
{
  // FHasRtfLine tells whether anything was written, so an export that wrote nothing yields an
  // empty body without a line break.
  return FHasRtfLine ? FRtf + QLatin1String("\r\n") : QString();
}

QString TRTFSyntExport::GetFooter() const
{
  return QStringLiteral("}");
}

void TRTFSyntExport::SaveToStream(TStream& stream)
{
  RunChosenExport();
  WriteNarrow(stream);
}

QByteArray SelectionToRtf(TCustomSyntaxMemo& memo)
{
  // The exporter lives only for this call and borrows the control; the returned bytes are its own
  // copy.
  TRTFSyntExport exporter;
  exporter.SetSyntMemo(&memo);
  exporter.ExportSelection();
  return exporter.ClipboardRtf();
}

QByteArray TRTFSyntExport::ClipboardRtf() const
{
  QByteArray rtf = WideToNarrow(ExportData(), CP_ACP);
  // The terminating zero is part of the array, so the size passed to the clipboard includes it.
  rtf.append('\0');
  return rtf;
}

// Unlike the plain copy, a clipboard failure reaches the caller.
void TRTFSyntExport::CopyToClipboard()
{
  // A single run supplies both clipboard forms, so the plain text and the RTF hold the same
  // stretch.
  RunChosenExport();
  PutTextOnClipboard(PlainBody());
  SetClipboardBuffer(RtfClipboardFormat(), ClipboardRtf());
}

} // namespace zn
