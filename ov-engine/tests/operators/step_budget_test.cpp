/*
 * Pins down which operators are charged against the step budget, what a charge costs and what
 * happens once the limit is passed. The budget belongs to the running thread and outlives a test,
 * so its count keeps growing; the tests therefore read step_count first and compare later counts
 * with that start. Limits are set relative to the count for the same reason.
 */
#include <gtest/gtest.h>

#include <thread>

#include "number_support.hpp"
#include "ov/ops.hpp"

namespace ov {
namespace {

using namespace testing_support;

using BinaryOp = ScriptResult (*)(const ScriptValue&, const ScriptValue&);

// Each test starts from this thread's current count and leaves the limit unlimited.
class StepBudgetTest : public ::testing::Test {
 protected:
  // Without this reset a low limit set by one test would make charged operators fail in the next
  // one on the same thread. The count is left alone.
  void TearDown() override {
    step_budget().step_limit = UINT64_MAX;
    step_budget().step_limit_hit = false;
  }
};

TEST_F(StepBudgetTest, EachChargedOperatorCostsOneStep) {
  const BinaryOp charged[] = {op_add, op_sub, op_mul, op_truediv, op_lt, op_le};
  for (BinaryOp op : charged) {
    const std::uint64_t before = step_budget().step_count;
    ASSERT_TRUE(op(I(6), I(3)).ok());
    EXPECT_EQ(step_budget().step_count, before + 1);
  }
  // A call that fails for its operands still costs its step.
  const std::uint64_t before = step_budget().step_count;
  EXPECT_FALSE(op_add(ScriptValue::none(), I(1)).ok());
  EXPECT_EQ(step_budget().step_count, before + 1);
}

TEST_F(StepBudgetTest, UnchargedOperatorsCostNothing) {
  // Built before the count is read, so nothing the construction does can disturb the comparison.
  ScriptValue xs = value_new_list({I(1)});
  const std::uint64_t before = step_budget().step_count;
  ASSERT_TRUE(op_floordiv(I(7), I(2)).ok());
  ASSERT_TRUE(op_mod(I(7), I(2)).ok());
  ASSERT_TRUE(op_neg(I(7)).ok());
  ASSERT_TRUE(op_pow(I(7), I(2)).ok());
  ASSERT_TRUE(op_iadd(xs, xs).ok());
  ASSERT_TRUE(op_contains(xs, I(1)).ok());
  ASSERT_TRUE(op_bitand_one(I(7)).ok());
  ASSERT_TRUE(op_rshift_one(I(7)).ok());
  EXPECT_EQ(step_budget().step_count, before);
}

TEST_F(StepBudgetTest, FractionWithFloatReentersAndCostsTwo) {
  const std::uint64_t before = step_budget().step_count;
  EXPECT_TRUE(Gives(op_add(Q(1, 2), F(0.25)), F(0.75)));
  // The Float case goes through op_add twice and pays each time; adding an Int to a Fraction is
  // done in the first pass, so the total rises only from 2 to 3.
  EXPECT_EQ(step_budget().step_count, before + 2);
  EXPECT_TRUE(Gives(op_add(Q(1, 2), I(1)), Q(3, 2)));
  EXPECT_EQ(step_budget().step_count, before + 3);
  // The second charge alone can pass the limit.
  step_budget().step_limit = step_budget().step_count + 1;
  EXPECT_TRUE(Fails(op_mul(Q(1, 2), F(0.25)), ErrorKind::Unsupported, "work limit"));
  EXPECT_TRUE(step_budget().step_limit_hit);
}

TEST_F(StepBudgetTest, LimitStopsChargedOperatorsOnly) {
  StepBudget& b = step_budget();
  const std::uint64_t start = b.step_count;
  b.step_limit = start + 5;
  b.step_limit_hit = false;
  const BinaryOp first_five[] = {op_add, op_sub, op_mul, op_truediv, op_lt};
  // Five calls bring the count exactly to the limit, which is still allowed; only the sixth charge
  // passes it.
  for (BinaryOp op : first_five) ASSERT_TRUE(op(F(1.5), F(2.0)).ok());
  EXPECT_FALSE(b.step_limit_hit);

  EXPECT_TRUE(Fails(op_le(I(1), I(2)), ErrorKind::Unsupported, "work limit"));
  EXPECT_TRUE(b.step_limit_hit);
  EXPECT_TRUE(Fails(op_add(I(1), I(2)), ErrorKind::Unsupported, "work limit"));
  EXPECT_TRUE(Fails(op_truediv(S("a"), I(0)), ErrorKind::Unsupported, "work limit"));  // charged before the kind checks
  // Refused calls are counted too: 5 accepted and 3 refused make 8.
  EXPECT_EQ(b.step_count, start + 8);
  EXPECT_TRUE(b.step_limit_hit);

  ScriptValue xs = value_new_list({I(1)});
  EXPECT_TRUE(Gives(op_floordiv(I(7), I(2)), I(3)));
  EXPECT_TRUE(Gives(op_mod(I(7), I(2)), I(1)));
  EXPECT_TRUE(Gives(op_neg(I(7)), I(-7)));
  EXPECT_TRUE(Gives(op_pow(I(7), I(2)), I(49)));
  EXPECT_TRUE(op_iadd(xs, xs).ok());
  // The list is extended by itself, so its one item becomes two.
  EXPECT_EQ(list_box(xs).items.size(), 2u);
  EXPECT_EQ(b.step_count, start + 8);
}

TEST_F(StepBudgetTest, ChargeStepAndGuard) {
  StepBudget& b = step_budget();
  EXPECT_EQ(b.step_limit, UINT64_MAX);  // unlimited unless a caller sets one
  {
    // Leaves room for one step. The inner guard lifts the limit for its scope and then puts this
    // one back, which is why the charge after it fails again.
    StepLimitGuard guard(b.step_count + 1);
    EXPECT_TRUE(charge_step().ok());
    EXPECT_TRUE(Fails(charge_step(), ErrorKind::Unsupported, "work limit"));
    {
      StepLimitGuard inner(UINT64_MAX);
      EXPECT_TRUE(charge_step().ok());
    }
    EXPECT_TRUE(Fails(charge_step(), ErrorKind::Unsupported, "work limit"));
  }
  EXPECT_EQ(b.step_limit, UINT64_MAX);
  EXPECT_TRUE(charge_step().ok());
  EXPECT_TRUE(b.step_limit_hit);  // the flag stays set until its owner clears it
}

TEST_F(StepBudgetTest, EachThreadHasItsOwnBudget) {
  step_budget().step_limit = step_budget().step_count;  // this thread is exhausted
  // Start values are the opposite of what is expected, so the checks fail unless the worker really
  // writes them.
  std::uint64_t other_count = 1, other_limit = 0;
  bool other_hit = true, other_ok = false;
  std::thread worker([&] {
    other_ok = op_add(I(1), I(2)).ok();
    other_count = step_budget().step_count;
    other_limit = step_budget().step_limit;
    other_hit = step_budget().step_limit_hit;
  });
  // The results are written through references, so they may be read only after the join.
  worker.join();
  EXPECT_TRUE(other_ok);
  EXPECT_EQ(other_count, 1u);
  EXPECT_EQ(other_limit, UINT64_MAX);
  EXPECT_FALSE(other_hit);
  EXPECT_FALSE(op_add(I(1), I(2)).ok());
}

}  // namespace
}  // namespace ov
