// Curves asked of points: a curve through the points the question gives as the polynomial
// through them ("the quadratic through (1, 2), (3, 4) and (5, 2)"), and a fit of a curve
// named by its degree or written as its equation as the least-squares polynomial of that
// degree ("Fit a quadratic to ...", "Fit y = mx + c to ...").
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "ov/ascii.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// The curve the token names (CURVE_NOUNS), with the degree the noun says; nothing for any
// other token.
const CurveNoun* curve_noun_of(const Token& t) {
  if (t.kind != TokenKind::Word) return nullptr;
  const auto noun =
      std::find_if(CURVE_NOUNS.begin(), CURVE_NOUNS.end(), [&](const CurveNoun& c) { return c.noun == t.word; });
  return noun == CURVE_NOUNS.end() ? nullptr : &*noun;
}

}  // namespace

std::optional<std::vector<Token>> curve_through_points(std::span<const Token> tokens) {
  // A point: "(1, 2)", or named by the capital against it, "P(1, 2)".
  const auto point_end = [&](std::size_t k) -> std::optional<std::size_t> {
    if (k + 1 < tokens.size() && tokens[k].kind == TokenKind::Word && is_symbol_shaped(tokens[k].text) &&
        !tokens[k + 1].spaced)
      ++k;
    if (k >= tokens.size() || tokens[k].kind != TokenKind::Group || !tokens[k].text.starts_with('('))
      return std::nullopt;
    const std::optional<JsonValue> pair = parse_stated_list(tokens[k].text);
    if (!pair || !pair->is_array() || pair->as_array().size() != 2) return std::nullopt;
    return k + 1;
  };
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const CurveNoun* const noun = curve_noun_of(tokens[k]);
    if (noun == nullptr) continue;
    // "quadratic polynomial", "cubic curve", "quadratic function whose graph passes through"
    std::size_t through = k + 1;
    if (word_among(tokens, through, {"polynomial", "function", "curve"})) ++through;
    constexpr std::size_t kMeetingWords = 3;
    const auto meets = [&](std::size_t j) {
      return word_among(tokens, j, {"that", "which", "whose", "graph", "passes", "passing", "goes", "going"});
    };
    for (std::size_t said = 0; said < kMeetingWords && meets(through); ++said) ++through;
    if (!word_among(tokens, through, {"through"})) continue;
    std::size_t p = through + 1;
    if (word_among(tokens, p, {"the"})) ++p;
    if (word_among(tokens, p, {"points", "point"})) ++p;
    std::size_t points = 0;
    while (const std::optional<std::size_t> end = point_end(p)) {
      ++points;
      p = *end;
      if (p < tokens.size() && tokens[p].text == ",") ++p;
      if (word_among(tokens, p, {"and"})) ++p;
    }
    const bool closes_sentence = p == tokens.size() || ends_sentence(tokens, p);
    if (!closes_sentence || points < 2 || (noun->degree != 0 && noun->degree + 1 != points)) continue;
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::string_view word : CURVE_THROUGH_POINTS) out.push_back(word_token_of(word));
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(through), tokens.end());
    return out;
  }
  return std::nullopt;
}

namespace {

// Whether the question asks for a fit: "fit" ("fits", "fitted", "fitting") or the least
// squares ("least squares", "least-squares") or a regression.
bool asks_for_fit(std::span<const Token> tokens) {
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string& w = tokens[k].word;
    if (tokens[k].kind != TokenKind::Word) continue;
    if (is_fit_word(w) || w == "fitted" || w == "fitting" || w == "regression" ||
        w.starts_with("least-square") || (w == "least" && k + 1 < tokens.size() && tokens[k + 1].word.starts_with("square")))
      return true;
  }
  return false;
}

// The end of the equation of a fitted curve written with letters for its coefficients at
// `k` ("y = mx + b", "y = a + bx", "y = ax^2 + bx + c"), with the degree of x in it: "y",
// "=", then terms of short words (coefficients and x, written apart or together, "mx",
// "a_1x") joined by signs, a number only as a power of x. Nothing where no x stands there.
struct FittedEquation {
  std::size_t end = 0;
  std::size_t degree = 0;
};
std::optional<FittedEquation> fitted_equation_at(std::span<const Token> tokens, std::size_t k) {
  constexpr std::size_t kLongestTerm = 4;
  if (k + 2 >= tokens.size() || tokens[k].text != "y" || tokens[k + 1].text != "=") return std::nullopt;
  FittedEquation equation{k + 2, 0};
  std::size_t& j = equation.end;
  for (; j < tokens.size(); ++j) {
    const Token& t = tokens[j];
    if (t.text == "+" || t.text == "-" || t.text == "*") continue;
    if (t.kind != TokenKind::Word || detail::count_scalars(t.text) > kLongestTerm || !detail::is_ascii_letter(static_cast<unsigned char>(t.text[0])))
      break;
    if (!t.text.ends_with('x')) continue;
    std::size_t power = 1;
    if (j + 2 < tokens.size() && tokens[j + 1].text == "^" && tokens[j + 2].kind == TokenKind::Number &&
        tokens[j + 2].value >= 1 && tokens[j + 2].value <= 8 && tokens[j + 2].value == static_cast<double>(static_cast<std::size_t>(tokens[j + 2].value))) {
      power = static_cast<std::size_t>(tokens[j + 2].value);
      j += 2;
    }
    equation.degree = std::max(equation.degree, power);
  }
  if (equation.degree == 0) return std::nullopt;
  return equation;
}

constexpr std::array<std::string_view, 8> ORDINAL_WORDS = {"first", "second", "third", "fourth",
                                                          "fifth", "sixth", "seventh", "eighth"};

Token number_token_of(std::size_t n) {
  const std::string text = std::to_string(n);
  return Token{text, text, static_cast<double>(n), true, TokenKind::Number, false, {}};
}

// "polynomial of degree d".
void append_polynomial_of_degree(std::vector<Token>& out, std::size_t degree) {
  for (std::string_view word : {"polynomial", "of", "degree"}) out.push_back(word_token_of(word));
  out.push_back(number_token_of(degree));
}

}  // namespace

std::optional<std::vector<Token>> polynomial_fitted(std::span<const Token> tokens) {
  if (!asks_for_fit(tokens)) return std::nullopt;
  std::vector<Token> out;
  bool said_otherwise = false;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    // The curve's own equation after its noun ("the line y = mx + b") says it again; as what
    // is fitted ("Fit y = mx + c to ...") it is a line or a polynomial of its degree.
    if (const std::optional<FittedEquation> equation = fitted_equation_at(tokens, k)) {
      const bool after_noun = k > 0 && (is_word(tokens[k - 1], "line") || curve_noun_of(tokens[k - 1]) != nullptr);
      const bool fitted = k > 0 && normalise_word(tokens[k - 1].word) == "fit";
      if (after_noun || fitted) {
        if (fitted) {
          out.push_back(word_token_of("a"));
          if (equation->degree == 1) out.push_back(word_token_of("line"));
          else append_polynomial_of_degree(out, equation->degree);
        }
        said_otherwise = true;
        k = equation->end - 1;
        continue;
      }
    }
    // A curve named by its degree ("a quadratic", "the second degree parabola", "a cubic
    // polynomial") is the polynomial of that degree.
    const CurveNoun* const noun = curve_noun_of(t);
    if (noun == nullptr || noun->degree == 0) {
      out.push_back(t);
      continue;
    }
    // The degree said again before the noun ("second degree", "2-degree") goes with it.
    const auto ordinal = [](const Token& o) {
      return o.kind == TokenKind::Number || (o.kind == TokenKind::Word && in_word_list(ORDINAL_WORDS, o.word));
    };
    if (!out.empty() && out.back().word == "degree") {
      out.pop_back();
      if (!out.empty() && ordinal(out.back())) out.pop_back();
    } else if (!out.empty() && out.back().word.ends_with("-degree")) {
      out.pop_back();
    }
    append_polynomial_of_degree(out, noun->degree);
    out[out.size() - 4].spaced = t.spaced;
    if (word_among(tokens, k + 1, {"polynomial", "function", "curve"})) ++k;
    said_otherwise = true;
  }
  if (!said_otherwise) return std::nullopt;
  return out;
}

}  // namespace ov::reader_detail
