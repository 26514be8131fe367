#pragma once
// Spell checking: a dictionary of ordered word lists shared by the spell
// checkers of many editors, and the checker, an external highlighter that
// marks the words no active list knows.
//
// A word list is either a list of words (the two built-in lists, the
// "ESWL" files and imported word files), kept in case-insensitive locale
// order, or a system dictionary of the Hunspell library (a ".dic" with its
// ".aff"), which knows words through its affix rules.
#include "services/znExtHighlight.h"
#include "services/znSpellFile.h"
#include "syntax/znSyntResults.h"
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace zn {

class TznDictionary;
class TznSpellChecker;
class THunspellDictionary;

class TznDictionaryWords
{
public:
  explicit TznDictionaryWords(TznDictionary* owner);
  ~TznDictionaryWords();
  TznDictionaryWords(const TznDictionaryWords&) = delete;
  TznDictionaryWords& operator=(const TznDictionaryWords&) = delete;

  TznDictionary* Dictionary() const { return FOwner; }
  // The words (a Hunspell list holds none of its own).
  int Count() const { return int(FWords.size()); }
  const QString& Words(int index) const { return FWords.at(size_t(index)); }
  // What the dialog shows as the size: the words, or a Hunspell list's
  // stem count.
  int WordCount() const;

  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& value) { FTitle = value; }
  // Relative to the dictionary's program folder when the file lies there.
  const QString& FileName() const { return FFileName; }
  // A different name: an active list loads the file, an inactive one only
  // stores the name.
  void SetFileName(const QString& value);
  const QString& HeaderText() const { return FHeaderText; }
  void SetHeaderText(const QString& value) { FHeaderText = value; }
  bool Active() const { return FActive; }
  // Becoming active loads the file (when named); becoming inactive drops
  // the words unless they were modified. Then the dictionary rescans.
  void SetActive(bool value);
  bool InFileFormat() const { return FInFileFormat; }
  bool Modified() const { return FModified; }
  TTextFormat Encoding() const { return FEncoding; }
  void SetEncoding(TTextFormat value) { FEncoding = value; }
  bool IsHunspell() const { return FHunspell != nullptr; }
  // Why the last load left the list empty; empty after a good load.
  const QString& LoadError() const { return FLoadError; }

  // Binary search in the locale order ignoring case: found, and the index
  // of the match or the insertion point.
  bool Find(const QString& word, int& index) const;
  // Whether the list knows the word: its words ignoring case, or the
  // Hunspell dictionary's answer.
  bool Contains(const QString& word) const;
  // Inserts a new word in order; false when inactive, a Hunspell list, or
  // the word is known.
  bool AddWord(const QString& word);
  // Hunspell's suggestions for a word (none for other lists).
  QStringList HunspellSuggestions(const QString& word) const;

  // Loads a file: a Hunspell dictionary when it is a ".dic" with an
  // ".aff" beside it and no dictionary header, else a word file. Any
  // failure leaves the list empty and inactive (LoadError says why).
  void LoadFromFile(const QString& name);
  // A word file's bytes: a dictionary file, or (after the user agreed to
  // import source) any text whose words are imported.
  void LoadFromBytes(const QByteArray& bytes, const QString& source = QString());
  // The dictionary file in the list's encoding; SaveToFile also makes the
  // list a dictionary file under that name. Raises EFileError.
  QByteArray SaveToBytes() const;
  void SaveToFile(const QString& name);

private:
  void Clear();
  void Fail(const QString& message);
  bool LoadHunspell(const QString& path);
  void SetWords(std::vector<QString> words, bool sorted);
  void SortWords();
  QString FullPath(const QString& name) const;
  QString StoredName(const QString& path) const;

  friend class TznDictionary;
  TznDictionary* FOwner;
  // Ascending in the locale order ignoring case; FFolded holds the same
  // words case-folded, so that known words are answered without comparing.
  std::vector<QString> FWords;
  QSet<QString> FFolded;
  std::unique_ptr<THunspellDictionary> FHunspell;
  QString FTitle;
  QString FFileName;
  QString FHeaderText;
  QString FLoadError;
  bool FActive = false;
  bool FInFileFormat = false;
  bool FModified = false;
  TTextFormat FEncoding = tfAnsi;
};

class TznDictionary : public TComponent
{
  Q_OBJECT

public:
  // The two built-in lists, always first.
  enum : int { SkipListIndex = 0, UserListIndex = 1 };

  Q_INVOKABLE explicit TznDictionary(zn::TComponent* owner = nullptr);
  ~TznDictionary() override;

  int WordListCount() const { return int(FLists.size()); }
  TznDictionaryWords* WordLists(int index) const { return FLists.at(size_t(index)).get(); }
  TznDictionaryWords* SkipList() const { return WordLists(SkipListIndex); }
  TznDictionaryWords* UserList() const { return WordLists(UserListIndex); }
  bool IsBuiltIn(const TznDictionaryWords* list) const;
  int IndexOf(const TznDictionaryWords* list) const;
  // Appends a list, loaded from the file when one is named.
  TznDictionaryWords* AddWordList(const QString& title, const QString& fileName);
  // False for a built-in list or one that is not here.
  bool DeleteWordList(TznDictionaryWords* list);

  // True when an active list knows the word, or when only empty built-in
  // lists are active.
  bool CheckWord(const QString& word) const;
  // Appends every word of every list within maxDistance edits of word, in
  // list order, after the Hunspell lists' suggestions; answers how many
  // were added.
  int GetSuggestions(const QString& word, QStringList& result, int maxDistance) const;
  // The suggestions a context menu offers: Hunspell's first in its order,
  // then the words one edit away, sorted, without duplicates.
  QStringList MenuSuggestions(const QString& word) const;

  // Every spell checker of the dictionary rescans.
  void Changed();

  // The "Dectionaries" section of an ini file.
  void LoadSettings(const QString& iniFileName);
  void SaveSettings(const QString& iniFileName) const;

  // Relative file names are resolved here (the program folder).
  const QString& BaseFolder() const { return FBaseFolder; }
  void SetBaseFolder(const QString& value) { FBaseFolder = value; }

  // The question asked before a text that is no dictionary file is
  // imported; tests and the dialog may answer it. Empty: a message box.
  std::function<bool(const QString& FileName)> OnConfirmImport;
  bool ConfirmImport(const QString& fileName) const;

private:
  friend class TznSpellChecker;
  friend class TznDictionaryWords;
  void AddChecker(TznSpellChecker* checker);
  void RemoveChecker(TznSpellChecker* checker);

  std::vector<std::unique_ptr<TznDictionaryWords>> FLists;
  std::vector<TznSpellChecker*> FCheckers;
  QString FBaseFolder;
};

class TznSpellChecker : public TCustomHighlighter, public IznSyntClient
{
  Q_OBJECT
  Q_PROPERTY(zn::TznDictionary* Dictionary READ Dictionary WRITE SetDictionary STORED true)

public:
  using TCheckWordEvent = std::function<void(TznSpellChecker* Sender, const QString& AWord, int APos, bool& Valid)>;
  using TCheckTextEvent = std::function<void(TznSpellChecker* Sender, const TTextView& AText, int AStart, int AEnd)>;
  // The two kinds of AddWord.
  enum : int { awUserDictionary = 1, awSkipped = 2 };

  Q_INVOKABLE explicit TznSpellChecker(zn::TComponent* owner = nullptr);
  ~TznSpellChecker() override;

  TznDictionary* Dictionary() const { return FDictionary.Get(); }
  void SetDictionary(TznDictionary* value);

  // Empty words and words starting with a digit are valid; otherwise the
  // dictionary decides, then OnCheckWord may.
  bool IsWordValid(const QString& word, int pos) const;
  // Kind 2 adds to "Skipped words", 0 or 1 to "User's dictionary"; true
  // when the word was new there, and then its marks are removed.
  bool AddWord(const QString& word, int kind);
  // Deletes the marks over exactly this word (case-sensitive); answers
  // how many.
  int RemoveMarks(const QString& word);
  // The marked word at a text position, empty when there is none.
  QString MisspelledWordAt(int pos) const { return FoundTextAt(pos); }

  void FormatChanged() override {}
  void Finished() override;

  TCheckWordEvent OnCheckWord;
  TCheckTextEvent OnCheckText;

protected:
  int CheckText(const TTextView& Text, int Start, int End) override;

private:
  TComponentRef<TznDictionary> FDictionary;
};

// Word characters for spelling: letters and digits.
inline bool IsSpellWordChar(char16_t c) { return c != u'_' && IsWordChar(c); }

} // namespace zn
