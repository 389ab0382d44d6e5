// Arms of the hand-offs. The modules that own the kinds Mpf, Expr and Poly add their
// calls here; until a value of such a kind can be made, no arm is needed.
#include "handoff.hpp"

#include "ov/mpf.hpp"
#include "ov/sym_value.hpp"

namespace ov::handoff {

std::optional<ScriptResult> binary(const ScriptValue& a, const ScriptValue& b, std::string_view symbol) {
  const bool mpf = a.is(Tag::Mpf) || b.is(Tag::Mpf);
  const bool complex = a.is(Tag::Complex) || b.is(Tag::Complex);
  if (mpf && !complex) return mpf_operator(a, b, symbol);
  return sym_binary_op(a, b, symbol);
}

std::optional<ScriptResult> neg(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Mpf: return ScriptResult(mpf_neg(v));
    case Tag::Expr:
    case Tag::Poly: return sym_value_neg(v);
    default: return std::nullopt;
  }
}

std::optional<ScriptResult> less_than(const ScriptValue& a, const ScriptValue& b) {
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) {
    // No order (a NaN, or an operand that does not convert) is False, never an error.
    return ScriptResult(ScriptValue::from_bool(mpf_value_cmp(a, b) == Ordering::Less));
  }
  return std::nullopt;
}

}  // namespace ov::handoff
