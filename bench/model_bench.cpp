// The whole model's cost at a glance: the worked example of every capability solved in
// turn through solve (input checks, body, result builder and check included), each timed
// on its own. The median and the slowest mean time per capability are reported as
// counters, the slowest key as the label; a capability without a worked example, or an
// example that does not solve, is counted so that a gap cannot hide in the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace {

struct WorkedExample {
  std::string key;
  std::vector<ov::NamedInput> inputs;
};

struct WorkedExamples {
  std::vector<WorkedExample> examples;
  std::size_t missing = 0;  // procedures of the model without a worked example
};

// The worked example of each procedure of the model, from its display entry.
WorkedExamples worked_examples() {
  WorkedExamples out;
  const ov::Model& model = la::linear_algebra_model();
  out.missing = model.procedures.size();
  auto parsed = ov::parse_json_text(la::builtin_index_document());
  if (!std::holds_alternative<ov::JsonValue>(parsed)) return out;
  const ov::JsonValue& index = std::get<ov::JsonValue>(parsed);
  const ov::JsonValue* caps = index.find("caps");
  if (caps == nullptr) return out;
  for (const ov::Procedure& p : model.procedures) {
    const ov::JsonValue* cap = caps->find(p.key);
    const ov::JsonValue* example = cap ? cap->find("example") : nullptr;
    if (example == nullptr || !example->is_object()) continue;
    WorkedExample w{p.key, {}};
    for (const auto& [symbol, value] : example->as_object().members()) {
      w.inputs.push_back({symbol, ov::input_value_from_json(value.as_array().at(0))});
    }
    out.examples.push_back(std::move(w));
    --out.missing;
  }
  return out;
}

void BM_AllWorkedExamples(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  const WorkedExamples worked = worked_examples();
  const std::vector<WorkedExample>& examples = worked.examples;
  if (examples.empty()) {
    state.SkipWithError("no worked examples");
    return;
  }
  std::vector<double> total(examples.size(), 0.0);
  std::size_t failed = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      ov::Answer a = ov::solve(model, examples[i].key, examples[i].inputs, std::nullopt);
      const auto stop = std::chrono::steady_clock::now();
      failed += a.outcome != "SOLVED";
      benchmark::DoNotOptimize(a);
      total[i] += std::chrono::duration<double, std::micro>(stop - start).count();
    }
  }
  const double runs = static_cast<double>(state.iterations());
  std::vector<double> mean(total.size());
  for (std::size_t i = 0; i < total.size(); ++i) mean[i] = total[i] / runs;
  const std::size_t slowest = static_cast<std::size_t>(std::max_element(mean.begin(), mean.end()) - mean.begin());
  std::vector<double> sorted = mean;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t m = sorted.size();
  const double median = m % 2 ? sorted[m / 2] : (sorted[m / 2 - 1] + sorted[m / 2]) / 2.0;
  state.counters["capabilities"] = static_cast<double>(m);
  state.counters["without_example"] = static_cast<double>(worked.missing);
  state.counters["median_us"] = median;
  state.counters["slowest_us"] = mean[slowest];
  state.counters["not_solved"] = static_cast<double>(failed) / runs;
  state.SetLabel("slowest: " + examples[slowest].key);
}
BENCHMARK(BM_AllWorkedExamples)->Unit(benchmark::kMillisecond);

}  // namespace
