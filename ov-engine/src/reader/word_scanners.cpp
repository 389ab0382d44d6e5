// The word scanners that both general readers use to decide which stated value goes into
// which input: the inputs of a type still free, the word sets of inputs and names, the
// weighted words written around a value, and a one-to-one assignment of values to inputs
// from their word scores that refuses close calls.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace reader_detail {

// The pieces go in normalised, so the symbol "step_sizes" adds "step" and "size". Case is left
// alone here: the caller lowers the symbol first, or its pieces would not meet words taken from
// lowered text.
void add_symbol_parts(WordSet& set, std::string_view symbol_lower) {
  for_each_piece(symbol_lower, '_', [&](std::string_view piece) {
    if (!piece.empty()) set.insert(normalise_word(piece));
  });
}

// A hyphenated word is refused whole, because content_words also lists its pieces as entries of
// their own and those are judged one by one. Length counts characters, not bytes, so a two-letter
// word with an accent is still too short.
bool is_significant_word(std::string_view word) {
  return detail::count_scalars(word) > 2 && word.find('-') == std::string_view::npos &&
         !in_word_list(LIST_NOUNS, word);
}

}  // namespace reader_detail

namespace {

using reader_detail::for_each_piece;
using reader_detail::without_apostrophes;

template <typename Accepts>
const InputSpec* next_free_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor,
                                 Accepts accepts) {
  // The cursor moves past every input looked at, taken or not. Calls that share one cursor
  // therefore hand out inputs in their declared order and never the same position twice; a caller
  // that wants to look again must reset it. The pointer returned points into the caller's span.
  while (cursor < inputs.size()) {
    const InputSpec& in = inputs[cursor++];
    if (!accepts(in.type)) continue;
    if (!used.empty() && used.contains(in.symbol)) continue;
    return &in;
  }
  return nullptr;
}

// What lies beyond a number, a group, clause punctuation or "and" is taken to describe something
// else, so the context of a value ends there.
bool stops_context(const Token& t) {
  return t.kind == TokenKind::Number || t.kind == TokenKind::Group || in_punctuation_set(t, CLAUSE_PUNCTUATION) ||
         (t.kind == TokenKind::Word && t.word == "and");
}

// Each piece of a hyphenated word gets the full weight, not a share of it.
void add_context_pieces(std::vector<ContextWord>& out, const Token& t, float weight) {
  for_each_piece(t.word, '-', [&](std::string_view piece) {
    std::string w = normalise_word(without_apostrophes(piece));
    if (!in_word_list(STOP_WORDS, w)) out.push_back(ContextWord{std::move(w), weight});
  });
}

bool bytes_before(const std::string& a, const std::string& b) {
  // char_traits<char> compares as unsigned char: byte order, a proper prefix first.
  return a < b;
}

}  // namespace

const InputSpec* next_free_array_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor) {
  return next_free_input(inputs, used, cursor,
                         [](const std::string& t) { return t == "vector" || t == "matrix" || t == "edges"; });
}

const InputSpec* next_free_number_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor) {
  // An input that declares no type is taken as a number.
  return next_free_input(inputs, used, cursor,
                         [](const std::string& t) { return t.empty() || t == "integer" || t == "number"; });
}

const InputSpec* next_free_choice_input(std::span<const InputSpec> inputs, const WordSet& used, std::size_t& cursor) {
  return next_free_input(inputs, used, cursor, [](const std::string& t) { return t == "choice"; });
}

WordSet input_word_set(const InputSpec& input) {
  const std::vector<std::string> meaning = content_words(input.meaning);
  WordSet set = collect_word_set(meaning);
  // The symbol's pieces skip the stop-word test: the symbol "A" is a word of its input.
  reader_detail::add_symbol_parts(set, detail::lower_full(input.symbol));
  return set;
}

// Words keep their order, repeats and endings, and stop words stay in: "Newton-Raphson_steps"
// gives "newton", "raphson", "steps". Compare them with other unnormalised words only.
std::vector<std::string> name_words(std::string_view text) {
  std::string lower = detail::lower_full(text);
  std::replace(lower.begin(), lower.end(), '-', ' ');
  std::replace(lower.begin(), lower.end(), '_', ' ');
  std::vector<std::string> out;
  for (const Token& t : tokenize_question(lower)) {
    if (t.kind != TokenKind::Word) continue;
    // A "-" can still come from a dash that the tokenizer turned into one.
    for_each_piece(t.word, '-', [&](std::string_view piece) {
      if (!piece.empty()) out.push_back(without_apostrophes(piece));
    });
  }
  return out;
}

std::vector<std::string> hyphen_parts(std::string_view word) {
  std::vector<std::string> out;
  for_each_piece(word, '-', [&](std::string_view piece) { out.push_back(normalise_word(piece)); });
  return out;
}

WordSet significant_word_set(std::string_view text) {
  WordSet set;
  for (std::string& w : content_words(text))
    if (reader_detail::is_significant_word(w)) set.insert(std::move(w));
  return set;
}

// The word is normalised before the lists are consulted, so a plural is tested in its singular
// form. Unlike is_significant_word, this sets no minimum length.
void add_content_word(WordSet& set, std::string_view word) {
  std::string w = normalise_word(word);
  if (!in_word_list(STOP_WORDS, w) && !in_word_list(LIST_NOUNS, w)) set.insert(std::move(w));
}

void add_split_words(WordSet& set, std::string_view text, char separator) {
  for_each_piece(text, separator, [&](std::string_view piece) { set.insert(normalise_word(piece)); });
}

// The words are tested as they stand, so they should arrive normalised. The cursor ends just past
// the word returned, and the next call resumes there.
std::optional<std::string> next_significant_word(std::span<const std::string> words, std::size_t& cursor,
                                                 const WordSet& exclude) {
  while (cursor < words.size()) {
    const std::string& w = words[cursor++];
    if (detail::count_scalars(w) <= 2 || in_word_list(STOP_WORDS, w) || in_word_list(LIST_NOUNS, w)) continue;
    if (!exclude.empty() && exclude.contains(w)) continue;
    return w;
  }
  return std::nullopt;
}

// The iterator must belong to the first set and is advanced before the test, so a returned word is
// not met again. Words come in the set's own iteration order.
std::optional<std::string> next_word_not_in(const WordSet& a, WordSet::const_iterator& it, const WordSet& b) {
  while (it != a.end()) {
    const std::string& w = *it++;
    if (w == "how" || (!b.empty() && b.contains(w))) continue;
    return w;
  }
  return std::nullopt;
}

bool capability_has_word(std::span<const CapabilityEntry> capabilities, std::size_t position, std::string_view word) {
  if (position >= capabilities.size()) return false;
  const std::string key(word);
  for (const FieldWords& f : capabilities[position].fields)
    if (f.words.contains(key)) return true;
  return false;
}

// The position is the value's first token and the span is how many further tokens belong to it.
// For "5 km" with "5" at token 2 and a span of 1, the scan to the right starts at token 4.
std::vector<ContextWord> collect_context_words(std::span<const Token> tokens, std::size_t position,
                                               std::size_t span) {
  constexpr std::size_t kWordsBefore = 6;
  constexpr std::size_t kWordsAfter = 3;
  std::vector<ContextWord> out;
  std::size_t met = 0;
  // The index drops inside the condition, so the scan starts just left of the value and ends at
  // token 0 without the unsigned index wrapping.
  for (std::size_t i = std::min(position, tokens.size()); i-- > 0 && met < kWordsBefore;) {
    const Token& t = tokens[i];
    if (stops_context(t)) break;
    if (t.kind != TokenKind::Word) continue;
    // Stop words count towards the limit though they add nothing, so the weights follow distance
    // in words from the value.
    ++met;
    add_context_pieces(out, t, met <= 2 ? 1.0f : 0.8f);
  }
  met = 0;
  for (std::size_t i = position + span + 1; i < tokens.size() && met < kWordsAfter; ++i) {
    const Token& t = tokens[i];
    if (stops_context(t)) break;
    if (t.kind != TokenKind::Word) continue;
    ++met;
    add_context_pieces(out, t, met == 1 ? 1.5f : 0.5f);
  }
  return out;
}

float score_context_words(std::span<const ContextWord> context, const WordSet& set,
                          const std::unordered_map<std::string, float>& weights) {
  if (context.empty() || set.empty()) return 0.0f;
  float score = 0.0f;
  // Contexts hold at most a few dozen pieces: a linear look-back finds repeats cheaply.
  for (std::size_t k = 0; k < context.size(); ++k) {
    const ContextWord& c = context[k];
    if (!set.contains(c.word)) continue;
    bool counted = false;
    // A repeated word scores once, with the weight of its first entry. As the words before the
    // value are collected first, "steps 10 steps" counts 1.0 and not the 1.5 of the word after.
    for (std::size_t m = 0; m < k && !counted; ++m) counted = context[m].word == c.word;
    if (counted) continue;
    float f = 1.0f;
    // A listed weight is raised to at least 0.5, while an unlisted word keeps 1.0. A context
    // weight of 1.5 with a listed 0.2 adds 0.75.
    if (!weights.empty())
      if (auto it = weights.find(c.word); it != weights.end()) f = std::max(it->second, 0.5f);
    score += c.weight * f;
  }
  return score;
}

AssignmentResult assign_by_scores(const std::vector<std::vector<float>>& rows, float ratio) {
  const std::size_t r_count = rows.size();
  // The first row sets the number of columns. Shorter rows read as zero beyond their end.
  const std::size_t c_count = rows.empty() ? 0 : rows[0].size();
  auto at = [&](std::size_t r, std::size_t c) { return c < rows[r].size() ? rows[r][c] : 0.0f; };
  enum class State : std::uint8_t { Free, Aside, Assigned };
  std::vector<State> row_state(r_count, State::Free);
  std::vector<State> col_state(c_count, State::Free);
  AssignmentResult out;
  // Each round that finds a cell settles at least one row or column, so this many rounds are
  // enough.
  for (std::size_t round = 0; round < r_count + c_count; ++round) {
    bool found = false;
    std::size_t br = 0, bc = 0;
    float s = 0.0f;
    for (std::size_t r = 0; r < r_count; ++r) {
      if (row_state[r] != State::Free) continue;
      for (std::size_t c = 0; c < c_count; ++c) {
        if (col_state[c] != State::Free) continue;
        const float v = at(r, c);
        // Zero and negative scores never pair, and a tie keeps the lowest row, then the lowest
        // column.
        if (v > 0.0f && (!found || v > s)) {  // NaN never compares greater
          found = true;
          br = r;
          bc = c;
          s = v;
        }
      }
    }
    if (!found) break;
    // Rivals are sought among settled rows and columns too: a value that fitted a taken input
    // nearly as well or better remains ambiguous.
    float row_rival = 0.0f;
    for (std::size_t c = 0; c < c_count; ++c)
      if (c != bc && at(br, c) > row_rival) row_rival = at(br, c);
    float col_rival = 0.0f;
    for (std::size_t r = 0; r < r_count; ++r)
      if (r != br && at(r, bc) > col_rival) col_rival = at(r, bc);
    // The row is tested first, so when both rivals are close only the row is set aside and the
    // column stays open to other rows.
    if (row_rival * ratio > s) {
      row_state[br] = State::Aside;
    } else if (col_rival * ratio > s) {
      col_state[bc] = State::Aside;
    } else {
      row_state[br] = State::Assigned;
      col_state[bc] = State::Assigned;
      out.pairs.emplace_back(br, bc);
    }
  }
  // Both lists come out in ascending order and hold what was set aside as well as what never
  // scored.
  for (std::size_t r = 0; r < r_count; ++r)
    if (row_state[r] != State::Assigned) out.unassigned_rows.push_back(r);
  for (std::size_t c = 0; c < c_count; ++c)
    if (col_state[c] != State::Assigned) out.unassigned_columns.push_back(c);
  return out;
}

// Only the pointers move, and none may be null. Equal strings keep their order.
void sort_string_refs(std::span<const std::string*> refs) {
  std::stable_sort(refs.begin(), refs.end(),
                   [](const std::string* a, const std::string* b) { return bytes_before(*a, *b); });
}

InputValue clone_input_value(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return InputValue::text(value.as_text());
    case InputValue::Kind::Int: return InputValue::integer(value.as_int());
    case InputValue::Kind::Float: return InputValue::floating(value.as_float());
    case InputValue::Kind::Json: break;
  }
  const JsonValue& j = value.as_json();
  if (j.is_array()) return InputValue::json(JsonValue::array(clone_json_array(j.as_array())));
  if (j.is_object()) return InputValue::json(JsonValue::object(clone_json_object(j.as_object())));
  return InputValue::json(j);
}

}  // namespace ov
