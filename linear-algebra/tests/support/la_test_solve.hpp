// Asking the built-in model through the engine's solve, and the answer's outputs as one
// line of text, for the tables of procedure tests.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la::test {

using SolveInputs = std::vector<std::pair<std::string, std::string>>;

// Each input given as the text a user types into the form.
inline ov::Answer solve_text(const std::string& key, const SolveInputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return ov::solve(linear_algebra_model(), key, named, std::nullopt);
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

}  // namespace la::test
