// The icon file is pulled into the binary by the assembler, as the fonts are.
// ORVANE_ICON_FILE is set by CMake to the PNG's path.
#include "window_icon.hpp"

#include <stb_image.h>

#include <limits>

#define ORVANE_ICON_STR2(x) #x
#define ORVANE_ICON_STR(x) ORVANE_ICON_STR2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    ".globl orvane_window_icon_start\norvane_window_icon_start:\n"
    ".incbin \"" ORVANE_ICON_STR(ORVANE_ICON_FILE) "\"\n"
    ".globl orvane_window_icon_end\norvane_window_icon_end:\n"
    ".previous\n");
extern "C" const std::uint8_t orvane_window_icon_start[];
extern "C" const std::uint8_t orvane_window_icon_end[];

namespace orvane {

std::span<const std::uint8_t> window_icon_png() {
  return {orvane_window_icon_start, static_cast<std::size_t>(orvane_window_icon_end - orvane_window_icon_start)};
}

std::optional<IconPixels> decode_png_rgba(std::span<const std::uint8_t> png) {
  if (png.empty() || png.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  IconPixels icon;
  icon.width = width;
  icon.height = height;
  icon.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return icon;
}

}  // namespace orvane
