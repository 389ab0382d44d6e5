// A small window program for the smoke test: opens the real window with the real frame
// loop, theme, fonts, side panel and page view, reads questions asked in the Ask box
// through the question reader, and can open one capability page; every computation runs
// on a real worker thread through the engine. Figures are a test pattern in the theme's
// colours, enough to put textures on screen. Writes progress lines on standard error, each
// about a frame only once that frame has been drawn and swapped, so that a test reading a
// line finds on screen what it says:
//   window open after {} ms
//   first frame after {} ms
//   result shown: {outcome} with {} figures
//   question read in {} ms                    (the reading alone; after the frame it was read in)
//   answer shown {} ms after the question     (from the Ask box's Enter to the drawn answer)
//   text field active                         (a click has put a text field in edit)
// Options: --theme dark|light, --open-example.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "capability_page.hpp"
#include "desktop_app.hpp"
#include "orvane/compute_bridge.hpp"
#include "ov/ask.hpp"
#include "ov/reader_index.hpp"
#include "page_view.hpp"
#include "question_routing.hpp"
#include "side_panel.hpp"
#include "window_runner.hpp"

namespace {

using namespace orvane;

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

const WorkerServices kSmokeServices{&compute_result, &smoke_figures, &smoke_rasterize, &prepare_question_reader, &ov::ask,
                                    &ov::search_capabilities};

// When the last question was asked, until its answer is on screen.
std::optional<std::chrono::steady_clock::time_point> asked_at;
// How long the last question took to read, until the frame it was read in is on screen.
std::optional<double> read_ms;
void timed_ask(DesktopApp& app, ToolkitContext& ctx) {
  asked_at = std::chrono::steady_clock::now();
  ask_question(app, ctx);
  read_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *asked_at).count();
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
  views.side_panel = &show_side_panel;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &timed_ask;

  WindowOptions window;
  window.title = app_title();
  window.app_id = "orvane-linear-algebra";
  bool reported_result = false;
  bool editing = false;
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
        // A field in edit once a frame has ended with it active: typing from here on
        // reaches it.
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if ((g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId) != editing) {
          editing = !editing;
          if (editing) std::fprintf(stderr, "text field active\n");
        }
        if (read_ms) {
          std::fprintf(stderr, "question read in %.1f ms\n", *read_ms);
          read_ms.reset();
        }
        auto* page = std::get_if<CapabilityPage>(&app.page);
        if (asked_at && page && page->result && !page->busy) {
          double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - *asked_at).count();
          std::fprintf(stderr, "answer shown %.1f ms after the question\n", ms);
          asked_at.reset();
        }
        if (!reported_result && page && page->result) {
          reported_result = true;
          std::fprintf(stderr, "result shown: %s with %zu figures\n", page->result->outcome.c_str(),
                       page->figure_textures.size());
        }
      });
}
