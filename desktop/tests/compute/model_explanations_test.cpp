// The explanations of the whole model as a user reads them: every documented question
// that the model solves, and every re-worded check of it, is computed from a page holding
// its inputs, and both templates are filled from that computation the way the page fills
// them. What can be said about a text without reading it is checked here: it fills
// completely, an outcome is never written into a clause that holds only for some
// outcomes, and a yes/no or word answer stands as an answer after a label.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "la/registration.hpp"
#include "orvane/compute_bridge.hpp"
#include "orvane/index_documents.hpp"
#include "ov/explain.hpp"

namespace {

const orvane::ModelIndex& index() {
  static const orvane::ModelIndex empty;
  const orvane::ModelIndex* index = orvane::model_index("linear_algebra");
  return index != nullptr ? *index : empty;
}

std::string text_member(const ov::JsonValue& obj, std::string_view key) {
  const ov::JsonValue* v = obj.find(key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

// A form stores a value as text, or a number as a number; the page's field holds text.
std::string field_text(const ov::JsonValue& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return v.number_text();
  return ov::write_json(v);
}

struct Filled {
  std::string question;
  std::string key;
  std::string outcome;
  ov::JsonValue data;  // the explanation data, when solved
};

// The question's inputs in the capability's page, computed as the page computes them.
Filled compute(const std::string& key, const ov::JsonValue& inputs, const std::string& question) {
  Filled out{question, key, "NO PAGE", ov::JsonValue()};
  std::optional<orvane::CapabilityPageData> page = orvane::build_capability_page_data(key);
  if (!page) return out;
  for (orvane::FormInput& row : page->inputs) {
    const ov::JsonValue* v = inputs.find(row.symbol);
    row.value = v != nullptr ? field_text(*v) : std::string();
  }
  auto parsed = ov::parse_json_text(orvane::solve_request_text(la::linear_algebra_model(), orvane::write_solve_request(*page)));
  if (!std::holds_alternative<ov::JsonValue>(parsed)) return out;
  const ov::JsonValue& answer = std::get<ov::JsonValue>(parsed);
  out.outcome = text_member(answer, "outcome");
  if (out.outcome == "SOLVED") out.data = orvane::explanation_data(*page, answer);
  return out;
}

// Every documented SOLVED question and every re-worded check of one, computed once.
const std::vector<Filled>& solved_questions() {
  static const std::vector<Filled> all = [] {
    std::vector<Filled> v;
    for (const ov::JsonValue& form : la::linear_algebra_model().forms) {
      if (text_member(form, "outcome") != "SOLVED") continue;
      const std::string key = text_member(form, "key");
      const ov::JsonValue* inputs = form.find("inputs");
      v.push_back(compute(key, inputs != nullptr ? *inputs : ov::JsonValue(), text_member(form, "q")));
      const ov::JsonValue* checks = form.find("checks");
      if (checks == nullptr || !checks->is_array()) continue;
      for (const ov::JsonValue& check : checks->as_array()) {
        const ov::JsonValue* check_inputs = check.find("inputs");
        Filled f = compute(key, check_inputs != nullptr ? *check_inputs : ov::JsonValue(), text_member(check, "q"));
        // A check may change an input into one the capability refuses; only solved
        // answers are explained.
        if (f.outcome == "SOLVED") v.push_back(std::move(f));
      }
    }
    return v;
  }();
  return all;
}

std::vector<std::pair<const char*, std::string>> templates_of(const std::string& key) {
  std::vector<std::pair<const char*, std::string>> out;
  auto it = index().explain.find(key);
  if (it == index().explain.end()) return out;
  if (it->second.short_template) out.emplace_back("short", *it->second.short_template);
  if (it->second.standard) out.emplace_back("standard", *it->second.standard);
  return out;
}

// The clauses of a template: its text cut after each "." or ";" that is followed by a
// blank or ends the text, without the blanks between them.
std::vector<std::string_view> clauses(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool ends = (text[i] == '.' || text[i] == ';') && (i + 1 == text.size() || text[i + 1] == ' ');
    if (!ends) continue;
    out.push_back(text.substr(start, i + 1 - start));
    start = i + 1;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

bool starts_with_word(std::string_view clause, std::string_view word) {
  if (clause.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = clause[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return clause.size() == word.size() || clause[word.size()] == ' ' || clause[word.size()] == ',';
}

TEST(ModelExplanations, EveryDocumentedSolvedQuestionIsComputedFromItsPage) {
  std::size_t forms = 0;
  for (const ov::JsonValue& form : la::linear_algebra_model().forms) forms += text_member(form, "outcome") == "SOLVED";
  ASSERT_GT(forms, 0u);
  std::set<std::string> keys;
  for (const Filled& f : solved_questions()) {
    EXPECT_EQ(f.outcome, "SOLVED") << f.key << ": " << f.question;
    keys.insert(f.key);
  }
  EXPECT_GE(solved_questions().size(), forms);
  EXPECT_EQ(keys.size(), la::linear_algebra_model().procedures.size()) << "a capability without a solved documented question";
}

TEST(ModelExplanations, BothTemplatesFillCompletelyForEverySolvedQuestion) {
  for (const Filled& f : solved_questions()) {
    SCOPED_TRACE(f.key + ": " + f.question);
    const auto templates = templates_of(f.key);
    ASSERT_EQ(templates.size(), 2u);
    for (const auto& [name, tpl] : templates) {
      const std::optional<std::string> text = ov::fill_explanation(tpl, f.data);
      ASSERT_TRUE(text) << name << ": " << tpl;
      // No placeholder left, filled or not: the model's values print without braces.
      EXPECT_EQ(text->find_first_of("{}"), std::string::npos) << name << ": " << *text;
    }
  }
}

// A clause that opens with "When", "If", "Unless" or "Otherwise" holds for some outcomes
// only; a computed value written into it would claim the condition for this outcome.
TEST(ModelExplanations, NoComputedValueIsWrittenIntoAConditionalClause) {
  for (const ov::Procedure& p : la::linear_algebra_model().procedures) {
    for (const auto& [name, tpl] : templates_of(p.key)) {
      for (std::string_view clause : clauses(tpl)) {
        const bool conditional = starts_with_word(clause, "when") || starts_with_word(clause, "if") ||
                                 starts_with_word(clause, "unless") || starts_with_word(clause, "otherwise");
        if (!conditional) continue;
        EXPECT_EQ(clause.find("{out:"), std::string_view::npos) << p.key << " " << name << ": " << clause;
        EXPECT_EQ(clause.find("{val:"), std::string_view::npos) << p.key << " " << name << ": " << clause;
      }
    }
  }
}

// An output whose value is yes/no or a word ("none", "infinitely many") reads right only
// as the answer to a label: "positive definite: no", never "is positive definite: no" or
// "has none solutions".
TEST(ModelExplanations, AYesNoOrWordAnswerStandsAfterALabel) {
  std::map<std::string, std::set<std::string>> answer_words;  // key -> output symbols
  for (const Filled& f : solved_questions()) {
    const ov::JsonValue* outputs = f.data.find("outputs");
    if (outputs == nullptr || !outputs->is_object()) continue;
    for (const auto& [symbol, entry] : outputs->as_object().members()) {
      const ov::JsonValue* value = entry.find("value");
      if (value != nullptr && (value->is_bool() || value->is_string())) answer_words[f.key].insert(symbol);
    }
  }
  EXPECT_FALSE(answer_words.empty());
  for (const auto& [key, symbols] : answer_words) {
    for (const auto& [name, tpl] : templates_of(key)) {
      for (std::string_view clause : clauses(tpl)) {
        for (const std::string& symbol : symbols) {
          for (const std::string& placeholder : {"{out:" + symbol + "}", "{val:" + symbol + "}"}) {
            const std::size_t at = clause.find(placeholder);
            if (at == std::string_view::npos) continue;
            SCOPED_TRACE(key + " " + name + ": " + std::string(clause));
            const std::string_view label = clause.substr(0, at);
            const std::string_view after = clause.substr(at + placeholder.size());
            EXPECT_TRUE(label.ends_with(": ")) << "the answer follows no label";
            EXPECT_TRUE(after.empty() || after == "." || after == ";") << "the answer is not the end of its clause";
            std::string spaced(1, ' ');
            spaced.append(label);
            EXPECT_EQ(spaced.find(" is "), std::string::npos) << "the label asserts what the answer decides";
            EXPECT_EQ(spaced.find(" are "), std::string::npos) << "the label asserts what the answer decides";
          }
        }
      }
    }
  }
}

}  // namespace
