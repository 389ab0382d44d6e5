// Arithmetic and comparison operators, the step budget, and powers.
// Implemented in src/operators/.
#pragma once

#include <cstdint>
#include <utility>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov {

// ---- Step budget (per thread) --------------------------------------------------------

// The work counter of this thread. + - * / < <= each charge one step before looking at
// their operands; past `step_limit` they fail with Unsupported "work limit" and set
// `step_limit_hit`. Nothing resets `step_count`.
struct StepBudget {
  std::uint64_t step_count = 0;
  std::uint64_t step_limit = UINT64_MAX;  // no limit
  bool step_limit_hit = false;
};

namespace detail {
// Constant-initialised POD: reaching it is a plain thread-pointer access, with no
// first-use guard, so a charge costs an increment and a comparison.
inline thread_local StepBudget step_budget_cells;
// Unsupported "work limit"; out of line so that the charge stays small.
[[gnu::cold]] ScriptError work_limit_error();
}  // namespace detail

// This thread's cells (the figure sampler and the compute bridge read and set them).
inline StepBudget& step_budget() { return detail::step_budget_cells; }

// One charge: true when the new count passed the limit (the flag is then set).
inline bool charge_step_fails() {
  StepBudget& b = detail::step_budget_cells;
  if (++b.step_count > b.step_limit) [[unlikely]] {
    b.step_limit_hit = true;
    return true;
  }
  return false;
}

inline ScriptStatus charge_step() {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  return Ok{};
}

// Sets this thread's step limit for its lifetime and restores the previous one afterwards.
class StepLimitGuard {
 public:
  explicit StepLimitGuard(std::uint64_t limit) : saved_limit_(step_budget().step_limit) {
    step_budget().step_limit = limit;
  }
  ~StepLimitGuard() { step_budget().step_limit = saved_limit_; }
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

// Floor quotient and remainder (sign of y) of two doubles; ZeroDivision for a zero y.
ScriptResultOf<std::pair<double, double>> float_divmod(double x, double y);

// ---- Powers --------------------------------------------------------------------------

// Largest bit length of an exact integer result that the runtime builds.
inline constexpr std::uint64_t kExactIntBitCap = 4194304;  // 2^22

// base ** e exactly; refused unless (bit length of |base| - 1) * e <= kExactIntBitCap,
// which is checked before anything is allocated.
ScriptResult exact_int_pow(const ExactInt& base, std::uint64_t e);
// a ** b of doubles: a Float, a Complex for a negative base with a fractional exponent,
// ZeroDivision, or Overflow.
ScriptResult float_pow(double a, double b);
// (a + bj) ** (c + dj): ZeroDivision or Overflow on failure.
ScriptResultOf<Complex> complex_pow(Complex base, Complex exponent);
// (a + bi)(c + di) written out so that the bits match the operators', whatever a compiler
// would make of complex arithmetic: (c·a − d·b, c·b + d·a).
inline Complex complex_mul(Complex l, Complex r) { return {r.re * l.re - r.im * l.im, r.re * l.im + r.im * l.re}; }
// The operators' scaled quotient; false for a zero divisor.
bool complex_div(Complex l, Complex r, Complex* out);

// ---- Integer results -----------------------------------------------------------------

// Int or BigInt, refusing results beyond kExactIntBitCap bits.
ScriptResult exact_int_result(ExactInt n);
// A finite integral double as Int or BigInt.
ScriptValue float_to_int_value(double x);

}  // namespace ov
