// A formula tree read from its JSON text for the typesetter tests; the text must hold a
// tree the validator accepts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "orvane/formula_tree.hpp"
#include "ov/json.hpp"

namespace orvane::testing {

inline MathTree parse_math_tree(const std::string& text) {
  auto r = ov::parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(r)) << text;
  MathTree tree = std::holds_alternative<ov::JsonValue>(r) ? std::get<ov::JsonValue>(std::move(r)) : ov::JsonValue();
  EXPECT_FALSE(validate_math_tree(tree).has_value()) << text;
  return tree;
}

}  // namespace orvane::testing
