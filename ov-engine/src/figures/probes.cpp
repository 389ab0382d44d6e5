// Probing: before any sweep is drawn, each varied input is re-solved at a few nearby
// values (near, step, symmetric, logarithmic, or a walk over whole numbers), and the
// first set of values that moves a watched output makes a sweep plan scored by the
// largest relative change it saw. Every probe goes through the figure build's sampler,
// so probing shares its count, step and time limits with every figure.
#include <algorithm>
#include <cmath>

#include "ov/figure_planner.hpp"

namespace ov {
namespace {

// Decides which varied inputs are worth a sweep and what shape the sweep takes. plan_sweeps reads
// the watched outputs' baselines from the user's answer once, then takes the inputs in order, runs
// the sets from probe_sets through try_set, and hands the first set with an effect to make_plan,
// so the order of the sets is an order of preference. The sampler is shared state: samples spent
// on an early input are gone for later ones. The winning set's kind and step travel in the plan,
// where sample_range and sample_values shape the sweep from them.
constexpr std::size_t kMaxWatchedNumbers = 12;
constexpr std::size_t kMaxWatchedTexts = 4;
constexpr std::uint64_t kFewSamples = 9;
constexpr std::uint64_t kMinSamplesToProbe = 3;
constexpr std::uint64_t kProbesPerInput = 14;
constexpr std::size_t kWalkRows = 8;
constexpr int kWalkReach = 40;
// A relative change, not an absolute one; anything at or below it counts as no movement, so
// rounding noise between two solves does not earn a plan.
constexpr double kEffect = 1e-9;

enum class ProbeKind : std::uint8_t { Near, Symmetric, Logarithmic, Walk };

struct ProbeSet {
  std::optional<double> step;
  std::vector<double> values;
  ProbeKind kind = ProbeKind::Near;
};

// An empty baseline means the user's answer gave no number for this series; try_set then leaves
// its term at 0.
struct WatchedNumber {
  SeriesRef ref;
  std::optional<double> baseline;
};

struct WatchedText {
  std::string symbol;
  std::optional<std::string> baseline;
};

// What one set of probes measured.
struct SetResult {
  std::size_t rows = 0;
  std::vector<double> terms;          // per watched number
  std::vector<bool> text_changed;     // per watched text
  double score = 0.0;
};

// |a - b| relative to |a| + |b|; 0 between two zeros. Numbers whose sum passes the
// largest double are measured in halves; numbers at subnormal scale as they are, so a
// change there is seen as the change it is.
double relative_change(double a, double b) {
  const double sum = std::fabs(a) + std::fabs(b);
  if (sum == 0) return 0;
  // An infinite operand also lands here and gives NaN, which try_set drops. For ordinary numbers
  // the result lies between 0 and 1: 3 against 1 gives 2/4 = 0.5, and opposite signs give 1.
  if (!std::isfinite(sum)) return std::fabs(a / 2 - b / 2) / (std::fabs(a / 2) + std::fabs(b / 2));
  return std::fabs(a - b) / sum;
}

std::vector<WatchedNumber> watched_numbers(const PlannerContext& context) {
  std::vector<WatchedNumber> watched;
  // When the first default series points at an indexed entry, the default series themselves are
  // watched, without the cap that applies to plain outputs.
  if (!context.default_series.empty() && context.default_series.front().index) {
    for (const SeriesRef& ref : context.default_series) watched.push_back({ref, std::nullopt});
  } else {
    for (const FigureOutput& out : context.outputs) {
      if (watched.size() == kMaxWatchedNumbers) break;
      if (finite_json_number(out.value)) watched.push_back({{out.symbol, std::nullopt}, std::nullopt});
    }
  }
  for (WatchedNumber& w : watched) w.baseline = series_value(context.outputs, w.ref);
  return watched;
}

std::vector<WatchedText> watched_texts(const PlannerContext& context) {
  std::vector<WatchedText> watched;
  const auto holds = [&](std::string_view symbol) {
    for (const WatchedText& w : watched)
      if (w.symbol == symbol) return true;
    return false;
  };
  // Goes in first, so that make_plan, which takes the first changed text, prefers it over the
  // others. It also uses up one of the four places.
  if (context.shade_output) watched.push_back({*context.shade_output, std::nullopt});
  for (const FigureOutput& out : context.outputs) {
    if (watched.size() >= kMaxWatchedTexts) break;
    if (!short_value_text(out.value) || out.symbol.ends_with("_exact") || holds(out.symbol)) continue;
    watched.push_back({out.symbol, std::nullopt});
  }
  for (WatchedText& w : watched) w.baseline = output_value_text(context.outputs, w.symbol);
  return watched;
}

double round_half_away(double x) { return std::round(x); }

std::vector<ProbeSet> probe_sets(const VariedInput& varied) {
  std::vector<ProbeSet> sets;
  const double v = varied.value;
  const bool whole = varied.kind == VariedInput::Kind::Whole;
  const bool in_text = varied.text_template.has_value();
  if (varied.integer) {
    // A step in proportion to the value comes first, then small fixed ones: 20 tries 12 and 28
    // before 19 and 21. For 0 and 1 the product rounds to 0, which would probe the entered value
    // itself, hence the floor of 1.
    double s = round_half_away(0.4 * std::fabs(v));
    if (s == 0) s = 1;
    for (double d : {s, 1.0, 2.0, 3.0, 4.0, 6.0}) sets.push_back({std::nullopt, {v - d, v + d}, ProbeKind::Near});
    // The last resort for an integer whose neighbours show no effect. Values go outwards in pairs,
    // v - 1, v + 1, v - 2 and so on, so the nearest ones that solve are found first.
    if (std::fabs(v) >= 10 && whole && !in_text) {
      ProbeSet walk{std::nullopt, {}, ProbeKind::Walk};
      for (int d = 1; d <= kWalkReach; ++d) {
        walk.values.push_back(v - d);
        walk.values.push_back(v + d);
      }
      sets.push_back(std::move(walk));
    }
    return sets;
  }
  if (v != 0) {
    sets.push_back({std::nullopt, {0.6 * v, 1.4 * v}, ProbeKind::Near});
    sets.push_back({std::nullopt, {0.9 * v, 1.1 * v}, ProbeKind::Near});
    sets.push_back({std::nullopt, {0.99 * v, 1.01 * v}, ProbeKind::Near});
  } else {
    sets.push_back({std::nullopt, {-0.5, 0.5}, ProbeKind::Near});
    sets.push_back({std::nullopt, {-0.05, 0.05}, ProbeKind::Near});
  }
  // Only whole and half values qualify: 2.5 passes because 5 has no fraction, 2.3 does not. The
  // step is kept in the plan, and sample_range then spans eight steps either side, so 3 with step
  // 0.5 gives -1 to 7.
  if (std::fabs(v) <= 50 && std::trunc(2 * v) == 2 * v && whole && !in_text) {
    sets.push_back({0.5, {v - 0.5, v + 0.5}, ProbeKind::Near});
    sets.push_back({1.0, {v - 1, v + 1}, ProbeKind::Near});
  }
  // The same half-width as sample_range uses for a symmetric sweep, so the probes sit at that
  // sweep's ends before limits apply: 5 tries -5 and 15, which shows effects that need a change of
  // sign.
  const double a = v == 0 ? 3.0 : 2 * std::fabs(v);
  sets.push_back({std::nullopt, {v - a, v + a}, ProbeKind::Symmetric});
  if (v > 0 && !in_text && !varied.matrix) sets.push_back({std::nullopt, {v / 10, 10 * v, v / 3, 3 * v}, ProbeKind::Logarithmic});
  return sets;
}

// Samples one set and scores it against the user's answer.
SetResult try_set(Sampler& sampler, const PlannerContext& context, const VariedInput& varied, const ProbeSet& set,
                  SampleRange window, const std::vector<WatchedNumber>& numbers, const std::vector<WatchedText>& texts,
                  std::uint64_t& probes_taken) {
  SetResult result;
  result.terms.assign(numbers.size(), 0.0);
  result.text_changed.assign(texts.size(), false);
  const bool walk = set.kind == ProbeKind::Walk;
  for (double x : set.values) {
    // Integer probes outside the default window are skipped without costing a sample: for 3 with
    // no limits the window is 0 to 7, so -1 is dropped and 7 is tried. The equality test matters
    // for huge values, where v + 1 rounds back to v.
    if (varied.integer && !walk && (x < window.lo || x > window.hi || x == varied.value)) continue;
    if (walk) {
      // Counts solved rows, not attempts, so values that fail to solve do not end the walk; the
      // shrinking sample allowance does.
      if (result.rows >= kWalkRows || samples_left(sampler) < kMinSamplesToProbe) break;
      // A walk reaches 40 away, further than the window's 20 for values from 10 up, so it is held
      // to the input's own limits instead.
      if ((varied.lower && x < *varied.lower) || (varied.upper && x > *varied.upper)) continue;
    }
    ++probes_taken;
    auto answer = sample_solve(sampler, inputs_with_value(context.inputs, varied, x));
    if (!answer) continue;
    const std::vector<FigureOutput> outputs = collect_outputs(sampler_model(sampler), sampler.key, std::move(*answer));
    ++result.rows;
    // Each term keeps the largest change over the set's rows, so one value that moves an output is
    // enough.
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const auto a = series_value(outputs, numbers[k].ref);
      const auto& b = numbers[k].baseline;
      if (!a || !b) continue;
      const double term = relative_change(*a, *b);
      if (term > result.terms[k]) result.terms[k] = term;  // a NaN term never wins
    }
    for (std::size_t k = 0; k < texts.size(); ++k)
      if (output_value_text(outputs, texts[k].symbol) != texts[k].baseline) result.text_changed[k] = true;
  }
  for (double term : result.terms) result.score = std::max(result.score, term);
  // Numeric terms do not exceed 1, so the extra 1 ranks an input that changes a text at or above
  // those that move only numbers: 0.3 becomes 1.3.
  if (std::find(result.text_changed.begin(), result.text_changed.end(), true) != result.text_changed.end())
    result.score += 1;
  return result;
}

SweepPlan make_plan(const PlannerContext& context, VariedInput varied, const ProbeSet& set, const SetResult& result,
                    const std::vector<WatchedNumber>& numbers, const std::vector<WatchedText>& texts) {
  varied.step = set.step;
  varied.symmetric = set.kind == ProbeKind::Symmetric;
  varied.logarithmic = set.kind == ProbeKind::Logarithmic;
  varied.walk = set.kind == ProbeKind::Walk;

  bool keep_default = false;
  if (!context.default_series.empty()) {
    const std::string first = entry_label(context.outputs, context.default_series.front());
    bool matched = false;
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (entry_label(context.outputs, numbers[k].ref) == first) {
        matched = result.terms[k] > kEffect;
        break;
      }
    // Indexed default series stay even when the first one did not move; otherwise the defaults are
    // kept only if it did.
    keep_default = matched || context.default_series.front().index.has_value();
  }
  varied.series.clear();
  if (keep_default) {
    varied.series = context.default_series;
  } else {
    // On equal terms the later series wins, so 0.2, 0.5, 0.5 picks the third. When only a text
    // changed there is no best and the series list stays empty.
    std::optional<std::size_t> best;
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (result.terms[k] > kEffect && (!best || result.terms[k] >= result.terms[*best])) best = k;
    if (best) varied.series.push_back(numbers[*best].ref);
  }

  varied.shade_symbol = context.shade_output;
  for (std::size_t k = 0; k < texts.size(); ++k)
    if (result.text_changed[k]) {
      varied.shade_symbol = texts[k].symbol;
      break;
    }
  return SweepPlan{result.score, std::move(varied)};
}

// With a handful of samples left there is no probing: the first varied input is swept,
// over a few chosen values when even a small sweep would not fit.
SweepPlan plan_without_probes(const PlannerContext& context, VariedInput varied, std::uint64_t left) {
  varied.series = context.default_series;
  varied.shade_symbol = context.shade_output;
  const double v = varied.value;
  if (varied.integer && varied.kind == VariedInput::Kind::Whole && !varied.text_template && v >= 16 && left <= 2) {
    const double lower = varied.lower.value_or(0.0);
    std::vector<double> allowed;
    // Rounding can repeat a value, hence the search: 16 gives 8, 4, 12, 2, 6, 1, 14, and the final
    // 0.5 rounds to 1, which is already there.
    for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
      const double x = round_half_away(f * v);
      if (x >= lower && x < v && std::find(allowed.begin(), allowed.end(), x) == allowed.end()) allowed.push_back(x);
    }
    varied.allowed_values = std::move(allowed);
    varied.logarithmic = true;
  } else if (!varied.integer && v != 0 && left <= 5) {
    // sample_values adds the entered value to this list, so 10 is swept over 7, 10 and 13.
    varied.allowed_values = std::vector<double>{0.7 * v, 1.3 * v};
  }
  return SweepPlan{1.0, std::move(varied)};
}

}  // namespace

std::vector<SweepPlan> plan_sweeps(Sampler& sampler, const PlannerContext& context, std::vector<VariedInput> varied) {
  std::vector<SweepPlan> plans;
  if (varied.empty()) return plans;
  const std::uint64_t left = samples_left(sampler);
  if (left <= kFewSamples) {
    plans.push_back(plan_without_probes(context, std::move(varied.front()), left));
    return plans;
  }
  const std::vector<WatchedNumber> numbers = watched_numbers(context);
  const std::vector<WatchedText> texts = watched_texts(context);
  for (VariedInput& input : varied) {
    if (samples_left(sampler) < kMinSamplesToProbe) break;
    const SampleRange window = sample_range(input);
    std::uint64_t probes_taken = 0;
    for (const ProbeSet& set : probe_sets(input)) {
      if (samples_left(sampler) < kMinSamplesToProbe) break;
      if (probes_taken >= kProbesPerInput && set.kind != ProbeKind::Walk) break;
      const SetResult result = try_set(sampler, context, input, set, window, numbers, texts, probes_taken);
      if (result.rows == 0 || result.score <= kEffect) continue;
      // The input is moved from here, so the loop over its sets must end at once; another probe
      // would read an emptied input.
      plans.push_back(make_plan(context, std::move(input), set, result, numbers, texts));
      break;
    }
  }
  // Stable: equal scores keep the order of the varied inputs. The lists are short, so an
  // insertion sort is enough up to 20 plans.
  const auto better = [](const SweepPlan& a, const SweepPlan& b) { return a.score > b.score; };
  if (plans.size() <= 20) {
    for (std::size_t i = 1; i < plans.size(); ++i)
      for (std::size_t j = i; j > 0 && better(plans[j], plans[j - 1]); --j) std::swap(plans[j], plans[j - 1]);
  } else {
    std::stable_sort(plans.begin(), plans.end(), better);
  }
  return plans;
}

}  // namespace ov
