// Private: the working state of one procedure reading, shared by the files that make its
// steps (procedure_reading.cpp, stated_values.cpp, reading_checks.cpp), the word helpers
// they share with the asked output and the word scanners, and the reader's look-ups of
// the model's kinds and terms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"

namespace ov::reader_detail {

class QuestionFacts;     // question_facts.hpp
struct EquationSystem;   // linear_equations.hpp
struct PolynomialFormula;  // polynomial_formula.hpp
struct ListEvaluatedAt;    // polynomial_formula.hpp

// The place of a procedure among the model's, where the index was built from this very
// procedure (its entry holds the procedure's key and name); nothing otherwise. Implemented
// in procedure_words.cpp.
std::optional<std::size_t> indexed_place(const ReaderIndex& index, const Model& model, const Procedure& procedure);
// The words the index made of a procedure's texts, where it was built from it; nullptr
// otherwise.
const ProcedureWords* indexed_words(const ReaderIndex& index, const Model& model, const Procedure& procedure);

// The look-alikes of a procedure (`LookAlike`), at most 64, in the order of the index's
// input signatures, given the words of each procedure's texts. Implemented in
// reading_checks.cpp.
std::vector<LookAlike> find_look_alikes(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                                        const std::function<const ProcedureWords&(const Procedure&)>& words_of);

// The words of a procedure's texts: the index's, or made here for a procedure the index
// does not hold (a copy, or an index of another model).
class WordsOfProcedure {
 public:
  WordsOfProcedure(const ReaderIndex& index, const Model& model, const Procedure& procedure);
  WordsOfProcedure(const WordsOfProcedure&) = delete;  // `words_` may point into itself
  WordsOfProcedure& operator=(const WordsOfProcedure&) = delete;
  const ProcedureWords& operator*() const { return *words_; }
  const ProcedureWords* operator->() const { return words_; }

 private:
  std::optional<ProcedureWords> own_;
  const ProcedureWords* words_;
};

struct ReadingState {
  const Model& model;
  const ReaderIndex& index;
  const Procedure& procedure;
  QuestionFacts& question;  // the facts of the tokens, shared by every reading of them
  std::span<const Token> tokens;
  Reading& reading;
  std::vector<bool> used_tokens;
  // Input symbol -> value; the symbols double as the used set of the input finders.
  std::unordered_map<std::string, InputValue> placed_values;
  WordSet placed_symbols;
  // Input symbol -> the token of the value an explicit assignment ("k = 5") gave it.
  std::unordered_map<std::string, std::size_t> assigned;
  // Words that reach this weight occur in at most 15 capabilities: distinctive.
  float distinctive_threshold = 0.0f;

  ReadingState(const Model& m, const ReaderIndex& i, const Procedure& p, QuestionFacts& q, Reading& r);

  // Stores symbol -> value; a later value replaces an earlier one.
  void place(const std::string& symbol, InputValue value);
  void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }
  // A doubt that several values can give: said once.
  void doubt_once(std::string text) {
    if (std::find(reading.doubts.begin(), reading.doubts.end(), text) == reading.doubts.end()) doubt(std::move(text));
  }
  // question_word_pieces of the tokens.
  const std::vector<std::string>& question_pieces();
  // normalise_word of every question word piece.
  const WordSet& question_word_set();
  // The capability's position in the index, or nothing when it has no entry.
  std::optional<std::size_t> entry_position();
  // The words of a procedure's texts (`WordsOfProcedure`), those of one the index does not
  // hold made once for this reading.
  const ProcedureWords& words_of(const Procedure& p);
  // The words of the capability's own texts.
  const ProcedureWords& words() { return words_of(procedure); }
  // The content words of the meaning of one of the capability's inputs, and the words of
  // that input (`input_word_set`).
  const std::vector<std::string>& meaning_words(const InputSpec& in) {
    return words().input_meaning_words[static_cast<std::size_t>(&in - procedure.inputs.data())];
  }
  const WordSet& input_words(const InputSpec& in) {
    return words().input_words[static_cast<std::size_t>(&in - procedure.inputs.data())];
  }
  // The capability's look-alikes (`find_look_alikes`): the index's, or found once here.
  const std::vector<LookAlike>& look_alikes();
  // The question writes its asked quantity in the formula of the target ("A^n"), or asks
  // for it by its symbol after words that describe it ("the matrix L"; `target_by_symbol`).
  bool target_written = false;
  bool target_by_symbol = false;
  // The tokens of the formula of one of the capability's results that the question writes
  // ("BA", "A*B", "a·b"), [first, last]: its own notation, not words it lacks.
  std::optional<std::pair<std::size_t, std::size_t>> own_formula;
  std::string own_formula_output;  // the output that formula is of
  bool in_own_formula(std::size_t i) const { return own_formula && own_formula->first <= i && i <= own_formula->second; }
  // The question asks to apply the capability's own method ("Use bisection on ..."), which
  // asks for its main result.
  bool method_applied = false;
  // The names of the functions whose formulas the reading placed ("f" of "f(x) = x^2").
  std::vector<std::string> value_names;
  // A polynomial the question writes out went into the capability's coefficients.
  bool polynomial_placed = false;
  // The first token of a system of equations read into the capability's A and b: the
  // request's words end there ("Solve x + 2y = 3, ..." asks to solve, not for "x").
  std::optional<std::size_t> equations_first;
  // asked_phrase_words of the tokens.
  const std::vector<std::string>& asked_phrase_words();
  // named_method_words of the tokens.
  const std::vector<std::string>& named_method();
  // names_never_given of the tokens.
  const std::vector<std::string>& never_given();
  // The system of equations the tokens write out (read_equation_system); nullptr for none.
  const EquationSystem* equation_system();
  // find_polynomial_formulas of the tokens.
  std::span<const PolynomialFormula> polynomial_formulas();
  // list_evaluated_at_point of the tokens; nullptr for none.
  const ListEvaluatedAt* list_evaluated_at();

 private:
  std::optional<std::optional<std::size_t>> entry_;
  std::vector<std::pair<const Procedure*, std::unique_ptr<ProcedureWords>>> made_words_;
  std::optional<std::vector<LookAlike>> made_look_alikes_;
};

// The normalised words of the phrase that names the quantity asked in the request
// sentence, stop words, list nouns and the names of the question's values left out.
std::vector<std::string> asked_phrase_words(std::span<const Token> tokens);
// The same of the question's `question_target_phrase` and `assigned_names`.
std::vector<std::string> asked_phrase_words(std::span<const std::string> target_phrase,
                                            std::span<const Token* const> assigned);

// The question with each word written in two pieces, apart or hyphenated, that a
// capability's name writes as one word ("pseudo inverse", "pseudo-inverse", "eigen values")
// read as that word, its text as typed, and a fit called the best ("best fit", "best-fit",
// "fits best") read as the fit; nothing where it writes none. Implemented in
// word_forms.cpp.
std::optional<std::vector<Token>> words_joined_as_the_index_writes(const ReaderIndex& index,
                                                                   std::span<const Token> tokens);

// ---- Yes-or-no questions, methods named, solutions asked (yes_or_no_questions.cpp,
// named_methods.cpp, solutions_asked.cpp) ----

// Whether the words at `i` open the clause of a yes-or-no question after a verb: a word,
// then "whether" or "if" ("Determine whether", "Check if").
bool opens_whether_clause(std::span<const Token> tokens, std::size_t i);
// How the doubt opens that the question does not say the word naming a capability, or
// telling it from a look-alike.
inline constexpr std::string_view kUnsaidNameOpening = "the question does not say '";
// The doubt of a reading whose capability gives no yes or no to a yes-or-no question.
inline constexpr std::string_view kNoYesOrNo = "the question asks for a yes or no, which this capability does not give";
// Whether a sentence of the question asks whether a value has a property: it opens with
// "is" or "are" ("Is [[2, 1], [1, 2]] positive definite?"), or with a verb and "whether"
// or "if" ("Determine whether [[4, 2], [2, 3]] is positive definite.").
bool asks_whether(std::span<const Token> tokens);

// A number written in the question as the value of a number input. Where the double it reads
// as is not the number typed (more digits than a double holds), the value goes in as typed,
// so that the engine reads it as it reads a form's and the answer says what it was read as.
InputValue number_as_typed(std::string_view typed, double value);
InputValue number_as_typed(const Token& t, double value);
// The same as an entry of a list: the number as typed where its double is not it.
JsonValue list_number_as_typed(std::string_view typed, double value);
// The question with the data it tabulates, two columns each named by its letter and written
// as numbers apart ("x 5 6 9 11 y 12 13 14 16", "x: 1 2 3 y: 4 5 6"), written as namings of
// lists ("x = [5, 6, 9, 11], y = [12, 13, 14, 16]"); nothing where it tabulates none.
// Implemented in stated_values.cpp.
std::optional<std::vector<Token>> tabulated_columns_named(std::span<const Token> tokens);
// The property a yes-or-no question asks about, its words as written: those that close
// its clause ("positive semidefinite", "a unit vector"), or else those after its verb or
// its value up to a connective ("orthogonal" of "... orthogonal to (2, -1)?"). Empty for
// any other question, or when its clause names no property.
std::vector<std::string> asked_property(std::span<const Token> tokens);
// The same, the names of the question's values taken from its facts.
std::vector<std::string> asked_property(QuestionFacts& question);
// Whether a result is a truth value: its meaning opens with "true when" or "true if".
bool is_truth_value(const OutputSpec& out);
// Whether a truth value decides the property: its meaning's clause ("true when the
// symmetric matrix is positive definite: ...") holds every word of the property and the
// property holds the clause's last word. A result that names which of its cases holds
// decides the property of having it ("has a solution" of "unique / infinitely many / none").
bool decides_property(const OutputSpec& out, std::span<const std::string> property);
// Whether a truth value tests a property near the one asked, which it does not decide: one
// of the same head word ("positive semidefinite", "negative definite", "indefinite" beside
// "positive definite"). Its capability is the one to offer; a result that is no truth value
// settles nothing of a property none decides.
bool near_property(const OutputSpec& out, std::span<const std::string> property);
// Whether a property is asked of the capability's main result by its name ("Is 3 an
// eigenvalue of A?", "Is A full rank?"): the property's last word is the head of that
// result's meaning, and no mere kind of value ("an orthogonal matrix"). Computing that
// result settles the question, which the user reads off it.
bool property_names_result(const Procedure& procedure, std::span<const std::string> property);
// The sentence that names the property a yes-or-no question asks about, when no truth
// value of the model decides it ("the question asks whether a value is 'nilpotent', which
// no capability of this model decides"); nothing otherwise.
std::optional<std::string> undecided_property(const Model& model, std::span<const Token> tokens);
// The same of a property already read (`asked_property`), so that it is read once.
std::optional<std::string> undecided_property(const Model& model, std::span<const std::string> property);
// The capability whose result settles the property a yes-or-no question asks about when
// no truth value of the model decides it, as the model's terms name it ("settled_by":
// "invertible" and "singular" by the determinant, "orthogonal" by the dot product) or the
// reader's SETTLED_PROPERTIES do ("consistent" by the number of solutions); nothing for
// any other question. The property and whether any capability decides it are the
// question's facts, read once for all its readings.
std::optional<std::string> settling_capability(const Model& model, QuestionFacts& question);
// The method a question asks to apply when it holds no request word ("Use bisection on
// ...", "Apply the composite midpoint rule to ...", "Do three iterations of the power
// method on ..."): the phrase after its opening word and the steps it counts. Empty for any
// other question.
std::vector<std::string> applied_method(std::span<const Token> tokens);
// Whether the tokens from `k` count steps of a method: a number, in digits or in words,
// then "iteration(s)" or "step(s)" ("3 iterations", "three steps").
bool is_step_count(std::span<const Token> tokens, std::size_t k);
// The token past steps counted out of what they are steps of ("three iterations of"), or
// nothing where none are counted from `k`.
std::optional<std::size_t> past_counted_steps(std::span<const Token> tokens, std::size_t k);

// The words of the method a question names, normalised, each piece of a hyphenated name
// apart ("newton" of "Newton's method", "gauss" and "seidel" of "Use Gauss-Seidel to
// solve ..."): the words before a method noun, back to the first that is no word of a
// name, or else the method a question opening with "use" or "apply" applies, less its
// articles, method nouns and the kinds of the values. Empty when it names none.
std::vector<std::string> named_method_words(std::span<const Token> tokens);
// Whether the word at `i` is an unknown of the system of linear equations the question
// writes out, within it: "z" of "x + y + 2z = 8; z = 3; x - y = -1", where "z = 3" is an
// equation of the system and names no value. Implemented in linear_equations.cpp.
bool unknown_of_written_system(std::span<const Token> tokens, std::size_t i);
// Whether an equation's side ends with its unknown x, written against what multiplies it
// ("Ax", "Bx") or apart from it ("B x", "[[2, 1], [1, 3]] x"); not an x given a value ("and
// x = (6, 12)").
bool ends_with_unknown(std::span<const Token> tokens, std::size_t eq);
// The position of the first equation of the sentence from `from` on that ends a side with
// its unknown x, or nothing.
std::optional<std::size_t> equation_with_unknown(std::span<const Token> tokens, std::size_t from);
// Whether the request asks for the unknown of an equation it writes, as "solve" asks for
// it ("Find x such that [[2, 1], [1, 3]] x = (3, 5)", "What is x if A x = b?"): a request
// word, "is" at most, then the bare x that a later equation of the sentence ends a side
// with; or the unknowns of the system of linear equations it writes out, by their names
// ("Find x and y such that 2x + 3y = 12 and x - y = 1.").
bool asks_for_unknown(std::span<const Token> tokens);
// "Use M to V X." read as "V X by M.": the method a request uses, named by words, put
// after what it does ("Using M, V X", "By M, V X", "M: V X" alike); nothing where the
// question opens no such request.
std::optional<std::vector<Token>> purpose_stated_first(std::span<const Token> tokens, const ReaderIndex& index);
// "Solve E." asked as "Find the solution of E.", where E is an equation whose side ends
// with its unknown x; nothing for another question.
std::optional<std::vector<Token>> solution_asked(std::span<const Token> tokens);
// "Find the solution of x + y = 3, x - y = 1." asked as "Solve x + y = 3, x - y = 1.", and
// "x + y = 3, x - y = 1. Find the solution." as "x + y = 3, x - y = 1. Solve.": a request
// for the solution of the system of linear equations written right after it or in the
// sentences before it, its words no more than the solution and the system's own nouns
// ("What is the solution of the linear system: ..."); nothing for another question.
std::optional<std::vector<Token>> system_solution_asked(std::span<const Token> tokens);
// "Find the intersection of the lines y = 2x + 1 and y = -x + 4." asked as "Solve y = 2x +
// 1 and y = -x + 4.": where lines or planes meet solves their equations, written out in the
// request after the word "intersection" ("intersect"); nothing for another question.
std::optional<std::vector<Token>> intersection_solved(std::span<const Token> tokens);
// "Find the quadratic through the points (1, 2), (3, 4) and (5, 2)." asked as "Find the
// interpolating polynomial through the points ...": a curve the request names by a noun of
// CURVE_NOUNS ("curve", "parabola", "quadratic polynomial", "cubic"), through ("passing
// through", "that passes through", "whose graph passes through") the points that close its
// sentence, written (x, y) or named "P(x, y)", as many as the degree the noun says and one;
// nothing for another question.
std::optional<std::vector<Token>> curve_through_points(std::span<const Token> tokens);
// "Fit a quadratic to the points ..." asked as "Fit a polynomial of degree 2 to the points
// ...": in a question that asks for a fit (by "fit", "least squares" or "regression"), a
// curve named by its degree (CURVE_NOUNS: "quadratic", "second degree parabola", "cubic
// polynomial") is the polynomial of that degree, and the equation of the fitted curve
// written with letters for its coefficients is said by its noun ("the line y = mx + b" as
// "the line", "Fit y = mx + c to ..." as "Fit a line to ..."); nothing for another question.
std::optional<std::vector<Token>> polynomial_fitted(std::span<const Token> tokens);
// "Does A = [[...]] have an inverse? If so, find it." asked as "Find the inverse of A =
// [[...]].": a question whether its subject has something ("Does X have N?"), followed by a
// request for that very thing on the answer yes ("If so,", "If yes,", "If it does,"; "find
// it", "find its N", "find the N"), asks that request of its subject, whose result, or the
// refusal to give one, answers both. So does a question whether its subject is what a
// result makes it, followed by a request for that result ("Is A invertible? If so, find its
// inverse.": the inverse of RESULT_WORDS' "invert"). Nothing for another question (a
// request on another property's answer, "Is A symmetric? If so, find its eigenvalues",
// answers no question whether).
std::optional<std::vector<Token>> request_if_so(std::span<const Token> tokens);
// "Does A = [[...]] have an inverse?" asked as "Find the inverse of A = [[...]].": the
// request for what a question whether its subject has something asks about, where that
// question ends the question; nothing for another question.
std::optional<std::vector<Token>> thing_had_asked(std::span<const Token> tokens);
// How many numbers the request asks for that the question only counts ("Two numbers add up
// to 25 and their difference is 7. Find them.", "Find three numbers whose ..."): "two" or
// "three", the word that counts them; nothing where the question gives a list, or asks for
// no numbers it counts.
std::optional<std::string> count_of_numbers_asked(std::span<const Token> tokens);
// The question without the method it names after what the method is used on ("by the
// cofactor expansion method"); nothing where it names none so.
std::optional<std::vector<Token>> without_named_method(std::span<const Token> tokens);
// Whether a capability's name holds every word of a named method, or one of them, the rest
// being words of its method text ("Newton-Raphson" of Newton's method).
bool is_named_method_of(const ProcedureWords& procedure, std::span<const std::string> method);

// Whether the asked words name a capability's main result in words its texts need not use:
// a word of RESULT_WORDS whose result is the main output's symbol or a "_" part of it
// ("subtract" for the difference), or whose object the capability's name says ("solve" of
// "the Poisson equation"), or, for a capability named for the parts of a result
// ("Coefficients of the interpolating polynomial"), every word of that result. `asked`
// holds normalised words.
bool asked_words_name_result(const Procedure& procedure, const ProcedureWords& words,
                             std::span<const std::string> asked);
// A value the question gives an iteration that the capability has no input for: its start
// ("x0 = (1, 1)", "starting from (1, 1)", "the initial guess (2, 3, 0)"), its tolerance
// ("tol = 1e-6") or its count of steps ("three iterations"), where the capability iterates
// and takes none of them. `first` to `last` are the
// tokens that give it, its words among them; `value` is where its quoted text starts
// ("x0 = (1, 1)", "(1, 1)"). `reason` says the capability does not take it, empty for the
// zero an iteration from x = 0 starts from, its own start all the same. A tolerance no
// tighter than the one the capability iterates to (the model's terms, "own_stop") changes
// nothing it computes, only how closely: `unused` holds it, and `reason` is then the hint
// to give where the reading is asked back all the same. Implemented in procedure_reading.cpp.
struct UnusedIterationValue {
  std::size_t first = 0;
  std::size_t value = 0;
  std::size_t last = 0;
  std::string reason;
  std::optional<Reading::UnusedValue> unused;
};
std::vector<UnusedIterationValue> iteration_values_not_taken(const Model& model, const Procedure& procedure,
                                                             const ProcedureWords& words, std::span<const Token> tokens);

// The output a request asks for as a count of what it names ("the number of pivots" of
// the output "number of pivots"), if the capability has one.
std::optional<AskedOutput> count_asked(const Procedure& procedure, QuestionFacts& question);
// Whether a normalised word of the question names a capability's main result as a word of
// RESULT_WORDS ("invert" for the inverse).
bool is_result_word_of(const Procedure& procedure, const ProcedureWords& words, std::string_view word);

// Adds normalise_word of every non-empty "_" piece of a lower-cased symbol.
void add_symbol_parts(WordSet& set, std::string_view symbol_lower);
// More than 2 characters, no "-", no list noun: a word that can tell names apart.
bool is_significant_word(std::string_view word);

// The entry `key` of the model's terms, or nullptr.
inline const JsonValue* terms_entry(const Model& model, std::string_view key) {
  return model.terms.is_object() ? model.terms.find(key) : nullptr;
}

// Calls f on every string of the array entry `key` of the model's terms, in order; on none
// when there is no such array.
template <typename F>
void for_each_terms_string(const Model& model, std::string_view key, F f) {
  const JsonValue* v = terms_entry(model, key);
  if (v == nullptr || !v->is_array()) return;
  for (const JsonValue& item : v->as_array())
    if (item.is_string()) f(item.as_string());
}

// The dimensions of a kind that has some; nullptr for a dimensionless or unknown kind.
const DimensionVector* kind_dimensions(const Model& model, const std::string& kind);
bool is_dimensionless(const DimensionVector& dims);

// A number as an entry of a list the reader forms: the shortest text that reads back to
// it, "2" for a whole number; null for a number that is not finite.
JsonValue list_number(double value);

// The list of a run of numbers typed with an empty entry that starts at the number
// `first` ("u = 1, , 3"), its tokens used; nothing, and no token used, for any other.
std::optional<JsonValue> named_run_with_empty_entries(ReadingState& state, std::size_t first);

// The free number input whose symbol, a word of two letters or more ("at"), is the word at
// `word`; nothing for any other word.
const InputSpec* input_spelled_at(const ReadingState& state, std::size_t word);

// Whether the capability takes a polynomial written out in x: an input of its
// coefficients in an order its meaning gives. Implemented in function_values.cpp.
bool takes_polynomial(const Procedure& procedure, const ProcedureWords& words);

// `ov::read_procedure_candidate` of the tokens whose facts `question` holds, which every
// reading of the same tokens shares.
Reading read_procedure_candidate(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                                 QuestionFacts& question);
// `ov::question_target_phrase` of the tokens whose facts `question` holds.
std::vector<std::string> question_target_phrase(QuestionFacts& question);
// `ov::read_asked_output` of the tokens whose facts `question` holds.
std::optional<AskedOutput> read_asked_output(const Procedure& procedure, const ProcedureWords& words,
                                             QuestionFacts& question);

// Steps of read_procedure_candidate, in the order it calls them.
void place_equation_system(ReadingState& state);    // linear equations into A and b
void place_function_values(ReadingState& state);    // a polynomial in x and its interval
void collect_and_place_lists(ReadingState& state);  // stated lists
void place_free_numbers(ReadingState& state);       // free numbers
void read_choice_inputs(ReadingState& state);       // choice words
void check_reading(ReadingState& state);            // asked output, fit and word checks

}  // namespace ov::reader_detail
