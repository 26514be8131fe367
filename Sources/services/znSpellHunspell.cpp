/*
 * Checks a ".dic" and ".aff" pair on disk before the Hunspell library loads it, then carries words
 * to the library and back in the dictionary's own encoding. Open finds the affix file, tests both
 * sizes and the stated word count, and only then builds the library object, whose encoding name it
 * tests last. Spell and Suggest rely on that outcome: they use the library object and the encoding
 * without checks of their own.
 */
#include "services/znSpellHunspell.h"
#include "services/znSpellFile.h"
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <hunspell.hxx>

namespace zn {

namespace {

// The first line of a ".dic" is its stem count; anything else is no
// dictionary of the library's.
bool ReadStemCount(const QString& dicPath, qint64& count, QString& error)
{
  QFile file(dicPath);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot open dictionary \"%1\": %2").arg(dicPath, file.errorString());
    return false;
  }
  if (file.size() > MaxWordFileSize) {
    error = QStringLiteral("Dictionary \"%1\" is too large").arg(dicPath);
    return false;
  }
  // The length limit keeps a file without line breaks from being read whole here. Trimming takes
  // the line end off, so "50000" with CR LF parses, while "50000 words" fails the conversion.
  QByteArray first = file.readLine(64).trimmed();
  if (first.startsWith("\xEF\xBB\xBF"))
    first = first.mid(3);
  bool ok = false;
  count = first.toLongLong(&ok);
  if (!ok || count < 0 || count > THunspellDictionary::MaxStemCount) {
    error = QStringLiteral("Dictionary \"%1\" does not start with a valid word count").arg(dicPath);
    return false;
  }
  return true;
}

} // namespace

// Defined here, where Hunspell is a complete type; the header only declares it, and unique_ptr
// needs the full class to delete it.
THunspellDictionary::~THunspellDictionary() = default;

QString THunspellDictionary::AffixFileFor(const QString& dicPath)
{
  const QFileInfo info(dicPath);
  if (info.suffix().compare(QLatin1String("dic"), Qt::CaseInsensitive) != 0)
    return {};
  // completeBaseName cuts at the last dot, so "de.med.dic" looks for "de.med.aff". The second
  // spelling matters on case-sensitive file systems.
  for (const char* ext : {".aff", ".AFF"}) {
    const QString aff = info.path() + u'/' + info.completeBaseName() + QLatin1String(ext);
    if (QFileInfo(aff).isFile())
      return aff;
  }
  return {};
}

std::unique_ptr<THunspellDictionary> THunspellDictionary::Open(const QString& dicPath, QString& error)
{
  const QString aff = AffixFileFor(dicPath);
  if (aff.isEmpty()) {
    error = QStringLiteral("The affix file of \"%1\" is missing").arg(dicPath);
    return nullptr;
  }
  if (QFileInfo(aff).size() > MaxWordFileSize) {
    error = QStringLiteral("The affix file \"%1\" is too large").arg(aff);
    return nullptr;
  }
  qint64 count = 0;
  if (!ReadStemCount(dicPath, count, error))
    return nullptr;
  std::unique_ptr<THunspellDictionary> dict(new THunspellDictionary());
  dict->FHunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                               QFile::encodeName(dicPath).constData());
  dict->FStemCount = int(count);
  dict->FEncoding = QByteArray::fromStdString(dict->FHunspell->get_dict_encoding());
  dict->FUtf8 = dict->FEncoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
  // Tested once here so that Encode and Decode can build their converters from the name unchecked.
  if (!dict->FUtf8 && !QStringEncoder(dict->FEncoding.constData()).isValid()) {
    error = QStringLiteral("Dictionary \"%1\" uses the unknown encoding %2").arg(dicPath,
                                                                                QString::fromLatin1(dict->FEncoding));
    return nullptr;
  }
  return dict;
}

std::string THunspellDictionary::Encode(const QString& word) const
{
  if (FUtf8)
    return word.toStdString();
  QStringEncoder encoder(FEncoding.constData());
  return QByteArray(encoder(word)).toStdString();
}

QString THunspellDictionary::Decode(const std::string& bytes) const
{
  if (FUtf8)
    return QString::fromStdString(bytes);
  QStringDecoder decoder(FEncoding.constData());
  return decoder(QByteArray::fromStdString(bytes));
}

bool THunspellDictionary::Spell(const QString& word) const { return FHunspell->spell(Encode(word)); }

QStringList THunspellDictionary::Suggest(const QString& word) const
{
  QStringList out;
  for (const std::string& s : FHunspell->suggest(Encode(word)))
    out.append(Decode(s));
  return out;
}

} // namespace zn
