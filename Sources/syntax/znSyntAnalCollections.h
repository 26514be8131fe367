#pragma once
// The lexer model, part three: the collections that hold a lexer's
// styles and rules.
#include "syntax/znSyntAnalRules.h"

namespace zn {

// ------------------------------------------------------------ collections

// Base of the lexer's collections; accepts only TSyntCollectionItem
// descendants and names each new item ("Style 2").
class TSyntCollection : public TCollection
{
  Q_OBJECT
public:
  // Sender, and whether an item left the collection since the last call.
  using TChangeEvent = std::function<void(TSyntCollection* Sender, bool ItemRemoved)>;

  TSyntCollection(const QMetaObject& itemClass, QObject* owner);

  TSyntCollectionItem* Items(int index) const { return ItemAs<TSyntCollectionItem>(index); }
  TSyntCollectionItem* Add() { return static_cast<TSyntCollectionItem*>(TCollection::Add()); }
  // The first item with exactly this display name, or null.
  TSyntCollectionItem* ItemByName(const QString& name) const;
  // By address, so it may be asked about an item in destruction.
  bool Contains(const QObject* item) const;
  TSyntAnalyzer* SyntOwner() const { return FSyntOwner; }

  TChangeEvent OnChange;

protected:
  TCollectionItem* CreateItem() override;
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  friend class TSyntCollectionItem;
  QString UniqueName(const QString& kind, const TSyntCollectionItem* except) const;

  TSyntAnalyzer* FSyntOwner;
  bool FItemRemoved = false;
};

template <class TItem>
class TSyntCollectionOf : public TSyntCollection
{
public:
  explicit TSyntCollectionOf(const QMetaObject& itemClass, QObject* owner) : TSyntCollection(itemClass, owner) {}
  TItem* Items(int index) const { return ItemAs<TItem>(index); }
  TItem* Add() { return static_cast<TItem*>(TCollection::Add()); }
  TItem* ItemByName(const QString& name) const { return static_cast<TItem*>(TSyntCollection::ItemByName(name)); }
};

class TStylesCollection : public TSyntCollectionOf<TSyntaxFormat>
{
  Q_OBJECT
public:
  explicit TStylesCollection(QObject* owner = nullptr);
};

class TTokenRuleCollection : public TSyntCollectionOf<TTokenRule>
{
  Q_OBJECT
public:
  explicit TTokenRuleCollection(QObject* owner = nullptr);
};

class TBlockRuleCollection : public TSyntCollectionOf<TTagBlockCondition>
{
  Q_OBJECT
public:
  explicit TBlockRuleCollection(QObject* owner = nullptr);
};

class TSubAnalyzerRules : public TSyntCollectionOf<TSubAnalyzerRule>
{
  Q_OBJECT
public:
  explicit TSubAnalyzerRules(QObject* owner = nullptr);
};

} // namespace zn
