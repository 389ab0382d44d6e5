// A polynomial in x written out in a question, read term by term from its tokens: the
// tokenizer gives "2x^2" as the number 2, the word x, "^" and the number 2, and "x²" as
// one word. A formula that is part of a larger expression (a quotient, a product, a sum
// with another unknown) is no polynomial in x: reading its polynomial part alone would
// fill a form with a function the question does not write.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "polynomial_formula.hpp"
#include "naming.hpp"
#include "reader_text.hpp"
#include "request_sentences.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// Far beyond the degree any capability takes; it bounds the list a formula makes.
constexpr std::size_t kMaxPower = 64;

bool is_sign(const Token& t) { return is_punct(t, "+") || is_punct(t, "-"); }

// The digit a superscript character writes, or -1.
int superscript_digit(std::int32_t c) {
  switch (c) {
    case 0x2070: return 0;
    case 0x00B9: return 1;
    case 0x00B2: return 2;
    case 0x00B3: return 3;
    default: return c >= 0x2074 && c <= 0x2079 ? static_cast<int>(c - 0x2074 + 4) : -1;
  }
}

// The power of x a word writes: 1 for "x", 2 for "x²"; nothing for any other word.
std::optional<std::size_t> power_in_word(const Token& t) {
  if (t.kind != TokenKind::Word || !t.word.starts_with('x')) return std::nullopt;
  if (t.word.size() == 1) return 1;
  std::size_t power = 0;
  for (std::size_t i = 1; i < t.word.size();) {
    const int digit = superscript_digit(detail::next_scalar(t.word, i));
    if (digit < 0) return std::nullopt;
    power = power * 10 + static_cast<std::size_t>(digit);
    if (power > kMaxPower) return std::nullopt;
  }
  return power;
}

// An exponent written after "^": a whole number in plain digits, no sign, no point.
std::optional<std::size_t> exponent(const Token& t) {
  if (t.kind != TokenKind::Number || t.text.empty() || t.text.size() > 2) return std::nullopt;
  std::size_t power = 0;
  for (char c : t.text) {
    if (c < '0' || c > '9') return std::nullopt;
    power = power * 10 + static_cast<std::size_t>(c - '0');
  }
  return power <= kMaxPower ? std::optional(power) : std::nullopt;
}

// Whether the token cannot stand next to a polynomial that stands alone: an operator that
// would make it a part of a larger expression, or a bracket around it.
bool joins_an_expression(const Token& t) {
  static constexpr std::string_view kJoining[] = {"^", "*", "/", "(", ")", "=", "+", "-"};
  if (t.kind != TokenKind::Punct) return false;
  for (std::string_view j : kJoining)
    if (t.text == j) return true;
  return false;
}

class FormulaReader {
 public:
  explicit FormulaReader(std::span<const Token> tokens) : t_(tokens) {}

  std::optional<PolynomialFormula> read(std::size_t start) {
    i_ = start;
    coefficients_.clear();
    typed_.clear();
    written_.clear();
    written_as_formula_ = false;
    has_x_ = false;
    const bool named = read_name();
    if (!named && !stands_apart_before(start)) return std::nullopt;
    double sign = 1.0;
    if (i_ < t_.size() && is_sign(t_[i_])) sign = t_[i_++].text == "-" ? -1.0 : 1.0;
    if (!read_term(sign)) return std::nullopt;
    std::size_t terms = 1;
    while (i_ < t_.size()) {
      if (is_sign(t_[i_])) {
        sign = t_[i_++].text == "-" ? -1.0 : 1.0;
        if (!read_term(sign)) return std::nullopt;
      } else if (t_[i_].kind == TokenKind::Number && (t_[i_].text.starts_with('-') || t_[i_].text.starts_with('+'))) {
        // "x^3 -2": the tokenizer keeps the sign with the number.
        if (!read_term(1.0)) return std::nullopt;
      } else {
        break;
      }
      ++terms;
    }
    // "x^3 - 2x - 5 = 0": the equation's right side is part of the formula.
    if (i_ + 1 < t_.size() && is_punct(t_[i_], "=") && t_[i_ + 1].kind == TokenKind::Number && t_[i_ + 1].value == 0.0)
      i_ += 2;
    if (i_ < t_.size() && (joins_an_expression(t_[i_]) || (!t_[i_].spaced && t_[i_].kind != TokenKind::Punct)))
      return std::nullopt;
    if (!has_x_ || !(named || written_as_formula_ || terms >= 2)) return std::nullopt;
    while (!coefficients_.empty() && coefficients_.back() == 0.0) coefficients_.pop_back();
    if (coefficients_.empty()) return std::nullopt;
    typed_.resize(coefficients_.size());
    return PolynomialFormula{start, i_ - 1, named, std::move(coefficients_), std::move(typed_)};
  }

 private:
  // "f(x) =", "p(x) =": the name of the function the formula writes; also "p =", "f :=",
  // where the name is one a function goes by (never y, which a line's equation solves for),
  // and a small letter a "let" gives it or that words give it ("Let h = x^2 - 3", "Let h be
  // x^2 - 3", "Define g as the polynomial ..."), as any value is named.
  bool read_name() {
    const std::size_t s = i_;
    if (s + 2 >= t_.size() || t_[s].kind != TokenKind::Word || detail::count_scalars(t_[s].word) != 1) return false;
    if (s + 4 < t_.size() && is_punct(t_[s + 1], "(") && t_[s + 2].word == "x" && is_punct(t_[s + 3], ")") &&
        is_punct(t_[s + 4], "=")) {
      i_ = s + 5;
      return true;
    }
    if (t_[s].text.size() != 1) return false;
    const char letter = t_[s].text[0];
    const std::optional<NamingLink> link = naming_link_at(t_, s, NamingRule{.let = true});
    if (!link || link->value >= t_.size()) return false;
    static constexpr std::string_view kFunctionNames = "fgpq";
    const bool small_letter = letter >= 'a' && letter <= 'z' && letter != 'x' && letter != 'y';
    const bool let = s > 0 && t_[s - 1].word == "let";
    const bool named = link->sign && !let ? kFunctionNames.find(letter) != std::string_view::npos : small_letter;
    if (!named) return false;
    std::size_t v = link->value;
    if (!link->sign) {
      if (v + 1 < t_.size() && (t_[v].word == "the" || t_[v].word == "a")) ++v;
      if (v + 1 < t_.size() && (t_[v].word == "polynomial" || t_[v].word == "function")) ++v;
    }
    i_ = v;
    return true;
  }

  // Nothing before the formula joins it to a larger expression: no operator ("1/x^2",
  // "y - x^2"), no value written against it, and no term before a sign that opens it.
  bool stands_apart_before(std::size_t start) const {
    if (start == 0) return true;
    const Token& before = t_[start - 1];
    if (joins_an_expression(before)) return false;
    if (!t_[start].spaced && before.kind != TokenKind::Punct) return false;
    if (!is_sign(t_[start])) return true;
    // A sign after a value or a one-letter unknown subtracts or adds it ("y - x^2").
    const bool value = before.kind == TokenKind::Number || before.kind == TokenKind::Group ||
                       (before.kind == TokenKind::Word && detail::count_scalars(before.word) == 1);
    return !value;
  }

  // One term: a number, x or one of its powers, or a number against x or a power of it.
  bool read_term(double sign) {
    double coefficient = sign;
    std::string typed;
    std::optional<std::size_t> power;
    if (i_ < t_.size() && t_[i_].kind == TokenKind::Number) {
      if (!std::isfinite(t_[i_].value)) return false;
      coefficient = sign * t_[i_].value;
      const std::string& text = t_[i_].text;
      if (sign > 0) {
        typed = text;
      } else if (!text.starts_with('-') && !text.starts_with('+')) {
        typed = "-" + text;
      }
      ++i_;
      // A number against x is its coefficient; a number alone is the constant term.
      if (i_ < t_.size() && !t_[i_].spaced && power_in_word(t_[i_])) {
        written_as_formula_ = true;
      } else {
        return add(0, coefficient, std::move(typed));
      }
    }
    if (i_ >= t_.size() || !(power = power_in_word(t_[i_]))) return false;
    written_as_formula_ = written_as_formula_ || *power != 1;
    ++i_;
    if (t_[i_ - 1].word == "x" && i_ + 1 < t_.size() && is_punct(t_[i_], "^")) {
      power = exponent(t_[i_ + 1]);
      if (!power) return false;
      written_as_formula_ = true;
      i_ += 2;
    }
    has_x_ = has_x_ || *power > 0;
    return add(*power, coefficient, std::move(typed));
  }

  // Each power once: a sum of like terms is no polynomial written out.
  bool add(std::size_t power, double coefficient, std::string typed) {
    if (written_.size() <= power) {
      written_.resize(power + 1, false);
      coefficients_.resize(power + 1, 0.0);
      typed_.resize(power + 1);
    }
    if (written_[power]) return false;
    written_[power] = true;
    coefficients_[power] = coefficient;
    typed_[power] = std::move(typed);
    return true;
  }

  std::span<const Token> t_;
  std::size_t i_ = 0;
  std::vector<double> coefficients_;
  std::vector<std::string> typed_;
  std::vector<bool> written_;
  bool written_as_formula_ = false;
  bool has_x_ = false;
};

}  // namespace

std::vector<PolynomialFormula> find_polynomial_formulas(std::span<const Token> tokens) {
  std::vector<PolynomialFormula> out;
  // Most questions write no x at all: nothing to read, and nothing made.
  if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return power_in_word(t).has_value(); }))
    return out;
  FormulaReader reader(tokens);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    const bool may_open = t.kind == TokenKind::Number || t.kind == TokenKind::Word || is_sign(t);
    if (!may_open) continue;
    if (auto formula = reader.read(i)) {
      i = formula->last;
      out.push_back(std::move(*formula));
    }
  }
  return out;
}

std::optional<PolynomialFormula> polynomial_formula_at(std::span<const Token> tokens, std::size_t start) {
  return FormulaReader(tokens).read(start);
}

bool named_and_never_spoken_of(std::span<const Token> tokens, const PolynomialFormula& f) {
  if (!f.named) return false;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if ((i < f.first || i > f.last) && tokens[i].kind == TokenKind::Word && tokens[i].text == tokens[f.first].text)
      return false;
  return true;
}

namespace {

bool arithmetic_sign_at(std::span<const Token> t, std::size_t j) {
  return j < t.size() && t[j].kind == TokenKind::Punct && std::string_view("^*/+-").find(t[j].text) != std::string_view::npos;
}

// Each value of a function named at a number, with whether it is a term of a formula.
template <typename Each>
void for_each_function_value(std::span<const Token> t, std::span<const PolynomialFormula> formulas, Each each) {
  for (const PolynomialFormula& f : formulas) {
    if (!f.named) continue;
    for (std::size_t k = 0; k + 3 < t.size(); ++k) {
      if ((k >= f.first && k <= f.last) || t[k].kind != TokenKind::Word || t[k].text != t[f.first].text) continue;
      const bool at_number = t[k + 1].text == "(" && !t[k + 1].spaced && t[k + 2].kind == TokenKind::Number &&
                             t[k + 3].text == ")";
      const bool condition = (k + 4 < t.size() && t[k + 4].text == "=") || (k > 0 && t[k - 1].text == "=");
      const bool in_formula = arithmetic_sign_at(t, k + 4) ||
                              (k > 0 && (arithmetic_sign_at(t, k - 1) || (t[k - 1].kind == TokenKind::Number && !t[k].spaced)));
      if (at_number && !condition) each(k, in_formula);
    }
  }
}

}  // namespace

std::vector<FunctionValueAt> function_values_at_numbers(std::span<const Token> t,
                                                        std::span<const PolynomialFormula> formulas) {
  std::vector<FunctionValueAt> out;
  // The value alone, no term of a formula ("p(3)^2", "2p(3)", "p(2) + p(3)").
  for_each_function_value(t, formulas, [&](std::size_t k, bool in_formula) {
    if (!in_formula) out.push_back({k, k + 2});
  });
  std::sort(out.begin(), out.end(), [](const FunctionValueAt& a, const FunctionValueAt& b) { return a.name < b.name; });
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> formula_of_function_value(
    std::span<const Token> t, std::span<const PolynomialFormula> formulas) {
  std::optional<std::pair<std::size_t, std::size_t>> out;
  const auto operand = [&](std::size_t j) {
    return j < t.size() && (t[j].kind == TokenKind::Number || t[j].kind == TokenKind::Word || t[j].text == ")");
  };
  for_each_function_value(t, formulas, [&](std::size_t k, bool in_formula) {
    if (!in_formula || (out && out->first <= k)) return;
    std::size_t first = k;
    std::size_t last = k + 3;
    // Its terms written before it and after it: a factor against it, operators and operands.
    if (first > 0 && t[first - 1].kind == TokenKind::Number && !t[first].spaced) --first;
    while (first >= 2 && arithmetic_sign_at(t, first - 1) && operand(first - 2)) first -= 2;
    while (arithmetic_sign_at(t, last + 1) && operand(last + 2)) {
      last += 2;
      // A value of a function after the operator is the term whole ("p(2) + p(3)").
      if (last + 3 < t.size() && t[last].kind == TokenKind::Word && t[last + 1].text == "(" && !t[last + 1].spaced &&
          t[last + 3].text == ")")
        last += 3;
    }
    out = std::pair{first, last};
  });
  return out;
}

namespace {

// The last token of the flat list that opens at `j`: one group, or two numbers or more
// joined by "," and "and" ("1, 2, 3, and 4", "1, 2, 3,"); nothing where none opens there.
std::optional<std::size_t> flat_list_at(std::span<const Token> t, std::size_t j) {
  if (j >= t.size()) return std::nullopt;
  if (t[j].kind == TokenKind::Group) {
    const std::optional<JsonValue> list = parse_stated_list(t[j].text);
    // A number or an empty place in every entry ("[1, , 3]" is a list mistyped).
    const bool flat = list && list->is_array() && list->as_array().size() >= 2 &&
                      std::all_of(list->as_array().begin(), list->as_array().end(),
                                  [](const JsonValue& v) { return v.is_number() || v.is_string(); });
    return flat ? std::optional(j) : std::nullopt;
  }
  if (t[j].kind != TokenKind::Number) return std::nullopt;
  std::size_t last = j;
  std::size_t numbers = 1;
  for (std::size_t k = j + 1; k < t.size(); ++k) {
    if (t[k].kind == TokenKind::Number) {
      if (last + 1 == k) break;  // numbers written apart with no "," or "and" between
      last = k;
      ++numbers;
    } else if (!(is_punct(t[k], ",") || t[k].word == "and")) {
      break;
    }
  }
  return numbers >= 2 ? std::optional(last) : std::nullopt;
}

}  // namespace

std::optional<ListEvaluatedAt> list_evaluated_at_point(std::span<const Token> t) {
  for (std::size_t verb = 0; verb < t.size(); ++verb) {
    if (t[verb].kind != TokenKind::Word || t[verb].word != "evaluate") continue;
    // The words that describe what is evaluated, the list itself or what it is the
    // coefficients "with" of: a result computed from the list ("the spline of ...",
    // "through ..."), joined to it by another connective, or a name given it ("p = ..."),
    // is no list evaluated.
    std::size_t j = verb + 1;
    while (j < t.size() &&
           (is_punct(t[j], ",") ||
            (t[j].kind == TokenKind::Word && (t[j].word == "with" || !in_word_list(CONNECTIVE_WORDS, t[j].word)) &&
             !(j + 1 < t.size() && is_naming_sign(t[j + 1])))))
      ++j;
    const std::optional<std::size_t> last = flat_list_at(t, j);
    if (!last) continue;
    std::size_t at = *last + 1;
    while (at < t.size() && is_punct(t[at], ",")) ++at;
    if (at + 1 >= t.size() || t[at].word != "at") continue;
    std::size_t point = at + 1;
    // The point named by the variable the polynomial is written in ("at x = 2").
    if (t[point].kind == TokenKind::Word && is_symbol_shaped(t[point].text) && point + 2 < t.size() &&
        t[point + 1].text == "=")
      point += 2;
    if (t[point].kind != TokenKind::Number) continue;
    if (point + 1 < t.size() && !ends_sentence(t, point + 1) && !is_punct(t[point + 1], ",")) continue;
    return ListEvaluatedAt{verb, j, *last, point};
  }
  return std::nullopt;
}

}  // namespace ov::reader_detail
