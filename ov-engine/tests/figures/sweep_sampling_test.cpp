/*
 * Checks which x values collect_sweep_samples re-solves around a user's value, and what it records
 * when an x is answered, refused, too slow or not reached. SweepFixture plugs a stub solver into
 * the sampler and logs the x of its calls, so a test can compare the order of solving with the
 * sorted samples that come back. A typical test sets the fixture's rules, takes a sampler with a
 * cached baseline, adjusts a VariedInput and collects. The cases cover the outward walk, the
 * coarse-to-fine pass and the narrower second pass, whose positions are also tested directly
 * through refinement_positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ov/figure_sampler.hpp"
#include "ov/text.hpp"
#include "sampler_fixture.hpp"

namespace ov {
namespace sweep_sampling_test {

using std::chrono::microseconds;

// A capability with one input x and an output y; `answers(x)` decides whether a re-solve
// at x is SOLVED (y = x * x) or refused. Records every x it is asked.
struct SweepFixture : SamplerFixture {
  std::vector<double> asked;
  // Read by the solver at call time, so a test can replace it after construction, as long as it
  // does so before collecting.
  std::function<bool(double)> answers = [](double) { return true; };
  std::vector<NamedInput> inputs{NamedInput{"x", InputValue::floating(3)}};
  PlannerContext context;

  SweepFixture() {
    Procedure p;
    p.key = "fixture";
    p.outputs = {OutputSpec{"y", "number", "the square", {}}};
    model.procedures.push_back(p);
    // The lambda keeps a pointer to this fixture, so the fixture must stay in place while a
    // sampler can call it; a copy would still log into the original.
    answer_for = [this](const std::vector<NamedInput>& in) {
      const double x = std::strtod(in.at(0).value.as_text().c_str(), nullptr);
      // Logged before the refusal check, so refused values count in asked too.
      asked.push_back(x);
      if (!answers(x)) return answer_with_message("INVALID_INPUT", "no");
      Answer a;
      a.outcome = "SOLVED";
      a.values = {OutputValue{"y", JsonValue::number(format_float_repr(x * x)), ""}};
      return a;
    };
    // Matches the default input, 3 * 3 = 9. Tests that vary from 2 or 2.5 keep this same baseline
    // answer, so they check only the x of the user's point and not its y.
    context.outputs = {FigureOutput{"y", "", "the square", JsonValue::number("9")}};
    context.inputs = inputs;
  }

  // The cached baseline gives the user's own point without a re-solve, so the whole budget goes to
  // other values: a budget of 5 yields 5 solves and 6 samples.
  Sampler cached(std::uint64_t budget) {
    Sampler s = make(budget);
    use_cached_baseline(s, 2000);
    return s;
  }
};

// The single series on y gives each sample one entry in values, which is why the tests read
// values.at(0).
VariedInput varied_x(double v) {
  VariedInput in;
  in.name = "x";
  in.label = "x";
  in.value = v;
  in.series = {SeriesRef{"y", std::nullopt}};
  return in;
}

// Keeps the order of the samples, so comparing the result with a list also checks that they are
// sorted by x.
std::vector<double> xs_of(const SweepSamples& s) {
  std::vector<double> xs;
  for (const SweepSample& sample : s.samples) xs.push_back(sample.x);
  return xs;
}

TEST(SweepWalk, GoesOutwardSkippingValuesBelowTheBoundUntilSixteenAnswer) {
  SweepFixture f;
  Sampler s = f.cached(400);
  VariedInput in = varied_x(3);
  in.walk = true;
  in.integer = true;
  in.lower = 0;
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 9);
  // The walk alternates below and above 3: 2, 4, 1, 5, 0, 6. The next lower value, -1, breaks the
  // bound of 0, so only the upper side goes on. The 15 solves and the user's point make the
  // sixteen answers that end it.
  EXPECT_EQ(f.asked, (std::vector<double>{2, 4, 1, 5, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  std::vector<double> expected;
  for (int x = 0; x <= 15; ++x) expected.push_back(x);
  EXPECT_EQ(xs_of(out), expected);
  EXPECT_EQ(out.samples[3].values.at(0), 9.0);  // the user's point, read from the answer
  EXPECT_EQ(out.samples[15].values.at(0), 225.0);
}

TEST(SweepWalk, StepsByOneFromAFractionalValue) {
  SweepFixture f;
  Sampler s = f.cached(400);
  VariedInput in = varied_x(2.5);
  in.walk = true;
  collect_sweep_samples(s, f.context, in, 9);
  ASSERT_GE(f.asked.size(), 2u);
  // The walk keeps the fraction: 2.5 - 1 and 2.5 + 1, not the nearest whole numbers.
  EXPECT_EQ(f.asked[0], 1.5);
  EXPECT_EQ(f.asked[1], 3.5);
}

TEST(SweepWalk, EndsAfterItsAttemptsWhenNothingAnswers) {
  SweepFixture f;
  f.answers = [](double) { return false; };
  Sampler s = f.cached(400);
  VariedInput in = varied_x(3);
  in.walk = true;
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 5);
  EXPECT_EQ(f.asked.size(), 96u);  // 4 x max(5, 24)
  // The 96 refused values stay in the result as samples without an answer, next to the user's
  // point at 3.
  ASSERT_EQ(out.samples.size(), 97u);
  for (const SweepSample& sample : out.samples) EXPECT_EQ(sample_has_answer(sample), sample.x == 3) << sample.x;
}

TEST(SweepWalk, EndsWhenTheSamplerCloses) {
  SweepFixture f;
  Sampler s = f.cached(5);
  VariedInput in = varied_x(3);
  in.walk = true;
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 9);
  EXPECT_EQ(f.asked.size(), 5u);
  EXPECT_EQ(out.samples.size(), 6u);
}

TEST(SweepPasses, VisitTheSampleValuesCoarseToFine) {
  SweepFixture f;
  Sampler s = f.cached(400);
  VariedInput in = varied_x(2);  // 0.5 .. 3.5 in quarters of the range; 2 is the user's
  in.step = 0.75;                // a step: no refinement pass
  in.lower = 0.5;
  in.upper = 3.5;
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 5);
  // The two ends come first, then the points halfway between those already placed. The middle, 2,
  // is the user's value and is not solved, which leaves 1.25 and 2.75.
  EXPECT_EQ(f.asked, (std::vector<double>{0.5, 3.5, 1.25, 2.75}));
  EXPECT_EQ(xs_of(out), (std::vector<double>{0.5, 1.25, 2, 2.75, 3.5}));
}

TEST(SweepPasses, APositionNearTheValueIsTheUsersPointAtTheValueItself) {
  SweepFixture f;
  Sampler s = f.cached(400);
  // Off from the allowed value 2 by far less than the spacing of the list. The position must merge
  // with the user's point and keep the user's exact x, or 2 would be solved and sampled beside it.
  VariedInput in = varied_x(2 + 1e-13);
  in.allowed_values = std::vector<double>{1, 2, 3};
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 3);
  EXPECT_EQ(xs_of(out), (std::vector<double>{1, 2 + 1e-13, 3}));
  EXPECT_EQ(f.asked, (std::vector<double>{1, 3}));
}

TEST(SweepPasses, AClosedSamplerStillGivesTheUsersPoint) {
  SweepFixture f;
  Sampler s = f.cached(400);
  // The time moves on after the sampler is made, so it is closed before the first re-solve,
  // although none of its budget is spent.
  f.time = microseconds(300'000);
  const SweepSamples out = collect_sweep_samples(s, f.context, varied_x(2), 5);
  EXPECT_TRUE(f.asked.empty());
  EXPECT_EQ(xs_of(out), (std::vector<double>{2}));
}

TEST(SweepPasses, AValueThatTakesTooLongGetsNoSampleAndIsNotTriedAgain) {
  SweepFixture f;
  Sampler s = f.cached(400);
  VariedInput in = varied_x(2);
  in.allowed_values = std::vector<double>{1, 2, 3, 3};  // 3 comes twice
  f.steps_for = [](const std::vector<NamedInput>& inputs) -> std::uint64_t {
    // Compares text, so it relies on a non-integer input writing 3 as "3.0".
    return inputs.at(0).value.as_text() == "3.0" ? 1'000'000 : 100;
  };
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 4);
  // The slow value is reported here once, even though the list holds it twice, and it leaves no
  // sample behind. A refused value, by contrast, does become a sample.
  EXPECT_EQ(out.too_long, (std::vector<double>{3}));
  EXPECT_EQ(xs_of(out), (std::vector<double>{1, 2}));
  EXPECT_EQ(f.solves, 2u);  // 1, and 3 once
}

TEST(SweepPasses, ARefusedValueIsASampleWithoutAnAnswer) {
  SweepFixture f;
  f.answers = [](double x) { return x != 1; };
  Sampler s = f.cached(400);
  VariedInput in = varied_x(2);
  in.integer = true;
  in.allowed_values = std::vector<double>{1, 2, 3};
  const SweepSamples out = collect_sweep_samples(s, f.context, in, 3);
  ASSERT_EQ(out.samples.size(), 3u);
  EXPECT_FALSE(sample_has_answer(out.samples[0]));
  // One empty entry for the one series: the list keeps its length when the solver refuses.
  EXPECT_EQ(out.samples[0].values, (std::vector<std::optional<double>>{std::nullopt}));
  EXPECT_TRUE(sample_has_answer(out.samples[2]));
}

SweepSample answered_at(double x, bool answered) {
  SweepSample s;
  s.x = x;
  s.values = {answered ? std::optional<double>(1.0) : std::nullopt};
  return s;
}

TEST(SweepRefinement, ZoomsInAroundRareAnswers) {
  std::vector<SweepSample> samples;
  // Two of nine samples answer. Their nearest unanswered neighbours, 3 and 6, become the limits of
  // the finer pass.
  for (int i = 0; i < 9; ++i) samples.push_back(answered_at(i, i == 4 || i == 5));
  const auto positions = refinement_positions(samples, 30);
  ASSERT_EQ(positions.size(), 14u);  // p = min(max(8, 15), 25)
  for (double x : positions) {
    EXPECT_GT(x, 3);
    EXPECT_LT(x, 6);
  }
  // With p = 15 the span from 3 to 6 is cut into fifteen parts and only the 14 inner cuts are
  // returned, so the limits are not sampled twice. The first cut is 3.2.
  EXPECT_EQ(positions.front(), 3 + 3.0 / 15);
  // p has a floor of 8 and a cap of 25, giving 7 and 24 inner cuts.
  EXPECT_EQ(refinement_positions(samples, 8).size(), 7u);
  EXPECT_EQ(refinement_positions(samples, 400).size(), 24u);
  // The ends of the list stand in for missing neighbours.
  samples[0] = answered_at(0, true);
  samples[5] = answered_at(5, false);
  // Answers now sit at 0 and 4. Nothing lies left of 0, so the span runs from 0 itself to 5, and
  // the last of the seven cuts is 7 * 5 / 8 = 4.375.
  const auto wide = refinement_positions(samples, 8);
  ASSERT_EQ(wide.size(), 7u);
  EXPECT_EQ(wide.back(), 0 + (7 * 5.0) / 8);
  // Answers at half the samples or more, or none at all: no refinement.
  samples[5] = answered_at(5, true);
  samples[6] = answered_at(6, true);
  // Answers at 0, 4, 5 and 6 are 4 of 9, just under half, so refinement still happens; the two
  // added below make 6 of 9.
  EXPECT_FALSE(refinement_positions(samples, 30).empty());
  samples[7] = answered_at(7, true);
  samples[8] = answered_at(8, true);
  EXPECT_TRUE(refinement_positions(samples, 30).empty());
  std::vector<SweepSample> none(4, answered_at(0, false));
  EXPECT_TRUE(refinement_positions(none, 30).empty());
}

TEST(SweepRefinement, ASecondPassSolvesTheNewPositions) {
  SweepFixture f;
  // Positions 0.75 .. 5.25 in steps of 0.5625; 3 (index 4) is the user's; only index 5
  // (3.5625) answers among the re-solves.
  f.answers = [](double x) { return x > 3.2 && x < 3.6; };
  Sampler s = f.cached(38);  // 30 left after the first pass's 8 re-solves
  const SweepSamples out = collect_sweep_samples(s, f.context, varied_x(3), 9);
  ASSERT_GE(f.asked.size(), 8u);
  // The 14 new positions lie strictly between 2.4375 and 4.125 in steps of 0.1125; two of
  // them are already sampled (3, the user's point, and 3.5625) and are not solved again.
  EXPECT_EQ(f.asked.size(), 8u + 12u);
  for (std::size_t i = 8; i < f.asked.size(); ++i) {
    EXPECT_GT(f.asked[i], 2.4375);
    EXPECT_LT(f.asked[i], 4.125);
  }
  // The 9 samples of the first pass and the 12 new ones; a repeated 3 or 3.5625 would make the
  // count higher.
  EXPECT_EQ(out.samples.size(), 21u);
  EXPECT_TRUE(std::is_sorted(out.samples.begin(), out.samples.end(),
                             [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; }));
}

TEST(SweepRefinement, NotForIntegerStepOrAllowedInputsNorWithFewSamplesLeft) {
  struct Case {
    const char* what;
    std::function<void(VariedInput&)> change;
    std::uint64_t budget;
  };
  // Answers are as rare here as in the test above, so each case has to be stopped by its own
  // condition. In the last one, 15 - 8 leaves 7 solves, one fewer than the 8 for which
  // refinement_positions is shown to give positions.
  const Case cases[] = {
      {"integer", [](VariedInput& in) { in.integer = true; }, 400},
      {"step", [](VariedInput& in) { in.step = 0.1; }, 400},
      {"allowed values", [](VariedInput& in) { in.allowed_values = std::vector<double>{1, 2, 3, 4, 5, 6, 7}; }, 400},
      {"seven left", [](VariedInput&) {}, 8 + 7},
  };
  for (const Case& c : cases) {
    SweepFixture f;
    f.answers = [](double x) { return x > 3.2 && x < 3.6; };
    Sampler s = f.cached(c.budget);
    VariedInput in = varied_x(3);
    c.change(in);
    collect_sweep_samples(s, f.context, in, 9);
    // The first pass asks for 9 samples, so more solves than that would mean a second pass had
    // run.
    EXPECT_LE(f.asked.size(), 9u) << c.what;
  }
}

}  // namespace sweep_sampling_test
}  // namespace ov
