// The whole self-test as --selftest runs it (every capability computed and drawn, every
// worked question asked, every formula typeset), its report thrown away. The target is
// under 2 s of wall time on two cores: run with `taskset -c 0,1`.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "program_services.hpp"

namespace {

void BM_Selftest(benchmark::State& state) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  orvane::SelftestEnv env = orvane::program_selftest_env();
  env.out = sink;
  env.verbose = false;
  int status = 0;
  for (auto _ : state) status = orvane::run_selftest(env);
  std::fclose(sink);
  if (status != 0) state.SkipWithError("the self-test did not pass");
}
BENCHMARK(BM_Selftest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One capability's worked example through the compute bridge and the figure bridge, as
// a self-test worker does it.
void BM_ComputeAndDraw(benchmark::State& state, const char* key) {
  const auto& registration = la::linear_algebra_registration();
  auto page = orvane::build_capability_page_data(key);
  if (!page) {
    state.SkipWithError("no page data");
    return;
  }
  for (auto _ : state) {
    orvane::ComputeResult r = orvane::compute_result(registration, *page);
    auto figures = orvane::draw_program_figures(registration.accessor, r.request_text, false, 1.0f);
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK_CAPTURE(BM_ComputeAndDraw, adjugate, "adjugate")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComputeAndDraw, low_rank_approximation, "low_rank_approximation")->Unit(benchmark::kMillisecond);

}  // namespace
