// Building the reader index of a model: field words, word weights, vocabulary, title
// words, templates and the asked words of their questions, symbols, input signatures and
// the words of each procedure's texts.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Turns "linear_algebra" into "linear algebra", so that its parts are read as separate words.
std::string underscores_to_blanks(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

// Each call adds exactly one field, even when its texts hold no words. All the texts share one
// set, so a word repeated among them counts once.
void add_field_words(std::vector<FieldWords>& fields, float weight, std::initializer_list<std::string_view> texts,
                     std::span<const std::string> more = {}, std::span<const std::string> more2 = {}) {
  FieldWords f;
  f.weight = weight;
  auto add = [&](std::string_view text) {
    for (std::string& w : content_words(text)) f.words.insert(std::move(w));
  };
  for (std::string_view t : texts) add(t);
  for (const std::string& t : more) add(t);
  for (const std::string& t : more2) add(t);
  fields.push_back(std::move(f));
}

// The words of a key: its pieces between underscores, less a size ("solve_2x2_system"):
// the size's "x" is no word the question's own "x" should find.
std::string key_words_of(std::string_view key) {
  std::string out;
  reader_detail::for_each_piece(key, '_', [&](std::string_view piece) {
    const std::size_t x = piece.find('x');
    const auto digits = [](std::string_view d) {
      return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A size needs digits on both sides of its first "x": "solve_2x2_system" gives "solve system",
    // while "max" stays, and so does "2x2x2", whose rest "2x2" is not all digits.
    if (x != std::string_view::npos && digits(piece.substr(0, x)) && digits(piece.substr(x + 1))) return;
    if (!out.empty()) out.push_back(' ');
    out += piece;
  });
  return out;
}

}  // namespace

// The mixing depends on order, so signatures must be sorted alike before they are hashed or
// compared. Overflow simply wraps, as the type is unsigned.
std::size_t InputSignatureHash::operator()(const InputSignature& s) const noexcept {
  std::size_t h = s.size();
  for (const auto& [a, b] : s) {
    h = h * 1000003u ^ std::hash<std::string>{}(a);
    h = h * 1000003u ^ std::hash<std::string>{}(b);
  }
  return h;
}

// Orders by type, then by kind. Pairs that compare equal on both are interchangeable.
void sort_string_pairs(InputSignature& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return bytes_less(x.first, y.first);
    return bytes_less(x.second, y.second);
  });
}

// The order in which inputs are declared does not matter, but their number does, since duplicates
// stay. A required matrix, a required input without a type and an optional vector give matrix and
// number when `required_only` is set, and all three otherwise.
InputSignature input_signature(std::span<const InputSpec> inputs, bool required_only) {
  InputSignature sig;
  for (const InputSpec& in : inputs) {
    if (required_only && !in.required) continue;
    sig.emplace_back(in.type.empty() ? std::string("number") : in.type, in.kind);
  }
  sort_string_pairs(sig);
  return sig;
}

// The stages build on one another: procedure words come before the procedures' capabilities,
// capabilities before word weights, weights before titles, and look-alikes last, since their
// search is given the index. Relations must stay ahead of procedures among the capabilities,
// because `indexed_place` counts on that order.
ReaderIndex build_reader_index(const Model& model) {
  ReaderIndex index;
  index.capabilities.reserve(model.relations.size() + model.procedures.size());

  for (const Relation& r : model.relations) {
    CapabilityEntry c;
    c.key = r.key;
    c.name = r.name;
    const std::string key_words = key_words_of(r.key);
    const std::string family = underscores_to_blanks(r.family);
    add_field_words(c.fields, 4.0f, {r.name});
    add_field_words(c.fields, 3.5f, {key_words});
    add_field_words(c.fields, 2.0f, {family});
    std::vector<std::string> symbol_texts;
    symbol_texts.reserve(r.symbols.size());
    // A symbol's kind is joined to its description, so words of either one find the relation.
    for (const RelationSymbol& s : r.symbols) symbol_texts.push_back(s.desc + " " + underscores_to_blanks(s.kind));
    add_field_words(c.fields, 1.5f, {}, symbol_texts);
    add_field_words(c.fields, 1.0f, {}, r.examples);
    add_field_words(c.fields, 0.7f, {}, r.assumptions);
    c.topic = family.empty() ? std::string("formulas") : family;
    c.texts = r.examples;
    c.texts.push_back(r.equation);
    c.summary = r.equation;
    c.kind = "formula";
    index.capabilities.push_back(std::move(c));
  }

  index.procedure_words.reserve(model.procedures.size());
  // Entry k belongs to procedure k of the model; the loops below and `indexed_place` rely on this.
  for (const Procedure& p : model.procedures) index.procedure_words.push_back(make_procedure_words(p));
  for (std::size_t k = 0; k < index.procedure_words.size(); ++k) {
    const auto add = [&](const TargetPhrase& phrase) {
      if (phrase.phrase.empty()) return;
      // Procedures are filed under the normalised last word of a phrase, here "eigenvalue" for the
      // name in the example below.
      std::vector<std::size_t>& named = index.result_heads[normalise_word(phrase.phrase.back())];
      // A name and a result may end in the same word, and the procedure is then listed once. As k
      // only rises, each list stays in model order.
      if (std::find(named.begin(), named.end(), k) == named.end()) named.push_back(k);
    };
    // The phrase of a capability's name: "Dominant eigenvalue by power iteration" names a
    // dominant eigenvalue.
    add(index.procedure_words[k].name_phrase);
    index.procedure_name_words.insert(index.procedure_words[k].name_words.begin(),
                                      index.procedure_words[k].name_words.end());
    // The result phrase has already lost its short closing words, so a symbol such as "x" after a
    // longer word does not become a head.
    for (const ResultWords& out : index.procedure_words[k].outputs) add(out.result_phrase);
  }
  for (std::size_t k = 0; k < model.procedures.size(); ++k) {
    const Procedure& p = model.procedures[k];
    CapabilityEntry c;
    c.key = p.key;
    c.name = p.name;
    const std::string key_words = key_words_of(p.key);
    const std::string topic = underscores_to_blanks(p.topic);
    add_field_words(c.fields, 4.0f, {p.name});
    add_field_words(c.fields, 3.5f, {key_words});
    // Beside its keywords, the words a request names its main result by otherwise ("invert").
    std::vector<std::string> keywords = p.keywords;
    // This test reads the procedure's words, which is why they were all made beforehand. The
    // additions go to a copy, and the model's keywords stay as they are.
    for (const ResultWord& r : RESULT_WORDS)
      if (reader_detail::is_result_word_of(p, index.procedure_words[k], r.word)) keywords.emplace_back(r.word);
    add_field_words(c.fields, 3.0f, {}, keywords);
    add_field_words(c.fields, 2.0f, {topic});
    std::vector<std::string> meanings;
    meanings.reserve(p.inputs.size() + p.outputs.size());
    for (const InputSpec& in : p.inputs) meanings.push_back(in.meaning);
    for (const OutputSpec& out : p.outputs) meanings.push_back(out.meaning);
    add_field_words(c.fields, 1.5f, {}, meanings);
    add_field_words(c.fields, 1.0f, {}, p.templates, p.questions);
    add_field_words(c.fields, 0.7f, {p.method});
    c.topic = topic.empty() ? std::string("other") : topic;
    c.texts.reserve(p.templates.size() + p.questions.size() + 1);
    c.texts.insert(c.texts.end(), p.templates.begin(), p.templates.end());
    c.texts.insert(c.texts.end(), p.questions.begin(), p.questions.end());
    // The method comes after the templates and questions, so its place in `texts` is their
    // combined number.
    c.texts.push_back(p.method);
    c.summary = p.method;
    c.kind = "procedure";
    index.capabilities.push_back(std::move(c));
  }

  // Runs once both kinds of capability are in, and entry j of `text_words` belongs to entry j of
  // `texts`.
  for (CapabilityEntry& c : index.capabilities) {
    c.text_words.reserve(c.texts.size());
    for (const std::string& text : c.texts) c.text_words.push_back(content_words(text));
  }

  // Document frequencies: a word counts once per capability, whatever its fields.
  std::unordered_map<std::string, std::uint32_t> df;
  // The keys are views into the capability's own word sets, which must not change while this map
  // is in use; it is emptied for each capability.
  std::unordered_map<std::string_view, float> best_field;
  for (std::size_t i = 0; i < index.capabilities.size(); ++i) {
    best_field.clear();
    for (const FieldWords& f : index.capabilities[i].fields)
      for (const std::string& w : f.words) {
        // A word in both the name (4.0) and the method (0.7) is counted once in `df` and keeps
        // 4.0, whichever field is met first.
        auto [it, added] = best_field.emplace(w, f.weight);
        if (added) ++df[w];
        else it->second = std::max(it->second, f.weight);
      }
    // Capabilities are visited in order, so each word's postings rise by capability place.
    for (const auto& [w, weight] : best_field) index.postings[std::string(w)].emplace_back(i, weight);
  }
  const float n = index.capabilities.empty() ? 1.0f : static_cast<float>(index.capabilities.size());
  index.word_weights.reserve(df.size());
  index.vocabulary.reserve(df.size());
  for (const auto& [word, count] : df) {
    // Adding 1 keeps the logarithm above zero: a word found in every capability weighs ln 2, about
    // 0.69, and one found in 1 of 100 weighs ln 101, about 4.62.
    const float ratio = n / static_cast<float>(count) + 1.0f;
    index.word_weights.emplace(word, static_cast<float>(std::log(static_cast<double>(ratio))));
    index.vocabulary.push_back(word);
  }
  // A hash map has no fixed order of its words, so sorting is what makes the vocabulary come out
  // the same each time.
  sort_strings(index.vocabulary);

  // A form that yields no template is skipped, so places in `templates` need not match those in
  // `model.forms`. The two lists filled below do follow `templates`.
  for (const JsonValue& form : model.forms)
    if (auto t = build_question_template(model, form)) index.templates.push_back(std::move(*t));
  index.template_asked_words.reserve(index.templates.size());
  index.template_lists.reserve(index.templates.size());
  for (const QuestionTemplate& t : index.templates) {
    index.template_asked_words.push_back(reader_detail::asked_phrase_words(t.tokens));
    // Starts as a present but empty list, so a template without groups differs from one whose
    // lists could not be read.
    std::optional<std::vector<JsonValue>>& lists = index.template_lists.emplace_back(std::in_place);
    for (const Token& token : t.tokens) {
      if (token.kind != TokenKind::Group) continue;
      std::optional<JsonValue> list = parse_bracket_list(token.text);
      if (!list) {
        // One unreadable group discards the lists already gathered for this template; a partial
        // set would shift the places of the later ones.
        lists.reset();
        break;
      }
      lists->push_back(std::move(*list));
    }
  }

  // Symbols are kept in lower case, so "A" and "a" share an entry and a lookup must lowercase its
  // word as well.
  for (const Relation& r : model.relations)
    for (const RelationSymbol& s : r.symbols) index.symbols.insert(detail::lower_full(s.name));
  for (const Procedure& p : model.procedures)
    for (const InputSpec& in : p.inputs) index.symbols.insert(detail::lower_full(in.symbol));

  index.titles.reserve(index.capabilities.size());
  // Title i belongs to capability i.
  for (const CapabilityEntry& c : index.capabilities) {
    TitleWords t;
    t.words = content_words(c.name);
    // Both branches put the words in order before repeats are removed; only the way of sorting
    // depends on the length.
    if (t.words.size() <= 20) insertion_sort_strings(t.words);
    else sort_strings(t.words);
    dedup_strings(t.words);
    // Runs after the repeats are gone, so a word said twice in a name does not add its weight
    // twice.
    for (const std::string& w : t.words) {
      auto it = index.word_weights.find(w);
      t.weight += it == index.word_weights.end() ? 0.0f : it->second;
    }
    index.titles.push_back(std::move(t));
  }

  for (const Procedure& p : model.procedures) {
    // Files the procedure under its required inputs alone, so procedures that need the same inputs
    // share one list of keys.
    index.signatures[input_signature(p.inputs, true)].push_back(p.key);
    InputSignature full = input_signature(p.inputs, false);
    // The mark keeps a full signature apart from a required one: with a single required number and
    // nothing optional, the two would otherwise be equal. It is appended after sorting, so a
    // lookup must put it last as well.
    full.emplace_back("*", "all");
    index.signatures[std::move(full)].push_back(p.key);
  }

  const auto words_of = [&](const Procedure& p) -> const ProcedureWords& {
    // The subtraction holds only for elements of `model.procedures` itself; a copy of a procedure
    // must not be passed here.
    return index.procedure_words[static_cast<std::size_t>(&p - model.procedures.data())];
  };
  // The list is still growing while the searches run, so they cannot count on finding finished
  // look-alikes in the index they are given. Entry k again belongs to procedure k.
  index.look_alikes.reserve(model.procedures.size());
  for (const Procedure& p : model.procedures)
    index.look_alikes.push_back(reader_detail::find_look_alikes(model, index, p, words_of));
  return index;
}

}  // namespace ov
