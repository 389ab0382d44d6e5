/*
 * Reduces the difference between two script results to one number. Sequences are walked item by
 * item and the largest discrepancy wins; Bool and Str items are compared for equality, and other
 * items as real or complex numbers by relative difference. compute_rerun_discrepancy applies this
 * to chosen keys of two Dicts. Work is charged step by step along the way, and an error from a
 * charge or a conversion ends the comparison.
 */
#include "la/result_comparison.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "la/conventions.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "ov/text.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

namespace {

constexpr int kMaxNesting = 256;  // results are never nested this deep; guards the recursion

ov::ScriptResultOf<ov::Complex> as_complex(const ScriptValue& v) {
  if (auto z = ov::value_to_complex(v)) return *z;
  return ScriptError::type("unsupported operand for complex");
}

// abs() of a complex number, as the runtime takes it; exact for a real one.
ov::ScriptResultOf<double> modulus(double re, double im) {
  if (im == 0.0) return std::fabs(re);
  return ov::complex_abs_or_overflow(re, im);
}

// The runtime's max over a list of Floats: one charged comparison per further item.
// Unlike a plain max it never passes over a NaN: a result holding a NaN is no result.
ScriptResult max_of_discrepancies(const std::vector<double>& ds) {
  // The list must not be empty; both callers answer 0.0 for that case beforehand. [0.1, NaN, 0.3]
  // gives NaN, not 0.3.
  double best = ds.front();
  bool saw_nan = std::isnan(best);
  for (std::size_t i = 1; i < ds.size(); ++i) {
    OV_TRY(ov::charge_step());
    if (std::isnan(ds[i])) saw_nan = true;
    else if (best < ds[i]) best = ds[i];
  }
  return ScriptValue::from_float(saw_nan ? std::numeric_limits<double>::quiet_NaN() : best);
}

ScriptResult discrepancy(const ScriptValue& a, const ScriptValue& b, int depth) {
  const ValueVec* as = sequence_items(a);
  const ValueVec* bs = sequence_items(b);
  if (as || bs) {
    // A different shape is a full failure, not an error: [1, 2] against [1, 2, 3] gives the
    // failure residual without comparing items.
    if (!as || !bs || as->size() != bs->size()) return read_failure_residual();
    if (as->empty()) return ScriptValue::from_float(0.0);
    if (depth >= kMaxNesting) return ScriptError::other("results nested too deeply to compare");
    std::vector<double> ds;
    ds.reserve(as->size());
    for (std::size_t i = 0; i < as->size(); ++i) {
      ScriptValue d = OV_TRY(discrepancy((*as)[i], (*bs)[i], depth + 1));
      ds.push_back(OV_TRY(ov::value_to_float(d)));
    }
    return max_of_discrepancies(ds);
  }
  // Keeps a Bool or Str on either side away from the arithmetic below.
  if (a.is(Tag::Bool) || b.is(Tag::Bool) || a.is(Tag::Str) || b.is(Tag::Str)) {
    if (ov::value_eq(a, b)) return ScriptValue::from_float(0.0);
    return read_failure_residual();
  }
  return compute_relative_difference(a, b);
}

}  // namespace

// The divisor is at least 1, so small values are compared absolutely and large ones relatively:
// 0.001 and 0.003 give 0.002, while 1000 and 1001 give 1/1001. It also rules out division by zero.
ScriptResult compute_relative_difference(const ScriptValue& a, const ScriptValue& b) {
  const ov::Complex za = OV_TRY(as_complex(a));
  const ov::Complex zb = OV_TRY(as_complex(b));
  OV_TRY(ov::charge_step());  // the subtraction
  const double d = OV_TRY(modulus(za.re - zb.re, za.im - zb.im));
  const double ma = OV_TRY(modulus(za.re, za.im));
  const double mb = OV_TRY(modulus(zb.re, zb.im));
  // max(1.0, |za|, |zb|) walks from the front and moves on only to a greater value.
  double s = 1.0;
  for (double m : {ma, mb}) {
    OV_TRY(ov::charge_step());
    if (s < m) s = m;
  }
  OV_TRY(ov::charge_step());  // the division
  return ScriptValue::from_float(d / s);
}

ScriptResult compute_value_discrepancy(const ScriptValue& a, const ScriptValue& b) { return discrepancy(a, b, 0); }

double error_relative_to(double error, double size) {
  // Without this test a NaN error over a zero size would come out as the failure residual.
  if (std::isnan(error) || std::isnan(size)) return std::numeric_limits<double>::quiet_NaN();
  // Nothing can be relative to zero: no error over zero is a perfect 0.0, and any other error is a
  // failure.
  if (size == 0.0) return error == 0.0 ? 0.0 : failure_residual();
  return error / size;
}

double error_relative_to(WideDouble error, WideDouble size) {
  if (error.is_nan() || size.is_nan()) return std::numeric_limits<double>::quiet_NaN();
  if (size.is_zero()) return error.is_zero() ? 0.0 : failure_residual();
  // The division is done in WideDouble, and only the quotient is brought down to a double.
  return (error / size).to_double();
}

// Unlike compute_relative_difference it has no floor of 1 under the divisor: 0.003 reported
// against 0.001 gives about 2, not 0.002.
double relative_error(double reported, double reference) {
  return error_relative_to(std::fabs(reported - reference), std::fabs(reference));
}

ScriptResult dict_get(const ScriptValue& dict, std::string_view key) {
  if (!dict.is(Tag::Dict)) return ScriptError::type("object is not subscriptable");
  for (const auto& [k, v] : ov::dict_box(dict).pairs) {
    // Keys that are not Str are passed over, and the first match wins.
    if (k.is(Tag::Str) && ov::str_view(k) == key) return v;
  }
  return ScriptError::key(ov::repr_str(key));
}

// Only the listed keys count; further entries in either Dict are ignored, while a listed key
// absent from one of them is an error.
ScriptResult compute_rerun_discrepancy(const ScriptValue& outputs, const ScriptValue& reference,
                                       std::initializer_list<std::string_view> keys) {
  std::vector<double> ds;
  ds.reserve(keys.size());
  for (std::string_view key : keys) {
    const ScriptValue reported = OV_TRY(dict_get(outputs, key));
    const ScriptValue recomputed = OV_TRY(dict_get(reference, key));
    ScriptValue d = OV_TRY(compute_value_discrepancy(reported, recomputed));
    ds.push_back(OV_TRY(ov::value_to_float(d)));
  }
  if (ds.empty()) return ScriptValue::from_float(0.0);
  return max_of_discrepancies(ds);
}

}  // namespace la
