// The runtime operations the procedures are written in: each one is the operation it
// names (so it charges the step budget as that operation does), applied to the shapes
// the procedures handle.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "la/float_kernels.hpp"
#include "ov/value.hpp"

namespace la::steps {

using ov::ScriptError;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// The procedure's refusal: a Value error whose text the user reads.
ScriptError refuse(std::string_view clause);

// The items of a List or Tuple; a Type error for anything else.
ov::ScriptResultOf<const ValueVec*> items(const ScriptValue& seq);
// len() of a List or Tuple.
ov::ScriptResultOf<std::int64_t> length(const ScriptValue& seq);
// seq[i] with 0 <= i; an Index error past the end.
ScriptResult item(const ScriptValue& seq, std::size_t i);

// Fraction(0), the start of every exact sum.
ScriptValue exact_zero();
// The sum of the terms in order, from `start`, through the runtime's +. A sum of
// Fractions from an Int or a Fraction is formed over one common denominator and
// reduced once, with the same result and charge.
ScriptResult sum_from(ScriptValue start, const ValueVec& terms);
// The exact sum, from Fraction(0), of a_i * b_i over the pairs of zip(a, b): for
// Fractions an integer dot product over the two lists' common denominators.
ScriptResult exact_dot(const ValueVec& a, const ValueVec& b);

// float(x), abs(x), max(...) and max(list) of the runtime.
ScriptResult to_float(const ScriptValue& x);
ScriptResult abs_of(const ScriptValue& x);
ScriptResult max_of(std::initializer_list<ScriptValue> values);
ScriptResult max_of_list(ValueVec values);

// |reported - expected| / max(1.0, scale): the error of one recomputed number.
ScriptResult scaled_error(const ScriptValue& reported, const ScriptValue& expected, const ScriptValue& scale);
// The larger of two errors, a NaN the larger of any pair (float_kernels.hpp).
using la::worse;

ScriptValue flt(double x);
ScriptValue integer(std::int64_t i);

}  // namespace la::steps
