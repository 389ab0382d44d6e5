// Drawing figures from an answer alone: the largest line chart a sweep makes (400
// points), the largest matrix grid (40 x 40), entry bars, and wrapping a body into its
// document. A figure build draws up to four of these after its samples.
//
// Sampling: for every capability of the built-in model, how many re-solves of its worked
// example, with its first number, vector entry or matrix entry varied over its sample
// values, fit into the sampler's 250 ms (the real solve, checks included). A sweep needs
// about 9 to 41 of them, and a whole figure build shares the 250 ms among its figures;
// capabilities under 100 are listed on standard error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/coerce.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures.hpp"

namespace {

// Both curves share their x values, i / n, which stay below 1: with 400 points the last x is 399 /
// 400 = 0.9975, inside the 0 to 1 given to the drawer. The points are built once before the loop,
// so only the drawing is timed.
void BM_LineChart(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<ov::ChartSeries> series(2);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    series[0].points.push_back(ov::ChartPoint{true, x, std::sin(7 * x)});
    series[1].points.push_back(ov::ChartPoint{true, x, std::cos(7 * x)});
  }
  series[0].label = "sin";
  series[1].label = "cos";
  for (auto _ : state) {
    std::string svg = ov::draw_line_chart(series, {}, 0, 1, "x", "y", ov::ChartPoint{true, 0.5, 0.3}, "x = 0.5",
                                          "y = 0.3", ov::ChartSamples::Joined, false);
    benchmark::DoNotOptimize(svg);
  }
  // One item is one x position, which carries a point of each curve: at 400, an iteration counts
  // 400 items for 800 points.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineChart)->Arg(40)->Arg(400);

// A sweep chart whose marker note is too long for one line beside its point, and bars
// whose names take two lines each: the texts set between phrases.
void BM_LongTextsLaidOut(benchmark::State& state) {
  std::vector<ov::ChartSeries> series(1);
  // 41 points at steps of 1/40 reach both ends, x = 0 and x = 1.
  for (std::size_t i = 0; i < 41; ++i) {
    const double x = static_cast<double>(i) / 40;
    series[0].points.push_back(ov::ChartPoint{true, x, std::sin(7 * x)});
  }
  const std::vector<std::string> names = {"parallelogram area |u x v|", "triangle area |u x v| / 2",
                                          "the determinant ad - bc of the matrix", "the dot product u . v"};
  // One value for each of the four names, in the same order. The -2 makes the chart handle a bar
  // on the other side of zero.
  const ov::BarSeries bars{"", {6, 3, -2, 0.5}};
  for (auto _ : state) {
    // The marker lies on the curve: at x = 0.5 the series holds sin(7 * 0.5) = sin(3.5), its point
    // number 20. Its note also contains a line break of its own.
    std::string chart = ov::draw_line_chart(
        series, {}, 0, 1, "Entry 3 of u", "The vector u x v", ov::ChartPoint{true, 0.5, std::sin(3.5)},
        "Entry 1 of the vector u x v = -0.01 (not zero: below the double range)\nat entry 3 of u = 0.3",
        "The vector u x v = [-0.01, 0.05, -0.03]", ov::ChartSamples::Marked, false);
    // The span views the single local BarSeries as a list of one without copying it, so bars has
    // to outlive the loop.
    std::string bar = ov::draw_bars(names, std::span(&bars, 1), {}, "", "Value", "The parallelogram area |u x v| = 6");
    benchmark::DoNotOptimize(chart);
    benchmark::DoNotOptimize(bar);
  }
}
BENCHMARK(BM_LongTextsLaidOut);

void BM_MatrixCells(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::vector<double>> rows(n, std::vector<double>(n));
  // Gives mixed signs and halves, so the cell texts differ in length: at n = 40 the values run
  // from -58.5 (row 0, column 39) to 39 (row 39, column 0).
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) rows[i][j] = static_cast<double>(i) - 1.5 * static_cast<double>(j);
  std::vector<std::string> labels;
  // The labels count from 1 (r1, r2, ...) and serve for both the rows and the columns, which works
  // because the grid is square.
  for (std::size_t i = 0; i < n; ++i) {
    // Appended, not concatenated: g++ 12 warns falsely (-Wrestrict) on "r" + to_string.
    std::string label = "r";
    label += std::to_string(i + 1);
    labels.push_back(std::move(label));
  }
  for (auto _ : state) {
    std::string svg = ov::draw_matrix_cells(rows, labels, labels, "A = ...");
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_MatrixCells)->Arg(3)->Arg(12)->Arg(40);

// The planner context is filled by hand with one output, so no solve and no sampler take part. The
// numbers are passed as text with the six decimals of std::to_string: i = 1 gives "-2.500000". The
// answer line stays the same for both sizes.
void BM_EntriesFigure(benchmark::State& state) {
  ov::JsonArray values;
  for (int i = 0; i < state.range(0); ++i) values.push_back(ov::JsonValue::number(std::to_string(i * 0.5 - 3)));
  ov::PlannerContext ctx;
  ctx.outputs.push_back(ov::FigureOutput{"x", "", "solution vector", ov::JsonValue::array(values)});
  ctx.answer_line = "x = [-3, -2.5, -2, -1.5, ...]";
  for (auto _ : state) benchmark::DoNotOptimize(ov::draw_values_against_input(ctx));
}
BENCHMARK(BM_EntriesFigure)->Arg(5)->Arg(400);

void BM_AddFigure(benchmark::State& state) {
  // The chart body is drawn once, outside the loop, so its cost stays out of the result. The
  // figure list is new in each pass; otherwise it would grow with the iterations.
  std::vector<ov::ChartSeries> series(1);
  for (int i = 0; i < 400; ++i) series[0].points.push_back(ov::ChartPoint{true, i * 1.0, i * 0.5});
  const std::string body = ov::draw_line_chart(series, {}, 0, 399, "x", "y", {}, "", "t", ov::ChartSamples::Joined, false);
  for (auto _ : state) {
    std::vector<ov::Figure> figures;
    ov::add_figure(figures, "least-squares-line", " Your inputs: x = [1, 2, 3].",
                   ov::DrawnFigure{"The line", body, "A caption."});
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK(BM_AddFigure);

// The cost of re-solving one capability. samples == 0 marks one that was not measured, because it
// has no input to vary or its example does not solve; fit is then 0 too, and the report must test
// samples before it uses the other numbers.
struct SweepCost {
  std::string key;
  std::string varied;
  double micros_per_sample = 0;
  std::uint64_t samples = 0;
  std::uint64_t solved = 0;
  std::uint64_t too_long = 0;
  double fit = 0;  // samples that fit into 250 ms
};

// The first input a sweep could vary: a number, or the first entry of a vector or matrix.
std::optional<ov::VariedInput> first_varied_input(const ov::Procedure& procedure,
                                                  const std::vector<ov::NamedInput>& inputs) {
  // The order of the procedure's declared inputs decides, not the order of the given ones. An
  // input that is absent, cannot be coerced, is empty or has another type is passed over, and the
  // search goes on.
  for (const ov::InputSpec& spec : procedure.inputs) {
    for (const ov::NamedInput& input : inputs) {
      if (input.name != spec.symbol) continue;
      auto coerced = ov::coerce_input(spec, input.value);
      auto* value = std::get_if<ov::CoercedValue>(&coerced);
      if (value == nullptr) continue;
      ov::VariedInput v;
      v.name = spec.symbol;
      v.label = spec.symbol;
      if (auto* x = std::get_if<double>(&value->payload)) {
        v.value = *x;
      } else if (auto* i = std::get_if<std::int64_t>(&value->payload)) {
        // The value field holds a double, so the flag is what still tells that the input was a
        // whole number.
        v.value = static_cast<double>(*i);
        v.integer = true;
      } else if (auto* vec = std::get_if<std::vector<double>>(&value->payload)) {
        if (vec->empty()) continue;
        v.kind = ov::VariedInput::Kind::Entry;
        v.entries = *vec;
        v.value = vec->front();
      } else if (auto* rows = std::get_if<std::vector<std::vector<double>>>(&value->payload)) {
        if (rows->empty() || rows->front().empty()) continue;
        v.kind = ov::VariedInput::Kind::Entry;
        v.matrix = true;
        v.columns = rows->front().size();
        // Flattens the matrix row by row and keeps the row length in columns: [[1, 2, 3], [4, 5,
        // 6]] becomes 1 to 6 with columns = 3, and the value to vary is the first entry, 1.
        for (const auto& row : *rows) v.entries.insert(v.entries.end(), row.begin(), row.end());
        v.value = v.entries.front();
      } else {
        continue;
      }
      return v;
    }
  }
  return std::nullopt;
}

// Solves the example once as the baseline, then re-solves it with varied values until the sampler
// closes, and derives the mean cost from the elapsed time. The early returns leave samples at 0.
SweepCost sweep_cost(const ov::Model& model, const ov::Procedure& procedure, const std::vector<ov::NamedInput>& inputs) {
  SweepCost cost;
  cost.key = procedure.key;
  const std::optional<ov::VariedInput> varied = first_varied_input(procedure, inputs);
  if (!varied) return cost;
  cost.varied = ov::varied_input_label(*varied);
  ov::Sampler sampler = ov::make_sampler(model, procedure.key, std::nullopt, 400, std::nullopt);
  if (!ov::sample_solve(sampler, inputs)) return cost;  // the user's own solve sets the baseline
  const std::vector<double> values = ov::sample_values(*varied, 41);
  // The order holds indices into values. Once all of them have been used, k % order.size() starts
  // again from the first, so a cheap capability repeats its values until the sampler closes.
  const std::vector<std::size_t> order = ov::refinement_order(values.size());
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t k = 0; ov::sampling_open(sampler); ++k) {
    const double x = values[order[k % order.size()]];
    const bool solved = ov::sample_solve(sampler, ov::inputs_with_value(inputs, *varied, x)).has_value();
    // Counts failed solves as well, since they use up time too; solved and too_long grow by 1 or 0
    // from their flags.
    ++cost.samples;
    cost.solved += solved;
    cost.too_long += sampler.limit_hit;
  }
  // Wall time of the whole loop, so preparing the changed inputs counts as part of a sample. The
  // baseline solve ran before the clock was started.
  const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (cost.samples > 0) {
    cost.micros_per_sample = micros / static_cast<double>(cost.samples);
    // At 500 microseconds a sample, 250,000 / 500 gives a fit of 500. The lower bound of 1e-3
    // prevents a division by zero when the clock shows no elapsed time.
    cost.fit = std::floor(250'000.0 / std::max(cost.micros_per_sample, 1e-3));
  }
  return cost;
}

void BM_SweepSamplesIn250ms(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  auto parsed = ov::parse_json_text(la::builtin_index_document());
  const ov::JsonValue* caps =
      std::holds_alternative<ov::JsonValue>(parsed) ? std::get<ov::JsonValue>(parsed).find("caps") : nullptr;
  // Covers both a document that did not parse and one without "caps". The return has to come
  // before the benchmark loop starts.
  if (caps == nullptr) {
    state.SkipWithError("no index document");
    return;
  }
  std::vector<SweepCost> costs;
  for (auto _ : state) {
    // Without this a further iteration would list every capability twice.
    costs.clear();
    for (const ov::Procedure& p : model.procedures) {
      const ov::JsonValue* cap = caps->find(p.key);
      const ov::JsonValue* example = cap ? cap->find("example") : nullptr;
      // A capability without a worked example gets no row, so the "capabilities" counter leaves it
      // out as well.
      if (example == nullptr || !example->is_object()) continue;
      std::vector<ov::NamedInput> inputs;
      for (const auto& [symbol, value] : example->as_object().members())
        inputs.push_back({symbol, ov::input_value_from_json(value.as_array().at(0))});
      costs.push_back(sweep_cost(model, p, inputs));
    }
  }
  // Ascending by fit: the unmeasured rows, whose fit is 0, tend to come first, then the slowest
  // capability. The minimum, the median and the label below rely on this order.
  std::sort(costs.begin(), costs.end(), [](const SweepCost& a, const SweepCost& b) { return a.fit < b.fit; });
  std::size_t under_100 = 0, unvaried = 0;
  std::uint64_t samples = 0, solved = 0;
  std::fprintf(stderr, "%-30s %-16s %10s %9s %9s %8s\n", "capability", "varied", "us/sample", "fit/250ms", "solved",
               "too long");
  for (const SweepCost& c : costs) {
    if (c.samples == 0) {
      ++unvaried;
      std::fprintf(stderr, "%-30s (no number, vector or matrix entry to vary, or the example does not solve)\n",
                   c.key.c_str());
      continue;
    }
    // Adds 1 for a fit of 99 and nothing for 100, the same test as the mark at the end of the row.
    under_100 += c.fit < 100;
    samples += c.samples;
    solved += c.solved;
    std::fprintf(stderr, "%-30s %-16s %10.1f %9.0f %4llu/%-4llu %8llu%s\n", c.key.c_str(), c.varied.c_str(),
                 c.micros_per_sample, c.fit, static_cast<unsigned long long>(c.solved),
                 static_cast<unsigned long long>(c.samples), static_cast<unsigned long long>(c.too_long),
                 c.fit < 100 ? "  < 100" : "");
  }
  std::vector<double> fits;
  // Keeps the ascending order of costs, so fits needs no sort of its own.
  for (const SweepCost& c : costs)
    if (c.samples > 0) fits.push_back(c.fit);
  state.counters["capabilities"] = static_cast<double>(costs.size());
  state.counters["not_varied"] = static_cast<double>(unvaried);
  state.counters["under_100_in_250ms"] = static_cast<double>(under_100);
  state.counters["min_fit"] = fits.empty() ? 0 : fits.front();
  // With an even number of fits this is the upper of the two middle ones: of four, the third.
  state.counters["median_fit"] = fits.empty() ? 0 : fits[fits.size() / 2];
  // A share of all samples taken together, so a fast capability with many samples weighs more than
  // a slow one.
  state.counters["solved_share"] = samples == 0 ? 0 : static_cast<double>(solved) / static_cast<double>(samples);
  if (!fits.empty()) {
    for (const SweepCost& c : costs)
      if (c.samples > 0) {
        state.SetLabel("slowest " + c.key);
        break;
      }
  }
}
// One iteration is enough, because each capability already samples until its sampler closes.
BENCHMARK(BM_SweepSamplesIn250ms)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
