// The names a question speaks of as values and never gives one. A question that gives some
// values names may speak of a name it never gives a value ("Let u = (1, 2, 3) and v = (4,
// 5, 6). Find the cross product of u and w."): the value is the user's to give, and no
// other named value may stand in for it.
#include "names_never_given.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "formula_signs.hpp"
#include "linear_equations.hpp"
#include "naming.hpp"
#include "polynomial_formula.hpp"
#include "reader_text.hpp"
#include "request_sentences.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {

// A token is compared with a word or a mark as a view, which tells most apart by their lengths.
using namespace std::string_view_literals;
namespace {

// Whether the token at `j` stands for a value the question gives: a value written in
// place, a name it gives, or a product written as one word of such names ("Ax").
bool given_operand(std::span<const Token> t, std::size_t j, const NameCounts& given) {
  if (j >= t.size()) return false;
  if (t[j].kind == TokenKind::Group) return true;
  return t[j].kind == TokenKind::Word && (given.contains(t[j].text) || is_product_word(t[j], given));
}

// Whether the word opening a sentence is the verb of a request, whose object follows it
// ("Compute", "Normalize"); not a word that asks by the next ("How", "Is", "Let").
bool request_verb(const Token& w) {
  if (w.kind != TokenKind::Word || w.word == "how"sv || w.word == "what"sv || w.word == "which"sv) return false;
  return in_word_list(REQUEST_WORDS, w.word) ||
         (!in_word_list(STOP_WORDS, w.word) && !in_word_list(VALUE_NAMING_OPENERS, w.word));
}

// Whether the token joins two operands of a request ("u and w", "u onto w", "A by C").
bool joins_operands(const Token& t) {
  static constexpr std::array<std::string_view, 6> kJoiners = {"and", "with", "onto", "from", "to", "by"};
  return t.text == ","sv ||
         (t.kind == TokenKind::Word && std::find(kJoiners.begin(), kJoiners.end(), t.word) != kJoiners.end());
}

// Whether the token at `j` joins two terms of a formula: a sum, a difference or a product
// ("A + C", "u x w", "u . w"), or, seen from its right side, the equals sign of an
// equation ("Ax = c").
bool joins_terms(std::span<const Token> t, std::size_t j, bool right_side) {
  if (right_side && t[j].text == "="sv) return true;
  const std::string_view op = formula_operator(t[j]);
  if (op == ".") return t[j].spaced || is_formula_dot(t, j);
  return op == "+" || op == "-" || op == "x" || op == "*" || op == "(x)";
}

// The capitals of a product written as one word ("AC", "CA") that the question gives no
// value, where it gives one of the others; nothing for any other word, nor for one the
// sentence goes on with as a word of its own ("the LU decomposition").
std::vector<std::string_view> unnamed_factors(std::span<const Token> t, std::size_t k, const NameCounts& given) {
  const Token& w = t[k];
  const std::string_view s = w.text;
  if (w.kind != TokenKind::Word || s.size() < 2 || s.size() > 3 || in_word_list(STOP_WORDS, w.word) ||
      in_word_list(CONNECTIVE_WORDS, w.word))
    return {};
  if (k + 1 < t.size() && t[k + 1].kind == TokenKind::Word && t[k + 1].spaced &&
      !in_word_list(STOP_WORDS, t[k + 1].word) && !in_word_list(CONNECTIVE_WORDS, t[k + 1].word))
    return {};
  std::vector<std::string_view> unnamed;
  bool any_given = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= 'a' && c <= 'z' && i + 1 == s.size() && i > 0) {
      // the unknown it multiplies ("Cx", of an equation with a given side: "Mx = b"), or a
      // vector it gives ("Bv")
      any_given = any_given || given.contains(s.substr(i, 1)) ||
                  (k + 2 < t.size() && t[k + 1].text == "="sv && given_operand(t, k + 2, given));
      continue;
    }
    if (c < 'A' || c > 'Z') return {};
    if (given.contains(s.substr(i, 1))) any_given = true;
    else if (c == 'I') return {};
    else unnamed.push_back(s.substr(i, 1));
  }
  return any_given ? unnamed : std::vector<std::string_view>{};
}

// Whether the word at `k` is a letter written against its coefficient in a side of an
// equation ("3y" of "2x + 3y = 12"): an unknown of that equation, not a multiple ("3w").
bool unknown_with_coefficient(std::span<const Token> t, std::size_t k) {
  if (k == 0 || t[k].spaced || t[k - 1].kind != TokenKind::Number || t[k].text.size() != 1 || t[k].text[0] < 'a' ||
      t[k].text[0] > 'z')
    return false;
  const auto in_side = [&](std::size_t j) {  // a term's sign, coefficient or letter
    return t[j].kind == TokenKind::Number || (t[j].kind == TokenKind::Word && t[j].text.size() == 1) ||
           t[j].text == "+"sv || t[j].text == "-"sv;
  };
  std::size_t after = k + 1;
  while (after < t.size() && in_side(after)) ++after;
  std::size_t before = k - 1;
  while (before > 0 && in_side(before - 1)) --before;
  return (after < t.size() && t[after].text == "="sv) || (before > 0 && t[before - 1].text == "="sv);
}

bool unit_vector_letter(const Token& w) { return w.text == "i"sv || w.text == "j"sv || w.text == "k"sv; }

// Whether the unit vector at `k` ("i", "4j") is a term of a sum with another ("i + 4j -
// 2k"): a vector written by its components.
bool in_sum_of_unit_vectors(std::span<const Token> t, std::size_t k) {
  const auto term_at = [&](std::size_t j) {  // a unit vector, perhaps after its coefficient
    if (j < t.size() && t[j].kind == TokenKind::Number) ++j;
    return j < t.size() && t[j].kind == TokenKind::Word && unit_vector_letter(t[j]) && j != k;
  };
  const auto sign = [&](std::size_t j) { return j < t.size() && (t[j].text == "+"sv || t[j].text == "-"sv); };
  std::size_t first = k > 0 && t[k - 1].kind == TokenKind::Number && !t[k].spaced ? k - 1 : k;
  return (sign(k + 1) && term_at(k + 2)) ||
         (first >= 2 && sign(first - 1) &&
          (term_at(first - 2) || (first >= 3 && t[first - 3].kind == TokenKind::Number && term_at(first - 3))));
}

// Where the name at `k` is asked for right after the request word, alone or in a list of
// names, of a value the question gives ("Find Q and R for A = ...", "Find L and U of [[2,
// 1], [4, 5]]"), the place of the list's last name; nothing for an operand the request acts
// on ("Normalize u.", "Compute C to the power 3"), which no "for" or "of" follows.
std::optional<std::size_t> asked_for_a_given_value(std::span<const Token> t, std::size_t k, const NameCounts& given) {
  if (k == 0 || t[k - 1].kind != TokenKind::Word || !in_word_list(REQUEST_WORDS, t[k - 1].word)) return std::nullopt;
  std::size_t j = k;
  while (j + 2 < t.size() && (t[j + 1].word == "and"sv || t[j + 1].text == ","sv) && t[j + 2].kind == TokenKind::Word &&
         is_symbol_shaped(t[j + 2].text) && !given.contains(t[j + 2].text))
    j += 2;
  if (j + 2 >= t.size() || (t[j + 1].word != "for"sv && t[j + 1].word != "of"sv)) return std::nullopt;
  std::size_t m = j + 2;  // past "the matrix" to the value it names
  while (m < t.size() && m < j + 5 && t[m].kind == TokenKind::Word && !given.contains(t[m].text)) ++m;
  if (m < t.size() && (t[m].kind == TokenKind::Group || given.contains(t[m].text))) return j;
  return std::nullopt;
}

// The tokens of names that are no value of the question's own, whatever words stand around
// them:
// - the factors or unknowns of what a name is equal to where that holds no value the
//   question gives: "A = L L^T" of a given A, "y = mx + c" to be fitted;
// - the asked result, named after the words that describe it ("compute the matrix L",
//   "find a unit vector u", "find a zero x0"), and the factors a factorization is named by
//   ("Q and R" of "the QR factorization");
// - the unknowns of an equation written with their coefficients ("2x + 3y = 12") and the
//   unit vectors of a vector written by its components ("i + 4j - 2k");
// - a space ("of R4"), the eigenvalue's λ and an entry by its index ("a12", "a_23").
std::vector<bool> no_value_names(std::span<const Token> t, const NameCounts& given) {
  std::vector<bool> out(t.size(), false);
  const auto lone_name = [&](std::size_t i) { return formula_named_at(t, i) && is_symbol_shaped(t[i].text); };
  std::string unknowns;  // letters of equations written with coefficients
  std::string factors;   // letters of a factorization's name ("QR")
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& w = t[i];
    if (w.kind != TokenKind::Word) continue;
    if (unknown_with_coefficient(t, i)) unknowns += w.text;
    const bool named_factorization =
        i + 1 < t.size() && w.text.size() >= 2 && w.text.size() <= 3 &&
        std::all_of(w.text.begin(), w.text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
        (t[i + 1].word.starts_with("decomposition") || t[i + 1].word.starts_with("factori"));
    if (named_factorization) factors += w.text;
    if (!lone_name(i)) continue;
    std::size_t end = i + 2;
    bool holds_given = false;
    for (; end < t.size(); ++end) {
      const Token& e = t[end];
      if ((in_punctuation_set(e, CLAUSE_PUNCTUATION) && !is_formula_dot(t, end)) || e.text == "="sv) break;
      const bool sentence_word = !is_symbol_shaped(e.text) && formula_operator(e).empty() && e.text.size() > 3;
      if (e.kind == TokenKind::Word && (sentence_word || in_word_list(STOP_WORDS, e.word) ||
                                        in_word_list(CONNECTIVE_WORDS, e.word)))
        break;
      holds_given = holds_given || e.kind == TokenKind::Group ||
                    (e.kind == TokenKind::Word && (given.contains(e.text) || is_product_word(e, given)));
    }
    if (!holds_given)
      for (std::size_t k = i + 2; k < end; ++k) out[k] = true;
  }
  std::vector<std::string_view> results;  // names of the asked result
  std::optional<std::optional<EquationSystem>> system;  // read at the first name it may hold
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    if (w.kind != TokenKind::Word || out[k]) continue;
    const std::string_view s = w.text;
    if (s.size() == 1 && (unknowns.find(s[0]) != std::string::npos || factors.find(s[0]) != std::string::npos)) {
      out[k] = true;
      continue;
    }
    // The unknowns of a system written out, whatever words stand around them ("Find x, z, y
    // such that ...", "-3 a + b = 8"), indexed too ("x_1" of "2x_1 + x_2 = 3, ...") and in
    // capitals ("Find A, B and C such that A + B + C = 1, ...").
    if (is_unknown_name(s)) {
      if (!system) system = read_equation_system(t);
      if (*system && std::find((*system)->unknowns.begin(), (*system)->unknowns.end(), s) != (*system)->unknowns.end()) {
        out[k] = true;
        continue;
      }
    }
    if (unit_vector_letter(w) && in_sum_of_unit_vectors(t, k)) {
      out[k] = true;
      continue;
    }
    // "a12", "a_12": the entry of row 1 and column 2.
    const std::size_t index = s.size() > 1 && s[1] == '_' ? 2 : 1;
    const bool entry = s.size() == index + 2 && s[0] >= 'a' && s[0] <= 'z' &&
                       std::all_of(s.begin() + static_cast<std::ptrdiff_t>(index), s.end(),
                                   [](char c) { return c >= '1' && c <= '9'; });
    const bool space = s.size() >= 2 && s[0] == 'R' &&
                       std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '9'; }) && k > 0 &&
                       in_word_list(SPACE_PREPOSITIONS, t[k - 1].word);
    if (entry || space || s == "\u03bb") {
      out[k] = true;
      continue;
    }
    // The asked result named after the words that describe it: a request word, then at
    // least one word of the result, none of them one that joins ("of", "between").
    if (!is_symbol_shaped(s) || given.contains(s)) continue;
    std::size_t j = k;
    std::size_t described = 0;
    while (j > 0 && k - j < 5 && t[j - 1].kind == TokenKind::Word && !in_word_list(REQUEST_WORDS, t[j - 1].word) &&
           (is_article(t[j - 1]) || !in_word_list(STOP_WORDS, t[j - 1].word)) &&
           !in_word_list(CONNECTIVE_WORDS, t[j - 1].word)) {
      if (!is_article(t[j - 1])) ++described;
      --j;
    }
    // A name that opens a formula of values ("find the cross product v x u") is its term,
    // whatever case the values were named in: never the result's name.
    const bool opens_formula = k + 2 < t.size() && joins_terms(t, k + 1, false) &&
                               (t[k + 2].kind == TokenKind::Group || is_name_shaped(t[k + 2]));
    // The value asked at a point, right after the request ("estimate y at x = 2").
    const bool at_point = j == k && asks_value_at_point(t, k);
    if (at_point || (j > 0 && described > 0 && !opens_formula && t[j - 1].kind == TokenKind::Word &&
                     in_word_list(REQUEST_WORDS, t[j - 1].word)))
      results.push_back(s);
    else if (const auto last = j == k ? asked_for_a_given_value(t, k, given) : std::nullopt)
      for (std::size_t n = k; n <= *last; n += 2) results.push_back(t[n].text);
  }
  // A name given to the asked result or to a factor is that wherever it stands ("find a
  // zero x0 ... Find x0 to within 0.01").
  for (std::size_t k = 0; k < t.size(); ++k)
    for (std::string_view name : results) out[k] = out[k] || (t[k].kind == TokenKind::Word && t[k].text == name);
  return out;
}

// The names the question speaks of as values and never gives one, in order: a name joined
// to a value it gives ("of u and w", "u onto w"), a term of a formula with one ("u x w",
// "A + C", "Ax = c"), a value spoken of alone ("the trace of B", "the matrix C"), or a
// factor of a product written as one word ("AC"). Not a function's name ("f(x)"), an
// exponent ("A^T"), a name given a value by way of another ("b = q = (1, 1, 0)"), nor a
// word of the sentence ("a matrix"). A question that gives no name a value speaks of its
// names all the same ("How long is u?", "the determinant of M").
std::vector<std::string> never_given_names(std::span<const Token> t, const std::vector<bool>& in_naming,
                                           const NameCounts& given) {
  std::vector<std::string> out;
  const auto add = [&](std::string_view name) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.emplace_back(name);
  };
  // A function, or its derivative ("f'(0)"): the names written so, found in one pass, for
  // every word asks.
  std::unordered_set<std::string_view> functions;
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    std::size_t open = k + 1;
    while (open + 1 < t.size() && t[open].text == "'"sv && !t[open].spaced) ++open;
    if (t[open].text == "("sv && !t[open].spaced) functions.insert(t[k].text);
  }
  const auto a_function = [&](std::string_view name) { return functions.contains(name); };
  // A function evaluated at a number ("q(2)") where the question writes out other functions
  // and not this one ("Let p(x) = ..."); not a condition on a function ("u(0) = 0").
  std::vector<std::string_view> functions_written;
  // "q(x) at x = 3" is evaluated at a number as well.
  const auto evaluated_at_a_number = [&](std::size_t k) {
    const bool at_point = k + 4 < t.size() && t[k + 2].kind == TokenKind::Word && t[k + 3].text == ")"sv &&
                          t[k + 4].word == "at"sv;
    return k + 3 < t.size() && (t[k + 2].kind == TokenKind::Number || at_point) && t[k + 3].text == ")"sv &&
           !(k + 4 < t.size() && t[k + 4].text == "="sv) && !(k > 0 && t[k - 1].text == "="sv);
  };
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k].kind != TokenKind::Word || !a_function(t[k].text) || !evaluated_at_a_number(k)) continue;
    if (functions_written.empty())
      for (const PolynomialFormula& p : find_polynomial_formulas(t))
        if (p.named) functions_written.push_back(t[p.first].text);
    break;
  }
  const std::vector<bool> no_value = no_value_names(t, given);
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    if (in_naming[k] || no_value[k] || w.kind != TokenKind::Word || given.contains(w.text)) continue;
    if (!functions_written.empty() && is_name_shaped(w) && a_function(w.text) && evaluated_at_a_number(k) &&
        std::find(functions_written.begin(), functions_written.end(), w.text) == functions_written.end()) {
      add(w.text);
      continue;
    }
    if (const std::vector<std::string_view> factors = unnamed_factors(t, k, given); !factors.empty()) {
      for (std::string_view f : factors) add(f);
      continue;
    }
    // An article before what it introduces ("of a 2 x 2 matrix", "of a 3 kg object") is none.
    const bool article = (w.text == "a"sv || w.text == "an"sv) && k + 1 < t.size() && !joins_operands(t[k + 1]) &&
                         !in_punctuation_set(t[k + 1], SENTENCE_PUNCTUATION) && !joins_terms(t, k + 1, false);
    const bool power_of_e = k >= 2 && t[k - 1].text == "^"sv && t[k - 2].text == "e"sv;
    if (article || !is_name_shaped(w) || !stands_as_name(t, k) || (k > 0 && t[k - 1].text == "^"sv && !power_of_e) ||
        a_function(w.text) || left_of_naming_sign(t, k))
      continue;
    // A value in a formula of one term: raised to a power ("B^2", not the unit "m/s^2" nor
    // the space "R^3"), the power of e ("e^B"), a multiple ("2B", not the "3D" of "in 3D"),
    // or a vector a given matrix multiplies ("A w").
    const bool ends_sentence = k + 1 == t.size() || in_punctuation_set(t[k + 1], SENTENCE_PUNCTUATION);
    const bool a_power = (k + 1 < t.size() && t[k + 1].text == "^"sv && w.text != "e"sv && w.text != "R"sv &&
                          !(k > 0 && t[k - 1].text == "/"sv)) ||
                         (k >= 2 && t[k - 1].text == "^"sv && t[k - 2].text == "e"sv && !t[k - 1].spaced);
    const bool a_multiple = k >= 2 && ends_sentence && !w.spaced && t[k - 1].kind == TokenKind::Number &&
                            t[k - 2].kind == TokenKind::Word && !in_word_list(SPACE_PREPOSITIONS, t[k - 2].word);
    const bool applied = k >= 2 && ends_sentence && w.spaced && t[k - 1].kind == TokenKind::Word &&
                         given.contains(t[k - 1].text) && t[k - 1].text.size() == 1 && t[k - 1].text[0] >= 'A' &&
                         t[k - 1].text[0] <= 'Z' && w.text[0] >= 'a' && w.text[0] <= 'z';
    // The matrix of an equation, or its right side ("Solve M x = b", "A x = c"), and a value
    // scaled or turned by a number ("Rotate v by 90 degrees").
    const bool of_equation = (k + 3 < t.size() && t[k + 1].text == "x"sv && t[k + 2].text == "="sv &&
                              given_operand(t, k + 3, given)) ||
                             (k >= 3 && t[k - 1].text == "="sv && t[k - 2].text == "x"sv &&
                              given_operand(t, k - 3, given));
    const bool by_number = k + 2 < t.size() && t[k + 1].word == "by"sv && t[k + 2].kind == TokenKind::Number;
    // The object of the verb a sentence opens with ("Normalize u.", "Convert B to CSR
    // format", "Compute C to the power 3"), not the first term of an equation ("Solve x1 +
    // x2 = 3").
    const bool opens_formula =
        k + 1 < t.size() && (joins_terms(t, k + 1, false) || left_of_naming_sign(t, k) || t[k + 1].text == "^"sv);
    const bool object_of_request = k >= 1 && w.spaced && request_verb(t[k - 1]) && !opens_formula &&
                                   (k == 1 || in_punctuation_set(t[k - 2], SENTENCE_PUNCTUATION));
    // A function integrated over an interval ("integrate g from 0 to 2", "g over [0, 1]"),
    // and what a question closes by relating a value to ("Is u orthogonal to w?").
    const bool over_interval =
        k >= 1 && k + 2 < t.size() && t[k - 1].kind == TokenKind::Word &&
        (((t[k + 1].word == "from"sv || t[k + 1].word == "between"sv) && t[k + 2].kind == TokenKind::Number) ||
         ((t[k + 1].word == "over"sv || t[k + 1].word == "on"sv) && t[k + 2].kind == TokenKind::Group));
    const bool related_to = k >= 2 && ends_sentence && t[k - 1].word == "to"sv && t[k - 2].kind == TokenKind::Word;
    // A matrix a given one multiplies, written apart ("A B", "A^T B", "det(A B)").
    const auto given_capital = [&](std::size_t j) {
      return t[j].kind == TokenKind::Word && t[j].text.size() == 1 && t[j].text[0] >= 'A' && t[j].text[0] <= 'Z' &&
             given.contains(t[j].text);
    };
    const bool capital = w.text.size() == 1 && w.text[0] >= 'A' && w.text[0] <= 'Z';
    const bool factor_of_given = capital && w.spaced && k >= 1 &&
                                 (given_capital(k - 1) || (k >= 3 && t[k - 2].text == "^"sv && given_capital(k - 3)));
    const bool joined = a_power || of_equation || by_number || a_multiple || applied || object_of_request ||
                        over_interval || related_to || factor_of_given ||
                        (k >= 2 && joins_operands(t[k - 1]) && given_operand(t, k - 2, given)) ||
                        (k + 2 < t.size() && joins_operands(t[k + 1]) && given_operand(t, k + 2, given));
    const bool a_term = (k >= 2 && joins_terms(t, k - 1, true) && given_operand(t, k - 2, given)) ||
                        (k + 2 < t.size() && joins_terms(t, k + 1, false) && given_operand(t, k + 2, given));
    // "How long is u?": the name a question about it closes with; "Is A invertible?",
    // "Determine whether A is invertible.": the subject of a yes-or-no question.
    // An article that closes a statement so ("... that a matrix is a.", a sentence cut
    // short) introduces nothing: only a question asks of a name it closes with.
    const bool asked_of = k > 0 && t[k - 1].word == "is" && k + 1 < t.size() &&
                          in_punctuation_set(t[k + 1], SENTENCE_PUNCTUATION) && !is_formula_dot(t, k + 1) &&
                          !(w.text == "a" && t[k + 1].text != "?");
    const auto is_verb = [&](std::size_t j) { return j < t.size() && (t[j].word == "is" || t[j].word == "are"); };
    const bool asked_whether =
        (k > 0 && is_verb(k - 1) && (k == 1 || in_punctuation_set(t[k - 2], SENTENCE_PUNCTUATION))) ||
        (k > 0 && in_word_list(WHETHER_WORDS, t[k - 1].word) && is_verb(k + 1));
    // "tr(C)", "rank(B)": the operand of a function of a value, written by its name.
    const bool argument = k >= 2 && k + 1 < t.size() && t[k - 1].text == "("sv && !t[k - 1].spaced &&
                          t[k - 2].kind == TokenKind::Word && t[k - 2].text.size() >= 2 && t[k + 1].text == ")"sv;
    // "the power method on B": what a method is used on.
    const bool spoken_of =
        asked_of || asked_whether || argument ||
        (k > 0 && (t[k - 1].word == "of"sv || t[k - 1].word == "between"sv || t[k - 1].word == "on"sv ||
                   (is_value_noun(t[k - 1]) && !(k >= 2 && (t[k - 2].word == "a"sv || t[k - 2].word == "an"sv)))));
    if (joined || a_term || spoken_of) add(w.text);
  }
  // A name joined to one never given is spoken of alike ("of u and w", neither given).
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    const auto never_given_at = [&](std::size_t j) {
      return j < t.size() && std::find(out.begin(), out.end(), t[j].text) != out.end();
    };
    if (in_naming[k] || no_value[k] || w.kind != TokenKind::Word || given.contains(w.text) || !is_name_shaped(w) ||
        !stands_as_name(t, k))
      continue;
    if ((k >= 2 && joins_operands(t[k - 1]) && never_given_at(k - 2)) ||
        (k + 2 < t.size() && joins_operands(t[k + 1]) && never_given_at(k + 2)))
      add(w.text);
  }
  return out;
}

// Whether two names differ only in the case of their letters ("v" and "V", "u'" and "U'").
bool same_letters_in_another_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a == b) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

namespace {

NamesSpokenOf read_names_spoken_of(std::span<const Token> t, std::span<const NamingClause> clauses) {
  NamesSpokenOf r;
  r.in_naming.assign(t.size(), false);
  NameCounter counter(t);
  for (const NamingClause& c : clauses)
    for (const Naming& n : c.namings) {
      for (std::size_t k = n.first_token(); k <= n.last_token(); ++k) r.in_naming[k] = true;
      counter.add(n);
    }
  r.times_named = counter.take();
  const NameCounts& times_named = r.times_named;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (auto unread = unread_naming_at(t, i)) {
      for (std::size_t k = unread->name; k <= unread->last; ++k) r.in_naming[k] = true;
      i = unread->last;
      r.unread.push_back(std::move(*unread));
    }
  // A name is spoken of nowhere in a naming, nor where a naming by it gives another value
  // that name ("A" of "A = b"), nor as the variable of a polynomial in x ("x^4 - 3x + 1").
  r.no_mention = r.in_naming;
  // The names given values: by a naming, by a renaming of a named value ("v = u"), or by a
  // formula of other values ("w = u x v"); the unknown of an equation ("2x + y = 3", "Mx =
  // b") is none.
  NameCounts given = times_named;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (times_the_unknown(t[i].text)) continue;
    if (renaming_at(t, i, times_named)) {
      r.no_mention[i] = true;
      if (times_named.contains(t[i + 2].text)) given.emplace(t[i].text, 1);
    } else if (formula_named_at(t, i)) {
      given.emplace(t[i].text, 1);
    }
  }
  // A function written out is given the polynomial it is ("p(x) = x^2 + 1", "Let h be x^2 -
  // 3"), whatever else is named by its letter in another case ("P(-3, -1)"). The sides of a
  // system written out are no polynomials in x, but terms of its unknowns, a named x among
  // them ("Let x = -3. Solve x - y + 2z = -2, x + 2y + 3z = 1 ...").
  const bool x_named = times_named.contains("x") || times_named.contains("X");
  std::optional<std::optional<EquationSystem>> system;
  const auto in_system = [&](const PolynomialFormula& p) {
    if (!system) system = read_equation_system(t);
    return *system && (*system)->first <= p.first && p.last <= (*system)->last;
  };
  for (const PolynomialFormula& p : find_polynomial_formulas(t)) {
    if (p.named) given.emplace(t[p.first].text, 1);
    if (p.named && t[p.first + 1].kind == TokenKind::Word) r.no_mention[p.first] = true;
    if (x_named && !in_system(p))
      std::fill(r.no_mention.begin() + static_cast<std::ptrdiff_t>(p.first),
                r.no_mention.begin() + static_cast<std::ptrdiff_t>(p.last) + 1, true);
  }
  r.never_given = never_given_names(t, r.no_mention, given);
  // A name is matched as typed: a word spelled as a given name in another case ("v" of "v x
  // u" with V given, "U'" with u' given) speaks of a value the question never gives, and no
  // value stands in for it, wherever it stands.
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    // An article is none ("a (full) decomposition", "(a)" of a part), whatever is named A.
    if (r.no_mention[k] || w.kind != TokenKind::Word || w.text.size() > 5 || w.text == "x"sv || w.text == "I"sv ||
        given.contains(w.text))
      continue;
    const bool other_case = std::any_of(given.begin(), given.end(), [&](const auto& named) {
      return same_letters_in_another_case(named.first, w.text);
    });
    // A product written as one word of capitals each given only as a small letter ("BA"
    // with a and b given) speaks of values the question never gives, one per letter.
    const auto named_small = [&](char c) {
      return c >= 'A' && c <= 'Z' && !given.contains(std::string_view(&c, 1)) &&
             given.contains(std::string(1, static_cast<char>(c - 'A' + 'a')));
    };
    if (!other_case && w.text.size() >= 2 && w.text.size() <= 3 && std::all_of(w.text.begin(), w.text.end(), named_small)) {
      for (std::size_t c = 0; c < w.text.size(); ++c) {
        const std::string letter = w.text.substr(c, 1);
        if (std::find(r.never_given.begin(), r.never_given.end(), letter) == r.never_given.end())
          r.never_given.push_back(letter);
      }
      continue;
    }
    if (!other_case || in_word_list(STOP_WORDS, w.word) || !stands_as_name(t, k)) continue;
    std::string_view bare = w.text;
    while (bare.size() > 1 && bare.back() == '\'') bare.remove_suffix(1);
    if (is_symbol_shaped(bare) && std::find(r.never_given.begin(), r.never_given.end(), w.text) == r.never_given.end())
      r.never_given.push_back(w.text);
  }
  // A name given a value the reader cannot read is asked back, that value blamed.
  for (const UnreadNaming& n : r.unread)
    if (std::find(r.never_given.begin(), r.never_given.end(), t[n.name].text) == r.never_given.end())
      r.never_given.push_back(t[n.name].text);
  return r;
}

}  // namespace

NamesSpokenOf names_spoken_of(std::span<const Token> t) {
  // Asked of every version of the question by its named values, the context of its
  // readings, its request and the property it asks about: read once for each. What is kept
  // names each counted name by the token that writes it, so that the counts view the
  // caller's tokens.
  struct Kept {
    NamesSpokenOf spoken;  // without its counts
    std::vector<std::pair<std::size_t, std::size_t>> counts;
  };
  thread_local KeptByTokens<Kept> kept;
  Kept read = kept.get(t, [&] {
    Kept out;
    out.spoken = read_names_spoken_of(t, naming_clauses(t));
    for (const auto& counted : out.spoken.times_named) {
      const std::string_view name = counted.first;
      auto writes = std::find_if(t.begin(), t.end(), [&](const Token& w) { return w.text.data() == name.data(); });
      if (writes == t.end()) writes = std::find_if(t.begin(), t.end(), [&](const Token& w) { return w.text == name; });
      out.counts.emplace_back(static_cast<std::size_t>(writes - t.begin()), counted.second);
    }
    out.spoken.times_named.clear();
    return out;
  });
  for (const auto& [token, times] : read.counts) read.spoken.times_named.emplace(t[token].text, times);
  return std::move(read.spoken);
}

std::vector<std::string> names_never_given(std::span<const Token> t) { return names_spoken_of(t).never_given; }

}  // namespace ov::reader_detail
