#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/reader.hpp"

namespace ov {
namespace {

// Tokens as "W:text N:text G:text P:text", one blank between them: the kind and the
// text side by side make a table of cases readable.
std::string describe(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    out += "WNGP"[static_cast<int>(t.kind)];
    out += ':';
    out += t.text;
  }
  return out;
}

struct SplitCase {
  const char* text;
  const char* tokens;
};

TEST(Tokenizer, SplitsIntoKindsAndTexts) {
  const SplitCase cases[] = {
      {"Find the adjugate of [[1, 2], [3, 4]].", "W:Find W:the W:adjugate W:of G:[[1, 2], [3, 4]] P:."},
      {"(1,2)", "G:(1, 2)"},
      {"( 1 , 2 )", "G:(1, 2)"},
      {"f(1, 2)", "W:f G:(1, 2)"},
      {"((1, 2))", "P:( G:(1, 2) P:)"},
      {"(5)", "P:( N:5 P:)"},
      {"(x, 2)", "P:( W:x P:, N:2 P:)"},
      {"(1,2,)", "P:( N:1 P:, N:2 P:, P:)"},
      // A list typed with an empty entry stays one list, its empty place kept.
      {"(1, , 3)", "G:(1, , 3)"},
      {"( ,2,3)", "G:(, 2, 3)"},
      {"(1, 2, ,)", "G:(1, 2, , )"},
      {"(,)", "P:( P:, P:)"},
      {"(x, , 3)", "P:( W:x P:, P:, N:3 P:)"},
      {"(1-2, 3)", "P:( N:1 P:- N:2 P:, N:3 P:)"},
      // A vector in angle brackets is a list in square brackets; a comparison is no list.
      {"u=<-4, -1>", "W:u P:= G:[-4, -1]"},
      {"< 1,2 ,3 >.", "G:[1, 2, 3] P:."},
      {"<3>", "P:< N:3 P:>"},
      {"0 < 1, 2 > 1", "N:0 P:< N:1 P:, N:2 P:> N:1"},
      {"x <= 1, y > 2", "W:x P:< P:= N:1 P:, W:y P:> N:2"},
      // A point's name typed against the word before its coordinates is a word of its own.
      {"whereP(-3,0,2)", "W:where W:P G:(-3, 0, 2)"},
      {"theP(x) isA(", "W:theP P:( W:x P:) W:isA P:("},
      {"(1e3, .5, 5., +2)", "G:(1e3, .5, 5., +2)"},
      {"-2", "N:-2"},
      {"x = -2", "W:x P:= N:-2"},
      {"x=-2", "W:x P:= N:-2"},
      {"(-2", "P:( N:-2"},
      {"[ -2", "P:[ N:-2"},
      {"x-2", "W:x P:- N:2"},
      {"3-2", "N:3 P:- N:2"},
      {"a -.5", "W:a N:-.5"},
      {"1e-3", "N:1e-3"},
      {"2e3x", "N:2 W:e3x"},
      {"2e", "N:2 W:e"},
      {"1e-x", "N:1 W:e-x"},
      {".5", "N:.5"},
      {"3.", "N:3 P:."},
      {"1.2.3", "N:1.2 N:.3"},
      {"2x", "N:2 W:x"},
      {"x2", "W:x2"},
      // A size written together is read as one written apart; an indexed unknown is not.
      {"the 3x3 matrix", "W:the N:3 W:x N:3 W:matrix"},
      {"is 2x2.", "W:is N:2 W:x N:2 P:."},
      {"2x1 + 3x2 = 5", "N:2 W:x1 P:+ N:3 W:x2 P:= N:5"},
      {"1.5x2 2x2y", "N:1.5 W:x2 N:2 W:x2y"},
      // A matrix typed as the forms take it, rows ended by ";" or by lines, is one group, its
      // parentheses with it; not the numbers of a formula, nor equations joined by ";".
      {"of 1 2; -3 4.", "W:of G:[1 2; -3 4] P:."},
      {"of\n1 2\n3 4\nnow", "W:of G:[1 2; 3 4] W:now"},
      {"A = (3 5; 1 2)", "W:A P:= G:[3 5; 1 2]"},
      {"x + 1 2; 3 4", "W:x P:+ N:1 N:2 P:; N:3 N:4"},
      {"x = 3; y = 4 5; 6", "W:x P:= N:3 P:; W:y P:= N:4 N:5 P:; N:6"},
      {"1 2; 3", "N:1 N:2 P:; N:3"},
      {"1 2; 3 4; 5", "G:[1 2; 3 4] P:; N:5"},
      {"x-axis don't it's", "W:x-axis W:don't W:it's"},
      {"a-2", "W:a P:- N:2"},
      {"'hello'", "P:' W:hello P:'"},
      // A run of superscripts is the exponent it writes; an arrow or a hat over a name is
      // that name.
      {"x\u00B2", "W:x P:^ N:2"},
      {"\u00B2", "P:^ N:2"},
      {"A\u207B\u00B9", "W:A P:^ P:- N:1"},
      {"L\u1D40", "W:L P:^ W:T"},
      {"a\u20D7", "W:a"},
      {"v\u0302 = 1", "W:v P:= N:1"},
      {"\u03BB", "W:\u03BB"},
      {"_tmp1", "W:_tmp1"},
      {"x \u2264 3", "W:x P:< P:= N:3"},
      {"x \u2265 3", "W:x P:> P:= N:3"},
      {"3\u00D74", "N:3 P:* N:4"},
      {"A \u2261 2", "W:A P:= N:2"},
      // An index in subscript digits: spelled as the question types it elsewhere, if it does.
      {"A\u2082 A2", "W:A2 W:A2"},
      {"x\u2081\u2080 x_10", "W:x_10 W:x_10"},
      {"\u03C3\u2081 x", "W:\u03C3\u2081 W:x"},
      {"a\u00B7b\u22C5c", "W:a P:* W:b P:* W:c"},
      {"\u22125", "N:-5"},
      {"1\u20132", "N:1 P:- N:2"},
      {"\u201Cq\u201D \u2018r\u2019", "P:\" W:q P:\" P:' W:r P:'"},
      {"a\u00A0b", "W:a W:b"},
      {"[1, 2", "P:[ N:1 P:, N:2"},
      {"{1, 2}", "P:{ N:1 P:, N:2 P:}"},
      {"[[1, 2], [3]] ]", "G:[[1, 2], [3]] P:]"},
      // Brackets around marks alone hold no value; an empty or elided list is one.
      {"A[ = ][8", "W:A P:[ P:= P:] P:[ N:8"},
      {"[] [[...]]", "G:[] G:[[...]]"},
      {"\u0663", "P:\u0663"},  // an Arabic-Indic digit opens neither a number nor a word
      {"", ""},
      {" \t\n ", ""},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(describe(tokenize_question(c.text)), c.tokens) << c.text;
}

// Punctuation the reader reads as another character keeps the one typed, so that a doubt
// can quote it; everything else, and whatever follows a replaced character, keeps none.
TEST(Tokenizer, PunctuationReadAsAnotherKeepsTheCharacterTyped) {
  const SplitCase cases[] = {
      {"3\u00D74 * 5", "*=\u00D7 *"},
      {"a\u00B7b\u22C5c", "*=\u00B7 *=\u22C5"},
      {"x \u2264 3, 1\u20132", "<=\u2264 ==\u2264 , -=\u2013"},
      {"\u2018r\u2019 (1, 2) - /", "'=\u2018 '=\u2019 - /"},
      {"a\u00A0b * c", "*"},
  };
  for (const SplitCase& c : cases) {
    std::string seen;
    for (const Token& t : tokenize_question(c.text)) {
      if (t.kind != TokenKind::Punct) {
        EXPECT_EQ(t.written, "") << c.text;
        continue;
      }
      if (!seen.empty()) seen += ' ';
      seen += t.text;
      if (!t.written.empty()) seen += "=" + t.written;
    }
    EXPECT_EQ(seen, c.tokens) << c.text;
  }
}

TEST(Tokenizer, WordIsLowerCasedButRebuiltListKeptAsWritten) {
  const auto tokens = tokenize_question("QR \u0394x 1E5 [A, B] (1E5, 2)");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].word, "qr");
  EXPECT_EQ(tokens[1].word, "\u03B4x");
  EXPECT_EQ(tokens[2].word, "1e5");
  EXPECT_EQ(tokens[2].text, "1E5");
  EXPECT_EQ(tokens[3].word, "[a, b]");
  EXPECT_EQ(tokens[4].word, "(1E5, 2)");
}

TEST(Tokenizer, NumberValuesAndNaNForOtherKinds) {
  const auto tokens = tokenize_question("-.5 1e-3 1e400 x (1, 2) .");
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].value, -0.5);
  EXPECT_EQ(tokens[1].value, 0.001);
  EXPECT_TRUE(std::isinf(tokens[2].value));
  for (std::size_t k = 3; k < tokens.size(); ++k) EXPECT_TRUE(std::isnan(tokens[k].value)) << k;
}

TEST(Tokenizer, SpacedMarksTokensThatFollowWhitespace) {
  const auto tokens = tokenize_question("2x f(1, 2) 1.2.3 (3");
  std::string spaced;
  for (const Token& t : tokens) spaced += t.spaced ? '1' : '0';
  // 2 x f (1, 2) 1.2 .3 ( 3
  EXPECT_EQ(spaced, "10101010");
}

TEST(Tokenizer, OpensLineMarksTokensAfterALineBreak) {
  // Blanks are no line break; "\r\n", a blank line and U+2028 each break once.
  const auto tokens = tokenize_question("x = 1\ny  = 2 \r\n\n z\u2028(1, 2) w");
  std::string opens;
  for (const Token& t : tokens) opens += t.opens_line ? '1' : '0';
  // x = 1 y = 2 z (1, 2) w
  EXPECT_EQ(opens, "000100110");
}

TEST(Tokenizer, ReadsAtMost2000CharactersAnd400Tokens) {
  // Characters, not bytes: 2500 two-byte letters are cut after 2000 of them.
  std::string long_word;
  for (int k = 0; k < 2500; ++k) long_word += "\u00E9";
  auto tokens = tokenize_question(long_word);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text.size(), 4000u);

  // "≤" counts once though written as two characters.
  std::string le_text;
  for (int k = 0; k < 1999; ++k) le_text += "a";
  le_text += "\u2264\u2264";
  tokens = tokenize_question(le_text);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2].text, "=");

  std::string words;
  for (int k = 0; k < 450; ++k) words += "a ";
  EXPECT_EQ(tokenize_question(words).size(), 400u);
}

TEST(Tokenizer, IllFormedUtf8BecomesReplacementCharacters) {
  const auto tokens = tokenize_question(std::string("a\xC3 \xFF\xFE b\xE2\x88", 9));
  std::string rebuilt;
  for (const Token& t : tokens) rebuilt += t.text + "|";
  EXPECT_EQ(rebuilt, "a|\uFFFD|\uFFFD|\uFFFD|b|\uFFFD|");
}

TEST(Tokenizer, UnclosedSearchesAreBounded) {
  // A "(" or "[" that never closes becomes punctuation, however long the text.
  std::string text = "(";
  for (int k = 0; k < 1990; ++k) text += "1,";
  auto tokens = tokenize_question(text);
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens[0].text, "(");
  text[0] = '[';
  tokens = tokenize_question(text);
  EXPECT_EQ(tokens[0].kind, TokenKind::Punct);
  EXPECT_EQ(tokens.size(), 400u);
}

}  // namespace
}  // namespace ov
