/*
 * Keeps the word lists of a dictionary, answers whether a word is known, suggests near words and
 * stores the list settings in an ini file. LoadFromFile hands a file either to Hunspell or to
 * LoadFromBytes, which fills a sorted vector and a case-folded set through SetWords. Lookups rely
 * on both holding the same words and on the vector following the collator's order. CheckWord asks
 * the active lists in turn, and the suggestion methods go through all lists. When a load or an
 * activation changes what is known, the list calls Changed on its owner, which makes the
 * registered checkers rescan.
 */
#include "services/znSpell.h"
#include "platform/znErrors.h"
#include "platform/znIniFile.h"
#include "platform/znSafeFile.h"
#include "services/znSpellHunspell.h"
#include "text/znStrUtils.h"
#include "platform/znUpdateScope.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace zn {

namespace {

// This is the section name as stored in settings files, so another spelling here would leave saved
// settings unread.
const QString kSection = QStringLiteral("Dectionaries");

// Sorting, searching and removing duplicates must share this one order: a binary search over words
// sorted by another collator would miss entries.
const QCollator& WordCollator() { return SharedCollator(QLocale::system().name(), false); }

bool WordLess(const QString& a, const QString& b) { return WordCollator().compare(a, b) < 0; }

} // namespace

// -- TznDictionaryWords

TznDictionaryWords::TznDictionaryWords(TznDictionary* owner) : FOwner(owner) {}

// Defined here because the header only forward-declares THunspellDictionary, and the unique_ptr
// needs the complete type to delete it.
TznDictionaryWords::~TznDictionaryWords() = default;

int TznDictionaryWords::WordCount() const { return FHunspell ? FHunspell->StemCount() : Count(); }

// Drops only the words and the Hunspell dictionary. Title, file name, encoding and the flags stay
// as they are for the caller to settle.
void TznDictionaryWords::Clear()
{
  FWords.clear();
  FFolded.clear();
  FHunspell.reset();
}

// The file name is kept, so a later SetActive(true) tries the same file again.
void TznDictionaryWords::Fail(const QString& message)
{
  Clear();
  FActive = false;
  FInFileFormat = false;
  FLoadError = message;
}

// On a match, index is the matching entry; otherwise low ends at the insertion point. Looking for
// "banana" in "apple", "cherry": apple is smaller, so low becomes 1; cherry is greater, so high
// becomes 0; the loop ends with index 1, between the two.
bool TznDictionaryWords::Find(const QString& word, int& index) const
{
  const QCollator& collator = WordCollator();
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (high >= low) {
    const int middle = (low + high) / 2;
    const int c = collator.compare(FWords[size_t(middle)], word);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        low = middle;
        break;
      }
    }
  }
  index = low;
  return found;
}

bool TznDictionaryWords::Contains(const QString& word) const
{
  if (FHunspell)
    return FHunspell->Spell(word);
  // Words that differ only in case are equal in the order: the folded set
  // answers those; only the rest needs the comparisons.
  if (FFolded.contains(word.toCaseFolded()))
    return true;
  int index = 0;
  return Find(word, index);
}

bool TznDictionaryWords::AddWord(const QString& word)
{
  int index = 0;
  if (!FActive || FHunspell || Find(word, index))
    return false;
  // Inserting at the index from Find keeps the order without a new sort; the folded set must get
  // the word too, as Contains asks it first.
  FWords.insert(FWords.begin() + index, word);
  FFolded.insert(word.toCaseFolded());
  FModified = true;
  return true;
}

QStringList TznDictionaryWords::HunspellSuggestions(const QString& word) const
{
  return FHunspell ? FHunspell->Suggest(word) : QStringList();
}

// The sorted argument is only a claim, and the order is checked before it is relied on: a file may
// have been written under a locale that orders words differently.
void TznDictionaryWords::SetWords(std::vector<QString> words, bool sorted)
{
  FWords = std::move(words);
  if (!sorted || !std::is_sorted(FWords.begin(), FWords.end(), WordLess))
    SortWords();
  FFolded.clear();
  FFolded.reserve(qsizetype(FWords.size()));
  for (const QString& w : FWords)
    FFolded.insert(w.toCaseFolded());
}

void TznDictionaryWords::SortWords()
{
  // Equal words keep their first spelling, as a sorted list that ignores
  // duplicates would.
  std::stable_sort(FWords.begin(), FWords.end(), WordLess);
  const QCollator& collator = WordCollator();
  // std::unique compares neighbours only, so it has to follow the sort. "Paris" followed by
  // "PARIS" leaves "Paris".
  FWords.erase(std::unique(FWords.begin(), FWords.end(),
                           [&](const QString& a, const QString& b) { return collator.compare(a, b) == 0; }),
               FWords.end());
}

QString TznDictionaryWords::FullPath(const QString& name) const
{
  return QFileInfo(name).isAbsolute() ? name : QDir(FOwner->BaseFolder()).absoluteFilePath(name);
}

// The reverse of FullPath for files below the base folder: with base "/opt/app",
// "/opt/app/dict/en.dic" becomes "dict/en.dic". The slash added to the base keeps
// "/opt/app2/en.dic" from matching; that path stays absolute.
QString TznDictionaryWords::StoredName(const QString& path) const
{
  const QString base = QDir(FOwner->BaseFolder()).absolutePath() + u'/';
  const QString full = QFileInfo(path).absoluteFilePath();
  return full.startsWith(base) ? full.mid(base.size()) : full;
}

// An empty name is stored as it is, because FullPath would turn it into the base folder. The
// comparison uses the stored form, so an absolute path to the file already loaded counts as
// different and loads it again.
void TznDictionaryWords::SetFileName(const QString& value)
{
  if (value == FFileName)
    return;
  if (FActive)
    LoadFromFile(value);
  else
    FFileName = value.isEmpty() ? value : StoredName(FullPath(value));
}

void TznDictionaryWords::SetActive(bool value)
{
  if (value == FActive)
    return;
  // Set before the load because a failing load resets it through Fail; the list can therefore be
  // inactive again on return.
  FActive = value;
  if (value && !FFileName.isEmpty()) {
    LoadFromFile(FFileName);
  } else if (!value && !FModified) {
    Clear();
    FInFileFormat = false;
  }
  FOwner->Changed();
}

// Expects the caller to have called Clear: FWords then stays empty, Count answers 0 and the
// lookups go to FHunspell. Telling the owner is also left to the caller.
bool TznDictionaryWords::LoadHunspell(const QString& path)
{
  QString error;
  std::unique_ptr<THunspellDictionary> dict = THunspellDictionary::Open(path, error);
  if (!dict) {
    Fail(error);
    return false;
  }
  FHunspell = std::move(dict);
  FEncoding = tfUtf8;
  FActive = true;
  return true;
}

// The size is checked before the content is read into memory. To tell an ESWL file from a Hunspell
// one, 16 bytes are enough: in UTF-16 the byte order mark takes 2 and the signature 8, which
// leaves room for the further character ParseEswl asks for.
void TznDictionaryWords::LoadFromFile(const QString& name)
{
  Clear();
  FLoadError.clear();
  const QString path = FullPath(name);
  FFileName = StoredName(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Fail(QStringLiteral("Cannot open dictionary \"%1\": %2").arg(path, file.errorString()));
    return;
  }
  if (file.size() > MaxWordFileSize) {
    Fail(QStringLiteral("Dictionary \"%1\" is too large").arg(path));
    return;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    Fail(QStringLiteral("Cannot read dictionary \"%1\": %2").arg(path, file.errorString()));
    return;
  }
  // A system dictionary has the affix rules beside it and no header of
  // ours.
  if (!THunspellDictionary::AffixFileFor(path).isEmpty() && !ParseEswl(DecodeWordText(bytes.left(16)).Text).IsEswl) {
    if (LoadHunspell(path))
      FOwner->Changed();
    return;
  }
  LoadFromBytes(bytes, path);
}

void TznDictionaryWords::LoadFromBytes(const QByteArray& bytes, const QString& source)
{
  Clear();
  const TDecodedWordText decoded = DecodeWordText(bytes);
  FEncoding = decoded.Encoding;
  TEswlText eswl = ParseEswl(decoded.Text);
  if (eswl.IsEswl) {
    // Title and header text are replaced only when the file has them; otherwise the values set
    // earlier, such as those from the settings, remain.
    if (eswl.HasTitle)
      FTitle = eswl.Title;
    if (eswl.HasHeaderText)
      FHeaderText = eswl.HeaderText;
    SetWords(std::move(eswl.Words), true);
    FInFileFormat = true;
  } else {
    FInFileFormat = false;
    if (!FOwner->ConfirmImport(source))
      return;
    SetWords(ImportWordRuns(decoded.Text), false);
  }
  FModified = false;
  FActive = true;
  FOwner->Changed();
}

QByteArray TznDictionaryWords::SaveToBytes() const
{
  return EncodeWordText(FormatEswl(FTitle, FHeaderText, FWords), FEncoding);
}

// The name and flags change only after the write: if SaveFileSafely raises, the list still counts
// as modified and keeps its former name.
void TznDictionaryWords::SaveToFile(const QString& name)
{
  const QString path = FullPath(name);
  const QByteArray bytes = SaveToBytes();
  SaveFileSafely(path, [&](TStream& stream) { stream.WriteBuffer(bytes.constData(), bytes.size()); });
  FFileName = StoredName(path);
  FInFileFormat = true;
  FModified = false;
}

// -- TznDictionary

TznDictionary::TznDictionary(TComponent* owner) : TComponent(owner), FBaseFolder(QCoreApplication::applicationDirPath())
{
  // The order of the titles must match SkipListIndex and UserListIndex, since SkipList and
  // UserList find their lists by position.
  for (const char* title : {"Skipped words", "User's dictionary"}) {
    auto list = std::make_unique<TznDictionaryWords>(this);
    list->SetTitle(QLatin1String(title));
    list->FActive = true;
    list->FInFileFormat = true;
    FLists.push_back(std::move(list));
  }
}

TznDictionary::~TznDictionary() = default;

bool TznDictionary::IsBuiltIn(const TznDictionaryWords* list) const
{
  return list && (list == SkipList() || list == UserList());
}

int TznDictionary::IndexOf(const TznDictionaryWords* list) const
{
  for (int i = 0; i < WordListCount(); ++i)
    if (WordLists(i) == list)
      return i;
  return -1;
}

TznDictionaryWords* TznDictionary::AddWordList(const QString& title, const QString& fileName)
{
  FLists.push_back(std::make_unique<TznDictionaryWords>(this));
  TznDictionaryWords* list = FLists.back().get();
  list->SetTitle(title);
  if (!fileName.isEmpty())
    list->LoadFromFile(fileName);
  return list;
}

bool TznDictionary::DeleteWordList(TznDictionaryWords* list)
{
  const int index = IndexOf(list);
  if (index < 0 || IsBuiltIn(list))
    return false;
  // Erasing destroys the list, so pointers to it end here, and the lists behind it move down by
  // one index.
  FLists.erase(FLists.begin() + index);
  return true;
}

// An active list that lacks the word turns the answer to false, but a later list may still know
// it. Empty built-in lists are passed over: with just those two active, every word is valid, while
// one further active list without the word makes it invalid.
bool TznDictionary::CheckWord(const QString& word) const
{
  bool result = true;
  for (const auto& list : FLists) {
    if (!list->Active())
      continue;
    if (list->Contains(word))
      return true;
    if (IsBuiltIn(list.get()) && list->Count() == 0)
      continue;
    result = false;
  }
  return result;
}

// Appends to what result already holds and does not remove duplicates. The distance compares
// characters exactly, so "paris" and "Paris" are one edit apart.
int TznDictionary::GetSuggestions(const QString& word, QStringList& result, int maxDistance) const
{
  const qsizetype before = result.size();
  for (const auto& list : FLists)
    result.append(list->HunspellSuggestions(word));
  for (const auto& list : FLists)
    for (int i = 0; i < list->Count(); ++i)
      if (BoundedEditDistance(word, list->Words(i), maxDistance) <= maxDistance)
        result.append(list->Words(i));
  return int(result.size() - before);
}

QStringList TznDictionary::MenuSuggestions(const QString& word) const
{
  QStringList first;
  for (const auto& list : FLists)
    for (const QString& s : list->HunspellSuggestions(word))
      if (!first.contains(s))
        first.append(s);
  // Collected apart from Hunspell's suggestions so that sorting these words does not disturb
  // Hunspell's ranking.
  QStringList near;
  for (const auto& list : FLists)
    for (int i = 0; i < list->Count(); ++i)
      if (BoundedEditDistance(word, list->Words(i), 1) <= 1 && !first.contains(list->Words(i)))
        near.append(list->Words(i));
  near.sort();
  near.removeDuplicates();
  return first + near;
}

void TznDictionary::Changed()
{
  // Loops over a copy, so a checker that registers or unregisters during these calls does not
  // upset the iteration.
  const std::vector<TznSpellChecker*> checkers = FCheckers;
  for (TznSpellChecker* checker : checkers) {
    checker->ClearResults();
    checker->RestartTimer();
  }
}

void TznDictionary::AddChecker(TznSpellChecker* checker)
{
  if (std::find(FCheckers.begin(), FCheckers.end(), checker) == FCheckers.end())
    FCheckers.push_back(checker);
}

void TznDictionary::RemoveChecker(TznSpellChecker* checker)
{
  FCheckers.erase(std::remove(FCheckers.begin(), FCheckers.end(), checker), FCheckers.end());
}

bool TznDictionary::ConfirmImport(const QString& fileName) const
{
  if (OnConfirmImport)
    return OnConfirmImport(fileName);
  return MessageDlg(QStringLiteral("This file is not a valid dictionary. Import words may take several minutes. "
                                   "Do you want to import words from it?"),
                    mtConfirmation, mbYes | mbNo, QStringLiteral("Confirmation"))
         == mrYes;
}

namespace {

// A configuration value: "1" or "0", then file name, title and header text.
bool ApplyListValue(TznDictionaryWords& list, const QString& value)
{
  const QStringList fields = SplitDelimited(value);
  if (fields.size() != 4)
    return false;
  // Title and header text go first so that those in a loaded file replace them. The active flag
  // precedes the file name so that a list being switched off only stores the name instead of
  // loading the file.
  list.SetTitle(fields[2]);
  list.SetHeaderText(fields[3]);
  list.SetActive(fields[0] == QLatin1String("1"));
  list.SetFileName(fields[1]);
  return true;
}

QString ListValue(const TznDictionaryWords& list)
{
  return QString(list.Active() ? u'1' : u'0') + u';' + QuoteField(list.FileName()) + u';' + QuoteField(list.Title())
         + u';' + QuoteField(list.HeaderText());
}

} // namespace

// The built-in lists are updated in place and stay unchanged when their entry does not have four
// fields; the other lists are appended to those already present.
void TznDictionary::LoadSettings(const QString& iniFileName)
{
  const TIniFile ini(iniFileName);
  const int count = ini.ReadInteger(kSection, QStringLiteral("Count"), 0);
  ApplyListValue(*SkipList(), ini.ReadString(kSection, QStringLiteral("SkipDict"), QString()));
  ApplyListValue(*UserList(), ini.ReadString(kSection, QStringLiteral("UserDict"), QString()));
  for (int i = 1; i <= count; ++i) {
    const QString value = ini.ReadString(kSection, QStringLiteral("Dectionary") + QString::number(i), QString());
    // Checked before the list is created, so a malformed entry leaves no blank list behind.
    if (SplitDelimited(value).size() != 4)
      continue;
    FLists.push_back(std::make_unique<TznDictionaryWords>(this));
    ApplyListValue(*FLists.back(), value);
  }
}

void TznDictionary::SaveSettings(const QString& iniFileName) const
{
  TIniFile ini(iniFileName);
  TUpdateScope update(ini);
  // Entries of lists deleted since the last save go.
  ini.EraseSection(kSection);
  ini.WriteInteger(kSection, QStringLiteral("Count"), WordListCount() - 2);
  ini.WriteString(kSection, QStringLiteral("SkipDict"), ListValue(*SkipList()));
  ini.WriteString(kSection, QStringLiteral("UserDict"), ListValue(*UserList()));
  // The keys count from 1 while these lists start at index 2: with five lists, Count is 3 and
  // indexes 2 to 4 become keys 1 to 3, the range LoadSettings reads.
  for (int i = 2; i < WordListCount(); ++i)
    ini.WriteString(kSection, QStringLiteral("Dectionary") + QString::number(i - 1), ListValue(*WordLists(i)));
}

} // namespace zn
