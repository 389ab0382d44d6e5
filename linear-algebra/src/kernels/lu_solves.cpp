// LU factorisation with partial pivoting for repeated solves. Each sum of products in
// the substitutions is correctly rounded; each product is rounded before it is
// subtracted, so two solves of the same right-hand side agree to the bit.
#include "la/lu_solves.hpp"

#include <algorithm>
#include <cmath>

#include "kernels/exact_support.hpp"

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

template <class Number>
ov::ScriptResultOf<LuSolverOf<Number>> LuSolverOf<Number>::factor(const Matrix& A) {
  const std::size_t n = A.rows;
  LuSolverOf lu;
  lu.n_ = n;
  lu.U_ = A.entries;
  lu.L_.assign(n * n, Number(0.0));
  lu.perm_.resize(n);
  for (std::size_t i = 0; i < n; ++i) lu.perm_[i] = i;
  auto U = [&](std::size_t i, std::size_t j) -> Number& { return lu.U_[i * n + j]; };
  auto L = [&](std::size_t i, std::size_t j) -> Number& { return lu.L_[i * n + j]; };
  for (std::size_t k = 0; k < n; ++k) {
    // The largest magnitude below the diagonal, the first of equals.
    OV_TRY(charge_steps(n - k));
    std::size_t p = k;
    for (std::size_t r = k + 1; r < n; ++r) {
      if (smaller_magnitude(U(p, k), U(r, k))) p = r;
    }
    if (is_zero(U(p, k))) {
      OV_TRY(charge_steps(n * n + 2));
      U(p, k) = zero_pivot_replacement<Number>(A);
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::swap(U(k, j), U(p, j));
      std::swap(L(k, j), L(p, j));
    }
    std::swap(lu.perm_[k], lu.perm_[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      OV_TRY(charge_steps(1 + 2 * n));
      const Number f = U(i, k) / U(k, k);
      L(i, k) = f;
      // Every column is rewritten, the eliminated ones included: their remainders are
      // never read, but the arithmetic is the same for every right-hand side.
      for (std::size_t j = 0; j < n; ++j) U(i, j) = U(i, j) - f * U(k, j);
    }
  }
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
