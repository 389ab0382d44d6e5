/*
 * Checks the solving of relations from named text inputs to a finished answer. The first tests
 * call solve() on a model read from a JSON fixture and compare outcome, message, value and the
 * fields that go with them. The later ones go a layer down: they build relations in code and call
 * solve_relation_target() and relation_residual() directly, so that rounding, merging and sign
 * rules can be set off one at a time. The last two cover the matching of names to symbols and the
 * messages for model documents that cannot be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ov/engine.hpp"
#include "ov/relation.hpp"

#include "engine_test_support.hpp"

namespace ov {
namespace {

// Read once, on the first call, and then shared by reference among the tests; it is const, so no
// test can change what another sees.
const Model& fixture_model() {
  static const Model model = read_model_ok(read_test_file("relations_model.json"));
  return model;
}

NamedInput in(const char* name, const char* text) { return NamedInput{name, InputValue::text(text)}; }

const char* const kHint = "These inputs cannot all hold at once: check each value and its unit.";
const char* const kMoreDigits =
    "Give the inputs with more significant digits, or check that they are not almost equal by mistake.";

// One call of solve() and what it must give. An empty target leaves it to solve() to find the
// quantity that is not given, and a null solved_for means that field is not compared, not that it
// must be absent.
struct SolveCase {
  const char* key;
  std::vector<NamedInput> inputs;
  std::optional<std::string> target;
  const char* outcome;
  std::string message;            // checked when the outcome is not "SOLVED"
  std::optional<double> value;    // checked when the outcome is "SOLVED"
  const char* solved_for = nullptr;
};

TEST(RelationSolve, AnswersByOutcome) {
  // Some rows explained. 36 km/h is 10 m/s, so E = 2 * 10^2 / 2 = 100. A temperature difference of
  // 5 degC adds 5 K without the 273.15 offset, so 20 degC leads to 298.15 K. Doubles near 7e10 lie
  // about 1.5e-5 apart, which leaves a difference of 1 about 4 sure digits; near 3.75e14 they lie
  // 0.0625 apart and no answer is given. e^800 is about 10^347.4, and the exponent in the message
  // is rounded down: 347 for x = 800, -348 for x = -800.
  const SolveCase cases[] = {
      {"kinetic_energy", {in("m", "2"), in("v", "3 m/s")}, {}, "SOLVED", "", 9.0, "E"},
      {"kinetic_energy", {in("m", "2 kg"), in("v", "36 km/h")}, {}, "SOLVED", "", 100.0, "E"},
      {"kinetic_energy", {in("m", "1"), in("v", "2"), in("m", "2")}, {}, "SOLVED", "", 4.0, "E"},
      {"kinetic_energy", {in("E", "8 J"), in("v", "2")}, {}, "SOLVED", "", 4.0, "m"},
      {"kinetic_energy",
       {in("Kinetic Energy", "2"), in("m", "1")},
       {},
       "AMBIGUOUS",
       "Kinetic energy: these inputs allow 2 values of speed (v): 2 m/s, -2 m/s. The formula alone cannot choose "
       "between them; use a capability or a condition that tells them apart.",
       {},
       "v"},
      {"square_side", {in("A", "4")}, {}, "SOLVED", "", 2.0, "s"},
      {"square_side", {in("s", "3 m")}, {}, "SOLVED", "", 9.0, "A"},
      {"energy_from_power", {in("average power", "2 kW"), in("duration", "3 s")}, "energy/", "SOLVED", "", 6000.0,
       "E"},
      {"kinetic_energy",
       {in("energy/", "3")},
       {},
       "INVALID_INPUT",
       "'energy/' is not an input of kinetic_energy. It takes: E (kinetic energy, J), m (mass, kg), v (speed, m/s).",
       {}},
      {"kinetic_energy",
       {in("m", "1"), in("v", "1"), in("E", "0.5")},
       {},
       "INVALID_INPUT",
       "every quantity of kinetic_energy is given; leave out the one to compute (or pass target=).",
       {}},
      {"kinetic_energy",
       {in("m", "1"), in("v", "1"), in("E", "0.5")},
       "E",
       "INVALID_INPUT",
       "E is given as an input and asked for as the target.",
       {}},
      {"kinetic_energy",
       {in("m", "1")},
       "Kinetic_Energy",
       "NEEDS_INPUT",
       "kinetic_energy needs v (speed, m/s). Example: solve('kinetic_energy', m='... kg', v='... m/s').",
       {}},
      {"kinetic_energy",
       {in("m", "1")},
       "foo",
       "INVALID_INPUT",
       "target 'foo' is not a quantity of kinetic_energy. It has: E (kinetic energy, J), m (mass, kg), v (speed, "
       "m/s).",
       {}},
      {"kinetic_energy",
       {},
       {},
       "NEEDS_INPUT",
       "kinetic_energy needs m (mass of the body, kg), v (speed, m/s). Example: solve('kinetic_energy', m='... kg', "
       "v='... m/s').",
       {}},
      {"kinetic_energy",
       {in("m", "1")},
       "v",
       "NEEDS_INPUT",
       "kinetic_energy needs E (kinetic energy, J). Example: solve('kinetic_energy', E='... J', m='... kg').",
       {}},
      {"kinetic_energy",
       {in("v", "3 kg")},
       {},
       "INVALID_INPUT",
       "v is a speed: its unit must be like m/s, not 'kg'.",
       {}},
      {"kinetic_energy",
       {in("v", "fast")},
       {},
       "INVALID_INPUT",
       "cannot read v='fast': give a number and a unit of speed (e.g. '3 m/s').",
       {}},
      {"kinetic_energy",
       {in("v", "3 m\u207B\u00B9")},
       {},
       "INVALID_INPUT",
       "cannot read v='3 m\u207B\u00B9': give a number and a unit of speed (e.g. '3 m/s').",
       {}},
      {"kinetic_energy",
       {in("m", "-1"), in("v", "1")},
       {},
       "INVALID_INPUT",
       "Kinetic energy: mass of the body (m) must be greater than zero, but it was given as -1 kg. Check this input.",
       {},
       "E"},
      {"warming", {in("start temperature", "20 degC"), in("dT", "5 degC")}, {}, "SOLVED", "", 298.15, "T2"},
      {"warming", {in("temperature/final", "300")}, {}, "SOLVED", "", 300 - 298.15, "dT"},
      {"warming",
       {in("temperature", "300")},
       {},
       "INVALID_INPUT",
       "'temperature' is not an input of warming. It takes: dT (temperature difference, K), T1 (temperature/initial, "
       "K), T2 (temperature/final, K).",
       {}},
      {"difference",
       {in("a", "70000000001"), in("b", "70000000000")},
       {},
       "OUT_OF_SCOPE",
       std::string("Difference: with these inputs only about 4 significant digits of difference (d) are certain "
                   "(nearly equal quantities cancel in the formula): difference \u2248 1. ") +
           kMoreDigits,
       {},
       "d"},
      {"difference",
       {in("a", "375000000000001"), in("b", "375000000000000")},
       {},
       "OUT_OF_SCOPE",
       std::string("Difference: with these inputs difference (d) cannot be computed reliably: nearly equal "
                   "quantities cancel in the formula. ") +
           kMoreDigits,
       {},
       "d"},
      {"difference", {in("a", "3"), in("b", "1")}, {}, "SOLVED", "", 2.0, "d"},
      {"growth",
       {in("x", "800")},
       {},
       "OUT_OF_SCOPE",
       "Growth: with these inputs, growth factor (y) comes out at about 1e347, larger than the largest number this "
       "program can represent (about 1e308).",
       {},
       "y"},
      {"growth",
       {in("x", "-800")},
       {},
       "OUT_OF_SCOPE",
       "Growth: with these inputs, growth factor (y) comes out at about 1e-348, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero.",
       {},
       "y"},
      {"growth",
       {in("y", "0")},
       {},
       "INVALID_INPUT",
       "Growth: growth factor (y) must be greater than zero, but it was given as 0 1. Check this input.",
       {},
       "x"},
      {"decay",
       {in("x", "800")},
       {},
       "INVALID_INPUT",
       std::string("Decay: with these inputs, level (y) would come out at about -1e347, which is impossible: it must "
                   "be greater than zero. ") +
           kHint,
       {},
       "y"},
      {"decay",
       {in("x", "1")},
       {},
       "INVALID_INPUT",
       std::string("Decay: with these inputs, level (y) would come out as -2.718, which is impossible: it must be "
                   "greater than zero. ") +
           kHint,
       {},
       "y"},
      {"root",
       {in("q", "-4")},
       {},
       "INVALID_INPUT",
       std::string("Root: with these inputs, no real value of root (r) satisfies the formula (it would need, for "
                   "example, the square root or logarithm of a negative number, or a division by zero). ") +
           kHint,
       {},
       "r"},
      {"energy_from_power",
       {in("E", "3"), in("P", "1")},
       {},
       "INVALID_INPUT",
       std::string("Energy from power: with these inputs, no real value of duration (t) satisfies the formula (it "
                   "would need, for example, the square root or logarithm of a negative number, or a division by "
                   "zero). ") +
           kHint,
       {},
       "t"},
  };
  for (const SolveCase& c : cases) {
    const Answer a = solve(fixture_model(), c.key, c.inputs, c.target);
    // The rows share one loop, so this names the failing one and shows what solve() really said.
    SCOPED_TRACE(std::string(c.key) + " -> " + a.outcome + ": " + a.message);
    EXPECT_EQ(a.outcome, c.outcome);
    // The expected outcome is a char pointer; without the string_view, == would compare addresses
    // instead of text.
    if (std::string_view(c.outcome) == "SOLVED") {
      EXPECT_TRUE(a.message.empty());
      ASSERT_TRUE(a.value.has_value());
      // The tolerance is relative above 1 and absolute below it: 6e-9 for the value 6000, 1e-12
      // for 1.85. This leaves room for the rounding of unit conversions.
      EXPECT_NEAR(*a.value, *c.value, 1e-12 * std::fmax(1.0, std::fabs(*c.value)));
    } else {
      EXPECT_EQ(a.message, c.message);
      EXPECT_FALSE(a.value.has_value());
    }
    if (c.solved_for != nullptr) {
      EXPECT_EQ(a.solved_for, std::optional<std::string>(c.solved_for));
    }
  }
}

TEST(RelationSolve, SolvedAnswerCarriesEveryField) {
  // v is given twice, and the second value wins: E = 2 * 3^2 / 2 = 9, where 36 km/h would have
  // given 100.
  const Answer a = solve(fixture_model(), "kinetic_energy", {in("v", "36 km/h"), in("m", "2"), in("v", "3")}, {});
  ASSERT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(*a.value, 9.0);
  EXPECT_EQ(a.name, "Kinetic energy");
  EXPECT_EQ(a.equation, "E = m v^2 / 2");
  EXPECT_EQ(a.phrase, "kinetic energy");
  EXPECT_EQ(a.unit, std::optional<std::string>("J"));
  EXPECT_EQ(a.target, std::optional<std::string>("E"));
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"no rotation", "the situation is: rigid body"}));
  // A symbol given twice keeps its first place and its last value.
  EXPECT_EQ(a.si, (SiList{{"v", 3.0}, {"m", 2.0}}));
  ASSERT_EQ(a.echo.size(), 2u);
  EXPECT_EQ(a.echo[0].symbol, "v");
  EXPECT_EQ(a.echo[0].unit, "m/s");
  // The input was a bare 3, so the echo adds the unit in which the number was understood; the mass
  // is treated alike.
  EXPECT_EQ(a.echo[0].text, "3 m/s");
  EXPECT_EQ(a.echo[1].text, "2 kg");
  EXPECT_TRUE(a.values.empty());
}

TEST(RelationSolve, DefaultsTakeTheirOffsetAndNoteTheirAssumption) {
  // T1 is left out and takes its default, 298.15 K. 30 degrees Celsius is 303.15 K, so dT is 5,
  // reached by subtracting two rounded numbers and therefore compared with a tolerance.
  const Answer a = solve(fixture_model(), "warming", {in("T2", "30 \u00B0C")}, {});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_NEAR(*a.value, 5.0, 1e-12);
  EXPECT_EQ(a.solved_for, std::optional<std::string>("dT"));
  ASSERT_EQ(a.si.size(), 2u);
  EXPECT_EQ(a.si[0].first, "T2");
  EXPECT_NEAR(a.si[0].second, 303.15, 1e-12);
  // Defaults follow the given inputs in si, and the echo marks them as defaults, so a reader can
  // tell them from what was typed.
  EXPECT_EQ(a.si[1].first, "T1");
  EXPECT_NEAR(a.si[1].second, 298.15, 1e-12);
  EXPECT_EQ(a.echo[1].text, "default: room temperature at the start");
  EXPECT_EQ(a.assumptions, std::vector<std::string>{"room temperature at the start"});

  // A default is never missing, but it can be asked for.
  const Answer t1 = solve(fixture_model(), "warming", {in("T2", "300"), in("dT", "10")}, "T1");
  ASSERT_EQ(t1.outcome, "SOLVED") << t1.message;
  EXPECT_NEAR(*t1.value, 290.0, 1e-12);
}

TEST(RelationSolve, UncheckedDimensionsNeverSolve) {
  // The input is good and the area would be 9, yet a relation marked as unchecked must not give a
  // number. The answer still carries the name, the target and the input read, with no message or
  // value.
  const Answer a = solve(fixture_model(), "square_unchecked", {in("s", "3")}, {});
  EXPECT_EQ(a.outcome, "INTERNAL_ERROR");
  EXPECT_TRUE(a.message.empty());
  EXPECT_FALSE(a.value.has_value());
  EXPECT_EQ(a.name, "Side of a square (dimensions unchecked)");
  EXPECT_EQ(a.solved_for, std::optional<std::string>("A"));
  EXPECT_EQ(a.si, (SiList{{"s", 3.0}}));
  ASSERT_EQ(a.echo.size(), 1u);
}

// Relations built in code, for outcomes that depend on rounding in a controlled way.
Relation relation_with_forms(const char* sign, std::vector<FormulaExpr> forms, std::vector<FormulaExpr> residual = {}) {
  // Builds a relation in which x is the unknown and a is a known number. The sign rule applies to
  // x alone, and each form is one candidate expression for x, tried in the order given. Both
  // symbols have the kind "number", so units play no part.
  Relation r;
  r.key = r.name = "fixture";
  r.symbols.push_back(RelationSymbol{"x", "number", "plain", sign, "", std::nullopt});
  r.symbols.push_back(RelationSymbol{"a", "number", "plain", "any", "", std::nullopt});
  for (FormulaExpr& f : forms) {
    RelationForm form;
    form.form = std::move(f);
    r.forms["x"].push_back(std::move(form));
  }
  // When left empty, the residual is 0 whatever x is, so the candidates are judged by the forms
  // and the sign rule alone.
  r.residual_terms = std::move(residual);
  r.dimensions_consistent = true;
  return r;
}

using F = FormulaExpr;

TEST(RelationTarget, MergesAndFiltersCandidates) {
  using K = RelationOutcome::Kind;
  // In doubles, 1 - 1 + 1e-20 gives 1e-20, far below the rounding error of about 1e-16 that comes
  // with terms of size 1. The result cannot be told from zero and must be reported as exactly 0.
  const F tiny_noise = F::sum({F::number(1), F::number(-1), F::number(1e-20)});
  // Candidates that differ by about 1e-7 count as one, and the first is kept. An imaginary part of
  // 1e-12 beside a real part of 1 is dropped as noise, while 1e-6 makes the candidate not real.
  // Under "positive", wrong-signed roots give way to a right one and are listed when none is left;
  // 0 is not positive.
  struct Case {
    const char* name;
    const char* sign;
    std::vector<F> forms;
    K kind;
    std::vector<double> values;  // the value, or the listed values
  } cases[] = {
      {"two roots, any sign", "any", {F::number(2), F::number(-2)}, K::SeveralValues, {2, -2}},
      {"two roots, positive", "positive", {F::number(2), F::number(-2)}, K::Value, {2}},
      {"both roots of the wrong sign", "positive", {F::number(-2), F::number(-3)}, K::WrongSignValues, {-2, -3}},
      {"near duplicates merge", "any", {F::number(1.0000001), F::number(1.0000002)}, K::Value, {1.0000001}},
      {"rounding noise in the imaginary part", "any", {F::complex(1, 1e-12)}, K::Value, {1}},
      {"a real imaginary part", "any", {F::complex(1, 1e-6)}, K::NoRealValue, {}},
      {"noise that cannot be told from zero", "any", {tiny_noise}, K::Value, {0}},
      {"zero is not positive", "positive", {tiny_noise}, K::WrongSignValues, {0}},
      {"a failing form is skipped", "any", {F::symbol("missing"), F::number(5)}, K::Value, {5}},
  };
  for (const Case& c : cases) {
    const Relation r = relation_with_forms(c.sign, c.forms);
    const RelationOutcome out = solve_relation_target(r, "x", {{"a", 1.0}});
    SCOPED_TRACE(c.name);
    // The kind decides which of value and values is filled, so a wrong kind ends the test before
    // either is compared.
    ASSERT_EQ(out.kind, c.kind);
    EXPECT_EQ(out.symbol, "x");
    if (c.kind == K::Value) {
      EXPECT_EQ(out.value, c.values.front());
    } else {
      // The comparison is exact and includes the order, which is that of the forms.
      EXPECT_EQ(out.values, c.values);
    }
  }
}

TEST(RelationTarget, NewtonStepsPolishAnInexactForm) {
  // x² = a with a = 4, and a form that is off by 5e-8.
  const Relation r = relation_with_forms(
      "positive", {F::number(2.0000001)},
      {F::power(F::symbol("x"), F::number(2)), F::product({F::number(-1), F::symbol("a")})});
  // One Newton step on x^2 - 4 from 2.0000001 leaves an error of about (1e-7)^2 / 4 = 2.5e-15,
  // which is within the 1e-14 allowed here.
  const RelationOutcome out = solve_relation_target(r, "x", {{"a", 4.0}});
  ASSERT_EQ(out.kind, RelationOutcome::Kind::Value);
  EXPECT_NEAR(out.value, 2.0, 1e-14);
  // The error bound has to shrink with the polishing too; one kept from the inexact form would be
  // near 1e-7.
  EXPECT_LT(out.bound, 1e-13);

  // A form far off fails the residual check instead of being moved a long way.
  const Relation far = relation_with_forms(
      "positive", {F::number(3)},
      {F::power(F::symbol("x"), F::number(2)), F::product({F::number(-1), F::symbol("a")})});
  // At x = 3 the terms are 9 and -4, which leave 5 where 0 is needed. The candidate is dropped,
  // and as it was the only one, no real value remains.
  EXPECT_EQ(solve_relation_target(far, "x", {{"a", 4.0}}).kind, RelationOutcome::Kind::NoRealValue);
}

TEST(RelationTarget, ResidualIsRelativeToTheLargestTerm) {
  Relation r = relation_with_forms("any", {});
  r.residual_terms = {F::symbol("x"), F::product({F::number(-1), F::symbol("a")})};
  auto exact = relation_residual(r, {{"x", 3.0}, {"a", 3.0}});
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->r, 0.0);
  auto off = relation_residual(r, {{"x", 3.0}, {"a", 1.0}});
  ASSERT_TRUE(off);
  // The terms 3 and -1 add up to 2, and the divisor is 4, not the bare largest term, 3. Dividing
  // by the size of the terms makes the check independent of their scale.
  EXPECT_DOUBLE_EQ(off->r, 2.0 / 4.0);
  EXPECT_FALSE(residual_passes(*off));
  // a has no value here, so the terms cannot be worked out and the result is empty, which is
  // different from a residual of 0.
  EXPECT_FALSE(relation_residual(r, {{"x", 3.0}}));
  // Without terms there is nothing to contradict a candidate, so the residual exists and is 0.
  r.residual_terms.clear();
  auto none = relation_residual(r, {});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->r, 0.0);
}

// Words match whatever their case and outer spaces, but symbols keep their case, so "dt" does not
// find dT. A kind followed by a slash finds its plain quantity. "temperature" could mean T1 or T2
// and so finds neither, while "temperature/initial" settles it.
TEST(RelationNames, ResolutionRules) {
  const Model& model = fixture_model();
  // Returns a copy of the relation, which the reference in the loop keeps alive. Each key in the
  // table must exist in the fixture model, because the result of the search is dereferenced
  // directly.
  auto relation = [&](const char* key) { return *find_relation(model.relations, key); };
  struct Case {
    const char* key;
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"kinetic_energy", "E", "E"},
      {"kinetic_energy", "Kinetic Energy", "E"},
      {"kinetic_energy", "  kinetic_energy ", "E"},
      {"kinetic_energy", "Mass of the Body", "m"},
      {"kinetic_energy", "energy/", std::nullopt},
      {"kinetic_energy", "kinetic_energy/", "E"},
      {"energy_from_power", "energy/", "E"},
      {"energy_from_power", "energy/plain", "E"},
      {"warming", "temperature/initial", "T1"},
      {"warming", "temperature", std::nullopt},
      {"warming", "Start Temperature", "T1"},
      {"warming", "end temperature", "T2"},
      {"warming", "temperature rise", "dT"},
      {"warming", "dt", std::nullopt},
  };
  for (const Case& c : cases) {
    const Relation& r = relation(c.key);
    EXPECT_EQ(resolve_relation_symbol(r.symbols, model, c.text), c.want) << c.key << " / " << c.text;
  }
}

// Each document has one fault in a relation, and read_model() must give back the message instead
// of a model.
TEST(RelationModel, MalformedDocumentsAreRefusedWithTheirMessage) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"relation_bad_node.json", "unsupported function sqrt"},
      {"relation_bad_forms.json", "bad forms"},
      {"relation_bad_terms.json", "expected a list"},
  };
  for (const Case& c : cases) {
    std::ifstream f(std::string(OV_TEST_DATA_DIR) + "/" + c.file);
    // Checked first, so that a file that cannot be opened is reported as such and not as a wrong
    // message for empty text.
    ASSERT_TRUE(f) << c.file;
    std::stringstream text;
    text << f.rdbuf();
    auto read = read_model(text.str());
    // Must stop the test on failure: std::get on the next line throws when the variant holds a
    // model.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.file;
    EXPECT_EQ(std::get<std::string>(read), c.message) << c.file;
  }
}

}  // namespace
}  // namespace ov
