// The greatest common divisor of two integer polynomials from their images modulo word
// primes. Euclid's algorithm over the rationals (or the integers) lets the coefficients of
// its remainders grow far past those of the gcd, so that polynomials whose roots lie many
// binades apart (a matrix mixing entries at 1 with entries near 1e-300) cost seconds;
// modulo a prime every coefficient is one word, and the gcd's own integers are put
// together by the Chinese remainder theorem, as many primes as they take.
// Private to the kernels; implemented in modular_gcd.cpp.
#pragma once

#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// gcd(a, b) of integer polynomials (highest power first, not both zero) as the primitive
// integer polynomial with a positive leading coefficient: [1] where they share no root.
// Each prime not dividing either leading coefficient gives an image whose degree is at
// least the gcd's; the images of the least degree seen are joined until one more prime
// leaves the joint unchanged, and that candidate is the gcd once it divides a and b
// exactly (a common divisor of no less degree than the gcd is the gcd). Charged to the
// thread's budget.
ov::ScriptResultOf<std::vector<ov::ExactInt>> integer_polynomial_gcd(std::span<const ov::ExactInt> a,
                                                                     std::span<const ov::ExactInt> b);

}  // namespace la
