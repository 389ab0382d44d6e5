// LU factorisation with partial pivoting for repeated solves. Each sum of products in
// the substitutions is correctly rounded; each product is rounded before it is
// subtracted, so two solves of the same right-hand side agree to the bit.
#include "la/lu_solves.hpp"

#include <algorithm>
#include <cmath>

#include "kernels/exact_support.hpp"
#include "ov/builtins.hpp"

namespace la {

namespace {

// 1e-15 |A|_F: tiny beside the matrix at any size, so that the solve still gives a very
// large vector in the null direction (a floor of 1 made it a large pivot beside a tiny
// matrix). The zero matrix, which has no size, gets 1e-15.
double zero_pivot_replacement(const DoubleMatrix& A) {
  const double relative = 1e-15 * frobenius_norm(A);
  return relative > 0.0 ? relative : 1e-15;
}

}  // namespace

ov::ScriptResultOf<LuSolver> LuSolver::factor(const DoubleMatrix& A) {
  const std::size_t n = A.rows;
  LuSolver lu;
  lu.n_ = n;
  lu.U_ = A.entries;
  lu.L_.assign(n * n, 0.0);
  lu.perm_.resize(n);
  for (std::size_t i = 0; i < n; ++i) lu.perm_[i] = i;
  auto U = [&](std::size_t i, std::size_t j) -> double& { return lu.U_[i * n + j]; };
  auto L = [&](std::size_t i, std::size_t j) -> double& { return lu.L_[i * n + j]; };
  for (std::size_t k = 0; k < n; ++k) {
    // The largest magnitude below the diagonal, the first of equals.
    OV_TRY(charge_steps(n - k));
    std::size_t p = k;
    for (std::size_t r = k + 1; r < n; ++r) {
      if (std::fabs(U(p, k)) < std::fabs(U(r, k))) p = r;
    }
    if (U(p, k) == 0.0) {
      OV_TRY(charge_steps(n * n + 2));
      U(p, k) = zero_pivot_replacement(A);
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::swap(U(k, j), U(p, j));
      std::swap(L(k, j), L(p, j));
    }
    std::swap(lu.perm_[k], lu.perm_[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      OV_TRY(charge_steps(1 + 2 * n));
      const double f = U(i, k) / U(k, k);
      L(i, k) = f;
      // Every column is rewritten, the eliminated ones included: their remainders are
      // never read, but the arithmetic is the same for every right-hand side.
      for (std::size_t j = 0; j < n; ++j) U(i, j) = U(i, j) - f * U(k, j);
    }
  }
  return lu;
}

ov::ScriptStatus LuSolver::solve(std::span<const double> b, std::vector<double>& x) const {
  const std::size_t n = n_;
  if (b.size() < n) return ov::ScriptError::index();
  x.resize(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = b[perm_[i]];
  double terms[64];
  std::vector<double> spill;
  auto sum_of = [&](std::size_t count, auto&& term) {
    std::span<double> t = count <= 64 ? std::span<double>(terms, count) : (spill.resize(count), std::span<double>(spill));
    for (std::size_t j = 0; j < count; ++j) t[j] = term(j);
    return ov::fsum_doubles(t);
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

ov::ScriptResultOf<WideLuSolver> WideLuSolver::factor(const WideMatrix& A) {
  const std::size_t n = A.rows;
  WideLuSolver lu;
  lu.n_ = n;
  lu.U_ = A;
  lu.L_ = WideMatrix(n, n);
  lu.perm_.resize(n);
  for (std::size_t i = 0; i < n; ++i) lu.perm_[i] = i;
  WideMatrix& U = lu.U_;
  WideMatrix& L = lu.L_;
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(n - k));
    std::size_t p = k;
    for (std::size_t r = k + 1; r < n; ++r) {
      if (smaller_magnitude(U(p, k), U(r, k))) p = r;
    }
    if (U(p, k).is_zero()) {
      OV_TRY(charge_steps(n * n + 2));
      const WideDouble relative = WideDouble(1e-15) * frobenius_norm(A);
      U(p, k) = relative.is_zero() ? WideDouble(1e-15) : relative;
    }
    for (std::size_t j = 0; j < n; ++j) {
      std::swap(U(k, j), U(p, j));
      std::swap(L(k, j), L(p, j));
    }
    std::swap(lu.perm_[k], lu.perm_[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      OV_TRY(charge_steps(1 + 2 * n));
      const WideDouble f = U(i, k) / U(k, k);
      L(i, k) = f;
      for (std::size_t j = k; j < n; ++j) U(i, j) = U(i, j) + -(f * U(k, j));
    }
  }
  return lu;
}

ov::ScriptStatus WideLuSolver::solve(std::span<const WideDouble> b, std::vector<WideDouble>& x) const {
  const std::size_t n = n_;
  if (b.size() < n) return ov::ScriptError::index();
  x.resize(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = b[perm_[i]];
  std::vector<WideDouble> terms;
  std::vector<double> scratch;
  OV_TRY(charge_steps(n * n + 2 * n));
  for (std::size_t i = 0; i < n; ++i) {
    terms.assign(1, x[i]);
    for (std::size_t j = 0; j < i; ++j) terms.push_back(-(L_(i, j) * x[j]));
    x[i] = wide_sum(terms, scratch);
  }
  for (std::size_t i = n; i-- > 0;) {
    terms.assign(1, x[i]);
    for (std::size_t j = i + 1; j < n; ++j) terms.push_back(-(U_(i, j) * x[j]));
    x[i] = wide_sum(terms, scratch) / U_(i, i);
  }
  return ov::Ok{};
}

}  // namespace la
