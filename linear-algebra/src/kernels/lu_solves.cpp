// LU factorisation with partial pivoting for repeated solves. Each sum of products in
// the substitutions is correctly rounded; each product is rounded before it is
// subtracted, so two solves of the same right-hand side agree to the bit.
#include "la/lu_solves.hpp"

#include <algorithm>
#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/partial_pivoting.hpp"

namespace la {

namespace {

// 1e-15 |A|_F: tiny beside the matrix at any size, so that the solve still gives a very
// large vector in the null direction (a floor of 1 made it a large pivot beside a tiny
// matrix). The zero matrix, which has no size, gets 1e-15.
template <class Number, class Matrix>
Number zero_pivot_replacement(const Matrix& A) {
  const Number relative = Number(1e-15) * frobenius_norm(A);
  return is_positive(relative) ? relative : Number(1e-15);
}

}  // namespace

// The elimination is partial_pivoting's, with a zero pivot replaced rather than skipped.
template <class Number>
ov::ScriptResultOf<LuSolverOf<Number>> LuSolverOf<Number>::factor(const Matrix& A) {
  const std::size_t n = A.rows;
  LuSolverOf lu;
  lu.n_ = n;
  lu.U_ = A.entries;
  lu.L_.assign(n * n, Number(0.0));
  lu.perm_.resize(n);
  for (std::size_t i = 0; i < n; ++i) lu.perm_[i] = i;
  const Number replacement = zero_pivot_replacement<Number>(A);
  OV_TRY(eliminate_with_partial_pivoting<Number>(lu.U_, lu.L_, n, lu.perm_, &replacement));
  return lu;
}

template <class Number>
ov::ScriptStatus LuSolverOf<Number>::solve(std::span<const Number> b, std::vector<Number>& x) const {
  const std::size_t n = n_;
  if (b.size() < n) return ov::ScriptError::index();
  x.resize(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = b[perm_[i]];
  Number terms[64];
  std::vector<Number> spill;
  std::vector<double> scratch;
  auto sum_of = [&](std::size_t count, auto&& term) {
    std::span<Number> t = count <= 64 ? std::span<Number>(terms, count) : (spill.resize(count), std::span<Number>(spill));
    for (std::size_t j = 0; j < count; ++j) t[j] = term(j);
    return rounded_sum(t, scratch);
  };
  OV_TRY(charge_steps(n * n + 2 * n));
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = x[i] - sum_of(i, [&](std::size_t j) { return L_[i * n + j] * x[j]; });
  }
  for (std::size_t i = n; i-- > 0;) {
    const std::size_t count = n - i - 1;
    x[i] = (x[i] - sum_of(count, [&](std::size_t j) { return U_[i * n + i + 1 + j] * x[i + 1 + j]; })) / U_[i * n + i];
  }
  return ov::Ok{};
}

template class LuSolverOf<double>;
template class LuSolverOf<WideDouble>;

}  // namespace la
