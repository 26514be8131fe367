#pragma once
// A system spelling dictionary read through the Hunspell library: a ".dic"
// word file with the ".aff" affix rules beside it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class Hunspell;

namespace zn {

class THunspellDictionary
{
public:
  // Stem counts above this are taken for a broken file: the library would
  // size its tables by them.
  static constexpr qint64 MaxStemCount = 20'000'000;

  ~THunspellDictionary();
  // Opens dicPath with the ".aff" of the same base name; null with error
  // set when either file is missing, too large or malformed.
  static std::unique_ptr<THunspellDictionary> Open(const QString& dicPath, QString& error);
  // The ".aff" that belongs to a ".dic", empty when there is none.
  static QString AffixFileFor(const QString& dicPath);

  bool Spell(const QString& word) const;
  QStringList Suggest(const QString& word) const;
  // The count the ".dic" states in its first line.
  int StemCount() const { return FStemCount; }

private:
  THunspellDictionary() = default;
  std::string Encode(const QString& word) const;
  QString Decode(const std::string& bytes) const;

  std::unique_ptr<Hunspell> FHunspell;
  // The dictionary's own encoding, as its affix file names it.
  QByteArray FEncoding;
  bool FUtf8 = true;
  int FStemCount = 0;
};

} // namespace zn
