// What the tests of the linear-system and sparse capabilities share beyond asking the engine:
// reading its answer, texts of large inputs, and the tables of solved and refused questions.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la::systems_test {

using namespace la::test;

// The numbers of the first output, flattened.
inline std::vector<double> first_output_numbers(const ov::Answer& a) {
  std::vector<double> got;
  if (a.values.empty()) return got;
  for (const ov::JsonValue& x : a.values[0].value.as_array()) got.push_back(std::stod(x.number_text()));
  return got;
}

// "a, b, c" of n copies of one text.
inline std::string repeated(const std::string& item, int n, const char* sep = ", ") {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? sep : "") + item;
  return text;
}

// "[" text "]", built by appending (GCC 12 warns falsely about "[" + a temporary).
inline std::string bracketed(const std::string& inner) {
  std::string text = "[";
  text += inner;
  text += "]";
  return text;
}

// The text of a matrix of n rows, each the given list of entries.
inline std::string matrix_rows(const std::string& row, int n) { return bracketed(repeated(bracketed(row), n)); }

inline double residual(ov::ScriptResult r) { return residual_of_check(std::move(r)); }

// The residual that a builder reports for the given outputs, or -1 when it reports none.
inline double built_residual(ov::NativeOutcome out) {
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
  return solved ? solved->residual : -1.0;
}

inline ov::CoercedValue coerced_matrix(std::vector<std::vector<double>> rows) { return ov::CoercedValue{std::move(rows)}; }
inline ov::CoercedValue coerced_vector(std::vector<double> xs) { return ov::CoercedValue{std::move(xs)}; }

struct RefusedCase {
  const char* key;
  SolveInputs inputs;
  std::string message;  // empty: refused by the declared bounds, message not examined
};

inline void expect_refused(const RefusedCase& c) {
  const ov::Answer a = solve_text(c.key, c.inputs);
  EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message << " " << answer_outputs(a);
  if (!c.message.empty()) {
    EXPECT_EQ(a.message, c.message) << c.key;
  }
}

}  // namespace la::systems_test
