// The measures of an eigenvector: each sum of products rounded once, in wide doubles,
// whose exponent has no bound, so that nothing underflows.
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "la/own_scale.hpp"
#include "la/result_comparison.hpp"
#include "procedures/steps/result_values.hpp"

namespace la {

using ov::Complex;

namespace {

// The largest ilogb(x_i) + sign e_i over the nonzero x_i, 0 when there is none: the
// exponent of the largest entry of x carried by D (sign 1) or D^-1 (sign -1).
int top_exponent(std::span<const double> x, const std::vector<int>& e, int sign) {
  bool any = false;
  int top = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == 0.0) continue;
    const int t = std::ilogb(x[i]) + sign * e[i];
    if (!any || top < t) top = t;
    any = true;
  }
  return top;
}

}  // namespace

double subnormal_rounding(Complex z) {
  return (is_subnormal(z.re) ? kSubnormalGrantAsDouble : 0.0) + (is_subnormal(z.im) ? kSubnormalGrantAsDouble : 0.0);
}

namespace {

// A row whose terms are each a normal double or an exact 0, and whose size (the sum of
// their magnitudes) lies within these bounds, is summed in doubles: no product underflows
// or overflows, and the compensated sum keeps the residual to a rounding unit of itself
// and a few of the size's square, as the wide doubles would. Other rows are formed in
// wide doubles.
constexpr double kRowInDoublesLow = 0x1p-960;
constexpr double kRowInDoublesHigh = 0x1p960;

// The measure of one row from its residual, its size and what the doubles shown may hide
// in it (the grant), as own_scale_eigen_residual says.
double row_measure(WideDouble residual, WideDouble size, WideDouble grant, UndecidedRows undecided) {
  if (!smaller_magnitude(WideDouble(kShownVectorTolerance) * size, grant)) return error_relative_to(excess(residual, grant), size);
  return undecided == UndecidedRows::Measured ? error_relative_to(residual, size) : 0.0;
}

// Whether t = x y is a normal double within the row bounds, or an exact 0 of a 0 factor.
bool term_in_doubles(double x, double y, double t) {
  if (t == 0.0) return x == 0.0 || y == 0.0;
  return std::fabs(t) >= kRowInDoublesLow && std::fabs(t) <= kRowInDoublesHigh;
}

// Row i of the measure in doubles (the entries of A as doubles, `a`, each exactly its
// wide double): the terms summed with Neumaier's compensation. Nothing where a term or
// the size leaves the bounds above.
std::optional<double> row_in_doubles(std::span<const double> a, double lambda, std::span<const double> v, std::size_t i,
                                     bool lambda_hides, UndecidedRows undecided) {
  const std::size_t n = v.size();
  double sum = 0.0, compensation = 0.0, size = 0.0, hidden = 0.0;
  for (std::size_t j = 0; j <= n; ++j) {
    const double x = j < n ? a[i * n + j] : -lambda, y = j < n ? v[j] : v[i], t = x * y;
    if (!term_in_doubles(x, y, t)) return std::nullopt;
    const double next = sum + t;
    compensation += std::fabs(sum) >= std::fabs(t) ? (sum - next) + t : (t - next) + sum;
    sum = next;
    size += std::fabs(t);
    if (j < n && (v[j] == 0.0 || is_subnormal(v[j]))) hidden += std::fabs(x) + (j == i ? std::fabs(lambda) : 0.0);
  }
  if (lambda_hides) hidden += std::fabs(v[i]);
  const double residual = std::fabs(sum + compensation);
  if (residual == 0.0) return 0.0;
  if (!(size >= kRowInDoublesLow && size <= kRowInDoublesHigh)) return std::nullopt;
  return row_measure(WideDouble(residual), WideDouble(size), WideDouble(hidden) * subnormal_grant(), undecided);
}

}  // namespace

double own_scale_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v, UndecidedRows undecided) {
  const std::size_t n = A.rows;
  // A's entries as doubles where each is one (normal, or 0), for the rows in doubles.
  std::vector<double> a(n * n);
  bool doubles = true;
  for (std::size_t k = 0; k < n * n; ++k) {
    a[k] = A.entries[k].to_double();
    doubles = doubles && (std::isnormal(a[k]) || A.entries[k].is_zero());
  }
  std::vector<WideDouble> terms(n + 1), sizes(n + 1), hidden;
  std::vector<double> scratch;
  const bool lambda_hides = lambda == 0.0 || is_subnormal(lambda);
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    double e = 0.0;
    if (const std::optional<double> fast = doubles ? row_in_doubles(a, lambda, v, i, lambda_hides, undecided) : std::nullopt) {
      e = *fast;
    } else {
      hidden.clear();
      for (std::size_t j = 0; j < n; ++j) {
        terms[j] = A(i, j) * WideDouble(v[j]);
        sizes[j] = terms[j].abs();
        if (v[j] == 0.0 || is_subnormal(v[j])) hidden.push_back(A(i, j).abs() + (j == i ? WideDouble(std::fabs(lambda)) : WideDouble()));
      }
      terms[n] = -(WideDouble(lambda) * WideDouble(v[i]));
      sizes[n] = terms[n].abs();
      if (lambda_hides) hidden.push_back(WideDouble(std::fabs(v[i])));
      const WideDouble residual = wide_sum(terms, scratch).abs();
      if (!residual.is_zero()) {
        e = row_measure(residual, wide_sum(sizes, scratch), wide_sum(hidden, scratch) * subnormal_grant(), undecided);
      }
    }
    if (!(e <= worst)) worst = e;  // a NaN stays
  }
  return worst;
}

double own_scale_distance(std::span<const double> v, std::span<const double> w) {
  double same = 0.0, opposite = 0.0;
  for (std::size_t i = 0; i < v.size() && i < w.size(); ++i) {
    const double size = std::fabs(w[i]);
    same = worse(same, error_relative_to(excess(std::fabs(v[i] - w[i]), kTwoRoundingsGrant), size));
    opposite = worse(opposite, error_relative_to(excess(std::fabs(v[i] + w[i]), kTwoRoundingsGrant), size));
  }
  return std::min(same, opposite);
}

void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y) {
  y.resize(A.rows);
  for (std::size_t i = 0; i < A.rows; ++i) {
    y[i] = rounded_dot(A.row(i), x);
  }
}

// The unit eigenvector of A = D M D^-1 for the unit eigenvector w of M: D w divided by
// its length under the sign convention, each entry w_i 2^e_i / |D w| rounded once (an
// entry far below the largest may fall below the normal range and lose digits there).
std::vector<double> eigenvector_of_graded(const std::vector<double>& w, const DiagonalBalance& balance) {
  const std::vector<int>& e = balance.exponents;
  const int top = top_exponent(w, e, 1);
  std::vector<double> v(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) v[i] = std::ldexp(w[i], e[i] - top);
  const double length = euclidean_length(v);
  for (std::size_t i = 0; i < w.size(); ++i) v[i] = std::ldexp(w[i] / length, e[i] - top);
  apply_sign_convention(v, kSignTolerance);
  return v;
}

}  // namespace la
