// The built-in catalog entry and index document held against the model: the same keys
// in the same order, the same names, one example value per input, the outputs in the
// model's order, formula trees that validate and templates that fill.
#include <gtest/gtest.h>

#include <set>

#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/formula_tree.hpp"
#include "orvane/index_documents.hpp"
#include "ov/explain.hpp"

namespace {

// The model's size: the one place that says how many capabilities and topics it has.
constexpr std::size_t kModelCapabilities = 89;
// Equal to the number of names in kTopicOrder, so a new topic needs both changed: the count here
// and the name at its place there.
constexpr std::size_t kModelTopics = 13;

// The names stand in byte order, where a capital sorts before a small letter and a space before
// both. That puts "Numerical PDE" ahead of "Numerical methods" and "Vector spaces" ahead of
// "Vectors".
const char* const kTopicOrder[] = {"Decompositions", "Determinants", "Eigenvalues", "Least squares",
                                   "Linear systems", "Linear transformations", "Matrices", "Matrix functions",
                                   "Numerical PDE", "Numerical methods", "Sparse matrices", "Vector spaces",
                                   "Vectors"};

const ov::Model& model() { return la::linear_algebra_model(); }

// A fatal assertion needs a function returning void, so a missing index is recorded as a plain
// failure and an empty document is returned instead. The callers can then go on to their own
// checks without following a null pointer. The empty document is static because a reference to it
// leaves the function.
const orvane::ModelIndex& index() {
  const orvane::ModelIndex* index = orvane::model_index("linear_algebra");
  EXPECT_NE(index, nullptr);
  static const orvane::ModelIndex empty;
  return index != nullptr ? *index : empty;
}

TEST(ModelIndexData, TheModelHasItsExpectedSize) {
  EXPECT_EQ(model().procedures.size(), kModelCapabilities);
  // Fatal, because the next line reads element 0.
  ASSERT_EQ(orvane::model_list().size(), 1u);
  EXPECT_EQ(orvane::model_list()[0].topics.size(), kModelTopics);
}

TEST(ModelIndexData, TheCatalogEntryListsTheModelsCapabilitiesInOrder) {
  ASSERT_EQ(orvane::model_list().size(), 1u);
  const orvane::IndexModel& entry = orvane::model_list()[0];
  EXPECT_EQ(entry.id, "linear_algebra");
  EXPECT_EQ(entry.display, "Linear Algebra");
  EXPECT_EQ(entry.field, "Mathematics & Statistics");
  EXPECT_EQ(entry.summary,
            "vectors, matrices, determinants, linear systems, eigenvalues, decompositions, least squares, sparse "
            "matrices and numerical methods (root finding, interpolation, quadrature)");
  EXPECT_EQ(entry.version, "1.0.3");

  // Topics in their shown order (a topic without data is left out until it has some).
  std::size_t next = 0;
  // The position in kTopicOrder only moves forward, so names may be skipped but not returned to.
  // If "Determinants" came after "Eigenvalues", the search would start at 2, run to 13 without a
  // match and fail, and the topics after it would fail too.
  for (const orvane::IndexTopic& topic : entry.topics) {
    while (next < std::size(kTopicOrder) && topic.name != kTopicOrder[next]) ++next;
    EXPECT_LT(next, std::size(kTopicOrder)) << topic.name << " is out of order or unknown";
    EXPECT_FALSE(topic.caps.empty()) << topic.name;
  }

  // The keys are joined across topics in the order shown, then compared as a whole with the
  // model's list. The model therefore has to declare its procedures grouped by topic, in the same
  // topic order.
  std::vector<std::string> listed;
  for (const orvane::IndexTopic& topic : entry.topics) {
    for (const orvane::CapTriple& cap : topic.caps) {
      listed.push_back(cap.key);
      EXPECT_EQ(cap.kind, "procedure") << cap.key;
      const ov::Procedure* procedure = ov::find_procedure(model().procedures, cap.key);
      // Stops the test here, since the title check below reads through the pointer.
      ASSERT_NE(procedure, nullptr) << cap.key;
      EXPECT_EQ(cap.title, procedure->name) << cap.key;
    }
  }
  // Comparing vectors rather than sets makes a changed order, a missing key and a key listed twice
  // all fail.
  std::vector<std::string> declared;
  for (const ov::Procedure& p : model().procedures) declared.push_back(p.key);
  EXPECT_EQ(listed, declared);
}

TEST(ModelIndexData, TheIndexDocumentReadsAndHoldsEveryCapabilityOnce) {
  const orvane::ModelIndex& idx = index();
  // A document that could not be read ends the test with its own message, rather than with a long
  // list of missing keys.
  ASSERT_FALSE(idx.read_error) << *idx.read_error;
  EXPECT_EQ(idx.id, "linear_algebra");
  EXPECT_EQ(idx.dist, "linear-algebra-orvane");
  EXPECT_EQ(idx.display, "Linear Algebra");
  EXPECT_EQ(idx.version, "1.0.3");
  // Sets are enough here because order is checked on the catalog entry. Equality works both ways:
  // a procedure without an entry fails, and so does an entry whose procedure is gone.
  std::set<std::string> declared, caps, explain;
  for (const ov::Procedure& p : model().procedures) declared.insert(p.key);
  for (const auto& [key, cap] : idx.caps) caps.insert(key);
  for (const auto& [key, e] : idx.explain) explain.insert(key);
  EXPECT_EQ(caps, declared);
  EXPECT_EQ(explain, declared);
}

TEST(ModelIndexData, EachCapabilitysDisplayDataAgreesWithItsProcedure) {
  for (const ov::Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    auto it = index().caps.find(p.key);
    // The iterator is read just below, so a missing key ends the whole test, while the plain
    // expectations after it let the remaining fields and procedures be checked.
    ASSERT_NE(it, index().caps.end());
    const orvane::CapData& cap = it->second;
    EXPECT_EQ(cap.name, p.name);
    EXPECT_FALSE(cap.name.empty());
    EXPECT_EQ(cap.kind, "procedure");
    EXPECT_FALSE(cap.target);
    EXPECT_FALSE(cap.question.empty());

    // The equal count complements the lookups in the loop: they find each input's example, and the
    // count rules out examples for symbols that are not inputs.
    EXPECT_EQ(cap.example.size(), p.inputs.size());
    for (const ov::InputSpec& in : p.inputs) {
      auto example = cap.example.find(in.symbol);
      ASSERT_NE(example, cap.example.end()) << in.symbol;
      EXPECT_FALSE(example->second.value.empty()) << in.symbol;
      EXPECT_EQ(example->second.unit, "") << in.symbol;
    }
    // Outputs are compared by position, unlike the examples, which are found by symbol. The sizes
    // must agree first, or the loop could index past the end of cap.outputs.
    ASSERT_EQ(cap.outputs.size(), p.outputs.size());
    for (std::size_t i = 0; i < p.outputs.size(); ++i) {
      EXPECT_EQ(cap.outputs[i].symbol, p.outputs[i].symbol);
      EXPECT_EQ(cap.outputs[i].unit, "");
    }

    for (const ov::JsonValue& condition : cap.conditions) EXPECT_TRUE(condition.is_string());
    ASSERT_TRUE(cap.math);
    // The validator returns an empty optional for a valid tree and a value describing the problem
    // otherwise.
    EXPECT_EQ(orvane::validate_math_tree(*cap.math), std::nullopt);
    // Condition formulas are optional as a whole and one by one. If there are some, the list runs
    // parallel to the conditions, and an empty entry holds the place of a condition that has no
    // tree.
    if (!cap.cond_math.empty()) {
      EXPECT_EQ(cap.cond_math.size(), cap.conditions.size());
      for (const auto& tree : cap.cond_math) {
        if (tree) {
          EXPECT_EQ(orvane::validate_math_tree(*tree), std::nullopt);
        }
      }
    }
  }
}

// Every placeholder names an input or output: with every symbol given, both templates
// fill.
TEST(ModelIndexData, EveryExplanationPlaceholderNamesASymbolOfItsCapability) {
  for (const ov::Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    auto it = index().explain.find(p.key);
    ASSERT_NE(it, index().explain.end());
    const orvane::Explain& e = it->second;
    ASSERT_TRUE(e.short_template && !e.short_template->empty());
    ASSERT_TRUE(e.standard && !e.standard->empty());

    // Generic because inputs and outputs are different spec types that share a symbol member. For
    // a symbol A it yields {"A": {"value": 1, "unit": ""}}; the value is arbitrary, since only the
    // names matter here.
    auto symbols = [](auto&& specs) {
      ov::JsonObject obj;
      for (const auto& s : specs) {
        ov::JsonObject v;
        ov::json_object_insert(v, "value", ov::JsonValue::number("1"));
        ov::json_object_insert(v, "unit", ov::JsonValue::string(""));
        ov::json_object_insert(obj, s.symbol, ov::JsonValue::object(std::move(v)));
      }
      return ov::JsonValue::object(std::move(obj));
    };
    // Inputs and outputs go under separate keys, so a symbol used on both sides keeps two entries.
    ov::JsonObject context;
    ov::json_object_insert(context, "inputs", symbols(p.inputs));
    ov::json_object_insert(context, "outputs", symbols(p.outputs));
    const ov::JsonValue data = ov::JsonValue::object(std::move(context));
    EXPECT_TRUE(ov::fill_explanation(*e.short_template, data)) << *e.short_template;
    EXPECT_TRUE(ov::fill_explanation(*e.standard, data)) << *e.standard;
  }
}

// The page data of every capability computes its worked example into a solved result
// with an explanation, as the self-test will.
TEST(ModelIndexData, EveryWorkedExampleComputesFromItsPageData) {
  for (const ov::Procedure& p : model().procedures) {
    SCOPED_TRACE(p.key);
    auto page = orvane::build_capability_page_data(p.key);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->inputs.size(), p.inputs.size());
    // Inputs must keep the procedure's order on the page, not just its symbols.
    for (std::size_t i = 0; i < p.inputs.size(); ++i) EXPECT_EQ(page->inputs[i].symbol, p.inputs[i].symbol);
    orvane::ComputeResult r = orvane::compute_result(la::linear_algebra_registration(), *page);
    EXPECT_TRUE(r.solved) << r.outcome << ": " << r.message;
    // One answer line is expected for each declared output.
    EXPECT_EQ(r.lines.size(), p.outputs.size());
    for (const orvane::AnswerLine& line : r.lines) EXPECT_FALSE(line.meaning.empty()) << line.symbol;
    EXPECT_TRUE(r.explanation);
  }
}

}  // namespace
