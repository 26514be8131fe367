#pragma once
// Formatting ranges: spans of the text that carry a style of their own on
// top of the lexer's highlighting, the cache of the styles they use, the
// formatting operations and the way ranges follow edits. Offsets are
// 0-based, spans half-open.
#include "syntax/znSyntAnalFormats.h"
#include <memory>
#include <vector>

namespace zn {

// One formatted span: [StartPos, EndPos) drawn with style Style of the
// owner's style cache.
struct TFormatRange
{
  int StartPos = 0;
  int EndPos = 0;
  int Style = 0;
  bool operator==(const TFormatRange&) const = default;
};

// Formatting ranges ascending by StartPos, never overlapping (touching
// ranges stay apart). A text edit moves every range behind it; to keep a
// keystroke from touching all of them, the ranges from FStepIndex on are
// stored FStepDelta short of their true positions (the lazy shift, applied
// as the step point moves). Typing at one place therefore costs constant
// time, however many ranges follow.
class TFormatRangeList
{
public:
  int Count() const { return int(FItems.size()); }
  TFormatRange Items(int index) const;
  void SetItems(int index, const TFormatRange& range);
  // Adds range at its place by StartPos (behind ranges that start at the
  // same position) and returns its index. The caller keeps ranges apart.
  int Add(const TFormatRange& range);
  void Insert(int index, const TFormatRange& range);
  void Delete(int index);
  void Clear();

  // The range containing pos, else the last one starting at or before pos,
  // else -1.
  int PriorAt(int pos) const;
  // The range containing pos, else -1.
  int RangeAt(int pos) const;
  // The range containing pos, else the first one starting after it, else -1.
  int NextAt(int pos) const;
  // Moves every range from index on by delta (both ends).
  void ShiftFrom(int index, int delta);

private:
  int StartOf(int index) const;
  void MoveStep(int index);

  std::vector<TFormatRange> FItems;
  int FStepIndex = 0;
  int FStepDelta = 0;
};

// The styles formatting ranges use, by index; owned.
class TStyleCache
{
public:
  int Count() const { return int(FItems.size()); }
  TSyntaxFormat* Items(int index) const { return FItems[size_t(index)].get(); }
  // The index of a style equal to style (which is then dropped), or of
  // style appended.
  int AddUnique(std::unique_ptr<TSyntaxFormat> style);
  int Add(std::unique_ptr<TSyntaxFormat> style);
  void Delete(int index);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TSyntaxFormat>> FItems;
};

// A copy of a style, with everything of a fresh style otherwise.
std::unique_ptr<TSyntaxFormat> CopyStyle(const TSyntaxFormat& style);

// The formatting of one text: ranges and styles and the operations on
// them. Invariant: every range's Style indexes the cache, ranges are sorted
// and disjoint, and after each public operation no range is empty, no two
// touching ranges share a style and every cached style is used.
class TFormatting
{
public:
  const TFormatRangeList& Ranges() const { return FRanges; }
  const TStyleCache& Styles() const { return FStyles; }
  bool HasFormatting() const { return FRanges.Count() > 0; }
  TSyntaxFormat* StyleOf(int rangeIndex) const { return FStyles.Items(FRanges.Items(rangeIndex).Style); }

  // Merges style into every part of [start, end).
  void ApplyFormat(int start, int end, const TSyntaxFormat& style);
  void ClearFormat(int start, int end);
  void ClearAllFormat();
  // The style all of [start, end) shares (intersected), or null when a
  // part of it is unformatted.
  std::unique_ptr<TSyntaxFormat> CommonFormat(int start, int end) const;
  // Follows a change of the text: count characters inserted (> 0) or
  // deleted (< 0) at pos; pos -1 replaced the whole text.
  void TextChanged(int pos, int count);
  // The range at or after pos for painting: with pos inside a range, its
  // index and true; with pos before one, its index and false; -1 when no
  // range follows.
  int RangeForPaint(int pos, bool& inside) const;

  // The side file: signature, styles, ranges. Reading replaces what is
  // held; a wrong signature raises EStreamError "Invalid stream format".
  // The reader keeps only ranges that fit a text of textLength characters,
  // name a style of the file and overlap no range kept before; a truncated
  // or damaged file raises EStreamError and leaves no formatting.
  // Both loaders answer how many ranges were dropped.
  QByteArray SaveToBytes() const;
  int LoadFromBytes(const QByteArray& bytes, int textLength);
  void SaveFormatting(const QString& fileName) const;
  int LoadFormatting(const QString& fileName, int textLength);

  // Restores the invariant after ranges were changed in place.
  void NormalizeFormat();

private:
  void DeleteUnusedStyles(const std::vector<int>& uses);
  // Joins or drops around index after an edit there.
  bool NormalizeAround(int index);
  void CutEdit(int pos, int count);
  bool TryAddLoaded(const TFormatRange& range, int textLength);

  TFormatRangeList FRanges;
  TStyleCache FStyles;
};

} // namespace zn
