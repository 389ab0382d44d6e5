// Reading a question as one capability: the asked output and the phrase that names it,
// the word scanners that place stated values into inputs by the words around them, and
// the procedure reader that turns a question into a `Reading` with its inputs, needs,
// doubts and asked target.
// Implemented in src/reader/ (asked_output.cpp, word_scanners.cpp, procedure_reading.cpp,
// stated_values.cpp, reading_checks.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"

namespace ov {

// Words compared byte for byte; only membership and sizes are ever used.
using WordSet = std::unordered_set<std::string>;

// ---- The asked output -----------------------------------------------------------------

// (start, end): start at the last request word (0 without one), end at the first sentence
// punctuation after it (the token count without one).
std::pair<std::size_t, std::size_t> find_request_span(std::span<const Token> tokens);

// The phrase that names an asked quantity, read from `from` up to `to` (at most 8 words),
// and its qualifier (at most 6 words).
TargetPhrase read_target_phrase(std::span<const Token> tokens, std::size_t from, std::size_t to);
// The phrase words of the question's asked quantity; empty when the question names none.
std::vector<std::string> question_target_phrase(std::span<const Token> tokens);
// The output a question asks for. When the asked word names several outputs equally and
// the primary output is among them, the question names a result all the same: the
// primary stands for them, and `primary_of_tie` says so.
struct AskedOutput {
  std::string symbol;
  bool primary_of_tie = false;
  // The asked word that selected the output ("norm" of "the Frobenius norm"); empty when
  // the rest of the request sentence did.
  std::string key_word;
  // Whether a word of more than two characters names the output: the key word, or a word
  // of the request sentence that is a part of its symbol or the head of its meaning
  // ("positive" of positive_definite); not a letter ("x" of "at x = 2"), nor a word that
  // only describes it ("positive" of "symmetric positive definite factor").
  bool named_by_words = true;
  // The question writes the output in its own formula ("A^n" for the "A^k" of a power).
  bool by_notation = false;
  // One of the capability's keywords, or a word that names its result otherwise
  // ("subtract", "solve"), names its main result: the result as a whole, however its
  // meaning particularises it.
  bool by_keyword = false;
  // The request asks for it by its own symbol ("the matrix L" of a factor L): the words
  // before the symbol only describe it.
  bool by_symbol = false;
};
std::optional<AskedOutput> read_asked_output(const Procedure& procedure, std::span<const Token> tokens);
// The same with the words of the procedure's texts already made (the index's).
std::optional<AskedOutput> read_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                             std::span<const Token> tokens);
// The symbol of read_asked_output, or nothing when the question's words single out none.
std::optional<std::string> find_asked_output(const Procedure& procedure, std::span<const Token> tokens);
std::optional<std::string> find_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                             std::span<const Token> tokens);
// The normalised phrase words of the meaning of a procedure's output, or nothing.
std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target);
WordSet collect_word_set(std::span<const std::string> words);
std::size_t count_shared_words(const WordSet& a, const WordSet& b);

// ---- Word scanners --------------------------------------------------------------------

struct ContextWord {
  std::string word;  // a normalised word piece
  float weight = 0.0f;  // 1.0 or 0.8 before the value, 1.5 or 0.5 after it
};

struct AssignmentResult {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (row, column), in the order made
  std::vector<std::size_t> unassigned_rows;                 // ascending
  std::vector<std::size_t> unassigned_columns;              // ascending
};

// Walks over a capability's inputs: each call gives the next input of the finder's types
// whose symbol is not in `used` (an empty set excludes nothing), or nullptr at the end.
// `cursor` starts at 0 and is advanced by the call.
const InputSpec* next_free_array_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor);
const InputSpec* next_free_number_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor);
const InputSpec* next_free_choice_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor);

// The distinct content words of the input's meaning and the normalised "_" pieces of its
// lower-cased symbol.
WordSet input_word_set(const InputSpec& input);
// The lower-cased word pieces of a name ("-" and "_" separate), apostrophes removed.
std::vector<std::string> name_words(std::string_view text);
// The word split at "-" (empty pieces kept), each piece normalised.
std::vector<std::string> hyphen_parts(std::string_view word);
// Content words of more than 2 characters, without "-", that are no list nouns.
WordSet significant_word_set(std::string_view text);
// Adds the normalised word unless it is a stop word or a list noun.
void add_content_word(WordSet& set, std::string_view word);
// Adds the normalised pieces of `text` split at `separator`, empty pieces included.
void add_split_words(WordSet& set, std::string_view text, char separator);
// The next word of words[cursor...] with more than 2 characters that is no stop word, no
// list noun and not in `exclude` (an empty set excludes nothing); words passed are consumed.
std::optional<std::string> next_significant_word(std::span<const std::string> words, std::size_t& cursor,
                                                 const WordSet& exclude);
// The next word of `a` (walked from `it`) that is not in `b` (unless b is empty) and is not
// "how". The order follows the set's: callers sort what they collect.
std::optional<std::string> next_word_not_in(const WordSet& a, WordSet::const_iterator& it, const WordSet& b);
// Whether any field of the capability at `position` holds the word.
bool capability_has_word(std::span<const CapabilityEntry> capabilities, std::size_t position, std::string_view word);
// The weighted words around the value token at `position`: up to 6 words before it
// (nearest first), then up to 3 after the `span` tokens that belong to the value.
std::vector<ContextWord> collect_context_words(std::span<const Token> tokens, std::size_t position,
                                               std::size_t span);
// Each distinct context word in `set` counts once, by its weight times its word weight
// (at least 0.5; 1 when the map does not hold it).
float score_context_words(std::span<const ContextWord> context, const WordSet& set,
                          const std::unordered_map<std::string, float>& weights);
// Greedy one-to-one assignment of rows to columns that refuses close calls: a pair is made
// only when its score beats every other score of its row and column by `ratio`.
AssignmentResult assign_by_scores(const std::vector<std::vector<float>>& rows, float ratio);
// Ascending by bytes, a proper prefix first; stable.
void sort_string_refs(std::span<const std::string*> refs);
InputValue clone_input_value(const InputValue& value);

// ---- Procedure readings ---------------------------------------------------------------

// One candidate reading of a question as one capability.
struct Reading {
  std::string key;
  std::vector<NamedInput> inputs;   // in the capability's declared order
  // One of `inputs` is a list the question types with an empty entry or row ("u = 1, , 3"),
  // kept as typed: the engine refuses it by its place, as it does in a form.
  bool typed_empty_place = false;
  std::vector<std::string> needs;   // required inputs without a value, declared order
  std::vector<std::string> doubts;  // lower-case clauses without a final period
  std::optional<std::string> target;
  std::uint64_t unplaced = 0;  // values written in the question that went into no input
  // Names of numbers the question names and never speaks of again, each an input of some
  // other capability, that this reading leaves out ("x1 = 3" beside Newton's method, which
  // starts from x0 alone): `ask` counts them as unplaced where the reading of another
  // capability that computes the quantity asked takes them.
  std::vector<std::string> unused_context;
  // An abbreviation the question writes that this capability's words never mention ("QR"
  // beside the LU decomposition): where another reading's capability is named by it, that
  // one is the question's.
  std::string unmentioned_abbreviation;
  // Needs that stand where the question speaks of a name it never gives ("the cross product
  // of u and w" with u and v given leaves the input v empty), each with that name: the
  // message names the name, never the input's symbol, which the question has given a value
  // it does not use, and the answer tells the input by it.
  struct NeedOfName {
    std::string need;
    std::string name;
  };
  std::vector<NeedOfName> needs_of_names_never_given;
  bool need_stands_for_a_name(std::string_view need) const {
    for (const NeedOfName& n : needs_of_names_never_given)
      if (n.need == need) return true;
    return false;
  }
  // The question gives a function to a capability that works on tabulated data: a doubt
  // says so, and its data and the function's values are not counted as needed or unplaced.
  bool function_for_table = false;
  float score = 0.0f;          // set by the caller: word score plus fit
  float fit = 0.0f;            // the reader's own score of the asked output
  // The question's words name `target` as what the capability computes (its main result,
  // or what its name names), not a more particular result than asked, and hold no asked
  // word the capability does not have: the capability computes the quantity asked.
  bool names_target = false;
  // The capability gives a measure of the asked thing ("Number of solutions of a linear
  // system" for "the solution") and leaves the thing to another that takes the values: it
  // answers where the engine refuses them there (a singular system has no one solution).
  bool counts_asked = false;
  // The unknowns of the system of equations the question writes out that fills the
  // coefficient matrix, in the order of its columns ("x", "y", "z", "w"): the answer says
  // which entry is which unknown. Empty for any other reading.
  std::vector<std::string> unknowns;
  // A value the question gives that changes nothing the capability computes, only how
  // closely it is approached: a tolerance no tighter than the one an iteration stops at of
  // its own. It leaves the reading complete; the solved answer names it ("unused_values"),
  // never dropped without a word, and where the reading is asked back for anything else, or
  // the capability's own stop, at the size of its result, is looser than asked, its hint
  // is among the reasons.
  struct UnusedValue {
    std::string hint;  // "the question gives the tolerance 'tol = 1e-6', which this capability does not take"
    std::string note;  // the same said with what the capability stops at instead
    double asked = 0.0;  // the tolerance the question gives
    double own = 0.0;    // the capability's own stop, for a result of size at most 1
  };
  std::vector<UnusedValue> unused_values;

  bool complete() const { return needs.empty() && unplaced == 0 && doubts.empty(); }
};

// The question read as `procedure`: explicit assignments, stated lists, free numbers and
// choice words placed into its inputs, its needs, its asked output and every doubt.
// `tokens` is the whole question as tokenize_question gives it. Never fails.
Reading read_procedure_candidate(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                                 std::span<const Token> tokens);
// The lower-cased pieces of the question's words split at "-", apostrophes removed; stop
// words kept, nothing normalised.
std::vector<std::string> question_word_pieces(std::span<const Token> tokens);

}  // namespace ov
