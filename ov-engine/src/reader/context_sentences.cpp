// The words a question says around its request rather than ask: sentences in words alone
// that request nothing beside one that requests, lecture notes that name a method among them
// ("Recall the LU factorization. Find det A for A = ..."); the parts of a homework sheet in
// words alone beside a part that asks of values ("(a) Explain what a pivot is. (b) Solve the
// system ..."); and a clause that says the unknowns of the system written are real numbers,
// as every solver takes them. What such words name, a method too, is no request: the asked
// quantity's capability answers, and a method named where it is asked for still chooses it
// ("Use the LU factorization to find det A", "Solve ... by the Jacobi method").
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask_steps.hpp"
#include "linear_equations.hpp"
#include "naming.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {
namespace {

// Whether the token at `k` writes a value: a number that labels no reference ("from lecture
// 7" labels one), a list, or a mark that neither words nor a formula of names ("A = LU") are
// written with; a minus standing apart ("u - v") is an operation on values, where a hyphen
// joins words or the ends of a range ("Exercises 3-6").
bool writes_value(std::span<const Token> t, std::size_t k) {
  const Token& w = t[k];
  switch (w.kind) {
    case TokenKind::Word:
      return false;
    case TokenKind::Number:
      return !labels_a_reference(t, k);
    case TokenKind::Punct:
      if (w.text == "-") return w.spaced;
      return w.text != "," && w.text != ":" && w.text != "(" && w.text != ")" && w.text != "'" && w.text != "\"" &&
             w.text != "=";
    default:
      return true;
  }
}

// Whether the word at `k` speaks of a value by its name: "A" of "Is A invertible?", never the
// article of "what a pivot is".
bool names_value(std::span<const Token> t, std::size_t k) {
  return t[k].kind == TokenKind::Word && is_symbol_shaped(t[k].text) && t[k].text != "I" && mentions_name(t, k);
}

// Whether the tokens [from, to) are words alone: no value written, none spoken of by name.
bool of_words_alone(std::span<const Token> t, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k)
    if (writes_value(t, k) || names_value(t, k)) return false;
  return from < to;
}

// Whether the question outside the sentence [from, to) speaks of the name without ever
// giving it a value: the sentence says what the name is ("B is the inverse of A. Find B
// ..."), where a name given a value elsewhere is only spoken of in general ("the LU
// factorization writes A as the product of L and U").
bool described_here(std::span<const Token> t, std::size_t from, std::size_t to, std::string_view name) {
  bool spoken_of = false;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (k >= from && k < to) continue;
    if (t[k].kind != TokenKind::Word || t[k].text != name) continue;
    if (naming_at(t, k)) return false;
    spoken_of = true;
  }
  return spoken_of;
}

// Whether the word asks for something to be done or told: a request word, a method applied
// or its steps counted out, or a result's own verb ("solve", "invert", "normalize").
bool asks_by_word(const Token& t) {
  if (t.kind != TokenKind::Word) return false;
  return in_word_list(REQUEST_WORDS, t.word) || in_word_list(METHOD_REQUEST_WORDS, t.word) ||
         in_word_list(STEP_REQUEST_WORDS, t.word) ||
         std::any_of(RESULT_WORDS.begin(), RESULT_WORDS.end(), [&](const ResultWord& r) { return r.word == t.word; });
}

// Whether the sentence [from, to) says something in words alone and requests nothing: no
// value written, no name it says what is, no request, and no opening of a condition or a
// naming ("Suppose ...", "Consider ...", "Let ..."). A heading that is a method's name and
// nothing more ("Jacobi method.", "Cramer's rule."), every word of it one of a capability's
// name or method or a method's noun, names the method the request that follows uses, and is
// no such sentence.
bool says_in_passing(const ReaderIndex& index, std::span<const Token> t, std::size_t from, std::size_t to) {
  if (sentence_requests(t, from, to) || in_word_list(VALUE_NAMING_OPENERS, t[from].word)) return false;
  for (std::size_t k = from; k < to; ++k)
    if (writes_value(t, k) || (names_value(t, k) && described_here(t, from, to, t[k].text))) return false;
  const auto of_a_method = [&](const Token& w) {
    if (w.kind != TokenKind::Word || is_article(w)) return true;
    const std::string n = normalise_word(without_apostrophes(w.word));
    return index.procedure_name_words.contains(n) || in_word_list(METHOD_NOUNS, n) ||
           std::any_of(index.procedure_words.begin(), index.procedure_words.end(), [&](const ProcedureWords& p) {
             return std::find(p.method_words.begin(), p.method_words.end(), n) != p.method_words.end();
           });
  };
  return !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to),
                      of_a_method);
}

// Whether the sentence [from, to) refers back to what another names ("The eigenvalues are
// real. Find them ...", "Recall the Jacobi method. Use it to ...", "Find the eigenvalues of
// A = .... Then diagonalize it."): what it says goes on from there.
bool refers_back(std::span<const Token> t, std::size_t from, std::size_t to) {
  constexpr std::array<std::string_view, 3> kPronouns = {"it", "them", "they"};
  return std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(to),
                     [&](const Token& w) { return w.kind == TokenKind::Word && in_word_list(kPronouns, w.word); });
}

// The words that call the unknowns real numbers ("where x and y are real numbers"): what
// every solver of a system takes them to be.
constexpr std::array<std::string_view, 5> REAL_NUMBER_WORDS = {"real", "reals", "number", "scalar", "unknown"};

// The clause [from, to) of the sentence after the system written, opened by "where" (",
// where x and y are real numbers"), that says no more than that some of its unknowns are
// real numbers; its start, or nothing.
std::optional<std::size_t> clause_on_real_unknowns(std::span<const Token> t, const EquationSystem& system,
                                                   std::size_t to) {
  std::size_t from = system.last + 1;
  while (from < to && !is_word(t[from], "where")) ++from;
  if (from == to) return std::nullopt;
  bool unknown = false;
  bool real = false;
  for (std::size_t k = from + 1; k < to; ++k) {
    const Token& w = t[k];
    if (w.kind == TokenKind::Punct && w.text == ",") continue;
    if (w.kind != TokenKind::Word) return std::nullopt;
    if (std::find(system.unknowns.begin(), system.unknowns.end(), w.text) != system.unknowns.end()) {
      unknown = true;
      continue;
    }
    const std::string n = normalise_word(w.word);
    if (in_word_list(REAL_NUMBER_WORDS, n)) real = real || n == "real" || n == "reals";
    else if (!in_word_list(STOP_WORDS, n)) return std::nullopt;
  }
  if (!unknown || !real) return std::nullopt;
  return from > system.last + 1 && t[from - 1].text == "," ? from - 1 : from;
}

// The question without the token ranges [first, second) of `cuts`, in order and perhaps
// adjacent: the word after each run of them takes the place of the run's first token, which
// opens a line or the question as it did.
std::vector<Token> without_ranges(std::span<const Token> t, std::span<const std::pair<std::size_t, std::size_t>> cuts) {
  std::vector<Token> out;
  out.reserve(t.size());
  std::size_t k = 0;  // the tokens before it are in `out` or cut
  for (std::size_t c = 0; c < cuts.size();) {
    const std::size_t first = cuts[c].first;
    std::size_t past = cuts[c].second;
    for (++c; c < cuts.size() && cuts[c].first <= past; ++c) past = std::max(past, cuts[c].second);
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.begin() + static_cast<std::ptrdiff_t>(first));
    k = past;
    if (k == t.size()) continue;
    Token next = t[k++];
    if (next.kind == TokenKind::Word) next.spaced = t[first].spaced;
    next.opens_line = next.opens_line || t[first].opens_line;
    out.push_back(std::move(next));
  }
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.end());
  return out;
}

}  // namespace

bool sentence_requests(std::span<const Token> t, std::size_t from, std::size_t to) {
  constexpr std::array<std::string_view, 3> kQuestionWords = {"how", "what", "which"};
  if (to < t.size() && t[to].text == "?") return true;
  for (std::size_t k = from; k < to; ++k)
    if (asks_by_word(t[k]) && !(k > from && (is_word(t[k - 1], "to") || in_word_list(kQuestionWords, t[k].word))))
      return true;
  return false;
}

std::optional<std::vector<Token>> without_parts_of_words_alone(std::span<const Token> t,
                                                               std::span<const std::size_t> part_starts) {
  if (part_starts.size() < 2) return std::nullopt;
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  bool of_values = false;
  for (std::size_t p = 0; p < part_starts.size(); ++p) {
    const std::size_t from = part_starts[p];
    const std::size_t to = p + 1 < part_starts.size() ? part_starts[p + 1] : t.size();
    // Its closing marks are words' marks too ("Explain what a pivot is.").
    std::size_t words_end = to;
    while (words_end > from && in_punctuation_set(t[words_end - 1], END_PUNCTUATION)) --words_end;
    if (words_end == from) continue;
    if (of_words_alone(t, from, words_end)) cuts.emplace_back(from, to);
    else of_values = true;
  }
  if (cuts.empty() || !of_values) return std::nullopt;
  return without_ranges(t, cuts);
}

std::optional<WordsInPassing> without_words_in_passing(const ReaderIndex& index, std::span<const Token> t) {
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  bool request = false;
  bool names_method = false;
  std::optional<std::optional<EquationSystem>> system;  // read where a clause may speak of it
  for (std::size_t from = 0; from < t.size();) {
    // A ";" goes on with the sentence it stands in ("Calculate (a) u + v; (b) 3u").
    std::size_t end = sentence_end_from(t, from);
    while (end < t.size() && t[end].text == ";") end = sentence_end_from(t, end + 1);
    const std::size_t next = end < t.size() ? end + 1 : end;
    if (end > from && says_in_passing(index, t, from, end) && !refers_back(t, from, end)) {
      cuts.emplace_back(from, next);
      names_method = names_method || !named_method_words(t.subspan(from, end - from)).empty();
    } else if (end > from && sentence_requests(t, from, end)) {
      if (!cuts.empty() && refers_back(t, from, end)) return std::nullopt;
      request = true;
      if (std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Token& w) { return is_word(w, "where"); })) {
        if (!system) system = read_equation_system(t);
        if (*system && (*system)->last >= from && (*system)->last < end)
          if (const std::optional<std::size_t> clause = clause_on_real_unknowns(t, **system, end))
            cuts.emplace_back(*clause, end);
      }
    }
    from = next;
  }
  if (cuts.empty() || !request) return std::nullopt;
  WordsInPassing passing{without_ranges(t, cuts), false};
  // A method the request names itself is the one it asks for.
  passing.names_method = names_method && named_method_words(passing.requested).empty();
  return passing;
}

}  // namespace ov::reader_detail
