// The figure planner: `build_figures`, the one entry of the figures, with its texts
// (statements of outputs, the answer line and the inputs tail of captions), its reading
// of a request into the numbers a figure may vary, the probes that rank those numbers
// for sweeps, and the output matrix figure.
// Implemented in src/figures/ (planner.cpp, planner_texts.cpp, planner_reading.cpp,
// probes.cpp, output_matrix.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/answer.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/symbol_names.hpp"

namespace ov {

// ---- The planner --------------------------------------------------------------------------

// At most four figures of a solved request, drawn from the user's answer and from
// re-solves around the inputs; none when the answer is not "SOLVED". Never fails.
// `budget` caps the samples (absent: 400; clamped to 1..400); `ms` is the measured time
// of one solve, which lets a heavy capability take the full 400 samples. Every text of a
// figure speaks of the symbols by the capability's own names: a page that speaks by a
// question's names renames the figures it shows. An entry of an output `entries` lists
// is called by its symbol there (x_1, which the page calls by the question's unknown),
// never by its place.
std::vector<Figure> build_figures(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
                                  const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                  std::optional<double> ms, std::optional<CachedAnswer> cached,
                                  std::span<const EntrySymbols> entries = {});
// The same with a sampler the caller made (its clock started, its solve chosen).
std::vector<Figure> build_figures_with(Sampler& sampler, const std::vector<NamedInput>& inputs,
                                       std::optional<CachedAnswer> cached, std::span<const EntrySymbols> entries = {});

// ---- Probes -------------------------------------------------------------------------------

// A varied input worth a sweep, with the relative change its probes measured (plus 1
// when a text output changed). The probes set its step, series, shade symbol, allowed
// values and range flags.
struct SweepPlan {
  double score = 0.0;
  VariedInput input;
};

// Re-solves each varied input at a few nearby values and keeps those that move the
// answer, best score first (equal scores in their given order).
std::vector<SweepPlan> plan_sweeps(Sampler& sampler, const PlannerContext& context,
                                   std::vector<VariedInput> varied);

// ---- Texts ------------------------------------------------------------------------------

// " {unit}" of a unit worth showing (not empty, not "1"), else nothing.
std::string unit_suffix(std::string_view unit);

// "det = 4.25 m", "v = [1, 2, 3, 4, …]", "z = 1 + 2i", "ok = yes", the output named
// by the plain name of its meaning ("the determinant = 4.25", "rank of A = 2") and a
// yes/no answer by its symbol's words; nothing for values that have no short text
// (matrices, long strings, null).
std::optional<std::string> output_statement(const FigureOutput& output);
// "{label}: {value}" at 4 significant digits, or "no answer", for pairs start..end.
std::vector<std::string> value_lines(std::span<const std::string> labels,
                                     std::span<const std::optional<double>> values, std::size_t start,
                                     std::size_t end);
// The line chart titles quote: the primary output's statement, paired with one other,
// capitalised when it opens with a word.
std::string answer_line(std::span<const FigureOutput> outputs, std::string_view primary_symbol,
                        std::span<const SeriesRef> default_series);
// " Your inputs: A = [[1, 2], [3, 4]], k = 2." for the first eight inputs; empty for none.
std::string inputs_tail(std::span<const NamedInput> inputs);
// " The determinant is not zero: it lies below the double range (about 2.2e-308) and is
// shown as its nearest double, 0.": the answer's line where it says a 0 it shows stands
// for a nonzero value, as a sentence a caption closes with; empty when it says none.
std::string zero_note(const PlannerContext& context);
// The capability key with "_" written as "-", as slugs and document ids use it.
std::string figure_key(std::string_view key);

// ---- Reading the answer and the request ---------------------------------------------------

std::vector<SeriesRef> default_series_of(std::span<const FigureOutput> outputs, std::string_view primary_symbol);
// The first output with a short text value (not an exact form), which may shade a chart.
std::optional<std::string> shade_output_of(std::span<const FigureOutput> outputs);
// One record per declared input of the procedure or formula capability; none for an
// unknown key.
std::vector<InputInfo> read_input_infos(const Model& model, std::string_view key);
// Every piece the planner reads once it knows the user's outputs.
PlannerContext read_planner_context(const Model& model, std::string_view key, std::string primary_symbol,
                                    std::vector<FigureOutput> outputs, std::span<const NamedInput> inputs);

// The numbers of a request that figures may vary, in the order the planner ranks them
// on equal scores (whole numbers, then vector entries and numbers inside texts, else
// matrix entries), at most 10 and at most one per ten samples left.
std::vector<VariedInput> read_varied_inputs(std::span<const InputInfo> infos, std::span<const NamedInput> inputs,
                                            std::uint64_t samples_left);
// At most two whole numbers of 1 to 6 digits written inside a text, not part of a
// decimal: (value, start byte, end byte).
struct TextNumber {
  double value = 0.0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
std::vector<TextNumber> whole_numbers_in_text(std::string_view text);
// False only for a whole number that names a graph node and was entered as a number or
// a vector: such a number labels a node and is not a quantity to sweep.
bool is_not_node_number(std::span<const std::string> graph_nodes, std::span<const InputInfo> infos,
                        const VariedInput& varied);

// ---- The output matrix figure ---------------------------------------------------------------

// The first output holding a matrix of more than one finite number, as shaded cells.
std::optional<DrawnFigure> draw_output_matrix(const PlannerContext& context);

}  // namespace ov
