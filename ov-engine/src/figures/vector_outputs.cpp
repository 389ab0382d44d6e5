// List outputs of the user's own answer: plotted against a rising list as points on
// stems, or shown entry by entry as bars (up to 40 entries) or a line chart.
#include <algorithm>
#include <cmath>

#include "svg_text.hpp"
#include "ov/figures.hpp"
#include "ov/text.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

// `output` points into the caller's outputs and doesn't own them, so they must outlive this
// record; `values` holds the same list already converted to doubles.
struct VectorOutput {
  const FigureOutput* output;
  std::vector<double> values;
  bool whole;
};

// Keeps the order of the outputs, which decides later which list comes first. Lists outside 2 to
// 400 entries, or that finite_number_list turns down, are passed over without failing the figure.
std::vector<VectorOutput> vector_outputs(std::span<const FigureOutput> outputs) {
  std::vector<VectorOutput> out;
  for (const FigureOutput& o : outputs) {
    if (!o.value.is_array()) continue;
    const JsonArray& items = o.value.as_array();
    if (items.size() < 2 || items.size() > 400) continue;
    auto values = finite_number_list(items);
    if (!values) continue;
    const bool whole = std::all_of(values->begin(), values->end(), [](double v) { return v == std::trunc(v); });
    // `o` is a reference to the span's own element, so its address stays valid after the loop.
    out.push_back(VectorOutput{&o, std::move(*values), whole});
  }
  return out;
}

// Strictly rising: two equal neighbours are enough to fail, so 1, 2, 2, 3 can't serve as an x
// axis.
bool rises(const std::vector<double>& v) {
  for (std::size_t i = 1; i < v.size(); ++i)
    if (!(v[i] > v[i - 1])) return false;
  return true;
}

// One fractional entry is enough: 1, 2.5, 3 passes, while a list of whole numbers such as counts
// or indices doesn't.
bool has_fraction(const std::vector<double>& v) {
  return std::any_of(v.begin(), v.end(), [](double x) { return x != std::trunc(x); });
}

// Whether two symbols share a beginning or an ending of at least 3 characters.
bool symbols_related(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Symbols this short can't share 3 characters, so two of them count as related instead of always
  // failing. The sizes are in bytes; a short symbol beside a longer one goes on to the test below
  // and fails it.
  if (a.size() < 3 && b.size() < 3) return true;
  // Compares whole characters, since different non-ASCII letters can share their first UTF-8 byte
  // and would pass for a longer match.
  const std::vector<char32_t> x = utf8::decode(a), y = utf8::decode(b);
  std::size_t head = 0;
  while (head < x.size() && head < y.size() && x[head] == y[head]) ++head;
  // Counted apart from the beginning, and the two are never added: sharing 2 characters at each
  // end isn't enough.
  std::size_t tail = 0;
  while (tail < x.size() && tail < y.size() && x[x.size() - 1 - tail] == y[y.size() - 1 - tail]) ++tail;
  return head >= 3 || tail >= 3;
}

// `all` must not be empty, and must outlive the result, which points into it. The first list is
// always in, joined by at most two more that match its length, unit and wholeness; the equal
// lengths let entries() index every list by the first one's count.
std::vector<const VectorOutput*> related_vectors(const std::vector<VectorOutput>& all) {
  std::vector<const VectorOutput*> out;
  const VectorOutput& first = all.front();
  for (const VectorOutput& v : all) {
    if (out.size() == 3) break;
    // Compares addresses, so only the first list itself skips the tests, not another with the same
    // symbol.
    if (&v != &first &&
        (v.values.size() != first.values.size() || v.output->unit != first.output->unit || v.whole != first.whole ||
         !symbols_related(first.output->symbol, v.output->symbol)))
      continue;
    out.push_back(&v);
  }
  return out;
}

std::string join_symbols(const std::vector<const VectorOutput*>& list, std::string_view sep) {
  std::string out;
  for (const VectorOutput* v : list) {
    if (!out.empty()) out += sep;
    out += v->output->symbol;
  }
  return out;
}

// Needs at least one partner, each as long as `x`, since point k pairs x.values[k] with
// p.values[k]. draw_values_against_input checks both before it calls.
DrawnFigure values_against(const PlannerContext& context, const VectorOutput& x,
                           const std::vector<const VectorOutput*>& partners) {
  const std::size_t n = x.values.size();
  const auto [x_lo, x_hi] = axis_range(*std::min_element(x.values.begin(), x.values.end()),
                                       *std::max_element(x.values.begin(), x.values.end()), 0.06, 0.06);
  const ChartAxis x_axis{x_lo, x_hi, 96, 504, false};
  double y_lo = 0, y_hi = 0;  // 0 is always shown: the stems stand on it
  for (const VectorOutput* p : partners)
    for (double v : p->values) {
      // Starting from 0 keeps the base line in range: values from 5 to 9 give 0 to 9, and values
      // from -4 to -1 give -4 to 0.
      y_lo = std::min(y_lo, v);
      y_hi = std::max(y_hi, v);
    }
  const auto [bottom, top] = axis_range(y_lo, y_hi, 0.06, 0.06);
  // SVG's y grows downwards, so the low end of the axis takes the larger pixel, 278.
  const ChartAxis y_axis{bottom, top, 278, 44, false};

  const std::string x_title = output_label(context.outputs, SeriesRef{x.output->symbol, std::nullopt});
  const std::string y_title = partners.size() == 1
                                  ? output_label(context.outputs, SeriesRef{partners[0]->output->symbol, std::nullopt})
                                  : std::string("Value");
  DrawnFigure fig;
  std::string& svg = fig.body;
  const double legend_left = draw_axes(svg, &x_axis, &y_axis, x_title, y_title, context.answer_line);
  const double y0 = axis_pixel(y_axis, 0.0);
  std::vector<PathPoint> points;
  for (std::size_t i = 0; i < partners.size(); ++i) {
    const VectorOutput& p = *partners[i];
    // The buffer is shared by all partners, so it is emptied first; otherwise a path would also
    // run through the previous partner's points.
    points.clear();
    for (std::size_t k = 0; k < n; ++k) points.push_back(PathPoint{{x.values[k], p.values[k]}});
    svg += "<path class=\"";
    svg += svg::line_class(i);
    svg += "\" d=\"" + path_data(points, x_axis, y_axis) + "\"/>";
    // The path above runs through all the points, but only the first 200 get a dot, and stems are
    // drawn only for lists of up to 40, which limits the size of the SVG.
    for (std::size_t k = 0; k < n && k < 200; ++k) {
      const double px = axis_pixel(x_axis, x.values[k]), py = axis_pixel(y_axis, p.values[k]);
      if (!svg::all_finite({px, py, y0})) continue;
      const std::string sx = svg::fixed(px), sy = svg::fixed(py);
      if (n <= 40)
        svg += "<line class=\"ovp-g\" x1=\"" + sx + "\" y1=\"" + svg::fixed(y0) + "\" x2=\"" + sx + "\" y2=\"" + sy + "\"/>";
      svg += "<circle class=\"";
      svg += svg::dot_class(i);
      svg += "\" cx=\"" + sx + "\" cy=\"" + sy + "\" r=\"3.5\"/>";
    }
  }
  // With one partner the y axis title already names it; with more that title is just "Value", so
  // the legend has to tell them apart by their dot classes.
  if (partners.size() >= 2) {
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < partners.size(); ++i)
      legend.push_back(LegendEntry{output_name(context.outputs, partners[i]->output->symbol), svg::dot_class(i)});
    draw_legend(svg, legend, legend_left);
  }
  const std::string y_name = partners.size() == 1 ? output_name(context.outputs, partners[0]->output->symbol)
                                                   : std::string("the values");
  fig.title = sentence_start(truncate_label(y_name, 50)) + " against " +
              with_article(truncate_label(output_name(context.outputs, x.output->symbol), 50));
  fig.caption = "The computed " + join_symbols(partners, " and ") + " plotted against " + x.output->symbol + " (" +
                std::to_string(n) + " points, from your inputs).";
  return fig;
}

// The labels of n entries that go by no symbols of their own: the texts of an output that
// lists n of them, else their places.
std::vector<std::string> entry_labels(std::span<const FigureOutput> outputs, std::size_t n) {
  // The first output with exactly n entries, all of them strings, wins. One entry of another type
  // rules that output out, so labels never mix texts and places.
  std::vector<std::string> labels;
  for (const FigureOutput& o : outputs) {
    if (!o.value.is_array() || o.value.as_array().size() != n) continue;
    const JsonArray& items = o.value.as_array();
    if (!std::all_of(items.begin(), items.end(), [](const JsonValue& v) { return v.is_string(); })) continue;
    for (const JsonValue& v : items) labels.push_back(v.as_string());
    return labels;
  }
  for (std::size_t k = 1; k <= n; ++k) labels.push_back(std::to_string(k));
  return labels;
}

// The entries of the lists side by side, each entry by its own symbol where the first list
// names its entries one by one.
DrawnFigure entries(const PlannerContext& context, const std::vector<const VectorOutput*>& lists) {
  // `lists` must not be empty and all its lists must be as long as the first, as related_vectors
  // ensures; the loops below index each by the first one's count.
  const VectorOutput& first = *lists.front();
  const std::size_t n = first.values.size();
  const std::string& unit = first.output->unit;
  // The first list's unit can stand for all, because related_vectors admits only lists of the same
  // unit. An empty unit and "1" both count as none.
  const std::string y_title = lists.size() == 1
                                  ? output_label(context.outputs, SeriesRef{first.output->symbol, std::nullopt})
                                  : (unit.empty() || unit == "1" ? std::string("Value") : "Value (" + unit + ")");
  DrawnFigure fig;
  const std::vector<std::string>& own = first.output->entry_symbols;
  // The symbols are used only when there is one for each entry; a partial set would leave own[k]
  // without an element below.
  const bool named = own.size() == n;
  if (n <= 40) {
    const std::vector<std::string> labels = named ? own : entry_labels(context.outputs, n);
    std::vector<BarSeries> series;
    for (const VectorOutput* v : lists)
      series.push_back(BarSeries{output_name(context.outputs, v->output->symbol),
                                 std::vector<std::optional<double>>(v->values.begin(), v->values.end())});
    fig.body = draw_bars(labels, series, {}, "Entry", y_title, context.answer_line);
  } else {
    std::vector<ChartSeries> series;
    for (const VectorOutput* v : lists) {
      ChartSeries s{output_name(context.outputs, v->output->symbol), {}};
      // x is the entry's place counted from 1, matching the axis range of 1 to n; entry names
      // appear only in the caption here.
      for (std::size_t k = 0; k < n; ++k) s.points.push_back(ChartPoint{true, static_cast<double>(k + 1), v->values[k]});
      series.push_back(std::move(s));
    }
    fig.body = draw_line_chart(series, {}, 1, static_cast<double>(n), "Entry", y_title, ChartPoint{}, "",
                               context.answer_line, ChartSamples::Marked, false);
  }
  fig.title = lists.size() == 1 ? computed_title(output_name(context.outputs, first.output->symbol))
                                : "The computed " + join_symbols(lists, ", ");
  std::string shown;
  // The caption quotes only the first list, and at most eight entries of it: a list of 10 shows 8
  // and then "...".
  for (std::size_t k = 0; k < n && k < 8; ++k) {
    if (k > 0) shown += ", ";
    if (named) shown += own[k] + " = ";
    shown += format_shown_digits(first.values[k], 4);
  }
  fig.caption = "Every entry of " + join_symbols(lists, ", ") + " as computed for your inputs (" + std::to_string(n) +
                " entries" + (lists.size() > 1 ? ", " + first.output->symbol + " first" : std::string()) + ": " +
                shown + (n > 8 ? ", ..." : "") + ").";
  return fig;
}

}  // namespace

// Tries each list as the x axis in output order and takes the first that has at least 4 strictly
// rising entries and a partner. When none does, the lists are shown entry by entry, so the result
// is empty only when no output is a usable list.
std::optional<DrawnFigure> draw_values_against_input(const PlannerContext& context) {
  const std::vector<VectorOutput> all = vector_outputs(context.outputs);
  if (all.empty()) return std::nullopt;
  for (const VectorOutput& x : all) {
    if (x.values.size() < 4 || !rises(x.values)) continue;
    std::vector<const VectorOutput*> partners;
    for (const VectorOutput& y : all) {
      if (partners.size() == 3) break;
      // The symbol test keeps x from being plotted against itself. Partners need a fractional
      // entry, so a rising list beside whole-number lists alone is not plotted this way.
      if (y.output->symbol != x.output->symbol && y.values.size() == x.values.size() && has_fraction(y.values))
        partners.push_back(&y);
    }
    // `x` and `partners` point into `all`, which lives until this call has built the figure.
    if (!partners.empty()) return values_against(context, x, partners);
  }
  return entries(context, related_vectors(all));
}

// Accepts 1 to 40 rows of 1 to 40 numbers each. One bad row rejects the whole value, so a caller
// never gets a partial matrix.
std::optional<std::vector<std::vector<double>>> finite_number_matrix(const JsonValue& value) {
  if (!value.is_array()) return std::nullopt;
  const JsonArray& rows = value.as_array();
  if (rows.empty() || rows.size() > 40) return std::nullopt;
  std::vector<std::vector<double>> out;
  out.reserve(rows.size());
  for (const JsonValue& row : rows) {
    if (!row.is_array()) return std::nullopt;
    auto values = finite_number_list(row.as_array());
    if (!values || values->empty() || values->size() > 40) return std::nullopt;
    // Holds every row to the first one's length: [[1, 2], [3]] is refused, so a result is always
    // rectangular and can be indexed by the first row's width.
    if (!out.empty() && values->size() != out.front().size()) return std::nullopt;
    out.push_back(std::move(*values));
  }
  return out;
}

}  // namespace ov
