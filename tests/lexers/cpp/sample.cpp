// A small inventory module: exercises the corners of the C++ lexer.
#include <cstdint>
#include <map>
#include "inventory.h"
#pragma once
#define STR(x) #x
#define JOIN(a, b) a ## b
#define LONG_MACRO(a) \
  do {                \
    (a)++;            \
  } while (0)

#pragma region Helpers
#if defined(_WIN32) && !defined(NDEBUG)
#  define PLATFORM "windows"
#elif __linux__
#  define PLATFORM "linux"
#else
#  define PLATFORM "other"
#endif
#pragma endregion

/**
 * Documentation block: an item held in stock.
 * @param name the item's name
 */
namespace shop::detail {

/*! Qt-style documentation block */
struct Item {
  std::string name;
  uint32_t count = 0u;
  double price = 0.0;
};

/// Documentation line for the class below.
class Inventory : public Base {
public:
  explicit Inventory(std::size_t capacity) noexcept;
  ~Inventory() override = default;

  bool Add(const Item& item) const;
  template <typename T>
  T Total() const
  {
    T sum{};
    for (const auto& [key, value] : items_)
      sum += static_cast<T>(value.price * value.count);
    return sum;
  }

private:
  std::map<std::string, Item> items_;
};

} // namespace shop::detail

/* A block comment
   spanning /* several */
int numbers()
{
  int decimal = 1234567890;
  int separated = 1'000'000;
  unsigned long suffixed = 42UL;
  long long big = 9223372036854775807LL;
  int octal = 0755;
  int hex = 0xDEAD'BEEF;
  int upperHex = 0XffU;
  int binary = 0b1010'1010;
  double fixed = 3.14159;
  double exponent = 6.022e23;
  double negExp = 1.6E-19;
  float single = 2.5f;
  double leading = .5;
  double trailing = 1.;
  double hexFloat = 0x1.8p3;
  long double ext = 1.0L;
  return decimal + separated;
}

const char* strings()
{
  const char* plain = "plain string";
  const char* escapes = "tab\t newline\n quote\" backslash\\ octal\101 hex\x41";
  const wchar_t* wide = L"wide";
  const char8_t* utf8 = u8"utf-8 \u00e9";
  const char16_t* utf16 = u"utf-16";
  const char32_t* utf32 = U"utf-32";
  const char* raw = R"(raw \n "quotes" stay)";
  const char* delimited = R"sql(SELECT ")" FROM t;)sql";
  const char* multiline = R"(first line
second line)";
  const char* continued = "one \
two";
  char c = 'a';
  char escaped = '\'';
  char nul = '\0';
  wchar_t wc = L'w';
  int multi = 'abcd';
  return plain;
}

int unclosed()
{
  const char* broken = "no closing quote
  return 0;
}

template <class T, int N = 4>
constexpr T Clamp(T value, T low, T high)
{
  if (value < low) {
    return low;
  } else if (value > high) {
    return high;
  }
  switch (N) {
  case 1:
    break;
  default:
    break;
  }
  while (value != value) {
    value = value;
  }
  return value;
}

enum class Color : uint8_t { Red, Green = 2, Blue };

union Bits {
  uint32_t word;
  uint8_t bytes[4];
};

auto lambda = [](int x) -> int { return x * 2; };

int main(int argc, char** argv)
{
  shop::detail::Inventory inventory(16);
  if (argc > 1 && argv[1][0] == '-') {
    std::printf("%s: %d\n", argv[0], argc);
  }
  int* p = nullptr;
  bool ok = true || false;
  ok = ok && !p;
  ok ^= sizeof(int) == 4;
  int a = 10 / 2 % 3, b = a << 2 >> 1;
  a += b -= 1;
  co_await nothing;
  static_assert(sizeof(long) >= 4, "long too small");
  return ok ? 0 : 1; // done
}
