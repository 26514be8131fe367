#pragma once
// A gap buffer: one allocation holding the elements with a movable hole
// (the gap) at the last edit point, so edits near each other cost only the
// size of the edit.
//
// Invariant: FBody[0, FPart1) and FBody[FPart1 + FGap, FSize) hold the
// FLength = FSize - FGap elements in order; the gap in between is garbage.
#include "platform/znMemory.h"
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace zn {

template <typename T>
class TGapBuffer
{
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memmove");

  struct TFree { void operator()(T* body) const noexcept { FreeBlock(body); } };
  using TBody = std::unique_ptr<T[], TFree>;
  static TBody Allocate(int count) { return TBody(static_cast<T*>(AllocateBlock(sizeof(T) * size_t(count)))); }

public:
  TGapBuffer() = default;
  TGapBuffer(TGapBuffer&& other) noexcept { Swap(other); }
  TGapBuffer& operator=(TGapBuffer&& other) noexcept { Swap(other); return *this; }

  int Length() const { return FLength; }
  T At(int pos) const
  {
    Q_ASSERT(pos >= 0 && pos < FLength);
    return pos < FPart1 ? FBody[pos] : FBody[pos + FGap];
  }
  void Set(int pos, T value)
  {
    Q_ASSERT(pos >= 0 && pos < FLength);
    (pos < FPart1 ? FBody[pos] : FBody[pos + FGap]) = value;
  }

  // The two runs around the gap, for readers that walk the whole content.
  const T* Part1() const { return FBody.get(); }
  int Part1Length() const { return FPart1; }
  const T* Part2() const { return FBody.get() + FPart1 + FGap; }
  int Part2Length() const { return FLength - FPart1; }

  void Insert(int pos, const T* values, int count)
  {
    if (count <= 0)
      return;
    Q_ASSERT(pos >= 0 && pos <= FLength);
    RoomFor(count);
    MoveGapTo(pos);
    std::memcpy(FBody.get() + FPart1, values, sizeof(T) * size_t(count));
    Advance(count);
  }

  void InsertFill(int pos, int count, T value)
  {
    if (count <= 0)
      return;
    Q_ASSERT(pos >= 0 && pos <= FLength);
    RoomFor(count);
    MoveGapTo(pos);
    std::fill_n(FBody.get() + FPart1, count, value);
    Advance(count);
  }

  void Delete(int pos, int count)
  {
    if (count <= 0)
      return;
    Q_ASSERT(pos >= 0 && count <= FLength - pos);
    if (pos == 0 && count == FLength) {
      Clear();
      return;
    }
    MoveGapTo(pos);
    FGap += count;
    FLength -= count;
    AssertInvariant();
  }

  void Clear()
  {
    FBody.reset();
    FSize = FLength = FPart1 = FGap = 0;
  }

  // Copies count elements from pos into out.
  void Copy(int pos, int count, T* out) const
  {
    if (count <= 0)
      return;
    Q_ASSERT(pos >= 0 && count <= FLength - pos);
    const int first = std::clamp(FPart1 - pos, 0, count);
    if (first > 0)
      std::memcpy(out, FBody.get() + pos, sizeof(T) * size_t(first));
    if (count > first)
      std::memcpy(out + first, FBody.get() + FGap + pos + first, sizeof(T) * size_t(count - first));
  }

  // A pointer to count contiguous elements from pos; the gap moves out of
  // the range only when it lies inside it.
  T* RangePointer(int pos, int count)
  {
    Q_ASSERT(pos >= 0 && count >= 0 && count <= FLength - pos);
    if (pos < FPart1 && pos + count > FPart1)
      MoveGapTo(pos);
    return pos < FPart1 ? FBody.get() + pos : FBody.get() + pos + FGap;
  }

  // Replaces the content by count uninitialised elements and returns them
  // as one block to fill; Truncate trims what the filler did not use.
  T* Reset(int count, int slack = 0)
  {
    Clear();
    FSize = count + slack;
    FBody = FSize ? Allocate(FSize) : TBody();
    FLength = FPart1 = count;
    FGap = slack;
    return FBody.get();
  }

  void Truncate(int length)
  {
    Q_ASSERT(length >= 0);
    if (length >= FLength)
      return;
    MoveGapTo(length);
    FGap += FLength - length;
    FLength = length;
  }

private:
  void Swap(TGapBuffer& other) noexcept
  {
    std::swap(FBody, other.FBody);
    std::swap(FSize, other.FSize);
    std::swap(FLength, other.FLength);
    std::swap(FPart1, other.FPart1);
    std::swap(FGap, other.FGap);
  }

  void Advance(int count)
  {
    FPart1 += count;
    FGap -= count;
    FLength += count;
    AssertInvariant();
  }

  void AssertInvariant() const
  {
    Q_ASSERT(FGap >= 0 && FPart1 >= 0 && FPart1 <= FLength && FLength + FGap == FSize);
  }

  void MoveGapTo(int pos)
  {
    if (pos == FPart1 || FGap == 0) {
      FPart1 = pos;
      return;
    }
    Q_ASSERT(pos >= 0 && pos <= FLength);
    T* body = FBody.get();
    if (pos < FPart1)
      std::memmove(body + pos + FGap, body + pos, sizeof(T) * size_t(FPart1 - pos));
    else
      std::memmove(body + FPart1, body + FPart1 + FGap, sizeof(T) * size_t(pos - FPart1));
    FPart1 = pos;
  }

  // Grows so the gap holds at least count elements; growth is geometric so
  // appending costs amortised constant time.
  void RoomFor(int count)
  {
    if (FGap >= count)
      return;
    MoveGapTo(FLength);
    const long long wanted = (long long)FLength + count;
    const long long grown = std::max<long long>(wanted + 64, (long long)FSize + FSize / 2);
    const int newSize = int(std::min<long long>(grown, 0x7FFFFFF0LL));
    TBody body = Allocate(newSize);
    if (FLength)
      std::memcpy(body.get(), FBody.get(), sizeof(T) * size_t(FLength));
    FBody = std::move(body);
    FGap = newSize - FLength;
    FSize = newSize;
  }

  TBody FBody;
  int FSize = 0;
  int FLength = 0;
  int FPart1 = 0;
  int FGap = 0;
};

} // namespace zn
