// Pieces shared by the kernels: charging steps in bulk, and the few runtime operations
// on sequences they need.
#pragma once

#include <cstdint>

#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "ov/value.hpp"

namespace la {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// Charges n steps: at once when all fit under the limit, else one at a time up to the
// first that fails, so the count and the flag end as n single charges would leave them.
ov::ScriptStatus charge_steps(std::size_t n);

// max(a, b) of doubles as the runtime's max() takes it: one comparison, charged, the
// first kept unless it is less than the second (so a NaN never replaces a choice).
inline ov::ScriptResultOf<double> runtime_max(double a, double b) {
  OV_TRY(ov::charge_step());
  return a < b ? b : a;
}

// x[i] for an integer index, through the runtime's subscription.
ScriptResult item_at(const ScriptValue& seq, std::int64_t index);

}  // namespace la
