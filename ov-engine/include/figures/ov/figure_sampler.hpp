// The what-if sampler of one figure build: re-solves of the user's capability at changed
// inputs, bounded in count, evaluation steps, steps per sample and wall-clock time; the
// values a varied input is tried at; and the sweep chart that draws them.
// Implemented in src/figures/ (sampler.cpp, sample_values.cpp, sweep_sampling.cpp,
// sweep_chart.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/answer.hpp"
#include "ov/figures.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov {

// ---- The sampler --------------------------------------------------------------------------

using SamplerClock = std::function<std::chrono::steady_clock::time_point()>;
using SamplerSolve = std::function<Answer(const Model&, std::string_view key, const std::vector<NamedInput>& inputs,
                                          const std::optional<std::string>& target)>;

// No sample starts once this much time has passed since the figure build began.
inline constexpr std::uint64_t kSamplingTimeLimitMicros = 250'000;
// The cost of one solve is never taken below this many steps.
inline constexpr std::uint64_t kMinBaselineSteps = 2000;

// One per figure build; the planner owns it and hands it by reference to every drawer
// that samples. Its counters only grow.
struct Sampler {
  std::optional<double> ms;  // measured milliseconds of one solve; positive and finite
  bool baseline_known = false;
  std::uint64_t baseline_steps = 0;  // steps of the user's own solve, at least 2000 once known
  std::chrono::steady_clock::time_point start{};
  const Model* model = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t samples_taken = 0;
  std::uint64_t sample_budget = 400;  // 1 to 400
  std::uint64_t limited_steps = 0;
  std::uint64_t limited_solves = 0;
  std::uint64_t steps_spent = 0;
  bool limit_hit = false;  // the last limited solve ran out of its allowance
  SamplerClock clock;      // empty: the steady clock
  SamplerSolve solver;     // empty: the engine's solve
};

// Starts the clock now. The budget is clamped to 1..400 (absent gives 400); `ms` is kept
// only when it is positive and finite.
Sampler make_sampler(const Model& model, std::string key, std::optional<std::string> target,
                     std::optional<std::uint64_t> budget, std::optional<double> ms, SamplerClock clock = {},
                     SamplerSolve solver = {});
// The user's answer came from the cache: its step count sets the baseline and no step
// counts as spent.
void use_cached_baseline(Sampler& sampler, std::uint64_t steps);

// The model the sampler solves against (an empty one when none was given).
const Model& sampler_model(const Sampler& sampler);

// Derived limits.
std::uint64_t sampler_count_cap(const Sampler& sampler);
std::uint64_t sampler_step_total(const Sampler& sampler);  // 0 while the baseline is unknown
std::uint64_t sampler_elapsed_micros(const Sampler& sampler);
// The steps the next limited sample may use.
std::uint64_t sample_allowance(const Sampler& sampler);

// One sample: the answer when it is "SOLVED", otherwise nothing (refused, failed, or out
// of its step allowance; `limit_hit` tells the last apart).
std::optional<Answer> sample_solve(Sampler& sampler, const std::vector<NamedInput>& inputs);
// How many more samples the sampler expects to allow.
std::uint64_t samples_left(const Sampler& sampler);
// Whether sample_solve would try a solve now (count, steps, clock).
bool sampling_open(const Sampler& sampler);

// The answer's outputs as drawers read them, in the answer's order. The answer is taken
// by value so that a sample's answer moves its values in rather than copying them.
std::vector<FigureOutput> collect_outputs(const Model& model, std::string_view key, Answer answer);
// One sample read as the value of `series`; nothing when the sample gives no answer or the
// answer no finite value there.
std::optional<double> sample_series_value(Sampler& sampler, const std::vector<NamedInput>& inputs,
                                          const SeriesRef& series);
// A copy of the inputs in which the varied input holds `value`, as a text.
std::vector<NamedInput> inputs_with_value(std::span<const NamedInput> inputs, const VariedInput& varied,
                                          double value);
// A copy of the inputs in which every input named `name` holds `text`.
std::vector<NamedInput> inputs_with_text(std::span<const NamedInput> inputs, std::string_view name,
                                         std::string_view text);

// ---- Values to try ------------------------------------------------------------------------

struct SampleRange {
  double lo = 0.0;
  double hi = 0.0;
};

// The interval explored around the entered value.
SampleRange sample_range(const VariedInput& input);
// Whether x is the entered value v up to a relative 1e-12 (up to 1e-312 around 0).
bool is_entered_value(double x, double v);
// About n values of the range, ascending, always holding the entered value.
std::vector<double> sample_values(const VariedInput& input, std::size_t n);
// 0 .. n-1: both ends first, then midpoints breadth-first.
std::vector<std::size_t> refinement_order(std::size_t n);
// At most n evenly spaced members, the first and the last always kept.
std::vector<double> thin_evenly(std::span<const double> values, std::size_t n);

// ---- Sweep --------------------------------------------------------------------------------

// One value tried for the swept input.
struct SweepSample {
  std::vector<std::optional<double>> values;  // one per series of the varied input
  double x = 0.0;
  std::optional<std::string> shade;
};

struct SweepSamples {
  std::vector<SweepSample> samples;  // by x, ascending
  std::vector<double> too_long;      // x values whose re-solve ran out of its allowance
};

bool sample_has_answer(const SweepSample& sample);
// The positions of the one finer pass over sorted samples: between the neighbours of the
// first and the last answered sample, in as many parts as `left` samples allow (at most
// 25); none when answers are not rare (half the samples or more) or there are none.
std::vector<double> refinement_positions(std::span<const SweepSample> samples, std::uint64_t left);
SweepSamples collect_sweep_samples(Sampler& sampler, const PlannerContext& context, const VariedInput& varied,
                                   std::size_t n);
// How the answer changes while one input runs around its entered value; nothing when the
// samples show too little.
std::optional<DrawnFigure> draw_sweep_chart(Sampler& sampler, const PlannerContext& context,
                                            const VariedInput& varied, std::size_t n);

}  // namespace ov
