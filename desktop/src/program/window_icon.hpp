// The window icon: a 256 × 256 RGBA PNG stored in the program, and its pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

// The PNG file as stored in the program.
std::span<const std::uint8_t> window_icon_png();

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 8 bits per channel, straight alpha, rows top down
};

// A PNG decoded into RGBA pixels; nothing when it does not decode.
std::optional<IconPixels> decode_png_rgba(std::span<const std::uint8_t> png);

}  // namespace orvane
