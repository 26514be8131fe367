// The text form and the file format of translations; QtCore only, so the
// fuzz target builds this file on its own.
#include "services/znLocalizer.h"
#include "platform/znException.h"
#include "text/znStrUtils.h"
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace zn {

// A binary search keeps FItems sorted at every step, which Find relies on: a new pair goes in
// exactly where lower_bound points, so no sort follows. An insert can move the whole vector, so a
// pointer obtained earlier from Find must not be kept across a call.
void TLocDictionary::SetPair(const QString& source, const QString& translation)
{
  auto it = std::lower_bound(FItems.begin(), FItems.end(), source,
                             [](const TLocString& item, const QString& text) { return item.Source < text; });
  if (it != FItems.end() && it->Source == source)
    it->Translation = translation;
  else
    FItems.insert(it, TLocString{source, translation});
}

const QString* TLocDictionary::Find(const QString& source) const
{
  auto it = std::lower_bound(FItems.begin(), FItems.end(), source,
                             [](const TLocString& item, const QString& text) { return item.Source < text; });
  // lower_bound gives the first source not less than the text, so the equality test is what tells
  // a hit from the next larger entry.
  return it != FItems.end() && it->Source == source ? &it->Translation : nullptr;
}

namespace {

// A literal holding UTF-8 bytes, decoded; raises EConvertError.
QString DecodeLiteral(const QByteArray& literal) { return Utf8Decode(UnescapeText(literal)); }

QByteArray EncodeLiteral(const QString& text) { return EscapeText(Utf8Encode(text)); }

bool StartsAssignment(QChar c) { return c.isLetter() || c == u'_'; }

} // namespace

TPropItem ParsePropValue(const QString& path, const QString& value)
{
  TPropItem item;
  item.Path = path;
  if (value.isEmpty())
    return item;
  const QChar first = value.front();
  if (first == u'#' || first == u'\'') {
    try {
      // Decoding comes before Kind is set, so a literal that raises leaves the item pikPlain.
      item.Value = DecodeLiteral(Utf8Encode(value));
      item.Kind = pikQuoted;
    } catch (const Exception&) {
      item.Value = value;
    }
  } else if (value == QLatin1String("$")) {
    item.Kind = pikKeep;
  } else if (first == u'{') {
    // Two braces and two digits a byte: "{0AFF}" has 6 characters, so count is 6 / 2 - 1 = 2 and
    // four digits are read from position 1. A lone "{" gives -1, which max turns into an empty
    // read and the test for count > 0 rejects.
    const qsizetype count = value.size() / 2 - 1;
    const QByteArray hex = value.mid(1, std::max<qsizetype>(count, 0) * 2).toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips what is not a digit; a picture with any such byte is
    // taken as written instead.
    if (count > 0 && bytes.size() == count && hex.size() == count * 2 &&
        std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      item.Kind = pikPicture;
      item.Picture = bytes;
    } else {
      item.Value = value;
    }
  } else {
    item.Value = value;
  }
  return item;
}

TLocString ParseDictionaryLine(const QString& line)
{
  // Searching bytes is enough, since in UTF-8 the bytes of "#" and the apostrophe do not occur
  // inside a longer character.
  const QByteArray bytes = Utf8Encode(line);
  // The separator is the first "#" outside apostrophes that does not start
  // a character code.
  qsizetype separator = -1;
  bool quoted = false;
  // Index 0 is the leading "#". In ##65'b'#'x' the "#" at 1 is followed by a digit and starts a
  // code, so the separator is the one at 7: the source literal is #65'b' and the translation 'x'.
  // A doubled apostrophe inside a literal flips the flag twice and changes nothing.
  for (qsizetype i = 1; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\'')
      quoted = !quoted;
    else if (!quoted && c == '#' && !(i + 1 < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i + 1])))) {
      separator = i;
      break;
    }
  }
  if (bytes.isEmpty() || bytes[0] != '#' || separator < 0)
    throw EConvertError(QStringLiteral("Invalid dictionary line: %1").arg(line));
  return TLocString{DecodeLiteral(bytes.mid(1, separator - 1)), DecodeLiteral(bytes.mid(separator + 1))};
}

TLocalization ParseLocalization(const QStringList& lines, bool singleClass,
                                const std::function<void(const QString&)>& onError)
{
  TLocalization result;
  for (const QString& line : lines) {
    if (line.isEmpty())
      continue;
    if (line.front() == u'#') {
      try {
        const TLocString pair = ParseDictionaryLine(line);
        // An empty source text is dropped without a report.
        if (!pair.Source.isEmpty())
          result.Dictionary.SetPair(pair.Source, pair.Translation);
      } catch (const Exception& e) {
        if (onError)
          onError(e.Message());
      }
      continue;
    }
    // Headings fail this test because of their "[", as does a line indented by a space.
    if (!StartsAssignment(line.front()))
      continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
      continue;
    QString path = line.left(equals).trimmed();
    QString className;
    if (!singleClass) {
      // The class ends at the first dot, so TMain.File1.Caption=Open gives class TMain and path
      // File1.Caption. A line with no dot, with nothing before it or with nothing after it is
      // skipped.
      const qsizetype dot = path.indexOf(u'.');
      if (dot <= 0 || dot == path.size() - 1)
        continue;
      className = path.left(dot);
      path = path.mid(dot + 1);
    }
    // The map ignores case, so TMain and TMAIN share one list under the spelling met first. Items
    // keep the order of their lines, and repeated paths are all kept.
    result.Classes[className].push_back(ParsePropValue(path, line.mid(equals + 1)));
  }
  return result;
}

TLanguageFile DecodeLanguageFile(const QByteArray& bytes, int charset)
{
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = Utf8Decode(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // An odd last byte of a truncated file is dropped by the decoder.
    text = decoder(bytes.mid(2));
  } else {
    QStringDecoder utf8(QStringConverter::Utf8);
    text = utf8(bytes);
    // Bytes that are not UTF-8 cannot be read as UTF-8 either when that is
    // the system's code page; they are then taken as Western text.
    if (utf8.hasError()) {
      // The first line names the character set the rest is written in.
      const qsizetype firstEnd = bytes.indexOf('\n');
      bool number = false;
      const int named = bytes.left(firstEnd < 0 ? bytes.size() : firstEnd).trimmed().toInt(&number);
      const int codePage = CharsetCodePage(number ? named : charset, 0);
      text = NarrowToWide(bytes, 0, codePage == 65001 ? 1252 : codePage);
    }
  }
  TLanguageFile file;
  file.Charset = charset;
  // The pair CR LF must be tried first, or each such line end would count as two and add an empty
  // line.
  file.Lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  // The line end that closes the last line leaves one empty string behind the split; only that one
  // is removed.
  if (!file.Lines.isEmpty() && file.Lines.back().isEmpty())
    file.Lines.removeLast();
  if (!file.Lines.isEmpty()) {
    bool number = false;
    const int value = file.Lines.front().trimmed().toInt(&number);
    if (number) {
      file.Charset = value;
      file.Lines.removeFirst();
    }
  }
  return file;
}

// Reading the result back gives the same texts, but an item that was pikPlain returns as
// pikQuoted. The headings serve human readers only; the class is repeated in front of each path.
QByteArray EncodeLanguageFile(const TLocalization& localization, int charset, bool singleClass)
{
  QByteArray out("\xEF\xBB\xBF");
  out += QByteArray::number(charset) + "\r\n";
  for (const auto& [className, items] : localization.Classes) {
    if (!singleClass)
      out += '[' + Utf8Encode(className) + "]\r\n";
    const QByteArray prefix = singleClass ? QByteArray() : Utf8Encode(className) + '.';
    for (const TPropItem& item : items) {
      out += prefix + Utf8Encode(item.Path) + '=';
      switch (item.Kind) {
      case pikKeep: out += '$'; break;
      case pikPicture: out += '{' + item.Picture.toHex().toUpper() + '}'; break;
      default: out += EncodeLiteral(item.Value); break;
      }
      out += "\r\n";
    }
  }
  if (localization.Dictionary.Count() > 0) {
    out += "[Dictionary]\r\n";
    for (int i = 0; i < localization.Dictionary.Count(); ++i) {
      const TLocString& pair = localization.Dictionary.Items(i);
      out += '#' + EncodeLiteral(pair.Source) + '#' + EncodeLiteral(pair.Translation) + "\r\n";
    }
  }
  return out;
}

} // namespace zn
