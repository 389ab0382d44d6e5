// What the question reader knows about a model before it reads a question: each
// capability's words by field, word weights, the sorted vocabulary, title words, the
// templates and the asked words of their questions, input symbols and input signatures,
// the words of each procedure's texts; the process-wide cache of built indexes; word
// scoring and query expansion; and the capability search of the side panel.
// Implemented in src/reader/ (reader_index.cpp, procedure_words.cpp, index_cache.cpp,
// siphash.cpp, word_scoring.cpp, capability_search.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ov/model.hpp"
#include "ov/question_template.hpp"
#include "ov/reader.hpp"

namespace ov {

// The phrase that names an asked quantity (read by `read_target_phrase`, reading.hpp).
struct TargetPhrase {
  std::vector<std::string> phrase;     // token words, apostrophes removed, not normalised
  std::vector<std::string> qualifier;  // the words after "of", "in", "for" ... that follows it
  bool qualifier_ends_at_by = false;   // the qualifier stopped at "by" ("... formed by u and v")
  // The phrase ends with a name written after the words of the quantity ("a unit vector u",
  // "the matrix L"): a question's name for what it asks, no word of the quantity.
  bool ends_with_name = false;
};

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

// The sizes a list input is made for: its lengths for a vector, its rows and columns for
// a matrix; no bound at all when the model declares none (`declared_sizes`).
struct DeclaredSizes {
  std::uint64_t min_rows = 0;
  std::uint64_t max_rows = UINT64_MAX;
  std::uint64_t min_columns = 0;
  std::uint64_t max_columns = UINT64_MAX;
  bool square = false;  // as many columns as rows, whatever their number
};

// The words the reader makes of one result's meaning, and its symbol lower-cased.
struct ResultWords {
  std::string symbol_lower;
  std::vector<Token> meaning_tokens;       // tokenize_question of the meaning
  std::vector<std::string> meaning_words;  // content_words of the meaning, in order
  // Those words with the symbol, whole and in its "_" parts, all normalised: every word
  // that names the result.
  std::unordered_set<std::string> words;
  TargetPhrase phrase;  // the meaning read as an asked phrase from its start
  // `phrase` up to where the result is written out: the letters of "the vector u x v" or
  // "the matrix A^k" are its formula, so the head is the word before them.
  TargetPhrase result_phrase;
  std::optional<std::string> head;  // the last word of `phrase`, normalised; nothing without one
  // The words of the result as an input's are made (`input_word_set`): of its meaning and
  // the "_" pieces of its symbol.
  std::unordered_set<std::string> as_input_words;
};

// The words the reader makes of one procedure's texts. They are made once, with the index,
// so that no reading of a question tokenizes the model's own texts again.
struct ProcedureWords {
  std::vector<Token> name_tokens;
  std::vector<std::string> name_words;  // content_words of the name, in order
  TargetPhrase name_phrase;             // the name read as an asked phrase from its start
  std::unordered_set<std::string> significant_name_words;  // significant_word_set of the name
  std::vector<std::string> method_words;  // content_words of the method, in order
  // The words of the method the procedure is named for ("gauss" and "seidel" of "Gauss-Seidel
  // iteration for Ax = b"), normalised; empty for one named for what it computes.
  std::vector<std::string> own_method_words;
  std::vector<std::string> topic_words;                  // content_words of the topic
  std::vector<std::vector<std::string>> keyword_words;   // content_words of each keyword
  std::vector<std::vector<std::string>> input_meaning_words;  // content_words of each input's meaning
  std::vector<std::string> input_meanings_lower;             // each input's meaning lower-cased
  std::vector<std::unordered_set<std::string>> input_words;   // input_word_set of each input
  // What the model declares of the shape of each input: its sizes, and whether it is a
  // symmetric matrix.
  std::vector<DeclaredSizes> input_sizes;
  std::vector<bool> input_symmetric;
  std::vector<ResultWords> outputs;                      // parallel to the outputs
};

// The words of a procedure's texts, as the index makes them.
ProcedureWords make_procedure_words(const Procedure& procedure);

// A capability with the same inputs as a procedure (a look-alike): its key, its place among
// the model's procedures, and the significant words of the procedure's name that its name
// lacks, in byte order (none such is kept).
struct LookAlike {
  std::string key;
  std::size_t place = 0;
  std::vector<std::string> apart;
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
  std::vector<ProcedureWords> procedure_words;  // parallel to the model's procedures
  // The procedures (by their places among the model's) whose name or one of whose results
  // goes by each head word: the last word of the phrase of its name and of every result's
  // meaning (`ResultWords::result_phrase`), normalised.
  std::unordered_map<std::string, std::vector<std::size_t>> result_heads;
  // Every word of a procedure's name (`ProcedureWords::name_words`): a method no procedure is
  // named for has a word outside it.
  std::unordered_set<std::string> procedure_name_words;
  std::vector<std::vector<LookAlike>> look_alikes;  // parallel to the model's procedures
  // The asked phrase words of each template's question (`asked_phrase_words`), parallel to
  // `templates`.
  std::vector<std::vector<std::string>> template_asked_words;
  // The lists each template's question writes, parallel to `templates`; nothing where one
  // of them has no sizes the reader reads ("[4 0 4; 0 4 0]").
  std::vector<std::optional<std::vector<JsonValue>>> template_lists;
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
// The same over data given in pieces: `finish` gives the hash of all of them joined, in
// the order added, without joining them.
class SipHasher {
 public:
  SipHasher(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1);
  void add(std::string_view data);
  std::uint64_t finish();

 private:
  void compress(const unsigned char* blocks, std::size_t count);  // whole blocks of 8 bytes
  std::uint64_t v_[4];
  int c_rounds_, d_rounds_;
  unsigned char buffer_[64];  // bytes added and not yet hashed, whole blocks hashed 8 at a time
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};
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
