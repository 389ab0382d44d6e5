// Where the worked examples' figures put their legends and labels: a sweep's band legend
// covers none of the chart's lines, and no label of a vector in the plane stands on
// another.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "la_worked_examples.hpp"
#include "ov/figures.hpp"

namespace la {
namespace {

struct Box {
  double left, top, right, bottom;
  bool holds(double x, double y) const { return left < x && x < right && top < y && y < bottom; }
};

struct Point {
  double x, y;
};

// The polylines of the chart's series: "M96.0,278.0 L177.6,201.3 ..." (a new "M" starts
// a new line).
std::vector<std::vector<Point>> series_lines(const std::string& svg) {
  std::vector<std::vector<Point>> lines;
  static const std::regex path(R"re(<path class="ovp-c\d?" d="([^"]*)")re");
  static const std::regex step(R"(([ML])(-?[\d.]+),(-?[\d.]+))");
  for (std::sregex_iterator p(svg.begin(), svg.end(), path), end; p != end; ++p) {
    const std::string d = (*p)[1];
    for (std::sregex_iterator s(d.begin(), d.end(), step); s != end; ++s) {
      if ((*s)[1] == "M") lines.emplace_back();
      lines.back().push_back({std::stod((*s)[2]), std::stod((*s)[3])});
    }
  }
  return lines;
}

// The band legend's rows, swatch to the end of the label, from the first row's swatch to
// the last row's baseline.
std::optional<Box> band_legend(const std::string& svg) {
  static const std::regex row(
      R"re(<rect class="ovp-s\d?" x="([\d.]+)" y="([\d.]+)" width="12" height="10"/>)re"
      R"re(<text class="ovp-lt" x="([\d.]+)" y="([\d.]+)">([^<]*)</text>)re");
  std::optional<Box> box;
  for (std::sregex_iterator r(svg.begin(), svg.end(), row), end; r != end; ++r) {
    const double right = std::stod((*r)[3]) + ov::figure_text_width((*r)[5].str(), ov::kLegendTextStyle);
    const Box b{std::stod((*r)[1]), std::stod((*r)[2]), right, std::stod((*r)[4]) + 3};
    box = box ? Box{std::min(box->left, b.left), std::min(box->top, b.top), std::max(box->right, b.right),
                    std::max(box->bottom, b.bottom)}
              : b;
  }
  return box;
}

TEST(FigureLayoutModel, BandLegendsCoverNoLine) {
  std::size_t legends = 0;
  for (const test::WorkedExample& e : test::worked_examples()) {
    for (const ov::Figure& figure : test::still_clock_figures(e)) {
      const std::optional<Box> legend = band_legend(figure.svg);
      if (!legend) continue;
      ++legends;
      // Every half unit along every line lies outside the legend.
      for (const std::vector<Point>& line : series_lines(figure.svg)) {
        for (std::size_t i = 1; i < line.size(); ++i) {
          const Point a = line[i - 1], b = line[i];
          const int steps = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 2)) + 1;
          for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            ASSERT_FALSE(legend->holds(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y))) << figure.slug;
          }
        }
      }
    }
  }
  EXPECT_GE(legends, 4u);  // the sweeps of positive_definiteness and linear_independence
}

TEST(FigureLayoutModel, VectorLabelsInThePlaneStandApart) {
  static const std::regex label(
      R"re(<text class="ovp-bt" x="([\d.]+)" y="([\d.]+)"( text-anchor="end")?>([^<]*)</text>)re");
  std::size_t figures = 0;
  for (const test::WorkedExample& e : test::worked_examples()) {
    for (const ov::Figure& figure : test::still_clock_figures(e)) {
      if (figure.title != "The vectors in the plane") continue;
      ++figures;
      std::vector<Box> boxes;
      for (std::sregex_iterator l(figure.svg.begin(), figure.svg.end(), label), end; l != end; ++l) {
        const double x = std::stod((*l)[1]), y = std::stod((*l)[2]);
        const double width = ov::figure_text_width((*l)[4].str(), ov::kBoldLabelStyle);
        const double left = (*l)[3].matched ? x - width : x;
        const Box b{left, y - 10, left + width, y + 3};  // caps and digits above, parentheses below
        for (const Box& other : boxes)
          EXPECT_FALSE(b.left < other.right && other.left < b.right && b.top < other.bottom && other.top < b.bottom)
              << figure.slug << ": " << (*l)[4];
        boxes.push_back(b);
      }
    }
  }
  EXPECT_GE(figures, 10u);
}

}  // namespace
}  // namespace la
