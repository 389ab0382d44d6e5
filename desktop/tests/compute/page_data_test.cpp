// Page data of a capability: the rows come from the model's declaration, their values
// from the index document's worked example.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <variant>

#include "la/registration.hpp"
#include "orvane/page_data.hpp"
#include "page_fixture_model.hpp"

namespace {

using orvane::CapabilityPageData;
using orvane::FormInput;

// Page data is put together from two sources: the model decides which input rows exist and in what
// order, while the index supplies example values, their units and the target of a formula. The
// first tests pass only a key to build_capability_page_data; the later ones hand build_page_data a
// fixture model and an index parsed from inline JSON, so that unusual declarations and absent
// index data can be tried. A key the model lacks gives an empty result, so tests that read a page
// assert it before dereferencing.
TEST(PageData, AdjugateHasOneMatrixRowWithTheWorkedExample) {
  auto page = orvane::build_capability_page_data("adjugate");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->key, "adjugate");
  EXPECT_EQ(page->model, "linear_algebra");
  EXPECT_FALSE(page->target);
  EXPECT_FALSE(page->example_target);
  EXPECT_FALSE(page->target_choice);
  ASSERT_EQ(page->inputs.size(), 1u);
  const FormInput& a = page->inputs[0];
  EXPECT_EQ(a.symbol, "A");
  EXPECT_EQ(a.type, "matrix");
  EXPECT_EQ(a.value, "[[1, 2], [3, 4]]");
  EXPECT_EQ(a.example_value, "[[1, 2], [3, 4]]");
  EXPECT_EQ(a.kind_unit, "1");
  EXPECT_EQ(a.unit, "1");
  EXPECT_EQ(a.example_unit, "1");
  EXPECT_TRUE(a.required);
  EXPECT_TRUE(a.choices.empty());
}

TEST(PageData, RowsFollowTheModelsInputOrder) {
  auto page = orvane::build_capability_page_data("solve_linear_system");
  ASSERT_TRUE(page);
  // An ASSERT ends the test here on a wrong count, so the indexing below cannot run past the end
  // of the rows.
  ASSERT_EQ(page->inputs.size(), 2u);
  EXPECT_EQ(page->inputs[0].symbol, "A");
  EXPECT_EQ(page->inputs[0].value, "[[2, 1], [1, 3]]");
  EXPECT_EQ(page->inputs[1].symbol, "b");
  EXPECT_EQ(page->inputs[1].value, "3, 5");
}

TEST(PageData, AKeyTheModelDoesNotHaveGivesNone) {
  // Keys match exactly: a capital letter, a trailing space or an empty key finds nothing.
  for (const char* key : {"", "Adjugate", "adjugate ", "no_such_capability"}) {
    EXPECT_FALSE(orvane::build_capability_page_data(key)) << key;
  }
}

// ---- A fixture model with units, a formula and odd declarations ----------------------------

using orvane::testing::fixture_model;

// The caps text is spliced in unescaped, so it must itself be valid JSON, such as {} or {"weigh":
// {...}}.
orvane::ModelIndex fixture_index(const std::string& caps) {
  orvane::ModelIndex index = orvane::model_index_from_text(R"({"id": "page_fixture", "display": "P", "caps": )" + caps + "}");
  // EXPECT is used because ASSERT needs a function returning void; the message, and so the
  // dereference, is evaluated only when an error is set.
  EXPECT_FALSE(index.read_error) << *index.read_error;
  return index;
}

TEST(PageData, ProcedureRowsTakeKindUnitsTypesChoicesAndExampleUnits) {
  // The example lists mode before load and adds "other", yet the page has just load, count and
  // mode, in that order: the example neither orders nor adds rows.
  orvane::ModelIndex index = fixture_index(
      R"({"weigh": {"name": "Weigh", "example": {"mode": ["fast", ""], "load": ["3", "g"], "other": ["1", ""]}}})");
  auto page = orvane::build_page_data(fixture_model(), &index, "page_fixture", "weigh");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->inputs.size(), 3u);
  const FormInput& load = page->inputs[0];
  EXPECT_EQ(load.symbol, "load");
  EXPECT_EQ(load.kind_unit, "kg");
  EXPECT_EQ(load.value, "3");
  // The example's unit replaces the kind's kg, and the value stays 3 with no conversion.
  EXPECT_EQ(load.unit, "g");
  EXPECT_EQ(load.example_unit, "g");
  EXPECT_EQ(load.type, "number");  // declared without a type
  const FormInput& count = page->inputs[1];
  // The example has no entry for count, so its row stays but starts empty.
  EXPECT_EQ(count.value, "");
  EXPECT_EQ(count.unit, "1");
  EXPECT_EQ(count.type, "integer");
  EXPECT_FALSE(count.required);
  const FormInput& mode = page->inputs[2];
  EXPECT_EQ(mode.kind_unit, "");  // a kind the model does not define
  EXPECT_EQ(mode.unit, "");
  EXPECT_EQ(mode.value, "fast");
  EXPECT_EQ(mode.meaning, "");
  // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(mode.choices, (std::vector<std::string>{"fast", "exact"}));
  EXPECT_EQ(page->model, "page_fixture");
}

TEST(PageData, WithoutIndexDataEveryRowStartsEmpty) {
  // Unparsable text still yields an index object, which must behave like the null pointer beside
  // it.
  orvane::ModelIndex unread = orvane::model_index_from_text("not an index");
  const orvane::ModelIndex* indexes[] = {nullptr, &unread};
  for (const orvane::ModelIndex* index : indexes) {
    auto page = orvane::build_page_data(fixture_model(), index, "page_fixture", "weigh");
    ASSERT_TRUE(page);
    for (const FormInput& row : page->inputs) {
      EXPECT_EQ(row.value, "");
      EXPECT_EQ(row.example_value, "");
      EXPECT_EQ(row.unit, row.kind_unit);
    }
  }
}

TEST(PageData, FormulaPageTakesItsTargetFromTheIndexOnlyWhenItNamesASymbol) {
  struct Case {
    const char* caps;
    const char* target;
  };
  // Only "m" is among the formula's symbols E, m and v; an unknown "x", an absent target and an
  // absent entry each fall back to E.
  const Case cases[] = {
      {R"({"kinetic_energy": {"name": "K", "target": "m"}})", "m"},
      {R"({"kinetic_energy": {"name": "K", "target": "x"}})", "E"},
      {R"({"kinetic_energy": {"name": "K"}})", "E"},
      {R"({})", "E"},
  };
  for (const Case& c : cases) {
    orvane::ModelIndex index = fixture_index(c.caps);
    auto page = orvane::build_page_data(fixture_model(), &index, "page_fixture", "kinetic_energy");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->target, c.target) << c.caps;
    EXPECT_EQ(page->example_target, c.target) << c.caps;
    EXPECT_TRUE(page->target_choice);
  }
}

TEST(PageData, FormulaRowsAreNumbersRequiredUnlessDefaulted) {
  orvane::ModelIndex index = fixture_index(R"({"kinetic_energy": {"name": "K", "example": {"m": ["2", ""], "v": ["3", "km/h"]}}})");
  auto page = orvane::build_page_data(fixture_model(), &index, "page_fixture", "kinetic_energy");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->inputs.size(), 3u);
  const FormInput& e = page->inputs[0];
  EXPECT_EQ(e.symbol, "E");
  EXPECT_EQ(e.meaning, "kinetic energy");  // no description: the kind's name, spaced
  EXPECT_EQ(e.kind_unit, "J");
  EXPECT_EQ(e.unit, "J");
  EXPECT_TRUE(e.required);
  const FormInput& m = page->inputs[1];
  EXPECT_EQ(m.meaning, "mass of the body");
  EXPECT_EQ(m.value, "2");
  // An empty unit in the example counts as none given, so the kind's kg is used, whereas km/h
  // below is kept.
  EXPECT_EQ(m.unit, "kg");
  EXPECT_TRUE(m.required);
  const FormInput& v = page->inputs[2];
  EXPECT_EQ(v.unit, "km/h");
  EXPECT_EQ(v.type, "number");
  EXPECT_FALSE(v.required);
}

}  // namespace
