/*
 * Checks the SVG text that draw_truth_table_grid and draw_karnaugh_grid produce from variable
 * names and precomputed values, without any solving. The helpers table and map draw with generated
 * names, check that the result forms a sound figure document and return the body for closer
 * checks. One small table is compared in full; the other tests look for chosen coordinates,
 * classes and counts, so a change of layout shows up in the numbers worked out beside them. In
 * both grids a value's index is its assignment read as a binary number, with the first variable as
 * the highest bit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

// Gives a, b, c and so on: one letter each, short enough not to be cut in a header.
std::vector<std::string> names(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('a' + i)));
  return out;
}

// The soundness check is an EXPECT, so a malformed drawing fails the test but the SVG is still
// returned and the caller's own checks run too.
std::string table(std::size_t n, const std::vector<TruthColumn>& columns, bool ring = false, std::uint64_t row = 0) {
  std::string svg = draw_truth_table_grid(names(n), columns, ring, row, "t");
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

std::string map(std::size_t n, const std::vector<std::optional<double>>& values, bool ring = false,
                std::uint64_t index = 0) {
  std::string svg = draw_karnaugh_grid(names(n), values, ring, index, "t");
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

TEST(TruthTableGrid, TwoVariablesAndOneColumnGolden) {
  // The four values cover the cell styles: nonzero (1 and 2.5) gets ovp-b, zero gets ovp-b4, and
  // an absent value gets a dash with no rectangle. The comparison is exact, so element order and
  // number formatting count too. Rows are 24 high and row k starts at 148 + 24 * k, which puts the
  // ring for row 2 at y = 196.
  const std::string svg = table(2, {TruthColumn{"y", {1.0, 0.0, std::nullopt, 2.5}}}, true, 2);
  EXPECT_EQ(svg,
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">t</text>"
            "<text class=\"ovp-bt\" x=\"188.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">a</text>"
            "<text class=\"ovp-bt\" x=\"260.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">b</text>"
            "<text class=\"ovp-bt\" x=\"332.0\" y=\"141.3\" text-anchor=\"middle\" font-size=\"14\">y</text>"
            "<line class=\"ovp-g\" x1=\"296.0\" y1=\"124.0\" x2=\"296.0\" y2=\"244.0\"/>"
            "<line class=\"ovp-g\" x1=\"152.0\" y1=\"148.0\" x2=\"368.0\" y2=\"148.0\"/>"
            // row 0: 0 0 -> 1
            "<text class=\"ovp-t\" x=\"188.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<text class=\"ovp-t\" x=\"260.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<rect class=\"ovp-b\" x=\"299.0\" y=\"149.0\" width=\"66.0\" height=\"22.0\"/>"
            "<text class=\"ovp-bt\" x=\"332.0\" y=\"165.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            // row 1: 0 1 -> 0, shaded as a zero
            "<text class=\"ovp-t\" x=\"188.0\" y=\"189.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<text class=\"ovp-t\" x=\"260.0\" y=\"189.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<rect class=\"ovp-b4\" x=\"299.0\" y=\"173.0\" width=\"66.0\" height=\"22.0\"/>"
            "<text class=\"ovp-bt\" x=\"332.0\" y=\"189.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            // row 2: 1 0 -> absent, ringed
            "<text class=\"ovp-t\" x=\"188.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<text class=\"ovp-t\" x=\"260.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<text class=\"ovp-t\" x=\"332.0\" y=\"213.3\" text-anchor=\"middle\" font-size=\"14\">-</text>"
            "<rect class=\"ovp-k\" x=\"150.0\" y=\"196.0\" width=\"220.0\" height=\"24.0\"/>"
            // row 3: 1 1 -> 2.5
            "<text class=\"ovp-t\" x=\"188.0\" y=\"237.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<text class=\"ovp-t\" x=\"260.0\" y=\"237.3\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<rect class=\"ovp-b\" x=\"299.0\" y=\"221.0\" width=\"66.0\" height=\"22.0\"/>"
            "<text class=\"ovp-bt\" x=\"332.0\" y=\"237.3\" text-anchor=\"middle\" font-size=\"14\">2.5</text>");
}

TEST(TruthTableGrid, FourVariablesFillTheHeight) {
  const std::string svg = table(4, {TruthColumn{"y", std::vector<std::optional<double>>(16, 1.0)}});
  // Sixteen rows and the header share a height of 300, so a row is 300 / 17 = 17.65 high, and this
  // font size is 0.72 of that. The lower rows force it below the 14 used in the two-variable
  // table.
  EXPECT_TRUE(has(svg, "font-size=\"12.705882352941178\""));
  EXPECT_TRUE(has(svg, "x1=\"368.0\" y1=\"34.0\" x2=\"368.0\" y2=\"334.0\""));  // the separator spans 34 to 334
  EXPECT_EQ(count(svg, "<rect class=\"ovp-b\""), 16u);
  EXPECT_FALSE(has(svg, "ovp-k"));
}

TEST(TruthTableGrid, HeaderNamesAreCutToTheColumnWidth) {
  const std::string long_name = "abcdefghijklmnop";
  struct Case {
    std::size_t variables;
    // The three dots count toward the limit: six letters and the dots make 9 characters, five
    // letters and the dots make 8. Four value columns join the variables, hence 440 / 7 and 440 /
    // 8 = 55 per column.
    const char* cut;
  } cases[] = {{3, ">abcdef...<"}, {4, ">abcde...<"}};  // 9 characters at 440 / 7, 8 at 55
  for (const Case& c : cases) {
    std::vector<TruthColumn> columns(4, TruthColumn{long_name, {}});
    const std::string svg = table(c.variables, columns);
    // Four matches, one for each value column; the one-letter variable headers are left whole.
    EXPECT_EQ(count(svg, c.cut), 4u) << c.variables;
    // A column shorter than the rows leaves them empty.
    EXPECT_EQ(count(svg, ">-</text>"), 4u << c.variables);
  }
}

TEST(TruthTableGrid, RingOnlyWhenAsked) {
  EXPECT_FALSE(has(table(1, {TruthColumn{"y", {1.0, 0.0}}}, false, 0), "ovp-k"));
  EXPECT_EQ(count(table(1, {TruthColumn{"y", {1.0, 0.0}}}, true, 1), "ovp-k"), 1u);
  // A ring row beyond the table rings nothing.
  EXPECT_FALSE(has(table(1, {TruthColumn{"y", {1.0, 0.0}}}, true, 7), "ovp-k"));
}

TEST(GrayLabel, MostSignificantBitFirst) {
  EXPECT_EQ(gray_label(0, 2), "00");
  EXPECT_EQ(gray_label(3, 2), "11");
  // The number is written in plain binary, 6 as 110. Its Gray code would be 101, so the caller has
  // to pass a value that is already in Gray order.
  EXPECT_EQ(gray_label(6, 3), "110");
  // Zero bits give an empty label, whatever the number.
  EXPECT_EQ(gray_label(1, 0), "");
}

std::vector<std::string> texts_of_class(const std::string& svg, const std::string& css) {
  std::vector<std::string> out;
  // The closing quote makes the class match exactly, so a search for ovp-l does not also pick up
  // ovp-lt. It also means that class has to be the first attribute of the element.
  const std::string open = "<text class=\"" + css + "\"";
  // Restarting one character past the last match moves the search on; starting at the match itself
  // would find it forever.
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    out.push_back(svg.substr(start, svg.find('<', start) - start));
  }
  return out;
}

TEST(KarnaughGrid, FiveVariablesInGrayOrder) {
  std::vector<std::optional<double>> values(32);
  // Each cell holds its own index, so the number drawn in a cell shows which assignment was placed
  // there.
  for (std::size_t k = 0; k < 32; ++k) values[k] = static_cast<double>(k);
  const std::string svg = map(5, values, true, 11);
  // Column labels come before row labels. Neighbouring labels differ in one bit, so 011 is
  // followed by 010 and not by 100. Two variables label the four rows and three label the eight
  // columns.
  EXPECT_EQ(texts_of_class(svg, "ovp-lt"),
            (std::vector<std::string>{"000", "001", "011", "010", "110", "111", "101", "100", "00", "01", "11", "10"}));
  EXPECT_TRUE(has(svg, "<text class=\"ovp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"
                       "<text class=\"ovp-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>"));
  // s = 47.5, u = 120: row 2 (index 1) starts at y 121.5, column 3 (index 2) at x 215.0;
  // the cell holds assignment (1 << 3) | 3 = 11 and is the ringed one.
  EXPECT_TRUE(has(svg, "<rect class=\"ovp-b\" x=\"215.0\" y=\"121.5\" width=\"45.5\" height=\"45.5\"/>"
                       "<text class=\"ovp-bt\" x=\"237.8\" y=\"150.2\" text-anchor=\"middle\" "
                       "font-size=\"14\">11</text>"
                       "<rect class=\"ovp-k\" x=\"213.0\" y=\"119.5\" width=\"49.5\" height=\"49.5\"/>"));
  EXPECT_EQ(count(svg, "ovp-k"), 1u);
  EXPECT_EQ(count(svg, "class=\"ovp-b4\""), 1u);  // assignment 0 holds 0
}

TEST(KarnaughGrid, SixVariablesAndShortValueLists) {
  // Six variables make 8 x 8 = 64 cells but only 40 values are passed, so the grid must not read
  // past the end of the list. Index 3 is given with the ring off and must have no effect.
  const std::string svg = map(6, std::vector<std::optional<double>>(40, 1.0), false, 3);
  // s = 30, u = 190, font 12; the last row starts at 74 + 7 * 30 = 284 and ends at 314.
  EXPECT_TRUE(has(svg, "x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\""));
  EXPECT_TRUE(has(svg, "y=\"284.0\" width=\"28.0\""));
  EXPECT_TRUE(has(svg, "font-size=\"12\""));
  // The counts add up to 40 + 24 = 64, so each cell is drawn whether or not it has a value.
  EXPECT_EQ(count(svg, "<rect class=\"ovp-b\""), 40u);
  EXPECT_EQ(count(svg, "<rect class=\"ovp-f\""), 24u);  // indices 40 to 63 have no value
  EXPECT_FALSE(has(svg, "ovp-k"));
}

TEST(TruthGrids, TooManyVariablesDrawOnlyTheTitle) {
  // Nine variables would need 512 rows. The grid is left out and the title stays.
  EXPECT_EQ(draw_truth_table_grid(names(9), {}, false, 0, "t"), "<text class=\"ovp-mt\" x=\"96\" y=\"20\">t</text>");
  // An empty title adds no text element, so the result is an empty string.
  EXPECT_EQ(draw_karnaugh_grid(names(9), {}, false, 0, ""), "");
  // No variables at all is handled like too many: no grid, and no lone row for the empty
  // assignment.
  EXPECT_EQ(draw_truth_table_grid({}, {}, false, 0, ""), "");
}

}  // namespace
}  // namespace ov
