// Units of physical quantities. The engine's solve path uses exactly these two calls
// for an input whose kind is a physical kind of the model; plain numbers never reach them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "ov/dimensions.hpp"
#include "ov/json.hpp"

namespace ov {

// A value v in this unit is v * scale + offset in SI base units.
struct Unit {
  DimensionVector dims;
  double scale = 1.0;
  double offset = 0.0;
};

// Splits "3 km/h" into (3, "km/h"); a bare number takes default_unit. An Int or Float
// value gives the number with default_unit; a JSON value gives nothing.
std::optional<std::pair<double, std::string>> parse_number_with_unit(const InputValue& value,
                                                                     std::string_view default_unit);

// A unit text into a Unit, or a message ("not a unit: ...", "unknown unit: ...").
std::variant<Unit, std::string> parse_unit(std::string_view text);

}  // namespace ov
