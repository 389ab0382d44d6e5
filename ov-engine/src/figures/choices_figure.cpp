// How the answer depends on an input that takes one of a few named values (a choice or a
// yes/no input): the capability solved once for every choice, every other input as the
// user entered it, one bar per choice with the user's own choice highlighted.
#include <algorithm>
#include <cmath>

#include "figure_inputs.hpp"
#include "value_spread.hpp"
#include "ov/figure_planner.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// A lone bar compares nothing, and a lower bound above zero also keeps n - 1 below from wrapping
// when an input lists no choices.
constexpr std::size_t kMinChoices = 2;
constexpr std::size_t kMaxChoices = 12;

}  // namespace

// Missing values are skipped. With none present hi stays -INFINITY and lo INFINITY, so the test is
// false, as it is for a single value or all zeros. The tolerance is relative to the larger
// magnitude: near 1000 a spread of 5e-10 counts as equal, being under 1e-9.
bool values_differ(std::span<const std::optional<double>> values) {
  double hi = -INFINITY, lo = INFINITY;
  for (const auto& v : values)
    if (v) hi = std::max(hi, *v), lo = std::min(lo, *v);
  return hi - lo > 1e-12 * std::max(std::fabs(hi), std::fabs(lo));
}

// Inputs are tried in context order, and the first to pass every test gives the figure; a failed
// test moves on to the next input.
std::optional<DrawnFigure> draw_choices_figure(Sampler& sampler, const PlannerContext& context) {
  if (context.default_series.empty()) return std::nullopt;
  const SeriesRef& series = context.default_series.front();
  for (const NamedInput& input : context.inputs) {
    const InputInfo* info = find_input_info(context, input.name);
    if (info == nullptr || (info->type != "boolean" && info->type != "choice")) continue;
    const std::size_t n = info->choices.size();
    // The user's own choice counts as already solved, so 4 choices ask for 3 samples left.
    if (n < kMinChoices || n > kMaxChoices || samples_left(sampler) < n - 1) continue;

    const std::string entered =
        detail::lower_full(detail::trim_white(figure_input_value_text(input.value).value_or("")));
    std::vector<std::optional<double>> values(n);
    // Stays empty when no choice matches the entered text; no bar is highlighted then.
    std::optional<std::size_t> users;
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& choice = info->choices[i];
      if (detail::lower_full(choice) == entered) {
        // Read from the outputs already at hand, which spends no sample.
        values[i] = series_value(context.outputs, series);
        users = i;
        continue;
      }
      values[i] = sample_series_value(sampler, inputs_with_text(context.inputs, input.name, choice), series);
    }
    // A choice without a value keeps its empty slot, so values and choices still share their
    // indices; two real values are the least that can be compared.
    if (std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }) < 2) continue;
    if (!values_differ(values)) continue;

    const std::string output = output_label(context.outputs, series);
    const std::string& input_label = info->meaning.empty() ? info->symbol : info->meaning;
    std::vector<std::size_t> highlighted;
    if (users) highlighted.push_back(*users);
    BarSeries bars{"", values};
    DrawnFigure fig;
    fig.body = draw_bars(info->choices, std::span(&bars, 1), highlighted,
                         capitalize_first(truncate_label(input_label, 50)), output, context.answer_line);
    fig.title = truncate_label(strip_parenthetical(output), 60) + " for each choice of " +
                lowercase_first_word(truncate_label(input_label, 50));
    std::string lines;
    for (const std::string& line : value_lines(info->choices, values, 0, n)) {
      if (!lines.empty()) lines += "; ";
      lines += line;
    }
    fig.caption = capitalize_first(strip_parenthetical(output)) + " for every choice of " + input.name +
                  ", every other input as you entered it (highlighted: your choice). " + lines + ".";
    return fig;
  }
  return std::nullopt;
}

}  // namespace ov
