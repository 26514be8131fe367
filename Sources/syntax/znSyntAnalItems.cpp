// The collections of a lexer, their item base, references by name, and the
// rule base every token, block and sub-lexer rule shares.
#include "syntax/znSyntAnal.h"

namespace zn {

// ------------------------------------------------------- TSyntCollectionItem

TSyntCollectionItem::TSyntCollectionItem(TCollection* collection) : TCollectionItem(collection) {}

// Null when the item has no collection or sits in one of another class. SyntOwner and the
// duplicate check in SetDisplayName both rely on that null.
TSyntCollection* TSyntCollectionItem::SyntCollection() const
{
  return qobject_cast<TSyntCollection*>(Collection());
}

TSyntAnalyzer* TSyntCollectionItem::SyntOwner() const
{
  const TSyntCollection* c = SyntCollection();
  return c ? c->SyntOwner() : nullptr;
}

// False for an item without a lexer, so a reference set on such an item is looked up at once
// instead of being kept as a pending name.
bool TSyntCollectionItem::OwnerLoading() const
{
  const TSyntAnalyzer* lexer = SyntOwner();
  return lexer && lexer->IsLoading();
}

void TSyntCollectionItem::SetDisplayName(const QString& name)
{
  if (name == FDisplayName)
    return;
  // A name that another item of the collection already holds is refused silently: the old name
  // stays and no change is reported. The comparison is exact, so names that differ only in case
  // can coexist.
  if (const TSyntCollection* c = SyntCollection()) {
    const TSyntCollectionItem* other = c->ItemByName(name);
    if (other && other != this)
      return;
  }
  FDisplayName = name;
  Changed();
}

void TSyntCollectionItem::SetEnabled(bool value)
{
  if (value == FEnabled)
    return;
  FEnabled = value;
  Changed();
}

void TSyntCollectionItem::Assign(const TPersistent& source)
{
  const auto* src = qobject_cast<const TSyntCollectionItem*>(&source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  // Going through the setters keeps names unique. When the source sits in the same collection its
  // name is taken, so the copy keeps its own.
  SetDisplayName(src->FDisplayName);
  SetEnabled(src->FEnabled);
}

// --------------------------------------------------------------- references

QString TSyntItemRef::Get() const
{
  // Until loading ends only the text is known, so that text is returned. Once resolved, the name
  // is read from the item itself, and a later rename of the item shows up here without any update.
  if (Pending)
    return Name;
  return Item ? As<TSyntCollectionItem>()->DisplayName() : QString();
}

// While loading, the name is stored untested, because the item it refers to may not have been read
// yet. Otherwise it is looked up immediately, and an unknown name leaves the reference empty with
// its text dropped.
void TSyntItemRef::Set(const QString& name, const TSyntCollection* in, bool loading)
{
  Name.clear();
  Pending = false;
  Item = nullptr;
  if (loading) {
    Name = name;
    Pending = true;
  } else if (in && !name.isEmpty()) {
    Item = in->ItemByName(name);
  }
}

void TSyntItemRef::Resolve(const TSyntCollection* in)
{
  if (!Pending)
    return;
  // Set clears Name before it reads its argument. Passing Name itself would make it look up an
  // empty string, hence the copy.
  const QString name = Name;
  Set(name, in, false);
}

// Drops a reference whose item is no longer in the collection, and returns true only then. A
// pending reference has no item yet, so it is left alone.
bool TSyntItemRef::Prune(const TSyntCollection* in)
{
  if (Item.isNull() || (in && in->Contains(Item.data())))
    return false;
  Item = nullptr;
  return true;
}

// ----------------------------------------------------------- TSyntCollection

TSyntCollection::TSyntCollection(const QMetaObject& itemClass, QObject* owner)
  : TCollection(itemClass, owner), FSyntOwner(qobject_cast<TSyntAnalyzer*>(owner))
{
  // ItemByName and CreateItem cast items with static_cast, which is valid only because other item
  // classes are refused here.
  if (!itemClass.inherits(&TSyntCollectionItem::staticMetaObject))
    throw Exception(QStringLiteral("Allow only TSyntCollectionItem Class"));
}

TSyntCollectionItem* TSyntCollection::ItemByName(const QString& name) const
{
  // Reads the names in place: this runs for every item a file creates, and
  // copying each name out cost more than comparing it.
  for (int i = 0; i < Count(); ++i) {
    auto* item = static_cast<TSyntCollectionItem*>(TCollection::Items(i));
    if (item->FDisplayName == name)
      return item;
  }
  return nullptr;
}

// Compares addresses only and does not read through the argument.
bool TSyntCollection::Contains(const QObject* item) const
{
  for (int i = 0; i < Count(); ++i)
    if (static_cast<const QObject*>(TCollection::Items(i)) == item)
      return true;
  return false;
}

// Tries numbers from 1 upwards and takes the first free one: with "Rule 1" and "Rule 3" present,
// kind "Rule" gives "Rule 2". A name held by the excepted item counts as free.
QString TSyntCollection::UniqueName(const QString& kind, const TSyntCollectionItem* except) const
{
  // One buffer for every candidate: a file creates thousands of items, each
  // named here before the file's name replaces it.
  QString name = kind;
  name.reserve(kind.size() + 12);
  name += QLatin1Char(' ');
  const qsizetype stem = name.size();
  for (int n = 1;; ++n) {
    name.truncate(stem);
    char digits[12];
    int count = 0;
    // Digits come out lowest first and are appended in reverse: 12 is stored as '2', '1' and added
    // as "12".
    for (int v = n; v > 0; v /= 10)
      digits[count++] = char('0' + v % 10);
    while (count > 0)
      name += QLatin1Char(digits[--count]);
    const TSyntCollectionItem* other = ItemByName(name);
    if (!other || other == except)
      return name;
  }
}

// The item's kind word is only known once the item is fully constructed,
// so the name is given here rather than in the item's constructor.
TCollectionItem* TSyntCollection::CreateItem()
{
  auto* item = static_cast<TSyntCollectionItem*>(TCollection::CreateItem());
  item->FDisplayName = UniqueName(item->ItemKindName(), item);
  return item;
}

void TSyntCollection::Update(TCollectionItem*)
{
  // The flag is copied and cleared before the callback runs, so changes made inside the callback
  // start from a clean flag.
  const bool removed = FItemRemoved;
  FItemRemoved = false;
  if (OnChange)
    OnChange(this, removed);
}

void TSyntCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
  // The mark stays until the next Update, so a removal followed by additions is still reported as
  // a removal.
  if (action != cnAdded)
    FItemRemoved = true;
  TCollection::Notify(item, action);
}

TStylesCollection::TStylesCollection(QObject* owner) : TSyntCollectionOf(TSyntaxFormat::staticMetaObject, owner) {}
TTokenRuleCollection::TTokenRuleCollection(QObject* owner) : TSyntCollectionOf(TTokenRule::staticMetaObject, owner) {}
TBlockRuleCollection::TBlockRuleCollection(QObject* owner)
  : TSyntCollectionOf(TTagBlockCondition::staticMetaObject, owner) {}
TSubAnalyzerRules::TSubAnalyzerRules(QObject* owner) : TSyntCollectionOf(TSubAnalyzerRule::staticMetaObject, owner) {}

// -------------------------------------------------------- TRuleCollectionItem

TRuleCollectionItem::TRuleCollectionItem(TCollection* collection) : TSyntCollectionItem(collection) {}

const TSyntCollection* TRuleCollectionItem::FormatsOfOwner() const
{
  const TSyntAnalyzer* lexer = SyntOwner();
  return lexer ? lexer->Formats() : nullptr;
}

const TSyntCollection* TRuleCollectionItem::BlockRulesOfOwner() const
{
  const TSyntAnalyzer* lexer = SyntOwner();
  return lexer ? lexer->BlockRules() : nullptr;
}

void TRuleCollectionItem::SetRef(TSyntItemRef& ref, const QString& name, const TSyntCollection* in)
{
  const QString before = ref.Get();
  const QObject* beforeItem = ref.Item.data();
  ref.Set(name, in, OwnerLoading());
  // The name alone is not enough: a pending "A" that becomes a resolved "A" reads the same but now
  // has an item behind it.
  if (ref.Get() != before || ref.Item.data() != beforeItem)
    Changed();
}

void TRuleCollectionItem::SetStyleName(const QString& name) { SetRef(FStyle, name, FormatsOfOwner()); }
void TRuleCollectionItem::SetBlockName(const QString& name) { SetRef(FBlock, name, BlockRulesOfOwner()); }
TSyntaxFormat* TRuleCollectionItem::Style() const { return FStyle.As<TSyntaxFormat>(); }
TTagBlockCondition* TRuleCollectionItem::Block() const { return FBlock.As<TTagBlockCondition>(); }

// Turns the names stored during loading into items, so it has to run once the styles and block
// rules exist. References that are not pending are left as they are.
void TRuleCollectionItem::ResolveNames()
{
  FStyle.Resolve(FormatsOfOwner());
  FBlock.Resolve(BlockRulesOfOwner());
}

bool TRuleCollectionItem::PruneStyleRefs() { return FStyle.Prune(FormatsOfOwner()); }
bool TRuleCollectionItem::PruneBlockRefs() { return FBlock.Prune(BlockRulesOfOwner()); }

void TRuleCollectionItem::Assign(const TPersistent& source)
{
  TSyntCollectionItem::Assign(source);
  const auto* src = qobject_cast<const TRuleCollectionItem*>(&source);
  if (!src)
    return;
  // References are copied by name and looked up in this item's own lexer. A rule copied to another
  // lexer therefore binds to the style or block of the same name there, or to none.
  SetStyleName(src->StyleName());
  SetBlockName(src->BlockName());
  SetStrictParent(src->FStrictParent);
  SetNotParent(src->FNotParent);
  SetAlwaysEnabled(src->FAlwaysEnabled);
  SetStatesAdd(src->FStatesAdd);
  SetStatesRemove(src->FStatesRemove);
  SetStatesPresent(src->FStatesPresent);
  SetStatesAbsent(src->FStatesAbsent);
}

} // namespace zn
