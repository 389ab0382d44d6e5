// Engine input values and their reading from JSON.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ov/json.hpp"
#include "ov/number_text.hpp"

namespace ov {

InputValue InputValue::text(std::string t) {
  InputValue v;
  v.v_ = std::move(t);
  return v;
}

InputValue InputValue::integer(std::int64_t i) {
  InputValue v;
  v.v_ = i;
  return v;
}

InputValue InputValue::floating(double f) {
  InputValue v;
  v.v_ = f;
  return v;
}

InputValue InputValue::json(JsonValue j) {
  InputValue v;
  v.v_ = std::move(j);
  return v;
}

InputValue input_value_from_json(const JsonValue& j) {
  switch (j.kind()) {
    case JsonValue::Kind::Number: {
      const std::string& text = j.number_text();
      if (auto whole = detail::read_int64_text(text)) return InputValue::integer(*whole);
      // An infinity is no input value: a number beyond the double range reads as NaN.
      const auto d = detail::read_decimal(text);
      return InputValue::floating(d && std::isfinite(*d) ? *d : std::numeric_limits<double>::quiet_NaN());
    }
    case JsonValue::Kind::String: return InputValue::text(j.as_string());
    default: return InputValue::json(j);
  }
}

}  // namespace ov
