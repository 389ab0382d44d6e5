// Enclosures of exact rational values: intervals whose ends are binary floating-point
// numbers of a chosen precision (MPFR), the lower end of every operation rounded down and
// the upper end up. Sums, differences, products and quotients of enclosures enclose the
// exact results, so a loop over exact rationals can run once in enclosures instead; when
// every value in an enclosure rounds to the same double, that double is the correctly
// rounded exact result, found without forming the exact numbers (whose size grows with
// the loop). Where an enclosure is too wide to decide, the caller tries a higher precision
// and, past the last, computes exactly. The same arithmetic gives signs: where an
// enclosure does not hold 0, every value in it has one sign, so an array formed from
// coefficients that run to thousands of bits (the Routh array of roots_inside_circle) is
// formed at a few hundred, its signs certain wherever they are known.
// Implemented in src/kernels/enclosure.cpp.
#pragma once

#include <mpfr.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "la/function_ref.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"

namespace la {

// The precisions (bits of each end) a caller tries in turn before it computes
// exactly: enough for the cancellation of ordinary data at the first, and for inputs
// whose exponents span the double range at the last.
inline constexpr std::array<mpfr_prec_t, 5> kEnclosurePrecisions = {128, 512, 2048, 8192, 32768};

// How one evaluation in enclosures ended.
enum class Settling {
  kSettled,          // every result rounded
  kUnsettled,        // a result straddles a rounding boundary: more precision may do
  kUnsettledAtZero,  // a result's enclosure holds zero: it may well be an exact zero
};

// Runs evaluate(precision) at the precisions of kEnclosurePrecisions in turn until it
// settles (true). False when none does, or as soon as an unsettled result's enclosure
// holds zero and provably_nonzero() cannot show that the result is not zero:
// precision never settles an exact zero, so the caller computes exactly instead.
template <class Evaluate, class ProvablyNonzero>
bool settle_in_enclosures(Evaluate evaluate, ProvablyNonzero provably_nonzero) {
  for (mpfr_prec_t precision : kEnclosurePrecisions) {
    const Settling s = evaluate(precision);
    if (s == Settling::kSettled) return true;
    if (s == Settling::kUnsettledAtZero && !provably_nonzero()) return false;
  }
  return false;
}

class Enclosure {
 public:
  explicit Enclosure(mpfr_prec_t precision);
  ~Enclosure();
  Enclosure(Enclosure&& other) noexcept;
  Enclosure& operator=(Enclosure&& other) noexcept;
  Enclosure(const Enclosure& other);
  Enclosure& operator=(const Enclosure& other);

  mpfr_prec_t precision() const;

  void set(const ov::Rational& q);
  void set(mpz_srcptr n);
  // Each result may be one of its operands.
  void set_sum(const Enclosure& a, const Enclosure& b);
  void set_difference(const Enclosure& a, const Enclosure& b);
  void set_product(const Enclosure& a, const Enclosure& b);
  void set_multiple(const Enclosure& a, long m);  // a times the integer m
  // False (and this unchanged) when b's enclosure holds zero.
  bool set_quotient(const Enclosure& a, const Enclosure& b);
  // The enclosure of everything: what is left of a value nothing is known about.
  void set_unbounded();
  // The square root of a value that is not negative: each end's root rounded outward,
  // an end below 0 taken as 0.
  void set_sqrt(const Enclosure& a);

  // The double that every value of the enclosure rounds to (to nearest, ties to even,
  // as ov::rational_to_float rounds), or nothing when two of them round apart.
  std::optional<double> rounded() const;
  // Whether every value of the enclosure rounds to a zero (of either sign): both ends
  // lie within 2^-1075 of 0, though the enclosure may hold 0 itself.
  bool rounds_to_zero() const;
  // Whether zero lies in the enclosure: an exact zero can only be settled exactly.
  bool holds_zero() const;
  // The sign of every value in the enclosure (0 for an exact zero), or nothing where it
  // holds 0 beside other values.
  std::optional<int> sign() const;
  // The value to within 2^-bits of its size, as a wide double (the lower end), where the
  // enclosure holds no 0 and is that narrow; nothing otherwise.
  std::optional<WideDouble> narrow_value(int bits) const;

 private:
  // [lo_, hi_], both of the enclosure's precision.
  mpfr_t lo_;
  mpfr_t hi_;
};

// The operations as values, at the precision of the first operand, for code written once
// over enclosures and exact rationals; a loop that must not allocate uses the set_ forms.
// The reciprocal of an enclosure that holds zero encloses everything.
Enclosure operator+(const Enclosure& a, const Enclosure& b);
Enclosure operator-(const Enclosure& a, const Enclosure& b);
Enclosure operator*(const Enclosure& a, const Enclosure& b);
Enclosure operator*(const Enclosure& a, long m);
Enclosure reciprocal(const Enclosure& b);

// Gaussian elimination in enclosures, written once for every caller: the n rows of M
// (row by row, `width` >= n columns, the first n square) eliminated below each pivot, at
// the precision of M's entries. At step k, `pivot_row(k)` names the row brought up to k
// (k itself for none), or n where the column holds none, which stops the elimination;
// `take(k)` then sees the pivot M[k][k] in place, and stops it by returning false. An
// exact zero in the pivot's column or row is passed over, for its products change
// nothing. False where it stopped.
bool eliminate_enclosed(std::vector<Enclosure>& M, std::size_t n, std::size_t width,
                        FunctionRef<std::size_t(std::size_t)> pivot_row, FunctionRef<bool(std::size_t)> take);

}  // namespace la
