// Where the worked examples' figures put their legends and labels: a sweep's band legend
// covers none of the chart's lines, no label of a vector in the plane stands on another,
// and every text breaks between phrases, never inside an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <sstream>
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

// An element's start tag and the text that follows it up to the next tag.
struct Element {
  std::string tag;
  std::string text;
};

// The elements of a document whose start tag begins with `start`.
std::vector<Element> elements(const std::string& svg, const std::string& start) {
  std::vector<Element> out;
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t end = svg.find('>', at) + 1;
    out.push_back({svg.substr(at, end - at), svg.substr(end, svg.find('<', end) - end)});
  }
  return out;
}

std::string attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  return tag.substr(at + key.size(), tag.find('"', at + key.size()) - at - key.size());
}

// The polylines of the chart's series: "M96.0,278.0 L177.6,201.3 ..." (an "M" starts a
// new line).
std::vector<std::vector<Point>> series_lines(const std::string& svg) {
  std::vector<std::vector<Point>> lines;
  for (const Element& path : elements(svg, "<path class=\"ovp-c")) {
    std::istringstream steps(attribute(path.tag, "d"));
    std::string step;
    while (steps >> step) {
      if (step[0] == 'M') lines.emplace_back();
      const std::size_t comma = step.find(',');
      lines.back().push_back({std::stod(step.substr(1, comma - 1)), std::stod(step.substr(comma + 1))});
    }
  }
  return lines;
}

// The band legend's rows, swatch to the end of the label, from the first row's swatch to
// the last row's baseline.
std::optional<Box> band_legend(const std::string& svg) {
  std::optional<Box> box;
  const std::vector<Element> rows = elements(svg, "<rect class=\"ovp-w");  // the bands' swatches
  const std::vector<Element> labels = elements(svg, "<text class=\"ovp-lt\"");
  for (const Element& swatch : rows) {
    // The swatch's label is the text right after it.
    const std::size_t after = svg.find(swatch.tag) + swatch.tag.size();
    const auto label = std::find_if(labels.begin(), labels.end(), [&](const Element& l) {
      return svg.compare(after, l.tag.size(), l.tag) == 0;
    });
    if (label == labels.end()) continue;
    const double right =
        std::stod(attribute(label->tag, "x")) + ov::figure_text_width(label->text, ov::kLegendTextStyle);
    const Box b{std::stod(attribute(swatch.tag, "x")), std::stod(attribute(swatch.tag, "y")), right,
                std::stod(attribute(label->tag, "y")) + 3};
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
  std::size_t figures = 0;
  for (const test::WorkedExample& e : test::worked_examples()) {
    for (const ov::Figure& figure : test::still_clock_figures(e)) {
      if (figure.title != "The vectors in the plane") continue;
      ++figures;
      std::vector<Box> boxes;
      for (const Element& label : elements(figure.svg, "<text class=\"ovp-bt\"")) {
        const std::string& text = label.text;
        const double x = std::stod(attribute(label.tag, "x")), y = std::stod(attribute(label.tag, "y"));
        const double width = ov::figure_text_width(text, ov::kBoldLabelStyle);
        const double left = attribute(label.tag, "text-anchor") == "end" ? x - width : x;
        const Box b{left, y - 10, left + width, y + 3};  // caps and digits above, parentheses below
        for (const Box& other : boxes)
          EXPECT_FALSE(b.left < other.right && other.left < b.right && b.top < other.bottom && other.top < b.bottom)
              << figure.slug << ": " << text;
        boxes.push_back(b);
      }
    }
  }
  EXPECT_GE(figures, 10u);
}

// Every text a figure draws is set on lines that part between phrases, never inside an
// expression: no line ends or begins with a sign between operands, ends in the cross of
// "u x v" or leaves a bar of "|u x v|" open, so that no line reads as an expression it is
// not part of ("v = 4e-320" beside v = [3e-320, 1e-320], "v = -0.01" under "Entry 1 of
// the vector u x", "v|" under "parallelogram area |u x").
TEST(FigureLayoutModel, DrawnTextsKeepExpressionsWhole) {
  std::vector<test::WorkedExample> requests = test::worked_examples();
  const auto add = [&](const char* key, const char* u, const char* v) {
    requests.push_back({key, {{"u", ov::InputValue::text(u)}, {"v", ov::InputValue::text(v)}}});
  };
  add("vector_addition", "1e-320, 2e-320", "3e-320, 1e-320");
  add("vector_addition", "5e-324, 5e-324", "3e-320, 1e-320");
  add("cross_product", "0.1, 0.2, 0.3", "0.4, 0.5, 0.7");     // the marker's note
  add("parallelogram_area", "1e-200, 0", "0, 1e-200");        // the names under the bars
  const auto is_sign = [](const std::string& token) {
    return token == "+" || token == "-" || token == "/" || token == "*" || token == "=";
  };
  const auto words_of = [](const std::string& text) {
    std::istringstream words(text);
    return std::vector<std::string>{std::istream_iterator<std::string>(words), {}};
  };
  std::size_t lines = 0;
  for (const test::WorkedExample& e : requests) {
    for (const ov::Figure& figure : test::still_clock_figures(e)) {
      const std::vector<Element> texts = elements(figure.svg, "<text ");
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& line = texts[i].text;
        const std::vector<std::string> tokens = words_of(line);
        if (tokens.empty()) continue;
        ++lines;
        const std::size_t n = tokens.size();
        EXPECT_FALSE(n >= 2 && (is_sign(tokens.front()) || is_sign(tokens.back()))) << figure.slug << ": " << line;
        // "u x" above "v = -0.01": the next line of the same label, set at the same x,
        // goes on with the second operand.
        const bool next_line = i + 1 < texts.size() && attribute(texts[i + 1].tag, "x") == attribute(texts[i].tag, "x");
        const std::vector<std::string> next = next_line ? words_of(texts[i + 1].text) : std::vector<std::string>{};
        EXPECT_FALSE(n >= 2 && tokens[n - 1] == "x" && tokens[n - 2].size() == 1 && !next.empty() &&
                     next.front().size() == 1)
            << figure.slug << ": " << line << " / " << texts[i + 1].text;
        // Bars outside brackets come in pairs ("|u x v|"; "[A | b]" holds one).
        int depth = 0, bars = 0;
        for (const char c : line) {
          depth += (c == '[' || c == '(') - (c == ']' || c == ')');
          bars += c == '|' && depth == 0;
        }
        EXPECT_EQ(bars % 2, 0) << figure.slug << ": " << line;
      }
    }
  }
  EXPECT_GE(lines, 1000u);
}

}  // namespace
}  // namespace la
