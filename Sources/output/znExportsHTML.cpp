/*
 * Writes styled text as an HTML page whose style sheet holds one rule for each lexer format. Every
 * piece of text is wrapped in SPANs whose ids match those rules, because both sides build the id
 * with StyleId. BeginExport resets the state, then each NextStylePos closes the spans of the last
 * piece and opens those of the next, and EndExport closes what is left. StyleList links these
 * steps: its size is the number of spans now open, so it must not change between opening and
 * closing.
 */
#include "output/znExports.h"
#include "platform/znCodePages.h"
#include "platform/gui/znGraphics.h"
#include "syntax/znSyntAnal.h"

namespace zn {

namespace {

const char* Decoration(TFontStyles style)
{
  // Only one decoration is returned: a font both underlined and struck out gives "underline".
  if (style.testFlag(fsUnderline))
    return "underline";
  return style.testFlag(fsStrikeOut) ? "line-through" : "none";
}

const char* Weight(TFontStyles style) { return style.testFlag(fsBold) ? "bold" : "normal"; }

const char* Slant(TFontStyles style) { return style.testFlag(fsItalic) ? "italic" : "normal"; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

THTMLSyntExport::THTMLSyntExport(TComponent* owner) : TBaseFormattedExport(owner) {}

QString THTMLSyntExport::StyleId(const QString& displayName)
{
  // Anything but ASCII letters, digits and the underscore becomes an underscore, so "Line comment"
  // gives "Line_comment". Style sheet and tags must both use this form or the rules would not
  // apply.
  QString id = displayName;
  for (QChar& c : id) {
    const char16_t u = c.unicode();
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    if (!keep)
      c = QLatin1Char('_');
  }
  return id;
}

QString THTMLSyntExport::HtmlColor(TColor color)
{
  // ColorToRGB turns system colours into real ones before the channels are split. Red 255, green
  // 128, blue 0 gives "#FF8000".
  const TColor rgb = ColorToRGB(color);
  return QString::asprintf("#%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QString THTMLSyntExport::StyleRule(const TSyntaxFormat& style)
{
  // The format type decides how far the rule goes: ftBackGround stops after the background,
  // ftColor after the text colour, and only ftCustomFont adds size and family. A colour of clNone
  // is left out, so the one of the enclosing element shows through.
  QString rule;
  if (style.BgColor() != clNone)
    rule += QStringLiteral("background-color: ") + HtmlColor(style.BgColor()) + QLatin1Char(';');
  if (style.FormatType() == ftBackGround)
    return rule;
  const TFont& font = style.Font();
  if (font.Color() != clNone)
    rule += QStringLiteral(" color: ") + HtmlColor(font.Color()) + QLatin1Char(';');
  if (style.FormatType() == ftColor)
    return rule;
  rule += QStringLiteral(" font-weight: %1;").arg(QLatin1String(Weight(font.Style())));
  rule += QStringLiteral(" font-style: %1;").arg(QLatin1String(Slant(font.Style())));
  rule += QStringLiteral(" text-decoration: %1;").arg(QLatin1String(Decoration(font.Style())));
  if (style.FormatType() == ftCustomFont) {
    rule += QStringLiteral(" font: %1pt;").arg(font.Size());
    rule += QStringLiteral(" font-family: \"%1\";").arg(font.Name());
  }
  return rule;
}

// Names browsers know the code pages by; other code pages go by their
// converter's name.
QString THTMLSyntExport::CharsetName(int codePage)
{
  // Placeholders such as CP_ACP, which GetHeader passes, must become a real number first, or no
  // case below would match.
  codePage = ResolveCodePage(codePage);
  switch (codePage) {
  case CP_UTF8: return QStringLiteral("utf-8");
  case 932: return QStringLiteral("Shift_JIS");
  case 936: return QStringLiteral("GBK");
  case 949: return QStringLiteral("EUC-KR");
  case 950: return QStringLiteral("Big5");
  case 20866: return QStringLiteral("KOI8-R");
  case 21866: return QStringLiteral("KOI8-U");
  default: break;
  }
  if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
    return QStringLiteral("windows-%1").arg(codePage);
  // 28591 gives ISO-8859-1 and 28605 gives ISO-8859-15.
  if (codePage >= 28591 && codePage <= 28605)
    return QStringLiteral("ISO-8859-%1").arg(codePage - 28590);
  const QString name = CodePageName(codePage);
  return name.isEmpty() ? QStringLiteral("utf-8") : name;
}

void THTMLSyntExport::BeginExport()
{
  TBaseFormattedExport::BeginExport();
  // Entries left in StyleList would make the first NextStylePos write closing tags for spans this
  // page never opened.
  StyleList().clear();
  FTags.clear();
  // Each character is tried once here so that WriteText needs only a table lookup. The index is
  // the character less 128: 233 is found at 105.
  for (int c = 128; c < 256; ++c) {
    const char16_t unit = char16_t(c);
    QByteArray bytes;
    FEncodable[c - 128] = WideToNarrowStrict(QStringView(&unit, 1), CP_ACP, bytes);
  }
}

const QString& THTMLSyntExport::OpeningTag(const TSyntaxFormat* style)
{
  // Tags are cached by the style's address and built on first use. The reference points into
  // FTags, so it should be used up before the next call, which may add an entry.
  for (const auto& [known, tag] : FTags)
    if (known == style)
      return tag;
  FTags.emplace_back(style, QStringLiteral("<SPAN id=\"%1\">").arg(StyleId(style->DisplayName())));
  return FTags.back().second;
}

// Markup makes source code some seven times longer; memory that is reserved
// but never written costs nothing.
void THTMLSyntExport::ReserveFor(int length)
{
  // The cast comes before the multiplication, so a long text cannot overflow int.
  Reserve(Body(), qsizetype(length) * 8);
}

void THTMLSyntExport::CloseSpans()
{
  for (size_t i = 0; i < StyleList().size(); ++i)
    Body() += u"</span>";
}

int THTMLSyntExport::NextStylePos(int& pos)
{
  // The closing tags are counted from the old StyleList, so they must be written before the base
  // call collects the styles of the next piece.
  CloseSpans();
  const int next = TBaseFormattedExport::NextStylePos(pos);
  for (const TStyleEntry& entry : StyleList())
    Body() += OpeningTag(entry.Style);
  return next;
}

void THTMLSyntExport::EndExport()
{
  // The last piece has no NextStylePos after it, so its spans are closed here. Emptying the list
  // keeps them from being closed twice.
  CloseSpans();
  StyleList().clear();
  TBaseFormattedExport::EndExport();
}

// Escapes: "&", "<", ">", every space after a space, and every character
// above 255 as a numeric reference (a surrogate pair as one, for the
// character it encodes), as well as the characters from 128 that the
// system code page has no byte for. Runs that need nothing are copied
// whole.
void THTMLSyntExport::WriteText(QStringView text)
{
  QString& body = Body();
  const char16_t* p = text.utf16();
  const qsizetype n = text.size();
  // Start of the stretch not yet copied. For "a<b", the escape at index 1 first flushes "a" and
  // sets run to 2, and the last flush copies "b".
  qsizetype run = 0;
  auto flush = [&](qsizetype i) {
    if (i > run)
      body.append(reinterpret_cast<const QChar*>(p + run), i - run);
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = p[i];
    const char16_t* escape = nullptr;
    switch (c) {
    case u'&': escape = u"&amp;"; break;
    case u'<': escape = u"&lt;"; break;
    case u'>': escape = u"&gt;"; break;
    case u' ':
      // The test looks at the source text, not the output, so three spaces give one plain space
      // and two "&nbsp;". The first character of a call has no predecessor and stays plain.
      if (i > 0 && p[i - 1] == u' ')
        escape = u"&nbsp;";
      break;
    default:
      break;
    }
    if (escape) {
      flush(i);
      body += QStringView(escape);
      run = i + 1;
    } else if (c > 255 || (c >= 128 && !FEncodable[c - 128])) {
      flush(i);
      char32_t code = c;
      // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;".
      // The extra step of i keeps the low half from being written again.
      if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(p[i + 1])) {
        code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
        ++i;
      }
      body += QLatin1String("&#");
      body += QString::number(uint(code));
      body += QLatin1Char(';');
      run = i + 1;
    }
  }
  flush(n);
}

void THTMLSyntExport::WriteLineBreak()
{
  Body() += u"<br>\r\n";
}

QStringList THTMLSyntExport::StyleSheet() const
{
  QStringList sheet{QStringLiteral("<STYLE TYPE=\"text/css\" TITLE=\"Bright Colours\">")};
  IExportSource* source = LiveSource();
  // Without a finished analysis or a lexer, the sheet holds only its opening and closing tags.
  TSyntAnalyzer* lexer = source && source->HasAnalysis() ? source->Lexer() : nullptr;
  if (lexer) {
    if (const TSyntaxFormat* def = lexer->DefaultStyle()) {
      sheet << QStringLiteral("#seDefault {%1}").arg(StyleRule(*def));
    } else {
      // A lexer without a default style leaves the look of plain text to the source's own font and
      // colour.
      const TFont font = source->Font();
      sheet << QStringLiteral("#seDefault {color: %1; font-family: \"%2\"; text-decoration: %3;font-weight: %4; "
                              "font-style: %5; background-color: %6; font: %7pt;}")
                 .arg(HtmlColor(font.Color()), font.Name(), QLatin1String(Decoration(font.Style())),
                      QLatin1String(Weight(font.Style())), QLatin1String(Slant(font.Style())),
                      HtmlColor(source->Color()), QString::number(font.Size()));
    }
    const TStylesCollection* formats = lexer->Formats();
    for (int i = 0; i < formats->Count(); ++i) {
      const TSyntaxFormat* style = formats->Items(i);
      sheet << QStringLiteral("#%1 {%2}").arg(StyleId(style->DisplayName()), StyleRule(*style));
    }
  }
  sheet << QStringLiteral("</STYLE>");
  return sheet;
}

// The page declares the code page SaveToStream writes it in, so that
// characters 128 to 255 read back as they were written.
QString THTMLSyntExport::GetHeader() const
{
  QString header = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html><head>");
  header += QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\">").arg(CharsetName(CP_ACP));
  for (const QString& line : StyleSheet())
    header += line + QLatin1String("\r\n");
  // The id ties the body to the seDefault rule, which text outside any span takes its look from.
  header += QLatin1String("</head>\r\n<body id=\"seDefault\">");
  return header;
}

QString THTMLSyntExport::GetFooter() const
{
  return QStringLiteral("</body></html>");
}

void THTMLSyntExport::SaveToStream(TStream& stream)
{
  RunChosenExport();
  WriteNarrow(stream);
}

} // namespace zn
