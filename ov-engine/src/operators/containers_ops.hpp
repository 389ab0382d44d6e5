// Private: the operator rules on texts and containers (concatenation, repetition,
// set difference), used by the arithmetic and comparison operators.
#pragma once

#include <optional>

#include "ov/boxes.hpp"
#include "ov/value.hpp"

namespace ov {

// Both operands' Lists (or Sets) held for reading while an operator walks them.
struct ReadBorrows {
  BorrowGuard left;
  BorrowGuard right;
};
ScriptResultOf<ReadBorrows> borrow_read_both(ListBox& left, ListBox& right);

// Both operands List or Set: the left's items not equal to any right item, as a Set.
ScriptResult set_difference(const ScriptValue& a, const ScriptValue& b);
// Str + Str, List + List, Tuple + Tuple; nullopt for any other pair.
std::optional<ScriptResult> sequence_concat(const ScriptValue& a, const ScriptValue& b);
// Str or List with an Int, either order; nullopt for any other pair.
std::optional<ScriptResult> sequence_repeat(const ScriptValue& a, const ScriptValue& b);

}  // namespace ov
