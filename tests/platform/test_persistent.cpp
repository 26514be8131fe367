/*
 * Checks who owns what among components and collection items, and how changes are announced. An
 * owner destroys its components, and references to them clear themselves whichever side is deleted
 * first. Collections keep their items in order and report changes through Update, which a bracket
 * can hold back.
 */
#include "platform/znPersistent.h"
#include <gtest/gtest.h>

namespace zn {
namespace {

TEST(Component, OwnerDestroysOwnedAndReferencesClear)
{
  auto* owner = new TComponent;
  auto* a = new TComponent(owner);
  auto* b = new TComponent(owner);
  a->SetName(QStringLiteral("A"));
  b->SetName(QStringLiteral("B"));
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent(QStringLiteral("b")), b);
  // Names under one owner must differ in more than letter case, and a name may not begin with a
  // digit.
  EXPECT_THROW(b->SetName(QStringLiteral("a")), EConvertError);
  EXPECT_THROW(b->SetName(QStringLiteral("1x")), EConvertError);

  TComponentRef<TComponent> ref(b);
  int freed = 0;
  ref.OnFree = [&] { ++freed; };
  delete b;
  EXPECT_FALSE(ref);
  EXPECT_EQ(freed, 1);
  // The deleted component has left its owner's list, so the owner will not destroy it a second
  // time below.
  EXPECT_EQ(owner->ComponentCount(), 1);

  TComponentRef<TComponent> refA(a);
  delete owner;
  EXPECT_FALSE(refA);
}

TEST(Collection, AddInsertMoveDeleteAndUpdates)
{
  struct TCounting : TCollection
  {
    using TCollection::TCollection;
    int updates = 0;
    void Update(TCollectionItem*) override { ++updates; }
  } c(TCollectionItem::staticMetaObject);
  TCollectionItem* first = c.Add();
  TCollectionItem* second = c.Add();
  TCollectionItem* zero = c.Insert(0);
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(zero->Index(), 0);
  EXPECT_EQ(first->Index(), 1);
  // The order was zero, first, second and is now second, zero, first, so Delete(1) below removes
  // zero.
  second->SetIndex(0);
  EXPECT_EQ(c.Items(0), second);
  c.BeginUpdate();
  const int before = c.updates;
  c.Delete(1);
  c.Add();
  EXPECT_EQ(c.updates, before);
  c.EndUpdate();
  // Two changes inside the bracket are reported as a single update when it ends.
  EXPECT_EQ(c.updates, before + 1);
  EXPECT_THROW(c.Items(5), EListError);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  // The collection checks its item class at construction, and a component class is no collection
  // item.
  EXPECT_THROW(TCollection(TComponent::staticMetaObject), EConvertError);
}

} // namespace
} // namespace zn
