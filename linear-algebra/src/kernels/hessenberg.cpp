// Householder reduction of a real square matrix to upper Hessenberg form, each
// reflection's products summed with rounded_dot.
#include <cmath>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/own_scale.hpp"

namespace la {

using ov::ScriptResultOf;

ScriptResultOf<DoubleMatrix> reduce_to_hessenberg(const DoubleMatrix& A) {
  DoubleMatrix H = A;
  const std::size_t n = A.rows;
  std::vector<double> x, v, column, terms;
  for (std::size_t k = 0; k + 2 < n; ++k) {
    const std::size_t m = n - k - 1;
    x.assign(m, 0.0);
    for (std::size_t i = 0; i < m; ++i) x[i] = H(k + 1 + i, k);
    // The reflection depends on the direction of x alone: a tiny x is brought to unit
    // size first, for a v of subnormal entries divided by its length is no unit vector,
    // and the reflection is not orthogonal (an error that then grows with the largest
    // entry of the matrix). Larger x keep their digits.
    if (unit_scale_exponent(x) < kTinyDirectionExponent) scale_to_unit_size(x);
    OV_TRY(charge_steps(m));
    const double sigma = euclidean_length(x, terms);
    // An exactly zero column segment needs no reflection; its entries keep their sign.
    if (sigma == 0.0) continue;
    const double alpha = -std::copysign(sigma, x[0]);
    v = x;
    v[0] = x[0] - alpha;
    OV_TRY(charge_steps(1 + m));
    const double tau = euclidean_length(v, terms);
    if (tau == 0.0) continue;
    OV_TRY(charge_steps(m));
    for (double& e : v) e /= tau;
    // From the left: rows k+1 .. n-1, every column (the ones left of k included).
    OV_TRY(charge_steps(n * (3 * m + 1)));
    column.resize(m);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < m; ++i) column[i] = H(k + 1 + i, j);
      const double s = 2.0 * rounded_dot(v, column, terms);
      for (std::size_t i = 0; i < m; ++i) H(k + 1 + i, j) = H(k + 1 + i, j) - s * v[i];
    }
    // From the right, on what the left reflection left.
    OV_TRY(charge_steps(n * (3 * m + 1)));
    for (std::size_t i = 0; i < n; ++i) {
      const double s = 2.0 * rounded_dot(H.row(i).subspan(k + 1, m), v, terms);
      for (std::size_t j = 0; j < m; ++j) H(i, k + 1 + j) = H(i, k + 1 + j) - s * v[j];
    }
    for (std::size_t i = k + 2; i < n; ++i) H(i, k) = 0.0;
  }
  return H;
}

}  // namespace la
