// JSON values and planner outputs written as text in figure tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "ov/figures.hpp"
#include "ov/json.hpp"

namespace ov::test {

inline JsonValue json(std::string_view text) {
  auto parsed = parse_json_text(text);
  if (auto* v = std::get_if<JsonValue>(&parsed)) return std::move(*v);
  ADD_FAILURE() << "bad JSON in a test: " << text;
  return JsonValue();
}

inline FigureOutput output(std::string symbol, std::string_view value, std::string unit = "",
                           std::string meaning = "") {
  return FigureOutput{std::move(symbol), std::move(unit), std::move(meaning), json(value)};
}

}  // namespace ov::test
