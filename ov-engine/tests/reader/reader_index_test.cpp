// The reader index of small models: field words, word weights, vocabulary, titles,
// templates, symbols and input signatures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ov/reader_index.hpp"
#include "ov/string_lists.hpp"
#include "support/index_fixture.hpp"

namespace ov {
namespace {

using Pairs = InputSignature;

// The index must have at least one capability and must outlive the returned reference. An unknown
// key records a failure and falls back to the first entry, so the caller still gets a valid
// reference and the test runs on.
const CapabilityEntry& entry(const ReaderIndex& index, std::string_view key) {
  for (const CapabilityEntry& c : index.capabilities)
    if (c.key == key) return c;
  ADD_FAILURE() << "no entry " << key;
  return index.capabilities.front();
}

// An unordered_set has no fixed iteration order, so the words are copied and sorted before a test
// compares them with a list.
std::vector<std::string> sorted(const std::unordered_set<std::string>& words) {
  std::vector<std::string> out(words.begin(), words.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The expected weights follow ln(1 + 89 / n), where n is the number of capabilities that hold the
// word. For n = 89 this is ln 2 = 0.693, for n = 10 ln 9.9 = 2.293, for n = 2 ln 45.5 = 3.818 and
// for n = 1 ln 90 = 4.500.
TEST(ReaderIndex, WordWeightsFollowDocumentFrequencyOver89Capabilities) {
  Model m;
  test::pad_model(m, 89);
  for (std::size_t k = 0; k < 89; ++k) {
    auto& kw = m.procedures[k].keywords;
    kw.push_back("common");
    if (k < 10) kw.push_back("tenfold");
    if (k < 2) kw.push_back("pair");
    // The repeated word must count once for its capability; counted twice, it would get the weight
    // of "pair", 3.818, instead of 4.500.
    if (k == 0) kw.push_back("lonely lonely");
  }
  m.procedures[0].method = "pair common";  // a word in several fields of one capability counts once
  const ReaderIndex index = build_reader_index(m);
  ASSERT_EQ(index.capabilities.size(), 89u);
  // The floats are compared exactly, so a change in the precision or the order of the weight
  // calculation can fail here even when the formula is the same.
  const std::pair<const char*, float> expected[] = {
      {"common", 0.6931472f}, {"tenfold", 2.2925348f}, {"pair", 3.8177123f}, {"lonely", 4.4998097f}};
  for (auto [word, weight] : expected) {
    // The assertion comes first because at() throws for a word that is not there.
    ASSERT_TRUE(index.word_weights.contains(word)) << word;
    EXPECT_EQ(index.word_weights.at(word), weight) << word;
  }
  EXPECT_TRUE(std::is_sorted(index.vocabulary.begin(), index.vocabulary.end()));
  EXPECT_EQ(index.vocabulary.size(), index.word_weights.size());
}

TEST(ReaderIndex, ProcedureAndFormulaEntries) {
  const Model m = test::index_fixture_model();
  const ReaderIndex index = build_reader_index(m);
  // The size is asserted before entry() is used, since that helper needs a capability to fall back
  // on.
  ASSERT_EQ(index.capabilities.size(), 5u);
  EXPECT_EQ(index.capabilities[0].key, "ohms_law");  // formulas first
  EXPECT_EQ(index.titles.size(), 5u);

  const CapabilityEntry& solve = entry(index, "solve_linear_system");
  ASSERT_EQ(solve.fields.size(), 7u);
  // The weights fall from field to field, so the position of a field decides how much its words
  // count. A procedure has seven fields; the formula below has six.
  const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t f = 0; f < 7; ++f) EXPECT_EQ(solve.fields[f].weight, weights[f]);
  EXPECT_EQ(sorted(solve.fields[1].words), (std::vector<std::string>{"linear", "solve", "system"}));
  EXPECT_EQ(solve.topic, "linear systems");
  EXPECT_TRUE(solve.fields[3].words.contains("linear"));
  EXPECT_TRUE(solve.fields[4].words.contains("coefficient"));
  EXPECT_TRUE(solve.fields[4].words.contains("solution"));  // output meanings too
  EXPECT_EQ(solve.kind, "procedure");
  ASSERT_EQ(solve.texts.size(), 2u);
  EXPECT_EQ(solve.texts.back(), solve.summary);

  const CapabilityEntry& lu = entry(index, "lu_decomposition");
  EXPECT_EQ(lu.topic, "other");
  EXPECT_TRUE(lu.fields[3].words.empty());

  const CapabilityEntry& ohm = entry(index, "ohms_law");
  ASSERT_EQ(ohm.fields.size(), 6u);
  EXPECT_EQ(ohm.topic, "formulas");
  EXPECT_EQ(ohm.kind, "formula");
  EXPECT_TRUE(ohm.fields[3].words.contains("potential"));  // symbol kind with blanks
  EXPECT_EQ(ohm.summary, "V = I R voltage");
  EXPECT_EQ(ohm.texts.back(), ohm.summary);
  // The equation is shown but not indexed.
  EXPECT_FALSE(index.word_weights.contains("r"));
}

TEST(ReaderIndex, TitleWordsAreSortedDistinctAndWeighted) {
  const ReaderIndex index = build_reader_index(test::index_fixture_model());
  // Titles run parallel to the capabilities: the formula is at 0 and the procedures follow in
  // model order.
  const TitleWords& t = index.titles[2];  // unit_vector
  EXPECT_EQ(t.words, (std::vector<std::string>{"direction", "unit", "vector"}));
  // Float addition depends on its order, so the weights are added in the sorted order of the words
  // to allow an exact comparison.
  const float sum = index.word_weights.at("direction") + index.word_weights.at("unit") + index.word_weights.at("vector");
  EXPECT_EQ(t.weight, sum);
}

TEST(ReaderIndex, TemplatesSkipFormsThatGiveNone) {
  const ReaderIndex index = build_reader_index(test::index_fixture_model());
  ASSERT_EQ(index.templates.size(), 2u);
  EXPECT_NE(index.templates[0].tokens.size(), 0u);
}

TEST(ReaderIndex, SymbolsAreLowerCasedOnce) {
  const ReaderIndex index = build_reader_index(test::index_fixture_model());
  EXPECT_TRUE(index.symbols.contains("a"));
  EXPECT_TRUE(index.symbols.contains("v"));
  EXPECT_TRUE(index.symbols.contains("pivot"));
  // A caller has to lower-case a symbol before looking it up, because the capital form is not
  // stored.
  EXPECT_FALSE(index.symbols.contains("A"));
  EXPECT_EQ(index.symbols.size(), 4u);  // v (formula and procedure), a, b, pivot
}

TEST(ReaderIndex, SignaturesInEitherInputOrder) {
  const Pairs required = {{"matrix", "number"}, {"vector", "number"}};
  Pairs full = required;
  // The pair ("*", "all") marks the signature that takes in optional inputs. It comes last
  // although "*" sorts before letters, so it is added after the pairs are sorted.
  full.emplace_back("*", "all");
  const InputSpec ab[] = {test::index_input("A", "matrix", "number"), test::index_input("b", "vector", "number")};
  const InputSpec ba[] = {ab[1], ab[0]};
  EXPECT_EQ(input_signature(ab, true), required);
  EXPECT_EQ(input_signature(ba, true), required);

  Model m = test::index_fixture_model();
  // The twin differs from the first procedure only in its key and the order of its inputs, so both
  // must be listed under the same two signatures.
  Procedure twin = m.procedures[0];
  twin.key = "solve_twin";
  std::swap(twin.inputs[0], twin.inputs[1]);
  m.procedures.push_back(twin);
  m.procedures.push_back(test::index_procedure("constant", "Constant"));
  const ReaderIndex index = build_reader_index(m);
  const std::vector<std::string> both = {"solve_linear_system", "solve_twin"};
  EXPECT_EQ(index.signatures.at(required), both);
  EXPECT_EQ(index.signatures.at(full), both);
  // An optional input with an empty type is in the full signature only, as a number.
  const Pairs lu_required = {{"matrix", "number"}};
  const Pairs lu_full = {{"matrix", "number"}, {"number", ""}, {"*", "all"}};
  EXPECT_EQ(index.signatures.at(lu_full), std::vector<std::string>{"lu_decomposition"});
  EXPECT_EQ(index.signatures.at(lu_required), (std::vector<std::string>{"adjugate", "lu_decomposition"}));
  // A procedure without inputs is still listed, under the empty signature and under the one that
  // holds only the "*" pair.
  EXPECT_EQ(index.signatures.at(Pairs{}), std::vector<std::string>{"constant"});
  EXPECT_EQ(index.signatures.at(Pairs{{"*", "all"}}), std::vector<std::string>{"constant"});
}

// Templates come from the model's forms and need no capability, so the single form still gives
// one.
TEST(ReaderIndex, EmptyModelGivesEmptyIndexButTemplates) {
  Model m;
  m.forms.push_back(test::reader_json(R"({"q": "Hello there."})"));
  const ReaderIndex index = build_reader_index(m);
  EXPECT_TRUE(index.capabilities.empty());
  EXPECT_TRUE(index.vocabulary.empty());
  EXPECT_TRUE(index.word_weights.empty());
  EXPECT_TRUE(index.symbols.empty());
  EXPECT_TRUE(index.signatures.empty());
  EXPECT_EQ(index.templates.size(), 1u);
}

TEST(ReaderIndex, StringOrdersCompareUnsignedBytes) {
  std::vector<std::string> words = {"\xC3\xA9t\xC3\xA9", "b", "ab", "a", "b", "abc"};
  // The copy is taken before sorting so that both sorts start from the same unsorted words. The
  // bytes from 0x80 up must sort after the letters, which a comparison of signed chars would
  // reverse. Sorting also brings the two "b" together before the duplicates are removed.
  std::vector<std::string> by_insertion = words;
  sort_strings(words);
  insertion_sort_strings(by_insertion);
  EXPECT_EQ(words, by_insertion);
  dedup_strings(words);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "ab", "abc", "b", "\xC3\xA9t\xC3\xA9"}));
}

}  // namespace
}  // namespace ov
