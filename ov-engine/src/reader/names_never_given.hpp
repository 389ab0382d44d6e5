// Private: the names a question speaks of as values and never gives one ("the cross product
// of u and w" with only u and v named), read on the namings of naming.hpp, and the names
// that are no value's at all (what is asked, a factor, an unknown, a space). Implemented
// in names_never_given.cpp.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "naming.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// Where the question speaks of names, read on its naming clauses (`naming_clauses`): the
// tokens of its namings, those that speak of no name (the namings, the name of a naming by
// it that gives another value its name, "A" of "A = b", and a polynomial in x where x is
// named), how many different values each name is given, and the names it speaks of as
// values and never gives one (`names_never_given`).
struct NamesSpokenOf {
  std::vector<bool> in_naming;
  std::vector<bool> no_mention;
  NameCounts times_named;
  std::vector<std::string> never_given;  // those given a value the reader cannot read among them
  std::vector<UnreadNaming> unread;      // the namings of those values
};
NamesSpokenOf names_spoken_of(std::span<const Token> tokens);

// The names a question that gives some values names speaks of as values and never gives
// one, in order: a name joined to a value it gives ("the cross product of u and w" with
// only u and v named, "u onto w"), a term of a formula with one ("u x w", "A + C", "Ax =
// c"), a value spoken of alone ("the trace of B" with only A named, "tr(C)"), a factor of
// a product written as one word ("AC"), or a name given a value the reader cannot read
// ("v = (1, 2, three)"). Never a name of no value: the asked result and its parts (L of
// "A = L L^T", Q and R of "the QR factorization", "a unit vector u", "a zero x0"), the
// unknowns of an equation ("2x + 3y = 12", "y = mx + c"), the unit vectors of "i + 4j", a
// space ("of R4"), λ, an entry by its index ("a12") or a function ("f'(0)"). Such a
// question is asked back naming them.
std::vector<std::string> names_never_given(std::span<const Token> tokens);

}  // namespace ov::reader_detail
