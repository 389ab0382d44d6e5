// Private: how a question names its values, read token by token: the one recogniser of a
// naming that every reader uses ("A = v", "n: 4", "A given by v", "Let A be v", "A is the
// matrix v", "P(1, 2)"), the signs a naming is written with, a value the reader cannot
// read, the clauses that name values, a naming by another name ("for A = b", "u = p") or
// of a formula ("w = u x v"), and the shape of a value's name. Below every reader that
// reads "name = value" or "name: value". Implemented in naming.cpp.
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

// One naming of a value: a name, the words that link it to its value (`NamingLink`: "A =
// v", "A equals v", "u to be v", "w as v", "A is given by [the matrix] v"), then the value. Its value is one number or one bracket group that ends
// there, or a run of them ("u = 1, 2, 3", "B = (1, 0), (0, 1)"), or that closes the
// parentheses the naming stands in ("(B := [[...]])"). A sentence that opens with "call"
// writes the value before its name ("Call (4, 5, 2) a.", and "... and (1, 0) b" after it);
// "denote by" comes before the name ("Denote by P the matrix [[...]]"); both may stand in
// parentheses of their own ("(Call the matrix [[...]] M)").
struct Naming {
  std::size_t name = 0;   // the name's token
  std::size_t value = 0;  // the value's first token
  std::size_t last = 0;   // the value's last token: past `value` for a run
  bool one_token() const { return value == last; }
  // The first and the last token of the name and its value, in whichever order they stand.
  std::size_t first_token() const { return name < value ? name : value; }
  std::size_t last_token() const { return name > last ? name : last; }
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

// The words that link a name to its value, read as a rule rather than a list of phrasings:
// the name, perhaps where the value stands ("below"), then a sign ("=", ":", ":=") or a
// verb ("is", "equals", "be", "being", "to be", "as", "denote(s)", "stand(s) for", "for" after
// "write", or after "and" where the sentence linked a name by "for" before), perhaps then
// how it is given ("given by", "equal to", "defined as"), or that alone ("A given by", "A
// defined as"); or a comma before the words that describe the value
// ("A, the matrix [[...]], is ..."). What follows may describe the value first ("the
// matrix", "the set of vectors", "the 2 x 2 matrix"), after a sign too ("T: the matrix").
struct NamingLink {
  std::size_t value = 0;    // the first token past the linking words
  bool sign = false;        // "=", ":" or ":="
  bool plain_is = false;    // "is" alone: a list it names, never a number ("the root is 2")
  bool bare_verb = false;   // "equals" or "as" alone: likewise
};
std::optional<NamingLink> naming_link_at(std::span<const Token> tokens, std::size_t i, NamingRule rule = {});

// The naming whose name stands at `i`, if any. The unknown that ends a side of an equation
// ("2x + y = 3") names nothing, and neither does a number with more written against it
// ("x = 2y"), nor a word of the sentence ("Let = [[1, 2], [3, 4]]").
std::optional<Naming> naming_at(std::span<const Token> tokens, std::size_t i, NamingRule rule = {});

// A naming whose value the reader cannot read, and why, as a doubt says it, whatever words
// link the name to it (`naming_link_at`): "v = ()" gives v an empty value, "v = (1, 2,
// three)", "v = <1, 2, three>" and "Take v to be the vector (1, 2, three)" an entry that is
// no number, "A = [[1, 2], [3, 4]" a bracket never closed. A list it is: "y = (x + 1)"
// names no list.
struct UnreadNaming {
  std::size_t name = 0;
  std::size_t first = 0;  // the value as written, an opening bracket that made no list
  std::size_t last = 0;
  std::string reason;  // "the entry 'three' of v is not a number"
};
std::optional<UnreadNaming> unread_naming_at(std::span<const Token> tokens, std::size_t i);

// A name linked in words to a value the reader reads none from, to the sentence's end ("Let
// A be a matrix with rows (1, 2) and (3, 4)"): the question gives the name a value, and
// what it could not read is said (`UnreadNaming::reason`). Nothing where no number or list
// follows the linking words ("A is invertible"), or where the naming is read.
std::optional<UnreadNaming> unread_words_naming_at(std::span<const Token> tokens, std::size_t i);

// The naming whose value starts at the token `v` ("u = (1, 2)" for the group), if any.
std::optional<Naming> naming_of_value(std::span<const Token> tokens, std::size_t v, NamingRule rule = {.let = true});

// ---- The signs of a naming ------------------------------------------------------------------

// Whether the token is a sign a naming writes between a name and its value: "=", or ":".
bool is_naming_sign(const Token& t);

// Whether the tokens from `i` write the sign of a definition, ":=", which names as "=" does.
bool is_definition_sign(std::span<const Token> tokens, std::size_t i);

// Whether the word at `i` stands right before "=", or before ":" where it has the shape of
// a symbol ("n: 4"): the name a naming, a renaming or a formula named gives ("u = (1, 2)",
// "w = u", "w = u x v"), or the unknown that ends a side of an equation ("2x + y = 3"),
// which `ends_a_term` tells apart.
bool left_of_naming_sign(std::span<const Token> tokens, std::size_t i);

// Whether the word at `i`, written before an "=", ends a term of an equation rather than
// naming a value: a sign ("2x + y + z = 1", "3 × z = 1"), a number written against it
// ("2x + 5y = 12"), a closing parenthesis or a matrix it multiplies ("[[4, 1], [2, 5]] x =
// (6, 12)") stands right before it, or it is itself a difference ("x−y−z = 2"). A value
// that an assignment has just given ("u = (1, 2) v = (3, 4)", "h = 0.5 n = 4") is no term.
bool ends_a_term(std::span<const Token> tokens, std::size_t i);

// The first token of the formula a name is given ("w = u x v", "a = i + 4j", "v = -i +
// 2j", "y = mx + c", "C = AB"), where the name is given no value it writes out (`naming_at`,
// `unread_naming_at`) and is no term of an equation; nothing otherwise.
std::optional<std::size_t> formula_named_at(std::span<const Token> tokens, std::size_t i);

// ---- Names --------------------------------------------------------------------------------

// Whether a text has the shape of a symbol: one letter, or a letter and an index ("x0",
// "x_1", "v2", a letter after "_" too, "M_n").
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

// Whether the word at `i`, written as the name of a value, is a mention of that value
// rather than a word of the sentence written the same (the article of "a cross product"
// where a value is named a).
bool mentions_name(std::span<const Token> tokens, std::size_t i);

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

// The question with each word written as two or more of the names it gives values, one
// with an index at least, set apart as those names side by side ("A2A1", "A₂A₁" as "A2 A1"):
// the product they write. Nothing where it writes none.
std::optional<std::vector<Token>> names_written_together(std::span<const Token> tokens);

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

// The question with the sentences it closes with that only name values ("Find the inverse
// of T. T: the matrix [[...]].", "How far apart are M and N? M(3, 0) and N(0, -5).") moved
// before the rest, as a question that names its values first writes them: a name given
// after the request is read as one given before it; so is the naming set in parentheses
// of its own that it closes with ("Find the determinant of M (Call the matrix [[...]] M).").
// Nothing where it closes with none, or is nothing else.
std::optional<std::vector<Token>> namings_first(std::span<const Token> tokens);

// The name tokens of the values a question assigns ("If D = [[2, -1], [4, 1]]",
// "u=(1, 2)", "h = 0.5"), in order: such a name stands for the user's own value, not for a
// word of a capability (the "D" of "2-D"), wherever the question writes it ("Find |D|").
// The unknowns of an equation are no such names (`ends_a_term`). The names of the namings
// of the question's clauses, and those a naming by a name gives that name's value ("A" of
// "for A = M").
std::vector<const Token*> assigned_names(std::span<const Token> tokens);

}  // namespace ov::reader_detail
