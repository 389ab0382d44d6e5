// JSON values: construction, member lookup, numbers as finite doubles, insertion with
// first-position-wins keys, deep copies and the text of a reader's fault.
#include <cmath>
#include <string>
#include <utility>

#include "ov/json.hpp"
#include "ov/json_members.hpp"
#include "ov/number_text.hpp"

namespace ov {

// Builds JSON values and looks up, replaces and converts their contents. Each factory fills the
// single variant v_, and the type stored there decides the value's kind. Lookups go through
// JsonObject::find, a linear scan, and return pointers into the object's own storage, so adding or
// removing members can invalidate them. A number is kept as text and becomes a double only when
// asked for.
const std::string* json_string_member(const JsonValue& obj, std::string_view key) {
  const JsonValue* v = obj.find(key);  // nothing for a value that is no object
  return v != nullptr && v->is_string() ? &v->as_string() : nullptr;
}

// The fallback also stands in for a member that is present but not a string; an empty string
// counts as present and is returned.
std::string json_string_or(const JsonValue& obj, std::string_view key, std::string_view fallback) {
  const std::string* text = json_string_member(obj, key);
  return text != nullptr ? *text : std::string(fallback);
}

std::optional<double> finite_json_number(const JsonValue& value) {
  if (!value.is_number()) return std::nullopt;
  const auto d = detail::read_decimal(value.number_text());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

const JsonValue* JsonObject::find(std::string_view key) const {
  for (const JsonMember& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view key) {
  for (JsonMember& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

JsonValue JsonValue::boolean(bool b) {
  JsonValue j;
  j.v_ = b;
  return j;
}

// The text is wrapped in Number so that the variant can tell it from a JSON string, and it is
// stored without any check of its form.
JsonValue JsonValue::number(std::string text) {
  JsonValue j;
  j.v_ = Number{std::move(text)};
  return j;
}

JsonValue JsonValue::string(std::string text) {
  JsonValue j;
  j.v_ = std::move(text);
  return j;
}

JsonValue JsonValue::array(JsonArray items) {
  JsonValue j;
  j.v_ = std::move(items);
  return j;
}

JsonValue JsonValue::object(JsonObject obj) {
  JsonValue j;
  j.v_ = std::move(obj);
  return j;
}

// Returns null for a value that is no object, so lookups can be made without testing the kind
// first.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  return as_object().find(key);
}

// Replaces in place, so an existing key keeps its position, and hands back the former value;
// nullopt means the key was new and went to the end.
std::optional<JsonValue> json_object_insert(JsonObject& obj, std::string key, JsonValue value) {
  if (JsonValue* existing = obj.find(key)) {
    // After the swap, value holds the old content, which is what gets returned.
    std::swap(*existing, value);
    return value;
  }
  obj.members().emplace_back(std::move(key), std::move(value));
  return std::nullopt;
}

// A JsonValue's copy is already deep: arrays and objects own their children by value.
JsonArray clone_json_array(const JsonArray& items) { return items; }

JsonObject clone_json_object(const JsonObject& obj) { return obj; }

std::string JsonError::text() const {
  if (line == 0) return description;
  return description + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace ov
