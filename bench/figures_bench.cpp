// Drawing figures from an answer alone: the largest line chart a sweep makes (400
// points), the largest matrix grid (40 x 40), entry bars, and wrapping a body into its
// document. A figure build draws up to four of these after its samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/figures.hpp"

namespace {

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
                                          "y = 0.3", false, false);
    benchmark::DoNotOptimize(svg);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineChart)->Arg(40)->Arg(400);

void BM_MatrixCells(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::vector<double>> rows(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) rows[i][j] = static_cast<double>(i) - 1.5 * static_cast<double>(j);
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < n; ++i) labels.push_back(std::string("r") + std::to_string(i + 1));
  for (auto _ : state) {
    std::string svg = ov::draw_matrix_cells(rows, labels, labels, "A = ...");
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_MatrixCells)->Arg(3)->Arg(12)->Arg(40);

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
  std::vector<ov::ChartSeries> series(1);
  for (int i = 0; i < 400; ++i) series[0].points.push_back(ov::ChartPoint{true, i * 1.0, i * 0.5});
  const std::string body = ov::draw_line_chart(series, {}, 0, 399, "x", "y", {}, "", "t", false, false);
  for (auto _ : state) {
    std::vector<ov::Figure> figures;
    ov::add_figure(figures, "least-squares-line", " Your inputs: x = [1, 2, 3].",
                   ov::DrawnFigure{"The line", body, "A caption."});
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK(BM_AddFigure);

}  // namespace
