#pragma once
// Synchronized editing: inside a chosen span of text every word that occurs
// more than once forms a group, and typing or deleting inside one
// occurrence makes the same change in all occurrences of that word.
//
// Invariants: sync ranges do not overlap and are sorted; every group holds
// at least two words in text order; a word whose characters occupy [s, e)
// is kept as the range [s, e + 1), so that the position right behind it
// still lies inside (typing there extends the word).
#include "editor/znSyntMemoPlugins.h"
#include "platform/znPersistent.h"
#include "text/znLists.h"
#include <functional>
#include <memory>
#include <vector>

namespace zn {

class TCustomSyntaxMemo;
class TSyntaxFormat;

struct TSyncWord : TRange
{
  using TRange::TRange;
};

// One sync range with its word groups, ordered by their words
// (case-sensitive).
struct TSyncRecord : TRange
{
  using TRange::TRange;
  std::vector<std::unique_ptr<TRangeList>> Groups;
};

class TSyntSyncEdit : public TPersistent
{
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled STORED true)
  Q_CLASSINFO("default:Enabled", "True")
  Q_PROPERTY(zn::TSyntaxFormat* SyncRangeStyle READ SyncRangeStyle STORED true)
  Q_PROPERTY(zn::TSyntaxFormat* ActiveWordsStyle READ ActiveWordsStyle STORED true)
  Q_PROPERTY(zn::TSyntaxFormat* InactiveWordsStyle READ InactiveWordsStyle STORED true)

public:
  explicit TSyntSyncEdit(TCustomSyntaxMemo* editor);
  ~TSyntSyncEdit() override;

  // The editor is going away: nothing is told to it any more.
  void DetachEditor() { FEditor = nullptr; }

  bool Enabled() const { return FEnabled; }
  // False removes every sync range.
  void SetEnabled(bool value);
  TSyntaxFormat* SyncRangeStyle() const { return FStyles[0].get(); }
  TSyntaxFormat* ActiveWordsStyle() const { return FStyles[1].get(); }
  TSyntaxFormat* InactiveWordsStyle() const { return FStyles[2].get(); }
  // Copy the given format into the owned one.
  void SetSyncRangeStyle(const TSyntaxFormat& value);
  void SetActiveWordsStyle(const TSyntaxFormat& value);
  void SetInactiveWordsStyle(const TSyntaxFormat& value);
  // From another TSyntSyncEdit: removes all sync ranges, copies the styles
  // and Enabled.
  void Assign(const TPersistent& source) override;

  // Makes a sync range over [Start, End) of repeated words; false when no
  // word can be synchronized (nothing changes then).
  bool AddSyncRange(int Start, int End);
  // A sync range over the editor's selection, which is reset on success.
  bool StartSyncEdit();
  int SyncRangeCount() const { return FRanges ? FRanges->Count() : 0; }
  TSyncRecord* SyncRanges(int Index) const;
  int SyncRangeAt(int Pos) const;
  // Raises a list-index error for an index out of range.
  void RemoveSyncRange(int Index);
  void ClearSyncRanges();
  // The first range whose end lies after the start of Line and at or
  // before its end, its line break included; -1 for none.
  int SyncRangeEndingOnLine(int Line) const;
  int ActiveRange() const { return FActiveRange; }
  int ActiveGroup() const { return FActiveGroup; }

  // -- the editor's side
  // Style entries at Pos (the range's style, the words' styles over their
  // characters); answers the next change, -1 for none.
  int GetStyleEntries(int Pos, TStyleEntries& List) const;
  // Recomputes the active range and group from the caret; true when they
  // changed (the editor repaints completely).
  bool CaretMoved();
  // An edit primitive offers its change at Pos: Count inserted (> 0) or
  // deleted (< 0), S inserted. When it lies in a synchronized word the
  // change is made at every occurrence, Pos is moved by the changes made
  // before it, and the answer is true: the primitive only places the caret.
  bool TakeOverEdit(int& Pos, int Count, const QString& S);
  // Follows a buffer change (Pos -1: the whole text was replaced).
  void TextChanged(int Pos, int Count);
  // At the end of an update bracket: drops groups whose words no longer
  // have one length, and ranges left without groups.
  void UpdateFinished();

private:
  void Changed();
  bool IsWordAt(int Pos) const;

  TCustomSyntaxMemo* FEditor;
  bool FEnabled = true;
  std::unique_ptr<TSyntaxFormat> FStyles[3];
  std::unique_ptr<TRangeList> FRanges;
  int FActiveRange = -1;
  int FActiveGroup = -1;
};

} // namespace zn
