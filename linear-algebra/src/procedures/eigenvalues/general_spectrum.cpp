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
// otherwise the spectrum at its own size (spectrum_at_own_scale) in the order the check
// expects for the balanced matrix `read`; the QR spectrum as it is where no list right
// at its own size can be had, for it is right beside |B|.
ScriptResult right_at_own_scale(const std::vector<ov::Rational>& p, std::span<const SpectrumValue> spectrum,
                                const ScaledSquareMatrix& read) {
  const auto values = OV_TRY(spectrum_at_own_scale(p, spectrum));
  if (!values) return spectrum_value(spectrum);
  for (const SpectrumValue& v : *values) {
    if (!std::isfinite(v.re)) return refuse(kResultTooLarge);
  }
  if (values->size() == spectrum.size() && std::equal(values->begin(), values->end(), spectrum.begin(),
                                                      [](const SpectrumValue& a, const SpectrumValue& b) {
                                                        return a.re == b.re && a.im == b.im && a.complex == b.complex;
                                                      })) {
    return spectrum_value(spectrum);
  }
  return canonical_eigenvalue_order(spectrum_value(*values), read);
}

}  // namespace

ScriptResult general_eigenvalues_body(ScriptValue A) {
  A = OV_TRY(parse_square_matrix_input(A));
  const ScaledSquareMatrix read = OV_TRY(balanced_kernel_matrix(A));
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(A));
  std::vector<SpectrumValue> spectrum = OV_TRY(reference_spectrum(p, read.M, read.exponent));
  if (read.exponent != 0) spectrum = OV_TRY(scale_spectrum_back(std::move(spectrum), read.exponent, frobenius_norm(read.M)));
  // An eigenvalue, or the modulus of one, past the largest double.
  for (const SpectrumValue& v : spectrum) {
    if (!std::isfinite(v.re) || !std::isfinite(v.im) || !std::isfinite(ov::complex_abs(v.re, v.im))) {
      return refuse(kResultTooLarge);
    }
  }
  const ScriptValue eigenvalues = OV_TRY(right_at_own_scale(p, spectrum, read));
  const double radius = OV_TRY(largest_modulus(*OV_TRY(items(eigenvalues))));
  return result_dict({{"eigenvalues", eigenvalues}, {"spectral_radius", flt(radius)}});
}

ScriptResult check_general_eigenvalues(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue lambda = OV_TRY(dict_get(outputs, "eigenvalues"));
  const ValueVec& values = *OV_TRY(items(lambda));
  if (static_cast<std::int64_t>(values.size()) != OV_TRY(length(A))) return read_failure_residual();
  // The reported list must already be canonical: ordering it again changes nothing,
  // value for value. A list that cannot be paired is wrong, not an error of the check.
  // Real and complex values are told apart at the balanced size, as the body told them.
  ScriptResult canonical = [&]() -> ScriptResult {
    return canonical_eigenvalue_order(lambda, OV_TRY(balanced_kernel_matrix(A)));
  }();
  if (!canonical.ok()) {
    if (canonical.error().kind() == ov::ErrorKind::Value) return read_failure_residual();
    return std::move(canonical).error();
  }
  const ValueVec& ordered = *OV_TRY(items(canonical.value()));
  for (std::size_t i = 0; i < ordered.size() && i < values.size(); ++i) {
    const auto x = ov::value_to_complex(ordered[i]);
    const auto y = ov::value_to_complex(values[i]);
    if (!x || !y || !(x->re == y->re && x->im == y->im)) return read_failure_residual();
  }
  const ScriptValue r1 = OV_TRY(check_eigenvalues(A, lambda));
  const double radius = OV_TRY(largest_modulus(values));
  const ScriptValue r2 = OV_TRY(compute_relative_difference(OV_TRY(dict_get(outputs, "spectral_radius")), flt(radius)));
  return max_of({r1, r2});
}

ov::NativeOutcome general_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_general_eigenvalues(in, out); });
}

}  // namespace la
