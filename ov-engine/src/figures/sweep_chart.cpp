// The sweep chart: a line chart of how the answer's numbers change while one input runs
// around the value the user entered, every other input as entered, shaded in bands by a
// verdict output when that takes a few distinct values, with the user's own point marked.
#include <algorithm>
#include <cmath>
#include <span>

#include "ov/below_range.hpp"
#include "ov/figure_planner.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/json_members.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

constexpr std::size_t kMaxShadeTexts = 4;

// " ({})" of a unit worth showing, else nothing.
std::string unit_in_parentheses(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  return " (" + std::string(unit) + ")";
}

std::string sig4(double x) { return format_shown_digits(x, 4); }

// Whether the series are two or more entries of one list output: the axis then names
// the list, and the legend each entry by its own symbol or its place.
bool entries_of_one_list(const VariedInput& varied) {
  if (varied.series.size() < 2) return false;
  return std::all_of(varied.series.begin(), varied.series.end(), [&](const SeriesRef& s) {
    return s.index && s.symbol == varied.series.front().symbol;
  });
}

std::string legend_label(const PlannerContext& context, const SeriesRef& series, bool one_list) {
  if (one_list && entry_symbol(context.outputs, series) == nullptr) return "entry " + std::to_string(*series.index + 1);
  return series_name(context.outputs, series);
}

std::string y_axis_title(const PlannerContext& context, const VariedInput& varied, std::size_t drawn) {
  if (drawn == 0) return {};
  const SeriesRef& first = varied.series.front();
  if (varied.series.size() == 1 || drawn == 1) return output_label(context.outputs, first);
  if (entries_of_one_list(varied)) return output_label(context.outputs, SeriesRef{first.symbol, std::nullopt});
  const FigureOutput* out = find_output(context.outputs, first.symbol);
  if (!first.index && out != nullptr) return "Value" + unit_in_parentheses(out->unit);
  return "Value";
}

// A whole-number input takes no value between its samples, so no line joins them; an
// input with a step is marked at each of its samples.
ChartSamples sweep_samples(const VariedInput& varied) {
  if (varied.integer) return ChartSamples::Apart;
  return varied.step ? ChartSamples::Marked : ChartSamples::Joined;
}

// The distinct verdicts of the answered samples, by first appearance in x order; nothing
// when there are more than a few, too many to shade by.
std::optional<std::vector<std::string>> shade_texts_of(std::span<const SweepSample* const> answered) {
  std::vector<std::string> texts;
  for (const SweepSample* s : answered) {
    if (!s->shade || std::find(texts.begin(), texts.end(), *s->shade) != texts.end()) continue;
    if (texts.size() == kMaxShadeTexts) return std::nullopt;
    texts.push_back(*s->shade);
  }
  return texts;
}

// Whether the answered samples' numbers are all one value, or there are none.
bool flat_values(std::span<const SweepSample* const> answered) {
  bool any_value = false;
  double smallest = 0.0, largest = 0.0;
  for (const SweepSample* s : answered)
    for (const std::optional<double>& y : s->values) {
      if (!y) continue;
      smallest = any_value ? std::min(smallest, *y) : *y;
      largest = any_value ? std::max(largest, *y) : *y;
      any_value = true;
    }
  return !any_value || largest - smallest <= std::max(std::fabs(largest), std::fabs(smallest)) * 1e-12;
}

// One line per series that has two samples or more in the range; `drawn` takes the
// places of their series among the varied input's.
std::vector<ChartSeries> sweep_series(const PlannerContext& context, const VariedInput& varied,
                                      std::span<const SweepSample* const> kept, std::vector<std::size_t>& drawn) {
  std::vector<ChartSeries> series;
  const bool one_list = entries_of_one_list(varied);
  for (std::size_t k = 0; k < varied.series.size(); ++k) {
    ChartSeries line{legend_label(context, varied.series[k], one_list), {}};
    std::size_t present = 0;
    for (const SweepSample* s : kept) {
      const std::optional<double>& y = s->values[k];
      line.points.push_back(y ? ChartPoint{true, s->x, *y} : ChartPoint{});
      if (y) ++present;
    }
    if (present < 2) continue;
    series.push_back(std::move(line));
    drawn.push_back(k);
  }
  return series;
}

// What the caption says of a list whose entries are not all drawn: which of them are
// ("Entries 1 to 4 of 5 are drawn."), so that a legend of the first few is not read as
// the whole list. Nothing when every entry is drawn or the series are not one list's.
std::string entries_drawn(const PlannerContext& context, const VariedInput& varied,
                          std::span<const std::size_t> drawn) {
  if (drawn.empty() || !entries_of_one_list(varied)) return {};
  const FigureOutput* out = find_output(context.outputs, varied.series.front().symbol);
  if (out == nullptr || !out->value.is_array() || out->value.as_array().size() <= drawn.size()) return {};
  std::vector<std::size_t> numbers;
  for (std::size_t k : drawn) numbers.push_back(*varied.series[k].index + 1);
  // Each entry by its own symbol where it has one, else by its place.
  const auto called = [&](std::size_t number) {
    const std::string* own = entry_symbol(context.outputs, SeriesRef{out->symbol, number - 1});
    return own != nullptr ? *own : std::to_string(number);
  };
  const std::string of = " of " + std::to_string(out->value.as_array().size());
  if (numbers.size() == 1) return " Entry " + called(numbers.front()) + of + " is drawn.";
  std::string which;
  if (numbers.back() - numbers.front() + 1 == numbers.size()) {
    which = called(numbers.front()) + " to " + called(numbers.back());
  } else {
    for (std::size_t i = 0; i < numbers.size(); ++i)
      which += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + called(numbers[i]);
  }
  return " Entries " + which + of + " are drawn.";
}

// How many numbers the outputs show as 0, at any depth of their lists.
std::size_t zeros_shown(const JsonValue& value) {
  std::size_t n = 0;
  if (value.is_array()) {
    for (const JsonValue& item : value.as_array()) n += zeros_shown(item);
  } else if (value.is_object()) {
    for (const auto& [name, item] : value.as_object().members()) n += zeros_shown(item);
  } else if (const std::optional<double> x = finite_json_number(value)) {
    n += *x == 0;
  }
  return n;
}

// Whether the marked 0 is the one number the answer says is not zero: the answer says so
// of one number, and shows no other 0 that it could be.
bool marks_zero_for_nonzero(const PlannerContext& context, double marked_y) {
  if (marked_y != 0 || !says_one_number_not_zero(context.zero_line)) return false;
  std::size_t zeros = 0;
  for (const FigureOutput& out : context.outputs) zeros += zeros_shown(out.value);
  return zeros == 1;
}

// The label of the user's point. Inside the chart the values go by the names the title
// gives them (`input_name`); the line break marks where the label may be set on two lines.
std::string marker_label_of(const PlannerContext& context, const VariedInput& varied, const std::string& input_name,
                            std::optional<double> marked_y) {
  const std::string unit_part = unit_suffix(varied.unit);
  if (!marked_y) return "your " + input_name + " = " + sig4(varied.value) + unit_part;
  const FigureOutput* out = find_output(context.outputs, varied.series.front().symbol);
  const std::string y_unit = out != nullptr ? unit_suffix(out->unit) : "";
  const std::string not_zero = marks_zero_for_nonzero(context, *marked_y) ? " (not zero: below the double range)" : "";
  return sentence_start(series_name(context.outputs, varied.series.front())) + " = " + sig4(*marked_y) + y_unit +
         not_zero + "\nat " + input_name + " = " + sig4(varied.value) + unit_part;
}

// What the caption says is left out between lo and hi: samples without an answer, and
// values whose re-solve would take too long.
void caption_left_out(std::string& caption, std::span<const SweepSample* const> kept, const SweepSamples& sampled,
                      double lo, double hi) {
  const std::size_t unanswered =
      static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [](const SweepSample* s) {
        return !sample_has_answer(*s);
      }));
  if (unanswered > 0)
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(unanswered) + " of " +
               std::to_string(kept.size()) + ") are left out.";
  const auto too_long = static_cast<std::size_t>(std::count_if(
      sampled.too_long.begin(), sampled.too_long.end(), [&](double x) { return lo <= x && x <= hi; }));
  if (too_long > 0) {
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on " " + to_string.
    caption += ' ';
    caption += std::to_string(too_long);
    caption += too_long == 1 ? " value that would take too long to compute here is left out."
                             : " values that would take too long to compute here are left out.";
  }
}

}  // namespace

std::optional<DrawnFigure> draw_sweep_chart(Sampler& sampler, const PlannerContext& context,
                                            const VariedInput& varied, std::size_t n) {
  if (varied.series.empty() && !varied.shade_symbol) return std::nullopt;
  const SweepSamples sampled = collect_sweep_samples(sampler, context, varied, n);
  const double v = varied.value;

  std::vector<const SweepSample*> answered;
  for (const SweepSample& s : sampled.samples)
    if (sample_has_answer(s)) answered.push_back(&s);
  const std::size_t needed = varied.integer || varied.step ? 2 : 3;
  if (answered.size() < needed) return std::nullopt;

  const std::optional<std::vector<std::string>> shade_texts = shade_texts_of(answered);
  const bool shading = shade_texts && shade_texts->size() >= 2;
  const bool flat = flat_values(answered);
  if (flat && !shading) return std::nullopt;

  double xmin = answered.front()->x, xmax = answered.front()->x;
  for (const SweepSample* s : answered) {
    xmin = std::min(xmin, s->x);
    xmax = std::max(xmax, s->x);
  }
  const double lo = std::min(xmin, v), hi = std::max(xmax, v);
  std::vector<const SweepSample*> kept;
  for (const SweepSample& s : sampled.samples)
    if (lo <= s.x && s.x <= hi) kept.push_back(&s);

  std::vector<ChartSeries> series;
  std::vector<std::size_t> drawn;
  if (!flat) series = sweep_series(context, varied, kept, drawn);
  std::vector<ChartBand> bands;
  if (shading)
    for (const SweepSample* s : kept) bands.push_back(ChartBand{s->x, s->shade});

  std::optional<double> y0;
  if (!varied.series.empty()) y0 = series_value(context.outputs, varied.series.front());
  const bool marked = y0 && !flat;
  const ChartPoint marker = marked ? ChartPoint{true, v, *y0} : ChartPoint{};
  const std::string input_label = varied_input_label(varied);
  const std::string unit_part = unit_suffix(varied.unit);
  // A whole input is named by its meaning ("the upper limit"); an entry or a number in a
  // text by where it stands ("entry (1, 2) of A").
  const bool whole = varied.kind == VariedInput::Kind::Whole && !varied.text_template;
  const std::string input_name = whole ? with_article(varied.label) : varied.label;

  DrawnFigure fig;
  fig.body = draw_line_chart(series, bands, lo, hi, varied_axis_title(varied),
                             y_axis_title(context, varied, series.size()), marker,
                             marker_label_of(context, varied, input_name, marked ? y0 : std::nullopt),
                             context.answer_line, sweep_samples(varied), varied.logarithmic);

  std::string subject;
  if (!varied.series.empty() && !flat)
    subject = series_name(context.outputs, varied.series.front());
  else if (varied.shade_symbol)
    subject = output_name(context.outputs, *varied.shade_symbol);
  fig.title = sentence_start(truncate_label(subject, 60)) + " as " +
              (whole ? with_article(truncate_label(varied.label, 50)) : varied.label) + " varies";

  std::string& caption = fig.caption;
  caption = sentence_start(subject) + " as " + input_label + " runs from " + sig4(xmin) +
            " to " + sig4(xmax) + unit_part + ", every other input as you entered it (" +
            std::to_string(answered.size()) + " solutions).";
  caption += entries_drawn(context, varied, drawn);
  caption_left_out(caption, kept, sampled, lo, hi);
  if (marked)
    caption += " Marked: your " + input_label + " = " + sig4(v) + unit_part + " gives " +
               entry_label(context.outputs, varied.series.front()) + " = " + sig4(*y0) + ".";
  if (shading) {
    caption += " Shaded by " + output_name(context.outputs, *varied.shade_symbol) + ": ";
    for (std::size_t i = 0; i < shade_texts->size(); ++i) caption += (i > 0 ? ", " : "") + (*shade_texts)[i];
    caption += ".";
  }
  return fig;
}

}  // namespace ov
