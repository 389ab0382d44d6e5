// The what-if sampler: every figure that shows how an answer reacts to an input re-solves
// the user's capability through here, on the thread that has just solved the question.
// Work is counted in the runtime's evaluation steps; a limited sample runs under a finite
// step limit that is lifted again on every way out of the solve, so no other code on the
// thread ever sees it. All counter arithmetic saturates.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ov/convert.hpp"
#include "ov/engine.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/ops.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kCountCapWithTiming = 400;
// A capability at least this costly that reports its solve time may take 400 samples
// whatever the budget: its time, not its count, is what bounds it.
constexpr std::uint64_t kHeavyBaselineSteps = 20'000;

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > kU64Max - b ? kU64Max : a + b; }
std::uint64_t sub_floor(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// f64 to u64: NaN and negatives give 0, 2^64 and above the largest u64.
std::uint64_t u64_saturating(double x) {
  if (!(x >= 0.0)) return 0;
  if (x >= 18446744073709551616.0) return kU64Max;
  return static_cast<std::uint64_t>(x);
}

std::chrono::steady_clock::time_point now(const Sampler& sampler) {
  return sampler.clock ? sampler.clock() : std::chrono::steady_clock::now();
}

// Sets this thread's step limit for one limited solve and lifts it again (and clears the
// limit-hit flag) however the solve ends.
class LimitedSolveScope {
 public:
  explicit LimitedSolveScope(std::uint64_t limit) {
    StepBudget& budget = step_budget();
    budget.step_limit = limit;
    budget.step_limit_hit = false;
  }
  ~LimitedSolveScope() { finish(); }
  LimitedSolveScope(const LimitedSolveScope&) = delete;
  LimitedSolveScope& operator=(const LimitedSolveScope&) = delete;

  // Lifts the limit; whether the solve ran out of its allowance.
  bool finish() {
    StepBudget& budget = step_budget();
    budget.step_limit = kU64Max;
    const bool hit = budget.step_limit_hit;
    budget.step_limit_hit = false;
    return hit;
  }
};

Answer run_solve(const Sampler& sampler, const std::vector<NamedInput>& inputs) {
  const Model& model = sampler_model(sampler);
  if (sampler.solver) return sampler.solver(model, sampler.key, inputs, sampler.target);
  return solve(model, sampler.key, inputs, sampler.target);
}

// Half away from zero, saturated to the signed 64-bit range; NaN gives 0.
std::string rounded_integer_text(double value) {
  if (std::isnan(value)) return "0";
  const double r = std::round(value);
  if (r >= 9223372036854775808.0) return format_int(std::numeric_limits<std::int64_t>::max());
  if (r < -9223372036854775808.0) return format_int(std::numeric_limits<std::int64_t>::min());
  return format_int(static_cast<std::int64_t>(r));
}

std::string entries_text(const VariedInput& varied, double value) {
  const std::size_t columns = varied.columns == 0 ? 1 : static_cast<std::size_t>(varied.columns);
  std::string out;
  for (std::size_t i = 0; i < varied.entries.size(); ++i) {
    if (i > 0) out += !varied.matrix ? ", " : (i % columns == 0 ? "; " : " ");
    out += format_float_repr(i == varied.entry_index ? value : varied.entries[i]);
  }
  return out;
}

std::string varied_value_text(const VariedInput& varied, double value) {
  if (varied.text_template) {
    const std::string& text = *varied.text_template;
    const std::size_t end = std::min<std::size_t>(varied.span_end, text.size());
    const std::size_t begin = std::min<std::size_t>(varied.span_start, end);
    return text.substr(0, begin) + rounded_integer_text(value) + text.substr(end);
  }
  if (varied.kind == VariedInput::Kind::Entry) return entries_text(varied, value);
  if (varied.integer) return rounded_integer_text(value);
  std::string out = format_float_repr(value);
  if (!varied.suffix.empty()) out += " " + varied.suffix;
  return out;
}

}  // namespace

Sampler make_sampler(const Model& model, std::string key, std::optional<std::string> target,
                     std::optional<std::uint64_t> budget, std::optional<double> ms, SamplerClock clock,
                     SamplerSolve solver) {
  Sampler sampler;
  sampler.clock = std::move(clock);
  sampler.start = now(sampler);
  sampler.model = &model;
  sampler.key = std::move(key);
  sampler.target = std::move(target);
  sampler.sample_budget = std::clamp<std::uint64_t>(budget.value_or(400), 1, 400);
  if (ms && std::isfinite(*ms) && *ms > 0.0) sampler.ms = ms;
  sampler.solver = std::move(solver);
  return sampler;
}

const Model& sampler_model(const Sampler& sampler) {
  static const Model kNoModel;
  return sampler.model != nullptr ? *sampler.model : kNoModel;
}

void use_cached_baseline(Sampler& sampler, std::uint64_t steps) {
  sampler.baseline_known = true;
  sampler.baseline_steps = std::max(steps, kMinBaselineSteps);
}

std::uint64_t sampler_count_cap(const Sampler& sampler) {
  if (sampler.ms && sampler.baseline_known && sampler.baseline_steps >= kHeavyBaselineSteps)
    return kCountCapWithTiming;
  return sampler.sample_budget;
}

std::uint64_t sampler_step_total(const Sampler& sampler) {
  if (!sampler.baseline_known) return 0;
  if (sampler.ms) {
    // As many solves as fit in 450 ms, at most 400.
    const double solves = std::min(450.0 / *sampler.ms, 400.0);
    return u64_saturating(solves * static_cast<double>(sampler.baseline_steps));
  }
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(sampler.baseline_steps, sampler.sample_budget, &product) ||
      __builtin_mul_overflow(product, std::uint64_t{3}, &product))
    return static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return product / 2;
}

std::uint64_t sampler_elapsed_micros(const Sampler& sampler) {
  const auto elapsed = now(sampler) - sampler.start;
  if (elapsed.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

std::uint64_t sample_allowance(const Sampler& sampler) {
  const std::uint64_t total = sampler_step_total(sampler);
  const std::uint64_t remaining = sub_floor(total, sampler.steps_spent);
  std::uint64_t allowance = std::max(total / 8, add_sat(sampler.baseline_steps, sampler.baseline_steps / 2));
  allowance = std::min(allowance, remaining);
  return allowance == 0 ? 1 : allowance;
}

bool sampling_open(const Sampler& sampler) {
  if (sampler.samples_taken >= sampler_count_cap(sampler)) return false;
  if (sampler.baseline_known && sampler.steps_spent >= sampler_step_total(sampler)) return false;
  return sampler_elapsed_micros(sampler) < kSamplingTimeLimitMicros;
}

std::optional<Answer> sample_solve(Sampler& sampler, const std::vector<NamedInput>& inputs) {
  sampler.limit_hit = false;
  if (!sampling_open(sampler)) return std::nullopt;
  ++sampler.samples_taken;  // counts from here, whatever the outcome
  const std::uint64_t before = step_budget().step_count;

  Answer answer;
  if (!sampler.baseline_known) {
    // The user's own solve: it runs unlimited and its cost becomes the baseline.
    answer = run_solve(sampler, inputs);
    const std::uint64_t steps = sub_floor(step_budget().step_count, before);
    sampler.baseline_steps = std::max(steps, kMinBaselineSteps);
    sampler.baseline_known = true;
    sampler.steps_spent = sampler.baseline_steps;
  } else {
    {
      LimitedSolveScope scope(add_sat(before, sample_allowance(sampler)));
      answer = run_solve(sampler, inputs);
      sampler.limit_hit = scope.finish();
    }
    const std::uint64_t steps = sub_floor(step_budget().step_count, before);
    sampler.steps_spent = add_sat(sampler.steps_spent, steps);
    sampler.limited_steps = add_sat(sampler.limited_steps, steps);
    sampler.limited_solves = add_sat(sampler.limited_solves, 1);
    if (sampler.limit_hit) return std::nullopt;
  }
  if (answer.outcome != "SOLVED") return std::nullopt;
  return answer;
}

std::uint64_t samples_left(const Sampler& sampler) {
  std::uint64_t left = sub_floor(sampler_count_cap(sampler), sampler.samples_taken);
  if (sampler.baseline_known) {
    std::uint64_t mean_cost = sampler.baseline_steps;
    if (sampler.limited_solves > 0) mean_cost = sampler.limited_steps / sampler.limited_solves;
    if (mean_cost == 0) mean_cost = 1;
    left = std::min(left, sub_floor(sampler_step_total(sampler), sampler.steps_spent) / mean_cost);
  }
  const std::uint64_t elapsed = sampler_elapsed_micros(sampler);
  if (elapsed >= kSamplingTimeLimitMicros) return 0;
  if (sampler.samples_taken == 0) return left;
  // Drawing counts too: the mean is over everything since the build started.
  const std::uint64_t mean_time = std::max<std::uint64_t>(elapsed / sampler.samples_taken, 1);
  return std::min(left, (kSamplingTimeLimitMicros - elapsed) / mean_time);
}

std::vector<FigureOutput> collect_outputs(const Model& model, std::string_view key, Answer answer) {
  std::vector<FigureOutput> outputs;
  if (const Procedure* procedure = find_procedure(model.procedures, key)) {
    outputs.reserve(answer.values.size());
    for (OutputValue& value : answer.values) {
      FigureOutput out{std::move(value.symbol), std::move(value.unit), {}, std::move(value.value)};
      for (const OutputSpec& spec : procedure->outputs)
        if (spec.symbol == out.symbol) {
          out.meaning = spec.meaning;
          break;
        }
      outputs.push_back(std::move(out));
    }
    return outputs;
  }
  // A formula capability: its one answer is the primary value.
  if (!answer.value) return outputs;
  FigureOutput out;
  out.symbol = std::move(answer.target).value_or("");
  out.unit = std::move(answer.unit).value_or("");
  if (const Relation* relation = find_relation(model.relations, key))
    for (const RelationSymbol& symbol : relation->symbols)
      if (symbol.name == out.symbol) {
        out.meaning = symbol.desc;
        break;
      }
  out.value = std::isfinite(*answer.value) ? JsonValue::number(format_json_float(*answer.value)) : JsonValue::null();
  outputs.push_back(std::move(out));
  return outputs;
}

std::vector<NamedInput> inputs_with_value(std::span<const NamedInput> inputs, const VariedInput& varied,
                                          double value) {
  return inputs_with_text(inputs, varied.name, varied_value_text(varied, value));
}

std::optional<double> sample_series_value(Sampler& sampler, const std::vector<NamedInput>& inputs,
                                          const SeriesRef& series) {
  auto answer = sample_solve(sampler, inputs);
  if (!answer) return std::nullopt;
  return series_value(collect_outputs(sampler_model(sampler), sampler.key, std::move(*answer)), series);
}

std::vector<NamedInput> inputs_with_text(std::span<const NamedInput> inputs, std::string_view name,
                                         std::string_view text) {
  std::vector<NamedInput> out(inputs.begin(), inputs.end());
  for (NamedInput& input : out)
    if (input.name == name) input.value = InputValue::text(std::string(text));
  return out;
}

}  // namespace ov
