// What the tests of questions in words read from an answer of `ask`: a member as text, the
// inputs read as plain values or as numbers (a list typed as text and the same list as JSON
// alike), and an output's numbers against their closed forms; a table of questions held to
// what each answer must show.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "ov/number_text.hpp"
#include "ov/reader.hpp"

namespace la::ask_test {

inline std::string text_of(const ov::JsonValue& obj, std::string_view key) {
  const ov::JsonValue* v = obj.find(key);
  return v == nullptr ? "<absent>" : v->is_string() ? v->as_string() : ov::write_json(*v);
}

// A JSON number as a double; NaN, which no expected value is near, where its text reads as
// no decimal.
inline double number_of(const ov::JsonValue& number) {
  return ov::detail::read_decimal(number.number_text()).value_or(NAN);
}

// A list typed as text, with its brackets ("[1, 2]") or without ("1, 2"), as the JSON list
// the engine takes it for; nothing for text that is no list.
inline std::optional<ov::JsonValue> list_in_text(const std::string& text) {
  return ov::parse_bracket_list(text.starts_with('[') ? text : "[" + text + "]");
}

// Every number of a value, rows flattened. An output is read this way: one written as text
// is no number, so that a result turned into text fails its check.
inline void append_numbers(const ov::JsonValue& v, std::vector<double>& out) {
  if (v.is_array()) {
    for (const ov::JsonValue& item : v.as_array()) append_numbers(item, out);
  } else if (v.is_number()) {
    out.push_back(number_of(v));
  }
}

// Every number of an input's value, rows flattened: a list a documented form reads as its
// text ("1, 2") and the same list a general reader reads as JSON give the same numbers.
inline void append_input_numbers(const ov::JsonValue& v, std::vector<double>& out) {
  if (v.is_array()) {
    for (const ov::JsonValue& item : v.as_array()) append_input_numbers(item, out);
  } else if (v.is_string()) {
    if (auto list = list_in_text(v.as_string())) append_input_numbers(*list, out);
  } else {
    append_numbers(v, out);
  }
}

// A number or a list of numbers written plainly ("[1, 2]", 2); any other value as JSON.
inline void append_plain_value(std::string& out, const ov::JsonValue& v) {
  if (v.is_number()) {
    std::ostringstream number;
    number << number_of(v);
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
    if (m.second.is_string()) list = list_in_text(m.second.as_string());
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
  for (const ov::JsonValue& entry : values->as_array())
    if (entry.as_array()[0].as_string() == symbol) append_numbers(entry.as_array()[1], out);
  return out;
}

// Numbers against their closed forms, each within `tolerance` of 1 + its size; `label`
// names them in a failure.
inline void expect_numbers_near(const std::vector<double>& numbers, const std::vector<double>& expected,
                                double tolerance, std::string_view label) {
  ASSERT_EQ(numbers.size(), expected.size()) << label;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    EXPECT_NEAR(numbers[k], expected[k], tolerance * (1 + std::abs(expected[k]))) << label << "[" << k << "]";
}

// Every number of an output against its closed form, each within `tolerance` of 1 + its size.
inline void expect_output_near(const ov::JsonValue& answer, const char* output, const std::vector<double>& expected,
                               double tolerance = 1e-12) {
  expect_numbers_near(output_numbers(answer, output), expected, tolerance, output);
}

// A question and what its answer must show: the outcome, the capability, the inputs read
// (as JSON) and an output whose numbers are checked against closed forms (or nullptr).
struct AskedForm {
  const char* question;
  const char* outcome;
  const char* capability;
  const char* inputs;
  const char* output;
  std::vector<double> numbers;  // closed forms of that output, rows flattened
};

// Each question asked of the model, its answer held to its row: the inputs by their values,
// a list typed as text and the same list as JSON alike.
inline void expect_asked_forms(const ov::Model& model, std::span<const AskedForm> cases) {
  for (const AskedForm& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(answer_values(a), expected_values(c.inputs)) << text_of(a, "inputs");
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

}  // namespace la::ask_test
