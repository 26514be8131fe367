#pragma once
// Key mapping: which keystrokes run which editor command. A mapping holds
// one item per command; each item has any number of keystrokes, and each
// keystroke is a sequence of key combinations pressed one after another
// (Ctrl+K, then B). Editors keep the keys recently pressed in a TKeyQueue
// and ask the mapping for the command whose keystroke matches the end of
// that queue, the longest match winning.
#include "editor/znCmdConst.h"
#include "platform/znException.h"
#include "platform/gui/znKeys.h"
#include "platform/znPersistent.h"
#include "text/znLists.h"
#include <QList>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zn {

class TKeyStroke;
class TznCommandItem;
class TSyntKeyMapping;

// Keys as matching sees them: the most recent first.
using TRecentKeys = std::span<const TShortCut>;

// Milliseconds of a monotonic clock, wrapping at 2^32: the time base of
// key queues.
uint32_t KeyTickCount();

// The keys an editor received last, most recent first. Invariant: Count()
// <= MaxQueueSize().
class TKeyQueue : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(quint32 MaxInterval READ MaxInterval WRITE SetMaxInterval STORED true)
  Q_CLASSINFO("default:MaxInterval", "1000")
  Q_PROPERTY(int MaxQueueSize READ MaxQueueSize WRITE SetMaxQueueSize STORED true)
  Q_CLASSINFO("default:MaxQueueSize", "3")

public:
  explicit TKeyQueue(QObject* parent = nullptr);

  // A pause longer than this (milliseconds) between two keys empties the
  // queue first; 0 never does.
  quint32 MaxInterval() const { return FMaxInterval; }
  void SetMaxInterval(quint32 value) { FMaxInterval = value; }
  // Raises for values below 1; the oldest keys beyond a smaller size go.
  int MaxQueueSize() const { return FMaxQueueSize; }
  void SetMaxQueueSize(int value);

  // Pushes key as the most recent one, at the clock's time or at tick.
  void Add(TShortCut key);
  void Add(TShortCut key, uint32_t tick);
  void Clear() { FKeys.clear(); }
  int Count() const { return int(FKeys.size()); }
  // Index 0 is the most recent key.
  TShortCut Keys(int index) const;
  TRecentKeys KeyList() const { return FKeys; }
  uint32_t LastTick() const { return FLastTick; }

  // Copies the limits, not the keys.
  void Assign(const TPersistent& source) override;

private:
  void Trim();

  quint32 FMaxInterval = 1000;
  int FMaxQueueSize = 3;
  std::vector<TShortCut> FKeys;
  uint32_t FLastTick = 0;
};

// One key combination of a keystroke.
class TKeyDef : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(quint16 ShortCut READ ShortCut WRITE SetShortCut STORED true)
  Q_PROPERTY(bool OptionalControlKeys READ OptionalControlKeys WRITE SetOptionalControlKeys STORED true)
  Q_CLASSINFO("default:OptionalControlKeys", "False")

public:
  Q_INVOKABLE explicit TKeyDef(zn::TCollection* collection = nullptr);

  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value);
  // When set, a pressed key matches on its key code whatever modifiers
  // were held.
  bool OptionalControlKeys() const { return FOptionalControlKeys; }
  void SetOptionalControlKeys(bool value);

  bool Matches(TShortCut key, bool ignoreModifiers) const
  {
    if (ignoreModifiers || FOptionalControlKeys)
      return (FShortCut & scKeyMask) == (key & scKeyMask);
    return FShortCut == key;
  }
  bool IsEqual(const TKeyDef& other) const
  {
    return FShortCut == other.FShortCut && FOptionalControlKeys == other.FOptionalControlKeys;
  }

  QString DisplayName() const override { return ShortCutToText(FShortCut); }
  void Assign(const TPersistent& source) override;

private:
  TShortCut FShortCut = 0;
  bool FOptionalControlKeys = false;
};

// The key combinations of one keystroke, in the order they are pressed.
class TKeyDefs : public TCollection
{
  Q_OBJECT
public:
  explicit TKeyDefs(TKeyStroke* owner);
  TKeyDef* Items(int index) const { return ItemAs<TKeyDef>(index); }
  TKeyDef* Add() { return static_cast<TKeyDef*>(TCollection::Add()); }
  TKeyDef* Add(TShortCut shortCut);

protected:
  void Update(TCollectionItem* item) override;
};

class TKeyStroke : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(zn::TKeyDefs* KeyDefs READ KeyDefs STORED true)

public:
  Q_INVOKABLE explicit TKeyStroke(zn::TCollection* collection = nullptr);
  ~TKeyStroke() override;

  TKeyDefs* KeyDefs() const { return FKeyDefs.get(); }

  // Whether the keystroke's n keys are the n most recent keys of queue,
  // the last key definition meeting the most recent key. With
  // useFirstControlKeys every key after the first matches on its code.
  bool Matches(const TKeyQueue& queue, bool useFirstControlKeys) const { return Matches(queue.KeyList(), useFirstControlKeys); }
  bool Matches(TRecentKeys keys, bool useFirstControlKeys) const;
  bool IsEqual(const TKeyStroke& other) const;

  // The keys' shortcut texts joined by " · " ("Ctrl+K · B").
  QString DisplayName() const override;
  void Assign(const TPersistent& source) override;

private:
  friend class TKeyDefs;
  void KeyDefsChanged() { Changed(false); }

  std::unique_ptr<TKeyDefs> FKeyDefs;
};

class TKeyStrokes : public TCollection
{
  Q_OBJECT
public:
  explicit TKeyStrokes(TznCommandItem* owner);
  TKeyStroke* Items(int index) const { return ItemAs<TKeyStroke>(index); }
  TKeyStroke* Add() { return static_cast<TKeyStroke*>(TCollection::Add()); }

protected:
  void Update(TCollectionItem* item) override;
};

// One command of a mapping with its keystrokes and its texts.
class TznCommandItem : public TCollectionItem
{
  Q_OBJECT
  Q_PROPERTY(int Command READ Command WRITE SetCommand STORED true)
  Q_PROPERTY(zn::TKeyStrokes* KeyStrokes READ KeyStrokes STORED true)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption STORED true)
  Q_PROPERTY(QString Category READ Category WRITE SetCategory STORED true)
  Q_PROPERTY(QString DisplayName READ DisplayName WRITE SetDisplayName STORED true)
  Q_PROPERTY(bool Customizable READ Customizable WRITE SetCustomizable STORED true)
  Q_CLASSINFO("default:Customizable", "True")

public:
  Q_INVOKABLE explicit TznCommandItem(zn::TCollection* collection = nullptr);
  ~TznCommandItem() override;

  // The command code; 0 is no command (such items are not saved).
  int Command() const { return FCommand; }
  void SetCommand(int value);
  TKeyStrokes* KeyStrokes() const { return FKeyStrokes.get(); }
  // Replaces the keystrokes with copies of source's.
  void SetKeyStrokes(const TKeyStrokes& source) { FKeyStrokes->Assign(source); }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const QString& Category() const { return FCategory; }
  void SetCategory(const QString& value);
  QString DisplayName() const override { return FDisplayName; }
  void SetDisplayName(const QString& value) override { FDisplayName = value; }
  // A command that is not customizable is hidden from end users in the
  // key-mapping editor.
  bool Customizable() const { return FCustomizable; }
  void SetCustomizable(bool value) { FCustomizable = value; }

  // The key count of the longest keystroke that matches queue; 0 if none.
  int MatchLength(const TKeyQueue& queue, bool useFirstControlKeys) const
  {
    return MatchLength(queue.KeyList(), useFirstControlKeys);
  }
  int MatchLength(TRecentKeys keys, bool useFirstControlKeys) const;
  // The first key of the first keystroke; 0 if there is none.
  TShortCut PrimaryShortCut() const;

  void Assign(const TPersistent& source) override;

private:
  friend class TKeyStrokes;
  void KeyStrokesChanged() { Changed(false); }

  int FCommand = 0;
  std::unique_ptr<TKeyStrokes> FKeyStrokes;
  QString FCaption;
  QString FCategory;
  QString FDisplayName;
  bool FCustomizable = true;
};

// The command items of a mapping, with an index by command code built on
// the first lookup and dropped on every change.
class TznCommandItems : public TCollection
{
  Q_OBJECT
public:
  explicit TznCommandItems(TSyntKeyMapping* owner);
  ~TznCommandItems() override;

  TznCommandItem* Items(int index) const { return ItemAs<TznCommandItem>(index); }
  TznCommandItem* Add() { return static_cast<TznCommandItem*>(TCollection::Add()); }
  // The first item with this code, or null.
  TznCommandItem* ItemByCommand(int command) const;

protected:
  void Update(TCollectionItem* item) override;
  void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
  friend class TznCommandItem;
  void DropIndex() { FIndex.reset(); }

  // TCmdKey entries, one per command code.
  mutable std::unique_ptr<TSortedList> FIndex;
};

// Raised by CheckDuplicates: Item's keystroke number KeyStrokeIndex equals
// another keystroke of the mapping.
class EDuplicateKeyStroke : public Exception
{
public:
  EDuplicateKeyStroke(TznCommandItem* item, int keyStrokeIndex);
  TznCommandItem* Item() const { return FItem; }
  int KeyStrokeIndex() const { return FKeyStrokeIndex; }

private:
  TznCommandItem* FItem;
  int FKeyStrokeIndex;
};

// The key-mapping editor dialog as Customize opens it: edits mapping (a
// copy of the real one) and answers true when the user confirmed with OK.
// designTime shows the commands that are not customizable too.
using TKeyMappingEditor = std::function<bool(TSyntKeyMapping& mapping, bool designTime)>;
// Installs the dialog (the customization dialogs do this); null removes it.
void SetKeyMappingEditor(TKeyMappingEditor editor);

class TSyntKeyMapping : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(zn::TznCommandItems* Items READ Items STORED true)
  Q_PROPERTY(bool UseFirstControlKeys READ UseFirstControlKeys WRITE SetUseFirstControlKeys STORED true)
  Q_CLASSINFO("default:UseFirstControlKeys", "False")
  Q_PROPERTY(QString AsString READ AsString WRITE SetAsString STORED false)
  Q_PROPERTY(QList<int> KeyInfo READ KeyInfo WRITE ReadKeyInfo STORED true)

public:
  Q_INVOKABLE explicit TSyntKeyMapping(zn::TComponent* owner = nullptr);
  ~TSyntKeyMapping() override;

  TznCommandItems* Items() const { return FItems.get(); }
  // When set, only the first key of a sequence needs its exact modifiers.
  bool UseFirstControlKeys() const { return FUseFirstControlKeys; }
  void SetUseFirstControlKeys(bool value) { FUseFirstControlKeys = value; }

  // The item whose keystroke matches the end of queue best (the longest;
  // the earliest item among equals), or null.
  TznCommandItem* FindCommandItem(const TKeyQueue& queue) const { return FindCommandItem(queue.KeyList()); }
  TznCommandItem* FindCommandItem(TRecentKeys keys) const;
  // That item's command, or 0.
  int GetQueueCommand(const TKeyQueue& queue) const;
  // The command queue would answer once key is added at tick, leaving the
  // queue as it is: whether a key will be a command before it is pressed
  // for real (a shortcut override) must not enter it twice.
  int GetQueueCommand(const TKeyQueue& queue, TShortCut key, uint32_t tick) const;
  TznCommandItem* ItemByCommand(int command) const { return FItems->ItemByCommand(command); }

  // The host's hook: OnExecuteCommand with Handled false on entry; answers
  // Handled.
  virtual bool ExecuteCommand(QObject* sender, int command, void* data);
  TExecuteCommandEvent OnExecuteCommand;

  // Appends an item. Each keystroke value packs one keystroke: the low 16
  // bits the first key, the high 16 bits (when not 0) a second key; 0 adds
  // no keystroke. keyStroke1 == -1 makes the item not customizable.
  TznCommandItem* AddCommand(int command, const QString& category, const QString& caption,
                             const QString& displayName, int32_t keyStroke1, int32_t keyStroke2 = 0);
  // Appends the 200 commands of the default list; existing items stay.
  void LoadDefaults();
  // Raises EDuplicateKeyStroke for the first keystroke (searching from the
  // last item) that equals another one; changes nothing.
  void CheckDuplicates() const;
  // Opens the key-mapping editor on a copy; on OK the copy is assigned
  // back and the answer is true. False without an installed editor.
  bool Customize();

  // The compact form the settings files keep: per item with a code, the
  // code and its keystrokes as 32-bit little-endian integers, in
  // upper-case hexadecimal. Reading replaces the keystrokes of the items
  // it names and skips codes the mapping lacks. A truncated record raises
  // EStreamError; the records before it stay applied, its own item keeps
  // its keystrokes.
  QString AsString() const;
  void SetAsString(const QString& value);

  // Older streams kept the keys as triples (code, keystroke value 1,
  // keystroke value 2) on top of the default list: appends the defaults,
  // then replaces the keystrokes of each named item.
  // The stream property: read only, never written.
  void ReadKeyInfo(const QList<int>& values);
  QList<int> KeyInfo() const { return {}; }

  // Copies the items (with keystrokes and texts) and UseFirstControlKeys.
  void Assign(const TPersistent& source) override;

private:
  std::unique_ptr<TznCommandItems> FItems;
  bool FUseFirstControlKeys = false;
};

// The mapping of editors that have none: created with the default list on
// first use, destroyed at program exit. User-interface thread only.
TSyntKeyMapping* DefaultKeyMapping();

// Packs two keys into one keystroke value of AddCommand.
constexpr int32_t KeySequence(TShortCut first, TShortCut second = 0)
{
  return int32_t(uint32_t(first) | (uint32_t(second) << 16));
}

} // namespace zn
