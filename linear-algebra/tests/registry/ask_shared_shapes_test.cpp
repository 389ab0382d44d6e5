// Questions whose values fit several capabilities, on the whole model: forms that share a
// shape answer with the capability that accepts the values or refuse with each one's
// reason, rival readings are offered only where their capability takes the values, an
// incomplete reading names a capability that takes the stated sizes, and a value of a size
// a capability is not made for is answered by the one that takes it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/number_text.hpp"

namespace la::ask_shared_shapes_test {
namespace {

using ask_test::text_of;

// Forms of different capabilities that share one shape: the question goes to the one
// capability whose own input checks accept its values, solved once; when both accept them
// (a symmetric matrix), the user chooses; when neither does, the capability whose
// documented values have the question's sizes refuses them (a singular 2 x 2 system).
TEST(ModelAsk, SharedShapesAnswerWithTheCapabilityThatAcceptsTheValues) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" for a refusal
    const char* value;       // the answer's primary value, or "<absent>"
  } cases[] = {
      {"Use Cramer's rule on [[2, 1], [1, 3]] x = (3, 5).", "SOLVED", "solve_2x2_system", "<absent>"},
      {"Use Cramer's rule on [[2, 0, 0], [0, 1, 0], [0, 0, 4]] x = (2, 3, 8).", "SOLVED", "solve_3x3_system", "<absent>"},
      {"Find the eigenvalues of [[1, 2], [3, 4]].", "SOLVED", "general_eigenvalues", "5.372281323269014"},
      {"Find the eigenvalues of [[5, 1], [1, 5]].", "AMBIGUOUS", "null", "<absent>"},
      {"Use Cramer's rule on [[1, 2], [2, 4]] x = (1, 3).", "INVALID_INPUT", "solve_2x2_system", "<absent>"},
      // The documented questions themselves stay their own forms', refusals included.
      {"Find the eigenvalues of [[2, 1, 0], [1, 2, 1], [0, 1, 2]].", "SOLVED", "symmetric_eigenvalues", "<absent>"},
      {"Use Cramer's rule on [[1, 1], [2, 2]] x = (2, 4).", "INVALID_INPUT", "null", "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "reading"), "form");
    if (const ov::JsonValue* answer = a.find("answer"); answer && std::string_view(c.value) != "<absent>") {
      EXPECT_EQ(text_of(*answer, "value"), c.value);
    }
  }
  const ov::JsonValue eigen = ov::ask(model, "Find the eigenvalues of [[5, 1], [1, 5]].");
  EXPECT_EQ(text_of(eigen, "alternatives"),
            R"j([{"capability":"general_eigenvalues","name":"Eigenvalues of a general square matrix (QR algorithm)"},)j"
            R"j({"capability":"symmetric_eigenvalues","name":"Eigenvalues of a symmetric matrix (Jacobi method)"}])j");
}

// No capability of a shared shape takes the values: the one whose documented values have
// the question's sizes gives its own refusal, read as that capability; when none or
// several have them, one refusal names the reason of each capability, so that a size
// none takes is named by each, and lists them as alternatives.
TEST(ModelAsk, SharedShapesNoCapabilityTakesRefuseWithTheirOwnReasons) {
  const ov::Model& model = linear_algebra_model();
  constexpr std::string_view kNone = "None of the capabilities that read this question takes these values (";
  const std::string cramer = "Two linear equations in two unknowns: A must have 2 rows; "
                             "Three linear equations in three unknowns: A must have 3 rows).";
  const std::string square = "Eigenvalues of a general square matrix (QR algorithm): A must be square; "
                             "Eigenvalues of a symmetric matrix (Jacobi method): A must be square).";
  struct Case {
    const char* question;
    const char* capability;  // "null" for the refusal that names every capability's reason
    std::string message;
  } cases[] = {
      {"Use Cramer's rule on [[1, 2], [2, 4]] x = (1, 2).", "solve_2x2_system",
       "Two linear equations in two unknowns: the determinant of the coefficient matrix is 0: the system has no "
       "unique solution."},
      {"Use Cramer's rule on [[1, 2, 3], [4, 5, 6], [7, 8, 9]] x = (1, 2, 4).", "solve_3x3_system",
       "Three linear equations in three unknowns: the determinant of the coefficient matrix is 0: the system has "
       "no unique solution."},
      {"Use Cramer's rule on [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]] x = (1, 2, 3, 4).", "null",
       std::string(kNone) + cramer},
      // A has the 2 x 2 capability's size, b has not: no capability has all the sizes.
      {"Use Cramer's rule on [[1, 2], [3, 4]] x = (1, 2, 3).", "null",
       std::string(kNone) + "Two linear equations in two unknowns: b must have exactly 2 entries; "
                            "Three linear equations in three unknowns: A must have 3 rows)."},
      {"Find the eigenvalues of [[1, 2], [3, 4], [5, 6]].", "null", std::string(kNone) + square},
      // Both capabilities' documented matrices are 3 x 3, so both have the question's size.
      {"Find the eigenvalues of [[1.5e308, 1.5e308, 0], [1.5e308, 1.5e308, 0], [0, 0, 1]].", "null",
       std::string(kNone) + "Eigenvalues of a general square matrix (QR algorithm): the result is too large for "
                            "double precision (beyond about 1.8e308); Eigenvalues of a symmetric matrix (Jacobi "
                            "method): the result is too large for double precision (beyond about 1.8e308))."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "INVALID_INPUT");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "message"), c.message);
    EXPECT_EQ(text_of(a, "reading"), "form");
    if (std::string_view(c.capability) == "null") {
      EXPECT_EQ(a.find("answer"), nullptr);
      const ov::JsonValue* alternatives = a.find("alternatives");
      ASSERT_NE(alternatives, nullptr);
      EXPECT_EQ(alternatives->as_array().size(), 2u);
    } else {
      ASSERT_NE(a.find("answer"), nullptr);
      EXPECT_EQ(text_of(*a.find("answer"), "message"), c.message);
    }
  }
}

// The word path reads a matrix's determinant as the 2 x 2, the 3 x 3 and the n x n
// capability alike; only those that take the matrix are offered, and one alone answers. A
// capability made for another size reads no such question: the n x n one answers alone.
TEST(ModelAsk, RivalReadingsAreOfferedOnlyWhenTheirCapabilityTakesTheValues) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* message;
    const char* value;  // the answer's primary value, or "<absent>"
  } cases[] = {
      {"Give the determinant of the matrix [[1, 2, 0, 1], [0, 3, 0, 1], [2, -4, 2, 1], [1, 1, 1, 2]]", "SOLVED",
       "Determinant of an n x n matrix.", "3.0"},
      {"Give the determinant of the matrix [[1, 2, 0], [0, 3, 0], [2, -4, 2]]", "AMBIGUOUS",
       "This question can be read by several capabilities (determinant_3x3, determinant): choose one.", "<absent>"},
      {"Give the determinant of the matrix [[1, 2], [3, 4]]", "AMBIGUOUS",
       "This question can be read by several capabilities (determinant_2x2, determinant): choose one.", "<absent>"},
      // The numbers of the problems referred to are no values of it.
      {"In Problems 7-14, find the value of each determinant. [[1, 3, -2], [6, 1, -5], [8, 2, 3]]", "AMBIGUOUS",
       "This question can be read by several capabilities (determinant_3x3, determinant): choose one.", "<absent>"},
      {"Give the determinant of the matrix [[1, 2, 0], [0, 3, 0]]", "INVALID_INPUT",
       "Determinant of an n x n matrix: A must be square.", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome);
    EXPECT_EQ(text_of(a, "message"), c.message);
    const ov::JsonValue* answer = a.find("answer");
    EXPECT_EQ(answer ? text_of(*answer, "value") : "<absent>", c.value);
  }
}

// A question read completely by no capability names the best-ranked one that can hold the
// lists it states: only a size the model fixes for an input rules one out ("a 2 x 2
// matrix", "3 entries"), a limit ("up to 10 x 10") does not, nor do the sizes it happens
// to be documented with. A later one documented with exactly the stated lists is named
// instead when the best one lacks more inputs or scores the same. Its doubts quote what
// was typed and say each cause once. A question whose best reading already takes its
// values, that states no list, or one whose sizes the reader does not read, keeps that
// reading.
TEST(ModelAsk, AnIncompleteReadingNamesACapabilityThatTakesTheStatedSizes) {
  const ov::Model& model = linear_algebra_model();
  constexpr std::string_view kPoints = "are read only by a documented form";
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" when none is named
    const char* reason;      // a reason the message gives, or ""
  } cases[] = {
      // The triple product ranks first but needs a third vector; its documented sizes are three vectors.
      {"What is the scalar product of u=(1,-2,3) and v=(0,2,1)?", "NEEDS_INPUT", "dot_product", ""},
      // The 2 x 2 and 3 x 3 determinants tie and the 2 x 2 comes first by key.
      {"In 7-14, find the value of each determinant. [[1, 3, -2], [6, 1, -5], [8, 2, 3]]", "NEEDS_INPUT",
       "determinant_3x3",
       "This looks like Determinant of a 3 x 3 matrix, but the question could not be read completely (2 stated "
       "value(s) could not be placed). Check the inputs and solve it from the form."},
      {"Find the distance between the pairs of points (2, 3, 5) and (4, 3, 1)", "NEEDS_INPUT",
       "distance_between_points", "points written as triples are read only by a documented form"},
      {"Find the determinant of the 2\u00D72 matrix [[1,2],[3,4]]", "NEEDS_INPUT", "determinant_2x2",
       "the question asks about '\u00D7', which this capability does not mention"},
      // Kept: documented at other sizes, the best reading takes these too; those documented
      // with them (the eigenvectors, the null space, the spline through three points) rank lower.
      {"Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]] with 7.", "NEEDS_INPUT",
       "symmetric_eigenvalues", "1 stated value(s) could not be placed"},
      {"Find the projection matrix onto the column space of [[1, 2], [2, 4]] with 7.", "NEEDS_INPUT",
       "projection_matrix", "1 stated value(s) could not be placed"},
      {"Fit a cubic to the points (0, 1), (1, 0), (2, 3) by least squares with 7.", "NEEDS_INPUT",
       "least_squares_polynomial", "it needs: degree"},
      // Beyond the 10 x 10 the row reduction computes, yet its question: a limit fixes no size.
      {"Row reduce the matrix [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]] with 7.", "NEEDS_INPUT", "rref",
       "1 stated value(s) could not be placed"},
      // Kept: no stated size contradicts the best reading, though it needs a value not stated.
      {"Find the cross product of (1, 2, 3).", "NEEDS_INPUT", "cross_product", "it needs: v"},
      {"Find the determinant of the 2x2 matrix [[1,2],[3,4]] with 7", "NEEDS_INPUT", "determinant_2x2",
       "1 stated value(s) could not be placed"},
      {"Find the determinant.", "NEEDS_INPUT", "determinant_2x2", "it needs: A"},
      // Documented with its points written as pairs, as the question writes them: they fill x
      // and y pairwise, and the stray 7 is no value of the line.
      {"Find the least squares line for the points (1, 2), (2, 3), (3, 5), (4, 4) with 7", "NEEDS_INPUT",
       "least_squares_line", "1 stated value(s) could not be placed"},
      // A matrix written [2 3; 1 -1] reads as [[2, 3], [1, -1]] does.
      {"Solve the system A = [2 3; 1 -1], b = (7, 1) by Cramer's rule with 7", "NEEDS_INPUT",
       "solve_linear_system", "1 stated value(s) could not be placed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    const std::string message = text_of(a, "message");
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << message;
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "reading"), std::string_view(c.capability) == "null" ? "<absent>" : "reader");
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(message.find("'*'"), std::string::npos) << message;
    const std::size_t points = message.find(kPoints);
    EXPECT_TRUE(points == std::string::npos || message.find(kPoints, points + 1) == std::string::npos) << message;
  }
}

// A value of a size a capability declares it is not made for reads as no question of that
// capability: the question is answered by the capability that takes the value, asked back
// naming one that may, or, when none of those its words fit takes that size, refused with
// the reason of the one it reads as.
TEST(ModelAsk, AValueOfAnotherSizeIsAnsweredByTheCapabilityThatTakesIt) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* message;  // nullptr when not checked
  } cases[] = {
      {"Find the eigenvalues of the matrix [[1, 2, 0], [0, 3, 0], [2, \u22124, 2]].", "SOLVED", "general_eigenvalues",
       nullptr},
      {"What are the eigenvalues of the matrix [[2, 0, 0, 0], [1, 3, 0, 0], [0, 1, 4, 0], [0, 0, 1, 5]]?", "SOLVED",
       "general_eigenvalues", nullptr},
      {"Find the eigenvalues of the matrix [[4, 1], [2, 3]].", "SOLVED", "eigenvalues_2x2", nullptr},
      // The general and the symmetric capabilities both take a symmetric matrix.
      {"Find the eigenvalues of the matrix [[2, 1, 0], [1, 2, 1], [0, 1, 2]].", "NEEDS_INPUT", "symmetric_eigenvalues",
       nullptr},
      {"Compute the eigenvalues of the matrix [[1, 2, 3], [4, 5, 6]].", "INVALID_INPUT", "general_eigenvalues",
       "Eigenvalues of a general square matrix (QR algorithm): A must be square."},
      {"Find the area of the parallelogram spanned by u = (1, 2, 3, 4) and v = (1, 0, 0, 1).", "INVALID_INPUT",
       "parallelogram_area", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (c.message != nullptr) {
      EXPECT_EQ(text_of(a, "message"), c.message);
    }
    EXPECT_EQ(text_of(a, "message").find("2 x 2 matrix: A must have 2 rows"), std::string::npos);
  }

  // The eigenvalues of the 3 x 3 matrix are those of its worked question: 1, 2 and 3.
  const ov::JsonValue a = ov::ask(model, "Find the eigenvalues of the matrix [[1, 2, 0], [0, 3, 0], [2, \u22124, 2]].");
  const ov::JsonValue* answer = a.find("answer");
  ASSERT_NE(answer, nullptr);
  const ov::JsonValue* values = answer->find("values");
  ASSERT_NE(values, nullptr);
  const ov::JsonArray& eigenvalues = values->as_array().front().as_array()[1].as_array();
  ASSERT_EQ(eigenvalues.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(ov::detail::read_decimal(eigenvalues[k].number_text()).value_or(0.0), static_cast<double>(k + 1), 1e-9);
}

}  // namespace
}  // namespace la::ask_shared_shapes_test
