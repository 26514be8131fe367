#pragma once
// An index over the text of a lexer library: each lexer's component name,
// its name, extensions and internal flag, and the identifiers its
// properties take as values (the names of the lexers it refers to among
// them), found by the layout the library writer gives the text, without
// reading the lexers. A job that needs one lexer then reads just that one
// and the lexers it refers to, as a library text of their own.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

namespace zn {

class TSyntaxManager;

class TLexerLibraryIndex
{
public:
  struct TEntry
  {
    QString Name;
    QString LexerName;
    QString Extentions;
    bool Internal = false;
    // The bytes of the lexer's object, its first line up to and with its
    // "end" line.
    qsizetype From = 0;
    qsizetype To = 0;
    // Identifiers given as property values anywhere in the lexer, as
    // views into the indexed text.
    std::vector<QByteArrayView> Values;
  };

  // False, with the index empty, when the text is not laid out as the
  // library writer lays it out, or holds a value the index does not read;
  // such a library is read whole.
  bool Read(const QByteArray& text);
  const std::vector<TEntry>& Entries() const { return FEntries; }

  // The lexer TSyntaxManager::FindAnalyzer chooses for a file (filter
  // index 0): the first one that is not internal and lists the file's
  // extension. -1 for none.
  int FindForFile(const QString& fileName) const;
  // The first lexer whose LexerName is name in any case; -1 for none.
  int FindByLexerName(const QString& name) const;
  // The library text with the lexer at index and the lexers it refers to,
  // directly or through others, in library order, and everything of the
  // library that is no lexer.
  QByteArray Subset(int index) const;

private:
  // Empties the index; answers false.
  bool Forget();
  // The properties the index keeps, from the lines inside a lexer's object.
  static bool ReadLexer(const std::vector<QByteArrayView>& lines, TEntry& entry);

  QByteArray FText;
  std::vector<TEntry> FEntries;
};

// Loads into an empty library the lexer a job on fileName needs, the one
// whose LexerName is lexerName when that is given, with the lexers it
// refers to. Only those are parsed when the library's index can be read;
// the whole library otherwise. A job that finds no lexer in the index
// gets an empty library.
void LoadLexerForJob(TSyntaxManager& library, const QString& libraryFile, const QString& fileName,
                     const QString& lexerName);

} // namespace zn
