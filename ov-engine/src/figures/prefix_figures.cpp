// How the answer builds up along a text of letters: with one such text, the answer for
// its first 1, 2, ... characters as a line; with two, a shaded table over prefixes of
// both. The full text is the user's own answer and never solved again.
#include <algorithm>
#include <cmath>

#include "figure_inputs.hpp"
#include "value_spread.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

// Chooses between a line and a table by how many inputs are texts of letters, and draws nothing
// unless the first default series is a whole output. Both drawings cut the text at character
// boundaries, pick lengths with spread_lengths and send each shortened request through the shared
// sampler. The number of lengths is derived from the samples left before the first solve, so the
// plan fits the budget.
constexpr std::size_t kMinLetters = 3;
constexpr std::size_t kMaxLetters = 400;
constexpr std::uint64_t kMaxPrefixes = 40;
constexpr std::uint64_t kMaxTableSide = 10;
constexpr std::size_t kMinTableCells = 4;

// Spaces and letters only: ASCII letters, or an Alphabetic character from U+00AA on.
bool letters_and_spaces(std::string_view text) {
  // Reading a character moves i past it, so the loop has no step of its own.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::next(text, i);
    const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (c != ' ' && !ascii_letter && !(c >= 0xAA && detail::is_alphabetic(static_cast<std::int32_t>(c))))
      return false;
  }
  return true;
}

// The first m characters of a text whose character boundaries are given.
std::string prefix(std::string_view text, std::span<const std::size_t> bounds, std::uint64_t m) {
  // Entry m is the byte offset where the first m characters end, so a character of several bytes
  // is never split. For "éa" in UTF-8 the bounds are 0, 2, 3, and m = 1 keeps two bytes. m must
  // not exceed the character count.
  return std::string(text.substr(0, bounds[static_cast<std::size_t>(m)]));
}

std::optional<DrawnFigure> growing_prefixes(Sampler& sampler, const PlannerContext& context, const SeriesRef& series,
                                            const LetterInput& input, const std::string& output) {
  const auto bounds = utf8::boundaries(input.text);
  // The bounds hold one entry more than there are characters, counting the start at 0.
  const std::uint64_t n = bounds.size() - 1;
  const std::optional<double> users = series_value(context.outputs, series);
  ChartSeries line;
  std::vector<std::optional<double>> present;
  for (std::uint64_t m : spread_lengths(n, std::min(samples_left(sampler), kMaxPrefixes))) {
    std::optional<double> v =
        m == n ? users
               : sample_series_value(sampler, inputs_with_text(context.inputs, input.name, prefix(input.text, bounds, m)),
                                 series);
    // A length without an answer still gets a point, marked absent; its 0.0 only fills the field
    // and is not a value.
    line.points.push_back(ChartPoint{v.has_value(), static_cast<double>(m), v.value_or(0.0)});
    if (v) present.push_back(v);
  }
  // The line needs three answers that are not all alike. The user's own value is required as well,
  // because the marked point and the caption read it.
  if (present.size() < 3 || !values_differ(present) || !users) return std::nullopt;

  DrawnFigure fig;
  fig.body = draw_line_chart(std::span(&line, 1), {}, 1.0, static_cast<double>(n),
                             "Length of the prefix of " + input.name, output,
                             ChartPoint{true, static_cast<double>(n), *users}, "your full input", context.answer_line,
                             ChartSamples::Marked, false);
  fig.title = truncate_label(strip_parenthetical(output), 50) + " for growing prefixes of " + input.name;
  fig.caption = capitalize_first(strip_parenthetical(output)) + " for the first 1, 2, ... letters of " + input.name +
                "; the last point is your full input (" + entry_label(context.outputs, series) + " = " + format_shown_digits(*users, 4) +
                ").";
  return fig;
}

std::optional<DrawnFigure> prefix_table(Sampler& sampler, const PlannerContext& context, const SeriesRef& series,
                                        const LetterInput& first, const LetterInput& second,
                                        const std::string& output) {
  // Rounding the root down keeps side times side within the budget: 50 samples give a side of 7,
  // or 49 cells. Fewer than 9 samples give no table.
  const auto side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(samples_left(sampler))));
  if (side < 3) return std::nullopt;
  const std::uint64_t k = std::min(side, kMaxTableSide);
  const auto first_bounds = utf8::boundaries(first.text);
  const auto second_bounds = utf8::boundaries(second.text);
  const std::uint64_t p = first_bounds.size() - 1;
  const std::uint64_t q = second_bounds.size() - 1;
  // A text shorter than k gives one row for each of its characters, so the table need not be
  // square.
  const std::vector<std::uint64_t> rows = spread_lengths(p, k);
  const std::vector<std::uint64_t> columns = spread_lengths(q, k);

  // Cells start as NAN, and one whose solve gives no value stays that way.
  std::vector<std::vector<double>> grid(rows.size(), std::vector<double>(columns.size(), NAN));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
      std::optional<double> v;
      // spread_lengths ends with the full length, so this is met once, in the last row and column.
      if (rows[i] == p && columns[j] == q) {
        v = series_value(context.outputs, series);
      } else {
        const auto inputs =
            inputs_with_text(inputs_with_text(context.inputs, first.name, prefix(first.text, first_bounds, rows[i])),
                             second.name, prefix(second.text, second_bounds, columns[j]));
        v = sample_series_value(sampler, inputs, series);
      }
      if (v) {
        grid[i][j] = *v;
        ++finite;
      }
    }
  }
  // The user's own cell counts toward this minimum when it has a value.
  if (finite < kMinTableCells) return std::nullopt;

  DrawnFigure fig;
  fig.body = draw_matrix_cells(grid, prefix_labels(first.text, rows), prefix_labels(second.text, columns),
                               context.answer_line);
  fig.title = truncate_label(strip_parenthetical(output), 50) + " for the prefixes of " + first.name + " and " +
              second.name;
  fig.caption = "Each cell: " + lowercase_first_word(strip_parenthetical(output)) + " for the first letters of " +
                first.name + " (row, its last letters shown) and of " + second.name +
                " (column); the bottom-right cell is your full input.";
  return fig;
}

}  // namespace

// Texts of unsuitable length or with other characters are passed over, and position is left just
// after the input returned.
std::optional<LetterInput> next_letter_input(const PlannerContext& context, std::size_t& position) {
  while (auto input = next_text_input(context, position)) {
    const std::size_t length = utf8::count(input->text);
    if (length < kMinLetters || length > kMaxLetters || !letters_and_spaces(input->text)) continue;
    return LetterInput{std::move(input->name), std::move(input->text)};
  }
  return std::nullopt;
}

// Gives rising lengths from 1 to n, both included, or every length when k allows it. For n = 10
// and k = 5 the result is 1, 3, 5, 7, 10; n = 0 gives an empty list.
std::vector<std::uint64_t> spread_lengths(std::uint64_t n, std::uint64_t k) {
  std::vector<std::uint64_t> out;
  if (k >= n) {
    for (std::uint64_t m = 1; m <= n; ++m) out.push_back(m);
    return out;
  }
  // With room for one length or none, only the full text remains, which needs no solve.
  if (k <= 1) return {n};
  for (std::uint64_t i = 0; i < k; ++i) {
    // Multiplying before dividing keeps the rounding from adding up and makes the last step land
    // exactly on n.
    const std::uint64_t m = 1 + i * (n - 1) / (k - 1);
    if (out.empty() || out.back() != m) out.push_back(m);
  }
  return out;
}

std::vector<std::string> prefix_labels(std::string_view text, std::span<const std::uint64_t> lengths) {
  const auto bounds = utf8::boundaries(text);
  std::vector<std::string> labels;
  labels.reserve(lengths.size());
  for (std::uint64_t m : lengths) {
    // A length beyond the text is clamped to its end.
    const std::size_t end = bounds[static_cast<std::size_t>(std::min<std::uint64_t>(m, bounds.size() - 1))];
    labels.push_back(shorten_label(text.substr(0, end), 6));
  }
  return labels;
}

std::optional<DrawnFigure> draw_prefix_figures(Sampler& sampler, const PlannerContext& context) {
  // A series that is one entry of a list is refused, as is an answer with nothing to plot.
  if (context.default_series.empty() || context.default_series.front().index) return std::nullopt;
  const SeriesRef& series = context.default_series.front();
  std::size_t position = 0;
  auto first = next_letter_input(context, position);
  if (!first) return std::nullopt;
  // The same position is passed on, so the search resumes after the first text. Any third text of
  // letters keeps its full value in every solve.
  auto second = next_letter_input(context, position);
  const std::string output = output_label(context.outputs, series);
  if (!second) return growing_prefixes(sampler, context, series, *first, output);
  return prefix_table(sampler, context, series, *first, *second, output);
}

}  // namespace ov
