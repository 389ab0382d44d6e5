// Private: a polynomial in x that a question writes out as a formula ("x^3 - x - 2",
// "2x^2 - 3x + 1", "f(x) = x^2 + 1", "x^3 - 2x - 5 = 0"), read into its coefficients.
// Implemented in polynomial_formula.cpp.
#pragma once

#include <cstddef>
#include <utility>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov/reader.hpp"

namespace ov::reader_detail {

struct PolynomialFormula {
  std::size_t first = 0;  // its first token ("f" of "f(x) = ...")
  std::size_t last = 0;   // its last token ("0" of "... = 0")
  bool named = false;     // its first token is the function's name ("f" of "f(x) =")
  // The coefficient of x^k at k, as written; the last one is not 0.
  std::vector<double> ascending;
  // Each coefficient's number as typed, signed ("-2.00000000000000000001"); empty where the
  // term writes none ("x^2") or its sign cannot be written into the text.
  std::vector<std::string> typed;
};

// Every polynomial the tokens write out, in question order. A formula is a sum of terms
// in x ("3x^2", "-x", "x²", "5") holding x at least once, written with a power, a
// coefficient against x or two terms at least, so that a lone "x" ("at x = 2", "u x v")
// is none; it stands apart from any other operator or product ("1/(1 + x^2)", "2x + y"
// are no polynomials in x), each power once. Its name ("f(x) =") and a right side "= 0"
// belong to it.
std::vector<PolynomialFormula> find_polynomial_formulas(std::span<const Token> tokens);

// The polynomial written from `start`, or nothing.
std::optional<PolynomialFormula> polynomial_formula_at(std::span<const Token> tokens, std::size_t start);

// Whether the formula is a function named ("f(x) = ...") that the question never speaks of
// again: context, no value the question asks about.
bool named_and_never_spoken_of(std::span<const Token> tokens, const PolynomialFormula& f);

// Where the question writes the value of a function it names at a number ("p(3)", "f(-2)"
// beside "f(x) = ..."): the name's token, the number's four tokens further being its ")".
// Not a condition the value meets ("f(1) = -1"), nor the name of another value of the same
// letter in another case ("P(-3, -1)" beside "p(x)"). In question order.
struct FunctionValueAt {
  std::size_t name = 0;
  std::size_t number = 0;
};
std::vector<FunctionValueAt> function_values_at_numbers(std::span<const Token> tokens,
                                                        std::span<const PolynomialFormula> formulas);

// The first formula the question writes of such a value, the value a term of it ("p(3)^2",
// "2p(3)", "p(2) + p(3)"): its first and last tokens. Nothing where it writes none.
std::optional<std::pair<std::size_t, std::size_t>> formula_of_function_value(
    std::span<const Token> tokens, std::span<const PolynomialFormula> formulas);

// A list of numbers the question evaluates at a point ("Evaluate [1, 2, 3] at x = 2.",
// "Evaluate coefficients 1, 2, 3 and 4 at 5."): the polynomial those are the coefficients
// of, as a polynomial written out in x is one. The words between "evaluate" and the list
// describe the list itself, none a result computed from it ("the spline of [...]", no
// connective but "with"); the
// list is flat, one group or numbers joined by "," and "and", and the point a number,
// alone or named ("x = 2"), that ends the sentence. `verb` is "evaluate", `first` and
// `last` the list's tokens, `point` the number's.
struct ListEvaluatedAt {
  std::size_t verb = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t point = 0;
};
std::optional<ListEvaluatedAt> list_evaluated_at_point(std::span<const Token> tokens);

}  // namespace ov::reader_detail
