// The Cholesky recursion, written once over doubles, doubles with an unbounded exponent
// and MPFR, with the way each entry's sum of products is rounded chosen by the caller;
// the factor of exact entries, each rounded once, and the test of exact entries for
// positive definiteness, by one fraction-free elimination; and the inverse of a factor,
// written once over doubles and MPFR.
#include "la/cholesky.hpp"

#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/exact_sqrt.hpp"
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

// Fraction-free elimination on the lower triangle of A's integers N (Bareiss), column by
// column: when column k is reached, entry (i, j) of B with i >= j >= k is the minor of N
// on rows 0 .. k-1, i and columns 0 .. k-1, j, so that every division is exact. B(k, k)
// is then the leading minor p_k; `column(k, B, p_(k-1))` reads column k before the rest is
// updated. False at the first leading minor that is not positive, A not being positive
// definite. Each updated entry is charged 3 steps, each column `column_steps(below)`.
template <class Column>
ov::ScriptResultOf<bool> leading_minors_positive(const ScaledMatrix& A, std::size_t (*column_steps)(std::size_t),
                                                 Column column) {
  using ov::ExactInt;
  const std::size_t n = A.rows;
  if (A.cols != n) {
    assert(false && "the leading minors of a matrix that is not square");
    return false;
  }
  std::vector<ExactInt> B = A.nums;
  ExactInt previous = 1, t;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t below = n - k - 1;
    OV_TRY(charge_steps(column_steps(below) + 3 * below * (below + 1) / 2));
    const ExactInt& p = B[k * n + k];
    if (sgn(p) <= 0) return false;
    column(k, std::as_const(B), std::as_const(previous));
    for (std::size_t i = k + 1; i < n; ++i) {
      const ExactInt& b_ik = B[i * n + k];
      for (std::size_t j = k + 1; j <= i; ++j) {
        ExactInt& b = B[i * n + j];
        mpz_mul(t.get_mpz_t(), p.get_mpz_t(), b.get_mpz_t());
        mpz_submul(t.get_mpz_t(), b_ik.get_mpz_t(), B[j * n + k].get_mpz_t());
        mpz_divexact(b.get_mpz_t(), t.get_mpz_t(), previous.get_mpz_t());
      }
    }
    previous = p;
  }
  return true;
}

std::size_t pivot_step(std::size_t) { return 1; }
std::size_t factor_column_steps(std::size_t below) { return 2 * (below + 1); }

}  // namespace

ov::ScriptResultOf<bool> exactly_positive_definite(const ScaledMatrix& A) {
  return leading_minors_positive(A, &pivot_step, [](std::size_t, const auto&, const auto&) {});
}

ov::ScriptResultOf<std::optional<DoubleMatrix>> nearest_cholesky_factor(const ScaledMatrix& A, bool* rounded_to_zero) {
  using ov::ExactInt;
  const std::size_t n = A.rows;
  DoubleMatrix L(n, n);
  ExactInt quotient_den, square;
  auto factor_column = [&](std::size_t k, const std::vector<ExactInt>& B, const ExactInt& previous) {
    const ExactInt& p = B[k * n + k];
    // l_kk^2 = p_k / (p_(k-1) den), and l_ik^2 = b_ik^2 / (p_k p_(k-1) den).
    mpz_mul(quotient_den.get_mpz_t(), previous.get_mpz_t(), A.den.get_mpz_t());
    L(k, k) = sqrt_of_quotient(p, quotient_den);
    mpz_mul(quotient_den.get_mpz_t(), quotient_den.get_mpz_t(), p.get_mpz_t());
    for (std::size_t i = k + 1; i < n; ++i) {
      const ExactInt& b = B[i * n + k];
      if (sgn(b) == 0) continue;
      mpz_mul(square.get_mpz_t(), b.get_mpz_t(), b.get_mpz_t());
      const double l = sqrt_of_quotient(square, quotient_den);
      L(i, k) = sgn(b) < 0 ? -l : l;
      if (rounded_to_zero && l == 0.0) *rounded_to_zero = true;
    }
  };
  if (!OV_TRY(leading_minors_positive(A, &factor_column_steps, factor_column))) return std::optional<DoubleMatrix>();
  return std::optional<DoubleMatrix>(std::move(L));
}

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
