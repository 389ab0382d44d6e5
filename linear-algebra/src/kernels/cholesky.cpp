// The Cholesky recursion, written once over doubles, doubles with an unbounded exponent
// and MPFR, with the way each entry's sum of products is rounded chosen by the caller;
// and the inverse of its factor, written once over doubles and MPFR.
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
MpReal square_root(const MpReal& x) { return sqrt(x); }

bool positive_pivot(double d, bool finite) { return d > 0.0 && (!finite || std::isfinite(d)); }
bool positive_pivot(WideDouble d, bool) { return is_positive(d); }
bool positive_pivot(const MpReal& d, bool) { return is_positive(d); }

// An n x n matrix of zeros in the arithmetic (and at the precision) of `like`.
DoubleMatrix zeros_like(const DoubleMatrix&, std::size_t n) { return DoubleMatrix(n, n); }
WideMatrix zeros_like(const WideMatrix&, std::size_t n) { return WideMatrix(n, n); }
MpMatrix zeros_like(const MpMatrix& like, std::size_t n) { return MpMatrix(n, n, like.precision()); }

}  // namespace

template <class Number>
ov::ScriptResultOf<bool> cholesky_lower(const MatrixOf<Number>& A, MatrixOf<Number>& L, CholeskyRule rule) {
  const std::size_t n = A.rows;
  L = zeros_like(A, n);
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
        terms.clear();
        for (std::size_t k = 0; k < j; ++k) terms.push_back(L(i, k) * L(j, k));
        return a + -rounded_sum(terms, scratch);
      case CholeskySums::kOneSum:
        terms.clear();
        for (std::size_t k = 0; k < j; ++k) terms.push_back(-(L(i, k) * L(j, k)));
        terms.push_back(a);
        return rounded_sum(terms, scratch);
      case CholeskySums::kRunning:
        break;
    }
    Number x = a;
    for (std::size_t k = 0; k < j; ++k) x = x - L(i, k) * L(j, k);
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
template ov::ScriptResultOf<bool> cholesky_lower<MpReal>(const MpMatrix&, MpMatrix&, CholeskyRule);

namespace {

template <class Number>
void inverse_of_lower(const MatrixOf<Number>& L, MatrixOf<Number>& Z) {
  const std::size_t n = L.rows;
  Z = zeros_like(L, n);
  for (std::size_t j = 0; j < n; ++j) {
    const Number one = number_like(L(j, j), 1.0);
    Z(j, j) = one / L(j, j);
    for (std::size_t i = j + 1; i < n; ++i) {
      Number x = number_like(L(j, j), 0.0);
      for (std::size_t k = j; k < i; ++k) add_product(x, L(i, k), Z(k, j));
      Z(i, j) = -x / L(i, i);
    }
  }
}

}  // namespace

void lower_triangular_inverse(const DoubleMatrix& L, DoubleMatrix& Z) { inverse_of_lower<double>(L, Z); }
void lower_triangular_inverse(const MpMatrix& L, MpMatrix& Z) { inverse_of_lower<MpReal>(L, Z); }

}  // namespace la
