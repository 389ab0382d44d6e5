// Questions read one after another on one thread, on the whole model: what the reader keeps
// on its thread of the questions it read last (their naming clauses, namings, names never
// given, lists and systems, each by the tokens read) answers only the very same tokens.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"

namespace la::ask_in_turn_test {
namespace {

// Questions that differ from one beside them in one field of one token: a name's case, a
// blank, a line break, the character typed for a sign, a value, a word. Each is answered,
// read in turn with the others, forwards and backwards, as it is alone on a fresh thread.
TEST(ModelAsk, QuestionsReadInTurnAreAnsweredAsEachAlone) {
  const ov::Model& model = linear_algebra_model();
  ov::get_reader_index(model);
  const std::vector<std::string> questions = {
      "Let A = [[2, 1], [1, 3]]. Find the determinant of A.",
      "Let a = [[2, 1], [1, 3]]. Find the determinant of A.",
      "Let A = [[2, 1], [1, 4]]. Find the determinant of A.",
      "Let A = [[2, 1], [1, 4]]. Find the trace of A.",
      "Solve 2x + y = 3, x - y = 0.",
      "Solve 2 x + y = 3, x - y = 0.",
      "Solve 2x + y = 3,\nx - y = 0.",
      "Solve 2x + y = 3, x \u2212 y = 0.",
      "Solve 2x + y = 4, x - y = 0.",
      "Find the cross product of u and w. Let u = (1, 2, 3) and v = (4, 5, 6).",
      "Find the cross product of u and v. Let u = (1, 2, 3) and v = (4, 5, 6).",
      "Is [[2, 1], [1, 2]] positive definite?",
      "Is [[2, 1], [1, 2]] positive semidefinite?",
      "Estimate y at x = 2 from the points (1, 2), (3, 4) and (5, 2).",
      "Estimate y at x = 3 from the points (1, 2), (3, 4) and (5, 2).",
  };
  std::vector<std::string> alone(questions.size());
  for (std::size_t k = 0; k < questions.size(); ++k) {
    std::thread fresh([&] { alone[k] = ov::write_json(ov::ask(model, questions[k])); });
    fresh.join();
  }
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t n = 0; n < questions.size(); ++n) {
      const std::size_t k = pass == 0 ? n : questions.size() - 1 - n;
      SCOPED_TRACE(questions[k]);
      EXPECT_EQ(ov::write_json(ov::ask(model, questions[k])), alone[k]);
    }
}

}  // namespace
}  // namespace la::ask_in_turn_test
