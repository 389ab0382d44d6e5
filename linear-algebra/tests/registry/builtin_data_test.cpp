/*
 * Checks how pack_documents turns a model file and a list of capability sources into model, index
 * and catalog documents, or into a message when the data disagree. The tests start from the shared
 * model_file and fixture texts, alter pieces of them by plain text replacement, pack the result,
 * and read it back through ov::read_model or the JSON parser. Success and refusal arrive in one
 * variant, so a test settles which alternative it holds before reading it. The last test packs
 * nothing and compares the built-in documents with one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "la/builtin_data.hpp"
#include "la_test_files.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace la {
namespace {

using namespace la::test;

// A parse failure is recorded without stopping the test, since a fatal ASSERT cannot be used in a
// function that returns a value. The caller then gets a default JsonValue, and the message shows
// at most the first 200 characters of the text.
ov::JsonValue parse(const std::string& text) {
  auto parsed = ov::parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(parsed)) << text.substr(0, 200);
  return std::holds_alternative<ov::JsonValue>(parsed) ? std::move(std::get<ov::JsonValue>(parsed)) : ov::JsonValue();
}

// Edits only the first occurrence of `from`, in a copy of the text. A pattern that is absent fails
// the test and leaves the text unchanged, so a case cannot silently run on unedited data once the
// fixture's wording has moved.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(BuiltinDocuments, PackWithoutCapabilitiesGivesReadableEmptyDocuments) {
  auto packed = pack_documents(model_file(), {});
  // The streamed std::get<std::string> is evaluated only when the assertion fails, when the
  // variant holds the message; on success it would throw.
  ASSERT_TRUE(std::holds_alternative<PackedDocuments>(packed)) << std::get<std::string>(packed);
  const auto& docs = std::get<PackedDocuments>(packed);
  auto model = ov::read_model(docs.model);
  ASSERT_TRUE(std::holds_alternative<ov::Model>(model)) << std::get<std::string>(model);
  EXPECT_EQ(std::get<ov::Model>(model).id, "linear_algebra");
  EXPECT_EQ(std::get<ov::Model>(model).distribution, "linear-algebra-orvane");
  EXPECT_TRUE(std::get<ov::Model>(model).procedures.empty());
  ov::JsonValue catalog = parse(docs.catalog);
  ASSERT_TRUE(catalog.is_array());
  ASSERT_EQ(catalog.as_array().size(), 1u);
  EXPECT_EQ(catalog.as_array()[0].find("display")->as_string(), "Linear Algebra");
  // The model file does list vector_norm under a topic, yet with no capability packed the topic is
  // left out of the catalog instead of appearing empty.
  EXPECT_TRUE(catalog.as_array()[0].find("topics")->as_array().empty());
}

TEST(BuiltinDocuments, FixtureCapabilityReachesAllThreeDocuments) {
  const PackSource caps[] = {fixture()};
  auto packed = pack_documents(model_file(), caps);
  ASSERT_TRUE(std::holds_alternative<PackedDocuments>(packed)) << std::get<std::string>(packed);
  const auto& docs = std::get<PackedDocuments>(packed);
  EXPECT_EQ(docs.capability_count, 1u);

  auto read = ov::read_model(docs.model);
  ASSERT_TRUE(std::holds_alternative<ov::Model>(read)) << std::get<std::string>(read);
  const ov::Model& model = std::get<ov::Model>(read);
  ASSERT_EQ(model.procedures.size(), 1u);
  EXPECT_EQ(model.procedures[0].key, "vector_norm");
  EXPECT_TRUE(model.procedures[0].native);
  ASSERT_EQ(model.procedures[0].inputs.size(), 1u);
  EXPECT_EQ(model.procedures[0].inputs[0].max_length, 12u);
  // The first form is the solved question and carries the re-worded check; later tests rely on
  // this position when they read forms.at(0).
  ASSERT_EQ(model.forms.size(), 2u);
  EXPECT_EQ(model.forms[0].find("checks")->as_array().size(), 1u);

  ov::JsonValue index = parse(docs.index);
  const ov::JsonValue* cap = index.find("caps")->find("vector_norm");
  ASSERT_NE(cap, nullptr);
  EXPECT_EQ(cap->find("name")->as_string(), "Euclidean norm of a vector");
  EXPECT_TRUE(cap->find("math")->is_array());
  // The list runs parallel to the conditions. The fixture's single entry is null, for a condition
  // without a formula, and it still has to be there: an empty list is refused in the next test.
  EXPECT_EQ(cap->find("cond_math")->as_array().size(), 1u);
  EXPECT_NE(index.find("explain")->find("vector_norm")->find("short"), nullptr);
  ASSERT_EQ(index.find("topics")->as_array().size(), 1u);
  // Number texts pass through unchanged: a rewritten 0.17 would move the formula's spacing.
  EXPECT_NE(docs.index.find("[\"s\",0.17]"), std::string::npos);
  EXPECT_NE(docs.index.find("‖"), std::string::npos);

  ov::JsonValue catalog = parse(docs.catalog);
  const ov::JsonValue& topic = catalog.as_array()[0].find("topics")->as_array().at(0);
  EXPECT_EQ(topic.find("name")->as_string(), "Vectors");
  // A catalog entry is positional: key, display name, kind.
  const ov::JsonArray& triple = topic.find("caps")->as_array().at(0).as_array();
  ASSERT_EQ(triple.size(), 3u);
  EXPECT_EQ(triple[0].as_string(), "vector_norm");
  EXPECT_EQ(triple[1].as_string(), "Euclidean norm of a vector");
  EXPECT_EQ(triple[2].as_string(), "procedure");
}

TEST(BuiltinDocuments, InconsistentDataIsRefusedWithItsFile) {
  // A row makes one edit to the fixture and gives a fragment of the refusal it must cause.
  // Renaming the display output norm to length, for example, leaves the declared output norm
  // without an entry, so the message asks for norm.
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"\"topic\": \"Vectors\"", "\"topic\": \"Matrices\"", "differs from the model file's Vectors"},
      {"{\"symbol\": \"norm\", \"meaning\"", "{\"symbol\": \"length\", \"meaning\"", "display outputs must list norm"},
      {"{out:norm}", "{out:length}", "cannot be filled: {out:length}"},
      {"{in:v}", "{unit:v}", "cannot be filled: {unit:v}"},
      {"\"cond_math\": [null]", "\"cond_math\": []", "one entry per condition"},
      {"\"example\": {\"v\": [\"[3, 4]\", \"\"]}", "\"example\": {}", "worked example must give each input"},
      {"\"inputs\": {\"v\": \"[3, 4]\"}", "\"inputs\": {}", "does not give every input"},
      {"\"native\": true", "\"native\": false", "\"native\": true"},
      {"\"name\": \"Euclidean norm of a vector\",\n    \"kind\"", "\"name\": \"Norm\",\n    \"kind\"",
       "display name differs"},
      {"\"outcome\": \"INVALID_INPUT\"", "\"outcome\": \"REFUSED\"", "must be SOLVED or INVALID_INPUT"},
      {"\"explain\": {", "\"explain\": {,", "pack/vector_norm.json: "},
      {"[\"q\", [\"i\", \"x\"]]", "[\"^\", [\"i\", \"x\"]]", "the main formula: unknown node ^ with 1 arguments"},
      {"[\"s\", 0.17]", "[\"s\", \"0.17\"]", "the main formula: s: em"},
      {"\"cond_math\": [null]", "\"cond_math\": [[\"g\", 7]]", "a condition's formula: g: row"},
      {"[\"1\", 2]", "[\"1\", 2.0]", "an equation run must be [text, style 0 to 255]: [\"1\",2.0]"},
      {"\"purpose\":", "\"purpse\":", "unknown key \"purpse\""},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each row keeps the edits from piling up, so the refusal comes from this
    // row's edit alone.
    PackSource src = fixture();
    src.text = replaced(src.text, c.from, c.to);
    const PackSource caps[] = {src};
    auto packed = pack_documents(model_file(), caps);
    ASSERT_TRUE(std::holds_alternative<std::string>(packed)) << c.to;
    EXPECT_NE(std::get<std::string>(packed).find(c.message), std::string::npos) << std::get<std::string>(packed);
    // rfind with position 0 can match only at the start, so this requires the message to begin
    // with the source's name.
    EXPECT_EQ(std::get<std::string>(packed).rfind("pack/vector_norm.json: ", 0), 0u) << std::get<std::string>(packed);
  }
}

// A documented number input is stored as a number, as the question reader needs it to
// find the number's slot; every other input is the text a user would type.
TEST(BuiltinDocuments, FormInputsAreNumbersForNumberInputsAndTextsOtherwise) {
  // Must match the fixture character for character. It spans the length limits too, so swapping in
  // a number type removes them along with the vector type.
  constexpr const char* kVector = "\"type\": \"vector\", \"min_length\": 1, \"max_length\": 12";
  struct Case {
    const char* type;
    // Raw JSON, quotes included: 5 is a number and "5" in quotes is a text. 1e999 is well-formed
    // JSON but exceeds the largest double, about 1.8e308, so it is refused as not finite.
    const char* form_value;
    const char* check_value;
    const char* message;  // empty: the fixture packs
  } cases[] = {
      {"\"type\": \"number\"", "5.0", "10.0", ""},
      {"\"type\": \"integer\"", "5", "-2.0", ""},
      {"\"type\": \"number\"", "\"5\"", "10.0", "a solved form: the number input v must be a finite number"},
      {"\"type\": \"integer\"", "5", "\"6\"", "a re-worded check: the number input v must be a finite number"},
      {"\"type\": \"number\"", "1e999", "10.0", "the number input v must be a finite number"},
      {"\"type\": \"number\"", "true", "10.0", "the number input v must be a finite number"},
      {kVector, "5.0", "\"[6, 8]\"", "a solved form: the input v must be a literal text"},
      {kVector, "\"[3, 4]\"", "[6, 8]", "a re-worded check: the input v must be a literal text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.form_value + " " + c.check_value);
    PackSource src = fixture();
    src.text = replaced(src.text, kVector, c.type);
    // This edit reaches the solved form, the next one its re-worded check, told apart by the
    // values [3, 4] and [6, 8]. Rows that vary one and keep the other valid show which place the
    // message names.
    src.text = replaced(src.text, "\"inputs\": {\"v\": \"[3, 4]\"}", std::string("\"inputs\": {\"v\": ") + c.form_value + "}");
    src.text = replaced(src.text, "{\"inputs\": {\"v\": \"[6, 8]\"}", std::string("{\"inputs\": {\"v\": ") + c.check_value + "}");
    const PackSource caps[] = {src};
    auto packed = pack_documents(model_file(), caps);
    if (*c.message != '\0') {
      ASSERT_TRUE(std::holds_alternative<std::string>(packed));
      EXPECT_NE(std::get<std::string>(packed).find(c.message), std::string::npos) << std::get<std::string>(packed);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PackedDocuments>(packed)) << std::get<std::string>(packed);
    auto read = ov::read_model(std::get<PackedDocuments>(packed).model);
    ASSERT_TRUE(std::holds_alternative<ov::Model>(read));
    const ov::JsonValue& v = *std::get<ov::Model>(read).forms.at(0).find("inputs")->find("v");
    ASSERT_TRUE(v.is_number());
    EXPECT_EQ(v.number_text(), c.form_value);  // stored as written: 5.0 stays 5.0
  }
}

TEST(BuiltinDocuments, CapabilityMustBeListedOnceAndNamedAfterItsKey) {
  PackSource renamed = fixture();
  // The key inside the text is still vector_norm, so only the file name disagrees.
  renamed.name = "pack/norm.json";
  const PackSource one[] = {renamed};
  auto packed = pack_documents(model_file(), one);
  ASSERT_TRUE(std::holds_alternative<std::string>(packed));
  EXPECT_NE(std::get<std::string>(packed).find("named after its key"), std::string::npos);

  const PackSource twice[] = {fixture(), fixture()};
  packed = pack_documents(model_file(), twice);
  ASSERT_TRUE(std::holds_alternative<std::string>(packed));
  EXPECT_NE(std::get<std::string>(packed).find("two data files"), std::string::npos);

  PackSource model = model_file();
  // The comma and space go with the key so that the topic list stays valid JSON; otherwise the
  // refusal would be about syntax, not the missing listing.
  model.text = replaced(model.text, "\"vector_norm\", ", "");
  const PackSource caps[] = {fixture()};
  packed = pack_documents(model, caps);
  ASSERT_TRUE(std::holds_alternative<std::string>(packed));
  EXPECT_NE(std::get<std::string>(packed).find("not listed under any topic"), std::string::npos);
}

// The documents stored in the program are the ones the data files give.
TEST(BuiltinDocuments, StoredDocumentsReadAndAgree) {
  auto model = ov::read_model(builtin_model_document());
  ASSERT_TRUE(std::holds_alternative<ov::Model>(model)) << std::get<std::string>(model);
  EXPECT_EQ(std::get<ov::Model>(model).procedures.size(), builtin_capability_count());
  ov::JsonValue index = parse(std::string(builtin_index_document()));
  EXPECT_EQ(index.find("caps")->as_object().size(), builtin_capability_count());
  EXPECT_EQ(index.find("explain")->as_object().size(), builtin_capability_count());
  ov::JsonValue catalog = parse(std::string(builtin_catalog_document()));
  // Summed over the topics, so a capability left out of the catalog or listed under a second topic
  // moves the total away from the count.
  std::size_t listed = 0;
  for (const ov::JsonValue& topic : catalog.as_array().at(0).find("topics")->as_array()) {
    listed += topic.find("caps")->as_array().size();
  }
  EXPECT_EQ(listed, builtin_capability_count());
}

}  // namespace
}  // namespace la
