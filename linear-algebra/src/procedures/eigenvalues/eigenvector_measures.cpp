// The measures of an eigenvector: each sum of products rounded once, in doubles or in
// wide doubles where the terms pass the double range.
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"

#include <algorithm>
#include <cmath>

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

double entrywise_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v) {
  const std::size_t n = A.rows;
  std::vector<WideDouble> terms(n + 1), sizes(n + 1);
  std::vector<double> scratch;
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      terms[j] = A(i, j) * WideDouble(v[j]);
      sizes[j] = terms[j].abs();
    }
    terms[n] = -(WideDouble(lambda) * WideDouble(v[i]));
    sizes[n] = terms[n].abs();
    const WideDouble residual = wide_sum(terms, scratch).abs();
    if (residual.is_zero()) continue;
    const double e = (residual / wide_sum(sizes, scratch)).to_double();
    if (!(e <= worst)) worst = e;  // a NaN stays
  }
  return worst;
}

double entrywise_distance(std::span<const double> v, std::span<const double> w) {
  double same = 0.0, opposite = 0.0;
  for (std::size_t i = 0; i < v.size() && i < w.size(); ++i) {
    same = std::max(same, std::fabs(v[i] - w[i]));
    opposite = std::max(opposite, std::fabs(v[i] + w[i]));
  }
  return std::min(same, opposite);
}

void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y) {
  y.resize(A.rows);
  for (std::size_t i = 0; i < A.rows; ++i) {
    y[i] = rounded_dot(A.row(i), x);
  }
}

// |M v - lambda v| / |M|_F, lambda in M's units, less what rounding lambda into the
// subnormal range may move it by (`rounding` in M's units, times |v|).
double plain_eigen_residual(const DoubleMatrix& M, double lambda, double rounding, std::span<const double> v) {
  std::vector<double> y, r(M.rows);
  float_matvec(M, v, y);
  for (std::size_t i = 0; i < M.rows; ++i) r[i] = y[i] - lambda * v[i];
  return error_relative_to(excess(euclidean_length(r), rounding * euclidean_length(v)), frobenius_norm(M));
}

// The eigen-equation of a unit vector v of A = 2^exponent D M D^-1 (D != I), measured in
// the balanced frame: w = D^-1 v, brought to a largest entry in [1, 2) by a power of two,
// and |M w - lambda w| / (|M|_F |w|), lambda in M's units. That relative residual is
// multiplied by the amplification k = |w| max_i d_i / |D w| >= 1 / sqrt(n), the most by
// which an error of w relative to its length can move v = D w / |D w| relative to its
// length: the answer must hold in A's own frame as well as in the balanced one. (A w
// concentrated on entries whose d_i are small, beside tiny entries with large d_i, gives
// a v whose larger entries rest on those tiny ones, and a large k.)
//
// Allowances, each of a rounding no double can avoid: lambda's own (`lambda_rounding`,
// in M's units) times |w|; and for each entry of v that is 0 or below the normal range,
// its spacing 2^-1074 carried into the frame, which moves M w - lambda w by at most
// (|M|_F + |lambda|) times as much. The second is granted only while it stays below
// kShownVectorTolerance |M|_F |w|: an allowance that large would excuse a wrong vector too.
// What the balancing's own rounding moved M by (`matrix_rounding`, in M's units) is
// added instead, for it is hidden from M w - lambda w. NaN when a term is NaN.
double graded_eigen_residual(const DoubleMatrix& M, double lambda, double lambda_rounding, double matrix_rounding,
                             std::span<const double> v, const DiagonalBalance& balance) {
  const std::vector<int>& e = balance.exponents;
  const std::size_t n = M.rows;
  const int top = top_exponent(v, e, -1);
  std::vector<double> w(n), moves, y, r(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int shift = -top - e[i];
    w[i] = std::ldexp(v[i], shift);
    if (v[i] == 0.0 || is_subnormal(v[i])) moves.push_back(subnormal_grant_at(-shift, 2.0));
  }
  const double s = frobenius_norm(M);
  const double length = euclidean_length(w);
  float_matvec(M, w, y);
  for (std::size_t i = 0; i < n; ++i) r[i] = y[i] - lambda * w[i];
  double allowance = lambda_rounding * length;
  const double moved = (s + std::fabs(lambda)) * euclidean_length(moves);
  if (moved <= kShownVectorTolerance * s * length) allowance += moved;
  const double frame =
      error_relative_to(excess(euclidean_length(r), allowance), s * length) + error_relative_to(matrix_rounding, s);
  // |D^-1 v| max d_i with |v| = 1: |w| 2^top 2^max(e).
  const int largest = *std::max_element(e.begin(), e.end());
  const double amplification = std::ldexp(length / euclidean_length(v), top + largest);
  return frame == 0.0 ? 0.0 : frame * amplification;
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
