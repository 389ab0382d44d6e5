// Every capability in the built-in data agrees with its code: the whole model is present
// (89 procedures, 249 documented questions, version 1.0.3); one procedure per key, each
// native and bound to a dispatch row taking the model's inputs in the model's order, its
// primary output declared, its worked example and every documented SOLVED question (with
// its re-worded checks) solving, and its display name equal to its name.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/json_members.hpp"
#include "ov/model.hpp"
#include "ov/question_template.hpp"
#include "ov/reader.hpp"

namespace la {
namespace {

const DispatchRow* row_of(std::string_view key) {
  for (const DispatchRow& row : dispatch_table()) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// A worked example's inputs: each is [value text, unit text].
std::vector<ov::NamedInput> example_inputs(const ov::JsonValue& object) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, value] : object.as_object().members())
    named.push_back({symbol, ov::input_value_from_json(value.as_array().at(0))});
  return named;
}

ov::JsonValue index_document() {
  auto parsed = ov::parse_json_text(builtin_index_document());
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(parsed));
  return std::holds_alternative<ov::JsonValue>(parsed) ? std::get<ov::JsonValue>(parsed) : ov::JsonValue();
}

// The model as it ships: every capability present, every documented question in it.
constexpr std::size_t kProcedures = 89;
constexpr std::size_t kForms = 249;

TEST(ModelData, HoldsTheWholeModel) {
  const ov::Model& model = linear_algebra_model();
  EXPECT_EQ(model.id, "linear_algebra");
  EXPECT_EQ(model.version, "1.0.3");
  EXPECT_EQ(model.procedures.size(), kProcedures);
  EXPECT_EQ(builtin_capability_count(), kProcedures);
  EXPECT_EQ(dispatch_table().size(), kProcedures);
  EXPECT_EQ(model.forms.size(), kForms);
}

// The reader's terms that name capabilities name procedures of the model: a key mistyped
// there would leave the reader silently without the rule.
TEST(ModelData, TheReadersTermsNameProceduresOfTheModel) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue* ordered = model.terms.find("ordered_operands");
  const ov::JsonValue* settled = model.terms.find("settled_by");
  const ov::JsonValue* stops = model.terms.find("own_stop");
  ASSERT_TRUE(ordered != nullptr && ordered->is_array());
  ASSERT_TRUE(settled != nullptr && settled->is_object());
  ASSERT_TRUE(stops != nullptr && stops->is_object());
  for (const ov::JsonValue& key : ordered->as_array())
    EXPECT_NE(ov::find_procedure(model.procedures, key.as_string()), nullptr) << key.as_string();
  for (const ov::JsonMember& m : settled->as_object().members()) {
    ASSERT_TRUE(m.second.is_string()) << m.first;
    EXPECT_NE(ov::find_procedure(model.procedures, m.second.as_string()), nullptr) << m.first;
  }
  // Each iteration's own stop: a tolerance and what it stops at.
  for (const ov::JsonMember& m : stops->as_object().members()) {
    EXPECT_NE(ov::find_procedure(model.procedures, m.first), nullptr) << m.first;
    const ov::JsonValue* tolerance = m.second.find("tolerance");
    const ov::JsonValue* until = m.second.find("until");
    EXPECT_TRUE(tolerance != nullptr && tolerance->is_number()) << m.first;
    EXPECT_TRUE(until != nullptr && until->is_string() && until->as_string().starts_with("until ")) << m.first;
  }
}

// What can be checked of a documented question without solving it: its text, an outcome
// the question reader can give, no repeated text (two forms with one text would make the
// reader's templates disagree), and the key of a SOLVED form naming a procedure whose
// every input it writes. A refusal form carries no inputs or checks, and names a known
// key or none.
TEST(ModelData, DocumentedFormsAreWellFormed) {
  const ov::Model& model = linear_algebra_model();
  std::set<std::string> texts;
  std::size_t solved = 0;
  std::size_t refused = 0;
  for (const ov::JsonValue& form : model.forms) {
    ASSERT_TRUE(form.is_object());
    const ov::JsonValue* q = form.find("q");
    const ov::JsonValue* outcome = form.find("outcome");
    ASSERT_TRUE(q != nullptr && q->is_string() && !q->as_string().empty());
    SCOPED_TRACE(q->as_string());
    EXPECT_TRUE(texts.insert(q->as_string()).second) << "repeated question";
    ASSERT_TRUE(outcome != nullptr && outcome->is_string());
    const ov::JsonValue* key = form.find("key");
    if (outcome->as_string() == "SOLVED") {
      ++solved;
      ASSERT_TRUE(key != nullptr && key->is_string());
      const ov::Procedure* p = ov::find_procedure(model.procedures, key->as_string());
      ASSERT_NE(p, nullptr) << key->as_string();
      const ov::JsonValue* inputs = form.find("inputs");
      ASSERT_TRUE(inputs != nullptr && inputs->is_object());
      std::set<std::string> written;
      for (const auto& [symbol, value] : inputs->as_object().members()) written.insert(symbol);
      std::set<std::string> declared;
      for (const ov::InputSpec& spec : p->inputs) declared.insert(spec.symbol);
      EXPECT_EQ(written, declared);
      const ov::JsonValue* checks = form.find("checks");
      EXPECT_TRUE(checks != nullptr && checks->is_array());
    } else {
      EXPECT_EQ(outcome->as_string(), "INVALID_INPUT");
      ++refused;
      EXPECT_EQ(form.find("inputs"), nullptr);
      EXPECT_EQ(form.find("checks"), nullptr);
      if (key != nullptr) {
        ASSERT_TRUE(key->is_string());
        EXPECT_NE(ov::find_procedure(model.procedures, key->as_string()), nullptr) << key->as_string();
      }
    }
  }
  EXPECT_EQ(solved + refused, kForms);
  EXPECT_EQ(solved, 192u);
  EXPECT_EQ(refused, 57u);
}

TEST(ModelData, EveryProcedureIsBoundToItsRow) {
  const ov::Model& model = linear_algebra_model();
  ASSERT_EQ(model.procedures.size(), builtin_capability_count());
  std::set<std::string> keys;
  for (const ov::Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    EXPECT_TRUE(keys.insert(p.key).second) << "repeated key";
    EXPECT_TRUE(p.native);
    const DispatchRow* row = row_of(p.key);
    ASSERT_NE(row, nullptr) << "no dispatch row";
    std::vector<std::string> row_inputs;
    for (std::string_view in : row->inputs) {
      if (!in.empty()) row_inputs.emplace_back(in);
    }
    std::vector<std::string> model_inputs;
    for (const ov::InputSpec& spec : p.inputs) model_inputs.push_back(spec.symbol);
    EXPECT_EQ(model_inputs, row_inputs);
    bool primary_declared = false;
    for (const ov::OutputSpec& out : p.outputs) primary_declared |= out.symbol == p.primary;
    EXPECT_TRUE(primary_declared) << "primary " << p.primary;
  }
  // The table holds no key that the model lacks.
  for (const DispatchRow& row : dispatch_table()) {
    EXPECT_TRUE(keys.count(std::string(row.key))) << row.key;
  }
}

TEST(ModelData, WorkedExamplesSolveAndNamesAgree) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue index = index_document();
  const ov::JsonValue* caps = index.find("caps");
  ASSERT_NE(caps, nullptr);
  for (const ov::Procedure& p : model.procedures) {
    SCOPED_TRACE(p.key);
    const ov::JsonValue* cap = caps->find(p.key);
    ASSERT_NE(cap, nullptr) << "no display entry";
    EXPECT_EQ(cap->find("name")->as_string(), p.name);
    // The worked question shown on the capability's page is one of its documented ones.
    const ov::JsonValue* question = cap->find("question");
    ASSERT_TRUE(question != nullptr && question->is_string());
    bool documented = false;
    for (const ov::JsonValue& form : model.forms) {
      const ov::JsonValue* key = form.find("key");
      documented |= key != nullptr && key->is_string() && key->as_string() == p.key &&
                    form.find("q")->as_string() == question->as_string();
    }
    EXPECT_TRUE(documented) << question->as_string();
    const ov::Answer a = ov::solve(model, p.key, example_inputs(*cap->find("example")), std::nullopt);
    EXPECT_EQ(a.outcome, "SOLVED") << a.message;
  }
}

// Re-worded checks serve the question reader (each confirms where one value sits in its
// question); a few change a value into one the procedure refuses. These are listed
// with the exact refusal they get.
struct RefusedCheck {
  const char* question;
  const char* message;
};
constexpr RefusedCheck kRefusedChecks[] = {
    {"Approximate the integral of 3x^2 + 1 on [1, 1] by the midpoint rule with n = 2.",
     "Composite midpoint rule for a polynomial: the interval must have a < b."},
};

const RefusedCheck* refused_check(const std::string& question) {
  for (const RefusedCheck& c : kRefusedChecks) {
    if (question == c.question) return &c;
  }
  return nullptr;
}

TEST(ModelData, DocumentedSolvedQuestionsSolve) {
  const ov::Model& model = linear_algebra_model();
  std::set<std::string> keys_with_questions;
  std::set<std::string> refused_seen;
  for (const ov::JsonValue& form : model.forms) {
    if (form.find("outcome")->as_string() != "SOLVED") continue;
    const std::string& key = form.find("key")->as_string();
    keys_with_questions.insert(key);
    SCOPED_TRACE(form.find("q")->as_string());
    ASSERT_NE(ov::find_procedure(model.procedures, key), nullptr) << key;
    const ov::Answer a = test::solve_stored(key, *form.find("inputs"));
    EXPECT_EQ(a.outcome, "SOLVED") << a.message;
    const ov::Procedure& procedure = *ov::find_procedure(model.procedures, key);
    for (const ov::JsonValue& check : form.find("checks")->as_array()) {
      SCOPED_TRACE(check.find("q")->as_string());
      const ov::Answer c = test::solve_stored(key, *check.find("inputs"));
      // A re-worded check may change a number into one the capability refuses (a
      // repeated x value, an empty interval): then the refusal must be the
      // capability's own sentence, never a failure of the engine.
      if (const RefusedCheck* refused = refused_check(check.find("q")->as_string())) {
        refused_seen.insert(refused->question);
        EXPECT_EQ(c.outcome, "INVALID_INPUT");
        EXPECT_EQ(c.message, refused->message);
        continue;
      }
      if (c.outcome == "SOLVED") continue;
      EXPECT_EQ(c.outcome, "INVALID_INPUT") << c.message;
      EXPECT_EQ(c.message.rfind(procedure.name + ": ", 0), 0u) << c.message;
    }
  }
  // A listed check that no longer appears in the data is a stale entry.
  for (const RefusedCheck& c : kRefusedChecks) EXPECT_TRUE(refused_seen.count(c.question)) << c.question;
  // Every capability documents at least one question that solves.
  EXPECT_EQ(keys_with_questions.size(), model.procedures.size());
}

// A re-worded check shows that its question reads another value, so its answer differs
// from its form's. The forms listed here have checks that leave the answer as it is, each
// with the number of such checks: the Parts give those checks, or no value of the number
// changed could change the answer.
struct UnchangedAnswers {
  const char* form;
  std::size_t checks;
};
constexpr UnchangedAnswers kUnchangedAnswers[] = {
    // Each number raised by one: an entry of the deleted row or column of a minor, an
    // entry off the diagonal of a trace, a rank that stays 2, a right angle that stays one.
    {"Find the cofactor C23 of [[1, 2, 3], [4, 5, 6], [7, 8, 10]].", 5},
    {"Find the minor of the entry in row 1, column 2 of [[1, 2, 3], [4, 5, 6], [7, 8, 10]].", 5},
    {"Find the rank of [[1, 2, 3], [2, 4, 6], [1, 0, 1]].", 3},
    {"Find the trace of [[1, 2], [3, 4]].", 2},
    {"What is the trace of the matrix [2 0 1; 3 5 0; 1 1 -4]?", 6},
    {"Find the angle between the vectors (1, 0) and (1, 1).", 1},
    {"What is the angle between [1, 0, 0] and [0, 0, 2]?", 4},
    {"Find the projection of (2, 3) onto (1, 0).", 2},
    // Checks the Parts quote: the same inputs worded otherwise, a 3-point rule as exact as
    // the 2-point one on a cubic, a point the interpolation does not use, a wider bracket
    // of the same root.
    {"Solve the one-dimensional Poisson problem with u(0) = u(L) = 0, L = 4 and f = [2, 2, 2].", 2},
    {"Solve the 2-D Poisson equation with zero boundary values on the grid with h = 0.5 and f = [[1, 1], [1, 1]].", 1},
    {"Solve the Poisson problem -laplace(u) = f with u = 0 on the boundary, h = 1, f = [4 0 4; 0 4 0; 4 0 4].", 1},
    {"Use 2-point Gauss-Legendre quadrature to integrate x^3 + x^2 from 0 to 2.", 1},
    {"Use linear interpolation on the points (0, 0), (1, 2), (3, 3) to estimate the value at x = 2.", 1},
    {"Interpolate linearly in the table x = (10, 20, 30), y = (5, 9, 4) at 25.", 2},
    {"Use bisection to find the root of x^3 - x - 2 on [1, 2].", 1},
    {"Find the root of f(x) = x^2 - 2 between 1 and 2 by the bisection method.", 1},
    // Numbers without effect whatever their value: multiplied by a zero, an entry beside a
    // zero of a triangular determinant, [1, 0] and [x, 1] independent for every x.
    {"Find the image of the vector [1, 0, -1] under the matrix [1 2 3; 4 5 6].", 2},
    {"Find the product AB for A = [[1, 0, 2]] and B = [[1], [2], [3]].", 1},
    {"Are the vectors [1, 0] and [1, 1] linearly independent?", 1},
    {"Find the area of the parallelogram spanned by (3, 0) and (1, 2).", 1},
    {"What is the area of the triangle with sides (1, 0, 0) and (0, 2, 0)?", 2},
    {"Compute the vector product of [1, 0, 0] and [0, 1, 0].", 2},
    {"What is the scalar product of the vectors [2, 0, 1] and [3, 4, -2]?", 1},
    {"Find the scalar triple product of (1, 0, 0), (0, 1, 0) and (0, 0, 1).", 6},
};

bool same_answer(const ov::Answer& a, const ov::Answer& b) {
  if (a.outcome != b.outcome || a.values.size() != b.values.size()) return false;
  for (std::size_t k = 0; k < a.values.size(); ++k)
    if (!ov::same_documented_value(a.values[k].value, b.values[k].value, false)) return false;
  return true;
}

TEST(ModelData, RewordedChecksChangeTheAnswer) {
  const ov::Model& model = linear_algebra_model();
  std::set<std::string> solved_forms;
  for (const ov::JsonValue& form : model.forms) {
    if (form.find("outcome")->as_string() != "SOLVED") continue;
    const std::string& key = form.find("key")->as_string();
    const std::string& q = form.find("q")->as_string();
    solved_forms.insert(q);
    const ov::Answer documented = test::solve_stored(key, *form.find("inputs"));
    std::size_t unchanged = 0;
    for (const ov::JsonValue& check : form.find("checks")->as_array())
      unchanged += same_answer(documented, test::solve_stored(key, *check.find("inputs")));
    std::size_t listed = 0;
    for (const UnchangedAnswers& row : kUnchangedAnswers)
      if (q == row.form) listed = row.checks;
    EXPECT_EQ(unchanged, listed) << q;
  }
  for (const UnchangedAnswers& row : kUnchangedAnswers) EXPECT_TRUE(solved_forms.count(row.form)) << row.form;
}

// The documented matrices of the general eigenvalue capability have distinct eigenvalues:
// a repeated one is computed only to about the square root of the rounding error, which
// a documented example should not show.
TEST(ModelData, GeneralEigenvalueExamplesHaveDistinctEigenvalues) {
  const ov::Model& model = linear_algebra_model();
  auto as_complex = [](const ov::JsonValue& v) -> std::pair<double, double> {
    if (v.is_number()) return {ov::finite_json_number(v).value_or(0.0), 0.0};
    return {ov::finite_json_number(*v.find("re")).value_or(0.0), ov::finite_json_number(*v.find("im")).value_or(0.0)};
  };
  for (const ov::JsonValue& form : model.forms) {
    const ov::JsonValue* key = form.find("key");
    if (key == nullptr || key->as_string() != "general_eigenvalues" || form.find("inputs") == nullptr) continue;
    std::vector<const ov::JsonValue*> examples{&form};
    for (const ov::JsonValue& check : form.find("checks")->as_array()) examples.push_back(&check);
    for (const ov::JsonValue* example : examples) {
      SCOPED_TRACE(example->find("q")->as_string());
      const ov::Answer a = test::solve_stored("general_eigenvalues", *example->find("inputs"));
      ASSERT_EQ(a.outcome, "SOLVED") << a.message;
      const ov::JsonArray& eigenvalues = a.values.at(0).value.as_array();
      for (std::size_t i = 0; i < eigenvalues.size(); ++i)
        for (std::size_t j = i + 1; j < eigenvalues.size(); ++j) {
          const auto [ar, ai] = as_complex(eigenvalues[i]);
          const auto [br, bi] = as_complex(eigenvalues[j]);
          EXPECT_GT(std::hypot(ar - br, ai - bi), 1e-3) << i << " and " << j;
        }
    }
  }
}

}  // namespace
}  // namespace la
