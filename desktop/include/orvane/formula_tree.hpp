// Formula trees: a formula's layout as tagged JSON arrays, their validator and the
// group node builder. Implemented in src/formula/formula_tree.cpp.
//
// A node is a JSON array whose first element is a string, the tag; the elements after
// it are the node's arguments. Tags: "i" identifier, "k" bold symbol, "n" number,
// "o" operator, "p" punctuation, "r" upright run, "t" prose, "s" space in em, "g" group,
// "_" "^" "^_" scripts, "L" big operator, "a" accent, "d" delimiters, "f" fraction,
// "m" matrix, "q" root. Every path that lays out a tree validates it first.
#pragma once

#include <optional>
#include <string>

#include "ov/json.hpp"

namespace orvane {

using MathTree = ov::JsonValue;

// The first error of the tree in document order ("not a node: null", "s: em",
// "unknown node ^ with 1 arguments", ...), or nothing when the tree is valid.
std::optional<std::string> validate_math_tree(const MathTree& tree);

// ["g", [nodes...]]: the nodes set in a row.
MathTree make_group_node(ov::JsonArray nodes);

// Whether v is a node: a non-empty array whose first element is a string.
bool is_math_node(const ov::JsonValue& v);

// A JSON number's decimal text read as a double; nothing when it does not read
// (1e400 reads as infinity, which callers treat as not finite).
std::optional<double> math_number_value(const ov::JsonValue& v);

}  // namespace orvane
