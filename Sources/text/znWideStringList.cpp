/*
 * Keeps two lists: UTF-16 strings with an object each, sortable by locale collation, and byte
 * strings that convert to and from lines or delimited text. In the first, additions and insertions
 * end in InsertItem, and searching and sorting rest on CompareStrings, so changing the locale,
 * case rule or direction re-sorts a sorted list. Edits check their arguments, then call Changing,
 * touch the items and call Changed, so a rejected call raises no event and leaves the items alone.
 * The byte list has no events; its Join and Split share one syntax.
 */
#include "text/znWideStringList.h"
#include "platform/znException.h"
#include <utility>

namespace zn {

namespace {

[[noreturn]] void RaiseIndexError(int index)
{
  throw EStringListError(Exception::Fmt("List index out of bounds (%d)", index));
}

[[noreturn]] void RaiseSortedError()
{
  throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

} // namespace

// TWideStringList

void TWideStringList::CheckIndex(int index) const
{
  if (index < 0 || index >= GetCount())
    RaiseIndexError(index);
}

QString TWideStringList::Get(int index) const
{
  CheckIndex(index);
  return FItems[index].String;
}

QObject* TWideStringList::GetObject(int index) const
{
  CheckIndex(index);
  return FItems[index].Object;
}

void TWideStringList::Put(int index, const QString& s)
{
  // A new string could break the order at this position, so a sorted list takes strings only
  // through Add and AddObject.
  if (FSorted)
    RaiseSortedError();
  CheckIndex(index);
  Changing();
  FItems[index].String = s;
  Changed();
}

// Allowed on a sorted list, because objects play no part in the comparison.
void TWideStringList::PutObject(int index, QObject* object)
{
  CheckIndex(index);
  Changing();
  FItems[index].Object = object;
  Changed();
}

void TWideStringList::SetCapacity(int capacity)
{
  if (capacity < GetCount())
    throw EStringListError(Exception::Fmt("List capacity out of bounds (%d)", capacity));
  FCapacity = capacity;
  FItems.reserve(capacity);
}

void TWideStringList::Grow()
{
  // From empty, the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: small steps first, then a quarter
  // more each time, which keeps the number of reallocations low for long lists.
  const int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(FCapacity + delta);
}

// Both calls test UpdateCount() themselves, so an event comes out only if the count is 0 at the
// moment of this call.
void TWideStringList::SetUpdateState(bool updating)
{
  if (updating)
    Changing();
  else
    Changed();
}

void TWideStringList::Changed()
{
  if (UpdateCount() == 0 && OnChange)
    OnChange(this);
}

void TWideStringList::Changing()
{
  if (UpdateCount() == 0 && OnChanging)
    OnChanging(this);
}

void TWideStringList::SetLocale(const QString& localeName)
{
  // The base class takes the new locale first, since the re-sort must already compare by it.
  TWideStrings::SetLocale(localeName);
  ResortIfSorted();
}

int TWideStringList::CompareStrings(const QString& a, const QString& b) const
{
  const int order = Collator(FCaseSensitive).compare(a, b);
  // Reduced to -1, 0 or 1 before the direction is applied; equal strings give 0 in either
  // direction.
  const int sign = (order > 0) - (order < 0);
  return FAscending ? sign : -sign;
}

// For "b" in b, b, c the first probe is index 1 and matches. With dupAccept high becomes 0, index
// 0 is probed too and the result is 0; otherwise low = 1 passes high = 0, the loop ends and the
// result is 1. A miss leaves low at the first item that is not less than s.
bool TWideStringList::Find(const QString& s, int& index) const
{
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = CompareStrings(FItems[middle].String, s);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        // With duplicates the search goes on to the left for the first one.
        if (FDuplicates != dupAccept)
          low = middle;
      }
    }
  }
  index = low;
  return found;
}

int TWideStringList::Add(const QString& s)
{
  return AddObject(s, nullptr);
}

int TWideStringList::AddObject(const QString& s, QObject* object)
{
  int index = GetCount();
  // Lists read from files arrive in order: an item after the last one
  // needs no search.
  const bool afterLast = FSorted && index > 0 && CompareStrings(FItems[index - 1].String, s) < 0;
  // An item equal to the last one still goes through Find, or the duplicate would go unnoticed. In
  // a sorted a, c, adding "d" keeps index 2 without a search, while "b" gets index 1 from Find.
  if (FSorted && !afterLast && Find(s, index)) {
    // The existing item keeps its own object; the one passed in is not stored.
    if (FDuplicates == dupIgnore)
      return index;
    if (FDuplicates == dupError)
      throw EStringListError(QStringLiteral("String list does not allow duplicates"));
  }
  InsertItem(index, s, object);
  return index;
}

void TWideStringList::Insert(int index, const QString& s)
{
  InsertObject(index, s, nullptr);
}

void TWideStringList::InsertObject(int index, const QString& s, QObject* object)
{
  if (FSorted)
    RaiseSortedError();
  // An index equal to the count is valid and appends.
  if (index < 0 || index > GetCount())
    RaiseIndexError(index);
  InsertItem(index, s, object);
}

void TWideStringList::InsertItem(int index, const QString& s, QObject* object)
{
  Changing();
  if (GetCount() == FCapacity)
    Grow();
  FItems.insert(index, TItem{s, object});
  Changed();
}

void TWideStringList::Clear()
{
  if (FItems.isEmpty())
    return;
  Changing();
  // Assigning an empty list drops the storage as well, so the capacity has to return to 0 with it.
  FItems = {};
  FCapacity = 0;
  Changed();
}

// Removes only the reference to the item's object; the object itself is not destroyed.
void TWideStringList::Delete(int index)
{
  CheckIndex(index);
  Changing();
  FItems.removeAt(index);
  Changed();
}

void TWideStringList::Exchange(int index1, int index2)
{
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(FItems[index1], FItems[index2]);
  Changed();
}

int TWideStringList::IndexOf(const QString& s) const
{
  if (FSorted) {
    int index = -1;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(FItems[i].String, s) == 0)
      return i;
  return -1;
}

// Sorts left..right inclusive; equal items may change their relative order. For c, a, b the pivot
// is "a" at index 1: c and a are exchanged, the pivot index follows to 0, and i = 1, j = 0 end the
// pass. The loop then goes on with 1..2 and exchanges c and b.
void TWideStringList::QuickSort(int left, int right)
{
  // Recursing into the smaller part keeps the depth logarithmic.
  while (left < right) {
    int i = left;
    int j = right;
    int pivot = (left + right) / 2;
    do {
      while (CompareStrings(FItems[i].String, FItems[pivot].String) < 0)
        ++i;
      while (CompareStrings(FItems[j].String, FItems[pivot].String) > 0)
        --j;
      if (i <= j) {
        if (i != j)
          std::swap(FItems[i], FItems[j]);
        // The pivot item moved with the exchange; follow it.
        if (pivot == i)
          pivot = j;
        else if (pivot == j)
          pivot = i;
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - left < right - i) {
      QuickSort(left, j);
      left = i;
    } else {
      QuickSort(i, right);
      right = j;
    }
  }
}

void TWideStringList::Sort()
{
  if (GetCount() < 2)
    return;
  // One pair of notifications covers the whole sort, not each exchange.
  Changing();
  QuickSort(0, GetCount() - 1);
  Changed();
}

void TWideStringList::ResortIfSorted()
{
  if (FSorted)
    Sort();
}

void TWideStringList::SetSorted(bool value)
{
  if (value == FSorted)
    return;
  // Sorted before the flag is set, so the flag never promises an order that is not there yet.
  // Equal items already in the list stay, whatever Duplicates says; only AddObject checks that.
  // Switching off leaves the order as it is.
  if (value)
    Sort();
  FSorted = value;
}

void TWideStringList::SetCaseSensitive(bool value)
{
  if (value == FCaseSensitive)
    return;
  // Set before the re-sort, which reads it through CompareStrings.
  FCaseSensitive = value;
  ResortIfSorted();
}

void TWideStringList::SetAscending(bool value)
{
  if (value == FAscending)
    return;
  FAscending = value;
  ResortIfSorted();
}

// TzStringList

void TzStringList::CheckIndex(int index, int limit) const
{
  if (index < 0 || index >= limit)
    RaiseIndexError(index);
}

const QByteArray& TzStringList::Strings(int index) const
{
  CheckIndex(index, Count());
  return FItems[index];
}

void TzStringList::SetStrings(int index, const QByteArray& s)
{
  CheckIndex(index, Count());
  FItems[index] = s;
}

int TzStringList::Add(const QByteArray& s)
{
  FItems.append(s);
  return Count() - 1;
}

void TzStringList::Insert(int index, const QByteArray& s)
{
  // The limit is one more than the count, so that inserting at the end is allowed.
  CheckIndex(index, Count() + 1);
  FItems.insert(index, s);
}

void TzStringList::Delete(int index)
{
  CheckIndex(index, Count());
  FItems.removeAt(index);
}

int TzStringList::IndexOf(const QByteArray& s) const
{
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].compare(s, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QByteArray TzStringList::Text() const
{
  QByteArray text;
  for (const QByteArray& s : FItems)
    text += s + "\r\n";
  return text;
}

void TzStringList::SetText(const QByteArray& text)
{
  FItems.clear();
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    const qsizetype start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n')
      ++i;
    FItems.append(text.mid(start, i - start));
    // CR and then LF are skipped as one break, so "a", CR LF, CR LF, "b" gives a, an empty item
    // and b. A break at the very end adds no item.
    if (i < n && text[i] == '\r')
      ++i;
    if (i < n && text[i] == '\n')
      ++i;
  }
}

namespace {

bool IsDelimitingBlank(char c)
{
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

} // namespace

QByteArray TzStringList::Join(const QByteArrayList& items, char delimiter, char quote, bool strict)
{
  // A single empty item must stay visible, or it would read back as none.
  if (items.size() == 1 && items[0].isEmpty())
    return QByteArray(2, quote);
  QByteArray out;
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QByteArray& s = items[k];
    bool needsQuotes = false;
    for (char c : s)
      if (c == quote || c == delimiter || (!strict && IsDelimitingBlank(c)))
        needsQuotes = true;
    if (k > 0)
      out += delimiter;
    if (needsQuotes) {
      QByteArray doubled = s;
      // Quotes inside are doubled so that Split can tell them from the closing one: a"b is written
      // as "a""b".
      doubled.replace(QByteArray(1, quote), QByteArray(2, quote));
      out += quote + doubled + quote;
    } else {
      out += s;
    }
  }
  return out;
}

// With strict off, the text a b, "c,d" gives the three items a, b and c,d: the blank separates the
// first two, and the quotes protect the comma. An unclosed quote runs to the end of the text.
QByteArrayList TzStringList::Split(const QByteArray& source, char delimiter, char quote, bool strict)
{
  // A zero byte ends the text, as it ends a narrow string everywhere else.
  const QByteArray text = source.left(source.indexOf('\0') < 0 ? source.size() : source.indexOf('\0'));
  QByteArrayList items;
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (!strict && i < n && IsDelimitingBlank(text[i]))
      ++i;
  };
  skipBlanks();
  while (i < n) {
    QByteArray item;
    if (text[i] == quote) {
      // A quoted item runs to the next single quote; a doubled one is a quote.
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            item += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      const qsizetype start = i;
      while (i < n && text[i] != delimiter && (strict || !IsDelimitingBlank(text[i])))
        ++i;
      item = text.mid(start, i - start);
    }
    items.append(item);
    // Blanks around a delimiter belong to the same separation, so "a , b" gives two items and no
    // empty one.
    skipBlanks();
    if (i < n && text[i] == delimiter) {
      // A delimiter as the last byte announces one more, empty item, which the loop would not
      // reach: "a," gives a and an empty item.
      if (i + 1 == n)
        items.append(QByteArray());
      ++i;
      skipBlanks();
    }
  }
  return items;
}

QByteArray TzStringList::DelimitedText() const
{
  return Join(FItems, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TzStringList::SetDelimitedText(const QByteArray& text)
{
  FItems = Split(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// Uses a fixed syntax, whatever delimiter, quote character and strictness are set on the list.
QByteArray TzStringList::CommaText() const
{
  return Join(FItems, ',', '"', false);
}

void TzStringList::SetCommaText(const QByteArray& text)
{
  FItems = Split(text, ',', '"', false);
}

} // namespace zn
