// The model of the formula reader's and ask's tests: three formula capabilities (kinetic
// energy; distance fallen, which needs free fall stated; velocity under constant
// acceleration, with an initial and a final velocity) over kinds with dimensions, with
// labels for the asked quantities and terms of every kind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "support/engine_test_support.hpp"

namespace ov::test {

inline const Model& formula_reader_model() {
  static const Model model = read_model_ok(read_test_file("formula_reader_model.json"));
  return model;
}

// A copy of the fixture with other terms (a JSON text) and, when given, other labels.
inline Model formula_model_with(std::string_view terms_json) {
  Model m = formula_reader_model();
  auto parsed = parse_json_text(terms_json);
  if (auto* error = std::get_if<JsonError>(&parsed)) ADD_FAILURE() << error->text() << " in " << terms_json;
  m.terms = std::holds_alternative<JsonValue>(parsed) ? std::get<JsonValue>(parsed) : JsonValue();
  return m;
}

}  // namespace ov::test
