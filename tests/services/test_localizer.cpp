/*
 * Checks how localization lines become assignments and dictionary pairs, and how the bytes of a
 * language file become lines and a charset. The parse tests hand their lines straight to
 * ParseLocalization or a value to ParsePropValue. The file tests start from bytes:
 * DecodeLanguageFile settles the encoding and takes a leading charset number off, leaving lines
 * fit for ParseLocalization. The last test goes the whole way round, parsing, encoding, decoding
 * and parsing again. The tests share no state.
 */
#include "services/znLocalizer.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

struct TAssignmentCase
{
  const char* Line;
  const char* ClassName; // nullptr: the line gives no assignment
  const char* Path;
  TPropItemKind Kind;
  const char* Value;
};

TEST(LocalizerParse, AssignmentLinesGiveTheirClassPathAndValue)
{
  // The class ends at the first dot and the path at the first "=", so "a=b" survives as a value.
  // Quoted pieces and # codes join into one string: #39 is an apostrophe, #72#105 is "Hi". A lone
  // "$" gives pikKeep. Lines are rejected without a dot, a path or a "=", or when they begin with
  // a digit, a blank or a bracket.
  const TAssignmentCase cases[] = {
    {"TSyntEditMain.File1.Caption=Datei", "TSyntEditMain", "File1.Caption", pikPlain, "Datei"},
    {"TForm.Label1.Caption='Hallo'#39's'", "TForm", "Label1.Caption", pikQuoted, "Hallo's"},
    {"TForm.Label1.Caption=#72#105", "TForm", "Label1.Caption", pikQuoted, "Hi"},
    // An undecodable literal is taken as written.
    {"TForm.Label1.Caption=#x1", "TForm", "Label1.Caption", pikPlain, "#x1"},
    {"TForm.Edit1.Text=$", "TForm", "Edit1.Text", pikKeep, ""},
    {"TForm.Edit1.Text=", "TForm", "Edit1.Text", pikPlain, ""},
    {"TForm.Edit1.Text=a=b", "TForm", "Edit1.Text", pikPlain, "a=b"},
    {"_TForm.Memo1.Lines=one|two", "_TForm", "Memo1.Lines", pikPlain, "one|two"},
    {"NoDot=value", nullptr, nullptr, pikPlain, nullptr},
    {"TForm.=value", nullptr, nullptr, pikPlain, nullptr},
    {"TForm.Caption", nullptr, nullptr, pikPlain, nullptr},
    {"[TForm]", nullptr, nullptr, pikPlain, nullptr},
    {"9Form.Label1.Caption=x", nullptr, nullptr, pikPlain, nullptr},
    {" TForm.Label1.Caption=x", nullptr, nullptr, pikPlain, nullptr},
  };
  for (const TAssignmentCase& c : cases) {
    const TLocalization parsed = ParseLocalization({QString::fromUtf8(c.Line)}, false);
    if (!c.ClassName) {
      // A rejected line must not leave even a class without items behind.
      EXPECT_TRUE(parsed.Classes.empty()) << c.Line;
      continue;
    }
    // Stops here on an empty result, since the next line dereferences the first entry.
    ASSERT_EQ(parsed.Classes.size(), 1u) << c.Line;
    const auto& [className, items] = *parsed.Classes.begin();
    EXPECT_EQ(className, QString::fromUtf8(c.ClassName)) << c.Line;
    ASSERT_EQ(items.size(), 1u) << c.Line;
    EXPECT_EQ(items[0].Path, QString::fromUtf8(c.Path)) << c.Line;
    EXPECT_EQ(items[0].Kind, c.Kind) << c.Line;
    EXPECT_EQ(items[0].Value, QString::fromUtf8(c.Value)) << c.Line;
  }
}

TEST(LocalizerParse, PicturesNeedWholeHexBytes)
{
  // Five bytes: the class name "AB" (length 2) and two data bytes.
  const TPropItem picture = ParsePropValue(QStringLiteral("Image1.Picture"), QStringLiteral("{0241420102}"));
  EXPECT_EQ(picture.Kind, pikPicture);
  // The literal is split because the hex escape would otherwise take in the letters A and B as
  // further digits.
  EXPECT_EQ(picture.Picture, QByteArray("\x02" "AB\x01\x02", 5));
  // No bytes at all, a character that is not a hex digit, and half a byte: such a value stays
  // plain text with its braces.
  for (const char* broken : {"{}", "{0G}", "{0}"}) {
    const TPropItem item = ParsePropValue(QStringLiteral("Image1.Picture"), QString::fromLatin1(broken));
    EXPECT_EQ(item.Kind, pikPlain) << broken;
    EXPECT_EQ(item.Value, QString::fromLatin1(broken)) << broken;
  }
}

TEST(LocalizerParse, ClassesMatchIgnoringCaseAndKeepTheirOrder)
{
  const TLocalization parsed = ParseLocalization(
    {QStringLiteral("TForm.A.Caption=1"), QStringLiteral("TOther.B.Caption=2"), QStringLiteral("tform.C.Caption=3")}, false);
  ASSERT_EQ(parsed.Classes.size(), 2u);
  // The third spelling, used for the lookup, finds the items collected under the first two.
  const std::vector<TPropItem>& form = parsed.Classes.at(QStringLiteral("TFORM"));
  ASSERT_EQ(form.size(), 2u);
  EXPECT_EQ(form[0].Path, QStringLiteral("A.Caption"));
  EXPECT_EQ(form[1].Path, QStringLiteral("C.Caption"));
}

TEST(LocalizerParse, SingleClassTakesThePathWhole)
{
  // True switches the class part off. With false, "Label1.Caption=x" would give class Label1 and
  // path Caption.
  const TLocalization parsed = ParseLocalization({QStringLiteral("Label1.Caption=x"), QStringLiteral("Caption=y")}, true);
  ASSERT_EQ(parsed.Classes.size(), 1u);
  const std::vector<TPropItem>& items = parsed.Classes.at(QString());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Path, QStringLiteral("Label1.Caption"));
  EXPECT_EQ(items[1].Path, QStringLiteral("Caption"));
}

TEST(LocalizerParse, DictionaryLinesGivePairsAndReportWhatCannotBeDecoded)
{
  QStringList errors;
  const TLocalization parsed = ParseLocalization(
    {
      QStringLiteral("[Dictionary]"),
      QStringLiteral("#'File'#'Akte'"),
      QStringLiteral("#'It'#39's'#'Es'"),            // a code right after a quote is no separator
      QStringLiteral("#'a#b'#'c'"),                  // nor is a "#" inside apostrophes
      QStringLiteral("#'Über'#'Ü'#10'x'"),
      QStringLiteral("#'File'#'Datei'"),             // replaces the first translation
      QStringLiteral("#'bad'##"),                    // undecodable translation
      QStringLiteral("#'no separator'"),
    },
    false, [&errors](const QString& message) { errors << message; });
  const TLocDictionary& dictionary = parsed.Dictionary;
  // Seven lines after the heading give four entries: the second 'File' line overwrites the first,
  // and the last two lines cannot be decoded.
  ASSERT_EQ(dictionary.Count(), 4);
  const std::pair<const char*, const char*> expected[] = {
    {"File", "Datei"}, {"It's", "Es"}, {"a#b", "c"}, {"Über", "Ü\nx"}};
  for (const auto& [source, translation] : expected) {
    const QString* found = dictionary.Find(QString::fromUtf8(source));
    ASSERT_NE(found, nullptr) << source;
    EXPECT_EQ(*found, QString::fromUtf8(translation)) << source;
  }
  // Unlike class names, source texts are matched with their case.
  EXPECT_EQ(dictionary.Find(QStringLiteral("file")), nullptr);
  // Sorted ordinally: upper-case letters before lower-case ones.
  for (int i = 1; i < dictionary.Count(); ++i)
    EXPECT_LT(dictionary.Items(i - 1).Source, dictionary.Items(i).Source);
  // One message for the bad translation and one for the missing separator; neither stops the lines
  // around it from being read.
  EXPECT_EQ(errors.size(), 2);
  EXPECT_TRUE(parsed.Classes.empty());
}

struct TFileCase
{
  const char* Name;
  QByteArray Bytes;
  int Charset;
  QStringList Lines;
};

TEST(LocalizerFile, EncodingsAndTheCharsetLine)
{
  const QString text = QStringLiteral("204\r\nTForm.A.Caption=Größe\nTForm.B.Caption=x");
  const QStringList lines = {QStringLiteral("TForm.A.Caption=Größe"), QStringLiteral("TForm.B.Caption=x")};
  // Writes mark and byte pairs by hand, so both byte orders come out the same on any machine.
  auto utf16 = [&text](bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
      const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
      // The length is given because the high byte is 0 for these letters, and without it the data
      // would be read as an empty C string.
      bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
  };
  const TFileCase cases[] = {
    {"utf8 with mark", "\xEF\xBB\xBF" + text.toUtf8(), 204, lines},
    {"utf8 without mark", text.toUtf8(), 204, lines},
    {"utf16 le", utf16(true), 204, lines},
    {"utf16 be", utf16(false), 204, lines},
    {"truncated utf16", utf16(true) + "\x41", 204, lines},
    {"no charset line", "TForm.A.Caption=x\r\n", 1, {QStringLiteral("TForm.A.Caption=x")}},
    {"empty", QByteArray(), 1, {}},
  };
  for (const TFileCase& c : cases) {
    // The 1 is the charset reported when the first line names none, as in the last two cases; the
    // 204 in the text overrides it.
    const TLanguageFile file = DecodeLanguageFile(c.Bytes, 1);
    EXPECT_EQ(file.Charset, c.Charset) << c.Name;
    // A truncated last character may be lost or replaced, never more.
    if (QByteArray(c.Name).startsWith("truncated")) {
      ASSERT_GE(file.Lines.size(), 2) << c.Name;
      EXPECT_EQ(file.Lines[0], c.Lines[0]) << c.Name;
      EXPECT_TRUE(file.Lines[1].startsWith(c.Lines[1])) << c.Name;
    } else {
      // The line break at the end of a file adds no blank line, and an empty file has no lines.
      EXPECT_EQ(file.Lines, c.Lines) << c.Name;
    }
  }
}

TEST(LocalizerFile, NarrowTextFallsBackToTheCodePage)
{
  // Not UTF-8: one Latin-1 byte.
  const TLanguageFile file = DecodeLanguageFile("TForm.A.Caption=Gr\xF6\xDF" "e", 1);
  ASSERT_EQ(file.Lines.size(), 1);
  EXPECT_EQ(file.Lines[0], QStringLiteral("TForm.A.Caption=Größe"));
}

TEST(LocalizerFile, NarrowTextIsReadInTheCharsetItsFirstLineNames)
{
  // "Datei" in Russian, Windows-1251 bytes, under RUSSIAN_CHARSET (204).
  const TLanguageFile file = DecodeLanguageFile("204\r\nTForm.File1.Caption=\xD4\xE0\xE9\xEB\r\n", 1);
  EXPECT_EQ(file.Charset, 204);
  ASSERT_EQ(file.Lines.size(), 1);
  EXPECT_EQ(file.Lines[0], QStringLiteral("TForm.File1.Caption=Файл"));
  // The same bytes under EASTEUROPE_CHARSET (238) read as Windows-1250.
  const TLanguageFile other = DecodeLanguageFile("238\r\nTForm.A.Caption=\xB9\r\n", 1);
  // Byte B9 is "ą" in Windows-1250 but a superscript one in Latin-1, so this shows the named
  // charset was used. value(0) gives an empty string instead of failing hard when no line came
  // back.
  EXPECT_EQ(other.Lines.value(0), QStringLiteral("TForm.A.Caption=ą"));
}

TEST(LocalizerFile, SavedFileReadsBackToTheSameTranslation)
{
  // Takes in plain, quoted, keep and picture values as well as dictionary pairs, so each has to
  // survive being written. In the last pair "#9" is a tab inside the text, while the "#" before an
  // apostrophe separates source from translation.
  const QStringList lines = {
    QStringLiteral("TForm.A.Caption=Größe"), QStringLiteral("TForm.B.Caption='it'#39's'"),
    QStringLiteral("TForm.C.Text=$"),        QStringLiteral("TForm.D.Picture={0241420102}"),
    QStringLiteral("TOther.E.Lines=a|b"),    QStringLiteral("#'Open'#'Öffnen'"),
    QStringLiteral("#'Tab'#9#'Tab'#9'x'"),
  };
  const TLocalization original = ParseLocalization(lines, false);
  const QByteArray bytes = EncodeLanguageFile(original, 238, false);
  // The UTF-8 mark comes before the charset number, so the umlauts are read as UTF-8 although 238
  // names a code page. The digits are kept apart from the escape, which would take them in.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "238\r\n"));
  const TLanguageFile file = DecodeLanguageFile(bytes, 1);
  EXPECT_EQ(file.Charset, 238);
  const TLocalization read = ParseLocalization(file.Lines, false);
  ASSERT_EQ(read.Classes.size(), original.Classes.size());
  for (const auto& [className, items] : original.Classes) {
    const std::vector<TPropItem>& back = read.Classes.at(className);
    // Sizes must agree before the loop, which indexes both lists together.
    ASSERT_EQ(back.size(), items.size()) << className.toStdString();
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(back[i].Path, items[i].Path);
      EXPECT_EQ(back[i].Value, items[i].Value);
      EXPECT_EQ(back[i].Picture, items[i].Picture);
      // Plain values are written quoted.
      EXPECT_EQ(back[i].Kind, items[i].Kind == pikPlain ? pikQuoted : items[i].Kind);
    }
  }
  ASSERT_EQ(read.Dictionary.Count(), 2);
  EXPECT_EQ(*read.Dictionary.Find(QStringLiteral("Tab\t")), QStringLiteral("Tab\tx"));
  EXPECT_EQ(*read.Dictionary.Find(QStringLiteral("Open")), QStringLiteral("Öffnen"));
}

} // namespace
} // namespace zn
