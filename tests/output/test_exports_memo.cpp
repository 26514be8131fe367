// Exports from an editor control, and the styles both sources add beyond
// single tokens.
#include "znExportFixture.h"
#include "editor/znSyntMemo.h"
#include "editor/znCmdConst.h"
#include "editor/znSyntMemoPaint.h"
#include "editor/znUserRanges.h"
#include "syntax/znSyntManager.h"
#include "output/znExportsMemo.h"
#include "text/gui/znClipboardText.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::BuildExportLexer;
using testing::ExportFixture;

// Cuts out what stands between the opening body tag and the last closing one, so tests compare the
// exported text without the page's head. Searching for the closing tag from the end takes the
// page's own tag.
QString HtmlBody(const QString& page)
{
  const QString open = QStringLiteral("<body id=\"seDefault\">");
  const qsizetype from = page.indexOf(open) + open.size();
  return page.mid(from, page.lastIndexOf(QStringLiteral("</body>")) - from);
}

// A plug-in that marks every «!» with a style of its own.
class TBangMarker : public TComponent, public IStyleProvider
{
public:
  explicit TBangMarker(TSyntaxFormat* style) : FStyle(style) {}
  // Not owned. It must be set before the marker is added to an editor, because GetStyleEntries
  // follows it without a null check.
  TCustomSyntaxMemo* Memo = nullptr;
  // -1 means that PrepareUpTo has not been called yet.
  int PreparedUpTo = -1;

  // Adds an entry only when Pos stands on a «!»; the result is the next position worth asking
  // about, or -1 when no mark is left. For "ab!", position 0 gives 2, position 2 adds the range 2
  // to 3 and gives 3, and position 3 gives -1.
  int GetStyleEntries(int Pos, TStyleEntries& StyleList) override
  {
    const QString text = Memo->Text();
    // The length is tested first because Pos may equal the text's length, where there is no
    // character to read.
    if (Pos < text.size() && text[Pos] == u'!') {
      StyleList.push_back({FStyle, Pos, Pos + 1, 0});
      return Pos + 1;
    }
    const qsizetype bang = text.indexOf(u'!', Pos);
    return bang < 0 ? -1 : int(bang);
  }
  void PrepareUpTo(int Pos) override { PreparedUpTo = Pos; }

private:
  TSyntaxFormat* FStyle;
};

struct MemoFixture
{
  // Declared before the memo, so it is destroyed after it: the memo holds a pointer to this lexer.
  TSyntAnalyzer Lexer;
  TSyntaxMemo Memo;

  MemoFixture()
  {
    BuildExportLexer(Lexer);
    Memo.SetText(QStringLiteral("ab 12\n#x cd\n\tef gh"));
    Memo.SetSyntaxAnalyzer(&Lexer);
  }
};

TEST(MemoExport, ExportsTheSelectionWithTheEditorsStyles)
{
  MemoFixture f;
  THTMLSyntExport exporter;
  exporter.SetSyntMemo(&f.Memo);
  EXPECT_EQ(exporter.SyntMemo(), &f.Memo);
  // The arguments are a start and a length: nine characters from offset 1 run from «b» to «c», the
  // line break counting as one. The hidden "#x" falls inside the selection but leaves nothing in
  // the HTML, so the second line begins with its space.
  f.Memo.SetSelection(1, 9);
  exporter.ExportSelection();
  EXPECT_EQ(HtmlBody(exporter.ExportData()),
            QStringLiteral("<SPAN id=\"Word\">b</span> <SPAN id=\"Num\">12</span><br>\r\n <SPAN id=\"Word\">c</span>"));
  EXPECT_EQ(exporter.BlockType(), TPlainTextSyntExport::kRangeBlockType);

  f.Memo.TabList()->SetAsString(QStringLiteral("4"));
  f.Memo.SetSelectMode(msColumn);
  f.Memo.SetSelRect({1, 1, 7, 2});
  TPlainTextSyntExport plain;
  plain.SetSyntMemo(&f.Memo);
  plain.ExportSelection();
  // Column 1 lies inside the tab that reaches column 4, column 7 is «g».
  EXPECT_EQ(plain.ExportData(), QStringLiteral("x cd\r\n\tef \r\n"));
  EXPECT_EQ(plain.BlockType(), TPlainTextSyntExport::kColumnBlockType);
}

TEST(MemoExport, UsesTheEditorsCaseOptionAndPluginStyles)
{
  MemoFixture f;
  TSyntaxFormat* word = f.Lexer.Formats()->ItemByName(QStringLiteral("Word"));
  // The format alone changes nothing yet: the first export still writes "ab", until the editor's
  // soUseCaseFormat option is set below.
  word->SetChangeCase(ccUpper);
  TStylesCollection extra;
  TSyntaxFormat* bang = extra.Add();
  bang->SetDisplayName(QStringLiteral("Bang"));
  TBangMarker marker(bang);
  marker.Memo = &f.Memo;
  f.Memo.SetText(QStringLiteral("ab!"));
  f.Memo.AddPlugin(&marker);
  THTMLSyntExport exporter;
  exporter.SetSyntMemo(&f.Memo);
  exporter.ExportAll();
  EXPECT_EQ(HtmlBody(exporter.ExportData()), QStringLiteral("<SPAN id=\"Word\">ab</span><SPAN id=\"Bang\">!</span>"));
  // 3 is the length of "ab!": the export told the plug-in how far it would read.
  EXPECT_EQ(marker.PreparedUpTo, 3);
  // The flag is added to the options already set. The exporter is not given the memo again, so it
  // must read the option anew at each export.
  f.Memo.SetOptionsEx(f.Memo.OptionsEx() | soUseCaseFormat);
  exporter.ExportAll();
  EXPECT_TRUE(HtmlBody(exporter.ExportData()).startsWith(QStringLiteral("<SPAN id=\"Word\">AB</span>")));
  // The marker is declared after the fixture and so destroyed before it; the memo lets go of it
  // first.
  f.Memo.RemovePlugin(&marker);
}

// What the screen shows, the export shows: user ranges, the editor's style
// event and synchronized-editing styles lie over the tokens, and the
// editor's case display changes the text.
TEST(MemoExport, TakesUserRangesTheStyleEventAndTheEditorsCase)
{
  MemoFixture f;
  TSyntStyles userStyles;
  TSyntaxFormat* marked = userStyles.Styles()->Add();
  marked->SetDisplayName(QStringLiteral("Marked"));
  f.Memo.SetUserStyles(&userStyles);
  f.Memo.SetText(QStringLiteral("ab cd ef"));
  // The range covers "ab" and finds its style by display name, so the name must match the one
  // given to the format above.
  f.Memo.UserRanges()->AddUserRange(0, 2, {}, QStringLiteral("Marked"), false);
  TStylesCollection extra;
  TSyntaxFormat* evented = extra.Add();
  evented->SetDisplayName(QStringLiteral("Evented"));
  // Besides adding entries, the handler reports where it next has something to say: 3 for
  // positions before "cd", 5 for those inside it, and -1 from there on.
  f.Memo.OnGetStyleEntry = [&](TCustomSyntaxMemo*, int pos, TStyleEntries& list, int& next) {
    if (pos >= 3 && pos < 5)
      list.push_back({evented, 3, 5, 0});
    next = pos < 3 ? 3 : pos < 5 ? 5 : -1;
  };
  THTMLSyntExport exporter;
  exporter.SetSyntMemo(&f.Memo);
  exporter.ExportAll();
  const QString body = HtmlBody(exporter.ExportData());
  EXPECT_TRUE(body.contains(QStringLiteral(">ab</span>"))) << body.toStdString();
  // The name may turn up in the body or elsewhere in the page, so either place passes.
  EXPECT_TRUE(body.contains(QStringLiteral("id=\"Marked\"")) || exporter.ExportData().contains(QStringLiteral("Marked")))
      << body.toStdString();
  EXPECT_TRUE(exporter.ExportData().contains(QStringLiteral("Evented"))) << exporter.ExportData().toStdString();

  // With the event gone, the second export looks at the editor's case display alone. That is a
  // setting of the memo, separate from the case stored in a format.
  f.Memo.OnGetStyleEntry = nullptr;
  f.Memo.SetCharCase(ecUpperCase);
  exporter.ExportAll();
  const QString upper = HtmlBody(exporter.ExportData());
  EXPECT_TRUE(upper.contains(QStringLiteral(">AB</span>")) && upper.contains(QStringLiteral("CD")) && !upper.contains(QStringLiteral("cd")))
      << upper.toStdString();
  // The styles object dies before the fixture, so the memo is detached from it here.
  f.Memo.SetUserStyles(nullptr);
}

TEST(MemoExport, ForgetsADestroyedEditor)
{
  // Held on the heap so that the editor can be destroyed while the exporter lives on.
  auto f = std::make_unique<MemoFixture>();
  TPlainTextSyntExport exporter;
  exporter.SetSyntMemo(&f->Memo);
  exporter.ExportAll();
  EXPECT_FALSE(exporter.ExportData().isEmpty());
  f.reset();
  EXPECT_EQ(exporter.SyntMemo(), nullptr);
  // Exporting with no editor must also replace the earlier result, which was checked to be
  // non-empty; leaving the old text in place would fail.
  exporter.ExportAll();
  EXPECT_EQ(exporter.ExportData(), QString());
}

TEST(TextSourceExport, SubLexerRegionStyleLiesUnderItsTokens)
{
  ExportFixture f;
  TSyntAnalyzer inner;
  TSyntaxFormat* region = f.Lexer.Formats()->Add();
  region->SetDisplayName(QStringLiteral("Region"));
  TSubAnalyzerRule* rule = f.Lexer.SubAnalyzers()->Add();
  rule->SetStartExpression(QStringLiteral("<"));
  rule->SetEndExpression(QStringLiteral(">"));
  rule->SetSyntAnalyzer(&inner);
  // The style belongs to the text between the delimiters. Both brackets come out without it, the
  // space inside has it alone, and the inner lexer's tokens are nested within it.
  rule->SetStyleName(QStringLiteral("Region"));
  TTokenRule* innerWord = inner.TokenRules()->Add();
  innerWord->SetExpression(QStringLiteral("[a-z]+"));
  TSyntaxFormat* innerStyle = inner.Formats()->Add();
  innerStyle->SetDisplayName(QStringLiteral("Inner"));
  innerWord->SetStyleName(QStringLiteral("Inner"));
  const QString body = HtmlBody(f.ExportAll<THTMLSyntExport>(QStringLiteral("ab <cd ef> gh")));
  EXPECT_EQ(body, QStringLiteral("<SPAN id=\"Word\">ab</span> &lt;"
                                 "<SPAN id=\"Region\"><SPAN id=\"Inner\">cd</span></span>"
                                 "<SPAN id=\"Region\"> </span>"
                                 "<SPAN id=\"Region\"><SPAN id=\"Inner\">ef</span></span>"
                                 "&gt; <SPAN id=\"Word\">gh</span>"));
}

} // namespace
} // namespace zn

namespace zn {
namespace {

TEST(TextSourceExport, BlockStyleLiesUnderTheTokensOfItsRange)
{
  testing::ExportFixture f;
  TTokenRule* bracket = f.Lexer.TokenRules()->Add();
  // The brackets get a token rule so that the block rules have tokens to match. It names no style,
  // so in the result they show the block's style only.
  bracket->SetExpression(QStringLiteral(R"([\[\]])"));
  TSyntaxFormat* block = f.Lexer.Formats()->Add();
  block->SetDisplayName(QStringLiteral("Block"));
  // Builds a block rule with a single condition holding a single tag, and returns it so that the
  // caller can link the start to its end.
  auto rule = [&](TTagBlockType type, const char* tag) {
    TTagBlockCondition* r = f.Lexer.BlockRules()->Add();
    r->SetBlockType(type);
    r->ConditionList()->Add()->TagList()->Add(QString::fromLatin1(tag));
    return r;
  };
  // The end rule is made first because the start rule refers to it by display name.
  TTagBlockCondition* end = rule(btRangeEnd, "]");
  TTagBlockCondition* start = rule(btRangeStart, "[");
  start->SetBlockEnd(end->DisplayName());
  start->SetStyleName(QStringLiteral("Block"));
  start->SetDynHighlight(dhRange);
  const QString body = HtmlBody(f.ExportAll<THTMLSyntExport>(QStringLiteral("a [b 1] c")));
  // The block's span is closed and opened again for each piece instead of wrapping the whole
  // range. Both brackets belong to the range; the spaces outside them do not.
  EXPECT_EQ(body, QStringLiteral("<SPAN id=\"Word\">a</span> <SPAN id=\"Block\">[</span>"
                                 "<SPAN id=\"Block\"><SPAN id=\"Word\">b</span></span><SPAN id=\"Block\"> </span>"
                                 "<SPAN id=\"Block\"><SPAN id=\"Num\">1</span></span><SPAN id=\"Block\">]</span>"
                                 " <SPAN id=\"Word\">c</span>"));
}

} // namespace
} // namespace zn

namespace zn {
namespace {

TEST(MemoExport, CopyAsRtfPutsTheSelectionsRtfOnTheClipboard)
{
  MemoFixture f;
  // Five characters from the start: "ab 12", the whole first line without its break.
  f.Memo.SetSelection(0, 5);
  f.Memo.ExecCommand(smCopyAsRTF);
  EXPECT_EQ(GetClipboardText(DEFAULT_CHARSET), QStringLiteral("ab 12"));
  const QByteArray rtf = GetClipboardBuffer(RtfClipboardFormat(), -1);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.constData();
  // The word is bold, the space after it returns to plain weight, and the number takes another
  // colour.
  EXPECT_TRUE(rtf.contains("\\b ab\\cf1\\b0  \\cf2 12")) << rtf.constData();
  EXPECT_FALSE(rtf.contains("cd"));
}

} // namespace
} // namespace zn
