// Balancing: a diagonal similarity by powers of two chosen on the exact entries, and the
// balanced matrix formed from them once.
#include "la/balancing.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/own_scale.hpp"

namespace la {

using ov::ScriptResultOf;

namespace {

constexpr int kBalanceSweeps = 64;
constexpr int kNegligibleNormExponent = -960;
constexpr int kSpreadWorthBalancing = 10;

// The entries of B = D^-1 A D while D is being chosen: B(i, j) = A(i, j) 2^(e_j - e_i),
// read from A each time rather than stored, so that no entry is rounded before B is
// formed once at the end.
struct Balancing {
  const DoubleMatrix& A;
  const std::vector<int>& e;
  // A(i, j) and the power of two it stands at in B.
  double entry(std::size_t i, std::size_t j) const { return A(i, j); }
  int shift(std::size_t i, std::size_t j) const { return e[j] - e[i]; }
  // The exponent of B(i, j) (ilogb of the exact value); A(i, j) != 0.
  int exponent(std::size_t i, std::size_t j) const { return std::ilogb(A(i, j)) + shift(i, j); }
};

// A sum of magnitudes as significand x 2^exponent, its largest term brought into [1, 2)
// so that no sum overflows; a term below 2^-1074 of the largest underflows away, far
// beneath what the comparisons of the balancing can see. Significand 0 for no term.
struct ScaledSum {
  double significand = 0.0;
  int exponent = 0;
};

// The off-diagonal 1-norm of column i (column true) or row i of B.
ScaledSum off_diagonal_norm(const Balancing& B, std::size_t i, bool column) {
  auto at = [&](std::size_t j) { return column ? std::pair{j, i} : std::pair{i, j}; };
  bool any = false;
  int top = 0;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    const auto [r, c] = at(j);
    if (j == i || B.entry(r, c) == 0.0) continue;
    const int e = B.exponent(r, c);
    if (!any || top < e) top = e;
    any = true;
  }
  if (!any) return {};
  double sum = 0.0;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    const auto [r, c] = at(j);
    if (j != i) sum += std::ldexp(std::fabs(B.entry(r, c)), B.shift(r, c) - top);
  }
  return {sum, top};
}

// The p that the column norm c and the row norm r of one index call for: c 4^p within
// [r / 2, 2 r), so that the new norms c 2^p and r 2^-p lie within a factor 2 of each
// other. The significands lie in [1, 2n), so the exponents alone bring p within a step
// or two of its value.
int balancing_power(ScaledSum c, ScaledSum r) {
  const int q = r.exponent - c.exponent;
  int p = q >= 0 ? q / 2 : -((1 - q) / 2);  // floor(q / 2)
  // c 4^p / 2^r.exponent: its exponent 2p - q stays within a few units of 0 here.
  auto c_moved = [&](int power) { return std::ldexp(c.significand, 2 * power - q); };
  while (c_moved(p) < r.significand / 2.0) ++p;
  while (c_moved(p) >= 2.0 * r.significand) --p;
  return p;
}

// The range of p for which column i of B times 2^p and row i times 2^-p overflow
// nowhere and, when `exact`, leave no entry below the normal range, where it would lose
// digits (an entry already there may only move up). It always holds 0.
std::pair<int, int> power_range(const Balancing& B, std::size_t i, bool exact) {
  int lo = -2100, hi = 2100;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    if (j == i) continue;
    if (B.entry(j, i) != 0.0) {
      const int e = B.exponent(j, i);
      hi = std::min(hi, 1023 - e);
      if (exact) lo = std::max(lo, e >= ov::kLeastNormalExponent ? ov::kLeastNormalExponent - e : 0);
    }
    if (B.entry(i, j) != 0.0) {
      const int e = B.exponent(i, j);
      lo = std::max(lo, e - 1023);
      if (exact) hi = std::min(hi, e >= ov::kLeastNormalExponent ? e - ov::kLeastNormalExponent : 0);
    }
  }
  return {lo, hi};
}

// Whether c 2^p + r 2^-p < 0.95 (c + r): the scaling lowers the two norms by more than a
// twentieth, so that the sweeps end.
bool lowers_norms(ScaledSum c, ScaledSum r, int p) {
  const int top = std::max({c.exponent + p, r.exponent - p, c.exponent, r.exponent});
  const double after = std::ldexp(c.significand, c.exponent + p - top) + std::ldexp(r.significand, r.exponent - p - top);
  const double before = std::ldexp(c.significand, c.exponent - top) + std::ldexp(r.significand, r.exponent - top);
  return after < 0.95 * before;
}

}  // namespace

ScriptResultOf<DiagonalBalance> balance_matrix(DoubleMatrix& A) {
  const std::size_t n = A.rows;
  // An entry past the double range has no size the norms could be evened out by.
  if (!std::all_of(A.entries.begin(), A.entries.end(), [](double a) { return std::isfinite(a); })) {
    return DiagonalBalance{};
  }
  std::vector<int> exponents(n, 0);
  const Balancing B{A, exponents};
  bool changed = true;
  for (int sweep = 0; sweep < kBalanceSweeps && changed; ++sweep) {
    changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      OV_TRY(charge_steps(8 * n));
      const ScaledSum c = off_diagonal_norm(B, i, true);
      const ScaledSum r = off_diagonal_norm(B, i, false);
      // An index whose row or column holds nothing off the diagonal isolates an
      // eigenvalue; no scaling of it evens anything out.
      if (c.significand == 0.0 || r.significand == 0.0) continue;
      // Exact scaling, unless both norms stay of at least 2^-960 after it: an entry
      // that then falls below the normal range moves by at most 2^-1075, less than
      // 2^-115 of its row's and column's norm and far beneath the rounding of every
      // later step, while holding every entry exact would leave a badly scaled matrix
      // unbalanced.
      const int wanted = balancing_power(c, r);
      const bool negligible = std::min(c.exponent + wanted, r.exponent - wanted) >= kNegligibleNormExponent;
      const auto [lo, hi] = power_range(B, i, !negligible);
      const int p = std::clamp(wanted, lo, hi);
      if (p == 0 || !lowers_norms(c, r, p)) continue;
      exponents[i] += p;
      changed = true;
    }
  }
  // A D that spreads by at most 2^10 is not worth applying: |A|_F <= 2^10 |B|_F then, so
  // the QR steps on A stay within 2^-42 of |B|_F, and A keeps the results it has.
  const auto [low, high] = std::minmax_element(exponents.begin(), exponents.end());
  if (*high - *low <= kSpreadWorthBalancing) return DiagonalBalance{};
  // B formed once from A, each entry rounded once; those that fall below the normal
  // range are counted into the bound of what the rounding moved B by (a spacing each).
  OV_TRY(charge_steps(2 * n * n));
  double rounded = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const double a = A(i, j);
      const double b = std::ldexp(a, exponents[j] - exponents[i]);
      if (std::ldexp(b, exponents[i] - exponents[j]) != a) rounded += 1.0;
      A(i, j) = b;
    }
  }
  return DiagonalBalance{std::move(exponents), std::sqrt(rounded) * kSubnormalSpacing};
}

}  // namespace la
