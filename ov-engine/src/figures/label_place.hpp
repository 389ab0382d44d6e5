// Private: where a label beside a point goes. A label names a point (the user's own
// point of a chart, the tip of a vector, a root): it stands near the point, inside the
// plot area, on a side where no line, dot, marker or other label lies, on one line or,
// when its text offers a break, on two.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_boxes.hpp"
#include "ov/figures.hpp"

namespace ov::svg {

// What labels keep clear of.
struct Obstacles {
  std::vector<Segment> lines;
  std::vector<Box> boxes;
};

// The painted extent of one line of a text style about its baseline, with a unit to spare:
// capitals and digits above, parentheses, brackets and descenders below.
struct LineMetrics {
  double ascent, descent, leading;
};
inline constexpr LineMetrics kMarkerTextMetrics{12, 4.5, 18};  // ovp-mt, 15 units
inline constexpr LineMetrics kBoldLabelMetrics{11.5, 4.5, 16};  // ovp-bt, 13 units

// Where point labels stand: the plot area, clear of its frame by a few units.
inline constexpr Box kLabelArea{kPlotLeft + 4, kPlotTop + 4, kPlotRight - 4, kPlotBottom - 4};

// A label set in place: its lines left-aligned at x, the first line's baseline at y.
struct PlacedLabel {
  std::vector<std::string> lines;
  double x = 0, y = 0;
  double leading = 0;  // from one baseline to the next
  Box box{};
};

// Places the label of the point (px, py), which covers `radius` about it, inside
// kLabelArea. `text` may hold one line break ("\n") where the label may be set on two
// lines; it is set on one line when that fits a place. Each line is cut with "…" to the
// area's width. The first place that meets no obstacle wins, nearest the point first;
// when every place meets one, the place that meets the fewest. Nothing when the area
// cannot hold one line of the label.
std::optional<PlacedLabel> place_point_label(double px, double py, double radius, std::string_view text,
                                             FigureTextStyle style, LineMetrics metrics, const Obstacles& obstacles);

// The label's text elements: one per line, class `css_class`, left-aligned.
void draw_placed_label(std::string& svg, const PlacedLabel& label, std::string_view css_class);

// The segments of a point list as drawn under two axes (gaps and unmappable points break
// the line), for labels to keep clear of. Implemented with path_data, whose breaks it
// shares.
void add_path_segments(std::vector<Segment>& out, std::span<const PathPoint> points, const ChartAxis& x_axis,
                       const ChartAxis& y_axis);

}  // namespace ov::svg
