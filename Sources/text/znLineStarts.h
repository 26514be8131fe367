#pragma once
// The start offsets of the lines of a text, with a lazily applied shift:
// an edit adds its length to every following start by recording a pending
// step instead of touching them, and the step is settled only as far as a
// later edit or lookup needs. Typing therefore costs time independent of
// the number of lines behind the caret.
//
// Invariant: Start(i) = FStarts[i] + (i > FStepLine ? FStepLength : 0);
// starts ascend.
#include "text/znGapBuffer.h"

namespace zn {

class TLineStarts
{
public:
  int Count() const { return FStarts.Length(); }

  int Start(int line) const
  {
    const int stored = FStarts.At(line);
    return line > FStepLine ? stored + FStepLength : stored;
  }

  // Index of the last line whose start is <= offset; -1 when none is.
  int LineOfOffset(int offset) const
  {
    int low = 0, high = Count() - 1, found = -1;
    while (low <= high) {
      const int middle = int(unsigned(low + high) >> 1);
      if (Start(middle) <= offset) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return found;
  }

  // Adds delta to the start of every line after line.
  void ShiftAfter(int line, int delta)
  {
    if (delta == 0 || line >= Count() - 1)
      return;
    if (FStepLength != 0) {
      if (line >= FStepLine)
        ApplyStep(line);
      else if (FStepLine - line < Count() / 8)
        BackStep(line);
      else {
        ApplyStep(Count() - 1);
        FStepLength = 0;
      }
    }
    FStepLine = line;
    FStepLength += delta;
  }

  void InsertLine(int line, int start)
  {
    if (FStepLine < line - 1)
      ApplyStep(line - 1);
    FStarts.Insert(line, &start, 1);
    ++FStepLine;
  }

  void RemoveLines(int line, int count)
  {
    const int last = line + count - 1;
    if (FStepLine < last)
      ApplyStep(last);
    FStarts.Delete(line, count);
    FStepLine -= count;
  }

  // Replaces every start; starts must ascend and begin with 0.
  void Assign(const int* starts, int count)
  {
    FStarts.Clear();
    FStarts.Insert(0, starts, count);
    FStepLine = count - 1;
    FStepLength = 0;
  }

  void Clear() { Assign(nullptr, 0); }

private:
  // Settles the pending step for the lines up to and including line.
  void ApplyStep(int line)
  {
    line = std::min(line, Count() - 1);
    if (FStepLength != 0)
      for (int i = FStepLine + 1; i <= line; ++i)
        FStarts.Set(i, FStarts.At(i) + FStepLength);
    FStepLine = line;
  }

  // Moves the step boundary back to line, un-settling the lines after it.
  void BackStep(int line)
  {
    for (int i = line + 1; i <= FStepLine; ++i)
      FStarts.Set(i, FStarts.At(i) - FStepLength);
    FStepLine = line;
  }

  TGapBuffer<int> FStarts;
  int FStepLine = -1;
  int FStepLength = 0;
};

} // namespace zn
