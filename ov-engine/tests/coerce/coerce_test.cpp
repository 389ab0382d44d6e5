/*
 * Checks how coerce_input() turns a raw input, given as typed text, a number or JSON, into the
 * typed payload its InputSpec asks for. The result holds either a CoercedValue or a CoerceFailure,
 * whose message is optional. Tables of specs and values go through expect_read() or
 * expect_refused(), which compare the payload or the exact message; edge lists and refusals
 * without a message have loops of their own. Together the tables fix the input grammar: which
 * separators and brackets are read, which fault is reported first, and how places are counted.
 */
#include <gtest/gtest.h>

#include "ov/coerce.hpp"
#include "ov/numbers.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// Sets only the symbol, which opens each refusal message, and the type. Lengths, bounds and
// choices keep their defaults, so a test that needs a limit adds it to the returned copy.
InputSpec spec(std::string symbol, std::string type) {
  InputSpec s;
  s.symbol = std::move(symbol);
  s.type = std::move(type);
  return s;
}

// r must hold a CoerceFailure, as std::get throws on the other alternative; callers check that
// first or call this only once the check for a value has failed. An empty optional means a refusal
// without a message, which differs from an empty text.
std::optional<std::string> failure_message(const CoerceResult& r) {
  return std::get<CoerceFailure>(r).message;
}

// A value an input reads, and what it reads as.
struct ReadCase {
  InputSpec spec;
  InputValue value;
  // The payload is a variant, so equality covers the type held as well as the value: an integer
  // input must yield std::int64_t, not a double that equals it. This is why the tables spell out
  // the type of text and integer values.
  CoercedValue::Payload expected;
};

void expect_read(const ReadCase& c) {
  CoerceResult r = coerce_input(c.spec, c.value);
  // A failed ASSERT leaves only this helper, so the caller's loop goes on to its next case. The
  // streamed text is evaluated only on failure, when r holds no CoercedValue and its message can
  // be read.
  ASSERT_TRUE(std::holds_alternative<CoercedValue>(r)) << input_value_literal(c.value) << ": "
                                                      << failure_message(r).value_or("(no message)");
  EXPECT_EQ(std::get<CoercedValue>(r).payload, c.expected) << input_value_literal(c.value);
}

// A value an input refuses, and the message it refuses with.
struct RefusalCase {
  InputSpec spec;
  InputValue value;
  // Must not be null, since a std::string is built from it. Refusals without a message are tested
  // separately.
  const char* message;
};

void expect_refused(const RefusalCase& c) {
  CoerceResult r = coerce_input(c.spec, c.value);
  ASSERT_TRUE(std::holds_alternative<CoerceFailure>(r)) << c.message;
  EXPECT_EQ(failure_message(r), std::optional<std::string>(c.message)) << input_value_literal(c.value);
}

// Every refusal with a message: the message is the contract.
TEST(CoerceInput, RefusalMessages) {
  // The limit counts characters, not bytes: the accented word takes six bytes in UTF-8 but is
  // refused as 5 entries against 4.
  InputSpec text4 = spec("x", "text");
  text4.max_length = 4;
  InputSpec choice = spec("metric", "choice");
  choice.choices = {"Euclidean", "Manhattan"};
  // 0 and 50 fall just below and above the range. The refused value is printed with six
  // significant digits, so 12345678 appears as 1.23457e+07.
  InputSpec bounded = spec("n", "integer");
  bounded.min = InputBound{1, "1"};
  bounded.max = InputBound{40, "40"};
  InputSpec vec3 = spec("u", "vector");
  vec3.min_length = 3;
  InputSpec vec_max = spec("u", "vector");
  vec_max.max_length = 2;

  // A whole number has to be exact: 9007199254740994.0 is whole but lies beyond 2^53, where
  // doubles skip integers, so it is refused as a float. Bracketed rows parted by commas need an
  // outer pair of brackets, and rows parted by semicolons must not have one; otherwise a bracket
  // stays stuck to a number, as in '2]'. Edges carry weights all together or not at all. Type
  // names are case-sensitive, so 'Vector' is unknown.
  const RefusalCase cases[] = {
      {text4, InputValue::text("h\u00e9llo"), "x: allows at most 4 entries, got 5"},
      {spec("x", "text"), InputValue::integer(3), "x: expected text, got 3"},
      {spec("x", "text"), InputValue::json(json("null")), "x: expected text, got None"},
      {choice, InputValue::text("cosine"), "metric: one of Euclidean, Manhattan; got 'cosine'"},
      {spec("c", "choice"), InputValue::text("a"), "c: one of ; got 'a'"},
      {spec("b", "boolean"), InputValue::text("y"), "b: expected true or false, got 'y'"},
      {spec("b", "boolean"), InputValue::text("on"), "b: expected true or false, got 'on'"},
      {spec("b", "boolean"), InputValue::floating(1.0), "b: expected true or false, got 1.0"},
      {spec("n", "integer"), InputValue::text("2.5"), "n: expected a whole number written exactly, got '2.5'"},
      {spec("n", "integer"), InputValue::text("99999999999999999999"),
       "n: expected a whole number written exactly, got '99999999999999999999'"},
      {spec("n", "integer"), InputValue::floating(9007199254740994.0),
       "n: expected a whole number written exactly, got 9007199254740994.0"},
      {spec("n", "integer"), InputValue::json(json("true")), "n: expected a whole number, got True"},
      {spec("n", "integer"), InputValue::text("inf"), "n: 'inf' is not a finite number"},
      {spec("n", "integer"), InputValue::text("ten"), "n: 'ten' is not a number"},
      {spec("n", "integer"), InputValue::text("1e400"), "n: 1e400 lies beyond the double range (about 1.8e308)"},
      {spec("u", "vector"), InputValue::text("1, 1e400"), "u: 1e400 lies beyond the double range (about 1.8e308)"},
      {spec("u", "vector"), InputValue::json(json("[1, -1e400]")), "u: -1e400 lies beyond the double range (about 1.8e308)"},
      {spec("A", "matrix"), InputValue::text("[[1, 2], [3, 1e400]]"), "A: 1e400 lies beyond the double range (about 1.8e308)"},
      {spec("A", "matrix"), InputValue::json(json("[[1, 2], [1e400, 3]]")), "A: 1e400 lies beyond the double range (about 1.8e308)"},
      {bounded, InputValue::integer(50), "n: must be at most 40, got 50"},
      {bounded, InputValue::integer(0), "n: must be at least 1, got 0"},
      {bounded, InputValue::integer(12345678), "n: must be at most 40, got 1.23457e+07"},
      {vec3, InputValue::text("[1, 2]"), "u: needs at least 3 entries, got 2"},
      {vec3, InputValue::text("1, x, 3"), "u: 'x' is not a number"},
      {vec_max, InputValue::text("1 2 3"), "u: allows at most 2 entries, got 3"},
      {spec("u", "vector"), InputValue::text("(1, 2)"), "u: '(1' is not a number"},
      {spec("A", "matrix"), InputValue::text("[[1, 2], [3]]"), "A: expected a rectangular matrix (rows of equal length)"},
      {spec("A", "matrix"), InputValue::text("[]"), "A: expected a rectangular matrix (rows of equal length)"},
      {spec("A", "matrix"), InputValue::text("[[]]"), "A: expected a rectangular matrix (rows of equal length)"},
      {spec("A", "matrix"), InputValue::text("[1, 2], [3, 4]"), "A: '2]' is not a number"},
      {spec("A", "matrix"), InputValue::text("[[1, 2]; [3, 4]]"), "A: '2]' is not a number"},
      {spec("A", "matrix"), InputValue::json(json("[[1, 2], [3, \"x\"]]")), "A: 'x' is not a number"},
      {spec("g", "edges"), InputValue::text("A-B, B-C 2"), "g: give a weight for every edge or for none"},
      {spec("g", "edges"), InputValue::text("A-B 4, B-C"), "g: give a weight for every edge or for none"},
      {spec("g", "edges"), InputValue::text("A-B-C"), "g: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
      {spec("g", "edges"), InputValue::text("A B C D"), "g: cannot read the edge 'A B C D'; write 'A-B 4' or 'A B 4'"},
      {spec("g", "edges"), InputValue::json(json("[\"A\", \"B\"]")),
       "g: each edge is (u, v) or (u, v, weight); got ['A']"},
      {spec("g", "edges"), InputValue::json(json("[[\" \", \"B\"]]")), "g: an edge needs two node names; got [' ', 'B']"},
      {spec("g", "edges"), InputValue::json(json("[[\"A\", \"B\", \"heavy\"]]")), "g: 'heavy' is not a number"},
      {spec("x", "number"), InputValue::integer(1), "x: unknown input type 'number'"},
      {spec("x", "Vector"), InputValue::integer(1), "x: unknown input type 'Vector'"},
  };
  for (const auto& c : cases) {
    expect_refused(c);
  }
}

TEST(CoerceInput, ShapesNoReadingAcceptsAreRefusedWithoutMessage) {
  // These values have the wrong shape as a whole, so there is no single entry to name. The JSON
  // string "1 2" is refused for a vector although the same characters typed as text would be read,
  // and a flat JSON list of numbers is not taken as a matrix of one row.
  struct Case {
    InputSpec spec;
    InputValue value;
  } cases[] = {
      {spec("u", "vector"), InputValue::integer(5)},
      {spec("u", "vector"), InputValue::json(json("\"1 2\""))},
      {spec("A", "matrix"), InputValue::json(json("[1, 2]"))},
      {spec("A", "matrix"), InputValue::floating(1.0)},
      {spec("g", "edges"), InputValue::json(json("[1, 2]"))},
      {spec("g", "edges"), InputValue::json(json("null"))},
  };
  for (const auto& c : cases) {
    CoerceResult r = coerce_input(c.spec, c.value);
    ASSERT_TRUE(std::holds_alternative<CoerceFailure>(r)) << c.spec.type;
    // The optional is dereferenced only when the expectation fails, which is exactly when it holds
    // a message.
    EXPECT_FALSE(failure_message(r).has_value()) << *failure_message(r);
  }
}

TEST(CoerceInput, ScalarTypes) {
  InputSpec text5 = spec("x", "text");
  text5.max_length = 5;
  // Matching ignores case and outer spaces, and the result takes the spelling listed here: '
  // MANHATTAN ' reads as 'Manhattan'.
  InputSpec choice = spec("metric", "choice");
  choice.choices = {"Euclidean", "Manhattan"};
  // Plain text keeps its outer spaces, and the limit of 5 is applied to typed text but not to the
  // JSON string of 16 characters. In an integer a comma groups digits, so '1,000' is one thousand.
  // The text 9007199254740993 is 2^53 + 1 and must not pass through a double, which would turn it
  // into 9007199254740992. The escape for the minus sign takes four hex digits, so the 7 after it
  // is the number.
  const ReadCase cases[] = {
      {text5, InputValue::text("h\u00e9llo"), std::string("h\u00e9llo")},
      {spec("x", "text"), InputValue::text("  a "), std::string("  a ")},
      {text5, InputValue::json(json("\"longer than five\"")), std::string("longer than five")},
      {choice, InputValue::text(" MANHATTAN "), std::string("Manhattan")},
      {spec("b", "boolean"), InputValue::text("Yes"), true},
      {spec("b", "boolean"), InputValue::text(" true "), true},
      {spec("b", "boolean"), InputValue::integer(1), true},
      {spec("b", "boolean"), InputValue::json(json("true")), true},
      {spec("b", "boolean"), InputValue::text("0"), false},
      {spec("b", "boolean"), InputValue::text("NO"), false},
      {spec("n", "integer"), InputValue::text("\u22127"), std::int64_t{-7}},
      {spec("n", "integer"), InputValue::text("1,000"), std::int64_t{1000}},
      {spec("n", "integer"), InputValue::text("1_000"), std::int64_t{1000}},
      {spec("n", "integer"), InputValue::text("12.0"), std::int64_t{12}},
      {spec("n", "integer"), InputValue::text("1e3"), std::int64_t{1000}},
      {spec("n", "integer"), InputValue::text("9007199254740993"), std::int64_t{9007199254740993}},
      {spec("n", "integer"), InputValue::json(json("-12")), std::int64_t{-12}},
      {spec("n", "integer"), InputValue::floating(-0.0), std::int64_t{0}},
  };
  for (const auto& c : cases) {
    expect_read(c);
  }
}

TEST(CoerceInput, VectorsAndMatrices) {
  using Rows = std::vector<std::vector<double>>;
  // Brackets around a vector are optional, and commas, semicolons or white space part its entries.
  // A JSON object is read by its keys, so {"4": 0, "5": 1} gives 4 and 5 and its values are
  // ignored. In a JSON list of strings each string is a row and each character an entry: "12"
  // gives 1, 2.
  const ReadCase cases[] = {
      {spec("u", "vector"), InputValue::text("1, 2, 3"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("[1 2 3]"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("1;2;3"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text(" [ 1 ,2 ] "), std::vector<double>{1, 2}},
      {spec("u", "vector"), InputValue::text(""), std::vector<double>{}},
      {spec("u", "vector"), InputValue::json(json("[1, \"2.5\", 3e0]")), std::vector<double>{1, 2.5, 3}},
      {spec("u", "vector"), InputValue::json(json("{\"4\": 0, \"5\": 1}")), std::vector<double>{4, 5}},
      {spec("A", "matrix"), InputValue::text("[[1 2] [3 4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("1 2; 3 4"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1, 2], [3, 4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1, 2],\n [3, 4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("1 2\n;\n3 4"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[1, 2]; [3, 4]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::json(json("[\"12\", \"34\"]")), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::json(json("[[1, 2], [3, 4]]")), Rows{{1, 2}, {3, 4}}},
  };
  for (const auto& c : cases) {
    expect_read(c);
  }
}

// Two separators with nothing but white space between them leave an entry or a row
// empty: it is refused by its place, never dropped, so no vector or matrix other than the
// one typed is read.
TEST(CoerceInput, EmptyEntryIsRefusedByItsPlace) {
  // '1, , 3' would also exceed this limit if the empty place were counted, so its row shows that
  // the empty entry is reported first.
  InputSpec at_most_two = spec("u", "vector");
  at_most_two.max_length = 2;
  // Places count from 1, and entries parted by white space count too: in '1 2,\n, 4' the gap is
  // entry 3. One separator may end the text, so '1, 2, , ' has one empty entry, not two. Matrix
  // entries are counted afresh in each row: '1, 2; 3, , 4' fails at row 2, entry 2. Faults are
  // found from left to right, so a bad number ahead of a gap is the one reported.
  const RefusalCase cases[] = {
      {spec("u", "vector"), InputValue::text("1, , 3"), "u: entry 2 is empty"},
      {spec("u", "vector"), InputValue::text("1,,3"), "u: entry 2 is empty"},
      {spec("u", "vector"), InputValue::text("[1, \t , 3]"), "u: entry 2 is empty"},
      {spec("u", "vector"), InputValue::text(", 2, 3"), "u: entry 1 is empty"},
      {spec("u", "vector"), InputValue::text("[ ,2,3]"), "u: entry 1 is empty"},
      {spec("u", "vector"), InputValue::text("1, 2, , "), "u: entry 3 is empty"},
      {spec("u", "vector"), InputValue::text("[1, 2,,]"), "u: entry 3 is empty"},
      {spec("u", "vector"), InputValue::text("1;;3"), "u: entry 2 is empty"},
      {spec("u", "vector"), InputValue::text("1 2,\n, 4"), "u: entry 3 is empty"},
      {spec("u", "vector"), InputValue::text(","), "u: entry 1 is empty"},
      {spec("u", "vector"), InputValue::text("1, x, , 4"), "u: 'x' is not a number"},  // the first fault typed
      {spec("u", "vector"), InputValue::text("1, , x"), "u: entry 2 is empty"},
      {at_most_two, InputValue::text("1, , 3"), "u: entry 2 is empty"},  // before any count
      {spec("u", "vector"), InputValue::json(json(R"([1, "", 3])")), "u: entry 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[[1, , 0], [2, 3, 1], [0, 1, 1]]"), "A: row 1, entry 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[[1 2 3], [4, 5,, 6]]"), "A: row 2, entry 3 is empty"},
      {spec("A", "matrix"), InputValue::text("[[, 2], [3, 4]]"), "A: row 1, entry 1 is empty"},
      {spec("A", "matrix"), InputValue::text("1, 2; 3, , 4"), "A: row 2, entry 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[1, , 2]; [3, 4, 5]"), "A: row 1, entry 2 is empty"},
      {spec("A", "matrix"), InputValue::text("1 2;\n ,4"), "A: row 2, entry 1 is empty"},
      {spec("A", "matrix"), InputValue::json(json(R"([[1, 2], [3, ""]])")), "A: row 2, entry 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[[1, 2], [], [3, 4]]"), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[[1, 2],[ \t],[3, 4]]"), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::text("[[], [1, 2], [3, 4]]"), "A: row 1 is empty"},
      {spec("A", "matrix"), InputValue::text("[[1, 2], [3, 4], []]"), "A: row 3 is empty"},
      {spec("A", "matrix"), InputValue::text("[[][1, 2] [3, 4]]"), "A: row 1 is empty"},
      {spec("A", "matrix"), InputValue::text("1 2; ; 3 4"), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::text("1 2;;3 4"), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::text("; 1 2; 3 4"), "A: row 1 is empty"},
      {spec("A", "matrix"), InputValue::text("1 2; 3 4;;"), "A: row 3 is empty"},
      {spec("A", "matrix"), InputValue::text("[1, 2]; []; [3, 4]"), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::text("1 x; ; 3 4"), "A: 'x' is not a number"},  // the first fault typed
      {spec("A", "matrix"), InputValue::json(json("[[1, 2], [], [3, 4]]")), "A: row 2 is empty"},
      {spec("A", "matrix"), InputValue::json(json(R"(["12", "", "34"])")), "A: row 2 is empty"},
      // With no entry anywhere there is no matrix, rather than an empty row of one.
      {spec("A", "matrix"), InputValue::text("[[], []]"), "A: expected a rectangular matrix (rows of equal length)"},
      {spec("A", "matrix"), InputValue::text(";"), "A: expected a rectangular matrix (rows of equal length)"},
      {spec("A", "matrix"), InputValue::json(json("[[], []]")), "A: expected a rectangular matrix (rows of equal length)"},
  };
  for (const auto& c : cases) {
    expect_refused(c);
  }
}

// White space beside a separator, one separator that ends the text or a row, semicolon
// rows and nested brackets keep their reading.
TEST(CoerceInput, SeparatorsKeepTheirReading) {
  using Rows = std::vector<std::vector<double>>;
  // In a vector a comma always separates, unlike in an integer: '1,000.5' reads as 1 and 0.5. A
  // semicolon parts rows in a matrix typed without nested brackets, but only entries inside a
  // bracketed row, so '[[1; 2], [3; 4]]' is still two rows of two. An extra pair of outer brackets
  // changes nothing, and a non-breaking space counts as white space.
  const ReadCase cases[] = {
      {spec("u", "vector"), InputValue::text("1, 2, 3,"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("[1, 2, 3, ]"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("1;2;3;"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("  1 ,\t2 ,\n 3  "), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("1   2\n\n3"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("1 , 2 ; 3"), std::vector<double>{1, 2, 3}},
      {spec("u", "vector"), InputValue::text("[ 4\u00a0, 5 ]"), std::vector<double>{4, 5}},
      {spec("u", "vector"), InputValue::text("  [1,000.5, \u22121e3;  2_000 ]"), std::vector<double>{1, 0.5, -1000, 2000}},
      {spec("u", "vector"), InputValue::text("[]"), std::vector<double>{}},
      {spec("A", "matrix"), InputValue::text("[[1, 2,], [3, 4,]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("1, 2,; 3, 4,"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("1 2; 3 4;"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("1 2; 3 4 ;\n"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[1, 2]; [3, 4];"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[[1, 2], [3, 4]]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1, 2]\n[3, 4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1 , 2] , [3 ,4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1; 2], [3; 4]]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[1, 2,]; [3, 4]"), Rows{{1, 2}, {3, 4}}},
      {spec("A", "matrix"), InputValue::text("[[1, 0, 2],\n [0, 1, 3]]"), Rows{{1, 0, 2}, {0, 1, 3}}},
  };
  for (const auto& c : cases) {
    expect_read(c);
  }
}

TEST(CoerceInput, EdgeLists) {
  // Leaving out w means an edge without a weight, which is not the same as a weight of 0.
  auto edge = [](std::string u, std::string v, std::optional<double> w = std::nullopt) {
    return Edge{std::move(u), std::move(v), w};
  };
  // White space decides before the hyphen does: 'A-1 B-2' is one edge between the nodes A-1 and
  // B-2, while in 'A-B 4' the last word is a number, so it is the weight and A-B is split. An en
  // dash also joins two nodes. Unlike in a vector, an empty place between commas is skipped. In
  // JSON a two-character string is an edge between its characters, names are trimmed, and the
  // number 7 becomes the name '7'.
  struct Case {
    InputValue value;
    std::vector<Edge> expected;
  } cases[] = {
      {InputValue::text("A-1 B-2"), {edge("A-1", "B-2")}},
      {InputValue::text("A-B 4, B-C 2.5; C-D 1"), {edge("A", "B", 4), edge("B", "C", 2.5), edge("C", "D", 1)}},
      {InputValue::text("A B, B C"), {edge("A", "B"), edge("B", "C")}},
      {InputValue::text("A \u2013 B"), {edge("A", "B")}},
      {InputValue::text("A-B \u22122"), {edge("A", "B", -2)}},
      {InputValue::text("  "), {}},
      {InputValue::text("A-B,, B-C"), {edge("A", "B"), edge("B", "C")}},
      {InputValue::json(json(R"([["A", "B", 2], ["B", "C", 1]])")), {edge("A", "B", 2), edge("B", "C", 1)}},
      {InputValue::json(json(R"(["AB", "BC"])")), {edge("A", "B"), edge("B", "C")}},
      {InputValue::json(json(R"([[" x ", 7]])")), {edge("x", "7")}},
  };
  for (const auto& c : cases) {
    CoerceResult r = coerce_input(spec("g", "edges"), c.value);
    ASSERT_TRUE(std::holds_alternative<CoercedValue>(r)) << input_value_literal(c.value) << ": "
                                                        << failure_message(r).value_or("(no message)");
    const auto& got = std::get<std::vector<Edge>>(std::get<CoercedValue>(r).payload);
    // The loop indexes both lists by the same i, so their sizes have to agree first. This ASSERT
    // stands in the test body itself, so a failure ends the whole test, not just the case.
    ASSERT_EQ(got.size(), c.expected.size()) << input_value_literal(c.value);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].u, c.expected[i].u) << input_value_literal(c.value);
      EXPECT_EQ(got[i].v, c.expected[i].v) << input_value_literal(c.value);
      // Compares optionals, so an edge that should have no weight fails if it was given one, even
      // 0.
      EXPECT_EQ(got[i].weight, c.expected[i].weight) << input_value_literal(c.value);
    }
  }

  // Blank text alone reads as an empty edge list, so it takes a minimum length to refuse it. The
  // message counts edges as entries.
  InputSpec at_least_one = spec("g", "edges");
  at_least_one.min_length = 1;
  EXPECT_EQ(failure_message(coerce_input(at_least_one, InputValue::text(""))),
            std::optional<std::string>("g: needs at least 1 entries, got 0"));
}

}  // namespace
}  // namespace ov
