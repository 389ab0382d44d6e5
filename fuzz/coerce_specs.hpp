// The declared inputs the coercion target picks from by its first byte; the seed writer
// uses the same table to give each documented input a declaration of its type.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ov/model.hpp"

namespace ov::fuzz {

inline InputSpec spec(std::string type) {
  InputSpec s;
  s.symbol = std::string("x");
  s.kind = std::string("number");
  s.type = std::move(type);
  return s;
}

inline InputSpec with_length(InputSpec s, std::uint64_t lo, std::uint64_t hi) {
  s.min_length = lo;
  s.max_length = hi;
  return s;
}

inline InputSpec with_bounds(InputSpec s, double lo, double hi) {
  s.min = InputBound{lo, std::to_string(static_cast<long long>(lo))};
  s.max = InputBound{hi, std::to_string(static_cast<long long>(hi))};
  return s;
}

inline const std::vector<InputSpec>& coerce_specs() {
  static const std::vector<InputSpec> all = [] {
    InputSpec choice = spec("choice");
    choice.choices = {"rows", "Columns", "both"};
    return std::vector<InputSpec>{
        spec("vector"),
        with_length(spec("vector"), 3, 3),
        with_length(spec("vector"), 2, 3),
        spec("matrix"),
        spec("integer"),
        with_bounds(spec("integer"), -3, 10),
        spec("edges"),
        with_length(spec("edges"), 1, 4),
        with_length(spec("text"), 0, 12),
        choice,
        spec("boolean"),
        spec("number"),
    };
  }();
  return all;
}

// The first entry of the table with the given type.
inline std::uint8_t coerce_spec_index(const std::string& type) {
  for (std::size_t i = 0; i < coerce_specs().size(); ++i) {
    if (coerce_specs()[i].type == type) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

}  // namespace ov::fuzz
