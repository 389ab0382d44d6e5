// Private: whether the present values of a figure differ enough to be worth drawing.
#pragma once

#include <optional>
#include <span>

namespace ov {

// The largest and smallest present values differ by more than 1e-12 of the larger
// magnitude; false with fewer than two present values that differ.
bool values_differ(std::span<const std::optional<double>> values);

}  // namespace ov
