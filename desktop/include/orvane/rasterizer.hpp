// The figure rasterizer: a figure's SVG document drawn into straight-alpha RGBA pixels for
// the current theme, with text set only in the built-in figure fonts.
// Implemented in src/raster/ (rasterizer.cpp, svg_rewrite.cpp, figure_colours.cpp,
// smaller_levels.cpp).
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

// The next smaller level of an image, for drawing it smaller than it was drawn: each side
// halved (rounded down, at least 1 pixel), each pixel the average of the two by two pixels
// it covers (two by three or three by three along an odd side's last row or column),
// weighted by their coverage so that colours keep their hue beside transparent pixels.
// Straight alpha like its source; an image whose pixels do not match its size gives a
// transparent one. Implemented in smaller_levels.cpp.
RasterImage half_size(const RasterImage& image);

// ---- The rewrite applied before rendering (exposed for tests) ----------------------

// Numbers beyond ±100000 in one attribute value are limited to that range; an infinite
// one becomes 0; everything else is copied as written.
std::string clamp_attribute_numbers(std::string_view value);
// Two decimals, then trailing zeros and a trailing point removed: 4520, 12.5, -0.3.
std::string format_coordinate(double v);
// A straight-line path (M and L only) reaching beyond ±3000 is clipped to the box
// x -4000..4520, y -4000..4340; any other path goes through clamp_attribute_numbers.
std::string clip_path_data(std::string_view value);
// The whole pre-render rewrite: bounded geometric attributes, clipped paths, in the dark
// theme the three figure greys lightened, and the ink of every shaded cell's value.
std::string rewrite_figure_svg(std::string_view svg, bool dark);

// ---- Colours per theme (figure_colours.cpp) -----------------------------------------

struct FigureColour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const FigureColour&, const FigureColour&) = default;
};
// The colour a figure is shown on in each theme (the page's card): a figure's image is
// transparent wherever it draws nothing.
FigureColour figure_canvas(bool dark);
// The contrast ratio of two opaque colours, from 1 to 21, by their relative luminance.
double contrast_ratio(FigureColour a, FigureColour b);
// A fill of this colour at this opacity (limited to 0..1) as it shows over the canvas.
FigureColour blended_fill(FigureColour colour, double opacity, bool dark);
// The ink of a value printed on this fill: black or white, whichever stands out more.
FigureColour cell_value_ink(FigureColour fill);
// The dark theme's inks: the greys #777381, #5d5b66 and #8a8794 and the text green
// #0f6949 (written only in this form) become #b4b1bf, #b9b6c4, #a19eac and #1cc286.
void lighten_inks(std::string& svg);
// Every value printed in a shaded cell (a "ovp-ht" text right after its "ovp-hp" or
// "ovp-hn" rectangle) gets the ink of its cell as drawn in this theme, written as its
// style; other texts are left as they are.
void ink_cell_values(std::string& svg, bool dark);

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
