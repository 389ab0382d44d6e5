// Random texts made of the pieces the reader treats specially: nothing crashes, limits
// hold, and every token keeps the shape of its kind.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ov/question_template.hpp"
#include "ov/reader.hpp"
#include "random_pieces.hpp"
#include "reader_fixture.hpp"

namespace ov {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Code built with AddressSanitizer runs much slower, so fewer texts are tried there. The form test
// uses a tenth of this number.
constexpr int kTexts = 3000;
#else
constexpr int kTexts = 20000;
#endif

std::string random_text(std::mt19937& rng) {
  // The bytes \xFF and \xC3 are not valid UTF-8 on their own, and 1e400 is too large for a double,
  // so broken text and overflowing numbers turn up among ordinary words, units and brackets.
  static const char* pieces[] = {"(", ")", "[", "]", ",", "-", "+", ".", "e", "E", "1", "23", " ", " ", "x",
                                 "^", "%", "\u00B0", "km", "m/s", "\u2212", "\u2264", "\xFF", "\xC3", "\u00E9",
                                 "\u00B2", "'", "A", "_", "\u00A0", "1e400", "9e15", "?", "the", "find"};
  return test::random_pieces(rng, pieces, 40);
}

// Number of characters of a well-formed UTF-8 text; 0 when it is not well formed.
std::size_t utf8_characters(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    i += len;
  }
  return n;
}

TEST(ReaderRobustness, RandomTextsKeepTheTokenShapes) {
  // The fixed seed makes each run try the same texts, so a failure can be repeated.
  std::mt19937 rng(20261214);
  for (int k = 0; k < kTexts; ++k) {
    const std::string text = random_text(rng);
    const auto tokens = tokenize_question(text);
    ASSERT_LE(tokens.size(), kQuestionTokenLimit);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      ASSERT_FALSE(t.text.empty()) << text;
      // Tokens must be well-formed UTF-8 even when the text around them holds stray bytes.
      ASSERT_GT(utf8_characters(t.text), 0u) << text;
      switch (t.kind) {
        // Only NaN is ruled out, since NaN marks the tokens that are not numbers; infinity passes.
        case TokenKind::Number: EXPECT_FALSE(std::isnan(t.value)) << text; break;
        case TokenKind::Group:
          EXPECT_TRUE(t.text.front() == '[' || t.text.front() == '(') << text;
          EXPECT_TRUE(t.text.back() == ']' || t.text.back() == ')') << text;
          break;
        case TokenKind::Punct: EXPECT_EQ(utf8_characters(t.text), 1u) << text; break;
        case TokenKind::Word: break;
      }
      if (t.kind != TokenKind::Number) {
        EXPECT_TRUE(std::isnan(t.value)) << text;
      }
      (void)read_unit_after(tokens, i);
      if (t.kind == TokenKind::Group) (void)parse_bracket_list(t.text);
    }
    (void)parse_bracket_list(text);
    (void)content_words(text);
  }
}

TEST(ReaderRobustness, RandomFormsCompileAndMatchWithoutCrashing) {
  std::mt19937 rng(7);
  for (int k = 0; k < kTexts / 10; ++k) {
    const std::string q = random_text(rng);
    JsonObject inputs;
    json_object_insert(inputs, "a", JsonValue::number("1"));
    json_object_insert(inputs, "b", JsonValue::string("1, 23"));
    json_object_insert(inputs, "c", JsonValue::string("23 km"));
    JsonObject check;
    json_object_insert(check, "q", JsonValue::string(random_text(rng)));
    // The check gets its own copy because the inputs are moved into the form further down.
    json_object_insert(check, "inputs", JsonValue::object(clone_json_object(inputs)));
    JsonObject form;
    json_object_insert(form, "q", JsonValue::string(q));
    json_object_insert(form, "outcome", JsonValue::string("SOLVED"));
    json_object_insert(form, "key", JsonValue::string("k"));
    json_object_insert(form, "inputs", JsonValue::object(std::move(inputs)));
    json_object_insert(form, "checks", JsonValue::array({JsonValue::object(std::move(check))}));
    const auto t = build_question_template(test::reader_fixture_model(), JsonValue::object(std::move(form)));
    // The outcome, key and inputs are valid in each round, so a template must come out whatever
    // the random question holds.
    ASSERT_TRUE(t.has_value()) << q;
    // An input that finds no token still gets a slot with its fixed value, so there are three
    // slots every time.
    ASSERT_EQ(t->slots.size(), 3u);
    ASSERT_EQ(t->unit_marks.size(), t->tokens.size());
    (void)match_template(*t, trimmed_question_tokens(random_text(rng)));
    (void)match_template(*t, trimmed_question_tokens(q));
  }
}

}  // namespace
}  // namespace ov
