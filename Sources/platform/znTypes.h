#pragma once
// Small value types shared by every layer.

namespace zn {

// A caret position or any (column, line) pair: X is the column, Y the line.
struct TPoint
{
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

} // namespace zn
