// The power-sum check of a claimed spectrum. It compares traces
// computed exactly (each rounded once) with power sums of the claimed values in complex
// double precision, scaled by the k-th power of |B|_F for the balanced B = D^-1 A D,
// whatever its size: equal power sums for k = 1 .. n mean equal values with equal
// multiplicities, whatever their order, and values of 0 for a tiny nonzero matrix fail.
#include "procedures/eigenvalues/eigen_inputs.hpp"
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/characteristic_data.hpp"
#include "procedures/eigenvalues/proved_spectrum.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/balancing.hpp"
#include "la/conventions.hpp"
#include "la/exact_traces.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Complex;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

// z ** k as the runtime's power forms it (squaring over the bits of k); infinite parts
// where it overflows, as a wrong value's powers may, which the prescaled form measures.
Complex cpow(Complex z, unsigned k) {
  const auto power = ov::complex_pow(z, {static_cast<double>(k), 0.0});
  if (power.ok()) return power.value();
  const double inf = std::numeric_limits<double>::infinity();
  return {inf, inf};
}

// max_k |sum_j z_j^k - t_k| / s^k, NaN as soon as one term is NaN, with the scale s
// given as significand times 2^exponent. `prescaled` divides the values by s and the
// exact traces by s^k before they meet, so that no power of a large value overflows and
// none of a small one underflows; the plain form (exponent 0) serves where s^n stays
// well inside the double range, and costs no exact division. `allowance` is how far
// rounding into the subnormal range may have moved the values in all (their own error
// bound beyond which the check cannot see): each term first gives up what it can move
// the k-th power sum by, k m^(k-1) allowance for values of magnitude at most m.
double power_sum_residual(std::vector<Complex> zs, const std::vector<ov::Rational>& traces, double significand,
                          int exponent, bool prescaled, double allowance) {
  const ov::Rational exact_scale = times_power_of_two(ov::Rational(significand), exponent);
  ov::Rational scale_power = 1;
  double largest = 1.0;
  if (prescaled) {
    for (Complex& z : zs) {
      z = {std::ldexp(z.re, -exponent) / significand, std::ldexp(z.im, -exponent) / significand};
      largest = std::max(largest, ov::complex_abs(z));
    }
    allowance = std::ldexp(allowance, -exponent) / significand;
    largest += allowance;
  }
  double worst = 0.0;
  for (std::size_t k = 1; k <= traces.size(); ++k) {
    Complex s{0.0, 0.0};
    for (const Complex& z : zs) {
      const Complex p = cpow(z, static_cast<unsigned>(k));
      s = {s.re + p.re, s.im + p.im};
    }
    double e;
    if (prescaled) {
      scale_power *= exact_scale;
      const double trace = ov::rational_to_float(traces[k - 1] / scale_power);
      e = ov::complex_abs(s.re - trace, s.im - 0.0);
      if (allowance > 0.0) {
        e = excess(e, static_cast<double>(k) * std::pow(largest, static_cast<double>(k - 1)) * allowance);
      }
    } else {
      const double trace = ov::rational_to_float(traces[k - 1]);
      e = ov::complex_abs(s.re - trace, s.im - 0.0) / std::pow(significand, static_cast<double>(k));
    }
    if (std::isnan(e)) return e;
    if (worst < e) worst = e;
  }
  return worst;
}

}  // namespace

ScriptResult check_eigenvalues(const ScriptValue& A, const ScriptValue& lambda) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* values = sequence_items(lambda);
  if (!rows || !values) return ScriptError::type("object has no len()");
  if (values->size() != rows->size()) return read_failure_residual();
  return check_eigenvalues(OV_TRY(read_eigen_input(A)), lambda);
}

ScriptResult check_eigenvalues(const EigenInput& in, const ScriptValue& lambda) {
  const std::size_t n = in.doubles.rows;
  const ValueVec* values = sequence_items(lambda);
  if (!values) return ScriptError::type("object has no len()");
  if (values->size() != n) return read_failure_residual();
  const ExactSpectralData& spectral = *OV_TRY(exact_spectral_data(in.exact));
  const std::vector<ov::Rational>& exact = spectral.traces;
  // The differences are measured against |B|_F^k, B = D^-1 A D balanced by powers of two,
  // not against |A|_F^k. B is exactly similar to A, so tr(B^k) = tr(A^k) and every
  // eigenvalue has a modulus of at most |B|_F: the scale still bounds the values a
  // correct list holds, and it comes from A alone, never from the claimed values (a
  // scale such as sum |lambda_j|^k would grow with a wildly wrong list and pass it).
  // |A|_F bounds them too, but for a graded A it exceeds them by as much as the grading
  // spreads, and then lists wrong in every digit pass. A balanced A (D = I), a symmetric
  // one among them, is measured against |A|_F as it is.
  DoubleMatrix M = in.doubles;
  OV_TRY(balance_matrix(M));
  const double scale = frobenius_norm(M);
  std::vector<Complex> zs;
  zs.reserve(n);
  double allowance = 0.0;
  for (const ScriptValue& v : *values) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    zs.push_back(*z);
    allowance += subnormal_rounding(*z);
  }
  OV_TRY(charge_steps(n * (n + 4)));
  // Beside the norm the power sums cannot see the small eigenvalues of a graded matrix,
  // nor the imaginary parts of a pair far smaller than |B|: every value must be proved
  // right at its own size. The bodies find such a list wherever one can be had, and
  // refuse where it cannot.
  if (!OV_TRY(eigenvalues_proved(spectral.polynomial, zs))) return read_failure_residual();
  if (scale == 0.0) {
    // The zero matrix: every eigenvalue is exactly 0.
    for (const Complex& z : zs) {
      if (z.re != 0.0 || z.im != 0.0) return read_failure_residual();
    }
    return ScriptValue::from_float(0.0);
  }
  if (!std::isfinite(scale) || allowance > 0.0) {
    // A norm past the double range, or values rounded into the subnormal range: the
    // norm as a significand of unit size and a power of two, and every term measured
    // against it.
    const int exponent = scale_to_unit_size(M.entries);
    return ScriptValue::from_float(power_sum_residual(std::move(zs), exact, frobenius_norm(M), exponent, true, allowance));
  }
  // |A|_F^n within 2^(+-kPowerRangeExponent): no power below leaves the double range.
  const bool plain = static_cast<std::size_t>(std::abs(std::ilogb(scale)) + 1) * n <= kPowerRangeExponent;
  double worst = power_sum_residual(zs, exact, scale, 0, !plain, 0.0);
  // A wrong value can be large enough to overflow its own powers; the prescaled form
  // then says how wrong it is.
  if (plain && !std::isfinite(worst)) worst = power_sum_residual(std::move(zs), exact, scale, 0, true, 0.0);
  return ScriptValue::from_float(worst);
}

}  // namespace la
