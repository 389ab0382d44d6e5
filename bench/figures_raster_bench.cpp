// Rasterizing one figure document at the desktop's scale: a chart of the figure
// engine's shape (grid, frame, tick labels, titles, a sampled curve, markers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "orvane/rasterizer.hpp"

namespace {

// Assembles the SVG text by hand. The plot frame spans x from 60 to 480 and y from 30 to 290, and
// the grid, curve and markers use these same bounds, so a change to one must be carried to the
// others.
std::string chart_figure() {
  std::string s =
      R"J(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340" )J"
      R"J(font-family="system-ui, sans-serif" font-size="12"><style>)J"
      R"J(.ovp-g{stroke:#8a879455;stroke-width:1}.ovp-f{fill:none;stroke:#8a8794})J"
      R"J(.ovp-t{fill:#777381;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px})J"
      R"J(.ovp-l{fill:#5d5b66;font-size:15px;font-weight:600})J"
      R"J(.ovp-c{fill:none;stroke:#e0306f;stroke-width:2.6;stroke-linejoin:round;stroke-linecap:round})J"
      R"J(.ovp-d{fill:#e0306f}</style>)J";
  for (int i = 0; i <= 10; ++i) {
    const int x = 60 + 42 * i;
    s += "<line class=\"ovp-g\" x1=\"" + std::to_string(x) + "\" y1=\"30\" x2=\"" + std::to_string(x) + "\" y2=\"290\"/>";
    s += "<text class=\"ovp-t\" x=\"" + std::to_string(x - 8) + "\" y=\"310\">" + std::to_string(i) + ".0</text>";
  }
  // SVG's y grows downwards, so the labels count down: j = 0 at y = 30 reads 6, and j = 6 at y =
  // 288 reads 0.
  for (int j = 0; j <= 6; ++j) {
    const int y = 30 + 43 * j;
    s += "<line class=\"ovp-g\" x1=\"60\" y1=\"" + std::to_string(y) + "\" x2=\"480\" y2=\"" + std::to_string(y) + "\"/>";
    s += "<text class=\"ovp-t\" x=\"10\" y=\"" + std::to_string(y + 5) + "\">" + std::to_string(6 - j) + "</text>";
  }
  s += R"J(<rect class="ovp-f" x="60" y="30" width="420" height="260"/>)J";
  s += R"J(<text class="ovp-l" x="220" y="334">iteration k</text><path class="ovp-c" d="M)J";
  // The path already opens with "M", so only the points after the first get " L". The damped sine
  // moves at most 120 from 160, which keeps y between 40 and 280.
  for (int k = 0; k <= 200; ++k) {
    const double x = 60 + 2.1 * k, y = 160 - 120 * std::sin(k / 20.0) * std::exp(-k / 150.0);
    s += (k ? " L" : "") + std::to_string(x) + "," + std::to_string(y);
  }
  s += "\"/>";
  // The formula is the curve's, so the 11 markers sit exactly on it.
  for (int k = 0; k <= 200; k += 20) {
    const double x = 60 + 2.1 * k, y = 160 - 120 * std::sin(k / 20.0) * std::exp(-k / 150.0);
    s += "<circle class=\"ovp-d\" cx=\"" + std::to_string(x) + "\" cy=\"" + std::to_string(y) + "\" r=\"3.5\"/>";
  }
  return s + "</svg>";
}

// Argument 0 renders the light form and 1 the dark one.
void BM_RasterizeFigureScale2(benchmark::State& state) {
  const std::string svg = chart_figure();
  const bool dark = state.range(0) != 0;
  for (auto _ : state) {
    auto img = orvane::rasterize_figure(svg, dark, 2.0f);
    benchmark::DoNotOptimize(img);
  }
}
BENCHMARK(BM_RasterizeFigureScale2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times the rewriting of the SVG text alone, with no pixels drawn.
void BM_RewriteFigureText(benchmark::State& state) {
  const std::string svg = chart_figure();
  for (auto _ : state) benchmark::DoNotOptimize(orvane::rewrite_figure_svg(svg, true));
}
BENCHMARK(BM_RewriteFigureText)->Unit(benchmark::kMicrosecond);

}  // namespace
