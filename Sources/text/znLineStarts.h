#pragma once
// The start offsets of the lines of a text, with a lazily applied shift:
// an edit adds its length to every following start by recording a pending
// step instead of touching them, and the step is settled only as far as a
// later edit or lookup needs. Typing therefore costs time independent of
// the number of lines behind the caret.
//
// Invariant: Start(i) = FStarts[i] + (i > FStepLine ? FStepLength : 0);
// starts ascend. While FIndexValid, FIndex[k] = Start(k << kIndexShift)
// and FTop[j] = FIndex[j << kIndexShift].
//
// Lookups by offset binary-search the starts. On a large text most probes
// miss the cache, so after a run of lookups with no edit between them a
// sample of every 32nd start is built and searched first: it fits the
// cache, and the final search touches one or two cache lines. Edits drop
// the sample. Concurrent readers may build it; writers never run while
// readers do.
#include "text/znGapBuffer.h"
#include <atomic>
#include <mutex>
#include <vector>

namespace zn {

class TLineStarts
{
public:
  int Count() const { return FStarts.Length(); }

  int Start(int line) const
  {
    Q_ASSERT(line >= 0 && line < Count());
    const int stored = FStarts.At(line);
    return line > FStepLine ? stored + FStepLength : stored;
  }

  // Index of the last line whose start is <= offset; -1 when none is.
  // The searches are branch-free: on random offsets a branching binary
  // search mispredicts every other step, which costs more than the loads.
  int LineOfOffset(int offset) const
  {
    int low = 0, count = Count();
    if (count == 0 || Start(0) > offset)
      return -1;
    if (count > kIndexMinLines && UseIndex()) {
      const int top = LastNotAbove(FTop.data(), int(FTop.size()), offset);
      const int from = top << kIndexShift;
      const int sample = from + LastNotAbove(FIndex.data() + from, std::min(int(FIndex.size()) - from, 1 << kIndexShift), offset);
      low = sample << kIndexShift;
      count = std::min(count - low, 1 << kIndexShift);
    }
    while (count > 1) {
      const int half = count / 2;
      low = Start(low + half) <= offset ? low + half : low;
      count -= half;
    }
    return low;
  }

  // Adds delta to the start of every line after line.
  void ShiftAfter(int line, int delta)
  {
    if (delta == 0 || line >= Count() - 1)
      return;
    DropIndex();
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
    Q_ASSERT(Start(line + 1) >= Start(line));
  }

  void InsertLine(int line, int start)
  {
    DropIndex();
    if (FStepLine < line - 1)
      ApplyStep(line - 1);
    FStarts.Insert(line, &start, 1);
    ++FStepLine;
    Q_ASSERT(line == 0 || Start(line - 1) <= start);
    Q_ASSERT(line == Count() - 1 || start <= Start(line + 1));
  }

  void RemoveLines(int line, int count)
  {
    DropIndex();
    const int last = line + count - 1;
    if (FStepLine < last)
      ApplyStep(last);
    FStarts.Delete(line, count);
    FStepLine -= count;
  }

  // Replaces every start; starts must ascend and begin with 0.
  void Assign(const int* starts, int count)
  {
    DropIndex();
    FStarts.Clear();
    FStarts.Insert(0, starts, count);
    FStepLine = count - 1;
    FStepLength = 0;
#ifndef QT_NO_DEBUG
    for (int i = 1; i < count; ++i)
      Q_ASSERT(starts[i - 1] <= starts[i]);
#endif
  }

  void Clear() { Assign(nullptr, 0); }

private:
  static constexpr int kIndexShift = 5;
  static constexpr int kIndexMinLines = 4096;
  static constexpr int kLookupsBeforeIndex = 64;

  // Last index in a[0, n) whose value is <= key; a[0] <= key is given.
  static int LastNotAbove(const int* a, int n, int key)
  {
    const int* base = a;
    while (n > 1) {
      const int half = n / 2;
      base = base[half] <= key ? base + half : base;
      n -= half;
    }
    return int(base - a);
  }

  bool UseIndex() const
  {
    if (FIndexValid.load(std::memory_order_acquire))
      return true;
    if (FLookups.fetch_add(1, std::memory_order_relaxed) < kLookupsBeforeIndex)
      return false;
    std::lock_guard lock(FIndexMutex);
    if (!FIndexValid.load(std::memory_order_relaxed)) {
      FIndex.clear();
      FTop.clear();
      for (int line = 0; line < Count(); line += 1 << kIndexShift)
        FIndex.push_back(Start(line));
      for (size_t k = 0; k < FIndex.size(); k += 1 << kIndexShift)
        FTop.push_back(FIndex[k]);
      FIndexValid.store(true, std::memory_order_release);
    }
    return true;
  }

  void DropIndex()
  {
    FIndexValid.store(false, std::memory_order_relaxed);
    FLookups.store(0, std::memory_order_relaxed);
  }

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
  mutable std::vector<int> FIndex;
  mutable std::vector<int> FTop;
  mutable std::atomic<bool> FIndexValid{false};
  mutable std::atomic<int> FLookups{0};
  mutable std::mutex FIndexMutex;
};

} // namespace zn
