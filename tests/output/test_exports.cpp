/*
 * Checks what the plain text, HTML and RTF exporters produce from the same kind of source. The
 * fixture holds a text and a lexer and hands out adapters; a test sets up an adapter, gives it to
 * an exporter with SetSource, picks an export type where saving or copying needs one, and then
 * exports, saves or copies. Results are read back from ExportData, a memory stream, a file or the
 * clipboard. Expected strings are exact, so a change in spacing or in the order of attributes
 * fails here.
 */
#include "znExportFixture.h"
#include "platform/znCodePages.h"
#include "platform/znException.h"
#include "text/gui/znClipboardText.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::ExportFixture;

// Exercises each style once or more: "ab" and "cd" come out as Word, "12" as Num, "@q" as
// My_Style_, and "#x" is hidden.
const QString kStyledText = QStringLiteral("ab 12\n#x cd @q");

// Cuts out what stands between the opening body tag and the last closing one. The page must hold
// both tags, since the positions are not checked.
QString HtmlBody(const QString& page)
{
  const QString open = QStringLiteral("<body id=\"seDefault\">");
  const qsizetype from = page.indexOf(open) + open.size();
  return page.mid(from, page.lastIndexOf(QStringLiteral("</body>")) - from);
}

// Returns everything after the first \pard\plain, including the line break and brace that close
// the document, so callers must expect that tail.
QString RtfBody(const QString& document)
{
  const QString open = QStringLiteral("\\pard\\plain");
  return document.mid(document.indexOf(open) + open.size());
}

TEST(PlainExport, JoinsLinesWithCrLfAndTakesTextUnchanged)
{
  ExportFixture f;
  EXPECT_EQ(f.ExportAll<TPlainTextSyntExport>(QStringLiteral("ab\ncd")), QStringLiteral("ab\r\ncd"));
  // No styles, no escapes, and hidden text stays in the plain copy.
  EXPECT_EQ(f.ExportAll<TPlainTextSyntExport>(QStringLiteral("a<b>  #h\r\n\r\nc\t")),
            QStringLiteral("a<b>  #h\r\n\r\nc\t"));
}

// Block coordinates are left, top, right, bottom, with the right column exclusive and the bottom
// line included.
TEST(PlainExport, ColumnBlockConvertsVisualColumnsAndBreaksAfterEveryLine)
{
  ExportFixture f;
  f.SetText(QStringLiteral("abcdef\n\tXYZ\nab\nlong line"));
  TPlainTextSyntExport exporter;
  exporter.SetSource(f.Adapter());
  // Columns 1 to 9: inside the tab on line 1 (tab stops every 8), past
  // the end of line 2, and line 3 cut at the right edge.
  exporter.ExportBlock({1, 0, 9, 3});
  EXPECT_EQ(exporter.BlockType(), TPlainTextSyntExport::kColumnBlockType);
  EXPECT_EQ(exporter.ExportData(), QStringLiteral("bcdef\r\n\tX\r\nb\r\nong line\r\n"));
  // The second argument is a length, not an end: 3 characters from offset 2 give "cde". The new
  // export replaces the block's data and its block type.
  exporter.ExportRange(2, 3);
  EXPECT_EQ(exporter.BlockType(), TPlainTextSyntExport::kRangeBlockType);
  EXPECT_EQ(exporter.ExportData(), QStringLiteral("cde"));
}

TEST(PlainExport, SelectionAndExportTypeChooseWhatIsSaved)
{
  ExportFixture f;
  f.SetText(QStringLiteral("one\ntwo\nthree"));
  auto adapter = f.Adapter();
  // Start and length: "e", one line break and "two" make 5 characters. The break counts as one
  // here although it is written as CR LF.
  adapter->SetSelection(2, 5);
  // The exporter takes over the adapter below; this plain pointer lets the test change the
  // selection later and is valid only while the exporter keeps that adapter.
  TTextSourceExportSource* selection = adapter.get();
  TPlainTextSyntExport exporter;
  exporter.SetSource(std::move(adapter));
  struct Case { TExportType Type; const char* Expected; };
  const Case cases[] = {{etAllText, "one\r\ntwo\r\nthree"}, {etSelection, "e\r\ntwo"}, {etCustom, "e\r\ntwo"}};
  for (const Case& c : cases) {
    exporter.SetExportType(c.Type);
    TMemoryStream stream;
    exporter.SaveToStream(stream);
    EXPECT_EQ(stream.Data(), QByteArray(c.Expected)) << int(c.Type);
  }
  // With a column block set, etSelection saves the block instead of the earlier range: columns 1
  // and 2 of "two" and "three" are "wo" and "hr".
  selection->SetColumnBlock({1, 1, 3, 2});
  exporter.SetExportType(etSelection);
  TMemoryStream stream;
  exporter.SaveToStream(stream);
  EXPECT_EQ(stream.Data(), QByteArray("wo\r\nhr\r\n"));
}

TEST(PlainExport, SavesInTheBufferEncodingWithoutSignature)
{
  ExportFixture f;
  f.SetText(QStringLiteral(u"é€\nx"));
  struct Case { TTextFormat Format; QByteArray Expected; };
  // The UTF-16 cases pass their length, 5 characters of 2 bytes each, because a QByteArray built
  // from a bare literal would stop at the first zero byte. None of them begins with a byte order
  // mark.
  const Case cases[] = {
    {tfUtf8, QByteArray("\xC3\xA9\xE2\x82\xAC\r\nx")},
    {tfUnicode, QByteArray("\xE9\x00\xAC\x20\r\x00\n\x00x\x00", 10)},
    {tfSwappedUnicode, QByteArray("\x00\xE9\x20\xAC\x00\r\x00\n\x00x", 10)},
  };
  for (const Case& c : cases) {
    f.Source.Lines().SetTextFormat(c.Format);
    TPlainTextSyntExport exporter;
    exporter.SetSource(f.Adapter());
    exporter.SetExportType(etAllText);
    TMemoryStream stream;
    exporter.SaveToStream(stream);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(stream.Data().toHex(), c.Expected.toHex()) << int(c.Format);
  }
  f.Source.Lines().SetTextFormat(tfAnsi);
  // In code page 1252 the euro sign is the single byte 80 and é is E9.
  f.Source.Lines().SetCodePage(1252);
  TPlainTextSyntExport exporter;
  exporter.SetSource(f.Adapter());
  exporter.SetExportType(etAllText);
  TMemoryStream stream;
  exporter.SaveToStream(stream);
  EXPECT_EQ(stream.Data(), QByteArray("\xE9\x80\r\nx"));
}

TEST(HtmlExport, WritesTheExactPageOfAStyledText)
{
  // The expected page spells out charset=utf-8, which holds only where the system code page is
  // UTF-8.
  if (ResolveCodePage(CP_ACP) != CP_UTF8)
    GTEST_SKIP() << "the page names the system code page, here not UTF-8";
  ExportFixture f;
  const QString page = f.ExportAll<THTMLSyntExport>(kStyledText);
  // The hidden "#x" leaves no text, but its rule is still listed and the space after it opens the
  // second line. Text in the default style stands outside any SPAN.
  const QString expected = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
    "<STYLE TYPE=\"text/css\" TITLE=\"Bright Colours\">\r\n"
    "#seDefault {color: #000000; font-family: \"DejaVu Sans Mono\"; text-decoration: none;font-weight: normal; "
    "font-style: normal; background-color: #FFFFFF; font: 10pt;}\r\n"
    "#Word { color: #0000FF; font-weight: bold; font-style: normal; text-decoration: none;}\r\n"
    "#Num { color: #FF0000;}\r\n"
    "#Hidden {}\r\n"
    "#My_Style_ {background-color: #FFFF00; font-weight: normal; font-style: italic; text-decoration: underline; "
    "font: 12pt; font-family: \"Courier New\";}\r\n"
    "</STYLE>\r\n"
    "</head>\r\n"
    "<body id=\"seDefault\">"
    "<SPAN id=\"Word\">ab</span> <SPAN id=\"Num\">12</span><br>\r\n"
    " <SPAN id=\"Word\">cd</span> <SPAN id=\"My_Style_\">@q</span>"
    "</body></html>");
  EXPECT_EQ(page, expected);
}

TEST(HtmlExport, EscapesMarkupRepeatedSpacesAndWideCharacters)
{
  ExportFixture f;
  struct Case { const char16_t* Text; const char16_t* Body; };
  // In a run of spaces the first stays a space and the rest become &nbsp;, since browsers collapse
  // runs. A tab does not count as part of the run: after it, the first of three spaces is again a
  // plain one. References are decimal, so U+20AC becomes 8364.
  const Case cases[] = {
    {u"a  b", u"a &nbsp;b"},
    {u"x<y & z>", u"x&lt;y &amp; z&gt;"},
    {u"\u20AC \u00E9\t   .", u"&#8364; \u00E9\t &nbsp;&nbsp;."},
    // A surrogate pair is one character, and one reference.
    {u"\U0001F600", u"&#128512;"},
    {u"ab\ncd", u"ab<br>\r\ncd"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HtmlBody(f.ExportAll<THTMLSyntExport>(QString::fromUtf16(c.Text), false)), QString::fromUtf16(c.Body))
        << QString::fromUtf16(c.Text).toStdString();
}

// Even the seDefault rule is left out, although the body tag still carries that id.
TEST(HtmlExport, WithoutLexerTheStyleSheetHasNoRules)
{
  ExportFixture f;
  const QString page = f.ExportAll<THTMLSyntExport>(QStringLiteral("text"), false);
  EXPECT_TRUE(page.contains(QStringLiteral("<STYLE TYPE=\"text/css\" TITLE=\"Bright Colours\">\r\n</STYLE>\r\n</head>")));
  EXPECT_EQ(HtmlBody(page), QStringLiteral("text"));
}

// The seDefault rule then carries Num's red instead of the black, font and background seen in the
// exact page above.
TEST(HtmlExport, LexerDefaultStyleNamesTheDefaultRule)
{
  ExportFixture f;
  f.Lexer.SetDefaultStyleName(QStringLiteral("Num"));
  const QString page = f.ExportAll<THTMLSyntExport>(QStringLiteral("x"));
  EXPECT_TRUE(page.contains(QStringLiteral("\r\n#seDefault { color: #FF0000;}\r\n#Word {"))) << page.toStdString();
}

TEST(HtmlExport, SavesAsSystemCodePageTextMatchingItsDeclaration)
{
  ExportFixture f;
  // Whatever the code page, the file reads back as the page: characters it
  // has no byte for go as references.
  f.SetText(QStringLiteral(u"caf\u00E9 \u00FF\u0080"), false);
  THTMLSyntExport exporter;
  exporter.SetSource(f.Adapter());
  exporter.SetExportType(etAllText);
  TMemoryStream stream;
  exporter.SaveToStream(stream);
  // Built from the running system's code page, so the test holds on any machine.
  const QByteArray expectedMeta = "charset=" + THTMLSyntExport::CharsetName(CP_ACP).toLatin1() + "\">";
  EXPECT_TRUE(stream.Data().contains(expectedMeta));
  EXPECT_TRUE(stream.Data().contains("caf" + WideToNarrow(QStringLiteral(u"\u00E9"), CP_ACP) + " "));
  // Decoding the saved bytes must give the page back; a character replaced by a question mark on
  // the way would break the equality.
  EXPECT_EQ(NarrowToWide(stream.Data(), CP_ACP), exporter.ExportData());
}

TEST(HtmlExport, CharsetNamesAreTheOnesBrowsersKnow)
{
  struct Case { int CodePage; const char* Name; };
  const Case cases[] = {{CP_UTF8, "utf-8"}, {1252, "windows-1252"}, {1251, "windows-1251"}, {28592, "ISO-8859-2"},
                        {932, "Shift_JIS"}, {20866, "KOI8-R"}};
  for (const Case& c : cases)
    EXPECT_EQ(THTMLSyntExport::CharsetName(c.CodePage), QString::fromLatin1(c.Name)) << c.CodePage;
}

TEST(RtfExport, WritesTheExactDocumentOfAStyledText)
{
  ExportFixture f;
  const QString document = f.ExportAll<TRTFSyntExport>(kStyledText);
  // Colours are numbered in order of first use: 0 blue for "ab", 1 black for the space after it, 2
  // red for "12", 3 the yellow behind "@q". Font sizes are in half points, so 10pt is \fs20 and
  // 12pt is \fs24. Where two spaces follow a control word, the first ends the word and the second
  // is text.
  const QString expected = QStringLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fmodern DejaVu Sans Mono;}{\\f1\\fmodern Courier New;}}\r\n"
    "{\\colortbl\\red0\\green0\\blue255;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
    "\\deflang1033\\pard\\plain"
    "\\f0\\fs20 \\cf0\\b ab\\cf1\\b0  \\cf2 12\\cf1 \r\n"
    "\\par  \\cf0\\b cd\\cf1\\b0  \\highlight3\\f1\\fs24\\i\\ul @q\r\n"
    "}");
  EXPECT_EQ(document, expected);
}

TEST(RtfExport, EscapesSpecialAndWideCharacters)
{
  ExportFixture f;
  struct Case { const char16_t* Text; const char16_t* Body; };
  const Case cases[] = {
    {u"\t{\\}", u"\\tab \\{\\\\\\}"},
    {u"\u20AC.", u"\\u8364  ."},
    {u"\uD55C", u"\\u54620  "},
    {u"a\nb", u"a\r\n\\par b"},
  };
  for (const Case& c : cases) {
    const QString body = RtfBody(f.ExportAll<TRTFSyntExport>(QString::fromUtf16(c.Text), false));
    // The body starts with the default font and size, and keeps the document's tail because
    // RtfBody does not cut it.
    EXPECT_EQ(body, QStringLiteral("\\f0\\fs20 ") + QString::fromUtf16(c.Body) + QStringLiteral("\r\n}"))
        << QString::fromUtf16(c.Text).toStdString();
  }
}

TEST(RtfExport, CharactersAbove127AreBytesOnlyWhereTheCodePageHasOneByte)
{
  ExportFixture f;
  const QString body = RtfBody(f.ExportAll<TRTFSyntExport>(QStringLiteral(u"\u00E9"), false));
  QByteArray byte;
  const char16_t e = u'\u00E9';
  const bool single = WideToNarrowStrict(QStringView(&e, 1), CP_ACP, byte) && byte.size() == 1;
  EXPECT_EQ(body, single ? QStringLiteral(u"\\f0\\fs20 \u00E9\r\n}") : QStringLiteral("\\f0\\fs20 \\u233  \r\n}"));
}

TEST(RtfExport, FirstFormattingNamesANonWhiteBackground)
{
  ExportFixture f;
  f.SetText(QStringLiteral("x"), false);
  struct Case { TColor Background; const char* Start; };
  // White is matched exactly: one step less blue already brings a highlight, which then takes
  // colour 0 as the first one used.
  const Case cases[] = {{clWhite, "\\f0\\fs20 x"}, {RGB(255, 255, 254), "\\highlight0\\f0\\fs20 x"}};
  for (const Case& c : cases) {
    auto adapter = f.Adapter();
    adapter->SetColor(c.Background);
    TRTFSyntExport exporter;
    exporter.SetSource(std::move(adapter));
    exporter.ExportAll();
    EXPECT_TRUE(RtfBody(exporter.ExportData()).startsWith(QLatin1String(c.Start))) << exporter.ExportData().toStdString();
  }
}

TEST(FormattedExport, CaseFormattingAppliesOnlyWhenAsked)
{
  ExportFixture f;
  TSyntaxFormat* word = f.Lexer.Formats()->ItemByName(QStringLiteral("Word"));
  struct Case { TChangeCase StyleCase; bool Exporter; bool Editor; TChangeCase EditorCase; const char* Body; };
  // Either switch turns case formatting on. A style's own case wins over the editor's (ccLower
  // beats ccUpper in the fourth row), and the editor's applies where the style has ccNone.
  // ccToggle flips each letter, so "Def" becomes "dEF".
  const Case cases[] = {
    {ccUpper, false, false, ccNone, "abc 12 Def"},
    {ccUpper, true, false, ccNone, "ABC 12 DEF"},
    {ccNone, false, true, ccUpper, "ABC 12 DEF"},
    {ccLower, false, true, ccUpper, "abc 12 def"},
    {ccTitle, true, false, ccNone, "Abc 12 Def"},
    {ccToggle, true, false, ccNone, "ABC 12 dEF"},
  };
  for (const Case& c : cases) {
    word->SetChangeCase(c.StyleCase);
    f.SetText(QStringLiteral("abc 12 Def"));
    auto adapter = f.Adapter();
    adapter->SetUseCaseFormat(c.Editor);
    adapter->SetCharCase(c.EditorCase);
    TRTFSyntExport exporter;
    exporter.SetSource(std::move(adapter));
    exporter.SetUseCaseFormatting(c.Exporter);
    exporter.SetExportType(etAllText);
    // The RTF exporter also puts plain text on the clipboard, which lets the case be compared
    // without any control words.
    exporter.CopyToClipboard();
    EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QString::fromLatin1(c.Body)) << int(c.StyleCase);
  }
}

TEST(FormattedExport, HiddenTextIsLeftOutOfEveryFormattedExport)
{
  ExportFixture f;
  const QString text = QStringLiteral("a #gone b\n#x\nc");
  EXPECT_EQ(HtmlBody(f.ExportAll<THTMLSyntExport>(text)).count(QStringLiteral("gone")), 0);
  TRTFSyntExport rtf;
  f.SetText(text);
  rtf.SetSource(f.Adapter());
  rtf.SetExportType(etAllText);
  rtf.CopyToClipboard();
  EXPECT_FALSE(rtf.ExportData().contains(QStringLiteral("gone")));
  // Only the hidden characters go: both spaces around "#gone" stay, and the line that held just
  // "#x" remains as an empty line.
  EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QStringLiteral("a  b\r\n\r\nc"));
}

TEST(Export, WithoutSourceOrAfterItsDestructionExportsNothing)
{
  THTMLSyntExport none;
  none.ExportAll();
  EXPECT_EQ(HtmlBody(none.ExportData()), QString());
  auto source = std::make_unique<TSyntTextSource>();
  source->Lines().SetTextStr(QStringLiteral("text"));
  TPlainTextSyntExport exporter;
  // The adapter is given a plain pointer and does not own the text source, so the source can be
  // destroyed while the exporter still holds the adapter.
  exporter.SetSource(std::make_unique<TTextSourceExportSource>(source.get()));
  exporter.ExportAll();
  EXPECT_EQ(exporter.ExportData(), QStringLiteral("text"));
  source.reset();
  // This export must also clear the "text" left by the previous one.
  exporter.ExportAll();
  EXPECT_EQ(exporter.ExportData(), QString());
}

TEST(Export, CopyPutsTextAndBlockTypeOnTheClipboard)
{
  ExportFixture f;
  f.SetText(QStringLiteral("ab <c>\nde"));
  struct Case { bool Column; uint8_t BlockType; const char* Text; };
  // Block types 3 and 2 are the range and column values read back from the clipboard. Columns 1
  // and 2 of "ab <c>" are "b" and a space; "de" ends early and gives only "e".
  const Case cases[] = {{false, 3, "ab <c>\r\nde"}, {true, 2, "b \r\ne\r\n"}};
  for (const Case& c : cases) {
    auto adapter = f.Adapter();
    if (c.Column)
      adapter->SetColumnBlock({1, 0, 3, 1});
    else
      adapter->SetSelection(0, 9);
    TPlainTextSyntExport exporter;
    exporter.SetSource(std::move(adapter));
    exporter.SetExportType(etSelection);
    exporter.CopyToClipboard();
    EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QString::fromLatin1(c.Text));
    EXPECT_EQ(GetBlockType(), c.BlockType);
  }
  // The HTML exporter copies its markup as text; RTF adds its own format.
  THTMLSyntExport html;
  html.SetSource(f.Adapter());
  html.SetExportType(etAllText);
  html.CopyToClipboard();
  EXPECT_TRUE(GetClipboardText(DEFAULT_CHARSET).startsWith(QStringLiteral("<!DOCTYPE HTML")));
  TRTFSyntExport rtf;
  rtf.SetSource(f.Adapter());
  rtf.SetExportType(etAllText);
  rtf.CopyToClipboard();
  EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QStringLiteral("ab <c>\r\nde"));
  QByteArray data = GetClipboardBuffer(RtfClipboardFormat(), -1);
  EXPECT_TRUE(data.startsWith("{\\rtf1\\ansi")) << data.constData();
  // The RTF data ends in a zero byte after the last brace; the length 2 keeps that byte in the
  // expected value.
  EXPECT_TRUE(data.endsWith(QByteArray("}\0", 2)));
}

TEST(Export, SaveToFileReplacesSafelyAndReportsFailure)
{
  QTemporaryDir dir;
  ExportFixture f;
  f.SetText(QStringLiteral("new"));
  TPlainTextSyntExport exporter;
  exporter.SetSource(f.Adapter());
  exporter.SetExportType(etAllText);
  const QString file = dir.filePath(QStringLiteral("out.txt"));
  {
    // The inner scope closes this file before the export replaces it. The old content is longer
    // than "new", so any bytes left over would show.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
  }
  exporter.SaveToFile(file);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("new"));
  // The directory "missing" does not exist, and the save must throw instead of failing silently.
  EXPECT_THROW(exporter.SaveToFile(dir.filePath(QStringLiteral("missing/out.txt"))), Exception);
}

} // namespace
} // namespace zn
