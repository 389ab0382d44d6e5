// The small steps that the vector procedures are written in: each one is the runtime
// operation it names (so it charges the step budget as that operation does), applied
// to the shapes these procedures handle.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/exact.hpp"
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
// Products a_i * b_i over the pairs of zip(a, b).
ov::ScriptResultOf<ValueVec> pairwise_products(const ValueVec& a, const ValueVec& b);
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

ScriptValue flt(double x);
ScriptValue integer(std::int64_t i);

// A new Dict from output symbol to value, in the order given.
ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs);

// ---- Numbers at unit size ----------------------------------------------------------------
//
// The exact paths read a Float as the value of its shortest decimal text. A subnormal
// double holds only the few digits its spacing leaves (the 9.876e-321 typed is stored as
// 1999 * 2^-1074, about 9.876372e-321), so where a float method or a check meets one it
// takes the decimal instead, scaled by a power of two into the normal range where every
// digit fits. Any other double scales exactly wherever the result stays normal, so data
// of ordinary size keeps its digits.

// q times 2^k, exactly.
ov::Rational times_power_of_two(ov::Rational q, long k);
// x times 2^-exponent, rounded once; a subnormal x counts as its shortest decimal.
double decimal_times_power_of_two(double x, int exponent);
// Whether any entry is nonzero and below the normal range.
bool has_subnormal(std::span<const double> x);
// Each entry replaced by decimal_times_power_of_two(x_i, e), e = unit_scale_exponent(x),
// so that the largest lies in [1, 2); returns e.
int decimals_to_unit_size(std::span<double> x);

// The numbers of a List of numbers or of a List of rows, row by row, brought to unit
// size (decimals_to_unit_size): x = values times 2^exponent.
struct UnitSized {
  std::vector<double> values;
  int exponent = 0;
};
ov::ScriptResultOf<UnitSized> decimals_at_unit_size(const ScriptValue& x);

// A reported number as a check measures it at unit size, where it stands divided by
// 2^exponent beside the check's own `reference`. A number reported below the normal
// range holds only the digits a subnormal can: within one subnormal spacing of the
// reference scaled back (as close as its rounding allows) it is taken as the reference
// itself, so that a result correctly rounded into that range is not failed for the
// digits it cannot have.
double reported_at_unit_size(double reported, double reference, int exponent);

// x as a double with unbounded exponent, a subnormal x counted as its shortest decimal.
WideDouble decimal_as_wide(double x);
// The numbers of a List of numbers or of a List of rows, row by row, so.
ov::ScriptResultOf<std::vector<WideDouble>> decimals_as_wide(const ScriptValue& x);

}  // namespace la::steps
