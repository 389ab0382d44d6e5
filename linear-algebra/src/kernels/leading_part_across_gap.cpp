// The leading part of a matrix across a wide gap between the eigenvalues of its Gram
// matrix, from exact rationals with proved bounds.
#include "kernels/leading_part_across_gap.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "kernels/orthogonal_factor.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/symmetric_root.hpp"
#include "ov/double_range.hpp"

namespace la {

using ov::ExactInt;

namespace {

// ---- The filter ---------------------------------------------------------------------------
//
// Where the eigenvalues of G = A^T A below c (the tail) lie far below those above it,
// A_k = A - T, T = A Q with Q the projector onto the tail, lies close to the exact
// rational A - T_e, T_e = e^m A (G^m + e^m I)^-1 for a point e between them. On a
// singular triplet (s, u, v) of A, T_e has s e^m / (s^2m + e^m) where T has s in the tail
// and 0 above it, so that T_e - T has singular values s^(2m+1) / (s^2m + e^m) <=
// s^(2m+1) / e^m in the tail and s e^m / (s^2m + e^m) <= e^m / s^(2m-1) above it: every
// entry of A - T_e lies within the larger of those of A_k's. With the tail at most t and
// the values above it at least S, at e^m = t^(m+1/2) S^(m-1/2) both are t (t / S)^(m-1/2),
// far below t where the gap is wide, and the further the higher the order m.
//
// The exponents of e^m and of that bound, from what is known of the eigenvalues (t^2 <=
// 2^below, S^2 > 2^above), each rounded so that the bound holds.
long floor_quotient(long x, long d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }
long ceil_half(long x) { return -floor_quotient(-x, 2); }
struct FilterExponents {
  long e = 0, bound = 0;
};
FilterExponents filter_exponents(long below, long above, long m) {
  FilterExponents f;
  f.e = floor_quotient((2 * m + 1) * below + (2 * m - 1) * above, 4);
  f.bound = std::max(ceil_half((2 * m + 1) * below - 2 * f.e), ceil_half(2 * f.e - (2 * m - 1) * above));
  return f;
}
// The filter is tried where its first order's bound lies below 2^-kFilterFirstBound, past
// the rounding of every number the doubles hold but those within as little of a tie, and
// higher orders where S / t > 2^kFilterGain: each order then lowers its bound by that
// many binades, so that a few settle every entry and tell 0s from values as small as
// the tries at precisions would. Across a narrower gap the orders gain too little on
// each other, and the tries tell a 0 for less work.
constexpr long kFilterFirstBound = 1100;
constexpr long kFilterGain = 512;
// The orders go on, each where the last left an entry unsettled or a 0 untold, as long as
// the next one's bound lies above 2^-kLowestFilterBound (as far as the tries at
// precisions go, kLargestSettlePrecision bits below the double range, where an entry
// left unsettled is one that no answer of kLargestSettlePrecision bits settles) and its
// work, foreseen from the last one's (the integers of G^m grow m-fold, and the
// elimination's work as their length to the power 2.5), fits in a quarter of what the
// answer has left.
constexpr long kLowestFilterBound = kLargestSettlePrecision - ov::kHalfSubnormalExponent;

// x = n / d (d > 0) settled in a ball of radius 2^bound: the double every value in it
// rounds to, or nothing; `nonzero` where that double is 0 and the ball leaves 0 out.
// Where nothing, `held` is raised to the bits of its own size that the ball holds (the
// point where rounding changes that it holds lies about as far from 0 as x).
std::optional<double> settled_in_ball(const ExactInt& n, const ExactInt& d, long bound, bool& nonzero, double& held) {
  const double x = nearest_double(n, d, nullptr);
  if (!std::isfinite(x)) return std::nullopt;
  // num / den > 2^bound, for an end's distance num / den.
  ExactInt scaled;
  const auto beyond = [&](const ExactInt& num, const ExactInt& den) {
    if (bound < 0) {
      mpz_mul_2exp(scaled.get_mpz_t(), num.get_mpz_t(), static_cast<mp_bitcnt_t>(-bound));
      return scaled > den;
    }
    mpz_mul_2exp(scaled.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(bound));
    return num > scaled;
  };
  // x - p / q = (n q - p d) / (d q) from each end p / q of the cell, strictly inside it.
  const RoundingCell cell = rounding_cell(x);
  if (!beyond(ExactInt(n * cell.lo.get_den() - cell.lo.get_num() * d), ExactInt(d * cell.lo.get_den())) ||
      !beyond(ExactInt(cell.hi.get_num() * d - n * cell.hi.get_den()), ExactInt(d * cell.hi.get_den()))) {
    // The ball, of radius 2^bound about n / d, holds a point where rounding changes.
    held = std::max(held, bits_a_ball_holds(x == 0.0 ? std::nullopt : std::optional<long>(std::ilogb(x)), bound));
    return std::nullopt;
  }
  nonzero = x == 0.0 && beyond(ExactInt(abs(n)), d);
  return x + 0.0;
}

// Each entry (i, j) of a block's columns (`rows` x `cols`) but those `decided` elsewhere,
// settled in a ball of radius 2^bound about num / den, num as `numerator(i, j, num)`
// writes it.
template <class Numerator>
GapColumns settled_columns(std::size_t rows, std::size_t cols, const ExactInt& den, long bound,
                           const std::vector<bool>& decided, Numerator numerator) {
  GapColumns found;
  NearestLeadingPart part{DoubleMatrix(rows, cols)};
  bool settled = true;
  ExactInt num;
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      if (decided[i * cols + j]) continue;
      numerator(i, j, num);
      bool nonzero = false;
      const std::optional<double> x = settled_in_ball(num, den, bound, nonzero, found.held);
      if (!x) {
        settled = false;
        continue;
      }
      part.Ak(i, j) = *x;
      part.rounded_to_zero = part.rounded_to_zero || nonzero;
      found.zero_undecided = found.zero_undecided || (*x == 0.0 && !nonzero);
    }
  }
  found.zero_undecided = found.zero_undecided && !part.rounded_to_zero;
  if (settled) found.part = std::move(part);
  return found;
}

// The columns of A_k that a block of G on both sides of c gives, from A's columns N of
// the block (integers over the denominator D), each entry settled from A - T_e at the
// order m; entries `decided` elsewhere are left alone.
ov::ScriptResultOf<GapColumns> filtered_columns(const ScaledMatrix& N, const ExactInt& D, const FilterExponents& f,
                                                long m, const std::vector<bool>& decided) {
  const std::size_t rows = N.rows, b = N.cols;
  // T_e = e^m D^(2m-1) N M^-1 for M = (N^T N)^m + e^m D^2m I. Where e^m <= 1, T_e =
  // D^(2m-1) N M^-1 for M = (N^T N)^m / e^m + D^2m I instead: M is a matrix of integers.
  OV_TRY(charge_steps((2 * rows + 2 * static_cast<std::size_t>(m - 1) * b) * b * b));
  if (answer_work_open())
    charge_work(work_of_steps(2 * rows * b * b, longest_bits(N.nums)) +
                    work_of_steps(2 * static_cast<std::size_t>(m - 1) * b * b * b, m * 2 * longest_bits(N.nums)),
                2 * rows * b * b);
  const ScaledMatrix gram = multiply_scaled(scaled_transpose(N), N);
  ScaledMatrix M = gram;
  for (long k = 1; k < m; ++k) M = multiply_scaled(M, gram);
  ExactInt Dm = 1;
  for (long k = 0; k < m; ++k) Dm *= D * D;
  ExactInt shift;
  mpz_mul_2exp(shift.get_mpz_t(), Dm.get_mpz_t(), static_cast<mp_bitcnt_t>(std::max(f.e, 0L)));
  for (ExactInt& x : M.nums) mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), static_cast<mp_bitcnt_t>(std::max(-f.e, 0L)));
  for (std::size_t i = 0; i < b; ++i) M.at(i, i) += shift;
  // The elimination's integers grow to b times the length of M's.
  const ScaledMatrix X = OV_TRY(counted_stage([&] { return static_cast<double>(b) * longest_bits(M.nums); },
                                              [&] { return solve_exact_scaled(M, scaled_transpose(N)); }));
  // Entry (i, j) of A - T_e: (N_ij X.den - 2^max(e, 0) D^2m X_ji) / (D X.den), each a few
  // products of X's long integers with shorter ones.
  const ExactInt den = D * X.den;
  ExactInt term;
  return counted_stage([&] { return longest_bits(X.nums); }, [&]() -> ov::ScriptResultOf<GapColumns> {
    OV_TRY(charge_steps(8 * rows * b));
    return settled_columns(rows, b, den, f.bound, decided, [&](std::size_t i, std::size_t j, ExactInt& num) {
      term = Dm * X.at(j, i);
      mpz_mul_2exp(term.get_mpz_t(), term.get_mpz_t(), static_cast<mp_bitcnt_t>(std::max(f.e, 0L)));
      num = N.at(i, j) * X.den - term;
    });
  }, StepCost::kLongByShort);
}

// Keeps what an order found: its answer where it settled every entry, and what it held of
// the entries it left.
void keep_order(GapColumns& kept, GapColumns found, bool told) {
  kept.held = std::max(kept.held, found.held);
  if (!found.part) return;
  kept.zero_undecided = found.zero_undecided && !told && !shows_below_range(found.part->Ak);
  kept.part = std::move(found.part);
}

// ---- One singular value below the gap -------------------------------------------------------
//
// Where the block holds one eigenvalue of G below c, the tail of A is one singular triplet
// (s, u, v) and A_k = A - s u v^T: the triplet is the leading one of the pseudo-inverse
// B = G^-1 A^T (A^-1 for a square A), whose powers bring it out far faster than the
// filter's orders, for products alone. B^T = U S^-1 V^T and B B^T = G^-1, so that
// B^T G^-(p-1) = U S^(1-2p) V^T; divided by tr(G^-p), the sum of the s_i^-2p, it holds
// s (1 - d) on the tail's triplet, d = sum over the others of (s / s_i)^2p <= (b - 1) r^2p
// for r = s / (the least singular value above c), and s_i^(1-2p) / tr(G^-p) <=
// s r^(2p-1) on each other one. Every entry of A - T_p then lies within s r^(2p-1) of
// A_k's, where (b - 1) r <= 1: within 2^(below / 2 + (2p - 1) (below - above) / 2) for
// s^2 <= 2^below and r^2 < 2^(below - above), taken where r^2 < 2^-kOneValueApart (a
// block has ten columns at most). The orders p - 1 = 0, 1, 2, 4, 8, ... are taken, each
// from the last by one product with the power of G^-1 it reached and one squaring of that
// power: the bound falls by r^2 for each power of G^-1 at the work of a few products, up
// to the power kOneValuePowers.
constexpr long kOneValueApart = 8;
constexpr long kOneValuePowers = 1024;
long one_value_bound(long below, long above, long p) { return ceil_half(below + (2 * p - 1) * (below - above)); }

// P P for a symmetric P of integers: its upper triangle summed, its lower one mirrored.
void square_symmetric(const ScaledMatrix& P, ScaledMatrix& out) {
  const std::size_t n = P.rows;
  out.rows = out.cols = n;
  out.nums.resize(n * n);
  out.den = P.den * P.den;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      ExactInt& x = out.at(i, j);
      mpz_set_ui(x.get_mpz_t(), 0);
      for (std::size_t l = 0; l < n; ++l) mpz_addmul(x.get_mpz_t(), P.at(i, l).get_mpz_t(), P.at(l, j).get_mpz_t());
      if (j > i) out.at(j, i) = x;
    }
  }
}

}  // namespace

bool across_gap_first(const EigenvaluesApart& apart, mpfr_prec_t tries_start, bool one_value) {
  // Elsewhere the filter's integers, some thousands of bits long and growing through the
  // elimination, mostly cost more than the tries, and it is left for where they fail.
  constexpr mpfr_prec_t kFilterPrecision = 4096;
  if (!apart.below) return true;
  const long first = one_value ? one_value_bound(*apart.below, apart.above, 1)
                               : filter_exponents(*apart.below, apart.above, 1).bound;
  return first <= -kFilterFirstBound && tries_start >= kFilterPrecision;
}

bool apart_for_one_value(const EigenvaluesApart& apart) {
  return apart.below && apart.above - *apart.below >= kOneValueApart;
}

bool shows_below_range(const DoubleMatrix& M) { return has_subnormal(M.entries); }

ov::ScriptResultOf<GapColumns> leading_part_across_gap(const ScaledMatrix& N, const ExactInt& D,
                                                       const EigenvaluesApart& apart, bool told, long first_order,
                                                       long last_order, const std::vector<bool>& decided) {
  GapColumns kept;
  if (!apart.below) {
    // The tail is 0: A_k is A.
    NearestLeadingPart part{DoubleMatrix(N.rows, N.cols)};
    nearest_doubles(N.nums, D, part.Ak.entries, &part.rounded_to_zero);
    for (double& x : part.Ak.entries) x += 0.0;
    kept.part = std::move(part);
    return kept;
  }
  // A gap too narrow for the orders to gain on each other takes the first alone.
  const FilterExponents first = filter_exponents(*apart.below, apart.above, 1);
  const bool wide = first.bound - filter_exponents(*apart.below, apart.above, 2).bound >= kFilterGain;
  if (!wide && first.bound > -kFilterFirstBound) return kept;
  for (long m = first_order; m <= (wide ? last_order : 1); ++m) {
    const FilterExponents f = filter_exponents(*apart.below, apart.above, m);
    if (m > 1 && f.bound < -kLowestFilterBound) break;
    const double left = answer_work_left();
    keep_order(kept, OV_TRY(filtered_columns(N, D, f, m, decided)), told);
    const double spent = left - answer_work_left();
    if (kept.part && !kept.zero_undecided) break;
    const double ratio = static_cast<double>(m + 1) / static_cast<double>(m);
    if (std::isfinite(left) && spent * std::pow(ratio, 2.5) > answer_work_left() / 4) break;
  }
  return kept;
}

ov::ScriptResultOf<GapColumns> leading_part_beside_one_value(const ScaledMatrix& N, const ExactInt& D,
                                                             const EigenvaluesApart& apart, bool told,
                                                             const std::vector<bool>& decided) {
  GapColumns kept;
  if (!apart.below) return kept;
  const long below = *apart.below, above = apart.above;
  const std::size_t rows = N.rows, b = N.cols;
  if (!apart_for_one_value(apart) || one_value_bound(below, above, 1) > -kFilterFirstBound) return kept;
  // Bt = (den / D) B^T and Gi = a positive multiple of G^-1, in integers: for a square N,
  // N^-1 = X / den and B = D X / den, so Bt = X^T and Gi = X X^T; else, for
  // (N^T N)^-1 = X / den, B^T = A G^-1 = D N X / den, so Bt = N X and Gi = X.
  const bool square = rows == b;
  OV_TRY(charge_steps(2 * rows * b * b));
  if (answer_work_open()) charge_work(work_of_steps(2 * rows * b * b, longest_bits(N.nums)), 2 * rows * b * b);
  const ScaledMatrix inverted = square ? N : multiply_scaled(scaled_transpose(N), N);
  ov::ScriptResultOf<ScaledMatrix> solved = exact_inverse(inverted);
  // A singular N has its one value below c at 0, where the caller keeps A's own columns.
  if (!solved.ok() && solved.error().kind() == ov::ErrorKind::Value) return kept;
  const ScaledMatrix X = OV_TRY(std::move(solved));
  const ExactInt& den = X.den;
  ScaledMatrix Bt = square ? scaled_transpose(X) : multiply_scaled(N, ScaledMatrix{b, b, X.nums, 1});
  Bt.den = 1;
  ScaledMatrix Gi = square ? multiply_scaled(X, scaled_transpose(X)) : ScaledMatrix{b, b, X.nums, 1};
  Gi.den = 1;
  // W = Bt Gi^e, from the last W times P = Gi^(e/2).
  ScaledMatrix W = Bt, P, next;
  ExactInt c, dnm;
  for (long e = 0;; e = e == 0 ? 1 : 2 * e) {
    const long bound = one_value_bound(below, above, e + 1);
    // c = (den / D)^2 tr(G^-(e+1)) in W's units, the sum of the entries of W times those
    // of Bt: T_(e+1) = (den / D) W / c, and entry (i, j) of A - T_(e+1) is
    // (N_ij c - den W_ij) / (D c).
    OV_TRY(counted_stage([&] { return longest_bits(W.nums); }, [&]() -> ov::ScriptResultOf<ov::Ok> {
      OV_TRY(charge_steps(rows * b + (e > 0 ? rows * b * b : 0)));
      if (e > 0) {
        multiply_scaled(W, e == 1 ? Gi : P, next);
        std::swap(W, next);
      }
      c = 0;
      for (std::size_t k = 0; k < W.nums.size(); ++k) c += W.nums[k] * Bt.nums[k];
      return ov::Ok{};
    }));
    dnm = D * c;
    const auto settle_order = [&]() -> ov::ScriptResultOf<GapColumns> {
      OV_TRY(charge_steps(4 * rows * b));
      return settled_columns(rows, b, dnm, bound, decided, [&](std::size_t i, std::size_t j, ExactInt& num) {
        num = N.at(i, j) * c - den * W.at(i, j);
      });
    };
    GapColumns found =
        OV_TRY(counted_stage([&] { return longest_bits(W.nums); }, settle_order, StepCost::kLongByShort));
    keep_order(kept, std::move(found), told);
    if (kept.part && !kept.zero_undecided) break;
    // The next order, up to the first past 2^-kLowestFilterBound, where it fits: the
    // square of P (past the second order) and a product of W and it.
    if (e == kOneValuePowers || bound < -kLowestFilterBound) break;
    const double power_bits = e < 2 ? longest_bits(Gi.nums) : 2 * longest_bits(P.nums);
    const double next_work = work_of_steps(rows * b * b + 5 * rows * b, longest_bits(W.nums) + power_bits) +
                             (e > 1 ? work_of_steps(b * b * (b + 1) / 2, power_bits) : 0.0);
    if (answer_work_open() && next_work > answer_work_left() / 4) break;
    if (e == 1) P = Gi;
    if (e > 1) {
      OV_TRY(counted_stage([&] { return power_bits; }, [&]() -> ov::ScriptResultOf<ov::Ok> {
        OV_TRY(charge_steps(b * b * (b + 1) / 2));
        square_symmetric(P, next);
        std::swap(P, next);
        return ov::Ok{};
      }));
    }
  }
  return kept;
}

}  // namespace la
