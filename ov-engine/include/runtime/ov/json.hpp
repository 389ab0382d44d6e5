// JSON values as the engine holds them: numbers keep the text they were written with,
// objects keep their members in insertion order.
// Implemented in src/json/ (input values in input_values.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ov {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonMember = std::pair<std::string, JsonValue>;

class JsonObject {
 public:
  // Looks a member up by name.
  const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);
  const std::vector<JsonMember>& members() const { return members_; }
  std::vector<JsonMember>& members() { return members_; }
  // Defined below JsonValue: a vector's members may be used only once its element
  // type is complete.
  std::size_t size() const;
  bool empty() const;

 private:
  std::vector<JsonMember> members_;
};

class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };
  struct Number {
    std::string text;  // the decimal text exactly as written
  };

  JsonValue() = default;  // null
  static JsonValue null() { return JsonValue(); }
  static JsonValue boolean(bool b);
  static JsonValue number(std::string text);
  static JsonValue string(std::string text);
  static JsonValue array(JsonArray items = {});
  static JsonValue object(JsonObject obj = {});

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_number() const { return kind() == Kind::Number; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  bool as_bool() const { return std::get<bool>(v_); }
  const std::string& number_text() const { return std::get<Number>(v_).text; }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(v_); }
  JsonArray& as_array() { return std::get<JsonArray>(v_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(v_); }
  JsonObject& as_object() { return std::get<JsonObject>(v_); }

  // Member lookup: nothing for a missing key or a value that is not an object.
  const JsonValue* find(std::string_view key) const;

 private:
  std::variant<std::monostate, bool, Number, std::string, JsonArray, JsonObject> v_;
};

inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }

// Adds key at the end, or replaces the value of an existing key in place and hands
// back the previous value.
std::optional<JsonValue> json_object_insert(JsonObject& obj, std::string key, JsonValue value);
JsonArray clone_json_array(const JsonArray& items);
JsonObject clone_json_object(const JsonObject& obj);

struct JsonError {
  std::string description;
  std::size_t line = 0;    // 0 when unknown
  std::size_t column = 0;
  // "{} at line {} column {}", or the description alone without a line.
  std::string text() const;
};

// The whole text must be exactly one JSON value, optionally surrounded by blanks,
// tabs, line feeds and carriage returns.
std::variant<JsonValue, JsonError> parse_json_text(std::string_view text);
// Compact text with standard string escaping; number texts are written unchanged.
std::string write_json(const JsonValue& v);

// ---- Engine inputs -------------------------------------------------------------------

class InputValue {
 public:
  enum class Kind : std::uint8_t { Text, Int, Float, Json };
  static InputValue text(std::string t);
  static InputValue integer(std::int64_t i);
  static InputValue floating(double f);
  static InputValue json(JsonValue j);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  const std::string& as_text() const { return std::get<std::string>(v_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  const JsonValue& as_json() const { return std::get<JsonValue>(v_); }

 private:
  std::variant<std::string, std::int64_t, double, JsonValue> v_;
};

struct NamedInput {
  std::string name;  // the input's symbol
  InputValue value;
};

// Never fails: whole numbers in range give Int, other numbers Float (NaN when the text
// does not read or reads as an infinity), strings Text, everything else Json.
InputValue input_value_from_json(const JsonValue& j);

}  // namespace ov
