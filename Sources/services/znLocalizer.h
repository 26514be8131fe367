#pragma once
// Run-time translation of the user interface. A translation (a ".lng"
// file) holds property assignments per window class, such as the caption
// of a named menu item, and a dictionary from source strings to their
// translations. An enabled localizer applies itself to every open window
// and to every window shown later.
//
// Text form, one item a line:
//   [ClassName]                     heading, ignored on reading
//   ClassName.Path=value            assignment (no "ClassName." with loSingleClass)
//   [Dictionary]                    heading, ignored on reading
//   #'source'#'translation'         dictionary pair, both in the literal syntax
// Values: empty or anything else is plain, "#..." or "'..." is a quoted
// literal holding UTF-8, "$" keeps the property's value, "{hex}" a picture.
//
// The parsing half of this unit (znLocalizerParse.cpp) needs QtCore only.
#include "platform/znPersistent.h"
#include <QByteArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace zn {

enum TznLocalizerOption : uint8_t {
  loAutoLocalize = 0x01,  // apply to all windows when enabled, and to new ones
  loUseDictionary = 0x02, // translate string properties through the dictionary
  loSingleClass = 0x04,   // one list of assignments for any window
  loUpdateCharset = 0x08, // stored only
  loAutoLoadFile = 0x10,  // read from a stream: load the program's own ".lng"
};
Q_DECLARE_FLAGS(TznLocalizerOptions, TznLocalizerOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TznLocalizerOptions)

enum TPropItemKind : uint8_t { pikPlain, pikQuoted, pikPicture, pikKeep };

// One assignment. Value is the text to set (a quoted value already
// decoded), or the picture's bytes for pikPicture.
struct TPropItem
{
  QString Path;
  TPropItemKind Kind = pikPlain;
  QString Value;
  QByteArray Picture;

  bool operator==(const TPropItem& other) const = default;
};

struct TLocString
{
  QString Source;
  QString Translation;
};

// Source texts sorted by an ordinal, case-sensitive comparison; each source
// text appears once.
class TLocDictionary
{
public:
  // Replaces the translation of an existing source text.
  void SetPair(const QString& source, const QString& translation);
  // The translation of exactly that source text, or null.
  const QString* Find(const QString& source) const;
  int Count() const { return int(FItems.size()); }
  const TLocString& Items(int index) const { return FItems[size_t(index)]; }
  void Clear() { FItems.clear(); }

private:
  std::vector<TLocString> FItems;
};

struct TCaseInsensitiveLess
{
  bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// What the text form says: the assignments by window class (one list under
// the empty name with loSingleClass) and the dictionary.
struct TLocalization
{
  std::map<QString, std::vector<TPropItem>, TCaseInsensitiveLess> Classes;
  TLocDictionary Dictionary;
};

// Parses the lines of the text form. Lines that do not apply are skipped;
// a dictionary pair that cannot be decoded is reported through onError
// (may be empty) and skipped.
TLocalization ParseLocalization(const QStringList& lines, bool singleClass,
                                const std::function<void(const QString&)>& onError = {});
// The value syntax of an assignment. A quoted value that cannot be decoded
// is plain and keeps its raw text.
TPropItem ParsePropValue(const QString& path, const QString& value);
// Splits a dictionary line at its separating "#" and decodes both sides;
// raises EConvertError for an undecodable literal or a line without one.
TLocString ParseDictionaryLine(const QString& line);

// The contents of a ".lng" file: the character set named by its first line
// (charset when that line is not a number) and the remaining lines. A UTF-8
// or UTF-16 byte-order mark picks that encoding; without one, UTF-8 is taken
// when the bytes are valid UTF-8, else the code page of charset.
struct TLanguageFile
{
  int Charset = 1;
  QStringList Lines;
};
TLanguageFile DecodeLanguageFile(const QByteArray& bytes, int charset);
// The file as saved: a UTF-8 byte-order mark, the character set, CR LF and
// the text form with every plain value written quoted.
QByteArray EncodeLanguageFile(const TLocalization& localization, int charset, bool singleClass);

// A component, so a window layout stream can hold one: while the stream
// is read nothing is loaded or applied; Loaded does both.
class TznLocalizer : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled STORED true)
  Q_CLASSINFO("default:Enabled", "False")
  Q_PROPERTY(int Options READ OptionsValue WRITE SetOptionsValue STORED true)
  Q_PROPERTY(int Charset READ Charset WRITE SetCharset STORED true)
  Q_PROPERTY(QStringList Properties READ Properties WRITE SetProperties STORED true)
  Q_PROPERTY(QStringList ClassNames READ ClassNames WRITE SetClassNames STORED true)
  Q_PROPERTY(QString FileName READ FileName WRITE SetFileName STORED true)

public:
  // A component owner owns it as a component; any other owner as its
  // Qt parent.
  explicit TznLocalizer(QObject* owner = nullptr);
  ~TznLocalizer() override;

  bool Enabled() const { return FEnabled; }
  // Enabling with loAutoLocalize disables every other localizer and applies
  // this one to all open windows. Disabling leaves translations in place.
  void SetEnabled(bool value);
  TznLocalizerOptions Options() const { return FOptions; }
  void SetOptions(TznLocalizerOptions value);
  int OptionsValue() const { return int(FOptions); }
  void SetOptionsValue(int value) { SetOptions(TznLocalizerOptions(value)); }
  int Charset() const { return FCharset; }
  void SetCharset(int value) { FCharset = value; }
  const QStringList& Properties() const { return FProperties; }
  // Every change re-parses the translation.
  void SetProperties(const QStringList& value);
  const QStringList& ClassNames() const { return FClassNames; }
  void SetClassNames(const QStringList& value) { FClassNames = value; }
  const QString& FileName() const { return FFileName; }
  // A non-empty name loads that file (once the stream was read, when one
  // is being read).
  void SetFileName(const QString& value);
  // The name loAutoLoadFile puts in place of a streamed FileName: the
  // program file's path with the extension ".lng".
  static QString ProgramLanguageFile();

  const TLocalization& Parsed() const { return FParsed; }

  // Raises the platform's file-open error for a missing file.
  void LoadLanguage(const QString& fileName);
  // Written through the safe writer.
  void SaveLanguage(const QString& fileName) const;

  // Applies the translation to one window; an empty class name walks the
  // window's class chain. Answers whether any property changed.
  bool LocalizeForm(QObject* window, const QString& className = {});
  // Every enabled localizer without loSingleClass localizes every open
  // window.
  static void LocalizeAllForms();
  // Dictionary translation of an object's string properties.
  bool TranslateStrings(QObject* object) const;
  // The dictionary's translation of text, or text itself.
  QString Translate(const QString& text) const;
  // The same through the first enabled localizer: for texts a program sets
  // while it runs (messages, status texts).
  static QString TranslateText(const QString& text);

  // The localizers of the process, oldest first.
  static const std::vector<TznLocalizer*>& Localizers();
  // Windows shown but not yet handed to the localizers.
  static int PendingWindows();

protected:
  // After a stream was read: with loAutoLoadFile a non-empty FileName
  // becomes ProgramLanguageFile, loaded when it exists; else FileName is
  // loaded. Then an enabled localizer applies itself.
  void Loaded() override;

private:
  void ApplyEnabled();
  bool ApplyClassList(QObject* window, const std::vector<TPropItem>& items) const;
  bool ApplyItem(QObject* window, const TPropItem& item) const;
  bool LocalizeOwned(QObject* parent);
  bool TranslateObject(QObject* object, std::vector<const QObject*>& visiting) const;
  void Reparse();

  bool FEnabled = false;
  TznLocalizerOptions FOptions = loAutoLocalize;
  int FCharset = 1;
  QStringList FProperties;
  QStringList FClassNames;
  QString FFileName;
  TLocalization FParsed;
};

// A class name as the translation files write it: without the namespace.
QString LocalizerClassName(const QMetaObject* meta);

} // namespace zn
