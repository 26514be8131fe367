#include "output/znExports.h"
#include "platform/znCodePages.h"
#include "platform/znGraphics.h"
#include "syntax/znSyntAnal.h"
#include "text/znClipboardText.h"

namespace zn {

namespace {

constexpr TColor kPlainWhite = RGB(255, 255, 255);

// The RTF switch of a font style and whether it is on.
struct TStyleWord { TFontStyle Style; const char* Word; };
constexpr TStyleWord kStyleWords[] = {
  {fsBold, "\\b"}, {fsItalic, "\\i"}, {fsUnderline, "\\ul"}, {fsStrikeOut, "\\strike"}};

} // namespace

TRTFSyntExport::TRTFSyntExport(TComponent* owner) : TBaseFormattedExport(owner) {}

TRTFSyntExport::TRtfFont TRTFSyntExport::EditorFont() const
{
  IExportSource* source = LiveSource();
  const TFont font = source ? source->Font() : TFont();
  return {font.Name(), font.Size(), ColorToRGB(font.Color()), font.Style()};
}

void TRTFSyntExport::BeginExport()
{
  TBaseFormattedExport::BeginExport();
  StyleList().clear();
  FRtf.clear();
  FHasRtfLine = false;
  FFonts.clear();
  FColors.clear();
  FCurrentFont = TRtfFont();
  FCurrentBackground = kPlainWhite;
  // The document names no code page, so a character is written as a byte
  // only where the system code page has one byte for it; the others go as
  // Unicode escapes, like the characters above 255.
  for (int c = 128; c < 256; ++c) {
    const char16_t unit = char16_t(c);
    QByteArray byte;
    FSingleByte[c - 128] = WideToNarrowStrict(QStringView(&unit, 1), CP_ACP, byte) && byte.size() == 1;
  }
  IExportSource* source = LiveSource();
  WriteFormatting(EditorFont(), ColorToRGB(source ? source->Color() : clWindow));
  if (FFonts.isEmpty())
    FFonts << FCurrentFont.Name;
}

int TRTFSyntExport::ColorIndex(TColor rgb)
{
  for (size_t i = 0; i < FColors.size(); ++i)
    if (FColors[i] == rgb)
      return int(i);
  FColors.push_back(rgb);
  return int(FColors.size()) - 1;
}

int TRTFSyntExport::FontIndex(const QString& name)
{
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
void TRTFSyntExport::WriteFormatting(const TRtfFont& font, TColor background)
{
  QString out;
  if (background != FCurrentBackground)
    out += QStringLiteral("\\highlight%1").arg(ColorIndex(background));
  if (font.Color != FCurrentFont.Color)
    out += QStringLiteral("\\cf%1").arg(ColorIndex(font.Color));
  if (font.Name != FCurrentFont.Name)
    out += QStringLiteral("\\f%1").arg(FontIndex(font.Name));
  if (font.Size != FCurrentFont.Size)
    out += QStringLiteral("\\fs%1").arg(font.Size * 2);
  for (const TStyleWord& word : kStyleWords) {
    const bool on = font.Style.testFlag(word.Style);
    if (on != FCurrentFont.Style.testFlag(word.Style)) {
      out += QLatin1String(word.Word);
      if (!on)
        out += QLatin1Char('0');
    }
  }
  if (!out.isEmpty()) {
    out += QLatin1Char(' ');
    AppendRtf(out);
  }
  FCurrentFont = font;
  FCurrentBackground = background;
}

void TRTFSyntExport::ApplyStyle(const TSyntaxFormat* style, TRtfFont& font, TColor& background)
{
  if (!style->Enabled())
    return;
  if (style->BgColor() != clNone)
    background = ColorToRGB(style->BgColor());
  const TFont& styleFont = style->Font();
  const bool hasColor = styleFont.Color() != clNone;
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

int TRTFSyntExport::NextStylePos(int& pos)
{
  const int next = TBaseFormattedExport::NextStylePos(pos);
  IExportSource* source = LiveSource();
  TRtfFont font = EditorFont();
  TColor background = ColorToRGB(source ? source->Color() : clWindow);
  if (TSyntAnalyzer* lexer = source && source->HasAnalysis() ? source->Lexer() : nullptr)
    if (const TSyntaxFormat* def = lexer->DefaultStyle())
      ApplyStyle(def, font, background);
  for (const TExportStyleEntry& entry : StyleList())
    ApplyStyle(entry.Style, font, background);
  WriteFormatting(font, background);
  return next;
}

void TRTFSyntExport::ReserveFor(int length)
{
  TBaseFormattedExport::ReserveFor(length);
  Reserve(FRtf, qsizetype(length) * 4);
}

void TRTFSyntExport::WriteText(const QString& text)
{
  TBaseFormattedExport::WriteText(text);
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c > 255 || (c >= 128 && !FSingleByte[c - 128]))
      out += QStringLiteral("\\u%1  ").arg(uint(c));
    else if (c == u'\t')
      out += QLatin1String("\\tab ");
    else if (c == u'\\' || c == u'{' || c == u'}')
      out += QLatin1Char('\\') + ch;
    else
      out += ch;
  }
  AppendRtf(out);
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

// Unlike the plain copy, a clipboard failure reaches the caller.
void TRTFSyntExport::CopyToClipboard()
{
  RunChosenExport();
  PutTextOnClipboard(PlainBody());
  QByteArray rtf = WideToNarrow(ExportData(), CP_ACP);
  rtf.append('\0');
  SetClipboardBuffer(RtfClipboardFormat(), rtf);
}

} // namespace zn
