// The question reader's text layer: the tokens of a question, the normal form in which
// words are compared, and the readers of a unit written after a number and of a list of
// numbers written as a bracket group.
// Implemented in src/reader/ (tokenizer.cpp, word_forms.cpp, unit_reader.cpp, list_reader.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/json.hpp"
#include "ov/units.hpp"

namespace ov {

// ---- Tokens ---------------------------------------------------------------------------

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, Group = 2, Punct = 3 };

struct Token {
  std::string word;  // text lower-cased (a parenthesised list of numbers: text unchanged)
  std::string text;  // as written in the normalised question
  double value = 0.0;  // a Number's value; NaN for every other kind
  bool spaced = false;  // starts the text or follows whitespace
  TokenKind kind = TokenKind::Punct;
  bool opens_line = false;  // a line break stands before it: a line of its own begins here
  // A punctuation character read as another ("×" and "·" read as "*"): the character as
  // typed, so that what the reader says quotes the user. Empty otherwise.
  std::string written;
};

// What one question may hold: characters read (Unicode scalar values) and tokens made.
inline constexpr std::size_t kQuestionCharacterLimit = 2000;
inline constexpr std::size_t kQuestionTokenLimit = 400;

// Splits a text into words, numbers, bracket groups, parenthesised lists of numbers and
// single punctuation characters. Reads at most 2000 characters, makes at most 400 tokens;
// ill-formed UTF-8 is read as U+FFFD. Never fails.
std::vector<Token> tokenize_question(std::string_view text);

// ---- Word forms -----------------------------------------------------------------------

// The one form in which the reader compares words: a few Greek letters by name, and a
// plural ending dropped ("entries" -> "entry", "vectors" -> "vector"). Case-sensitive.
std::string normalise_word(std::string_view word);
// The normalised words of a text without stop words, in text order, with the pieces of
// hyphenated words added after them.
std::vector<std::string> content_words(std::string_view text);
// The same over a text already tokenized.
std::vector<std::string> content_words(std::span<const Token> tokens);

// ---- Units and lists ------------------------------------------------------------------

struct UnitReading {
  std::string text;        // the unit as written ("m/s^2")
  std::size_t tokens = 0;  // tokens after the number that it spans, 1 to 7
  Unit unit;
};

// The longest unit written right after the number at `position`, or nothing.
std::optional<UnitReading> read_unit_after(std::span<const Token> tokens, std::size_t position);
// A list of numbers ("[[1, 2], [3, 4]]", "(1, 0)", "[1, 2,]") as a JSON array of numbers
// and arrays, at most three levels deep and 2000 entries per array; nothing otherwise.
std::optional<JsonValue> parse_bracket_list(std::string_view text);
// Two lists of the same shape whose numbers agree to a relative 1e-9.
bool same_numbers(const JsonValue& a, const JsonValue& b);

// ---- Numbers --------------------------------------------------------------------------

// The largest magnitude the reader places into an integer input: beyond it a double no
// longer holds every whole number, and a cast would saturate or be undefined.
inline constexpr double kReaderIntegerLimit = 9e15;
// A finite whole number of magnitude at most 9e15 as an integer; nothing otherwise.
std::optional<std::int64_t> reader_integer(double value);
// Two doubles agree when both are finite and |x - y| <= max(|x|, |y|, 1e-300) * tolerance.
bool reader_numbers_equal(double x, double y, double tolerance = 1e-9);

}  // namespace ov
