// How an answer depends on truth values typed as text. An assignment list ("p = 1, q = 0")
// gives one row per 0/1 assignment of its variables, each solved again with the list
// rewritten; logic formulas (up to three inputs) give one row per assignment of all their
// variables, with a column for each formula whose truth matters and one for the answer.
// Up to four variables make a table, five or six a Karnaugh map.
#include <algorithm>
#include <cmath>

#include "figure_inputs.hpp"
#include "ov/figure_logic.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"
#include "ov/join_texts.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

using detail::join_texts;

constexpr std::size_t kMaxFormulaInputs = 3;
constexpr std::size_t kMaxVariables = 6;
constexpr std::size_t kMaxTableVariables = 4;

using TextInput = NamedText;

struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
};

// The request inputs declared as texts that hold a text, in request order.
std::vector<TextInput> text_inputs(const PlannerContext& context) {
  std::vector<TextInput> out;
  std::size_t position = 0;
  while (auto input = next_text_input(context, position)) out.push_back(std::move(*input));
  return out;
}

// A boolean as 1 or 0, or a number that reads as a finite double.
std::optional<double> usable_value(const JsonValue& value) {
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  return finite_json_number(value);
}

std::optional<double> usable_of(std::span<const FigureOutput> outputs, std::string_view symbol) {
  const FigureOutput* out = find_output(outputs, symbol);
  return out == nullptr ? std::nullopt : usable_value(out->value);
}

// The output a figure follows: the primary one when `fits` it, else the first that does.
template <class Fits>
const FigureOutput* chosen_output(const PlannerContext& context, Fits fits) {
  const FigureOutput* primary = find_output(context.outputs, context.primary_symbol);
  if (primary != nullptr && fits(primary->value)) return primary;
  for (const FigureOutput& out : context.outputs)
    if (fits(out.value)) return &out;
  return nullptr;
}

// One sample of the chosen output; nothing when refused, failed or not usable.
std::optional<double> sampled_value(Sampler& sampler, const std::vector<NamedInput>& inputs, std::string_view symbol) {
  auto answer = sample_solve(sampler, inputs);
  if (!answer) return std::nullopt;
  return usable_of(collect_outputs(sampler_model(sampler), sampler.key, std::move(*answer)), symbol);
}

// Bit of variable i in row k of n variables: the first variable is the most significant.
int row_bit(std::size_t row, std::size_t i, std::size_t n) { return static_cast<int>((row >> (n - 1 - i)) & 1); }

std::size_t nonzero_count(std::span<const std::optional<double>> values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](const auto& v) { return v && *v != 0; }));
}

std::size_t present_count(std::span<const std::optional<double>> values) {
  return static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }));
}

std::optional<DrawnFigure> assignment_mode(Sampler& sampler, const PlannerContext& context, const FigureOutput& chosen,
                                           const TextInput& input, const std::vector<Assignment>& assignments) {
  const std::size_t n = assignments.size();
  const std::size_t rows = std::size_t{1} << n;
  if (samples_left(sampler) + 1 < rows) return std::nullopt;
  std::vector<std::string> variables;
  std::size_t user_row = 0;
  for (const Assignment& a : assignments) {
    variables.push_back(a.name);
    user_row = 2 * user_row + (assignment_is_true(input.text, a) ? 1 : 0);
  }
  std::vector<std::optional<double>> values(rows);
  std::vector<int> bits(n);
  for (std::size_t k = 0; k < rows; ++k) {
    if (k == user_row) {
      values[k] = usable_value(chosen.value);
      continue;
    }
    for (std::size_t i = 0; i < n; ++i) bits[i] = row_bit(k, i, n);
    const std::string rewritten = rewrite_assignment_list(input.text, assignments, bits);
    values[k] = sampled_value(sampler, inputs_with_text(context.inputs, input.name, rewritten), chosen.symbol);
  }
  if (present_count(values) < 2) return std::nullopt;

  const bool table = n <= kMaxTableVariables;
  DrawnFigure fig;
  if (table) {
    const TruthColumn column{chosen.symbol, values};
    fig.body = draw_truth_table_grid(variables, std::span(&column, 1), true, user_row, context.answer_line);
  } else {
    fig.body = draw_karnaugh_grid(variables, values, true, user_row, context.answer_line);
  }
  const std::string names = join_texts(variables, ", ");
  fig.title = "Truth table: " + chosen.symbol + " for every value of " + truncate_label(names, 40);
  const std::string count = std::to_string(rows);
  const std::string user_value = values[user_row] ? format_shown_digits(*values[user_row], 4) : "";
  fig.caption = sentence_start(output_name(context.outputs, chosen.symbol)) +
                " for each of the " + count + " assignments of 0 and 1 to " + names +
                (table ? "" : " (cells ordered as a Karnaugh map)") + ", each computed with that assignment as " +
                input.name + " and your other inputs as entered; " + std::to_string(nonzero_count(values)) + " of " +
                count + " give a nonzero value. " + (table ? "Ringed row" : "Ringed cell") + ": your " + input.name +
                " (" + truncate_label(input.text, 40) + ") gives " + chosen.symbol + " = " + user_value + ".";
  return fig;
}

// The row an output of the user's answer names as an object of variable values, with
// the output's symbol; nothing when no output does.
std::optional<std::pair<std::size_t, std::string>> ringed_row(const PlannerContext& context,
                                                               std::span<const std::string> variables) {
  const std::size_t n = variables.size();
  for (const FigureOutput& out : context.outputs) {
    if (!out.value.is_object()) continue;
    const JsonObject& entries = out.value.as_object();
    if (entries.empty() || entries.size() > n) continue;
    std::size_t row = 0;
    bool fits = true;
    for (const auto& [name, value] : entries.members()) {
      const auto at = std::find(variables.begin(), variables.end(), name);
      const auto x = value.is_bool() ? std::optional<double>(value.as_bool() ? 1.0 : 0.0) : finite_json_number(value);
      if (at == variables.end() || !x) {
        fits = false;
        break;
      }
      if (*x != 0) row |= std::size_t{1} << (n - 1 - static_cast<std::size_t>(at - variables.begin()));
    }
    if (fits) return std::pair{row, out.symbol};
  }
  return std::nullopt;
}

// The formula inputs among the texts (at most three), in request order.
std::vector<FormulaInput> scanned_formulas(const std::vector<TextInput>& texts) {
  std::vector<FormulaInput> formulas;
  for (const TextInput& t : texts) {
    if (formulas.size() == kMaxFormulaInputs) break;
    if (auto scan = scan_logic_formula(t.text)) formulas.push_back(FormulaInput{t.name, t.text, scan->occurrences});
  }
  return formulas;
}

// The variables of all the formulas, sorted, each once.
std::vector<std::string> formula_variables(const std::vector<FormulaInput>& formulas) {
  std::vector<std::string> variables;
  for (const FormulaInput& f : formulas)
    for (const VariableOccurrence& o : f.occurrences) variables.push_back(o.name);
  std::sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  return variables;
}

// The requests of a formula table: every formula replaced by a constant or by its text
// with the variables of one row put in, the other inputs as entered.
struct FormulaRequests {
  const PlannerContext& context;
  const std::vector<FormulaInput>& formulas;
  const std::vector<std::string>& variables;
  std::string true_text = "1", false_text = "0";

  // Every formula at the text `text_of` gives it: the inputs of a request, on a copy.
  template <class TextOf>
  std::vector<NamedInput> with_every_formula(TextOf text_of) const {
    std::vector<NamedInput> inputs(context.inputs.begin(), context.inputs.end());
    for (const FormulaInput& f : formulas) inputs = inputs_with_text(inputs, f.name, text_of(f));
    return inputs;
  }
  std::vector<NamedInput> with_every_formula_true() const {
    return with_every_formula([&](const FormulaInput&) { return true_text; });
  }
  // The formula with the variables of this row put in.
  std::string substituted(const FormulaInput& f, std::size_t row) const {
    const std::size_t n = variables.size();
    return substitute_formula(
        f.text, f.occurrences,
        [&](std::string_view name) {
          const auto at = std::find(variables.begin(), variables.end(), name);
          return row_bit(row, static_cast<std::size_t>(at - variables.begin()), n);
        },
        true_text, false_text);
  }
};

// The answer with every formula true, written as 1, else as "true" (the texts then take
// that spelling); nothing when neither gives one.
std::optional<double> answer_when_true(Sampler& sampler, FormulaRequests& requests, const std::string& symbol) {
  if (auto c = sampled_value(sampler, requests.with_every_formula_true(), symbol)) return c;
  requests.true_text = "true";
  requests.false_text = "false";
  return sampled_value(sampler, requests.with_every_formula_true(), symbol);
}

// The formulas whose truth changes the answer (each made false alone, while samples are
// left for its column and the answer's).
std::vector<const FormulaInput*> relevant_formulas(Sampler& sampler, const FormulaRequests& requests,
                                                   const std::vector<NamedInput>& base, const std::string& symbol,
                                                   double when_true, std::size_t rows) {
  std::vector<const FormulaInput*> relevant;
  for (const FormulaInput& f : requests.formulas) {
    const std::uint64_t left = samples_left(sampler);
    if ((left == 0 ? 0 : left - 1) < (relevant.size() + 2) * rows) continue;
    auto v = sampled_value(sampler, inputs_with_text(base, f.name, requests.false_text), symbol);
    if (v && *v != when_true) relevant.push_back(&f);
  }
  return relevant;
}

// A column per relevant formula (1 where the answer is the one it gives when true), then
// the answer's own column unless one formula alone is the whole story.
std::vector<TruthColumn> truth_columns(Sampler& sampler, const FormulaRequests& requests,
                                       const std::vector<NamedInput>& base, const std::string& symbol,
                                       double when_true, std::span<const FormulaInput* const> relevant,
                                       std::size_t rows) {
  std::vector<TruthColumn> columns;
  for (const FormulaInput* f : relevant) {
    TruthColumn column{f->name, std::vector<std::optional<double>>(rows)};
    for (std::size_t k = 0; k < rows; ++k) {
      auto v = sampled_value(sampler, inputs_with_text(base, f->name, requests.substituted(*f, k)), symbol);
      if (v) column.values[k] = *v == when_true ? 1.0 : 0.0;
    }
    columns.push_back(std::move(column));
  }
  if (!(requests.formulas.size() == 1 && relevant.size() == 1)) {
    TruthColumn column{symbol, std::vector<std::optional<double>>(rows)};
    for (std::size_t k = 0; k < rows; ++k)
      column.values[k] = sampled_value(
          sampler, requests.with_every_formula([&](const FormulaInput& f) { return requests.substituted(f, k); }),
          symbol);
    columns.push_back(std::move(column));
  }
  return columns;
}

// The caption: what the rows are, what each column says and how many rows are true, and
// the ringed row's values.
std::string formula_caption(const PlannerContext& context, const std::string& symbol,
                            const std::vector<std::string>& variables, std::span<const std::string> formula_names,
                            const std::vector<TruthColumn>& columns,
                            const std::optional<std::pair<std::size_t, std::string>>& ring) {
  const std::size_t n = variables.size();
  const bool table = n <= kMaxTableVariables;
  const TruthColumn& shown = columns.back();
  const std::string z = std::to_string(nonzero_count(shown.values));
  const std::string count = std::to_string(std::size_t{1} << n);
  std::string caption = "Every assignment of true (1) and false (0) to " + join_texts(variables, ", ") + " (" + count +
                        " " + (table ? "rows" : "cells, ordered as a Karnaugh map") +
                        "), each computed with the variables of " + join_texts(formula_names, " and ") +
                        " replaced by those values. ";
  std::vector<std::string> formula_columns;
  for (const TruthColumn& column : columns)
    if (column.name != symbol) formula_columns.push_back(column.name);
  if (formula_columns.size() == 1 && shown.name != symbol) {
    caption += "Column " + formula_columns.front() + ": the formula's value in that row; " + z + " of " + count +
               " rows make it true.";
  } else {
    if (table && !formula_columns.empty())
      caption += "Columns " + join_texts(formula_columns, ", ") + ": each formula's value in that row; ";
    caption += "column " + symbol + " (" + output_name(context.outputs, symbol) +
               "): the answer for that row's values alone; " + z + " of " + count + " rows give true.";
  }
  if (ring) {
    std::vector<std::string> assignment_texts;
    for (std::size_t i = 0; i < n; ++i)
      assignment_texts.push_back(variables[i] + " = " + (row_bit(ring->first, i, n) != 0 ? "1" : "0"));
    caption += " Ringed: " + ring->second + " (" + join_texts(assignment_texts, ", ") + ").";
  }
  return caption;
}

std::optional<DrawnFigure> formula_mode(Sampler& sampler, const PlannerContext& context,
                                        const std::vector<TextInput>& texts) {
  const FigureOutput* chosen = chosen_output(context, [](const JsonValue& v) { return v.is_bool(); });
  if (chosen == nullptr) return std::nullopt;
  const std::vector<FormulaInput> formulas = scanned_formulas(texts);
  if (formulas.empty()) return std::nullopt;
  const std::vector<std::string> variables = formula_variables(formulas);
  const std::size_t n = variables.size();
  if (n > kMaxVariables) return std::nullopt;
  const std::size_t rows = std::size_t{1} << n;
  if (samples_left(sampler) < rows + 1) return std::nullopt;

  FormulaRequests requests{context, formulas, variables};
  const std::optional<double> when_true = answer_when_true(sampler, requests, chosen->symbol);
  if (!when_true) return std::nullopt;
  // Every formula true: the request each formula's own column varies from.
  const std::vector<NamedInput> base = requests.with_every_formula_true();
  const std::vector<const FormulaInput*> relevant =
      relevant_formulas(sampler, requests, base, chosen->symbol, *when_true, rows);
  const std::vector<TruthColumn> columns =
      truth_columns(sampler, requests, base, chosen->symbol, *when_true, relevant, rows);
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& t) { return present_count(t.values) >= 2; }))
    return std::nullopt;

  const auto ring = ringed_row(context, variables);
  const bool table = n <= kMaxTableVariables;
  DrawnFigure fig;
  if (table) {
    fig.body = draw_truth_table_grid(variables, columns, ring.has_value(), ring ? ring->first : 0, context.answer_line);
  } else {
    fig.body = draw_karnaugh_grid(variables, columns.back().values, ring.has_value(), ring ? ring->first : 0,
                                  context.answer_line);
  }
  std::vector<std::string> formula_names;
  for (const FormulaInput& f : formulas) formula_names.push_back(f.name);
  fig.title = "Truth table of " + truncate_label(join_texts(formula_names, " and "), 30) + " over " +
              truncate_label(join_texts(variables, ", "), 30);
  fig.caption = formula_caption(context, chosen->symbol, variables, formula_names, columns, ring);
  return fig;
}

}  // namespace

std::optional<DrawnFigure> draw_truth_table(Sampler& sampler, const PlannerContext& context) {
  const std::vector<TextInput> texts = text_inputs(context);
  if (texts.empty() || context.outputs.empty()) return std::nullopt;
  const FigureOutput* chosen = chosen_output(context, [](const JsonValue& v) { return usable_value(v).has_value(); });
  if (chosen == nullptr) return std::nullopt;
  for (const TextInput& t : texts)
    if (auto assignments = read_assignment_list(t.text)) return assignment_mode(sampler, context, *chosen, t, *assignments);
  return formula_mode(sampler, context, texts);
}

}  // namespace ov
