// Two-dimensional data of the user's inputs in the plane: the rows of a two-column
// matrix as dots, coloured by per-row labels, with further point sets as squares,
// two-entry vectors as stars and a dashed separating line w.x + b = 0. The frame keeps
// one data unit equally long across and up.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <tuple>

#include "figure_inputs.hpp"
#include "plane_view.hpp"
#include "svg_text.hpp"
#include "ov/coerce.hpp"
#include "ov/figures.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

using plane::PlaneVector;
using Points = std::vector<std::pair<double, double>>;

struct PointSet {
  std::string name;
  Points points;
};

// The input coerced against its declaration; nothing for an undeclared input, a
// formula capability's symbol or a refused value.
std::optional<CoercedValue> coerce_request_input(const PlannerContext& context, const NamedInput& input) {
  const InputInfo* info = find_input_info(context.input_infos, input.name);
  if (info == nullptr || !info->spec) return std::nullopt;
  CoerceResult r = coerce_input(*info->spec, input.value);
  if (auto* v = std::get_if<CoercedValue>(&r)) return std::move(*v);
  return std::nullopt;
}

Points rows_as_points(const std::vector<std::vector<double>>& rows) {
  Points out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.emplace_back(row[0], row[1]);
  return out;
}

const std::vector<std::vector<double>>* two_column_matrix(const CoercedValue& v) {
  const auto* m = std::get_if<std::vector<std::vector<double>>>(&v.payload);
  if (m == nullptr || m->empty() || m->front().size() != 2) return nullptr;
  return m;
}

// Row labels from an output list of n numbers or texts.
std::optional<std::vector<std::string>> output_row_labels(const JsonValue& value, std::size_t n) {
  if (!value.is_array() || value.as_array().size() != n) return std::nullopt;
  std::vector<std::string> labels;
  for (const JsonValue& item : value.as_array()) {
    if (item.is_string()) {
      labels.push_back(item.as_string());
    } else if (item.is_number()) {
      auto x = detail::read_decimal(item.number_text());
      labels.push_back(format_shown_digits(x && std::isfinite(*x) ? *x : 0.0, 4));
    } else {
      return std::nullopt;
    }
  }
  return labels;
}

void pixel(const std::pair<ChartAxis, ChartAxis>& view, double x, double y, double& px, double& py) {
  px = axis_pixel(view.first, x);
  py = axis_pixel(view.second, y);
}

// What colours the dots: an output list of n items, else an input vector of n entries;
// nothing when neither is there.
struct DotKey {
  std::string name;
  std::vector<std::string> row_labels;
};

std::optional<DotKey> dot_key(const PlannerContext& context, std::size_t n) {
  for (const FigureOutput& out : context.outputs)
    if (auto labels = output_row_labels(out.value, n)) return DotKey{out.symbol, std::move(*labels)};
  for (const NamedInput& input : context.inputs) {
    auto v = coerce_request_input(context, input);
    const auto* vec = v ? std::get_if<std::vector<double>>(&v->payload) : nullptr;
    if (vec == nullptr || vec->size() != n) continue;
    return DotKey{input.name, number_labels(*vec)};
  }
  return std::nullopt;
}

// The point sets drawn as squares: two-column matrices among the outputs, and among the
// inputs other than the dots' own matrix those of at most 20 rows.
std::vector<PointSet> square_sets(const PlannerContext& context, const PointSet& dots) {
  std::vector<PointSet> squares;
  for (const FigureOutput& out : context.outputs) {
    auto m = finite_number_matrix(out.value);
    if (m && m->front().size() == 2) squares.push_back(PointSet{out.symbol, rows_as_points(*m)});
  }
  for (const NamedInput& input : context.inputs) {
    auto v = coerce_request_input(context, input);
    const auto* m = v ? two_column_matrix(*v) : nullptr;
    if (m != nullptr && input.name != dots.name && m->size() <= 20)
      squares.push_back(PointSet{input.name, rows_as_points(*m)});
  }
  return squares;
}

// The number the input b starts with, the offset of the separating line.
std::optional<double> line_offset(const PlannerContext& context) {
  for (const NamedInput& input : context.inputs) {
    if (input.name != "b") continue;
    if (auto text = figure_input_value_text(input.value))
      if (auto number = read_leading_number(*text)) return number->first;
    break;
  }
  return std::nullopt;
}

// The dashed line w.x + b = 0 across the plot; nothing for w = 0.
void draw_separating_line(std::string& svg, const std::pair<ChartAxis, ChartAxis>& view, const PlaneVector& w,
                          double b) {
  if (std::fabs(w.x) <= 1e-300 && std::fabs(w.y) <= 1e-300) return;
  const ChartAxis& xa = view.first;
  const ChartAxis& ya = view.second;
  double x1, y1, x2, y2;
  if (std::fabs(w.y) <= 1e-300) {
    x1 = x2 = -b / w.x;
    y1 = ya.min;
    y2 = ya.max;
  } else {
    x1 = xa.min;
    x2 = xa.max;
    y1 = -(w.x * xa.min + b) / w.y;
    y2 = -(w.x * xa.max + b) / w.y;
  }
  double p1x, p1y, p2x, p2y;
  pixel(view, x1, y1, p1x, p1y);
  pixel(view, x2, y2, p2x, p2y);
  // A nearly vertical line (tiny w2) can overflow: then it is left out.
  if (svg::all_finite({p1x, p1y, p2x, p2y})) {
    svg += "<line class=\"ovp-c4\" stroke-dasharray=\"6 4\" x1=\"" + svg::fixed(p1x) + "\" y1=\"" + svg::fixed(p1y) +
           "\" x2=\"" + svg::fixed(p2x) + "\" y2=\"" + svg::fixed(p2y) + "\"/>";
  }
}

// The rows as dots, coloured by their labels in the order the labels first appear; gives
// those distinct labels.
std::vector<std::string> draw_dots(std::string& svg, const std::pair<ChartAxis, ChartAxis>& view, const PointSet& p,
                                   const std::optional<DotKey>& key) {
  std::vector<std::string> distinct;
  for (std::size_t i = 0; i < p.points.size(); ++i) {
    const char* css = "ovp-d";
    if (key) {
      auto at = std::find(distinct.begin(), distinct.end(), key->row_labels[i]);
      if (at == distinct.end()) at = distinct.insert(distinct.end(), key->row_labels[i]);
      css = svg::dot_class(static_cast<std::size_t>(at - distinct.begin()));
    }
    double px, py;
    pixel(view, p.points[i].first, p.points[i].second, px, py);
    if (!svg::all_finite({px, py})) continue;
    svg += "<circle class=\"";
    svg += css;
    svg += "\" cx=\"" + svg::fixed(px) + "\" cy=\"" + svg::fixed(py) + "\" r=\"5\"/>";
  }
  return distinct;
}

// The first 40 points of each set as squares.
void draw_squares(std::string& svg, const std::pair<ChartAxis, ChartAxis>& view, const std::vector<PointSet>& squares) {
  for (const PointSet& s : squares) {
    for (std::size_t i = 0; i < s.points.size() && i < 40; ++i) {
      double px, py;
      pixel(view, s.points[i].first, s.points[i].second, px, py);
      if (!svg::all_finite({px, py})) continue;
      svg += "<rect class=\"ovp-k\" x=\"" + svg::fixed(px - 6) + "\" y=\"" + svg::fixed(py - 6) +
             "\" width=\"12\" height=\"12\"/>";
    }
  }
}

// Each vector as a five-pointed star at its tip.
void draw_stars(std::string& svg, const std::pair<ChartAxis, ChartAxis>& view,
                const std::vector<const PlaneVector*>& stars) {
  for (const PlaneVector* s : stars) {
    double px, py;
    pixel(view, s->x, s->y, px, py);
    if (!svg::all_finite({px, py})) continue;
    const double pts[5][2] = {{px, py - 9}, {px + 8, py + 6}, {px - 8, py - 3}, {px + 8, py - 3}, {px - 8, py + 6}};
    svg += "<path class=\"ovp-m\" d=\"";
    for (int k = 0; k < 5; ++k) {
      svg += k == 0 ? "M" : " L";
      svg += svg::fixed(pts[k][0]) + "," + svg::fixed(pts[k][1]);
    }
    svg += " Z\"/>";
  }
}

std::optional<DrawnFigure> draw_points(const PlannerContext& context, const PointSet& p,
                                       const std::vector<PlaneVector>& vectors) {
  const std::size_t n = p.points.size();
  const std::optional<DotKey> key = dot_key(context, n);
  const std::vector<PointSet> squares = square_sets(context, p);
  const auto w = std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.name == "w"; });
  const std::optional<double> b = line_offset(context);
  std::vector<const PlaneVector*> stars;
  for (const PlaneVector& v : vectors)
    if (v.name != "w") stars.push_back(&v);

  std::vector<double> xs, ys;
  for (const auto& [x, y] : p.points) xs.push_back(x), ys.push_back(y);
  for (const PointSet& s : squares)
    for (const auto& [x, y] : s.points) xs.push_back(x), ys.push_back(y);
  for (const PlaneVector* s : stars) xs.push_back(s->x), ys.push_back(s->y);
  const auto view = plane_view(xs, ys);

  DrawnFigure fig;
  std::string& svg = fig.body;
  const double legend_left =
      draw_axes(svg, &view.first, &view.second, "First column", "Second column", context.answer_line);
  svg::open_plot_clip(svg);
  if (w != vectors.end() && b) draw_separating_line(svg, view, *w, *b);
  const std::vector<std::string> distinct = draw_dots(svg, view, p, key);
  draw_squares(svg, view, squares);
  draw_stars(svg, view, stars);
  svg += "</g>";
  if (key && distinct.size() <= 4) {
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < distinct.size(); ++i)
      legend.push_back(LegendEntry{key->name + " " + distinct[i], svg::dot_class(i)});
    draw_legend(svg, legend, legend_left);
  }

  fig.title = "The points of " + p.name + " in the plane";
  std::string& cap = fig.caption;
  cap = "The " + std::to_string(n) + " rows of " + p.name + " as points (first column across, second up)";
  if (key) cap += ", coloured by " + key->name;
  cap += ".";
  for (const PointSet& s : squares) cap += " Squares: " + s.name + " (" + std::to_string(s.points.size()) + " points).";
  for (const PlaneVector* s : stars)
    cap += " Star: " + s->name + " = (" + format_shown_digits(s->x, 4) + ", " + format_shown_digits(s->y, 4) + ").";
  if (w != vectors.end() && b) cap += " Line: where w.x + b = 0.";
  return fig;
}

}  // namespace

std::vector<std::string> number_labels(std::span<const double> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(format_shown_digits(v, 4));
  return out;
}

std::pair<ChartAxis, ChartAxis> plane_view(std::span<const double> xs, std::span<const double> ys) {
  double x_lo = INFINITY, x_hi = -INFINITY, y_lo = INFINITY, y_hi = -INFINITY;
  for (double x : xs)
    if (!std::isnan(x)) x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x);
  for (double y : ys)
    if (!std::isnan(y)) y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
  // Values near the largest double are framed in 1024ths of themselves, where the
  // frame's spans and widths (twice the largest value, and 408 times more on the way)
  // stay finite; a 1024th of a double that large is exact. Any other frame is reckoned
  // in the values themselves.
  const double largest = std::max({std::fabs(x_lo), std::fabs(x_hi), std::fabs(y_lo), std::fabs(y_hi)});
  const double unit = std::isfinite(largest) && largest > 0x1p1000 ? 0x1p-10 : 1.0;
  const double reach = DBL_MAX * unit;  // the largest double, in those units
  x_lo *= unit, x_hi *= unit, y_lo *= unit, y_hi *= unit;
  const double x_span = x_hi - x_lo, y_span = y_hi - y_lo;
  double span = std::isnan(y_span) ? x_span : std::max(x_span, y_span);
  if (!(span > 0)) span = 0;
  const double cx = (x_hi + x_lo) / 2, cy = (y_hi + y_lo) / 2;
  // A frame wider than the doubles reach is narrowed alike on both axes, keeping the
  // aspect, then moved inside them: it still holds every value, as they lie inside too.
  const double wide = 0.58 * span;
  const double narrowed = std::min({1.0, reach / (wide * 408 / 234), reach / wide});
  const double h = wide * narrowed;
  const double hx = h * 408 / 234;
  double lo[2] = {cx - hx, cy - h}, hi[2] = {cx + hx, cy + h};
  const double least[2] = {x_lo, y_lo}, most[2] = {x_hi, y_hi};
  for (int a = 0; a < 2; ++a) {
    if (hi[a] > reach) lo[a] -= hi[a] - reach, hi[a] = reach;
    if (lo[a] < -reach) hi[a] += -reach - lo[a], lo[a] = -reach;
    // A frame narrowed to the doubles' reach may round a unit inside the values there.
    lo[a] = std::min(lo[a], least[a]), hi[a] = std::max(hi[a], most[a]);
    // Where every value of an axis coincides, the range is opened by a tenth of that value.
    std::tie(lo[a], hi[a]) = opened_range(lo[a] / unit, hi[a] / unit);
  }
  return {ChartAxis{lo[0], hi[0], 96, 504, false}, ChartAxis{lo[1], hi[1], 278, 44, false}};
}

std::optional<DrawnFigure> draw_plane_points(const PlannerContext& context) {
  std::optional<PointSet> matrix;
  std::vector<PlaneVector> vectors;
  if (!context.inputs.empty() && !context.input_infos.empty()) {
    for (const NamedInput& input : context.inputs) {
      auto v = coerce_request_input(context, input);
      if (!v) continue;
      if (const auto* m = two_column_matrix(*v)) {
        if (!matrix && m->size() >= 3 && m->size() <= 400) matrix = PointSet{input.name, rows_as_points(*m)};
      } else if (const auto* vec = std::get_if<std::vector<double>>(&v->payload); vec != nullptr && vec->size() == 2) {
        vectors.push_back(PlaneVector{input.name, (*vec)[0], (*vec)[1], false});
      }
    }
  }
  // Edge lists belong to the graph figure.
  for (const NamedInput& input : context.inputs) {
    const InputInfo* info = find_input_info(context.input_infos, input.name);
    if (info != nullptr && info->type == "edges") return std::nullopt;
  }
  if (matrix) return draw_points(context, *matrix, vectors);
  return plane::draw_plane_vectors(context, std::move(vectors));
}

}  // namespace ov
