// How a yes/no or short text answer depends on two inputs at once: a square grid of value
// pairs around the entered ones, each solved again and coloured by the answer it gave,
// with a ring at the user's own pair. Pairs without an answer stay blank.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "svg_text.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"

namespace ov {
namespace {

// A fifth distinct answer text makes draw_input_grid give up the whole figure rather than merge or
// drop categories.
constexpr std::size_t kMaxCategories = 4;
constexpr std::size_t kMinCells = 8;

struct GridCell {
  std::size_t x = 0;
  std::size_t y = 0;
  // Index into the list of distinct answers in order of first appearance; it picks both the cell's
  // colour and its legend entry.
  std::size_t category = 0;
};

// The axis of a list of grid values, with a margin of 6 % on both sides.
ChartAxis grid_axis(std::span<const double> values, double pix_min, double pix_max) {
  // The first and last values are taken as the extremes, so the list must be non-empty and
  // ascending.
  const auto [lo, hi] = axis_range(values.front(), values.back(), 0.06, 0.06);
  return ChartAxis{lo, hi, pix_min, pix_max, false};
}

// The edges of cell i in data units: halfway to its neighbours, half a step beyond the ends.
// Halves are taken before sums and differences, which near the largest double overflow.
std::pair<double, double> cell_edges(std::span<const double> values, std::size_t i) {
  // An empty list would wrap this to a huge index; draw_input_grid returns before that can happen.
  const std::size_t last = values.size() - 1;
  if (last == 0) return {values[0], values[0]};
  // Values 10, 20, 40 give the cells 5 to 15, 15 to 30 and 30 to 50. Neighbours share a midpoint,
  // so no gap opens between them even when the steps are uneven.
  const double low =
      i == 0 ? values[0] - (values[1] / 2 - values[0] / 2) : std::midpoint(values[i - 1], values[i]);
  const double high = i == last ? values[last] + (values[last] / 2 - values[last - 1] / 2)
                                : std::midpoint(values[i], values[i + 1]);
  return held_range(low, high);
}

}  // namespace

// Side of the square grid that the remaining samples can pay for: about 60 % of them, but up to 25
// when that share is smaller. With 100 left, 60 may be spent and the side is 7; with 30 left, 25
// are spent and the side is 5; with 24 left the side would be 4, so the result is 0 and no grid is
// drawn. The cap of 121 keeps the side at 11 or less.
std::size_t input_grid_side(std::uint64_t samples_left) {
  const std::uint64_t a = samples_left * 6 / 10;
  const std::uint64_t b = std::max(std::min<std::uint64_t>(samples_left, 25), a);
  const auto side = static_cast<std::size_t>(std::sqrt(static_cast<double>(std::min<std::uint64_t>(b, 121))));
  return side < 5 ? 0 : std::min<std::size_t>(side, 11);
}

std::optional<DrawnFigure> draw_input_grid(Sampler& sampler, const PlannerContext& context, const VariedInput& x_input,
                                           const VariedInput& y_input) {
  const std::size_t m = input_grid_side(samples_left(sampler));
  if (m == 0) return std::nullopt;
  const std::vector<double> xs = thin_evenly(sample_values(x_input, m - 1), m);
  const std::vector<double> ys = thin_evenly(sample_values(y_input, m - 1), m);
  if (xs.empty() || ys.empty()) return std::nullopt;

  std::vector<std::string> categories;
  std::vector<GridCell> cells;
  for (std::size_t j = 0; j < ys.size(); ++j) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const auto inputs = inputs_with_value(inputs_with_value(context.inputs, x_input, xs[i]), y_input, ys[j]);
      auto answer = sample_solve(sampler, inputs);
      // A pair that fails to solve adds no cell, which leaves its place blank.
      if (!answer || !x_input.shade_symbol) continue;
      const auto outputs = collect_outputs(sampler_model(sampler), sampler.key, std::move(*answer));
      auto text = output_value_text(outputs, *x_input.shade_symbol);
      if (!text) continue;
      auto found = std::find(categories.begin(), categories.end(), *text);
      if (found == categories.end()) {
        if (categories.size() == kMaxCategories) return std::nullopt;
        categories.push_back(std::move(*text));
        // push_back may reallocate and invalidate found, so it is set again before the index is
        // computed from it.
        found = categories.end() - 1;
      }
      cells.push_back(GridCell{i, j, static_cast<std::size_t>(found - categories.begin())});
    }
  }
  // With a single category the whole grid would have one colour and show no dependence.
  if (categories.size() < 2 || cells.size() < kMinCells) return std::nullopt;

  const ChartAxis x_axis = grid_axis(xs, svg::kPlotLeft, svg::kPlotRight);
  // Bottom comes before top because pixel y grows downwards; this is why the upper data edge of a
  // cell gives its top pixel below.
  const ChartAxis y_axis = grid_axis(ys, svg::kPlotBottom, svg::kPlotTop);
  DrawnFigure fig;
  std::string& svg = fig.body;
  svg.reserve(cells.size() * 90 + 4096);
  using svg::emit;
  using svg::Fixed;
  for (const GridCell& cell : cells) {
    const auto [x_low, x_high] = cell_edges(xs, cell.x);
    const auto [y_low, y_high] = cell_edges(ys, cell.y);
    // Outer cells can reach past the axis margin: with five even values half a step is 12.5 % of
    // the span against a margin of 6 %, so they are clipped to the plot.
    const double left = std::max(axis_pixel(x_axis, x_low), svg::kPlotLeft);
    const double right = std::min(axis_pixel(x_axis, x_high), svg::kPlotRight);
    const double top = std::max(axis_pixel(y_axis, y_high), svg::kPlotTop);
    const double bottom = std::min(axis_pixel(y_axis, y_low), svg::kPlotBottom);
    // The comparison is negated so that NaN edges are skipped along with empty cells.
    if (!(right > left && bottom > top) || !svg::all_finite({left, right, top, bottom})) continue;
    emit(svg, "<rect class=\"", svg::bar_class(cell.category), "\" x=\"", Fixed{left}, "\" y=\"", Fixed{top},
         "\" width=\"", Fixed{right - left}, "\" height=\"", Fixed{bottom - top}, "\"/>");
  }
  // The axes come after the cells because later SVG elements paint over earlier ones.
  const double legend_left =
      draw_axes(svg, &x_axis, &y_axis, varied_axis_title(x_input), varied_axis_title(y_input), context.answer_line);
  // The mark uses the entered values themselves, which need not lie at the centre of a cell.
  const double px = axis_pixel(x_axis, x_input.value);
  const double py = axis_pixel(y_axis, y_input.value);
  if (svg::all_finite({px, py})) {
    emit(svg, "<circle class=\"ovp-k\" cx=\"", Fixed{px}, "\" cy=\"", Fixed{py}, "\" r=\"8\"/><circle class=\"ovp-m\" cx=\"",
         Fixed{px}, "\" cy=\"", Fixed{py}, "\" r=\"4\"/>");
  }
  std::vector<LegendEntry> legend;
  for (std::size_t k = 0; k < categories.size(); ++k) legend.push_back(LegendEntry{categories[k], svg::bar_class(k)});
  draw_legend(svg, legend, legend_left);

  const std::string shade = x_input.shade_symbol.value_or("");
  const std::string meaning = output_name(context.outputs, shade);
  const std::string lx = varied_input_label(x_input);
  const std::string ly = varied_input_label(y_input);
  // Read from the answer already given, not from a grid sample.
  const std::string user_text = output_value_text(context.outputs, shade).value_or("");
  fig.title = sentence_start(truncate_label(meaning, 50)) + " over " + lx + " and " + ly;
  // The first number counts only the pairs that gave an answer, so it can be less than the product
  // of the two sides.
  fig.caption = sentence_start(meaning) + " for " + std::to_string(cells.size()) + " " + std::to_string(xs.size()) +
                " x " + std::to_string(ys.size()) + " combinations of " + lx + " and " + ly +
                " around your inputs (the other inputs as entered); the ring marks your inputs, which give " +
                user_text + ". Blank cells admit no answer.";
  return fig;
}

}  // namespace ov
