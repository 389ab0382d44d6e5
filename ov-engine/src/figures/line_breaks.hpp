// Private: where a figure text may go on to a new line. A text is set on several lines
// only between phrases, never inside an expression it writes: not inside brackets or
// bars ("[0.1, 0.2]", "|u x v|"), and not beside a sign between operands ("u + v",
// "u x v", "|u x v| / 2", "ad - bc", "= -0.01"), so that no line ends or begins in the
// middle of a formula and no line reads as a formula it is not ("v = -0.01" under
// "Entry 1 of the vector u x").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ov/figures.hpp"

namespace ov::svg {

// The byte offsets of the blanks of `text` where a line may break, in order.
std::vector<std::size_t> phrase_breaks(std::string_view text);

// The byte offsets of the blanks where a text too long for its room may be cut short with
// "…": its phrase breaks, and the blank before a sign of equality or order outside
// brackets, which leaves the expression before it whole ("sigma_max / sigma_min…").
std::vector<std::size_t> cut_points(std::string_view text);

// The text set in lines of at most `room` units, broken only at its phrase breaks, as many
// phrases on a line as fit; a phrase wider than the room stands alone on its line.
std::vector<std::string> wrap_phrases(std::string_view text, FigureTextStyle style, double room);

}  // namespace ov::svg
