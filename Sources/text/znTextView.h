#pragma once
// A read-only view of text that may lie in two pieces (the two sides of the
// buffer's gap). Matchers and scanners read through it without copying.
// Invariant: the view is Part1[0..Len1) followed by Part2[0..Len2); it stays
// valid until the text it views is changed.
#include <QString>
#include <QStringView>
#include <cstdint>

namespace zn {

struct TTextView
{
  const char16_t* Part1 = nullptr;
  int Len1 = 0;
  const char16_t* Part2 = nullptr;
  int Len2 = 0;

  TTextView() = default;
  TTextView(const char16_t* p1, int l1, const char16_t* p2 = nullptr, int l2 = 0)
    : Part1(p1), Len1(l1), Part2(p2), Len2(l2) {}
  // A view of one contiguous string; the string must outlive the view.
  TTextView(QStringView text) : Part1(text.utf16()), Len1(int(text.size())) {}
  TTextView(const QString& text) : TTextView(QStringView(text)) {}

  int Length() const { return Len1 + Len2; }
  // 0-based; the caller keeps 0 <= index < Length().
  char16_t At(int index) const { return index < Len1 ? Part1[index] : Part2[index - Len1]; }
  QString Mid(int start, int count) const;
};

inline QString TTextView::Mid(int start, int count) const
{
  if (start < 0) { count += start; start = 0; }
  if (count > Length() - start) count = Length() - start;
  if (count <= 0) return {};
  QString out;
  out.reserve(count);
  const int end = start + count;
  if (start < Len1)
    out.append(reinterpret_cast<const QChar*>(Part1 + start), std::min(end, Len1) - start);
  if (end > Len1) {
    const int from = std::max(start, Len1) - Len1;
    out.append(reinterpret_cast<const QChar*>(Part2 + from), end - Len1 - from);
  }
  return out;
}

} // namespace zn
