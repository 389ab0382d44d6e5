// The values a question names, and the question read with each value it uses where its
// name stands. A user names a value to speak of it ("Let M = [[1, 2], [3, 4]]. Find the LU
// decomposition of M."); the question is the one written with the value in place of the
// name, and the name is the user's own, no word a capability must mention. Reading the
// question so, once, before it is matched, lets the documented forms and the general
// readers read it as they read the question without names.
//
// The namings are read by the one recogniser of a naming (naming.hpp). A clause that an
// opening word starts ("let", "given", "suppose", "where", ...) and clause punctuation or
// the question's end closes names values for the rest of the question: the values it uses
// move to where their names stand
// and their namings are left out. One it never uses, where the question says which values
// it asks about by writing them or by their names, is context: the question as asked
// leaves it out, and the readers set it aside for an input of its own name that nothing
// else fills. So is one named in passing, in a sentence that requests nothing beside one
// that does ("We also recalled the matrix B = [[1, 2], [3, 4]], whose determinant is -2."),
// and the question as asked leaves out that sentence. A naming anywhere else stands where
// its value is spoken of ("of A = [[...]]"): the value stays and its name is left out,
// unless the question speaks of the name elsewhere too.
#include "named_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "formula_signs.hpp"
#include "names_never_given.hpp"
#include "operand_order.hpp"
#include "polynomial_formula.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "ov/number_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

constexpr std::size_t kNoOpener = NamingClause::kNone;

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

// Where a name is spoken of outside the namings: whole words, and for a number the pieces
// of a hyphenated word ("rank-k"); a product written as one word ("BA") speaks of it too,
// in a formula, where the name stays.
struct Mentions {
  std::vector<std::size_t> words;
  std::vector<std::size_t> pieces;
  std::vector<std::size_t> products;  // words of a product that the name is a letter of ("BA")
  std::vector<std::size_t> entries;   // bracket groups that hold the name as an entry ("[0, L]")
  bool in_formula = false;
  bool any() const { return !words.empty() || !pieces.empty() || !products.empty() || !entries.empty(); }
};

// Whether a bracket group holds the name as one of its entries ("[0, L]" holds L).
bool holds_entry(const Token& group, std::string_view name) {
  if (group.kind != TokenKind::Group) return false;
  const std::string_view text = group.text;
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const auto apart = [](char c) { return c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == ';' || c == ' '; };
    const std::size_t end = at + name.size();
    if (at > 0 && apart(text[at - 1]) && end < text.size() && apart(text[end])) return true;
  }
  return false;
}

// Whether the word at `m` is a product written as one word of single letters, one of them
// the name ("BA", "Ax" for the name A).
bool product_word_with(const Token& t, std::string_view name, const NameCounts& names) {
  return name.size() == 1 && t.text.find(name) != std::string::npos && is_product_word(t, names);
}

Mentions mentions_of(std::span<const Token> t, const std::vector<bool>& no_mention, std::string_view name,
                     const NameCounts& names) {
  Mentions out;
  for (std::size_t m = 0; m < t.size(); ++m) {
    if (!no_mention[m] && holds_entry(t[m], name)) out.entries.push_back(m);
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

// What the question says of one naming: whether its name names one value, and where the
// question speaks of that name again (for a value of one token named once).
struct NamingFacts {
  bool once = false;
  Mentions mentions;
  // Named where its value is spoken of, in a sentence that requests nothing while another
  // requests: the tokens of that sentence, its closing mark too.
  std::optional<std::pair<std::size_t, std::size_t>> in_passing;
};

// The namings of a question with what the question says of each.
struct NamingsRead {
  std::vector<NamingClause> clauses;
  std::vector<std::vector<NamingFacts>> facts;  // per clause, per naming
  std::vector<bool> in_naming;                  // every token of a naming, its name to its value's end
  bool says_which = false;                      // the question says which values it asks about
  std::vector<std::string> never_given;         // names it speaks of as values and gives none
  std::vector<UnreadNaming> unread;             // those of them given a value it cannot read

  // A value named once, of one token, in a clause that names values for the rest of the
  // question, never spoken of again while the question says which values it asks about.
  bool context(std::size_t clause, std::size_t p) const {
    const NamingFacts& f = facts[clause][p];
    return says_which && (clauses[clause].opener != kNoOpener || f.in_passing) &&
           clauses[clause].namings[p].one_token() && f.once && !f.mentions.any() && !clauses[clause].gives_the_request;
  }
};

// The tokens that speak of no name, with those of a formula given to a name the question
// never speaks of again added ("Let A = B^T where B = [[...]]. Find the determinant of C."):
// a value spoken of only there is spoken of nowhere the question asks about.
std::vector<bool> unused_formulas_set_aside(std::span<const Token> t, const std::vector<bool>& no_mention) {
  std::vector<bool> out = no_mention;
  for (std::size_t i = 0; i + 2 < t.size(); ++i) {
    // A name a matrix multiplies is an equation's unknown ("Solve A y = x"), no formula named.
    const std::optional<std::size_t> first = formula_named_at(t, i);
    const bool multiplied = i > 0 && t[i - 1].kind == TokenKind::Word && is_symbol_shaped(t[i - 1].text);
    if (!first || !is_name_shaped(t[i]) || multiplied) continue;
    std::size_t end = *first;
    for (; end < t.size(); ++end) {
      const Token& e = t[end];
      if ((in_punctuation_set(e, CLAUSE_PUNCTUATION) && !is_formula_dot(t, end)) || e.text == "=") break;
      if (e.kind == TokenKind::Word && !is_symbol_shaped(e.text) && formula_operator(e).empty()) break;
    }
    // A formula of more than a name ("B^T", not the "x" of "y = x").
    if (end <= *first + 1) continue;
    // Spoken of again by its name, in a word it is a piece of ("the A-coordinates"), or as a
    // letter of a product written as one word ("CA").
    const auto capitals_with_name = [&](const std::string& w) {
      return t[i].text.size() == 1 && w.size() >= 2 && w.size() <= 3 && w.find(t[i].text) != std::string::npos &&
             std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    const auto spoken_of_again = [&](std::size_t k) {
      if (k == i || no_mention[k] || t[k].kind != TokenKind::Word) return false;
      bool piece = false;
      for_each_hyphen_piece(t[k].text, [&](std::string_view p) { piece = piece || p == t[i].text; });
      return piece || ((t[k].text == t[i].text || capitals_with_name(t[k].text)) && stands_as_name(t, k));
    };
    bool again = false;
    for (std::size_t k = 0; k < t.size() && !again; ++k) again = (k < *first || k >= end) && spoken_of_again(k);
    if (!again)
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end), true);
    i = end - 1;
  }
  return out;
}

// The sentences of the question, each [first, end) with whether it requests something; a
// ";" goes on with the sentence it stands in, as it does in a list of requests ("Calculate
// (a) u + v; (b) 3u").
struct Sentence {
  std::size_t first = 0;
  std::size_t end = 0;  // its closing mark, or the end of the question
  bool requests = false;
};
std::vector<Sentence> sentences_of(std::span<const Token> t) {
  std::vector<Sentence> out;
  for (std::size_t from = 0; from < t.size();) {
    std::size_t end = sentence_end_from(t, from);
    while (end < t.size() && t[end].text == ";") end = sentence_end_from(t, end + 1);
    if (end > from) out.push_back({from, end, sentence_requests(t, from, end)});
    from = end + 1;
  }
  return out;
}

// Whether the sentence says something in words of its own beside its namings ("We also
// recalled the matrix B = ..., whose determinant is -2."), where one of namings alone ("x =
// (0, 1, 4, 5), y = (1, 3, 24, 39)", "The matrix B = [[...]].") only gives values.
bool says_more_than_namings(std::span<const Token> t, const std::vector<bool>& in_naming, const Sentence& s) {
  for (std::size_t k = s.first; k < s.end; ++k)
    if (!in_naming[k] && t[k].kind == TokenKind::Word && !is_article(t[k]) && !is_value_noun(t[k]) &&
        !is_word(t[k], "and"))
      return true;
  return false;
}

// Marks the namings of each clause that names a value where it is spoken of, in a sentence
// that says more than its namings and requests nothing, before one that requests
// (`NamingFacts::in_passing`): values given after the request are the request's own.
void mark_namings_in_passing(std::span<const Token> t, NamingsRead& r) {
  std::optional<std::vector<Sentence>> sentences;  // read at the first such clause
  for (std::size_t c = 0; c < r.clauses.size(); ++c) {
    if (r.clauses[c].opener != kNoOpener) continue;
    if (!sentences) sentences = sentences_of(t);
    for (std::size_t p = 0; p < r.clauses[c].namings.size(); ++p) {
      const Naming& n = r.clauses[c].namings[p];
      const auto holds = [&](const Sentence& s) { return s.first <= n.first_token() && n.last_token() < s.end; };
      const auto sentence = std::find_if(sentences->begin(), sentences->end(), holds);
      if (sentence == sentences->end() || sentence->requests || !says_more_than_namings(t, r.in_naming, *sentence) ||
          std::none_of(sentence + 1, sentences->end(), [](const Sentence& s) { return s.requests; }))
        continue;
      r.facts[c][p].in_passing = std::pair{sentence->first, std::min(sentence->end, t.size() - 1)};
    }
  }
}

NamingsRead read_namings(std::span<const Token> t) {
  NamingsRead r;
  r.clauses = naming_clauses(t);
  const NamesSpokenOf spoken = names_spoken_of(t);
  r.unread = spoken.unread;
  if (r.clauses.empty()) {
    r.never_given = spoken.never_given;
    return r;
  }
  r.in_naming = spoken.in_naming;
  const NameCounts& times_named = spoken.times_named;
  const std::vector<bool> no_mention = unused_formulas_set_aside(t, spoken.no_mention);
  r.never_given = spoken.never_given;
  // A product written as one word speaks of each of its letters, those given no value too
  // ("AC" speaks of A).
  NameCounts factors = times_named;
  for (const std::string& name : r.never_given) factors.emplace(name, 1);
  for (const NamingClause& c : r.clauses) {
    std::vector<NamingFacts>& of_clause = r.facts.emplace_back();
    for (const Naming& n : c.namings) {
      NamingFacts& f = of_clause.emplace_back();
      f.once = times_named.at(t[n.name].text) == 1;
      if (f.once && n.one_token()) f.mentions = mentions_of(t, no_mention, t[n.name].text, factors);
      r.says_which = r.says_which || f.mentions.any();
    }
  }
  mark_namings_in_passing(t, r);
  for (std::size_t k = 0; k < t.size() && !r.says_which; ++k)
    r.says_which = !r.in_naming[k] && (t[k].kind == TokenKind::Group ||
                                       (t[k].kind == TokenKind::Number && !tells_a_size(t, k)));
  // A value named where the question speaks of it ("the determinant of A = [[...]]") is one
  // it asks about, written there; and a name it never gives ("the cross product of u and
  // w") says which value it means as well as one it gives: no other stands in for it.
  // One named in passing is not.
  for (std::size_t c = 0; c < r.clauses.size(); ++c)
    for (std::size_t p = 0; p < r.clauses[c].namings.size(); ++p)
      r.says_which = r.says_which || (r.clauses[c].opener == kNoOpener && !r.facts[c][p].in_passing);
  r.says_which = r.says_which || !r.never_given.empty();
  // Values the question refers to by their places ("the second") are all its operands.
  for (std::size_t k = 0; k < t.size() && r.says_which; ++k) r.says_which = !refers_by_place(t, k);
  return r;
}

// The context of the question whose namings are `read` (`question_context`).
QuestionContext context_of(const NamingsRead& read) {
  QuestionContext out;
  for (std::size_t c = 0; c < read.clauses.size(); ++c)
    for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p)
      if (read.context(c, p)) out.namings.push_back(read.clauses[c].namings[p]);
  out.never_given = read.never_given;
  return out;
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

// A value written where its name stands (`value`, at `k`), as one operand of what the text
// written so far (`text`) ends with: after a coefficient, a number or a word before it,
// apart or against it, it is a factor ("2z" and "2 z" with z = 3 are "2*3", never "23" or
// the two numbers "2 3"); a negative number after a sign turns the sign ("x - y" with y =
// -3 is "x + 3", never the two signs of "x - -3").
std::string one_operand(std::span<const Token> t, std::size_t k, const Rewriting& r, const std::string& value,
                        std::string& text) {
  if (k == 0 || r.left_out[k - 1] || t[k].opens_line) return value;
  const Token& before = t[k - 1];
  if (before.kind == TokenKind::Number || (before.kind != TokenKind::Punct && !t[k].spaced)) {
    if (text.ends_with(' ')) text.pop_back();
    return "*" + value;
  }
  const bool sign = before.kind == TokenKind::Punct && (before.text == "-" || before.text == "+");
  if (!sign || t[k].kind != TokenKind::Word || !value.starts_with('-') || value.size() < 2) return value;
  const std::size_t at = text.find_last_not_of(' ');
  if (at == std::string::npos || text[at] != before.text[0]) return value;
  text[at] = before.text == "-" ? '+' : '-';
  return value.substr(1);
}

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
    // A line keeps its break: the equations of a system written one a line stay apart.
    if (!text.empty() && (t[k].spaced || spaced)) text.push_back(t[k].opens_line ? '\n' : ' ');
    spaced = false;
    if (r.written_as[k]) {
      const std::string value = one_operand(t, k, r, *r.written_as[k], text);
      text += value;
    } else {
      text += t[k].written.empty() ? t[k].text : t[k].written;
    }
    // A long value written for many mentions: past any count of characters the limit allows.
    if (text.size() > 4 * kQuestionCharacterLimit) return std::nullopt;
  }
  if (detail::count_scalars(text) > kQuestionCharacterLimit) return std::nullopt;
  std::vector<Token> out = tokenize_question(text);
  if (out.empty() || out.size() >= kQuestionTokenLimit) return std::nullopt;
  return out;
}

// Leaves out a clause all of whose namings go: with the comma that opens it ("..., where
// A = ..."), or, where it opens the question or a sentence, with the punctuation or the
// "and" that closes it ("Let A = .... Find ...", "Given A = ..., find ...", "P(-3, -1) is a
// point and p(x) = ...").
void leave_out_clause(std::span<const Token> t, const NamingClause& c, Rewriting& r) {
  std::size_t first = c.opener;
  std::size_t last = c.last;
  const bool opens = first == 0 || in_punctuation_set(t[first - 1], SENTENCE_PUNCTUATION);
  if (first > 0 && t[first - 1].text == ",") --first;
  else if (opens && last + 1 < t.size() && (in_punctuation_set(t[last + 1], ",.;") || t[last + 1].word == "and"))
    ++last;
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
    if (p > 0) r.leave_out(c.namings[p - 1].last_token() + 1, c.namings[p].last_token());
    // A verb said once for all its namings stays with those left ("Call [[...]] A and
    // [[...]] B" without A is "Call [[...]] B").
    else if (is_word(t[c.opener], "call") && !is_word(t[c.starts[1]], "call")) r.leave_out(c.starts[0] + 1, c.starts[1] - 1);
    else r.leave_out(c.starts[0], c.starts[1] - 1);
  }
}

// The hyphenated word at `m` with each piece that is `name` written as `value`, one operand
// as `one_operand` writes it: a negative value after the hyphen turns it into a plus ("x-y"
// with y = -3 is "x+3", never "x--3").
std::string with_piece_replaced(std::string_view word, std::string_view name, std::string_view value) {
  std::string out;
  bool first = true;
  for_each_piece(word, '-', [&](std::string_view piece) {
    const bool turns = !first && piece == name && value.size() > 1 && value.front() == '-';
    if (!first) out.push_back(turns ? '+' : '-');
    first = false;
    out += piece != name ? piece : turns ? value.substr(1) : value;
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

}  // namespace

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

namespace {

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

// Whether the question names `name` right after the word `word` ("at x = 0.5").
bool written_after_word(std::span<const Token> t, std::string_view word, std::string_view name) {
  for (std::size_t k = 0; k + 2 < t.size(); ++k)
    if (t[k].kind == TokenKind::Word && t[k].text == word && t[k + 1].text == name && left_of_naming_sign(t, k + 1))
      return true;
  return false;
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

// The token past the sentences a question opens with that state nothing of what it asks,
// as notes recalled from a course do ("Recall from lecture 7 that a matrix is a
// rectangular array of numbers."): words alone but for the labels of what they refer to,
// none that requests or names a method. 0 where the question opens otherwise.
std::size_t past_sentences_stating_nothing(std::span<const Token> t) {
  std::size_t start = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    if (in_punctuation_set(w, SENTENCE_PUNCTUATION)) {
      if (k == start || !named_method_words(t.subspan(start, k - start)).empty()) return start;
      start = k + 1;
    } else if (w.kind == TokenKind::Word) {
      if (in_word_list(REQUEST_WORDS, w.word) || in_word_list(METHOD_REQUEST_WORDS, w.word) ||
          in_word_list(METHOD_NOUNS, normalise_word(w.word)) || w.word == SOLVE_WORD.word)
        return start;
    } else if (w.kind == TokenKind::Number ? !labels_a_reference(t, k)
                                           : w.kind != TokenKind::Punct || !(is_punct(w, ",") || is_punct(w, ":") ||
                                                                             is_punct(w, "-") || is_punct(w, "(") ||
                                                                             is_punct(w, ")"))) {
      return start;
    }
  }
  return start;
}

// The request of a question whose sentences before it name one list and nothing else,
// asked of that list: written where its name stands ("A: [[1, 2], [3, 4]]. Find the
// determinant of A."), or, where the request never speaks of it, "its" read as "the" and
// "of" the list written at its end ("Let A = .... Find its determinant."). Sentences before
// the naming that state nothing of the question are left out with it. Nothing where the
// request writes a value or a formula of its own, or is not one sentence.
std::optional<std::vector<Token>> request_of_named_value(std::span<const Token> t, const NamingsRead& read) {
  if (read.clauses.size() != 1 || !read.never_given.empty()) return std::nullopt;
  const NamingClause& c = read.clauses.front();
  if (c.namings.size() != 1 || c.gives_the_request) return std::nullopt;
  const Naming& n = c.namings.front();
  const NamingFacts& f = read.facts.front().front();
  if (!n.one_token() || !f.once || t[n.value].kind != TokenKind::Group) return std::nullopt;
  // Opened by "Let", or a sentence of its own that opens the question ("A: [[...]]."), its
  // end a mark, or the line its value ends or a request that opens a sentence, as a matrix
  // pasted under "A =" ends ("A = 2 -1; -1 2 Find det(A).").
  std::size_t start = 0;
  if (c.opener == 0) {
    start = past_naming_sentences(t);
  } else if (const std::size_t opening = c.opener < t.size() ? past_sentences_stating_nothing(t) : 0;
             opening > 0 && c.opener == opening) {
    start = opening + past_naming_sentences(t.subspan(opening));
  } else if (c.opener == kNoOpener && n.last + 1 < t.size() &&
             std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n.name),
                         [](const Token& w) { return is_article(w) || is_value_noun(w); })) {
    // The naming opens the question, perhaps after its noun ("Matrix A =").
    const Token& next = t[n.last + 1];
    if (in_punctuation_set(next, SENTENCE_PUNCTUATION)) start = n.last + 2;
    else if (next.opens_line || (next.kind == TokenKind::Word && next.text.front() >= 'A' && next.text.front() <= 'Z' &&
                                 in_word_list(REQUEST_WORDS, next.word)))
      start = n.last + 1;
  }
  if (start == 0 || start >= t.size()) return std::nullopt;
  const Mentions& m = f.mentions;
  if (!m.pieces.empty() || !m.products.empty() || !m.entries.empty() || m.in_formula) return std::nullopt;
  if (c.opener == kNoOpener && m.words.empty()) return std::nullopt;
  std::size_t end = t.size();
  if (in_punctuation_set(t[end - 1], SENTENCE_PUNCTUATION)) --end;
  if (end <= start) return std::nullopt;
  for (std::size_t k = start; k < end; ++k)
    if (t[k].kind != TokenKind::Word || in_punctuation_set(t[k], SENTENCE_PUNCTUATION)) return std::nullopt;
  Rewriting r(t.size());
  r.leave_out(0, start - 1);
  const std::string& value = t[n.value].text;
  if (!m.words.empty()) {
    for (std::size_t k : m.words) r.write(k, value);
    return rewritten_tokens(t, r);
  }
  for (std::size_t k = start; k < end; ++k)
    if (t[k].word == "its") r.write(k, t[k].text == "Its" ? "The" : "the");
  r.write(end - 1, t[end - 1].text + " of " + value);
  return rewritten_tokens(t, r);
}

}  // namespace

NamedValues read_named_values(std::span<const Token> t) {
  const TokensRead reading(t);
  NamedValues out;
  const NamingsRead read = read_namings(t);
  out.context = context_of(read);
  out.in_naming = read.in_naming;
  for (const UnreadNaming& n : read.unread) out.unread.push_back({t[n.name].text, n.reason});
  // A name linked in words to a value none of whose readings holds it is given one all the
  // same: what could not be read is what the question lacks, not a value for the name.
  for (std::size_t k = 0; k + 2 < t.size(); ++k)
    if (auto n = unread_words_naming_at(t, k)) out.unread.push_back({t[k].text, std::move(n->reason)});
  // A sentence that only names a function the question never speaks of again ("Let f(x) =
  // x^2.") is context too.
  std::vector<std::pair<std::size_t, std::size_t>> function_sentences;
  for (const PolynomialFormula& f : find_polynomial_formulas(t))
    if (f.first > 0 && t[f.first - 1].word == "let" && (f.first == 1 || in_punctuation_set(t[f.first - 2], SENTENCE_PUNCTUATION)) &&
        f.last + 2 < t.size() && in_punctuation_set(t[f.last + 1], SENTENCE_PUNCTUATION) &&
        named_and_never_spoken_of(t, f))
      function_sentences.emplace_back(f.first - 1, f.last + 1);
  if (read.clauses.empty() && function_sentences.empty() && read.unread.empty()) return out;

  for (std::size_t c = 0; c < read.clauses.size(); ++c)
    for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p) {
      const Naming& n = read.clauses[c].namings[p];
      if (read.facts[c][p].once && n.one_token())
        out.values.push_back(NamedValue{t[n.name].text, t[n.value], read.context(c, p), false,
                                        times_spoken_of(t, read, t[n.name].text)});
    }

  Rewriting in_place(t.size());
  Rewriting asked(t.size());
  Rewriting bare(t.size());
  Rewriting readers(t.size());
  Rewriting nouned(t.size());
  bool any_context = !function_sentences.empty();
  for (const auto& [first, last] : function_sentences) asked.leave_out(first, last);
  bool any_noun = false;
  bool numbers_named_in_place = false;
  std::vector<std::pair<std::size_t, std::size_t>> sentences_in_passing;
  // A value the reader cannot read is blamed, never read in part: the numbers of "(1, 2,
  // three)" are no values of the question.
  for (const UnreadNaming& n : read.unread)
    for (Rewriting* r : {&in_place, &asked, &bare, &readers, &nouned}) r->leave_out(n.first, n.last);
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
      if (read.context(ci, p) && f.in_passing) {
        any_context = true;
        sentences_in_passing.push_back(*f.in_passing);
        continue;
      }
      if (c.opener == kNoOpener) {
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
      // A value the question also writes as an entry of a list ("on [0, L] with L = 2") is
      // read by its naming, where the list keeps its name.
      if (!f.mentions.any() || !f.mentions.products.empty() || !f.mentions.entries.empty()) continue;
      const bool number = t[n.value].kind == TokenKind::Number;
      if (!number && (f.mentions.in_formula || !f.mentions.pieces.empty())) continue;
      moves[p] = goes[p] = true;
      for (NamedValue& v : out.values) v.in_words = v.in_words || v.name == name;
      const std::string& value = t[n.value].text;
      // The noun a naming gives its value ("Let u be the vector (2, -3, 6).") goes with it
      // to the general readers too: "How long is u?" asks how long the vector is.
      const bool noun_named = n.value > 0 && is_value_noun(t[n.value - 1]);
      for (Rewriting* r : {&in_place, &asked, &bare, &readers, &nouned}) {
        const std::string& written = r == &readers ? as_a_list(value) : value;
        for (std::size_t m : f.mentions.words) {
          const bool with_noun = r == &nouned || (r == &readers && noun_named);
          const std::string_view noun = with_noun ? noun_for(t, m, value) : std::string_view();
          if (!noun.empty()) any_noun = true;
          r->write(m, noun.empty() ? written : std::string(noun) + written);
        }
        for (std::size_t m : f.mentions.pieces) r->write(m, with_piece_replaced(t[m].text, name, written));
      }
    }
    if (c.opener == kNoOpener) continue;
    leave_out_namings(t, c, moves, in_place);
    leave_out_namings(t, c, goes, asked);
    leave_out_namings(t, c, goes, bare);
    leave_out_namings(t, c, moves, readers);
    leave_out_namings(t, c, goes, nouned);
  }
  // A sentence that names context values in passing goes from the question as asked with
  // them, where it names no value that stays.
  for (const auto& [first, last] : sentences_in_passing) {
    bool names_another = false;
    for (std::size_t c = 0; c < read.clauses.size(); ++c)
      for (std::size_t p = 0; p < read.clauses[c].namings.size(); ++p) {
        const Naming& n = read.clauses[c].namings[p];
        names_another = names_another || (n.first_token() >= first && n.last_token() <= last && !read.context(c, p));
      }
    if (!names_another)
      for (Rewriting* r : {&asked, &bare, &nouned}) r->leave_out(first, last);
  }
  // The versions the documented forms read are made only where they read them: of a
  // question that gives every name it speaks of, and the question in place only where it
  // is the question as asked.
  const bool forms_read = out.context.never_given.empty();
  if (forms_read && (any_context || !read.unread.empty())) out.asked = rewritten_tokens(t, asked);
  if (forms_read && !out.asked && in_place.changed) out.in_place = rewritten_tokens(t, in_place);
  if (forms_read && (numbers_named_in_place || !read.unread.empty())) out.bare = rewritten_tokens(t, bare);
  if (readers.changed) out.for_readers = rewritten_tokens(t, readers);
  if (forms_read && any_noun) out.nouned = rewritten_tokens(t, nouned);
  out.request_of_value = request_of_named_value(t, read);
  return out;
}

QuestionContext question_context(std::span<const Token> t) { return context_of(read_namings(t)); }

bool gives_each_name_its_value(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  for (const NamedInput& input : inputs) {
    const auto holds = [&](const NamedValue& v) { return v.in_words && holds_value(input.value, v.value); };
    if (std::any_of(named.begin(), named.end(), holds)) continue;
    for (const NamedValue& v : named)
      if (!v.context && names_input(v.name, input.name) && !holds_value(input.value, v.value)) return false;
  }
  return true;
}

std::string never_given_reason(std::string_view name) {
  std::string out = "the question never gives ";
  out += name;
  out += " a value";
  return out;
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
    for (const NamedInput& input : inputs) {
      if (!names_input(v.name, input.name)) continue;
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

JsonValue question_names_of(std::span<const NamedInput> inputs, const NamedValues& values,
                            std::span<const Token> tokens) {
  JsonValue out = JsonValue::object();
  const std::span<const NamedValue> named = values.values;
  if (named.empty()) return out;
  // The name whose value each input holds, if one.
  std::vector<const NamedValue*> from(inputs.size(), nullptr);
  // Names of one value, one given it by another ("Let c = a."), held by inputs that no own
  // name settles: they fill those inputs in the order the question speaks of them ("the
  // cross product of a and c").
  std::vector<std::vector<const NamedValue*>> aliases(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const NamedInput& input = inputs[i];
    const NamedValue* found = nullptr;
    bool several = false;
    std::vector<const NamedValue*>& held_by_all = aliases[i];
    for (const NamedValue& v : named) {
      if (!holds_value(input.value, v.value)) continue;
      // A value equal to one written elsewhere may have come from there; a context value
      // goes only into the input of its own name, and only where the question fills it
      // with nothing else.
      const bool own = names_input(v.name, input.name);
      // The x of "at x = 0.5" is the variable the point is written in, no name of the point.
      if (!own && v.value.kind == TokenKind::Number && written_after_word(tokens, input.name, v.name)) continue;
      const bool elsewhere = written_elsewhere(tokens, values.in_naming, v.value);
      if (v.context ? !own || elsewhere : !own && elsewhere) continue;
      if (v.name == input.name) {
        found = &v;
        several = false;
        break;
      }
      several = several || (found != nullptr && found->name != v.name);
      found = &v;
      held_by_all.push_back(&v);
    }
    if (found != nullptr && !several) from[i] = found;
    const bool one_value = std::all_of(held_by_all.begin(), held_by_all.end(), [&](const NamedValue* v) {
      return v->value.text == held_by_all.front()->value.text;
    });
    if (!several || !one_value) held_by_all.clear();
  }
  const auto first_spoken = [&](std::string_view name) {
    for (std::size_t k = 0; k < tokens.size(); ++k)
      if (!values.in_naming[k] && tokens[k].text == name && !left_of_naming_sign(tokens, k) &&
          !(k > 0 && is_naming_sign(tokens[k - 1])))
        return k;
    return tokens.size();
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::vector<const NamedValue*>& names = aliases[i];
    std::stable_sort(names.begin(), names.end(), [&](const NamedValue* a, const NamedValue* b) {
      return first_spoken(a->name) < first_spoken(b->name);
    });
    for (const NamedValue* v : names)
      if (first_spoken(v->name) < tokens.size() && std::find(from.begin(), from.end(), v) == from.end()) {
        from[i] = v;
        break;
      }
  }
  // A name fills no more inputs than the question speaks of it (once where it never does),
  // the input of its own name first: the 2 of "2-point" beside "b = 2 ... to b" is no b's.
  for (const NamedValue& v : named) {
    std::size_t left = std::max<std::size_t>(v.times_spoken_of, 1);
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

JsonValue unused_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named, bool system) {
  JsonArray out;
  for (const NamedValue& v : named) {
    // A value the question speaks of again is its to place, read or not, but for a number
    // a system's equations took in.
    const bool in_system = system && v.in_words && v.value.kind == TokenKind::Number;
    if (!v.context && !in_system) continue;
    const auto holds = [&](const NamedInput& input) { return holds_value(input.value, v.value); };
    if (std::any_of(inputs.begin(), inputs.end(), holds)) continue;
    // A number named by an input's symbol and not held there is that input's, given twice.
    const auto names_input = [&](const NamedInput& input) {
      return detail::lower_full(input.name) == detail::lower_full(v.name);
    };
    if (!in_system && v.value.kind == TokenKind::Number && std::any_of(inputs.begin(), inputs.end(), names_input))
      continue;
    const auto listed = [&](const JsonValue& name) { return name.as_string() == v.name; };
    if (std::none_of(out.begin(), out.end(), listed)) out.push_back(JsonValue::string(v.name));
  }
  return JsonValue::array(std::move(out));
}
}  // namespace ov::reader_detail
