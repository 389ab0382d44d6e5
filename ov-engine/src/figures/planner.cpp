// The figure planner: fixes the user's answer, reads the request, probes which inputs
// move the answer, and tries the figure kinds in one fixed order under one sampler,
// keeping at most four drawings. Every gate below reads how many figures are held at
// that moment, so the order of the steps is part of the result.
#include <cmath>

#include "ov/below_range.hpp"
#include "ov/figure_planner.hpp"
#include "ov/figures_general.hpp"

namespace ov {
namespace {

constexpr std::size_t kFirstSweepMaxPoints = 41;
constexpr std::size_t kLaterSweepMaxPoints = 29;
constexpr std::size_t kMiddleGroupKept = 2;

std::size_t first_sweep_points(std::uint64_t left) {
  const auto share = static_cast<std::uint64_t>(std::floor(0.4 * static_cast<double>(left)));
  return static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(left, 9), share),
                                                          kFirstSweepMaxPoints));
}

// Points of a later sweep; nothing when fewer than 5 would fit.
std::optional<std::size_t> later_sweep_points(std::uint64_t left) {
  const auto share = static_cast<std::uint64_t>(std::floor(0.6 * static_cast<double>(left)));
  const std::uint64_t n = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 9), share);
  if (n < 5) return std::nullopt;
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, kLaterSweepMaxPoints));
}

// Neither an entry of a vector or matrix nor a number inside a text.
bool is_plain_input(const VariedInput& input) {
  return input.kind != VariedInput::Kind::Entry && !input.text_template;
}

}  // namespace

std::vector<Figure> build_figures(const Model& model, std::string_view key, const std::vector<NamedInput>& inputs,
                                  const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                  std::optional<double> ms, std::optional<CachedAnswer> cached,
                                  std::span<const EntrySymbols> entries) {
  // The clock starts here: every time limit of the build counts from this instant.
  Sampler sampler = make_sampler(model, std::string(key), target, budget, ms);
  return build_figures_with(sampler, inputs, std::move(cached), entries);
}

std::vector<Figure> build_figures_with(Sampler& sampler, const std::vector<NamedInput>& inputs,
                                       std::optional<CachedAnswer> cached, std::span<const EntrySymbols> entries) {
  std::vector<Figure> figures;
  const Model& model = *sampler.model;
  const std::string key = sampler.key;

  // The user's answer: the cached one when it solved, else one solve that also sets the
  // cost of a solve.
  std::optional<Answer> user;
  if (cached && cached->answer.outcome == "SOLVED") {
    use_cached_baseline(sampler, cached->steps);
    user = std::move(cached->answer);
  } else {
    user = sample_solve(sampler, inputs);
  }
  cached.reset();
  if (!user) return figures;
  std::string primary;
  if (const Procedure* procedure = find_procedure(model.procedures, key)) primary = procedure->primary;
  else primary = user->target.value_or("");
  std::string zero_line;
  for (const std::string& line : user->assumptions)
    if (is_below_range_line(line) && says_zero_shown_for_nonzero(line)) zero_line = line;
  std::vector<FigureOutput> outputs = collect_outputs(model, key, std::move(*user));
  user.reset();
  if (outputs.empty()) return figures;
  for (const EntrySymbols& named : entries)
    for (FigureOutput& out : outputs)
      if (out.symbol == named.symbol) out.entry_symbols = named.entries;
  PlannerContext context = read_planner_context(model, key, std::move(primary), std::move(outputs), inputs);
  context.zero_line = std::move(zero_line);
  // Every figure draws the user's answer or marks its point: where the answer says a 0 it
  // shows stands for a nonzero value, each caption says so too, in the answer's words.
  const std::string tail = zero_note(context) + inputs_tail(inputs);
  const std::string fkey = figure_key(key);
  const auto add = [&](std::optional<DrawnFigure> drawing) { add_figure(figures, fkey, tail, std::move(drawing)); };

  std::vector<SweepPlan> plans =
      plan_sweeps(sampler, context, read_varied_inputs(context.input_infos, inputs, samples_left(sampler)));

  // 1. The first sweep, over the best candidate. Once sampling has closed no candidate
  //    is used for the rest of the build.
  bool swept = false;
  if (!sampling_open(sampler)) plans.clear();
  if (!plans.empty()) {
    auto drawing = draw_sweep_chart(sampler, context, plans.front().input, first_sweep_points(samples_left(sampler)));
    swept = drawing.has_value();
    add(std::move(drawing));
  }

  // 2-4. The choices figure, the truth table and the genotype figures read text, choice
  //      and yes/no inputs.
  add(draw_choices_figure(sampler, context));
  add(draw_truth_table(sampler, context));
  for (DrawnFigure& drawing : draw_genotype_figures(sampler, context)) add(std::move(drawing));

  // 5. The middle group: every drawing is made, and the first two present are added.
  {
    std::optional<DrawnFigure> middle[] = {
        draw_graph(context),
        draw_plane_points(context),
        draw_complex_roots(sampler, context, plans.empty() ? nullptr : &plans.front().input),
        draw_values_against_input(context),
        draw_output_matrix(context),
        draw_named_value_bars(context, 2),
        draw_letter_shift(context),
    };
    std::size_t kept = 0;
    for (auto& drawing : middle) {
      if (!drawing || kept == kMiddleGroupKept) continue;
      add(std::move(drawing));
      ++kept;
    }
  }

  // 6. The input grid of the two best candidates, both plain inputs, the best with a shade.
  if (plans.size() >= 2 && is_plain_input(plans[0].input) && is_plain_input(plans[1].input) &&
      plans[0].input.shade_symbol)
    add(draw_input_grid(sampler, context, plans[0].input, plans[1].input));

  // 7. Further sweeps, while at most two figures are held.
  const std::size_t next = swept ? 1 : 0;
  if (plans.size() > next && figures.size() <= 2) {
    if (auto points = later_sweep_points(samples_left(sampler))) {
      auto drawing = draw_sweep_chart(sampler, context, plans[next].input, *points);
      const bool drawn = drawing.has_value();
      add(std::move(drawing));
      if (!drawn && plans.size() > next + 1 && figures.size() <= 2) {
        if (auto again = later_sweep_points(samples_left(sampler)))
          add(draw_sweep_chart(sampler, context, plans[next + 1].input, *again));
      }
    }
  }

  // 8. Two figures are enough.
  if (figures.size() >= 2) return figures;

  // 9. The prefix figures.
  add(draw_prefix_figures(sampler, context));

  // 10. The fallbacks: the answer's values side by side, or as bars.
  if (figures.size() < 2) add(draw_side_by_side(context, 2));
  if (figures.empty()) add(draw_named_value_bars(context, 1));
  if (figures.empty()) add(draw_side_by_side(context, 1));
  return figures;
}

}  // namespace ov
