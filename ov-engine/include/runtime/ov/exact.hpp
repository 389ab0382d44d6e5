// Exact integers and rationals (GMP), and the exact conversions between them,
// doubles and script values.
// Implemented in src/value/value.cpp.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "ov/value.hpp"

namespace ov {

using ExactInt = mpz_class;
using Rational = mpq_class;  // kept canonical: lowest terms, positive denominator

ExactInt exact_int_from_i64(std::int64_t i);
std::optional<std::int64_t> exact_int_to_i64(const ExactInt& n);
// Bit length of the magnitude: 0 for zero.
std::uint64_t exact_int_bit_length(const ExactInt& n);

// An Int when the integer fits the signed 64-bit range, otherwise a BigInt.
ScriptValue exact_int_to_value(ExactInt n);
// A Fraction holding r (normalised by the caller or here).
ScriptValue new_fraction_value(Rational r);

// The double nearest to r, ties to even, subnormals included; never fails
// (beyond the double range it is an infinity).
double rational_to_float(const Rational& r);
// The same for the quotient n / d of two integers, d positive, whether or not they
// share a factor: exact loops that keep integer numerators over one denominator round
// each result once without reducing it first.
double quotient_to_float(const ExactInt& n, const ExactInt& d);
// The nearest double to an integer; Overflow when that would be infinite.
ScriptResultOf<double> exact_int_to_float(const ExactInt& n);
// The exact value of a double in lowest terms.
ScriptResultOf<Rational> float_to_rational(double x);

// n/1 for Bool, Int, BigInt; a copy of a Fraction; nothing for any other kind.
std::optional<Rational> value_to_rational(const ScriptValue& v);

}  // namespace ov
