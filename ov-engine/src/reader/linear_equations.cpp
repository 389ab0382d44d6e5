// A system of linear equations written out, read into the coefficient matrix and the
// right-hand side of Ax = b. Every capability of linear systems takes these two inputs, so
// one reader serves them all: solving a system, classifying it, or running a named
// iteration on it ("Use the Jacobi method to solve 10x + y + z = 12, ...").
#include "linear_equations.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "naming.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {
namespace {

// Each digit of the index written after an unknown's letter, in turn, passed to `digit` as
// its value: typed ("x12", "x_12") or in subscript digits ("x₁₂", each the three bytes E2 82
// 80 to E2 82 89). The number of digits, 0 for a letter alone; nothing for any other ending.
template <typename Digit>
std::optional<std::size_t> for_each_index_digit(std::string_view after_letter, Digit digit) {
  constexpr std::string_view kSubscriptLead = "\xE2\x82";
  std::size_t count = 0;
  if (after_letter.starts_with(kSubscriptLead)) {
    for (std::size_t k = 0; k < after_letter.size(); k += 3, ++count) {
      const auto last = static_cast<unsigned char>(k + 2 < after_letter.size() ? after_letter[k + 2] : 0);
      if (after_letter.substr(k, 2) != kSubscriptLead || last < 0x80 || last > 0x89) return std::nullopt;
      digit(static_cast<unsigned>(last - 0x80));
    }
    return count;
  }
  if (after_letter.starts_with('_')) {
    after_letter.remove_prefix(1);
    if (after_letter.empty()) return std::nullopt;
  }
  for (const char c : after_letter) {
    if (!detail::is_ascii_digit(static_cast<unsigned char>(c))) return std::nullopt;
    digit(static_cast<unsigned>(c - '0'));
    ++count;
  }
  return count;
}

// The bytes of the letter that opens an unknown's name: a Latin letter, or a small Greek one
// ("α", "β", "θ": homework names unknowns so too), but not π, which is the number; 0 for
// any other start.
std::size_t letter_length(std::string_view text) {
  if (!text.empty() && detail::is_ascii_letter(static_cast<unsigned char>(text[0]))) return 1;
  if (text.size() < 2) return 0;
  // α to ο are CE B1 to CE BF, π to ω CF 80 to CF 89.
  const auto lead = static_cast<unsigned char>(text[0]);
  const auto trail = static_cast<unsigned char>(text[1]);
  const bool greek =
      (lead == 0xCE && trail >= 0xB1 && trail <= 0xBF) || (lead == 0xCF && trail >= 0x81 && trail <= 0x89);
  return greek ? 2 : 0;
}

}  // namespace

bool is_unknown_name(std::string_view text) {
  constexpr std::size_t kLongestTyped = 3;  // after the letter: "_12", "123"
  constexpr std::size_t kMostSubscripts = 2;
  const std::size_t letter = letter_length(text);
  if (letter == 0) return false;
  if (text.size() == letter) return true;
  const bool typed = text[letter] == '_' || detail::is_ascii_digit(static_cast<unsigned char>(text[letter]));
  if (typed && text.size() - letter > kLongestTyped) return false;
  const std::optional<std::size_t> digits = for_each_index_digit(text.substr(letter), [](unsigned) {});
  return digits && (typed || *digits <= kMostSubscripts);
}

namespace {

bool is_mark(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }
bool is_signed_number(const Token& t) {
  return t.kind == TokenKind::Number && (t.text.starts_with('-') || t.text.starts_with('+'));
}

// A decimal number as typed ("-1.25") as a whole count of its smallest place ("-125") and
// the number of its places (2); nothing where it is written with an exponent, or its count
// is past the whole numbers a double holds exactly.
struct DecimalCount {
  std::int64_t count = 0;
  std::size_t places = 0;
};
constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
constexpr std::size_t kMostPlaces = 15;

std::optional<DecimalCount> decimal_count(std::string_view text, std::size_t places) {
  if (text.find_first_of("eE") != std::string_view::npos) return std::nullopt;
  std::string digits;
  std::size_t own_places = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '.') own_places = text.size() - k - 1;
    else if (text[k] != '+') digits.push_back(text[k]);
  }
  if (own_places > places) return std::nullopt;
  digits.append(places - own_places, '0');
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (error != std::errc() || end != digits.data() + digits.size() || count >= kExactLimit || count <= -kExactLimit)
    return std::nullopt;
  return DecimalCount{count, places};
}

// The places of a decimal number as typed ("1.25" has 2).
std::size_t places_of(std::string_view text) {
  const std::size_t dot = text.find('.');
  return dot == std::string_view::npos ? 0 : text.size() - dot - 1;
}

// A count of a decimal place as a decimal text: the point set `places` from the end, the
// zeros after the last digit that counts left out.
std::string decimal_text(DecimalCount d) {
  const std::string digits = std::to_string(d.count < 0 ? -d.count : d.count);
  const std::string padded =
      std::string(digits.size() <= d.places ? d.places + 1 - digits.size() : 0, '0') + digits;
  std::string out(d.count < 0 ? "-" : "");
  out.append(padded, 0, padded.size() - d.places);
  std::string_view fraction = std::string_view(padded).substr(padded.size() - d.places);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) out.append(".").append(fraction);
  return out;
}

// The exact sum of decimal numbers as typed ("1.5", "-0.25"), as a decimal text: each read
// as a whole count of the smallest place any of them has, so that the sum is exact where
// the counts are whole numbers a double holds exactly; nothing where one is written with an
// exponent or too many digits.
std::optional<std::string> decimal_sum(std::span<const std::string> texts) {
  std::size_t places = 0;
  for (const std::string& text : texts) places = std::max(places, places_of(text));
  if (places > kMostPlaces) return std::nullopt;
  DecimalCount sum{0, places};
  for (const std::string& text : texts) {
    const std::optional<DecimalCount> term = decimal_count(text, places);
    if (!term) return std::nullopt;
    sum.count += term->count;
    if (sum.count >= kExactLimit || sum.count <= -kExactLimit) return std::nullopt;
  }
  return decimal_text(sum);
}

// The exact product of two decimal numbers as typed ("2", "-1.5": "-3"), as a decimal text;
// nothing where it is past what `decimal_sum` reads exactly.
std::optional<std::string> decimal_product(std::string_view a, std::string_view b) {
  const std::optional<DecimalCount> x = decimal_count(a, places_of(a));
  const std::optional<DecimalCount> y = decimal_count(b, places_of(b));
  if (!x || !y || x->places + y->places > kMostPlaces) return std::nullopt;
  std::int64_t count = 0;
  if (__builtin_mul_overflow(x->count, y->count, &count) || count >= kExactLimit || count <= -kExactLimit)
    return std::nullopt;
  return decimal_text(DecimalCount{count, x->places + y->places});
}

// One term of an equation, on the side of the unknowns: an unknown with its coefficient, or
// a constant (no unknown), which counts on the right-hand side with its sign turned.
struct Term {
  std::string unknown;  // empty for a constant
  double value = 0.0;
  std::string typed;  // the number as typed, signed; empty where none is written
  bool alone = false;  // the one term of its side
  std::string rounded{};  // a fraction no decimal writes, as typed ("1/3"): `value` is its nearest double
};

// A number as typed with the sign written before it ("- 2.5" is "-2.5"); empty where the
// two signs cannot be written as one.
std::string signed_text(const Token& number, double sign) {
  if (sign > 0) return number.text;
  return number.text.starts_with('-') || number.text.starts_with('+') ? std::string() : "-" + number.text;
}

// A term taken to the other side of its equation, its sign turned.
Term moved(Term term) {
  term.value = -term.value;
  if (term.typed.starts_with('-')) term.typed.erase(0, 1);
  else if (term.typed.starts_with('+')) term.typed[0] = '-';
  else if (!term.typed.empty()) term.typed.insert(term.typed.begin(), '-');
  return term;
}


// The numerator and denominator of a fraction typed as one character ("½", "⅓"), or nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> vulgar_fraction(std::string_view text) {
  static constexpr struct {
    std::string_view text;
    std::int64_t numerator;
    std::int64_t denominator;
  } kFractions[] = {
      {"\u00BC", 1, 4}, {"\u00BD", 1, 2}, {"\u00BE", 3, 4}, {"\u2150", 1, 7}, {"\u2151", 1, 9},
      {"\u2152", 1, 10}, {"\u2153", 1, 3}, {"\u2154", 2, 3}, {"\u2155", 1, 5}, {"\u2156", 2, 5},
      {"\u2157", 3, 5}, {"\u2158", 4, 5}, {"\u2159", 1, 6}, {"\u215A", 5, 6}, {"\u215B", 1, 8},
      {"\u215C", 3, 8}, {"\u215D", 5, 8}, {"\u215E", 7, 8},
  };
  for (const auto& f : kFractions)
    if (f.text == text) return std::pair{f.numerator, f.denominator};
  return std::nullopt;
}

bool is_vulgar_fraction(const Token& t) { return t.kind == TokenKind::Punct && vulgar_fraction(t.text).has_value(); }

// A whole number as typed ("3", "-12"), or nothing.
std::optional<std::int64_t> whole_number(const Token& t) {
  if (t.kind != TokenKind::Number) return std::nullopt;
  std::string_view text = t.text;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value >= kExactLimit || value <= -kExactLimit)
    return std::nullopt;
  return value;
}

// The fraction p/q as the decimal text that writes it exactly; nothing where none does (a
// third: q has a prime factor other than 2 and 5) or it needs more places than are read.
std::optional<std::string> fraction_decimal(std::int64_t p, std::int64_t q) {
  if (q == 0) return std::nullopt;
  if (q < 0) {
    p = -p;
    q = -q;
  }
  const std::int64_t common = std::gcd(p < 0 ? -p : p, q);
  p /= common;
  q /= common;
  std::size_t places = 0;
  std::int64_t scale = 1;  // 10^places / q, once q is a factor of 10^places
  std::int64_t rest = q;
  while (rest % 10 == 0 || rest % 2 == 0 || rest % 5 == 0) {
    if (rest % 10 == 0) rest /= 10;
    else if (rest % 2 == 0) rest /= 2, scale *= 5;
    else rest /= 5, scale *= 2;
    if (++places > kMostPlaces) return std::nullopt;
  }
  if (rest != 1) return std::nullopt;
  std::int64_t count = 0;
  if (__builtin_mul_overflow(p, scale, &count) || count >= kExactLimit || count <= -kExactLimit) return std::nullopt;
  return decimal_text(DecimalCount{count, places});
}

// A coefficient written as a fraction from `k`, and the token after it: one character ("½"),
// or a number or a quotient of whole numbers in parentheses ("(1/2)", "(-3)"). The decimal
// that writes it exactly, or nothing in `decimal` where none does.
struct WrittenFraction {
  std::string typed;  // "1/3", "⅓"
  std::optional<std::string> decimal;
  double nearest = 0.0;  // the double nearest to it, where no decimal writes it
  std::size_t next = 0;
};

// A fraction of whole numbers, the double nearest to it where no decimal writes it: both
// are doubles exactly, so that their quotient is rounded once.
WrittenFraction fraction_of(std::string typed, std::int64_t p, std::int64_t q, std::size_t next) {
  std::optional<std::string> decimal = fraction_decimal(p, q);
  const double nearest = decimal ? 0.0 : static_cast<double>(p) / static_cast<double>(q);
  return WrittenFraction{std::move(typed), std::move(decimal), nearest, next};
}

std::optional<WrittenFraction> written_fraction(std::span<const Token> t, std::size_t k) {
  if (k >= t.size()) return std::nullopt;
  if (const auto f = vulgar_fraction(t[k].kind == TokenKind::Punct ? t[k].text : std::string_view()))
    return fraction_of(t[k].text, f->first, f->second, k + 1);
  if (!is_mark(t[k], "(") || k + 2 >= t.size() || t[k + 1].kind != TokenKind::Number) return std::nullopt;
  if (is_mark(t[k + 2], ")")) {
    if (!std::isfinite(t[k + 1].value) || t[k + 1].text.find_first_of("eE") != std::string::npos) return std::nullopt;
    return WrittenFraction{t[k + 1].text, std::string(t[k + 1].text), 0.0, k + 3};
  }
  if (k + 4 >= t.size() || !is_mark(t[k + 2], "/") || !is_mark(t[k + 4], ")") || t[k + 3].text.starts_with('-') ||
      t[k + 3].text.starts_with('+'))
    return std::nullopt;
  const std::optional<std::int64_t> p = whole_number(t[k + 1]);
  const std::optional<std::int64_t> q = whole_number(t[k + 3]);
  if (!p || !q || *q == 0) return std::nullopt;
  return fraction_of(t[k + 1].text + "/" + t[k + 3].text, *p, *q, k + 5);
}

// Whether an unknown's name stands in parentheses at `k` ("(y)" of "3(y)", "-(y)").
bool parenthesised_unknown(std::span<const Token> t, std::size_t k) {
  return k + 2 < t.size() && is_mark(t[k], "(") && t[k + 1].kind == TokenKind::Word &&
         is_unknown_name(t[k + 1].text) && is_mark(t[k + 2], ")");
}

bool opens_equation(std::span<const Token> t, std::size_t k);

// Whether a token can open an equation: a sign, a coefficient (a fraction too, "½", "(1/2)")
// or an unknown (in parentheses too), alone or first of a word of several ("x-y-z").
bool could_open_equation(const Token& t) {
  return is_mark(t, "+") || is_mark(t, "-") || t.kind == TokenKind::Number || is_mark(t, "(") ||
         is_vulgar_fraction(t) ||
         (t.kind == TokenKind::Word && is_unknown_name(std::string_view(t.text).substr(0, t.text.find('-'))));
}

// The terms of one side of an equation from `k`, each signed as written, into `out`; the
// token after them. A term joins the one before it by its sign on the same line ("2x + 1",
// "10 - y"); a number or an unknown that is a factor of more ("x/2", "2^x") is no term. On
// the right side, a term written apart that opens an equation of its own opens the next
// equation instead ("x+y-z=-8 3x-y+z=-4 -x+2y+2z=21", a system pasted without its line
// breaks).
std::optional<std::size_t> read_side(std::span<const Token> t, std::size_t k, std::vector<Term>& out,
                                     bool right_side = false) {
  for (bool first = true;; first = false) {
    if (k >= t.size()) return first ? std::nullopt : std::optional<std::size_t>(k);
    const bool sign_mark = is_mark(t[k], "+") || is_mark(t[k], "-");
    if (!first && (t[k].opens_line || !(sign_mark || is_signed_number(t[k])))) return k;
    if (!first && right_side && t[k].spaced && opens_equation(t, k)) return k;
    const double sign = sign_mark && t[k].text == "-" ? -1.0 : 1.0;
    if (sign_mark && ++k >= t.size()) return std::nullopt;
    Term term{std::string(), sign, std::string()};
    bool number = false;
    // A coefficient written as a fraction ("(1/2)b", "½b", "(-3)x") is exactly its decimal;
    // one that no decimal writes exactly (a third) is the double nearest to it, as a form
    // holds it.
    if (const std::optional<WrittenFraction> fraction = written_fraction(t, k)) {
      if (fraction->decimal) {
        // The sign before the parentheses times the sign in them ("+ (-1)B", "-(-2)x").
        std::string_view digits = *fraction->decimal;
        const bool negative = digits.starts_with('-') != (sign < 0);
        if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
        term.typed.reserve(digits.size() + 1);
        if (negative) term.typed.push_back('-');
        term.typed.insert(term.typed.end(), digits.begin(), digits.end());
        term.value = detail::read_decimal(term.typed).value_or(NAN);
      } else {
        term.value = sign * fraction->nearest;
        term.rounded.reserve(fraction->typed.size() + 1);
        if (sign < 0) term.rounded.push_back('-');
        term.rounded.insert(term.rounded.end(), fraction->typed.begin(), fraction->typed.end());
      }
      if (!std::isfinite(term.value)) return std::nullopt;
      number = true;
      k = fraction->next;
      if (k + 1 < t.size() && is_mark(t[k], "*") &&
          ((t[k + 1].kind == TokenKind::Word && is_unknown_name(t[k + 1].text)) || parenthesised_unknown(t, k + 1)))
        ++k;
    } else if (t[k].kind == TokenKind::Number) {
      if ((sign_mark && is_signed_number(t[k])) || !(t[k].value == t[k].value)) return std::nullopt;
      term.value = sign * t[k].value;
      term.typed = signed_text(t[k], sign);
      number = true;
      ++k;
      // Numbers written as a product are that product ("2*3", a named number written where
      // its name stands in "2z"); a coefficient may be written with the sign of a product
      // before its unknown ("2*x", "2·x").
      while (k + 1 < t.size() && is_mark(t[k], "*")) {
        // The factor's own sign, if one: "2*-3".
        const bool negative = is_mark(t[k + 1], "-");
        const std::size_t f = negative || is_mark(t[k + 1], "+") ? k + 2 : k + 1;
        if (f >= t.size() || t[f].kind != TokenKind::Number || (f > k + 1 && is_signed_number(t[f]))) break;
        const std::optional<std::string> product =
            decimal_product(term.typed, negative ? "-" + t[f].text : std::string(t[f].text));
        if (!product) return std::nullopt;
        term.typed = *product;
        term.value = detail::read_decimal(*product).value_or(NAN);
        k = f + 1;
      }
      if (k + 1 < t.size() && is_mark(t[k], "*") &&
          ((t[k + 1].kind == TokenKind::Word && is_unknown_name(t[k + 1].text)) || parenthesised_unknown(t, k + 1)))
        ++k;
    }
    // "x-y-z" is one word of three unknowns, the last two subtracted; a coefficient and its
    // unknown stand on one line.
    std::vector<std::string_view> pieces;
    // On the right side, a number then an unknown written apart that opens an equation of
    // its own is a constant, and the next equation ("2x + y = 4 x - y = -1"): read as a
    // product, the equation would have two "=".
    if (number && right_side && k < t.size() && t[k].kind == TokenKind::Word && t[k].spaced && opens_equation(t, k)) {
      out.push_back(std::move(term));
      return k;
    }
    // An unknown in parentheses is the unknown ("3(y)", "-(y)").
    const bool parenthesised = k < t.size() && !(number && t[k].opens_line) && parenthesised_unknown(t, k);
    if (parenthesised) pieces.push_back(t[k + 1].text);
    else if (k < t.size() && t[k].kind == TokenKind::Word && !(number && t[k].opens_line))
      for_each_piece(std::string_view(t[k].text), '-', [&](std::string_view p) { pieces.push_back(p); });
    if (!pieces.empty() && std::all_of(pieces.begin(), pieces.end(), is_unknown_name)) {
      term.unknown = std::string(pieces.front());
      out.push_back(std::move(term));
      for (std::size_t p = 1; p < pieces.size(); ++p) out.push_back(Term{std::string(pieces[p]), -1.0, std::string()});
      k += parenthesised ? 3 : 1;
    } else if (number && (pieces.empty() || t[k].spaced || t[k].opens_line)) {
      out.push_back(std::move(term));  // a constant; a word apart from it is no factor of it
    } else {
      return std::nullopt;
    }
    if (k < t.size() && (is_mark(t[k], "^") || is_mark(t[k], "*") || is_mark(t[k], "/"))) return std::nullopt;
  }
}

// Whether the terms from `k` are the left side of an equation, an unknown among them.
bool opens_equation(std::span<const Token> t, std::size_t k) {
  std::vector<Term> left;
  const std::optional<std::size_t> equals = read_side(t, k, left);
  return equals && *equals < t.size() && is_mark(t[*equals], "=") &&
         std::any_of(left.begin(), left.end(), [](const Term& term) { return !term.unknown.empty(); });
}

struct Equation {
  std::vector<Term> terms;  // the unknowns' terms and the constants, all on the left
  std::size_t end = 0;      // the token after the equation
};

// The linear equation that starts at `i`, if one does: terms on either side of its "=", an
// unknown among them ("y = 2x + 1", "3x + 2y = 10 - y", "x + y = 3").
std::optional<Equation> equation_at(std::span<const Token> t, std::size_t i) {
  Equation e;
  const std::optional<std::size_t> equals = read_side(t, i, e.terms);
  if (!equals || *equals >= t.size() || !is_mark(t[*equals], "=")) return std::nullopt;
  std::vector<Term> right;
  const std::optional<std::size_t> end = read_side(t, *equals + 1, right, true);
  if (!end) return std::nullopt;
  if (e.terms.size() == 1) e.terms.front().alone = true;
  if (right.size() == 1) right.front().alone = true;
  for (Term& term : right) e.terms.push_back(moved(std::move(term)));
  if (std::none_of(e.terms.begin(), e.terms.end(), [](const Term& term) { return !term.unknown.empty(); }))
    return std::nullopt;
  e.end = *end;
  return e;
}

// Whether an equation only sets a letter to a number, as a naming does ("z = 3", "x0 = 1"):
// a letter alone on one side, as typed, and a number alone on the other.
bool names_a_number(const Equation& e) {
  if (e.terms.size() != 2) return false;
  const Term& a = e.terms.front();
  const Term& b = e.terms.back();
  const auto letter = [](const Term& term) { return !term.unknown.empty() && term.typed.empty() && term.value == 1.0; };
  const auto number = [](const Term& term) { return term.unknown.empty() && term.alone; };
  return a.alone && b.alone && ((letter(a) && number(b)) || (letter(b) && number(a)));
}

// A number of a term as a text for `decimal_sum`: as typed, else its shortest decimal.
std::string term_text(const Term& term) {
  return term.typed.empty() ? list_number(term.value).number_text() : term.typed;
}

// The coefficient, or the right-hand side, that terms written apart add up to: the one term
// as typed, or the exact sum of several; nothing where that sum cannot be had exactly.
std::optional<JsonValue> added_up(std::span<const Term* const> terms, bool negated) {
  if (terms.empty()) return list_number(0.0);
  if (terms.size() == 1) {
    const Term term = negated ? moved(*terms.front()) : *terms.front();
    return list_number_as_typed(term.typed, term.value);
  }
  std::vector<std::string> texts;
  for (const Term* term : terms) texts.push_back(term_text(negated ? moved(*term) : *term));
  const std::optional<std::string> sum = decimal_sum(texts);
  if (!sum) return std::nullopt;
  const std::optional<double> value = detail::read_decimal(*sum);
  if (!value) return std::nullopt;
  return list_number_as_typed(*sum, *value);
}

// The token after the words that join one equation to the next (",", ";", "and", ", and",
// or a line break: a system written one equation a line, or only a space where the next
// equation follows at once), or nothing where no equation can follow.
std::optional<std::size_t> next_equation(std::span<const Token> t, std::size_t k) {
  if (k >= t.size()) return std::nullopt;
  if (t[k].opens_line || (t[k].spaced && opens_equation(t, k))) return k;
  if (is_mark(t[k], ",") || is_mark(t[k], ";")) {
    ++k;
    if (k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "and") ++k;
    return k;
  }
  if (t[k].kind == TokenKind::Word && t[k].word == "and") return k + 1;
  return std::nullopt;
}

// Whether the line that starts at `k` writes an equation: an "=" before the next line.
bool line_writes_equation(std::span<const Token> t, std::size_t k) {
  for (std::size_t m = k; m < t.size() && (m == k || !t[m].opens_line); ++m)
    if (is_mark(t[m], "=")) return true;
  return false;
}

// The index of an unknown's name ("x2", "x_10", "x₂"), 0 for none.
unsigned index_of_unknown(std::string_view name) {
  unsigned value = 0;
  for_each_index_digit(name.substr(letter_length(name)), [&](unsigned digit) { value = value * 10 + digit; });
  return value;
}

// The unknowns in the order the question lists them outside the system [first, end): their
// names alone, each once, joined by ",", "and" or ", and" ("for x, y, z, w", "Find x, y, z
// and w such that"), all of them and no other. `unknowns` takes that order and `listed` the
// tokens of the names; false where the question lists them nowhere.
bool listed_order(std::span<const Token> t, std::size_t first, std::size_t end, std::vector<std::string>& unknowns,
                  std::vector<std::size_t>& listed_at) {
  const auto unknown_at = [&](std::size_t k) {
    return k < t.size() && (k < first || k >= end) && t[k].kind == TokenKind::Word &&
           std::find(unknowns.begin(), unknowns.end(), t[k].text) != unknowns.end();
  };
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (!unknown_at(k) || (k > 0 && unknown_at(k - 1))) continue;
    std::vector<std::string> listed{t[k].text};
    std::vector<std::size_t> at{k};
    std::size_t m = k + 1;
    while (listed.size() < unknowns.size()) {
      std::size_t next = m;
      if (next < t.size() && is_mark(t[next], ",")) ++next;
      if (next < t.size() && t[next].kind == TokenKind::Word && t[next].word == "and") ++next;
      if (next == m || !unknown_at(next) ||
          std::find(listed.begin(), listed.end(), t[next].text) != listed.end())
        break;
      listed.push_back(t[next].text);
      at.push_back(next);
      m = next + 1;
    }
    // A name of the list given a value, or a term of a formula, is no name listed.
    if (listed.size() == unknowns.size() &&
        (m >= t.size() || !(is_mark(t[m], "=") || is_mark(t[m], "+") || is_mark(t[m], "-")))) {
      unknowns = std::move(listed);
      listed_at = std::move(at);
      return true;
    }
  }
  return false;
}

// The unknowns in the usual order of their letters, where they are all letters of one run:
// x, y, z then w or t; a, b, c, d, ...; p, q, r, s, t; u, v, w; or one letter with indices,
// x1, x2, ..., x10; Greek letters in the alphabet's order (α, β, γ, δ). Otherwise as they
// are, first written first.
void usual_order(std::vector<std::string>& unknowns) {
  static constexpr std::string_view kRuns[] = {"xyzwt", "abcdefgh", "pqrst", "uvw"};
  const auto letter = [](const std::string& name) { return name.size() == letter_length(name); };
  // The UTF-8 of Greek letters orders as the alphabet does.
  const auto greek = [&](const std::string& name) { return letter(name) && name.size() == 2; };
  if (std::all_of(unknowns.begin(), unknowns.end(), greek)) {
    std::sort(unknowns.begin(), unknowns.end());
    return;
  }
  // Capitals run as their small letters do (A, B, C, D); of a letter in both cases, the
  // first written comes first.
  const auto place = [](std::string_view run, const std::string& name) {
    return run.find(detail::ascii_lower(name[0]));
  };
  if (std::all_of(unknowns.begin(), unknowns.end(), letter) && std::none_of(unknowns.begin(), unknowns.end(), greek)) {
    for (std::string_view run : kRuns) {
      const auto in_run = [&](const std::string& name) { return place(run, name) != std::string_view::npos; };
      if (!std::all_of(unknowns.begin(), unknowns.end(), in_run)) continue;
      std::stable_sort(unknowns.begin(), unknowns.end(),
                       [&](const std::string& a, const std::string& b) { return place(run, a) < place(run, b); });
      return;
    }
    return;
  }
  const std::string_view first_letter = std::string_view(unknowns.front()).substr(0, letter_length(unknowns.front()));
  const auto indexed_as_first = [&](const std::string& name) {
    return name.starts_with(first_letter) && !letter(name);
  };
  if (std::all_of(unknowns.begin(), unknowns.end(), indexed_as_first))
    std::sort(unknowns.begin(), unknowns.end(), [](const std::string& a, const std::string& b) {
      return index_of_unknown(a) < index_of_unknown(b);
    });
}

std::optional<EquationSystem> system_at(std::span<const Token> t, std::size_t i) {
  std::vector<Equation> equations;
  std::size_t k = i;
  while (auto e = equation_at(t, k)) {
    equations.push_back(std::move(*e));
    const auto next = next_equation(t, equations.back().end);
    if (!next) break;
    k = *next;
    // What follows a joining word and starts as a term does ("-x + y/2 - z = 0") is an
    // equation of the system this reader cannot read: the system is not read at all, rather
    // than read short of it. A line that follows the last equation and is none ("a) find
    // the solution") ends the system.
    if (k < t.size() && !equation_at(t, k) &&
        (is_mark(t[k], "+") || is_mark(t[k], "-") || t[k].kind == TokenKind::Number || is_mark(t[k], "(") ||
         is_vulgar_fraction(t[k]) || (t[k].kind == TokenKind::Word && is_unknown_name(t[k].text)))) {
      if (!t[k].opens_line || line_writes_equation(t, k)) return std::nullopt;
      break;
    }
  }
  // One equation is a system only where the question asks to solve it and it writes one
  // unknown ("Given that x = 1, solve 2x + 3y = 8 for y.", read with x written as 1): a
  // system of one equation in one unknown.
  const bool solve_before = i > 0 && is_word(t[i - 1], "solve");
  if (equations.size() < 2 && !(equations.size() == 1 && solve_before)) return std::nullopt;
  EquationSystem s;
  for (const Equation& e : equations)
    for (const auto& term : e.terms)
      if (!term.unknown.empty() && std::find(s.unknowns.begin(), s.unknowns.end(), term.unknown) == s.unknowns.end())
        s.unknowns.push_back(term.unknown);
  // A letter alone on a side of one equation that no other equation writes is the name of
  // the other side, no unknown ("x + y = b", "u = 2i - 3j + k and v = -i + 4j + 2k"): these
  // are no system of equations. An equation of one unknown ("z = 3", "-u = -5", "2t = 8")
  // names no other side: it is an equation of the system all the same.
  const auto of_one_unknown = [](const Equation& e) {
    const std::string* unknown = nullptr;
    for (const Term& term : e.terms) {
      if (term.unknown.empty()) continue;
      if (unknown != nullptr && term.unknown != *unknown) return false;
      unknown = &term.unknown;
    }
    return true;
  };
  // Such a letter is an unknown all the same where an equation of one unknown fixes a letter
  // of the other side and the system is square with it ("y = 2x + 1 and x = 3": the lines
  // meet at (3, 7)).
  const auto writes = [](const Equation& e, const std::string& unknown) {
    return std::any_of(e.terms.begin(), e.terms.end(), [&](const Term& o) { return o.unknown == unknown; });
  };
  const auto pinned = [&](const Equation& e) {
    return s.unknowns.size() == equations.size() && std::any_of(equations.begin(), equations.end(), [&](const Equation& other) {
             if (&other == &e || !of_one_unknown(other)) return false;
             const auto unknown = std::find_if(other.terms.begin(), other.terms.end(),
                                               [](const Term& o) { return !o.unknown.empty(); });
             return unknown != other.terms.end() && writes(e, unknown->unknown);
           });
  };
  if (equations.size() == 1 && s.unknowns.size() != 1) return std::nullopt;
  for (std::size_t q = 0; q < equations.size(); ++q)
    for (const Term& term : equations[q].terms) {
      if (term.unknown.empty() || !term.alone || of_one_unknown(equations[q])) continue;
      const auto written = [&](const Equation& other) { return &other != &equations[q] && writes(other, term.unknown); };
      if (std::none_of(equations.begin(), equations.end(), written) && !pinned(equations[q])) return std::nullopt;
    }
  // The unknowns in the order the question lists them ("Solve for x, y, z, w: ..."), else
  // in the order their letters are usually taken, whatever order the equations write them
  // in, else as first written.
  const bool listed = listed_order(t, i, equations.back().end, s.unknowns, s.listed);
  if (!listed) usual_order(s.unknowns);
  // Names given numbers ("x0 = 1 and x1 = 2") are no system: one equation at least is more
  // than a name and a number, joining two unknowns or writing one with a coefficient ("x =
  // -5; 2y = -8"), unless the question calls them a system, asks to solve them, or asks
  // for their names as the unknowns ("Solve the system y = -6, x = 5.", "Find s, t such
  // that t = -5, s = 0.").
  const auto said_before = [&](std::size_t k) {
    if (k > 0 && is_mark(t[k - 1], ":")) --k;
    return k > 0 && t[k - 1].kind == TokenKind::Word &&
           (t[k - 1].word == "system" || t[k - 1].word == "equations" || t[k - 1].word == "solve" ||
            t[k - 1].word == "find" || t[k - 1].word == "for");
  };
  if (std::all_of(equations.begin(), equations.end(), names_a_number) &&
      !(said_before(i) || (listed && said_before(s.listed.front()))))
    return std::nullopt;
  JsonArray rows;
  JsonArray right;
  for (const Equation& e : equations) {
    // Each coefficient, and the right-hand side, from the terms that write it: one keeps its
    // text, several add up exactly.
    JsonArray entries;
    for (const std::string& unknown : s.unknowns) {
      std::vector<const Term*> of;
      for (const Term& term : e.terms)
        if (term.unknown == unknown) of.push_back(&term);
      if (of.size() == 1 && !of.front()->rounded.empty() && s.rounded.typed.empty())
        s.rounded = RoundedCoefficient{of.front()->rounded, list_number(of.front()->value).number_text()};
      std::optional<JsonValue> entry = added_up(of, false);
      if (!entry) return std::nullopt;
      entries.push_back(std::move(*entry));
    }
    std::vector<const Term*> constants;
    for (const Term& term : e.terms)
      if (term.unknown.empty()) constants.push_back(&term);
    if (constants.size() == 1 && !constants.front()->rounded.empty() && s.rounded.typed.empty())
      s.rounded =
          RoundedCoefficient{constants.front()->rounded, list_number(-constants.front()->value).number_text(), true};
    std::optional<JsonValue> value = added_up(constants, true);
    if (!value) return std::nullopt;
    rows.push_back(JsonValue::array(std::move(entries)));
    right.push_back(std::move(*value));
  }
  s.coefficients = JsonValue::array(std::move(rows));
  s.right_side = JsonValue::array(std::move(right));
  s.first = i;
  s.last = equations.back().end - 1;
  return s;
}

}  // namespace

namespace {

// Whether the ")" at `k` closes the label of what follows ("(a) x + y = 3", "b) ..."): one
// word or unsigned number, in parentheses or not, that stands apart from what is before it
// and from what follows. Any other ")" closes a factor of a term ("3(y)", "(1/2)b", "(-1)B",
// "f(x)").
bool closes_label(std::span<const Token> t, std::size_t k) {
  if (k == 0 || k + 1 >= t.size() || !is_mark(t[k], ")") || !t[k + 1].spaced ||
      !(t[k - 1].kind == TokenKind::Word || (t[k - 1].kind == TokenKind::Number && !is_signed_number(t[k - 1]))))
    return false;
  const auto apart = [&](std::size_t m) { return m == 0 || t[m].spaced || t[m].opens_line; };
  if (k >= 2 && is_mark(t[k - 2], "(")) return apart(k - 2);
  return apart(k - 1);
}

// Whether the tokens before `i` end an equation the reader did not read, joined to what
// starts at `i` as the equations of a system are ("a + (1/0)b = 2, a - b = 5", "x^2 + y = 5,
// x - y = 1, x + y = 3"): a system read from `i` would be read short of it.
// The terms and signs of a formula back from the joining word, an "=" among them, that are
// more than a name given a number ("Let a = 2, x + y = 3, ..."), back over such namings too
// ("a + ⅓b = 2, b = 1, a - b = 5").
bool follows_unread_equation(std::span<const Token> t, std::size_t i) {
  const auto term_material = [](const Token& m) {
    return m.kind == TokenKind::Number || is_vulgar_fraction(m) ||
           (m.kind == TokenKind::Word && is_unknown_name(std::string_view(m.text).substr(0, m.text.find('-')))) ||
           (m.kind == TokenKind::Punct && m.text.size() == 1 &&
            std::string_view("+-*/^=()").find(m.text[0]) != std::string_view::npos);
  };
  for (std::size_t k = i;;) {
    const std::size_t joined = k;
    if (!t[k].opens_line) {
      if (k > 0 && t[k - 1].kind == TokenKind::Word && t[k - 1].word == "and") --k;
      if (k > 0 && (is_mark(t[k - 1], ",") || is_mark(t[k - 1], ";"))) --k;
      if (k == joined) return false;
    }
    std::size_t first = k;
    bool equals = false;
    while (first > 0 && term_material(t[first - 1])) {
      --first;
      equals = equals || is_mark(t[first], "=");
      if (t[first].opens_line) break;
    }
    const bool naming = k - first == 3 && t[first].kind == TokenKind::Word && is_mark(t[first + 1], "=") &&
                        t[first + 2].kind == TokenKind::Number;
    if (!equals) return false;
    if (!naming) return true;
    k = first;
  }
}

}  // namespace

// The first system of equations written out, past the tests read_equation_system makes.
static std::optional<EquationSystem> read_first_equation_system(std::span<const Token> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Inside a term, after a factor's sign ("x^2 + y = 5" writes no equation "2 + y = 5"), or
    // on the right of an "=" ("a=0.0 b=2.0" writes no equation "0.0 b = 2.0").
    if (i > 0 && (tokens[i - 1].kind == TokenKind::Number || is_mark(tokens[i - 1], "+") ||
                  is_mark(tokens[i - 1], "-") || is_mark(tokens[i - 1], "^") || is_mark(tokens[i - 1], "*") ||
                  is_mark(tokens[i - 1], "/") || is_mark(tokens[i - 1], "=")))
      continue;
    // A sign opens an equation only as its first term's own ("-x + y = 1"); one apart from
    // what follows joins terms of an expression that starts before it ("x_ + y = 1").
    if ((is_mark(tokens[i], "+") || is_mark(tokens[i], "-")) && i + 1 < tokens.size() && tokens[i + 1].spaced &&
        i > 0 && tokens[i - 1].kind != TokenKind::Punct)
      continue;
    if (!could_open_equation(tokens[i])) continue;
    // Nor after a factor of a term, a fraction typed as one character ("½b") or a
    // parenthesis ("3(y) = 1", "(1/2)b"), nor at a parenthesis that is a function's ("f(x)").
    if (i > 0 && !tokens[i].opens_line &&
        (is_vulgar_fraction(tokens[i - 1]) || (is_mark(tokens[i - 1], ")") && !closes_label(tokens, i - 1)) ||
         (is_mark(tokens[i], "(") && !tokens[i].spaced)))
      continue;
    if (follows_unread_equation(tokens, i)) continue;
    if (auto s = system_at(tokens, i)) return s;
  }
  return std::nullopt;
}

// The tokens that name an unknown of the written system (`unknown_of_written_system`).
static std::vector<bool> unknowns_of_written_system(std::span<const Token> tokens) {
  std::vector<bool> out(tokens.size(), false);
  // Most names given a value are written nowhere else: told before any system is read.
  // How many words write each name an unknown may go by, alone or as a piece of a
  // hyphenated word; the other words, most of a long question, write none.
  std::unordered_map<std::string_view, std::size_t> written;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    std::vector<std::string_view> names;  // of this word, each once
    for_each_piece(std::string_view(t.text), '-', [&](std::string_view p) {
      if (is_unknown_name(p) && std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    });
    for (std::string_view p : names) ++written[p];
  }
  // Or a system of such names alone, said to be one ("Solve the system a = 6; b = -4.").
  const bool says_system =
      std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.word == "system" || t.word == "solve"; });
  std::optional<std::optional<EquationSystem>> system;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !is_unknown_name(tokens[i].text)) continue;
    const auto times = written.find(tokens[i].text);
    const bool elsewhere = times != written.end() && times->second > 1;
    if (!elsewhere && !says_system) continue;
    if (!system) system = read_equation_system(tokens);
    out[i] = *system && (*system)->first <= i && i <= (*system)->last;
  }
  return out;
}

bool unknown_of_written_system(std::span<const Token> tokens, std::size_t i) {
  if (i >= tokens.size() || tokens[i].kind != TokenKind::Word || !is_unknown_name(tokens[i].text)) return false;
  // Asked by every naming a reader tries of a name given a number: read once for each
  // version of the question.
  thread_local KeptByTokens<std::vector<bool>> kept;
  return kept.look(tokens, [&] { return unknowns_of_written_system(tokens); },
                   [&](const std::vector<bool>& unknowns) { return unknowns[i]; });
}

std::optional<EquationSystem> read_equation_system(std::span<const Token> tokens) {
  // Asked of every version of the question by its facts, by the names that hold no value,
  // by a request for the unknowns and by every naming a reader tries: read once for each.
  thread_local KeptByTokens<std::optional<EquationSystem>> kept;
  return kept.get(tokens, [&]() -> std::optional<EquationSystem> {
    // Two equations at least, each with its "=", or one that the question asks to solve.
    const auto signs = std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return is_mark(t, "="); });
    if (signs == 0 || (signs == 1 && std::none_of(tokens.begin(), tokens.end(),
                                                  [](const Token& t) { return is_word(t, "solve"); })))
      return std::nullopt;
    return read_first_equation_system(tokens);
  });
}

std::size_t past_stated_sentences(std::span<const Token> tokens) {
  const std::size_t start = past_naming_sentences(tokens);
  if (start >= tokens.size() || std::count_if(tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.end(),
                                              [](const Token& t) { return is_mark(t, "="); }) < 2)
    return start;
  // The system opens the sentence, or follows a few words of its own after a word that
  // introduces values ("Consider x + 2y = 5; 3x - y = 1.", "Consider the system u + v = 5,
  // ...") or before a colon ("Gauss-Seidel method: 4a + b = 6, ...").
  constexpr std::size_t kIntroWords = 6;
  const bool introduced = tokens[start].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, tokens[start].word);
  std::optional<EquationSystem> system;
  for (std::size_t k = start; !system && k < tokens.size() && k - start <= kIntroWords; ++k) {
    if (could_open_equation(tokens[k]) && (k == start || introduced || is_mark(tokens[k - 1], ":")))
      system = system_at(tokens, k);
    const bool intro = (tokens[k].kind == TokenKind::Word && !in_word_list(REQUEST_WORDS, tokens[k].word)) ||
                       (k > start && is_mark(tokens[k], ":"));
    if (!intro) break;
  }
  if (!system) return start;
  // The system ends its sentence, or its last line, and a request follows; after a word that
  // introduces it, a comma may end it too ("Given the system ..., solve for x and y.").
  std::size_t past = system->last + 1;
  if (past < tokens.size() && !tokens[past].opens_line && tokens[past].kind == TokenKind::Punct &&
      (in_punctuation_set(tokens[past], SENTENCE_PUNCTUATION) ||
       (introduced && is_mark(tokens[past], ",") && past + 1 < tokens.size() &&
        (in_word_list(REQUEST_WORDS, tokens[past + 1].word) || tokens[past + 1].word == SOLVE_WORD.word))))
    ++past;
  return past < tokens.size() && (past > system->last + 1 || tokens[past].opens_line) ? past : start;
}

std::optional<SystemStart> start_of_written_system(std::span<const Token> tokens) {
  // At most a few words bring the start in ("starting from", "with the initial guess").
  constexpr std::size_t kMostWords = 4;
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system) return std::nullopt;
  SystemStart start{system->last + 1, 0, true};
  std::size_t k = start.first;
  while (k < tokens.size() && k - start.first < kMostWords && tokens[k].kind == TokenKind::Word &&
         !is_unknown_name(tokens[k].text))
    ++k;
  if (k == start.first) return std::nullopt;
  std::vector<std::string_view> named;
  while (k < tokens.size()) {
    const std::optional<Naming> naming = naming_at(tokens, k);
    if (!naming || !naming->one_token() || tokens[naming->value].kind != TokenKind::Number ||
        std::find(system->unknowns.begin(), system->unknowns.end(), tokens[k].text) == system->unknowns.end() ||
        std::find(named.begin(), named.end(), tokens[k].text) != named.end())
      return std::nullopt;
    named.push_back(tokens[k].text);
    start.at_zero = start.at_zero && tokens[naming->value].value == 0.0;
    start.last = naming->value;
    k = naming->value + 1;
    if (named.size() == system->unknowns.size()) return start;
    if (k < tokens.size() && tokens[k].text == ",") ++k;
    if (k < tokens.size() && tokens[k].word == "and") ++k;
  }
  return std::nullopt;
}

std::optional<std::vector<Token>> unit_vector_sums_as_lists(std::span<const Token> t) {
  const auto unit_vector = [](const Token& token) {
    bool found = false;
    if (token.kind == TokenKind::Word)
      for_each_piece(std::string_view(token.word), '-', [&](std::string_view p) {
        found = found || p == "i" || p == "j" || p == "k";
      });
    return found;
  };
  if (std::none_of(t.begin(), t.end(), unit_vector)) return std::nullopt;
  std::optional<std::vector<Token>> out;
  std::size_t copied = 0;  // the tokens before it are in `out`
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i > 0 && (t[i - 1].kind == TokenKind::Number || is_mark(t[i - 1], "+") || is_mark(t[i - 1], "-")))
      continue;  // inside a term
    std::vector<Term> terms;
    const std::optional<std::size_t> end = read_side(t, i, terms);
    if (!end || terms.size() < 2 || (*end < t.size() && is_mark(t[*end], "="))) continue;
    // The coefficients of i, j and k, each written once, and nothing else.
    std::array<const Term*, 3> of{};
    bool sum = true;
    for (const Term& term : terms) {
      const std::size_t axis = term.unknown == "i" ? 0 : term.unknown == "j" ? 1 : term.unknown == "k" ? 2 : 3;
      sum = sum && axis < 3 && of[axis] == nullptr;
      if (sum) of[axis] = &term;
    }
    if (!sum) continue;
    // Written in parentheses, the parentheses go with it.
    std::size_t first = i;
    std::size_t last = *end - 1;
    if (first > 0 && is_mark(t[first - 1], "(") && *end < t.size() && is_mark(t[*end], ")")) {
      --first;
      ++last;
    }
    std::string list = "[";
    const std::size_t size = of[2] != nullptr ? 3 : 2;
    for (std::size_t axis = 0; axis < size; ++axis) {
      if (axis > 0) list.append(", ");
      const Term* term = of[axis];
      list.append(term == nullptr ? "0" : term->typed.empty() ? (term->value < 0 ? "-1" : "1") : term->typed);
    }
    list.push_back(']');
    if (!out) out.emplace();
    out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.begin() + static_cast<std::ptrdiff_t>(first));
    Token vector;
    vector.word = list;
    vector.text = std::move(list);
    vector.value = std::numeric_limits<double>::quiet_NaN();
    vector.spaced = t[first].spaced;
    vector.kind = TokenKind::Group;
    out->push_back(std::move(vector));
    copied = last + 1;
    i = last;
  }
  if (out) out->insert(out->end(), t.begin() + static_cast<std::ptrdiff_t>(copied), t.end());
  return out;
}

void place_equation_system(ReadingState& s) {
  // The input whose meaning holds a word ("coefficient" of "coefficient matrix", "side" of
  // "right-hand side").
  const auto input_of = [&](std::string_view type, std::string_view word) -> const InputSpec* {
    for (const InputSpec& in : s.procedure.inputs) {
      if (in.type != type) continue;
      const std::vector<std::string>& words = s.meaning_words(in);
      if (std::find(words.begin(), words.end(), word) != words.end()) return &in;
    }
    return nullptr;
  };
  const InputSpec* matrix = input_of("matrix", "coefficient");
  const InputSpec* right = input_of("vector", "side");
  if (matrix == nullptr || right == nullptr || s.placed_symbols.contains(matrix->symbol) ||
      s.placed_symbols.contains(right->symbol))
    return;
  const EquationSystem* system = s.equation_system();
  if (system == nullptr) return;
  for (std::size_t k = system->first; k <= system->last; ++k)
    if (s.used_tokens[k]) return;
  s.equations_first = system->first;
  // A form holds a double: a third written in the system is in it only rounded, which the
  // user is to see before it is solved.
  if (const RoundedCoefficient& r = system->rounded; !r.typed.empty())
    s.doubt((r.right_side ? right->symbol + " holds " : matrix->symbol + " holds the coefficient ") + r.typed +
            " only as " + r.nearest + ", the nearest number a form takes");
  s.place(matrix->symbol, InputValue::json(system->coefficients));
  s.place(right->symbol, InputValue::json(system->right_side));
  s.reading.unknowns = system->unknowns;
  std::fill(s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->first),
            s.used_tokens.begin() + static_cast<std::ptrdiff_t>(system->last) + 1, true);
  // The names that list the unknowns say the order of its columns: they are read with it.
  for (const std::size_t k : system->listed) s.used_tokens[k] = true;
}

}  // namespace ov::reader_detail
