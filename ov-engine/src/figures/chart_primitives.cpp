// The frame every chart shares: grid lines with tick labels, the plot frame, axis
// titles, the chart title and the legend row; the value-to-pixel mapping, tick choice,
// path data and the segments of the same paths that labels keep clear of; and the two
// text tools every drawer uses on document texts.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "label_place.hpp"
#include "ov/double_range.hpp"
#include "svg_text.hpp"
#include "ov/figures.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

// ceil/floor of a logarithm as a 32-bit integer, saturating; NaN gives 0.
int saturate_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// Path steps between consecutive points of opposite sign further apart than this many
// pixels (0.6 of the plot height) are not joined: they are a pole, not a steep line.
constexpr double kJumpPixels = 140.4;

// The ticks of a linear axis whose 1-2-5 step lies below the normal range (an axis of
// subnormal values). There a power of ten and every sum of steps is rounded to the
// subnormal spacing, and the running sum drifts from the round numbers it stands for
// (2e-321 becomes 1.996e-321, 1e-320 9.98e-321); so the step is chosen on the axis lifted
// by 10^300, where its numbers are normal, and each tick is the double nearest to its own
// decimal, k steps from 0, which reads back as that round number.
std::vector<double> ticks_below_normal_range(const ChartAxis& axis) {
  constexpr double kLift = 1e300;
  constexpr int kLiftExponent = 300;
  const double rough = (axis.max - axis.min) * kLift / 5;
  const int exponent = static_cast<int>(std::floor(std::log10(rough)));
  const double mag = std::pow(10.0, exponent);
  const double norm = rough / mag;
  const long long mult = norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
  const double step = mag * static_cast<double>(mult);
  // The steps from 0 to the lifted ends, one more either way: an end typed as a round
  // decimal is the double of it, which may lie a little inside the decimal (1e-320 is
  // 9.99989e-321), and is a tick all the same. A tick is kept where its double lies
  // within the axis.
  const double first = std::floor(axis.min * kLift / step) - 1;
  const double last = std::ceil(axis.max * kLift / step) + 1;
  // A window far narrower than its distance from 0 has no round numbers to show.
  if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return {axis.min};
  const std::string power = "e" + std::to_string(exponent - kLiftExponent);
  std::vector<double> ticks;
  for (double k = first; k <= last && ticks.size() < 12; ++k) {
    const std::optional<double> tick = detail::read_decimal(std::to_string(static_cast<long long>(k) * mult) + power);
    if (!tick || *tick < axis.min || axis.max < *tick) continue;
    // A step finer than the spacing of the doubles there (2e-324 where they lie 4.9e-324
    // apart) reads several round numbers as one double: it is one tick.
    if (!ticks.empty() && *tick + 0.0 == ticks.back()) continue;
    ticks.push_back(*tick + 0.0);  // never -0, which reads "-0"
  }
  return ticks;
}

}  // namespace

double axis_pixel(const ChartAxis& axis, double value) {
  double t;
  if (axis.log) {
    t = (std::log10(value) - std::log10(axis.min)) / (std::log10(axis.max) - std::log10(axis.min));
  } else {
    const double range = axis.max - axis.min;
    // Ends further apart than the largest double (-1e308 to 1e308) are measured in halves.
    if (range <= DBL_MAX) [[likely]]
      t = (value - axis.min) / range;
    else
      t = (value / 2 - axis.min / 2) / (axis.max / 2 - axis.min / 2);
  }
  return axis.pix_min + t * (axis.pix_max - axis.pix_min);
}

std::pair<double, double> held_range(double lo, double hi) { return {std::max(lo, -DBL_MAX), std::min(hi, DBL_MAX)}; }

std::pair<double, double> opened_range(double lo, double hi) {
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) {
    const double p = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
    return held_range(lo - p, hi + p);
  }
  return {lo, hi};
}

std::pair<double, double> axis_range(double lo, double hi, double below, double above) {
  return axis_range(lo, hi, [&](double span) { return std::pair{span * below, span * above}; });
}

std::vector<double> axis_ticks(const ChartAxis& axis) {
  std::vector<double> ticks;
  if (axis.log) {
    const int lo = saturate_int(std::ceil(std::log10(axis.min)));
    const int hi = saturate_int(std::floor(std::log10(axis.max)));
    const long long count = std::max<long long>(static_cast<long long>(hi) - lo + 1, 1);
    const long long every = std::max<long long>((count + 5) / 6, 1);
    if (hi < lo) {
      ticks.push_back(std::sqrt(axis.max / axis.min) * axis.min);
      return ticks;
    }
    for (long long k = lo; k <= hi; k += every) ticks.push_back(std::pow(10.0, static_cast<double>(k)));
    return ticks;
  }
  if (!(axis.max > axis.min) || !std::isfinite(axis.min) || !std::isfinite(axis.max)) {
    ticks.push_back(axis.min);
    return ticks;
  }
  // A range past the largest double (-1e308 to 1e308) is measured in halves.
  const double range = axis.max - axis.min;
  const double rough = std::isfinite(range) ? range / 5 : (axis.max / 2 - axis.min / 2) / 2.5;
  const double mag = std::pow(10.0, std::floor(std::log10(rough)));
  const double norm = rough / mag;
  const double mult = norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10;
  if (below_normal_range(mag) && !axis.whole) return ticks_below_normal_range(axis);
  // A step of 1 or more is a whole multiple of a power of ten: its ticks are whole too.
  const double step = axis.whole ? std::max(mag * mult, 1.0) : mag * mult;
  const double eps = step * 1e-9;
  const double limit = axis.max + eps;
  // The running sum, not a multiple recomputed each time: the ticks' digits depend on it.
  // Near the largest double the sum may pass it (and the limit be infinite): it stops
  // there.
  for (double t = std::ceil(axis.min / step) * step; t <= limit && std::isfinite(t) && ticks.size() < 12; t += step) {
    if (!ticks.empty() && t == ticks.back()) break;  // a step below the doubles' spacing there
    ticks.push_back(std::fabs(t) < eps || t == 0 ? 0.0 : t);  // never -0, whose label reads "-0"
  }
  return ticks;
}

void chart_title(std::string& svg, std::string_view title) {
  if (title.empty()) return;
  // The title quotes the answer: a line too long is set smaller, down to 13, before it
  // loses its last values; what is left of it is then set as large as it fits again, so
  // that a first statement kept alone is not left small in a line half empty.
  constexpr double kRoom = svg::kCanvasWidth - svg::kCanvasMargin - svg::kPlotLeft;
  constexpr FigureTextStyle kSmallest{kChartTitleStyle.face, 13};
  // One decimal, rounded down: a monospace line's width is proportional to its size.
  const auto size_to_fit = [&](std::string_view line) {
    const double width = figure_text_width(line, kChartTitleStyle);
    if (width <= kRoom) return kChartTitleStyle.size;
    return std::max(std::floor(kChartTitleStyle.size * kRoom / width * 10) / 10, kSmallest.size);
  };
  std::string text(title);
  double size = size_to_fit(text);
  if (size == kSmallest.size) {
    text = fit_values(title, kSmallest, kRoom);
    size = size_to_fit(text);
  }
  svg += "<text class=\"ovp-mt\" x=\"96\" y=\"20\"";
  if (size != kChartTitleStyle.size) svg::emit(svg, " style=\"font-size:", svg::Shortest{size}, "px\"");
  svg += ">";
  svg += xml_escape(text);
  svg += "</text>";
}

namespace {

// An axis title too wide for its room is set smaller, down to 13, before it loses words;
// `largest` is the size it is set in when it fits.
void axis_title(std::string& svg, std::string_view place, std::string_view title, double room, double largest) {
  constexpr FigureTextStyle kSmallest{kAxisTitleStyle.face, 13};
  const double width = figure_text_width(title, FigureTextStyle{kAxisTitleStyle.face, largest});
  double size = largest;
  std::string text(title);
  if (width > room) {
    // One decimal, rounded down; the width of a line is proportional to its size.
    size = std::max(std::floor(largest * room / width * 10) / 10, kSmallest.size);
    text = fit_words(title, FigureTextStyle{kAxisTitleStyle.face, size}, room);
  }
  svg += "<text class=\"ovp-l\" ";
  svg += place;
  if (size != kAxisTitleStyle.size) svg::emit(svg, " style=\"font-size:", svg::Shortest{size}, "px\"");
  svg += " text-anchor=\"middle\">";
  svg += xml_escape(text);
  svg += "</text>";
}

// Where a title breaks into two lines: at the phrase break that leaves the longer line
// shortest, with that line's width at the axis title's size; 0 and infinity for a title
// of one phrase.
std::pair<std::size_t, double> best_break(std::string_view title) {
  double longer = std::numeric_limits<double>::infinity();
  std::size_t best = 0;
  for (const std::size_t i : phrase_breaks(title)) {
    const double width = std::max(figure_text_width(title.substr(0, i), kAxisTitleStyle),
                                  figure_text_width(title.substr(i + 1), kAxisTitleStyle));
    if (width < longer) {
      longer = width;
      best = i;
    }
  }
  return {best, longer};
}

// The size two lines of a title are set in: as large as the longer fits the room, up to
// the axis title's size, one decimal rounded down (a line's width is proportional to
// its size).
double two_line_size(double longer, double room) {
  return longer <= room ? kAxisTitleStyle.size : std::floor(kAxisTitleStyle.size * room / longer * 10) / 10;
}

// The y-axis title, set beside the plot reading upwards. One too long for its room even
// at 13 is set on two lines when the strip left of the tick labels holds a second line,
// broken at the blank that leaves the longer line shortest; else it loses words.
// `ticks_left` is the left edge of the widest tick label, `ticks_top` the top of the
// highest. Tick labels too wide to leave the strip a line at 15 ("1.5e+308") leave it one
// at 13, on a baseline closer to the canvas's edge; wider ones ("-1.25e+04") put the
// title across, above them in the corner left of the chart title, clear of the highest
// label, on two lines there when one does not hold it at 13. Returns where the row above
// the plot is free from, for the legend.
double y_axis_title(std::string& svg, std::string_view title, double room, double ticks_left, double ticks_top) {
  constexpr std::string_view kFirstLine = "transform=\"translate(16,161.0) rotate(-90)\"";
  constexpr double kSmallest = 13;
  const FigureTextStyle smallest{kAxisTitleStyle.face, kSmallest};
  // A line's descenders reach a quarter of its size beyond its baseline; a few units
  // more keep it clear of the tick labels.
  const auto clear_of_ticks = [&](double baseline, double size) { return baseline + size / 4 + 4 <= ticks_left; };
  // The baseline of a line at 13 whose capitals, three quarters of its size beyond it,
  // end a quarter unit inside the canvas's margin.
  constexpr double kSmallBaseline = 14;
  if (!clear_of_ticks(16, kAxisTitleStyle.size) && clear_of_ticks(kSmallBaseline, kSmallest)) {
    axis_title(svg, "transform=\"translate(" + svg::shortest(kSmallBaseline) + ",161.0) rotate(-90)\"", title, room,
               kSmallest);
    return svg::kCanvasMargin;
  }
  if (!clear_of_ticks(16, kAxisTitleStyle.size)) {
    constexpr double kCornerRoom = 90 - svg::kCanvasMargin;
    const auto at = [](double baseline) {
      return "x=\"" + svg::shortest(svg::kCanvasMargin + kCornerRoom / 2) + "\" y=\"" + svg::shortest(baseline) + "\"";
    };
    // Capitals reach three quarters of the size above the baseline.
    const double baseline = std::min(38.0, ticks_top - 4);
    if (figure_text_width(title, smallest) > kCornerRoom) {
      const auto [best, longer] = best_break(title);
      // The first line a line above the second, its capitals inside the canvas; where the
      // tick labels leave room, the second goes lower, so that the first keeps the
      // baseline of one line and stands apart from the chart title.
      const double highest = std::floor((baseline - 4 - svg::kCanvasMargin) / 1.75 * 10) / 10;
      const double size = std::min(two_line_size(longer, kCornerRoom), highest);
      if (best != 0 && size >= kSmallest) {
        const double first = std::min(38.0, ticks_top - 4 - size - 4);
        axis_title(svg, at(first), title.substr(0, best), kCornerRoom, size);
        axis_title(svg, at(first + size + 4), title.substr(best + 1), kCornerRoom, size);
        return svg::kPlotLeft;
      }
    }
    axis_title(svg, at(baseline), title, kCornerRoom, kAxisTitleStyle.size);
    return svg::kPlotLeft;
  }
  if (figure_text_width(title, smallest) > room) {
    const auto [best, longer] = best_break(title);
    const double size = two_line_size(longer, room);
    // The second line's baseline a line below the first.
    const double second = 16 + size + 4;
    if (best != 0 && size >= kSmallest && clear_of_ticks(second, size)) {
      axis_title(svg, kFirstLine, title.substr(0, best), room, size);
      axis_title(svg, "transform=\"translate(" + svg::shortest(second) + ",161.0) rotate(-90)\"",
                 title.substr(best + 1), room, size);
      return svg::kCanvasMargin;
    }
  }
  axis_title(svg, kFirstLine, title, room, kAxisTitleStyle.size);
  return svg::kCanvasMargin;
}

}  // namespace

namespace {

// One tick as drawn: its value's place on the canvas, its label, where the label is set
// and the stretch of its axis the label covers.
struct DrawnTick {
  double pixel = 0;
  std::string label;
  double anchor = 0;
  double from = 0, to = 0;
};

// The ticks of an axis that map to the canvas, each label set by `place`.
template <class Place>
std::vector<DrawnTick> drawn_ticks(const ChartAxis& axis, Place&& place) {
  std::vector<DrawnTick> ticks;
  for (double v : axis_ticks(axis)) {
    DrawnTick t{axis_pixel(axis, v), format_shown_digits(v, 4)};
    if (!svg::all_finite({t.pixel})) continue;
    place(t);
    ticks.push_back(std::move(t));
  }
  return ticks;
}

// Every other tick, then every third, ... until no two labels left side by side come
// closer than a blank of the tick face: two labels that touch read as one number
// ("3.5e+294e+29"). A tick at 0 is kept where there is one.
std::vector<DrawnTick> thinned_apart(std::vector<DrawnTick> ticks) {
  const double gap = figure_text_width(" ", kTickTextStyle);
  const auto apart = [&](const std::vector<DrawnTick>& kept) {
    for (std::size_t i = 1; i < kept.size(); ++i) {
      const DrawnTick& a = kept[i - 1];
      const DrawnTick& b = kept[i];
      if (std::max(a.from, b.from) < std::min(a.to, b.to) + gap) return false;
    }
    return true;
  };
  if (apart(ticks)) return ticks;
  const auto zero = std::find_if(ticks.begin(), ticks.end(), [](const DrawnTick& t) { return t.label == "0"; });
  const std::size_t anchor = zero == ticks.end() ? 0 : static_cast<std::size_t>(zero - ticks.begin());
  for (std::size_t every = 2; every < ticks.size(); ++every) {
    std::vector<DrawnTick> kept;
    for (std::size_t i = anchor % every; i < ticks.size(); i += every) kept.push_back(ticks[i]);
    if (apart(kept)) return kept;
  }
  return {std::move(ticks[anchor])};
}

}  // namespace

double draw_axes(std::string& svg, const ChartAxis* x_axis, const ChartAxis* y_axis, std::string_view x_title,
                 std::string_view y_title, std::string_view title) {
  // The gridlines in one group, which stops them short of every text, then the tick labels.
  std::string gridlines, labels;
  if (x_axis != nullptr) {
    // A label centred on a tick near an edge is moved in just far enough to stay whole.
    const auto across = [](DrawnTick& t) {
      const double half = figure_text_width(t.label, kTickTextStyle) / 2;
      t.anchor = std::clamp(t.pixel, svg::kCanvasMargin + half, svg::kCanvasWidth - svg::kCanvasMargin - half);
      t.from = t.anchor - half;
      t.to = t.anchor + half;
    };
    for (const DrawnTick& t : thinned_apart(drawn_ticks(*x_axis, across))) {
      const std::string px = svg::fixed(t.pixel);
      gridlines += "<line class=\"ovp-g\" x1=\"" + px + "\" y1=\"44\" x2=\"" + px + "\" y2=\"278\"/>";
      labels += "<text class=\"ovp-t\" x=\"" + svg::fixed(t.anchor) +
                "\" y=\"298\" text-anchor=\"middle\">" + xml_escape(t.label) + "</text>";
    }
  }
  double ticks_left = 90;
  double ticks_top = std::numeric_limits<double>::infinity();
  if (y_axis != nullptr) {
    // A label stands on the baseline 5 below its tick and is as tall as its face's size.
    const auto up = [](DrawnTick& t) {
      t.anchor = t.pixel + 5;
      t.from = t.anchor - kTickTextStyle.size;
      t.to = t.anchor;
    };
    for (const DrawnTick& t : thinned_apart(drawn_ticks(*y_axis, up))) {
      const std::string py = svg::fixed(t.pixel);
      gridlines += "<line class=\"ovp-g\" x1=\"96\" y1=\"" + py + "\" x2=\"504\" y2=\"" + py + "\"/>";
      const double width = figure_text_width(t.label, kTickTextStyle);
      const double right = std::max(90.0, svg::kCanvasMargin + width);
      ticks_left = std::min(ticks_left, right - width);
      ticks_top = std::min(ticks_top, t.from);
      labels += "<text class=\"ovp-t\" x=\"" + svg::shortest(right) + "\" y=\"" + svg::fixed(t.anchor) +
                "\" text-anchor=\"end\">" + xml_escape(t.label) + "</text>";
    }
  }
  if (!gridlines.empty()) {
    svg::open_gridlines(svg);
    svg += gridlines;
    svg += "</g>";
  }
  svg += labels;
  svg += "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  // Axis titles are centred at x 300 below the plot and at y 161 beside it.
  constexpr double kXTitleRoom = 2 * (svg::kCanvasWidth - svg::kCanvasMargin - 300);
  constexpr double kYTitleRoom = 2 * (161 - svg::kCanvasMargin);
  if (!x_title.empty()) axis_title(svg, "x=\"300.0\" y=\"326\"", x_title, kXTitleRoom, kAxisTitleStyle.size);
  double legend_left = svg::kCanvasMargin;
  if (!y_title.empty()) legend_left = y_axis_title(svg, y_title, kYTitleRoom, ticks_left, ticks_top);
  chart_title(svg, title);
  return legend_left;
}

namespace {

// Walks a point list as drawn under two axes, calling step(px, py, joined) for each point
// that maps to the canvas; `joined` says a line runs to it from the point before. A gap,
// an unmappable point or a jump across zero further than kJumpPixels starts a new line.
template <class Step>
void walk_path(std::span<const PathPoint> points, const ChartAxis& x_axis, const ChartAxis& y_axis, Step&& step) {
  bool pen_down = false;
  double previous_y = 0.0;
  double previous_py = 0.0;
  for (const PathPoint& point : points) {
    if (!point) {
      pen_down = false;
      continue;
    }
    const auto [x, y] = *point;
    if ((y_axis.log && !(y > 0)) || (x_axis.log && !(x > 0))) {
      pen_down = false;
      continue;
    }
    const double px = axis_pixel(x_axis, x);
    const double py = axis_pixel(y_axis, y);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    const bool jump = previous_y * y < 0 && std::fabs(py - previous_py) > kJumpPixels;
    step(px, py, pen_down && !jump);
    pen_down = true;
    previous_y = y;
    previous_py = py;
  }
}

}  // namespace

std::string path_data(std::span<const PathPoint> points, const ChartAxis& x_axis, const ChartAxis& y_axis) {
  std::string d;
  walk_path(points, x_axis, y_axis, [&d](double px, double py, bool joined) {
    d += joined ? 'L' : 'M';
    svg::append_fixed(d, px);
    d += ',';
    svg::append_fixed(d, py);
    d += ' ';
  });
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

void svg::add_path_segments(std::vector<Segment>& out, std::span<const PathPoint> points, const ChartAxis& x_axis,
                            const ChartAxis& y_axis) {
  double last_x = 0, last_y = 0;
  walk_path(points, x_axis, y_axis, [&](double px, double py, bool joined) {
    if (joined) out.push_back(Segment{last_x, last_y, px, py});
    last_x = px;
    last_y = py;
  });
}

void draw_legend(std::string& svg, std::span<const LegendEntry> entries, double left) {
  double x = 504;
  int drawn = 0;
  for (std::size_t k = entries.size(); k-- > 0 && drawn < 4;) {
    const LegendEntry& entry = entries[k];
    if (entry.label.empty()) continue;
    const std::string label = cut_label(entry.label, 22);
    x -= 7.0 * static_cast<double>(utf8::count(label)) + 22;
    if (x < left) break;  // entries further left would leave the canvas or meet the y title
    svg += "<rect class=\"";
    svg += entry.css_class;
    svg += "\" x=\"" + svg::fixed(x) + "\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"" +
           svg::fixed(x + 16) + "\" y=\"37\">" + xml_escape(label) + "</text>";
    ++drawn;
  }
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    // Characters XML cannot hold at all: a pasted control character in a user's text
    // would otherwise make the whole document unreadable.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (b == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
      i += 2;  // U+FFFE or U+FFFF
      continue;
    }
    out += c;
  }
  return out;
}

std::string shorten_label(std::string_view text, std::size_t max_chars) {
  const std::size_t n = utf8::count(text);
  if (n <= max_chars) return std::string(text);
  const std::size_t keep = max_chars >= 2 ? max_chars - 2 : 0;
  std::size_t start = text.size();
  for (std::size_t k = 0; k < keep && start > 0;) {
    --start;
    if (!utf8::is_continuation(static_cast<unsigned char>(text[start]))) ++k;
  }
  return ".." + std::string(text.substr(start));
}

}  // namespace ov
