// The values a question names, and the question read with each value it uses where its
// name stands. A user names a value to speak of it ("Let M = [[1, 2], [3, 4]]. Find the LU
// decomposition of M."); the question is the one written with the value in place of the
// name, and the name is the user's own, no word a capability must mention. Reading the
// question so, once, before it is matched, lets the documented forms and the general
// readers read it as they read the question without names.
//
// A naming is "A = v", "A given by v", or in a "let" clause "A be v" ("Let A be the matrix
// [[...]]"), its value one number or one bracket group; this is the one recogniser of a
// naming that every reader uses. A clause that an opening word starts ("let", "given",
// "suppose", "where", ...) and clause punctuation or the question's end closes names
// values for the rest of the question: the values it uses move to where their names stand
// and their namings are left out. One it never uses, where the question says which values
// it asks about by writing them or by their names, is context: the question as asked
// leaves it out, and the readers set it aside for an input of its own name that nothing
// else fills. A naming anywhere else stands where its value is spoken of ("of A =
// [[...]]"): the value stays and its name is left out, unless the question speaks of the
// name elsewhere too.
#include "named_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "notation.hpp"
#include "operand_order.hpp"
#include "polynomial_formula.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool is_article(const Token& t) { return t.word == "the" || t.word == "a" || t.word == "an"; }
bool is_value_noun(const Token& t) { return t.word == "matrix" || t.word == "vector"; }
bool is_word(const Token& t, std::string_view w) { return t.kind == TokenKind::Word && t.word == w; }
bool is_value_token(const Token& t) { return t.kind == TokenKind::Number || t.kind == TokenKind::Group; }

// The last token of the value that starts at `v`: itself, or the last of a run of values
// of its kind joined by commas ("1, 2, 3", "(1, 0), (0, 1)").
std::size_t run_end(std::span<const Token> t, std::size_t v) {
  std::size_t last = v;
  while (last + 2 < t.size() && t[last + 1].text == "," && t[last + 2].kind == t[v].kind) last += 2;
  return last;
}

// Whether the value that ends at `last` ends there: the question ends, or clause
// punctuation, a word apart or a percent sign follows. A number with more written against
// it ("x = 2y") is no value.
bool ends_value(std::span<const Token> t, std::size_t last) {
  if (last + 1 >= t.size()) return true;
  const Token& next = t[last + 1];
  if (next.kind == TokenKind::Word) return next.spaced;
  return next.text == "%" || in_punctuation_set(next, CLAUSE_PUNCTUATION);
}

// How many times the question names a value by each name.
using NameCounts = std::unordered_map<std::string_view, std::size_t>;

// Whether the word is a product written as one word of single letters ("BA", "Ax"):
// capitals the question names each, then at most one small letter, the unknown it
// multiplies; no word of the sentence ("Add", "An").
bool is_product_word(const Token& t, const NameCounts& names) {
  if (t.text.size() < 2 || t.text.size() > 3) return false;
  if (in_word_list(STOP_WORDS, t.word) || in_word_list(CONNECTIVE_WORDS, t.word)) return false;
  for (std::size_t k = 0; k < t.text.size(); ++k) {
    const char c = t.text[k];
    const bool capital = c >= 'A' && c <= 'Z';
    const bool unknown = c >= 'a' && c <= 'z' && k + 1 == t.text.size() && k > 0;
    if (!(capital && names.contains(t.text.substr(k, 1))) && !unknown) return false;
  }
  return true;
}

// A clause's namings: those a clause opens ("Let A = ... and B = ...", ", where u = ..., v
// = ..."), or one naming where its value is spoken of.
struct NamingClause {
  std::size_t opener = kNone;  // the opening word; kNone for a naming where its value is spoken of
  std::vector<Naming> namings;
  std::vector<std::size_t> starts;  // where each naming starts: "let", an article, a noun or its name
  // Opened by "with", it gives the request its values ("... with n = 4", "... with x0 = 2
  // and x1 = 3"): its namings are the request's own, never context.
  bool gives_the_request = false;
};

// A word of the sentence ("Let", "the", "find") is never a name: "Let = [[1, 2], [3, 4]]"
// names nothing. Short stop words stay names ("a", "i", "at"), for users name values so.
bool word_of_the_sentence(const Token& t) {
  constexpr std::size_t kShortestSentenceWord = 3;
  return t.word.size() >= kShortestSentenceWord && in_word_list(STOP_WORDS, t.word);
}

}  // namespace

std::optional<Naming> naming_at(std::span<const Token> t, std::size_t i, NamingRule rule) {
  if (i + 2 >= t.size() || t[i].kind != TokenKind::Word) return std::nullopt;
  const Token& sign = t[i + 1];
  std::size_t v = i + 2;
  const bool assigned = sign.kind == TokenKind::Punct && (sign.text == "=" || (rule.colon && sign.text == ":"));
  if (assigned) {
    if (ends_a_term(t, i)) return std::nullopt;
  } else if ((rule.let && is_word(sign, "be")) || (is_word(sign, "given") && is_word(t[i + 2], "by"))) {
    if (!is_word(sign, "be")) ++v;
    if (v < t.size() && is_article(t[v])) ++v;
    if (v < t.size() && is_value_noun(t[v])) ++v;
  } else {
    return std::nullopt;
  }
  if (word_of_the_sentence(t[i])) return std::nullopt;
  if (v >= t.size()) return std::nullopt;
  if (t[v].kind == TokenKind::Word && assigned && rule.word_value) return Naming{i, v, v};
  if (!is_value_token(t[v])) return std::nullopt;
  const std::size_t last = run_end(t, v);
  if (!ends_value(t, last)) return std::nullopt;
  return Naming{i, v, last};
}

std::optional<Naming> naming_of_value(std::span<const Token> t, std::size_t v, NamingRule rule) {
  // The name stands at most five tokens before its value ("A given by the matrix [[...]]").
  constexpr std::size_t kFarthestName = 5;
  for (std::size_t back = 2; back <= kFarthestName && back <= v; ++back)
    if (auto naming = naming_at(t, v - back, rule); naming && naming->value == v) return naming;
  return std::nullopt;
}

namespace {

// The names the question's namings give values, each with how many times.
NameCounts value_names(std::span<const Token> t) {
  NameCounts out;
  for (std::size_t i = 0; i + 2 < t.size(); ++i)
    if (naming_at(t, i, NamingRule{.let = true})) ++out[t[i].text];
  return out;
}

// The naming at `i` whose value is another name ("A = b", "h = m"), a word the clause or a
// word of the sentence ends ("for A = b and b = A"), never a term of a formula ("w = u x
// v", "C = A B"); not an equation whose side is a product of a named value ("Ax = b", "M x
// = q").
std::optional<Naming> renaming_at(std::span<const Token> t, std::size_t i, const NameCounts& names) {
  const auto n = naming_at(t, i, NamingRule{.word_value = true});
  if (!n || t[n->value].kind != TokenKind::Word || t[n->value].text == t[i].text) return std::nullopt;
  const std::size_t next = n->value + 1;
  if (next < t.size() && !in_punctuation_set(t[next], CLAUSE_PUNCTUATION) &&
      !(t[next].kind == TokenKind::Word && t[next].spaced && in_word_list(STOP_WORDS, t[next].word)))
    return std::nullopt;
  if (is_product_word(t[i], names) || (i > 0 && names.contains(t[i - 1].text))) return std::nullopt;
  return n;
}

}  // namespace

std::size_t name_of_value(std::span<const Token> t, const Naming& naming) {
  const std::string& name = t[naming.name].text;
  std::optional<NameCounts> names;
  std::optional<std::size_t> renamed;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i + 2].text != name || t[i + 1].text != "=") continue;
    if (!names) names = value_names(t);
    if (!renaming_at(t, i, *names)) continue;
    // Two new names for one value: neither says where it goes.
    if (renamed) return naming.name;
    renamed = i;
  }
  return renamed.value_or(naming.name);
}

namespace {

std::vector<NamingClause> naming_clauses(std::span<const Token> t) {
  std::vector<NamingClause> out;
  for (std::size_t i = 0; i < t.size();) {
    NamingClause c;
    if (t[i].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, t[i].word)) {
      c.opener = i;
      c.gives_the_request = t[i].word == "with";
      bool let = t[i].word == "let";
      // Namings joined by "," or "and" ("u = (1, 2), v = (3, 4) and w = (5, 6)", "A be ...
      // and let B be ..."), each perhaps after its noun ("the matrix A given by ...").
      for (std::size_t j = i + 1;;) {
        std::size_t k = j;
        if (k < t.size() && is_word(t[k], "let")) {
          let = true;
          ++k;
        }
        // "the matrix A": an article only with its noun, for "A" and "a" may be names.
        if (k + 1 < t.size() && is_article(t[k]) && is_value_noun(t[k + 1])) ++k;
        if (k < t.size() && is_value_noun(t[k])) ++k;
        const auto naming = naming_at(t, k, NamingRule{.let = let});
        if (!naming) break;
        c.namings.push_back(*naming);
        c.starts.push_back(j);
        std::size_t next = naming->last + 1;
        if (next < t.size() && t[next].text == ",") ++next;
        if (next < t.size() && is_word(t[next], "and")) ++next;
        if (next == naming->last + 1) break;
        j = next;
      }
      if (c.namings.empty()) c.opener = kNone;
    }
    if (c.namings.empty()) {
      if (auto naming = naming_at(t, i)) {
        c.namings.push_back(*naming);
        c.starts.push_back(i);
      }
    }
    if (c.namings.empty()) {
      ++i;
      continue;
    }
    const std::size_t end = c.namings.back().last + 1;
    const bool closed = c.opener != kNone && (end >= t.size() || in_punctuation_set(t[end], CLAUSE_PUNCTUATION));
    // A clause the sentence goes on after ("Determine if A = [[...]] is invertible")
    // names its values where they are spoken of.
    if (!closed) c.opener = kNone;
    out.push_back(std::move(c));
    i = end;
  }
  return out;
}

// Whether the mention at `m` stands in a formula ("det(B)", "B - A", "u x v", "u cross v",
// "2u", "||v||", "Ax = b") rather than as a word of the sentence ("of M", "M and N").
bool in_formula(std::span<const Token> t, std::size_t m) {
  const auto operator_at = [&](std::size_t k) {
    const Token& o = t[k];
    if (o.kind == TokenKind::Word) return !formula_operator(o).empty();
    if (o.kind != TokenKind::Punct) return false;
    // A dot apart from the word before it is a product's ("u . (v x w)"), never a sentence's end.
    if (o.text == ".") return o.spaced || is_formula_dot(t, k);
    return o.text != ":" && !in_punctuation_set(o, CLAUSE_PUNCTUATION);
  };
  const auto glued = [&](std::size_t k) {  // written against the mention, as a factor is
    return t[std::max(k, m)].spaced == false && t[k].kind != TokenKind::Punct;
  };
  if (m > 0 && (operator_at(m - 1) || glued(m - 1))) return true;
  return m + 1 < t.size() && (operator_at(m + 1) || glued(m + 1));
}

// Whether the word at `m`, written as a name, stands as one rather than as a word of a
// size or a space: the "x" of "2 x 2", the "D" of "3-D", the "R" of "in R^3".
bool stands_as_name(std::span<const Token> t, std::size_t m) {
  const bool between_numbers =
      m > 0 && m + 1 < t.size() && t[m - 1].kind == TokenKind::Number && t[m + 1].kind == TokenKind::Number;
  const bool after_dimension = m >= 2 && !t[m].spaced && t[m - 1].text == "-" && !t[m - 1].spaced &&
                               t[m - 2].kind == TokenKind::Number;
  const bool space_power = m > 0 && m + 2 < t.size() && t[m + 1].text == "^" && t[m + 2].kind == TokenKind::Number &&
                           in_word_list(SPACE_PREPOSITIONS, t[m - 1].word);
  return !between_numbers && !after_dimension && !space_power && mentions_name(t, m);
}

// Where a name is spoken of outside the namings: whole words, and for a number the pieces
// of a hyphenated word ("rank-k"); a product written as one word ("BA") speaks of it too,
// in a formula, where the name stays.
struct Mentions {
  std::vector<std::size_t> words;
  std::vector<std::size_t> pieces;
  std::vector<std::size_t> products;  // words of a product that the name is a letter of ("BA")
  bool in_formula = false;
  bool any() const { return !words.empty() || !pieces.empty() || !products.empty(); }
};

// Whether the word at `m` is a product written as one word of single letters, one of them
// the name ("BA", "Ax" for the name A).
bool product_word_with(const Token& t, std::string_view name, const NameCounts& names) {
  return name.size() == 1 && t.text.find(name) != std::string::npos && is_product_word(t, names);
}

Mentions mentions_of(std::span<const Token> t, const std::vector<bool>& no_mention, std::string_view name,
                     const NameCounts& names) {
  Mentions out;
  for (std::size_t m = 0; m < t.size(); ++m) {
    if (no_mention[m] || t[m].kind != TokenKind::Word) continue;
    if (t[m].text == name) {
      if (!stands_as_name(t, m)) continue;
      out.words.push_back(m);
      out.in_formula = out.in_formula || in_formula(t, m);
      continue;
    }
    if (product_word_with(t[m], name, names)) {
      out.products.push_back(m);
      continue;
    }
    bool piece = false;
    for_each_hyphen_piece(t[m].text, [&](std::string_view p) { piece = piece || p == name; });
    if (piece) out.pieces.push_back(m);
  }
  return out;
}

// A number that tells a size or a count of values rather than a value asked about: the
// sides of "2 x 2" and "3 by 3", the "3" of "3-D" and of "in R^3", and a count of values
// ("2 vectors").
bool tells_a_size(std::span<const Token> t, std::size_t k) {
  const auto is_times = [&](std::size_t j) { return t[j].text == "x" || t[j].text == "*" || t[j].word == "by"; };
  const auto number = [&](std::size_t j) { return j < t.size() && t[j].kind == TokenKind::Number; };
  if (k + 2 < t.size() && is_times(k + 1) && number(k + 2)) return true;
  if (k >= 2 && is_times(k - 1) && number(k - 2)) return true;
  if (k + 2 < t.size() && t[k + 1].text == "-" && !t[k + 1].spaced && t[k + 2].kind == TokenKind::Word) return true;
  if (k + 1 < t.size() && t[k + 1].kind == TokenKind::Word && in_word_list(VALUE_KIND_NOUNS, t[k + 1].word)) return true;
  return k >= 3 && t[k - 1].text == "^" && t[k - 2].kind == TokenKind::Word &&
         in_word_list(SPACE_PREPOSITIONS, t[k - 3].word);
}

// Whether the word at `k` is an operand of a formula the question writes that names no
// value it gives: a letter ("z" of "u . (v x z)"), not the variable x of a polynomial nor
// the name of a function ("f(x)").
bool unknown_operand(std::span<const Token> t, std::size_t k, const NameCounts& times_named) {
  const Token& w = t[k];
  if (w.kind != TokenKind::Word || detail::count_scalars(w.text) != 1 || w.word == "x") return false;
  if (k + 1 < t.size() && t[k + 1].text == "(" && !t[k + 1].spaced) return false;
  return !times_named.contains(w.text) && in_formula(t, k) && mentions_name(t, k);
}

// What the question says of one naming: whether its name names one value, and where the
// question speaks of that name again (for a value of one token named once).
struct NamingFacts {
  bool once = false;
  Mentions mentions;
};

// The namings of a question with what the question says of each.
struct NamingsRead {
  std::vector<NamingClause> clauses;
  std::vector<std::vector<NamingFacts>> facts;  // per clause, per naming
  std::vector<bool> in_naming;                  // every token of a naming, its name to its value's end
  bool says_which = false;                      // the question says which values it asks about

  // A value named once, of one token, in a clause that names values for the rest of the
  // question, never spoken of again while the question says which values it asks about.
  bool context(std::size_t clause, std::size_t p) const {
    const NamingFacts& f = facts[clause][p];
    return says_which && clauses[clause].opener != kNone && clauses[clause].namings[p].one_token() && f.once &&
           !f.mentions.any() && !clauses[clause].gives_the_request;
  }
};

NamingsRead read_namings(std::span<const Token> t) {
  NamingsRead r;
  r.clauses = naming_clauses(t);
  if (r.clauses.empty()) return r;
  r.in_naming.assign(t.size(), false);
  NameCounts times_named;
  for (const NamingClause& c : r.clauses)
    for (const Naming& n : c.namings) {
      for (std::size_t k = n.name; k <= n.last; ++k) r.in_naming[k] = true;
      ++times_named[t[n.name].text];
    }
  // A name is spoken of nowhere in a naming, nor where a naming by it gives another value
  // that name ("A" of "A = b"), nor as the variable of a polynomial in x ("x^4 - 3x + 1").
  std::vector<bool> no_mention = r.in_naming;
  for (std::size_t i = 0; i + 2 < t.size(); ++i)
    if (t[i + 1].text == "=" && renaming_at(t, i, times_named)) no_mention[i] = true;
  if (times_named.contains("x") || times_named.contains("X"))
    for (const PolynomialFormula& p : find_polynomial_formulas(t))
      std::fill(no_mention.begin() + static_cast<std::ptrdiff_t>(p.first),
                no_mention.begin() + static_cast<std::ptrdiff_t>(p.last) + 1, true);
  for (const NamingClause& c : r.clauses) {
    std::vector<NamingFacts>& of_clause = r.facts.emplace_back();
    for (const Naming& n : c.namings) {
      NamingFacts& f = of_clause.emplace_back();
      f.once = times_named[t[n.name].text] == 1;
      if (f.once && n.one_token()) f.mentions = mentions_of(t, no_mention, t[n.name].text, times_named);
      r.says_which = r.says_which || f.mentions.any();
    }
  }
  for (std::size_t k = 0; k < t.size() && !r.says_which; ++k)
    r.says_which = !r.in_naming[k] && (t[k].kind == TokenKind::Group ||
                                       (t[k].kind == TokenKind::Number && !tells_a_size(t, k)));
  // Values the question refers to by their places ("the second") are all its operands, and
  // so are those a formula may mean by a name the question gives no value ("u . (v x z)").
  for (std::size_t k = 0; k < t.size() && r.says_which; ++k)
    r.says_which = !refers_by_place(t, k) && !(!r.in_naming[k] && unknown_operand(t, k, times_named));
  return r;
}

// The question as written, with tokens left out and others written as another text.
struct Rewriting {
  std::vector<bool> left_out;
  std::vector<std::optional<std::string>> written_as;
  bool changed = false;

  explicit Rewriting(std::size_t n) : left_out(n, false), written_as(n) {}
  void leave_out(std::size_t first, std::size_t last) {
    for (std::size_t k = first; k <= last && k < left_out.size(); ++k) left_out[k] = true;
    changed = true;
  }
  void write(std::size_t k, std::string text) {
    written_as[k] = std::move(text);
    changed = true;
  }
};

// The tokens of the rewritten question: its text, each token as typed and spaced as
// before, split again, so that the values stand as they would were they typed there.
// Nothing when the text would pass the question's limits.
std::optional<std::vector<Token>> rewritten_tokens(std::span<const Token> t, const Rewriting& r) {
  std::string text;
  // The first token of a run left out was apart from the one before it, as the next kept
  // token is now ("between u=[1, 0, 0]" reads "between [1, 0, 0]").
  bool spaced = false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (r.left_out[k]) {
      if (k == 0 || !r.left_out[k - 1]) spaced = t[k].spaced;
      continue;
    }
    // A character typed as two ("≤" read as "<=") is written once.
    if (!t[k].written.empty() && k > 0 && !r.left_out[k - 1] && !t[k].spaced && t[k - 1].written == t[k].written)
      continue;
    if (!text.empty() && (t[k].spaced || spaced)) text.push_back(' ');
    spaced = false;
    if (r.written_as[k]) text += *r.written_as[k];
    else text += t[k].written.empty() ? t[k].text : t[k].written;
    // A long value written for many mentions: past any count of characters the limit allows.
    if (text.size() > 4 * kQuestionCharacterLimit) return std::nullopt;
  }
  if (detail::count_scalars(text) > kQuestionCharacterLimit) return std::nullopt;
  std::vector<Token> out = tokenize_question(text);
  if (out.empty() || out.size() >= kQuestionTokenLimit) return std::nullopt;
  return out;
}

// Leaves out a clause all of whose namings go: with the comma that opens it ("..., where
// A = ..."), or, where it opens the question or a sentence, with the punctuation that
// closes it ("Let A = .... Find ...", "Given A = ..., find ...").
void leave_out_clause(std::span<const Token> t, const NamingClause& c, Rewriting& r) {
  std::size_t first = c.opener;
  std::size_t last = c.namings.back().last;
  const bool opens = first == 0 || in_punctuation_set(t[first - 1], SENTENCE_PUNCTUATION);
  if (first > 0 && t[first - 1].text == ",") --first;
  else if (opens && last + 1 < t.size() && in_punctuation_set(t[last + 1], ",.;")) ++last;
  r.leave_out(first, last);
}

// Leaves out the namings of a clause marked in `goes`: the whole clause where all go,
// otherwise each with the "," or "and" that joins it to the one before it (the first with
// those after it).
void leave_out_namings(std::span<const Token> t, const NamingClause& c, const std::vector<bool>& goes, Rewriting& r) {
  if (std::none_of(goes.begin(), goes.end(), [](bool g) { return g; })) return;
  if (std::all_of(goes.begin(), goes.end(), [](bool g) { return g; })) {
    leave_out_clause(t, c, r);
    return;
  }
  for (std::size_t p = 0; p < goes.size(); ++p) {
    if (!goes[p]) continue;
    if (p > 0) r.leave_out(c.namings[p - 1].last + 1, c.namings[p].last);
    else r.leave_out(c.starts[0], c.starts[1] - 1);
  }
}

// The hyphenated word at `m` with each piece that is `name` written as `value`.
std::string with_piece_replaced(std::string_view word, std::string_view name, std::string_view value) {
  std::string out;
  bool first = true;
  for_each_piece(word, '-', [&](std::string_view piece) {
    if (!first) out.push_back('-');
    first = false;
    out += piece == name ? value : piece;
  });
  return out;
}

// The text between a list's brackets without white space: "[2 1; 1 3]" and the "2 1; 1 3"
// a form reads from it are the same value.
std::string bare_list_text(std::string_view text) {
  if (text.size() >= 2 && (text.front() == '[' || text.front() == '(') && (text.back() == ']' || text.back() == ')'))
    text = text.substr(1, text.size() - 2);
  return detail::remove_white(text);
}

// Whether an input holds the value the token writes.
bool holds_value(const InputValue& input, const Token& value) {
  if (value.kind == TokenKind::Number) {
    if (input.kind() == InputValue::Kind::Int)
      return reader_numbers_equal(static_cast<double>(input.as_int()), value.value);
    return input.kind() == InputValue::Kind::Float && reader_numbers_equal(input.as_float(), value.value);
  }
  const std::optional<JsonValue> list = parse_stated_list(value.text);
  if (input.kind() == InputValue::Kind::Json) return list && same_numbers(*list, input.as_json());
  if (input.kind() != InputValue::Kind::Text) return false;
  const std::string& text = input.as_text();
  if (list) {
    const auto read = parse_bracket_list(text.starts_with('[') ? text : in_brackets(text));
    if (read && same_numbers(*list, *read)) return true;
  }
  return bare_list_text(value.text) == bare_list_text(text);
}

// The noun a list written in place of its name at `m` is spoken of with ("the vector ",
// "the matrix "), where no such noun stands before the name: the words of a question
// that speaks of "the vector (3, 4)". Empty for a number, or where the noun is written.
std::string_view noun_for(std::span<const Token> t, std::size_t m, std::string_view value) {
  if (!value.starts_with('(') && !value.starts_with('[')) return {};
  if (m > 0 && is_value_noun(t[m - 1])) return {};
  return value.starts_with("[[") || value.find(';') != std::string_view::npos ? "the matrix " : "the vector ";
}

// A value written in place of its name for the general readers: a parenthesised list in
// square brackets, for a value the question names is a vector, never a point (x, y).
std::string as_a_list(const std::string& value) {
  if (!value.starts_with('(') || !value.ends_with(')')) return value;
  return in_brackets(std::string_view(value).substr(1, value.size() - 2));
}

// Whether the number at `k` stands as a value of its own, not as a term of a formula: no
// word written against it ("2x") and no operator beside it ("x^3", "- 5").
bool stands_as_value(std::span<const Token> t, std::size_t k) {
  const auto arithmetic = [&](std::size_t j) {
    return t[j].kind == TokenKind::Punct && std::string_view("^+-*/").find(t[j].text) != std::string_view::npos;
  };
  if (k > 0 && arithmetic(k - 1)) return false;
  if (k + 1 < t.size() && (arithmetic(k + 1) || (t[k + 1].kind == TokenKind::Word && !t[k + 1].spaced))) return false;
  return true;
}

// Whether the question writes the value of a naming anywhere but in its namings: a number
// as a value of its own, or as an end of an interval ("over [0, 2]"); a list as a list.
bool written_elsewhere(std::span<const Token> t, const std::vector<bool>& in_naming, const Token& value) {
  const std::optional<JsonValue> list =
      value.kind == TokenKind::Group ? parse_stated_list(value.text) : std::optional<JsonValue>();
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (in_naming[k]) continue;
    if (value.kind == TokenKind::Number && t[k].kind == TokenKind::Number && stands_as_value(t, k) &&
        reader_numbers_equal(t[k].value, value.value))
      return true;
    if (t[k].kind != TokenKind::Group) continue;
    const std::optional<JsonValue> other = parse_stated_list(t[k].text);
    if (!other) continue;
    if (list && same_numbers(*list, *other)) return true;
    // A number may be an end of an interval written as a pair in brackets ("over [0, 2]").
    if (value.kind != TokenKind::Number || !t[k].text.starts_with('[') || other->as_array().size() != 2) continue;
    for (const JsonValue& entry : other->as_array())
      if (entry.is_number() && reader_numbers_equal(detail::read_decimal(entry.number_text()).value_or(NAN), value.value))
        return true;
  }
  return false;
}

// How many times the question speaks of a name it gives one value: as a word, a piece of a
// hyphenated word ("rank-k") or a letter of a product ("BA"). None for a name given twice.
std::size_t times_spoken_of(std::span<const Token> t, const NamingsRead& read, std::string_view name) {
  for (std::size_t c = 0; c < read.clauses.size(); ++c)
    for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p) {
      if (t[read.clauses[c].namings[p].name].text != name) continue;
      const Mentions& m = read.facts[c][p].mentions;
      return m.words.size() + m.pieces.size() + m.products.size();
    }
  return 0;
}

}  // namespace

NamedValues read_named_values(std::span<const Token> t) {
  NamedValues out;
  const NamingsRead read = read_namings(t);
  if (read.clauses.empty()) return out;

  for (std::size_t c = 0; c < read.clauses.size(); ++c)
    for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p) {
      const Naming& n = read.clauses[c].namings[p];
      if (read.facts[c][p].once && n.one_token())
        out.values.push_back(NamedValue{t[n.name].text, t[n.value], read.context(c, p)});
    }

  Rewriting in_place(t.size());
  Rewriting asked(t.size());
  Rewriting bare(t.size());
  Rewriting readers(t.size());
  Rewriting nouned(t.size());
  bool any_context = false;
  bool any_noun = false;
  bool numbers_named_in_place = false;
  for (std::size_t ci = 0; ci < read.clauses.size(); ++ci) {
    const NamingClause& c = read.clauses[ci];
    std::vector<bool> moves(c.namings.size(), false);
    std::vector<bool> goes(c.namings.size(), false);  // moves, or is context
    for (std::size_t p = 0; p < c.namings.size(); ++p) {
      const Naming& n = c.namings[p];
      const NamingFacts& f = read.facts[ci][p];
      // A name given twice: which value is meant is not clear. A run is no one value.
      if (!f.once || !n.one_token()) continue;
      const std::string& name = t[n.name].text;
      if (c.opener == kNone) {
        // Named where it is spoken of: the value stays, its name goes; a number's name goes
        // only from the bare question, for a documented question may name it so ("by k =
        // -2", "with n = 4").
        if (f.mentions.any()) continue;
        if (t[n.value].kind == TokenKind::Number) {
          numbers_named_in_place = true;
        } else {
          in_place.leave_out(n.name, n.value - 1);
          asked.leave_out(n.name, n.value - 1);
          nouned.leave_out(n.name, n.value - 1);
        }
        bare.leave_out(n.name, n.value - 1);
        continue;
      }
      if (read.context(ci, p)) {
        goes[p] = true;
        any_context = true;
        continue;
      }
      // A value the clause gives with its noun ("for the matrix M = [...]") and never speaks
      // of again is spoken of there: its name goes, the value stays.
      if (!f.mentions.any() && c.starts[p] < n.name && t[n.value].kind == TokenKind::Group) {
        for (Rewriting* r : {&in_place, &asked, &bare, &nouned}) r->leave_out(n.name, n.value - 1);
        continue;
      }
      if (!f.mentions.any() || !f.mentions.products.empty()) continue;
      const bool number = t[n.value].kind == TokenKind::Number;
      if (!number && (f.mentions.in_formula || !f.mentions.pieces.empty())) continue;
      moves[p] = goes[p] = true;
      for (NamedValue& v : out.values) v.in_words = v.in_words || v.name == name;
      const std::string& value = t[n.value].text;
      for (Rewriting* r : {&in_place, &asked, &bare, &readers, &nouned}) {
        const std::string& written = r == &readers ? as_a_list(value) : value;
        for (std::size_t m : f.mentions.words) {
          const std::string_view noun = r == &nouned ? noun_for(t, m, value) : std::string_view();
          if (!noun.empty()) any_noun = true;
          r->write(m, noun.empty() ? written : std::string(noun) + written);
        }
        for (std::size_t m : f.mentions.pieces) r->write(m, with_piece_replaced(t[m].text, name, written));
      }
    }
    if (c.opener == kNone) continue;
    leave_out_namings(t, c, moves, in_place);
    leave_out_namings(t, c, goes, asked);
    leave_out_namings(t, c, goes, bare);
    leave_out_namings(t, c, moves, readers);
    leave_out_namings(t, c, goes, nouned);
  }
  if (in_place.changed) out.in_place = rewritten_tokens(t, in_place);
  if (any_context) out.asked = rewritten_tokens(t, asked);
  if (numbers_named_in_place) out.bare = rewritten_tokens(t, bare);
  if (readers.changed) out.for_readers = rewritten_tokens(t, readers);
  if (any_noun) out.nouned = rewritten_tokens(t, nouned);
  return out;
}

std::vector<Naming> context_namings(std::span<const Token> t) {
  std::vector<Naming> out;
  const NamingsRead read = read_namings(t);
  for (std::size_t c = 0; c < read.clauses.size(); ++c)
    for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p)
      if (read.context(c, p)) out.push_back(read.clauses[c].namings[p]);
  return out;
}

bool gives_each_name_its_value(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  for (const NamedInput& input : inputs) {
    const std::string symbol = detail::lower_full(input.name);
    const auto holds = [&](const NamedValue& v) { return v.in_words && holds_value(input.value, v.value); };
    if (std::any_of(named.begin(), named.end(), holds)) continue;
    for (const NamedValue& v : named)
      if (!v.context && detail::lower_full(v.name) == symbol && !holds_value(input.value, v.value)) return false;
  }
  return true;
}

std::string given_twice(std::string_view name, std::string_view first, std::string_view second) {
  std::string out(name);
  out += " is given twice, as ";
  out += first;
  out += " and ";
  out += second;
  return out;
}

std::optional<double> held_number(const InputValue& value) {
  double number = NAN;
  if (value.kind() == InputValue::Kind::Int) number = static_cast<double>(value.as_int());
  else if (value.kind() == InputValue::Kind::Float) number = value.as_float();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::string written_number(double value) { return list_number(value).number_text(); }

std::optional<std::string> number_given_twice(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  for (const NamedValue& v : named) {
    if (!(v.context || v.in_words) || v.value.kind != TokenKind::Number) continue;
    const std::string name = detail::lower_full(v.name);
    for (const NamedInput& input : inputs) {
      if (detail::lower_full(input.name) != name) continue;
      const std::optional<double> written = held_number(input.value);
      if (!written || holds_value(input.value, v.value)) break;
      const auto from_a_name = [&](const NamedValue& other) {
        return other.in_words && holds_value(input.value, other.value);
      };
      if (std::any_of(named.begin(), named.end(), from_a_name)) break;
      return given_twice(v.name, v.value.text, written_number(*written));
    }
  }
  return std::nullopt;
}

JsonValue question_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named,
                            std::span<const Token> tokens) {
  JsonValue out = JsonValue::object();
  if (named.empty()) return out;
  const NamingsRead read = read_namings(tokens);
  // The name whose value each input holds, if one.
  std::vector<const NamedValue*> from(inputs.size(), nullptr);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const NamedInput& input = inputs[i];
    const NamedValue* found = nullptr;
    bool several = false;
    for (const NamedValue& v : named) {
      if (!holds_value(input.value, v.value)) continue;
      // A value equal to one written elsewhere may have come from there; a context value
      // goes only into the input of its own name, and only where the question fills it
      // with nothing else.
      const bool own = detail::lower_full(v.name) == detail::lower_full(input.name);
      const bool elsewhere = written_elsewhere(tokens, read.in_naming, v.value);
      if (v.context ? !own || elsewhere : !own && elsewhere) continue;
      if (v.name == input.name) {
        found = &v;
        several = false;
        break;
      }
      several = several || (found != nullptr && found->name != v.name);
      found = &v;
    }
    if (found != nullptr && !several) from[i] = found;
  }
  // A name fills no more inputs than the question speaks of it (once where it never does),
  // the input of its own name first: the 2 of "2-point" beside "b = 2 ... to b" is no b's.
  for (const NamedValue& v : named) {
    std::size_t left = std::max<std::size_t>(times_spoken_of(tokens, read, v.name), 1);
    for (bool own_pass : {true, false})
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (from[i] != &v || (inputs[i].name == v.name) != own_pass) continue;
        if (left == 0) from[i] = nullptr;
        else --left;
      }
  }
  for (std::size_t i = 0; i < inputs.size(); ++i)
    if (from[i] != nullptr) json_object_insert(out.as_object(), inputs[i].name, JsonValue::string(from[i]->name));
  return out;
}

JsonValue unused_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  JsonArray out;
  for (const NamedValue& v : named) {
    // A value the question speaks of again is its to place, read or not.
    if (!v.context) continue;
    const auto holds = [&](const NamedInput& input) { return holds_value(input.value, v.value); };
    if (std::any_of(inputs.begin(), inputs.end(), holds)) continue;
    // A number named by an input's symbol and not held there is that input's, given twice.
    const auto names_input = [&](const NamedInput& input) {
      return detail::lower_full(input.name) == detail::lower_full(v.name);
    };
    if (v.value.kind == TokenKind::Number && std::any_of(inputs.begin(), inputs.end(), names_input)) continue;
    const auto listed = [&](const JsonValue& name) { return name.as_string() == v.name; };
    if (std::none_of(out.begin(), out.end(), listed)) out.push_back(JsonValue::string(v.name));
  }
  return JsonValue::array(std::move(out));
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
    if (tokens[i + 1].text == "=" && counts.contains(tokens[i + 2].text) && renaming_at(tokens, i, counts))
      names.push_back(&tokens[i]);
  return names;
}

const Token* value_named(std::span<const Token> tokens, std::string_view name) {
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const auto naming = naming_at(tokens, i, NamingRule{.let = true});
    if (naming && tokens[name_of_value(tokens, *naming)].text == name) return &tokens[naming->value];
  }
  return nullptr;
}

}  // namespace ov::reader_detail
