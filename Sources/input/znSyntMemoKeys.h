#pragma once
// Joins an editor to a key mapping: the editor's key queue, and the mapping
// that resolves it (the process-wide default mapping while none is set).
#include "editor/znSyntMemo.h"
#include "input/znKeyMap.h"

namespace zn {

class TSyntMemoKeys : public ISyntKeyCommands
{
public:
  explicit TSyntMemoKeys(TSyntKeyMapping* mapping = nullptr) { FMapping.Set(mapping); }

  TKeyQueue& KeyQueue() { return FQueue; }
  TSyntKeyMapping* KeyMapping() const { return FMapping.Get(); }
  void SetKeyMapping(TSyntKeyMapping* value) { FMapping.Set(value); }

  void AddKey(TCustomSyntaxMemo*, quint16 Key) override { FQueue.Add(Key); }
  int QueueCommand(TCustomSyntaxMemo*) override { return Mapping().GetQueueCommand(FQueue); }
  int PeekCommand(TCustomSyntaxMemo*, quint16 Key) override
  {
    return Mapping().GetQueueCommand(FQueue, Key, KeyTickCount());
  }
  bool ExecuteCommand(TCustomSyntaxMemo* Memo, int Command, void* Data) override
  {
    return Mapping().ExecuteCommand(Memo, Command, Data);
  }
  bool CommandItemCaption(int Command, QString& Caption) override
  {
    const TznCommandItem* item = Mapping().ItemByCommand(Command);
    if (item)
      Caption = item->Caption();
    return item != nullptr;
  }

private:
  TSyntKeyMapping& Mapping() const { return FMapping ? *FMapping.Get() : *DefaultKeyMapping(); }

  TKeyQueue FQueue;
  TComponentRef<TSyntKeyMapping> FMapping;
};

} // namespace zn
