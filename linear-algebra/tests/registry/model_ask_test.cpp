// Questions in words on the whole model: every documented question gives its documented
// outcome through `ask` (a solved one as its own capability, read from its form), every
// re-worded check is read from its form with its own inputs (or is listed with the rule
// that keeps it from being read), every capability's worked question reads as that
// capability, forms that share a shape answer with the capability that accepts the
// values, and the questions that the word path reads show its outcomes and debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "ov/ask.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/number_text.hpp"
#include "ov/question_template.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"

namespace la {
namespace {

std::string text_of(const ov::JsonValue& obj, std::string_view key) {
  const ov::JsonValue* v = obj.find(key);
  return v == nullptr ? "<absent>" : v->is_string() ? v->as_string() : ov::write_json(*v);
}

// A number or a list of numbers written plainly ("[1, 2]", 2); any other value as JSON.
void append_plain_value(std::string& out, const ov::JsonValue& v) {
  if (v.is_number()) {
    std::ostringstream number;
    number << ov::detail::read_decimal(v.number_text()).value_or(-1e300);
    out += number.str();
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t k = 0; k < v.as_array().size(); ++k) {
      if (k > 0) out += ", ";
      append_plain_value(out, v.as_array()[k]);
    }
    out += ']';
  } else {
    out += ov::write_json(v);
  }
}

// The values of an answer's inputs (or of inputs written as JSON), whichever way they are
// handed to the engine: a documented form reads a list as its text ("1, 2"), the general
// readers as a JSON list ([1, 2]), and the engine takes both as the same value.
std::string input_values(const ov::JsonValue& inputs) {
  if (!inputs.is_object()) return "<absent>";
  std::string out;
  for (const ov::JsonMember& m : inputs.as_object().members()) {
    out += m.first + " = ";
    std::optional<ov::JsonValue> list;
    if (m.second.is_string())
      list = ov::parse_bracket_list(m.second.as_string().starts_with('[') ? m.second.as_string()
                                                                          : "[" + m.second.as_string() + "]");
    append_plain_value(out, list ? *list : m.second);
    out += "; ";
  }
  return out;
}

std::string answer_values(const ov::JsonValue& answer) {
  const ov::JsonValue* inputs = answer.find("inputs");
  return inputs == nullptr ? "<absent>" : input_values(*inputs);
}

std::string expected_values(std::string_view json) {
  auto parsed = ov::parse_json_text(json);
  return std::holds_alternative<ov::JsonValue>(parsed) ? input_values(std::get<ov::JsonValue>(parsed)) : "<bad JSON>";
}

TEST(ModelAsk, EveryDocumentedQuestionGivesItsDocumentedOutcome) {
  const ov::Model& model = linear_algebra_model();
  ASSERT_EQ(model.forms.size(), 249u);
  for (const ov::JsonValue& form : model.forms) {
    const std::string q = form.find("q")->as_string();
    SCOPED_TRACE(q);
    const ov::JsonValue a = ov::ask(model, q);
    EXPECT_EQ(text_of(a, "outcome"), text_of(form, "outcome")) << ov::write_json(a);
    EXPECT_EQ(text_of(a, "reading"), "form");
    if (text_of(form, "outcome") == "SOLVED") {
      EXPECT_EQ(text_of(a, "capability"), text_of(form, "key"));
      EXPECT_EQ(text_of(a, "message"), ov::find_capability_name_kind(model, text_of(form, "key")).first + ".");
    }
  }
}

// Why a re-worded check is not read from its form.
enum class Unread {
  // A matrix written [a b; c d] does not read as a list, so it keeps its documented value.
  kSemicolonMatrix,
  // The value is no one token of the question: points written as pairs, several vectors,
  // a polynomial's coefficients written as the polynomial.
  kNotOneToken,
  // The value can be read in more than one place, or its token could hold another input
  // too (a number input equal to an entry of a list), so it has no slot.
  kNotUnique,
  // Both ends of the interval stand in one group [a, b]; a check that changes one end
  // refutes the slot of the other.
  kIntervalGroup,
  // A clockwise angle is stored negated, so the number written is not its value.
  kNegated,
  // The check changes a number that is no input (a boundary value, the dimension): the
  // question is not this form's and must not be answered as if it were.
  kNoInputChanged,
  // Both eigenvalue capabilities accept a symmetric matrix, so the question is AMBIGUOUS.
  kBothEigenvalueCapabilities,
};

// The checks of a form that change only the listed inputs ("" for a check that changes
// none) are kept from being read from their form by the rule given.
struct UnreadChecks {
  const char* form;
  const char* inputs;
  Unread why;
};
constexpr UnreadChecks kUnreadChecks[] = {
    {"Compute the best rank 1 approximation of the matrix [2 0 0; 0 3 0; 0 0 1].", "A", Unread::kSemicolonMatrix},
    {"Compute the Cholesky factor of the matrix [4 12 -16; 12 37 -43; -16 -43 98].", "A", Unread::kSemicolonMatrix},
    {"Compute the LU factorization of the matrix [2 1 1; 4 3 3; 8 7 9].", "A", Unread::kSemicolonMatrix},
    {"Compute the polar decomposition of the matrix [0 -2; 1 0].", "A", Unread::kSemicolonMatrix},
    {"Compute the QR factorization of the matrix [1 1; 1 0; 0 1].", "A", Unread::kSemicolonMatrix},
    {"What are the singular values of the matrix [1 0 0; 0 2 0]?", "A", Unread::kSemicolonMatrix},
    {"Compute the classical adjoint of the matrix [1 2 3; 0 1 4; 5 6 0].", "A", Unread::kSemicolonMatrix},
    {"Compute ad - bc for the matrix [3 8; 4 6].", "A", Unread::kSemicolonMatrix},
    {"Use the rule of Sarrus to find the determinant of [1 2 3; 4 5 6; 7 8 10].", "A", Unread::kSemicolonMatrix},
    {"Compute det(A) for A = [2 1 0 0; 1 2 1 0; 0 1 2 1; 0 0 1 2].", "A", Unread::kSemicolonMatrix},
    {"What is the characteristic polynomial of the matrix [1 2 0; 0 3 0; 2 -4 2]?", "A", Unread::kSemicolonMatrix},
    {"Use power iteration to find the dominant eigenvalue and its eigenvector of [2 1; 1 3].",
     "A", Unread::kSemicolonMatrix},
    {"Compute the eigenvectors of the symmetric matrix [2 -1 0; -1 2 -1; 0 -1 2].", "A", Unread::kSemicolonMatrix},
    {"What are the eigenvalues of the 2 by 2 matrix [0 -1; 1 0]?", "A", Unread::kSemicolonMatrix},
    {"Compute all eigenvalues and the spectral radius of the matrix [0 -1 0; 1 0 0; 0 0 0.5].",
     "A", Unread::kSemicolonMatrix},
    {"What are the eigenvalues of the symmetric matrix [4 1 0 0; 1 4 1 0; 0 1 4 1; 0 0 1 4]?",
     "A", Unread::kSemicolonMatrix},
    {"Test whether the symmetric matrix [4 1 0; 1 3 1; 0 1 2] is positive definite.", "A", Unread::kSemicolonMatrix},
    {"Use inverse iteration to find the eigenvalue of smallest magnitude and its eigenvector of [2 1; 1 3].",
     "A", Unread::kSemicolonMatrix},
    {"What is the projection matrix onto the column space of [1; 2]?", "A", Unread::kSemicolonMatrix},
    {"Use conjugate gradients on A = [2 -1 0; -1 2 -1; 0 -1 2], b = (1, 0, 1).", "A", Unread::kSemicolonMatrix},
    {"Apply Gauss-Seidel to A = [4 1 0; 1 4 1; 0 1 4], b = (5, 6, 5).", "A", Unread::kSemicolonMatrix},
    {"Use the Jacobi method on A = [10 -1 2; -1 11 -1; 2 -1 10], b = (6, 25, -11).", "A", Unread::kSemicolonMatrix},
    {"How many solutions does the system A = [1 1; 2 2], b = (2, 5) have?", "A", Unread::kSemicolonMatrix},
    {"Row reduce the matrix [1 2 -1 3; 2 4 0 2].", "A", Unread::kSemicolonMatrix},
    {"Solve Ax = b for A = [1 2 1; 0 1 3; 2 0 1] and b = (4, 5, 3).", "A", Unread::kSemicolonMatrix},
    {"Solve the system A = [1 1 1; 2 -1 1; 1 2 -1], b = (6, 3, 2) by Cramer's rule.", "A", Unread::kSemicolonMatrix},
    {"Solve the system A = [2 3; 1 -1], b = (7, 1) by Cramer's rule.", "A", Unread::kSemicolonMatrix},
    {"Find the image of the vector [1, 0, -1] under the matrix [1 2 3; 4 5 6].", "A", Unread::kSemicolonMatrix},
    {"What is the condition number of the matrix [1 2; 3 4]?", "A", Unread::kSemicolonMatrix},
    {"Invert the matrix [1 2 3; 0 1 4; 5 6 0].", "A", Unread::kSemicolonMatrix},
    {"What is the Frobenius norm of [1 2; 3 4]?", "A", Unread::kSemicolonMatrix},
    {"Find the square of the matrix [1 2; 3 4].", "A", Unread::kSemicolonMatrix},
    {"What is the product of [1 2; 3 4] and [0 1; 1 0]?", "A B", Unread::kSemicolonMatrix},
    {"What is the rank of the matrix [1 2; 2 4]?", "A", Unread::kSemicolonMatrix},
    {"Compute 0.5 times the matrix [2 4; 6 8].", "A", Unread::kSemicolonMatrix},
    {"What is the sum of the matrices [1 2; 3 4] and [0 1; 1 0]?", "A B", Unread::kSemicolonMatrix},
    {"What is the trace of the matrix [2 0 1; 3 5 0; 1 1 -4]?", "A", Unread::kSemicolonMatrix},
    {"Transpose the matrix [1 2; 3 4].", "A", Unread::kSemicolonMatrix},
    {"Compute the exponential of the matrix [0 -1; 1 0].", "A", Unread::kSemicolonMatrix},
    {"Compute the principal square root of [2 0; 0 9].", "A", Unread::kSemicolonMatrix},
    {"Solve the Poisson problem -laplace(u) = f with u = 0 on the boundary, h = 1, f = [4 0 4; 0 4 0; 4 0 4].",
     "f", Unread::kSemicolonMatrix},
    {"Write the matrix [0 7; 0 0; 8 0] in compressed sparse column form.", "A", Unread::kSemicolonMatrix},
    {"Write the matrix [0 7; 0 0; 8 0] in compressed sparse row form.", "A", Unread::kSemicolonMatrix},
    {"What is the column space of [1 2; 2 4]?", "A", Unread::kSemicolonMatrix},
    {"What is the nullity of the matrix [1 0 -1; 0 1 2]?", "A", Unread::kSemicolonMatrix},
    {"Fit a quadratic to the points (0, 1), (1, 0), (2, 3), (3, 10) by least squares.", "x y", Unread::kNotOneToken},
    {"Find the least squares line for the points (1, 2), (2, 3), (3, 5), (4, 4).", "x y", Unread::kNotOneToken},
    {"Use a clamped cubic spline through the points (0, 0), (1, 1), (2, 0) with end slopes 1 and -1 to "
     "estimate the value at x = 0.5.",
     "x y", Unread::kNotOneToken},
    {"Find the interpolating polynomial through the points (0, 1), (1, 3), (2, 7).", "x y", Unread::kNotOneToken},
    {"Find the polynomial passing through the points (-1, 2), (0, 1), (1, 2).", "x y", Unread::kNotOneToken},
    {"Approximate the integral of 3x^2 + 1 on [0, 1] by the midpoint rule with n = 2.",
     "coefficients", Unread::kNotOneToken},
    {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "coefficients", Unread::kNotOneToken},
    {"Use Horner's method to evaluate x^4 - 3x + 1 at x = 2.", "coefficients", Unread::kNotOneToken},
    {"Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2) to estimate the value at x = 1.5.",
     "x y", Unread::kNotOneToken},
    {"Use a natural cubic spline through the points (0, 0), (1, 1), (2, 0) to estimate the value at x = 0.5.",
     "x y", Unread::kNotOneToken},
    {"Find the Newton divided differences for the points (1, 1), (2, 4), (4, 16).", "x y", Unread::kNotOneToken},
    {"Use linear interpolation on the points (0, 0), (1, 2), (3, 3) to estimate the value at x = 2.",
     "x y", Unread::kNotOneToken},
    {"Use bisection to find the root of x^3 - x - 2 on [1, 2].", "coefficients", Unread::kNotOneToken},
    {"Find the root of f(x) = x^2 - 2 between 1 and 2 by the bisection method.",
     "coefficients", Unread::kNotOneToken},
    {"Use Newton's method to find a root of x^3 - 2x - 5 starting from x0 = 2.",
     "coefficients", Unread::kNotOneToken},
    {"Find the root of f(x) = x^2 - 2 by Newton's method with x0 = 1.", "coefficients", Unread::kNotOneToken},
    {"Use the secant method to find a root of x^3 - 2x - 5 with x0 = 2 and x1 = 3.",
     "coefficients", Unread::kNotOneToken},
    {"Find the root of f(x) = x^2 - 2 by the secant method with x0 = 1, x1 = 2.",
     "coefficients", Unread::kNotOneToken},
    {"Use Simpson's rule to integrate the data (0, 1), (1, 2), (2, 5).", "y", Unread::kNotOneToken},
    {"Use the trapezoidal rule to integrate the data (0, 1), (1, 3), (2, 2), (4, 0).", "y x", Unread::kNotOneToken},
    {"Find the coordinates of (3, 1) in the basis (1, 1), (1, -1).", "basis", Unread::kNotOneToken},
    {"What are the coordinates of the vector [2, 3, 4] with respect to the basis [1, 0, 0], [1, 1, 0], [1, 1, 1]?",
     "basis", Unread::kNotOneToken},
    {"Apply Gram-Schmidt to the vectors (3, 4) and (1, 0).", "vectors", Unread::kNotOneToken},
    {"Orthonormalize the vectors [1, 1, 0], [1, 0, 1] and [0, 1, 1].", "vectors", Unread::kNotOneToken},
    {"Are the vectors (1, 2, 3), (4, 5, 6) and (7, 8, 9) linearly independent?", "vectors", Unread::kNotOneToken},
    {"Are the vectors [1, 0] and [1, 1] linearly independent?", "vectors", Unread::kNotOneToken},
    {"Find the least squares polynomial of degree 2 for x = (-1, 0, 1, 2), y = (2, 1, 2, 5).",
     "degree x y", Unread::kNotUnique},
    {"Solve the tridiagonal system with sub-diagonal (1, 1), diagonal (4, 4, 4), super-diagonal (1, 1) "
     "and right-hand side (5, 6, 5).",
     "sub sup", Unread::kNotUnique},
    {"Use the Thomas algorithm for sub = [-1, -1, -1], diag = [2, 2, 2, 2], sup = [-1, -1, -1], d = [1, 0, 0, 1].",
     "sub sup", Unread::kNotUnique},
    {"Solve the 1-D Poisson equation -u'' = f with zero boundary values, L = 1 and f = (1, 1, 1) at the "
     "interior points.",
     "L f", Unread::kNotUnique},
    {"Use a clamped cubic spline through the points (0, 0), (1, 1), (2, 0) with end slopes 1 and -1 to "
     "estimate the value at x = 0.5.",
     "slope_start", Unread::kNotUnique},
    {"Evaluate the clamped cubic spline of x = (0, 1, 2), y = (0, 1, 8) with slope_start = 0 and "
     "slope_end = 12 at 1.5.",
     "x y slope_start", Unread::kNotUnique},
    {"Estimate the derivative of the samples y = (0, 1, 4, 9, 16) with spacing h = 1.", "y", Unread::kNotUnique},
    {"Use 2-point Gauss-Legendre quadrature to integrate x^3 + x^2 from 0 to 2.", "n", Unread::kNotUnique},
    {"Find the root of f(x) = x^2 - 2 between 1 and 2 by the bisection method.", "b", Unread::kNotUnique},
    {"Use the secant method to find a root of x^3 - 2x - 5 with x0 = 2 and x1 = 3.", "x0", Unread::kNotUnique},
    {"Expand the CSR arrays data = [1, 2, 3], indices = [0, 2, 1], indptr = [0, 2, 3] into a dense matrix "
     "with 3 columns.",
     "data indptr ncols", Unread::kNotUnique},
    {"Approximate the integral of 3x^2 + 1 on [0, 1] by the midpoint rule with n = 2.",
     "a b", Unread::kIntervalGroup},
    {"Integrate x^4 on [-1, 1] by Gaussian quadrature with n = 3.", "a b", Unread::kIntervalGroup},
    {"Use bisection to find the root of x^3 - x - 2 on [1, 2].", "a b", Unread::kIntervalGroup},
    {"Rotate the vector (1, 1) clockwise by 45 degrees.", "angle", Unread::kNegated},
    {"Solve the one-dimensional Poisson problem with u(0) = u(L) = 0, L = 4 and f = [2, 2, 2].",
     "", Unread::kNoInputChanged},
    {"Solve the 2-D Poisson equation with zero boundary values on the grid with h = 0.5 and f = [[1, 1], [1, 1]].",
     "", Unread::kNoInputChanged},
    {"Solve the Poisson problem -laplace(u) = f with u = 0 on the boundary, h = 1, f = [4 0 4; 0 4 0; 4 0 4].",
     "", Unread::kNoInputChanged},
    {"Find the eigenvalues of [[2, 1, 0], [1, 2, 1], [0, 1, 2]].", "A", Unread::kBothEigenvalueCapabilities},
};

std::set<std::string> words_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

// The inputs of a check whose values differ from its form's.
std::set<std::string> changed_inputs(const ov::JsonValue& form, const ov::JsonValue& check) {
  std::set<std::string> changed;
  for (const auto& [symbol, value] : check.find("inputs")->as_object().members()) {
    const ov::JsonValue* documented = form.find("inputs")->find(symbol);
    if (documented == nullptr || !ov::same_documented_value(*documented, value, false)) changed.insert(symbol);
  }
  return changed;
}

const UnreadChecks* unread_row(const std::string& form, const std::set<std::string>& changed) {
  for (const UnreadChecks& row : kUnreadChecks) {
    if (form != row.form) continue;
    const std::set<std::string> listed = words_of(row.inputs);
    if (changed.empty() ? listed.empty() : std::includes(listed.begin(), listed.end(), changed.begin(), changed.end()))
      return &row;
  }
  return nullptr;
}

// Answered as the form's capability, from the form, with every input agreeing with `inputs`.
bool read_from_form(const ov::JsonValue& answer, const std::string& key, const ov::JsonValue& inputs) {
  if (text_of(answer, "reading") != "form" || text_of(answer, "capability") != key) return false;
  const ov::JsonValue* read = answer.find("inputs");
  if (read == nullptr || read->as_object().size() != inputs.as_object().size()) return false;
  for (const auto& [symbol, value] : inputs.as_object().members()) {
    const ov::JsonValue* r = read->find(symbol);
    if (r == nullptr || !ov::same_documented_value(*r, value, false)) return false;
  }
  return true;
}

TEST(ModelAsk, EveryRewordedCheckIsReadFromItsFormWithItsOwnInputs) {
  const ov::Model& model = linear_algebra_model();
  std::set<const UnreadChecks*> used;
  for (const ov::JsonValue& form : model.forms) {
    if (text_of(form, "outcome") != "SOLVED") continue;
    const std::string key = text_of(form, "key");
    const std::string form_q = text_of(form, "q");
    for (const ov::JsonValue& check : form.find("checks")->as_array()) {
      SCOPED_TRACE(text_of(check, "q"));
      const ov::JsonValue& inputs = *check.find("inputs");
      const ov::JsonValue a = ov::ask(model, text_of(check, "q"));
      if (const UnreadChecks* row = unread_row(form_q, changed_inputs(form, check))) {
        used.insert(row);
        EXPECT_FALSE(read_from_form(a, key, inputs)) << "listed as unread, but read: " << ov::write_json(a);
        if (row->why == Unread::kBothEigenvalueCapabilities) {
          EXPECT_EQ(text_of(a, "outcome"), "AMBIGUOUS");
        }
        continue;
      }
      EXPECT_TRUE(read_from_form(a, key, inputs)) << ov::write_json(a);
      const ov::Answer solved = test::solve_stored(key, inputs);
      EXPECT_EQ(text_of(a, "outcome"), solved.outcome) << text_of(a, "message");
      const ov::JsonValue expected = ov::answer_to_json(solved);
      if (const ov::JsonValue* answer = a.find("answer")) {
        EXPECT_EQ(text_of(*answer, "values"), text_of(expected, "values"));
      }
    }
  }
  for (const UnreadChecks& row : kUnreadChecks)
    EXPECT_TRUE(used.count(&row)) << "no check of this row: " << row.form << " (" << row.inputs << ")";
}

TEST(ModelAsk, EveryWorkedQuestionReadsAsItsOwnCapability) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue* caps = test::builtin_index_caps();
  ASSERT_NE(caps, nullptr);
  ASSERT_EQ(model.procedures.size(), 89u);
  for (const ov::Procedure& p : model.procedures) {
    const ov::JsonValue* cap = caps->find(p.key);
    ASSERT_NE(cap, nullptr) << p.key;
    const std::string q = text_of(*cap, "question");
    SCOPED_TRACE(p.key + ": " + q);
    const ov::JsonValue a = ov::ask(model, q);
    EXPECT_EQ(text_of(a, "capability"), p.key);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
  }
}

TEST(ModelAsk, FormsAndTheirOutcomes) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue adjugate = ov::ask(model, "Find the adjugate of [[1, 2, 3], [4, 5, 6], [7, 8, 10]].");
  EXPECT_EQ(text_of(adjugate, "reading"), "form");
  EXPECT_EQ(text_of(adjugate, "outcome"), "SOLVED");
  EXPECT_EQ(text_of(adjugate, "target"), "adjugate");  // read from the words; procedures are solved without
  EXPECT_EQ(text_of(adjugate, "request"), R"({"key":"adjugate","inputs":{"A":"[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"},"target":null})");


  const ov::JsonValue det = ov::ask(model, "Find the determinant.");
  EXPECT_EQ(text_of(det, "outcome"), "NEEDS_INPUT");
  EXPECT_TRUE(text_of(det, "capability").starts_with("determinant")) << text_of(det, "capability");
  EXPECT_EQ(text_of(det, "needs"), R"(["A"])");
  EXPECT_EQ(det.find("answer"), nullptr);

  // A documented refusal and the general form of the same capability agree: the question
  // is solved as that capability, which refuses the values itself.
  for (const char* q : {"Find the inverse of [[1, 2], [2, 4]].", "Add the vectors (1, 2, 3) and (4, 5).",
                        "Normalize the vector (0, 0, 0)."}) {
    SCOPED_TRACE(q);
    const ov::JsonValue a = ov::ask(model, q);
    EXPECT_EQ(text_of(a, "outcome"), "INVALID_INPUT");
    EXPECT_EQ(text_of(a, "reading"), "form");
    EXPECT_NE(text_of(a, "capability"), "null");
    ASSERT_NE(a.find("answer"), nullptr);
    EXPECT_EQ(text_of(a, "message"), text_of(*a.find("answer"), "message"));
  }
}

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
      {"In Problems 7-14, find the value of each determinant. [[1, 3, -2], [6, 1, -5], [8, 2, 3]]", "NEEDS_INPUT",
       "determinant_3x3",
       "This looks like Determinant of a 3 x 3 matrix, but the question could not be read completely (2 stated "
       "value(s) could not be placed). Check the inputs and solve it from the form."},
      {"Find the distance between the pairs of points (2, 3, 5) and (4, 3, 1)", "NEEDS_INPUT",
       "distance_between_points", "points written as triples are read only by a documented form"},
      {"Find the determinant of the 2\u00D72 matrix [[1,2],[3,4]]", "NEEDS_INPUT", "determinant_2x2",
       "the question asks about '\u00D7', which this capability does not mention"},
      // Kept: documented at other sizes, the best reading takes these too; those documented
      // with them (the eigenvectors, the null space, the spline through three points) rank lower.
      {"Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]] in problem 7.", "NEEDS_INPUT",
       "symmetric_eigenvalues", "1 stated value(s) could not be placed"},
      {"Find the projection matrix onto the column space of [[1, 2], [2, 4]] in problem 7.", "NEEDS_INPUT",
       "projection_matrix", "1 stated value(s) could not be placed"},
      {"Fit a cubic to the points (0, 1), (1, 0), (2, 3) by least squares in problem 7.", "NEEDS_INPUT",
       "least_squares_polynomial", "it needs: degree"},
      // Beyond the 10 x 10 the row reduction computes, yet its question: a limit fixes no size.
      {"Row reduce the matrix [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]] in problem 7.", "NEEDS_INPUT", "rref",
       "1 stated value(s) could not be placed"},
      // Kept: no stated size contradicts the best reading, though it needs a value not stated.
      {"Find the cross product of (1, 2, 3).", "NEEDS_INPUT", "cross_product", "it needs: v"},
      {"Find the determinant of the 2x2 matrix [[1,2],[3,4]]", "NEEDS_INPUT", "determinant_2x2",
       "1 stated value(s) could not be placed"},
      {"Find the determinant.", "NEEDS_INPUT", "determinant_2x2", "it needs: A"},
      // Documented with its points written as pairs, as the question writes them: they fill x
      // and y pairwise, and the number of the problem is no value of the line.
      {"Find the least squares line for the points (1, 2), (2, 3), (3, 5), (4, 4) in problem 7", "NEEDS_INPUT",
       "least_squares_line", "1 stated value(s) could not be placed"},
      // A matrix written [2 3; 1 -1] has no sizes the reader reads, so none is held against a capability.
      {"Solve the system A = [2 3; 1 -1], b = (7, 1) by Cramer's rule in problem 7", "NEEDS_INPUT",
       "solve_linear_system", "a list that is not a list of numbers"},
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

// A name the question assigns a value to stands for the user's value, wherever the
// question writes it: it is no word of a capability, neither for reading the question nor
// for the closest capabilities offered when none reads it (the "D" of "If D = [[...]]" is
// not the "D" of "2-D" or "3-D"). It still points, name for name and written the same, to a
// capability that takes an input of that name.
TEST(ModelAsk, ANameTheQuestionAssignsAValueToIsNoWordOfACapability) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" when none reads it
  } cases[] = {
      {"Let D = (5, 6, 5)", "UNRECOGNIZED_FORMAT", "null"},
      // The d of a tridiagonal system's right-hand side, and the u and v of a dot product.
      {"Let d = (5, 6, 5)", "NEEDS_INPUT", "tridiagonal_solve"},
      {"Find u \u00B7 v. u = (-1, 2), v = (3, 1)", "SOLVED", "dot_product"},
      // Words no value is assigned to still count, the "2-D" of the name among them.
      {"Solve the 2-D Poisson equation with f = [[1, 1], [1, 1]] and h = 0.5", "NEEDS_INPUT", "poisson_2d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (std::string_view(c.capability) != "null") continue;
    const std::string hits = ov::search_capabilities(model, c.question, 20);
    for (const char* d_word : {"\"poisson_2d\"", "\"poisson_1d\"", "\"cross_product\"", "\"tridiagonal_solve\""})
      EXPECT_EQ(hits.find(d_word), std::string::npos) << hits;
  }
}

// The unknown that ends a side of an equation is no name of a value, where a sign, a
// coefficient or a factor stands right before it or it ends a difference written as one
// word ("z" of "2x + y + z = 1", "x−y−z=2", "[[4, 1], [2, 5]] x = (6, 12)"): the equations
// fill the coefficient matrix and the right-hand side, their unknowns in their own order
// (x, y, z; a, b, c), and "Solve" asks for the solution: the general square system solves
// them, the form of two or three equations where Cramer's rule is named. A name that opens
// what the question writes, or that follows another value's assignment, still names its
// value ("Let u = (1, 2)", "u = (1, 2) v = (3, 4)"), and a value so named goes to the input
// of that name ("h = 0.5", "x0 = 2", "n = 4").
TEST(ModelAsk, TheUnknownsOfAnEquationAreNoNamesOfValues) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;  // the inputs read, as JSON, or nullptr when not checked
  } cases[] = {
      {"Solve the system x + y + z = 6, 2x \u2212 y + z = 3, x + 2y \u2212 z = 2 using Cramer's rule.", "SOLVED",
       "solve_3x3_system", R"({"A":[[1,1,1],[2,-1,1],[1,2,-1]],"b":[6,3,2]})"},
      {"Solve the system 2x + y + z = 1, x \u2212 y + 2z = 7, x + y \u2212 z = 0.", "SOLVED", "solve_linear_system",
       R"({"A":[[2,1,1],[1,-1,2],[1,1,-1]],"b":[1,7,0]})"},
      // The unknowns of "3x + z = 4" come in their own order: x, y, z.
      {"Solve 3x + z = 4, x\u2212y\u2212z=2, 2x + y = 1 using Cramer's rule.", "SOLVED", "solve_3x3_system",
       R"({"A":[[3,0,1],[1,-1,-1],[2,1,0]],"b":[4,2,1]})"},
      {"Solve x+y=3, x\u2212y=1 by Cramer's rule.", "SOLVED", "solve_2x2_system", R"({"A":[[1,1],[1,-1]],"b":[3,1]})"},
      // A name of a method no capability is named by is a word the capabilities do not mention.
      {"Solve 4x1 + x2 = 6, 2x1 + 5x2 = 12 by the Gauss-Jacobi method.", "NEEDS_INPUT", "solve_2x2_system",
       R"({"A":[[4,1],[2,5]],"b":[6,12]})"},
      {"Solve 4x + y = 6, 2x + 5y = 12 by Gauss\u2013Jacobi iteration.", "NEEDS_INPUT", "jacobi_iteration", nullptr},
      {"Apply the Gauss\u2013Jacobi method to the system 10x \u2212 y + 2z = 6, \u2212x + 11y \u2212 z = 25, "
       "2x \u2212 y + 10z = \u221211.",
       "NEEDS_INPUT", "solve_3x3_system", R"({"A":[[10,-1,2],[-1,11,-1],[2,-1,10]],"b":[6,25,-11]})"},
      {"Solve 2a \u2212 b + c = 0, a + b + c = 6, a \u2212 c = 1.", "SOLVED", "solve_linear_system",
       R"({"A":[[2,-1,1],[1,1,1],[1,0,-1]],"b":[0,6,1]})"},
      // A matrix times the unknown: the vector after "=" is the right-hand side, and the
      // system's solution is what "solve" asks for.
      {"Solve [[4, 1], [2, 5]] x = (6, 12).", "SOLVED", "solve_linear_system", R"({"A":[[4,1],[2,5]],"b":[6,12]})"},
      {"u = (\u22121, 2), v = (3, 1). Find the dot product.", "SOLVED", "dot_product", R"({"u":[-1,2],"v":[3,1]})"},
      {"u = (1, 2) v = (3, 4). Find the dot product.", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})"},
      {"Let u = (1, 2) and v = (3, 4). Find the dot product.", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})"},
      {"Approximate the derivative from y = (1, 4, 9) with h = 0.5.", "NEEDS_INPUT", "numerical_derivative",
       R"({"y":[1,4,9],"h":0.5})"},
      // The polynomial written in x fills the coefficients: its unknown names no value.
      {"Use Newton's method on x^3 \u2212 2x \u2212 5 from x0 = 2.", "SOLVED", "newton_root",
       R"({"coefficients":[1,0,-2,-5],"x0":2.0})"},
      // The name and its value inside the asked phrase do not cut it: "best rank approximation".
      {"Find the best rank k = 1 approximation of [[2, 0], [0, 3]].", "SOLVED", "low_rank_approximation",
       R"({"A":[[2,0],[0,3]],"k":1.0})"},
      // An equation the reader cannot read leaves the whole system unread, never read short.
      {"Solve the linear system 3x + 2y - z = 1, 2x - 2y + 4z = -2, -x + y/2 - z = 0.", "NEEDS_INPUT",
       "solve_3x3_system", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (c.inputs != nullptr) {
      EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    }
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

// The numbers of an output of a solved answer, its lists flattened row by row; empty when
// the answer has no such output.
std::vector<double> output_numbers(const ov::JsonValue& answer, std::string_view symbol) {
  std::vector<double> out;
  const ov::JsonValue* solved = answer.find("answer");
  const ov::JsonValue* values = solved == nullptr ? nullptr : solved->find("values");
  if (values == nullptr) return out;
  auto flatten = [&](auto& self, const ov::JsonValue& v) -> void {
    if (v.is_array()) {
      for (const ov::JsonValue& item : v.as_array()) self(self, item);
    } else if (v.is_number()) {
      out.push_back(ov::detail::read_decimal(v.number_text()).value_or(-1e300));
    }
  };
  for (const ov::JsonValue& entry : values->as_array())
    if (entry.as_array()[0].as_string() == symbol) flatten(flatten, entry.as_array()[1]);
  return out;
}

// Every number of an output against its closed form, each within `tolerance` of 1 + its size.
void expect_output_near(const ov::JsonValue& answer, const char* output, const std::vector<double>& expected,
                        double tolerance = 1e-12) {
  const std::vector<double> numbers = output_numbers(answer, output);
  ASSERT_EQ(numbers.size(), expected.size()) << output;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    EXPECT_NEAR(numbers[k], expected[k], tolerance * (1 + std::abs(expected[k]))) << output << "[" << k << "]";
}

// What the question asks decides the capability: the quantity its words name (eigenvalues,
// positive definite, a cross or vector product), or the formula it writes ("A^n", "a·b"),
// leads whatever names the question gives its values and whatever their sizes; a name
// matching another capability's input opens no capability that computes something else;
// a capability whose declared shape refuses the value (its size, a symmetric matrix) does
// not lead. A question that reads fully as it does without the name is answered; one that
// does not is asked back with the form of the capability computing the quantity, prefilled;
// and where no such capability takes the value, that capability's own message refuses it.
TEST(ModelAsk, WhatTheQuestionAsksDecidesTheCapability) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;   // the inputs read, as JSON
    const char* output;   // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;  // closed forms of that output, rows flattened
  } cases[] = {
      // A triangular matrix: the eigenvalues are its diagonal.
      {"Find the eigenvalues of A = [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues",
       R"({"A":[[4,1,2],[0,3,1],[0,0,5]]})", "eigenvalues", {3, 4, 5}},
      // The companion matrix of (x - 1)(x - 2)(x - 3).
      {"Determine the eigenvalues of M = [[0, 1, 0], [0, 0, 1], [6, -11, 6]]", "SOLVED", "general_eigenvalues",
       R"({"A":[[0,1,0],[0,0,1],[6,-11,6]]})", "eigenvalues", {1, 2, 3}},
      // Trace 7, determinant 6: read as "Determine the eigenvalues of [[5, 4], [1, 2]]." is.
      {"Determine the eigenvalues of B = [[5, 4], [1, 2]].", "SOLVED", "general_eigenvalues",
       R"({"A":[[5,4],[1,2]]})", "eigenvalues", {1, 6}},
      {"Find the eigenvalues of the 3x3 matrix [[2, 0, 0], [1, 3, 0], [4, 5, 6]]", "NEEDS_INPUT",
       "general_eigenvalues", R"({"A":[[2,0,0],[1,3,0],[4,5,6]]})", nullptr, {}},
      // A question whether the value has the property asks for the test's result.
      {"Is [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", R"({"A":[[2,1],[1,2]]})",
       "leading_minors", {2, 3}},
      {"Is B = [[2, 3], [3, 4]] positive definite?", "SOLVED", "positive_definiteness", R"({"A":[[2,3],[3,4]]})",
       "leading_minors", {2, -1}},
      // Not symmetric: the test of positive definiteness refuses it, as it refuses its
      // documented "Is the matrix [[2, 1], [0, 2]] positive definite?".
      {"Is [[1, 2], [3, 4]] positive definite?", "INVALID_INPUT", "positive_definiteness", R"({"A":[[1,2],[3,4]]})",
       nullptr, {}},
      {"Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).", "INVALID_INPUT", "cross_product",
       R"({"u":[1,2,3,4],"v":[0,1,0,1]})", nullptr, {}},
      {"Find the vector product of u = [2, -1, 0] and v = [1, 3, 2].", "SOLVED", "cross_product",
       R"({"u":[2,-1,0],"v":[1,3,2]})", "cross", {-2, -4, 7}},
      // A^6 of the Fibonacci matrix is [[F7, F6], [F6, F5]].
      {"Compute A^n for A = [[1, 1], [1, 0]] and n = 6.", "SOLVED", "matrix_power", R"({"A":[[1,1],[1,0]],"k":6.0})",
       "power", {13, 8, 8, 5}},
      {"Compute A^6 for A = [[1, 1], [1, 0]].", "SOLVED", "matrix_power", R"({"A":[[1,1],[1,0]],"k":6.0})", "power",
       {13, 8, 8, 5}},
      {"Find A^-1 where A = [[4, 7], [2, 6]].", "SOLVED", "matrix_inverse", R"({"A":[[4,7],[2,6]]})", "inverse",
       {0.6, -0.7, -0.2, 0.4}},
      {"Find A^T for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_transpose", R"({"A":[[1,2],[3,4]]})", "transpose",
       {1, 3, 2, 4}},
      // The dot written as an operator is the dot product's own formula, whether it is
      // typed "\u00B7" or as a "." between two names.
      {"Calculate a\u00B7b for a = [3, -2, 5] and b = [1, 4, -1].", "SOLVED", "dot_product",
       R"({"u":[3,-2,5],"v":[1,4,-1]})", "dot", {-10}},
      {"Calculate p\u00B7q for p = [2, -1, 3] and q = [4, 0, -2].", "SOLVED", "dot_product",
       R"({"u":[2,-1,3],"v":[4,0,-2]})", "dot", {2}},
      {"Calculate u . v for u = [3, -2, 5] and v = [1, 4, -1].", "SOLVED", "dot_product",
       R"({"u":[3,-2,5],"v":[1,4,-1]})", "dot", {-10}},
      {"Find u.v for u = (1, 2) and v = (3, 4).", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})", "dot", {11}},
      // A "." that ends a sentence is no dot: the unit vector of v, not a product.
      {"Find the unit vector of v. v = (3, 4)", "SOLVED", "unit_vector", R"({"v":[3,4]})", "unit", {0.6, 0.8}},
      // Values named as another capability's inputs, or by no capability's: the dot product of
      // a and b, the sum of two vectors a and b (not the matrices A and B).
      {"Find the dot product of a = (1, 2) and b = (3, 4).", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})",
       "dot", {11}},
      {"Find the sum of a = (1, 2, 3) and b = (4, 5, 6).", "SOLVED", "vector_addition",
       R"({"u":[1,2,3],"v":[4,5,6]})", "sum", {5, 7, 9}},
      {"Find the cross product of p = (1, 2, 3) and q = (4, 5, 6).", "SOLVED", "cross_product",
       R"({"u":[1,2,3],"v":[4,5,6]})", "cross", {-3, 6, -3}},
      // The word before a stated value describes it: "coefficients" names no result here;
      // the method applied asks for its root, sqrt(2).
      {"Use Newton's method on the polynomial with coefficients c = [1, 0, -2] starting at x0 = 1.", "SOLVED",
       "newton_root", R"({"coefficients":[1,0,-2],"x0":1.0})", "root", {std::sqrt(2.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(answer_values(a), expected_values(c.inputs)) << text_of(a, "inputs");
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
  // Where no capability computing the cross product takes 4-D vectors, its own message says so,
  // as it does for the same question without the names.
  for (const char* q : {"Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).",
                        "Find the cross product of (1, 2, 3, 4) and (0, 1, 0, 1)."}) {
    EXPECT_EQ(text_of(ov::ask(model, q), "message"), "u: allows at most 3 entries, got 4.") << q;
  }
  EXPECT_EQ(text_of(ov::ask(model, "Is [[1, 2], [3, 4]] positive definite?"), "message"),
            "Positive definiteness test (Sylvester's criterion): A must be symmetric.");
}

// The documented questions beside those read by what they ask (the eigenvalues of a named
// matrix, a property asked of a value, a quantity written in its formula) keep their
// outcomes, read from their forms.
TEST(ModelAsk, DocumentedQuestionsNearTheAskedQuantityKeepTheirOutcomes) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" for a documented refusal without one
    const char* reading;
  } cases[] = {
      {"Find the eigenvalues of [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues", "form"},
      {"Find the eigenvalues of the matrix [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues",
       "reader"},
      {"Find the eigenvalues of [[1, 2, 0], [0, 3, 0], [2, -4, 2]].", "SOLVED", "general_eigenvalues", "form"},
      {"Find the eigenvalues of [[2, 1, 0], [1, 2, 1], [0, 1, 2]].", "SOLVED", "symmetric_eigenvalues", "form"},
      {"Find the eigenvalues of the 2 x 2 matrix [[2, 1], [1, 2]].", "SOLVED", "eigenvalues_2x2", "form"},
      {"Find the eigenvalues of [[1, 2, 3], [4, 5, 6]].", "INVALID_INPUT", "null", "form"},
      {"Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]].", "INVALID_INPUT", "null", "form"},
      {"Find the dominant eigenvalue of [[4, 1], [2, 3]] by power iteration.", "SOLVED", "power_iteration", "form"},
      {"Find the smallest eigenvalue of [[4, 1], [2, 3]] by inverse iteration.", "SOLVED", "inverse_iteration",
       "form"},
      {"Is the matrix [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", "form"},
      {"Is the matrix [[2, -1], [-1, 2]] positive definite?", "SOLVED", "positive_definiteness", "form"},
      {"Is the matrix [[2, 1], [0, 2]] positive definite?", "INVALID_INPUT", "positive_definiteness", "form"},
      {"Find the square root of the matrix [[5, 4], [4, 5]].", "SOLVED", "matrix_square_root", "form"},
      {"Find the cross product of (1, 2, 3, 4) and (0, 1, 0, 1).", "INVALID_INPUT", "cross_product", "form"},
      {"Find the cross product of (1, 2) and (3, 4).", "INVALID_INPUT", "cross_product", "form"},
      {"Compute the vector product of [1, 0, 0] and [0, 1, 0].", "SOLVED", "cross_product", "form"},
      {"What is u x v for u = (2, -1, 0) and v = (1, 3, 2)?", "SOLVED", "cross_product", "form"},
      {"Compute A^3 for A = [[1, 1], [0, 1]].", "SOLVED", "matrix_power", "form"},
      {"Compute A^2 for A = [[1, 2, 3], [4, 5, 6]].", "INVALID_INPUT", "null", "form"},
      {"Compute A^-1 for A = [[2, 1], [1, 1]].", "SOLVED", "matrix_inverse", "form"},
      {"Compute the inner product of u = (1, 1) and v = (2, -3).", "SOLVED", "dot_product", "form"},
      {"Find the dot product of (1, 2, 3) and (4, 5).", "INVALID_INPUT", "dot_product", "form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "reading"), c.reading);
  }
}

// The operands of an operation whose result depends on their order go where the question
// puts them: by a formula it writes ("v x u", "B - A", "N M", "v u^T"), else by the order its
// request names them ("the product of B and A", "the projection of v onto u", "subtract u
// from v"), else by the capability's own input names. Where these disagree, or names that
// match only some inputs cross the order written, the question is asked back with the
// values in the order written. A formula typed in any notation ("×", "⊗") is the
// capability's own. Operands whose order does not matter, and inputs with roles of their
// own, keep being placed by their names.
TEST(ModelAsk, OrderedOperandsGoWhereTheQuestionPutsThem) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* inputs;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      {"Find the cross product of v = [1, 0, 0] and w = [0, 1, 0].", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})",
       "cross", {0, 0, 1}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find v x u.", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})", "cross",
       {0, 0, 1}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find the cross product.", "SOLVED", R"({"u":[0,1,0],"v":[1,0,0]})",
       "cross", {0, 0, -1}},
      {"Find the cross product of b and a, where a = (1, 0, 0) and b = (0, 1, 0).", "SOLVED",
       R"({"u":[0,1,0],"v":[1,0,0]})", "cross", {0, 0, -1}},
      {"Let v = [1, 0, 0] and w = [0, 1, 0]. Find the cross product.", "NEEDS_INPUT", R"({"u":[1,0,0],"v":[0,1,0]})",
       nullptr, {}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find v × u.", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})", "cross",
       {0, 0, 1}},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]]. Compute B - A.", "SOLVED",
       R"({"A":[[5,6],[7,8]],"B":[[1,1],[1,1]]})", "difference", {4, 5, 6, 7}},
      {"Find the difference of the matrices B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]].", "SOLVED",
       R"({"A":[[5,6],[7,8]],"B":[[1,1],[1,1]]})", "difference", {4, 5, 6, 7}},
      {"Find the difference v - u of the vectors v = [5, 3] and u = [2, 7].", "SOLVED", R"({"u":[5,3],"v":[2,7]})",
       "difference", {3, -4}},
      {"Subtract u = (2, 7) from v = (5, 3).", "SOLVED", R"({"u":[5,3],"v":[2,7]})", "difference", {3, -4}},
      {"Find the product of B = [[0, 1], [1, 1]] and A = [[1, 2], [3, 4]].", "SOLVED",
       R"({"A":[[0,1],[1,1]],"B":[[1,2],[3,4]]})", "product", {3, 4, 4, 6}},
      {"Find the matrix product N M where M = [[5, 6], [7, 8]] and N = [[1, 1], [1, 1]].", "SOLVED",
       R"({"A":[[1,1],[1,1]],"B":[[5,6],[7,8]]})", "product", {12, 14, 12, 14}},
      {"Multiply B = [[0, 1], [1, 1]] on the left by A = [[1, 2], [3, 4]].", "NEEDS_INPUT",
       R"({"A":[[0,1],[1,1]],"B":[[1,2],[3,4]]})", nullptr, {}},
      {"Find the Kronecker product of B = [[0, 1], [1, 0]] and A = [[1, 2], [3, 4]].", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "kron", {0, 0, 1, 2, 0, 0, 3, 4, 1, 2, 0, 0, 3, 4, 0, 0}},
      {"Compute B ⊗ A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "kron", {0, 0, 1, 2, 0, 0, 3, 4, 1, 2, 0, 0, 3, 4, 0, 0}},
      {"Find the outer product of v = (1, 2) and w = (3, 4, 5).", "SOLVED", R"({"u":[1,2],"v":[3,4,5]})", "outer",
       {3, 4, 5, 6, 8, 10}},
      {"Compute the outer product v u^T for v = (5, 3) and u = (2, 7).", "SOLVED", R"({"u":[5,3],"v":[2,7]})",
       "outer", {10, 35, 6, 21}},
      {"Find the scalar triple product of v = (1, 0, 0), a = (0, 1, 0) and b = (0, 0, 1).", "SOLVED",
       R"({"u":[1,0,0],"v":[0,1,0],"w":[0,0,1]})", "triple", {1}},
      {"Let v = (1, 0, 0), a = (0, 1, 0) and b = (0, 0, 1). Find the scalar triple product.", "NEEDS_INPUT",
       R"({"u":[1,0,0],"v":[0,1,0],"w":[0,0,1]})", nullptr, {}},
      {"Find the vector projection of v = (3, 4) onto u = (1, 2).", "SOLVED", R"({"u":[3,4],"v":[1,2]})",
       "projection", {2.2, 4.4}},
      {"Find the vector projection of [1, -1] onto [2, 3].", "SOLVED", R"({"u":[1,-1],"v":[2,3]})", "projection",
       {-2.0 / 13, -3.0 / 13}},
      {"Find the dot product of v = (1, 2) and u = (3, 4).", "SOLVED", R"({"u":[3,4],"v":[1,2]})", "dot", {11}},
      {"Find the least squares line for y = (1, 3, 7) and x = (0, 1, 2).", "SOLVED", R"({"x":[0,1,2],"y":[1,3,7]})",
       "slope", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(answer_values(a), expected_values(c.inputs)) << text_of(a, "inputs");
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

// A method the question names is the capability used or offered, never a neighbour that
// takes the same values: Newton's method is not the secant method, the Jacobi method used
// to solve a system is the Jacobi iteration, not the eigenvalues by Jacobi rotations;
// where the method's capability does not compute what is asked, the one that does stays.
// Roots and eigenvalues are closed forms: x^3 - 2x - 5 has its real root at
// 2.0945514815423265 (Newton's own example), [[2, 1], [1, 3]] its larger eigenvalue at
// (5 + sqrt 5) / 2.
TEST(ModelAsk, AMethodTheQuestionNamesIsTheCapabilityUsedOrOffered) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;     // nullptr: asked back or answered, by this capability
    const char* capability;
    const char* output;      // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      // The system written out fills A and b: x = y = z = 1.
      {"Use the Jacobi method to solve 10x + y + z = 12, x + 10y + z = 12, x + y + 10z = 12.", "SOLVED",
       "jacobi_iteration", "solution", {1, 1, 1}},
      {"Solve Ax = b by the Jacobi method, where A = [[4, 1], [1, 3]] and b = (1, 2).", "NEEDS_INPUT",
       "jacobi_iteration", nullptr, {}},
      {"Use the Jacobi method to find the eigenvalues of [[2, 1], [1, 2]].", "SOLVED", "symmetric_eigenvalues",
       "eigenvalues", {1, 3}},
      // 4x + y = 1, x + 3y = 2: x = 1/11, y = 7/11.
      {"Use Gauss-Seidel to solve 4x + y = 1, x + 3y = 2.", "SOLVED", "gauss_seidel", "solution",
       {1.0 / 11, 7.0 / 11}},
      {"Use the Gauss\u2013Seidel method to solve Ax = b with A = [[4, 1], [1, 3]] and b = (1, 2).", "SOLVED",
       "gauss_seidel", "solution", {1.0 / 11, 7.0 / 11}},
      {"Let x0 = 1. Use Newton's method to find a root of x^2 - 2 starting from 3.", nullptr, "newton_root", nullptr,
       {}},
      {"Find a root of x^3 - 2x - 5 by Newton's method starting at 2.", "SOLVED", "newton_root", "root",
       {2.0945514815423265}},
      {"Apply Newton's method to p(x) = x^2 - 2 with initial guess 1.", "NEEDS_INPUT", "newton_root", nullptr, {}},
      {"Use the secant method to find a root of x^2 - 2 with x0 = 1 and x1 = 2.", "SOLVED", "secant_root", "root",
       {std::sqrt(2.0)}},
      {"Use the power method to find the dominant eigenvalue of [[2, 1], [1, 3]].", "SOLVED", "power_iteration",
       "eigenvalue", {(5 + std::sqrt(5.0)) / 2}},
      // A method named for a result it does not give leaves the result's capability; a
      // purpose no capability has is no reason to doubt the method.
      {"Find the QR decomposition of [[1, 2], [3, 4]] using the Gram-Schmidt method.", "NEEDS_INPUT",
       "qr_decomposition", nullptr, {}},
      {"Use the CSR format to store [[1, 0, 2], [0, 0, 3], [4, 5, 0]].", "SOLVED", "csr_format", "data",
       {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    if (c.outcome != nullptr) {
      EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    }
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

// A formula the question writes places its operands whatever its notation: ASCII or
// Unicode signs, a product sign or a dot between juxtaposed factors, the formula's own
// parentheses left out or the whole formula in parentheses, the two sides of a dot
// exchanged, values written in place. Values referred to by their places ("the second with
// the first", "the latter and the former") go where those places say, and so do values a
// phrase orders ("subtract u from v") when they are named or listed apart from it: a form
// asked back holds each where it goes. A formula of the
// values that is not the result's, or a place no stated value has, asks the question back
// with the values in the order written, never placed by their names.
TEST(ModelAsk, FormulasInEveryNotationAndOrdinalsPlaceTheOperands) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      // e1 . (e3 x e2) = e2 . (e1 x e3) = -1; with u = (2, 0, 1), v = (1, 3, 0), w = (0, 1, 4)
      // u . (v x w) = 25 and u . (w x v) = (u x w) . v = -25.
      {"Compute u . (w x v) with u = [1, 0, 0], v = [0, 1, 0], w = [0, 0, 1].", "SOLVED", "triple_scalar_product",
       R"({"u":[1,0,0],"v":[0,0,1],"w":[0,1,0]})", "triple", {-1}},
      {"Evaluate v . (u x w) where u = [1, 0, 0], v = [0, 1, 0], w = [0, 0, 1].", "SOLVED", "triple_scalar_product",
       R"({"u":[0,1,0],"v":[1,0,0],"w":[0,0,1]})", "triple", {-1}},
      {"Compute u*(v x w) for u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4).", "SOLVED", "triple_scalar_product",
       R"({"u":[2,0,1],"v":[1,3,0],"w":[0,1,4]})", "triple", {25}},
      {"Compute u \u00B7 w \u00D7 v for u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4).", "SOLVED",
       "triple_scalar_product", R"({"u":[2,0,1],"v":[0,1,4],"w":[1,3,0]})", "triple", {-25}},
      {"Find (u x w) . v for u = [2, 0, 1], v = [1, 3, 0] and w = [0, 1, 4].", "SOLVED", "triple_scalar_product",
       R"({"u":[1,3,0],"v":[2,0,1],"w":[0,1,4]})", "triple", {-25}},
      {"Compute (2, 0, 1) \u00B7 ((0, 1, 4) \u00D7 (1, 3, 0)).", "SOLVED", "triple_scalar_product",
       R"({"u":[2,0,1],"v":[0,1,4],"w":[1,3,0]})", "triple", {-25}},
      // With A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]: BA = [[3, 4], [1, 2]], B - A = -[[1, 1], [2, 4]].
      {"Compute B*A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Calculate B \u00B7 A with A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Compute (B - A) for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Compute B \u2212 A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Find v minus u for u = [2, -1, 0] and v = [1, 3, 2].", "SOLVED", "vector_subtraction",
       R"({"u":[1,3,2],"v":[2,-1,0]})", "difference", {-1, 4, 2}},
      // The tensor sign: the outer product of vectors, the Kronecker product of matrices.
      {"Compute v \u2297 u, where u = [1, 2] and v = [3, 4, 5].", "SOLVED", "outer_product",
       R"({"u":[3,4,5],"v":[1,2]})", "outer", {3, 6, 4, 8, 5, 10}},
      {"Compute [[2, 0], [1, 3]] \u2297 [[1, 1], [0, 1]].", "SOLVED", "kronecker_product",
       R"({"A":[[2,0],[1,3]],"B":[[1,1],[0,1]]})", "kron", {2, 2, 0, 0, 0, 2, 0, 0, 1, 1, 3, 3, 0, 1, 0, 3}},
      // Places: (4, 5, 6) x (1, 2, 3) = (3, -6, 3).
      {"Find the cross product of the second with the first, where u = (1, 2, 3) and v = (4, 5, 6).", "SOLVED",
       "cross_product", R"({"u":[4,5,6],"v":[1,2,3]})", "cross", {3, -6, 3}},
      {"Given p = (1, 2, 3) and q = (4, 5, 6), find the cross product of the latter and the former.", "SOLVED",
       "cross_product", R"({"u":[4,5,6],"v":[1,2,3]})", "cross", {3, -6, 3}},
      {"Subtract the first from the second, where u = (2, -1, 0) and v = (1, 3, 2).", "SOLVED",
       "vector_subtraction", R"({"u":[1,3,2],"v":[2,-1,0]})", "difference", {-1, 4, 2}},
      {"Project the second onto the first, where u = (3, 4) and v = (1, 0).", "NEEDS_INPUT", "vector_projection",
       R"({"u":[1,0],"v":[3,4]})", nullptr, {}},
      // Each value where the phrase or the place puts it, also where the values are named or
      // listed apart from the phrase: "subtract u from v" fills the first input of u - v with
      // v, whatever the names, and asks for the difference.
      {"Let u = (5, 1) and v = (2, 4). Subtract u from v.", "SOLVED", "vector_subtraction",
       R"({"u":[2,4],"v":[5,1]})", "difference", {-3, 3}},
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Project v onto u.", "NEEDS_INPUT", "vector_projection",
       R"({"u":[4,5,6],"v":[1,2,3]})", nullptr, {}},
      {"Suppose p = (5, 1) and q = (2, 4). Subtract q from p.", "SOLVED", "vector_subtraction",
       R"({"u":[5,1],"v":[2,4]})", "difference", {3, -3}},
      {"Subtract the first from the second: (5, 1) and (2, 4).", "NEEDS_INPUT", "vector_subtraction",
       R"({"u":[2,4],"v":[5,1]})", nullptr, {}},
      {"Given the vectors (5, 1) and (2, 4), subtract the second from the first.", "NEEDS_INPUT",
       "vector_subtraction", R"({"u":[5,1],"v":[2,4]})", nullptr, {}},
      {"Given (1, 2, 3) and (4, 5, 6), project the latter onto the former.", "NEEDS_INPUT", "vector_projection",
       R"({"u":[4,5,6],"v":[1,2,3]})", nullptr, {}},
      {"Consider the vectors (1, 2, 3) and (4, 5, 6). Project the former onto the latter.", "NEEDS_INPUT",
       "vector_projection", R"({"u":[1,2,3],"v":[4,5,6]})", nullptr, {}},
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Subtract A from B.", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Given [[1, 2], [3, 4]] and [[0, 1], [1, 0]], multiply the second by the first.", "NEEDS_INPUT",
       "matrix_multiplication", R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", nullptr, {}},
      // An ordinal that describes the value written beside it refers to nothing.
      {"Find the cross product of the first vector u = (1, 2, 3) and the second vector v = (4, 5, 6).", "SOLVED",
       "cross_product", R"({"u":[1,2,3],"v":[4,5,6]})", "cross", {-3, 6, -3}},
      // Asked back, the values in the order written.
      {"Find the cross product of the third with the first, where u = (1, 2, 3) and v = (4, 5, 6).", "NEEDS_INPUT",
       "cross_product", R"({"u":[1,2,3],"v":[4,5,6]})", nullptr, {}},
      // A name never given: no other named value stands in for it.
      {"Given u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4), compute u . (v x z).", "NEEDS_INPUT",
       "triple_scalar_product", R"({"u":[2,0,1],"v":[1,3,0]})", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
  EXPECT_NE(text_of(ov::ask(model, "Find the cross product of the third with the first, where u = (1, 2, 3) and "
                                   "v = (4, 5, 6)."),
                    "message")
                .find("the order of the values is not clear from the question"),
            std::string::npos);
}

// A quantity written as a formula leads to the capability that computes it and is solved
// when its values are read: in a formula of the capability's result ("BA", "A*B", "Ax",
// "tr(A)", "u · v"), or in a notation of its own read as the words it stands for ("det(A)",
// "|A|" of a matrix, "||v||", "‖v‖" and "|v|" of a vector, "proj_v u").
TEST(ModelAsk, AQuantityWrittenAsAFormulaLeadsToItsCapability) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* output;
    std::vector<double> numbers;
  } cases[] = {
      {"Calculate det([[2, 1], [1, 3]]).", "determinant", "det", {5}},
      {"What is |[[1, 2], [3, 4]]|?", "determinant", "det", {-2}},
      {"Compute ||v|| for v = (3, 4).", "vector_norm", "norm", {5}},
      {"Find \u2016u\u2016 where u = (1, 2, 2).", "vector_norm", "norm", {3}},
      {"What is |v| for v = (3, 4)?", "vector_norm", "norm", {5}},
      // The norms of a matrix, the Frobenius norm first: sqrt(1 + 4 + 9 + 16).
      {"Compute ||A|| for A = [[1, 2], [3, 4]].", "matrix_norms", "frobenius", {std::sqrt(30.0)}},
      {"Find the product BA for A = [[1, 1]] and B = [[1], [2]].", "matrix_multiplication", "product", {1, 1, 2, 2}},
      {"Compute A*B for A = [[1, 2], [3, 4]] and B = [[2, 0], [1, 2]].", "matrix_multiplication", "product",
       {4, 4, 10, 8}},
      {"Evaluate Ax for A = [[1, 2], [3, 4]] and x = (1, 1).", "matrix_vector_product", "image", {3, 7}},
      // (u . v / v . v) v: 11/25 (3, 4) and 5/13 (2, 3).
      {"Compute proj_v u for u = (1, 2) and v = (3, 4).", "vector_projection", "projection", {33.0 / 25, 44.0 / 25}},
      {"Given u = (2, 3) and v = (1, 1), compute proj_u v.", "vector_projection", "projection", {10.0 / 13, 15.0 / 13}},
      {"Compute tr(A) for A = [[1, 2, 0], [0, 1, 3], [2, 0, 1]].", "matrix_trace", "trace", {3}},
      {"What is tr A for A = [[2, 1], [1, 3]]?", "matrix_trace", "trace", {5}},
      {"Calculate u \u00B7 v for u = (1, 2, 3) and v = (4, -5, 6).", "dot_product", "dot", {12}},
      // Named matrices: 2 * 3 - 1 * 1 = 5, and D's determinant -23.
      {"Calculate det(B) where B = [[2, 1], [1, 3]].", "determinant", "det", {5}},
      {"What is det A for A = [[2, 1], [1, 3]]?", "determinant", "det", {5}},
      {"Find |D| where D = [[2, -1, 3], [4, 1, 2], [1, -3, 1]].", "determinant", "det", {-23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    expect_output_near(a, c.output, c.numbers);
  }
  // Read with its value named after no comma, |D| still leads to the determinants.
  const ov::JsonValue d = ov::ask(model, "If D = [[2, -1, 3], [4, 1, 2], [1, -3, 1]] Find |D|");
  EXPECT_TRUE(text_of(d, "capability").starts_with("determinant")) << text_of(d, "message");
}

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
// the dot product (zero exactly for orthogonal ones). The form is never solved as the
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

// The form offered computes what is asked: "Determine whether ... is positive definite"
// leads to the test of definiteness, in any of the verbs that ask it; and a prefilled form
// holds each value in its own input, a polynomial's coefficients in the order the input
// declares, an interval's ends in its ends, points (x, y) pairwise in x and y, and nothing
// where the capability has no input for a value. Where every input is read, the question is
// solved; the values are closed forms.
TEST(ModelAsk, TheFormOfferedComputesWhatIsAsked) {
  const ov::Model& model = linear_algebra_model();
  // The real root of x^3 - x - 2 by Cardano's formula.
  const double cardano = std::cbrt(1 + std::sqrt(26.0 / 27.0)) + std::cbrt(1 - std::sqrt(26.0 / 27.0));
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;   // the inputs read, as JSON
    const char* output;   // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      {"Determine whether [[4, 2], [2, 3]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[4,2],[2,3]]})", "leading_minors", {4, 8}},
      {"Check whether [[2, -1], [-1, 2]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[2,-1],[-1,2]]})", "leading_minors", {2, 3}},
      {"Decide if [[1, 2], [2, 1]] is positive definite.", "SOLVED", "positive_definiteness", R"({"A":[[1,2],[2,1]]})",
       "leading_minors", {1, -3}},
      {"Test whether A = [[1, 1], [1, 1]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[1,1],[1,1]]})", "leading_minors", {1, 0}},
      // h = 1/2: (1/2)(4 + 1/16 + 9/16 + 25/16 + 49/16) = 37/8.
      {"Use the midpoint rule with n = 4 on x^2 + 1 over [0, 2].", "SOLVED", "midpoint_rule",
       R"({"coefficients":[1,0,1],"a":0.0,"b":2.0,"n":4.0})", "integral", {37.0 / 8}},
      {"Use bisection on x^3 - x - 2 over [1, 2].", "SOLVED", "bisection_root",
       R"({"coefficients":[1,0,-1,-2],"a":1.0,"b":2.0})", "root", {cardano}},
      {"Apply the bisection method to f(x) = x^2 - 2 between 1 and 2.", "SOLVED", "bisection_root",
       R"({"coefficients":[1,0,-2],"a":1.0,"b":2.0})", "root", {std::sqrt(2.0)}},
      {"Use Newton's method on x^3 - x - 2 = 0 starting at x0 = 2.", "SOLVED", "newton_root",
       R"({"coefficients":[1,0,-1,-2],"x0":2.0})", "root", {cardano}},
      // (2 + 3)/2 + (3 + 6)/2 + (6 + 11)/2.
      {"Use the trapezoidal rule on the data (0, 2), (1, 3), (2, 6), (3, 11).", "SOLVED", "trapezoid_rule",
       R"({"x":[0,1,2,3],"y":[2,3,6,11]})", "integral", {15.5}},
      // (0 + 4 + 4)/3.
      {"Use Simpson's rule on the data (0, 0), (1, 1), (2, 4).", "SOLVED", "simpson_rule", R"({"x":[0,1,2],"y":[0,1,4]})",
       "integral", {8.0 / 3}},
      // What is not read stays empty: the number of subintervals; the function and the
      // interval, for a rule that integrates tabulated data.
      {"Use the midpoint rule on x^2 + 1 over [0, 2].", "NEEDS_INPUT", "midpoint_rule",
       R"({"coefficients":[1,0,1],"a":0.0,"b":2.0})", nullptr, {}},
      {"Use the trapezoidal rule with n = 4 to integrate x^2 + 1 over [0, 2].", "NEEDS_INPUT", "trapezoid_rule", "{}",
       nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

// A value the question names reads as if it were written where its name stands, in every
// way of naming it, for a matrix, a vector or a number, under the capability's own symbol
// or another letter: the question gets the outcome, capability and inputs of the same
// question written without the name, refusals included. A value written in a formula keeps
// its name, and the formula places it ("u . (v x w)").
TEST(ModelAsk, AValueTheQuestionNamesReadsAsTheValueWrittenInItsPlace) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* named;
    const char* plain;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;  // closed forms of that output, rows flattened
  } cases[] = {
      // P A = L U with the rows of [[1, 2], [3, 4]] swapped: U = [[3, 4], [0, 2/3]].
      {"Find the LU decomposition of A = [[1, 2], [3, 4]].", "Find the LU decomposition of [[1, 2], [3, 4]].", "U",
       {3, 4, 0, 2.0 / 3}},
      {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.", "Find the LU decomposition of [[1, 2], [3, 4]].",
       nullptr, {}},
      {"Find the LU decomposition of B, where B = [[1, 2], [3, 4]].",
       "Find the LU decomposition of [[1, 2], [3, 4]].", nullptr, {}},
      {"Given A = [[1, 2], [3, 4]], find the LU decomposition of A.",
       "Find the LU decomposition of [[1, 2], [3, 4]].", nullptr, {}},
      {"Let M be the matrix [[4, 2], [2, 3]]. Find the Cholesky decomposition of M.",
       "Find the Cholesky decomposition of [[4, 2], [2, 3]].", "L", {2, 0, 1, std::sqrt(2.0)}},
      {"Find the determinant of A for A = [[2, 1], [1, 3]].", "Find the determinant of [[2, 1], [1, 3]].", "det",
       {5}},
      {"If M = [[2, -1], [-1, 2]], is the matrix M positive definite?",
       "Is the matrix [[2, -1], [-1, 2]] positive definite?", "leading_minors", {2, 3}},
      {"Let A = [[1, 2], [2, 1]]. Find the Cholesky decomposition of A.",
       "Find the Cholesky decomposition of [[1, 2], [2, 1]].", nullptr, {}},
      {"Find the eigenvalues of A, where A = [[2, 0], [0, 3]].", "Find the eigenvalues of [[2, 0], [0, 3]].", nullptr,
       {}},
      {"Normalize the vector s = (1, 2, 2).", "Normalize the vector (1, 2, 2).", "unit", {1.0 / 3, 2.0 / 3, 2.0 / 3}},
      {"Given p = (3, 4), find the length of the vector p.", "Find the length of the vector (3, 4).", "norm", {5}},
      // Numbers, also where a formula or a hyphenated word writes the name.
      {"Rotate the vector (1, 0) by t degrees, where t = 90.", "Rotate the vector (1, 0) by 90 degrees.", "rotated",
       {0, 1}},
      {"Let c = 4. Multiply the vector (1, -2, 3) by c.", "Multiply the vector (1, -2, 3) by 4.", "product",
       {4, -8, 12}},
      {"Compute A^k for A = [[1, 1], [0, 1]] and k = 3.", "Compute A^3 for A = [[1, 1], [0, 1]].", "power",
       {1, 3, 0, 1}},
      {"Find the best rank-k approximation of A, where A = [[3, 0], [0, 1]] and k = 1.",
       "Find the best rank-1 approximation of [[3, 0], [0, 1]].", "approximation", {3, 0, 0, 0}},
      // A name that is also an article: p(3) = 54 - 54 + 6 - 1.
      {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = a, where a = 3.",
       "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "value", {5}},
      // u . (v x w) = det [u; v; w] = 2 (12 - 0) - 0 + 1 (1 - 0) = 25.
      {"Given u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4), find u . (v x w).",
       "Find the scalar triple product of (2, 0, 1), (1, 3, 0) and (0, 1, 4).", "triple", {25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ov::JsonValue a = ov::ask(model, c.named);
    const ov::JsonValue plain = ov::ask(model, c.plain);
    EXPECT_EQ(text_of(a, "outcome"), text_of(plain, "outcome")) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), text_of(plain, "capability"));
    EXPECT_EQ(answer_values(a), answer_values(plain));
    if (c.output == nullptr) continue;
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED");
    expect_output_near(a, c.output, c.numbers, 1e-15);
  }
}

// A question that names several values and asks about some of them is the question with
// each value it uses written where it uses it: the other named values are context, which
// fill no input and are no values left unplaced, whether their names are the capability's
// symbols or not; a value the question writes (an exponent, a factor) is never replaced by
// a named one; where the question says nothing of which values, the named ones are its
// operands. Each question gets its plain twin's outcome, capability and inputs, and the
// closed form of its result.
TEST(ModelAsk, TheValueAskedAboutIsTheValueUsed) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* named;
    const char* plain;
    const char* output;
    std::vector<double> numbers;  // closed forms of that output, rows flattened
  } cases[] = {
      // Matrices: diag(2, 4) has inverse diag(1/2, 1/4), determinant 8, trace 6, rank 2.
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B.",
       "Find the inverse of [[2, 0], [0, 4]].", "inverse", {0.5, 0, 0, 0.25}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the determinant of B.",
       "Find the determinant of [[2, 0], [0, 4]].", "det", {8}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the trace of B.", "Find the trace of [[2, 0], [0, 4]].",
       "trace", {6}},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the rank of B.", "Find the rank of [[2, 0], [0, 4]].",
       "rank", {2}},
      // The named value of the capability's own symbol is the one asked about, the other context.
      {"Let A = [[2, 0], [0, 4]] and B = [[1, 2], [3, 4]]. Find the inverse of A.",
       "Find the inverse of [[2, 0], [0, 4]].", "inverse", {0.5, 0, 0, 0.25}},
      // [[2, 0], [0, 4]] + [[1, 1], [1, 1]].
      {"Let A = [[1, 2], [3, 4]], B = [[2, 0], [0, 4]] and C = [[1, 1], [1, 1]]. Find the sum of B and C.",
       "Find the sum of [[2, 0], [0, 4]] and [[1, 1], [1, 1]].", "sum", {3, 1, 1, 5}},
      // Vectors: (3, 4) / 5; (4, 5, 6) . (7, 8, 10) = 28 + 40 + 60; |(0, 2)| = 2.
      {"Let a = (1, 2) and b = (3, 4). Find the unit vector in the direction of b.",
       "Find the unit vector in the direction of (3, 4).", "unit", {0.6, 0.8}},
      {"Let u = (1, 2, 3), v = (4, 5, 6) and w = (7, 8, 10). Find the dot product of v and w.",
       "Find the dot product of (4, 5, 6) and (7, 8, 10).", "dot", {128}},
      {"Let u = (3, 4) and v = (0, 2). Find the norm of v.", "Find the norm of the vector (0, 2).", "norm", {2}},
      // Unused named values, of the capability's symbols or not: (1, 2, 3) x (4, 5, 6) =
      // (-3, 6, -3); [[2, 1], [1, 1]] has determinant 1.
      {"Let u = (9, 9, 9). Find the cross product of (1, 2, 3) and (4, 5, 6).",
       "Find the cross product of (1, 2, 3) and (4, 5, 6).", "cross", {-3, 6, -3}},
      {"Let B = [[1, 1], [1, 1]]. Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of [[2, 1], [1, 1]].",
       "inverse", {1, -1, -1, 2}},
      {"Let A = [[1, 1], [1, 1]]. Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of [[2, 1], [1, 1]].",
       "inverse", {1, -1, -1, 2}},
      // No value said: the named values are the operands.
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find the cross product.",
       "Find the cross product of (1, 2, 3) and (4, 5, 6).", "cross", {-3, 6, -3}},
      // A number the question writes is never replaced by a named one of another symbol:
      // 3 [[1, 2], [3, 4]]. One of the same symbol is asked back (below).
      {"Let c = 7. Multiply the matrix [[1, 2], [3, 4]] by 3.", "Multiply the matrix [[1, 2], [3, 4]] by 3.", "product",
       {3, 6, 9, 12}},
      // A name stands as one only as a word of its own: not the x of "2 x 2".
      {"Let x = 5. Find the determinant of the 2 x 2 matrix [[1, 2], [3, 4]].",
       "Find the determinant of the 2 x 2 matrix [[1, 2], [3, 4]].", "det", {-2}},
      // Named values in the formula the question writes: w x u = (0, 1, 0) x (1, 0, 0).
      {"Suppose u = (1, 0, 0) and w = (0, 1, 0). Find the cross product w x u.",
       "Find the cross product of (0, 1, 0) and (1, 0, 0).", "cross", {0, 0, -1}},
      // A vector spoken of by its name alone, and numbers named where they are spoken of.
      {"Let v = (1, 2, 2). What is the length of v?", "What is the length of the vector (1, 2, 2)?", "norm", {3}},
      {"Let v = (1, 2, 2). Find the magnitude of v.", "Find the magnitude of the vector (1, 2, 2).", "norm", {3}},
      {"Scale the vector v = (3, 1) by k = -2.", "Scale the vector (3, 1) by k = -2.", "product", {-6, -2}},
      {"Given v = (3, 1), scale the vector v by k = -2.", "Scale the vector (3, 1) by k = -2.", "product", {-6, -2}},
      // Names of the capability's own symbols place the values the words leave open: 1 (1,
      // 0) + 2 (1, 1) = (3, 2); M has rank 2, so it is its own best rank-2 approximation;
      // the 4-point nodes are +-sqrt(3/7 -+ (2/7) sqrt(6/5)); the natural spline through
      // (k, k^3) has second derivatives 24/5 and 84/5 at 1 and 2, and is 63/20 at 1.5 ("at
      // at": the word, then the name).
      {"Let S = [[1, 0], [1, 1]] and v = (3, 2). Find the coordinates of v in the basis S.",
       "Find the coordinates of the vector (3, 2) in the basis [[1, 0], [1, 1]].", "coordinates", {1, 2}},
      {"Let k = 2 and M = [[3, 1], [1, 3]]. Find the best rank k approximation of M.",
       "Find the best rank-2 approximation of [[3, 1], [1, 3]].", "approximation", {3, 1, 1, 3}},
      {"Let n = 4. Find the Gauss-Legendre nodes and weights for n points.",
       "What are the Gauss-Legendre nodes and weights for n = 4?", "nodes",
       {-std::sqrt(3.0 / 7 + 2.0 / 7 * std::sqrt(1.2)), -std::sqrt(3.0 / 7 - 2.0 / 7 * std::sqrt(1.2)),
        std::sqrt(3.0 / 7 - 2.0 / 7 * std::sqrt(1.2)), std::sqrt(3.0 / 7 + 2.0 / 7 * std::sqrt(1.2))}},
      {"Let x = (0, 1, 2, 3) and y = (0, 1, 8, 27) and at = 1.5. Evaluate the natural cubic spline of the data x = x, "
       "y = y at at.",
       "Evaluate the natural cubic spline of the data x = (0, 1, 2, 3), y = (0, 1, 8, 27) at 1.5.", "value", {3.15}},
      // A naming by another name gives that name's value: u = (1, -1) and v = (2, 3), so u v^T
      // = [[2, 3], [-2, -3]]; A^T A = [[2, 1], [1, 2]] and A^T b = (1, 1) give (1/3, 1/3).
      {"Let v be [1, -1] and u be [2, 3]. Compute the outer product of u = v and v = u.",
       "Compute the outer product of u = [1, -1] and v = [2, 3].", "outer", {2, 3, -2, -3}},
      {"Let b be [[1, 0], [0, 1], [1, 1]] and A be (1, 1, 0). Find the least squares solution of Ax = b for A = b and "
       "b = A.",
       "Find the least squares solution of Ax = b for A = [[1, 0], [0, 1], [1, 1]] and b = (1, 1, 0).", "solution",
       {1.0 / 3, 1.0 / 3}},
      {"B = [[4, 3], [2, 1]] and A = [[1, 2], [3, 4]]. Compute A - B for A = B and B = A.",
       "Compute A - B for A = [[4, 3], [2, 1]] and B = [[1, 2], [3, 4]].", "difference", {3, 1, -1, -3}},
      {"Let M = [[1, 0], [0, 1]] and N = [[2, 3], [4, 5]]. Compute A + B for A = M and B = N.",
       "Compute A + B for A = [[1, 0], [0, 1]] and B = [[2, 3], [4, 5]].", "sum", {3, 3, 4, 6}},
      // A name given a formula of other names is no naming by another name.
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find w = u x v.", "Find the cross product of (1, 2, 3) and (4, 5, 6).",
       "cross", {-3, 6, -3}},
      // The x of a polynomial is its variable, never the name: 3^4 - 3 * 3 + 1 = 73.
      {"Let x = 3. Use Horner's method to evaluate x^4 - 3x + 1 at x.",
       "Use Horner's method to evaluate x^4 - 3x + 1 at x = 3.", "value", {73}},
      {"Let t = 3. Evaluate p(x) = x^4 - 3x + 1 at t.", "Evaluate p(x) = x^4 - 3x + 1 at x = 3.", "value", {73}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ov::JsonValue a = ov::ask(model, c.named);
    const ov::JsonValue plain = ov::ask(model, c.plain);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "outcome"), text_of(plain, "outcome"));
    EXPECT_EQ(text_of(a, "capability"), text_of(plain, "capability"));
    EXPECT_EQ(answer_values(a), answer_values(plain));
    expect_output_near(a, c.output, c.numbers);
  }
}

// A documented question with its values named reads as documented in every way of naming
// them: the value's name as the capability's symbol, as another letter, in a clause before
// or after the request, or where the value is spoken of.
TEST(ModelAsk, EveryNamingOfADocumentedQuestionReadsAsDocumented) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* documented;
    const char* with_names;  // the documented question with "{0}", "{1}" for the named values
    std::vector<std::pair<const char*, const char*>> named;  // (name, value) in order
  } cases[] = {
      {"Find the cross product of (1, 2, 3) and (4, 5, 6).", "Find the cross product of {0} and {1}.",
       {{"u", "(1, 2, 3)"}, {"v", "(4, 5, 6)"}}},
      {"Find the cross product of (1, 2, 3) and (4, 5, 6).", "Find the cross product of {0} and {1}.",
       {{"p", "(1, 2, 3)"}, {"q", "(4, 5, 6)"}}},
      {"Find the inverse of [[2, 1], [1, 1]].", "Find the inverse of {0}.", {{"M", "[[2, 1], [1, 1]]"}}},
      {"Multiply the matrix [[1, 2], [3, 4]] by 3.", "Multiply the matrix {0} by {1}.",
       {{"A", "[[1, 2], [3, 4]]"}, {"c", "3"}}},
      // Names of the capability's own symbols, where the words with the values in place do
      // not say where each goes.
      {"Find the best rank-1 approximation of [[3, 0], [0, 1]].", "Find the best rank {1} approximation of {0}.",
       {{"M", "[[3, 0], [0, 1]]"}, {"k", "1"}}},
      {"What are the Gauss-Legendre nodes and weights for n = 2?",
       "What are the Gauss-Legendre nodes and weights for {0} points?", {{"n", "2"}}},
      {"Evaluate the natural cubic spline of the data x = (0, 1, 2, 3), y = (0, 1, 8, 27) at 1.5.",
       "Evaluate the natural cubic spline of the data x = {0}, y = {1} at {2}.",
       {{"x", "(0, 1, 2, 3)"}, {"y", "(0, 1, 8, 27)"}, {"at", "1.5"}}},
      // Inputs given the values of other names; the x of a polynomial, never a name.
      {"Find the least squares solution of Ax = b for A = [[1, 0], [0, 1], [1, 1]] and b = (1, 1, 0).",
       "Find the least squares solution of Ax = b for A = {0} and b = {1}.",
       {{"M", "[[1, 0], [0, 1], [1, 1]]"}, {"q", "(1, 1, 0)"}}},
      {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at {0}.", {{"x", "3"}}},
  };
  const auto fill = [](std::string text, const std::vector<std::string>& values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::string slot = "{" + std::to_string(k) + "}";
      text.replace(text.find(slot), slot.size(), values[k]);
    }
    return text;
  };
  for (const Case& c : cases) {
    std::vector<std::string> names, values, eq, be, given_by;
    for (const auto& [name, value] : c.named) {
      names.emplace_back(name);
      values.emplace_back(value);
      eq.push_back(std::string(name) + " = " + value);
      be.push_back(std::string(name) + " be " + value);
      given_by.push_back(std::string(value).starts_with("[[") ? std::string("the matrix ") + name + " given by " + value
                                                               : std::string(name) + " = " + value);
    }
    const auto joined = [](const std::vector<std::string>& items) {
      std::string out = items[0];
      for (std::size_t k = 1; k < items.size(); ++k) out += (k + 1 == items.size() ? " and " : ", ") + items[k];
      return out;
    };
    std::string request = fill(c.with_names, names);
    std::string lowered = request;
    lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    const std::string body = request.substr(0, request.size() - 1);
    const std::vector<std::string> askings = {
        fill(c.with_names, eq),
        "Let " + joined(eq) + ". " + request,
        "Let " + joined(be) + ". " + request,
        "Given " + joined(eq) + ", " + lowered,
        "Suppose " + joined(eq) + ". " + request,
        "Consider " + joined(eq) + ". " + request,
        body + ", where " + joined(eq) + ".",
        body + " for " + joined(eq) + ".",
        "If " + joined(eq) + ", " + lowered,
        "For " + joined(given_by) + ", " + lowered,
    };
    const ov::JsonValue documented = ov::ask(model, c.documented);
    for (const std::string& q : askings) {
      SCOPED_TRACE(q);
      const ov::JsonValue a = ov::ask(model, q);
      EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
      EXPECT_EQ(text_of(a, "capability"), text_of(documented, "capability"));
      EXPECT_EQ(answer_values(a), answer_values(documented));
    }
  }
}

// Two values for one input, one named and one written, or one name given two values: the
// question is asked back, naming both.
TEST(ModelAsk, TwoValuesForOneInputAreAskedBackNamingBoth) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* said;  // what the message says of the two values
  } cases[] = {
      {"Let n = 4. Use the midpoint rule with n = 6 subintervals to integrate x^2 from 0 to 2.",
       "n is given twice, as 4 and 6"},
      {"Let A = [[1, 2], [3, 4]]. Find the determinant of A = [[5, 6], [7, 8]].",
       "A is given twice, as [[1, 2], [3, 4]] and [[5, 6], [7, 8]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT");
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
}

// A number named by an input's symbol, never spoken of again or named beside a formula that
// writes that input, where the question writes another number for the input (an exponent, a
// start, a count, an end of an interval): the question is asked back naming both, the form
// holding the written number. Where the two
// agree, where the name is no symbol of the capability, and where the question uses the
// name, it is solved with the written number.
TEST(ModelAsk, ANamedNumberAndAWrittenOneThatDisagreeAreAskedBack) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;  // the form's values, as JSON
    const char* said;    // what the message says
  } cases[] = {
      {"Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      {"Let k = 5. Compute A^3 for A = [[1, 1], [0, 1]].", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 1], [0, 1]], "k": 3})", "(k is given twice, as 5 and 3)"},
      {"Compute A^2 for A = [[1, 2], [3, 4]] with k = 5.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      {"Let k = 2. Compute 0.5 times the matrix [2 4; 6 8].", "NEEDS_INPUT", "scalar_matrix_multiplication",
       R"({"k": 0.5, "A": "2 4; 6 8"})", "(k is given twice, as 2 and 0.5)"},
      {"Let x0 = 1. Use Newton's method to find a root of x^2 - 2 starting from 3.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Let n = 6. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(n is given twice, as 6 and 4)"},
      {"Let n = 6. Use the midpoint rule with 4 subintervals to integrate x^2 over [0, 2].", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "n is given twice, as 6 and 4"},
      {"Let a = 1. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(a is given twice, as 1 and 0)"},
      {"Let b = 3. Use bisection to find the root of x^3 - x - 2 on [1, 2].", "NEEDS_INPUT", "bisection_root",
       R"({"coefficients": [1, 0, -1, -2], "a": 1, "b": 2})", "(b is given twice, as 3 and 2)"},
      // The named number also written in place of its name, beside the formula's own.
      {"Let k = 5 and A = [[1, 2], [3, 4]]. Find A^2 and A^k.", "NEEDS_INPUT", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "(k is given twice, as 5 and 2)"},
      // A number named x is no value of the polynomial's x.
      {"Let x = 2. Use Horner's method to evaluate x^4 - 3x + 1 at 3.", "NEEDS_INPUT", "polynomial_evaluation",
       R"({"coefficients": [1, 0, 0, -3, 1], "x": 3})", "(x is given twice, as 2 and 3)"},
      // Named where the request is, the written number placed by its own words.
      {"Use Newton's method to find a root of x^2 - 2 starting from 3 with x0 = 1.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Use Newton's method with x0 = 1 to find a root of x^2 - 2 starting from 3.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "(x0 is given twice, as 1 and 3)"},
      {"Use the midpoint rule with n = 6 to integrate x^2 from 0 to 2 with 4 subintervals.", "NEEDS_INPUT",
       "midpoint_rule", R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "(n is given twice, as 6 and 4)"},
      {"Use Horner's method with x = 2 to evaluate x^4 - 3x + 1 at 3.", "NEEDS_INPUT", "polynomial_evaluation",
       R"({"coefficients": [1, 0, 0, -3, 1], "x": 3})", "(x is given twice, as 2 and 3)"},
      // The argument of a function is no value for the input: its words are the function's.
      {"Use Newton's method with x0 = 1 to find sqrt(2) as a root of x^2 - 2.", "NEEDS_INPUT", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 1})", "(1 stated value(s) could not be placed"},
      // The two agree.
      {"Let k = 2 and A = [[1, 2], [3, 4]]. Find A^2.", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 2})",
       "Power of a square matrix."},
      {"Compute A^2 for A = [[1, 2], [3, 4]] with k = 2.", "SOLVED", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "Power of a square matrix."},
      {"Let x0 = 3. Use Newton's method to find a root of x^2 - 2 starting from 3.", "SOLVED", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "Root of a polynomial by Newton's method."},
      {"Use Newton's method with x0 = 3 to find a root of x^2 - 2 starting from 3.", "SOLVED", "newton_root",
       R"({"coefficients": [1, 0, -2], "x0": 3})", "Root of a polynomial by Newton's method."},
      {"Let n = 4. Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.", "SOLVED", "midpoint_rule",
       R"({"coefficients": [1, 0, 0], "a": 0, "b": 2, "n": 4})", "Composite midpoint rule for a polynomial."},
      {"Let a = 1 and b = 2. Use bisection to find the root of x^3 - x - 2 on [1, 2].", "SOLVED", "bisection_root",
       R"({"coefficients": [1, 0, -1, -2], "a": 1, "b": 2})", "Root of a polynomial by bisection."},
      // No symbol of the capability; the value the question uses, by its name or another's.
      {"Let m = 5. Find A^2 for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 2})",
       "Power of a square matrix."},
      {"Let k = 3. Find A^k for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power", R"({"A": [[1, 2], [3, 4]], "k": 3})",
       "Power of a square matrix."},
      {"Let k = 5 and p = 2. Find A^p for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_power",
       R"({"A": [[1, 2], [3, 4]], "k": 2})", "Power of a square matrix."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome);
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(answer_values(a), expected_values(c.inputs));
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
}

// The answer tells, for each input whose value the question names, the name it gave it, so
// that a value placed into an input of another name reads as the user's own.
TEST(ModelAsk, TheAnswerTellsTheQuestionsNameOfEachValue) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* names;  // "question_names" as JSON, "<absent>" for none
  } cases[] = {
      {"Given u = (1, 2, 3) and v = (4, 5, 6), find v - u.", R"({"u":"v","v":"u"})"},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]]. Compute B - A.", R"({"A":"B","B":"A"})"},
      {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.", R"({"A":"M"})"},
      {"Let c = 4. Multiply the vector (1, -2, 3) by c.", R"({"k":"c"})"},
      // Two names of one value: the input's own name tells it.
      {"Let u = (1, 2) and v = (1, 2). Find the dot product of u and v.", R"({"u":"u","v":"v"})"},
      // A value equal to a named one came from where the question writes it: b from [0, 2].
      {"Use the midpoint rule with n = 2 to integrate x^2 over [0, 2].", R"({"n":"n"})"},
      {"Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B.", R"({"A":"B"})"},
      // A context value names no input, even of its own name and value.
      {"Let u = (9, 9, 9). Find the cross product of (1, 2, 3) and (4, 5, 6).", "<absent>"},
      {"Let u = (1, 2, 3). Find the cross product of (1, 2, 3) and (4, 5, 6).", "<absent>"},
      // Numbers of a formula are no values written for an input: x0 and x1 come from the names.
      {"Let x0 = 2 and x1 = 3. Use the secant method to find a root of x^3 - 2x - 5.", R"({"x0":"x0","x1":"x1"})"},
      {"Find the LU decomposition of [[1, 2], [3, 4]].", "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(text_of(ov::ask(model, c.question), "question_names"), c.names);
  }
}

// An asked word shared by several outputs of the capability being read ("angle" of the
// angle in degrees and in radians) names its primary output, unless the rest of the
// sentence says which; such a reading is complete and solved.
TEST(ModelAsk, AnAskedWordSharedByOutputsReadsAsThePrimary) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* target;
    const char* reading;
  } cases[] = {
      // Read with its values in place, the question is a documented one.
      {"What is the angle between u=[1,0,0] and v=[0,1,0]?", "angle_between_vectors", "angle_degrees", "form"},
      {"What is the angle between u=[1,0,0] and the vector v=[0,1,0]?", "angle_between_vectors", "angle_degrees",
       "reader"},
      {"Find the angle between u = (1, 2) and v = (2, 1) in radians.", "angle_between_vectors", "angle_radians",
       "reader"},
      {"What is the area of the parallelogram with sides u = (2, 0) and v = (1, 3)?", "parallelogram_area", "area",
       "reader"},
      {"Area of the parallelogram formed by [2, 0] and [1, 3]", "parallelogram_area", "area", "reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "reading"), c.reading);
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "target"), c.target);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
  }
}

class ScopedDebug {
 public:
  explicit ScopedDebug(const char* value) { setenv("OV_ASK_DEBUG", value, 1); }
  ~ScopedDebug() { unsetenv("OV_ASK_DEBUG"); }
};

std::size_t debug_lines(const char* value, std::string_view question) {
  ScopedDebug debug(value);
  testing::internal::CaptureStderr();
  ov::ask(linear_algebra_model(), question);
  const std::string err = testing::internal::GetCapturedStderr();
  return static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n'));
}

TEST(ModelAsk, DebugLinesForTheWordPathOnly) {
  // Many capabilities take one matrix: a question about a matrix has more than 8 readings.
  const char* words = "What can you tell me about the matrix [[2, 1], [1, 2]] and its values?";
  EXPECT_EQ(debug_lines("1", words), 8u);
  EXPECT_EQ(debug_lines("true", words), 0u);
  EXPECT_EQ(debug_lines("1", "Find the adjugate of [[1, 2], [3, 4]]."), 0u);
}

}  // namespace
}  // namespace la
