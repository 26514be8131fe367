#pragma once
// The editor state file: an INI file beside a document that remembers the
// caret, the selection, the view, the marks and the user ranges of the
// document from one opening to the next. This unit only reads and writes
// the values; it knows no editor (and needs nothing beyond QtCore), so the
// editor decides which of them it applies and how.
//
// Reading keeps every value as optional: a key that is missing or does not
// hold a number stays unset, so a partial or damaged file changes only what
// it really holds. Nothing read here is checked against a text; the editor
// clamps or skips what lies outside its own.
#include "platform/znColors.h"
#include "platform/znIniFile.h"
#include <array>
#include <optional>
#include <vector>

namespace zn {

// One marker of the marker stack.
struct TMarkerRecord
{
  int Pos = 0;
  int CaretX = 0;
  int CaretY = 0;
  int ScrollPosX = 0;
  int TopLine = 0;
  friend bool operator==(const TMarkerRecord&, const TMarkerRecord&) = default;
};

// One user range as stored, its fields in file order. FieldCount tells how
// many leading fields were read: reading stops at the first field that is
// missing or not a number, the later ones keep their defaults.
struct TUserRangeRecord
{
  // Bits of Flags.
  static constexpr int kTop = 1, kBottom = 2, kCollapsable = 4, kHighlightLines = 8;
  static constexpr int kFieldTotal = 6;

  int StartPos = 0;
  int EndPos = 0;
  int Flags = 0;
  QString Style;
  TColor LineBreakColor = 16711680;
  int Tag = 0;
  int FieldCount = kFieldTotal;
};

// "StartPos;EndPos;Flags;"Style";LineBreakColor;Tag", the style quoted with
// inner quotes doubled.
QString EncodeUserRange(const TUserRangeRecord& range);
// The reverse; a quoted field may hold ";". Never fails: what cannot be
// read ends the record (FieldCount).
TUserRangeRecord DecodeUserRange(const QString& value);

// Everything a state file can hold. Unset optionals are keys the file does
// not have (reading) or keys not to write (writing).
struct TEditorStateRecord
{
  std::optional<int> CaretPosX, CaretPosY;
  std::optional<int> SelectMode;
  std::optional<int> SelRectLeft, SelRectTop, SelRectRight, SelRectBottom;
  std::optional<int> SelStart, SelLength;
  std::optional<bool> WordWrap, NonPrinted;
  std::optional<int> TopLine, ScrollPosY, ScrollPosX;
  std::optional<bool> DisableFolding;
  // Sections: when the flag is off the section is neither written nor, on
  // reading, was it present.
  bool HasMarkers = false;
  std::vector<TMarkerRecord> Markers;
  bool HasBookmarks = false;
  std::array<int, 10> Bookmarks{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool HasUserRanges = false;
  std::vector<TUserRangeRecord> UserRanges;
};

// Reads a state file's sections. Markers whose value does not hold five
// integers are skipped; bookmarks the file lacks read as -1 (not set).
TEditorStateRecord ReadEditorState(const TIniFile& ini);
// Writes the record: the section "Editor" is erased and receives the set
// values; "Markers" and "USER_RANGES" are replaced when their flag is on;
// the ten bookmark keys are written when HasBookmarks. Other sections stay.
// The file is saved once at the end (safely; EFileError on failure).
void WriteEditorState(TIniFile& ini, const TEditorStateRecord& state);

} // namespace zn
