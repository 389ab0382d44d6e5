// The general eigenvalues capability: the whole spectrum of a real square matrix by
// balancing, Householder reduction and shifted QR steps, in canonical order (real
// eigenvalues ascending, then conjugate pairs by real part, positive imaginary part
// first), with the spectral radius.
//
// The QR steps are backward stable at the size of the matrix they work on: their error
// is some 1e-16 of its norm, which for a graded A (D A D^-1 of a modest matrix, with D of
// widely spread powers of ten) is enormous beside its small eigenvalues, and which leaves
// noise in the last digits of every eigenvalue. A is balanced first, by a diagonal
// similarity of powers of two that rounds nothing, and the values the steps find seed
// the proof on the exact characteristic polynomial (proved_spectrum.hpp), which shows
// each eigenvalue as the double nearest to it.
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
#include "procedures/eigenvalues/characteristic_data.hpp"
#include "procedures/eigenvalues/proved_spectrum.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

// The largest modulus of the values, each part times 2^scale (exact while it stays
// normal), the first of equals; a NaN held stays.
ScriptResultOf<double> largest_modulus(const ValueVec& values, int scale = 0) {
  double best = 0.0;
  bool first = true;
  for (const ScriptValue& v : values) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    const ScriptValue scaled = ScriptValue::from_complex(std::ldexp(z->re, scale), std::ldexp(z->im, scale));
    const double m = OV_TRY(ov::builtin_abs(scaled)).as_float();
    if (first || best < m) best = m;
    first = false;
  }
  if (first) return ScriptError::value("max() arg is an empty sequence");
  return best;
}

// The eigenvalues the QR steps find for A = 2^exponent M (balanced), scaled to A's size,
// as seeds of the proof: where the steps cannot class their values into conjugate pairs
// or do not converge, the values they found, each real where its imaginary part is 0.
ScriptResultOf<std::vector<SpectrumValue>> qr_seeds(const ScaledSquareMatrix& read) {
  std::vector<ov::Complex> found;
  auto computed = qr_spectrum(read.M, found);
  std::vector<SpectrumValue> seeds;
  if (computed.ok()) {
    seeds = std::move(computed).value();
  } else if (computed.error().kind() == ov::ErrorKind::Value) {
    for (const ov::Complex& z : found) seeds.push_back({z.re, z.im, z.im != 0.0});
  } else {
    return std::move(computed).error();
  }
  for (SpectrumValue& v : seeds) {
    v.re = std::ldexp(v.re, read.exponent);
    v.im = std::ldexp(v.im, read.exponent);
  }
  return seeds;
}

}  // namespace

ScriptResult general_eigenvalues_body(ScriptValue A) {
  const EigenInput in = OV_TRY(read_eigen_input(OV_TRY(parse_square_matrix_input(A))));
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(in.exact));
  const std::vector<SpectrumValue> seeds = OV_TRY(qr_seeds(OV_TRY(balanced_kernel_matrix(in))));
  const auto proved = OV_TRY(proved_eigenvalues(p, seeds));
  if (!proved) return refuse(OV_TRY(unproved_spectrum_cause(p)));
  for (const SpectrumValue& v : proved->values) {
    if (!std::isfinite(v.re) || !std::isfinite(v.im)) return refuse(kResultTooLarge);
  }
  // The radius is the largest modulus, as the double nearest to it: of the values shown,
  // each part rounded once, it can lie a unit off.
  if (!std::isfinite(proved->spectral_radius)) return refuse(kResultTooLarge);
  std::vector<double> parts;
  for (const SpectrumValue& v : proved->values) {
    parts.push_back(v.re);
    if (v.complex) parts.push_back(v.im);
  }
  const ShownNumbers values{"eigenvalues", parts, proved->rounded_to_zero, false, proved->nearest};
  const ShownNumbers radius{"the spectral radius", {&proved->spectral_radius, 1}, proved->radius_rounded_to_zero, true,
                            proved->radius_nearest};
  return result_with_lines({{"eigenvalues", spectrum_value(proved->values)},
                            {"spectral_radius", flt(proved->spectral_radius)}},
                           {below_range_line({values, radius})});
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
  ScriptValue reported = OV_TRY(dict_get(outputs, "spectral_radius"));
  ScriptResultOf<double> radius = largest_modulus(values);
  if (!radius.ok() && radius.error().kind() == ov::ErrorKind::Overflow && reported.is(ov::Tag::Float) &&
      std::isfinite(reported.as_float())) {
    // The parts shown, each rounded once, can have a modulus past the largest double
    // though the eigenvalue's own rounds to it (1.7976931348623157e308 +- 1.97e300i),
    // where abs() overflows: both are compared at half their size.
    radius = largest_modulus(values, -1);
    reported = flt(std::ldexp(reported.as_float(), -1));
  }
  const ScriptValue r2 = OV_TRY(compute_relative_difference(reported, flt(OV_TRY(std::move(radius)))));
  return max_of({r1, r2});
}

ov::NativeOutcome general_eigenvalues_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) { return check_general_eigenvalues(in, out); });
}

}  // namespace la
