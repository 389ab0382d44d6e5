// The word scanners: free inputs by type, word sets of inputs and names, the context words
// around a value, their scores, and the assignment of values to inputs that refuses close
// calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::input;
using test::words_text;

// Sorting makes the text independent of the order in which the set is walked.
std::string sorted_text(const WordSet& set) {
  std::vector<std::string> list(set.begin(), set.end());
  std::sort(list.begin(), list.end());
  return words_text(list);
}

// Each finder takes only its own exact type names: an input without a type counts as a number,
// while "Matrix" and "text" are found by none of the three.
TEST(InputFinders, ExactTypeNamesAndUsedSymbols) {
  const std::vector<InputSpec> inputs = {
      input("A", "matrix", ""), input("n", "", ""),     input("v", "vector", ""), input("k", "integer", ""),
      input("E", "edges", ""),  input("m", "Matrix", ""), input("c", "choice", ""), input("x", "number", ""),
      input("t", "text", "")};
  // The used set stays the same during a walk, so it is the cursor, moved past each input found,
  // that brings the next one and ends the loop.
  auto walk = [&](auto finder, const WordSet& used) {
    std::string out;
    std::size_t cursor = 0;
    while (const InputSpec* in = finder(inputs, used, cursor)) out += in->symbol;
    return out;
  };
  EXPECT_EQ(walk(next_free_array_input, {}), "AvE");  // "Matrix" is no type name
  EXPECT_EQ(walk(next_free_number_input, {}), "nkx");
  EXPECT_EQ(walk(next_free_choice_input, {}), "c");
  EXPECT_EQ(walk(next_free_array_input, WordSet{"A", "E"}), "v");
  EXPECT_EQ(walk(next_free_number_input, WordSet{"k"}), "nx");
  std::size_t cursor = 0;
  EXPECT_EQ(next_free_array_input({}, {}, cursor), nullptr);
}

TEST(WordSetsOfInputsAndNames, SymbolPiecesMeaningWordsAndFilters) {
  // The "a" comes from the symbol A; as a word of the meaning it would be dropped as a stop word.
  EXPECT_EQ(sorted_text(input_word_set(input("A", "matrix", "a square matrix (up to 7 x 7)"))), "a matrix square x");
  // "slopes" in the meaning normalises to the "slope" of the symbol, and the set holds it once.
  EXPECT_EQ(sorted_text(input_word_set(input("slope_start", "number", "the slopes"))), "slope start");
  EXPECT_EQ(words_text(name_words("Gauss-Seidel_iteration (don't)")), "gauss seidel iteration dont");
  EXPECT_EQ(words_text(name_words("Jacobi\u2014iteration")), "jacobi iteration");  // the dash became "-"
  EXPECT_EQ(words_text(hyphen_parts("x-axes")), "x axe");
  EXPECT_EQ(hyphen_parts("a--b").size(), 3u);  // empty pieces kept
  EXPECT_EQ(sorted_text(significant_word_set("Solve the x-axis data of a big system")), "axis big solve system");
  WordSet set;
  add_content_word(set, "values");  // a list noun: not a content word
  add_content_word(set, "the");
  add_content_word(set, "matrices");
  EXPECT_EQ(sorted_text(set), "matrice");
  WordSet split;
  add_split_words(split, "slope__ends", '_');
  // The pieces are "slope", an empty one between the two underscores, and "end", normalised from
  // "ends".
  EXPECT_EQ(split.size(), 3u);
  EXPECT_TRUE(split.contains("") && split.contains("slope") && split.contains("end"));
}

// Both walks hand out one word per call and end with an empty optional. The list walk passes over
// "of", "xy" and "value" by itself, and over "eigenvalue" only because it is in the excluded set.
TEST(WordWalks, SignificantWordsAndWordsNotInASet) {
  const std::vector<std::string> words = {"of", "dominant", "xy", "value", "eigenvalue", "spectral"};
  std::size_t cursor = 0;
  const WordSet exclude = {"eigenvalue"};
  std::vector<std::string> got;
  while (auto w = next_significant_word(words, cursor, exclude)) got.push_back(*w);
  EXPECT_EQ(words_text(got), "dominant spectral");
  EXPECT_EQ(cursor, words.size());

  const WordSet a = {"how", "rank", "trace"};
  auto it = a.begin();
  got.clear();
  while (auto w = next_word_not_in(a, it, WordSet{})) got.push_back(*w);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(words_text(got), "rank trace");  // never "how", even when B is empty
  // The first walk left the iterator at the end, so it must be reset before the set can be walked
  // again.
  it = a.begin();
  got.clear();
  while (auto w = next_word_not_in(a, it, WordSet{"rank"})) got.push_back(*w);
  EXPECT_EQ(words_text(got), "trace");
}

// The word sits in the second field while the first has none, so a search that stopped at the
// first field would fail. An index past the last entry answers false.
TEST(CapabilityHasWord, AnyFieldOfTheEntry) {
  std::vector<CapabilityEntry> caps(1);
  caps[0].fields.resize(2);
  caps[0].fields[1].words = {"csr"};
  EXPECT_TRUE(capability_has_word(caps, 0, "csr"));
  EXPECT_FALSE(capability_has_word(caps, 0, "rank"));
  EXPECT_FALSE(capability_has_word(caps, 1, "csr"));
}

std::string context_text(const std::vector<ContextWord>& context) {
  std::string out;
  for (const ContextWord& c : context) {
    if (!out.empty()) out += " ";
    // std::to_string writes 0.8 as "0.800000"; three characters are enough while weights are below
    // 10 and have one decimal.
    out += c.word + ":" + std::to_string(c.weight).substr(0, 3);
  }
  return out;
}

// Gives the first token with this text, which for a list is its rebuilt form, "(1, 1)". The
// failure is recorded without ending the test, so a position must still be returned.
std::size_t position_of(const std::vector<Token>& tokens, std::string_view text) {
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text == text) return i;
  ADD_FAILURE() << "no token " << text;
  return 0;
}

// Before the value the two nearest words weigh 1.0 and the next four 0.8; after it the first
// weighs 1.5 and the next two 0.5. A stop word is left out but still takes up a place: before (1,
// 1), "u" is first and "of" second, so "product" is third and gets 0.8. A comma ends the walk,
// which keeps "mass" away from the 5.
TEST(CollectContextWords, WeightsByDistanceAndStops) {
  struct Case {
    const char* question;
    const char* value;
    std::size_t span;
    const char* context;
  };
  const Case cases[] = {
      {"Compute the inner product of u = (1, 1) and v = (2, -3).", "(1, 1)", 0, "u:1.0 product:0.8 inner:0.8"},
      {"Compute the inner product of u = (1, 1) and v = (2, -3).", "(2, -3)", 0, "v:1.0"},
      {"the mass, 5 kg falling bodies", "5", 1, "falling:1.5 body:0.5"},       // span 1 skips the unit
      {"the step 2 size 3", "3", 0, "size:1.0"},                               // another number stops
      {"5 steps", "5", 0, "step:1.5"},                                         // nothing before position 0
      {"first extra second-order big upper left top matrix [1, 2]", "[1, 2]", 0,
       "matrix:1.0 top:1.0 left:0.8 upper:0.8 big:0.8 second:0.8 order:0.8"},  // six words before
      {"[1, 2] fills big hot wide matrix", "[1, 2]", 0, "fill:1.5 big:0.5 hot:0.5"},  // three words after
      {"with tolerance 0.5", "0.5", 0, "tolerance:1.0"},                        // a span at the end
  };
  for (const Case& c : cases) {
    const auto tokens = tokenize_question(c.question);
    EXPECT_EQ(context_text(collect_context_words(tokens, position_of(tokens, c.value), c.span)), c.context)
        << c.question;
  }
}

TEST(ScoreContextWords, EachWordCountsOnceByItsWeight) {
  const std::vector<ContextWord> context = {{"matrix", 1.0f}, {"matrix", 0.8f}, {"square", 0.5f}};
  const WordSet set = {"matrix", "square"};
  // Without weights each word counts fully: 1.0 for "matrix", its second mention at 0.8 ignored,
  // plus 0.5 for "square".
  EXPECT_FLOAT_EQ(score_context_words(context, set, {}), 1.5f);
  const std::unordered_map<std::string, float> weights = {{"matrix", 0.2f}, {"square", 3.0f}};
  // The weight 0.2 of "matrix" is raised to 0.5, so a common word still counts: 0.5 + 1.5 = 2.0.
  EXPECT_FLOAT_EQ(score_context_words(context, set, weights), 1.0f * 0.5f + 0.5f * 3.0f);
  EXPECT_EQ(score_context_words({}, set, weights), 0.0f);
  EXPECT_EQ(score_context_words(context, {}, weights), 0.0f);
}

// Rows and columns left over are listed in the order of the result, so the expected texts pin that
// order too.
std::string assignment_text(const AssignmentResult& a) {
  std::string out;
  for (auto [r, c] : a.pairs) out += "(" + std::to_string(r) + "," + std::to_string(c) + ")";
  out += " rows";
  for (std::size_t r : a.unassigned_rows) out += " " + std::to_string(r);
  out += " columns";
  for (std::size_t c : a.unassigned_columns) out += " " + std::to_string(c);
  return out;
}

// A pair needs a positive score that beats its rivals in the same row and column by the ratio. In
// the first case 1.0 stands against 0.5 x 1.25 = 0.625 in its row and 0.3 x 1.25 = 0.375 in its
// column, so (0,0) pairs and leaves (1,1).
TEST(AssignByScores, PairsOnlyClearWinners) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<std::vector<float>> rows;
    float ratio;
    const char* expected;
  };
  const Case cases[] = {
      {{{1.0f, 0.5f}, {0.3f, 0.9f}}, 1.25f, "(0,0)(1,1) rows columns"},
      // Row 0 aside (0.9 x 1.25 > 1), then column 1 (the set-aside row still counts), then row 1.
      {{{1.0f, 0.9f}, {0.2f, 0.8f}}, 1.25f, " rows 0 1 columns 0 1"},
      {{{1.0f, 1.0f}}, 1.25f, " rows 0 columns 0 1"},  // equal scores never pair
      {{{1.0f, 1.0f}}, 1.0f, "(0,0) rows columns 1"},  // ratio 1: a tie pairs the first
      {{{0.0f, -1.0f}, {nan, 0.0f}}, 1.25f, " rows 0 1 columns 0 1"},
      {{{nan, 2.0f}, {0.0f, 0.0f}}, 1.5f, "(0,1) rows 1 columns 0"},  // NaN is no rival
      {{}, 1.25f, " rows columns"},
      {{{2.0f}, {0.5f}, {0.0f}}, 1.5f, "(0,0) rows 1 2 columns"},
  };
  for (const Case& c : cases) EXPECT_EQ(assignment_text(assign_by_scores(c.rows, c.ratio)), c.expected);
}

// Bytes compare as unsigned values: "Z" is 0x5A and "b" 0x62, so capitals come first, and "é",
// which starts with 0xC3, comes last.
TEST(SortStringRefs, BytesWithAProperPrefixFirst) {
  std::vector<std::string> words = {"norm", "b", "\xc3\xa9t", "no", "Zeta", "norm"};
  // The pointers refer into the vector of words, which must not grow or be reordered while they
  // are in use; the sort moves only the pointers.
  std::vector<const std::string*> refs;
  for (const std::string& w : words) refs.push_back(&w);
  sort_string_refs(refs);
  std::string out;
  for (const std::string* r : refs) out += *r + "|";
  EXPECT_EQ(out, "Zeta|b|no|norm|norm|\xc3\xa9t|");
  EXPECT_EQ(refs[3], &words[0]);  // stable
}

TEST(CloneInputValue, AnIndependentCopy) {
  auto parsed = parse_json_text(R"({"a": [1, [2.5, "x"]], "b": null})");
  const InputValue original = InputValue::json(std::get<JsonValue>(parsed));
  InputValue copy = clone_input_value(original);
  EXPECT_EQ(write_json(copy.as_json()), write_json(original.as_json()));
  EXPECT_EQ(clone_input_value(InputValue::text("abc")).as_text(), "abc");
  EXPECT_EQ(clone_input_value(InputValue::integer(-7)).as_int(), -7);
  // NaN is unequal even to itself, so the copy is tested with isnan rather than for equality.
  EXPECT_TRUE(std::isnan(clone_input_value(InputValue::floating(std::nan(""))).as_float()));
}

}  // namespace
}  // namespace ov
