// Gaussian elimination with partial pivoting, written once over the number. Every
// operation is one rounded operation of the number's arithmetic (none for rationals), in
// the order the LU decomposition states: the product first, then the difference.
#include "la/partial_pivoting.hpp"

#include <algorithm>
#include <utility>

#include "kernels/exact_support.hpp"

namespace la {

namespace {

// The members of the vocabulary of wide_double.hpp that exact rationals need here, beside
// those of doubles and wide doubles: declared here alone, these would hide them, and a
// double would be compared as the rational it converts to.
using la::is_zero;
using la::smaller_magnitude;
bool is_zero(const ov::Rational& x) { return sgn(x) == 0; }
bool smaller_magnitude(const ov::Rational& a, const ov::Rational& b) { return abs(a) < abs(b); }

// The elimination, with the pivot rows chosen by magnitude (`choose_pivots`) or taken as
// they stand.
template <class Number>
ov::ScriptStatus eliminate(std::span<Number> U, std::span<Number> L, std::size_t n, std::vector<std::size_t>& order,
                           const Number* zero_pivot, bool choose_pivots) {
  auto at = [n](std::span<Number> M, std::size_t i, std::size_t j) -> Number& { return M[i * n + j]; };
  auto row = [n](std::span<Number> M, std::size_t i) { return M.begin() + static_cast<std::ptrdiff_t>(i * n); };
  for (std::size_t k = 0; k < n; ++k) {
    // The first row of largest magnitude wins a tie.
    std::size_t p = k;
    for (std::size_t r = k + 1; choose_pivots && r < n; ++r) {
      OV_TRY(charge_steps(1));
      if (smaller_magnitude(at(U, p, k), at(U, r, k))) p = r;
    }
    if (p != k) {
      std::swap_ranges(row(U, k), row(U, k + 1), row(U, p));
      std::swap_ranges(row(L, k), row(L, k + 1), row(L, p));
      std::swap(order[k], order[p]);
    }
    if (is_zero(at(U, k, k))) {
      if (!zero_pivot) continue;
      OV_TRY(charge_steps(1));
      at(U, k, k) = *zero_pivot;
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      OV_TRY(charge_steps(1 + 2 * (n - k)));
      const Number f = at(U, i, k) / at(U, k, k);
      at(L, i, k) = f;
      for (std::size_t j = k; j < n; ++j) at(U, i, j) = at(U, i, j) + -(f * at(U, k, j));
      at(U, i, k) = Number(0.0);
    }
  }
  return ov::Ok{};
}

}  // namespace

template <class Number>
ov::ScriptStatus eliminate_with_partial_pivoting(std::span<Number> U, std::span<Number> L, std::size_t n,
                                                 std::vector<std::size_t>& order, const Number* zero_pivot) {
  return eliminate(U, L, n, order, zero_pivot, /*choose_pivots=*/true);
}

ov::ScriptStatus eliminate_in_row_order(std::span<ov::Rational> U, std::span<ov::Rational> L, std::size_t n) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  return eliminate<ov::Rational>(U, L, n, order, nullptr, /*choose_pivots=*/false);
}

template ov::ScriptStatus eliminate_with_partial_pivoting<double>(std::span<double>, std::span<double>, std::size_t,
                                                                  std::vector<std::size_t>&, const double*);
template ov::ScriptStatus eliminate_with_partial_pivoting<WideDouble>(std::span<WideDouble>, std::span<WideDouble>,
                                                                      std::size_t, std::vector<std::size_t>&,
                                                                      const WideDouble*);
template ov::ScriptStatus eliminate_with_partial_pivoting<ov::Rational>(std::span<ov::Rational>,
                                                                        std::span<ov::Rational>, std::size_t,
                                                                        std::vector<std::size_t>&,
                                                                        const ov::Rational*);

int permutation_sign(const std::vector<std::size_t>& order) {
  // Each cycle of length c is c - 1 transpositions.
  std::vector<bool> seen(order.size(), false);
  int sign = 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (seen[i]) continue;
    std::size_t length = 0;
    for (std::size_t j = i; !seen[j]; j = order[j]) {
      seen[j] = true;
      ++length;
    }
    if (length % 2 == 0) sign = -sign;
  }
  return sign;
}

}  // namespace la
