// Probing varied inputs into sweep plans, on a fixture whose solve answers from a formula
// of the inputs: which probe set decides, the plan's score, range flags, series and
// shade symbol, the values tried, and the plans made without probing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "figure_json.hpp"
#include "ov/convert.hpp"
#include "ov/figure_planner.hpp"
#include "ov/text.hpp"
#include "sampler_fixture.hpp"

namespace ov {
namespace {

using Values = std::map<std::string, double>;

// A fixture whose outputs are computed from the inputs' numbers; every input value
// tried is recorded in order.
struct ProbeFixture {
  SamplerFixture f;
  std::vector<double> tried;  // the value of `watched` in each solve
  std::string watched;

  ProbeFixture(std::function<std::vector<OutputValue>(const Values&)> outputs_of, std::string watched_input = "a")
      : watched(std::move(watched_input)) {
    Procedure p;
    p.key = "fixture";
    p.primary = "y";
    f.model.procedures.push_back(p);
    f.answer_for = [this, outputs_of](const std::vector<NamedInput>& inputs) {
      Values values;
      // strtod, which reads a subnormal value (stod throws on one).
      for (const NamedInput& in : inputs) values[in.name] = std::strtod(in.value.as_text().c_str(), nullptr);
      tried.push_back(values[watched]);
      Answer a;
      a.outcome = "SOLVED";
      a.values = outputs_of(values);
      return a;
    };
  }
};

OutputValue number(std::string symbol, double x) {
  return OutputValue{std::move(symbol), JsonValue::number(format_json_float(x)), ""};
}
OutputValue text(std::string symbol, std::string t) { return OutputValue{std::move(symbol), JsonValue::string(t), ""}; }

VariedInput whole(std::string name, double value, bool integer = false) {
  VariedInput v;
  v.name = std::move(name);
  v.label = v.name;
  v.value = value;
  v.integer = integer;
  return v;
}

struct Probed {
  std::vector<SweepPlan> plans;
  std::vector<double> tried;
};

// The user's outputs are those of a solve at the entered values.
Probed probe(ProbeFixture& fx, const std::vector<NamedInput>& inputs, std::vector<VariedInput> varied,
             std::uint64_t budget = 400) {
  Sampler s = fx.f.make(budget);
  use_cached_baseline(s, 100);
  Answer user = fx.f.answer_for(inputs);
  fx.tried.clear();
  PlannerContext context = read_planner_context(fx.f.model, "fixture", "y",
                                                collect_outputs(fx.f.model, "fixture", user), inputs);
  Probed out;
  out.plans = plan_sweeps(s, context, std::move(varied));
  out.tried = fx.tried;
  return out;
}

std::vector<NamedInput> inputs_of(const Values& values) {
  std::vector<NamedInput> out;
  for (const auto& [name, x] : values) out.push_back({name, InputValue::text(format_float_repr(x))});
  return out;
}

TEST(Probes, TheFirstNearSetDecidesForALinearAnswer) {
  ProbeFixture fx([](const Values& v) { return std::vector<OutputValue>{number("y", v.at("a"))}; });
  const Probed p = probe(fx, inputs_of({{"a", 2}}), {whole("a", 2)});
  ASSERT_EQ(p.plans.size(), 1u);
  EXPECT_EQ(p.tried, (std::vector<double>{1.2, 2.8}));
  EXPECT_DOUBLE_EQ(p.plans[0].score, 0.8 / 3.2);
  const VariedInput& v = p.plans[0].input;
  EXPECT_FALSE(v.step || v.symmetric || v.logarithmic || v.walk);
  ASSERT_EQ(v.series.size(), 1u);
  EXPECT_EQ(v.series[0].symbol, "y");
  EXPECT_FALSE(v.shade_symbol);
}

// A change is measured as the change it is at either end of the range: at subnormal
// scale (no floor of 1e-300 hides it) and where the two values' sum passes the largest
// double (a sign flip of 1.7e308 is the largest change there is).
TEST(Probes, ChangesAreMeasuredAtTheRangesEnds) {
  struct Case {
    double a;
    std::function<double(double)> y;
    double score;
  };
  const Case cases[] = {
      {1e-320, [](double a) { return a; }, 0.25},  // |0.6a - a| / 1.6a
      {2, [](double a) { return a > 1.5 ? -1.7e308 : 1.7e308; }, 1},
  };
  for (const Case& c : cases) {
    ProbeFixture fx([&c](const Values& v) { return std::vector<OutputValue>{number("y", c.y(v.at("a")))}; });
    const Probed p = probe(fx, inputs_of({{"a", c.a}}), {whole("a", c.a)});
    ASSERT_EQ(p.plans.size(), 1u) << c.a;
    EXPECT_NEAR(p.plans[0].score, c.score, 1e-3) << c.a;
  }
}

TEST(Probes, TheLogarithmicSetDecidesWhenNearValuesDoNotMove) {
  // Flat from 0.5 to 10: only a tenth or ten times the entered value leaves the plateau.
  ProbeFixture fx([](const Values& v) {
    const double a = std::fabs(v.at("a"));
    return std::vector<OutputValue>{number("y", a >= 0.5 && a <= 10 ? 1.0 : 2.0)};
  });
  const Probed p = probe(fx, inputs_of({{"a", 2.2}}), {whole("a", 2.2)});
  ASSERT_EQ(p.plans.size(), 1u);
  EXPECT_TRUE(p.plans[0].input.logarithmic);
  EXPECT_FALSE(p.plans[0].input.symmetric);
  EXPECT_DOUBLE_EQ(p.plans[0].score, 1.0 / 3.0);
  EXPECT_EQ(p.tried.size(), 12u);  // 3 near sets, the symmetric set, the logarithmic set
}

TEST(Probes, WholeNumbersStayInsideTheWindowAndWalkWithinTheBounds) {
  ProbeFixture fx([](const Values&) { return std::vector<OutputValue>{number("y", 1)}; });
  VariedInput k = whole("a", 25, true);
  k.lower = 20;
  const Probed p = probe(fx, inputs_of({{"a", 25}}), {k});
  EXPECT_TRUE(p.plans.empty());  // the answer never moves
  EXPECT_EQ(p.tried, (std::vector<double>{35, 24, 26, 23, 27, 22, 28, 21, 29, 31,  // near sets in [20, 45]
                                          24, 26, 23, 27, 22, 28, 21, 29}));     // the walk: 8 answered rows
}

TEST(Probes, AFlippingTextAddsOneAndShadesTheSweep) {
  ProbeFixture fx([](const Values& v) {
    return std::vector<OutputValue>{number("y", v.at("a")), text("kind", "fixed"),
                                    OutputValue{"big", JsonValue::boolean(v.at("a") > 2.5), ""}};
  });
  const Probed p = probe(fx, inputs_of({{"a", 2}}), {whole("a", 2)});
  ASSERT_EQ(p.plans.size(), 1u);
  EXPECT_DOUBLE_EQ(p.plans[0].score, 1 + 0.8 / 3.2);
  EXPECT_EQ(p.plans[0].input.shade_symbol, "big");
}

TEST(Probes, PlansAreSortedByScoreAndStableOnTies) {
  ProbeFixture same([](const Values& v) { return std::vector<OutputValue>{number("y", v.at("a") + v.at("b"))}; });
  const Probed tie = probe(same, inputs_of({{"a", 2}, {"b", 2}}), {whole("a", 2), whole("b", 2)});
  ASSERT_EQ(tie.plans.size(), 2u);
  EXPECT_EQ(tie.plans[0].score, tie.plans[1].score);
  EXPECT_EQ(tie.plans[0].input.name, "a");
  EXPECT_EQ(tie.plans[1].input.name, "b");

  ProbeFixture weighted([](const Values& v) { return std::vector<OutputValue>{number("y", v.at("a") + 5 * v.at("b"))}; });
  const Probed sorted = probe(weighted, inputs_of({{"a", 2}, {"b", 2}}), {whole("a", 2), whole("b", 2)});
  ASSERT_EQ(sorted.plans.size(), 2u);
  EXPECT_EQ(sorted.plans[0].input.name, "b");
  EXPECT_GT(sorted.plans[0].score, sorted.plans[1].score);
}

TEST(Probes, SeriesFollowTheOutputThatMoves) {
  // The primary y does not move; z moves most of the others and is plotted instead.
  ProbeFixture fx([](const Values& v) {
    return std::vector<OutputValue>{number("y", 1), number("w", 10 + v.at("a")), number("z", v.at("a"))};
  });
  const Probed p = probe(fx, inputs_of({{"a", 2}}), {whole("a", 2)});
  ASSERT_EQ(p.plans.size(), 1u);
  ASSERT_EQ(p.plans[0].input.series.size(), 1u);
  EXPECT_EQ(p.plans[0].input.series[0].symbol, "z");
}

TEST(Probes, WithFewSamplesLeftTheFirstInputIsPlannedWithoutProbing) {
  ProbeFixture fx([](const Values& v) { return std::vector<OutputValue>{number("y", v.at("a"))}; });
  const Probed nine = probe(fx, inputs_of({{"a", 40}}), {whole("a", 40, true), whole("b", 3)}, 9);
  EXPECT_TRUE(nine.tried.empty());
  ASSERT_EQ(nine.plans.size(), 1u);
  EXPECT_EQ(nine.plans[0].score, 1.0);
  EXPECT_EQ(nine.plans[0].input.name, "a");
  EXPECT_FALSE(nine.plans[0].input.allowed_values);

  const Probed two = probe(fx, inputs_of({{"a", 40}}), {whole("a", 40, true)}, 2);
  ASSERT_EQ(two.plans.size(), 1u);
  EXPECT_EQ(two.plans[0].input.allowed_values, (std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}));
  EXPECT_TRUE(two.plans[0].input.logarithmic);

  const Probed decimal = probe(fx, inputs_of({{"a", 2}}), {whole("a", 2)}, 5);
  ASSERT_EQ(decimal.plans.size(), 1u);
  ASSERT_TRUE(decimal.plans[0].input.allowed_values);
  EXPECT_DOUBLE_EQ((*decimal.plans[0].input.allowed_values)[0], 1.4);
  EXPECT_DOUBLE_EQ((*decimal.plans[0].input.allowed_values)[1], 2.6);
}

}  // namespace
}  // namespace ov
