// Which output a question asks for. The request sentence runs from the last request word
// ("find", "what", ...) to the sentence's end; the phrase after the request word names the
// asked quantity, and its last word longer than one character (the head noun, "norm" of
// "Frobenius norm") selects the outputs whose words hold it. The other asked words break
// ties, then the rest of the request sentence ("the angle ... in radians"). An even tie
// that holds the primary output still names a result of this capability ("the angle" of
// both angle outputs): the primary answers it. Any other even tie names no output rather
// than guessing.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "notation.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using reader_detail::add_symbol_parts;
using reader_detail::for_each_hyphen_piece;
using reader_detail::for_each_piece;
using reader_detail::without_apostrophes;

bool is_request_word(const Token& t) {
  return t.kind == TokenKind::Word && in_word_list(REQUEST_WORDS, t.word);
}

// One output's words for one call: its meaning words and its symbol, whole and in "_"
// parts, all normalised; and the head word of its meaning. The meaning is tokenized once.
struct OutputWords {
  WordSet words;
  std::optional<std::string> head;  // normalised; nothing when the meaning has no phrase
};

OutputWords output_words(const OutputSpec& out) {
  OutputWords o;
  const std::vector<Token> meaning = tokenize_question(out.meaning);
  for (std::string& w : content_words(meaning)) o.words.insert(std::move(w));
  const std::string symbol = detail::lower_full(out.symbol);
  add_symbol_parts(o.words, symbol);
  o.words.insert(normalise_word(symbol));
  TargetPhrase p = read_target_phrase(meaning, 0, meaning.size());
  if (!p.phrase.empty()) o.head = normalise_word(p.phrase.back());
  return o;
}

bool symbol_part_is(std::string_view symbol_lower, std::string_view word) {
  bool found = false;
  for_each_piece(symbol_lower, '_', [&](std::string_view piece) {
    found = found || (!piece.empty() && normalise_word(piece) == word);
  });
  return found;
}

// The last phrase word of a text read as an asked phrase from its start ("Frobenius norm"
// gives "norm"), or nothing when the text has no phrase.
std::optional<std::string> head_word(std::string_view text) {
  const std::vector<Token> tokens = tokenize_question(text);
  TargetPhrase p = read_target_phrase(tokens, 0, tokens.size());
  if (p.phrase.empty()) return std::nullopt;
  return std::move(p.phrase.back());
}

// Whether the word at `i` names the value that follows it ("k = 1"), as the question's
// assigned names do.
bool assigns_value(std::span<const Token> tokens, std::size_t i) {
  if (i + 2 >= tokens.size() || tokens[i].kind != TokenKind::Word || tokens[i + 1].kind != TokenKind::Punct ||
      tokens[i + 1].text != "=")
    return false;
  const TokenKind value = tokens[i + 2].kind;
  return (value == TokenKind::Number || value == TokenKind::Group) && !reader_detail::ends_a_term(tokens, i);
}

bool skipped_asked_word(std::string_view w) { return in_word_list(STOP_WORDS, w) || in_word_list(LIST_NOUNS, w); }

std::optional<AskedOutput> named(std::string symbol, std::string key_word) {
  const bool word = detail::count_scalars(key_word) > 2;
  return AskedOutput{std::move(symbol), false, std::move(key_word), word};
}

// Whether the word at `i` stands right before a value the question states, or before the
// name it gives one: it describes that value ("the polynomial with coefficients c = [...]").
bool describes_a_value(std::span<const Token> tokens, std::size_t i) {
  if (i + 1 >= tokens.size()) return false;
  const Token& next = tokens[i + 1];
  return next.kind == TokenKind::Number || next.kind == TokenKind::Group || assigns_value(tokens, i + 1);
}

// The normalised words of the request sentence, stop words and list nouns left out; with
// `naming`, also the words that describe a stated value.
WordSet request_sentence_words(std::span<const Token> tokens, bool naming = false) {
  const auto [start, end] = find_request_span(tokens);
  WordSet sentence;
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || (naming && describes_a_value(tokens, i))) continue;
    std::string w = normalise_word(without_apostrophes(tokens[i].word));
    if (!skipped_asked_word(w)) sentence.insert(std::move(w));
  }
  return sentence;
}

// The output whose words the request sentence shares strictly most of, among `outputs`
// given as (position, words); nothing when the best count is 0 or shared.
template <typename WordsOf>
std::optional<std::size_t> most_shared(const WordSet& sentence, std::span<const std::size_t> outputs, WordsOf words_of) {
  std::vector<std::pair<std::size_t, std::size_t>> counts;  // (count, output position)
  counts.reserve(outputs.size());
  for (std::size_t k : outputs) counts.emplace_back(count_shared_words(sentence, words_of(k)), k);
  if (counts.empty()) return std::nullopt;
  if (counts.size() == 1) return counts[0].first > 0 ? std::optional(counts[0].second) : std::nullopt;
  std::stable_sort(counts.begin(), counts.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  if (counts[0].first > 0 && counts[0].first > counts[1].first) return counts[0].second;
  return std::nullopt;
}

// The output the request sentence shares most words with: of its meaning, its whole
// symbol and its symbol's "_" parts ("positive" and "definite" of positive_definite, asked
// as "Is A positive definite?").
std::optional<AskedOutput> by_sentence_overlap(const Procedure& procedure, std::span<const Token> tokens) {
  const std::vector<OutputSpec>& outputs = procedure.outputs;
  std::vector<OutputWords> words;
  words.reserve(outputs.size());
  std::vector<std::size_t> all(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    words.push_back(output_words(outputs[k]));
    all[k] = k;
  }
  const WordSet sentence = request_sentence_words(tokens);
  const auto best = most_shared(sentence, all, [&](std::size_t k) -> const WordSet& { return words[k].words; });
  if (!best) return std::nullopt;
  // What names the output, rather than describes it: its symbol and its meaning's head,
  // written in the sentence as no description of a value the question states.
  WordSet naming;
  const std::string symbol = detail::lower_full(outputs[*best].symbol);
  add_symbol_parts(naming, symbol);
  naming.insert(normalise_word(symbol));
  if (words[*best].head) naming.insert(*words[*best].head);
  const WordSet asked = request_sentence_words(tokens, true);
  const bool named_by_words = std::any_of(naming.begin(), naming.end(), [&](const std::string& w) {
    return detail::count_scalars(w) > 2 && asked.contains(w);
  });
  return AskedOutput{outputs[*best].symbol, false, "", named_by_words};
}

}  // namespace

namespace {
std::optional<AskedOutput> read_asked_output_by_words(const Procedure& procedure, std::span<const Token> tokens);
}  // namespace

WordSet collect_word_set(std::span<const std::string> words) { return WordSet(words.begin(), words.end()); }

std::size_t count_shared_words(const WordSet& a, const WordSet& b) {
  const WordSet& small = a.size() <= b.size() ? a : b;
  const WordSet& large = a.size() <= b.size() ? b : a;
  std::size_t n = 0;
  for (const std::string& w : small) n += large.contains(w) ? 1 : 0;
  return n;
}

std::pair<std::size_t, std::size_t> find_request_span(std::span<const Token> tokens) {
  if (tokens.empty()) return {0, 0};
  std::size_t start = 0;
  for (std::size_t i = tokens.size(); i-- > 0;)
    if (is_request_word(tokens[i])) {
      start = i;
      break;
    }
  std::size_t end = tokens.size();
  for (std::size_t i = start + 1; i < tokens.size(); ++i)
    if (in_punctuation_set(tokens[i], SENTENCE_PUNCTUATION) && !reader_detail::is_formula_dot(tokens, i)) {
      end = i;
      break;
    }
  return {start, end};
}

TargetPhrase read_target_phrase(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  constexpr std::size_t kPhraseWords = 8;
  constexpr std::size_t kQualifierWords = 6;
  TargetPhrase out;
  const std::size_t stop = std::min(to, tokens.size());
  std::size_t j = from;
  for (; j < stop; ++j) {
    const Token& t = tokens[j];
    // A name given its value within the phrase ("the rank k = 1 approximation") stands
    // for that value: it and its value are passed over.
    if (assigns_value(tokens, j) && j + 2 < stop) {
      j += 2;
      continue;
    }
    if (out.phrase.empty()) {
      if (t.kind == TokenKind::Word) {
        std::string w = without_apostrophes(t.word);
        if (in_word_list(TARGET_FILLER_WORDS, w)) continue;
        out.phrase.push_back(std::move(w));
        continue;
      }
      if (t.kind == TokenKind::Number || t.text == "'" || t.text == "%") continue;
      break;
    }
    if (out.phrase.size() == kPhraseWords || t.kind != TokenKind::Word) break;
    std::string w = without_apostrophes(t.word);
    if (in_word_list(CONNECTIVE_WORDS, w)) break;
    out.phrase.push_back(std::move(w));
  }
  if (j < stop && in_word_list(TARGET_QUALIFIER_OPENERS, tokens[j].word)) {
    for (std::size_t k = j + 1; k < stop && out.qualifier.size() < kQualifierWords; ++k) {
      if (tokens[k].kind != TokenKind::Word) break;
      std::string w = without_apostrophes(tokens[k].word);
      if (in_word_list(TARGET_QUALIFIER_FILLER_WORDS, w)) continue;
      if (in_word_list(CONNECTIVE_WORDS, w)) {
        out.qualifier_ends_at_by = w == "by";
        break;
      }
      out.qualifier.push_back(std::move(w));
    }
  }
  return out;
}

std::vector<std::string> question_target_phrase(std::span<const Token> tokens) {
  const auto [start, end] = find_request_span(tokens);
  if (start < tokens.size() && is_request_word(tokens[start]))
    return read_target_phrase(tokens, start + 1, end).phrase;
  if (tokens.empty() || tokens[0].kind != TokenKind::Word || in_word_list(NON_REQUEST_OPENERS, tokens[0].word))
    return {};
  return read_target_phrase(tokens, 0, end).phrase;
}

std::optional<std::string> find_asked_output(const Procedure& procedure, std::span<const Token> tokens) {
  std::optional<AskedOutput> asked = read_asked_output(procedure, tokens);
  if (!asked) return std::nullopt;
  return std::move(asked->symbol);
}

std::optional<AskedOutput> read_asked_output(const Procedure& procedure, std::span<const Token> tokens) {
  std::optional<AskedOutput> asked = read_asked_output_by_words(procedure, tokens);
  if ((asked && asked->named_by_words) || !reader_detail::writes_notation(tokens)) return asked;
  // The question may write the quantity in the output's own formula ("A^n" of "A^k"),
  // which names it more surely than a letter of the request does.
  if (auto written = reader_detail::match_notation(procedure, tokens))
    return AskedOutput{written->output->symbol, false, "", true, true};
  return asked;
}

namespace {

// The output the question's words ask for.
std::optional<AskedOutput> read_asked_output_by_words(const Procedure& procedure, std::span<const Token> tokens) {
  // 1. The asked words: each phrase word normalised, then its "-" parts.
  std::vector<std::string> asked;
  for (const std::string& p : question_target_phrase(tokens)) {
    std::string n = normalise_word(p);
    if (!skipped_asked_word(n)) asked.push_back(std::move(n));
    for_each_hyphen_piece(p, [&](std::string_view piece) {
      if (piece.empty()) return;
      std::string part = normalise_word(piece);
      if (!skipped_asked_word(part)) asked.push_back(std::move(part));
    });
  }

  // 2. The key word: the only asked word, or the last one longer than one character.
  const std::string* key = nullptr;
  if (asked.size() == 1) {
    key = &asked[0];
  } else {
    for (std::size_t k = asked.size(); k-- > 0;)
      if (detail::count_scalars(asked[k]) > 1) {
        key = &asked[k];
        break;
      }
  }
  if (key == nullptr) return by_sentence_overlap(procedure, tokens);

  // 3. Candidates: outputs whose meaning's head word or a symbol part is the key word;
  // every output when none is.
  const std::vector<OutputSpec>& outputs = procedure.outputs;
  std::vector<OutputWords> words;
  words.reserve(outputs.size());
  for (const OutputSpec& out : outputs) words.push_back(output_words(out));
  std::vector<bool> candidate(outputs.size(), false);
  bool any = false;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    candidate[k] = words[k].head == *key || symbol_part_is(detail::lower_full(outputs[k].symbol), *key);
    any = any || candidate[k];
  }
  if (!any) std::fill(candidate.begin(), candidate.end(), true);

  // 4. Scores: the asked words (repeats counted) that a candidate holding the key word holds.
  std::vector<std::size_t> best;  // the output positions with the best score
  std::size_t best_score = 0;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (!candidate[k] || !words[k].words.contains(*key)) continue;
    std::size_t score = 0;
    for (const std::string& w : asked) score += words[k].words.contains(w) ? 1 : 0;
    if (best.empty() || score > best_score) {
      best.assign(1, k);
      best_score = score;
    } else if (score == best_score) {
      best.push_back(k);
    }
  }
  if (best.size() == 1) return named(outputs[best[0]].symbol, *key);
  if (!best.empty()) {
    // An even tie: the rest of the request sentence may still single one out ("the angle
    // ... in radians"); otherwise the primary stands for the tied outputs, when it is one.
    const auto by_sentence = most_shared(request_sentence_words(tokens), best,
                                         [&](std::size_t k) -> const WordSet& { return words[k].words; });
    if (by_sentence) return named(outputs[*by_sentence].symbol, *key);
    for (std::size_t k : best)
      if (outputs[k].symbol == procedure.primary)
        return AskedOutput{procedure.primary, true, *key, detail::count_scalars(*key) > 2};
    return std::nullopt;
  }

  // 5. No output holds the key word: the capability's own name may.
  const auto head = head_word(procedure.name);
  if (!head || normalise_word(*head) != *key || outputs.empty()) return std::nullopt;
  for (const OutputSpec& out : outputs)
    if (out.symbol == procedure.primary) return named(out.symbol, *key);
  if (outputs.size() == 1) return named(outputs[0].symbol, *key);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target) {
  const Procedure* p = find_procedure(procedures, key);
  if (p == nullptr || !target) return std::nullopt;
  for (const OutputSpec& out : p->outputs) {
    if (out.symbol != *target) continue;
    const std::vector<Token> tokens = tokenize_question(out.meaning);
    std::vector<std::string> phrase = read_target_phrase(tokens, 0, tokens.size()).phrase;
    if (phrase.empty()) return std::nullopt;
    for (std::string& w : phrase) w = normalise_word(w);
    return phrase;
  }
  return std::nullopt;
}

}  // namespace ov
