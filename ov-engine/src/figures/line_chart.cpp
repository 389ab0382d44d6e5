// The one line chart of the system: axis ranges chosen from the data, shaded bands
// along x, one line per series with dots where points are few (a series lying on an
// earlier one in dashes, so both show), a legend for several series and the user's own
// point marked with a label.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

#include "label_place.hpp"
#include "svg_text.hpp"
#include "text_boxes.hpp"
#include "ov/figures.hpp"

namespace ov {
namespace {

constexpr std::size_t kBandLegendRows = 4;

ChartAxis x_axis_for(double x_min, double x_max, bool mark_points, bool allow_log_x) {
  const bool log_x = allow_log_x && x_min > 0 && x_max > x_min;
  const bool pad = x_min == x_max || mark_points;
  if (log_x) {
    if (pad) {
      x_min /= 1.3;
      x_max = std::min(x_max * 1.3, DBL_MAX);
    }
    return ChartAxis{x_min, x_max, 96, 504, true};
  }
  const double margin = pad ? 0.06 : 0.0;
  const auto [lo, hi] = axis_range(x_min, x_max, margin, margin);
  return ChartAxis{lo, hi, 96, 504, false};
}

ChartAxis y_axis_for(const std::vector<double>& values, const ChartPoint& marker) {
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > 0 && hi / lo > 1000) return ChartAxis{lo / 1.3, std::min(hi * 1.3, DBL_MAX), 278, 44, true};
  if (values.size() >= 10) {
    // A few far-out values would flatten the rest: cut the range to the middle 80 %
    // widened by its own size; what lies beyond is clipped away.
    std::vector<double> sorted = values;
    // NaN sorts last, so that the comparison stays a strict order whatever arrives.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    const std::size_t n = sorted.size();
    const double q1 = sorted[n / 10];
    const double q9 = sorted[9 * n / 10];
    if (q9 > q1) {
      const double s = q9 - q1;
      if (hi - lo > 8 * s) {
        lo = std::max(lo, q1 - s);
        hi = std::min(hi, q9 + s);
        if (marker.present && !std::isnan(marker.y)) {
          lo = std::min(lo, marker.y);
          hi = std::max(hi, marker.y);
        }
      }
    }
  }
  const auto [bottom, top] = axis_range(lo, hi, 0.06, 0.06);
  return ChartAxis{bottom, top, 278, 44, false};
}

// The runs of equal labels as shaded bands; the distinct labels, by first appearance.
std::vector<std::string> draw_bands(std::string& svg, std::span<const ChartBand> bands, const ChartAxis& x_axis) {
  std::vector<std::string> labels;
  std::size_t j = 0;
  while (j < bands.size()) {
    if (!bands[j].label) {
      ++j;
      continue;
    }
    const std::string& label = *bands[j].label;
    std::size_t last = j;
    while (last + 1 < bands.size() && bands[last + 1].label && *bands[last + 1].label == label) ++last;
    const std::size_t k = last + 1;
    std::size_t colour = std::find(labels.begin(), labels.end(), label) - labels.begin();
    if (colour == labels.size()) labels.push_back(label);
    const double left_x = j == 0 ? bands[j].x : (bands[j - 1].x + bands[j].x) / 2;
    const double right_x = k < bands.size() ? (bands[last].x + bands[k].x) / 2 : bands[last].x;
    const double left = std::max(axis_pixel(x_axis, left_x), 96.0);
    const double right = std::min(axis_pixel(x_axis, right_x), 504.0);
    if (left < right && svg::all_finite({left, right})) {
      svg += "<rect class=\"";
      svg += svg::band_class(colour);
      svg += "\" x=\"" + svg::fixed(left) + "\" y=\"44\" width=\"" + svg::fixed(right - left) + "\" height=\"234\"/>";
    }
    j = k;
  }
  if (labels.size() > kBandLegendRows) labels.resize(kBandLegendRows);
  for (std::string& label : labels) label = cut_label(label, 40);
  return labels;
}

// The band legend: one row of swatch and label per band label, 16 units apart, inside a
// corner of the plot area.
struct BandLegend {
  double left = 104;
  double last_baseline = 270;
  svg::Box box;
};

BandLegend band_legend_at(double left, double last_baseline, std::size_t rows, double label_width) {
  const double first_baseline = last_baseline - 16 * (static_cast<double>(rows) - 1);
  return BandLegend{left, last_baseline, svg::Box{left, first_baseline - 9, left + 16 + label_width, last_baseline + 4}};
}

// The first corner of the plot area, from the bottom left round to the bottom right,
// where the legend covers no line, dot or label of the chart; of the rest, the one that
// crosses the fewest lines.
BandLegend place_band_legend(std::span<const std::string> labels, std::span<const svg::Segment> lines,
                             std::span<const svg::Box> taken) {
  double label_width = 0;
  for (const std::string& label : labels) label_width = std::max(label_width, figure_text_width(label, kLegendTextStyle));
  const double rows = static_cast<double>(labels.size());
  const double right_left = std::round((svg::kPlotRight - 8 - 16 - label_width) * 10) / 10;
  const double top_last = svg::kPlotTop + 17 + 16 * (rows - 1);
  const BandLegend corners[] = {band_legend_at(104, 270, labels.size(), label_width),
                                band_legend_at(104, top_last, labels.size(), label_width),
                                band_legend_at(right_left, top_last, labels.size(), label_width),
                                band_legend_at(right_left, 270, labels.size(), label_width)};
  const BandLegend* best = &corners[0];
  std::size_t fewest = SIZE_MAX;
  for (const BandLegend& corner : corners) {
    std::size_t crossed = 0;
    for (const svg::Segment& line : lines) crossed += svg::crosses(corner.box, line);
    for (const svg::Box& box : taken) crossed += svg::overlaps(corner.box, box);
    if (crossed < fewest) {
      fewest = crossed;
      best = &corner;
    }
    if (crossed == 0) break;
  }
  return *best;
}

void draw_band_legend(std::string& svg, std::span<const std::string> labels, const BandLegend& place) {
  const double shown = static_cast<double>(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double baseline = place.last_baseline - 16 * (shown - 1) + 16 * static_cast<double>(i);
    svg += "<rect class=\"";
    svg += svg::band_swatch_class(i);
    svg::emit(svg, "\" x=\"", svg::Shortest{place.left}, "\" y=\"", svg::Fixed{baseline - 9},
              "\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"", svg::Shortest{place.left + 16}, "\" y=\"",
              svg::Fixed{baseline}, "\">", xml_escape(labels[i]), "</text>");
  }
}

// Whether every value is a whole number: an axis of whole numbers is ticked at whole
// numbers only, and a series of them (a rank, a count) is drawn as runs of equal values.
// From 2^52 up every double is whole, and being whole tells nothing of a value (1e308 is
// no count).
bool whole_number(double v) { return std::fabs(v) < 0x1p52 && v == std::trunc(v); }

// Whether a series is a count: whole numbers that stay the same between neighbours at
// least as often as they change (a rank as an entry varies), or whole numbers at whole x
// (one per index or size, with nothing between the samples). Whole numbers between
// whole x that change at every step are a line of whole slope that happens to meet whole
// values, and stay a line.
bool counts(std::span<const ChartPoint> points, bool whole_x) {
  std::size_t same = 0, changed = 0;
  const ChartPoint* last = nullptr;
  for (const ChartPoint& p : points) {
    if (!p.present) {
      last = nullptr;
      continue;
    }
    if (!whole_number(p.y)) return false;
    if (last != nullptr) ++(last->y == p.y ? same : changed);
    last = &p;
  }
  return whole_x || same >= changed;
}

// The path of one series: for a series of whole numbers only consecutive equal values
// are joined, since between two samples of different counts nothing says where the count
// changes (a line between them would show values it never takes).
std::vector<PathPoint> series_path(const ChartSeries& s, bool runs) {
  std::vector<PathPoint> path;
  path.reserve(s.points.size() * (runs ? 2 : 1));
  const ChartPoint* last = nullptr;
  for (const ChartPoint& p : s.points) {
    if (!p.present) {
      path.emplace_back();
      last = nullptr;
      continue;
    }
    if (runs && last != nullptr && last->y != p.y) path.emplace_back();
    path.push_back(PathPoint{{p.x, p.y}});
    last = &p;
  }
  return path;
}

// In a series of runs, a point that equals neither present neighbour has no line and
// is drawn as a dot.
bool stands_alone(std::span<const ChartPoint> points, std::size_t i) {
  const auto same = [&](std::size_t j) { return points[j].present && points[j].y == points[i].y; };
  return !(i > 0 && same(i - 1)) && !(i + 1 < points.size() && same(i + 1));
}

// Where series lie on an earlier one: a series whose every point is drawn within a unit
// and a half of the same point of an earlier series, at the same samples, would hide it.
struct Overlap {
  std::size_t rank = 0;   // 0 for a series on no earlier one, else its place among those on it
  std::size_t group = 1;  // how many series lie on one another with it
};

bool lies_on(const ChartSeries& a, const ChartSeries& b, const ChartAxis& y_axis) {
  if (a.points.size() != b.points.size()) return false;
  bool drawn = false;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    const ChartPoint &p = a.points[k], &q = b.points[k];
    if (p.present != q.present) return false;
    if (!p.present) continue;
    const double dy = axis_pixel(y_axis, p.y) - axis_pixel(y_axis, q.y);
    if (p.x != q.x || !(std::fabs(dy) <= 1.5)) return false;
    drawn = true;
  }
  return drawn;
}

std::vector<Overlap> overlaps(std::span<const ChartSeries> series, const ChartAxis& y_axis) {
  std::vector<Overlap> out(series.size());
  std::vector<std::size_t> first(series.size());  // the earliest series each lies on
  for (std::size_t i = 0; i < series.size(); ++i) {
    first[i] = i;
    for (std::size_t j = 0; j < i; ++j)
      if (first[j] == j && lies_on(series[i], series[j], y_axis)) {
        first[i] = j;
        out[i].rank = ++out[j].group - 1;
        break;
      }
  }
  for (std::size_t i = 0; i < series.size(); ++i) out[i].group = out[first[i]].group;
  return out;
}

// A series on earlier ones is drawn in dashes that leave each of them a stretch of its
// own: in a group of n, series r of it (the first solid, below) shows the r-th of every n
// stretches of 8 units.
void dash_over(std::string& svg, const Overlap& overlap) {
  if (overlap.rank == 0) return;
  constexpr double kDash = 8;
  svg::emit(svg, " stroke-dasharray=\"", svg::Shortest{kDash}, " ",
            svg::Shortest{kDash * static_cast<double>(overlap.group - 1)}, "\" stroke-dashoffset=\"",
            svg::Shortest{-kDash * static_cast<double>(overlap.rank)}, "\"");
}

}  // namespace

std::string draw_line_chart(std::span<const ChartSeries> series, std::span<const ChartBand> bands, double x_min,
                            double x_max, std::string_view x_title, std::string_view y_title, ChartPoint marker,
                            std::string_view marker_label, std::string_view title, ChartSamples samples,
                            bool allow_log_x) {
  const bool mark_points = samples != ChartSamples::Joined;
  const bool apart = samples == ChartSamples::Apart;
  std::vector<double> values;
  bool whole_x = true, whole_y = true;
  for (const ChartSeries& s : series)
    for (const ChartPoint& p : s.points)
      if (p.present) {
        values.push_back(p.y);
        whole_x = whole_x && whole_number(p.x);
        whole_y = whole_y && whole_number(p.y);
      }
  if (marker.present) {
    values.push_back(marker.y);
    whole_x = whole_x && whole_number(marker.x);
    whole_y = whole_y && whole_number(marker.y);
  }

  ChartAxis x_axis = x_axis_for(x_min, x_max, mark_points, allow_log_x);
  x_axis.whole = whole_x && !values.empty();
  std::optional<ChartAxis> y_axis;
  if (!values.empty()) {
    y_axis = y_axis_for(values, marker);
    y_axis->whole = whole_y;
  }

  std::string svg;
  svg.reserve(values.size() * 64 + bands.size() * 64 + 4096);  // growing a large body costs more than its bytes
  std::vector<std::string> band_labels;
  if (!bands.empty()) band_labels = draw_bands(svg, bands, x_axis);
  const double legend_left = draw_axes(svg, &x_axis, y_axis ? &*y_axis : nullptr, x_title, y_title, title);
  if (!y_axis) {
    if (!band_labels.empty()) draw_band_legend(svg, band_labels, place_band_legend(band_labels, {}, {}));
    return svg;
  }

  svg::open_plot_clip(svg);
  // What the marker's label and the band legend keep clear of: the lines and dots drawn.
  const bool placing = (marker.present && !marker_label.empty()) || !band_labels.empty();
  svg::Obstacles drawn;
  if (placing) drawn.lines.reserve(values.size());
  const std::vector<Overlap> overlap = apart ? std::vector<Overlap>(series.size()) : overlaps(series, *y_axis);
  for (std::size_t i = 0; i < series.size(); ++i) {
    const ChartSeries& s = series[i];
    const bool runs = counts(s.points, whole_x);
    const std::size_t present =
        static_cast<std::size_t>(std::count_if(s.points.begin(), s.points.end(), [](const ChartPoint& p) { return p.present; }));
    if (!apart) {
      const std::vector<PathPoint> path = series_path(s, runs);
      if (placing) svg::add_path_segments(drawn.lines, path, x_axis, *y_axis);
      const std::string d = path_data(path, x_axis, *y_axis);
      if (d.find('L') != std::string::npos) {  // moves alone draw nothing
        svg += "<path class=\"";
        svg += svg::line_class(i);
        svg += "\"";
        dash_over(svg, overlap[i]);
        svg += " d=\"" + d + "\"/>";
      }
    }
    // Dots mark every point of a short series or of marked points (the first 64 of
    // them), every point of a count that no line joins, and every point of samples
    // drawn apart.
    const bool all_dots = mark_points || present < 13;
    if (present == 0 || !(all_dots || runs)) continue;
    std::size_t taken = 0;
    for (std::size_t k = 0; k < s.points.size(); ++k) {
      const ChartPoint& p = s.points[k];
      if (!p.present) continue;
      const bool alone = apart || (runs && stands_alone(s.points, k));
      if (!alone && (!all_dots || taken >= 64)) continue;
      ++taken;
      if (y_axis->log && p.y <= 0) continue;
      const double px = axis_pixel(x_axis, p.x), py = axis_pixel(*y_axis, p.y);
      if (!svg::all_finite({px, py})) continue;
      svg += "<circle class=\"";
      svg += svg::dot_class(i);
      svg += "\" cx=\"" + svg::fixed(px) + "\" cy=\"" + svg::fixed(py) + "\" r=\"3\"/>";
      if (placing) drawn.boxes.push_back(svg::Box{px - 3, py - 3, px + 3, py + 3});
    }
  }
  svg += "</g>";

  if (series.size() >= 2) {
    std::vector<LegendEntry> legend;
    legend.reserve(series.size());
    // Each swatch in its line's own colour, which stands out from the canvas.
    for (std::size_t i = 0; i < series.size(); ++i) legend.push_back(LegendEntry{series[i].label, svg::dot_class(i)});
    draw_legend(svg, legend, legend_left);
  }
  std::vector<svg::Box> taken;
  if (marker.present && !(y_axis->log && !(marker.y > 0))) {
    const double mx = axis_pixel(x_axis, marker.x), my = axis_pixel(*y_axis, marker.y);
    if (svg::all_finite({mx, my})) {
      svg += "<circle class=\"ovp-m\" cx=\"" + svg::fixed(mx) + "\" cy=\"" + svg::fixed(my) + "\" r=\"6\"/>";
      taken.push_back(svg::Box{mx - 6, my - 6, mx + 6, my + 6});
      if (const auto label =
              svg::place_point_label(mx, my, 6, marker_label, kChartTitleStyle, svg::kMarkerTextMetrics, drawn)) {
        svg::draw_placed_label(svg, *label, "ovp-mt");
        taken.push_back(label->box);
      }
    }
  }
  taken.insert(taken.end(), drawn.boxes.begin(), drawn.boxes.end());
  if (!band_labels.empty()) draw_band_legend(svg, band_labels, place_band_legend(band_labels, drawn.lines, taken));
  return svg;
}

}  // namespace ov
