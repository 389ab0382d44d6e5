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
#include "la_test_solve.hpp"
#include "la_test_work_limit.hpp"
#include "ov/coerce.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

const std::set<std::string>& system_keys() {
  static const std::set<std::string> keys = {
      "solve_linear_system", "solve_2x2_system", "solve_3x3_system", "rref", "linear_system_classification",
      "jacobi_iteration", "gauss_seidel", "conjugate_gradient", "tridiagonal_solve", "csr_format", "csc_format",
      "csr_to_dense", "sparse_matvec"};
  return keys;
}

TEST(SystemsWorkLimit, StopsBodiesAndChecks) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue* caps_object = builtin_index_caps();
  ASSERT_NE(caps_object, nullptr);
  const ov::JsonValue& caps = *caps_object;
  std::size_t seen = 0;
  for (const DispatchRow& row : dispatch_table()) {
    if (!system_keys().count(std::string(row.key))) continue;
    ++seen;
    const ov::Procedure* procedure = ov::find_procedure(model.procedures, std::string(row.key));
    ASSERT_NE(procedure, nullptr) << row.key;
    const ov::CoercedInputs inputs = worked_example_inputs(*procedure, *caps.find(row.key));

    std::vector<ScriptValue> args;
    for (const ov::InputSpec& spec : procedure->inputs) args.push_back(ov::value_from_coerced_input(inputs.at(spec.symbol)));
    double unlimited = 0.0;
    expect_work_limit_stops(row, inputs, std::move(args), unlimited);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_LE(unlimited, 1e-15) << row.key;
  }
  EXPECT_EQ(seen, system_keys().size());
}

}  // namespace
}  // namespace la
