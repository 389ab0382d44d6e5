// Turning the pieces of an edge list (a JSON array or object, a text, the groups of a
// match) into engine input values.
#include "ov/json.hpp"
#include "ov/regex.hpp"

namespace ov {

namespace {

std::vector<InputValue> characters_as_inputs(std::string_view text) {
  std::vector<InputValue> row;
  std::size_t i = 0;
  while (i < text.size()) {
    // The first byte is taken whatever it is, so each pass advances; continuation bytes (10xxxxxx)
    // then join it. For "aé", bytes 61 C3 A9, the pieces are "a" and the two-byte "é".
    std::size_t j = i + 1;
    while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
    row.push_back(InputValue::text(std::string(text.substr(i, j - i))));
    i = j;
  }
  return row;
}

}  // namespace

// An empty array or object gives an empty list, while nullopt means the input is neither.
std::optional<std::vector<InputValue>> json_array_to_inputs(const InputValue& input) {
  if (input.kind() != InputValue::Kind::Json) return std::nullopt;
  const JsonValue& json = input.as_json();
  std::vector<InputValue> out;
  if (json.is_array()) {
    out.reserve(json.as_array().size());
    for (const JsonValue& item : json.as_array()) out.push_back(input_value_from_json(item));
    return out;
  }
  if (json.is_object()) {
    out.reserve(json.as_object().size());
    // An object contributes its keys alone, as texts.
    for (const JsonMember& member : json.as_object().members()) out.push_back(InputValue::text(member.first));
    return out;
  }
  return std::nullopt;
}

// Values that are not strings leave no placeholder, so the result can be shorter than `values` and
// positions may shift.
std::vector<InputValue> values_to_inputs(std::span<const ScriptValue> values) {
  std::vector<InputValue> out;
  for (const ScriptValue& v : values)
    if (v.is(Tag::Str)) out.push_back(InputValue::text(std::string(str_view(v))));
  return out;
}

// At the end of the items nullopt comes back with *failed untouched, so the caller must set it to
// false beforehand to tell the end from a bad item.
std::optional<std::vector<InputValue>> next_item_as_list(InputCursor& cursor, bool* failed) {
  if (cursor.next >= cursor.items.size()) return std::nullopt;
  const InputValue& item = cursor.items[cursor.next++];
  // Both kinds of string are split here because json_array_to_inputs would reject them.
  if (item.kind() == InputValue::Kind::Text) return characters_as_inputs(item.as_text());
  if (item.kind() == InputValue::Kind::Json && item.as_json().is_string())
    return characters_as_inputs(item.as_json().as_string());
  auto row = json_array_to_inputs(item);
  if (!row) {
    *failed = true;
    cursor.next = cursor.items.size();  // the iteration ends at the first bad item
  }
  return row;
}

}  // namespace ov
