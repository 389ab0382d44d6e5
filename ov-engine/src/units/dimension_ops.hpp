// Exponent arithmetic shared by the unit parser.
#pragma once

#include <optional>

#include "ov/units.hpp"

namespace ov {

// The exponents of a·b (divide false) or a/b (divide true); nothing when a result leaves
// the signed 64-bit range.
std::optional<DimensionVector> combine_dimensions(const DimensionVector& a, const DimensionVector& b, bool divide);

}  // namespace ov
