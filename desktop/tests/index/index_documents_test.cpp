// The strict readers of the catalog and the index document, on small documents that
// each show one rule.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "orvane/index_documents.hpp"

namespace {

using orvane::CapData;
using orvane::IndexModel;
using orvane::ModelIndex;

// The extra text goes in between the version and the topics, so it has to end with its own comma,
// as in "icon": "x",. The second topic has no capabilities, so readers also meet an empty list.
std::string entry(const std::string& id, const std::string& extra = "") {
  return R"({"id": ")" + id + R"(", "display": "D", "field": "F", "summary": "S", "version": "1.0.3",)" + extra +
         R"( "topics": [{"name": "Vectors", "caps": [["dot_product", "Dot product", "procedure"]]},
                        {"name": "Other", "caps": []}]})";
}

// The catalog text listing the entries, built with append (operator+ on a literal
// and a temporary trips a false -Wrestrict warning of g++ 12).
std::string catalog_of(std::initializer_list<std::string> entries, std::string_view tail = "") {
  std::string text("[");
  for (const std::string& e : entries) {
    // Text longer than the opening bracket means an entry is already there and needs a comma after
    // it.
    if (text.size() > 1) text.append(",");
    text.append(e);
  }
  text.append("]");
  // The tail follows the closing bracket, which lets a test put stray text after a complete
  // document.
  text.append(tail);
  return text;
}

// If the read fails, the fault is shown and an empty list returned, so the size check in the
// calling test stops it before it indexes an entry.
std::vector<IndexModel> catalog_ok(const std::string& text) {
  auto read = orvane::read_catalog(text);
  EXPECT_TRUE(std::holds_alternative<std::vector<IndexModel>>(read))
      << (std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "");
  return std::holds_alternative<std::vector<IndexModel>>(read) ? std::get<std::vector<IndexModel>>(read)
                                                                : std::vector<IndexModel>{};
}

// The counterpart for bad text. If the catalog reads after all, the empty result contains no fault
// description and the caller's search fails as well.
std::string catalog_error(const std::string& text) {
  auto read = orvane::read_catalog(text);
  EXPECT_TRUE(std::holds_alternative<std::string>(read)) << text;
  return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "";
}

TEST(Catalog, ReadsEntriesWithTheirTopicsInStoredOrder) {
  auto models = catalog_ok(catalog_of({entry("linear_algebra")}));
  ASSERT_EQ(models.size(), 1u);
  const IndexModel& m = models[0];
  EXPECT_EQ(m.id, "linear_algebra");
  EXPECT_EQ(m.version, "1.0.3");
  ASSERT_EQ(m.topics.size(), 2u);
  EXPECT_EQ(m.topics[0].name, "Vectors");
  ASSERT_EQ(m.topics[0].caps.size(), 1u);
  EXPECT_EQ(m.topics[0].caps[0].key, "dot_product");
  EXPECT_EQ(m.topics[0].caps[0].title, "Dot product");
  EXPECT_EQ(m.topics[0].caps[0].kind, "procedure");
  // A topic without capabilities is kept, not dropped.
  EXPECT_TRUE(m.topics[1].caps.empty());
}

// Entries are chosen by id alone. A catalog with only other ids gives an empty list and no error,
// and two entries with the same id are both kept.
TEST(Catalog, ModelListKeepsOnlyTheRegisteredModelsEntriesInOrder) {
  const std::string other = R"({"id": "physics", "display": "P", "field": "F", "summary": "S", "version": "2",
      "topics": [{"name": "Motion", "caps": [["speed", "Speed", "formula"]]}]})";
  EXPECT_TRUE(orvane::load_model_list(catalog_of({other}), "linear_algebra").empty());
  auto one = orvane::load_model_list(catalog_of({other, entry("linear_algebra")}), "linear_algebra");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].display, "D");
  auto two = orvane::load_model_list(
      catalog_of({entry("linear_algebra"), other, entry("linear_algebra", R"( "icon": "x",)")}),
      "linear_algebra");
  EXPECT_EQ(two.size(), 2u);
}

// An unknown key is skipped whatever its value, here first an object and then null. A repeated
// known key is an error, as RefusesMalformedEntries shows with "id".
TEST(Catalog, IgnoresKeysAnEntryDoesNotKnowEvenRepeated) {
  auto models = catalog_ok(catalog_of({entry("linear_algebra", R"( "icon": {"a": [1]}, "icon": null,)")}));
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].summary, "S");
}

// A struct may also be a list of its values in field order: id, display, field, summary, version,
// topics. The same holds one level down, where a topic is its name followed by its capabilities.
TEST(Catalog, AcceptsAnEntryGivenPositionally) {
  auto models = catalog_ok(R"([["linear_algebra", "D", "F", "S", "1.0.3", [["T", [["k", "K", "procedure"]]]]]])");
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].version, "1.0.3");
  ASSERT_EQ(models[0].topics.size(), 1u);
  EXPECT_EQ(models[0].topics[0].caps[0].key, "k");
}

TEST(Catalog, RefusesMalformedEntries) {
  struct Case {
    std::string text;
    std::string fault;  // a part of the description
  };
  // Each text breaks one rule. Values are not converted, so the number 1 is no version text. A
  // capability is exactly three texts, so two, four or a number in third place are refused. The
  // last case cuts off the final character, the closing bracket, and leaves the list open.
  const Case cases[] = {
      {R"([{"id": "linear_algebra", "display": "D", "field": "F", "summary": "S", "topics": []}])",
       "missing field \"version\" in struct IndexModel"},
      {catalog_of({entry("linear_algebra", R"( "id": "again",)")}), "duplicate field \"id\" in struct IndexModel"},
      {R"([{"id": "a", "display": "D", "field": "F", "summary": "S", "version": "1", "topics": ["Vectors"]}])",
       "expected struct IndexTopic, found a text"},
      {R"([{"id": "a", "display": "D", "field": "F", "summary": "S", "version": 1, "topics": []}])",
       "expected a text, found a number"},
      {R"([{"id": "a", "display": "D", "field": "F", "summary": "S", "version": "1",
            "topics": [{"name": "T", "caps": [["k", "K"]]}]}])",
       "a capability triple has fewer than 3 elements"},
      {R"([{"id": "a", "display": "D", "field": "F", "summary": "S", "version": "1",
            "topics": [{"name": "T", "caps": [["k", "K", "procedure", "x"]]}]}])",
       "a capability triple has more than 3 elements"},
      {R"([{"id": "a", "display": "D", "field": "F", "summary": "S", "version": "1",
            "topics": [{"name": "T", "caps": [["k", "K", 3]]}]}])",
       "expected a text in a capability triple, found a number"},
      {R"({"id": "a"})", "expected a list of struct IndexModel, found an object"},
      {catalog_of({entry("a")}, " x"), "only blanks may follow the document"},
      {catalog_of({entry("a")}).substr(0, catalog_of({entry("a")}).size() - 1), "',' or ']' was expected"},
  };
  for (const Case& c : cases) {
    // The second call only supplies the message to print if the expected words are not found.
    EXPECT_NE(catalog_error(c.text).find(c.fault), std::string::npos) << c.text << "\n" << catalog_error(c.text);
  }
}

// read_catalog returns a fault as text, but load_model_list has no way to report one and ends the
// program. EXPECT_DEATH runs the call in a child process, so the test program itself survives, and
// matches the pattern against the child's error output.
TEST(CatalogDeathTest, ACatalogThatDoesNotReadStopsTheProgram) {
  const std::string no_version =
      R"([{"id": "linear_algebra", "display": "D", "field": "F", "summary": "S", "topics": []}])";
  EXPECT_DEATH(orvane::load_model_list(no_version, "linear_algebra"),
               "the bundled index is valid: missing field \"version\" in struct IndexModel");
}

// ---- The index document -----------------------------------------------------------------

ModelIndex index_ok(const std::string& text) {
  // Returns an empty index when the read fails. A later at() on its maps then throws, which ends
  // the test after the fault has been shown.
  auto read = orvane::read_model_index(text);
  EXPECT_TRUE(std::holds_alternative<ModelIndex>(read))
      << (std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "");
  return std::holds_alternative<ModelIndex>(read) ? std::get<ModelIndex>(std::move(read)) : ModelIndex{};
}

// Accepts any fault; the tests that use it care only whether the document reads.
bool index_fails(const std::string& text) {
  return std::holds_alternative<std::string>(orvane::read_model_index(text));
}

// The smallest document around the given capabilities: id, display and caps are required, while
// keys such as version and explain may be left out.
std::string with_caps(const std::string& caps) {
  return R"({"id": "linear_algebra", "display": "Linear Algebra", "caps": )" + caps + "}";
}

TEST(ModelIndexReader, ReadsAFullEntry) {
  // The raw string needs its own delimiter because "adj(A)" contains a parenthesis followed by a
  // quote, which would end a plain raw string early. The topics list bare names here, a form the
  // catalog reader refuses, but this reader skips the key.
  ModelIndex index = index_ok(R"j({"id": "linear_algebra", "dist": "d", "display": "Linear Algebra",
      "field": "ignored", "summary": "ignored", "version": "1.0.3", "topics": [{"name": "T", "caps": ["adjugate"]}],
      "caps": {"adjugate": {"name": "Adjugate", "kind": "procedure", "purpose": "p",
          "eq": [["adj(A)", 0], ["ij", 2], [" = C", 0], ["ji", 2]],
          "conditions": ["A is square", "at most 7 x 7"],
          "outputs": [{"symbol": "adjugate", "meaning": "the adjugate matrix adj(A)", "unit": ""}],
          "question": "Find the adjugate of [[1, 2], [3, 4]].",
          "math": ["i", "A"], "cond_math": [null, ["n", "7"]],
          "example": {"A": ["[[1, 2], [3, 4]]", ""]}}},
      "explain": {"adjugate": {"short": "s {in:A}", "standard": "t {out:adjugate}"}}} )j");
  EXPECT_EQ(index.id, "linear_algebra");
  EXPECT_EQ(index.dist, "d");
  EXPECT_EQ(index.version, "1.0.3");
  EXPECT_FALSE(index.read_error);
  const CapData& cap = index.caps.at("adjugate");
  EXPECT_EQ(cap.name, "Adjugate");
  ASSERT_EQ(cap.eq.size(), 4u);
  EXPECT_EQ(cap.eq[1].text, "ij");
  EXPECT_EQ(cap.eq[1].style, 2);
  ASSERT_EQ(cap.conditions.size(), 2u);
  // Conditions are kept as JSON values, so the text has to be asked for.
  EXPECT_EQ(cap.conditions[1].as_string(), "at most 7 x 7");
  ASSERT_EQ(cap.outputs.size(), 1u);
  EXPECT_EQ(cap.outputs[0].meaning, "the adjugate matrix adj(A)");
  ASSERT_TRUE(cap.math);
  // Trees are kept as parsed values and written back without blanks, so the expected text is
  // compact.
  EXPECT_EQ(ov::write_json(*cap.math), R"(["i","A"])");
  ASSERT_EQ(cap.cond_math.size(), 2u);
  // A null keeps its place in the list, so each tree stays at the index of its condition: the
  // first condition has none, the second has the "7".
  EXPECT_FALSE(cap.cond_math[0]);
  EXPECT_EQ(ov::write_json(*cap.cond_math[1]), R"(["n","7"])");
  // An example input is a pair of value and unit; the unit may be an empty text but not left out.
  EXPECT_EQ(cap.example.at("A").value, "[[1, 2], [3, 4]]");
  EXPECT_EQ(cap.example.at("A").unit, "");
  EXPECT_EQ(index.explain.at("adjugate").short_template, "s {in:A}");
  EXPECT_EQ(index.explain.at("adjugate").standard, "t {out:adjugate}");
}

// "k" leaves the optional keys out and "m" sets two of them to null. Both must give the same
// result, so one loop checks them alike.
TEST(ModelIndexReader, ACapabilityWithOnlyANameTakesTheDefaults) {
  ModelIndex index = index_ok(with_caps(R"({"k": {"name": "N"}, "m": {"name": "M", "math": null, "target": null}})"));
  EXPECT_TRUE(index.explain.empty());
  EXPECT_EQ(index.dist, "");
  for (const char* key : {"k", "m"}) {
    const CapData& cap = index.caps.at(key);
    EXPECT_EQ(cap.kind, "");
    EXPECT_TRUE(cap.eq.empty());
    EXPECT_TRUE(cap.outputs.empty());
    EXPECT_TRUE(cap.example.empty());
    EXPECT_FALSE(cap.math);
    EXPECT_FALSE(cap.target);
  }
}

// Capability keys are map keys, where the last one wins. A repeated field inside one capability,
// such as "name", refuses the whole document instead.
TEST(ModelIndexReader, ALaterCapabilityWithTheSameKeyReplacesTheEarlier) {
  ModelIndex index = index_ok(with_caps(R"({"k": {"name": "first"}, "k": {"name": "second"}})"));
  ASSERT_EQ(index.caps.size(), 1u);
  EXPECT_EQ(index.caps.at("k").name, "second");
}

TEST(ModelIndexReader, EquationRunStyles) {
  struct Case {
    const char* run;
    bool reads;
  };
  const Case cases[] = {
      {R"(["T", 1])", true},     {R"(["T", 0])", true},     {R"(["T", 255])", true},
      {R"(["T", 1.0])", false},  {R"(["T", 1.5])", false},  {R"(["T", -1])", false},
      {R"(["T", 256])", false},  {R"(["T", 1e0])", false},  {R"(["T", "1"])", false},
      {R"(["T"])", false},       {R"(["T", 1, 2])", false}, {R"([1, 1])", false},
  };
  for (const Case& c : cases) {
    std::string text = with_caps(std::string(R"({"k": {"name": "N", "eq": [)") + c.run + "]}}");
    EXPECT_EQ(!index_fails(text), c.reads) << c.run;
  }
  // Checks that the style also arrives unchanged, not merely that the run reads.
  EXPECT_EQ(index_ok(with_caps(R"({"k": {"name": "N", "eq": [["T", 1]]}})")).caps.at("k").eq[0].style, 1);
}

// A missing template and a null one both read as no value, and one null does not affect the other
// template beside it.
TEST(ModelIndexReader, ExplanationTemplatesMayBeAbsentOrNull) {
  ModelIndex index = index_ok(R"({"id": "a", "display": "A", "caps": {},
      "explain": {"e": {}, "s": {"short": null, "standard": "x"}}})");
  EXPECT_FALSE(index.explain.at("e").short_template);
  EXPECT_FALSE(index.explain.at("e").standard);
  EXPECT_FALSE(index.explain.at("s").short_template);
  EXPECT_EQ(index.explain.at("s").standard, "x");
}

// One fault at any depth refuses the document, with no partial result. The cases cover a repeated,
// missing or wrongly typed field, an example pair of the wrong length, broken JSON, stray text
// after the end and an empty text.
TEST(ModelIndexReader, DocumentsThatFailWhole) {
  const std::string cases[] = {
      with_caps(R"({"k": {"name": "N", "name": "again"}})"),
      with_caps(R"({"k": {"kind": "procedure"}})"),
      with_caps(R"({"k": {"name": 3}})"),
      with_caps(R"({"k": {"name": "N", "outputs": {}}})"),
      with_caps(R"({"k": {"name": "N", "example": {"A": ["1"]}}})"),
      with_caps(R"({"k": {"name": "N", "example": {"A": ["1", "", ""]}}})"),
      with_caps(R"({"k": {"name": "N", "target": 1}})"),
      with_caps(R"({"k": {"name": "N", "math": [1,}})"),
      R"({"id": "a", "display": "A"})",
      R"({"display": "A", "caps": {}})",
      R"({"id": "a", "display": "A", "caps": {}} x)",
      R"({"id": "a", "display": "A", "caps": {}, "explain": {"k": {"short": 1}}})",
      "",
  };
  for (const std::string& text : cases) EXPECT_TRUE(index_fails(text)) << text;
  // Blanks after the document are the one thing allowed there: space, newline, tab and carriage
  // return.
  EXPECT_FALSE(index_fails(std::string(R"({"id": "a", "display": "A", "caps": {}})") + " \n\t\r "));
}

// model_index_from_text turns a fault into an empty index that carries the reason, so its caller
// gets an index either way. read_error tells such an index from a valid one that simply has no
// capabilities, as the last check shows.
TEST(ModelIndexReader, AnUnreadableIndexIsEmptyAndSaysWhy) {
  ModelIndex index = orvane::model_index_from_text(with_caps(R"({"k": {"name": "N", "name": "N"}})"));
  EXPECT_TRUE(index.caps.empty());
  EXPECT_TRUE(index.explain.empty());
  EXPECT_EQ(index.id, "");
  ASSERT_TRUE(index.read_error);
  EXPECT_NE(index.read_error->find("duplicate field \"name\" in struct CapData"), std::string::npos) << *index.read_error;
  EXPECT_FALSE(orvane::model_index_from_text(with_caps("{}")).read_error);
}

TEST(ModelIndexReader, OnlyTheRegisteredModelHasAnIndex) {
  EXPECT_EQ(orvane::model_index("physics"), nullptr);
  EXPECT_EQ(orvane::model_index(""), nullptr);
  const ModelIndex* index = orvane::model_index("linear_algebra");
  ASSERT_NE(index, nullptr);
  // Compares addresses, not contents: both calls return the same object, so a pointer from one
  // call stays good after the next.
  EXPECT_EQ(index, orvane::model_index("linear_algebra"));
}

}  // namespace
