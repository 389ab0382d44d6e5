// Every documented question of the built-in model compiles into a template, and every
// solved one reads its own documented inputs back through it.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "la/registration.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/question_template.hpp"
#include "ov/reader.hpp"

namespace la {
namespace {

std::optional<ov::JsonValue> as_list(const std::string& text) {
  if (auto list = ov::parse_bracket_list(text)) return list;
  return ov::parse_bracket_list("[" + text + "]");
}

// A value read from the question against the documented one: numbers to 1e-9, lists by
// their numbers, other texts token by token.
bool agrees(const ov::JsonValue& read, const ov::JsonValue& documented) {
  if (read.is_number() && documented.is_number()) {
    const auto a = ov::finite_json_number(read);
    const auto b = ov::finite_json_number(documented);
    return a && b && ov::reader_numbers_equal(*a, *b);
  }
  if (read.is_string() && documented.is_string()) {
    const auto a = as_list(read.as_string());
    const auto b = as_list(documented.as_string());
    if (a && b) return ov::same_numbers(*a, *b);
    const auto ta = ov::tokenize_question(read.as_string());
    const auto tb = ov::tokenize_question(documented.as_string());
    if (ta.size() != tb.size()) return false;
    for (std::size_t k = 0; k < ta.size(); ++k)
      if (ta[k].text != tb[k].text && !ov::reader_numbers_equal(ta[k].value, tb[k].value)) return false;
    return true;
  }
  if (read.is_array() && documented.is_array()) return ov::same_numbers(read, documented);
  return ov::json_values_equal(read, documented);
}

TEST(ModelTemplates, EveryFormCompilesAndReadsItsOwnQuestion) {
  const ov::Model& model = linear_algebra_model();
  ASSERT_FALSE(model.forms.empty());
  for (const ov::JsonValue& form : model.forms) {
    const std::string q = form.find("q")->as_string();
    const auto tmpl = ov::build_question_template(model, form);
    ASSERT_TRUE(tmpl.has_value()) << q;
    const auto inputs = ov::match_template(*tmpl, ov::trimmed_question_tokens(q));
    ASSERT_TRUE(inputs.has_value()) << q;
    if (tmpl->outcome != "SOLVED") continue;
    EXPECT_NE(ov::find_procedure(model.procedures, tmpl->key), nullptr) << q;
    const ov::JsonObject& documented = form.find("inputs")->as_object();
    ASSERT_EQ(inputs->size(), documented.size()) << q;
    for (std::size_t k = 0; k < inputs->size(); ++k) {
      const ov::NamedInput& input = (*inputs)[k];
      EXPECT_EQ(input.name, documented.members()[k].first) << q;
      EXPECT_TRUE(agrees(ov::input_value_to_json(input.value), documented.members()[k].second))
          << q << ": " << input.name << " read as " << ov::write_json(ov::input_value_to_json(input.value));
    }
  }
}

}  // namespace
}  // namespace la
