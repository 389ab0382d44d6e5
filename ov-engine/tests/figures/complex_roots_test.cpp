/*
 * Tests the drawing of roots in the complex plane, first as marks alone and then with the lines
 * they trace while one input varies. The fixture plays the solver: its answer_for computes a pair
 * of outputs from one number and records that number, so a test can see which values the figure
 * asked for and in what order. The draw helper runs the figure and checks that the resulting
 * document is sound. The later tests move the fixture's clock or its refusal limit to end or thin
 * the sampling.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/text.hpp"
#include "sampler_fixture.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace complex_roots_test {

JsonValue complex(const std::string& re, const std::string& im) {
  JsonObject obj;
  json_object_insert(obj, "re", JsonValue::number(re));
  json_object_insert(obj, "im", JsonValue::number(im));
  return JsonValue::object(std::move(obj));
}

PlannerContext context_of(std::vector<FigureOutput> outputs) {
  PlannerContext c;
  c.outputs = std::move(outputs);
  c.answer_line = "l1 = 1 + 2i";
  return c;
}

// A capability of one input a whose pair of outputs is l = a/2 +- i sqrt(1 - a): complex
// while a < 1, real beyond. Re-solves above `refuse_above` are refused.
struct RootsFixture : SamplerFixture {
  // So large by default that nothing is refused; a test lowers it to make the upper end of the
  // range fail.
  double refuse_above = 1e300;
  std::vector<double> asked;
  std::vector<NamedInput> inputs{NamedInput{"a", InputValue::floating(1)}};

  RootsFixture() {
    Procedure p;
    p.key = "fixture";
    model.procedures.push_back(p);
    // The function captures this, so it works on the fixture it was built in; a copied fixture
    // would still record into the original.
    answer_for = [this](const std::vector<NamedInput>& in) {
      const double v = std::strtod(in.at(0).value.as_text().c_str(), nullptr);
      asked.push_back(v);
      // The value is recorded before it is refused, so asked counts refused solves too.
      if (v > refuse_above) return answer_with_message("INVALID_INPUT", "no");
      Answer answer;
      answer.outcome = "SOLVED";
      const double re = v / 2;
      // At 0.25 the pair is 0.125 +- 0.866i. At exactly 1 the real branch already applies and
      // gives 1.5 and -0.5.
      if (v < 1) {
        const double im = std::sqrt(1 - v);
        answer.values = {OutputValue{"l1", complex(format_float_repr(re), format_float_repr(im)), ""},
                         OutputValue{"l2", complex(format_float_repr(re), format_float_repr(-im)), ""}};
      } else {
        answer.values = {OutputValue{"l1", JsonValue::number(format_float_repr(re + 1)), ""},
                         OutputValue{"l2", JsonValue::number(format_float_repr(re - 1)), ""}};
      }
      return answer;
    };
  }

  // A sampler with `left` samples left.
  Sampler sampler(std::uint64_t left) {
    Sampler s = make(left);
    use_cached_baseline(s, 2000);
    return s;
  }
};

// Without a sampler the figure gets one from a throwaway fixture, which is declared first so that
// it outlives that sampler.
std::optional<DrawnFigure> draw(const PlannerContext& ctx, const VariedInput* varied = nullptr,
                                Sampler* sampler = nullptr) {
  RootsFixture unused;
  Sampler closed = unused.sampler(1);
  auto fig = draw_complex_roots(sampler != nullptr ? *sampler : closed, ctx, varied);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

// At least two values are asked for even with no samples left, and never more than 31 in these
// cases. The 12 for 40 samples reappears in the track test below.
TEST(ComplexRoots, SampleCountFollowsTheSamplesLeft) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {{0, 2},  {1, 2},   {2, 2},   {3, 3},  {5, 5},
                                                         {20, 9}, {40, 12}, {104, 31}, {1000, 31}};
  for (auto [left, n] : cases) EXPECT_EQ(root_sample_count(left), n) << left;
}

// The real output n gets neither a mark nor a place in the caption, because only the complex pair
// is drawn.
TEST(ComplexRoots, RootsAloneWithoutAVariedInput) {
  const auto ctx = context_of({{"l1", "", "", complex("1", "2")}, {"l2", "", "", complex("1", "-2")},
                               {"n", "", "", JsonValue::number("2")}});
  const auto fig = draw(ctx);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The roots in the complex plane");
  EXPECT_EQ(fig->caption, "Your inputs give l1 = 1 + 2i, l2 = 1 - 2i.");
  EXPECT_EQ(count(fig->body, "<circle class=\"ovp-m\""), 2u);
  EXPECT_FALSE(has(fig->body, "<path"));
  EXPECT_TRUE(has(fig->body, ">Real part</text>"));
}

TEST(ComplexRoots, NoComplexOutputNoFigureAndAtMostFour) {
  EXPECT_FALSE(draw(context_of({{"l1", "", "", JsonValue::number("1")}, {"l2", "", "", JsonValue::number("2")}})));
  std::vector<FigureOutput> five;
  for (int i = 1; i <= 5; ++i) five.push_back({"z" + std::to_string(i), "", "", complex(std::to_string(i), "1")});
  const auto fig = draw(context_of(five));
  ASSERT_TRUE(fig);
  EXPECT_EQ(count(fig->body, "<circle class=\"ovp-m\""), 4u);
  EXPECT_FALSE(has(fig->caption, "z5"));
}

// Both roots sit at 0 + 1i, so labels placed only from their marks would print over each other.
TEST(ComplexRoots, EqualRootsHaveTheirLabelsApart) {
  const auto fig = draw(context_of({{"a", "", "first root", complex("0", "1")}, {"b", "", "", complex("0", "1")}}));
  ASSERT_TRUE(fig);
  const std::string& b = fig->body;
  // The search starts at the first mark, which passes over any text of the same class drawn before
  // it.
  const std::size_t first = b.find("<text class=\"ovp-mt\" x=\"", b.find("<circle class=\"ovp-m\""));
  const std::size_t second = b.find("<text class=\"ovp-mt\" x=\"", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Inside the plane the roots go by their plain names.
  EXPECT_TRUE(has(b, ">first root = 0 + 1i</text>"));
  EXPECT_TRUE(has(b, ">b = 0 + 1i</text>"));
  // The second label clears the first: a line of 15-unit text takes 16.5 units up and
  // down, and its width across.
  const auto number_after = [&](const char* key, std::size_t at) {
    // Reads the number that follows the first key found from the given position on; stod stops at
    // the closing quote.
    return std::stod(b.substr(b.find(key, at) + std::string_view(key).size()));
  };
  const double x1 = number_after(" x=\"", first), x2 = number_after(" x=\"", second);
  const double w1 = figure_text_width("first root = 0 + 1i", kChartTitleStyle);
  const double w2 = figure_text_width("b = 0 + 1i", kChartTitleStyle);
  // Being clear in one direction is enough: side by side on one line, or on lines at least 16.5
  // units apart.
  const bool apart_across = x1 + w1 <= x2 || x2 + w2 <= x1;
  const bool apart_up = std::fabs(number_after(" y=\"", second) - number_after(" y=\"", first)) >= 16.5;
  EXPECT_TRUE(apart_across || apart_up) << b;
}

// The root and the radius are both close to 0, so it is the circle that widens the frame. With a
// plane 234 units high the radius is 234 / 2.32 = 100.9.
TEST(ComplexRoots, UnitCircleForARadius) {
  const auto fig = draw(context_of({{"l1", "", "", complex("0.1", "0.1")}, {"rho", "", "spectral radius", JsonValue::number("0.14")}}));
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "stroke-dasharray=\"5 4\""));
  EXPECT_TRUE(fig->caption.ends_with(" Dashed: the unit circle."));
  // The frame reaches from -1 to 1 on both axes: the circle's radius is 1 / 2.32 of the height.
  EXPECT_TRUE(has(fig->body, "r=\"100.9\"/>"));
}

TEST(ComplexRoots, TracksFollowTheVariedInputInAscendingOrder) {
  RootsFixture f;
  // Of the values tried only 1.75 lies above this limit, so one solve of the 13 fails and each
  // track keeps 12 points.
  f.refuse_above = 1.7;
  auto ctx = context_of({{"l1", "", "", complex("0.5", "0")}, {"l2", "", "", complex("0.5", "0")}});
  ctx.inputs = f.inputs;
  VariedInput varied;
  varied.name = "a";
  varied.value = 1;  // tried over 0.25 .. 1.75: 12 values and 1 itself
  Sampler sampler = f.sampler(40);
  const auto fig = draw(ctx, &varied, &sampler);
  ASSERT_TRUE(fig);
  EXPECT_EQ(f.asked.size(), 13u);
  // A refused solve uses up a sample like any other.
  EXPECT_EQ(sampler.samples_taken, 13u);
  EXPECT_EQ(fig->title, "The roots in the complex plane as a varies");
  EXPECT_EQ(fig->caption,
            "Your inputs give l1 = 0.5, l2 = 0.5. The lines trace each root as a runs from 0.25 to 1.75 (the "
            "other inputs as entered).");
  // One path per root, its points in ascending order of the input: re = a / 2 rises along l1's track
  // while complex, then continues on the real axis (a / 2 + 1).
  ASSERT_EQ(count(fig->body, "<path class=\"ovp-c\""), 1u);
  // The closing quote in the pattern above keeps ovp-c from matching ovp-c2 as well.
  ASSERT_EQ(count(fig->body, "<path class=\"ovp-c2\""), 1u);
  const std::string& b = fig->body;
  // This runs from the first path's data to the end of the body, so the loop below stops at the
  // first quote. Each M or L is followed directly by its x coordinate.
  const std::string d = b.substr(b.find("d=\"", b.find("<path class=\"ovp-c\"")) + 3);
  std::vector<double> xs;
  for (std::size_t at = 0; (at = d.find_first_of("ML", at)) < d.find('"'); ++at) xs.push_back(std::stod(d.substr(at + 1)));
  ASSERT_EQ(xs.size(), 12u);  // the sample at 1.75 was refused
  // The next test shows that both ends are solved first, so points joined in solving order would
  // run back and forth. The jump at 1, where the real part gains 1, also goes to the right.
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]);
}

TEST(ComplexRoots, SamplingStopsWhenTheSamplerCloses) {
  RootsFixture f;
  auto ctx = context_of({{"l1", "", "", complex("0.5", "0.7")}});
  ctx.inputs = f.inputs;
  VariedInput varied;
  varied.name = "a";
  varied.value = 0.5;
  Sampler sampler = f.sampler(4);  // 4 values asked for, and 4 samples allowed
  // The capture copies the earlier function before the assignment replaces it; calling
  // f.answer_for inside would call the wrapper itself.
  f.answer_for = [inner = f.answer_for, &f](const std::vector<NamedInput>& in) {
    if (f.solves == 2) f.time = std::chrono::microseconds(250'000);  // the clock runs out during the second
    return inner(in);
  };
  const auto fig = draw(ctx, &varied, &sampler);
  ASSERT_TRUE(fig);
  // The range is 0.25 to 1.75 times the value 0.5. The second solve is still recorded, although
  // the clock runs out during it, and the two inner values are not asked for.
  EXPECT_EQ(f.asked, (std::vector<double>{0.125, 0.875}));  // both ends first
  // Sampling leaves no step limit in force behind it.
  EXPECT_EQ(step_budget().step_limit, UINT64_MAX);
}

TEST(ComplexRoots, AClosedSamplerDrawsNoLinesButNamesTheRange) {
  RootsFixture f;
  auto ctx = context_of({{"l1", "", "", complex("0", "1")}});
  ctx.inputs = f.inputs;
  VariedInput varied;
  varied.name = "A";
  varied.kind = VariedInput::Kind::Entry;
  varied.matrix = true;
  varied.columns = 2;
  // Entries count from 0 along the rows: with two columns, index 1 is row 1, column 2, hence the
  // name A[1,2].
  varied.entry_index = 1;
  Sampler sampler = f.sampler(40);
  // The clock is past its limit before drawing starts, so not one solve is made, yet title and
  // caption still name the input and its range.
  f.time = std::chrono::microseconds(300'000);
  const auto fig = draw(ctx, &varied, &sampler);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(f.asked.empty());
  EXPECT_FALSE(has(fig->body, "<path"));
  EXPECT_EQ(fig->title, "The roots in the complex plane as A[1,2] varies");
  EXPECT_TRUE(has(fig->caption, "as A[1,2] runs from -1 to 1"));
}

}  // namespace complex_roots_test
}  // namespace ov
