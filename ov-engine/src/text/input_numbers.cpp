// Reading one input value as a number, and writing input values inside messages.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Formatting recursion over caller JSON stops here; deeper levels are elided.
constexpr int kMaxFormatDepth = 64;

// Every comma goes, wherever it stands, so "1,234.5" becomes "1234.5" and "1,5" becomes "15",
// never 1.5.
std::string without_commas(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != ',') out.push_back(c);
  }
  return out;
}

// A text as the number reader takes it: U+2212 MINUS SIGN as "-" and every "," dropped.
// Most texts have neither and are read where they stand.
std::optional<double> read_number_text(std::string_view s) {
  // 0xE2 is the first byte of U+2212 in UTF-8. Other characters start with it too; they merely
  // take the copying path below.
  if (s.find(',') == std::string_view::npos && s.find('\xE2') == std::string_view::npos) return parse_float_text(s);
  return parse_float_text(without_commas(detail::replace_minus_sign(s)));
}

// A number text that reads past the largest double, as it was typed (without the white
// space about it); nothing for one that reads within the range or is no number. "inf"
// and "infinity" name no number beyond the range: only a text with a digit does.
std::optional<std::string_view> typed_beyond_range(std::string_view text) {
  // The test uses the same reader as text input, so commas and U+2212 count here as well:
  // "1,0e999" reads as infinity and comes back with its comma. The result is a view into the
  // argument, which must outlive it.
  const std::optional<double> d = read_number_text(text);
  if (!d || !std::isinf(*d)) return std::nullopt;
  const std::string_view typed = detail::trim_white(text);
  if (std::none_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return typed;
}

// Appends to out and calls itself for nested items with depth + 1. Arrays and objects at depths 0
// to 63 are written out; one at depth 64 is elided even when it is empty.
void format_json_into(const JsonValue& v, std::string& out, int depth) {
  switch (v.kind()) {
    case JsonValue::Kind::Null:
      out += "None";
      return;
    case JsonValue::Kind::Bool:
      out += v.as_bool() ? "True" : "False";
      return;
    case JsonValue::Kind::Number: {
      // Integers are tried first because a double would lose digits: 9007199254740993 would turn
      // into 9007199254740992. A text with a point or exponent, or one past 64 bits, fails here
      // and is written as a float, so 1e5 gives "100000.0".
      if (auto i = detail::read_int64_text(v.number_text())) {
        out += format_int(*i);
        return;
      }
      auto d = detail::read_decimal(v.number_text());
      double x = d && std::isfinite(*d) ? *d : std::numeric_limits<double>::quiet_NaN();
      out += format_float_repr(x);
      return;
    }
    case JsonValue::Kind::String:
      out += repr_str(v.as_string());
      return;
    case JsonValue::Kind::Array: {
      if (depth >= kMaxFormatDepth) {
        out += "[...]";
        return;
      }
      out += '[';
      bool first = true;
      for (const JsonValue& item : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        format_json_into(item, out, depth + 1);
      }
      out += ']';
      return;
    }
    case JsonValue::Kind::Object: {
      if (depth >= kMaxFormatDepth) {
        out += "{...}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.as_object().members()) {
        if (!first) out += ", ";
        first = false;
        out += repr_str(key);
        out += ": ";
        format_json_into(item, out, depth + 1);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

// Builds the message only for a Text, a JSON string or a JSON number, the kinds that still carry
// typed digits. For all others typed stays empty and the caller must word its own message.
std::optional<std::string> beyond_double_range(std::string_view symbol, const InputValue& value) {
  std::optional<std::string_view> typed;
  if (value.kind() == InputValue::Kind::Text) {
    typed = typed_beyond_range(value.as_text());
  } else if (value.kind() == InputValue::Kind::Json && value.as_json().is_string()) {
    typed = typed_beyond_range(value.as_json().as_string());
  } else if (value.kind() == InputValue::Kind::Json && value.as_json().is_number()) {
    typed = typed_beyond_range(value.as_json().number_text());
  }
  if (!typed) return std::nullopt;
  return std::string(symbol) + ": " + std::string(*typed) + " lies beyond the double range (about 1.8e308)";
}

// The result holds either a finite double or a complete message that starts with the symbol. Text
// and JSON strings share one reader, so "1,000" means the same in both.
std::variant<double, std::string> read_input_number(std::string_view symbol, const InputValue& value) {
  auto not_a_number = [&] { return std::string(symbol) + ": " + input_value_literal(value) + " is not a number"; };
  double x = 0.0;
  switch (value.kind()) {
    case InputValue::Kind::Text: {
      auto d = read_number_text(value.as_text());
      if (!d) return not_a_number();
      x = *d;
      break;
    }
    case InputValue::Kind::Int:
      // Integers beyond 2^53 in magnitude may be rounded here, as not all of them have a double.
      x = static_cast<double>(value.as_int());
      break;
    case InputValue::Kind::Float:
      x = value.as_float();
      break;
    case InputValue::Kind::Json: {
      const JsonValue& j = value.as_json();
      if (j.is_string()) {
        auto d = read_number_text(j.as_string());
        if (!d) return not_a_number();
        x = *d;
      } else if (j.is_bool()) {
        // A JSON bool is refused rather than read as 0 or 1, with a message that shows True or
        // False.
        return std::string(symbol) + ": expected a number, got " + format_input_value(j);
      } else if (j.is_number()) {
        auto d = detail::read_decimal(j.number_text());
        // A literal such as 1e999 reads as infinity, not as a failure, so both cases are tested
        // before the range message is tried.
        if (!d || !std::isfinite(*d)) {
          if (auto beyond = beyond_double_range(symbol, value)) return std::move(*beyond);
          return not_a_number();
        }
        x = *d;
      } else {
        return not_a_number();
      }
      break;
    }
  }
  // Reached with infinity or nan from a Float or from a text. The text "1e999" gets the range
  // message; "inf" and "nan" have no typed digits beyond the range and get the general one.
  if (!std::isfinite(x)) {
    if (auto beyond = beyond_double_range(symbol, value)) return std::move(*beyond);
    return std::string(symbol) + ": " + input_value_literal(value) + " is not a finite number";
  }
  return x;
}

// Judges only the shape: one optional sign, a digit, then digits, commas and underscores. "1__2"
// passes here although parse_float_text refuses it, so a true result doesn't promise a readable
// number.
bool looks_like_integer_text(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  if (t.starts_with("\xE2\x88\x92")) {
    // U+2212 takes three bytes in UTF-8, unlike the one-byte ASCII signs.
    t.remove_prefix(3);
  } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    t.remove_prefix(1);
  }
  if (t.empty() || t[0] < '0' || t[0] > '9') return false;
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  }
  return true;
}

std::string format_input_value(const JsonValue& value) {
  std::string out;
  format_json_into(value, out, 0);
  return out;
}

// Json leaves the switch for the recursive writer; the other kinds are written directly.
std::string input_value_literal(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text:
      return repr_str(value.as_text());
    case InputValue::Kind::Int:
      return format_int(value.as_int());
    case InputValue::Kind::Float:
      return format_float_repr(value.as_float());
    case InputValue::Kind::Json:
      break;
  }
  return format_input_value(value.as_json());
}

// Only the Text kind differs from the literal form, being returned as it stands; a JSON string
// still goes through repr_str.
std::string input_value_text(const InputValue& value) {
  if (value.kind() == InputValue::Kind::Text) return value.as_text();
  return input_value_literal(value);
}

// Items take their literal form, so texts pass through repr_str; an empty vector gives "[]".
std::string input_list_literal(const std::vector<InputValue>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    out += input_value_literal(values[i]);
  }
  out += ']';
  return out;
}

}  // namespace ov
