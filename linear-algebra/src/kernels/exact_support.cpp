#include "kernels/exact_support.hpp"

#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la {

ov::ScriptStatus charge_steps(std::size_t n) {
  ov::StepBudget& b = ov::step_budget();
  if (b.step_count <= b.step_limit && b.step_limit - b.step_count >= n) {
    b.step_count += n;  // all n fit under the limit: the same as n single charges
    return ov::Ok{};
  }
  for (std::size_t i = 0; i < n; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

ScriptResult item_at(const ScriptValue& seq, std::int64_t index) {
  return ov::value_get_item(seq, ScriptValue::from_int(index));
}

}  // namespace la
