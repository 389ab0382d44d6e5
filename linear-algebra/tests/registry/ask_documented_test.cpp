// Documented questions on the whole model: every documented question gives its documented
// outcome through `ask` (a solved one as its own capability, read from its form), every
// re-worded check is read from its form with its own inputs (or is listed with the rule
// that keeps it from being read), every capability's worked question reads as that
// capability, a form read and a form asked back show their outcomes, and the questions
// that the word path reads show its debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "la_test_solve.hpp"
#include "ov/ask.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/question_template.hpp"

namespace la::ask_documented_test {
namespace {

using ask_test::text_of;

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
}  // namespace la::ask_documented_test
