/*
 * Keeps an ordered list of non-null, distinct component pointers that it does not own, and ties a
 * plugin to one editor at a time through SetSyntMemo.
 */
#include "editor/znSyntMemoPlugins.h"
#include "editor/znSyntMemo.h"
#include <algorithm>

namespace zn {

bool TSyntMemoPluginList::Contains(const TComponent* c) const
{
  return std::find(FItems.begin(), FItems.end(), c) != FItems.end();
}

bool TSyntMemoPluginList::Add(TComponent* c)
{
  if (!c || Contains(c))
    return false;
  FItems.push_back(c);
  return true;
}

bool TSyntMemoPluginList::Remove(TComponent* c)
{
  auto it = std::find(FItems.begin(), FItems.end(), c);
  if (it == FItems.end())
    return false;
  FItems.erase(it);
  return true;
}

// Subclasses of mo match too; with several matches, the one added first wins.
TComponent* TSyntMemoPluginList::Find(const QMetaObject& mo) const
{
  for (TComponent* c : FItems)
    if (c->metaObject()->inherits(&mo))
      return c;
  return nullptr;
}

TSyntMemoPlugin::TSyntMemoPlugin(TComponent* owner) : TComponent(owner)
{
}

TSyntMemoPlugin::~TSyntMemoPlugin()
{
  SetSyntMemo(nullptr);
}

void TSyntMemoPlugin::SetSyntMemo(TCustomSyntaxMemo* value)
{
  if (value == FSyntMemo)
    return;
  if (FSyntMemo)
    FSyntMemo->RemovePlugin(this);
  // RemovePlugin still sees the old editor in FSyntMemo, while AddPlugin already sees the new one.
  FSyntMemo = value;
  if (FSyntMemo)
    FSyntMemo->AddPlugin(this);
}

} // namespace zn
