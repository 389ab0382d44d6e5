// The worst of a check's errors, each measured at its own size beyond its grant.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "procedures/steps/worst_excess.hpp"

namespace la::steps {
namespace {

TEST(WorstExcess, KeepsTheWorstRelativeErrorBeyondEachGrant) {
  WorstExcess w;
  EXPECT_EQ(w.worst(), 0.0);
  w.add(WideDouble(3.0, -1100), WideDouble(4.0, -1100), WideDouble(1.0, -1100));  // (3 - 1) / 4
  EXPECT_EQ(w.worst(), 0.5);
  w.add(WideDouble(1.0), WideDouble(1e-300), WideDouble(2.0));  // within its grant
  w.add(WideDouble(0.0), WideDouble(0.0), WideDouble(0.0));     // size 0 and exact
  EXPECT_EQ(w.worst(), 0.5);
  w.add(WideDouble(1.0, 900), WideDouble(1.0, 901), WideDouble());
  EXPECT_EQ(w.worst(), 0.5);
  w.add(WideDouble(3.0, 900), WideDouble(1.0, 901), WideDouble());
  EXPECT_EQ(w.worst(), 1.5);
}

// A NaN, once met, stays the worst: a term that overflowed never lets the check pass.
TEST(WorstExcess, ANaNSticks) {
  WorstExcess w;
  w.add(WideDouble(1.0), WideDouble(2.0), WideDouble());
  w.add(WideDouble(std::numeric_limits<double>::quiet_NaN()), WideDouble(1.0), WideDouble(1.0));
  w.add(WideDouble(4.0), WideDouble(1.0), WideDouble());
  EXPECT_TRUE(std::isnan(w.worst()));
}

}  // namespace
}  // namespace la::steps
