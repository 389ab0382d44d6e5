// Private: the values a question names ("A = [[1, 2], [3, 4]]", "Let M be [2 1; 1 3]",
// "where k = 3"), and the question read as if each value were written where its name
// stands. Implemented in named_values.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov/json.hpp"
#include "ov/reader.hpp"

namespace ov::reader_detail {

// A value the question names once: the name as written and the token of the value.
struct NamedValue {
  std::string name;
  Token value;
};

// A question and the values it names.
struct NamedValues {
  std::vector<NamedValue> values;  // in the order the question names them
  // The question with each named value written where its name stands, its naming left
  // out: "Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M." reads as "Find the LU
  // decomposition of [[1, 2], [3, 4]].", and "... of A = [[1, 2], [3, 4]]." as "... of
  // [[1, 2], [3, 4]].". Nothing when that is the question as written.
  std::optional<std::vector<Token>> in_place;
};

// The values the question names, and the question read with them in place. A list value
// (a matrix or a vector) is written in place of its name only where the name stands as a
// word of the sentence ("of M", "M and N"); one that the question also writes in a formula
// ("det(B)", "B - A", "u x v") keeps its name and its naming, so that the formula is read
// as written, and so does a name the question never speaks of again ("Let u = ... and v =
// .... Find the cross product."). A number is written in place of its name everywhere
// ("A^k" -> "A^3", "rank-k" -> "rank-1"). A name given twice names nothing.
NamedValues read_named_values(std::span<const Token> tokens);

// Whether every input whose symbol the question gives a value as its name ("u = (1, 2)"
// for the input u, in either case, as the explicit assignments read it) holds that value.
// A question read with its values in place answers only so: a user who names values as
// a capability's inputs says by the names where each goes.
bool gives_each_name_its_value(std::span<const NamedInput> inputs, std::span<const NamedValue> named);

// The names the question gives the values of a reading's inputs, as a JSON object: input
// symbol -> name, for every input whose value is the value of one name (or of several,
// one of them the input's own symbol). Empty when the question names none of them.
JsonValue question_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named);

}  // namespace ov::reader_detail
