// The smaller levels the window draws a figure's image from when it shows it smaller than
// drawn: each level half the one before, every pixel the average of the pixels it covers.
// The average is taken over colour times coverage, so that a glyph's edge next to
// transparent pixels keeps its colour and only grows fainter.
#include <algorithm>
#include <cstddef>
#include <utility>

#include "orvane/rasterizer.hpp"

namespace orvane {
namespace {

// The source pixels that level pixel i covers along a side of n pixels halved to m: two,
// and three for the last when n is odd, so that no source row or column is left out.
std::pair<std::uint32_t, std::uint32_t> covered(std::uint32_t i, std::uint32_t n, std::uint32_t m) {
  const std::uint32_t first = std::min(2 * i, n - 1);
  const std::uint32_t last = i + 1 == m ? n - 1 : std::min(2 * i + 1, n - 1);
  return {first, last};
}

}  // namespace

RasterImage half_size(const RasterImage& image) {
  RasterImage out;
  out.width = std::max<std::uint32_t>(image.width / 2, 1);
  out.height = std::max<std::uint32_t>(image.height / 2, 1);
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) return out;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const auto [top, bottom] = covered(y, image.height, out.height);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const auto [left, right] = covered(x, image.width, out.width);
      double r = 0, g = 0, b = 0, a = 0;
      for (std::uint32_t sy = top; sy <= bottom; ++sy)
        for (std::uint32_t sx = left; sx <= right; ++sx) {
          const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
          r += p[0] * p[3], g += p[1] * p[3], b += p[2] * p[3], a += p[3];
        }
      std::uint8_t* q = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 4];
      const double count = static_cast<double>((bottom - top + 1) * (right - left + 1));
      const auto alpha = static_cast<std::uint8_t>(std::min(a / count + 0.5, 255.0));
      if (alpha == 0) continue;  // fully transparent: 0, 0, 0, 0
      q[0] = static_cast<std::uint8_t>(std::min(r / a + 0.5, 255.0));
      q[1] = static_cast<std::uint8_t>(std::min(g / a + 0.5, 255.0));
      q[2] = static_cast<std::uint8_t>(std::min(b / a + 0.5, 255.0));
      q[3] = alpha;
    }
  }
  return out;
}

}  // namespace orvane
