// Work-limit stops of the linear-system and sparse capabilities are never mistaken for
// answers or refusals: inside a body the call is not handled, inside a check the
// residual is NaN; with no limit the worked example is accepted.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "ov/coerce.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

const std::set<std::string>& system_keys() {
  static const std::set<std::string> keys = {
      "solve_linear_system", "solve_2x2_system", "solve_3x3_system", "rref", "linear_system_classification",
      "jacobi_iteration", "gauss_seidel", "conjugate_gradient", "tridiagonal_solve", "csr_format", "csc_format",
      "csr_to_dense", "sparse_matvec"};
  return keys;
}

ov::CoercedInputs worked_example_inputs(const ov::Procedure& procedure, const ov::JsonValue& cap) {
  ov::CoercedInputs coerced;
  for (const ov::InputSpec& spec : procedure.inputs) {
    const std::string& text = cap.find("example")->find(spec.symbol)->as_array()[0].as_string();
    ov::CoerceResult r = ov::coerce_input(spec, ov::InputValue::text(text));
    EXPECT_TRUE(std::holds_alternative<ov::CoercedValue>(r)) << procedure.key << " " << spec.symbol;
    if (auto* v = std::get_if<ov::CoercedValue>(&r)) coerced[spec.symbol] = *v;
  }
  return coerced;
}

TEST(SystemsWorkLimit, StopsBodiesAndChecks) {
  const ov::Model& model = linear_algebra_model();
  auto parsed = ov::parse_json_text(builtin_index_document());
  ASSERT_TRUE(std::holds_alternative<ov::JsonValue>(parsed));
  const ov::JsonValue& caps = *std::get<ov::JsonValue>(parsed).find("caps");
  std::size_t seen = 0;
  for (const DispatchRow& row : dispatch_table()) {
    if (!system_keys().count(std::string(row.key))) continue;
    ++seen;
    const ov::Procedure* procedure = ov::find_procedure(model.procedures, std::string(row.key));
    ASSERT_NE(procedure, nullptr) << row.key;
    const ov::CoercedInputs inputs = worked_example_inputs(*procedure, *caps.find(row.key));

    std::vector<ScriptValue> args;
    for (const ov::InputSpec& spec : procedure->inputs) args.push_back(ov::value_from_coerced_input(inputs.at(spec.symbol)));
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
    EXPECT_LE(solved->residual, 1e-15) << row.key;
  }
  EXPECT_EQ(seen, system_keys().size());
}

}  // namespace
}  // namespace la
