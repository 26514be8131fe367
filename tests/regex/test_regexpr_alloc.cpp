// Once compiled, matching allocates nothing: every operator new in this
// executable is counted while the matches run. (Qt containers allocate
// with malloc and are not counted; the matcher uses none, only the arrays
// it sized at compile time.)
#include "regex/znZRegExpr.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

void* operator new(std::size_t size)
{
  if (gCounting.load(std::memory_order_relaxed))
    ++gAllocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace zn;

TEST(RegExprAllocation, MatchingAllocatesNothingOnceCompiled)
{
  const char* exprs[] = {
    "foo\\w+bar", "(a|ab)*?c", "((a+)(a|ab))c", "(?<=x)y(?!z)", "(\\w+)\\s\\1", "\"(\\\\.|[^\"\\\\])*\"",
    "[a-z_]\\w*", "(?i)\\b(x|y)+?\\B", "a*a*a*b", "\\d+(\\.\\d+)?(e[+\\-]?\\d+)?",
  };
  const QString text = QStringLiteral("xx foo_bar abc aaac xyq word word \"s\\\"t\" aaab 12.5e-3 ");
  const TTextView split(reinterpret_cast<const char16_t*>(text.utf16()), 7,
                        reinterpret_cast<const char16_t*>(text.utf16()) + 7, int(text.size()) - 7);
  for (const char* e : exprs) {
    TznRegExpr re(QString::fromLatin1(e));
    int warm = 1;
    re.Match(text, warm); // compiles, and builds the process-wide tables
    re.Match(split, warm, true);
    gAllocations = 0;
    gCounting = true;
    for (int pos = 0; pos <= text.size() + 1; ++pos)
      for (bool back : {false, true}) {
        int p = pos;
        re.Match(text, p, back);
        p = pos;
        re.Match(QStringView(text), p, back);
        re.MatchLength(split, pos, back);
      }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0) << e;
  }
}
