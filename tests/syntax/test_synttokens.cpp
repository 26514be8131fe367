// Tokens keep their rule and type as one number of the process-wide kind
// table: each field reads back what was written, writing one keeps the
// other, and equal pairs share a number.
#include "syntax/znSyntAnal.h"
#include "syntax/znSyntResults.h"
#include "syntax/znSyntTokens.h"
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace zn;

namespace {

TEST(SyntTokens, RuleAndTypeReadBackAndStayApart)
{
  TTokenRule a, b;
  TSyntToken t(3, 7, 5, &a);
  EXPECT_EQ(sizeof(TSyntToken), 12u);
  EXPECT_EQ(t.StartPos, 3);
  EXPECT_EQ(t.EndPos, 7);
  EXPECT_EQ(t.TokenType, 5);
  EXPECT_EQ(t.Rule, &a);
  t.Rule = &b;
  EXPECT_EQ(t.Rule, &b);
  EXPECT_EQ(t.TokenType, 5);
  t.TokenType = -1;
  EXPECT_EQ(t.Rule, &b);
  EXPECT_EQ(t.TokenType, -1);
  t.SetKind(nullptr, 9);
  EXPECT_EQ(t.Rule, nullptr);
  EXPECT_EQ(t.TokenType, 9);
  const TSyntToken copy = t;
  EXPECT_EQ(copy.TokenType, 9);
  EXPECT_FALSE(copy.Rule);
}

TEST(SyntTokens, EqualPairsShareOneKind)
{
  TTokenRule a;
  const TSyntToken x(0, 1, 4, &a), y(5, 9, 4, &a), z(0, 1, 2, &a), none(0, 1);
  EXPECT_EQ(x.Rule.Kind, y.Rule.Kind);
  EXPECT_NE(x.Rule.Kind, z.Rule.Kind);
  EXPECT_EQ(none.Rule.Kind, 0u);
  const uint32_t before = token_kinds::KindCount();
  for (int i = 0; i < 1000; ++i)
    EXPECT_EQ(TSyntToken(i, i + 1, 4, &a).Rule.Kind, x.Rule.Kind);
  EXPECT_EQ(token_kinds::KindCount(), before);
}

// Kinds made on other threads, past the first chunk of the table, read
// back everywhere.
TEST(SyntTokens, KindsFromManyThreads)
{
  std::vector<TTokenRule> rules(4);
  std::vector<std::vector<TSyntToken>> made(rules.size());
  std::vector<std::thread> threads;
  for (size_t r = 0; r < rules.size(); ++r)
    threads.emplace_back([&, r] {
      for (int type = 0; type < 3000; ++type)
        made[r].emplace_back(type, type + 1, type, &rules[r]);
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_GE(token_kinds::KindCount(), 12000u);
  for (size_t r = 0; r < rules.size(); ++r)
    for (int type = 0; type < 3000; ++type) {
      ASSERT_EQ(made[r][size_t(type)].Rule, &rules[r]);
      ASSERT_EQ(made[r][size_t(type)].TokenType, type);
    }
}

// The per-token reach list keeps every 16-bit value exactly, whatever its
// size, through appends and cuts, compared with a plain vector; cuts land
// before, on and after values kept in the side list.
TEST(SyntTokens, ReachListReadsBackEveryValueThroughCuts)
{
  TTokenReachList list;
  std::vector<uint16_t> plain;
  const uint16_t edges[] = {0, 1, 253, 254, 255, 256, 1000, 0xFFFE, 0xFFFF};
  std::mt19937 random(28);
  const auto check = [&] {
    ASSERT_EQ(list.Size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
      ASSERT_EQ(list.At(i), plain[i]) << "index " << i;
  };
  for (int round = 0; round < 200; ++round) {
    const int appends = int(random() % 40);
    for (int i = 0; i < appends; ++i) {
      const uint16_t v = random() % 3 == 0 ? edges[random() % std::size(edges)] : uint16_t(random() % 300);
      list.Append(v);
      plain.push_back(v);
    }
    check();
    const size_t keep = plain.empty() ? 0 : random() % (plain.size() + 1);
    list.Truncate(keep);
    plain.resize(keep);
    check();
  }
  // A longer count appends zeros, as a resize of the tokens does.
  list.Truncate(plain.size() + 3);
  plain.resize(plain.size() + 3, 0);
  check();
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
}

} // namespace
