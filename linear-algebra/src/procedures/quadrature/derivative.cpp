// The derivative of equally spaced samples: central differences inside, first-order
// one-sided differences at the two ends. The samples and the spacing are taken as the
// exact values of their decimal texts, so (0.4 - 0.1)/(2 * 0.1) is exactly 1.5; each
// estimate rounds once. The check re-runs the body.
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/dispatch.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/quadrature/quadrature_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace quadrature;
using steps::exact_items;
using steps::float_list;
using steps::refuse;
using steps::result_dict;

namespace {
constexpr std::int64_t kMaxSamples = 200;
}  // namespace

ScriptResult numerical_derivative_body(ScriptValue y, ScriptValue h) {
  y = OV_TRY(parse_vector_input(y, "y", std::nullopt, 2, kMaxSamples));
  OV_TRY(require_finite_real(h, "h"));
  if (ov::value_is_true(OV_TRY(ov::op_le(h, ScriptValue::from_int(0))))) {
    return refuse("the spacing h must be positive");
  }
  const std::vector<Rational> Y = exact_items(ov::list_box(y).items);
  const Rational H = exact_value(h);
  const std::size_t n = Y.size();
  std::vector<Rational> D(n);
  OV_TRY(charge_steps(2));
  D[0] = (Y[1] - Y[0]) / H;
  const Rational twice_h = 2 * H;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    OV_TRY(charge_steps(3));
    D[i] = (Y[i + 1] - Y[i - 1]) / twice_h;
  }
  OV_TRY(charge_steps(2));
  D[n - 1] = (Y[n - 1] - Y[n - 2]) / H;
  steps::NearestDoubles shown;
  std::vector<double> derivative;
  derivative.reserve(n);
  for (const Rational& d : D) derivative.push_back(shown.round(d));
  return steps::result_with_lines({{"derivative", float_list(derivative)}},
                                  {steps::below_range_line({shown.shown("estimates")})});
}

ov::NativeOutcome numerical_derivative_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<numerical_derivative_body>, {"y", "h"}, {"derivative"});
}

}  // namespace la
