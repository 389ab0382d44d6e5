// The one line an answer adds where a number it shows lies below the double range: a
// nonzero value of magnitude below 2^-1022, shown as the subnormal double nearest it, or
// as 0 where it rounds to zero; or a subnormal that a method in doubles formed, whose
// digits are not proved those of a nearest double. A 0 shown for a determinant of 1e-400
// would otherwise be read as singular, and a subnormal as a number with a double's
// sixteen digits. A procedure writes the line (`below_range_line`); a page tells it among
// an answer's assumptions (`is_below_range_line`), so that its explanation says it too.
// Implemented in src/engine/below_range.cpp.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ov/double_range.hpp"

namespace ov {

// One output's numbers as the answer shows them: `phrase` names them ("entries of U",
// "singular values"; for a single number "the determinant"); `rounded_to_zero` says that
// some 0 among them is a nonzero exact value rounded to its nearest double, which only the
// procedure can know; `one_number` that the phrase names a single number, of which the
// line then speaks in the singular; `nearest` that each is the double nearest its exact
// value. Numbers a method in doubles formed are not known to be: of them the line says
// only that a subnormal among them lies below the range, where a double keeps fewer of
// their digits, and nothing of a 0, which may stand for an exact 0 as well.
struct ShownNumbers {
  std::string_view phrase;
  std::span<const double> values;
  bool rounded_to_zero = false;
  bool one_number = false;
  bool nearest = true;
};

// The line, where and only where a number shown lies below the normal range
// (a subnormal, ov::is_subnormal, or a 0 that rounds a nonzero exact value), naming the outputs that
// hold one: "some entries of L and U lie below the double range (about 2.2e-308): each is
// shown as its nearest double, 0 where it rounds to zero"; of single numbers each shown as
// 0, "the determinant is not zero: it lies below the double range (about 2.2e-308) and is
// shown as its nearest double, 0" ("the minor and the cofactor are not zero: they lie ...
// and are shown as their nearest doubles, 0"), and of one shown as a subnormal, "the
// determinant lies below the double range (about 2.2e-308): it is shown as its nearest
// double". The procedure shows each such number as the double nearest its exact value,
// except those it names as not `nearest`, of which the line says "some entries of the
// exponential lie below the double range (about 2.2e-308), where a double keeps fewer of
// their digits" ("the integral lies ..., where a double keeps fewer of its digits"),
// after what it says of the others and a semicolon. Nothing where no number shown lies
// there.
std::optional<std::string> below_range_line(std::initializer_list<ShownNumbers> shown);

// Whether an answer's assumption is such a line, which no other assumption is.
bool is_below_range_line(std::string_view assumption);

// Whether such a line says that a 0 the answer shows may stand for a nonzero value: of
// single numbers each shown as 0 ("the determinant is not zero: ..."), or of lists, "0
// where it rounds to zero". The procedure decided it from the exact values.
bool says_zero_shown_for_nonzero(std::string_view line);
// Whether the line says of exactly one number that it is not zero, though shown as 0.
bool says_one_number_not_zero(std::string_view line);

}  // namespace ov
