// The reader index and capability search over the built-in model of 89 capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "ov/json.hpp"
#include "ov/reader_index.hpp"

namespace la {
namespace model_search_test {

// The pointer from the index lookup is dereferenced unchecked, so the tests below rely on the
// built-in model having an index.
const ov::ReaderIndex& model_index() { return *ov::get_reader_index(linear_algebra_model()); }

// Reads the search's JSON text back into an array. Text that does not parse, or parses to
// something else, gives an empty array, so a test asserts that the list is not empty before it
// takes element 0.
ov::JsonArray hits(std::string_view query, std::size_t limit = 60) {
  auto parsed = ov::parse_json_text(ov::search_capabilities(linear_algebra_model(), query, limit));
  auto* value = std::get_if<ov::JsonValue>(&parsed);
  return value != nullptr && value->is_array() ? value->as_array() : ov::JsonArray{};
}

// A missing key records a failure and returns 0.0, which lets the calling test run on instead of
// stopping.
double score_of(const ov::JsonArray& list, std::string_view key) {
  for (const ov::JsonValue& h : list)
    if (h.find("key")->as_string() == key) return std::stod(h.find("score")->number_text());
  ADD_FAILURE() << "no hit " << key;
  return 0.0;
}

TEST(ModelSearch, WordWeightsOverTheWholeModel) {
  const ov::ReaderIndex& index = model_index();
  ASSERT_EQ(index.capabilities.size(), 89u);
  // Document frequency counted here from the fields, independently of the build.
  std::map<std::string, unsigned> df;
  for (const ov::CapabilityEntry& c : index.capabilities) {
    // The set drops repeats, so a word found in several fields of one capability still adds 1 to
    // its count.
    std::set<std::string> words;
    for (const ov::FieldWords& f : c.fields) words.insert(f.words.begin(), f.words.end());
    for (const std::string& w : words) ++df[w];
  }
  // The weights follow ln(1 + 89 / count): a word in all 89 capabilities gets ln 2 = 0.693, one in
  // 10 gets ln 9.9 = 2.2925, one in 2 gets ln 45.5 = 3.8177 and one in a single capability gets ln
  // 90 = 4.4998. A change in the number of capabilities moves all but the first.
  const std::map<unsigned, float> expected = {{89, 0.6931472f}, {10, 2.2925348f}, {2, 3.8177123f}, {1, 4.4998097f}};
  std::set<unsigned> seen;
  for (const auto& [word, count] : df) {
    auto it = expected.find(count);
    // Counts outside the table are skipped; the check after the loop makes sure that counts 1 and
    // 2 did occur.
    if (it == expected.end()) continue;
    EXPECT_EQ(index.word_weights.at(word), it->second) << word;
    seen.insert(count);
  }
  EXPECT_TRUE(seen.contains(1) && seen.contains(2));
  EXPECT_EQ(index.vocabulary.size(), df.size());
}

TEST(ModelSearch, TitlesSignaturesAndTemplates) {
  const ov::ReaderIndex& index = model_index();
  for (std::size_t i = 0; i < index.capabilities.size(); ++i)
    if (index.capabilities[i].key == "unit_vector") {
      // Titles run parallel to the capabilities, so one position serves both lists. The expected
      // words are in alphabetical order.
      EXPECT_EQ(index.titles[i].words, (std::vector<std::string>{"direction", "unit", "vector"}));
    }
  const ov::InputSignature sig = {{"matrix", "number"}, {"vector", "number"}};
  const auto& listed = index.signatures.at(sig);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "solve_linear_system"), listed.end());
  ov::InputSignature full = sig;
  // The extra pair makes a different key, which must have an entry of its own beside the plain
  // signature.
  full.emplace_back("*", "all");
  EXPECT_FALSE(index.signatures.at(full).empty());
  EXPECT_EQ(index.templates.size(), linear_algebra_model().forms.size());
}

TEST(ModelSearch, RanksTheCapabilityAsked) {
  const struct {
    const char* query;
    const char* first;
  } cases[] = {
      {"Solve linear system", "solve_linear_system"},
      {"ajdugate", "adjugate"},
      {"adjugate", "adjugate"},
      {"unit vector", "unit_vector"},
  };
  for (const auto& c : cases) {
    const ov::JsonArray list = hits(c.query);
    ASSERT_FALSE(list.empty()) << c.query;
    EXPECT_EQ(list[0].find("key")->as_string(), c.first) << c.query;
  }
  // The key spelled out earns 10; the name "Solve a square linear system Ax = b" does not
  // contain the query, so no name bonus comes on top.
  const double spelled = score_of(hits("Solve linear system"), "solve_linear_system");
  // The same three words in another order lose the spelled-out key, so the difference of the two
  // scores isolates that bonus.
  const double reordered = score_of(hits("linear system solve"), "solve_linear_system");
  EXPECT_NEAR(spelled - reordered, 10.0, 2e-3);
  EXPECT_EQ(hits("", 60).size(), 0u);
  EXPECT_EQ(hits("the ", 60).size(), 0u);
  EXPECT_EQ(hits("matrix", 6).size(), 6u);
}

TEST(ModelSearch, ShortPrefixesExpandWithoutEdits) {
  const ov::ReaderIndex& index = model_index();
  for (bool partial : {false, true}) {
    const auto list = ov::expand_query_word(index.vocabulary, "eig", partial);
    ASSERT_FALSE(list.empty());
    for (const ov::WordExpansion& x : list) {
      // Searching backwards from position 0 can match only at the start, so this tests for the
      // prefix.
      EXPECT_EQ(x.word.rfind("eig", 0), 0u) << x.word;
      EXPECT_TRUE(x.weight == 1.0f || x.weight == (partial ? 0.85f : 0.7f)) << x.word;
    }
  }
  // One letter is missing here, so the word is no prefix of "matrix" and must be found by
  // correction, at a weight below both prefix weights.
  const auto typo = ov::expand_query_word(index.vocabulary, "matrx", false);
  ASSERT_FALSE(typo.empty());
  EXPECT_EQ(typo[0].word, "matrix");
  EXPECT_EQ(typo[0].weight, 0.65f);
}

}  // namespace model_search_test
}  // namespace la
