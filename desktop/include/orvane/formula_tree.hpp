// Formula layout trees: tagged JSON arrays saying how a formula looks (identifiers,
// numbers, operators, scripts, fractions, roots, big operators, accents, delimiters,
// matrices, spaces). Every tree is validated before anything lays it out.
// Implemented in src/formula/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ov/json.hpp"

namespace orvane {

// Nothing when the tree is a valid node; otherwise the first fault found, depth first
// and left to right: "not a node: {}", "unknown node {} with {} arguments", "{}: text",
// "g: row", "m: rows", "m: row" or "s: em".
std::optional<std::string> validate_math_tree(const ov::JsonValue& tree);

// ["g", [nodes...]]: the nodes set in a row.
ov::JsonValue make_group_node(std::vector<ov::JsonValue> nodes);

}  // namespace orvane
