#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "orvane/embedded_fonts.hpp"
#include "orvane/rasterizer.hpp"

namespace {

// A figure document as the figure engine writes it: fixed size, style sheet, tick labels
// in the grey that the dark theme lightens, and one thick series line.
const std::string kFigure =
    R"J(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340" )J"
    R"J(font-family="system-ui, sans-serif" font-size="12"><style>)J"
    R"J(.ovp-t{fill:#777381;font-family:ui-monospace,Menlo,Consolas,monospace;font-size:14px})J"
    R"J(.ovp-c{fill:none;stroke:#e0306f;stroke-width:2.6})J"
    R"J(</style><text class="ovp-t" x="40" y="60">0123456789 MMMM</text>)J"
    R"J(<text class="ovp-t" x="40" y="100">HHHH WWWW</text>)J"
    R"J(<path class="ovp-c" d="M 40 300 L 9000 300"/></svg>)J";

struct Rgba {
  std::uint8_t r, g, b, a;
};

Rgba pixel(const orvane::RasterImage& img, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

int count_colour(const orvane::RasterImage& img, std::uint32_t y0, std::uint32_t y1, Rgba c) {
  int n = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const Rgba p = pixel(img, x, y);
      n += p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a;
    }
  }
  return n;
}

TEST(FigureRender, DrawsTextAndLinesOnATransparentBackgroundInBothThemes) {
  const struct {
    bool dark;
    Rgba label, other_theme_label;
  } themes[] = {{false, {0x77, 0x73, 0x81, 255}, {0xb4, 0xb1, 0xbf, 255}},
                {true, {0xb4, 0xb1, 0xbf, 255}, {0x77, 0x73, 0x81, 255}}};
  for (const auto& t : themes) {
    const auto img = orvane::rasterize_figure(kFigure, t.dark, 2.0f);
    ASSERT_TRUE(img.has_value());
    ASSERT_EQ(img->width, 1040u);
    ASSERT_EQ(img->height, 680u);
    ASSERT_EQ(img->pixels.size(), 1040u * 680u * 4u);
    // No background is filled: corners and the empty middle are fully transparent.
    for (auto [x, y] : {std::pair{0u, 0u}, {1039u, 0u}, {0u, 679u}, {1039u, 679u}, {700u, 400u}}) {
      const Rgba p = pixel(*img, x, y);
      EXPECT_EQ(p.r + p.g + p.b + p.a, 0) << x << "," << y << " dark=" << t.dark;
    }
    // The label glyphs have solid interiors in the theme's grey, and none in the other's.
    EXPECT_GT(count_colour(*img, 60, 220, t.label), 100) << "dark=" << t.dark;
    EXPECT_EQ(count_colour(*img, 60, 220, t.other_theme_label), 0) << "dark=" << t.dark;
    // Anti-aliased glyph edges: partially covered pixels with straight colour.
    int partial = 0;
    for (std::uint32_t x = 60; x < 500; ++x) {
      const Rgba p = pixel(*img, x, 110);
      partial += p.a > 0 && p.a < 255;
    }
    EXPECT_GT(partial, 0);
    // The series line runs to the right edge (clipped, not dropped).
    EXPECT_EQ(pixel(*img, 1030, 600).a, 255);
    EXPECT_EQ(pixel(*img, 1030, 600).r, 0xe0);
  }
}

TEST(FigureRender, RefusesWhatIsNotASvgDocument) {
  for (const char* text : {"", "not xml at all", "<svg", "<svg><g></svg>"}) {
    EXPECT_FALSE(orvane::rasterize_figure(text, false, 1.0f).has_value()) << text;
  }
}

TEST(FigureRender, SizesFollowTheDocumentAndAreBounded) {
  const struct {
    const char* attrs;
    float scale;
    std::uint32_t w, h;
  } cases[] = {
      {R"J(width="520" height="340")J", 2.0f, 1040, 680},
      {R"J(width="520" height="340")J", 1.0f, 520, 340},
      {R"J(width="0.2" height="10")J", 1.0f, 1, 10},
      {R"J(width="5000" height="10")J", 2.0f, 4096, 20},
      {R"J(viewBox="0 0 30 40")J", 1.0f, 30, 40},
      {"", 1.0f, 100, 100},
  };
  for (const auto& c : cases) {
    const std::string svg =
        std::string(R"J(<svg xmlns="http://www.w3.org/2000/svg" )J") + c.attrs + "><rect x=\"0\" y=\"0\" width=\"4\" height=\"4\"/></svg>";
    const auto img = orvane::rasterize_figure(svg, false, c.scale);
    ASSERT_TRUE(img.has_value()) << svg;
    EXPECT_EQ(img->width, c.w) << svg;
    EXPECT_EQ(img->height, c.h) << svg;
  }
}

TEST(FigureRender, AWideDocumentIsCutOffAtTheRight) {
  const std::string svg =
      R"J(<svg xmlns="http://www.w3.org/2000/svg" width="5000" height="10">)J"
      R"J(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>)J"
      R"J(<rect x="2040" y="0" width="10" height="10" fill="#00ff00"/></svg>)J";
  const auto img = orvane::rasterize_figure(svg, false, 2.0f);
  ASSERT_TRUE(img.has_value());
  ASSERT_EQ(img->width, 4096u);
  EXPECT_EQ(pixel(*img, 5, 5).r, 255);
  EXPECT_EQ(pixel(*img, 4090, 5).g, 255);  // x 2045 at scale 2 is the last column band
}

TEST(FigureRender, FontDatabaseHoldsOnlyTheBuiltInFaces) {
  const std::vector<std::string> expected = {"DejaVu Sans/Book", "DejaVu Sans/Bold", "DejaVu Sans Mono/Book"};
  EXPECT_EQ(orvane::figure_font_faces(), expected);
  const struct {
    const char* family;
    const char* match;
  } cases[] = {{"system-ui, sans-serif", "DejaVu Sans"},
               {"ui-monospace,Menlo,Consolas,monospace", "DejaVu Sans Mono"},
               {"serif", "DejaVu Sans"},
               {"Times New Roman", "DejaVu Sans"},
               {"", "DejaVu Sans"}};
  for (const auto& c : cases) EXPECT_EQ(orvane::figure_font_match(c.family), c.match) << c.family;
}

TEST(FigureRender, ThreadsRenderTheSameImageAtOnce) {
  const auto reference = orvane::rasterize_figure(kFigure, true, 1.0f);
  ASSERT_TRUE(reference.has_value());
  std::vector<std::thread> threads;
  // One byte per thread: the bits of a std::vector<bool> share words, and four threads
  // writing them at once may lose a result.
  std::array<bool, 4> same{};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      const auto img = orvane::rasterize_figure(kFigure, true, 1.0f);
      same[i] = img && img->pixels == reference->pixels;
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same[i]) << "thread " << i;
}

}  // namespace

namespace {

TEST(FigureRender, FarCoordinatesAreBoundedBeforeRendering) {
  // A sampled function that blew up: without the rewrite these numbers reach the renderer.
  const std::string svg =
      R"J(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340">)J"
      R"J(<circle cx="1e400" cy="20" r="9e99" fill="#18a874"/>)J"
      R"J(<path d="M 10 170 L 1e300 170" stroke="#e0306f" stroke-width="4"/>)J"
      R"J(<polyline points="0,300 1e200,300" stroke="#7a5cf0" stroke-width="4" fill="none"/></svg>)J";
  const auto img = orvane::rasterize_figure(svg, false, 1.0f);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(pixel(*img, 500, 170).r, 0xe0);  // the line reaches the right edge
  EXPECT_EQ(pixel(*img, 500, 170).a, 255);
  EXPECT_EQ(pixel(*img, 500, 300).b, 0xf0);
  // The circle, bounded to a radius of 100000 around x 0, covers the rest.
  EXPECT_EQ(pixel(*img, 500, 20).g, 0xa8);
}

TEST(FigureRender, EmbeddedFontsAreTrueTypeFiles) {
  const orvane::EmbeddedFonts& f = orvane::embedded_fonts();
  for (std::span<const std::uint8_t> face : {f.sans, f.bold, f.mono, f.serif, f.serif_it, f.serif_bf}) {
    ASSERT_GT(face.size(), 300000u);
    EXPECT_EQ(face[0], 0x00);
    EXPECT_EQ(face[1], 0x01);
    EXPECT_EQ(face[2], 0x00);
    EXPECT_EQ(face[3], 0x00);
  }
  EXPECT_NE(f.serif_it.data(), f.serif.data());
  EXPECT_NE(f.serif_it.size(), f.serif.size());
}

}  // namespace
