// Speed of the window's own work, without a display: building the font atlas (the
// largest part of the first frame), fitting every formula of the model to the page of
// the narrowest window (what each frame of a page does for its formulas), opening a
// capability's page, one frame of the full
// page with an answer and four figures on screen, applying a worker's result with its
// four figure textures, and every worked question from the Ask box to its drawn answer.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "desktop_app.hpp"
#include "fonts.hpp"
#include "headless_window.hpp"
#include "capability_page.hpp"
#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/formula_widget.hpp"
#include "orvane/index_documents.hpp"
#include "ov/ask.hpp"
#include "ov/reader_index.hpp"
#include "page_view.hpp"
#include "question_routing.hpp"
#include "side_panel.hpp"

namespace {

using namespace orvane;

using Ui = orvane::bench::HeadlessWindow;

std::vector<FigureImage> four_figures() {
  auto image = std::make_shared<RasterImage>();
  image->width = 1040;
  image->height = 680;
  image->pixels.assign(std::size_t{1040} * 680 * 4, 200);
  std::vector<FigureImage> figures(4);
  for (int i = 0; i < 4; ++i) {
    figures[i].slug = "adjugate-live-" + std::to_string(i + 1);
    figures[i].title = "Figure";
    figures[i].image = image;
  }
  return figures;
}

ComputeResult an_answer() {
  ComputeResult r;
  r.outcome = "SOLVED";
  r.solved = true;
  r.lines.push_back({"adj_A", "the adjugate", "[[4, -2], [-3, 1]]", "[[4, -2], [-3, 1]]", ""});
  return r;
}

const WorkerServices kNoServices{};

void BM_FontAtlas(benchmark::State& state) {
  for (auto _ : state) {
    Ui ui;
    install_fonts(ui.ctx);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    benchmark::DoNotOptimize(pixels);
  }
}
BENCHMARK(BM_FontAtlas)->Unit(benchmark::kMillisecond);

// Every main and condition formula of the model laid out for a 300-point page, where the
// widest of them break into lines and shrink.
void BM_FitEveryFormulaToTheNarrowestPage(benchmark::State& state) {
  Ui ui;
  install_fonts(ui.ctx);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  const ImGuiMathFonts fonts(FormulaFontSet{font_for(FontFamily::Proportional, 14.5f), font_for(FontFamily::Math, 21.0f),
                                            font_for(FontFamily::MathIt, 21.0f), font_for(FontFamily::MathBf, 21.0f)});
  const MathLayoutContext ctx{fonts, 0xFFFFFFFF, 0xFFFFFFFF};
  const ModelIndex* index = model_index(kModelId);
  if (index == nullptr) {
    state.SkipWithError("no index");
    return;
  }
  for (auto _ : state) {
    for (const auto& [key, cap] : index->caps) {
      if (cap.math) benchmark::DoNotOptimize(layout_main_formula_lines(ctx, *cap.math, 300.0f));
      for (const auto& tree : cap.cond_math) {
        if (tree) benchmark::DoNotOptimize(layout_condition_formula_lines(ctx, *tree, 300.0f));
      }
    }
  }
  ImGui::EndFrame();
}
BENCHMARK(BM_FitEveryFormulaToTheNarrowestPage)->Unit(benchmark::kMicrosecond);

void BM_OpenCapabilityPage(benchmark::State& state) {
  Ui ui;
  ui.app = create_app(ui.ctx, {}, kNoServices, {});
  (void)build_capability_page("adjugate", false);  // the one-time model, index and catalog
  for (auto _ : state) open_capability(*ui.app, ui.ctx, kModelId, "adjugate", false);
}
BENCHMARK(BM_OpenCapabilityPage)->Unit(benchmark::kMicrosecond);

void build_font_atlas() {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
}

// Whole frames of the page as it stands.
void time_frames(benchmark::State& state, Ui& ui) {
  for (auto _ : state) {
    ImGui::NewFrame();
    update_frame(*ui.app, ui.ctx);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
}

void BM_FrameWithAnswerAndFourFigures(benchmark::State& state) {
  Ui ui;
  RegionViews views;
  views.central_page = &show_central_page;
  ui.app = create_app(ui.ctx, {}, kNoServices, views);
  build_font_atlas();
  open_capability(*ui.app, ui.ctx, kModelId, "adjugate", false);  // formula, conditions and form
  ComputeResult answer = an_answer();
  answer.method = "Cofactor expansion, every minor computed exactly";
  answer.assumptions = {"A is square", "at most 7 x 7"};
  answer.explanation = "The adjugate of the square matrix is the transpose of its matrix of cofactors.";
  ui.app->results_tx.send(Computed{answer, four_figures(), ui.app->generation, false});
  time_frames(state, ui);
}
BENCHMARK(BM_FrameWithAnswerAndFourFigures)->Unit(benchmark::kMicrosecond);

// A frame where the text takes the time: the 6 x 6 matrix power of 500 characters broken
// over several lines, and the side panel's tree with a topic open whose long titles end
// with an ellipsis.
void BM_FrameWithLongAnswerAndOpenTree(benchmark::State& state) {
  Ui ui;
  RegionViews views;
  views.side_panel = &show_side_panel;
  views.central_page = &show_central_page;
  ui.app = create_app(ui.ctx, {}, kNoServices, views);
  build_font_atlas();
  open_capability(*ui.app, ui.ctx, kModelId, "general_eigenvalues", false);  // its topic opens in the tree
  const std::string row = "[6.6325e+86, 6.27928e+86, 7.20371e+86, 6.21166e+86, 6.92315e+86, 6.56993e+86]";
  std::string matrix = "[" + row;
  for (int i = 1; i < 6; ++i) matrix += ", " + row;
  matrix += "]";
  ComputeResult answer = an_answer();
  answer.lines[0] = {"power", "the matrix A^k", matrix, matrix, ""};
  ui.app->results_tx.send(Computed{answer, {}, ui.app->generation, false});
  time_frames(state, ui);
}
BENCHMARK(BM_FrameWithLongAnswerAndOpenTree)->Unit(benchmark::kMicrosecond);

void BM_ApplyComputedWithFourFigures(benchmark::State& state) {
  Ui ui;
  ui.app = create_app(ui.ctx, {}, kNoServices, {});
  show_capability_page(*ui.app, CapabilityPage{});
  const std::vector<FigureImage> figures = four_figures();
  for (auto _ : state) {
    ui.app->results_tx.send(Computed{an_answer(), figures, ui.app->generation, false});
    apply_worker_messages(*ui.app, ui.ctx);
  }
}
BENCHMARK(BM_ApplyComputedWithFourFigures)->Unit(benchmark::kMicrosecond);

// Every capability's worked question asked in the Ask box: read, routed, opened, computed
// (the worker's body runs at once) and drawn in the next frame. Figures are not drawn
// here. Reports the slowest and the mean question in milliseconds.
const WorkerServices kReaderServices{&compute_result, nullptr, nullptr, nullptr, &ov::ask, &ov::search_capabilities};

void BM_AskEveryWorkedQuestion(benchmark::State& state) {
  Ui ui;
  RegionViews views;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &ask_question;
  ui.app = create_app(ui.ctx, {}, kReaderServices, views);
  ui.app->start_thread = &orvane::bench::run_at_once;
  build_font_atlas();
  std::vector<std::string> questions;
  for (const auto& [key, cap] : model_index(kModelId)->caps)
    if (!cap.question.empty()) questions.push_back(cap.question);
  std::sort(questions.begin(), questions.end());
  prepare_question_reader();  // the warm-up's index
  double slowest = 0.0, total = 0.0;
  std::size_t asked = 0, answered = 0;
  for (auto _ : state) {
    for (const std::string& question : questions) {
      const auto start = std::chrono::steady_clock::now();
      ui.app->ask_text = question;
      ask_question(*ui.app, ui.ctx);
      ImGui::NewFrame();
      update_frame(*ui.app, ui.ctx);
      ImGui::Render();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      slowest = std::max(slowest, ms);
      total += ms;
      ++asked;
      const auto* page = std::get_if<CapabilityPage>(&ui.app->page);
      if (page && page->result && page->result->solved) ++answered;
    }
  }
  state.counters["questions"] = static_cast<double>(questions.size());
  state.counters["slowest_ms"] = slowest;
  state.counters["mean_ms"] = asked ? total / static_cast<double>(asked) : 0.0;
  state.counters["solved_share"] = asked ? static_cast<double>(answered) / static_cast<double>(asked) : 0.0;
}
BENCHMARK(BM_AskEveryWorkedQuestion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
