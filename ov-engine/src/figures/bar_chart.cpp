// The one bar chart of the system, and the two figures that turn the user's own answer
// into bars: an output of named numbers, and the numeric outputs that share a unit.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "line_breaks.hpp"
#include "svg_text.hpp"
#include "ov/figures.hpp"
#include "ov/text.hpp"

namespace ov {

namespace {

// Room a value label takes beyond its bar's end: 4 units of gap and a 13-unit line.
constexpr double kValueLabelRoom = 18;

// A category's label under the plot, on at most `lines` lines of `room` units: broken
// between phrases, the last line ending in "…" when the rest does not fit.
std::vector<std::string> category_lines(std::string_view label, double room, std::size_t lines) {
  std::vector<std::string> out;
  std::string_view rest = label;
  while (!rest.empty() && out.size() + 1 < lines && figure_text_width(rest, kTickTextStyle) > room) {
    std::size_t fits = std::string_view::npos;  // the last break the line may end before
    for (const std::size_t at : phrase_breaks(rest)) {
      if (figure_text_width(rest.substr(0, at), kTickTextStyle) > room) break;
      fits = at;
    }
    if (fits == std::string_view::npos) break;
    out.emplace_back(rest.substr(0, fits));
    rest = rest.substr(fits + 1);
  }
  out.push_back(fit_words(rest, kTickTextStyle, room));
  return out;
}

}  // namespace

std::string draw_bars(std::span<const std::string> categories, std::span<const BarSeries> series,
                      std::span<const std::size_t> highlighted, std::string_view x_title, std::string_view y_title,
                      std::string_view title) {
  double lo = INFINITY, hi = -INFINITY;
  bool any = false, whole = true;
  for (const BarSeries& s : series)
    for (const auto& v : s.values)
      if (v) {
        any = true;
        whole = whole && std::isfinite(*v) && *v == std::trunc(*v);
        if (std::isnan(*v)) continue;
        lo = std::min(lo, *v);
        hi = std::max(hi, *v);
      }
  if (categories.empty() || !any) return {};

  const std::size_t c = categories.size();
  const double per_slot = static_cast<double>(std::max<std::size_t>(series.size(), 1));
  const bool value_labels = per_slot * static_cast<double>(c) <= 16;
  // A value label stands beyond its bar's end, inside the plot: the range leaves it room.
  const double label_share = value_labels ? kValueLabelRoom / 234 : 0;
  ChartAxis y_axis;
  if (lo > 0 && hi / lo > 10000) {
    const double bottom = std::log10(lo / 1.3);
    const double top = std::max(std::log10(hi * 1.3), bottom + (std::log10(hi) - bottom) / (1 - label_share));
    // Near the largest double the room above the bars stops at the range's end.
    y_axis = ChartAxis{lo / 1.3, std::min(std::pow(10.0, top), DBL_MAX), 278, 44, true};
  } else {
    const bool above = hi >= 0, below = lo < 0;  // where value labels stand
    // The room below and above the bars for a span: a margin, and the value labels' share.
    const auto pads = [&](double of) {
      const double d = of * 0.06;
      std::pair<double, double> p{d, d};
      if (value_labels && above && below) {
        p.first = p.second = label_share * of / (1 - 2 * label_share);
      } else if (value_labels && above) {
        p.second = label_share * (of + d) / (1 - label_share);
      } else if (value_labels && below) {
        p.first = label_share * (of + d) / (1 - label_share);
      }
      return p;
    };
    const auto [bottom, top] = axis_range(std::min(lo, 0.0), std::max(hi, 0.0), pads);
    y_axis = ChartAxis{bottom, top, 278, 44, false};
  }
  y_axis.whole = whole;

  std::string svg;
  const double legend_left = draw_axes(svg, nullptr, &y_axis, x_title, y_title, title);

  const double slot = 408.0 / static_cast<double>(c);
  const double w = std::min(slot * 0.78 / per_slot, 60.0);
  const double y0 = y_axis.log ? 278.0 : axis_pixel(y_axis, 0.0);
  const std::size_t label_step = std::max<std::size_t>((c + 13) / 14, 1);
  // A label takes its slot and those of the labels thinned out beside it, less a gap; a
  // chart without an x title gives it a second line.
  const double label_room = slot * static_cast<double>(label_step) - 6;
  const std::size_t label_lines = x_title.empty() ? 2 : 1;
  const bool use_highlights = series.size() < 2 && !highlighted.empty();

  for (std::size_t i = 0; i < c; ++i) {
    const double xc = (static_cast<double>(i) + 0.5) * slot + 96;
    for (std::size_t s = 0; s < series.size(); ++s) {
      const auto& values = series[s].values;
      if (i >= values.size() || !values[i]) continue;
      const double v = *values[i];
      if (y_axis.log && !(v > 0)) continue;
      const double x = xc - per_slot * w / 2 + static_cast<double>(s) * w;
      const double py = axis_pixel(y_axis, v);
      const double top = std::min(py, y0);
      const double h = std::fabs(py - y0);
      if (!svg::all_finite({x, top, h})) continue;
      const char* css = svg::bar_class(s);
      if (use_highlights)
        css = std::find(highlighted.begin(), highlighted.end(), i) != highlighted.end() ? "ovp-b" : "ovp-b4";
      svg += "<rect class=\"";
      svg += css;
      svg += "\" x=\"" + svg::fixed(x) + "\" y=\"" + svg::fixed(top) + "\" width=\"" + svg::fixed(std::max(w - 1, 1.0)) +
             "\" height=\"" + svg::fixed(std::max(h, 0.5)) + "\"/>";
      if (value_labels) {
        // Kept below the legend row and the chart title, and inside the plot above the
        // category labels: a bar that reaches the end of the double range leaves its
        // label no room beyond it, and the label stands at the bar's end.
        const double ly =
            y_axis.log || v >= 0 ? std::max(top - 4, 55.0) : std::min(top + h + 13, svg::kPlotBottom - 4);
        svg += "<text class=\"ovp-bt\" x=\"" + svg::fixed(x + w / 2) + "\" y=\"" + svg::fixed(ly) +
               "\" text-anchor=\"middle\">" + svg::sig_text(v, 4) + "</text>";
      }
    }
    if (i % label_step == 0) {
      const std::vector<std::string> lines = category_lines(categories[i], label_room, label_lines);
      for (std::size_t k = 0; k < lines.size(); ++k)
        svg::emit(svg, "<text class=\"ovp-t\" x=\"", svg::Fixed{xc}, "\" y=\"", svg::Shortest{298 + 16.0 * k},
                  "\" text-anchor=\"middle\">", xml_escape(lines[k]), "</text>");
    }
  }
  if (series.size() >= 2) {
    std::vector<LegendEntry> legend;
    legend.reserve(series.size());
    for (std::size_t s = 0; s < series.size(); ++s) legend.push_back(LegendEntry{series[s].label, svg::bar_class(s)});
    draw_legend(svg, legend, legend_left);
  }
  return svg;
}

std::optional<DrawnFigure> draw_named_value_bars(const PlannerContext& context, std::size_t min_count) {
  for (const FigureOutput& out : context.outputs) {
    if (!out.value.is_object()) continue;
    const JsonObject& obj = out.value.as_object();
    if (obj.find("re") != nullptr && obj.find("im") != nullptr) continue;
    if (obj.size() < min_count || obj.size() > 30) continue;
    std::vector<std::string> names;
    BarSeries bars{out.symbol, {}};
    std::string items;
    for (const auto& [name, value] : obj.members()) {
      auto x = finite_json_number(value);
      if (!x) continue;
      names.push_back(name);
      bars.values.push_back(*x);
      if (!items.empty()) items += ", ";
      items += name + " " + format_shown_digits(*x, 4);
    }
    if (names.size() < min_count) continue;
    const std::string y_title = output_label(context.outputs, SeriesRef{out.symbol, std::nullopt});
    DrawnFigure fig;
    fig.body = draw_bars(names, std::span(&bars, 1), {}, "", y_title, context.answer_line);
    const std::string output = output_name(context.outputs, out.symbol);
    fig.title = computed_title(output);
    fig.caption = sentence_start(output) + " for your inputs: " + items + ".";
    return fig;
  }
  return std::nullopt;
}

std::optional<DrawnFigure> draw_side_by_side(const PlannerContext& context, std::size_t min_count) {
  struct Numeric {
    const FigureOutput* output;
    double value;
  };
  std::vector<Numeric> numeric;
  for (const FigureOutput& out : context.outputs)
    if (auto x = finite_json_number(out.value)) numeric.push_back(Numeric{&out, *x});

  // The largest group of one unit; the first met wins a tie.
  std::size_t best = 0, best_size = 0;
  for (std::size_t i = 0; i < numeric.size(); ++i) {
    std::size_t size = 0;
    for (const Numeric& n : numeric) size += n.output->unit == numeric[i].output->unit;
    if (size > best_size) {
      best = i;
      best_size = size;
    }
  }
  if (best_size == 0 || best_size < min_count) return std::nullopt;
  const std::string& unit = numeric[best].output->unit;
  std::vector<Numeric> group;
  for (const Numeric& n : numeric)
    if (n.output->unit == unit && group.size() < 12) group.push_back(n);

  std::vector<std::string> names;
  BarSeries bars;
  std::string items;
  for (const Numeric& n : group) {
    // Under the bar an output goes by its plain name, as titles name it.
    names.push_back(output_name(context.outputs, n.output->symbol));
    bars.values.push_back(n.value);
    if (!items.empty()) items += "; ";
    const std::string& meaning = n.output->meaning.empty() ? n.output->symbol : n.output->meaning;
    items += n.output->symbol + " (" + meaning + ") = " + format_shown_digits(n.value, 4);
  }
  const std::string y_title = unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")";
  DrawnFigure fig;
  fig.body = draw_bars(names, std::span(&bars, 1), {}, "", y_title, context.answer_line);
  std::string lead;
  if (best_size == 1) {
    fig.title = computed_title(output_name(context.outputs, group[0].output->symbol));
    lead = "The answer";
  } else {
    fig.title = "The computed values side by side";
    lead = "Every answer of one unit";
  }
  fig.caption = lead + " for your inputs: " + items + ".";
  return fig;
}

}  // namespace ov
