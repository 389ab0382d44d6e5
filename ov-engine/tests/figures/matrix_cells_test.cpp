/*
 * Draws matrices as SVG grids of shaded cells and checks the resulting markup. The tests go
 * through one helper, which also checks that the fragment makes a sound document, and then search
 * the returned text for positions, classes and counts. Between them they cover exact layout, the
 * size at which printed values and labels are dropped, the shrinking of wide values, and entries
 * that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

std::string cells(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels = {},
                  const std::vector<std::string>& column_labels = {}) {
  std::string svg = draw_matrix_cells(rows, row_labels, column_labels, "A");
  // A failed EXPECT does not stop the helper, so the caller still gets the markup for its own
  // checks.
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

std::vector<std::vector<double>> square(std::size_t r, std::size_t c) {
  return std::vector<std::vector<double>>(r, std::vector<double>(c, 1.0));
}

// Cells repeat every 70 units and are drawn 69 wide, which leaves a gap of one. The shades fit
// 0.12 + 0.78 * |value| / largest: for -2 with a largest of 4 that is 0.12 + 0.39 = 0.51. The sign
// picks the class, and zero goes with the positives.
TEST(MatrixCells, GoldenTwoByTwo) {
  EXPECT_EQ(cells({{1, -2}, {0, 4}}, {"r1", "r2"}, {"c1", "c2"}),
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">A</text>"
            "<rect class=\"ovp-hp\" x=\"237.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.32\"/>"
            "<text class=\"ovp-ht\" x=\"272.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<rect class=\"ovp-hn\" x=\"307.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\"/>"
            "<text class=\"ovp-ht\" x=\"342.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">-2</text>"
            "<rect class=\"ovp-hp\" x=\"237.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.12\"/>"
            "<text class=\"ovp-ht\" x=\"272.0\" y=\"161.9\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<rect class=\"ovp-hp\" x=\"307.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"
            "<text class=\"ovp-ht\" x=\"342.0\" y=\"161.9\" text-anchor=\"middle\" font-size=\"14\">4</text>"
            "<text class=\"ovp-lt\" x=\"232.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">r1</text>"
            "<text class=\"ovp-lt\" x=\"232.0\" y=\"161.0\" text-anchor=\"end\" font-size=\"12\">r2</text>"
            "<text class=\"ovp-lt\" x=\"272.0\" y=\"207.0\" text-anchor=\"middle\" font-size=\"12\">c1</text>"
            "<text class=\"ovp-lt\" x=\"342.0\" y=\"207.0\" text-anchor=\"middle\" font-size=\"12\">c2</text>");
}

TEST(MatrixCells, ValuesOnlyForSmallTables) {
  EXPECT_EQ(count(cells(square(12, 12)), "ovp-ht"), 144u);
  EXPECT_EQ(count(cells(square(12, 13)), "ovp-ht"), 0u);
}

TEST(MatrixCells, LargeTablesThinTheirLabels) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("label" + std::to_string(i));
  const std::string svg = cells(square(40, 40), names, names);
  // s = 254 / 40 = 6.35; every third row and column; column labels of 2 characters.
  EXPECT_TRUE(has(svg, "width=\"5.3\""));
  // Rows 0, 3, ..., 39 keep their labels, which makes 14; row labels are the texts anchored at
  // their end.
  EXPECT_EQ(count(svg, "text-anchor=\"end\""), 14u);
  EXPECT_EQ(count(svg, ">..</text>"), 14u);
  EXPECT_TRUE(has(svg, "text-anchor=\"end\" font-size=\"8\">label3</text>"));
  // The closing bracket in the pattern matters: label12, label15 and label18 are drawn and also
  // begin with "label1".
  EXPECT_FALSE(has(svg, ">label1<"));
}

// Printed values never run into each other: where the widest is wider than its cell's
// square of 69 ("-1.7e+308" at 14 is 75.9 units), every value is set smaller, the widest
// then a unit clear of its sides; values that fit keep 14 ("1.11e-16", 67.4 units).
TEST(MatrixCells, ValuesWiderThanTheirCellsAreSetSmaller) {
  struct Case {
    std::vector<std::vector<double>> rows;
    const char* widest;
    double size;
  } cases[] = {
      {{{1.7976931348623157e308, -1.7e308}, {5e-324, 1}}, "-1.7e+308", 12.3},
      {{{1, -2}, {1.11e-16, 4}}, "1.11e-16", 14},
  };
  for (const Case& c : cases) {
    const std::string svg = cells(c.rows);
    const std::size_t at = svg.find(std::string(">") + c.widest + "</text>");
    ASSERT_NE(at, std::string::npos) << svg;
    // Searching backwards from the value finds the font size of its own text element; 11 is the
    // length of the searched key.
    const double size = std::stod(svg.substr(svg.rfind("font-size=\"", at) + 11));
    EXPECT_EQ(size, c.size) << svg;
    EXPECT_LE(figure_text_width(c.widest, FigureTextStyle{FigureFace::Mono, size}), 69) << svg;
  }
}

TEST(MatrixCells, NonFiniteEntriesAndLongLabels) {
  const std::string svg = cells({{NAN, 1}, {INFINITY, -1}}, {"a long row label"}, {"a long column label"});
  // Entries that are not finite fill the whole 70 by 70 cell without a gap and print no value, so
  // only 1 and -1 leave value texts. Shortened row labels keep their beginning, column labels
  // their end.
  EXPECT_EQ(count(svg, "<rect class=\"ovp-f\" x=\"237.0\""), 2u);
  EXPECT_TRUE(has(svg, "width=\"70.0\" height=\"70.0\"/>"));
  EXPECT_EQ(count(svg, "ovp-ht"), 2u);
  EXPECT_TRUE(has(svg, ">a long ro\u2026</text>"));  // at most 10 characters
  EXPECT_TRUE(has(svg, ">.. label</text>"));  // at most 8 characters
  // All entries zero: every cell at the faintest shade.
  EXPECT_EQ(count(cells({{0, 0}, {0, 0}}), "fill-opacity=\"0.12\""), 4u);
}

}  // namespace
}  // namespace ov
