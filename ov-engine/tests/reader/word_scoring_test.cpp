// Query words expanded against a vocabulary, and capabilities scored by expanded words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/reader_index.hpp"
#include "ov/string_lists.hpp"
#include "support/index_fixture.hpp"

namespace ov {
namespace {

// Renders expansions as "word:weight" joined by spaces, so a whole result compares as one string.
// std::to_string prints six decimals with rounding, so 0.65f becomes "0.650000" and its first four
// characters give "0.65", although the stored float lies slightly below that.
std::string expansions_text(const std::vector<WordExpansion>& list) {
  std::string out;
  for (const WordExpansion& x : list) {
    if (!out.empty()) out += " ";
    out += x.word + ":" + std::to_string(x.weight).substr(0, 4);
  }
  return out;
}

// Pins the weight tiers: 1.00 for equality, 0.85 for a prefix of a word still being typed
// (partial), 0.70 for a prefix of a finished word, 0.65 for one edit and 0.50 for two.
TEST(ExpandQueryWord, MatchesByEqualityPrefixAndEdits) {
  const std::vector<std::string> vocabulary = {
      "determinant", "eig", "eigen", "eigenvalue", "eigenvector", "einstein", "matrice", "matrix",
      "orthogonal", "orthonormal", "x", "xy"};
  struct Case {
    const char* word;
    bool partial;
    const char* expected;
  };
  // Expected lists run by falling weight, then in vocabulary order, and a word appears once under
  // its best tier: "eig" equals itself and is not listed again as its own prefix.
  const Case cases[] = {
      {"x", true, "x:1.00"},                              // one character: only itself
      {"ei", false, ""},                                  // two characters, not partial: equality only
      {"ei", true, "eig:0.85 eigen:0.85 eigenvalue:0.85 eigenvector:0.85 einstein:0.85"},
      {"eig", false, "eig:1.00 eigen:0.70 eigenvalue:0.70 eigenvector:0.70"},  // no edits
      {"eig", true, "eig:1.00 eigen:0.85 eigenvalue:0.85 eigenvector:0.85"},
      {"matrx", false, "matrix:0.65"},                    // one insertion
      {"matric", false, "matrice:0.70 matrix:0.65"},      // prefix before edit
      {"mtrx", false, ""},                                // two edits at five characters or fewer
      {"orthogonl", false, "orthogonal:0.65"},
      {"determinnt", true, "determinant:0.65"},
      {"detrminnt", false, "determinant:0.50"},   // two edits at seven characters or more
      {"eigenvalues", false, "eigenvalue:0.65"},
      {"zzzz", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expansions_text(expand_query_word(vocabulary, c.word, c.partial)), c.expected) << c.word;
  EXPECT_TRUE(expand_query_word({}, "matrix", true).empty());
}

TEST(ExpandQueryWord, LongWordsCompareTheirFirst40Characters) {
  // The two words part after character 40, so they are neither equal nor prefixes of each other.
  // Their first 40 characters are identical, yet the result is the one-edit weight 0.65, not 1.00.
  const std::string stem(40, 'q');
  const std::vector<std::string> vocabulary = {stem + "abc"};
  const auto list = expand_query_word(vocabulary, stem + "xyz", false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].weight, 0.65f);
}

TEST(ExpandQueryWord, KeepsTheBest40) {
  std::vector<std::string> vocabulary;
  for (char a = 'a'; a <= 'z'; ++a) vocabulary.push_back(std::string("rank") + a);  // prefix matches
  for (char a = 'a'; a <= 'z'; ++a)
    if (a != 'k') vocabulary.push_back(std::string("ran") + a);  // one edit
  // Sorting puts "rana" ahead of "ranka", so finding "ranka" first below proves that weight
  // outranks vocabulary order. There are 26 prefix matches and 25 one-edit matches, 51 in all; the
  // cap of 40 keeps the 26 and the first 14 edits, "rana" to "rano" without "rank".
  sort_strings(vocabulary);
  const auto list = expand_query_word(vocabulary, "rank", true);
  ASSERT_EQ(list.size(), 40u);
  for (std::size_t k = 0; k < 26; ++k) EXPECT_EQ(list[k].weight, 0.85f);
  EXPECT_EQ(list[0].word, "ranka");
  EXPECT_EQ(list[26].word, "rana");
  EXPECT_EQ(list[39].word, "rano");  // "rank" itself is not in the vocabulary
}

TEST(ScoreCapabilities, BestFieldPerWordPlusTitleCoverage) {
  const ReaderIndex index = build_reader_index(test::index_fixture_model());
  const auto weight = [&](const char* w) { return index.word_weights.at(w); };
  // "adjugate" is in the name (4.0), key (3.5) and a template of one capability.
  const std::vector<std::vector<WordExpansion>> query = {{{"adjugate", 1.0f}}};
  const auto scored = score_capabilities_by_words(index, query);
  ASSERT_EQ(scored.size(), 1u);
  // The scored index addresses both capabilities and titles, so those two lists must stay
  // parallel.
  EXPECT_EQ(index.capabilities[scored[0].index].key, "adjugate");
  // Only the best field counts: the name's 4.0 is used alone, without adding the key's 3.5.
  const float base = 4.0f * 1.0f * weight("adjugate");
  const TitleWords& title = index.titles[scored[0].index];
  EXPECT_FLOAT_EQ(scored[0].score, base + 4.0f * weight("adjugate") / title.weight);

  // A prefix match scores by its weight and earns no coverage.
  const std::vector<std::vector<WordExpansion>> prefix = {{{"adjugate", 0.85f}}};
  const auto by_prefix = score_capabilities_by_words(index, prefix);
  ASSERT_EQ(by_prefix.size(), 1u);
  EXPECT_FLOAT_EQ(by_prefix[0].score, 4.0f * 0.85f * weight("adjugate"));

  // A word typed twice counts twice.
  const std::vector<std::vector<WordExpansion>> twice = {{{"adjugate", 0.85f}}, {{"adjugate", 0.85f}}};
  // Each inner list stands for one typed word, and the lists are summed without removing
  // duplicates.
  EXPECT_FLOAT_EQ(score_capabilities_by_words(index, twice)[0].score, 2.0f * by_prefix[0].score);
}

TEST(ScoreCapabilities, TiesGoByKeyAndEmptyQueriesScoreNothing) {
  Model m;
  m.procedures.push_back(test::index_procedure("zeta", "Zeta"));
  // "zeta" is added first, so keeping insertion order on a tie would fail the key check below.
  m.procedures.push_back(test::index_procedure("alpha", "Alpha"));
  m.procedures[0].keywords = {"shared"};
  m.procedures[1].keywords = {"shared"};
  const ReaderIndex index = build_reader_index(m);
  const std::vector<std::vector<WordExpansion>> query = {{{"shared", 1.0f}}};
  const auto scored = score_capabilities_by_words(index, query);
  ASSERT_EQ(scored.size(), 2u);
  EXPECT_EQ(scored[0].score, scored[1].score);
  EXPECT_EQ(index.capabilities[scored[0].index].key, "alpha");

  EXPECT_TRUE(score_capabilities_by_words(index, {}).empty());
  const std::vector<std::vector<WordExpansion>> empty_lists = {{}, {}};
  EXPECT_TRUE(score_capabilities_by_words(index, empty_lists).empty());
  // A word with no weight anywhere scores nothing.
  const std::vector<std::vector<WordExpansion>> unknown = {{{"nowhere", 1.0f}}};
  EXPECT_TRUE(score_capabilities_by_words(index, unknown).empty());
}

TEST(WordScoringHelpers, CharCodesAndRanges) {
  // The limit counts decoded characters, not bytes: CF 83 is one character in UTF-8.
  EXPECT_EQ(take_char_codes("\xCF\x83x", 40), (std::vector<char32_t>{U'\u03C3', U'x'}));
  EXPECT_EQ(take_char_codes("abc", 2).size(), 2u);
  EXPECT_EQ(range_inclusive_to_vec(2, 4), (std::vector<std::size_t>{2, 3, 4}));
  // A start past the end gives an empty list instead of wrapping around in unsigned arithmetic.
  EXPECT_TRUE(range_inclusive_to_vec(3, 2).empty());
}

}  // namespace
}  // namespace ov
