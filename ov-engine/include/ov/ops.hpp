// Arithmetic and comparison operators, the step budget, and powers.
#pragma once

#include <cstdint>
#include <utility>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov {

// ---- Step budget (per thread) --------------------------------------------------------

struct StepBudget {
  std::uint64_t step_count = 0;
  std::uint64_t step_limit = UINT64_MAX;
  bool step_limit_hit = false;
};
StepBudget& step_budget();  // this thread's cells
ScriptStatus charge_step();

// Sets a step limit for its lifetime and restores the previous one afterwards.
class StepLimitGuard {
 public:
  explicit StepLimitGuard(std::uint64_t limit);
  ~StepLimitGuard();
  StepLimitGuard(const StepLimitGuard&) = delete;
  StepLimitGuard& operator=(const StepLimitGuard&) = delete;

 private:
  std::uint64_t saved_limit_;
};

// ---- Operators -----------------------------------------------------------------------

ScriptResult op_add(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_sub(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_mul(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_truediv(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_floordiv(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_mod(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_neg(const ScriptValue& v);
ScriptResult op_lt(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_le(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_iadd(ScriptValue& target, const ScriptValue& v);
ScriptResult op_contains(const ScriptValue& container, const ScriptValue& item);
ScriptResult op_bitand_one(const ScriptValue& v);
ScriptResult op_rshift_one(const ScriptValue& v);
ScriptResult op_pow(const ScriptValue& base, const ScriptValue& exponent);

ScriptResultOf<std::pair<double, double>> float_divmod(double x, double y);

// Int or BigInt, refusing results beyond 4,194,304 bits.
ScriptResult exact_int_result(ExactInt n);
// A finite integral double as Int or BigInt.
ScriptValue float_to_int_value(double x);

}  // namespace ov
