// Questions whether a value has a property, on the whole model: only a yes or no answers
// them, and only the test that decides the property asked; a property no capability decides
// is asked back with the form whose result settles it, or refused naming it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_properties_test {
namespace {

using ask_test::text_of;

// A question whether a value has a property is answered only by a result that says yes or
// no: a truth value (positive definiteness, linear independence) or the one of a result's
// alternatives that the question asks about ("unique" of the number of solutions). A
// capability that computes another quantity whose name shares a word (the singular values
// of "singular", the unit vector of "a unit vector", the inverse of "invertible") never
// answers it: the question is asked back, "singular" with the determinant that settles it.
TEST(ModelAsk, AYesOrNoQuestionIsAnsweredOnlyByAYesOrNo) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* answer;  // the first output as JSON, or "<absent>"
  } cases[] = {
      {"Is the matrix [[1, 2], [3, 4]] singular?", "NEEDS_INPUT", "determinant", "<absent>"},
      {"Is [[1, 2], [2, 4]] singular?", "NEEDS_INPUT", "determinant", "<absent>"},
      {"Is v = (0.6, 0.8) a unit vector?", "NEEDS_INPUT", "unit_vector", "<absent>"},
      {"Is the matrix [[1, 2], [3, 4]] invertible?", "NEEDS_INPUT", nullptr, "<absent>"},
      // A property no capability decides nor settles is refused naming it (see below).
      {"Is the matrix [[0, 1], [1, 0]] orthogonal?", "OUT_OF_SCOPE", nullptr, "<absent>"},
      {"Is A = [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", "true"},
      {"Are the vectors V = [[1, 0, 0], [0, 1, 0], [1, 1, 0]] linearly independent?", "SOLVED", "linear_independence",
       "false"},
      {"Is there a unique solution to [[2, 1], [1, 3]] x = (3, 5)?", "SOLVED", "linear_system_classification",
       "\"unique\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    if (c.capability != nullptr) {
      EXPECT_EQ(text_of(a, "capability"), c.capability);
    }
    const ov::JsonValue* answer = a.find("answer");
    const ov::JsonValue* values = answer == nullptr ? nullptr : answer->find("values");
    EXPECT_EQ(values == nullptr ? "<absent>" : ov::write_json(values->as_array().front().as_array()[1]), c.answer);
    if (std::string_view(c.outcome) == "NEEDS_INPUT") {
      EXPECT_NE(text_of(a, "message").find("the question asks for a yes or no, which this capability does not give"),
                std::string::npos);
    }
  }
}

// A property that no capability decides is asked back with the form of the capability
// whose result settles it, the question's values in place: invertible or singular, the
// determinant (zero exactly for a singular matrix); orthogonal or perpendicular vectors,
// the dot product (zero exactly for orthogonal ones); a basis, the test of independence. The form is never solved as the
// answer, and a value it cannot take (a matrix for two vectors) leaves it unoffered: no
// form is offered then.
TEST(ModelAsk, TheFormOfferedSettlesAPropertyNoCapabilityDecides) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;  // nullptr: not the settling form
    const char* inputs;
  } cases[] = {
      {"Is [[3, 6], [1, 2]] invertible?", "determinant", R"({"A":[[3,6],[1,2]]})"},
      {"Is [[3, 6], [1, 2]] singular?", "determinant", R"({"A":[[3,6],[1,2]]})"},
      {"Is the matrix A = [[2, 0], [0, 3]] non-singular?", "determinant", R"({"A":[[2,0],[0,3]]})"},
      {"Let M = [[1, 2], [3, 4]]. Is M invertible?", "determinant", R"({"A":[[1,2],[3,4]]})"},
      {"Is the matrix invertible?", "determinant", "{}"},
      {"Are u = (1, 2) and v = (2, -1) orthogonal?", "dot_product", R"({"u":[1,2],"v":[2,-1]})"},
      {"Is (1, 2, 3) perpendicular to (3, 0, -1)?", "dot_product", R"({"u":[1,2,3],"v":[3,0,-1]})"},
      {"Check whether the vectors p = (1, 1, 0) and q = (1, -1, 5) are orthogonal.", "dot_product",
       R"({"u":[1,1,0],"v":[1,-1,5]})"},
      {"Is the matrix [[0, 1], [1, 0]] orthogonal?", nullptr, nullptr},
      // A basis of the space the vectors lie in, by their independence; the space is no
      // word of the property.
      {"Is the set {(1, 0, 0), (1, 1, 0), (1, 1, 1)} a basis of R^3?", "linear_independence",
       R"({"vectors":[[1,0,0],[1,1,0],[1,1,1]]})"},
      {"Is {(1, 2), (2, 4)} a basis for R2?", "linear_independence", R"({"vectors":[[1,2],[2,4]]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.capability == nullptr ? "OUT_OF_SCOPE" : "NEEDS_INPUT")
        << text_of(a, "message");
    EXPECT_EQ(a.find("answer"), nullptr);
    if (c.capability == nullptr) {
      EXPECT_NE(text_of(a, "capability"), "dot_product");
      continue;
    }
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    EXPECT_NE(text_of(a, "message").find("which no capability of this model decides"), std::string::npos);
  }
}

// A truth value answers only the property its meaning decides ("true when the symmetric
// matrix is positive definite"), or that property's opposite; every other property, however
// near ("positive semidefinite", "negative definite"), is asked back with a sentence that
// names it, with the form of the test of the near property, or refused where no such test
// reads the question.
TEST(ModelAsk, APropertyIsAnsweredOnlyByTheTestThatDecidesIt) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // nullptr: whichever reads it, or none
    const char* answer;      // the truth value as JSON; nullptr when not solved
    const char* property;    // the property named as decided by no capability
  } cases[] = {
      // Leading minors 2, 3 and 4, 8: positive definite. [[1, 2], [2, 1]] has determinant -3.
      {"Is A = [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", "true", nullptr},
      {"Test whether A = [[4, 2], [2, 3]] is positive-definite.", "SOLVED", "positive_definiteness", "true", nullptr},
      {"Is [[1, 2], [2, 1]] a positive definite matrix?", "SOLVED", "positive_definiteness", "false", nullptr},
      {"Is the matrix A positive definite, where A = [[2, -1], [-1, 2]]?", "SOLVED", "positive_definiteness",
       "true", nullptr},
      // (1, 1, 0) is the sum of the first two: dependent, so not independent.
      {"Are the vectors V = [[1, 0, 0], [0, 1, 0], [1, 1, 0]] linearly dependent?", "SOLVED",
       "linear_independence", "false", nullptr},
      {"Are the vectors V = [[1, 2], [2, 4]] independent?", "SOLVED", "linear_independence", "false", nullptr},
      // The columns of a matrix are the vectors asked about, never its rows: (1, 3, 5) and
      // (2, 4, 6) are independent, though the three rows of [[1, 2], [3, 4], [5, 6]] are not.
      {"Are the columns of [[1, 2], [3, 4], [5, 6]] linearly independent?", "SOLVED", "linear_independence", "true",
       nullptr},
      {"Let A = [[1, 2], [3, 4], [5, 6]]. Are the columns of A linearly independent?", "SOLVED",
       "linear_independence", "true", nullptr},
      {"Is [[1, 1], [1, 1]] positive semidefinite?", "NEEDS_INPUT", "positive_definiteness", nullptr, "positive semidefinite"},
      {"Is the matrix [[1, 0], [0, 0]] positive semi-definite?", "NEEDS_INPUT", "positive_definiteness",
       nullptr, "positive semi-definite"},
      {"Is [[-2, 0], [0, -1]] negative definite?", "NEEDS_INPUT", "positive_definiteness", nullptr, "negative definite"},
      {"Determine whether [[1, 1], [1, 1]] is positive semidefinite.", "NEEDS_INPUT", "positive_definiteness",
       nullptr, "positive semidefinite"},
      // No capability whose words the question holds tests a near property: the refusal
      // names the property, and no form of something else is offered.
      {"Is [[1, 2], [2, 1]] an indefinite matrix?", "OUT_OF_SCOPE", nullptr, nullptr, "an indefinite matrix"},
      {"Is the matrix [[2, 1], [0, 2]] diagonalizable?", "OUT_OF_SCOPE", nullptr, nullptr, "diagonalizable"},
      {"Is [[0, 1], [1, 0]] orthogonal?", "OUT_OF_SCOPE", nullptr, nullptr, "orthogonal"},
      {"Let A = [[1, 2], [3, 4]]. Is A nilpotent?", "OUT_OF_SCOPE", nullptr, nullptr, "nilpotent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    const std::string message = text_of(a, "message");
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << message;
    if (c.capability != nullptr) {
      EXPECT_EQ(text_of(a, "capability"), c.capability);
    }
    const ov::JsonValue* answer = a.find("answer");
    const ov::JsonValue* values = answer == nullptr ? nullptr : answer->find("values");
    EXPECT_EQ(values == nullptr ? "<absent>" : ov::write_json(values->as_array().front().as_array()[1]),
              c.answer != nullptr ? c.answer : "<absent>");
    if (c.property != nullptr) {
      EXPECT_NE(message.find("the question asks whether a value is '" + std::string(c.property) +
                             "', which no capability of this model decides"),
                std::string::npos)
          << message;
    }
  }
}

// A question whether a value has something, or is what a result makes it ("invertible" by
// its inverse), followed by a request for it on the answer yes, asks that request: its result
// answers both, and the refusal to give one says why not. The inverse of [[1, 2], [3, 4]] is
// [[-2, 1], [3/2, -1/2]]; [[1, 2], [2, 4]] is singular. A request on another property's
// answer is no such question.
TEST(ModelAsk, ARequestOnTheAnswerYesIsAnswered) {
  const ask_test::AskedForm cases[] = {
      {"Does A = [[1, 2], [3, 4]] have an inverse? If so, find it.", "SOLVED", "matrix_inverse",
       R"({"A":[[1,2],[3,4]]})", "inverse", {-2, 1, 1.5, -0.5}},
      {"Does the matrix [[1, 2], [3, 4]] have an inverse? If it does, find the inverse.", "SOLVED", "matrix_inverse",
       R"({"A":[[1,2],[3,4]]})", "inverse", {-2, 1, 1.5, -0.5}},
      {"Does A = [[1, 2], [2, 4]] have an inverse? If so, find it.", "INVALID_INPUT", "matrix_inverse",
       R"({"A":[[1,2],[2,4]]})", nullptr, {}},
      {"Let A = [[1, 2], [3, 4]]. Is A invertible? If so, find its inverse.", "SOLVED", "matrix_inverse",
       R"({"A":[[1,2],[3,4]]})", "inverse", {-2, 1, 1.5, -0.5}},
      {"Is the matrix [[1, 2], [2, 4]] invertible? If it is, find its inverse.", "INVALID_INPUT", "matrix_inverse",
       R"({"A":[[1,2],[2,4]]})", nullptr, {}},
      // The inverse asked by the subject's name raised to -1.
      {"Is B = [[1, 2], [2, 4]] invertible? If so, compute B^{-1}.", "INVALID_INPUT", "matrix_inverse",
       R"({"A":[[1,2],[2,4]]})", nullptr, {}},
      {"Is the matrix B = [[1, 2], [3, 4]] invertible? If so, find B\u207B\u00B9.", "SOLVED", "matrix_inverse",
       R"({"A":[[1,2],[3,4]]})", "inverse", {-2, 1, 1.5, -0.5}},
      // Without a value the request's form is asked back, naming what it lacks.
      {"Is A invertible? If so, find its inverse.", "NEEDS_INPUT", "matrix_inverse", "{}", nullptr, {}},
      // Without the request, the form of what it asks to have, its values in place: the
      // inverse gives no yes or no, but settles it.
      {"Does A = [[1, 2], [3, 4]] have an inverse?", "NEEDS_INPUT", "matrix_inverse", R"({"A":[[1,2],[3,4]]})",
       nullptr, {}},
      {"Does the matrix [[1, 2], [2, 4]] have an inverse?", "NEEDS_INPUT", "matrix_inverse",
       R"({"A":[[1,2],[2,4]]})", nullptr, {}},
  };
  ask_test::expect_asked_forms(linear_algebra_model(), cases);
  EXPECT_NE(text_of(ov::ask(linear_algebra_model(), "Does A = [[1, 2], [3, 4]] have an inverse?"), "message")
                .find("the question asks for a yes or no, which this capability does not give"),
            std::string::npos);
  // A request on the answer to another property answers no question whether: [[1, 2], [3,
  // 4]] is not symmetric, and its eigenvalues are no answer.
  EXPECT_NE(text_of(ov::ask(linear_algebra_model(), "Is the matrix [[1, 2], [3, 4]] symmetric? If so, find its "
                                                      "eigenvalues."),
                    "outcome"),
            "SOLVED");
}

}  // namespace
}  // namespace la::ask_properties_test
