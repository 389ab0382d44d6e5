/*
 * Checks how words are reduced to a common form and looked up in fixed word tables. Text is
 * tokenized, its words are lower-cased, stripped of stop words and brought to a singular-like
 * form, and the tables are then asked for an exact match. The table tests guard what those lookups
 * rely on: no empty or repeated entry, and an order that a binary search can follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/reader.hpp"
#include "ov/reader_words.hpp"

namespace ov {
namespace {

// The form only has to be the same for singular and plural, not a real word: "series" gives
// "sery". A final "s" is dropped, but not after "i", "s" or "u", nor in the three-letter "yes";
// "times" stays whole as well. "ies" becomes "y" in "entries", while the four-letter "ties" only
// loses its "s".
TEST(WordForms, NormaliseWord) {
  const std::pair<const char*, const char*> cases[] = {
      {"entries", "entry"}, {"series", "sery"},     {"matrices", "matrice"}, {"vectors", "vector"},
      {"values", "value"},  {"ties", "tie"},        {"sums", "sum"},         {"bias", "bia"},
      {"basis", "basis"},   {"axis", "axis"},       {"gauss", "gauss"},      {"radius", "radius"},
      {"process", "process"}, {"plus", "plus"},     {"times", "times"},      {"yes", "yes"},
      {"is", "is"},         {"bus", "bus"},         {"Values", "Value"},     {"", ""},
      {"\u03C3", "sigma"},  {"\u00B5", "mu"},       {"\u03BC", "mu"},        {"\u0394", "delta"},
      {"\u03B4", "delta"},  {"\u03C0", "pi"},       {"\u03C3\u03C3", "\u03C3\u03C3"},
      {"\u03B5", "\u03B5"}, {"\u03A3", "\u03A3"},
      // Four characters in eight bytes: the "ies" rule counts characters, not bytes.
      {"\u00E9ies", "\u00E9ie"},
  };
  for (const auto& [word, form] : cases) EXPECT_EQ(normalise_word(word), form) << word;
}

// A hyphenated word gives itself first and then its parts, each filtered on its own: "a-b" keeps
// "b" but loses the stop word "a". Repeats stay, so a caller that wants distinct words must remove
// them.
TEST(WordForms, ContentWords) {
  using Words = std::vector<std::string>;
  const std::pair<const char*, Words> cases[] = {
      {"Find the determinant of A.", {"determinant"}},
      {"[[1, 2], [3, 4]] 5 , ?", {}},
      {"What's the rank?", {"rank"}},
      {"x-axis", {"x-axis", "x", "axis"}},
      {"the matrices", {"matrice"}},
      {"Gauss-Seidel iterations", {"gauss-seidel", "gauss", "seidel", "iteration"}},
      {"a-b", {"a-b", "b"}},
      {"rows rows", {"row", "row"}},
      {"", {}},
      {"the of and please", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(content_words(text), words) << text;
}

TEST(WordForms, ContentWordsStopAtTheTokenizerLimits) {
  // Seven characters a word: the 2000th character falls inside the 286th word.
  std::string text;
  // Three-digit numbers keep each word at seven characters with its blank. 285 words fill 1995
  // characters, and the five left over cut "row385" to "row38".
  for (int k = 100; k < 600; ++k) text += "row" + std::to_string(k) + " ";
  auto words = content_words(text);
  ASSERT_EQ(words.size(), 286u);
  EXPECT_EQ(words.back(), "row38");
  // Two characters a word: the 400-token cap comes first.
  text.clear();
  // 1200 characters stay below the character limit, so only the token cap can cut this text.
  for (int k = 0; k < 600; ++k) text += "r ";
  words = content_words(text);
  EXPECT_EQ(words.size(), 400u);
}

TEST(WordLists, TablesHoldTheirEntriesOnce) {
  // An initializer list shorter than its array would leave empty entries behind.
  const std::vector<std::span<const std::string_view>> lists = {
      STOP_WORDS,       ARITHMETIC_WORDS, CONNECTIVE_WORDS,    NON_REQUEST_OPENERS,
      LIST_NOUNS,       REQUEST_WORDS,    NEGATION_AND_DIRECTION_WORDS, TARGET_FILLER_WORDS,
      TARGET_QUALIFIER_OPENERS, TARGET_QUALIFIER_FILLER_WORDS};
  for (auto list : lists) {
    // Repeats are looked for within one table only; two tables may share a word, as "between" is
    // both a stop word and a connective.
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_FALSE(list[i].empty()) << list[0] << " entry " << i;
      for (std::size_t j = i + 1; j < list.size(); ++j) EXPECT_NE(list[i], list[j]);
    }
  }
  // A phrase of size 1 must fill its first slot and leave the second empty; one of size 2 fills
  // both.
  for (const LeadInPhrase& p : LEAD_IN_PHRASES)
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(p.words[k].empty(), k >= p.size) << p.words[0];
}

// The lookup neither lower-cases nor strips plurals, so the caller must do both first: "readings"
// is missed, its normalised form is found.
TEST(WordLists, MembershipIsExactAndCaseSensitive) {
  EXPECT_TRUE(in_word_list(STOP_WORDS, "the"));
  EXPECT_FALSE(in_word_list(STOP_WORDS, "The"));
  EXPECT_FALSE(in_word_list(STOP_WORDS, "th"));
  EXPECT_TRUE(in_word_list(STOP_WORDS, "what's"));
  EXPECT_TRUE(in_word_list(STOP_WORDS, "whats"));
  EXPECT_FALSE(in_word_list(LIST_NOUNS, "readings"));
  EXPECT_TRUE(in_word_list(LIST_NOUNS, normalise_word("readings")));
  EXPECT_TRUE(in_word_list(CONNECTIVE_WORDS, "vs"));
  EXPECT_TRUE(in_word_list(CONNECTIVE_WORDS, "versus"));
  EXPECT_TRUE(in_word_list(CONNECTIVE_WORDS, "between"));
  EXPECT_TRUE(in_word_list(STOP_WORDS, "between"));
  EXPECT_TRUE(in_word_list(NEGATION_AND_DIRECTION_WORDS, "clockwise"));
}

// The sorted tables answer by a binary search: each holds exactly what a scan of its
// entries finds, for its entries and for words one character longer or shorter than them.
template <std::size_t N>
void expect_found_as_scanned(const WordTable<N>& table) {
  const std::span<const std::string_view> entries = table;
  // The scan does not depend on the order of the entries, so an entry out of place, which a binary
  // search can miss, shows up as a difference.
  const auto scanned = [&](std::string_view w) { return std::find(entries.begin(), entries.end(), w) != entries.end(); };
  for (std::string_view entry : entries) {
    // For "the" the probes are "the", "thes", "athe", "th" and "he". A probe may itself be an
    // entry, so the scan decides what to expect, not a fixed false.
    std::vector<std::string> words = {std::string(entry), std::string(entry) + "s", "a" + std::string(entry),
                                      std::string(entry.substr(0, entry.size() - 1)), std::string(entry.substr(1))};
    for (const std::string& w : words) EXPECT_EQ(in_word_list(table, w), scanned(w)) << w;
  }
  EXPECT_FALSE(in_word_list(table, ""));
}

TEST(WordLists, SortedTablesFindWhatAScanFinds) {
  expect_found_as_scanned(STOP_WORDS);
  expect_found_as_scanned(ARITHMETIC_WORDS);
  expect_found_as_scanned(CONNECTIVE_WORDS);
  expect_found_as_scanned(NON_REQUEST_OPENERS);
  expect_found_as_scanned(LIST_NOUNS);
  expect_found_as_scanned(REQUEST_WORDS);
  expect_found_as_scanned(NEGATION_AND_DIRECTION_WORDS);
  expect_found_as_scanned(TARGET_FILLER_WORDS);
  expect_found_as_scanned(TARGET_QUALIFIER_FILLER_WORDS);
}

// The token's kind and text both count: "/" belongs to the unit symbols but not to the sentence
// punctuation, and the number 5 to neither set tested.
TEST(WordLists, PunctuationSetsTakeOnlyPunctuationTokens) {
  const auto tokens = tokenize_question("? x \u00B0 / 5");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_TRUE(in_punctuation_set(tokens[0], END_PUNCTUATION));
  EXPECT_FALSE(in_punctuation_set(tokens[1], END_PUNCTUATION));
  EXPECT_TRUE(in_punctuation_set(tokens[2], UNIT_SYMBOL_CHARACTERS));
  EXPECT_TRUE(in_punctuation_set(tokens[3], UNIT_SYMBOL_CHARACTERS));
  EXPECT_FALSE(in_punctuation_set(tokens[3], SENTENCE_PUNCTUATION));
  EXPECT_FALSE(in_punctuation_set(tokens[4], UNIT_SYMBOL_CHARACTERS));
}

}  // namespace
}  // namespace ov
