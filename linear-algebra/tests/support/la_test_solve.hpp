// Asking the built-in model through the engine's solve, and the answer's outputs as one
// line of text, for the tables of procedure tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/coerce.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace la::test {

using SolveInputs = std::vector<std::pair<std::string, std::string>>;

// Each input given as the text a user types into the form.
inline ov::Answer solve_text(const std::string& key, const SolveInputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return ov::solve(linear_algebra_model(), key, named, std::nullopt);
}

// The inputs of a documented form or re-worded check solved as the model document stores
// them: numbers as numbers, every other input as the text a user types.
inline ov::Answer solve_stored(const std::string& key, const ov::JsonValue& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, value] : inputs.as_object().members()) named.push_back({symbol, ov::input_value_from_json(value)});
  return ov::solve(linear_algebra_model(), key, named, std::nullopt);
}

// The "caps" object of the built-in index document (each capability's texts and worked
// example), read once; null when the document does not read or has none.
inline const ov::JsonValue* builtin_index_caps() {
  static const auto parsed = ov::parse_json_text(builtin_index_document());
  const auto* doc = std::get_if<ov::JsonValue>(&parsed);
  return doc == nullptr ? nullptr : doc->find("caps");
}

// "symbol=json" for each output, joined by "; ", in the order the answer lists them.
inline std::string answer_outputs(const ov::Answer& a) {
  std::string out;
  for (const ov::OutputValue& v : a.values) {
    if (!out.empty()) out += "; ";
    out += v.symbol + "=" + ov::write_json(v.value);
  }
  return out;
}

// A question and the outputs its answer must show, as answer_outputs writes them.
struct SolvedCase {
  const char* key;
  SolveInputs inputs;
  std::string outputs;
};

inline void expect_solved(const SolvedCase& c) {
  const ov::Answer a = solve_text(c.key, c.inputs);
  EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.outputs << ": " << a.message;
  EXPECT_EQ(answer_outputs(a), c.outputs) << c.key;
}

// A result at the largest double is shown as c.outputs; with no outputs given, the
// question is refused with the range sentence.
inline void expect_solved_or_too_large(const SolvedCase& c) {
  const ov::Answer a = solve_text(c.key, c.inputs);
  if (c.outputs.empty()) {
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << answer_outputs(a);
    EXPECT_TRUE(a.message.ends_with("the result is too large for double precision (beyond about 1.8e308)."))
        << c.key << ": " << a.message;
  } else {
    expect_solved(c);
  }
}

// The numbers of one output of an answer: a number, or the items of a (nested) array.
// strtod, not stod, which throws on a subnormal such as 1e-320.
inline std::vector<double> output_numbers(const ov::Answer& a, const std::string& symbol) {
  std::vector<double> out;
  auto collect = [&](auto&& self, const ov::JsonValue& v) -> void {
    if (v.is_array()) {
      for (const ov::JsonValue& x : v.as_array()) self(self, x);
    } else {
      out.push_back(std::strtod(v.number_text().c_str(), nullptr));
    }
  };
  for (const ov::OutputValue& v : a.values) {
    if (v.symbol == symbol) collect(collect, v.value);
  }
  return out;
}

// The inputs given as texts, coerced as the engine hands them to the dispatcher.
inline ov::CoercedInputs coerced_inputs(const std::string& key, const SolveInputs& inputs) {
  const ov::Procedure* procedure = ov::find_procedure(linear_algebra_model().procedures, key);
  ov::CoercedInputs coerced;
  if (!procedure) return coerced;
  for (const ov::InputSpec& spec : procedure->inputs) {
    for (const auto& [symbol, text] : inputs) {
      if (symbol != spec.symbol) continue;
      if (spec.type == "number") {
        coerced[spec.symbol] = ov::CoercedValue{std::stod(text)};
        continue;
      }
      ov::CoerceResult r = ov::coerce_input(spec, ov::InputValue::text(text));
      if (auto* v = std::get_if<ov::CoercedValue>(&r)) coerced[spec.symbol] = *v;
    }
  }
  return coerced;
}

}  // namespace la::test
