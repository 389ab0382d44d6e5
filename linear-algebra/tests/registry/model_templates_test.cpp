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

TEST(ModelTemplates, EveryFormCompilesAndReadsItsOwnQuestion) {
  const ov::Model& model = linear_algebra_model();
  ASSERT_FALSE(model.forms.empty());
  for (const ov::JsonValue& form : model.forms) {
    const std::string q = form.find("q")->as_string();
    const auto tmpl = ov::build_question_template(model, form);
    ASSERT_TRUE(tmpl.has_value()) << q;
    // The question goes through the same tokenizer a reader's text would need, so the template is
    // matched against tokens and not against the raw string.
    const auto inputs = ov::match_template(*tmpl, ov::trimmed_question_tokens(q));
    ASSERT_TRUE(inputs.has_value()) << q;
    // Forms with another outcome need only compile and match; the procedure and documented inputs
    // are looked up for solved ones alone.
    if (tmpl->outcome != "SOLVED") continue;
    EXPECT_NE(ov::find_procedure(model.procedures, tmpl->key), nullptr) << q;
    const ov::JsonObject& documented = form.find("inputs")->as_object();
    // Equal sizes must hold before the loop, which uses one position for both lists. That also
    // makes the order of the inputs part of the check, since names are compared pairwise.
    ASSERT_EQ(inputs->size(), documented.size()) << q;
    for (std::size_t k = 0; k < inputs->size(); ++k) {
      const ov::NamedInput& input = (*inputs)[k];
      EXPECT_EQ(input.name, documented.members()[k].first) << q;
      EXPECT_TRUE(ov::same_documented_value(ov::input_value_to_json(input.value), documented.members()[k].second, false))
          << q << ": " << input.name << " read as " << ov::write_json(ov::input_value_to_json(input.value));
    }
  }
}

}  // namespace
}  // namespace la
