// Polynomials with rational coefficients, highest power first, as the root kernels take
// them apart: leading zeros dropped, the root 0 divided out, long division and Euclid's
// algorithm; and the rounding cell of a double, the interval of the reals that round to
// it, which a root is placed in to show it as its nearest double, with the one rounding
// of a root held in a bracket. Private to the kernels; implemented in
// rational_polynomials.cpp but for its templates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kernels/exact_arithmetic.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using RationalPolynomial = std::vector<ov::Rational>;  // highest power first

// p without its leading zeros (empty for the zero polynomial).
RationalPolynomial trimmed(std::span<const ov::Rational> p);
// The multiplicity of the root 0 of p (trimmed, not zero), with p divided by that power
// of x.
std::size_t strip_zero_roots(RationalPolynomial& p);
// a / b for a b that divides a exactly (b not zero), trimmed. Charged to the thread's
// budget.
ov::ScriptResultOf<RationalPolynomial> exact_quotient(const RationalPolynomial& a, const RationalPolynomial& b);
// p (integer coefficients, not all zero) divided by the gcd of its coefficients: a
// positive multiple of p with the smallest integers.
void make_primitive(std::vector<ov::ExactInt>& p);
// a / b for integer polynomials (trimmed, b primitive) where b divides a exactly over the
// rationals: by Gauss's lemma the quotient has integer coefficients, each one exact
// division of integers. Charged as exact_quotient is.
ov::ScriptResultOf<std::vector<ov::ExactInt>> exact_integer_quotient(std::vector<ov::ExactInt> a,
                                                                      const std::vector<ov::ExactInt>& b);
// gcd(a, b), monic, by Euclid's algorithm on the rationals; [1] when they share no root,
// empty when both are zero. Charged to the thread's budget.
ov::ScriptResultOf<RationalPolynomial> polynomial_gcd(RationalPolynomial a, RationalPolynomial b);

// Long division and Euclid's algorithm, written once over an arithmetic F of
// exact_arithmetic.hpp: a field (the rationals, or residues modulo a prime, where a gcd of
// degree 0 shows cheaply that two integer polynomials share no root), or the integers,
// where each step multiplies by |b[0]| what a field divides by b[0] (pseudo-division), so
// that a remainder is a positive multiple of the one over the rationals with no fraction
// formed. Coefficients highest power first.
template <class F>
std::vector<typename F::Number> trimmed_over(std::vector<typename F::Number> p) {
  std::size_t zeros = 0;
  while (zeros < p.size() && F::is_zero(p[zeros])) ++zeros;
  p.erase(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(zeros));
  return p;
}
// The remainder of a divided by b (b trimmed, not zero), trimmed, and over a field the
// quotient's coefficients in `quotient` when asked for. Each step charges 2 deg(b) + 3, as
// the runtime's operators would on the textbook division.
template <class F>
ov::ScriptResultOf<std::vector<typename F::Number>> remainder_over(std::vector<typename F::Number> a,
                                                                  const std::vector<typename F::Number>& b,
                                                                  std::vector<typename F::Number>* quotient) {
  if (b.empty()) return ov::ScriptError::zero_division();
  a = trimmed_over<F>(std::move(a));
  if (quotient) quotient->clear();
  if (a.size() >= b.size()) OV_TRY(F::charge((a.size() - b.size() + 1) * (2 * b.size() + 1)));
  const typename F::Divisor divisor = F::divisor(b[0]);
  typename F::Number factor;
  while (a.size() >= b.size()) {
    // a[0] cancelled: a - factor b, a first scaled by the divisor's scale where F does so.
    F::set_factor(factor, a[0], divisor);
    for (std::size_t i = 0; i < b.size(); ++i) F::scale_and_subtract_product(a[i], divisor, factor, b[i]);
    for (std::size_t i = b.size(); i < a.size(); ++i) F::scale(a[i], divisor);
    a.erase(a.begin());
    if (quotient) quotient->push_back(factor);
  }
  return trimmed_over<F>(std::move(a));
}
// Euclid's algorithm on a and b: their remainders in turn, each handed to
// `on_remainder` (which may multiply it by a nonzero constant before it divides the
// next, and may keep it) until one is 0 or a constant. The last nonzero one, gcd(a, b) up
// to a constant factor; empty when both are zero.
template <class F, class OnRemainder>
ov::ScriptResultOf<std::vector<typename F::Number>> euclid_over(std::vector<typename F::Number> a,
                                                               std::vector<typename F::Number> b,
                                                               OnRemainder&& on_remainder) {
  a = trimmed_over<F>(std::move(a));
  b = trimmed_over<F>(std::move(b));
  if (b.empty()) return a;
  while (b.size() > 1) {
    std::vector<typename F::Number> r = OV_TRY(remainder_over<F>(std::move(a), b, nullptr));
    if (r.empty()) break;
    OV_TRY(on_remainder(r));
    a = std::move(b);
    b = std::move(r);
  }
  return b;
}
// gcd(a, b) up to a constant factor; empty when both are zero.
template <class F>
ov::ScriptResultOf<std::vector<typename F::Number>> gcd_over(std::vector<typename F::Number> a,
                                                            std::vector<typename F::Number> b) {
  return euclid_over<F>(std::move(a), std::move(b), [](const std::vector<typename F::Number>&) -> ov::ScriptStatus {
    return ov::Ok{};
  });
}

// The open interval (lo, hi) of the reals that round to the finite double d and are no
// tie: every real strictly inside it rounds to d, and so does neither end for certain.
struct RoundingCell {
  ov::Rational lo, hi;
};
RoundingCell rounding_cell(double d);

// The point halfway between the adjacent doubles a < b, exactly, where the cells of the
// two meet; the largest double and the infinity above it meet at 2^1024 - 2^970, where
// rounding turns to overflow (and -max and -infinity at its negative).
ov::Rational rounding_midpoint(double a, double b);

// An interval that holds a real root, lo <= root <= hi, strictly inside at an open end,
// with the doubles its ends round to.
struct RootBracket {
  ov::Rational lo, hi;
  bool lo_open = true, hi_open = true;
  double lo_double = 0.0, hi_double = 0.0;
};

// The double nearest the root held in the bracket, a tie to the even one and past the
// largest double an infinity: the bracket halved by the root's side of its middle until
// its ends round to one double, or to two adjacent ones, where the root's side of the
// point at which their cells meet decides. `side(t)` is -1, 0 or 1 as the root lies
// below, at or above the rational t; it is asked of no open end (an end the halving
// moves is one). Every halving halves the bracket, and one narrower than the least
// spacing of the doubles, 2^-1074, holds at most one point where two cells meet: so many
// halvings as the bracket's width lies binades above that spacing settle it, past which
// the bracket held no root.
template <class Side>
ov::ScriptResultOf<double> nearest_double_of_root(RootBracket bracket, Side&& side) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  RootBracket& r = bracket;
  const std::int64_t most = 1076 + (r.lo < r.hi ? std::max<std::int64_t>(0, bit_length_difference(r.hi - r.lo) + 1) : 0);
  ov::Rational middle;
  for (std::int64_t halvings = 0;; ++halvings) {
    const double a = r.lo_double, b = r.hi_double;
    if (a == b) return a;
    if (std::nextafter(a, inf) == b) {
      const ov::Rational m = rounding_midpoint(a, b);
      const int order = r.lo_open && m == r.lo ? 1 : r.hi_open && m == r.hi ? -1 : OV_TRY(side(m));
      return order < 0 ? a : order > 0 ? b : ov::rational_to_float(m);
    }
    if (halvings == most) return ov::ScriptError::other("the bracket of a root held no root");
    middle = r.lo + r.hi;
    mpq_div_2exp(middle.get_mpq_t(), middle.get_mpq_t(), 1);
    const int order = OV_TRY(side(middle));
    if (order == 0) return ov::rational_to_float(middle);
    if (order < 0) {
      r.hi = middle;
      r.hi_open = true;
      r.hi_double = ov::rational_to_float(r.hi);
    } else {
      r.lo = middle;
      r.lo_open = true;
      r.lo_double = ov::rational_to_float(r.lo);
    }
  }
}

// The sign of the integer polynomial q at the lower or upper end of the rounding cell of
// the finite double e (at its square with `squared`): from the x87 extended format, where
// the end is exact and Horner's rule on `extended` (extended_coefficients of q, made once
// by the caller) decides it, as it does but beside a root; else exactly.
ov::ScriptResultOf<int> sign_at_cell_end(std::span<const ov::ExactInt> q,
                                         const std::optional<std::vector<long double>>& extended, double e, bool upper,
                                         bool squared);

// The signs of q at the lower and upper ends of the rounding cell of the finite double e
// (at those of its square, with `squared`), by sign_at_cell_end, but where the caller knows
// one (the end a neighbouring cell shares): a change of sign across the cell proves a root
// of q inside it, and a zero an end that is a root.
struct CellSigns {
  int lower = 0, upper = 0;
  bool change() const { return lower * upper < 0; }
};
inline ov::ScriptResultOf<CellSigns> cell_signs(std::span<const ov::ExactInt> q,
                                                const std::optional<std::vector<long double>>& extended, double e,
                                                bool squared, std::optional<int> known_lower = std::nullopt,
                                                std::optional<int> known_upper = std::nullopt) {
  CellSigns signs;
  signs.lower = known_lower ? *known_lower : OV_TRY(sign_at_cell_end(q, extended, e, false, squared));
  signs.upper = known_upper ? *known_upper : OV_TRY(sign_at_cell_end(q, extended, e, true, squared));
  return signs;
}

// Whether the integer polynomial q (highest power first) has opposite signs at a and b:
// an odd number of roots lies strictly between them. Charged to the thread's budget.
ov::ScriptResultOf<bool> changes_sign(std::span<const ov::ExactInt> q, const ov::Rational& a, const ov::Rational& b);

}  // namespace la
