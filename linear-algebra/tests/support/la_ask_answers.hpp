// What the tests of questions in words read from an answer of `ask`: a member as text, the
// inputs read as plain values (a list typed as text and the same list as JSON alike), and
// an output's numbers against their closed forms.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/json.hpp"
#include "ov/number_text.hpp"
#include "ov/reader.hpp"

namespace la::ask_test {

inline std::string text_of(const ov::JsonValue& obj, std::string_view key) {
  const ov::JsonValue* v = obj.find(key);
  return v == nullptr ? "<absent>" : v->is_string() ? v->as_string() : ov::write_json(*v);
}

// A number or a list of numbers written plainly ("[1, 2]", 2); any other value as JSON.
inline void append_plain_value(std::string& out, const ov::JsonValue& v) {
  if (v.is_number()) {
    std::ostringstream number;
    number << ov::detail::read_decimal(v.number_text()).value_or(-1e300);
    out += number.str();
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t k = 0; k < v.as_array().size(); ++k) {
      if (k > 0) out += ", ";
      append_plain_value(out, v.as_array()[k]);
    }
    out += ']';
  } else {
    out += ov::write_json(v);
  }
}

// The values of an answer's inputs (or of inputs written as JSON), whichever way they are
// handed to the engine: a documented form reads a list as its text ("1, 2"), the general
// readers as a JSON list ([1, 2]), and the engine takes both as the same value.
inline std::string input_values(const ov::JsonValue& inputs) {
  if (!inputs.is_object()) return "<absent>";
  std::string out;
  for (const ov::JsonMember& m : inputs.as_object().members()) {
    out += m.first + " = ";
    std::optional<ov::JsonValue> list;
    if (m.second.is_string())
      list = ov::parse_bracket_list(m.second.as_string().starts_with('[') ? m.second.as_string()
                                                                          : "[" + m.second.as_string() + "]");
    append_plain_value(out, list ? *list : m.second);
    out += "; ";
  }
  return out;
}

inline std::string answer_values(const ov::JsonValue& answer) {
  const ov::JsonValue* inputs = answer.find("inputs");
  return inputs == nullptr ? "<absent>" : input_values(*inputs);
}

inline std::string expected_values(std::string_view json) {
  auto parsed = ov::parse_json_text(json);
  return std::holds_alternative<ov::JsonValue>(parsed) ? input_values(std::get<ov::JsonValue>(parsed)) : "<bad JSON>";
}

// The numbers of an output of a solved answer, its lists flattened row by row; empty when
// the answer has no such output.
inline std::vector<double> output_numbers(const ov::JsonValue& answer, std::string_view symbol) {
  std::vector<double> out;
  const ov::JsonValue* solved = answer.find("answer");
  const ov::JsonValue* values = solved == nullptr ? nullptr : solved->find("values");
  if (values == nullptr) return out;
  auto flatten = [&](auto& self, const ov::JsonValue& v) -> void {
    if (v.is_array()) {
      for (const ov::JsonValue& item : v.as_array()) self(self, item);
    } else if (v.is_number()) {
      out.push_back(ov::detail::read_decimal(v.number_text()).value_or(-1e300));
    }
  };
  for (const ov::JsonValue& entry : values->as_array())
    if (entry.as_array()[0].as_string() == symbol) flatten(flatten, entry.as_array()[1]);
  return out;
}

// Every number of an output against its closed form, each within `tolerance` of 1 + its size.
inline void expect_output_near(const ov::JsonValue& answer, const char* output, const std::vector<double>& expected,
                        double tolerance = 1e-12) {
  const std::vector<double> numbers = output_numbers(answer, output);
  ASSERT_EQ(numbers.size(), expected.size()) << output;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    EXPECT_NEAR(numbers[k], expected[k], tolerance * (1 + std::abs(expected[k]))) << output << "[" << k << "]";
}

}  // namespace la::ask_test
