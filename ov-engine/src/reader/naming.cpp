// How a question names its values. A naming is "A = v", "A: v" where A has the shape of a
// symbol, "A given by v", or in a "let" clause "A be v" ("Let A be the matrix [[...]]"), its
// value one number or one bracket group, or a run of them; this is the one recogniser of a
// naming that every reader uses. A clause that an opening word starts ("let", "given",
// "suppose", "where", ...) and clause punctuation or the question's end closes names values
// for the rest of the question; a naming anywhere else stands where its value is spoken of
// ("of A = [[...]]"). A naming whose value is another name ("for A = b") gives that name's
// value a second name.
#include "naming.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "formula_signs.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {

// A token is compared with a word or a mark as a view, which tells most apart by their lengths.
using namespace std::string_view_literals;
namespace {

constexpr std::size_t kNone = NamingClause::kNone;

// A name without the primes written after it ("A'" is a name of A's shape).
std::string_view without_primes(std::string_view s) {
  while (s.size() > 1 && s.back() == '\'') s.remove_suffix(1);
  return s;
}
bool is_value_token(const Token& t) { return t.kind == TokenKind::Number || t.kind == TokenKind::Group; }

// The last token of the value that starts at `v`: itself, or the last of a run of values
// of its kind joined by commas ("1, 2, 3", "(1, 0), (0, 1)").
std::size_t run_end(std::span<const Token> t, std::size_t v) {
  std::size_t last = v;
  while (last + 2 < t.size() && t[last + 1].text == ","sv && t[last + 2].kind == t[v].kind) last += 2;
  return last;
}

// Whether the value that ends at `last` ends there: the question ends, or clause
// punctuation, a word apart or a percent sign follows. A number with more written against
// it ("x = 2y") is no value.
bool ends_value(std::span<const Token> t, std::size_t last) {
  if (last + 1 >= t.size()) return true;
  const Token& next = t[last + 1];
  if (next.kind == TokenKind::Word) return next.spaced;
  return next.text == "%"sv || in_punctuation_set(next, CLAUSE_PUNCTUATION);
}

// Whether two namings give the same value: equal numbers, or lists of equal numbers. A
// name given one value twice alike ("Let x0 = 2. ... with x0 = 2") names that one value.
bool same_value(std::span<const Token> t, const Naming& a, const Naming& b) {
  if (a.last - a.value != b.last - b.value) return false;
  for (std::size_t k = 0; a.value + k <= a.last; ++k) {
    const Token& x = t[a.value + k];
    const Token& y = t[b.value + k];
    if (x.kind != y.kind) return false;
    if (x.kind == TokenKind::Number) {
      if (!reader_numbers_equal(x.value, y.value)) return false;
    } else if (x.kind == TokenKind::Group) {
      const std::optional<JsonValue> p = parse_stated_list(x.text);
      const std::optional<JsonValue> q = parse_stated_list(y.text);
      if (p && q ? !same_numbers(*p, *q) : x.text != y.text) return false;
    } else if (x.text != y.text) {
      return false;
    }
  }
  return true;
}

// The token after a naming's value, past the brace that closes a set ("{(1, 0), (0, 1)}"),
// or after its name where the value stands first ("Call (4, 5, 2) a").
std::size_t past_value(std::span<const Token> t, const Naming& n) {
  if (n.name > n.last) return n.name + 1;
  const bool braced =
      n.last + 1 < t.size() && t[n.last + 1].text == "}"sv && n.value > 0 && t[n.value - 1].text == "{"sv;
  return braced ? n.last + 2 : n.last + 1;
}

// Whether the token is a list of numbers ("[[1, 2], [3, 4]]", "(3, 4)").
bool is_number_list(const Token& t) { return t.kind == TokenKind::Group && parse_stated_list(t.text).has_value(); }

// The first token past the words a naming describes its value with before writing it:
// "the matrix", "a point", "the set of vectors", "the following 2 x 2 matrix:".
std::size_t past_value_description(std::span<const Token> t, std::size_t v) {
  if (v < t.size() && is_article(t[v])) ++v;
  for (;;) {
    if (v < t.size() && is_word(t[v], "following")) {
      ++v;
    } else if (v + 2 < t.size() && t[v].kind == TokenKind::Number &&
               (is_word(t[v + 1], "x") || is_word(t[v + 1], "by") || t[v + 1].text == "*"sv) &&
               t[v + 2].kind == TokenKind::Number) {
      v += 3;  // its size, "2 x 2", "2 × 2", "2 by 2"
    } else {
      break;
    }
  }
  if (v + 1 < t.size() && is_word(t[v], "set") && is_word(t[v + 1], "of")) v += 2;
  if (v < t.size() && t[v].kind == TokenKind::Word && in_word_list(VALUE_KIND_NOUNS, t[v].word)) ++v;
  if (v + 1 < t.size() && t[v].text == ":"sv && !is_definition_sign(t, v)) ++v;
  return v;
}

bool opens_sentence(std::span<const Token> t, std::size_t i);

// A point named by the capital written against its coordinates ("P(-3, 0, 2)", "the points
// A(1, -2) and B(4, 2)"), not a function's value set equal to another ("P(1, 2) = 0"), nor
// a matrix a request applies to a vector ("Compute A(1, 2)").
std::optional<Naming> point_named_at(std::span<const Token> t, std::size_t i) {
  const Token& name = t[i];
  if (name.text.size() != 1 || name.text[0] < 'A' || name.text[0] > 'Z' || i + 1 >= t.size()) return std::nullopt;
  const Token& point = t[i + 1];
  if (point.spaced || point.kind != TokenKind::Group || !point.text.starts_with('(') || !ends_value(t, i + 1))
    return std::nullopt;
  if (i > 0 && !opens_sentence(t, i) &&
      (t[i - 1].kind != TokenKind::Word ? t[i - 1].text != ","sv : in_word_list(REQUEST_WORDS, t[i - 1].word)))
    return std::nullopt;
  return Naming{i, i + 1, i + 1};
}

// Whether the words from `v` describe a value with its noun ("the matrix", "a 2 x 2 matrix"),
// as an apposition does ("A, the matrix [[...]], is ..."); not a bare article.
bool describes_value_with_noun(std::span<const Token> t, std::size_t v) {
  const std::size_t past = past_value_description(t, v);
  for (std::size_t k = v; k < past && k < t.size(); ++k)
    if (t[k].kind == TokenKind::Word && in_word_list(VALUE_KIND_NOUNS, t[k].word)) return true;
  return false;
}

// Whether a word is a letter with an index typed in subscript digits ("v₁"), each written
// E2 82 80 to E2 82 89.
bool has_subscript_index(std::string_view s) {
  constexpr std::size_t kSubscriptBytes = 3;
  if (s.size() < 1 + kSubscriptBytes || !detail::is_ascii_letter(static_cast<unsigned char>(s[0])) ||
      (s.size() - 1) % kSubscriptBytes != 0)
    return false;
  for (std::size_t k = 1; k < s.size(); k += kSubscriptBytes)
    if (s[k] != '\xE2' || s[k + 1] != '\x82' || static_cast<unsigned char>(s[k + 2]) < 0x80 ||
        static_cast<unsigned char>(s[k + 2]) > 0x89)
      return false;
  return true;
}

// "Call (4, 5, 2) a.": a sentence that opens with "call", perhaps the words that describe the
// value ("Call the vector (4, 5, 2) a"), the value, then its name, which ends the clause.
std::optional<Naming> called_at(std::span<const Token> t, std::size_t i);

// A word of the sentence ("Let", "the", "find") is never a name: "Let = [[1, 2], [3, 4]]"
// names nothing. Short stop words stay names ("a", "i", "at"), for users name values so.
bool word_of_the_sentence(const Token& t) {
  constexpr std::size_t kShortestSentenceWord = 3;
  return t.word.size() >= kShortestSentenceWord && in_word_list(STOP_WORDS, t.word);
}

bool opens_sentence(std::span<const Token> t, std::size_t i) {
  return i == 0 || (in_punctuation_set(t[i - 1], SENTENCE_PUNCTUATION) && !is_formula_dot(t, i - 1));
}

// "[[...]] (call it P)": parentheses right after a value that call it by a name, through a
// word that points back to it, "it" or "this", perhaps with its noun ("call this matrix P").
std::optional<Naming> called_back_at(std::span<const Token> t, std::size_t i) {
  constexpr std::size_t kFewestTokensBefore = 4;  // the value, "(", "call", "it"
  if (i < kFewestTokensBefore || i + 1 >= t.size() || t[i + 1].text != ")"sv || t[i].kind != TokenKind::Word ||
      !(is_symbol_shaped(t[i].text) || has_subscript_index(t[i].text)))
    return std::nullopt;
  std::size_t c = i - 1;
  if (t[c].kind == TokenKind::Word && in_word_list(VALUE_KIND_NOUNS, t[c].word)) --c;
  if (c < 3 || !(is_word(t[c], "it") || is_word(t[c], "this")) || !is_word(t[c - 1], "call") ||
      t[c - 2].text != "("sv || !is_value_token(t[c - 3]))
    return std::nullopt;
  return Naming{i, c - 3, c - 3};
}

std::optional<Naming> called_at(std::span<const Token> t, std::size_t i) {
  if (auto back = called_back_at(t, i)) return back;
  // Most words follow no value: that is told first. The name ends its clause, or "and" joins
  // another ("Call [[...]] A and call [[...]] B"), or it closes the parentheses the naming
  // stands in ("(Call the matrix [[...]] M)").
  if (i < 2 || i >= t.size() || !is_value_token(t[i - 1]) || t[i].kind != TokenKind::Word || !t[i].spaced ||
      !(is_symbol_shaped(t[i].text) || has_subscript_index(t[i].text)) ||
      (i + 1 < t.size() && t[i + 1].kind == TokenKind::Word && !is_word(t[i + 1], "and")))
    return std::nullopt;
  const bool closes_parentheses = i + 1 < t.size() && t[i + 1].text == ")"sv;
  if (!ends_value(t, i) && !closes_parentheses) return std::nullopt;
  const std::size_t v = i - 1;
  // Back past the words that describe the value to the "call" that opens the sentence or
  // the parentheses, or that "and" joins to a naming before it, with the verb again or not
  // ("Call (0, 4, -2) v1 and (-5, 0, 7) v2").
  constexpr std::size_t kDescribingWords = 5;
  for (std::size_t back = 1; back <= kDescribingWords && back <= v; ++back) {
    const std::size_t c = v - back;
    const bool in_parentheses = c > 0 && t[c - 1].text == "("sv;
    if (is_word(t[c], "call") &&
        (closes_parentheses ? in_parentheses
                            : opens_sentence(t, c) || (c > 0 && is_word(t[c - 1], "and")))) {
      if (past_value_description(t, c + 1) != v) return std::nullopt;
      return Naming{i, v, v};
    }
    if (is_word(t[c], "and") && !closes_parentheses && c == v - 1 && c >= 2 && called_at(t, c - 1))
      return Naming{i, v, v};
    if (t[c].kind != TokenKind::Word && t[c].kind != TokenKind::Number) return std::nullopt;
  }
  return std::nullopt;
}

// "Denote by P the matrix [[...]]": the verb and "by" before the name, then the words that
// describe the value, then the value.
std::optional<Naming> denoted_by_at(std::span<const Token> t, std::size_t i) {
  if (i < 2 || i + 1 >= t.size() || !is_word(t[i - 1], "by") ||
      !(is_word(t[i - 2], "denote") || is_word(t[i - 2], "denotes")) || t[i].kind != TokenKind::Word ||
      !is_symbol_shaped(t[i].text))
    return std::nullopt;
  const std::size_t v = past_value_description(t, i + 1);
  if (v >= t.size() || !is_value_token(t[v])) return std::nullopt;
  const std::size_t last = run_end(t, v);
  // The value ends there, or closes the parentheses the naming opens ("(Denote by A the
  // matrix [[...]])").
  const bool in_parentheses = i >= 3 && t[i - 3].text == "("sv && last + 1 < t.size() && t[last + 1].text == ")"sv;
  if (!ends_value(t, last) && !in_parentheses) return std::nullopt;
  return Naming{i, v, last};
}

// Where a sentence that opens with words of its own names values ("We have matrices P =
// ... and Q = ....", "Consider the matrices P = ...", "Matrices: A = ..."), or with a naming
// ("u = (1, 2, 2), v = (3, 0, 4). Find ..."): the first naming after at most a few words,
// none of them a request ("Find A = ..." asks, and names its value where it is spoken of).
// kNone for any other sentence.
std::size_t naming_after_words(std::span<const Token> t, std::size_t i) {
  constexpr std::size_t kIntroWords = 5;
  // Words that say what the sentence does with its values ("Use ... with x0 = 1", "... of A
  // = ...") leave the namings to the clause they open, or to where the values are spoken of.
  const auto says_more = [](const Token& w) {
    if (w.kind != TokenKind::Word || w.word == "and"sv) return true;
    if (w.word == "have"sv || w.word == "has"sv || w.word == "are"sv || w.word == "is"sv) return false;
    return in_word_list(REQUEST_WORDS, w.word) || in_word_list(VALUE_NAMING_OPENERS, w.word) ||
           in_word_list(METHOD_REQUEST_WORDS, w.word) || in_word_list(CONNECTIVE_WORDS, w.word);
  };
  for (std::size_t j = i; j < t.size() && j - i <= kIntroWords; ++j) {
    if (naming_at(t, j)) return j;
    // A colon closes the words that introduce the namings ("Given: a = ...").
    if (j > i && t[j].text == ":"sv && !t[j].spaced) continue;
    if (says_more(t[j])) break;
  }
  return kNone;
}

// Whether a function is written out from `k` ("p(x) = x^2 + 1"): its name, its variable in
// parentheses, then "=".
bool function_written_at(std::span<const Token> t, std::size_t k) {
  return k + 4 < t.size() && t[k].kind == TokenKind::Word && is_symbol_shaped(t[k].text) && t[k + 1].text == "("sv &&
         !t[k + 1].spaced && t[k + 2].kind == TokenKind::Word && t[k + 3].text == ")"sv && t[k + 4].text == "="sv;
}

// The last token of words that describe a clause's values up to the end of its sentence,
// when another sentence follows ("be the matrix from part (a).", "denote the stiffness
// matrix."), or up to the "and" that joins another naming or a function written out ("P(-3,
// -1) is a point and p(x) = x^2 + 1."): words and parentheses, no value and no request.
// Nothing otherwise.
std::optional<std::size_t> describing_words_end(std::span<const Token> t, std::size_t from) {
  constexpr std::size_t kDescribingWords = 12;
  for (std::size_t k = from; k < t.size() && k - from <= kDescribingWords; ++k) {
    if (in_punctuation_set(t[k], SENTENCE_PUNCTUATION))
      return k > from && k + 1 < t.size() ? std::optional(k - 1) : std::nullopt;
    if (k > from && is_word(t[k], "and") && (function_written_at(t, k + 1) || naming_at(t, k + 1)))
      return k - 1;
    const bool word = t[k].kind == TokenKind::Word && !in_word_list(REQUEST_WORDS, t[k].word);
    if (!word && t[k].text != "("sv && t[k].text != ")"sv) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool is_naming_sign(const Token& t) { return t.kind == TokenKind::Punct && (t.text == "="sv || t.text == ":"sv); }

bool is_definition_sign(std::span<const Token> t, std::size_t i) {
  return i + 1 < t.size() && t[i].kind == TokenKind::Punct && t[i].text == ":"sv && t[i + 1].text == "="sv &&
         !t[i + 1].spaced;
}

bool left_of_naming_sign(std::span<const Token> t, std::size_t i) {
  if (i + 1 >= t.size() || t[i].kind != TokenKind::Word || !is_naming_sign(t[i + 1])) return false;
  return t[i + 1].text == "="sv || is_symbol_shaped(t[i].text);
}

bool ends_a_term(std::span<const Token> tokens, std::size_t i) {
  const Token& name = tokens[i];
  // A word joined by hyphens is a difference whose last term stands before the "=":
  // the tokenizer keeps "x−y−z" as one word.
  if (name.word.find('-') != std::string::npos) return true;
  if (i == 0) return false;
  const Token& before = tokens[i - 1];
  switch (before.kind) {
    case TokenKind::Punct:
      return before.text == "+"sv || before.text == "-"sv || before.text == "*"sv || before.text == "/"sv ||
             before.text == ")"sv;
    case TokenKind::Number:
    case TokenKind::Group: {
      // A coefficient is written against its unknown; a number apart from the name ends
      // the words before it ("from 0 to 2 n = 4"). A group is a factor wherever it stands.
      if (before.kind == TokenKind::Number && name.spaced) return false;
      const bool assigned_value = i >= 2 && is_naming_sign(tokens[i - 2]);
      return !assigned_value;
    }
    case TokenKind::Word:
      // The unknown a matrix multiplies, written apart from it ("M x = b").
      return name.text == "x"sv && before.text.size() == 1 && before.text[0] >= 'A' && before.text[0] <= 'Z' &&
             before.text != "I"sv;
  }
  return false;
}

bool mentions_name(std::span<const Token> t, std::size_t i) {
  if (!in_word_list(STOP_WORDS, t[i].word)) return true;
  // A capital inside a sentence is no article ("Is the matrix A positive definite?").
  if (t[i].text != t[i].word && !opens_sentence(t, i)) return true;
  // Of a word written twice, the first is the sentence's and the second the name ("at at").
  if (i + 1 < t.size() && t[i + 1].kind == TokenKind::Word && t[i + 1].text == t[i].text) return false;
  // An article goes on with its noun, never with a word that joins ("of A for A = ...").
  return i + 1 >= t.size() || t[i + 1].kind != TokenKind::Word || in_word_list(CONNECTIVE_WORDS, t[i + 1].word);
}

std::optional<std::size_t> formula_named_at(std::span<const Token> t, std::size_t i) {
  if (i + 2 >= t.size() || t[i].kind != TokenKind::Word || t[i + 1].text != "="sv || ends_a_term(t, i) ||
      is_naming_sign(t[i + 2]) || in_punctuation_set(t[i + 2], CLAUSE_PUNCTUATION))
    return std::nullopt;
  // An unknown of a system written out is given no formula ("y = 2x + 1" beside "x + y = 4"),
  // nor a number ("z = 3" among its equations).
  if (naming_at(t, i, NamingRule{.let = true}) || unread_naming_at(t, i) || unknown_of_written_system(t, i))
    return std::nullopt;
  return i + 2;
}

bool is_article(const Token& t) { return t.word == "the"sv || t.word == "a"sv || t.word == "an"sv; }
bool is_value_noun(const Token& t) { return t.word == "matrix"sv || t.word == "vector"sv; }

// A word that links a name to its value ("Q is given by", "Q is equal to", "u to be")
// names nothing itself.
bool is_linking_word(const Token& t) {
  static constexpr std::string_view kLinks[] = {"as",     "be",    "being", "defined", "denote", "denotes",
                                                "equal", "equals", "given", "is",      "to"};
  return t.kind == TokenKind::Word && std::find(std::begin(kLinks), std::end(kLinks), t.word) != std::end(kLinks);
}

bool is_symbol_shaped(std::string_view s) {
  // One character, however many bytes it takes ("λ").
  if (s.size() == 1 || (s.size() <= 4 && detail::count_scalars(s) == 1)) return true;
  if (!detail::is_ascii_letter(static_cast<unsigned char>(s[0]))) return false;
  const std::size_t index = s[1] == '_' ? 2 : 1;
  // An index typed after "_" is a number or one letter, as subscripts are ("M_n", "A_1").
  if (index == 2 && s.size() == 3 && detail::is_ascii_letter(static_cast<unsigned char>(s[2]))) return true;
  return index < s.size() && std::all_of(s.begin() + static_cast<std::ptrdiff_t>(index), s.end(), [](char c) {
           return detail::is_ascii_digit(static_cast<unsigned char>(c));
         });
}



bool is_name_shaped(const Token& w) {
  return w.kind == TokenKind::Word && w.text != "x"sv && w.text != "I"sv && is_symbol_shaped(w.text);
}

bool stands_as_name(std::span<const Token> t, std::size_t m) {
  const bool between_numbers =
      m > 0 && m + 1 < t.size() && t[m - 1].kind == TokenKind::Number && t[m + 1].kind == TokenKind::Number;
  const bool after_dimension = m >= 2 && !t[m].spaced && t[m - 1].text == "-"sv && !t[m - 1].spaced &&
                               t[m - 2].kind == TokenKind::Number;
  const bool space_power = m > 0 && m + 2 < t.size() && t[m + 1].text == "^"sv && t[m + 2].kind == TokenKind::Number &&
                           in_word_list(SPACE_PREPOSITIONS, t[m - 1].word);
  return !between_numbers && !after_dimension && !space_power && mentions_name(t, m);
}

void NameCounter::add(const Naming& n) {
  const std::string_view name = t_[n.name].text;
  const auto [first, fresh] = first_.try_emplace(name, n);
  if (fresh || !same_value(t_, first->second, n)) ++counts_[name];
}

bool is_product_word(const Token& t, const NameCounts& names) {
  if (t.text.size() < 2 || t.text.size() > 3) return false;
  // A word of the sentence typed in capitals ("AN") is a product where each letter is named.
  const bool capitals = std::none_of(t.text.begin(), t.text.end(), [](char c) { return c < 'A' || c > 'Z'; });
  if (!capitals && (in_word_list(STOP_WORDS, t.word) || in_word_list(CONNECTIVE_WORDS, t.word))) return false;
  for (std::size_t k = 0; k < t.text.size(); ++k) {
    const char c = t.text[k];
    const bool capital = c >= 'A' && c <= 'Z';
    const bool unknown = c >= 'a' && c <= 'z' && k + 1 == t.text.size() && k > 0;
    if (!(capital && names.contains(t.text.substr(k, 1))) && !unknown) return false;
  }
  return true;
}

namespace {

// The names, among `names`, a word is written as one after the other, in order; nothing
// where it is no such run.
std::optional<std::vector<std::string_view>> names_of_word(std::string_view word, const NameCounts& names) {
  if (word.empty()) return std::vector<std::string_view>{};
  for (const auto& [name, count] : names) {
    if (name.empty() || !word.starts_with(name)) continue;
    if (auto rest = names_of_word(word.substr(name.size()), names)) {
      rest->insert(rest->begin(), name);
      return rest;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Token>> names_written_together(std::span<const Token> t) {
  std::optional<NameCounts> names;
  std::optional<std::vector<Token>> out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& w = t[i];
    // Letters alone are read as juxtaposed names already ("AB"); a name with an index is not.
    const bool indexed = w.kind == TokenKind::Word && w.text.size() >= 4 &&
                         std::any_of(w.text.begin(), w.text.end(), [](char c) { return c < 'A' || c > 'z'; });
    std::optional<std::vector<std::string_view>> pieces;
    if (indexed) {
      if (!names) names = value_names(t);
      if (!names->contains(w.text)) pieces = names_of_word(w.text, *names);
    }
    if (pieces && pieces->size() < 2) pieces.reset();
    if (pieces && !out) out.emplace(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
    if (!out) continue;
    if (!pieces) {
      out->push_back(w);
      continue;
    }
    for (std::size_t p = 0; p < pieces->size(); ++p) {
      Token piece = w;
      piece.text = std::string((*pieces)[p]);
      piece.word = detail::lower_full(piece.text);
      piece.spaced = p == 0 ? w.spaced : true;
      piece.opens_line = p == 0 && w.opens_line;
      out->push_back(std::move(piece));
    }
  }
  return out;
}

namespace {

// Whether "for" links the name at `i` to its value as it linked a naming before it in the
// same sentence, the verb said once ("Let u stand for (1, 2) and v for (3, 4)", "Write U
// for [[...]] and V for [[...]]"): the name follows "and" or a comma, and a "for" after
// "stand" or after "write" and its name comes earlier in the sentence.
bool for_names_again(std::span<const Token> t, std::size_t i) {
  if (i < 3 || !(is_word(t[i - 1], "and") || t[i - 1].text == ","sv)) return false;
  constexpr std::size_t kSentenceSpan = 40;
  for (std::size_t k = i - 2; k > 0 && i - k <= kSentenceSpan; --k) {
    if (in_punctuation_set(t[k], SENTENCE_PUNCTUATION) && !is_formula_dot(t, k)) return false;
    if (!is_word(t[k], "for")) continue;
    if (is_word(t[k - 1], "stand") || is_word(t[k - 1], "stands") ||
        (k >= 2 && (is_word(t[k - 2], "write") || is_word(t[k - 2], "writes"))))
      return true;
  }
  return false;
}

}  // namespace

std::optional<NamingLink> naming_link_at(std::span<const Token> t, std::size_t i, NamingRule rule) {
  if (i + 1 >= t.size() || t[i].kind != TokenKind::Word) return std::nullopt;
  // Most words are followed by none of the words that link a name to its value: that is
  // told before anything else ("below" and "above" say where the value stands).
  static constexpr std::string_view kLinkOpeners[] = {"above",  "as",    "be",    "being", "below",  "defined",
                                                      "denote", "denotes", "equal", "equals", "for",
                                                      "given",  "is",    "stand", "stands", "to"};
  const Token& next = t[i + 1];
  if (next.kind == TokenKind::Number || next.kind == TokenKind::Group) return std::nullopt;
  if (next.kind == TokenKind::Word &&
      std::find(std::begin(kLinkOpeners), std::end(kLinkOpeners), std::string_view(next.word)) == std::end(kLinkOpeners))
    return std::nullopt;
  if (is_linking_word(t[i])) return std::nullopt;
  const auto word_at = [&](std::size_t k, std::string_view w) { return k < t.size() && is_word(t[k], w); };
  const bool symbol = is_symbol_shaped(without_primes(t[i].text));
  // "a^T = (3, 1, 1)": a vector named by its transpose, whose entries are its own.
  const bool transposed = i + 4 < t.size() && t[i + 1].kind == TokenKind::Punct && t[i + 1].text == "^"sv &&
                          t[i + 2].text == "T"sv && !t[i + 1].spaced && !t[i + 2].spaced && t[i + 3].text == "="sv &&
                          symbol;
  std::size_t j = transposed ? i + 3 : i + 1;
  // "The matrix A below is [[...]]": where the value stands says nothing of it.
  if (!transposed && (word_at(j, "below") || word_at(j, "above"))) ++j;
  if (j + 1 >= t.size()) return std::nullopt;
  NamingLink link;
  const Token& sign = t[j];
  if (sign.kind == TokenKind::Punct) {
    // "A, the matrix [[...]], is upper triangular": a name set beside the words that describe
    // its value, which must name what it is.
    if (sign.text.size() == 1 && sign.text[0] == ',') {
      if (transposed || !symbol || j != i + 1 || !describes_value_with_noun(t, j + 1)) return std::nullopt;
      link.value = j + 1;
      return link;
    }
    if (sign.text != "="sv && (sign.text != ":"sv || !(rule.colon || symbol))) return std::nullopt;
    link.sign = true;
    link.value = is_definition_sign(t, j) && j + 2 < t.size() ? j + 2 : j + 1;
    return link;
  }
  // A verb that says the name is its value: "is", "equals", "be", "being", "to be", "as", "denotes",
  // and in a clause that "let" opens, "equal" ("Let A equal [[...]]").
  bool verb = false;
  if (word_at(j, "to") && word_at(j + 1, "be")) {
    j += 2;
    verb = true;
  } else if (word_at(j, "is")) {
    link.plain_is = true;
    ++j;
    verb = true;
  } else if ((word_at(j, "stand") || word_at(j, "stands")) && word_at(j + 1, "for")) {
    // "Let A stand for [[...]]"
    j += 2;
    verb = true;
  } else if (word_at(j, "for") && i > 0 &&
             (is_word(t[i - 1], "write") || is_word(t[i - 1], "writes") || for_names_again(t, i))) {
    // "Write A for the matrix [[...]]", and "... and B for [[...]]" after it
    ++j;
    verb = true;
  } else if (word_at(j, "equals") || word_at(j, "be") || word_at(j, "being") || word_at(j, "denote") || word_at(j, "denotes") ||
             word_at(j, "as") || (rule.let && word_at(j, "equal") && !word_at(j + 1, "to"))) {
    // Outside a "let" clause only a name of a symbol's shape is named so.
    if (!rule.let && !symbol) return std::nullopt;
    link.bare_verb = word_at(j, "equals") || word_at(j, "as");
    ++j;
    verb = true;
  }
  // Words that then say how it is given: "given by", "given as", "equal to", "defined as",
  // "defined by".
  const bool how = (word_at(j, "given") && (word_at(j + 1, "by") || word_at(j + 1, "as"))) ||
                   (word_at(j, "equal") && word_at(j + 1, "to")) ||
                   (word_at(j, "defined") && (word_at(j + 1, "as") || word_at(j + 1, "by")));
  if (how) {
    j += 2;
    link.plain_is = false;
    link.bare_verb = false;
  }
  if (!verb && !how) return std::nullopt;
  // "A is ..." of a name of a symbol's shape only, standing as one ("the x of 2 x 2 is").
  if (word_at(i + 1, "is") && !(symbol && stands_as_name(t, i))) return std::nullopt;
  link.value = j;
  return link;
}

std::optional<Naming> naming_at(std::span<const Token> t, std::size_t i, NamingRule rule) {
  if (i >= t.size() || t[i].kind != TokenKind::Word) return std::nullopt;
  if (auto called = called_at(t, i)) return called;
  if (i >= 2 && std::string_view(t[i - 1].word) == "by")
    if (auto denoted = denoted_by_at(t, i)) return denoted;
  if (i + 1 >= t.size()) return std::nullopt;
  // An exponent is no name: "A^k = 0" says what a power is, and gives k nothing.
  if (i > 0 && !t[i].spaced && t[i - 1].text == "^"sv) return std::nullopt;
  if (t[i + 1].kind == TokenKind::Group) return point_named_at(t, i);
  const std::optional<NamingLink> link = naming_link_at(t, i, rule);
  if (!link) return std::nullopt;
  std::size_t v = link->value;
  if (link->sign) {
    if (ends_a_term(t, i)) return std::nullopt;
    // "z = 3" among the equations of a system written out is one of them ("x + y + 2z = 8;
    // z = 3; x - y = -1"), whatever joins it to the others.
    if (t[i + 1].text == "="sv && v < t.size() && t[v].kind == TokenKind::Number && unknown_of_written_system(t, i))
      return std::nullopt;
    // "T: the matrix [[...]]", "M = the matrix [[...]]": words describe the value first.
    if (v < t.size() && t[v].kind == TokenKind::Word) {
      const std::size_t described = past_value_description(t, v);
      if (described != v && described < t.size() && (is_value_token(t[described]) || t[described].text == "{"sv))
        v = described;
    }
  } else {
    // A term of an equation is equal to a value, never named by it ("2x equals 6").
    if (link->bare_verb && ends_a_term(t, i)) return std::nullopt;
    v = past_value_description(t, v);
  }
  // Right after the "Let" that opens a sentence a word is the name it lets ("Let Let = 5").
  const bool let_names_it = i > 0 && t[i - 1].word == "let"sv && opens_sentence(t, i - 1);
  if (word_of_the_sentence(t[i]) && !let_names_it) return std::nullopt;
  if (v >= t.size()) return std::nullopt;
  if (t[v].kind == TokenKind::Word && link->sign && rule.word_value) return Naming{i, v, v};
  // A set of vectors in braces ("{(1, 0, 1), (1, 1, 0)}") is the run of its vectors.
  const bool braced = t[v].text == "{"sv && v + 1 < t.size() && t[v + 1].kind == TokenKind::Group;
  if (braced) ++v;
  if (!is_value_token(t[v]) || ((link->plain_is || link->bare_verb) && !link->sign && !is_number_list(t[v])))
    return std::nullopt;
  const std::size_t last = run_end(t, v);
  // A naming set in parentheses of its own ("the inverse of B (B := [[...]])") ends with them.
  const bool in_parentheses =
      i > 0 && t[i - 1].text == "("sv && last + 1 < t.size() && t[last + 1].text == ")"sv;
  if (braced ? !(last + 1 < t.size() && t[last + 1].text == "}"sv && ends_value(t, last + 1))
             : !ends_value(t, last) && !in_parentheses)
    return std::nullopt;
  return Naming{i, v, last};
}

std::optional<UnreadNaming> unread_naming_at(std::span<const Token> t, std::size_t i) {
  if (i + 3 >= t.size() || t[i].kind != TokenKind::Word || t[i + 1].kind == TokenKind::Group ||
      t[i + 1].kind == TokenKind::Number || !is_symbol_shaped(t[i].text))
    return std::nullopt;
  // Linked to it by a sign or in words ("w = (3, four)", "Take w to be the vector (3, four)").
  const std::optional<NamingLink> link = naming_link_at(t, i, NamingRule{.let = true});
  if (!link || ends_a_term(t, i)) return std::nullopt;
  const std::size_t open = past_value_description(t, link->value);
  if (open >= t.size()) return std::nullopt;
  const std::string_view bracket = t[open].text;
  if (t[open].kind != TokenKind::Punct || (bracket != "(" && bracket != "[" && bracket != "<")) return std::nullopt;
  const std::string_view closing = bracket == "(" ? ")" : bracket == "[" ? "]" : ">";
  // The value runs to its closing bracket, or, never closed, to the end of its sentence.
  std::size_t end = open + 1;
  std::size_t depth = 1;
  std::vector<std::size_t> commas;
  for (; end < t.size(); ++end) {
    if (in_punctuation_set(t[end], SENTENCE_PUNCTUATION) && !is_formula_dot(t, end)) break;
    if (t[end].text == bracket) ++depth;
    if (t[end].text == closing && --depth == 0) break;
    if (depth == 1 && t[end].text == ","sv) commas.push_back(end);
  }
  const bool closed = end < t.size() && t[end].text == closing;
  const std::size_t last = closed ? end : end - 1;
  const std::string& name = t[i].text;
  UnreadNaming out{i, open, last, {}};
  if (closed && end == open + 1) {
    out.reason = "the question gives " + name + " an empty value";
    return out;
  }
  if (!closed) {
    if (last <= open) return std::nullopt;
    out.reason = "the value of " + name + ", '" + written_text(t, open, last) + "', is not closed by '" +
                 std::string(closing) + "'";
    return out;
  }
  // A list of entries, one of them a word ("(1, 2, three)"); a parenthesis around anything
  // else ("(x + 1)") is a formula's, and rows written in parentheses ("((1, 2), (1, 3))")
  // or a fraction ("3/4") are values still.
  if (commas.empty()) return std::nullopt;
  commas.push_back(end);
  std::size_t from = open + 1;
  for (std::size_t comma : commas) {
    const bool word = std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from),
                                  t.begin() + static_cast<std::ptrdiff_t>(comma),
                                  [](const Token& e) { return e.kind == TokenKind::Word; });
    if (word) {
      out.reason = "the entry '" + written_text(t, from, comma - 1) + "' of " + name + " is not a number";
      return out;
    }
    from = comma + 1;
  }
  return std::nullopt;
}

std::optional<UnreadNaming> unread_words_naming_at(std::span<const Token> t, std::size_t i) {
  if (t[i].kind != TokenKind::Word || !is_name_shaped(t[i])) return std::nullopt;
  const std::optional<NamingLink> link = naming_link_at(t, i, NamingRule{.let = true});
  if (!link || link->sign || link->value >= t.size() || naming_at(t, i, NamingRule{.let = true})) return std::nullopt;
  // The words up to the sentence's end, among them a value the reader could not take.
  constexpr std::size_t kQuotedTokens = 14;
  std::size_t end = link->value;
  bool holds_value = false;
  while (end < t.size() && end - link->value < kQuotedTokens &&
         !(in_punctuation_set(t[end], SENTENCE_PUNCTUATION) && !is_formula_dot(t, end))) {
    holds_value = holds_value || is_value_token(t[end]);
    ++end;
  }
  if (!holds_value || (end < t.size() && !in_punctuation_set(t[end], SENTENCE_PUNCTUATION))) return std::nullopt;
  return UnreadNaming{i, link->value, end - 1,
                      "the question gives " + t[i].text + " as '" + written_text(t, link->value, end - 1) +
                          "', which is not read as one value"};
}

std::optional<Naming> naming_of_value(std::span<const Token> t, std::size_t v, NamingRule rule) {
  // The name stands right before its value ("P(1, 2)"), or at most eight tokens before it
  // ("A given by the matrix [[...]]", "Q is given by the set of vectors {(1, 0), ...").
  constexpr std::size_t kFarthestName = 8;
  for (std::size_t back = 1; back <= kFarthestName && back <= v; ++back)
    if (auto naming = naming_at(t, v - back, rule); naming && naming->value == v) return naming;
  // "Call (4, 5, 2) a": the name right after its value; "[[...]] (call it P)", after the
  // parentheses that open with the call.
  if (auto called = called_at(t, v + 1)) return called;
  constexpr std::size_t kCallBackTokens = 4;  // "(", "call", "it", perhaps a noun
  for (std::size_t ahead = kCallBackTokens; ahead <= kCallBackTokens + 1; ++ahead)
    if (auto called = called_at(t, v + ahead); called && called->value == v) return called;
  return std::nullopt;
}

namespace {

// The namings read at each token as a "let" clause reads them, in order: read once for each
// version of the question, for the readers ask again and again which names hold values and
// which value a name holds.
std::vector<Naming> let_namings(std::span<const Token> t) {
  thread_local KeptByTokens<std::vector<Naming>> kept;
  return kept.get(t, [&] {
    std::vector<Naming> out;
    for (std::size_t i = 0; i + 2 < t.size(); ++i)
      if (const auto naming = naming_at(t, i, NamingRule{.let = true})) out.push_back(*naming);
    return out;
  });
}

}  // namespace

NameCounts value_names(std::span<const Token> t) {
  NameCounter out(t);
  for (const Naming& naming : let_namings(t)) out.add(naming);
  return out.take();
}

bool times_the_unknown(std::string_view s) {
  return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] == 'x';
}

std::optional<Naming> renaming_at(std::span<const Token> t, std::size_t i, const NameCounts& names) {
  const auto n = naming_at(t, i, NamingRule{.word_value = true});
  if (!n || times_the_unknown(t[i].text) || t[n->value].kind != TokenKind::Word || t[n->value].text == t[i].text)
    return std::nullopt;
  const std::size_t next = n->value + 1;
  if (next < t.size() && !in_punctuation_set(t[next], CLAUSE_PUNCTUATION) &&
      !(t[next].kind == TokenKind::Word && t[next].spaced && in_word_list(STOP_WORDS, t[next].word)))
    return std::nullopt;
  if (is_product_word(t[i], names) || (i > 0 && names.contains(t[i - 1].text))) return std::nullopt;
  return n;
}

std::size_t name_of_value(std::span<const Token> t, const Naming& naming) {
  const std::string& name = t[naming.name].text;
  std::optional<NameCounts> names;
  std::optional<std::size_t> renamed;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i + 2].text != name || t[i + 1].text != "="sv) continue;
    if (!names) names = value_names(t);
    if (!renaming_at(t, i, *names)) continue;
    // Two new names for one value: neither says where it goes.
    if (renamed) return naming.name;
    renamed = i;
  }
  return renamed.value_or(naming.name);
}

namespace {

// "Matrix: [[...]] (call it P).", "Take [[...]] (call it P).": a sentence that opens at `i`
// with a few words of its own, none a request, then gives one value and calls it by a name
// after it, and says nothing more, before a question that goes on: the clause of that
// sentence, and the token of its stop.
std::optional<std::pair<NamingClause, std::size_t>> called_back_sentence_at(std::span<const Token> t, std::size_t i) {
  constexpr std::size_t kIntroWords = 4;
  std::size_t v = i;
  while (v < t.size() && v - i <= kIntroWords && (t[v].kind == TokenKind::Word || t[v].text == ":"sv) &&
         !in_word_list(REQUEST_WORDS, t[v].word))
    ++v;
  if (v >= t.size() || v - i > kIntroWords || !is_value_token(t[v])) return std::nullopt;
  for (std::size_t name = v + 4; name <= v + 5 && name + 3 < t.size(); ++name) {
    const std::optional<Naming> n = called_back_at(t, name);
    if (!n || n->value != v || !in_punctuation_set(t[name + 2], SENTENCE_PUNCTUATION)) continue;
    NamingClause c;
    c.opener = i;
    c.namings.push_back(*n);
    c.starts.push_back(i);
    c.last = name + 1;
    return std::pair(std::move(c), name + 2);
  }
  return std::nullopt;
}

// The naming clause whose first token is `i` and the token after it ends, or nothing where
// no clause starts there.
std::optional<std::pair<NamingClause, std::size_t>> clause_at(std::span<const Token> t, std::size_t i) {
  NamingClause c;
  const bool opener = t[i].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, t[i].word);
  // "We have matrices P = ... and Q = ...", "Consider the matrices P = ...": words that say
  // what the values are, before the first naming of a sentence.
  const std::size_t after_words = opens_sentence(t, i) ? naming_after_words(t, opener ? i + 1 : i) : kNone;
  if (opener || after_words != kNone) {
    c.opener = i;
    c.gives_the_request = t[i].word == "with"sv;
    bool let = t[i].word == "let"sv;
    // Namings joined by "," or "and" ("u = (1, 2), v = (3, 4) and w = (5, 6)", "A be ...
    // and let B be ..."), each perhaps after its noun ("the matrix A given by ...").
    const auto chain = [&](std::size_t j) {
      for (;;) {
        std::size_t k = j;
        // "and let B be ...", but "Let Let = 5" names "Let".
        if (k + 1 < t.size() && is_word(t[k], "let") && t[k + 1].text != "="sv) {
          let = true;
          ++k;
        }
        // "the matrix A": an article only with its noun, for "A" and "a" may be names.
        if (k + 1 < t.size() && is_article(t[k]) && is_value_noun(t[k + 1])) ++k;
        if (k < t.size() && is_value_noun(t[k])) {
          ++k;
          // "Let the matrix be A = ...": the noun is the named value's.
          if (let && k + 1 < t.size() && is_word(t[k], "be") && naming_at(t, k + 1)) ++k;
        }
        const auto naming = naming_at(t, k, NamingRule{.let = let});
        if (!naming) return;
        c.namings.push_back(*naming);
        c.starts.push_back(j);
        const std::size_t past = past_value(t, *naming);
        std::size_t next = past;
        if (next < t.size() && t[next].text == ","sv) ++next;
        if (next < t.size() && is_word(t[next], "and")) ++next;
        if (next == past) return;
        j = next;
      }
    };
    // "Given that x = 1, ...", "Suppose that ...": the "that" after the opener is its own.
    const std::size_t first = opener && i + 1 < t.size() && is_word(t[i + 1], "that") ? i + 2 : i + 1;
    chain(opener ? first : after_words);
    if (c.namings.empty() && opener && after_words != kNone) chain(after_words);
    if (c.namings.empty()) c.opener = kNone;
  }
  // "Call (4, 5, 2) a.", "Denote by P the matrix [[...]].": a sentence that opens with the
  // verb names the value it links to a name, and those "and" joins to it with the verb again
  // ("Call [[...]] A and call [[...]] B.").
  const bool call = is_word(t[i], "call");
  if (c.namings.empty() && (call || is_word(t[i], "denote")) && (opens_sentence(t, i) || t[i - 1].text == "("sv)) {
    constexpr std::size_t kFarthestName = 6;
    std::size_t start = i;  // the verb, or the value where the verb is said once ("and [[...]] B")
    for (;;) {
      std::optional<Naming> named;
      const std::size_t from = start + (start == i || is_word(t[start], t[i].word) ? 1 : 0);
      for (std::size_t k = from + 1; k < t.size() && k <= from + kFarthestName && !named; ++k)
        named = call ? called_at(t, k) : denoted_by_at(t, k);
      // "[[...]] (call it P)" names its value where it stands, before the verb.
      if (!named || named->value < i) break;
      c.namings.push_back(*named);
      c.starts.push_back(start);
      const std::size_t past = past_value(t, *named);
      if (past + 1 >= t.size() || !is_word(t[past], "and")) break;
      // "and call [[...]] B", or the verb said once: "and [[...]] B".
      if (!is_word(t[past + 1], t[i].word) && !(call && is_value_token(t[past + 1]))) break;
      start = past + 1;
    }
    if (!c.namings.empty()) c.opener = i;
  }
  if (c.namings.empty() && opens_sentence(t, i))
    if (auto sentence = called_back_sentence_at(t, i)) return sentence;
  if (c.namings.empty()) {
    if (auto naming = naming_at(t, i)) {
      c.namings.push_back(*naming);
      c.starts.push_back(i);
    }
  }
  if (c.namings.empty()) return std::nullopt;
  std::size_t end = past_value(t, c.namings.back());
  c.last = end - 1;
  // A value written on its name's line and ending it ends a clause an opening word starts
  // as a mark would, where words open the next line: that line is another sentence ("If D
  // = [[...]]" over "Find |D|"). A value pasted under its name is read as it always was.
  const bool line_ends = opener && end < t.size() && t[end].opens_line && t[end].kind == TokenKind::Word &&
                         !t[c.namings.back().value].opens_line;
  bool closed = c.opener != kNone && (end >= t.size() || line_ends || in_punctuation_set(t[end], CLAUSE_PUNCTUATION));
  // A sentence that names its values after words of its own does so for a question that
  // goes on after it; alone, it is the question ("Normalize the vector s = (1, 2, 2).").
  if (closed && !opener && !(end + 1 < t.size() && in_punctuation_set(t[end], SENTENCE_PUNCTUATION)))
    closed = false;
  if (!closed && c.opener != kNone) {
    if (const auto described = describing_words_end(t, end)) {
      c.last = *described;
      end = c.last + 1;
      closed = true;
    }
  }
  // A clause the sentence goes on after ("Determine if A = [[...]] is invertible")
  // names its values where they are spoken of.
  if (!closed) c.opener = kNone;
  return std::pair(std::move(c), end);
}

}  // namespace

std::vector<NamingClause> naming_clauses(std::span<const Token> t) {
  // Every reading asks for the names the question gives, its request and the names it
  // gives twice: the clauses are read once for each version of the question.
  thread_local KeptByTokens<std::vector<NamingClause>> kept;
  return kept.get(t, [&] {
    std::vector<NamingClause> out;
    for (std::size_t i = 0; i < t.size();) {
      auto clause = clause_at(t, i);
      if (!clause) {
        ++i;
        continue;
      }
      out.push_back(std::move(clause->first));
      i = clause->second;
    }
    return out;
  });
}

bool names_input(std::string_view name, std::string_view symbol) {
  if (name == symbol) return true;
  const std::size_t bar = name.find('_');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 >= name.size() || name.size() != symbol.size() + 1)
    return false;
  const std::string_view index = name.substr(bar + 1);
  const bool digits = std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits && symbol.starts_with(name.substr(0, bar)) && symbol.substr(bar) == index;
}

std::size_t past_naming_sentences(std::span<const Token> t) {
  // Each clause of naming_clauses ends where the next search for one starts, and a sentence
  // that only names values ends with its clause: only a clause that starts right where the
  // last such sentence ended (or the question starts) can open another.
  std::size_t start = 0;
  while (start < t.size()) {
    const auto clause = clause_at(t, start);
    if (!clause) break;
    const NamingClause& c = clause->first;
    // A sentence of one naming alone ("n: 4.", "A = [[1, 2], [3, 4]].") names too.
    if (c.opener != start && !(c.opener == NamingClause::kNone && c.namings.size() == 1 &&
                               c.namings.front().name == start && opens_sentence(t, start)))
      break;
    // The sentence ends with its mark, or with its line where the next line opens another.
    const std::size_t end = past_value(t, c.namings.back());
    if (end < t.size() && t[end].opens_line) {
      start = end;
      continue;
    }
    if (end >= t.size() || !in_punctuation_set(t[end], SENTENCE_PUNCTUATION)) break;
    start = end + 1;
  }
  return start;
}

namespace {

// The end of the sentence that opens at `k` where it only names values, its namings running
// to its end: the token of its closing punctuation, or the question's end.
std::optional<std::size_t> naming_sentence_end(std::span<const Token> t, std::size_t k) {
  const auto clause = clause_at(t, k);
  if (!clause) return std::nullopt;
  const NamingClause& c = clause->first;
  if (c.opener != k && c.starts.front() != k) return std::nullopt;
  const std::size_t end = past_value(t, c.namings.back());
  if (end < t.size() && !(in_punctuation_set(t[end], SENTENCE_PUNCTUATION) && !is_formula_dot(t, end)))
    return std::nullopt;
  return end;
}

}  // namespace

namespace {

// The namings t[a, b) said first, as a sentence of their own that a stop ends, before the
// rest of the question, t[0, p) then t[q, end).
std::vector<Token> said_first(std::span<const Token> t, std::size_t a, std::size_t b, std::size_t p, std::size_t q) {
  std::vector<Token> out(t.begin() + static_cast<std::ptrdiff_t>(a), t.begin() + static_cast<std::ptrdiff_t>(b));
  out.front().spaced = true;
  if (!in_punctuation_set(out.back(), SENTENCE_PUNCTUATION)) {
    Token stop;
    stop.text = stop.word = ".";
    stop.value = std::numeric_limits<double>::quiet_NaN();
    stop.kind = TokenKind::Punct;
    out.push_back(std::move(stop));
  }
  const std::size_t request = out.size();
  out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(p));
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(q), t.end());
  out[request].spaced = true;
  return out;
}

// The question with the naming it closes with set in parentheses of its own ("Find the
// determinant of M (Call the matrix [[...]] M).") said first; nothing where it closes with
// none.
std::optional<std::vector<Token>> parenthesised_naming_first(std::span<const Token> t) {
  std::size_t close = t.size();
  while (close > 0 && in_punctuation_set(t[close - 1], SENTENCE_PUNCTUATION)) --close;
  if (close < 4 || t[close - 1].text != ")"sv) return std::nullopt;
  --close;
  std::size_t open = close;
  while (open > 0 && t[open - 1].text != "("sv) --open;
  if (open == 0 || open + 2 >= close) return std::nullopt;
  const auto clause = clause_at(t, open);
  if (!clause || clause->second != close) return std::nullopt;
  return said_first(t, open, close, open - 1, close + 1);
}

}  // namespace

std::optional<std::vector<Token>> namings_first(std::span<const Token> t) {
  if (auto parenthesised = parenthesised_naming_first(t)) return parenthesised;
  std::vector<std::size_t> starts;  // where each sentence but the first opens
  for (std::size_t s = 1; s < t.size(); ++s)
    if (opens_sentence(t, s)) starts.push_back(s);
  // Back from the last sentence, while each only names values up to where the next opens.
  std::size_t first = t.size();
  for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
    const std::optional<std::size_t> end = naming_sentence_end(t, *s);
    if (!end || std::min(*end + 1, t.size()) != first) break;
    first = *s;
  }
  if (first >= t.size()) return std::nullopt;
  // They close the question, with or without a stop.
  return said_first(t, first, t.size(), first, t.size());
}

std::vector<const Token*> assigned_names(std::span<const Token> tokens) {
  std::vector<const Token*> names;
  NameCounts counts;
  for (const NamingClause& c : naming_clauses(tokens))
    for (const Naming& n : c.namings) {
      names.push_back(&tokens[n.name]);
      ++counts[tokens[n.name].text];
    }
  // A renaming gives its name the value of a name the question names ("for A = M").
  for (std::size_t i = 0; !counts.empty() && i + 2 < tokens.size(); ++i)
    if (tokens[i + 1].text == "="sv && counts.contains(tokens[i + 2].text) && renaming_at(tokens, i, counts))
      names.push_back(&tokens[i]);
  return names;
}

const Token* value_named(std::span<const Token> tokens, std::string_view name) {
  // Each naming's value with the token of the name it goes by, in the order of the namings.
  thread_local KeptByTokens<std::vector<std::pair<std::size_t, std::size_t>>> kept;
  const std::vector<std::pair<std::size_t, std::size_t>> named = kept.get(tokens, [&] {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const Naming& naming : let_namings(tokens)) out.emplace_back(naming.value, name_of_value(tokens, naming));
    return out;
  });
  for (const auto& [value, goes_by] : named)
    if (tokens[goes_by].text == name) return &tokens[value];
  return nullptr;
}

}  // namespace ov::reader_detail
