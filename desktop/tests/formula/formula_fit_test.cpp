#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fake_math_fonts.hpp"
#include "orvane/typesetter.hpp"

namespace {

using orvane::MathBox;
using orvane::MathTree;

const orvane::testing::FakeMathFonts kFonts;
const orvane::MathLayoutContext kCtx{kFonts, 0, 0};
constexpr float kTol = 1e-3f;

MathTree parse(const std::string& text) {
  auto r = ov::parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(r)) << text;
  return std::holds_alternative<ov::JsonValue>(r) ? std::get<ov::JsonValue>(std::move(r)) : ov::JsonValue();
}

struct Line {
  std::vector<std::string> texts;
  std::vector<float> xs;
  float size = 0;
  float width = 0;
};

std::vector<Line> lines_of(const std::string& tree, float available) {
  std::vector<Line> out;
  for (const MathBox& box : orvane::layout_main_formula_lines(kCtx, parse(tree), available)) {
    Line line;
    line.width = box.width;
    for (const auto& item : box.items) {
      const auto& t = std::get<orvane::MathTextItem>(item);
      line.texts.push_back(t.run->text);
      line.xs.push_back(t.top_left.x);
      line.size = t.run->size;
    }
    out.push_back(line);
  }
  return out;
}

// At 21 points the fake font makes each character 10.5 wide, so "aaaa" is 42.
const std::string kThree = R"J(["g", [["i", "aaaa"], ["s", 1], ["i", "bbbb"], ["s", 1.0], ["i", "cccc"]]])J";

TEST(FormulaFit, AFormulaThatFitsIsOneLineAtFullSize) {
  const auto lines = lines_of(kThree, 200);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].width, 3 * 42 + 2 * 21, kTol);
  EXPECT_NEAR(lines[0].size, 21.0f, kTol);
}

TEST(FormulaFit, BreaksOnlyAtTopLevelWideSpacesAndJoinsSegmentsByOneEm) {
  const struct {
    std::string tree;
    float available;
    std::vector<std::vector<std::string>> lines;
  } cases[] = {
      {kThree, 150, {{"aaaa", "bbbb"}, {"cccc"}}},
      {kThree, 104, {{"aaaa"}, {"bbbb"}, {"cccc"}}},
      {kThree, 10, {{"aaaa"}, {"bbbb"}, {"cccc"}}},  // narrower than 80 counts as 80
      // A space under 0.99 em, or one inside a nested group, does not break.
      {R"J(["g", [["i", "aaaa"], ["s", 0.98], ["i", "bbbb"], ["s", 0.99], ["i", "cccc"]]])J", 130,
       {{"aaaa", "bbbb"}, {"cccc"}}},
      {R"J(["g", [["g", [["i", "aaaa"], ["s", 1], ["i", "bbbb"]]], ["s", 2], ["i", "cccc"]]])J", 120,
       {{"aaaa", "bbbb"}, {"cccc"}}},
      // A wide space first, or two in a row, stays inside a segment: no empty line.
      {R"J(["g", [["s", 1], ["i", "aaaa"], ["s", 1], ["s", 1], ["i", "bbbb"]]])J", 80, {{"aaaa"}, {"bbbb"}}},
  };
  for (const auto& c : cases) {
    const auto lines = lines_of(c.tree, c.available);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.tree << " at " << c.available;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].texts, c.lines[i]) << c.tree;
  }
  // Segments that share a line are exactly 21 apart, whatever space stood between them.
  const auto joined = lines_of(R"J(["g", [["i", "aaaa"], ["s", 3], ["i", "bbbb"], ["s", 1], ["i", "cccccccc"]]])J", 110);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_NEAR(joined[0].xs[1] - joined[0].xs[0], 42 + 21, kTol);
  // A leading wide space is kept as an ordinary space.
  const auto lead = lines_of(R"J(["g", [["s", 1], ["i", "aaaa"], ["s", 1], ["i", "bbbbbbb"]]])J", 80);
  ASSERT_EQ(lead.size(), 2u);
  EXPECT_NEAR(lead[0].xs[0], 21, kTol);
}

TEST(FormulaFit, ALineThatStillDoesNotFitShrinksToAFloor) {
  const struct {
    std::string tree;
    float available;
    float size;
  } cases[] = {
      // 105 wide in 80: shrunk to 80 / 105 of 21 = 16.
      {R"J(["g", [["i", "aaaaaaaaaa"], ["s", 1], ["i", "b"]]])J", 80, 16.0f},
      // 210 wide: never below 0.7 × 21 = 14.7, then cut off at the edge.
      {R"J(["i", "aaaaaaaaaaaaaaaaaaaa"])J", 80, 14.7f},
      {R"J(["g", [["i", "aaaaaaaaaaaaaaaaaaaa"]]])J", 80, 14.7f},
  };
  for (const auto& c : cases) {
    const auto lines = lines_of(c.tree, c.available);
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines[0].size, c.size, kTol) << c.tree;
  }
  EXPECT_NEAR(lines_of(R"J(["i", "aaaaaaaaaaaaaaaaaaaa"])J", 80)[0].width, 20 * 0.5f * 14.7f, kTol);
}

// Condition formulas fit as main formulas do, at 15.5 in text style with a floor of
// 11.625: at that size the fake font makes each character 7.75 wide.
TEST(FormulaFit, ConditionFormulasBreakAtWideSpacesAndShrinkToTheirFloor) {
  const struct {
    const char* tree;
    float available;
    std::vector<std::vector<std::string>> lines;
    float size;  // of the first line
  } cases[] = {
      {R"J(["i", "aaaaaaaaaa"])J", 200, {{"aaaaaaaaaa"}}, 15.5f},  // 77.5 wide: fits
      {R"J(["i", "aaaaaaaaaa"])J", 50, {{"aaaaaaaaaa"}}, 15.5f},   // under 80 counts as 80
      {R"J(["i", "aaaaaaaaaaaa"])J", 80, {{"aaaaaaaaaaaa"}}, 80.0f / 6.0f},
      {R"J(["i", "aaaaaaaaaaaaaaaaaaaa"])J", 80, {{"aaaaaaaaaaaaaaaaaaaa"}}, 11.625f},
      // 62 + 15.5 + 62 does not fit in 100: one line per segment, each at full size.
      {R"J(["g", [["i", "aaaaaaaa"], ["s", 1], ["t", "bbbbbbbb"]]])J", 100, {{"aaaaaaaa"}, {"bbbbbbbb"}}, 15.5f},
      {R"J(["g", [["i", "aaaaaaaa"], ["s", 1], ["t", "bbbbbbbb"]]])J", 140, {{"aaaaaaaa", "bbbbbbbb"}}, 15.5f},
  };
  for (const auto& c : cases) {
    const auto lines = orvane::layout_condition_formula_lines(kCtx, parse(c.tree), c.available);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.tree << " at " << c.available;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> texts;
      for (const auto& item : lines[i].items) texts.push_back(std::get<orvane::MathTextItem>(item).run->text);
      EXPECT_EQ(texts, c.lines[i]) << c.tree;
    }
    EXPECT_NEAR(std::get<orvane::MathTextItem>(lines[0].items[0]).run->size, c.size, kTol) << c.tree << " " << c.available;
  }
  // Text style: a fraction's parts are at the script size.
  const auto f = orvane::layout_condition_formula_lines(kCtx, parse(R"J(["f", ["i", "a"], ["i", "b"]])J"), 300);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(std::get<orvane::MathTextItem>(f[0].items[0]).run->size, 0.71f * 15.5f, kTol);
}

}  // namespace
