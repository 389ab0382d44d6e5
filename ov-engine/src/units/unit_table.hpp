// Look-ups of the unit parser beside the base table.
#pragma once

#include <optional>
#include <string_view>

#include "ov/units.hpp"

namespace ov {

// "°", "deg", "rev", "°C", "degC": symbols that take no prefix.
std::optional<Unit> lookup_special_unit(std::string_view symbol);
// The factor of a one-character SI prefix ("k" 1e3, "µ" 1e-6, ...).
std::optional<double> lookup_unit_prefix(std::string_view first_char);

}  // namespace ov
