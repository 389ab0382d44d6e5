// Helpers shared by the tests of the engine and the layers above it: readers of formula
// nodes and model documents that report a failure in the test instead of throwing.
#pragma once

#include <string>
#include <string_view>

#include "ov/formula.hpp"
#include "ov/model.hpp"
#include "test_support.hpp"

namespace ov {

// A formula node given as JSON text that must read; a failure is reported and gives 0.
inline FormulaExpr formula(const std::string& text) {
  auto parsed = parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<JsonValue>(parsed)) << text;
  if (!std::holds_alternative<JsonValue>(parsed)) return FormulaExpr{};
  FormulaRead r = read_formula_expr(std::get<JsonValue>(parsed));
  EXPECT_TRUE(std::holds_alternative<FormulaExpr>(r)) << text;
  return std::holds_alternative<FormulaExpr>(r) ? std::get<FormulaExpr>(std::move(r)) : FormulaExpr{};
}

// A model document that must read; a failure is reported and gives an empty model.
inline Model read_model_ok(std::string_view document) {
  auto r = read_model(document);
  if (auto* err = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << "read_model failed: " << *err;
    return Model{};
  }
  return std::move(std::get<Model>(r));
}

}  // namespace ov
