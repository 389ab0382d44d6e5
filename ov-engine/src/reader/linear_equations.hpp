// Private: a system of linear equations a question writes out ("10x + y + z = 12, x + 10y +
// z = 12, x + y + 10z = 12"), read once into the coefficient matrix and the right-hand side
// that the capabilities of linear systems take. Implemented in linear_equations.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/json.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// A coefficient or a right-hand side written as a fraction that no decimal writes ("(1/3)x",
// "⅔y", "= ⅓"), as typed and as the nearest double it is read as.
struct RoundedCoefficient {
  std::string typed;
  std::string nearest;
  bool right_side = false;
};

// Two equations or more, each a sum of terms "c x" (a number, a sign or nothing before an
// unknown; a fraction in parentheses or typed as one character, "(1/2)b", "½b"; the unknown
// in parentheses, "3(y)", "-(y)") equal to a number, joined by ",", ";" or "and", or
// written one a line: one row of coefficients per equation, one column per unknown in the
// order the question lists them, else in their letters' usual order, an unknown an
// equation leaves out having 0. The tokens [first, last] it spans.
struct EquationSystem {
  JsonValue coefficients;  // rows
  JsonValue right_side;    // one number per equation
  std::vector<std::string> unknowns;
  std::vector<std::size_t> listed;  // the tokens of their names where the question lists them
  RoundedCoefficient rounded;       // the first such coefficient; empty where every one is exact
  std::size_t first = 0;
  std::size_t last = 0;
};

// Whether a word can name an unknown of a system: a letter, Latin or small Greek but π,
// perhaps with an index typed or in subscript digits ("x", "x1", "x_2", "x₃", "α").
bool is_unknown_name(std::string_view text);

// The first system of linear equations the question writes; nothing when it writes none,
// or writes an equation that is no linear one among them ("x^2 - 2 = 0").
std::optional<EquationSystem> read_equation_system(std::span<const Token> tokens);

// Where a question's request opens when no request word says so: past the sentences that
// only name values (`past_naming_sentences`) and past a system of equations written before
// the request, in a sentence or on lines of its own ("x + y = 3, x - y = 1. Solve for x and
// y."), which states what the request is about as a naming does.
std::size_t past_stated_sentences(std::span<const Token> tokens);

// The start an iteration on that system is given right after it, each unknown named a
// number ("... 3x + 9y = 12 starting from x = 0, y = 0"): the tokens [first, last] of the
// words that bring it in and of its namings, and whether every unknown starts at 0.
// The question with each sum of the unit vectors i, j and k it writes ("2i - 3j + k", "u =
// i + 4j", "(i + j - 7k)") written as the vector of its coefficients ("[2, -3, 1]", "[1,
// 4]": with k three entries, else two), its parentheses with it; nothing where it writes
// none. A sum is two terms or more, each unit vector once, and no number alone.
std::optional<std::vector<Token>> unit_vector_sums_as_lists(std::span<const Token> tokens);

struct SystemStart {
  std::size_t first = 0;
  std::size_t last = 0;
  bool at_zero = false;
};
std::optional<SystemStart> start_of_written_system(std::span<const Token> tokens);

}  // namespace ov::reader_detail
