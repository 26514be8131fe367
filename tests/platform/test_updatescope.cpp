#include "platform/znUpdateScope.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace zn {
namespace {

// A target that counts its brackets and can be told to fail when one ends.
struct TCounted
{
  int Count = 0;
  int Ended = 0;
  bool FailOnEnd = false;
  bool LastUpdateView = true;
  void BeginUpdate() { ++Count; }
  void EndUpdate()
  {
    --Count;
    ++Ended;
    if (FailOnEnd)
      throw std::runtime_error("end failed");
  }
};

struct TView : TCounted
{
  void EndUpdate(bool updateView = true)
  {
    LastUpdateView = updateView;
    TCounted::EndUpdate();
  }
};

TEST(UpdateScope, EndsOnEveryWayOutAndOnlyOnce)
{
  TCounted t;
  {
    TUpdateScope outer(t);
    TUpdateScope inner(t);
    EXPECT_EQ(t.Count, 2);
    inner.End();
    EXPECT_EQ(t.Count, 1) << "an early end";
  }
  EXPECT_EQ(t.Count, 0);
  EXPECT_EQ(t.Ended, 2) << "the scope that ended early did not end again";

  EXPECT_THROW(
      {
        TUpdateScope scope(t);
        throw std::logic_error("the block failed");
      },
      std::logic_error);
  EXPECT_EQ(t.Count, 0) << "an error leaves nothing in an update";
}

TEST(UpdateScope, AnErrorOfTheEndIsReportedUnlessAnotherIsOnItsWay)
{
  TCounted t;
  t.FailOnEnd = true;
  // Nothing else failed: the end's own error comes out.
  EXPECT_THROW({ TUpdateScope scope(t); }, std::runtime_error);
  // The block failed first: its error is the one that comes out.
  try {
    TUpdateScope scope(t);
    throw std::logic_error("the block failed");
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "the block failed");
  }
  EXPECT_EQ(t.Count, 0);
}

TEST(UpdateScope, PassesTheRepaintChoiceToTargetsThatTakeIt)
{
  TView v;
  { TUpdateScope scope(v, false); }
  EXPECT_FALSE(v.LastUpdateView);
  { TUpdateScope scope(v); }
  EXPECT_TRUE(v.LastUpdateView);
}

} // namespace
} // namespace zn
