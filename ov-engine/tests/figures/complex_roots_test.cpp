#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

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

std::optional<DrawnFigure> draw(const PlannerContext& ctx, const VariedInput* varied = nullptr,
                                RootSampling* sampling = nullptr) {
  auto fig = draw_complex_roots(ctx, varied, sampling);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

// A sampler over a pair l = v/2 +- i sqrt(1 - v): complex while v < 1, real beyond.
struct FakeSampler {
  std::uint64_t left = 40;
  std::size_t open_for = 1000;  // solves allowed before the sampler closes
  std::vector<double> asked;
  RootSampling ops() {
    RootSampling s;
    s.samples_left = [this] { return left; };
    s.sampling_open = [this] { return asked.size() < open_for; };
    s.sample_values = [](std::size_t n) {
      std::vector<double> v;
      for (std::size_t i = 0; i < n; ++i) v.push_back(-1 + 3.0 * static_cast<double>(i) / static_cast<double>(n - 1));
      return v;
    };
    s.refinement_order = [](std::size_t n) {
      std::vector<std::size_t> order;
      for (std::size_t i = n; i-- > 0;) order.push_back(i);  // descending: the tracks must sort them
      return order;
    };
    s.sample_range = [] { return std::pair{-1.0, 2.0}; };
    s.solve_at = [this](double v) -> std::optional<std::vector<FigureOutput>> {
      asked.push_back(v);
      if (v > 1.9) return std::nullopt;  // refused
      const double re = v / 2;
      if (v < 1) {
        const double im = std::sqrt(1 - v);
        return std::vector<FigureOutput>{
            {"l1", "", "", complex(std::to_string(re), std::to_string(im))},
            {"l2", "", "", complex(std::to_string(re), std::to_string(-im))}};
      }
      return std::vector<FigureOutput>{{"l1", "", "", JsonValue::number(std::to_string(re + 1))},
                                       {"l2", "", "", JsonValue::number(std::to_string(re - 1))}};
    };
    return s;
  }
};

TEST(ComplexRoots, SampleCountFollowsTheSamplesLeft) {
  const std::pair<std::uint64_t, std::size_t> cases[] = {{0, 2},  {1, 2},   {2, 2},   {3, 3},  {5, 5},
                                                         {20, 9}, {40, 12}, {104, 31}, {1000, 31}};
  for (auto [left, n] : cases) EXPECT_EQ(root_sample_count(left), n) << left;
}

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

TEST(ComplexRoots, EqualRootsHaveTheirLabelsSixteenApart) {
  const auto fig = draw(context_of({{"a", "", "", complex("0", "1")}, {"b", "", "", complex("0", "1")}}));
  ASSERT_TRUE(fig);
  const std::string& b = fig->body;
  const std::size_t first = b.find("<text class=\"ovp-mt\" x=\"", b.find("<circle class=\"ovp-m\""));
  const std::size_t second = b.find("<text class=\"ovp-mt\" x=\"", first + 1);
  ASSERT_NE(second, std::string::npos);
  const auto y_of = [&](std::size_t at) { return std::stod(b.substr(b.find("y=\"", at) + 3)); };
  EXPECT_DOUBLE_EQ(y_of(second) - y_of(first), 16.0);
}

TEST(ComplexRoots, UnitCircleForARadius) {
  const auto fig = draw(context_of({{"l1", "", "", complex("0.1", "0.1")}, {"rho", "", "spectral radius", JsonValue::number("0.14")}}));
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "stroke-dasharray=\"5 4\""));
  EXPECT_TRUE(fig->caption.ends_with(" Dashed: the unit circle."));
  // The frame reaches from -1 to 1 on both axes: the circle's radius is 1 / 2.32 of the height.
  EXPECT_TRUE(has(fig->body, "r=\"100.9\"/>"));
}

TEST(ComplexRoots, TracksFollowTheVariedInputInAscendingOrder) {
  const auto ctx = context_of({{"l1", "", "", complex("0", "1")}, {"l2", "", "", complex("0", "-1")}});
  VariedInput varied;
  varied.name = "a";
  FakeSampler sampler;
  RootSampling ops = sampler.ops();
  const auto fig = draw(ctx, &varied, &ops);
  ASSERT_TRUE(fig);
  EXPECT_EQ(sampler.asked.size(), 12u);
  EXPECT_EQ(fig->title, "The roots in the complex plane as a varies");
  EXPECT_EQ(fig->caption,
            "Your inputs give l1 = 0 + 1i, l2 = 0 - 1i. The lines trace each root as a runs from -1 to 2 (the other "
            "inputs as entered).");
  // One path per root, its points in ascending order of the input: re = v / 2 rises along l1's track
  // while complex, then jumps to the real axis (v / 2 + 1).
  ASSERT_EQ(count(fig->body, "<path class=\"ovp-c\""), 1u);
  ASSERT_EQ(count(fig->body, "<path class=\"ovp-c2\""), 1u);
  const std::string& b = fig->body;
  const std::string d = b.substr(b.find("d=\"", b.find("<path class=\"ovp-c\"")) + 3);
  std::vector<double> xs;
  for (std::size_t at = 0; (at = d.find_first_of("ML", at)) < d.find('"'); ++at) xs.push_back(std::stod(d.substr(at + 1)));
  ASSERT_EQ(xs.size(), 11u);  // the twelfth sample was refused
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GT(xs[i], xs[i - 1]);
}

TEST(ComplexRoots, AClosedSamplerDrawsNoLinesButNamesTheRange) {
  const auto ctx = context_of({{"l1", "", "", complex("0", "1")}});
  VariedInput varied;
  varied.name = "A";
  varied.kind = VariedInput::Kind::Entry;
  varied.matrix = true;
  varied.columns = 2;
  varied.entry_index = 1;
  FakeSampler sampler;
  sampler.open_for = 0;
  RootSampling ops = sampler.ops();
  const auto fig = draw(ctx, &varied, &ops);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(sampler.asked.empty());
  EXPECT_FALSE(has(fig->body, "<path"));
  EXPECT_EQ(fig->title, "The roots in the complex plane as A[1,2] varies");
  EXPECT_TRUE(has(fig->caption, "as A[1,2] runs from -1 to 2"));
}

}  // namespace
}  // namespace ov
