// The names an answer tells the page: the question's name for each input's value only where
// the value came from that name, or for an empty input the name never given it stands for,
// no word of the sentence as a name, and the names of values the question names and never
// uses, which the page then lends to nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_page_names_test {
namespace {

std::string member(const ov::JsonValue& answer, std::string_view key) {
  const ov::JsonValue* v = answer.find(key);
  return v == nullptr ? "<absent>" : ov::write_json(*v);
}

TEST(AskPageNames, TheAnswerNamesOnlyWhatTheQuestionNamed) {
  struct Case {
    const char* question;
    const char* capability;
    const char* question_names;
    const char* unused_names;
  } cases[] = {
      // "Let" is a word of the sentence: the matrix is the question's, named by nobody.
      {"Let = [[1, 2], [3, 4]]. Find the trace.", "matrix_trace", "<absent>", "<absent>"},
      // The n of "2-point" is no b's, though b = 2 too: b is spoken of once, as the end.
      {"Let a = 0 and b = 2. Use 2-point Gauss-Legendre quadrature to integrate x^3 + x from a to b.",
       "gauss_legendre_integral", R"({"a":"a","b":"b"})", "<absent>"},
      {"Let b = 3. Use 3-point Gauss-Legendre quadrature to integrate x^2 from 0 to b.", "gauss_legendre_integral",
       R"({"b":"b"})", "<absent>"},
      // A name spoken of twice fills both inputs.
      {"Let u = (1, 2). Find the dot product of u and u.", "dot_product", R"({"u":"u","v":"u"})", "<absent>"},
      // A value named and never used: its name is unused, whatever input it could name.
      {"Let u = (9, 9, 9). Find the cross product of (2, 0, 1) and (1, 3, 0).", "cross_product", "<absent>",
       R"(["u"])"},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B.", "matrix_inverse",
       R"({"A":"B"})", R"(["A"])"},
      // The values the question speaks of are its inputs' own, read or not.
      {"Let x = 1 and y = 2. Use bisection to find the root of x^2 - 2 between x and y.", "bisection_root",
       R"({"a":"x","b":"y"})", "<absent>"},
      {"Let v = (3, 4). Find the projection of v onto (1, 0).", "vector_projection", R"({"u":"v"})", "<absent>"},
      // Each input by the name of the value it holds, though the names cross the symbols.
      {"Project v onto u where u = (1, 0) and v = (3, 4).", "vector_projection", R"({"u":"v","v":"u"})",
       "<absent>"},
      // A number by its own name, whatever the capability calls it.
      {"With A = [[1, 2], [3, 4]] and a = 3, compute aA.", "scalar_matrix_multiplication", R"({"k":"a","A":"A"})",
       "<absent>"},
      // A number named by an input's symbol is that input's, given twice, never unused.
      {"Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2.", "matrix_power", R"({"A":"A"})", "<absent>"},
      // An empty input that stands for a name the question never gives, by that name.
      {"Let A = [[1, 2], [3, 4]]. Solve Ax = c.", "solve_linear_system", R"({"A":"A","b":"c"})", "<absent>"},
      {"Let M = [[1, 2], [3, 4]]. Find the eigenvalues of N.", "eigenvalues_2x2", R"({"A":"N"})", "<absent>"},
      {"Let B = [[1, 2], [3, 4]]. Find BA.", "matrix_multiplication", R"({"A":"B","B":"A"})", "<absent>"},
      {"Let u = (1, 2, 2). Find the angle between u and w.", "angle_between_vectors", R"({"u":"u","v":"w"})",
       "<absent>"},
      // A number a written system's equations take in where its name stands is no input's:
      // the right-hand side [2, 0] is no b of the question's.
      {"Let b = 2. Solve x + y = b, x - y = 0.", "solve_linear_system", "<absent>", R"(["b"])"},
  };
  const ov::Model& model = linear_algebra_model();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue answer = ov::ask(model, c.question);
    EXPECT_EQ(member(answer, "capability"), std::string("\"") + c.capability + "\"");
    EXPECT_EQ(member(answer, "question_names"), c.question_names);
    EXPECT_EQ(member(answer, "unused_names"), c.unused_names);
  }
}

}  // namespace
}  // namespace la::ask_page_names_test
