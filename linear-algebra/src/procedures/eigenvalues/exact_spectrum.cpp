// A repeated eigenvalue of "A", decided on its characteristic polynomial
// p(x) = det(x I - A) with exact rational coefficients: a multiple root by gcd(p, p').
#include "procedures/eigenvalues/exact_spectrum.hpp"

#include "la/polynomial_kernels.hpp"
#include "procedures/eigenvalues/characteristic_data.hpp"

namespace la {

using ov::Rational;
using ov::ScriptResultOf;

namespace {

// The longest coefficients the proof takes on: Sturm sequences of degree up to 20 cost
// about a tenth of a second at 2^13 bits and seconds beyond (entries near 1e300 beside
// 1e-300), while ordinary data stays below 2^11.
constexpr std::size_t kRepeatedRootBits = 1 << 13;

// Whether every coefficient's numerator and denominator together take at most `bits`.
bool coefficients_within(const std::vector<Rational>& p, std::size_t bits) {
  for (const Rational& c : p) {
    if (mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2) > bits) return false;
  }
  return true;
}

}  // namespace

ScriptResultOf<bool> has_repeated_eigenvalue(const ov::ScriptValue& A) {
  return has_repeated_eigenvalue(OV_TRY(exact_characteristic_polynomial(A)));
}

ScriptResultOf<bool> has_repeated_eigenvalue(const std::vector<Rational>& p) {
  if (!coefficients_within(p, kRepeatedRootBits)) return false;
  const SturmSequence roots = OV_TRY(SturmSequence::of(p));
  return roots.repeated_part().size() > 1;
}

}  // namespace la
