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

struct TRect
{
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace zn
