// The side panel's capability search over a small model: what is read of the query, the
// bonuses, the order, snippets and the JSON written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/json.hpp"
#include "ov/reader_index.hpp"
#include "support/index_fixture.hpp"

namespace ov {
namespace {

const ReaderIndex& fixture_index() {
  static const ReaderIndex index = build_reader_index(test::index_fixture_model());
  return index;
}

JsonArray hits(std::string_view query, std::size_t limit = 60) {
  const std::string text = search_capabilities_in(fixture_index(), query, limit);
  JsonValue v = test::reader_json(text);
  return v.is_array() ? v.as_array() : JsonArray{};
}

std::vector<std::string> keys(std::string_view query, std::size_t limit = 60) {
  std::vector<std::string> out;
  for (const JsonValue& h : hits(query, limit)) out.push_back(h.find("key")->as_string());
  return out;
}

double score(const JsonArray& list, std::string_view key) {
  for (const JsonValue& h : list)
    if (h.find("key")->as_string() == key) return std::stod(h.find("score")->number_text());
  ADD_FAILURE() << "no hit " << key;
  return 0.0;
}

TEST(CapabilitySearch, QueriesThatFindNothing) {
  for (const char* q : {"", "   ", "the ", "the of ", "zzzzzz", "[[1,2],[3,4]] 5"})
    EXPECT_EQ(search_capabilities_in(fixture_index(), q, 60), "[]") << q;
  EXPECT_EQ(search_capabilities_in(fixture_index(), "matrix", 0), "[]");
}

TEST(CapabilitySearch, HitObjectsAreCompactJsonInOrder) {
  const std::string text = search_capabilities_in(fixture_index(), "adjugate", 1);
  EXPECT_EQ(text.rfind("[{\"key\":\"adjugate\",\"name\":\"Adjugate of a matrix\",\"kind\":\"procedure\","
                       "\"topic\":\"determinants\",\"score\":",
                       0),
            0u)
      << text;
  const JsonArray list = hits("adjugate", 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].find("snippet")->as_string(), "Find the adjugate of [[5, 6], [7, 8]].");
  // Three decimals at most.
  const std::string& s = list[0].find("score")->number_text();
  ASSERT_NE(s.find('.'), std::string::npos);
  EXPECT_LE(s.size() - s.find('.') - 1, 3u) << s;
}

TEST(CapabilitySearch, KeySpelledOutEarnsTenAndNoNameBonus) {
  const JsonArray spelled = hits("Solve linear system");
  const JsonArray spaced = hits("Solve linear system ");
  ASSERT_FALSE(spelled.empty());
  EXPECT_EQ(spelled[0].find("key")->as_string(), "solve_linear_system");
  // The trailing blank only makes "system" a whole word (0.7 prefix weight gives way to
  // nothing: it is equal either way), so the scores agree.
  EXPECT_NEAR(score(spelled, "solve_linear_system"), score(spaced, "solve_linear_system"), 1e-3);
  // Name "Solve a linear system" does not contain "solve linear system": the +10 alone.
  const JsonArray without_key = hits("linear system solve");
  EXPECT_NEAR(score(spelled, "solve_linear_system") - score(without_key, "solve_linear_system"), 10.0, 2e-3);
}

TEST(CapabilitySearch, NameBonusNeedsThreeCharacters) {
  // "lu" is a two-character partial word: its prefix lists find lu_decomposition, but the
  // name bonus would need three characters. "lu " is read whole, as a word of two.
  const JsonArray two = hits("lu");
  ASSERT_FALSE(two.empty());
  const double lu_score = score(two, "lu_decomposition");
  const JsonArray three = hits("lu d");
  EXPECT_GT(score(three, "lu_decomposition"), lu_score);
  // "vector in" occurs in the lower-cased name of unit_vector: +3 over the same words
  // without the name text.
  const double with_name = score(hits("vector in"), "unit_vector");
  const double reordered = score(hits("in vector"), "unit_vector");
  EXPECT_NEAR(with_name - reordered, 3.0, 0.5);
}

TEST(CapabilitySearch, TypingErrorsAndPartialWords) {
  EXPECT_EQ(keys("ajdugate").front(), "adjugate");
  EXPECT_EQ(keys("adju").front(), "adjugate");
  EXPECT_EQ(keys("matrx"), (std::vector<std::string>{"adjugate", "solve_linear_system"}));  // not LU: no "matrix" there
  // A number after the last word keeps it partial.
  EXPECT_EQ(keys("adju 2").front(), "adjugate");
  // Hyphenated words add their pieces.
  EXPECT_EQ(keys("right-hand").front(), "solve_linear_system");
  EXPECT_EQ(keys("adjugate", 1).size(), 1u);
}

TEST(CapabilitySearch, OnlyTheFirstTwelveWordsAreRead) {
  std::string q;
  for (int k = 0; k < 12; ++k) q += "zzzz ";
  EXPECT_EQ(search_capabilities_in(fixture_index(), q + "adjugate", 60), "[]");
  // The twelfth word is partial when the query does not end in whitespace.
  std::string eleven;
  for (int k = 0; k < 11; ++k) eleven += "zzzz ";
  EXPECT_EQ(keys(eleven + "adju extra words").front(), "adjugate");
  // Only the first 200 characters are read.
  EXPECT_EQ(search_capabilities_in(fixture_index(), std::string(200, ' ') + "adjugate", 60), "[]");
}

TEST(CapabilitySearch, SnippetsAreCutAt160Characters) {
  Model m = test::index_fixture_model();
  m.procedures[2].templates = {"adjugate " + std::string(151, 'y'), "adjugate " + std::string(152, 'y')};
  const ReaderIndex index = build_reader_index(m);
  std::string text = search_capabilities_in(index, "adjugate", 1);
  JsonValue v = test::reader_json(text);
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.as_array()[0].find("snippet")->as_string(), m.procedures[2].templates[0]);  // 160: whole

  m.procedures[2].templates.erase(m.procedures[2].templates.begin());
  const ReaderIndex longer = build_reader_index(m);
  v = test::reader_json(search_capabilities_in(longer, "adjugate", 1));
  EXPECT_EQ(v.as_array()[0].find("snippet")->as_string(),
            m.procedures[2].templates[0].substr(0, 160) + "\u2026");  // 161: cut

  // No text holds a matched word: the summary is shown.
  v = test::reader_json(search_capabilities_in(longer, "determinants", 1));
  EXPECT_EQ(v.as_array()[0].find("snippet")->as_string(), "Transpose of the cofactor matrix.");
  EXPECT_EQ(take_chars("\xCF\x83\xCF\x83x", 2), "\xCF\x83\xCF\x83");
}

TEST(CapabilitySearch, WholeNumbersKeepOneDecimal) {
  Model m;
  m.procedures.push_back(test::index_procedure("p", "P"));
  m.procedures[0].method = "qqqq";
  // One capability: every word weighs ln 2; "qqqq" is in its method only (field weight 0.7).
  const ReaderIndex index = build_reader_index(m);
  const JsonArray list = test::reader_json(search_capabilities_in(index, "qqqq ", 5)).as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].find("score")->number_text(), "0.485");  // 0.7 × ln 2, rounded
}

}  // namespace
}  // namespace ov
