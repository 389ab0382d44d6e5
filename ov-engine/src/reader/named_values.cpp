// The values a question names, and the question read with each value where its name
// stands. A user names a value to speak of it ("Let M = [[1, 2], [3, 4]]. Find the LU
// decomposition of M."); the question is the one written with the value in place of the
// name, and the name is the user's own, no word a capability must mention. Reading the
// question so, once, before it is matched, lets the documented forms and the general
// readers read it as they read the question without names.
//
// A naming is "A = v", or in a "let" clause "A be v" ("Let A be the matrix [[...]]"), its
// value one number or one bracket group. A clause that an opening word starts ("let",
// "given", "if", "where", "for", "with") and clause punctuation or the question's end
// closes names values for the rest of the question: its values move to where their names
// stand and the clause is left out. A naming anywhere else stands where its value is
// spoken of ("of A = [[...]]"): the value stays and its name is left out, unless the
// question speaks of the name elsewhere too.
#include "named_values.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "notation.hpp"
#include "reader_text.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct Naming {
  std::size_t name = 0;   // the name's token
  std::size_t value = 0;  // the value's token
};

// Namings that stand together: those a clause opens ("Let A = ... and B = ...", ", where
// u = ..., v = ..."), or one naming where its value is spoken of.
struct NamingClause {
  std::size_t opener = kNone;  // the opening word; kNone for a naming where its value is spoken of
  std::vector<Naming> namings;
  bool closed = false;  // ends with the question or with clause punctuation
};

// Whether the value at `v` ends there: the question ends, or clause punctuation or a word
// apart follows. A run of values ("u = 1, 2, 3", "B = (1, 0), (0, 1)") is no one value,
// and neither is a number with more written against it ("x = 2y").
bool ends_value(std::span<const Token> t, std::size_t v) {
  if (v + 1 >= t.size()) return true;
  const Token& next = t[v + 1];
  if (next.kind == TokenKind::Word) return next.spaced;
  if (!in_punctuation_set(next, CLAUSE_PUNCTUATION)) return false;
  return !(next.text == "," && v + 2 < t.size() && t[v + 2].kind == t[v].kind);
}

bool is_article(const Token& t) { return t.word == "the" || t.word == "a" || t.word == "an"; }
bool is_value_noun(const Token& t) { return t.word == "matrix" || t.word == "vector"; }

// The naming that starts at `i`, if any: "A = v", or where `let` "A be [the matrix] v".
// The unknown that ends a side of an equation ("2x + y = 3") names nothing.
std::optional<Naming> naming_at(std::span<const Token> t, std::size_t i, bool let) {
  if (i + 2 >= t.size() || t[i].kind != TokenKind::Word) return std::nullopt;
  std::size_t value = i + 2;
  if (t[i + 1].kind == TokenKind::Punct && t[i + 1].text == "=") {
    if (ends_a_term(t, i)) return std::nullopt;
  } else if (let && t[i + 1].kind == TokenKind::Word && t[i + 1].word == "be") {
    if (value < t.size() && is_article(t[value])) ++value;
    if (value < t.size() && is_value_noun(t[value])) ++value;
  } else {
    return std::nullopt;
  }
  if (value >= t.size() || (t[value].kind != TokenKind::Number && t[value].kind != TokenKind::Group) ||
      !ends_value(t, value))
    return std::nullopt;
  return Naming{i, value};
}

std::vector<NamingClause> naming_clauses(std::span<const Token> t) {
  std::vector<NamingClause> out;
  for (std::size_t i = 0; i < t.size();) {
    NamingClause c;
    if (t[i].kind == TokenKind::Word && in_word_list(VALUE_NAMING_OPENERS, t[i].word)) {
      c.opener = i;
      const bool let = t[i].word == "let";
      // Namings joined by "," or "and" ("u = (1, 2), v = (3, 4) and w = (5, 6)").
      for (std::size_t j = i + 1; auto naming = naming_at(t, j, let);) {
        c.namings.push_back(*naming);
        std::size_t k = naming->value + 1;
        if (k < t.size() && t[k].text == ",") ++k;
        if (k < t.size() && t[k].kind == TokenKind::Word && t[k].word == "and") ++k;
        if (k == naming->value + 1) break;
        j = k;
      }
      if (c.namings.empty()) c.opener = kNone;
    }
    if (c.namings.empty()) {
      if (auto naming = naming_at(t, i, false)) c.namings.push_back(*naming);
    }
    if (c.namings.empty()) {
      ++i;
      continue;
    }
    const std::size_t end = c.namings.back().value + 1;
    c.closed = c.opener != kNone && (end >= t.size() || in_punctuation_set(t[end], CLAUSE_PUNCTUATION));
    // A clause the sentence goes on after ("Determine if A = [[...]] is invertible")
    // names its values where they are spoken of.
    if (!c.closed) c.opener = kNone;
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

// Where a name is spoken of outside the namings: whole words, and for a number the pieces
// of a hyphenated word ("rank-k").
struct Mentions {
  std::vector<std::size_t> words;
  std::vector<std::size_t> pieces;
  bool in_formula = false;
};

Mentions mentions_of(std::span<const Token> t, const std::vector<bool>& in_naming, std::string_view name) {
  Mentions out;
  for (std::size_t m = 0; m < t.size(); ++m) {
    if (in_naming[m] || t[m].kind != TokenKind::Word) continue;
    if (t[m].text == name) {
      if (!mentions_name(t, m)) continue;
      out.words.push_back(m);
      out.in_formula = out.in_formula || in_formula(t, m);
      continue;
    }
    bool piece = false;
    for_each_hyphen_piece(t[m].text, [&](std::string_view p) { piece = piece || p == name; });
    if (piece) out.pieces.push_back(m);
  }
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

// The tokens of the rewritten question: its text, each token as typed and spaced as
// before, split again, so that the values stand as they would were they typed there.
// Nothing when the text would pass the question's limits.
std::optional<std::vector<Token>> rewritten_tokens(std::span<const Token> t, const Rewriting& r) {
  std::string text;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (r.left_out[k]) continue;
    // A character typed as two ("≤" read as "<=") is written once.
    if (!t[k].written.empty() && k > 0 && !r.left_out[k - 1] && !t[k].spaced && t[k - 1].written == t[k].written)
      continue;
    if (!text.empty() && t[k].spaced) text.push_back(' ');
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

// Leaves out a clause all of whose namings move to their names: with the comma that
// opens it ("..., where A = ..."), or, where it opens the question or a sentence, with the
// punctuation that closes it ("Let A = .... Find ...", "Given A = ..., find ...").
void leave_out_clause(std::span<const Token> t, const NamingClause& c, Rewriting& r) {
  std::size_t first = c.opener;
  std::size_t last = c.namings.back().value;
  const bool opens = first == 0 || in_punctuation_set(t[first - 1], SENTENCE_PUNCTUATION);
  if (first > 0 && t[first - 1].text == ",") --first;
  else if (opens && last + 1 < t.size() && in_punctuation_set(t[last + 1], ",.;")) ++last;
  r.leave_out(first, last);
}

// Leaves out the p-th naming of a clause whose other namings stay, with the "," or "and"
// that joins it to them.
void leave_out_naming(const NamingClause& c, std::size_t p, Rewriting& r) {
  if (p > 0) r.leave_out(c.namings[p - 1].value + 1, c.namings[p].value);
  else r.leave_out(c.namings[0].name, c.namings[1].name - 1);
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

}  // namespace

NamedValues read_named_values(std::span<const Token> t) {
  NamedValues out;
  const std::vector<NamingClause> clauses = naming_clauses(t);
  if (clauses.empty()) return out;

  std::vector<bool> in_naming(t.size(), false);
  std::unordered_map<std::string_view, std::size_t> times_named;
  for (const NamingClause& c : clauses)
    for (const Naming& n : c.namings) {
      for (std::size_t k = n.name; k <= n.value; ++k) in_naming[k] = true;
      ++times_named[t[n.name].text];
    }
  for (const NamingClause& c : clauses)
    for (const Naming& n : c.namings)
      if (times_named[t[n.name].text] == 1) out.values.push_back(NamedValue{t[n.name].text, t[n.value]});

  Rewriting in_place(t.size());
  for (const NamingClause& c : clauses) {
    std::vector<bool> moves(c.namings.size(), false);
    for (std::size_t p = 0; p < c.namings.size(); ++p) {
      const Naming& n = c.namings[p];
      const std::string& name = t[n.name].text;
      if (times_named[name] != 1) continue;  // a name given twice: which value is meant is not clear
      const Mentions mentions = mentions_of(t, in_naming, name);
      const bool number = t[n.value].kind == TokenKind::Number;
      if (c.opener == kNone) {
        // Named where it is spoken of: the value stays, its name goes.
        if (mentions.words.empty() && mentions.pieces.empty()) in_place.leave_out(n.name, n.value - 1);
        continue;
      }
      if (mentions.words.empty() && mentions.pieces.empty()) continue;
      if (!number && (mentions.in_formula || !mentions.pieces.empty())) continue;
      moves[p] = true;
      const std::string& value = t[n.value].text;
      for (std::size_t m : mentions.words) in_place.write(m, value);
      for (std::size_t m : mentions.pieces) in_place.write(m, with_piece_replaced(t[m].text, name, value));
    }
    if (c.opener == kNone || std::none_of(moves.begin(), moves.end(), [](bool m) { return m; })) continue;
    if (std::all_of(moves.begin(), moves.end(), [](bool m) { return m; })) {
      leave_out_clause(t, c, in_place);
      continue;
    }
    for (std::size_t p = 0; p < moves.size(); ++p)
      if (moves[p]) leave_out_naming(c, p, in_place);
  }
  if (in_place.changed) out.in_place = rewritten_tokens(t, in_place);
  return out;
}

bool gives_each_name_its_value(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  for (const NamedInput& input : inputs) {
    const std::string symbol = detail::lower_full(input.name);
    for (const NamedValue& v : named)
      if (detail::lower_full(v.name) == symbol && !holds_value(input.value, v.value)) return false;
  }
  return true;
}

JsonValue question_names_of(std::span<const NamedInput> inputs, std::span<const NamedValue> named) {
  JsonValue out = JsonValue::object();
  for (const NamedInput& input : inputs) {
    const NamedValue* found = nullptr;
    bool several = false;
    for (const NamedValue& v : named) {
      if (!holds_value(input.value, v.value)) continue;
      if (v.name == input.name) {
        found = &v;
        several = false;
        break;
      }
      several = several || (found != nullptr && found->name != v.name);
      found = &v;
    }
    if (found != nullptr && !several) json_object_insert(out.as_object(), input.name, JsonValue::string(found->name));
  }
  return out;
}

}  // namespace ov::reader_detail
