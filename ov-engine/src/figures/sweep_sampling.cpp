// The data of a sweep chart: the answer's plotted values at values of one input around
// the entered one. The user's own point comes from the user's answer and is never solved
// again; every other point is one re-solve through the sampler. A walk input goes
// outward in steps of 1; any other input is tried over its sample values coarse to fine,
// then once more, finer, where answers exist when they are rare.
#include <algorithm>
#include <cmath>

#include "ov/figure_sampler.hpp"

namespace ov {
namespace {

constexpr std::size_t kWalkAnswered = 16;  // a walk stops once this many points answer
constexpr long kWalkReach = 400;           // and never goes further to either side
constexpr std::uint64_t kMinRefineLeft = 8;
constexpr std::uint64_t kMaxRefineParts = 25;

SweepSample sample_from(std::span<const FigureOutput> outputs, const VariedInput& varied, double x) {
  SweepSample sample;
  sample.x = x;
  sample.values.reserve(varied.series.size());
  for (const SeriesRef& series : varied.series) sample.values.push_back(series_value(outputs, series));
  if (varied.shade_symbol)
    for (const FigureOutput& out : outputs)
      if (out.symbol == *varied.shade_symbol) {
        sample.shade = short_value_text(out.value);
        break;
      }
  return sample;
}

class SweepCollector {
 public:
  SweepCollector(Sampler& sampler, const PlannerContext& context, const VariedInput& varied)
      : sampler_(sampler), context_(context), varied_(varied) {}

  void add_user_point() { result_.samples.push_back(sample_from(context_.outputs, varied_, varied_.value)); }

  // One re-solve at x; false when it gave no answer.
  bool take(double x) {
    const std::vector<NamedInput> inputs = inputs_with_value(context_.inputs, varied_, x);
    if (std::optional<Answer> answer = sample_solve(sampler_, inputs)) {
      const std::vector<FigureOutput> outputs =
          collect_outputs(sampler_model(sampler_), sampler_.key, std::move(*answer));
      result_.samples.push_back(sample_from(outputs, varied_, x));
      return sample_has_answer(result_.samples.back());
    }
    if (sampler_.limit_hit) {
      result_.too_long.push_back(x);
    } else {
      SweepSample empty;
      empty.x = x;
      empty.values.assign(varied_.series.size(), std::nullopt);
      result_.samples.push_back(std::move(empty));
    }
    return false;
  }

  void walk(std::size_t n) {
    add_user_point();
    std::size_t answered = sample_has_answer(result_.samples.back()) ? 1 : 0;
    const std::size_t attempt_limit = 4 * std::max<std::size_t>(n, 24);
    std::size_t attempts = 0;
    const double v = varied_.value;
    for (long k = 1; k <= kWalkReach; ++k) {
      for (const double x : {v - static_cast<double>(k), v + static_cast<double>(k)}) {
        if (attempts >= attempt_limit || answered >= kWalkAnswered || !sampling_open(sampler_)) {
          sort();
          return;
        }
        if ((varied_.lower && x < *varied_.lower) || (varied_.upper && x > *varied_.upper)) continue;
        ++attempts;
        if (take(x)) ++answered;
      }
    }
    sort();
  }

  void pass(std::span<const double> positions) {
    const double v = varied_.value;
    for (const std::size_t index : refinement_order(positions.size())) {
      const double x = positions[index];
      if (has_sample_at(x)) continue;
      if (std::find(result_.too_long.begin(), result_.too_long.end(), x) != result_.too_long.end()) continue;
      if (is_entered_value(x, v)) {
        // The user's point is recorded at v itself, and only once.
        if (!has_sample_at(v)) add_user_point();
        continue;
      }
      if (!sampling_open(sampler_)) continue;
      take(x);
    }
    sort();
  }

  SweepSamples& result() { return result_; }

 private:
  bool has_sample_at(double x) const {
    return std::any_of(result_.samples.begin(), result_.samples.end(), [x](const SweepSample& s) { return s.x == x; });
  }
  void sort() {
    std::stable_sort(result_.samples.begin(), result_.samples.end(),
                     [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; });
  }

  Sampler& sampler_;
  const PlannerContext& context_;
  const VariedInput& varied_;
  SweepSamples result_;
};

}  // namespace

bool sample_has_answer(const SweepSample& sample) {
  return sample.shade.has_value() ||
         std::any_of(sample.values.begin(), sample.values.end(), [](const auto& v) { return v.has_value(); });
}

std::vector<double> refinement_positions(std::span<const SweepSample> samples, std::uint64_t left) {
  std::vector<std::size_t> answered;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (sample_has_answer(samples[i])) answered.push_back(i);
  if (answered.empty() || 2 * answered.size() >= samples.size()) return {};
  const std::size_t i0 = answered.front() == 0 ? 0 : answered.front() - 1;
  const std::size_t i1 = answered.back() == samples.size() - 1 ? answered.back() : answered.back() + 1;
  const double lo = samples[i0].x, hi = samples[i1].x;
  const std::uint64_t m = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 8), left / 2);
  if (m < 2) return {};
  const std::uint64_t p = std::min(m, kMaxRefineParts);
  std::vector<double> positions;
  positions.reserve(p - 1);
  for (std::uint64_t i = 1; i < p; ++i)
    positions.push_back(lo + (static_cast<double>(i) * (hi - lo)) / static_cast<double>(p));
  return positions;
}

SweepSamples collect_sweep_samples(Sampler& sampler, const PlannerContext& context, const VariedInput& varied,
                                   std::size_t n) {
  SweepCollector collector(sampler, context, varied);
  if (varied.walk) {
    collector.walk(n);
    return std::move(collector.result());
  }
  const std::vector<double> positions = sample_values(varied, std::max<std::size_t>(n, 3));
  collector.pass(positions);
  const bool refinable = !varied.integer && !varied.step && !varied.allowed_values;
  // Refine only where answers are rare and enough samples remain for a useful pass.
  if (refinable && samples_left(sampler) >= kMinRefineLeft) {
    const std::vector<double> finer = refinement_positions(collector.result().samples, samples_left(sampler));
    collector.pass(finer);
  }
  return std::move(collector.result());
}

}  // namespace ov
