// Private: how a question names its values, read token by token: the one recogniser of a
// naming that every reader uses ("A = v", "n: 4", "A given by v", "Let A be v"), the
// clauses that name values, a naming by another name ("for A = b", "u = p"), the shape of
// a value's name, and the names the question speaks of as values and never gives one.
// Below every reader that reads "name = value" or "name: value". Implemented in
// naming.cpp and names_never_given.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ov/reader.hpp"

namespace ov::reader_detail {

// ---- One naming ---------------------------------------------------------------------------

// One naming of a value: "A = v", "A given by [the matrix] v", and in a clause that "let"
// opens "A be [the matrix] v". Its value is one number or one bracket group that ends
// there, or a run of them ("u = 1, 2, 3", "B = (1, 0), (0, 1)").
struct Naming {
  std::size_t name = 0;   // the name's token
  std::size_t value = 0;  // the value's first token
  std::size_t last = 0;   // the value's last token: past `value` for a run
  bool one_token() const { return value == last; }
};

// How a reader reads a naming. Every reader reads "n: 4" as "n = 4" where the name is a
// symbol (`is_symbol_shaped`); the procedure reader's explicit assignments also take any
// input's symbol before a colon ("data: [1, 2, 3]") and a word for a choice ("method =
// lu").
struct NamingRule {
  bool let = false;          // in a "let" clause, where "A be v" names too
  bool colon = false;        // any word before a colon names ("data: [1, 2, 3]")
  bool word_value = false;   // "method = lu": the value is the word
};

// The naming whose name stands at `i`, if any. The unknown that ends a side of an equation
// ("2x + y = 3") names nothing, and neither does a number with more written against it
// ("x = 2y"), nor a word of the sentence ("Let = [[1, 2], [3, 4]]").
std::optional<Naming> naming_at(std::span<const Token> tokens, std::size_t i, NamingRule rule = {});

// A naming whose value the reader cannot read, and why, as a doubt says it: "v = ()" gives
// v an empty value, "v = (1, 2, three)" and "v = <1, 2, three>" an entry that is no number,
// "A = [[1, 2], [3, 4]" a bracket never closed. A list it is: "y = (x + 1)" names no list.
struct UnreadNaming {
  std::size_t name = 0;
  std::size_t first = 0;  // the value as written, an opening bracket that made no list
  std::size_t last = 0;
  std::string reason;  // "the entry 'three' of v is not a number"
};
std::optional<UnreadNaming> unread_naming_at(std::span<const Token> tokens, std::size_t i);

// The naming whose value starts at the token `v` ("u = (1, 2)" for the group), if any.
std::optional<Naming> naming_of_value(std::span<const Token> tokens, std::size_t v, NamingRule rule = {.let = true});

// ---- Names --------------------------------------------------------------------------------

// Whether a text has the shape of a symbol: one letter, or a letter and an index ("x0",
// "x_1", "v2").
bool is_symbol_shaped(std::string_view text);

// Whether a word has the shape of a value's name (`is_symbol_shaped`), never the x of a
// polynomial or of an equation's unknown, nor the I of the identity.
bool is_name_shaped(const Token& w);

// Whether the word at `m`, written as a name, stands as one rather than as a word of a
// size or a space: the "x" of "2 x 2", the "D" of "3-D", the "R" of "in R^3".
bool stands_as_name(std::span<const Token> tokens, std::size_t m);

// Whether a name the question gives a value names the input `symbol`: as typed, for "B" is
// not "b" (a matrix beside a vector), an index written after "_" being the symbol's own
// ("x_0" for "x0").
bool names_input(std::string_view name, std::string_view symbol);

bool is_article(const Token& t);     // "the", "a", "an"
bool is_value_noun(const Token& t);  // "matrix", "vector"

// How many different values the question gives each name.
using NameCounts = std::unordered_map<std::string_view, std::size_t>;

// Counts the different values of each name, one naming at a time: a name given one value
// twice alike ("Let x0 = 2. ... with x0 = 2") names that one value.
class NameCounter {
 public:
  explicit NameCounter(std::span<const Token> t) : t_(t) {}
  void add(const Naming& n);
  NameCounts take() { return std::move(counts_); }

 private:
  std::span<const Token> t_;
  std::unordered_map<std::string_view, Naming> first_;
  NameCounts counts_;
};

// The names the question's namings give values, each with how many times.
NameCounts value_names(std::span<const Token> tokens);

// Whether the word is a product written as one word of single letters ("BA", "Ax"):
// capitals the question names each, then at most one small letter, the unknown it
// multiplies; no word of the sentence ("Add", "An").
bool is_product_word(const Token& t, const NameCounts& names);

// ---- A naming by another name -------------------------------------------------------------

// Whether a word is a matrix times the unknown ("Mx" of "Mx = b"): an equation, which gives
// it no value and renames none.
bool times_the_unknown(std::string_view word);

// The naming at `i` whose value is another name ("A = b", "h = m"), a word the clause or a
// word of the sentence ends ("for A = b and b = A"), never a term of a formula ("w = u x
// v", "C = A B"); not an equation whose side is a product of a named value ("Ax = b", "M x
// = q", nor "Mx = b" with M never given). `names` are the question's `value_names`.
std::optional<Naming> renaming_at(std::span<const Token> tokens, std::size_t i, const NameCounts& names);

// The token of the name the value of `naming` goes by: its own, or the one name that a
// naming by that name gives it ("Let b be [[...]] and A be (1, 1, 0). ... for A = b and b =
// A": the matrix goes by A), where the input of that name takes it.
std::size_t name_of_value(std::span<const Token> tokens, const Naming& naming);

// The value token the question gives a name: the value of a naming that goes by it (see
// `name_of_value`), or nullptr.
const Token* value_named(std::span<const Token> tokens, std::string_view name);

// ---- Clauses that name values -------------------------------------------------------------

// A clause's namings: those a clause opens ("Let A = ... and B = ...", ", where u = ..., v
// = ..."), or one naming where its value is spoken of.
struct NamingClause {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t opener = kNone;  // the opening word; kNone for a naming where its value is spoken of
  std::vector<Naming> namings;
  std::vector<std::size_t> starts;  // where each naming starts: "let", an article, a noun or its name
  // Opened by "with", it gives the request its values ("... with n = 4", "... with x0 = 2
  // and x1 = 3"): its namings are the request's own, never context.
  bool gives_the_request = false;
  // The clause's last token: its last value's, or the last of the words that describe the
  // values to the end of the sentence ("Let B = [[...]] be the matrix from part (a).").
  std::size_t last = kNone;
};

// The question's naming clauses, in order. A clause that an opening word starts ("let",
// "given", "suppose", "where", ...), or a sentence that names values after words of its
// own ("We have matrices P = ... and Q = ....") or describes them to its end ("Let B = ...
// be the matrix from part (a)."), names values for the rest of the question; one the
// sentence goes on after ("Determine if A = [[...]] is invertible") names its values where
// they are spoken of.
std::vector<NamingClause> naming_clauses(std::span<const Token> tokens);

// The first token past the sentences that open the question and only name values ("Let
// x0 = 2. Use the secant method ..." opens its request at "Use"); 0 where it opens with
// anything else.
std::size_t past_naming_sentences(std::span<const Token> tokens);

// The name tokens of the values a question assigns ("If D = [[2, -1], [4, 1]]",
// "u=(1, 2)", "h = 0.5"), in order: such a name stands for the user's own value, not for a
// word of a capability (the "D" of "2-D"), wherever the question writes it ("Find |D|").
// The unknowns of an equation are no such names (`ends_a_term`). The names of the namings
// of the question's clauses, and those a naming by a name gives that name's value ("A" of
// "for A = M").
std::vector<const Token*> assigned_names(std::span<const Token> tokens);

// ---- Names never given --------------------------------------------------------------------

// Where the question speaks of names, given its naming clauses (at least one): the tokens
// of its namings, those that speak of no name (the namings, the name of a naming by it that
// gives another value its name, "A" of "A = b", and a polynomial in x where x is named),
// how many different values each name is given, and the names it speaks of as values and
// never gives one (`names_never_given`).
struct NamesSpokenOf {
  std::vector<bool> in_naming;
  std::vector<bool> no_mention;
  NameCounts times_named;
  std::vector<std::string> never_given;  // those given a value the reader cannot read among them
  std::vector<UnreadNaming> unread;      // the namings of those values
};
NamesSpokenOf names_spoken_of(std::span<const Token> tokens, std::span<const NamingClause> clauses);

// The names a question that gives some values names speaks of as values and never gives
// one, in order: a name joined to a value it gives ("the cross product of u and w" with
// only u and v named, "u onto w"), a term of a formula with one ("u x w", "A + C", "Ax =
// c"), a value spoken of alone ("the trace of B" with only A named), or a factor of a
// product written as one word ("AC"). Such a question is asked back naming them.
std::vector<std::string> names_never_given(std::span<const Token> tokens);

}  // namespace ov::reader_detail
