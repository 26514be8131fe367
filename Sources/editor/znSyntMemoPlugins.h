#pragma once
// Plug-ins of an editor: components that take part in its work through the
// hook interfaces below. The editor asks each listed component at run time
// (dynamic_cast) which interfaces it supports. IznSyntClient and
// ITextChangeClient live with the text source (syntax/znSyntResults.h).
#include "platform/znPersistent.h"
#include "syntax/znSyntResults.h"
#include <vector>

namespace zn {

class TCustomSyntaxMemo;
class TSyntaxFormat;

// One style applying to [StartPos, EndPos) of the text; higher priorities
// are applied later (on top).
struct TStyleEntry
{
  TSyntaxFormat* Style = nullptr;
  int StartPos = 0;
  int EndPos = 0;
  int Priority = 0;
};
using TStyleEntries = std::vector<TStyleEntry>;

// Commands: before the built-in action (Handled: it does not run), after it,
// and the enabled state.
class ICommandHandler
{
public:
  virtual void ExecuteCommand(int Command, void* Data, bool& Handled) = 0;
  virtual void AfterExecuteCommand(int Command, void* Data, bool& Handled) = 0;
  virtual void IsCommandEnabled(int Command, void* Data, bool& Enabled) = 0;

protected:
  ~ICommandHandler() = default;
};

// Keys (a shortcut word: key code plus 0x2000 Shift, 0x4000 Ctrl, 0x8000
// Alt) and mouse presses in the text area; true consumes them.
class IKeyMouseHandler
{
public:
  virtual bool HandleKey(quint16 Key) = 0;
  virtual bool HandleMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) = 0;
  virtual void GetCursor(int X, int Y, Qt::KeyboardModifiers Shift, Qt::CursorShape& Cursor) = 0;

protected:
  ~IKeyMouseHandler() = default;
};

// After every caret move; true asks the editor to repaint completely.
class ICaretClient
{
public:
  virtual bool CaretMoved() = 0;

protected:
  ~ICaretClient() = default;
};

// Extra style entries at a text position. GetStyleEntries answers the next
// position where its entries change (-1 or any position not after Pos:
// none). PrepareUpTo is told before the text up to Pos is painted.
class IStyleProvider
{
public:
  virtual int GetStyleEntries(int Pos, TStyleEntries& StyleList) = 0;
  virtual void PrepareUpTo(int Pos) = 0;

protected:
  ~IStyleProvider() = default;
};

class IScrollClient
{
public:
  virtual void Scrolled() = 0;

protected:
  ~IScrollClient() = default;
};

// The editor's plug-ins in order, each once, not owned. Calls iterate by
// index over the list as it is at the moment of the call.
class TSyntMemoPluginList
{
public:
  int Count() const { return int(FItems.size()); }
  TComponent* Items(int index) const { return FItems.at(size_t(index)); }
  bool Contains(const TComponent* c) const;
  // Answers whether the component was added (not null, not yet listed).
  bool Add(TComponent* c);
  bool Remove(TComponent* c);
  // The first listed component of class (or derived from) mo.
  TComponent* Find(const QMetaObject& mo) const;

  // The editor's own part that takes every hook ahead of the members; it
  // is no member (Count, Items and Find do not see it).
  void SetInner(TComponent* c) { FInner = c; }

  // Calls f for the inner part and then every member supporting I, in list
  // order (or from the last to the first); f answers true to stop.
  template <class I, class F>
  void ForEach(F f, bool reverse = false) const
  {
    if (I* i = dynamic_cast<I*>(FInner))
      if (f(i))
        return;
    const std::vector<TComponent*> items = FItems;
    const int n = int(items.size());
    for (int k = 0; k < n; ++k) {
      TComponent* c = items[size_t(reverse ? n - 1 - k : k)];
      if (!Contains(c))
        continue;
      if (I* i = dynamic_cast<I*>(c))
        if (f(i))
          return;
    }
  }

private:
  std::vector<TComponent*> FItems;
  TComponent* FInner = nullptr;
};

// The base of components that attach to one editor.
class TSyntMemoPlugin : public TComponent
{
  Q_OBJECT

public:
  Q_INVOKABLE explicit TSyntMemoPlugin(zn::TComponent* owner = nullptr);
  ~TSyntMemoPlugin() override;

  TCustomSyntaxMemo* SyntMemo() const { return FSyntMemo; }
  // Detaches from the old editor (RemovePlugin) and attaches to the new one.
  virtual void SetSyntMemo(TCustomSyntaxMemo* value);

private:
  friend class TCustomSyntaxMemo;
  // The editor is going away: forget it without calling it.
  void EditorDestroyed() { FSyntMemo = nullptr; }
  TCustomSyntaxMemo* FSyntMemo = nullptr;
};

} // namespace zn
