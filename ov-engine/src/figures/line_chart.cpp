// The one line chart of the system: axis ranges chosen from the data, shaded bands
// along x, one line per series with dots where points are few, a legend for several
// series and the user's own point marked with a label.
#include <algorithm>
#include <cmath>

#include "figures/svg_text.hpp"
#include "ov/figures.hpp"

namespace ov {
namespace {

// Widens a collapsed or non-finite range by 10 % of its size (1 at zero).
void open_up(double& lo, double& hi) {
  if (lo >= hi || !std::isfinite(hi - lo)) {
    const double p = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    lo -= p;
    hi += p;
  }
}

ChartAxis x_axis_for(double x_min, double x_max, bool mark_points, bool allow_log_x) {
  const bool log_x = allow_log_x && x_min > 0 && x_max > x_min;
  const bool pad = x_min == x_max || mark_points;
  if (log_x) {
    if (pad) {
      x_min /= 1.3;
      x_max *= 1.3;
    }
  } else {
    open_up(x_min, x_max);
    if (pad) {
      const double d = (x_max - x_min) * 0.06;
      x_min -= d;
      x_max += d;
    }
  }
  return ChartAxis{x_min, x_max, 96, 504, log_x};
}

ChartAxis y_axis_for(const std::vector<double>& values, const ChartPoint& marker) {
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > 0 && hi / lo > 1000) return ChartAxis{lo / 1.3, hi * 1.3, 278, 44, true};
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
  open_up(lo, hi);
  const double d = (hi - lo) * 0.06;
  return ChartAxis{lo - d, hi + d, 278, 44, false};
}

void draw_bands(std::string& svg, std::span<const ChartBand> bands, const ChartAxis& x_axis) {
  std::vector<std::string> labels;  // distinct, in order of first appearance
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
  const std::size_t shown = std::min<std::size_t>(labels.size(), 4);
  for (std::size_t i = 0; i < shown; ++i) {
    const double baseline = 270 - 16 * (static_cast<double>(shown) - 1) + 16 * static_cast<double>(i);
    svg += "<rect class=\"";
    svg += svg::band_class(i);
    svg += "\" x=\"104\" y=\"" + svg::fixed(baseline - 9) + "\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"120\" y=\"" +
           svg::fixed(baseline) + "\">" + xml_escape(truncate_label(labels[i], 40)) + "</text>";
  }
}

void draw_marker(std::string& svg, const ChartPoint& marker, std::string_view marker_label, const ChartAxis& x_axis,
                 const ChartAxis& y_axis) {
  const double mx = axis_pixel(x_axis, marker.x);
  const double my = axis_pixel(y_axis, marker.y);
  const std::string label = truncate_label(marker_label, 40);
  const double w = figure_text_width(label, kChartTitleStyle);
  double tx;
  const char* anchor;
  if (mx + 10 + w <= 504) {
    tx = mx + 10;
    anchor = "start";
  } else if (mx - 10 - w >= 96) {
    tx = mx - 10;
    anchor = "end";
  } else {
    // Held inside the plot area; a label wider than the area stays centred.
    const double lo = 96 + w / 2, hi = 504 - w / 2;
    tx = lo <= hi ? std::clamp(300.0, lo, hi) : 300.0;
    anchor = "middle";
  }
  const double ty = my < 74 ? my + 22 : my - 10;
  if (!svg::all_finite({mx, my, tx, ty})) return;
  svg += "<circle class=\"ovp-m\" cx=\"" + svg::fixed(mx) + "\" cy=\"" + svg::fixed(my) +
         "\" r=\"6\"/><text class=\"ovp-mt\" x=\"" + svg::fixed(tx) + "\" y=\"" + svg::fixed(ty) + "\" text-anchor=\"" +
         anchor + "\">" + xml_escape(label) + "</text>";
}

}  // namespace

std::string draw_line_chart(std::span<const ChartSeries> series, std::span<const ChartBand> bands, double x_min,
                            double x_max, std::string_view x_title, std::string_view y_title, ChartPoint marker,
                            std::string_view marker_label, std::string_view title, bool mark_points,
                            bool allow_log_x) {
  std::vector<double> values;
  for (const ChartSeries& s : series)
    for (const ChartPoint& p : s.points)
      if (p.present) values.push_back(p.y);
  if (marker.present) values.push_back(marker.y);

  const ChartAxis x_axis = x_axis_for(x_min, x_max, mark_points, allow_log_x);
  std::optional<ChartAxis> y_axis;
  if (!values.empty()) y_axis = y_axis_for(values, marker);

  std::string svg;
  svg.reserve(values.size() * 64 + bands.size() * 64 + 4096);  // growing a large body costs more than its bytes
  if (!bands.empty()) draw_bands(svg, bands, x_axis);
  draw_axes(svg, &x_axis, y_axis ? &*y_axis : nullptr, x_title, y_title, title);
  if (!y_axis) return svg;

  svg::open_plot_clip(svg);
  std::vector<PathPoint> path;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const ChartSeries& s = series[i];
    path.clear();
    std::size_t present = 0;
    for (const ChartPoint& p : s.points) {
      path.push_back(p.present ? PathPoint{{p.x, p.y}} : PathPoint{});
      present += p.present;
    }
    const std::string d = path_data(path, x_axis, *y_axis);
    if (!d.empty()) {
      svg += "<path class=\"";
      svg += svg::line_class(i);
      svg += "\" d=\"" + d + "\"/>";
    }
    if (present == 0 || !(mark_points || present < 13)) continue;
    std::size_t taken = 0;
    for (const ChartPoint& p : s.points) {
      if (!p.present) continue;
      if (taken++ == 64) break;
      if (y_axis->log && p.y <= 0) continue;
      const double px = axis_pixel(x_axis, p.x), py = axis_pixel(*y_axis, p.y);
      if (!svg::all_finite({px, py})) continue;
      svg += "<circle class=\"";
      svg += svg::dot_class(i);
      svg += "\" cx=\"" + svg::fixed(px) + "\" cy=\"" + svg::fixed(py) + "\" r=\"3\"/>";
    }
  }
  svg += "</g>";

  if (series.size() >= 2) {
    std::vector<LegendEntry> legend;
    legend.reserve(series.size());
    for (std::size_t i = 0; i < series.size(); ++i) legend.push_back(LegendEntry{series[i].label, svg::bar_class(i)});
    draw_legend(svg, legend);
  }
  if (marker.present && !(y_axis->log && !(marker.y > 0))) draw_marker(svg, marker, marker_label, x_axis, *y_axis);
  return svg;
}

}  // namespace ov
