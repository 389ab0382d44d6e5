// Private: the clear ground of every text of a drawing, which the chart's gridlines stop
// short of, so that no gridline runs through or beside a label's glyphs.
#pragma once

#include <string_view>
#include <vector>

#include "text_boxes.hpp"

namespace ov::svg {

// How far a text's ground reaches beyond its line box, in canvas units: the window shows
// a figure at about 0.83 of its size and smooths it as it shrinks it, so this keeps the
// nearest gridline pixel more than a screen pixel from the glyphs.
inline constexpr double kGroundMargin = 3;

// The ground of each text element of a body, in document order: its line box (the face's
// ascent above the baseline and descent below it, across the width the text is set in,
// placed by its anchor) widened by kGroundMargin. A text set along a transform (an axis
// title read upwards, beside the plot) has none.
std::vector<Box> text_grounds(std::string_view body);

}  // namespace ov::svg
