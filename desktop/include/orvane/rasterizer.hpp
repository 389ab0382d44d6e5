// The figure rasterizer: a figure's SVG document drawn into straight-alpha RGBA pixels for
// the current theme, with text set only in the built-in figure fonts.
// Implemented in src/raster/ (rasterizer.cpp, svg_rewrite.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct RasterImage {
  // width × height × 4 bytes, rows top to bottom, each pixel R, G, B, A with straight
  // (not premultiplied) alpha; a fully transparent pixel is 0, 0, 0, 0.
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;   // 1 to 4096
  std::uint32_t height = 0;  // 1 to 4096
};

// Nothing for an empty text, a text that is not well-formed XML or a document the
// renderer refuses. Safe to call from several threads at once.
std::optional<RasterImage> rasterize_figure(std::string_view svg, bool dark, float scale);

// ---- The rewrite applied before rendering (exposed for tests) ----------------------

// Numbers beyond ±100000 in one attribute value are limited to that range; an infinite
// one becomes 0; everything else is copied as written.
std::string clamp_attribute_numbers(std::string_view value);
// Two decimals, then trailing zeros and a trailing point removed: 4520, 12.5, -0.3.
std::string format_coordinate(double v);
// A straight-line path (M and L only) reaching beyond ±3000 is clipped to the box
// x -4000..4520, y -4000..4340; any other path goes through clamp_attribute_numbers.
std::string clip_path_data(std::string_view value);
// The whole pre-render rewrite: bounded geometric attributes, clipped paths and, in the
// dark theme, the three figure greys lightened.
std::string rewrite_figure_svg(std::string_view svg, bool dark);

// The size of an image side: ceil(extent × scale) in single precision, saturated to
// u32, then 0 becomes 1 and anything above 4096 becomes 4096.
std::uint32_t raster_side(float extent, float scale);

// Premultiplied BGRA rows (the renderer's native pixels on a little-endian machine) to
// straight RGBA, packed without padding. src and dst may be the same buffer when
// src_stride is width × 4.
void unpremultiply_bgra(const std::uint8_t* src, std::size_t src_stride, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* dst);

// ---- The figure font database ------------------------------------------------------

// "family/style" of every font the figure renderer can use, in load order.
std::vector<std::string> figure_font_faces();
// The family of the font that a CSS font-family list resolves to in the figure renderer.
std::string figure_font_match(std::string_view family_list);

}  // namespace orvane
