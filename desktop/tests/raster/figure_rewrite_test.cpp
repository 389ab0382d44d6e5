#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "orvane/rasterizer.hpp"

namespace {

using orvane::clamp_attribute_numbers;
using orvane::clip_path_data;
using orvane::format_coordinate;
using orvane::rewrite_figure_svg;

struct TextCase {
  const char* in;
  const char* out;
};

TEST(FigureRewrite, BoundsTheNumbersOfGeometricAttributesAfterASpace) {
  const TextCase cases[] = {
      {R"J(<rect x="250000" y="-1e6"/>)J", R"J(<rect x="100000" y="-100000"/>)J"},
      {R"J(<circle r="1e400"/>)J", R"J(<circle r="0"/>)J"},
      {R"J(<circle cx="12.5" width="99999"/>)J", R"J(<circle cx="12.5" width="99999"/>)J"},
      {R"J(<line stroke-width="999999"/>)J", R"J(<line stroke-width="999999"/>)J"},
      {"<rect\tx=\"250000\"/>", "<rect\tx=\"250000\"/>"},
      {R"J(<polyline points="0,0 200000,5"/>)J", R"J(<polyline points="0,0 100000,5"/>)J"},
      {R"J(<text x="10-200000">)J", R"J(<text x="10-100000">)J"},
      // Only the listed names: "dx" and "transform" pass untouched.
      {R"J(<text dx="500000" transform="translate(900000)">)J", R"J(<text dx="500000" transform="translate(900000)">)J"},
      // The scan is textual, so text content that looks like an attribute is rewritten too.
      {R"J(<text> x="300000"</text>)J", R"J(<text> x="100000"</text>)J"},
      // A value opened and never closed ends the rewrite.
      {R"J(<rect y="5" x="250000)J", R"J(<rect y="5" x="250000)J"},
      {R"J(<path d="M 0 0 L 5000 0"/>)J", R"J(<path d="M0,0 L4520,0"/>)J"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(rewrite_figure_svg(c.in, false), c.out) << c.in;
}

TEST(FigureRewrite, ClampsTokensNotCharacters) {
  const TextCase cases[] = {
      {"250000", "100000"},
      {"-250000.5", "-100000"},
      {"+3e5", "100000"},
      {"1e400", "0"},
      {"-1e400", "0"},
      {"100000", "100000"},
      {"1e", "1e"},    // does not parse: copied
      {"1.2.3e9", "1.2.3e9"},
      {"e5 200001", "e5 100000"},
      {"1e-999", "1e-999"},  // underflows to 0, within bounds
      {"translate(3e5,-4e5)", "translate(100000,-100000)"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(clamp_attribute_numbers(c.in), c.out) << c.in;
}

TEST(FigureRewrite, FormatsCoordinatesWithAtMostTwoDecimals) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{4520, "4520"}, {12.5, "12.5"}, {-0.3, "-0.3"}, {1.005, "1"}, {0.0, "0"}, {100000, "100000"}, {-3.14159, "-3.14"}};
  for (const auto& c : cases) EXPECT_EQ(format_coordinate(c.v), c.text) << c.v;
}

TEST(FigureRewrite, ClipsFarStraightPathsToTheBoxAroundTheDrawing) {
  const TextCase cases[] = {
      {"M0,0 L10,10", "M0,0 L10,10"},
      {"M 0 0 L 5000 0", "M0,0 L4520,0"},
      {"M-9000,100 L9000,100", "M-4000,100 L4520,100"},
      {"M 6000 6000 L 7000 7000", "M0,0"},
      // Leaves the box and comes back: a new move where it re-enters.
      {"M0,0 L6000,0 L6000,10 L0,10", "M0,0 L4520,0 M4520,10 L0,10"},
      // Two visible segments that meet inside the box: one move only.
      {"M-5000,0 L0,0 L100,100", "M-4000,0 L0,0 L100,100"},
      // Extra pairs of an M command are lines.
      {"M0 0 5000 0", "M0,0 L4520,0"},
      // An L without a previous point is a move.
      {"L 10 10 L 9000 10", "M10,10 L4520,10"},
      // Exponents and signs inside tokens.
      {"M0,0L5e3,0", "M0,0 L4520,0"},
      {"M0-10L-5000-10", "M0,-10 L-4000,-10"},
      // Not rebuilt: curves, odd counts, lower case, unreadable tokens.
      {"M0 0 Q 5000 0 10 10", "M0 0 Q 5000 0 10 10"},
      {"M0 0 L 5000", "M0 0 L 5000"},
      {"m0 0 l 5000 0", "m0 0 l 5000 0"},
      {"M0 0 L 250000 0 Q 1 1 1 1", "M0 0 L 100000 0 Q 1 1 1 1"},
      {"5000 M0 0", "5000 M0 0"},
      {"M0 0 L 1..2 5000", "M0 0 L 1..2 5000"},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(clip_path_data(c.in), c.out) << c.in;
}

TEST(FigureRewrite, DarkThemeLightensOnlyTheFourLowerCaseInks) {
  const std::string svg =
      R"J(<svg><style>.a{fill:#777381}.b{fill:#5d5b66}.c{stroke:#8a8794}.d{fill:#0f6949}.e{stroke:#18a874}</style>)J"
      R"J(<text>#777381 #777381 #0F6949</text></svg>)J";
  EXPECT_EQ(rewrite_figure_svg(svg, true),
            R"J(<svg><style>.a{fill:#b4b1bf}.b{fill:#b9b6c4}.c{stroke:#a19eac}.d{fill:#1cc286}.e{stroke:#18a874}</style>)J"
            R"J(<text>#b4b1bf #b4b1bf #0F6949</text></svg>)J");
  EXPECT_EQ(rewrite_figure_svg(svg, false), svg);
}

TEST(FigureRewrite, ImageSidesAreBoundedAndNeverZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float extent, scale;
    std::uint32_t side;
  } cases[] = {{520, 2, 1040}, {340, 2, 680}, {0.2f, 1, 1}, {0, 2, 1},     {-5, 2, 1},
               {5000, 2, 4096}, {nan, 2, 1}, {1e30f, 1, 4096}, {520.1f, 1, 521}};
  for (const auto& c : cases) EXPECT_EQ(orvane::raster_side(c.extent, c.scale), c.side) << c.extent;
}

TEST(FigureRewrite, PremultipliedPixelsBecomeStraightRgba) {
  // Each source pixel is B, G, R, A; rows carry 4 bytes of padding.
  const std::uint8_t src[] = {
      128, 128, 128, 128, /**/ 10, 20, 30, 255, /**/ 0, 0, 0, 0, /**/ 0, 0, 0, 0,
      0,   64,  128, 128, /**/ 9, 9, 200, 100,  /**/ 7, 7, 7, 0, /**/ 0, 0, 0, 0,
  };
  std::uint8_t dst[2 * 3 * 4] = {};
  orvane::unpremultiply_bgra(src, 16, 3, 2, dst);
  const std::uint8_t expected[] = {
      255, 255, 255, 128, /**/ 30, 20, 10, 255, /**/ 0, 0, 0, 0,
      255, 128, 0,   128, /**/ 255, 23, 23, 100, /**/ 0, 0, 0, 0,
  };
  for (std::size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(int(dst[i]), int(expected[i])) << "byte " << i;
}

}  // namespace
