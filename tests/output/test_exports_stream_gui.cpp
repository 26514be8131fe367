// The streamed whole-text export against the general walk: the same bytes
// for the small export lexer's corner cases, for every shipped lexer's
// sample and for some megabytes of this project's own sources.
#include "znExportFixture.h"
#include "output/znExportsStream.h"
#include "platform/znCodePages.h"
#include "platform/znStream.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace zn {
namespace {

using testing::ExportFixture;

// Makes a new adapter on each call, since an exporter takes ownership of the one it is given. The
// text source is only pointed to and must outlive the adapter.
std::unique_ptr<TTextSourceExportSource> PlainAdapter(TSyntTextSource& source)
{
  return std::make_unique<TTextSourceExportSource>(&source);
}

// Where two outputs part, with a little of each around it; empty when
// they are the same.
std::string Difference(const QByteArray& general, const QByteArray& streamed)
{
  if (general == streamed)
    return {};
  qsizetype at = 0;
  // Stops at the first unequal byte or at the end of the shorter output. When one output is the
  // beginning of the other, the position is therefore the shorter one's size.
  while (at < general.size() && at < streamed.size() && general[at] == streamed[at])
    ++at;
  // Starts 40 bytes before the difference, but not before the beginning. A difference at 100 shows
  // bytes 60 to 139 of each output, one at 10 shows bytes 0 to 79.
  const qsizetype from = std::max<qsizetype>(at - 40, 0);
  return "sizes " + std::to_string(general.size()) + " / " + std::to_string(streamed.size()) + ", first difference at "
    + std::to_string(at) + "\n  general:  " + general.mid(from, 80).toStdString()
    + "\n  streamed: " + streamed.mid(from, 80).toStdString();
}

// The reference bytes: the exporter's own SaveToStream, with the export type set to the whole text
// first.
QByteArray GeneralBytes(TPlainTextSyntExport& exporter)
{
  exporter.SetExportType(etAllText);
  TMemoryStream stream;
  exporter.SaveToStream(stream);
  return stream.Data();
}

// Needs no export type, as SaveAllToStream covers the whole text. It also takes exporters that
// cannot stream, which a test below relies on.
QByteArray StreamedBytes(TPlainTextSyntExport& exporter)
{
  TMemoryStream stream;
  SaveAllToStream(exporter, stream);
  return stream.Data();
}

// Both exports of the source's whole text; the second one must stream.
template <class TExport>
std::string CompareStreamed(const std::function<std::unique_ptr<TTextSourceExportSource>()>& adapter)
{
  // The two exporters share neither adapter nor state, so one run cannot influence the other.
  TExport general;
  general.SetSource(adapter());
  TExport streamed;
  streamed.SetSource(adapter());
  // Without this check an export that fell back to the general walk would be compared with itself
  // and pass without testing anything.
  if (!CanStreamExport(streamed))
    return "the export does not stream";
  return Difference(GeneralBytes(general), StreamedBytes(streamed));
}

class StreamedExport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip in SetUp keeps the test's body from running.
    if (ResolveCodePage(CP_ACP) != CP_UTF8)
      GTEST_SKIP() << "exports stream only where the system code page is UTF-8";
  }
};

TEST_F(StreamedExport, WritesTheGeneralBytesForEveryCornerOfTheWalk)
{
  // One character past U+FFFF, held as two UTF-16 units that must be written together.
  const QString pair = QString::fromUtf16(u"\U0001F600");
  struct Case { const char* What; QString Text; bool Highlighted; };
  // Some texts are built around index 4096. In the pair case 4095 digits put the first pair's
  // halves at 4095 and 4096; 4094 spaces then fill 4097 to 8190, so the second pair lies at 8191
  // and 8192, across the next multiple. The case past ASCII also holds two lone surrogates, which
  // both exports must treat alike.
  const Case cases[] = {
    {"styles of every kind", QStringLiteral("ab 12\n#x cd @q"), true},
    {"escapes and runs of spaces", QStringLiteral("a  b   c\tx<y & z> ' \" end  "), true},
    {"characters past ASCII", QStringLiteral("caf\u00e9 \u00a0\u00ff \u20ac ") + pair + QStringLiteral(" x")
       + QChar(0xD800) + QStringLiteral("y ") + QChar(0xDC01), true},
    {"hidden text at the ends and across lines", QStringLiteral("#start x\n#a\n\n#b\nend #y"), true},
    {"CR LF lines, blank lines, a break at the end", QStringLiteral("one\r\n\r\n@q 7\r\n\r\n"), true},
    {"tabs and RTF's own characters", QStringLiteral("\tx{y}\\z\t\t@w"), true},
    {"an empty text", QString(), true},
    {"no analysis", QStringLiteral("a  <b>\nc & d"), false},
    // Escaping works in slices of a few thousand characters: a run of
    // spaces and a surrogate pair across a slice's end stay whole.
    {"a long line of spaces", QString(9000, u' ') + QStringLiteral("x  y"), true},
    {"a pair across a slice", QString(4095, u'1') + pair + QString(4094, u' ') + pair + QStringLiteral("a"), true},
    {"a long RTF line", QString(5000, u'{') + QString(5000, u'\u0444'), true},
  };
  for (const Case& c : cases) {
    ExportFixture f;
    f.SetText(c.Text, c.Highlighted);
    // Captures the fixture by reference and is called twice for each format, giving both exporters
    // the same analysed text.
    const auto adapter = [&f] { return f.Adapter(); };
    EXPECT_EQ(CompareStreamed<THTMLSyntExport>(adapter), "") << "HTML: " << c.What;
    EXPECT_EQ(CompareStreamed<TRTFSyntExport>(adapter), "") << "RTF: " << c.What;
  }
}

TEST_F(StreamedExport, RangeHighlightSwitchedOffStaysOff)
{
  ExportFixture f;
  f.SetText(QStringLiteral("ab 12\n@q"));
  const auto adapter = [&f] {
    auto a = f.Adapter();
    // Unlike the source's case settings, this one does not stop an export from streaming:
    // CompareStreamed reports a failure if it does. The streamed path must therefore honour it.
    a->SetRangeHighlight(false);
    return a;
  };
  EXPECT_EQ(CompareStreamed<THTMLSyntExport>(adapter), "");
}

class OwnHtmlExport : public THTMLSyntExport
{
public:
  // One changed step is enough to make the output differ from the base class, so a streamed export
  // that ignored the override would lose the slash.
  void WriteLineBreak() override { Body() += u"<br/>\r\n"; }
};

// Where streaming would change the bytes the general walk writes them.
TEST_F(StreamedExport, OtherExportsTakeTheGeneralWalk)
{
  struct Case
  {
    const char* What;
    std::function<std::unique_ptr<TPlainTextSyntExport>()> Make;
    // Applied to the adapter before the exporter takes it over, as the test gives it away
    // afterwards.
    std::function<void(TTextSourceExportSource&)> Adjust;
  };
  const auto html = [] { return std::make_unique<THTMLSyntExport>(); };
  const auto none = [](TTextSourceExportSource&) {};
  const Case cases[] = {
    {"a step overridden", [] { return std::make_unique<OwnHtmlExport>(); }, none},
    {"plain text", [] { return std::make_unique<TPlainTextSyntExport>(); }, none},
    {"case formatting",
     [] {
       auto e = std::make_unique<TRTFSyntExport>();
       e->SetUseCaseFormatting(true);
       return e;
     },
     none},
    {"the source's case display", html, [](TTextSourceExportSource& a) { a.SetCharCase(ccUpper); }},
    {"the source's case formatting", html, [](TTextSourceExportSource& a) { a.SetUseCaseFormat(true); }},
  };
  for (const Case& c : cases) {
    ExportFixture f;
    f.SetText(QStringLiteral("ab 12\nline two @q"));
    // Called twice, so that the general and the streamed run each get their own exporter and
    // adapter with the same settings.
    auto make = [&] {
      auto exporter = c.Make();
      auto adapter = f.Adapter();
      c.Adjust(*adapter);
      exporter->SetSource(std::move(adapter));
      return exporter;
    };
    auto streamed = make();
    // Refusing to stream is only half of the contract: SaveAllToStream must still write the full
    // output for such an exporter, which the last comparison checks.
    EXPECT_FALSE(CanStreamExport(*streamed)) << c.What;
    auto general = make();
    const QByteArray expected = GeneralBytes(*general);
    // Two empty outputs would compare equal, so the reference has to contain something.
    EXPECT_FALSE(expected.isEmpty()) << c.What;
    EXPECT_EQ(StreamedBytes(*streamed), expected) << c.What;
  }
}

// The shipped library, its lexers chosen by file name as the command line
// chooses them.
class StreamedRealExport : public StreamedExport
{
protected:
  void SetUp() override
  {
    StreamedExport::SetUp();
    // A skip in the base class returns only from the base's SetUp. Without this test the library
    // would be loaded for nothing.
    if (!IsSkipped())
      Library.LoadFromFile(QStringLiteral(ZN_LEXLIB_PATH));
  }

  // Both formats of text under the lexer for fileName.
  void ExpectSameBytes(const QString& fileName, const QString& text)
  {
    TSyntAnalyzer* lexer = Library.FindAnalyzer(fileName);
    // A failed assertion leaves this helper only, not the test that called it, so a loop over
    // samples goes on to the next file.
    ASSERT_NE(lexer, nullptr) << fileName.toStdString();
    TSyntTextSource source;
    source.Lines().SetTextStr(text);
    source.SetSyntaxAnalyzer(lexer);
    const auto adapter = [&source] { return PlainAdapter(source); };
    EXPECT_EQ(CompareStreamed<THTMLSyntExport>(adapter), "") << "HTML of " << fileName.toStdString();
    EXPECT_EQ(CompareStreamed<TRTFSyntExport>(adapter), "") << "RTF of " << fileName.toStdString();
  }

  // A member, so that the lexers found in it outlive the text sources that ExpectSameBytes creates
  // and drops.
  TSyntaxManager Library;
};

TEST_F(StreamedRealExport, EveryLexerSampleStreamsAsTheGeneralWalkWritesIt)
{
  QDirIterator it(QStringLiteral(ZN_SOURCE_DIR "/tests/lexers"), {QStringLiteral("sample.*")}, QDir::Files,
                  QDirIterator::Subdirectories);
  int samples = 0;
  while (it.hasNext()) {
    const QString name = it.next();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    ExpectSameBytes(name, QString::fromUtf8(file.readAll()));
    ++samples;
  }
  // Guards against a wrong or empty folder, where the loop would compare nothing and the test
  // would pass.
  EXPECT_GE(samples, 20);
}

// This project's C++ sources, one after the other up to ten megabytes.
TEST_F(StreamedRealExport, TenMegabytesOfOwnSourcesStreamAsTheGeneralWalkWritesThem)
{
  QStringList files;
  for (const char* folder : {"/Sources", "/editor", "/tests", "/tools", "/bench", "/fuzz"}) {
    QDirIterator it(QStringLiteral(ZN_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
  }
  // A directory is listed in no fixed order; sorting gives the same text, and the same difference
  // positions, on each run over the same files.
  files.sort();
  QByteArray all;
  for (const QString& name : files) {
    QFile file(name);
    // A file that cannot be opened is passed over; the size check below notices if too much is
    // missing.
    if (file.open(QIODevice::ReadOnly))
      all += file.readAll();
  }
  // At least a megabyte of real text is required. It also protects the loop below, which would
  // never end on an empty array.
  ASSERT_GT(all.size(), 1 << 20);
  const qsizetype once = all.size();
  // Repeats the first full copy, not the growing text, so each round adds the same amount. Three
  // megabytes become twelve after three rounds; ten or more are left as they are.
  while (all.size() < (10 << 20))
    all += all.left(once);
  // The name serves only to choose the lexer; no file called that is opened here.
  ExpectSameBytes(QStringLiteral("sources.cpp"), QString::fromUtf8(all));
}

} // namespace
} // namespace zn
