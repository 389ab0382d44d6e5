// The sign convention of unit eigenvectors, on script values and on doubles.
#include "procedures/eigenvalues/sign_convention.hpp"

#include <cmath>
#include <optional>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::ValueVec;

namespace {

// The index of the pivot entry, or nothing when the threshold is NaN (a NaN first
// magnitude, or an infinite largest one).
std::optional<std::size_t> sign_pivot(std::span<const double> mags, double tol) {
  // max() keeps the first of equals and never replaces a NaN it holds.
  double m = mags[0];
  for (std::size_t i = 1; i < mags.size(); ++i) {
    if (m < mags[i]) m = mags[i];
  }
  const double t = m - tol * (1.0 < m ? m : 1.0);
  for (std::size_t i = 0; i < mags.size(); ++i) {
    if (t <= mags[i]) return i;
  }
  return std::nullopt;
}

}  // namespace

ScriptResult normalize_eigenvector_sign(const ScriptValue& v, double tol) {
  if (!ov::value_is_true(v)) return v;
  ValueVec owned;
  const ValueVec* items = sequence_items(v);
  if (!items) {
    owned = OV_TRY(ov::value_iter_collect(v));
    items = &owned;
  }
  OV_TRY(charge_steps(3 + 2 * items->size()));
  std::vector<double> mags;
  std::vector<double> reals;
  mags.reserve(items->size());
  for (const ScriptValue& x : *items) {
    const auto z = ov::value_to_complex(x);
    if (!z) return ScriptError::type("unsupported operand for complex");
    mags.push_back(ov::complex_abs(*z));
    reals.push_back(z->re);
  }
  const auto pivot = sign_pivot(mags, tol);
  if (!pivot || !(reals[*pivot] < 0.0)) return ov::value_new_list(*items);
  ValueVec negated;
  negated.reserve(items->size());
  for (const ScriptValue& x : *items) negated.push_back(OV_TRY(ov::op_neg(x)));
  return ov::value_new_list(std::move(negated));
}

ScriptResult has_sign_convention(const ScriptValue& v, double tol) {
  const ScriptValue signed_v = OV_TRY(normalize_eigenvector_sign(v, tol));
  const ScriptValue items = ov::value_new_list(OV_TRY(ov::value_iter_collect(v)));
  return ScriptValue::from_bool(ov::value_eq(signed_v, items));
}

void apply_sign_convention(std::vector<double>& v, double tol) {
  if (v.empty()) return;
  std::vector<double> mags(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) mags[i] = std::fabs(v[i]);
  const auto pivot = sign_pivot(mags, tol);
  const bool negate = pivot && v[*pivot] < 0.0;
  // 0.0 - x rather than -x, and + 0.0 where it is kept: no entry shows as -0.0.
  for (double& x : v) x = negate ? 0.0 - x : x + 0.0;
}

}  // namespace la
