// Desktop services: reading the built-in index document, building a capability's page
// data, and a worked example through the compute bridge (request text, JSON solve step,
// answer text read back, explanation) and then its figure request with a builder that
// only takes the cached answer.
#include <benchmark/benchmark.h>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/figure_bridge.hpp"
#include "orvane/index_documents.hpp"

namespace {

void BM_ReadIndexDocument(benchmark::State& state) {
  const std::string_view text = la::builtin_index_document();
  for (auto _ : state) benchmark::DoNotOptimize(orvane::read_model_index(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadIndexDocument);

void BM_ReadCatalog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(orvane::read_catalog(orvane::catalog_text()));
}
BENCHMARK(BM_ReadCatalog);

void BM_PageData(benchmark::State& state) {
  orvane::build_capability_page_data("solve_linear_system");  // builds the model and index once
  for (auto _ : state) benchmark::DoNotOptimize(orvane::build_capability_page_data("solve_linear_system"));
}
BENCHMARK(BM_PageData);

void compute(benchmark::State& state, const char* key) {
  auto page = orvane::build_capability_page_data(key);
  if (!page) {
    state.SkipWithError("no such capability");
    return;
  }
  for (auto _ : state) {
    orvane::ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), *page);
    if (!r.solved) state.SkipWithError("not solved");
    benchmark::DoNotOptimize(r);
  }
}
void BM_ComputeAdjugate(benchmark::State& state) { compute(state, "adjugate"); }
void BM_ComputeSolveLinearSystem(benchmark::State& state) { compute(state, "solve_linear_system"); }
void BM_ComputeGaussSeidel(benchmark::State& state) { compute(state, "gauss_seidel"); }
BENCHMARK(BM_ComputeAdjugate);
BENCHMARK(BM_ComputeSolveLinearSystem);
BENCHMARK(BM_ComputeGaussSeidel);

// The figure bridge's own cost: reading the request, finding and copying the cached
// answer, writing and reading back the list (two small figures).
void BM_FigureBridgeWithCachedAnswer(benchmark::State& state) {
  auto page = orvane::build_capability_page_data("matrix_inverse");
  orvane::ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), *page);
  orvane::FigureBuilder build = [](orvane::FigureBuildRequest& ask) {
    std::vector<orvane::BuiltFigure> figures;
    if (ask.cached) {
      figures.push_back({"matrix_inverse-live-1", "A", std::string(2000, 'x'), "c"});
      figures.push_back({"matrix_inverse-live-2", "B", std::string(2000, 'y'), "c"});
    }
    return figures;
  };
  orvane::FigureRasterizer no_raster = [](std::string_view, bool, float) {
    return std::shared_ptr<const orvane::RasterImage>();
  };
  for (auto _ : state) {
    auto images = orvane::draw_figures(la::linear_algebra_model, r.request_text, false, 2.0f, build, no_raster);
    if (images.size() != 2) state.SkipWithError("the cached answer was not found");
    benchmark::DoNotOptimize(images);
  }
}
BENCHMARK(BM_FigureBridgeWithCachedAnswer);

}  // namespace
