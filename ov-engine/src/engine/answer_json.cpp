// The JSON form of an Answer: outcome, message, value and unit always, then the
// optional members that the answer has, in a fixed order.
#include <cmath>

#include "ov/answer.hpp"
#include "ov/convert.hpp"

namespace ov {
namespace {

// Turns an Answer into a JSON object and, through write_answer_json, into text. answer_to_json
// adds members one after another, so the order of its calls is the order described above, and an
// optional member that is unset or empty leaves no key behind. Doubles pass through
// number_or_null, while output values are already JSON and go in as they are.
JsonValue number_or_null(double x) {
  // JSON has no spelling for NaN or infinity, so both become null.
  return std::isfinite(x) ? JsonValue::number(format_json_float(x)) : JsonValue::null();
}

JsonValue text_array(const std::vector<std::string>& texts) {
  JsonArray items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back(JsonValue::string(t));
  return JsonValue::array(std::move(items));
}

void add(JsonObject& obj, std::string key, JsonValue value) {
  json_object_insert(obj, std::move(key), std::move(value));
}

}  // namespace

JsonValue json_seq_to_value(std::vector<JsonValue> items) { return JsonValue::array(std::move(items)); }

// The echo of the inputs is not written here.
JsonValue answer_to_json(const Answer& a) {
  JsonObject obj;
  add(obj, "outcome", JsonValue::string(a.outcome));
  add(obj, "message", JsonValue::string(a.message));
  // Null stands both for an absent value and for one that is not finite.
  add(obj, "value", a.value ? number_or_null(*a.value) : JsonValue::null());
  add(obj, "unit", a.unit ? JsonValue::string(*a.unit) : JsonValue::null());
  if (a.solved_for) add(obj, "solved_for", JsonValue::string(*a.solved_for));
  // Written as an array of pairs such as ["v", 3.0], not as an object, so order and repeated names
  // survive.
  if (!a.si.empty()) {
    JsonArray si;
    si.reserve(a.si.size());
    for (const auto& [name, value] : a.si) {
      JsonArray pair;
      pair.push_back(JsonValue::string(name));
      pair.push_back(number_or_null(value));
      si.push_back(JsonValue::array(std::move(pair)));
    }
    add(obj, "si", JsonValue::array(std::move(si)));
  }
  if (!a.values.empty()) {
    JsonArray values;
    values.reserve(a.values.size());
    // Each output becomes a triple of symbol, value and unit; the value is copied because the
    // answer is const.
    for (const OutputValue& v : a.values) {
      JsonArray triple;
      triple.push_back(JsonValue::string(v.symbol));
      triple.push_back(v.value);
      triple.push_back(JsonValue::string(v.unit));
      values.push_back(JsonValue::array(std::move(triple)));
    }
    add(obj, "values", JsonValue::array(std::move(values)));
  }
  if (a.target) add(obj, "target", JsonValue::string(*a.target));
  if (!a.phrase.empty()) add(obj, "phrase", JsonValue::string(a.phrase));
  if (!a.assumptions.empty()) add(obj, "assumptions", text_array(a.assumptions));
  if (!a.name.empty()) add(obj, "name", JsonValue::string(a.name));
  if (!a.equation.empty()) add(obj, "equation", JsonValue::string(a.equation));
  return JsonValue::object(std::move(obj));
}

std::string write_answer_json(const Answer& answer) { return write_json(answer_to_json(answer)); }

}  // namespace ov
