// What the quadrature tests share: a solve through the engine with the built-in model,
// the answer's outputs as text, and Dicts of inputs and outputs for calling a check.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la_test_values.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la::test {

using Inputs = std::vector<std::pair<std::string, std::string>>;

inline ov::Answer ask(const std::string& key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return ov::solve(linear_algebra_model(), key, named, std::nullopt);
}

// "symbol=json" for each output, joined by "; ", in the order the answer lists them.
inline std::string outputs_text(const ov::Answer& a) {
  std::string out;
  for (const ov::OutputValue& v : a.values) {
    if (!out.empty()) out += "; ";
    out += v.symbol + "=" + ov::write_json(v.value);
  }
  return out;
}

// The numbers of one output of an answer: a number, or the items of a (nested) array.
inline std::vector<double> output_numbers(const ov::Answer& a, const std::string& symbol) {
  std::vector<double> out;
  auto collect = [&](auto&& self, const ov::JsonValue& v) -> void {
    if (v.is_array()) {
      for (const ov::JsonValue& x : v.as_array()) self(self, x);
    } else {
      out.push_back(std::stod(v.number_text()));
    }
  };
  for (const ov::OutputValue& v : a.values) {
    if (v.symbol == symbol) collect(collect, v.value);
  }
  return out;
}

// A Dict from Str keys to values, in the order given.
inline ScriptValue dict(std::initializer_list<std::pair<const char*, ScriptValue>> entries) {
  std::vector<ov::ValuePair> pairs;
  for (const auto& [k, v] : entries) pairs.emplace_back(S(k), v);
  return ov::value_new_dict(std::move(pairs));
}

inline ScriptValue floats(std::initializer_list<double> xs) { return ov::value_new_float_list(std::vector<double>(xs)); }

}  // namespace la::test
