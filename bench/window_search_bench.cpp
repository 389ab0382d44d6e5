// Speed of searching as the user types: one keystroke's search of the catalog (the reader's
// ranking, the catalog titles and the order) with a new query each time, the per-frame
// repeat that the search cache answers, a whole frame of the side panel listing the hits,
// and the routing of a reader's answer (its score search included).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <array>
#include <string>
#include <variant>

#include "desktop_app.hpp"
#include "fonts.hpp"
#include "headless_window.hpp"
#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/reader_index.hpp"
#include "question_routing.hpp"
#include "side_panel.hpp"

namespace {

using namespace orvane;

std::string search(const ov::Model& model, std::string_view query, std::size_t limit) {
  return ov::search_capabilities(model, query, limit);
}
const WorkerServices kServices{nullptr, nullptr, nullptr, nullptr, nullptr, &search};

// What a user types, keystroke by keystroke.
const std::array<const char*, 12> kKeystrokes = {"d",     "de",          "det",           "dete",
                                                 "determ", "determinant", "determinant ", "determinant of",
                                                 "e",     "ei",          "eigen",         "eigenvalues of a"};

void warm() { prepare_question_reader(); }

void BM_SearchCatalogKeystroke(benchmark::State& state) {
  warm();
  std::size_t i = 0;
  for (auto _ : state) {
    clear_search_cache();
    auto hits = search_catalog(kServices, kKeystrokes[i++ % kKeystrokes.size()], kSidePanelHits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_SearchCatalogKeystroke)->Unit(benchmark::kMicrosecond);

// The reader's ranking alone, for comparison: what catalog search adds is the rest.
void BM_ReaderSearchAlone(benchmark::State& state) {
  warm();
  const ov::Model& model = la::linear_algebra_model();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = ov::search_capabilities(model, kKeystrokes[i++ % kKeystrokes.size()], kSidePanelHits);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_ReaderSearchAlone)->Unit(benchmark::kMicrosecond);

void BM_SearchCatalogRepeatedFrame(benchmark::State& state) {
  warm();
  clear_search_cache();
  (void)search_catalog_shared(kServices, "det", kSidePanelHits);
  for (auto _ : state) {
    auto hits = search_catalog_shared(kServices, "det", kSidePanelHits);
    benchmark::DoNotOptimize(hits->data());
  }
}
BENCHMARK(BM_SearchCatalogRepeatedFrame)->Unit(benchmark::kMicrosecond);

bool no_thread(std::function<void()>) { return false; }

// A frame in which a keystroke changed the search text: a fresh search and the side
// panel listing its hits.
void BM_SidePanelFrameAfterKeystroke(benchmark::State& state) {
  warm();
  orvane::bench::HeadlessWindow ui;
  ToolkitContext& ctx = ui.ctx;
  ImGuiIO& io = ImGui::GetIO();
  RegionViews views;
  views.side_panel = &show_side_panel;
  ui.app = create_app(ctx, {}, kServices, views);
  std::unique_ptr<DesktopApp>& app = ui.app;
  app->start_thread = &no_thread;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  std::size_t i = 0;
  for (auto _ : state) {
    app->search_text = kKeystrokes[i++ % kKeystrokes.size()];
    clear_search_cache();
    ImGui::NewFrame();
    update_frame(*app, ctx);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
}
BENCHMARK(BM_SidePanelFrameAfterKeystroke)->Unit(benchmark::kMicrosecond);

void BM_RouteAReadAnswer(benchmark::State& state) {
  warm();
  auto parsed = ov::parse_json_text(
      R"({"capability":"adjugate","name":"Adjugate","request":{"key":"adjugate","inputs":{"A":[[1, 2], [3, 4]]},)"
      R"("target":null},"outcome":"SOLVED","message":"","answer":{"outcome":"SOLVED"},)"
      R"("alternatives":[{"capability":"determinant","name":"Determinant"}]})");
  const ov::JsonValue& answer = std::get<ov::JsonValue>(parsed);
  for (auto _ : state) {
    RouteOutcome o = route_answer(kServices, "Find the adjugate of [[1, 2], [3, 4]].", answer);
    benchmark::DoNotOptimize(&o);
  }
}
BENCHMARK(BM_RouteAReadAnswer)->Unit(benchmark::kMicrosecond);

// A whole question routed on the GUI thread: the reader's ask with its solve, then the
// score search and the hits, for a few worked questions.
void BM_RouteWorkedQuestion(benchmark::State& state) {
  warm();
  static const WorkerServices reader{nullptr, nullptr, nullptr, nullptr, &ov::ask, &search};
  const std::array<const char*, 3> questions = {"Find the adjugate of [[1, 2], [3, 4]].",
                                                "Find the cofactor C23 of [[1, 2, 3], [4, 5, 6], [7, 8, 10]].",
                                                "Find the adjugate of the matrix."};
  std::size_t i = 0;
  for (auto _ : state) {
    RouteOutcome o = route_question(reader, questions[i++ % questions.size()]);
    benchmark::DoNotOptimize(&o);
  }
}
BENCHMARK(BM_RouteWorkedQuestion)->Unit(benchmark::kMicrosecond);

}  // namespace
