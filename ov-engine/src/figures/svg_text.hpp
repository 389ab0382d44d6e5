// Private: how figure documents write numbers and a few shared element pieces. Every
// number goes through std::to_chars, which is exact and ignores the C locale.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ov::svg {

// The canvas, and the margin every text keeps from its edges.
inline constexpr double kCanvasWidth = 520;
inline constexpr double kCanvasHeight = 340;
inline constexpr double kCanvasMargin = 4;

// Plot area of every chart, in user units of the 520 x 340 canvas.
inline constexpr double kPlotLeft = 96;
inline constexpr double kPlotRight = 504;
inline constexpr double kPlotTop = 44;
inline constexpr double kPlotBottom = 278;
inline constexpr double kPlotWidth = 408;
inline constexpr double kPlotHeight = 234;

// "{:.1}": exactly one decimal (96 -> "96.0", -0.04 -> "-0.0").
void append_fixed(std::string& out, double x, int decimals = 1);
std::string fixed(double x, int decimals = 1);
// "{}" of a float: the shortest decimal that reads back, never an exponent, no
// fraction for whole numbers (44.0 -> "44", 9.6 -> "9.6").
void append_shortest(std::string& out, double x);
std::string shortest(double x);

// Pieces of one element appended in order without temporaries: texts as they are,
// Fixed numbers with their decimals, Shortest numbers in shortest form.
struct Fixed {
  double value;
  int decimals = 1;
};
struct Shortest {
  double value;
};
inline void put(std::string& out, std::string_view text) { out.append(text); }
inline void put(std::string& out, const char* text) { out.append(text); }
inline void put(std::string& out, const std::string& text) { out.append(text); }
inline void put(std::string& out, Fixed f) { append_fixed(out, f.value, f.decimals); }
inline void put(std::string& out, Shortest s) { append_shortest(out, s.value); }
template <class... Pieces>
void emit(std::string& out, const Pieces&... pieces) {
  (put(out, pieces), ...);
}

// A document never holds "inf" or "nan": an element with such a number is left out.
inline bool all_finite(std::initializer_list<double> xs) {
  for (double x : xs)
    if (!std::isfinite(x)) return false;
  return true;
}

// A number at `digits` significant digits, escaped for the document.
std::string sig_text(double x, int digits);

// The clip group that keeps lines and dots inside the plot area.
void open_plot_clip(std::string& out);
// The group of a chart's gridlines: drawn through the document's mask "CLIPID-g", which
// leaves out the clear ground of every text of the drawing.
void open_gridlines(std::string& out);

// Class names of series i (cycling through four).
const char* line_class(std::size_t i);
const char* dot_class(std::size_t i);
const char* bar_class(std::size_t i);
const char* band_class(std::size_t i);
// The legend swatch of band i: its fill, edged in its full colour.
const char* band_swatch_class(std::size_t i);

}  // namespace ov::svg
