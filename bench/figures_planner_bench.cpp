// A whole figure build (build_figures) for every capability's worked example, entered as
// its form enters it, with no cached answer: the user's solve, the probes, the sweeps and
// every drawing. The budget is at most 400 samples and 250 ms per build. Counters: the
// samples one build takes, the figures it returns, and how many samples of this
// capability would fit into 250 ms at the measured cost per sample.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/figure_planner.hpp"
#include "ov/json.hpp"

namespace {

struct Example {
  std::string key;
  std::vector<ov::NamedInput> inputs;
};

std::vector<Example> worked_examples() {
  auto parsed = ov::parse_json_text(la::builtin_index_document());
  std::vector<Example> out;
  const auto* doc = std::get_if<ov::JsonValue>(&parsed);
  if (doc == nullptr) return out;
  for (const auto& [key, cap] : doc->find("caps")->as_object().members()) {
    Example e{key, {}};
    for (const auto& [symbol, value] : cap.find("example")->as_object().members())
      e.inputs.push_back({symbol, ov::InputValue::text(value.as_array().at(0).as_string())});
    out.push_back(std::move(e));
  }
  return out;
}

void build_loop(benchmark::State& state, const Example& e) {
  const ov::Model& model = la::linear_algebra_model();
  std::uint64_t samples = 0;
  std::size_t figures = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ov::Sampler sampler = ov::make_sampler(model, e.key, std::nullopt, std::nullopt, std::nullopt);
    std::vector<ov::Figure> built = ov::build_figures_with(sampler, e.inputs, std::nullopt);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    samples = sampler.samples_taken;
    figures = built.size();
    benchmark::DoNotOptimize(built);
  }
  const double per_build = seconds / static_cast<double>(state.iterations());
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["figures"] = static_cast<double>(figures);
  state.counters["fit_250ms"] = per_build > 0 ? static_cast<double>(samples) * 0.25 / per_build : 0;
}

void register_all() {
  static const std::vector<Example> examples = worked_examples();
  for (const Example& e : examples)
    benchmark::RegisterBenchmark(("BuildFigures/" + e.key).c_str(), build_loop, e)->Unit(benchmark::kMillisecond);
}

const bool registered = (register_all(), true);

}  // namespace
