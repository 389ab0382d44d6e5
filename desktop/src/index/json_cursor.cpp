/*
 * Reads JSON text with a single forward position, pos_, and turns the first fault into a thrown
 * ReadFailure. The token readers skip leading blanks and leave pos_ just behind what they
 * consumed, so calls can follow one another. A container is walked by begin_object or begin_array,
 * then next_member or next_element until it returns false, with the caller consuming exactly one
 * value between calls. skip_value runs these walks recursively, and capture_value uses it to find
 * the slice it passes to the engine's reader.
 */
#include "index/json_cursor.hpp"

#include <cstdint>
#include <variant>

#include "ov/ascii.hpp"
#include "ov/utf8.hpp"

namespace orvane::detail {
namespace {

// The stored documents nest at most 15 levels; anything far deeper is not ours.
constexpr int kMaxDepth = 256;

using ov::detail::is_ascii_digit;

}  // namespace

void JsonCursor::fail(std::string_view what) const {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  throw ReadFailure{std::string(what) + " at line " + std::to_string(line) + " column " + std::to_string(column)};
}

// peek() moves past blanks first, so the position reported is that of the offending token. The
// default case may index text_ because peek() has returned a character other than '\0' there.
void JsonCursor::fail_type(std::string_view what) {
  const char* found = "the end of the text";
  switch (peek()) {
    case '{': found = "an object"; break;
    case '[': found = "a list"; break;
    case '"': found = "a text"; break;
    case 't':
    case 'f': found = "a boolean"; break;
    case 'n': found = "null"; break;
    case '\0': break;
    default: found = is_ascii_digit(text_[pos_]) || text_[pos_] == '-' ? "a number" : "an unexpected character";
  }
  fail("expected " + std::string(what) + ", found " + found);
}

void JsonCursor::skip_blanks() {
  while (pos_ < text_.size()) {
    char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    ++pos_;
  }
}

// Consumes blanks but not the token, so it can be repeated without losing input.
char JsonCursor::peek() {
  skip_blanks();
  return pos_ < text_.size() ? text_[pos_] : '\0';
}

void JsonCursor::expect(char c, std::string_view what) {
  if (peek() != c) fail(std::string(what) + " was expected");
  ++pos_;
}

bool JsonCursor::next_is_null() { return peek() == 'n'; }

void JsonCursor::read_null() {
  skip_blanks();
  // substr clamps at the end of the text, so a cut-off "nul" compares unequal instead of reading
  // beyond it.
  if (text_.substr(pos_, 4) != "null") fail("a value was expected");
  pos_ += 4;
}

std::string JsonCursor::read_string(std::string_view what) {
  if (peek() != '"') fail_type(what);
  ++pos_;
  std::string out;
  for (;;) {
    if (pos_ >= text_.size()) fail("the text ended inside a string");
    char c = text_[pos_++];
    if (c == '"') return out;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
    // be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) fail("a control character inside a string");
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ >= text_.size()) fail("the text ended inside a string");
    char e = text_[pos_++];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        // Reads exactly four digits, shifting four bits for each: "00e9" gives 0xE9. The length is
        // checked up front because the loop indexes without a bound.
        auto hex4 = [&]() -> std::uint32_t {
          if (pos_ + 4 > text_.size()) fail("four hex digits were expected after \\u");
          std::uint32_t v = 0;
          for (int i = 0; i < 4; ++i) {
            char h = text_[pos_++];
            v <<= 4;
            if (is_ascii_digit(h)) v |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<std::uint32_t>(h - 'A' + 10);
            else fail("four hex digits were expected after \\u");
          }
          return v;
        };
        std::uint32_t cp = hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") fail("a lone surrogate in a string");
          pos_ += 2;
          std::uint32_t low = hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate in a string");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          fail("a lone surrogate in a string");
        }
        ov::utf8::append(out, cp);
        break;
      }
      default: fail("an unknown escape in a string");
    }
  }
}

// Needs pos_ on an existing character, which both callers ensure by peeking first.
void JsonCursor::skip_number() {
  auto digits = [&] {
    if (pos_ >= text_.size() || !is_ascii_digit(text_[pos_])) fail("a digit was expected in the number");
    while (pos_ < text_.size() && is_ascii_digit(text_[pos_])) ++pos_;
  };
  if (text_[pos_] == '-') ++pos_;
  // A leading zero stands alone: "012" ends after the 0, and the "12" left over is refused by
  // whatever reads next.
  if (pos_ < text_.size() && text_[pos_] == '0') {
    ++pos_;
  } else {
    digits();
  }
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    digits();
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    digits();
  }
}

std::string JsonCursor::read_number(std::string_view what) {
  char c = peek();
  if (c != '-' && !is_ascii_digit(c)) fail_type(what);
  std::size_t start = pos_;
  skip_number();
  return std::string(text_.substr(start, pos_ - start));
}

void JsonCursor::skip_value() { skip_value_at(0); }

// The depth bounds the recursion, since every nested list or object takes a stack frame. The
// outermost value has depth 0, so depth 256 still passes and 257 fails.
void JsonCursor::skip_value_at(int depth) {
  if (depth > kMaxDepth) fail("lists and objects are nested too deeply");
  char c = peek();
  switch (c) {
    case '{': {
      ++pos_;
      bool first = true;
      std::string key;
      while (next_member(first, key)) skip_value_at(depth + 1);
      return;
    }
    case '[': {
      ++pos_;
      bool first = true;
      while (next_element(first)) skip_value_at(depth + 1);
      return;
    }
    // Going through read_string keeps brackets and escaped quotes inside the text from being taken
    // for structure.
    case '"': read_string("a text"); return;
    case 't':
    case 'f':
    case 'n': {
      std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
      if (text_.substr(pos_, word.size()) != word) fail("a value was expected");
      pos_ += word.size();
      return;
    }
    default:
      if (c == '-' || is_ascii_digit(c)) {
        skip_number();
        return;
      }
      fail("a value was expected");
  }
}

ov::JsonValue JsonCursor::capture_value() {
  // Blanks go first so that the slice starts at the value itself.
  skip_blanks();
  std::size_t start = pos_;
  skip_value();
  // The slice is one complete value, so the engine's reader takes it as it is.
  auto read = ov::parse_json_text(text_.substr(start, pos_ - start));
  if (auto* err = std::get_if<ov::JsonError>(&read)) fail(err->description);
  return std::get<ov::JsonValue>(std::move(read));
}

void JsonCursor::begin_object(std::string_view what) {
  if (peek() != '{') fail_type(what);
  ++pos_;
}

// On true, key is set and pos_ is behind the colon, ready for the value. After a comma a quoted
// name is required, so {"a":1,} fails.
bool JsonCursor::next_member(bool& first, std::string& key) {
  char c = peek();
  if (c == '}') {
    ++pos_;
    return false;
  }
  if (!first) {
    if (c != ',') fail("',' or '}' was expected");
    ++pos_;
  }
  first = false;
  if (peek() != '"') fail("a member name in double quotes was expected");
  key = read_string("a member name");
  expect(':', "':'");
  return true;
}

void JsonCursor::begin_array(std::string_view what) {
  if (peek() != '[') fail_type(what);
  ++pos_;
}

// Only the separator is consumed here. In [1,] the call after the 1 returns true, and it is the
// caller's value read that fails on the bracket.
bool JsonCursor::next_element(bool& first) {
  char c = peek();
  if (c == ']') {
    ++pos_;
    return false;
  }
  if (!first) {
    if (c != ',') fail("',' or ']' was expected");
    ++pos_;
  }
  first = false;
  return true;
}

void JsonCursor::finish() {
  if (peek() != '\0') fail("only blanks may follow the document");
}

}  // namespace orvane::detail
