// What the question reader knows about a model before it reads a question: each
// capability's words by field, word weights, the sorted vocabulary, title words, the
// templates, input symbols and input signatures; the process-wide cache of built indexes;
// word scoring and query expansion; and the capability search of the side panel.
// Implemented in src/reader/ (reader_index.cpp, index_cache.cpp, siphash.cpp,
// word_scoring.cpp, capability_search.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ov/model.hpp"
#include "ov/question_template.hpp"

namespace ov {

struct FieldWords {
  float weight = 0.0f;
  std::unordered_set<std::string> words;
};

struct CapabilityEntry {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<FieldWords> fields;  // 7 for a procedure, 6 for a formula
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> text_words;  // content_words of each text, made once
  std::string summary;
  std::string_view kind;  // "procedure" or "formula"
};

struct TitleWords {
  std::vector<std::string> words;  // sorted by bytes, each once
  float weight = 0.0f;
};

using InputSignature = std::vector<std::pair<std::string, std::string>>;

struct InputSignatureHash {
  std::size_t operator()(const InputSignature& s) const noexcept;
};

struct ReaderIndex {
  std::vector<CapabilityEntry> capabilities;  // formulas, then procedures, in model order
  std::vector<std::string> vocabulary;         // sorted by bytes
  std::vector<QuestionTemplate> templates;
  std::vector<TitleWords> titles;  // parallel to capabilities
  std::unordered_map<std::string, float> word_weights;
  std::unordered_set<std::string> symbols;
  std::unordered_map<InputSignature, std::vector<std::string>, InputSignatureHash> signatures;
  // For scoring: each word's capabilities, with the largest weight of the fields that hold
  // the word there (the best field decides a word's score, so one look-up per word suffices).
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, float>>> postings;
};

// ---- Building -------------------------------------------------------------------------

ReaderIndex build_reader_index(const Model& model);
// One pair (type or "number", kind) per input, required ones only when asked, sorted.
InputSignature input_signature(std::span<const InputSpec> inputs, bool required_only);
void sort_string_pairs(InputSignature& list);

// ---- Cache ----------------------------------------------------------------------------

inline constexpr std::size_t kReaderIndexCacheSize = 64;

// SipHash with the given numbers of compression and finalisation rounds, over `data`.
std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view data);
// SipHash-1-3, the fingerprint's hash.
inline std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::string_view data) {
  return siphash(1, 3, k0, k1, data);
}
// What of a model decides whether its index must be rebuilt: its id, version, number of
// forms, and each capability's key (procedures also their name, templates and inputs).
std::uint64_t model_fingerprint(const Model& model);
// The model's index, built once per (model, fingerprint) and shared. Never fails.
std::shared_ptr<const ReaderIndex> get_reader_index(const Model& model);
// How many indexes get_reader_index has built in this process (for tests and benchmarks).
std::size_t reader_index_builds();

// ---- Word scoring ---------------------------------------------------------------------

struct WordExpansion {
  std::string word;
  float weight = 0.0f;
};

struct ScoredCapability {
  std::size_t index = 0;
  float score = 0.0f;
};

inline constexpr std::size_t kMaxWordExpansions = 40;
inline constexpr std::size_t kEditCompareChars = 40;

std::vector<char32_t> take_char_codes(std::string_view text, std::size_t n);
std::vector<std::size_t> range_inclusive_to_vec(std::size_t start, std::size_t end);
// The vocabulary words a normalised query word stands for, best first, at most 40.
std::vector<WordExpansion> expand_query_word(std::span<const std::string> vocabulary, std::string_view word,
                                             bool partial);
// Every capability whose words score, best first.
std::vector<ScoredCapability> score_capabilities_by_words(const ReaderIndex& index,
                                                          std::span<const std::vector<WordExpansion>> query);

// ---- Capability search ----------------------------------------------------------------

// The first n characters (Unicode scalar values) of a text.
std::string take_chars(std::string_view text, std::size_t n);
// Ranked hits for a search typed into the side panel, as compact JSON text. Never fails.
std::string search_capabilities(const Model& model, std::string_view query, std::size_t limit);
// The same over an index already in hand.
std::string search_capabilities_in(const ReaderIndex& index, std::string_view query, std::size_t limit);

}  // namespace ov
