// Square roots of exact numbers, rounded to doubles.
#pragma once

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The square root of an exact q >= 0, correctly rounded to a double (rounded once, so
// without the underflow or overflow of float(q) and without its second rounding): a
// length of tiny or huge entries keeps its digits. NaN for q < 0.
double sqrt_of_rational(const ov::Rational& q);
// The same for q = n / d, d > 0, taken as it stands: no gcd is needed.
double sqrt_of_quotient(const ov::ExactInt& n, const ov::ExactInt& d);
// The same for an Int, BigInt or Fraction value as a Float; any other value goes to
// math.sqrt.
ov::ScriptResult compute_exact_sqrt(const ov::ScriptValue& x);
// sqrt(float(q)) for an exact q >= 0 whose double is normal: the digits of an output
// rounded through the double (at most an ulp from the root rounded once). Where float(q) would underflow or overflow, which the root need not, the root
// of q itself rounded once (sqrt_of_rational).
double sqrt_through_float(const ov::Rational& q);
// The same for an Int, BigInt or Fraction value as a Float; any other value goes to
// math.sqrt.
ov::ScriptResult compute_sqrt_through_float(const ov::ScriptValue& x);

}  // namespace la
