// The Cholesky recursion, written once over doubles and doubles with an unbounded
// exponent, with the way each entry's sum of products is rounded chosen by the caller;
// MPFR, whose numbers take no operators, follows it beside them.
#include "la/cholesky.hpp"

#include <cassert>
#include <cmath>
#include <vector>

#include "kernels/exact_support.hpp"
#include "ov/builtins.hpp"

namespace la {

namespace {

double square_root(double x) { return std::sqrt(x); }
WideDouble square_root(WideDouble x) { return sqrt(x); }

bool positive_pivot(double d, bool finite) { return d > 0.0 && (!finite || std::isfinite(d)); }
bool positive_pivot(WideDouble d, bool) { return d.significand() > 0; }

}  // namespace

template <class Number>
ov::ScriptResultOf<bool> cholesky_lower(const MatrixOf<Number>& A, MatrixOf<Number>& L, CholeskyRule rule) {
  const std::size_t n = A.rows;
  L = MatrixOf<Number>(n, n);
  if (A.cols != n) {
    assert(false && "the Cholesky factor of a matrix that is not square");
    return false;
  }
  std::vector<Number> terms;
  std::vector<double> scratch;
  // a_ij less the products l_ik l_jk of the first j columns, as the rule rounds them.
  auto less_products = [&](std::size_t i, std::size_t j) -> Number {
    const Number a = A(i, j);
    switch (rule.sums) {
      case CholeskySums::kRoundedSum:
        terms.resize(j);
        for (std::size_t k = 0; k < j; ++k) terms[k] = L(i, k) * L(j, k);
        return a + -rounded_sum(terms, scratch);
      case CholeskySums::kOneSum:
        terms.resize(j + 1);
        for (std::size_t k = 0; k < j; ++k) terms[k] = -(L(i, k) * L(j, k));
        terms[j] = a;
        return rounded_sum(terms, scratch);
      case CholeskySums::kRunning:
        break;
    }
    Number x = a;
    for (std::size_t k = 0; k < j; ++k) x = x + -(L(i, k) * L(j, k));
    return x;
  };
  for (std::size_t j = 0; j < n; ++j) {
    if (rule.charged) OV_TRY(charge_steps(j + 2));
    const Number d = less_products(j, j);
    if (!positive_pivot(d, rule.finite_pivots)) return false;
    L(j, j) = square_root(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      if (rule.charged) OV_TRY(charge_steps(j + 2));
      L(i, j) = less_products(i, j) / L(j, j);
    }
  }
  return true;
}

template ov::ScriptResultOf<bool> cholesky_lower<double>(const DoubleMatrix&, DoubleMatrix&, CholeskyRule);
template ov::ScriptResultOf<bool> cholesky_lower<WideDouble>(const WideMatrix&, WideMatrix&, CholeskyRule);

bool cholesky_lower(const MpMatrix& A, MpMatrix& L, std::size_t n) {
  const std::uint64_t precision = L[0].precision();
  ov::MpfNumber acc(precision), w(precision);
  for (std::size_t j = 0; j < n; ++j) {
    mpfr_set(acc.get(), A[j * n + j].get(), MPFR_RNDN);
    for (std::size_t k = 0; k < j; ++k) {
      mpfr_sqr(w.get(), L[j * n + k].get(), MPFR_RNDN);
      mpfr_sub(acc.get(), acc.get(), w.get(), MPFR_RNDN);
    }
    if (mpfr_sgn(acc.get()) <= 0) return false;
    mpfr_sqrt(L[j * n + j].get(), acc.get(), MPFR_RNDN);
    for (std::size_t i = j + 1; i < n; ++i) {
      mpfr_set(acc.get(), A[i * n + j].get(), MPFR_RNDN);
      for (std::size_t k = 0; k < j; ++k) {
        mpfr_mul(w.get(), L[i * n + k].get(), L[j * n + k].get(), MPFR_RNDN);
        mpfr_sub(acc.get(), acc.get(), w.get(), MPFR_RNDN);
      }
      mpfr_div(L[i * n + j].get(), acc.get(), L[j * n + j].get(), MPFR_RNDN);
    }
  }
  return true;
}

void lower_triangular_inverse(const DoubleMatrix& L, DoubleMatrix& Z) {
  const std::size_t n = L.rows;
  Z = DoubleMatrix(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    Z(j, j) = 1.0 / L(j, j);
    for (std::size_t i = j + 1; i < n; ++i) {
      double x = 0.0;
      for (std::size_t k = j; k < i; ++k) x += L(i, k) * Z(k, j);
      Z(i, j) = -x / L(i, i);
    }
  }
}

void lower_triangular_inverse(const MpMatrix& L, MpMatrix& Z, std::size_t n) {
  ov::MpfNumber acc(Z[0].precision());
  for (std::size_t j = 0; j < n; ++j) {
    mpfr_ui_div(Z[j * n + j].get(), 1, L[j * n + j].get(), MPFR_RNDN);
    for (std::size_t i = j + 1; i < n; ++i) {
      mpfr_set_zero(acc.get(), 1);
      for (std::size_t k = j; k < i; ++k)
        mpfr_fma(acc.get(), L[i * n + k].get(), Z[k * n + j].get(), acc.get(), MPFR_RNDN);
      mpfr_div(Z[i * n + j].get(), acc.get(), L[i * n + i].get(), MPFR_RNDN);
      mpfr_neg(Z[i * n + j].get(), Z[i * n + j].get(), MPFR_RNDN);
    }
  }
}

}  // namespace la
