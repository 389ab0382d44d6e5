// Private: the quantity a question writes in symbols rather than words ("A^n", "a·b",
// "u × v"), read against the formulas the model writes its outputs' meanings with ("the
// matrix A^k", "the dot product u . v", "the vector u x v"). Implemented in notation.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/model.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// The operator a token writes, as formulas write it: "^", "+", "-", "/", "*" and ".",
// the typed "·" and "⋅" as the "." of "u . v", "×" and the word "x" as the "x" of "u x v";
// empty for any other token. Whether a "." is a formula's dot rather than the end of a
// sentence depends on the tokens around it (`is_formula_dot`).
std::string_view formula_operator(const Token& t);

// Whether a piece of a formula is one of the operators `formula_operator` gives.
bool is_formula_operator(std::string_view literal);

// Whether the "." at `i` is the dot of a formula between two names, spaced alike on both
// sides ("u . v", "u.v"), rather than the end of a sentence ("... of v. Then ...").
bool is_formula_dot(std::span<const Token> tokens, std::size_t i);

// Whether the question's request sentence writes an expression in symbols at all: two
// names or numbers joined by an operator, apart from any equation.
bool writes_notation(std::span<const Token> tokens);

// How the question's request sentence writes one of a procedure's outputs in that output's
// own formula: the output, and the names of the question that stand where the formula
// writes an input ("n" of "A^n" for the "k" of "A^k").
struct NotationMatch {
  const OutputSpec* output = nullptr;
  std::vector<std::pair<std::string, std::string>> names;  // (name as written, input symbol)
  // The numbers written where the formula writes a number input ("6" of "A^6" for the "k"
  // of "A^k"): the input, the tokens the number spans and its value.
  struct Number {
    std::string symbol;
    std::size_t first = 0;
    std::size_t last = 0;
    double value = 0.0;
  };
  std::vector<Number> numbers;
  // The tokens of the operands written as the formula's own symbols ("-1" of "A^-1"):
  // the formula's, no values.
  std::vector<std::size_t> literal_tokens;
  // The operands written the same as the formula's own symbols: "A^-1" is the inverse's
  // "A^-1" more nearly than the power's "A^k".
  std::size_t literal_operands = 0;
};

// The output whose formula the question writes, the first in declared order among those
// written with the most literal operands: the same operators between as many operands, an
// operand where the formula has an input being a number, or a name the question gives a
// value that can be that input's (a matrix for a matrix, a number for a number), any other
// operand written the same ("T" of "A^T"). Nothing when none is.
std::optional<NotationMatch> match_notation(const Procedure& procedure, std::span<const Token> tokens);

}  // namespace ov::reader_detail
