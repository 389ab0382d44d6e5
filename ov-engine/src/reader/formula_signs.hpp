// Private: the signs of a formula as the question may write them ("^", "+", "-", "/", "*",
// ".", "x", the Kronecker sign, and the words and characters that stand for them) and the
// names formulas write, read token by token. Below every reader that reads formulas or
// names. Implemented in formula_signs.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ov/reader.hpp"

namespace ov::reader_detail {

// An operator as the question may write it, and as the model's formulas write it.
struct OperatorNotation {
  std::string_view written;   // a word, or the character typed
  std::string_view reads_as;
  bool product_sign = false;  // may stand between juxtaposed factors ("B * A" for "BA")
};

// The operator a token writes, or nullptr: a word by its word, punctuation by the
// character typed.
const OperatorNotation* operator_of(const Token& t);

// The operator a token writes, as the model's formulas write it: "^", "+", "-", "/", "*",
// ".", "x" and the Kronecker sign "(x)", whether typed so or as "·", "×", "⊗", "−", or
// spelled "plus", "minus", "dot", "cross", "times"; empty for any other token. Whether a "." is a
// formula's dot rather than the end of a sentence depends on the tokens around it
// (`is_formula_dot`).
std::string_view formula_operator(const Token& t);

// Whether a notation is one of the operators `formula_operator` gives.
bool is_formula_operator(std::string_view notation);

// Whether the "." at `i` is the dot of a formula, spaced alike on both sides, between a
// name or a closing parenthesis and a name or an opening one ("u . v", "u.v", "u . (v x w)",
// "(u x v) . w"), rather than the end of a sentence ("... of v. Then ...").
bool is_formula_dot(std::span<const Token> tokens, std::size_t i);

// A name as formulas write them: one letter, or two characters that are no word of the
// sentence ("x0", "AB", never "of" or "is").
bool is_name_token(const Token& t);

}  // namespace ov::reader_detail
