// Input coercion and number reading on any bytes. The first byte picks a declared input
// (a type with or without limits), the second whether the rest is given as a text or,
// when it reads, as JSON. Besides not crashing:
// - an accepted vector or matrix is finite, a matrix rectangular and not empty, and
//   every list, integer, text and choice within its declared limits;
// - a refusal with a message names the input first;
// - the float reader agrees with strtod to the bit on every text it accepts, and accepts
//   every plain decimal literal; a double's shortest text reads back to the same double, its
//   JSON text to an equal one, and both are read as typed;
// - noting the numbers not read as typed leaves what is read unchanged, and a line is said
//   exactly when one is noted.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "coerce_specs.hpp"
#include "fuzz_check.hpp"
#include "ov/coerce.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/text.hpp"

namespace {

using ov::fuzz::check;

bool within_length(const ov::InputSpec& s, std::uint64_t n) {
  return (!s.min_length || n >= *s.min_length) && (!s.max_length || n <= *s.max_length);
}

void check_accepted(const ov::InputSpec& s, const ov::CoercedValue& value, const std::string& shown) {
  using Kind = ov::CoercedValue::Kind;
  switch (value.kind()) {
    case Kind::Vector: {
      const auto& v = std::get<std::vector<double>>(value.payload);
      check(s.type == "vector", "a vector comes only from a vector input", shown);
      for (double x : v) check(std::isfinite(x), "an accepted vector is finite", shown);
      check(within_length(s, v.size()), "an accepted vector has an allowed length", shown);
      return;
    }
    case Kind::Matrix: {
      const auto& m = std::get<std::vector<std::vector<double>>>(value.payload);
      check(s.type == "matrix", "a matrix comes only from a matrix input", shown);
      check(!m.empty() && !m[0].empty(), "an accepted matrix is not empty", shown);
      for (const auto& row : m) {
        check(row.size() == m[0].size(), "an accepted matrix is rectangular", shown);
        for (double x : row) check(std::isfinite(x), "an accepted matrix is finite", shown);
      }
      return;
    }
    case Kind::Int: {
      const double v = static_cast<double>(std::get<std::int64_t>(value.payload));
      check(s.type == "integer", "an integer comes only from an integer input", shown);
      check((!s.min || v >= s.min->value) && (!s.max || v <= s.max->value), "an accepted integer is within its bounds",
            shown);
      return;
    }
    case Kind::Text: {
      const std::string& t = std::get<std::string>(value.payload);
      if (s.type == "choice") {
        bool listed = false;
        for (const std::string& c : s.choices) listed |= c == t;
        check(listed, "an accepted choice is one of the choices, as declared", shown);
        return;
      }
      check(s.type == "text", "a text comes only from a text or choice input", shown);
      std::uint64_t chars = 0;
      for (char c : t) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      check(within_length(s, chars), "an accepted text has an allowed length", shown);
      return;
    }
    case Kind::Edges: {
      const auto& edges = std::get<std::vector<ov::Edge>>(value.payload);
      check(s.type == "edges", "edges come only from an edges input", shown);
      check(within_length(s, edges.size()), "accepted edges are as many as allowed", shown);
      std::size_t weighted = 0;
      for (const ov::Edge& e : edges) {
        check(!e.u.empty() && !e.v.empty(), "an accepted edge names both nodes", shown);
        if (e.weight) {
          check(std::isfinite(*e.weight), "an accepted edge weight is finite", shown);
          ++weighted;
        }
      }
      check(weighted == 0 || weighted == edges.size(), "every edge is weighted or none is", shown);
      return;
    }
    case Kind::Bool: check(s.type == "boolean", "a boolean comes only from a boolean input", shown); return;
    case Kind::Number: ov::fuzz::fail("coercion gives no plain number", shown);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?, or inf, infinity or nan in
// any letter case after an optional sign.
bool plain_float_literal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::string lower;
  for (char c : t.substr(i)) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
  std::size_t whole = 0, fraction = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++whole;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++fraction;
  }
  if (whole + fraction == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == t.size();
}

bool ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void check_float_reader(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != '\0';
  if (!ascii) {
    (void)ov::parse_float_text(text);
    return;
  }
  const auto read = ov::parse_float_text(text);
  std::string_view t = text;
  while (!t.empty() && ascii_blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && ascii_blank(t.back())) t.remove_suffix(1);
  std::string body;
  for (char c : t) {
    if (c != '_') body.push_back(c);
  }
  if (read) {
    char* end = nullptr;
    const double expected = std::strtod(body.c_str(), &end);
    check(end == body.c_str() + body.size(), "an accepted float text is one whole strtod literal", body);
    check(ov::fuzz::same_double(*read, expected), "the float reader agrees with strtod to the bit", body);
  } else if (body.size() == t.size()) {
    check(!plain_float_literal(body), "the float reader accepts every plain decimal literal", body);
  }
}

// A coerced value as the procedures see it, written as JSON.
std::string coerced_text(const ov::CoercedValue& value) {
  return ov::write_json(ov::value_to_json(ov::value_from_coerced_input(value)));
}

// The shortest text of a double, and its JSON text, read back to the same double.
void check_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return;
  double x;
  std::memcpy(&x, data, sizeof x);
  const std::string repr = ov::format_float_repr(x);
  const auto back = ov::parse_float_text(repr);
  check(back && ov::fuzz::same_double(*back, x), "a double's shortest text reads back to it", repr);
  if (!std::isfinite(x)) return;
  // Typed back, a double's own texts are the number computed with: no line says otherwise.
  check(ov::detail::decimal_text_is_exact(repr, x), "a double's shortest text is read as typed", repr);
  const std::string json = ov::format_json_float(x);
  check(ov::detail::decimal_text_is_exact(json, x), "a double's JSON text is read as typed", json);
  auto number = ov::read_input_number("x", ov::InputValue::json(ov::JsonValue::number(json)));
  // The JSON text writes -0.0 as 0.0 on purpose: equal as numbers is the contract.
  check(std::holds_alternative<double>(number) && std::get<double>(number) == x,
        "a double's JSON text reads back to it", json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const ov::InputSpec& s = ov::fuzz::coerce_specs()[data[0] % ov::fuzz::coerce_specs().size()];
  const bool as_json = (data[1] & 1) != 0;
  const std::string_view rest = ov::fuzz::as_text(data + 2, size - 2);
  check_float_reader(rest);
  check_round_trip(data + 2, size - 2);

  ov::InputValue value = ov::InputValue::text(std::string(rest));
  if (as_json) {
    auto parsed = ov::parse_json_text(rest);
    if (!std::holds_alternative<ov::JsonValue>(parsed)) return 0;
    value = ov::input_value_from_json(std::get<ov::JsonValue>(parsed));
  } else if (!ov::fuzz::valid_utf8(rest)) {
    return 0;  // every text the program holds is UTF-8
  }
  const std::string shown = s.type + " " + ov::input_value_literal(value);

  auto number = ov::read_input_number(s.symbol, value);
  if (auto* x = std::get_if<double>(&number)) {
    check(std::isfinite(*x), "a number read from an input is finite", shown);
  } else {
    check(std::get<std::string>(number).starts_with("x: "), "a number refusal names the input", shown);
  }

  const ov::CoerceResult result = ov::coerce_input(s, value);
  // Noting the numbers not read as typed changes nothing of what is read.
  ov::TypedRounding rounding;
  const ov::CoerceResult noted = ov::coerce_input(s, value, &rounding);
  check(noted.index() == result.index() &&
            (std::holds_alternative<ov::CoerceFailure>(result) ||
             coerced_text(std::get<ov::CoercedValue>(noted)) == coerced_text(std::get<ov::CoercedValue>(result))),
        "numbers are read alike whether or not their rounding is noted", shown);
  check(rounding.line().empty() == (rounding.count() == 0), "a line is said exactly when a number is noted", shown);
  if (auto* accepted = std::get_if<ov::CoercedValue>(&result)) {
    check_accepted(s, *accepted, shown);
  } else if (const auto& message = std::get<ov::CoerceFailure>(result).message) {
    check(message->starts_with("x: "), "a coercion refusal names the input", *message);
  }
  return 0;
}
