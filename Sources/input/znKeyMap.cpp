/*
 * Maps recent key presses to command codes and keeps the editable table behind this. The queue
 * holds keys newest first, while a keystroke lists its keys in typing order; matching compares the
 * two from opposite ends, and the longest match wins. Changes climb from key to keystroke to
 * command through the collections' Update calls. Lookup by code uses an index built on demand,
 * which is dropped whenever items or codes change. Keystrokes can be saved as hexadecimal text and
 * loaded back into a table that already has its commands.
 */
#include "input/znKeyMap.h"
#include "platform/znStream.h"
#include "platform/znUpdateScope.h"
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>

namespace zn {

// Steady, so changes to the system clock do not matter. The 32 bits wrap after about 49.7 days,
// and callers must therefore compare ticks by unsigned difference only.
uint32_t KeyTickCount()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- TKeyQueue

TKeyQueue::TKeyQueue(QObject* parent) : TPersistent(parent) {}

void TKeyQueue::SetMaxQueueSize(int value)
{
  if (value < 1)
    throw Exception(QStringLiteral("MaxQueueSize should be greater 1"));
  FMaxQueueSize = value;
  // A smaller size takes effect at once and drops the oldest keys.
  Trim();
}

void TKeyQueue::Add(TShortCut key) { Add(key, KeyTickCount()); }

// The pause is measured from the previous key, not from the first: with an interval of 1000, keys
// at 0, 900 and 1800 all stay. An interval of 0 switches the test off. Across the wrap, 0xFFFFFFF0
// followed by 0x10 counts as 32 ms.
void TKeyQueue::Add(TShortCut key, uint32_t tick)
{
  // Unsigned difference: correct across the wrap of the tick count.
  if (FMaxInterval != 0 && uint32_t(tick - FLastTick) > FMaxInterval)
    FKeys.clear();
  FLastTick = tick;
  FKeys.insert(FKeys.begin(), key);
  Trim();
}

TShortCut TKeyQueue::Keys(int index) const
{
  if (index < 0 || index >= Count())
    throw EListError(Exception::Fmt("List index out of bounds (%d)", index));
  return FKeys[size_t(index)];
}

void TKeyQueue::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TKeyQueue*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Only the settings are taken over. The queue keeps its own keys and tick, cut to the new size.
  FMaxInterval = other->FMaxInterval;
  SetMaxQueueSize(other->FMaxQueueSize);
}

void TKeyQueue::Trim()
{
  // New keys enter at the front, so cutting the tail removes the oldest.
  if (FKeys.size() > size_t(FMaxQueueSize))
    FKeys.resize(size_t(FMaxQueueSize));
}

// ---- TKeyDef, TKeyDefs

TKeyDef::TKeyDef(TCollection* collection) : TCollectionItem(collection) {}

void TKeyDef::SetShortCut(TShortCut value)
{
  if (value == FShortCut)
    return;
  FShortCut = value;
  // Reaches the owning keystroke through TKeyDefs::Update; setting the same value again returns
  // earlier and notifies nobody.
  Changed(false);
}

void TKeyDef::SetOptionalControlKeys(bool value)
{
  if (value == FOptionalControlKeys)
    return;
  FOptionalControlKeys = value;
  Changed(false);
}

void TKeyDef::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TKeyDef*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  // Both fields are written directly so that one notification covers them.
  FShortCut = other->FShortCut;
  FOptionalControlKeys = other->FOptionalControlKeys;
  Changed(false);
}

TKeyDefs::TKeyDefs(TKeyStroke* owner) : TCollection(TKeyDef::staticMetaObject, owner) {}

TKeyDef* TKeyDefs::Add(TShortCut shortCut)
{
  TKeyDef* def = Add();
  def->SetShortCut(shortCut);
  return def;
}

void TKeyDefs::Update(TCollectionItem*)
{
  if (auto* stroke = qobject_cast<TKeyStroke*>(Owner()))
    stroke->KeyDefsChanged();
}

// ---- TKeyStroke, TKeyStrokes

TKeyStroke::TKeyStroke(TCollection* collection)
  : TCollectionItem(collection), FKeyDefs(std::make_unique<TKeyDefs>(this)) {}

TKeyStroke::~TKeyStroke() = default;

// The first key of the stroke is compared with the oldest of the last n keys. For a stroke of two
// keys, key 0 meets keys[1] and key 1 meets keys[0]; older keys are ignored. The control key
// option is passed on only for keys after the first. A stroke without keys matches nothing.
bool TKeyStroke::Matches(TRecentKeys keys, bool useFirstControlKeys) const
{
  const int n = FKeyDefs->Count();
  if (n == 0 || keys.size() < size_t(n))
    return false;
  for (int i = 0; i < n; ++i)
    if (!FKeyDefs->Items(i)->Matches(keys[size_t(n - 1 - i)], useFirstControlKeys && i > 0))
      return false;
  return true;
}

bool TKeyStroke::IsEqual(const TKeyStroke& other) const
{
  // The number of keys must agree too, so a stroke that merely begins another one does not count
  // as its duplicate.
  const int n = FKeyDefs->Count();
  if (n != other.FKeyDefs->Count())
    return false;
  for (int i = 0; i < n; ++i)
    if (!FKeyDefs->Items(i)->IsEqual(*other.FKeyDefs->Items(i)))
      return false;
  return true;
}

QString TKeyStroke::DisplayName() const
{
  QString text;
  for (int i = 0; i < FKeyDefs->Count(); ++i) {
    if (i > 0)
      text += QStringView(u" \u00B7 ");
    text += FKeyDefs->Items(i)->DisplayName();
  }
  return text;
}

void TKeyStroke::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TKeyStroke*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  // The key list is copied into the existing collection, so this stroke stays its owner and goes
  // on receiving its changes.
  FKeyDefs->Assign(*other->FKeyDefs);
}

TKeyStrokes::TKeyStrokes(TznCommandItem* owner) : TCollection(TKeyStroke::staticMetaObject, owner) {}

void TKeyStrokes::Update(TCollectionItem*)
{
  if (auto* item = qobject_cast<TznCommandItem*>(Owner()))
    item->KeyStrokesChanged();
}

// ---- TznCommandItem

TznCommandItem::TznCommandItem(TCollection* collection)
  : TCollectionItem(collection), FKeyStrokes(std::make_unique<TKeyStrokes>(this)) {}

TznCommandItem::~TznCommandItem() = default;

void TznCommandItem::SetCommand(int value)
{
  if (value == FCommand)
    return;
  FCommand = value;
  // The index is keyed by the code: it must go even inside an update
  // bracket, where Changed reaches nobody.
  if (auto* items = qobject_cast<TznCommandItems*>(Collection()))
    items->DropIndex();
  Changed(false);
}

void TznCommandItem::SetCaption(const QString& value)
{
  if (value == FCaption)
    return;
  FCaption = value;
  Changed(false);
}

void TznCommandItem::SetCategory(const QString& value)
{
  if (value == FCategory)
    return;
  FCategory = value;
  Changed(false);
}

// Returns the number of keys in the longest matching stroke, or 0 for none, so that
// FindCommandItem can compare items by it. Strokes no longer than the best so far are not tested
// at all.
int TznCommandItem::MatchLength(TRecentKeys keys, bool useFirstControlKeys) const
{
  int best = 0;
  for (int i = 0; i < FKeyStrokes->Count(); ++i) {
    const TKeyStroke* stroke = FKeyStrokes->Items(i);
    const int n = stroke->KeyDefs()->Count();
    if (n > best && stroke->Matches(keys, useFirstControlKeys))
      best = n;
  }
  return best;
}

// Gives the first key of the first stroke only, even when that stroke has several keys.
TShortCut TznCommandItem::PrimaryShortCut() const
{
  if (FKeyStrokes->Count() == 0)
    return scNone;
  const TKeyDefs* defs = FKeyStrokes->Items(0)->KeyDefs();
  return defs->Count() == 0 ? scNone : defs->Items(0)->ShortCut();
}

void TznCommandItem::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TznCommandItem*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  // Goes through the setter because a new code must drop the index; the texts are written
  // directly, and the final Changed reports them together.
  SetCommand(other->FCommand);
  FCaption = other->FCaption;
  FCategory = other->FCategory;
  FDisplayName = other->FDisplayName;
  FCustomizable = other->FCustomizable;
  FKeyStrokes->Assign(*other->FKeyStrokes);
  Changed(false);
}

// ---- TznCommandItems

namespace {

// An entry of the index by command code.
struct TCmdKey : TSortedItem
{
  explicit TCmdKey(TznCommandItem* item) : Item(item) {}
  // Reads the code from the item each time, so a code changed while the index exists would upset
  // its order. That is why SetCommand drops the index.
  int GetKey() const override { return Item->Command(); }
  TznCommandItem* Item;
};

} // namespace

TznCommandItems::TznCommandItems(TSyntKeyMapping* owner) : TCollection(TznCommandItem::staticMetaObject, owner) {}

TznCommandItems::~TznCommandItems() = default;

TznCommandItem* TznCommandItems::ItemByCommand(int command) const
{
  // Built at the first lookup after a drop, so filling the table with many commands does not
  // rebuild it each time. Unknown codes give null.
  if (!FIndex) {
    FIndex = std::make_unique<TSortedList>(true);
    // Only the first item of a code enters, so a lookup answers the item
    // that also wins key matching.
    for (int i = 0; i < Count(); ++i)
      if (!FIndex->Find(Items(i)->Command()))
        FIndex->Add(new TCmdKey(Items(i)));
  }
  const TSortedItem* key = FIndex->Find(command);
  return key ? static_cast<const TCmdKey*>(key)->Item : nullptr;
}

void TznCommandItems::Update(TCollectionItem* item)
{
  // An item's own change (texts, keystrokes) leaves the codes alone; codes
  // drop the index themselves.
  if (!item)
    DropIndex();
}

void TznCommandItems::Notify(TCollectionItem*, TCollectionNotification)
{
  // Told also inside update brackets: no entry may outlive its item.
  DropIndex();
}

// ---- EDuplicateKeyStroke

EDuplicateKeyStroke::EDuplicateKeyStroke(TznCommandItem* item, int keyStrokeIndex)
  : Exception(QStringLiteral("Command \"%1\" has duplicated keystroke \"%2\"")
                .arg(item->DisplayName(), item->KeyStrokes()->Items(keyStrokeIndex)->DisplayName())),
    FItem(item), FKeyStrokeIndex(keyStrokeIndex) {}

// ---- TSyntKeyMapping

namespace {

TKeyMappingEditor& InstalledEditor()
{
  // A local static is created on first use, so an editor can be installed even during static
  // initialization.
  static TKeyMappingEditor editor;
  return editor;
}

// One keystroke from a packed value: low word first key, high word second.
void AddPackedKeyStroke(TznCommandItem& item, int32_t value)
{
  if (value == 0)
    return;
  // Unsigned, so the right shift brings in zeros even when the top bit is set. For example,
  // 0x0042404B gives the keys 0x404B and then 0x0042, while a high word of 0 gives a stroke of one
  // key.
  const auto bits = uint32_t(value);
  TKeyDefs* defs = item.KeyStrokes()->Add()->KeyDefs();
  defs->Add(TShortCut(bits & 0xFFFF));
  if (bits >> 16)
    defs->Add(TShortCut(bits >> 16));
}

void AppendInt(QByteArray& bytes, int32_t value)
{
  // A fixed byte order keeps the saved text the same on machines of either endianness.
  const int32_t le = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
}

int32_t ReadInt(TStream& stream)
{
  int32_t le = 0;
  stream.ReadBuffer(&le, sizeof le);
  return qFromLittleEndian(le);
}

// The bytes of the leading run of hexadecimal pairs.
QByteArray DecodeHexPairs(const QString& text)
{
  // The range test comes first because isxdigit is undefined for values beyond an unsigned char.
  const auto isHex = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
  qsizetype length = 0;
  // Stops at the first pair that is not hexadecimal and leaves out an odd last digit: "0A1" gives
  // the single byte 0A.
  while (length + 1 < text.size() && isHex(text[length]) && isHex(text[length + 1]))
    length += 2;
  return QByteArray::fromHex(text.left(length).toLatin1());
}

} // namespace

void SetKeyMappingEditor(TKeyMappingEditor editor) { InstalledEditor() = std::move(editor); }

TSyntKeyMapping::TSyntKeyMapping(TComponent* owner)
  : TComponent(owner), FItems(std::make_unique<TznCommandItems>(this))
{
  // Streams that hold a mapping as a child object create it by class name.
  static const bool registered = [] {
    RegisterComponentClass<TSyntKeyMapping>();
    return true;
  }();
  (void)registered;
}

TSyntKeyMapping::~TSyntKeyMapping() = default;

// With one item bound to B and another to Ctrl+K followed by B, typing both keys gives lengths 1
// and 2, and the longer one wins. Only a strictly longer match replaces the best, so the earlier
// item wins a tie.
TznCommandItem* TSyntKeyMapping::FindCommandItem(TRecentKeys keys) const
{
  TznCommandItem* best = nullptr;
  int bestLength = 0;
  for (int i = 0; i < FItems->Count(); ++i) {
    TznCommandItem* item = FItems->Items(i);
    const int length = item->MatchLength(keys, FUseFirstControlKeys);
    if (length > bestLength) {
      best = item;
      bestLength = length;
    }
  }
  return best;
}

int TSyntKeyMapping::GetQueueCommand(const TKeyQueue& queue) const
{
  const TznCommandItem* item = FindCommandItem(queue);
  return item ? item->Command() : smNone;
}

// Tells which command a key would trigger without adding it, so the queue stays as it is.
int TSyntKeyMapping::GetQueueCommand(const TKeyQueue& queue, TShortCut key, uint32_t tick) const
{
  // The keys Add would leave, built beside the queue: key first, then the
  // kept ones unless the pause empties the queue.
  const TRecentKeys kept = queue.KeyList();
  const bool expired = queue.MaxInterval() != 0 && uint32_t(tick - queue.LastTick()) > queue.MaxInterval();
  // Leaves room for the new key: a full queue of 3 keeps 2. SetMaxQueueSize refuses sizes below 1,
  // so the subtraction does not go negative.
  const size_t keep = expired ? 0 : std::min(kept.size(), size_t(queue.MaxQueueSize() - 1));
  std::array<TShortCut, 16> local;
  std::vector<TShortCut> large;
  TShortCut* keys = local.data();
  // Up to 16 keys fit in the local array, which spares an allocation for each key press; longer
  // queues use the vector.
  if (keep + 1 > local.size()) {
    large.resize(keep + 1);
    keys = large.data();
  }
  keys[0] = key;
  std::copy_n(kept.begin(), keep, keys + 1);
  const TznCommandItem* item = FindCommandItem(TRecentKeys(keys, keep + 1));
  return item ? item->Command() : smNone;
}

bool TSyntKeyMapping::ExecuteCommand(QObject* sender, int command, void* data)
{
  // Stays false without a handler or when the handler leaves it alone, so the caller can tell that
  // the command was not dealt with.
  bool handled = false;
  if (OnExecuteCommand)
    OnExecuteCommand(sender, command, data, handled);
  return handled;
}

TznCommandItem* TSyntKeyMapping::AddCommand(int command, const QString& category, const QString& caption,
                                            const QString& displayName, int32_t keyStroke1, int32_t keyStroke2)
{
  TznCommandItem* item = FItems->Add();
  item->SetCommand(command);
  item->SetCategory(category);
  item->SetCaption(caption);
  item->SetDisplayName(displayName);
  // -1 marks a command without keys that may not be customized, and the second stroke is then
  // ignored. A stroke of 0 is simply left out.
  if (keyStroke1 == -1) {
    item->SetCustomizable(false);
    return item;
  }
  AddPackedKeyStroke(*item, keyStroke1);
  AddPackedKeyStroke(*item, keyStroke2);
  return item;
}

// Runs from the last item back, comparing each stroke with the later ones of its own item and with
// those of earlier items. If items 0 and 3 share a stroke, the exception names item 3. The first
// find ends the search.
void TSyntKeyMapping::CheckDuplicates() const
{
  for (int i = FItems->Count() - 1; i >= 0; --i) {
    TznCommandItem* item = FItems->Items(i);
    const TKeyStrokes* strokes = item->KeyStrokes();
    for (int k = 0; k < strokes->Count(); ++k) {
      const TKeyStroke& stroke = *strokes->Items(k);
      for (int later = k + 1; later < strokes->Count(); ++later)
        if (stroke.IsEqual(*strokes->Items(later)))
          throw EDuplicateKeyStroke(item, k);
      for (int j = i - 1; j >= 0; --j) {
        const TKeyStrokes* earlier = FItems->Items(j)->KeyStrokes();
        for (int e = 0; e < earlier->Count(); ++e)
          if (stroke.IsEqual(*earlier->Items(e)))
            throw EDuplicateKeyStroke(item, k);
      }
    }
  }
}

bool TSyntKeyMapping::Customize()
{
  const TKeyMappingEditor& editor = InstalledEditor();
  if (!editor)
    return false;
  // The editor works on a copy, so a cancelled edit leaves this mapping untouched.
  TSyntKeyMapping copy;
  copy.Assign(*this);
  if (!editor(copy, ComponentState().testFlag(csDesigning)))
    return false;
  Assign(copy);
  return true;
}

// Writes, for each command, its code, the number of strokes, and for each stroke the number of
// keys and the keys, as 32-bit integers of eight digits. Command 10 with the single key 0x41 gives
// 0A000000 01000000 01000000 41000000. Captions and the optional control key flags are not saved.
QString TSyntKeyMapping::AsString() const
{
  QByteArray bytes;
  for (int i = 0; i < FItems->Count(); ++i) {
    const TznCommandItem* item = FItems->Items(i);
    if (item->Command() == 0)
      continue;
    const TKeyStrokes* strokes = item->KeyStrokes();
    AppendInt(bytes, item->Command());
    // Written even when it is 0, so that loading also clears the keys of a command that has none.
    AppendInt(bytes, strokes->Count());
    for (int k = 0; k < strokes->Count(); ++k) {
      const TKeyDefs* defs = strokes->Items(k)->KeyDefs();
      AppendInt(bytes, defs->Count());
      for (int d = 0; d < defs->Count(); ++d)
        AppendInt(bytes, defs->Items(d)->ShortCut());
    }
  }
  return QString::fromLatin1(bytes.toHex().toUpper());
}

void TSyntKeyMapping::SetAsString(const QString& value)
{
  if (value.size() < 2)
    return;
  TMemoryStream stream(DecodeHexPairs(value));
  std::vector<std::vector<TShortCut>> strokes;
  while (stream.Remaining() > 0) {
    const int command = ReadInt(stream);
    // A record is read whole before it is applied, so a record cut short
    // leaves its item as it was. The counts come from outside: every step
    // reads from the stream, so a huge count ends at the end of the data.
    strokes.clear();
    for (int k = ReadInt(stream); k > 0; --k) {
      std::vector<TShortCut>& keys = strokes.emplace_back();
      for (int d = ReadInt(stream); d > 0; --d)
        keys.push_back(TShortCut(ReadInt(stream)));
    }
    TznCommandItem* item = ItemByCommand(command);
    // The record has been read to its end by now, so skipping an unknown command leaves the stream
    // at the next one. Commands absent from the text keep their keys.
    if (!item)
      continue;
    TKeyStrokes* target = item->KeyStrokes();
    // Groups the clearing and refilling into one update.
    TUpdateScope update(*target);
    target->Clear();
    for (const std::vector<TShortCut>& keys : strokes) {
      TKeyDefs* defs = target->Add()->KeyDefs();
      for (const TShortCut key : keys)
        defs->Add(key);
    }
  }
}

void TSyntKeyMapping::ReadKeyInfo(const QList<int>& values)
{
  // Defaults come first, so commands not listed keep their standard keys.
  LoadDefaults();
  // Takes triples of command, first stroke and second stroke. An incomplete triple at the end is
  // ignored: 7 values give two. Two zero strokes leave the command without keys.
  for (qsizetype i = 0; i + 2 < values.size(); i += 3) {
    TznCommandItem* item = ItemByCommand(values[i]);
    if (!item)
      continue;
    item->KeyStrokes()->Clear();
    AddPackedKeyStroke(*item, values[i + 1]);
    AddPackedKeyStroke(*item, values[i + 2]);
  }
}

void TSyntKeyMapping::Assign(const TPersistent& source)
{
  const auto* other = qobject_cast<const TSyntKeyMapping*>(&source);
  if (!other) {
    TComponent::Assign(source);
    return;
  }
  // OnExecuteCommand is not copied, so Customize can assign the edited copy back without losing
  // the handler.
  FItems->Assign(*other->FItems);
  FUseFirstControlKeys = other->FUseFirstControlKeys;
}

} // namespace zn
