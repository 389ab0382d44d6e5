// Polynomial evaluation: p(x) and p'(x) by Horner's scheme with the derivative carried
// along, in exact decimal arithmetic (every coefficient and the point taken as the
// Fraction of its shortest decimal text), each result rounded once. So [0.1, 0.1, 0.1]
// at 0.1 gives 0.111, not the 0.11100000000000002 of double-precision Horner.
#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "procedures/numerical/exact_steps.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {

using namespace numerical;

ScriptResult polynomial_evaluation_body(ScriptValue coefficients, ScriptValue x) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  const Rational t = rational_of(OV_TRY(to_exact_number(x, "x")));
  const std::vector<Rational> a = rationals_of(OV_TRY(to_exact_vector(c)));
  Rational p(0), d(0);
  for (const Rational& ai : a) {
    OV_TRY(charge_steps(4));
    d = d * t + p;  // with p as the previous coefficient left it
    p = p * t + ai;
  }
  steps::NearestDoubles value, derivative;
  const double shown_p = value.round(p), shown_d = derivative.round(d);
  return steps::result_with_lines(
      {{"value", ScriptValue::from_float(shown_p)}, {"derivative", ScriptValue::from_float(shown_d)}},
      {steps::below_range_line({value.shown_one("p(x)"), derivative.shown_one("p'(x)")})});
}

ov::NativeOutcome polynomial_evaluation_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<polynomial_evaluation_body>, {"coefficients", "x"},
                            {"value", "derivative"});
}

}  // namespace la
