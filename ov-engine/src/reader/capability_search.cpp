// The side panel's capability search: the query's words expanded against the index's
// vocabulary, capabilities scored by them, title coverage and key or name bonuses added,
// and the best hits written as compact JSON with a snippet each.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "naming.hpp"
#include "reader_text.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"
#include "reader_text.hpp"

namespace ov {
namespace {

// Turns a query into a JSON array of hits: `search_capabilities` fetches the model's index and
// `search_capabilities_in` does the rest. The query, cut to length, becomes lists of weighted word
// expansions, which then serve three times: to score the capabilities, to measure title coverage
// and to choose each snippet's text. Bonuses are added before the sort, and the limit applies
// after it, so a capability lifted by its title can still make the cut.
constexpr std::size_t kQueryCharacters = 200;
constexpr std::size_t kQueryWords = 12;
constexpr std::size_t kSnippetCharacters = 160;

bool ends_in_white_space(std::string_view q) {
  if (q.empty()) return false;
  // Steps back over UTF-8 continuation bytes so the last character is decoded whole: for U+3000
  // (E3 80 80), `start` moves back two bytes to E3.
  std::size_t start = q.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(q[start]) & 0xC0) == 0x80) --start;
  std::size_t i = start;
  return detail::is_white_space(detail::next_scalar(q, i));
}

// Rounds to three decimals, 2.34567 to 2.346; JSON has no NaN or infinity, so those become null.
JsonValue score_json(float score) {
  const double v = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  if (!std::isfinite(v)) return JsonValue::null();
  return JsonValue::number(format_json_float(v));
}

}  // namespace

// Counts characters, not bytes, so a cut never splits a UTF-8 sequence; a shorter text comes back
// whole.
std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) detail::next_scalar(text, i);
  return std::string(text.substr(0, i));
}

std::string search_capabilities(const Model& model, std::string_view query, std::size_t limit) {
  // Holding the shared pointer keeps the index alive while the search works through a plain
  // reference.
  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  return search_capabilities_in(*index, query, limit);
}

std::string search_capabilities_in(const ReaderIndex& index, std::string_view query, std::size_t limit) {
  const std::string q = take_chars(query, kQueryCharacters);
  const bool partial = !ends_in_white_space(q);

  // The query's words, but the names it assigns a value to, which name the user's values.
  const std::vector<Token> tokens = tokenize_question(q);
  std::unordered_set<std::string> assigned;
  for (const Token* name : reader_detail::assigned_names(tokens)) assigned.insert(name->word);
  std::vector<std::string> words;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    if (words.size() == kQueryWords) break;
    // The lookup uses the token's own spelling, as `assigned` does, so apostrophes go only
    // afterwards.
    if (!assigned.contains(t.word)) words.push_back(reader_detail::without_apostrophes(t.word));
  }

  std::vector<std::vector<WordExpansion>> lists;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& w = words[k];
    const bool last = partial && k + 1 == words.size();
    // A stop word at the end may be unfinished: "rank in" keeps "in", which could become
    // "inverse", while "rank in " drops it.
    if (!last && in_word_list(STOP_WORDS, w)) continue;
    lists.push_back(expand_query_word(index.vocabulary, normalise_word(w), last));
    reader_detail::for_each_hyphen_piece(w, [&](std::string_view piece) {
      if (piece.size() >= 2) lists.push_back(expand_query_word(index.vocabulary, normalise_word(piece), false));
    });
  }

  const std::string q2 = detail::lower_full(detail::trim_white(q));
  std::string q2_key = q2;
  std::replace(q2_key.begin(), q2_key.end(), ' ', '_');
  const std::size_t q2_chars = detail::count_scalars(q2);

  // Only capabilities returned here can earn the bonuses below; a matching key adds none to the
  // list.
  std::vector<ScoredCapability> scored = score_capabilities_by_words(index, lists);
  for (ScoredCapability& sc : scored) {
    const CapabilityEntry& c = index.capabilities[sc.index];
    const std::vector<std::string>& title = index.titles[sc.index].words;
    if (!title.empty()) {
      float sum = 0.0f;
      for (const std::string& t : title) {
        // Each title word counts its best weight once, however many lists hold it. A two-word
        // title matched at 1 and 0 gains 3 * 1 / 2 = 1.5.
        float best = 0.0f;
        for (const auto& g : lists)
          for (const WordExpansion& x : g)
            if (x.word == t) best = std::max(best, x.weight);
        sum = sum + best;
      }
      sc.score = sc.score + (3.0f * sum) / static_cast<float>(title.size());
    }
    // An exact key excludes the name bonus; the three-character minimum keeps "lu" from matching
    // inside unrelated names.
    if (!q2.empty() && detail::lower_full(c.key) == q2_key) {
      sc.score = sc.score + 10.0f;
    } else if (q2_chars >= 3 && detail::lower_full(c.name).find(q2) != std::string::npos) {
      sc.score = sc.score + 3.0f;
    }
  }
  if (scored.size() > 1)
    std::stable_sort(scored.begin(), scored.end(), [&](const ScoredCapability& x, const ScoredCapability& y) {
      if (x.score != y.score) return x.score > y.score;
      // Equal scores fall back to key order, which keeps the results repeatable.
      return bytes_less(index.capabilities[x.index].key, index.capabilities[y.index].key);
    });

  // Holds views, not copies, so the expansions' words must outlive it.
  std::unordered_set<std::string_view> matched;
  for (const auto& g : lists)
    for (const WordExpansion& x : g) matched.insert(x.word);

  JsonArray hits;
  const std::size_t count = std::min(limit, scored.size());
  hits.reserve(count);
  for (std::size_t h = 0; h < count; ++h) {
    const CapabilityEntry& c = index.capabilities[scored[h].index];
    // The summary stands unless a text holds a matched word; the first such text wins.
    const std::string* source = &c.summary;
    for (std::size_t t = 0; t < c.texts.size(); ++t) {
      const std::vector<std::string>& text_words = c.text_words[t];
      if (std::any_of(text_words.begin(), text_words.end(),
                      [&](const std::string& w) { return matched.contains(w); })) {
        source = &c.texts[t];
        break;
      }
    }
    std::string snippet = take_chars(*source, kSnippetCharacters);
    // The snippet is a prefix of its source, so a smaller byte size means it was cut.
    if (snippet.size() < source->size()) snippet += "\u2026";
    JsonObject hit;
    json_object_insert(hit, "key", JsonValue::string(c.key));
    json_object_insert(hit, "name", JsonValue::string(c.name));
    json_object_insert(hit, "kind", JsonValue::string(std::string(c.kind)));
    json_object_insert(hit, "topic", JsonValue::string(c.topic));
    json_object_insert(hit, "score", score_json(scored[h].score));
    json_object_insert(hit, "snippet", JsonValue::string(std::move(snippet)));
    hits.push_back(JsonValue::object(std::move(hit)));
  }
  return write_json(JsonValue::array(std::move(hits)));
}

}  // namespace ov
