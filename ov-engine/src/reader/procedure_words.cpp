// The words the reader makes of a procedure's texts: its name as tokens, content words and
// an asked phrase, the method it is named for, the words of its method, topic and keywords,
// and those of each input's and result's meaning. The index makes them once per model; a
// reading finds them there by the procedure's place among the model's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "declared_shapes.hpp"
#include "reading_state.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// The meaning is tokenised once, and its content words and its phrase are both read from those
// tokens. `words` then gathers the content words together with the parts and the normalised whole
// of the lowercased symbol.
ResultWords words_of_result(const OutputSpec& out) {
  ResultWords r;
  r.meaning_tokens = tokenize_question(out.meaning);
  const std::vector<Token>& meaning = r.meaning_tokens;
  r.meaning_words = content_words(meaning);
  for (const std::string& w : r.meaning_words) r.words.insert(w);
  r.symbol_lower = detail::lower_full(out.symbol);
  reader_detail::add_symbol_parts(r.words, r.symbol_lower);
  r.words.insert(normalise_word(r.symbol_lower));
  // Only symbol and meaning are filled in, so the result gets its words from the same function
  // that reads the inputs, with the other fields at their defaults.
  InputSpec as_input;
  as_input.symbol = out.symbol;
  as_input.meaning = out.meaning;
  r.as_input_words = input_word_set(as_input);
  r.phrase = read_target_phrase(meaning, 0, meaning.size());
  // back() needs a word to return, so an empty phrase leaves the head unset.
  if (!r.phrase.phrase.empty()) r.head = normalise_word(r.phrase.phrase.back());
  r.result_phrase = r.phrase;
  // Closing words of at most two characters are dropped from this copy: "solution x" becomes
  // "solution". The last remaining word stays however short it is, and `phrase` and `head` keep
  // the full reading.
  while (r.result_phrase.phrase.size() > 1 && detail::count_scalars(r.result_phrase.phrase.back()) <= 2)
    r.result_phrase.phrase.pop_back();
  return r;
}

// The words before a closing method noun of the name's phrase, each "-" piece apart.
std::vector<std::string> method_named_for(const TargetPhrase& name) {
  const std::vector<std::string>& phrase = name.phrase;
  // A method noun standing alone has nothing before it to name a method, so at least two words are
  // needed.
  if (phrase.size() < 2 || !in_word_list(METHOD_NOUNS, normalise_word(phrase.back()))) return {};
  std::vector<std::string> out;
  for (std::size_t k = 0; k + 1 < phrase.size(); ++k)
    for (const std::string& piece : hyphen_parts(phrase[k]))
      if (!piece.empty()) out.push_back(normalise_word(piece));
  return out;
}

}  // namespace

ProcedureWords make_procedure_words(const Procedure& procedure) {
  ProcedureWords w;
  w.name_tokens = tokenize_question(procedure.name);
  w.name_words = content_words(w.name_tokens);
  w.name_phrase = read_target_phrase(w.name_tokens, 0, w.name_tokens.size());
  // A subset of the name's words, kept beside the full list.
  for (const std::string& word : w.name_words)
    if (reader_detail::is_significant_word(word)) w.significant_name_words.insert(word);
  w.method_words = content_words(procedure.method);
  w.own_method_words = method_named_for(w.name_phrase);
  w.topic_words = content_words(procedure.topic);
  w.keyword_words.reserve(procedure.keywords.size());
  // A keyword without content words still gets its empty entry, so places here match those in
  // `procedure.keywords`.
  for (const std::string& k : procedure.keywords) w.keyword_words.push_back(content_words(k));
  w.input_meaning_words.reserve(procedure.inputs.size());
  w.input_words.reserve(procedure.inputs.size());
  // The three lists grow together, so entry i of each belongs to input i.
  for (const InputSpec& in : procedure.inputs) {
    w.input_meaning_words.push_back(content_words(in.meaning));
    w.input_meanings_lower.push_back(detail::lower_full(in.meaning));
    w.input_words.push_back(input_word_set(in));
  }
  // Called with the name and input words filled and `outputs` still empty, so it can draw on the
  // former but not on the latter.
  reader_detail::read_declared_shapes(procedure, w);
  w.outputs.reserve(procedure.outputs.size());
  for (const OutputSpec& out : procedure.outputs) w.outputs.push_back(words_of_result(out));
  return w;
}

namespace reader_detail {

// The address decides: a copy of a procedure, even with the same key, has no place here.
std::optional<std::size_t> indexed_place(const ReaderIndex& index, const Model& model, const Procedure& procedure) {
  const std::vector<Procedure>& all = model.procedures;
  // std::less orders pointers into different arrays too, where the plain operator promises
  // nothing. The subtraction below is defined only once this range check has passed.
  const std::less<const Procedure*> before;
  if (all.empty() || before(&procedure, all.data()) || !before(&procedure, all.data() + all.size()))
    return std::nullopt;
  const std::size_t k = static_cast<std::size_t>(&procedure - all.data());
  // Capabilities hold the relations first: with 3 relations, procedure 2 is entry 5.
  const std::size_t entry = model.relations.size() + k;
  // Both bounds are tested before either list is read. Key and name must agree with the model; no
  // other text is compared, so a changed meaning or keyword calls for a new index.
  if (k >= index.procedure_words.size() || entry >= index.capabilities.size() ||
      index.capabilities[entry].key != procedure.key || index.capabilities[entry].name != procedure.name)
    return std::nullopt;
  return k;
}

// The pointer leads into the index and lasts only as long as its list of words stays in place.
const ProcedureWords* indexed_words(const ReaderIndex& index, const Model& model, const Procedure& procedure) {
  const std::optional<std::size_t> k = indexed_place(index, model, procedure);
  return k ? &index.procedure_words[*k] : nullptr;
}

WordsOfProcedure::WordsOfProcedure(const ReaderIndex& index, const Model& model, const Procedure& procedure)
    : words_(indexed_words(index, model, procedure)) {
  // Words made here live in `own_`, so `words_` then points into this very object.
  if (words_ == nullptr) words_ = &own_.emplace(make_procedure_words(procedure));
}

const std::vector<LookAlike>& ReadingState::look_alikes() {
  // The look-alikes are a list of their own, filled after the procedure words, so their size is
  // tested separately.
  if (const std::optional<std::size_t> k = indexed_place(index, model, procedure); k && *k < index.look_alikes.size())
    return index.look_alikes[*k];
  if (!made_look_alikes_)
    made_look_alikes_ = find_look_alikes(model, index, procedure,
                                         [&](const Procedure& p) -> const ProcedureWords& { return words_of(p); });
  return *made_look_alikes_;
}

// Words made here are found again by the procedure's address, so `p` must stay where it is while
// this state is used. Each set sits behind its own pointer, which keeps earlier references good
// when the list grows.
const ProcedureWords& ReadingState::words_of(const Procedure& p) {
  if (const ProcedureWords* indexed = indexed_words(index, model, p)) return *indexed;
  for (const auto& [made_for, words] : made_words_)
    if (made_for == &p) return *words;
  return *made_words_.emplace_back(&p, std::make_unique<ProcedureWords>(make_procedure_words(p))).second;
}

}  // namespace reader_detail
}  // namespace ov
