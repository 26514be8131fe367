// The gap buffer and the line starts against plain vectors: random edits,
// and texts large enough that the line starts build their sampled index.
#include "text/znGapBuffer.h"
#include "text/znLineStarts.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zn {
namespace {

std::vector<int> Contents(const TGapBuffer<int>& buffer)
{
  std::vector<int> out(static_cast<size_t>(buffer.Length()));
  buffer.Copy(0, buffer.Length(), out.data());
  return out;
}

TEST(GapBuffer, RandomEditsMatchAVector)
{
  std::mt19937 random(7);
  TGapBuffer<int> buffer;
  std::vector<int> reference;
  int next = 0;
  for (int step = 0; step < 20000; ++step) {
    const int length = int(reference.size());
    const int pos = int(random() % unsigned(length + 1));
    switch (random() % 4) {
    case 0: case 1: {
      const int count = 1 + int(random() % 40);
      std::vector<int> values(static_cast<size_t>(count));
      for (int& v : values)
        v = next++;
      buffer.Insert(pos, values.data(), count);
      reference.insert(reference.begin() + pos, values.begin(), values.end());
      break;
    }
    case 2: {
      const int count = std::min(length - pos, int(random() % 30));
      buffer.Delete(pos, count);
      reference.erase(reference.begin() + pos, reference.begin() + pos + count);
      break;
    }
    default:
      if (length > 0) {
        const int at = int(random() % unsigned(length));
        buffer.Set(at, -step);
        reference[size_t(at)] = -step;
      }
    }
    ASSERT_EQ(buffer.Length(), int(reference.size())) << "step " << step;
    if (step % 97 == 0) {
      ASSERT_EQ(Contents(buffer), reference) << "step " << step;
    }
  }
  EXPECT_EQ(Contents(buffer), reference);
  // The two runs around the gap and a range pointer read the same elements.
  std::vector<int> runs(buffer.Part1(), buffer.Part1() + buffer.Part1Length());
  runs.insert(runs.end(), buffer.Part2(), buffer.Part2() + buffer.Part2Length());
  EXPECT_EQ(runs, reference);
  const int* all = buffer.RangePointer(0, buffer.Length());
  EXPECT_EQ(std::vector<int>(all, all + buffer.Length()), reference);
}

TEST(GapBuffer, ResetTruncateAndClear)
{
  TGapBuffer<int> buffer;
  int* block = buffer.Reset(10, 5);
  for (int i = 0; i < 10; ++i)
    block[i] = i;
  buffer.Truncate(6);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  const int more[] = {9, 9};
  buffer.Insert(3, more, 2);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{0, 1, 2, 9, 9, 3, 4, 5}));
  buffer.Delete(0, buffer.Length());
  EXPECT_EQ(buffer.Length(), 0);
  buffer.InsertFill(0, 3, 4);
  EXPECT_EQ(Contents(buffer), (std::vector<int>{4, 4, 4}));
}

// A plain model of the line starts: every start stored as it is.
struct TPlainStarts
{
  std::vector<int> Starts;
  void ShiftAfter(int line, int delta)
  {
    for (size_t i = size_t(line) + 1; i < Starts.size(); ++i)
      Starts[i] += delta;
  }
  int LineOfOffset(int offset) const
  {
    int line = -1;
    for (size_t i = 0; i < Starts.size() && Starts[i] <= offset; ++i)
      line = int(i);
    return line;
  }
};

void ExpectSame(const TLineStarts& starts, const TPlainStarts& plain, int step)
{
  ASSERT_EQ(starts.Count(), int(plain.Starts.size())) << "step " << step;
  for (int i = 0; i < starts.Count(); ++i)
    ASSERT_EQ(starts.Start(i), plain.Starts[size_t(i)]) << "line " << i << " step " << step;
}

// Edits of a text of lines, as the buffer makes them: typing shifts the
// lines after the caret line, a line break inserts a start, a deletion over
// lines removes starts and shifts back.
TEST(LineStarts, EditsAndLookupsMatchAPlainList)
{
  std::mt19937 random(11);
  const int lines = 6000; // above the size at which lookups use the sample
  std::vector<int> initial;
  for (int i = 0; i < lines; ++i)
    initial.push_back(i * 10);
  TLineStarts starts;
  starts.Assign(initial.data(), lines);
  TPlainStarts plain{initial};

  for (int step = 0; step < 3000; ++step) {
    const int count = starts.Count();
    const int line = int(random() % unsigned(count));
    switch (random() % 3) {
    case 0: { // typing or deleting inside one line
      const int room = line + 1 < count ? plain.Starts[size_t(line) + 1] - plain.Starts[size_t(line)] : 1000;
      const int delta = random() % 2 ? 1 + int(random() % 5) : -std::min(room - 1, int(random() % 5));
      starts.ShiftAfter(line, delta);
      plain.ShiftAfter(line, delta);
      break;
    }
    case 1: { // a line break typed inside a line: a new start, 1 character on
      const int end = line + 1 < count ? plain.Starts[size_t(line) + 1] : plain.Starts[size_t(line)] + 1000;
      const int at = plain.Starts[size_t(line)] + int(random() % unsigned(end - plain.Starts[size_t(line)]));
      starts.ShiftAfter(line, 1);
      plain.ShiftAfter(line, 1);
      starts.InsertLine(line + 1, at + 1);
      plain.Starts.insert(plain.Starts.begin() + line + 1, at + 1);
      break;
    }
    default: // joining line with the lines after it
      if (line + 1 < count) {
        const int joined = std::min(count - line - 1, 1 + int(random() % 3));
        const int removed = plain.Starts[size_t(line + joined)] - plain.Starts[size_t(line + 1)] + 1;
        starts.RemoveLines(line + 1, joined);
        plain.Starts.erase(plain.Starts.begin() + line + 1, plain.Starts.begin() + line + 1 + joined);
        starts.ShiftAfter(line, -removed);
        plain.ShiftAfter(line, -removed);
      }
    }
    if (step % 50 == 0) {
      ExpectSame(starts, plain, step);
      // A run of lookups with no edit between builds and uses the sample.
      const int last = plain.Starts.back() + 20;
      for (int k = 0; k < 200; ++k) {
        const int offset = int(random() % unsigned(last)) - 5;
        ASSERT_EQ(starts.LineOfOffset(offset), plain.LineOfOffset(offset)) << "offset " << offset << " step " << step;
      }
    }
  }
  ExpectSame(starts, plain, -1);
}

} // namespace
} // namespace zn
