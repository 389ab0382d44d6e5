// The edge-list text grammar: "A-B 4, B-C 2.5; C-D 1" or "A B, B C".
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/coerce.hpp"

namespace ov::detail {

// One row of texts per edge: (u, v) or (u, v, weight).
using EdgeRows = std::vector<std::vector<InputValue>>;

std::variant<EdgeRows, CoerceFailure> read_edge_text_rows(std::string_view symbol, std::string_view text);

}  // namespace ov::detail
