// Running a capability's whole call under a work limit that stops it inside the body, then
// inside the check, for the tests that a stop is never mistaken for an answer or a refusal.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "la_test_values.hpp"
#include "ov/coerce.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"

namespace la::test {

// The worked example's inputs of a capability (its entry in the index document), coerced
// as the engine hands them over.
inline ov::CoercedInputs worked_example_inputs(const ov::Procedure& procedure, const ov::JsonValue& cap) {
  ov::CoercedInputs coerced;
  for (const ov::InputSpec& spec : procedure.inputs) {
    const std::string& text = cap.find("example")->find(spec.symbol)->as_array()[0].as_string();
    if (spec.type == "number") {
      coerced[spec.symbol] = ov::CoercedValue{std::stod(text)};
      continue;
    }
    ov::CoerceResult r = ov::coerce_input(spec, ov::InputValue::text(text));
    EXPECT_TRUE(std::holds_alternative<ov::CoercedValue>(r)) << procedure.key << " " << spec.symbol;
    if (auto* v = std::get_if<ov::CoercedValue>(&r)) coerced[spec.symbol] = *v;
  }
  return coerced;
}

// Counts the steps of one run of the row's body on `args`, then expects the whole call to
// be not handled when the limit falls inside the body and to report a NaN residual when
// it falls inside the check. `residual` receives the residual of a call with no limit;
// it stays NaN when an assertion stopped the run early.
inline void expect_work_limit_stops(const DispatchRow& row, const ov::CoercedInputs& inputs, std::vector<ScriptValue> args,
                                    double& residual) {
  residual = std::numeric_limits<double>::quiet_NaN();
  const std::uint64_t before = ov::step_budget().step_count;
  ASSERT_TRUE(row.body(std::span(args.data(), args.size())).ok()) << row.key;
  const std::uint64_t body_steps = ov::step_budget().step_count - before;
  ASSERT_GT(body_steps, 0u) << row.key;
  {
    ov::StepLimitGuard limit(ov::step_budget().step_count + body_steps - 1);
    ov::NativeOutcome out;
    call_native_procedure(out, row.key, inputs);
    EXPECT_TRUE(std::holds_alternative<ov::NativeOutcome::NotHandled>(out.result)) << row.key;
  }
  {
    ov::StepLimitGuard limit(ov::step_budget().step_count + body_steps);
    ov::NativeOutcome out;
    call_native_procedure(out, row.key, inputs);
    const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
    ASSERT_NE(solved, nullptr) << row.key;
    EXPECT_TRUE(std::isnan(solved->residual)) << row.key << " " << solved->residual;
  }
  ov::NativeOutcome out;
  call_native_procedure(out, row.key, inputs);
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
  ASSERT_NE(solved, nullptr) << row.key;
  residual = solved->residual;
}

}  // namespace la::test
