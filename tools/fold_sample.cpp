/*
 * Offers foldable blocks at several depths. The fold screenshot tool looks up lines such as
 * "struct Point" and "if (s) {" by their trimmed text and bookmarks fixed line numbers, so edits
 * here change its picture.
 */
#include <vector>
#include <string>

namespace demo {

struct Point
{
  int x = 0;
  int y = 0;
};

class Shape
{
public:
  virtual ~Shape() = default;
  virtual double Area() const = 0;
  std::string Name() const
  {
    return "shape";
  }
};

double Total(const std::vector<Shape*>& shapes)
{
  double sum = 0;
  for (const Shape* s : shapes) {
    // Null entries add nothing to the sum.
    if (s) {
      sum += s->Area();
    }
  }
  return sum;
}

int Clamp(int v, int lo, int hi)
{
  if (v < lo) {
    return lo;
  }
  if (v > hi) {
    return hi;
  }
  return v;
}

} // namespace demo
