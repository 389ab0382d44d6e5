// The compute bridge: the request text a form becomes, the typed values an explanation
// sees, the JSON solve step with its answer cache, and the result a page shows.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <variant>

#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "ov/answer.hpp"
#include "ov/symbol_names.hpp"
#include "page_fixture_model.hpp"

namespace {

using orvane::CapabilityPageData;
using orvane::ComputeResult;
using orvane::FormInput;

// Returns a copy of the capability's page data, already filled with its worked example, which a
// test may then edit. An unknown key is reported and gives an empty page, since ASSERT cannot be
// used in a function that returns a value.
CapabilityPageData page(const char* key) {
  auto data = orvane::build_capability_page_data(key);
  EXPECT_TRUE(data) << key;
  return data ? *data : CapabilityPageData{};
}

// A kind unit of "1" marks a plain number, so by default a row is sent without a unit.
FormInput row(std::string symbol, std::string value, std::string kind_unit = "1", std::string unit = "1") {
  FormInput r;
  r.symbol = std::move(symbol);
  r.value = std::move(value);
  r.kind_unit = std::move(kind_unit);
  r.unit = std::move(unit);
  r.type = "number";
  return r;
}

TEST(SolveRequestText, TheWorkedExampleOfALinearSystem) {
  EXPECT_EQ(orvane::write_solve_request(page("solve_linear_system")),
            R"({"key":"solve_linear_system","inputs":{"A":"[[2, 1], [1, 3]]","b":"3, 5"},"target":null})");
}

TEST(SolveRequestText, WhichRowsAreSentAndWithWhatUnit) {
  CapabilityPageData request;
  request.key = "k";
  request.inputs = {
      row("m", " 3 ", "kg", " kg "),         // trimmed, unit appended after one space
      row("n", "4", "kg", "  "),             // no unit text: the value alone
      row("p", "5", "1", "kg"),              // a plain number never carries a unit
      row("q", "6", "", "kg"),               // nor does an unknown kind
      row("r", " \t\u00a0", "1", "1"),       // only white space: not sent
      row("s", "[[1, 2], [3, 4]]"),          // inner white space stays
      row("t", "\u2003 7 \u3000", "1", "1"),  // Unicode white space is trimmed too
      row("E", "9"),                         // the target's own row is never sent
  };
  // Naming E as the target takes its row out of the inputs, although it holds the value 9.
  request.target = "E";
  EXPECT_EQ(orvane::write_solve_request(request),
            R"({"key":"k","inputs":{"m":"3 kg","n":"4","p":"5","q":"6","s":"[[1, 2], [3, 4]]","t":"7"},"target":"E"})");
  // With no rows and no target the request still has all three members: inputs as an empty object
  // and target as null.
  request.inputs.clear();
  request.target.reset();
  EXPECT_EQ(orvane::write_solve_request(request), R"({"key":"k","inputs":{},"target":null})");
}

TEST(TypedInputValue, NumbersBooleansAndTexts) {
  struct Case {
    const char* text;
    const char* type;
    const char* json;
  };
  // Whole numbers keep all their digits and lose only a plus sign and leading zeros, even at 23
  // digits. Text with a point or an exponent becomes a double, so "2." is written 2.0. What is no
  // number, or overflows a double as 1e999 does, stays a string. The words true and false count
  // only for the boolean type, in either case, and a boolean field holding 1 still gives the
  // number 1.
  const Case cases[] = {
      {"-007", "number", "-7"},
      {"+5", "number", "5"},
      {"000", "integer", "0"},
      {"12345678901234567890123", "number", "12345678901234567890123"},
      {"2.", "number", "2.0"},
      {".5", "number", "0.5"},
      {"1e3", "number", "1000.0"},
      {"-1.5", "number", "-1.5"},
      {"+2.5E-1", "number", "0.25"},
      {"1e999", "number", "\"1e999\""},
      {"1e", "number", "\"1e\""},
      {"1.2.3", "number", "\"1.2.3\""},
      {"+-1", "number", "\"+-1\""},
      {"-", "number", "\"-\""},
      {"e5", "number", "\"e5\""},
      {"[[1, 2], [3, 4]]", "matrix", "\"[[1, 2], [3, 4]]\""},
      {"3, 5", "vector", "\"3, 5\""},
      {"TRUE", "boolean", "true"},
      {"false", "boolean", "false"},
      {"true", "number", "\"true\""},
      {"1", "boolean", "1"},
  };
  for (const Case& c : cases) {
    // Comparing the written JSON shows the type as well as the value: 5, 5.0 and "5" would all
    // differ.
    EXPECT_EQ(ov::write_json(orvane::typed_input_value(c.text, c.type)), c.json) << c.text;
  }
}

TEST(SolveStep, ARequestThatIsNotJsonIsUnrecognizedAndLeavesTheCache) {
  const ov::Model& model = la::linear_algebra_model();
  const std::string solved = R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})";
  orvane::solve_request_text(model, solved);
  // The cache key is the compact JSON array of capability key, inputs and target. It must match
  // character for character, including the spaces inside the matrix text.
  const std::string key = R"(["adjugate",{"A":"[[1, 2], [3, 4]]"},null])";
  // Confirms that the entry is there to begin with; without this the last check of the test could
  // not show that the bad request left it alone.
  ASSERT_TRUE(ov::find_cached_answer(key));

  std::string text = orvane::solve_request_text(model, "{\"key\": ");
  auto answer = ov::parse_json_text(text);
  ASSERT_TRUE(std::holds_alternative<ov::JsonValue>(answer));
  const ov::JsonValue& a = std::get<ov::JsonValue>(answer);
  EXPECT_EQ(a.as_object().size(), 2u);
  EXPECT_EQ(a.find("outcome")->as_string(), "UNRECOGNIZED_FORMAT");
  // Finding the prefix at position 0 makes this a starts-with test. The rest of the message is
  // left open.
  EXPECT_EQ(a.find("message")->as_string().rfind("not a JSON request: ", 0), 0u) << text;
  // Unlike a computation that is refused, text that cannot be parsed does not touch the cache.
  EXPECT_TRUE(ov::find_cached_answer(key));
}

TEST(SolveStep, InputsMayBeAnObjectOrAListOfPairs) {
  const ov::Model& model = la::linear_algebra_model();
  // Neither request names a target; the cache key below ends in null, so a missing target counts
  // as a null one.
  std::string by_object = orvane::solve_request_text(model, R"({"key":"dot_product","inputs":{"u":"1, 2","v":"3, 4"}})");
  std::string by_pairs = orvane::solve_request_text(model, R"({"key":"dot_product","inputs":[["u","1, 2"],["v","3, 4"]]})");
  EXPECT_NE(by_object.find("\"outcome\":\"SOLVED\""), std::string::npos) << by_object;
  EXPECT_EQ(by_object, by_pairs);
  // The pairs' own text is the cache key, so only the last request's entry is there.
  EXPECT_TRUE(ov::find_cached_answer(R"(["dot_product",[["u","1, 2"],["v","3, 4"]],null])"));
  // The first form gave the same answer, but its entry was replaced: the cache holds one answer,
  // and the two spellings of the inputs are different keys.
  EXPECT_FALSE(ov::find_cached_answer(R"(["dot_product",{"u":"1, 2","v":"3, 4"},null])"));
}

TEST(ComputeResult, ASolvedWorkedExample) {
  CapabilityPageData request = page("adjugate");
  // Taken just outside the call, so that call_ms is an upper bound for the time the result
  // reports.
  const auto start = std::chrono::steady_clock::now();
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  const double call_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(r.solved) << r.outcome << ": " << r.message;
  EXPECT_EQ(r.outcome, "SOLVED");
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.request_text, R"({"key":"adjugate","inputs":{"A":"[[1, 2], [3, 4]]"},"target":null})");
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].symbol, "adjugate");
  EXPECT_EQ(r.lines[0].meaning, "the adjugate matrix adj(A)");
  // The full text is the exact JSON of the value: for [[1, 2], [3, 4]] the adjugate swaps 1 and 4
  // and negates 2 and 3. The shorter display text is only checked for containing a 4, so its
  // layout may change freely.
  EXPECT_EQ(r.lines[0].full_text, "[[4.0,-2.0],[-3.0,1.0]]");
  EXPECT_NE(r.lines[0].value_text.find("4"), std::string::npos);
  EXPECT_EQ(r.lines[0].unit, "");
  EXPECT_EQ(r.method, "Adjugate (classical adjoint) of a matrix: entry (i, j) = cofactor C_ji, every minor computed exactly");
  EXPECT_EQ(r.assumptions, (std::vector<std::string>{"A is square", "at most 7 x 7"}));
  ASSERT_TRUE(r.explanation);
  EXPECT_EQ(r.explanation->find('{'), std::string::npos) << *r.explanation;
  // The time shown is the solve's own: some of the call, never more than all of it.
  EXPECT_GT(r.elapsed_ms, 0.0);
  EXPECT_LE(r.elapsed_ms, call_ms);

  // The page's solve goes through the same cache, under a key built from the same inputs as the
  // request text. The cached value is compared in written form with what the line's full text
  // showed.
  auto cached = ov::find_cached_answer(R"(["adjugate",{"A":"[[1, 2], [3, 4]]"},null])");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->answer.outcome, "SOLVED");
  ASSERT_EQ(cached->answer.values.size(), 1u);
  EXPECT_EQ(ov::write_json(cached->answer.values[0].value), "[[4.0,-2.0],[-3.0,1.0]]");
}

TEST(ComputeResult, BooleanAndNumberOutputs) {
  CapabilityPageData request = page("linear_independence");
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_TRUE(r.solved) << r.message;
  // Guards against an empty pass: if no line had the symbol, the checks in the loop would never
  // run and the test would succeed without testing anything.
  bool saw_boolean = false;
  for (const orvane::AnswerLine& line : r.lines) {
    if (line.symbol != "independent") continue;
    saw_boolean = true;
    EXPECT_TRUE(line.value_text == "true" || line.value_text == "false") << line.value_text;
    EXPECT_EQ(line.full_text, line.value_text);
  }
  EXPECT_TRUE(saw_boolean);
}

TEST(ComputeResult, ARefusedComputationKeepsOnlyItsOutcomeAndRequest) {
  const std::string key = R"(["adjugate",{"A":"[[1, 2], [3, 4]]"},null])";
  // Solves the worked example first so that the cache holds an entry for the refusal to remove.
  orvane::compute_result(la::linear_algebra_registration(), page("adjugate"));
  ASSERT_TRUE(ov::find_cached_answer(key));

  CapabilityPageData request = page("adjugate");
  // Two rows by three columns, which breaks the rule that A is square.
  request.inputs[0].value = "[[1, 2, 3], [4, 5, 6]]";
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.outcome, "INVALID_INPUT");
  EXPECT_FALSE(r.message.empty());
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.method, "");
  EXPECT_TRUE(r.assumptions.empty());
  EXPECT_FALSE(r.explanation);
  EXPECT_EQ(r.request_text, R"({"key":"adjugate","inputs":{"A":"[[1, 2, 3], [4, 5, 6]]"},"target":null})");
  EXPECT_FALSE(ov::find_cached_answer(key));  // any outcome but SOLVED empties the cell

  // White space alone counts as no value, so the row is left out and the inputs are an empty
  // object. The outcome is then a request for input, not a complaint about a bad matrix.
  request.inputs[0].value = "  ";
  ComputeResult empty = orvane::compute_result(la::linear_algebra_registration(), request);
  EXPECT_EQ(empty.request_text, R"({"key":"adjugate","inputs":{},"target":null})");
  EXPECT_EQ(empty.outcome, "NEEDS_INPUT");
  EXPECT_TRUE(empty.lines.empty());
}

TEST(ComputeResult, ARowMeaningWinsOverTheOutputMeaning) {
  CapabilityPageData request = page("adjugate");
  // The row shares its symbol with the output. Its blank value keeps it out of the request, so the
  // solve is the same as for the plain worked example and only the meaning shown for the line can
  // differ.
  FormInput extra = row("adjugate", "", "1", "1");  // not sent: no value
  extra.meaning = "the row's own meaning";
  request.inputs.push_back(extra);
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].meaning, "the row's own meaning");
}

TEST(ComputeResult, AnotherModelsRegistrationGetsNoIndexData) {
  // The same model under another id: the solve still works, but the texts looked up by model id,
  // the meaning and the explanation, are not found. The method is still filled in.
  const la::ModelRegistration other{"another_model", la::linear_algebra_model, ""};
  ComputeResult r = orvane::compute_result(other, page("adjugate"));
  ASSERT_TRUE(r.solved);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].meaning, "");
  EXPECT_FALSE(r.explanation);
  EXPECT_FALSE(r.method.empty());
}

// Typed digits a double does not hold reach the page as an assumption, spoken of by the
// question's names; a refusal says it in its message, the only text it shows.
TEST(ComputeResult, ANumberNotReadAsTypedIsSaidByTheQuestionsNames) {
  CapabilityPageData request = page("determinant");
  // Entries of 30 and 31 digits, far more than the roughly 17 significant digits a double can
  // carry, so all four are rounded when read.
  request.inputs[0].value =
      "[[229597567903633782850828186981, -703033156152661811703851921772], "
      "[-703033156152661811703851921772, 2152704068962180445903043498685]]";
  // The rename changes only how the result speaks of the symbol; the input row is still called A.
  request.names = ov::SymbolNames(std::vector<std::pair<std::string, std::string>>{{"A", "M"}});
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_TRUE(r.solved) << r.message;
  // The model's own assumptions come first, and the reading notes follow as one string, with the
  // entries in row order and joined by semicolons.
  EXPECT_EQ(r.assumptions, (std::vector<std::string>{"M is square", "at most 10 x 10",
                                                     "entry (1, 1) of M = 229597567903633782850828186981 is read as "
                                                     "2.295975679036338e+29; entry (1, 2) of M = "
                                                     "-703033156152661811703851921772 is read as -7.030331561526618e+29; "
                                                     "entry (2, 1) of M = -703033156152661811703851921772 is read as "
                                                     "-7.030331561526618e+29; entry (2, 2) of M = "
                                                     "2152704068962180445903043498685 is read as 2.1527040689621803e+30"}));
  // A symbol that reads as a word is renamed where it is assigned.
  request = page("linear_interpolation");
  // The row is found by its symbol, so the test does not depend on the order of the inputs. One
  // third has no exact double, which is what brings out the note.
  for (FormInput& input : request.inputs) {
    if (input.symbol == "at") input.value = "1/3";
  }
  request.names = ov::SymbolNames(std::vector<std::pair<std::string, std::string>>{{"at", "t"}});
  r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_TRUE(r.solved) << r.message;
  EXPECT_EQ(r.assumptions.back(), "t = 1/3 is read as 0.3333333333333333");

  request = page("matrix_inverse");
  request.names = ov::SymbolNames();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it is read as 9007199254740992. As
  // typed the determinant is 1, but after reading both rows are equal and the matrix has no
  // inverse, so the note explains the refusal.
  request.inputs[0].value = "[[9007199254740993, 1], [9007199254740992, 1]]";
  r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_FALSE(r.solved);
  // A refusal has no list of assumptions on the page, so the note is added to the end of the
  // message as a sentence with a capital letter.
  EXPECT_TRUE(r.message.ends_with(" Entry (1, 1) of A = 9007199254740993 is read as 9007199254740992.0."))
      << r.message;
}

// A number shown below the double range is said to lie there, among the assumptions and
// last in the explanation, so that a determinant of 1e-400 shown as 0 is never left to be
// read as singular; an ordinary determinant's explanation says nothing of it.
TEST(ComputeResult, ANumberBelowTheDoubleRangeIsSaidInTheExplanationToo) {
  const std::string line =
      "the determinant is not zero: it lies below the double range (about 2.2e-308) and is shown as its nearest "
      "double, 0";
  CapabilityPageData request = page("determinant");
  // Each entry fits a double, so no reading note appears, but the product 1e-400 lies below even
  // the smallest subnormal, about 4.9e-324, and becomes 0.
  request.inputs[0].value = "[[1e-200, 0], [0, 1e-200]]";
  ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), request);
  ASSERT_TRUE(r.solved) << r.message;
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].full_text, "0.0");
  EXPECT_EQ(r.assumptions, (std::vector<std::string>{"A is square", "at most 10 x 10", line}));
  ASSERT_TRUE(r.explanation);
  // The same wording as the assumption, made into a closing sentence with a capital letter and a
  // full stop.
  EXPECT_TRUE(r.explanation->ends_with(" The determinant is not zero: it lies below the double range (about "
                                       "2.2e-308) and is shown as its nearest double, 0."))
      << *r.explanation;

  // The counterpart: the unchanged worked example must not mention the range, so the sentence is
  // not simply added to every determinant.
  ComputeResult worked = orvane::compute_result(la::linear_algebra_registration(), page("determinant"));
  ASSERT_TRUE(worked.explanation);
  EXPECT_EQ(worked.explanation->find("double range"), std::string::npos) << *worked.explanation;
}

// ---- A formula capability, through a fixture model ----------------------------------------

using orvane::testing::fixture_model;

TEST(ComputeResult, AFormulaSendsUnitsAndNamesItsValueByTarget) {
  const la::ModelRegistration fixture{"page_fixture", fixture_model, ""};
  // Built directly from the fixture model, since the page helper above builds pages by key alone.
  // The rows come in the order E, m, v.
  auto data = orvane::build_page_data(fixture_model(), nullptr, fixture.id, "kinetic_energy");
  ASSERT_TRUE(data);
  data->inputs[0].value = "100";  // E, the target: not sent
  data->inputs[1].value = "2";
  data->inputs[1].unit = "kg";
  data->inputs[2].value = "3";
  ComputeResult r = orvane::compute_result(fixture, *data);
  // The test sets the unit of m itself, while the m/s of v comes from the page data. The 100 typed
  // for E does not appear, as E is the target.
  EXPECT_EQ(r.request_text, R"({"key":"kinetic_energy","inputs":{"m":"2 kg","v":"3 m/s"},"target":"E"})");
  ASSERT_TRUE(r.solved) << r.outcome << ": " << r.message;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0].symbol, "E");
  // Half of 2 times 3 squared is 9, so the value is computed and not the 100 left in the row of E.
  EXPECT_EQ(r.lines[0].full_text, "9.0");
  EXPECT_EQ(r.lines[0].unit, "J");
}

}  // namespace
