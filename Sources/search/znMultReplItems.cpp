/*
 * Runs lists of find-and-replace items over a text, pass by pass. TznReplaceItems::Apply copies
 * the string into a TReplaceText and lets the items of a pass try ReplaceAt one after another at
 * each position that could start a match. An item measures its match with MatchLength, forms the
 * replacement, has its own sub-items rewrite it and puts it into the buffer. Text positions count
 * from 1. The caller's string is written only after the passes finish, so an exception for a slow
 * expression or an overlong result leaves it unchanged.
 */
#include "search/znMultReplItems.h"
#include "platform/znException.h"
#include "regex/znZRegExpr.h"
#include "text/znUnicode.h"
#include <algorithm>
#include <limits>
#include <vector>

namespace zn {

namespace {

// Looks between pos - 1 and pos; both ends of the text count as boundaries. In "ab cd", position 3
// is one and position 2 is not.
bool WordBoundary(const TReplaceText& text, int pos)
{
  if (pos <= 1 || pos > text.Length())
    return true;
  return IsWordChar(text.CharAt(pos - 1)) != IsWordChar(text.CharAt(pos));
}

// The set is a 256-bit map in four words: c >> 6 picks the word and c & 63 the bit, so 'A' (65) is
// bit 1 of low[1]. All higher units share one flag.
void AddUnit(uint64_t low[4], bool& high, char16_t c)
{
  if (c < 256)
    low[c >> 6] |= uint64_t(1) << (c & 63);
  else
    high = true;
}

// The units that can start a match of any of the items: false when one of
// them can start anywhere.
bool UnionOfFirstUnits(const std::vector<TznReplaceItem*>& items, uint64_t low[4], bool& high)
{
  std::fill_n(low, 4, 0);
  high = false;
  for (const TznReplaceItem* item : items) {
    uint64_t l[4];
    bool h = false;
    if (!item->FirstUnits(l, h))
      return false;
    for (int i = 0; i < 4; ++i)
      low[i] |= l[i];
    high = high || h;
  }
  return true;
}

// For units from 256 up, a yes means only that some such unit can start a match; ReplaceAt still
// has to decide.
bool InUnits(const uint64_t low[4], bool high, char16_t c)
{
  return c < 256 ? (low[c >> 6] >> (c & 63)) & 1 : high;
}

} // namespace

// ---------------------------------------------------------------- text

TReplaceText::TReplaceText(const QString& text)
{
  FBuffer.Insert(0, reinterpret_cast<const char16_t*>(text.utf16()), int(text.size()));
}

TTextView TReplaceText::View() const
{
  return TTextView(FBuffer.Part1(), FBuffer.Part1Length(), FBuffer.Part2(), FBuffer.Part2Length());
}

void TReplaceText::Replace(int pos, int count, const QString& s)
{
  // Position Length() + 1 is allowed with a count of 0, which appends. The buffer itself counts
  // from 0.
  Q_ASSERT(pos >= 1 && pos - 1 + count <= Length());
  FBuffer.Delete(pos - 1, count);
  FBuffer.Insert(pos - 1, reinterpret_cast<const char16_t*>(s.utf16()), int(s.size()));
}

QString TReplaceText::ToString() const
{
  QString out(Length(), Qt::Uninitialized);
  FBuffer.Copy(0, Length(), reinterpret_cast<char16_t*>(out.data()));
  return out;
}

// Sixteen times the source, kept between 8 and 256 times 2^20: 1,000 characters may grow to
// 8,388,608, one million to 16,000,000, and 20 million only to 268,435,456. The product is formed
// in 64 bits so that it cannot overflow before it is capped.
int MaxReplaceLength(int sourceLength)
{
  constexpr qint64 floor = qint64(8) << 20;
  constexpr qint64 ceiling = qint64(256) << 20;
  return int(std::min(std::max(qint64(sourceLength) * 16, floor), ceiling));
}

// ---------------------------------------------------------------- item

TznReplaceItem::TznReplaceItem(TCollection* collection)
  : TCollectionItem(collection), FRegExpr(std::make_unique<TznRegExpr>()),
    FSubItems(std::make_unique<TznReplaceItems>(this))
{
  // Carries the initial flags into the expression's modifier, which would otherwise be set only at
  // the first change.
  SetFlags(FFlags);
}

TznReplaceItem::~TznReplaceItem() = default;

// The expression object is the only store of the find text, for plain items too.
QString TznReplaceItem::FindText() const { return FRegExpr->Expression(); }

void TznReplaceItem::SetFindText(const QString& value) { FRegExpr->SetExpression(value); }

void TznReplaceItem::SetFlags(TznReplaceFlags value)
{
  FFlags = value;
  FRegExpr->SetModifier(MaskModI, !value.testFlag(rfCaseSensitive));
}

QString TznReplaceItem::DisplayName() const
{
  const QString find = FindText();
  return find.isEmpty() ? TCollectionItem::DisplayName() : find;
}

void TznReplaceItem::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznReplaceItem*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  SetFindText(other->FindText());
  FReplaceText = other->FReplaceText;
  SetFlags(other->FFlags);
  FPassNumber = other->FPassNumber;
  // Sub-items are items themselves, so this copies the whole tree below.
  FSubItems->Assign(*other->FSubItems);
}

// Returns -1 for no match. An expression can also match with length 0, so callers must test for
// negative, not for zero.
int TznReplaceItem::MatchLength(const TReplaceText& text, int pos) const
{
  if (FFlags.testFlag(rfRegularExpr)) {
    int end = pos;
    if (FRegExpr->Match(text.View(), end))
      return end - pos;
    // Trying the next position would pay the whole budget again, and a
    // partly replaced text would be wrong: the replacement stops here.
    if (FRegExpr->BudgetExceeded())
      throw Exception(QStringLiteral("The expression \"%1\" takes too long to match at position %2: nothing was changed")
                        .arg(FindText())
                        .arg(pos));
    return -1;
  }
  const QString find = FindText();
  // Also guards the loop below from reading behind the end of the text.
  if (find.isEmpty() || pos - 1 + find.size() > text.Length())
    return -1;
  const bool exact = FFlags.testFlag(rfCaseSensitive);
  for (int i = 0; i < find.size(); ++i) {
    const char16_t a = text.CharAt(pos + i);
    const char16_t b = find[i].unicode();
    // Case is folded unit by unit, so a match is as long as the find text.
    if (a != b && (exact || QChar::toCaseFolded(char32_t(a)) != QChar::toCaseFolded(char32_t(b))))
      return -1;
  }
  return int(find.size());
}

bool TznReplaceItem::FirstUnits(uint64_t low[4], bool& high) const
{
  std::fill_n(low, 4, 0);
  high = false;
  if (FFlags.testFlag(rfRegularExpr)) {
    bool classes = false;
    return FRegExpr->FirstUnits(low, high, classes);
  }
  const QString find = FindText();
  if (find.isEmpty())
    return true; // never matches
  const char16_t c = find[0].unicode();
  if (FFlags.testFlag(rfCaseSensitive)) {
    AddUnit(low, high, c);
    return true;
  }
  // Ignoring case, only ASCII has a known set of partners.
  if (c >= 128)
    return false;
  AddUnit(low, high, c);
  AddUnit(low, high, char16_t(QChar(c).toLower().unicode()));
  AddUnit(low, high, char16_t(QChar(c).toUpper().unicode()));
  return true;
}

bool TznReplaceItem::ReplaceAt(TReplaceText& text, int& pos)
{
  const int length = MatchLength(text, pos);
  if (length < 0)
    return false;
  // Both ends are tested: "cat" is found in "a cat" but not in "cats".
  if (FFlags.testFlag(rfWordBreakBound) && !(WordBoundary(text, pos) && WordBoundary(text, pos + length)))
    return false;
  // With rfNoReplace the found text itself is the starting value, so that sub-items can edit just
  // the matched part. Substitute gets no position: it relies on the match MatchLength has just
  // made, so no other match may come between, and it must run before the text changes.
  QString replacement;
  if (FFlags.testFlag(rfNoReplace))
    replacement = text.Mid(pos, length);
  else if (FFlags.testFlag(rfRegularExpr) && FFlags.testFlag(rfReplaceTemplate))
    replacement = FRegExpr->Substitute(text.View(), FReplaceText);
  else
    replacement = FReplaceText;
  if (FSubItems->Count() > 0)
    FSubItems->Apply(replacement);
  // An empty match with an empty replacement changes nothing, but still counts as replaced.
  if (length > 0 || !replacement.isEmpty())
    text.Replace(pos, length, replacement);
  // Moving behind the replacement keeps later items of the pass from working on it; rfKeepPosition
  // lets them.
  if (!FFlags.testFlag(rfKeepPosition))
    pos += int(replacement.size());
  return true;
}

bool TznReplaceItem::ReplaceAt(QString& text, int& pos)
{
  TReplaceText t(text);
  const bool replaced = ReplaceAt(t, pos);
  // Written back only after a replacement, as the copy is otherwise unchanged.
  if (replaced)
    text = t.ToString();
  return replaced;
}

// ---------------------------------------------------------------- items

TznReplaceItems::TznReplaceItems(QObject* owner) : TCollection(TznReplaceItem::staticMetaObject, owner) {}

void TznReplaceItems::Apply(TReplaceText& text, int maxLength) const
{
  int pass = 0;
  while (true) {
    std::vector<TznReplaceItem*> items;
    // Becomes the lowest pass number above the current one, so gaps cost nothing: passes 0 and 5
    // take two rounds. Counting starts at 0, so a negative number is not reached.
    int next = std::numeric_limits<int>::max();
    for (int i = 0; i < Count(); ++i) {
      TznReplaceItem* item = Items(i);
      if (item->PassNumber() == pass)
        items.push_back(item);
      else if (item->PassNumber() > pass)
        next = std::min(next, item->PassNumber());
    }
    if (!items.empty()) {
      // Positions where no item can start are passed over: each of them
      // would leave the text and the position as they are.
      uint64_t low[4];
      bool high = false;
      const bool filtered = UnionOfFirstUnits(items, low, high);
      int pos = 1;
      // The length is read again each time because replacements change it. An empty text has no
      // position to try.
      while (pos <= text.Length()) {
        if (filtered && !InUnits(low, high, text.CharAt(pos))) {
          ++pos;
          continue;
        }
        // Items share pos. With a to b and then b to c, "ab" becomes "bb" with pos 2, and the
        // second item then makes it "bc". If the first item has rfKeepPosition, the second also
        // changes the new "b" and the result is "cc".
        const int start = pos;
        for (TznReplaceItem* item : items) {
          item->ReplaceAt(text, pos);
          if (text.Length() > maxLength)
            throw Exception(QStringLiteral("The replacement would make the text longer than %1 characters: "
                                           "nothing was changed")
                              .arg(maxLength));
        }
        // Without this step, a position where nothing matched, or where a replacement kept pos,
        // would be tried forever.
        if (pos == start)
          ++pos;
      }
    }
    if (next == std::numeric_limits<int>::max())
      break;
    pass = next;
  }
}

void TznReplaceItems::Apply(QString& text) const
{
  if (Count() == 0)
    return;
  TReplaceText t(text);
  // The limit comes from the length before the first pass, so it does not grow along with the
  // text.
  Apply(t, MaxReplaceLength(int(text.size())));
  text = t.ToString();
}

// ---------------------------------------------------------------- group

TznReplaceGroup::TznReplaceGroup(TCollection* collection)
  : TCollectionItem(collection), FItems(std::make_unique<TznReplaceItems>(this)),
    FNotes(std::make_unique<TWideStringList>())
{
}

TznReplaceGroup::~TznReplaceGroup() = default;

QString TznReplaceGroup::DisplayName() const
{
  return FDisplayName.isEmpty() ? TCollectionItem::DisplayName() : FDisplayName;
}

QString TznReplaceGroup::CheckStart() const { return FCheckStart ? FCheckStart->Expression() : QString(); }

void TznReplaceGroup::SetCheckStart(const QString& value)
{
  // An empty condition is held as a null pointer, which CheckStart reads back as an empty string.
  if (value.isEmpty())
    FCheckStart.reset();
  else if (!FCheckStart)
    FCheckStart = std::make_unique<TznRegExpr>(value);
  else
    FCheckStart->SetExpression(value);
}

void TznReplaceGroup::SetOnlySelection(bool value)
{
  // False is ignored, so it does not undo a target that is already set.
  if (value)
    FTarget = mrtOnlySel;
}

void TznReplaceGroup::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznReplaceGroup*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  FDisplayName = other->FDisplayName;
  FCategory = other->FCategory;
  FTarget = other->FTarget;
  FShortCut = other->FShortCut;
  FGroupIndex = other->FGroupIndex;
  // Goes through the expression text, so that the two groups own separate expression objects.
  SetCheckStart(other->CheckStart());
  FItems->Assign(*other->FItems);
  FNotes->Assign(*other->FNotes);
}

TznReplaceGroups::TznReplaceGroups(QObject* owner) : TCollection(TznReplaceGroup::staticMetaObject, owner) {}

} // namespace zn
