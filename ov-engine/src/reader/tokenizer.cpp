// The tokenizer every part of the question reader works on: typographic characters are
// normalised first, then the text is split into words, numbers, bracket groups,
// parenthesised lists of numbers and single punctuation characters. Positions and limits
// count Unicode scalar values, never bytes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader_text.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// How far the searches for a closing ")" and "]" look: never reached by a normalised
// question of at most 4000 characters, they only bound the work on any text.
constexpr std::size_t kParenLookahead = 4000;
constexpr std::size_t kBracketLookahead = 4001;
constexpr std::size_t kListPieceLimit = 2000;

// A character of the normalised text that stands for another one typed (× for *).
struct Replaced {
  std::size_t position = 0;
  char32_t typed = 0;
};

struct NormalisedText {
  std::vector<char32_t> chars;
  std::vector<Replaced> replaced;  // by position; empty, unallocated, for plain text
};

// What a superscript character writes as an exponent ("⁻¹" as "-1", "ᵀ" as "T"), or 0.
char32_t superscript_as_typed(char32_t c) {
  switch (c) {
    case 0x2070: return U'0';
    case 0x00B9: return U'1';
    case 0x00B2: return U'2';
    case 0x00B3: return U'3';
    case 0x207B: return U'-';
    case 0x1D40: return U'T';
    default: return c >= 0x2074 && c <= 0x2079 ? U'4' + (c - 0x2074) : 0;
  }
}

// Reads at most 2000 characters; each counts once even when written as two. A run of
// superscripts is the exponent it writes: "A⁻¹" reads as "A^-1", "Lᵀ" as "L^T".
NormalisedText normalise_text(std::string_view text) {
  NormalisedText out;
  out.chars.reserve(std::min(text.size(), kQuestionCharacterLimit) + 8);
  auto put = [&](char32_t typed, std::u32string_view as) {
    for (char32_t c : as) {
      out.replaced.push_back(Replaced{out.chars.size(), typed});
      out.chars.push_back(c);
    }
  };
  std::size_t i = 0;
  bool exponent = false;  // the last character read was a superscript
  for (std::size_t read = 0; i < text.size() && read < kQuestionCharacterLimit; ++read) {
    const std::int32_t scalar = detail::next_scalar(text, i);
    const char32_t c = scalar < 0 ? kReplacement : static_cast<char32_t>(scalar);
    if (const char32_t as = superscript_as_typed(c)) {
      if (!exponent) out.chars.push_back(U'^');
      exponent = true;
      put(c, std::u32string_view(&as, 1));
      continue;
    }
    exponent = false;
    switch (c) {
      case 0x2212: case 0x2013: case 0x2014: put(c, U"-"); break;
      case 0x2018: case 0x2019: put(c, U"'"); break;
      case 0x201C: case 0x201D: put(c, U"\""); break;
      case 0x2264: put(c, U"<="); break;
      case 0x2265: put(c, U">="); break;
      case 0x00D7: case 0x00B7: case 0x22C5: put(c, U"*"); break;
      case 0x2261: put(c, U"="); break;  // "A ≡ [[...]]" names as "=" does
      case 0x00A0: out.chars.push_back(U' '); break;
      // An arrow or harpoon written over a name marks it as a vector ("a⃗"), a hat ("v̂") as a
      // vector or a unit vector: the name is that of the value, which the question gives it.
      case 0x0302: case 0x20D0: case 0x20D1: case 0x20D6: case 0x20D7: case 0x20E1: break;
      default: out.chars.push_back(c);
    }
  }
  return out;
}

using ov::detail::is_ascii_digit;
using ov::detail::is_ascii_letter;
using reader_detail::is_punct;
// ASCII answers without asking ICU: most questions are ASCII throughout.
bool is_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return detail::is_white_space(static_cast<std::int32_t>(c));
}
// The characters that end a line (Unicode's mandatory breaks).
bool is_line_break(char32_t c) {
  return (c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return detail::is_alphabetic(static_cast<std::int32_t>(c));
}
bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  return detail::is_numeric(static_cast<std::int32_t>(c));
}

std::string encode(const std::vector<char32_t>& c, std::size_t begin, std::size_t end) {
  std::string out;
  out.reserve(end - begin);
  for (std::size_t k = begin; k < end; ++k) utf8::append(out, c[k]);
  return out;
}

std::string lower(const std::string& text) {
  bool ascii = true;
  for (unsigned char b : text) ascii = ascii && b < 0x80;
  if (!ascii) return detail::lower_full(text);
  std::string out = text;
  for (char& b : out)
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
  return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Splitter {
 public:
  explicit Splitter(NormalisedText text)
      : c_(std::move(text.chars)), replaced_(std::move(text.replaced)), n_(c_.size()) {}

  std::vector<Token> run() {
    // Room for every token at once: each made one moves none made before it.
    out_.reserve(std::min(n_, kQuestionTokenLimit));
    while (out_.size() < kQuestionTokenLimit && i_ < n_) step();
    return std::move(out_);
  }

 private:
  char32_t at(std::size_t k) const { return k < n_ ? c_[k] : U'\0'; }

  void step() {
    if (is_space(c_[i_])) {
      line_broken_ = line_broken_ || is_line_break(c_[i_]);
      ++i_;
      return;
    }
    const bool spaced = i_ == 0 || is_space(c_[i_ - 1]);
    if (c_[i_] == U'(' && i_ + 1 < n_ && number_list(spaced, U')')) return;
    if (c_[i_] == U'<' && opens_with_number(i_ + 1) && number_list(spaced, U'>')) return;
    if (c_[i_] == U'[') {
      bracket_group(spaced);
      return;
    }
    if (starts_number()) {
      number(spaced);
      return;
    }
    if (is_letter(c_[i_]) || c_[i_] == U'_') {
      word(spaced);
      return;
    }
    std::string text = encode(c_, i_, i_ + 1);
    push_lowered(std::move(text), kNaN, spaced, TokenKind::Punct);
    if (const char32_t typed = typed_at(i_)) utf8::append(out_.back().written, typed);
    ++i_;
  }

  // Whether a number starts at k, past white space ("< -12, -14 >").
  bool opens_with_number(std::size_t k) const {
    while (k < n_ && is_space(c_[k])) ++k;
    return is_ascii_digit(at(k)) || ((at(k) == U'-' || at(k) == U'+' || at(k) == U'.') && is_ascii_digit(at(k + 1)));
  }

  // The character typed where the normalised text holds another one at k, or 0.
  char32_t typed_at(std::size_t k) {
    while (next_replaced_ < replaced_.size() && replaced_[next_replaced_].position < k) ++next_replaced_;
    if (next_replaced_ < replaced_.size() && replaced_[next_replaced_].position == k) return replaced_[next_replaced_].typed;
    return 0;
  }

  void push_lowered(std::string text, double value, bool spaced, TokenKind kind) {
    std::string word = lower(text);
    push(std::move(word), std::move(text), value, spaced, kind);
  }

  void push(std::string word, std::string text, double value, bool spaced, TokenKind kind) {
    out_.push_back(Token{std::move(word), std::move(text), value, spaced, kind, line_broken_, {}});
    line_broken_ = false;
  }

  // "(1, 2)" and "( 1,2 )" are one group, rebuilt as "(1, 2)"; "(5)", "(x, 2)" and
  // "(1-2, 3)" are not lists of numbers. A list typed with an empty entry ("(1, , 3)") is
  // one group too, rebuilt as "(1, , 3)", so that it is read as one list with its empty
  // place; a "," before the ")" alone ("(1, 2,)") is no empty entry and stays apart.
  // A vector written in angle brackets ("<1, 2, 2>") is read so too, closed by ">", and
  // rebuilt in square brackets, "[1, 2, 2]": a vector, never a point (x, y); not between
  // numbers it compares ("0 < 1, 2 > 1").
  bool number_list(bool spaced, char32_t close) {
    const char32_t open = c_[i_];
    std::size_t j = i_ + 1;
    const std::size_t limit = std::min(n_, i_ + 1 + kParenLookahead);
    while (j < limit && c_[j] != open && c_[j] != close) ++j;
    if (j >= limit || c_[j] != close) return false;
    if (close == U'>') {
      std::size_t before = i_, after = j + 1;
      while (before > 0 && is_space(c_[before - 1])) --before;
      while (after < n_ && is_space(c_[after])) ++after;
      if ((before > 0 && is_ascii_digit(c_[before - 1])) || is_ascii_digit(at(after))) return false;
    }
    std::vector<std::string> pieces;  // an empty entry as ""
    std::size_t start = i_ + 1;
    for (std::size_t k = i_ + 1; k <= j; ++k) {
      if (k < j && c_[k] != U',') continue;
      std::size_t b = start, e = k;
      start = k + 1;
      while (b < e && is_space(c_[b])) ++b;
      while (e > b && is_space(c_[e - 1])) --e;
      std::string piece;
      if (b < e) {
        bool digit = false;
        for (std::size_t m = b; m < e; ++m) {
          const char32_t ch = c_[m];
          digit = digit || is_ascii_digit(ch);
          if (!is_ascii_digit(ch) && ch != U'+' && ch != U'-' && ch != U'.' && ch != U'e' && ch != U'E') return false;
        }
        if (!digit) return false;
        piece = encode(c_, b, e);
        if (!detail::read_decimal(piece)) return false;
      }
      pieces.push_back(std::move(piece));
      if (pieces.size() > kListPieceLimit) return false;
    }
    const auto empty_pieces = static_cast<std::size_t>(
        std::count_if(pieces.begin(), pieces.end(), [](const std::string& p) { return p.empty(); }));
    const bool only_a_last_comma = empty_pieces == 1 && pieces.back().empty();
    if (pieces.size() < 2 || empty_pieces == pieces.size() || only_a_last_comma) return false;
    const bool angle = close == U'>';
    std::string text = angle ? "[" : "(";
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) text += ", ";
      text += pieces[k];
    }
    text += angle ? "]" : ")";
    std::string word = text;
    push(std::move(word), std::move(text), kNaN, spaced, TokenKind::Group);
    i_ = j + 1;
    return true;
  }

  void bracket_group(bool spaced) {
    const std::size_t limit = std::min(n_, i_ + kBracketLookahead);
    std::size_t depth = 0;
    for (std::size_t j = i_; j < limit; ++j) {
      if (c_[j] == U'[') ++depth;
      else if (c_[j] == U']' && --depth == 0) {
        if (!holds_list(i_ + 1, j)) break;
        std::string text = encode(c_, i_, j + 1);
        push_lowered(std::move(text), kNaN, spaced, TokenKind::Group);
        i_ = j + 1;
        return;
      }
    }
    push("[", "[", kNaN, spaced, TokenKind::Punct);
    ++i_;
  }

  // Whether the characters from `begin` to `end`, inside square brackets, are a list: a
  // digit or a letter among them, or only what an empty or elided list is written with
  // (brackets, commas, dots and blanks: "[]", "[[...]]"). Brackets around other marks
  // ("A[ = ]" of a garbled paste) hold no value.
  bool holds_list(std::size_t begin, std::size_t end) const {
    bool marks = false;
    for (std::size_t k = begin; k < end; ++k) {
      const char32_t ch = c_[k];
      if (is_numeric(ch) || is_letter(ch)) return true;
      marks = marks || !(is_space(ch) || std::u32string_view(U"[],.\u2026").find(ch) != std::u32string_view::npos);
    }
    return !marks;
  }

  bool sign_opens_number() const {
    const bool digit_follows = is_ascii_digit(at(i_ + 1)) || (at(i_ + 1) == U'.' && is_ascii_digit(at(i_ + 2)));
    if (!digit_follows) return false;
    if (i_ == 0) return true;
    const char32_t before = c_[i_ - 1];
    return is_space(before) || std::u32string_view(U"([{,=:;<>").find(before) != std::u32string_view::npos;
  }

  bool starts_number() const {
    const char32_t ch = c_[i_];
    if (is_ascii_digit(ch)) return true;
    if (ch == U'.') return is_ascii_digit(at(i_ + 1));
    return (ch == U'+' || ch == U'-') && sign_opens_number();
  }

  void number(bool spaced) {
    std::size_t k = i_;
    if (c_[k] == U'+' || c_[k] == U'-') ++k;
    while (k < n_ && is_ascii_digit(c_[k])) ++k;
    if (at(k) == U'.' && is_ascii_digit(at(k + 1))) {
      ++k;
      while (k < n_ && is_ascii_digit(c_[k])) ++k;
    }
    if (at(k) == U'e' || at(k) == U'E') {
      std::size_t m = k + 1;
      if (at(m) == U'+' || at(m) == U'-') ++m;
      if (is_ascii_digit(at(m))) {
        while (m < n_ && is_ascii_digit(c_[m])) ++m;
        // "2e3x" is the number 2 and the word "e3x".
        if (m == n_ || !is_letter(c_[m])) k = m;
      }
    }
    std::string text = encode(c_, i_, k);
    const auto value = detail::read_decimal(text);
    push_lowered(std::move(text), value ? *value : kNaN, spaced, TokenKind::Number);
    i_ = k;
    // A size written together ("2x2", "3x3") is read as "2 x 2": the "x" becomes a word of
    // its own and the digits after it the next number.
    if (size_written_together()) {
      push("x", "x", kNaN, false, TokenKind::Word);
      ++i_;
    }
  }

  // Whether "x" and digits follow a whole number at i_ as the other side of a size, not as
  // an indexed unknown of an equation ("2x1 + 3x2 = 5"): the digits end the word and no
  // operator or equation sign comes next.
  bool size_written_together() const {
    if (at(i_) != U'x' || !is_ascii_digit(at(i_ + 1))) return false;
    if (out_.back().text.find_first_not_of("0123456789") != std::string::npos) return false;
    std::size_t k = i_ + 1;
    while (k < n_ && is_ascii_digit(c_[k])) ++k;
    if (is_letter(at(k)) || is_numeric(at(k)) || at(k) == U'_' || (at(k) == U'.' && is_ascii_digit(at(k + 1))))
      return false;
    while (k < n_ && is_space(c_[k])) ++k;
    return std::u32string_view(U"+-=*/^<>").find(at(k)) == std::u32string_view::npos;
  }

  void word(bool spaced) {
    std::size_t k = i_ + 1;
    while (k < n_) {
      const char32_t ch = c_[k];
      if (is_letter(ch) || is_numeric(ch) || ch == U'_') ++k;
      else if ((ch == U'-' || ch == U'\'') && k + 1 < n_ && is_letter(c_[k + 1])) k += 2;
      else break;
    }
    // A prime is part of a name ("A'" is another matrix than "A"): a name of one or two
    // characters, not opened by a quote ("'r'"), takes the primes written right after it,
    // unless a letter or a function's parenthesis follows them ("p'(x)" is a derivative).
    if (k - i_ <= 2 && at(k) == U'\'' && (i_ == 0 || c_[i_ - 1] != U'\'')) {
      std::size_t primes = k;
      while (at(primes) == U'\'') ++primes;
      if (!is_letter(at(primes)) && !is_numeric(at(primes)) && at(primes) != U'(') k = primes;
    }
    // A point's name typed against the word before it ("whereP(-3, 0, 2)") is a word of its
    // own: small letters, then the one capital right before the coordinates.
    if (k - i_ >= 3 && at(k) == U'(' && (is_ascii_digit(at(k + 1)) || at(k + 1) == U'-' || at(k + 1) == U'+') &&
        c_[k - 1] >= U'A' && c_[k - 1] <= U'Z' &&
        std::all_of(c_.begin() + static_cast<std::ptrdiff_t>(i_), c_.begin() + static_cast<std::ptrdiff_t>(k - 1),
                    [](char32_t ch) { return ch >= U'a' && ch <= U'z'; })) {
      push_lowered(encode(c_, i_, k - 1), kNaN, spaced, TokenKind::Word);
      push_lowered(encode(c_, k - 1, k), kNaN, false, TokenKind::Word);
      i_ = k;
      return;
    }
    // A coefficient typed against the word before its equation ("equations5 x+y+z=10") is a
    // number of its own: small letters, four or more, then digits, then apart from them an
    // unknown's letter and the sign after it.
    if (const std::size_t digits = coefficient_against_word(k); digits < k) {
      push_lowered(encode(c_, i_, digits), kNaN, spaced, TokenKind::Word);
      i_ = digits;
      number(false);
      return;
    }
    std::string text = encode(c_, i_, k);
    push_lowered(std::move(text), kNaN, spaced, TokenKind::Word);
    i_ = k;
  }

  // Where the word from i_ to `end` is small letters, four or more, and digits that the
  // first term of an equation follows ("equations5 x+y"), the first digit's place; `end`
  // otherwise.
  std::size_t coefficient_against_word(std::size_t end) const {
    constexpr std::size_t kLeastLetters = 4;
    std::size_t digits = i_;
    while (digits < end && c_[digits] >= U'a' && c_[digits] <= U'z') ++digits;
    if (digits - i_ < kLeastLetters || digits == end ||
        !std::all_of(c_.begin() + static_cast<std::ptrdiff_t>(digits), c_.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t ch) { return is_ascii_digit(ch); }))
      return end;
    std::size_t k = end;
    if (!is_space(at(k))) return end;
    while (is_space(at(k))) ++k;
    if (!is_ascii_letter(at(k)) || is_letter(at(k + 1)) || is_numeric(at(k + 1))) return end;
    ++k;
    while (at(k) == U' ') ++k;
    return at(k) == U'+' || at(k) == U'-' || at(k) == U'=' ? digits : end;
  }

  std::vector<char32_t> c_;
  std::vector<Replaced> replaced_;
  std::size_t next_replaced_ = 0;  // the splitter only moves forward
  std::size_t n_;
  std::size_t i_ = 0;
  bool line_broken_ = false;  // a line break since the last token
  std::vector<Token> out_;
};

// A number that can be an entry of a matrix typed as a form takes one: a number written
// apart from the word after it ("2x" is a term) and from a sign or factor before it.
bool entry_at(const std::vector<Token>& t, std::size_t k) {
  if (t[k].kind != TokenKind::Number || !std::isfinite(t[k].value)) return false;
  return k + 1 >= t.size() || t[k + 1].spaced || t[k + 1].kind == TokenKind::Punct;
}

// The rows of a matrix typed as a form takes it, without brackets, from `k`: numbers apart,
// rows ended by ";" ("1 2; 3 4") or by a line break (one row a line, pasted), two rows at
// least, of one length of two or more. The token after the last entry; nothing where no
// such matrix starts at `k`.
std::optional<std::size_t> matrix_rows_at(const std::vector<Token>& t, std::size_t k, std::string& rows) {
  constexpr std::size_t kLeastSide = 2;
  std::size_t columns = 0;
  std::size_t count = 0;
  std::size_t end = k;  // past the last row taken: a ";" before a row that is none stays apart
  std::string out;
  while (true) {
    std::size_t m = k;
    std::string row;
    while (m < t.size() && entry_at(t, m) && (m == k || !t[m].opens_line)) {
      if (m > k) row.push_back(' ');
      row += t[m].text;
      ++m;
    }
    const std::size_t width = m - k;
    if (width < kLeastSide || (count > 0 && width != columns)) break;
    columns = width;
    ++count;
    if (!out.empty()) out += "; ";
    out += row;
    k = end = m;
    // The next row: after a ";", or on a line of its own.
    if (k + 1 < t.size() && is_punct(t[k], ";") && entry_at(t, k + 1)) {
      ++k;
      continue;
    }
    if (k < t.size() && t[k].opens_line && entry_at(t, k)) continue;
    break;
  }
  if (count < kLeastSide) return std::nullopt;
  rows = std::move(out);
  return end;
}

// Matrices typed without brackets as the forms take them ("1 2; 3 4", or rows pasted one a
// line) made one bracket group each ("[1 2; 3 4]"), which the list reader reads as the form
// does; parentheses around one go with it ("(3 5; 1 2)"). A run of numbers that starts
// inside a formula ("x + 1 2; ...") is none.
void group_matrices_typed_as_forms(std::vector<Token>& t) {
  if (t.size() >= kQuestionTokenLimit) return;  // a question cut short is refused as too long
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!entry_at(t, i)) continue;
    if (i > 0 && (t[i - 1].kind == TokenKind::Number || is_punct(t[i - 1], "+") || is_punct(t[i - 1], "-") ||
                  is_punct(t[i - 1], "*") || is_punct(t[i - 1], "/") || is_punct(t[i - 1], "^")))
      continue;
    std::string rows;
    const std::optional<std::size_t> end = matrix_rows_at(t, i, rows);
    if (!end) continue;
    std::size_t first = i;
    std::size_t last = *end;  // one past
    if (first > 0 && is_punct(t[first - 1], "(") && last < t.size() && is_punct(t[last], ")")) {
      --first;
      ++last;
    }
    Token group;
    group.text = "[" + rows + "]";
    group.word = group.text;
    group.value = kNaN;
    group.spaced = t[first].spaced;
    group.opens_line = t[first].opens_line;
    group.kind = TokenKind::Group;
    t[first] = std::move(group);
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(first) + 1, t.begin() + static_cast<std::ptrdiff_t>(last));
    i = first;
  }
}

// A name written with its index as subscript digits ("A₂", "x₁₀") where the question spells
// it elsewhere with the index typed, "A_2" or "A2", takes that spelling: both are one name.
// Only a final run of subscript digits is an index.
void spell_subscripts(std::vector<Token>& tokens) {
  constexpr char32_t kSubscriptZero = 0x2080;
  constexpr char32_t kSubscriptNine = 0x2089;
  for (Token& t : tokens) {
    // Every subscript digit is written with the lead bytes E2 82: ASCII words pass at once.
    if (t.kind != TokenKind::Word || t.text.find("\xE2\x82") == std::string::npos) continue;
    std::u32string scalars;
    for (std::size_t i = 0; i < t.text.size();) {
      const std::int32_t c = detail::next_scalar(t.text, i);
      scalars.push_back(c < 0 ? kReplacement : static_cast<char32_t>(c));
    }
    std::size_t index = scalars.size();
    while (index > 1 && scalars[index - 1] >= kSubscriptZero && scalars[index - 1] <= kSubscriptNine) --index;
    if (index == scalars.size()) continue;
    std::string base;
    for (std::size_t k = 0; k < index; ++k) utf8::append(base, scalars[k]);
    std::string digits;
    for (std::size_t k = index; k < scalars.size(); ++k)
      digits.push_back(static_cast<char>('0' + (scalars[k] - kSubscriptZero)));
    for (std::string spelled : {base + "_" + digits, base + digits}) {
      const bool written = std::any_of(tokens.begin(), tokens.end(), [&](const Token& other) {
        return other.kind == TokenKind::Word && other.text == spelled;
      });
      if (!written) continue;
      t.text = std::move(spelled);
      t.word = lower(t.text);
      break;
    }
  }
}

}  // namespace

std::vector<Token> tokenize_question(std::string_view text) {
  std::vector<Token> tokens = Splitter(normalise_text(text)).run();
  group_matrices_typed_as_forms(tokens);
  spell_subscripts(tokens);
  return tokens;
}

}  // namespace ov
