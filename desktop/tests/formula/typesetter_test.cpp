/*
 * Lays out small formula trees with fake fonts and checks where the parts land, without a window.
 * A tree written as JSON text is parsed and set at a given size into a box of positioned items,
 * measured from the box's baseline with y growing downwards. The helpers then pull text runs,
 * rules or strokes out of the box, and the tests compare their places with sums of em fractions.
 * The fake glyphs are 0.5 em wide, so expected positions can be worked out by hand.
 */
#include "orvane/typesetter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fake_math_fonts.hpp"
#include "math_tree_text.hpp"

namespace typesetter_test {

using orvane::MathBox;
using orvane::MathLayoutContext;
using orvane::MathStyle;
using orvane::MathTree;

// Must stand before kCtx, which is built from it: globals in one file are initialised in the order
// they are declared.
const orvane::testing::FakeMathFonts kFonts;
const MathLayoutContext kCtx{kFonts, 0xFF0000FFu, 0xFF0000FFu};
// Positions are sums of float fractions of an em, so they are compared within a thousandth; exact
// comparison is kept for zeros and for boxes that should come out identical.
constexpr float kTol = 1e-3f;

MathTree parse(const std::string& text) { return orvane::testing::parse_math_tree(text); }

// Both sizes of the style are equal, so the outermost node is set at the formula's full size and
// only nodes inside it, such as scripts, become smaller.
MathBox layout(const std::string& tree, float size, bool display) {
  return orvane::layout_math_node(kCtx, parse(tree), MathStyle{size, size, display});
}

// Holds copies of the strings, so a Glyph stays usable after the box it came from is gone, as in
// runs(layout(...)).
struct Glyph {
  std::string text, family;
  float x, baseline, size;
};

// Text items with the baseline of their first glyph (the fake font puts it 0.8 em down).
std::vector<Glyph> runs(const MathBox& box) {
  std::vector<Glyph> out;
  for (const auto& item : box.items) {
    if (const auto* t = std::get_if<orvane::MathTextItem>(&item)) {
      // The item stores its top, so the baseline is 0.8 of the run's size lower: at size 20 a top
      // of -16 gives baseline 0.
      out.push_back({t->run->text, t->run->family, t->top_left.x, t->top_left.y + 0.8f * t->run->size, t->run->size});
    }
  }
  return out;
}

// Matches the whole text and returns the first hit, so a tree should not repeat the run it asks
// for. A missing run is recorded as a failure and yields a zeroed Glyph, which lets the test go
// on. The result is a value; callers that bind it to a const reference extend its life.
Glyph run_of(const std::vector<Glyph>& rs, const std::string& text) {
  for (const Glyph& r : rs) {
    if (r.text == text) return r;
  }
  ADD_FAILURE() << "no run " << text;
  static const Glyph none{};
  return none;
}

// Picks the items of one kind, such as rules or strokes, and keeps their order in the box.
template <class T>
std::vector<T> items_of(const MathBox& box) {
  std::vector<T> out;
  for (const auto& item : box.items) {
    if (const auto* p = std::get_if<T>(&item)) out.push_back(*p);
  }
  return out;
}

// Heights are em fractions: ascent 0.54 for low characters and 0.74 for tall ones, depth 0.02 or,
// with a descender, 0.22. At size 20 "b" rises 14.8 and goes down 0.4. Empty text takes the low
// values.
TEST(Typesetter, GlyphRunsTakeTheirHeightFromCharacterClasses) {
  const struct {
    const char* text;
    float ascent, depth;
  } cases[] = {{"x", 0.54f, 0.02f}, {"b", 0.74f, 0.02f}, {"A", 0.74f, 0.02f}, {"7", 0.74f, 0.02f},
               {"∑", 0.74f, 0.02f}, {"(", 0.74f, 0.22f}, {"y", 0.54f, 0.22f}, {"β", 0.54f, 0.22f},
               {",", 0.54f, 0.22f}, {"Ω", 0.74f, 0.02f}, {"", 0.54f, 0.02f},  {"ace", 0.54f, 0.02f}};
  for (const auto& c : cases) {
    const MathBox box = orvane::layout_glyph_run(kFonts, c.text, "math", 20.0f, 0);
    EXPECT_NEAR(box.ascent, c.ascent * 20.0f, kTol) << c.text;
    EXPECT_NEAR(box.depth, c.depth * 20.0f, kTol) << c.text;
    // A bare run is not marked as a letter, even for "x"; the mark depends on the node, as the
    // next test shows.
    EXPECT_FALSE(box.single_letter);
  }
  // The first glyph's baseline lands on the box's baseline; an empty run has no glyph.
  EXPECT_NEAR(runs(orvane::layout_glyph_run(kFonts, "x", "math", 20.0f, 0))[0].baseline, 0.0f, kTol);
  const MathBox empty = orvane::layout_glyph_run(kFonts, "", "math", 20.0f, 0);
  EXPECT_EQ(empty.width, 0.0f);
  // With no glyph to align, the empty item's top goes to a fixed 0.93 em above the baseline, here
  // -18.6.
  EXPECT_NEAR(std::get<orvane::MathTextItem>(empty.items[0]).top_left.y, -0.93f * 20.0f, kTol);
}

// The family follows the node kind, and prose is set at 0.94 of the size: 18.8 at 20. The letter
// mark needs an "i" node with exactly one character, counted as a character and not as bytes,
// since "α" passes.
TEST(Typesetter, LeavesPickTheirFamilyAndOnlySingleLetterIdentifiersAreLetters) {
  const struct {
    const char* tree;
    const char* family;
    float size;
    bool letter;
  } cases[] = {
      {R"J(["i", "x"])J", "math-it", 20, true},   {R"J(["i", "α"])J", "math-it", 20, true},
      {R"J(["i", "xn"])J", "math-it", 20, false}, {R"J(["i", ""])J", "math-it", 20, false},
      {R"J(["k", "v"])J", "math-bf", 20, false},  {R"J(["n", "2"])J", "math", 20, false},
      {R"J(["r", "det"])J", "math", 20, false},   {R"J(["t", "if"])J", "prose", 18.8f, false},
  };
  for (const auto& c : cases) {
    const MathBox box = layout(c.tree, 20.0f, true);
    EXPECT_EQ(box.single_letter, c.letter) << c.tree;
    // Stops before the [0] below could read past an empty list.
    ASSERT_EQ(runs(box).size(), 1u) << c.tree;
    EXPECT_EQ(runs(box)[0].family, c.family) << c.tree;
    EXPECT_NEAR(runs(box)[0].size, c.size, kTol) << c.tree;
  }
  // A group or an accent around one letter does not inherit its mark.
  EXPECT_FALSE(layout(R"J(["g", [["i", "x"]]])J", 20.0f, true).single_letter);
  EXPECT_FALSE(layout(R"J(["a", "hat", ["i", "x"]])J", 20.0f, true).single_letter);
  // Space nodes are as wide as their em count; an unknown value gives an empty box.
  EXPECT_NEAR(layout(R"J(["s", 0.25])J", 20.0f, true).width, 5.0f, kTol);
  EXPECT_NEAR(layout(R"J(["s", -1])J", 20.0f, true).width, -20.0f, kTol);
  const MathBox none = orvane::layout_math_node(kCtx, ov::JsonValue(), MathStyle{20, 20, true});
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.width, 0.0f);
}

// Spacing depends on what stands before the operator. In a = −b the minus starts at 10 + 5.6 + 10
// + 5.6 = 31.2; being unary it adds no space, so the width is 31.2 + 10 + 10 = 51.2.
TEST(Typesetter, GroupSpacesOperatorsByPosition) {
  // Fake glyphs are 0.5 em wide: at 20 points each character is 10 wide.
  const struct {
    const char* tree;
    float size;
    bool display;
    const char* op;
    float op_x, width;
  } cases[] = {
      // binary minus: 0.22 em each side
      {R"J(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])J", 20, true, "−", 10 + 4.4f, 10 + 4.4f + 10 + 4.4f + 10},
      // unary: first, after "(", after "=", after ","
      {R"J(["g", [["o", "−"], ["i", "b"]]])J", 20, true, "−", 0, 20},
      {R"J(["g", [["r", "("], ["o", "−"], ["i", "b"]]])J", 20, true, "−", 10, 30},
      {R"J(["g", [["i", "a"], ["o", "="], ["o", "−"], ["i", "b"]]])J", 20, true, "−", 10 + 5.6f + 10 + 5.6f, 51.2f},
      // a relation gets 0.28 em everywhere, also first
      {R"J(["g", [["o", "="], ["i", "b"]]])J", 20, true, "=", 5.6f, 31.2f},
      // a multi-character operator is a relation
      {R"J(["g", [["i", "a"], ["o", ":="], ["i", "b"]]])J", 20, true, ":=", 15.6f, 51.2f},
      // text style at the formula's own size keeps full spaces
      {R"J(["g", [["i", "a"], ["o", "+"], ["i", "b"]]])J", 20, false, "+", 14.4f, 38.8f},
  };
  for (const auto& c : cases) {
    const MathBox box = layout(c.tree, c.size, c.display);
    EXPECT_NEAR(run_of(runs(box), c.op).x, c.op_x, kTol) << c.tree;
    EXPECT_NEAR(box.width, c.width, kTol) << c.tree;
  }
  // Inside a superscript the operator spaces are 0.6 times as wide.
  const MathBox sup = layout(R"J(["^", ["i", "x"], ["g", [["i", "a"], ["o", "−"], ["i", "b"]]]])J", 20.0f, true);
  const float s = 0.71f * 20.0f;
  const Glyph& a = run_of(runs(sup), "a");
  // From "a" to the minus is the letter's width, 7.1, plus the reduced space 0.22 * 14.2 * 0.6 =
  // 1.87.
  EXPECT_NEAR(run_of(runs(sup), "−").x - a.x, 0.5f * s + 0.22f * s * 0.6f, kTol);
}

// An upright word of several letters gets 0.2 em, 4 at size 20, next to an operand or after ")",
// but nothing before "(". After "=" the relation's own 5.6 stands alone. "x" and "x2" do not count
// as function names and get no space.
TEST(Typesetter, FunctionNamesAndPunctuationGetThinSpaces) {
  const struct {
    const char* tree;
    const char* last;
    float x;
  } cases[] = {
      {R"J(["g", [["r", "det"], ["i", "A"]]])J", "A", 30 + 4},
      {R"J(["g", [["r", "det"], ["r", "("]]])J", "(", 30},
      {R"J(["g", [["i", "A"], ["r", "rank"]]])J", "rank", 10 + 4},
      {R"J(["g", [["r", ")"], ["r", "tr"]]])J", "tr", 10 + 4},
      {R"J(["g", [["o", "="], ["r", "tr"]]])J", "tr", 5.6f + 10 + 5.6f},
      {R"J(["g", [["r", "x"], ["i", "A"]]])J", "A", 10},
      {R"J(["g", [["r", "x2"], ["i", "A"]]])J", "A", 20},
      {R"J(["g", [["p", ","], ["i", "b"]]])J", "b", 10 + 3.4f},
  };
  for (const auto& c : cases) EXPECT_NEAR(run_of(runs(layout(c.tree, 20, true)), c.last).x, c.x, kTol) << c.tree;
  // The comma's space is 0.17 em at script sizes too.
  const MathBox sub = layout(R"J(["_", ["i", "a"], ["g", [["i", "i"], ["p", ","], ["i", "j"]]]])J", 20.0f, true);
  const float s = 0.71f * 20.0f;
  // The distance spans the widths of "i" and the comma, then the space: 7.1 + 7.1 + 2.414. Unlike
  // operator spaces, this one is not cut by 0.6.
  EXPECT_NEAR(run_of(runs(sub), "j").x - run_of(runs(sub), "i").x, 0.5f * s + 0.5f * s + 0.17f * s, kTol);
}

TEST(Typesetter, ScriptsAndPrimes) {
  const float em = 20.0f, s = 0.71f * em;
  // x^2: raised by at least 0.42 em, 0.06 em right of a single letter, 0.04 em end space.
  const MathBox sq = layout(R"J(["^", ["i", "x"], ["n", "2"]])J", em, true);
  const Glyph& two = run_of(runs(sq), "2");
  EXPECT_NEAR(two.size, s, kTol);
  EXPECT_NEAR(two.x, 10 + 0.06f * em, kTol);
  // The raise is the largest of three candidates: 4.8 from the base's height, the minimum 8.4, and
  // 5.284 from the script's depth. Here the minimum wins, so the baseline is -8.4.
  EXPECT_NEAR(two.baseline, -std::max({0.54f * em - 0.3f * em, 0.42f * em, 0.02f * s + 0.25f * em}), kTol);
  EXPECT_NEAR(sq.width, 10 + 0.5f * s + 0.06f * em + 0.04f * em, kTol);

  // p′: the prime at 0.92 em, 0.17 em right of the letter, raised 0.06 em, no end space.
  const MathBox prime = layout(R"J(["^", ["i", "p"], ["r", "′"]])J", em, true);
  const Glyph& p1 = run_of(runs(prime), "′");
  EXPECT_NEAR(p1.size, 0.92f * em, kTol);
  EXPECT_NEAR(p1.x, 10 + 0.17f * em, kTol);
  EXPECT_NEAR(p1.baseline, -0.06f * em, kTol);
  EXPECT_NEAR(prime.width, 10 + 0.17f * em + 0.46f * em, kTol);
  // Two runs show that the prime is not set a second time as a superscript.
  EXPECT_EQ(runs(prime).size(), 2u);

  // y_i′: the prime, then only the subscript, with the end space.
  const MathBox both = layout(R"J(["^_", ["i", "y"], ["i", "i"], ["r", "′"]])J", em, true);
  EXPECT_EQ(runs(both).size(), 3u);
  const float w = 10 + 0.17f * em + 0.46f * em;
  // The subscript starts after the prime, not under it: 22.6 + 0.4 = 23.
  EXPECT_NEAR(run_of(runs(both), "i").x, w + 0.02f * em, kTol);
  EXPECT_NEAR(both.width, w + 0.5f * s + 0.02f * em + 0.04f * em, kTol);

  // A grouped prime keeps the rest of the group as the superscript.
  const MathBox rest = layout(R"J(["^", ["i", "f"], ["g", [["r", "″"], ["n", "2"]]]])J", em, true);
  EXPECT_EQ(runs(rest).size(), 3u);
  // The prime alone would be raised only 0.06 em, so a raise above 0.3 em shows the "2" was set as
  // a true superscript.
  EXPECT_LT(run_of(runs(rest), "2").baseline, -0.3f * em);

  // Both scripts keep at least 0.12 em between them.
  const MathBox tall = layout(R"J(["^_", ["i", "x"], ["n", "Ab"], ["n", "Ag"]])J", em, true);
  // The node lists the subscript before the superscript, so "Ag" is the upper script. Its
  // descender faces the tall letters of "Ab", which brings the two close together.
  const Glyph& sup = run_of(runs(tall), "Ag");
  const Glyph& sub = run_of(runs(tall), "Ab");
  const float gap = (sub.baseline - 0.74f * s) - (sup.baseline + 0.22f * s);
  EXPECT_GE(gap, 0.12f * em - kTol);
  EXPECT_GE(sub.baseline, 0.25f * em - kTol);

  // A script on a big operator becomes its limit.
  const MathBox sum = layout(R"J(["_", ["L", "∑", null, null], ["i", "k"]])J", em, true);
  const Glyph& k = run_of(runs(sum), "k");
  EXPECT_GT(k.baseline, 0.5f * em);  // under the operator, not beside it
}

TEST(Typesetter, FractionsInDisplayAndTextStyle) {
  const float em = 21.0f;
  const MathBox f = layout(R"J(["f", ["i", "a"], ["i", "b"]])J", em, true);
  const Glyph& a = run_of(runs(f), "a");
  const Glyph& b = run_of(runs(f), "b");
  EXPECT_NEAR(a.size, 21.0f, kTol);
  const auto rules = items_of<orvane::MathRuleItem>(f);
  ASSERT_EQ(rules.size(), 1u);
  // Numerator bottom and denominator top each 0.16 em = 3.36 from the rule.
  EXPECT_NEAR(rules[0].min.y - (a.baseline + 0.02f * em), 3.36f, kTol);
  EXPECT_NEAR((b.baseline - 0.74f * em) - rules[0].max.y, 3.36f, kTol);
  // The rule is 0.055 em thick, 1.155 here, but not below 1; that floor takes over at sizes under
  // about 18.2.
  EXPECT_NEAR(rules[0].max.y - rules[0].min.y, std::max(0.055f * em, 1.0f), kTol);
  EXPECT_NEAR(f.width, 0.5f * em + 0.24f * em, kTol);

  const MathBox nested = layout(R"J(["f", ["f", ["i", "a"], ["i", "b"]], ["n", "2"]])J", em, true);
  // A fraction inside a display fraction sets its parts at script size, 0.71 * 21 = 14.91, while
  // the outer denominator keeps 21.
  EXPECT_NEAR(run_of(runs(nested), "a").size, 14.91f, kTol);
  EXPECT_NEAR(run_of(runs(nested), "2").size, 21.0f, kTol);

  // Without the rule the parts keep their places.
  const MathBox bare = layout(R"J(["f", ["i", "a"], ["i", "b"], 0])J", em, true);
  EXPECT_TRUE(items_of<orvane::MathRuleItem>(bare).empty());
  // Exact equality is meant: dropping the rule must not change the box at all.
  EXPECT_EQ(bare.width, f.width);
  EXPECT_EQ(bare.ascent, f.ascent);
  EXPECT_EQ(bare.depth, f.depth);
  // Only the integer 0 drops the rule; 0.0 is a different JSON number and leaves it in place.
  EXPECT_EQ(items_of<orvane::MathRuleItem>(layout(R"J(["f", ["i", "a"], ["i", "b"], 0.0])J", em, true)).size(), 1u);

  // Text style: parts at the script size, gaps of 0.1 em.
  const MathBox t = layout(R"J(["f", ["i", "a"], ["i", "b"]])J", em, false);
  EXPECT_NEAR(run_of(runs(t), "a").size, 14.91f, kTol);
  EXPECT_NEAR(items_of<orvane::MathRuleItem>(t)[0].min.y - (run_of(runs(t), "a").baseline + 0.02f * 14.91f),
              0.1f * em, kTol);
}

TEST(Typesetter, RootsMoveTheSignRightOfAWideIndex) {
  const float em = 20.0f;
  const MathBox plain = layout(R"J(["q", ["i", "x"]])J", em, true);
  const auto sign = items_of<orvane::MathStrokeItem>(plain);
  ASSERT_EQ(sign.size(), 1u);
  // The points run from the left tip of the sign, [0], to the end of the bar, [4]; the ASSERT
  // guards both reads.
  ASSERT_EQ(sign[0].points.size(), 5u);
  EXPECT_NEAR(sign[0].points[0].x, 0.0f, kTol);
  EXPECT_NEAR(sign[0].points[4].y, -(0.54f * em + 0.16f * em), kTol);  // the bar over the radicand
  EXPECT_NEAR(run_of(runs(plain), "x").x, 0.62f * em + 0.05f * em, kTol);
  EXPECT_NEAR(plain.width, 0.62f * em + 10 + 0.16f * em, kTol);
  EXPECT_NEAR(plain.depth, 0.02f * em + 0.04f * em, kTol);

  const MathBox indexed = layout(R"J(["q", ["i", "x"], ["n", "1000"]])J", em, true);
  const float index_size = std::max(0.71f * 0.71f * em, 0.5f * em);
  // The sign moves by the index's width less 0.35 of the sign's own 0.62 em. Here that is 4 *
  // 5.041 - 4.34 = 15.824. An index of 0.3 em is about 3.02 wide, less than 4.34, so the shift
  // stays 0 instead of turning negative.
  const float shift = 4 * 0.5f * index_size - 0.35f * 0.62f * em;
  EXPECT_NEAR(items_of<orvane::MathStrokeItem>(indexed)[0].points[0].x, shift, kTol);
  EXPECT_NEAR(run_of(runs(indexed), "1000").size, index_size, kTol);
  // A narrow index does not move the sign.
  EXPECT_NEAR(items_of<orvane::MathStrokeItem>(layout(R"J(["q", ["i", "x"], ["s", 0.3]])J", em, true))[0].points[0].x,
              0.0f, kTol);
}

// The result is either a size or an error text. The numbers in the text are width, ascent and
// depth, so a space of -2 em at 21 points reads -42 x 0+0. Faulty nodes are reported through the
// same text and not by an exception.
TEST(Typesetter, ChecksTheTypesetSizeOfAFormula) {
  const struct {
    const char* tree;
    const char* error;
  } errors[] = {
      {R"J(["g", []])J", "empty or not finite: 0 x 0+0"},
      {R"J(["s", 0])J", "empty or not finite: 0 x 0+0"},
      {R"J(["s", -2])J", "empty or not finite: -42 x 0+0"},
      {R"J(["^", ["i", "x"]])J", "unknown node ^ with 1 arguments"},
      {R"J(["s", "0.25"])J", "s: em"},
  };
  for (const auto& c : errors) {
    auto r = ov::parse_json_text(c.tree);
    const auto result = orvane::check_typeset(kFonts, std::get<ov::JsonValue>(r), 21.0f);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.tree;
    EXPECT_EQ(std::get<std::string>(result), c.error);
  }
  const auto x = orvane::check_typeset(kFonts, parse(R"J(["i", "x"])J"), 21.0f);
  ASSERT_TRUE(std::holds_alternative<orvane::TypesetSize>(x));
  EXPECT_GT(std::get<orvane::TypesetSize>(x).width, 0.0f);
  EXPECT_NEAR(std::get<orvane::TypesetSize>(x).ascent, 0.54f * 21.0f, kTol);
  EXPECT_NEAR(std::get<orvane::TypesetSize>(x).depth, 0.02f * 21.0f, kTol);
}

}  // namespace typesetter_test
