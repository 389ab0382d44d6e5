// The two bodies of a truth-table figure: a table with one row per assignment for up to
// four variables, and a Karnaugh map for five or six, whose rows and columns run in
// Gray-code order so that neighbouring cells differ in one variable.
#include <algorithm>
#include <cmath>

#include "svg_text.hpp"
#include "ov/figures_general.hpp"

namespace ov {
namespace {

// More variables than this would make a table or map of no use to anyone (and 2^n
// elements); the figure that calls these never passes more than six.
constexpr std::size_t kMaxVariables = 8;

// A present cell: its box, shaded by whether the value is zero, and the value.
void value_cell(std::string& svg, double v, double x, double y, double w, double h, double tx, double ty,
                const std::string& font) {
  using svg::emit;
  using svg::Fixed;
  // The test is exact: 0 and -0 take ovp-b4, while a tiny value such as 1e-9 or a negative one
  // takes ovp-b like 1 does.
  emit(svg, "<rect class=\"", v == 0 ? "ovp-b4" : "ovp-b", "\" x=\"", Fixed{x}, "\" y=\"", Fixed{y}, "\" width=\"",
       Fixed{w}, "\" height=\"", Fixed{h}, "\"/><text class=\"ovp-bt\" x=\"", Fixed{tx}, "\" y=\"", Fixed{ty},
       "\" text-anchor=\"middle\" font-size=\"", font, "\">", svg::sig_text(v, 4), "</text>");
}

// Callers append the ring after the cell it surrounds, because SVG paints later elements over
// earlier ones.
void ring_box(std::string& svg, double x, double y, double w, double h) {
  using svg::Fixed;
  svg::emit(svg, "<rect class=\"ovp-k\" x=\"", Fixed{x}, "\" y=\"", Fixed{y}, "\" width=\"", Fixed{w},
            "\" height=\"", Fixed{h}, "\"/>");
}

// The separator goes in only once something has been written, so no space leads or trails; an
// empty span gives an empty string.
std::string joined_by_spaces(std::span<const std::string> names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

}  // namespace

// Writes the lowest `width` bits of `code`, most significant first, and does no Gray conversion
// itself: callers pass i ^ (i >> 1). Code 6 at width 3 gives "110"; width 0 gives an empty label.
std::string gray_label(std::uint64_t code, unsigned width) {
  std::string out;
  out.reserve(width);
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = width - 1 - i;
    // Shifting a 64-bit value by 64 or more is undefined, so places beyond bit 63 are written as 0
    // without shifting.
    out += shift < 64 && ((code >> shift) & 1) != 0 ? '1' : '0';
  }
  return out;
}

// Row r stands for the assignment whose bits spell r, the first variable being the most
// significant, and values[r] of each column belongs to it. Callers must number `ring_row` the same
// way; a number past the last row rings nothing.
std::string draw_truth_table_grid(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                                  bool ring, std::uint64_t ring_row, std::string_view title) {
  using svg::emit;
  using svg::Fixed;
  std::string svg;
  chart_title(svg, title);
  const std::size_t n = variables.size();
  // Checked before the shift below, so an oversized request costs nothing and returns the title
  // alone.
  if (n > kMaxVariables) return svg;
  const std::size_t m = std::size_t{1} << n;
  const std::size_t k = n + columns.size();
  // k divides the width below, so a table with neither variables nor columns stops here.
  if (k == 0) return svg;
  svg.reserve(svg.size() + m * (n * 110 + columns.size() * 230) + k * 120 + 256);

  // The header takes one of the m + 1 equal rows. Four variables give 300 / 17, about 17.6 units a
  // row; three would give 33.3 and are held at 24, so that table is 216 high and starts at 42 + 34
  // = 76.
  const double h = std::min(300.0 / static_cast<double>(m + 1), 24.0);
  const double table_h = h * static_cast<double>(m + 1);
  const double top = (300 - table_h) * 0.5 + 34;
  // Five columns would be 88 wide and are held at 72, which makes a table 360 wide starting at x =
  // 80; eight columns get 55 each and start at 40.
  const double c = std::min(440.0 / static_cast<double>(k), 72.0);
  const double table_w = c * static_cast<double>(k);
  const double left = (520 - table_w) * 0.5;
  const double sep = static_cast<double>(n) * c + left;
  const std::string font = svg::shortest(std::min(14.0, std::max(8.0, 0.72 * h)));
  // Allows about 6.8 units a character: a 72-wide column keeps 10, a 55-wide one 8. However narrow
  // the column, the limit stays at 3 or more.
  std::size_t limit = static_cast<std::size_t>(c / 6.8);
  if (limit < 4) limit = 3;
  const double baseline = 0.72 * h;

  for (std::size_t j = 0; j < k; ++j) {
    const std::string& name = j < n ? variables[j] : columns[j - n].name;
    emit(svg, "<text class=\"ovp-bt\" x=\"", Fixed{(static_cast<double>(j) + 0.5) * c + left}, "\" y=\"",
         Fixed{top + baseline}, "\" text-anchor=\"middle\" font-size=\"", font, "\">",
         xml_escape(truncate_label(name, limit)), "</text>");
  }
  emit(svg, "<line class=\"ovp-g\" x1=\"", Fixed{sep}, "\" y1=\"", Fixed{top}, "\" x2=\"", Fixed{sep}, "\" y2=\"",
       Fixed{top + table_h}, "\"/><line class=\"ovp-g\" x1=\"", Fixed{left}, "\" y1=\"", Fixed{top + h},
       "\" x2=\"", Fixed{left + table_w}, "\" y2=\"", Fixed{top + h}, "\"/>");

  for (std::size_t r = 0; r < m; ++r) {
    const double y0 = static_cast<double>(r + 1) * h + top;
    const double ty = y0 + baseline;
    for (std::size_t i = 0; i < n; ++i) {
      // This bit order must match row_bit in truth_table.cpp, which fills the values: row 5 of
      // three variables reads 1, 0, 1.
      const bool bit = ((r >> (n - 1 - i)) & 1) != 0;
      emit(svg, "<text class=\"ovp-t\" x=\"", Fixed{(static_cast<double>(i) + 0.5) * c + left}, "\" y=\"", Fixed{ty},
           "\" text-anchor=\"middle\" font-size=\"", font, "\">", bit ? "1" : "0", "</text>");
    }
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const double x0 = static_cast<double>(j) * c + sep;
      const double tx = x0 + c * 0.5;
      const auto& values = columns[j].values;
      // A column may be shorter than the table or hold gaps; both show a dash, so that a missing
      // value isn't taken for 0.
      if (r < values.size() && values[r]) {
        value_cell(svg, *values[r], x0 + 3, y0 + 1, c - 6, h - 2, tx, ty, font);
      } else {
        emit(svg, "<text class=\"ovp-t\" x=\"", Fixed{tx}, "\" y=\"", Fixed{ty},
             "\" text-anchor=\"middle\" font-size=\"", font, "\">-</text>");
      }
    }
    if (ring && r == ring_row) ring_box(svg, left - 2, y0, table_w + 4, h);
  }
  return svg;
}

// `values` and `ring_index` use the plain binary numbering of the table's rows, not positions on
// the map; the loops below translate between the two. The first n / 2 variables choose the map's
// row and the others its column.
std::string draw_karnaugh_grid(std::span<const std::string> variables,
                               std::span<const std::optional<double>> values, bool ring, std::uint64_t ring_index,
                               std::string_view title) {
  using svg::emit;
  using svg::Fixed;
  std::string svg;
  chart_title(svg, title);
  const std::size_t n = variables.size();
  if (n > kMaxVariables) return svg;
  // With an odd count the columns get the extra variable: five make 4 rows by 8 columns, six make
  // 8 by 8.
  const std::size_t r = n / 2;
  const std::size_t q = n - r;
  const std::size_t rows = std::size_t{1} << r;
  const std::size_t cols = std::size_t{1} << q;
  svg.reserve(svg.size() + rows * cols * 240 + 512);

  // Cells stay square, so the tightest limit decides: five variables give min(47.5, 60, 48) =
  // 47.5, six give min(47.5, 30, 48) = 30.
  const double s = std::min({380.0 / static_cast<double>(cols), 240.0 / static_cast<double>(rows), 48.0});
  const double f = std::min(14.0, std::max(8.0, 0.4 * s));
  const std::string font = svg::shortest(f);
  // Centres the map in the 380 units right of x = 120: six variables take 240, so it starts at
  // 190.
  const double u = (380 - static_cast<double>(cols) * s) * 0.5 + 120;
  const double x_mid = u + static_cast<double>(cols) * s * 0.5;

  emit(svg, "<text class=\"ovp-l\" x=\"", Fixed{x_mid}, "\" y=\"48\" text-anchor=\"middle\">",
       xml_escape(joined_by_spaces(variables.subspan(r))), "</text><text class=\"ovp-l\" x=\"", Fixed{u - 40}, "\" y=\"",
       Fixed{68}, "\" text-anchor=\"end\">", xml_escape(joined_by_spaces(variables.first(r))), "</text>");
  for (std::size_t j = 0; j < cols; ++j) {
    emit(svg, "<text class=\"ovp-lt\" x=\"", Fixed{(static_cast<double>(j) + 0.5) * s + u}, "\" y=\"", Fixed{68},
         "\" text-anchor=\"middle\">", gray_label(j ^ (j >> 1), static_cast<unsigned>(q)), "</text>");
  }
  for (std::size_t i = 0; i < rows; ++i) {
    // Gray code of the row: 0, 1, 2, 3 become 0, 1, 3, 2, so consecutive rows differ in one bit.
    const std::size_t gi = i ^ (i >> 1);
    const double y0 = static_cast<double>(i) * s + 74;
    emit(svg, "<text class=\"ovp-lt\" x=\"", Fixed{u - 6}, "\" y=\"", Fixed{y0 + s * 0.5 + 4},
         "\" text-anchor=\"end\">", gray_label(gi, static_cast<unsigned>(r)), "</text>");
    for (std::size_t j = 0; j < cols; ++j) {
      // Puts the row's bits above the q column bits. With five variables, the cell at i = 2, j = 2
      // has Gray codes 3 and 3, hence index (3 << 3) | 3 = 27.
      const std::size_t index = (gi << q) | (j ^ (j >> 1));
      const double x1 = static_cast<double>(j) * s + u;
      if (index < values.size() && values[index]) {
        // The box is 2 units smaller than its cell, which leaves a gap between neighbours; the
        // text's x is moved back by 1 to stay centred on the box.
        value_cell(svg, *values[index], x1, y0, s - 2, s - 2, x1 + s * 0.5 - 1, y0 + s * 0.5 + 0.35 * f, font);
      } else {
        emit(svg, "<rect class=\"ovp-f\" x=\"", Fixed{x1}, "\" y=\"", Fixed{y0}, "\" width=\"", Fixed{s - 2},
             "\" height=\"", Fixed{s - 2}, "\"/>");
      }
      // Compares the value's index, not the map position, and reaches 2 units beyond the box on
      // every side, just filling the gap.
      if (ring && index == ring_index) ring_box(svg, x1 - 2, y0 - 2, s + 2, s + 2);
    }
  }
  return svg;
}

}  // namespace ov
