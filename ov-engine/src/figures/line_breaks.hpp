// Private: how a figure's texts are set on lines and cut short, at the breaks between
// phrases that ov/phrase_breaks.hpp gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ov/figures.hpp"
#include "ov/phrase_breaks.hpp"

namespace ov::svg {

// The byte offsets of the blanks where a text too long for its room may be cut short with
// "…": its phrase breaks, and the blank before a sign of equality or order outside
// brackets, which leaves the expression before it whole ("sigma_max / sigma_min…").
std::vector<std::size_t> cut_points(std::string_view text);

// The text set in lines of at most `room` units, broken only at its phrase breaks, as many
// phrases on a line as fit; a phrase wider than the room stands alone on its line.
std::vector<std::string> wrap_phrases(std::string_view text, FigureTextStyle style, double room);

}  // namespace ov::svg
