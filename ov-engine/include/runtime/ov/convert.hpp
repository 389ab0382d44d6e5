// The runtime's side of the engine boundary: coerced inputs in, JSON out.
// Implemented in src/value/convert.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ov/json.hpp"
#include "ov/value.hpp"

namespace ov {

struct Edge {
  std::string u;
  std::string v;
  std::optional<double> weight;
};

// An input after coercion to its declared type (numbers already in SI units).
struct CoercedValue {
  enum class Kind : std::uint8_t { Number, Int, Text, Bool, Vector, Matrix, Edges };
  using Payload = std::variant<double, std::int64_t, std::string, bool, std::vector<double>,
                               std::vector<std::vector<double>>, std::vector<Edge>>;
  Payload payload;
  Kind kind() const { return static_cast<Kind>(payload.index()); }
};

ScriptValue value_from_coerced_input(const CoercedValue& input);
JsonValue value_to_json(const ScriptValue& v);
std::vector<JsonValue> value_slice_to_json(std::span<const ScriptValue> values);
// The number text of a finite double inside JSON ("0.00001", "1e-6", "3.0").
std::string format_json_float(double x);

}  // namespace ov
