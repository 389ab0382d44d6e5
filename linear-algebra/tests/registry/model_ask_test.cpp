// Questions in words on the whole model: every documented question gives its documented
// outcome through `ask` (a solved one as its own capability, read from its form), every
// capability's worked question reads as that capability, and the questions that the
// word path reads show its outcomes and debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace la {
namespace {

std::string text_of(const ov::JsonValue& obj, std::string_view key) {
  const ov::JsonValue* v = obj.find(key);
  return v == nullptr ? "<absent>" : v->is_string() ? v->as_string() : ov::write_json(*v);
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

  // The eigenvalue forms of a general and of a symmetric matrix share their shape: a new
  // matrix leaves the choice to the user.
  const ov::JsonValue eigen = ov::ask(model, "Find the eigenvalues of [[5, 1], [1, 5]].");
  EXPECT_EQ(text_of(eigen, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text_of(eigen, "alternatives"),
            R"j([{"capability":"general_eigenvalues","name":"Eigenvalues of a general square matrix (QR algorithm)"},)j"
            R"j({"capability":"symmetric_eigenvalues","name":"Eigenvalues of a symmetric matrix (Jacobi method)"}])j");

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
}  // namespace la
