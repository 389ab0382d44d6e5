// Random questions made of the pieces the procedure reader treats specially, read as every
// capability of the fixture: nothing crashes, and every reading keeps its shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ov/reading.hpp"
#include "support/random_pieces.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The seed is fixed, so the shorter run under the address sanitizer, which slows every memory
// access, reads the first 400 of the same sequence of questions.
constexpr int kQuestions = 400;
#else
constexpr int kQuestions = 3000;
#endif

std::string random_question(std::mt19937& rng) {
  // Several pieces sit at an edge: "1e999" overflows a double, "9e15" is just below 2^53, "[1,
  // [2]]" mixes depths, and "\xFF" is a byte that never occurs in valid UTF-8.
  static const char* pieces[] = {
      " ", " ", " ", "=", ":", ",", ".", "?", "%", "^", "+", "-", "|", "and", "the", "of", "find", "what is", "A", "B",
      "b", "x", "n", "m", "k", "rate", "method", "label", "steps", "kg", "s", "qr", "power method", "matrix", "vector",
      "rank", "dominant", "eigenvalue", "SVD", "CSR", "x-axis", "don't", "1", "2.5", "-3", "1e999", "9e15", "0",
      "[[1, 2], [3, 4]]", "[1, 2, 3]", "(1, 2)", "[4 1; 2 3]", "[]", "[[]]", "[1, [2]]", "\u2212", "\u00E9", "\xFF"};
  return test::random_pieces(rng, pieces, 30);
}

TEST(ReadingRobustness, RandomQuestionsGiveWellFormedReadings) {
  const Model& model = test::reading_model();
  const ReaderIndex& index = test::reading_index();
  std::mt19937 rng(20261214);
  for (int k = 0; k < kQuestions; ++k) {
    const std::string question = random_question(rng);
    const std::vector<Token> tokens = tokenize_question(question);
    for (const Procedure& p : model.procedures) {
      const Reading r = read_procedure_candidate(model, index, p, tokens);
      ASSERT_EQ(r.key, p.key);
      // Inputs: the capability's own, in declared order; needs: its required inputs without one.
      std::size_t next = 0;
      // The index only moves forward, so an input that is repeated or out of order runs it to the
      // end. With A and B declared, reading B and then A leaves it at 2 and the assertion fails
      // before the index is used.
      for (const NamedInput& in : r.inputs) {
        while (next < p.inputs.size() && p.inputs[next].symbol != in.name) ++next;
        ASSERT_LT(next, p.inputs.size()) << in.name << " in " << question;
        const InputSpec& spec = p.inputs[next++];
        // Only this direction holds: an integer input may still carry a double, as "n = 4" does
        // for the midpoint rule.
        if (in.value.kind() == InputValue::Kind::Int) {
          EXPECT_EQ(spec.type, "integer") << question;
        }
        if (in.value.kind() == InputValue::Kind::Json) {
          EXPECT_TRUE(in.value.as_json().is_array()) << question;
        }
      }
      for (const InputSpec& spec : p.inputs) {
        const bool placed = std::any_of(r.inputs.begin(), r.inputs.end(),
                                        [&](const NamedInput& in) { return in.name == spec.symbol; });
        // Exactly one mention counts, so a missing required input that is listed twice fails too.
        const bool needed = std::count(r.needs.begin(), r.needs.end(), spec.symbol) == 1;
        EXPECT_EQ(needed, spec.required && !placed) << spec.symbol << " in " << question;
      }
      for (const std::string& d : r.doubts) {
        // back() is undefined on an empty string, so this check has to stop the test first.
        ASSERT_FALSE(d.empty());
        EXPECT_NE(d.back(), '.') << d;
      }
      EXPECT_LE(r.unplaced, tokens.size());
      if (!r.target) {
        EXPECT_EQ(r.fit, 0.0f);
      }
      EXPECT_EQ(r.score, 0.0f);
    }
  }
}

// The reader's limits: 400 tokens, every one of them a value or an assignment.
TEST(ReadingRobustness, QuestionsAtTheTokenLimit) {
  // Both texts run past the limit: 500 numbers with a comma each, and 200 assignments of at least
  // three tokens.
  std::string numbers = "Find x for";
  for (int k = 0; k < 500; ++k) numbers.append(" ").append(std::to_string(k)).append(",");
  std::string assignments = "Find";
  for (int k = 0; k < 200; ++k) assignments += " b = [1, 2]";
  for (const std::string& q : {numbers, assignments}) {
    const std::vector<Token> tokens = tokenize_question(q);
    for (const Procedure& p : test::reading_model().procedures) {
      const Reading r = read_procedure_candidate(test::reading_model(), test::reading_index(), p, tokens);
      EXPECT_LE(r.unplaced, tokens.size());
    }
  }
  // A run of numbers is read as one list up to the token limit.
  const Reading poly = test::read_as("polynomial_evaluation", numbers);
  // A number and its comma take two tokens, so 400 tokens less the three opening words leave room
  // for about 198 numbers; 190 allows some slack.
  ASSERT_EQ(poly.inputs.size(), 1u);
  EXPECT_EQ(poly.inputs[0].name, "coefficients");
  EXPECT_GT(poly.inputs[0].value.as_json().as_array().size(), 190u);
}

}  // namespace
}  // namespace ov
