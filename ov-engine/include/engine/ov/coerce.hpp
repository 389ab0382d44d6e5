// Coercion of one caller-supplied input value to the type its InputSpec declares.
// Implemented in src/coerce/ (coerce.cpp, typed_rounding.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov {

// A refusal. With a message, the message is complete and begins with the input's
// symbol; without one, the value had a shape no reading accepts and the caller words it.
struct CoerceFailure {
  std::optional<std::string> message;
};

using CoerceResult = std::variant<CoercedValue, CoerceFailure>;

// Where a number stands in an input: the input's symbol, and its row and column in a
// matrix or its place in a vector, counted from 1; 0 where the input has none.
struct NumberPlace {
  std::string_view symbol;
  std::size_t row = 0;
  std::size_t column = 0;
};

// The typed numbers of one solve that are not the numbers computed with. A whole past a
// double's 53 bits or a decimal with more significant digits than a double holds is read
// as the nearest double, one below the double range as 0, and the exact computations take
// that double's shortest decimal, so the answer would otherwise be that of other numbers
// without a word. Kept for the one line the answer says about them: the first few numbers
// met, each with what it is read as, and where the others stand. Noting costs nothing until
// a number is not read as typed, and then only a record of it: the line is written when
// it is asked for.
class TypedRounding {
 public:
  // Notes the number typed as `text` at `place`, computed with as `read`, when the value
  // the text writes is not `read`'s; with `whole`, `read` is written as an integer ("7",
  // not "7.0").
  void check_text(std::string_view text, double read, const NumberPlace& place, bool whole = false);
  // The same for a whole number given as an integer.
  void check_integer(std::int64_t typed, double read, const NumberPlace& place);
  // Notes a number known not to be read as typed.
  void note(std::string_view typed, double read, const NumberPlace& place, bool whole = false);

  std::size_t count() const { return count_; }
  // "entry (1, 2) of A = 0.12345678901234567890 is read as 0.12345678901234568", for each
  // of the first numbers noted, and where the further ones stand; empty when every number
  // is read as typed.
  std::string line() const;
  // Whether an answer's assumption is such a line, which no other assumption is: it tells
  // a page that the answer is that of the numbers as read.
  static bool is_line(std::string_view assumption);

 private:
  // Where a number noted stands, and for the first few what was typed (cut short as the
  // line shows it) and what it is read as.
  struct Place {
    std::string symbol;
    std::size_t row = 0, column = 0;
  };
  struct Shown {
    Place place;
    std::string typed, read_as;
  };
  // Notes a number with the text it is read as, which only one the line shows needs.
  void note_read_as(std::string_view typed, std::string read_as, const NumberPlace& place);
  // Whether the line shows the next number noted whole.
  bool shows_next() const;

  std::size_t count_ = 0;
  std::vector<Shown> shown_;   // the first few
  std::vector<Place> placed_;  // the places of the next few
};

// The rows of a matrix typed as a text, as a form takes it: "[[1, 2], [3, 4]]", or rows
// ended by ";" ("1 2; 3 4"), entries apart by white space or ","; each entry a text as
// typed, an empty one where two separators stand with nothing between.
std::vector<std::vector<InputValue>> matrix_text_rows(std::string_view text);

// Handles the types "text", "choice", "boolean", "integer", "vector", "matrix" and
// "edges"; any other type (plain numbers included) is refused. With `rounding`, every
// number read from a "vector", "matrix" or "integer" value that is not read as typed is
// noted there.
CoerceResult coerce_input(const InputSpec& spec, const InputValue& value, TypedRounding* rounding = nullptr);

}  // namespace ov
