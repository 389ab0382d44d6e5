/*
 * Checks how answers are put together, written as JSON and kept in a cache. The builder tests turn
 * a procedure's error, an unreadable quantity or a set of native outputs into an Answer and
 * compare its fields, while the JSON tests pin the exact text, member order included. A small
 * model and an LU procedure are built afresh by each call, so tests share no fixture state. The
 * cache test relies on its own order: it stores, looks up, looks again from a second thread, then
 * clears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "ov/answer.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

Model small_model() {
  Model m;
  m.kinds["number"] = Kind{"number", "1", {}, false};
  m.kinds["length"] = Kind{"length", "m", {}, false};
  m.kinds["speed_of_sound"] = Kind{"speed_of_sound", "m/s", {}, false};
  return m;
}

// The primary output, U, stands second on purpose, so code that takes the first output for the
// primary fails. The kinds "matrix" and "text" are absent from small_model(), which makes their
// unit text empty.
Procedure lu() {
  Procedure p;
  p.key = "lu_decomposition";
  p.name = "LU decomposition";
  p.method = "Doolittle";
  p.primary = "U";
  p.outputs = {OutputSpec{"P", "matrix", "permutation matrix (A = P L U)", std::nullopt},
               OutputSpec{"U", "length", "upper factor", std::nullopt}};
  p.inputs.resize(2);
  p.inputs[0].symbol = "h";
  p.inputs[0].kind = "length";
  p.inputs[1].symbol = "name";
  p.inputs[1].kind = "text";
  p.assumptions = {"square"};
  return p;
}

TEST(AnswerBuilders, MessagesAndFields) {
  Procedure inverse;
  inverse.name = "Inverse of a square matrix";
  inverse.primary = "inv";
  // The builder joins name, colon and reason and adds the closing full stop, so the reason is
  // passed without one.
  Answer e = answer_procedure_error(inverse, {{"x", 2.0}},
                                    "the matrix is singular (its determinant is 0), so it has no inverse");
  EXPECT_EQ(e.outcome, "INVALID_INPUT");
  EXPECT_EQ(e.message,
            "Inverse of a square matrix: the matrix is singular (its determinant is 0), so it has no inverse.");
  EXPECT_EQ(e.si, (SiList{{"x", 2.0}}));
  EXPECT_EQ(e.solved_for, std::optional<std::string>("inv"));
  EXPECT_FALSE(e.target.has_value());
  EXPECT_EQ(e.name, "");

  Kind kind{"speed_of_sound", "m/s", {}, false};
  Answer q = answer_unreadable_quantity(InputValue::text("fast"), kind, "c");
  // The underscores of the kind's name become spaces in the message, and the example quantity is
  // made from the kind's own unit.
  EXPECT_EQ(q.message, "cannot read c='fast': give a number and a unit of speed of sound (e.g. '3 m/s').");

  for (const Answer& bare : {answer_internal_error(), answer_with_message("NEEDS_INPUT", "more")}) {
    EXPECT_FALSE(bare.value.has_value());
    EXPECT_FALSE(bare.unit.has_value());
    EXPECT_FALSE(bare.solved_for.has_value());
    EXPECT_FALSE(bare.target.has_value());
    EXPECT_TRUE(bare.si.empty());
    EXPECT_TRUE(bare.values.empty());
    EXPECT_TRUE(bare.echo.empty());
    EXPECT_TRUE(bare.assumptions.empty());
  }
}

TEST(AnswerBuilders, KindUnitText) {
  const Model m = small_model();
  // The model gives this kind the unit "1", which is shown as no unit at all; an unknown kind
  // gives the same empty text instead of failing.
  EXPECT_EQ(kind_unit_text(m, "number"), "");
  EXPECT_EQ(kind_unit_text(m, "length"), "m");
  EXPECT_EQ(kind_unit_text(m, "mass"), "");
  EXPECT_EQ(kind_unit_text(Model{}, "length"), "");
}

TEST(AnswerBuilders, PrimaryOtherThanFirstOutput) {
  const Model m = small_model();
  const Procedure p = lu();
  // L is not among the procedure's outputs, yet it is kept as a third value with an empty unit.
  auto values = native_outputs_to_values(
      {{"P", json("[[1]]")}, {"U", json("2.5")}, {"L", json("[[1]]")}}, p, m);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].unit, "");
  EXPECT_EQ(values[1].unit, "m");
  EXPECT_EQ(values[2].unit, "");
  NamedTexts texts{{"name", "mine"}};
  // The phrase comes from the first output, P, while value, unit and solved_for come from the
  // primary, U. The echo holds the number h first and the named text after it.
  Answer a = finish_procedure_answer(p, values, 0.0, {{"h", 3.0}}, {"h"}, {{"h", 3.0}}, texts, m);
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(a.phrase, "permutation matrix (A = P L U)");
  EXPECT_EQ(a.value, std::optional<double>(2.5));
  EXPECT_EQ(a.unit, std::optional<std::string>("m"));
  EXPECT_EQ(a.solved_for, std::optional<std::string>("U"));
  ASSERT_EQ(a.echo.size(), 2u);
  EXPECT_EQ(a.echo[0].unit, "m");
  EXPECT_EQ(a.echo[1].text, "mine");

  // A primary that is a non-finite or non-numeric value has no single value.
  for (const char* primary : {"null", "\"2.5\"", "1e999", "[1]"}) {
    // 1e999 is valid JSON but overflows a double, and the quoted 2.5 is a string, not a number.
    // The outcome stays SOLVED, so a caller must test value before using it.
    Answer b = finish_procedure_answer(p, {{"U", json(primary), ""}}, 0.0, {}, {}, {}, {}, m);
    EXPECT_EQ(b.outcome, "SOLVED");
    EXPECT_FALSE(b.value.has_value()) << primary;
  }
}

TEST(AnswerJson, MembersInOrderAndOnlyWhenPresent) {
  Answer needs = answer_with_message("NEEDS_INPUT", "rref needs A (the matrix). Example: x.");
  EXPECT_EQ(write_answer_json(needs),
            R"({"outcome":"NEEDS_INPUT","message":"rref needs A (the matrix). Example: x.","value":null,"unit":null})");

  const Model m = small_model();
  // 0.30000000000000004 must keep all its digits to read back as the same double, and NaN, which
  // JSON cannot hold, becomes null. One piece of the expected text uses the delimiter j because
  // the phrase ends in a parenthesis and a quote, which would close a plain raw string.
  Answer full = finish_procedure_answer(lu(), {{"P", json("[[1,0],[0,1]]"), ""}, {"U", json("0.1"), "m"}}, 0.0,
                                        {{"h", 0.30000000000000004}, {"k", kNan}}, {"h"}, {{"h", 0.3}}, {}, m);
  EXPECT_EQ(write_answer_json(full),
            R"({"outcome":"SOLVED","message":"","value":0.1,"unit":"m","solved_for":"U",)"
            R"("si":[["h",0.30000000000000004],["k",null]],"values":[["P",[[1,0],[0,1]],""],["U",0.1,"m"]],)"
            R"j("target":"U","phrase":"permutation matrix (A = P L U)","assumptions":["square"],)j"
            R"("name":"LU decomposition","equation":"Doolittle"})");

  Answer inf;
  inf.outcome = "SOLVED";
  inf.value = std::numeric_limits<double>::infinity();
  // A unit that is present but empty is written as "", unlike an absent one, which is written as
  // null.
  inf.unit = "";
  EXPECT_EQ(write_answer_json(inf), R"({"outcome":"SOLVED","message":"","value":null,"unit":""})");

  EXPECT_EQ(write_json(json_seq_to_value({json("1"), json("\"a\"")})), R"([1,"a"])");
}

// A null target counts as an absent one, and budget and ms do not enter the key. Order matters
// inside inputs though not at the top level, and 1 differs from 1.0.
TEST(AnswerCache, KeysAndEntries) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } keys[] = {
      {R"({"key": "rref", "inputs": {"A": "1"}})", R"({"key": "rref", "inputs": {"A": "1"}, "target": null})", true},
      {R"({"key": "rref", "inputs": {"A": "1"}, "budget": 5, "ms": 10})", R"({"inputs": {"A": "1"}, "key": "rref"})",
       true},
      {R"({"key": "k", "inputs": {"a": 1, "b": 2}})", R"({"key": "k", "inputs": {"b": 2, "a": 1}})", false},
      {R"({"key": "k", "inputs": {"a": 1}})", R"({"key": "k", "inputs": {"a": 1.0}})", false},
  };
  for (const auto& c : keys) {
    EXPECT_EQ(figure_cache_key(json(c.a)) == figure_cache_key(json(c.b)), c.same) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(figure_cache_key(json("{}")), "[null,null,null]");

  const std::string key = figure_cache_key(json(R"({"key": "rref", "inputs": {"A": "1"}})"));
  Answer solved = answer_with_message("SOLVED", "");
  solved.value = 4.0;
  store_cached_answer(key, CachedAnswer{solved, 17});
  auto hit = find_cached_answer(key);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->steps, 17u);
  EXPECT_EQ(hit->answer.value, std::optional<double>(4.0));
  EXPECT_TRUE(find_cached_answer(key).has_value()) << "a hit leaves the entry in place";
  EXPECT_FALSE(find_cached_answer(key + " ").has_value());
  EXPECT_FALSE(find_cached_answer("").has_value());

  // Each thread sees only its own entry.
  bool seen_elsewhere = true;
  // The flag starts as true so that the check fails if the lambda never writes it; join() must
  // come before the flag is read.
  std::thread([&] { seen_elsewhere = find_cached_answer(key).has_value(); }).join();
  EXPECT_FALSE(seen_elsewhere);

  // Storing nullopt clears the entry, and afterwards an empty key must still find nothing.
  store_cached_answer(key, std::nullopt);
  EXPECT_FALSE(find_cached_answer(key).has_value());
  EXPECT_FALSE(find_cached_answer("").has_value());
}

}  // namespace
}  // namespace ov
