// Private: the operands of an operation whose result depends on their order (a cross
// product, a difference, a matrix product), placed where the question puts them rather
// than where their names happen to match the capability's own. Implemented in
// operand_order.cpp.
#pragma once

#include "reading_state.hpp"

namespace ov::reader_detail {

// For a capability whose operands are ordered, and a question that states exactly one
// list value of the operands' kind for each of them, places those values into the
// operand inputs and marks their tokens used. The order is the one of a formula the
// question writes ("v x u", "B - A", "BA"), else of the request sentence naming them ("the
// product of B and A", "subtract u from v"), else of names the capability gives its own
// inputs; names that match only some inputs must agree with the order the values are
// written in. Where these disagree, or the question says the order in words this reader
// does not read ("on the left"), the values go in the order written, with a doubt. Any
// other question is left to the steps that place stated values.
void place_ordered_operands(ReadingState& state);

// Whether the word at `i` refers to a value the question states by its place among them
// ("the second", "the former", "the first matrix" in "the cross product of the second
// with the first"): such a word stands for that value, like a name the question gives it,
// and is no word of what is asked. Not an ordinal that describes a value written next to it
// ("the first vector u = ...", "the second is ...") nor one of something else ("the first
// column").
bool refers_by_place(std::span<const Token> tokens, std::size_t i);

// Whether the question writes the formula of a result of the capability `p` in its own
// names with the operands in another order than the one an answer put them in: "Find QP."
// answered as "the matrix AB" with P in A and Q in B. `names` gives, for each input symbol,
// the question's name of the value the answer holds there; an operand without one, or a
// question that also writes the formula in the answer's order or gives a name another's
// value, says nothing against it.
bool writes_operands_otherwise(const Procedure& p, std::span<const Token> tokens,
                               std::span<const std::pair<std::string, std::string>> names);

// Whether the model marks the capability's operands as ordered: its key is in the terms'
// "ordered_operands" list.
bool orders_operands(const Model& model, std::string_view key);

}  // namespace ov::reader_detail
