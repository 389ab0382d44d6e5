// Speed of the window's own work, without a display: building the font atlas (the
// largest part of the first frame), one frame with an answer and four figures on screen,
// and applying a worker's result with its four figure textures.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "desktop_app.hpp"
#include "fonts.hpp"
#include "page_summary.hpp"

namespace {

using namespace orvane;

std::uint64_t fake_texture(const std::uint8_t*, std::uint32_t, std::uint32_t) {
  static std::uint64_t id = 0;
  return ++id;
}
void no_release(std::uint64_t) {}

struct Ui {
  Ui() {
    ctx.imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx.imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320, 860);
    io.DeltaTime = 1.0f / 60.0f;
    ctx.textures = {&fake_texture, &no_release};
  }
  ~Ui() {
    app.reset();
    ImGui::DestroyContext(ctx.imgui);
  }
  ToolkitContext ctx;
  std::unique_ptr<DesktopApp> app;
};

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

void BM_FrameWithAnswerAndFourFigures(benchmark::State& state) {
  Ui ui;
  RegionViews views;
  views.central_page = &show_page_summary;
  ui.app = create_app(ui.ctx, {}, kNoServices, views);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  CapabilityPage page;
  page.title = "Adjugate (classical adjoint) of a matrix";
  show_capability_page(*ui.app, std::move(page));
  ui.app->results_tx.send(Computed{an_answer(), four_figures(), ui.app->generation, false});
  for (auto _ : state) {
    ImGui::NewFrame();
    update_frame(*ui.app, ui.ctx);
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
}
BENCHMARK(BM_FrameWithAnswerAndFourFigures)->Unit(benchmark::kMicrosecond);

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

}  // namespace
