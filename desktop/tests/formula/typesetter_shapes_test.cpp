#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fake_math_fonts.hpp"
#include "math_tree_text.hpp"
#include "orvane/typesetter.hpp"

namespace typesetter_shapes_test {

using orvane::MathBox;
using orvane::MathLayoutContext;
using orvane::MathStyle;
using orvane::MathTree;

const orvane::testing::FakeMathFonts kFonts;
const MathLayoutContext kCtx{kFonts, 0, 0};
constexpr float kTol = 1e-3f;

MathTree parse(const std::string& text) { return orvane::testing::parse_math_tree(text); }

MathBox layout(const std::string& tree, float size, bool display) {
  return orvane::layout_math_node(kCtx, parse(tree), MathStyle{size, size, display});
}

struct Glyph {
  float x, baseline, size, width;
};

Glyph glyph(const MathBox& box, const std::string& text) {
  for (const auto& item : box.items) {
    const auto* t = std::get_if<orvane::MathTextItem>(&item);
    if (t && t->run->text == text) {
      return {t->top_left.x, t->top_left.y + 0.8f * t->run->size, t->run->size, t->run->width};
    }
  }
  ADD_FAILURE() << "no run " << text;
  return {};
}

template <class T>
std::vector<T> items_of(const MathBox& box) {
  std::vector<T> out;
  for (const auto& item : box.items) {
    if (const auto* p = std::get_if<T>(&item)) out.push_back(*p);
  }
  return out;
}

TEST(TypesetterShapes, BigOperatorLimitsGoUnderAndOverOrBeside) {
  const float em = 21.0f, lim = 0.71f * em;
  // ∑ in display style: scale 1.45, limits centred under and over.
  const MathBox d = layout(R"J(["L", "∑", ["i", "k"], ["i", "n"]])J", em, true);
  const Glyph sum = glyph(d, "∑");
  EXPECT_NEAR(sum.size, 1.45f * em, kTol);
  const float a = 0.77f * 1.45f * em, c = 0.25f * 1.45f * em, b = -0.3f * em + (a - c) / 2;
  EXPECT_NEAR(sum.baseline, b, kTol);
  const Glyph up = glyph(d, "n"), lo = glyph(d, "k");
  EXPECT_NEAR(up.x + up.width / 2, sum.x + sum.width / 2, kTol);
  EXPECT_NEAR(lo.x + lo.width / 2, sum.x + sum.width / 2, kTol);
  EXPECT_NEAR(up.baseline, -((a - b) + 0.12f * em + 0.02f * lim), kTol);
  EXPECT_NEAR(lo.baseline, (c + b) + 0.12f * em + 0.74f * lim, kTol);  // "k" is a tall letter
  EXPECT_NEAR(d.width, sum.width + 0.1f * em, kTol);

  // The same ∑ in text style: scale 1.1, limits beside, the upper 0.04 em right.
  const MathBox t = layout(R"J(["L", "∑", ["i", "k"], ["i", "n"]])J", em, false);
  const Glyph tsum = glyph(t, "∑");
  EXPECT_NEAR(tsum.size, 1.1f * em, kTol);
  EXPECT_NEAR(glyph(t, "n").x, tsum.width + 0.04f * em, kTol);
  EXPECT_NEAR(glyph(t, "k").x, tsum.width, kTol);
  EXPECT_NEAR(t.width, tsum.width + 0.5f * lim + 0.12f * em, kTol);

  // ∫ in display style: scale 1.75, limits beside, the lower 0.18 em further left.
  const MathBox i = layout(R"J(["L", "∫", ["n", "0"], ["n", "1"]])J", em, true);
  const Glyph in = glyph(i, "∫");
  EXPECT_NEAR(in.size, 1.75f * em, kTol);
  EXPECT_NEAR(glyph(i, "1").x - glyph(i, "0").x, 0.18f * em, kTol);

  // "max": the word at em, its limit under it in every style.
  for (bool display : {true, false}) {
    const MathBox m = layout(R"J(["L", "max", ["i", "i"], null])J", em, display);
    EXPECT_NEAR(glyph(m, "max").size, em, kTol);
    EXPECT_GT(glyph(m, "i").baseline, 0.3f * em);
    EXPECT_NEAR(glyph(m, "i").x + glyph(m, "i").width / 2, 1.5f * em / 2, kTol);
  }
  // Bare symbols: 0.1 em trailing space under-and-over, 0.12 em beside.
  EXPECT_NEAR(layout(R"J(["L", "∏", null, null])J", em, true).width, 0.5f * 1.45f * em + 0.1f * em, kTol);
  EXPECT_NEAR(layout(R"J(["L", "∏", null, null])J", em, false).width, 0.5f * 1.1f * em + 0.12f * em, kTol);
}

TEST(TypesetterShapes, AccentsSitOverTheBase) {
  const float em = 20.0f;
  // "bar" over a single letter: centred 0.08 em right of the middle.
  const auto bar = items_of<orvane::MathRuleItem>(layout(R"J(["a", "bar", ["i", "x"]])J", em, true));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR((bar[0].min.x + bar[0].max.x) / 2, 5 + 0.08f * em, kTol);
  EXPECT_NEAR(bar[0].max.x - bar[0].min.x, 2 * 0.45f * 10, kTol);
  // Over a narrow base the half-width keeps its floor of 0.18 em.
  const auto narrow = items_of<orvane::MathRuleItem>(layout(R"J(["a", "bar", ["s", 0.2]])J", em, true));
  EXPECT_NEAR(narrow[0].max.x - narrow[0].min.x, 2 * 0.18f * em, kTol);
  EXPECT_NEAR(bar[0].max.y, -(0.54f * em + 0.1f * em), kTol);
  // Over a group: centred on the middle; the half-width is at most 2 em.
  const auto wide = items_of<orvane::MathRuleItem>(
      layout(R"J(["a", "bar", ["g", [["i", "abcdefghijklmnop"]]]])J", em, true));
  EXPECT_NEAR((wide[0].min.x + wide[0].max.x) / 2, 80, kTol);
  EXPECT_NEAR(wide[0].max.x - wide[0].min.x, 4 * em, kTol);

  const struct {
    const char* name;
    std::size_t strokes, dots, rings, first_stroke_points;
  } cases[] = {{"hat", 1, 0, 0, 3}, {"vec", 2, 0, 0, 2}, {"dot", 0, 1, 0, 0}, {"ddot", 0, 2, 0, 0},
               {"ring", 0, 0, 1, 0}, {"tilde", 1, 0, 0, 13}, {"", 1, 0, 0, 13},  {"Hat", 1, 0, 0, 13}};
  for (const auto& c : cases) {
    const MathBox box = layout(std::string(R"J(["a", ")J") + c.name + R"J(", ["i", "x"]])J", em, true);
    const auto strokes = items_of<orvane::MathStrokeItem>(box);
    EXPECT_EQ(strokes.size(), c.strokes) << c.name;
    EXPECT_EQ(items_of<orvane::MathDotItem>(box).size(), c.dots) << c.name;
    EXPECT_EQ(items_of<orvane::MathRingItem>(box).size(), c.rings) << c.name;
    if (c.strokes > 0) {
      EXPECT_EQ(strokes[0].points.size(), c.first_stroke_points) << c.name;
    }
    EXPECT_NEAR(box.ascent, 0.54f * em + 0.1f * em + 0.22f * em, kTol) << c.name;
  }
  // The wave rises first: its second point lies above its first.
  const auto wave = items_of<orvane::MathStrokeItem>(layout(R"J(["a", "wiggle", ["i", "x"]])J", em, true));
  EXPECT_LT(wave[0].points[1].y, wave[0].points[0].y);
  EXPECT_NEAR(wave[0].points[12].y, wave[0].points[0].y, kTol);
}

TEST(TypesetterShapes, DelimitersGrowWithTallBodies) {
  const float em = 20.0f;
  // A short body: glyph delimiters and 0.04 em gaps.
  const MathBox small = layout(R"J(["d", "(", ")", ["i", "x"]])J", em, true);
  EXPECT_TRUE(items_of<orvane::MathStrokeItem>(small).empty());
  EXPECT_NEAR(glyph(small, "x").x, 10 + 0.04f * em, kTol);
  EXPECT_NEAR(small.width, 30 + 0.08f * em, kTol);
  // A tall body: drawn delimiters 0.08 em beyond the body, 0.1 em gaps.
  const MathBox tall = layout(R"J(["d", "[", "‖", ["f", ["i", "a"], ["i", "b"]]])J", em, true);
  const auto strokes = items_of<orvane::MathStrokeItem>(tall);
  ASSERT_EQ(strokes.size(), 3u);  // "[" and the two lines of "‖"
  const MathBox body = layout(R"J(["f", ["i", "a"], ["i", "b"]])J", em, true);
  EXPECT_NEAR(strokes[0].points[0].y, -(std::max(0.74f * em, body.ascent) + 0.08f * em), kTol);
  EXPECT_NEAR(strokes[0].points[2].y, std::max(0.22f * em, body.depth) + 0.08f * em, kTol);
  EXPECT_NEAR(tall.width, 0.45f * em + 0.1f * em + body.width + 0.1f * em + 0.45f * em, kTol);
  // An empty delimiter text keeps a sliver of 0.05 em.
  EXPECT_NEAR(layout(R"J(["d", "", "", ["i", "x"]])J", em, true).width, 10 + 0.08f * em + 0.1f * em, kTol);

  const struct {
    const char* text;
    std::size_t strokes, points;
  } shapes[] = {{"(", 1, 17}, {")", 1, 17}, {"[", 1, 4},  {"]", 1, 4},  {"⌈", 1, 3},  {"⌋", 1, 3},
                {"{", 1, 49}, {"}", 1, 49}, {"|", 1, 2},  {"‖", 2, 2},  {"⟨", 1, 3},  {"⟩", 1, 3},
                {"<", 0, 0},  {"((", 0, 0}};
  for (const auto& s : shapes) {
    const MathBox d = orvane::layout_delimiter(kCtx, s.text, 30.0f, 10.0f, em, 0);
    const auto st = items_of<orvane::MathStrokeItem>(d);
    ASSERT_EQ(st.size(), s.strokes) << s.text;
    if (s.strokes == 0) {
      EXPECT_EQ(items_of<orvane::MathTextItem>(d).size(), 1u) << s.text;  // the glyph, unstretched
      continue;
    }
    EXPECT_EQ(st[0].points.size(), s.points) << s.text;
    EXPECT_NEAR(st[0].width, std::max(0.075f * em, 1.3f), kTol);
    EXPECT_NEAR(d.width, 0.45f * em, kTol);
    EXPECT_EQ(d.ascent, 30.0f);
    EXPECT_EQ(d.depth, 10.0f);
  }
  // The brace has its point in the middle and its tips at the ends.
  const auto brace = items_of<orvane::MathStrokeItem>(orvane::layout_delimiter(kCtx, "{", 30.0f, 10.0f, em, 0));
  const float w = 0.45f * em;
  EXPECT_NEAR(brace[0].points[0].x, 0.82f * w, kTol);
  EXPECT_NEAR(brace[0].points[48].x, 0.82f * w, kTol);
  float min_x = w;
  for (const auto& p : brace[0].points) min_x = std::min(min_x, p.x);
  EXPECT_NEAR(min_x, 0.08f * w, 0.01f * w);
}

TEST(TypesetterShapes, MatricesCentreCellsOnTheAxis) {
  const float em = 20.0f;
  const MathBox m = layout(R"J(["m", [[["i", "a"], ["i", "xx"]], [["i", "c"], ["i", "e"]]], "(", ")"])J", em, true);
  // Rows 0.7 + 0.2 em high, 0.28 em between them; body centred 0.3 em above the baseline.
  const float h = 2 * 0.9f * em + 0.28f * em, top = h / 2 + 0.3f * em;
  EXPECT_NEAR(glyph(m, "a").baseline, -top + 0.7f * em, kTol);
  EXPECT_NEAR(glyph(m, "c").baseline, -top + 0.9f * em + 0.28f * em + 0.7f * em, kTol);
  // Columns 0.8 em apart, cells centred; the parentheses 0.18 em from the body.
  const float left = 0.45f * em + 0.18f * em;
  EXPECT_NEAR(glyph(m, "a").x, left, kTol);
  EXPECT_NEAR(glyph(m, "xx").x, left + 10 + 0.8f * em, kTol);
  EXPECT_NEAR(glyph(m, "e").x, left + 10 + 0.8f * em + 5, kTol);
  EXPECT_NEAR(m.width, 2 * left + 10 + 0.8f * em + 20, kTol);
  const auto parens = items_of<orvane::MathStrokeItem>(m);
  ASSERT_EQ(parens.size(), 2u);
  EXPECT_NEAR(parens[0].points[0].y, -(top + 0.06f * em), kTol);
  EXPECT_NEAR(parens[0].points[16].y, h - top + 0.06f * em, kTol);

  // Bars make a determinant; no delimiters give the bare body.
  EXPECT_EQ(items_of<orvane::MathStrokeItem>(layout(R"J(["m", [[["i", "a"]]], "|", "|"])J", em, true)).size(), 2u);
  const MathBox bare = layout(R"J(["m", [[["i", "a"], ["i", "b"]]], "", ""])J", em, true);
  EXPECT_TRUE(items_of<orvane::MathStrokeItem>(bare).empty());
  EXPECT_NEAR(bare.width, 20 + 0.8f * em, kTol);

  // Ragged rows: as many columns as the longest row; alignments "l" and "rl".
  const MathBox ragged = layout(R"J(["m", [[["i", "a"]], [["i", "bbb"], ["i", "c"]]], "", "", "l"])J", em, true);
  EXPECT_NEAR(ragged.width, 30 + em + 10, kTol);
  EXPECT_NEAR(glyph(ragged, "a").x, 0, kTol);
  const MathBox rl = layout(R"J(["m", [[["i", "a"], ["i", "b"], ["i", "c"]], [["i", "ddd"], ["i", "e"], ["i", "f"]]], "", "", "rl"])J", em, true);
  EXPECT_NEAR(glyph(rl, "a").x, 20, kTol);                 // right-aligned in an even column
  EXPECT_NEAR(glyph(rl, "b").x, 30 + em, kTol);            // left-aligned after it
  EXPECT_NEAR(glyph(rl, "c").x, 30 + em + 10, kTol);       // no gap after an odd column
  EXPECT_NEAR(rl.width, 30 + em + 10 + 10, kTol);
  // No rows at all.
  const MathBox none = layout(R"J(["m", [], "", ""])J", em, true);
  EXPECT_EQ(none.width, 0.0f);
  EXPECT_NEAR(none.ascent, 0.3f * em, kTol);
}

}  // namespace typesetter_shapes_test
