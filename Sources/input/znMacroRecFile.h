#pragma once
// The macros and their binary file, apart from the recorder so that the
// reader needs nothing above the platform layer:
//   int32 macro count, then per macro: name, int32 event count, then per
//   event: int32 command, data
// where a string is an int32 count of UTF-16 code units followed by that
// many UTF-16LE units; every integer is little-endian. No header.
#include "platform/znStream.h"
#include <QString>
#include <functional>
#include <vector>

namespace zn {

// One recorded command. Data is the command's argument in text form: the
// character of 341, the string of 342, the macro name of 573, "dx;dy"
// relative to the caret for a move to a position (17, 117, 217) or a
// marker dropped at one (430); empty for anything else.
struct TMacroEvent
{
  int Command = 0;
  QString Data;
  friend bool operator==(const TMacroEvent&, const TMacroEvent&) = default;
};

struct TMacroRecord
{
  QString Name;
  std::vector<TMacroEvent> Events;
  friend bool operator==(const TMacroRecord&, const TMacroRecord&) = default;
};

// Reads the macro list, asking newMacro for each record before reading it
// (so a macro damaged part-way keeps what was read of it). Damage raises
// EStreamError "Invalid stream format". No count in the data allocates
// more than the bytes left in the stream could hold.
void ReadMacroList(TStream& stream, const std::function<TMacroRecord&()>& newMacro);
void WriteMacroList(TStream& stream, const std::vector<const TMacroRecord*>& macros);

} // namespace zn
