// Integer helpers of the operators: x & 1, x >> 1, and the rules by which exact
// integers and integral doubles become Int or BigInt values.
#include <cmath>

#include "numeric.hpp"
#include "ov/ops.hpp"

namespace ov {

using namespace numeric;

ScriptResult op_bitand_one(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int: return ScriptValue::from_int(small_int(v) & 1);  // two's complement: -3 & 1 is 1
    case Tag::BigInt: return ScriptValue::from_int(mpz_odd_p(bigint_of(v).get_mpz_t()) ? 1 : 0);
    default: return unsupported_operand("&");
  }
}

ScriptResult op_rshift_one(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int: return ScriptValue::from_int(small_int(v) >> 1);  // arithmetic shift: floor(x / 2)
    case Tag::BigInt: {
      ExactInt r;
      mpz_fdiv_q_2exp(r.get_mpz_t(), bigint_of(v).get_mpz_t(), 1);
      return exact_int_to_value(std::move(r));
    }
    default: return unsupported_operand(">>");
  }
}

ScriptResult exact_int_result(ExactInt n) {
  if (exact_int_bit_length(n) > kExactIntBitCap) return integer_too_large();
  return exact_int_to_value(std::move(n));
}

ScriptValue float_to_int_value(double x) {
  // Callers pass finite integral doubles; a stray NaN or infinity saturates (NaN to 0)
  // like the runtime's other float-to-integer casts, instead of reaching GMP.
  if (std::isnan(x)) return ScriptValue::from_int(0);
  if (std::isinf(x)) return ScriptValue::from_int(x > 0 ? INT64_MAX : INT64_MIN);
  // [-2^63, 2^63) converts exactly; anything else is built from the double's own bits.
  if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) {
    return ScriptValue::from_int(static_cast<std::int64_t>(x));
  }
  ExactInt n;
  mpz_set_d(n.get_mpz_t(), x);
  return exact_int_to_value(std::move(n));
}

}  // namespace ov
