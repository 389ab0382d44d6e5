// A small window program for the smoke test: opens the real window with the real frame
// loop, theme and fonts, and can open one capability page whose computation runs on a
// real worker thread through the engine. Figures are a test pattern in the theme's
// colours, enough to put textures on screen. Writes progress lines on standard error:
//   window open after {} ms
//   first frame after {} ms
//   result shown: {outcome} with {} figures
// Options: --theme dark|light, --open-example.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "desktop_app.hpp"
#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "page_summary.hpp"
#include "window_runner.hpp"

namespace {

using namespace orvane;

ComputeResult smoke_compute(const la::ModelRegistration& registration, const CapabilityPageData& request) {
  std::vector<ov::NamedInput> inputs;
  for (const FormInput& row : request.inputs) inputs.push_back({row.symbol, ov::InputValue::text(row.value)});
  auto start = std::chrono::steady_clock::now();
  ov::Answer answer = ov::solve(registration.accessor(), request.key, inputs, request.target);
  ComputeResult r;
  r.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.outcome = answer.outcome;
  r.message = answer.message;
  r.solved = answer.outcome == "SOLVED";
  if (r.solved) {
    for (const ov::OutputValue& v : answer.values) {
      std::string text = ov::write_json(v.value);
      r.lines.push_back({v.symbol, "", text, text, v.unit});
    }
  }
  r.request_text = request.key;
  return r;
}

RasterImage test_pattern(bool dark) {
  RasterImage img;
  img.width = 260;
  img.height = 170;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const Rgba8 bg = palette_for(dark).card, fg = palette_for(dark).accent;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) {
      bool mark = (x / 20 + y / 20) % 2 == 0;
      Rgba8 c = mark ? fg : bg;
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  return img;
}

std::vector<FigureImage> smoke_figures(ModelAccessor, std::string_view request_text, bool dark, float) {
  std::vector<FigureImage> out;
  for (int i = 1; i <= 2; ++i) {
    FigureImage f;
    f.slug = std::string(request_text) + "-live-" + std::to_string(i);
    f.title = "Figure " + std::to_string(i);
    f.svg = "<svg/>";
    f.image = std::make_shared<const RasterImage>(test_pattern(dark));
    out.push_back(std::move(f));
  }
  return out;
}

std::optional<RasterImage> smoke_rasterize(std::string_view, bool dark, float) { return test_pattern(dark); }

const WorkerServices kSmokeServices{&smoke_compute, &smoke_figures, &smoke_rasterize, nullptr};

void open_example(DesktopApp& app, ToolkitContext& ctx, std::string_view, std::string_view key, bool reset) {
  CapabilityPage page;
  page.key = std::string(key);
  page.title = "Adjugate";
  page.data.key = page.key;
  page.data.model = kModelId;
  FormInput a;
  a.symbol = "A";
  a.type = "matrix";
  const std::string example = "[[1, 2], [3, 4]]", unit = "1";
  a.value = example;
  a.example_value = example;
  a.unit = unit;
  a.example_unit = unit;
  a.kind_unit = unit;
  page.data.inputs.push_back(a);
  page.registration = &la::linear_algebra_registration();
  page.figures_dark = app.dark;
  show_capability_page(app, std::move(page));
  if (reset) start_compute(app, ctx);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--theme") && i + 1 < argc) options.theme = argv[i + 1];
    if (!std::strcmp(argv[i], "--open-example")) options.open = "linear_algebra/adjugate";
  }
  RegionViews views;
  views.central_page = &show_page_summary;
  views.open_capability = &open_example;

  WindowOptions window;
  window.title = app_title();
  window.app_id = "orvane-linear-algebra";
  bool reported_result = false;
  return run_window(
      window,
      [&](ToolkitContext& ctx) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "window open after %.0f ms\n", ms);
        return create_app(ctx, options, kSmokeServices, views);
      },
      [&](DesktopApp& app, ToolkitContext&, unsigned long frame) {
        if (frame == 1) {
          double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
          std::fprintf(stderr, "first frame after %.0f ms\n", ms);
        }
        auto* page = std::get_if<CapabilityPage>(&app.page);
        if (!reported_result && page && page->result) {
          reported_result = true;
          std::fprintf(stderr, "result shown: %s with %zu figures\n", page->result->outcome.c_str(),
                       page->figure_textures.size());
        }
      });
}
