// Two passes of modified Gram-Schmidt, written once over the number. In doubles each
// operation rounds as the runtime's does; with an unbounded exponent each rounds the same
// way and nothing overflows or underflows, so the vectors come out as those of the same
// data scaled into the range would.
#include "la/gram_schmidt.hpp"

#include <span>
#include <vector>

#include "kernels/exact_support.hpp"

namespace la {

namespace {

double to_double(double x) { return x; }
double to_double(WideDouble x) { return x.to_double(); }

}  // namespace

template <class Number>
ov::ScriptResultOf<std::optional<MatrixOf<Number>>> two_pass_gram_schmidt(const MatrixOf<Number>& V, DoubleMatrix& L,
                                                                          int trusted_exponent) {
  const std::size_t k = V.rows, n = V.cols;
  OV_TRY(charge_steps(k * (k - 1) * 3 * n + 3 * k * n));
  const Number trusted = number_like(Number(), std::ldexp(1.0, trusted_exponent));
  MatrixOf<Number> E(k, n);
  std::vector<Number> w(n), coefficients(k), terms;
  std::vector<double> scratch;
  L = DoubleMatrix(k, k);
  for (std::size_t j = 0; j < k; ++j) {
    const std::span<const Number> v(V.entries.data() + j * n, n);
    std::copy(v.begin(), v.end(), w.begin());
    std::fill(coefficients.begin(), coefficients.end(), Number(0.0));
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t b = 0; b < j; ++b) {
        const std::span<const Number> e(E.entries.data() + b * n, n);
        const Number c = rounded_dot(e, std::span<const Number>(w), terms, scratch);
        coefficients[b] = coefficients[b] + c;
        for (std::size_t i = 0; i < n; ++i) w[i] = w[i] - c * e[i];
      }
    }
    const Number r = vector_length(std::span<const Number>(w), scratch);
    const Number length = vector_length(v, scratch);
    if (!smaller_magnitude(length * trusted, r)) return std::optional<MatrixOf<Number>>();
    for (std::size_t b = 0; b < j; ++b) L(j, b) = to_double(coefficients[b] / length);
    L(j, j) = to_double(r / length);
    for (std::size_t i = 0; i < n; ++i) E(j, i) = w[i] / r;
  }
  return std::optional<MatrixOf<Number>>(std::move(E));
}

template ov::ScriptResultOf<std::optional<DoubleMatrix>> two_pass_gram_schmidt<double>(const DoubleMatrix&,
                                                                                      DoubleMatrix&, int);
template ov::ScriptResultOf<std::optional<WideMatrix>> two_pass_gram_schmidt<WideDouble>(const WideMatrix&,
                                                                                        DoubleMatrix&, int);

}  // namespace la
