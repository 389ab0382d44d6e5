/*
 * Checks the sampler that re-solves a capability with changed inputs under limits on count, steps
 * and time. The user's own solve, or a cached answer's step count, must set the baseline first;
 * from it follow the step total and the allowance of each later solve. That allowance is enforced
 * through the shared step_budget(), so the tests also check that its limit is lifted after a
 * solve. The fixture supplies a settable clock, cost and answer, which makes the counts exact. The
 * later tests cover the two ends of a sample: writing the varied value into the inputs and reading
 * the outputs from the answer.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ov/figure_sampler.hpp"
#include "ov/ops.hpp"
#include "sampler_fixture.hpp"

namespace ov {
namespace {

using std::chrono::microseconds;
// Used both as the step limit that stands for unlimited and as the value at which a step total
// saturates.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

std::vector<NamedInput> one_input() { return {NamedInput{"x", InputValue::text("1")}}; }

// The budget is held within 1 to 400, and a missing one counts as 400. A solve time is later
// divided by, so zero, negative and non-finite times are treated as not reported.
TEST(Sampler, MakeClampsTheBudgetAndKeepsOnlyAUsableSolveTime) {
  SamplerFixture f;
  EXPECT_EQ(f.make(std::nullopt).sample_budget, 400u);
  EXPECT_EQ(f.make(0).sample_budget, 1u);
  EXPECT_EQ(f.make(1000).sample_budget, 400u);
  EXPECT_EQ(f.make(7).sample_budget, 7u);
  for (double ms : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(f.make(7, ms).ms) << ms;
  EXPECT_EQ(f.make(7, 0.25).ms, 0.25);
}

TEST(Sampler, WithBudgetOneTheUsersSolveIsTheOnlySample) {
  SamplerFixture f;
  Sampler s = f.make(1);
  ASSERT_TRUE(sample_solve(s, one_input()));
  EXPECT_TRUE(s.baseline_known);
  EXPECT_EQ(s.baseline_steps, 2000u);  // 100 steps, raised to the floor
  // The user's solve is charged at the raised baseline, not at the 100 steps it took. It is left
  // out of the limited counters, which feed the mean cost of a sample.
  EXPECT_EQ(s.steps_spent, 2000u);
  EXPECT_EQ(s.limited_solves, 0u);
  EXPECT_EQ(f.allowances_seen.at(0), kU64Max);  // the user's solve runs unlimited
  // Refused before solving: the fixture's solve count stays at 1.
  EXPECT_FALSE(sample_solve(s, one_input()));
  EXPECT_EQ(f.solves, 1u);
  EXPECT_EQ(s.samples_taken, 1u);
  EXPECT_EQ(samples_left(s), 0u);
  EXPECT_FALSE(sampling_open(s));
}

TEST(Sampler, ACachedAnswerSetsTheBaselineAndTheLimits) {
  SamplerFixture f;
  Sampler s = f.make(400);
  use_cached_baseline(s, 100);
  EXPECT_EQ(s.baseline_steps, 2000u);
  EXPECT_EQ(s.steps_spent, 0u);
  // Without a solve time the total is one and a half baselines per budgeted sample: 2000 x 400 x
  // 1.5.
  EXPECT_EQ(sampler_step_total(s), 1'200'000u);
  EXPECT_EQ(sample_allowance(s), 150'000u);  // 1/8 of the total beats 1.5 x 2000
  ASSERT_TRUE(sample_solve(s, one_input()));
  EXPECT_EQ(f.allowances_seen.at(0), 150'000u);
  // The limit belongs to the shared budget, so it must be back at unlimited once the sample is
  // done, or later solves would run under it.
  EXPECT_EQ(step_budget().step_limit, kU64Max);
  EXPECT_EQ(s.samples_taken, 1u);
  // A limited sample is charged what it used, with no floor.
  EXPECT_EQ(s.steps_spent, 100u);
  EXPECT_EQ(s.limited_steps, 100u);
  EXPECT_EQ(s.limited_solves, 1u);
}

TEST(Sampler, AReportedSolveTimeSetsTheCountCapAndTheStepTotal) {
  struct Case {
    double ms;
    std::uint64_t baseline, budget, cap, total;
  };
  // The total is the baseline times the solves that fit in 450 ms, at most 400 of them. That holds
  // even where the count cap stays at the budget: 19,999 x 400 = 7,999,600 with a cap of 10.
  const Case cases[] = {
      {0.5, 30'000, 10, 400, 12'000'000},  // 450 / 0.5 = 900 solves, capped at 400
      {0.5, 19'999, 10, 10, 7'999'600},    // too cheap for the raised cap
      {3.0, 30'000, 10, 400, 4'500'000},   // 150 solves fit in 450 ms
  };
  for (const Case& c : cases) {
    SamplerFixture f;
    Sampler s = f.make(c.budget, c.ms);
    use_cached_baseline(s, c.baseline);
    EXPECT_EQ(sampler_count_cap(s), c.cap) << c.baseline;
    EXPECT_EQ(sampler_step_total(s), c.total) << c.baseline;
  }
}

TEST(Sampler, StepTotalsSaturate) {
  SamplerFixture f;
  Sampler timed = f.make(400, 1e-9);
  use_cached_baseline(timed, kU64Max);
  EXPECT_EQ(sampler_step_total(timed), kU64Max);
  EXPECT_EQ(sample_allowance(timed), kU64Max);
  // The untimed total has a lower ceiling than the timed one: a hundredth of the 64-bit range
  // times 600 overflows, and the result stops at the largest signed value.
  Sampler untimed = f.make(400);
  use_cached_baseline(untimed, kU64Max / 100);
  EXPECT_EQ(sampler_step_total(untimed), static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  // Nearly no time per solve leaves a zero total: the sampler closes rather than divide.
  Sampler slow = f.make(400, 1e300);
  // At 1e300 ms a solve, 450 ms hold so small a fraction of one that 2000 times it comes to 0
  // whole steps.
  use_cached_baseline(slow, 2000);
  EXPECT_EQ(sampler_step_total(slow), 0u);
  EXPECT_FALSE(sampling_open(slow));
  EXPECT_EQ(samples_left(slow), 0u);
}

TEST(Sampler, AllowanceIsOneAndAHalfSolvesWhenThatIsMoreThanAnEighth) {
  SamplerFixture f;
  Sampler s = f.make(4);
  use_cached_baseline(s, 10'000);  // total 60,000: an eighth is 7,500
  EXPECT_EQ(sample_allowance(s), 15'000u);
  // Set by hand in place of earlier samples: 60,000 - 55,000 leaves 5,000, less than the 15,000 a
  // sample would otherwise get.
  s.steps_spent = 55'000;  // but never more than is left
  EXPECT_EQ(sample_allowance(s), 5'000u);
  s.steps_spent = 59'999;
  EXPECT_EQ(sample_allowance(s), 1u);
}

TEST(Sampler, ASampleOutOfItsAllowanceIsDroppedAndTheLimitLifted) {
  SamplerFixture f;
  Sampler s = f.make(4);
  use_cached_baseline(s, 2000);  // allowance 3,000
  f.steps_per_solve = 5000;
  // The shared counter keeps running from one solve to the next, so the cost of this sample is
  // checked as a difference.
  const std::uint64_t before = step_budget().step_count;
  EXPECT_FALSE(sample_solve(s, one_input()));
  // The sampler keeps its own record that the limit was hit, because the flag in the shared budget
  // is cleared along with the limit.
  EXPECT_TRUE(s.limit_hit);
  EXPECT_EQ(step_budget().step_limit, kU64Max);
  EXPECT_FALSE(step_budget().step_limit_hit);
  EXPECT_EQ(s.steps_spent, 3001u);  // the charge that tripped the limit counts
  EXPECT_EQ(step_budget().step_count - before, 3001u);
  EXPECT_EQ(s.limited_solves, 1u);
  // The next sample starts clean.
  f.steps_per_solve = 10;
  EXPECT_TRUE(sample_solve(s, one_input()));
  // The record describes the latest sample only.
  EXPECT_FALSE(s.limit_hit);
}

// The exception passes through to the caller, but the limit must be lifted on the way out too; a
// leftover allowance of 3,000 steps would cut short unrelated solves.
TEST(Sampler, TheLimitIsLiftedEvenWhenTheSolveThrows) {
  SamplerFixture f;
  Sampler s = f.make(4);
  use_cached_baseline(s, 2000);
  f.answer_for = [](const std::vector<NamedInput>&) -> Answer { throw std::runtime_error("boom"); };
  EXPECT_THROW(sample_solve(s, one_input()), std::runtime_error);
  EXPECT_EQ(step_budget().step_limit, kU64Max);
  EXPECT_FALSE(step_budget().step_limit_hit);
}

TEST(Sampler, AnAnswerOtherThanSolvedCountsButIsDropped) {
  SamplerFixture f;
  Sampler s = f.make(10);
  use_cached_baseline(s, 2000);
  f.answer_for = [](const std::vector<NamedInput>&) { return answer_with_message("INVALID_INPUT", "no"); };
  EXPECT_FALSE(sample_solve(s, one_input()));
  // Tells a refused answer from one that ran out of steps, as both come back empty. Its steps and
  // its place in the count are used up all the same.
  EXPECT_FALSE(s.limit_hit);
  EXPECT_EQ(s.samples_taken, 1u);
  EXPECT_EQ(s.steps_spent, 100u);
  EXPECT_EQ(s.limited_solves, 1u);
}

TEST(Sampler, AfterTheTimeLimitNothingIsSolvedOrCounted) {
  SamplerFixture f;
  Sampler s = f.make(10);
  use_cached_baseline(s, 2000);
  // The limit of 250 ms is exclusive: sampling is open one microsecond before it and closed
  // exactly on it.
  f.time = microseconds(249'999);
  EXPECT_TRUE(sampling_open(s));
  f.time = microseconds(250'000);
  EXPECT_FALSE(sampling_open(s));
  EXPECT_FALSE(sample_solve(s, one_input()));
  EXPECT_EQ(f.solves, 0u);
  EXPECT_EQ(s.samples_taken, 0u);
  EXPECT_EQ(samples_left(s), 0u);
}

// The sampler starts at 1000 and the clock then reads 0. Taken as an unsigned difference, that
// would be a huge elapsed time and would close sampling at once.
TEST(Sampler, AClockBeforeTheStartCountsAsNoTime) {
  SamplerFixture f;
  f.time = microseconds(1000);
  Sampler s = f.make(10);
  f.time = microseconds(0);
  EXPECT_EQ(sampler_elapsed_micros(s), 0u);
  EXPECT_TRUE(sampling_open(s));
}

TEST(Sampler, SamplesLeftIsTheSmallestOfCountStepsAndTime) {
  SamplerFixture f;
  Sampler s = f.make(400);
  use_cached_baseline(s, 2000);  // total 1,200,000
  // With no limited sample taken yet, the baseline serves as the expected cost; afterwards their
  // mean does.
  EXPECT_EQ(samples_left(s), 400u);  // the steps part is 1,200,000 / 2000 = 600
  f.steps_per_solve = 10'000;
  ASSERT_TRUE(sample_solve(s, one_input()));
  ASSERT_TRUE(sample_solve(s, one_input()));
  // Count: 398. Steps: 1,180,000 / 10,000 = 118.
  EXPECT_EQ(samples_left(s), 118u);
  f.time = microseconds(50'000);  // 25 ms a sample: 8 more fit in the 200 ms left
  EXPECT_EQ(samples_left(s), 8u);
  // Two samples in 1 microsecond give a whole-number mean of 0, which could not be divided by.
  // Taken as 1, the time left allows far more than the steps do, so the steps decide again.
  f.time = microseconds(1);  // a mean under a microsecond is taken as one
  EXPECT_EQ(samples_left(s), 118u);
}

TEST(Sampler, SamplesLeftBeforeTheBaselineIsTheCountAlone) {
  SamplerFixture f;
  Sampler s = f.make(25);
  EXPECT_EQ(samples_left(s), 25u);
  // The time limit still closes the sampler when no baseline is known.
  f.time = microseconds(300'000);
  EXPECT_EQ(samples_left(s), 0u);
}

// The reported time and the heavy baseline together raise the cap above the budget of 3. The total
// is 30,000 x 400, so after the user's solve the steps part also allows 399.
TEST(Sampler, AHeavyTimedCapabilityMayTakeFourHundredSamples) {
  SamplerFixture f;
  Sampler s = f.make(3, 0.01);
  f.steps_per_solve = 30'000;  // the user's own solve sets a heavy baseline
  ASSERT_TRUE(sample_solve(s, one_input()));
  EXPECT_EQ(s.baseline_steps, 30'000u);
  EXPECT_EQ(sampler_count_cap(s), 400u);
  EXPECT_EQ(samples_left(s), 399u);
}

// ---- Changed inputs ---------------------------------------------------------------------

VariedInput whole(std::string name) {
  // Other fields keep their defaults, so the new value replaces the input's whole text instead of
  // one entry or span.
  VariedInput v;
  v.name = std::move(name);
  return v;
}

TEST(InputsWithValue, WritesTheVariedInputAsText) {
  struct Case {
    const char* what;
    VariedInput varied;
    double value;
    const char* text;
  };
  VariedInput vector = whole("v");
  vector.kind = VariedInput::Kind::Entry;
  vector.entries = {1, 2, 3};
  vector.entry_index = 1;
  // Entries are stored row by row: with two columns, index 2 is the first entry of the second row.
  VariedInput matrix = whole("v");
  matrix.kind = VariedInput::Kind::Entry;
  matrix.matrix = true;
  matrix.columns = 2;
  matrix.entries = {1, 2, 3, 4};
  matrix.entry_index = 2;
  VariedInput ragged = matrix;
  ragged.columns = 2;
  ragged.entries = {1, 2, 3};
  // Zero columns cannot divide the entries into rows, so each entry becomes a row of its own.
  VariedInput no_columns = matrix;
  no_columns.columns = 0;
  // Integers round halves away from zero, 2.5 to 3 and -2.5 to -3, and stop at the ends of the
  // signed 64-bit range. NaN has no nearest integer and is written as 0.
  VariedInput integer = whole("v");
  integer.integer = true;
  VariedInput metres = whole("v");
  metres.suffix = "m";
  // The span from 4 up to but not including 6 covers the "12". Only that part is replaced, and
  // 14.5 is written as 15 although the integer flag is off.
  VariedInput templ = whole("v");
  templ.text_template = "n = 12 steps";
  templ.span_start = 4;
  templ.span_end = 6;
  templ.integer = false;
  templ.kind = VariedInput::Kind::Entry;  // the template wins over everything else
  const Case cases[] = {
      {"vector entry", vector, 2.5, "1.0, 2.5, 3.0"},
      {"matrix entry", matrix, 7, "1.0 2.0; 7.0 4.0"},
      {"short last row", ragged, 7, "1.0 2.0; 7.0"},
      {"no column count", no_columns, 7, "1.0; 2.0; 7.0; 4.0"},
      {"integer up", integer, 2.5, "3"},
      {"integer down", integer, -2.5, "-3"},
      {"integer NaN", integer, std::numeric_limits<double>::quiet_NaN(), "0"},
      {"integer huge", integer, 1e300, "9223372036854775807"},
      {"integer -huge", integer, -1e300, "-9223372036854775808"},
      {"number", whole("v"), 0.1, "0.1"},
      {"whole number as float", whole("v"), 3, "3.0"},
      {"with a unit", metres, 0.25, "0.25 m"},
      {"template", templ, 14.5, "n = 15 steps"},
  };
  for (const Case& c : cases) {
    // The name "v" appears twice, with different kinds of value, to show that both are replaced
    // and both become text, while "a" keeps its integer.
    const std::vector<NamedInput> inputs = {NamedInput{"a", InputValue::integer(4)}, NamedInput{"v", InputValue::text("x")},
                                            NamedInput{"v", InputValue::floating(9)}};
    const std::vector<NamedInput> out = inputs_with_value(inputs, c.varied, c.value);
    ASSERT_EQ(out.size(), 3u) << c.what;
    EXPECT_EQ(out[0].name, "a");
    EXPECT_EQ(out[0].value.as_int(), 4) << c.what;
    for (int i : {1, 2}) {
      ASSERT_EQ(out[i].value.kind(), InputValue::Kind::Text) << c.what;
      EXPECT_EQ(out[i].value.as_text(), c.text) << c.what;
    }
  }
}

TEST(InputsWithValue, AnUnknownNameGivesAnUnchangedCopy) {
  // The trailing zero in "1.50" would be lost if the number were parsed and written again.
  const std::vector<NamedInput> inputs = {NamedInput{"a", InputValue::json(JsonValue::number("1.50"))}};
  const auto out = inputs_with_value(inputs, whole("b"), 3);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].value.as_json().number_text(), "1.50");
  const auto same = inputs_with_text(inputs, "b", "7");
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].value.kind(), InputValue::Kind::Json);
}

TEST(InputsWithText, ReplacesEveryInputOfTheName) {
  const std::vector<NamedInput> inputs = {NamedInput{"s", InputValue::integer(1)}, NamedInput{"t", InputValue::integer(2)},
                                          NamedInput{"s", InputValue::floating(3)}};
  const auto out = inputs_with_text(inputs, "s", "yes");
  EXPECT_EQ(out[0].value.as_text(), "yes");
  EXPECT_EQ(out[1].value.as_int(), 2);
  EXPECT_EQ(out[2].value.as_text(), "yes");
}

// ---- Outputs ----------------------------------------------------------------------------

TEST(CollectOutputs, AProcedureAnswerKeepsItsOrderAndTakesDeclaredMeanings) {
  Model model;
  Procedure p;
  p.key = "cap";
  // The symbol y is declared twice on purpose: the first declaration gives the meaning.
  p.outputs = {OutputSpec{"y", "number", "the first y", {}}, OutputSpec{"y", "number", "a second y", {}},
               OutputSpec{"z", "number", "zed", {}}};
  model.procedures.push_back(p);
  Answer a;
  // The answer lists z, w, y, unlike the declarations. The undeclared w is kept with an empty
  // meaning, and y stays an array although it is declared a number.
  a.outcome = "SOLVED";
  a.values = {OutputValue{"z", JsonValue::number("2"), "m"}, OutputValue{"w", JsonValue::string("ok"), ""},
              OutputValue{"y", JsonValue::array({JsonValue::number("1")}), ""}};
  const auto outs = collect_outputs(model, "cap", a);
  ASSERT_EQ(outs.size(), 3u);
  EXPECT_EQ(outs[0].symbol, "z");
  EXPECT_EQ(outs[0].unit, "m");
  EXPECT_EQ(outs[0].meaning, "zed");
  EXPECT_EQ(outs[0].value.number_text(), "2");
  EXPECT_EQ(outs[1].meaning, "");
  EXPECT_EQ(outs[2].meaning, "the first y");
  EXPECT_TRUE(outs[2].value.is_array());
}

TEST(CollectOutputs, AFormulaAnswerIsItsPrimaryValue) {
  Model model;
  Relation r;
  r.key = "ohm";
  // The meaning is looked up by the answer's target among the relation's symbols; the unit comes
  // from the answer itself.
  r.symbols = {RelationSymbol{"V", "voltage", "plain", "any", "voltage across", {}}};
  model.relations.push_back(r);
  Answer a;
  a.outcome = "SOLVED";
  a.target = "V";
  a.unit = "V";
  EXPECT_TRUE(collect_outputs(model, "ohm", a).empty());  // no primary value
  a.value = 0.1;
  auto outs = collect_outputs(model, "ohm", a);
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].symbol, "V");
  EXPECT_EQ(outs[0].unit, "V");
  EXPECT_EQ(outs[0].meaning, "voltage across");
  EXPECT_EQ(outs[0].value.number_text(), "0.1");
  // JSON has no number for infinity, so the output is kept with a null value. An unknown key costs
  // only the meaning.
  a.value = std::numeric_limits<double>::infinity();
  outs = collect_outputs(model, "unknown", a);  // neither a procedure nor a relation
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0].meaning, "");
  EXPECT_TRUE(outs[0].value.is_null());
}

}  // namespace
}  // namespace ov
