// A table of numbers as square cells shaded by sign, with an opacity that grows with
// each entry's size against the table's largest; small tables print their values.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "svg_text.hpp"
#include "ov/figures.hpp"

namespace ov {
namespace {

// The values a small table prints, row by row. A value wider than its cell ("-1.7e+308"
// in a cell of 70) would run into the next one's: all are then set smaller (`size`, the
// one they share), down to 8, until the widest keeps a unit from its cell's sides. Kept
// out of line: inlined, it costs the cell loop of every table, large ones that print no
// value included, 2 % more instructions.
[[gnu::noinline]] std::vector<std::string> printed_values(std::span<const std::vector<double>> rows, double cell,
                                                          double& size) {
  std::vector<std::string> texts;
  double widest = 0;
  for (const auto& row : rows)
    for (double v : row) {
      if (!std::isfinite(v)) continue;
      texts.push_back(svg::sig_text(v, 3));
      widest = std::max(widest, figure_text_width(texts.back(), FigureTextStyle{FigureFace::Mono, size}));
    }
  // One decimal, rounded down; a monospace line's width is proportional to its size.
  if (widest > cell - 1) size = std::max(std::floor(size * (cell - 3) / widest * 10) / 10, 8.0);
  return texts;
}

}  // namespace

std::string draw_matrix_cells(std::span<const std::vector<double>> rows, std::span<const std::string> row_labels,
                              std::span<const std::string> column_labels, std::string_view title) {
  std::string svg;
  std::size_t cells = 0;
  for (const auto& row : rows) cells += row.size();
  svg.reserve(cells * 200 + 1024);  // one growth instead of many copies of a large body
  chart_title(svg, title);
  if (rows.empty() || rows.front().empty()) return svg;
  const double c = static_cast<double>(rows.front().size());
  const double r = static_cast<double>(rows.size());
  const double s = std::min({394 / c, 254 / r, 70.0});
  const double x0 = (394 - s * c) * 0.5 + 110;
  double largest = 0;
  for (const auto& row : rows)
    for (double v : row)
      if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  double fv = std::clamp(0.32 * s, 8.0, 14.0);
  const double fl = std::clamp(0.6 * s, 8.0, 12.0);
  const bool print_values = r * c <= 144;
  std::vector<std::string> value_texts;
  if (print_values) value_texts = printed_values(rows, s, fv);
  const std::string fv_text = svg::shortest(fv);
  const std::string fl_text = svg::shortest(fl);
  const std::string w_text = svg::fixed(s - 1);
  const std::string s_text = svg::fixed(s);

  using svg::emit;
  using svg::Fixed;
  std::size_t printed = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = static_cast<double>(i) * s + 52;
    for (std::size_t j = 0; j < rows[i].size(); ++j) {
      const double x = static_cast<double>(j) * s + x0;
      const double v = rows[i][j];
      if (!std::isfinite(v)) {
        emit(svg, "<rect class=\"ovp-f\" x=\"", Fixed{x}, "\" y=\"", Fixed{y}, "\" width=\"", s_text, "\" height=\"",
             s_text, "\"/>");
        continue;
      }
      const double opacity = largest > 0 ? std::fabs(v) * 0.78 / largest + 0.12 : 0.12;
      emit(svg, "<rect class=\"", v < 0 ? "ovp-hn" : "ovp-hp", "\" x=\"", Fixed{x}, "\" y=\"", Fixed{y},
           "\" width=\"", w_text, "\" height=\"", w_text, "\" fill-opacity=\"", Fixed{opacity, 2}, "\"/>");
      if (print_values) {
        emit(svg, "<text class=\"ovp-ht\" x=\"", Fixed{x + s / 2}, "\" y=\"", Fixed{y + s / 2 + 0.35 * fv},
             "\" text-anchor=\"middle\" font-size=\"", fv_text, "\">", value_texts[printed++], "</text>");
      }
    }
  }
  const std::size_t row_stride = std::max<std::size_t>((rows.size() + 15) / 16, 1);
  for (std::size_t i = 0; i < row_labels.size(); i += row_stride) {
    svg += "<text class=\"ovp-lt\" x=\"" + svg::fixed(x0 - 5) + "\" y=\"" +
           svg::fixed((static_cast<double>(i) + 0.5) * s + 56) + "\" text-anchor=\"end\" font-size=\"" + fl_text +
           "\">" + xml_escape(cut_label(row_labels[i], 10)) + "</text>";
  }
  const std::size_t k = std::max<std::size_t>((rows.front().size() + 15) / 16, 1);
  double room = std::floor(s * static_cast<double>(k) / 7.5);
  if (room < 3) room = 2;
  const std::size_t label_len = static_cast<std::size_t>(std::min(room, 8.0));
  for (std::size_t j = 0; j < column_labels.size(); j += k) {
    svg += "<text class=\"ovp-lt\" x=\"" + svg::fixed((static_cast<double>(j) + 0.5) * s + x0) + "\" y=\"" +
           svg::fixed(s * r + 67) + "\" text-anchor=\"middle\" font-size=\"" + fl_text + "\">" +
           xml_escape(shorten_label(column_labels[j], label_len)) + "</text>";
  }
  return svg;
}

}  // namespace ov
