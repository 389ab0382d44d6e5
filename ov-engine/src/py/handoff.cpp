// Arms of the hand-offs. The modules that own the kinds Mpf, Expr and Poly add their
// calls here; until a value of such a kind can be made, no arm is needed.
#include "py/handoff.hpp"

namespace ov::handoff {

std::optional<ScriptResult> binary(const ScriptValue& a, const ScriptValue& b, std::string_view symbol) {
  const bool mpf = a.is(Tag::Mpf) || b.is(Tag::Mpf);
  const bool complex = a.is(Tag::Complex) || b.is(Tag::Complex);
  if (mpf && !complex) {
    // Arbitrary-precision float arithmetic: mpf_operator(a, b, symbol).
  }
  const bool symbolic = a.is(Tag::Expr) || a.is(Tag::Poly) || b.is(Tag::Expr) || b.is(Tag::Poly);
  if (symbolic) {
    // Symbolic operators: sym_binary_op(a, b, symbol).
  }
  (void)symbol;
  return std::nullopt;
}

std::optional<ScriptResult> neg(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Expr:  // sym_neg
    case Tag::Poly:  // poly_neg
    case Tag::Mpf:   // exact negation, then mpf_result
    default: return std::nullopt;
  }
}

std::optional<ScriptResult> less_than(const ScriptValue& a, const ScriptValue& b) {
  if (a.is(Tag::Mpf) || b.is(Tag::Mpf)) {
    // mpf_value_cmp(a, b): True exactly when it orders a first; no order gives False.
  }
  return std::nullopt;
}

}  // namespace ov::handoff
