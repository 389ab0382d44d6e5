// The general eigenvalues capability: the whole spectrum of a real square matrix by
// balancing, Householder reduction and shifted QR steps, in canonical order (real
// eigenvalues ascending, then conjugate pairs by real part, positive imaginary part
// first), with the spectral radius.
//
// The QR steps are backward stable at the size of the matrix they work on: their error
// is some 1e-16 of its norm. For a graded A (D A D^-1 of a modest matrix, with D of
// widely spread powers of ten) that norm is enormous beside the eigenvalues, so A is
// balanced first, by a diagonal similarity of powers of two that rounds nothing, and
// both the spectrum and its check work at the balanced size.
#include <algorithm>
#include <cmath>

#include "la/conventions.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "procedures/eigenvalues/eigen_inputs.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/own_scale_spectrum.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

// The largest modulus of the values, the first of equals; a NaN held stays.
ScriptResultOf<double> largest_modulus(const ValueVec& values) {
  double best = 0.0;
  bool first = true;
  for (const ScriptValue& v : values) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    const double m = OV_TRY(ov::builtin_abs(ScriptValue::from_complex(z->re, z->im))).as_float();
    if (first || best < m) best = m;
    first = false;
  }
  if (first) return ScriptError::value("max() arg is an empty sequence");
  return best;
}

// The canonical List of the spectrum where each value is right at its own size, and
// otherwise the spectrum at its own size (spectrum_at_own_scale) in canonical order;
// refused where no list right at its own size can be had, for beside |B| the QR values
// can show a complex pair as two real values.
ScriptResult right_at_own_scale(const std::vector<ov::Rational>& p, std::span<const SpectrumValue> spectrum) {
  const auto values = OV_TRY(spectrum_at_own_scale(p, spectrum));
  if (!values) return refuse(kSpectrumUnresolved);
  for (const SpectrumValue& v : *values) {
    if (!std::isfinite(v.re) || !std::isfinite(v.im)) return refuse(kResultTooLarge);
  }
  // The QR values, where they are proved, are already in this order.
  return spectrum_value(proved_eigenvalue_order(std::move(*values)));
}

}  // namespace

ScriptResult general_eigenvalues_body(ScriptValue A) {
  const EigenInput in = OV_TRY(read_eigen_input(OV_TRY(parse_square_matrix_input(A))));
  const ScaledSquareMatrix read = OV_TRY(balanced_kernel_matrix(in));
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  std::vector<SpectrumValue> spectrum = OV_TRY(reference_spectrum(p, read.M, read.exponent));
  if (read.exponent != 0) spectrum = OV_TRY(scale_spectrum_back(std::move(spectrum), read.exponent, frobenius_norm(read.M)));
  const ScriptValue eigenvalues = OV_TRY(right_at_own_scale(p, spectrum));
  const double radius = OV_TRY(largest_modulus(*OV_TRY(items(eigenvalues))));
  if (!std::isfinite(radius)) return refuse(kResultTooLarge);
  return result_dict({{"eigenvalues", eigenvalues}, {"spectral_radius", flt(radius)}});
}

ScriptResult check_general_eigenvalues(const ScriptValue& inputs, const ScriptValue& outputs) {
  const EigenInput in = OV_TRY(read_eigen_input(OV_TRY(dict_get(inputs, "A"))));
  const ScriptValue lambda = OV_TRY(dict_get(outputs, "eigenvalues"));
  const ValueVec& values = *OV_TRY(items(lambda));
  if (values.size() != in.doubles.rows) return read_failure_residual();
  // The reported list must already be canonical: ordering it again changes nothing,
  // value for value. Every value is proved real or complex at its own size below, so it
  // is ordered as it is classed.
  const std::vector<SpectrumValue> ordered = OV_TRY(proved_eigenvalue_order(lambda));
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const auto y = ov::value_to_complex(values[i]);
    if (!y || !(ordered[i].re == y->re && ordered[i].im == y->im)) return read_failure_residual();
  }
  const ScriptValue r1 = OV_TRY(check_eigenvalues(in, lambda));
  const double radius = OV_TRY(largest_modulus(values));
  const ScriptValue r2 = OV_TRY(compute_relative_difference(OV_TRY(dict_get(outputs, "spectral_radius")), flt(radius)));
  return max_of({r1, r2});
}

ov::NativeOutcome general_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_general_eigenvalues(in, out); });
}

}  // namespace la
