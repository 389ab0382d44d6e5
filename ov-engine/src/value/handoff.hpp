// The one place where the operators hand operands of other modules' kinds to their
// owners: arbitrary-precision floats (Mpf) and symbolic values (Expr, Poly).
//
// Every operator tests the operand tags with `is_handed_off` (a range test on the tag)
// and, only when it holds, asks the functions below. Each returns the owner's result,
// or nullopt when no owner takes the operands; the operator then goes on with its own
// rules, which end in its Type error for a kind they do not know.
#pragma once

#include <optional>
#include <string_view>

#include "ov/value.hpp"

namespace ov::handoff {

inline bool is_handed_off(Tag t) { return t >= Tag::Expr && t <= Tag::Mpf; }
inline bool either_handed_off(const ScriptValue& a, const ScriptValue& b) {
  return is_handed_off(a.tag()) || is_handed_off(b.tag());
}

// + - * / and ** ("+", "-", "*", "/", "**"): an Mpf operand with no Complex one goes to
// the arbitrary-precision float arithmetic; then an Expr or Poly operand goes to the
// symbolic operators.
std::optional<ScriptResult> binary(const ScriptValue& a, const ScriptValue& b, std::string_view symbol);

// Unary minus of an Expr, a Poly or an Mpf.
std::optional<ScriptResult> neg(const ScriptValue& v);

// a < b with an Mpf operand: Bool True when the Mpf order puts a first; False when
// there is no order (a NaN, or an operand that does not convert).
std::optional<ScriptResult> less_than(const ScriptValue& a, const ScriptValue& b);

}  // namespace ov::handoff
