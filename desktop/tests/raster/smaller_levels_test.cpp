// The smaller levels a figure's texture is drawn from when the window shows it smaller.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "orvane/rasterizer.hpp"

namespace orvane {
namespace {

using Pixel = std::vector<std::uint8_t>;  // R, G, B, A

RasterImage image_of(std::uint32_t width, std::uint32_t height, const std::vector<Pixel>& pixels) {
  RasterImage image{{}, width, height};
  for (const Pixel& p : pixels) image.pixels.insert(image.pixels.end(), p.begin(), p.end());
  return image;
}

TEST(HalfSize, AveragesTheCoveredPixelsByTheirCoverage) {
  const Pixel clear{0, 0, 0, 0}, red{255, 0, 0, 255}, grey{128, 128, 128, 255}, faint_blue{0, 0, 200, 51};
  struct Case {
    const char* what;
    RasterImage source;
    RasterImage expected;
  } cases[] = {
      // A glyph's edge beside transparent pixels keeps its colour and grows fainter, rather
      // than darkening towards the transparent pixels' black.
      {"one red pixel of four", image_of(2, 2, {red, clear, clear, clear}), image_of(1, 1, {{255, 0, 0, 64}})},
      {"red beside a faint blue", image_of(2, 1, {red, faint_blue}), image_of(1, 1, {{213, 0, 33, 153}})},
      {"all transparent", image_of(2, 2, {clear, clear, clear, clear}), image_of(1, 1, {clear})},
      // An odd side's last pixel takes the last three, so no row or column is lost.
      {"three across", image_of(3, 1, {grey, grey, red}), image_of(1, 1, {{170, 85, 85, 255}})},
      {"five across", image_of(5, 1, {red, red, grey, grey, clear}), image_of(2, 1, {red, {128, 128, 128, 170}})},
      // A side of one pixel stays one pixel.
      {"one by two", image_of(1, 2, {grey, red}), image_of(1, 1, {{192, 64, 64, 255}})},
      {"one pixel", image_of(1, 1, {faint_blue}), image_of(1, 1, {faint_blue})},
      // Pixels that do not match the size give a transparent level of the halved size.
      {"short of pixels", RasterImage{{1, 2, 3}, 4, 2}, image_of(2, 1, {clear, clear})},
  };
  for (const Case& c : cases) {
    const RasterImage half = half_size(c.source);
    EXPECT_EQ(half.width, c.expected.width) << c.what;
    EXPECT_EQ(half.height, c.expected.height) << c.what;
    EXPECT_EQ(half.pixels, c.expected.pixels) << c.what;
  }
}

// A figure drawn at twice its size halves down to one pixel in eleven levels.
TEST(HalfSize, AFigureImageHalvesToOnePixel) {
  RasterImage level{std::vector<std::uint8_t>(1040 * 680 * 4, 255), 1040, 680};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sides;
  while (level.width > 1 || level.height > 1) {
    level = half_size(level);
    sides.emplace_back(level.width, level.height);
  }
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> halved = {
      {520, 340}, {260, 170}, {130, 85}, {65, 42}, {32, 21}, {16, 10}, {8, 5}, {4, 2}, {2, 1}, {1, 1}};
  EXPECT_EQ(sides, halved);
  EXPECT_EQ(level.pixels, (std::vector<std::uint8_t>{255, 255, 255, 255}));
}

}  // namespace
}  // namespace orvane
