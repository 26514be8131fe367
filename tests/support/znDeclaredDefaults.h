#pragma once
// Checks that a freshly made object holds the defaults its class declares,
// and that every declared default can be read: a property whose default
// is wrong or unreadable would be written to every stream, or dropped from
// it, without anyone noticing.
#include "platform/znComponentStream.h"
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zn::testing {

inline std::vector<std::string> DefaultMismatches(QObject& fresh)
{
  std::vector<std::string> out;
  for (const QString& line : DeclaredDefaultMismatches(fresh))
    out.push_back(line.toStdString());
  return out;
}

// One row of a table: a class name and a way to make a fresh object.
struct TFreshObject
{
  const char* Name;
  std::unique_ptr<QObject> (*Make)();
};

inline void PrintTo(const TFreshObject& row, std::ostream* os) { *os << row.Name; }

template <class T>
std::unique_ptr<QObject> MakeFresh() { return std::make_unique<T>(); }

} // namespace zn::testing

// Defines the test of one layer's table of classes (an array of
// TFreshObject): every fresh object holds its declared defaults.
#define ZN_DECLARED_DEFAULTS_TEST(Suite, table)                                              \
  class Suite : public ::testing::TestWithParam<::zn::testing::TFreshObject> {};              \
  TEST_P(Suite, FreshObjectsHoldTheirDeclaredDefaults)                                       \
  {                                                                                           \
    const std::unique_ptr<QObject> fresh = GetParam().Make();                                \
    EXPECT_EQ(::zn::testing::DefaultMismatches(*fresh), std::vector<std::string>());         \
  }                                                                                           \
  INSTANTIATE_TEST_SUITE_P(Classes, Suite, ::testing::ValuesIn(table),                       \
                           [](const auto& info) { return std::string(info.param.Name); })
