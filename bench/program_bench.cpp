// The whole self-test as --selftest runs it (every capability computed and drawn, every
// worked question asked, every formula typeset), its report thrown away. The target is
// under 2 s of wall time on two cores: run with `taskset -c 0,1`.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "headless_window.hpp"
#include "orvane/index_documents.hpp"
#include "program_services.hpp"
#include "question_routing.hpp"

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

// Every worked question as the window answers it, from Enter in the Ask box to the frame
// that shows the answer: read, routed, opened, computed and its figures planned, drawn and
// rasterized at the window's scale (the worker's body runs at once), then one frame.
// Reports the slowest and the mean question in milliseconds.
void BM_AskEveryWorkedQuestionWithFigures(benchmark::State& state) {
  orvane::bench::HeadlessWindow ui;
  ui.app = orvane::create_app(ui.ctx, {}, orvane::program_worker_services(), orvane::program_region_views());
  ui.app->start_thread = &orvane::bench::run_at_once;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  std::vector<std::string> questions;
  for (const auto& [key, cap] : orvane::model_index("linear_algebra")->caps)
    if (!cap.question.empty()) questions.push_back(cap.question);
  std::sort(questions.begin(), questions.end());
  orvane::prepare_question_reader();  // the warm-up's index
  double slowest = 0.0, total = 0.0;
  std::size_t asked = 0, with_figures = 0;
  std::string slowest_question;
  for (auto _ : state) {
    for (const std::string& question : questions) {
      const auto start = std::chrono::steady_clock::now();
      ui.app->ask_text = question;
      orvane::ask_question(*ui.app, ui.ctx);
      ImGui::NewFrame();
      orvane::update_frame(*ui.app, ui.ctx);
      ImGui::Render();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms > slowest) slowest = ms, slowest_question = question;
      total += ms;
      ++asked;
      const auto* page = std::get_if<orvane::CapabilityPage>(&ui.app->page);
      if (page && !page->figure_textures.empty()) ++with_figures;
    }
  }
  state.counters["questions"] = static_cast<double>(questions.size());
  state.counters["slowest_ms"] = slowest;
  state.counters["mean_ms"] = asked ? total / static_cast<double>(asked) : 0.0;
  state.counters["with_figures_share"] = asked ? static_cast<double>(with_figures) / static_cast<double>(asked) : 0.0;
  state.SetLabel("slowest: " + slowest_question);
}
BENCHMARK(BM_AskEveryWorkedQuestionWithFigures)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
