// Scaling and squaring with a Taylor series. The 1-norm and every matrix product sum
// correctly rounded; the scaling divides each entry by an exact power of two, so the
// scaled matrix carries no rounding of its own.
#include "la/matrix_exponential.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "ov/builtins.hpp"

namespace la {

namespace {

constexpr int kMostTerms = 39;
// A term at most this fraction of the sum no longer changes it.
constexpr double kNegligibleTerm = 1e-18;

double largest_magnitude(const std::vector<double>& m) {
  double most = 0.0;
  for (double x : m) most = std::max(most, std::fabs(x));
  return most;
}

}  // namespace

ov::ScriptResultOf<DoubleMatrix> compute_matrix_exponential(const DoubleMatrix& a, int extra_squarings) {
  if (a.rows != a.cols) {
    assert(false && "the exponential of a matrix that is not square");
    return nan_matrix(a.rows, a.cols);
  }
  const std::size_t n = a.rows;
  const double norm = one_norm(a);
  OV_TRY(charge_steps(2 * n));
  // log2 is exact at powers of two, so a norm of 2 gives s = 2, not 3.
  int s = extra_squarings;
  if (0.5 < norm) s += static_cast<int>(std::ceil(std::log2(norm / 0.5)));

  DoubleMatrix X(n, n);
  const double power = std::ldexp(1.0, s);
  for (std::size_t k = 0; k < n * n; ++k) X.entries[k] = a.entries[k] / power;
  DoubleMatrix E = DoubleMatrix::identity(n);
  DoubleMatrix T = E;
  for (int k = 1; k <= kMostTerms; ++k) {
    T = OV_TRY(multiply_rounded_matrices(T, X));
    for (double& t : T.entries) t /= k;
    for (std::size_t c = 0; c < n * n; ++c) E.entries[c] += T.entries[c];
    OV_TRY(charge_steps(2 * n * n + 2));
    // <=: a term that is exactly zero always ends the series.
    if (largest_magnitude(T.entries) <= kNegligibleTerm * largest_magnitude(E.entries)) break;
  }
  for (int k = 0; k < s; ++k) E = OV_TRY(multiply_rounded_matrices(E, E));
  return E;
}

}  // namespace la
