/*
 * Drives solve() against a model read from engine_fixture.json, with the native procedures
 * replaced by a hook that records its arguments and returns a prepared outcome. A test sets the
 * outcome in the shared stub, calls solve() with a key, named inputs and an optional target, then
 * compares the Answer, and often the recorded inputs, with what it expects. The stub is reset
 * before each test, while the model is built once and shared, so a test that needs a different
 * model works on a copy. The last test covers the step before solving, where a JSON request
 * becomes a SolveRequest or an error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov/engine.hpp"
#include "ov/numbers.hpp"

#include "engine_test_support.hpp"

namespace ov {
namespace {

// The stub procedure layer: records what the engine hands over and answers with
// whatever the test prepared.
struct StubProcedures {
  std::string key;
  CoercedInputs inputs;
  // Counts hook calls, so a test can prove that a refused request never got as far as the native
  // layer.
  int calls = 0;
  // Returned on each call until a test replaces it; it is not used up, so one setting serves
  // several solve() calls.
  NativeOutcome next;
};
// The hook has no context parameter, so the state it shares with the tests has to live outside
// both.
StubProcedures stub;

// Stands in for the native layer through Model::native_hook. It overwrites the previous recording,
// so after several calls only the last key and inputs can be inspected, while the count keeps
// growing.
void stub_hook(NativeOutcome& out, std::string_view key, const CoercedInputs& inputs) {
  // The view is copied into an owned string because the test reads the key after solve() has
  // returned.
  stub.key = std::string(key);
  stub.inputs = inputs;
  ++stub.calls;
  out = stub.next;
}

// Builds a successful outcome without notes. The residual matters as much as the outputs, since
// the engine decides by it whether the values may be shown.
NativeOutcome solved(std::vector<std::pair<std::string, JsonValue>> outputs, double residual) {
  return NativeOutcome{NativeOutcome::Solved{std::move(outputs), residual, {}}};
}

JsonValue num(std::string text) { return JsonValue::number(std::move(text)); }

// Builds the model on first use and returns the same object afterwards. The hook is set inside the
// lambda because the finished model is const.
const Model& fixture() {
  static const Model model = [] {
    Model m = read_model_ok(read_test_file("engine_fixture.json"));
    m.native_hook = stub_hook;
    return m;
  }();
  return model;
}

class Solve : public ::testing::Test {
 protected:
  // Clears the recording and the call count so that no test depends on another. The default
  // outcome puts "note" ahead of "s", so the engine has to find the primary value by its symbol,
  // not by its position.
  void SetUp() override {
    stub = StubProcedures{};
    stub.next = solved({{"note", JsonValue::string("ok")}, {"s", num("6.0")}}, 0.0);
  }
};

NamedInput in(std::string name, InputValue v) { return NamedInput{std::move(name), std::move(v)}; }
// Passes the value as typed text even when it looks like a number, which sends it through the
// engine's text reading; in() is for values that are already integers, floats or JSON.
NamedInput text(std::string name, std::string t) { return in(std::move(name), InputValue::text(std::move(t))); }

// Wrong values are reported ahead of missing ones: mode='cosine' without x and n is INVALID_INPUT,
// while the valid mode='manhattan' without them is NEEDS_INPUT. Input names are case-sensitive, so
// X is not x. The whole texts are compared, so a change of wording in the engine or in the
// fixture's labels shows up here.
TEST_F(Solve, RefusalsAndTheirMessages) {
  struct Case {
    const char* key;
    std::vector<NamedInput> inputs;
    const char* outcome;
    const char* message;
  } cases[] = {
      {"RREF", {}, "INVALID_INPUT", "unknown capability 'RREF'"},
      {"", {}, "INVALID_INPUT", "unknown capability ''"},
      {"scaled_sum", {text("w", "1")}, "INVALID_INPUT",
       "'w' is not an input of scaled_sum. It takes: x (the value), n (the count), mode (the norm), m (a whole "
       "factor)."},
      {"scaled_sum", {text("X", "1"), text("n", "x")}, "INVALID_INPUT",
       "'X' is not an input of scaled_sum. It takes: x (the value), n (the count), mode (the norm), m (a whole "
       "factor)."},
      {"scaled_sum", {text("x", "2")}, "NEEDS_INPUT", "scaled_sum needs n (the count). Example: solve('scaled_sum', x=2, n=3)."},
      {"scaled_sum", {text("mode", "manhattan")}, "NEEDS_INPUT",
       "scaled_sum needs x, n (the value; the count). Example: solve('scaled_sum', x=2, n=3)."},
      {"rref", {}, "NEEDS_INPUT", "rref needs A (the matrix). Example: solve('rref', A='[[1, 2], [3, 4]]')."},
      {"scaled_sum", {text("x", "1,5"), text("n", "2")}, "INVALID_INPUT", "x='1,5' is not a number."},
      {"scaled_sum", {text("n", "2.5"), text("x", "1")}, "INVALID_INPUT",
       "n: expected a whole number written exactly, got '2.5'."},
      {"scaled_sum", {text("n", "50"), text("x", "1")}, "INVALID_INPUT", "n: must be at most 40, got 50."},
      {"scaled_sum", {text("mode", "cosine")}, "INVALID_INPUT", "mode: one of Euclidean, Manhattan; got 'cosine'."},
      {"rref", {in("A", InputValue::integer(5))}, "INVALID_INPUT", "A: expected a matrix, got 5."},
      {"rref", {text("A", "[1, 2], [3, 4]")}, "INVALID_INPUT", "A: '2]' is not a number."},
      {"scaled_sum", {text("x", "1"), text("n", "2"), text("m", "2.5")}, "INVALID_INPUT",
       "Scaled sum: m must be a whole number."},
      {"scaled_sum", {text("x", "1"), text("n", "2"), in("m", InputValue::floating(kNan))}, "INVALID_INPUT",
       "Scaled sum: m must be a whole number."},
      {"area", {text("corners", "1 2")}, "INVALID_INPUT", "corners: a vector input is not supported by this build."},
      {"route", {text("g", "A-B, B-C 2")}, "INVALID_INPUT", "g: give a weight for every edge or for none."},
      {"route", {text("g", "")}, "INVALID_INPUT", "g: needs at least 1 entries, got 0."},
  };
  for (const auto& c : cases) {
    Answer a = solve(fixture(), c.key, c.inputs, std::nullopt);
    EXPECT_EQ(a.outcome, c.outcome) << c.message;
    EXPECT_EQ(a.message, c.message);
    EXPECT_TRUE(a.values.empty()) << c.message;
    EXPECT_FALSE(a.value.has_value()) << c.message;
  }
  // The stub is reset only once per test, so a zero here covers the whole table: each refusal was
  // decided before the hook could run.
  EXPECT_EQ(stub.calls, 0);
}

// Spellings that count as a plain number. A fraction is divided out (3/4 gives 0.75), and spaces,
// including the no-break space, are dropped, so "1 000" is 1000. Infinity and NaN are read from
// text here as part of a fraction such as inf/1; the bare words are refused in the next test. JSON
// true and false become 1 and 0.
TEST_F(Solve, PlainNumberRoute) {
  struct Case {
    InputValue value;
    double expected;
  } cases[] = {
      {InputValue::text("3/4"), 0.75},
      {InputValue::text("1\u00a0000"), 1000.0},
      {InputValue::text(" 1 000\t"), 1000.0},
      {InputValue::text("inf/1"), kInf},
      {InputValue::text("-1/nan"), kNan},
      {InputValue::text("1e-3"), 0.001},
      {InputValue::text("2E5"), 200000.0},
      {InputValue::text("-2.5"), -2.5},
      {InputValue::integer(7), 7.0},
      {InputValue::floating(kNan), kNan},
      {InputValue::floating(-kInf), -kInf},
      {InputValue::json(json("true")), 1.0},
      {InputValue::json(json("false")), 0.0},
  };
  for (const auto& c : cases) {
    Answer a = solve(fixture(), "scaled_sum", {in("x", c.value), text("n", "3")}, std::nullopt);
    EXPECT_EQ(a.outcome, "SOLVED") << input_value_literal(c.value) << ": " << a.message;
    // Asserted first because at() throws when the key is absent, which would hide the real
    // failure.
    ASSERT_EQ(stub.inputs.count("x"), 1u);
    const CoercedValue& x = stub.inputs.at("x");
    ASSERT_EQ(x.kind(), CoercedValue::Kind::Number);
    const double got = std::get<double>(x.payload);
    // NaN compares unequal to itself, so the NaN rows need isnan() instead of an equality check.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << input_value_literal(c.value);
    } else {
      // Exact equality is intended: reading "1e-3" must give the same double as the literal 0.001,
      // not merely a close one.
      EXPECT_EQ(got, c.expected) << input_value_literal(c.value);
    }
  }
}

// Near misses of the accepted forms. A comma is not taken as a decimal point, a zero denominator
// is refused with either sign, an exponent needs digits, and only one slash is allowed. The JSON
// string "2" is refused although the typed text 2 is accepted, so the kind of the value matters as
// well as its characters.
TEST_F(Solve, PlainNumbersRefused) {
  const std::vector<InputValue> cases = {
      InputValue::text("1,5"), InputValue::text("2/0"), InputValue::text("1/-0"), InputValue::text(""),
      InputValue::text("inf"), InputValue::text("nan"), InputValue::text("abc"), InputValue::text("1e"),
      InputValue::text("3 \u00e9"), InputValue::text("/"), InputValue::text("1/2/3"),
      InputValue::json(json("null")), InputValue::json(json("[1]")), InputValue::json(json("\"2\"")),
  };
  for (const InputValue& v : cases) {
    Answer a = solve(fixture(), "scaled_sum", {in("x", v), text("n", "3")}, std::nullopt);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << input_value_literal(v);
    // The refused value is quoted as input_value_literal writes it, so the expected message
    // follows the value's kind, not just its characters.
    EXPECT_EQ(a.message, "x=" + input_value_literal(v) + " is not a number.");
  }
}

TEST_F(Solve, SolvedAnswerCarriesEverything) {
  // The residual sits exactly on the accepted limit. The output "extra" is there to show that it
  // is passed on with an empty unit, in the order the hook gave it.
  stub.next = solved({{"note", JsonValue::string("fine")}, {"s", num("6.5")}, {"extra", num("1")}}, 1e-9);
  // The mode is matched without regard to case or outer spaces and reaches the hook as
  // "Manhattan". The requested target "ignored" has no effect: the answer still names s as its
  // target.
  Answer a = solve(fixture(), "scaled_sum",
                   {text("mode", " MANHATTAN "), text("x", "2"), text("n", "3"), text("x", "3.25")},
                   std::optional<std::string>("ignored"));
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(a.message, "");
  EXPECT_EQ(stub.key, "scaled_sum");
  EXPECT_EQ(stub.inputs.at("mode").payload, CoercedValue::Payload(std::string("Manhattan")));
  // The payload comparison covers the type as well as the number: a count must arrive as a 64-bit
  // integer 3, whereas x arrives as a double.
  EXPECT_EQ(stub.inputs.at("n").payload, CoercedValue::Payload(std::int64_t{3}));
  EXPECT_EQ(stub.inputs.at("x").payload, CoercedValue::Payload(3.25));
  EXPECT_EQ(a.value, std::optional<double>(6.5));
  EXPECT_EQ(a.unit, std::optional<std::string>("m"));
  EXPECT_EQ(a.solved_for, std::optional<std::string>("s"));
  EXPECT_EQ(a.target, std::optional<std::string>("s"));
  EXPECT_EQ(a.phrase, "a remark");
  EXPECT_EQ(a.name, "Scaled sum");
  EXPECT_EQ(a.equation, "s = n x");
  EXPECT_EQ(a.assumptions, std::vector<std::string>{"n is a count"});
  // x was given twice: its first position, its last value.
  EXPECT_EQ(a.si, (SiList{{"x", 3.25}}));
  ASSERT_EQ(a.values.size(), 3u);
  EXPECT_EQ(a.values[1].symbol, "s");
  EXPECT_EQ(a.values[1].unit, "m");
  EXPECT_EQ(a.values[0].unit, "");
  EXPECT_EQ(a.values[2].symbol, "extra");
  EXPECT_EQ(a.values[2].unit, "");
  // The count n is missing from both si and echo, which hold the other inputs. The echo lists x
  // before mode although the request gave mode first, so it does not follow the order of the
  // request.
  ASSERT_EQ(a.echo.size(), 2u);
  EXPECT_EQ(a.echo[0].symbol, "x");
  EXPECT_EQ(a.echo[0].value, 3.25);
  EXPECT_EQ(a.echo[0].text, "");
  EXPECT_EQ(a.echo[1].symbol, "mode");
  // An echoed choice has its word in text and NaN as its value, and an echoed number has an empty
  // text; a reader has to look at text before using value.
  EXPECT_TRUE(std::isnan(a.echo[1].value));
  EXPECT_EQ(a.echo[1].text, "Manhattan");
  EXPECT_EQ(a.echo[1].unit, "");
}

// The limit is inclusive: 1e-9 passes and 1.0000000000000002e-9 does not. The NaN row guards the
// direction of the comparison, because a test written as "residual > limit" is false for NaN and
// would let the value through.
TEST_F(Solve, OnlyAcceptedResidualsAreSolved) {
  struct Case {
    double residual;
    bool accepted;
  } cases[] = {{0.0, true}, {1e-9, true}, {1.0000000000000002e-9, false}, {1.0, false}, {kNan, false}, {kInf, false}};
  for (const auto& c : cases) {
    stub.next = solved({{"note", JsonValue::string("x")}, {"s", num("6.0")}}, c.residual);
    Answer a = solve(fixture(), "scaled_sum", {text("x", "2"), text("n", "3"), text("mode", "euclidean")}, std::nullopt);
    if (c.accepted) {
      EXPECT_EQ(a.outcome, "SOLVED") << c.residual;
      EXPECT_EQ(a.value, std::optional<double>(6.0));
      continue;
    }
    // A rejected result loses value and values but keeps what describes the question: name,
    // equation, target, assumptions and the inputs as read. Only the computed numbers are
    // withheld.
    EXPECT_EQ(a.outcome, "INTERNAL_ERROR") << c.residual;
    EXPECT_EQ(a.message, "I computed a value but it did not pass the checks, so I am not showing it.");
    EXPECT_FALSE(a.value.has_value());
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.name, "Scaled sum");
    EXPECT_EQ(a.equation, "s = n x");
    EXPECT_EQ(a.solved_for, std::optional<std::string>("s"));
    EXPECT_EQ(a.target, std::optional<std::string>("s"));
    EXPECT_EQ(a.assumptions.size(), 1u);
    EXPECT_EQ(a.si, (SiList{{"x", 2.0}}));
    EXPECT_EQ(a.echo.size(), 2u);
  }
}

// How each kind of hook result becomes an answer. A user error gets the procedure's title in front
// and a full stop behind; a result that was not handled becomes the general internal error, with
// nothing of the hook's in the message.
TEST_F(Solve, NativeOutcomes) {
  stub.next = NativeOutcome{NativeOutcome::UserError{"the matrix is singular (its determinant is 0), so it has no inverse"}};
  // The text gives rows (1, 2) and (2, 4), whose determinant is 1*4 - 2*2 = 0. The refusal still
  // comes from the prepared outcome, since the stub does not look at the matrix.
  Answer user = solve(fixture(), "rref", {text("A", "1 2; 2 4")}, std::nullopt);
  EXPECT_EQ(user.outcome, "INVALID_INPUT");
  EXPECT_EQ(user.message,
            "Reduced row echelon form: the matrix is singular (its determinant is 0), so it has no inverse.");
  // A user error still says which output was being solved for, though the name stays empty; the
  // internal error below sets no solved_for.
  EXPECT_EQ(user.solved_for, std::optional<std::string>("rref"));
  EXPECT_EQ(user.name, "");

  stub.next = NativeOutcome{NativeOutcome::NotHandled{}};
  Answer internal = solve(fixture(), "rref", {text("A", "1 2; 2 4")}, std::nullopt);
  EXPECT_EQ(internal.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(internal.message,
            "Internal error: this is a defect in the engine, not a property of your question. Please report it "
            "with the question.");
  EXPECT_FALSE(internal.solved_for.has_value());

  // A matrix primary: solved, but no single value.
  stub.next = solved({{"rref", json("[[1, 0], [0, 1]]")}, {"rank", num("2")}}, 0.0);
  // A JSON list of strings is read one digit per entry, so "12" and "34" become the rows (1, 2)
  // and (3, 4), as the recorded payload shows.
  Answer matrix = solve(fixture(), "rref", {in("A", InputValue::json(json(R"(["12", "34"])")))}, std::nullopt);
  EXPECT_EQ(matrix.outcome, "SOLVED");
  EXPECT_FALSE(matrix.value.has_value());
  // The unit is present but empty, which differs from an absent unit; an answer that still needs
  // input writes its unit as null.
  EXPECT_EQ(matrix.unit, std::optional<std::string>(""));
  EXPECT_EQ(write_json(matrix.values[0].value), "[[1,0],[0,1]]");
  EXPECT_EQ(stub.inputs.at("A").payload,
            CoercedValue::Payload(std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  // A matrix input leaves no trace in si or echo, unlike numbers, choices and labels.
  EXPECT_TRUE(matrix.si.empty());
  EXPECT_TRUE(matrix.echo.empty());

  // Works on a copy, because fixture() returns the one model that the other tests share. Without a
  // hook the answer must be an internal error instead of a call through an empty hook.
  Model without_hook = fixture();
  without_hook.native_hook = nullptr;
  Answer no_hook = solve(without_hook, "rref", {text("A", "1")}, std::nullopt);
  EXPECT_EQ(no_hook.outcome, "INTERNAL_ERROR");
}

// A procedure's notes follow its assumptions on a solved answer, before the line on a
// typed number not read as typed; an answer that fails its check shows no values, and no
// word on them.
TEST_F(Solve, NativeNotesJoinTheAssumptionsOfASolvedAnswer) {
  const std::string note = "the doubles shown are not positive definite";
  // The typed entry has twenty decimals, more than a double can hold, so the answer reports the
  // double actually used. Entries are counted from 1, row first.
  const std::string rounded = "entry (1, 1) of A = 0.12345678901234567890 is read as 0.12345678901234568";
  struct Case {
    double residual;
    const char* A;
    // "exact rational arithmetic" stands in each row, whatever the residual. The hook's note drops
    // out when the residual is 1.0, since it speaks of values that are not shown, while the line
    // on the rounded entry stays because it concerns the input.
    std::vector<std::string> assumptions;
  } cases[] = {
      {0.0, "1 2; 3 4", {"exact rational arithmetic", note}},
      {0.0, "0.12345678901234567890 2; 3 4", {"exact rational arithmetic", note, rounded}},
      {1.0, "1 2; 3 4", {"exact rational arithmetic"}},
      {1.0, "0.12345678901234567890 2; 3 4", {"exact rational arithmetic", rounded}},
  };
  for (const Case& c : cases) {
    stub.next = NativeOutcome{NativeOutcome::Solved{{{"rref", json("[[1, 0], [0, 1]]")}}, c.residual, {note}}};
    const Answer a = solve(fixture(), "rref", {text("A", c.A)}, std::nullopt);
    EXPECT_EQ(a.outcome, c.residual == 0.0 ? "SOLVED" : "INTERNAL_ERROR") << c.A;
    EXPECT_EQ(a.assumptions, c.assumptions) << c.A << " " << c.residual;
  }
}

// A hyphen can belong to a vertex name: "A-1 B-2" is a single edge from A-1 to B-2, split at the
// space. In the refusal table "A-B" is an edge by itself, so both readings have to keep working.
TEST_F(Solve, EdgeAndTextInputsReachTheHook) {
  stub.next = solved({{"path", json(R"(["A", "B"])")}}, 0.0);
  Answer a = solve(fixture(), "route", {text("g", "A-1 B-2"), text("label", "  my walk ")}, std::nullopt);
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  // This refers into the stub's recording, so it holds only until the hook runs again.
  const auto& edges = std::get<std::vector<Edge>>(stub.inputs.at("g").payload);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].u, "A-1");
  EXPECT_EQ(edges[0].v, "B-2");
  // A free text keeps its outer spaces, unlike a choice such as mode, which is trimmed before
  // matching.
  EXPECT_EQ(stub.inputs.at("label").payload, CoercedValue::Payload(std::string("  my walk ")));
  ASSERT_EQ(a.echo.size(), 1u);
  EXPECT_EQ(a.echo[0].text, "  my walk ");
}

// The whole-number check on m refuses 2.5 and NaN but lets infinity through; inf/1 is the spelling
// that yields it.
TEST_F(Solve, WholeNumberKindsLetInfinityPass) {
  Answer a = solve(fixture(), "scaled_sum", {text("x", "1"), text("n", "2"), text("m", "inf/1")}, std::nullopt);
  EXPECT_EQ(a.outcome, "SOLVED") << a.message;
  Answer whole = solve(fixture(), "scaled_sum", {text("x", "1"), text("n", "2"), text("m", "4")}, std::nullopt);
  EXPECT_EQ(whole.outcome, "SOLVED") << whole.message;
  // Here m is listed in si as the double 4.0 next to x, while the count n is again left out.
  EXPECT_EQ(whole.si, (SiList{{"x", 1.0}, {"m", 4.0}}));
}

// Values are converted to the base unit of their kind: 3 km becomes 3000 m, and 25 °C as a
// temperature becomes 25 + 273.15 = 298.15 K. As a difference, 5 °C is simply 5 K, so the same
// unit is treated differently depending on the kind of input.
TEST_F(Solve, QuantitiesAreReadInTheirKindsUnits) {
  stub.next = solved({{"total", num("3000.0")}}, 0.0);
  Answer a = solve(fixture(), "walk", {text("d", "3 km"), text("dt", "5 \u00b0C"), text("t", "25 \u00b0C")},
                   std::nullopt);
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  ASSERT_EQ(a.si.size(), 3u);
  // Conversion can round in the last digits, so these checks allow a few units in the last place
  // instead of demanding equality.
  EXPECT_DOUBLE_EQ(a.si[0].second, 3000.0);
  // A difference kind takes no offset.
  EXPECT_DOUBLE_EQ(a.si[1].second, 5.0);
  EXPECT_DOUBLE_EQ(a.si[2].second, 298.15);
  EXPECT_EQ(a.echo[0].unit, "m");
  EXPECT_EQ(a.unit, std::optional<std::string>("m"));

  // A number without a unit is taken to be in the base unit already, so 12 stays 12. The call also
  // shows that dt and t may be left out.
  Answer bare = solve(fixture(), "walk", {in("d", InputValue::integer(12))}, std::nullopt);
  ASSERT_EQ(bare.outcome, "SOLVED") << bare.message;
  EXPECT_EQ(bare.si, (SiList{{"d", 12.0}}));

  struct Case {
    InputValue value;
    const char* message;
  } refusals[] = {
      {InputValue::text("3 s"), "d is a length: its unit must be like m, not 's'."},
      {InputValue::text("abc"), "cannot read d='abc': give a number and a unit of length (e.g. '3 m')."},
      {InputValue::text("3 furlongs"), "cannot read d='3 furlongs': give a number and a unit of length (e.g. '3 m')."},
      {InputValue::json(json("[3]")), "cannot read d=[3]: give a number and a unit of length (e.g. '3 m')."},
  };
  // Two different refusals: a readable unit of the wrong dimension is told what the unit must be
  // like, while an unreadable number or unit gets the general hint with an example.
  for (const auto& c : refusals) {
    Answer r = solve(fixture(), "walk", {in("d", c.value)}, std::nullopt);
    EXPECT_EQ(r.outcome, "INVALID_INPUT");
    EXPECT_EQ(r.message, c.message);
  }
  // A valid d is supplied, so dt is the only input that can cause the refusal.
  Answer dt = solve(fixture(), "walk", {text("d", "1"), text("dt", "3 m")}, std::nullopt);
  EXPECT_EQ(dt.message, "dt is a temperature difference: its unit must be like K, not 'm'.");
}

// The first failing condition in declared order is the one reported: 0 breaks both a > 0 and a >=
// 0.5, and the message names a > 0. The value 0.25 passes the first three and fails on the last.
// NaN makes an ordered comparison false, so it stops at a > 0. The limit 10 itself is allowed by a
// <= 10.
TEST_F(Solve, ConditionsInDeclaredOrder) {
  struct Case {
    const char* a;
    const char* message;
  } cases[] = {
      {"1", ""},
      {"0", "Checked value: the condition a > 0 does not hold for these inputs."},
      {"nan/1", "Checked value: the condition a > 0 does not hold for these inputs."},
      {"3", "Checked value: the condition a != 3 does not hold for these inputs."},
      {"11", "Checked value: the condition a <= 10 does not hold for these inputs."},
      {"0.25", "Checked value: the condition a >= 0.5 does not hold for these inputs."},
      {"10", ""},
  };
  for (const auto& c : cases) {
    Answer a = solve(fixture(), "checked", {text("a", c.a)}, std::nullopt);
    EXPECT_EQ(a.message, c.message) << c.a;
    // An empty expected message starts with the terminating zero, so testing its first character
    // separates the solved rows from the refused ones.
    EXPECT_EQ(a.outcome, *c.message ? "INVALID_INPUT" : "SOLVED") << c.a;
    if (*c.message) {
      EXPECT_EQ(a.solved_for, std::optional<std::string>("c"));
      EXPECT_EQ(a.si.size(), 1u);
    }
  }
  Answer eq = solve(fixture(), "equal_only", {text("a", "5")}, std::nullopt);
  EXPECT_EQ(eq.message, "Equality condition: the condition a == 5 does not hold for these inputs.");
}

// These outputs come from formulas in the model, so their numbers follow from w: with w = 4 and no
// shift the value is 4, the root is 2 and tiny is 10^-4 = 0.0001. A shift of 1 makes the check
// fail, and the value is withheld just as for a large residual.
TEST_F(Solve, FormulaOutputsAndTheirChecks) {
  Answer ok = solve(fixture(), "formulas", {text("w", "4"), text("shift", "0")}, std::nullopt);
  ASSERT_EQ(ok.outcome, "SOLVED") << ok.message;
  EXPECT_EQ(ok.value, std::optional<double>(4.0));
  ASSERT_EQ(ok.values.size(), 4u);
  // The root is written with its ".0", so a floating result stays recognisable as one even when it
  // is whole.
  EXPECT_EQ(write_json(ok.values[1].value), "2.0");
  EXPECT_EQ(write_json(ok.values[2].value), "0.0001");
  EXPECT_EQ(ok.unit, std::optional<std::string>(""));
  EXPECT_EQ(ok.phrase, "w plus the shift");

  struct Case {
    std::vector<NamedInput> inputs;
    const char* outcome;
    const char* message;
  } cases[] = {
      {{text("w", "4"), text("shift", "1")}, "INTERNAL_ERROR",
       "I computed a value but it did not pass the checks, so I am not showing it."},
      {{text("w", "4")}, "INTERNAL_ERROR",
       "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
       "question."},
      {{text("w", "-4"), text("shift", "0")}, "INVALID_INPUT", "Formula outputs: root has no real value for these inputs."},
      {{text("w", "400"), text("shift", "0")}, "INVALID_INPUT",
       "Formula outputs: with these inputs, tiny comes out at about 1e-400, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero."},
      {{text("w", "310"), text("shift", "0")}, "INVALID_INPUT",
       "Formula outputs: with these inputs, tiny comes out at about 1e-310, smaller than the smallest number this "
       "program can represent (about 1e-308): it is effectively zero."},
      {{text("w", "inf/1"), text("shift", "0")}, "INTERNAL_ERROR",
       "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
       "question."},
  };
  // At w = 400 the result 1e-400 is below anything a double can hold. At w = 310 the result 1e-310
  // still exists as a subnormal with reduced precision, yet it is refused as well: the limit is
  // the smallest normal number, about 1e-308. A negative w has no real root and is the user's
  // error, while an infinite w ends as an internal one.
  for (const auto& c : cases) {
    Answer a = solve(fixture(), "formulas", c.inputs, std::nullopt);
    EXPECT_EQ(a.outcome, c.outcome) << c.message;
    EXPECT_EQ(a.message, c.message);
  }
}

// A key is looked up among the procedures first. The expected 4e6 equals 2000 squared, so the 2 km
// was turned into metres before the area was formed.
TEST_F(Solve, ProceduresComeBeforeRelations) {
  Answer area = solve(fixture(), "area", {text("w", "2 km")}, std::nullopt);
  ASSERT_EQ(area.outcome, "SOLVED") << area.message;
  EXPECT_EQ(area.name, "Area of a rectangle");
  EXPECT_EQ(area.value, std::optional<double>(4e6));

  // Only two things are fixed for a key that exists solely as a relation: it is not reported as
  // unknown, and some outcome is set.
  Answer relation = solve(fixture(), "only_relation", {}, std::nullopt);
  EXPECT_NE(relation.message, "unknown capability 'only_relation'");
  EXPECT_FALSE(relation.outcome.empty());
}

TEST_F(Solve, NeedsInputAnswerJson) {
  // The requested target leaves no trace in the JSON. Value and unit are written as null instead
  // of being left out, so the four fields are present even when there is no result.
  Answer a = solve(fixture(), "rref", {}, std::optional<std::string>("rank"));
  EXPECT_EQ(write_answer_json(a),
            R"j({"outcome":"NEEDS_INPUT","message":"rref needs A (the matrix). Example: solve('rref', A='[[1, 2], [3, 4]]').","value":null,"unit":null})j");
}

// No request, however malformed, may crash the engine or escape as anything but an answer.
TEST_F(Solve, MalformedRequestsAlwaysGiveAnAnswer) {
  // A reader that called itself once per bracket would go 100000 levels deep on this text and
  // could exhaust the stack.
  std::string long_text(100000, '[');
  std::string many_rows;
  // Gives 2000 rows of two entries, with a separator left over at the end.
  for (int i = 0; i < 2000; ++i) many_rows += "1 2;";
  // The values aim at the edges of the readers: unbalanced brackets, bytes that are not valid
  // UTF-8, the Unicode minus sign, exponents and integers out of range, and nested or mixed JSON.
  // INT64_MIN is included because its negation does not fit in 64 bits.
  const std::vector<InputValue> odd_values = {
      InputValue::text(""), InputValue::text("[[[["), InputValue::text("]]]]"), InputValue::text("\xff\xfe\x80"),
      InputValue::text("1/"), InputValue::text("/"), InputValue::text("-"), InputValue::text(long_text),
      InputValue::text("[[1, 2], [3, 4]"), InputValue::text("A--B"), InputValue::text(",,;;"),
      InputValue::text(many_rows), InputValue::text("\u2212\u2212"), InputValue::text("1e999999999"),
      InputValue::text("9999999999999999999999999"), InputValue::integer(INT64_MIN), InputValue::floating(kNan),
      InputValue::json(json("{}")), InputValue::json(json(R"({"re": 1, "im": 2})")),
      InputValue::json(json("[[], [[]], {}]")), InputValue::json(json("[null, true, 1e999]")),
  };
  const char* codes[] = {"SOLVED", "INVALID_INPUT", "NEEDS_INPUT", "INTERNAL_ERROR"};
  // Pairs each input of each procedure with each odd value. Only that one input is given, so
  // NEEDS_INPUT is as acceptable as a refusal, and a value that happens to be valid may even be
  // solved.
  for (const Procedure& p : fixture().procedures) {
    for (const InputSpec& spec : p.inputs) {
      for (const InputValue& v : odd_values) {
        Answer a = solve(fixture(), p.key, {in(spec.symbol, v)}, std::nullopt);
        // The search compares the outcome with the codes as text, not by pointer, because the
        // outcome is a string object.
        EXPECT_NE(std::find(std::begin(codes), std::end(codes), a.outcome), std::end(codes)) << a.outcome;
        if (a.outcome != "SOLVED") {
          EXPECT_FALSE(a.message.empty()) << p.key << " " << spec.symbol;
        }
      }
    }
  }
}

// The JSON type decides the kind of an input: a string is Text, 3 is Int, 2.5 is Float, and true
// is kept as Json to be interpreted later. The inputs keep their order from the request, on which
// the handling of repeated names relies.
TEST(SolveRequest, ReadsKeyInputsAndTarget) {
  auto r = read_solve_request(json(R"({"key": "rref", "inputs": {"A": "1 2; 3 4", "n": 3, "x": 2.5, "b": true},
                                       "target": "rank"})"));
  ASSERT_TRUE(std::holds_alternative<SolveRequest>(r));
  const SolveRequest& req = std::get<SolveRequest>(r);
  EXPECT_EQ(req.key, "rref");
  ASSERT_EQ(req.inputs.size(), 4u);
  EXPECT_EQ(req.inputs[0].name, "A");
  EXPECT_EQ(req.inputs[0].value.kind(), InputValue::Kind::Text);
  EXPECT_EQ(req.inputs[1].value.kind(), InputValue::Kind::Int);
  EXPECT_EQ(req.inputs[2].value.kind(), InputValue::Kind::Float);
  EXPECT_EQ(req.inputs[3].value.kind(), InputValue::Kind::Json);
  EXPECT_EQ(req.target, std::optional<std::string>("rank"));

  // Inputs may be left out altogether, and a null target means the same as none.
  auto no_target = read_solve_request(json(R"({"key": "rref", "target": null})"));
  ASSERT_TRUE(std::holds_alternative<SolveRequest>(no_target));
  EXPECT_FALSE(std::get<SolveRequest>(no_target).target.has_value());

  // A request of the wrong shape yields the string alternative, an error text, instead of
  // throwing: not an object, key missing or not a string, inputs not an object, target not a
  // string.
  for (const char* bad : {"[]", R"({"inputs": {}})", R"({"key": 3})", R"({"key": "k", "inputs": []})",
                          R"({"key": "k", "target": 1})"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(read_solve_request(json(bad)))) << bad;
  }
}

}  // namespace
}  // namespace ov
