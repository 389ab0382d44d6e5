// The last step of a procedure reading: the asked output, the reading's own score, and the
// checks that the question asks this capability's question. Placing values says nothing
// about that, so every word of the question that the capability does not cover becomes a
// doubt: a result it does not give, a distinctive word or operator it never mentions, a
// word that tells it from a look-alike capability with the same inputs, or an asked
// quantity that is really one of its inputs. Each section adds at most one doubt.
#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "declared_shapes.hpp"
#include "names_never_given.hpp"
#include "naming.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/ascii.hpp"
#include "ov/join_texts.hpp"
#include "ov/question_template.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

using detail::join_texts;

constexpr std::size_t kMaxTwins = 64;

const OutputSpec* output_by_symbol(const Procedure& p, const std::optional<std::string>& symbol) {
  if (!symbol) return nullptr;
  for (const OutputSpec& out : p.outputs)
    if (out.symbol == *symbol) return &out;
  return nullptr;
}

void add_all(WordSet& set, std::string_view text) {
  for (std::string& w : content_words(text)) set.insert(std::move(w));
}

bool skipped_word(std::string_view w) { return in_word_list(STOP_WORDS, w) || in_word_list(LIST_NOUNS, w); }

// SVD, LU, QR, A2: upper-case letters and digits only.
bool is_abbreviation(const Token& t, bool needs_letter) {
  if (t.kind != TokenKind::Word) return false;
  std::size_t count = 0;
  bool letter = false;
  for (std::size_t i = 0; i < t.text.size();) {
    const std::int32_t c = detail::next_scalar(t.text, i);
    const bool digit = c >= '0' && c <= '9';
    if (!digit && !detail::is_uppercase(c)) return false;
    letter = letter || !digit;
    ++count;
  }
  return count >= 2 && (letter || !needs_letter);
}

// The words of a result of the procedure, its place among the outputs found by its address.
const ResultWords& result_words(const ProcedureWords& words, const Procedure& p, const OutputSpec& out) {
  return words.outputs[static_cast<std::size_t>(&out - p.outputs.data())];
}

// Calls f on every significant word of a result's own name that the question does not
// say, in order, until f returns true: the words of its phrase before the head ("dominant"
// of "the dominant eigenvalue"), then, with `qualifier`, those of what follows the head
// ("smallest" of "the eigenvalue of smallest magnitude").
template <typename F>
bool any_unsaid_result_word(const TargetPhrase& result, const WordSet& question, bool qualifier, F f) {
  auto walk = [&](std::span<const std::string> words) {
    for (const std::string& word : words) {
      const std::vector<std::string> parts = hyphen_parts(word);
      std::size_t cursor = 0;
      while (auto w = next_significant_word(parts, cursor, question))
        if (f(*w)) return true;
    }
    return false;
  };
  if (!result.phrase.empty() && walk(std::span(result.phrase).first(result.phrase.size() - 1))) return true;
  return qualifier && walk(result.qualifier);
}

// Whether another capability gives a result of the head word of `phrase`: only then does a
// word that particularises this one ("the dominant eigenvalue") tell it from a plainer one
// the question may mean. Where no other result goes by that head ("the best rank-k
// approximation"), the word adds nothing the question must say.
bool plainer_result_elsewhere(const ReadingState& s, const Procedure& own, const TargetPhrase& phrase) {
  if (phrase.phrase.empty()) return false;
  const auto it = s.index.result_heads.find(normalise_word(phrase.phrase.back()));
  const std::vector<Procedure>& all = s.model.procedures;
  return it != s.index.result_heads.end() && std::any_of(it->second.begin(), it->second.end(), [&](std::size_t k) {
           return k >= all.size() || &all[k] != &own;
         });
}

// Whether the question names the capability's own method, in its name or in the method it
// says it uses ("by the power method", "Use the Jacobi method to solve ...", "using
// Cramer's rule"), which makes its result the one asked, however particular.
bool names_own_method(ReadingState& s, const Procedure& p) {
  if (&p == &s.procedure && s.method_applied) return true;
  const std::vector<std::string>& method = s.named_method();
  if (method.empty()) return false;
  const ProcedureWords& own = s.words_of(p);
  if (is_named_method_of(own, method)) return true;
  const std::vector<std::string>& words = own.method_words;
  return std::all_of(method.begin(), method.end(),
                     [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); });
}

// The documented question of the capability that asks for the quantity in the very words
// of the question, two words at least: "the vector product" is the cross product's, "the
// scalar product" the dot product's, however their names call them.
const QuestionTemplate* documented_asking(ReadingState& s, const Procedure& p) {
  const std::vector<std::string>& asked = s.asked_phrase_words();
  if (asked.size() < 2) return nullptr;
  for (std::size_t k = 0; k < s.index.templates.size(); ++k)
    if (s.index.templates[k].key == p.key && s.index.template_asked_words[k] == asked) return &s.index.templates[k];
  return nullptr;
}

bool documents_asked_phrase(ReadingState& s, const Procedure& p) { return documented_asking(s, p) != nullptr; }

// The output such a documented question asks for: its form's target, else the main result.
std::optional<AskedOutput> documented_output(ReadingState& s) {
  const QuestionTemplate* documented = documented_asking(s, s.procedure);
  if (documented == nullptr) return std::nullopt;
  return AskedOutput{documented->target.value_or(s.procedure.primary), false, s.asked_phrase_words().back(), true};
}

bool names_result(ReadingState& s, const Procedure& p, const AskedOutput& asked);
bool refuses_placed_values(ReadingState& s, const Procedure& twin);

// Whether a capability of the same inputs as `measure` gives the asked thing itself (its
// main result's meaning says the asked word) as the question asks for it, and takes the
// values placed: only then is the measure of that thing ("Number of solutions of a linear
// system") not what "the solution" asks. Where every such capability is made for other
// shapes (a square system, and the question's matrix is 3 x 2), how many there are, none
// among them, is what can be said of it.
bool thing_itself_given(ReadingState& s, const Procedure& measure, const std::string& word) {
  for (const InputSignature& signature : {input_signature(measure.inputs, true), input_signature(measure.inputs, false)}) {
    const auto it = s.index.signatures.find(signature);
    if (it == s.index.signatures.end()) continue;
    for (const std::string& key : it->second) {
      const Procedure* other = key == measure.key ? nullptr : find_procedure(s.model.procedures, key);
      const OutputSpec* out = other == nullptr ? nullptr : output_by_symbol(*other, other->primary);
      if (out == nullptr) continue;
      const ProcedureWords& words = s.words_of(*other);
      const std::vector<std::string>& meaning = result_words(words, *other, *out).meaning_words;
      if (std::find(meaning.begin(), meaning.end(), word) == meaning.end()) continue;
      const std::optional<AskedOutput> asked = read_asked_output(*other, words, s.question);
      if (asked && asked->symbol == other->primary && names_result(s, *other, *asked) &&
          !refuses_placed_values(s, *other))
        return true;
    }
  }
  return false;
}

// Whether the question asks a capability for the result it computes: a word of more than
// two characters names the output, a word the capability has, and the output is its main
// result or a thing its name names ("the eigenvalues" of "Eigenvalues of a general square
// matrix", "the derivative" of "Evaluate a polynomial and its derivative"); and the result
// is no more particular a one than asked, in the words its name particularises it by:
// "Dominant eigenvalue by power iteration" or "Scalar triple product" when the eigenvalues
// or a scalar product are asked, "the eigenvalue of smallest magnitude" of "Smallest
// eigenvalue by inverse iteration". A word that only says how the result is given ("unit
// eigenvectors") is no other quantity. A result the question writes in its formula, or
// asks for as the capability's documented questions do, is named all the same, and so is
// the result of a method the question names ("the eigenvalue" by the power method is the
// dominant one, "the solution" by the Jacobi method the converged one).
bool names_result(ReadingState& s, const Procedure& p, const AskedOutput& asked) {
  if (!asked.named_by_words) return false;
  if (asked.by_notation || documents_asked_phrase(s, p)) return true;
  // A count asked as its output's meaning says it whole ("the number of pivots").
  if (asked.key_word == "number" && count_asked(p, s.question)) return true;
  const std::span<const CapabilityEntry> caps = s.index.capabilities;
  const auto entry = std::find_if(caps.begin(), caps.end(), [&](const CapabilityEntry& e) { return e.key == p.key; });
  if (!asked.key_word.empty() && entry != caps.end() &&
      !capability_has_word(caps, static_cast<std::size_t>(entry - caps.begin()), asked.key_word))
    return false;
  const ProcedureWords& words_of_p = s.words_of(p);
  const std::vector<std::string>& name_words = words_of_p.name_words;
  const bool in_name = std::find(name_words.begin(), name_words.end(), asked.key_word) != name_words.end();
  if (asked.symbol != p.primary && !in_name) return false;
  const TargetPhrase& name = words_of_p.name_phrase;
  // A result its name gives as a measure of the asked thing ("Number of solutions of a
  // linear system" for "the solution"), its meaning silent on it, is that measure, not it,
  // unless the question asks for the measure ("the number of solutions", "how many").
  if (const OutputSpec* out = output_by_symbol(p, asked.symbol); out != nullptr && !asked.key_word.empty()) {
    const std::vector<std::string>& meaning = result_words(words_of_p, p, *out).meaning_words;
    const bool said_by_meaning = std::find(meaning.begin(), meaning.end(), asked.key_word) != meaning.end();
    const bool head = !name.phrase.empty() && normalise_word(name.phrase.back()) == asked.key_word;
    const bool in_qualifier = std::any_of(name.qualifier.begin(), name.qualifier.end(),
                                          [&](const std::string& w) { return normalise_word(w) == asked.key_word; });
    const WordSet& words = s.question_word_set();
    const bool measure_asked = words.contains("many") || (!name.phrase.empty() &&
                                                          words.contains(normalise_word(name.phrase.back())));
    if (!said_by_meaning && !head && in_qualifier && !measure_asked && thing_itself_given(s, p, asked.key_word)) {
      if (&p == &s.procedure) s.reading.counts_asked = true;
      return false;
    }
  }
  WordSet particular;
  for (std::size_t k = 0; k + 1 < name.phrase.size(); ++k)
    for (const std::string& w : hyphen_parts(name.phrase[k])) particular.insert(w);
  const WordSet& question = s.question_word_set();
  if (asked.by_keyword || names_own_method(s, p)) return true;
  const bool head = !name.phrase.empty() && normalise_word(name.phrase.back()) == asked.key_word;
  if (head && plainer_result_elsewhere(s, p, name) &&
      std::any_of(particular.begin(), particular.end(), [&](const std::string& w) {
        return is_significant_word(w) && !in_word_list(STOP_WORDS, w) && !question.contains(w);
      }))
    return false;
  const OutputSpec* out = asked.primary_of_tie ? nullptr : output_by_symbol(p, asked.symbol);
  if (out == nullptr) return true;
  const TargetPhrase& result = result_words(words_of_p, p, *out).result_phrase;
  return !plainer_result_elsewhere(s, p, result) ||
         !any_unsaid_result_word(result, question, true, [&](const std::string& w) { return particular.contains(w); });
}

// Whether the question asks a look-alike for the result it computes. A verb that names
// this capability's main result ("Orthonormalize the vectors ...") asks for that result,
// not for another that only shares its noun.
bool gives_asked_result(ReadingState& s, const Procedure& p) {
  // A count asked by what it counts ("the number of pivots") is given only as that count.
  if (count_asked(s.procedure, s.question)) return count_asked(p, s.question).has_value();
  const std::vector<std::string>& words = s.asked_phrase_words();
  const ProcedureWords& own = s.words();
  const ProcedureWords& theirs = s.words_of(p);
  if (std::any_of(words.begin(), words.end(), [&](const std::string& w) {
        return is_result_word_of(s.procedure, own, w) && !is_result_word_of(p, theirs, w);
      }))
    return false;
  const std::optional<AskedOutput> asked = read_asked_output(p, theirs, s.question);
  return asked && names_result(s, p, *asked);
}

// The token of the purpose a method is used for ("solve" of "Use the Jacobi method to solve
// ..."), past the sentences that only name values; nothing where the question states none,
// or asks for the result itself ("to find ...").
std::optional<std::size_t> purpose_at(QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  const std::size_t first = question.past_stated_sentences();
  if (first >= tokens.size() || tokens[first].word != "use") return std::nullopt;
  for (std::size_t i = first + 1; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || tokens[i].word != "to") continue;
    const Token& purpose = tokens[i + 1];
    if (purpose.kind != TokenKind::Word || in_word_list(REQUEST_WORDS, purpose.word)) return std::nullopt;
    return i + 1;
  }
  return std::nullopt;
}

// That purpose, normalised.
std::optional<std::string> used_for(QuestionFacts& question) {
  const std::span<const Token> tokens = question.tokens;
  const std::optional<std::size_t> at = purpose_at(question);
  if (!at) return std::nullopt;
  return normalise_word(without_apostrophes(tokens[*at].word));
}

// Whether the question asks to apply this capability's own method ("Use bisection on ...",
// "Apply the trapezoid rule to ..."): every word of the method is a word the capability
// has, and one of them is a distinctive word of its name or key, so that "the method"
// alone names none.
bool applies_own_method(ReadingState& s) {
  const std::vector<std::string>& method = s.question.applied_method();
  const auto entry = s.entry_position();
  if (method.empty() || !entry) return false;
  const std::span<const CapabilityEntry> caps = s.index.capabilities;
  auto has = [&](const std::string& w) { return capability_has_word(caps, *entry, w); };
  // A method used for a purpose the question states ("Use the Jacobi method to solve ...")
  // is not this capability's where another capability named for the method has the purpose
  // among its words and this one has not: the eigenvalues by Jacobi rotations solve no
  // system. A request word ("to find ...") names the result itself, and what a method is
  // applied to ("Apply Newton's method to p(x) = ...") is its value, no purpose.
  if (const std::optional<std::string> purpose = used_for(s.question); purpose && !has(*purpose)) {
    // The capabilities that have the purpose among their words are its postings.
    const std::vector<std::string>& named = s.named_method();
    const auto with_purpose = s.index.postings.find(*purpose);
    if (!named.empty() && with_purpose != s.index.postings.end())
      for (const auto& [k, weight] : with_purpose->second) {
        if (k == *entry) continue;
        const Procedure* other = find_procedure(s.model.procedures, caps[k].key);
        if (other != nullptr && is_named_method_of(s.words_of(*other), named)) return false;
      }
  }
  const ProcedureWords& words = s.words();
  WordSet own = words.significant_name_words;
  add_split_words(own, s.procedure.key, '_');
  // A capability named for what it computes owns the method it is computed by ("Use Cramer's
  // rule." of the 2 x 2 system), where no capability is named for that method.
  if (words.own_method_words.empty())
    for (const std::string& w : words.method_words)
      if (!s.index.procedure_name_words.contains(w)) own.insert(w);
  bool named = false;
  for (const std::string& word : method) {
    const std::string n = normalise_word(word);
    if (in_word_list(STOP_WORDS, n) || detail::count_scalars(n) <= 2) continue;
    const std::vector<std::string> parts = hyphen_parts(word);
    if (!has(n) && !std::all_of(parts.begin(), parts.end(), has)) return false;
    for (const std::string& w : parts) {
      const auto weight = s.index.word_weights.find(w);
      named = named || (own.contains(w) && weight != s.index.word_weights.end() &&
                        weight->second >= s.distinctive_threshold);
    }
  }
  return named;
}

// Whether a result is the value of a function of x, its meaning written as one ("p(x)").
bool is_function_value(const OutputSpec& out) {
  const std::string_view m = out.meaning;
  return m.size() == 4 && detail::is_ascii_letter(m[0]) && m.ends_with("(x)");
}

// Whether a word names the equations the reading holds, written out in the question: their
// noun, where it names what the reading holds (`equations_held`), or, wherever the reading
// holds a system written out, a word that calls them a system ("simultaneous").
bool names_held_equations(const ReadingState& s, std::string_view w, bool equations_held) {
  return (equations_held && w == SOLVE_WORD.object) || (s.equations_first && in_word_list(SYSTEM_WORDS, w));
}

// Whether the asked word is the result that solving gives ("the solution"), as the reader's
// result words pair the verb with it.
bool names_solution(const AskedOutput& asked) { return asked.key_word == SOLVE_WORD.result; }

// Whether the question asks to solve the equation the capability is named for ("Solve B x =
// c", "Find the solution of [[2, 1], [1, 3]] x = (3, 5)" of "Solve a square linear system
// Ax = b"): its request, past the sentences that name values, opens with "solve" or asks
// for the solution (`solution_asked`), and an equation of that sentence ends a side with
// the unknown x, as the name's does, or the unknowns of the system written out that the
// reading holds are asked. It asks for the main result, the unknown. A method the
// question names ("by the Jacobi method") says which capability solves it, as ever.
bool solves_named_equation(ReadingState& s, bool solution_asked) {
  const std::size_t first = s.question.past_stated_sentences();
  if (first >= s.tokens.size() || (!solution_asked && s.tokens[first].word != "solve" && !s.question.asks_for_unknown()) ||
      !s.named_method().empty())
    return false;
  const std::vector<Token>& name = s.words().name_tokens;
  bool named = false;
  for (std::size_t k = 0; k < name.size() && !named; ++k) named = ends_with_unknown(name, k);
  // The system written out that the reading holds is that equation, its unknowns asked by
  // their names ("Find x and y such that 2x + 3y = 12 and x - y = 1.").
  return named && (equation_with_unknown(s.tokens, first + 1).has_value() ||
                   (s.equations_first && s.question.asks_for_unknown()));
}

// 1. The asked output, and a word of its meaning that tells it from a plainer result. A
// primary output that stands for several outputs the asked word names equally was not
// singled out by its own words, so none of them is asked for. A request to apply the
// capability's own method, or to solve the equation it is named for, that names no result
// asks for its main result.
void check_target(ReadingState& s) {
  std::optional<AskedOutput> asked = read_asked_output(s.procedure, s.words(), s.question);
  // A request to apply the capability's own method asks for the method's result, whether
  // or not its words also name one ("Use the midpoint rule with n = 4 to approximate the
  // integral of ..."). "Solve" names the solution it asks for: no word of that result is
  // left unsaid.
  s.method_applied = applies_own_method(s);
  bool solves = false;
  if (!asked || !asked->named_by_words) {
    solves = !s.method_applied && solves_named_equation(s, false);
    if (s.method_applied || solves) {
      asked = AskedOutput{s.procedure.primary, false, "", true};
      s.method_applied = true;
    }
  } else if (!s.method_applied && asked->symbol == s.procedure.primary && names_solution(*asked) &&
             solves_named_equation(s, true)) {
    // The solution asked of the equation the capability is named for is asked as "solve"
    // asks it: the words that tell this capability from its look-alikes are that equation.
    solves = true;
    s.method_applied = true;
  }
  // The quantity asked in the very words of one of its documented questions ("the least
  // squares polynomial") is the one that question asks for.
  if (!asked) asked = documented_output(s);
  if (!asked) {
    s.doubt("the question does not name a result this capability gives");
    return;
  }
  s.reading.names_target = names_result(s, s.procedure, *asked);
  s.target_written = asked->by_notation || asked->by_symbol;
  s.target_by_symbol = asked->by_symbol;
  s.reading.target = std::move(asked->symbol);
  // A polynomial written out as a function of x ("p(x) = x^4 - 3x + 1", "f(x) = ...") names
  // the result that is the value of that function ("p(x)").
  if (const OutputSpec* out = output_by_symbol(s.procedure, s.reading.target);
      out != nullptr && s.polynomial_placed && !s.value_names.empty() && is_function_value(*out))
    s.reading.names_target = true;
  // A result the question writes in its own formula is named by it ("u · v", "A ⊗ B").
  if (s.own_formula && s.own_formula_output == *s.reading.target) {
    s.reading.names_target = true;
    return;
  }
  if (asked->primary_of_tie || solves) return;
  const OutputSpec* out = output_by_symbol(s.procedure, s.reading.target);
  if (out == nullptr) return;
  const TargetPhrase& result = result_words(s.words(), s.procedure, *out).result_phrase;
  if (!plainer_result_elsewhere(s, s.procedure, result) || asked->by_keyword || names_own_method(s, s.procedure))
    return;
  any_unsaid_result_word(result, s.question_word_set(), false, [&](const std::string& w) {
    s.doubt("the result is the '" + w + "' one, which the question does not say");
    return true;
  });
}

// Whether a result says yes or no: it is a truth value, its meaning saying when it is true
// ("true when the vectors are linearly independent"), or it names which of the cases its
// meaning lists in words holds ("unique / infinitely many / none" of a system's solutions).
bool says_yes_or_no(const OutputSpec& out) {
  if (is_truth_value(out)) return true;
  const std::string meaning = detail::lower_full(out.meaning);
  if (meaning.find('/') == std::string::npos) return false;
  bool cases = true;
  for_each_piece(meaning, '/', [&](std::string_view alternative) {
    const std::vector<Token> tokens = tokenize_question(alternative);
    cases = cases && !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [](const Token& t) {
              return t.kind == TokenKind::Word && detail::count_scalars(t.word) > 1;
            });
  });
  return cases;
}

// 1b. A question whether a value has a property asks for a yes or no, which only a result
// that says it answers: another quantity whose name shares a word with the property (the
// singular values of "singular", the unit vector of "a unit vector") answers another
// question. A truth value answers only the property it decides: the positive definiteness
// test says nothing of "positive semidefinite". The doubt names a property that no
// capability decides, so that the question is asked back with what cannot be answered.
void check_yes_or_no(ReadingState& s) {
  if (!s.question.asks_whether()) return;
  const OutputSpec* out = output_by_symbol(s.procedure, s.reading.target);
  if (out != nullptr && !says_yes_or_no(*out))
    s.doubt(std::string(kNoYesOrNo));
  const std::vector<std::string>& property = s.question.asked_property();
  if (const std::optional<std::string>& undecided = s.question.undecided_property(s.model)) return s.doubt(*undecided);
  if (!property.empty() && out != nullptr && is_truth_value(*out) && !decides_property(*out, property))
    s.doubt("the question asks whether a value is '" + join_texts(property, " ") +
            "', which this capability does not decide");
}


// Whether the reading solves the system of equations the question writes, as its request
// asks ("Solve the equations x + y - z = -8, ..."): its main result is that solution.
bool solves_written_system(ReadingState& s) {
  const std::size_t request = s.question.past_stated_sentences();
  return s.equations_first && s.reading.target == s.procedure.primary && request < s.tokens.size() &&
         s.tokens[request].word == SOLVE_WORD.word && is_result_word_of(s.procedure, s.words(), SOLVE_WORD.word);
}

// Whether the method the question names says only how the result this reading computes is
// to be had ("Solve ... by the matrix inverse method", "the interpolating polynomial ...
// using the Lagrange method"): the reading computes the quantity asked, or solves the
// system written, exactly, as its method says (`EXACT_METHOD_WORDS`), so that any method
// gives the very same result; its capability is named for what it computes, not for a
// method of its own; and no capability whose name or method holds a word of the method
// named computes that quantity, or solves a system ("the Gauss-Jacobi method" is the Jacobi
// iteration's). A result computed in floating point ("QR decomposition (Householder)") is
// its method's, and the method named stays a word the capability does not mention.
bool method_says_only_how(ReadingState& s) {
  const std::vector<std::string>& method = s.named_method();
  if (method.empty() || !s.words().own_method_words.empty()) return false;
  // A reading that names no result of its own may still solve the system written: the
  // solution is then what a capability holding the method would have to give.
  const bool solves = !s.reading.names_target && solves_written_system(s);
  if (!s.reading.names_target && !solves) return false;
  const std::vector<std::string>& how = s.words().method_words;
  if (std::none_of(how.begin(), how.end(), [](const std::string& w) { return in_word_list(EXACT_METHOD_WORDS, w); }))
    return false;
  const auto holds_method_word = [&](const Procedure& p) {
    const ProcedureWords& words = s.words_of(p);
    const std::vector<std::string>& name_words = words.name_words;
    const std::vector<std::string>& its_method = words.method_words;
    return std::any_of(method.begin(), method.end(), [&](const std::string& w) {
      return std::find(name_words.begin(), name_words.end(), w) != name_words.end() ||
             std::find(its_method.begin(), its_method.end(), w) != its_method.end();
    });
  };
  return std::none_of(s.model.procedures.begin(), s.model.procedures.end(), [&](const Procedure& p) {
    return &p != &s.procedure && holds_method_word(p) &&
           (solves ? is_result_word_of(p, s.words_of(p), SOLVE_WORD.word) : gives_asked_result(s, p));
  });
}

// 2. Abbreviations anywhere, and distinctive words, arithmetic words and operators of the
// request sentence, that the capability does not mention, unless they name a method that
// says only how its result is had ("via LU decomposition" for an exact determinant).
void check_unmentioned_words(ReadingState& s, bool equations_held) {
  const auto entry = s.entry_position();
  if (!entry) return;
  const std::span<const CapabilityEntry> caps = s.index.capabilities;
  auto mentions = [&](std::string_view w) {
    return capability_has_word(caps, *entry, w) || names_held_equations(s, w, equations_held);
  };
  auto doubt = [&](std::string_view w) {
    s.doubt("the question asks about '" + std::string(w) + "', which this capability does not mention");
  };
  std::optional<bool> how_only;  // method_says_only_how, asked once a method's word is met
  const auto says_how = [&](const std::string& p) {
    const std::vector<std::string>& method = s.named_method();
    if (std::find(method.begin(), method.end(), p) == method.end()) return false;
    if (!how_only) how_only = method_says_only_how(s);
    return *how_only;
  };
  for (std::size_t i = 0; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    // A name read with its value ("M1" of "A = M1") is the value's.
    if (!is_abbreviation(t, true) || s.in_own_formula(i) || s.used_tokens[i]) continue;
    const std::string w = normalise_word(t.word);
    if (s.index.word_weights.contains(w) && !mentions(w) && !says_how(w)) {
      s.reading.unmentioned_abbreviation = w;
      return doubt(w);
    }
  }
  const auto [start, end] = s.question.request_span();
  const std::optional<std::size_t> purpose = purpose_at(s.question);
  for (std::size_t i = start; i < end && i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    if (s.in_own_formula(i) || refers_by_place(s.tokens, i)) continue;
    // The noun of a reference ("in problem 7") says where the question is from, not what it asks.
    if (i + 1 < s.tokens.size() && labels_a_reference(s.tokens, i + 1)) continue;
    // The verb of a request to apply a method is the request itself ("Apply ..."), and so is
    // the verb of its purpose where the method is this capability's own ("Use bisection to
    // approximate ...").
    if (i == 0 && t.kind == TokenKind::Word && in_word_list(METHOD_REQUEST_WORDS, t.word)) continue;
    if (s.method_applied && purpose == i) continue;
    // The "whether" of a yes-or-no question asks for the answer, no word of a capability.
    if (t.kind == TokenKind::Word && in_word_list(WHETHER_WORDS, t.word) && s.question.asks_whether()) continue;
    // An operator or a word inside a value read ("+" of the polynomial "x^2 + 1", the
    // "interval" of "on the interval [0, 1]") is the value's.
    if (s.used_tokens[i]) continue;
    if (in_punctuation_set(t, OPERATOR_CHARACTERS)) return doubt(t.written.empty() ? t.text : t.written);
    if (t.kind != TokenKind::Word) continue;
    const bool abbreviation = is_abbreviation(t, false);
    std::optional<std::string> found;
    for_each_piece(t.word, '-', [&](std::string_view piece) {
      if (found) return;
      std::string p = normalise_word(without_apostrophes(piece));
      // A noun that only introduces the values given ("the data x = ...", "the following set
      // of vectors") says nothing of what is computed from them.
      if (in_word_list(STOP_WORDS, p) || detail::count_scalars(p) < 2 || mentions(p) || says_how(p) ||
          in_word_list(LIST_NOUNS, p))
        return;
      auto weight = s.index.word_weights.find(p);
      if (abbreviation || in_word_list(ARITHMETIC_WORDS, p) ||
          (weight != s.index.word_weights.end() && weight->second >= s.distinctive_threshold))
        found = std::move(p);
    });
    if (found) return doubt(*found);
  }
}

// The input of a look-alike that stands for one of this procedure's inputs: the one of the
// same name and type, or else the one of the same type at the same place among its inputs
// of that type.
const InputSpec* counterpart(const Procedure& own, const InputSpec& input, const Procedure& twin) {
  for (const InputSpec& in : twin.inputs)
    if (in.symbol == input.symbol && in.type == input.type) return &in;
  std::size_t place = 0;
  for (const InputSpec& in : own.inputs) {
    if (&in == &input) break;
    if (in.type == input.type) ++place;
  }
  for (const InputSpec& in : twin.inputs)
    if (in.type == input.type && place-- == 0) return &in;
  return nullptr;
}

// Whether a look-alike refuses a value this reading placed by what it declares of the
// shape of its input (a 2 x 2 capability, a 3 x 3 matrix): the value tells the two apart,
// whatever the words say.
// The look-alike's capability: the one at the place the index found it, else the one of its
// key; nothing where the model has none.
const Procedure* look_alike_procedure(const Model& model, const LookAlike& look_alike) {
  const std::vector<Procedure>& all = model.procedures;
  return look_alike.place < all.size() && all[look_alike.place].key == look_alike.key
             ? &all[look_alike.place]
             : find_procedure(all, look_alike.key);
}

bool refuses_placed_values(ReadingState& s, const Procedure& twin) {
  for (const InputSpec& in : s.procedure.inputs) {
    const auto it = s.placed_values.find(in.symbol);
    if (it == s.placed_values.end() || it->second.kind() != InputValue::Kind::Json) continue;
    const InputSpec* theirs = counterpart(s.procedure, in, twin);
    if (theirs != nullptr && shape_refuses(twin, *theirs, it->second.as_json(), &s.words_of(twin))) return true;
  }
  return false;
}

// Whether the reading holds the equations the question writes out and their noun
// (`SOLVE_WORD.object`) names what it holds, no word the capability lacks: a method it is
// named for is applied to them ("Solve the equations 2x + y = 5, ... by the Gauss-Seidel
// method"), or every look-alike whose name says "equations" refuses them by its declared
// size ("Solve the system of equations" over four equations, which are no "Three linear
// equations in three unknowns").
bool holds_written_equations(ReadingState& s) {
  if (!s.equations_first) return false;
  if (is_named_method_of(s.words(), s.named_method())) return true;
  return std::none_of(s.look_alikes().begin(), s.look_alikes().end(), [&](const LookAlike& look_alike) {
    const Procedure* twin = look_alike_procedure(s.model, look_alike);
    if (twin == nullptr) return false;
    const std::vector<std::string>& name = s.words_of(*twin).name_words;
    return std::find(name.begin(), name.end(), SOLVE_WORD.object) != name.end() && !refuses_placed_values(s, *twin);
  });
}

// Whether the question says a word of the look-alike's name that is no word of this
// capability's name (`mine`, its significant words) nor of the result this reading names
// ("positive" and "definite" of positive_definite, also words of "Square root of a
// positive definite matrix").
bool says_own_word(ReadingState& s, const Procedure& twin, const WordSet& mine) {
  const WordSet& question = s.question_word_set();
  // The words of the result: of its meaning, and its symbol whole and in "_" parts.
  const OutputSpec* out = output_by_symbol(s.procedure, s.reading.target);
  const WordSet* result = out == nullptr ? nullptr : &result_words(s.words(), s.procedure, *out).words;
  auto own = [&](const std::string& w) {
    return !mine.contains(w) && (result == nullptr || !result->contains(w)) && question.contains(w);
  };
  const WordSet& theirs = s.words_of(twin).significant_name_words;
  return std::any_of(theirs.begin(), theirs.end(), own);
}

// Whether the question says the word, or the adjective of a noun in "-ence" or "-ance"
// ("independent" for "independence").
bool says_word_or_its_adjective(const WordSet& question, std::string_view w) {
  if (question.contains(std::string(w))) return true;
  for (const auto& [noun, adjective] : {std::pair<std::string_view, std::string_view>{"ence", "ent"}, {"ance", "ant"}})
    if (w.size() > noun.size() && w.ends_with(noun) &&
        question.contains(std::string(w.substr(0, w.size() - noun.size())) + std::string(adjective)))
      return true;
  return false;
}

// 3. A capability with the same inputs whose name lacks a word of this one's name, when the
// question says none of those words and the look-alike takes the values it states. The
// look-alikes and the words of this name theirs lack are the index's (`find_look_alikes`).
void check_twins(ReadingState& s) {
  const WordSet& mine = s.words().significant_name_words;
  const std::vector<LookAlike>& look_alikes = s.look_alikes();
  // Whether the question names this capability's own method, asked of every look-alike.
  const bool own_method = !look_alikes.empty() && names_own_method(s, s.procedure);
  for (const LookAlike& look_alike : look_alikes) {
    const Procedure* twin = look_alike_procedure(s.model, look_alike);
    if (twin == nullptr) continue;
    const std::vector<std::string>& apart = look_alike.apart;
    const WordSet& question = s.question_word_set();
    // A method noun ("method", "iteration") tells this capability apart only as the noun of
    // a method of its own ("the QR algorithm"): of another ("matrix methods") it says nothing.
    const bool said = !question.empty() && std::any_of(apart.begin(), apart.end(), [&](const std::string& w) {
      return says_word_or_its_adjective(question, w) && (own_method || !in_word_list(METHOD_NOUNS, w));
    });
    // Where the question's words name this capability's result, a look-alike that does not
    // compute it ("the dominant eigenvalue" when the eigenvalues are asked) is told apart
    // by those words already, unless the question says a word of the look-alike's own name
    // that this one lacks ("the power method"); where it writes the result's own formula
    // ("u - v"), a look-alike whose formula it does not write is told apart by it.
    if (s.own_formula && !match_notation(*twin, s.tokens, s.question.request_atoms())) continue;
    // A polynomial the question writes out tells a capability of polynomials from a
    // look-alike that takes none, and a method it names tells the capability of that method
    // from one of another ("Solve ... using Cramer's rule").
    if (s.polynomial_placed && !takes_polynomial(*twin, s.words_of(*twin))) continue;
    if (own_method && !names_own_method(s, *twin)) continue;
    if (!said && !refuses_placed_values(s, *twin) &&
        (!s.reading.names_target || says_own_word(s, *twin, mine) || gives_asked_result(s, *twin))) {
      // The user is told the word that names this capability, in the question's own terms:
      // the look-alike's name would send a student to a capability the question never asked.
      s.doubt("the question does not say '" + apart[0] + "', which names this capability");
      return;
    }
  }
}

}  // namespace

std::vector<LookAlike> find_look_alikes(const Model& model, const ReaderIndex& index, const Procedure& procedure,
                                        const std::function<const ProcedureWords&(const Procedure&)>& words_of) {
  std::vector<const std::string*> keys;
  auto collect = [&](const InputSignature& sig) {
    auto it = index.signatures.find(sig);
    if (it == index.signatures.end()) return;
    for (const std::string& k : it->second)
      if (std::none_of(keys.begin(), keys.end(), [&](const std::string* x) { return *x == k; })) keys.push_back(&k);
  };
  collect(input_signature(procedure.inputs, true));
  InputSignature all = input_signature(procedure.inputs, false);
  all.emplace_back("*", "all");
  collect(all);
  std::vector<LookAlike> out;
  if (keys.size() < 2) return out;
  const WordSet& mine = words_of(procedure).significant_name_words;
  std::size_t examined = 0;
  std::vector<const std::string*> apart;
  for (const std::string* key : keys) {
    if (*key == procedure.key) continue;
    if (examined++ == kMaxTwins) break;
    const Procedure* twin = find_procedure(model.procedures, *key);
    if (twin == nullptr) continue;
    const WordSet& theirs = words_of(*twin).significant_name_words;
    apart.clear();
    for (const std::string& w : mine)
      if (theirs.empty() || !theirs.contains(w)) apart.push_back(&w);
    if (apart.empty()) continue;
    sort_string_refs(apart);
    LookAlike& look_alike = out.emplace_back();
    look_alike.key = *key;
    look_alike.place = static_cast<std::size_t>(twin - model.procedures.data());
    for (const std::string* w : apart) look_alike.apart.push_back(*w);
  }
  return out;
}

namespace {

template <typename IsCapabilityWord>
bool known_piece(std::string_view piece, IsCapabilityWord is_capability_word) {
  const std::string n = normalise_word(piece);
  return detail::count_scalars(n) <= 2 || skipped_word(n) || is_capability_word(n);
}

// The content words of the capability's name, keywords and input and output meanings.
// The index made them once, field by field, when it was built from this very procedure;
// for a procedure it does not hold, they are made here.
class CapabilityTexts {
 public:
  explicit CapabilityTexts(ReadingState& s) : procedure_(s.procedure), words_(s.words()) {
    const auto position = s.entry_position();
    if (position) {
      const CapabilityEntry& e = s.index.capabilities[*position];
      if (e.kind == "procedure" && e.fields.size() == kProcedureFields && e.name == s.procedure.name) {
        name_ = &e.fields[kNameField].words;
        keywords_ = &e.fields[kKeywordField].words;
        meanings_ = &e.fields[kMeaningField].words;
        return;
      }
    }
    add_all(own_name_, s.procedure.name);
    for (const std::string& k : s.procedure.keywords) add_all(own_keywords_, k);
    for (const InputSpec& in : s.procedure.inputs) add_all(own_meanings_, in.meaning);
    for (const OutputSpec& out : s.procedure.outputs) add_all(own_meanings_, out.meaning);
  }

  CapabilityTexts(const CapabilityTexts&) = delete;  // the pointers may point into itself
  CapabilityTexts& operator=(const CapabilityTexts&) = delete;

  // A word of its name or keywords, or one that names its main result otherwise ("invert").
  bool name_or_keyword(const std::string& w) const {
    return name_->contains(w) || keywords_->contains(w) || is_result_word_of(procedure_, words_, w);
  }
  bool meaning(const std::string& w) const { return meanings_->contains(w); }

 private:
  // A procedure's index fields: name, key, keywords, topic, meanings, questions, method.
  static constexpr std::size_t kProcedureFields = 7;
  static constexpr std::size_t kNameField = 0;
  static constexpr std::size_t kKeywordField = 2;
  static constexpr std::size_t kMeaningField = 4;
  const Procedure& procedure_;
  const ProcedureWords& words_;
  WordSet own_name_, own_keywords_, own_meanings_;
  const WordSet* name_ = &own_name_;
  const WordSet* keywords_ = &own_keywords_;
  const WordSet* meanings_ = &own_meanings_;
};

// 4. The asked phrase and its qualifier, and a doubt when the question names no quantity.
// A name the question gives a value ("the eigenvalues of M = [[...]]", the "f" of "f(x) =
// x^2 + 1") stands for that value, and so do a name it speaks of as a value and gives none
// ("the product of C and A") and a word that refers to a value by its place ("the
// latter"): it is no word of the asked quantity nor of its qualifier.
TargetPhrase read_asked_phrase(ReadingState& s) {
  TargetPhrase asked;
  // The unknown asked of an equation is asked as its solution, whatever letter writes it.
  if (s.question.asks_for_unknown()) {
    asked.phrase = s.question.target_phrase();
  } else if (!s.question.target_phrase().empty()) {
    const auto [start, end] = s.question.request_span();
    const bool request = start < s.tokens.size() && s.tokens[start].kind == TokenKind::Word &&
                         in_word_list(REQUEST_WORDS, s.tokens[start].word);
    const std::size_t from = request ? start + 1 : start;
    const std::size_t to = s.equations_first && *s.equations_first > from ? std::min(end, *s.equations_first) : end;
    asked = read_target_phrase(s.tokens, from, to);
    if (asked.ends_with_name) asked.phrase.pop_back();
    // A request verb that names its result ("Integrate x^3 + x ...") asks for that result;
    // what follows is what it acts on, the function written in x, no word of the quantity.
    if (!asked.phrase.empty() && start < s.tokens.size() && s.tokens[start].kind == TokenKind::Word &&
        normalise_word(s.tokens[start].word) == "integrate" && normalise_word(asked.phrase.front()) == "integrate") {
      asked.phrase.resize(1);
      asked.qualifier.clear();
    }
  }
  // A quantity written in its formula ("Compute A^n") needs no words besides; a question
  // whether a value has a property ("Is [[2, 1], [1, 2]] positive definite?") asks for the
  // result its words name, and a request to apply the capability's own method ("Use
  // bisection on ...") for the method's result.
  if (asked.phrase.empty() && !s.target_written && !(s.question.asks_whether() && s.reading.names_target) &&
      !s.method_applied)
    s.doubt("the question does not say which quantity it asks for");
  // The side of an equation that writes its unknown against what multiplies it ("Ax" of
  // "Solve Ax = b", the x of "the system A x = b") is the equation's, no word of the asked
  // quantity; nor are the names of the values this reading placed.
  WordSet names = s.question.value_words();
  names.insert(s.value_names.begin(), s.value_names.end());
  // A word that writes an operator between two of the values or their names ("w x u") is
  // the formula's, no word of the asked quantity.
  const auto operand = [&](const Token& t) {
    return t.kind == TokenKind::Group || t.kind == TokenKind::Number || names.contains(without_apostrophes(t.word));
  };
  for (const std::size_t i : s.question.operator_words())
    if (operand(s.tokens[i - 1]) && operand(s.tokens[i + 1])) names.insert(s.tokens[i].word);
  std::erase_if(asked.phrase, [&](const std::string& w) { return names.contains(w); });
  // A word followed by a number this reading placed ("of degree 2") says which value that
  // number is, not which quantity is asked.
  const auto [request, request_end] = s.question.request_span();
  WordSet said_of_values;
  for (std::size_t i = request; i + 1 < request_end && i + 1 < s.tokens.size(); ++i)
    if (s.tokens[i].kind == TokenKind::Word && s.tokens[i + 1].kind == TokenKind::Number && s.used_tokens[i + 1])
      said_of_values.insert(s.tokens[i].word);
  std::erase_if(asked.qualifier,
                [&](const std::string& w) { return names.contains(w) || said_of_values.contains(w); });
  return asked;
}

WordSet asked_word_set(const TargetPhrase& asked) {
  WordSet words;
  for (const std::string& w : asked.phrase) add_content_word(words, w);
  for (const std::string& w : asked.qualifier) add_content_word(words, w);
  return words;
}

// A capability that lacks a word of the quantity asked or of what it is asked of ("the
// eigenvalues of the symmetric matrix" of the 2 x 2 eigenvalues) computes something else,
// unless it is documented asking for that very quantity.
void narrow_named_target(ReadingState& s, const WordSet& asked_words, bool documented) {
  const auto entry = s.entry_position();
  if (!entry || !s.reading.names_target || documented || s.target_by_symbol) return;
  s.reading.names_target = std::all_of(asked_words.begin(), asked_words.end(), [&](const std::string& w) {
    return detail::count_scalars(w) <= 2 || capability_has_word(s.index.capabilities, *entry, w);
  });
}

// 5. The reading's own score, and an asked quantity that is one of the inputs.
void score_fit(ReadingState& s, const WordSet& asked_words, bool documented) {
  if (!s.reading.target) return;
  const Procedure& p = s.procedure;
  const ProcedureWords& words = s.words();
  WordSet target_words;
  if (const OutputSpec* target = output_by_symbol(p, s.reading.target)) {
    for (const std::string& w : result_words(words, p, *target).meaning_words) target_words.insert(w);
    target_words.insert(normalise_word(result_words(words, p, *target).symbol_lower));
  }
  // The verb that makes the main result names it ("Project v onto u" asks for the
  // projection), though an input's meaning says it too ("vector to project").
  if (*s.reading.target == p.primary)
    for (const ResultWord& r : RESULT_WORDS)
      if (is_result_word_of(p, words, r.word)) target_words.insert(std::string(r.word));
  const std::size_t shared = count_shared_words(asked_words, target_words);
  s.reading.fit = static_cast<float>(shared) + (*s.reading.target == p.primary ? 1.5f : 0.0f);
  // A result asked by its symbol, or in the words its documented questions ask it by, is
  // that result, whatever words describe it.
  if (s.target_by_symbol || documented) return;
  for (std::size_t k = 0; k < p.inputs.size(); ++k)
    if (count_shared_words(words.input_words[k], asked_words) > shared) {
      s.doubt("the asked quantity is the input " + p.inputs[k].symbol);
      return;
    }
}

// 6. Asked words this capability does not have: the topic's, the target's, its name's and
// its keywords'.
void check_asked_words(ReadingState& s, const CapabilityTexts& texts, std::span<const std::string> phrase,
                       bool documented, bool equations_held) {
  // The letters before a formula ("Compute A^n") are the formula's, not asked words.
  if (s.target_written) return;
  // The topic's and the target's words (of its meaning, and its symbol whole and in "_"
  // parts); the rest through `texts`.
  const ProcedureWords& words = s.words();
  const std::vector<std::string>& topic = words.topic_words;
  const OutputSpec* target = output_by_symbol(s.procedure, s.reading.target);
  const WordSet* target_words = target == nullptr ? nullptr : &result_words(words, s.procedure, *target).words;
  auto is_capability_word = [&](const std::string& w) {
    return std::find(topic.begin(), topic.end(), w) != topic.end() ||
           (target_words != nullptr && target_words->contains(w)) || texts.name_or_keyword(w) ||
           names_held_equations(s, w, equations_held);
  };
  for (const std::string& word : phrase) {
    const std::string n = normalise_word(word);
    if (skipped_word(n)) continue;
    if (detail::count_scalars(n) < 3) {
      s.doubt("the asked quantity is written as the symbol '" + n + "'");
      return;
    }
    if (is_capability_word(n)) continue;
    if (word.find('-') != std::string::npos) {
      bool known = true;
      for_each_piece(word, '-', [&](std::string_view piece) { known = known && known_piece(piece, is_capability_word); });
      if (known) continue;
    }
    s.doubt("the asked '" + n + "' is not a word of this capability");
    if (!documented) s.reading.names_target = false;
    return;
  }
}

// 7. Qualifier words that no result, input or name of the capability holds.
void check_qualifier(ReadingState& s, const CapabilityTexts& texts, const TargetPhrase& asked, bool equations_held) {
  if (asked.qualifier.empty()) return;
  WordSet output_symbols;
  for (const ResultWords& out : s.words().outputs) output_symbols.insert(normalise_word(out.symbol_lower));
  auto is_result_word = [&](const std::string& w) {
    return texts.name_or_keyword(w) || texts.meaning(w) || output_symbols.contains(w) ||
           names_held_equations(s, w, equations_held);
  };
  // The word before a closing "by" says how the thing is made ("the parallelogram formed
  // by", "the plane spanned by"), not which result is asked.
  const std::size_t named = asked.qualifier.size() - (asked.qualifier_ends_at_by ? 1 : 0);
  // The unknowns of the system the reading holds, listed ("Solve for w, x, y, z: ...", "Solve
  // for P, Q, R: ..."), ask for its solution; a Greek letter is compared by its name ("Solve
  // for θ and λ: ...").
  const std::vector<std::string>& unknowns = s.reading.unknowns;
  const auto unknown = [&](const std::string& piece) {
    return std::any_of(unknowns.begin(), unknowns.end(), [&](const std::string& u) {
      return detail::lower_full(u) == piece || normalise_word(u) == piece;
    });
  };
  for (const std::string& word : std::span(asked.qualifier).first(named))
    for (const std::string& piece : hyphen_parts(word)) {
      if (skipped_word(piece) || is_result_word(piece) || unknown(piece)) continue;
      s.doubt("the question asks about a result of '" + piece + "', which this capability does not name");
      return;
    }
}

}  // namespace

void check_reading(ReadingState& s) {
  check_target(s);
  check_yes_or_no(s);
  const bool equations_held = holds_written_equations(s);
  check_unmentioned_words(s, equations_held);
  check_twins(s);
  const TargetPhrase asked = read_asked_phrase(s);
  const WordSet asked_words = asked_word_set(asked);
  const bool documented = documents_asked_phrase(s, s.procedure);
  narrow_named_target(s, asked_words, documented);
  score_fit(s, asked_words, documented);
  const CapabilityTexts texts(s);
  check_asked_words(s, texts, asked.phrase, documented, equations_held);
  check_qualifier(s, texts, asked, equations_held);
}

}  // namespace ov::reader_detail
